#pragma once
// The counter sale screens, keyboard and touch. Not written yet: they make their entry checks (the
// counter right, an open cash register) and say the module is not available.
#include <Modal.h>

class TfrmVendaBalcao : public plat::TDialogo {
    Q_OBJECT
public:
    explicit TfrmVendaBalcao(QWidget* Sender);
};

class TfrmVendaBalcaoTouch : public plat::TDialogo {
    Q_OBJECT
public:
    explicit TfrmVendaBalcaoTouch(QWidget* Sender);
};
