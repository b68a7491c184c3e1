/*
 * Sells by touch: a category fills the product panels, and touching a product prepares it and adds
 * it to the sale. The code panel reaches the same list through another filter, so both routes
 * share qrBuscaItem, with iProdutoAtual as its current row, and both end in btInserirClick. The
 * note and add-ons for the next item are prepared apart, in observacao_item and cdsOpcionais, and
 * wait there until an item is written. Panels show a window of rows, so a touched position is
 * always added to the first row shown. Adding an item closes the product list, after which
 * pointers into it are no longer valid.
 */
#include "frmVendaBalcaoTouch.h"

#include "BuscaProdutoLancamento.h"
#include "ApoioFormularios.h"
#include "AvisoProducao.h"
#include "CacheImagens.h"
#include "CatalogoTouch.h"
#include "ConfigArquivo.h"
#include "PostagensVenda.h"
#include "Projeto.h"
#include "RotinasBanco.h"
#include "Utilitarios.h"
#include "frmBuscaRegistro.h"
#include "frmMenu.h"
#include "frmVendaSelecaoPreco.h"
#include "frmVendaSelecaoTamanho.h"
#include "frmVendabalcaotouchbalanca.h"

#include <VOZaBAL.h>

#include <Abortar.h>
#include <Mensagens.h>
#include <PastaPrograma.h>
#include <Sql.h>
#include <Teclado.h>

#include <QAction>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <Formatos.h>

using plat::Decimal;

namespace {

// Title of the question asked before an item is deleted.
const QString cAtencao = QStringLiteral("Atenção");

// The first row shown, so that the current row stays in the window of n rows.
int janelaSeguindo(int atual, int primeiro, int n)
{
    // No current row, as in an empty list: the window goes back to the top.
    if (atual < 0)
        return 0;
    if (atual < primeiro)
        return atual;
    // Scrolls just far enough to make the current row the last one shown: with n = 6 and the
    // window at 0, row 6 gives 6 - 6 + 1 = 1, so rows 1 to 6 are shown.
    if (atual >= primeiro + n)
        return atual - n + 1;
    return primeiro;
}

// Moves the current row by a step and stops at the ends: row 2 with a step of -5 gives 0, and row
// 8 of 10 with a step of 5 gives 9. An empty list returns -1 before the clamp, whose upper bound
// would otherwise fall below its lower one.
int moverLinha(int atual, int passo, int total)
{
    if (total <= 0)
        return -1;
    return std::clamp(atual + passo, 0, total - 1);
}

}  // namespace

// ---- panels ---------------------------------------------------------------------------------------

TPainelTouch::TPainelTouch(Forma forma, QWidget* parent) : QWidget(parent), m_forma(forma)
{
    // Category panels are close to square, with the name under the image; product panels are wide,
    // with the image at the left.
    setMinimumSize(forma == Forma::Categoria ? QSize(80, 70) : QSize(150, 48));
    // A short list keeps the panels' size: the empty places stay empty.
    QSizePolicy politica(QSizePolicy::Expanding, QSizePolicy::Expanding);
    politica.setRetainSizeWhenHidden(true);
    setSizePolicy(politica);
}

// Gives the panel new content and schedules a repaint. The image is not loaded here but when it is
// painted.
void TPainelTouch::Definir(const QString& nome, const QString& arquivo_img, bool negrito)
{
    m_nome = nome;
    m_arquivo = arquivo_img;
    m_negrito = negrito;
    update();
}

// A panel without a file yields a null image, which the painting code treats as having none.
// usarCache decides between the shared cache and reading the file again on each call.
QImage TPainelTouch::Imagem() const
{
    if (m_arquivo.isEmpty())
        return {};
    return usarCache ? TCacheImagens::Global().Imagem(m_arquivo) : LerImagemArquivo(m_arquivo);
}

// Width set aside for the image in a product panel: a strip of 1 without an image, otherwise the
// panel's height up to 64. A panel 48 high gives 48, one 90 high gives 64.
int TPainelTouch::LarguraImagem() const
{
    if (Imagem().isNull())
        return 1;
    return height() >= 64 ? 64 : height();
}

// Paints frame, image and name for both forms; the product form returns early.
void TPainelTouch::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), palette().button());
    p.setPen(palette().mid().color());
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    QFont fonte = font();
    fonte.setBold(m_negrito);
    p.setFont(fonte);
    p.setPen(palette().buttonText().color());
    const QImage imagem = Imagem();
    if (m_forma == Forma::Produto) {
        // The rule of LarguraImagem, applied to the image already at hand so that it is not
        // fetched a second time. A change to one has to be made in the other.
        const int largura = imagem.isNull() ? 1 : (height() >= 64 ? 64 : height());
        const QRect caixa(2, 2, largura, height() - 4);
        if (!imagem.isNull())
            p.drawImage(caixa, imagem);
        // The text starts 6 pixels past the image width, so names move left when there is no
        // image.
        p.drawText(rect().adjusted(largura + 6, 2, -2, -2), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextWordWrap, m_nome);
        return;
    }
    // Two text lines at the bottom are reserved for the name, and the image gets what is left
    // above them.
    const int alturaNome = fontMetrics().height() * 2;
    if (!imagem.isNull()) {
        const QRect caixa(2, 2, width() - 4, height() - alturaNome - 4);
        // The image keeps its proportions and is centred in the box: 64 x 32 in a box of 96 x 64
        // grows by 1.5 to 96 x 48, leaving 8 pixels above and below.
        const QImage cabe = imagem.scaled(caixa.size(), Qt::KeepAspectRatio, Qt::FastTransformation);
        p.drawImage(caixa.center() - QPoint(cabe.width() / 2, cabe.height() / 2), cabe);
    }
    p.drawText(QRect(2, height() - alturaNome - 2, width() - 4, alturaNome), Qt::AlignCenter | Qt::TextWordWrap, m_nome);
}

// A touch counts on release and only inside the panel, so sliding off before letting go cancels
// it.
void TPainelTouch::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
        emit tocado();
}

// Qt delivers the double click after the first release, so tocado has already been emitted for the
// same panel when this signal goes out.
void TPainelTouch::mouseDoubleClickEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton)
        emit tocadoDuasVezes();
}

// ---- the screen -----------------------------------------------------------------------------------

TfrmVendaBalcaoTouch::TfrmVendaBalcaoTouch(QWidget* Sender) : TTelaBalcao(Sender)
{
    setObjectName(QStringLiteral("frmVendaBalcaoTouch"));
    setWindowTitle(QStringLiteral("KESTRUNOVA - VENDA"));
    // These settings come before montarTela, which uses them to decide which parts of the layout
    // are shown.
    const QString arquivo = frmMenu->arquivoCFG();
    bModoTouch = LerConfigLogico(QStringLiteral("CKBALCAOMODOTOUCH"), arquivo, false);
    bExibeBuscaCodProduto = LerConfigLogico(QStringLiteral("CKEXIBECODPRODUTOBALCAOTOUCH"), arquivo, false);
    bOcultaObsTeclado = LerConfigLogico(QStringLiteral("CKOCULTAOBSTECLADOBALCAOTOUCH"), arquivo, false);

    // The product query as designed: the filter line goes after its last line.
    sqlBuscaItem = catalogotouch::LinhasBuscaItem();

    montarTela();
    continuarVendaDoTerminal();
    edValor->setEnabled(cfg.bAlteraValorUnitarioItem && bAlteraValorUnitarioItemUsuario);
    b_flag_busca_valida = false;
    // Outside touch mode no categories are read and the strip stays empty.
    if (bModoTouch)
        abrirCategorias();
    // Remembers where the filter line goes, so it must run before a first filter is set. If the
    // query has 20 lines the index is 20, one past the last; the first filter is appended there
    // and later ones overwrite it.
    i_where_busca_item_touch = int(sqlBuscaItem.size());
    cdsOpcionais.clear();
    // The reload shows the sale and sets the actions; the panels depend on the lists and have
    // their own refresh.
    RecarregarVenda();
    MostrarPaineis();
}

TfrmVendaBalcaoTouch::~TfrmVendaBalcaoTouch() = default;

