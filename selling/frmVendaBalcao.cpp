#include "frmVendaBalcao.h"

#include "ModuloProvisorio.h"
#include "frmMenu.h"

namespace {
void verificarBalcao()
{
    VerificarDireitoUsuario(QStringLiteral("b_acesso_venda_balcao"));
    frmMenu->VerificaCaixaAberto();
    RecusarModuloIndisponivel();
}
}  // namespace

TfrmVendaBalcao::TfrmVendaBalcao(QWidget* Sender) : plat::TDialogo(Sender)
{
    setObjectName(QStringLiteral("frmVendaBalcao"));
    verificarBalcao();
}

TfrmVendaBalcaoTouch::TfrmVendaBalcaoTouch(QWidget* Sender) : plat::TDialogo(Sender)
{
    setObjectName(QStringLiteral("frmVendaBalcaoTouch"));
    verificarBalcao();
}
