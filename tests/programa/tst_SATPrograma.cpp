// The program's SAT: the utilities menu's device query on the real SAT component, configured from the
// fiscal route's SAT settings whatever the menu wrote (library, layout version, CNPJ, network, the
// two secrets opened), an MF-e terminal through the run's Integrador, session numbers from the shared
// cycle; and the start-up links (the seeded validator key, the NFC-e set-up's Integrador).
#include "FixtureApp.h"
#include "SATPrograma.h"

#include <ConfigSAT.h>
#include <IntegradorAplicacao.h>
#include <VFPe.h>
#include <VOZaIntegrador.h>
#include <VOZaSAT.h>
#include <VOZaSATClass.h>
#include <frmControleMesaUtilitarios.h>

#include <QAction>
#include <map>

namespace {

// What the component handed its driver when the device was asked.
struct Visto {
    QString nomeDLL;
    double versao = 0;
    QString cnpj;
    QByteArray codigo;
    QByteArray assinatura;
    vovRede::TRede rede;
    TVOZaIntegrador* integrador = nullptr;
    QStringList chamadas;
    bool identado = false;
};

class SATGravador : public TVOZaSATClass {
public:
    SATGravador(TVOZaSAT* dono, Visto& v) : TVOZaSATClass(dono), m_v(v) { v.integrador = dono->Integrador(); }
    void Inicializar() override
    {
        TVOZaSAT* o = Owner();
        m_v.nomeDLL = o->NomeDLL();
        m_v.versao = o->Config().infCFe_versaoDadosEnt;
        m_v.cnpj = o->Config().ide_CNPJ;
        m_v.rede = o->Rede();
        m_v.chamadas << QStringLiteral("Inicializar");
    }
    void DesInicializar() override { m_v.chamadas << QStringLiteral("DesInicializar"); }
    QByteArray ConsultarSAT() override
    {
        TVOZaSAT* o = Owner();
        m_v.codigo = o->codigoDeAtivacao();
        m_v.assinatura = o->signAC();
        m_v.identado = o->CFe().IdentarXML;
        m_v.chamadas << QStringLiteral("ConsultarSAT %1").arg(o->numeroSessao());
        return QStringLiteral("%1|08000|SAT em operação|0000|").arg(o->numeroSessao()).toUtf8();
    }

private:
    Visto& m_v;
};

class SATPrograma : public TesteApp {
protected:
    void SetUp() override
    {
        TesteApp::SetUp();
        for (TVOZaSATModelo m : {satDinamico_stdcall, mfe_Integrador_XML}) {
            anteriores[m] = FabricaDriverSAT(m);
            RegistrarDriverSAT(m, [this](TVOZaSAT* dono) { return std::make_unique<SATGravador>(dono, visto); });
        }
        const QString c = cfg();
        GravarConfigTexto(QStringLiteral("EDSWHCNPJ"), QStringLiteral("16716114000172"), c);
        GravarConfigTexto(QStringLiteral("EDCAMINHODLLSAT"), QStringLiteral("/opt/sat/libsat.so"), c);
        GravarConfigTexto(QStringLiteral("EDSATVERSAOLAYOUT"), QStringLiteral("0,08"), c);
        GravarConfigTexto(QStringLiteral("EDSATCODATIVACAO"), plat::ProtegerSegredo(QStringLiteral("ativa123")), c);
        GravarConfigTexto(QStringLiteral("EDASSSWH"), QStringLiteral("ASSINATURA-AC"), c);
        GravarConfigInteiro(QStringLiteral("RGSATREDETIPOINTER"), 1, c);
        GravarConfigTexto(QStringLiteral("EDSATREDESSID"), QStringLiteral("LOJA"), c);
        GravarConfigInteiro(QStringLiteral("CBSATREDESEG"), 2, c);
        GravarConfigTexto(QStringLiteral("EDSATREDECODIGO"), plat::ProtegerSegredo(QStringLiteral("wifi-chave")), c);
        GravarConfigInteiro(QStringLiteral("RGSATREDETIPOLAN"), 1, c);
        GravarConfigTexto(QStringLiteral("EDSATREDEUSUARIO"), QStringLiteral("rede"), c);
        GravarConfigTexto(QStringLiteral("EDSATREDESENHA"), plat::ProtegerSegredo(QStringLiteral("senha-rede")), c);
    }
    void TearDown() override
    {
        DefinirFabricaVOZaSAT(nullptr);
        FinalizarConfiguracaoSAT();
        for (TVOZaSATModelo m : {satDinamico_stdcall, mfe_Integrador_XML})
            RegistrarDriverSAT(m, anteriores[m]);
        TesteApp::TearDown();
    }
    QString cfg() const { return plat::CaminhoPrograma(QStringLiteral("CONF/CONFIGURACAO.XML")); }

    Visto visto;
    std::map<TVOZaSATModelo, TVOZaSATFabricaDriver> anteriores;
};

}  // namespace

