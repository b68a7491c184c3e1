/*
 * Collects stock movement items in a list and posts the whole list at once as entries or exits.
 * The Verificar methods look up typed or picked codes and set the ids and labels; btIncluirClick
 * turns the fields into an item of cdEntradaItens, MostrarItens redraws the grid from that list,
 * and btConfirmaClick hands it to estoque::PostarMovimentos. Opened with an item id above zero,
 * the form is fixed on that item and closes after posting. While calculando_valores is set, price
 * fields filled by code do not set off a recalculation.
 */
#include "frmMovimentoEstoque.h"

#include "ApoioCadastros.h"
#include "EdicaoNumero.h"
#include "ImportacaoNotaEntrada.h"
#include "Projeto.h"
#include "RotinasBanco.h"
#include "frmBuscaProdutos.h"
#include "frmBuscafornecedores.h"
#include "frmContasPagarInclusao.h"
#include "frmMenu.h"

#include <Abortar.h>
#include <Formatos.h>
#include <Mensagens.h>
#include <Modal.h>
#include <Relogio.h>
#include <Sql.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

using plat::Decimal;

namespace {

const QString kAtencao = QStringLiteral("Atenção");

void avisar(const QString& texto)
{
    plat::MostrarMensagem(kAtencao, texto, plat::Icone::Informacao);
}

// The trimmed text as a whole number.
bool numero(const QString& texto, int* valor)
{
    bool ok = false;
    const int v = texto.trimmed().toInt(&ok);
    // valor is left untouched on failure. " 12 " gives 12, while "12a" and an empty text fail.
    if (ok)
        *valor = v;
    return ok;
}

// The caller owns the new item until setItem hands it to the table.
QTableWidgetItem* celula(const QString& texto, bool direita = false)
{
    auto* i = new QTableWidgetItem(texto);
    i->setFlags(i->flags() & ~Qt::ItemIsEditable);
    if (direita)
        i->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return i;
}

// Returns the first column of the first row as text, or an empty text when there is no row. A row
// whose column is empty looks the same, so callers that must know whether the record exists pass
// achou.
QString textoConsulta(const QString& sql, const QVariantMap& parametros, bool* achou = nullptr)
{
    plat::Consulta q;
    q.definirSQL(sql);
    for (auto it = parametros.cbegin(); it != parametros.cend(); ++it)
        q.parametro(it.key(), it.value());
    q.abrir();
    if (achou)
        *achou = !q.fim();
    return q.fim() ? QString() : plat::VariantTexto(q.valor(0));
}

}  // namespace

