#pragma once
// The bank account: branch, number, bank and balance. The balance is written only when the user
// changes it; payments and reversals move it through the bank-movement routine.
#include "ModeloCadastroBackoffice.h"

class QComboBox;
class QLineEdit;

class TfrmDetalheContaCorrente : public TfrmModeloCadastroBackoffice {
    Q_OBJECT
public:
    // id_contacorrente 0: a new account.
    TfrmDetalheContaCorrente(QWidget* sender, int id_contacorrente);

    QLineEdit* edAgencia;
    QLineEdit* edConta;
    QComboBox* cbBanco;
    QLineEdit* edSaldo;
    QLineEdit* edObservacao;

protected:
    void NovoRegistro() override;
};
