// The ECF route on the emulated Urano printer and the test database: a closed sale with items at
// two rates and exempt, not taxed and substituted ones, a discount and two payments, issued and
// then cancelled; the printer's state file afterwards (payment methods past an empty first
// position); a printer silent at the last payment leaving the sale not recorded as printed; the
// fiscal menu's documents through the component (a withdrawal and a supply by description, a
// managerial report, the X and the Z with the state file afterwards); and a card paid through the
// fake TEF manager printing its voucher in the linked receipt.
#include "CartaoTEF.h"
#include "FixtureECF.h"

#include <EmuladorUrano.h>
#include <Relogio.h>
#include <RelogioSemPausas.h>
#include <RespondedorTeste.h>

#include <algorithm>

namespace {

using D = plat::Decimal;

D d(const char* t)
{
    return D::deTexto(QString::fromLatin1(t));
}

class EmissaoUrano : public testsupport::EmissaoECF {
public:
    void SetUp() override
    {
        EmissaoECF::SetUp();
        // The printer's 300 ms before every read, and the other pauses, pass at once.
        relogioAnterior = plat::DefinirRelogio(&relogio);
        // The Bematech printer of the common set-up gives way to a Urano one on the same port,
        // whose hardware handshake finds its lines on (a pseudo-terminal has none).
        emu.reset();
        inteiro("CBECFMODELO", int(ecfUrano));
        TVOZaDevice::DefinirLinhasModemAtivasPadrao(true);
        ecfteste::EstadoFiscalEmulado e;
        e.aliquotas[0] = {d("18.00"), false};
        e.aliquotas[1] = {d("12.00"), false};
        // The route's payment codes 1 to 3; position 0 left empty.
        e.formasPagamento[1] = {QStringLiteral("Dinheiro"), D(), false};
        e.formasPagamento[2] = {QStringLiteral("Cartao"), D(), false};
        e.formasPagamento[3] = {QStringLiteral("Ticket"), D(), false};
        e.naoFiscais[0] = {QStringLiteral("SANGRIA"), D(), 0};
        e.naoFiscais[1] = {QStringLiteral("SUPRIMENTO"), D(), 0};
        e.gravar(arquivo());
        urano = std::make_unique<ecfteste::EmuladorUrano>(kCOM, arquivo());
    }
    void TearDown() override
    {
        urano.reset();
        TVOZaDevice::DefinirLinhasModemAtivasPadrao(false);
        EmissaoECF::TearDown();
        plat::DefinirRelogio(relogioAnterior);
    }
    QString arquivo() const { return pasta.filePath(QStringLiteral("urano.estado")); }
    ecfteste::EstadoFiscalEmulado estadoUrano() const
    {
        ecfteste::EstadoFiscalEmulado e;
        e.carregar(arquivo());
        return e;
    }
    // The receipt's commands as the printer carried them out (registers and queries are not).
    std::vector<QByteArray> cupom() const { return urano->executados(); }

    testsupport::RelogioSemPausas relogio;
    plat::IRelogio* relogioAnterior = nullptr;
    std::unique_ptr<ecfteste::EmuladorUrano> urano;
};

TEST_F(EmissaoUrano, VendaEmitidaECancelada)
{
    criarVenda(1, {{1, "2", "10.00"}, {7, "1", "6.00"}, {2, "1", "3.00"}, {3, "1", "5.00"}, {4, "1", "8.00"}},
               {{3, "20.00"}, {1, "10.00"}}, "2.00");
    ASSERT_EQ(emitir(1), "true");

    const auto c = cupom();
    ASSERT_GE(c.size(), 9u);
    EXPECT_EQ(c[0], "00XXXXX");
    // The rate code at 98-99 of each item: 18 %, 12 %, exempt, not taxed, substituted.
    const char* codigos[] = {"00", "01", "17", "18", "16"};
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(c[size_t(1 + i)].startsWith("01")) << c[size_t(1 + i)].constData();
        EXPECT_EQ(c[size_t(1 + i)].mid(97, 2), QByteArray(codigos[i])) << c[size_t(1 + i)].constData();
    }
    EXPECT_EQ(c[1].mid(15, 17), QByteArray("REFRIGERANTE LATA"));
    EXPECT_EQ(c[1].mid(81, 16), QByteArray("0000002000000500"));
    EXPECT_EQ(c[6], "100" + QByteArray(10, ' ') + "0000000200XXXXX");
    EXPECT_EQ(c[7].left(4), QByteArray("0403"));
    EXPECT_EQ(c[7].mid(21, 11), QByteArray("00000002000"));
    EXPECT_EQ(c[8].left(4), QByteArray("0401"));
    EXPECT_TRUE(c.back().startsWith("050")) << c.back().constData();

    // The printer's memory: COO + 1, the day's totals by rate and by payment method.
    const auto e = estadoUrano();
    EXPECT_EQ(e.COO, 1);
    EXPECT_EQ(e.estado, estLivre);
    EXPECT_EQ(e.totais.value(QStringLiteral("00")), d("10.00"));
    EXPECT_EQ(e.totais.value(QStringLiteral("01")), d("6.00"));
    EXPECT_EQ(e.totais.value(QStringLiteral("I1")), d("3.00"));
    EXPECT_EQ(e.totais.value(QStringLiteral("N1")), d("5.00"));
    EXPECT_EQ(e.totais.value(QStringLiteral("F1")), d("8.00"));
    EXPECT_EQ(e.descontos, d("2.00"));
    EXPECT_EQ(e.grandeTotal, d("30.00"));
    EXPECT_EQ(e.formasPagamento.value(3).total, d("20.00"));
    EXPECT_EQ(e.formasPagamento.value(1).total, d("10.00"));
    EXPECT_EQ(coluna(1, "numero_cupom"), "1");
    EXPECT_EQ(coluna(1, "ecf_numero_serie"), "UR0105000000012345");

