// A stand-in for Elgin's library: its six functions record their arguments and, on success (1),
// write the file they make (the download, the formatted mirror, the memory image, the ATO17 file).
// Built twice: the second build lacks Elgin_GeraArquivoATO17Binario.
#include "FiscNETFalsa.h"

using namespace fiscnetfalsa;

// The call is logged before its result is looked up, so a test also sees the calls it scripted to
// fail. With the script "-5,1" the first opening returns -5, the second and later ones 1.
EXPORTA int Elgin_AbrePortaSerial()
{
    registrar("Elgin_AbrePortaSerial");
    return resultado("Elgin_AbrePortaSerial", 1);
}

// No open state is kept, so closing a port that was never opened answers the same; only the order
// of the log lines shows it.
EXPORTA int Elgin_FechaPortaSerial()
{
    registrar("Elgin_FechaPortaSerial");
    return resultado("Elgin_FechaPortaSerial", 1);
}

EXPORTA int Elgin_DownloadMFD(const char* arquivo, const char* tipo, const char* inicio, const char* fim,
                              const char* usuario)
{
    registrar(campos("Elgin_DownloadMFD", texto(arquivo), texto(tipo), texto(inicio), texto(fim), texto(usuario)));
    // Read once and kept, since each resultado call moves the script on: under "-5,1" a second
    // read here would give 1 for a call that failed with -5.
    const int r = resultado("Elgin_DownloadMFD", 1);
    if (r == 1)
        gravar("Elgin_DownloadMFD", arquivo, "MFD " + texto(inicio) + " " + texto(fim) + "\n");
    return r;
}

// The source file is only logged, not opened, so the mirror is written even when origem does not
// exist.
EXPORTA int Elgin_FormatoDadosMFD(const char* origem, const char* destino, const char* formato, const char* tipo,
                                  const char* inicio, const char* fim, const char* usuario)
{
    registrar(campos("Elgin_FormatoDadosMFD", texto(origem), texto(destino), texto(formato), texto(tipo),
                     texto(inicio), texto(fim), texto(usuario)));
    const int r = resultado("Elgin_FormatoDadosMFD", 1);
    if (r == 1)
        gravar("Elgin_FormatoDadosMFD", destino, "ESPELHO " + texto(inicio) + " " + texto(fim) + "\n");
    return r;
}

EXPORTA int Elgin_LeMemoriasBinario(const char* arquivo, const char* serie, int modo)
{
    // campos builds a std::string from each field, which an int does not allow, hence to_string.
    registrar(campos("Elgin_LeMemoriasBinario", texto(arquivo), texto(serie), std::to_string(modo)));
    const int r = resultado("Elgin_LeMemoriasBinario", 1);
    if (r == 1)
        gravar("Elgin_LeMemoriasBinario", arquivo, "MEMORIAS " + texto(serie) + "\n");
    return r;
}

#ifndef ELGIN_FALSA_SEM_ATO17
// The output is the second argument; memoria is only logged.
EXPORTA int Elgin_GeraArquivoATO17Binario(const char* memoria, const char* arquivo, const char* inicio,
                                          const char* fim, const char* faixa, const char* usuario, const char* tipo)
{
    registrar(campos("Elgin_GeraArquivoATO17Binario", texto(memoria), texto(arquivo), texto(inicio), texto(fim),
                     texto(faixa), texto(usuario), texto(tipo)));
    const int r = resultado("Elgin_GeraArquivoATO17Binario", 1);
    if (r == 1)
        gravar("Elgin_GeraArquivoATO17Binario", arquivo, "ATO17 " + texto(tipo) + " " + texto(inicio) + "\n");
    return r;
}
#endif