// Builds the widgets once, then hides the parts the settings turn off. Hidden parts still exist,
// so the other methods can use them without asking whether they are shown.
void TfrmVendaBalcaoTouch::montarTela()
{
    setMinimumSize(1010, 500);
    auto* raiz = new QVBoxLayout(this);
    avisoProducao = new TAvisoProducao(this);
    raiz->addWidget(avisoProducao);

    // The category strip across the top.
    auto* faixa = new QHBoxLayout;
    btPagCategoriaAnt = apoio::NovoNomeado<QPushButton>(this, "btPagCategoriaAnt");
    btPagCategoriaAnt->setText(QStringLiteral("<"));
    btPagCategoriaProx = apoio::NovoNomeado<QPushButton>(this, "btPagCategoriaProx");
    btPagCategoriaProx->setText(QStringLiteral(">"));
    DBCtrlGridCategoria = apoio::NovoNomeado<QWidget>(this, "DBCtrlGridCategoria");
    auto* gCat = new QHBoxLayout(DBCtrlGridCategoria);
    gCat->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < PaineisCategoria(); ++i) {
        auto* p = new TPainelTouch(TPainelTouch::Forma::Categoria, DBCtrlGridCategoria);
        p->setObjectName(QStringLiteral("pnCategoria%1").arg(i + 1));
        // The handler keeps the panel's position, not a row: the row behind a panel changes with
        // paging and is worked out at the touch.
        connect(p, &TPainelTouch::tocado, this, [this, i] { plat::ExecutarComando([this, i] { TocarCategoria(i); }); });
        gCat->addWidget(p);
        paineisCategoria.append(p);
    }
    faixa->addWidget(btPagCategoriaAnt);
    faixa->addWidget(DBCtrlGridCategoria, 1);
    faixa->addWidget(btPagCategoriaProx);
    raiz->addLayout(faixa);

    auto* meio = new QHBoxLayout;
    // The product grid, its paging and the preparation of the next item.
    auto* esquerda = new QVBoxLayout;
    DBCtrlGridProduto = apoio::NovoNomeado<QWidget>(this, "DBCtrlGridProduto");
    auto* gProd = new QGridLayout(DBCtrlGridProduto);
    gProd->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < ColunasProduto * LinhasProduto; ++i) {
        auto* p = new TPainelTouch(TPainelTouch::Forma::Produto, DBCtrlGridProduto);
        p->setObjectName(QStringLiteral("pnProduto%1").arg(i + 1));
        connect(p, &TPainelTouch::tocado, this, [this, i] { plat::ExecutarComando([this, i] { TocarProduto(i); }); });
        // A double touch on the name adds the current product, as the add button does.
        connect(p, &TPainelTouch::tocadoDuasVezes, this, [this] { plat::ExecutarComando([this] { btInserirClick(); }); });
        // Panels are laid out row by row: position i goes to row i / ColunasProduto and column i %
        // ColunasProduto.
        gProd->addWidget(p, i / ColunasProduto, i % ColunasProduto);
        paineisProduto.append(p);
    }
    esquerda->addWidget(DBCtrlGridProduto, 1);
    auto* paginas = new QHBoxLayout;
    btPagProdutoAnt = apoio::NovoNomeado<QPushButton>(this, "btPagProdutoAnt");
    btPagProdutoAnt->setText(QStringLiteral("▲"));
    btPagProdutoProx = apoio::NovoNomeado<QPushButton>(this, "btPagProdutoProx");
    btPagProdutoProx->setText(QStringLiteral("▼"));
    lbTotalProdutos = apoio::NovoNomeado<QLabel>(this, "lbTotalProdutos");
    paginas->addWidget(btPagProdutoAnt);
    paginas->addWidget(lbTotalProdutos, 1);
    paginas->addWidget(btPagProdutoProx);
    esquerda->addLayout(paginas);
    auto* proximo = new QHBoxLayout;
    btObservacao = apoio::NovoNomeado<QPushButton>(this, "btObservacao");
    btObservacao->setText(QStringLiteral("Observação"));
    btOpcionais = apoio::NovoNomeado<QPushButton>(this, "btOpcionais");
    btOpcionais->setText(QStringLiteral("Opcionais"));
    lbNroVenda = apoio::NovoNomeado<QLabel>(this, "lbNroVenda");
    proximo->addWidget(btObservacao);
    proximo->addWidget(btOpcionais);
    proximo->addStretch(1);
    proximo->addWidget(new QLabel(QStringLiteral("Painel de senha:"), this));
    proximo->addWidget(lbNroVenda);
    esquerda->addLayout(proximo);
    lbProximoItem = apoio::NovoNomeado<QLabel>(this, "lbProximoItem");
    lbProximoItem->setWordWrap(true);
    esquerda->addWidget(lbProximoItem);
    meio->addLayout(esquerda, 3);

    // The item list, the total, the actions and the code panel with its keypad.
    auto* direita = new QVBoxLayout;
    cxGridItens = apoio::NovoNomeado<QTreeWidget>(this, "cxGridItens");
    cxGridItens->setColumnCount(6);
    cxGridItens->setHeaderLabels({QString(), QStringLiteral("Item"), QStringLiteral("Produto"), QStringLiteral("Qtde."),
                                  QStringLiteral("Valor Unit."), QStringLiteral("Total")});
    cxGridItens->setFocusPolicy(Qt::NoFocus);
    cxGridItens->header()->setStretchLastSection(false);
    cxGridItens->header()->setSectionResizeMode(2, QHeaderView::Stretch);
    cxGridItens->setColumnWidth(0, 36);
    cxGridItens->setColumnWidth(1, 44);
    direita->addWidget(cxGridItens, 1);
    auto* total = new QHBoxLayout;
    lbCliente = apoio::NovoNomeado<QLabel>(this, "lbCliente");
    lbTotal = apoio::NovoNomeado<QLabel>(this, "lbTotal");
    total->addWidget(lbCliente, 1);
    total->addWidget(new QLabel(QStringLiteral("Total da Venda:"), this));
    total->addWidget(lbTotal);
    direita->addLayout(total);
    auto* painelAcoes = apoio::NovoNomeado<QWidget>(this, "pnAcoes");
    direita->addWidget(painelAcoes);

    pnCodigo = apoio::NovoNomeado<QWidget>(this, "pnCodigo");
    auto* gCod = new QGridLayout(pnCodigo);
    edCodProduto = apoio::NovoNomeado<QLineEdit>(pnCodigo, "edCodProduto");
    edQuantidade = apoio::NovoNomeado<QLineEdit>(pnCodigo, "edQuantidade");
    edValor = apoio::NovoNomeado<QLineEdit>(pnCodigo, "edValor");
    // Three decimal places for the quantity and two for the price, as mostrarProduto writes them.
    edQuantidade->setValidator(new apoio::TValidadorDecimal(3, std::nullopt, edQuantidade));
    edValor->setValidator(new apoio::TValidadorDecimal(2, std::nullopt, edValor));
    lbTotalItem = apoio::NovoNomeado<QLabel>(pnCodigo, "lbTotalItem");
    auto* btBusca = new QPushButton(QStringLiteral("..."), pnCodigo);
    // A click here does not take the focus from the code edit, so it does not count as leaving it
    // and start a lookup of unfinished text.
    btBusca->setFocusPolicy(Qt::NoFocus);
    btBusca->setAutoDefault(false);
    connect(btBusca, &QPushButton::clicked, this, [this] { acPesquisarItem->trigger(); });
    gCod->addWidget(new QLabel(QStringLiteral("COD. PRODUTO"), pnCodigo), 0, 0);
    gCod->addWidget(edCodProduto, 1, 0);
    gCod->addWidget(btBusca, 1, 1);
    gCod->addWidget(new QLabel(QStringLiteral("QUANTIDADE"), pnCodigo), 0, 2);
    gCod->addWidget(edQuantidade, 1, 2);
    gCod->addWidget(new QLabel(QStringLiteral("VALOR UNITÁRIO"), pnCodigo), 0, 3);
    gCod->addWidget(edValor, 1, 3);
    gCod->addWidget(new QLabel(QStringLiteral("TOTAL"), pnCodigo), 0, 4);
    gCod->addWidget(lbTotalItem, 1, 4);
    direita->addWidget(pnCodigo);
    setTabOrder(edCodProduto, edQuantidade);
    setTabOrder(edQuantidade, edValor);
    connect(edCodProduto, &QLineEdit::editingFinished, this,
            [this] { plat::ExecutarComando([this] { edCodProdutoExit(); }); });
    // A quantity or price typed on a keyboard is the product row's, as one typed on the keypad.
    connect(edQuantidade, &QLineEdit::textEdited, this, [this](const QString& t) {
        if (TProduto* p = ProdutoAtual()) {
            bool ok = false;
            const Decimal q = Decimal::deTextoBrasil(t.trimmed(), &ok);
            // Text that is not a number becomes zero instead of leaving the old quantity, so what
            // is added never differs from what is on screen. textEdited fires for typing but not
            // for setText, so mostrarProduto does not come back through here.
            p->quantidade = ok ? q : Decimal();
        }
    });
    connect(edValor, &QLineEdit::textEdited, this, [this](const QString& t) {
        if (TProduto* p = ProdutoAtual()) {
            bool ok = false;
            const Decimal v = Decimal::deTextoBrasil(t.trimmed(), &ok);
            // An unreadable price becomes an absent one, which btInserirClick passes on to
            // ValidarValorUnitario.
            p->valor_unit = ok ? std::optional<Decimal>(v) : std::nullopt;
        }
    });

    // A touch in the quantity or price field selects its text, so the keypad types over it.
    edQuantidade->installEventFilter(this);
    edValor->installEventFilter(this);

    pnTecladoNumerico = apoio::NovoNomeado<QWidget>(this, "pnTecladoNumerico");
    auto* gNum = new QGridLayout(pnTecladoNumerico);
    // Three keys to a row in this order: 7 8 9 come first, the comma has i = 9 and starts row 3,
    // and the 0 follows in column 1. That leaves column 2 of row 3 for LIMPAR.
    const QString numeros = QStringLiteral("789456123,0");
    for (int i = 0; i < numeros.size(); ++i) {
        const QString t = numeros.mid(i, 1);
        auto* b = new QPushButton(t, pnTecladoNumerico);
        // The comma key gets a name of its own; digits use the digit itself, as in btKb2_7.
        b->setObjectName(t == QStringLiteral(",") ? QStringLiteral("btKb2_virg") : QStringLiteral("btKb2_") + t);
        // The keypad must not take the focus, since PressionaTeclaQuantidadeValor types into
        // whichever field has it.
        b->setFocusPolicy(Qt::NoFocus);
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, [this, t] { PressionaTeclaQuantidadeValor(t); });
        gNum->addWidget(b, i / 3, i % 3);
    }
    btLimparQuantidade = apoio::NovoNomeado<QPushButton>(pnTecladoNumerico, "btLimparQuantidade");
    btLimparQuantidade->setText(QStringLiteral("LIMPAR"));
    btLimparQuantidade->setFocusPolicy(Qt::NoFocus);
    btLimparQuantidade->setAutoDefault(false);
    connect(btLimparQuantidade, &QPushButton::clicked, this, [this] { LimparCampoFocado(); });
    gNum->addWidget(btLimparQuantidade, 3, 2);
    btInserir = apoio::NovoNomeado<QPushButton>(pnTecladoNumerico, "btInserir");
    btInserir->setText(QStringLiteral("INSERIR"));
    btInserir->setFocusPolicy(Qt::NoFocus);
    btInserir->setAutoDefault(false);
    connect(btInserir, &QPushButton::clicked, this, [this] { plat::ExecutarComando([this] { btInserirClick(); }); });
    // Spans the four rows to the right of the digits.
    gNum->addWidget(btInserir, 0, 3, 4, 1);
    direita->addWidget(pnTecladoNumerico);
    meio->addLayout(direita, 2);
    raiz->addLayout(meio, 1);

    // The letter keyboard and its caption.
    lbObservacoes = apoio::NovoNomeado<QLabel>(this, "lbObservacoes");
    lbObservacoes->setText(QStringLiteral("Observações"));
    raiz->addWidget(lbObservacoes);
    grKeyboard3 = apoio::NovoNomeado<QWidget>(this, "grKeyboard3");
    auto* gLetras = new QGridLayout(grKeyboard3);
    gLetras->setContentsMargins(0, 0, 0, 0);
    // Four rows of ten keys; the wide keys go to columns 10 and 11 beside them, and the space bar
    // gets a row below.
    const QStringList linhas = {QStringLiteral("1234567890"), QStringLiteral("QWERTYUIOP"), QStringLiteral("ASDFGHJKLÇ"),
                                QStringLiteral("ZXCVBNM,.;")};
    auto tecla = [this](const QString& legenda) {
        auto* b = new QPushButton(legenda, grKeyboard3);
        // The caption is part of the object name and is also what TeclarLetra decides on, so
        // changing a caption changes both.
        b->setObjectName(QStringLiteral("btTecla_") + legenda);
        b->setFocusPolicy(Qt::NoFocus);  // the field keeps the focus
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, [this, legenda] { TeclarLetra(legenda); });
        return b;
    };
    for (int l = 0; l < linhas.size(); ++l)
        for (int c = 0; c < linhas.at(l).size(); ++c)
            gLetras->addWidget(tecla(linhas.at(l).mid(c, 1)), l, c);
    gLetras->addWidget(tecla(QStringLiteral("⬅ BACKSPACE")), 0, 10, 1, 2);
    gLetras->addWidget(tecla(QStringLiteral("LIMPAR")), 1, 10, 1, 2);
    gLetras->addWidget(tecla(QStringLiteral("ENTER")), 2, 10, 2, 2);
    gLetras->addWidget(tecla(QStringLiteral("ESPAÇO")), 4, 2, 1, 6);
    raiz->addWidget(grKeyboard3);

    // The actions come after the panel that receives their buttons, and before the first
    // ValidaAcoesVenda.
    criarAcoes(painelAcoes);

    connect(btPagCategoriaAnt, &QPushButton::clicked, this, [this] { btPagCategoriaAntClick(); });
    connect(btPagCategoriaProx, &QPushButton::clicked, this, [this] { btPagCategoriaProxClick(); });
    connect(btPagProdutoAnt, &QPushButton::clicked, this, [this] { btPagProdutoAntClick(); });
    connect(btPagProdutoProx, &QPushButton::clicked, this, [this] { btPagProdutoProxClick(); });
    connect(btObservacao, &QPushButton::clicked, this, [this] { plat::ExecutarComando([this] { btObservacaoClick(); }); });
    connect(btOpcionais, &QPushButton::clicked, this, [this] { plat::ExecutarComando([this] { btOpcionaisClick(); }); });
    // Paging and preparing the next item keep the focus where it is, so a half-typed code is not
    // taken as finished.
    for (QPushButton* b : {btPagCategoriaAnt, btPagCategoriaProx, btPagProdutoAnt, btPagProdutoProx, btObservacao, btOpcionais}) {
        b->setFocusPolicy(Qt::NoFocus);
        b->setAutoDefault(false);
    }

    // The settings of the layout: the letter keyboard, and the code panel with its keypad.
    grKeyboard3->setVisible(!bOcultaObsTeclado);
    lbObservacoes->setVisible(!bOcultaObsTeclado);
    // Without the code panel, products are added by touch alone: focar ignores the hidden fields,
    // and edCodProdutoExit finds no field to stop at and adds at once.
    pnCodigo->setVisible(bExibeBuscaCodProduto);
    pnTecladoNumerico->setVisible(bExibeBuscaCodProduto);
    m_teclas = new apoio::TTeclasJanela(this, [this](QWidget* campo, QKeyEvent* e) { return FormKeyDown(campo, e); });
    resize(1280, 800);
}

