// The Urano sale on the emulated printer: the item command field by field (whole and fractional
// quantities, the two discount widths, the refusals before sending), the subtotal, payments counted
// by the driver, the close with a CPF or a CNPJ, the footer and the operator, cancelling, and the
// printer's state letters. Expected commands are written from the command table.
#include "BancadaUrano.h"

#include <VOZaECFTabelas.h>

#include <gtest/gtest.h>

namespace tst_urano_cupom {

using ecfteste::BancadaUrano;
using ecfteste::ErroUrano;
using ecfteste::falhaDe;
using ecfteste::FalhaECF;
using Roteiro = ecfteste::EmuladorECF::RespostaRoteiro;

// An empty FalhaECF, compared with falhaDe's result where a call is expected to raise nothing.
const FalhaECF nenhuma{};

// Builds a decimal from its digits and scale: D(150) is 1,50, D(15, 1) is 1,5 and D(999999, 3) is
// 999,999. The default scale of 2 lets amounts be written in cents.
plat::Decimal D(long long mantissa, int escala = 2)
{
    return plat::Decimal::deMantissa(mantissa, escala);
}

// "01" + code (13) + description (66) + quantity (7) + price (9) + rate + unit (2) + flag + "XXXXX".
QByteArray item(const QByteArray& qtd, const QByteArray& preco, const QByteArray& aliq, const QByteArray& flag)
{
    // Code, description and unit are fixed to what vende() sells, so the result matches only sales
    // made through it. Quantity and price come already formatted, because their layout changes
    // with the flag.
    return "01" + QByteArray("789").leftJustified(13, ' ') + QByteArray("ARROZ").leftJustified(66, ' ') + qtd + preco +
           aliq + "UN" + flag + "XXXXX";
}

// GoogleTest builds a new fixture for each test, so each starts with its own bench, activated and
// with the operator set. The operator's name then appears, blank-filled to 8, in the close and
// cancel commands the tests expect.
class UranoCupom : public ::testing::Test {
protected:
    UranoCupom()
    {
        b.ativar();
        b.ecf.SetOperador(QStringLiteral("MARIA"));
    }
    // Sells the item that item() describes. With the defaults it has no discount; tipo "$" makes
    // desconto a value and "%" a percentage, while da tells a discount ("D") from a surcharge
    // ("A").
    void vende(const plat::Decimal& qtd, const plat::Decimal& preco, const plat::Decimal& desconto = {},
               const QString& tipo = QStringLiteral("$"), const QString& da = QStringLiteral("D"))
    {
        b.ecf.VendeItem(QStringLiteral("789"), QStringLiteral("ARROZ"), QStringLiteral("00"), qtd, preco, desconto,
                        QStringLiteral("UN"), tipo, da, 0);
    }
    BancadaUrano b;
};

// A whole quantity goes as seven digits with the price in cents and flag "0"; a fractional one
// goes with a comma and three decimals, the price in thousandths and flag "2". So a price of 2,00
// is 000000200 for 3 units but 000002000 for 1,5.
TEST_F(UranoCupom, ItensInteirosFracionariosEDescontos)
{
    b.ecf.AbreCupom();
    // Drops the opening command, so that the comparison below starts at the first item.
    b.emu.limparComandos();
    vende(plat::Decimal(2), D(150));
    vende(D(15, 1), plat::Decimal(2));
    // 10 % of 3 x 2,00 is 60 cents in 11 digits; 0,60 as a value is 60 in 9.
    vende(plat::Decimal(3), plat::Decimal(2), plat::Decimal(10), QStringLiteral("%"));
    vende(plat::Decimal(3), plat::Decimal(2), D(60));
    // 1000 whole goes; 999,999 is the largest fraction.
    vende(plat::Decimal(1000), D(1));
    vende(D(999999, 3), D(1));
    // The prefix and text are the same for both kinds of discount; only the number of digits after
    // them differs. The discount is a command of its own, sent right after its item.
    const QByteArray desconto = "030" + QByteArray("Desconto Aplicado").leftJustified(26, ' ');
    EXPECT_EQ(b.comandos(), (std::vector<QByteArray>{
                                item("0000002", "000000150", "00", "0"),
                                item("001,500", "000002000", "00", "2"),
                                item("0000003", "000000200", "00", "0"),
                                desconto + "00000000060XXXXX",
                                item("0000003", "000000200", "00", "0"),
                                desconto + "000000060XXXXX",
                                item("0001000", "000000001", "00", "0"),
                                item("999,999", "000000010", "00", "2"),
                            }));
    // 3,00 + 3,00 + 5,40 + 5,40 + 10,00 + 10,00 (999,999 x 0,01 to the cent).
    EXPECT_EQ(b.emu.totalCupom(), D(3680));

    // Refused before sending.
    b.emu.limparComandos();
    // The first case is 1000,5: a fraction needs three digits, a comma and three decimals, so its
    // whole part cannot reach 1000, though a whole 1000 passed above. The second is a whole
    // quantity beyond the limit, the third a surcharge on an item.
    const struct {
        plat::Decimal qtd;
        QString da;
        QString mensagem;
    } recusas[] = {
        {D(10005, 1), QStringLiteral("D"), QStringLiteral("Quantidade fracionária deve ser inferior a 1000.")},
        {plat::Decimal(10000), QStringLiteral("D"), QStringLiteral("Quantidade deve ser inferior a 9999.")},
        {plat::Decimal(1), QStringLiteral("A"), QStringLiteral("ECF Urano não permite Acréscimo por Item")},
    };
    for (const auto& r : recusas)
        EXPECT_EQ(falhaDe([&] { vende(r.qtd, plat::Decimal(1), D(10), QStringLiteral("$"), r.da); }),
                  (FalhaECF{QStringLiteral("EVOZaECFCMDInvalido"), r.mensagem}));
    EXPECT_TRUE(b.comandos().empty());
}

TEST_F(UranoCupom, VendaDoInicioAoFimComCPF)
{
    b.ecf.AbreCupom();
    b.ecf.VendeItem(QStringLiteral("1234567890123456"), QString(80, QLatin1Char('D')), QStringLiteral("18"),
                    plat::Decimal(1), plat::Decimal(25), {}, QStringLiteral("KGS"), QStringLiteral("$"),
                    QStringLiteral("D"), 0);
    // A negative adjustment is a discount: 25,00 less 1,00 leaves 24,00, which the payments of
    // 10,00 and 14,00 cover exactly.
    b.ecf.SubtotalizaCupom(D(-100), {});
    b.ecf.EfetuaPagamento(QStringLiteral("00"), plat::Decimal(10), "troco", false, 0);
    b.ecf.EfetuaPagamento(QStringLiteral("01"), plat::Decimal(14), "", true, 0);
    b.emu.limparComandos();
    // Counted by the driver: no question to the printer.
    EXPECT_EQ(b.ecf.GetTotalPago(), plat::Decimal(24));
    EXPECT_TRUE(b.comandos().empty());
    b.ecf.Consumidor()->AtribuiConsumidor(QStringLiteral("12345678909"), QStringLiteral("JOSE"), QString());
    b.ecf.FechaCupom("Volte sempre", 0);
    // Closing sets the driver's count back to zero, so the next receipt does not inherit these
    // payments.
    EXPECT_EQ(b.ecf.GetTotalPago(), plat::Decimal());
    const auto c = b.emu.comandos();
    ASSERT_EQ(c.size(), size_t(3));
    // The "0" after the 42-column title marks a CPF; a CNPJ takes "1" there. The document number
    // is blank-filled to 18. This command has to go before the footer and the close.
    EXPECT_EQ(c.at(0), "34" + QByteArray("IDENTIFICACAO DO CONSUMIDOR").leftJustified(42, ' ') + "0" +
                           QByteArray("12345678909").leftJustified(18, ' ') + QByteArray(84, ' ') + "XXXXX");
    EXPECT_EQ(c.at(1), "170" + QByteArray("Volte sempre").leftJustified(192, ' ') + "XXXXX");
    EXPECT_EQ(c.at(2), QByteArray("050MARIA   XXXXX"));
    EXPECT_TRUE(b.ecf.Consumidor()->Enviado());

    // The rate's total keeps the gross 25,00 and the discount is held apart, while the grand total
    // grows by the net 24,00. Only the second payment, 14,00, falls under index 1.
    const EstadoFiscalEmulado f = b.arquivoEstado();
    EXPECT_EQ(f.estado, estLivre);
    EXPECT_EQ(f.COO, 1);
    EXPECT_EQ(f.totais.value(QStringLiteral("N1")), plat::Decimal(25));
    EXPECT_EQ(f.descontos, plat::Decimal(1));
    EXPECT_EQ(f.grandeTotal, plat::Decimal(24));
    EXPECT_EQ(f.formasPagamento.value(1).total, plat::Decimal(14));
}

// Texts longer than their fields are cut, not refused: the code to 13 characters, the description
// to 66, the unit to 2 and the payment's note to 17. An overlong one would otherwise shift the
// fields after it.
TEST_F(UranoCupom, CamposDoItemESubtotal)
{
    b.ecf.AbreCupom();
    b.emu.limparComandos();
    b.ecf.VendeItem(QStringLiteral("1234567890123456"), QString(70, QLatin1Char('D')), QStringLiteral("16"),
                    plat::Decimal(1), plat::Decimal(25), {}, QStringLiteral("KGS"), QStringLiteral("$"),
                    QStringLiteral("D"), 0);
    // A positive adjustment is a surcharge, 0,50 here, so 25,50 is due. The zero subtotal after it
    // sends nothing, which is why four calls give three commands.
    b.ecf.SubtotalizaCupom(D(50), {});
    b.ecf.SubtotalizaCupom(plat::Decimal(), {});
    b.ecf.EfetuaPagamento(QStringLiteral("00"), D(2550), "observacao de pagamento", true, 0);
    EXPECT_EQ(b.comandos(), (std::vector<QByteArray>{
                                "01" + QByteArray("1234567890123") + QByteArray(66, 'D') + "0000001" + "000002500" +
                                    "16" + "KG" + "0" + "XXXXX",
                                "090" + QByteArray(10, ' ') + "0000000050" + "XXXXX",
                                "0400" + QByteArray("observacao de pa") + "g" + "00000002550" + "1" + "XXXXX",
                            }));
}

TEST_F(UranoCupom, FechaSemConsumidorEComCNPJ)
{
    b.ecf.AbreCupom();
    vende(plat::Decimal(1), plat::Decimal(5));
    b.ecf.EfetuaPagamento(QStringLiteral("00"), plat::Decimal(5), "", false, 0);
    b.emu.limparComandos();
    // A footer of blanks counts as none and no consumer was given, so the close goes alone.
    b.ecf.FechaCupom("   ", 0);
    EXPECT_EQ(b.comandos(), std::vector<QByteArray>{"050MARIA   XXXXX"});

    b.ecf.AbreCupom();
    vende(plat::Decimal(1), plat::Decimal(5));
    b.ecf.EfetuaPagamento(QStringLiteral("00"), plat::Decimal(5), "", false, 0);
    b.emu.limparComandos();
    b.ecf.Consumidor()->AtribuiConsumidor(QStringLiteral("12.345.678/0001-95"), QString(), QString());
    b.ecf.FechaCupom("", 0);
    ASSERT_EQ(b.comandos().size(), size_t(2));
    // Offset 44 skips the "34" and the 42-column title. What follows is the "1" of a CNPJ and the
    // number with its punctuation, which fills the 18 columns exactly.
    EXPECT_EQ(b.comandos().front().mid(44, 19), QByteArray("112.345.678/0001-95"));
}

TEST_F(UranoCupom, AbreComCabecalhoJaImpressoECancela)
{
    // Reply "I" to the opening is accepted as success, whereas "2" becomes the error about the
    // day's pending Z.
    b.emu.roteirizar("00XXXXX", Roteiro::com("I"));
    EXPECT_EQ(falhaDe([&] { b.ecf.AbreCupom(); }), nenhuma);
    b.emu.roteirizar("00XXXXX", Roteiro::com("2"));
    EXPECT_EQ(falhaDe([&] { b.ecf.AbreCupom(); }),
              ErroUrano(QStringLiteral("Fechamendo do dia (Redução Z) não realizada")));

    // Open: "07" cancels it; closed: "081" cancels the last one.
    b.ecf.AbreCupom();
    vende(plat::Decimal(1), plat::Decimal(5));
    b.emu.limparComandos();
    b.ecf.CancelaCupom(0);
    // The state is asked first to choose the cancel command, and again afterwards to see whether a
    // report is left to close.
    EXPECT_EQ(b.comandos(), (std::vector<QByteArray>{"23XXXXX", "07MARIA   XXXXX", "23XXXXX"}));
    EXPECT_EQ(b.emu.estado().estado, estLivre);

    b.ecf.AbreCupom();
    vende(plat::Decimal(1), plat::Decimal(5));
    b.emu.limparComandos();
    b.ecf.CancelaItemVendido(1);
    // The item goes by its number in three digits. Cancelling it a second time is refused with the
    // printer's own error.
    EXPECT_EQ(b.comandos(), std::vector<QByteArray>{"02" + QByteArray("Item Cancelado").leftJustified(22, ' ') + "001XXXXX"});
    EXPECT_EQ(falhaDe([&] { b.ecf.CancelaItemVendido(1); }), ErroUrano(QStringLiteral("Item a cancelar inexistente")));
    // The only item was cancelled, so another is sold to give the payment something to cover.
    vende(plat::Decimal(1), plat::Decimal(5));
    b.ecf.EfetuaPagamento(QStringLiteral("00"), plat::Decimal(5), "", false, 0);
    b.ecf.FechaCupom("", 0);
    b.emu.limparComandos();
    b.ecf.CancelaCupom(0);
    EXPECT_EQ(b.comandos(), (std::vector<QByteArray>{"23XXXXX", "081MARIA   XXXXX", "23XXXXX"}));
    EXPECT_EQ(b.arquivoEstado().COO, 3);

    // A Z due: no cancel, but an open report is still closed.
    b.emu.letraEstado("2");
    b.emu.limparComandos();
    b.ecf.CancelaCupom(0);
    EXPECT_EQ(b.comandos(), (std::vector<QByteArray>{"23XXXXX", "23XXXXX"}));
    b.emu.letraEstado("~");
    // The emulator's own state is set along with the letter it reports, so that it really has a
    // report open when the closing command arrives.
    b.emu.estado().estado = estRelatorio;
    b.emu.limparComandos();
    b.ecf.CancelaCupom(0);
    EXPECT_EQ(b.comandos(), (std::vector<QByteArray>{"23XXXXX", "23XXXXX", "12MARIA   XXXXX"}));
}

// Each letter is forced on the emulator and read back through the driver. Several letters share a
// state, as "x" and "y" do, and case matters: "v" is free but "V" is unknown. An unlisted letter
// gives estDesconhecido rather than an error.
TEST_F(UranoCupom, EstadoPelasLetras)
{
    const struct {
        QByteArray letra;
        TVOZaECFEstado estado;
    } casos[] = {
        {"2", estRequerZ}, {"v", estLivre},      {"w", estVenda},      {"x", estPagamento},
        {"y", estPagamento}, {"|", estBloqueada}, {"}", estRelatorio}, {"~", estRelatorio},
        {"\x7F", estRelatorio}, {"z", estDesconhecido}, {"V", estDesconhecido},
    };
    for (const auto& c : casos) {
        b.emu.letraEstado(c.letra);
        EXPECT_EQ(b.ecf.GetEstado(), c.estado) << c.letra.constData();
        EXPECT_EQ(b.ecf.Estado(), c.estado);
    }
    // Inactive: nothing is sent.
    b.ecf.Desativar();
    b.emu.limparComandos();
    EXPECT_EQ(b.ecf.GetEstado(), estNaoInicializada);
    EXPECT_TRUE(b.comandos().empty());
}

TEST_F(UranoCupom, TotalizadoSemAjusteJaEstaNosPagamentos)
{
    b.ecf.AbreCupom();
    vende(plat::Decimal(1), plat::Decimal(5));
    EXPECT_EQ(b.ecf.GetEstado(), estVenda);
    b.emu.limparComandos();
    // Nothing goes to the printer, which still says sale ("w"): the receipt is in its payments, or a
    // card payment would total it again for ever.
    b.ecf.SubtotalizaCupom(plat::Decimal(), {});
    EXPECT_EQ(b.ecf.GetEstado(), estPagamento);
    // The single question comes from GetEstado itself, so the subtotal sent nothing.
    EXPECT_EQ(b.comandos(), std::vector<QByteArray>{"23XXXXX"});
    b.ecf.EfetuaPagamento(QStringLiteral("00"), plat::Decimal(5), "", false, 0);
    b.ecf.FechaCupom("", 0);
    // Closing must also end the payment state the driver remembers, or the finished receipt would
    // still seem open.
    EXPECT_EQ(b.ecf.GetEstado(), estLivre);
    // The next receipt starts as a sale again.
    b.ecf.AbreCupom();
    EXPECT_EQ(b.ecf.GetEstado(), estVenda);
}

}  // namespace tst_urano_cupom
