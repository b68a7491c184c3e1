/*
 * Builds a top-level window that stays off the screen and accepts a bill request without acting on
 * it.
 */
#include "frmControleMesaRelatorios.h"

#include <QLabel>
#include <QVBoxLayout>

TfrmControleMesaRelatorios::TfrmControleMesaRelatorios(QWidget* owner) : QWidget(owner, Qt::Window)
{
    setObjectName(QStringLiteral("frmControleMesaRelatorios"));
    // This attribute keeps the window off the screen even if something calls show() on it, which
    // hide() alone would not do.
    setAttribute(Qt::WA_DontShowOnScreen);
    auto* layout = new QVBoxLayout(this);
    lbAviso = new QLabel(QStringLiteral("Form utilizado apenas para impressão de relatorios de  vendas mesa/comanda"), this);
    layout->addWidget(lbAviso);
    hide();
}

void TfrmControleMesaRelatorios::ImprimeVenda(int id_venda, bool pre_visualizar, bool isDezPOrCento,
                                              bool imprimeresumido, const QString& Observacao)
{
    Q_UNUSED(id_venda);
    Q_UNUSED(pre_visualizar);
    Q_UNUSED(isDezPOrCento);
    Q_UNUSED(imprimeresumido);
    Q_UNUSED(Observacao);
}
