/*
 * Prints product labels from a filtered list and a chosen layout file. btFiltrarClick() fills the
 * grid and m_linhas side by side, row for row, and sets listaAberta. btImprimirClick() needs a
 * layout and an open list; it turns each ticked row into as many records in dbEtiqueta as copies
 * were asked for, and sends the report to the preview or to a printer. fecharLista() then empties
 * everything, so the next print starts with a new filter.
 */
#include "frmEtiquetaProduto.h"

#include "ApoioRelatorios.h"
#include "Projeto.h"

#include <Abortar.h>
#include <ImpressaoRelatorio.h>
#include <Mensagens.h>
#include <PastaPrograma.h>
#include <RelatorioPreview.h>
#include <Sql.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSaveFile>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
const QString kAtencao = QStringLiteral("Atenção");
}

TfrmEtiquetaProduto::TfrmEtiquetaProduto(QWidget* sender) : TfrmModelo(sender)
{
    setObjectName(QStringLiteral("frmEtiquetaProduto"));
    setWindowTitle(QStringLiteral("Etiqueta"));
    auto* h = new QHBoxLayout(pnPrincipal);
    auto* v = new QVBoxLayout;
    h->addLayout(v, 1);
    auto* form = new QFormLayout;
    v->addLayout(form);
    auto* modo = new QWidget;
    auto* hm = new QHBoxLayout(modo);
    hm->setContentsMargins(0, 0, 0, 0);
    rbPorProduto = new QRadioButton(QStringLiteral("Por Produto"));
    rbPorCategoria = new QRadioButton(QStringLiteral("Por Categoria"));
    // One of the two is checked from the start, so btFiltrarClick() always has a mode to go by.
    rbPorProduto->setChecked(true);
    hm->addWidget(rbPorProduto);
    hm->addWidget(rbPorCategoria);
    form->addRow(QString(), modo);
    // The product's code is the shop's own (letters too), so not the digits-only field of the reports.
    edCodigo = new QLineEdit;
    edCodigo->setObjectName(QStringLiteral("edCodigo"));
    edCodigo->setMaxLength(50);
    edCodigo->setFixedWidth(120);
    btBuscaProduto = relatorios::NovoBotaoBusca("btBuscaProduto");
    lbProduto = new QLabel;
    form->addRow(QStringLiteral("Produto"), relatorios::LinhaCodigo(edCodigo, btBuscaProduto, lbProduto));
    cbCategoria = new QComboBox;
    cbCategoria->setObjectName(QStringLiteral("cbCategoria"));
    relatorios::PreencherCategorias(cbCategoria);
    form->addRow(QStringLiteral("Categoria"), cbCategoria);
    ckSomenteAtivos = new QCheckBox(QStringLiteral("Somente Ativos"));
    ckSomenteAtivos->setChecked(true);
    form->addRow(QString(), ckSomenteAtivos);
    edCopias = new QSpinBox;
    edCopias->setObjectName(QStringLiteral("edCopias"));
    // The minimum of 1 means that a ticked product gives at least one label.
    edCopias->setRange(1, 1000);
    form->addRow(QStringLiteral("Cópias"), edCopias);
    ckVisualizar = new QCheckBox(QStringLiteral("Visualizar"));
    ckVisualizar->setChecked(true);
    form->addRow(QString(), ckVisualizar);
    grade = new QTableWidget(0, 5);
    grade->setObjectName(QStringLiteral("grade"));
    grade->setHorizontalHeaderLabels({QString(), QStringLiteral("Código"), QStringLiteral("Descrição"),
                                      QStringLiteral("Valor Venda"), QStringLiteral("Valor Prazo")});
    grade->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grade->verticalHeader()->hide();
    v->addWidget(grade, 1);
    lvLayouts = new QListWidget;
    lvLayouts->setObjectName(QStringLiteral("lvLayouts"));
    lvLayouts->setMaximumWidth(220);
    h->addWidget(lvLayouts);
    // Picking a row only notes the file's path; the layout is read when printing.
    connect(lvLayouts, &QListWidget::currentRowChanged, this, [this](int l) { EscolherLayout(l); });

    btSair = NovoBotao(QStringLiteral("btSair"), QStringLiteral("Sair"));
    btImprimir = NovoBotao(QStringLiteral("btImprimir"), QStringLiteral("Imprimir"));
    btDesmarcarTodos = NovoBotao(QStringLiteral("btDesmarcarTodos"), QStringLiteral("Desmarcar Todos"));
    btMarcarTodos = NovoBotao(QStringLiteral("btMarcarTodos"), QStringLiteral("Marcar Todos"));
    btFiltrar = NovoBotao(QStringLiteral("btFiltrar"), QStringLiteral("Filtrar"));
    connect(btSair, &QPushButton::clicked, this, [this] { Cancelar(); });
    connect(btImprimir, &QPushButton::clicked, this, [this] { plat::ExecutarComando([this] { btImprimirClick(); }); });
    connect(btMarcarTodos, &QPushButton::clicked, this, [this] { MarcarTodos(true); });
    connect(btDesmarcarTodos, &QPushButton::clicked, this, [this] { MarcarTodos(false); });
    connect(btFiltrar, &QPushButton::clicked, this, [this] { btFiltrarClick(); });
    // Fires on Enter and when the field loses the focus, not at each key.
    connect(edCodigo, &QLineEdit::editingFinished, this, [this] { edCodigoExit(); });
    connect(btBuscaProduto, &QPushButton::clicked, this, [this] {
        const auto v = relatorios::EscolherProduto(this);
        if (!v)
            return;
        // setText() does not raise editingFinished, so the description has to be refreshed by
        // calling edCodigoExit() directly.
        edCodigo->setText(plat::VariantTexto(*v));
        edCodigoExit();
    });
    DefinirTamanho(LarguraPadrao, 520);
}

