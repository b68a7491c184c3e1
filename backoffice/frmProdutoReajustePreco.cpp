/*
 * Lists products with their current and adjusted prices, lets the user tick rows and correct one
 * by hand, and then writes the result. btFiltrarClick fills linhas, which is the real data; the
 * grid is only a picture of it, redrawn by mostrarLinhas, and a grid row number is the index into
 * linhas. Ticks and hand edits go into linhas and reach the database only through btConfirmaClick.
 * listaAberta tells whether a filter has been run since the last write, and m_editando holds the
 * row being edited, or -1.
 */
#include "frmProdutoReajustePreco.h"

#include "ApoioCadastros.h"
#include "ApoioRelatorios.h"
#include "Projeto.h"
#include "Utilitarios.h"

#include <Abortar.h>
#include <Mensagens.h>
#include <Sql.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

const QString kAtencao = QStringLiteral("Atenção");

// The order must match the header labels and the textos array in mostrarLinhas. cTotal comes last
// and so equals the number of columns, 10.
enum Coluna { cSel, cCodigo, cDescricao, cCusto, cVenda, cPrazo, cMargem, cNovoCusto, cNovaVenda, cNovoPrazo, cTotal };

QString dinheiro(const plat::Decimal& d) { return d.paraTextoBrasil(2); }

}  // namespace

