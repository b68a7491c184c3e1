/*
 * Carries a product from the code edit to a saved sale line. Leaving the code edit runs
 * edCodProdutoExit, which opens a sale when none is open, resolves the text through buscar or the
 * search dialog, and leaves the product in qrBuscaItem with b_flag_busca_valida set. Enter then
 * walks the quantity, price and note edits, and in the note AdicionarItem validates them, passes
 * the item to gravarItem and reloads. RecarregarVenda brings the sale back to the list, the labels
 * and the enabled state of the actions, so a change to the sale has to be followed by it.
 */
#include "frmVendaBalcao.h"

#include "BuscaProdutoLancamento.h"
#include "ApoioFormularios.h"
#include "AvisoProducao.h"
#include "ConfigArquivo.h"
#include "ControleDelivery.h"
#include "PostagensVenda.h"
#include "Projeto.h"
#include "RotinasBanco.h"
#include "Utilitarios.h"
#include "frmMenu.h"
#include "frmVendaBalcaoTouch.h"
#include "frmVendaSelecaoPreco.h"
#include "frmVendaSelecaoTamanho.h"

#include <VOZaBAL.h>

#include <Abortar.h>
#include <Mensagens.h>
#include <PastaPrograma.h>
#include <Sql.h>

#include <QAction>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <Formatos.h>

using plat::Decimal;

// The order matters: criarAcoes appends its button bar to the layout montarTela creates, and
// RecarregarVenda writes to the labels of the one and the actions of the other. The terminal's
// open sale is looked for before that reload, so the list starts with its items.
TfrmVendaBalcao::TfrmVendaBalcao(QWidget* Sender) : TTelaBalcao(Sender)
{
    setObjectName(QStringLiteral("frmVendaBalcao"));
    setWindowTitle(QStringLiteral("Venda Balcão"));
    montarTela();
    criarAcoes();
    continuarVendaDoTerminal();
    // Typing a price needs both the configuration and the user's own permission; buscar can still
    // open the edit for a product that requires a price.
    edValor->setEnabled(cfg.bAlteraValorUnitarioItem && bAlteraValorUnitarioItemUsuario);
    b_flag_busca_valida = false;
    RecarregarVenda();
}

TfrmVendaBalcao::~TfrmVendaBalcao() = default;

