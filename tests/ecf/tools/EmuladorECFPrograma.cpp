// The tests' fiscal-printer emulators as a program, to try the program's drivers by hand: it opens a
// pseudo-terminal, prints the path of its far end, and answers as the chosen printer until it is
// interrupted. A terminal whose setting CAMINHOCOMn names that path reaches it as COMn.
//
//   emulador_ecf --modo bematech|bematech-mfd|epson|epson-fbiii|daruma|daruma-fs2000|daruma-fs345|daruma-fs315|escecf|
//                       sweda|sweda-st|sweda-stx|ncr|fiscnet|dataregis|dataregis-03|icash|schalter|schalter-204|mecaf|mecaf-antiga|urano|yanco|quattro
//                [--estado <arquivo>] [--marca <fabricante>]
//
// Each protocol is one mode; the fiscal state lives in the file given (none: in memory only). The
// Epson printer answers at 38,400 baud only; "epson-fbiii" is the newer one, with its own item
// commands. The ESC/ECF printer reports the maker given by --marca (EPSON unless told; BEMATECH,
// DARUMA or any other name), which only that mode takes. "sweda" is a 7000-II of firmware 1.2 and
// "sweda-st" an ST100, each unless its state file names another model letter and firmware.
// The FiscNET printer answers at 115200 baud with RTS/CTS only.
// "dataregis" is a DataRegis of firmware 05 and "dataregis-03" one of firmware 03, each unless its
// state file names another family.
// "schalter" is a Schalter of firmware 3.10 and "schalter-204" one of 2.04, unless the state file
// names another.
// "mecaf" is a Mecaf of the newer firmware family (48 columns), "mecaf-antiga" one of the older (40).
#include "EmuladorBematech.h"
#include "EmuladorDaruma.h"
#include "EmuladorDataRegis.h"
#include "EmuladorEpson.h"
#include "EmuladorEscECF.h"
#include "EmuladorICash.h"
#include "EmuladorNCR.h"
#include "EmuladorQuattro.h"
#include "EmuladorFiscNET.h"
#include "EmuladorSchalter.h"
#include "EmuladorMecaf.h"
#include "EmuladorSweda.h"
#include "EmuladorSwedaSTX.h"
#include "EmuladorUrano.h"
#include "EmuladorYanco.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>

#include <csignal>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>

