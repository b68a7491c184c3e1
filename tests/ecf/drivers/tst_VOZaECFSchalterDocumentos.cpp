// The Schalter documents besides the sale on the emulated printer: the fiscal-memory readings (kind,
// range, time-out, the text split into lines), the non-fiscal receipt, the linked receipt with its
// refusals and a long COO, the managerial report and FechaRelatorio by the state letter, the X and
// the Z with the clean-up of pending linked receipts on newer firmware (none, two slots, the older
// firmware asking nothing), the drawer and the clock with its refusal. Each command as the printer
// received it, a literal of the command tables.
#include <DriverComTempos.h>
#include "BancadaSchalter.h"

#include <VOZaECFTabelas.h>
#include <VOZaECFTipos.h>

#include <gtest/gtest.h>

#include <QScopeGuard>

#include <functional>

namespace tst_schalter_documentos {

using ecfteste::ErroSchalter;
using ecfteste::falhaDe;
using ecfteste::FalhaECF;
using plat::Decimal;

// The Schalter driver noting the time-out each exchange ran with.
using SchalterComTempos = ecfteste::DriverComTempos<TVOZaECFSchalter>;
using Bancada = ecfteste::BancadaSchalterDe<SchalterComTempos>;

// The operator's name as the frames carry it, padded to 8 characters. It has to match the "ANA"
// that prepara sets, or every expected list below that names the operator fails.
const QByteArray OP = "ANA     ";
// Closes the receipt in the expected lists below, whether it is a non-fiscal one, a linked one or
// the managerial report.
const QByteArray FECHA = "\x06  " + OP;
// The literal is split because a hex escape takes in every hex digit after it: "\xEC107" would be
// read as one oversized character. The same split recurs below wherever a digit follows such a
// byte.
const QByteArray PULA = "\xEC" "107";

// The printer's answer to a command: this status byte.
ecfteste::EmuladorECF::RespostaRoteiro recusa(int status)
{
    ecfteste::EmuladorECF::RespostaRoteiro r;
    r.resposta = QByteArray(1, char(status));
    return r;
}

QByteArray linha(const QByteArray& texto)
{
    // leftJustified pads but does not cut, so a text over 48 characters would give a longer frame.
    // A test of a long line must expect one call of linha for each piece.
    return "n" + texto.leftJustified(48, ' ');
}

// Payment 01 "Cartao" asks for a linked receipt; voucher 02 "TEF" takes it.
void prepara(Bancada& t, const QByteArray& firmware = "3.10")
{
    t.emu.definirFirmware(firmware);
    t.emu.estado().aliquotas[1] = {Decimal(18), false};
    t.emu.estado().formasPagamento[0] = {QStringLiteral("Dinheiro"), {}, false};
    t.emu.estado().formasPagamento[1] = {QStringLiteral("Cartao"), {}, true};
    t.emu.estado().naoFiscais[2] = {QStringLiteral("TEF"), {}, 0};
    // The S in the last position lets the voucher take a linked receipt, and the number after the
    // semicolon is the payment it belongs to. "NNNNS;01" ties TEF to Cartao, while "NNNNN;-1"
    // below ties SUPRIMENTO to nothing.
    t.emu.estado().outros.insert(QStringLiteral("Schalter.CNF.2"), QStringLiteral("NNNNS;01"));
    t.emu.estado().naoFiscais[3] = {QStringLiteral("SUPRIMENTO"), {}, 0};
    t.emu.estado().outros.insert(QStringLiteral("Schalter.CNF.3"), QStringLiteral("NNNNN;-1"));
    t.ativar();
    t.ecf.SetOperador(QStringLiteral("ANA"));
    // Drops the exchanges noted during the activation, so that tempoDoInicio finds only those of
    // the test itself.
    t.ecf.tempos.clear();
}

TEST(SchalterDocumentos, LeiturasDaMemoriaFiscal)
{
    const QDateTime jan1(QDate(2024, 1, 1), QTime(0, 0)), jan31(QDate(2024, 1, 31), QTime(0, 0));
    struct Caso {
        const char* nome;
        std::function<void(TVOZaECFSchalter&, QStringList&)> ler;
        QByteArray comando;
        int tempo;
    };
    // The second byte tells the kind: 1 and 2 print by date and by Z, 3 and 4 return text by date
    // and by Z. Two ddmmyy dates and two 4-digit Z numbers follow, and the range not in use is
    // filled with zeros: Z 5 to 12 gives twelve zeros, then 0005 and 0012. The last number is the
    // least time-out accepted for that reading.
    const QList<Caso> casos{
        {"impressa por Z", [](TVOZaECFSchalter& e, QStringList&) { e.LeituraMemoriaFiscal(5, 12, false); },
         QByteArray("\x15\x02") + "000000000000" + "0005" + "0012", 47},
        {"impressa por datas", [&](TVOZaECFSchalter& e, QStringList&) { e.LeituraMemoriaFiscal(jan1, jan31, false); },
         QByteArray("\x15\x01") + "010124" + "310124" + "00000000", 70},
        {"texto por Z", [](TVOZaECFSchalter& e, QStringList& l) { e.LeituraMemoriaFiscalSerial(1, 2, l, false); },
         QByteArray("\x15\x04") + "000000000000" + "0001" + "0002", 61},
        {"texto por datas", [&](TVOZaECFSchalter& e, QStringList& l) { e.LeituraMemoriaFiscalSerial(jan1, jan31, l, true); },
         QByteArray("\x15\x03") + "010124" + "310124" + "00000000", 90},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // A new bench for each case, so that the list of executed commands holds this one reading
        // and nothing from the case before.
        Bancada t;
        // The third reduction lies outside both text ranges, Z 1 to 2 and January, so both text
        // readings must return the same two lines.
        t.emu.estado().outros.insert(QStringLiteral("Schalter.MF"),
                                     QStringLiteral("1;15/01/2024;100.00|2;16/01/2024;1234.50|3;02/02/2024;7.00"));
        prepara(t);
        // The old line shows what happens to the caller's list: a text reading replaces its
        // contents, a printed one leaves them alone.
        QStringList linhas{QStringLiteral("antiga")};
        c.ler(t.ecf, linhas);
        EXPECT_EQ(t.emu.executados(), QList<QByteArray>{c.comando});
        EXPECT_GE(t.ecf.tempoDoInicio(c.comando), c.tempo);
        if (c.comando.at(1) >= 3) {
            // The reply's lines, cut at every LF, without its EOT.
            const QStringList esperado{QStringLiteral("LEITURA DA MEMORIA FISCAL"),
                                       QStringLiteral("CRZ 0001 15/01/24         100,00"),
                                       QStringLiteral("CRZ 0002 16/01/24       1.234,50")};
            EXPECT_EQ(linhas, esperado);
        } else {
            EXPECT_EQ(linhas, QStringList{QStringLiteral("antiga")});
        }
        // The next command works.
        EXPECT_EQ(t.ecf.GetNumSerie(), QStringLiteral("SC00012345"));
    }
}

TEST(SchalterDocumentos, NaoFiscalComDocumentoEItem)
{
    Bancada t;
    prepara(t);
    // Taken before the receipt opens, to show at the end that non-fiscal values do not enter the
    // grand total.
    const Decimal gt = t.arquivo().grandeTotal;
    // The blanks around the document are trimmed before it is padded to 18 characters. The name
    // and the address appear in none of the expected frames.
    t.ecf.AbreNaoFiscal(QStringLiteral(" 123.456.789-01 "), QStringLiteral("JOSE"), QStringLiteral("RUA A"));
    EXPECT_EQ(t.ecf.GetEstado(), estNaoFiscal);
    // The value has three decimals and the frame carries cents: 10.505 goes out as 000001050, that
    // is 10.50 and not 10.51. The state file must hold the same 10.50.
    t.ecf.RegistraItemNaoFiscal(QStringLiteral("03"), Decimal::deMantissa(10505, 3), "TROCO");
    // Sends nothing that the printer executes: neither the 5 nor the footer text shows up in the
    // list below.
    t.ecf.SubtotalizaNaoFiscal(Decimal(5), "RODAPE");
    t.ecf.EfetuaPagamento(QStringLiteral("00"), Decimal::deMantissa(1051, 2), {}, false, 0);
    t.ecf.FechaCupom({}, 0);
    const QList<QByteArray> esperado{
        QByteArray("\x01\x92"),
        QByteArray("\xDD "),
        "\x05  " + QByteArray("123.456.789-01").leftJustified(18) + QByteArray(11, ' '),
        "\xD6" + QByteArray("TROCO").leftJustified(78) + "000001050" + "03",
        QByteArray("\xD5\x00\x00\x00", 4) + QByteArray(10, ' ') + "00" + "0000001051",
        FECHA,
        PULA,
    };
    EXPECT_EQ(t.emu.executados(), esperado);
    EXPECT_EQ(t.ecf.tempoDoInicio("\xDD"), 5);
    EXPECT_EQ(t.ecf.tempoDoInicio("\xD6"), 5);
    const auto e = t.arquivo();
    EXPECT_EQ(e.naoFiscais.value(3).total, Decimal::deMantissa(105, 1));
    EXPECT_EQ(e.naoFiscais.value(3).contador, 1);
    EXPECT_EQ(e.grandeTotal, gt);
}

TEST(SchalterDocumentos, VinculadoRecusasAntesDeQualquerComando)
{
    Bancada t;
    prepara(t);
    t.emu.estado().formasPagamento[0].vinculado = false;
    t.emu.estado().naoFiscais[4] = {QStringLiteral("SEM VINCULO"), {}, 0};
    t.emu.estado().outros.insert(QStringLiteral("Schalter.CNF.4"), QStringLiteral("NNNNN;-1"));
    // Voucher 04 was added after the activation, so the driver's table is loaded again to include
    // it. The commands are cleared afterwards, so the final check sees only what the refused calls
    // sent.
    t.ecf.CarregaComprovantesNaoFiscais();
    t.emu.limparComandos();
    // In order: a payment that is not in the table, a voucher that is not in the table, no voucher
    // given and none tied to the payment, and a voucher that exists but whose last flag is N.
    const struct {
        const char* forma;
        const char* cnf;
        QString mensagem;
    } casos[] = {
        {"07", "", QStringLiteral("Forma de Pagamento: 07 não foi cadastrada.")},
        {"01", "09", QStringLiteral("Comprovante NÃO Fiscal: 09 não cadastrado.")},
        {"00", "",
         QStringLiteral("Não existe nenhum Comprovante NÃO Fiscal  associado a Forma de Pagamento: 00")},
        {"01", "04", QStringLiteral("O Comprovante não Fiscal: SEM VINCULO não permite Cupom NÃO Fiscal Vinculado")},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.forma);
        const FalhaECF f = falhaDe([&] {
            t.ecf.AbreCupomVinculado(QStringLiteral("5"), QString::fromLatin1(c.forma), QString::fromLatin1(c.cnf),
                                     Decimal(10));
        });
        EXPECT_EQ(f, (FalhaECF{QStringLiteral("EVOZaECFErro"), c.mensagem}));
    }
    // The tables may be read; nothing is printed.
    EXPECT_TRUE(t.emu.executados().isEmpty());
}

