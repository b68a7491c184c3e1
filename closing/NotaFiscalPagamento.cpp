/*
 * Keeps one replaceable maker for the whole program and calls it for each component requested;
 * with an empty maker the result is null, which callers must test.
 */
#include "NotaFiscalPagamento.h"

#include <utility>

namespace fechamento {

namespace {
FabricaNotaFiscalPagamento& fabrica()
{
    static FabricaNotaFiscalPagamento f;
    return f;
}
}  // namespace

FabricaNotaFiscalPagamento DefinirFabricaNotaFiscalPagamento(FabricaNotaFiscalPagamento nova)
{
    return std::exchange(fabrica(), std::move(nova));
}

std::unique_ptr<INotaFiscalPagamento> CriarNotaFiscalPagamento()
{
    const FabricaNotaFiscalPagamento& f = fabrica();
    return f ? f() : nullptr;
}

}  // namespace fechamento
