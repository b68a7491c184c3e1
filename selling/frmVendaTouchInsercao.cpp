/*
 * Composes a batch of items for an existing sale: products are found by category or by code,
 * adjusted in quantity, size and add-ons, and gathered in a list until the dialog is confirmed.
 * qrBuscaItem holds the last search and iProdutoAtual the product being edited; changes to its
 * quantity go through DefinirQuantidade, which reapplies the price rule and refreshes the values.
 * Adding copies that product into cdsItensInseridos and its marked add-ons into
 * cdsOpcionaisInseridos, the two tied by the item number. A fractioned item enters as several
 * lines sharing one item_fracionado number. Confirming sets Tag to 1 and accepts; the lists are
 * what the caller finds.
 */
#include "frmVendaTouchInsercao.h"

#include "ApoioFormularios.h"
#include "ConfigArquivo.h"
#include "PostagensVenda.h"
#include "Projeto.h"
#include "frmControleMesa.h"
#include "frmMenu.h"
#include "frmVendaBalcaoTouch.h"
#include "frmVendaItemFracionadoTouch.h"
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
#include <Formatos.h>

using plat::Consulta;
using plat::Decimal;

namespace {

const QString cAtencao = QStringLiteral("Atenção");
constexpr int cPaineisCategoria = 6;
constexpr int cColunasProduto = 3;
constexpr int cLinhasProduto = 6;


}  // namespace

namespace vendatouch {

// Reads either a plain or label code, left to buscaproduto::LerCodigo with the configured widths,
// or the form quantity*code. "2*15" gives quantity 2 and code "15"; "0,5*15" gives half a unit.
// The first asterisk divides the text.
TCodigoDigitado LerCodigoDigitado(const QString& texto, int largura_cod_barras, int largura_cod_barras_produto,
                                  int cod_barras_digito_1)
{
    TCodigoDigitado r;
    const int estrela = int(texto.indexOf(QLatin1Char('*')));
    if (estrela < 0) {
        const buscaproduto::TCodigoLido lido = buscaproduto::LerCodigo(
            texto, buscaproduto::TRegraEtiqueta{largura_cod_barras, largura_cod_barras_produto, cod_barras_digito_1});
        // The result is returned untouched, and the caller is to look at valido before anything
        // else.
        if (lido.tipo == buscaproduto::TCodigoLido::Tipo::Invalido)
            return r;
        r.valido = true;
        r.etiqueta = lido.tipo == buscaproduto::TCodigoLido::Tipo::Etiqueta;
        r.codigo = lido.codigo;
        r.quantidade = lido.quantidade;
        return r;
    }
    bool ok = false;
    const Decimal q = Decimal::deTextoBrasil(texto.left(estrela).trimmed(), &ok);
    if (!ok)
        return r;
    // Reading the number is all that is checked here: "0*15" is valid at this point and its
    // quantity is refused by QuantidadeValida when the item is added, while "2*" carries an empty
    // code into the search.
    r.valido = true;
    r.quantidade = q;
    r.codigo = texto.mid(estrela + 1).trimmed();
    return r;
}

// Accepts 0,001 up to 999999, both ends included. An absent quantity is invalid. The lower end
// matches the three decimals the quantity is shown with.
bool QuantidadeValida(const std::optional<Decimal>& q)
{
    return q && *q >= Decimal::deMantissa(1, 3) && *q <= Decimal(999999);
}

// Greater than zero and at most 99999999; a product without a price is invalid, which lets
// btAdicionarClick dereference valor_unit after this test.
bool ValorUnitarioValido(const std::optional<Decimal>& v)
{
    return v && v->sinal() > 0 && *v <= Decimal(99999999);
}

}  // namespace vendatouch

using vendatouch::TItemInserido;
using vendatouch::TOpcionalInserido;

