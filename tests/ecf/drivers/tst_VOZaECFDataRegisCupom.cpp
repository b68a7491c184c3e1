// The DataRegis receipt, tables and state file on the emulated printer: the commands as the printer
// gets them, written by hand from the protocol's field layouts; the state file read back by a new
// driver object, as after a restart of the program.
#include "BancadaDataRegis.h"
#include "FalhaECF.h"

#include <Bytes.h>
#include <VOZaECFTabelas.h>

#include <QFile>

#include <gtest/gtest.h>

// A namespace of its own: the folder's tests compile together.
namespace tst_dataregis_cupom {

using ecfteste::BancadaDataRegis;
using ecfteste::EmuladorDataRegis;
using ecfteste::EmuladorECF;
using ecfteste::falhaDe;
using ecfteste::FalhaECF;
using ecfteste::RegistroDataRegis;
using plat::Decimal;
using Familia = EmuladorDataRegis::Familia;
using Roteiro = EmuladorECF::RespostaRoteiro;

// Builds a decimal from its digits and a number of decimal places: d(350, 2) is 3.50 and d(1234,
// 3) is 1.234, so no test value passes through floating point.
Decimal d(long long mantissa, int casas)
{
    return Decimal::deMantissa(mantissa, casas);
}

// The commands but the status requests (the end-of-printing polls among them).
QList<QByteArray> semStatus(const QList<QByteArray>& c)
{
    QList<QByteArray> r;
    for (const QByteArray& x : c)
        if (x != "R")
            r << x;
    return r;
}

// An aggregate filled by position: a case names code, description, rate index, quantity, price and
// discount, and leaves the rest to the defaults (a percentage, a discount, unit "UN"). Reordering
// the fields would silently change the cases that give only some of them.
struct Item {
    QString codigo, descricao, aliquota;
    Decimal qtd, preco, desconto;
    QString tipo = QStringLiteral("%"), da = QStringLiteral("D"), unidade = QStringLiteral("UN");
};

// Maps the fields to the driver's argument order, which differs from the struct's: VendeItem takes
// the unit before the type and the discount or surcharge letter.
void vender(BancadaDataRegis& b, const Item& i)
{
    b.ecf->VendeItem(i.codigo, i.descricao, i.aliquota, i.qtd, i.preco, i.desconto, i.unidade, i.tipo, i.da, 0);
}

// The 36-byte text field of an item: the code filled with zeros to six digits, the item's number
// in the receipt, then the description padded with spaces. It holds only for code 12 sold as the
// first item.
const QByteArray cafe = QByteArray("000012 001 CAFE").leftJustified(36, ' ');

// After the text field come the rate index (2 digits), quantity (6, three decimals), price (9) and
// discount percentage (4, two decimals). Quantity 2 goes as 002000 and 10 % as 1000. The command
// letter carries the price's scale: 000000350 under "A" is 3.50, while 000001234 under "a" or "w"
// is 1.234.
TEST(DataRegisCupom, ComandosDoItem)
{
    const struct {
        Familia familia;
        Item item;
        QByteArray comando;
    } casos[] = {
        // 2 × 3.50 less 10 %; a unit index on 05/06 only.
        {Familia::V03, {"12", "CAFE", "01", Decimal(2), d(350, 2), Decimal(10)}, "A" + cafe + "01" "002000" "000000350" "1000"},
        {Familia::V05, {"12", "CAFE", "01", Decimal(2), d(350, 2), Decimal(10)}, "A" + cafe + "01" "002000" "000000350" "1000" "01"},
        // A three-decimal price with a surcharge.
        {Familia::V03, {"12", "CAFE", "01", Decimal(1), d(1234, 3), Decimal(), "%", "A"}, "w" + cafe + "01" "001000" "000001234" "0000" "A"},
        {Familia::V03, {"12", "CAFE", "01", Decimal(1), d(1234, 3), Decimal(), "%", "D"}, "a" + cafe + "01" "001000" "000001234" "0000" "A"},
        // A value discount of 1.00 on 1 × 10.00 goes as 10.00 %; a surcharge on two decimals is "v".
        {Familia::V03, {"12", "CAFE", "01", Decimal(1), Decimal(10), Decimal(1), "$"}, "A" + cafe + "01" "001000" "000001000" "1000"},
        {Familia::V03, {"12", "CAFE", "01", Decimal(1), Decimal(10), Decimal(), "$", "A"}, "v" + cafe + "01" "001000" "000001000" "0000"},
        // The longest quantity, a long code as it is, a description cut to 36.
        {Familia::V03, {"1234567", "CAFE COM LEITE E CANELA E MAIS COISAS", "02", d(999999, 3), d(1, 2), Decimal()},
         "A" "1234567 001 CAFE COM LEITE E CANELA " "02" "999999" "000000001" "0000"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.comando.toStdString());
        // A new bench for each case, since the expected bytes contain item number 001 and the
        // count below must be 1.
        BancadaDataRegis b(c.familia);
        b.ecf->Ativar();
        // Activation sends commands of its own, so the record is emptied before the sale.
        b.emu.limparComandos();
        vender(b, c.item);
        // The item among the readings around it (the unit table, the serial for the state file).
        QByteArray item;
        // An item command is longer than its 36-byte text field alone, which tells it from the
        // short readings. If several matched, the last would be kept.
        for (const QByteArray& x : b.emu.comandos())
            if (x.size() > 36)
                item = x;
        EXPECT_BYTES(item, c.comando);
        EXPECT_EQ(b.ecf->GetNumUltItem(), 1);
    }
}

// Each refusal must come before anything reaches the printer and must leave the driver's item
// count alone. The quantity field has six digits with three decimals, so 999.999 is the most it
// can carry and 1000 does not fit. A value discount is sent as a percentage of the item's amount,
// which cannot be worked out when the price is zero.
TEST(DataRegisCupom, ItemRecusadoAntesDeEnviar)
{
    BancadaDataRegis b(Familia::V03);
    b.ecf->Ativar();
    b.emu.limparComandos();
    const struct {
        Item item;
        FalhaECF falha;
    } casos[] = {
        {{"12", "CAFE", "01", Decimal(1000), Decimal(1), Decimal()},
         {QStringLiteral("EVOZaECFCMDInvalido"), QStringLiteral("Quantidade deve ser inferior a 9999.")}},
        {{"12", "BRINDE", "01", Decimal(1), Decimal(), Decimal(1), "$"},
         {QStringLiteral("EVOZaECFCMDInvalido"), QStringLiteral("Erro. Parâmetros inválidos.")}},
    };
    for (const auto& c : casos)
        EXPECT_EQ(falhaDe([&] { vender(b, c.item); }), c.falha);
    // No item has been sold, so even number 1 is unknown. The message shows it filled to three
    // digits.
    EXPECT_EQ(falhaDe([&] { b.ecf->CancelaItemVendido(1); }),
              (FalhaECF{QStringLiteral("EVOZaECFErro"), QStringLiteral("Item (001) não encontrado")}));
    // One check covers all three refusals, as the record was last emptied before the first of
    // them.
    EXPECT_TRUE(b.emu.comandos().isEmpty());
    EXPECT_EQ(b.ecf->GetNumUltItem(), 0);

    // Without the unit, nor "UN", on a 05 printer.
    BancadaDataRegis b5(Familia::V05);
    b5.ecf->Ativar();
    // Reads the unit table now, so that the sale below does not have to and its item is the first
    // command in the record.
    b5.ecf->UnidadesMedida();
    QString kg = QStringLiteral("KG");
    b5.ecf->ProgramaUnidadeMedida(kg);
    b5.emu.limparComandos();
    EXPECT_EQ(falhaDe([&] { vender(b5, {"12", "CAFE", "01", Decimal(1), Decimal(1), Decimal(), "%", "D", "LT"}); }),
              FalhaECF{});
    // On this family the item command ends with the unit index. An unknown unit such as "LT" does
    // not stop the sale: it goes out with index 01.
    EXPECT_BYTES(b5.emu.comandos().first().right(2), "01");
}

// Follows a discount given at the subtotal: the driver holds it, sends it with the first payment,
// counts it in the total paid, and clears that total when the receipt is closed.
TEST(DataRegisCupom, PagamentoComDescontoNoSubtotal)
{
    BancadaDataRegis b(Familia::V03);
    b.ecf->Ativar();
    vender(b, {"12", "CAFE", "01", Decimal(1), Decimal(100), Decimal()});
    EXPECT_EQ(b.ecf->GetEstado(), estVenda);
    EXPECT_EQ(falhaDe([&] { b.ecf->SubtotalizaCupom(Decimal(-5), QByteArray()); }), FalhaECF{});
    // The printer still says "sale" until the first payment: the totalled receipt is in its payments
    // all the same, so a card's closing goes on to pay instead of totalling it again.
    EXPECT_EQ(b.ecf->GetEstado(), estPagamento);
    b.emu.limparComandos();
    b.ecf->EfetuaPagamento(QStringLiteral("01"), Decimal(100), QByteArray(), false, 0);
    // The amounts have 14 digits with two decimals: 100.00 handed over, then the 5.00 held since
    // the subtotal, with "D" for a discount. value(0) gives an empty array if nothing was sent, so
    // the check fails instead of reading past the list.
    EXPECT_BYTES(semStatus(b.emu.comandos()).value(0), "c01" + QByteArray(18, ' ') + "00000000010000" "00000000000500" "D");
    // The discount counts as paid: 100.00 + 5.00 = 105.00, to be set against the gross 100.00 of
    // the item.
    EXPECT_EQ(b.ecf->GetTotalPago(), Decimal(105));
    EXPECT_EQ(b.ecf->GetNumUltItem(), 0);
    // A payment does not reopen the subtotal; a second one is refused until the receipt is closed.
    EXPECT_EQ(falhaDe([&] { b.ecf->SubtotalizaCupom(Decimal(), QByteArray()); }),
              (FalhaECF{QStringLiteral("EVOZaECFErro"), QStringLiteral("SubTotalizaCupom já efetuado")}));
    b.ecf->FechaCupom(QByteArray(), 0);
    EXPECT_EQ(b.ecf->GetTotalPago(), Decimal());
    EXPECT_EQ(b.ecf->GetEstado(), estLivre);
    // The printer took 95.00 at the second form.
    EXPECT_EQ(b.emu.estado().formasPagamento.value(2).total, Decimal(100));
    EXPECT_EQ(b.emu.estado().descontos, Decimal(5));
    EXPECT_FALSE(b.emu.cupom().aberto);
}

// The footer travels with the subtotal as six fixed lines, each a flag and 40 characters: "S" for
// a line in use, "N" for a blank one. With the command letter that makes 1 + 6 × 41 = 247 bytes.
// The "|" in the text separates the lines.
TEST(DataRegisCupom, RodapeEmSeisLinhasDeQuarenta)
{
    BancadaDataRegis b(Familia::V05);
    b.ecf->Ativar();
    vender(b, {"12", "CAFE", "01", Decimal(1), Decimal(10), Decimal()});
    b.emu.limparComandos();
    b.ecf->SubtotalizaCupom(Decimal(), "Obrigado pela preferencia volte sempre|Sem troca");
    const QByteArray s = b.emu.comandos().value(0);
    // A fatal check, because the slices below mean something only at this length.
    ASSERT_EQ(s.size(), 247);
    EXPECT_BYTES(s.left(83), "S" "S" + QByteArray("Obrigado pela preferencia volte sempre").leftJustified(40) + "S" +
                                 QByteArray("Sem troca").leftJustified(40));
    // The third line starts at 1 + 2 × 41 = 83; unused lines are sent blank, not left out.
    EXPECT_BYTES(s.mid(83, 41), "N" + QByteArray(40, ' '));
}

// Cancelling during a sale totals the receipt with "C" and pays it in full at form 00. "F" follows
// only when the total is not zero.
TEST(DataRegisCupom, CancelaCupomNaVendaComSubtotalZero)
{
    BancadaDataRegis b(Familia::V05);
    b.ecf->Ativar();
    vender(b, {"12", "BRINDE", "01", Decimal(1), Decimal(), Decimal()});
    EXPECT_EQ(b.ecf->GetEstado(), estVenda);
    b.emu.limparComandos();
    b.ecf->CancelaCupom(0);
    EXPECT_EQ(semStatus(b.emu.comandos()), (QList<QByteArray>{"C", "D00" "00000000000000"}));

    // With a total: the payment, then "F"; the day's figures taken back.
    vender(b, {"12", "CAFE", "01", Decimal(1), Decimal(10), Decimal()});
    // This sale is on the same driver and printer, so it also shows that the first cancellation
    // left both ready for a new receipt. The total of 10.00 is paid as 00000000001000.
    b.emu.limparComandos();
    b.ecf->CancelaCupom(0);
    EXPECT_EQ(semStatus(b.emu.comandos()), (QList<QByteArray>{"C", "D00" "00000000001000", "F"}));
    EXPECT_EQ(b.emu.estado().totais.value(QStringLiteral("01")), Decimal());
    EXPECT_EQ(b.ecf->GetNumUltItem(), 0);
    EXPECT_EQ(b.ecf->GetTotalPago(), Decimal());
}

// --- tables -----------------------------------------------------------------------------------------

TEST(DataRegisTabelas, AliquotasNosDoisLeiautes)
{
    {
        BancadaDataRegis b(Familia::V03);
        b.ecf->Ativar();
        // The scripted answer is a count, 03, and then five bytes an entry: a letter and a rate
        // with two decimals, so T1800 is 18.00 %. It must be set before the table is loaded.
        b.emu.roteirizar("Q", Roteiro::com("\x08" + RegistroDataRegis('Q', "03T1800F0000I0000")));
        b.ecf->CarregaAliquotas();
        TVOZaECFAliquotas* a = b.ecf->Aliquotas();
        ASSERT_EQ(a->Count(), 3);
        EXPECT_EQ((*a)[0]->Indice, QStringLiteral("00"));
        EXPECT_EQ((*a)[0]->Aliquota, Decimal(18));
        EXPECT_EQ((*a)[1]->Tipo(), QLatin1Char('T'));
        EXPECT_EQ(b.ecf->IndFF(), QStringLiteral("01"));
        EXPECT_EQ(b.ecf->IndII(), QStringLiteral("02"));
        EXPECT_EQ(b.ecf->IndNN(), QString());
        // F is the printer's index of its F entry; N has none and goes to the base lookup.
        QString f = QStringLiteral("F");
        // The lookup also rewrites its argument, so it needs a variable, and the test checks both
        // the returned entry and the new text.
        EXPECT_NE(b.ecf->AchaICMSAliquota(f), nullptr);
        EXPECT_EQ(f, QStringLiteral("01"));
        QString n = QStringLiteral("N");
        EXPECT_EQ(b.ecf->AchaICMSAliquota(n), nullptr);
        EXPECT_EQ(n, QStringLiteral("N1"));
    }
    BancadaDataRegis b(Familia::V05);
    b.ecf->Ativar();
    // This layout has no count, and each entry carries its total: T1700 is 17.00 % and
    // 00000000001234 is 12.34. The 14 digits at the end make no entry, as the count of 2 shows.
    b.emu.roteirizar("p", Roteiro::com("\x08" + RegistroDataRegis('p', "T1700" "00000000001234" "S0500" "00000000000000" + QByteArray(14, '0'))));
    // Nothing has loaded the table explicitly here: asking for it is enough to have it read from
    // the printer.
    TVOZaECFAliquotas* a = b.ecf->Aliquotas();
    ASSERT_EQ(a->Count(), 2);
    EXPECT_EQ((*a)[0]->Aliquota, Decimal(17));
    EXPECT_EQ((*a)[0]->Total, d(1234, 2));
    EXPECT_EQ((*a)[1]->Tipo(), QLatin1Char('S'));
    EXPECT_EQ((*a)[1]->Aliquota, Decimal(5));
    // A rate letter followed by an index is accepted as well, and is reduced to the index alone.
    QString s = QStringLiteral("S01");
    EXPECT_NE(b.ecf->AchaICMSAliquota(s), nullptr);
    EXPECT_EQ(s, QStringLiteral("01"));

    // A letter the value class refuses leaves the table unloaded.
    b.emu.roteirizar("p", Roteiro::com("\x08" + RegistroDataRegis('p', "X1700000000001234" + QByteArray(14, '0'))));
    EXPECT_NE(falhaDe([&] { b.ecf->CarregaAliquotas(); }), FalhaECF{});
}

TEST(DataRegisTabelas, FormasComprovantesEUnidades)
{
    {
        BancadaDataRegis b(Familia::V03);
        b.ecf->Ativar();
        // A slot is 30 bytes: number (2), name (14), a space, and a total of 13 digits with two
        // decimals, so 0000000001250 is 12.50.
        const QByteArray slot1 = "01" + QByteArray("DINHEIRO").leftJustified(14) + " " + "0000000001250";
        const QByteArray slot3 = "03" + QByteArray("CHEQUE").leftJustified(14) + " " + "0000000000000";
        // Slot 2 is 30 spaces, an empty form, and a line break comes before slot 3. The empty slot
        // gives no entry, yet CHEQUE keeps index "02", one less than its slot number, instead of
        // moving up to "01".
        b.emu.roteirizar("f", Roteiro::com("\x08" + RegistroDataRegis('f', slot1 + QByteArray(30, ' ') + "\n" + slot3)));
        TVOZaECFFormasPagamento* f = b.ecf->FormasPagamento();
        ASSERT_EQ(f->Count(), 2);
        EXPECT_EQ((*f)[0]->Indice, QStringLiteral("00"));
        EXPECT_EQ((*f)[0]->Total, d(1250, 2));
        EXPECT_EQ((*f)[1]->Indice, QStringLiteral("02"));
        // On this family the name keeps its padding to 14 characters.
        EXPECT_EQ((*f)[1]->Descricao, QStringLiteral("CHEQUE        "));
        b.emu.limparComandos();
        // Differs from the stored name in case and padding, and must still be recognised as the
        // same form.
        QString dinheiro = QStringLiteral("Dinheiro");
        EXPECT_EQ(falhaDe([&] { b.ecf->ProgramaFormaPagamento(dinheiro, true, QString()); }),
                  (FalhaECF{QStringLiteral("EVOZaECFErro"), QStringLiteral("Forma de Pagamento já cadastrada")}));
        QString unidade = QStringLiteral("KG");
        // Programming a unit on this family sends nothing and raises nothing. The check below
        // covers the refused payment form too.
        b.ecf->ProgramaUnidadeMedida(unidade);
        EXPECT_TRUE(b.emu.comandos().isEmpty());
    }
    {
        BancadaDataRegis b(Familia::V04);
        b.ecf->Ativar();
        b.emu.limparComandos();
        // On this family loading these receipts gives an empty table without asking the printer.
        b.ecf->CarregaComprovantesNaoFiscais();
        EXPECT_EQ(b.ecf->ComprovantesNaoFiscais()->Count(), 0);
        EXPECT_TRUE(b.emu.comandos().isEmpty());
    }
    BancadaDataRegis b(Familia::V05);
    b.ecf->Ativar();
    QString vale = QStringLiteral("Vale");
    b.ecf->ProgramaFormaPagamento(vale, true, QString());
    EXPECT_BYTES(semStatus(b.emu.comandos()).last(), "t01T" + QByteArray("Vale").leftJustified(14) + "01");
    EXPECT_EQ(b.ecf->FormasPagamento()->Count(), 3);
    // Reloads the table, so the name and the linked-receipt permission checked next come from what
    // the printer stored.
    b.ecf->CarregaFormasPagamento();
    EXPECT_EQ((*b.ecf->FormasPagamento())[2]->Descricao, QStringLiteral("Vale"));
    EXPECT_TRUE((*b.ecf->FormasPagamento())[2]->PermiteVinculado);
    QString taxa = QStringLiteral("Taxa de servico");
    // One programmed receipt yields two entries, "01" and "90", the second with its name cut to 12
    // characters.
    b.ecf->ProgramaComprovanteNaoFiscal(taxa, QString(), QString());
    // Read from "q" and again, with its total, from "W".
    ASSERT_EQ(b.ecf->ComprovantesNaoFiscais()->Count(), 2);
    EXPECT_EQ((*b.ecf->ComprovantesNaoFiscais())[0]->Indice, QStringLiteral("01"));
    EXPECT_EQ((*b.ecf->ComprovantesNaoFiscais())[1]->Indice, QStringLiteral("90"));
    EXPECT_EQ((*b.ecf->ComprovantesNaoFiscais())[1]->Descricao, QStringLiteral("Taxa de serv"));
    TVOZaECFUnidadesMedida* u = b.ecf->UnidadesMedida();
    ASSERT_EQ(u->Count(), 2);
    EXPECT_EQ((*u)[1]->Indice, QStringLiteral("02"));
    EXPECT_EQ((*u)[1]->Descricao, QStringLiteral("KG"));
}

// --- the state file and a restart -------------------------------------------------------------------

TEST(DataRegisArquivo, VendaContinuaAposReinicio)
{
    // The printer's memory lives through the driver's replacement, while the driver has only its
    // file to recover the items, the accumulated total and the pending discount. Each stage of the
    // receipt therefore depends on the one before it.
    BancadaDataRegis b(Familia::V05);
    b.ecf->Ativar();
    vender(b, {"12", "CAFE", "01", Decimal(2), d(350, 2), Decimal()});
    vender(b, {"13", "PAO", "01", Decimal(1), d(125, 2), Decimal()});
    ASSERT_TRUE(QFile::exists(b.arquivoDriver()));
    {
        QFile f(b.arquivoDriver());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray t = f.readAll();
        // 2 × 3.50 + 1.25 = 8.25, written with a decimal comma. The item keys count from 000, so
        // key 001 holds item 002.
        EXPECT_TRUE(t.contains("TotalAcumulado=8,25")) << t.toStdString();
        EXPECT_TRUE(t.contains("001=000013 002 PAO")) << t.toStdString();
    }
    // The program stops; a new driver object carries on.
    b.novoDriver();
    b.ecf->Ativar();
    ASSERT_EQ(b.ecf->GetNumUltItem(), 2);
    EXPECT_EQ(b.ecf->TotalAcumulado(), d(825, 2));
    // The driver numbers items from 1 and the emulator's list from 0, so item 2 is entry 1. Its
    // 1.25 leaves the total: 8.25 - 1.25 = 7.00.
    b.ecf->CancelaItemVendido(2);
    EXPECT_TRUE(b.emu.cupom().itens.value(1).cancelado);
    EXPECT_EQ(b.ecf->TotalAcumulado(), Decimal(7));
    b.ecf->SubtotalizaCupom(d(-150, 2), QByteArray());

    // A file edited with a decimal point reads the same.
    {
        QFile f(b.arquivoDriver());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        QByteArray t = f.readAll();
        f.close();
        // Without this check a change in the written format would make the replacement do nothing,
        // and the decimal point would go untested.
        ASSERT_TRUE(t.contains("DescontoAcrescimo=-1,5"));
        t.replace("DescontoAcrescimo=-1,5", "DescontoAcrescimo=-1.5");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(t);
    }
    // The file object above has gone out of scope, so the edit is on disk before the new driver
    // reads it.
    b.novoDriver();
    b.ecf->Ativar();
    EXPECT_EQ(b.ecf->DescontoAcrescimoPendente(), d(-15, 1));
    b.ecf->EfetuaPagamento(QStringLiteral("00"), Decimal(10), QByteArray(), false, 0);
    b.ecf->FechaCupom(QByteArray(), 0);
    // The printer's memory: one receipt of 7.00 less 1.50, paid once.
    EXPECT_FALSE(b.emu.cupom().aberto);
    // A receipt number of 1 shows that neither restart opened another receipt.
    EXPECT_EQ(b.emu.estado().COO, 1);
    EXPECT_EQ(b.emu.estado().formasPagamento.value(1).total, Decimal(10));
    // The rate's total is the gross 7.00; the 1.50 is recorded only among the discounts.
    EXPECT_EQ(b.emu.estado().totais.value(QStringLiteral("01")), Decimal(7));
    EXPECT_EQ(b.emu.estado().descontos, d(150, 2));
}

// The serial number in the file decides whose state it is. Another printer's file is neither used
// nor changed, while this printer's own file loses its items when no receipt is open.
TEST(DataRegisArquivo, ArquivoDeOutraImpressoraOuSemVenda)
{
    BancadaDataRegis b(Familia::V05);
    const QByteArray outra = "[ECF]\r\nNumECF=001\r\nNumSerie=XX99999\r\n[Variaveis]\r\nTotalPago=50\r\n"
                             "DescontoAcrescimo=0\r\nTotalAcumulado=0\r\n[Itens]\r\n000=X\r\n";
    {
        QFile f(b.arquivoDriver());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(outra);
    }
    b.ecf->Ativar();
    // The 50 in the file must not be taken over, since its serial belongs to another printer.
    EXPECT_EQ(b.ecf->GetTotalPago(), Decimal());
    EXPECT_EQ(b.ecf->GetNumUltItem(), 0);
    {
        QFile f(b.arquivoDriver());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_BYTES(f.readAll(), outra);
    }

    // This printer's file with items, the printer free: no items, and none kept in the file.
    b.ecf->Desativar();
    {
        QFile f(b.arquivoDriver());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Only the serial and the paid total change; item 000 stays as the leftover to be
        // discarded.
        f.write(QByteArray(outra).replace("XX99999", "DR12345").replace("TotalPago=50", "TotalPago=0"));
    }
    b.novoDriver();
    b.ecf->Ativar();
    EXPECT_EQ(b.ecf->GetNumUltItem(), 0);
    QFile f(b.arquivoDriver());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_FALSE(f.readAll().contains("000=X"));
}

// Other characters are dropped from the printer's number and the rest is filled with zeros on the
// left to three: "1/2" becomes "12", then "012". With nothing left, as for "../", the name is
// "000". A separator therefore never reaches the file's path.
TEST(DataRegisArquivo, NomeSoComLetrasEDigitosDoNumero)
{
    const struct {
        QByteArray numero;
        const char* nome;
    } casos[] = {{"../", "000"}, {"1/2", "012"}, {"A.7", "0A7"}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.numero.toStdString());
        BancadaDataRegis b(Familia::V05);
        // Set before activation, when the driver settles the file's name.
        b.emu.definirIdentidade(c.numero, "DR12345");
        b.ecf->Ativar();
        EXPECT_EQ(b.ecf->ArqINI(), b.arquivoDriver(QLatin1String(c.nome)));
        vender(b, {"12", "CAFE", "01", Decimal(1), Decimal(1), Decimal()});
        // The sale makes the driver write its state, which shows that the cleaned name is the one
        // used on disk and not only the one reported.
        EXPECT_TRUE(QFile::exists(b.arquivoDriver(QLatin1String(c.nome))));
    }
}

}  // namespace tst_dataregis_cupom
