// The SAT drivers on the fake device library: binding its fifteen entry points by name, the
// failures that stop the binding (missing file, missing entry point, library that does not load),
// release of the very library loaded, a bare name found on the loader's path, and the arguments
// each entry point receives.
#include <CaminhosTeste.h>
#include "CFeTeste.h"

#include <PastaPrograma.h>
#include <SATFalso.h>
#include <VOZaSAT.h>
#include <VOZaSATDinamico.h>

#include <QBuffer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <dlfcn.h>
#include <vector>

using namespace cfeteste;

namespace {

QString Biblioteca()
{
    return QString::fromStdString(satfalso::CaminhoBiblioteca());
}

QString BibliotecaSemLogs()
{
    return QString::fromStdString(satfalso::CaminhoBibliotecaSemLogs());
}

// Whether a library is loaded in this process now (without loading it).
bool Carregada(const QString& caminho)
{
    // RTLD_NOLOAD yields a handle only when the library is already resident, but that handle still
    // raises its reference count. The dlclose gives the count back; without it the check itself
    // would keep the library loaded and the later release checks would fail.
    void* h = dlopen(QFile::encodeName(caminho).constData(), RTLD_NOW | RTLD_NOLOAD);
    if (h)
        dlclose(h);
    return h != nullptr;
}

// Gathers the fifteen function pointers as plain addresses, so that entry points of different
// signatures can be counted and compared. The order matters: PontoQueFaltaParaALigacao reads this
// vector by index, with ExtrairLogs at 12.
std::vector<void*> Pontos(const TVOZaSATDinamico& d)
{
    return {reinterpret_cast<void*>(d.xSAT_AssociarAssinatura), reinterpret_cast<void*>(d.xSAT_AtivarSAT),
            reinterpret_cast<void*>(d.xSAT_AtualizarSoftwareSAT), reinterpret_cast<void*>(d.xSAT_BloquearSAT),
            reinterpret_cast<void*>(d.xSAT_CancelarUltimaVenda), reinterpret_cast<void*>(d.xSAT_ComunicarCertificadoICPBRASIL),
            reinterpret_cast<void*>(d.xSAT_ConfigurarInterfaceDeRede), reinterpret_cast<void*>(d.xSAT_ConsultarNumeroSessao),
            reinterpret_cast<void*>(d.xSAT_ConsultarSAT), reinterpret_cast<void*>(d.xSAT_ConsultarStatusOperacional),
            reinterpret_cast<void*>(d.xSAT_DesbloquearSAT), reinterpret_cast<void*>(d.xSAT_EnviarDadosVenda),
            reinterpret_cast<void*>(d.xSAT_ExtrairLogs), reinterpret_cast<void*>(d.xSAT_TesteFimAFim),
            reinterpret_cast<void*>(d.xSAT_TrocarCodigoDeAtivacao)};
}

int Ligados(const TVOZaSATDinamico& d)
{
    int n = 0;
    for (void* p : Pontos(d))
        n += p != nullptr;
    return n;
}

// Every test of this fixture runs once per driver model given at the end of the file. SetUp only
// configures the component; each test starts it itself, so that it can change the library name
// first.
class SATBiblioteca : public ::testing::TestWithParam<TVOZaSATModelo> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(pasta.isValid());
        plat::DefinirPastaPrograma(pasta.path());
        // A library left over from an earlier test would make the load and release checks
        // meaningless, so the test stops here.
        ASSERT_FALSE(Carregada(Biblioteca()));
        // The fake device reports how the activation code it receives compares with its own;
        // ArgumentosDosPontos expects "ok" for this one.
        sat.OnGetcodigoDeAtivacao = [](QByteArray& c) { c = "12345678"; };
        sat.OnGravarLog = [](const QString&, bool& tratado) { tratado = true; };
        sat.Config().PaginaDeCodigo = 65001;
        sat.SetModelo(GetParam());
        sat.SetNomeDLL(Biblioteca());
    }
    void TearDown() override
    {
        // Runs after tests that failed to start or have already released, so a repeated release
        // has to be harmless. It must come before the two checks, which also catch a library kept
        // by a failed start.
        sat.DesInicializar();
        EXPECT_FALSE(Carregada(Biblioteca()));
        EXPECT_FALSE(Carregada(BibliotecaSemLogs()));
        // The folder is deleted together with pasta, so the setting must not outlive the test.
        plat::DefinirPastaPrograma(QString());
    }
    // Casting to a reference throws std::bad_cast if the selected model has no dynamic driver,
    // instead of handing back a null pointer.
    TVOZaSATDinamico& Driver() { return dynamic_cast<TVOZaSATDinamico&>(sat.SAT()); }

    QTemporaryDir pasta;
    satfalso::TSATFalso dispositivo;
    TVOZaSAT sat;
};

}  // namespace

