// The NF-e component's list of notes and its web services' stand-ins: what the component owns, the
// defaults of a new note, and the stand-ins answering only what was scripted.
#include <VOZaNFe.h>
#include <VOZaNFeNotasFiscais.h>
#include <VOZaNFeWebServicesFalsos.h>
#include <VOZaDFeException.h>

#include <PastaPrograma.h>

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class NotasFiscais : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_pasta.isValid());
        plat::DefinirPastaPrograma(m_pasta.path());
    }
    void TearDown() override { plat::DefinirPastaPrograma(QString()); }

    QTemporaryDir m_pasta;
};

class DANFEFalso : public TVOZaNFeDANFEBase {
public:
    void ImprimirDANFE(const TNFe&) override {}
    void ImprimirDANFEPDF(const TNFe&) override {}
};

}  // namespace

TEST_F(NotasFiscais, CadaNotaChegaAoComponentePelaLista)
{
    TVOZaNFe nfe;
    TNotasFiscais& lista = nfe.NotasFiscais();
    EXPECT_EQ(&lista.VOZaNFe(), &nfe);
    EXPECT_EQ(&lista.Configuracoes(), &nfe.Configuracoes());
    NotaFiscal* primeira = lista.Add();
    NotaFiscal* terceira = lista.Add();
    NotaFiscal* segunda = lista.Insert(1);
    ASSERT_EQ(lista.Count(), 3);
    EXPECT_EQ(lista.Items(0), primeira);
    EXPECT_EQ(lista.Items(1), segunda);
    EXPECT_EQ(&lista[2], terceira);
    EXPECT_EQ(&segunda->Colecao(), &lista);
    EXPECT_EQ(&segunda->VOZaNFe(), &nfe);
    EXPECT_THROW(lista.Items(3), EListError);
    EXPECT_THROW(lista.Items(-1), EListError);
    EXPECT_THROW(lista.Insert(4), EListError);
    lista.Delete(0);
    EXPECT_EQ(lista.Items(0), segunda);
    EXPECT_THROW(lista.Delete(2), EListError);
    lista.Clear();
    EXPECT_EQ(lista.Count(), 0);
}

TEST_F(NotasFiscais, NotaNovaTemOsPadroesDoComponente)
{
    const struct Caso {
        const char* nome;
        TvovModeloDF modelo;
        TvovVersaoDF versao;
        TvovTipoAmbiente ambiente;
        TvovTipoEmissao emissao;
        bool comDANFE;
        int modeloEsperado;
        double versaoEsperada;
        TvovTipoImpressao tpImpEsperado;
    } casos[] = {
        {"NF-e 4.00 em produção", moNFe, ve400, taProducao, teNormal, false, 55, 4.00, tiSemGeracao},
        {"NFC-e 4.00 offline com DANFCe", moNFCe, ve400, taHomologacao, teOffLine, true, 65, 4.00, tiNFCe},
        {"NF-e 3.10 em contingência", moNFe, ve310, taHomologacao, teSVCRS, false, 55, 3.10, tiSemGeracao},
        {"NF-e 2.00 com DANFE", moNFe, ve200, taProducao, teNormal, true, 55, 2.00, tiNFCe},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        TVOZaNFe nfe;
        DANFEFalso danfe;
        danfe.TipoDANFE = tiNFCe;
        if (c.comDANFE)
            nfe.DANFE = &danfe;
        nfe.Configuracoes().Geral().SetModeloDF(c.modelo);
        nfe.Configuracoes().Geral().SetVersaoDF(c.versao);
        nfe.Configuracoes().Geral().SetFormaEmissao(c.emissao);
        nfe.Configuracoes().WebServices().SetAmbiente(c.ambiente);
        const TNFe& doc = nfe.NotasFiscais().Add()->NFe();
        EXPECT_EQ(doc.Ide.modelo, c.modeloEsperado);
        EXPECT_DOUBLE_EQ(doc.infNFe.Versao(), c.versaoEsperada);
        EXPECT_EQ(doc.Ide.tpAmb, c.ambiente);
        EXPECT_EQ(doc.Ide.tpEmis, c.emissao);
        EXPECT_EQ(doc.Ide.tpImp, c.tpImpEsperado);
        EXPECT_EQ(doc.Ide.tpNF, tnSaida);
        EXPECT_EQ(doc.Ide.indPag, ipVista);
        EXPECT_EQ(doc.Ide.verProc, QStringLiteral("VOZaNFe"));
        EXPECT_EQ(doc.Emit.EnderEmit.nro, QStringLiteral("SEM NUMERO"));
        EXPECT_EQ(doc.Emit.EnderEmit.cPais, 1058);
        EXPECT_EQ(doc.Emit.EnderEmit.xPais, QStringLiteral("BRASIL"));
        EXPECT_EQ(doc.Dest.EnderDest.cPais, 1058);
        EXPECT_EQ(doc.Dest.EnderDest.xPais, QStringLiteral("BRASIL"));
        EXPECT_TRUE(doc.Dest.EnderDest.nro.isEmpty());
        EXPECT_EQ(doc.Det.Count(), 0);
        nfe.DANFE = nullptr;
    }
}

