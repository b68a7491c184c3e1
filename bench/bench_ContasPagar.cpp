// The payables list's filter, as the back office writes it: "Não Pagas" of one supplier due in
// December 2026, among histories of other periods and suppliers of different sizes. The environment
// is BancoBench.h's.
#include "BancoBench.h"
#include "ContasPagar.h"

#include <QDateTime>

namespace {

cpagar::TFiltroContasPagar Filtro()
{
    cpagar::TFiltroContasPagar f;
    f.intervalo = true;
    f.coluna_data = cpagar::TFiltroContasPagar::Vencimento;
    f.inicio = QDate(2026, 12, 1);
    f.fim = QDate(2026, 12, 31);
    f.situacao = cpagar::TFiltroContasPagar::NaoPagas;
    f.id_fornecedor = 7;
    return f;
}

QList<QPair<QString, QVariant>> Valores(const AmbienteBench& a)
{
    // In the order of their first appearance in the text, for psql's PREPARE.
    return {{QStringLiteral("hoje"), QDate(2026, 12, 14)},
            {QStringLiteral("emp"), a.empresa},
            {QStringLiteral("inicio"), QDateTime(QDate(2026, 12, 1), QTime(0, 0))},
            {QStringLiteral("fim"), QDateTime(QDate(2027, 1, 1), QTime(0, 0))},
            {QStringLiteral("fornecedor"), 7}};
}

}  // namespace

int main(int argc, char** argv)
{
    return MainConsultasBench(argc, argv, {{QStringLiteral("ContasPagar/naopagas"), cpagar::SQLContasPagar(Filtro()), "parcelas", Valores}});
}
