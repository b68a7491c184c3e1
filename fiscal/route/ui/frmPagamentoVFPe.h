#pragma once
// The card data of one MF-e card payment, typed by the operator from the POS terminal's receipt when
// the validator has not got them: OK records them beside the payment's announcement, Cancelar records
// nothing. No field is required; the card's digits take at most 4 digits and the instalments 2.
#include <Decimal.h>
#include <Modal.h>

#include <QtGlobal>

class QLabel;
class QLineEdit;
class QPushButton;

class TfmPagamentoVFPe : public plat::TDialogo {
    Q_OBJECT
public:
    explicit TfmPagamentoVFPe(QWidget* owner = nullptr);

    QPushButton* btnOk = nullptr;
    QPushButton* btnCancelar = nullptr;
    QLineEdit* edCodigoAutorizacao = nullptr;
    QLineEdit* edFinanceira = nullptr;
    QLineEdit* edDocumento = nullptr;
    QLineEdit* edBinCartao = nullptr;
    QLineEdit* edParcelas = nullptr;

    // The announced payment (its RespostaPagamentoVFPe row) and the card amount.
    void Definir(qint64 respostaPagamentoVFPeID, const plat::Decimal& valor);

    // Records the typed card (instalments 1 when empty or not a number) and closes with OK.
    void btnOkClick();
    // Closes with Cancel, recording nothing.
    void btnCancelarClick();

    // The label above an edit.
    static QLabel* Rotulo(QLineEdit* edit);

private:
    qint64 RespostaPagamentoVFPeID = 0;
    plat::Decimal Valor;
};

// Shows the dialog modally for one announced payment; true when the operator confirmed it with OK.
// The route's status check asks for the card data through it (DefinirInformarCartaoVFPe: the
// program installs it, programa/Telas.cpp, and the tests).
bool InformarCartaoVFPe(qint64 RespostaPagamentoVFPeID, const plat::Decimal& Valor);
