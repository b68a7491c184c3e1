// The FiscNET readings on a scripted printer (FiscNETRoteirizado.h): the document codes of a
// detail-tape reading, the clean-up of a downloaded reading on a 57-column printer, each reading's
// command, reply time-out and pauses, the text gathered block by block and what a failure leaves;
// the last Z's data from summaries written by hand in both layouts, dates read the same whatever
// the machine's locale. Then on the emulated printer over a pseudo-terminal: an X reading handed
// out in small blocks or cut by a silent printer, and the Z of a day through the component, its summary read back in the
// 468-character and in the longer layout and compared with the Z data's text written by hand.
#include "EmuladorFiscNET.h"
#include "FalhaECF.h"
#include "FiscNETRoteirizado.h"
#include "RelogioECF.h"
#include "RelogioSemPausas.h"

#include <VOZaECF.h>
#include <VOZaECFDadosRZ.h>
#include <VOZaECFDrivers.h>
#include <VOZaECFTabelas.h>
#include <VOZaECFTipos.h>

#include <QLocale>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

using ecfteste::BancadaFiscNET;
using ecfteste::falhaDe;
using ecfteste::FalhaECF;
using ecfteste::FiscNETRoteirizado;

namespace tst_fiscnet_leituras {

using D = plat::Decimal;
using V = std::vector<QByteArray>;

// Parses a decimal written with a point, so that expected amounts such as 3.45 are given as text
// and not as floating-point literals.
D d(const char16_t* t)
{
    return D::deTexto(t);
}

TEST(FiscNETLeituras, DocumentosToStr)
{
    // One kind may stand for several printer codes: docCCD gives 12, 13 and 14, docCNF gives 4, 5
    // and 6. The list comes out ascending whatever the order of the set, and a code reached twice
    // appears once, as the 6 of docCNF with docSangria. docTodos empties the list even beside
    // other kinds, and kinds without a code add nothing.
    const struct {
        TVOZaECFTipoDocumentoSet docs;
        const char* esperado;
    } casos[] = {
        {{docCF, docCCD}, "3,12,13,14"},
        {{docTodos, docCF}, ""},
        {{docCNF, docSangria}, "4,5,6"},
        {{docSangria, docSuprimento}, "5,6"},
        {{docSangria}, "6"},
        {{docEstornoCCD, docLX, docRG, docCFCancelamento, docRZ, docCNFCancelamento, docCupomAdicional, docLMF,
          docEstornoPagto, docCNF},
         "1,2,4,5,6,7,8,9,10,11,15,16,17"},
        {{docCFBP, docAdicionalCCD, docSegViaCCD, docReimpressaoCCD, docNenhum}, ""},
        {{}, ""},
    };
    for (const auto& k : casos)
        EXPECT_EQ(TVOZaECFFiscNET::DocumentosToStr(k.docs), QByteArray(k.esperado)) << k.esperado;
}

TEST(FiscNETLeituras, AjustaTextoImpressao)
{
    BancadaFiscNET b;
    // The width is all that the clean-up needs from the driver here, so the bench is not switched
    // on.
    b.ecf.definirColunas(57);
    const QByteArray regua(48, '-');
    // The wrapping width is taken from the first long rule of dashes, otherwise from the paper. A
    // 42-dash rule makes the later 50-dash one break into 42 + 8 and 45 letters into 42 + 3; 39
    // dashes do not count, so 60 letters break at 57 + 3. The literals are split after the escapes
    // because a C++ \x escape swallows each hexadecimal digit that follows: "\x1B" and "E1" in one
    // literal would be a single number.
    const struct {
        const char* nome;
        QByteArray texto;
        QByteArray esperado;
    } casos[] = {
        {"a 48-dash rule: 48 columns on a 57-column printer",
         "\x1B" "E1LEITURA X\x1B" "E0\n" + regua + "\n\x1B" "ETOTAL\x1B" "F 10,00\n" + QByteArray(60, 'A') + "\n\x0C",
         "LEITURA X\n" + regua + "\nTOTAL 10,00\n" + QByteArray(48, 'A') + "\nAAAAAAAAAAAA\n"},
        {"39 dashes are no rule: the paper's 57 columns", QByteArray(39, '-') + '\n' + QByteArray(60, 'B'),
         QByteArray(39, '-') + '\n' + QByteArray(57, 'B') + "\nBBB\n"},
        {"the first long rule counts", "X\n" + QByteArray(42, '-') + '\n' + QByteArray(50, '-') + "\n" + QByteArray(45, 'C'),
         "X\n" + QByteArray(42, '-') + '\n' + QByteArray(42, '-') + "\n--------\n" + QByteArray(42, 'C') + "\nCCC\n"},
        {"every code out, ESC \"E1\" whole", "\x1B!(A\x1B!\x01" "B\x1B!\x02" "C\x1BW1D\x1BW0\x1E" "E\x1B" "E0" "1",
         "ABCDE1\n"},
    };
    for (const auto& k : casos)
        EXPECT_EQ(b.ecf.AjustaTextoImpressao(k.texto), k.esperado) << k.nome;
}

// Makes one LeImpressao reply. The text goes through the driver's own escaping, so that line
// breaks and ESC codes survive inside the quoted value and are undone when the driver reads it.
QByteArray bloco(const QByteArray& texto)
{
    return "0;TextoImpressao=\"" + TVOZaECFFiscNETComando::Escapar(texto) + '"';
}

// Each reading: its command as it travels, the reply time-out it was read with, the pause before
// the first "LeImpressao"; the text in two blocks, then an empty one.
TEST(FiscNETLeituras, ComandosPrazosEBlocos)
{
    const QDateTime primeiro(QDate(2026, 12, 1), QTime(8, 0)), ultimo(QDate(2026, 12, 20), QTime(18, 0));
    const QDateTime manha(QDate(2026, 12, 20), QTime(8, 0));
    // The time-outs grow with the span asked. For the fiscal memory they fit 30 s plus the
    // difference: 25 - 10 gives 45, 1 to 20 December gives 30 + 19 = 49. For the detail tape they
    // fit 5 s plus it: two days give 7, COO 1 to 20 gives 24. Parameters travel in alphabetical
    // order, and docTodos leaves TipoDocumento out altogether.
    const struct {
        const char* nome;
        std::function<void(FiscNETRoteirizado&, QStringList&)> leitura;
        const char* comando;
        int prazo;
        int pausa;
    } casos[] = {
        {"X", [](auto& e, auto& l) { e.LeituraXSerial(l); }, "EmiteLeituraX;Destino=\"S\" Operador=\"ANA\"", 10, 500},
        {"MF by reductions",
         [](auto& e, auto& l) { e.LeituraMemoriaFiscalSerial(10, 25, l, true); },
         "EmiteLeituraMF;Destino=\"S\" LeituraSimplificada=t Operador=\"ANA\" ReducaoFinal=25 ReducaoInicial=10", 45, 500},
        {"MF by dates",
         [&](auto& e, auto& l) { e.LeituraMemoriaFiscalSerial(primeiro, ultimo, l, false); },
         "EmiteLeituraMF;DataFinal=#20/12/2026# DataInicial=#01/12/2026# Destino=\"S\" LeituraSimplificada=f "
         "Operador=\"ANA\"",
         49, 500},
        {"MFD by dates",
         [&](auto& e, auto& l) { e.LeituraMFDSerial(manha.addDays(-2), manha, l, {docCNF, docSangria}); },
         "EmiteLeituraFitaDetalhe;DataFinal=#20/12/2026# DataInicial=#18/12/2026# Destino=\"S\" TipoDocumento=\"4,5,6\"",
         7, 500},
        {"MFD by COO, every document",
         [](auto& e, auto& l) { e.LeituraMFDSerial(1, 20, l, {docTodos, docCF}); },
         "EmiteLeituraFitaDetalhe;COOFinal=20 COOInicial=1 Destino=\"S\"", 24, 400},
    };
    for (const auto& k : casos) {
        SCOPED_TRACE(k.nome);
        // Records each pause the driver asks for; it is declared before the bench so that it
        // outlives the driver using it.
        ecfteste::RelogioECF relogio;
        BancadaFiscNET b;
        b.ecf.ligar();
        b.ecf.definirColunas(57);
        b.ecf.SetOperador(QStringLiteral("ANA"));
        // The line of equals signs is cut between the blocks on purpose, 48 + 10 = 58 characters.
        // It must come out as 57 + 1, which happens only if the blocks are joined before the text
        // is wrapped. It is no rule of dashes, so the paper's 57 columns apply.
        b.ecf.roteiro(QStringLiteral("LeImpressao;"),
                      {bloco("\x1B" "E1LEITURA\x1B" "E0\n" + QByteArray(48, '=')).constData(),
                       bloco(QByteArray(10, '=') + "\nFIM\n\x0C").constData(), "0;TextoImpressao=\"\""});
        // The list starts with a line of its own to show that a successful reading replaces the
        // content and does not append to it.
        QStringList linhas{QStringLiteral("anterior")};
        k.leitura(b.ecf, linhas);
        // The empty third block is what ends the loop: it is asked for like the others, adds no
        // line, and no fourth request follows.
        EXPECT_EQ(b.ecf.enviados, (V{k.comando, "LeImpressao;", "LeImpressao;", "LeImpressao;"}));
        // Stops the case here if a command is missing, because the next lines index into this
        // list.
        ASSERT_EQ(b.ecf.prazos.size(), 4u);
        EXPECT_EQ(b.ecf.prazos[0], k.prazo);
        EXPECT_EQ(b.ecf.prazos[1], 1) << "the reading's own time-out is not kept";
        // Four commands give the four zeros. Between them stand the pause of the reading itself
        // and then 100 before each further block; nothing is waited for after the empty one.
        EXPECT_EQ(relogio.pausas(), (std::vector<int>{0, k.pausa, 0, 100, 0, 100, 0})) << "after every command 0";
        EXPECT_EQ(linhas, (QStringList{QStringLiteral("LEITURA"), QString(57, QLatin1Char('=')), QStringLiteral("="),
                                       QStringLiteral("FIM")}));
    }

    // The printed fiscal-memory readings: 15 reductions 45 s, one day 30 s, unless the device's
    // own time-out is longer.
    const struct {
        std::function<void(FiscNETRoteirizado&)> leitura;
        int timeOut;
        const char* comando;
        int prazo;
    } impressas[] = {
        {[](auto& e) { e.LeituraMemoriaFiscal(10, 25, false); }, 1,
         "EmiteLeituraMF;Destino=\"I\" LeituraSimplificada=f ReducaoFinal=25 ReducaoInicial=10", 45},
        {[&](auto& e) { e.LeituraMemoriaFiscal(manha, manha.addSecs(6 * 3600), true); }, 1,
         "EmiteLeituraMF;DataFinal=#20/12/2026# DataInicial=#20/12/2026# Destino=\"I\" LeituraSimplificada=t", 30},
        {[&](auto& e) { e.LeituraMemoriaFiscal(manha, manha, true); }, 60,
         "EmiteLeituraMF;DataFinal=#20/12/2026# DataInicial=#20/12/2026# Destino=\"I\" LeituraSimplificada=t", 60},
    };
    for (const auto& k : impressas) {
        BancadaFiscNET b;
        b.ecf.ligar();
        // Set before the reading because the longer of the two values wins: 60 stays 60 against a
        // computed 30, while 1 gives way to it.
        b.ecf.SetTimeOut(k.timeOut);
        k.leitura(b.ecf);
        EXPECT_EQ(b.ecf.enviados, V{k.comando});
        EXPECT_EQ(b.ecf.prazos, std::vector<int>{k.prazo}) << k.comando;
    }
}

TEST(FiscNETLeituras, FalhaNaoMudaAsLinhas)
{
    const QByteArray recusa = FiscNETRoteirizado::erro(8001, "ErroCMDEstadoInvalido", "Documento aberto");
    // The key says which command is refused and enviados how far the driver may get: 1 when the
    // reading itself is refused, 3 when the command and a good block come before the refused one.
    // No further command may follow a refusal.
    const struct {
        const char* nome;
        const char* chave;
        std::vector<QByteArray> respostas;
        size_t enviados;
    } casos[] = {
        {"reading refused", "EmiteLeituraX", {recusa}, 1},
        {"second block refused", "LeImpressao;", {bloco("PARTE\n"), recusa}, 3},
    };
    for (const auto& k : casos) {
        ecfteste::RelogioECF relogio;
        BancadaFiscNET b;
        b.ecf.ligar();
        b.ecf.roteiro(QString::fromLatin1(k.chave), k.respostas);
        QStringList linhas{QStringLiteral("anterior")};
        const FalhaECF f = falhaDe([&] { b.ecf.LeituraXSerial(linhas); });
        EXPECT_EQ(f.classe, QStringLiteral("EVOZaECFSemResposta")) << k.nome;
        // Only the end of the message is compared: the code and error name on one line, the
        // printer's own explanation on the next.
        EXPECT_TRUE(f.mensagem.endsWith(QStringLiteral("Erro: 8001 - ErroCMDEstadoInvalido\nDocumento aberto"))) << f;
        // The first block, "PARTE", had already arrived in the second case. It is dropped: the
        // caller's list is written once the whole text is there, so a failure cannot leave half a
        // reading in it.
        EXPECT_EQ(linhas, QStringList{QStringLiteral("anterior")}) << k.nome;
        EXPECT_EQ(b.ecf.enviados.size(), k.enviados) << k.nome;
    }

    // Nothing downloaded: one empty line.
    ecfteste::RelogioECF relogio;
    BancadaFiscNET b;
    b.ecf.ligar();
    b.ecf.roteiro(QStringLiteral("LeImpressao;"), {"0;TextoImpressao=\"\""});
    QStringList linhas{QStringLiteral("anterior"), QStringLiteral("outra")};
    b.ecf.LeituraMemoriaFiscalSerial(1, 2, linhas, false);
    // Both earlier lines are gone, so an empty download still counts as a success and overwrites
    // the list.
    EXPECT_EQ(linhas, QStringList{QString()});
}

// --- the last Z on summaries written by hand ---------------------------------------------------------

// A summary of `tamanho` zeros with these fields put at their characters (counted from 1).
QByteArray resumo(int tamanho, std::initializer_list<std::pair<int, const char*>> campos)
{
    QByteArray t(tamanho, '0');
    for (const auto& [de, valor] : campos)
        t.replace(de - 1, int(qstrlen(valor)), valor);
    return t;
}

// The printer's registers for the Z: CRZ 12, CRO 3, the last Z on 19/12/2026 at 23:10, its gross
// sales 150,00; rates 0 (18 %), 1 (12 %), 3 (5 % service) programmed; vouchers 0 and 2.
void registrosDaZ(FiscNETRoteirizado& e, const QByteArray& texto)
{
    e.roteiro(QStringLiteral("LeInteiro:CRZ"), {"0;ValorInteiro=12"});
    e.roteiro(QStringLiteral("LeInteiro:CRO"), {"0;ValorInteiro=3"});
    e.roteiro(QStringLiteral("LeData:DataReducao[12]"), {"0;ValorData=#19/12/2026#"});
    e.roteiro(QStringLiteral("LeHora:HoraReducao[12]"), {"0;ValorHora=#23:10:00#"});
    e.roteiro(QStringLiteral("LeMoeda:VendaBrutaReducao[12]"), {"0;ValorMoeda=150,00"});
    // The summary is placed between quotes as it is, without escaping, which is enough for texts
    // made of digits and a few letters.
    e.roteiro(QStringLiteral("LeTexto:DadosUltimaReducaoZ"), {("0;ValorTexto=\"" + texto + '"').constData()});
    const std::map<int, const char*> aliquotas{{0, "PercentualAliquota=18,00 AliquotaICMS=t"},
                                               {1, "PercentualAliquota=12,00 AliquotaICMS=t"},
                                               {3, "PercentualAliquota=5,00 AliquotaICMS=f"}};
    // The codes 0 to 15 are each given an answer. A gap is an explicit refusal (8050), which the
    // driver skips, so the rates of codes 0, 1 and 3 become the first, second and third entries of
    // its list.
    for (int c = 0; c <= 15; ++c) {
        const auto a = aliquotas.find(c);
        e.roteiro(QStringLiteral("LeAliquota;CodAliquotaProgramavel=%1").arg(c),
                  {a == aliquotas.end() ? FiscNETRoteirizado::erro(8050, "ErroCMDAliquotaNaoCarregada")
                                        : "0;CodAliquotaProgramavel=" + QByteArray::number(c) + ' ' + a->second});
    }
    // The same for the vouchers, 0 to 14: those not defined are refused with 8052, and SUPRIMENTO
    // keeps its code 2 although it is the second entry.
    for (int c = 0; c <= 14; ++c)
        e.roteiro(QStringLiteral("LeNaoFiscal;CodNaoFiscal=%1").arg(c),
                  {c == 0   ? QByteArray("0;CodNaoFiscal=0 NomeNaoFiscal=\"SANGRIA\"")
                   : c == 2 ? QByteArray("0;CodNaoFiscal=2 NomeNaoFiscal=\"SUPRIMENTO\"")
                            : FiscNETRoteirizado::erro(8052, "ErroCMDNaoFiscalIndefinido")});
}

TEST(FiscNETResumoZ, Layout468)
{
    // Another locale's dates and numbers change nothing.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // The default locale belongs to the whole process, so it is put back to C even when an
    // assertion leaves the test early; otherwise later tests would run in German.
    const auto volta = qScopeGuard([] { QLocale::setDefault(QLocale::c()); });
    BancadaFiscNET b;
    b.ecf.ligar();
    // Amounts are digits with two implied decimals: 987654 is 9876,54. Here the rates follow each
    // other in list order, 14 characters apart from 155, so rate 3 sits in the third place at 183.
    // The A at the end of the field at 409 makes it unreadable on purpose.
    registrosDaZ(b.ecf, resumo(468, {{3, "000000000000987654"},
                                     {21, "00000000000100"},
                                     {35, "00000000000200"},
                                     {63, "00000000000050"},
                                     {77, "00000000012345"},
                                     {155, "00000000010000"},
                                     {169, "00000000002000"},
                                     {183, "00000000000345"},
                                     {395, "00000000000400"},
                                     {409, "0000000000030A"},
                                     {423, "00000000000500"},
                                     {451, "000123"},
                                     {463, "311213"}}));
    const QString texto = b.ecf.GetDadosUltimaReducaoZ();
    const TVOZaECFDadosRZ& z = *b.ecf.DadosReducaoZClass();
    EXPECT_EQ(z.ValorVendaBruta, d(u"123.45")) << "the summary's, not the register's";
    EXPECT_EQ(z.COO, 123);
    // The registers say 19/12/2026 at 23:10, but in this layout the summary's "311213" is used for
    // the issue as well. It carries no time, hence midnight, and the year 13 is read as 2013.
    EXPECT_EQ(z.DataHoraEmissao, QDateTime(QDate(2013, 12, 31), QTime(0, 0)));
    EXPECT_EQ(z.DataDoMovimento(), QDateTime(QDate(2013, 12, 31), QTime(0, 0)));
    EXPECT_EQ(z.CRZ, 12);
    EXPECT_EQ(z.CRO, 3);
    EXPECT_EQ(z.IsentoICMS, D(-1)) << "a field that is no number stays unread";
    ASSERT_EQ(z.TodasAliquotas.Count(), 3);
    // The printer has two vouchers scripted, yet this layout yields none, and the text below has
    // no [NaoFiscais] section.
    EXPECT_EQ(z.TotalizadoresNaoFiscais.Count(), 0);
    // The summary is the last thing asked, after the registers, so that its figures can replace
    // theirs.
    EXPECT_EQ(b.ecf.enviados.back(), "LeTexto;NomeTexto=\"DadosUltimaReducaoZ\"");
    // The net sales are 123,45 - 2,00 - 1,00 = 120,45 and TotalICMS is 100,00 + 20,00. The
    // services' total stays 0,00 although the 5 % rate has 3,45, since this layout does not derive
    // it. The unreadable exemption has no line at all, and decimal commas and two-digit years come
    // out the same under the German locale.
    EXPECT_EQ(texto.toStdString(),
              "[ECF]\r\n"
              "DataMovimento = 31/12/13\r\n"
              "DataHoraEmissao = 31/12/13 00:00:00\r\n"
              "NumECF = 00000\r\n"
              "NumLoja = 000\r\n"
              "NumCOO = 000123\r\n"
              "NumCRZ = 000012\r\n"
              "NumCRO = 000003\r\n"
              "\r\n"
              "[Totalizadores]\r\n"
              "VendaBruta = 123,45\r\n"
              "VendaLiquida = 120,45\r\n"
              "GrandeTotal = 9876,54\r\n"
              "TotalDescontos = 2,00\r\n"
              "TotalCancelamentos = 1,00\r\n"
              "TotalAcrescimos = 0,50\r\n"
              "\r\n"
              "[Aliquotas]\r\n"
              "01T1800 = 100,00\r\n"
              "02T1200 = 20,00\r\n"
              "03S0500 = 3,45\r\n"
              "\r\n"
              "[OutrasICMS]\r\n"
              "TotalICMS = 120,00\r\n"
              "TotalISSQN = 0,00\r\n"
              "TotalSubstituicaoTributaria = 4,00\r\n"
              "TotalNaoTributado = 5,00\r\n"
              "\r\n");
}

TEST(FiscNETResumoZ, LayoutLongo)
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const auto volta = qScopeGuard([] { QLocale::setDefault(QLocale::c()); });
    // Rate 3 takes characters 43 to 56 of the rate block (155 to 168 of the text).
    const auto campos = {std::pair<int, const char*>{3, "000000000000987654"},
                         {21, "00000000000100"},
                         {35, "00000000000200"},
                         {113, "00000000010000"},
                         {127, "00000000002000"},
                         {155, "00000000000345"},
                         {337, "00000000000400"},
                         {351, "00000000000300"},
                         {365, "00000000000500"},
                         {407, "00000000001500"},
                         {421, "00000000005000"},
                         {533, "00020007"},
                         {569, "000123"},
                         {583, "191226"},
                         {589, "00000000000050"}};
    // The text of 603 characters is whole. The one of 569 ends on the first digit of the COO, so
    // the COO, the movement date and the surcharge cannot be read and keep their unread values:
    // -1, an invalid date and -1.
    const struct {
        int tamanho;
        int coo;
        QDateTime movimento;
        D acrescimo;
    } casos[] = {
        {603, 123, QDateTime(QDate(2026, 12, 19), QTime(0, 0)), d(u"0.50")},
        {569, -1, QDateTime(), D(-1)},
    };
    for (const auto& k : casos) {
        SCOPED_TRACE(k.tamanho);
        BancadaFiscNET b;
        b.ecf.ligar();
        // Fields placed past the end would lengthen the shorter text again, so left() cuts it back
        // to the size under test.
        registrosDaZ(b.ecf, resumo(k.tamanho, campos).left(k.tamanho));
        const QString texto = b.ecf.GetDadosUltimaReducaoZ();
        const TVOZaECFDadosRZ& z = *b.ecf.DadosReducaoZClass();
        EXPECT_EQ(z.COO, k.coo);
        EXPECT_EQ(z.DataDoMovimento(), k.movimento);
        EXPECT_EQ(z.AcrescimoICMS, k.acrescimo);
        // Here the register VendaBrutaReducao[12] provides the gross sales, unlike the
        // 468-character layout, where the summary's own figure replaces it.
        EXPECT_EQ(z.ValorVendaBruta, D(150)) << "the register's";
        // The moment of the Z comes from the registers with its time, also when the summary is cut
        // short; only the movement date above depends on the summary.
        EXPECT_EQ(z.DataHoraEmissao, QDateTime(QDate(2026, 12, 19), QTime(23, 10)));
        ASSERT_EQ(z.TodasAliquotas.Count(), 3);
        EXPECT_EQ(z.TodasAliquotas[0]->Total, D(100));
        EXPECT_EQ(z.TodasAliquotas[1]->Total, D(20));
        EXPECT_EQ(z.TodasAliquotas[2]->Total, d(u"3.45"));
        // Must hold before the entries are indexed. Both text lengths give the vouchers, because
        // their fields end before character 569.
        ASSERT_EQ(z.TotalizadoresNaoFiscais.Count(), 2);
        EXPECT_EQ(z.TotalizadoresNaoFiscais[0]->Total, D(15));
        EXPECT_EQ(z.TotalizadoresNaoFiscais[0]->Contador, 2);
        EXPECT_EQ(z.TotalizadoresNaoFiscais[1]->Total, D(50));
        EXPECT_EQ(z.TotalizadoresNaoFiscais[1]->Contador, 7);
        // The amounts are listed under the printer's codes, 0 and 2, not under their places in the
        // list, and the counters follow as four digits.
        EXPECT_TRUE(texto.contains(QStringLiteral("[NaoFiscais]\r\n0 _SANGRIA = 15,00\r\n2 _SUPRIMENTO = 50,00\r\n"
                                                  "CON_SANGRIA = 0002\r\nCON_SUPRIMENTO = 0007\r\n")))
            << texto.toStdString();
    }
}

