/*
 * Keeps two process-wide values behind accessor functions: an atomic identifier, which reads 0
 * until one is stored, and the installed dialog routine, which has to be set before it is called.
 */
#include "PagamentoVFPe.h"

#include <Abortar.h>

#include <atomic>
#include <utility>

namespace {
std::atomic<qint64> g_ultimo{0};

TInformarCartaoVFPe& informar()
{
    // Built on first use, so a routine can be installed even during static initialisation.
    static TInformarCartaoVFPe f;
    return f;
}
}  // namespace

qint64 UltimoIdPagamentoVFPe()
{
    return g_ultimo.load();
}

void DefinirUltimoIdPagamentoVFPe(qint64 id)
{
    g_ultimo.store(id);
}

TInformarCartaoVFPe DefinirInformarCartaoVFPe(TInformarCartaoVFPe f)
{
    return std::exchange(informar(), std::move(f));
}

bool ChamarInformarCartaoVFPe(qint64 RespostaPagamentoVFPeID, const plat::Decimal& Valor)
{
    const TInformarCartaoVFPe& f = informar();
    if (!f)
        throw plat::Erro(QStringLiteral("Informação do cartão indisponível neste terminal."));
    return f(RespostaPagamentoVFPeID, Valor);
}
