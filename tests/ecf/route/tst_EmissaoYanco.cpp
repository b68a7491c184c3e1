// The ECF route on the emulated Yanco printer and the test database: a closed sale with items at two
// rates and exempt, not taxed and substituted ones, a discount and two payments, issued and then
// cancelled, with the printer's state file afterwards; a printer silent at the last payment, which
// leaves the sale not recorded as printed; a card through the TEF manager whose five-line voucher
// prints in the linked receipt a line a command; and the X and the Z through the component, with the
// printer's fiscal memory after the Z.
#include "CartaoTEF.h"
#include "FixtureECF.h"

#include <EmuladorYanco.h>
#include <Relogio.h>
#include <RelogioSemPausas.h>
#include <RespondedorTeste.h>

namespace {

using D = plat::Decimal;

D d(const char* t)
{
    return D::deTexto(QString::fromLatin1(t));
}

class EmissaoYanco : public testsupport::EmissaoECF {
public:
    void SetUp() override
    {
        EmissaoECF::SetUp();
        relogioAnterior = plat::DefinirRelogio(&relogio);
        // The Bematech printer of the common set-up gives way to a Yanco one on the same port, whose
        // hardware handshake finds its lines on (a pseudo-terminal has none).
        emu.reset();
        inteiro("CBECFMODELO", int(ecfYanco));
        TVOZaDevice::DefinirLinhasModemAtivasPadrao(true);
        ecfteste::EstadoFiscalEmulado e;
        e.diaMovimento = QDate::currentDate();
        testsupport::EmissaoECF::TabelasDaRota(e);
        e.gravar(arquivo());
        yanco = std::make_unique<ecfteste::EmuladorYanco>(kCOM, arquivo());
    }
    void TearDown() override
    {
        yanco.reset();
        TVOZaDevice::DefinirLinhasModemAtivasPadrao(false);
        EmissaoECF::TearDown();
        plat::DefinirRelogio(relogioAnterior);
    }
    QString arquivo() const { return pasta.filePath(QStringLiteral("yanco.estado")); }
    ecfteste::EstadoFiscalEmulado estadoYanco() const
    {
        ecfteste::EstadoFiscalEmulado e;
        e.carregar(arquivo());
        return e;
    }
    // The receipt's commands, without the status and register reads and the operator's name.
    QList<QByteArray> documento() const
    {
        QList<QByteArray> r;
        for (const QByteArray& c : yanco->comandos())
            if (c != "25" && !c.startsWith("34") && c != "2E" && !c.startsWith("2D") && !c.startsWith("1F") &&
                !c.startsWith("11"))
                r << c;
        return r;
    }