TEST_F(SATPrograma, ConsultaComAsConfiguracoesDaRotaFiscal)
{
    IniciarConfiguracaoSAT();
    programa::TVOZaSATPrograma sat;
    // What the menu writes from its own settings does not override the terminal's.
    sat.Modelo = TModeloConsultaSAT::satDinamico_cdecl;
    sat.NomeDLL = QStringLiteral("/outro/lib.so");
    sat.Config.infCFe_versaoDadosEnt = 0.07;
    sat.Config.ide_CNPJ = QStringLiteral("99999999000199");
    sat.OnGetcodigoDeAtivacao = [](QByteArray& c) { c = "do-menu"; };
    sat.ArqLOG = plat::CaminhoPrograma(QStringLiteral("Log/LogVoza/LogVoza_17122026.log"));
    sat.Config.EhUTF8 = true;
    sat.IdentarXML = true;

    sat.DesInicializar();
    sat.Inicializar();
    sat.InicializaCFe();
    sat.ConsultarSAT();
    EXPECT_EQ(sat.Componente().Modelo(), satDinamico_stdcall);
    EXPECT_EQ(visto.nomeDLL, QStringLiteral("/opt/sat/libsat.so"));
    EXPECT_DOUBLE_EQ(visto.versao, 0.08);
    EXPECT_EQ(visto.cnpj, QStringLiteral("16716114000172"));
    EXPECT_EQ(visto.codigo, QByteArray("ativa123"));
    EXPECT_EQ(visto.assinatura, QByteArray("ASSINATURA-AC"));
    EXPECT_EQ(visto.rede.tipoInter, vovRede::infWIFI);
    EXPECT_EQ(visto.rede.SSID, QStringLiteral("LOJA"));
    EXPECT_EQ(visto.rede.seg, vovRede::segWPA_PERSONAL);
    EXPECT_EQ(visto.rede.codigo, QStringLiteral("wifi-chave"));
    EXPECT_EQ(visto.rede.tipoLan, vovRede::lanPPPoE);
    EXPECT_EQ(visto.rede.usuario, QStringLiteral("rede"));
    EXPECT_EQ(visto.rede.senha, QStringLiteral("senha-rede"));
    EXPECT_TRUE(visto.identado);
    EXPECT_EQ(sat.Componente().ArqLOG, sat.ArqLOG);
    EXPECT_TRUE(sat.Componente().Config().EhUTF8());
    // The session of the shared cycle; the device's answer as the menu reads it.
    EXPECT_EQ(visto.chamadas, (QStringList{QStringLiteral("Inicializar"), QStringLiteral("ConsultarSAT 1")}));
    EXPECT_EQ(sat.Resposta.codigoDeRetorno, 8000);
    EXPECT_EQ(sat.Resposta.mensagemRetorno, QStringLiteral("SAT em operação"));

    // Started again: the component is stopped first and takes the settings as they are then.
    GravarConfigTexto(QStringLiteral("EDCAMINHODLLSAT"), QStringLiteral("/opt/sat/nova.so"), cfg());
    CarregarConfiguracaoSAT();
    sat.DesInicializar();
    sat.Inicializar();
    EXPECT_EQ(visto.nomeDLL, QStringLiteral("/opt/sat/nova.so"));
    EXPECT_EQ(visto.chamadas.mid(2), (QStringList{QStringLiteral("DesInicializar"), QStringLiteral("Inicializar")}));
}

TEST_F(SATPrograma, TerminalMFePeloIntegradorDaExecucao)
{
    GravarConfigInteiro(QStringLiteral("RGTIPOSISSAT"), 1, cfg());
    IniciarConfiguracaoSAT();
    {
        programa::TVOZaSATPrograma sat;
        sat.Inicializar();
        EXPECT_EQ(sat.Componente().Modelo(), mfe_Integrador_XML);
        EXPECT_EQ(visto.integrador, &IntegradorGlobal());
        sat.ConsultarSAT();
        EXPECT_EQ(sat.Resposta.codigoDeRetorno, 8000);
    }
    // A layout version that is not a number stops the start with the route's message.
    GravarConfigTexto(QStringLiteral("EDSATVERSAOLAYOUT"), QStringLiteral("oito"), cfg());
    CarregarConfiguracaoSAT();
    programa::TVOZaSATPrograma sat;
    try {
        sat.Inicializar();
        ADD_FAILURE() << "started";
    } catch (const plat::Erro& e) {
        EXPECT_EQ(e.mensagem(), QStringLiteral("Versão do layout do SAT inválida [oito]"));
    }
}

// The utilities menu's query through the component the program installs.
TEST_F(SATPrograma, MenuDeUtilitariosMostraARespostaDoDispositivo)
{
    IniciarConfiguracaoSAT();
    DefinirFabricaVOZaSAT([] { return std::make_unique<programa::TVOZaSATPrograma>(); });
    TfrmControleMesaUtilitarios f(nullptr);
    testsupport::RespondedorTeste r;
    r.esperar();
    f.acConsultarSat->trigger();
    EXPECT_EQ(r.textos(), QStringList{QStringLiteral("SAT em operação")});
    EXPECT_EQ(visto.nomeDLL, QStringLiteral("/opt/sat/libsat.so"));
    EXPECT_EQ(visto.codigo, QByteArray("ativa123"));
}

// At start: the validator key of the installation's settings (the schema updater's, with its example
// default) is the messages' seeded key, and the NFC-e set-up's Integrador draws from the shared cycle.
TEST_F(SATPrograma, InicioLigaAChaveSemeadaEOIntegradorDaNFCe)
{
    const QString antes = ChaveValidadorSemeada();
    programa::IniciarSATPrograma();
    EXPECT_EQ(ChaveValidadorSemeada(), QStringLiteral("7E4A0B19-D6C5-4F83-A2E7-90B1D54C68FA"));
    GravarConfigTexto(QStringLiteral("EDMFECHAVEVALIDADOR"), QStringLiteral("  11111111-2222-3333-4444-555555555555 "), cfg());
    programa::IniciarSATPrograma();
    EXPECT_EQ(ChaveValidadorSemeada(), QStringLiteral("11111111-2222-3333-4444-555555555555"));
    DefinirChaveValidadorSemeada(antes);

    TVOZaIntegrador* nfce = IntegradorAplicacao().Real();
    ASSERT_NE(nfce, nullptr);
    EXPECT_EQ(nfce->GerarNumeroSessao(), 1);
    EXPECT_EQ(nfce->GerarNumeroSessao(), 2);
    nfce->OnGetNumeroSessao = nullptr;
}
