// The Sweda receipt on the scripted peer: the commands of each step byte for byte per generation
// (the item with its quantity, price and total fields, cut or rounded, the large description, a "}"
// in a text, the item discount, the subtotal and its discount or surcharge, payments, the closing
// with its footer), the refusals before anything is sent, the state from literal "28" readings, the
// cancellation with its recoveries and the report closing's decision. The fixed pauses run on the
// program's clock.
#include "PeerSweda.h"

#include <Bytes.h>

using namespace swedateste;
using ecfteste::falhaDe;
using ecfteste::FalhaECF;
using ecfteste::s;

namespace {

// Default-built, this is what falhaDe hands back when the call raised nothing, so comparing with
// it asserts success.
const FalhaECF nenhuma{};

using Comandos = std::vector<QByteArray>;

// Puts each command in brackets, so a missing or extra trailing blank shows in the failure text;
// the blanks are part of the fields compared here.
std::string dump(const Comandos& c)
{
    std::string r;
    for (const QByteArray& b : c)
        r += "[" + b.toStdString() + "] ";
    return r;
}

// Fixture for the receipt tests. passo clears the peer's record, runs one step, expects no failure
// and hands back the commands the step sent. A step that should be refused can't go through passo:
// such tests call falhaDe themselves and read the peer afterwards.
class CupomSweda : public FixtureSweda {
protected:
    // Counts the driver's pauses by their length in milliseconds. The counts add up until limpar,
    // so a test that checks an exact number clears the clock just before the step.
    ecfteste::RelogioECF relogio;
    // The commands of one step, the status readings and polls left out.
    template <class F>
    Comandos passo(F&& f)
    {
        // Forgets the commands recorded so far but keeps the scripted replies: tests script first
        // and call passo afterwards.
        peer.limpar();
        // EXPECT rather than ASSERT: a fatal assertion can't stand in a function that returns a
        // value, and the commands sent up to a failure still reach the caller's comparison.
        EXPECT_EQ(falhaDe(f), nenhuma);
        return peer.semLeituras();
    }
};

}  // namespace

