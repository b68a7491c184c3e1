// The Bematech driver on the fake Bemafi32 library: loading with its texts and the version check,
// the exports with the arguments the library got, their files and messages, the library's settings
// file (created after -4, owner-only, the other keys kept), the port handed to the library and taken
// back on the emulated printer, Sintegra and SPED refused, and the cheque commands on the emulated
// printer in frames written by hand. The fake records every call in a file the test reads; the
// driver's own closing and activation are written into the same file, so their order with the
// library's calls shows.
#include "CaminhosTeste.h"
#include "RegistroFalsaTeste.h"
#include "ComponenteNoBematech.h"
#include "DonoECFTeste.h"
#include "EmuladorBematech.h"
#include "FalhaECF.h"
#include "PortasCOMIsoladas.h"

#include <PastaPrograma.h>
#include <Relogio.h>
#include <VOZaCHQClass.h>
#include <VOZaDevice.h>
#include <VOZaECF.h>
#include <VOZaECFBematech.h>
#include <VOZaECFDrivers.h>
#include <VOZaECFTipos.h>
#include <VOZaPosPrinterTipos.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include <sys/stat.h>

namespace bematechbiblioteca {
namespace {

using ecfteste::DonoECFTeste;
using ecfteste::EmuladorBematech;
using ecfteste::FalhaECF;
using ecfteste::falhaDe;
using ecfteste::s;

// Comparing as std::string lets gtest print the text of both sides when a check fails.
std::string s8(const QByteArray& t)
{
    return t.toStdString();
}

// The driver, its closing and activation written into the fake's call file.
class BematechTeste : public TVOZaECFBematech {
public:
    using TVOZaECFBematech::TVOZaECFBematech;
    // Path of the fake's call file. While it is empty, anotar writes nothing, which covers the
    // time before Bancada fills it in.
    QString registro;
    void Desativar() override
    {
        // The state has to be read before the base class closes the driver. Closing a driver that
        // was not active therefore adds no line to the call file.
        const bool estava = Ativo();
        TVOZaECFBematech::Desativar();
        if (estava)
            anotar(QStringLiteral("driver fechado, porta ") + (Device()->Ativo() ? "aberta" : "fechada"));
    }
    void Ativar() override
    {
        // The base class runs first, so an activation that throws leaves no "driver ativo" line
        // behind.
        TVOZaECFBematech::Ativar();
        anotar(QStringLiteral("driver ativo"));
    }
    void anotar(const QString& linha) const
    {
        // The file is opened in append mode and closed again by the destructor on each call, so
        // the line is on disk before the library writes its next one and the order of the lines is
        // the order of the events.
        QFile f(registro);
        if (!registro.isEmpty() && f.open(QIODevice::Append))
            f.write(linha.toUtf8() + '\n');
    }
};

// The two keys differ in content, so passing them in the wrong order would fail the argument
// checks.
const QString kChave1 = QString(256, QLatin1Char('A'));
const QString kChave2 = QString(128, QLatin1Char('0')) + QString(128, QLatin1Char('F'));

// One driver with a temporary folder holding the fake library, its settings file and its call
// file. The clock, the program folder and the environment variables are global to the process, so
// the constructor sets them and the destructor takes them back. Tests that loop over cases make a
// new Bancada for each case to start from a clean state.
struct Bancada {
    QTemporaryDir pasta;
    std::unique_ptr<DonoECFTeste> dono;
    std::unique_ptr<BematechTeste> ecf;
    // The driver's log lines in order, filled through OnGravarLog, so tests check them without a
    // log file.
    QStringList log;
    plat::RelogioManual relogio{QDateTime(QDate(2026, 12, 20), QTime(9, 0))};
    // The clock that was in force before, put back by the destructor because relogio dies with
    // this object.
    plat::IRelogio* anterior = nullptr;

    // With no dono_ given, a DonoECFTeste on the port porta is made and owned here. With one
    // given, porta is ignored, dono stays null and the caller must keep the owner alive longer
    // than the Bancada.
    explicit Bancada(const QString& porta = QStringLiteral("COM3"), QObject* dono_ = nullptr)
    {
        anterior = plat::DefinirRelogio(&relogio);
        plat::DefinirPastaPrograma(pasta.path());
        QDir().mkpath(caminho("bema"));
        instalar("KESTRUNOVA_BEMATECH_FALSA");
        if (!dono_) {
            dono = std::make_unique<DonoECFTeste>(porta);
            dono_ = dono.get();
        }
        ecf = std::make_unique<BematechTeste>(dono_);
        // The owner gets a plain pointer; the unique_ptr here keeps the ownership, which is why
        // the destructor lets the driver go before the owner.
        if (dono)
            dono->driver = ecf.get();
        ecf->registro = caminho("registro.txt");
        ecf->SetPathDLL(caminho("bema"));
        ecf->SetChavesBiblioteca(kChave1, kChave2);
        // The fake learns from these variables where to record its calls and where its settings
        // file lies. They must be set before the first export makes the driver use the library.
        qputenv("KESTRUNOVA_BEMATECH_REGISTRO", QFile::encodeName(caminho("registro.txt")));
        qputenv("KESTRUNOVA_BEMATECH_INI", QFile::encodeName(ini()));
        // Setting tratado marks the line as handled here. The lambda holds this, so the driver
        // must not log any more once the Bancada's members are gone.
        ecf->OnGravarLog = [this](const QString& linha, bool& tratado) {
            log << linha;
            tratado = true;
        };
    }
    ~Bancada()
    {
        // An active driver is closed while its owner, its folder and the log list still exist, and
        // while the override that writes to the call file is still the one called.
        if (ecf && ecf->Ativo())
            ecf->Desativar();
        // Reset by hand because log is declared after ecf and would be destroyed before it, while
        // the driver's log callback still writes into that list.
        ecf.reset();
        plat::DefinirPastaPrograma(QString());
        plat::DefinirRelogio(anterior);
        // A result forced on one export would otherwise carry over into the next case or test. A
        // test that forces the result of another function must add its variable to this list.
        for (const char* v :
             {"KESTRUNOVA_BEMATECH_REGISTRO", "KESTRUNOVA_BEMATECH_INI", "KESTRUNOVA_BEMATECH_VERSAO",
              "KESTRUNOVA_BEMATECH_SEM_ARQUIVOS", "KESTRUNOVA_BEMATECH_Bematech_FI_AbrePortaSerial",
              "KESTRUNOVA_BEMATECH_Bematech_FI_EspelhoMFD", "KESTRUNOVA_BEMATECH_Bematech_FI_DownloadMF",
              "KESTRUNOVA_BEMATECH_Bematech_FI_DownloadMFD", "KESTRUNOVA_BEMATECH_Bematech_FI_ArquivoMFDPath",
              "KESTRUNOVA_BEMATECH_Bematech_FI_GeraRegistrosCAT52MFD"})
            qunsetenv(v);
    }