void TfrmVendaBalcao::montarTela()
{
    auto* layout = new QVBoxLayout(this);
    avisoProducao = new TAvisoProducao(this);
    layout->addWidget(avisoProducao);
    auto* entrada = new QGridLayout;
    auto edicao = [this](const char* nome) { return apoio::NovoNomeado<QLineEdit>(this, nome); };
    edCodProduto = edicao("edCodProduto");
    edQuantidade = edicao("edQuantidade");
    edValor = edicao("edValor");
    edObservacaoItem = edicao("edObservacaoItem");
    edObservacaoItem->setMaxLength(balcao::TamanhoObservacao);
    // Quantities work with three decimal places and prices with two, the same precision
    // edCodProdutoExit uses when it fills these edits.
    edQuantidade->setValidator(new apoio::TValidadorDecimal(3, std::nullopt, edQuantidade));
    edValor->setValidator(new apoio::TValidadorDecimal(2, std::nullopt, edValor));
    auto* btBusca = new QPushButton(QStringLiteral("..."), this);
    // Without a focus policy the click leaves the focus in the code edit, so editingFinished does
    // not fire and the text typed so far is still there for the search. The handler reads
    // acPesquisarItem at the click, because criarAcoes assigns it after this method has run.
    btBusca->setFocusPolicy(Qt::NoFocus);
    connect(btBusca, &QPushButton::clicked, this, [this] { acPesquisarItem->trigger(); });
    lbDescricao = new QLabel(this);
    lbDescricao->setObjectName(QStringLiteral("lbDescricao"));
    lbValorItem = new QLabel(this);
    lbValorItem->setObjectName(QStringLiteral("lbValorItem"));
    entrada->addWidget(new QLabel(QStringLiteral("Produto"), this), 0, 0);
    entrada->addWidget(edCodProduto, 1, 0);
    entrada->addWidget(btBusca, 1, 1);
    entrada->addWidget(new QLabel(QStringLiteral("Quantidade"), this), 0, 2);
    entrada->addWidget(edQuantidade, 1, 2);
    entrada->addWidget(new QLabel(QStringLiteral("Valor Unit."), this), 0, 3);
    entrada->addWidget(edValor, 1, 3);
    entrada->addWidget(lbDescricao, 2, 0, 1, 3);
    entrada->addWidget(lbValorItem, 2, 3);
    entrada->addWidget(new QLabel(QStringLiteral("Observação"), this), 3, 0);
    entrada->addWidget(edObservacaoItem, 4, 0, 1, 4);
    layout->addLayout(entrada);
    setTabOrder(edCodProduto, edQuantidade);
    setTabOrder(edQuantidade, edValor);
    setTabOrder(edValor, edObservacaoItem);
    // QLineEdit emits editingFinished on Enter and also when it loses the focus, so a code is
    // looked up whether the operator leaves by key or by mouse.
    connect(edCodProduto, &QLineEdit::editingFinished, this,
            [this] { plat::ExecutarComando([this] { edCodProdutoExit(); }); });

    grdItens = new QTreeWidget(this);
    grdItens->setObjectName(QStringLiteral("grdItens"));
    grdItens->setColumnCount(5);
    grdItens->setHeaderLabels({QStringLiteral("Item"), QStringLiteral("Produto"), QStringLiteral("Qtde."),
                               QStringLiteral("Valor Unit."), QStringLiteral("Valor Total")});
    // The list never takes the keyboard focus, so a click on a row does not leave the entry edits
    // and set off a product lookup.
    grdItens->setFocusPolicy(Qt::NoFocus);
    grdItens->header()->setSectionResizeMode(1, QHeaderView::Stretch);
    layout->addWidget(grdItens, 1);

    auto* dados = new QGroupBox(QStringLiteral("Dados da venda"), this);
    auto* g = new QGridLayout(dados);
    auto valor = [dados](const char* nome) { return apoio::NovoNomeado<QLabel>(dados, nome); };
    lbNroVenda = valor("lbNroVenda");
    lbTotal = valor("lbTotal");
    lbCliente = valor("lbCliente");
    lbCPF = valor("lbCPF");
    lbVendedor = valor("lbVendedor");
    g->addWidget(new QLabel(QStringLiteral("Painel de senha:"), dados), 0, 0);
    g->addWidget(lbNroVenda, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("Total:"), dados), 1, 0);
    g->addWidget(lbTotal, 1, 1);
    g->addWidget(new QLabel(QStringLiteral("Cliente: "), dados), 2, 0);
    g->addWidget(lbCliente, 2, 1);
    g->addWidget(new QLabel(QStringLiteral("CPF:"), dados), 3, 0);
    g->addWidget(lbCPF, 3, 1);
    g->addWidget(new QLabel(QStringLiteral("Vendedor:"), dados), 4, 0);
    g->addWidget(lbVendedor, 4, 1);
    layout->addWidget(dados);
    // Keys reach FormKeyDown together with the field they were meant for; it returns true for
    // those it has dealt with.
    m_teclas = new apoio::TTeclasJanela(this, [this](QWidget* campo, QKeyEvent* e) { return FormKeyDown(campo, e); });
    resize(1000, 680);
}