// A summary that cannot be read passes its failure on; a rate list that cannot be loaded leaves
// the Z data without rates.
TEST(FiscNETResumoZ, Falhas)
{
    {
        BancadaFiscNET b;
        b.ecf.ligar();
        registrosDaZ(b.ecf, resumo(468, {}));
        // Scripting a key again replaces what registrosDaZ() had set for it, so the helper must be
        // called first and the failure put over it.
        b.ecf.roteiro(QStringLiteral("LeTexto:DadosUltimaReducaoZ"), {FiscNETRoteirizado::erro(1008, "ErroProtNomeRegistrador").constData()});
        EXPECT_EQ(falhaDe([&] { b.ecf.GetDadosUltimaReducaoZ(); }).classe, QStringLiteral("EVOZaECFSemResposta"));
    }
    BancadaFiscNET b;
    b.ecf.ligar();
    registrosDaZ(b.ecf, resumo(468, {{451, "000042"}}));
    // Code 0 answers with success but with a rate that is no number. That one reply is enough to
    // empty the whole list: codes 1 and 3 are well scripted and still do not appear.
    b.ecf.roteiro(QStringLiteral("LeAliquota;CodAliquotaProgramavel=0"), {"0;PercentualAliquota=XX"});
    b.ecf.roteiro(QStringLiteral("LeInteiro:CRZ"), {FiscNETRoteirizado::erro(1008, "ErroProtNomeRegistrador").constData()});
    b.ecf.GetDadosUltimaReducaoZ();
    // What could not be read stays at its unread value while the rest goes on: the refused CRZ is
    // -1, yet the COO 42 is still taken from the summary.
    const TVOZaECFDadosRZ& z = *b.ecf.DadosReducaoZClass();
    EXPECT_EQ(z.TodasAliquotas.Count(), 0);
    EXPECT_EQ(z.CRZ, -1);
    EXPECT_EQ(z.COO, 42);
    // The unread counter goes into the register's name as it is. The search shows that the gross
    // sales are still asked for after the CRZ failed.
    EXPECT_NE(std::find(b.ecf.enviados.begin(), b.ecf.enviados.end(), "LeMoeda;NomeDadoMonetario=\"VendaBrutaReducao[-1]\""),
              b.ecf.enviados.end());
}