TEST(SchalterDocumentos, VinculadoDeUmCartaoEFechaRelatorioPelaLetra)
{
    Bancada t;
    prepara(t);
    t.ecf.AbreCupom();
    t.ecf.VendeItem(QStringLiteral("1"), QStringLiteral("PAO"), QStringLiteral("01"), Decimal(1), Decimal(25), {},
                    QStringLiteral("UN"), QStringLiteral("%"), QStringLiteral("D"), 0);
    // "A": a sale is open, so FechaRelatorio only asks the state (and polls it again for the end of
    // printing).
    t.emu.limparComandos();
    t.ecf.FechaRelatorio();
    // Without this check the loop below would also pass if FechaRelatorio had sent nothing at all.
    EXPECT_FALSE(t.emu.comandos().isEmpty());
    for (const QByteArray& c : t.emu.comandos())
        EXPECT_EQ(c, QByteArray("\xDF  "));
    t.ecf.SubtotalizaCupom({}, {});
    // Cartao is the payment that asks for a linked receipt, so closing this sale leaves one
    // pending, with the COO read below.
    t.ecf.EfetuaPagamento(QStringLiteral("01"), Decimal(25), {}, false, 0);
    t.ecf.FechaCupom({}, 0);
    ASSERT_EQ(t.emu.pendentes().size(), 1);
    const int coo = t.emu.pendentes().value(0).coo;
    // Both records are emptied so that the expected list and the time-outs start at the linked
    // receipt and not at the sale.
    t.emu.limparComandos();
    t.ecf.tempos.clear();

    // A COO of 8 digits goes with its first 6.
    t.ecf.AbreCupomVinculado(QString::number(coo).rightJustified(6, QLatin1Char('0')) + QStringLiteral("99"),
                             QStringLiteral("01"), QString(), Decimal::deMantissa(25, 0));
    t.ecf.LinhaCupomVinculado("VIA DO CLIENTE");
    EXPECT_EQ(t.ecf.GetEstado(), estNaoFiscal);
    // The same call that only asked the state during the sale now closes the receipt, because the
    // printer reports another state. The "02" in the frame below is the voucher found through
    // payment 01, as none was given.
    t.ecf.FechaRelatorio();
    const QList<QByteArray> esperado{
        QByteArray("\x01\x92"),
        "\xDE" + QByteArray::number(coo).rightJustified(6, '0') + "02" + "000002500",
        linha("VIA DO CLIENTE"),
        FECHA,
        PULA,
    };
    EXPECT_EQ(t.emu.executados(), esperado);
    EXPECT_EQ(t.ecf.tempoDoInicio("\xDE"), 10);
    EXPECT_TRUE(t.emu.pendentes().isEmpty());
    // No other linked receipt is pending for that COO.
    const FalhaECF f = falhaDe([&] {
        t.ecf.AbreCupomVinculado(QString::number(coo), QStringLiteral("01"), QString(), Decimal(25));
    });
    EXPECT_EQ(f, ErroSchalter(QStringLiteral("Não há Cupom Vinculado pendente")));
}

