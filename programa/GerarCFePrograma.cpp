#include "GerarCFePrograma.h"

#include <GerarCFe.h>
#include <frmMenu.h>

namespace programa {

bool TGerarCFeFechamento::Autorizar(int Ven_001, int Emp_001)
{
    GerarCFe g;
    codigoRet = -1;
    mensagem.clear();
    const bool ok = g.Autorizar(Ven_001, Emp_001);
    codigoRet = g.codigoRet;
    mensagem = g.mensagem;
    return ok;
}

int TGerarCFeFechamento::ResolverPendente(int Ven_001, int Emp_001)
{
    GerarCFe g;
    codigoRet = -1;
    mensagem.clear();
    const int r = g.ResolverPendente(Ven_001, Emp_001);
    codigoRet = g.codigoRet;
    mensagem = g.mensagem;
    return r;
}

TVOZaPosPrinter* TImpressoraPOSMenu::VOZaPosPrinter1()
{
    return menu ? menu->VOZaPosPrinter1 : nullptr;
}

bool TImpressoraPOSMenu::ConfiguraImpressoraPOS(const QString& impressora)
{
    return menu && menu->ConfiguraImpressoraPOS(impressora);
}

}  // namespace programa
