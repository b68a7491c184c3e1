// The Sweda driver on the fake CONVECF library: the companion looked for before anything opens,
// the calls in their order with their arguments (dates "DD/MM/YY", COO in 6 digits, CRZ in 4 and COO
// in 7 for the official file), the driver inactive during the calls and active again afterwards
// (also when a call fails), each "não gerado" text when the library writes nothing, a missing entry
// point, an unsafe library refused, and the user's folder left alone but for the requested file.
#include "PeerSweda.h"
#include "RegistroFalsaTeste.h"

#include <VOZaECFTipos.h>

#include <QDir>

#include <sys/stat.h>

using namespace swedateste;
using ecfteste::falhaDe;
using ecfteste::FalhaECF;

namespace {

// The driver whose activation only opens the port; both it and the deactivation write a line into
// the fake's record, so the record shows the driver's state between the calls.
class SwedaBiblioteca : public SwedaTeste {
public:
    using SwedaTeste::SwedaTeste;
    // Both marks and the library's own lines go to this one file, which is what makes their order
    // comparable. It is empty until the bench sets it, and must be set before the first Ativar for
    // that mark to be recorded.
    QString registro;
    void Ativar() override
    {
        // Calls the base class directly and so skips the Sweda driver's own activation. The mark
        // comes after the call, so an activation that throws leaves no ATIVAR in the record.
        TVOZaECFClass::Ativar();
        marca("ATIVAR");
    }
    void Desativar() override
    {
        // Unlike the activation, this goes through the Sweda driver's own code, and the mark again
        // follows only a call that returned.
        TVOZaECFSweda::Desativar();
        marca("DESATIVAR");
    }

private:
    // Opens, appends and closes at each mark, so the line is on disk before the library adds its
    // own to the same file. A file that does not open is passed over silently, and the missing
    // line then shows in the comparison of the record.
    void marca(const char* o)
    {
        QFile f(registro);
        if (f.open(QIODevice::Append))
            f.write(QByteArray(o) + "\n");
    }
};

// The variables the bench's destructor clears. The environment belongs to the whole process, so a
// variable that a test sets and does not clear itself must be listed here, or it would steer the
// tests that follow.
const char* const variaveis[] = {
    "KESTRUNOVA_CONVECF_REGISTRO",       "KESTRUNOVA_CONVECF_SEM_ARQUIVOS", "KESTRUNOVA_CONVECF_ECF_AbrePortaSerial",
    "KESTRUNOVA_CONVECF_ECF_DownloadMFD", "KESTRUNOVA_CONVECF_ECF_DownloadMF",
    "KESTRUNOVA_CONVECF_ECF_ReproduzirMemoriaFiscalMFD",
};

// The order of the members matters: dono is built from the port of peer, and ecf from dono.
// Destruction runs the other way, so the driver goes first and the folder, declared first, is
// removed last.
struct Bancada {
    QTemporaryDir pasta;
    ecfteste::RelogioECF relogio;
    testsupport::RespondedorTeste respondedor;
    PeerSweda peer{14};
    ecfteste::DonoECFTeste dono{peer.porta()};
    SwedaBiblioteca ecf{&dono};
    QByteArray tmpAnterior;

