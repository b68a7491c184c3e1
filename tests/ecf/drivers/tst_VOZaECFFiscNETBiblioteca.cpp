// The FiscNET memory files on the fake makers' libraries (G2, Elgin, Leitura and ATO17), the
// printer scripted (FiscNETRoteirizado.h): the libraries chosen by the make (and the serial
// reading of the mirror where there is none), every call with its arguments in order, the driver
// inactive during the calls and active again afterwards (after failures too), Elgin's port asked
// again after ELGIN.ini is written, each error and "não gerado" text, the working files kept out of
// the user's folder, the PAF name of a folder with the serial number cleaned, and a missing or
// unsafe library refused before the port is let go.
#include "FiscNETRoteirizado.h"
#include "RegistroFalsaTeste.h"

#include <PastaPrograma.h>
#include <VOZaECFArquivoIni.h>
#include <VOZaECFTipos.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace tst_fiscnet_biblioteca {

using ecfteste::DonoECFTeste;
using ecfteste::FiscNETRoteirizado;
using ecfteste::LerRegistroFalsa;
using ecfteste::PortasCOMIsoladas;

// Variables that steer the fake libraries: the record's path, the function that is to leave no
// file, and one answer per function. The fixture's destructor unsets each entry, so a failure
// scripted by one test does not leak into the next. A test that sets a new variable needs it added
// here.
const char* const variaveis[] = {
    "KESTRUNOVA_FISCNET_REGISTRO",
    "KESTRUNOVA_FISCNET_SEM_ARQUIVO",
    "KESTRUNOVA_FISCNET_Gera_PAF",
    "KESTRUNOVA_FISCNET_Gera_AtoCotepe1704_Periodo_MF",
    "KESTRUNOVA_FISCNET_Gera_AtoCotepe1704_Periodo_MFD",
    "KESTRUNOVA_FISCNET_Elgin_AbrePortaSerial",
    "KESTRUNOVA_FISCNET_Elgin_DownloadMFD",
    "KESTRUNOVA_FISCNET_Elgin_FormatoDadosMFD",
    "KESTRUNOVA_FISCNET_Elgin_LeMemoriasBinario",
    "KESTRUNOVA_FISCNET_Elgin_GeraArquivoATO17Binario",
    "KESTRUNOVA_FISCNET_DLLReadLeMemorias",
    "KESTRUNOVA_FISCNET_DLLATO17GeraArquivo",
};

// The scripted driver whose activation and deactivation go into the libraries' record, so the
// record shows the port let go before the first call and taken back after the last. Its serial
// reading of the detail memory answers two lines naming the range.
class FiscNETNaBiblioteca : public FiscNETRoteirizado {
public:
    using FiscNETRoteirizado::FiscNETRoteirizado;
    // Path of the record, the same file the fake libraries are given, so driver marks and library
    // calls share one order. While it is empty nothing is marked.
    QString registro;
    // Opens the protected fpRFDID to the tests; NomePAFDaPasta needs a fixed value there because
    // it becomes the start of the file name.
    void definirRFDID(const QString& v) { fpRFDID = v; }

    void Ativar() override
    {
        // Marked before the base call, so the line is on record even if the activation then
        // throws.
        marcar("Ativar");
        FiscNETRoteirizado::Ativar();
    }
    void Desativar() override
    {
        // Only a driver that is active leaves a mark, and the check has to come before the base
        // call. Letting go of an inactive driver therefore adds no line, which InativoFicaInativo
        // relies on when it expects a library call first.
        if (fpAtivo)
            marcar("Desativar");
        FiscNETRoteirizado::Desativar();
    }
    void LeituraMFDSerial(int COOInicial, int COOFinal, QStringList& Linhas, TVOZaECFTipoDocumentoSet) override
    {
        // Gives a text that no fake library writes, so the content of the finished file tells
        // which route made it.
        Linhas = {QStringLiteral("LEITURA MFD"), QStringLiteral("COO %1 a %2").arg(COOInicial).arg(COOFinal)};
    }
    void LeituraMFDSerial(const QDateTime& DataInicial, const QDateTime& DataFinal, QStringList& Linhas,
                          TVOZaECFTipoDocumentoSet) override
    {
        // For dia1 and dia3 the second line is "01/02/2014 a 03/02/2014", the content expected
        // where the make has no library for the mirror.
        Linhas = {QStringLiteral("LEITURA MFD"), DataInicial.toString(QStringLiteral("dd/MM/yyyy")) +
                                                     QStringLiteral(" a ") +
                                                     DataFinal.toString(QStringLiteral("dd/MM/yyyy"))};
    }

private:
    void marcar(const char* o)
    {
        // Opened for appending and closed again on each mark. The line is thus in the file before
        // a library adds its own, and neither side overwrites the other's.
        QFile f(registro);
        if (!registro.isEmpty() && f.open(QIODevice::Append))
            f.write(QByteArray(o) + '\n');
    }
};

