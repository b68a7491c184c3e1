/*
 * Shows a sales ranking as a pie beside a legend of its own, and prints both. Filtro gathers the
 * fields, Abrir loads dados with them, and from then on dados, fatias and the lines of lvLegenda
 * run in parallel: index i means the same entry in all three. A click on a legend box goes through
 * legendaMudou, which changes the slice, to atualizarLegenda, which rewrites the texts from the
 * new total. Changed filter fields reach dados only at the next Abrir. btImprimirClick runs no
 * query and prints the picture and legend as they stand.
 */
#include "frmGraficoVendas.h"

#include "ApoioRelatorios.h"
#include "Projeto.h"
#include "RelatoriosVendas.h"

#include <Mensagens.h>
#include <Relatorio.h>
#include <RelatorioPreview.h>
#include <Relogio.h>

#include <QButtonGroup>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPieSeries>
#include <QPieSlice>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

TfrmGraficoVendas::TfrmGraficoVendas(QWidget* sender, int i_grafico) : TfrmModelo(sender)
{
    setObjectName(QStringLiteral("frmGraficoVendas"));
    setWindowTitle(QStringLiteral("Gráfico de Vendas"));
    auto* h = new QHBoxLayout(pnPrincipal);
    auto* opcoes = new QVBoxLayout;
    h->addLayout(opcoes);
    auto* form = new QFormLayout;
    opcoes->addLayout(form);
    cbGrafico = new QComboBox;
    cbGrafico->setObjectName(QStringLiteral("cbGrafico"));
    cbGrafico->addItems(relatorios::GraficosVendas());
    form->addRow(QStringLiteral("Gráfico"), cbGrafico);
    edInicio = relatorios::NovoCampoData("edInicio");
    edFim = relatorios::NovoCampoData("edFim");
    form->addRow(QStringLiteral("Início"), edInicio);
    form->addRow(QStringLiteral("Fim"), edFim);
    cbFiltrarPor = new QComboBox;
    cbFiltrarPor->setObjectName(QStringLiteral("cbFiltrarPor"));
    cbFiltrarPor->addItems(relatorios::FiltrosTipoVenda());
    form->addRow(QStringLiteral("Filtrar por"), cbFiltrarPor);

    auto* gbAnalise = new QGroupBox(QStringLiteral("Analisar por"));
    auto* ha = new QHBoxLayout(gbAnalise);
    rbQuantidade = new QRadioButton(QStringLiteral("Quantidade"));
    rbQuantidade->setObjectName(QStringLiteral("rbQuantidade"));
    rbValor = new QRadioButton(QStringLiteral("Valor"));
    rbValor->setObjectName(QStringLiteral("rbValor"));
    rbQuantidade->setChecked(true);
    ha->addWidget(rbQuantidade);
    ha->addWidget(rbValor);
    opcoes->addWidget(gbAnalise);

    edRegistros = new QSpinBox;
    edRegistros->setObjectName(QStringLiteral("edRegistros"));
    edRegistros->setRange(1, 100000);
    edRegistros->setValue(20);
    auto* fr = new QFormLayout;
    fr->addRow(QStringLiteral("Número de registros"), edRegistros);
    opcoes->addLayout(fr);

    auto* gbGrafico = new QGroupBox(QStringLiteral("Opções de gráfico"));
    auto* vg = new QVBoxLayout(gbGrafico);
    auto* grupoRotulo = new QButtonGroup(gbGrafico);
    rbRotuloPorcentagem = new QRadioButton(QStringLiteral("Porcentagem"));
    rbRotuloPorcentagem->setObjectName(QStringLiteral("rbRotuloPorcentagem"));
    rbRotuloValor = new QRadioButton(QStringLiteral("Valor"));
    rbRotuloValor->setObjectName(QStringLiteral("rbRotuloValor"));
    grupoRotulo->addButton(rbRotuloPorcentagem);
    grupoRotulo->addButton(rbRotuloValor);
    rbRotuloValor->setChecked(true);
    ckMostrarLegenda = new QCheckBox(QStringLiteral("Mostrar legenda"));
    ckMostrarLegenda->setObjectName(QStringLiteral("ckMostrarLegenda"));
    ckMostrarLegenda->setChecked(true);
    vg->addWidget(rbRotuloPorcentagem);
    vg->addWidget(rbRotuloValor);
    vg->addWidget(ckMostrarLegenda);
    opcoes->addWidget(gbGrafico);
    opcoes->addStretch();

    // The chart's built-in legend is hidden because lvLegenda takes its place, with check boxes.
    // The view takes ownership of the chart.
    auto* chart = new QChart;
    chart->legend()->hide();
    grafico = new QChartView(chart);
    grafico->setObjectName(QStringLiteral("grafico"));
    grafico->setRenderHint(QPainter::Antialiasing);
    grafico->setMinimumSize(420, 360);
    h->addWidget(grafico, 1);
    lvLegenda = new QListWidget;
    lvLegenda->setObjectName(QStringLiteral("lvLegenda"));
    lvLegenda->setMinimumWidth(220);
    h->addWidget(lvLegenda);

    btSair = NovoBotao(QStringLiteral("btSair"), QStringLiteral("Sair"));
    btImprimir = NovoBotao(QStringLiteral("btImprimir"), QStringLiteral("Imprimir"));
    btAbrir = NovoBotao(QStringLiteral("btAbrir"), QStringLiteral("Abrir"));
    btAbrir->setToolTip(QStringLiteral("Abrir registro"));
    connect(btSair, &QPushButton::clicked, this, [this] { Cancelar(); });
    connect(btImprimir, &QPushButton::clicked, this, [this] { btImprimirClick(); });
    connect(btAbrir, &QPushButton::clicked, this, [this] { Abrir(); });
    connect(cbGrafico, &QComboBox::currentIndexChanged, this, [this] { AplicarOpcoes(); });
    connect(ckMostrarLegenda, &QCheckBox::toggled, lvLegenda, &QWidget::setVisible);
    // One connection serves both label buttons: they exclude each other, so this one toggles
    // whichever of the two is clicked.
    connect(rbRotuloPorcentagem, &QRadioButton::toggled, this, [this] { atualizarLegenda(); });
    // itemChanged also fires when code sets a text or a check state, so the methods that write to
    // the legend block its signals meanwhile.
    connect(lvLegenda, &QListWidget::itemChanged, this, [this](QListWidgetItem* i) { legendaMudou(i); });

    // An index outside the list, such as -1, falls back to the first chart.
    cbGrafico->setCurrentIndex(i_grafico >= 0 && i_grafico < cbGrafico->count() ? i_grafico : 0);
    relatorios::PeriodoMesAtual(edInicio, edFim);
    // Called directly because setCurrentIndex emits nothing when the index is already the current
    // one, as with chart 0 here.
    AplicarOpcoes();
    DefinirTamanho(980, 520);
}

