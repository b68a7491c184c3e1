#include "frmControleMesaUtilitarios.h"

#include "ModuloProvisorio.h"

TfrmControleMesaUtilitarios::TfrmControleMesaUtilitarios(QWidget* owner) : plat::TDialogo(owner)
{
    setObjectName(QStringLiteral("frmControleMesaUtilitarios"));
    setWindowTitle(QStringLiteral("Utilitários"));
    RecusarModuloIndisponivel();
}
