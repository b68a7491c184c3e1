#pragma once
// The sales reports: their list, the query of each (fixed fragments, every value bound) and the
// template each is printed with. The form only gathers the filters and shows the result.
#include "ModeloRelatorio.h"

#include <Decimal.h>

#include <QDate>
#include <QString>
#include <QStringList>

namespace plat {
class Consulta;
class TRelatorio;
}  // namespace plat

namespace relatorios {

// The captions of the list "Relatório", by index.
const QStringList& RelatoriosVendas();
// "Todos", "Mesa", "Delivery", "Balcão", "Comanda", "PDV".
const QStringList& FiltrosTipoVenda();
// The sale type letter of a choice of FiltrosTipoVenda; empty for "Todos".
QString LetraTipoVenda(int indice);

enum IndiceRelatorioVendas {
    rvProdutosVendidos = 0,
    rvProdutosVendidosData = 1,
    rvProdutosCancelados = 2,
    rvProdutosFornecedor = 3,
    rvTaxasServicos = 4,
    rvCouvert = 5,
    rvCaixinha = 12,
    rvComissaoResumido = 13,
    rvComissaoDetalhado = 14,
    rvNFeAutorizadas = 15,
    rvNFeCanceladas = 16,
    rvParciais = 17,
    rvParciaisCancelados = 18,
    rvResumoFinanceiro = 19,
    rvListaProdutos = 20,
    rvSangriaSuprimento = 21,
    rvEntradaForma = 22,
    rvContasPagar = 25,
    rvNotasCompra = 26,
};

struct TFiltroRelatorioVendas {
    int empresa = 0;
    QDate inicio;
    QDate fim;
    int categoria = 0;       // 0: all
    QString tipoVenda;       // a letter, empty: all
    QString garcom;          // a user's name, empty: all
    int fornecedor = 0;
    int cliente = 0;         // 0: none
    QString cfop = QStringLiteral("0");  // "0": none
    QString tipoFiscal;      // of the fiscal document lists: SAT, NFCE, ECF, MFE
};

// The fiscal type a fiscal document list is about (6 to 11, 23, 24); empty for other reports.
QString TipoFiscalRelatorio(int indice);
bool EhRelatorioFiscal(int indice);  // 6 to 11, 23, 24, 15 and 16
bool EhRelatorioCancelados(int indice);

// The text of report `indice`'s query, its values as named parameters (emp, dtini, dtfim, ...).
QString SqlRelatorioVendas(int indice, const TFiltroRelatorioVendas& f);
// Sets the query of report `indice` with its parameters: emp, dtini (start of "Início"), dtfim (start
// of the day after "Fim") and the filters that report applies.
void MontarConsultaVendas(int indice, const TFiltroRelatorioVendas& f, plat::Consulta& q);

// The template of report `indice`; `bobina` for the 80 mm roll where the report has one.
TModeloRelatorio ModeloRelatorioVendas(int indice, const TFiltroRelatorioVendas& f, bool bobina);
bool TemModeloBobina(int indice);  // 0, 1, 2, 4

// "Sem dados no período selecionado!" or "Sem dados para exibir!".
QString MensagemSemDadosVendas(int indice);

// The report of the open query: its template, its records and, for the financial summary, the
// running balance `acumulado` of each day.
plat::TRelatorio RelatorioVendas(int indice, const TFiltroRelatorioVendas& f, bool bobina, plat::Consulta& q);

// Fills `acumulado` of each record in order: its `saldo` plus the previous row's.
void CalcularAcumulado(plat::TRelatorio& r);

}  // namespace relatorios
