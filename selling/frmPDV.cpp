/*
 * Runs a full-screen point-of-sale dialog in which typed or scanned codes become lines of one open
 * sale. A code passes from the code field through label reading, product lookup and optional
 * weighing, then waits in qrBuscaItem until its price and quantity are accepted and the line is
 * written. The database holds the sale. qrVenda and qrVendaItem are copies that RecarregarVenda
 * refreshes after a change, and it also redraws the screen and switches the actions. The value of
 * a customer return is kept beside the sale and carries its customer into the next one. Widgets
 * and actions have to exist before the first reload, since the reload writes to both.
 */
#include "frmPDV.h"

#include "BuscaProdutoLancamento.h"
#include "ApoioFormularios.h"
#include "FechamentoVenda.h"
#include "FormulariosPDV.h"
#include "PostagensVenda.h"
#include "Projeto.h"
#include "RotinasBanco.h"
#include "TelaBalcao.h"
#include "Utilitarios.h"
#include "frmMenu.h"
#include "frmVendaSelecaoPreco.h"

#include <VOZaBAL.h>

#include <frmBuscaRegistro.h>
#include <frmControleMesaItensAcoes.h>

#include <Abortar.h>
#include <Mensagens.h>
#include <PastaPrograma.h>
#include <Sql.h>

#include <QAction>
#include <QFile>
#include <QFrame>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QTreeWidget>

#include <cmath>
#include <Formatos.h>

using plat::Decimal;

namespace {

const QString cAtencao = QStringLiteral("Atenção");


// Text that doesn't parse gives nullopt rather than zero, so an empty or mistyped field reaches
// the validators in adicionarItem as a missing number and not as a price or quantity of 0.
std::optional<Decimal> lerNumero(const QLineEdit* e)
{
    bool ok = false;
    const Decimal d = Decimal::deTextoBrasil(e->text().trimmed(), &ok);
    return ok ? std::optional<Decimal>(d) : std::nullopt;
}

// The credit price, when the product has one of its own.
std::optional<Decimal> precoAPrazo(int id_material)
{
    plat::Consulta q;
    q.definirSQL(QStringLiteral("select valor_tabela2 from materiais where mat_001=:id and emp_001=:emp"));
    q.parametro(QStringLiteral("id"), id_material);
    q.parametro(QStringLiteral("emp"), Projeto.iEmp);
    q.abrir();
    // A product with no row and a product whose valor_tabela2 is null may both come back without a
    // value, and qrBuscaItemAfterOpen then keeps the normal price without asking.
    return q.vazia() ? std::nullopt : q.decimalOuNulo(QStringLiteral("valor_tabela2"));
}

// Set on a panel, this sheet also reaches the widgets inside it. QLabel derives from QFrame in Qt,
// so the labels in the panel match both rules: the dark background as well as the white text.
const char* const cPainel = "QFrame { background: #1f3b57; border-radius: 30px; } QLabel { color: white; }";

}  // namespace

