/*
 * Connects a printer's device to a maker's USB library loaded at run time. AtivarHook picks a
 * registered hook class from the port name, creates and initialises the hook, and points the
 * device's four callbacks at it; LiberarHook undoes this. The base hook keeps the library handle
 * and the initialised and connected flags. Its calls have an order: Init, Open, data, Close,
 * Shutdown. Data calls raise when not connected, and opening raises when not initialised.
 */
#include "VOZaPosPrinterHook.h"

#include "VOZaDevice.h"
#include "VOZaPosPrinter.h"
#include "VOZaUSBPrinters.h"

#include <PastaPrograma.h>

#include <QFile>

#include <dlfcn.h>

namespace {

// The list is built on first use, so a hook may register during static initialisation. Its order
// matters: a port without a brand takes the first class that can initialise.
QList<TVOZaPosPrinterHookClass>& registradas()
{
    // The makers' hooks come first, in their order, whatever registers later.
    static QList<TVOZaPosPrinterHookClass> lista = {&TElginUSBPrinter::Classe_, &TEpsonUSBPrinter::Classe_};
    return lista;
}

}  // namespace

const QList<TVOZaPosPrinterHookClass>& PosPrinterHookClasses()
{
    return registradas();
}

void RegisterPrinterHook(TVOZaPosPrinterHookClass AClass)
{
    // A null class and a repeated registration are ignored.
    if (AClass && !registradas().contains(AClass))
        registradas().append(AClass);
}

// --- base ---------------------------------------------------------------------------------------------

TVOZaPosPrinterHook::TVOZaPosPrinterHook() = default;

TVOZaPosPrinterHook::~TVOZaPosPrinterHook()
{
    // The derived hooks shut down in their own destructors; this releases what is left.
    if (m_biblioteca) {
        ::dlclose(m_biblioteca);
        m_biblioteca = nullptr;
    }
}

// A name ending in ".dll", in any letter case, becomes ".so" in the program folder. Nothing is put
// between folder and name, so the folder must come with its trailing separator.
QString TVOZaPosPrinterHook::CaminhoBiblioteca(const QString& ALibName)
{
    QString nome = ALibName;
    if (nome.endsWith(QLatin1String(".dll"), Qt::CaseInsensitive))
        nome = nome.left(nome.size() - 4) + QStringLiteral(".so");
    return plat::PastaPrograma() + nome;
}

void TVOZaPosPrinterHook::CheckInitialized() const
{
    if (!GetInitialized())
        throw EVOZaPosPrinterHook(QStringLiteral("%1 não foi inicializada").arg(Classe()->Nome));
}

void TVOZaPosPrinterHook::CheckConnected() const
{
    if (!GetConnected())
        throw EVOZaPosPrinterHook(QStringLiteral("Não conectado a impressora %1").arg(fpPrinterName));
}

// The first call opens the library and later calls reuse the handle. A library that does not open
// and a function it lacks raise the same error, so the result is never null.
void* TVOZaPosPrinterHook::LoadLibFunction(const char* FunctionName)
{
    const QString caminho = CaminhoBiblioteca(fpLibName);
    if (!m_biblioteca) {
        // Always a path with a folder: dlopen then opens that file and searches nowhere else.
        const QByteArray arquivo = QFile::encodeName(caminho);
        m_biblioteca = ::dlopen(arquivo.constData(), RTLD_NOW | RTLD_LOCAL);
    }
    void* f = m_biblioteca ? ::dlsym(m_biblioteca, FunctionName) : nullptr;
    if (!f)
        throw EVOZaPosPrinterHook(QStringLiteral("Erro ao carregar a função: %1 na Biblioteca: %2")
                                      .arg(QString::fromLatin1(FunctionName), caminho));
    return f;
}

void TVOZaPosPrinterHook::UnLoadLibFunctions()
{
    // Requires the initialised state, so Shutdown must call this before it clears the flag; the
    // other way round the library would stay loaded.
    if (GetInitialized() && m_biblioteca) {
        ::dlclose(m_biblioteca);
        m_biblioteca = nullptr;
    }
}

void TVOZaPosPrinterHook::Init()
{
    if (fpInitialized)
        return;
    // The flag is set only after the functions load. If loading raises, the hook stays
    // uninitialised and Init can be called again.
    LoadLibFunctions();
    fpInitialized = true;
    fpConnected = false;
    fpPort.clear();
}

void TVOZaPosPrinterHook::Shutdown()
{
    if (!fpInitialized)
        return;
    // The port is closed while the library is still loaded, since a derived Close may need its
    // functions.
    Close();
    UnLoadLibFunctions();
    fpInitialized = false;
}

