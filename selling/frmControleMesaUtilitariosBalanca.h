#pragma once
// "Testar Balança": one reading of the terminal's checkout scale with the reply shown as it came.
#include <frmModelo.h>

#include <memory>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class TVOZaBAL;

class TfrmControleMesaUtilitariosBalanca : public TfrmModelo {
    Q_OBJECT
public:
    // Sets the scale up from the terminal's settings; a missing, non-numeric or refused setting is named
    // in a message and the test does not open (silent abort).
    explicit TfrmControleMesaUtilitariosBalanca(QWidget* owner);
    ~TfrmControleMesaUtilitariosBalanca() override;

    std::unique_ptr<TVOZaBAL> VOZaBAL1;
    int ItimeOutBalanca = 0;  // milliseconds

    QLabel* sttPeso;
    QLabel* sttResposta;
    QPlainTextEdit* Memo1;
    QPushButton* btBalancaLerPeso;
    QPushButton* btCancelar;

    // One reading: the weight, the reply made readable and the result's message; an error is shown
    // with the details.
    void btBalancaLerPesoClick();
};
