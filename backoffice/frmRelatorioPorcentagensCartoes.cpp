/*
 * Sets up a period report of card payment forms on top of the base period form: the constructor
 * gives the grid its columns, MontarConsulta builds the query from the date fields, and Modelo
 * builds the printed report.
 */
#include "frmRelatorioPorcentagensCartoes.h"

#include "Projeto.h"
#include "RelatoriosABC.h"

#include <QDateEdit>

TfrmRelatorioPorcentagensCartoes::TfrmRelatorioPorcentagensCartoes(QWidget* sender) : TfrmModeloRelatorioPeriodo(sender)
{
    setObjectName(QStringLiteral("frmRelatorioPorcentagensCartoes"));
    setWindowTitle(QStringLiteral("Relatório de Porcentagens dos Cartões"));
    Iniciar({{QStringLiteral("Código"), QStringLiteral("id_forma")},
             {QStringLiteral("Forma de pagamento"), QStringLiteral("descricao_forma")},
             {QStringLiteral("Total"), QStringLiteral("total_valor"), 2},
             {QStringLiteral("%Taxa"), QStringLiteral("taxa"), 2},
             {QStringLiteral("Valor a Pagar"), QStringLiteral("valor_apagar"), 2}});
}

void TfrmRelatorioPorcentagensCartoes::MontarConsulta(plat::Consulta& q)
{
    relatorios::MontarConsultaPorcentagensCartoes({Projeto.iEmp, edInicio->date(), edFim->date()}, q);
}

relatorios::TModeloRelatorio TfrmRelatorioPorcentagensCartoes::Modelo()
{
    // Takes inicioFiltrado and fimFiltrado, not the date fields MontarConsulta reads, so a date
    // edited afterwards does not by itself reach the report.
    return relatorios::ModeloPorcentagensCartoes({Projeto.iEmp, inicioFiltrado, fimFiltrado});
}
