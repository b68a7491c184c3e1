/*
 * Gives the customer-group record dialog its object name and window title.
 */
#include "frmDetalheGrupoCliente.h"

TfrmDetalheGrupoCliente::TfrmDetalheGrupoCliente(QWidget* parent) : plat::TDialogo(parent)
{
    setObjectName(QStringLiteral("frmDetalheGrupoCliente"));
    setWindowTitle(QStringLiteral("Grupo de Cliente"));
}
