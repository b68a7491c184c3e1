/*
 * Collects the criteria for one of several stock reports and sends the result to the preview or to
 * a spreadsheet. The index of cbRelatorio drives everything: AplicarHabilitacao enables the groups
 * by it, Filtro decides by it which criteria to pass on, and btImprimirClick hands it to the query
 * and the report model. The supplier takes a separate path, because its code is kept in
 * cod_fornecedor and is refreshed when the field is left or a search returns a choice.
 */
#include "frmRelatorioEstoque.h"

#include "ApoioCadastros.h"
#include "ApoioRelatorios.h"
#include "ExportarExcel.h"
#include "Projeto.h"
#include "UtilitariosJanelas.h"

#include <Mensagens.h>
#include <RelatorioPreview.h>
#include <Relogio.h>
#include <Sql.h>

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

// Builds the widgets, connects them and only then sets the initial values. An indice_relatorio
// outside the list, such as -1, opens the first report.
TfrmRelatorioEstoque::TfrmRelatorioEstoque(QWidget* sender, int indice_relatorio) : TfrmModelo(sender)
{
    setObjectName(QStringLiteral("frmRelatorioEstoque"));
    setWindowTitle(QStringLiteral("Relatórios de estoque"));
    auto* v = new QVBoxLayout(pnPrincipal);
    auto* form = new QFormLayout;
    v->addLayout(form);
    cbRelatorio = new QComboBox;
    cbRelatorio->setObjectName(QStringLiteral("cbRelatorio"));
    cbRelatorio->addItems(relatorios::RelatoriosEstoque());
    form->addRow(QStringLiteral("Relatório"), cbRelatorio);
    cbTipoProduto = new QComboBox;
    cbTipoProduto->setObjectName(QStringLiteral("cbTipoProduto"));
    cbTipoProduto->addItems(relatorios::TiposProdutoRelatorio());
    form->addRow(QStringLiteral("Tipo de Produto"), cbTipoProduto);

    gbData = new QGroupBox(QStringLiteral("Período"));
    auto* fd = new QFormLayout(gbData);
    edInicio = relatorios::NovoCampoData("edInicio");
    edFim = relatorios::NovoCampoData("edFim");
    fd->addRow(QStringLiteral("Início"), edInicio);
    fd->addRow(QStringLiteral("Fim"), edFim);
    v->addWidget(gbData);

    gbCategoria = new QGroupBox(QStringLiteral("Categoria"));
    auto* hc = new QHBoxLayout(gbCategoria);
    rbTodasCategorias = new QRadioButton(QStringLiteral("Todas"));
    rbTodasCategorias->setObjectName(QStringLiteral("rbTodasCategorias"));
    // The button has no text of its own; the combo placed beside it acts as its label.
    rbCategoria = new QRadioButton;
    rbCategoria->setObjectName(QStringLiteral("rbCategoria"));
    cbCategoria = new QComboBox;
    cbCategoria->setObjectName(QStringLiteral("cbCategoria"));
    hc->addWidget(rbTodasCategorias);
    hc->addWidget(rbCategoria);
    hc->addWidget(cbCategoria, 1);
    // Radio buttons exclude each other within the same parent widget, so this pair in gbCategoria
    // is independent of the print or Excel pair in gbGeracao.
    rbTodasCategorias->setChecked(true);
    v->addWidget(gbCategoria);

    gbMovimento = new QGroupBox(QStringLiteral("Dados do Movimento"));
    auto* fm = new QFormLayout(gbMovimento);
    cbTipoMovimento = new QComboBox;
    cbTipoMovimento->setObjectName(QStringLiteral("cbTipoMovimento"));
    cbTipoMovimento->addItems({QStringLiteral("Todos"), QStringLiteral("Entrada"), QStringLiteral("Saída")});
    fm->addRow(QStringLiteral("Tipo"), cbTipoMovimento);
    edFornecedor = relatorios::NovoCampoCodigo("edFornecedor", 10);
    btBuscaFornecedor = relatorios::NovoBotaoBusca("btBuscaFornecedor");
    lbFornecedor = new QLabel;
    fm->addRow(QStringLiteral("Fornecedor:"), relatorios::LinhaCodigo(edFornecedor, btBuscaFornecedor, lbFornecedor));
    v->addWidget(gbMovimento);

    auto* gbGeracao = new QGroupBox(QStringLiteral("Tipo de Geração do Relatório"));
    auto* hg = new QHBoxLayout(gbGeracao);
    rbImpressao = new QRadioButton(QStringLiteral("Impressão"));
    rbImpressao->setObjectName(QStringLiteral("rbImpressao"));
    rbExcel = new QRadioButton(QStringLiteral("Arquivo Excel"));
    rbExcel->setObjectName(QStringLiteral("rbExcel"));
    rbImpressao->setChecked(true);
    hg->addWidget(rbImpressao);
    hg->addWidget(rbExcel);
    v->addWidget(gbGeracao);
    v->addStretch();

    btSair = NovoBotao(QStringLiteral("btSair"), QStringLiteral("Sair"));
    btImprimir = NovoBotao(QStringLiteral("btImprimir"), QStringLiteral("Imprimir"));
    connect(btSair, &QPushButton::clicked, this, [this] { Cancelar(); });
    connect(btImprimir, &QPushButton::clicked, this, [this] { btImprimirClick(); });
    connect(cbRelatorio, &QComboBox::currentIndexChanged, this, [this] { AplicarHabilitacao(); });
    connect(edFornecedor, &QLineEdit::editingFinished, this, [this] { edFornecedorExit(); });
    connect(btBuscaFornecedor, &QPushButton::clicked, this, [this] { btBuscaFornecedorClick(); });

    // The query is limited to the company in use and sorted by cat_002. Filtro later reads the
    // category code from the item data, not from the visible text.
    cadastros::PreencherCombo(cbCategoria, QStringLiteral("select cat_001, cat_002 from categoria where emp_001 = :emp order by cat_002"),
                              {Projeto.iEmp}, false);
    if (cbCategoria->count() > 0)
        cbCategoria->setCurrentIndex(0);
    cod_fornecedor = 0;
    edFornecedor->clear();
    cbRelatorio->setCurrentIndex(indice_relatorio >= 0 && indice_relatorio < cbRelatorio->count() ? indice_relatorio : 0);
    relatorios::PeriodoMesAtual(edInicio, edFim);
    // Called directly because selecting row 0 when it is already current emits no
    // currentIndexChanged, and the groups would then keep their initial enabled state.
    AplicarHabilitacao();
    DefinirTamanho(360, 490);
}