TfrmVendaTouchInsercao::TfrmVendaTouchInsercao(QWidget* sender, int id_venda_, int id_garcom_)
    : plat::TDialogo(sender), id_venda(id_venda_), id_garcom(id_garcom_)
{
    setObjectName(QStringLiteral("frmVendaTouchInsercao"));
    setWindowTitle(QStringLiteral("Inserir Itens"));
    // The fixed part of the product search; abrirBuscaItem adds the filter to a copy, so this list
    // stays the same between searches.
    m_sql = catalogotouch::LinhasBuscaItem();

    qrCategoria = catalogotouch::LerCategorias(Projeto.iEmp);
    // The first category is marked as current but not searched, so the dialog opens without
    // products until a category is touched or a code is entered. -1 stands for a company without
    // categories.
    iCategoriaAtual = qrCategoria.isEmpty() ? -1 : 0;
    for (const TOpcional& o : catalogotouch::LerOpcionais(Projeto.iEmp))
        cdsOpcional.append({o, false});

    {
        Consulta q;
        // The user is joined by the id given to the dialog, not by a column of the sale, so the
        // name shown is that of whoever is entering the items now. The left joins keep the sale's
        // row when the table or the user is not found.
        q.definirSQL(QStringLiteral(
            "select upper(v.ven_024) as tipo, v.ven_026, m.mes_002, u.usu_002 "
            "  from venda v left join mesa m on m.emp_001 = v.emp_001 and m.mes_001 = v.ven_025 "
            "  left join usuarios u on u.usu_001 = :id_garcom "
            " where v.emp_001 = :emp and v.ven_001 = :id_venda"));
        q.parametro(QStringLiteral("id_garcom"), id_garcom);
        q.parametro(QStringLiteral("emp"), Projeto.iEmp);
        q.parametro(QStringLiteral("id_venda"), id_venda);
        q.abrir();
        // A sale that is not found leaves tipo_venda empty, and the settings below are then read
        // from the tab's keys.
        if (!q.vazia()) {
            tipo_venda = q.texto(QStringLiteral("tipo")).trimmed();
            local = tipo_venda == QLatin1String("M") ? q.texto(QStringLiteral("mes_002"))
                                                     : QStringLiteral("COMANDA ") + q.texto(QStringLiteral("ven_026"));
            nome_garcom = q.texto(QStringLiteral("usu_002"));
        }
    }

    const QString cfg = frmMenu ? frmMenu->arquivoCFG() : QString();
    const bool mesa = tipo_venda == QLatin1String("M");
    // Tables and tabs have separate settings for the same rule; the key is chosen once here by the
    // kind of sale. false is the fallback handed to the reader.
    auto logico = [&](const char* chaveMesa, const char* chaveComanda) {
        return LerConfigLogico(QString::fromLatin1(mesa ? chaveMesa : chaveComanda), cfg, false);
    };
    bFracionadoMaiorValor = logico("CKFACIONADOMAIORVALORMESA", "CKFACIONADOMAIORVALORCOMANDA");
    bExige70pc = logico("CKEXIGIR70PCVALORUNITMESA", "CKEXIGIR70PCVALORUNITCOMANDA");
    bEexige70pcFracionadoCatDiff = logico("CKFRACIONADO70PCCATDIFFMESA", "CKFRACIONADO70PCCATDIFFCOMANDA");
    // The setting is worded as a prohibition and is negated here: when it reads false, the
    // quantity may be edited.
    b_habilitar_quantidade = !logico("CKNAOPERMITIRALTERARQTDMESATOUCH", "CKNAOPERMITIRALTERARQTDCOMANDATOUCH");
    largura_cod_barras = LerConfigInteiro(QStringLiteral("EDBALANCALARGURACODIGOBARRAS"), cfg, 0);
    largura_cod_barras_produto = LerConfigInteiro(QStringLiteral("EDBALANCALARGURACODIGOPRODUTO"), cfg, 0);
    cod_barras_digito_1 = LerConfigInteiro(QStringLiteral("EDBALANCACODIGOBARRASDIGITOINICIAL"), cfg, 0);
    bUtilizaBalanca = LerConfigLogico(QStringLiteral("CKUTILIZABALANCA"), cfg, false);
    iTimeOutBalanca = LerConfigInteiro(QStringLiteral("EDBALANCATIMEOUT"), cfg, 0);
    // The scale object exists only when the setting asks for it, so SelecionarProduto tests both
    // before weighing.
    if (bUtilizaBalanca)
        VOZaBAL1 = CriarBalancaDoTerminal(this);

    // The widgets come first: the two refreshes write to panels, grid and labels that montarTela
    // creates.
    montarTela();
    mostrarPaineis();
    mostrarItens();
}

TfrmVendaTouchInsercao::~TfrmVendaTouchInsercao() = default;

