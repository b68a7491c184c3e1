/*
 * Closes one sale at the register: the cashier reviews items and totals, adjusts couvert, people,
 * service charge, discount and customer, and adds payment lines until nothing remains to be paid.
 * The sale record cdsVendaMesa is the shared state. Handlers copy typed values into it and call
 * CalculaValorPago, which recomputes the totals, rebinds or disables the payment buttons and
 * repaints through mostrarTotais. Payments sit in the model cdsParcelasPagamentos, which feeds
 * both the grid and the paid total. Construction follows a strict order: widgets, register check,
 * settings, sale, settings of the sale's type, items, payment buttons, advance payments.
 */
#include "frmControleMesaFechamento.h"

#include "ApoioFormularios.h"
#include "ConfigArquivo.h"
#include "frmBuscaRegistro.h"
#include "frmMenu.h"
#include "frmPDVFechamento.h"
#include "frmVendaFiadoCrediario.h"
#include "ItensCupom.h"
#include "ModuloProvisorio.h"
#include "NotaFiscalPagamento.h"
#include "Projeto.h"
#include "RegrasValores.h"
#include "RotinasBanco.h"
#include "UltimaFormaPagamento.h"
#include "Utilitarios.h"

#include <Abortar.h>
#include <Formatos.h>
#include <Mensagens.h>
#include <Relogio.h>

#include <QAction>
#include <QCheckBox>
#include <QFont>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <QValidator>

using plat::Decimal;

