#pragma once
// The advance payments of an open table, tab or delivery sale ("Controle Mesa - Pagamento
// Antecipado"): the active ones with the sale's value and their total, a new payment and the reversal
// of the selected one. A supervisor holding the advance right confirms its opening and is the
// responsible user of what it records.
#include "PagamentoAntecipado.h"

#include <frmModelo.h>

#include <Decimal.h>

#include <QDateTime>
#include <QList>
#include <QString>

class QLabel;
class QPushButton;
class QTableWidget;

namespace fechamento {

// One row of qrPagamentoAntecipado.
struct TLinhaPagamentoAntecipado {
    int id_venda_pag_antecipado = 0;
    int id_venda = 0;
    int id_formapgto = 0;
    plat::Decimal valor;
    QString observacao;  // the first 100 characters
    QDateTime data_hora;
    QString descricao_forma_pagamento;
    QString responsavel;
};

class TfrmControleMesaPagamentoAntecipado : public TfrmModelo {
    Q_OBJECT
public:
    // Asks for the supervisor first: not confirmed, the creation is cancelled (silent abort).
    TfrmControleMesaPagamentoAntecipado(QWidget* sender, int id_venda, bool modo_touch);
    ~TfrmControleMesaPagamentoAntecipado() override;

    int id_venda = 0;
    int id_usuario = 0;  // the supervisor who confirmed
    QString mesa_comanda;
    plat::Decimal valor_venda;
    plat::Decimal valor_antecipado;
    bool modo_touch = false;

    // The sale's active advance payments, by key.
    QList<TLinhaPagamentoAntecipado> qrPagamentoAntecipado;

    QLabel* lbMesa;
    QLabel* lbValorVenda;
    QLabel* lbTotalAntecipado;
    QTableWidget* grdPagamentos;
    QPushButton* btNovo;
    QPushButton* btExcluir;
    QPushButton* btSair;

    // Reloads valor_antecipado and both totals on screen.
    void AtualizaSoma();
    // Reads the list again (the selection stays on the same row number when it can).
    void AtualizaLista();
    // The row "Excluir" reverses: the grid's current one; -1 when the list is empty.
    int linhaSelecionada() const;

    void btNovoClick();
    void btExcluirClick();
    void btSairClick();

private:
    void lerVenda();
};

// The list as the table screens open it.
class TPagamentoAntecipadoMapa : public IPagamentoAntecipado {
public:
    void Abrir(QWidget* owner, int id_venda, bool modo_touch) override;
};

}  // namespace fechamento