// Creates the actions and then the touch buttons. Fewer actions have buttons than on a keyboard
// screen; several are reached by shortcut or not shown here at all.
void TfrmVendaBalcaoTouch::criarAcoes(QWidget* painelAcoes)
{
    struct Def {
        QAction** acao;
        const char* nome;
        const char* legenda;
        QKeySequence tecla;
        void (TfrmVendaBalcaoTouch::*executar)();
    };
    // acPesquisarItem has no handler in the table because the code it returns has to be processed
    // afterwards; it is connected below the loop.
    const Def defs[] = {
        {&acAberturaVenda, "acAberturaVenda", "Abertura [F1]", {}, &TfrmVendaBalcaoTouch::acAberturaVendaExecute},
        {&acPesquisarItem, "acPesquisarItem", "", QKeySequence(Qt::Key_F2), nullptr},
        {&acCancelaItem, "acCancelaItem", "Cancelar item [F3]", {}, &TfrmVendaBalcaoTouch::acCancelaItemExecute},
        {&acAbreBuscaCliente, "acAbreBuscaCliente", "Cliente/CPF [F4]", {}, &TfrmVendaBalcaoTouch::acAbreBuscaClienteExecute},
        {&acFecharVenda, "acFecharVenda", "&Finalizar venda [F6]", QKeySequence(Qt::Key_F6), &TfrmVendaBalcaoTouch::acFecharVendaExecute},
        {&acConsultarProduto, "acConsultarProduto", "Consultar Produto [F7]", {}, &TfrmVendaBalcaoTouch::acConsultarProdutoExecute},
        {&acCancelarVenda, "acCancelarVenda", "Cancelar venda [F8]", QKeySequence(Qt::Key_F8), &TfrmVendaBalcaoTouch::acCancelarVendaExecute},
        {&acInsereProdutoFracionado, "acInsereProdutoFracionado", "Inserir Fracionado [F11]", {}, &TfrmVendaBalcaoTouch::acInsereProdutoFracionadoExecute},
        {&acDescontoItem, "acDescontoItem", "Desconto no item [Ctrl+D]", {}, &TfrmVendaBalcaoTouch::acDescontoItemExecute},
        {&acObservacaoItem, "acObservacaoItem", "Obs. no item [Ctrl+S]", {}, &TfrmVendaBalcaoTouch::acObservacaoItemExecute},
        {&acOpcionaisItem, "acOpcionaisItem", "Opcionais [Ctrl+O]", QKeySequence(Qt::CTRL | Qt::Key_O), &TfrmVendaBalcaoTouch::acOpcionaisItemExecute},
        {&acAbreGaveta, "acAbreGaveta", "", QKeySequence(Qt::CTRL | Qt::Key_G), &TfrmVendaBalcaoTouch::acAbreGavetaExecute},
        {&acVendaemespera, "acVendaemespera", "", {}, &TfrmVendaBalcaoTouch::acVendaemesperaExecute},
    };
    for (const Def& d : defs) {
        *d.acao = telabalcao::CriarAcao(this, d.nome, QString::fromUtf8(d.legenda), d.tecla,
                                        d.executar ? std::function<void()>([this, f = d.executar] { (this->*f)(); })
                                                   : std::function<void()>());
    }
    // A product chosen in the search is entered as if its code had been typed.
    connect(acPesquisarItem, &QAction::triggered, this, [this] {
        plat::ExecutarComando([this] {
            if (acPesquisarItemExecute())
                edCodProdutoExit();
        });
    });

    auto* g = new QGridLayout(painelAcoes);
    g->setContentsMargins(0, 0, 0, 0);
    // Makes one button of the action panel. With an action given, the button copies its state now
    // and follows it later; with nullptr it stays enabled, as for leaving and for resuming a sale.
    auto botao = [this, g](const char* nome, const QString& texto, int l, int c, const std::function<void()>& f,
                           QAction* acao) {
        auto* b = new QPushButton(texto, this);
        b->setObjectName(QString::fromLatin1(nome));
        b->setFocusPolicy(Qt::NoFocus);
        b->setAutoDefault(false);
        // The handler is copied into the connection because the parameter does not outlive this
        // call.
        connect(b, &QPushButton::clicked, this, [f] { plat::ExecutarComando(f); });
        if (acao) {
            b->setEnabled(acao->isEnabled());
            connect(acao, &QAction::enabledChanged, b, &QPushButton::setEnabled);
        }
        g->addWidget(b, l, c);
    };
    botao("btSair", QStringLiteral("Sair"), 0, 0, [this] { Sair(); }, nullptr);
    botao("btFecharVenda", QStringLiteral("Fechar Venda"), 0, 1, [this] { acFecharVenda->trigger(); }, acFecharVenda);
    botao("btCancelarVenda", QStringLiteral("Cancelar Venda"), 0, 2, [this] { acCancelarVenda->trigger(); }, acCancelarVenda);
    botao("btSalvarVenda", QStringLiteral("Salvar venda"), 1, 0, [this] { acVendaemespera->trigger(); }, acVendaemespera);
    botao("btInserirCliente", QStringLiteral("Inserir Cliente"), 1, 1, [this] { acAbreBuscaCliente->trigger(); },
          acAbreBuscaCliente);
    botao("btBuscarVenda", QStringLiteral("Buscar Venda"), 1, 2, [this] { BuscarVendaExecute(); }, nullptr);
}

