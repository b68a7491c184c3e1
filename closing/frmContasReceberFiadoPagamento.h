#pragma once
// Receiving money for one or more store-credit receivables of a customer ("Contas a Receber -
// Crediário - Pagamento"): each receivable's late interest, discount, addition and the amount paid
// now; the confirmation books every payment with its cash entry and the customer's credit in one
// transaction, then prints the receipt. Tag is 1 after a confirmed payment.
#include <frmModelo.h>

#include <Decimal.h>

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

class QComboBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace plat {
class Conexao;
class TRelatorio;
}

// One receivable of the working list, as the grid shows it.
struct TContaReceberFiado {
    int id_creceber = 0;
    int nota = 0;
    QString tipo_venda;  // "Mesa", "Balcão", … "Outro"
    QDate data_vencimento;
    int dias_vencimento = 0;   // 0 when not yet due
    int meses_vencimento = 0;  // whole months from the due date to yesterday
    plat::Decimal valor;
    plat::Decimal valor_pago_db;  // paid before, the active payments
    plat::Decimal valor_desconto;
    plat::Decimal valor_acrescimo;
    plat::Decimal taxa_juros;
    plat::Decimal valor_juros;
    plat::Decimal valor_restante_calc;
    plat::Decimal valor_pago;  // paid now
    int id_conta = 0;
    int id_usuario_pagamento = 0;
    QString descricao;
    QDateTime data_pagamento;
    QString documento;
    int id_cliente = 0;
    // As read: the confirmation refuses a receivable that another terminal changed meanwhile.
    int situacao_lida = 0;
    int pagamentos_lidos = 0;
};

// Books the payments of the list on the connection, in one transaction: a payment row, the
// receivable's new state, the cash entry in the register and the customer's credit for each row paid
// above 0. The receivables are locked in key order first; when one is no longer pending or its active
// payments are not those read, nothing is written and the result is false. A register closed
// meanwhile raises ECaixaNaoAberto, with nothing written.
bool GravarPagamentosFiado(plat::Conexao& c, const QList<TContaReceberFiado>& contas, int id_empresa, int id_caixa,
                           int id_formapgto, int id_usuario, const QString& observacao);

struct TClienteRecibo {
    QString nome, endereco, bairro, cidade, telefone, cpf;
};

class TfrmContasReceberFiadoPagamento : public TfrmModelo {
    Q_OBJECT
public:
    // ItensSelecionados: receivables (id_creceber) of one customer. An empty selection says so and
    // cancels the creation (silent abort).
    TfrmContasReceberFiadoPagamento(QWidget* sender, const QList<int>& ItensSelecionados, int id_usuario_pagamento);
    ~TfrmContasReceberFiadoPagamento() override;

    // The editable fields of a row.
    enum class Campo { Desconto, Acrescimo, TaxaJuros, Pagamento };

    QList<int> itens;
    int id_usuario_contas_pagar = 0;
    int tipo_calculo_juros = 0;
    bool impressora_modo_pos = false;
    QList<TContaReceberFiado> cdsCReceberFiado;
    TClienteRecibo cliente;

    QTableWidget* grdContas;
    QLabel* lbTotais;
    QLineEdit* edValorPagamentoCaixa;
    QComboBox* cbFormaPagamento;
    QLineEdit* meObservacao;
    QPushButton* btConfirma;
    QPushButton* btCancelar;

    // Totals of the list ("Valores totais").
    plat::Decimal totalValor() const;
    plat::Decimal totalPago() const;  // sum of the payments now ("total_pago")
    plat::Decimal totalRestante() const;

    // A typed value of a row, as the grid posts it: negative or empty values become 0, the row is
    // calculated again and the amount received becomes the sum of the payments.
    void alterarConta(int linha, Campo campo, const plat::Decimal& valor);
    void edValorPagamentoCaixaEnter();
    void edValorPagamentoCaixaExit();
    void btConfirmaClick();
    void btCancelarClick();

    // The POS receipt, as tag text, for the payment moment given.
    QString TextoReciboPOS(const QDateTime& data_pagamento) const;
    plat::TRelatorio repReciboPagamento(const QDateTime& data_pagamento) const;

    // The late interest: type 1 a flat rate once overdue; type 2 the rate compounded per whole month
    // overdue; any other type none. Rounded to the cent.
    static plat::Decimal CalcularJuros(int tipo_calculo_juros, const plat::Decimal& valor, const plat::Decimal& taxa_juros,
                                       int dias_vencimento, int meses_vencimento);
    // Whole months overdue on `hoje`: 0 unless today is after the due date; otherwise the months of
    // the interval from the due date to yesterday.
    static int MesesVencimento(const QDate& vencimento, const QDate& hoje);
    // The row calculation: interest, remainder and, while the payment followed the remainder, the
    // payment with it.
    static void CalcularLinha(TContaReceberFiado& conta, int tipo_calculo_juros);

protected:
    bool FormKeyDown(QWidget* campo, QKeyEvent* e);
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void carregarContas();
    void carregarCliente();
    void preencherGrade();
    void grdContasChanged(int linha, int coluna);
    void imprimirRecibo(const QDateTime& data_pagamento);

    bool flag_calculando = false;
    bool m_preenchendo = false;
};