// Makes sure that the folder and a default layout exist before returning the path, which ends in a
// slash. An existing padrao.etq is left alone, so changes made to it are kept, and a deleted one
// comes back at the next call.
QString TfrmEtiquetaProduto::PastaEtiquetas()
{
    const QString pasta = plat::CaminhoPrograma(QStringLiteral("Relatorios/Etiquetas/"));
    QDir().mkpath(pasta);
    const QString padrao = pasta + QStringLiteral("padrao.etq");
    if (!QFile::exists(padrao)) {
        // QSaveFile puts the file in place only on commit(), so an interrupted write leaves no
        // partial padrao.etq that later calls would take as existing. If it cannot be opened, the
        // path is returned all the same.
        QSaveFile f(padrao);
        if (f.open(QIODevice::WriteOnly)) {
            f.write(etiquetas::TextoLayoutPadrao().toUtf8());
            f.commit();
        }
    }
    return pasta;
}

void TfrmEtiquetaProduto::FormShow()
{
    TfrmModelo::FormShow();
    ListarLayouts();
}

void TfrmEtiquetaProduto::ListarLayouts()
{
    // Clearing and filling the list can change its current row, and each change would run
    // EscolherLayout(). With the signals blocked, a layout is taken only when the user picks one.
    lvLayouts->blockSignals(true);
    lvLayouts->clear();
    const QDir pasta(PastaEtiquetas());
    for (const QString& n : pasta.entryList({QStringLiteral("*.etq")}, QDir::Files, QDir::Name))
        lvLayouts->addItem(n);
    lvLayouts->setCurrentRow(-1);
    lvLayouts->blockSignals(false);
}

void TfrmEtiquetaProduto::EscolherLayout(int linha)
{
    // Qt reports row -1 when no row is current; NomeLayout then keeps its value.
    if (linha < 0 || linha >= lvLayouts->count())
        return;
    NomeLayout = QDir(PastaEtiquetas()).absoluteFilePath(lvLayouts->item(linha)->text());
}