namespace {

using Fabrica =
    std::function<std::unique_ptr<ecfteste::EmuladorECF>(const QString& arquivoEstado, const QString& marca)>;

// The COM number the emulator maps inside this process only; the terminal's own setting is what
// leads the program there.
constexpr int NumeroCOM = 1;

// A Daruma printer of one generation (the detail-memory one as a MACH3).
Fabrica daruma(ecfteste::EmuladorDaruma::Modelo modelo)
{
    return [modelo](const QString& e, const QString&) {
        return std::make_unique<ecfteste::EmuladorDaruma>(NumeroCOM, modelo, e);
    };
}

const std::map<QString, Fabrica>& modos()
{
    static const std::map<QString, Fabrica> m{
        {QStringLiteral("bematech-mfd"),
         [](const QString& e, const QString&) {
             return std::make_unique<ecfteste::EmuladorBematech>(NumeroCOM, ecfteste::EmuladorBematech::Protocolo::MFD, e);
         }},
        {QStringLiteral("bematech"),
         [](const QString& e, const QString&) {
             return std::make_unique<ecfteste::EmuladorBematech>(NumeroCOM, ecfteste::EmuladorBematech::Protocolo::Antigo, e);
         }},
        {QStringLiteral("epson"),
         [](const QString& e, const QString&) { return std::make_unique<ecfteste::EmuladorEpson>(NumeroCOM, e); }},
        {QStringLiteral("epson-fbiii"),
         [](const QString& e, const QString&) {
             auto emu = std::make_unique<ecfteste::EmuladorEpson>(NumeroCOM, e);
             emu->identidade.subModelo = "TM-T900F FBIII";
             return emu;
         }},
        {QStringLiteral("daruma"), daruma(ecfteste::EmuladorDaruma::Modelo::MFD)},
        {QStringLiteral("daruma-fs2000"), daruma(ecfteste::EmuladorDaruma::Modelo::FS2000)},
        {QStringLiteral("daruma-fs345"), daruma(ecfteste::EmuladorDaruma::Modelo::FS345)},
        {QStringLiteral("daruma-fs315"), daruma(ecfteste::EmuladorDaruma::Modelo::FS315)},
        {QStringLiteral("escecf"),
         [](const QString& e, const QString& marca) {
             return std::make_unique<ecfteste::EmuladorEscECF>(NumeroCOM, e, marca.isEmpty() ? QByteArray("EPSON")
                                                                                             : marca.toLatin1());
         }},
        {QStringLiteral("sweda"),
         [](const QString& e, const QString&) { return std::make_unique<ecfteste::EmuladorSweda>(NumeroCOM, e, 'C', "1.2"); }},
        {QStringLiteral("dataregis"),
         [](const QString& e, const QString&) { return std::make_unique<ecfteste::EmuladorDataRegis>(NumeroCOM, e); }},
        {QStringLiteral("dataregis-03"),
         [](const QString& e, const QString&) {
             return std::make_unique<ecfteste::EmuladorDataRegis>(NumeroCOM, e, ecfteste::EmuladorDataRegis::Familia::V03);
         }},
        {QStringLiteral("sweda-st"),
         [](const QString& e, const QString&) { return std::make_unique<ecfteste::EmuladorSweda>(NumeroCOM, e, 'H', "1.2"); }},
        {QStringLiteral("schalter"),
         [](const QString& e, const QString&) { return std::make_unique<ecfteste::EmuladorSchalter>(NumeroCOM, e, "3.10"); }},
        {QStringLiteral("schalter-204"),
         [](const QString& e, const QString&) { return std::make_unique<ecfteste::EmuladorSchalter>(NumeroCOM, e, "2.04"); }},
        {QStringLiteral("sweda-stx"),
         [](const QString& e, const QString&) { return std::make_unique<ecfteste::EmuladorSwedaSTX>(NumeroCOM, e); }},
        {QStringLiteral("ncr"),
         [](const QString& e, const QString&) { return std::make_unique<ecfteste::EmuladorNCR>(NumeroCOM, e); }},
        {QStringLiteral("fiscnet"),
         [](const QString& e, const QString&) { return std::make_unique<ecfteste::EmuladorFiscNET>(NumeroCOM, e); }},
        {QStringLiteral("icash"),
         [](const QString& e, const QString&) { return std::make_unique<ecfteste::EmuladorICash>(NumeroCOM, e); }},
        {QStringLiteral("mecaf"),
         [](const QString& e, const QString&) { return std::make_unique<ecfteste::EmuladorMecaf>(NumeroCOM, e); }},
        {QStringLiteral("mecaf-antiga"),
         [](const QString& e, const QString&) {
             return std::make_unique<ecfteste::EmuladorMecaf>(NumeroCOM, e, "0150000");
         }},
        {QStringLiteral("urano"),
         [](const QString& e, const QString&) { return std::make_unique<ecfteste::EmuladorUrano>(NumeroCOM, e); }},
        {QStringLiteral("yanco"),
         [](const QString& e, const QString&) { return std::make_unique<ecfteste::EmuladorYanco>(NumeroCOM, e); }},
        {QStringLiteral("quattro"),
         [](const QString& e, const QString&) { return std::make_unique<ecfteste::EmuladorQuattro>(NumeroCOM, e); }},
    };
    return m;
}

int uso()
{
    QStringList nomes;
    for (const auto& [nome, fabrica] : modos())
        nomes << nome;
    std::fprintf(stderr, "uso: emulador_ecf --modo %s [--estado <arquivo>] [--marca <fabricante>]\n", qPrintable(nomes.join(QLatin1Char('|'))));
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QString modo, estado, marca;
    const QStringList args = app.arguments().mid(1);
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--modo") && i + 1 < args.size())
            modo = args[++i];
        else if (args[i] == QLatin1String("--estado") && i + 1 < args.size())
            estado = args[++i];
        else if (args[i] == QLatin1String("--marca") && i + 1 < args.size())
            marca = args[++i];
        else
            return uso();
    }
    const auto fabrica = modos().find(modo);
    if (fabrica == modos().end() || (!marca.isEmpty() && modo != QLatin1String("escecf")))
        return uso();

    // The signals wait for this thread alone: the emulator's thread is born with them blocked.
    sigset_t sinais;
    sigemptyset(&sinais);
    sigaddset(&sinais, SIGINT);
    sigaddset(&sinais, SIGTERM);
    sigaddset(&sinais, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &sinais, nullptr);

    const std::unique_ptr<ecfteste::EmuladorECF> emulador = fabrica->second(estado, marca);
    std::printf("%s\n", qPrintable(emulador->caminho()));
    std::fflush(stdout);
    int sinal = 0;
    sigwait(&sinais, &sinal);
    emulador->gravarEstado();
    return 0;
}
