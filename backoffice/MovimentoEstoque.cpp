/*
 * Keeps a plain pointer to the installed stock-movement screen; replacing it deletes nothing.
 */
#include "MovimentoEstoque.h"

namespace {
IMovimentoEstoque* g_tela = nullptr;
}

IMovimentoEstoque* MovimentoEstoque()
{
    return g_tela;
}

IMovimentoEstoque* DefinirMovimentoEstoque(IMovimentoEstoque* tela)
{
    IMovimentoEstoque* anterior = g_tela;
    g_tela = tela;
    return anterior;
}