    // The first argument picks which fake library is installed as CONVECF.so; with auxiliar false
    // the companion Swmfd.so is left out of the driver's folder.
    explicit Bancada(const char* falsa = "KESTRUNOVA_CONVECF_FALSA", bool auxiliar = true)
    {
        dono.driver = &ecf;
        dono.device()->LinhasModemAtivas = true;
        ecf.SetTimeOut(1);
        ecf.SetRetentar(false);
        QDir().mkpath(caminho("sweda"));
        QDir().mkpath(caminho("usuario"));
        QDir().mkpath(caminho("tmp"));
        // TMPDIR is turned to the bench's own folder so that the driver's private folder is
        // created there, where chamadas() can recognise it by its prefix and a test can check that
        // nothing stays behind.
        tmpAnterior = qgetenv("TMPDIR");
        qputenv("TMPDIR", QFile::encodeName(caminho("tmp")));
        // An EXPECT, since the fatal ASSERT macros return from the function and cannot be used in
        // a constructor; a failed installation is reported and the bench goes on.
        EXPECT_TRUE(ecfteste::InstalarFalsa(falsa, caminho("sweda/CONVECF.so")));
        // The companion is an empty file: these tests depend on its being there, not on what it
        // holds.
        if (auxiliar)
            gravar(caminho("sweda/Swmfd.so"), "");
        ecf.SetPathDLL(caminho("sweda"));
        // The driver and the library get the same path, both before Ativar, so the record of a new
        // bench begins with the ATIVAR of this constructor.
        ecf.registro = caminho("registro.txt");
        qputenv("KESTRUNOVA_CONVECF_REGISTRO", QFile::encodeName(ecf.registro));
        ecf.Ativar();
    }
    ~Bancada()
    {
        // Runs while the folder, the owner and the printer's peer still exist; the members are
        // destroyed only after this body ends.
        ecf.Desativar();
        // An unset TMPDIR and an empty one both read back as empty, and both end up unset.
        if (tmpAnterior.isEmpty())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", tmpAnterior);
        for (const char* v : variaveis)
            qunsetenv(v);
    }
    QString caminho(const QString& nome) const { return pasta.path() + QLatin1Char('/') + nome; }
    // Gives the name in the file system's encoding, the form handed to the driver's methods; the
    // tests decode it again for Qt's file classes and for the expected texts.
    QByteArray usuario(const char* nome) const { return QFile::encodeName(caminho(QStringLiteral("usuario/")) + nome); }
    // Replaces whatever the file held; an empty content still creates the file.
    static void gravar(const QString& arquivo, const QByteArray& conteudo)
    {
        QFile f(arquivo);
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(conteudo);
    }
    // The record since the activation: one line a call, its fields joined by blanks; the private
    // folder's file shown as "<privada>/MF.BIN".
    QStringList chamadas()
    {
        QStringList r;
        for (QStringList c : ecfteste::LerRegistroFalsa(ecf.registro)) {
            // The private folder's name is not known beforehand, so its path is replaced by a
            // fixed text. The prefix is tested too: an MF.BIN written to the user's folder would
            // keep its full path and fail the comparison.
            for (QString& campo : c)
                if (campo.endsWith(QLatin1String("/MF.BIN")) && campo.startsWith(caminho("tmp")))
                    campo = QStringLiteral("<privada>/MF.BIN");
            r << c.join(QLatin1Char(' '));
        }
        return r;
    }
};

// The message is empty when f does not fail, so comparing it with a text also proves that there
// was a failure.
QString erroDe(const std::function<void()>& f)
{
    return falhaDe(f).mensagem;
}

const QDateTime dia1(QDate(2026, 12, 1), QTime(0, 0));
const QDateTime dia15(QDate(2026, 12, 15), QTime(0, 0));

}  // namespace