namespace fechamento {

namespace {

// Dynamic property that carries the payment form's id (for_001) on buttons and menu items. 0 means
// no form is bound.
const char* const kTag = "Tag";

// The service rate, built from a mantissa and a scale so that no binary fraction enters the money
// arithmetic.
Decimal Dez()
{
    return Decimal::deMantissa(1, 1);  // 0.1
}

// The brand items of the two card menus, by the brand letter of the payment form.
struct ItemBandeira {
    // Compared as it stands with bandeira_cartao after that is trimmed and upper-cased, so it must
    // be written in upper case.
    const char* letra;
    // Both the text shown and the key by which ItemMenu finds the action, so a legend must be
    // unique within its table.
    const char* legenda;
};
// There is no "D" here, and carregaPagamentosBotoes skips that letter for credit forms as well.
constexpr ItemBandeira kCredito[] = {{"M", "Master Card"}, {"V", "Visa"}, {"A", "American Express"},
                                     {"E", "Elo"},         {"H", "HiperCard"}, {"O", "Outro"}};
constexpr ItemBandeira kDebito[] = {{"M", "Master Card"}, {"V", "Visa"},    {"A", "American Express"}, {"E", "Elo"},
                                    {"H", "HiperCard"},   {"D", "Diners"}, {"O", "Outro"}};

// Takes the table by reference so that the compiler works out its size, as the two tables differ
// in length. An unknown letter gives a null string, which matches no menu item, and the form then
// stays unbound.
template <std::size_t N>
QString legendaDaLetra(const ItemBandeira (&itens)[N], const QString& letra)
{
    for (const ItemBandeira& i : itens)
        if (letra == QLatin1String(i.letra))
            return QString::fromUtf8(i.legenda);
    return QString();
}

// The text of a menu item as a line's description: the first "&" out, trimmed.
QString semAtalho(QString texto)
{
    // Qt reads "&" in a menu text as the mark of a shortcut letter. Just the first one goes:
    // "&Pix" becomes "Pix" and "A && B" becomes "A & B".
    const int i = texto.indexOf(QLatin1Char('&'));
    if (i >= 0)
        texto.remove(i, 1);
    return texto.trimmed();
}

// Common message for the cashier. The information icon is the default; the refusal of a card
// payment passes the error icon instead.
void atencao(const QString& texto, plat::Icone icone = plat::Icone::Informacao)
{
    plat::MostrarMensagem(QStringLiteral("Atenção"), texto, icone);
}

// Path of the settings file, taken from the main menu window; an empty string when that window
// does not exist. The three readers below go through it.
QString cfg()
{
    return frmMenu ? frmMenu->arquivoCFG() : QString();
}

// Passes false as the fallback value for the setting.
bool chave(const char* nome)
{
    return LerConfigLogico(QString::fromLatin1(nome), cfg(), false);
}

// Passes a null string as the fallback, which the constructor relies on when it replaces a blank
// couvert message.
QString texto(const char* nome)
{
    return LerConfigTexto(QString::fromLatin1(nome), cfg(), QString());
}

Decimal preco(const char* nome)
{
    return LerConfigDinheiro(QString::fromLatin1(nome), cfg());
}

// Creates the value half of a totals row. The label belongs to the parent widget, and the minimum
// width keeps short amounts from shrinking the column.
QLabel* valorRotulo(QWidget* pai, const char* nome)
{
    auto* l = new QLabel(pai);
    l->setObjectName(QString::fromLatin1(nome));
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    l->setMinimumWidth(90);
    return l;
}

}  // namespace

// ---------------------------------------------------------------------------------------------------
// Construction

TfrmControleMesaFechamento::TfrmControleMesaFechamento(QWidget* Sender, int id_venda, int nro_venda, bool modo_touch_)
    : plat::TDialogo(Sender), modo_touch(modo_touch_)
{
    // The steps below depend on one another and must keep their order. Where one of them aborts,
    // the constructor does not finish and no window exists to be shown.
    setObjectName(QStringLiteral("frmControleMesaFechamento"));
    setWindowTitle(QStringLiteral("Fechamento"));
    // Comes first because the settings and the totals are written straight into the widgets it
    // creates.
    montarTela();

    // A register closed on another terminal meanwhile must not take this sale's money.
    if (frmMenu)
        frmMenu->carregaCaixaUsuario();
    // An id of 0 after the reload above means that the user has no open register to receive the
    // money.
    if (Projeto.iIDCaixa == 0) {
        atencao(QStringLiteral("Não existe caixa aberto para o usuário ") + Projeto.sUsuario + QStringLiteral("!"));
        plat::Abort();
    }
    // General settings first; those of the sale's type need tipo_venda, which is known only after
    // abrirVenda.
    lerConfiguracoes();
    abrirVenda(id_venda);
    lerConfiguracoesTipoVenda();
    // Runs after the type's settings, so it also fills the text which a counter sale has just
    // cleared.
    if (sMensagemCouvert.trimmed().isEmpty())
        sMensagemCouvert = QStringLiteral("Couvert (+):");
    // The service charge and the couvert of the sale's type; the waiver is unticked at this point.
    venda::DefinirTaxaECouvert(cdsVendaMesa, b_taxa_adicional, b_couvert, valor_couvert_masc, valor_couvert_fem);
    // Needs the sale's id, and b_taxa_adicional already settled, since mostrarItens works out each
    // item's service charge.
    abrirItens();

    // Binds the buttons before any payment can be added.
    carregaPagamentosBotoes();
    cdsParcelasPagamentos->limpar();
    // A positive number from the caller replaces the one read with the sale; zero or less keeps
    // the one read.
    if (nro_venda > 0)
        cdsVendaMesa.nro_venda = nro_venda;

    // No payment has been counted yet, so the totals are computed directly and the amount left
    // starts as the whole total.
    cdsVendaMesaCalcFields();
    cdsVendaMesa.valor_restante = cdsVendaMesa.valor_total_venda.arredondado(3);
    cdsVendaMesa.valor_troco = Decimal().arredondado(3);
    edValorPagamento->setText(cdsVendaMesa.valor_restante.paraTextoBrasil(2, false));
    // The ceiling for a discount in money is the total at opening. It is not raised or lowered
    // when the couvert or the service charge changes later.
    m_maxDesconto = cdsVendaMesa.valor_total_venda;
    // montarTela gave this validator a maximum of zero, so the real ceiling has to be set here.
    // The cast is needed because QLineEdit hands its validator out as const.
    static_cast<apoio::TValidadorDecimal*>(const_cast<QValidator*>(edDescontoValor->validator()))->definirMaximo(m_maxDesconto);

    // Comes after the opening totals, because each advance line recalculates the amount left and
    // rewrites the payment field.
    carregarAntecipados();
    // Must follow the advances: the condition takes its amount from the payment field. With a
    // total of 100.00 and an advance of 30.00, its line is for 70.00.
    if (cdsVendaMesa.id_formapgto_orcamento > 0)
        carregaCondicaoPagamento(cdsVendaMesa.id_formapgto_orcamento);
    // Without advances or a condition nothing has painted the totals so far.
    mostrarTotais();
}

TfrmControleMesaFechamento::~TfrmControleMesaFechamento() = default;

// Creates the widgets first and connects the handlers last, so setting ranges and defaults during
// the build triggers no recalculation. Sale values are not read here, and the payment buttons stay
// disabled until carregaPagamentosBotoes binds them.
void TfrmControleMesaFechamento::montarTela()
{
    setMinimumSize(980, 640);
    auto* raiz = new QHBoxLayout(this);

    // Left: the sale, its items and its totals.
    auto* esquerda = new QVBoxLayout;
    raiz->addLayout(esquerda, 3);
    lbMesa = new QLabel(this);
    lbMesa->setObjectName(QStringLiteral("lbMesa"));
    QFont grande = lbMesa->font();
    grande.setBold(true);
    grande.setPointSize(grande.pointSize() + 4);
    lbMesa->setFont(grande);
    esquerda->addWidget(lbMesa);

    // mostrarItens appends its cells by position, so a change in these five columns must be
    // repeated there.
    dsVendaItem = new QStandardItemModel(0, 5, this);
    dsVendaItem->setHorizontalHeaderLabels({QStringLiteral("Item"), QStringLiteral("Descrição"), QStringLiteral("Qtde."),
                                            QStringLiteral("Unitário"), QStringLiteral("Total")});
    cxGridItens = new QTableView(this);
    cxGridItens->setObjectName(QStringLiteral("cxGridItens"));
    cxGridItens->setModel(dsVendaItem);
    cxGridItens->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Without focus the grid stays out of the way of Enter and Tab between the fields.
    cxGridItens->setFocusPolicy(Qt::NoFocus);
    cxGridItens->verticalHeader()->setVisible(false);
    cxGridItens->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Must follow the call above, which sets the mode of every section and would undo the stretch
    // of the description.
    cxGridItens->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    esquerda->addWidget(cxGridItens, 1);
    cxGridItens->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    auto* totais = new QGroupBox(QStringLiteral("Totais"), this);
    auto* gt = new QGridLayout(totais);
    int linha = 0;
    // Adds one row and advances the counter it captures by reference, so the order of the calls
    // below is the order on the screen.
    auto par = [&](const QString& legenda, QLabel* valor) {
        gt->addWidget(new QLabel(legenda, totais), linha, 0);
        gt->addWidget(valor, linha, 1);
        ++linha;
    };
    // The assignment inside the argument stores the label in its member while handing it to the
    // layout.
    par(QStringLiteral("Subtotal:"), lbValorVenda = valorRotulo(totais, "lbValorVenda"));
    par(QStringLiteral("Taxa de serviço (+):"), lbValorTx = valorRotulo(totais, "lbValorTx"));
    par(QStringLiteral("Couvert (+):"), lbTotalCouvert = valorRotulo(totais, "lbTotalCouvert"));
    par(QStringLiteral("Total:"), lbTotalVenda = valorRotulo(totais, "lbTotalVenda"));
    par(QStringLiteral("Valor por pessoa:"), lbValorPessoa = valorRotulo(totais, "lbValorPessoa"));
    par(QStringLiteral("Total por pessoa:"), lbValorPessoaTotal = valorRotulo(totais, "lbValorPessoaTotal"));
    par(QStringLiteral("Total pago:"), lbTotalPago = valorRotulo(totais, "lbTotalPago"));
    par(QStringLiteral("Restante:"), lbValorRestante = valorRotulo(totais, "lbValorRestante"));
    par(QStringLiteral("Troco:"), lbValorTroco = valorRotulo(totais, "lbValorTroco"));
    esquerda->addWidget(totais);

    // Right: what the cashier may change, and the payments.
    auto* direita = new QVBoxLayout;
    raiz->addLayout(direita, 4);

    auto* ajustes = new QGroupBox(QStringLiteral("Venda"), this);
    auto* ga = new QGridLayout(ajustes);
    ckNaoCobrarTaxa = new QCheckBox(QStringLiteral("Não cobrar taxa 10% do garçom"), ajustes);
    ckNaoCobrarTaxa->setObjectName(QStringLiteral("ckNaoCobrarTaxa"));
    ga->addWidget(ckNaoCobrarTaxa, 0, 0, 1, 4);
    ckImprimirCupom = new QCheckBox(QStringLiteral("Imprimir cupom"), ajustes);
    ckImprimirCupom->setObjectName(QStringLiteral("ckImprimirCupom"));
    // The box is in no layout; hidden, it just holds the print setting that lerConfiguracoes
    // ticks.
    ckImprimirCupom->hide();
    // Called before the handlers are connected: the range 1 to 9999 moves edNroPessoas from 0 to 1
    // without running couvertAlterado.
    auto spin = [ajustes](const char* nome, int minimo, int maximo) {
        auto* s = new QSpinBox(ajustes);
        s->setObjectName(QString::fromLatin1(nome));
        s->setRange(minimo, maximo);
        return s;
    };
    // Money and percentage fields share this builder. The validator is a child of its field and
    // goes away with it.
    auto dinheiro = [ajustes](const char* nome, const Decimal& maximo) {
        auto* e = new QLineEdit(ajustes);
        e->setObjectName(QString::fromLatin1(nome));
        e->setAlignment(Qt::AlignRight);
        e->setValidator(new apoio::TValidadorDecimal(-1, maximo, e));
        return e;
    };
    const Decimal semLimite = Decimal(999999999);
    ga->addWidget(new QLabel(QStringLiteral("Homens:"), ajustes), 1, 0);
    ga->addWidget(edNroCouvertM = spin("edNroCouvertM", 0, 100), 1, 1);
    ga->addWidget(new QLabel(QStringLiteral("Couvert masc.:"), ajustes), 1, 2);
    ga->addWidget(edCouvertM = dinheiro("edCouvertM", semLimite), 1, 3);
    ga->addWidget(new QLabel(QStringLiteral("Mulheres:"), ajustes), 2, 0);
    ga->addWidget(edNroCouvertF = spin("edNroCouvertF", 0, 100), 2, 1);
    ga->addWidget(new QLabel(QStringLiteral("Couvert fem.:"), ajustes), 2, 2);
    ga->addWidget(edCouvertF = dinheiro("edCouvertF", semLimite), 2, 3);
    ga->addWidget(new QLabel(QStringLiteral("Pessoas:"), ajustes), 3, 0);
    // The minimum of 1 means that couvertAlterado never copies zero people into the sale.
    ga->addWidget(edNroPessoas = spin("edNroPessoas", 1, 9999), 3, 1);
    ga->addWidget(new QLabel(QStringLiteral("Desconto (%):"), ajustes), 4, 0);
    ga->addWidget(edDescontoPercent = dinheiro("edDescontoPercent", Decimal(100)), 4, 1);
    ga->addWidget(new QLabel(QStringLiteral("Desconto (R$):"), ajustes), 4, 2);
    // Created with a maximum of zero; the constructor raises it once the sale's total is known.
    ga->addWidget(edDescontoValor = dinheiro("edDescontoValor", Decimal()), 4, 3);
    ga->addWidget(new QLabel(QStringLiteral("CPF/CNPJ:"), ajustes), 5, 0);
    edCPF = new QLineEdit(ajustes);
    edCPF->setObjectName(QStringLiteral("edCPF"));
    // Leaves room for the punctuation: a formatted CNPJ takes 18 characters and a formatted CPF
    // takes 14.
    edCPF->setMaxLength(20);
    ga->addWidget(edCPF, 5, 1);
    ga->addWidget(new QLabel(QStringLiteral("Nome:"), ajustes), 5, 2);
    edNomeCliente = new QLineEdit(ajustes);
    edNomeCliente->setObjectName(QStringLiteral("edNomeCliente"));
    edNomeCliente->setMaxLength(80);
    ga->addWidget(edNomeCliente, 5, 3);
    btClientes = new QPushButton(QStringLiteral("Cliente"), ajustes);
    btClientes->setObjectName(QStringLiteral("btClientes"));
    ga->addWidget(btClientes, 6, 0);
    lbCliente = new QLabel(ajustes);
    lbCliente->setObjectName(QStringLiteral("lbCliente"));
    ga->addWidget(lbCliente, 6, 1, 1, 3);
    direita->addWidget(ajustes);

    // Shown by btClientesClick once the sale has a customer; before that the button goes straight
    // to the search.
    pmClientes = new QMenu(this);
    Alterar1 = pmClientes->addAction(QStringLiteral("Alterar"));
    Alterar1->setObjectName(QStringLiteral("Alterar1"));
    Remover1 = pmClientes->addAction(QStringLiteral("Remover"));
    Remover1->setObjectName(QStringLiteral("Remover1"));

    auto* pagamento = new QGroupBox(QStringLiteral("Pagamento"), this);
    auto* gp = new QGridLayout(pagamento);
    gp->addWidget(new QLabel(QStringLiteral("Valor:"), pagamento), 0, 0);
    edValorPagamento = new QLineEdit(pagamento);
    edValorPagamento->setObjectName(QStringLiteral("edValorPagamento"));
    edValorPagamento->setAlignment(Qt::AlignRight);
    QFont fonteValor = edValorPagamento->font();
    fonteValor.setPointSize(fonteValor.pointSize() + 6);
    edValorPagamento->setFont(fonteValor);
    gp->addWidget(edValorPagamento, 0, 1);
    gp->addWidget(new QLabel(QStringLiteral("Nº autorização:"), pagamento), 0, 2);
    edNroAutorizacao = new QLineEdit(pagamento);
    edNroAutorizacao->setObjectName(QStringLiteral("edNroAutorizacao"));
    edNroAutorizacao->setMaxLength(50);
    gp->addWidget(edNroAutorizacao, 0, 3);
    // Builds a payment button, disabled and with no form bound, and registers it in
    // m_botoesPagamento so that the six can be reset together. Logical column 1 becomes grid
    // column 2 and spans two, which lines the pairs up with the four columns of the first row.
    auto botao = [&](const char* nome, const QString& legenda, int l, int c) {
        auto* b = new QPushButton(legenda, pagamento);
        b->setObjectName(QString::fromLatin1(nome));
        b->setMinimumHeight(44);
        b->setEnabled(false);
        b->setProperty(kTag, 0);
        gp->addWidget(b, l, c * 2, 1, 2);
        m_botoesPagamento.append(b);
        return b;
    };
    btDinheiro = botao("btDinheiro", QStringLiteral("Dinheiro"), 1, 0);
    btDebito = botao("btDebito", QStringLiteral("Débito"), 1, 1);
    btCredito = botao("btCredito", QStringLiteral("Crédito"), 2, 0);
    btCheque = botao("btCheque", QStringLiteral("Cheque"), 2, 1);
    btOutros = botao("btOutros", QStringLiteral("Outra"), 3, 0);
    btFiado = botao("btFiado", QStringLiteral("A receber"), 3, 1);

    // Builds a brand menu whose items last as long as the window. Reloading the forms only enables
    // items and changes their Tag, so their texts remain valid keys for ItemMenu.
    auto menuBandeiras = [this](const char* nome, const auto& itens) {
        auto* m = new QMenu(this);
        m->setObjectName(QString::fromLatin1(nome));
        for (const ItemBandeira& i : itens) {
            QAction* a = m->addAction(QString::fromUtf8(i.legenda));
            a->setEnabled(false);
            a->setProperty(kTag, 0);
            connect(a, &QAction::triggered, this, [this, a] { plat::ExecutarComando([this, a] { PopupItemClick(a); }); });
        }
        return m;
    };
    pmCredito = menuBandeiras("pmCredito", kCredito);
    pmDebito = menuBandeiras("pmDebito", kDebito);
    // Starts empty. Unlike the brand menus, its items are created again from the payment forms at
    // each reload.
    pmOutros = new QMenu(this);
    pmOutros->setObjectName(QStringLiteral("pmOutros"));

    cdsParcelasPagamentos = new TParcelasPagamento(this);
    cxGridPagamentos = new QTableView(pagamento);
    cxGridPagamentos->setObjectName(QStringLiteral("cxGridPagamentos"));
    cxGridPagamentos->setModel(cdsParcelasPagamentos);
    cxGridPagamentos->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cxGridPagamentos->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Clicks still reach the grid without focus, so the delete column works while the cursor stays
    // in the payment field.
    cxGridPagamentos->setFocusPolicy(Qt::NoFocus);
    cxGridPagamentos->verticalHeader()->setVisible(false);
    cxGridPagamentos->horizontalHeader()->setSectionResizeMode(TParcelasPagamento::ColunaForma, QHeaderView::Stretch);
    cxGridPagamentos->setColumnWidth(TParcelasPagamento::ColunaExcluir, 30);
    gp->addWidget(cxGridPagamentos, 4, 0, 1, 4);
    direita->addWidget(pagamento, 1);

    auto* barra = new QHBoxLayout;
    barra->addStretch(1);
    btConfirma = new QPushButton(QStringLiteral("Confirma"), this);
    btConfirma->setObjectName(QStringLiteral("btConfirma"));
    btConfirma->setMinimumHeight(44);
    btCancela = new QPushButton(QStringLiteral("Cancelar"), this);
    btCancela->setObjectName(QStringLiteral("btCancela"));
    btCancela->setMinimumHeight(44);
    barra->addWidget(btConfirma);
    barra->addWidget(btCancela);
    direita->addLayout(barra);

    acAbrirGaveta = new QAction(QStringLiteral("Abrir gaveta"), this);
    acAbrirGaveta->setObjectName(QStringLiteral("acAbrirGaveta"));
    acAbrirGaveta->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_G));
    acAbrirGaveta->setShortcutContext(Qt::WindowShortcut);
    // The shortcut of an action has no effect until the action is added to a widget, here the
    // window itself.
    addAction(acAbrirGaveta);

    // Handlers.
    auto comando = [this](auto metodo) { return [this, metodo] { plat::ExecutarComando([this, metodo] { (this->*metodo)(); }); }; };
    connect(btDinheiro, &QPushButton::clicked, this, comando(&TfrmControleMesaFechamento::btDinheiroClick));
    connect(btDebito, &QPushButton::clicked, this, comando(&TfrmControleMesaFechamento::btDebitoClick));
    connect(btCredito, &QPushButton::clicked, this, comando(&TfrmControleMesaFechamento::btCreditoClick));
    connect(btCheque, &QPushButton::clicked, this, comando(&TfrmControleMesaFechamento::btChequeClick));
    connect(btOutros, &QPushButton::clicked, this, comando(&TfrmControleMesaFechamento::btOutrosClick));
    connect(btFiado, &QPushButton::clicked, this, comando(&TfrmControleMesaFechamento::btFiadoClick));
    connect(btClientes, &QPushButton::clicked, this, comando(&TfrmControleMesaFechamento::btClientesClick));
    connect(Alterar1, &QAction::triggered, this, comando(&TfrmControleMesaFechamento::Alterar1Click));
    connect(Remover1, &QAction::triggered, this, comando(&TfrmControleMesaFechamento::Remover1Click));
    connect(btConfirma, &QPushButton::clicked, this, comando(&TfrmControleMesaFechamento::btConfirmaClick));
    connect(btCancela, &QPushButton::clicked, this, comando(&TfrmControleMesaFechamento::btCancelaClick));
    // Uses clicked, which follows the user's action and is not emitted when code calls setChecked.
    connect(ckNaoCobrarTaxa, &QCheckBox::clicked, this, comando(&TfrmControleMesaFechamento::ckNaoCobrarTaxaClick));
    connect(edDescontoPercent, &QLineEdit::editingFinished, this,
            comando(&TfrmControleMesaFechamento::edDescontoPercentExit));
    connect(edDescontoValor, &QLineEdit::editingFinished, this,
            comando(&TfrmControleMesaFechamento::edDescontoValorExit));
    for (QLineEdit* e : {edCouvertM, edCouvertF})
        connect(e, &QLineEdit::editingFinished, this, comando(&TfrmControleMesaFechamento::couvertAlterado));
    // valueChanged also fires when code sets the value, which is why mostrarTotais blocks these
    // three boxes while it writes to them.
    for (QSpinBox* s : {edNroCouvertM, edNroCouvertF, edNroPessoas})
        connect(s, &QSpinBox::valueChanged, this, comando(&TfrmControleMesaFechamento::couvertAlterado));
    // editingFinished can come on Enter and again when the field loses focus. Comparing with the
    // stored text keeps an invalid number from being reported twice, as edCPFChange stores it
    // before warning.
    connect(edCPF, &QLineEdit::editingFinished, this, [this] {
        if (edCPF->text() != cdsVendaMesa.cpf_cliente)
            plat::ExecutarComando([this] { edCPFChange(edCPF->text()); });
    });
    // textEdited reports typing only, so a name put in the field by definirCliente or
    // mostrarTotais does not come back through here.
    connect(edNomeCliente, &QLineEdit::textEdited, this, [this](const QString& t) { cdsVendaMesa.nome_cliente = t; });
    // The delete column serves as a button; a click on another column does nothing.
    connect(cxGridPagamentos, &QTableView::clicked, this, [this](const QModelIndex& i) {
        if (i.column() == TParcelasPagamento::ColunaExcluir)
            plat::ExecutarComando([this, i] { excluirParcela(i.row()); });
    });
    connect(acAbrirGaveta, &QAction::triggered, this, [this] {
        plat::ExecutarComando([this] {
            if (utiliza_gaveta && frmMenu)
                frmMenu->AbrirGaveta(false);
        });
    });
    // Routes the window's keys to FormKeyDown, whose result tells whether the key was consumed.
    m_teclas = new apoio::TTeclasJanela(this, [this](QWidget* campo, QKeyEvent* e) { return FormKeyDown(campo, e); });
    for (QLineEdit* e : {edValorPagamento, edDescontoPercent, edDescontoValor, edCouvertM, edCouvertF})
        e->installEventFilter(this);

    // The keypad exists in touch mode only, so other methods test the pointer before using it.
    if (modo_touch) {
        pnTecladoNumerico = new apoio::TTecladoNumerico(this);
        raiz->addWidget(pnTecladoNumerico, 0, Qt::AlignTop);
        // Some of these fields already have the filter. Qt does not run the same filter twice for
        // one object; it moves it to the front.
        for (QWidget* w : CamposNumericos())
            w->installEventFilter(this);
    }
}

