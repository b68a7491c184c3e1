// The ICash documents and readings on the emulated printer: the registers (one reading per getter,
// the two-register sums, the clock and a clock field that does not read), the Z's clock correction
// and what the state file keeps after it, the readings with their time-outs, summer time and the
// operator, the managerial report and the linked receipt, the non-fiscal receipt and its
// cancellation, withdrawals and supplies, the drawer and the paper feed. Commands are written by hand
// from the protocol's layouts.
#include "BancadaICash.h"

#include <VOZaECFTabelas.h>

#include <QStringList>

#include <functional>

namespace tst_icash_documentos {

using ecfteste::EmuladorECF;
using ecfteste::FalhaECF;
using ecfteste::falhaDe;
using namespace icashteste;
using D = plat::Decimal;

// Reads the amount from text so that the expected values are exact decimals.
D d(const char* t)
{
    return D::deTexto(QString::fromLatin1(t));
}

// A reply with data, as the printer frames it (for a test's scripted answer).
QByteArray respostaCom(const QByteArray& st, const QByteArray& dados)
{
    // Echoes command 67, the register reading. The literal is split because the hex escape would
    // otherwise swallow the digits after it.
    QByteArray corpo = "\x02" "67" + dados + "\x03";
    unsigned s = 0;
    // Summed as unsigned bytes, since char may be signed.
    for (const char c : corpo)
        s += quint8(c);
    // High byte first: three blanks as data give 2 + 54 + 55 + 96 + 3 = 210, sent as 00 D2. The
    // status bytes in front are not counted.
    return st + corpo + char(s >> 8) + char(s & 0xFF);
}

// A field of a message block: "0" and the line in 48 characters.
QByteArray campo(const char* linha)
{
    return '0' + QByteArray(linha).leftJustified(48, ' ');
}

// A printer with one rate, two payment methods and three vouchers. The voucher names matter:
// withdrawals and supplies find SANGRIA and FUNDO DE CAIXA by description, in slots 2 and 3.
struct BancadaDocumentos : BancadaICash {
    explicit BancadaDocumentos(const QString& arquivo = QString()) : BancadaICash(arquivo)
    {
        auto& e = emu.estado();
        e.aliquotas[1] = {d("18.00"), false};
        e.formasPagamento[1] = {QStringLiteral("DINHEIRO"), D(), false};
        // The flag allows linked receipts, so this is the method that the linked receipt test pays
        // with.
        e.formasPagamento[2] = {QStringLiteral("CARTAO"), D(), true};
        e.naoFiscais[1] = {QStringLiteral("TAXA"), D(), 0};
        e.naoFiscais[2] = {QStringLiteral("SANGRIA"), D(), 0};
        e.naoFiscais[3] = {QStringLiteral("FUNDO DE CAIXA"), D(), 0};
        ativar();
    }
    // The commands that came, but the table readings.
    QList<QByteArray> enviados() const
    {
        QList<QByteArray> r;
        // Drops the replies to 67000 to 67099, counters as well as tables, but keeps the operator,
        // 67090, and summer time, 67082, because their readings are part of what the tests check.
        for (const QByteArray& c : emu.comandos())
            if (!c.startsWith("670") || c == "67090" || c == "67082")
                r << c;
        return r;
    }
    // A receipt of 10.00 paid with the method given.
    void venda(const char* forma)
    {
        ecf.AbreCupom();
        ecf.VendeItem(QStringLiteral("1"), QStringLiteral("X"), QStringLiteral("T18,00%"), D(1), D(10), D(),
                      QStringLiteral("UN"), QStringLiteral("%"), QStringLiteral("D"), 0);
        // Pays the exact 10.00 of the item, so the receipt can be closed at once.
        ecf.EfetuaPagamento(QString::fromLatin1(forma), D(10), {}, false, 0);
        ecf.FechaCupom({}, 0);
    }
};

// --- registers ---------------------------------------------------------------------------------------

TEST(VOZaECFICashRegistros, UmaLeituraPorGetter)
{
    BancadaDocumentos b;
    auto& e = b.emu.estado();
    // The values differ from one register to the next, so that a getter reading the wrong one is
    // likely to show.
    e.COO = 7;
    // Registers without a field of their own in the emulated state are kept as text under a name.
    e.outros.insert(QStringLiteral("ICash.PrimeiroCOO"), QStringLiteral("3"));
    e.CRZ = 2;
    e.CRO = 1;
    e.GNF = 4;
    e.CCF = 5;
    e.outros.insert(QStringLiteral("ICash.GRG"), QStringLiteral("6"));
    e.outros.insert(QStringLiteral("ICash.CDC"), QStringLiteral("8"));
    e.grandeTotal = d("1234.56");
    e.vendaBruta = d("100.10");
    e.cancelamentos = d("1.01");
    e.descontos = d("2.02");
    e.acrescimos = d("3.03");
    e.totais[QStringLiteral("F1")] = d("2.00");
    e.totais[QStringLiteral("FS1")] = d("0.50");
    e.totais[QStringLiteral("I1")] = d("12.34");
    e.totais[QStringLiteral("IS1")] = d("1.00");
    e.totais[QStringLiteral("N1")] = d("7.00");
    const auto texto = [](QString v) { return v; };
    const auto valor = [](D v) { return v.paraTexto(); };
    const struct {
        const char* getter;
        std::function<QString()> ler;
        // A list, because some getters add up two registers.
        QList<QByteArray> comandos;
        QString esperado;
    } casos[] = {
        {"GetNumCRO", [&] { return texto(b.ecf.GetNumCRO()); }, {"67000"}, QStringLiteral("0001")},
        {"GetNumCRZ", [&] { return texto(b.ecf.GetNumCRZ()); }, {"67001"}, QStringLiteral("0002")},
        // Two slices of the same register, each read on its own.
        {"GetNumCOOInicial", [&] { return texto(b.ecf.GetNumCOOInicial()); }, {"67002"}, QStringLiteral("000003")},
        {"GetNumCupom", [&] { return texto(b.ecf.GetNumCupom()); }, {"67002"}, QStringLiteral("000007")},
        {"GetNumGNF", [&] { return texto(b.ecf.GetNumGNF()); }, {"67003"}, QStringLiteral("000004")},
        {"GetNumCCF", [&] { return texto(b.ecf.GetNumCCF()); }, {"67004"}, QStringLiteral("000005")},
        {"GetNumGRG", [&] { return texto(b.ecf.GetNumGRG()); }, {"67005"}, QStringLiteral("000006")},
        {"GetNumCDC", [&] { return texto(b.ecf.GetNumCDC()); }, {"67008"}, QStringLiteral("0008")},
        {"GetGrandeTotal", [&] { return valor(b.ecf.GetGrandeTotal()); }, {"67009"}, QStringLiteral("1234.56")},
        {"GetVendaBruta", [&] { return valor(b.ecf.GetVendaBruta()); }, {"67010"}, QStringLiteral("100.10")},
        {"GetTotalCancelamentos", [&] { return valor(b.ecf.GetTotalCancelamentos()); }, {"67011"},
         QStringLiteral("1.01")},
        {"GetTotalDescontos", [&] { return valor(b.ecf.GetTotalDescontos()); }, {"67012"}, QStringLiteral("2.02")},
        {"GetTotalAcrescimos", [&] { return valor(b.ecf.GetTotalAcrescimos()); }, {"67013"}, QStringLiteral("3.03")},
        {"GetTotalSubstituicaoTributaria", [&] { return valor(b.ecf.GetTotalSubstituicaoTributaria()); },
         {"67036", "67037"}, QStringLiteral("2.50")},
        {"GetTotalIsencao", [&] { return valor(b.ecf.GetTotalIsencao()); }, {"67038", "67039"},
         QStringLiteral("13.34")},
        {"GetTotalNaoTributado", [&] { return valor(b.ecf.GetTotalNaoTributado()); }, {"67040", "67041"},
         QStringLiteral("7.00")},
        {"GetNumLoja", [&] { return texto(b.ecf.GetNumLoja()); }, {"67085"}, QStringLiteral("0001")},
        {"GetNumECF", [&] { return texto(b.ecf.GetNumECF()); }, {"67086"}, QStringLiteral("001")},
        {"GetNumSerie", [&] { return texto(b.ecf.GetNumSerie()); }, {"67091"}, QStringLiteral("IC0101000000000123")},
        {"GetCNPJ", [&] { return texto(b.ecf.GetCNPJ()); }, {"67094"}, QStringLiteral("12345678000195")},
        {"GetIE", [&] { return texto(b.ecf.GetIE()); }, {"67095"}, QStringLiteral("123456789")},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.getter);
        // Cleared for each getter, so the log holds what that one call asked for.
        b.emu.limparComandos();
        // The sums need both registers: 2.00 + 0.50 gives 2.50 and 12.34 + 1.00 gives 13.34. For
        // the untaxed total just N1 is set, so 7.00 stands alone.
        EXPECT_EQ(c.ler(), c.esperado);
        EXPECT_EQ(b.emu.comandos(), c.comandos);
    }