void TfrmVendaBalcaoTouch::FormShow()
{
    setWindowState(windowState() | Qt::WindowMaximized);
    AjustarLegenda();
    // Without the code panel there is no field to start in.
    if (pnCodigo->isVisible())
        focar(edCodProduto);
}

// Moves the focus only to a field that can use it. Visibility is asked relative to the window, so
// the answer also holds while the window itself is not on screen yet.
void TfrmVendaBalcaoTouch::focar(QWidget* w, bool selecionar)
{
    if (!w || !w->isEnabled() || !w->isVisibleTo(w->window()))
        return;
    w->setFocus(Qt::OtherFocusReason);
    // Selecting the text lets the next key replace it, on the keypad as well as on a keyboard.
    if (auto* e = qobject_cast<QLineEdit*>(w); e && selecionar)
        e->selectAll();
}

// ---- caption --------------------------------------------------------------------------------------

QString TfrmVendaBalcaoTouch::FormatarTelefone(const QString& telefone)
{
    // "!\(99\)90000-0000;0;_": the area code in brackets, then eight or nine digits with a hyphen
    // before the last four.
    const QString d = SomenteNumeros(telefone);
    // Any other length is returned as bare digits, without a guess at where the area code ends.
    if (d.size() < 10 || d.size() > 11)
        return d;
    // The middle part takes what lies between the two digits of the area code and the last four,
    // hence size - 6: 1155550123 gives (11)5555-0123, and eleven digits give a middle part of
    // five.
    return QStringLiteral("(%1)%2-%3").arg(d.left(2), d.mid(2, d.size() - 6), d.right(4));
}

// When there is no caption to show, the title set in the constructor stays.
void TfrmVendaBalcaoTouch::AjustarLegenda()
{
    if (const std::optional<QString> legenda = catalogotouch::LegendaTouch())
        setWindowTitle(*legenda);
}

// ---- state ----------------------------------------------------------------------------------------

Decimal TfrmVendaBalcaoTouch::total_opcionais() const
{
    // Sum for one unit of the product, zero when nothing was chosen. Callers multiply it by the
    // quantity and round afterwards.
    Decimal t;
    for (const TOpcional& o : cdsOpcionais)
        t = t + o.valor;
    return t;
}

// Returns the current row for reading and changing, or null without a list or with no valid row.
// The pointer lives inside qrBuscaItem, so do not keep it across fecharListaProdutos or
// abrirBuscaItem.
TfrmVendaBalcaoTouch::TProduto* TfrmVendaBalcaoTouch::ProdutoAtual()
{
    if (!qrBuscaItem || iProdutoAtual < 0 || iProdutoAtual >= qrBuscaItem->size())
        return nullptr;
    return &(*qrBuscaItem)[iProdutoAtual];
}

// Refreshes the sale's side of the screen after a change. Products and categories are left alone;
// MostrarPaineis takes care of those.
void TfrmVendaBalcaoTouch::RecarregarVenda()
{
    lerVenda();
    mostrarItens();
    ValidaAcoesVenda();
}

// Rebuilds the item list, the sale labels and the line that describes the next item. The methods
// that change only the note or the add-ons call it directly, as nothing has to be read again for
// that.
void TfrmVendaBalcaoTouch::mostrarItens()
{
    cxGridItens->clear();
    int ordem = 0;
    for (const auto& i : qrVendaItem) {
        auto* linha = new QTreeWidgetItem(cxGridItens, {QString(), QString::number(++ordem), i.descricao_item,
                                                        i.qtdevenda.paraTextoBrasil(3), plat::DinheiroTexto(i.vlrvenda),
                                                        plat::DinheiroTexto(i.valor_total)});
        // A discounted line is red from column 1 on; column 0 holds the delete button.
        if (!i.desconto.ehZero())
            for (int c = 1; c < 6; ++c)
                linha->setForeground(c, QBrush(Qt::red));
        auto* excluir = new QPushButton(QStringLiteral("X"), cxGridItens);
        excluir->setObjectName(QStringLiteral("btExcluirItem%1").arg(i.nro_item));
        excluir->setFocusPolicy(Qt::NoFocus);
        excluir->setAutoDefault(false);
        // The button keeps the item's number by value. The number shown is only a row count, which
        // shifts after a deletion, while ExcluirItem needs nro_item.
        const int nro = i.nro_item;
        connect(excluir, &QPushButton::clicked, this, [this, nro] { plat::ExecutarComando([this, nro] { ExcluirItem(nro); }); });
        cxGridItens->setItemWidget(linha, 0, excluir);
        // Add-ons are listed as child rows of the line with the same nro_item; without a value the
        // price stays blank.
        for (const auto& d : qrVendaItemOpcional)
            if (d.nro_item == i.nro_item)
                new QTreeWidgetItem(linha, {QString(), QString(), d.texto, QString(), QString(),
                                            d.valor ? plat::DinheiroTexto(*d.valor) : QString()});
    }
    cxGridItens->expandAll();
    lbNroVenda->setText(qrVenda ? QString::number(qrVenda->nro_venda) : QString());
    lbTotal->setText(qrVenda ? plat::DinheiroTexto(qrVenda->total_venda) : QString());
    lbCliente->setText(qrVenda ? qrVenda->nome_cliente : QString());
    // What is waiting for the next item, such as a note and two add-ons in three parts; the label
    // is empty when nothing is prepared.
    QStringList proximo;
    if (!observacao_item.isEmpty())
        proximo << QStringLiteral("Obs.: ") + observacao_item;
    for (const TOpcional& o : cdsOpcionais)
        proximo << QStringLiteral("Opcional: ") + o.descricao;
    lbProximoItem->setText(proximo.join(QStringLiteral("  |  ")));
}

