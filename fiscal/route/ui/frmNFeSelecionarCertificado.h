#pragma once
// The picker of the NFC-e signing certificate: the certificates of the NF-e component's store that
// carry a CNPJ and a long serial number, one row each (serial, holder, CNPJ, end of validity,
// certifying authority). "Confirma" (only with a row listed) closes it confirmed; the caller then
// takes the serial of the row selected.
#include <Modal.h>

class QPushButton;
class QTableWidget;
class TVOZaNFe;

class TfrmNFeSelecionarCertificado : public plat::TDialogo {
    Q_OBJECT
public:
    // Reads the store through the component's signing base; its errors reach the caller.
    TfrmNFeSelecionarCertificado(QWidget* sender, TVOZaNFe& VOZaNFe);

    QTableWidget* StringGrid1;
    QPushButton* btnConfirma;
    QPushButton* btnCancelar;

    // Column 0 of the selected row; empty when nothing is listed.
    QString NumeroSerie() const;

    void btnConfirmaClick();
    void btnCancelarClick();
};
