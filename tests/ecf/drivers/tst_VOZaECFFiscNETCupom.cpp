// The FiscNET fiscal receipt: on a scripted printer (FiscNETRoteirizado.h), each operation's
// commands as the command table writes them, the recoveries of the sale (department, the older item
// command) and of the cancellation (linked receipts reversed, newest first, within a bound), and the
// tax codes; then a whole sale through the fiscal-printer component on the emulated printer, its
// state file afterwards, and a closing whose reply is garbled or a payment the printer never
// answers, after which the receipt is cancelled and nothing stands as printed.
#include "EmuladorFiscNET.h"
#include "FalhaECF.h"
#include "FiscNETRoteirizado.h"

#include <VOZaDevice.h>
#include <VOZaECF.h>
#include <VOZaECFDrivers.h>
#include <VOZaECFTabelas.h>

#include <QTemporaryDir>

#include <gtest/gtest.h>

using ecfteste::BancadaFiscNET;
using ecfteste::falhaDe;
using ecfteste::FalhaECF;
using ecfteste::FiscNETRoteirizado;

namespace tst_fiscnet_cupom {

using D = plat::Decimal;
using V = std::vector<QByteArray>;

// Values come in as text so the cents stay exact: 2.99 written as a double would already carry a
// rounding error before it reached the printer command.
D d(const char16_t* t)
{
    return D::deTexto(t);
}

// Sells one fixed item, 1.5 units at 2.99 under the tax code 1, and varies just what a test asks
// for. With the defaults there is no discount and no department, -1 standing for none, so a plain
// call yields a single command.
void vende(FiscNETRoteirizado& ecf, const char* unidade = "UN", const char16_t* desconto = u"0", int departamento = -1,
           const char* tipo = "%", const char* da = "D")
{
    ecf.VendeItem(QStringLiteral("789"), QStringLiteral("ARROZ"), QStringLiteral("1"), d(u"1.5"), d(u"2.99"), d(desconto),
                  QString::fromLatin1(unidade), QString::fromLatin1(tipo), QString::fromLatin1(da), departamento);
}

// The part that the sale commands built by vende have in common. A department goes in front of it
// and the unit after it, so the tests put both around this text. Numbers travel with a decimal
// comma and without quotes, texts with them.
const QByteArray Item = "CodAliquota=1 CodProduto=\"789\" NomeProduto=\"ARROZ\" PrecoUnitario=2,99 Quantidade=1,5";

// Opens two receipts on one bench. The first has no consumer and goes out bare; the second must
// carry the consumer assigned in between, its name cut from 40 to 30 characters and the quotes
// inside the address escaped with a backslash.
TEST(FiscNETCupom, AbreCupomComOConsumidor)
{
    BancadaFiscNET b;
    b.ecf.ligar();
    b.ecf.AbreCupom();
    // Opening marks the consumer as sent even when there was none to send. A consumer assigned
    // afterwards must still travel with the next opening, so the flag may not hold it back.
    EXPECT_TRUE(b.ecf.Consumidor()->Enviado());
    b.ecf.Consumidor()->AtribuiConsumidor(QStringLiteral("123.456.789-09"), QString(40, QLatin1Char('N')),
                                          QStringLiteral("RUA \"A\""));
    b.ecf.AbreCupom();
    EXPECT_TRUE(b.ecf.Consumidor()->Enviado());
    EXPECT_EQ(b.ecf.comandos(), (V{"AbreCupomFiscal;",
                                   "AbreCupomFiscal;IdConsumidor=\"123.456.789-09\" NomeConsumidor=\"" + QByteArray(30, 'N') +
                                       "\" EnderecoConsumidor=\"RUA \\\"A\\\"\""}));
    // Opening a receipt does not start the payment phase; the subtotal does.
    EXPECT_FALSE(b.ecf.emPagamento());
}

// Checks the exact text of a sale for each kind of unit and for a department, then a tax code that
// is not a number.
TEST(FiscNETCupom, VendeItemNaOrdemDaTabela)
{
    // A unit is cut to two characters, so KG1 travels as KG. A department of -1 leaves
    // CodDepartamento out altogether; 3 puts it first.
    const struct {
        const char* nome;
        const char* unidade;
        int departamento;
        QByteArray esperado;
    } casos[] = {
        {"UN", "UN", -1, "VendeItem;" + Item + " Unidade=\"UN\""},
        {"KG1 cortada", "KG1", -1, "VendeItem;" + Item + " Unidade=\"KG\""},
        // "L" and a blank: the blank at the end of a text never travels
        {"L", "L", -1, "VendeItem;" + Item + " Unidade=\"L\""},
        {"departamento", "UN", 3, "VendeItem;CodDepartamento=3 " + Item + " Unidade=\"UN\""},
    };
    // A new bench for each row keeps the log down to the one sale under test, and no state learned
    // from an earlier sale can change the command.
    for (const auto& k : casos) {
        BancadaFiscNET b;
        b.ecf.ligar();
        vende(b.ecf, k.unidade, u"0", k.departamento);
        EXPECT_EQ(b.ecf.comandos(), V{k.esperado}) << k.nome;
    }
    BancadaFiscNET b;
    b.ecf.ligar();
    // The sale wants the numeric code that AchaICMSAliquota produces. T1 passed in untranslated is
    // refused with a message naming it, before anything is sent, so the printer's receipt is
    // untouched.
    EXPECT_EQ(falhaDe([&] {
                  b.ecf.VendeItem(QStringLiteral("1"), QStringLiteral("X"), QStringLiteral("T1"), D(1), D(1), D(0),
                                  QStringLiteral("UN"), QStringLiteral("%"), QStringLiteral("D"), -1);
              }),
              (FalhaECF{QStringLiteral("EVOZaECFCMDInvalido"), QStringLiteral("Aliquota Inválida: T1")}));
    EXPECT_TRUE(b.ecf.enviados.empty());
}

// Discounts and surcharges share one command, told apart by sign and parameter: D makes the value
// negative, A leaves it positive, % selects ValorPercentual and $ selects ValorAcrescimo. A 10 %
// discount is thus ValorPercentual=-10 and a surcharge of 1.50 is ValorAcrescimo=1,5.
TEST(FiscNETCupom, DescontosEAcrescimosDoItem)
{
    BancadaFiscNET b;
    b.ecf.ligar();
    // A subtotal of zero sends no command, as the expected list shows, but it does enter the
    // payment phase. The next check needs that phase to be on before the sale ends it.
    b.ecf.SubtotalizaCupom(D(), QByteArray());
    vende(b.ecf, "UN", u"10");
    EXPECT_FALSE(b.ecf.emPagamento()) << "a sale ends the payment phase";
    vende(b.ecf, "UN", u"1.5", -1, "$", "A");
    // Here the item is named, so NumItem=2 travels. The discounts sent along with a sale carry no
    // number.
    b.ecf.DescontoAcrescimoItemAnterior(D(2), QStringLiteral("D"), QStringLiteral("$"), 2);
    b.ecf.CancelaDescontoAcrescimoItem(2, QStringLiteral("D"));
    // Item 0 leaves NumItem out of the command, whereas item 2 above is named in it.
    b.ecf.CancelaDescontoAcrescimoItem(0, QStringLiteral("D"));
    b.ecf.CancelaItemVendido(3);
    EXPECT_EQ(b.ecf.comandos(), (V{"VendeItem;" + Item + " Unidade=\"UN\"", "AcresceItemFiscal;Cancelar=f ValorPercentual=-10",
                                   "VendeItem;" + Item + " Unidade=\"UN\"", "AcresceItemFiscal;Cancelar=f ValorAcrescimo=1,5",
                                   "AcresceItemFiscal;Cancelar=f NumItem=2 ValorAcrescimo=-2",
                                   "AcresceItemFiscal;Cancelar=t NumItem=2", "AcresceItemFiscal;Cancelar=t",
                                   "CancelaItemFiscal;NumItem=3"}));
}

// With item rounding on and the printer answering 1 for Arredondamento, a sale without a
// department goes out as department 1. When error 8031 refuses that, the driver turns
// ArredondaItemMFD off and repeats the sale without the department.
TEST(FiscNETCupom, DepartamentoEErro8031)
{
    BancadaFiscNET b;
    b.ecf.ligar();
    b.ecf.SetArredondaItemMFD(true);
    b.ecf.roteiro(QStringLiteral("LeInteiro:Arredondamento"), {"0;ValorInteiro=1"});
    // Scripted replies are used in order and the last one repeats. The first sale is refused once;
    // its repetition and the second sale are accepted.
    b.ecf.roteiro(QStringLiteral("VendeItem"), {FiscNETRoteirizado::erro(8031, "ErroCMDDepartamento").constData(), "0;"});
    vende(b.ecf);
    // The second sale shows that the recovery is remembered: it goes straight out without a
    // department, so two calls give three commands and not four.
    vende(b.ecf);
    EXPECT_FALSE(b.ecf.ArredondaItemMFD());
    EXPECT_EQ(b.ecf.comandos(), (V{"VendeItem;CodDepartamento=1 " + Item + " Unidade=\"UN\"",
                                   "VendeItem;" + Item + " Unidade=\"UN\"", "VendeItem;" + Item + " Unidade=\"UN\""}));

    // A printer that refuses the repeated sale too: once, then the error stands.
    BancadaFiscNET c;
    c.ecf.ligar();
    c.ecf.SetArredondaItemMFD(true);
    c.ecf.roteiro(QStringLiteral("LeInteiro:Arredondamento"), {"0;ValorInteiro=1"});
    // A single scripted reply answers every VendeItem, so the repetition without the department is
    // refused as well and the error has to reach the caller.
    c.ecf.roteiro(QStringLiteral("VendeItem"), {FiscNETRoteirizado::erro(8031, "ErroCMDDepartamento").constData()});
    // The sale carries a 10 % discount on purpose: had the driver gone on after the refusal,
    // AcresceItemFiscal would show up as a third command.
    EXPECT_EQ(falhaDe([&] { vende(c.ecf, "UN", u"10"); }).classe, QStringLiteral("EVOZaECFSemResposta"));
    EXPECT_EQ(c.ecf.comandos().size(), 2u) << "no discount after a refused sale";
}

// Error 1003 says the printer does not know VendeItem. The driver then sells with VendaDeItem,
// which goes without the department, and the discount still follows as its own command.
TEST(FiscNETCupom, ComandoInexistenteVendeComVendaDeItem)
{
    BancadaFiscNET b;
    b.ecf.ligar();
    b.ecf.roteiro(QStringLiteral("VendeItem"), {FiscNETRoteirizado::erro(1003, "ComandoInexistente").constData()});
    vende(b.ecf, "UN", u"10", 4);
    // The script would refuse VendeItem again, so its absence from this second sale proves that
    // the driver keeps to the older command once it has switched.
    vende(b.ecf);
    EXPECT_EQ(b.ecf.comandos(), (V{"VendeItem;CodDepartamento=4 " + Item + " Unidade=\"UN\"",
                                   "VendaDeItem;" + Item + " Unidade=\"UN\"", "AcresceItemFiscal;Cancelar=f ValorPercentual=-10",
                                   "VendaDeItem;" + Item + " Unidade=\"UN\""}));

    // A printer that knows neither command: each is tried once and the failure is passed on, with
    // no going back and forth between the two.
    BancadaFiscNET c;
    c.ecf.ligar();
    c.ecf.roteiro(QStringLiteral("VendeItem"), {FiscNETRoteirizado::erro(1003, "ComandoInexistente").constData()});
    c.ecf.roteiro(QStringLiteral("VendaDeItem"), {FiscNETRoteirizado::erro(1003, "ComandoInexistente").constData()});
    EXPECT_EQ(falhaDe([&] { vende(c.ecf); }).classe, QStringLiteral("EVOZaECFSemResposta"));
    EXPECT_EQ(c.ecf.nomes(), (V{"VendeItem", "VendaDeItem"}));
}

// Follows a receipt from the subtotal into the payments. Payment codes are turned into plain
// numbers, 01 and a blank followed by 2 becoming 1 and 2, and an empty text leaves TextoAdicional
// out.
TEST(FiscNETCupom, SubtotalEPagamento)
{
    BancadaFiscNET b;
    b.ecf.ligar();
    // Unlike a zero subtotal, this one sends a command; the sign alone marks it as a discount.
    b.ecf.SubtotalizaCupom(d(u"-1.5"), QByteArray());
    EXPECT_TRUE(b.ecf.emPagamento());
    b.ecf.EfetuaPagamento(QStringLiteral("01"), d(u"10.50"), QByteArray("TROCO"), false, 0);
    b.ecf.EfetuaPagamento(QStringLiteral(" 2"), D(3), QByteArray(), false, 0);
    EXPECT_EQ(b.ecf.comandos(), (V{"AcresceSubtotal;Cancelar=f ValorAcrescimo=-1,5",
                                   "PagaCupom;CodMeioPagamento=1 TextoAdicional=\"TROCO\" Valor=10,5",
                                   "PagaCupom;CodMeioPagamento=2 Valor=3"}));
    // The log is emptied so that the last check sees nothing but the refused payment.
    b.ecf.enviados.clear();
    // DI cannot be read as a number, so the payment is refused locally and no PagaCupom is sent.
    EXPECT_EQ(falhaDe([&] { b.ecf.EfetuaPagamento(QStringLiteral("DI"), D(1), QByteArray(), false, 0); }),
              (FalhaECF{QStringLiteral("EVOZaECFCMDInvalido"), QStringLiteral("Forma de Pagamento inválida: DI")}));
    EXPECT_TRUE(b.ecf.enviados.empty());
}

// Closing sends up to three commands in a fixed order: the text, the consumer, then
// EncerraDocumento, which ends the document and so has to be last.
TEST(FiscNETCupom, FechaCupomComOTextoDoPrograma)
{
    {
        BancadaFiscNET b;
        b.ecf.ligar();
        // The operator travels in EncerraDocumento. The second bench sets none and gets the
        // command without parameters.
        b.ecf.SetOperador(QStringLiteral("ANA"));
        b.ecf.definirPAF(QStringLiteral("MD5:0123\nKESTRUNOVA"));
        b.ecf.Consumidor()->AtribuiConsumidor(QStringLiteral("12345678909"), QStringLiteral("JOSE"), QString());
        // The message has 60 characters, so the wrap falls inside the last word: 57 characters on
        // one line and NTE on the next. The text given to definirPAF goes in front on its own
        // lines.
        b.ecf.FechaCupom(QByteArray("OBRIGADO PELA PREFERENCIA, VOLTE SEMPRE AO NOSSO RESTAURANTE"), 0);
        // This message already begins with the text from definirPAF, so nothing is put in front of
        // it. The consumer was marked as sent by the first closing and is missing here for that
        // reason.
        b.ecf.FechaCupom(QByteArray("MD5:0123\nKESTRUNOVA OBS"), 0);
        EXPECT_EQ(b.ecf.comandos(),
                  (V{"ImprimeTexto;TextoLivre=\"MD5:0123\\x0AKESTRUNOVA\\x0AOBRIGADO PELA PREFERENCIA, VOLTE SEMPRE AO "
                     "NOSSO RESTAURA\\x0ANTE\\x0A\"",
                     "IdentificaConsumidor;IdConsumidor=\"12345678909\" NomeConsumidor=\"JOSE\"",
                     "EncerraDocumento;Operador=\"ANA\"",
                     "ImprimeTexto;TextoLivre=\"MD5:0123\\x0AKESTRUNOVA OBS\"", "EncerraDocumento;Operador=\"ANA\""}))
            << "wrapped at 57 columns; the consumer once; a text that holds the program's left as it is";
    }
    // Nothing to print; a consumer the printer will not take does not keep the receipt open.
    BancadaFiscNET b;
    b.ecf.ligar();
    b.ecf.Consumidor()->AtribuiConsumidor(QStringLiteral("12345678909"), QString(), QString());
    // The refusal of IdentificaConsumidor must not stop the closing: EncerraDocumento still
    // follows, since a receipt left open would block the next one.
    b.ecf.roteiro(QStringLiteral("IdentificaConsumidor"), {FiscNETRoteirizado::erro(8050, "ErroCMDConsumidor").constData()});
    b.ecf.SubtotalizaCupom(D(), QByteArray());
    b.ecf.FechaCupom(QByteArray(), 0);
    EXPECT_EQ(b.ecf.comandos(), (V{"IdentificaConsumidor;IdConsumidor=\"12345678909\"", "EncerraDocumento;"}));
    // Closing ends the payment phase that the subtotal began.
    EXPECT_FALSE(b.ecf.emPagamento());
    EXPECT_TRUE(b.ecf.Consumidor()->Enviado()) << "the consumer is not sent again";
}

// Error 8086 refuses the cancellation while linked receipts stand. The driver answers each such
// refusal by reversing one COO, closing the reversal and trying again. The other cases check where
// that loop stops.
TEST(FiscNETCupom, CancelaCupomEstornandoOsVinculados)
{
    const QByteArray e8086 = FiscNETRoteirizado::erro(8086, "ErroCMDCancelamento", "vinculado emitido");
    {
        // Two linked receipts after the receipt: COO 12 and 11 reversed, then the cancellation taken.
        BancadaFiscNET b;
        b.ecf.ligar();
        // Two refusals and then an acceptance, hence two rounds of reversal and three
        // CancelaCupom.
        b.ecf.roteiro(QStringLiteral("CancelaCupom"), {e8086.constData(), e8086.constData(), "0;"});
        // The reading answers 12 however often it is asked, and yet the second reversal goes to
        // 11. The driver therefore counts down from the first COO and does not rely on a fresh
        // reading, which would also move with each document printed.
        b.ecf.roteiro(QStringLiteral("LeInteiro:COO"), {"0;ValorInteiro=12"});
        b.ecf.roteiro(QStringLiteral("LeInteiro:EstadoFiscal"), {"0;ValorInteiro=1"});
        b.ecf.SubtotalizaCupom(D(), QByteArray());
        b.ecf.CancelaCupom(0);
        EXPECT_EQ(b.ecf.comandos(),
                  (V{"CancelaCupom;", "EstornaCreditoDebito;COO=12", "EncerraDocumento;", "CancelaCupom;",
                     "EstornaCreditoDebito;COO=11", "EncerraDocumento;", "CancelaCupom;"}));
        // A successful cancellation leaves the payment phase that the subtotal entered.
        EXPECT_FALSE(b.ecf.emPagamento());
    }
    // Each row ends the loop in another way. From COO 50 the bound of 20 rounds stops it at 31;
    // from COO 3 it reverses 3, 2 and 1 and stops before 0; a refused reversal is sent once;
    // without a COO there is nothing to reverse.
    const struct {
        const char* nome;
        const char* coo;
        const char* estorno;
        size_t estornos;
    } limites[] = {
        {"8086 sem fim: 20 rodadas", "0;ValorInteiro=50", "0;", 20},
        {"até o COO 0", "0;ValorInteiro=3", "0;", 3},
        {"o mesmo COO recusado duas vezes", "0;ValorInteiro=9", "8000;NomeErro=\"ErroCMD8000\"", 1},
        {"sem COO", "2000;NomeErro=\"ErroCMD\"", "0;", 0},
    };
    for (const auto& k : limites) {
        BancadaFiscNET b;
        b.ecf.ligar();
        b.ecf.roteiro(QStringLiteral("CancelaCupom"), {e8086.constData()});
        b.ecf.roteiro(QStringLiteral("LeInteiro:COO"), {k.coo});
        b.ecf.roteiro(QStringLiteral("EstornaCreditoDebito"), {k.estorno});
        const FalhaECF f = falhaDe([&] { b.ecf.CancelaCupom(0); });
        EXPECT_EQ(f.classe, QStringLiteral("EVOZaECFErro")) << k.nome;
        // The match accepts both 8086 and 8000, the two codes scripted for cancellation and
        // reversal. It also excludes 2000, so a failed COO reading does not hide the refusal of
        // the cancellation.
        EXPECT_TRUE(f.mensagem.contains(QStringLiteral("Erro: 80"))) << k.nome << " " << f.mensagem.toStdString();
        const V c = b.ecf.comandos();
        // Counts just the reversals, because the EncerraDocumento and CancelaCupom of every round
        // are in the same log.
        EXPECT_EQ(size_t(std::count_if(c.begin(), c.end(), [](const QByteArray& x) { return x.startsWith("Estorna"); })),
                  k.estornos)
            << k.nome;
    }
    // Any other refusal stands at once.
    BancadaFiscNET b;
    b.ecf.ligar();
    // The third argument of erro, nada, ends up on the last line of the message checked below,
    // after the code and the name.
    b.ecf.roteiro(QStringLiteral("CancelaCupom"), {FiscNETRoteirizado::erro(8001, "ErroCMDEstado", "nada").constData()});
    EXPECT_EQ(falhaDe([&] { b.ecf.CancelaCupom(0); }),
              (FalhaECF{QStringLiteral("EVOZaECFErro"),
                        QStringLiteral("Erro retornado pela Impressora: FiscNET\r\n\r\nErro: 8001 - ErroCMDEstado\nnada")}));
    // nomes also lists the readings, which comandos leaves out. The COO is read even after this
    // refusal, but the code is not 8086 and so no reversal or second cancellation follows.
    EXPECT_EQ(b.ecf.nomes(), (V{"CancelaCupom", "LeInteiro:COO"}));
}

TEST(FiscNETCupom, CodigosDeAliquota)
{
    BancadaFiscNET b;
    b.ecf.ligar();
    // The base looks the code up in the rate list: a printer with none programmed.
    for (int c = 0; c <= 15; ++c)
        b.ecf.roteiro(QStringLiteral("LeAliquota;CodAliquotaProgramavel=%1").arg(c),
                      {FiscNETRoteirizado::erro(8050, "ErroCMDAliquotaNaoCarregada").constData()});
    // The list is loaded beforehand, with all 16 codes refused, so that the translations need no
    // reading. Clearing the log next lets the final check prove that they sent nothing.
    b.ecf.CarregaAliquotas();
    b.ecf.enviados.clear();
    // I1 gives the same kind of value as the plain letters F and N: the digit after the letter
    // does not stop the match.
    const struct {
        const char* codigo;
        const char* enviado;
    } casos[] = {{"t05", "5"}, {"T01", "1"}, {"T12", "12"}, {"F", "-2"}, {"I1", "-3"}, {"N", "-4"},
                 {"FS", "-11"}, {"IS", "-12"}, {"NS", "-13"}};
    for (const auto& k : casos) {
        // AchaICMSAliquota overwrites its argument with the result, so every row works on its own
        // string.
        QString codigo = QString::fromLatin1(k.codigo);
        b.ecf.AchaICMSAliquota(codigo);
        EXPECT_EQ(codigo, QString::fromLatin1(k.enviado)) << k.codigo;
    }
    // Starting with T is not enough: what follows must be a number.
    QString codigo = QStringLiteral("TX");
    EXPECT_EQ(falhaDe([&] { b.ecf.AchaICMSAliquota(codigo); }),
              (FalhaECF{QStringLiteral("EVOZaECFCMDInvalido"), QStringLiteral("Aliquota inválida: TX")}));
    EXPECT_TRUE(b.ecf.enviados.empty());
}

// The command to end a document goes out only when the printer reports a report open, so calling
// this without one is harmless to a receipt.
TEST(FiscNETCupom, FechaRelatorioSoNumRelatorio)
{
    BancadaFiscNET b;
    b.ecf.ligar();
    // The first call meets state 2 and sends nothing; the second meets 32 and sends
    // EncerraDocumento.
    b.ecf.roteiro(QStringLiteral("LeInteiro:EstadoFiscal"), {"0;ValorInteiro=2", "0;ValorInteiro=32"});
    b.ecf.FechaRelatorio();
    EXPECT_TRUE(b.ecf.comandos().empty());
    b.ecf.FechaRelatorio();
    EXPECT_EQ(b.ecf.comandos(), V{"EncerraDocumento;"});
}

// --- the whole sale through the component on the emulated printer -----------------------------------

class ComponenteNoFiscNET : public ::testing::Test {
protected:
    // Builds the printer before the component. The state file has to be written before the
    // emulator opens it, the drivers registered before a model is chosen, and model, port and
    // time-outs set before Ativar.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        arquivo = dir.filePath(QStringLiteral("fiscnet.estado"));
        ecfteste::EstadoFiscalEmulado e;
        e.relogio = QDateTime(QDate(2026, 12, 19), QTime(14, 0));
        // The starting values the tests count from: the next document is COO 41, and sales add to
        // a grand total of 1000.
        e.COO = 40;
        e.grandeTotal = D(1000);
        e.gravar(arquivo);
        emu = std::make_unique<ecfteste::EmuladorFiscNET>(9, arquivo);
        RegistrarDriversECFFamilia2();
        ecf.SetModelo(ecfFiscNET);
        ecf.SetPorta(emu->porta());
        ecf.Device()->LinhasModemAtivas = true;
        // One second and no retries keep the case of the silent printer short and let its time-out
        // surface after a single attempt.
        ecf.SetTimeOut(1);
        ecf.SetReTentar(false);
        ecf.SetIntervaloAposComando(0);
        ecf.Ativar();
        for (const char* forma : {"01", "02"})
            ecf.FormasPagamento()->New()->Indice = QString::fromLatin1(forma);
    }
    // Sells one item for each kind of tax and stops in the payment phase, leaving payment and
    // closing to the caller. The total is 18.10: 2 x 4.50 less 10 % is 8.10, then 6, 3 and 0.5 x 2
    // = 1.
    void venda()
    {
        ecf.AbreCupom();
        ecf.VendeItem(QStringLiteral("1"), QStringLiteral("CAFÉ"), QStringLiteral("T01"), D(2), d(u"4.50"), D(10),
                      QStringLiteral("UN"), QStringLiteral("%"), QStringLiteral("D"), -1);
        ecf.VendeItem(QStringLiteral("2"), QStringLiteral("REFRIGERANTE"), QStringLiteral("F"), D(1), D(6), D(0),
                      QStringLiteral("UN"), QStringLiteral("%"), QStringLiteral("D"), -1);
        ecf.VendeItem(QStringLiteral("3"), QStringLiteral("AGUA"), QStringLiteral("I"), D(1), D(3), D(0), QStringLiteral("UN"),
                      QStringLiteral("%"), QStringLiteral("D"), -1);
        ecf.VendeItem(QStringLiteral("4"), QStringLiteral("PAO"), QStringLiteral("N"), d(u"0.5"), D(2), D(0),
                      QStringLiteral("KG"), QStringLiteral("%"), QStringLiteral("D"), -1);
        ecf.SubtotalizaCupom(D(0));
    }
    // Reads the file afresh on each call, so the tests judge what was really stored and not a copy
    // held in memory. A state taken earlier does not follow later commands.
    ecfteste::EstadoFiscalEmulado estado() const
    {
        ecfteste::EstadoFiscalEmulado e;
        e.carregar(arquivo);
        return e;
    }

