/*
 * Gives RegistrarDriverECF a lambda for each of eleven models. The lambda makes a new driver for
 * the owner passed in, so no driver object exists until one is asked for.
 */
#include "VOZaECFDataRegis.h"
#include "VOZaECFDrivers.h"
#include "VOZaECFFiscNET.h"
#include "VOZaECFICash.h"
#include "VOZaECFMecaf.h"
#include "VOZaECFNCR.h"
#include "VOZaECFNaoFiscal.h"
#include "VOZaECFQuattro.h"
#include "VOZaECFSchalter.h"
#include "VOZaECFSwedaSTX.h"
#include "VOZaECFUrano.h"
#include "VOZaECFYanco.h"

#include <VOZaECFModelo.h>

namespace {

// T must be constructible from a QObject owner; a new model needs its header included above and
// one line in the registering function.
template <class T>
void RegistrarFamilia2(TVOZaECFModelo modelo)
{
    RegistrarDriverECF(modelo, [](QObject* dono) { return std::make_unique<T>(dono); });
}

}  // namespace

void RegistrarDriversECFFamilia2()
{
    RegistrarFamilia2<TVOZaECFNaoFiscal>(ecfNaoFiscal);
    RegistrarFamilia2<TVOZaECFSchalter>(ecfSchalter);
    RegistrarFamilia2<TVOZaECFMecaf>(ecfMecaf);
    RegistrarFamilia2<TVOZaECFYanco>(ecfYanco);
    RegistrarFamilia2<TVOZaECFDataRegis>(ecfDataRegis);
    RegistrarFamilia2<TVOZaECFUrano>(ecfUrano);
    RegistrarFamilia2<TVOZaECFICash>(ecfICash);
    RegistrarFamilia2<TVOZaECFQuattro>(ecfQuattro);
    RegistrarFamilia2<TVOZaECFFiscNET>(ecfFiscNET);
    RegistrarFamilia2<TVOZaECFNCR>(ecfNCR);
    RegistrarFamilia2<TVOZaECFSwedaSTX>(ecfSwedaSTX);
}