TfrmMovimentoEstoque::TfrmMovimentoEstoque(QWidget* sender, int id_prod, const QString& tipo) : TfrmModelo(sender)
{
    setObjectName(QStringLiteral("frmMovimentoEstoque"));
    setWindowTitle(QStringLiteral("Movimento de Estoque"));
    // The access right is checked before any widget is built or any item is read.
    TfrmMenu::VerificaPermissaoAcesso(DireitoUsuarioLogado(QStringLiteral("b_alteracao_estoque")));
    // Upper case lets the comparisons with "C" and "M" below work for either case of the argument.
    tipo_item_mov = tipo.toUpper();
    id_produto = id_prod;

    auto* layout = new QVBoxLayout(pnPrincipal);
    auto* campos = new QGridLayout();
    layout->addLayout(campos);
    rbEntrada = apoio::NovoNomeado<QRadioButton>(pnPrincipal, "rbEntrada");
    rbEntrada->setText(QStringLiteral("ENTRADA"));
    rbEntrada->setChecked(true);
    rbSaida = apoio::NovoNomeado<QRadioButton>(pnPrincipal, "rbSaida");
    rbSaida->setText(QStringLiteral("SAÍDA"));
    cbTipoItem = apoio::NovoNomeado<QComboBox>(pnPrincipal, "cbTipoItem");
    cbTipoItem->addItems({estoque::kTipoProduto, estoque::kTipoMateriaPrima});
    // Although hidden, the box is in use: btIncluirClick copies its text into each item. It stands
    // on its first entry, kTipoProduto, unless the form is opened for a "C" item.
    cbTipoItem->hide();
    campos->addWidget(rbEntrada, 0, 0);
    campos->addWidget(rbSaida, 0, 1);
    edData = apoio::NovoNomeado<QDateEdit>(pnPrincipal, "edData");
    edData->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    edData->setCalendarPopup(true);
    campos->addWidget(new QLabel(QStringLiteral("Data"), pnPrincipal), 0, 2);
    campos->addWidget(edData, 0, 3);

    // Builds one search row and stores the three widgets in the members passed by reference.
    // Auto-default is off so that Enter in an edit does not press the search button.
    const auto linhaBusca = [&](int linha, const QString& rotulo, const char* edit, const char* botao,
                                const char* label, QLineEdit*& e, QPushButton*& b, QLabel*& l) {
        campos->addWidget(new QLabel(rotulo, pnPrincipal), linha, 0);
        e = apoio::NovoNomeado<QLineEdit>(pnPrincipal, edit);
        b = apoio::NovoNomeado<QPushButton>(pnPrincipal, botao);
        b->setText(QStringLiteral("..."));
        b->setAutoDefault(false);
        l = apoio::NovoNomeado<QLabel>(pnPrincipal, label);
        campos->addWidget(e, linha, 1);
        campos->addWidget(b, linha, 2);
        campos->addWidget(l, linha, 3, 1, 3);
    };
    linhaBusca(1, QStringLiteral("Produto"), "edCodigo", "btBuscaProduto", "lbProduto", edCodigo, btBuscaProduto,
               lbProduto);
    linhaBusca(2, QStringLiteral("Fornecedor"), "edFornecedor", "btBuscaFornecedor", "lbFornecedor", edFornecedor,
               btBuscaFornecedor, lbFornecedor);
    linhaBusca(3, QStringLiteral("Setor"), "edSetor", "btBuscaSetor", "lbSetor", edSetor, btBuscaSetor, lbSetor);

    const auto numeroEdit = [&](int linha, int coluna, const QString& rotulo, const char* nome, int casas) {
        auto* e = new TEdicaoNumero(pnPrincipal, casas, false);
        e->setObjectName(QString::fromLatin1(nome));
        campos->addWidget(new QLabel(rotulo, pnPrincipal), linha, coluna);
        campos->addWidget(e, linha, coluna + 1);
        return e;
    };
    edQuantidade = numeroEdit(4, 0, QStringLiteral("Quantidade"), "edQuantidade", 3);
    edCusto = numeroEdit(4, 2, QStringLiteral("Valor Custo"), "edCusto", 2);
    edVenda = numeroEdit(5, 0, QStringLiteral("Valor Venda"), "edVenda", 2);
    // Built apart from numeroEdit because its last constructor argument differs from the one
    // passed there.
    edMargem = new TEdicaoNumero(pnPrincipal, 2, true);
    edMargem->setObjectName(QStringLiteral("edMargem"));
    campos->addWidget(new QLabel(QStringLiteral("Margem (%)"), pnPrincipal), 5, 2);
    campos->addWidget(edMargem, 5, 3);
    edObservacao = apoio::NovoNomeado<QLineEdit>(pnPrincipal, "edObservacao");
    edObservacao->setMaxLength(255);
    campos->addWidget(new QLabel(QStringLiteral("Observação"), pnPrincipal), 6, 0);
    campos->addWidget(edObservacao, 6, 1, 1, 5);
    ckComposicao = apoio::NovoNomeado<QCheckBox>(pnPrincipal, "ckComposicao");
    ckComposicao->setText(QStringLiteral("Atualizar também estoque dos ingredientes (itens de composição)"));
    // Where it is hidden the box stays unchecked, so btConfirmaClick passes false for the
    // ingredients.
    ckComposicao->setVisible(tipo_item_mov == QLatin1String("M"));
    campos->addWidget(ckComposicao, 7, 0, 1, 4);

    auto* botoes = new QHBoxLayout();
    btIncluir = apoio::NovoNomeado<QPushButton>(pnPrincipal, "btIncluir");
    btIncluir->setText(QStringLiteral("Incluir Itens"));
    btExcluir = apoio::NovoNomeado<QPushButton>(pnPrincipal, "btExcluir");
    btExcluir->setText(QStringLiteral("Excluir Itens"));
    for (QPushButton* b : {btIncluir, btExcluir}) {
        b->setAutoDefault(false);
        botoes->addWidget(b);
    }
    botoes->addStretch(1);
    layout->addLayout(botoes);
    grItens = apoio::NovoNomeado<QTableWidget>(pnPrincipal, "grItens");
    // The order of these columns must match the list of texts in MostrarItens. Hiding column 3
    // does not renumber the others, so its text is still filled in.
    grItens->setColumnCount(11);
    grItens->setHorizontalHeaderLabels({QStringLiteral("Fornecedor"), QStringLiteral("Data"), QStringLiteral("Tipo Item"),
                                        QStringLiteral("Cod"), QStringLiteral("Nome Produto"), QStringLiteral("Setor"),
                                        QStringLiteral("QTD"), QStringLiteral("Valor Custo"), QStringLiteral("Valor Venda"),
                                        QStringLiteral("Valor Total"), QStringLiteral("Observação")});
    grItens->setColumnHidden(3, true);
    grItens->setSelectionBehavior(QAbstractItemView::SelectRows);
    grItens->setSelectionMode(QAbstractItemView::ExtendedSelection);
    grItens->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grItens->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(grItens, 1);
    lbRodape = apoio::NovoNomeado<QLabel>(pnPrincipal, "lbRodape");
    layout->addWidget(lbRodape);

    btNfeEntrada = NovoBotao(QStringLiteral("btNfeEntrada"), QStringLiteral("NFE Entrada  varios itens"));
    btConfirma = NovoBotao(QStringLiteral("btConfirma"), QStringLiteral("Confirma"));
    btCancelar = NovoBotao(QStringLiteral("btCancelar"), QStringLiteral("Cancelar"));

    // Wraps a member function in a slot that runs it through plat::ExecutarComando. The pointer f
    // is copied into both lambdas, since the slot outlives this constructor.
    const auto acao = [this](auto f) { return [this, f] { plat::ExecutarComando([this, f] { (this->*f)(); }); }; };
    connect(edCodigo, &QLineEdit::editingFinished, this, acao(&TfrmMovimentoEstoque::VerificarProduto));
    connect(edFornecedor, &QLineEdit::editingFinished, this, acao(&TfrmMovimentoEstoque::VerificarFornecedor));
    connect(edSetor, &QLineEdit::editingFinished, this, acao(&TfrmMovimentoEstoque::VerificarSetor));
    connect(btBuscaProduto, &QPushButton::clicked, this, acao(&TfrmMovimentoEstoque::btBuscaProdutoClick));
    // F2 anywhere on the form opens the product search, as its button does.
    acInserirItem = new QAction(QStringLiteral("Inserir item [F2]"), this);
    acInserirItem->setObjectName(QStringLiteral("acInserirItem"));
    acInserirItem->setShortcut(QKeySequence(Qt::Key_F2));
    acInserirItem->setShortcutContext(Qt::WindowShortcut);
    // The shortcut works only once the action belongs to a widget of the window.
    addAction(acInserirItem);
    btBuscaProduto->setToolTip(acInserirItem->text());
    connect(acInserirItem, &QAction::triggered, this, acao(&TfrmMovimentoEstoque::btBuscaProdutoClick));
    connect(btBuscaFornecedor, &QPushButton::clicked, this, acao(&TfrmMovimentoEstoque::btBuscaFornecedorClick));
    connect(btBuscaSetor, &QPushButton::clicked, this, acao(&TfrmMovimentoEstoque::btBuscaSetorClick));
    connect(btIncluir, &QPushButton::clicked, this, acao(&TfrmMovimentoEstoque::btIncluirClick));
    connect(btExcluir, &QPushButton::clicked, this, acao(&TfrmMovimentoEstoque::btExcluirClick));
    connect(btConfirma, &QPushButton::clicked, this, [this] { plat::ExecutarComando([this] { btConfirmaClick(); }); });
    connect(btNfeEntrada, &QPushButton::clicked, this, acao(&TfrmMovimentoEstoque::btNfeEntradaClick));
    connect(btCancelar, &QPushButton::clicked, this, [this] { reject(); });
    // textEdited reports typing only, not texts set by code. The letter tells ValorAlterado which
    // field the user is changing and so must be left alone.
    connect(edCusto, &QLineEdit::textEdited, this, [this] { ValorAlterado('C'); });
    connect(edVenda, &QLineEdit::textEdited, this, [this] { ValorAlterado('P'); });
    connect(edMargem, &QLineEdit::textEdited, this, [this] { ValorAlterado('M'); });

    edData->setDate(plat::Agora().date());
    edQuantidade->definirValor(Decimal(1));

    // Single-item mode. A "C" item is read from composicao, which supplies no sale price or margin
    // here, so both go in as zero; other types come from materiais with all three values.
    if (id_prod > 0) {
        movimento_unico = true;
        plat::Consulta q;
        if (tipo_item_mov == QLatin1String("C")) {
            q.definirSQL(QStringLiteral("select id_composicao, descricao, id_setor, coalesce(valor_custo, 0) as custo "
                                        "from composicao where id_empresa = :emp and id_composicao = :id"));
        } else {
            q.definirSQL(QStringLiteral("select mat_001, mat_004, mat_003, id_setor, coalesce(mat_008, 0) as venda, "
                                        "coalesce(mat_012, 0) as custo, coalesce(mat_018, 0) as margem "
                                        "from materiais where emp_001 = :emp and mat_001 = :id"));
        }
        q.parametro(QStringLiteral("emp"), Projeto.iEmp);
        q.parametro(QStringLiteral("id"), id_prod);
        q.abrir();
        if (q.fim()) {
            avisar(QStringLiteral("Item não encontrado!"));
            plat::Abort();
        }
        if (tipo_item_mov == QLatin1String("C")) {
            cbTipoItem->setCurrentText(estoque::kTipoMateriaPrima);
            edCodigo->setText(q.texto(QStringLiteral("id_composicao")));
            PreencherItem(id_prod, q.texto(QStringLiteral("descricao")), plat::VariantInteiro(q.valor(QStringLiteral("id_setor"))),
                          q.decimal(QStringLiteral("custo")), Decimal(), Decimal());
        } else {
            edCodigo->setText(q.texto(QStringLiteral("mat_004")));
            PreencherItem(id_prod, q.texto(QStringLiteral("mat_003")), plat::VariantInteiro(q.valor(QStringLiteral("id_setor"))),
                          q.decimal(QStringLiteral("custo")), q.decimal(QStringLiteral("venda")),
                          q.decimal(QStringLiteral("margem")));
        }
        // The item must not change in this mode. The disabled edit also stops F2, because
        // btBuscaProdutoClick tests it before searching.
        edCodigo->setEnabled(false);
        btBuscaProduto->setEnabled(false);
    }
    DefinirTamanho(1000, 620);
    // With the list still empty this writes the footer with zero items and zero totals.
    MostrarItens();
}

