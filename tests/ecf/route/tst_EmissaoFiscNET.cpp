// The ECF route with the terminal's fiscal printer set to FiscNET, on its emulated printer and the
// test database: a sale with items at two rates and exempt, not taxed and substituted ones, a
// discount and two payments, the COO written back and the printer's state file afterwards; a
// withdrawal, a supply and the Z through the component, the state file after the Z; a card paid
// through the fake TEF manager printing its voucher in the linked receipt; and a printer silent
// during the close leaving the sale not recorded as printed.
#include "FixtureECF.h"

#include <EmuladorFiscNET.h>
#include <RelogioSemPausas.h>
#include <RespondedorTeste.h>

#include "CartaoTEF.h"

#include <GeradorECF.h>
#include <Relogio.h>
#include <VOZaDevice.h>

namespace {

using D = plat::Decimal;

D d(const char* t)
{
    return D::deTexto(QString::fromLatin1(t));
}

class EmissaoFiscNET : public testsupport::EmissaoECF {
public:
    void SetUp() override
    {
        // The printer's hardware handshake finds its lines on: a pseudo-terminal has none.
        TVOZaDevice::DefinirLinhasModemAtivasPadrao(true);
        EmissaoECF::SetUp();
        // The pauses after commands and before the reading of a reply pass at once.
        relogioAnterior = plat::DefinirRelogio(&relogio);
        emu.reset();
        inteiro("CBECFMODELO", int(ecfFiscNET));
        // the printer's line: 115200 baud, even parity, RTS/CTS
        texto("CBECFBAUD", QStringLiteral("115200"));
        inteiro("CBECFPARITY", int(pEven));
        inteiro("CBECFHANDSHAKING", int(hsRTS_CTS));
        // its payment codes in one digit, as it reports them ("3", not "03")
        logico("ckECFindiceFormaPagDuasCasas", false);
        ecfteste::EstadoFiscalEmulado e;
        // The route's rates and payment codes are the printer's own codes.
        testsupport::EmissaoECF::TabelasDaRota(e);
        e.naoFiscais[0] = {QStringLiteral("SANGRIA"), D(), 0};
        e.naoFiscais[1] = {QStringLiteral("SUPRIMENTO"), D(), 0};
        e.gravar(arquivo());
        fiscnet = std::make_unique<ecfteste::EmuladorFiscNET>(kCOM, arquivo());
    }
    void TearDown() override
    {
        fiscnet.reset();
        EmissaoECF::TearDown();
        TVOZaDevice::DefinirLinhasModemAtivasPadrao(false);
        plat::DefinirRelogio(relogioAnterior);
    }
    QString arquivo() const { return pasta.filePath(QStringLiteral("fiscnet.estado")); }
    ecfteste::EstadoFiscalEmulado memoria() const
    {
        ecfteste::EstadoFiscalEmulado e;
        e.carregar(arquivo());
        return e;
    }
    // The receipt's commands as they came, without the register and table reads.
    QList<QByteArray> documento() const
    {
        QList<QByteArray> r;
        for (const ecfteste::PedidoFiscNET& p : fiscnet->comandos())
            if (!p.nome.startsWith("Le"))
                r << p.nome;
        return r;
    }

