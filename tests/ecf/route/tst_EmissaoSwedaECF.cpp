// The ECF route on the emulated Sweda printer (third generation, letter "E", firmware 1.2) and the
// test database: a sale with taxed, exempt, not-taxed and tax-collected items, an item discount, a
// subtotal discount and two payments, read back from the printer's state file; a garbled reply to
// the closing and a printer silent at a payment (TimeOut 1 s; on the ST line) leave the sale not
// recorded as printed, and the next sale prints. A card paid through the fake TEF manager prints its
// voucher in a linked receipt ("1900") on the ST line.
#include "FixtureECF.h"

#include <EmuladorSweda.h>
#include <GerenciadorTEFDialFalso.h>
#include <RelogioSemPausas.h>

#include <GeradorECF.h>
#include <Mensagens.h>
#include <Relogio.h>
#include <VOZaTEFDTXT.h>

namespace {

using testsupport::EmissaoECF;
using D = plat::Decimal;

D d(const char* t)
{
    return D::deTexto(QString::fromLatin1(t));
}

class EmissaoSweda : public EmissaoECF {
public:
    static constexpr int kCOMSweda = 12;

    void SetUp() override
    {
        EmissaoECF::SetUp();
        emu.reset();
        texto("CBECFPORTA", QStringLiteral("COM%1").arg(kCOMSweda));
        inteiro("CBECFMODELO", int(ecfSweda));
        inteiro("edECFTimeOut", 1);
        ecfteste::EstadoFiscalEmulado e;
        e.COO = 41;
        e.aliquotas[1] = {d("18.00"), false};
        e.aliquotas[2] = {d("12.00"), false};
        e.formasPagamento[1] = {QStringLiteral("DINHEIRO"), D(), false};
        e.formasPagamento[2] = {QStringLiteral("CARTAO"), D(), true};
        e.formasPagamento[3] = {QStringLiteral("TICKET"), D(), false};
        e.gravar(arquivoSweda());
        sweda = std::make_unique<ecfteste::EmuladorSweda>(kCOMSweda, arquivoSweda(), 'E', "1.2");
    }
    void TearDown() override
    {
        sweda.reset();
        EmissaoECF::TearDown();
    }
    QString arquivoSweda() const { return pasta.filePath(QStringLiteral("sweda.estado")); }
    ecfteste::EstadoFiscalEmulado fita() const
    {
        ecfteste::EstadoFiscalEmulado e;
        e.carregar(arquivoSweda());
        return e;
    }
    // The receipt's own commands, the readings and polls left out.
    QList<QByteArray> documento() const
    {
        QList<QByteArray> r;
        for (const QByteArray& c : sweda->comandos())
            if (!c.startsWith("2"))
                r << c;
        return r;
    }

    std::unique_ptr<ecfteste::EmuladorSweda> sweda;
};

TEST_F(EmissaoSweda, VendaComTodasAsAliquotasDescontosEDoisPagamentos)
{
    // 18 %, exempt, not taxed, tax collected, 12 %; thirty for 10.01 at 0.334 each print 10.02, so
    // the item takes 0.01 of discount.
    criarVenda(1, {{1, "2", "20.00"}, {2, "1", "3.00"}, {3, "1", "5.00"}, {4, "3", "24.00"}, {7, "1", "4.00"}, {1, "30", "10.01"}},
               {{3, "20.00"}, {1, "41.01"}}, "5.00");
    const auto antes = fita();
    sweda->limparComandos();

    ASSERT_EQ(emitir(1), "true");

    const QList<QByteArray> c = documento();
    ASSERT_GE(c.size(), 12) << c.join(' ').toStdString();
    EXPECT_EQ(c[0], "17");
    // the rates as the printer codes them, each item at the sale's unit price
    const char* aliquotas[] = {"T01", "I  ", "N  ", "F  ", "T02", "T01"};
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(c[1 + i].startsWith("01")) << c[1 + i].toStdString();
        EXPECT_EQ(c[1 + i].mid(67, 3), aliquotas[i]) << c[1 + i].toStdString();
    }
    EXPECT_EQ(c[1].mid(15, 7 + 9 + 12), "0002000" "000010000" "000000002000");
    EXPECT_EQ(c[6].mid(15, 7 + 9 + 12), "0030000" "000000334" "000000001002");
    EXPECT_EQ(c[7], "02" "00,01     " "000000000001");
    EXPECT_EQ(c[8], "03        R$000000000500S");
    EXPECT_EQ(c[9], "10");
    EXPECT_EQ(c[10], "1003000000002000");
    EXPECT_EQ(c[11], "1001000000004101");
    ASSERT_EQ(c.size(), 13);
    EXPECT_TRUE(c[12].startsWith("12NN0")) << c[12].toStdString();

    const auto e = fita();
    EXPECT_EQ(e.COO, antes.COO + 1);
    EXPECT_EQ(e.totais.value(QStringLiteral("T01")), d("30.01"));
    EXPECT_EQ(e.totais.value(QStringLiteral("T02")), d("4.00"));
    EXPECT_EQ(e.totais.value(QStringLiteral("I")), d("3.00"));
    EXPECT_EQ(e.totais.value(QStringLiteral("N")), d("5.00"));
    EXPECT_EQ(e.totais.value(QStringLiteral("F")), d("24.00"));
    EXPECT_EQ(e.vendaBruta, d("66.02"));
    EXPECT_EQ(e.grandeTotal - antes.grandeTotal, d("66.02"));
    EXPECT_EQ(e.formasPagamento.value(1).total, d("41.01"));
    EXPECT_EQ(e.formasPagamento.value(3).total, d("20.00"));
    EXPECT_EQ(e.estado, estLivre);