// Makes an item the current one, for the constructor and VerificarProduto alike. The three values
// are shown as stored, without recalculating the margin. The item's own sector is kept in
// m_setorPadrao, for use when the sector field is empty at inclusion.
void TfrmMovimentoEstoque::PreencherItem(int id, const QString& descricao, int setor, const Decimal& custo,
                                         const Decimal& venda, const Decimal& margem)
{
    calculando_valores = true;
    id_produto = id;
    nomeproduto = descricao;
    lbProduto->setText(descricao);
    edCusto->definirValor(custo);
    edVenda->definirValor(venda);
    edMargem->definirValor(margem);
    m_setorPadrao = setor;
    // A sector of zero means none and leaves the field empty, which VerificarSetor accepts without
    // a message.
    edSetor->setText(setor > 0 ? QString::number(setor) : QString());
    calculando_valores = false;
    VerificarSetor();
}

void TfrmMovimentoEstoque::VerificarProduto()
{
    // In single-item mode the id came from the caller, and for a "C" item the field holds an
    // id_composicao. Looking that up as a mat_004 could replace the item with an unrelated
    // product.
    if (movimento_unico)
        return;
    const QString codigo = edCodigo->text().trimmed();
    // An emptied code drops the product without a message; btIncluirClick then refuses to include
    // until another one is found.
    if (codigo.isEmpty()) {
        lbProduto->clear();
        id_produto = 0;
        nomeproduto.clear();
        return;
    }
    plat::Consulta q;
    q.definirSQL(QStringLiteral("select mat_001, mat_003, id_setor, coalesce(mat_008, 0) as venda, "
                                "coalesce(mat_012, 0) as custo, coalesce(mat_018, 0) as margem from materiais "
                                "where emp_001 = :emp and mat_004 = :codigo limit 1"));
    q.parametro(QStringLiteral("emp"), Projeto.iEmp);
    q.parametro(QStringLiteral("codigo"), codigo);
    q.abrir();
    if (q.fim()) {
        // An unknown code also clears the values of the previous product, so they cannot be
        // included under the wrong item.
        calculando_valores = true;
        edCusto->definirValor(Decimal());
        edVenda->definirValor(Decimal());
        edMargem->definirValor(Decimal());
        calculando_valores = false;
        lbProduto->clear();
        id_produto = 0;
        nomeproduto.clear();
        avisar(QStringLiteral("Produto não encontrado!"));
        edCodigo->setFocus();
        return;
    }
    PreencherItem(plat::VariantInteiro(q.valor(QStringLiteral("mat_001"))), q.texto(QStringLiteral("mat_003")),
                  plat::VariantInteiro(q.valor(QStringLiteral("id_setor"))), q.decimal(QStringLiteral("custo")),
                  q.decimal(QStringLiteral("venda")), q.decimal(QStringLiteral("margem")));
}

