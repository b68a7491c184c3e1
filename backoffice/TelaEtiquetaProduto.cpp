/*
 * Keeps one process-wide pointer to the label screen; installing another hands back the one
 * replaced, so a caller can restore it.
 */
#include "TelaEtiquetaProduto.h"

namespace {
IEtiquetaProduto* g_etiqueta = nullptr;
}

IEtiquetaProduto* EtiquetaProduto()
{
    return g_etiqueta;
}

IEtiquetaProduto* DefinirEtiquetaProduto(IEtiquetaProduto* tela)
{
    IEtiquetaProduto* anterior = g_etiqueta;
    g_etiqueta = tela;
    return anterior;
}
