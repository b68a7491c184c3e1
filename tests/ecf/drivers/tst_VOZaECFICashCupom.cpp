// The ICash receipt and tables on the emulated printer: the item's fields, its discount or
// surcharge, the subtotal adjustment, payments, the closing message blocks and the consumer's
// layouts, cancellation by state, the subtotal and paid readings; the rate, payment and voucher
// registers, the tax-code rewrites and the programming positions. Commands are written by hand from
// the protocol's layouts.
#include "BancadaICash.h"

#include <VOZaECFTabelas.h>

namespace tst_icash_cupom {

using ecfteste::EmuladorECF;
using ecfteste::FalhaECF;
using ecfteste::falhaDe;
using namespace icashteste;
using D = plat::Decimal;

// What falhaDe gives back when nothing was raised; tests compare against it where the failure's
// exact text does not matter.
const FalhaECF nenhuma{};

// Decimals are read from text, so values such as 2.50 and 0.125 are exact and keep clear of binary
// fractions.
D d(const char* t)
{
    return D::deTexto(QString::fromLatin1(t));
}

QByteArray brancos(int n)
{
    return QByteArray(n, ' ');
}

// A reply with data, as the printer frames it (for a test's scripted answer).
QByteArray respostaCom(const QByteArray& st, const QByteArray& dados)
{
    // The literal is split after \x02 because the hex escape would otherwise take in the digits
    // that follow it.
    QByteArray corpo = "\x02" "21" + dados + "\x03";
    // The check sum covers the start and end bytes too. For the data "A7 " it is 2 + 50 + 49 + 65
    // + 55 + 32 + 3 = 256.
    unsigned s = 0;
    // Through quint8, as a plain char may be signed and a byte above 127 would then lower the sum.
    for (const char c : corpo)
        s += quint8(c);
    // The status bytes go in front, outside the sum, and the sum follows with its high byte first:
    // 256 travels as 01 00.
    return st + corpo + char(s >> 8) + char(s & 0xFF);
}

// A printer with gaps in its tables: rates in slots 1, 3 and 7, payment methods in 1, 2 and 4. The
// table tests depend on these gaps, so filling one changes what they expect.
struct BancadaCupom : BancadaICash {
    BancadaCupom()
    {
        auto& e = emu.estado();
        e.aliquotas[1] = {d("18.00"), false};
        e.aliquotas[3] = {d("5.00"), true};
        e.aliquotas[7] = {d("12.00"), false};
        e.formasPagamento[1] = {QStringLiteral("DINHEIRO"), D(), false};
        e.formasPagamento[2] = {QStringLiteral("CARTAO"), D(), true};
        e.formasPagamento[4] = {QStringLiteral("TICKET"), D(), false};
        ativar();
    }
    // The commands that came, but the state readings.
    QList<QByteArray> enviados() const
    {
        QList<QByteArray> r;
        // The driver asks for the state by itself between commands, so those requests are left
        // out. Tests that care about them use emu.comandos() instead.
        for (const QByteArray& c : emu.comandos())
            if (c != "10")
                r << c;
        return r;
    }
    // One unit at 10.00 without discount, so a payment of 10 settles a receipt with a single item.
    void item(const char* aliquota = "T18,00%")
    {
        ecf.VendeItem(QStringLiteral("1"), QStringLiteral("X"), QString::fromLatin1(aliquota), D(1), D(10), D(),
                      QStringLiteral("UN"), QStringLiteral("%"), QStringLiteral("D"), 0);
    }
};

TEST(VOZaECFICashCupom, ItemComSeusCampos)
{
    BancadaCupom b;
    b.ecf.AbreCupom();
    b.ecf.VendeItem(QStringLiteral("7890"), QStringLiteral("CAFE"), QStringLiteral("T18,00%"), d("1.5"), d("2.50"), D(),
                    QStringLiteral("UN"), QStringLiteral("%"), QStringLiteral("D"), 0);
    b.ecf.VendeItem(QStringLiteral("7890"), QStringLiteral("CAFE"), QStringLiteral("F1     "), D(1), d("0.125"), D(),
                    QStringLiteral("UN"), QStringLiteral("%"), QStringLiteral("D"), 0);
    const QList<QByteArray> c = b.enviados();
    // Opening and two sales: a rate given by its full seven-character code needs no reading of the
    // table.
    ASSERT_EQ(c.size(), 3);
    EXPECT_EQ(c[0], "200");
    // The code fills 14 characters and the description 28. The quantity is in thousandths, 1.5 as
    // 0001500, and the price is followed by its number of decimals, 00000250 with 2.
    EXPECT_EQ(c[1], "21" "7890" + brancos(10) + "CAFE" + brancos(24) + "0001500" "UN " "00000250" "2" "T18,00%");
    // Skips the command's 2 characters and the 42 of code and description. A price of 0.125 keeps
    // its third decimal: 00000125 with 3.
    EXPECT_EQ(c[2].mid(2 + 42, 7 + 3 + 8 + 1), "0001000" "UN " "00000125" "3");
    // 3.75 + 0.125, which the printer takes to the even cent.
    EXPECT_EQ(b.ecf.GetSubtotal(), d("3.87"));

    // Above 9999: refused, nothing sent.
    b.emu.limparComandos();
    // One thousandth above the limit, the smallest step the quantity field can hold.
    EXPECT_EQ(falhaDe([&] {
                  b.ecf.VendeItem(QStringLiteral("1"), QStringLiteral("X"), QStringLiteral("F1     "), d("9999.001"), D(1),
                                  D(), QStringLiteral("UN"), QStringLiteral("%"), QStringLiteral("D"), 0);
              }),
              (FalhaECF{QStringLiteral("EVOZaECFCMDInvalido"), QStringLiteral("Quantidade deve ser inferior a 9999.")}));
    EXPECT_TRUE(b.emu.comandos().isEmpty());
}

TEST(VOZaECFICashCupom, DescontoDoItemESubtotal)
{
    BancadaCupom b;
    b.ecf.AbreCupom();
    // Two items go first, so the four cases below get item numbers 3 to 6, the last field of their
    // commands.
    b.item();
    b.item();
    const struct {
        const char* tipo;
        const char* da;
        D valor;
        // The digit after 26 is 1 or 2 for a discount by percentage or value and 3 or 4 for a
        // surcharge. The percentage is in hundredths, 2.5 as 0250, the value in cents, 1.50 as
        // 150, and the field not used is zeros.
        QByteArray esperado;
    } casos[] = {
        {"%", "D", d("10"), "26" "1" "1000" "000000000000" "003"},
        {"$", "D", d("1.50"), "26" "2" "0000" "000000000150" "004"},
        {"%", "A", d("2.5"), "26" "3" "0250" "000000000000" "005"},
        {"$", "A", d("0.10"), "26" "4" "0000" "000000000010" "006"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.esperado.toStdString());
        b.emu.limparComandos();
        b.ecf.VendeItem(QStringLiteral("1"), QStringLiteral("X"), QStringLiteral("T18,00%"), D(1), D(10), c.valor,
                        QStringLiteral("UN"), QString::fromLatin1(c.tipo), QString::fromLatin1(c.da), 0);
        // The sale and its discount are two commands; the second needs the item number that the
        // reply to the first brings.
        ASSERT_EQ(b.enviados().size(), 2);
        EXPECT_EQ(b.enviados()[1], c.esperado);
    }

    // An item number that does not read: the item is sold, the discount is not, and the error says so.
    b.emu.limparComandos();
    // The printer accepts the sale but sends A7 where the item number belongs.
    b.emu.roteirizar("21", EmuladorECF::RespostaRoteiro::com(respostaCom("2 ", "A7 ")));
    EXPECT_EQ(falhaDe([&] {
                  b.ecf.VendeItem(QStringLiteral("1"), QStringLiteral("X"), QStringLiteral("T18,00%"), D(1), D(10), D(1),
                                  QStringLiteral("UN"), QStringLiteral("%"), QStringLiteral("D"), 0);
              }),
              semResposta(QStringLiteral("Erro retornado pela Impressora: ICash\n\nItem vendido; desconto não aplicado: "
                                         "Resposta inválida: A7 ")));
    // The sale alone went out, which is what the message tells the operator.
    EXPECT_EQ(b.enviados().size(), 1);

    // Subtotal: nothing for 0, a value discount or surcharge otherwise.
    b.emu.limparComandos();
    b.ecf.SubtotalizaCupom(D(), {});
    EXPECT_TRUE(b.enviados().isEmpty());
    // A negative amount is a discount and goes without its sign: 2 for a value discount, then 200
    // cents.
    b.ecf.SubtotalizaCupom(d("-2.00"), {});
    EXPECT_EQ(b.enviados(), QList<QByteArray>{"27" "2" "0000" "000000000200"});
}

TEST(VOZaECFICashCupom, PagamentosFechamentoEConsumidor)
{
    BancadaCupom b;
    b.ecf.AbreCupom();
    b.item();
    b.ecf.EfetuaPagamento(QStringLiteral("01"), d("4"), {}, false, 0);
    EXPECT_EQ(b.ecf.GetTotalPago(), d("4"));
    b.ecf.EfetuaPagamento(QStringLiteral("02"), d("6"), {}, false, 0);
    // Given after the opening, so the consumer is still to be sent when the receipt closes.
    b.ecf.Consumidor()->AtribuiConsumidor(QStringLiteral("123.456.789-01"), QStringLiteral("JOSE"), QStringLiteral("RUA A"));
    b.emu.limparComandos();
    b.ecf.FechaCupom("L1\nL2\nL3\nL4\nL5", 0);
    const QList<QByteArray> c = b.enviados();
    ASSERT_EQ(c.size(), 4);
    // A message line is a 0 and the text filled to 48 characters.
    const auto campo = [](const char* l) { return '0' + QByteArray(l).leftJustified(48, ' '); };
    // Lines go in blocks of four. Five lines take two blocks, the second filled up with blank
    // lines.
    EXPECT_EQ(c[0], "23" + campo("L1") + campo("L2") + campo("L3") + campo("L4"));
    EXPECT_EQ(c[1], "23" + campo("L5") + campo(" ") + campo(" ") + campo(" "));
    // The document field is 32 wide: 18 for a CNPJ, then 14 for a CPF. Here the first part is
    // blank and the CPF stands in the second.
    EXPECT_EQ(c[2], "2C" + QByteArray("JOSE").leftJustified(30, ' ') + QByteArray("RUA A").leftJustified(79, ' ') +
                        brancos(18) + "123.456.789-01");
    // The closing itself comes last, after the messages and the consumer.
    EXPECT_EQ(c[3], "17");
    EXPECT_EQ(b.emu.estado().formasPagamento.value(2).total, d("6"));
}

TEST(VOZaECFICashCupom, DocumentoDoConsumidorPorTamanho)
{
    const struct {
        const char* documento;
        QByteArray campo;
    } casos[] = {
        {"12345678901", brancos(18) + "123.456.789-01"},
        {"12.345.678/0001-95", "12.345.678/0001-95" + brancos(14)},
        // Twelve or thirteen digits: the CNPJ groups as far as they reach.
        {"123456789012", "12.345.678/9012-" + brancos(14)},
        {"1234567890123", "12.345.678/9012-3" + brancos(14)},
    };
    // A new printer for each document, because the consumer goes once per receipt.
    for (const auto& c : casos) {
        SCOPED_TRACE(c.documento);
        BancadaCupom b;
        // Set before the opening, which makes the consumer travel right behind it.
        b.ecf.Consumidor()->AtribuiConsumidor(QString::fromLatin1(c.documento), QStringLiteral("N"), QString());
        b.ecf.AbreCupom();
        // Sent at the opening, so not again at the closing.
        const QList<QByteArray> e = b.enviados();
        ASSERT_EQ(e.size(), 2);
        // Skips the command, the 30 of the name and the 79 of the address.
        EXPECT_EQ(e[1].mid(2 + 30 + 79), c.campo);
        b.item();
        b.ecf.EfetuaPagamento(QStringLiteral("01"), d("10"), {}, false, 0);
        b.emu.limparComandos();
        b.ecf.FechaCupom({}, 0);
        // An empty message sends no block at all.
        EXPECT_EQ(b.enviados(), QList<QByteArray>{"17"});
    }
}

TEST(VOZaECFICashCupom, CancelamentoPeloEstado)
{
    BancadaCupom b;
    b.ecf.AbreCupom();
    b.item();
    b.emu.limparComandos();
    b.ecf.CancelaCupom(0);
    // The state reading decides which cancellation is sent: 29 for an open receipt, 2A for the
    // last one once closed. The unfiltered log is used so that the reading shows.
    EXPECT_EQ(b.emu.comandos(), (QList<QByteArray>{"10", "29"}));
    EXPECT_FALSE(b.emu.cupomAberto());

    b.ecf.AbreCupom();
    b.item();
    b.ecf.EfetuaPagamento(QStringLiteral("01"), d("10"), {}, false, 0);
    b.ecf.FechaCupom({}, 0);
    b.emu.limparComandos();
    b.ecf.CancelaCupom(0);
    EXPECT_EQ(b.emu.comandos(), (QList<QByteArray>{"10", "2A"}));
    // The sale had been added to T01 and the cancellation takes it out again.
    EXPECT_EQ(b.emu.estado().totais.value(QStringLiteral("T01")), D());
}

// --- tables --------------------------------------------------------------------------------------

TEST(VOZaECFICashTabelas, AliquotasPorRegistro)
{
    BancadaCupom b;
    b.ecf.CarregaAliquotas();
    const TVOZaECFAliquotas& a = *b.ecf.Aliquotas();
    ASSERT_EQ(a.Count(), 3);
    // The empty slots leave gaps in the indexes.
    EXPECT_EQ(a[0]->Indice, QStringLiteral("T01"));
    EXPECT_EQ(a[0]->Aliquota, d("18.00"));
    EXPECT_EQ(a[1]->Indice, QStringLiteral("S03"));
    EXPECT_EQ(a[1]->Tipo(), QLatin1Char('S'));
    EXPECT_EQ(a[2]->Indice, QStringLiteral("T07"));
    QList<QByteArray> lidos;
    // Seventeen registers are read even though three hold a rate. Slot 1 is register 67019, so
    // slot 3 is 67021.
    for (int i = 19; i <= 35; ++i)
        lidos << "67" + QByteArray::number(i).rightJustified(3, '0');
    EXPECT_EQ(b.emu.comandos(), lidos);

    // A rate written with a point reads the same; its day total in cents.
    b.emu.roteirizar("67019", EmuladorECF::RespostaRoteiro::com(respostaCom("0 ", "T17.50 0000000001234")));
    b.ecf.CarregaAliquotas();
    // The list is asked for again and not read through a, which was taken before the second
    // loading.
    EXPECT_EQ((*b.ecf.Aliquotas())[0]->Aliquota, d("17.50"));
    EXPECT_EQ((*b.ecf.Aliquotas())[0]->Total, d("12.34"));

    // A failing register leaves no list behind: the next use reads them all again.
    b.emu.limparComandos();
    // Two status bytes and no data make an error reply. It hits slot 3, when slot 1 has already
    // been read.
    b.emu.roteirizar("67021", EmuladorECF::RespostaRoteiro::com("0$"));
    EXPECT_NE(falhaDe([&] { b.ecf.CarregaAliquotas(); }), nenhuma);
    EXPECT_EQ(b.ecf.AchaICMSIndice(QStringLiteral("T07"))->Aliquota, d("12.00"));
    // Once in the loading that failed and once in the reload that the lookup caused.
    EXPECT_EQ(b.emu.comandos().count("67019"), 2);

    EXPECT_EQ(falhaDe([&] { b.ecf.ProgramaAliquota(D(7), QLatin1Char('T'), QString()); }),
              (FalhaECF{QStringLiteral("EVOZaECFErro"),
                        QStringLiteral("ECF ICash só permite programação de Aliquotas em Estado de Intervenção técnica.")}));
}

TEST(VOZaECFICashTabelas, CodigoDoImposto)
{
    BancadaCupom b;
    const struct {
        const char* codigo;
        const char* reescrito;
        bool achada;
    } casos[] = {
        {"T7", "T12,00%", true},   {"TT07", "T12,00%", true}, {"T07", "T12,00%", true}, {"S3", "S05,00%", true},
        {"18", "T18,00%", true},   {"F", "F1     ", false},    {"I", "I1     ", false},  {"N", "N1     ", false},
        {"T9", "T09", false},
    };
    // A code may be a letter and slot, with or without zero or doubled letter, or a bare rate. T7
    // finds slot 7 and becomes T12,00%. T9 names an empty slot, so it is just put in two digits
    // and nothing is found.
    for (const auto& c : casos) {
        SCOPED_TRACE(c.codigo);
        // A fresh copy for each case, since the lookup rewrites the text it is given.
        QString codigo = QString::fromLatin1(c.codigo);
        b.emu.limparComandos();
        const TVOZaECFAliquota* a = b.ecf.AchaICMSAliquota(codigo);
        EXPECT_EQ(codigo, QString::fromLatin1(c.reescrito));
        EXPECT_EQ(a != nullptr, c.achada);
    }
    // F, I and N are never looked up: nothing sent after the table's first load.
    QString f = QStringLiteral("F");
    b.emu.limparComandos();
    b.ecf.AchaICMSAliquota(f);
    EXPECT_TRUE(b.emu.comandos().isEmpty());
}

TEST(VOZaECFICashTabelas, FormasEComprovantes)
{
    BancadaCupom b;
    // Changed after activation and still seen, because the tables are read on request and not when
    // the printer is activated.
    b.emu.estado().formasPagamento[1].total = d("12.34");
    b.emu.estado().naoFiscais[2] = {QStringLiteral("SANGRIA"), d("5"), 7};
    b.ecf.CarregaFormasPagamento();
    const TVOZaECFFormasPagamento& f = *b.ecf.FormasPagamento();
    ASSERT_EQ(f.Count(), 3);
    EXPECT_EQ(f[0]->Indice, QStringLiteral("01"));
    EXPECT_EQ(f[0]->Total, d("12.34"));
    EXPECT_FALSE(f[0]->PermiteVinculado);
    EXPECT_EQ(f[1]->Descricao, QStringLiteral("CARTAO"));
    EXPECT_TRUE(f[1]->PermiteVinculado);
    EXPECT_EQ(f[2]->Indice, QStringLiteral("04"));

    b.ecf.CarregaComprovantesNaoFiscais();
    const TVOZaECFComprovantesNaoFiscais& n = *b.ecf.ComprovantesNaoFiscais();
    ASSERT_EQ(n.Count(), 1);
    EXPECT_EQ(n[0]->Indice, QStringLiteral("02"));
    EXPECT_EQ(n[0]->Descricao, QStringLiteral("SANGRIA"));
    EXPECT_EQ(n[0]->Total, d("5"));
    EXPECT_EQ(n[0]->Contador, 7);

    // With slot 3 free among 1, 2 and 4, a new method takes slot 3, never 4 (the count plus one).
    b.emu.limparComandos();
    QString descricao = QStringLiteral("VALE");
    b.ecf.ProgramaFormaPagamento(descricao, true, QString());
    // The command holds the slot, the name in 15 characters and 1 when linked receipts are
    // allowed.
    EXPECT_TRUE(b.emu.comandos().contains("0A" "03" "VALE           " "1"));
    EXPECT_EQ(b.emu.estado().formasPagamento.value(4).descricao, QStringLiteral("TICKET"));
    EXPECT_EQ(b.ecf.AchaFPGIndice(QStringLiteral("03"))->Descricao, QStringLiteral("VALE"));
    // No gap: the next after the last.
    b.emu.limparComandos();
    // Slots 1 to 4 are now taken, so 05 is next. A description already in use does not stop it.
    b.ecf.ProgramaFormaPagamento(descricao, false, QString());
    EXPECT_TRUE(b.emu.comandos().contains("0A" "05" "VALE           " "0"));

    b.emu.limparComandos();
    descricao = QStringLiteral("REFORCO");
    b.ecf.ProgramaComprovanteNaoFiscal(descricao, QStringLiteral("-"), QString());
    // Slot 1 is free, as Sangria sits in slot 2. The kind is 2 for a minus sign and 1 when no sign
    // is given.
    EXPECT_EQ(b.emu.comandos().last(), "09" "01" "2" "REFORCO        ");
    // An index given by the caller is used as it is, even with slot 3 still free.
    b.ecf.ProgramaComprovanteNaoFiscal(descricao, QString(), QStringLiteral("05"));
    EXPECT_EQ(b.emu.comandos().last(), "09" "05" "1" "REFORCO        ");
}

}  // namespace tst_icash_cupom