// Field, label and id_fornecedor change together: a code that is not a number or names no supplier
// in situation 4 empties all three. That is why btIncluirClick needs only to test the field for
// text.
void TfrmMovimentoEstoque::VerificarFornecedor()
{
    const QString texto = edFornecedor->text().trimmed();
    const auto limpar = [this] {
        edFornecedor->clear();
        lbFornecedor->clear();
        id_fornecedor = 0;
    };
    if (texto.isEmpty()) {
        limpar();
        return;
    }
    int codigo = 0;
    if (!numero(texto, &codigo)) {
        limpar();
        avisar(QStringLiteral("Codigo de fornecedor inválido!"));
        return;
    }
    bool achou = false;
    const QString nome = textoConsulta(
        QStringLiteral("select nome_fantasia from fornecedor where id_empresa = :emp and id_fornecedor = :id and "
                       "id_situacao = 4"),
        {{QStringLiteral("emp"), Projeto.iEmp}, {QStringLiteral("id"), codigo}}, &achou);
    // Tested through achou rather than the name, since a supplier with an empty nome_fantasia is
    // still a valid one.
    if (!achou) {
        limpar();
        avisar(QStringLiteral("Fornecedor não encontrado!"));
        edFornecedor->setFocus();
        return;
    }
    id_fornecedor = codigo;
    lbFornecedor->setText(nome);
}

