#pragma once
// The payables list ("Contas a Pagar"): the instalments filtered by date, text, situation, supplier
// and account, with ticks; bills included, one open instalment edited, instalments cancelled, the
// report, and the payment and reversal of the ticked ones. The creation asks the supervisor prompt
// for b_acesso_cpagar_creceber and is cancelled (silent abort) when nobody confirms; that user is
// the user of everything done from here.
#include "ContasPagar.h"

#include <frmModelo.h>

#include <Decimal.h>

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include <memory>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;
class TCodigoComBusca;
class TFiltroContasPagarTela;

namespace plat {
class TRelatorio;
}

struct TContaPagarLinha {
    bool selecao = false;
    int id_cpagar = 0;
    QDateTime data;
    QDate data_vencimento;
    QString fornecedor;
    QString descricao;
    QString conta_desc;
    int nota = 0;
    QString documento;
    int especie = 0;
    plat::Decimal valor;
    plat::Decimal valor_pago;
    int id_situacao = 0;
    int cod_status_pag = 0;
    int id_caixa = 0;
    QDateTime data_pagamento;
    QString usuario_pagamento;
    QDateTime data_cancelamento;
    QString usuario_cancelamento;
};

class TfrmControleContasPagar : public TfrmModelo {
    Q_OBJECT
public:
    explicit TfrmControleContasPagar(QWidget* sender);
    ~TfrmControleContasPagar() override;

    int id_usuario_contas_pagar = 0;
    QList<TContaPagarLinha> qrContasPagar;

    QRadioButton* rbTodasDatas;
    QRadioButton* rbIntervalo;
    QComboBox* cbFiltrarPor;  // "Lançamento", "Vencimento", "Pagamento", "Cancelamento"
    QDateEdit* edInicio;
    QDateEdit* edFim;
    QComboBox* cbCampoTexto;  // "Nota", "Documento", "Histórico"
    QLineEdit* edTexto;
    QComboBox* cbSituacao;    // "Não Pagas", "Vencidas", "Pagas", "Canceladas", "Todas"
    QLineEdit* edFornecedor;
    QLabel* lbFornecedor;
    QLineEdit* edConta;
    QLabel* lbConta;
    TCodigoComBusca* buscaFornecedor;
    TCodigoComBusca* buscaConta;
    QPushButton* btFiltrar;
    QTableWidget* grdContas;
    QLabel* lbDataPagamento;
    QLabel* lbValorPago;
    QLabel* lbResponsavelPagamento;
    QLabel* lbDataCancelamento;
    QLabel* lbResponsavelCancelamento;
    QPushButton* btIncluir;
    QPushButton* btAlterar;
    QPushButton* btCancelar;
    QPushButton* btRelatorio;
    QPushButton* btPagamento;
    QPushButton* btEstorno;
    QPushButton* btSair;

    void FormShow() override;
    cpagar::TFiltroContasPagar Filtro() const;
    void btFiltrarClick();
    void marcar(int linha, bool marcada);

    // The ticked ids in list order, and whether any of them has that id_situacao.
    QList<int> RegistrosSelecionados() const;
    bool ContemStatus(const QList<int>& Registros, int id_status) const;
    bool ContemPago(const QList<int>& Registros) const { return ContemStatus(Registros, 7); }
    bool ContemNaoPago(const QList<int>& Registros) const { return ContemStatus(Registros, 4); }
    bool ContemCancelado(const QList<int>& Registros) const { return ContemStatus(Registros, 2); }

    void btIncluirClick();
    void btAlterarClick();
    void btCancelarClick();
    void btRelatorioClick();
    void btPagamentoClick();
    void btEstornoClick();
    plat::TRelatorio repContasPagar() const;

private:
    void preencher();
    void mostrarDetalhes(int linha);
    bool m_preenchendo = false;
    std::unique_ptr<TFiltroContasPagarTela> m_filtro;
};

// The ribbon's "CONTAS A PAGAR" and "RELATÓRIO DE CONTAS A PAGAR": the list modally, freed when it
// closes; a refused creation ends quietly.
void ExecutarControleContasPagar(QWidget* owner);
