#pragma once
// "Gráfico de Vendas": a pie of the top or bottom N of a sales ranking over a period, with a legend
// whose check boxes hide and show the slices, and the chart's printout.
#include <frmModelo.h>

#include "GraficosVendas.h"

#include <QList>

class QCheckBox;
class QChartView;
class QComboBox;
class QDateEdit;
class QListWidget;
class QListWidgetItem;
class QPieSeries;
class QPieSlice;
class QPushButton;
class QRadioButton;
class QSpinBox;

class TfrmGraficoVendas : public TfrmModelo {
    Q_OBJECT
public:
    TfrmGraficoVendas(QWidget* sender, int i_grafico);

    QComboBox* cbGrafico = nullptr;
    QDateEdit* edInicio = nullptr;
    QDateEdit* edFim = nullptr;
    QComboBox* cbFiltrarPor = nullptr;
    QRadioButton* rbQuantidade = nullptr;
    QRadioButton* rbValor = nullptr;
    QSpinBox* edRegistros = nullptr;
    QRadioButton* rbRotuloPorcentagem = nullptr;
    QRadioButton* rbRotuloValor = nullptr;
    QCheckBox* ckMostrarLegenda = nullptr;
    QChartView* grafico = nullptr;
    QListWidget* lvLegenda = nullptr;
    QPushButton* btAbrir = nullptr;
    QPushButton* btImprimir = nullptr;
    QPushButton* btSair = nullptr;

    QPieSeries* serie = nullptr;
    QList<relatorios::TFatiaGrafico> dados;
    // The slice of each legend line; none for a value a pie cannot draw (below zero).
    QList<QPieSlice*> fatias;

    relatorios::TFiltroGrafico Filtro() const;
    // Chart 3 measures values only.
    void AplicarOpcoes();
    // Recomputes and redraws ("Abrir").
    void Abrir();
    void btImprimirClick();
    void FormShow() override;

private:
    void legendaMudou(QListWidgetItem* item);
    void atualizarLegenda();
};
