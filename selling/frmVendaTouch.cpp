/*
 * Runs the touch selling screen, where tables or comandas appear as coloured tiles and the
 * commands act on the selected one. qrVendaMesa holds the tiles as last read, tiles holds those of
 * the mode on display, and m_atual is the index of the selected one. IrPara changes the selection,
 * loads its items and refreshes totals and enabled actions; mostrarTiles then redraws the buttons.
 * Buttons, shortcuts and tile touches lead to the same actions, whose routines check the selected
 * sale, ask for confirmation or authorisation, do the work and read the tiles again. Because that
 * reading replaces tiles, pointers obtained from Atual() do not survive it.
 */
#include "frmVendaTouch.h"

#include "AberturaVenda.h"
#include "AcoesMesa.h"
#include "AvisoProducao.h"
#include "CatalogoTouch.h"
#include "ConfigArquivo.h"
#include "FechamentoVenda.h"
#include "frmControleMesaItensAcoes.h"
#include "frmControleMesaJuntarTransferir.h"
#include "frmControleMesaRelatorios.h"
#include "frmControleMesaRenomear.h"
#include "frmMenu.h"
#include "frmTransferenciaitem.h"
#include "frmVendaTouchAbertura.h"
#include "frmVendaTouchInsercao.h"
#include "PagamentoAntecipado.h"
#include "PostagensVenda.h"
#include "Projeto.h"
#include "RotinasBanco.h"
#include "Situacoes.h"
#include "Utilitarios.h"

#include <Abortar.h>
#include <Mensagens.h>
#include <Sql.h>

#include <QAction>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QResizeEvent>
#include <QScrollArea>
#include <QTableWidget>
#include <QVBoxLayout>

#include <functional>
#include <Formatos.h>

using plat::Consulta;
using plat::Decimal;
using vendatouch::TTile;

namespace {

const QString cAtencao = QStringLiteral("Atenção");


// The colour of a tile, by the legend under the keypad.
QString corTile(const TTile& t)
{
    // The first four cases have a colour of their own; other statuses fall to the yellow that the
    // legend names "Fechada". The colour strings are repeated in the legend built by montarTela,
    // so a change must be made in both places.
    switch (t.status) {
    case 4:
        return QStringLiteral("#4BDA42");
    case 19:
        return QStringLiteral("#B0B0B0");
    case 8:
        return QStringLiteral("#F73F25");
    case 15:
        return QStringLiteral("#53B8EB");
    default:
        return QStringLiteral("#E5D434");
    }
}

}  // namespace

TfrmVendaTouch::TfrmVendaTouch(QWidget* sender) : plat::TDialogo(sender)
{
    setObjectName(QStringLiteral("frmVendaTouch"));
    setWindowTitle(QStringLiteral("PRAVENA  SISTEMA DE GERENCIAMENTO DE MESA  |  MIVORTE SISTEMAS  FONE: (11)3000-0000  |  "
                                  "www.mivorte.com.br"));
    // The configuration path, the access checks and the production printing all go through the
    // main window, so the screen refuses to start without it.
    if (!frmMenu)
        throw plat::Erro(QStringLiteral("A venda touch precisa da janela principal."));
    const QString cfg = frmMenu->arquivoCFG();
    // The options are read once into members. The commands consult the members and do not read the
    // file again, so a change to it does not reach a window that is already open.
    auto ler = [&cfg](const char* chave) { return LerConfigLogico(QString::fromLatin1(chave), cfg, false); };
    bExigeSenhaTranferenciaMesa = ler("CKEXIGIRSENHATRANSFMESA");
    bExigeSenhaReaberturaMesa = ler("CKEXIGIRSENHAREABRIRMESA");
    bExigeSenhaReaberturaComanda = ler("CKEXIGIRSENHAREABRIRCOMANDA");
    bExigeGarconLancarItemMesa = ler("CKEXIGIRGARCOMLANCARITEM");
    bExigeGarconLancarItemComanda = ler("CKEXIGIRGARCOMLANCARITEMCOMANDA");
    bExigeSenhaCancelamentoItemMesa = ler("CKEXIGIRSENHACANCELAMENTOITENS");
    bExigeSenhaCancelamentoItemComanda = ler("CKEXIGIRSENHACANCELAMENTOITENSCOMANDA");
    bCouvertMesa = ler("CKCOUVERTMESA");
    bCouvertComanda = ler("CKCOUVERTCOMANDA");
    bExigePreFechamentoMesa = ler("CKEXIGEPREFECHAMENTOMESA");
    bExigePreFechamentoComanda = ler("CKEXIGEPREFECHAMENTOCOMANDA");
    bExigirsenhacancelarmesa = ler("ckExigirsenhacancelarmesa");
    bExigirSenhaCancelamentoComanda = ler("ckExigirSenhaCancelamentoComanda");
    bAgruparItensIguaisMesa = ler("CKAGRUPARITENSIGUAISMESA");
    bAgruparItensIguaisComanda = ler("CKAGRUPARITENSIGUAISCOMANDA");
    bExigirsenhaprefechamentomesa = ler("ckExigirsenhaprefechamentomesa");
    bExigirsenhaprefechamentocomanda = ler("ckExigirsenhaprefechamentocomanda");
    bExigirsenhafechamentomesa = ler("ckExigirsenhafechamentomesa");
    bExigirsenhafechamentocomanda = ler("ckExigirsenhafechamentocomanda");
    bExigeSenhaTranferenciaItem = ler("ckExigirsenhatransferiritem");
    acesso_mesa_usuario = DireitoUsuarioLogado(QStringLiteral("b_acesso_venda_mesa"));
    acesso_comanda_usuario = DireitoUsuarioLogado(QStringLiteral("b_acesso_venda_comanda"));
    acesso_touch_usuario = DireitoUsuarioLogado(QStringLiteral("b_acesso_venda_touch"));
    {
        // The inner block ends the query object's life before the checks and the building of the
        // screen. The two numbers bound the comandas that btOkClick agrees to open.
        Consulta q;
        q.definirSQL(QStringLiteral("select numero_comanda_inicio, numero_comanda_fim from empresas where emp_001=:emp"));
        q.parametro(QStringLiteral("emp"), Projeto.iEmp);
        q.abrir();
        if (!q.vazia()) {
            iNroComandaInicio = q.inteiro(QStringLiteral("numero_comanda_inicio"));
            iNroComandaFim = q.inteiro(QStringLiteral("numero_comanda_fim"));
        }
    }
    // The touch right alone is not enough: the user also needs tables or comandas. With touch and
    // comandas but no tables the condition holds, and the aplicarModo call at the end opens the
    // screen on comandas.
    frmMenu->VerificaPermissaoAcesso(acesso_touch_usuario && (acesso_mesa_usuario || acesso_comanda_usuario));
    frmMenu->VerificaCaixaAberto();

    // The widgets and actions must exist before aplicarModo, which sets their texts and, through
    // IrPara, fills the labels and enables the actions.
    montarTela();
    // Created once and kept hidden; imprimirEPreFechar uses it to print the sale.
    frmControleMesaRelatorios = new TfrmControleMesaRelatorios(this);
    frmControleMesaRelatorios->hide();
    if (LerConfigLogico(QStringLiteral("CKOCULTARVALORESMESA"), cfg, false)) {
        lbTituloTotalVendas->hide();
        lbTotalVendas->hide();
    }
    // The tiles must be loaded before aplicarModo, which filters this list and does not read the
    // database for it.
    qrVendaMesa = vendatouch::LerTiles(Projeto.iEmp);
    aplicarModo(acesso_mesa_usuario);
}

