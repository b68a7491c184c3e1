// The ECF route on the emulated Mecaf printer and the test database: a closed sale with items at
// two rates and exempt, not taxed and substituted ones, a discount and two payments, issued and
// then cancelled; the printer's state file afterwards; and a garbled reply to the close or a
// printer gone silent leaving the sale not recorded as printed; a card paid through the fake TEF
// manager printing its voucher in a linked receipt ("20").
#include "CartaoTEF.h"
#include "FixtureECF.h"

#include <EmuladorMecaf.h>
#include <RespondedorTeste.h>

#include <algorithm>

namespace {

using D = plat::Decimal;

D d(const char* t)
{
    return D::deTexto(QString::fromLatin1(t));
}

class EmissaoMecaf : public testsupport::EmissaoECF {
public:
    void SetUp() override
    {
        EmissaoECF::SetUp();
        // The Bematech printer of the common set-up gives way to a Mecaf one on the same port. The
        // driver asks for RTS/CTS, which a pseudo-terminal cannot show: its lines are taken as on.
        emu.reset();
        TVOZaDevice::DefinirLinhasModemAtivasPadrao(true);
        inteiro("CBECFMODELO", int(ecfMecaf));
        logico("CKECFINDICEFORMAPAGDUASCASAS", true);
        ecfteste::EstadoFiscalEmulado e;
        testsupport::EmissaoECF::TabelasDaRota(e);
        e.gravar(arquivo());
        mecaf = std::make_unique<ecfteste::EmuladorMecaf>(kCOM, arquivo());
    }
    void TearDown() override
    {
        mecaf.reset();
        TVOZaDevice::DefinirLinhasModemAtivasPadrao(false);
        EmissaoECF::TearDown();
    }
    QString arquivo() const { return pasta.filePath(QStringLiteral("mecaf.estado")); }
    ecfteste::EstadoFiscalEmulado salvo() const
    {
        ecfteste::EstadoFiscalEmulado e;
        e.carregar(arquivo());
        return e;
    }
    // The receipt's commands: the readings left out.
    std::vector<QByteArray> cupom() const
    {
        std::vector<QByteArray> r;
        for (const QByteArray& c : mecaf->comandos())
            if (!c.startsWith("3"))
                r.push_back(c);
        return r;
    }

    std::unique_ptr<ecfteste::EmuladorMecaf> mecaf;
};

TEST_F(EmissaoMecaf, VendaEmitidaECancelada)
{
    criarVenda(1, {{1, "2", "10.00"}, {7, "1", "6.00"}, {2, "1", "3.00"}, {3, "1", "5.00"}, {4, "1", "8.00"}},
               {{3, "20.00"}, {1, "10.00"}}, "2.00");
    ASSERT_EQ(emitir(1), "true");

    const auto c = cupom();
    ASSERT_GE(c.size(), 10u);
    EXPECT_EQ(c[0], "10");
    EXPECT_TRUE(c[1].startsWith("11-00200000000000500T01&")) << c[1].constData();
    EXPECT_TRUE(c[1].endsWith("0REFRIGERANTE LATA   ")) << c[1].constData();
    EXPECT_EQ(c[2].mid(20, 3), "T02");
    EXPECT_EQ(c[3].mid(20, 3), "I00");
    EXPECT_EQ(c[4].mid(20, 3), "N00");
    EXPECT_EQ(c[5].mid(20, 3), "F00");
    EXPECT_EQ(c[6], "06&000000000000200");
    EXPECT_EQ(c[7], "0703000000000002000");
    EXPECT_EQ(c[8], "0701000000000001000");
    EXPECT_TRUE(c[9].startsWith("08S")) << c[9].constData();

    const auto e = salvo();
    EXPECT_EQ(e.COO, 1);
    EXPECT_EQ(e.estado, estLivre);
    EXPECT_EQ(e.totais.value(QStringLiteral("T01")), d("10.00"));
    EXPECT_EQ(e.totais.value(QStringLiteral("T02")), d("6.00"));
    EXPECT_EQ(e.totais.value(QStringLiteral("I00")), d("3.00"));
    EXPECT_EQ(e.totais.value(QStringLiteral("N00")), d("5.00"));
    EXPECT_EQ(e.totais.value(QStringLiteral("F00")), d("8.00"));
    EXPECT_EQ(e.descontos, d("2.00"));
    EXPECT_EQ(e.formasPagamento.value(3).total, d("20.00"));
    EXPECT_EQ(e.formasPagamento.value(1).total, d("10.00"));
    EXPECT_EQ(coluna(1, "numero_cupom"), "1");

    mecaf->limparComandos();
    GerarECF g;
    ASSERT_TRUE(g.Cancelar(1, 1)) << g.mensagem.toStdString();
    EXPECT_EQ(cupom().front(), "14");
    EXPECT_EQ(salvo().COO, 2);
    EXPECT_EQ(salvo().cancelamentos, d("30.00"));
}

TEST_F(EmissaoMecaf, FechamentoRuimOuMudoNaoFicaImpresso)
{
    // The shortest time-out that shows the silence.
    inteiro("edECFTimeOut", 1);
    testsupport::RespondedorTeste resp;
    const struct {
        QByteArray comando;
        ecfteste::EmuladorECF::RespostaRoteiro roteiro;
        const char* nome;
        const char* motivo;
    } casos[] = {
        {"08", ecfteste::EmuladorECF::RespostaRoteiro::com("\x02\x7E\x7E\x03"), "a garbled reply to the close",
         "Resposta inválida: ~~"},
        // The close waits 8 s; the subtotal's 2 s show the same silence.
        {"06", ecfteste::EmuladorECF::RespostaRoteiro::mudo(), "silent", "Impressora Mecaf não está respondendo"},
    };
    int venda = 0;
    for (const auto& f : casos) {
        SCOPED_TRACE(f.nome);
        ++venda;
        criarVenda(venda, {{1, "1", "10.00"}}, {{1, "10.00"}});
        // Each case on a printer of its own, free: the receipt of the case before stays open.
        mecaf.reset();
        mecaf = std::make_unique<ecfteste::EmuladorMecaf>(kCOM, QString());
        mecaf->roteirizar(f.comando, f.roteiro);
        resp.esperar(10);
        const std::string r = emitir(venda);
        EXPECT_EQ(r.rfind("false Erro : ", 0), 0u) << r;
        EXPECT_NE(r.find(f.motivo), std::string::npos) << r;
        EXPECT_EQ(coluna(venda, "numero_cupom"), "-");
        resp.limpar();
    }
}

// A card through the TEF manager: the receipt paid with it, its voucher in a linked receipt ("20",
// its lines "260"), the printer free afterwards.
using CartaoMecaf = testsupport::CartaoTEF<EmissaoMecaf>;

TEST_F(CartaoMecaf, CartaoImprimeComprovanteVinculado)
{
    criarVenda(50, {{1, "1", "30.00"}}, {{2, "30.00"}});
    const auto antes = salvo();
    ASSERT_TRUE(emitirComCartao(50));
    const auto c = cupom();
    const auto abre = std::find(c.begin(), c.end(), QByteArray("20"));
    ASSERT_NE(abre, c.end());
    EXPECT_TRUE(std::any_of(abre, c.end(), [](const QByteArray& x) { return x.startsWith("260") && x.contains("CARTAO 777"); }));
    const auto e = salvo();
    EXPECT_EQ(e.formasPagamento.value(2).total, d("30.00"));
    EXPECT_EQ(e.GNF, antes.GNF + 1);
    EXPECT_EQ(coluna(50, "tipofiscal"), "ECF");
}

}  // namespace