// Builds the actions from one table, with a button for those that ask for it. acPesquisarItem has
// no handler there because its result decides what happens next; it is connected after the loop.
void TfrmVendaBalcao::criarAcoes()
{
    struct Def {
        QAction** acao;
        const char* nome;
        const char* legenda;
        QKeySequence tecla;
        bool botao;
        void (TfrmVendaBalcao::*executar)();
    };
    const Def defs[] = {
        {&acAberturaVenda, "acAberturaVenda", "Abertura [F1]", {}, true, &TfrmVendaBalcao::acAberturaVendaExecute},
        {&acPesquisarItem, "acPesquisarItem", "Inserir item [F2]", QKeySequence(Qt::Key_F2), true, nullptr},
        {&acCancelaItem, "acCancelaItem", "Cancelar item [F3]", QKeySequence(Qt::Key_F3), true, &TfrmVendaBalcao::acCancelaItemExecute},
        {&acAbreBuscaCliente, "acAbreBuscaCliente", "Cliente/CPF [F4]", QKeySequence(Qt::Key_F4), true, &TfrmVendaBalcao::acAbreBuscaClienteExecute},
        {&acFecharVenda, "acFecharVenda", "&Finalizar venda [F6]", QKeySequence(Qt::Key_F6), true, &TfrmVendaBalcao::acFecharVendaExecute},
        {&acConsultarProduto, "acConsultarProduto", "Consultar Produto [F7]", QKeySequence(Qt::Key_F7), true, &TfrmVendaBalcao::acConsultarProdutoExecute},
        {&acCancelarVenda, "acCancelarVenda", "Cancelar venda [F8]", QKeySequence(Qt::Key_F8), true, &TfrmVendaBalcao::acCancelarVendaExecute},
        {&acInsereProdutoFracionado, "acInsereProdutoFracionado", "Inserir Fracionado [F11]", QKeySequence(Qt::Key_F11), true, &TfrmVendaBalcao::acInsereProdutoFracionadoExecute},
        {&acDescontoItem, "acDescontoItem", "Desconto no item [Ctrl+D]", QKeySequence(Qt::CTRL | Qt::Key_D), true, &TfrmVendaBalcao::acDescontoItemExecute},
        {&acObservacaoItem, "acObservacaoItem", "Obs. no item [Ctrl+S]", QKeySequence(Qt::CTRL | Qt::Key_S), true, &TfrmVendaBalcao::acObservacaoItemExecute},
        {&acOpcionaisItem, "acOpcionaisItem", "Opcionais [Ctrl+O]", QKeySequence(Qt::CTRL | Qt::Key_O), true, &TfrmVendaBalcao::acOpcionaisItemExecute},
        {&acAbreGaveta, "acAbreGaveta", "Abrir gaveta", QKeySequence(Qt::CTRL | Qt::Key_G), false, &TfrmVendaBalcao::acAbreGavetaExecute},
        {&acPdv, "acPdv", "Buscar Venda", {}, true, &TfrmVendaBalcao::acPdvExecute},
        {&acDelivery, "acDelivery", "Delivery", {}, true, &TfrmVendaBalcao::acDeliveryExecute},
        {&acMenu, "acMenu", "Salvar Venda", {}, true, &TfrmVendaBalcao::acMenuExecute},
    };
    auto* barra = new QGridLayout;
    int n = 0;
    for (const Def& d : defs) {
        // The member pointer is copied into the lambda because the table is local and is gone by
        // the time the action is triggered.
        QAction* a = telabalcao::CriarAcao(this, d.nome, QString::fromUtf8(d.legenda), d.tecla,
                                           d.executar ? std::function<void()>([this, f = d.executar] { (this->*f)(); })
                                                      : std::function<void()>());
        *d.acao = a;
        if (d.botao) {
            auto* b = new QPushButton(a->text(), this);
            // The button takes the action's name with its first two letters replaced:
            // acFecharVenda gives btFecharVenda.
            b->setObjectName(QStringLiteral("bt") + QString::fromLatin1(d.nome).mid(2));
            b->setFocusPolicy(Qt::NoFocus);
            // In a dialog an auto-default button can be pressed by Enter, which here belongs to
            // the entry fields.
            b->setAutoDefault(false);
            connect(b, &QPushButton::clicked, a, &QAction::trigger);
            // ValidaAcoesVenda switches the actions alone; this connection makes the buttons
            // follow.
            connect(a, &QAction::enabledChanged, b, &QPushButton::setEnabled);
            // Six buttons to a row: the ninth has n = 8 and lands in row 1, column 2.
            barra->addWidget(b, n / 6, n % 6);
            ++n;
        }
    }
    // A product chosen in the search is entered as if its code had been typed.
    connect(acPesquisarItem, &QAction::triggered, this, [this] {
        plat::ExecutarComando([this] {
            if (acPesquisarItemExecute())
                edCodProdutoExit();
        });
    });
    auto* sair = new QPushButton(QStringLiteral("Sair"), this);
    sair->setObjectName(QStringLiteral("btSair"));
    sair->setFocusPolicy(Qt::NoFocus);
    sair->setAutoDefault(false);
    connect(sair, &QPushButton::clicked, this, [this] { plat::ExecutarComando([this] { Sair(); }); });
    // The divisor is 8 here, not 6. The table yields 14 buttons, so n = 14 gives row 1, column 6,
    // the free place right after the six buttons of the second row. Adding or removing a button
    // moves this one too, so check that the place is still free.
    barra->addWidget(sair, n / 8, n % 8);
    static_cast<QVBoxLayout*>(layout())->addLayout(barra);
}