TEST(SchalterDocumentos, RelatorioGerencialLeituraXEGaveta)
{
    Bancada t;
    prepara(t);
    t.ecf.AbreRelatorioGerencial(3);
    // An empty text still prints a line, sent as 48 blanks.
    t.ecf.LinhaRelatorioGerencial("", 1);
    // Two characters more than a line holds: the driver sends a line of 48 and a second one with
    // the remaining 2.
    t.ecf.LinhaRelatorioGerencial(QByteArray(50, 'x'), 1);
    EXPECT_EQ(t.ecf.GetEstado(), estRelatorio);
    t.ecf.FechaRelatorio();
    t.ecf.LeituraX();
    t.ecf.AbreGaveta();
    // The report ends with the closing and the paper feed, the X reading with the feed alone, and
    // the drawer with neither.
    const QList<QByteArray> esperado{
        "\x10" + OP,  linha(""), linha(QByteArray(48, 'x')), linha("xx"), FECHA, PULA, "\x14" + OP, PULA,
        "\xFA  ",
    };
    EXPECT_EQ(t.emu.executados(), esperado);
    EXPECT_EQ(t.ecf.tempoDoInicio("\x10"), 35);
    EXPECT_EQ(t.ecf.tempoDoInicio("\x14"), 35);
    QStringList linhas;
    t.ecf.LeituraXSerial(linhas);
    // The join puts one LF back between lines, so the size counts the text and its line breaks
    // together.
    EXPECT_EQ(linhas.join(QLatin1Char('\n')).size(), 748);
}

