#pragma once
// USB printer hooks: a POS printer on a "USB" or "DLL" port opens, writes to, reads from and closes
// the printer through its maker's library instead of a port of its own. The library is loaded by
// its absolute path in the program folder, never through the system's library search, so that no
// other file of the same name can take its place.
#include "VOZaPosPrinterTipos.h"

#include <Abortar.h>

#include <QByteArray>
#include <QList>
#include <QString>
#include <memory>

class TVOZaPosPrinter;

class EVOZaPosPrinterHook : public plat::Erro {
public:
    using plat::Erro::Erro;
};

class TVOZaPosPrinterHook;

// What is asked of a hook class before any hook exists, and how one is made.
struct TVOZaPosPrinterHookClasse {
    QString Nome;                       // the class name, as the messages name it
    QString (*Brand)();                 // "ELGIN", "EPSON"
    bool (*CanInitilize)();             // its library file lies in the program folder
    std::unique_ptr<TVOZaPosPrinterHook> (*Create)();
};
using TVOZaPosPrinterHookClass = const TVOZaPosPrinterHookClasse*;

// The registered classes, in order: Elgin first, Epson second, then any registered later.
const QList<TVOZaPosPrinterHookClass>& PosPrinterHookClasses();
// Appends a class that is not yet in the list.
void RegisterPrinterHook(TVOZaPosPrinterHookClass AClass);

class TVOZaPosPrinterHook {
public:
    TVOZaPosPrinterHook();
    virtual ~TVOZaPosPrinterHook();
    TVOZaPosPrinterHook(const TVOZaPosPrinterHook&) = delete;
    TVOZaPosPrinterHook& operator=(const TVOZaPosPrinterHook&) = delete;

    bool Initialized() const { return GetInitialized(); }
    bool Connected() const { return GetConnected(); }
    TVOZaPosPrinterModelo PosPrinterModel() const { return fpPosPrinterModel; }
    QString PrinterName() const { return fpPrinterName; }
    QString LibName() const { return fpLibName; }
    QString Port() const { return fpPort; }
    virtual TVOZaPosPrinterHookClass Classe() const = 0;

    virtual bool GetInitialized() const { return fpInitialized; }
    virtual bool GetConnected() const { return fpConnected; }
    virtual void CheckInitialized() const;
    virtual void CheckConnected() const;
    virtual void LoadLibFunctions() {}
    virtual void UnLoadLibFunctions();
    virtual void Init();
    virtual void Shutdown();
    virtual void Open(const QString& APort);
    virtual void Close();
    virtual void WriteData(const QByteArray& AData);
    virtual QByteArray ReadData(int NumBytes, int ATimeOut);

    // The library's file in the program folder (a maker's ".dll" name is taken as its ".so").
    static QString CaminhoBiblioteca(const QString& ALibName);

protected:
    // Binds the named function of LibName, loading the library when needed.
    void* LoadLibFunction(const char* FunctionName);

    bool fpInitialized = false;
    bool fpConnected = false;
    QString fpPrinterName = QStringLiteral("NONE");
    QString fpLibName;
    TVOZaPosPrinterModelo fpPosPrinterModel = TVOZaPosPrinterModelo::ppEscPosEpson;
    QString fpPort;

private:
    void* m_biblioteca = nullptr;
};

// Binds the hook the printer's port asks for ("USB", "USB:<brand>", "DLL:<brand>"; the printer's
// Ativar runs it before the device opens) and routes the device's traffic through it. A port of
// another kind releases any bound hook; a bare "DLL", and callbacks the caller bound itself, are
// left alone.
void AtivarHook(TVOZaPosPrinter& APosPrinter, std::unique_ptr<TVOZaPosPrinterHook>& AHook);
// Unbinds the device's callbacks and frees the hook (closing it and unloading its library).
void LiberarHook(TVOZaPosPrinter& APosPrinter, std::unique_ptr<TVOZaPosPrinterHook>& AHook);