// --- on the emulated printer ---------------------------------------------------------------------------

// The program's clock stands still (every pause passes at once), or, for a silence, runs with the
// machine's so that the line's time-out runs out as on a counter.
struct Impressora {
    // Order matters here: the clock is installed before anything can ask the time, the state is
    // written to its file before the emulator is given that file, and the component gets its
    // model, port and times before Ativar() opens the line. The callback changes the printer's
    // memory while it is still a plain structure.
    explicit Impressora(const std::function<void(ecfteste::EstadoFiscalEmulado&)>& preparar = {},
                        bool relogioDaMaquina = false)
    {
        if (relogioDaMaquina)
            instalado.emplace(&semPausas);
        else
            instalado.emplace(&parado);
        ecfteste::EstadoFiscalEmulado e;
        e.relogio = QDateTime(QDate(2026, 12, 20), QTime(9, 0));
        if (preparar)
            preparar(e);
        e.gravar(arquivo());
        emu = std::make_unique<ecfteste::EmuladorFiscNET>(9, arquivo());
        // a model of the full paper width: 57 columns
        emu->identidade.modelo = "TPF1004";
        // The drivers of this family must be registered before SetModelo() can pick the FiscNET
        // one.
        RegistrarDriversECFFamilia2();
        ecf.SetModelo(ecfFiscNET);
        ecf.SetPorta(emu->porta());
        ecf.Device()->LinhasModemAtivas = true;
        // One second and no retry: a silent printer then ends in a failure after a single short
        // wait instead of asking the user or trying again.
        ecf.SetTimeOut(1);
        ecf.SetReTentar(false);
        ecf.SetIntervaloAposComando(0);
        ecf.Ativar();
    }
    QString arquivo() const { return dir.filePath(QStringLiteral("fiscnet.estado")); }
    // Reads the printer's memory back from its file and not over the line, so checking it adds no
    // command to the emulator's list.
    ecfteste::EstadoFiscalEmulado memoria() const
    {
        ecfteste::EstadoFiscalEmulado e;
        e.carregar(arquivo());
        return e;
    }
    // The order of the members is also the order of destruction reversed: the component goes
    // first, then the emulator at the other end of its port, the folder with the state file, and
    // the installed clock before the two clocks it may point to.
    plat::RelogioManual parado{QDateTime(QDate(2026, 12, 20), QTime(9, 0))};
    testsupport::RelogioSemPausas semPausas;
    std::optional<ecfteste::RelogioInstalado> instalado;
    ecfteste::PortasCOMIsoladas portas;
    QTemporaryDir dir;
    std::unique_ptr<ecfteste::EmuladorFiscNET> emu;
    TVOZaECF ecf;
};

