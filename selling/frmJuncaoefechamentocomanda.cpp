#include "frmJuncaoefechamentocomanda.h"

#include "ModuloProvisorio.h"
#include "frmMenu.h"

TfrmJuncaoefechamentocomanda::TfrmJuncaoefechamentocomanda(QWidget* sender) : plat::TDialogo(sender)
{
    setObjectName(QStringLiteral("frmJuncaoefechamentocomanda"));
    VerificarDireitoUsuario(QStringLiteral("b_acesso_venda_comanda"));
    frmMenu->VerificaCaixaAberto();
    RecusarModuloIndisponivel();
}