    testsupport::RelogioSemPausas relogio;
    plat::IRelogio* relogioAnterior = nullptr;
    std::unique_ptr<ecfteste::EmuladorFiscNET> fiscnet;
};

TEST_F(EmissaoFiscNET, VendaComAliquotasDescontoEDoisPagamentos)
{
    criarVenda(1, {{1, "2", "10.00"}, {7, "1", "6.00"}, {2, "1", "3.00"}, {3, "1", "5.00"}, {4, "1", "8.00"}},
               {{3, "20.00"}, {1, "10.00"}}, "2.00");
    ASSERT_EQ(emitir(1), "true");

    const QList<ecfteste::PedidoFiscNET> c = fiscnet->comandos();
    QList<QByteArray> aliquotas, pagamentos;
    for (const auto& p : c) {
        if (p.nome == "VendeItem" || p.nome == "VendaDeItem")
            aliquotas << p.param("CodAliquota");
        if (p.nome == "PagaCupom")
            pagamentos << p.param("CodMeioPagamento") + '=' + p.param("Valor");
    }
    // 18 % and 12 % by their codes; exempt, not taxed and substituted by the fixed ones.
    EXPECT_EQ(aliquotas, (QList<QByteArray>{"1", "2", "-3", "-4", "-2"}));
    EXPECT_EQ(pagamentos, (QList<QByteArray>{"3=20", "1=10"}));
    EXPECT_TRUE(documento().contains("AcresceSubtotal")) << documento().join(' ').toStdString();
    EXPECT_EQ(documento().back(), "EncerraDocumento");

    const auto e = memoria();
    EXPECT_EQ(e.COO, 1);
    EXPECT_EQ(e.CCF, 1);
    EXPECT_EQ(e.totais.value(QStringLiteral("01")), d("10.00"));
    EXPECT_EQ(e.totais.value(QStringLiteral("02")), d("6.00"));
    EXPECT_EQ(e.totais.value(QStringLiteral("I1")), d("3.00"));
    EXPECT_EQ(e.totais.value(QStringLiteral("N1")), d("5.00"));
    EXPECT_EQ(e.totais.value(QStringLiteral("F1")), d("8.00"));
    EXPECT_EQ(e.vendaBruta, d("32.00"));
    EXPECT_EQ(e.descontos, d("2.00"));
    EXPECT_EQ(e.grandeTotal, d("30.00"));
    EXPECT_EQ(e.formasPagamento.value(3).total, d("20.00"));
    EXPECT_EQ(e.formasPagamento.value(1).total, d("10.00"));
    EXPECT_EQ(e.outros.value(QStringLiteral("FiscNET.Documento")), QStringLiteral("0"));
    EXPECT_EQ(coluna(1, "numero_cupom"), "1");
    EXPECT_EQ(coluna(1, "tipofiscal"), "ECF");
    EXPECT_EQ(coluna(1, "ecf_numero_serie"), "EL011000000000012345");
}

// A withdrawal and a supply as non-fiscal receipts on their vouchers, then the Z through the
// component: CRZ up, the day's totals zero, the grand total kept, the summary of the Z holding the
// day's gross sales.
TEST_F(EmissaoFiscNET, SangriaSuprimentoEReducaoZ)
{
    criarVenda(1, {{1, "1", "10.00"}}, {{1, "10.00"}});
    ASSERT_EQ(emitir(1), "true");
    GerarECF g;
    g.FVOZaECF->Sangria(d("15.00"), "RETIRADA");
    g.FVOZaECF->Suprimento(d("50.00"), "TROCO");
    const auto antes = memoria();
    EXPECT_EQ(antes.naoFiscais.value(0).total, d("15.00"));
    EXPECT_EQ(antes.naoFiscais.value(1).total, d("50.00"));
    EXPECT_EQ(antes.naoFiscais.value(1).contador, 1);
    EXPECT_EQ(antes.COO, 3);
    EXPECT_EQ(antes.GNF, 2);

    g.FVOZaECF->ReducaoZ();
    const auto e = memoria();
    EXPECT_EQ(e.CRZ, antes.CRZ + 1);
    EXPECT_EQ(e.COO, antes.COO + 1);
    EXPECT_TRUE(e.totais.isEmpty());
    EXPECT_EQ(e.vendaBruta, D());
    EXPECT_EQ(e.grandeTotal, d("10.00"));
    EXPECT_EQ(e.formasPagamento.value(1).total, D());
    EXPECT_EQ(e.naoFiscais.value(0).total, D());
    EXPECT_EQ(fiscnet->resumoZ().mid(76, 14), "00000000001000") << "the Z's gross sales in its summary";
    EXPECT_TRUE(g.FVOZaECF->DadosUltimaReducaoZ().contains(QStringLiteral("VendaBruta = 10,00\r\n")));
}

TEST_F(EmissaoFiscNET, ImpressoraMudaNoFechamentoNaoFicaImpressa)
{
    // The shortest time-out that shows the silence.
    inteiro("edECFTimeOut", 1);
    testsupport::RespondedorTeste resp;
    resp.esperar(10);
    criarVenda(1, {{1, "1", "10.00"}}, {{1, "10.00"}});
    // the closing's footer (the close's own command waits 5 s)
    fiscnet->falharComando("ImprimeTexto", ecfteste::FalhaFiscNET::silencio());
    const std::string r = emitir(1);
    EXPECT_EQ(r.rfind("false ", 0), 0u) << r;
    EXPECT_NE(r.find("não está respondendo"), std::string::npos) << r;
    EXPECT_EQ(coluna(1, "numero_cupom"), "-");
    // The route cancelled what the printer had open: nothing of the sale stays in its day, nothing
    // counted twice, the printer free.
    const auto e = memoria();
    EXPECT_EQ(fiscnet->nomes().count("CancelaCupom"), 1);
    EXPECT_EQ(e.CCF, 1);
    EXPECT_EQ(e.vendaBruta, D());
    EXPECT_EQ(e.grandeTotal, D());
    EXPECT_EQ(e.cancelamentos, d("10.00"));
    EXPECT_EQ(e.outros.value(QStringLiteral("FiscNET.Documento")), QStringLiteral("0"));
}

// A card through the TEF manager: the receipt paid with it, its voucher in the linked receipt of
// that payment, the printer free afterwards.
using CartaoFiscNET = testsupport::CartaoTEF<EmissaoFiscNET>;

TEST_F(CartaoFiscNET, CartaoImprimeComprovanteVinculado)
{
    criarVenda(50, {{1, "1", "30.00"}}, {{2, "30.00"}});
    fiscnet->limparComandos();
    ASSERT_TRUE(emitirComCartao(50));
    bool vinculado = false, linha = false;
    for (const ecfteste::PedidoFiscNET& p : fiscnet->comandos()) {
        vinculado = vinculado || (p.nome == "AbreCreditoDebito" && p.param("CodMeioPagamento") == "2");
        linha = linha || (vinculado && p.nome == "ImprimeTexto" && p.param("TextoLivre").contains("CARTAO 777"));
    }
    EXPECT_TRUE(vinculado) << documento().join(' ').toStdString();
    EXPECT_TRUE(linha) << documento().join(' ').toStdString();
    const auto e = memoria();
    EXPECT_EQ(e.formasPagamento.value(2).total, d("30.00"));
    EXPECT_EQ(e.outros.value(QStringLiteral("FiscNET.Documento")), QStringLiteral("0"));
    EXPECT_EQ(coluna(50, "tipofiscal"), "ECF");
}

}  // namespace