TfrmProdutoReajustePreco::TfrmProdutoReajustePreco(QWidget* sender) : TfrmModelo(sender)
{
    setObjectName(QStringLiteral("frmProdutoReajustePreco"));
    setWindowTitle(QStringLiteral("Reajuste de Preço"));
    auto* v = new QVBoxLayout(pnPrincipal);
    auto* form = new QFormLayout;
    v->addLayout(form);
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
    ckSomenteAtivos->setObjectName(QStringLiteral("ckSomenteAtivos"));
    ckSomenteAtivos->setChecked(true);
    form->addRow(QString(), ckSomenteAtivos);
    cbTipoAjuste = new QComboBox;
    cbTipoAjuste->setObjectName(QStringLiteral("cbTipoAjuste"));
    // The position in this list is what btFiltrarClick passes on as the adjustment option, so the
    // order of the texts matters.
    cbTipoAjuste->addItems(reajuste::TiposAjuste());
    form->addRow(QStringLiteral("Tipo de ajuste"), cbTipoAjuste);
    edAjuste = new QDoubleSpinBox;
    edAjuste->setObjectName(QStringLiteral("edAjuste"));
    edAjuste->setDecimals(2);
    // The range starts at 0, so a reduction cannot be typed here.
    edAjuste->setRange(0, 1000);
    edAjuste->setSuffix(QStringLiteral(" %"));
    form->addRow(QStringLiteral("Ajuste"), edAjuste);

    grade = new QTableWidget(0, cTotal);
    grade->setObjectName(QStringLiteral("grade"));
    grade->setHorizontalHeaderLabels({QString(), QStringLiteral("Código"), QStringLiteral("Descrição"), QStringLiteral("Valor Custo"),
                                      QStringLiteral("Valor Venda"), QStringLiteral("Valor Prazo"), QStringLiteral("Margem"),
                                      QStringLiteral("Novo Valor Custo"), QStringLiteral("Novo Valor Venda"),
                                      QStringLiteral("Novo Valor Prazo")});
    grade->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grade->setSelectionBehavior(QAbstractItemView::SelectRows);
    grade->setSelectionMode(QAbstractItemView::SingleSelection);
    grade->verticalHeader()->hide();
    v->addWidget(grade, 1);
    // Copies a tick into the row's data. The row number is used directly as the index, so sorting
    // the grid on its own would tick the wrong product.
    connect(grade, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* i) {
        if (i->column() == cSel && i->row() < linhas.size())
            linhas[i->row()].selecionado = i->checkState() == Qt::Checked;
    });

    gbAlterar = new QGroupBox(QStringLiteral("Alterar Valores"));
    auto* ha = new QHBoxLayout(gbAlterar);
    const auto campo = [ha](const char* nome, const QString& rotulo) {
        auto* e = new QLineEdit;
        e->setObjectName(QString::fromLatin1(nome));
        e->setFixedWidth(90);
        ha->addWidget(new QLabel(rotulo));
        ha->addWidget(e);
        return e;
    };
    edMargem = campo("edMargem", QStringLiteral("Margem"));
    edValorCusto = campo("edValorCusto", QStringLiteral("Valor de Custo"));
    edValorVenda = campo("edValorVenda", QStringLiteral("Valor de Venda"));
    edValorPrazo = campo("edValorPrazo", QStringLiteral("Valor a Prazo"));
    btEditar = new QPushButton(QStringLiteral("Editar"));
    btSalvar = new QPushButton(QStringLiteral("Salvar"));
    btCancelar = new QPushButton(QStringLiteral("Cancelar"));
    ha->addWidget(btEditar);
    ha->addWidget(btSalvar);
    ha->addWidget(btCancelar);
    v->addWidget(gbAlterar);
    // Runs on leaving a field or on Enter: unreadable or negative text such as "-5" is reported
    // and cleared. An empty field passes here, so the user can move between fields, and is refused
    // in btSalvarClick.
    for (QLineEdit* e : {edMargem, edValorCusto, edValorVenda, edValorPrazo})
        connect(e, &QLineEdit::editingFinished, this, [e] {
            bool ok = true;
            const plat::Decimal d = plat::Decimal::deTextoBrasil(e->text().trimmed(), &ok);
            if (!e->text().trimmed().isEmpty() && (!ok || d.sinal() < 0)) {
                plat::MostrarMensagem(kAtencao, QStringLiteral("Valor inválido!"), plat::Icone::Informacao);
                e->clear();
            }
        });
    connect(btEditar, &QPushButton::clicked, this, [this] { btEditarClick(); });
    connect(btSalvar, &QPushButton::clicked, this, [this] { btSalvarClick(); });
    connect(btCancelar, &QPushButton::clicked, this, [this] { btCancelarClick(); });

    btSair = NovoBotao(QStringLiteral("btSair"), QStringLiteral("Sair"));
    btConfirma = NovoBotao(QStringLiteral("btConfirma"), QStringLiteral("Confirma"));
    btFiltrar = NovoBotao(QStringLiteral("btFiltrar"), QStringLiteral("Filtrar"));
    connect(btSair, &QPushButton::clicked, this, [this] { Cancelar(); });
    connect(btConfirma, &QPushButton::clicked, this, [this] { plat::ExecutarComando([this] { btConfirmaClick(); }); });
    connect(btFiltrar, &QPushButton::clicked, this, [this] { btFiltrarClick(); });
    connect(edCodigo, &QLineEdit::editingFinished, this, [this] { edCodigoExit(); });
    connect(btBuscaProduto, &QPushButton::clicked, this, [this] { btBuscaProdutoClick(); });

    // Before the first filtering only the new cost shows.
    grade->setColumnHidden(cNovaVenda, true);
    grade->setColumnHidden(cNovoPrazo, true);
    estadoEdicao();
    DefinirTamanho(LarguraPadrao + 120, 560);
}

