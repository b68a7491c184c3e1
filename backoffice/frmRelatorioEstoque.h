/*
 * Declares the stock report form, which gathers criteria in its widgets and condenses them into a
 * TFiltroRelatorioEstoque through Filtro. The selected report decides which groups are enabled and
 * which criteria are passed on.
 */
#pragma once
// "Relatórios de estoque": the eight stock, product and incoming-invoice reports, in the preview or
// as a spreadsheet.
#include <frmModelo.h>

#include "RelatoriosEstoque.h"

class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class TfrmRelatorioEstoque : public TfrmModelo {
    Q_OBJECT
public:
    TfrmRelatorioEstoque(QWidget* sender, int indice_relatorio);

    QComboBox* cbRelatorio = nullptr;
    QDateEdit* edInicio = nullptr;
    QDateEdit* edFim = nullptr;
    QGroupBox* gbData = nullptr;
    QComboBox* cbTipoProduto = nullptr;
    QGroupBox* gbCategoria = nullptr;
    QRadioButton* rbTodasCategorias = nullptr;
    QRadioButton* rbCategoria = nullptr;
    QComboBox* cbCategoria = nullptr;
    QGroupBox* gbMovimento = nullptr;
    QComboBox* cbTipoMovimento = nullptr;
    QLineEdit* edFornecedor = nullptr;
    QLabel* lbFornecedor = nullptr;
    QPushButton* btBuscaFornecedor = nullptr;
    QRadioButton* rbImpressao = nullptr;
    QRadioButton* rbExcel = nullptr;
    QPushButton* btImprimir = nullptr;
    QPushButton* btSair = nullptr;

    // Supplier code that Filtro passes on for the movement reports. It is kept apart from the text
    // in edFornecedor and goes through edFornecedorExit, so code that sets the field must call
    // that method too.
    int cod_fornecedor = 0;

    relatorios::TFiltroRelatorioEstoque Filtro() const;
    void AplicarHabilitacao();
    void btImprimirClick();
    void edFornecedorExit();
    void btBuscaFornecedorClick();
    void FormShow() override;
};
