// The fiscal sales list's search, as the fiscal route writes it: one month of NFC-e of a company
// among the histories of other months. The environment is BancoBench.h's.
#include "BancoBench.h"
#include "ConsultaVendasFiscais.h"

#include <QDateTime>

namespace {

TFiltroVendasFiscais Filtro()
{
    TFiltroVendasFiscais f;
    f.tipoFiscal = TTipoFiscalFiltro::NFCe;
    return f;
}

QList<QPair<QString, QVariant>> Periodo(const AmbienteBench& a)
{
    return {{QStringLiteral("data1"), QDateTime(QDate(2026, 12, 1), QTime(0, 0))},
            {QStringLiteral("data2"), QDateTime(QDate(2027, 1, 1), QTime(0, 0))},
            {QStringLiteral("id_empresa"), a.empresa}};
}

}  // namespace

int main(int argc, char** argv)
{
    // The list's first search: the month so far, every situation and sale type, NFC-e.
    return MainConsultasBench(argc, argv,
                              {{QStringLiteral("VendasFiscais/mes"), SQLVendasFiscais(Filtro()), "vendas", Periodo}});
}