    EXPECT_EQ(coluna(1, "numero_cupom"), std::to_string(antes.COO + 1));
    EXPECT_EQ(coluna(1, "tipofiscal"), "ECF");
    EXPECT_EQ(coluna(1, "ecf_coo_pendente"), "-");
}

TEST_F(EmissaoSweda, FechamentoIlegivelOuSilencioNaoContaComoImpresso)
{
    using R = ecfteste::EmuladorECF::RespostaRoteiro;
    const struct {
        const char* comando;
        R roteiro;
    } casos[] = {
        // noise instead of the closing's answer: the receipt was not closed
        {"12", R::com("OK}")},
        // the printer silent at the payment
        {"1001", R::mudo()},
    };
    // The ST line: no fixed pauses of the older printers in the way.
    sweda->definirModelo('H', "1.0");
    int venda = 0;
    for (const auto& caso : casos) {
        ++venda;
        SCOPED_TRACE(venda);
        criarVenda(venda, {{1, "1", "10.00"}}, {{1, "10.00"}});
        const auto antes = fita();
        sweda->roteirizar(caso.comando, caso.roteiro);
        const std::string r = emitir(venda);
        EXPECT_EQ(r.rfind("false Erro : ", 0), 0u) << r;
        EXPECT_EQ(coluna(venda, "numero_cupom"), "-");
        // The receipt left open was cancelled: nothing of it stays in the day.
        const auto e = fita();
        EXPECT_EQ(e.totais.value(QStringLiteral("T01")), antes.totais.value(QStringLiteral("T01")));
        EXPECT_EQ(e.formasPagamento.value(1).total, antes.formasPagamento.value(1).total);
        EXPECT_EQ(e.cancelamentos - antes.cancelamentos, d("10.00"));
        EXPECT_FALSE(sweda->cupom().aberto);
    }
    // The printer serves the next sale.
    criarVenda(9, {{1, "1", "10.00"}}, {{1, "10.00"}});
    const auto antes = fita();
    ASSERT_EQ(emitir(9), "true");
    EXPECT_EQ(coluna(9, "numero_cupom"), std::to_string(fita().COO));
    EXPECT_EQ(fita().COO, antes.COO + 1);
}

// A card through the TEF manager: the receipt paid with it, its voucher in a linked receipt of that
// form, the printer free afterwards.
class CartaoSweda : public EmissaoSweda {
protected:
    class Respostas : public plat::IRespondedorMensagens {
    public:
        plat::Resposta responder(const plat::Mensagem& m) override
        {
            textos << m.texto;
            return m.pergunta ? plat::Resposta::Sim : plat::Resposta::Ok;
        }
        QStringList textos;
    };
    void SetUp() override
    {
        EmissaoSweda::SetUp();
        sweda->definirModelo('H', "1.0");
        relogioAnterior = plat::DefinirRelogio(&relogio);
        inteiro("edTEFEsperaSleep", 10);
        plat::definirRespondedor(&respostas);
    }
    void TearDown() override
    {
        plat::definirRespondedor(nullptr);
        plat::DefinirRelogio(relogioAnterior);
        gp.parar();
        EmissaoSweda::TearDown();
    }
    Respostas respostas;
    testsupport::RelogioSemPausas relogio;
    plat::IRelogio* relogioAnterior = nullptr;
    testsupport::GerenciadorTEFDialFalso gp{pasta.path()};
};

TEST_F(CartaoSweda, CartaoImprimeComprovanteVinculado)
{
    criarVenda(50, {{1, "1", "30.00"}}, {{2, "30.00"}});
    gp.iniciar(QStringLiteral("[CRT]\n002-000 = 000001\n003-000 = 3000\n010-000 = REDE\n011-000 = 10\n012-000 = 777\n"
                              "027-000 = FIN777\n028-000 = 1\n029-001 = \"CARTAO 777\"\n"));
    auto g = std::make_unique<GerarECF>();
    TVOZaTEFDClassTXT* dial = g->FVOZaTef->TEFDial();
    dial->SetEsperaSTS(7);
    dial->SetAutoAtivarGP(false);
    dial->SetGPExeName(QString());
    sweda->limparComandos();
    ASSERT_TRUE(g->Emitir(50, 1)) << g->mensagem.toStdString() << " " << respostas.textos.join(QLatin1Char('|')).toStdString();
    const QList<QByteArray> c = documento();
    bool vinculado = false, linha = false;
    for (const QByteArray& x : c) {
        vinculado = vinculado || x.startsWith("1900");
        linha = linha || (x.startsWith("080") && x.contains("CARTAO 777"));
    }
    EXPECT_TRUE(vinculado) << c.join(' ').toStdString();
    EXPECT_TRUE(linha) << c.join(' ').toStdString();
    const auto e = fita();
    EXPECT_EQ(e.formasPagamento.value(2).total, d("30.00"));
    EXPECT_EQ(e.estado, estLivre);
    EXPECT_EQ(coluna(50, "tipofiscal"), "ECF");
}

}  // namespace