TEST(FiscNETLeiturasEmulador, LeituraXEmBlocos)
{
    Impressora p([](auto& e) { e.vendaBruta = D(28); });
    ASSERT_EQ(p.ecf.Colunas(), 57);
    p.emu->definirLeitura(7);
    // Drops what the activation sent, so that the first name seen below is the reading's own
    // command.
    p.emu->limparComandos();
    QStringList linhas;
    p.ecf.LeituraXSerial(linhas);
    const QString regua(48, QLatin1Char('-'));
    // The rule in the reading is 48 dashes, so the 57-column paper does not set the width. The
    // line with the serial number is longer and breaks after its 48th character, leaving "PF1004"
    // on a line of its own.
    EXPECT_EQ(linhas, (QStringList{QStringLiteral("LEITURA X"), regua,
                                   QStringLiteral("NUMERO DE SERIE: EL011000000000012345  MODELO: T"), QStringLiteral("PF1004"),
                                   QStringLiteral("VENDA BRUTA DIARIA: 28,00"), QStringLiteral("GRANDE TOTAL: 0,00"), regua}));
    const QList<QByteArray> nomes = p.emu->nomes();
    ASSERT_FALSE(nomes.isEmpty());
    EXPECT_EQ(nomes.front(), "EmiteLeituraX");
    // 225 characters in blocks of 7, then the empty one
    EXPECT_EQ(nomes.count("LeImpressao"), 34);
    EXPECT_EQ(p.memoria().COO, 0) << "a reading over the line prints no document";

    // The detail tape by COO, the kinds asked as the printer got them.
    p.ecf.LeituraMFDSerial(1, 5, linhas, {docCF, docCCD});
    EXPECT_EQ(linhas, (QStringList{QStringLiteral("FITA DETALHE"), regua, QStringLiteral("COO 000001 A 000005"),
                                   QStringLiteral("DOCUMENTOS: 3,12,13,14"), regua}));
}