// The fields served by the keypad. Both the installation of the filter and eventFilter use this
// list, so a new numeric field needs to be added just here, and must exist before montarTela
// reaches the keypad.
QList<QWidget*> TfrmControleMesaFechamento::CamposNumericos() const
{
    return {edValorPagamento, edDescontoPercent, edDescontoValor, edCouvertM, edCouvertF,
            edNroCouvertM,    edNroCouvertF,     edNroPessoas,    edCPF,      edNroAutorizacao};
}

// Watches the fields without consuming anything: each event goes on to the base class.
bool TfrmControleMesaFechamento::eventFilter(QObject* objeto, QEvent* evento)
{
    // Selects the whole text after a tap so that the next digit replaces it. The zero timer lets
    // the field finish handling the release, which could otherwise clear the selection; with the
    // field as context, the call is dropped if the field is destroyed first.
    if (modo_touch && evento->type() == QEvent::MouseButtonRelease)
        if (auto* campo = qobject_cast<QLineEdit*>(objeto))
            QTimer::singleShot(0, campo, [campo] { campo->selectAll(); });
    // Brings the keypad back whenever a numeric field gains focus, even after Esc has hidden it.
    if (pnTecladoNumerico && evento->type() == QEvent::FocusIn && objeto->isWidgetType() &&
        CamposNumericos().contains(static_cast<QWidget*>(objeto)))
        pnTecladoNumerico->show();
    return plat::TDialogo::eventFilter(objeto, evento);
}