// The item command is "01", the code, the quantity with three decimals in 7 digits (1.5 gives
// 0001500), the unit price with three decimals in 9 (2.999 gives 000002999), the total in cents in
// 12, "~", 23 columns of description and the tax code. A discount follows as a separate "02"
// command.
TEST_F(CupomSweda, ItemCampoACampo)
{
    // The description field is 23 columns wide; "GUARANA" gets 16 blanks. Without them the tax
    // code would move to the left.
    const QByteArray guarana = QByteArray("GUARANA").leftJustified(23, ' ');
    // A table of whole commands. In the percentage case 10 % of 4.49 is 0.449 and goes out as 45
    // cents: the discount is rounded even where the item's total was cut.
    const struct {
        TVOZaECFSwedaVersao versao;
        const char* firmware;
        bool grande;
        QString descricao, unidade;
        const char *desconto, *tipo;
        Comandos esperados;
    } casos[] = {
        // 1.5 × 2.999 = 4.4985: cut to 4.49 ...
        {swdC, "1.2", false, QStringLiteral("GUARANA"), QString(), "0", "%",
         {"01" "7891234567890" "0001500" "000002999" "000000000449" "~" + guarana + "T01"}},
        // ... rounded to 4.50 by a printer that rounds
        {swdB, "1.0", false, QStringLiteral("GUARANA"), QString(), "0", "%",
         {"01" "7891234567890" "0001500" "000002999" "000000000450" "~" + guarana + "T01"}},
        // 30 characters with the unit and the large description: 23, then the rest in 40
        {swdC, "1.2", true, QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ1234"), QStringLiteral("UN"), "0", "%",
         {"01" "7891234567890" "0001500" "000002999" "000000000449" "~" "ABCDEFGHIJKLMNOPQRSTUVW" "T01"
          "XYZ1234 UN                              "}},
        {swdC, "1.2", false, QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ1234"), QStringLiteral("UN"), "0", "%",
         {"01" "7891234567890" "0001500" "000002999" "000000000449" "~" "ABCDEFGHIJKLMNOPQRSTUVW" "T01"}},
        // the frame's end inside a description is no end
        {swdC, "1.2", false, QStringLiteral("BOLO {FATIA}"), QString(), "0", "%",
         {"01" "7891234567890" "0001500" "000002999" "000000000449" "~" "BOLO {FATIA)           " "T01"}},
        // a value discount, its label in the Brazilian form, before the fourth generation ...
        {swdC, "1.2", false, QStringLiteral("GUARANA"), QString(), "5", "$",
         {"01" "7891234567890" "0001500" "000002999" "000000000449" "~" + guarana + "T01",
          "02" "05,00     " "000000000500"}},
        // ... a percentage of the item's total (10 % of 4.49)
        {swdC, "1.2", false, QStringLiteral("GUARANA"), QString(), "10", "%",
         {"01" "7891234567890" "0001500" "000002999" "000000000449" "~" + guarana + "T01",
          "02" "10,00     " "000000000045"}},
        {swdD, "1.0", false, QStringLiteral("GUARANA"), QString(), "5", "$",
         {"01" "7891234567890" "0001500" "000002999" "000000000449" "~" + guarana + "T01",
          "020000" "000000000500"}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(s(c.descricao) + " " + c.desconto);
        ecf.geracao(c.versao, c.versao == swdD ? 'F' : 'C', QString::fromLatin1(c.firmware));
        ecf.SetDescricaoGrande(c.grande);
        aceitar({"01" "7891234567890" "0001500" "000002999" "000000000449" "~" + guarana + "T01"});
        // ".+}" is the bare accepting reply; a refusal begins with ".-" and carries a code and a
        // text.
        for (const QByteArray& e : c.esperados)
            peer.quando(e, ".+}");
        const Comandos feitos = passo([&] {
            ecf.VendeItem(QStringLiteral("7891234567890"), c.descricao, QStringLiteral("T01"),
                          plat::Decimal::deTexto(u"1.5"), plat::Decimal::deTexto(u"2.999"),
                          plat::Decimal::deTexto(QString::fromLatin1(c.desconto)), c.unidade,
                          QString::fromLatin1(c.tipo), QStringLiteral("D"), 0);
        });
        // Comparing the whole list also checks order and number, so a discount sent before its
        // item, or one command too many, fails the case.
        EXPECT_EQ(feitos, c.esperados) << dump(feitos);
    }
    // The printers without a detail memory get 200 ms after each item.
    EXPECT_GE(relogio.quantas(200), 1);
}

TEST_F(CupomSweda, ItemRecusadoAntesDeEnviar)
{
    ecf.geracao(swdC, 'C');
    peer.limparRecebido();
    // 10000 with three decimals would need eight digits, one more than the quantity field of the
    // item command has.
    EXPECT_EQ(falhaDe([&] {
                  ecf.VendeItem(QStringLiteral("1"), QStringLiteral("X"), QStringLiteral("T01"), plat::Decimal(10000),
                                plat::Decimal(1), plat::Decimal(), QString(), QStringLiteral("%"), QStringLiteral("D"), 0);
              }),
              (FalhaECF{QStringLiteral("EVOZaECFCMDInvalido"), QStringLiteral("Quantidade deve ser inferior a 9999.")}));
    // Quantity and price are valid here, so the "A" for a surcharge is what brings the refusal.
    EXPECT_EQ(falhaDe([&] {
                  ecf.VendeItem(QStringLiteral("1"), QStringLiteral("X"), QStringLiteral("T01"), plat::Decimal(1),
                                plat::Decimal(1), plat::Decimal(1), QString(), QStringLiteral("$"), QStringLiteral("A"), 0);
              }),
              (FalhaECF{QStringLiteral("EVOZaECFCMDInvalido"), QStringLiteral("ECF Sweda não permite Acréscimo por Item")}));
    // One check serves both calls, since the record is not cleared between them. It looks at the
    // raw bytes received, so a status reading before the refusal would fail it too.
    EXPECT_TRUE(peer.recebido().isEmpty());
}

// The sign of the amount picks the command: negative sends a discount with "03", positive a
// surcharge with "11", and zero goes straight to the subtotal "10". The amount is sent without its
// sign in cents, so -2.5 becomes 250. The first generation's cases send no "10" after the
// adjustment, and on swdB the firmware alone changes the discount's layout.
TEST_F(CupomSweda, SubtotalPorGeracao)
{
    const struct {
        TVOZaECFSwedaVersao versao;
        char letra;
        const char* firmware;
        const char* valor;
        Comandos esperados;
    } casos[] = {
        {swdA, 'A', "0.3", "-2.5", {"03        R$000000000250"}},
        {swdB, 'C', "1.1", "-2.5", {"030000000000000250S", "10"}},
        {swdB, 'C', "1.0", "-2.5", {"03        R$000000000250S", "10"}},
        {swdC, 'E', "1.2", "-2.5", {"03        R$000000000250S", "10"}},
        {swdD, 'F', "1.0", "-2.5", {"030000000000000250S", "10"}},
        {swdST, 'H', "01.00.05", "-2.5", {"030000000000000250", "10"}},
        {swdC, 'E', "1.2", "0", {"10"}},
        {swdA, 'A', "0.3", "1.5", {"1153000000000000150   N"}},
        {swdC, 'E', "1.2", "1.5", {"1151000000000000150S", "10"}},
        {swdD, 'F', "1.0", "1.5", {"1151000000000000150", "10"}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(1, c.letra) + " " + c.firmware + " " + c.valor);
        ecf.geracao(c.versao, c.letra, QString::fromLatin1(c.firmware));
        for (const QByteArray& e : c.esperados)
            peer.quando(e, ".+}");
        const Comandos feitos =
            passo([&] { ecf.SubtotalizaCupom(plat::Decimal::deTexto(QString::fromLatin1(c.valor)), QByteArray()); });
        EXPECT_EQ(feitos, c.esperados) << dump(feitos);
        // Zero and not -1: the subtotal opens the payment phase with a known total of nothing
        // paid. GetEstado relies on this difference when a sales reading carries no amounts.
        EXPECT_EQ(ecf.fsTotalPago, plat::Decimal());
    }
}

TEST_F(CupomSweda, PagamentosENotaEOPrimeiroEsperaOTotal)
{
    ecf.geracao(swdB, 'C', QStringLiteral("1.0"));
    aceitar({"10", "1001000000001000{TROCO 0", "1003000000000550"});
    EXPECT_EQ(passo([&] { ecf.SubtotalizaCupom(plat::Decimal(), QByteArray()); }), (Comandos{"10"}));
    // Drops the pauses of the subtotal, so that the count below belongs to the payment alone.
    relogio.limpar();
    // The command is "10", the form "01", 10.00 as 1000 cents in 12 digits, and the note behind a
    // "{".
    EXPECT_EQ(passo([&] { ecf.EfetuaPagamento(QStringLiteral("01"), plat::Decimal(10), "TROCO 0", false, 0); }),
              (Comandos{"1001000000001000{TROCO 0"}));
    // The first payment waits for the printer to count it: ten polls of 200 ms.
    EXPECT_EQ(relogio.quantas(200), 10);
    relogio.limpar();
    // A note of blanks is left out together with its "{". The true marks the payment as one with a
    // linked receipt, which raises fsVinculado to 1.
    EXPECT_EQ(passo([&] {
                  ecf.EfetuaPagamento(QStringLiteral("03"), plat::Decimal::deTexto(u"5.5"), "  ", true, 0);
              }),
              (Comandos{"1003000000000550"}));
    EXPECT_EQ(relogio.quantas(200), 0);
    // 10.00 from the first payment plus 5.50 from the second.
    EXPECT_EQ(ecf.GetTotalPago(), plat::Decimal::deTexto(u"15.5"));
    // A second linked receipt in one receipt, below the fourth generation: refused, nothing sent.
    peer.limparRecebido();
    EXPECT_EQ(falhaDe([&] { ecf.EfetuaPagamento(QStringLiteral("02"), plat::Decimal(1), "", true, 0); }),
              (FalhaECF{QStringLiteral("EVOZaECFErro"),
                        QStringLiteral("Já existe Forma de Pagamento com \r\ncomprovante NAO fiscal vinculado pendente. "
                                       "\r\nImpressora: Sweda Modelo: C\r\n aceita apenas 1 Compr.NAO Fiscal Viculado "
                                       "por Cupom.")}));
    EXPECT_TRUE(peer.recebido().isEmpty());
    // The refused payment must not be counted, so the number stays at the one accepted before.
    EXPECT_EQ(ecf.fsVinculado, 1);

    // The ST line neither waits nor reads.
    ecf.geracao(swdST, 'H', QStringLiteral("01.00.05"));
    aceitar({"1001000000001000"});
    // Sets by hand the state a subtotal leaves behind, so the payment below counts as the first
    // one.
    ecf.fsTotalPago = plat::Decimal();
    relogio.limpar();
    peer.limpar();
    ecf.EfetuaPagamento(QStringLiteral("01"), plat::Decimal(10), "", false, 0);
    // comandos keeps the status readings that passo would leave out, so this equality also proves
    // that none was sent.
    EXPECT_EQ(peer.comandos(), (Comandos{"1001000000001000"}));
    EXPECT_EQ(relogio.quantas(200), 0);
}

TEST_F(CupomSweda, FechamentoComRodape)
{
    // Each footer line is a "0" and 40 columns. The first line's words take 38 columns; " AO"
    // would make 41, so the text breaks before that word and the rest fills a second line.
    const QByteArray rodape = QByteArray("0") + QByteArray("OBRIGADO PELA PREFERENCIA VOLTE SEMPRE").leftJustified(40) +
                              "0" + QByteArray("AO NOSSO BAR").leftJustified(40);
    // The letters after "12" depend on the generation. On swdC the first one turns from "N" to "S"
    // when a linked payment is pending; on swdD the command stays "12N" even with one.
    const struct {
        TVOZaECFSwedaVersao versao;
        char letra;
        const char* firmware;
        int vinculados;
        QByteArray nota;
        QByteArray esperado;
        int pausas1000;
    } casos[] = {
        {swdB, 'C', "1.1", 0, "", "12N", 1},
        {swdA, 'A', "0.3", 0, "OBRIGADO PELA PREFERENCIA VOLTE SEMPRE AO NOSSO BAR", "12" + rodape, 1},
        {swdC, 'E', "1.2", 1, "OBRIGADO PELA PREFERENCIA VOLTE SEMPRE AO NOSSO BAR", "12SN" + rodape, 1},
        {swdC, 'E', "1.2", 0, "", "12NN", 1},
        {swdD, 'F', "1.0", 1, "", "12N", 1},
        {swdST, 'H', "01.00.05", 0, "", "12NN", 0},
        // a "}" in the footer stays inside the frame
        {swdC, 'E', "1.2", 0, "FIM}", "12NN0" + QByteArray("FIM)").leftJustified(40), 1},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.esperado.toStdString());
        ecf.geracao(c.versao, c.letra, QString::fromLatin1(c.firmware));
        // The first generation keeps its state letter at another position, so it needs a reading
        // in its own layout. A reading in the wrong layout is not recognised as a free printer, as
        // the state test below shows.
        if (c.versao == swdA)
            peer.quando("28", status28('C', "", "00", "000000000000", "000000000000", "000000000000", ' ', ' ', true));
        else
            peer.quando("28", livre);
        // Set directly, which spares a real linked payment in each case.
        ecf.fsVinculado = c.vinculados;
        peer.quando(c.esperado, ".+}");
        relogio.limpar();
        EXPECT_EQ(passo([&] { ecf.FechaCupom(c.nota, 0); }), (Comandos{c.esperado}));
        EXPECT_EQ(relogio.quantas(1000), c.pausas1000);
        EXPECT_EQ(ecf.fsVinculado, 0);
        // Back to -1, unknown, while the linked count goes to 0: the next receipt must not inherit
        // either value.
        EXPECT_EQ(ecf.fsTotalPago, plat::Decimal(-1));
    }
}

