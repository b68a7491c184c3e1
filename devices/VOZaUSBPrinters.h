#pragma once
// The two makers' USB hooks. Elgin: "HprtPrinter" (printer object, port open and close, one call that
// writes and reads). Epson: "InterfaceEpsonNF" (port open and close, send, status and drawer, model
// and serial number); it has no raw read, so the hook answers the dialect's status and information
// requests from those functions.
//
// Calling forms of the libraries (32-bit int results, C linkage):
//   int PrtPrinterCreatorW(void** printer, const char16_t* model);
//   int PrtPortOpenW(void* printer, const char16_t* port);
//   int PrtPortClose(void* printer);
//   int PrtDirectIO(void* printer, const unsigned char* write, unsigned int writeCount,
//                   unsigned char* read, unsigned int readSize, unsigned int* readCount);
//   int IniciaPorta(const char* port);  int FechaPorta();  int ComandoTX(const char* data, int count);
//   int Le_Status();  int Le_Status_Gaveta();  int LeModelo(char* buf32);  int LeNumeroSerie(char* buf32);
#include "VOZaPosPrinterHook.h"

class TElginUSBPrinter : public TVOZaPosPrinterHook {
public:
    TElginUSBPrinter();
    ~TElginUSBPrinter() override;

    static const TVOZaPosPrinterHookClasse Classe_;
    TVOZaPosPrinterHookClass Classe() const override { return &Classe_; }

    bool GetInitialized() const override { return FPrinter != nullptr; }
    void LoadLibFunctions() override;
    void UnLoadLibFunctions() override;
    void Init() override;
    void Shutdown() override;
    void Open(const QString& APort) override;
    void Close() override;
    void WriteData(const QByteArray& AData) override;
    QByteArray ReadData(int NumBytes, int ATimeOut) override;

private:
    using FnCreator = int (*)(void**, const char16_t*);
    using FnOpen = int (*)(void*, const char16_t*);
    using FnClose = int (*)(void*);
    using FnDirectIO = int (*)(void*, const unsigned char*, unsigned int, unsigned char*, unsigned int, unsigned int*);

    void* FPrinter = nullptr;
    FnCreator xPrtPrinterCreatorW = nullptr;
    FnOpen xPrtPortOpenW = nullptr;
    FnClose xPrtPortClose = nullptr;
    FnDirectIO xPrtDirectIO = nullptr;
};

class TEpsonUSBPrinter : public TVOZaPosPrinterHook {
public:
    TEpsonUSBPrinter();
    ~TEpsonUSBPrinter() override;

    static const TVOZaPosPrinterHookClasse Classe_;
    TVOZaPosPrinterHookClass Classe() const override { return &Classe_; }

    void LoadLibFunctions() override;
    void UnLoadLibFunctions() override;
    void Init() override;
    void Open(const QString& APort) override;
    void Close() override;
    void WriteData(const QByteArray& AData) override;
    QByteArray ReadData(int NumBytes, int ATimeOut) override;

private:
    using FnPorta = int (*)(const char*);
    using FnSemArgs = int (*)();
    using FnTX = int (*)(const char*, int);
    using FnBuffer = int (*)(char*);

    // A status request waiting for its reply (0 = none) and an information request (" " = none).
    int FStatusToRead = 0;
    char FInfoToRead = ' ';
    FnPorta xIniciaPorta = nullptr;
    FnSemArgs xFechaPorta = nullptr;
    FnTX xComandoTX = nullptr;
    FnSemArgs xLe_Status = nullptr;
    FnSemArgs xLe_Status_Gaveta = nullptr;
    FnBuffer xLeModelo = nullptr;
    FnBuffer xLeNumeroSerie = nullptr;
};