void TfrmProdutoReajustePreco::btFiltrarClick()
{
    // The option is remembered with the list. btConfirmaClick checks against this copy, so
    // changing the combo after filtering does not affect rows already calculated.
    opcao_atualizacao = cbTipoAjuste->currentIndex();
    // Goes through text with two places so the binary error of the double does not reach the
    // decimal: 12.35, held only approximately as a double, arrives as exactly 12.35.
    const plat::Decimal fator =
        reajuste::FatorReajuste(plat::Decimal::deTexto(QString::number(edAjuste->value(), 'f', 2)));
    reajuste::TFiltroReajuste f;
    f.empresa = Projeto.iEmp;
    f.codigo = edCodigo->text();
    f.categoria = cbCategoria->currentData().toInt();
    f.somenteAtivos = ckSomenteAtivos->isChecked();
    // Replaces the whole list, so ticks and saved corrections from the previous filtering are
    // lost.
    linhas = reajuste::ListarReajuste(f, opcao_atualizacao, fator);
    // Set even when the filter finds nothing; in that case the refusal, if there is one, comes
    // from VerificarReajuste. An edit in progress is dropped because its index belonged to the old
    // list.
    listaAberta = true;
    m_editando = -1;
    bool custo = false, venda = false, prazo = false;
    // Decides which of the three new prices are shown for this option. Hidden columns are still
    // filled, and their values stay in linhas.
    reajuste::ColunasVisiveis(opcao_atualizacao, custo, venda, prazo);
    grade->setColumnHidden(cNovoCusto, !custo);
    grade->setColumnHidden(cNovaVenda, !venda);
    grade->setColumnHidden(cNovoPrazo, !prazo);
    mostrarLinhas();
}

void TfrmProdutoReajustePreco::mostrarLinhas()
{
    // Setting items fires itemChanged, whose handler would write to linhas during the redraw. Only
    // the widget's own signals are blocked; its model is a separate object, so the view still
    // updates.
    grade->blockSignals(true);
    grade->setRowCount(int(linhas.size()));
    for (int r = 0; r < linhas.size(); ++r) {
        const reajuste::TLinhaReajuste& l = linhas.at(r);
        auto* sel = new QTableWidgetItem;
        sel->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        sel->setCheckState(l.selecionado ? Qt::Checked : Qt::Unchecked);
        grade->setItem(r, cSel, sel);
        const QString textos[] = {l.cod_ref, l.descricao, dinheiro(l.valor_custo), dinheiro(l.valor_venda),
                                  dinheiro(l.valor_venda2), l.margem.paraTextoBrasil(2) + QLatin1Char('%'),
                                  dinheiro(l.valor_custo_reajustado), dinheiro(l.valor_venda_reajustado),
                                  dinheiro(l.valor_prazo_reajustado)};
        // The tick column has no text, hence the shift by one: cCodigo, 1, takes textos[0] and
        // cNovoPrazo, 9, takes textos[8]. A new column needs its text at the same place in the
        // array. Columns from cCusto on hold numbers and are aligned right.
        for (int c = cCodigo; c < cTotal; ++c) {
            auto* i = new QTableWidgetItem(textos[c - 1]);
            if (c >= cCusto)
                i->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            grade->setItem(r, c, i);
        }
    }
    grade->blockSignals(false);
    // Also makes the first row the current one, which btEditarClick reads. After a saved
    // correction the selection therefore returns to the top.
    if (!linhas.isEmpty())
        grade->selectRow(0);
    estadoEdicao();
}

// Derives the buttons and the read-only state of the four fields from listaAberta, linhas and
// m_editando. It must be called after a change to any of them, since nothing else updates these
// controls; mostrarLinhas does so at its end.
void TfrmProdutoReajustePreco::estadoEdicao()
{
    const bool editando = m_editando >= 0;
    btEditar->setEnabled(listaAberta && !linhas.isEmpty() && !editando);
    btSalvar->setEnabled(editando);
    btCancelar->setEnabled(editando);
    for (QLineEdit* e : {edMargem, edValorCusto, edValorVenda, edValorPrazo})
        e->setReadOnly(!editando);
}

void TfrmProdutoReajustePreco::btEditarClick()
{
    const int r = grade->currentRow();
    if (!listaAberta || r < 0 || r >= linhas.size())
        return;
    // The row is fixed now, so selecting another one in the grid during the edit does not change
    // where btSalvarClick stores the values.
    m_editando = r;
    const reajuste::TLinhaReajuste& l = linhas.at(r);
    edMargem->setText(l.margem.paraTextoBrasil(2, false));
    // The fields start from the adjusted prices, not the current ones, so the user corrects the
    // proposal.
    edValorCusto->setText(l.valor_custo_reajustado.paraTextoBrasil(2, false));
    edValorVenda->setText(l.valor_venda_reajustado.paraTextoBrasil(2, false));
    edValorPrazo->setText(l.valor_prazo_reajustado.paraTextoBrasil(2, false));
    estadoEdicao();
}

