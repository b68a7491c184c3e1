#include "ImpressaoRelatorioTela.h"

#include "RelatorioImpressora.h"
#include "RelatorioPreview.h"

#include <Abortar.h>
#include <Relatorio.h>

namespace plat {

void TImpressaoRelatorioTela::imprimir(const TRelatorio& r, const QString& impressora, int copias)
{
    QString fila = impressora.trimmed();
    if (fila.isEmpty())
        fila = ImpressoraPadrao();
    if (fila.isEmpty())
        throw Erro(QStringLiteral("Nenhuma impressora está instalada."));
    ImprimirRelatorio(r, fila, copias);
}

bool TImpressaoRelatorioTela::visualizar(const TRelatorio& r, const QString& impressora, int copias)
{
    return VisualizarRelatorio(r, impressora.trimmed(), copias);
}

}  // namespace plat