// Builds the catalogue on the left and the order on the right. Panels are created once in fixed
// numbers and refilled by mostrarPaineis, so their handlers hold positions and not products or
// categories.
void TfrmVendaTouchInsercao::montarTela()
{
    setMinimumSize(1000, 600);
    auto* raiz = new QHBoxLayout(this);

    auto* catalogo = new QVBoxLayout;
    lbLocal = new QLabel(local, this);
    lbGarcom = new QLabel(QStringLiteral("Garçom: ") + nome_garcom, this);
    catalogo->addWidget(lbLocal);
    catalogo->addWidget(lbGarcom);
    auto* categorias = new QHBoxLayout;
    auto* btCatAnt = new QPushButton(QStringLiteral("◀"), this);
    categorias->addWidget(btCatAnt);
    for (int i = 0; i < cPaineisCategoria; ++i) {
        auto* p = new TPainelTouch(TPainelTouch::Forma::Categoria, this);
        connect(p, &TPainelTouch::tocado, this, [this, i] {
            // The panel's position is added to the first category of the page in view. With
            // category 8 current, the page starts at 8 - 8 % 6 = 6, and the panel with i = 3
            // selects category 9. With no category (-1) the base is 0, and the range check in
            // SelecionarCategoria drops the touch.
            plat::ExecutarComando([this, i] { SelecionarCategoria(std::max(0, iCategoriaAtual - iCategoriaAtual % cPaineisCategoria) + i); });
        });
        paineisCategoria.append(p);
        categorias->addWidget(p);
    }
    auto* btCatProx = new QPushButton(QStringLiteral("▶"), this);
    categorias->addWidget(btCatProx);
    connect(btCatAnt, &QPushButton::clicked, this, [this] {
        iCategoriaAtual = std::max(0, iCategoriaAtual - 10);
        mostrarPaineis();
    });
    connect(btCatProx, &QPushButton::clicked, this, [this] {
        iCategoriaAtual = std::min(int(qrCategoria.size()) - 1, iCategoriaAtual + 10);
        mostrarPaineis();
    });
    catalogo->addLayout(categorias);
    lbProdutosLocalizados = new QLabel(this);
    catalogo->addWidget(lbProdutosLocalizados);
    auto* produtos = new QGridLayout;
    for (int i = 0; i < cColunasProduto * cLinhasProduto; ++i) {
        auto* p = new TPainelTouch(TPainelTouch::Forma::Produto, this);
        connect(p, &TPainelTouch::tocado, this, [this, i] {
            plat::ExecutarComando([this, i] { SelecionarProduto(i); });
        });
        // The double touch adds whatever product is current; it carries no position of its own.
        connect(p, &TPainelTouch::tocadoDuasVezes, this, [this] { plat::ExecutarComando([this] { btAdicionarClick(); }); });
        paineisProduto.append(p);
        produtos->addWidget(p, i / cColunasProduto, i % cColunasProduto);
    }
    catalogo->addLayout(produtos, 1);
    auto* opcionais = new QGridLayout;
    // Button i, paineisOpcional and cdsOpcional share the same index, which TocarOpcional uses to
    // keep the mark and the button in step.
    for (int i = 0; i < cdsOpcional.size(); ++i) {
        const TOpcional& o = cdsOpcional.at(i).opcional;
        auto* b = new QPushButton(QStringLiteral("%1 (%2)").arg(o.descricao, o.valor.paraTextoBrasil(2, false)), this);
        b->setCheckable(true);
        // The buttons of add-ons, quantity and keyboard refuse the focus, so the edit in use stays
        // the target of the next key.
        b->setFocusPolicy(Qt::NoFocus);
        connect(b, &QPushButton::clicked, this, [this, i] { TocarOpcional(i); });
        paineisOpcional.append(b);
        opcionais->addWidget(b, i / 3, i % 3);
    }
    catalogo->addLayout(opcionais);
    raiz->addLayout(catalogo, 3);

    auto* pedido = new QVBoxLayout;
    auto* linhaCodigo = new QHBoxLayout;
    edCodigo = new QLineEdit(this);
    edCodigo->setObjectName(QStringLiteral("edCodigo"));
    auto* btBuscar = new QPushButton(QStringLiteral("Buscar"), this);
    connect(btBuscar, &QPushButton::clicked, this, [this] { plat::ExecutarComando([this] { btBuscarClick(); }); });
    connect(edCodigo, &QLineEdit::returnPressed, this, [this] { plat::ExecutarComando([this] { btBuscarClick(); }); });
    linhaCodigo->addWidget(edCodigo, 1);
    linhaCodigo->addWidget(btBuscar);
    pedido->addLayout(linhaCodigo);

    auto* linhaQtd = new QHBoxLayout;
    edQuantidade = new QLineEdit(this);
    edQuantidade->setObjectName(QStringLiteral("edQuantidade"));
    edValorUnit = new QLineEdit(this);
    // The unit value is for display; it changes through the chosen size and the price rule, not by
    // typing.
    edValorUnit->setReadOnly(true);
    linhaQtd->addWidget(new QLabel(QStringLiteral("Qtde."), this));
    linhaQtd->addWidget(edQuantidade);
    for (const QString& b : {QStringLiteral("+"), QStringLiteral("-"), QStringLiteral("1/2"), QStringLiteral("1/3"),
                             QStringLiteral("1/4")}) {
        auto* bt = new QPushButton(b, this);
        bt->setFocusPolicy(Qt::NoFocus);
        connect(bt, &QPushButton::clicked, this, [this, b] { BotaoQuantidade(b); });
        linhaQtd->addWidget(bt);
    }
    linhaQtd->addWidget(new QLabel(QStringLiteral("Valor unit.:"), this));
    linhaQtd->addWidget(edValorUnit);
    pedido->addLayout(linhaQtd);
    // textEdited answers to the user's typing and not to setText, so the refreshes made by
    // mostrarProduto do not come back here. Text that is not a number, an empty field included,
    // becomes quantity zero: the totals follow at once, and adding is refused until a valid
    // quantity is typed.
    connect(edQuantidade, &QLineEdit::textEdited, this, [this](const QString& t) {
        bool ok = false;
        const Decimal q = Decimal::deTextoBrasil(t.trimmed(), &ok);
        if (catalogotouch::TProduto* p = ProdutoAtual()) {
            p->quantidade = ok ? q : Decimal();
            DefinirQuantidade(p->quantidade);
        }
    });
    // Enter moves on to the add button without adding, leaving the user a moment to see the total.
    connect(edQuantidade, &QLineEdit::returnPressed, this, [this] { btAdicionar->setFocus(); });
    auto* linhaValores = new QHBoxLayout;
    lbAcrescimo = new QLabel(this);
    lbTotalItem = new QLabel(this);
    linhaValores->addWidget(new QLabel(QStringLiteral("Acréscimo"), this));
    linhaValores->addWidget(lbAcrescimo);
    linhaValores->addWidget(new QLabel(QStringLiteral("Total item"), this));
    linhaValores->addWidget(lbTotalItem);
    pedido->addLayout(linhaValores);
    pedido->addWidget(new QLabel(QStringLiteral("ADICIONAR OBSERVAÇÃO NO ITEM"), this));
    mmObservacao = new QPlainTextEdit(this);
    mmObservacao->setMaximumHeight(60);
    pedido->addWidget(mmObservacao);

    auto* botoes = new QHBoxLayout;
    btAdicionar = new QPushButton(QStringLiteral("Adicionar Produto"), this);
    btAdicionar->setObjectName(QStringLiteral("btAdicionar"));
    auto* btFracionado = new QPushButton(QStringLiteral("Inserir Fracionado"), this);
    connect(btAdicionar, &QPushButton::clicked, this, [this] { plat::ExecutarComando([this] { btAdicionarClick(); }); });
    connect(btFracionado, &QPushButton::clicked, this, [this] { plat::ExecutarComando([this] { btFracionadoClick(); }); });
    botoes->addWidget(btAdicionar);
    botoes->addWidget(btFracionado);
    pedido->addLayout(botoes);

    grdItens = new QTableWidget(0, 6, this);
    grdItens->setHorizontalHeaderLabels({QStringLiteral("Produto"), QStringLiteral("Valor Unit."), QStringLiteral("Qtd."),
                                         QStringLiteral("Acréscimo"), QStringLiteral("Valor Total"), QString()});
    grdItens->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    grdItens->setEditTriggers(QAbstractItemView::NoEditTriggers);
    pedido->addWidget(grdItens, 1);
    lbTotalParcial = new QLabel(this);
    pedido->addWidget(lbTotalParcial);

    auto* teclado = new QGridLayout;
    QStringList teclas;
    // Ten keys to a row: the digits fill the first, the letters and the remaining keys follow.
    for (char c = '0'; c <= '9'; ++c)
        teclas << QString(QLatin1Char(c));
    for (char c = 'A'; c <= 'Z'; ++c)
        teclas << QString(QLatin1Char(c));
    teclas << QStringLiteral("Ç") << QStringLiteral(",") << QStringLiteral(".") << QStringLiteral(";")
           << QStringLiteral(" ") << QStringLiteral("⬅ BACKSPACE") << QStringLiteral("LIMPAR");
    for (int i = 0; i < teclas.size(); ++i) {
        // The key's text is also what Teclar receives. The space alone needs another caption,
        // since a button showing " " would look blank.
        const QString t = teclas.at(i);
        auto* b = new QPushButton(t == QStringLiteral(" ") ? QStringLiteral("ESPAÇO") : t, this);
        b->setFocusPolicy(Qt::NoFocus);
        connect(b, &QPushButton::clicked, this, [this, t] { Teclar(t); });
        teclado->addWidget(b, i / 10, i % 10);
    }
    pedido->addLayout(teclado);

    auto* fim = new QHBoxLayout;
    auto* btConfirmar = new QPushButton(QStringLiteral("Confirmar"), this);
    btConfirmar->setObjectName(QStringLiteral("btConfirmar"));
    auto* btCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    connect(btConfirmar, &QPushButton::clicked, this, [this] { plat::ExecutarComando([this] { btConfirmarClick(); }); });
    connect(btCancelar, &QPushButton::clicked, this, [this] { btCancelarClick(); });
    fim->addWidget(btConfirmar);
    fim->addWidget(btCancelar);
    pedido->addLayout(fim);
    raiz->addLayout(pedido, 2);
}