    // Members are destroyed in reverse order, and that order matters: the component goes first,
    // while the emulator behind its port still exists, then the emulator, while the directory of
    // its state file still exists.
    ecfteste::PortasCOMIsoladas portas;
    QTemporaryDir dir;
    QString arquivo;
    std::unique_ptr<ecfteste::EmuladorFiscNET> emu;
    TVOZaECF ecf;
};

// Runs a receipt from opening to closing and checks both ends: the state the component reports and
// the figures in the emulator's file.
TEST_F(ComponenteNoFiscNET, VendaInteira)
{
    EXPECT_EQ(ecf.ModeloStr(), QStringLiteral("FiscNET: ELGIN - FIT"));
    venda();
    EXPECT_EQ(ecf.Estado(), estPagamento);
    // The two payments of 10 and 8.10 cover the 18.10 exactly, so there is no change to give.
    ecf.EfetuaPagamento(QStringLiteral("01"), D(10));
    ecf.EfetuaPagamento(QStringLiteral("02"), d(u"8.10"));
    ecf.FechaCupom(QStringLiteral("OBRIGADO"));
    EXPECT_EQ(ecf.Estado(), estLivre);
    EXPECT_EQ(ecf.NumCupom(), QStringLiteral("000041"));

    // 9,00 - 10 % + 6,00 + 3,00 + 1,00
    const ecfteste::EstadoFiscalEmulado e = estado();
    EXPECT_EQ(e.COO, 41);
    // The grand total grows by the net 18.10, while the gross sale below counts 19 and keeps the
    // discount of 0.90 apart.
    EXPECT_EQ(e.grandeTotal, d(u"1018.10"));
    EXPECT_EQ(e.vendaBruta, D(19));
    EXPECT_EQ(e.descontos, d(u"0.90"));
    // The total of rate 01 is also net of the discount: 9.00 - 0.90.
    EXPECT_EQ(e.totais.value(QStringLiteral("01")), d(u"8.10"));
    EXPECT_EQ(e.totais.value(QStringLiteral("F1")), D(6));
    EXPECT_EQ(e.totais.value(QStringLiteral("I1")), D(3));
    EXPECT_EQ(e.totais.value(QStringLiteral("N1")), D(1));
    EXPECT_TRUE(e.outros.value(QStringLiteral("FiscNET.UltimoTexto")).contains(QStringLiteral("OBRIGADO")));
    const QList<QByteArray> nomes = emu->nomes();
    EXPECT_EQ(nomes.count("VendeItem"), 4);
    // Just the first item has a discount. The zero discounts of the other three must not produce
    // commands.
    EXPECT_EQ(nomes.count("AcresceItemFiscal"), 1);
    EXPECT_EQ(nomes.count("PagaCupom"), 2);
    EXPECT_EQ(nomes.count("EncerraDocumento"), 1);
}

