#pragma once
// The sales charts: the rankings behind each pie (products by quantity, value or profit, customers,
// waiters and deliverers), cut to the first N rows, and the texts of their legend.
#include <Decimal.h>

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

namespace plat {
class Consulta;
}

namespace relatorios {

// "Produtos mais vendidos", "Produtos menos vendidos", "Clientes mais frequentes",
// "Lucro de produtos vendidos", "Taxas e serviços".
const QStringList& GraficosVendas();

struct TFiltroGrafico {
    int empresa = 0;
    QDate inicio;
    QDate fim;
    QString tipoVenda;     // a letter, empty: all
    bool porValor = false; // "Analisar por" = "Valor"; chart 3 always measures values
    int registros = 20;    // N, from 1 up
};

struct TFatiaGrafico {
    QString codigo;     // mat_004, or empty
    QString descricao;  // the slice's label
    plat::Decimal valor;
};

// Sets the chart's query (columns mat_004, descricao, qtdevenda) with its parameters.
void MontarConsultaGrafico(int grafico, const TFiltroGrafico& f, plat::Consulta& q);
// The rows of the chart, at most N.
QList<TFatiaGrafico> DadosGrafico(int grafico, const TFiltroGrafico& f);

// Whether the chart measures money: "Valor" chosen, or the profit chart.
bool GraficoMonetario(int grafico, bool porValor);
// A slice's value in the legend: "R$ #,##0.00" for money, else "0.###".
QString TextoValorGrafico(const plat::Decimal& valor, bool monetario);
// The legend's line of a slice: its label and its value, or its share of `total` in percent.
QString TextoLegendaGrafico(const TFatiaGrafico& fatia, const plat::Decimal& total, bool porcentagem, bool monetario);

}  // namespace relatorios