void TfrmVendaTouchInsercao::FormShow()
{
    edCodigo->setFocus(Qt::OtherFocusReason);
}

// Shows the message, moves the focus to the field to be corrected when it can take it, and leaves
// the command through Abort. Callers rely on not getting control back: several dereference a value
// right after the check that calls this.
void TfrmVendaTouchInsercao::recusar(const QString& texto, QWidget* foco)
{
    plat::MostrarMensagem(cAtencao, texto, plat::Icone::Informacao);
    if (foco && foco->isEnabled())
        foco->setFocus(Qt::OtherFocusReason);
    plat::Abort();
}

// ---- catalogue ---------------------------------------------------------------------------------------

catalogotouch::TProduto* TfrmVendaTouchInsercao::ProdutoAtual()
{
    // Null covers both "no search made yet" and "search without results". The pointer leads into
    // qrBuscaItem itself, so changes through it are kept, and it must not be held across
    // abrirBuscaItem, which replaces the list.
    if (!qrBuscaItem || iProdutoAtual < 0 || iProdutoAtual >= qrBuscaItem->size())
        return nullptr;
    return &(*qrBuscaItem)[iProdutoAtual];
}

// Runs the catalogue search with one filter and one value; the parameter's name must be the one
// the filter uses. The list, current product and marked add-ons are replaced together, so nothing
// chosen for an earlier product passes to the new ones.
void TfrmVendaTouchInsercao::abrirBuscaItem(const QString& filtro, const QString& parametro, const QVariant& valor)
{
    Consulta q;
    q.definirSQL((QStringList(m_sql) << filtro).join(QLatin1Char('\n')));
    q.parametro(QStringLiteral("id_empresa"), Projeto.iEmp);
    q.parametro(QStringLiteral("id_venda"), id_venda);
    q.parametro(parametro, valor);
    q.abrir();
    QList<catalogotouch::TProduto> lista;
    for (q.primeiro(); !q.fim(); q.proximo()) {
        catalogotouch::TProduto p = catalogotouch::LerProduto(q);
        // Each product starts at one unit; this is the quantity being composed, not a stock
        // figure.
        p.quantidade = Decimal(1);
        lista.append(p);
    }
    // Assigned even when empty: an empty list means a search without results, unlike the unset
    // state before the first search.
    qrBuscaItem = lista;
    iProdutoAtual = lista.isEmpty() ? -1 : 0;
    desmarcarOpcionais();
    lbProdutosLocalizados->setText(QStringLiteral("PRODUTOS LOCALIZADOS (%1)").arg(lista.size()));
    mostrarPaineis();
    mostrarProduto();
}

void TfrmVendaTouchInsercao::SelecionarCategoria(int linha)
{
    if (linha < 0 || linha >= qrCategoria.size())
        return;
    iCategoriaAtual = linha;
    edCodigo->clear();
    abrirBuscaItem(catalogotouch::FiltroCategoria(), QStringLiteral("id_categoria"), qrCategoria.at(linha).id_categoria);
    // The first product is selected only with the dialog on screen, because the selection may open
    // the size prompt or wait for the scale. abrirBuscaItem has just filled qrBuscaItem, so it can
    // be dereferenced.
    if (isVisible() && !qrBuscaItem->isEmpty())
        SelecionarProduto(0);
}

// Makes a product current and settles what must be known before its quantity: first the size,
// which may change the product's data, then the weight. It can leave through Abort when the scale
// gives no weight, and its caller then stops as well.
void TfrmVendaTouchInsercao::SelecionarProduto(int linha)
{
    if (!qrBuscaItem || linha < 0 || linha >= qrBuscaItem->size())
        return;
    iProdutoAtual = linha;
    catalogotouch::TProduto& p = (*qrBuscaItem)[linha];
    desmarcarOpcionais();
    // Restored from the setting on each selection, since a weighed product before this one may
    // have left the edit disabled.
    edQuantidade->setEnabled(b_habilitar_quantidade);
    if (p.b_venda_tamanho) {
        QString tamanho;
        // Leaving the size prompt without a choice keeps the product as the search delivered it.
        if (SelecionarTamanho(this, p.id_material, tamanho))
            buscaproduto::AplicarTamanho(p, tamanho);
    }
    if (p.b_peso_balanca && bUtilizaBalanca && VOZaBAL1) {
        // A weighed quantity comes from the scale, so typing is blocked before the reading starts.
        // The later focus steps and BotaoQuantidade test this same state.
        edQuantidade->setEnabled(false);
        p.quantidade = buscaproduto::Pesar(*VOZaBAL1, iTimeOutBalanca, p.tara_balanca);
        // Zero or less means no usable weight. The fields are cleared and the focus returns to the
        // code before Abort, because nothing after it runs.
        if (p.quantidade.sinal() <= 0) {
            mmObservacao->clear();
            edCodigo->clear();
            edCodigo->setFocus(Qt::OtherFocusReason);
            mostrarProduto();
            plat::Abort();
        }
    }
    mostrarPaineis();
    mostrarProduto();
    if (edQuantidade->isEnabled()) {
        edQuantidade->setFocus(Qt::OtherFocusReason);
        edQuantidade->selectAll();
    }
}

