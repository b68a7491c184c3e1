#pragma once
// The frame of the small ranked reports: a period, a "Filtrar" that runs the query into the grid,
// an "Imprimir" that prints the rows of the last filtering, and "Sair".
#include <frmModelo.h>

#include "ModeloRelatorio.h"

#include <QList>
#include <QStringList>
#include <QVariantMap>

class QDateEdit;
class QFormLayout;
class QPushButton;
class QTableWidget;

namespace plat {
class Consulta;
}

class TfrmModeloRelatorioPeriodo : public TfrmModelo {
    Q_OBJECT
public:
    explicit TfrmModeloRelatorioPeriodo(QWidget* sender);

    QDateEdit* edInicio = nullptr;
    QDateEdit* edFim = nullptr;
    QFormLayout* opcoes = nullptr;  // the report's own choices, under the period
    QTableWidget* grade = nullptr;
    QPushButton* btFiltrar = nullptr;
    QPushButton* btImprimir = nullptr;
    QPushButton* btSair = nullptr;

    // The rows of the last filtering.
    QList<QVariantMap> registros;

    void btFiltrarClick();
    void btImprimirClick();

protected:
    struct TColunaGrade {
        QString titulo;
        QString campo;
        int casas = -1;
    };
    // Called once the heir's widgets are in: sets the period and the grid's columns.
    void Iniciar(const QList<TColunaGrade>& colunas);
    virtual void MontarConsulta(plat::Consulta& q) = 0;
    // The template of the printout, for the rows of the last filtering.
    virtual relatorios::TModeloRelatorio Modelo() = 0;
    // What the last filtering was run with; the printout describes those rows.
    virtual void GuardarEscolhas() {}
    // After the grid is filled (the totals under it).
    virtual void DepoisDeFiltrar() {}
    // The text a grid cell shows.
    void PreencherGrade();

    QDate inicioFiltrado;
    QDate fimFiltrado;

private:
    QList<TColunaGrade> m_colunas;
    friend class TfrmRelatorioHistoricoVendasCliente;
};