// A printer that falls silent in the middle of a reading: the line's time-out (1 s), the lines
// as they were; the next reading comes whole.
TEST(FiscNETLeiturasEmulador, SilencioNoMeioDaLeitura)
{
    Impressora p({}, true);
    // Blocks of 20 characters spread the reading over many LeImpressao commands, so that the
    // silence can fall after part of the text has been received.
    p.emu->definirLeitura(20);
    p.emu->falharComando("LeImpressao", ecfteste::FalhaFiscNET::silencio(), 2);
    QStringList linhas{QStringLiteral("anterior")};
    const FalhaECF f = falhaDe([&] { p.ecf.LeituraXSerial(linhas); });
    // Silence has its own class: EVOZaECFTimeOut, where a printer that answers with an error gives
    // EVOZaECFSemResposta. A caller can tell the two apart.
    EXPECT_EQ(f, (FalhaECF{QStringLiteral("EVOZaECFTimeOut"),
                           QStringLiteral("Impressora FiscNET: ELGIN - TPF1004 não está respondendo")}));
    EXPECT_EQ(linhas, QStringList{QStringLiteral("anterior")});
    // The component is not activated again: after the time-out the same open line has to work,
    // with nothing of the broken reading left in the new one.
    p.ecf.LeituraXSerial(linhas);
    EXPECT_EQ(linhas.size(), 7);
    EXPECT_EQ(linhas.value(4), QStringLiteral("VENDA BRUTA DIARIA: 0,00"));
}

