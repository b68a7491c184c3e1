// The component's own operations against the fake authority: the two-way printout link, the batch
// send with its limits and its printing of what the authority confirmed.
#include "DANFEFalso.h"
#include "ServicosTeste.h"

using namespace testsupport;

namespace {

class Componente : public ServicosNFe {
protected:
    void SetUp() override
    {
        ServicosNFe::SetUp();
        if (IsSkipped())
            return;
        Configurar(moNFe, QStringLiteral("RS"));
    }
    NotaFiscal& NotaPreenchida(int nNF = 1234)
    {
        NotaFiscal& n = *nfe->NotasFiscais().Add();
        Preencher(n.NFe());
        n.NFe().Ide.nNF = nNF;
        n.NFe().Ide.cNF = 10000000 + nNF;
        return n;
    }
};

}  // namespace

// Whichever side goes first, the other is left unlinked; relinking moves a printout from one
// component to the other, so none keeps a printout that answers to someone else.
TEST(LigacaoDANFE, DestruidaDeQualquerLado)
{
    {
        TVOZaNFe nfe;
        auto danfe = std::make_unique<DANFEFalso>();
        nfe.SetDANFE(danfe.get());
        EXPECT_EQ(nfe.DANFE(), danfe.get());
        EXPECT_EQ(danfe->VOZaNFeLigado(), &nfe);
        danfe.reset();
        EXPECT_EQ(nfe.DANFE(), nullptr);
    }
    {
        DANFEFalso danfe;
        {
            TVOZaNFe nfe;
            nfe.SetDANFE(&danfe);
        }
        EXPECT_EQ(danfe.VOZaNFeLigado(), nullptr);
    }
    {
        DANFEFalso a;
        DANFEFalso b;
        TVOZaNFe um;
        TVOZaNFe outro;
        um.SetDANFE(&a);
        um.SetDANFE(&b);
        EXPECT_EQ(a.VOZaNFeLigado(), nullptr);
        EXPECT_EQ(b.VOZaNFeLigado(), &um);
        outro.SetDANFE(&b);
        EXPECT_EQ(um.DANFE(), nullptr);
        EXPECT_EQ(outro.DANFE(), &b);
        EXPECT_EQ(b.VOZaNFeLigado(), &outro);
        outro.SetDANFE(nullptr);
        EXPECT_EQ(b.VOZaNFeLigado(), nullptr);
    }
}

// One NFC-e sent as the program sends it (batch "1", synchronous, not zipped): signed, checked,
// authorised, and printed only when asked and confirmed.
TEST_F(Componente, EnviarUmaNFCe)
{
    Configurar(moNFCe, QStringLiteral("RS"));
    DANFEFalso danfe;
    nfe->SetDANFE(&danfe);
    NotaFiscal& nota = NotaPreenchida();
    ASSERT_TRUE(nfe->Enviar(1, false, true, false)) << log.join(QLatin1Char('\n')).toStdString();
    ASSERT_EQ(autoridade.pedidos(S::Autorizacao).size(), 1);
    const AutoridadeFalsa::Pedido p = autoridade.pedidos(S::Autorizacao).first();
    EXPECT_TRUE(p.dados.contains(QStringLiteral("<idLote>1</idLote><indSinc>1</indSinc>")));
    EXPECT_TRUE(p.dados.contains(QStringLiteral("<mod>65</mod>")));
    EXPECT_TRUE(p.dados.contains(QStringLiteral("<qrCode>")));
    EXPECT_TRUE(nota.Confirmada());
    EXPECT_TRUE(danfe.chamadas.isEmpty());
    EXPECT_EQ(autoridade.pedidos(S::RetAutorizacao).size(), 0);

    nfe->NotasFiscais().Clear();
    NotaFiscal& segunda = NotaPreenchida(1235);
    ASSERT_TRUE(nfe->Enviar(QStringLiteral("2"), true, true, false));
    EXPECT_TRUE(segunda.Confirmada());
    EXPECT_EQ(danfe.impressas, QStringList{segunda.NumID()});

    // A rejected note is not printed.
    Cenario rejeitada;
    rejeitada.cStatProt = {539};
    autoridade.roteirizar(S::Autorizacao, rejeitada);
    nfe->NotasFiscais().Clear();
    NotaPreenchida(1236);
    EXPECT_NE(Mensagem([&] { nfe->Enviar(3, true, true, false); }), QStringLiteral("(nada)"));
    EXPECT_EQ(danfe.impressas.size(), 1);
}

// 50 notes go in one batch (asynchronous: a synchronous answer carries one protocol); none, or 51,
// are refused before anything is signed or sent.
TEST_F(Componente, LimitesDoLote)
{
    EXPECT_EQ(Mensagem([&] { nfe->Enviar(1, false, true, false); }), QStringLiteral("ERRO: Nenhuma NF-e adicionada ao Lote"));
    EXPECT_EQ(log.value(log.size() - 1), QStringLiteral("ERRO: ERRO: Nenhuma NF-e adicionada ao Lote"));
    for (int i = 0; i < 51; ++i)
        NotaPreenchida(2000 + i);
    EXPECT_EQ(Mensagem([&] { nfe->Enviar(1, false, true, false); }),
              QStringLiteral("ERRO: Conjunto de NF-e transmitidas (máximo de 50 NF-e) excedido. Quantidade atual: 51"));
    EXPECT_FALSE(nfe->NotasFiscais()[0].TemXMLAssinado());
    EXPECT_TRUE(autoridade.pedidos().isEmpty());

    nfe->NotasFiscais().Delete(50);
    ASSERT_TRUE(nfe->Enviar(QStringLiteral("9"), false, false, false));
    ASSERT_EQ(autoridade.pedidos(S::Autorizacao).size(), 1);
    EXPECT_EQ(autoridade.pedidos(S::Autorizacao).first().dados.count(QStringLiteral("<infNFe ")), 50);
    for (qsizetype i = 0; i < nfe->NotasFiscais().Count(); ++i)
        EXPECT_TRUE(nfe->NotasFiscais()[i].Confirmada()) << i;
}
