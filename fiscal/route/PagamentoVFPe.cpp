#include "PagamentoVFPe.h"

#include <atomic>

namespace {
std::atomic<qint64> g_ultimo{0};
}

qint64 UltimoIdPagamentoVFPe()
{
    return g_ultimo.load();
}

void DefinirUltimoIdPagamentoVFPe(qint64 id)
{
    g_ultimo.store(id);
}
