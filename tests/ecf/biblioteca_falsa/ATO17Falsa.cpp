// A stand-in for the ATO17 library: DLLATO17GeraArquivo records its arguments, whether the memory
// image it reads is there, and on success (0) writes the output file it is given.
#include "FiscNETFalsa.h"

using namespace fiscnetfalsa;

EXPORTA int DLLATO17GeraArquivo(const char* memoria, const char* arquivo, const char* inicio, const char* fim,
                                const char* faixa, const char* modo, const char* tipo)
{
    const bool temMemoria = memoria && std::ifstream(memoria).good();
    registrar(campos("DLLATO17GeraArquivo", texto(memoria), texto(arquivo), texto(inicio), texto(fim), texto(faixa),
                     texto(modo), texto(tipo), temMemoria ? "com-memoria" : "sem-memoria"));
    const int r = resultado("DLLATO17GeraArquivo", 0);
    if (r == 0)
        gravar("DLLATO17GeraArquivo", arquivo, "ATO17 " + texto(tipo) + " " + texto(inicio) + "\n");
    return r;
}
