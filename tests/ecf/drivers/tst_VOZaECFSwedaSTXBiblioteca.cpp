// The Sweda STX driver's files on the fake CONVECF library, its printer on the emulator: SWC.INI
// in Windows-1252 as the library reads it, every call with its arguments in order, the driver
// inactive during the calls and active again afterwards (after failures too), the results' texts,
// each "não gerado", the binary copy taken from "SWEDA/<serial>/", CAT52 day by day, the
// intermediate binary files kept out of the user's folder, and a missing entry point.
#include "BancadaSwedaSTX.h"
#include "RegistroFalsaTeste.h"

#include <PastaPrograma.h>
#include <VOZaECFTipos.h>

#include <gtest/gtest.h>

#include <QDir>

namespace tst_swedastx_biblioteca {

using ecfteste::BancadaSwedaSTX;

// Environment variables that the tests or the constructor set. The destructor clears them all, so
// a test that sets a new one must add it here, or the value leaks into the tests that run later in
// the same process.
const char* const variaveis[] = {
    "KESTRUNOVA_CONVECF_REGISTRO",         "KESTRUNOVA_CONVECF_SEM_ARQUIVOS", "KESTRUNOVA_CONVECF_ECF_AbreConnectC",
    "KESTRUNOVA_CONVECF_ECF_DownloadMFD",  "KESTRUNOVA_CONVECF_ECF_DownloadMF",
    "KESTRUNOVA_CONVECF_ECF_ReproduzirMemoriaFiscalMFD", "KESTRUNOVA_CONVECF_ECF_GeraRegistrosCAT52MFD",
};

// Each test gets its own temporary folder, with one subfolder for the library and its files, one
// for the user's output and one for temporary files. Keeping them apart lets a test tell by path
// where a file was written.
class SwedaSTXBiblioteca : public ::testing::Test {
protected:
    // The argument is the key by which InstalarFalsa picks the library to install. A derived
    // fixture passes another key to run the same set-up on a different build of it.
    explicit SwedaSTXBiblioteca(const char* falsa = "KESTRUNOVA_CONVECF_FALSA")
    {
        QDir().mkpath(caminho("programa"));
        QDir().mkpath(caminho("usuario"));
        QDir().mkpath(caminho("tmp"));
        // The old value is read before it is overwritten, for the destructor to put back. With
        // TMPDIR inside the test's folder, temporary paths start with a known prefix, which
        // chamadas() relies on.
        tmpAnterior = qgetenv("TMPDIR");
        qputenv("TMPDIR", QFile::encodeName(caminho("tmp")));
        plat::DefinirPastaPrograma(caminho("programa"));
        // EXPECT rather than ASSERT, because a fatal assertion returns from the function and
        // cannot be used in a constructor.
        EXPECT_TRUE(ecfteste::InstalarFalsa(falsa, caminho("programa/CONVECF.so")));
        b.ecf.SetPathDLL(caminho("programa"));
        qputenv("KESTRUNOVA_CONVECF_REGISTRO", QFile::encodeName(caminho("registro.txt")));
        // Activation comes last, when the library, its path and the call record are already in
        // place.
        b.ativar();
    }
    ~SwedaSTXBiblioteca() override
    {
        // The driver is deactivated while the program folder and the variables still stand, and
        // only then is the process-wide state undone.
        b.ecf.Desativar();
        plat::DefinirPastaPrograma(QString());
        // qgetenv gives an empty array both for an unset variable and for an empty one, so an
        // empty TMPDIR also ends up unset.
        if (tmpAnterior.isEmpty())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", tmpAnterior);
        for (const char* v : variaveis)
            qunsetenv(v);
    }
    QString caminho(const char* nome) const { return pasta.path() + QLatin1Char('/') + QLatin1String(nome); }
    // Gives the path as bytes in the file system's encoding, the form in which the tests hand file
    // names to the driver's DLL methods.
    QByteArray usuario(const char* nome) const { return QFile::encodeName(caminho("usuario/") + QLatin1String(nome)); }
    // The calls since the last look, one line each, fields joined by blanks; SWC.INI's lines left
    // out of the connection's (the INI test reads them) and the private folder shown as "<privada>".
    QStringList chamadas()
    {
        // Tests also call this just to throw away what was recorded earlier, so that the next call
        // returns one operation's calls alone.
        QStringList r;
        // Each line is taken by value because its fields are rewritten below.
        for (QStringList c : ecfteste::LerRegistroFalsa(caminho("registro.txt"))) {
            // Keeps the function's name and its first two arguments. value(0) gives an empty
            // string for an empty line, where an index would fail.
            if (c.value(0) == QLatin1String("ECF_AbreConnectC"))
                c = c.mid(0, 3);
            // Only the last path component is kept, since folder names in between may differ from
            // run to run: "<tmp>/abc/MF.BIN" becomes "<privada>/MF.BIN".
            for (QString& campo : c)
                if (campo.startsWith(caminho("tmp")))
                    campo = QStringLiteral("<privada>/") + campo.section(QLatin1Char('/'), -1);
            // An empty argument still takes its place in the join and shows as two blanks in a
            // row, as in "mfd.txt  sem-mf" below.
            r << c.join(QLatin1Char(' '));
        }
        return r;
    }
    // Returns the message of a standard exception read as UTF-8, or an empty string when nothing
    // is thrown. Any other kind of exception passes through and fails the test.
    QString erroDe(const std::function<void()>& f)
    {
        try {
            f();
        } catch (const std::exception& e) {
            return QString::fromUtf8(e.what());
        }
        return {};
    }