TEST_P(SATBiblioteca, LigaOsQuinzePontos)
{
    EXPECT_EQ(sat.ModeloStr(), GetParam() == satDinamico_cdecl ? QStringLiteral("Emulador_SAT_Dinamico_cdecl")
                                                                 : QStringLiteral("Emulador_SAT_Dinamico"));
    // Choosing the model and naming the library bind nothing; the pointers are filled by
    // Inicializar.
    EXPECT_EQ(Ligados(Driver()), 0);
    sat.Inicializar();
    EXPECT_EQ(Ligados(Driver()), 15);
    EXPECT_TRUE(Carregada(Biblioteca()));

    const QString r = sat.ConsultarSAT();
    // The session number is read after the call, so it is the one that this call used.
    EXPECT_EQ(r, S("%1|08000|SAT em operação|0000|").arg(sat.numeroSessao()));
    const auto chamadas = dispositivo.Chamadas();
    ASSERT_EQ(chamadas.size(), 1u);
    EXPECT_EQ(chamadas[0].funcao, "ConsultarSAT");
    EXPECT_EQ(chamadas[0].sessao, sat.numeroSessao());

    // Starting again binds nothing again.
    const std::vector<void*> antes = Pontos(Driver());
    Driver().LoadDLLFunctions();
    EXPECT_EQ(Pontos(Driver()), antes);

    // Released and bound again.
    sat.DesInicializar();
    EXPECT_EQ(Ligados(Driver()), 0);
    EXPECT_FALSE(Carregada(Biblioteca()));
    sat.Inicializar();
    EXPECT_EQ(Ligados(Driver()), 15);
}

TEST_P(SATBiblioteca, ArquivoNaoEncontrado)
{
    // Both names carry a folder, so the file is checked before the loader is tried. The first does
    // not exist; the second is a folder with no file name.
    const std::vector<const char*> nomes = {"/nao/existe/libsat.so", "/tmp/"};
    for (const char* nome : nomes) {
        sat.SetNomeDLL(S(nome));
        try {
            sat.Inicializar();
            // Reached only when the start does not throw; without it a start that wrongly succeeds
            // would pass unnoticed.
            ADD_FAILURE();
        } catch (const EVOZaSATErro& e) {
            EXPECT_EQ(e.mensagem(), S("Arquivo não encontrado: ") + sat.NomeDLL());
        }
        EXPECT_FALSE(sat.Inicializado());
        EXPECT_EQ(Ligados(Driver()), 0);
    }
}

TEST_P(SATBiblioteca, PontoQueFaltaParaALigacao)
{
    sat.SetNomeDLL(BibliotecaSemLogs());
    try {
        sat.Inicializar();
        ADD_FAILURE();
    } catch (const EVOZaSATErro& e) {
        EXPECT_EQ(e.mensagem(), S("Erro ao carregar a função: ExtrairLogs na Biblioteca: ") + BibliotecaSemLogs());
    }
    EXPECT_FALSE(sat.Inicializado());
    // The twelve bound before stay; ExtrairLogs and the two after it are empty.
    const std::vector<void*> p = Pontos(Driver());
    // Binding follows the order of Pontos and stops at the first name not found: indexes 0 to 11
    // run from AssociarAssinatura to EnviarDadosVenda.
    for (int i = 0; i < 12; ++i)
        EXPECT_NE(p[i], nullptr) << i;
    for (int i = 12; i < 15; ++i)
        EXPECT_EQ(p[i], nullptr) << i;
    // Clears a partial binding directly on the driver, since the component never reached the
    // started state.
    Driver().UnLoadDLLFunctions();
    EXPECT_EQ(Ligados(Driver()), 0);
}

