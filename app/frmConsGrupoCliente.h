#pragma once
// The customer-group list form. Created at program entry and kept for the whole run; its screen comes with its
// own module.
#include <Modal.h>

class TfrmConsGrupoCliente : public plat::TDialogo {
    Q_OBJECT
public:
    explicit TfrmConsGrupoCliente(QWidget* parent = nullptr);
};
