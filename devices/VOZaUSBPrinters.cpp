/*
 * Drives two makers' USB receipt printers through functions looked up by name in each maker's
 * shared library. Each hook follows the same path: Init prepares the library, Open connects a
 * port, WriteData and ReadData need that connection, and Close and Shutdown undo the steps. The
 * base class keeps the common state (port, connected and initialized flags), and the hooks roll it
 * back when the library refuses an open. The Elgin hook passes bytes both ways through one call;
 * the Epson hook holds back status and information requests and makes up the replies in ReadData.
 */
#include "VOZaUSBPrinters.h"

#include "VOZaPosPrinter.h"

#include <QFileInfo>

namespace {

// The Elgin calls take char16_t text. Callers keep the returned string in a local, so that c_str()
// stays valid during the call.
std::u16string largo(const QString& t)
{
    return t.toStdU16String();
}

}  // namespace

// --- Elgin --------------------------------------------------------------------------------------------

const TVOZaPosPrinterHookClasse TElginUSBPrinter::Classe_ = {
    QStringLiteral("TElginUSBPrinter"),
    [] { return QStringLiteral("ELGIN"); },
    [] { return QFileInfo::exists(CaminhoBiblioteca(QStringLiteral("HprtPrinter.so"))); },
    []() -> std::unique_ptr<TVOZaPosPrinterHook> { return std::make_unique<TElginUSBPrinter>(); },
};

TElginUSBPrinter::TElginUSBPrinter()
{
    fpPrinterName = QStringLiteral("ELGIN");
    // The same file name is tested in Classe_ above; the two must change together.
    fpLibName = QStringLiteral("HprtPrinter.so");
    fpPosPrinterModel = TVOZaPosPrinterModelo::ppEscPosEpson;
}

TElginUSBPrinter::~TElginUSBPrinter()
{
    try {
        // Called here because a virtual call made from the base destructor would no longer reach
        // this class's overrides. An exception leaving a destructor would end the program, hence
        // the catch.
        Shutdown();
    } catch (const std::exception&) {
        // a printer that cannot close as it goes has nobody left to tell
    }
}

void TElginUSBPrinter::LoadLibFunctions()
{
    // GetInitialized means that FPrinter exists, so the functions are not looked up again while a
    // printer object is in use.
    if (GetInitialized())
        return;
    xPrtPrinterCreatorW = reinterpret_cast<FnCreator>(LoadLibFunction("PrtPrinterCreatorW"));
    xPrtPortOpenW = reinterpret_cast<FnOpen>(LoadLibFunction("PrtPortOpenW"));
    xPrtPortClose = reinterpret_cast<FnClose>(LoadLibFunction("PrtPortClose"));
    xPrtDirectIO = reinterpret_cast<FnDirectIO>(LoadLibFunction("PrtDirectIO"));
}

void TElginUSBPrinter::UnLoadLibFunctions()
{
    TVOZaPosPrinterHook::UnLoadLibFunctions();
    // Cleared so that no pointer into the library is kept once it has been unloaded.
    xPrtPrinterCreatorW = nullptr;
    xPrtPortOpenW = nullptr;
    xPrtPortClose = nullptr;
    xPrtDirectIO = nullptr;
}

void TElginUSBPrinter::Init()
{
    if (GetInitialized())
        return;
    try {
        // The base goes first: the creator called below is null until LoadLibFunctions has filled
        // it in.
        TVOZaPosPrinterHook::Init();
        const std::u16string modelo = largo(QStringLiteral("i7"));
        void* impressora = nullptr;
        const int r = xPrtPrinterCreatorW(&impressora, modelo.c_str());
        if (r != 0)
            throw EVOZaPosPrinterHook(QStringLiteral("Erro ao criar instância do Objeto da impressora ELGIN: %1").arg(r));
        // Stored only after the creator returned 0, because a non-null FPrinter is what makes
        // GetInitialized true.
        FPrinter = impressora;
    } catch (...) {
        fpInitialized = false;
        FPrinter = nullptr;
        throw;
    }
}

void TElginUSBPrinter::Shutdown()
{
    TVOZaPosPrinterHook::Shutdown();
    // Dropped after the base has shut down, since Close hands FPrinter to the library.
    FPrinter = nullptr;
}