// Takes one day through its other documents: linked receipt, its reversal, a management report,
// the X and the Z that closes the day.
TEST_F(ComponenteNoFiscNET, VinculadoRelatorioXEZ)
{
    venda();
    ecf.EfetuaPagamento(QStringLiteral("01"), D(10));
    ecf.EfetuaPagamento(QStringLiteral("02"), d(u"8.10"));
    ecf.FechaCupom(QStringLiteral("OBRIGADO"));
    // 41 is the COO of the receipt just closed, one above the 40 in the state file, and 02 is the
    // means that paid 8.10 of it.
    ecf.AbreCupomVinculado(QStringLiteral("41"), QStringLiteral("02"), d(u"8.10"));
    ecf.LinhaCupomVinculado(QByteArray("COMPROVANTE DE CARTAO"));
    ecf.FechaRelatorio();
    // The result is the number of linked receipts reversed; with false it is one at most.
    EXPECT_EQ(ecf.EstornaCCD(false), 1);
    ecf.AbreRelatorioGerencial(0);
    ecf.LinhaRelatorioGerencial(QByteArray("CONFERENCIA"), 0);
    ecf.FechaRelatorio();
    ecf.LeituraX();
    // The printer refuses the computer's time once: the Z goes again on the printer's clock.
    emu->falharComando("EmiteReducaoZ", ecfteste::FalhaFiscNET::erro(8092, "ErroCMDHoraInvalida"));
    ecf.ReducaoZ(QDateTime(QDate(2026, 12, 19), QTime(14, 5)));
    EXPECT_EQ(ecf.Estado(), estBloqueada) << "the day is closed";

    const ecfteste::EstadoFiscalEmulado e = estado();
    EXPECT_EQ(e.CRZ, 1);
    // Each document takes one number: 41 for the receipt, 42 and 43 for the linked receipt and its
    // reversal, 44 for the report, 45 for the X and 46 for the Z. The refused Z uses none.
    EXPECT_EQ(e.COO, 46) << "receipt, linked receipt, reversal, report, X, Z";
    EXPECT_EQ(e.grandeTotal, d(u"1018.10")) << "the Z keeps the grand total";
    // The Z empties the totals by rate but leaves the grand total alone.
    EXPECT_TRUE(e.totais.isEmpty());
    // Nobody defined report 0 here; opening it created it under this default name.
    EXPECT_EQ(e.relatorios.value(0).descricao, QStringLiteral("Relatorio Gerencial"));
    EXPECT_EQ(e.relatorios.value(0).contador, 1);
    // Gathers both attempts at the Z, to compare the refused one with its repetition.
    QList<ecfteste::PedidoFiscNET> zs;
    for (const ecfteste::PedidoFiscNET& p : emu->comandos())
        if (p.nome == "EmiteReducaoZ")
            zs << p;
    ASSERT_EQ(zs.size(), 2);
    EXPECT_EQ(zs[0].param("Hora"), QByteArray("14:05:00"));
    EXPECT_FALSE(zs[1].tem("Hora"));
}