    QString caminho(const char* nome) const { return pasta.path() + QLatin1Char('/') + QString::fromUtf8(nome); }
    QByteArray arquivo(const char* nome) const { return QFile::encodeName(caminho(nome)); }
    QString ini() const { return caminho("bema/BemaFi32.ini"); }
    // Puts one of the fake's builds in the library's place. CargaEVersao calls it a second time to
    // replace the constructor's choice before the first export. ASSERT_TRUE returns from the
    // enclosing function, so it sits in a void helper and not in the constructor.
    void instalar(const char* falsa)
    {
        const QString bib = caminho("bema/Bemafi32.so");
        ASSERT_TRUE(ecfteste::InstalarFalsa(falsa, bib));
    }
    void escrever(const QString& nome, const QByteArray& texto) const
    {
        // Opened without the Text flag, so the \r\n in the settings files reaches the disk
        // unchanged on any platform.
        QFile f(nome);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(texto);
    }
    QByteArray ler(const QString& nome) const
    {
        QFile f(nome);
        // A missing file gives a marker in place of empty bytes, so a failed comparison tells a
        // missing file from an empty one. chamadas() drops the marker, so no call file means no
        // calls.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(sem arquivo)");
    }
    // The calls, one a line with the fields joined by blanks; read once, then forgotten.
    QStringList chamadas()
    {
        // Tabs turn into single blanks, so empty arguments show as runs of blanks: the fields 0,
        // empty, empty, 1 become "0   1" with three blanks. The expected strings in the tables
        // rely on this.
        QStringList r;
        for (const QByteArray& l : ler(caminho("registro.txt")).split('\n'))
            if (!l.isEmpty() && l != "(sem arquivo)")
                r << QString::fromUtf8(l).replace(QLatin1Char('\t'), QLatin1Char(' '));
        // Removing the file makes the next read return just the calls made since this one. It is
        // created again by the next line appended.
        QFile::remove(caminho("registro.txt"));
        return r;
    }
    // The function names alone, without arguments. It reads through chamadas(), so it empties the
    // call file as well; use one or the other for the same calls.
    QStringList nomes()
    {
        QStringList r;
        for (const QString& c : chamadas())
            r << c.section(QLatin1Char(' '), 0, 0);
        return r;
    }
};

// The times of day are there on purpose: the exports are expected to pass the dates alone, such as
// 01/12/2026.
const QDateTime dia1(QDate(2026, 12, 1), QTime(10, 0));
const QDateTime dia15(QDate(2026, 12, 15), QTime(18, 30));

// --- loading -----------------------------------------------------------------------------------------

TEST(VOZaECFBematechBiblioteca, CargaEVersao)
{
    const struct {
        const char* caso;
        const char* falsa;   // null: no library in the folder
        const char* versao;  // what the library answers
        const char* erro;    // empty: the export goes through
    } casos[] = {
        {"sem biblioteca", nullptr, nullptr, "Erro ao carregar a função:Bematech_FI_VersaoDll de: Bemafi32.dll"},
        {"sem uma função", "KESTRUNOVA_BEMATECH_FALSA_SEM_SPED", nullptr,
         "Erro ao carregar a função:Bematech_FI_GeraRegistrosSpedCompleto de: Bemafi32.dll"},
        {"6.1.1.5", "KESTRUNOVA_BEMATECH_FALSA", "6,1,1,5",
         "A versão de Bemafi32.dll é: 6.1.1.5\r\nVocê deve atualizar para no mímimo: 6.1.1.6"},
        {"6.1.0.99", "KESTRUNOVA_BEMATECH_FALSA", "6.1.0.99",
         "A versão de Bemafi32.dll é: 6.1.0.99\r\nVocê deve atualizar para no mímimo: 6.1.1.6"},
        {"6.1.1.6", "KESTRUNOVA_BEMATECH_FALSA", "6,1,1,6", ""},
        {"6.1.1.10", "KESTRUNOVA_BEMATECH_FALSA", "6.1.1.10", ""},
        {"7.0", "KESTRUNOVA_BEMATECH_FALSA", " 7.0 ", ""},
    };
    for (const auto& c : casos) {
        Bancada b;
        // With a settings file present, the first attempt to open the port succeeds; without one
        // the library answers -4 and the port is opened twice, which would change the list of
        // calls.
        b.escrever(b.ini(), "[Sistema]\r\n");
        if (c.falsa)
            b.instalar(c.falsa);
        else
            QFile::remove(b.caminho("bema/Bemafi32.so"));
        if (c.versao)
            qputenv("KESTRUNOVA_BEMATECH_VERSAO", c.versao);
        // An export that goes through is expected to give an empty message, so the same line
        // checks both the refusals and the successes.
        EXPECT_EQ(s(falhaDe([&] { b.ecf->EspelhoMFD_DLL(1, 2, b.arquivo("ESPELHO.TXT"), {}); }).mensagem), c.erro)
            << c.caso;
        const QStringList chamadas = b.chamadas();
        // Tests the first character: an empty erro starts with the terminator and marks a case
        // that must succeed.
        if (*c.erro) {
            // The library never got the port.
            EXPECT_FALSE(chamadas.join(QLatin1Char(' ')).contains(QStringLiteral("AbrePortaSerial"))) << c.caso;
        } else {
            // value(0) gives an empty string when no call was recorded, so the check fails in an
            // orderly way where an index would go out of range.
            EXPECT_EQ(s(chamadas.value(0)), "Bematech_FI_VersaoDll 10 brancos") << c.caso;
            EXPECT_TRUE(QFile::exists(b.caminho("ESPELHO.TXT"))) << c.caso;
        }
        // The driver was not active before the export and must not be after it. The log line
        // checked next says NAO for that; with a driver that was active it says SIM.
        EXPECT_FALSE(b.ecf->Ativo()) << c.caso;
        EXPECT_TRUE(b.log.contains(QStringLiteral("   Ativar VOZa: NAO"))) << c.caso;
    }

    // A library anyone may replace is not opened.
    Bancada b;
    ::chmod(QFile::encodeName(b.caminho("bema/Bemafi32.so")).constData(), 0777);
    EXPECT_EQ(s(falhaDe([&] { b.ecf->ArquivoMF_Binario_DLL(b.arquivo("MF.BIN")); }).mensagem),
              s(QStringLiteral("Biblioteca recusada (permissões inseguras): ") + b.caminho("bema/Bemafi32.so")));
    // Not even the version was asked for, so the refusal comes before any call into the library.
    EXPECT_TRUE(b.chamadas().isEmpty());
}

// --- the exports' arguments ---------------------------------------------------------------------------

TEST(VOZaECFBematechBiblioteca, ArgumentosDasExportacoes)
{
    // The keys stand next to each other as the last long arguments, joined by the blank that
    // chamadas() puts in place of the tab.
    const QString k = kChave1 + QLatin1Char(' ') + kChave2;
    // A null conteudo leaves the file's content unchecked. Numeric limits are padded by kind, COO
    // 15 to 000015 and CRZ 1 to 0001, and the letter D, C or Z tells dates, COO and CRZ apart. The
    // argument after the letter is the user, 1 here because no printer was asked; on the emulated
    // printer it is 3.
    const struct {
        const char* caso;
        std::function<void(TVOZaECFBematech&, const QByteArray&)> exporta;
        QString chamada;  // the export's call, "@" for the file's name
        const char* conteudo;
    } casos[] = {
        {"espelho por datas",
         [](TVOZaECFBematech& e, const QByteArray& a) { e.EspelhoMFD_DLL(dia1, dia15, a, {docCF}); },
         "Bematech_FI_EspelhoMFD @ 01/12/2026 15/12/2026 D 1 " + k, "ESPELHO\t01/12/2026\t15/12/2026\r\n"},
        {"espelho por COO", [](TVOZaECFBematech& e, const QByteArray& a) { e.EspelhoMFD_DLL(15, 200, a, {}); },
         "Bematech_FI_EspelhoMFD @ 000015 000200 C 1 " + k, "ESPELHO\t000015\t000200\r\n"},
        {"MF por datas", [](TVOZaECFBematech& e, const QByteArray& a) { e.ArquivoMFD_DLL(dia1, dia15, a, {}, finMF); },
         "Bematech_FI_ArquivoMFDPath (nulo) @ 01/12/2026 15/12/2026 D 1 0 " + k + " 1",
         "MFD\t01/12/2026\t15/12/2026\t0\r\n"},
        {"MFD por datas",
         [](TVOZaECFBematech& e, const QByteArray& a) { e.ArquivoMFD_DLL(dia1, dia15, a, {}, finMFD); },
         "Bematech_FI_ArquivoMFDPath (nulo) @ 01/12/2026 15/12/2026 D 1 1 " + k + " 1", nullptr},
        {"TDM por datas",
         [](TVOZaECFBematech& e, const QByteArray& a) { e.ArquivoMFD_DLL(dia1, dia15, a, {}, finTDM); },
         "Bematech_FI_ArquivoMFDPath (nulo) @ 01/12/2026 15/12/2026 D 1 2 " + k + " 1", nullptr},
        {"RFD por datas",
         [](TVOZaECFBematech& e, const QByteArray& a) { e.ArquivoMFD_DLL(dia1, dia15, a, {}, finRFD); },
         "Bematech_FI_ArquivoMFDPath (nulo) @ 01/12/2026 15/12/2026 D 1 4 " + k + " 1", nullptr},
        {"RZ por CRZ", [](TVOZaECFBematech& e, const QByteArray& a) { e.ArquivoMFD_DLL(1, 12, a, {}, finRZ, tpcCRZ); },
         "Bematech_FI_ArquivoMFDPath (nulo) @ 0001 0012 Z 1 3 " + k + " 1", "MFD\t0001\t0012\t3\r\n"},
        {"NFP por COO",
         [](TVOZaECFBematech& e, const QByteArray& a) { e.ArquivoMFD_DLL(15, 230, a, {}, finNFP, tpcCOO); },
         "Bematech_FI_ArquivoMFDPath (nulo) @ 000015 000230 C 1 2 " + k + " 1", nullptr},
        {"MFD inteira",
         [](TVOZaECFBematech& e, const QByteArray& a) { e.ArquivoMFD_Binario_DLL(tdmfdTotal, a, "", ""); },
         QStringLiteral("Bematech_FI_DownloadMFD @ 0   1"), "MFD"},
        {"MFD por datas",
         [](TVOZaECFBematech& e, const QByteArray& a) {
             // The limits of a binary download are texts and reach the library as given. The COO
             // case below shows it: "15" stays "15", where ArquivoMFD_DLL would send 000015.
             e.ArquivoMFD_Binario_DLL(tdmfdData, a, "01/12/2026", "15/12/2026");
         },
         QStringLiteral("Bematech_FI_DownloadMFD @ 1 01/12/2026 15/12/2026 1"), nullptr},
        {"MFD por COO",
         [](TVOZaECFBematech& e, const QByteArray& a) { e.ArquivoMFD_Binario_DLL(tdmfdCOO, a, "15", "230"); },
         QStringLiteral("Bematech_FI_DownloadMFD @ 2 15 230 1"), nullptr},
        {"MF", [](TVOZaECFBematech& e, const QByteArray& a) { e.ArquivoMF_Binario_DLL(a); },
         QStringLiteral("Bematech_FI_DownloadMF @"), "MF"},
    };
    for (const auto& c : casos) {
        Bancada b;
        b.escrever(b.ini(), "[Sistema]\r\n");
        QDir().mkpath(b.caminho("saida"));
        // An earlier file of the name asked for is replaced; another file of the folder stays.
        b.escrever(b.caminho("saida/ARQUIVO.TXT"), "versão anterior, mais longa que a nova");
        b.escrever(b.caminho("saida/Espelho_MFD.txt"), "do usuário");

        c.exporta(*b.ecf, b.arquivo("saida/ARQUIVO.TXT"));

        const QStringList chamadas = b.chamadas();
        // The indexes used below depend on this count: 2 is the opening of the port, 3 the export
        // and 4 the closing. A second attempt at opening the port would make it 6.
        ASSERT_EQ(chamadas.size(), 5) << c.caso;
        QString esperada = c.chamada;
        // The expected name is filled in here because each Bancada has a temporary folder of its
        // own.
        esperada.replace(QLatin1Char('@'), b.caminho("saida/ARQUIVO.TXT"));
        EXPECT_EQ(s(chamadas[3]), s(esperada)) << c.caso;
        EXPECT_EQ(s(chamadas[4]), "Bematech_FI_FechaPortaSerial") << c.caso;
        if (c.conteudo) {
            // The whole file is compared, so a tail left over from the longer earlier text would
            // show.
            EXPECT_EQ(s8(b.ler(b.caminho("saida/ARQUIVO.TXT"))), c.conteudo) << c.caso;
        }
        EXPECT_EQ(s8(b.ler(b.caminho("saida/Espelho_MFD.txt"))), "do usuário") << c.caso;
        // The library was told to write in the file's folder.
        EXPECT_TRUE(s(chamadas[2]).find("|Path=" + s(b.caminho("saida/"))) != std::string::npos) << s(chamadas[2]);
        // The keys reach the library and nothing else.
        EXPECT_FALSE(b.log.join(QLatin1Char('\n')).contains(kChave1)) << c.caso;
        EXPECT_FALSE(b.log.join(QLatin1Char('\n')).contains(kChave2)) << c.caso;
    }
}

// The memory is downloaded once for the whole period into a working file in the target folder, and
// the records are then generated from that file with one call a day.
TEST(VOZaECFBematechBiblioteca, CAT52PorDia)
{
    Bancada b;
    b.escrever(b.ini(), "[Sistema]\r\n");
    QDir().mkpath(b.caminho("cat52"));
    // The calendar days from the first to the last, whatever the times of the two ends.
    b.ecf->PafMF_GerarCAT52(QDateTime(QDate(2026, 3, 1), QTime(10, 0)), QDateTime(QDate(2026, 3, 3), QTime(0, 0)),
                            b.caminho("cat52"), QStringLiteral("BE0910101000112233"));
    const QString trabalho = b.caminho("cat52/download.mfd");
    QStringList chamadas = b.chamadas();
    // Three calls up to the opening of the port, one download, three days and the closing. From 1
    // March 10:00 to 3 March 00:00 less than two full days pass, yet three calendar days are
    // expected.
    ASSERT_EQ(chamadas.size(), 8);
    EXPECT_EQ(s(chamadas.mid(3).join(QLatin1Char('\n'))),
              s(QStringList{
                  QStringLiteral("Bematech_FI_DownloadMFD ") + trabalho + QStringLiteral(" 1 01/03/2026 03/03/2026 1"),
                  QStringLiteral("Bematech_FI_GeraRegistrosCAT52MFD ") + trabalho + QStringLiteral(" 01/03/2026"),
                  QStringLiteral("Bematech_FI_GeraRegistrosCAT52MFD ") + trabalho + QStringLiteral(" 02/03/2026"),
                  QStringLiteral("Bematech_FI_GeraRegistrosCAT52MFD ") + trabalho + QStringLiteral(" 03/03/2026"),
                  QStringLiteral("Bematech_FI_FechaPortaSerial")}
                    .join(QLatin1Char('\n'))));
    EXPECT_TRUE(s(chamadas[2]).find("|Path=" + s(b.caminho("cat52/"))) != std::string::npos) << s(chamadas[2]);

    // The forced result applies to any day, so the date in the message shows that the run stops at
    // the first one, 1 December, and does not go on to the 15th.
    qputenv("KESTRUNOVA_BEMATECH_Bematech_FI_GeraRegistrosCAT52MFD", "-2");
    EXPECT_EQ(s(falhaDe([&] { b.ecf->PafMF_GerarCAT52(dia1, dia15, b.caminho("cat52"), QString()); }).mensagem),
              "Erro ao executar xBematech_FI_GeraRegistrosCAT52MFD.\r\nCod.: -2 - Parâmetro Inválido !\r\n"
              "Para a data de: \"01/12/2026\"");
    chamadas = b.chamadas();
    // The port is closed although the loop over the days was cut short.
    EXPECT_EQ(s(chamadas.last()), "Bematech_FI_FechaPortaSerial");
}

// --- failures and missing files ---------------------------------------------------------------------------

TEST(VOZaECFBematechBiblioteca, FalhasEArquivosNaoGerados)
{
    // The name in a message is not always that of the function called: a failed
    // Bematech_FI_DownloadMFD is reported as xBematech_FI_ArquivoMFD. A result without a text of
    // its own, such as -99, leaves the message ending at the number. The last case refuses the
    // port itself, and the closing call is expected even then.
    const struct {
        const char* caso;
        const char* funcao;  // the fake's function and its result; null: the library writes no file
        const char* resultado;
        std::function<void(TVOZaECFBematech&, const QByteArray&)> exporta;
        QString erro;  // "@" for the file's name
    } casos[] = {
        {"espelho sem arquivo", nullptr, nullptr,
         [](TVOZaECFBematech& e, const QByteArray& a) { e.EspelhoMFD_DLL(dia1, dia15, a, {}); },
         QStringLiteral("Erro na execução de Bematech_FI_EspelhoMFD.\r\nArquivo: \"@\" não gerado")},
        {"MFD sem arquivo", nullptr, nullptr,
         [](TVOZaECFBematech& e, const QByteArray& a) { e.ArquivoMFD_DLL(1, 2, a, {}, finMF, tpcCRZ); },
         QStringLiteral("Erro na execução de xBematech_FI_ArquivoMFDPath.\r\nArquivo: \"@\" não gerado")},
        {"espelho recusado", "Bematech_FI_EspelhoMFD", "0",
         [](TVOZaECFBematech& e, const QByteArray& a) { e.EspelhoMFD_DLL(1, 2, a, {}); },
         QStringLiteral("Erro ao executar Bematech_FI_EspelhoMFD.\r\nCod.: 0 - Erro de Comunicação !")},
        {"MFD recusado", "Bematech_FI_ArquivoMFDPath", "-1",
         [](TVOZaECFBematech& e, const QByteArray& a) { e.ArquivoMFD_DLL(dia1, dia15, a, {}, finTDM); },
         QStringLiteral(
             "Erro ao executar xBematech_FI_ArquivoMFDPath.\r\nCod.: -1 - Erro de Execução na Função. Verifique!")},
        {"download da MFD", "Bematech_FI_DownloadMFD", "-99",
         [](TVOZaECFBematech& e, const QByteArray& a) { e.ArquivoMFD_Binario_DLL(tdmfdTotal, a, "", ""); },
         QStringLiteral("Erro ao executar xBematech_FI_ArquivoMFD.\r\nCod.: -99")},
        {"download da MF", "Bematech_FI_DownloadMF", "-6",
         [](TVOZaECFBematech& e, const QByteArray& a) { e.ArquivoMF_Binario_DLL(a); },
         QStringLiteral("Erro ao executar xBematech_FI_ArquivoMF.\r\nCod.: -6 - Impressora Desligada ou Desconectada")},
        {"porta recusada", "Bematech_FI_AbrePortaSerial", "-5",
         [](TVOZaECFBematech& e, const QByteArray& a) { e.ArquivoMF_Binario_DLL(a); },
         QStringLiteral("Erro em Bematech_FI_AbrePortaSerial\r\nCod.: -5 - Erro ao Abrir a Porta de Comunicação")},
    };
    for (const auto& c : casos) {
        Bancada b;
        b.escrever(b.ini(), "[Sistema]\r\n");
        // The fake takes a forced result from a variable named after the function. With no
        // function given, the calls succeed but no file is written, which the driver must notice
        // by itself.
        if (c.funcao)
            qputenv((QByteArray("KESTRUNOVA_BEMATECH_") + c.funcao).constData(), c.resultado);
        else
            qputenv("KESTRUNOVA_BEMATECH_SEM_ARQUIVOS", "1");
        QString erro = c.erro;
        erro.replace(QLatin1Char('@'), b.caminho("ARQ.TXT"));
        // Compares the exception's class name together with its message.
        EXPECT_EQ(falhaDe([&] { c.exporta(*b.ecf, b.arquivo("ARQ.TXT")); }),
                  (FalhaECF{QStringLiteral("EVOZaECFErro"), erro}))
            << c.caso;
        // The port is closed and the library let go, whatever failed.
        EXPECT_EQ(s(b.nomes().last()), "Bematech_FI_FechaPortaSerial") << c.caso;
        EXPECT_TRUE(b.log.contains(QStringLiteral("   Ativar VOZa: NAO"))) << c.caso;
    }
}

TEST(VOZaECFBematechBiblioteca, SintegraESPEDRecusados)
{
    Bancada b;
    b.escrever(b.caminho("ARQ.TXT"), "anterior");
    // One expected failure serves the date overload and the number overload, so both must refuse
    // in the same way.
    const FalhaECF recusa{QStringLiteral("EVOZaECFErro"),
                          QStringLiteral("Sintegra/SPED pela biblioteca Bematech não disponível: dados da empresa não "
                                         "informados.")};
    for (const TVOZaECFFinalizaArqMFD f : {finSintegra, finSPED}) {
        EXPECT_EQ(falhaDe([&] { b.ecf->ArquivoMFD_DLL(dia1, dia15, b.arquivo("ARQ.TXT"), {}, f); }), recusa) << f;
        EXPECT_EQ(falhaDe([&] { b.ecf->ArquivoMFD_DLL(1, 2, b.arquivo("ARQ.TXT"), {}, f, tpcCRZ); }), recusa) << f;
    }
    // Nothing reached the library, the driver kept its state, the user's file is as it was.
    EXPECT_TRUE(b.chamadas().isEmpty());
    // An empty log also means that the step which records whether the driver was active was never
    // reached: the refusal comes before the port is handed over.
    EXPECT_TRUE(b.log.isEmpty()) << s(b.log.join(QLatin1Char('\n')));
    EXPECT_EQ(s8(b.ler(b.caminho("ARQ.TXT"))), "anterior");
}

// --- the library's settings file ------------------------------------------------------------------------

TEST(VOZaECFBematechBiblioteca, ArquivoIniDaBiblioteca)
{
    {
        // None there: the library reports -4, the file is created and the port asked for once more.
        Bancada b;
        b.ecf->ArquivoMF_Binario_DLL(b.arquivo("MF.BIN"));
        const QStringList chamadas = b.chamadas();
        // One call more than with a settings file in place, because the port is opened a second
        // time after the file was created.
        ASSERT_EQ(chamadas.size(), 6);
        // "sem-ini" is the fake's record of finding no settings file. On the second attempt it
        // records the file's mode and its keys in file order, joined by bars.
        EXPECT_EQ(s(chamadas[2]), "Bematech_FI_AbrePortaSerial sem-ini");
        EXPECT_EQ(s(chamadas[3]),
                  s(QStringLiteral("Bematech_FI_AbrePortaSerial 0600|Porta=COM3|ControlePorta=1|Path=") +
                    b.pasta.path() + QStringLiteral("/|ProtocoloUnico=0")));
        EXPECT_EQ(s(chamadas[4]), s(QStringLiteral("Bematech_FI_DownloadMF ") + b.caminho("MF.BIN")));
        EXPECT_TRUE(b.log.contains(QStringLiteral("      Erro = -4")));
        EXPECT_EQ(b.log.count(QStringLiteral("   xBematech_FI_AbrePortaSerial")), 2);
    }
    {
        // One there, open to all: rewritten before the library reads it, owner-only, its other
        // sections and keys kept.
        Bancada b;
        // Porta must change from COM1 to COM3 in its place, Retorno must survive, and the keys
        // that were lacking follow after it. The [Formato] section is checked separately below.
        b.escrever(b.ini(), "[Sistema]\r\nPorta=COM1\r\nRetorno=1\r\n[Formato]\r\n001=1,2,3\r\n");
        ::chmod(QFile::encodeName(b.ini()).constData(), 0666);
        b.ecf->ArquivoMF_Binario_DLL(b.arquivo("MF.BIN"));
        const QStringList chamadas = b.chamadas();
        // The file was found, so no second attempt follows and the opening at index 2 already sees
        // the rewritten keys.
        ASSERT_EQ(chamadas.size(), 5);
        EXPECT_EQ(s(chamadas[2]),
                  s(QStringLiteral("Bematech_FI_AbrePortaSerial 0600|Porta=COM3|Retorno=1|ControlePorta=1|Path=") +
                    b.pasta.path() + QStringLiteral("/|ProtocoloUnico=0")));
        EXPECT_TRUE(b.ler(b.ini()).contains("[Formato]\r\n001=1,2,3"));
        EXPECT_TRUE(b.log.contains(QStringLiteral("   Verificando arquivo: ") + b.ini() +
                                   QStringLiteral(", Porta:COM3, Path:") + b.pasta.path() + QLatin1Char('/')));
    }
    {
        // A Bematech printer driven through ESC/ECF: the library speaks its single protocol.
        RegistrarDriversECFFamilia1();
        // Declared before the Bancada, so it is destroyed after the driver that has it as owner.
        TVOZaECF componente;
        componente.SetModelo(ecfEscECF);
        componente.SetPorta(QStringLiteral("COM4"));
        // The port text is left empty because the component is the owner; COM4 in the settings
        // file can therefore come from the component alone.
        Bancada b(QString(), &componente);
        b.ecf->ArquivoMF_Binario_DLL(b.arquivo("MF.BIN"));
        // Index 3 is the second opening: no settings file was written beforehand, so the first one
        // at index 2 fails with -4.
        EXPECT_TRUE(s(b.chamadas().value(3)).find("|Porta=COM4|ControlePorta=1|Path=") != std::string::npos);
        EXPECT_TRUE(b.ler(b.ini()).contains("ProtocoloUnico=1"));
    }
}

// --- on the emulated printer --------------------------------------------------------------------------------

// The emulated printer, made before the driver that reaches it; its user is number 3.
struct ComEmulador {
    ecfteste::PortasCOMIsoladas portas;
    // The number 9 makes the emulated line COM9, the name the library is later expected to find in
    // its settings file.
    EmuladorBematech emu{9};
    ComEmulador() { emu.identidade.usuario = 3; }
};

// A driver activated on the emulated printer's serial line, with the fake library at hand.
struct BancadaSerial : ComEmulador, Bancada {
    // Bases are constructed in the order they are listed, so emu exists when its port is passed
    // on, and it outlives the driver on the way down. Swapping the two bases would read emu before
    // its construction.
    BancadaSerial() : Bancada(emu.porta())
    {
        // dono is set here because no outer owner was passed to Bancada.
        dono->device()->SetHandShake(hsNenhum);
        ecf->SetRetentar(false);
        ecf->SetTimeOut(2);
        ecf->SetIntervaloAposComando(0);
        ecf->Ativar();
        escrever(ini(), "[Sistema]\r\n");
        // The activation above has already written "driver ativo" and sent frames. Both records
        // are dropped, so a test sees just what it causes itself.
        chamadas();
        emu.limparQuadros();
    }
    // The commands the printer got, without the status requests and register reads.
    QList<QByteArray> enviados()
    {
        // Byte 0 of a command is the 0x1C prefix, so the command's code is looked for at byte 1.
        QList<QByteArray> r;
        for (const QByteArray& c : emu.comandos())
            if (c.mid(1, 1) != "\x13" && c.mid(1, 1) != "#")
                r << c;
        // The record is cleared after reading, so two calls in a row do not return the same
        // commands twice.
        emu.limparQuadros();
        return r;
    }
};

TEST(VOZaECFBematechBiblioteca, PortaEntregueEDevolvida)
{
    {
        // The driver's port is closed before the library opens its own, and the driver active again
        // once the library let go; the library was given the printer's user.
        BancadaSerial b;
        b.ecf->EspelhoMFD_DLL(1, 2, b.arquivo("ESPELHO.TXT"), {});
        const QStringList chamadas = b.chamadas();
        // The five calls of a plain export, with the driver's closing before them and its
        // activation after them.
        ASSERT_EQ(chamadas.size(), 7);
        EXPECT_EQ(s(chamadas[0]), "driver fechado, porta fechada");
        // Field 0 between the bars is the function name with the file's mode; field 1 is the first
        // key, the port.
        EXPECT_EQ(s(chamadas[3].section(QLatin1Char('|'), 1, 1)), "Porta=COM9");
        // Field 5 follows the name, the file, the two limits and the letter C, so it is the user,
        // 3 on this printer.
        EXPECT_EQ(s(chamadas[4].section(QLatin1Char(' '), 0, 0) + QLatin1Char(' ') +
                    chamadas[4].section(QLatin1Char(' '), 5, 5)),
                  "Bematech_FI_EspelhoMFD 3");
        EXPECT_EQ(s(chamadas[5]), "Bematech_FI_FechaPortaSerial");
        EXPECT_EQ(s(chamadas[6]), "driver ativo");
        EXPECT_TRUE(b.ecf->Ativo());
        EXPECT_TRUE(b.log.contains(QStringLiteral("   Ativar VOZa: SIM")));
        // The activation afterwards reached the printer over the serial line again.
        EXPECT_FALSE(b.emu.comandos().isEmpty());
    }
    {
        // The library fails: the port comes back all the same.
        BancadaSerial b;
        // The result 0 makes the download fail after the port was opened, so the way back runs
        // while an exception is on its way out.
        qputenv("KESTRUNOVA_BEMATECH_Bematech_FI_DownloadMF", "0");
        EXPECT_EQ(s(falhaDe([&] { b.ecf->ArquivoMF_Binario_DLL(b.arquivo("MF.BIN")); }).mensagem),
                  "Erro ao executar xBematech_FI_ArquivoMF.\r\nCod.: 0 - Erro de Comunicação !");
        const QStringList chamadas = b.chamadas();
        EXPECT_EQ(s(chamadas.value(0)), "driver fechado, porta fechada");
        EXPECT_EQ(s(chamadas.value(chamadas.size() - 1)), "driver ativo");
        EXPECT_TRUE(b.ecf->Ativo());
    }
    {
        // The library cannot even be loaded: the driver comes back too.
        BancadaSerial b;
        QFile::remove(b.caminho("bema/Bemafi32.so"));
        EXPECT_EQ(s(falhaDe([&] { b.ecf->EspelhoMFD_DLL(dia1, dia15, b.arquivo("E.TXT"), {}); }).mensagem),
                  "Erro ao carregar a função:Bematech_FI_VersaoDll de: Bemafi32.dll");
        // Just the driver's own two lines: the port had been given up before loading was tried, so
        // it has to be taken back although no library call was made.
        EXPECT_EQ(s(b.chamadas().join(QLatin1Char('|'))), "driver fechado, porta fechada|driver ativo");
        EXPECT_TRUE(b.ecf->Ativo());
    }
}

// Builds the expected frame independently of the driver. For the bytes 1C 3E 31 the length is 3 +
// 2 = 5 and the sum 0x8B, which gives 02 05 00 1C 3E 31 8B 00.
QByteArray Quadro(const QByteArray& comando)
{
    // STX, length (command + 2) low and high, the command with its prefix, the sum low and high.
    quint32 soma = 0;
    // char may be signed; without the cast a byte from 0x80 up would be subtracted from the sum.
    for (const char c : comando)
        soma += quint8(c);
    const int n = int(comando.size()) + 2;
    return QByteArray(1, 2) + char(n & 0xFF) + char(n >> 8) + comando + char(soma & 0xFF) + char(soma >> 8);
}

TEST(VOZaECFBematechBiblioteca, Cheques)
{
    BancadaSerial b;
    // The commands are registered without the 0x1C prefix that they carry on the line. An empty
    // answer is enough for printing and cancelling.
    b.emu.tratarComando(QByteArray("9"),
                        [](const QByteArray&, ecfteste::EstadoFiscalEmulado&) { return ecfteste::RespostaBematech(); });
    b.emu.tratarComando(QByteArray(">1"),
                        [](const QByteArray&, ecfteste::EstadoFiscalEmulado&) { return ecfteste::RespostaBematech(); });
    QByteArray pronto;
    // pronto is captured by reference, so assigning to it later changes what the printer answers
    // without registering the command again.
    b.emu.tratarComando(
        QByteArray(">0"),
        [&pronto](const QByteArray&, ecfteste::EstadoFiscalEmulado&) {
            ecfteste::RespostaBematech r;
            r.dados = pronto;
            return r;
        },
        1);

    // The layouts are bytes in the command but decimal numbers in the layout file: for bank 1,
    // 51,10,01,06,18 there is 33 0a 01 06 12 here. Bank "1" is looked up as "001".
    const struct {
        const char* banco;
        const char* posicoes;  // the layout's 13 bytes, in hexadecimal
    } casos[] = {
        {"237", "32 01 01 04 12 32 36 47 02 06 09 0b 0e"},
        {"1", "33 0a 01 06 12 32 36 47 02 05 08 0a 0c"},
        // No layout of its own: the one of "000".
        {"999", "33 04 01 05 06 3c 41 51 01 06 08 0b 0e"},
    };
    for (const auto& c : casos) {
        // The value checks the amount's conversion: the sign is dropped and the half cent does not
        // round up, so -1234.565 becomes 123456 cents. The blanks around the city are there to be
        // trimmed.
        b.ecf->ImprimeCheque(QString::fromLatin1(c.banco), plat::Decimal::deTexto(u"-1234.565"),
                             QStringLiteral("MARIA DA SILVA"), QStringLiteral("  Curitiba "), dia15,
                             QStringLiteral("REF 12"));
        // The literal is split because \x takes all hexadecimal digits that follow, and "\x1c9"
        // would be read as one escape. The fields are the amount in 14 digits, the name filled to
        // 45, the city set right in 27, the date as ddmmyyyy, 13 layout bytes and the observation
        // without filling.
        const QByteArray comando = QByteArray("\x1c"
                                              "9") +
                                   "00000000123456" + QByteArray("MARIA DA SILVA").leftJustified(45) +
                                   QByteArray("Curitiba").rightJustified(27) + "15122026" +
                                   QByteArray::fromHex(c.posicoes) + "REF 12";
        bool achou = false;
        // The complete frame is compared, length and sum included. Other frames on the line, such
        // as status requests, are passed over.
        for (const QByteArray& q : b.emu.quadros())
            achou = achou || q == Quadro(comando);
        EXPECT_TRUE(achou) << c.banco << ": " << b.emu.quadros().last().toHex(' ').toStdString();
        b.emu.limparQuadros();
    }

    // A long city keeps its first 27 characters; the observation its first 120.
    b.ecf->ImprimeCheque(QStringLiteral("001"), plat::Decimal(5), QStringLiteral("A"),
                         QStringLiteral("SAO JOSE DOS CAMPOS DO NORTE LONGE"), dia15, QString(130, QLatin1Char('x')));
    const QList<QByteArray> enviados = b.enviados();
    ASSERT_EQ(enviados.size(), 1);
    // The city starts after the prefix and code (2), the amount (14) and the name (45), at byte
    // 61.
    EXPECT_EQ(s8(enviados[0].mid(61, 27)), "SAO JOSE DOS CAMPOS DO NORT");
    // 229 bytes in all: of the 130 characters given for the observation, 120 are left.
    EXPECT_EQ(enviados[0].size(), 2 + 14 + 45 + 27 + 8 + 13 + 120);

    // A bank code that is no number: refused before anything is sent.
    for (const char* banco : {"abc", "", "-1", "1 2"}) {
        // "-1" is refused too, so being convertible to an integer is not enough. The message
        // quotes the code as it was given, without padding, and the exception's class differs from
        // that of a missing layout.
        EXPECT_EQ(falhaDe([&] {
                      b.ecf->ImprimeCheque(QString::fromLatin1(banco), plat::Decimal(1), QStringLiteral("A"),
                                           QStringLiteral("B"), dia15, QString());
                  }),
                  (FalhaECF{QStringLiteral("EVOZaECFCMDInvalido"),
                            QStringLiteral("Banco inválido: ") + QString::fromLatin1(banco)}))
            << banco;
    }
    EXPECT_TRUE(b.enviados().isEmpty());

    b.ecf->CancelaImpressaoCheque();
    EXPECT_EQ(s8(b.enviados().value(0)), "\x1c>1");

    // Ready while bit 5 of the printer's byte is clear.
    pronto = QByteArray(1, '\x20');
    // 0x20 has bit 5 alone set, so the cheque is not ready.
    EXPECT_FALSE(b.ecf->GetChequePronto());
    pronto = QByteArray(1, '\xDF');
    // 0xDF is the opposite, every bit set but bit 5, and shows that the other bits do not count.
    EXPECT_TRUE(b.ecf->GetChequePronto());
    EXPECT_EQ(s8(b.enviados().value(0)), "\x1c>0");
}

TEST(VOZaECFBematechBiblioteca, ChequeSemModelo)
{
    // A layout file without "000": a bank it lacks has no layout, and nothing is sent.
    BancadaSerial b;
    // Bank 999 above fell back on the layout "000"; this file lacks it, so the fallback has
    // nothing to find.
    b.escrever(b.caminho("bancos.ini"), "[Formato]\r\n001=51,10,01,06,18,50,54,71,02,05,08,10,12\r\n");
    b.ecf->ModelosCheque()->SetArquivoBemaFiINI(b.caminho("bancos.ini"));
    EXPECT_EQ(
        falhaDe([&] {
            // The code "33" is padded to three digits before the lookup, which is why the message
            // names 033.
            b.ecf->ImprimeCheque(QStringLiteral("33"), plat::Decimal(1), QStringLiteral("A"), QStringLiteral("B"),
                                 dia15, QString());
        }),
        (FalhaECF{QStringLiteral("EVOZaECFErro"), QStringLiteral("Modelo de cheque do Banco: 033 não encontrado")}));
    EXPECT_TRUE(b.enviados().isEmpty());
}

// The component keeps the libraries' folder and the keys for the driver its model makes; its log
// and command labels never carry the keys.
class BematechBibliotecaComponente : public ecfteste::ComponenteNoBematech {};

// Here the driver is not made by the test but by the component, so the folder and the keys have to
// travel through the component's own setters to reach the library's arguments.
TEST_F(BematechBibliotecaComponente, PastaEChavesPeloComponente)
{
    plat::RelogioManual relogio(QDateTime(QDate(2026, 12, 20), QTime(9, 0)));
    plat::IRelogio* anterior = plat::DefinirRelogio(&relogio);
    const QString bema = ecfteste::InstalarBematechFalsa(dir.path());
    // An empty folder name means that the fake was not installed, and the export below would have
    // nothing to load.
    ASSERT_FALSE(bema.isEmpty());
    const QString registro = dir.filePath(QStringLiteral("registro.txt"));

    // Set before the model: the Bematech driver gets them when it is made.
    ecf.SetPathDLL(bema);
    ecf.SetChavesBiblioteca(kChave1, kChave2);
    const QString log = dir.filePath(QStringLiteral("ecf.log"));
    // Set before the connection, so the search for the keys below covers the log of the activation
    // as well as that of the export.
    ecf.SetArqLOG(log);
    Ligar(11);
    ecf.EspelhoMFD_DLL(1, 2, QFile::encodeName(dir.filePath(QStringLiteral("E.TXT"))), {});

    QFile f(registro);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray chamadas = f.readAll();
    // The file is read raw here, not through chamadas(), so the fields are still parted by tabs.
    // Both keys must arrive whole, in order, as the last two arguments.
    EXPECT_TRUE(chamadas.contains("\t000001\t000002\tC\t1\t" + kChave1.toLatin1() + '\t' + kChave2.toLatin1() + '\n'))
        << s8(chamadas);
    EXPECT_TRUE(ecf.Ativo());
    QFile l(log);
    ASSERT_TRUE(l.open(QIODevice::ReadOnly));
    const QByteArray texto = l.readAll();
    EXPECT_TRUE(texto.contains("   Ativar VOZa: SIM")) << s8(texto);
    EXPECT_FALSE(texto.contains(kChave1.toLatin1()));
    EXPECT_FALSE(texto.contains(kChave2.toLatin1()));
    // Both variables point into this fixture's folder and would mislead the tests that run after
    // it.
    qunsetenv("KESTRUNOVA_BEMATECH_REGISTRO");
    qunsetenv("KESTRUNOVA_BEMATECH_INI");
    // relogio is local to this test, so the earlier clock must be back before it goes out of
    // scope.
    plat::DefinirRelogio(anterior);
}

}  // namespace
}  // namespace bematechbiblioteca
