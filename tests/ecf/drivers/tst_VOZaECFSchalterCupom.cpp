// The Schalter sale road and tables on the emulated printer: each command as the printer received
// it, written as a literal of the command tables (newer 0xD0 and older 0xD6 items, the consumer's
// document, item and subtotal discounts, payments with and without an observation, the close and
// the cancellation in the payment phase), the rate, payment and voucher programming with the
// linked receipt's question, and the fiscal memory the sale left in the state file.
#include "BancadaSchalter.h"
#include "RespondedorTeste.h"

#include <Bytes.h>
#include <VOZaECFTabelas.h>
#include <VOZaECFTipos.h>

#include <gtest/gtest.h>

namespace tst_schalter_cupom {

using ecfteste::BancadaSchalter;
using ecfteste::falhaDe;
using ecfteste::FalhaECF;
using plat::Decimal;

QByteArray b(int n, char c = ' ')
{
    return QByteArray(n, c);
}

Decimal d(long long m, int e)
{
    return Decimal::deMantissa(m, e);
}

void prepara(BancadaSchalter& t)
{
    t.emu.estado().aliquotas[1] = {Decimal(18), false};
    t.emu.estado().formasPagamento[0] = {QStringLiteral("Dinheiro"), {}, false};
    t.emu.estado().formasPagamento[1] = {QStringLiteral("Cartao"), {}, false};
    t.ativar();
}

TEST(SchalterCupom, VendaNovaDoAberturaAoFechamento)
{
    BancadaSchalter t;
    prepara(t);
    t.ecf.SetOperador(QStringLiteral("ANA"));
    t.ecf.Consumidor()->AtribuiConsumidor(QStringLiteral("12345678901"), QString(), QString());
    t.ecf.AbreCupom();
    t.ecf.VendeItem(QStringLiteral("7891"), QStringLiteral("PAO"), QStringLiteral("01"), d(15, 1), d(2999, 3), {},
                    QStringLiteral("UN"), QStringLiteral("%"), QStringLiteral("D"), 0);
    t.ecf.VendeItem(QStringLiteral("2"), QStringLiteral("LEITE"), QStringLiteral("16"), Decimal(2), Decimal(5),
                    Decimal(10), QStringLiteral("UN"), QStringLiteral("%"), QStringLiteral("D"), 0);
    t.ecf.SubtotalizaCupom(d(-150, 2), {});
    t.ecf.EfetuaPagamento(QStringLiteral("00"), Decimal(5), {}, false, 0);
    t.ecf.EfetuaPagamento(QStringLiteral("01"), Decimal(10), "VISA", false, 0);
    t.ecf.FechaCupom({}, 0);
    const QList<QByteArray> esperado{
        QByteArray("\x01\x92"),
        "\x05  " + b(18) + "12345678901",
        "\xD0" + b(4) + QByteArray("7891").leftJustified(13) + " " + QByteArray("PAO").leftJustified(62) + "00001,5x" +
            "UN" + b(9) + "3000002999" + "01",
        "\xD0" + b(4) + QByteArray("2").leftJustified(13) + " " + QByteArray("LEITE").leftJustified(62) + "0000002x" +
            "UN" + b(9) + "2000000500" + "16",
        QByteArray("\xD3\x03\x20\x00", 4) + b(65) + "000000100",
        "\xD1 ",
        QByteArray("\xD9\x00\x00", 3) + QByteArray("Desconto:").leftJustified(25) + "0000000150",
        QByteArray("\xD5\x00\x00\x00", 4) + b(10) + "00" + "0000000500",
        QByteArray("\xD5\x00\x01\x00", 4) + b(10) + "01" + "0000001000",
        "nVISA" + b(44),
        "\x06  ANA     ",
        "\xEC" "107",
    };
    EXPECT_EQ(t.emu.executados(), esperado);
    EXPECT_TRUE(t.ecf.Consumidor()->Enviado());
    const auto e = t.arquivo();
    EXPECT_EQ(e.COO, 1);
    // 4.50 (1.5 x 2.999 rounded) at 18 %, 9.00 in F, less the 1.50 of the subtotal.
    EXPECT_EQ(e.totais.value(QStringLiteral("01")), d(450, 2));
    EXPECT_EQ(e.totais.value(QStringLiteral("F")), Decimal(9));
    EXPECT_EQ(e.descontos, d(250, 2));
    EXPECT_EQ(e.formasPagamento.value(1).total, Decimal(10));
    EXPECT_EQ(t.ecf.GetNumCupom(), QStringLiteral("000001"));
}

TEST(SchalterCupom, ComandosAntigosCNPJEChecagens)
{
    BancadaSchalter t("2.04");
    prepara(t);
    t.ecf.AbreCupom();
    t.ecf.VendeItem(QStringLiteral("1"), QStringLiteral("ARROZ"), QStringLiteral("01"), Decimal(2), d(123450, 2), {},
                    QStringLiteral("KG"), QStringLiteral("%"), QStringLiteral("D"), 0);
    EXPECT_BYTES(t.emu.executados().value(1), "\xD6" + QByteArray("1").leftJustified(10) +
                                                  QByteArray("ARROZ").leftJustified(48) + "     2,00" + "  1.234,50" +
                                                  "0000246900" + "01");
    EXPECT_EQ(falhaDe([&] {
                  t.ecf.VendeItem("1", "X", "01", Decimal(100000), Decimal(1), {}, "UN", "%", "D", 0);
              }),
              (FalhaECF{QStringLiteral("EVOZaECFCMDInvalido"), QStringLiteral("Quantidade deve ser inferior a 99999.")}));
    EXPECT_EQ(falhaDe([&] { t.ecf.VendeItem("1", "X", "01", Decimal(1), Decimal(1), Decimal(1), "UN", "$", "A", 0); }),
              (FalhaECF{QStringLiteral("EVOZaECFCMDInvalido"), QStringLiteral("ECF Schalter não permite Acréscimo por Item")}));
    EXPECT_EQ(t.emu.executados().size(), 2);

    // The CNPJ goes first, on the newer firmware.
    BancadaSchalter n;
    prepara(n);
    n.ecf.Consumidor()->AtribuiConsumidor(QStringLiteral("12345678000195"), QStringLiteral("JOSE"), QString());
    n.ecf.AbreCupom();
    EXPECT_BYTES(n.emu.executados().value(1), "\x05  " + QByteArray("12345678000195").leftJustified(18) + b(11));
    EXPECT_FALSE(n.ecf.Consumidor()->Enviado());
    // A discount in value.
    n.ecf.VendeItem("1", "X", "01", Decimal(2), Decimal(5), d(125, 2), "UN", "$", "D", 0);
    EXPECT_BYTES(n.emu.executados().last(), QByteArray("\xD3\x03\x20\x00", 4) + b(65) + "000000125");
}

TEST(SchalterCupom, CancelaNoPagamentoPagaORestoEmDinheiro)
{
    BancadaSchalter t;
    prepara(t);
    t.ecf.SetOperador(QStringLiteral("ANA"));
    t.ecf.AbreCupom();
    t.ecf.VendeItem("1", "X", "01", Decimal(1), Decimal(30), {}, "UN", "%", "D", 0);
    t.ecf.SubtotalizaCupom({}, {});
    t.ecf.EfetuaPagamento(QStringLiteral("01"), Decimal(10), {}, false, 0);
    t.emu.limparComandos();
    t.ecf.CancelaCupom(0);
    const QList<QByteArray> c = t.emu.executados();
    // The rest paid in cash with its note, the receipt closed, the last receipt cancelled.
    const QList<QByteArray> esperado{
        QByteArray("\xD5\x00\x01\x00", 4) + b(10) + "00" + "0000002000",
        "nCUPOM SERA CANCELADO" + b(28),
        "\x06  ANA     ",
        "\xC7  ANA     ",
        "\xEC" "107",
    };
    EXPECT_EQ(c, esperado);
    const auto e = t.arquivo();
    EXPECT_EQ(e.cancelamentos, Decimal(30));
    EXPECT_EQ(e.totais.value(QStringLiteral("01")), Decimal());
    EXPECT_FALSE(t.ecf.EmPagamento());
    EXPECT_EQ(t.ecf.GetEstado(), estLivre);
}

TEST(SchalterTabelas, CargaProgramacaoEVinculado)
{
    BancadaSchalter t;
    for (int i = 0; i < 4; ++i)
        t.emu.estado().aliquotas[i] = {Decimal(7 + i), false};
    t.emu.estado().formasPagamento[0] = {QStringLiteral("Dinheiro"), {}, false};
    t.emu.estado().formasPagamento[1] = {QStringLiteral("Cheque"), {}, true};
    t.ativar();
    t.ecf.CarregaAliquotas();
    EXPECT_EQ(t.ecf.Aliquotas()->Count(), 4);
    t.ecf.ProgramaAliquota(Decimal(18), QLatin1Char('t'), QString());
    EXPECT_BYTES(t.emu.executados().last(), QByteArray::fromHex("22 30 34 54 31 38 30 30"));
    QString t01 = QStringLiteral("T1");
    EXPECT_NE(t.ecf.AchaICMSAliquota(t01), nullptr);

    t.ecf.CarregaFormasPagamento();
    EXPECT_EQ(t.ecf.FormasPagamento()->Count(), 2);
    EXPECT_TRUE(t.ecf.AchaFPGIndice(QStringLiteral("01"))->PermiteVinculado);

    testsupport::RespondedorTeste respostas;
    for (plat::Resposta r : {plat::Resposta::Nao, plat::Resposta::Cancelar}) {
        respostas.responderProxima(r);
        QString desc = QStringLiteral("Cartao");
        EXPECT_EQ(falhaDe([&] { t.ecf.ProgramaFormaPagamento(desc, true, QString()); }),
                  (FalhaECF{QStringLiteral("EVOZaECFErro"), QStringLiteral("Programaçao de Comprovante não Fiscal cancelada")}));
    }
    respostas.responderProxima(plat::Resposta::Sim);
    QString desc = QStringLiteral("Cartao");
    t.ecf.ProgramaFormaPagamento(desc, true, QStringLiteral("02"));
    EXPECT_TRUE(respostas.mensagens().last().texto.startsWith(
        QStringLiteral("Atenção. Você irá criar um vinculo entre:\r\nForma de Pagamento: Cartao")));
    EXPECT_BYTES(t.emu.executados().last(), "#00" + QByteArray("Cartao").leftJustified(20) + b(20) + "NNNNS" + "02");
    t.ecf.CarregaComprovantesNaoFiscais();
    EXPECT_EQ(t.ecf.ComprovantesNaoFiscais()->Count(), 1);
    EXPECT_EQ(t.ecf.AchaCNFIndice(QStringLiteral("00"))->FormaPagamento, QStringLiteral("02"));

    // An empty type: D, A and C, tied to nothing; V00 ties to cash without asking.
    QString nf = QStringLiteral("Sangria");
    t.ecf.ProgramaComprovanteNaoFiscal(nf, QString(), QString());
    EXPECT_BYTES(t.emu.executados().last(), "#01" + QByteArray("Sangria").leftJustified(20) + b(20) + "SSSNN" + "-1");
    nf = QStringLiteral("Troco");
    t.ecf.ProgramaComprovanteNaoFiscal(nf, QStringLiteral("V00"), QString());
    EXPECT_BYTES(t.emu.executados().last(), "#02" + QByteArray("Troco").leftJustified(20) + b(20) + "NNNNS" + "00");
}

TEST(SchalterCupom, CacheDaLeituraXEAberturaSemResposta)
{
    BancadaSchalter t;
    prepara(t);
    t.ecf.GetVendaBruta();
    t.ecf.GetTotalDescontos();
    EXPECT_EQ(t.emu.comandos().count(QByteArray("\x12 ")), 1);
    t.ecf.Consumidor()->AtribuiConsumidor(QStringLiteral("12345678901"), QString(), QString());
    // The document taken without an answer: the opening waits until the printer answers again.
    t.emu.roteirizar(QByteArray("\x05"), ecfteste::EmuladorECF::RespostaRoteiro::mudo());
    t.ecf.AbreCupom();
    t.ecf.VendeItem("1", "X", "01", Decimal(1), Decimal(3), {}, "UN", "%", "D", 0);
    EXPECT_EQ(t.ecf.GetVendaBruta(), Decimal());
    EXPECT_EQ(t.emu.comandos().count(QByteArray("\x12 ")), 2);
    t.ecf.CancelaCupom(0);
}

TEST(SchalterCupom, AberturaComImpressoraMudaTermina)
{
    BancadaSchalter t;
    prepara(t);
    // A printer that stays silent after the consumer's document ends the opening after the
    // time-out (3 s at least) with the last error, instead of holding the sale.
    t.ecf.Consumidor()->AtribuiConsumidor(QStringLiteral("12345678901"), QString(), QString());
    t.emu.roteirizar(QByteArray("\x05"), ecfteste::EmuladorECF::RespostaRoteiro::mudo());
    t.emu.roteirizar(QByteArray("\xE0"), ecfteste::EmuladorECF::RespostaRoteiro::mudo(), 1, 3);
    EXPECT_EQ(falhaDe([&] { t.ecf.AbreCupom(); }).classe, QStringLiteral("EVOZaECFTimeOut"));
}

TEST(SchalterCupom, FimDaImpressaoEUltimoItem)
{
    BancadaSchalter t;
    prepara(t);
    t.ecf.AbreCupom();
    t.ecf.VendeItem("1", "X", "01", Decimal(1), Decimal(3), {}, "UN", "%", "D", 0);
    t.ecf.VendeItem("2", "Y", "01", Decimal(1), Decimal(4), {}, "UN", "%", "D", 0);
    // The whole 8-byte reply of 0xE8 is read: the item number stands at 6-8.
    EXPECT_EQ(t.ecf.GetNumUltItem(), 2);
    // A lone status byte in its place ends the reading at once, as an error.
    t.emu.roteirizar(QByteArray("\xE8"), ecfteste::EmuladorECF::RespostaRoteiro::com(QByteArray(1, char(69))));
    EXPECT_EQ(falhaDe([&] { t.ecf.GetNumUltItem(); }),
              ecfteste::ErroSchalter(QStringLiteral("Cabeçalho de Venda ainda não foi impresso")));

    // Printing: the first end-of-printing poll goes unanswered for its ten packets of 100 ms (within
    // a TimeOut of 2 s), the next one ends the wait.
    t.ecf.SetTimeOut(2);
    t.emu.pollsImpressao(1);
    t.emu.limparComandos();
    t.ecf.SubtotalizaCupom({}, {});
    EXPECT_EQ(t.emu.comandos(), (QList<QByteArray>{"\xD1 ", "\xDF  ", "\xDF  "}));
    EXPECT_TRUE(t.ecf.EmPagamento());
    EXPECT_EQ(t.ecf.GetEstado(), estPagamento);
}

}  // namespace tst_schalter_cupom