    testsupport::RelogioSemPausas relogio;
    plat::IRelogio* relogioAnterior = nullptr;
    std::unique_ptr<ecfteste::EmuladorYanco> yanco;
};

TEST_F(EmissaoYanco, VendaEmitidaECancelada)
{
    criarVenda(1, {{1, "2", "10.00"}, {7, "1", "6.00"}, {2, "1", "3.00"}, {3, "1", "5.00"}, {4, "1", "8.00"}},
               {{3, "20.00"}, {1, "10.00"}}, "2.00");
    ASSERT_EQ(emitir(1), "true");

    const QList<QByteArray> c = documento();
    ASSERT_FALSE(c.isEmpty());
    EXPECT_EQ(c.first(), "130");
    EXPECT_TRUE(c.last().startsWith("16")) << c.last().constData();

    // The printer's memory: COO + 1, the day's totals by rate and by payment method.
    const ecfteste::EstadoFiscalEmulado e = estadoYanco();
    EXPECT_EQ(e.COO, 1);
    EXPECT_EQ(e.totais.value(QStringLiteral("01")), d("10.00"));
    EXPECT_EQ(e.totais.value(QStringLiteral("02")), d("6.00"));
    EXPECT_EQ(e.totais.value(QStringLiteral("15")), d("3.00"));
    EXPECT_EQ(e.totais.value(QStringLiteral("16")), d("5.00"));
    EXPECT_EQ(e.totais.value(QStringLiteral("14")), d("8.00"));
    EXPECT_EQ(e.descontos, d("2.00"));
    EXPECT_EQ(e.formasPagamento.value(3).total, d("20.00"));
    EXPECT_EQ(e.formasPagamento.value(1).total, d("10.00"));
    EXPECT_EQ(coluna(1, "numero_cupom"), "1");

    // The receipt is this printer's last document: it is cancelled, its totals taken back.
    yanco->limparQuadros();
    GerarECF g;
    ASSERT_TRUE(g.Cancelar(1, 1)) << g.mensagem.toStdString();
    EXPECT_EQ(documento().value(0), "1E");
    EXPECT_EQ(estadoYanco().cancelamentos, d("30.00"));
}

TEST_F(EmissaoYanco, ImpressoraMudaNoUltimoPagamentoNaoFicaImpressa)
{
    inteiro("edECFTimeOut", 1);
    testsupport::RespondedorTeste resp;
    resp.esperar(10);
    criarVenda(1, {{1, "1", "10.00"}}, {{3, "4.00"}, {1, "6.00"}});
    yanco->roteirizar("1501", ecfteste::EmuladorECF::RespostaRoteiro::mudo());
    const std::string r = emitir(1);
    EXPECT_EQ(r.rfind("false ", 0), 0u) << r;
    EXPECT_EQ(coluna(1, "numero_cupom"), "-");
    // The receipt left open was cancelled: nothing went into the day's totals.
    const ecfteste::EstadoFiscalEmulado e = estadoYanco();
    EXPECT_EQ(e.totais.value(QStringLiteral("01")), D());
    EXPECT_EQ(e.formasPagamento.value(1).total, D());
}

// The fiscal menu's X and Z through the component: the X of the open day with the operator, the Z
// closing the day in the printer's fiscal memory (CRZ up, the day's totals zero, the grand total kept).
TEST_F(EmissaoYanco, LeituraXEReducaoZPeloComponente)
{
    criarVenda(1, {{1, "1", "10.00"}}, {{1, "10.00"}});
    ASSERT_EQ(emitir(1), "true");
    const ecfteste::EstadoFiscalEmulado antes = estadoYanco();
    ASSERT_EQ(antes.vendaBruta, d("10.00"));
    yanco->limparQuadros();
    {
        GerarECF g;
        g.FVOZaECF->LeituraX();
        g.FVOZaECF->ReducaoZ();
    }
    QList<QByteArray> leituras;
    for (const QByteArray& c : documento())
        if (c.startsWith("241") || c.startsWith("221"))
            leituras << c.left(3);
    EXPECT_EQ(leituras, (QList<QByteArray>{"241", "221"}));
    const ecfteste::EstadoFiscalEmulado e = estadoYanco();
    EXPECT_EQ(e.CRZ, antes.CRZ + 1);
    EXPECT_TRUE(e.totais.isEmpty());
    EXPECT_EQ(e.vendaBruta, D());
    EXPECT_EQ(e.grandeTotal, d("10.00"));
    EXPECT_TRUE(e.outros.contains(QStringLiteral("Yanco.MF.0001")));
}

class CartaoYanco : public testsupport::CartaoTEF<EmissaoYanco> {};

TEST_F(CartaoYanco, ComprovanteDeCincoLinhasNoVinculado)
{
    criarVenda(50, {{1, "1", "30.00"}}, {{2, "30.00"}});
    yanco->limparQuadros();
    ASSERT_TRUE(emitirComCartao(50, QStringLiteral("028-000 = 5\n029-001 = \"REDE\"\n029-002 = \"CARTAO 777\"\n"
                                                   "029-003 = \"VALOR APROVADO: 30,00\"\n029-004 = \"\"\n"
                                                   "029-005 = \"TRANSACAO APROVADA MEDIANTE USO DE SENHA PESSOAL\"\n")));
    QList<QByteArray> vinculado;
    bool aberto = false;
    for (const QByteArray& c : yanco->comandos()) {
        aberto = aberto || c == "132";
        if (aberto && c.startsWith("2B0"))
            vinculado << c.mid(3);
    }
    EXPECT_TRUE(aberto);
    // Each voucher line its own command of 46, the one past 46 wrapped; the slip may print twice.
    ASSERT_GE(vinculado.size(), 6) << vinculado.join('|').constData();
    EXPECT_EQ(vinculado.mid(0, 6), (QList<QByteArray>{QByteArray("REDE").leftJustified(46, ' '),
                                                      QByteArray("CARTAO 777").leftJustified(46, ' '),
                                                      QByteArray("VALOR APROVADO: 30,00").leftJustified(46, ' '),
                                                      QByteArray(46, ' '),
                                                      "TRANSACAO APROVADA MEDIANTE USO DE SENHA PESSO",
                                                      QByteArray("AL").leftJustified(46, ' ')}));
    // Printed whole: nothing cancelled after it, the linked receipt closed.
    EXPECT_FALSE(yanco->comandos().contains("1D"));
    EXPECT_EQ(yanco->documento(), '0');
    EXPECT_EQ(estadoYanco().formasPagamento.value(2).total, d("30.00"));
    EXPECT_EQ(coluna(50, "tipofiscal"), "ECF");
}

}  // namespace
