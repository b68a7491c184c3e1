#pragma once
// The customer-group record form. Created at program entry and kept for the whole run; its screen comes with its
// own module.
#include <Modal.h>

class TfrmDetalheGrupoCliente : public plat::TDialogo {
    Q_OBJECT
public:
    explicit TfrmDetalheGrupoCliente(QWidget* parent = nullptr);
};
