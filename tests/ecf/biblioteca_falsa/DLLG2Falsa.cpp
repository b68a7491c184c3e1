// A stand-in for the G2 generator of the DataRegis and TermoPrinter printers (DLLG2_Gerador): its
// three functions record their arguments and, on success (0), write the output file they are given.
#include "FiscNETFalsa.h"

using namespace fiscnetfalsa;

namespace {

int gerar(const char* funcao, const char* porta, const char* modelo, const char* arquivo, const char* inicio,
          const char* fim)
{
    registrar(campos(funcao, texto(porta), texto(modelo), texto(arquivo), texto(inicio), texto(fim)));
    const int r = resultado(funcao, 0);
    if (r == 0)
        gravar(funcao, arquivo, std::string(funcao) + " " + texto(inicio) + " " + texto(fim) + "\n");
    return r;
}

}  // namespace

EXPORTA int Gera_AtoCotepe1704_Periodo_MFD(const char* porta, const char* modelo, const char* arquivo,
                                           const char* inicio, const char* fim)
{
    return gerar("Gera_AtoCotepe1704_Periodo_MFD", porta, modelo, arquivo, inicio, fim);
}

EXPORTA int Gera_AtoCotepe1704_Periodo_MF(const char* porta, const char* modelo, const char* arquivo,
                                          const char* inicio, const char* fim)
{
    return gerar("Gera_AtoCotepe1704_Periodo_MF", porta, modelo, arquivo, inicio, fim);
}

EXPORTA int Gera_PAF(const char* porta, const char* modelo, const char* arquivo, const char* inicio, const char* fim)
{
    return gerar("Gera_PAF", porta, modelo, arquivo, inicio, fim);
}
