/*
 * Builds a sale item out of several products on a touch screen, from the first tap to the list the
 * caller reads back. A category tap or a typed code fills qrBuscaItem through abrirBuscaItem,
 * SelecionarProduto settles the size and price of one row, and btAdicionarClick copies that row
 * into cdsItens. Additions, removals and add-on taps all end in rateiaValores, which reprices the
 * parts, updates the totals and redraws the grid. Refusals go through recusar, which does not
 * return, so the code after a refused check relies on the check having passed. The dialog reports
 * its outcome in Tag and keeps its lists in memory.
 */
#include "frmVendaItemFracionadoTouch.h"

#include "Projeto.h"
#include "frmVendaBalcaoTouch.h"
#include "frmVendaSelecaoTamanho.h"

#include <Abortar.h>
#include <Mensagens.h>
#include <Sql.h>
#include <Teclado.h>

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

using plat::Consulta;
using plat::Decimal;

namespace {

const QString cAtencao = QStringLiteral("Atenção");
// Tiles in one page of categories. The tap handler and mostrarPaineis both divide by it to find
// the page's first row, so they must go on sharing this one value.
constexpr int cPaineisCategoria = 7;

}  // namespace

// The first category is only marked as current here; no products are read until a category is
// tapped or a code is searched, so qrBuscaItem starts without a value.
TfrmVendaItemFracionadoTouch::TfrmVendaItemFracionadoTouch(QWidget* sender, bool b_item_maior_valor_,
                                                           bool b_70pc_categoria_diferente_)
    : plat::TDialogo(sender),
      b_item_maior_valor(b_item_maior_valor_),
      b_70pc_categoria_diferente(b_70pc_categoria_diferente_)
{
    setObjectName(QStringLiteral("frmVendaItemFracionadoTouch"));
    setWindowTitle(QStringLiteral("Inserir Item Fracionado"));
    // The product query is kept as lines without its final condition; abrirBuscaItem joins a
    // filter to a copy of them for each search.
    m_sql = catalogotouch::LinhasBuscaItem();
    qrCategoria = catalogotouch::LerCategorias(Projeto.iEmp);
    iCategoriaAtual = qrCategoria.isEmpty() ? -1 : 0;
    for (const TOpcional& o : catalogotouch::LerOpcionais(Projeto.iEmp))
        cdsOpcional.append({o, false});
    // The order matters: montarTela makes one button per entry of cdsOpcional, so the add-ons must
    // be loaded before it, while mostrarPaineis and rateiaValores write to tiles and labels that
    // exist only after it.
    montarTela();
    mostrarPaineis();
    rateiaValores();
}

TfrmVendaItemFracionadoTouch::~TfrmVendaItemFracionadoTouch() = default;