// Stores the four fields in the row being edited, in memory only. Nothing is recalculated between
// them: a new margin leaves the prices as typed.
void TfrmProdutoReajustePreco::btSalvarClick()
{
    if (m_editando < 0)
        return;
    plat::Decimal valores[4];
    // The order of the fields fixes the meaning of valores below: 0 margin, 1 cost, 2 sale price,
    // 3 price a prazo.
    QLineEdit* const campos[4] = {edMargem, edValorCusto, edValorVenda, edValorPrazo};
    for (int i = 0; i < 4; ++i)
        if (campos[i]->text().trimmed().isEmpty()) {
            plat::MostrarMensagem(kAtencao, QStringLiteral("É necessário informar todos os valores!"), plat::Icone::Informacao);
            return;
        }
    for (int i = 0; i < 4; ++i) {
        bool ok = true;
        valores[i] = plat::Decimal::deTextoBrasil(campos[i]->text().trimmed(), &ok);
        if (!ok || valores[i].sinal() < 0) {
            plat::MostrarMensagem(kAtencao, QStringLiteral("Valor inválido!"), plat::Icone::Informacao);
            return;
        }
    }
    // Reached only when the four values are valid, so a refusal leaves the row untouched and the
    // edit open.
    reajuste::TLinhaReajuste& l = linhas[m_editando];
    l.margem = valores[0];
    l.valor_custo_reajustado = valores[1];
    l.valor_venda_reajustado = valores[2];
    l.valor_prazo_reajustado = valores[3];
    m_editando = -1;
    mostrarLinhas();
}

void TfrmProdutoReajustePreco::btCancelarClick()
{
    // The row was never changed during the edit, so forgetting the index is enough. The typed
    // texts remain in the fields, now read-only.
    m_editando = -1;
    estadoEdicao();
}

void TfrmProdutoReajustePreco::btConfirmaClick()
{
    if (!listaAberta) {
        plat::MostrarMensagem(kAtencao, QStringLiteral("Não existem dados para atualizar!"), plat::Icone::Informacao);
        return;
    }
    // An empty text means the list may be written; otherwise it is the reason shown to the user,
    // and the list stays as it is.
    const QString recusa = reajuste::VerificarReajuste(opcao_atualizacao, linhas);
    if (!recusa.isEmpty()) {
        plat::MostrarMensagem(kAtencao, recusa, plat::Icone::Informacao);
        if (!linhas.isEmpty())
            grade->selectRow(0);
        return;
    }
    // Receives the whole list, with each row's tick in selecionado. If this throws, the lines
    // below do not run and the list is kept for another try.
    reajuste::GravarReajuste(Projeto.iEmp, linhas);
    plat::MostrarMensagem(kAtencao, QStringLiteral("Valores atualizados com sucesso!"), plat::Icone::Informacao);
    linhas.clear();
    // Closing the list makes a second confirmation stop at the first check, until a new filter
    // reads the products again. The adjustment type, the percentage and the active-only tick keep
    // their values.
    listaAberta = false;
    grade->setRowCount(0);
    edCodigo->clear();
    lbProduto->clear();
    cbCategoria->setCurrentIndex(0);
    estadoEdicao();
}

void TfrmProdutoReajustePreco::edCodigoExit()
{
    relatorios::MostrarDescricaoProduto(edCodigo, lbProduto);
}

void TfrmProdutoReajustePreco::btBuscaProdutoClick()
{
    const auto v = relatorios::EscolherProduto(this);
    if (!v)
        return;
    edCodigo->setText(plat::VariantTexto(*v));
    // setText does not fire editingFinished, so the description has to be refreshed by hand.
    edCodigoExit();
}