// Reads what does not depend on the type of sale. It needs the widgets in place, since the print
// setting is kept in a check box.
void TfrmControleMesaFechamento::lerConfiguracoes()
{
    sCamImpCaixa = texto("CAMIMPCAIXA");
    utiliza_gaveta = chave("CKUTILIZAGAVETA");
    ckImprimirCupom->setChecked(chave("PRE_FECHAMENTOMESACKIMPCUPOM"));
    impressora_modo_pos = LerConfigInteiro(QStringLiteral("CXMODOIMPCAIXA"), cfg(), 0) == 1;
    nfce_contingencia = chave("CKNFCEEMITIREMCONTINGENCIA");
    utiliza_sat = chave("CKUTILIZASAT");
    sugerir_nfce_contingencia = chave("CKNFCESUGERIRCONTINGENCIA");
    plat::Consulta q;
    // coalesce turns null columns into false. If the company has no row, both members keep the
    // values they had.
    q.definirSQL(QStringLiteral("select coalesce(b_utiliza_controle_cliente, false) as b_utiliza_controle_cliente, "
                                "coalesce(b_permite_troco_todas_formas, false) as b_permite_troco_todas_formas "
                                "from empresas where emp_001=:emp"));
    q.parametro(QStringLiteral("emp"), Projeto.iEmp);
    q.abrir();
    if (!q.vazia()) {
        b_utiliza_controle_cliente = q.logico(QStringLiteral("b_utiliza_controle_cliente"));
        b_permite_troco_todas_formas = q.logico(QStringLiteral("b_permite_troco_todas_formas"));
    }
}

void TfrmControleMesaFechamento::abrirVenda(int id_venda)
{
    // The sale model, read once: its header and its advance payments.
    if (!venda::LerVenda(cdsVendaMesa, Projeto.iEmp, id_venda, venda::Cabecalho | venda::Antecipados)) {
        // Reached when LerVenda returns false; the message is shown and the opening stops before
        // any later step uses an incomplete sale.
        atencao(QStringLiteral("Esta venda não possui itens!"));
        plat::Abort();
    }
    // The money goes to the register checked at opening, whatever register the sale record held.
    cdsVendaMesa.id_caixa = Projeto.iIDCaixa;
}

// Picks the settings for the kind of sale and enables the fields accordingly. It runs once, after
// the sale is read; a member that the chosen branch does not set keeps its initial value.
void TfrmControleMesaFechamento::lerConfiguracoesTipoVenda()
{
    const QString& tipo = cdsVendaMesa.tipo_venda;
    // Discounts are open by default and a setting can close them for a counter sale. Couvert
    // prices are the reverse: locked unless a setting opens them.
    bool descontos = true;
    bool precosCouvert = false;
    if (tipo == QLatin1String("M") || tipo == QLatin1String("C")) {
        // "M" and "C" share the same settings under different key names, so each one is read by
        // the key of its own kind.
        const bool mesa = tipo == QLatin1String("M");
        b_taxa_adicional = chave(mesa ? "TAXAADICIONAL" : "TAXAADICIONALCOMANDA");
        b_couvert = chave(mesa ? "CKCOUVERTMESA" : "CKCOUVERTCOMANDA");
        valor_couvert_masc = preco(mesa ? "EDVALORCOUVERTMASC" : "EDVALORCOUVERTMASCCOMANDA");
        valor_couvert_fem = preco(mesa ? "EDVALORCOUVERTFEM" : "EDVALORCOUVERTFEMCOMANDA");
        sMensagemTxServico = texto(mesa ? "EDMENSAGEMTXSERVICO" : "EDMENSAGEMTXSERVICOCOMANDA");
        sMensagemCouvert = texto(mesa ? "EDMENSAGEMCOUVERTMESA" : "EDMENSAGEMCOUVERTCOMANDA");
        b_aguarda_liberacao = chave(mesa ? "CKLIBERACAOPOSFECHAMENTOMESA" : "CKLIBERACAOPOSFECHAMENTOCOMANDA");
        cede_troco_garcom = chave(mesa ? "CKCEDERTROCOGARCOMMESA" : "CKCEDERTROCOGARCOMCOMANDA");
        imprime_varias_vias_cupom = chave(mesa ? "CKIMPRIMIRVARIASVIASCUPOMMESA" : "CKIMPRIMIRVARIASVIASCUPOMCOMANDA");
        precosCouvert = chave(mesa ? "ckHabilitarAlterarValorUnitariocouvertmesa"
                                   : "ckHabilitarAlterarValorUnitariocouvertcomanda");
        agrupa_itens_cupom = chave(mesa ? "CKAGRUPARITENSIGUAISIMPRESSAOMESA" : "CKAGRUPARITENSIGUAISIMPRESSAOCOMANDA");
        // Not a setting for these two types, while the other branch reads it from the
        // configuration.
        emite_fiscal = true;
    } else {
        // A counter or PDV sale has neither service charge nor couvert, whatever the table keys say.
        b_taxa_adicional = false;
        b_couvert = false;
        valor_couvert_masc = Decimal();
        valor_couvert_fem = Decimal();
        sMensagemTxServico.clear();
        sMensagemCouvert.clear();
        descontos = chave("CKPERMITEDESCONTOFECHAMENTOBALCAO");
        utiliza_painel_senha = chave("CKUTILIZAPAINELSENHABALCAO");
        emite_fiscal = chave("CKEMITEFISCALBALCAO");
        imprime_varias_vias_cupom = chave("CKIMPRIMIRVARIASVIASCUPOMBALCAO");
    }
    edDescontoPercent->setEnabled(descontos);
    edDescontoValor->setEnabled(descontos);
    edCouvertM->setEnabled(precosCouvert);
    edCouvertF->setEnabled(precosCouvert);
    // With no service charge there is nothing to waive, so the box is disabled.
    ckNaoCobrarTaxa->setEnabled(b_taxa_adicional);
}