// Creates and connects the widgets once. They belong to the dialog through Qt's parent ownership,
// so the tile and button lists hold plain pointers that nothing here deletes. Handlers capture an
// index rather than a record, and the methods they call check that index against the current list.
void TfrmVendaItemFracionadoTouch::montarTela()
{
    setMinimumSize(1000, 600);
    setWindowState(Qt::WindowMaximized);
    auto* raiz = new QHBoxLayout(this);
    auto* catalogo = new QVBoxLayout;
    auto* categorias = new QHBoxLayout;
    for (int i = 0; i < cPaineisCategoria; ++i) {
        auto* p = new TPainelTouch(TPainelTouch::Forma::Categoria, this);
        connect(p, &TPainelTouch::tocado, this, [this, i] {
            // The page start is worked out at each tap, as mostrarPaineis does when drawing, so a
            // tile opens the category it shows. With row 9 current, the page starts at 9 - 9 % 7 =
            // 7 and tile 2 stands for row 9.
            const int primeira = iCategoriaAtual < 0 ? 0 : iCategoriaAtual - iCategoriaAtual % cPaineisCategoria;
            plat::ExecutarComando([this, primeira, i] { SelecionarCategoria(primeira + i); });
        });
        paineisCategoria.append(p);
        categorias->addWidget(p);
    }
    catalogo->addLayout(categorias);
    lbProdutosLocalizados = new QLabel(this);
    catalogo->addWidget(lbProdutosLocalizados);
    const int colunas = width() > 1030 ? 3 : 2;
    auto* produtos = new QGridLayout;
    for (int i = 0; i < colunas * 6; ++i) {
        auto* p = new TPainelTouch(TPainelTouch::Forma::Produto, this);
        connect(p, &TPainelTouch::tocado, this, [this, i] { plat::ExecutarComando([this, i] { SelecionarProduto(i); }); });
        paineisProduto.append(p);
        produtos->addWidget(p, i / colunas, i % colunas);
    }
    catalogo->addLayout(produtos, 1);
    auto* opcionais = new QGridLayout;
    for (int i = 0; i < cdsOpcional.size(); ++i) {
        const TOpcional& o = cdsOpcional.at(i).opcional;
        auto* b = new QPushButton(QStringLiteral("%1 (%2)").arg(o.descricao, o.valor.paraTextoBrasil(2, false)), this);
        b->setCheckable(true);
        // Without focus of its own, the button leaves the cursor in the code or note field, which
        // is where Teclar looks for its target.
        b->setFocusPolicy(Qt::NoFocus);
        connect(b, &QPushButton::clicked, this, [this, i] { TocarOpcional(i); });
        paineisOpcional.append(b);
        opcionais->addWidget(b, i / 3, i % 3);
    }
    catalogo->addLayout(opcionais);
    raiz->addLayout(catalogo, 3);

    auto* direita = new QVBoxLayout;
    auto* busca = new QHBoxLayout;
    edCodigo = new QLineEdit(this);
    auto* btBuscar = new QPushButton(QStringLiteral("Buscar"), this);
    auto* btLimpar = new QPushButton(QStringLiteral("Limpar"), this);
    // btBuscarClick may end in plat::Abort through recusar, so it is run inside
    // plat::ExecutarComando, like the add and confirm buttons.
    connect(btBuscar, &QPushButton::clicked, this, [this] { plat::ExecutarComando([this] { btBuscarClick(); }); });
    connect(edCodigo, &QLineEdit::returnPressed, this, [this] { plat::ExecutarComando([this] { btBuscarClick(); }); });
    connect(btLimpar, &QPushButton::clicked, edCodigo, &QLineEdit::clear);
    busca->addWidget(edCodigo, 1);
    busca->addWidget(btBuscar);
    busca->addWidget(btLimpar);
    direita->addLayout(busca);
    direita->addWidget(new QLabel(QStringLiteral("Observações do item:"), this));
    mmObservacao = new QPlainTextEdit(this);
    mmObservacao->setMaximumHeight(60);
    direita->addWidget(mmObservacao);
    auto* btAdicionar = new QPushButton(QStringLiteral("Adicionar Produto"), this);
    connect(btAdicionar, &QPushButton::clicked, this, [this] { plat::ExecutarComando([this] { btAdicionarClick(); }); });
    direita->addWidget(btAdicionar);
    grdItens = new QTableWidget(0, 6, this);
    grdItens->setHorizontalHeaderLabels({QStringLiteral("Item"), QString(), QStringLiteral("Tamanho"),
                                         QStringLiteral("Quant."), QStringLiteral("Valor Unit."), QString()});
    grdItens->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    grdItens->setEditTriggers(QAbstractItemView::NoEditTriggers);
    direita->addWidget(grdItens, 1);
    lbComplementos = new QLabel(this);
    lbValorItem = new QLabel(this);
    direita->addWidget(lbComplementos);
    auto* valor = new QHBoxLayout;
    valor->addWidget(new QLabel(QStringLiteral("Valor total do item: "), this));
    valor->addWidget(lbValorItem);
    direita->addLayout(valor);

    auto* teclado = new QGridLayout;
    QStringList teclas;
    for (char c = '0'; c <= '9'; ++c)
        teclas << QString(QLatin1Char(c));
    for (char c = 'A'; c <= 'Z'; ++c)
        teclas << QString(QLatin1Char(c));
    teclas << QStringLiteral("Ç") << QStringLiteral(",") << QStringLiteral(".") << QStringLiteral(";")
           << QStringLiteral(" ") << QStringLiteral("⬅ BACKSPACE") << QStringLiteral("ENTER") << QStringLiteral("LIMPAR");
    // Ten digits, 26 letters and eight extra keys make 44, laid out ten to a row: "Ç", at index
    // 36, falls in row 3, column 6, and "LIMPAR", at index 43, in row 4, column 3.
    for (int i = 0; i < teclas.size(); ++i) {
        const QString t = teclas.at(i);
        // The handler below captures t and not the button's caption, so the key labelled ESPAÇO
        // still sends a single blank.
        auto* b = new QPushButton(t == QStringLiteral(" ") ? QStringLiteral("ESPAÇO") : t, this);
        b->setFocusPolicy(Qt::NoFocus);
        connect(b, &QPushButton::clicked, this, [this, t] { plat::ExecutarComando([this, t] { Teclar(t); }); });
        teclado->addWidget(b, i / 10, i % 10);
    }
    direita->addLayout(teclado);
    auto* fim = new QHBoxLayout;
    btConfirmar = new QPushButton(QStringLiteral("Confirmar"), this);
    auto* btCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    connect(btConfirmar, &QPushButton::clicked, this, [this] { plat::ExecutarComando([this] { btConfirmarClick(); }); });
    connect(btCancelar, &QPushButton::clicked, this, [this] { btCancelarClick(); });
    fim->addWidget(btConfirmar);
    fim->addWidget(btCancelar);
    direita->addLayout(fim);
    raiz->addLayout(direita, 2);
}