TEST(SchalterDocumentos, ReducaoZSemPendentesNovoEAntigo)
{
    for (const QByteArray& firmware : {QByteArray("3.10"), QByteArray("2.04")}) {
        SCOPED_TRACE(firmware.constData());
        Bancada t;
        prepara(t, firmware);
        const auto antes = t.arquivo();
        t.ecf.ReducaoZ({});
        EXPECT_EQ(t.emu.executados(), (QList<QByteArray>{"\x13" + OP, PULA}));
        EXPECT_EQ(t.ecf.tempoDoInicio("\x13"), 45);
        QList<QByteArray> consultas;
        // The slot queries are searched in comandos because executados leaves them out, as the
        // check of the Z above shows. Firmware 3.10 is asked for the 30 slots 00 to 29 in order,
        // 2.04 for none.
        for (const QByteArray& c : t.emu.comandos())
            if (c.startsWith('\xE7'))
                consultas << c;
        QList<QByteArray> esperado;
        if (firmware == "3.10")
            for (int n = 0; n <= 29; ++n)
                esperado << "\xE7" + QByteArray::number(n).rightJustified(2, '0');
        EXPECT_EQ(consultas, esperado);
        const auto e = t.arquivo();
        EXPECT_EQ(e.CRZ, antes.CRZ + 1);
        EXPECT_EQ(e.grandeTotal, antes.grandeTotal);
    }
}

TEST(SchalterDocumentos, ReducaoZCancelaDoisVinculadosPendentes)
{
    Bancada t;
    prepara(t);
    // Slots 0 and 3 leave a gap, so the clean-up must go on past empty slots. The value and the
    // COO come back in the opening frame: 12.50 with COO 5 becomes 000005, voucher 02 and
    // 000001250.
    t.emu.definirPendente(0, {1, Decimal::deMantissa(1250, 2), 5});
    t.emu.definirPendente(3, {1, Decimal(40), 6});
    const auto antes = t.arquivo();
    t.ecf.ReducaoZ({});
    const QByteArray cancelando = linha("** CANCELANDO VINCULO PENDENTE **");
    const QByteArray cancela = "\xC7  " + OP;
    // The Z comes first. Then each pending receipt, in slot order, is opened, marked with the
    // cancelling line, closed and cancelled before the next one starts.
    const QList<QByteArray> esperado{
        "\x13" + OP, PULA,
        QByteArray("\x01\x92"), "\xDE" "000005" "02" "000001250", cancelando, FECHA, PULA, cancela, PULA,
        QByteArray("\x01\x92"), "\xDE" "000006" "02" "000004000", cancelando, FECHA, PULA, cancela, PULA,
    };
    EXPECT_EQ(t.emu.executados(), esperado);
    const auto e = t.arquivo();
    EXPECT_EQ(e.outros.value(QStringLiteral("Schalter.Pendentes")), QString());
    // The Z, two linked receipts and their two cancellations.
    EXPECT_EQ(e.COO, antes.COO + 5);
    EXPECT_EQ(e.CRZ, antes.CRZ + 1);
}