void TfrmVendaBalcao::FormShow()
{
    const QString fundo = plat::CaminhoPrograma(QStringLiteral("imagens/fundoVenda1.png"));
    // The background is optional: without the image the screen keeps its normal style.
    if (QFile::exists(fundo))
        setStyleSheet(QStringLiteral("TfrmVendaBalcao { border-image: url(%1); }").arg(fundo));
    edCodProduto->setFocus(Qt::OtherFocusReason);
}

// ---- state ----------------------------------------------------------------------------------------

void TfrmVendaBalcao::RecarregarVenda()
{
    // Reads first, then shows: mostrar and ValidaAcoesVenda work from the fields lerVenda fills.
    // The sum of the lines is kept in total_itens, while the total label shows total_venda.
    lerVenda();
    if (qrVenda) {
        Decimal itens;
        for (const auto& i : qrVendaItem)
            itens = itens + i.valor_total;
        qrVenda->total_itens = itens;
    }
    mostrar();
    ValidaAcoesVenda();
}

// Rebuilds the whole list from memory without querying. The first column counts the rows shown and
// is not nro_item: lines numbered 1 and 3 appear as 1 and 2.
void TfrmVendaBalcao::mostrar()
{
    grdItens->clear();
    int ordem = 0;
    for (const auto& i : qrVendaItem) {
        auto* linha = new QTreeWidgetItem(grdItens, {QString::number(++ordem), i.descricao_item,
                                                     i.qtdevenda.paraTextoBrasil(3), plat::DinheiroTexto(i.vlrvenda),
                                                     plat::DinheiroTexto(i.valor_total)});
        // A line with a discount is painted red across its five columns.
        if (!i.desconto.ehZero())
            for (int c = 0; c < 5; ++c)
                linha->setForeground(c, QBrush(Qt::red));
        // Add-ons become child rows of the line with the same nro_item; one without a value shows
        // an empty price instead of zero.
        for (const auto& d : qrVendaItemOpcional)
            if (d.nro_item == i.nro_item)
                new QTreeWidgetItem(linha, {QString(), d.texto, QString(), QString(),
                                            d.valor ? plat::DinheiroTexto(*d.valor) : QString()});
    }
    grdItens->expandAll();
    lbNroVenda->setText(qrVenda ? QString::number(qrVenda->nro_venda) : QString());
    lbTotal->setText(qrVenda ? plat::DinheiroTexto(qrVenda->total_venda) : QString());
    lbCliente->setText(qrVenda ? qrVenda->nome_cliente : QString());
    lbCPF->setText(qrVenda ? qrVenda->cpf_cliente : QString());
    lbVendedor->setText(qrVenda ? qrVenda->nome_vendedor : QString());
}

// Sets the actions from the sale in memory, where no sale counts the same as one that is not open.
// Call it after qrVenda changes, as RecarregarVenda does.
void TfrmVendaBalcao::ValidaAcoesVenda()
{
    const bool aberta = qrVenda && qrVenda->aberta();
    acAberturaVenda->setEnabled(!aberta);
    for (QAction* a : {acFecharVenda, acCancelarVenda, acCancelaItem, acDescontoItem, acObservacaoItem,
                       acAbreBuscaCliente, acOpcionaisItem})
        a->setEnabled(aberta);
    // Searching stays possible without a sale because edCodProdutoExit opens one before the chosen
    // product is looked up.
    acPesquisarItem->setEnabled(true);
    acInsereProdutoFracionado->setEnabled(true);
}

// Returns the entry to its starting state after an item was added or a weighing failed. The code
// edit is emptied before it gets the focus, and edCodProdutoExit ignores an empty code.
void TfrmVendaBalcao::limparEntrada()
{
    qrBuscaItem.reset();
    b_flag_busca_valida = false;
    edCodProduto->clear();
    edQuantidade->clear();
    edObservacaoItem->clear();
    edValor->clear();
    lbDescricao->clear();
    lbValorItem->clear();
    // Undoes what buscar set for one product: the quantity locked by the scale and the price
    // opened because the product requires it.
    edQuantidade->setEnabled(true);
    edValor->setEnabled(cfg.bAlteraValorUnitarioItem && bAlteraValorUnitarioItemUsuario);
    edCodProduto->setFocus();
}

