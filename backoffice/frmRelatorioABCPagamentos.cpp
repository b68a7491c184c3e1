/*
 * Sets up the payment form report on the period frame: the constructor defines the columns,
 * MontarConsulta queries with the dates now in the fields, and Modelo builds the print model from
 * the filtered dates.
 */
#include "frmRelatorioABCPagamentos.h"

#include "Projeto.h"
#include "RelatoriosABC.h"

#include <QDateEdit>

TfrmRelatorioABCPagamentos::TfrmRelatorioABCPagamentos(QWidget* sender) : TfrmModeloRelatorioPeriodo(sender)
{
    setObjectName(QStringLiteral("frmRelatorioABCPagamentos"));
    setWindowTitle(QStringLiteral("Relatório ABC Pagamentos"));
    Iniciar({{QStringLiteral("Código"), QStringLiteral("id_forma")},
             {QStringLiteral("Forma de pagamento"), QStringLiteral("descricao_forma")},
             {QStringLiteral("Total Venda"), QStringLiteral("total_valor"), 2},
             {QStringLiteral("% Total"), QStringLiteral("percent"), 2}});
}

void TfrmRelatorioABCPagamentos::MontarConsulta(plat::Consulta& q)
{
    relatorios::MontarConsultaABCPagamentos({Projeto.iEmp, edInicio->date(), edFim->date()}, q);
}

relatorios::TModeloRelatorio TfrmRelatorioABCPagamentos::Modelo()
{
    // The filtered dates are used here so that a date edited after filtering does not reach the
    // printout.
    return relatorios::ModeloABCPagamentos({Projeto.iEmp, inicioFiltrado, fimFiltrado});
}