TEST(SwedaBiblioteca, ChamadasEmOrdemComArgumentos)
{
    Bancada b;
    // Discards the ATIVAR of the constructor. The tests count on each reading giving only the
    // lines added since the one before.
    b.chamadas();
    const QString u = b.caminho(QStringLiteral("usuario/"));
    const struct {
        const char* nome;
        std::function<void(Bancada&, const QByteArray&)> acao;
        // Only the calls between the opening and the closing of the library's port; %1 stands for
        // the requested file.
        QStringList meio;
    } casos[] = {
        {"espelho por data",
         [](Bancada& x, const QByteArray& a) { x.ecf.EspelhoMFD_DLL(dia1, dia15, a, {docTodos}); },
         {QStringLiteral("ECF_DownloadMFD %1 1 01/12/26 15/12/26 0")}},
        {"espelho por COO", [](Bancada& x, const QByteArray& a) { x.ecf.EspelhoMFD_DLL(12, 345, a, {docTodos}); },
         {QStringLiteral("ECF_DownloadMFD %1 2 000012 000345 0")}},
        {"arquivo por data",
         [](Bancada& x, const QByteArray& a) { x.ecf.ArquivoMFD_DLL(dia1, dia15, a, {docTodos}, finMFD); },
         {QStringLiteral("ECF_DownloadMF <privada>/MF.BIN"),
          QStringLiteral("ECF_ReproduzirMemoriaFiscalMFD 2 01/12/26 15/12/26 %1 <privada>/MF.BIN com-mf")}},
        {"arquivo por CRZ",
         [](Bancada& x, const QByteArray& a) { x.ecf.ArquivoMFD_DLL(1, 12, a, {docTodos}, finMFD, tpcCRZ); },
         {QStringLiteral("ECF_DownloadMF <privada>/MF.BIN"),
          QStringLiteral("ECF_ReproduzirMemoriaFiscalMFD 2 0001 0012 %1 <privada>/MF.BIN com-mf")}},
        {"arquivo por COO",
         [](Bancada& x, const QByteArray& a) { x.ecf.ArquivoMFD_DLL(1, 12, a, {docTodos}, finMFD, tpcCOO); },
         {QStringLiteral("ECF_DownloadMF <privada>/MF.BIN"),
          QStringLiteral("ECF_ReproduzirMemoriaFiscalMFD 2 0000001 0000012 %1 <privada>/MF.BIN com-mf")}},
        {"memória fiscal", [](Bancada& x, const QByteArray& a) { x.ecf.ArquivoMF_Binario_DLL(a); },
         {QStringLiteral("ECF_DownloadMF %1")}},
    };
    for (const auto& c : casos) {
        // Every case asks for the same name, which is why the listing after the loop expects a
        // single file.
        const QByteArray alvo = b.usuario("saida.txt");
        c.acao(b, alvo);
        // The driver must let go of the port before the library opens it, and takes it back only
        // after the library closes it. For the mirror by COO 12 to 345 the record is DESATIVAR,
        // ECF_AbrePortaSerial, ECF_DownloadMFD with 2 000012 000345 0, ECF_FechaPortaSerial,
        // ATIVAR.
        QStringList esperado{QStringLiteral("DESATIVAR"), QStringLiteral("ECF_AbrePortaSerial")};
        // A text without %1, such as the ECF_DownloadMF into the private folder, comes back from
        // arg unchanged, with only a warning from Qt.
        for (const QString& m : c.meio)
            esperado << m.arg(QFile::decodeName(alvo));
        esperado << QStringLiteral("ECF_FechaPortaSerial") << QStringLiteral("ATIVAR");
        EXPECT_EQ(b.chamadas(), esperado) << c.nome;
        EXPECT_TRUE(QFileInfo::exists(QFile::decodeName(alvo))) << c.nome;
        EXPECT_TRUE(b.ecf.Ativo()) << c.nome;
    }
    // Only the requested file is in the user's folder: the intermediate file went with its folder.
    EXPECT_EQ(QDir(u).entryList(QDir::Files), QStringList{QStringLiteral("saida.txt")});
    // AllEntries counts folders as well, so even an emptied private folder left behind would fail
    // here.
    EXPECT_TRUE(QDir(b.caminho(QStringLiteral("tmp"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
}

TEST(SwedaBiblioteca, FalhasDevolvemODriver)
{
    Bancada b;
    b.chamadas();
    const QByteArray alvo = b.usuario("saida.txt");
    const struct {
        const char* variavel;
        // The code the fake's entry point returns. ECF_DownloadMF is tried with 0 and with 5, and
        // ECF_DownloadMFD with -3, so a driver that took any nonzero code for success would fail.
        const char* valor;
        std::function<void()> acao;
        QString erro;
        // False only when the opening itself fails, as there is then nothing to close. The last
        // case sets a variable that names no entry point; its failure is the counter type 7,
        // refused when the port is already open, so a close is still expected.
        bool abriu;
    } casos[] = {
        {"KESTRUNOVA_CONVECF_ECF_AbrePortaSerial", "0", [&] { b.ecf.EspelhoMFD_DLL(1, 2, alvo, {docTodos}); },
         QStringLiteral("Erro: 0 ao abrir a Porta com:\r\nECF_AbrePortaSerial"), false},
        {"KESTRUNOVA_CONVECF_ECF_DownloadMFD", "-3", [&] { b.ecf.EspelhoMFD_DLL(1, 2, alvo, {docTodos}); },
         QStringLiteral("Erro ao executar ECF_DownloadMFD.\r\nCod.: -3"), true},
        {"KESTRUNOVA_CONVECF_ECF_DownloadMF", "0", [&] { b.ecf.ArquivoMFD_DLL(dia1, dia15, alvo, {docTodos}, finMFD); },
         QStringLiteral("Erro ao executar xECFDownloadMF\r\nCod.: 0"), true},
        {"KESTRUNOVA_CONVECF_ECF_ReproduzirMemoriaFiscalMFD", "2",
         [&] { b.ecf.ArquivoMFD_DLL(1, 2, alvo, {docTodos}, finMFD, tpcCRZ); },
         QStringLiteral("Erro ao executar xECF_ReproduzirMemoriaFiscalMFD.\r\nCod.: 2"), true},
        {"KESTRUNOVA_CONVECF_ECF_DownloadMF", "5", [&] { b.ecf.ArquivoMF_Binario_DLL(alvo); },
         QStringLiteral("Erro ao executar ECF_DownloadMF.\r\nCod.: 5"), true},
        {"KESTRUNOVA_CONVECF_X", "", [&] { b.ecf.ArquivoMFD_DLL(1, 2, alvo, {docTodos}, finMFD, TVOZaECFTipoContador(7)); },
         QStringLiteral("Tipo de contador desconhecido, tipos válidos: CRZ, COO"), true},
    };
    // All cases share one bench, so each also shows that the driver still works after the failure
    // before it.
    for (const auto& c : casos) {
        qputenv(c.variavel, c.valor);
        EXPECT_EQ(erroDe(c.acao), c.erro) << c.variavel;
        // Cleared before the next case: an ECF_AbrePortaSerial left at 0 would stop all the later
        // ones at the opening.
        qunsetenv(c.variavel);
        const QStringList r = b.chamadas();
        // Guards first() and last(), which need a list that is not empty.
        ASSERT_FALSE(r.isEmpty());
        EXPECT_EQ(r.first(), QStringLiteral("DESATIVAR")) << c.variavel;
        EXPECT_EQ(r.last(), QStringLiteral("ATIVAR")) << c.variavel;
        // The library's port is closed whenever it was opened.
        EXPECT_EQ(r.contains(QStringLiteral("ECF_FechaPortaSerial")), c.abriu) << c.variavel;
        EXPECT_TRUE(b.ecf.Ativo());
    }
}

TEST(SwedaBiblioteca, ArquivoNaoGerado)
{
    Bancada b;
    const QByteArray alvo = b.usuario("saida.txt");
    // An old file of that name must not pass for the new one.
    Bancada::gravar(QFile::decodeName(alvo), "antigo");
    // The library's calls still succeed but write nothing, so the error must come from the driver
    // looking for the file. It stays set for the three calls and the bench's destructor clears it.
    qputenv("KESTRUNOVA_CONVECF_SEM_ARQUIVOS", "1");
    const QString a = QFile::decodeName(alvo);
    EXPECT_EQ(erroDe([&] { b.ecf.EspelhoMFD_DLL(1, 2, alvo, {docTodos}); }),
              QStringLiteral("Erro na execução de ECF_DownloadMFD.\r\nArquivo: \"") + a + QStringLiteral("\" não gerado"));
    // The text quotes the requested file, never the intermediate MF.BIN, and is the same as the
    // mirror's.
    EXPECT_EQ(erroDe([&] { b.ecf.ArquivoMFD_DLL(dia1, dia15, alvo, {docTodos}, finMFD); }),
              QStringLiteral("Erro na execução de ECF_DownloadMFD.\r\nArquivo: \"") + a + QStringLiteral("\" não gerado"));
    EXPECT_EQ(erroDe([&] { b.ecf.ArquivoMF_Binario_DLL(alvo); }),
              QStringLiteral("Erro na execução de ECF_DownloadMF.\r\nArquivo: \"") + a + QStringLiteral("\" não gerado"));
    EXPECT_TRUE(b.ecf.Ativo());
}

TEST(SwedaBiblioteca, CarregaSoOQueDeve)
{
    {
        // No companion: said before anything opens.
        Bancada b("KESTRUNOVA_CONVECF_FALSA", false);
        b.chamadas();
        EXPECT_EQ(erroDe([&] { b.ecf.EspelhoMFD_DLL(1, 2, b.usuario("e.txt"), {docTodos}); }),
                  QStringLiteral("Não foi encontrada a dll auxiliar Swmfd.dll."));
        // Not even DESATIVAR is there: the driver kept its port throughout.
        EXPECT_TRUE(b.chamadas().isEmpty());
        EXPECT_TRUE(b.ecf.Ativo());
    }
    {
        // A missing entry point, before the port is touched.
        Bancada b("KESTRUNOVA_CONVECF_FALSA_SEM_REPRODUZIR");
        b.chamadas();
        // The mirror never calls ECF_ReproduzirMemoriaFiscalMFD, yet its absence stops it, so the
        // entry points are looked up together before any work starts.
        EXPECT_EQ(erroDe([&] { b.ecf.EspelhoMFD_DLL(1, 2, b.usuario("e.txt"), {docTodos}); }),
                  QStringLiteral("Erro ao carregar a função:ECF_ReproduzirMemoriaFiscalMFD de: CONVECF.DLL"));
        EXPECT_TRUE(b.chamadas().isEmpty());
    }
    {
        // A library others may replace is refused.
        Bancada b;
        b.chamadas();
        ::chmod(QFile::encodeName(b.caminho(QStringLiteral("sweda/CONVECF.so"))).constData(), 0777);
        // Only the start is compared, as the rest of the text is not fixed here.
        EXPECT_TRUE(erroDe([&] { b.ecf.EspelhoMFD_DLL(1, 2, b.usuario("e.txt"), {docTodos}); })
                        .startsWith(QStringLiteral("Biblioteca recusada (permissões inseguras): ")));
        EXPECT_TRUE(b.chamadas().isEmpty());
    }
    {
        // "SWC.INI" goes; one of another case and the files beside the requested one stay.
        Bancada b;
        // Two names differing only in case are two files only on a case-sensitive file system,
        // which this case needs.
        Bancada::gravar(b.caminho(QStringLiteral("sweda/SWC.INI")), "x");
        Bancada::gravar(b.caminho(QStringLiteral("sweda/swc.ini")), "x");
        Bancada::gravar(b.caminho(QStringLiteral("usuario/MF.BIN")), "do usuario");
        Bancada::gravar(b.caminho(QStringLiteral("usuario/outro.txt")), "x");
        // The official file is used because its path goes through an intermediate MF.BIN, the same
        // name as the user's own file above.
        b.ecf.ArquivoMFD_DLL(dia1, dia15, b.usuario("saida.txt"), {docTodos}, finMFD);
        EXPECT_FALSE(QFileInfo::exists(b.caminho(QStringLiteral("sweda/SWC.INI"))));
        EXPECT_TRUE(QFileInfo::exists(b.caminho(QStringLiteral("sweda/swc.ini"))));
        QFile mf(b.caminho(QStringLiteral("usuario/MF.BIN")));
        ASSERT_TRUE(mf.open(QIODevice::ReadOnly));
        // The content is compared, since a file overwritten by the intermediate one would still
        // exist.
        EXPECT_EQ(mf.readAll(), QByteArray("do usuario"));
        EXPECT_TRUE(QFileInfo::exists(b.caminho(QStringLiteral("usuario/outro.txt"))));
    }
}