TfrmVendaTouch::~TfrmVendaTouch() = default;

// Lays the window out in three columns: tiles on the left, keypad, legend and commands in the
// middle, totals and items on the right. The command buttons are created last, into a panel
// reserved for them in the middle column.
void TfrmVendaTouch::montarTela()
{
    setMinimumSize(1000, 600);
    setWindowState(Qt::WindowMaximized);
    auto* raiz = new QHBoxLayout(this);

    auto* esquerda = new QVBoxLayout;
    lbModo = new QLabel(this);
    lbModo->setStyleSheet(QStringLiteral("font: bold 16pt;"));
    esquerda->addWidget(lbModo);
    avisoProducao = new TAvisoProducao(this);
    esquerda->addWidget(avisoProducao);
    auto* area = new QScrollArea(this);
    // The tile panel follows the width of the scroll area, and resizeEvent derives the number of
    // columns from that width.
    area->setWidgetResizable(true);
    grdTiles = new QWidget(area);
    // Constructing the layout with the panel as parent installs it there. mostrarTiles fetches it
    // back with a static_cast, so it has to remain a QGridLayout.
    new QGridLayout(grdTiles);
    area->setWidget(grdTiles);
    esquerda->addWidget(area, 1);
    raiz->addLayout(esquerda, 3);

    auto* meio = new QVBoxLayout;
    edNumero = new QLineEdit(this);
    edNumero->setObjectName(QStringLiteral("edNumero"));
    // At most nine digits are accepted, so the largest entry, 999999999, still fits the int that
    // btOkClick converts it to.
    edNumero->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,9}")), this));
    connect(edNumero, &QLineEdit::returnPressed, this, [this] { plat::ExecutarComando([this] { btOkClick(); }); });
    meio->addWidget(edNumero);
    auto* teclado = new QGridLayout;
    const QStringList digitos = {QStringLiteral("7"), QStringLiteral("8"), QStringLiteral("9"), QStringLiteral("4"),
                                 QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("1"), QStringLiteral("2"),
                                 QStringLiteral("3"), QStringLiteral("0")};
    // Three keys per row: "7" has index 0 and lands at row 0, column 0; "0" has index 9 and lands
    // at row 3, column 0, leaving columns 1 and 2 for Limpar and OK.
    for (int i = 0; i < digitos.size(); ++i) {
        auto* b = new QPushButton(digitos.at(i), this);
        b->setMinimumSize(64, 56);
        // A key that took the focus would take it from edNumero, and TeclarNumero acts differently
        // when that field has no focus.
        b->setFocusPolicy(Qt::NoFocus);
        // Each button captures its own copy of the digit, because the loop variable is gone by the
        // time it is clicked.
        const QString d = digitos.at(i);
        connect(b, &QPushButton::clicked, this, [this, d] { TeclarNumero(d); });
        teclado->addWidget(b, i / 3, i % 3);
    }
    auto* btLimpar = new QPushButton(QStringLiteral("Limpar"), this);
    auto* btOk = new QPushButton(QStringLiteral("OK"), this);
    connect(btLimpar, &QPushButton::clicked, this, [this] { btLimparClick(); });
    connect(btOk, &QPushButton::clicked, this, [this] { plat::ExecutarComando([this] { btOkClick(); }); });
    teclado->addWidget(btLimpar, 3, 1);
    teclado->addWidget(btOk, 3, 2);
    meio->addLayout(teclado);
    btExibirMesas = new QPushButton(QStringLiteral("Exibir Mesas"), this);
    btExibirComandas = new QPushButton(QStringLiteral("Exibir Comandas"), this);
    connect(btExibirMesas, &QPushButton::clicked, this, [this] { plat::ExecutarComando([this] { btExibirMesasClick(); }); });
    connect(btExibirComandas, &QPushButton::clicked, this,
            [this] { plat::ExecutarComando([this] { btExibirComandasClick(); }); });
    meio->addWidget(btExibirMesas);
    meio->addWidget(btExibirComandas);
    auto* legenda = new QGridLayout;
    const QList<QPair<QString, QString>> cores = {{QStringLiteral("#4BDA42"), QStringLiteral("Livre")},
                                                  {QStringLiteral("#E5D434"), QStringLiteral("Fechada")},
                                                  {QStringLiteral("#F73F25"), QStringLiteral("Ocupada")},
                                                  {QStringLiteral("#53B8EB"), QStringLiteral("Ag. Limpeza")}};
    for (int i = 0; i < cores.size(); ++i) {
        auto* q = new QLabel(this);
        q->setFixedSize(16, 16);
        q->setStyleSheet(QStringLiteral("background-color: %1;").arg(cores.at(i).first));
        legenda->addWidget(q, i, 0);
        legenda->addWidget(new QLabel(cores.at(i).second, this), i, 1);
    }
    meio->addLayout(legenda);
    auto* painelAcoes = new QWidget(this);
    meio->addWidget(painelAcoes);
    auto* btSair = new QPushButton(QStringLiteral("Sair"), this);
    connect(btSair, &QPushButton::clicked, this, [this] { reject(); });
    meio->addStretch(1);
    meio->addWidget(btSair);
    raiz->addLayout(meio, 1);

    auto* direita = new QVBoxLayout;
    auto* totais = new QGridLayout;
    lbTituloTotalVendas = new QLabel(QStringLiteral("TOTAL VENDAS:"), this);
    lbTotalVendas = new QLabel(this);
    lbTotalProdutos = new QLabel(this);
    lbTaxaServico = new QLabel(this);
    lbItens = new QLabel(this);
    lbItensCancelados = new QLabel(this);
    totais->addWidget(lbTituloTotalVendas, 0, 0);
    totais->addWidget(lbTotalVendas, 0, 1);
    totais->addWidget(new QLabel(QStringLiteral("Total Produtos:"), this), 1, 0);
    totais->addWidget(lbTotalProdutos, 1, 1);
    totais->addWidget(new QLabel(QStringLiteral("Tx. de Serviço:"), this), 2, 0);
    totais->addWidget(lbTaxaServico, 2, 1);
    totais->addWidget(new QLabel(QStringLiteral("Itens:"), this), 3, 0);
    totais->addWidget(lbItens, 3, 1);
    totais->addWidget(new QLabel(QStringLiteral("Itens cancelados:"), this), 4, 0);
    totais->addWidget(lbItensCancelados, 4, 1);
    direita->addLayout(totais);
    grdItens = new QTableWidget(0, 4, this);
    grdItens->setHorizontalHeaderLabels({QStringLiteral("Produto"), QStringLiteral("Valor Unit."), QStringLiteral("Qtde."),
                                         QStringLiteral("Valor Total")});
    grdItens->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    grdItens->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdItens->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdItens->setSelectionMode(QAbstractItemView::SingleSelection);
    // The signal's first argument is the new current row; the lambda drops the rest. Moving
    // through the list thus updates the detail panel without a further query.
    connect(grdItens, &QTableWidget::currentCellChanged, this, [this](int linha) { MostrarItemAtual(linha); });
    direita->addWidget(grdItens, 1);
    auto* detalhe = new QGridLayout;
    // Places a title and an empty value label side by side and returns the value label, which
    // MostrarItemAtual later fills.
    auto rotulado = [&](const QString& titulo, int linha, int coluna) {
        detalhe->addWidget(new QLabel(titulo, this), linha, coluna);
        auto* l = new QLabel(this);
        detalhe->addWidget(l, linha, coluna + 1);
        return l;
    };
    lbItemOrdem = rotulado(QStringLiteral("Item"), 0, 0);
    lbItemCodigo = rotulado(QStringLiteral("Código"), 0, 2);
    lbItemDescricao = new QLabel(this);
    lbItemDescricao->setWordWrap(true);
    detalhe->addWidget(lbItemDescricao, 1, 0, 1, 4);
    lbItemValor = rotulado(QStringLiteral("Valor unit.:"), 2, 0);
    lbItemQtde = rotulado(QStringLiteral("Qtde.:"), 2, 2);
    lbItemTotal = rotulado(QStringLiteral("Total item:"), 3, 0);
    lbItemObs = rotulado(QStringLiteral("Obs:"), 4, 0);
    lbItemObs->setWordWrap(true);
    detalhe->addWidget(lbItemObs, 4, 1, 1, 3);
    direita->addLayout(detalhe);
    raiz->addLayout(direita, 2);
    // The actions must exist before the first mostrarTiles, which attaches four of them to each
    // tile button as its pop-up menu.
    criarAcoes(painelAcoes);
}