// Gives each test a folder of its own with three parts: "programa" for the libraries and
// ELGIN.ini, "usuario" for the files asked for, and "tmp" for the driver's working folders. A test
// picks a make with marca(), runs an export, then compares chamadas() with the calls expected and
// conteudo() with the file made.
class FiscNETBiblioteca : public ::testing::Test {
protected:
    // The parameter selects which fake is installed as Elgin.so, so a derived fixture can put in
    // one that lacks a function. The default value is what lets TEST_F build this class without
    // arguments.
    explicit FiscNETBiblioteca(const char* elgin = "KESTRUNOVA_ELGIN_FALSA") : dono(QStringLiteral("COM9")), ecf(&dono)
    {
        for (const char* p : {"programa", "usuario", "tmp"})
            QDir().mkpath(caminho(p));
        // Qt takes its temporary folder from TMPDIR on Unix. Pointing it into the test's own
        // folder lets the tests check that no working folder is left behind, and the old value is
        // kept for the destructor.
        tmpAnterior = qgetenv("TMPDIR");
        qputenv("TMPDIR", QFile::encodeName(caminho("tmp")));
        plat::DefinirPastaPrograma(caminho("programa"));
        // EXPECT and not ASSERT, because GoogleTest's fatal assertions cannot be used in a
        // constructor. If an install fails, the test body still runs.
        EXPECT_TRUE(ecfteste::InstalarFalsa("KESTRUNOVA_G2_FALSA", caminho("programa/DLLG2_Gerador.so")));
        EXPECT_TRUE(ecfteste::InstalarFalsa(elgin, caminho("programa/Elgin.so")));
        EXPECT_TRUE(ecfteste::InstalarFalsa("KESTRUNOVA_LEITURA_FALSA", caminho("programa/Leitura.so")));
        EXPECT_TRUE(ecfteste::InstalarFalsa("KESTRUNOVA_ATO17_FALSA", caminho("programa/ATO17.so")));
        // The same path goes into ecf.registro below. With two different files the order between
        // the driver's marks and the library calls would be lost.
        qputenv("KESTRUNOVA_FISCNET_REGISTRO", QFile::encodeName(caminho("registro.txt")));

        // Ties COM9 to the pseudo-terminal. The libraries are still expected to receive the name
        // "COM9", not the path of the device.
        TVOZaDevice::DefinirCaminhoCOM(9, pty.caminho);
        dono.driver = &ecf;
        dono.device()->LinhasModemAtivas = true;
        ecf.SetIntervaloAposComando(0);
        ecf.SetTimeOut(1);
        ecf.SetPathDLL(caminho("programa"));
        // From here on come the printer's scripted answers. The model "FIT LOGGER" and the serial
        // number turn up again as arguments in the expected library calls, so changing them here
        // means changing the tables too.
        ecf.roteiro(QStringLiteral("LeTexto:VersaoSW"), {"0;ValorTexto=\"01.00.02\""});
        ecf.roteiro(QStringLiteral("LeTexto:Modelo"), {"0;ValorTexto=\"FIT LOGGER\""});
        ecf.roteiro(QStringLiteral("LeTexto:NumeroSerieECF"), {"0;ValorTexto=\"EL0311BR000000012345\""});
        ecf.roteiro(QStringLiteral("LeInteiro:ContadorProprietarios"), {"0;ValorInteiro=3"});
        ecf.registro = caminho("registro.txt");
        // Comes last because it activates the driver, which needs the port, the libraries' folder
        // and the scripted answers in place. Each test thus starts with an active driver and an
        // empty record.
        marca("Elgin");
    }
    ~FiscNETBiblioteca() override
    {
        // Cleared first, so the Desativar below does not write to the record any more.
        ecf.registro.clear();
        ecf.Desativar();
        plat::DefinirPastaPrograma(QString());
        // qgetenv gives an empty result for a variable that was not set. Removing it in that case
        // avoids leaving behind an empty TMPDIR that was not there before.
        if (tmpAnterior.isEmpty())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", tmpAnterior);
        for (const char* v : variaveis)
            qunsetenv(v);
    }