void TfrmControleMesaFechamento::abrirItens()
{
    // Size codes for which the description gains the size's name.
    const QStringList tamanhos = {QStringLiteral("P"), QStringLiteral("M"), QStringLiteral("G"), QStringLiteral("GG"),
                                  QStringLiteral("E")};
    QList<TItemListaFechamento> lista;
    // An item sold by size shows it in the text: "Pizza" with code G and the name "Grande" becomes
    // "Pizza (Grande)". A missing size flag counts as false, and a null description stays null
    // instead of becoming a size on its own.
    for (const venda::TItemVenda& l : venda::LerItens(Projeto.iEmp, cdsVendaMesa.id_venda)) {
        TItemListaFechamento i;
        i.linha = l;
        i.descricao_item = l.descricao;
        if (!l.descricao.isNull() && l.b_venda_tamanho.value_or(false) && tamanhos.contains(l.tamanho))
            i.descricao_item += QStringLiteral(" (") + l.nome_tamanho + QLatin1Char(')');
        lista.append(i);
    }
    qrVendaItem = lista;
    mostrarItens();
}

// Rebuilds the grid from qrVendaItem and refreshes each item's share of the service charge. It has
// to run again when the waiver box changes, as ckNaoCobrarTaxaClick does.
void TfrmControleMesaFechamento::mostrarItens()
{
    const bool taxa = b_taxa_adicional && !ckNaoCobrarTaxa->isChecked();
    // Removes the rows and leaves the column titles in place.
    dsVendaItem->setRowCount(0);
    // By reference, because valor_taxa10 is stored back into the list.
    for (TItemListaFechamento& i : qrVendaItem) {
        i.valor_taxa10 = TaxaDoItem(i.linha.valor_total, taxa);
        QList<QStandardItem*> linha;
        // Appends to the current row, so the calls below must follow the order of the titles set
        // in montarTela.
        auto celula = [&linha](const QString& t, bool direita) {
            auto* c = new QStandardItem(t);
            if (direita)
                c->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            linha.append(c);
        };
        celula(QString::number(i.linha.nro_item), false);
        celula(i.descricao_item, false);
        celula(i.linha.qtdevenda.paraTextoBrasil(3), true);
        celula(Moeda(i.linha.vlrvenda), true);
        celula(Moeda(i.linha.valor_total), true);
        dsVendaItem->appendRow(linha);
    }
}

// Copies the sale lines without the screen's own additions; changing the result leaves qrVendaItem
// as it is.
QList<venda::TItemVenda> TfrmControleMesaFechamento::linhasVenda() const
{
    QList<venda::TItemVenda> r;
    for (const TItemListaFechamento& i : qrVendaItem)
        r.append(i.linha);
    return r;
}

void TfrmControleMesaFechamento::carregarAntecipados()
{
    // The active advance payments come in as payments already received.
    for (const venda::TAntecipadoVenda& a : std::as_const(cdsVendaMesa.antecipados)) {
        // A new line goes to the end, so the count taken before is its index. If insereParcela
        // refuses the amount, the count stays the same and no line is linked to this advance.
        const int antes = cdsParcelasPagamentos->quantidade();
        insereParcela(a.id_formapgto, a.desc_formapgto + QStringLiteral(" (ANTECIPADO)"), a.valor, QString(), a.dinheiro,
                      true, a.fiado, false);
        // Each advance line links the cash entry of its own advance row at the closing.
        if (cdsParcelasPagamentos->quantidade() > antes)
            cdsParcelasPagamentos->definirAntecipado(antes, a.id_venda_pag_antecipado);
    }
}

// ---------------------------------------------------------------------------------------------------
// Totals

QString TfrmControleMesaFechamento::Moeda(const Decimal& v)
{
    return plat::DinheiroTexto(v);
}

// Derives the sale's totals from its current inputs and stamps the time. Callers change the inputs
// first and read valor_total_venda afterwards.
void TfrmControleMesaFechamento::cdsVendaMesaCalcFields()
{
    venda::CalcularTotais(cdsVendaMesa);
    cdsVendaMesa.data_atual = plat::Agora();
}

Decimal TfrmControleMesaFechamento::ValorPagoAntecipado() const
{
    return cdsParcelasPagamentos->total_antecipado();
}

// The one route by which a change in payments or charges reaches the screen: paid totals, sale
// totals, change and amount left, buttons, then labels. Pass true when the change did not come
// from a payment, so that focus stays on the field the user is in.
void TfrmControleMesaFechamento::CalculaValorPago(bool flag_outros)
{
    TVendaMesa& v = cdsVendaMesa;
    v.total_pago = cdsParcelasPagamentos->total_pagamento();
    v.total_pago_antecipado = ValorPagoAntecipado();
    cdsVendaMesaCalcFields();
    const valores::TTrocoRestante tr = valores::TrocoERestante(v.valor_total_venda, v.total_pago);
    v.valor_troco = tr.troco;
    v.valor_restante = tr.restante;
    // Nothing left to pay, so no further payment can be started. Deleting a line brings the amount
    // back above zero, and the other branch binds the buttons again.
    if (v.valor_restante <= Decimal()) {
        for (QPushButton* b : std::as_const(m_botoesPagamento))
            b->setEnabled(false);
    } else {
        carregaPagamentosBotoes();
    }
    // The authorization number belongs to the payment just added and must not pass to the next
    // one.
    edNroAutorizacao->clear();
    edValorPagamento->setText(v.valor_restante.paraTextoBrasil(2, false));
    // During construction the window is not visible yet, so focus is left to FormShow.
    if (!flag_outros && isVisible()) {
        edValorPagamento->setFocus();
        if (b_seleciona_valor_pagamento)
            edValorPagamento->selectAll();
    }
    mostrarTotais();
}

// Copies the sale to the widgets and never the other way round. It changes nothing in the sale, so
// it can be called after any update.
void TfrmControleMesaFechamento::mostrarTotais()
{
    const TVendaMesa& v = cdsVendaMesa;
    lbMesa->setText(v.descricao_mesa + (v.nro_venda > 0 ? QStringLiteral("  -  Venda %1").arg(v.nro_venda) : QString()));
    lbValorVenda->setText(Moeda(v.valor_venda));
    lbValorTx->setText(Moeda(v.valor_tx));
    lbTotalCouvert->setText(Moeda(v.total_couvert));
    lbTotalVenda->setText(Moeda(v.valor_total_venda));
    lbValorPessoa->setText(Moeda(v.valor_pessoa));
    lbValorPessoaTotal->setText(Moeda(v.valor_pessoa_total));
    lbTotalPago->setText(Moeda(v.total_pago));
    lbValorRestante->setText(Moeda(v.valor_restante));
    lbValorTroco->setText(Moeda(v.valor_troco));
    // Without the blockers the first setValue would run couvertAlterado, which reads all three
    // boxes and would write the old values of the other two over the sale, then call this method
    // again.
    const QSignalBlocker b1(edNroCouvertM), b2(edNroCouvertF), b3(edNroPessoas);
    edNroCouvertM->setValue(v.nro_couvert_m);
    edNroCouvertF->setValue(v.nro_couvert_f);
    edNroPessoas->setValue(v.nro_pessoas);
    // A field being edited is not rewritten, so neither the text nor the cursor changes under the
    // user. The same test guards the fields below.
    if (!edCouvertM->hasFocus())
        edCouvertM->setText(v.couvert_m.paraTextoBrasil(2, false));
    if (!edCouvertF->hasFocus())
        edCouvertF->setText(v.couvert_f.paraTextoBrasil(2, false));
    if (!edDescontoPercent->hasFocus())
        edDescontoPercent->setText(v.desconto_percent.paraTextoBrasil(2, false));
    if (!edDescontoValor->hasFocus())
        edDescontoValor->setText(v.desconto.paraTextoBrasil(2, false));
    if (!edCPF->hasFocus())
        edCPF->setText(v.cpf_cliente);
    if (!edNomeCliente->hasFocus())
        edNomeCliente->setText(v.nome_cliente);
    // The customer's code and name appear only when a registered customer is linked; a name typed
    // by hand stays just in its field.
    lbCliente->setText(v.cli_001.isNull() ? QString() : QStringLiteral("%1 - %2").arg(v.cli_001.toInt()).arg(v.nome_cliente));
}