// Creates each command once as a QAction and gives it a button. The action is the single source of
// the enabled state, so keys, buttons and tile menus agree after ValidaAcoes.
void TfrmVendaTouch::criarAcoes(QWidget* painel)
{
    auto* layout = new QGridLayout(painel);
    // Counts the buttons placed so far, two per row: the third, with n equal to 2, goes to row 1,
    // column 0.
    int n = 0;
    // A button with a caption of its own keeps it; the others show their action's, which follows the mode.
    auto criar = [&](QAction*& acao, const char* nome, const QString& legenda, const QKeySequence& tecla,
                     std::function<void()> rotina, const QString& botao = QString()) {
        // acao is a reference to the window's member, so this line sets the member. It has to come
        // before the lambda below, which copies the pointer.
        acao = new QAction(legenda, this);
        // The object name is more than a label: ValidaAcoes looks the action up by it, so renaming
        // an action here cuts it off from its rule.
        acao->setObjectName(QString::fromLatin1(nome));
        if (!tecla.isEmpty())
            acao->setShortcut(tecla);
        // Adding the action to the window makes its shortcut work there and puts it in actions(),
        // the list that ValidaAcoes walks.
        addAction(acao);
        connect(acao, &QAction::triggered, this, [rotina] { plat::ExecutarComando(rotina); });
        auto* b = new QPushButton(botao.isEmpty() ? legenda : botao, painel);
        // The first two letters are replaced, so "acFecharMesa" gives a button named
        // "btFecharMesa".
        b->setObjectName(QStringLiteral("bt") + QString::fromLatin1(nome).mid(2));
        b->setMinimumHeight(48);
        b->setFocusPolicy(Qt::NoFocus);
        connect(b, &QPushButton::clicked, acao, &QAction::trigger);
        // A QPushButton does not follow an action by itself, so enabled state and caption are
        // copied at each change. An empty botao means that the caption follows the action, as with
        // "Liberar mesa" turning into "Liberar comanda".
        connect(acao, &QAction::changed, b, [b, acao, botao] {
            b->setEnabled(acao->isEnabled());
            if (botao.isEmpty())
                b->setText(acao->text());
        });
        layout->addWidget(b, n / 2, n % 2);
        ++n;
    };
    // This command opens a table, for which the comanda number 0 is not used. Comandas are opened
    // from btOkClick with the number typed there.
    criar(acAberturaDeMesa, "acAberturaDeMesa", QStringLiteral("Abertura [F1]"), QKeySequence(Qt::Key_F1),
          [this] { AbrirVenda(QStringLiteral("M"), 0); });
    // No waiter is passed here, so InserirItens settles who it is.
    criar(acPesquisarItem, "acPesquisarItem", QStringLiteral("Inserir item"), QKeySequence(), [this] { InserirItens(); });
    criar(acCancelaItem, "acCancelaItem", QStringLiteral("Cancelar item"), QKeySequence(Qt::Key_F3),
          [this] { acCancelaItemExecute(); }, QStringLiteral("Cancelar Item"));
    criar(acPreFechamentoImprimir, "acPreFechamentoImprimir", QStringLiteral("&Pré fechamento"), QKeySequence(Qt::Key_F5),
          [this] { acPreFechamentoImprimirExecute(); }, QStringLiteral("Pré Fechamento"));
    criar(acFecharMesa, "acFecharMesa", QStringLiteral("&Fechar mesa [F6]"), QKeySequence(Qt::Key_F6),
          [this] { acFecharMesaExecute(); }, QStringLiteral("Fechar Venda"));
    criar(acTranferenciaMesa, "acTranferenciaMesa", QStringLiteral("Transferir mesa [F8]"), QKeySequence(Qt::Key_F8),
          [this] { acTranferenciaMesaExecute(); });
    criar(acTranferenciaItem, "acTranferenciaItem", QStringLiteral("Tranferir itens [F9]"), QKeySequence(Qt::Key_F9),
          [this] { acTranferenciaItemExecute(); });
    criar(acPagamentoAntecipado, "acPagamentoAntecipado", QStringLiteral("&Pagamento parcial [F10]"),
          QKeySequence(Qt::Key_F10), [this] { acPagamentoAntecipadoExecute(); }, QStringLiteral("Pagamento parcial"));
    criar(acReabrirMesa, "acReabrirMesa", QStringLiteral("Rea&brir mesa [Ctrl+A]"), QKeySequence(Qt::CTRL | Qt::Key_A),
          [this] { acReabrirMesaExecute(); });
    criar(acCancelaMesa, "acCancelaMesa", QStringLiteral("Cancelar venda"), QKeySequence(Qt::CTRL | Qt::Key_W),
          [this] { acCancelaMesaExecute(); }, QStringLiteral("Cancelar Venda"));
    criar(acAlterarTituloMesa, "acAlterarTituloMesa", QStringLiteral("Alterar nome da mesa"), QKeySequence(),
          [this] { acAlterarTituloMesaExecute(); });
    criar(acLimparMesa, "acLimparMesa", QStringLiteral("Liberar mesa"), QKeySequence(),
          [this] { acLimparMesaExecute(); });
}

// Gives tile touches the same route as buttons and keys, including the rule that a disabled action
// does nothing.
void TfrmVendaTouch::Executar(QAction* acao)
{
    if (acao && acao->isEnabled())
        acao->trigger();
}

