#pragma once
// "Informe os valores": the amount the cashier counted for one payment form. Enter or "Confirma"
// takes the typed amount once and closes; the caller reads valor_acumulado when Tag is 1.
#include <frmModelo.h>

#include <Decimal.h>

class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;

class TfrmCaixaDigitaValor : public TfrmModelo {
    Q_OBJECT
public:
    TfrmCaixaDigitaValor(QWidget* sender, const QString& descricao_forma);

    plat::Decimal valor_acumulado;

    QLabel* lbForma;
    QLabel* lbValorAcumulado;
    QLineEdit* edValor;
    QPushButton* btConfirma;
    QPushButton* btCancelar;

    // Enter in the amount: adds it, shows the sum, empties the edit and confirms.
    bool edValorKeyDown(QKeyEvent* e);
    void btConfirmaClick();
    void btCancelaClick();

private:
    void acumular();
    bool Confirmar_ = false;
};
