/*
 * Forwards the closing's CF-e calls to a GerarCFe built for each call, and the receipts' printer
 * requests to the main window, answering null or false while menu is unset.
 */
#include "GerarCFePrograma.h"

#include <GerarCFe.h>
#include <frmMenu.h>

namespace programa {

bool TGerarCFeFechamento::Autorizar(int Ven_001, int Emp_001)
{
    GerarCFe g;
    return Repassa(g, [&](GerarCFe& x) { return x.Autorizar(Ven_001, Emp_001); });
}

int TGerarCFeFechamento::ResolverPendente(int Ven_001, int Emp_001)
{
    GerarCFe g;
    return Repassa(g, [&](GerarCFe& x) { return x.ResolverPendente(Ven_001, Emp_001); });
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