TEST_P(SATBiblioteca, BibliotecaQueNaoCarrega)
{
    // Without a folder nothing is checked beforehand: the loader's search decides.
    sat.SetNomeDLL(QStringLiteral("libsat_que_nao_existe.so"));
    // A library that does not load is reported as a failure of the first entry point, hence
    // AssociarAssinatura in the message.
    try {
        sat.Inicializar();
        ADD_FAILURE();
    } catch (const EVOZaSATErro& e) {
        EXPECT_EQ(e.mensagem(), S("Erro ao carregar a função: AssociarAssinatura na Biblioteca: libsat_que_nao_existe.so"));
    }
    // A file that is no library.
    const QString texto = CaminhoTeste("/dados/CFe-autorizado.xml");
    // This file exists, so it passes the file check and is refused only when loaded.
    sat.SetNomeDLL(texto);
    EXPECT_THROW(sat.Inicializar(), EVOZaSATErro);
    EXPECT_EQ(Ligados(Driver()), 0);
}

TEST_P(SATBiblioteca, NomeSemPastaPeloCaminhoDoCarregador)
{
    // The test program's run path holds the fake's folder.
    sat.SetNomeDLL(QFileInfo(Biblioteca()).fileName());
    sat.Inicializar();
    EXPECT_EQ(Ligados(Driver()), 15);
    EXPECT_TRUE(Carregada(Biblioteca()));
    sat.ConsultarSAT();
    EXPECT_EQ(sat.Resposta().codigoDeRetorno(), 8000);
}

TEST_P(SATBiblioteca, LiberaABibliotecaQueCarregou)
{
    sat.Inicializar();
    // A new name while bound: the library released is still the one the entry points came from.
    sat.SetNomeDLL(BibliotecaSemLogs());
    sat.DesInicializar();
    EXPECT_FALSE(Carregada(Biblioteca()));

    // A failed start, a new name, a second start: the entry points of both libraries stay valid
    // until the release, which lets go of both.
    EXPECT_THROW(sat.Inicializar(), EVOZaSATErro);
    // The failed start had already bound twelve entry points from this library, so it has to stay
    // loaded while they can be called.
    EXPECT_TRUE(Carregada(BibliotecaSemLogs()));
    sat.SetNomeDLL(Biblioteca());
    sat.Inicializar();
    EXPECT_EQ(Ligados(Driver()), 15);
    // ConsultarSAT exists in both libraries and ExtrairLogs only in the complete one, so the two
    // calls exercise the binding left by both starts.
    sat.ConsultarSAT();
    QBuffer log;
    sat.ExtrairLogs(log);
    EXPECT_EQ(sat.Resposta().codigoDeRetorno(), 15000);
    sat.DesInicializar();
    EXPECT_FALSE(Carregada(Biblioteca()));
    EXPECT_FALSE(Carregada(BibliotecaSemLogs()));
}

TEST_P(SATBiblioteca, DestruirODriverLibera)
{
    // A second component, released by its destructor alone. The fixture's own is never started
    // here, so it cannot be what holds the library.
    auto outro = std::make_unique<TVOZaSAT>();
    outro->SetModelo(GetParam());
    outro->SetNomeDLL(Biblioteca());
    outro->Inicializar();
    EXPECT_TRUE(Carregada(Biblioteca()));
    outro.reset();
    EXPECT_FALSE(Carregada(Biblioteca()));
}

