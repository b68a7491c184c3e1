// The ECF route on the emulated Schalter printer and the test database, on both firmwares: a closed
// sale with items at two rates and exempt, not taxed and substituted ones, a discount and two
// payments, issued and cancelled, and the printer's state file afterwards; a printer silent at the
// close leaves the sale not recorded as printed; the fiscal menu's documents through the component: a
// linked receipt of a card payment, a withdrawal and a supply by description, a managerial report, the
// X and the Z with the state file afterwards. On the newer firmware a card paid through the fake TEF
// manager prints its voucher in the linked receipt of its payment.
#include "CartaoTEF.h"
#include "FixtureECF.h"

#include <EmuladorSchalter.h>
#include <RespondedorTeste.h>

namespace {

using D = plat::Decimal;

D d(const char* t)
{
    return D::deTexto(QString::fromLatin1(t));
}

class EmissaoSchalter : public testsupport::EmissaoECF, public ::testing::WithParamInterface<const char*> {
public:
    void SetUp() override
    {
        EmissaoECF::SetUp();
        // The Bematech printer of the common set-up gives way to a Schalter one on the same port.
        emu.reset();
        inteiro("CBECFMODELO", int(ecfSchalter));
        inteiro("CBECFHANDSHAKING", int(hsNenhum));
        ecfteste::EstadoFiscalEmulado e;
        e.aliquotas[1] = {d("18.00"), false};
        e.aliquotas[2] = {d("12.00"), false};
        e.formasPagamento[0] = {QStringLiteral("Dinheiro"), D(), false};
        e.formasPagamento[1] = {QStringLiteral("Dinheiro"), D(), false};
        e.formasPagamento[3] = {QStringLiteral("Ticket"), D(), false};
        e.gravar(arquivo());
        schalter = std::make_unique<ecfteste::EmuladorSchalter>(kCOM, arquivo(), GetParam());
        // The older firmware's payment table holds cash alone, at index 00.
        if (!novo())
            executar(QStringLiteral("update formapgto set codigo_ecf = 0 where for_001 in (1, 3)"));
    }
    void TearDown() override
    {
        schalter.reset();
        EmissaoECF::TearDown();
    }
    QString arquivo() const { return pasta.filePath(QStringLiteral("schalter.estado")); }
    ecfteste::EstadoFiscalEmulado estado() const
    {
        ecfteste::EstadoFiscalEmulado e;
        e.carregar(arquivo());
        return e;
    }
    bool novo() const { return QByteArray(GetParam()) == "3.10"; }

