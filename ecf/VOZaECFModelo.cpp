/*
 * Turns a model into its name and keeps the table of driver makers by model. Registration and
 * lookup take the same mutex around the shared map, and a lookup returns a copy of the maker, so
 * the caller runs it with the lock already released.
 */
#include "VOZaECFModelo.h"

#include "VOZaECFClass.h"

#include <map>
#include <mutex>

namespace {

// Indexed by the model's ordinal, so the texts must keep the enumeration's order.
const char* const kNomesModelos[] = {
    "ecfNenhum",  "ecfNaoFiscal", "ecfBematech", "ecfSweda",   "ecfDaruma",   "ecfSchalter",
    "ecfMecaf",   "ecfYanco",     "ecfDataRegis", "ecfUrano",  "ecfICash",    "ecfQuattro",
    "ecfFiscNET", "ecfEpson",     "ecfNCR",      "ecfSwedaSTX", "ecfEscECF", "ecfECFVirtual",
};

std::mutex& MutexFabricasECF()
{
    static std::mutex m;
    return m;
}

std::map<TVOZaECFModelo, TVOZaECFFabricaDriver>& FabricasECF()
{
    // Built on first use, so a driver can register even during static initialization.
    static std::map<TVOZaECFModelo, TVOZaECFFabricaDriver> f;
    return f;
}

}  // namespace

QString NomeModeloECF(TVOZaECFModelo modelo)
{
    const int i = int(modelo);
    if (i < 0 || i >= int(std::size(kNomesModelos)))
        return {};
    return QString::fromLatin1(kNomesModelos[i]);
}

void RegistrarDriverECF(TVOZaECFModelo modelo, TVOZaECFFabricaDriver fabrica)
{
    const std::lock_guard<std::mutex> trava(MutexFabricasECF());
    if (fabrica)
        FabricasECF()[modelo] = std::move(fabrica);
    else
        FabricasECF().erase(modelo);
}

TVOZaECFFabricaDriver FabricaDriverECF(TVOZaECFModelo modelo)
{
    const std::lock_guard<std::mutex> trava(MutexFabricasECF());
    const auto it = FabricasECF().find(modelo);
    return it == FabricasECF().end() ? TVOZaECFFabricaDriver() : it->second;
}