    // Read once: the store, the printer number and the CRO; the serial number at every call.
    b.emu.limparComandos();
    b.ecf.GetNumECF();
    b.ecf.GetNumLoja();
    b.ecf.GetNumCRO();
    b.ecf.GetNumSerie();
    // This depends on the loop above having read the other three already; their values now come
    // from memory and the serial number is the one request left.
    EXPECT_EQ(b.emu.comandos(), QList<QByteArray>{"67091"});
    EXPECT_TRUE(b.ecf.GetArredonda());
}

TEST(VOZaECFICashRegistros, NumeroDoECFEmBrancoLidoDeNovo)
{
    BancadaDocumentos b;
    // A printer number of blanks is handed to the caller but not remembered.
    b.emu.roteirizar("67086", EmuladorECF::RespostaRoteiro::com(respostaCom("0 ", "   ")));
    EXPECT_EQ(b.ecf.GetNumECF(), QStringLiteral("   "));
    EXPECT_EQ(b.ecf.GetNumECF(), QStringLiteral("001"));
    EXPECT_EQ(b.ecf.GetNumECF(), QStringLiteral("001"));
    // Two requests for three calls: the blank answer made the second call ask again, and the good
    // one served the third.
    EXPECT_EQ(b.emu.comandos(), (QList<QByteArray>{"67086", "67086"}));
}