// Showing the form sets the period again, over any dates left in the fields, and loads the chart
// without waiting for "Abrir".
void TfrmGraficoVendas::FormShow()
{
    TfrmModelo::FormShow();
    relatorios::PeriodoMesAtual(edInicio, edFim);
    AplicarOpcoes();
    Abrir();
}

// For index 3 rbValor is checked and both buttons are locked, so Filtro yields porValor true.
// Moving on to another chart unlocks them but leaves rbValor checked; the earlier choice is not
// restored.
void TfrmGraficoVendas::AplicarOpcoes()
{
    const bool lucro = cbGrafico->currentIndex() == 3;
    if (lucro)
        rbValor->setChecked(true);
    rbQuantidade->setEnabled(!lucro);
    rbValor->setEnabled(!lucro);
}

relatorios::TFiltroGrafico TfrmGraficoVendas::Filtro() const
{
    relatorios::TFiltroGrafico f;
    f.empresa = Projeto.iEmp;
    f.inicio = edInicio->date();
    f.fim = edFim->date();
    f.tipoVenda = relatorios::LetraTipoVenda(cbFiltrarPor->currentIndex());
    f.porValor = rbValor->isChecked();
    f.registros = edRegistros->value();
    return f;
}

void TfrmGraficoVendas::Abrir()
{
    QChart* chart = grafico->chart();
    // Removing the series deletes it together with its slices, so serie and fatias must be emptied
    // here before anything can follow the old pointers.
    chart->removeAllSeries();
    serie = nullptr;
    fatias.clear();
    lvLegenda->clear();
    dados = relatorios::DadosGrafico(cbGrafico->currentIndex(), Filtro());
    // With no data the chart and legend stay empty, and the empty dados makes btImprimirClick do
    // nothing.
    if (dados.isEmpty()) {
        plat::MostrarMensagem(QStringLiteral("Atenção"), QStringLiteral("Sem dados para exibir com estes critérios de pesquisa!"),
                              plat::Icone::Informacao);
        return;
    }
    serie = new QPieSeries;
    for (const relatorios::TFatiaGrafico& d : dados) {
        // A pie cannot draw a value below zero: it stays in the legend with its sign.
        if (d.valor.sinal() < 0) {
            // The null keeps fatias as long as dados. Without it the later slices would move up
            // and answer to the wrong legend line.
            fatias.append(nullptr);
            continue;
        }
        QPieSlice* s = serie->append(d.descricao, d.valor.paraDouble());
        s->setLabelVisible(true);
        fatias.append(s);
    }
    chart->addSeries(serie);
    chart->setTitle(cbGrafico->currentText());
    // Setting flags and check states would otherwise call legendaMudou for lines that are still
    // being built.
    lvLegenda->blockSignals(true);
    for (int i = 0; i < dados.size(); ++i) {
        auto* item = new QListWidgetItem(lvLegenda);
        if (fatias.at(i)) {
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Checked);
        } else {
            // No check state is set, so the line shows no box and its checkState reads as
            // unchecked.
            item->setFlags(item->flags() & ~Qt::ItemIsUserCheckable);
        }
    }
    lvLegenda->blockSignals(false);
    atualizarLegenda();
    lvLegenda->setVisible(ckMostrarLegenda->isChecked());
}