void TfrmVendaTouch::FormShow()
{
    // The title set by the constructor stays when no caption comes back.
    if (const std::optional<QString> legenda = catalogotouch::LegendaTouch())
        setWindowTitle(*legenda);
    // The tile height depends on the visible area, so the tiles are laid out again when the window
    // is shown.
    mostrarTiles();
}

void TfrmVendaTouch::resizeEvent(QResizeEvent* e)
{
    plat::TDialogo::resizeEvent(e);
    // Whole tiles that fit in the width, and at least one. If LarguraTile were 100, a width of 450
    // would give 4 columns and a width of 60 would give 1 rather than 0, by which mostrarTiles
    // would divide.
    const int colunas = std::max(1, grdTiles->width() / LarguraTile);
    // Resizing within the same number of columns leaves the layout alone.
    if (colunas != m_colunas) {
        m_colunas = colunas;
        mostrarTiles();
    }
}

// ---- the tiles -------------------------------------------------------------------------------------------

const TTile* TfrmVendaTouch::Atual() const
{
    // Answers null when nothing is selected, so callers test it first. The pointer leads into
    // tiles and dangles once the list is refilled; routines that go on after a refresh copy the
    // sale id beforehand.
    return m_atual >= 0 && m_atual < tiles.size() ? &tiles.at(m_atual) : nullptr;
}

// Number and type are compared together because a table and a comanda may share a number. The
// answer is -1 when there is no match.
int TfrmVendaTouch::localizar(int nro, const QString& tipo) const
{
    for (int i = 0; i < tiles.size(); ++i)
        if (tiles.at(i).nro_mesa == nro && tiles.at(i).tipo_venda == tipo)
            return i;
    return -1;
}

void TfrmVendaTouch::mostrarTiles()
{
    // takeAt hands over the layout item, not the button, so deleting the items empties the grid
    // while the buttons live on in botoesTiles.
    auto* grade = static_cast<QGridLayout*>(grdTiles->layout());
    // The buttons are kept and laid out again: a tile's touch may be what asked for this.
    while (QLayoutItem* item = grade->takeAt(0))
        delete item;
    // The visible height is shared among LinhasTiles rows, but a tile does not get less than 48
    // pixels; beyond that the area scrolls.
    const int altura = std::max(48, (grdTiles->parentWidget() ? grdTiles->parentWidget()->height() : 0) / LinhasTiles);
    // Buttons are added just for positions that have none yet. Button i stands for position i in
    // tiles, not for a given table, so the captured index stays right after the list is read
    // again.
    for (int i = int(botoesTiles.size()); i < tiles.size(); ++i) {
        auto* b = new QPushButton(grdTiles);
        b->setFocusPolicy(Qt::NoFocus);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        connect(b, &QPushButton::clicked, this, [this, i] { plat::ExecutarComando([this, i] { TocarTile(i); }); });
        // eventFilter recognises a tile button by this property and takes the position from it.
        b->setProperty("linhaTile", i);
        b->installEventFilter(this);
        // The tile's pop-up menu.
        b->setContextMenuPolicy(Qt::ActionsContextMenu);
        b->addActions({acTranferenciaMesa, acPagamentoAntecipado, acAlterarTituloMesa, acLimparMesa});
        botoesTiles.append(b);
    }
    for (int i = 0; i < botoesTiles.size(); ++i) {
        QPushButton* b = botoesTiles.at(i);
        // Surplus buttons are hidden and kept for later: going from 40 tiles to 30 hides positions
        // 30 to 39.
        if (i >= tiles.size()) {
            b->hide();
            continue;
        }
        const TTile& t = tiles.at(i);
        b->setText(t.nro_nome_mesa);
        b->setMinimumWidth(LarguraTile - 4);
        b->setFixedHeight(altura - 4);
        // Tables with an obs_mesa text get the smaller font; other tiles use 12 points.
        const int tamanho = t.tipo_venda == QLatin1String("M") && !t.obs_mesa.trimmed().isEmpty() ? 9 : 12;
        // The wider margin makes the selected tile look smaller than its neighbours. It is applied
        // only here, so a change of selection shows after the next mostrarTiles.
        const int margem = i == m_atual ? 6 : 1;
        b->setStyleSheet(QStringLiteral("background-color: %1; color: navy; font: bold %2pt \"Tahoma\"; margin: %3px;")
                             .arg(corTile(t))
                             .arg(tamanho)
                             .arg(margem));
        // With 4 columns, position 5 goes to row 1, column 1.
        grade->addWidget(b, i / m_colunas, i % m_colunas);
        b->show();
    }
    grade->setAlignment(Qt::AlignTop);
}

// Switches the screen between tables and comandas using the tiles already in memory. The type is
// set first because the filter below compares against it.
void TfrmVendaTouch::aplicarModo(bool mesa)
{
    tipoVendaSelecionada = mesa ? QStringLiteral("M") : QStringLiteral("C");
    lbModo->setText(mesa ? QStringLiteral("MESA") : QStringLiteral("COMANDA"));
    // The button of the mode on display is disabled, leaving the other one as the way to switch.
    btExibirMesas->setEnabled(!mesa);
    btExibirComandas->setEnabled(mesa);
    const QString nome = mesa ? QStringLiteral("mesa") : QStringLiteral("comanda");
    // Changing an action's text fires its changed signal, which renames the buttons that have no
    // caption of their own. "Fechar Venda" has one and stays, while the reopen, release and rename
    // buttons follow the mode.
    acFecharMesa->setText(QStringLiteral("&Fechar %1 [F6]").arg(nome));
    acReabrirMesa->setText(QStringLiteral("Rea&brir %1 [Ctrl+A]").arg(nome));
    acLimparMesa->setText(QStringLiteral("Liberar %1").arg(nome));
    acAlterarTituloMesa->setText(QStringLiteral("Alterar nome da %1").arg(nome));
    tiles.clear();
    for (const TTile& t : qrVendaMesa)
        if (t.tipo_venda == tipoVendaSelecionada)
            tiles.append(t);
    // The old position has no meaning in the new list, so the selection goes to the first tile, or
    // to none. It is set before drawing so that the highlight is right.
    IrPara(tiles.isEmpty() ? -1 : 0);
    mostrarTiles();
}

void TfrmVendaTouch::btExibirMesasClick()
{
    // aplicarModo enables this button by mode alone, so the user's right is tested at the click;
    // without it nothing happens.
    if (acesso_mesa_usuario)
        aplicarModo(true);
}

void TfrmVendaTouch::btExibirComandasClick()
{
    if (acesso_comanda_usuario)
        aplicarModo(false);
}

// Reads the tiles again and keeps the selection by number, since positions may shift. If comanda
// 12 was at position 3 and an earlier one has gone, it is found at position 2; if 12 itself has
// gone, the first tile is selected.
void TfrmVendaTouch::AtualizarTiles()
{
    const TTile* a = Atual();
    // The number is copied now because the pointer leads into tiles, which is cleared below.
    const int nro = a ? a->nro_mesa : 0;
    const bool lembrado = a != nullptr;
    qrVendaMesa = vendatouch::LerTiles(Projeto.iEmp);
    tiles.clear();
    for (const TTile& t : qrVendaMesa)
        if (t.tipo_venda == tipoVendaSelecionada)
            tiles.append(t);
    int linha = lembrado ? localizar(nro, tipoVendaSelecionada) : -1;
    if (linha < 0 && !tiles.isEmpty())
        linha = 0;
    IrPara(linha);
    mostrarTiles();
}

