#pragma once
// The PDV sale screen of shops. Not written yet: it makes its entry checks (the PDV right, an open
// cash register) and says the module is not available.
#include <Modal.h>

class TfrmPDV : public plat::TDialogo {
    Q_OBJECT
public:
    explicit TfrmPDV(QWidget* Sender);
};
