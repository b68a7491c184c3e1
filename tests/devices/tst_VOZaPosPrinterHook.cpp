// The USB printer hooks over fake makers' libraries (shared objects built with the tests, recording
// each call and answering scripted results): the brand from the port and the first library found,
// the refusals, the hook kept and released, the dialect switched, printing and reading through each
// library, the Epson emulation of the status and information replies, and only the program folder's
// file ever loaded.
#include <CaminhosTeste.h>
#include "tst_VOZaBALEmulador.h"

#include <VOZaDevice.h>
#include <VOZaPosPrinter.h>
#include <VOZaPosPrinterHook.h>

#include <PastaPrograma.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <dlfcn.h>
#include <vector>

namespace {

using M = TVOZaPosPrinterModelo;
using S = TVOZaPosTipoStatus;

// Every variable a test here sets to script the fake libraries is named in this list, because
// TearDown unsets exactly these. A new scripted variable must be added too, or its value would
// carry over into the tests that follow in the same process.
const char* const kVariaveis[] = {"KESTRUNOVA_USB_REGISTRO", "KESTRUNOVA_USB_PrtPrinterCreatorW",
                                  "KESTRUNOVA_USB_PrtPortOpenW", "KESTRUNOVA_USB_LEITURA", "KESTRUNOVA_USB_Le_Status",
                                  "KESTRUNOVA_USB_Le_Status_Gaveta", "KESTRUNOVA_USB_MODELO", "KESTRUNOVA_USB_SERIE",
                                  "KESTRUNOVA_USB_ComandoTX", "KESTRUNOVA_USB_IniciaPorta"};

// Each test gets its own empty program folder, so no maker's library is present until the test
// installs one. The fakes write their calls to a text file, and the tests judge the hooks by that
// list and its order.
class PosPrinterHook : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(programa.isValid());
        plat::DefinirPastaPrograma(programa.path());
        qputenv("KESTRUNOVA_USB_REGISTRO", registro().toLocal8Bit());
    }
    // Runs after a failed assertion as well, so the program folder override and the scripted
    // results do not outlive the test that set them.
    void TearDown() override
    {
        plat::DefinirPastaPrograma(QString());
        for (const char* v : kVariaveis)
            qunsetenv(v);
    }

    QString registro() const { return outros.filePath(QStringLiteral("chamadas.txt")); }
    // One entry per recorded call, oldest first. A file that does not exist gives an empty list,
    // so "no library was called" and "nothing recorded since the last clearing" look the same. The
    // empty part after the final line break is skipped.
    QStringList chamadas() const
    {
        QFile f(registro());
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromLatin1(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    void limparChamadas() { QFile::remove(registro()); }

    // The fake library copied into a folder under the maker's file name.
    static void instalar(const QString& origem, const QString& pasta, const char* nome)
    {
        const QString destino = QDir(pasta).filePath(QString::fromLatin1(nome));
        // QFile::copy refuses to overwrite, so an earlier copy has to go first.
        QFile::remove(destino);
        // A fatal assertion leaves only this helper; the calling test goes on and will then fail
        // for lack of the library.
        ASSERT_TRUE(QFile::copy(origem, destino)) << destino.toStdString();
    }
    void instalarElgin() { instalar(CaminhoDefinido("KESTRUNOVA_USB_ELGIN"), programa.path(), "HprtPrinter.so"); }
    void instalarEpson() { instalar(CaminhoDefinido("KESTRUNOVA_USB_EPSON"), programa.path(), "InterfaceEpsonNF.so"); }

    // Turns the outcome of an activation into text that can be compared: the exception's message
    // read as UTF-8, since the messages have accents, or an empty string when the port opened.
    QString erroAoAtivar(TVOZaPosPrinter& p)
    {
        try {
            p.Ativar();
        } catch (const std::exception& e) {
            return QString::fromUtf8(e.what());
        }
        return QString();
    }

    QTemporaryDir programa;
    // Holds the call record apart from the program folder, so emptying the program folder between
    // cases cannot delete the record, and the record is never among the files looked at as
    // libraries.
    QTemporaryDir outros;
};

}  // namespace