TEST_F(CupomSweda, EstadoPelaLeitura28)
{
    // A first-generation reading with the letter of a free printer; x and z are the flags for a
    // due X or Z.
    const auto livreA = [](char x, char z) {
        return status28('C', "", "00", "000000000000", "000000000000", "000000000000", x, z, true);
    };
    // The flags outrank the letter: a "C" with "S" in the last flag is blocked, not free. Under
    // "N.FISCAL" a non-zero last amount means an open non-fiscal receipt and zero a report. Under
    // "VENDAS" the second amount is what is still owed: 4.00 of 10.00 means payment has begun,
    // 10.00 of 10.00 that items are still being sold.
    const struct {
        TVOZaECFSwedaVersao versao;
        QByteArray leitura;
        int totalPago;  // -1 unknown
        TVOZaECFEstado estado;
    } casos[] = {
        {swdC, status28('C', "", "00", "000000000000", "000000000000", "000000000000", ' ', 'S'), -1, estBloqueada},
        {swdC, status28('E', "", "00", "000000000000", "000000000000", "000000000000", ' ', 'F'), -1, estRequerZ},
        {swdC, status28('c', "", "00", "000000000000", "000000000000", "000000000000", 'F', ' '), -1, estRequerX},
        {swdC, status28('E', "VENDAS"), -1, estLivre},
        {swdC, status28('X', "N.FISCAL", "00", "000000000000", "000000000000", "000000000150"), -1, estNaoFiscal},
        {swdC, status28('X', "N.FISCAL"), -1, estRelatorio},
        {swdC, status28('X', "LEIT. X"), -1, estRelatorio},
        {swdC, status28('V', "VENDAS", "00", "000000001000", "000000000400"), -1, estPagamento},
        {swdC, status28('V', "VENDAS", "00", "000000001000", "000000001000"), -1, estVenda},
        {swdC, status28('V', "VENDAS"), 0, estPagamento},
        {swdC, status28('V', "OUTRO"), -1, estDesconhecido},
        // the first generation's letter stands at position 7
        {swdA, livreA(' ', 'S'), -1, estBloqueada},
        {swdA, livreA(' ', ' '), -1, estLivre},
        {swdA, status28('V', "VENDAS", "00", "000000001000", "000000001000", "000000000000", ' ', ' ', true), -1,
         estVenda},
        // read at the later generations' place, the same reading is no free printer
        {swdC, livreA(' ', ' '), -1, estDesconhecido},
        // short or without "!": unknown, never an error
        {swdC, ".+0!}", -1, estDesconhecido},
        {swdC, ".+0000003C}", -1, estDesconhecido},
        {swdC, "", -1, estDesconhecido},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(testsupport::Dump(c.leitura));
        ecf.geracao(c.versao, 'C');
        ecf.fsTotalPago = plat::Decimal(c.totalPago);
        // An empty case stands for an accepted reply without any fields.
        peer.quando("28", c.leitura.isEmpty() ? QByteArray(".+}") : c.leitura);
        EXPECT_EQ(ecf.GetEstado(), c.estado);
    }
    // Amounts of the reading.
    ecf.geracao(swdC, 'C');
    // Unknown again, so that the amounts below come from the reading and not from an earlier case.
    ecf.fsTotalPago = plat::Decimal(-1);
    peer.quando("28", status28('P', "VENDAS", "00", "000000001234", "000000000400"));
    EXPECT_EQ(ecf.GetSubtotal(), plat::Decimal::deTexto(u"12.34"));
    // The subtotal less what is still owed: 12.34 - 4.00 = 8.34.
    EXPECT_EQ(ecf.GetTotalPago(), plat::Decimal::deTexto(u"8.34"));
    EXPECT_EQ(ecf.GetNumUltItem(), 3);
    // The same amounts under the letter "V" instead of "P" give a paid total of zero.
    peer.quando("28", status28('V', "VENDAS", "00", "000000001234", "000000000400"));
    EXPECT_EQ(ecf.GetTotalPago(), plat::Decimal());

    // Inactive: nothing is asked.
    ecf.Desativar();
    peer.limpar();
    EXPECT_EQ(ecf.GetEstado(), estNaoInicializada);
    EXPECT_TRUE(peer.comandos().empty());
}

