// The Yanco receipt on the emulated printer: the item, its discounts and the subtotal byte for byte,
// the amount paid in "VOZaECFYanco.ini" across driver objects, the tax-code rewrites, the rate and
// payment slots of the configuration block, the state by the status bytes, and the clock read
// across midnight. Command texts are written by hand from the protocol's tables.
#include "BancadaYanco.h"

#include <QFile>

namespace tst_yanco_cupom {

using ecfteste::FalhaECF;
using ecfteste::falhaDe;
using namespace yancoteste;
using D = plat::Decimal;

// Builds the amount from its decimal text, so the values compared below do not pass through a
// binary double.
D d(const char* t)
{
    return D::deTexto(QString::fromLatin1(t));
}

// Follows one receipt from opening to closing. The steps depend on each other: the payments cover
// the subtotal, 15.75 - 0.25 = 15.50, and the state file is checked before and after the close.
TEST(CupomYanco, ItensDescontosSubtotalEPagamentos)
{
    BancadaYanco b;
    b.ativar();
    b.ecf.AbreCupom();
    // A 16-digit code cut to 13; 2 at 1.50.
    b.ecf.VendeItem(QStringLiteral("7891234567890123"), QStringLiteral("CAFE"), QStringLiteral("01"), D(2), d("1.50"),
                    D(), QStringLiteral("UN"), QStringLiteral("%"), QStringLiteral("D"), 0);
    b.ecf.VendeItem(QStringLiteral("2"), QStringLiteral("PAO DE QUEIJO"), QStringLiteral("01"), D(1), d("10.00"),
                    D(10), QStringLiteral("UN"), QStringLiteral("%"), QStringLiteral("D"), 0);
    b.ecf.VendeItem(QStringLiteral("3"), QStringLiteral("SUCO"), QStringLiteral("14"), D(1), d("5.00"), d("1.25"),
                    QStringLiteral("UN"), QStringLiteral("$"), QStringLiteral("D"), 0);
    const QList<QByteArray> c = b.emu.comandos();
    // One opening, three items and two discounts. Each item discount is a command of its own, sent
    // right after its item, and the first item has none.
    ASSERT_EQ(c.size(), 6);
    EXPECT_EQ(c[0], "130");
    // Amounts and quantities go out in thousandths, zero-padded: 1.50 becomes 000001500, the
    // quantity 2 becomes 0002000 and the total 3.00 becomes 000000003000. The item number takes
    // the first four characters of the 30-character description.
    EXPECT_EQ(c[1], QByteArray("14") + "7891234567890" + "001 CAFE                      " + "000001500" + "0002000" +
                        "000000003000" + "01" + "0");
    // Offset 15 skips the two-character command and the 13-character code, landing on the item
    // number that the driver counts itself.
    EXPECT_EQ(c[2].mid(2 + 13, 4), "002 ");
    // A percentage leaves the value field at zero and travels in hundredths, so 10 % is 1000 with
    // a final 1. The value discount of c[5] does the opposite: 1.25 is 000000001250, the
    // percentage is zero and the final digit is 0.
    EXPECT_EQ(c[3], "18" "000000000000" "1000" "1");
    EXPECT_EQ(c[4].mid(15, 30), "003 SUCO                      ");
    EXPECT_EQ(c[5], "18" "000000001250" "0000" "0");

    // 10 % off the second item, 1.25 off the third: 3 + 9 + 3.75.
    EXPECT_EQ(b.ecf.GetSubtotal(), d("15.75"));
    b.emu.limparQuadros();
    b.ecf.SubtotalizaCupom(d("-0.25"), {});
    // The repeated call sends nothing, so the discount is not taken twice. The value field here
    // has 13 digits, one more than in the item discount.
    b.ecf.SubtotalizaCupom(d("-0.25"), {});
    EXPECT_EQ(b.emu.comandos(), QList<QByteArray>{"1B" "0000000000250" "0000" "0"});
    EXPECT_EQ(b.ecf.GetEstado(), estPagamento);

    b.ecf.EfetuaPagamento(QStringLiteral("01"), d("10.00"), {}, false, 0);
    b.ecf.EfetuaPagamento(QStringLiteral("02"), d("5.50"), {}, false, 0);
    // Skips the subtotal and the status query made by GetEstado just above. A payment is its
    // two-digit slot and the amount in thousandths.
    EXPECT_EQ(b.emu.comandos().mid(2, 2), (QList<QByteArray>{"1501" "0000000010000", "1502" "0000000005500"}));
    // The amount is written with a decimal comma and without trailing zeros.
    EXPECT_TRUE(b.ini().contains("TotalPago=15,5")) << b.ini().toStdString();
    EXPECT_EQ(b.ecf.GetTotalPago(), d("15.5"));
    {
        // The amount paid survives the driver object.
        TVOZaECFYanco outro(&b.dono);
        // This second driver is not activated, so the amount can only come from what was stored,
        // not from the printer.
        EXPECT_EQ(outro.GetTotalPago(), d("15.5"));
    }
    b.ecf.FechaCupom("Obrigado\nvolte sempre", 0);
    // The line break is dropped with no space in its place, and the 20 characters left are padded
    // to the fixed 168.
    EXPECT_EQ(b.emu.comandos().last(), "1600" + QByteArray("Obrigadovolte sempre").leftJustified(168, ' '));
    // Closing resets the stored amount; otherwise the next receipt would start with 15.50 already
    // paid.
    EXPECT_TRUE(b.ini().contains("TotalPago=0")) << b.ini().toStdString();
    EXPECT_EQ(b.emu.documento(), '1');
    // The rate totals are net of item discounts, 3 + 9 = 12, but the 0.25 taken off the subtotal
    // is not spread over them.
    EXPECT_EQ(b.emu.estado().totais.value(QStringLiteral("01")), d("12"));
    EXPECT_EQ(b.emu.estado().totais.value(QStringLiteral("14")), d("3.75"));
}

TEST(CupomYanco, ArquivoDeEstadoComPontoOuIlegivel)
{
    // Both decimal separators are accepted. A text that is not a number, or a missing key, counts
    // as nothing paid instead of raising an error.
    const struct {
        QByteArray conteudo;
        const char* pago;
    } casos[] = {
        {"[Variaveis]\r\nTotalPago=15.5\r\n", "15.5"},
        {"[Variaveis]\r\nTotalPago=7,25\r\n", "7.25"},
        {"[Variaveis]\r\nTotalPago=quinze\r\n", "0"},
        {"[Outra]\r\nX=1\r\n", "0"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.conteudo.constData());
        QTemporaryDir tmp;
        Pasta pasta(tmp.path());
        QFile f(tmp.filePath(QStringLiteral("VOZaECFYanco.ini")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.conteudo);
        // Closing flushes the buffered text to disk before the driver reads it.
        f.close();
        ecfteste::DonoECFTeste dono;
        TVOZaECFYanco ecf(&dono);
        EXPECT_EQ(ecf.GetTotalPago(), d(c.pago));
    }
}

TEST(CupomYanco, RecusasNaoMudamOCupom)
{
    BancadaYanco b;
    b.ativar();
    EXPECT_EQ(falhaDe([&] {
                  b.ecf.VendeItem(QStringLiteral("1"), QStringLiteral("X"), QStringLiteral("01"), D(10000), D(1), D(), {}, {}, {}, 0);
              }),
              (FalhaECF{QStringLiteral("EVOZaECFCMDInvalido"), QStringLiteral("Quantidade deve ser inferior a 9999.")}));
    // The driver refuses the quantity by itself, before any frame goes out.
    EXPECT_TRUE(b.emu.quadros().isEmpty());

    // An item without a receipt is refused by the printer; the item number does not move.
    EXPECT_EQ(falhaDe([&] {
                  b.ecf.VendeItem(QStringLiteral("1"), QStringLiteral("X"), QStringLiteral("01"), D(1), D(1), D(), {}, {}, {}, 0);
              }),
              erroYanco(QStringLiteral("Função não permitida sem inicio de operação Fiscal")));
    EXPECT_FALSE(b.ecf.EmVenda());
    b.ecf.AbreCupom();
    b.ecf.VendeItem(QStringLiteral("1"), QStringLiteral("X"), QStringLiteral("01"), D(1), D(4), D(), {}, {}, {}, 0);
    // A zero subtotal still enters the payment phase, so the refusal below concerns slot 09 and
    // not the order of the commands.
    b.ecf.SubtotalizaCupom(D(), {});
    // A refused payment adds nothing to the amount paid.
    EXPECT_EQ(falhaDe([&] { b.ecf.EfetuaPagamento(QStringLiteral("09"), D(4), {}, false, 0); }),
              erroYanco(QStringLiteral("Campo numérico inválido")));
    EXPECT_EQ(b.ecf.GetTotalPago(), D());

    // Cancelled in the payment phase: the next receipt starts free, with its subtotal sent.
    b.ecf.CancelaCupom(0);
    // A receipt still open is cancelled with 1D. Using value() gives an empty array instead of an
    // assertion if fewer commands came.
    EXPECT_EQ(b.emu.comandos().value(b.emu.comandos().size() - 3), "1D");
    EXPECT_EQ(b.ecf.GetEstado(), estLivre);
    EXPECT_TRUE(b.ecf.TestaPodeAbrirCupom());
    b.ecf.AbreCupom();
    b.ecf.VendeItem(QStringLiteral("1"), QStringLiteral("X"), QStringLiteral("01"), D(1), D(4), D(), {}, {}, {}, 0);
    b.emu.limparQuadros();
    b.ecf.SubtotalizaCupom(D(1), {});
    // The cancelled receipt had already sent its subtotal. If that were remembered, this call
    // would be skipped like a repeated one. A surcharge of 1.00 ends in 2, where a discount ends
    // in 0.
    EXPECT_EQ(b.emu.comandos(), QList<QByteArray>{"1B" "0000000001000" "0000" "2"});
}

TEST(CupomYanco, CodigosTributarios)
{
    BancadaYanco b;
    b.ativar();
    const struct {
        const char* entrada;
        const char* saida;
    } casos[] = {{"F1", "14"}, {"I1", "15"}, {"N", "16"}, {"T3", "03"}, {"T12", "12"}, {"18,00", "01"}, {"7", "03"}};
    for (const auto& c : casos) {
        // The code is rewritten in place, so the result is read from the argument.
        QString t = QString::fromLatin1(c.entrada);
        b.ecf.AchaICMSAliquota(t);
        EXPECT_EQ(t, QString::fromLatin1(c.saida)) << c.entrada;
    }
    QString t = QStringLiteral("25,00");
    EXPECT_EQ(falhaDe([&] { b.ecf.AchaICMSAliquota(t); }).mensagem, QStringLiteral("Aliquota não encontrada: 25,00"));
}

TEST(CupomYanco, TabelasDoBlocoDeConfiguracao)
{
    BancadaYanco b;
    b.emu.estado().aliquotas.clear();
    b.emu.estado().aliquotas.insert(3, {d("18.00"), false});
    b.emu.estado().formasPagamento.clear();
    b.emu.estado().formasPagamento.insert(1, {QStringLiteral("Dinheiro"), D(), false});
    // A slot holding only spaces is left out of the list, yet slot 5 keeps its index 05 although
    // it becomes the second entry.
    b.emu.estado().formasPagamento.insert(4, {QStringLiteral("   "), D(), false});
    b.emu.estado().formasPagamento.insert(5, {QStringLiteral("Cheque"), D(), false});
    b.ativar();
    b.ecf.CarregaAliquotas();
    ASSERT_EQ(b.ecf.Aliquotas()->Count(), 1);
    EXPECT_EQ((*b.ecf.Aliquotas())[0]->Indice, QStringLiteral("03"));
    EXPECT_EQ((*b.ecf.Aliquotas())[0]->Aliquota, d("18"));
    b.ecf.CarregaFormasPagamento();
    ASSERT_EQ(b.ecf.FormasPagamento()->Count(), 2);
    EXPECT_EQ((*b.ecf.FormasPagamento())[0]->Indice, QStringLiteral("01"));
    EXPECT_EQ((*b.ecf.FormasPagamento())[1]->Indice, QStringLiteral("05"));
    EXPECT_EQ((*b.ecf.FormasPagamento())[1]->Descricao, QStringLiteral("Cheque"));
    // The rate totals by the rate's place in the list: "34054" for the first.
    b.emu.limparQuadros();
    b.ecf.LerTotaisAliquota();
    EXPECT_EQ(b.emu.comandos(), QList<QByteArray>{"34054"});
    EXPECT_EQ(b.ecf.GetNumCRZ(), QStringLiteral("0000"));
    EXPECT_EQ(b.ecf.GetNumCRO(), QStringLiteral("0001"));
}

TEST(CupomYanco, EstadoPelosBytesDoStatus)
{
    // Builds a 50-byte status filled with '0', where byte 2 carries the day and byte 10 the
    // document.
    const auto status = [](char dia, char doc) {
        QByteArray s(50, '0');
        s[2] = dia;
        s[10] = doc;
        return s;
    };
    // An open document outranks day '4', which alone means blocked: '4' with document '4' is the
    // payment phase. Document '1' is a closed receipt, so '3' still asks for the X reading.
    const struct {
        char dia, doc;
        TVOZaECFEstado estado;
    } casos[] = {
        {'2', '0', estLivre},    {'3', '0', estRequerX},    {'4', '0', estBloqueada}, {'9', '0', estDesconhecido},
        {'2', '2', estVenda},    {'4', '4', estPagamento},  {'3', '1', estRequerX},
    };
    BancadaYanco b;
    EXPECT_EQ(b.ecf.GetEstado(), estNaoInicializada);
    // Before activation the state is answered without sending a frame.
    EXPECT_TRUE(b.emu.quadros().isEmpty());
    b.ativar();
    for (const auto& c : casos) {
        b.emu.responderDados("25", status(c.dia, c.doc));
        EXPECT_EQ(b.ecf.GetEstado(), c.estado) << c.dia << c.doc;
    }
    b.emu.responderDados("25", status('2', '0').replace(6, 1, "0").replace(8, 1, "1"));
    EXPECT_TRUE(b.ecf.GetGavetaAberta());
    EXPECT_FALSE(b.ecf.GetPoucoPapel());
}

TEST(CupomYanco, RelogioAtravessandoAMeiaNoite)
{
    BancadaYanco b;
    b.ativar();
    // Replies to the same command are used in the order queued. The date is read on both sides of
    // the time; as it changed from 19 to 20, the time is read again, since 23:59 belongs to the
    // old day. The V after the time is not part of it.
    b.emu.responderDados("34071", "19/12/26");
    b.emu.responderDados("34070", "23:59");
    b.emu.responderDados("34071", "20/12/26");
    b.emu.responderDados("34070", "00:00V");
    EXPECT_EQ(b.ecf.GetDataHora(), QDateTime(QDate(2026, 12, 20), QTime(0, 0)));
    EXPECT_EQ(b.emu.comandos(), (QList<QByteArray>{"34071", "34070", "34071", "34070"}));

    b.emu.limparQuadros();
    b.emu.responderDados("34071", "  20/12/26");
    b.emu.responderDados("34070", "14:05");
    b.emu.responderDados("34071", "20/12/26");
    EXPECT_EQ(b.ecf.GetDataHora(), QDateTime(QDate(2026, 12, 20), QTime(14, 5)));
    // The leading spaces do not count as a change of date, so no second reading of the time is
    // made.
    EXPECT_EQ(b.emu.comandos().size(), 3);

    b.emu.responderDados("34071", "99/99/99");
    EXPECT_EQ(falhaDe([&] { b.ecf.GetDataHora(); }), erroYanco(QStringLiteral("Resposta inválida: 99/99/99")));
    // The movement date is the last six bytes of the status, from offset 44, and the error quotes
    // just that field.
    b.emu.responderDados("25", QByteArray(44, '0') + "XX1226");
    EXPECT_EQ(falhaDe([&] { b.ecf.GetDataMovimento(); }), erroYanco(QStringLiteral("Resposta inválida: XX1226")));
    b.emu.responderDados("34070", "12:00V");
    EXPECT_TRUE(b.ecf.GetHorarioVerao());
}

}  // namespace tst_yanco_cupom
