// The sales reports' queries as the report form writes them: the products sold (0) and the
// financial summary (19) of one month among the histories of other months. The environment is
// BancoBench.h's.
#include "BancoBench.h"
#include "RelatoriosVendas.h"

#include <QDateTime>

namespace {

relatorios::TFiltroRelatorioVendas Filtro()
{
    relatorios::TFiltroRelatorioVendas f;
    f.empresa = 1;
    f.inicio = QDate(2026, 3, 1);
    f.fim = QDate(2026, 3, 31);
    return f;
}

QList<QPair<QString, QVariant>> Periodo(const AmbienteBench& a)
{
    return {{QStringLiteral("emp"), a.empresa},
            {QStringLiteral("dtini"), QDateTime(QDate(2026, 3, 1), QTime(0, 0))},
            {QStringLiteral("dtfim"), QDateTime(QDate(2026, 4, 1), QTime(0, 0))}};
}

}  // namespace

int main(int argc, char** argv)
{
    return MainConsultasBench(
        argc, argv,
        {{QStringLiteral("Relatorios/produtos"), relatorios::SqlRelatorioVendas(relatorios::rvProdutosVendidos, Filtro()),
          "linhas", Periodo},
         {QStringLiteral("Relatorios/resumo"), relatorios::SqlRelatorioVendas(relatorios::rvResumoFinanceiro, Filtro()),
          "linhas", Periodo}});
}
