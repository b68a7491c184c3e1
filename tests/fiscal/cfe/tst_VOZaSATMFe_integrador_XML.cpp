// The MF-e driver against the fake Integrador, whose MF-e is the fake SAT device library: each
// command's method and parameters (ConsultarSAT with the session only, an empty activation code left
// out, the key's digits, compacted documents, the codes of TrocarCodigoDeAtivacao), the request's
// identifier, its numeroSessao and the answer's session all the component's, a sale and its
// cancellation end to end, and the Integrador's handlers given back when the model changes.
#include "CFeTeste.h"

#include <DispositivoMFeFalso.h>
#include <IntegradorFalsoTeste.h>
#include <SATFalso.h>
#include <VOZaIntegrador.h>
#include <VOZaSAT.h>
#include <VOZaSATErro.h>
#include <VOZaSATMFe_integrador_XML.h>

#include <PastaPrograma.h>
#include <Relogio.h>

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace cfeteste;

namespace {

const QString kChave = QStringLiteral("35260311222333000181590009000040190000010006");

class MFeIntegrador : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(pasta.isValid());
        plat::DefinirPastaPrograma(pasta.path());
        integrador = std::make_unique<TVOZaIntegrador>();
        falso = std::make_unique<TIntegradorFalsoTeste>(integrador->PastaInput(), integrador->PastaOutput());
        mfe = std::make_unique<TDispositivoMFeFalso>(QString::fromStdString(satfalso::CaminhoBiblioteca()));
        falso->Dispositivo = [this](const TPedidoIntegradorTeste& p) { return mfe->Responder(p); };
        relogio = std::make_unique<RelogioIntegradorTeste>(QDateTime(QDate(2026, 3, 17), QTime(14, 30, 0)), *falso);
        sat = std::make_unique<TVOZaSAT>();
        sat->OnGravarLog = [this](const QString& linha, bool& tratado) {
            log << linha;
            tratado = true;
        };
        sat->OnGetcodigoDeAtivacao = [this](QByteArray& c) { c = codigo; };
        sat->OnGetsignAC = [](QByteArray& c) { c = "SIGNAC-SECRETO-DO-APLICATIVO"; };
        sat->Config().PaginaDeCodigo = 65001;
        sat->Config().ide_CNPJ = QStringLiteral("16716114000172");
        sat->Config().emit_CNPJ = QStringLiteral("11222333000181");
        sat->Config().emit_IE = QStringLiteral("111111111111");
        sat->Config().ide_numeroCaixa = 1;
        sat->SetIntegrador(integrador.get());
        sat->SetModelo(mfe_Integrador_XML);
    }
    void TearDown() override
    {
        sat.reset();
        relogio.reset();
        falso.reset();
        mfe.reset();
        integrador.reset();
        plat::DefinirPastaPrograma(QString());
    }

    TPedidoIntegradorTeste Ultimo() const { return falso->Pedidos().value(falso->Pedidos().size() - 1); }

    void NovaVenda()
    {
        sat->InicializaCFe();
        vovCFe::TCFe modelo;
        Venda(modelo);
        sat->CFe().Dest.CNPJCPF = modelo.Dest.CNPJCPF;
        for (int i = 0; i < modelo.Det.Count(); ++i)
            sat->CFe().Det.Add()->Assign(modelo.Det[i]);
        for (int i = 0; i < modelo.Pagto.Count(); ++i)
            sat->CFe().Pagto.Add()->Assign(modelo.Pagto[i]);
    }

    QTemporaryDir pasta;
    satfalso::TSATFalso dispositivo;
    std::unique_ptr<TVOZaIntegrador> integrador;
    std::unique_ptr<TIntegradorFalsoTeste> falso;
    std::unique_ptr<TDispositivoMFeFalso> mfe;
    std::unique_ptr<RelogioIntegradorTeste> relogio;
    std::unique_ptr<TVOZaSAT> sat;
    QByteArray codigo = "12345678";
    QStringList log;
};

}  // namespace