    // Members are destroyed in reverse order, so the folder, declared first, is removed after the
    // others are gone.
    QTemporaryDir pasta;
    QByteArray tmpAnterior;
    BancadaSwedaSTX b;
};

// Both ends of the period count: 1 to 3 March gives three CAT52 calls, one for each day.
const QDateTime dia1(QDate(2026, 3, 1), QTime(0, 0));
const QDateTime dia3(QDate(2026, 3, 3), QTime(0, 0));

TEST_F(SwedaSTXBiblioteca, ChamadasComArgumentos)
{
    const QString programa = caminho("programa/");
    const QString abre = QStringLiteral("ECF_AbreConnectC 0 ") + programa;
    const QString u = caminho("usuario/");
    // The expected lines fix the format of each argument. The mirror pads 15 to six digits,
    // "000015"; a CRZ of 3 takes four, "0003", and a COO of 3 takes seven, "0000003". Periods use
    // a two-digit year, except CAT52, which uses four.
    const struct {
        std::function<void()> operacao;
        QStringList esperadas;
    } casos[] = {
        {[&] { b.ecf.EspelhoMFD_DLL(15, 320, usuario("espelho.txt"), {}); },
         {abre, QStringLiteral("ECF_DownloadMFD ") + u + QStringLiteral("espelho.txt 2 000015 000320 0"),
          QStringLiteral("ECF_FechaPortaSerial")}},
        {[&] { b.ecf.EspelhoMFD_DLL(dia1, dia3, usuario("espelho.txt"), {}); },
         {abre, QStringLiteral("ECF_DownloadMFD ") + u + QStringLiteral("espelho.txt 1 01/03/26 03/03/26 0"),
          QStringLiteral("ECF_FechaPortaSerial")}},
        {[&] { b.ecf.ArquivoMFD_DLL(3, 7, usuario("mfd.txt"), {}, finMFD, tpcCRZ); },
         {abre, QStringLiteral("ECF_ReproduzirMemoriaFiscalMFD 2 0003 0007 ") + u + QStringLiteral("mfd.txt  sem-mf"),
          QStringLiteral("ECF_FechaPortaSerial")}},
        {[&] { b.ecf.ArquivoMFD_DLL(3, 7, usuario("mf.txt"), {}, finMF, tpcCOO); },
         {abre, QStringLiteral("ECF_DownloadMF <privada>/MF.BIN"),
          QStringLiteral("ECF_ReproduzirMemoriaFiscalMFD 2 0000003 0000007 ") + u +
              QStringLiteral("mf.txt <privada>/MF.BIN com-mf"),
          QStringLiteral("ECF_FechaPortaSerial")}},
        {[&] { b.ecf.ArquivoMFD_DLL(dia1, dia3, usuario("tdm.txt"), {}, finTDM); },
         {abre, QStringLiteral("ECF_DownloadMF <privada>/VOZa.MF"),
          QStringLiteral("ECF_ReproduzirMemoriaFiscalMFD 3 01/03/26 03/03/26 ") + u +
              QStringLiteral("tdm.txt <privada>/TMP.MF sem-mf"),
          QStringLiteral("ECF_FechaPortaSerial")}},
        {[&] { b.ecf.PafMF_GerarCAT52(dia1, dia3, QString(), QString()); },
         {abre, QStringLiteral("ECF_DownloadMF <privada>/VOZa.MF"),
          QStringLiteral("ECF_GeraRegistrosCAT52MFD <privada>/VOZa.MF 01/03/2026"),
          QStringLiteral("ECF_GeraRegistrosCAT52MFD <privada>/VOZa.MF 02/03/2026"),
          QStringLiteral("ECF_GeraRegistrosCAT52MFD <privada>/VOZa.MF 03/03/2026"),
          QStringLiteral("ECF_FechaPortaSerial")}},
    };
    // The cases share one driver and one user folder, so each also shows that the driver still
    // works after the one before. Both mirror cases write the same espelho.txt and CAT52 leaves
    // nothing there, hence four files at the end for six cases.
    for (const auto& c : casos) {
        chamadas();
        c.operacao();
        EXPECT_EQ(chamadas(), c.esperadas);
        EXPECT_TRUE(b.ecf.Ativo());
    }
    // Nothing of the library's own files in the user's folder.
    EXPECT_EQ(QDir(u).entryList(QDir::Files), (QStringList{QStringLiteral("espelho.txt"), QStringLiteral("mf.txt"),
                                                           QStringLiteral("mfd.txt"), QStringLiteral("tdm.txt")}));
}

TEST_F(SwedaSTXBiblioteca, SwcIniEmWindows1252)
{
    // The range does not matter here; the export is run because it opens the library's connection,
    // which needs SWC.INI.
    b.ecf.EspelhoMFD_DLL(1, 2, usuario("espelho.txt"), {});
    QFile ini(caminho("programa/SWC.INI"));
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    // Compared as raw bytes: C7 and C3 are the two accented letters in Windows-1252, and decoding
    // the text first would hide a wrong encoding.
    const QByteArray texto = ini.readAll();
    const QByteArray programa = QFile::encodeName(caminho("programa/"));
    EXPECT_TRUE(texto.contains("[COMUNICA\xC7\xC3O]")) << texto.constData();
    EXPECT_TRUE(texto.contains("PORTA=9"));
    EXPECT_TRUE(texto.contains("VELOCIDADE=" + QByteArray::number(b.dono.device()->Baud())));
    EXPECT_TRUE(texto.contains("LOG=" + programa + "LogDLLSweda.txt"));
    EXPECT_TRUE(texto.contains("[SWEDA]"));
    EXPECT_TRUE(texto.contains("DIRETORIO=" + programa));
    // The mask must leave nothing: mode 0600 passes, while 0644 would leave the read bits of group
    // and others and fail.
    EXPECT_EQ(ini.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup |
                                   QFileDevice::WriteOther),
              QFileDevice::Permissions());
    // The library read the file it was given.
    QFile registro(caminho("registro.txt"));
    ASSERT_TRUE(registro.open(QIODevice::ReadOnly));
    // The record holds the file's lines as tab-separated fields of the connection call, which is
    // why chamadas() cuts that call short.
    EXPECT_TRUE(registro.readAll().contains("\t[COMUNICA\xC7\xC3O]\tPORTA=9\t"));
}