// Makes a tile current and brings items, totals and actions in line with it. A position outside
// the list, such as -1, clears the selection. The tiles are not redrawn here; callers that want
// the highlight moved call mostrarTiles afterwards.
void TfrmVendaTouch::IrPara(int linha)
{
    m_atual = linha >= 0 && linha < tiles.size() ? linha : -1;
    const TTile* t = Atual();
    // Cleared first so that a tile without a sale does not keep showing the items of the previous
    // one.
    qrVendaItem.clear();
    if (t && t->id_venda) {
        vendaSelecionada = t->id_venda;
        nroMesaSelecionada = t->nro_mesa;
        qrVendaItem = vendatouch::LerItens(Projeto.iEmp, vendaSelecionada);
    } else {
        // A sale id of 0 stands for no sale, while the number of the tile is still kept.
        vendaSelecionada = 0;
        nroMesaSelecionada = t ? t->nro_mesa : 0;
    }
    mostrarVenda();
    // This comes last because the rules depend on the tile and on whether it has items, both
    // settled above.
    ValidaAcoes();
}

void TfrmVendaTouch::mostrarVenda()
{
    const TTile* t = Atual();
    // Without a selected tile the totals show zero instead of the previous sale's figures.
    const Decimal venda = t ? t->valor_venda : Decimal().comEscala(2);
    lbTotalVendas->setText(plat::DinheiroTexto(venda));
    lbTotalProdutos->setText(plat::DinheiroTexto(venda));
    lbTaxaServico->setText(plat::DinheiroTexto(t ? t->valor_tx : Decimal()));
    lbItens->setText(QString::number(t ? t->nro_itens : 0));
    lbItensCancelados->setText(QString::number(t ? t->nro_itens_cacelados : 0));
    // Dropping the rows may fire currentCellChanged while qrVendaItem already holds the new sale;
    // MostrarItemAtual checks its bounds for this reason.
    grdItens->setRowCount(0);
    for (const vendatouch::TItemTouch& i : qrVendaItem) {
        const int r = grdItens->rowCount();
        grdItens->insertRow(r);
        grdItens->setItem(r, 0, new QTableWidgetItem(i.descricao_item));
        grdItens->setItem(r, 1, new QTableWidgetItem(plat::DinheiroTexto(i.vlrvenda)));
        grdItens->setItem(r, 2, new QTableWidgetItem(i.qtdevenda.paraTextoBrasil(3, false)));
        grdItens->setItem(r, 3, new QTableWidgetItem(plat::DinheiroTexto(i.valor_total)));
    }
    // The list opens on its first item.
    if (!qrVendaItem.isEmpty())
        grdItens->setCurrentCell(0, 0);
    // The explicit call covers the empty list: a table that was already empty sends no signal, and
    // the detail labels must still be cleared.
    MostrarItemAtual(qrVendaItem.isEmpty() ? -1 : grdItens->currentRow());
}

void TfrmVendaTouch::MostrarItemAtual(int linha)
{
    // The row is checked against the list rather than the table, as the two can differ for a
    // moment while the table is being rebuilt. A row outside it blanks the labels.
    const bool ha = linha >= 0 && linha < qrVendaItem.size();
    const vendatouch::TItemTouch* i = ha ? &qrVendaItem.at(linha) : nullptr;
    lbItemOrdem->setText(i ? QString::number(i->ordem_item) : QString());
    lbItemCodigo->setText(i ? i->cod_produto : QString());
    lbItemDescricao->setText(i ? i->descricao_item : QString());
    lbItemValor->setText(i ? plat::DinheiroTexto(i->vlrvenda) : QString());
    lbItemQtde->setText(i ? i->qtdevenda.paraTextoBrasil(3, false) : QString());
    lbItemTotal->setText(i ? plat::DinheiroTexto(i->valor_total) : QString());
    lbItemObs->setText(i ? i->observacao : QString());
}

void TfrmVendaTouch::ValidaAcoes()
{
    // The rules come back keyed by action name. An action that has no entry keeps its present
    // state.
    const QHash<QString, bool> regra = vendatouch::AcoesHabilitadas(Atual(), !qrVendaItem.isEmpty());
    for (QAction* a : actions()) {
        const auto it = regra.constFind(a->objectName());
        if (it != regra.constEnd())
            a->setEnabled(it.value());
    }
}

// Selects the tile and then follows its status: 8 stops at the selection, 4 goes on to opening, 19
// asks first, and the rest try to reopen. btOkClick calls it too, so typing a number and touching
// the tile do the same thing.
void TfrmVendaTouch::TocarTile(int linha)
{
    if (linha < 0 || linha >= tiles.size())
        return;
    edNumero->setText(QString::number(tiles.at(linha).nro_mesa));
    IrPara(linha);
    mostrarTiles();
    // With the number selected, the next digit typed into the focused field replaces it instead of
    // extending it.
    edNumero->selectAll();
    // A copy rather than a reference, because the actions started below may refill tiles.
    const TTile t = tiles.at(linha);
    switch (t.status) {
    case 8:
        return;
    case 4:
        Executar(acAberturaDeMesa);
        return;
    case 19:
        if (plat::PerguntarSimNao(windowTitle(),
                                  QStringLiteral("A mesa encontra-se reservada, gostaria de abrir a mesa mesmo assim?")))
            Executar(acAberturaDeMesa);
        else {
            edNumero->clear();
            edNumero->setFocus(Qt::OtherFocusReason);
        }
        return;
    default:
        // Executar skips a disabled action, and acReabrirMesaExecute itself returns unless the
        // sale is pre-closed, so other statuses that arrive here are left unchanged.
        Executar(acReabrirMesa);
    }
}

bool TfrmVendaTouch::eventFilter(QObject* objeto, QEvent* evento)
{
    // The filter sits on the tile buttons, and the property test confirms that the event belongs
    // to one. Returning true keeps the button from treating the second press as another click.
    if (evento->type() == QEvent::MouseButtonDblClick && objeto->property("linhaTile").isValid()) {
        const int linha = objeto->property("linhaTile").toInt();
        plat::ExecutarComando([this, linha] { DuploToqueTile(linha); });
        return true;
    }
    // The tile is selected before its menu opens, so the menu's actions are enabled for that tile
    // and act on it. The event then continues to the base class and the menu appears.
    if (evento->type() == QEvent::ContextMenu && objeto->property("linhaTile").isValid())
        IrPara(objeto->property("linhaTile").toInt());
    return plat::TDialogo::eventFilter(objeto, evento);
}

void TfrmVendaTouch::DuploToqueTile(int linha)
{
    if (linha >= 0 && linha < tiles.size()) {
        IrPara(linha);
        // The action runs if it is enabled, and its routine goes on for a sale that awaits
        // release; on other tiles the double touch just selects.
        Executar(acLimparMesa);
    }
}

void TfrmVendaTouch::TeclarNumero(const QString& digito)
{
    // With the field focused, insert replaces the selected text: "12" selected and key 5 give "5".
    // Without focus the selection is dropped and the cursor goes to the end, so the same key gives
    // "125".
    if (!edNumero->hasFocus()) {
        edNumero->setFocus(Qt::OtherFocusReason);
        edNumero->deselect();
        edNumero->setCursorPosition(int(edNumero->text().size()));
    }
    edNumero->insert(digito);
}