// Breaks the dialogue at two points and checks that one recovery serves both. The rows share a
// printer, so the expected figures build up from one to the next.
TEST_F(ComponenteNoFiscNET, FechamentoSemRespostaClaraCancelaOCupom)
{
    const struct {
        const char* nome;
        ecfteste::FalhaFiscNET falha;
        const char* comando;
        const char* classe;
        int cooDepois;
    } casos[] = {
        // the printer closed the receipt, its reply garbled: the receipt is cancelled after the fact
        {"encerramento truncado", ecfteste::FalhaFiscNET::letraNaSequencia(), "EncerraDocumento", "EVOZaECFSemResposta", 2},
        // the printer went silent during the payment: the open receipt is cancelled
        {"pagamento sem resposta", ecfteste::FalhaFiscNET::silencio(), "PagaCupom", "EVOZaECFTimeOut", 1},
    };
    // Row one goes from 40 to 42, as the closed receipt takes 41 and its cancellation 42. Row two
    // goes to 43, as the receipt cancelled while open takes the only number.
    int cooAntes = 40;
    D cancelado;
    for (const auto& k : casos) {
        venda();
        emu->falharComando(k.comando, k.falha);
        // Payment and closing stand in one block because the fault strikes a different one in each
        // row. The 20 exceeds the 18.10, so the receipt can be closed after this single payment.
        const FalhaECF f = falhaDe([&] {
            ecf.EfetuaPagamento(QStringLiteral("01"), D(20));
            ecf.FechaCupom(QString());
        });
        EXPECT_EQ(f.classe, QLatin1String(k.classe)) << k.nome;
        // The route's recovery: the state read, then the cancellation.
        const TVOZaECFEstado depois = ecf.Estado();
        // Free is what a receipt already closed leaves behind, payment what an open one does.
        // CancelaCupom has to cope with either.
        EXPECT_TRUE(depois == estLivre || depois == estPagamento) << k.nome;
        ecf.CancelaCupom();
        EXPECT_EQ(ecf.Estado(), estLivre) << k.nome;
        const ecfteste::EstadoFiscalEmulado e = estado();
        // The file keeps the cancellations of the whole day: 18.10 after the first row, 36.20
        // after the second.
        cancelado += d(u"18.10");
        EXPECT_EQ(e.cancelamentos, cancelado) << k.nome;
        EXPECT_EQ(e.grandeTotal, D(1000)) << k.nome << ": nothing stands as sold";
        EXPECT_EQ(e.COO, cooAntes + k.cooDepois) << k.nome;
        cooAntes = e.COO;
    }
}