    // The printer of that make, activated (its reads left out of the record).
    void marca(const char* m)
    {
        // Deactivated before the answer changes, so that the activation below meets the new make.
        // The marks both steps leave are discarded by the chamadas() at the end.
        ecf.Desativar();
        // For "Elgin" the answer becomes 0;ValorTexto="Elgin". The joined bytes are a temporary
        // that lasts until the end of this statement, so the pointer must not be kept beyond the
        // call.
        ecf.roteiro(QStringLiteral("LeTexto:Marca"), {("0;ValorTexto=\"" + QByteArray(m) + '"').constData()});
        ecf.Ativar();
        chamadas();
    }
    QString caminho(const char* nome) const { return pasta.path() + QLatin1Char('/') + QLatin1String(nome); }
    QString u(const char* nome) const { return caminho("usuario/") + QLatin1String(nome); }
    // The same path as u(), in the encoded bytes the export methods are given. With an empty name
    // it is the folder itself with its closing slash, the form NomePAFDaPasta passes.
    QByteArray usuario(const char* nome) const { return QFile::encodeName(u(nome)); }
    // A path in the driver's private working folder as "<privada>/name".
    QString semPrivada(QString t) const
    {
        // The tail of the folder's name differs from run to run, so it is matched up to the next
        // slash. A path like tmp/VOZaFiscNET-a1b2/VOZaMF.MF loses the part up to tmp first and
        // then reads "<privada>/VOZaMF.MF".
        static const QRegularExpression privada(QStringLiteral("/VOZaFiscNET-[^/]+"));
        return t.replace(caminho("tmp"), QString()).replace(privada, QStringLiteral("<privada>"));
    }
    // The calls since the last look, one line each, fields joined by blanks.
    QStringList chamadas()
    {
        // Keep the result in a variable when several checks need it: a second call returns only
        // what was recorded after the first.
        QStringList r;
        for (const QStringList& c : LerRegistroFalsa(caminho("registro.txt")))
            r << semPrivada(c.join(QLatin1Char(' ')));
        return r;
    }
    // Runs the operation and gives back the text of its exception, with working paths shortened as
    // in the record. An operation that does not throw gives an empty text, so a failure that goes
    // unreported does not match the error expected. Anything not derived from std::exception
    // passes through.
    QString erroDe(const std::function<void()>& f)
    {
        try {
            f();
        } catch (const std::exception& e) {
            // Read as UTF-8 because the messages carry accents, as in "não gerado".
            return semPrivada(QString::fromUtf8(e.what()));
        }
        return {};
    }
    static QByteArray conteudo(const QString& arquivo)
    {
        // A file that cannot be opened reads as "(ausente)", which keeps it apart from one that
        // exists but is empty.
        QFile f(arquivo);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(ausente)");
    }
    static void escrever(const QString& arquivo, const QByteArray& dados)
    {
        // ASSERT needs a function returning void. When it fails it leaves only this helper, and
        // the calling test goes on.
        QFile f(arquivo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(dados);
    }

    // The order of these members matters, since they are destroyed from last to first. The driver
    // holds a pointer to dono and must go before it, and the folder goes after everything that may
    // still use a file in it. It is also created before the constructor body changes TMPDIR.
    QTemporaryDir pasta;
    QByteArray tmpAnterior;
    PortasCOMIsoladas portas;
    testsupport::ParPty pty;
    DonoECFTeste dono;
    FiscNETNaBiblioteca ecf;
};

// The first date reaches the libraries in three forms: 010214 in the mirror calls, 01/02/2014 in
// the Gera_ calls and 20140201 in the ATO17 calls. Midnight is used for both ends of the range.
const QDateTime dia1(QDate(2014, 2, 1), QTime(0, 0));
const QDateTime dia3(QDate(2014, 2, 3), QTime(0, 0));

// Runs a table of exports, one row per make and operation, and compares the whole record, the file
// delivered and the state of the driver. The spellings "ELGIN" and "termoprinter" show that the
// case of the make does not matter.
TEST_F(FiscNETBiblioteca, BibliotecasPelaMarca)
{
    // What the libraries would find in the user's folder is never theirs to remove.
    const QStringList alheios = {QStringLiteral(".mfd"), QStringLiteral("Memoria.tdm"), QStringLiteral("VOZa.TDM"),
                                 QStringLiteral("VOZaMF.MF"), QStringLiteral("VOZaMFD.MFD"), QStringLiteral("outro.txt")};
    // Each file holds its own name, so one that was overwritten or swapped shows up in the
    // comparison at the end.
    for (const QString& a : alheios)
        escrever(caminho("usuario/") + a, "DO USUARIO " + a.toLatin1());

    const QString serie = QStringLiteral("EL0311BR000000012345");
    // An empty esperadas has a second meaning: no library call is expected and the serial reading
    // must have made the file. The content in gerado repeats the function or range the fake
    // received, so a file from the wrong call does not pass.
    const struct {
        const char* marca;
        std::function<void()> operacao;
        QStringList esperadas;
        const char* arquivo;
        QByteArray gerado;
    } casos[] = {
        {"Elgin", [&] { ecf.EspelhoMFD_DLL(dia1, dia3, usuario("espelho.txt"), {}); },
         {QStringLiteral("Desativar"), QStringLiteral("Elgin_AbrePortaSerial"),
          QStringLiteral("Elgin_DownloadMFD <privada>/.mfd 1 010214 030214 (nulo)"),
          QStringLiteral("Elgin_FormatoDadosMFD <privada>/.mfd <privada>/espelho.txt 0 1 010214 030214 (nulo)"),
          QStringLiteral("Elgin_FechaPortaSerial"), QStringLiteral("Ativar")},
         "espelho.txt", "ESPELHO 010214 030214\n"},
        {"ELGIN", [&] { ecf.EspelhoMFD_DLL(15, 320, usuario("espelho.txt"), {}); },
         {QStringLiteral("Desativar"), QStringLiteral("Elgin_AbrePortaSerial"),
          QStringLiteral("Elgin_DownloadMFD <privada>/.mfd 2 000015 000320 3"),
          QStringLiteral("Elgin_FormatoDadosMFD <privada>/.mfd <privada>/espelho.txt 0 2 000015 000320 3"),
          QStringLiteral("Elgin_FechaPortaSerial"), QStringLiteral("Ativar")},
         "espelho.txt", "ESPELHO 000015 000320\n"},
        // No library makes the mirror of the other makes: the component's serial reading does.
        {"Urano", [&] { ecf.EspelhoMFD_DLL(dia1, dia3, usuario("espelho.txt"), {}); }, {}, "espelho.txt",
         "LEITURA MFD\n01/02/2014 a 03/02/2014\n"},
        {"TermoPrinter", [&] { ecf.ArquivoMFD_DLL(dia1, dia3, usuario("ato.txt"), {}, finTDM); },
         {QStringLiteral("Desativar"),
          QStringLiteral("Gera_AtoCotepe1704_Periodo_MFD COM9 FIT LOGGER <privada>/ato.txt 01/02/2014 03/02/2014"),
          QStringLiteral("Ativar")},
         "ato.txt", "Gera_AtoCotepe1704_Periodo_MFD 01/02/2014 03/02/2014\n"},
        {"termoprinter", [&] { ecf.ArquivoMFD_DLL(dia1, dia3, usuario("ato.txt"), {}, finMF); },
         {QStringLiteral("Desativar"),
          QStringLiteral("Gera_AtoCotepe1704_Periodo_MF COM9 FIT LOGGER <privada>/ato.txt 01/02/2014 03/02/2014"),
          QStringLiteral("Ativar")},
         "ato.txt", "Gera_AtoCotepe1704_Periodo_MF 01/02/2014 03/02/2014\n"},
        {"DataRegis", [&] { ecf.ArquivoMFD_DLL(15, 20, usuario("ato.txt"), {}, finMFD, tpcCRZ); },
         {QStringLiteral("Desativar"), QStringLiteral("Gera_PAF COM9 FIT LOGGER <privada>/ato.txt 000015 000020"),
          QStringLiteral("Ativar")},
         "ato.txt", "Gera_PAF 000015 000020\n"},
        {"Elgin", [&] { ecf.ArquivoMFD_DLL(15, 20, usuario("ato.txt"), {}, finMFD, tpcCOO); },
         {QStringLiteral("Desativar"), QStringLiteral("Elgin_AbrePortaSerial"),
          QStringLiteral("Elgin_LeMemoriasBinario <privada>/Memoria.tdm ") + serie + QStringLiteral(" 1"),
          QStringLiteral("Elgin_GeraArquivoATO17Binario <privada>/Memoria.tdm <privada>/ato.txt 000015 000020 C 3 MFD"),
          QStringLiteral("Elgin_FechaPortaSerial"), QStringLiteral("Ativar")},
         "ato.txt", "ATO17 MFD 000015\n"},
        {"Elgin", [&] { ecf.ArquivoMFD_DLL(dia1, dia3, usuario("ato.txt"), {}, finMF); },
         {QStringLiteral("Desativar"), QStringLiteral("Elgin_AbrePortaSerial"),
          QStringLiteral("Elgin_LeMemoriasBinario <privada>/Memoria.tdm ") + serie + QStringLiteral(" 1"),
          QStringLiteral("Elgin_GeraArquivoATO17Binario <privada>/Memoria.tdm <privada>/ato.txt 20140201 20140203 D 3 MF"),
          QStringLiteral("Elgin_FechaPortaSerial"), QStringLiteral("Ativar")},
         "ato.txt", "ATO17 MF 20140201\n"},
        {"Urano", [&] { ecf.ArquivoMFD_DLL(dia1, dia3, usuario("ato.txt"), {}, finNFPTDM); },
         {QStringLiteral("Desativar"),
          QStringLiteral("DLLReadLeMemorias COM9 <privada>/VOZa.TDM ") + serie + QStringLiteral(" 1"),
          QStringLiteral("DLLATO17GeraArquivo <privada>/VOZa.TDM <privada>/ato.txt 20140201 20140203 M 1 TDM com-memoria"),
          QStringLiteral("Ativar")},
         "ato.txt", "ATO17 TDM 20140201\n"},
        // No make is the last group too; by counters the purpose NFP-TDM is an MFD file.
        {"", [&] { ecf.ArquivoMFD_DLL(15, 20, usuario("ato.txt"), {}, finNFPTDM, tpcCOO); },
         {QStringLiteral("Desativar"),
          QStringLiteral("DLLReadLeMemorias COM9 <privada>/VOZa.TDM ") + serie + QStringLiteral(" 1"),
          QStringLiteral("DLLATO17GeraArquivo <privada>/VOZa.TDM <privada>/ato.txt 000015 000020 C 1 MFD com-memoria"),
          QStringLiteral("Ativar")},
         "ato.txt", "ATO17 MFD 000015\n"},
        {"TermoPrinter", [&] { ecf.ArquivoMF_Binario_DLL(usuario("mf.bin")); },
         {QStringLiteral("Desativar"), QStringLiteral("Gera_PAF COM9 FIT LOGGER <privada>/VOZaMF.MF 000001 999999"),
          QStringLiteral("Ativar")},
         "mf.bin", "Gera_PAF 000001 999999\n"},
        {"Elgin", [&] { ecf.ArquivoMFD_Binario_DLL(tdmfdCOO, usuario("mfd.bin"), "000010", "000020"); },
         {QStringLiteral("Desativar"), QStringLiteral("Elgin_AbrePortaSerial"),
          QStringLiteral("Elgin_LeMemoriasBinario <privada>/VOZaMFD.MFD ") + serie + QStringLiteral(" 1"),
          QStringLiteral("Elgin_FechaPortaSerial"), QStringLiteral("Ativar")},
         "mfd.bin", "MEMORIAS EL0311BR000000012345\n"},
        {"Urano", [&] { ecf.ArquivoMFD_Binario_DLL(tdmfdData, usuario("mfd.bin"), "01022014", "03022014"); },
         {QStringLiteral("Desativar"),
          QStringLiteral("DLLReadLeMemorias COM9 <privada>/VOZaMFD.MFD ") + serie + QStringLiteral(" 1"),
          QStringLiteral("Ativar")},
         "mfd.bin", "MEMORIAS EL0311BR000000012345\n"},
        // The working file's own name asked for, in any case: the copy is made all the same.
        {"Urano", [&] { ecf.ArquivoMF_Binario_DLL(usuario("vozamf.mf")); },
         {QStringLiteral("Desativar"),
          QStringLiteral("DLLReadLeMemorias COM9 <privada>/VOZaMF.MF ") + serie + QStringLiteral(" 1"),
          QStringLiteral("Ativar")},
         "vozamf.mf", "MEMORIAS EL0311BR000000012345\n"},
    };
    for (const auto& c : casos) {
        marca(c.marca);
        // An old file of the requested name is replaced.
        escrever(u(c.arquivo), "ANTIGO");
        // This is the owner's own list, not the record read by chamadas(). It is emptied after
        // marca() so that only the export counts below.
        dono.chamadas.clear();
        c.operacao();
        // Compares the full list in order, so an extra call, one left out or two swapped all fail.
        EXPECT_EQ(chamadas(), c.esperadas) << c.marca;
        EXPECT_EQ(conteudo(u(c.arquivo)), c.gerado) << c.marca;
        // Checked in both directions: the serial reading must happen in rows without library calls
        // and must not happen in the others.
        EXPECT_EQ(dono.chamadas.contains(QStringLiteral("LeituraMFDSerial")), c.esperadas.isEmpty()) << c.marca;
        EXPECT_TRUE(ecf.Ativo()) << c.marca;
        // Removed so that the count after the loop finds only the user's six files.
        QFile::remove(u(c.arquivo));
    }
    for (const QString& a : alheios)
        EXPECT_EQ(conteudo(caminho("usuario/") + a), "DO USUARIO " + a.toLatin1()) << a.toStdString();
    // The Hidden filter is needed because ".mfd" starts with a dot and would otherwise be left out
    // of the count, giving five instead of six.
    EXPECT_EQ(QDir(caminho("usuario")).entryList(QDir::Files | QDir::Hidden).size(), alheios.size());
    // The private working folders go with their operation.
    EXPECT_TRUE(QDir(caminho("tmp")).isEmpty());
    // A make without a library never wrote ELGIN.ini.
    EXPECT_FALSE(QFile::exists(caminho("programa/ELGIN.ini")));
}

TEST_F(FiscNETBiblioteca, PortaElginPedidaOutraVez)
{
    // What the user keeps in ELGIN.ini stays; the driver's keys are written over.
    escrever(caminho("programa/ELGIN.ini"), "[Outros]\r\nChave=valor\r\n[Sistema]\r\nPorta=COM1\r\nModelo=FIT\r\n");
    // The answers are used up one per call: the first opening gets -5, which makes the driver
    // write ELGIN.ini, and the second gets 1, which is accepted.
    qputenv("KESTRUNOVA_FISCNET_Elgin_AbrePortaSerial", "-5,1");
    ecf.EspelhoMFD_DLL(1, 2, usuario("espelho.txt"), {});
    const QStringList feitas = chamadas();
    // Stops here on a short record, so the comparison of the first three lines below is
    // meaningful.
    ASSERT_GE(feitas.size(), 3);
    EXPECT_EQ(feitas.mid(0, 3), (QStringList{QStringLiteral("Desativar"), QStringLiteral("Elgin_AbrePortaSerial"),
                                             QStringLiteral("Elgin_AbrePortaSerial")}));
    // Only the function name is compared, since the arguments are covered by the table of the
    // first test. value() gives an empty text if the line is not there, so the check fails without
    // a crash.
    EXPECT_EQ(feitas.value(3).section(QLatin1Char(' '), 0, 0), QStringLiteral("Elgin_DownloadMFD"));

    TVOZaECFArquivoIni ini(caminho("programa/ELGIN.ini"));
    ini.Carregar();
    // Both paths in the file are the folder of the file asked for, with its closing slash, even
    // though the library itself is given paths in the working folder.
    const QString pastaUsuario = caminho("usuario/");
    EXPECT_EQ(ini.ReadString(QStringLiteral("Sistema"), QStringLiteral("Porta"), {}), QStringLiteral("COM9"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("Sistema"), QStringLiteral("Path"), {}), pastaUsuario);
    EXPECT_EQ(ini.ReadString(QStringLiteral("Sistema"), QStringLiteral("PathRFD"), {}), pastaUsuario);
    EXPECT_EQ(ini.ReadString(QStringLiteral("Sistema"), QStringLiteral("Gera_RFD_REDZ"), {}), QStringLiteral("1"));
    // Modelo sits in the same section as the keys written over. Its survival shows that the
    // section is updated key by key and not replaced.
    EXPECT_EQ(ini.ReadString(QStringLiteral("Sistema"), QStringLiteral("Modelo"), {}), QStringLiteral("FIT"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("Outros"), QStringLiteral("Chave"), {}), QStringLiteral("valor"));
    // Masks out all but the read and write bits of group and others, and expects none of them set.
    // The owner's bits and the execute bits are not looked at.
    EXPECT_EQ(QFile::permissions(caminho("programa/ELGIN.ini")) &
                  (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther),
              QFileDevice::Permissions());

    // Refused twice, or with another code: the error, the driver back, the user's file not made.
    const struct {
        const char* roteiro;
        QString erro;
        int pedidos;
    } recusas[] = {
        {"-5,-5", QStringLiteral("Erro: -5 ao abrir a Porta com:\r\nElgin_AbrePortaSerial()"), 2},
        {"-4,0", QStringLiteral("Erro: 0 ao abrir a Porta com:\r\nElgin_AbrePortaSerial()"), 2},
        {"-9", QStringLiteral("Erro: -9 ao abrir a Porta com:\r\nElgin_AbrePortaSerial()"), 1},
    };
    for (const auto& r : recusas) {
        qputenv("KESTRUNOVA_FISCNET_Elgin_AbrePortaSerial", r.roteiro);
        EXPECT_EQ(erroDe([&] { ecf.ArquivoMF_Binario_DLL(usuario("mf.bin")); }), r.erro);
        const QStringList c = chamadas();
        // The count matches whole lines, which works because this call is recorded without
        // arguments.
        EXPECT_EQ(c.count(QStringLiteral("Elgin_AbrePortaSerial")), r.pedidos) << r.roteiro;
        EXPECT_EQ(c.value(c.size() - 1), QStringLiteral("Ativar")) << r.roteiro;
        // A port that was never opened must not be closed.
        EXPECT_FALSE(c.contains(QStringLiteral("Elgin_FechaPortaSerial"))) << r.roteiro;
        EXPECT_TRUE(ecf.Ativo());
        EXPECT_FALSE(QFile::exists(u("mf.bin")));
    }
}

// Each row makes one function fail, either by its return code or, through
// KESTRUNOVA_FISCNET_SEM_ARQUIVO, by leaving no file. The messages name the path the user asked
// for, not the working copy; only the intermediate ".mfd" is reported with its working path. The
// code -20 has no description, so its text ends after the dash.
TEST_F(FiscNETBiblioteca, FalhasDevolvemODriver)
{
    const struct {
        const char* marca;
        const char* variavel;
        const char* valor;
        std::function<void()> operacao;
        QString erro;
    } casos[] = {
        {"TermoPrinter", "KESTRUNOVA_FISCNET_Gera_PAF", "-8", [&] { ecf.ArquivoMF_Binario_DLL(usuario("pedido.txt")); },
         QStringLiteral("Erro ao executar Gera_PAF.\r\nCod.: -8 - Não existe redução executada na data informada.")},
        {"TermoPrinter", "KESTRUNOVA_FISCNET_Gera_PAF", "-20",
         [&] { ecf.ArquivoMFD_DLL(1, 2, usuario("pedido.txt"), {}, finMFD, tpcCOO); },
         QStringLiteral("Erro ao executar Gera_PAF.\r\nCod.: -20 - ")},
        {"DataRegis", "KESTRUNOVA_FISCNET_Gera_AtoCotepe1704_Periodo_MF", "-14",
         [&] { ecf.ArquivoMFD_DLL(dia1, dia3, usuario("pedido.txt"), {}, finMF); },
         QStringLiteral("Erro ao executar Gera_AtoCotepe1704_Periodo_MFD.\r\nCod.: -14 - Intervalo de data não permitido")},
        {"DataRegis", "KESTRUNOVA_FISCNET_SEM_ARQUIVO", "Gera_AtoCotepe1704_Periodo_MFD",
         [&] { ecf.ArquivoMFD_DLL(dia1, dia3, usuario("pedido.txt"), {}, finMFD); },
         QStringLiteral("Erro na execução de Gera_AtoCotepe1704_Periodo_MFD.\r\nArquivo: \"") + u("pedido.txt") +
             QStringLiteral("\" não gerado")},
        {"DataRegis", "KESTRUNOVA_FISCNET_SEM_ARQUIVO", "Gera_PAF",
         [&] { ecf.ArquivoMFD_DLL(1, 2, usuario("pedido.txt"), {}, finMFD, tpcCOO); },
         QStringLiteral("Erro na execução de Gera_PAF.\r\n: \"") + u("pedido.txt") + QStringLiteral("\" não gerado")},
        {"DataRegis", "KESTRUNOVA_FISCNET_SEM_ARQUIVO", "Gera_PAF",
         [&] { ecf.ArquivoMFD_Binario_DLL(tdmfdCOO, usuario("pedido.txt"), "000001", "000002"); },
         QStringLiteral("Erro na execução de Gera_PAF.\r\n: \"") + u("pedido.txt") + QStringLiteral("\" não gerado")},
        {"Elgin", "KESTRUNOVA_FISCNET_Elgin_DownloadMFD", "0",
         [&] { ecf.EspelhoMFD_DLL(1, 2, usuario("pedido.txt"), {}); },
         QStringLiteral("Erro ao executar Elgin_DownloadMFD.\r\nCod.: 0")},
        {"Elgin", "KESTRUNOVA_FISCNET_SEM_ARQUIVO", "Elgin_DownloadMFD",
         [&] { ecf.EspelhoMFD_DLL(1, 2, usuario("pedido.txt"), {}); },
         QStringLiteral("Erro na execução de Elgin_DownloadMFD.\r\nArquivo: \"<privada>/.mfd\" não gerado")},
        {"Elgin", "KESTRUNOVA_FISCNET_Elgin_FormatoDadosMFD", "-1",
         [&] { ecf.EspelhoMFD_DLL(dia1, dia3, usuario("pedido.txt"), {}); },
         QStringLiteral("Erro ao executar Elgin_FormatoDadosMFD.\r\nCod.: -1")},
        {"Elgin", "KESTRUNOVA_FISCNET_SEM_ARQUIVO", "Elgin_FormatoDadosMFD",
         [&] { ecf.EspelhoMFD_DLL(dia1, dia3, usuario("pedido.txt"), {}); },
         QStringLiteral("Erro na execução de Elgin_FormatoDadosMFD.\r\nArquivo: \"") + u("pedido.txt") +
             QStringLiteral("\" não gerado")},
        {"Elgin", "KESTRUNOVA_FISCNET_Elgin_LeMemoriasBinario", "0",
         [&] { ecf.ArquivoMFD_DLL(1, 2, usuario("pedido.txt"), {}, finMF, tpcCOO); },
         QStringLiteral("Erro ao executar Elgin_LeMemoriasBinario.\r\nCod.: 0")},
        {"Elgin", "KESTRUNOVA_FISCNET_SEM_ARQUIVO", "Elgin_LeMemoriasBinario",
         [&] { ecf.ArquivoMF_Binario_DLL(usuario("pedido.txt")); },
         QStringLiteral("Erro na execução de Elgin_LeMemoriasBinario.\r\nArquivo binário não gerado!")},
        {"Elgin", "KESTRUNOVA_FISCNET_Elgin_GeraArquivoATO17Binario", "-2",
         [&] { ecf.ArquivoMFD_DLL(dia1, dia3, usuario("pedido.txt"), {}, finTDM); },
         QStringLiteral("Erro ao executar Elgin_GeraArquivoATO17Binario.\r\nCod.: -2")},
        {"Elgin", "KESTRUNOVA_FISCNET_SEM_ARQUIVO", "Elgin_GeraArquivoATO17Binario",
         [&] { ecf.ArquivoMFD_DLL(dia1, dia3, usuario("pedido.txt"), {}, finTDM); },
         QStringLiteral("Erro na execução de Elgin_GeraArquivoATO17Binario.\r\nArquivo: \"") + u("pedido.txt") +
             QStringLiteral("\" não gerado")},
        {"Urano", "KESTRUNOVA_FISCNET_DLLReadLeMemorias", "-12",
         [&] { ecf.ArquivoMFD_DLL(dia1, dia3, usuario("pedido.txt"), {}, finMFD); },
         QStringLiteral("Erro ao executar DLLReadLeMemorias.\r\nCod.: -12 - Sem Sinal de CTS.")},
        {"Urano", "KESTRUNOVA_FISCNET_SEM_ARQUIVO", "DLLReadLeMemorias",
         [&] { ecf.ArquivoMFD_Binario_DLL(tdmfdTotal, usuario("pedido.txt"), "1", "2"); },
         QStringLiteral("Erro na execução de DLLReadLeMemorias.\r\nArquivo binário não gerado!")},
        {"Urano", "KESTRUNOVA_FISCNET_DLLATO17GeraArquivo", "-6",
         [&] { ecf.ArquivoMFD_DLL(1, 2, usuario("pedido.txt"), {}, finMF, tpcCOO); },
         QStringLiteral("Erro ao executar DLLATO17GeraArquivo.\r\nCod.: -6 - Erro ao acessar o arquivo.")},
        {"Urano", "KESTRUNOVA_FISCNET_SEM_ARQUIVO", "DLLATO17GeraArquivo",
         [&] { ecf.ArquivoMFD_DLL(1, 2, usuario("pedido.txt"), {}, finMF, tpcCOO); },
         QStringLiteral("Erro na execução de DLLATO17GeraArquivo.\r\nArquivo: \"") + u("pedido.txt") +
             QStringLiteral("\" não gerado")},
    };
    for (const auto& c : casos) {
        marca(c.marca);
        // An old file is put there first, so its absence afterwards proves the export removed it
        // and the user cannot take it for a new result.
        escrever(u("pedido.txt"), "ANTIGO");
        qputenv(c.variavel, c.valor);
        EXPECT_EQ(erroDe(c.operacao), c.erro) << c.valor;
        // Unset before the next row; otherwise an earlier failure would still be active when a
        // later row scripts a different one.
        qunsetenv(c.variavel);
        const QStringList feitas = chamadas();
        EXPECT_EQ(feitas.value(0), QStringLiteral("Desativar")) << c.valor;
        EXPECT_EQ(feitas.value(feitas.size() - 1), QStringLiteral("Ativar")) << c.valor;
        // Elgin's port is closed before the driver takes it back.
        if (QByteArrayView(c.marca) == "Elgin") {
            // The last line is Ativar, so the closing must be the one just before it. Both sides
            // use the same port, and the order keeps them from holding it together.
            EXPECT_EQ(feitas.value(feitas.size() - 2), QStringLiteral("Elgin_FechaPortaSerial")) << c.valor;
        }
        EXPECT_TRUE(ecf.Ativo()) << c.valor;
        // Nothing half made passes for the file asked for.
        EXPECT_FALSE(QFile::exists(u("pedido.txt"))) << c.valor;
    }
    // Failed operations must clean up their working folders just as successful ones do.
    EXPECT_TRUE(QDir(caminho("tmp")).isEmpty());
}

TEST_F(FiscNETBiblioteca, NomePAFDaPasta)
{
    // A folder alone gets the day's PAF name; the serial number lends it only letters and digits,
    // so a printer's answer never makes a path.
    ecf.roteiro(QStringLiteral("LeTexto:NumeroSerieECF"), {"0;ValorTexto=\"12/34/../..\""});
    // With this value the name comes out as ABC01234.12E. The serial "12/34/../.." is reduced to
    // 1234 and filled up to 01234, and the extension fits 1 February 2014: day 1, month 2, and E
    // for 14 when letters go on from A as 10.
    ecf.definirRFDID(QStringLiteral("ABC"));
    marca("Urano");
    ecf.ArquivoMFD_DLL(dia1, dia3, usuario(""), {}, finNFPTDM);
    // Index 2 is the generating call: Desativar comes first and the reading of the memories
    // second. The name is already settled here, before the copy to the user's folder.
    EXPECT_EQ(chamadas().value(2),
              QStringLiteral("DLLATO17GeraArquivo <privada>/VOZa.TDM <privada>/ABC01234.12E 20140201 20140203 M 1 TDM "
                             "com-memoria"));
    EXPECT_EQ(conteudo(u("ABC01234.12E")), "ATO17 TDM 20140201\n");
    // The listing must hold this one file, so no second name was made from the slashes and dots of
    // the serial number.
    EXPECT_EQ(QDir(caminho("usuario")).entryList(QDir::Files), QStringList{QStringLiteral("ABC01234.12E")});
}

TEST_F(FiscNETBiblioteca, BibliotecaRecusadaAntesDeSoltarAPorta)
{
    // Two ways to be refused: this library is not there to load, and Leitura.so becomes writable
    // by its group through the mode 0775 set below.
    QFile::remove(caminho("programa/DLLG2_Gerador.so"));
    ::chmod(QFile::encodeName(caminho("programa/Leitura.so")).constData(), 0775);
    const struct {
        const char* marca;
        QString erro;
    } casos[] = {
        {"TermoPrinter", QStringLiteral("Erro ao carregar a função:Gera_AtoCotepe1704_Periodo_MFD de: DLLG2_Gerador.dll")},
        {"Urano", QStringLiteral("Biblioteca recusada (permissões inseguras): ") + caminho("programa/Leitura.so")},
    };
    for (const auto& c : casos) {
        marca(c.marca);
        EXPECT_EQ(erroDe([&] { ecf.ArquivoMFD_DLL(dia1, dia3, usuario("pedido.txt"), {}, finMFD); }), c.erro);
        // Not even Desativar may be recorded, which shows the libraries are checked while the
        // driver still holds the port.
        EXPECT_TRUE(chamadas().isEmpty()) << c.marca;
        EXPECT_TRUE(ecf.Ativo());
    }
}

TEST_F(FiscNETBiblioteca, InativoFicaInativo)
{
    // A driver the user had not activated is not activated by an export.
    ecf.Desativar();
    // Discards the mark left by the deactivation above, so the record begins with the export.
    chamadas();
    ecf.EspelhoMFD_DLL(dia1, dia3, usuario("espelho.txt"), {});
    const QStringList feitas = chamadas();
    // No Desativar comes before the opening and no Ativar after the closing, because the driver
    // was already inactive.
    EXPECT_EQ(feitas.value(0), QStringLiteral("Elgin_AbrePortaSerial"));
    EXPECT_EQ(feitas.value(feitas.size() - 1), QStringLiteral("Elgin_FechaPortaSerial"));
    EXPECT_FALSE(ecf.Ativo());
    EXPECT_EQ(conteudo(u("espelho.txt")), "ESPELHO 010214 030214\n");
}

// The same fixture with an Elgin.so that does not export the ATO17 function.
class FiscNETBibliotecaIncompleta : public FiscNETBiblioteca {
protected:
    FiscNETBibliotecaIncompleta() : FiscNETBiblioteca("KESTRUNOVA_ELGIN_FALSA_SEM_ATO17") {}
};

// The mirror does not call Elgin_GeraArquivoATO17Binario, yet its absence stops the export. The
// functions of this library are resolved together beforehand, so an incomplete one fails before
// the port is touched and not halfway through an operation.
TEST_F(FiscNETBibliotecaIncompleta, FuncaoAusenteAntesDeSoltarAPorta)
{
    EXPECT_EQ(erroDe([&] { ecf.EspelhoMFD_DLL(1, 2, usuario("e.txt"), {}); }),
              QStringLiteral("Erro ao carregar a função:Elgin_GeraArquivoATO17Binario de: Elgin.dll"));
    EXPECT_TRUE(chamadas().isEmpty());
    EXPECT_TRUE(ecf.Ativo());
}

}  // namespace tst_fiscnet_biblioteca
