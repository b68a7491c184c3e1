#pragma once
// The joining and closing of tabs (F9 on a tab). Not written yet: after its entry checks (the tab
// right, an open cash register) it says so and cancels its own creation.
#include <Modal.h>

class TfrmJuncaoefechamentocomanda : public plat::TDialogo {
    Q_OBJECT
public:
    explicit TfrmJuncaoefechamentocomanda(QWidget* sender);
};