void TfrmVendaItemFracionadoTouch::FormShow()
{
    edCodigo->setFocus(Qt::OtherFocusReason);
}

// Shows the message first and moves the focus afterwards, so the user returns to the field to
// correct. A null foco leaves the focus alone. The closing Abort unwinds the caller, which is why
// no caller has a return after it.
void TfrmVendaItemFracionadoTouch::recusar(const QString& texto, QWidget* foco)
{
    plat::MostrarMensagem(cAtencao, texto, plat::Icone::Informacao);
    if (foco)
        foco->setFocus(Qt::OtherFocusReason);
    plat::Abort();
}

// Runs the base query with one extra condition. The filter must use the name given in parametro,
// because that is the only value bound besides the company and the sale.
void TfrmVendaItemFracionadoTouch::abrirBuscaItem(const QString& filtro, const QString& parametro, const QVariant& valor)
{
    Consulta q;
    q.definirSQL((QStringList(m_sql) << filtro).join(QLatin1Char('\n')));
    q.parametro(QStringLiteral("id_empresa"), Projeto.iEmp);
    q.parametro(QStringLiteral("id_venda"), 0);
    q.parametro(parametro, valor);
    q.abrir();
    QList<catalogotouch::TProduto> lista;
    for (q.primeiro(); !q.fim(); q.proximo())
        lista.append(catalogotouch::LerProduto(q));
    // The rows are gathered in a local list and stored only after the whole read. An empty result
    // still gives qrBuscaItem a value: btAdicionarClick refuses with a message in that case, but
    // returns silently when there is no list at all.
    qrBuscaItem = lista;
    iProdutoAtual = lista.isEmpty() ? -1 : 0;
    lbProdutosLocalizados->setText(QStringLiteral("PRODUTOS LOCALIZADOS (%1)").arg(lista.size()));
    mostrarPaineis();
}

void TfrmVendaItemFracionadoTouch::SelecionarCategoria(int linha)
{
    if (linha < 0 || linha >= qrCategoria.size())
        return;
    iCategoriaAtual = linha;
    // The list about to be shown no longer comes from the typed code, so the code is cleared.
    edCodigo->clear();
    abrirBuscaItem(catalogotouch::FiltroCategoria(), QStringLiteral("id_categoria"), qrCategoria.at(linha).id_categoria);
}

void TfrmVendaItemFracionadoTouch::btBuscarClick()
{
    // The typed text is the pattern as it is: the waiter may type a part of a code with "%".
    abrirBuscaItem(QStringLiteral(" and m.mat_004 like :cod_ref order by m.mat_003 "), QStringLiteral("cod_ref"),
                   edCodigo->text());
    if (qrBuscaItem->isEmpty())
        recusar(QStringLiteral("Produto não encontrado!"), edCodigo);
    // The product found is chosen as a touch chooses it, so a sized one takes the item's size.
    SelecionarProduto(0);
}

