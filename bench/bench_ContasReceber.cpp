// The receivables screen's customer list, as the closing library writes it: the customers with a
// receivable due in December 2026, among histories of other periods and customers of different
// sizes. The environment is BancoBench.h's.
#include "BancoBench.h"
#include "frmControleContasReceberFiado.h"

#include <QDateTime>

namespace {

QList<QPair<QString, QVariant>> Periodo(const AmbienteBench& a)
{
    return {{QStringLiteral("emp"), a.empresa},
            {QStringLiteral("inicio"), QDateTime(QDate(2026, 12, 1), QTime(0, 0))},
            {QStringLiteral("fim"), QDateTime(QDate(2027, 1, 1), QTime(0, 0))}};
}

}  // namespace

int main(int argc, char** argv)
{
    // "Vencimento", every situation, no name: the screen's first search.
    return MainConsultasBench(argc, argv,
                              {{QStringLiteral("ContasReceber/clientes"), TfrmControleContasReceberFiado::SQLClientes(1, false, false),
                                "clientes", Periodo}});
}