void TfrmVendaTouchInsercao::btBuscarClick()
{
    const QString texto = edCodigo->text();
    // An empty code is ignored without a message, so a stray Enter does not interrupt the user.
    if (texto.trimmed().isEmpty())
        return;
    const vendatouch::TCodigoDigitado lido =
        vendatouch::LerCodigoDigitado(texto, largura_cod_barras, largura_cod_barras_produto, cod_barras_digito_1);
    if (!lido.valido)
        recusar(QStringLiteral("Informações inválidas!"));
    abrirBuscaItem(catalogotouch::FiltroCodigo(), QStringLiteral("cod_ref"), lido.codigo);
    if (qrBuscaItem->isEmpty())
        recusar(QStringLiteral("Produto não encontrado!"), edCodigo);
    // The product is selected before the typed quantity is applied, because DefinirQuantidade acts
    // on the current product.
    SelecionarProduto(0);
    DefinirQuantidade(lido.quantidade);
    // With a plain code and an editable quantity the user still has the last word, so the search
    // stops at the quantity edit. A label, or a quantity that cannot be edited, goes straight on
    // to be added.
    if (edQuantidade->isEnabled() && !lido.etiqueta) {
        edQuantidade->setFocus(Qt::OtherFocusReason);
        return;
    }
    catalogotouch::TProduto& p = *ProdutoAtual();
    // A label's quantity depends on the product's unit, known only after the search, so it is
    // converted here and set again through DefinirQuantidade to refresh price and totals.
    if (lido.etiqueta)
        DefinirQuantidade(buscaproduto::QuantidadeEtiqueta(p.quantidade, p.unidade));
    btAdicionarClick();
}

// ---- quantity, add-ons and the line's value ------------------------------------------------------------

void TfrmVendaTouchInsercao::BotaoQuantidade(const QString& botao)
{
    catalogotouch::TProduto* p = ProdutoAtual();
    if (!p || !edQuantidade->isEnabled())
        return;
    // Works on a copy, so an unknown key or a refused decrease leaves the product untouched. The
    // fractions replace the quantity instead of adding to it: 1/2 gives 0,5, 1/4 gives 0,25, and
    // 1/3 is cut to three decimals, 0,333.
    Decimal q = p->quantidade;
    if (botao == QLatin1String("+"))
        q += Decimal(1);
    else if (botao == QLatin1String("-")) {
        // A decrease that would reach zero or less is ignored: 2 goes to 1, while 1 and 0,5 stay
        // as they are.
        if ((q - Decimal(1)).sinal() <= 0)
            return;
        q -= Decimal(1);
    } else if (botao == QLatin1String("1/2"))
        q = Decimal::deMantissa(5, 1);
    else if (botao == QLatin1String("1/3"))
        q = Decimal(1).dividido(3, 3);
    else if (botao == QLatin1String("1/4"))
        q = Decimal::deMantissa(25, 2);
    else
        return;
    DefinirQuantidade(q);
}

// The common path for a change of quantity: it stores the value, lets the price rule react and
// refreshes the totals. The quantity is not validated here, since zero is a normal state while the
// user types; btAdicionarClick does that.
void TfrmVendaTouchInsercao::DefinirQuantidade(const Decimal& quantidade)
{
    catalogotouch::TProduto* p = ProdutoAtual();
    if (!p)
        return;
    p->quantidade = quantidade;
    // The rule's price goes back to the product's own once the quantity is 0,7 or more again.
    buscaproduto::Aplicar70pc(*p, bExige70pc);
    mostrarProduto();
}

// Marks, buttons and sum are cleared together. A sum left behind would charge the next product for
// add-ons that no longer appear marked.
void TfrmVendaTouchInsercao::desmarcarOpcionais()
{
    for (auto& o : cdsOpcional)
        o.flag_selecionado = false;
    for (QPushButton* b : paineisOpcional)
        b->setChecked(false);
    total_opcionais = Decimal();
}

void TfrmVendaTouchInsercao::TocarOpcional(int linha)
{
    if (linha < 0 || linha >= cdsOpcional.size())
        return;
    cdsOpcional[linha].flag_selecionado = !cdsOpcional[linha].flag_selecionado;
    if (linha < paineisOpcional.size())
        paineisOpcional.at(linha)->setChecked(cdsOpcional[linha].flag_selecionado);
    if (ProdutoAtual()) {
        // The sum is rebuilt from all marks on each touch, so repeated marking and unmarking
        // cannot make it drift.
        Decimal soma;
        for (const auto& o : cdsOpcional)
            if (o.flag_selecionado)
                soma += o.opcional.valor;
        total_opcionais = soma;
    }
    mostrarProduto();
}

// The add-ons are charged per unit of the product and rounded to cents: quantity 0,5 with add-ons
// of 3,00 gives 1,50, and 0,333 with 2,50 gives 0,8325, shown and charged as 0,83.
Decimal TfrmVendaTouchInsercao::ValorAcrescimoAtual() const
{
    if (!qrBuscaItem || iProdutoAtual < 0 || iProdutoAtual >= qrBuscaItem->size())
        return Decimal().comEscala(2);
    return (qrBuscaItem->at(iProdutoAtual).quantidade * total_opcionais).arredondado(2);
}