TEST(VOZaECFICashRegistros, RelogioEDiaDoMovimento)
{
    BancadaDocumentos b;
    // The clock and the movement day are set to different dates, so taking one for the other would
    // fail.
    b.emu.estado().relogio = QDateTime(QDate(2024, 3, 14), QTime(9, 30, 5));
    b.emu.estado().diaMovimento = QDate(2024, 3, 13);
    EXPECT_EQ(b.ecf.GetDataHora(), QDateTime(QDate(2024, 3, 14), QTime(9, 30, 5)));
    // The movement register has no time, so the result is midnight.
    EXPECT_EQ(b.ecf.GetDataMovimento(), QDateTime(QDate(2024, 3, 13), QTime(0, 0)));
    EXPECT_EQ(b.emu.comandos(), (QList<QByteArray>{"67081", "67083"}));

    // A field that does not read names itself; digits that make no moment, the whole clock.
    const struct {
        // The clock is day, month, four-digit year, hour, minute and second without separators. In
        // the third case the reply ends after the year, so the field that does not read is empty.
        // In the fourth each field is a number, but there is no day 32 or month 13.
        const char* dados;
        const char* campo;
    } casos[] = {
        {"14AB2024093005", "AB"},
        {"140320240930X5", "X5"},
        {"14032024", "  "},
        {"32132024093005", "32132024093005"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.dados);
        b.emu.roteirizar("67081", EmuladorECF::RespostaRoteiro::com(respostaCom("0 ", c.dados)));
        QByteArray campo = c.campo;
        // Two blanks in the table stand for an empty field, which is what the message shows when
        // the reply is too short.
        if (campo == "  ")
            campo.clear();
        EXPECT_EQ(falhaDe([&] { b.ecf.GetDataHora(); }),
                  semResposta(QStringLiteral("Erro retornado pela Impressora: ICash\r\n\r\nResposta inválida: ") +
                              QString::fromLatin1(campo)));
    }
    // The movement date is checked in the same way: the day and month read and the year is the
    // field named.
    b.emu.roteirizar("67083", EmuladorECF::RespostaRoteiro::com(respostaCom("0 ", "1503AAAA")));
    EXPECT_EQ(falhaDe([&] { b.ecf.GetDataMovimento(); }),
              semResposta(QStringLiteral("Erro retornado pela Impressora: ICash\r\n\r\nResposta inválida: AAAA")));
}

