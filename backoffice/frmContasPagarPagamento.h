#pragma once
// The payment of ticked open instalments ("Contas a Pagar - Pagamento"): per instalment its discount,
// interest and amount paid, its payment date, history and account; the money out of the open cash
// register (with a payment form) or of a bank account. "Confirma" pays them all in one transaction
// (Tag 1); "Cancelar" writes nothing.
#include "ContasPagar.h"

#include <frmModelo.h>

#include <Decimal.h>

#include <QDate>
#include <QList>
#include <QString>

class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;
class TCodigoComBusca;
class TEdicaoNumero;

struct TContaPagamentoLinha {
    cpagar::TPagamentoConta pagamento;
    int nota = 0;
    QString documento;
    QString nome_fornecedor;
    QString conta_desc;
    QDate data_vencimento;
};

class TfrmContasPagarPagamento : public TfrmModelo {
    Q_OBJECT
public:
    enum class Campo { Desconto, Acrescimo, ValorPago };

    TfrmContasPagarPagamento(QWidget* sender, const QList<int>& ItensSelecionados, int id_usuario_pagamento);
    ~TfrmContasPagarPagamento() override;

    int id_usuario_pagamento = 0;
    QList<TContaPagamentoLinha> cdsContasPagar;
    QList<int> formasPagamento;  // for_001 by the choice's index

    QTableWidget* grdContas;
    QDateEdit* edDataPagamento;
    QLineEdit* edHistorico;
    QLineEdit* edConta;
    QLabel* lbConta;
    TCodigoComBusca* buscaConta;
    QLabel* lbTotalValor;
    QLabel* lbTotalDesconto;
    QLabel* lbTotalAcrescimo;
    QLabel* lbTotalPago;
    QRadioButton* rbContaBancaria;
    QRadioButton* rbCaixa;
    QLineEdit* edContaCorrente;
    QLabel* lbContaCorrente;
    TCodigoComBusca* buscaContaCorrente;
    TEdicaoNumero* edValorBanco;
    TEdicaoNumero* edValorCaixa;
    QComboBox* cbFormaPagamento;
    QPlainTextEdit* meObservacao;
    QPushButton* btConfirma;
    QPushButton* btCancelar;

    // A money field of a row typed: false (after "Valor inválido!") when refused.
    bool alterarConta(int linha, Campo campo, const plat::Decimal& valor);
    // The current row's account changed ("Dados da conta"): false, after the message, when refused.
    bool alterarContaLinha(int linha, const QString& codigo);
    plat::Decimal totalPago() const;
    // "Conta bancária" or "Caixa": the enabled value gets the total when it is not above 0.
    void origemMudou();
    void btConfirmaClick();

protected:
    // Entering a payment value that is not above 0 fills it with the total to pay.
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void preencher();
    void mostrarTotais();
    void linhaAtual(int linha);
    void gradeMudou(int linha, int coluna);
    bool m_preenchendo = false;
    int m_linha = -1;
};