// Works on the row inside qrBuscaItem and not on a copy: the price set here for the chosen size is
// the one btAdicionarClick later reads. Products not sold by size skip straight to the redraw.
void TfrmVendaItemFracionadoTouch::SelecionarProduto(int linha)
{
    if (!qrBuscaItem || linha < 0 || linha >= qrBuscaItem->size())
        return;
    iProdutoAtual = linha;
    catalogotouch::TProduto& p = (*qrBuscaItem)[linha];
    if (p.b_venda_tamanho) {
        // The size is asked while the item has none or has no parts yet, so it can still be
        // changed before the first part goes in. With a part added and the size "G" set, the next
        // sized product takes "G" without a question.
        if (tamanho.isEmpty() || cdsItens.isEmpty()) {
            QString escolhido;
            // The answer goes to a local first, so closing the size dialog without choosing keeps
            // any earlier size. Trimming and upper case make it match the letters in the table
            // below: " gg " becomes "GG".
            if (SelecionarTamanho(this, p.id_material, escolhido))
                tamanho = escolhido.trimmed().toUpper();
        }
        if (tamanho.isEmpty()) {
            // Without a size the product has no usable price, so the search is dropped and the
            // tiles are emptied. p refers into the list being destroyed, so nothing may touch it
            // from here to the return.
            qrBuscaItem.reset();
            iProdutoAtual = -1;
            mostrarPaineis();
            edCodigo->setFocus(Qt::OtherFocusReason);
            return;
        }
        p.tamanho_padrao = tamanho;
        struct Tamanho {
            const char* letra;
            const QString* nome;
            const std::optional<Decimal>* valor;
        };
        // Pairs each size letter with its name and price by pointer, so only the matching entry is
        // copied. "GG" takes nome_tam_gg and valor_tam_gg. A size with no registered price leaves
        // valor_unit empty, and btAdicionarClick then refuses the part.
        const Tamanho tamanhos[] = {{"P", &p.nome_tam_p, &p.valor_tam_p},
                                    {"M", &p.nome_tam_m, &p.valor_tam_m},
                                    {"G", &p.nome_tam_g, &p.valor_tam_g},
                                    {"GG", &p.nome_tam_gg, &p.valor_tam_gg},
                                    {"E", &p.nome_tam_extra, &p.valor_tam_extra}};
        bool conhecido = false;
        for (const Tamanho& t : tamanhos)
            if (tamanho == QLatin1String(t.letra)) {
                tamanho_desc = *t.nome;
                p.valor_unit = *t.valor;
                conhecido = true;
            }
        if (!conhecido)
            p.descricao = p.descricao_old;
    }
    mostrarPaineis();
}

void TfrmVendaItemFracionadoTouch::btAdicionarClick()
{
    if (!qrBuscaItem)
        return;
    if (iProdutoAtual < 0 || iProdutoAtual >= qrBuscaItem->size())
        recusar(QStringLiteral("Não foi informado nenhum item a adicionar!"), edCodigo);
    const catalogotouch::TProduto& p = qrBuscaItem->at(iProdutoAtual);
    // Accepts prices above zero up to and including 99999999. The test for a missing price must
    // come first, since the other two read the value.
    if (!p.valor_unit || p.valor_unit->sinal() <= 0 || *p.valor_unit > Decimal(99999999))
        recusar(QStringLiteral("Valor unitário inválido!"));
    // A product may be only one part of the item. This runs before the limit check, so repeating a
    // product in a full item is reported as a repetition.
    for (const TItemFracionado& i : cdsItens)
        if (i.id_material == p.id_material)
            recusar(QStringLiteral("Item já informado!"), edCodigo);
    if (cdsItens.size() >= fracionado::MaximoPartes)
        recusar(QStringLiteral("Não é possível informar mais itens!"), edCodigo);
    TItemFracionado i;
    i.nro_item = int(cdsItens.size()) + 1;
    i.id_material = p.id_material;
    i.descricao = p.descricao_old;
    i.cod_ref = p.cod_ref;
    i.cod_impressora = p.cod_impressora;
    i.id_categoria = p.id_categoria;
    i.observacao = mmObservacao->toPlainText().left(fracionado::TamanhoObservacao);
    i.quantidade = Decimal(1);
    // Both fields start with the product's own price. valor_unit_ref keeps it, while valor_unit is
    // the working price that rateiaValores resets and recalculates.
    i.valor_unit = *p.valor_unit;
    i.valor_unit_ref = *p.valor_unit;
    i.tamanho = tamanho;
    i.tamanho_desc = tamanho_desc;
    cdsItens.append(i);
    edCodigo->clear();
    mmObservacao->clear();
    // The part must already be in the list, because adding one changes the share of the parts that
    // came before it.
    rateiaValores();
    if (b_70pc_categoria_diferente)
        valida70pc();
    // A full item can only be confirmed or reduced, so the focus goes to the confirm button;
    // otherwise it returns to the code field for the next part.
    if (cdsItens.size() >= fracionado::MaximoPartes)
        btConfirmar->setFocus(Qt::OtherFocusReason);
    else
        edCodigo->setFocus(Qt::OtherFocusReason);
}

