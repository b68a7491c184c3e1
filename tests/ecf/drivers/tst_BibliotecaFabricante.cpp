// The loader of the makers' libraries on the fake InterfaceEpson library: where the file is looked
// for, the exact texts of a missing library or entry point, the refusal of a file someone else could
// have replaced, and a bare name that never reaches the system's search (the test program's own
// search path does hold a library of that name).
#include "CaminhosTeste.h"
#include "DonoECFTeste.h"

#include <BibliotecaDinamica.h>
#include <PastaPrograma.h>
#include <VOZaECFBibliotecaFabricante.h>
#include <VOZaECFClass.h>
#include <VOZaECFTipos.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using ecfteste::DonoECFTeste;

namespace {

std::string s(const QString& t)
{
    return t.toStdString();
}

// A program folder of its own, put back afterwards.
struct PastaProgramaTeste {
    QTemporaryDir pasta;
    PastaProgramaTeste() { plat::DefinirPastaPrograma(pasta.path()); }
    ~PastaProgramaTeste() { plat::DefinirPastaPrograma(QString()); }
    QString caminho(const QString& nome) const { return pasta.path() + QLatin1Char('/') + nome; }
};

// A copy of a fake under the maker's name, in a folder of its own with the given modes.
QString CopiaFalsa(const QString& pasta, const char* qual, mode_t modoArquivo = 0755, mode_t modoPasta = 0755)
{
    QDir().mkpath(pasta);
    const QString destino = pasta + QStringLiteral("/InterfaceEpson.so");
    QFile::remove(destino);
    EXPECT_TRUE(QFile::copy(CaminhoDefinido(qual), destino));
    ::chmod(QFile::encodeName(destino).constData(), modoArquivo);
    ::chmod(QFile::encodeName(pasta).constData(), modoPasta);
    return destino;
}

struct Bancada {
    DonoECFTeste dono;
    TVOZaECFClass driver{&dono};
    TVOZaECFBibliotecaFabricante biblioteca{&driver, QStringLiteral("InterfaceEpson.dll")};
    QStringList log;
    Bancada()
    {
        driver.OnGravarLog = [this](const QString& linha, bool& tratado) {
            log << linha;
            tratado = true;
        };
    }
    QString erro(const char* funcao)
    {
        try {
            biblioteca.Funcao(funcao);
        } catch (const EVOZaECFErro& e) {
            return e.mensagem();
        }
        return QString();
    }
};

TEST(BibliotecaFabricante, CaminhoSempreAbsoluto)
{
    PastaProgramaTeste programa;
    const QString p = plat::PastaPrograma();
    const struct {
        const char* pathDLL;
        QString esperado;
    } casos[] = {
        {"", p + "InterfaceEpson.so"},
        {"/opt/epson", "/opt/epson/InterfaceEpson.so"},
        {"/opt/epson/", "/opt/epson/InterfaceEpson.so"},
        {"  /opt/epson  ", "/opt/epson/InterfaceEpson.so"},
        // A folder without a root is the program's, never the current folder nor the system's search.
        {"epson", p + "epson/InterfaceEpson.so"},
        {"bib\\epson\\", p + "bib/epson/InterfaceEpson.so"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(s(TVOZaECFBibliotecaFabricante::CaminhoBiblioteca(QString::fromLatin1(c.pathDLL),
                                                                    QStringLiteral("InterfaceEpson.dll"))),
                  s(QDir::cleanPath(c.esperado)))
            << c.pathDLL;
    EXPECT_EQ(s(TVOZaECFBibliotecaFabricante::CaminhoBiblioteca(QStringLiteral("/x"), QStringLiteral("Bemafi32.DLL"))),
              "/x/Bemafi32.so");
}

TEST(BibliotecaFabricante, CarregaDaPastaELogaOCaminho)
{
    PastaProgramaTeste programa;
    Bancada b;
    // Through a link: the file at its end is what is checked, opened and logged.
    const QString real = CopiaFalsa(programa.caminho(QStringLiteral("real")), "KESTRUNOVA_EPSON_FALSA");
    QDir().mkpath(programa.caminho(QStringLiteral("epson")));
    ASSERT_TRUE(QFile::link(real, programa.caminho(QStringLiteral("epson/InterfaceEpson.so"))));
    b.driver.SetPathDLL(programa.caminho(QStringLiteral("epson")));

    EXPECT_NE(b.biblioteca.Funcao("EPSON_Serial_Abrir_Porta"), nullptr);
    EXPECT_EQ(s(b.biblioteca.Arquivo()), s(real));
    EXPECT_TRUE(b.log.contains(QStringLiteral("   Biblioteca: ") + real)) << s(b.log.join('\n'));

    // Without PathDLL the program folder holds it.
    Bancada semPasta;
    CopiaFalsa(programa.pasta.path(), "KESTRUNOVA_EPSON_FALSA", 0755, 0700);
    EXPECT_NE(semPasta.biblioteca.Funcao("EPSON_Send_From_FileEXX"), nullptr);
    EXPECT_EQ(s(semPasta.biblioteca.Arquivo()), s(programa.caminho(QStringLiteral("InterfaceEpson.so"))));
}

TEST(BibliotecaFabricante, FaltaBibliotecaOuFuncao)
{
    PastaProgramaTeste programa;
    {
        // The test program's search path holds InterfaceEpson.so: a bare name would have found it.
        plat::BibliotecaDinamica nua;
        ASSERT_TRUE(nua.Carregar(QStringLiteral("InterfaceEpson.so"))) << s(nua.Erro());
        nua.Liberar();
        Bancada b;
        EXPECT_EQ(s(b.erro("EPSON_Serial_Abrir_Porta")),
                  "Erro ao carregar a função:EPSON_Serial_Abrir_Porta de: InterfaceEpson.dll");
        b.driver.SetPathDLL(QStringLiteral("InterfaceEpson"));
        EXPECT_EQ(s(b.erro("EPSON_Serial_Fechar_Porta")),
                  "Erro ao carregar a função:EPSON_Serial_Fechar_Porta de: InterfaceEpson.dll");
        EXPECT_FALSE(b.biblioteca.Carregada());
    }
    {
        Bancada b;
        b.driver.SetPathDLL(programa.caminho(QStringLiteral("sem_ead")));
        CopiaFalsa(b.driver.PathDLL(), "KESTRUNOVA_EPSON_FALSA_SEM_EAD");
        EXPECT_NE(b.biblioteca.Funcao("EPSON_Serial_Abrir_Porta"), nullptr);
        EXPECT_EQ(s(b.erro("EPSON_Config_Habilita_EAD")),
                  "Erro ao carregar a função:EPSON_Config_Habilita_EAD de: InterfaceEpson.dll");
    }
}

TEST(BibliotecaFabricante, PermissoesInseguras)
{
    PastaProgramaTeste programa;
    const struct {
        const char* caso;
        mode_t arquivo, pasta;
        bool recusaPasta;
    } casos[] = {
        {"arquivo 0666", 0666, 0755, false},
        {"arquivo gravável pelo grupo", 0775, 0755, false},
        {"pasta gravável por todos", 0755, 0777, true},
        {"pasta gravável pelo grupo", 0755, 0775, true},
    };
    for (const auto& c : casos) {
        Bancada b;
        const QString pasta = programa.caminho(QString::fromUtf8(c.caso).replace(QLatin1Char(' '), QLatin1Char('_')));
        const QString arquivo = CopiaFalsa(pasta, "KESTRUNOVA_EPSON_FALSA", c.arquivo, c.pasta);
        b.driver.SetPathDLL(pasta);
        EXPECT_EQ(s(b.erro("EPSON_Serial_Abrir_Porta")),
                  s(QStringLiteral("Biblioteca recusada (permissões inseguras): ") + (c.recusaPasta ? pasta : arquivo)))
            << c.caso;
        EXPECT_FALSE(b.biblioteca.Carregada()) << c.caso;
    }

    // A file of another user (not root, not the program's) is refused however its modes are.
    Bancada b;
    const QString pasta = programa.caminho(QStringLiteral("alheio"));
    const QString arquivo = CopiaFalsa(pasta, "KESTRUNOVA_EPSON_FALSA", 0755, 0755);
    b.driver.SetPathDLL(pasta);
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can give a file to another user";
    ASSERT_EQ(::chown(QFile::encodeName(arquivo).constData(), 65534, 65534), 0);
    EXPECT_EQ(s(b.erro("EPSON_Serial_Abrir_Porta")), s(QStringLiteral("Biblioteca recusada (permissões inseguras): ") + arquivo));
    ASSERT_EQ(::chown(QFile::encodeName(arquivo).constData(), 0, 0), 0);
    ASSERT_EQ(::chown(QFile::encodeName(pasta).constData(), 65534, 65534), 0);
    EXPECT_EQ(s(b.erro("EPSON_Serial_Abrir_Porta")), s(QStringLiteral("Biblioteca recusada (permissões inseguras): ") + pasta));
}

}  // namespace
