/*
 * Hands RegistrarDriverECF one lambda for each of five models; the lambda builds a new driver of
 * the matching class for the owner it is given, so registering constructs no driver here.
 */
#include "VOZaECFBematech.h"
#include "VOZaECFDaruma.h"
#include "VOZaECFDrivers.h"
#include "VOZaECFEpson.h"
#include "VOZaECFEscECF.h"
#include "VOZaECFSweda.h"

#include <VOZaECFModelo.h>

namespace {

template <class T>
void RegistrarFamilia1(TVOZaECFModelo modelo)
{
    RegistrarDriverECF(modelo, [](QObject* dono) { return std::make_unique<T>(dono); });
}

}  // namespace

void RegistrarDriversECFFamilia1()
{
    RegistrarFamilia1<TVOZaECFBematech>(ecfBematech);
    RegistrarFamilia1<TVOZaECFSweda>(ecfSweda);
    RegistrarFamilia1<TVOZaECFDaruma>(ecfDaruma);
    RegistrarFamilia1<TVOZaECFEpson>(ecfEpson);
    RegistrarFamilia1<TVOZaECFEscECF>(ecfEscECF);
}
