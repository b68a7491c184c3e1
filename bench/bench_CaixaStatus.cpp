// The cash-register status screen's opening, as it reads the database: the list of a month's
// registers, and every figure of the register it selects (the month's newest). Each is prepared with
// bound values on one connection, against every database named in the environment, so that
// histories of different sizes can be compared. The environment is BancoBench.h's.
#include "BancoBench.h"
#include "CaixaStatus.h"

#include <QDateTime>

namespace {

QList<QPair<QString, QVariant>> Mes(const AmbienteBench& a)
{
    return {{QStringLiteral("id_empresa"), a.empresa},
            {QStringLiteral("data1"), QDateTime(QDate(2024, 3, 1), QTime(0, 0))},
            {QStringLiteral("data2"), QDateTime(QDate(2024, 4, 1), QTime(0, 0))}};
}

// The figures of the month's newest register, the one the screen selects.
QString FigurasDoMaisNovo()
{
    QString sql = TCaixaStatus::SQLFiguras();
    sql.replace(QStringLiteral(":id_caixa"),
                QStringLiteral("(select max(n.id_caixa) from caixa n where n.id_empresa = :id_empresa "
                               "and n.data_abertura between :data1 and :data2)"));
    return sql;
}

}  // namespace

int main(int argc, char** argv)
{
    return MainConsultasBench(argc, argv,
                              {{QStringLiteral("CaixaStatus/figuras"), FigurasDoMaisNovo(), "caixas", Mes},
                               {QStringLiteral("CaixaStatus/lista"), TCaixaStatus::SQLLista(false), "caixas", Mes}});
}
