#include "ImpressaoRelatorio.h"

#include "Relatorio.h"

#include <Abortar.h>

#include <atomic>

namespace plat {

namespace {

std::atomic<IImpressaoRelatorio*> g_impressao{nullptr};

IImpressaoRelatorio& impressaoInstalada(const TRelatorio& r)
{
    IImpressaoRelatorio* i = g_impressao.load();
    if (!i)
        throw Erro(QStringLiteral("Não há impressão de relatórios neste programa para \"%1\".").arg(r.nome));
    return *i;
}

}  // namespace

IImpressaoRelatorio* DefinirImpressaoRelatorio(IImpressaoRelatorio* impressao)
{
    return g_impressao.exchange(impressao);
}

void ImprimirRelatorioInstalado(const TRelatorio& r, const QString& impressora, int copias)
{
    impressaoInstalada(r).imprimir(r, impressora, copias);
}

bool VisualizarRelatorioInstalado(const TRelatorio& r, const QString& impressora, int copias)
{
    return impressaoInstalada(r).visualizar(r, impressora, copias);
}

}  // namespace plat