// Reads the five couvert and people fields together, whichever of them changed, then recalculates.
void TfrmControleMesaFechamento::couvertAlterado()
{
    TVendaMesa& v = cdsVendaMesa;
    v.nro_couvert_m = edNroCouvertM->value();
    v.nro_couvert_f = edNroCouvertF->value();
    v.nro_pessoas = edNroPessoas->value();
    // Pairs each price field with its place in the sale. Text that is not a number, or a negative
    // one, is ignored and the sale keeps its last price.
    for (auto [campo, destino] : {std::pair{edCouvertM, &v.couvert_m}, std::pair{edCouvertF, &v.couvert_f}}) {
        bool ok = false;
        const Decimal d = Decimal::deTextoBrasil(campo->text(), &ok);
        if (ok && d >= Decimal())
            *destino = d.arredondado(2);
    }
    CalculaValorPago(true);
}

void TfrmControleMesaFechamento::ckNaoCobrarTaxaClick()
{
    TVendaMesa& v = cdsVendaMesa;
    // The charge is a tenth of the goods after the discount, without the couvert: 250.00 less
    // 50.00 gives 20.00. With the box ticked, or a type of sale without the charge, it is zero.
    v.valor_tx = b_taxa_adicional && !ckNaoCobrarTaxa->isChecked() ? (v.valor_venda - v.desconto) * Dez() : Decimal();
    // The items carry their own share of the charge, so they are refreshed along with the total.
    mostrarItens();
    CalculaValorPago(true);
}

// Keeps the two forms of the discount in step: 1 derives the amount from the percentage, another
// value derives the percentage from the amount. The base includes the service charge and the
// couvert: with 100.00, 10.00 and 10.00, a discount of 10% is 12.00. Callers must run
// CalculaValorPago afterwards.
void TfrmControleMesaFechamento::aplicaDesconto(int tipo)
{
    TVendaMesa& v = cdsVendaMesa;
    const Decimal base = v.valor_venda + v.valor_tx + v.total_couvert;
    if (tipo == 1)
        v.desconto = valores::ValorDoPercentual(base, v.desconto_percent);
    else
        v.desconto_percent = valores::PercentualDoValor(v.desconto, base, 10);
}

void TfrmControleMesaFechamento::edDescontoPercentExit()
{
    // Takes the percentage typed and derives the amount from it. A discount of 10.00 on 300.00 is
    // 3.333...%, shown as 3,33; leaving the field untouched compares 3.33 with the rounded value,
    // finds them equal and keeps the full precision, so the amount does not drift to 9.99.
    bool ok = false;
    const Decimal digitado = Decimal::deTextoBrasil(edDescontoPercent->text(), &ok);
    if (!ok || digitado < Decimal() || digitado > Decimal(100)) {
        // The field refuses it: back to the value it had.
        edDescontoPercent->setText(cdsVendaMesa.desconto_percent.paraTextoBrasil(2, false));
        return;
    }
    // A percentage worked out from the value is shown rounded; left untouched it keeps its precision.
    if (digitado != cdsVendaMesa.desconto_percent.arredondado(2))
        cdsVendaMesa.desconto_percent = digitado;
    // Without permission for this percentage, the discount amount and the totals stay as they
    // were.
    if (!VerificaLimiteDesconto())
        return;
    aplicaDesconto(1);
    CalculaValorPago(true);
}

// Takes the discount typed in money and derives the percentage. The user's limit is not asked
// here; the payment buttons test the derived percentage before they go on.
void TfrmControleMesaFechamento::edDescontoValorExit()
{
    bool ok = false;
    const Decimal digitado = Decimal::deTextoBrasil(edDescontoValor->text(), &ok);
    // Restores the stored amount when the text is not a number, is negative or exceeds the total
    // the sale had at opening.
    if (!ok || digitado < Decimal() || digitado > m_maxDesconto) {
        edDescontoValor->setText(cdsVendaMesa.desconto.paraTextoBrasil(2, false));
        return;
    }
    cdsVendaMesa.desconto = digitado.arredondado(2);
    aplicaDesconto(2);
    CalculaValorPago(true);
}

// Tells whether the current percentage may be granted, by the user or by someone who authorizes it
// with a password. With a limit of 5 and a discount of 8, a supervisor limited to 10 gives true
// and one limited to 6 gives false. The approval is not kept, so a later call asks again.
bool TfrmControleMesaFechamento::VerificaLimiteDesconto()
{
    // A null limit counts as zero, which lets that user grant no discount at all.
    auto limiteDe = [](int usuario) {
        Decimal limite;
        RetornaValorSQLReal(limite, QStringLiteral("select coalesce(pecentual_desconto, 0) from usuarios where usu_001=:usu"),
                            {}, false, {usuario});
        return limite;
    };
    const Decimal& percentual = cdsVendaMesa.desconto_percent;
    if (percentual <= limiteDe(Projeto.iUsuario))
        return true;
    if (!plat::PerguntarSimNao(QStringLiteral("Atenção"),
                               QStringLiteral("Você ultrapassou o seu limete de desconto, Deseja pedi para quem tem "
                                              "permissão para autorizar?")))
        return false;
    int supervisor = 0;
    // Without the main menu there is no way to ask for the password, so the answer is no.
    if (!frmMenu || !frmMenu->ConfirmacaoSenha(QStringLiteral("b_funcao_garcom"), supervisor))
        return false;
    return percentual <= limiteDe(supervisor);
}

// Turns the payment condition chosen for the sale into a first payment line. An unknown condition,
// or an amount that cannot be read, adds nothing.
void TfrmControleMesaFechamento::carregaCondicaoPagamento(int id_condicao)
{
    plat::Consulta q;
    q.definirSQL(QStringLiteral(
        "select c.id_condicaopagamento, c.descricao, coalesce(c.numero_parcelas, 0) as numero_parcelas, "
        "c.id_formapgto, f.for_002 from condicaopagamento c "
        "left join formapgto f on f.emp_001 = c.id_empresa and f.for_001 = c.id_formapgto "
        "where c.id_condicaopagamento = :id and c.id_empresa = :emp"));
    q.parametro(QStringLiteral("id"), id_condicao);
    q.parametro(QStringLiteral("emp"), Projeto.iEmp);
    q.abrir();
    if (q.vazia())
        return;
    // A single instalment does not count as payment in instalments.
    temParcela = q.inteiro(QStringLiteral("numero_parcelas")) > 1;
    condicaoPagamento = q.inteiro(QStringLiteral("id_condicaopagamento"));
    plat::Decimal valor;
    // The payment field holds what the advances left open, not the sale's total.
    if (!valorDigitado(valor))
        return;
    valorTotalDaVenda = valor;
    // Entered as an on-account payment, which makes insereParcela look up the account of the form.
    insereParcela(q.inteiro(QStringLiteral("id_formapgto")), q.texto(QStringLiteral("for_002")), valor,
                  edNroAutorizacao->text(), false, false, true, false);
}

// ---------------------------------------------------------------------------------------------------
// Payment-form buttons

int TfrmControleMesaFechamento::TagDe(const QObject* o)
{
    // A null object, or one on which the property was never set, gives 0.
    return o ? o->property(kTag).toInt() : 0;
}

// Finds an item by its exact text. Null when there is none, which habilitaItemMenuFPag accepts.
QAction* TfrmControleMesaFechamento::ItemMenu(const QMenu* menu, const QString& legenda)
{
    for (QAction* a : menu->actions())
        if (a->text() == legenda)
            return a;
    return nullptr;
}

// Enables the button and gives it its form in one step, so that a button that pays directly is not
// left enabled without an id. Credit, debit and "Outra" do not use this, because their ids are on
// the menu items.
void TfrmControleMesaFechamento::vincularBotao(QPushButton* botao, int id_formapgto)
{
    botao->setEnabled(true);
    botao->setProperty(kTag, id_formapgto);
}

// A second form of the same brand replaces the first: with credit forms 7 and 9 both marked "V",
// Visa uses 9. The direct buttons do the opposite and keep the first form.
void TfrmControleMesaFechamento::habilitaItemMenuFPag(QAction* menuItem, int id_formapgto)
{
    if (!menuItem)
        return;
    menuItem->setEnabled(true);
    menuItem->setProperty(kTag, id_formapgto);
}

