// The Mecaf sale and tables on the emulated printer: the item fields of both firmware families, the
// discounts and surcharges, the one linked-receipt payment, the cash payment of nothing that gives
// the change, the close's footer, the cancel of a receipt without items, and the rate, payment and
// voucher tables. Expected commands are written from the printer's tables.
#include "BancadaMecaf.h"

#include <TextoAnsi.h>

#include <gtest/gtest.h>

namespace tst_mecaf_cupom {

using ecfteste::BancadaMecaf;
using ecfteste::FalhaECF;
using ecfteste::falhaDe;

// Stands for a call that raised no failure: falhaDe returns its result by value, so a plain
// comparison replaces a try block in the tests below.
const FalhaECF nenhuma;

// Amounts are written as text rather than as double literals, so a value such as 2.999 reaches the
// driver with exactly the digits shown.
plat::Decimal d(const char* t)
{
    return plat::Decimal::deTexto(QString::fromLatin1(t));
}

// Walks the printed commands from the newest back, because one test sends several commands of the
// same kind and only the last one matters. With no match it returns an empty array, which then
// fails against the non-empty command expected.
QByteArray ultimo(const BancadaMecaf& b, const char* prefixo)
{
    const auto c = b.impressos();
    for (auto it = c.rbegin(); it != c.rend(); ++it)
        if (it->startsWith(prefixo))
            return *it;
    return {};
}

// Fixes the code 123, rate T01, unit UN and the discount mark "D", so the expected commands differ
// only in quantity, price, discount and description. The discount is money unless tipo says "%".
void vende(BancadaMecaf& b, const QString& descricao, const char* qtd, const char* preco, const char* desconto = "0",
           const QString& tipo = QStringLiteral("$"))
{
    b.ecf.VendeItem(QStringLiteral("123"), descricao, QStringLiteral("T01"), d(qtd), d(preco), d(desconto),
                    QStringLiteral("UN"), tipo, QStringLiteral("D"), -1);
}

TEST(MecafCupom, ItemDasDuasFamilias)
{
    // The unit and then the code padded to 13 characters: 15 bytes that stay the same in the item
    // commands sent through vende.
    const QByteArray code = "UN123          ";
    {
        BancadaMecaf b("0150000");
        b.ativar();
        b.ecf.AbreCupom();
        vende(b, QStringLiteral("Café"), "1.5", "2.999");
        // A price with three decimals goes out under H as 2999; the two-decimal prices below go
        // out under G. The item is worth 1.5 × 2.999 = 4.4985, which the receipt total counts as
        // 4.50. The accent is gone before the description is padded to 20.
        EXPECT_EQ(ultimo(b, "11"), "11H000150000000002999T01&000000000000000" + code + "0" + QByteArray("Cafe").leftJustified(20));
        vende(b, QStringLiteral("Pão"), "2", "10.50", "10", QStringLiteral("%"));
        // A percentage travels as "%" and four digits with two decimals, so 10 % is 1000. The item
        // is 2 × 10.50 = 21.00, less 2.10.
        EXPECT_EQ(ultimo(b, "11"), "11G000200000000001050T01%1000" + code + "0" + QByteArray("Pao").leftJustified(20));
        vende(b, QStringLiteral("Bolo"), "1", "5", "1.25");
        // A discount in money travels as "&" and 15 digits of cents, so 1.25 ends in 125.
        EXPECT_EQ(ultimo(b, "11"), "11G000100000000000500T01&000000000000125" + code + "0" + QByteArray("Bolo").leftJustified(20));
        // 4.50 + 18.90 + 3.75 in the printer's receipt.
        EXPECT_EQ(b.emu.totalCupom(), d("27.15"));
    }
    BancadaMecaf b;
    b.ativar();
    b.ecf.AbreCupom();
    // Fifty characters exceed both the 20 and the 38 column forms, so this one text shows the cut
    // as well as the widest form.
    const QString longa = QString(50, QLatin1Char('A'));
    vende(b, longa, "1", "1");
    // While the large description is off, the text is cut at 20 and the command carries "-" after
    // its number.
    EXPECT_EQ(ultimo(b, "11"), "11-00100000000000100T01&000000000000000" + code + "0" + QByteArray(20, 'A'));
    b.ecf.SetDescricaoGrande(true);
    vende(b, longa, "1", "1");
    // With the large description on, the "-" disappears and the digit before the text tells the
    // printer its width: 2 stands for 76 columns, 1 for 38. Fifty characters need the first, the
    // thirty below fit the second. Digit and padding must change together.
    EXPECT_EQ(ultimo(b, "11"), "1100100000000000100T01&000000000000000" + code + "2" + QByteArray(50, 'A').leftJustified(76));
    vende(b, QString(30, QLatin1Char('B')), "1", "1");
    EXPECT_EQ(ultimo(b, "11"), "1100100000000000100T01&000000000000000" + code + "1" + QByteArray(30, 'B').leftJustified(38));
    EXPECT_EQ(b.emu.totalCupom(), d("3.00"));

    // Refused before any command.
    b.emu.limparComandos();
    EXPECT_EQ(falhaDe([&] { vende(b, longa, "10000", "1"); }),
              (FalhaECF{QStringLiteral("EVOZaECFCMDInvalido"), QStringLiteral("Quantidade deve ser inferior a 9999.")}));
    EXPECT_EQ(falhaDe([&] {
                  // Called directly because vende can only pass "D", and this refusal depends on
                  // the "A" of a surcharge.
                  b.ecf.VendeItem(QStringLiteral("1"), longa, QStringLiteral("T01"), d("1"), d("1"), d("1"),
                                  QStringLiteral("UN"), QStringLiteral("$"), QStringLiteral("A"), -1);
              }),
              (FalhaECF{QStringLiteral("EVOZaECFCMDInvalido"), QStringLiteral("ECF Mecaf não permite Acréscimo por Item")}));
    // One check covers both refusals, since falhaDe hands the failure back and the test goes on
    // with the same command list.
    EXPECT_TRUE(b.impressos().empty());
}

TEST(MecafCupom, SubtotalPagamentosEFechamento)
{
    BancadaMecaf b("0150000");
    b.ativar();
    b.ecf.AbreCupom();
    vende(b, QStringLiteral("X"), "1", "35");
    // The sign is not sent with the digits: a discount is "&" and the cents, while a surcharge
    // puts "@" before the "&", as the next test shows.
    b.ecf.SubtotalizaCupom(d("-5"), QByteArray());
    EXPECT_EQ(ultimo(b, "06"), "06&000000000000500");
    EXPECT_EQ(b.emu.totalCupom(), d("30.00"));

    // Card with its linked receipt and an observation of the older firmware; a second one is refused.
    b.ecf.EfetuaPagamento(QStringLiteral("01"), d("10"), plat::TextoParaAnsi(QStringLiteral("Cartão 1234")), true, 0);
    // The fields are position 01, 15 digits of cents and, only when there is an observation, a "2"
    // with the text padded to 40. The payments without one end right after the amount.
    EXPECT_EQ(ultimo(b, "07"), "0701000000000001000" + QByteArray("2") + QByteArray("Cartao 1234").leftJustified(40));
    b.emu.limparComandos();
    EXPECT_EQ(falhaDe([&] { b.ecf.EfetuaPagamento(QStringLiteral("01"), d("1"), QByteArray(), true, 0); }),
              (FalhaECF{QStringLiteral("EVOZaECFErro"),
                        QStringLiteral("Já existe Forma de Pagamento com \ncomprovante NAO fiscal vinculado pendente. "
                                       "\nImpressora: Mecaf aceita apenas um \nComprovante não Fiscal Viculado por Cupom.")}));
    // comandos() also holds the register readings that impressos() leaves out, so this proves the
    // second linked payment was refused without any exchange with the printer.
    EXPECT_TRUE(b.comandos().empty());

    // Overpaid: a payment of nothing in cash follows.
    b.ecf.EfetuaPagamento(QStringLiteral("01"), d("40"), QByteArray(), false, 0);
    const auto c = b.impressos();
    // Stops the test before size() - 2 could wrap around on a short list.
    ASSERT_GE(c.size(), 2u);
    EXPECT_EQ(c[c.size() - 2], "0701000000000004000");
    EXPECT_EQ(c.back(), "0700000000000000000");

    b.emu.limparComandos();
    // The close waits more than the current time-out: a reply 1.5 s late still counts.
    b.emu.pausarApos(1, 1500);
    EXPECT_EQ(falhaDe([&] { b.ecf.FechaCupom(QByteArray(), 0); }), nenhuma);
    // The three digits count the text bytes that follow: 40 columns and the line feed make 041. An
    // empty message still sends one blank line here.
    EXPECT_EQ(ultimo(b, "08"), "08S041" + QByteArray(40, ' ') + "\n");
    EXPECT_FALSE(b.ecf.Vinculado());
    EXPECT_EQ(b.emu.estado().estado, estLivre);
    // The rate keeps the 35.00 of the item: the 5.00 taken off at the subtotal is not deducted
    // from it.
    EXPECT_EQ(b.emu.estado().totais.value(QStringLiteral("T01")), d("35.00"));
    // The card holds 10 + 40, the amounts as tendered, with the change not taken off.
    EXPECT_EQ(b.emu.estado().formasPagamento.value(1).total, d("50.00"));
}

TEST(MecafCupom, AcrescimoNoSubtotalERodapeEmLinhas)
{
    BancadaMecaf b;
    b.ativar();
    b.ecf.AbreCupom();
    vende(b, QStringLiteral("X"), "1", "10");
    b.ecf.SubtotalizaCupom(d("5"), QByteArray());
    EXPECT_EQ(ultimo(b, "06"), "06@&000000000000500");
    // The newer firmware takes no payment observation.
    b.ecf.EfetuaPagamento(QStringLiteral("00"), d("15"), "troco", false, 0);
    // The 15 paid equals 10 plus the surcharge of 5, so no payment of nothing follows; if one did,
    // ultimo would return it instead of this command.
    EXPECT_EQ(ultimo(b, "07"), "0700000000000001500");
    b.ecf.FechaCupom(plat::TextoParaAnsi(QStringLiteral("Volte sempre! Obrigado pela preferência, até a próxima visita")), 0);
    // The text breaks between words at 48 columns: the first line has 46 characters and "proxima"
    // would not fit. Two lines of 48 and their line feeds give the length 098.
    EXPECT_EQ(ultimo(b, "08"), "08S098" + QByteArray("Volte sempre! Obrigado pela preferencia, ate a").leftJustified(48) +
                                   "\n" + QByteArray("proxima visita").leftJustified(48) + "\n");
}

TEST(MecafCupom, CancelaCupomSemItensVendeUmCentavo)
{
    BancadaMecaf b;
    b.ativar();
    b.ecf.AbreCupom();
    b.emu.limparComandos();
    EXPECT_EQ(falhaDe([&] { b.ecf.CancelaCupom(0); }), nenhuma);
    // The order is the point: the first 14 is refused because nothing was sold, an item of 0.01 is
    // then registered, and the second 14 succeeds. The item's text is exactly 20 characters, so it
    // needs no padding.
    const std::vector<QByteArray> esperado = {
        "14", "11-00100000000000001NN%0000  00000        0CUPOM SERA CANCELADO", "14"};
    EXPECT_EQ(b.impressos(), esperado);
    // The cancel ends with a register reading, which impressos() does not list.
    EXPECT_EQ(b.comandos().back(), "34M84");
    EXPECT_EQ(b.emu.estado().estado, estLivre);
    EXPECT_EQ(b.emu.estado().cancelamentos, d("0.01"));
    // Any other refusal passes on.
    EXPECT_EQ(falhaDe([&] { b.ecf.CancelaCupom(0); }).mensagem,
              QStringLiteral("Erro retornado pela Impressora: Mecaf\n\nCupom anterior não pode ser cancelado"));
}

TEST(MecafTabelas, AliquotasFormasEComprovantes)
{
    BancadaMecaf b;
    // Frees position 3 before the driver reads the tables, so that the rate programmed below has a
    // place to go.
    b.emu.estado().aliquotas.remove(3);
    b.ativar();
    // Rate table 1800 then zeros at position 0; the mask's L byte 02 makes T01 a service rate.
    b.emu.registrador(86, "000002");
    // All three entries say they are no service rate, so the S found for T01 can only come from
    // the mask in register 86.
    b.emu.estado().aliquotas = {{0, {d("18.00"), false}}, {1, {d("12.00"), false}}, {2, {d("5.00"), false}}};
    // The tables changed after the activation, so they must be loaded again before the list is
    // checked. The zeros after the third rate make no entries, hence the count of 3.
    b.ecf.CarregaAliquotas();
    ASSERT_EQ(b.ecf.Aliquotas()->Count(), 3);
    EXPECT_EQ(b.ecf.Aliquotas()->GetObject(0)->Indice, QStringLiteral("T00"));
    EXPECT_EQ(b.ecf.Aliquotas()->GetObject(0)->Aliquota, d("18.00"));
    EXPECT_EQ(b.ecf.Aliquotas()->GetObject(0)->Tipo(), QLatin1Char('T'));
    EXPECT_EQ(b.ecf.Aliquotas()->GetObject(1)->Tipo(), QLatin1Char('S'));

    // With T01 and T02 programmed, a rate of 7 of type s goes to position 3 as a service rate.
    b.emu.limparComandos();
    b.ecf.ProgramaAliquota(d("7"), QLatin1Char('s'), QString());
    // Position 03 comes first, then 7.00 as 0700. The lower-case type is accepted.
    EXPECT_EQ(ultimo(b, "46"), "46030700001");
    EXPECT_TRUE(b.emu.estado().aliquotas.value(3).iss);
    // The code is passed by reference and rewritten to the printer's form, so each spelling needs
    // a fresh string and both must end as T03.
    for (const char* codigo : {"TT03", "T3"}) {
        QString t = QLatin1String(codigo);
        const TVOZaECFAliquota* a = b.ecf.AchaICMSAliquota(t);
        ASSERT_NE(a, nullptr) << codigo;
        EXPECT_EQ(a->Indice, QStringLiteral("T03"));
        EXPECT_EQ(a->Tipo(), QLatin1Char('S'));
        EXPECT_EQ(t, QStringLiteral("T03"));
    }
    QString f = QStringLiteral("F");
    // A null result here does not mean an unknown code: F has no entry in the rate list, and the
    // caller goes on with the string rewritten to F00.
    EXPECT_EQ(b.ecf.AchaICMSAliquota(f), nullptr);
    EXPECT_EQ(f, QStringLiteral("F00"));

    b.ecf.CarregaFormasPagamento();
    ASSERT_EQ(b.ecf.FormasPagamento()->Count(), 2);
    EXPECT_EQ(b.ecf.FormasPagamento()->GetObject(0)->Indice, QStringLiteral("00"));
    EXPECT_EQ(b.ecf.FormasPagamento()->GetObject(1)->Descricao, QStringLiteral("Cartao"));
    // Positions 0 and 1 are taken already, so filling 2 to 15 uses up all sixteen. The driver's
    // own list still has two entries, which means the refusal depends on reading the printer
    // again.
    for (int p = 2; p < 16; ++p)
        b.emu.estado().formasPagamento[p] = {QStringLiteral("F%1").arg(p), {}, true};
    b.emu.limparComandos();
    QString nova = QStringLiteral("Vale");
    EXPECT_EQ(falhaDe([&] { b.ecf.ProgramaFormaPagamento(nova, true, QString()); }),
              (FalhaECF{QStringLiteral("EVOZaECFErro"), QStringLiteral("Não há espaço para programar novas Formas de Pagamento")}));
    EXPECT_TRUE(b.impressos().empty());

    QString voucher = QStringLiteral("Taxa\x03");
    b.ecf.ProgramaComprovanteNaoFiscal(voucher, QString(), QString());
    // The byte 03 would end the frame early, so it is dropped from the command, and the name is
    // padded to 16.
    EXPECT_EQ(ultimo(b, "29"), "2917" + QByteArray("Taxa").leftJustified(16));
    // The caller's string is padded to 16 as well but keeps its control byte, so it differs from
    // what was sent.
    EXPECT_EQ(voucher, QStringLiteral("Taxa\x03").leftJustified(16));
    EXPECT_NE(b.ecf.AchaCNFIndice(QStringLiteral("17")), nullptr);
}

}  // namespace tst_mecaf_cupom