// Only checked lines with a slice count in the total. With 60, 30, 10 and -5, and the 10
// unchecked, the total is 90, and every line's text is rebuilt against it, the unchecked and
// negative ones included.
void TfrmGraficoVendas::atualizarLegenda()
{
    plat::Decimal total;
    for (int i = 0; i < dados.size(); ++i)
        if (fatias.value(i) && lvLegenda->item(i)->checkState() == Qt::Checked)
            total += dados.at(i).valor;
    const bool monetario = relatorios::GraficoMonetario(cbGrafico->currentIndex(), rbValor->isChecked());
    // setText raises itemChanged as well; unblocked, it would enter legendaMudou, which calls this
    // method again.
    lvLegenda->blockSignals(true);
    for (int i = 0; i < dados.size() && i < lvLegenda->count(); ++i)
        lvLegenda->item(i)->setText(
            relatorios::TextoLegendaGrafico(dados.at(i), total, rbRotuloPorcentagem->isChecked(), monetario));
    lvLegenda->blockSignals(false);
}

void TfrmGraficoVendas::legendaMudou(QListWidgetItem* item)
{
    const int i = lvLegenda->row(item);
    // value gives null for a row outside the list as well as for an entry without a slice; neither
    // has anything to hide.
    QPieSlice* s = fatias.value(i);
    if (!s)
        return;
    const bool visivel = item->checkState() == Qt::Checked;
    // A hidden slice takes no share of the pie.
    s->setValue(visivel ? dados.at(i).valor.paraDouble() : 0.0);
    // A slice of value zero would still draw its label, so the label is switched along with the
    // value.
    s->setLabelVisible(visivel);
    atualizarLegenda();
}

void TfrmGraficoVendas::btImprimirClick()
{
    if (dados.isEmpty())
        return;
    plat::TRelatorio r;
    r.nome = windowTitle();
    using plat::TBanda;
    using plat::TCelula;
    // The picture is grabbed from the view on screen, so slices hidden through the legend are
    // missing from the paper too.
    r.titulo = {TBanda{TCelula::Literal(cbGrafico->currentText(), 0, plat::TAlinhamento::Centro)}.comNegrito().comFonte(13),
                TBanda{TCelula::Literal(QStringLiteral("Período: %1 a %2")
                                            .arg(edInicio->date().toString(QStringLiteral("dd/MM/yyyy")),
                                                 edFim->date().toString(QStringLiteral("dd/MM/yyyy"))))},
                TBanda{TCelula::Imagem(grafico->grab().toImage(), 180, 150)}};
    r.detalhe = {TBanda{TCelula(QStringLiteral("[legenda]"))}};
    // Lines without a slice read as unchecked but are printed all the same. With A at 60 checked,
    // B at 30 unchecked and C at -5, the printout lists A and C.
    for (int i = 0; i < lvLegenda->count(); ++i)
        if (lvLegenda->item(i)->checkState() == Qt::Checked || !fatias.value(i))
            r.adicionar({{QStringLiteral("legenda"), lvLegenda->item(i)->text()}});
    plat::VisualizarRelatorio(r, QString(), 1, this);
}