// Gives an empty text for a sector that does not exist, such as 0 for an item without one, so the
// grid cell stays blank.
QString TfrmMovimentoEstoque::DescricaoSetor(int setor) const
{
    return textoConsulta(QStringLiteral("select descricao from setor_estoque where id_empresa = :emp and id_setor = :id"),
                         {{QStringLiteral("emp"), Projeto.iEmp}, {QStringLiteral("id"), setor}});
}

void TfrmMovimentoEstoque::VerificarSetor()
{
    const QString texto = edSetor->text().trimmed();
    lbSetor->clear();
    // Label and id are reset first, so each early return below leaves no sector set. The typed
    // text stays in the field for correction, and btIncluirClick checks it again.
    id_setor = 0;
    if (texto.isEmpty())
        return;
    int codigo = 0;
    if (!numero(texto, &codigo)) {
        avisar(QStringLiteral("Código inválido!"));
        return;
    }
    bool achou = false;
    const QString d = textoConsulta(
        QStringLiteral("select descricao from setor_estoque where id_empresa = :emp and id_setor = :id"),
        {{QStringLiteral("emp"), Projeto.iEmp}, {QStringLiteral("id"), codigo}}, &achou);
    if (!achou) {
        avisar(QStringLiteral("Setor não encontrado!"));
        return;
    }
    id_setor = codigo;
    lbSetor->setText(d);
}