Decimal TfrmVendaTouchInsercao::ValorTotalAtual() const
{
    if (!qrBuscaItem || iProdutoAtual < 0 || iProdutoAtual >= qrBuscaItem->size())
        return Decimal().comEscala(2);
    // The add-ons' part is rounded on its own before the sum, so this total agrees with the
    // surcharge shown beside it and with the one stored in the line.
    return qrBuscaItem->at(iProdutoAtual).valor_total() + ValorAcrescimoAtual();
}

void TfrmVendaTouchInsercao::mostrarProduto()
{
    const catalogotouch::TProduto* p = ProdutoAtual();
    if (!p) {
        edQuantidade->clear();
        edValorUnit->clear();
        lbAcrescimo->clear();
        lbTotalItem->clear();
        return;
    }
    // The edit is left alone while it has the focus. Each keystroke comes through here, and
    // rewriting the text would reformat a half-typed number and move the cursor.
    if (!edQuantidade->hasFocus())
        edQuantidade->setText(p->quantidade.paraTextoBrasil(3, false));
    edValorUnit->setText(p->valor_unit ? p->valor_unit->paraTextoBrasil(2, false) : QString());
    lbAcrescimo->setText(plat::DinheiroTexto(ValorAcrescimoAtual()));
    lbTotalItem->setText(plat::DinheiroTexto(ValorTotalAtual()));
}

void TfrmVendaTouchInsercao::mostrarPaineis()
{
    // The page is derived from the current category, with no page number kept: category 8 gives a
    // first position of 6. Panels beyond the last category are hidden, not removed.
    const int primeiraCategoria = iCategoriaAtual < 0 ? 0 : iCategoriaAtual - iCategoriaAtual % cPaineisCategoria;
    for (int i = 0; i < paineisCategoria.size(); ++i) {
        const int linha = primeiraCategoria + i;
        TPainelTouch* p = paineisCategoria.at(i);
        p->setVisible(linha < qrCategoria.size());
        if (linha < qrCategoria.size()) {
            const auto& c = qrCategoria.at(linha);
            p->Definir(c.descricao, c.b_exibir_icone ? c.arquivo_img : QString(), linha == iCategoriaAtual);
        }
    }
    const int n = int(paineisProduto.size());
    const int total = qrBuscaItem ? int(qrBuscaItem->size()) : 0;
    const int primeiro = iProdutoAtual < 0 ? 0 : iProdutoAtual - iProdutoAtual % n;
    for (int i = 0; i < n; ++i) {
        const int linha = primeiro + i;
        TPainelTouch* p = paineisProduto.at(i);
        p->setVisible(linha < total);
        if (linha < total)
            p->Definir(qrBuscaItem->at(linha).descricao, qrBuscaItem->at(linha).arquivo_img, linha == iProdutoAtual);
    }
}

// ---- the order ----------------------------------------------------------------------------------------------

void TfrmVendaTouchInsercao::btAdicionarClick()
{
    // Before the first search there is nothing to add and the command ends quietly; after a search
    // without results the user is told.
    if (!qrBuscaItem)
        return;
    catalogotouch::TProduto* p = ProdutoAtual();
    if (!p)
        recusar(QStringLiteral("Não foi selecionado nenhum item a adicionar!"), edCodigo);
    // The quantity is checked before the price, and both before anything is inserted, so a refusal
    // leaves the order as it was.
    if (!vendatouch::QuantidadeValida(p->quantidade))
        recusar(QStringLiteral("Quantidade inválida!"), edQuantidade);
    if (!vendatouch::ValorUnitarioValido(p->valor_unit))
        recusar(QStringLiteral("Valor unitário inválido!"));
    // The number is kept because InsereItem moves item_atual on, and the add-ons below must carry
    // the number of the line just inserted.
    const int item = item_atual;
    // The total already includes the add-ons, which are also passed apart as the surcharge. Group
    // 0 marks an ordinary line, not part of a fractioned item.
    InsereItem(item, p->id_material, p->cod_impressora, p->descricao, p->cod_ref, mmObservacao->toPlainText(),
               p->tamanho_padrao, QString(), p->quantidade, *p->valor_unit, p->valor_total() + ValorAcrescimoAtual(),
               ValorAcrescimoAtual(), p->b_venda_tamanho, 0, p->id_categoria, p->b_exige_70pc_valor_unit);
    for (const auto& o : cdsOpcional)
        if (o.flag_selecionado)
            cdsOpcionaisInseridos.append({item, o.opcional.descricao, o.opcional.id_opcional, o.opcional.valor});

    // The product list read again, so that the next line starts from the product's own values.
    const int atual = iProdutoAtual;
    if (atual >= 0 && atual < qrBuscaItem->size()) {
        // The product is reset in place, with no new query. One sold by size keeps the price of
        // the size applied; the others return to valor_unit_old, which undoes a price changed by
        // the quantity rule.
        catalogotouch::TProduto& r = (*qrBuscaItem)[atual];
        r.quantidade = Decimal(1);
        r.valor_unit = r.b_venda_tamanho ? r.valor_unit : r.valor_unit_old;
        r.b_70pc_valor_unit = false;
    }
    mmObservacao->clear();
    edCodigo->clear();
    edCodigo->setFocus(Qt::OtherFocusReason);
    desmarcarOpcionais();
    mostrarProduto();
    mostrarItens();
}