// Rebinds the payment buttons and menus from the database. It clears every earlier binding first,
// so a form no longer returned by the query cannot be chosen through an old id.
void TfrmControleMesaFechamento::carregaPagamentosBotoes()
{
    // The item chosen may be the one running this: the old items go once the event loop is done with
    // them.
    for (QAction* a : pmOutros->actions()) {
        // Taken out of the menu at once, so the new items do not appear beside the old ones. The
        // loop runs over the list returned by actions(), which is a copy and does not change with
        // the removal.
        pmOutros->removeAction(a);
        a->deleteLater();
    }
    for (QMenu* m : {pmCredito, pmDebito})
        for (QAction* a : m->actions()) {
            a->setEnabled(false);
            a->setProperty(kTag, 0);
        }
    for (QPushButton* b : std::as_const(m_botoesPagamento)) {
        b->setEnabled(false);
        b->setProperty(kTag, 0);
    }
    // By key, so that which form binds a button, and the order of "Outra", do not depend on how the
    // server happens to return the rows.
    plat::Consulta q;
    // Leaves out the forms meant for returns. When b_fiado_so_com_conta is set, an on-account form
    // also needs an account to be offered; the other forms are not affected by it.
    q.definirSQL(QStringLiteral("select for_001, for_002, coalesce(sfi_codigo, 0) as sfi_codigo, "
                                "coalesce(bandeira_cartao, '') as bandeira_cartao from formapgto "
                                "where emp_001 = :emp and sit_001 = 4 and not coalesce(b_devolucao, false) "
                                " and (not :so_com_conta or not coalesce(b_fiado, false) or id_conta is not null) "
                                "order by for_001"));
    q.parametro(QStringLiteral("emp"), Projeto.iEmp);
    q.parametro(QStringLiteral("so_com_conta"), b_fiado_so_com_conta);
    q.abrir();
    for (q.primeiro(); !q.fim(); q.proximo()) {
        const int id = q.inteiro(QStringLiteral("for_001"));
        // Brought to the spelling of the brand tables, so " v" is found as "V".
        const QString letra = q.texto(QStringLiteral("bandeira_cartao")).trimmed().toUpper();
        // sfi_codigo decides where a form goes: 1, 2 and 10 to a button that pays directly, 3 and
        // 4 to a brand menu, and the rest to "Outra".
        switch (q.inteiro(QStringLiteral("sfi_codigo"))) {
        case 1:
            // The button was disabled above, so being enabled means that it has a form already.
            // The first one in for_001 order wins: of 1 and 6, the button takes 1.
            if (!btDinheiro->isEnabled())
                vincularBotao(btDinheiro, id);
            break;
        case 2:
            if (!btCheque->isEnabled())
                vincularBotao(btCheque, id);
            break;
        case 3:
            btCredito->setEnabled(true);
            if (!letra.isEmpty() && letra != QLatin1String("D"))
                habilitaItemMenuFPag(ItemMenu(pmCredito, legendaDaLetra(kCredito, letra)), id);
            break;
        case 4:
            btDebito->setEnabled(true);
            if (!letra.isEmpty())
                habilitaItemMenuFPag(ItemMenu(pmDebito, legendaDaLetra(kDebito, letra)), id);
            break;
        case 10:
            if (!btFiado->isEnabled())
                vincularBotao(btFiado, id);
            break;
        default: {
            // Each remaining form gets an item of its own under its registered name, in the order
            // of for_001.
            btOutros->setEnabled(true);
            QAction* a = pmOutros->addAction(q.texto(QStringLiteral("for_002")));
            a->setProperty(kTag, id);
            connect(a, &QAction::triggered, this, [this, a] { plat::ExecutarComando([this, a] { PopupItemClick(a); }); });
            break;
        }
        }
    }
}

// Checks only that the text is a number. Zero and negative amounts pass here and are refused by
// insereParcela.
bool TfrmControleMesaFechamento::valorDigitado(Decimal& valor)
{
    bool ok = false;
    valor = Decimal::deTextoBrasil(edValorPagamento->text(), &ok);
    if (!ok) {
        atencao(QStringLiteral("Valor inválido!"));
        return false;
    }
    return true;
}

// Where the direct buttons and the menu items meet: takes the amount and the authorization number
// from the screen and the form's id from the Tag of whatever was clicked.
void TfrmControleMesaFechamento::adicionarDoBotao(QObject* origem, const QString& descricao, bool dinheiro, bool fiado,
                                                 bool cartao)
{
    Decimal valor;
    if (!valorDigitado(valor))
        return;
    insereParcela(TagDe(origem), descricao, valor, edNroAutorizacao->text(), dinheiro, false, fiado, cartao);
}

void TfrmControleMesaFechamento::btDinheiroClick()
{
    // The discount is checked before each payment, which also covers a discount entered as an
    // amount.
    if (VerificaLimiteDesconto())
        adicionarDoBotao(btDinheiro, sDescricaoDinheiro, true, false, false);
}

void TfrmControleMesaFechamento::btChequeClick()
{
    if (VerificaLimiteDesconto())
        adicionarDoBotao(btCheque, QStringLiteral("Cheque"), false, false, false);
}

void TfrmControleMesaFechamento::btFiadoClick()
{
    // Marked as on account, so insereParcela joins it to an earlier line of the same form and
    // looks up the account of a new one.
    if (VerificaLimiteDesconto())
        adicionarDoBotao(btFiado, sDescricaoFiado, false, true, false);
}

// Opens under the button's lower left corner. popup returns at once; the choice arrives later in
// PopupItemClick.
void TfrmControleMesaFechamento::abrirMenu(QPushButton* botao, QMenu* menu)
{
    menu->popup(botao->mapToGlobal(QPoint(0, botao->height())));
}

void TfrmControleMesaFechamento::btCreditoClick()
{
    // The limit is checked before the menu opens, and PopupItemClick does not repeat it. The other
    // two menu buttons work the same way.
    if (VerificaLimiteDesconto())
        abrirMenu(btCredito, pmCredito);
}

void TfrmControleMesaFechamento::btDebitoClick()
{
    if (VerificaLimiteDesconto())
        abrirMenu(btDebito, pmDebito);
}

void TfrmControleMesaFechamento::btOutrosClick()
{
    if (VerificaLimiteDesconto())
        abrirMenu(btOutros, pmOutros);
}

void TfrmControleMesaFechamento::PopupItemClick(QAction* item)
{
    if (!item)
        return;
    // Taken before the payment is added, because adding it can rebuild the "Outra" menu and
    // discard this item.
    QString descricao = item->text();
    // The brand alone would not tell credit from debit, so the line reads "Crédito Visa" or
    // "Débito Visa". Items of "Outra" keep their own name.
    if (pmCredito->actions().contains(item))
        descricao = QStringLiteral("Crédito ") + descricao;
    else if (pmDebito->actions().contains(item))
        descricao = QStringLiteral("Débito ") + descricao;
    // The same card flag goes with the items of the three menus.
    adicionarDoBotao(item, semAtalho(descricao), false, false, b_itens_menu_cartao);
}

// ---------------------------------------------------------------------------------------------------
// Payment lines

void TfrmControleMesaFechamento::insereParcela(int id_formapgto, const QString& desc_formapgto, const Decimal& valor,
                                               const QString& nro_autorizacao, bool flag_dinheiro, bool flag_antecipado,
                                               bool flag_fiado, bool flag_cartao)
{
    // The amount is rounded before it is tested, so 0.004 becomes 0.00 and is refused.
    const Decimal v = valor.arredondado(2);
    if (v <= Decimal()) {
        atencao(QStringLiteral("Valor inválido!"));
        return;
    }
    // Cash and on-account amounts of one form make one line. Neither goes into an advance line: that
    // one's cash entry was taken when it was received, so an amount added to it would get none.
    auto mesmaForma = [id_formapgto](const TParcelaPagamento& p) { return p.id_formapgto == id_formapgto && !p.antecipado; };
    // Cash of 50.00 followed by 30.00 of the same form ends as one line of 80.00. Cards and
    // cheques get a line each, which keeps every authorization number with its own amount.
    if (flag_dinheiro || flag_fiado) {
        const int existente = cdsParcelasPagamentos->localizar(mesmaForma);
        if (existente >= 0) {
            cdsParcelasPagamentos->somar(existente, v);
            CalculaValorPago(false);
            return;
        }
    }
    TParcelaPagamento p;
    p.id_formapgto = id_formapgto;
    p.desc_formapag = desc_formapgto;
    p.valor = v;
    p.nro_autorizacao = nro_autorizacao;
    p.dinheiro = flag_dinheiro;
    p.antecipado = flag_antecipado;
    p.fiado = flag_fiado;
    // An on-account line keeps the account registered for its form.
    if (flag_fiado)
        RetornaValorSQLInteiro(p.id_conta,
                               QStringLiteral("select id_conta from formapgto where for_001=:forma and emp_001=:emp"), {},
                               false, {id_formapgto, Projeto.iEmp});
    // A card payment the MF-e refuses never enters the list.
    if (flag_cartao && utiliza_sat)
        anunciarPagamentoMFe(v);
    // The line is added after the announcement, so a refusal aborts with the list and the totals
    // unchanged.
    cdsParcelasPagamentos->adicionar(p);
    DefinirUltimaFormaPagamento(id_formapgto);
    CalculaValorPago(false);
}

