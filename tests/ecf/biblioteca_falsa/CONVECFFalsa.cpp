// A stand-in for the Sweda printers' library CONVECF: its entry points (the Sweda STX driver's
// connection ECF_AbreConnectC, which records the SWC.INI it finds in the folder it is given, each
// line a field, and its CAT52 records ECF_GeraRegistrosCAT52MFD among them), each call appended as
// one line to the file named by KESTRUNOVA_CONVECF_REGISTRO (the function's name and its
// arguments, split by tabs). Each function returns what KESTRUNOVA_CONVECF_<function> says (1 when
// unset). The downloads write the file they are given (ECF_ReproduzirMemoriaFiscalMFD its fourth
// argument) unless KESTRUNOVA_CONVECF_SEM_ARQUIVOS is set.
//
// Built twice: the second build lacks ECF_ReproduzirMemoriaFiscalMFD.
#include "RegistroFalsa.h"

#include <fstream>
#include <string>

namespace {

using falsa::ambiente;
using falsa::campos;
using falsa::texto;

void registrar(const std::string& linha)
{
    falsa::registrar("KESTRUNOVA_CONVECF_REGISTRO", linha);
}

int resultado(const char* funcao)
{
    return falsa::resultado("KESTRUNOVA_CONVECF_", funcao, 1);
}

void gravar(const char* arquivo, const std::string& conteudo)
{
    if (!arquivo || !ambiente("KESTRUNOVA_CONVECF_SEM_ARQUIVOS").empty())
        return;
    std::ofstream f(arquivo, std::ios::binary | std::ios::trunc);
    f << conteudo;
}

}  // namespace

EXPORTA int ECF_AbrePortaSerial()
{
    registrar("ECF_AbrePortaSerial");
    return resultado("ECF_AbrePortaSerial");
}

EXPORTA int ECF_AbreConnectC(int modo, const char* pasta)
{
    std::string linha = campos("ECF_AbreConnectC", std::to_string(modo), texto(pasta));
    std::ifstream ini(texto(pasta) + "SWC.INI", std::ios::binary);
    for (std::string l; std::getline(ini, l);) {
        if (!l.empty() && l.back() == '\r')
            l.pop_back();
        linha += "\t" + l;
    }
    registrar(linha);
    return resultado("ECF_AbreConnectC");
}

EXPORTA int ECF_GeraRegistrosCAT52MFD(const char* arquivoMF, const char* data)
{
    registrar(campos("ECF_GeraRegistrosCAT52MFD", texto(arquivoMF), texto(data)));
    return resultado("ECF_GeraRegistrosCAT52MFD");
}

EXPORTA int ECF_FechaPortaSerial()
{
    registrar("ECF_FechaPortaSerial");
    return resultado("ECF_FechaPortaSerial");
}

EXPORTA int ECF_DownloadMFD(const char* arquivo, const char* tipo, const char* inicio, const char* fim,
                            const char* usuario)
{
    registrar(campos("ECF_DownloadMFD", texto(arquivo), texto(tipo), texto(inicio), texto(fim), texto(usuario)));
    const int r = resultado("ECF_DownloadMFD");
    if (r == 1)
        gravar(arquivo, "MFD " + texto(inicio) + " " + texto(fim) + "\n");
    return r;
}

EXPORTA int ECF_DownloadMF(const char* arquivo)
{
    registrar(campos("ECF_DownloadMF", texto(arquivo)));
    const int r = resultado("ECF_DownloadMF");
    if (r == 1)
        gravar(arquivo, "MF\n");
    return r;
}

#ifndef CONVECF_FALSA_SEM_REPRODUZIR
EXPORTA int ECF_ReproduzirMemoriaFiscalMFD(const char* tipo, const char* inicio, const char* fim, const char* arquivo,
                                           const char* arquivoMF)
{
    // Whether the fiscal-memory file it reads back is there, as the library would need it.
    const bool temMF = arquivoMF && std::ifstream(arquivoMF).good();
    registrar(campos("ECF_ReproduzirMemoriaFiscalMFD", texto(tipo), texto(inicio), texto(fim), texto(arquivo),
                     texto(arquivoMF), temMF ? "com-mf" : "sem-mf"));
    const int r = resultado("ECF_ReproduzirMemoriaFiscalMFD");
    if (r == 1)
        gravar(arquivo, "ATO COTEPE " + texto(inicio) + " " + texto(fim) + "\n");
    return r;
}
#endif