TEST_F(CupomSweda, CancelamentoERecuperacoes)
{
    // The whole 12.34 is still owed, so the recovery has to pay exactly 1234 cents before the
    // receipt can be closed.
    const QByteArray vendas = status28('V', "VENDAS", "00", "000000001234", "000000001234");
    // Refused: paid for the rest with form 01, closed, and cancelled.
    ecf.geracao(swdC, 'E');
    // Replies in a list are given in order: the receipt is open at the first reading and the
    // printer free at the next.
    peer.quando("28", {vendas, livre});
    peer.quando("05", {".-0020^CUPOM ABERTO}", ".+}"});
    aceitar({"1001000000001234", "12NN"});
    EXPECT_EQ(passo([&] { ecf.CancelaCupom(0); }), (Comandos{"05", "1001000000001234", "12NN", "05"}));

    // The recovery fails too: its failure is the one raised.
    peer.quando("28", {vendas, livre});
    // The two refusals differ in their text, so the message checked below shows which of them was
    // raised.
    peer.quando("05", {".-0020^CUPOM ABERTO}", ".-0021^NAO CANCELA}"});
    peer.limpar();
    EXPECT_EQ(falhaDe([&] { ecf.CancelaCupom(0); }),
              (FalhaECF{QStringLiteral("EVOZaECFErro"),
                        QStringLiteral("Erro retornado pela Impressora: Sweda\r\n\r\n^NAO CANCELA")}));
    EXPECT_EQ(peer.semLeituras(), (Comandos{"05", "1001000000001234", "12NN", "05"}));

    // The first generation closes with "12N".
    ecf.geracao(swdA, 'A', QStringLiteral("0.3"));
    // Same amounts as above in the first generation's layout, so the payment command is the same
    // and only the closing differs.
    const QByteArray vendasA = status28('V', "VENDAS", "00", "000000001234", "000000001234", "000000000000", ' ', ' ', true);
    peer.quando("28", vendasA);
    peer.quando("05", {".-0020^CUPOM ABERTO}", ".+}"});
    aceitar({"12N"});
    EXPECT_EQ(passo([&] { ecf.CancelaCupom(0); }), (Comandos{"05", "1001000000001234", "12N", "05"}));

    // The ST line reverses its credit and debit documents first.
    ecf.geracao(swdST, 'H', QStringLiteral("01.00.05"));
    peer.quando("28", livre);
    // This refusal asks for the reversal, which leads to "53" and "12" before "05" is tried again;
    // no payment is made on this path.
    peer.quando("05", {".-0099ESTORNAR CCD}", ".+}"});
    aceitar({"53", "12"});
    EXPECT_EQ(passo([&] { ecf.CancelaCupom(0); }), (Comandos{"05", "53", "12", "05"}));
    // Any other refusal on the ST line is raised at once.
    peer.quando("05", ".-0098^JA CANCELADO}");
    peer.limpar();
    EXPECT_EQ(falhaDe([&] { ecf.CancelaCupom(0); }),
              (FalhaECF{QStringLiteral("EVOZaECFErro"),
                        QStringLiteral("Erro retornado pela Impressora: Sweda\r\n\r\n^JA CANCELADO")}));
    // A single "05": without the request to reverse, the driver neither recovers nor repeats the
    // cancellation.
    EXPECT_EQ(peer.semLeituras(), (Comandos{"05"}));
}