// Called on each keystroke in cost, price or margin. RecalcularValores receives the letter of the
// edited field and the three current values; price and margin are then written back, the cost
// never. Without a product there is nothing to recalculate.
void TfrmMovimentoEstoque::ValorAlterado(char campo)
{
    if (id_produto == 0 || calculando_valores)
        return;
    calculando_valores = true;
    const estoque::TValoresItem v =
        estoque::RecalcularValores(campo, {edCusto->valor(), edVenda->valor(), edMargem->valor()});
    // The field being typed in is not rewritten, which would disturb the user's text. With 'P'
    // only the margin can change, with 'M' only the price, with 'C' both.
    if (campo != 'P' && v.venda != edVenda->valor())
        edVenda->definirValor(v.venda);
    if (campo != 'M' && v.margem != edMargem->valor())
        edMargem->definirValor(v.margem);
    calculando_valores = false;
}

void TfrmMovimentoEstoque::btBuscaProdutoClick()
{
    // F2 reaches this method even when the button is disabled, so the fixed item of single-item
    // mode is protected here.
    if (!edCodigo->isEnabled())
        return;
    TfrmBuscaProdutos busca(
        this,
        QStringLiteral(" select mat.mat_001,  mat.mat_004,  mat.mat_003,  cat.cat_002,  stm.quantidade,  uni.uni_002,  "
                       "mat.mat_008,  mat.tipo      from materiais mat "
                       "left join unidades uni on uni.uni_001 = mat.uni_001 and uni.emp_001 = mat.emp_001 "
                       "left join categoria cat on cat.cat_001 = mat.cat_001 and cat.emp_001 = mat.emp_001 "
                       "left join setor_estoque_material stm on stm.id_material = mat.mat_001 and "
                       "stm.id_empresa = mat.emp_001 and stm.id_setor = mat.id_setor"),
        {1, 2, 3, 4, 5, 6, 7},
        {QStringLiteral("Código"), QStringLiteral("Produto"), QStringLiteral("Categoria"), QStringLiteral("Qtd. Estoque"),
         QStringLiteral("Unidade"), QStringLiteral("Preço"), QStringLiteral("Tipo")},
        1, 1, QStringLiteral(" mat.sit_001=4 and MAT.emp_001=:id_empresa"), 800, 500);
    plat::ExecModal(&busca);
    // A Tag other than 1 means nothing was picked, and the current product stays.
    if (busca.Tag != 1)
        return;
    edCodigo->setText(plat::VariantTexto(busca.valor_retorno));
    // setText does not raise editingFinished, so the lookup is called by hand. It searches
    // mat_004, which is therefore what the search form must return.
    VerificarProduto();
    edQuantidade->setFocus();
}

void TfrmMovimentoEstoque::btBuscaFornecedorClick()
{
    TfrmBuscafornecedores busca(this, QStringLiteral("id_situacao=4"));
    plat::ExecModal(&busca);
    if (busca.Tag != 1)
        return;
    edFornecedor->setText(plat::VariantTexto(busca.valor_retorno));
    // As with the product, a code set by the program is not checked until this call, which also
    // fills the label and id_fornecedor.
    VerificarFornecedor();
}

void TfrmMovimentoEstoque::btBuscaSetorClick()
{
    const auto escolhido = cadastros::EscolherRegistro(
        this, QStringLiteral(" select id_setor, descricao, fn_situacoes(id_situacao) from setor_estoque "), {0, 1, 2},
        {QStringLiteral("Código"), QStringLiteral("Setor"), QStringLiteral("Status")}, 1,
        QStringLiteral(" id_situacao=4 and id_empresa=:id_empresa"));
    // Closing the list without a choice leaves the sector field as it was.
    if (!escolhido)
        return;
    edSetor->setText(plat::VariantTexto(*escolhido));
    VerificarSetor();
}