void TfrmRelatorioEstoque::FormShow()
{
    // The base class runs first; the product type then goes back to its first entry each time the
    // form is shown, while the other criteria are left alone here.
    TfrmModelo::FormShow();
    cbTipoProduto->setCurrentIndex(0);
}

// Enables the groups that apply to the chosen report. The cases are positions in the list from
// RelatoriosEstoque, so a change in that order has to be carried over to this switch, to Filtro
// and to the code that builds the query and the model.
void TfrmRelatorioEstoque::AplicarHabilitacao()
{
    switch (cbRelatorio->currentIndex()) {
    case 0: case 3:
        gbCategoria->setEnabled(true);
        gbData->setEnabled(false);
        gbMovimento->setEnabled(false);
        break;
    case 1: case 2:
        gbCategoria->setEnabled(false);
        gbData->setEnabled(true);
        gbMovimento->setEnabled(true);
        // Needed after report 7, which disables this combo on its own: Qt keeps an explicitly
        // disabled child disabled even when its group is enabled again.
        cbTipoMovimento->setEnabled(true);
        break;
    case 5: case 6:
        gbCategoria->setEnabled(false);
        gbData->setEnabled(false);
        gbMovimento->setEnabled(false);
        break;
    case 7:
        gbCategoria->setEnabled(false);
        gbData->setEnabled(true);
        gbMovimento->setEnabled(true);
        // The group stays enabled for the supplier field, and only the movement type is blocked.
        cbTipoMovimento->setEnabled(false);
        break;
    default:
        break;
    }
}

