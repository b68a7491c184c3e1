#pragma once
// The printer dialog of the printouts: the queue and the number of copies, before a report prints.
#include "Modal.h"

class QComboBox;
class QPushButton;
class QSpinBox;

class TfrmEscolhaImpressora : public plat::TDialogo {
    Q_OBJECT
public:
    // The installed queues, the one given (or the default one) chosen.
    TfrmEscolhaImpressora(const QString& impressora, int copias, QWidget* parent = nullptr);

    QComboBox* cbImpressora = nullptr;
    QSpinBox* edCopias = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancelar = nullptr;

    // What was chosen, read once it is confirmed.
    QString impressora;
    int copias = 1;

    // Without any queue installed there is nothing to choose: the operator is told and it stays open.
    void btnOkClick();
};
