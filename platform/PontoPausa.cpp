/*
 * Keeps the handler in an atomic pointer, so it can be swapped while other threads reach pause
 * points.
 */
#include "PontoPausa.h"

#include <atomic>

namespace plat {

namespace {
std::atomic<TratadorPontoPausa> g_tratador{nullptr};
}

TratadorPontoPausa DefinirTratadorPontoPausa(TratadorPontoPausa tratador)
{
    return g_tratador.exchange(tratador);
}

void PontoPausa(const char* ponto)
{
    // Loaded once: a removal between test and call cannot turn t into null.
    if (const TratadorPontoPausa t = g_tratador.load(std::memory_order_acquire))
        t(ponto);
}

}  // namespace plat
