/*
 * Runs a report query for a period, keeps its rows in registros, and feeds both the grid and the
 * printout from them. The heir supplies the query through MontarConsulta and the print template
 * through Modelo, and calls Iniciar once to set the columns. Printing runs no new query, so it
 * shows the rows of the last filtering.
 */
#include "frmModeloRelatorioPeriodo.h"

#include "ApoioRelatorios.h"

#include <Mensagens.h>
#include <RelatorioPreview.h>
#include <Relogio.h>
#include <Sql.h>

#include <QDateEdit>
#include <QFormLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

TfrmModeloRelatorioPeriodo::TfrmModeloRelatorioPeriodo(QWidget* sender) : TfrmModelo(sender)
{
    auto* v = new QVBoxLayout(pnPrincipal);
    opcoes = new QFormLayout;
    v->addLayout(opcoes);
    edInicio = relatorios::NovoCampoData("edInicio");
    edFim = relatorios::NovoCampoData("edFim");
    opcoes->addRow(QStringLiteral("Início"), edInicio);
    opcoes->addRow(QStringLiteral("Fim"), edFim);
    grade = new QTableWidget;
    grade->setObjectName(QStringLiteral("grade"));
    grade->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grade->setSelectionBehavior(QAbstractItemView::SelectRows);
    grade->verticalHeader()->hide();
    v->addWidget(grade, 1);
    btSair = NovoBotao(QStringLiteral("btSair"), QStringLiteral("Sair"));
    btImprimir = NovoBotao(QStringLiteral("btImprimir"), QStringLiteral("Imprimir"));
    btFiltrar = NovoBotao(QStringLiteral("btFiltrar"), QStringLiteral("Filtrar"));
    connect(btSair, &QPushButton::clicked, this, [this] { Cancelar(); });
    connect(btImprimir, &QPushButton::clicked, this, [this] { btImprimirClick(); });
    connect(btFiltrar, &QPushButton::clicked, this, [this] { btFiltrarClick(); });
    DefinirTamanho(LarguraPadrao, 520);
}

void TfrmModeloRelatorioPeriodo::Iniciar(const QList<TColunaGrade>& colunas)
{
    m_colunas = colunas;
    relatorios::PeriodoMesAtual(edInicio, edFim);
    grade->setColumnCount(int(colunas.size()));
    QStringList titulos;
    for (const TColunaGrade& c : colunas)
        titulos << c.titulo;
    grade->setHorizontalHeaderLabels(titulos);
}

// The old rows are dropped only once the new query is open. GuardarEscolhas runs before the grid
// is filled and DepoisDeFiltrar after it, so the latter can rely on both rows and cells.
void TfrmModeloRelatorioPeriodo::btFiltrarClick()
{
    plat::Consulta q;
    MontarConsulta(q);
    q.abrir();
    registros.clear();
    for (; !q.fim(); q.proximo()) {
        QVariantMap m;
        // Values are stored under their column name, so a TColunaGrade campo must match a name in
        // the heir's select; an unmatched one yields an empty value.
        for (int i = 0; i < q.campos(); ++i)
            m.insert(q.nomeCampo(i), q.valor(i));
        registros.append(m);
    }
    // Kept apart from the fields, whose dates may be edited between filtering and printing.
    inicioFiltrado = edInicio->date();
    fimFiltrado = edFim->date();
    GuardarEscolhas();
    PreencherGrade();
    DepoisDeFiltrar();
}

void TfrmModeloRelatorioPeriodo::PreencherGrade()
{
    grade->setRowCount(int(registros.size()));
    for (int l = 0; l < registros.size(); ++l)
        for (int c = 0; c < m_colunas.size(); ++c) {
            auto* item = new QTableWidgetItem(plat::TextoRelatorio(registros.at(l).value(m_colunas.at(c).campo), m_colunas.at(c).casas));
            // Zero or more decimal places marks a numeric column, aligned right; the default -1
            // stays left.
            if (m_colunas.at(c).casas >= 0)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            grade->setItem(l, c, item);
        }
    grade->resizeColumnsToContents();
}

void TfrmModeloRelatorioPeriodo::btImprimirClick()
{
    if (registros.isEmpty()) {
        plat::MostrarMensagem(QStringLiteral("Atenção"), QStringLiteral("Sem dados no período selecionado!"), plat::Icone::Informacao);
        return;
    }
    plat::TRelatorio r = relatorios::MontarModelo(Modelo());
    for (const QVariantMap& m : registros)
        r.adicionar(m);
    plat::VisualizarRelatorio(r, QString(), 1, this);
}