// The single entrance to cdsItensInseridos, for ordinary lines and for the parts of a fractioned
// item. It applies the promotion, keeps the list ordered by item and prepares the next number in
// item_atual, so callers must read item_atual before calling.
void TfrmVendaTouchInsercao::InsereItem(int item, int id_material, int cod_impressora, const QString& descricao,
                                        const QString& cod_referencia, const QString& observacao,
                                        const QString& tamanho, const QString& tamanho_descricao,
                                        const Decimal& quantidade, const Decimal& valor_unitario,
                                        const Decimal& valor_total, const Decimal& valor_acrescimo,
                                        bool b_venda_tamanho, int item_fracionado, int id_categoria,
                                        bool b_exige_70pc_valor_unit)
{
    TItemInserido l;
    l.item = item;
    l.id_material = id_material;
    l.cod_impressora = cod_impressora;
    l.descricao = descricao.left(60);
    l.cod_referencia = cod_referencia;
    l.observacao = observacao;
    l.tamanho = tamanho;
    l.tamanho_descricao = tamanho_descricao;
    l.quantidade = quantidade;
    l.valor_unitario = valor_unitario;
    l.valor_total = valor_total;
    l.valor_acrescimo = valor_acrescimo;
    l.b_venda_tamanho = b_venda_tamanho;
    l.item_fracionado = item_fracionado;
    l.id_categoria = id_categoria;
    l.b_exige_70pc_valor_unit = b_exige_70pc_valor_unit;
    Decimal percentual;
    // Table promotions serve tables and tabs alike. The discount is on the product alone; the add-ons
    // listed, sent and printed with their price stay charged.
    if (BuscarDescontoPromocao(QStringLiteral("M"), id_categoria, id_material, percentual)) {
        const DescontoItem d = CalcularDescontoItem(valor_unitario, quantidade, Decimal(), percentual);
        l.desconto = d.desconto;
        // With a promotion the total received is replaced: the discounted product value is taken
        // and the surcharge added again, since the discount calculation was given the product's
        // values alone.
        l.valor_total = d.total + valor_acrescimo;
    }
    cdsItensInseridos.append(l);
    // The order by item is what allows the last line to give the highest number here and in
    // ExcluirItem.
    std::sort(cdsItensInseridos.begin(), cdsItensInseridos.end(),
              [](const TItemInserido& a, const TItemInserido& b) { return a.item < b.item; });
    item_atual = cdsItensInseridos.isEmpty() ? 1 : cdsItensInseridos.last().item + 1;
    if (frmMenu)
        frmMenu->AvisaEsoqueMinimo(id_material, QStringLiteral("M"), quantidade);
}

void TfrmVendaTouchInsercao::btFracionadoClick()
{
    // The composer lives on the stack, and InserirFracionado reads its parts and add-ons while it
    // still exists. Both the accepted result and Tag 1 are required before anything is taken from
    // it.
    TfrmVendaItemFracionadoTouch dlg(this, bFracionadoMaiorValor, bEexige70pcFracionadoCatDiff);
    if (plat::ExecModal(&dlg) == QDialog::Accepted && dlg.Tag == 1)
        InserirFracionado(dlg);
    mostrarItens();
}

void TfrmVendaTouchInsercao::InserirFracionado(const TfrmVendaItemFracionadoTouch& composer)
{
    const QList<TItemFracionado>& partes = composer.cdsItens;
    if (partes.isEmpty())
        return;
    // The new group takes the highest group number in the list plus one: with groups 1 and 2
    // present it becomes 3. Ordinary lines hold 0, so the first group is 1.
    int numero = 0;
    for (const TItemInserido& l : cdsItensInseridos)
        numero = std::max(numero, l.item_fracionado);
    ++numero;
    const int n = int(partes.size());
    const Decimal opcionais = composer.SomaOpcionais();
    // The add-ons' share in cents, the last part taking what the rounding left, so that the parts
    // carry exactly the add-ons' value.
    const Decimal parte = opcionais.dividido(n, 2);
    Decimal distribuido;
    const QList<TOpcional> marcados = composer.OpcionaisMarcados();
    for (int k = 0; k < n; ++k) {
        const TItemFracionado& p = partes.at(k);
        // Add-ons of 10,00 over three parts give 3,33 each, and the last takes 10,00 - 6,66 =
        // 3,34. Giving 3,33 to all three would lose a cent.
        const Decimal acrescimo = k == n - 1 ? opcionais.comEscala(2) - distribuido : parte;
        distribuido += acrescimo;
        const int item = item_atual;
        // A part counts as sold by size when it carries a size, and that size also serves as its
        // description. numero ties the parts together, so that ExcluirItem removes them as one.
        InsereItem(item, p.id_material, p.cod_impressora, p.descricao, p.cod_ref, p.observacao, p.tamanho, p.tamanho,
                   p.quantidade, p.valor_unit, p.valor_fracionado + acrescimo, acrescimo, !p.tamanho.isEmpty(), numero,
                   p.id_categoria, p.b_70pc_valor_unit);
        // The marked add-ons are listed under each part's number. The order's total does not come
        // from these entries but from the lines, where the surcharge is already divided.
        for (const TOpcional& o : marcados)
            cdsOpcionaisInseridos.append({item, o.descricao, o.id_opcional, o.valor});
    }
    mostrarItens();
}

// Removes a line after asking the user or, when it belongs to a fractioned item, the whole group,
// since a part left alone would be an incomplete product.
void TfrmVendaTouchInsercao::ExcluirItem(int item)
{
    int fracionado = 0;
    bool achou = false;
    for (const TItemInserido& l : cdsItensInseridos)
        if (l.item == item) {
            fracionado = l.item_fracionado;
            achou = true;
        }
    if (!achou)
        return;
    const QString pergunta =
        fracionado ? QStringLiteral("Este item faz parte de uma composição (item fracionado), todos os itens serão "
                                    "removidos. Deseja continuar?")
                   : QStringLiteral("Deseja exluir o registro?");
    if (!plat::PerguntarSimNao(cAtencao, pergunta))
        return;
    QList<int> removidos;
    // Goes from the end to the start so that a removal does not shift lines still to be examined.
    // The number is noted before removeAt, after which the reference l no longer stands for this
    // line.
    for (int i = int(cdsItensInseridos.size()) - 1; i >= 0; --i) {
        const TItemInserido& l = cdsItensInseridos.at(i);
        // The group is compared only when it is not 0; otherwise removing an ordinary line would
        // take every other ordinary line with it.
        if (l.item == item || (fracionado && l.item_fracionado == fracionado)) {
            removidos << l.item;
            cdsItensInseridos.removeAt(i);
        }
    }
    // The add-ons must go with their lines because numbers can be reused: after removing the last
    // of items 1 to 3 the next is 3 again, and an entry left behind would appear under the new
    // product.
    cdsOpcionaisInseridos.erase(std::remove_if(cdsOpcionaisInseridos.begin(), cdsOpcionaisInseridos.end(),
                                               [&](const TOpcionalInserido& o) { return removidos.contains(o.item); }),
                                cdsOpcionaisInseridos.end());
    // Removing item 2 of 3 keeps the next number at 4; the gap stays and the remaining lines are
    // not renumbered. An empty list starts again at 1.
    item_atual = cdsItensInseridos.isEmpty() ? 1 : cdsItensInseridos.last().item + 1;
    mostrarItens();
}

