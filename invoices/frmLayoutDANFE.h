#pragma once
// The layout the DANFE of an NF-e file prints in: portrait, landscape or simplified. "OK" confirms the
// choice, "Cancelar" prints nothing.
#include <Modal.h>

#include <vovConversao.h>

class QPushButton;
class QRadioButton;

class TfrmLayoutDANFE : public plat::TDialogo {
    Q_OBJECT
public:
    explicit TfrmLayoutDANFE(QWidget* dono = nullptr);

    QRadioButton* rbRetrato;
    QRadioButton* rbPaisagem;
    QRadioButton* rbSimplificado;
    QPushButton* btnOk;
    QPushButton* btnCancelar;

    TvovTipoImpressao Layout() const;
};

