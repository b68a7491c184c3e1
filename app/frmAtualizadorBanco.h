#pragma once
// The schema updater form. Created at program entry and kept for the whole run; its screen comes with its
// own module.
#include <Modal.h>

class TfrmAtualizadorBanco : public plat::TDialogo {
    Q_OBJECT
public:
    explicit TfrmAtualizadorBanco(QWidget* parent = nullptr);
};