// Builds the criteria from the widgets as they are now. Company and dates are filled in for every
// report; the other fields are set only for the reports tested below and otherwise keep the
// defaults of the structure, so a value left over in a disabled widget is not applied.
relatorios::TFiltroRelatorioEstoque TfrmRelatorioEstoque::Filtro() const
{
    relatorios::TFiltroRelatorioEstoque f;
    const int i = cbRelatorio->currentIndex();
    f.empresa = Projeto.iEmp;
    f.inicio = edInicio->date();
    f.fim = edFim->date();
    // With no categories registered the combo has no current item, and its data converts to 0.
    if (i == 0 && rbCategoria->isChecked())
        f.categoria = cbCategoria->currentData().toInt();
    if (i == 0)
        f.tipoProduto = relatorios::LetraTipoProduto(cbTipoProduto->currentIndex());
    if (i == 1 || i == 2) {
        const int t = cbTipoMovimento->currentIndex();
        f.tipoMovimento = t == 1 ? QStringLiteral("E") : t == 2 ? QStringLiteral("S") : QString();
    }
    // Takes the stored code, not the text of the field, so what was typed counts only once
    // edFornecedorExit has run.
    if (i == 1 || i == 2 || i == 7)
        f.fornecedor = cod_fornecedor;
    return f;
}

// Runs the query once and uses the same open result for the empty check and for the output. Filtro
// is called again for the report model, which matches the query because the widgets are not
// changed in between.
void TfrmRelatorioEstoque::btImprimirClick()
{
    const int i = cbRelatorio->currentIndex();
    plat::Consulta q;
    relatorios::MontarConsultaEstoque(i, Filtro(), q);
    q.abrir();
    if (q.vazia()) {
        plat::MostrarMensagem(QStringLiteral("Atenção"), QStringLiteral("Sem dados para os critérios selecionados!"),
                              plat::Icone::Informacao);
        return;
    }
    if (rbExcel->isChecked()) {
        ExportarExcel(q, true);
        // Leaves here so that the Excel choice does not open the preview as well.
        return;
    }
    plat::VisualizarRelatorio(relatorios::RelatorioEstoque(i, Filtro(), q), QString(), 1, this);
}

void TfrmRelatorioEstoque::edFornecedorExit()
{
    // The %d stands for the supplier code, while the company is appended as text, so the lookup is
    // confined to suppliers of the company in use.
    BuscarDescricaoCodigo(cod_fornecedor, edFornecedor, lbFornecedor,
                          QStringLiteral("select razao_social from fornecedor where id_fornecedor=%d and id_empresa=")
                              + QString::number(Projeto.iEmp),
                          QStringLiteral("Fornecedor"), true);
}

void TfrmRelatorioEstoque::btBuscaFornecedorClick()
{
    const auto v = cadastros::EscolherRegistro(
        this,
        QStringLiteral("select id_fornecedor, nome_fantasia, razao_social, cnpj, fn_situacoes(id_situacao) as status from fornecedor "),
        {0, 1, 2, 3, 4},
        {QStringLiteral("Código"), QStringLiteral("Nome Fantasia"), QStringLiteral("Razão social"), QStringLiteral("CNPJ"),
         QStringLiteral("Status")},
        1, QStringLiteral(" id_empresa=") + QString::number(Projeto.iEmp));
    // No choice was made, so the current supplier stays as it is.
    if (!v)
        return;
    edFornecedor->setText(plat::VariantTexto(*v));
    // Setting the text from code does not emit editingFinished, so the lookup is started by hand;
    // otherwise cod_fornecedor and the label would still belong to the previous supplier.
    edFornecedorExit();
}
