#pragma once
// The item actions of the counter screens (keyboard and touch): cancellation, discount, note and
// add-ons of a line already entered, through the item-actions dialog.
#include "VendaBalcao.h"

#include <QString>

#include <functional>

class QWidget;

namespace balcao {

// Runs one item action (a TfrmControleMesaItensAcoes mode) on the counter sale `id_venda`: its checks
// (a sale without items, a discount the settings forbid), refused through `recusar`, which does not
// return; the supervisor's password a cancellation may need (refused: the command ends); the dialog;
// then the sale's total again. The caller reloads the sale afterwards.
void ExecutarAcaoItem(QWidget* dono, int id_venda, bool tem_itens, int modo, const TConfigBalcao& cfg,
                      const std::function<void(const QString&)>& recusar);

}  // namespace balcao
