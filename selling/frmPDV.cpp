#include "frmPDV.h"

#include "ModuloProvisorio.h"
#include "frmMenu.h"

TfrmPDV::TfrmPDV(QWidget* Sender) : plat::TDialogo(Sender)
{
    setObjectName(QStringLiteral("frmPDV"));
    VerificarDireitoUsuario(QStringLiteral("b_acesso_venda_pdv"));
    frmMenu->VerificaCaixaAberto();
    RecusarModuloIndisponivel();
}