// The reading decides whether there is anything to close. The letter "C" sends nothing under
// either tag, nor does a reply without fields. With the letter "X", "LEIT. X" is ended by "08" and
// "N.FISCAL" by the closing of the generation, which on swdD takes two commands, "12" and then
// "12N".
TEST_F(CupomSweda, FechaRelatorioDecidePelaLeitura)
{
    const struct {
        TVOZaECFSwedaVersao versao;
        char letra;
        const char* firmware;
        QByteArray leitura;
        Comandos esperados;
    } casos[] = {
        {swdC, 'E', "1.2", status28('X', "N.FISCAL"), {"12NN"}},
        {swdC, 'E', "1.2", status28('C', "N.FISCAL"), {}},
        {swdC, 'E', "1.2", status28('V', "VENDAS", "08"), {"12NN"}},
        {swdC, 'E', "1.2", status28('X', "LEIT. X"), {"08"}},
        {swdC, 'E', "1.2", status28('C', "LEIT. X"), {}},
        {swdC, 'E', "1.2", ".+0}", {}},
        {swdD, 'F', "1.0", status28('X', "N.FISCAL"), {"12", "12N"}},
        {swdST, 'H', "01.00.05", status28('X', "N.FISCAL"), {"12N"}},
        {swdB, 'C', "1.1", status28('X', "N.FISCAL"), {"12"}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(testsupport::Dump(c.leitura));
        ecf.geracao(c.versao, c.letra, QString::fromLatin1(c.firmware));
        // The first reading shows the case's state, the second a free printer, as after a
        // successful closing.
        peer.quando("28", {c.leitura, livre});
        // All four closings are accepted in each case, so the choice seen in the result is the
        // driver's and not forced by a refusal.
        aceitar({"12NN", "12N", "12", "08"});
        const Comandos feitos = passo([&] { ecf.FechaRelatorio(); });
        EXPECT_EQ(feitos, c.esperados) << dump(feitos);
    }
}