// Removing the only part leaves the list empty, and rateiaValores then clears the item's size and
// value as well.
void TfrmVendaItemFracionadoTouch::ExcluirItem(int linha)
{
    if (linha < 0 || linha >= cdsItens.size())
        return;
    cdsItens.removeAt(linha);
    rateiaValores();
    if (b_70pc_categoria_diferente)
        valida70pc();
}

void TfrmVendaItemFracionadoTouch::TocarOpcional(int linha)
{
    if (linha < 0 || linha >= cdsOpcional.size())
        return;
    cdsOpcional[linha].flag_selecionado = !cdsOpcional[linha].flag_selecionado;
    // The flag decides and the button follows: a checkable button has already toggled itself on
    // the click, and this sets it to the stored state, also when the method is called from
    // elsewhere.
    if (linha < paineisOpcional.size())
        paineisOpcional.at(linha)->setChecked(cdsOpcional[linha].flag_selecionado);
    rateiaValores();
}

Decimal TfrmVendaItemFracionadoTouch::SomaOpcionais() const
{
    Decimal soma;
    for (const auto& o : cdsOpcional)
        if (o.flag_selecionado)
            soma += o.opcional.valor;
    return soma.comEscala(2);
}

QList<TOpcional> TfrmVendaItemFracionadoTouch::OpcionaisMarcados() const
{
    QList<TOpcional> r;
    for (const auto& o : cdsOpcional)
        if (o.flag_selecionado)
            r << o.opcional;
    return r;
}

// Single place where the item is priced. flag_rateio turns a nested call into a no-op, and it is
// set again before mostrarItens redraws the grid.
void TfrmVendaItemFracionadoTouch::rateiaValores()
{
    if (!flag_rateio)
        return;
    flag_rateio = false;
    if (cdsItens.isEmpty()) {
        // An item without parts has no size either; clearing it makes the next sized product ask
        // for one again.
        tamanho.clear();
        tamanho_desc.clear();
        m_valorItem = Decimal().comEscala(2);
    } else {
        for (TItemFracionado& i : cdsItens) {
            // Without this reset, the result of the previous run would be the starting point of
            // the next: a part lowered from 40,00 to 28,00 would enter it at 28,00.
            i.valor_unit = i.valor_unit_ref;
            i.b_70pc_valor_unit = false;
        }
        // The reduction has to come before Ratear, so that the item's value is worked out from the
        // reduced prices.
        if (b_70pc_categoria_diferente)
            fracionado::Aplicar70pc(cdsItens, 0);
        m_valorItem = fracionado::Ratear(cdsItens, b_item_maior_valor, b_70pc_categoria_diferente, tamanho, tamanho_desc);
    }
    lbComplementos->setText(QStringLiteral("Complementos: R$ %1").arg(SomaOpcionais().paraTextoBrasil(2, false)));
    // Add-ons are added for display only and are not spread over the parts. With parts worth 45,00
    // and add-ons of 3,50 the label shows 48,50, while ValorItem() still gives 45,00.
    lbValorItem->setText(fracionado::TextoValorItem(m_valorItem + SomaOpcionais()));
    flag_rateio = true;
    mostrarItens();
}

void TfrmVendaItemFracionadoTouch::valida70pc()
{
    // The rule is part of every pricing run; a run here only makes sure the prices shown follow it.
    rateiaValores();
}