// A subtotal without adjustment sends nothing, yet the receipt is past its items: whoever waits for
// the payment state after subtotalling (the TEF closing) must see it, or it subtotals for ever.
TEST(VOZaECFICashRegistros, SubtotalSemAjusteEstadoDePagamento)
{
    BancadaDocumentos b;
    b.ecf.AbreCupom();
    b.ecf.VendeItem(QStringLiteral("1"), QStringLiteral("X"), QStringLiteral("T18,00%"), D(1), D(10), D(),
                    QStringLiteral("UN"), QStringLiteral("%"), QStringLiteral("D"), 0);
    EXPECT_EQ(b.ecf.GetEstado(), estVenda);
    b.emu.limparComandos();
    b.ecf.SubtotalizaCupom(D(), {});
    // Not even a state reading goes out, so it is the driver that has to remember that the receipt
    // was subtotalled.
    EXPECT_TRUE(b.emu.comandos().isEmpty());
    // The printer was told nothing, so this state comes from what the driver kept.
    EXPECT_EQ(b.ecf.GetEstado(), estPagamento);
    b.ecf.EfetuaPagamento(QStringLiteral("01"), D(10), {}, false, 0);
    b.ecf.FechaCupom({}, 0);
    EXPECT_EQ(b.ecf.GetEstado(), estLivre);
    // The next receipt starts in sale again.
    b.ecf.AbreCupom();
    // The mark left by the subtotal must not survive the receipt; otherwise the next one would
    // seem to be in payment before its first item.
    EXPECT_EQ(b.ecf.GetEstado(), estVenda);
}

// --- the Z and the readings ----------------------------------------------------------------------------

TEST(VOZaECFICashLeituras, ReducaoZCorrigeORelogio)
{
    const QDateTime relogio(QDate(2024, 3, 14), QTime(22, 0, 0));
    const struct {
        const char* caso;
        QDateTime dataHora;
        // After 72 come a direction and the seconds. 13 sets the clock back 3 seconds and 05 sets
        // it forward 5, the most allowed, so a clock 10 seconds slow is still 5 behind afterwards.
        // 00 leaves it alone.
        QByteArray comando;
        QDateTime relogioDepois;
    } casos[] = {
        {"sem data", QDateTime(), "7200", relogio},
        {"adiantado 3 s", relogio.addSecs(-3), "7213", relogio.addSecs(-3)},
        {"atrasado 10 s: 5 no máximo", relogio.addSecs(10), "7205", relogio.addSecs(5)},
        {"certo", relogio, "7200", relogio},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        // A directory for each case, so that no case starts from the state that another left.
        QTemporaryDir pasta;
        const QString arquivo = pasta.filePath(QStringLiteral("icash.estado"));
        {
            // The block ends this object's life once the file is written; the later one of the
            // same name is filled from the file.
            ecfteste::EstadoFiscalEmulado e;
            e.relogio = relogio;
            e.diaMovimento = relogio.date();
            e.CRZ = 4;
            e.COO = 9;
            // The rate total, the gross sales and the payment agree on 10.00, so the Z has one
            // consistent day to close. The grand total includes it: 110.00.
            e.totais[QStringLiteral("T01")] = d("10.00");
            e.vendaBruta = d("10.00");
            e.grandeTotal = d("110.00");
            e.formasPagamento[1] = {QStringLiteral("DINHEIRO"), d("10.00"), false};
            e.gravar(arquivo);
        }
        // The plain bench is used and not the one above, whose constructor would write its own
        // rates and methods over the state just loaded.
        BancadaICash b(arquivo);
        b.ativar();
        b.ecf.ReducaoZ(c.dataHora);
        QList<QByteArray> esperados;
        // The clock is read just when there is a date to compare it with; an invalid date means no
        // correction.
        if (c.dataHora.isValid())
            esperados << "67081";
        esperados << c.comando;
        EXPECT_EQ(b.emu.comandos(), esperados);
        // The time-out used for the reply to the Z, kept here by the test's driver.
        EXPECT_EQ(b.ecf.tempoLido, 50);

        ecfteste::EstadoFiscalEmulado e;
        // Loaded from the file, so what is checked is what the emulator saved.
        e.carregar(arquivo);
        EXPECT_EQ(e.relogio, c.relogioDepois);
        // The Z moves its own counter from 4 to 5 and takes a document number, 9 to 10.
        EXPECT_EQ(e.CRZ, 5);
        EXPECT_EQ(e.COO, 10);
        // The day's figures go back to zero or empty, while the grand total further down stays at
        // 110.00.
        EXPECT_TRUE(e.totais.isEmpty());
        EXPECT_EQ(e.vendaBruta, D());
        EXPECT_EQ(e.formasPagamento.value(1).total, D());
        EXPECT_EQ(e.grandeTotal, d("110.00"));
        // No movement day is open after the Z.
        EXPECT_FALSE(e.diaMovimento.isValid());
        // The Z leaves a line in the fiscal memory under its new counter, 5: the movement date,
        // the day's gross sales and the grand total.
        EXPECT_EQ(e.outros.value(QStringLiteral("ICash.MF.0005")), QStringLiteral("14/03/2024;10.00;110.00"));
    }
}

