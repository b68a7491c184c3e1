/*
 * Keeps one atomic pointer to the installed services; installing swaps it and returns the previous
 * one.
 */
#include "ServicosCupom.h"

#include <atomic>

namespace {

std::atomic<IServicosCupom*> g_servicos{nullptr};

}  // namespace

IServicosCupom* ServicosCupom()
{
    return g_servicos.load();
}

IServicosCupom* DefinirServicosCupom(IServicosCupom* servicos)
{
    return g_servicos.exchange(servicos);
}