    std::unique_ptr<ecfteste::EmuladorSchalter> schalter;
};

TEST_P(EmissaoSchalter, VendaEmitidaECancelada)
{
    criarVenda(1, {{1, "2", "10.00"}, {7, "1", "6.00"}, {2, "1", "3.00"}, {3, "1", "5.00"}, {4, "1", "8.00"}},
               {{3, "20.00"}, {1, "10.00"}}, "2.00");
    ASSERT_EQ(emitir(1), "true");

    QList<QByteArray> itens;
    for (const QByteArray& c : schalter->executados())
        if (quint8(c.at(0)) == (novo() ? 0xD0 : 0xD6))
            itens << c;
    ASSERT_EQ(itens.size(), 5);
    // The rate index closes each item: 01 and 02 programmed, then I, N and F.
    const QList<QByteArray> indices = novo() ? QList<QByteArray>{"01", "02", "17", "18", "16"}
                                             : QList<QByteArray>{"01", "02", "13", "14", "12"};
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(itens[i].endsWith(indices[i])) << i << ' ' << itens[i].constData();

    const auto e = estado();
    EXPECT_EQ(e.COO, 1);
    EXPECT_EQ(e.totais.value(QStringLiteral("01")), d("10.00"));
    EXPECT_EQ(e.totais.value(QStringLiteral("02")), d("6.00"));
    EXPECT_EQ(e.totais.value(QStringLiteral("I")), d("3.00"));
    EXPECT_EQ(e.totais.value(QStringLiteral("N")), d("5.00"));
    EXPECT_EQ(e.totais.value(QStringLiteral("F")), d("8.00"));
    EXPECT_EQ(e.descontos, d("2.00"));
    if (novo()) {
        EXPECT_EQ(e.formasPagamento.value(3).total, d("20.00"));
        EXPECT_EQ(e.formasPagamento.value(1).total, d("10.00"));
    } else {
        // The older firmware knows cash only.
        EXPECT_EQ(e.formasPagamento.value(0).total, d("30.00"));
    }
    EXPECT_EQ(coluna(1, "numero_cupom"), "1");

    GerarECF g;
    ASSERT_TRUE(g.Cancelar(1, 1)) << g.mensagem.toStdString();
    EXPECT_EQ(estado().COO, 2);
    EXPECT_EQ(estado().cancelamentos, d("30.00"));
}

TEST_P(EmissaoSchalter, ImpressoraMudaNoFechamentoNaoFicaImpressa)
{
    inteiro("edECFTimeOut", 1);
    testsupport::RespondedorTeste resp;
    resp.esperar(10);
    criarVenda(1, {{1, "1", "10.00"}}, {{1, "10.00"}});
    schalter->roteirizar(QByteArray("\x06"), ecfteste::EmuladorECF::RespostaRoteiro::mudo());
    const std::string r = emitir(1);
    EXPECT_EQ(r.rfind("false Erro : ", 0), 0u) << r;
    EXPECT_EQ(coluna(1, "numero_cupom"), "-");
}

TEST_P(EmissaoSchalter, DocumentosDoComponenteEReducaoZ)
{
    {
        // Ticket asks for a linked receipt, on voucher 02; 05 and 06 take withdrawals and supplies.
        auto e = estado();
        e.formasPagamento[3].vinculado = true;
        e.naoFiscais[2] = {QStringLiteral("TEF"), D(), 0};
        e.outros.insert(QStringLiteral("Schalter.CNF.2"), QStringLiteral("NNNNS;03"));
        e.naoFiscais[5] = {QStringLiteral("SANGRIA"), D(), 0};
        e.outros.insert(QStringLiteral("Schalter.CNF.5"), QStringLiteral("NNNNN;-1"));
        e.naoFiscais[6] = {QStringLiteral("SUPRIMENTO"), D(), 0};
        e.outros.insert(QStringLiteral("Schalter.CNF.6"), QStringLiteral("NNNNN;-1"));
        schalter.reset();
        e.gravar(arquivo());
        schalter = std::make_unique<ecfteste::EmuladorSchalter>(kCOM, arquivo(), GetParam());
    }
    criarVenda(1, {{1, "1", "10.00"}}, {{3, "10.00"}});
    ASSERT_EQ(emitir(1), "true");
    const int coo = estado().COO;
    GerarECF g;
    if (novo()) {
        ASSERT_EQ(schalter->pendentes().size(), 1);
        g.FVOZaECF->CupomVinculado(QString::number(coo), QStringLiteral("03"), d("10.00"), {QStringLiteral("VIA TEF")});
        EXPECT_TRUE(schalter->pendentes().isEmpty());
    }
    g.FVOZaECF->Sangria(d("15.00"), "RETIRADA");
    g.FVOZaECF->Suprimento(d("50.00"), "TROCO");
    g.FVOZaECF->RelatorioGerencial({QStringLiteral("FECHAMENTO DO CAIXA")});
    g.FVOZaECF->LeituraX();
    const auto antes = estado();
    EXPECT_EQ(antes.naoFiscais.value(5).total, d("15.00"));
    EXPECT_EQ(antes.naoFiscais.value(6).total, d("50.00"));
    g.FVOZaECF->ReducaoZ();

    const auto e = estado();
    EXPECT_EQ(e.CRZ, antes.CRZ + 1);
    EXPECT_TRUE(e.totais.isEmpty());
    EXPECT_EQ(e.vendaBruta, D());
    EXPECT_EQ(e.grandeTotal, antes.grandeTotal);
    EXPECT_EQ(e.grandeTotal, d("10.00"));
    EXPECT_FALSE(e.diaMovimento.isValid());
}

INSTANTIATE_TEST_SUITE_P(Firmwares, EmissaoSchalter, ::testing::Values("3.10", "2.04"));

// A card through the TEF manager on the newer firmware (the older one takes cash alone): the
// receipt paid with it, its voucher in the linked receipt (0xDE) of that payment, no linked receipt
// left pending and the printer free afterwards.
class CartaoSchalter : public testsupport::CartaoTEF<EmissaoSchalter> {
protected:
    void SetUp() override
    {
        CartaoTEF::SetUp();
        auto e = estado();
        e.formasPagamento[2] = {QStringLiteral("Cartao"), D(), true};
        e.naoFiscais[2] = {QStringLiteral("TEF"), D(), 0};
        e.outros.insert(QStringLiteral("Schalter.CNF.2"), QStringLiteral("NNNNS;02"));
        schalter.reset();
        e.gravar(arquivo());
        schalter = std::make_unique<ecfteste::EmuladorSchalter>(kCOM, arquivo(), GetParam());
    }
};

TEST_P(CartaoSchalter, CartaoImprimeComprovanteVinculado)
{
    criarVenda(50, {{1, "1", "30.00"}}, {{2, "30.00"}});
    schalter->limparComandos();
    ASSERT_TRUE(emitirComCartao(50));
    bool vinculado = false, linha = false;
    for (const QByteArray& x : schalter->executados()) {
        vinculado = vinculado || quint8(x.at(0)) == 0xDE;
        linha = linha || (vinculado && x.startsWith("n") && x.contains("CARTAO 777"));
    }
    EXPECT_TRUE(vinculado);
    EXPECT_TRUE(linha);
    EXPECT_TRUE(schalter->pendentes().isEmpty());
    const auto e = estado();
    EXPECT_EQ(e.formasPagamento.value(2).total, d("30.00"));
    EXPECT_FALSE(schalter->cupom().aberto);
    EXPECT_EQ(coluna(50, "tipofiscal"), "ECF");
}

INSTANTIATE_TEST_SUITE_P(FirmwareNovo, CartaoSchalter, ::testing::Values("3.10"));

}  // namespace