TEST(VOZaECFICashLeituras, ComandosETempos)
{
    BancadaDocumentos b;
    // Shared by the cases that return text; their content is not checked here.
    QStringList linhas;
    const struct {
        const char* caso;
        std::function<void()> acao;
        QByteArray comando;
        // The time-out expected for each command. For the fiscal memory the values fit 60 plus the
        // distance between the ends: 1 to 30 is 29, giving 89, and 1 to 31 March is 30, giving 90.
        int tempo;
    } casos[] = {
        {"X", [&] { b.ecf.LeituraX(); }, "510", 50},
        {"X como texto", [&] { b.ecf.LeituraXSerial(linhas); }, "650", 20},
        {"reduções 1 a 30, simplificada", [&] { b.ecf.LeituraMemoriaFiscal(1, 30, true); }, "54" "0001" "0030" "1", 89},
        {"1 a 31 de março de 2024, completa",
         [&] {
             // Dates travel as day, month and year in eight digits, and the last digit is 0 for a
             // complete reading and 1 for a simplified one.
             b.ecf.LeituraMemoriaFiscal(QDateTime(QDate(2024, 3, 1), QTime(0, 0)),
                                        QDateTime(QDate(2024, 3, 31), QTime(0, 0)), false);
         },
         "55" "01032024" "31032024" "0", 90},
        {"memória por datas como texto",
         [&] {
             b.ecf.LeituraMemoriaFiscalSerial(QDateTime(QDate(2024, 3, 1), QTime(0, 0)),
                                              QDateTime(QDate(2024, 3, 31), QTime(0, 0)), linhas, true);
         },
         "660", 20},
        {"memória por reduções como texto", [&] { b.ecf.LeituraMemoriaFiscalSerial(1, 30, linhas, true); }, "660", 20},
        {"horário de verão", [&] { b.ecf.MudaHorarioVerao(); }, "71", 3},
        {"relatório gerencial", [&] { b.ecf.AbreRelatorioGerencial(3); }, "5601", 50},
        {"linha do relatório", [&] { b.ecf.LinhaRelatorioGerencial("A", 0); }, "570A" + QByteArray(47, ' '), 6},
    };
    // The order matters at the end: the report line needs the report that the case before it
    // opened.
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        b.emu.limparComandos();
        c.acao();
        // The unfiltered log is used, so each action has to send its one command and no state or
        // table reading.
        EXPECT_EQ(b.emu.comandos(), QList<QByteArray>{c.comando});
        EXPECT_EQ(b.ecf.tempoLido, c.tempo);
    }
    // The printer takes no range for its memory as text: the log says the one asked for did not go.
    const QByteArray log = b.log();
    EXPECT_TRUE(log.contains("LeituraMemoriaFiscalSerial: intervalo 01032024 a 31032024 não enviado; a impressora "
                             "ICash não recebe intervalo"));
    // The range by reductions is reported in the log too, with the numbers asked for; both forms
    // sent the same 660.
    EXPECT_TRUE(log.contains("LeituraMemoriaFiscalSerial: intervalo CRZ 1 a 30 não enviado"));
}

