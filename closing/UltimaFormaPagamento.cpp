/*
 * Holds one process-wide integer in an atomic, so threads can store and read it without a lock.
 */
#include "UltimaFormaPagamento.h"

#include <atomic>

namespace fechamento {

namespace {
std::atomic<int> g_ultima{0};
}

int UltimaFormaPagamento()
{
    return g_ultima.load();
}

void DefinirUltimaFormaPagamento(int id_formapgto)
{
    g_ultima.store(id_formapgto);
}

}  // namespace fechamento