void TfrmVendaTouch::btLimparClick()
{
    edNumero->clear();
}

// Acts on the typed number: an existing tile is treated as touched, a missing comanda within the
// company's range may be opened, and a missing table is reported. With nothing typed, the field
// just receives the number of the selected tile.
void TfrmVendaTouch::btOkClick()
{
    const QString texto = edNumero->text().trimmed();
    if (texto.isEmpty()) {
        if (const TTile* t = Atual())
            edNumero->setText(QString::number(t->nro_mesa));
        ValidaAcoes();
        return;
    }
    const int nro = texto.toInt();
    // The search covers the mode on display, so typing 5 among comandas does not find table 5.
    const int linha = localizar(nro, tipoVendaSelecionada);
    if (linha >= 0) {
        TocarTile(linha);
        ValidaAcoes();
        return;
    }
    if (!tabela()) {
        // Both ends belong to the range: with 1 to 50 configured, 50 may be opened and 51 is
        // refused.
        if (nro < iNroComandaInicio || nro > iNroComandaFim) {
            plat::MostrarMensagem(windowTitle(), QStringLiteral("Comanda inexistente!"), plat::Icone::Informacao);
            edNumero->clear();
            edNumero->setFocus(Qt::OtherFocusReason);
        } else if (plat::PerguntarSimNao(windowTitle(), QStringLiteral("A comanda ainda não foi aberta, gostaria de abri-la?"))) {
            AbrirVenda(QStringLiteral("C"), nro);
        } else {
            edNumero->clear();
            edNumero->setFocus(Qt::OtherFocusReason);
        }
    } else {
        edNumero->clear();
        edNumero->setFocus(Qt::OtherFocusReason);
        plat::MostrarMensagem(windowTitle(), QStringLiteral("Mesa inexistente!"), plat::Icone::Informacao);
    }
    // The branches above may have opened a sale or changed nothing; either way the actions are
    // matched to the current tile again.
    ValidaAcoes();
}

void TfrmVendaTouch::AtualizaTotalMesa(int iVenda)
{
    // The stored total is updated first so that the tiles read next already carry it.
    acoesmesa::AtualizaTotalMesa(iVenda);
    AtualizarTiles();
}

void TfrmVendaTouch::alteradaOutroTerminal()
{
    // Refreshed before the message, so the user reads it with the current state behind it.
    AtualizarTiles();
    plat::MostrarMensagem(cAtencao, acoesmesa::MensagemAlteradaOutroTerminal(), plat::Icone::Aviso);
}

// ---- opening and items -------------------------------------------------------------------------------------

void TfrmVendaTouch::AbrirVenda(const QString& tipo_venda, int nro_comanda)
{
    // Opens a sale for the selected table or for the given comanda, selects it and goes straight
    // on to its items. A table needs a selected tile, while a comanda may have none yet.
    const bool mesa = tipo_venda == QLatin1String("M");
    const TTile* t = Atual();
    if (mesa && !t)
        return;
    // Taken by value so that it does not depend on the tile later on. For a comanda it stays a
    // null QVariant.
    const QVariant id_mesa = mesa ? t->id_mesa : QVariant();
    if (mesa && t->status == situacao::Reservada
        && !plat::PerguntarSimNao(cAtencao, QStringLiteral("A mesa está reservada, gostaria de abrir mesmo assim?")))
        return;
    TDadosAbertura dados;
    {
        // The mode decides which waiter and couvert options apply. The value 1 marks this use of
        // the dialog; InserirItens passes 2 and Autorizar passes 3.
        TfrmVendaTouchAbertura dlg(this, mesa ? bExigeGarconLancarItemMesa : bExigeGarconLancarItemComanda,
                                   mesa ? bCouvertMesa : bCouvertComanda, 1, QString());
        if (plat::ExecModal(&dlg) != QDialog::Accepted || dlg.Tag != 1)
            return;
        // The logged-in user and the waiter chosen in the dialog are stored separately, as they
        // may be different people.
        dados.usuario = Projeto.iUsuario;
        dados.nro_pessoas = dlg.qtd_pessoas;
        dados.nro_couvert_m = dlg.qtd_couvert_m;
        dados.nro_couvert_f = dlg.qtd_couvert_f;
        dados.id_garcom_abertura = dlg.id_garcom;
    }
    // Receives the id of the new sale. The leading :: in the call below is needed because this
    // method's own name hides the free function.
    int novo = 0;
    // The tile may be a refresh old: the opening checks again, under the company's sale-key lock.
    if (!::AbrirVenda(tipo_venda, mesa ? QVariant() : QVariant(nro_comanda), id_mesa, dados, novo)) {
        AtualizarTiles();
        plat::MostrarMensagem(cAtencao, MensagemVendaAtiva(), plat::Icone::Aviso);
        return;
    }
    // AtualizarTiles would keep the previously selected number. Here the selection must move to
    // the new sale, which for a comanda may be a tile that did not exist before.
    qrVendaMesa = vendatouch::LerTiles(Projeto.iEmp);
    tiles.clear();
    for (const TTile& x : qrVendaMesa)
        if (x.tipo_venda == tipoVendaSelecionada)
            tiles.append(x);
    // The sale is found by its id. If it is not among the tiles of this mode, nothing is selected
    // and InserirItens returns at once.
    int linha = -1;
    for (int i = 0; i < tiles.size(); ++i)
        if (tiles.at(i).id_venda == novo)
            linha = i;
    IrPara(linha);
    mostrarTiles();
    // Passing on the waiter just chosen avoids asking for one a second time.
    InserirItens(dados.id_garcom_abertura);
}

void TfrmVendaTouch::InserirItens(int id_garcom)
{
    const TTile* t = Atual();
    if (!t || !t->id_venda)
        return;
    // Copied now, since the sale id is still needed after the dialogs have run.
    const int id_venda = t->id_venda;
    const bool mesa = t->tipo_venda == QLatin1String("M");
    // The waiter is the one passed in, else the one asked for when the option requires it, else
    // the one who opened the sale. An id of 7 skips the question; 0 with the option off takes
    // id_garcom_abertura.
    int garcom = id_garcom;
    if ((mesa ? bExigeGarconLancarItemMesa : bExigeGarconLancarItemComanda) && garcom == 0) {
        TfrmVendaTouchAbertura dlg(this, true, false, 2, QString());
        // Cancelling the question ends the whole command here, so no items are entered without the
        // required waiter.
        if (plat::ExecModal(&dlg) != QDialog::Accepted || dlg.Tag != 1)
            plat::Abort();
        garcom = dlg.id_garcom;
    }
    if (garcom == 0)
        garcom = t->id_garcom_abertura;

    vendatouch::TResultadoPostagem r;
    bool confirmado = false;
    {
        TfrmVendaTouchInsercao dlg(this, id_venda, garcom);
        confirmado = plat::ExecModal(&dlg) == QDialog::Accepted && dlg.Tag == 1;
        // Posting takes place while the dialog is alive because the item and option lists are read
        // from it. The waiter is read from the dialog as well, not from the local variable.
        if (confirmado) {
            vendatouch::TPostagem p;
            p.emp = Projeto.iEmp;
            p.id_venda = id_venda;
            p.id_garcom = dlg.id_garcom;
            p.agrupar = mesa ? bAgruparItensIguaisMesa : bAgruparItensIguaisComanda;
            p.computador = NomeComputador();
            p.itens = dlg.cdsItensInseridos;
            p.opcionais = dlg.cdsOpcionaisInseridos;
            r = vendatouch::PostarItens(p);
        }
    }
    // Runs after a cancelled dialog too, so the tile also shows what other terminals did in the
    // meantime.
    AtualizarTiles();
    // Production printing after the commit, posted or not: the lines of other terminals go as well.
    if (frmMenu)
        frmMenu->TmImpMobileTimer();
    avisoProducao->atualizar();
    // Reported after the refresh and the printing. The test on confirmado is needed because r is
    // not filled when the dialog was cancelled.
    if (confirmado && !r.postado)
        plat::MostrarMensagem(cAtencao, QStringLiteral("A venda não está aberta!"), plat::Icone::Aviso);
}

