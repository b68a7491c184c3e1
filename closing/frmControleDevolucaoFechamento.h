#pragma once
// Where the money of a return goes ("Finalizar devolução"): a credit on the customer's account or a
// refund from the register, with a note. It writes nothing: confirmed, Tag is 1 and the caller reads
// id_cliente, the choice and the note.
#include <frmModelo.h>

#include <Decimal.h>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

class TfrmControleDevolucaoFechamento : public TfrmModelo {
    Q_OBJECT
public:
    TfrmControleDevolucaoFechamento(QWidget* sender, const plat::Decimal& valor_dev, int id_cliente);
    ~TfrmControleDevolucaoFechamento() override;

    int id_cliente = 0;
    plat::Decimal valor;

    QRadioButton* rbCliente;  // "Crédito ao Cliente"
    QRadioButton* rbCaixa;    // "Caixa"
    QLineEdit* edCodCliente;
    QPushButton* btBuscaCliente;
    QLabel* lbCliente;
    QLabel* lbValor;
    QPlainTextEdit* meObservacao;
    QPushButton* btConfirma;
    QPushButton* btCancelar;

    void edCodClienteExit();
    void btBuscaClienteClick();
    void btConfirmaClick();
};
