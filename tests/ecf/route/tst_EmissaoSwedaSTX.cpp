// The ECF route on the emulated Sweda STX printer and the test database: a closed sale with taxed
// items at two indexed rates and exempt, not taxed and substituted ones, a discount and two
// payments, issued and then cancelled; the printer's state file afterwards; and a garbled final
// block or a printer silent after its acknowledgement leaving the sale not recorded as printed; a
// card through the TEF manager with its voucher in the linked receipt.
#include "CartaoTEF.h"
#include "FixtureECF.h"

#include <EmuladorSwedaSTX.h>
#include <RespondedorTeste.h>

#include <algorithm>

namespace {

using D = plat::Decimal;

D d(const char* t)
{
    return D::deTexto(QString::fromLatin1(t));
}

class EmissaoSwedaSTX : public testsupport::EmissaoECF {
public:
    void SetUp() override
    {
        EmissaoECF::SetUp();
        // The Bematech printer of the common set-up gives way to a Sweda STX one on the same port.
        emu.reset();
        inteiro("CBECFMODELO", int(ecfSwedaSTX));
        inteiro("CBECFHANDSHAKING", int(hsNenhum));
        ecfteste::EstadoFiscalEmulado e;
        testsupport::EmissaoECF::TabelasDaRota(e);
        e.gravar(arquivo());
        sweda = std::make_unique<ecfteste::EmuladorSwedaSTX>(kCOM, arquivo());
    }
    void TearDown() override
    {
        sweda.reset();
        EmissaoECF::TearDown();
    }
    QString arquivo() const { return pasta.filePath(QStringLiteral("sweda.estado")); }
    ecfteste::EstadoFiscalEmulado sweda_estado() const
    {
        ecfteste::EstadoFiscalEmulado e;
        e.carregar(arquivo());
        return e;
    }
    // The receipt's commands as the printer carried them out: registers and status left out.
    std::vector<QByteArray> cupom() const
    {
        std::vector<QByteArray> r;
        for (const QByteArray& c : sweda->executados())
            if (!c.startsWith("34"))
                r.push_back(c);
        return r;
    }