// Each command: its method (never with "H") and its parameters after the session, in order.
TEST_F(MFeIntegrador, MetodosEParametros)
{
    sat->Config().ide_tpAmb = taHomologacao;
    TVOZaSATClass& d = sat->SAT();
    EXPECT_EQ(d.ModeloStr(), QStringLiteral("MFe_Integrador_XML"));
    struct Caso {
        std::function<void()> comando;
        const char* metodo;
        QStringList parametros;
    };
    const QStringList cod = {QStringLiteral("codigoDeAtivacao")};
    const Caso casos[] = {
        {[&] { d.AssociarAssinatura("11222333000181", "ASSINATURA"); }, "AssociarAssinatura",
         cod + QStringList{QStringLiteral("cnpjValue"), QStringLiteral("assinaturaCNPJs")}},
        {[&] { d.AtivarSAT(1, "11222333000181", 35); }, "AtivarMFe",
         QStringList{QStringLiteral("subComando")} + cod + QStringList{QStringLiteral("CNPJ"), QStringLiteral("cUF")}},
        {[&] { d.AtualizarSoftwareSAT(); }, "AtualizarSoftwareMFe", cod},
        {[&] { d.BloquearSAT(); }, "BloquearMFe", cod},
        {[&] { d.CancelarUltimaVenda("CFe" + kChave.toLatin1(), "<CFeCanc/>"); }, "CancelarUltimaVenda",
         cod + QStringList{QStringLiteral("chave"), QStringLiteral("dadosCancelamento")}},
        {[&] { d.ComunicarCertificadoICPBRASIL("CERT"); }, "ComunicarCertificadoICPBRASIL", cod + QStringList{QStringLiteral("certificado")}},
        {[&] { d.ConfigurarInterfaceDeRede("<config><tipoInter>ETHE</tipoInter></config>"); }, "ConfigurarInterfaceDeRedeMFE",
         cod + QStringList{QStringLiteral("dadosConfiguracao")}},
        {[&] { d.ConsultarNumeroSessao(55); }, "ConsultarNumeroSessao", cod + QStringList{QStringLiteral("cNumeroDeSessao")}},
        {[&] { d.ConsultarSAT(); }, "ConsultarMFe", {}},
        {[&] { d.ConsultarStatusOperacional(); }, "ConsultarStatusOperacional", cod},
        {[&] { d.DesbloquearSAT(); }, "DesbloquearMFe", cod},
        {[&] { d.EnviarDadosVenda("<CFe/>"); }, "EnviarDadosVenda",
         cod + QStringList{QStringLiteral("dadosVenda"), QStringLiteral("nrDocumento")}},
        {[&] { d.ExtrairLogs(); }, "ExtrairLogs", cod},
        {[&] { d.TesteFimAFim("<CFe/>"); }, "TesteFimAFim", cod + QStringList{QStringLiteral("dadosVenda")}},
        {[&] { d.TrocarCodigoDeAtivacao("", 1, "NOVO1234"); }, "TrocarCodigoDeAtivacao",
         cod + QStringList{QStringLiteral("opcao"), QStringLiteral("novoCodigo"), QStringLiteral("confNovoCodigo")}},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.metodo);
        caso.comando();
        const TPedidoIntegradorTeste p = Ultimo();
        EXPECT_EQ(p.componente, QStringLiteral("MF-e"));
        EXPECT_EQ(p.metodo, QString::fromLatin1(caso.metodo));
        EXPECT_EQ(p.Nomes(), QStringList{QStringLiteral("numeroSessao")} + caso.parametros);
        if (!caso.parametros.isEmpty() && caso.parametros.first() == QLatin1String("codigoDeAtivacao")) {
            EXPECT_EQ(p.Parametro(QStringLiteral("codigoDeAtivacao")), QStringLiteral("12345678"));
        }
    }
    // The values that are not plain copies.
    const QList<TPedidoIntegradorTeste> p = falso->Pedidos();
    EXPECT_EQ(p[1].Parametro(QStringLiteral("subComando")), QStringLiteral("1"));
    EXPECT_EQ(p[1].Parametro(QStringLiteral("cUF")), QStringLiteral("35"));
    EXPECT_EQ(p[4].Parametro(QStringLiteral("chave")), kChave);
    EXPECT_TRUE(p[4].texto.contains(QLatin1String("<Valor><![CDATA[<CFeCanc/>]]></Valor>")));
    EXPECT_TRUE(p[6].texto.contains(QLatin1String("<Valor><![CDATA[<config><tipoInter>ETHE</tipoInter></config>|||]]></Valor>")));
    EXPECT_EQ(p[7].Parametro(QStringLiteral("cNumeroDeSessao")), QStringLiteral("55"));
    EXPECT_EQ(p[11].Parametro(QStringLiteral("nrDocumento")), QString::number(sat->numeroSessao()));
    EXPECT_EQ(p[14].Parametro(QStringLiteral("opcao")), QStringLiteral("1"));
    EXPECT_EQ(p[14].Parametro(QStringLiteral("novoCodigo")), QStringLiteral("NOVO1234"));
    EXPECT_EQ(p[14].Parametro(QStringLiteral("confNovoCodigo")), QStringLiteral("NOVO1234"));

    // The emergency code given is the one sent.
    d.TrocarCodigoDeAtivacao("87654321", 2, "NOVO1234");
    EXPECT_EQ(Ultimo().Parametro(QStringLiteral("codigoDeAtivacao")), QStringLiteral("87654321"));
    EXPECT_EQ(Ultimo().Parametro(QStringLiteral("opcao")), QStringLiteral("2"));

    // No activation code: the parameter is left out.
    codigo.clear();
    d.BloquearSAT();
    EXPECT_EQ(Ultimo().Nomes(), QStringList{QStringLiteral("numeroSessao")});
}