TEST_F(NotasFiscais, ServicosRespondemSoOQueFoiRoteirizado)
{
    TVOZaNFe nfe;
    auto* falsos = dynamic_cast<TWebServicesFalsos*>(&nfe.WebServices());
    ASSERT_NE(falsos, nullptr);
    const struct {
        TNFeWebService& servico;
        TLayOut layout;
        TStatusVOZaNFe status;
        const char* nome;
    } servicos[] = {
        {nfe.WebServices().StatusServico(), LayNfeStatusServico, stNFeStatusServico, "NfeStatusServico"},
        {nfe.WebServices().Enviar(), LayNfeAutorizacao, stNFeRecepcao, "NfeAutorizacao"},
        {nfe.WebServices().Retorno(), LayNfeRetAutorizacao, stNFeRetRecepcao, "NfeRetAutorizacao"},
        {nfe.WebServices().Consulta(), LayNfeConsulta, stNFeConsulta, "NfeConsultaProtocolo"},
        {nfe.WebServices().Inutilizacao(), LayNfeInutilizacao, stNFeInutilizacao, "NfeInutilizacao"},
        {nfe.WebServices().ConsultaCadastro(), LayNfeCadastro, stNFeCadastro, "NfeConsultaCadastro"},
        {nfe.WebServices().EnvEvento(), LayNFeEvento, stNFeEvento, "RecepcaoEvento"},
        {nfe.WebServices().AdministrarCSCNFCe(), LayAdministrarCSCNFCe, stAdmCSCNFCe, "AdministrarCSCNFCe"},
        {nfe.WebServices().DistribuicaoDFe(), LayDistDFeInt, stDistDFeInt, "NFeDistribuicaoDFe"},
    };
    for (const auto& s : servicos) {
        SCOPED_TRACE(s.nome);
        EXPECT_EQ(s.servico.Layout(), s.layout);
        EXPECT_EQ(s.servico.Status(), s.status);
        EXPECT_FALSE(s.servico.Executar());
        EXPECT_EQ(s.servico.Msg, QStringLiteral("Serviço %1 não disponível nesta versão.").arg(QString::fromLatin1(s.nome)));
    }

    TNFeWebServiceFalso& status = falsos->StatusServico();
    status.Respostas = {{true, 107, QStringLiteral("Serviço em Operação"), QStringLiteral("<retConsStatServ/>"), {}},
                        {false, 108, QStringLiteral("Serviço Paralisado Momentaneamente"), {}, {}},
                        {true, 0, {}, {}, QStringLiteral("Falha na conexão")}};
    EXPECT_TRUE(status.Executar());
    EXPECT_EQ(status.cStat, 107);
    EXPECT_EQ(status.RetWS, QStringLiteral("<retConsStatServ/>"));
    EXPECT_EQ(status.Msg, QStringLiteral("Serviço em Operação"));
    EXPECT_FALSE(status.Executar());
    EXPECT_EQ(status.cStat, 108);
    EXPECT_TRUE(status.RetWS.isEmpty());
    try {
        status.Executar();
        ADD_FAILURE() << "a falha de transporte roteirizada não foi lançada";
    } catch (const EVOZaDFeException& e) {
        EXPECT_EQ(e.mensagem(), QStringLiteral("Falha na conexão"));
    }
    EXPECT_EQ(status.cStat, 0);
    EXPECT_EQ(status.Execucoes, 4);
    EXPECT_EQ(falsos->Consulta().Execucoes, 1);
}

TEST_F(NotasFiscais, ServicosSubstituiveis)
{
    TVOZaNFe nfe;
    auto novos = std::make_unique<TWebServicesFalsos>();
    TWebServicesFalsos* p = novos.get();
    p->Consulta().Respostas = {{true, 100, QStringLiteral("Autorizado o uso da NF-e"), {}, {}}};
    nfe.SetWebServices(std::move(novos));
    EXPECT_EQ(&nfe.WebServices(), p);
    EXPECT_TRUE(nfe.WebServices().Consulta().Executar());
    EXPECT_EQ(nfe.WebServices().Consulta().cStat, 100);
    EXPECT_THROW(nfe.SetWebServices(nullptr), ZIZOrUDiZavirevir);
    EXPECT_EQ(&nfe.WebServices(), p);
}