Decimal TfrmVendaTouchInsercao::valor_total_itens() const
{
    Decimal soma;
    for (const TItemInserido& l : cdsItensInseridos)
        soma += l.valor_total;
    // The scale is set at the end so that an empty order also gives a value with two decimals.
    return soma.comEscala(2);
}

QList<TOpcionalInserido> TfrmVendaTouchInsercao::OpcionaisDoItem(int item) const
{
    QList<TOpcionalInserido> r;
    for (const TOpcionalInserido& o : cdsOpcionaisInseridos)
        if (o.item == item)
            r << o;
    return r;
}

void TfrmVendaTouchInsercao::mostrarItens()
{
    // The grid is rebuilt from the lists each time, so it holds no state of its own; whoever
    // changes the lists must call this for grid and partial total to follow.
    grdItens->setRowCount(0);
    for (const TItemInserido& l : cdsItensInseridos) {
        const int r = grdItens->rowCount();
        grdItens->insertRow(r);
        QString descricao = l.descricao;
        for (const TOpcionalInserido& o : OpcionaisDoItem(l.item))
            descricao += QStringLiteral("\n  Opcional: ") + o.descricao;
        grdItens->setItem(r, 0, new QTableWidgetItem(descricao));
        grdItens->setItem(r, 1, new QTableWidgetItem(plat::DinheiroTexto(l.valor_unitario)));
        grdItens->setItem(r, 2, new QTableWidgetItem(l.quantidade.paraTextoBrasil(3, false)));
        grdItens->setItem(r, 3, new QTableWidgetItem(plat::DinheiroTexto(l.valor_acrescimo)));
        grdItens->setItem(r, 4, new QTableWidgetItem(plat::DinheiroTexto(l.valor_total)));
        auto* bt = new QPushButton(QStringLiteral("X"), grdItens);
        // The button keeps the item number and not the row, because rows move up after a removal
        // while the number stays with its line.
        const int item = l.item;
        connect(bt, &QPushButton::clicked, this, [this, item] { plat::ExecutarComando([this, item] { ExcluirItem(item); }); });
        grdItens->setCellWidget(r, 5, bt);
    }
    grdItens->resizeRowsToContents();
    lbTotalParcial->setText(QStringLiteral("TOTAL PARCIAL DESTE PEDIDO: R$ ") + plat::DinheiroTexto(valor_total_itens()));
}

void TfrmVendaTouchInsercao::btConfirmarClick()
{
    // An empty order cannot be confirmed, so a caller that finds Tag 1 has at least one line to
    // read.
    if (cdsItensInseridos.isEmpty())
        recusar(QStringLiteral("Nenhum item foi selecionado!"));
    Tag = 1;
    accept();
}

void TfrmVendaTouchInsercao::btCancelarClick()
{
    // The lines already gathered are not cleared; Tag 0 and the rejected result tell the caller to
    // leave them aside.
    Tag = 0;
    reject();
}

// ---- keyboards ----------------------------------------------------------------------------------------------

void TfrmVendaTouchInsercao::Teclar(const QString& legenda)
{
    // Read at the time of the touch; the keys do not take the focus, so this is still the field
    // the user was filling.
    QWidget* alvo = apoio::CampoFocado(this);
    // Clears the observation whichever field has the focus, which is why it comes before the tests
    // on the target.
    if (legenda == QLatin1String("LIMPAR")) {
        mmObservacao->clear();
        return;
    }
    if (alvo == edQuantidade) {
        // The quantity takes digits and the comma alone. Captions of more than one character are
        // turned away by the size test, before at(0) is looked at.
        if (legenda.size() != 1 || !(legenda.at(0).isDigit() || legenda.at(0) == QLatin1Char(',')))
            return;
        const int s = int(edQuantidade->selectedText().size());
        // With text selected, the key replaces it from where the selection starts; otherwise it
        // enters at the cursor. The cursor then goes to p + 1, just after the new character.
        const int p = edQuantidade->hasSelectedText() ? edQuantidade->selectionStart() : edQuantidade->cursorPosition();
        const std::optional<QString> novo = TfrmVendaBalcaoTouch::AplicarTeclaNumerica(edQuantidade->text(), p, s, legenda.at(0));
        // No value means the key does not fit the number as it stands, and the text is left as it
        // was.
        if (!novo)
            return;
        edQuantidade->setText(*novo);
        edQuantidade->setCursorPosition(p + 1);
        bool ok = false;
        const Decimal q = Decimal::deTextoBrasil(novo->trimmed(), &ok);
        // setText does not emit textEdited, so the handler connected to the edit is not called and
        // the quantity has to be passed on here, with the same rule that unreadable text counts as
        // zero.
        DefinirQuantidade(ok ? q : Decimal());
        return;
    }
    // Other widgets, the read-only unit value among them, receive nothing from this keyboard.
    if (alvo != edCodigo && alvo != mmObservacao)
        return;
    // The caption is turned into the backspace character; sent as it is, its letters would be
    // typed into the field.
    if (legenda == QStringLiteral("⬅ BACKSPACE"))
        plat::EnviarTexto(QStringLiteral("\b"), alvo);
    else
        plat::EnviarTexto(legenda, alvo);
}