void TElginUSBPrinter::Open(const QString& APort)
{
    if (fpConnected)
        return;
    try {
        TVOZaPosPrinterHook::Open(APort);
        // Uses fpPort as the base left it, not APort, so the library call and the error message
        // name the same port.
        const std::u16string porta = largo(fpPort);
        if (xPrtPortOpenW(FPrinter, porta.c_str()) != 0)
            throw EVOZaPosPrinterHook(QStringLiteral("Erro ao Abrir porta %1 da impressora %2").arg(fpPort, fpPrinterName));
    } catch (...) {
        // A refused port must not look open: the flag and the name are undone before the error
        // goes on, and a later Open starts afresh.
        fpConnected = false;
        fpPort.clear();
        throw;
    }
}

void TElginUSBPrinter::Close()
{
    if (!fpConnected)
        return;
    // Zero means success in the Elgin library, while the Epson calls below return 1. On a failure
    // the base Close is not reached, so fpConnected is still set.
    if (xPrtPortClose(FPrinter) != 0)
        throw EVOZaPosPrinterHook(QStringLiteral("Erro ao Fechar a porta %1 da impressora %2").arg(fpPort, fpPrinterName));
    TVOZaPosPrinterHook::Close();
}

void TElginUSBPrinter::WriteData(const QByteArray& AData)
{
    CheckConnected();
    unsigned int lidos = 0;
    // The null read buffer of size 0 makes this a write alone; ReadData uses the same call the
    // other way round.
    xPrtDirectIO(FPrinter, reinterpret_cast<const unsigned char*>(AData.constData()), unsigned(AData.size()), nullptr, 0,
                 &lidos);
}

QByteArray TElginUSBPrinter::ReadData(int, int)
{
    CheckConnected();
    unsigned char buffer[1024] = {};
    unsigned int lidos = 0;
    xPrtDirectIO(FPrinter, nullptr, 0, buffer, sizeof buffer, &lidos);
    // Both arguments are ignored: one call reads up to 1024 bytes. The count is capped at the
    // buffer size, so a reported 2000 would still copy 1024.
    return QByteArray(reinterpret_cast<const char*>(buffer), int(qMin<unsigned>(lidos, sizeof buffer)));
}

// --- Epson --------------------------------------------------------------------------------------------

const TVOZaPosPrinterHookClasse TEpsonUSBPrinter::Classe_ = {
    QStringLiteral("TEpsonUSBPrinter"),
    [] { return QStringLiteral("EPSON"); },
    [] { return QFileInfo::exists(CaminhoBiblioteca(QStringLiteral("InterfaceEpsonNF.so"))); },
    []() -> std::unique_ptr<TVOZaPosPrinterHook> { return std::make_unique<TEpsonUSBPrinter>(); },
};

TEpsonUSBPrinter::TEpsonUSBPrinter()
{
    fpPrinterName = QStringLiteral("EPSON");
    fpLibName = QStringLiteral("InterfaceEpsonNF.so");
    fpPosPrinterModel = TVOZaPosPrinterModelo::ppEscPosEpson;
}

TEpsonUSBPrinter::~TEpsonUSBPrinter()
{
    try {
        // TEpsonUSBPrinter has no Shutdown of its own; the base one runs while virtual calls still
        // reach this class.
        Shutdown();
    } catch (const std::exception&) {
        // a printer that cannot close as it goes has nobody left to tell
    }
}

void TEpsonUSBPrinter::LoadLibFunctions()
{
    xIniciaPorta = reinterpret_cast<FnPorta>(LoadLibFunction("IniciaPorta"));
    xFechaPorta = reinterpret_cast<FnSemArgs>(LoadLibFunction("FechaPorta"));
    xComandoTX = reinterpret_cast<FnTX>(LoadLibFunction("ComandoTX"));
    xLe_Status = reinterpret_cast<FnSemArgs>(LoadLibFunction("Le_Status"));
    xLe_Status_Gaveta = reinterpret_cast<FnSemArgs>(LoadLibFunction("Le_Status_Gaveta"));
    xLeModelo = reinterpret_cast<FnBuffer>(LoadLibFunction("LeModelo"));
    xLeNumeroSerie = reinterpret_cast<FnBuffer>(LoadLibFunction("LeNumeroSerie"));
}

void TEpsonUSBPrinter::UnLoadLibFunctions()
{
    TVOZaPosPrinterHook::UnLoadLibFunctions();
    xIniciaPorta = nullptr;
    xFechaPorta = nullptr;
    xComandoTX = nullptr;
    xLe_Status = nullptr;
    xLe_Status_Gaveta = nullptr;
    xLeModelo = nullptr;
    xLeNumeroSerie = nullptr;
}