// The same recovery as on the scripted printer, but here the emulator decides when the
// cancellation is allowed, by the linked receipts it still holds.
TEST_F(ComponenteNoFiscNET, CancelamentoEstornaOsVinculadosDaImpressora)
{
    // Places a receipt with COO 10 worth 50 and its linked receipts 11 and 12 without selling
    // anything. The log is cleared next to drop the commands of the activation.
    emu->definirUltimoCupom(10, D(50), {11, 12});
    emu->limparComandos();
    ecf.CancelaCupom();
    QList<QByteArray> comandos;
    QList<QByteArray> coos;
    // Readings, whose names begin with Le, are skipped: the order of the commands that print is
    // what counts.
    for (const ecfteste::PedidoFiscNET& p : emu->comandos())
        if (!p.nome.startsWith("Le")) {
            comandos << p.nome;
            if (p.tem("COO"))
                coos << p.param("COO");
        }
    EXPECT_EQ(comandos, (QList<QByteArray>{"CancelaCupom", "EstornaCreditoDebito", "EncerraDocumento", "CancelaCupom",
                                           "EstornaCreditoDebito", "EncerraDocumento", "CancelaCupom"}));
    EXPECT_EQ(coos, (QList<QByteArray>{"12", "11"})) << "newest first";
    const ecfteste::EstadoFiscalEmulado e = estado();
    EXPECT_TRUE(emu->vinculados().isEmpty());
    EXPECT_EQ(e.cancelamentos, D(50));
    // Counting goes on from 12, the last linked receipt: 13 and 14 for the reversals, 15 for the
    // cancellation.
    EXPECT_EQ(e.COO, 15) << "two reversals and the cancellation";
    EXPECT_EQ(ecf.Estado(), estLivre);
}

}  // namespace tst_fiscnet_cupom