// A document spread over indented lines reaches the Integrador as one line.
TEST_F(MFeIntegrador, Compactacao)
{
    struct Caso {
        QString entrada, saida;
    } casos[] = {
        {QStringLiteral("<CFe>\r\n   <infCFe>\n\t<ide/>  </infCFe>\r</CFe>"), QStringLiteral("<CFe><infCFe>\t<ide/></infCFe></CFe>")},
        {QStringLiteral("<a>x    y</a> <b/>"), QStringLiteral("<a>x y</a><b/>")},
        {QStringLiteral("  \n "), QStringLiteral(" \n ")},
        {QString(), QString()},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(TVOZaSATMFe_integrador_XML::Compactar(c.entrada), c.saida) << c.entrada.toStdString();

    sat->SAT().EnviarDadosVenda("<CFe>\n  <infCFe versaoDadosEnt=\"0.08\">\n    <ide/>\n  </infCFe>\n</CFe>");
    EXPECT_TRUE(Ultimo().texto.contains(QLatin1String("<![CDATA[<CFe><infCFe versaoDadosEnt=\"0.08\"><ide/></infCFe></CFe>]]>")))
        << Ultimo().texto.toStdString();
}

// Through the component: the request's identifier, its numeroSessao and the answer's session are the
// component's session; a sale and its cancellation come back authorised from the fake MF-e.
TEST_F(MFeIntegrador, SessaoDoComponenteEVendaCompleta)
{
    sat->Inicializar();
    sat->ConsultarSAT();
    TPedidoIntegradorTeste p = Ultimo();
    EXPECT_EQ(p.identificador, sat->numeroSessao());
    EXPECT_EQ(p.Parametro(QStringLiteral("numeroSessao")), QString::number(sat->numeroSessao()));
    EXPECT_EQ(sat->Resposta().numeroSessao(), sat->numeroSessao());
    EXPECT_EQ(integrador->NumeroSessao(), sat->numeroSessao());
    EXPECT_EQ(sat->Resposta().mensagemRetorno(), S("SAT em operação"));
    // The Integrador's log goes to the component's log.
    EXPECT_FALSE(log.filter(QStringLiteral("AguardaArqResposta, sessao: %1").arg(sat->numeroSessao())).isEmpty());

    NovaVenda();
    sat->EnviarDadosVenda();
    ASSERT_EQ(sat->Resposta().codigoDeRetorno(), 6000) << sat->RespostaComando().toStdString();
    p = Ultimo();
    EXPECT_EQ(p.identificador, sat->numeroSessao());
    EXPECT_EQ(sat->Resposta().numeroSessao(), sat->numeroSessao());
    EXPECT_EQ(sat->CFe().infCFe.ID, QString::fromStdString(dispositivo.Estado().ultimaVendaChave));
    const QString venda = p.Parametro(QStringLiteral("dadosVenda"));
    EXPECT_FALSE(venda.contains(QLatin1Char('\n')));
    EXPECT_FALSE(venda.contains(QLatin1String("> <")));
    EXPECT_TRUE(venda.contains(QLatin1String("<signAC>SIGNAC-SECRETO-DO-APLICATIVO</signAC>")));
    // Neither the activation code nor the signature reaches the component's log.
    const QString todoLog = log.join(QLatin1Char('\n'));
    EXPECT_FALSE(todoLog.contains(QLatin1String("SIGNAC-SECRETO")));
    EXPECT_FALSE(todoLog.contains(QLatin1String("12345678")));

    sat->CancelarUltimaVenda();
    ASSERT_EQ(sat->Resposta().codigoDeRetorno(), 7000) << sat->RespostaComando().toStdString();
    EXPECT_EQ(Ultimo().Parametro(QStringLiteral("chave")), QString::fromStdString(dispositivo.Estado().ultimaVendaChave));
    EXPECT_TRUE(dispositivo.Estado().ultimaVendaCancelada);
}

// While the driver lives it holds the Integrador's two handlers; a change of model gives back the
// ones it found. Without an Integrador there is no MF-e driver.
TEST_F(MFeIntegrador, EventosDevolvidosNaTrocaDeModelo)
{
    sat->SetModelo(satNenhum);
    int sessoesAntigas = 0;
    QStringList logAntigo;
    integrador->OnGetNumeroSessao = [&](int& n) {
        ++sessoesAntigas;
        n = 321;
    };
    integrador->OnGravarLog = [&](const QString& linha, bool& tratado) {
        logAntigo << linha;
        tratado = true;
    };
    sat->SetModelo(mfe_Integrador_XML);
    sat->Inicializar();
    sat->ConsultarSAT();
    sat->DesInicializar();
    EXPECT_EQ(sessoesAntigas, 0);
    EXPECT_TRUE(logAntigo.isEmpty());
    EXPECT_EQ(Ultimo().identificador, sat->numeroSessao());

    sat->SetModelo(satDinamico_cdecl);
    int n = 0;
    integrador->OnGetNumeroSessao(n);
    EXPECT_EQ(n, 321);
    bool tratado = false;
    integrador->OnGravarLog(QStringLiteral("linha"), tratado);
    EXPECT_EQ(logAntigo, QStringList{QStringLiteral("linha")});

    TVOZaSAT semIntegrador;
    try {
        TVOZaSATMFe_integrador_XML driver(&semIntegrador);
        ADD_FAILURE() << "sem Integrador não há driver";
    } catch (const EVOZaSATErro& e) {
        EXPECT_EQ(e.mensagem(), QStringLiteral("Componente VOZaIntegrador não atribuido a VOZaSAT"));
    }
}

// An Integrador that never answers: the command fails with its error, and the component's frame is
// closed (it takes the next command).
TEST_F(MFeIntegrador, SemRespostaDoIntegrador)
{
    sat->Inicializar();
    falso->Padrao.nunca = true;
    try {
        sat->ConsultarSAT();
        ADD_FAILURE() << "deveria falhar";
    } catch (const EComandoIntegradorException& e) {
        EXPECT_EQ(e.mensagem(), QStringLiteral("Sem Resposta do Integrador"));
    }
    EXPECT_FALSE(sat->AguardandoResposta());
    falso->Padrao.nunca = false;
    sat->ConsultarSAT();
    EXPECT_EQ(sat->Resposta().mensagemRetorno(), S("SAT em operação"));
}