TEST(SchalterDocumentos, ReducaoZComConsultaIlegivelParaEPropaga)
{
    Bancada t;
    prepara(t);
    // Placed after slot 05, whose answer is spoiled below, so the clean-up stops before reaching
    // it.
    t.emu.definirPendente(7, {1, Decimal(10), 5});
    // Slot 05 answers a frame whose check byte is wrong.
    ecfteste::EmuladorECF::RespostaRoteiro r;
    r.resposta = QByteArray("\x1B" "f\xE7") + QByteArray(64, ' ');
    t.emu.roteirizar(QByteArray("\xE7" "05"), r);
    const auto antes = t.arquivo();
    const FalhaECF f = falhaDe([&] { t.ecf.ReducaoZ({}); });
    EXPECT_EQ(f, ErroSchalter(QStringLiteral("CheckSum do Retorno não é válido.")));
    QList<QByteArray> consultas;
    for (const QByteArray& c : t.emu.comandos())
        if (c.startsWith('\xE7'))
            consultas << c;
    // Slots 00 to 05: the unreadable answer ends the search at once, and slot 07 is not asked.
    EXPECT_EQ(consultas.size(), 6);
    // The Z is made; the pending receipt of slot 07 waits for the next clean-up.
    EXPECT_EQ(t.emu.executados(), (QList<QByteArray>{"\x13" + OP, PULA}));
    EXPECT_EQ(t.arquivo().CRZ, antes.CRZ + 1);
    EXPECT_EQ(t.emu.pendentes().size(), 1);
    // The spoiled answer was served once, so this second clean-up gets past slot 05 and clears
    // slot 07.
    t.ecf.CorrigeEstadoErro(false);
    EXPECT_TRUE(t.emu.pendentes().isEmpty());
}

TEST(SchalterDocumentos, CorrigeEstadoErroSegueSeOsPendentesFalham)
{
    Bancada t;
    prepara(t);
    t.emu.definirPendente(0, {1, Decimal(10), 5});
    // The open header is refused: the pending receipt stays, the recovery still runs.
    t.emu.roteirizar(QByteArray("\x01\x92"), recusa(126));
    // Called without falhaDe on purpose of the check: an exception leaving this call would fail
    // the test.
    t.ecf.CorrigeEstadoErro(false);
    EXPECT_EQ(t.emu.pendentes().size(), 1);
    EXPECT_EQ(t.ecf.GetEstado(), estLivre);
}

TEST(SchalterDocumentos, RelogioDoHorarioDeVerao)
{
    Bancada t;
    prepara(t);
    testsupport::RelogioSemPausas relogio(QDateTime(QDate(2026, 2, 21), QTime(23, 59, 30)));
    plat::DefinirRelogio(&relogio);
    // Declared after relogio, so it runs first at the end of the scope and gives the bench's clock
    // back before the local one is destroyed. Otherwise plat would keep a pointer to a dead
    // object.
    const auto volta = qScopeGuard([&t] { plat::DefinirRelogio(&t.relogio); });
    t.ecf.MudaHorarioVerao();
    const QList<QByteArray> c = t.emu.executados();
    // An assertion that stops the test, since c[0] below needs an element.
    ASSERT_EQ(c.size(), 1);
    // Seconds (from 30 on, as the clock runs), minutes, hours, a blank, the date.
    EXPECT_EQ(c[0].left(2), QByteArray("\x16" "3"));
    // Position 2, the units of the seconds, is skipped because it may have moved on. From position
    // 3 come minute 59, hour 23, the blank and 21/02/26.
    EXPECT_EQ(c[0].mid(3), QByteArray("5923 210226"));
    t.emu.roteirizar(QByteArray("\x16"), recusa(111));
    const FalhaECF f = falhaDe([&] { t.ecf.MudaHorarioVerao(false); });
    EXPECT_EQ(f, ErroSchalter(QStringLiteral("Somente é permitida a alteração da hora para mais ou menos uma hora, "
                                             "uma vez por dia e após a Redução Z. (Horario de verão) Erro: (111)")));
}

}  // namespace tst_schalter_documentos
