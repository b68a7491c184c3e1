// The ECF route with the terminal's fiscal printer set to the ICash, on its emulated printer and the
// test database: a sale with taxed, exempt, non-taxed and substituted items, a discount and two
// payments, what the printer keeps afterwards, and its cancellation; a printer that stops
// acknowledging after the last payment, which leaves the sale not recorded as printed; the fiscal
// menu's documents through the component (a withdrawal, a supply into the cash fund, a managerial
// report, the X and the Z with the state file afterwards); and a card paid through the fake TEF
// manager, its voucher printed in the linked receipt of its payment.
#include "CartaoTEF.h"
#include "FixtureECF.h"

#include <EmuladorICash.h>
#include <RelogioSemPausas.h>
#include <RespondedorTeste.h>

#include <Relogio.h>

namespace {

using testsupport::EmissaoECF;
using D = plat::Decimal;

D d(const char* t)
{
    return D::deTexto(QString::fromLatin1(t));
}

class EmissaoECFICash : public EmissaoECF {
public:
    void SetUp() override
    {
        EmissaoECF::SetUp();
        emu.reset();
        plat::DefinirRelogio(&relogio);
        inteiro("CBECFMODELO", int(ecfICash));
        ecfteste::EstadoFiscalEmulado e;
        e.diaMovimento = QDate::currentDate();
        testsupport::EmissaoECF::TabelasDaRota(e);
        e.naoFiscais[1] = {QStringLiteral("SANGRIA"), D(), 0};
        e.naoFiscais[2] = {QStringLiteral("FUNDO DE CAIXA"), D(), 0};
        e.gravar(arquivo());
        icash = std::make_unique<ecfteste::EmuladorICash>(kCOM, arquivo());
    }
    void TearDown() override
    {
        icash.reset();
        plat::DefinirRelogio(nullptr);
        EmissaoECF::TearDown();
    }
    QString arquivo() const { return pasta.filePath(QStringLiteral("icash.estado")); }
    ecfteste::EstadoFiscalEmulado estado() const
    {
        ecfteste::EstadoFiscalEmulado e;
        e.carregar(arquivo());
        return e;
    }
    // The receipt's commands, in order, without the readings.
    QList<QByteArray> documento() const
    {
        QList<QByteArray> r;
        for (const QByteArray& c : icash->comandos())
            if (!c.startsWith("67") && c != "10" && c != "2E")
                r << c;
        return r;
    }