void TEpsonUSBPrinter::Init()
{
    if (fpInitialized)
        return;
    TVOZaPosPrinterHook::Init();
    // Requests left over from an earlier session are forgotten, so the first read cannot answer
    // one of them.
    FStatusToRead = 0;
    FInfoToRead = ' ';
}

void TEpsonUSBPrinter::Open(const QString& APort)
{
    try {
        TVOZaPosPrinterHook::Open(APort);
        // This library takes char text, so the port name is converted to ANSI bytes, held in a
        // local during the call.
        const QByteArray porta = TVOZaPosPrinter::TextoParaAnsi(fpPort);
        if (xIniciaPorta(porta.constData()) != 1)
            throw EVOZaPosPrinterHook(QStringLiteral("Erro ao Abrir porta %1 da impressora %2").arg(fpPort, fpPrinterName));
    } catch (...) {
        fpConnected = false;
        fpPort.clear();
        throw;
    }
}

void TEpsonUSBPrinter::Close()
{
    if (!fpConnected)
        return;
    if (xFechaPorta() != 1)
        throw EVOZaPosPrinterHook(QStringLiteral("Erro ao Fechar a porta %1 da impressora %2").arg(fpPort, fpPrinterName));
    TVOZaPosPrinterHook::Close();
}

void TEpsonUSBPrinter::WriteData(const QByteArray& AData)
{
    CheckConnected();
    // A status request is remembered and not sent: the bytes 10 04 02 set FStatusToRead to 2 for
    // the next ReadData. Without a third byte it is 0, which means nothing is pending.
    if (AData.startsWith("\x10\x04")) {
        FStatusToRead = AData.size() > 2 ? quint8(AData[2]) : 0;
        return;
    }
    if (AData.startsWith("\x1D\x49")) {
        FInfoToRead = AData.size() > 2 ? AData[2] : ' ';
        return;
    }
    if (xComandoTX(AData.constData(), int(AData.size())) != 1)
        throw EVOZaPosPrinterHook(
            QStringLiteral("Erro ao Enviar Dados para porta %1 da impressora %2").arg(fpPort, fpPrinterName));
}

QByteArray TEpsonUSBPrinter::ReadData(int, int)
{
    CheckConnected();
    // A pending status is answered before pending information, always as one byte. For request 2,
    // an Le_Status of 9 gives 0x04; a value not listed gives 0. The same 32 sets 0x20 under
    // request 2 but 0x40 under request 4.
    if (FStatusToRead > 0) {
        quint8 b = 0;
        switch (FStatusToRead) {
        case 1:
            if (xLe_Status_Gaveta() == 2)
                b |= 0x04;
            break;
        case 2:
            switch (xLe_Status()) {
            case 0: b |= 0x40; break;
            case 9: b |= 0x04; break;
            case 32: b |= 0x20; break;
            default: break;
            }
            break;
        case 4:
            switch (xLe_Status()) {
            case 5: b |= 0x04; break;
            case 32: b |= 0x40; break;
            default: break;
            }
            break;
        default:
            break;
        }
        // Each request is answered once; a second read without a new request goes on to the
        // information branch.
        FStatusToRead = 0;
        return QByteArray(1, char(b));
    }
    if (FInfoToRead != ' ') {
        QByteArray r;
        // Hands the library 32 blanks and a final zero, then trims what comes back, so padding
        // does not reach the caller. A return other than 1 gives an empty result.
        const auto lerBuffer = [](FnBuffer f) {
            char buffer[33];
            std::fill(buffer, buffer + 32, ' ');
            buffer[32] = '\0';
            return f(buffer) == 1 ? QByteArray(buffer, int(qstrnlen(buffer, 32))).trimmed() : QByteArray();
        };
        // '2', 'A' and 'B' have fixed answers, 'C' and 'D' ask the library, and other codes give
        // an empty reply.
        switch (FInfoToRead) {
        case '2': r = QByteArray(1, '\x02'); break;
        case 'A': r = "A"; break;
        case 'B': r = "_EPSON"; break;
        case 'C': r = lerBuffer(xLeModelo); break;
        case 'D': r = lerBuffer(xLeNumeroSerie); break;
        default: break;
        }
        FInfoToRead = ' ';
        return r;
    }
    return {};
}
