/*
 * Fills the period report frame with the ABC choices and columns, and turns the user's selections
 * into a query and a printable model. MontarConsulta reads the combos and date fields as they
 * stand, while Modelo works from the values stored by GuardarEscolhas and from the filtered dates.
 * GuardarEscolhas therefore has to run when the query is made, or the printed model would describe
 * other choices than the rows.
 */
#include "frmRelatorioABC.h"

#include "Projeto.h"
#include "RelatoriosABC.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>

TfrmRelatorioABC::TfrmRelatorioABC(QWidget* sender) : TfrmModeloRelatorioPeriodo(sender)
{
    setObjectName(QStringLiteral("frmRelatorioABC"));
    setWindowTitle(QStringLiteral("Relatório Curva ABC"));
    cbAnalise = new QComboBox;
    cbAnalise->setObjectName(QStringLiteral("cbAnalise"));
    cbAnalise->addItems(relatorios::AnalisesABC());
    cbAgrupar = new QComboBox;
    cbAgrupar->setObjectName(QStringLiteral("cbAgrupar"));
    cbAgrupar->addItems(relatorios::AgrupamentosABC());
    opcoes->addRow(QStringLiteral("Análise por"), cbAnalise);
    opcoes->addRow(QStringLiteral("Agrupar"), cbAgrupar);
    Iniciar({{QStringLiteral("Código"), QStringLiteral("cod_ref")},
             {QStringLiteral("Descrição"), QStringLiteral("descricao")},
             {QStringLiteral("Prc Médio"), QStringLiteral("preco_medio"), 2},
             {QStringLiteral("Quantidade"), QStringLiteral("total_quantidade"), 3},
             {QStringLiteral("Total Venda"), QStringLiteral("total_valorvenda"), 2},
             {QStringLiteral("Total Custo"), QStringLiteral("total_custo"), 2},
             {QStringLiteral("Total Lucro"), QStringLiteral("total_lucro"), 2},
             {QStringLiteral("% Total"), QStringLiteral("percent"), 2}});
}

void TfrmRelatorioABC::MontarConsulta(plat::Consulta& q)
{
    relatorios::MontarConsultaABC(cbAnalise->currentIndex(), cbAgrupar->currentIndex() == 1,
                                  {Projeto.iEmp, edInicio->date(), edFim->date()}, q);
}

void TfrmRelatorioABC::GuardarEscolhas()
{
    // Modelo reads these copies, so moving a combo afterwards does not change the report. Index 1
    // of cbAgrupar means by category; index 0 gives false.
    m_analise = cbAnalise->currentIndex();
    m_porCategoria = cbAgrupar->currentIndex() == 1;
}

relatorios::TModeloRelatorio TfrmRelatorioABC::Modelo()
{
    return relatorios::ModeloABC(m_analise, m_porCategoria, {Projeto.iEmp, inicioFiltrado, fimFiltrado});
}