TEST(VOZaECFICashLeituras, TextoDaLeituraSemNulos)
{
    BancadaDocumentos b;
    // Gives the reading something to show: the 10,00 checked below comes from this receipt.
    b.venda("01");
    // Old content, there to show that the reading replaces the list and does not add to it.
    QStringList linhas{QStringLiteral("antes")};
    b.ecf.LeituraXSerial(linhas);
    EXPECT_EQ(linhas.value(0), QStringLiteral("LEITURA X"));
    EXPECT_EQ(linhas.value(2), QStringLiteral("VENDA BRUTA 10,00"));

    // NUL bytes read as blanks; the status bytes come last in this layout.
    b.emu.roteirizar("650", EmuladorECF::RespostaRoteiro::com("0 \x02" "65" + QByteArray("A\0B\r\nC\0\0", 8) + "\x0C" "0 "));
    b.ecf.LeituraXSerial(linhas);
    // Each NUL becomes one blank and the blanks at the end are kept, so C is followed by two. The
    // line break splits the text and does not appear in it.
    EXPECT_EQ(linhas, (QStringList{QStringLiteral("A B"), QStringLiteral("C  ")}));
    // An error in this layout is the two status bytes alone.
    b.emu.roteirizar("650", EmuladorECF::RespostaRoteiro::com("0$"));
    // The two status bytes are turned into words, the same way as for an ordinary command.
    EXPECT_EQ(falhaDe([&] { b.ecf.LeituraXSerial(linhas); }),
              semResposta(QStringLiteral("Erro retornado pela Impressora: ICash\r\n\r\nErro..: Comando Inválido\r\n"
                                         "Status: Em período de vendas")));
    // The next command is read in the normal layout again.
    EXPECT_EQ(b.ecf.GetNumCRZ(), QStringLiteral("0000"));

    // The fiscal memory as text holds each Z.
    b.ecf.ReducaoZ(QDateTime());
    // Read after the Z just made, which is the one entry that the memory holds.
    b.ecf.LeituraMemoriaFiscalSerial(1, 1, linhas, false);
    ASSERT_GE(linhas.size(), 2);
    EXPECT_EQ(linhas[0], QStringLiteral("MEMORIA FISCAL"));
    EXPECT_TRUE(linhas[1].startsWith(QStringLiteral("CRZ 0001 "))) << linhas[1].toStdString();
    // The receipt of 10.00 was the printer's first sale, so the gross sales and the grand total
    // are equal.
    EXPECT_TRUE(linhas[1].endsWith(QStringLiteral("VENDA BRUTA 10,00 GT 10,00"))) << linhas[1].toStdString();
}

TEST(VOZaECFICashOperador, SoQuandoDifere)
{
    BancadaDocumentos b;
    b.emu.estado().outros.insert(QStringLiteral("ICash.Operador"), QStringLiteral("MARIA"));
    // Compared without outer blanks and regardless of case, so this is already the operator and
    // nothing is changed.
    b.ecf.IdentificaOperador(QStringLiteral(" maria "));
    EXPECT_EQ(b.enviados(), QList<QByteArray>{"67090"});
    b.emu.limparComandos();
    b.ecf.IdentificaOperador(QStringLiteral("JOAO DA SILVA"));
    // The name is cut to the ten characters of the field, JOAO DA SI.
    EXPECT_EQ(b.enviados(), (QList<QByteArray>{"67090", "70" "JOAO DA SI"}));
    b.emu.limparComandos();
    b.ecf.IdentificaOperador(QStringLiteral("Ana"));
    // A short name is filled up to ten characters and keeps its case.
    EXPECT_EQ(b.enviados(), (QList<QByteArray>{"67090", "70" "Ana       "}));

    // Summer time switched only when it differs.
    b.emu.limparComandos();
    // Command 71 carries no on or off, so sending it blindly could turn the time the wrong way.
    // The current setting is read first, and off is already right here.
    b.ecf.MudaHorarioVerao(false);
    EXPECT_EQ(b.enviados(), QList<QByteArray>{"67082"});
    b.ecf.MudaHorarioVerao(true);
    // The log was not cleared in between: the first 67082 belongs to the call before. The second
    // finds summer time off, and 71 switches it.
    EXPECT_EQ(b.enviados(), (QList<QByteArray>{"67082", "67082", "71"}));
    EXPECT_TRUE(b.ecf.GetHorarioVerao());
}

// --- reports and linked receipts -----------------------------------------------------------------------

TEST(VOZaECFICashDocumentos, RelatorioEVinculado)
{
    BancadaDocumentos b;
    b.ecf.AbreRelatorioGerencial(1);
    b.ecf.LinhaRelatorioGerencial("FECHAMENTO", 0);
    b.ecf.FechaRelatorio();
    // A managerial report and a linked receipt close with different commands, so FechaRelatorio
    // reads the state first and sends 58 here.
    EXPECT_EQ(b.enviados(), (QList<QByteArray>{"5601", "570" + QByteArray("FECHAMENTO").leftJustified(48, ' '), "10", "58"}));
    // Back to a printer with nothing open.
    EXPECT_EQ(b.emu.st1(), '0');

    // Paid by card, the method that allows a linked receipt.
    b.venda("02");
    // Taken before the log is cleared, while the last document is still the sale that the receipt
    // refers to.
    const QString coo = b.ecf.GetNumCupom();
    b.emu.limparComandos();
    b.ecf.AbreCupomVinculado(coo, QStringLiteral("02"), QStringLiteral("07"), D(10));
    // Each line of the text goes as a command of its own, filled to 48 characters.
    b.ecf.LinhaCupomVinculado("VIA DO CLIENTE\nCARTAO 777");
    b.ecf.FechaRelatorio();
    // The opening holds the method, the value in 13 digits of cents, 10.00 as 1000, and the number
    // of the sale. The 07 passed in does not travel. The same closing call now sends 43.
    EXPECT_EQ(b.enviados(), (QList<QByteArray>{"47" "02" "01" "0000000001000" + coo.toLatin1(),
                                               "420" + QByteArray("VIA DO CLIENTE").leftJustified(48, ' '),
                                               "420" + QByteArray("CARTAO 777").leftJustified(48, ' '), "10", "43"}));
    EXPECT_EQ(b.emu.st1(), '0');

    // In a sale, the closing of a report sends nothing but the state's reading.
    b.ecf.AbreCupom();
    b.emu.limparComandos();
    b.ecf.FechaRelatorio();
    // With a sale open there is no report to close, and the sale is left as it was.
    EXPECT_EQ(b.enviados(), QList<QByteArray>{"10"});
}

