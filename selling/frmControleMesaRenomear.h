#pragma once
// The rename dialog of a table or tab sale (its title, venda.ven_027). Not written yet: it says so and
// cancels its own creation. It sets no Tag; the caller refreshes after it.
#include <Modal.h>

class TfrmControleMesaRenomear : public plat::TDialogo {
    Q_OBJECT
public:
    TfrmControleMesaRenomear(QWidget* Sender, int id_venda);

private:
    int id_venda = 0;
};
