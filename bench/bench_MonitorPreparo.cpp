// The preparation monitor's query (one card per line in preparation), as the monitor runs it every 10
// seconds on every kitchen screen: with bound values on one connection, every place, against every
// database named in the environment, so that histories of different sizes can be compared.
// The environment is BancoBench.h's.
#include "BancoBench.h"
#include "frmMonitorpreparo.h"

int main(int argc, char** argv)
{
    return MainConsultasBench(argc, argv, {{QStringLiteral("MonitorPreparo/monitor"), TfrmMonitorpreparo::SQL(),
                                            "cartoes", [](const AmbienteBench& a) {
                                                return QList<QPair<QString, QVariant>>{
                                                    {QStringLiteral("id_empresa"), a.empresa},
                                                    {QStringLiteral("cod_impressora"), 0},
                                                    {QStringLiteral("tipo_exibicao"), 1}};
                                            }}});
}
