/*
 * Keeps two independent atomic slots, one for the services and one for the justification function.
 * Installing swaps a slot in one step, so the caller can later put the previous value back.
 */
#include "ServicosMenuVenda.h"

#include <atomic>

namespace {

std::atomic<IServicosMenuVenda*> g_servicos{nullptr};
std::atomic<SolicitacaoJustificativa> g_justificativa{nullptr};

}  // namespace

IServicosMenuVenda* ServicosMenuVenda()
{
    return g_servicos.load();
}

IServicosMenuVenda* DefinirServicosMenuVenda(IServicosMenuVenda* servicos)
{
    return g_servicos.exchange(servicos);
}

SolicitacaoJustificativa PedidoJustificativa()
{
    return g_justificativa.load();
}

SolicitacaoJustificativa DefinirPedidoJustificativa(SolicitacaoJustificativa pedido)
{
    return g_justificativa.exchange(pedido);
}