TEST_F(PosPrinterHook, RegistradasElginPrimeiro)
{
    const auto& classes = PosPrinterHookClasses();
    // Fatal, because the lines below index the first two entries.
    ASSERT_GE(classes.size(), 2);
    EXPECT_EQ(classes[0]->Brand(), QStringLiteral("ELGIN"));
    EXPECT_EQ(classes[1]->Brand(), QStringLiteral("EPSON"));
    const qsizetype antes = classes.size();
    // Registering a class a second time must leave the list as long as it was.
    RegisterPrinterHook(classes[1]);
    EXPECT_EQ(PosPrinterHookClasses().size(), antes);
    // The Windows name is mapped to the platform's: "HprtPrinter.dll" becomes "HprtPrinter.so",
    // with the program folder in front.
    EXPECT_EQ(TVOZaPosPrinterHook::CaminhoBiblioteca(QStringLiteral("HprtPrinter.dll")),
              plat::PastaPrograma() + QStringLiteral("HprtPrinter.so"));
    for (TVOZaPosPrinterHookClass c : {classes[0], classes[1]}) {
        // A newly created hook already knows its names and its model but has loaded nothing, so
        // writing and opening are both refused, each with its own message.
        const auto hook = c->Create();
        EXPECT_EQ(hook->LibName(), c == classes[0] ? QStringLiteral("HprtPrinter.so") : QStringLiteral("InterfaceEpsonNF.so"));
        EXPECT_EQ(hook->PrinterName(), c->Brand());
        EXPECT_EQ(hook->PosPrinterModel(), M::ppEscPosEpson);
        EXPECT_FALSE(hook->Initialized());
        try {
            hook->WriteData("x");
            ADD_FAILURE() << "wrote without a connection";
        } catch (const EVOZaPosPrinterHook& e) {
            EXPECT_EQ(e.mensagem(), QStringLiteral("Não conectado a impressora %1").arg(c->Brand()));
        }
        try {
            hook->Open(QStringLiteral("USB"));
            ADD_FAILURE() << "opened without a library";
        } catch (const EVOZaPosPrinterHook& e) {
            EXPECT_EQ(e.mensagem(), QStringLiteral("%1 não foi inicializada").arg(c->Nome));
        }
    }
}

// The brand named by the port, or the first registered library present in the program folder.
TEST_F(PosPrinterHook, MarcaDaPortaEBibliotecaPresente)
{
    // The first row has both libraries installed and still expects Epson: a brand in the port wins
    // over the registration order. With plain "USB" the order decides, so Elgin comes first when
    // both are there and Epson is used when it is alone. "DLL : Elgin" shows that the other
    // prefix, blanks and letter case are accepted.
    const struct {
        const char* porta;
        bool elgin, epson;
        const char* primeiraChamada;  // empty: refused with `erro`
        const char* erro;
    } casos[] = {
        {"usb:epson", true, true, "EPSON IniciaPorta USB", ""},
        {"USB", false, true, "EPSON IniciaPorta USB", ""},
        {"USB", true, true, "ELGIN PrtPrinterCreatorW i7", ""},
        {"DLL : Elgin", true, true, "ELGIN PrtPrinterCreatorW i7", ""},
        {"USB:BEMATECH", true, true, "", "Marca BEMATECH, não tem suporte em modo USB"},
        {"USB", false, false, "", "Nenhuma biblioteca de modo USB encontrada"},
    };
    for (const auto& c : casos) {
        // Emptied for each row, or a library installed by an earlier row would still be found in
        // the "USB" row that expects none.
        QDir(programa.path()).removeRecursively();
        QDir().mkpath(programa.path());
        limparChamadas();
        if (c.elgin)
            instalarElgin();
        if (c.epson)
            instalarEpson();
        TVOZaPosPrinter p;
        p.SetPorta(QString::fromLatin1(c.porta));
        const QString erro = erroAoAtivar(p);
        EXPECT_EQ(erro, QString::fromUtf8(c.erro)) << c.porta;
        if (*c.primeiraChamada) {
            // value(0) gives an empty string when nothing was recorded, so a missing call fails
            // the comparison instead of indexing out of range.
            EXPECT_EQ(chamadas().value(0), QString::fromLatin1(c.primeiraChamada)) << c.porta;
            EXPECT_TRUE(p.Ativo());
        } else {
            EXPECT_TRUE(chamadas().isEmpty()) << c.porta;
            EXPECT_FALSE(p.Ativo());
        }
    }
}

