#pragma once
// "Relatório de movimento de conta cliente": the credits and debits entered by hand in the customer
// accounts over a period, of one customer or of all.
#include <frmModelo.h>

class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;

class TfrmRelatorioMovimentoContaCliente : public TfrmModelo {
    Q_OBJECT
public:
    explicit TfrmRelatorioMovimentoContaCliente(QWidget* sender);

    QDateEdit* edInicio = nullptr;
    QDateEdit* edFim = nullptr;
    QLineEdit* edCliente = nullptr;
    QLabel* lbCliente = nullptr;
    QPushButton* btBuscaCliente = nullptr;
    QPushButton* btImprimir = nullptr;
    QPushButton* btSair = nullptr;

    int cod_cliente = 0;

    void btImprimirClick();
    void edClienteExit();
    void btBuscaClienteClick();
};
