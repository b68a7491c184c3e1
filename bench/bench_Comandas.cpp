// The tab desk's look-up of a tab (its lines of every status in the tab's open sales), as the desk
// runs it on every tab number typed: prepared with bound values on one connection, against every
// database named in the environment, so that histories of different sizes can be compared.
// The environment is BancoBench.h's.
#include "BancoBench.h"
#include "frmJuncaoefechamentocomanda.h"

int main(int argc, char** argv)
{
    return MainConsultasBench(argc, argv, {{QStringLiteral("Comandas/consulta"), juncaocomanda::SqlConsultacomanda(), "linhas",
                                            [](const AmbienteBench& a) {
                                                return QList<QPair<QString, QVariant>>{
                                                    {QStringLiteral("emp"), a.empresa},
                                                    {QStringLiteral("comanda"), 10}};
                                            }}});
}