// Printing and reading through the Elgin library; the same brand keeps its hook over activations;
// a "COM1" port releases it; the dialect is the hook's.
TEST_F(PosPrinterHook, ElginImprimeLeEMantemOGancho)
{
    instalarElgin();
    qputenv("KESTRUNOVA_USB_LEITURA", "OK");
    TVOZaPosPrinter p;
    // Starts from another model so that the change to the hook's model at activation can be seen.
    p.SetModelo(M::ppEscBematech);
    p.SetPorta(QStringLiteral("USB"));
    p.Ativar();
    EXPECT_EQ(p.Modelo(), M::ppEscPosEpson);
    p.Device()->EnviaString("Ola");
    EXPECT_EQ(p.Device()->LeString(200, 2), QByteArray("OK"));
    p.Desativar();
    p.Ativar();
    p.Desativar();
    // PrtPrinterCreatorW appears once while PrtPortOpenW and PrtPortClose appear twice: the second
    // activation reuses the printer object and only reopens the port. "Ola" is recorded as 4F 6C
    // 61, and the read as a PrtDirectIO with no bytes to send.
    EXPECT_EQ(chamadas(), (QStringList{QStringLiteral("ELGIN PrtPrinterCreatorW i7"),
                                       QStringLiteral("ELGIN PrtPortOpenW objeto USB"),
                                       QStringLiteral("ELGIN PrtDirectIO [4F 6C 61] 0"),
                                       QStringLiteral("ELGIN PrtDirectIO [] 1024"), QStringLiteral("ELGIN PrtPortClose"),
                                       QStringLiteral("ELGIN PrtPortOpenW objeto USB"),
                                       QStringLiteral("ELGIN PrtPortClose")}));

    EmuladorBalanca serial(1);
    p.SetPorta(serial.porta());
    p.Ativar();
    EXPECT_FALSE(p.Device()->HookEnviaString);
    p.Device()->EnviaString("x");
    p.Desativar();
    // Still the seven calls listed above: neither the activation on the serial port nor the byte
    // sent there reached the Elgin library.
    EXPECT_EQ(chamadas().size(), 7);
}

TEST_F(PosPrinterHook, FalhasDaBibliotecaElgin)
{
    instalarElgin();
    {
        // The scripted result 5 comes back as the number at the end of the message.
        qputenv("KESTRUNOVA_USB_PrtPrinterCreatorW", "5");
        TVOZaPosPrinter p;
        p.SetPorta(QStringLiteral("USB"));
        EXPECT_EQ(erroAoAtivar(p), QStringLiteral("Erro ao criar instância do Objeto da impressora ELGIN: 5"));
        // Cleared before the next block, which has to get past the creation to fail at the opening
        // of the port.
        qunsetenv("KESTRUNOVA_USB_PrtPrinterCreatorW");
    }
    {
        qputenv("KESTRUNOVA_USB_PrtPortOpenW", "1");
        TVOZaPosPrinter p;
        p.SetPorta(QStringLiteral("USB:ELGIN"));
        EXPECT_EQ(erroAoAtivar(p), QStringLiteral("Erro ao Abrir porta USB da impressora ELGIN"));
        EXPECT_FALSE(p.Ativo());
        qunsetenv("KESTRUNOVA_USB_PrtPortOpenW");
    }
    {
        // A library without the maker's entry points, in a folder of its own: a library already
        // loaded stays loaded under its path.
        QTemporaryDir outraPasta;
        plat::DefinirPastaPrograma(outraPasta.path());
        // The Epson fake under Elgin's file name is a library that loads but has no
        // PrtPrinterCreatorW, so the failure comes from binding the function and not from a
        // missing file.
        instalar(CaminhoDefinido("KESTRUNOVA_USB_EPSON"), outraPasta.path(), "HprtPrinter.so");
        TVOZaPosPrinter p;
        p.SetPorta(QStringLiteral("USB:ELGIN"));
        EXPECT_EQ(erroAoAtivar(p), QStringLiteral("Erro ao carregar a função: PrtPrinterCreatorW na Biblioteca: %1")
                                       .arg(plat::PastaPrograma() + QStringLiteral("HprtPrinter.so")));
    }
}