// ---- product entry --------------------------------------------------------------------------------

bool TfrmVendaBalcao::buscar(const balcao::TEntrada& entrada)
{
    // qrVenda is dereferenced here, so a sale must exist; edCodProdutoExit sees to that before it
    // calls. Returns false when nothing is found, leaving qrBuscaItem empty.
    qrBuscaItem = buscaproduto::BuscarProduto(entrada.codigo, Projeto.iEmp, qrVenda->id_venda);
    if (!qrBuscaItem)
        return false;
    buscaproduto::TProdutoBusca& p = *qrBuscaItem;
    p.quantidade = entrada.quantidade;

    edValor->setEnabled((cfg.bAlteraValorUnitarioItem && bAlteraValorUnitarioItemUsuario) || p.b_exige_alterar_preco_venda);
    edQuantidade->setEnabled(true);
    // Accepting the dialog replaces the product's price; closing it any other way keeps the price
    // found.
    if (cfg.bUilizaPrecoPrazo) {
        TfrmVendaSelecaoPreco dlg(this, p.id_material);
        if (plat::ExecModal(&dlg) == QDialog::Accepted && dlg.Tag == 1)
            p.valor_unit = dlg.valor;
    }
    if (p.b_venda_tamanho) {
        QString tamanho;
        if (SelecionarTamanho(this, p.id_material, tamanho))
            buscaproduto::AplicarTamanho(p, tamanho);
    }
    if (p.b_peso_balanca) {
        // The weight read from the scale replaces a typed quantity, and the edit is locked so it
        // cannot be changed by hand afterwards.
        if (cfg.bUtilizaBalanca && VOZaBAL1) {
            edQuantidade->setEnabled(false);
            p.quantidade = buscaproduto::Pesar(*VOZaBAL1, cfg.iTimeOutBalanca, p.tara_balanca);
            // A weight of zero or less ends the whole entry: the fields are emptied and Abort
            // leaves edCodProdutoExit as well, so no product is left waiting.
            if (p.quantidade.sinal() <= 0) {
                limparEntrada();
                plat::Abort();
            }
        } else {
            // Without a scale the quantity is typed.
            p.quantidade = Decimal(1);
        }
    } else if (entrada.tipo == balcao::TEntrada::Tipo::Etiqueta) {
        // What a label carries is turned into a quantity according to the product's unit, which is
        // known only once the product was found.
        p.quantidade = buscaproduto::QuantidadeEtiqueta(entrada.quantidade, p.unidade);
    }
    return true;
}

void TfrmVendaBalcao::edCodProdutoExit()
{
    // The search or the message that this opens takes the focus from the code edit, which would
    // report leaving it again and open a second one over the first.
    if (m_saindoDoCodigo)
        return;
    // The guard is restored on every way out, including an exception from recusar or Abort; left
    // set, it would make the screen ignore all later codes.
    const QScopedValueRollback<bool> saindo(m_saindoDoCodigo, true);
    const QString texto = edCodProduto->text().trimmed();
    if (texto.isEmpty())
        return;
    // The sale comes before the lookup because buscar passes its id_venda to the product query.
    if (!qrVenda || !qrVenda->aberta())
        NovoRegistro();
    balcao::TEntrada entrada = balcao::ValidaInsercaoProduto(texto, cfg.etiqueta);
    if (entrada.tipo == balcao::TEntrada::Tipo::Invalido) {
        qrBuscaItem.reset();
        b_flag_busca_valida = false;
        recusar(balcao::MensagemEntradaInvalida(), edCodProduto);
    }
    if (!buscar(entrada)) {
        // The search opens on what was typed.
        if (!acPesquisarItemExecute())
            return;
        // The chosen product replaces the code but the typed quantity stays. The type becomes a
        // plain code, so buscar no longer converts that quantity as a label's.
        entrada.codigo = edCodProduto->text().trimmed();
        entrada.tipo = balcao::TEntrada::Tipo::Codigo;
        if (!buscar(entrada))
            return;
    }
    // Set once the product is complete; until then Enter in the quantity or price sends the
    // operator back to the code.
    b_flag_busca_valida = true;
    const buscaproduto::TProdutoBusca& p = *qrBuscaItem;
    lbDescricao->setText(p.descricao);
    edQuantidade->setText(p.quantidade.paraTextoBrasil(3, false));
    edValor->setText(p.valor_unit ? p.valor_unit->paraTextoBrasil(2, false) : QString());
    lbValorItem->setText(plat::DinheiroTexto(p.valor_total()));
    // The first editable field gets the focus: quantity, else price, else the note. A product
    // weighed on the scale with a fixed price therefore goes straight to the note.
    QLineEdit* foco = edQuantidade->isEnabled() ? edQuantidade : (edValor->isEnabled() ? edValor : edObservacaoItem);
    foco->setFocus();
    foco->selectAll();
}

