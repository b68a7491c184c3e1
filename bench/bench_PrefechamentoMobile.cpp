// The two questions of the mobile-bill run, as every printing terminal asks them every 15 seconds: the
// pre-closed sales whose bill a mobile device asked for, and the claims of those bills. With bound
// values on one connection, against every database named in the environment, so that histories of
// different sizes can be compared. The environment is BancoBench.h's.
#include "BancoBench.h"
#include "PrefechamentoMobile.h"

int main(int argc, char** argv)
{
    const auto empresa = [](const AmbienteBench& a) {
        return QList<QPair<QString, QVariant>>{{QStringLiteral("emp"), a.empresa}};
    };
    return MainConsultasBench(argc, argv,
                              {{QStringLiteral("PrefechamentoMobile/pedidos"), SqlPrefechamentosPedidos(), "contas", empresa},
                               {QStringLiteral("PrefechamentoMobile/reservas"), SqlReservasPrefechamento(), "contas",
                                empresa}});
}
