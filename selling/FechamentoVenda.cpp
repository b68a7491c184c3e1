/*
 * Holds the closing screen's shared pointer without owning it; installing null removes it.
 */
#include "FechamentoVenda.h"

namespace {
IFechamentoVenda* g_tela = nullptr;
}

IFechamentoVenda* FechamentoVenda()
{
    return g_tela;
}

IFechamentoVenda* DefinirFechamentoVenda(IFechamentoVenda* tela)
{
    IFechamentoVenda* anterior = g_tela;
    g_tela = tela;
    return anterior;
}
