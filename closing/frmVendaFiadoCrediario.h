#pragma once
// The instalments of an on-account sale ("Controle a receber / Crediário"): the part the customer's
// positive balance covers, then the rest split by a payment condition into instalments the user may
// still edit. It writes nothing: confirmed, Tag is 1 and the caller reads id_cliente and
// cdsParcelasFiado (the balance row is no receivable).
#include "ParcelasPagamento.h"

#include <frmModelo.h>

#include <Decimal.h>

#include <QDate>
#include <QList>
#include <QString>

class QComboBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace apoio {
class TTeclasJanela;
}

struct TCondicaoPagamentoFiado {
    int id_condicaopagamento = 0;
    QString descricao;
    int periodicidade_inicio = 0;  // the day of the month instalments fall due; 0: each row's days
};

class TfrmVendaFiadoCrediario : public TfrmModelo {
    Q_OBJECT
public:
    // condicao_pagamento: the closing already chose a condition of more than one instalment, whose id
    // is id_condicaoPagamento; it is then the one selected.
    TfrmVendaFiadoCrediario(QWidget* sender, int id_venda, int id_cliente, const plat::Decimal& valor_fiado,
                            bool condicao_pagamento, int id_condicaoPagamento);
    ~TfrmVendaFiadoCrediario() override;

    int id_venda = 0;
    int id_cliente = 0;
    plat::Decimal valor_fiado;
    plat::Decimal valor_parcela_saldo;  // the balance row's value

    QList<TParcelaFiado> cdsParcelasFiado;
    // The company's active conditions; a due day typed here stays in memory only.
    QList<TCondicaoPagamentoFiado> cdsCondicaoPagamento;

    // "Valor das parcelas": the sum of the rows (0 for none).
    plat::Decimal total() const;

    QLineEdit* edCodCliente;
    QPushButton* btBuscaCliente;
    QLabel* lbCliente;
    QLineEdit* edLancamento;
    QLineEdit* edVenda;
    QLineEdit* edDocumento;
    QLineEdit* edValorCrediario;
    QComboBox* cbCondicaoPag;
    QLineEdit* edDiaVencimento;
    QPushButton* btGeraParcelas;
    QTableWidget* grdParcelas;
    QLabel* lbTotal;
    QPushButton* btCancelar;
    QPushButton* btConfirmar;

    // Empties the list and appends the balance row for the customer known now; valor_contas is what
    // is left for instalments.
    void geraParcelaSaldo(plat::Decimal& valor_contas);
    void btGeraParcelasClick();
    void btConfirmaClick();
    void btCancelarClick();
    // Leaving the customer code: the lookup, then the balance row of the customer found.
    void edCodClienteExit();
    void btBuscaClienteClick();
    // A grid edit of one row, as the grid posts it; the balance row keeps its value.
    void alterarParcela(int linha, const QDate& vencimento, const plat::Decimal& valor);
    // The selected condition (-1 when the list is empty) and its due day.
    int condicaoAtual() const;
    int diaVencimento() const;

    // The split: the amount in n instalments of amount / n to the cent (halves to even), the
    // difference on the last (n below 1 counts as 1 for the division).
    static QList<plat::Decimal> ValoresParcelas(const plat::Decimal& valor, int n);
    // The due dates from today: with a due day (above 0), that day of this month or, once past, of
    // the next, stepping a month per instalment; without one, today plus each row's days.
    static QList<QDate> Vencimentos(const QDate& hoje, int dia_vencimento, const QList<int>& dias_prazo);

protected:
    bool FormKeyDown(QWidget* campo, QKeyEvent* e);

private:
    void abrirCondicoes();
    void carregarVenda();
    void selecionarCondicao(int id_condicaopagamento);
    void cbCondicaoPagChange();
    void edDiaVencimentoChange();
    void edCodClienteChange();
    void grdParcelasChanged(int linha, int coluna);
    void preencherGrade();

    bool m_preenchendo = false;
    apoio::TTeclasJanela* m_teclas = nullptr;
};
