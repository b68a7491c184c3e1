/*
 * Names and titles the customer-group list dialog, without adding controls of its own.
 */
#include "frmConsGrupoCliente.h"

TfrmConsGrupoCliente::TfrmConsGrupoCliente(QWidget* parent) : plat::TDialogo(parent)
{
    setObjectName(QStringLiteral("frmConsGrupoCliente"));
    setWindowTitle(QStringLiteral("Grupo de Clientes"));
}