// Opens the product search and puts the chosen code in the code edit. It does not look the product
// up: on true the caller goes on with the new code, on false the edit keeps its text.
bool TfrmVendaBalcao::acPesquisarItemExecute()
{
    edCodProduto->setFocus();
    const QString termo = edCodProduto->text().trimmed().toUpper();
    QList<int> visiveis = {1, 2, 3, 4, 5};
    // The sixth column is listed only when the search starts from typed text.
    if (!termo.isEmpty())
        visiveis << 6;
    auto busca = TfrmBuscaRegistro::CreateForm(
        this, TBuscaProdutoLancamento::SqlPesquisaProduto(), visiveis,
        {QStringLiteral("Código"), QStringLiteral("GTIN"), QStringLiteral("Produto"), QStringLiteral("Categoria"),
         QStringLiteral("Unidade"), QStringLiteral("Preço")},
        1, 1, TBuscaProdutoLancamento::FiltroPesquisaProduto(), 800, 500, false, QString(), true);
    if (!termo.isEmpty()) {
        // The search runs before the dialog is shown, so it opens with the results for the typed
        // text.
        busca->edBusca->setText(termo);
        busca->btPesquisarClick();
    }
    const bool escolhido = plat::ExecModal(busca.get()) == QDialog::Accepted && busca->Tag == 1;
    activateWindow();
    if (!escolhido)
        return false;
    edCodProduto->setText(plat::VariantTexto(busca->valor_retorno));
    return true;
}

// Turns the entry into a sale line. The refusals below have to leave the method, since the code
// after them uses the price without testing it again.
void TfrmVendaBalcao::AdicionarItem()
{
    if (!qrVenda)
        return;
    if (!qrVenda->aberta())
        recusar(QStringLiteral("A venda não encontra-se aberta!"));
    if (!qrBuscaItem) {
        edCodProduto->setFocus();
        return;
    }
    buscaproduto::TProdutoBusca& p = *qrBuscaItem;
    bool ok = false;
    // Text that is not a number reaches ValidarQuantidade as an absent value, so it is not
    // mistaken for a typed zero.
    const Decimal q = Decimal::deTextoBrasil(edQuantidade->text().trimmed(), &ok);
    const QString msgQ = balcao::ValidarQuantidade(ok ? std::optional<Decimal>(q) : std::nullopt);
    if (!msgQ.isEmpty())
        recusar(msgQ, edQuantidade);
    // The text of the price edit counts only while the edit is enabled; otherwise the product's
    // own price is used.
    std::optional<Decimal> v = p.valor_unit;
    if (edValor->isEnabled()) {
        const Decimal digitado = Decimal::deTextoBrasil(edValor->text().trimmed(), &ok);
        v = ok ? std::optional<Decimal>(digitado) : std::nullopt;
    }
    const QString msgV = balcao::ValidarValorUnitario(v);
    // A locked price edit cannot take the focus, so the operator is sent back to the code.
    if (!msgV.isEmpty())
        recusar(msgV, edValor->isEnabled() ? edValor : edCodProduto);

    balcao::TItem item;
    item.id_material = p.id_material;
    item.quantidade = q;
    item.valor_unit = *v;
    // The line total is rounded to cents once, after multiplying: 0,355 at 28,90 is 10,2595 and is
    // stored as 10,26.
    item.valor_total = (q * *v).arredondado(2);
    item.tamanho = p.tamanho_padrao;
    item.b_venda_tamanho = p.b_venda_tamanho;
    item.observacao = edObservacaoItem->text();
    item.cod_impressora = p.cod_impressora;
    item.id_categoria = p.id_categoria;
    // The entry is emptied only after the item was written and the sale reloaded; a failure while
    // writing leaves the typed values on screen.
    gravarItem(item);
    RecarregarVenda();
    limparEntrada();
    perguntarClienteNoPrimeiroItem();
}

