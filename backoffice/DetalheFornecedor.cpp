/*
 * Holds the supplier register in one file-local pointer, null at start, swapped but never deleted
 * here.
 */
#include "DetalheFornecedor.h"

namespace {
IDetalheFornecedor* g_registro = nullptr;
}

IDetalheFornecedor* DetalheFornecedor()
{
    return g_registro;
}

IDetalheFornecedor* DefinirDetalheFornecedor(IDetalheFornecedor* registro)
{
    IDetalheFornecedor* anterior = g_registro;
    g_registro = registro;
    return anterior;
}