    // The receipt is this printer's last document: it is cancelled.
    urano->limparComandos();
    GerarECF g;
    ASSERT_TRUE(g.Cancelar(1, 1)) << g.mensagem.toStdString();
    EXPECT_EQ(cupom().back().left(3), QByteArray("081"));
    EXPECT_EQ(estadoUrano().COO, 2);
    EXPECT_EQ(estadoUrano().cancelamentos, d("30.00"));
}

TEST_F(EmissaoUrano, ImpressoraMudaNoUltimoPagamentoNaoFicaImpressa)
{
    // The shortest time-out that shows the silence (the close itself waits at least 10 s, so the
    // printer falls silent at the last payment).
    inteiro("edECFTimeOut", 1);
    testsupport::RespondedorTeste resp;
    resp.esperar(10);
    criarVenda(1, {{1, "1", "10.00"}}, {{3, "4.00"}, {1, "6.00"}});
    urano->roteirizar("0401", ecfteste::EmuladorECF::RespostaRoteiro::mudo());
    const std::string r = emitir(1);
    EXPECT_EQ(r.rfind("false Erro : ", 0), 0u) << r;
    EXPECT_NE(r.find("Impressora Urano não está respondendo"), std::string::npos) << r;
    EXPECT_EQ(coluna(1, "numero_cupom"), "-");
    // The receipt left open was cancelled, nothing went into the day's totals.
    const auto e = estadoUrano();
    EXPECT_EQ(e.estado, estLivre);
    EXPECT_EQ(e.grandeTotal, D());
    EXPECT_EQ(e.cancelamentos, d("10.00"));
}

TEST_F(EmissaoUrano, DocumentosDoComponenteEReducaoZ)
{
    criarVenda(1, {{1, "1", "10.00"}}, {{1, "10.00"}});
    ASSERT_EQ(emitir(1), "true");
    GerarECF g;
    g.FVOZaECF->Sangria(d("15.00"), "RETIRADA");
    g.FVOZaECF->Suprimento(d("50.00"), "TROCO");
    urano->limparComandos();
    g.FVOZaECF->RelatorioGerencial({QStringLiteral("FECHAMENTO DO CAIXA")});
    // The report's one line in its block, then its close.
    const auto r = cupom();
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0], "06" + QByteArray("FECHAMENTO DO CAIXA").leftJustified(48, ' ') + QByteArray(432, '\0') + "XXXXX");
    EXPECT_EQ(r[1].left(2), QByteArray("12"));
    g.FVOZaECF->LeituraX();
    const auto antes = estadoUrano();
    EXPECT_EQ(antes.naoFiscais.value(0).total, d("15.00"));
    EXPECT_EQ(antes.naoFiscais.value(1).total, d("50.00"));
    EXPECT_EQ(antes.estado, estLivre);
    g.FVOZaECF->ReducaoZ();
    EXPECT_EQ(cupom().back(), "111XXXXX");

    const auto e = estadoUrano();
    EXPECT_EQ(e.CRZ, antes.CRZ + 1);
    EXPECT_TRUE(e.totais.isEmpty());
    EXPECT_EQ(e.vendaBruta, D());
    EXPECT_EQ(e.naoFiscais.value(0).total, D());
    EXPECT_EQ(e.formasPagamento.value(1).total, D());
    EXPECT_EQ(e.grandeTotal, antes.grandeTotal);
    EXPECT_EQ(e.grandeTotal, d("10.00"));
    EXPECT_FALSE(e.diaMovimento.isValid());
    EXPECT_TRUE(e.outros.contains(QStringLiteral("Urano.MF.0001")));
}

// A card through the TEF manager: the receipt paid with it, its voucher in the linked receipt
// ("4400000001XXXXX", its lines in "06" blocks, closed with "12"), the printer free afterwards.
using CartaoUrano = testsupport::CartaoTEF<EmissaoUrano>;

TEST_F(CartaoUrano, CartaoImprimeComprovanteVinculado)
{
    criarVenda(50, {{1, "1", "30.00"}}, {{2, "30.00"}});
    urano->limparComandos();
    ASSERT_TRUE(emitirComCartao(50));
    const auto c = cupom();
    const auto abre = std::find(c.begin(), c.end(), QByteArray("4400000001XXXXX"));
    ASSERT_NE(abre, c.end());
    const auto linha =
        std::find_if(abre, c.end(), [](const QByteArray& x) { return x.startsWith("06") && x.contains("CARTAO 777"); });
    ASSERT_NE(linha, c.end());
    EXPECT_TRUE(std::any_of(linha, c.end(), [](const QByteArray& x) { return x.startsWith("12"); }));
    const auto e = estadoUrano();
    EXPECT_EQ(e.formasPagamento.value(2).total, d("30.00"));
    EXPECT_EQ(e.estado, estLivre);
    EXPECT_EQ(coluna(50, "tipofiscal"), "ECF");
}

}  // namespace
