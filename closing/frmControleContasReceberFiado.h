#pragma once
// The store-credit receivables per customer ("Contas a Receber - Pendentes"): the customers with
// receivables in a period, the chosen customer's receivables with ticks, their payment, a receivable
// added by hand and the report of receivables and payments. The creation asks the supervisor prompt
// for b_acesso_cpagar_creceber and is cancelled (silent abort) when nobody confirms.
#include <FormulariosPDV.h>
#include <frmModelo.h>

#include <Decimal.h>

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace plat {
class Consulta;
class TRelatorio;
}

struct TClienteFiado {
    int cli_001 = 0;
    QString cli_002;
    plat::Decimal limite_credito;
    plat::Decimal saldo_atual;
    int situacao = 3;  // 1 "Em débito", 2 "Com crédito", 3 "Normal"
};

struct TReceberFiado {
    bool selecao = false;
    int id_creceber = 0;
    QDate data_vencimento;
    int id_venda = 0;
    plat::Decimal valor_nota;
    plat::Decimal valor;
    plat::Decimal valor_pago;
    QString especie_desc;
    int id_situacao = 0;
    QString tipo_venda;
    QString descricao;
    QDateTime data_pagamento;
    QDateTime data;
    plat::Decimal valor_juros;
};

class TfrmControleContasReceberFiado : public TfrmModelo {
    Q_OBJECT
public:
    explicit TfrmControleContasReceberFiado(QWidget* sender);
    ~TfrmControleContasReceberFiado() override;

    int id_usuario_contas_pagar = 0;
    plat::Decimal valor_total_selecionado;
    QList<TClienteFiado> qrClientesFiado;
    int clienteAtual = -1;
    QList<TReceberFiado> qrCReceberFiado;

    QLineEdit* edCliente;
    QComboBox* cbData;      // "Lançamento", "Vencimento", "Pagamento"
    QDateEdit* edInicio;
    QDateEdit* edFim;
    QComboBox* cbSituacao;  // "Todos", "Pendente", "Pago", "Cancelado"
    QPushButton* btPesquisar;
    QTableWidget* grdClientes;
    QTableWidget* grdContas;
    QLabel* lbTotalSelecionado;
    QPushButton* btPagamento;
    QPushButton* btRelatorio;
    QPushButton* btIncluir;

    void FormShow() override;
    void btPesquisarClick();
    // Makes the customer of that row current and reopens its receivables.
    void selecionarCliente(int linha);
    // A tick of the receivable list, and the total of the ticked ones.
    void marcarConta(int linha, bool marcada);
    void btPagamentoClick();
    void btIncluirClick();
    void btRelatorioClick();
    plat::TRelatorio repCReceberFiado() const;

    // The period a new screen starts with: from the earlier of today and the earliest pending due
    // date to the later of today + 30 days and the latest; with nothing pending, the first of this
    // month to today + 30 days.
    static void PeriodoPadrao(const QDate& hoje, const QDate& primeiro_pendente, const QDate& ultimo_pendente,
                              QDate& inicio, QDate& fim);

    // The customer list's text for a date column ("Data:" 0 to 2), with or without the situation
    // and the name conditions; its values are bound by name (:emp, :inicio, :fim, :situacao, :nome).
    static QString SQLClientes(int coluna_data, bool com_situacao, bool com_nome);
    // The conditions on the receivables (alias c) that both lists and the report add.
    static QString Condicoes(int coluna_data, bool com_situacao);

private:
    QString condicoes() const;
    void vincular(plat::Consulta& q) const;
    void abrirContas();
    void preencherClientes();
    void preencherContas();
    void grdContasChanged(int linha, int coluna);

    bool m_preenchendo = false;
};

// The ribbon's "CONTAS A RECEBER" and the PDV's customer payments: the screen modally, freed when it
// closes; a refused creation ends quietly.
void ExecutarControleContasReceberFiado(QWidget* owner);

// The screen as the PDV opens it for a customer's payment.
class TControleContasReceberFiadoPDV : public pdv::IControleContasReceberFiado {
public:
    void Abrir(QWidget* owner) override { ExecutarControleContasReceberFiado(owner); }
};