    std::unique_ptr<ecfteste::EmuladorSwedaSTX> sweda;
};

TEST_F(EmissaoSwedaSTX, VendaEmitidaECancelada)
{
    criarVenda(1, {{1, "2", "10.00"}, {7, "1", "6.00"}, {2, "1", "3.00"}, {3, "1", "5.00"}, {4, "1", "8.00"}},
               {{3, "20.00"}, {1, "10.00"}}, "2.00");
    ASSERT_EQ(emitir(1), "true");

    // The operator is identified at activation, then the receipt.
    auto c = cupom();
    ASSERT_GE(c.size(), 11u);
    EXPECT_EQ(c[0], "56|");
    c.erase(c.begin());
    EXPECT_EQ(c[0], "01");
    EXPECT_TRUE(c[1].startsWith("02|2,000|1|5,00|UN|T18,00%|REFRIGERANTE LATA")) << c[1].constData();
    EXPECT_TRUE(c[2].contains("|T12,00%|SUCO NATURAL")) << c[2].constData();
    EXPECT_TRUE(c[3].contains("|I1|AGUA MINERAL")) << c[3].constData();
    EXPECT_TRUE(c[4].contains("|N1|CAFE EXPRESSO")) << c[4].constData();
    EXPECT_TRUE(c[5].contains("|F1|CERVEJA LONG NECK")) << c[5].constData();
    EXPECT_EQ(c[6], "55|2,00");
    EXPECT_EQ(c[7], "64");
    EXPECT_EQ(c[8], "06|03|20,00|");
    EXPECT_EQ(c[9], "06|01|10,00|");
    EXPECT_TRUE(c.back().startsWith("07|")) << c.back().constData();

    // The printer's memory: COO + 1, the day's totals by rate and by payment method.
    const auto e = sweda_estado();
    EXPECT_EQ(e.COO, 1);
    EXPECT_EQ(e.estado, estLivre);
    EXPECT_EQ(e.totais.value(QStringLiteral("T01")), d("10.00"));
    EXPECT_EQ(e.totais.value(QStringLiteral("T02")), d("6.00"));
    EXPECT_EQ(e.totais.value(QStringLiteral("I1")), d("3.00"));
    EXPECT_EQ(e.totais.value(QStringLiteral("N1")), d("5.00"));
    EXPECT_EQ(e.totais.value(QStringLiteral("F1")), d("8.00"));
    EXPECT_EQ(e.descontos, d("2.00"));
    EXPECT_EQ(e.formasPagamento.value(3).total, d("20.00"));
    EXPECT_EQ(e.formasPagamento.value(1).total, d("10.00"));
    EXPECT_EQ(coluna(1, "numero_cupom"), "1");
    EXPECT_EQ(coluna(1, "ecf_numero_serie"), "SW031300000000012345");

    // The receipt is this printer's last document: it is cancelled.
    sweda->limparComandos();
    GerarECF g;
    ASSERT_TRUE(g.Cancelar(1, 1)) << g.mensagem.toStdString();
    EXPECT_EQ(cupom().back(), "08");
    EXPECT_EQ(sweda_estado().COO, 2);
    EXPECT_EQ(sweda_estado().cancelamentos, d("30.00"));
}

TEST_F(EmissaoSwedaSTX, FechamentoRuimOuMudoNaoFicaImpresso)
{
    // The shortest time-out that shows the silence.
    inteiro("edECFTimeOut", 1);
    testsupport::RespondedorTeste resp;
    const struct {
        std::function<void(ecfteste::EmuladorSwedaSTX&)> falha;
        const char* nome;
        const char* motivo;
    } casos[] = {
        {[](auto& s) { s.codigoFinal("0X00"); }, "a final block whose code is no number",
         "Erro (0X00) Erro na Interpretação da Resposta do ECF"},
        {[](auto& s) { s.roteirizar("07|", ecfteste::EmuladorECF::RespostaRoteiro::mudo()); },
         "silent after the acknowledgement", "Impressora SWEDA não está respondendo"},
    };
    int venda = 0;
    for (const auto& f : casos) {
        SCOPED_TRACE(f.nome);
        ++venda;
        criarVenda(venda, {{1, "1", "10.00"}}, {{1, "10.00"}});
        sweda->quandoChegar("07|", [&] { f.falha(*sweda); });
        resp.esperar(10);
        const std::string r = emitir(venda);
        EXPECT_EQ(r.rfind("false Erro : ", 0), 0u) << r;
        EXPECT_NE(r.find(f.motivo), std::string::npos) << r;
        EXPECT_EQ(coluna(venda, "numero_cupom"), "-");
        resp.limpar();
    }
}

// A card through the TEF manager: the receipt paid with it, its voucher in a linked receipt of that
// form ("50|", the slip's text in "25|", closed by "07|"), the printer free afterwards.
using CartaoSwedaSTX = testsupport::CartaoTEF<EmissaoSwedaSTX>;

TEST_F(CartaoSwedaSTX, CartaoImprimeComprovanteVinculado)
{
    criarVenda(50, {{1, "1", "30.00"}}, {{2, "30.00"}});
    sweda->limparComandos();
    sweda->textosRelatorio();
    ASSERT_TRUE(emitirComCartao(50));
    const auto c = cupom();
    const auto abre = std::find_if(c.begin(), c.end(), [](const QByteArray& x) { return x.startsWith("50|"); });
    ASSERT_NE(abre, c.end()) << QByteArrayList(c.begin(), c.end()).join(' ').toStdString();
    EXPECT_EQ(*abre, "50|02|30,00");
    // The voucher follows the receipt's close and is closed in its turn.
    EXPECT_TRUE(std::any_of(c.begin(), abre, [](const QByteArray& x) { return x.startsWith("07|"); }));
    EXPECT_TRUE(std::any_of(abre, c.end(), [](const QByteArray& x) { return x.startsWith("07|"); }));
    const auto textos = sweda->textosRelatorio();
    EXPECT_TRUE(std::any_of(textos.begin(), textos.end(),
                            [](const QByteArray& x) { return x.startsWith("25|") && x.contains("CARTAO 777"); }))
        << QByteArrayList(textos.begin(), textos.end()).join(' ').toStdString();
    const auto e = sweda_estado();
    EXPECT_EQ(e.estado, estLivre);
    EXPECT_EQ(e.COO, 2);
    EXPECT_EQ(e.formasPagamento.value(2).total, d("30.00"));
    EXPECT_EQ(coluna(50, "numero_cupom"), "1");
    EXPECT_EQ(coluna(50, "tipofiscal"), "ECF");
}

// A printer silent on the voucher's text: the wait ends in its time-out, the operator is asked and
// says no, the TEF undoes the card and cancels the receipt; the sale ends, not recorded as printed.
TEST_F(CartaoSwedaSTX, ComprovanteSemRespostaDesfazOCartaoEOCupom)
{
    inteiro("edECFTimeOut", 1);
    criarVenda(51, {{1, "1", "30.00"}}, {{2, "30.00"}});
    sweda->roteirizar("25|", ecfteste::EmuladorECF::RespostaRoteiro::mudo());
    const auto r = emitirComCartao(51);
    EXPECT_FALSE(r);
    EXPECT_NE(std::string(r.message()).find("O cupom fiscal foi cancelado pela operação TEF."), std::string::npos)
        << r.message();
    EXPECT_TRUE(respostas.textos.contains(QStringLiteral("Erro na impressão.\r\nDeseja tentar novamente ?")))
        << respostas.textos.join(QLatin1Char('|')).toStdString();
    const auto c = cupom();
    EXPECT_EQ(c.back(), "08") << QByteArrayList(c.begin(), c.end()).join(' ').toStdString();
    const auto e = sweda_estado();
    EXPECT_EQ(e.estado, estLivre);
    EXPECT_EQ(e.cancelamentos, d("30.00"));
    EXPECT_EQ(coluna(51, "numero_cupom"), "-");
}

}  // namespace
