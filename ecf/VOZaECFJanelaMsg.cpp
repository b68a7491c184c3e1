/*
 * Holds the one program-wide pointer to the installed screens, null until set.
 */
#include "VOZaECFJanelaMsg.h"

#include <atomic>

namespace {
std::atomic<IVOZaECFTelas*> g_telas{nullptr};
}  // namespace

IVOZaECFTelas* DefinirTelasECF(IVOZaECFTelas* telas)
{
    return g_telas.exchange(telas);
}

IVOZaECFTelas* TelasECF()
{
    return g_telas.load();
}
