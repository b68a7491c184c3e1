#include "frmAtualizadorBanco.h"

TfrmAtualizadorBanco::TfrmAtualizadorBanco(QWidget* parent) : plat::TDialogo(parent)
{
    setObjectName(QStringLiteral("frmAtualizadorBanco"));
    setWindowTitle(QStringLiteral("Atualizar Banco de Dados"));
}