// Adds a condition for each filter in use. By product with code "A12" and "Somente Ativos" ticked,
// filtro is " and m.mat_004 = :codigo and m.sit_001 = 4". An empty code, or a category of 0, adds
// nothing, so all the company's products are listed.
void TfrmEtiquetaProduto::btFiltrarClick()
{
    QString filtro;
    const QString codigo = edCodigo->text().trimmed();
    const int categoria = cbCategoria->currentData().toInt();
    if (rbPorProduto->isChecked() && !codigo.isEmpty())
        filtro += QStringLiteral(" and m.mat_004 = :codigo");
    if (rbPorCategoria->isChecked() && categoria > 0)
        filtro += QStringLiteral(" and m.cat_001 = :cat");
    if (ckSomenteAtivos->isChecked())
        filtro += QStringLiteral(" and m.sit_001 = 4");
    plat::Consulta q;
    // Missing prices are read as 0. The second sort key, mat_001, fixes the order of products with
    // the same description.
    q.definirSQL(QStringLiteral("select m.mat_001, m.emp_001, m.mat_004 as cod_ref, m.mat_003 as descricao,"
                                " coalesce(m.mat_008, 0) as valor_venda, coalesce(m.valor_tabela2, 0) as valor_venda2,"
                                " e.emp_002 as razaosocial, e.emp_003 as fantasia"
                                " from materiais m join empresas e on e.emp_001 = m.emp_001 where m.emp_001 = :emp")
                 + filtro + QStringLiteral(" order by m.mat_003, m.mat_001"));
    q.parametro(QStringLiteral("emp"), Projeto.iEmp);
    // A value is given only if its placeholder is in the statement. The search is reliable because
    // filtro is made of fixed pieces and never holds the typed code.
    if (filtro.contains(QLatin1String(":codigo")))
        q.parametro(QStringLiteral("codigo"), codigo);
    if (filtro.contains(QLatin1String(":cat")))
        q.parametro(QStringLiteral("cat"), categoria);
    q.abrir();
    // Both are emptied together because row r of the grid must stay entry r of m_linhas: printing
    // reads the tick from one and the product from the other. Sorting or removing rows in the grid
    // alone would print the wrong products.
    m_linhas.clear();
    grade->setRowCount(0);
    for (; !q.fim(); q.proximo()) {
        TLinha l;
        l.mat_001 = q.inteiro(QStringLiteral("mat_001"));
        l.cod_ref = q.texto(QStringLiteral("cod_ref"));
        l.descricao = q.texto(QStringLiteral("descricao"));
        l.valor_venda = q.decimal(QStringLiteral("valor_venda"));
        l.fantasia = q.texto(QStringLiteral("fantasia"));
        const int r = grade->rowCount();
        grade->insertRow(r);
        auto* sel = new QTableWidgetItem;
        // The tick can be changed by the user even though the grid allows no editing. Rows start
        // ticked, so without further choice the whole list is printed.
        sel->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
        sel->setCheckState(Qt::Checked);
        grade->setItem(r, 0, sel);
        grade->setItem(r, 1, new QTableWidgetItem(l.cod_ref));
        grade->setItem(r, 2, new QTableWidgetItem(l.descricao));
        grade->setItem(r, 3, new QTableWidgetItem(l.valor_venda.paraTextoBrasil(2)));
        // The second price is only shown here; it is not kept in TLinha, so the labels carry
        // valor_venda.
        grade->setItem(r, 4, new QTableWidgetItem(q.decimal(QStringLiteral("valor_venda2")).paraTextoBrasil(2)));
        m_linhas.append(l);
    }
    // Set even when the query found no rows. Printing then gets past the list check and stops at
    // the message that no product was selected.
    listaAberta = true;
}

