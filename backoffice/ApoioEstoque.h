#pragma once
// What the transfer and the adjustment share: their "ALERTA" box and the list of the company's
// active stock sectors.
#include <QString>

class QComboBox;
class QWidget;

namespace estoque {

// The message (caption "ALERTA", question icon), then the focus to the field when one is given.
void Alertar(const QString& texto, QWidget* campo);
// The company's active sectors, by number: the description shown, the number as the item's data.
void PreencherSetoresAtivos(QComboBox* combo);

}  // namespace estoque
