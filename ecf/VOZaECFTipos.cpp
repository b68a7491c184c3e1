/*
 * Turns a printer state into its screen text or its enumeration name, using its ordinal as the
 * index into two parallel tables after a shared range check.
 */
#include "VOZaECFTipos.h"

#include <iterator>

namespace {
// In the enumeration's order; the last one has no accent, as the printers' programs show it.
const char* const g_textosEstado[] = {"Não Inicializada", "Desconhecido", "Livre",    "Venda",    "Pagamento",
                                      "Relatório",        "Bloqueada",    "Requer Z", "Requer X", "Nao Fiscal"};
const char* const g_nomesEstado[] = {"estNaoInicializada", "estDesconhecido", "estLivre",   "estVenda",
                                     "estPagamento",       "estRelatorio",    "estBloqueada", "estRequerZ",
                                     "estRequerX",         "estNaoFiscal"};
// Catches a missing entry, not two swapped ones.
static_assert(std::size(g_textosEstado) == estNaoFiscal + 1 && std::size(g_nomesEstado) == estNaoFiscal + 1);

// The enumeration can hold any int, so this must precede the indexing.
bool valido(TVOZaECFEstado e)
{
    return e >= estNaoInicializada && e <= estNaoFiscal;
}
}  // namespace

QString TextoEstadoECF(TVOZaECFEstado e)
{
    return valido(e) ? QString::fromUtf8(g_textosEstado[e]) : QString();
}

QString NomeEstadoECF(TVOZaECFEstado e)
{
    // An ordinal outside the range, such as 12, gives "12".
    return valido(e) ? QString::fromLatin1(g_nomesEstado[e]) : QString::number(int(e));
}