TEST_F(SwedaSTXBiblioteca, FalhasDevolvemODriver)
{
    const QString u = caminho("usuario/");
    const struct {
        const char* variavel;
        // For a function's variable this is the code the call reports. Zero counts as a failure
        // too, as the ECF_DownloadMF case shows.
        const char* valor;
        std::function<void()> operacao;
        // The whole message, matched exactly. A code with a known text gets it after a dash, as -3
        // does; 7 has none and ends at "Cod.: 7".
        QString erro;
    } casos[] = {
        {"KESTRUNOVA_CONVECF_ECF_DownloadMFD", "-3", [&] { b.ecf.EspelhoMFD_DLL(1, 2, usuario("e.txt"), {}); },
         QStringLiteral("Erro ao executar ECF_DownloadMFD.\r\nCod.: -3 - Não existe movimento")},
        {"KESTRUNOVA_CONVECF_ECF_DownloadMFD", "7", [&] { b.ecf.EspelhoMFD_DLL(1, 2, usuario("e.txt"), {}); },
         QStringLiteral("Erro ao executar ECF_DownloadMFD.\r\nCod.: 7")},
        {"KESTRUNOVA_CONVECF_ECF_DownloadMF", "0", [&] { b.ecf.ArquivoMFD_DLL(1, 2, usuario("m.txt"), {}, finMF, tpcCRZ); },
         QStringLiteral("Erro ao executar xECFDownloadMF\r\nCod.: 0")},
        {"KESTRUNOVA_CONVECF_ECF_ReproduzirMemoriaFiscalMFD", "-30",
         [&] { b.ecf.ArquivoMFD_DLL(1, 2, usuario("m.txt"), {}, finMFD, tpcCRZ); },
         QStringLiteral("Erro ao executar xECF_ReproduzirMemoriaFiscalMFD.\r\nCod.: -30 - Não implementado no modelo conectado.")},
        {"KESTRUNOVA_CONVECF_ECF_ReproduzirMemoriaFiscalMFD", "-2",
         [&] { b.ecf.ArquivoMFD_DLL(dia1, dia3, usuario("m.txt"), {}, finMFD); },
         QStringLiteral("Erro ao executar ECF_ReproduzirMemoriaFiscalMFD.\r\nCod.: -2 - Parâmetro inválido na função.")},
        {"KESTRUNOVA_CONVECF_ECF_GeraRegistrosCAT52MFD", "-1", [&] { b.ecf.PafMF_GerarCAT52(dia1, dia3, {}, {}); },
         QStringLiteral("Erro ao executar ECF_DownloadMF.\r\nCod.: -1 - Falta movimento em um dos arquivos binários."
                        "\r\nPara a data de: \"01/03/2026\"")},
        {"KESTRUNOVA_CONVECF_ECF_AbreConnectC", "-27", [&] { b.ecf.EspelhoMFD_DLL(1, 2, usuario("e.txt"), {}); },
         QStringLiteral("Erro: -27 ao abrir a Porta com:\r\nECF_AbrePortaSerial")},
        {"KESTRUNOVA_CONVECF_SEM_ARQUIVOS", "1", [&] { b.ecf.EspelhoMFD_DLL(1, 2, usuario("e.txt"), {}); },
         QStringLiteral("Erro na execução de ECF_DownloadMFD.\r\nArquivo: \"") + u + QStringLiteral("e.txt\" não gerado")},
        {"KESTRUNOVA_CONVECF_SEM_ARQUIVOS", "1", [&] { b.ecf.ArquivoMF_Binario_DLL(usuario("mf.bin")); },
         QStringLiteral("Erro na execução de ECF_DownloadMF.\r\nArquivo: \"") + u + QStringLiteral("mf.bin\" não gerado")},
    };
    for (const auto& c : casos) {
        qputenv(c.variavel, c.valor);
        chamadas();
        EXPECT_EQ(erroDe(c.operacao), c.erro);
        // Cleared before the next case, since a failure left on would stop a later operation
        // before it reached its own.
        qunsetenv(c.variavel);
        EXPECT_TRUE(b.ecf.Ativo()) << c.variavel;
        // The library's connection closed whenever it was opened.
        const QStringList feitas = chamadas();
        // QByteArrayView compares the characters, where == on two char pointers would compare
        // addresses. When opening itself fails there is no connection to close, so that case is
        // left out.
        if (QByteArrayView(c.variavel) != "KESTRUNOVA_CONVECF_ECF_AbreConnectC") {
            // With no calls recorded the index is -1 and value() returns an empty string, so the
            // check fails without a crash.
            EXPECT_EQ(feitas.value(feitas.size() - 1), QStringLiteral("ECF_FechaPortaSerial")) << c.variavel;
        }
    }
}

