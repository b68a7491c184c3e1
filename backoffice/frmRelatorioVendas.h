#pragma once
// "Relatórios": the sales, fiscal document, cash, commission, payable and invoice reports, each run
// from its filters into the preview (A4 or the 80 mm roll). The fiscal document lists are also
// written as PDF files without the form being shown (the monthly dispatch of the fiscal files).
#include <frmModelo.h>

#include "RelatoriosVendas.h"

#include <QDate>
#include <QString>

class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace plat {
class Consulta;
}

class TfrmRelatorioVendas : public TfrmModelo {
    Q_OBJECT
public:
    TfrmRelatorioVendas(QWidget* sender, int i_relatorio);

    QComboBox* cbRelatorio = nullptr;
    QDateEdit* edInicio = nullptr;
    QDateEdit* edFim = nullptr;
    QComboBox* cbCategoria = nullptr;
    QComboBox* cbGarcom = nullptr;
    QComboBox* cbFiltrarPor = nullptr;
    QComboBox* cbImpressora = nullptr;
    QGroupBox* gbFiltroNFe = nullptr;
    QLineEdit* edCliente = nullptr;
    QLabel* lbCliente = nullptr;
    QPushButton* btBuscaCliente = nullptr;
    QLineEdit* edCFOP = nullptr;
    QLabel* lbCFOP = nullptr;
    QPushButton* btBuscaCFOP = nullptr;
    QGroupBox* gbFornecedor = nullptr;
    QLineEdit* edFornecedor = nullptr;
    QLabel* lbFornecedor = nullptr;
    QPushButton* btBuscaFornecedor = nullptr;
    QPushButton* btImprimir = nullptr;
    QPushButton* btSair = nullptr;

    int cod_cliente = 0;
    int cfop = 0;

    // The list of issued or cancelled fiscal documents of report indice_rel over the dates given:
    // in the preview, or with exporta_pdf written to caminho_pdf (the folder made, no dialog, no
    // widget shown). False when the list has no rows; then no file is written.
    bool GeraRelatorioCFe(int indice_rel, const QDate& data_inicial, const QDate& data_final, const QString& tipo_fiscal,
                          bool exporta_pdf, const QString& caminho_pdf, const QString& cfop_rep);
    // Opens the query with the company and the form's period; whether it has rows.
    bool PreparaQuery(plat::Consulta& query);
    bool GeraRelatorioResumoFinanceiro();
    void MontaSqlProdVendidos();
    void MontaSqlProdVendidosAgrupado();
    void MontaSqlProdCancelados();

    // The filters of the form as the queries take them.
    relatorios::TFiltroRelatorioVendas Filtro() const;
    void AplicarHabilitacao();
    void btImprimirClick();
    void edClienteExit();
    void edCFOPExit();
    void edFornecedorExit();
    void btBuscaClienteClick();
    void btBuscaCFOPClick();
    void btBuscaFornecedorClick();

    void FormShow() override;

private:
    // Shows the report of the open query in the preview, on the roll printer when chosen.
    void Mostrar(int indice, plat::Consulta& q);
    void Rodar(int indice);
    std::unique_ptr<plat::Consulta> m_query;
};