TEST(VOZaECFICashDocumentos, NaoFiscalECancelamento)
{
    BancadaDocumentos b;
    b.ecf.Consumidor()->AtribuiConsumidor(QStringLiteral("12345678901"), QStringLiteral("JOSE"), QStringLiteral("RUA A"));
    // Marked as already sent, so that the opening does not send the consumer and the list below
    // starts with the bare 30.
    b.ecf.Consumidor()->SetEnviado(true);
    // An empty document leaves the consumer as it was, and nothing more goes.
    b.ecf.AbreNaoFiscal(QString(), QStringLiteral("OUTRO"), QString());
    // The observation has no field in the item's command and does not travel.
    b.ecf.RegistraItemNaoFiscal(QStringLiteral("01"), d("5.00"), "ignorada");
    b.ecf.SubtotalizaNaoFiscal(d("-1.00"), {});
    // The 5.00 of the item less the discount of 1.00.
    b.ecf.EfetuaPagamentoNaoFiscal(QStringLiteral("01"), d("4.00"), {}, false);
    b.ecf.FechaNaoFiscal("OBRIGADO", 0);
    // The item and the adjustment carry values in 12 digits and the payment in 13. One closing
    // line still fills a block of four, and 18 closes the receipt.
    EXPECT_EQ(b.enviados(), (QList<QByteArray>{"30", "31" "000000000500" "01", "37" "2" "0000" "000000000100",
                                               "32" "01" "0000000000400",
                                               "33" + campo("OBRIGADO") + campo(" ") + campo(" ") + campo(" "), "18"}));
    EXPECT_EQ(b.ecf.Consumidor()->Documento(), QStringLiteral("12345678901"));
    // The voucher keeps the full 5.00 while the payment method gets the 4.00 paid: the discount is
    // not taken from the voucher.
    EXPECT_EQ(b.emu.estado().naoFiscais.value(1).total, d("5.00"));
    EXPECT_EQ(b.emu.estado().formasPagamento.value(1).total, d("4.00"));
    EXPECT_EQ(b.emu.estado().GNF, 1);

    // The last one, once closed; the open one while open.
    b.emu.limparComandos();
    b.ecf.CancelaNaoFiscal();
    // The state shows no open receipt, so 39 cancels the last one. The open receipt further down
    // gets 38.
    EXPECT_EQ(b.enviados(), (QList<QByteArray>{"10", "39"}));
    EXPECT_EQ(b.ecf.tempoLido, 16);
    EXPECT_EQ(b.emu.estado().naoFiscais.value(1).total, D());
    // The cancellation takes back the receipt's counter along with its totals.
    EXPECT_EQ(b.emu.estado().GNF, 0);

    // A document takes the consumer's name and address as they were, and goes after the opening.
    b.ecf.Consumidor()->SetEnviado(false);
    b.emu.limparComandos();
    // The document replaces the consumer's, but the name and address passed with it are not used:
    // the command below still carries JOSE and RUA A.
    b.ecf.AbreNaoFiscal(QStringLiteral("12.345.678/0001-95"), QStringLiteral("OUTRO"), QStringLiteral("OUTRA RUA"));
    b.ecf.RegistraItemNaoFiscal(QStringLiteral("01"), d("2.00"), {});
    b.ecf.CancelaNaoFiscal();
    const QList<QByteArray> c = b.enviados();
    // Opening, consumer, item, state reading and cancellation.
    ASSERT_EQ(c.size(), 5);
    EXPECT_EQ(c[0], "30");
    EXPECT_EQ(c[1], "2C" + QByteArray("JOSE").leftJustified(30, ' ') + QByteArray("RUA A").leftJustified(79, ' ') +
                        "12.345.678/0001-95" + QByteArray(14, ' '));
    // The item's command, c[2], is passed over; what matters here is that the state is read before
    // the open receipt is cancelled.
    EXPECT_EQ(c.mid(3), (QList<QByteArray>{"10", "38"}));
    EXPECT_EQ(b.emu.st1(), '0');
    EXPECT_EQ(b.emu.estado().naoFiscais.value(1).total, D());
}