// Checks the fields and appends one item to the list. Each refusal returns before anything is
// appended, with the focus on the field to correct. Nothing goes to the database here.
void TfrmMovimentoEstoque::btIncluirClick()
{
    if (id_produto == 0) {
        avisar(QStringLiteral("Não foi informado o produto!"));
        edCodigo->setFocus();
        return;
    }
    // Refuses zero as well as negative quantities. The direction of the movement comes from
    // rbEntrada and rbSaida, not from a sign.
    if (!(edQuantidade->valor() > Decimal())) {
        avisar(QStringLiteral("Quantidade inválida!"));
        edQuantidade->setFocus();
        return;
    }
    if (edFornecedor->text().trimmed().isEmpty()) {
        avisar(QStringLiteral("Não foi informado o fornecedor!"));
        edFornecedor->setFocus();
        return;
    }
    // An empty sector takes the item's own; a number must name a sector of the company.
    int setor = m_setorPadrao;
    const QString textoSetor = edSetor->text().trimmed();
    if (!textoSetor.isEmpty()) {
        bool achou = false;
        int codigo = 0;
        // A text that is not a number skips the query and leaves achou false, so it ends in the
        // same message as an unknown sector.
        if (numero(textoSetor, &codigo))
            textoConsulta(QStringLiteral("select 1 from setor_estoque where id_empresa = :emp and id_setor = :id"),
                          {{QStringLiteral("emp"), Projeto.iEmp}, {QStringLiteral("id"), codigo}}, &achou);
        if (!achou) {
            avisar(QStringLiteral("Setor não encontrado!"));
            edSetor->setFocus();
            return;
        }
        setor = codigo;
    }
    estoque::TItemMovimento item;
    item.TipoItem = cbTipoItem->currentText();
    item.id_fornecedor = id_fornecedor;
    item.id_setor = setor;
    item.id_produto = id_produto;
    bool ok = false;
    // The code as typed goes into the item only when it is a whole number: "150" is kept as 150,
    // "A12" becomes 0. The product itself is identified by id_produto, not by this value.
    item.id_material = edCodigo->text().trimmed().toLongLong(&ok);
    if (!ok)
        item.id_material = 0;
    item.data = QDateTime(edData->date(), QTime(0, 0));
    item.quantidade = edQuantidade->valor();
    item.valor_custo = edCusto->valor();
    item.valor_venda = edVenda->valor();
    // The total is derived from quantity and cost; the sale price plays no part in it.
    item.Valor_Total = estoque::ValorTotalItem(item.quantidade, item.valor_custo);
    item.observacao = edObservacao->text();
    item.Nome_Produto = nomeproduto;
    cdEntradaItens.append(item);
    MostrarItens();
    // Clearing the code and verifying it resets id_produto to 0, so a second click asks for a
    // product instead of adding the same one again. In single-item mode the code and id stay.
    if (!movimento_unico) {
        edCodigo->clear();
        VerificarProduto();
    }
    LimparItem();
}

// Prepares the fields for the next item. Supplier, date and observation are kept, so several items
// of one delivery can follow each other without retyping them.
void TfrmMovimentoEstoque::LimparItem()
{
    calculando_valores = true;
    edCusto->clear();
    edVenda->clear();
    edMargem->clear();
    calculando_valores = false;
    edSetor->clear();
    // With the field now empty this only clears the sector label and id, without a message.
    VerificarSetor();
    edQuantidade->definirValor(Decimal(1));
    edCodigo->setFocus();
}

void TfrmMovimentoEstoque::btExcluirClick()
{
    QList<int> linhas;
    for (const QModelIndex& i : grItens->selectionModel()->selectedRows())
        linhas << i.row();
    // Falls back to the current cell's row when no whole row is selected.
    if (linhas.isEmpty() && grItens->currentRow() >= 0)
        linhas << grItens->currentRow();
    // Rows are removed from the bottom up, because each removal shifts the ones below it. With
    // rows 1 and 3 chosen, removing 1 first would turn the old row 3 into row 2, and the wrong
    // item would go.
    std::sort(linhas.begin(), linhas.end(), std::greater<int>());
    for (int l : linhas)
        if (l >= 0 && l < cdEntradaItens.size())
            cdEntradaItens.removeAt(l);
    MostrarItens();
}