// Actions that change a sale need an open one. Opening is offered only when there is none.
void TfrmVendaBalcaoTouch::ValidaAcoesVenda()
{
    const bool aberta = qrVenda && qrVenda->aberta();
    acAberturaVenda->setEnabled(!aberta);
    for (QAction* a : {acFecharVenda, acCancelarVenda, acCancelaItem, acDescontoItem, acObservacaoItem,
                       acAbreBuscaCliente, acOpcionaisItem})
        a->setEnabled(aberta);
    // Search stays enabled without a sale, since edCodProdutoExit opens one before it looks up the
    // chosen code.
    for (QAction* a : {acPesquisarItem, acInsereProdutoFracionado, acVendaemespera, acConsultarProduto, acAbreGaveta})
        a->setEnabled(true);
}

// ---- panels and paging ----------------------------------------------------------------------------

void TfrmVendaBalcaoTouch::abrirCategorias()
{
    // The first category becomes current and is shown in bold, but its products are not loaded
    // until it is touched.
    qrCategoria = catalogotouch::LerCategorias(Projeto.iEmp);
    iCategoriaAtual = qrCategoria.isEmpty() ? -1 : 0;
    iPrimeiraCategoria = 0;
}

// Draws both sets of panels from the lists and current rows, first moving each window so that its
// current row is visible. Call it after either list or either row changes.
void TfrmVendaBalcaoTouch::MostrarPaineis()
{
    iPrimeiraCategoria = janelaSeguindo(iCategoriaAtual, iPrimeiraCategoria, PaineisCategoria());
    for (int i = 0; i < paineisCategoria.size(); ++i) {
        const int linha = iPrimeiraCategoria + i;
        TPainelTouch* p = paineisCategoria.at(i);
        // Places past the end of the list are emptied and hidden, so they can neither be touched
        // nor show an old name.
        if (linha >= qrCategoria.size()) {
            p->Definir(QString(), QString(), false);
            p->setVisible(false);
            continue;
        }
        const TCategoria& c = qrCategoria.at(linha);
        // The image file is passed only when the category asks for its icon; the current row is
        // the bold one.
        p->Definir(c.descricao, c.b_exibir_icone ? c.arquivo_img : QString(), linha == iCategoriaAtual);
        p->setVisible(true);
    }
    const int n = int(paineisProduto.size());
    const int total = qrBuscaItem ? int(qrBuscaItem->size()) : 0;
    iPrimeiroProduto = janelaSeguindo(iProdutoAtual, iPrimeiroProduto, n);
    for (int i = 0; i < n; ++i) {
        const int linha = iPrimeiroProduto + i;
        TPainelTouch* p = paineisProduto.at(i);
        if (linha >= total) {
            p->Definir(QString(), QString(), false);
            p->setVisible(false);
            continue;
        }
        const TProduto& r = qrBuscaItem->at(linha);
        p->Definir(r.descricao, r.arquivo_img, linha == iProdutoAtual);
        p->setVisible(true);
    }
    // Counts the whole list, not the panels shown. The label is blank without a list, while a
    // search that found nothing shows 0.
    lbTotalProdutos->setText(qrBuscaItem ? QStringLiteral("Total de %1 produtos localizados").arg(total) : QString());
}

// Paging moves the current row, not the window, and MostrarPaineis makes the window follow. The
// products on screen do not change, because only SelecionarCategoria loads them.
void TfrmVendaBalcaoTouch::btPagCategoriaAntClick()
{
    if (qrCategoria.isEmpty())
        return;
    iCategoriaAtual = moverLinha(iCategoriaAtual, -PassoPagina(), int(qrCategoria.size()));
    MostrarPaineis();
}

// The step stops at the last category, so paging further has no effect.
void TfrmVendaBalcaoTouch::btPagCategoriaProxClick()
{
    if (qrCategoria.isEmpty())
        return;
    iCategoriaAtual = moverLinha(iCategoriaAtual, PassoPagina(), int(qrCategoria.size()));
    MostrarPaineis();
}

// Moves the current product as well, so the one that the add button takes changes with the page.
void TfrmVendaBalcaoTouch::btPagProdutoAntClick()
{
    if (!qrBuscaItem || qrBuscaItem->isEmpty())
        return;
    iProdutoAtual = moverLinha(iProdutoAtual, -PassoPagina(), int(qrBuscaItem->size()));
    MostrarPaineis();
}

// As with categories, the row stops at the end of the list and does not wrap around.
void TfrmVendaBalcaoTouch::btPagProdutoProxClick()
{
    if (!qrBuscaItem || qrBuscaItem->isEmpty())
        return;
    iProdutoAtual = moverLinha(iProdutoAtual, PassoPagina(), int(qrBuscaItem->size()));
    MostrarPaineis();
}

// Goes with the id_categoria parameter that SelecionarCategoria binds.
QString TfrmVendaBalcaoTouch::FiltroCategoria()
{
    return catalogotouch::FiltroCategoria();
}

// Goes with the cod_ref parameter that edCodProdutoExit binds.
QString TfrmVendaBalcaoTouch::FiltroCodigo()
{
    return catalogotouch::FiltroCodigo();
}

// Keeps a single filter line in the query. The first call appends it at the remembered index and
// later calls replace it, so a category filter and a code filter are never combined.
void TfrmVendaBalcaoTouch::DefinirFiltroBuscaItem(const QString& linha)
{
    if (sqlBuscaItem.size() == i_where_busca_item_touch)
        sqlBuscaItem.append(linha);
    else
        sqlBuscaItem[i_where_busca_item_touch] = linha;
}

// Runs the product query with the filter set beforehand and replaces the list. The caller passes
// the parameters that filter needs; company and sale are bound here.
void TfrmVendaBalcaoTouch::abrirBuscaItem(const QVariantMap& parametros)
{
    plat::Consulta q;
    q.definirSQL(sqlBuscaItem.join(QLatin1Char('\n')));
    q.parametro(QStringLiteral("id_empresa"), Projeto.iEmp);
    // Without a sale the query runs with id_venda 0, so products can be browsed before one is
    // opened.
    q.parametro(QStringLiteral("id_venda"), qrVenda ? qrVenda->id_venda : 0);
    for (auto it = parametros.cbegin(); it != parametros.cend(); ++it)
        q.parametro(it.key(), it.value());
    q.abrir();
    QList<TProduto> lista;
    for (q.primeiro(); !q.fim(); q.proximo())
        lista.append(catalogotouch::LerProduto(q));
    // The list is replaced only after all rows were read. An empty result is still a list, with
    // current row -1, which is different from qrBuscaItem having no value.
    qrBuscaItem = lista;
    iProdutoAtual = lista.isEmpty() ? -1 : 0;
    iPrimeiroProduto = 0;
    bProdutoEmEdicao = false;
}

void TfrmVendaBalcaoTouch::SelecionarCategoria(int linha)
{
    if (linha < 0 || linha >= qrCategoria.size())
        return;
    iCategoriaAtual = linha;
    // Browsing by category drops a half-typed code.
    edCodProduto->clear();
    // Closed before the query, so products of the previous category do not stay on screen if the
    // query fails.
    fecharListaProdutos();
    DefinirFiltroBuscaItem(FiltroCategoria());
    abrirBuscaItem({{QStringLiteral("id_categoria"), qrCategoria.at(linha).id_categoria}});
    MostrarPaineis();
}

