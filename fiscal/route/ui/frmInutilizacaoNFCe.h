#pragma once
// The voiding of a range of NFC-e or NF-e numbers ("Inutilizacao de NFe / NFCe"): the boxes checked
// in order, then the voiding at the tax authority.
#include <Modal.h>

#include <QString>

class QLineEdit;
class QPushButton;

class TfrmInutilizacaoNFCe : public plat::TDialogo {
    Q_OBJECT
public:
    // "NFCE": the company's NFC-e series and model 65; anything else its NF-e series and 55.
    TfrmInutilizacaoNFCe(QWidget* owner, const QString& tipo_nota);

    void btnConfirmarClick();

    QLineEdit* edAno = nullptr;
    QLineEdit* edModelo = nullptr;
    QLineEdit* edSerie = nullptr;
    QLineEdit* edNroInicial = nullptr;
    QLineEdit* edNroFinal = nullptr;
    QLineEdit* edJustificativa = nullptr;
    QPushButton* btnConfirmar = nullptr;
    QPushButton* btnCancelar = nullptr;
};