// ---- commands ----------------------------------------------------------------------------------------------------

int TfrmVendaTouch::Autorizar(const QString& direito)
{
    // Asks for someone who holds the given right and returns that person's id. Cancelling gives 0,
    // which callers take as a refusal, so an id of 0 cannot authorise anything.
    TfrmVendaTouchAbertura dlg(this, true, false, 3, direito);
    if (plat::ExecModal(&dlg) != QDialog::Accepted || dlg.Tag != 1)
        return 0;
    return dlg.id_garcom;
}

void TfrmVendaTouch::acCancelaItemExecute()
{
    const TTile* t = Atual();
    if (!t || !t->id_venda)
        return;
    if (qrVendaItem.isEmpty()) {
        plat::MostrarMensagem(cAtencao, QStringLiteral("Esta venda não possui itens!"), plat::Icone::Informacao);
        return;
    }
    const int id_venda = t->id_venda;
    // The logged-in user answers for the cancellation unless a password is required, in which case
    // the person who authorised it does.
    int usuario = Projeto.iUsuario;
    if (flag(bExigeSenhaCancelamentoItemMesa, bExigeSenhaCancelamentoItemComanda)) {
        usuario = Autorizar(QStringLiteral("b_cancelamento_mesa"));
        if (!usuario)
            return;
    }
    {
        TfrmControleMesaItensAcoes dlg(this, id_venda, usuario, TfrmControleMesaItensAcoes::ModoCancelamento, true, false);
        plat::ExecModal(&dlg);
    }
    // The dialog's result is not looked at: the total is recalculated whichever way it was closed.
    AtualizaTotalMesa(id_venda);
}

// Cancels the whole sale in stages: refuse if a payment was received, ask the user, then remove a
// sale without lines or mark one with lines as cancelled. The first stage runs before the
// question, so the user is not asked about something that will be refused.
void TfrmVendaTouch::acCancelaMesaExecute()
{
    const TTile* t = Atual();
    if (!t || !t->id_venda || (t->status != situacao::Ocupada && t->status != situacao::PreFechada))
        return;
    const int id_venda = t->id_venda;
    {
        // One matching advance payment is enough to block, hence the limit of 1.
        Consulta q;
        q.definirSQL(QStringLiteral("select 1 from venda_pag_antecipado where id_venda=:venda and id_empresa=:emp "
                                    "and id_situacao=4 limit 1"));
        q.parametro(QStringLiteral("venda"), id_venda);
        q.parametro(QStringLiteral("emp"), Projeto.iEmp);
        q.abrir();
        if (!q.vazia()) {
            plat::MostrarMensagem(cAtencao, QStringLiteral("A venda não pode ser cancelada pois já recebeu pagamento!"),
                                  plat::Icone::Informacao);
            return;
        }
    }
    if (!plat::PerguntarSimNao(cAtencao, QStringLiteral("Deseja cancelar esta venda?")))
        return;
    // The lines are looked up in the database and not in qrVendaItem, which shows the sale as it
    // was when last read and may lack a line from another terminal.
    bool temLinhas = false;
    {
        Consulta q;
        q.definirSQL(QStringLiteral("select 1 from vendaitem where emp_001=:emp and ven_001=:venda limit 1"));
        q.parametro(QStringLiteral("emp"), Projeto.iEmp);
        q.parametro(QStringLiteral("venda"), id_venda);
        q.abrir();
        temLinhas = !q.vazia();
    }
    if (!temLinhas) {
        // The removal reports what it found. Two outcomes finish here; ComItens leaves the switch
        // and continues to cancelarComItens.
        switch (acoesmesa::ExcluirVendaSemItens(id_venda)) {
        case acoesmesa::TExclusao::Excluida:
            plat::MostrarMensagem(cAtencao, QStringLiteral("Venda cancelada com sucesso!"), plat::Icone::Informacao);
            AtualizarTiles();
            return;
        case acoesmesa::TExclusao::Alterada:
            alteradaOutroTerminal();
            return;
        case acoesmesa::TExclusao::ComItens:
            break;  // a line arrived meanwhile: the cancellation of a sale with lines
        }
    }
    cancelarComItens(id_venda);
}

void TfrmVendaTouch::cancelarComItens(int id_venda)
{
    int usuario = Projeto.iUsuario;
    // Authorisation is asked for when the option of the current mode demands it, or when the
    // logged-in user lacks the right. A user with the right and the option off goes straight on.
    if (flag(bExigirsenhacancelarmesa, bExigirSenhaCancelamentoComanda)
        || !DireitoUsuarioLogado(QStringLiteral("b_cancelamento_mesa"))) {
        usuario = Autorizar(QStringLiteral("b_cancelamento_mesa"));
        if (!usuario)
            return;
    }
    // The id passed is that of whoever authorised the cancellation, or of the logged-in user when
    // nobody else was asked.
    switch (acoesmesa::InativarVendaAberta(id_venda, usuario, QStringLiteral("Cancelamento"))) {
    case acoesmesa::TInativacao::Cancelada:
    case acoesmesa::TInativacao::Recusada:
        AtualizarTiles();
        return;
    case acoesmesa::TInativacao::Alterada:
        alteradaOutroTerminal();
        return;
    }
}

void TfrmVendaTouch::imprimirEPreFechar()
{
    // Needs a selected tile, since the pointer is not tested here; both callers check it first.
    // They must not use their own tile pointers afterwards, because the refresh at the end
    // replaces the list.
    const int id_venda = Atual()->id_venda;
    // Printing comes before the status change, so the sale is printed while still in its earlier
    // state.
    frmControleMesaRelatorios->ImprimeVenda(id_venda, false, false, false, QString());
    PreFecharVenda(id_venda);  // tells the user itself when another terminal changed the sale
    AtualizarTiles();
}

