#pragma once
// "Controle de mesa - Renomear": the label of an open table or tab sale (venda.ven_027, at most 200
// characters), shown after the number on the table screens. It sets no Tag; the caller refreshes.
#include <frmModelo.h>

class QLabel;
class QLineEdit;
class QPushButton;

class TfrmControleMesaRenomear : public TfrmModelo {
    Q_OBJECT
public:
    TfrmControleMesaRenomear(QWidget* Sender, int id_venda);

    static constexpr int TamanhoTitulo = 200;

    QLabel* lbMesa;
    QLabel* lbValor;
    QLabel* lbStatus;
    QLineEdit* edTitulo;
    QPushButton* btSalvar;
    QPushButton* btCancelar;

    void FormShow() override;
    // Writes the trimmed label and closes; a database error leaves the dialog open.
    void btSalvarClick();
    void btCancelarClick();

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    int id_venda = 0;
};
