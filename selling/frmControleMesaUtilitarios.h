#pragma once
// The utilities menu of the table screen (scale, fiscal printer, SAT, drawer, withdrawal and supply,
// reprint). Not written yet: it says so and cancels its own creation.
#include <Modal.h>

class TfrmControleMesaUtilitarios : public plat::TDialogo {
    Q_OBJECT
public:
    explicit TfrmControleMesaUtilitarios(QWidget* owner);
};