TEST_F(SwedaSTXBiblioteca, CopiaBinariaDaPastaDaSerie)
{
    // The library leaves its copy under SWEDA/<serial>/; the driver copies it over the file asked for.
    qputenv("KESTRUNOVA_CONVECF_SEM_ARQUIVOS", "1");
    QDir().mkpath(caminho("programa/SWEDA/SW031300000000012345"));
    // Folder and file both carry the serial number, and the driver finds the copy only if this
    // name matches the one it builds.
    QFile copia(caminho("programa/SWEDA/SW031300000000012345/SW031300000000012345.MF"));
    ASSERT_TRUE(copia.open(QIODevice::WriteOnly));
    copia.write("MEMORIA FISCAL");
    // Closing flushes the buffered bytes to disk before the driver copies the file.
    copia.close();
    b.ecf.ArquivoMF_Binario_DLL(usuario("copia.mf"));
    QFile f(QFile::decodeName(usuario("copia.mf")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The library was told to create no files, so this content can only have come from the copy
    // under the serial's folder.
    EXPECT_EQ(f.readAll(), QByteArray("MEMORIA FISCAL"));
    // Index 1 is the call after the connection's opening. The library gets the bare file name,
    // without the user's folder.
    EXPECT_EQ(chamadas().value(1), QStringLiteral("ECF_DownloadMF copia.mf"));
    EXPECT_TRUE(b.ecf.Ativo());
}

// Same set-up on a library that lacks ECF_ReproduzirMemoriaFiscalMFD.
class SwedaSTXBibliotecaIncompleta : public SwedaSTXBiblioteca {
protected:
    SwedaSTXBibliotecaIncompleta() : SwedaSTXBiblioteca("KESTRUNOVA_CONVECF_FALSA_SEM_REPRODUZIR") {}
};

TEST_F(SwedaSTXBibliotecaIncompleta, FuncaoAusenteAntesDeSoltarAPorta)
{
    chamadas();
    // The mirror calls only ECF_DownloadMFD, yet it fails on another function's absence: the entry
    // points are looked up together before any is used.
    EXPECT_EQ(erroDe([&] { b.ecf.EspelhoMFD_DLL(1, 2, usuario("e.txt"), {}); }),
              QStringLiteral("Erro ao carregar a função:ECF_ReproduzirMemoriaFiscalMFD de: CONVECF.DLL"));
    // Not even the connection was opened, so the error came before the first library call.
    EXPECT_TRUE(chamadas().isEmpty());
    EXPECT_TRUE(b.ecf.Ativo());
}

}  // namespace tst_swedastx_biblioteca
