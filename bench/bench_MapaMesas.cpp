// The table map's query (one cell per busy or reserved table and per open tab), as the map runs it on
// every refresh of every terminal: prepared with bound values on one connection, against every
// database named in the environment, so that histories of different sizes can be compared.
// The environment is BancoBench.h's.
#include "BancoBench.h"
#include "frmControleMesa.h"

int main(int argc, char** argv)
{
    return MainConsultasBench(argc, argv, {{QStringLiteral("MapaMesas/mapa"), TConsultaMapa::SQL(), "celulas",
                                            [](const AmbienteBench& a) {
                                                return QList<QPair<QString, QVariant>>{
                                                    {QStringLiteral("flag_tx_servico"), true},
                                                    {QStringLiteral("emp"), a.empresa}};
                                            }}});
}
