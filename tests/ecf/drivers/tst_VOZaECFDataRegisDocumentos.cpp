// The DataRegis documents besides the sale on the emulated printer: X and Z, the managerial report,
// the linked and the non-fiscal receipts, summer time, the operator, the fiscal-memory readings and
// cheques with the bank table. Commands, time-outs and texts are written by hand from the protocol.
#include "BancadaDataRegis.h"
#include "FalhaECF.h"

#include <Bytes.h>
#include <VOZaECFArquivoIni.h>

#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

// A namespace of its own: the folder's tests compile together.
namespace tst_dataregis_documentos {

using ecfteste::BancadaDataRegis;
using ecfteste::EmuladorDataRegis;
using ecfteste::falhaDe;
using ecfteste::FalhaECF;
using ecfteste::RegistroDataRegis;
using plat::Decimal;
using Familia = EmuladorDataRegis::Familia;
using Roteiro = ecfteste::EmuladorECF::RespostaRoteiro;

// The driver keeping each command it sends (status requests aside) with the time-out it waits and
// whether it waits for the printing to end.
class DataRegisGravado : public TVOZaECFDataRegis {
public:
    using TVOZaECFDataRegis::TVOZaECFDataRegis;
    // One command as it left the driver. The time-out and the waiting flag are copied at that
    // moment because they vary from one operation to the next and could not be read back
    // afterwards.
    struct Enviado {
        QByteArray cmd;
        int timeOut = 0;
        bool aguarda = false;
    };
    QList<Enviado> enviados;
    QByteArray EnviaComando_ECF(const QByteArray& cmd) override
    {
        // Recorded before the exchange, so a command whose reply raises an error still shows in
        // the list. That is what lets the tests tell "refused before sending" (list empty) from
        // "sent and failed".
        if (cmd != "R")
            enviados.push_back({cmd, TimeOut(), fsAguardaImpressao});
        return TVOZaECFDataRegis::EnviaComando_ECF(cmd);
    }
    // Just the command bytes, in sending order, for tests that compare whole sequences and do not
    // care about times.
    QList<QByteArray> comandos() const
    {
        QList<QByteArray> r;
        for (const Enviado& e : enviados)
            r << e.cmd;
        return r;
    }
};

// The bench with a recording driver already active. Tests read drv->enviados after an operation
// and clear it again whenever the set-up itself has to talk to the printer.
struct Bancada : BancadaDataRegis {
    explicit Bancada(Familia f) : BancadaDataRegis(f), drv(novoDriver<DataRegisGravado>())
    {
        drv->Ativar();
        // Activation probes the firmware and reads the identification; those commands are dropped
        // so that the list starts with the test's own operation.
        drv->enviados.clear();
    }
    DataRegisGravado* drv;
};

// The expected failure of a refused operation: exception class and full text together, so a right
// message under another class does not pass. The text is read as UTF-8 because the messages carry
// accents.
FalhaECF erro(const char* texto)
{
    return {QStringLiteral("EVOZaECFErro"), QString::fromUtf8(texto)};
}

// Midnight unless told otherwise; the fiscal-memory readings and the cheque use only the date
// part.
QDateTime quando(int a, int m, int d, int h = 0, int min = 0)
{
    return QDateTime(QDate(a, m, d), QTime(h, min));
}

TEST(DataRegisDocumentos, ComandosPorFamiliaComTempos)
{
    const QByteArray b40(40, ' ');
    // One row per operation and family. The command is matched byte for byte and the printing flag
    // exactly, while tempoMinimo is a lower bound: a longer wait passes, a shorter one fails.
    const struct {
        const char* nome;
        Familia familia;
        std::function<void(DataRegisGravado&)> operacao;
        QByteArray comando;
        int tempoMinimo;
        bool imprime;
    } casos[] = {
        {"X 04", Familia::V04, [](auto& e) { e.LeituraX(); }, "GNS", 75, true},
        {"X 05", Familia::V05, [](auto& e) { e.LeituraX(); }, "G", 33, true},
        {"Z 04", Familia::V04, [](auto& e) { e.ReducaoZ(QDateTime()); }, "HN", 145, true},
        {"Z 05", Familia::V05, [](auto& e) { e.ReducaoZ(QDateTime()); }, "H", 35, true},
        {"gerencial 03", Familia::V03, [](auto& e) { e.AbreRelatorioGerencial(0); }, "j", 75, true},
        {"gerencial 05", Familia::V05, [](auto& e) { e.AbreRelatorioGerencial(0); }, "j00", 15, true},
        {"vinculado 03", Familia::V03, [](auto& e) { e.AbreCupomVinculado("", "01", "", Decimal()); },
         "J01" + QByteArray(38, ' '), 15, true},
        {"vinculado 05", Familia::V05, [](auto& e) { e.AbreCupomVinculado("", "01", "", Decimal()); }, "J00" + b40, 15, true},
        {"gaveta", Familia::V05, [](auto& e) { e.AbreGaveta(); }, "N", 1, false},
        {"MF datas", Familia::V05, [](auto& e) { e.LeituraMemoriaFiscal(quando(2024, 3, 1), quando(2024, 3, 31), false); },
         "IN" "010324" "310324", 50, true},
        {"MF reduções", Familia::V04, [](auto& e) { e.LeituraMemoriaFiscal(1, 100, false); }, "iN" "0001" "0100", 59, false},
        {"MF texto", Familia::V05,
         [](auto& e) {
             // The call needs a list to fill, but its text is not looked at here;
             // LeiturasComoTextoEmLinhas checks it.
             QStringList l;
             e.LeituraMemoriaFiscalSerial(quando(2024, 3, 1), quando(2024, 3, 31), l, false);
         },
         "IS" "010324" "310324", 25, false},
        {"X texto", Familia::V04,
         [](auto& e) {
             QStringList l;
             e.LeituraXSerial(l);
         },
         "GSN", 15, false},
        {"verão", Familia::V05, [](auto& e) { e.MudaHorarioVerao(); }, "TA", 10, true},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        Bancada b(c.familia);
        // A copy, because the report rows hold just the prefix: the width is known only once this
        // row's driver exists.
        QByteArray esperado = c.comando;
        // The reports open with a line of blanks as wide as the printer.
        if (esperado == "j" || esperado == "j00")
            esperado += QByteArray(b.drv->Colunas(), ' ');
        // An empty FalhaECF means nothing was raised. It stops the test here, since after a
        // failure the list of commands would prove nothing.
        ASSERT_EQ(falhaDe([&] { c.operacao(*b.drv); }), FalhaECF{});
        const auto& e = b.drv->enviados;
        // Searched for rather than taken by position, as an operation may send other commands
        // around its own, such as table loads before the linked receipt.
        const auto it = std::find_if(e.begin(), e.end(), [&](const auto& x) { return x.cmd == esperado; });
        ASSERT_NE(it, e.end()) << testsupport::Dump(b.drv->comandos().join('|'));
        EXPECT_GE(it->timeOut, c.tempoMinimo);
        EXPECT_EQ(it->aguarda, c.imprime);
    }
}

// After X and Z nothing of a receipt is kept: the items, the paid amount, the state file's section.
TEST(DataRegisDocumentos, XEZLimpamOCupomEGravamOArquivo)
{
    for (const bool z : {false, true}) {
        SCOPED_TRACE(z ? "Z" : "X");
        Bancada b(Familia::V05);
        // An open receipt with one item and a pending discount of 1.00, so that the values checked
        // after the reading have something to be cleared from.
        b.drv->VendeItem("12", "CAFE", "01", Decimal(1), Decimal(10), Decimal(), "UN", "%", "D", 0);
        b.drv->SubtotalizaCupom(Decimal(-1), QByteArray());
        // Without this the zeros below would also pass on a sale that never registered.
        ASSERT_EQ(b.drv->GetNumUltItem(), 1);
        // Taken before the reading: the counter must move by exactly one on Z and stay put on X,
        // and the grand total must not move on either.
        const int crz = b.emu.estado().CRZ;
        const Decimal gt = b.emu.estado().grandeTotal;
        if (z)
            b.drv->ReducaoZ(QDateTime());
        else
            b.drv->LeituraX();
        EXPECT_EQ(b.drv->GetNumUltItem(), 0);
        EXPECT_EQ(b.drv->GetTotalPago(), Decimal());
        EXPECT_EQ(b.drv->DescontoAcrescimoPendente(), Decimal());
        // Read afresh from disk, since the driver's own memory being clear does not show that the
        // file was rewritten.
        TVOZaECFArquivoIni ini(b.arquivoDriver());
        ini.Carregar();
        // The defaults tell absent from zero. The discount must be there with value 0, as a
        // missing key would give 9; item "000" must be gone, so its default "-" comes back.
        EXPECT_EQ(ini.ReadDecimal(QStringLiteral("Variaveis"), QStringLiteral("DescontoAcrescimo"), Decimal(9)), Decimal());
        EXPECT_EQ(ini.ReadString(QStringLiteral("Itens"), QStringLiteral("000"), QStringLiteral("-")), QStringLiteral("-"));
        // The Z closes the day on the printer: CRZ up, the day's totals zero, the grand total kept,
        // in its state file.
        ecfteste::EstadoFiscalEmulado m;
        m.carregar(b.pasta.filePath(QStringLiteral("memoria.txt")));
        EXPECT_EQ(m.CRZ, z ? crz + 1 : crz);
        EXPECT_EQ(m.grandeTotal, gt);
        // Checked for Z alone, because X closes nothing on the printer. The sale was still open
        // when the Z was asked for, so the emulator's receipt must have been closed along the way.
        if (z) {
            EXPECT_TRUE(m.totais.isEmpty());
            EXPECT_EQ(m.vendaBruta, Decimal());
            EXPECT_FALSE(b.emu.cupom().aberto);
        }
    }
}

TEST(DataRegisDocumentos, LeiturasComoTextoEmLinhas)
{
    Bancada b(Familia::V05);
    b.emu.roteirizar("GSN", Roteiro::com("\x08" + RegistroDataRegis('G', "LEITURA X\nCRZ 0001\n\nGT 10,00\n")));
    // A leftover line, to prove that the reading replaces the list instead of adding to it.
    QStringList linhas{QStringLiteral("antiga")};
    b.drv->LeituraXSerial(linhas);
    // The blank line in the middle is kept, while the final line break adds no empty line at the
    // end.
    EXPECT_EQ(linhas, (QStringList{"LEITURA X", "CRZ 0001", "", "GT 10,00"}));
    b.drv->LeituraMemoriaFiscalSerial(quando(2024, 3, 1), quando(2024, 3, 31), linhas, false);
    ASSERT_GE(linhas.size(), 2);
    // The emulator's own answer this time, echoing the period as day, month and two-digit year: 1
    // March 2024 went out as 010324.
    EXPECT_EQ(linhas[1], QStringLiteral("DE 010324 A 310324"));

    // The readings the printers do not have, nothing sent.
    Bancada v4(Familia::V04);
    const FalhaECF semRecurso = erro("Essa Impressora Fiscal não possui este recurso");
    EXPECT_EQ(falhaDe([&] { v4.drv->LeituraMemoriaFiscal(quando(2024, 3, 1), quando(2024, 3, 31), false); }), semRecurso);
    EXPECT_EQ(falhaDe([&] { v4.drv->LeituraMemoriaFiscalSerial(quando(2024, 3, 1), quando(2024, 3, 31), linhas, false); }),
              semRecurso);
    // The newer family reads by date but not by reduction number as text, and says so with a
    // different message from the older family's.
    EXPECT_EQ(falhaDe([&] { b.drv->LeituraMemoriaFiscalSerial(1, 2, linhas, false); }),
              erro("Impressora fiscal não possui este recurso"));
    EXPECT_TRUE(v4.drv->enviados.isEmpty());
}

TEST(DataRegisDocumentos, RelatorioGerencialEFechamento)
{
    Bancada b(Familia::V05);
    // Nothing open: nothing goes but the status request.
    b.drv->FechaRelatorio();
    EXPECT_TRUE(b.drv->enviados.isEmpty());

    // Read before the report so the expected lines can be padded to the same width the driver
    // uses.
    const int colunas = b.drv->Colunas();
    b.drv->AbreRelatorioGerencial(1);
    b.drv->LinhaRelatorioGerencial("FECHAMENTO\nCAIXA 1", 0);
    // Makes the emulator refuse the first way of closing, so the driver has to go on from "k" to
    // "K".
    b.emu.recusarK(true);
    b.drv->FechaRelatorio();
    // The text is split at the line break and each piece goes as its own "j00", padded with blanks
    // to the full width. The opening sends one more, of blanks alone.
    EXPECT_EQ(b.drv->comandos(), (QList<QByteArray>{"j00" + QByteArray(colunas, ' '),
                                                    "j00" + QByteArray("FECHAMENTO").leftJustified(colunas, ' '),
                                                    "j00" + QByteArray("CAIXA 1").leftJustified(colunas, ' '), "k", "K"}));
    // Three "j00" went out but two lines count: the blank one that opened the report is not part
    // of its text.
    EXPECT_EQ(b.emu.linhasDocumento().size(), 2);
    EXPECT_EQ(b.drv->GetEstado(), estLivre);
}

TEST(DataRegisDocumentos, VinculadoDeFormaInexistenteNaoEnvia)
{
    Bancada b(Familia::V03);
    EXPECT_EQ(falhaDe([&] { b.drv->AbreCupomVinculado("", "77", "", Decimal()); }),
              erro("Forma de Pagamento: 77 não foi cadastrada."));
    // Looking the form up may itself talk to the printer, so the list need not be empty; what must
    // be missing is the "J" that would open the receipt.
    for (const QByteArray& c : b.drv->comandos())
        EXPECT_FALSE(c.startsWith('J'));
}

// A withdrawal and a supply found by the voucher's description: each voucher comes both by name (01 on)
// and as its totalizer (90 on), and only the totalizer takes a non-fiscal item.
TEST(DataRegisDocumentos, SangriaESuprimentoPelaDescricao)
{
    Bancada b(Familia::V05);
    b.emu.estado().naoFiscais[1] = {QStringLiteral("SANGRIA"), Decimal(), 0};
    b.emu.estado().naoFiscais[2] = {QStringLiteral("SUPRIMENTO"), Decimal(), 0};
    // Both tables are loaded ahead of the operations, so that their reading does not mix with the
    // four commands counted below.
    b.drv->CarregaComprovantesNaoFiscais();
    b.drv->CarregaFormasPagamento();
    // Lower case finds the voucher registered in capitals. The pointer is checked first because
    // the next line reads through it.
    ASSERT_NE(b.drv->AchaCNFDescricao(QStringLiteral("sangria"), true, true), nullptr);
    EXPECT_EQ(b.drv->AchaCNFDescricao(QStringLiteral("sangria"), true, true)->Indice, QStringLiteral("90"));
    EXPECT_EQ(b.drv->AchaCNFDescricao(QStringLiteral("SUPRIMENTO"), true, true)->Indice, QStringLiteral("91"));

    // Drops the commands that loaded the tables.
    b.drv->enviados.clear();
    b.drv->Sangria(Decimal(5), QByteArray(), QStringLiteral("SANGRIA"), QStringLiteral("Dinheiro"), 0);
    b.drv->Suprimento(Decimal(7), QByteArray(), QStringLiteral("SUPRIMENTO"), QStringLiteral("Dinheiro"), 0);
    const QList<QByteArray> c = b.drv->comandos();
    // Two commands per operation, the item and its payment, so the items are at positions 0 and 2.
    ASSERT_EQ(c.size(), 4) << c.join(' ').toStdString();
    // The code follows the letter "A" and a 36-character description: 1 + 36 = 37. Codes 90 and 91
    // land on the printer's vouchers 1 and 2, as the totals below confirm.
    EXPECT_EQ(c[0].mid(37, 2), "90");
    EXPECT_EQ(c[2].mid(37, 2), "91");
    EXPECT_EQ(b.emu.estado().naoFiscais.value(1).total, Decimal(5));
    EXPECT_EQ(b.emu.estado().naoFiscais.value(2).total, Decimal(7));
}

TEST(DataRegisDocumentos, NaoFiscal)
{
    Bancada b(Familia::V05);
    b.emu.estado().naoFiscais[1] = {QStringLiteral("Sangria"), Decimal(), 0};
    b.emu.estado().naoFiscais[2] = {QStringLiteral("Suprimento"), Decimal(), 0};
    // Out of range or no number at all: refused before anything goes.
    for (const char* cnf : {"89", "100", "9X", ""}) {
        // One below the range, one above it, one with a letter after the digit, and an empty code;
        // they share one message.
        SCOPED_TRACE(cnf);
        EXPECT_EQ(falhaDe([&] { b.drv->RegistraItemNaoFiscal(cnf, Decimal(1), QByteArray()); }),
                  erro("CodCnf fora da faixa permitida de 90 a 99"));
    }
    EXPECT_TRUE(b.drv->enviados.isEmpty());

    b.drv->NaoFiscalCompleto("90", Decimal(10), "01", QByteArray(), 0);
    // Without an observation the description is 36 underscores. The value 10.00 goes in cents, as
    // nine digits in the item (000001000) and as fourteen in the payment (00000000001000).
    EXPECT_EQ(b.drv->comandos(),
              (QList<QByteArray>{"A" + QByteArray(36, '_') + "90" "001000" "000001000" "000000", "D01" "00000000001000"}));
    EXPECT_EQ(b.emu.estado().naoFiscais.value(1).total, Decimal(10));
    // Payment code "01" adds to the emulator's form number 2: the codes count from zero, the
    // emulator's forms from one.
    EXPECT_EQ(b.emu.estado().formasPagamento.value(2).total, Decimal(10));
    EXPECT_EQ(b.drv->GetTotalPago(), Decimal(10));
    // NaoFiscalCompleto has already subtotalled, so a second subtotal is refused.
    EXPECT_EQ(falhaDe([&] { b.drv->SubtotalizaNaoFiscal(Decimal(), QByteArray()); }),
              erro("SubTotalizaCupom já efetuado"));
    EXPECT_EQ(falhaDe([&] { b.drv->CancelaNaoFiscal(); }), erro("Impressora Dataregis não possui esse recurso"));

    // A long observation takes the wide field; the trimmed one the short one.
    b.drv->enviados.clear();
    // Opening sends nothing by itself, so the first command in the list is already the first item.
    b.drv->AbreNaoFiscal(QString(), QString(), QString());
    b.drv->RegistraItemNaoFiscal("91", Decimal::deMantissa(1234, 2), "  TROCO  ");
    b.drv->RegistraItemNaoFiscal("91", Decimal(1), QByteArray(40, 'X'));
    // The blanks around TROCO are cut before padding to 36, and 12.34 becomes 000001234.
    EXPECT_BYTES(b.drv->comandos().value(0), "A" + QByteArray("TROCO").leftJustified(36, ' ') + "91" "001000" "000001234" "000000");
    // Forty characters do not fit in 36, so the field grows to 76 and the voucher code moves from
    // position 37 to 77.
    EXPECT_BYTES(b.drv->comandos().value(1), "A" + QByteArray(40, 'X').leftJustified(76, ' ') + "91" "001000" "000000100" "000000");
}

TEST(DataRegisDocumentos, HorarioDeVeraoPeloRelogioDaImpressora)
{
    const FalhaECF naoRetorna = erro("Não é possível retornar do horário de verão.\rAguarde ate as 00:00 para poder alterar.");
    const FalhaECF naoMuda = erro("Não é possível mudar para o horário de verão.\rAguarde ate a hora 01:00 para poder alterar");
    // An empty falha is a change that goes through, and comando is then what must be sent. The
    // hours sit on the limits: leaving is refused at 22:59 and taken at 23:00; entering is refused
    // at 00:30, yet taken at 01:00 on family 05 and at exactly 00:00 on family 04.
    const struct {
        Familia familia;
        bool verao;
        QTime hora;
        FalhaECF falha;
        QByteArray comando;
    } casos[] = {
        {Familia::V05, true, QTime(22, 59), naoRetorna, {}},
        {Familia::V04, true, QTime(22, 59), naoRetorna, {}},
        {Familia::V05, true, QTime(23, 0), {}, "TD"},
        {Familia::V04, false, QTime(0, 30), naoMuda, {}},
        {Familia::V05, false, QTime(0, 30), naoMuda, {}},
        {Familia::V05, false, QTime(1, 0), {}, "TA"},
        {Familia::V04, false, QTime(0, 0), {}, "TA"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.hora.toString().toStdString() + (c.verao ? " verão" : ""));
        Bancada b(c.familia);
        b.emu.definirHorarioVerao(c.verao);
        b.emu.estado().relogio = QDateTime(QDate(2026, 12, 20), c.hora);
        // Confirms that the driver sees the state set on the emulator. The question costs
        // commands, hence the clearing right after it.
        EXPECT_EQ(b.drv->GetHorarioVerao(), c.verao);
        b.drv->enviados.clear();
        EXPECT_EQ(falhaDe([&] { b.drv->MudaHorarioVerao(); }), c.falha);
        const QList<QByteArray> enviados = b.drv->comandos();
        // Reading the clock and the state is allowed even when the change is refused; the rule is
        // that neither switching command goes.
        EXPECT_EQ(enviados.contains("TA") || enviados.contains("TD"), !c.comando.isEmpty());
        if (!c.comando.isEmpty()) {
            EXPECT_TRUE(enviados.contains(c.comando));
            EXPECT_EQ(b.emu.horarioVerao(), !c.verao);
        }
    }
    // Already where it is asked to be: nothing changes.
    Bancada b(Familia::V05);
    b.emu.definirHorarioVerao(true);
    b.drv->MudaHorarioVerao(true);
    // The lone "d" is the driver reading the printer's present state; finding it already as asked,
    // it sends no "TA" or "TD".
    EXPECT_EQ(b.drv->comandos(), QList<QByteArray>{"d"});
}

TEST(DataRegisDocumentos, Operador)
{
    Bancada v4(Familia::V04);
    // Family 04 sends the operator in six digits, so 999999 is the highest that fits. Family 05
    // has ten, and takes this same number further down.
    EXPECT_EQ(falhaDe([&] { v4.drv->SetOperador(1000000); }), erro("Valor Inválido para o Operador"));
    EXPECT_EQ(falhaDe([&] { v4.drv->SetOperador(-1); }), erro("Valor Inválido para o Operador"));
    EXPECT_TRUE(v4.drv->enviados.isEmpty());
    // The number is picked out of the name, here 7. A name without digits, such as MARIA, sends
    // nothing and raises nothing, which is why one command is expected for two calls.
    v4.drv->IdentificaOperador("CAIXA SETE 7 JOAO");
    v4.drv->IdentificaOperador("MARIA");
    EXPECT_EQ(v4.drv->comandos(), QList<QByteArray>{"O000007"});
    EXPECT_EQ(v4.drv->GetOperador(), 7);

    Bancada v5(Familia::V05);
    v5.drv->SetOperador(1000000);
    EXPECT_EQ(v5.drv->comandos(), QList<QByteArray>{"O0001000000"});
    EXPECT_EQ(v5.drv->GetOperador(), 1000000);

    // A field that does not read is the printer's error, not an operator 0.
    v4.emu.roteirizar("gSN", Roteiro::com("\x08" + RegistroDataRegis('g', "0000000ABC1234" + QByteArray(190, '0'))));
    EXPECT_EQ(falhaDe([&] { v4.drv->GetOperador(); }),
              (FalhaECF{QStringLiteral("EVOZaECFSemResposta"),
                        QStringLiteral("Erro retornado pela Impressora: DataRegis\n\nResposta inválida: ABC123")}));
}

TEST(DataRegisDocumentos, TabelaDeBancosECheque)
{
    Bancada b(Familia::V05);
    // Banks are compared by number: blanks and leading zeros do not count, so "0341" is 341 and "
    // 1 " is bank 001, while "034" stays a different bank. An unknown number, letters or nothing
    // give an empty model, not an error.
    const struct {
        const char* banco;
        const char* modelo;
    } casos[] = {
        {"341", "02800512070010001334"},
        {"0341", "02800512070010001334"},
        {" 1 ", "02750412070010001325"},
        {"034", "01650400060008001021"},
        {"356", "02670512080511051445"},
        {"1000", ""},
        {"XYZ", ""},
        {"", ""},
    };
    for (const auto& c : casos)
        EXPECT_EQ(b.drv->AchaModeloBanco(c.banco), QString::fromLatin1(c.modelo)) << c.banco;
    // The built-in table, before any file is loaded; the count of 1 further down is measured
    // against it.
    EXPECT_EQ(b.drv->ModelosCheque().size(), 83);

    // The negative amount goes without its sign, -150 as 00000000015000 cents. The model is the
    // one found above for bank 1, the date goes as 201226, and the observation does not appear in
    // the command.
    b.drv->ImprimeCheque("001", Decimal(-150), "FORNECEDOR LTDA", "CURITIBA", quando(2026, 12, 20), "obs");
    const QByteArray cheque = "UA" "02750412070010001325" "00000000015000" + QByteArray("FORNECEDOR LTDA").leftJustified(50, ' ') +
                              QByteArray("CURITIBA").leftJustified(20, ' ') + "201226";
    EXPECT_BYTES(b.emu.cheque(), cheque);
    EXPECT_GE(b.drv->enviados.last().timeOut, 30);
    EXPECT_TRUE(b.drv->enviados.last().aguarda);
    b.drv->enviados.clear();
    // The model is looked up before anything is sent, so an unknown bank leaves the printer
    // untouched.
    EXPECT_EQ(falhaDe([&] { b.drv->ImprimeCheque("1000", Decimal(1), "", "", quando(2026, 12, 20), ""); }),
              erro("Modelo de cheque do Banco: 1000 não encontrado"));
    EXPECT_TRUE(b.drv->enviados.isEmpty());
    EXPECT_TRUE(b.drv->GetChequePronto());
    EXPECT_EQ(falhaDe([&] { b.drv->CancelaImpressaoCheque(); }),
              erro("Impressora DataRegis não possui comando para cancelar a impressão de cheques. \r\n"
                   "Por favor desligue e ligue a impressora ou insira um documento."));

    // A chosen file that is not there: raised at once, forgotten, the table empty until the next load.
    const QString faltando = b.pasta.filePath(QStringLiteral("bancos.txt"));
    EXPECT_EQ(falhaDe([&] { b.drv->SetArqPrgBcoTXT(faltando); }),
              erro(("Arquivo " + faltando.toStdString() + " não encontrado. Valores padrões serão utilizados.").c_str()));
    EXPECT_TRUE(b.drv->ArqPrgBcoTXT().isEmpty());

    // A "prgbco.txt" beside the program replaces the whole table.
    QFile f(b.pasta.filePath(QStringLiteral("prgbco.txt")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // One bank per line: three digits of number, a name padded to 24 characters and the
    // twenty-digit model.
    f.write("237" + QByteArray("BANCO BRADESCO").leftJustified(24, ' ') + "11112222333344445555\r\n");
    // Closed before the load, so the line is on disk when the driver reads it.
    f.close();
    // An empty name makes the driver load again, and this time it finds the file just written.
    b.drv->SetArqPrgBcoTXT(QString());
    EXPECT_EQ(b.drv->ModelosCheque().size(), 1);
    EXPECT_EQ(b.drv->AchaModeloBanco("237"), QStringLiteral("11112222333344445555"));
    // Bank 001 printed a cheque earlier in this test; now it is unknown, which shows that the
    // built-in models are not kept behind the file's.
    EXPECT_EQ(falhaDe([&] { b.drv->ImprimeCheque("001", Decimal(1), "", "", quando(2026, 12, 20), ""); }),
              erro("Modelo de cheque do Banco: 001 não encontrado"));
}

}  // namespace tst_dataregis_documentos