// ---- parking, resuming and the rest ---------------------------------------------------------------

void TfrmVendaBalcao::acMenuExecute()
{
    estacionarVenda();
}

void TfrmVendaBalcao::acPdvExecute()
{
    retomarVenda();
}

// A lookup to read prices and units: the result of the dialog is ignored and neither the entry nor
// the sale changes.
void TfrmVendaBalcao::acConsultarProdutoExecute()
{
    auto busca = TfrmBuscaRegistro::CreateForm(
        this,
        QStringLiteral(" SELECT MAT.MAT_001,  MAT.MAT_004,  MAT.MAT_003,  CAT.CAT_002,  UNI.UNI_002,  MAT.MAT_008  FROM MATERIAIS MAT "
                       " LEFT OUTER JOIN UNIDADES UNI ON (UNI.EMP_001 = MAT.EMP_001) AND (UNI.UNI_001 = MAT.UNI_001) "
                       " LEFT OUTER JOIN CATEGORIA CAT ON (CAT.EMP_001 = MAT.EMP_001) AND (CAT.CAT_001 = MAT.CAT_001)"),
        {1, 2, 3, 4, 5},
        {QStringLiteral("Código"), QStringLiteral("Produto"), QStringLiteral("Categoria"), QStringLiteral("Unidade"),
         QStringLiteral("Preço")},
        1, 1, TBuscaProdutoLancamento::FiltroPesquisaProduto(), 800, 500, false, QString(), true);
    plat::ExecModal(busca.get());
}

void TfrmVendaBalcao::acDeliveryExecute()
{
    // Without a delivery control the command does nothing.
    if (IControleDelivery* d = ControleDelivery())
        d->Abrir(this, QStringLiteral("D"));
}

// Escape leaves the screen, Enter moves the entry forward, and false lets other keys reach the
// field as usual.
bool TfrmVendaBalcao::FormKeyDown(QWidget* campo, QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape) {
        plat::ExecutarComando([this] { Sair(); });
        return true;
    }
    if (e->key() != Qt::Key_Return && e->key() != Qt::Key_Enter)
        return false;
    if (campo == edObservacaoItem) {
        plat::ExecutarComando([this] { AdicionarItem(); });
        return true;
    }
    if (campo == edQuantidade || campo == edValor) {
        // Enter moves on only with a found product and an open sale. The typed quantity is copied
        // to the product first so that the item total shown follows it; unreadable text leaves the
        // previous quantity.
        if (b_flag_busca_valida && qrBuscaItem && qrVenda && qrVenda->aberta()) {
            bool ok = false;
            const Decimal q = Decimal::deTextoBrasil(edQuantidade->text().trimmed(), &ok);
            if (ok && qrBuscaItem)
                qrBuscaItem->quantidade = q;
            lbValorItem->setText(plat::DinheiroTexto(qrBuscaItem->valor_total()));
            apoio::FocarProximoCampo(this);
        } else {
            edCodProduto->setFocus();
        }
        return true;
    }
    apoio::FocarProximoCampo(this);
    return true;
}

// ---- the counter command --------------------------------------------------------------------------

void ExecutarVendaBalcao(QWidget* owner)
{
    // Without the main menu the settings path is empty and the reading falls back on its default,
    // false, which gives the keyboard screen.
    const QString cfg = frmMenu ? frmMenu->arquivoCFG() : QString();
    try {
        if (LerConfigLogico(QStringLiteral("CKBALCAOMODOTOUCH"), cfg, false)) {
            TfrmVendaBalcaoTouch f(owner);
            plat::ExecModal(&f);
        } else {
            TfrmVendaBalcao f(owner);
            plat::ExecModal(&f);
        }
    } catch (const plat::EAbort&) {
    }
}