// Turns a panel position into a row: with the window starting at 3, panel 2 is row 5.
// SelecionarCategoria checks the range.
void TfrmVendaBalcaoTouch::TocarCategoria(int painel)
{
    SelecionarCategoria(iPrimeiraCategoria + painel);
}

// Forgets the list and its current row and hides the product panels. The quantity and price edits
// keep their text until mostrarProduto is called.
void TfrmVendaBalcaoTouch::fecharListaProdutos()
{
    qrBuscaItem.reset();
    iProdutoAtual = -1;
    iPrimeiroProduto = 0;
    bProdutoEmEdicao = false;
    MostrarPaineis();
}

// ---- touching a product ---------------------------------------------------------------------------

void TfrmVendaBalcaoTouch::mostrarProduto()
{
    // Writes the current product to the edits, or empties them when there is none. setText does
    // not emit textEdited, so nothing is written back to the product.
    const TProduto* p = ProdutoAtual();
    if (!p) {
        edQuantidade->clear();
        edValor->clear();
        lbTotalItem->clear();
        return;
    }
    edQuantidade->setText(p->quantidade.paraTextoBrasil(3, false));
    edValor->setText(p->valor_unit ? p->valor_unit->paraTextoBrasil(2, false) : QString());
    // The add-ons are multiplied by the quantity and rounded apart from the product, as
    // btInserirClick does when it builds the item, so the total shown matches the one stored.
    lbTotalItem->setText(plat::DinheiroTexto(p->valor_total() + (p->quantidade * total_opcionais()).arredondado(2)));
}

// Completes the current product before it is added: price, size and weight, in that order. Pronto
// leaves it ready for the caller to add, Adicionado means it was already added here, and
// Descartado means it must not be added. pesar is false for typed codes, whose quantity comes from
// the entry.
TfrmVendaBalcaoTouch::Preparo TfrmVendaBalcaoTouch::prepararProduto(bool pesar)
{
    // There must be a current product; both callers check that first.
    TProduto& p = *ProdutoAtual();
    edValor->setEnabled((cfg.bAlteraValorUnitarioItem && bAlteraValorUnitarioItemUsuario) || p.b_exige_alterar_preco_venda);
    bProdutoEmEdicao = true;
    // Each preparation starts from one unit, so a quantity left from an earlier touch on the same
    // row is not reused.
    p.quantidade = Decimal(1);
    edQuantidade->setEnabled(true);
    if (cfg.bUilizaPrecoPrazo) {
        TfrmVendaSelecaoPreco dlg(this, p.id_material);
        // Leaving the dialog without confirming keeps the price from the query.
        if (plat::ExecModal(&dlg) == QDialog::Accepted && dlg.Tag == 1)
            p.valor_unit = dlg.valor;
    }
    if (p.b_venda_tamanho) {
        QString tamanho;
        if (SelecionarTamanho(this, p.id_material, tamanho))
            buscaproduto::AplicarTamanho(p, tamanho);
    }
    if (pesar && p.b_peso_balanca) {
        if (cfg.bUtilizaBalanca && VOZaBAL1) {
            // The weight comes from the scale, so the quantity cannot be typed over until the next
            // preparation enables the field again.
            edQuantidade->setEnabled(false);
            p.quantidade = buscaproduto::Pesar(*VOZaBAL1, cfg.iTimeOutBalanca, p.tara_balanca);
            // Nothing was weighed: the product is given up together with the note and the code.
            // The add-ons already chosen are kept.
            if (p.quantidade.sinal() <= 0) {
                observacao_item.clear();
                edCodProduto->clear();
                mostrarItens();
                return Preparo::Descartado;
            }
        } else {
            bool confirmado = false;
            Decimal peso;
            {
                // The inner block ends the weighing dialog before the item is added, which may
                // raise questions of its own.
                TfrmVendabalcaotouchbalanca dlg(this, p.id_material);
                confirmado = plat::ExecModal(&dlg) == QDialog::Accepted && dlg.Tag == 1;
                peso = dlg.quantidade;
            }
            // A weighing nobody confirmed adds nothing: the note and add-ons wait for the next item.
            if (!confirmado)
                return Preparo::Descartado;
            p.quantidade = peso;
            // Shows the weight and its total before adding, so a refusal in btInserirClick leaves
            // them visible.
            mostrarProduto();
            // Adding closes the product list that p refers to, so p must not be used after this
            // call.
            btInserirClick();
            return Preparo::Adicionado;
        }
    }
    mostrarProduto();
    return Preparo::Pronto;
}

// Makes a row current without preparing or adding it; a row outside the list is ignored.
void TfrmVendaBalcaoTouch::SelecionarProduto(int linha)
{
    if (!qrBuscaItem || linha < 0 || linha >= qrBuscaItem->size())
        return;
    iProdutoAtual = linha;
    MostrarPaineis();
}

// One touch selects, prepares and adds the product, opening a sale first when there is none.
void TfrmVendaBalcaoTouch::TocarProduto(int painel)
{
    SelecionarProduto(iPrimeiroProduto + painel);
    if (!qrVenda)
        acAberturaVendaExecute();
    if (qrBuscaItem && !qrBuscaItem->isEmpty() && ProdutoAtual()) {
        // After a discarded weighing the product stays in the list, unadded, and can be touched
        // again.
        if (prepararProduto(true) == Preparo::Descartado) {
            MostrarPaineis();
            return;
        }
    }
    // After Pronto this adds the product. After Adicionado the list is already closed, so the call
    // finds none and just moves the focus, which keeps the item from being added twice.
    btInserirClick();
    focar(edQuantidade, true);
}

// Writes the current product as a sale item, with the note and add-ons prepared for it. Touch,
// keypad, code entry and manual weighing all come through here, so checks on an item belong in
// this method.
void TfrmVendaBalcaoTouch::btInserirClick()
{
    if (!qrVenda)
        return;
    if (!qrVenda->aberta())
        recusar(QStringLiteral("A venda não encontra-se aberta!"));
    // No list at all is not an error, just nothing chosen yet. A list without a current product is
    // refused with a message below.
    if (!qrBuscaItem) {
        focar(edCodProduto);
        return;
    }
    TProduto* atual = ProdutoAtual();
    if (qrBuscaItem->isEmpty() || !atual)
        recusar(QStringLiteral("Não foi informado nenhum item a adicionar!"));
    // A copy, so the values of the item do not depend on the list, which is closed further down.
    const TProduto p = *atual;
    const QString msgQ = balcao::ValidarQuantidade(p.quantidade);
    if (!msgQ.isEmpty())
        recusar(msgQ, edQuantidade);
    // An absent price must be refused here, because the price is dereferenced when the item is
    // filled.
    const QString msgV = balcao::ValidarValorUnitario(p.valor_unit);
    if (!msgV.isEmpty())
        recusar(msgV, edValor);

    balcao::TItem item;
    item.id_material = p.id_material;
    item.quantidade = p.quantidade;
    item.valor_unit = *p.valor_unit;
    // Add-ons are priced per unit: with quantity 2, price 10,00 and add-ons of 3,50, acrescimo is
    // 7,00 and the line total 20,00 + 7,00 = 27,00. Each part is rounded to cents before they are
    // added.
    item.acrescimo = (p.quantidade * total_opcionais()).arredondado(2);
    item.valor_total = (p.quantidade * *p.valor_unit).arredondado(2) + item.acrescimo;
    item.tamanho = p.tamanho_padrao;
    item.b_venda_tamanho = p.b_venda_tamanho;
    item.observacao = observacao_item;
    item.cod_impressora = p.cod_impressora;
    item.id_categoria = p.id_categoria;
    for (const TOpcional& o : cdsOpcionais)
        item.opcionais.append(o.id_opcional);
    // Written before anything is cleared: if this fails, the product, note and add-ons are still
    // there for another try.
    gravarItem(item);
    cdsOpcionais.clear();
    observacao_item.clear();
    b_flag_busca_valida = false;
    edCodProduto->clear();
    fecharListaProdutos();
    // With the list closed there is no current product, so this empties the quantity, price and
    // total.
    mostrarProduto();
    RecarregarVenda();
    perguntarClienteNoPrimeiroItem();
}

// ---- the next item's note and add-ons -------------------------------------------------------------

void TfrmVendaBalcaoTouch::btObservacaoClick()
{
    // The dialog starts from the note already prepared, and only a confirmed one replaces it,
    // possibly with an empty text.
    TfrmObservacaoTouch dlg(this, observacao_item);
    if (plat::ExecModal(&dlg) == QDialog::Accepted && dlg.Tag == 1)
        observacao_item = dlg.Observacao();
    mostrarItens();
}