void TVOZaPosPrinterHook::Open(const QString& APort)
{
    if (fpConnected)
        return;
    const QString inicio = APort.left(3).toUpper();
    // The brand part is cut off here: "USB:EPSON" and "DLL:EPSON" both become "USB". Any other
    // port name is kept whole.
    fpPort = inicio == QLatin1String("USB") || inicio == QLatin1String("DLL") ? QStringLiteral("USB") : APort;
    CheckInitialized();
    fpConnected = true;
}

void TVOZaPosPrinterHook::Close()
{
    if (!fpConnected)
        return;
    fpPort.clear();
    fpConnected = false;
}

// The base only checks the connection and sends nothing.
void TVOZaPosPrinterHook::WriteData(const QByteArray&)
{
    CheckConnected();
}

QByteArray TVOZaPosPrinterHook::ReadData(int, int)
{
    CheckConnected();
    return {};
}

// --- binding ------------------------------------------------------------------------------------------

void LiberarHook(TVOZaPosPrinter& APosPrinter, std::unique_ptr<TVOZaPosPrinterHook>& AHook)
{
    // The callbacks hold a bare pointer to the hook, so they are cleared before the hook is
    // destroyed.
    TVOZaDevice* d = APosPrinter.Device();
    d->HookAtivar = nullptr;
    d->HookDesativar = nullptr;
    d->HookEnviaString = nullptr;
    d->HookLeString = nullptr;
    AHook.reset();
}

void AtivarHook(TVOZaPosPrinter& APosPrinter, std::unique_ptr<TVOZaPosPrinterHook>& AHook)
{
    TVOZaDevice* d = APosPrinter.Device();
    const QString porta = d->Porta().toUpper();
    // "USB", "USB:<brand>" and "DLL:<brand>" name a maker's library; a bare "DLL" is a port whose
    // callbacks the caller binds itself, and keeps them.
    const bool biblioteca = d->IsDLLPort() && porta.trimmed() != QLatin1String("DLL");
    if (!biblioteca) {
        // The port no longer names a library, so a hook left from an earlier port is released with
        // its callbacks.
        if (AHook)
            LiberarHook(APosPrinter, AHook);
        return;
    }
    // Callbacks without a hook of ours were bound by someone else and are left in place.
    if (!AHook && (d->HookAtivar || d->HookDesativar || d->HookEnviaString || d->HookLeString))
        return;

    // The port was put in capitals and the comparison below is exact, so "usb:epson" matches only
    // a class whose Brand is "EPSON". With no colon, or nothing after it, the brand is searched
    // for.
    const qsizetype dois = porta.indexOf(QLatin1Char(':'));
    QString marca = dois >= 0 ? porta.mid(dois + 1).trimmed() : QString();
    if (marca.isEmpty()) {
        for (TVOZaPosPrinterHookClass c : PosPrinterHookClasses())
            if (c->CanInitilize()) {
                marca = c->Brand();
                break;
            }
        if (marca.isEmpty())
            throw EPosPrinterException(QStringLiteral("Nenhuma biblioteca de modo USB encontrada"));
    }

    // The same brand keeps its hook, with the library loaded and the callbacks bound.
    if (AHook && AHook->Classe()->Brand() == marca)
        return;
    // The old hook goes before the new brand is looked up, so an unsupported brand raises with no
    // hook bound.
    if (AHook)
        LiberarHook(APosPrinter, AHook);

    TVOZaPosPrinterHookClass classe = nullptr;
    for (TVOZaPosPrinterHookClass c : PosPrinterHookClasses())
        if (c->Brand() == marca) {
            classe = c;
            break;
        }
    if (!classe)
        throw EPosPrinterException(QStringLiteral("Marca ") + marca + QStringLiteral(", não tem suporte em modo USB"));

    // The hook stays in a local until Init succeeds. If Init raises, it is destroyed here, AHook
    // stays empty and no callback points to it.
    std::unique_ptr<TVOZaPosPrinterHook> hook = classe->Create();
    APosPrinter.SetModelo(hook->PosPrinterModel());
    hook->Init();
    AHook = std::move(hook);

    // AHook owns the object and the callbacks only borrow it, so AHook must be released through
    // LiberarHook, not reset alone.
    TVOZaPosPrinterHook* h = AHook.get();
    d->HookAtivar = [h](const QString& APort, const QString&) { h->Open(APort); };
    d->HookDesativar = [h](const QString&) { h->Close(); };
    d->HookEnviaString = [h](const QByteArray& cmd) { h->WriteData(cmd); };
    d->HookLeString = [h](int NumBytes, int ATimeOut, QByteArray& Retorno) { Retorno = h->ReadData(NumBytes, ATimeOut); };
}