    testsupport::RelogioSemPausas relogio;
    std::unique_ptr<ecfteste::EmuladorICash> icash;
};

TEST_F(EmissaoECFICash, VendaComAliquotasDescontoEDoisPagamentos)
{
    criarVenda(1, {{1, "2", "10.00"}, {2, "1", "3.00"}, {3, "1", "5.00"}, {4, "1", "4.00"}, {7, "1", "6.00"}},
               {{3, "20.00"}, {1, "6.00"}}, "2.00");
    ASSERT_EQ(emitir(1), "true");

    const QList<QByteArray> c = documento();
    ASSERT_EQ(c.size(), 11) << c.join(' ').toStdString();
    EXPECT_EQ(c[0], "200");
    // Taxed at 18 %, exempt, not taxed, substituted, taxed at 12 %, each with the code the item
    // command takes.
    EXPECT_TRUE(c[1].startsWith("21")) << c[1].toStdString();
    EXPECT_TRUE(c[1].endsWith("0002000UN 000005002T18,00%")) << c[1].toStdString();
    EXPECT_TRUE(c[2].endsWith("2I1     ")) << c[2].toStdString();
    EXPECT_TRUE(c[3].endsWith("2N1     ")) << c[3].toStdString();
    EXPECT_TRUE(c[4].endsWith("2F1     ")) << c[4].toStdString();
    EXPECT_TRUE(c[5].endsWith("2T12,00%")) << c[5].toStdString();
    EXPECT_EQ(c[6], "27" "2" "0000" "000000000200");
    EXPECT_EQ(c[7], "22" "03" "0000000002000");
    EXPECT_EQ(c[8], "22" "01" "0000000000600");
    // The footer's lines, one field each.
    EXPECT_TRUE(c[9].startsWith("23" "0Trib aprox R$")) << c[9].toStdString();
    EXPECT_TRUE(c[9].contains("0Kestrunova - sistema para restaurantes          0")) << c[9].toStdString();
    EXPECT_EQ(c[10], "17");

    const ecfteste::EstadoFiscalEmulado e = estado();
    EXPECT_EQ(e.COO, 1);
    EXPECT_EQ(e.outros.value(QStringLiteral("ICash.ST1")), QStringLiteral("0"));
    EXPECT_EQ(e.vendaBruta, d("28"));
    EXPECT_EQ(e.descontos, d("2"));
    EXPECT_EQ(e.totais.value(QStringLiteral("T01")), d("10"));
    EXPECT_EQ(e.totais.value(QStringLiteral("T02")), d("6"));
    EXPECT_EQ(e.totais.value(QStringLiteral("I1")), d("3"));
    EXPECT_EQ(e.totais.value(QStringLiteral("N1")), d("5"));
    EXPECT_EQ(e.totais.value(QStringLiteral("F1")), d("4"));
    EXPECT_EQ(e.formasPagamento.value(3).total, d("20"));
    EXPECT_EQ(e.formasPagamento.value(1).total, d("6"));
    EXPECT_EQ(coluna(1, "numero_cupom"), "1");
    EXPECT_EQ(coluna(1, "ecf_numero_serie"), "IC0101000000000123");

    // And cancelled: the last receipt of this printer.
    icash->limparComandos();
    GerarECF g;
    ASSERT_TRUE(g.Cancelar(1, 1)) << g.mensagem.toStdString();
    EXPECT_EQ(documento().value(0), "2A");
    EXPECT_EQ(estado().cancelamentos, d("26"));
    EXPECT_EQ(estado().totais.value(QStringLiteral("T01")), D());
}

TEST_F(EmissaoECFICash, ImpressoraMudaAposOUltimoPagamentoNaoFicaImpresso)
{
    testsupport::RespondedorTeste resp;
    resp.esperar(10);
    criarVenda(1, {{1}}, {{1, "10.00"}});
    icash->responderAoQuadro(0, 100, "17");
    const std::string r = emitir(1);
    EXPECT_EQ(r.rfind("false Erro : ", 0), 0u) << r;
    EXPECT_NE(r.find("Impressora ICash não responde (ACK = 0)"), std::string::npos) << r;
    EXPECT_EQ(coluna(1, "numero_cupom"), "-");
    // Nothing closed, nothing counted twice: the open receipt was cancelled.
    const ecfteste::EstadoFiscalEmulado e = estado();
    EXPECT_EQ(e.vendaBruta, D());
    EXPECT_EQ(e.cancelamentos, d("10"));
    EXPECT_FALSE(icash->cupomAberto());
    EXPECT_EQ(icash->comandos().count("17"), 0);
}

TEST_F(EmissaoECFICash, DocumentosDoComponenteEReducaoZ)
{
    criarVenda(1, {{1, "1", "10.00"}}, {{1, "10.00"}});
    ASSERT_EQ(emitir(1), "true");
    GerarECF g;
    g.FVOZaECF->Sangria(d("15.00"), "RETIRADA");
    g.FVOZaECF->Suprimento(d("50.00"), "TROCO");
    g.FVOZaECF->RelatorioGerencial({QStringLiteral("FECHAMENTO DO CAIXA")});
    g.FVOZaECF->LeituraX();
    const auto antes = estado();
    EXPECT_EQ(antes.naoFiscais.value(1).total, d("15.00"));
    EXPECT_EQ(antes.naoFiscais.value(2).total, d("50.00"));
    EXPECT_EQ(antes.outros.value(QStringLiteral("ICash.ST1")), QStringLiteral("0"));
    EXPECT_TRUE(icash->comandos().contains("510"));
    icash->limparComandos();
    g.FVOZaECF->ReducaoZ();
    EXPECT_TRUE(icash->comandos().contains("7200")) << icash->comandos().join(' ').toStdString();

    const auto e = estado();
    EXPECT_EQ(e.CRZ, antes.CRZ + 1);
    EXPECT_TRUE(e.totais.isEmpty());
    EXPECT_EQ(e.vendaBruta, D());
    EXPECT_EQ(e.naoFiscais.value(1).total, D());
    EXPECT_EQ(e.grandeTotal, antes.grandeTotal);
    EXPECT_EQ(e.grandeTotal, d("10.00"));
    EXPECT_FALSE(e.diaMovimento.isValid());
    EXPECT_EQ(e.outros.value(QStringLiteral("ICash.MF.0001")),
              QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(";10.00;10.00"));
}

// A card through the TEF manager: the receipt paid with it, its voucher in the linked receipt ("47",
// "420" lines, "43") of that payment, and the printer free afterwards.
using CartaoICash = testsupport::CartaoTEF<EmissaoECFICash>;

TEST_F(CartaoICash, CartaoImprimeComprovanteVinculado)
{
    criarVenda(50, {{1, "1", "30.00"}}, {{2, "30.00"}});
    icash->limparComandos();
    ASSERT_TRUE(emitirComCartao(50));
    const QList<QByteArray> c = documento();
    const qsizetype abre = c.indexOf("47" "02" "01" "0000000003000" "000001");
    ASSERT_GE(abre, 0) << c.join(' ').toStdString();
    EXPECT_GT(abre, c.indexOf("17"));
    bool linha = false;
    for (qsizetype i = abre + 1; i < c.size() && c[i].startsWith("420"); ++i)
        linha = linha || c[i].contains("CARTAO 777");
    EXPECT_TRUE(linha) << c.join(' ').toStdString();
    EXPECT_TRUE(c.contains("43"));
    EXPECT_EQ(icash->st1(), '0');
    EXPECT_EQ(estado().formasPagamento.value(2).total, d("30.00"));
    EXPECT_EQ(coluna(50, "tipofiscal"), "ECF");
}

}  // namespace
