#pragma once
// One statement transaction beside what may correspond to it ("Conciliação Bancária Detalhes"):
// money going out searches the payables, money coming in the receivable instalments, with the
// payables list's filters and, unless the situation is "Todas", the statement's amount. It writes
// nothing; "Associar" and "Incluir" have no action yet.
#include "ContasPagar.h"

#include <frmModelo.h>

#include <Decimal.h>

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
class Consulta;
}

// A statement amount as the detail screen shows it: "#,##0.00;(#,##0.00);Zero".
QString FormatoValorExtrato(const plat::Decimal& valor);

// The receivable instalments with the payables filter's conditions (same parameters as
// cpagar::VincularFiltro), the header's value compared with :valor_extrato when `comValor`.
QString SQLParcelasReceber(const cpagar::TFiltroContasPagar& filtro, bool comValor);
// The payables list's query with the amount compared with :valor_extrato when `comValor`.
QString SQLContasPagarExtrato(const cpagar::TFiltroContasPagar& filtro, bool comValor);

struct TCandidatoConciliacao {
    QDate vencimento;
    QString fornecedor;
    QString historico;
    QString conta;
    int nota = 0;
    QString documento;
    QString especie;
    plat::Decimal valor;
    int cod_status_pag = 0;
};

class TfrmConciliacaoBancariaDetalhes : public TfrmModelo {
    Q_OBJECT
public:
    explicit TfrmConciliacaoBancariaDetalhes(QWidget* owner);
    ~TfrmConciliacaoBancariaDetalhes() override;

    QString DOCUMENTO;
    QString DATA;
    QString TIPO;
    QString VALOR;
    QString DESCRICAO;
    bool IsCPagar = false;
    plat::Decimal valor_extrato;
    QList<TCandidatoConciliacao> candidatos;

    QLabel* lbDocumento;
    QLabel* lbData;
    QLabel* lbValor;
    QLabel* lbDescricao;
    QLabel* lbTipo;
    QRadioButton* rbTodasDatas;
    QRadioButton* rbIntervaloDatas;
    QComboBox* cbFiltrarPor;
    QDateEdit* edInicio;
    QDateEdit* edFim;
    QComboBox* cbCampoTexto;
    QLineEdit* edTexto;
    QComboBox* cbSituacao;
    QLineEdit* edCodFornecedor;
    QLabel* lbFornecedor;
    QLineEdit* edCodConta;
    QLabel* lbConta;
    TCodigoComBusca* buscaFornecedor;
    TCodigoComBusca* buscaConta;
    QPushButton* btPesquisar;
    QTableWidget* grdCandidatos;
    QPushButton* btAssociar;
    QPushButton* btIncluir;
    QPushButton* btSair;

    // Reads the statement's value (a decimal point); false when it is no number.
    static bool LerValor(const QString& texto, plat::Decimal& valor);
    void FormShow() override;
    cpagar::TFiltroContasPagar Filtro() const;
    void btPesquisarClick();
    void rbIntervaloDatasClick();

private:
    std::unique_ptr<TFiltroContasPagarTela> m_filtro;
};