void TfrmVendaBalcaoTouch::btOpcionaisClick()
{
    // The dialog receives the present selection and its result replaces the whole selection;
    // cancelling keeps the old one.
    TfrmVendaComplementoTouch dlg(this, cdsOpcionais);
    if (plat::ExecModal(&dlg) == QDialog::Accepted && dlg.Tag == 1)
        cdsOpcionais = dlg.cdsOpcionaisSelecionados;
    mostrarItens();
}

// ---- deleting an item -----------------------------------------------------------------------------

void TfrmVendaBalcaoTouch::ExcluirItem(int nro_item)
{
    if (!qrVenda)
        return;
    // Looks the number up in the lines last read. A line no longer there ends the method without a
    // question.
    const lancamento::TItemLancamento* item = nullptr;
    for (const auto& i : qrVendaItem)
        if (i.nro_item == nro_item)
            item = &i;
    if (!item)
        return;
    // 0 is a whole item. Any other value is shared by the parts of one split item, which are
    // cancelled together so that no part of it is left in the sale.
    const int grupo = item->item_fracionado;
    const QString pergunta =
        grupo != 0 ? QStringLiteral("Este item faz parte de uma composição (item fracionado), todos os itens serão "
                                    "removidos. Deseja continuar?")
                   : QStringLiteral("Deseja exluir o registro?");
    if (!plat::PerguntarSimNao(cAtencao, pergunta, plat::Icone::Informacao)) {
        RecarregarVenda();
        return;
    }
    // The logged-in user unless the password step supplies another; the id is stored with the
    // cancelled line.
    int id_usuario = Projeto.iUsuario;
    if (cfg.bExigeSenhaCancelamentoItem && !frmMenu->ConfirmacaoSenha(QStringLiteral("b_cancelamento_balcao"), id_usuario))
        plat::Abort();
    // Declared outside the transaction block so that the refusal can be shown after the block has
    // ended, without holding the row lock while a message waits for an answer.
    bool aberta = false;
    {
        // The line (or every part of its split item) and the total together, under the sale's row lock.
        plat::Transacao t;
        plat::Consulta trava;
        trava.definirSQL(QStringLiteral("select sit_001 from venda where emp_001=:emp and ven_001=:id_venda for update"));
        trava.parametro(QStringLiteral("emp"), Projeto.iEmp);
        trava.parametro(QStringLiteral("id_venda"), qrVenda->id_venda);
        trava.abrir();
        // The state is read again under the lock, because the sale may have been closed elsewhere
        // since it was shown. A missing row or a null state counts as not open.
        aberta = !trava.vazia() && !trava.nulo(QStringLiteral("sit_001")) && trava.inteiro(QStringLiteral("sit_001")) == 0;
        if (aberta) {
            plat::Consulta q;
            // The line is not deleted but marked with state 2, the user and a reason.
            q.definirSQL(QStringLiteral(" update vendaitem set sit_001=2, id_usuario_cancelamento=:id_usuario, ite_006=:obs "
                                        " where emp_001=:emp and ven_001=:id_venda and %1 ")
                             .arg(grupo != 0 ? QStringLiteral("item_fracionado=:nro_item") : QStringLiteral("ite_001=:nro_item")));
            q.parametro(QStringLiteral("id_usuario"), id_usuario);
            q.parametro(QStringLiteral("obs"), QStringLiteral("Cancelamento item  - Balcão Touch"));
            q.parametro(QStringLiteral("emp"), Projeto.iEmp);
            q.parametro(QStringLiteral("id_venda"), qrVenda->id_venda);
            // The same parameter serves both conditions: for a line with item_fracionado 3 it is 3
            // and matches every part of that group, for a whole item it is the line's own number.
            q.parametro(QStringLiteral("nro_item"), grupo != 0 ? grupo : nro_item);
            q.executar();
            // The total is updated before the commit, so other terminals never see the line gone
            // with the old total.
            balcao::AtualizaTotalVenda(Projeto.iEmp, qrVenda->id_venda);
            t.confirmar();
        }
    }
    // Reloaded in both cases: after a deletion to show it, and otherwise to show the state the
    // sale really has before the message appears.
    RecarregarVenda();
    if (!aberta)
        recusar(QStringLiteral("A venda não encontra-se aberta!"));
}

// ---- code entry (the code panel) ------------------------------------------------------------------

void TfrmVendaBalcaoTouch::edCodProdutoExit()
{
    // The search or the message that this opens takes the focus from the code edit, which would
    // report leaving it again and open a second one over the first.
    if (m_saindoDoCodigo)
        return;
    // Restored on every way out, exceptions included, so a refused code does not block the next
    // one.
    const QScopedValueRollback<bool> saindo(m_saindoDoCodigo, true);
    const QString texto = edCodProduto->text().trimmed();
    if (texto.isEmpty())
        return;
    // The sale is opened before the product query, which binds its id.
    if (!qrVenda || !qrVenda->aberta())
        NovoRegistro();
    const balcao::TEntrada entrada = balcao::ValidaInsercaoProduto(texto, cfg.etiqueta);
    // Common ending for a code that cannot be used: closes the list, clears the code and refuses.
    // The lines after its uses rely on it not returning, since they dereference the current
    // product.
    auto falhar = [this](const QString& mensagem) {
        fecharListaProdutos();
        b_flag_busca_valida = false;
        edCodProduto->clear();
        recusar(mensagem, edCodProduto);
    };
    if (entrada.tipo == balcao::TEntrada::Tipo::Invalido)
        falhar(balcao::MensagemEntradaInvalida());
    DefinirFiltroBuscaItem(FiltroCodigo());
    // If several products match the code, the first row is the current one and the one prepared
    // below.
    abrirBuscaItem({{QStringLiteral("cod_ref"), entrada.codigo}});
    MostrarPaineis();
    if (!ProdutoAtual())
        falhar(QStringLiteral("Produto não encontrado!"));
    // Weighed products take the typed quantity here: the keypad is at hand.
    if (prepararProduto(false) == Preparo::Descartado)
        return;
    b_flag_busca_valida = true;
    // Set after prepararProduto, which resets the quantity to one. A label's quantity is converted
    // by the product's unit, a typed one is used as it is.
    ProdutoAtual()->quantidade = entrada.tipo == balcao::TEntrada::Tipo::Etiqueta
                                     ? buscaproduto::QuantidadeEtiqueta(entrada.quantidade, ProdutoAtual()->unidade)
                                     : entrada.quantidade;
    mostrarProduto();
    const bool camposFechados = !edValor->isEnabled() && !edQuantidade->isEnabled();
    // A label already carries its quantity, so its item is added without waiting for confirmation.
    if (camposFechados || entrada.tipo == balcao::TEntrada::Tipo::Etiqueta) {
        btInserirClick();
        return;
    }
    // The price comes first when it can be typed, then the quantity. A field in a hidden panel
    // does not count, and with neither available the item is added at once.
    QLineEdit* foco = edValor->isEnabled() && edValor->isVisibleTo(this) ? edValor
                      : (edQuantidade->isEnabled() && edQuantidade->isVisibleTo(this) ? edQuantidade : nullptr);
    if (!foco) {
        btInserirClick();
        return;
    }
    focar(foco, true);
}

// Puts the chosen code in the code edit and returns true, leaving the lookup to the caller. It
// starts as a blank search, whatever the code edit holds.
bool TfrmVendaBalcaoTouch::acPesquisarItemExecute()
{
    auto busca = TfrmBuscaRegistro::CreateForm(
        this, TBuscaProdutoLancamento::SqlPesquisaProduto(), {1, 2, 3, 4, 5, 6},
        {QStringLiteral("Código"), QStringLiteral("GTIN"), QStringLiteral("Produto"), QStringLiteral("Categoria"),
         QStringLiteral("Unidade"), QStringLiteral("Preço")},
        1, 1, TBuscaProdutoLancamento::FiltroPesquisaProduto(), 800, 500, false, QString(), true);
    const bool escolhido = plat::ExecModal(busca.get()) == QDialog::Accepted && busca->Tag == 1;
    activateWindow();
    if (!escolhido)
        return false;
    edCodProduto->setText(plat::VariantTexto(busca->valor_retorno));
    return true;
}