TEST_P(SATBiblioteca, ArgumentosDosPontos)
{
    sat.Inicializar();
    // Drops whatever the start may have sent, so that the indexes below begin at the first call
    // made here.
    dispositivo.LimparChamadas();
    TVOZaSATDinamico& d = Driver();
    d.ConsultarStatusOperacional();
    d.AtivarSAT(1, "11222333000181", 35);
    d.ConsultarNumeroSessao(4321);
    // An empty first code is the owner's; the new code goes twice (the device checks they match).
    const QByteArray r = d.TrocarCodigoDeAtivacao(QByteArray(), 1, "novo-1234");
    const auto c = dispositivo.Chamadas();
    ASSERT_EQ(c.size(), 4u);
    EXPECT_EQ(c[0].funcao, "ConsultarStatusOperacional");
    EXPECT_EQ(c[0].ativacao, "ok");
    EXPECT_EQ(c[1].funcao, "AtivarSAT");
    EXPECT_EQ(c[1].inteiros, std::vector<long>({1, 35}));
    // Text arguments are recorded by length: the fourteen digits give 14, while 1 and 35 appear
    // among the integers.
    EXPECT_EQ(c[1].tamanhos, std::vector<long>({14}));
    EXPECT_EQ(c[2].inteiros, std::vector<long>({4321}));
    EXPECT_EQ(c[3].funcao, "TrocarCodigoDeAtivacao");
    EXPECT_EQ(c[3].ativacao, "ok");
    EXPECT_EQ(c[3].inteiros, std::vector<long>({1}));
    // "novo-1234" has nine characters and is passed twice, giving 9 and 9. The current code is not
    // listed here; it shows up as ativacao.
    EXPECT_EQ(c[3].tamanhos, std::vector<long>({9, 9}));
    EXPECT_TRUE(r.contains("|18000|")) << r.constData();
}

TEST_P(SATBiblioteca, RespostaNulaEVazia)
{
    sat.Inicializar();
    // Scheduled failures are used up in order, one per call: the first call gets a null reply, the
    // second an empty one, and the third is answered normally. Null and empty must both reach the
    // caller as an empty result.
    dispositivo.AgendarFalha({.comando = "ConsultarSAT", .tipo = satfalso::TTipoFalha::SemResposta});
    dispositivo.AgendarFalha({.comando = "ConsultarSAT", .tipo = satfalso::TTipoFalha::RespostaVazia});
    EXPECT_TRUE(Driver().ConsultarSAT().isEmpty());
    EXPECT_TRUE(Driver().ConsultarSAT().isEmpty());
    EXPECT_FALSE(Driver().ConsultarSAT().isEmpty());
}

TEST(SATDriver, DonoObrigatorio)
{
    try {
        TVOZaSATDinamico_cdecl d(nullptr);
        ADD_FAILURE();
    } catch (const EVOZaSATErro& e) {
        EXPECT_EQ(e.mensagem(), S("Essa Classe deve ser instanciada por TVOZaSAT"));
    }
}

TEST(SATDriver, PontoNaoLigado)
{
    TVOZaSAT sat;
    // Declared after its owner, so it is destroyed first. Nothing has loaded its functions, and
    // the call must end in an exception rather than jump through a null pointer.
    TVOZaSATDinamico_stdcall d(&sat);
    try {
        d.ConsultarSAT();
        ADD_FAILURE();
    } catch (const EVOZaSATErro& e) {
        EXPECT_EQ(e.mensagem(), S("Função ConsultarSAT da biblioteca do SAT não carregada"));
    }
}

// The generator gives readable suffixes, such as LigaOsQuinzePontos/cdecl. GoogleTest requires
// them to be unique, so a further model needs its own name here.
INSTANTIATE_TEST_SUITE_P(Convencoes, SATBiblioteca, ::testing::Values(satDinamico_cdecl, satDinamico_stdcall),
                         [](const ::testing::TestParamInfo<TVOZaSATModelo>& i) {
                             return i.param == satDinamico_cdecl ? std::string("cdecl") : std::string("stdcall");
                         });
