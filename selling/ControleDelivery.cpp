#include "ControleDelivery.h"

#include "ModuloProvisorio.h"
#include "frmMenu.h"

namespace {
IControleDelivery* g_desk = nullptr;
}

IControleDelivery* ControleDelivery()
{
    return g_desk;
}

IControleDelivery* DefinirControleDelivery(IControleDelivery* desk)
{
    IControleDelivery* anterior = g_desk;
    g_desk = desk;
    return anterior;
}

// Both arguments are ignored, so both modes meet the same checks.
void TControleDeliveryProvisorio::Abrir(QWidget*, const QString&)
{
    VerificarDireitoUsuario(QStringLiteral("b_acesso_venda_delivery"));
    frmMenu->VerificaCaixaAberto();
    RecusarModuloIndisponivel();
}