// Shows products for reading only; what is chosen in the dialog is not used.
void TfrmVendaBalcaoTouch::acConsultarProdutoExecute()
{
    auto busca = TfrmBuscaRegistro::CreateForm(
        this, TBuscaProdutoLancamento::SqlPesquisaProduto(), {1, 2, 3, 4, 5, 6},
        {QStringLiteral("Código"), QStringLiteral("GTIN"), QStringLiteral("Produto"), QStringLiteral("Categoria"),
         QStringLiteral("Unidade"), QStringLiteral("Preço")},
        1, 1, TBuscaProdutoLancamento::FiltroPesquisaProduto(), 800, 500, true, QString(), true);
    plat::ExecModal(busca.get());
}

// ---- keypad and letter keyboard -------------------------------------------------------------------

std::optional<QString> TfrmVendaBalcaoTouch::AplicarTeclaNumerica(const QString& texto, int p, int s, QChar tecla)
{
    // Works out the text after a keypad key, from the caret or selection start p and the selection
    // length s, without touching a widget. An absent result means the key is ignored.
    p = std::clamp(p, 0, int(texto.size()));
    // Without a selection the digit goes in at the caret: "12" with p = 1 and key 5 gives "152".
    // With one, the text from p to the end gives way: "12" fully selected gives "5".
    if (tecla.isDigit())
        return texto.left(p) + tecla + (s == 0 ? texto.mid(p) : QString());
    if (tecla != QLatin1Char(','))
        return std::nullopt;
    const int c = int(texto.indexOf(QLatin1Char(','))) + 1;  // 1-based, 0 when absent
    // Without a comma the key puts one at the caret, as a digit goes in; otherwise no fraction could
    // ever be typed on the keypad.
    if (c == 0)
        return texto.left(p) + tecla + (s == 0 ? texto.mid(p) : QString());
    // The caret is already past the comma, so a second one is ignored.
    if (p >= c)
        return std::nullopt;
    // With a comma further on, the text stays the same and the caller's caret step does the work:
    // in "12,50" with the caret at 2, the caret moves to 3, ready for the decimals.
    return texto.left(c - 1) + QLatin1Char(',') + texto.mid(c);
}

// Types a keypad key into the quantity or price of the current product. The keypad does nothing
// without a product, since there would be no row to hold the value.
void TfrmVendaBalcaoTouch::PressionaTeclaQuantidadeValor(const QString& tecla)
{
    TProduto* produto = ProdutoAtual();
    if (!produto || tecla.size() != 1)
        return;
    bProdutoEmEdicao = true;
    auto* campo = qobject_cast<QLineEdit*>(apoio::CampoFocado(this));
    // With the focus anywhere else the key goes to the quantity, selected first so that the digit
    // replaces the old value instead of joining it.
    if (campo != edQuantidade && campo != edValor) {
        campo = edQuantidade;
        edQuantidade->setFocus(Qt::OtherFocusReason);
        edQuantidade->selectAll();
    }
    const int s = int(campo->selectedText().size());
    const int p = campo->hasSelectedText() ? campo->selectionStart() : campo->cursorPosition();
    const std::optional<QString> novo = AplicarTeclaNumerica(campo->text(), p, s, tecla.at(0));
    if (!novo)
        return;
    // setText does not emit textEdited, so the product is updated by hand below, by the same rules
    // as the typing handlers in montarTela.
    campo->setText(*novo);
    bool ok = false;
    const Decimal valor = Decimal::deTextoBrasil(novo->trimmed(), &ok);
    if (campo == edQuantidade)
        produto->quantidade = ok ? valor : Decimal();
    else
        produto->valor_unit = ok ? std::optional<Decimal>(valor) : std::nullopt;
    // The caret ends just after the key typed; setText would have left it at the end of the text.
    campo->setCursorPosition(p + 1);
    lbTotalItem->setText(plat::DinheiroTexto(produto->valor_total() + (produto->quantidade * total_opcionais()).arredondado(2)));
}

// Clears the field that has the focus. For a product being edited it means a reset: the quantity
// goes to 1 and the price to zero.
void TfrmVendaBalcaoTouch::LimparCampoFocado()
{
    QWidget* alvo = apoio::CampoFocado(this);
    TProduto* p = ProdutoAtual();
    if (alvo == edQuantidade || alvo == edValor) {
        if (p && bProdutoEmEdicao) {
            if (alvo == edQuantidade)
                p->quantidade = Decimal(1);
            else
                p->valor_unit = Decimal();
            mostrarProduto();
        }
        // Left selected, so the next key replaces the value.
        static_cast<QLineEdit*>(alvo)->selectAll();
        return;
    }
    plat::LimparCampo(alvo);
    if (auto* e = qobject_cast<QLineEdit*>(alvo))
        e->selectAll();
}

// The captions the letter keyboard has, in another order: the forty single characters and the four
// named keys. A key added in montarTela has to be added here too.
QStringList TfrmVendaBalcaoTouch::TeclasLetras()
{
    QStringList r;
    for (const QChar c : QStringLiteral("QWERTYUIOPASDFGHJKLÇZXCVBNM0123456789,.;"))
        r << QString(c);
    r << QStringLiteral("ESPAÇO") << QStringLiteral("⬅ BACKSPACE") << QStringLiteral("ENTER") << QStringLiteral("LIMPAR");
    return r;
}

void TfrmVendaBalcaoTouch::TeclarLetra(const QString& legenda)
{
    // Clearing is not a key press, so it is handled before the translation below.
    if (legenda == QLatin1String("LIMPAR")) {
        LimparCampoFocado();
        return;
    }
    // A key press, not inserted text: the field handles it as typed (what the Brazilian layout gives
    // for that key).
    QString texto;
    // Named keys become the character of the real key, and a single character is sent in lower
    // case. Any other caption is ignored, so a new named key needs a branch here.
    if (legenda == QStringLiteral("ESPAÇO"))
        texto = QStringLiteral(" ");
    else if (legenda.startsWith(QStringLiteral("⬅")))
        texto = QStringLiteral("\b");
    else if (legenda == QLatin1String("ENTER"))
        texto = QStringLiteral("\r");
    else if (legenda.size() == 1)
        texto = legenda.toLower();
    else
        return;
    plat::EnviarTexto(texto, apoio::CampoFocado(this));
}

// ---- parking, resuming and the rest ---------------------------------------------------------------

void TfrmVendaBalcaoTouch::acVendaemesperaExecute()
{
    estacionarVenda();
}

void TfrmVendaBalcaoTouch::BuscarVendaExecute()
{
    retomarVenda();
}

void TfrmVendaBalcaoTouch::trocarVenda(std::optional<balcao::TVenda> venda)
{
    // The product list belongs to the sale that ended; what was prepared waits for the next one.
    qrVenda = std::move(venda);
    // Only the list is closed; cdsOpcionais and observacao_item are not touched, and the reload
    // shows them again beside the new sale.
    fecharListaProdutos();
    RecarregarVenda();
}

QString TfrmVendaBalcaoTouch::justificativaCancelamento() const
{
    // The touch screen has no keyboard for a justification: its own stands in.
    return QStringLiteral("Cancelamento - Balcão Touch");
}

// Handles Escape and Enter; false leaves the key to its normal handling.
bool TfrmVendaBalcaoTouch::FormKeyDown(QWidget* campo, QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape) {
        plat::ExecutarComando([this] { Sair(); });
        return true;
    }
    if (e->key() != Qt::Key_Return && e->key() != Qt::Key_Enter)
        return false;
    if (campo == edCodProduto) {
        // Moving on takes the focus from the code edit, and that is what starts edCodProdutoExit.
        apoio::FocarProximoCampo(this);
        return true;
    }
    if (campo == edQuantidade || campo == edValor) {
        // Without a product found by code, or without an open sale, Enter returns to the code
        // instead of moving on.
        if (b_flag_busca_valida && ProdutoAtual() && qrVenda && qrVenda->aberta())
            apoio::FocarProximoCampo(this);
        else
            focar(edCodProduto);
        return true;
    }
    return false;
}

bool TfrmVendaBalcaoTouch::eventFilter(QObject* objeto, QEvent* evento)
{
    // Watches the release without consuming it, so the field still gets the event.
    if (evento->type() == QEvent::MouseButtonRelease && (objeto == edQuantidade || objeto == edValor)) {
        auto* campo = static_cast<QLineEdit*>(objeto);
        // After the field's own handling, which places the caret where it was touched.
        QMetaObject::invokeMethod(campo, &QLineEdit::selectAll, Qt::QueuedConnection);
    }
    return plat::TDialogo::eventFilter(objeto, evento);
}

