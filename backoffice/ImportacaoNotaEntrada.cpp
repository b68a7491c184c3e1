/*
 * Keeps a plain pointer to the installed import screen; installing another hands back the previous
 * one, undeleted.
 */
#include "ImportacaoNotaEntrada.h"

namespace {
IImportacaoNotaEntrada* g_importacao = nullptr;
}

IImportacaoNotaEntrada* ImportacaoNotaEntrada()
{
    return g_importacao;
}

IImportacaoNotaEntrada* DefinirImportacaoNotaEntrada(IImportacaoNotaEntrada* tela)
{
    IImportacaoNotaEntrada* anterior = g_importacao;
    g_importacao = tela;
    return anterior;
}