// The Epson library has no raw read: status and information requests are answered from its own
// functions, and nothing of them is sent; everything else goes through ComandoTX.
TEST_F(PosPrinterHook, EpsonEmulaStatusEInformacoes)
{
    instalarEpson();
    TVOZaPosPrinter p;
    p.SetPorta(QStringLiteral("USB:EPSON"));
    // The same printer is asked in every row without being activated first, so each answer must
    // come from a fresh call to the library and not from an earlier reply.
    const struct {
        const char* gaveta;
        const char* status;
        std::vector<S> esperados;
    } casos[] = {
        {"2", "0", {S::stErro}},
        {"0", "9", {S::stGavetaAberta, S::stTampaAberta}},
        {"2", "32", {S::stSemPapel}},
        {"2", "7", {}},
    };
    for (const auto& c : casos) {
        qputenv("KESTRUNOVA_USB_Le_Status_Gaveta", c.gaveta);
        qputenv("KESTRUNOVA_USB_Le_Status", c.status);
        const TVOZaPosPrinterStatus s = p.LerStatusImpressora(1);
        // Goes through the statuses up to stErroLeitura, so a status reported in excess fails just
        // like a missing one. A status added after that one would need a new upper bound.
        for (int i = 0; i <= int(S::stErroLeitura); ++i) {
            const bool esperado = std::find(c.esperados.begin(), c.esperados.end(), S(i)) != c.esperados.end();
            EXPECT_EQ(s.Contem(S(i)), esperado) << c.gaveta << "/" << c.status << " " << NomeStatus(S(i)).toStdString();
        }
    }
    // The trailing blanks must be gone from the reply, which is checked below as "Modelo=TM-T20"
    // directly followed by the line break.
    qputenv("KESTRUNOVA_USB_MODELO", "TM-T20   ");
    qputenv("KESTRUNOVA_USB_SERIE", "X123");
    const QString info = p.LerInfoImpressora();
    EXPECT_TRUE(info.contains(QLatin1String("Fabricante=EPSON\r\n"))) << info.toStdString();
    EXPECT_TRUE(info.contains(QLatin1String("Firmware=A\r\n"))) << info.toStdString();
    EXPECT_TRUE(info.contains(QLatin1String("Modelo=TM-T20\r\n"))) << info.toStdString();
    EXPECT_TRUE(info.contains(QLatin1String("Serial=X123\r\n"))) << info.toStdString();
    EXPECT_TRUE(info.contains(QLatin1String("Guilhotina=1\r\n"))) << info.toStdString();

    // Drops the calls made by the status and information requests, so the checks at the end see
    // only what is sent from here on.
    limparChamadas();
    p.Ativar();
    // The ESC/POS real-time status request, sent as raw data: the hook must recognise it and keep
    // it from ComandoTX.
    p.Device()->EnviaString(QByteArray::fromHex("100401"));
    p.Device()->EnviaString("Ola");
    // From here the library reports 0 for a send, which the hook must turn into an exception.
    qputenv("KESTRUNOVA_USB_ComandoTX", "0");
    try {
        p.Device()->EnviaString("x");
        ADD_FAILURE() << "a failed send passed";
    } catch (const std::exception& e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("Erro ao Enviar Dados para porta USB da impressora EPSON"));
    }
    p.Desativar();
    const QStringList c = chamadas();
    EXPECT_FALSE(c.join(QLatin1Char('\n')).contains(QLatin1String("[10 04"))) << c.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(c.contains(QStringLiteral("EPSON ComandoTX [4F 6C 61]")));
}

// Only the program folder's file is ever loaded: a library of the same name elsewhere (already
// loaded in the process, or in the current folder) is neither found nor bound.
TEST_F(PosPrinterHook, SoABibliotecaDaPastaDoPrograma)
{
    instalar(CaminhoDefinido("KESTRUNOVA_USB_OUTRA"), outros.path(), "HprtPrinter.so");
    const QString anterior = QDir::currentPath();
    QDir::setCurrent(outros.path());
    // Loaded by its full path, so the process already holds a library with the file name the hook
    // will ask for.
    void* outra = ::dlopen(QFile::encodeName(outros.filePath(QStringLiteral("HprtPrinter.so"))).constData(),
                           RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(outra, nullptr);
    {
        TVOZaPosPrinter p;
        p.SetPorta(QStringLiteral("USB"));
        EXPECT_EQ(erroAoAtivar(p), QStringLiteral("Nenhuma biblioteca de modo USB encontrada"));
        // Naming the brand skips the search for a present library, so this reaches the loading
        // itself, which must fail although the other library is in memory and in the current
        // folder.
        p.SetPorta(QStringLiteral("USB:ELGIN"));
        EXPECT_TRUE(erroAoAtivar(p).startsWith(QStringLiteral("Erro ao carregar a função: PrtPrinterCreatorW")));
    }
    EXPECT_TRUE(chamadas().isEmpty());

    instalarElgin();
    {
        TVOZaPosPrinter p;
        p.SetPorta(QStringLiteral("USB"));
        p.Ativar();
        p.Device()->EnviaString("A");
    }
    // With the right file installed and the other one still loaded, every recorded call must carry
    // the Elgin fake's mark.
    for (const QString& linha : chamadas())
        EXPECT_TRUE(linha.startsWith(QLatin1String("ELGIN "))) << linha.toStdString();
    // Without this the loop above would pass on an empty record.
    EXPECT_FALSE(chamadas().isEmpty());
    ::dlclose(outra);
    // The current folder belongs to the whole process, and this one is deleted with the fixture.
    QDir::setCurrent(anterior);
}