// Announces a card payment before it is accepted in the sale. It returns normally when the payment
// is accepted or MF-e is not in use; otherwise it tells the cashier and aborts, which also ends
// insereParcela.
void TfrmControleMesaFechamento::anunciarPagamentoMFe(const Decimal& valor)
{
    std::unique_ptr<INotaFiscalPagamento> nota = CriarNotaFiscalPagamento();
    if (!nota || !nota->UtilizaMFe())
        return;
    // The new identifier's place; it stays only when the payment is accepted.
    IdPagamentos.append(0);
    QString erro;
    // A refusal by return value and a failure by exception both become a text in erro, so the
    // undoing below is written once.
    try {
        // The announcement row names its sale by the sale's key (the one its reference and the fiscal
        // answer go by), not by the number shown to users, which may be another sale's key.
        if (!nota->EnviarPagamento(cdsVendaMesa.valor_total_venda, valor, Projeto.iEmp, cdsVendaMesa.id_venda,
                                   IdPagamentos))
            erro = QStringLiteral("Desculpe, o pagamento não pode ser processado. Verifique os valores de pagamento.");
    } catch (const std::exception& e) {
        erro = QString::fromUtf8(e.what());
    }
    if (erro.isEmpty())
        return;
    // Takes back the place reserved above, leaving only the identifiers of accepted payments.
    IdPagamentos.removeLast();
    // The object is released before the cashier is told, not held while the message is on the
    // screen.
    nota.reset();
    // The cashier is told in words and tries again; this is no fault of the program.
    atencao(erro, plat::Icone::Erro);
    plat::Abort();
}

// Removes a payment line after confirmation. The grid shows the model directly, so the row clicked
// is the index of the line.
void TfrmControleMesaFechamento::excluirParcela(int linha)
{
    if (linha < 0 || linha >= cdsParcelasPagamentos->quantidade())
        return;
    // An advance was received before this closing, so its line cannot be dropped here.
    if (cdsParcelasPagamentos->linha(linha).antecipado) {
        atencao(QStringLiteral("Não é possível excluir um pagamento antecipado!"));
        return;
    }
    if (!plat::PerguntarSimNao(QStringLiteral("Atenção"), QStringLiteral("Deseja exluir o registro?")))
        return;
    cdsParcelasPagamentos->remover(linha);
    // Recalculating also enables the payment buttons again when an amount is left to pay.
    CalculaValorPago(false);
}

// ---------------------------------------------------------------------------------------------------
// Customer and CPF

void TfrmControleMesaFechamento::btClientesClick()
{
    // A null key and a key of 0 both mean that there is no customer.
    if (cdsVendaMesa.cli_001.isNull() || cdsVendaMesa.cli_001.toInt() == 0) {
        buscarCliente();
        return;
    }
    // Opens upwards: the negative offset is the menu's own height, so its lower edge meets the top
    // of the button.
    pmClientes->popup(btClientes->mapToGlobal(QPoint(0, -pmClientes->sizeHint().height())));
}

void TfrmControleMesaFechamento::Alterar1Click()
{
    buscarCliente();
}

void TfrmControleMesaFechamento::Remover1Click()
{
    // A null key unlinks the customer and clears the name.
    definirCliente(QVariant());
}

void TfrmControleMesaFechamento::buscarCliente()
{
    // Lets the user pick a customer of the company. The value returned goes to definirCliente as
    // the customer's key, so the search has to return cli_001.
    auto busca = TfrmBuscaRegistro::CreateForm(
        this, QStringLiteral(" select cli_001, cli_002, cli_012, saldo_atual, limite_credito, fn_situacoes(sit_001) from clientes "),
        {0, 1, 2, 3, 4},
        {QStringLiteral("Código"), QStringLiteral("Cliente"), QStringLiteral("Telefone 1"), QStringLiteral("Saldo Atual"),
         QStringLiteral("Limite Crédito"), QStringLiteral("Status")},
        0, 1, QStringLiteral("sit_001=4 and emp_001=:id_empresa"), 800, 500, modo_touch, QStringLiteral("cli_002"), false);
    plat::ExecModal(busca.get());
    // Another way of leaving the search keeps the current customer.
    if (busca->Tag == 1)
        definirCliente(busca->valor_retorno);
}

// Links or unlinks the customer and brings the name into line with it. A name typed by hand before
// is replaced.
void TfrmControleMesaFechamento::definirCliente(const QVariant& cli_001)
{
    TVendaMesa& v = cdsVendaMesa;
    // Stored as an integer or as null, never as the raw type the search returned, because the
    // other methods test this field with isNull and toInt.
    v.cli_001 = cli_001.isNull() ? QVariant() : QVariant(plat::VariantInteiro(cli_001));
    // Cleared before the lookup, so unlinking leaves no earlier name behind.
    v.nome_cliente.clear();
    if (!v.cli_001.isNull())
        RetornaValorSQLTexto(v.nome_cliente, QStringLiteral("select cli_002 from clientes where cli_001=:cli and emp_001=:emp"),
                             {}, false, {v.cli_001, Projeto.iEmp});
    // Written directly because mostrarTotais skips the field while it has focus.
    edNomeCliente->setText(v.nome_cliente);
    mostrarTotais();
}

// Stores the document and only warns when it is neither a valid CPF nor a valid CNPJ; the text is
// not refused.
void TfrmControleMesaFechamento::edCPFChange(const QString& texto)
{
    cdsVendaMesa.cpf_cliente = texto;
    if (!CPFValido(texto) && !CNPJValido(texto))
        atencao(QStringLiteral("CPF/CNPJ inválido"));
}

// ---------------------------------------------------------------------------------------------------
// Confirm, cancel, keys

void TfrmControleMesaFechamento::btCancelaClick()
{
    // Tells the caller that the closing was not confirmed. It is set before the dialog ends.
    Tag = 0;
    reject();
}

void TfrmControleMesaFechamento::FormShow()
{
    // A new showing starts with no announced card payments.
    IdPagamentos.clear();
    // The keypad widens the screen by its own width; without it the screen keeps its minimum width.
    QSize tamanho = pnTecladoNumerico ? QSize(minimumWidth() + apoio::TTecladoNumerico::Largura + 6, minimumHeight())
                                      : minimumSize();
    // On a narrow screen the fields give up the room the keypad needs rather than leave the screen.
    if (const QScreen* tela = screen())
        tamanho = tamanho.boundedTo(tela->availableGeometry().size()).expandedTo(minimumSize());
    // The limit to the screen is applied before the minimum, so the minimum wins: with 900 pixels
    // available the width is still 980.
    resize(tamanho);
    // Sets the focus that CalculaValorPago skipped while the window was not visible, with the
    // amount selected so that typing replaces it.
    edValorPagamento->setFocus();
    edValorPagamento->selectAll();
    m_mostrado = true;
}

// Gives Enter and Esc their meaning on this screen. True means the key was handled here; false
// leaves it to the widget.
bool TfrmControleMesaFechamento::FormKeyDown(QWidget* campo, QKeyEvent* e)
{
    const int tecla = e->key();
    if (tecla == Qt::Key_Escape) {
        // Esc belongs to the keypad, never to closing the screen.
        if (pnTecladoNumerico)
            pnTecladoNumerico->hide();
        // Consumed without a keypad too, since a Qt dialog would otherwise close on Esc.
        return true;
    }
    if (tecla != Qt::Key_Return && tecla != Qt::Key_Enter)
        return false;
    // Enter on the amount moves to "Dinheiro" while something is owed and to "Confirma" when
    // nothing is. It only moves the focus, so a second Enter is needed to press the button.
    if (campo == edValorPagamento) {
        QPushButton* destino = cdsVendaMesa.valor_restante.ehZero() ? btConfirma : btDinheiro;
        // A disabled or hidden button gets no focus, but the key is still consumed.
        if (destino->isEnabled() && destino->isVisible())
            destino->setFocus();
        return true;
    }
    // Left to the button itself, so that Enter presses it instead of moving on.
    if (qobject_cast<QPushButton*>(campo))
        return false;
    // In the other fields Enter works as a move to the next field.
    apoio::FocarProximoCampo(this);
    return true;
}

}  // namespace fechamento
