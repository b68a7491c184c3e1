/*
 * Keeps one program-wide pointer to the advance-payment list, without owning it, and supplies a
 * provisional list that only raises the unavailable notice.
 */
#include "PagamentoAntecipado.h"

#include "ModuloProvisorio.h"

namespace {
IPagamentoAntecipado* g_lista = nullptr;
}

IPagamentoAntecipado* PagamentoAntecipado()
{
    return g_lista;
}

IPagamentoAntecipado* DefinirPagamentoAntecipado(IPagamentoAntecipado* lista)
{
    IPagamentoAntecipado* anterior = g_lista;
    g_lista = lista;
    return anterior;
}

void TPagamentoAntecipadoProvisorio::Abrir(QWidget*, int, bool)
{
    RecusarModuloIndisponivel();
}