TEST(VOZaECFICashDocumentos, SangriaESuprimento)
{
    BancadaDocumentos b;
    // The voucher and the method are found whatever their case. With no observation the command
    // ends at the value.
    b.ecf.Sangria(d("50.00"), {}, QStringLiteral("sangria"), QStringLiteral("Dinheiro"), 0);
    // The description in any case, with a blank after it: the cash fund.
    b.ecf.Suprimento(d("20.00"), "TROCO DO DIA", QStringLiteral("suprimento "), QStringLiteral("DINHEIRO"), 0);
    const QList<QByteArray> c = b.enviados();
    ASSERT_EQ(c.size(), 2);
    // Voucher slot 2, payment slot 1 and 50.00 in 13 digits of cents.
    EXPECT_EQ(c[0], "41" "02" "01" "0000000005000");
    // Asked for as suprimento, the supply goes to FUNDO DE CAIXA in slot 3. Its single line of
    // observation fills a whole block of four.
    EXPECT_EQ(c[1], "41" "03" "01" "0000000002000" + campo("TROCO DO DIA") + campo(" ") + campo(" ") + campo(" "));
    EXPECT_EQ(b.ecf.tempoLido, 15);
    EXPECT_EQ(b.emu.estado().naoFiscais.value(2).total, d("50.00"));
    EXPECT_EQ(b.emu.estado().naoFiscais.value(3).total, d("20.00"));

    // Nine lines of observation: the first four go, in one block.
    b.emu.limparComandos();
    b.ecf.Sangria(d("1"), "1\n2\n3\n4\n5\n6\n7\n8\n9", QStringLiteral("SANGRIA"), QStringLiteral("DINHEIRO"), 0);
    // The observation is part of this one command, so there is no second block for the lines from
    // 5 to 9.
    EXPECT_EQ(b.enviados(), (QList<QByteArray>{"41" "02" "01" "0000000000100" + campo("1") + campo("2") + campo("3") +
                                               campo("4")}));

    // A voucher or a method that does not exist: nothing sent.
    b.emu.limparComandos();
    EXPECT_EQ(falhaDe([&] { b.ecf.Sangria(d("1"), {}, QStringLiteral("RETIRADA"), QStringLiteral("DINHEIRO"), 0); }),
              (FalhaECF{QStringLiteral("EVOZaECFErro"),
                        QStringLiteral("Não existe nenhum Comprovante Não Fiscal cadastrado como: \"RETIRADA\"")}));
    // The voucher is found first, again as the cash fund, so it is the unknown payment method that
    // is reported.
    EXPECT_EQ(falhaDe([&] { b.ecf.Suprimento(d("1"), {}, QStringLiteral("SUPRIMENTO"), QStringLiteral("PIX"), 0); }),
              (FalhaECF{QStringLiteral("EVOZaECFErro"),
                        QStringLiteral("Não existe nenhuma Forma de Pagamento cadastrada como: \"PIX\"")}));
    // Looking up the names may read the tables, which enviados leaves out; no withdrawal or supply
    // reached the printer.
    EXPECT_TRUE(b.enviados().isEmpty());
}

TEST(VOZaECFICashDocumentos, GavetaEAvancoDoPapel)
{
    BancadaDocumentos b;
    b.ecf.AbreGaveta();
    b.ecf.PulaLinhas(150);
    b.ecf.PulaLinhas(99);
    b.ecf.PulaLinhas(5);
    // The feed has a two-digit count, so 150 is held at 99 in a single command and the rest is not
    // sent; 5 goes as 05.
    EXPECT_EQ(b.enviados(), (QList<QByteArray>{"45", "4499", "4499", "4405"}));
    // The drawer reads as open once 45 has been sent.
    EXPECT_TRUE(b.ecf.GetGavetaAberta());
}

}  // namespace tst_icash_documentos
