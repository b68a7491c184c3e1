// A stand-in for the Elgin library: the four entry points, recording each call; PrtDirectIO reads
// back the bytes of KESTRUNOVA_USB_LEITURA.
#include "BibliotecaFalsa.h"

#include <cstring>

namespace {
// Only the address matters: PrtPrinterCreatorW hands it out as the printer handle, and
// PrtPortOpenW compares against it.
int objeto = 0;
}

extern "C" {

int PrtPrinterCreatorW(void** printer, const char16_t* model)
{
    usbfalsa::registrar("PrtPrinterCreatorW " + usbfalsa::de16(model));
    const int r = usbfalsa::resultado("PrtPrinterCreatorW", 0);
    // With any other configured result *printer is left untouched, so the caller's variable keeps
    // whatever it held before.
    if (r == 0)
        *printer = &objeto;
    return r;
}

int PrtPortOpenW(void* printer, const char16_t* port)
{
    // "objeto" shows that the caller passed on the handle it was given; any other pointer, null
    // included, is recorded as "outro".
    usbfalsa::registrar(std::string("PrtPortOpenW ") + (printer == &objeto ? "objeto " : "outro ") + usbfalsa::de16(port));
    return usbfalsa::resultado("PrtPortOpenW", 0);
}

int PrtPortClose(void*)
{
    usbfalsa::registrar("PrtPortClose");
    return usbfalsa::resultado("PrtPortClose", 0);
}

int PrtDirectIO(void*, const unsigned char* writeData, unsigned int writeNum, unsigned char* readData,
                unsigned int readNum, unsigned int* readedNum)
{
    usbfalsa::registrar("PrtDirectIO [" + usbfalsa::hex(writeData, writeNum) + "] " + std::to_string(readNum));
    *readedNum = 0;
    if (readData && readNum > 0) {
        const std::string leitura = usbfalsa::texto("KESTRUNOVA_USB_LEITURA");
        // The copy is capped at the caller's buffer: a text of 3 bytes with readNum 8 gives 3, one
        // of 20 gives 8. That count, not a configured result, is also what the function returns.
        const unsigned int n = leitura.size() < readNum ? unsigned(leitura.size()) : readNum;
        std::memcpy(readData, leitura.data(), n);
        *readedNum = n;
    }
    return int(*readedNum);
}
}