// Posts the list and returns true only when that succeeded. All items share one direction, read
// from the radio buttons at this moment and not when each item was included.
bool TfrmMovimentoEstoque::btConfirmaClick()
{
    const QString tipo = rbSaida->isChecked() ? QStringLiteral("S") : QStringLiteral("E");
    estoque::TResultadoMovimento r;
    try {
        r = estoque::PostarMovimentos(*plat::Conexao::ouPrincipal(nullptr), cdEntradaItens, tipo,
                                      ckComposicao->isChecked(), Projeto.iUsuario);
    } catch (const plat::Erro& e) {
        // Nothing was posted: the list stays for another try.
        plat::MostrarMensagem(kAtencao, e.mensagem(), plat::Icone::Erro);
        return false;
    }
    // Emptied only after the posting succeeded; if the items stayed, another click would post them
    // a second time.
    cdEntradaItens.clear();
    MostrarItens();
    // Single-item mode ends here: the form closes as accepted, without the success message or the
    // billing question.
    if (movimento_unico) {
        accept();
        return true;
    }
    avisar(QStringLiteral("Movimento de estoque inserido com sucesso!"));
    edCodigo->clear();
    edFornecedor->clear();
    LimparItem();
    if (plat::PerguntarSimNao(QStringLiteral("Pergunta..."), QStringLiteral("Essa entrada gerou cobrança?"),
                              plat::Icone::Pergunta)) {
        // Supplier and total come from the posting result, since the list and the supplier field
        // are already empty by now.
        TfrmContasPagarInclusao f(this, Projeto.iUsuario, r.id_fornecedor, r.total, 0);
        plat::ExecModal(&f);
    }
    // The fields were cleared by code, which raises no editingFinished. These calls see them empty
    // and reset the matching ids and labels, so the next list does not start with the old
    // supplier.
    VerificarProduto();
    VerificarFornecedor();
    VerificarSetor();
    return true;
}

void TfrmMovimentoEstoque::btNfeEntradaClick()
{
    // When no importer is available the pointer is null and the button does nothing.
    if (IImportacaoNotaEntrada* i = ImportacaoNotaEntrada())
        i->Abrir(this, Projeto.iUsuario);
}

// Rebuilds the grid from cdEntradaItens, so it must be called after each change to that list. Grid
// row l is list item l, and btExcluirClick relies on that; sorting the grid on its own would break
// the match.
void TfrmMovimentoEstoque::MostrarItens()
{
    grItens->setRowCount(0);
    Decimal custo;
    Decimal total;
    for (const estoque::TItemMovimento& item : std::as_const(cdEntradaItens)) {
        const int l = grItens->rowCount();
        grItens->insertRow(l);
        const QString fornecedor = textoConsulta(
            QStringLiteral("select nome_fantasia from fornecedor where id_empresa = :emp and id_fornecedor = :id and "
                           "id_situacao = 4"),
            {{QStringLiteral("emp"), Projeto.iEmp}, {QStringLiteral("id"), item.id_fornecedor}});
        const QStringList textos = {fornecedor,
                                    item.data.date().toString(QStringLiteral("dd/MM/yyyy")),
                                    item.TipoItem,
                                    QString::number(item.id_material),
                                    item.Nome_Produto,
                                    DescricaoSetor(item.id_setor),
                                    item.quantidade.paraTextoBrasil(3),
                                    plat::DinheiroTexto(item.valor_custo),
                                    plat::DinheiroTexto(item.valor_venda),
                                    plat::DinheiroTexto(item.Valor_Total),
                                    item.observacao};
        // Columns 6 to 9, the quantity and the three money values, are aligned right.
        for (int c = 0; c < textos.size(); ++c)
            grItens->setItem(l, c, celula(textos.at(c), c >= 6 && c <= 9));
        // The cost sum takes each line's cost as entered, not multiplied by its quantity: a line
        // of 3 at 10,00 adds 10,00 here. The quantity enters only through Valor_Total.
        custo = custo + item.valor_custo;
        total = total + item.Valor_Total;
    }
    lbRodape->setText(QStringLiteral("Itens: %1    Valor Custo: %2    Valor Total: %3")
                          .arg(cdEntradaItens.size())
                          .arg(plat::DinheiroTexto(custo), plat::DinheiroTexto(total)));
}

void AbrirMovimentoEstoque(QWidget* dono, int id, const QString& tipo)
{
    // The form is built inside the command, not just shown there, because its constructor already
    // checks the access right and calls plat::Abort when the item is not found. The form lives on
    // the stack and is gone once ExecModal returns.
    plat::ExecutarComando([&] {
        TfrmMovimentoEstoque f(dono, id, tipo);
        plat::ExecModal(&f);
    });
}
