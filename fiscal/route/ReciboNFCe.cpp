/*
 * Holds one replaceable receipt maker; when it is empty or returns null, a receipt that prints
 * nothing is made instead, so the result is not null.
 */
#include "ReciboNFCe.h"

#include <utility>

namespace {
FabricaReciboNFCe& fabricaInstalada()
{
    static FabricaReciboNFCe f;
    return f;
}
}  // namespace

FabricaReciboNFCe DefinirFabricaReciboNFCe(FabricaReciboNFCe fabrica)
{
    return std::exchange(fabricaInstalada(), std::move(fabrica));
}

std::unique_ptr<TReciboNFCe> CriarReciboNFCe()
{
    if (fabricaInstalada())
        if (auto r = fabricaInstalada()())
            return r;
    return std::make_unique<TReciboNFCe>();
}