TfrmPDV::TfrmPDV(QWidget* Sender) : plat::TDialogo(Sender)
{
    setObjectName(QStringLiteral("frmPDV"));
    setWindowTitle(QStringLiteral("KESTRUNOVA"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    // The settings file, the permission checks and the password prompts all go through frmMenu, so
    // this test has to come before its first use below.
    if (!frmMenu)
        throw plat::Erro(QStringLiteral("O PDV precisa da janela principal."));
    cfg = pdv::TConfigPDV::Ler(frmMenu->arquivoCFG());
    bAlteraValorUnitarioItemUsuario = DireitoUsuarioLogado(QStringLiteral("b_alteracao_precou_venda"));
    // The access right and the open till are checked before the scale is configured and before any
    // widget is built.
    frmMenu->VerificaPermissaoAcesso(DireitoUsuarioLogado(QStringLiteral("b_acesso_venda_pdv")));
    frmMenu->VerificaCaixaAberto();
    // VOZaBAL1 is assigned only when the settings use a scale. qrBuscaItemAfterOpen tests both the
    // setting and the pointer before it weighs anything.
    if (cfg.bUtilizaBalanca)
        VOZaBAL1 = balcao::ConfigurarBalanca(frmMenu->arquivoCFG(), nullptr, QStringLiteral("8"), QStringLiteral("9600"));

    montarTela();
    criarAcoes();
    // A sale left open on this computer is picked up again, so restarting the screen goes on with
    // the same sale. Zero means there is none, and qrVenda then stays empty until the first code
    // or F1 opens one.
    const int aberta = balcao::VendaAbertaTerminal(Projeto.iEmp, NomeComputador());
    if (aberta)
        qrVenda = pdv::LerVenda(Projeto.iEmp, aberta);
    edQuantidade->setEnabled(cfg.bAlteraQuantidade);
    // Typing a price needs both the terminal's setting and the logged user's right. A product that
    // demands a price change can still open the field for its own entry.
    edValor->setEnabled(cfg.bAlteraValorUnitarioItem && bAlteraValorUnitarioItemUsuario);
    valor_ultima_devolucao = Decimal();
    possui_devolucao_pdv = false;
    id_cliente_devolucao = 0;
    // This call needs the widgets from montarTela and the actions from criarAcoes, because it
    // fills the former and enables or disables the latter.
    RecarregarVenda();
    // A checkout takes the whole screen.
    if (const QScreen* tela = QGuiApplication::primaryScreen())
        setGeometry(tela->geometry());
}

TfrmPDV::~TfrmPDV() = default;

// Places a widget and remembers its design rectangle in m_componentes. FormResize scales from that
// list, so a widget positioned without this method would keep its place and size when the window
// changes. The coordinates are relative to the widget's parent, which for panel contents is the
// panel.
template <class W>
W* TfrmPDV::colocar(W* w, int x, int y, int largura, int altura)
{
    w->setGeometry(x, y, largura, altura);
    m_componentes.append({w, QRect(x, y, largura, altura)});
    return w;
}

void TfrmPDV::montarTela()
{
    // The window starts at the design size, the one in which the coordinates below are written.
    // FormResize divides by the same two constants, so changing them means laying out the whole
    // screen again.
    resize(LarguraProjeto, AlturaProjeto);
    setStyleSheet(QStringLiteral("TfrmPDV { background: #e9eef3; }"));
    // For captions that are never changed later: they get no object name and no member pointer,
    // and the parent widget owns them.
    auto rotulo = [](QWidget* pai, const QString& texto) {
        auto* l = new QLabel(texto, pai);
        return l;
    };
    auto nomeado = [](QWidget* pai, const char* nome) { return apoio::NovoNomeado<QLabel>(pai, nome); };

    imgLogo = colocar(nomeado(this, "imgLogo"), 16, 12, 300, 90);
    imgLogo->setScaledContents(true);
    lbStatusVenda = colocar(nomeado(this, "lbStatusVenda"), 330, 12, 550, 90);
    lbStatusVenda->setAlignment(Qt::AlignCenter);
    lbStatusVenda->setStyleSheet(QStringLiteral("font-size: 40px; font-weight: bold; color: #1f3b57;"));

    // The product being entered.
    pnProduto = colocar(apoio::NovoNomeado<QFrame>(this, "pnProduto"), 16, 110, 560, 170);
    pnProduto->setStyleSheet(QString::fromLatin1(cPainel));
    colocar(rotulo(pnProduto, QStringLiteral("CÓDIGO DO PRODUTO")), 20, 8, 300, 24);
    edCodProduto = colocar(apoio::NovoNomeado<QLineEdit>(pnProduto, "edCodProduto"), 20, 34, 520, 50);
    edCodProduto->setStyleSheet(QStringLiteral("font-size: 28px; border-radius: 26px; padding: 0 12px;"));
    lbDescricao = colocar(nomeado(pnProduto, "lbDescricao"), 20, 96, 520, 60);
    lbDescricao->setWordWrap(true);
    lbDescricao->setStyleSheet(QStringLiteral("font-size: 22px; font-weight: bold;"));

    // Price, quantity and totals.
    pnValores = colocar(apoio::NovoNomeado<QFrame>(this, "pnValores"), 16, 290, 560, 300);
    pnValores->setStyleSheet(QString::fromLatin1(cPainel));
    colocar(rotulo(pnValores, QStringLiteral("VALOR UNITÁRIO")), 20, 8, 250, 24);
    edValor = colocar(apoio::NovoNomeado<QLineEdit>(pnValores, "edValor"), 20, 34, 250, 44);
    colocar(rotulo(pnValores, QStringLiteral("QUANTIDADE")), 290, 8, 250, 24);
    edQuantidade = colocar(apoio::NovoNomeado<QLineEdit>(pnValores, "edQuantidade"), 290, 34, 250, 44);
    colocar(rotulo(pnValores, QStringLiteral("TOTAL ITEM")), 20, 96, 250, 24);
    lbValorItem = colocar(nomeado(pnValores, "lbValorItem"), 20, 122, 250, 44);
    colocar(rotulo(pnValores, QStringLiteral("TOTAL ITENS")), 20, 180, 520, 24);
    lbTotal = colocar(nomeado(pnValores, "lbTotal"), 20, 206, 520, 80);
    lbTotal->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lbTotal->setStyleSheet(QStringLiteral("font-size: 54px; font-weight: bold;"));
    for (QLineEdit* e : {edValor, edQuantidade})
        e->setStyleSheet(QStringLiteral("font-size: 22px;"));

    // The sale: customer, CPF, seller, number.
    pnVenda = colocar(apoio::NovoNomeado<QFrame>(this, "pnVenda"), 16, 600, 560, 110);
    pnVenda->setStyleSheet(QString::fromLatin1(cPainel));
    colocar(rotulo(pnVenda, QStringLiteral("Cliente: ")), 20, 8, 90, 22);
    lbCliente = colocar(nomeado(pnVenda, "lbCliente"), 110, 8, 430, 22);
    colocar(rotulo(pnVenda, QStringLiteral("CPF:")), 20, 34, 90, 22);
    lbCPF = colocar(nomeado(pnVenda, "lbCPF"), 110, 34, 430, 22);
    colocar(rotulo(pnVenda, QStringLiteral("Vendedor:")), 20, 60, 90, 22);
    lbVendedor = colocar(nomeado(pnVenda, "lbVendedor"), 110, 60, 430, 22);
    colocar(rotulo(pnVenda, QStringLiteral("Venda:")), 20, 84, 90, 22);
    lbNroVenda = colocar(nomeado(pnVenda, "lbNroVenda"), 110, 84, 430, 22);

    grdItens = colocar(apoio::NovoNomeado<QTreeWidget>(this, "grdItens"), 590, 110, 420, 480);
    grdItens->setColumnCount(5);
    grdItens->setHeaderLabels({QStringLiteral("Item"), QStringLiteral("Produto"), QStringLiteral("Qtde."),
                               QStringLiteral("Valor Unit."), QStringLiteral("Valor Total")});
    grdItens->setRootIsDecorated(false);
    grdItens->setAlternatingRowColors(true);
    // The list takes no focus, so a click on it leaves the cursor in the entry field, where
    // FormKeyDown expects Enter. btSair is set the same way.
    grdItens->setFocusPolicy(Qt::NoFocus);
    grdItens->header()->setStretchLastSection(false);
    for (int c : {0, 2, 3, 4})
        grdItens->header()->setSectionResizeMode(c, QHeaderView::ResizeToContents);
    // The product column takes whatever width the other four leave after fitting their contents.
    // That is why stretching the last section is turned off above.
    grdItens->header()->setSectionResizeMode(1, QHeaderView::Stretch);

    // The keys' legend: the screen has no buttons for them.
    const char* const legendas[] = {
        "[F2] Pesquisar Produto",   "[F3] Cancelar Produto ",        "[F4] Informar Cliente / CPF",
        "[F5] Importar Orçamento ", "[F6] Finalizar Venda",          "[F7] Consultar Produto",
        "[F8]   Cancela Venda",     "[F9]   Devolução de venda",     "[F10] Recebimento de Clientes",
        "[Ctrl+D]Desconto no Item ", "[Ctrl+F] Menu Fiscal ECF",     "[Ctrl+G] Abre a Gaveta",
        "[Ctrl+Q] Cancela Cupom não fiscal", "[Ctrl+W] Cancelar cupom SAT/  ECF/  NFC-E",
    };
    // The legends fill two columns, left then right, with a row every 22 units. For n = 5 the
    // label lands at x = 590 + 212 = 802 and y = 598 + 2 * 22 = 642.
    int n = 0;
    for (const char* texto : legendas) {
        auto* l = colocar(new QLabel(QString::fromUtf8(texto), this), 590 + (n % 2) * 212, 598 + (n / 2) * 22, 210, 22);
        l->setStyleSheet(QStringLiteral("color: #1f3b57; font-weight: bold; font-size: 10px;"));
        legenda.append(l);
        ++n;
    }
    btSair = colocar(apoio::NovoNomeado<QPushButton>(this, "btSair"), 890, 36, 120, 44);
    btSair->setText(QStringLiteral("Sair"));
    btSair->setFocusPolicy(Qt::NoFocus);
    // In a QDialog an auto-default button can be pressed by Enter. Enter belongs to the product,
    // price and quantity fields here, so the button must not react to it.
    btSair->setAutoDefault(false);
    connect(btSair, &QPushButton::clicked, this, [this] { Sair(); });

    // The price is reached by Enter's rules only, never by Tab.
    edValor->setFocusPolicy(Qt::ClickFocus);
    setTabOrder(edCodProduto, edQuantidade);
    // Keys pressed in the window's fields go to FormKeyDown, whose result tells whether the key
    // was used up.
    m_teclas = new apoio::TTeclasJanela(this, [this](QWidget* campo, QKeyEvent* e) { return FormKeyDown(campo, e); });
}

void TfrmPDV::criarAcoes()
{
    // One row for each shortcut. The address of the member pointer lets the loop below store the
    // created action straight into the class, and executar is the method it runs, or null when the
    // action is connected separately.
    struct Def {
        QAction** acao;
        const char* nome;
        QKeySequence tecla;
        void (TfrmPDV::*executar)();
    };
    // F2 has no method here because acPesquisarItemExecute returns whether a product was chosen
    // and the choice still has to be entered. Its own connection after the loop does both steps.
    const Def defs[] = {
        {&acAberturaVenda, "acAberturaVenda", QKeySequence(Qt::Key_F1), &TfrmPDV::acAberturaVendaExecute},
        {&acPesquisarItem, "acPesquisarItem", QKeySequence(Qt::Key_F2), nullptr},
        {&acCancelaItem, "acCancelaItem", QKeySequence(Qt::Key_F3), &TfrmPDV::acCancelaItemExecute},
        {&acAbreBuscaCliente, "acAbreBuscaCliente", QKeySequence(Qt::Key_F4), &TfrmPDV::acAbreBuscaClienteExecute},
        {&acImportarOrcamento, "acImportarOrcamento", QKeySequence(Qt::Key_F5), &TfrmPDV::acImportarOrcamentoExecute},
        {&acFecharVenda, "acFecharVenda", QKeySequence(Qt::Key_F6), &TfrmPDV::acFecharVendaExecute},
        {&acConsultarProduto, "acConsultarProduto", QKeySequence(Qt::Key_F7), &TfrmPDV::acConsultarProdutoExecute},
        {&acCancelarVenda, "acCancelarVenda", QKeySequence(Qt::Key_F8), &TfrmPDV::acCancelarVendaExecute},
        {&acAbreDevolucao, "acAbreDevolucao", QKeySequence(Qt::Key_F9), &TfrmPDV::acAbreDevolucaoExecute},
        {&acRecebimentoCliente, "acRecebimentoCliente", QKeySequence(Qt::Key_F10), &TfrmPDV::acRecebimentoClienteExecute},
        {&acDescontoItem, "acDescontoItem", QKeySequence(Qt::CTRL | Qt::Key_D), &TfrmPDV::acDescontoItemExecute},
        {&acAbreMenuFiscalECF, "acAbreMenuFiscalECF", QKeySequence(Qt::CTRL | Qt::Key_F), &TfrmPDV::acAbreMenuFiscalECFExecute},
        {&acAbreGaveta, "acAbreGaveta", QKeySequence(Qt::CTRL | Qt::Key_G), &TfrmPDV::acAbreGavetaExecute},
        {&acAbreCancelamentoCupom, "acAbreCancelamentoCupom", QKeySequence(Qt::CTRL | Qt::Key_Q),
         &TfrmPDV::acAbreCancelamentoCupomExecute},
        {&acAbreCancelamentoSAT, "acAbreCancelamentoSAT", QKeySequence(Qt::CTRL | Qt::Key_W),
         &TfrmPDV::acAbreCancelamentoSATExecute},
    };
    // The method pointer is copied into the lambda, so the action doesn't depend on the local
    // table, which is gone once criarAcoes returns.
    for (const Def& d : defs) {
        *d.acao = telabalcao::CriarAcao(this, d.nome, QString::fromLatin1(d.nome), d.tecla,
                                        d.executar ? std::function<void()>([this, f = d.executar] { (this->*f)(); })
                                                   : std::function<void()>());
    }
    // A product chosen in the search is entered as if its code had been typed.
    connect(acPesquisarItem, &QAction::triggered, this, [this] {
        // Runs through the same command wrapper that FormKeyDown uses for Enter, as the entry
        // started here can be refused halfway.
        plat::ExecutarComando([this] {
            if (acPesquisarItemExecute())
                edCodProdutoKeyDown();
        });
    });
}

void TfrmPDV::FormShow()
{
    edCodProduto->clear();
    const QString logo = plat::CaminhoPrograma(QStringLiteral("imagens/logoPDV.png"));
    // The logo is optional: without the file the label simply stays empty.
    if (QFile::exists(logo))
        imgLogo->setPixmap(QPixmap(logo));
    setWindowTitle(pdv::LegendaTela(frmMenu ? frmMenu->windowTitle() : QString(), Projeto.iEmp));
    edCodProduto->setFocus(Qt::OtherFocusReason);
}

// ---- resizing -------------------------------------------------------------------------------------

void TfrmPDV::resizeEvent(QResizeEvent* e)
{
    plat::TDialogo::resizeEvent(e);
    FormResize();
}

// Works from the design rectangles and not from the current geometry, so rounding errors don't add
// up over repeated resizes. At a horizontal ratio of 1.5, the logo at x = 16 with width 300 goes
// to x = 24 with width 450. Panel contents scale by the same ratios inside their panel. Font sizes
// are fixed in pixels by the style sheets and don't follow.
void TfrmPDV::FormResize()
{
    const double rx = double(width()) / LarguraProjeto;
    const double ry = double(height()) / AlturaProjeto;
    for (const TComponente& c : m_componentes) {
        if (!c.widget)
            continue;
        c.widget->setGeometry(int(std::lround(c.projeto.x() * rx)), int(std::lround(c.projeto.y() * ry)),
                              int(std::lround(c.projeto.width() * rx)), int(std::lround(c.projeto.height() * ry)));
    }
}

// Gives the unscaled rectangle a widget was placed with, or a null rectangle when it wasn't placed
// through colocar.
QRect TfrmPDV::GeometriaProjeto(const QWidget* w) const
{
    for (const TComponente& c : m_componentes)
        if (c.widget == w)
            return c.projeto;
    return {};
}

// ---- state ----------------------------------------------------------------------------------------

bool TfrmPDV::vendaAberta() const
{
    // A loaded sale isn't necessarily open, because qrVenda can still hold one whose state changed
    // since it was opened. Both conditions are needed before acting on it.
    return qrVenda && qrVenda->aberta();
}

// Forgets the sale on the screen side only; nothing is written to the database. The pending return
// goes with it, so its customer isn't carried into a later sale. id_cliente_devolucao keeps its
// value but is ignored for new sales while possui_devolucao_pdv is false. Callers follow with
// RecarregarVenda to redraw.
void TfrmPDV::fecharVenda()
{
    qrVenda.reset();
    qrVendaItem.clear();
    valor_ultima_devolucao = Decimal();
    possui_devolucao_pdv = false;
}

// Brings the screen in line with the database: it reads the sale again by its id, then its lines,
// then redraws and re-evaluates the actions. With no sale it clears the list and still redraws,
// which is how the screen returns to its free state.
void TfrmPDV::RecarregarVenda()
{
    if (qrVenda)
        qrVenda = pdv::LerVenda(Projeto.iEmp, qrVenda->id_venda);
    // Tested again because the read above can come back empty, in which case the screen is treated
    // as having no sale.
    if (qrVenda) {
        // The number handed out when the sale was opened or imported is put back after each read,
        // so the cashier keeps seeing the same one. The id check stops it from being applied to
        // another sale, such as one resumed at start.
        if (qrVenda->id_venda == m_id_venda_exibida)
            qrVenda->nro_venda = m_nro_venda_exibido;
        qrVendaItem = lancamento::CarregarItens(Projeto.iEmp, qrVenda->id_venda);
        // total_itens is summed here from the lines just read: lines of 10.00 and 5.50 give 15.50,
        // and no lines give zero.
        Decimal itens;
        for (const auto& i : qrVendaItem)
            itens = itens + i.valor_total;
        qrVenda->total_itens = itens;
    } else {
        qrVendaItem.clear();
    }
    mostrar();
    ValidaAcoesVenda();
}

void TfrmPDV::mostrar()
{
    grdItens->clear();
    // The item number is the row's position, counted from 1 at each redraw, so removing a line
    // renumbers those after it. It isn't a database key.
    int ordem = 0;
    QTreeWidgetItem* ultima = nullptr;
    for (const auto& i : qrVendaItem) {
        ultima = new QTreeWidgetItem(grdItens, {QString::number(++ordem), i.descricao_item, i.qtdevenda.paraTextoBrasil(3),
                                                plat::DinheiroTexto(i.vlrvenda), plat::DinheiroTexto(i.valor_total)});
        // Lines that carry a discount are shown in red across all five columns.
        if (!i.desconto.ehZero())
            for (int c = 0; c < 5; ++c)
                ultima->setForeground(c, QBrush(Qt::red));
    }
    // The list stays on its last item.
    if (ultima) {
        grdItens->setCurrentItem(ultima);
        grdItens->scrollToItem(ultima);
    }
    lbNroVenda->setText(qrVenda ? QString::number(qrVenda->nro_venda) : QString());
    lbTotal->setText(qrVenda ? plat::DinheiroTexto(qrVenda->total_venda) : plat::DinheiroTexto(Decimal()));
    lbCliente->setText(qrVenda ? qrVenda->nome_cliente : QString());
    lbCPF->setText(qrVenda ? qrVenda->cpf_cliente : QString());
    // A sale without a named seller shows the logged user instead, and so does the screen when
    // there is no sale.
    lbVendedor->setText(qrVenda && !qrVenda->nome_vendedor.isEmpty() ? qrVenda->nome_vendedor : Projeto.sUsuario);
}

// Sets the actions that depend on an open sale, plus the free or occupied sign. Opening is the
// inverse of the others: it is available only while no sale is open.
void TfrmPDV::ValidaAcoesVenda()
{
    const bool aberta = vendaAberta();
    acAberturaVenda->setEnabled(!aberta);
    for (QAction* a : {acFecharVenda, acCancelarVenda, acCancelaItem, acDescontoItem, acAbreBuscaCliente})
        a->setEnabled(aberta);
    // Search and returns are only ever switched on here. This method doesn't disable them between
    // sales, and a product entered without a sale opens one by itself.
    if (aberta) {
        acPesquisarItem->setEnabled(true);
        acAbreDevolucao->setEnabled(true);
    }
    lbStatusVenda->setText(aberta ? QStringLiteral("CAIXA OCUPADO") : QStringLiteral("CAIXA LIVRE"));
}

// Callers carry on as if this doesn't come back: adicionarItem dereferences its optionals right
// after it, and two cases in acImportarOrcamentoExecute have no break. A version that returned
// normally would break them.
void TfrmPDV::recusar(const QString& texto, QWidget* foco)
{
    telabalcao::Recusar(texto, foco);
}

// Drops the pending product and gets the fields ready for the next code. The two enabled states
// are set again from settings and rights, since qrBuscaItemAfterOpen may have changed them for the
// scale or for a product that demands a new price.
void TfrmPDV::limparEntrada()
{
    qrBuscaItem.reset();
    b_flag_busca_valida = false;
    edCodProduto->clear();
    edQuantidade->clear();
    edValor->clear();
    lbDescricao->clear();
    lbValorItem->clear();
    edQuantidade->setEnabled(cfg.bAlteraQuantidade);
    edValor->setEnabled(cfg.bAlteraValorUnitarioItem && bAlteraValorUnitarioItemUsuario);
    edCodProduto->setFocus();
}

// ---- opening --------------------------------------------------------------------------------------

void TfrmPDV::acAberturaVendaExecute()
{
    if (vendaAberta())
        recusar(QStringLiteral("Venda já encontra-se aberta!"));
    NovoRegistro(0, 0, 0);
}

// Opens a sale and makes it the current one. Zero stands for no customer, no budget or no seller.
// If the seller is compulsory and none was passed, it is asked for first, and giving up there
// means no sale is created.
void TfrmPDV::NovoRegistro(int id_cliente, int id_orcamento, int id_vendedor)
{
    if (cfg.bExigeVendedor && id_vendedor <= 0) {
        TfrmVendaSelecaoVendedor dlg(this);
        if (plat::ExecModal(&dlg) != QDialog::Accepted || dlg.Tag != 1)
            recusar(QStringLiteral("Para iniciar uma nova venda, é necessário informar o vendedor!"));
        id_vendedor = dlg.id_usuario;
    }
    pdv::TNovaVenda nova;
    // The customer of a pending return takes precedence over the one passed in. With a pending
    // return for customer 7, a call with customer 0 opens the sale for 7.
    nova.id_cliente = possui_devolucao_pdv && id_cliente_devolucao > 0 ? id_cliente_devolucao : id_cliente;
    nova.id_orcamento = id_orcamento;
    nova.id_vendedor = id_vendedor;
    nova.numero_por_caixa = cfg.bNumeracaoVendaPorCaixa;
    const pdv::TVendaAberta aberta = pdv::NovoRegistro(nova);
    // Kept before the reload below, which puts this number back on the sale it reads.
    m_id_venda_exibida = aberta.id_venda;
    m_nro_venda_exibido = aberta.nro_venda;
    qrVenda = pdv::LerVenda(Projeto.iEmp, aberta.id_venda);
    RecarregarVenda();
    // Asked last because the question works on an existing sale and needs its id.
    if (cfg.bSolicitaCliente)
        acAbreBuscaClienteExecute();
}

// ---- product entry --------------------------------------------------------------------------------

void TfrmPDV::edCodProdutoKeyDown()
{
    entrarCodigo(0);
}

// Turns the text of the code field into a pending product, and into a sale line when nothing is
// left to ask. profundidade is 0 for typed text and 1 after the search, which keeps a code that
// still isn't found from opening the search again and again.
void TfrmPDV::entrarCodigo(int profundidade)
{
    const QString texto = edCodProduto->text().trimmed();
    const pdv::TEtiquetaPDV etiqueta = pdv::LerEtiqueta(texto, cfg.bPrecoCompoemCodigoBarra, Projeto.iEmp);
    if (texto.isEmpty())
        return;
    // The sale has to exist before the lookup, as ValidaInsercaoProduto reads its id. The first
    // code typed on a free screen therefore opens one.
    if (!vendaAberta())
        NovoRegistro(0, 0, 0);
    // Cleared for each entry. Otherwise the amount from an earlier label could be used as the
    // quantity of the next 13-character code.
    valor_venda = Decimal();
    QString codigo = texto;
    bool marcado = false;
    if (etiqueta.tipo == pdv::TEtiquetaPDV::Tipo::Invalida) {
        qrBuscaItem.reset();
        b_flag_busca_valida = false;
        edCodProduto->selectAll();
        recusar(balcao::MensagemEntradaInvalida(), edCodProduto);
    }
    // A label supplies both the product code and the amount, so from here on the lookup uses the
    // code taken out of the label. Only an amount above zero marks the entry for completion
    // without further keys.
    if (etiqueta.tipo == pdv::TEtiquetaPDV::Tipo::Etiqueta) {
        codigo = etiqueta.codigo;
        valor_venda = etiqueta.quantidade;
        marcado = valor_venda.sinal() > 0;
    }
    Decimal quantidade;
    bool inserir_diretamente = false;
    if (!ValidaInsercaoProduto(codigo, quantidade, inserir_diretamente)) {
        // The search opens on what was typed; a chosen product is entered as if typed, once.
        if (profundidade == 0 && acPesquisarItemExecute())
            entrarCodigo(profundidade + 1);
        return;
    }
    b_flag_busca_valida = true;
    // This refers into qrBuscaItem, which adicionarItem empties through limparEntrada. Nothing may
    // read p after that call.
    buscaproduto::TProdutoBusca& p = *qrBuscaItem;
    p.quantidade = quantidade;
    lbDescricao->setText(p.descricao_old);
    edQuantidade->setText(p.quantidade.paraTextoBrasil(3, false));
    edValor->setText(p.valor_unit ? p.valor_unit->paraTextoBrasil(2, false) : QString());
    lbValorItem->setText(plat::DinheiroTexto(p.valor_total()));
    // The line is added at once when neither field can be edited or when the text had an asterisk.
    // Otherwise the cursor goes to the quantity first, and to the price only if the quantity is
    // locked.
    if ((!edValor->isEnabled() && !edQuantidade->isEnabled()) || inserir_diretamente) {
        adicionarItem(p.quantidade);
    } else if (edQuantidade->isEnabled()) {
        edQuantidade->setFocus();
        edQuantidade->selectAll();
    } else {
        // A price to be typed is reachable even when the quantity is not: Enter there adds the item.
        edValor->setFocus();
        edValor->selectAll();
    }
    // Plays the Enter keys for a label that brought its own amount. With the quantity enabled, the
    // first call only moves the focus and the second adds the line. With it locked, the first call
    // adds it and the second finds b_flag_busca_valida false and just clears. If the line was
    // already added above, neither adds it again.
    if (marcado) {
        edValorKeyDown();
        edQuantidadeKeyDown();
    }
}

// Finds the product for a code and settles its quantity. False means no text or no such product,
// and the caller then offers the search, while an unreadable entry is refused on the spot. On
// success the product is left in qrBuscaItem. qrVenda must hold a sale.
bool TfrmPDV::ValidaInsercaoProduto(const QString& texto, Decimal& quantidade, bool& inserir_diretamente)
{
    inserir_diretamente = false;
    quantidade = Decimal(1);
    if (texto.trimmed().isEmpty())
        return false;
    const balcao::TEntrada entrada = balcao::ValidaInsercaoProduto(texto, cfg.etiqueta);
    if (entrada.tipo == balcao::TEntrada::Tipo::Invalido) {
        qrBuscaItem.reset();
        b_flag_busca_valida = false;
        recusar(balcao::MensagemEntradaInvalida(), edCodProduto);
    }
    // An asterisk in the text asks for the line to be inserted without stopping at the fields.
    inserir_diretamente = texto.contains(QLatin1Char('*'));
    qrBuscaItem = buscaproduto::BuscarProduto(entrada.codigo, Projeto.iEmp, qrVenda->id_venda);
    if (!qrBuscaItem)
        return false;
    bool pesado = false;
    qrBuscaItemAfterOpen(pesado);
    const buscaproduto::TProdutoBusca& p = *qrBuscaItem;
    // The quantity read from the text is the starting point. A weight from the scale replaces it
    // unless an asterisk was typed, and a label's amount is converted according to the product's
    // unit.
    quantidade = entrada.quantidade;
    if (pesado && !inserir_diretamente)
        quantidade = p.quantidade;
    else if (entrada.tipo == balcao::TEntrada::Tipo::Etiqueta)
        quantidade = buscaproduto::QuantidadeEtiqueta(entrada.quantidade, p.unidade);
    // Applied last, so for a 13-character code with the price-in-barcode setting on, the amount
    // read by entrarCodigo wins over the quantities worked out above. The test looks at the
    // field's full text because texto may hold only the product code.
    if (cfg.bPrecoCompoemCodigoBarra && edCodProduto->text().trimmed().size() == 13 && valor_venda.sinal() > 0)
        quantidade = valor_venda;
    return true;
}

// Applies the rules of the product just found, in order: may the price be typed, is it active,
// which price applies, does it need weighing. An inactive product or a weight of zero or less
// clears the entry and stops the whole command, so no line is written.
void TfrmPDV::qrBuscaItemAfterOpen(bool& pesado)
{
    buscaproduto::TProdutoBusca& p = *qrBuscaItem;
    edValor->setEnabled((cfg.bAlteraValorUnitarioItem && bAlteraValorUnitarioItemUsuario) || p.b_exige_alterar_preco_venda);
    if (p.situacao == 3) {
        plat::MostrarMensagem(cAtencao,
                              QStringLiteral("Não foi possível fazer a venda desse produto, pois se encontra inativo!"),
                              plat::Icone::Aviso);
        limparEntrada();
        plat::Abort();
    }
    edQuantidade->setEnabled(cfg.bAlteraQuantidade);
    // The credit price is offered only when it is above zero and differs from the normal one. With
    // 10.00 and 12.00 the dialog opens; with 10.00 and 10.00, or no credit price, it doesn't.
    // Dismissing the dialog keeps the normal price.
    if (cfg.bUilizaPrecoPrazo) {
        const std::optional<Decimal> prazo = precoAPrazo(p.id_material);
        // A product without a normal price also gets the choice, as any positive credit price
        // counts as different.
        if (prazo && prazo->sinal() > 0 && (!p.valor_unit || *prazo != *p.valor_unit)) {
            TfrmVendaSelecaoPreco dlg(this, p.id_material);
            if (plat::ExecModal(&dlg) == QDialog::Accepted && dlg.Tag == 1)
                p.valor_unit = dlg.valor;
        }
    }
    // pesado is set only on this path. It tells ValidaInsercaoProduto that p.quantidade now holds
    // a weight.
    if (p.b_peso_balanca && cfg.bUtilizaBalanca && VOZaBAL1) {
        edQuantidade->setEnabled(cfg.bPermiteAlterarQuantidadeBalanca);
        p.quantidade = buscaproduto::Pesar(*VOZaBAL1, cfg.iTimeOutBalanca, p.tara_balanca);
        pesado = true;
        if (p.quantidade.sinal() <= 0) {
            limparEntrada();
            plat::Abort();
        }
    }
}

// Writes the pending product as a sale line, after checking sale, quantity and price in that
// order. A refusal puts the cursor on the field to correct, or on the code field if that one is
// locked. It does nothing without a pending product or a sale.
void TfrmPDV::adicionarItem(const std::optional<Decimal>& quantidade)
{
    if (!qrBuscaItem || !qrVenda)
        return;
    if (!qrVenda->aberta())
        recusar(QStringLiteral("A venda não encontra-se aberta!"));
    const buscaproduto::TProdutoBusca& p = *qrBuscaItem;
    const QString msgQ = balcao::ValidarQuantidade(quantidade);
    if (!msgQ.isEmpty())
        recusar(msgQ, edQuantidade->isEnabled() ? edQuantidade : edCodProduto);
    // A price field that can be edited is the source of the price, so what the cashier typed
    // counts. If it is locked, the product's own price is used, including one chosen in the price
    // dialog.
    const std::optional<Decimal> valor = edValor->isEnabled() ? lerNumero(edValor) : p.valor_unit;
    const QString msgV = balcao::ValidarValorUnitario(valor);
    if (!msgV.isEmpty())
        recusar(msgV, edValor->isEnabled() ? edValor : edCodProduto);

    pdv::TItemPDV item;
    item.id_material = p.id_material;
    item.quantidade = *quantidade;
    item.valor_unit = *valor;
    // The line total is rounded to cents here, once: 0.355 at 10.99 is 3.90145 and is stored as
    // 3.90.
    item.valor_total = (*quantidade * *valor).arredondado(2);
    item.tamanho = p.tamanho_padrao;
    item.b_venda_tamanho = p.b_venda_tamanho;
    item.id_categoria = p.id_categoria;
    // The sale may have stopped being open after the screen last read it. Reloading before the
    // refusal lets the cashier see its present state.
    if (pdv::InsereVendaItem(Projeto.iEmp, qrVenda->id_venda, item) == balcao::TResultado::VendaFechada) {
        RecarregarVenda();
        recusar(QStringLiteral("A venda não encontra-se aberta!"));
    }
    frmMenu->AvisaEsoqueMinimo(item.id_material, QStringLiteral("P"), item.quantidade);
    b_flag_busca_valida = false;
    RecarregarVenda();
    // Comes last because p and the fields above still belong to the pending product until this
    // point.
    limparEntrada();
}

// Enter in the quantity adds the pending product with the typed amount. b_flag_busca_valida is
// true only between a successful lookup and the insertion, so a second Enter doesn't repeat the
// line. The clearing and reload below matter when there was nothing to add, as adicionarItem does
// both itself.
void TfrmPDV::edQuantidadeKeyDown()
{
    if (b_flag_busca_valida && qrBuscaItem && vendaAberta())
        adicionarItem(lerNumero(edQuantidade));
    limparEntrada();
    RecarregarVenda();
}

// Enter in the price adds nothing while the quantity can still be edited: it moves there, and
// Enter in the quantity finishes the line. With the quantity locked, the line is added here with
// the quantity from the lookup or the scale.
void TfrmPDV::edValorKeyDown()
{
    if (edQuantidade->isEnabled()) {
        edQuantidade->setFocus();
        edQuantidade->selectAll();
        return;
    }
    if (b_flag_busca_valida && qrBuscaItem)
        adicionarItem(qrBuscaItem->quantidade);
    edCodProduto->clear();
    edCodProduto->setFocus();
}

// Lets the user pick a product and puts its code in the code field. It doesn't enter the product:
// on true, the caller does that, either the F2 connection or entrarCodigo.
bool TfrmPDV::acPesquisarItemExecute()
{
    edCodProduto->setFocus();
    const QString termo = edCodProduto->text().trimmed().toUpper();
    // The number lists passed below match positions in this SELECT counted from zero: 1 is MAT_004
    // under the first heading and 7 is the stock. Reordering the columns means changing the lists
    // and headings too.
    const QString sql = QStringLiteral(
        " SELECT MAT.MAT_001,  MAT.MAT_004,  MAT.GTIN,     MAT.MAT_003,  CAT.CAT_002,  UNI.UNI_002,  MAT.MAT_008, "
        " coalesce(stm.quantidade, 0.0) as quantidade,  FN_SITUACOES(MAT.sit_001)   FROM MATERIAIS MAT "
        " LEFT OUTER JOIN UNIDADES UNI ON (UNI.EMP_001 = MAT.EMP_001) AND (UNI.UNI_001 = MAT.UNI_001) "
        " LEFT OUTER JOIN CATEGORIA CAT ON (CAT.EMP_001 = MAT.EMP_001) AND (CAT.CAT_001 = MAT.CAT_001) "
        " left join setor_estoque_material stm on stm.id_material=mat.mat_001 and stm.id_empresa=mat.emp_001 "
        " and stm.id_setor=mat.id_setor ");
    const QStringList legendas6 = {QStringLiteral("Código"), QStringLiteral("GTIN"), QStringLiteral("Produto"),
                                   QStringLiteral("Categoria"), QStringLiteral("Unidade"), QStringLiteral("Preço")};
    // Text already in the code field becomes the search term and is searched at once, with six
    // columns. Without it, the list opens with the stock and situation columns as well.
    const bool comTermo = !termo.isEmpty();
    auto busca = TfrmBuscaRegistro::CreateForm(
        this, sql, comTermo ? QList<int>{1, 2, 3, 4, 5, 6} : QList<int>{1, 2, 3, 4, 5, 6, 7, 8},
        comTermo ? legendas6 : legendas6 + QStringList{QStringLiteral("Estoque"), QStringLiteral("Situação")}, 1, 1,
        TBuscaProdutoLancamento::FiltroPesquisaProduto(), 800, 500, false,
        comTermo ? QString() : QStringLiteral("MAT.MAT_003"), true);
    if (comTermo) {
        busca->edBusca->setText(termo);
        busca->btPesquisarClick();
    }
    if (plat::ExecModal(busca.get()) != QDialog::Accepted || busca->Tag != 1)
        return false;
    edCodProduto->setText(plat::VariantTexto(busca->valor_retorno));
    return true;
}

void TfrmPDV::acConsultarProdutoExecute()
{
    // The code first and the stock last: the list is for looking a product up at the checkout.
    auto busca = TfrmBuscaRegistro::CreateForm(
        this,
        QStringLiteral(
            " SELECT MAT.MAT_001,  MAT.GTIN,     MAT.MAT_004,  MAT.MAT_003,  CAT.CAT_002,  UNI.UNI_002,  MAT.MAT_008, "
            "  coalesce(stm.quantidade, 0.0) as quantidade   FROM MATERIAIS MAT "
            " LEFT OUTER JOIN UNIDADES UNI ON (UNI.EMP_001 = MAT.EMP_001) AND (UNI.UNI_001 = MAT.UNI_001) "
            " LEFT OUTER JOIN CATEGORIA CAT ON (CAT.EMP_001 = MAT.EMP_001) AND (CAT.CAT_001 = MAT.CAT_001) "
            " left join setor_estoque_material stm on stm.id_material=mat.mat_001 and stm.id_empresa=mat.emp_001 "
            " and stm.id_setor=mat.id_setor "),
        {2, 1, 3, 4, 5, 6, 7},
        {QStringLiteral("Código"), QStringLiteral("GTIN"), QStringLiteral("Produto"), QStringLiteral("Categoria"),
         QStringLiteral("Unidade"), QStringLiteral("Preço"), QStringLiteral("Estoque atual")},
        2, 1, TBuscaProdutoLancamento::FiltroPesquisaProduto(), 800, 500, false, QString(), true);
    // The result is ignored on purpose of the lookup alone: nothing chosen here reaches the sale.
    plat::ExecModal(busca.get());
}

// ---- item actions ---------------------------------------------------------------------------------

void TfrmPDV::acoesItem(int modo, int id_usuario)
{
    {
        // The inner block ends the dialog's life before the total is recalculated. Its result
        // isn't looked at, so the total and the screen are refreshed even if the user changed
        // nothing.
        TfrmControleMesaItensAcoes dlg(this, qrVenda->id_venda, id_usuario, modo, false, false);
        plat::ExecModal(&dlg);
    }
    balcao::AtualizaTotalVenda(Projeto.iEmp, qrVenda->id_venda);
    RecarregarVenda();
}

void TfrmPDV::acCancelaItemExecute()
{
    if (!vendaAberta())
        return;
    if (qrVendaItem.isEmpty())
        recusar(QStringLiteral("Esta venda não possui itens!"));
    int id_usuario = Projeto.iUsuario;
    // The password is asked for only if the settings demand it for items, and a failed
    // confirmation ends the command before the dialog opens.
    if (cfg.bExigeSenhaCancelamentoItem && !frmMenu->ConfirmacaoSenha(QStringLiteral("b_cancelamento_pdv"), id_usuario))
        plat::Abort();
    acoesItem(TfrmControleMesaItensAcoes::ModoCancelamento, id_usuario);
}

void TfrmPDV::acDescontoItemExecute()
{
    if (!vendaAberta())
        return;
    if (qrVendaItem.isEmpty())
        recusar(QStringLiteral("Esta venda não possui itens!"));
    // Discounts depend on the terminal's setting alone and run under the logged user, with no
    // password step as in item cancellation.
    if (!cfg.bPermiteDescontoItem)
        recusar(QStringLiteral("Ação não permitida!"));
    acoesItem(TfrmControleMesaItensAcoes::ModoDesconto, Projeto.iUsuario);
}

// ---- customer, closing, cancelling ----------------------------------------------------------------

void TfrmPDV::acAbreBuscaClienteExecute()
{
    if (!vendaAberta())
        return;
    // The current customer data goes in with the question. The reload after it shows whatever is
    // now stored on the sale.
    telabalcao::PerguntarCliente(this, qrVenda->id_venda, qrVenda->id_cliente, qrVenda->cpf_cliente, qrVenda->nome_cliente);
    RecarregarVenda();
}

void TfrmPDV::acFecharVendaExecute()
{
    if (!vendaAberta())
        return;
    // Read again so that the check for items and the closing use the lines stored now, not those
    // last drawn.
    RecarregarVenda();
    if (qrVendaItem.isEmpty())
        recusar(QStringLiteral("Esta venda não possui itens!"));
    if (!FechamentoVenda())
        return;
    // After a closed sale the next one is opened straight away. fecharVenda has to run before
    // NovoRegistro, because it clears the pending return that would otherwise give its customer to
    // the new sale. If the closing is given up, the same sale is reloaded and stays.
    if (telabalcao::AbrirFechamento(this, qrVenda->id_venda, qrVenda->nro_venda)) {
        fecharVenda();
        RecarregarVenda();
        NovoRegistro(0, 0, 0);
        return;
    }
    RecarregarVenda();
}

// Returns true when the screen is free to go on, which includes having had no sale at all. A sale
// with lines is made inactive under a user's name, and one without lines is deleted without asking
// for a password.
bool TfrmPDV::CancelarVenda()
{
    if (!qrVenda)
        return true;
    const bool direito = DireitoUsuarioLogado(QStringLiteral("b_cancelamento_pdv"));
    // Copied because fecharVenda empties qrVenda while the id is still needed below.
    const int id_venda = qrVenda->id_venda;
    if (balcao::PossuiItens(Projeto.iEmp, id_venda)) {
        int id_usuario = Projeto.iUsuario;
        // The password is needed if the settings demand it or if the logged user lacks the right.
        // A user with the right on a terminal without that setting isn't asked.
        if ((cfg.bExigeSenhaCancelamentoVenda || !direito)
            && !frmMenu->ConfirmacaoSenha(QStringLiteral("b_cancelamento_pdv"), id_usuario))
            return false;
        const bool cancelada = InativarVenda(id_venda, id_usuario, QStringLiteral("CANCELAMENTO PDV"), true, true,
                                             true, QStringLiteral("P"));
        fecharVenda();
        // When the sale wasn't made inactive, it is loaded back so that it stays on the screen,
        // and the caller gets false.
        if (!cancelada)
            qrVenda = pdv::LerVenda(Projeto.iEmp, id_venda);
        RecarregarVenda();
        return cancelada;
    }
    balcao::ExcluirVendaVazia(Projeto.iEmp, id_venda);
    plat::MostrarMensagem(cAtencao, QStringLiteral("Venda cancelada com sucesso!"), plat::Icone::Informacao);
    fecharVenda();
    RecarregarVenda();
    return true;
}

void TfrmPDV::acCancelarVendaExecute()
{
    if (!vendaAberta())
        return;
    if (!plat::PerguntarSimNao(cAtencao, QStringLiteral("Confirma o cancelamento da venda atual?")))
        return;
    CancelarVenda();
}

// Guards the steps that would leave the current sale: closing the window and importing a budget.
// True means no open sale stands in the way; false means the user kept it or the cancellation
// didn't go through.
bool TfrmPDV::ConfirmaCancelaVenda()
{
    if (!vendaAberta())
        return true;
    // One statement: a line written meanwhile keeps the sale, and then it is asked about.
    if (balcao::ExcluirVendaVazia(Projeto.iEmp, qrVenda->id_venda)) {
        fecharVenda();
        RecarregarVenda();
        return true;
    }
    if (!plat::PerguntarSimNao(cAtencao, QStringLiteral("A venda atual está em aberto, gostaria de cancelar?")))
        return false;
    return CancelarVenda();
}

void TfrmPDV::Sair()
{
    reject();
}

// Sair, used by Escape and the button, comes through here, so the open sale is settled before the
// dialog closes.
void TfrmPDV::reject()
{
    // Starts as false so that a command stopped before its end, for example by a refusal, leaves
    // the window open.
    bool pode = false;
    plat::ExecutarComando([&] { pode = ConfirmaCancelaVenda(); });
    if (pode)
        plat::TDialogo::reject();
}

// ---- budgets and returns --------------------------------------------------------------------------

void TfrmPDV::acImportarOrcamentoExecute()
{
    // The open sale is dealt with before a budget is chosen, because the import brings a sale of
    // its own that becomes the current one.
    if (!ConfirmaCancelaVenda())
        return;
    const pdv::TConsultaOrcamento escolha =
        pdv::ConsultaOrcamento().Abrir(this, 11, false, QStringLiteral("P"));
    if (escolha.Tag != 1)
        return;
    const int cliente = possui_devolucao_pdv && id_cliente_devolucao > 0 ? id_cliente_devolucao : 0;
    const pdv::TResultadoImportacao r = pdv::ImportarOrcamento(Projeto.iEmp, escolha.id_orcamentoretorno, cliente,
                                                                cfg.bNumeracaoVendaPorCaixa);
    // Only Importado goes on to the code below. SemItens just refreshes the screen, and the other
    // two end in a refusal with its message.
    switch (r.situacao) {
    case pdv::TImportacao::JaUtilizado:
        recusar(pdv::MensagemOrcamentoUtilizado());
    case pdv::TImportacao::Invalido:
        recusar(r.mensagem);
    case pdv::TImportacao::SemItens:
        RecarregarVenda();
        return;
    case pdv::TImportacao::Importado:
        break;
    }
    // Same sequence as in NovoRegistro: the number is remembered with its id first, then the sale
    // is loaded and shown.
    m_id_venda_exibida = r.venda.id_venda;
    m_nro_venda_exibido = r.venda.nro_venda;
    qrVenda = pdv::LerVenda(Projeto.iEmp, r.venda.id_venda);
    RecarregarVenda();
    // Asked once the sale is written: nobody waits on a person inside the import.
    if (cfg.bSolicitaCliente)
        acAbreBuscaClienteExecute();
}

// Registers a customer return for use in the coming sale. Values add up over several returns, so
// 20.00 and then 15.50 make 35.50, while the customer is the one of the latest return. fecharVenda
// clears the total.
void TfrmPDV::acAbreDevolucaoExecute()
{
    const pdv::TDevolucaoConsultaVenda r = pdv::ControleDevolucaoConsultaVenda().Abrir(this, true);
    if (r.Tag != 1)
        return;
    valor_ultima_devolucao = valor_ultima_devolucao + r.valor_devolucao_cliente;
    id_cliente_devolucao = r.id_cliente_devolucao;
    possui_devolucao_pdv = valor_ultima_devolucao.sinal() > 0;
    // The screen keeps an empty sale open between sales: that sale is the next one, so it takes the
    // customer now, as a sale with lines and no customer does.
    if (vendaAberta() && qrVenda->id_cliente <= 0
        && pdv::AtribuirClienteDevolucao(Projeto.iEmp, qrVenda->id_venda, id_cliente_devolucao))
        RecarregarVenda();
}

// ---- the other keys -------------------------------------------------------------------------------

void TfrmPDV::acRecebimentoClienteExecute()
{
    pdv::ControleContasReceberFiado().Abrir(this);
}

void TfrmPDV::acAbreMenuFiscalECFExecute()
{
    pdv::PDVMenuFiscalECF().Abrir(this);
}

void TfrmPDV::acAbreCancelamentoCupomExecute()
{
    pdv::ReimpressaoCupom().Abrir(this, QStringLiteral("C"));
}

void TfrmPDV::acAbreCancelamentoSATExecute()
{
    pdv::ConsVendaSAT().Abrir(this);
}

void TfrmPDV::acAbreGavetaExecute()
{
    // The setting is handed over rather than tested here, so what happens on a terminal without a
    // drawer is up to AbrirGaveta.
    telabalcao::AbrirGaveta(cfg.bUtilizaGaveta);
}

// Returns true for keys it has dealt with: Escape anywhere, and Enter in the three entry fields.
// Anything else, including Enter in another widget, gives false.
bool TfrmPDV::FormKeyDown(QWidget* campo, QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape) {
        Sair();
        return true;
    }
    // Qt reports the main Enter key as Key_Return and the one on the numeric keypad as Key_Enter,
    // so both are accepted.
    if (e->key() != Qt::Key_Return && e->key() != Qt::Key_Enter)
        return false;
    if (campo == edCodProduto)
        plat::ExecutarComando([this] { edCodProdutoKeyDown(); });
    else if (campo == edQuantidade)
        plat::ExecutarComando([this] { edQuantidadeKeyDown(); });
    else if (campo == edValor)
        plat::ExecutarComando([this] { edValorKeyDown(); });
    else
        return false;
    return true;
}
