// A stand-in for the Leitura library of the other FiscNET makes: DLLReadLeMemorias records its
// arguments and, on success (0), writes the memory image it is given.
#include "FiscNETFalsa.h"

using namespace fiscnetfalsa;

EXPORTA int DLLReadLeMemorias(const char* porta, const char* arquivo, const char* serie, const char* modo)
{
    registrar(campos("DLLReadLeMemorias", texto(porta), texto(arquivo), texto(serie), texto(modo)));
    const int r = resultado("DLLReadLeMemorias", 0);
    if (r == 0)
        gravar("DLLReadLeMemorias", arquivo, "MEMORIAS " + texto(serie) + "\n");
    return r;
}
