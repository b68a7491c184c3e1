#pragma once
// A receivable recorded by hand ("INCLUSÃO CONTAS A RECEBER"): an amount a customer owes, split into
// instalments that become one receivable each, with a closed counter sale of the same value and the
// debit on the customer's account, all written by "Gerar" in one transaction.
#include <frmModelo.h>

#include <Decimal.h>

#include <QDate>
#include <QList>
#include <QString>

class QComboBox;
class QDateEdit;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

class TfrmContasareceberinclusao : public TfrmModelo {
    Q_OBJECT
public:
    explicit TfrmContasareceberinclusao(QWidget* sender);
    ~TfrmContasareceberinclusao() override;

    int cod_cliente = 0;
    int cod_conta = 0;
    // The receivables and the sale the last "Gerar" wrote.
    QList<int> contas_geradas;
    int id_venda_gerada = 0;

    QDateEdit* edEmissao;
    QLineEdit* edCodCliente;
    QPushButton* btBuscaCliente;
    QLabel* lbCliente;
    QLineEdit* edNota;
    QLineEdit* edHistorico;
    QLineEdit* edValorNota;
    QComboBox* cbEspecie;
    QDateEdit* edVencimento;
    QLineEdit* edCodConta;
    QPushButton* btBuscaConta;
    QLabel* lbConta;
    QLineEdit* edQtdPrestacoes;
    QPushButton* btGerarParcelas;
    QTableWidget* grdParcelas;  // Vencimento, Documento, Espécie, Histórico, Valor
    QPushButton* btConfirma;
    QPushButton* btCancelar;

    void edCodClienteExit();
    void btBuscaClienteClick();
    void edCodContaExit();
    void btBuscaContaClick();
    void btGerarParcelasClick();

    // The due date of instalment k (from 1): the first due date, a month more per instalment, on the
    // last day of a shorter month.
    static QDate VencimentoParcela(const QDate& primeiro, int k);

protected:
    bool FormKeyDown(QWidget* campo, QKeyEvent* e);

private:
    void mostrarParcelas();
};