void TfrmVendaItemFracionadoTouch::mostrarPaineis()
{
    const int primeira = iCategoriaAtual < 0 ? 0 : iCategoriaAtual - iCategoriaAtual % cPaineisCategoria;
    for (int i = 0; i < paineisCategoria.size(); ++i) {
        const int linha = primeira + i;
        TPainelTouch* p = paineisCategoria.at(i);
        p->setVisible(linha < qrCategoria.size());
        if (linha < qrCategoria.size())
            p->Definir(qrCategoria.at(linha).descricao,
                       qrCategoria.at(linha).b_exibir_icone ? qrCategoria.at(linha).arquivo_img : QString(),
                       linha == iCategoriaAtual);
    }
    const int n = int(paineisProduto.size());
    const int total = qrBuscaItem ? int(qrBuscaItem->size()) : 0;
    // montarTela creates at least twelve product tiles, so n is not zero in this remainder;
    // calling this method before the tiles exist would divide by zero. With no list, total is 0
    // and every product tile is hidden.
    const int primeiro = iProdutoAtual < 0 ? 0 : iProdutoAtual - iProdutoAtual % n;
    for (int i = 0; i < n; ++i) {
        const int linha = primeiro + i;
        TPainelTouch* p = paineisProduto.at(i);
        p->setVisible(linha < total);
        if (linha < total)
            p->Definir(qrBuscaItem->at(linha).descricao, qrBuscaItem->at(linha).arquivo_img, linha == iProdutoAtual);
    }
}

// Rebuilds the grid from cdsItens instead of patching it.
void TfrmVendaItemFracionadoTouch::mostrarItens()
{
    grdItens->setRowCount(0);
    for (int r = 0; r < cdsItens.size(); ++r) {
        const TItemFracionado& i = cdsItens.at(r);
        grdItens->insertRow(r);
        grdItens->setItem(r, 0, new QTableWidgetItem(QString::number(i.nro_item)));
        grdItens->setItem(r, 1, new QTableWidgetItem(i.descricao));
        grdItens->setItem(r, 2, new QTableWidgetItem(i.tamanho_desc));
        grdItens->setItem(r, 3, new QTableWidgetItem(i.quantidade.paraTextoBrasil(3, false)));
        grdItens->setItem(r, 4, new QTableWidgetItem(i.valor_unit.paraTextoBrasil(2)));
        auto* bt = new QPushButton(QStringLiteral("X"), grdItens);
        // The button remembers its row number, which stays right because each removal goes through
        // rateiaValores and so recreates the rows and their buttons.
        connect(bt, &QPushButton::clicked, this, [this, r] { ExcluirItem(r); });
        grdItens->setCellWidget(r, 5, bt);
    }
}

void TfrmVendaItemFracionadoTouch::btConfirmarClick()
{
    // Only the lower limit is checked here; btAdicionarClick already keeps the list from passing
    // MaximoPartes.
    if (cdsItens.size() < 2)
        recusar(QStringLiteral("É necessário informar pelo menos dois itens!"), edCodigo);
    Tag = 1;
    accept();
}

void TfrmVendaItemFracionadoTouch::btCancelarClick()
{
    // cdsItens and the marked add-ons are left as they were, so the caller has to test Tag before
    // using them.
    Tag = 0;
    reject();
}

// Captions that name an action are translated: LIMPAR empties the field, and BACKSPACE and ENTER
// become the control characters "\b" and "\r". Other captions are sent as their own text. The note
// field receives keys only while it has the focus; with the focus anywhere else, such as on the
// confirm button, they go to the code field.
void TfrmVendaItemFracionadoTouch::Teclar(const QString& legenda)
{
    // The keys go to the field this composer last focused, active window or not.
    QWidget* alvo = focusWidget() == mmObservacao ? static_cast<QWidget*>(mmObservacao) : edCodigo;
    if (legenda == QLatin1String("LIMPAR"))
        plat::LimparCampo(alvo);
    else if (legenda == QStringLiteral("⬅ BACKSPACE"))
        plat::EnviarTexto(QStringLiteral("\b"), alvo);
    else if (legenda == QLatin1String("ENTER"))
        plat::EnviarTexto(QStringLiteral("\r"), alvo);
    else
        plat::EnviarTexto(legenda, alvo);
}