// The day closed by the component's Z, then its summary in either layout: the Z data's text as the
// day's figures give it.
TEST(FiscNETLeiturasEmulador, ResumoDaUltimaZNosDoisLayouts)
{
    // The figures agree with each other: 100 + 20 + 3,45 + 4 + 3 + 5 = 135,45, the gross sales.
    // The flag beside a rate is true for the service rate, which the text later shows with an S. A
    // change to one total must be carried into the gross sales and the expected texts.
    Impressora p([](ecfteste::EstadoFiscalEmulado& e) {
        e.aliquotas[0] = {D(18), false};
        e.aliquotas[1] = {D(12), false};
        e.aliquotas[3] = {D(5), true};
        e.naoFiscais[0] = {QStringLiteral("SANGRIA"), D(15), 1};
        e.naoFiscais[1] = {QStringLiteral("SUPRIMENTO"), D(50), 2};
        e.totais[QStringLiteral("00")] = D(100);
        e.totais[QStringLiteral("01")] = D(20);
        e.totais[QStringLiteral("03")] = d(u"3.45");
        e.totais[QStringLiteral("F1")] = D(4);
        e.totais[QStringLiteral("I1")] = D(3);
        e.totais[QStringLiteral("N1")] = D(5);
        e.vendaBruta = d(u"135.45");
        e.descontos = D(2);
        e.acrescimos = d(u"0.5");
        e.cancelamentos = D(1);
        e.grandeTotal = D(1000);
        e.COO = 41;
        e.CRZ = 6;
        e.diaMovimento = QDate(2026, 12, 20);
    });
    p.ecf.ReducaoZ();
    const auto e = p.memoria();
    // The Z moves both counters on by one, from 6 and 41, and clears the day's totals; the grand
    // total stays as it was. From here the day's figures can only come from the stored summary.
    EXPECT_EQ(e.CRZ, 7);
    EXPECT_EQ(e.COO, 42);
    EXPECT_EQ(e.grandeTotal, D(1000));
    EXPECT_TRUE(e.totais.isEmpty());

    const QString cabecalho = QStringLiteral(
        "[ECF]\r\n"
        "DataECF = 20/12/26\r\n"
        "DataMovimento = 20/12/26\r\n");
    // Each piece keeps its own %1 and is filled before the pieces are joined. Joined first, a
    // single arg() would put the same amount into both places.
    const QString identificacao = QStringLiteral(
        "NumSerie = EL011000000000012345\r\n"
        "NumSerieMFD = EL011000000000054321\r\n"
        "NumECF = 00001\r\n"
        "NumLoja = 001\r\n"
        "NumCOO = 000042\r\n"
        "NumCRZ = 000007\r\n"
        "NumCRO = 000001\r\n"
        "\r\n"
        "[Totalizadores]\r\n"
        "VendaBruta = 135,45\r\n"
        "VendaLiquida = %1\r\n"
        "GrandeTotal = 1000,00\r\n"
        "TotalDescontos = 2,00\r\n"
        "TotalCancelamentos = 1,00\r\n"
        "TotalAcrescimos = 0,50\r\n");
    const QString aliquotas = QStringLiteral(
        "\r\n"
        "[Aliquotas]\r\n"
        "01T1800 = 100,00\r\n"
        "02T1200 = 20,00\r\n"
        "03S0500 = 3,45\r\n"
        "\r\n"
        "[OutrasICMS]\r\n"
        "TotalICMS = 120,00\r\n"
        "TotalISSQN = %1\r\n"
        "TotalSubstituicaoTributaria = 4,00\r\n"
        "TotalNaoTributado = 5,00\r\n"
        "TotalIsencao = 3,00\r\n");

    // 468 characters: the gross sales and the date from the summary, the net sales from them, no
    // services, no vouchers.
    EXPECT_EQ(p.ecf.DadosUltimaReducaoZ().toStdString(),
              (cabecalho + QStringLiteral("DataHoraEmissao = 20/12/26 00:00:00\r\n") +
               identificacao.arg(QStringLiteral("132,45")) + aliquotas.arg(QStringLiteral("0,00")) +
               QStringLiteral("\r\n"))
                  .toStdString());

    // The longer layout: the moment of the Z from the registers, the vouchers with their counters;
    // the services' total and the net sales derived.
    p.emu->definirResumoZLongo(true);
    EXPECT_EQ(p.emu->resumoZ().size(), 603);
    // The net sales now also lose the services: 135,45 - 2,00 - 1,00 - 3,45 = 129,00, against
    // 132,45 in the short layout. TotalISSQN is that 3,45 and TotalNaoFiscal is 15,00 + 50,00. The
    // issue has its time, 23:59, because it comes from the registers.
    EXPECT_EQ(p.ecf.DadosUltimaReducaoZ().toStdString(),
              (cabecalho + QStringLiteral("DataHoraEmissao = 20/12/26 23:59:00\r\n") +
               identificacao.arg(QStringLiteral("129,00")) + QStringLiteral("TotalNaoFiscal = 65,00\r\n") +
               aliquotas.arg(QStringLiteral("3,45")) +
               QStringLiteral("\r\n[NaoFiscais]\r\n0 _SANGRIA = 15,00\r\n1 _SUPRIMENTO = 50,00\r\n"
                              "CON_SANGRIA = 0001\r\nCON_SUPRIMENTO = 0002\r\n\r\n"))
                  .toStdString());
}

}  // namespace tst_fiscnet_leituras
