// The delivery desk's refresh, as it runs every 30 seconds on every desk: the list of orders in
// process and the three counters, prepared with bound values on one connection, against every
// database named in the environment, so that histories of different sizes can be compared.
// The environment is BancoBench.h's.
#include "BancoBench.h"
#include "Delivery.h"

int main(int argc, char** argv)
{
    const auto empresa = [](const char* nome) {
        return [nome](const AmbienteBench& a) {
            return QList<QPair<QString, QVariant>>{{QString::fromLatin1(nome), a.empresa}};
        };
    };
    return MainConsultasBench(argc, argv,
                              {{QStringLiteral("Delivery/lista"), delivery::SqlListaVendas(delivery::Estado::EmProcesso),
                                "linhas", empresa("id_empresa")},
                               {QStringLiteral("Delivery/contadores"), delivery::SqlContadores(), "linhas",
                                empresa("emp")}});
}