void TfrmVendaTouch::acPreFechamentoImprimirExecute()
{
    const TTile* t = Atual();
    if (!t || !t->id_venda)
        return;
    // Checked before the question and the password, so nobody has to authorise a sale that has
    // nothing to close.
    if (qrVendaItem.isEmpty()) {
        plat::MostrarMensagem(cAtencao, QStringLiteral("Esta venda não possui itens!"), plat::Icone::Informacao);
        return;
    }
    if (!plat::PerguntarSimNao(cAtencao, QStringLiteral("Confirma o encerramento da venda atual?")))
        return;
    // Only whether someone authorised matters here; the id is not passed on.
    if (flag(bExigirsenhaprefechamentomesa, bExigirsenhaprefechamentocomanda)
        && !Autorizar(QStringLiteral("b_permite_prefechamento_mesa_comanda")))
        return;
    imprimirEPreFechar();
}

void TfrmVendaTouch::acFecharMesaExecute()
{
    if (!Atual() || !Atual()->id_venda)
        return;
    if (flag(bExigirsenhafechamentomesa, bExigirsenhafechamentocomanda)
        && !Autorizar(QStringLiteral("b_permite_fechamento_mesa_comanda")))
        return;
    // The tile is fetched anew after the authorisation dialog and its status is tested on that
    // fresh pointer.
    const TTile* t = Atual();
    if (!t || (t->status != situacao::Ocupada && t->status != situacao::PreFechada))
        return;
    if (qrVendaItem.isEmpty()) {
        plat::MostrarMensagem(cAtencao, QStringLiteral("Esta venda não possui itens!"), plat::Icone::Informacao);
        return;
    }
    // Both values are copied because imprimirEPreFechar refills tiles, after which t no longer
    // points to a valid tile.
    const int id_venda = t->id_venda;
    const int nro_venda = t->nro_venda;
    // A sale that is already pre-closed is not printed and pre-closed a second time.
    if (flag(bExigePreFechamentoMesa, bExigePreFechamentoComanda) && t->status != situacao::PreFechada)
        imprimirEPreFechar();
    // The closing routine is reached through an interface pointer that may be null; then just the
    // refresh below takes place.
    if (IFechamentoVenda* f = FechamentoVenda())
        f->AbrirBalcao(this, id_venda, nro_venda, true);
    AtualizarTiles();
}

void TfrmVendaTouch::acTranferenciaMesaExecute()
{
    const TTile* t = Atual();
    if (!t || !t->id_venda)
        return;
    // The id handed to the transfer dialog is that of the person who authorised it, or of the
    // logged-in user when no password is required.
    int usuario = Projeto.iUsuario;
    if (bExigeSenhaTranferenciaMesa) {
        usuario = Autorizar(QStringLiteral("b_transferencia_mesa"));
        if (!usuario)
            return;
    }
    // Stays 0 when the transfer is cancelled, which also keeps the search below from running.
    int destino = 0;
    {
        TfrmControleMesaJuntarTransferir dlg(nullptr, t->id_venda, t->nro_mesa, 1, usuario);
        if (plat::ExecModal(&dlg) == QDialog::Accepted && dlg.Tag == 1)
            destino = dlg.id_mesa_destino;
    }
    AtualizarTiles();
    // The refresh keeps the selection on the old number, so the destination is looked up by table
    // id and selected instead. A tile without a table has a null id, which converts to 0 and
    // cannot match.
    for (int i = 0; destino && i < tiles.size(); ++i)
        if (tiles.at(i).id_mesa.toInt() == destino) {
            IrPara(i);
            mostrarTiles();
            edNumero->setText(QString::number(tiles.at(i).nro_mesa));
        }
}

void TfrmVendaTouch::acTranferenciaItemExecute()
{
    const TTile* t = Atual();
    if (!t || !t->id_venda)
        return;
    if (qrVendaItem.isEmpty()) {
        plat::MostrarMensagem(cAtencao, QStringLiteral("Esta venda não possui itens!"), plat::Icone::Informacao);
        return;
    }
    // The authorisation is a gate: its id is not given to the transfer dialog.
    if (bExigeSenhaTranferenciaItem && !Autorizar(QStringLiteral("b_permite_transferencia_item")))
        return;
    const int id_venda = t->id_venda;
    {
        TfrmTransferenciaitem dlg(this, id_venda);
        if (plat::ExecModal(&dlg) == QDialog::Accepted && dlg.Tag == 1) {
            // Moving items changes both sales, so both totals are recalculated before the tiles
            // are read. A destination id of 0 means that there is no second sale to update.
            acoesmesa::AtualizaTotalMesa(id_venda);
            if (dlg.id_venda_destino)
                acoesmesa::AtualizaTotalMesa(dlg.id_venda_destino);
        }
    }
    AtualizarTiles();
}

void TfrmVendaTouch::acPagamentoAntecipadoExecute()
{
    const TTile* t = Atual();
    if (!t || !t->id_venda)
        return;
    // The pointer may be null; the command then does no more than refresh the tiles.
    if (IPagamentoAntecipado* p = PagamentoAntecipado())
        p->Abrir(this, t->id_venda, true);
    AtualizarTiles();
}

void TfrmVendaTouch::acAlterarTituloMesaExecute()
{
    const TTile* t = Atual();
    if (!t || !t->id_venda)
        return;
    {
        TfrmControleMesaRenomear dlg(this, t->id_venda);
        plat::ExecModal(&dlg);
    }
    // Refreshed without looking at the dialog's result, so a new name shows at once on the tile.
    AtualizarTiles();
}

void TfrmVendaTouch::acLimparMesaExecute()
{
    const TTile* t = Atual();
    // The status is tested again here although ValidaAcoes governs the action.
    if (!t || !t->id_venda || t->status != situacao::AguardandoLiberacao)
        return;
    if (!plat::PerguntarSimNao(cAtencao, QStringLiteral("Deseja liberar esta %1?")
                                             .arg(tabela() ? QStringLiteral("mesa") : QStringLiteral("comanda"))))
        return;
    // A false result is treated as a change made by another terminal: the tiles are read again and
    // the user is told.
    if (!acoesmesa::LiberarVenda(t->id_venda)) {
        alteradaOutroTerminal();
        return;
    }
    AtualizarTiles();
}

void TfrmVendaTouch::acReabrirMesaExecute()
{
    const TTile* t = Atual();
    // Touching a tile of another status can lead here as well, and this test turns it away before
    // the question.
    if (!t || !t->id_venda || t->status != situacao::PreFechada)
        return;
    const QString nome = tabela() ? QStringLiteral("mesa") : QStringLiteral("comanda");
    if (!plat::PerguntarSimNao(cAtencao, QStringLiteral("A %1 encontra-se fechada, deseja reabrir a %1 selecionada?").arg(nome)))
        return;
    // The logged-in user's own right is enough unless the option of the current mode asks for a
    // password. When either condition calls for it, a refused or cancelled authorisation leaves
    // the sale closed.
    if ((flag(bExigeSenhaReaberturaMesa, bExigeSenhaReaberturaComanda)
         || !DireitoUsuarioLogado(QStringLiteral("b_reabrir_mesa_comanda")))
        && !Autorizar(QStringLiteral("b_reabrir_mesa_comanda")))
        return;
    // As with the release, false leads to a refresh and a warning instead of a second attempt.
    if (!acoesmesa::ReabrirVenda(t->id_venda)) {
        alteradaOutroTerminal();
        return;
    }
    AtualizarTiles();
}
