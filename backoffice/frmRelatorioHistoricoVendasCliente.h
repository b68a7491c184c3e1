#pragma once
// "Histórico  de Vendas": a period's sales per customer, summary or detailed with their items, or
// summed per customer and status; printed, or exported to a file by its extension.
#include "frmModeloRelatorioPeriodo.h"

#include "RelatoriosClientes.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;

class TfrmRelatorioHistoricoVendasCliente : public TfrmModeloRelatorioPeriodo {
    Q_OBJECT
public:
    explicit TfrmRelatorioHistoricoVendasCliente(QWidget* sender);

    QComboBox* cbRelatorio = nullptr;
    QComboBox* cbTipoVenda = nullptr;
    QComboBox* cbSituacao = nullptr;
    QLineEdit* edCliente = nullptr;
    QLabel* lbCliente = nullptr;
    QPushButton* btBuscaCliente = nullptr;
    QPushButton* btHoje = nullptr;
    QPushButton* btOntem = nullptr;
    QPushButton* btMesAtual = nullptr;
    QPushButton* btMesAnterior = nullptr;
    QLabel* lbValorTotal = nullptr;
    QLabel* lbTotalDesconto = nullptr;
    QLabel* lbTotalAcrescimo = nullptr;
    QLabel* lbNroVendas = nullptr;
    QPushButton* btImprimirMenu = nullptr;
    QMenu* mnImprimir = nullptr;

    int cod_cliente = 0;
    QList<QVariantMap> itens;

    relatorios::TFiltroHistorico Filtro() const;
    // The quick periods: today, yesterday, this month, last month.
    void Periodo(int rapido);
    // The menu's "Imprimir" and "Exportar para arquivo".
    void ImprimirRelatorio();
    void ExportarArquivo();
    void edClienteExit();
    void btBuscaClienteClick();
    void FormShow() override;

protected:
    void MontarConsulta(plat::Consulta& q) override;
    relatorios::TModeloRelatorio Modelo() override { return {}; }
    void DepoisDeFiltrar() override;
};