void TfrmEtiquetaProduto::MarcarTodos(bool marcar)
{
    if (!listaAberta) {
        plat::MostrarMensagem(kAtencao, QStringLiteral("Não existem Produtos para Imprimir Etiqueta!"), plat::Icone::Informacao);
        return;
    }
    for (int r = 0; r < grade->rowCount(); ++r)
        grade->item(r, 0)->setCheckState(marcar ? Qt::Checked : Qt::Unchecked);
}

// Resets the list, the code and the category. The mode, the number of copies, "Somente Ativos" and
// the chosen layout stay for the next round.
void TfrmEtiquetaProduto::fecharLista()
{
    listaAberta = false;
    m_linhas.clear();
    grade->setRowCount(0);
    edCodigo->clear();
    lbProduto->clear();
    cbCategoria->setCurrentIndex(0);
}

void TfrmEtiquetaProduto::btImprimirClick()
{
    if (NomeLayout.isEmpty()) {
        plat::MostrarMensagem(kAtencao, QStringLiteral("Formato de Etiqueta não selecionado!"), plat::Icone::Informacao);
        return;
    }
    etiquetas::TLayoutEtiqueta layout;
    try {
        // A layout that cannot be read raises plat::Erro; its text is shown and the method ends,
        // with the list and ticks untouched.
        layout = etiquetas::LerLayout(NomeLayout);
    } catch (const plat::Erro& e) {
        plat::MostrarMensagem(kAtencao, QString::fromUtf8(e.what()), plat::Icone::Erro);
        return;
    }
    if (!listaAberta) {
        plat::MostrarMensagem(kAtencao, QStringLiteral("Não existem Produtos para Imprimir Etiqueta!"), plat::Icone::Informacao);
        return;
    }
    // Emptied first because a print given up at the printer choice leaves its records behind, and
    // they would be added to this run.
    dbEtiqueta.clear();
    for (int r = 0; r < m_linhas.size(); ++r) {
        if (grade->item(r, 0)->checkState() != Qt::Checked)
            continue;
        const TLinha& l = m_linhas.at(r);
        etiquetas::TRegistroEtiqueta e;
        // The texts are cut to fixed lengths: 50 characters for the code, 60 for the description
        // and 40 for the company's name.
        e.Codigo = l.cod_ref.left(50);
        e.Descricao = l.descricao.left(60);
        e.Valor = etiquetas::ValorEtiqueta(l.valor_venda);
        e.Cod_Interno = QString::number(l.mat_001);
        e.Empresa = l.fantasia.left(40);
        // Copies become repeated records, one product after another: 3 ticked products with 4
        // copies give 12 records, the first 4 alike.
        for (int c = 0; c < edCopias->value(); ++c)
            dbEtiqueta.append(e);
    }
    if (dbEtiqueta.isEmpty()) {
        plat::MostrarMensagem(kAtencao, QStringLiteral("Não foi selecionado nenhum produto!"), plat::Icone::Informacao);
        // Row 0 exists only if the filter found something.
        if (grade->rowCount() > 0)
            grade->setCurrentCell(0, 0);
        return;
    }
    const plat::TRelatorio r = etiquetas::RelatorioEtiquetas(layout, dbEtiqueta);
    if (ckVisualizar->isChecked()) {
        plat::VisualizarRelatorio(r, QString(), 1, this);
    } else {
        QString impressora;
        // Separate from edCopias, whose repeats are already in dbEtiqueta; this number goes to the
        // printer with the whole report.
        int copias = 1;
        // Giving up here returns before fecharLista(), so the list and its ticks are still there
        // for another try.
        if (!plat::EscolherImpressoraInstalada(impressora, copias))
            return;
        plat::ImprimirRelatorioInstalado(r, impressora, copias);
        plat::MostrarMensagem(kAtencao, QStringLiteral("Etiqueta(s) Impressa(s) com sucesso!"), plat::Icone::Informacao);
    }
    // Runs after a preview as well as after printing.
    fecharLista();
}

void TfrmEtiquetaProduto::edCodigoExit()
{
    relatorios::MostrarDescricaoProduto(edCodigo, lbProduto);
}
