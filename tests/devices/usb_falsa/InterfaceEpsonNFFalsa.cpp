// A stand-in for the Epson library: the seven entry points, recording each call; the model and the
// serial number come from KESTRUNOVA_USB_MODELO and KESTRUNOVA_USB_SERIE.
#include "BibliotecaFalsa.h"

#include <cstring>

namespace {

// Copies at most 32 bytes and adds no terminator, so a caller that reads the buffer as text must
// have zeroed it first. The copy happens whatever result is configured; an unset variable copies
// nothing.
int preencher(char* buffer, const char* variavel, const char* funcao)
{
    const std::string v = usbfalsa::texto(variavel);
    std::memcpy(buffer, v.data(), v.size() < 32 ? v.size() : 32);
    return usbfalsa::resultado(funcao, 1);
}

}  // namespace

extern "C" {

int IniciaPorta(const char* port)
{
    usbfalsa::registrar(std::string("IniciaPorta ") + port);
    return usbfalsa::resultado("IniciaPorta", 1);
}

int FechaPorta()
{
    usbfalsa::registrar("FechaPorta");
    return usbfalsa::resultado("FechaPorta", 1);
}

int ComandoTX(const char* data, int count)
{
    // The cast to unsigned char keeps bytes from 0x80 up positive; hex uses each half of the byte
    // as an index into its digits.
    usbfalsa::registrar("ComandoTX [" + usbfalsa::hex(reinterpret_cast<const unsigned char*>(data), unsigned(count)) + "]");
    return usbfalsa::resultado("ComandoTX", 1);
}

int Le_Status()
{
    usbfalsa::registrar("Le_Status");
    return usbfalsa::resultado("Le_Status", 0);
}

int Le_Status_Gaveta()
{
    usbfalsa::registrar("Le_Status_Gaveta");
    // The default is 2 here, while Le_Status defaults to 0 and the other functions to 1.
    return usbfalsa::resultado("Le_Status_Gaveta", 2);
}

int LeModelo(char* buffer)
{
    usbfalsa::registrar("LeModelo");
    return preencher(buffer, "KESTRUNOVA_USB_MODELO", "LeModelo");
}

int LeNumeroSerie(char* buffer)
{
    usbfalsa::registrar("LeNumeroSerie");
    return preencher(buffer, "KESTRUNOVA_USB_SERIE", "LeNumeroSerie");
}
}
