// The touch screen's tile list (every table of the company with its sale on the floor, and the open
// tabs), as the screen reads it on every refresh: prepared with bound values on one connection,
// against every database named in the environment, so that histories of different sizes can be
// compared. The environment is BancoBench.h's.
#include "BancoBench.h"
#include "VendaTouch.h"

int main(int argc, char** argv)
{
    return MainConsultasBench(argc, argv, {{QStringLiteral("VendaTouch/tiles"), vendatouch::SqlVendaMesa(), "tiles",
                                            [](const AmbienteBench& a) {
                                                return QList<QPair<QString, QVariant>>{
                                                    {QStringLiteral("flag_tx_servico"), true},
                                                    {QStringLiteral("id_empresa"), a.empresa}};
                                            }}});
}
