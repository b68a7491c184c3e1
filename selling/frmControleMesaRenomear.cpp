#include "frmControleMesaRenomear.h"

#include "ModuloProvisorio.h"

TfrmControleMesaRenomear::TfrmControleMesaRenomear(QWidget* Sender, int id_venda_)
    : plat::TDialogo(Sender), id_venda(id_venda_)
{
    setObjectName(QStringLiteral("frmControleMesaRenomear"));
    setWindowTitle(QStringLiteral("Controle de mesa - Renomear"));
    RecusarModuloIndisponivel();
}
