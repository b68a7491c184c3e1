/*
 * Edits one sale of the delivery desk: header, customer and item lines. Item changes go to the
 * database as they are made, while the header lives in qrVenda until btConfirmarClick stores it;
 * qrVendaLida keeps the row as last read and goes along to SalvarVenda. The flag editando opens
 * the order to changes, and instantaneo records the lines inserted or altered meanwhile so that
 * btCancelarClick can undo them. A typed code passes through ValidaInsercaoProduto into
 * qrBuscaItem, waits there for quantity and price, and is stored by btInserirItemClick. After an
 * item change CarregarItens must run, then AtualizaTotalVenda, to bring list, discount and total
 * into line.
 */
#include "frmControleDeliveryDetalheVenda.h"

#include "BuscaProdutoLancamento.h"
#include "ApoioFormularios.h"
#include "ConfigArquivo.h"
#include "DetalheCliente.h"
#include "Projeto.h"
#include "RotinasBanco.h"
#include "Utilitarios.h"
#include "VendaBalcao.h"
#include "frmBuscaRegistro.h"
#include "frmControleDeliveryVendaAnterior.h"
#include "frmControleMesaItensAcoes.h"
#include "frmMenu.h"
#include "frmVendaItemFracionado.h"
#include "frmVendaSelecaoTamanho.h"

#include <VOZaBAL.h>

#include <Abortar.h>
#include <Mensagens.h>
#include <Modal.h>
#include <Sql.h>

#include <QCheckBox>
#include <QCloseEvent>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <utility>

using plat::Decimal;

namespace delivery {

namespace {

const QString kAtencao = QStringLiteral("Atenção");

// Shared by the windows of the process. While it is empty, btConfirmarClick falls back to
// registroPadrao.
RegistroPagamento g_registro;

void informar(const QString& texto, plat::Icone icone = plat::Icone::Informacao)
{
    plat::MostrarMensagem(kAtencao, texto, icone);
}

// Rounds for display only; the value held in qrVenda keeps its own precision.
QString moeda(const Decimal& v)
{
    return QStringLiteral("R$ ") + v.arredondado(2).paraTextoBrasil(2);
}

// Without the delivery closing screen the order still reaches the kitchen when it is confirmed.
bool registroPadrao(QWidget*, int id_venda)
{
    // Without the main window the path is empty, and the setting is then asked for with false as
    // its default.
    const QString arquivo = frmMenu ? frmMenu->arquivoCFG() : QString();
    // With the setting on, the lines are left unmarked, yet the answer is still true: skipping the
    // kitchen must not stop the confirmation.
    if (LerConfigLogico(QStringLiteral("CKNAOIMPRIMIRCOZINHADELIVERY"), arquivo, false))
        return true;
    plat::Consulta q;
    // Touches just the lines in situation 4 still flagged 'N', so confirming an order again does
    // not change lines that were already marked 'S'.
    q.definirSQL(QStringLiteral("update vendaitem set ite_011 = 'S' where ven_001 = :id_venda and emp_001 = :emp "
                                "and ite_008 = 'N' and sit_001 = 4"));
    q.parametro(QStringLiteral("id_venda"), id_venda);
    q.parametro(QStringLiteral("emp"), Projeto.iEmp);
    q.executar();
    return true;
}

}  // namespace

// Installs the payment step and hands back the one it replaces, so the caller can put it back
// afterwards. Passing an empty function brings registroPadrao into force again.
RegistroPagamento DefinirRegistroPagamento(RegistroPagamento registro)
{
    RegistroPagamento anterior = std::move(g_registro);
    g_registro = std::move(registro);
    return anterior;
}

// The order of the steps matters: the settings are read first, then montarTela creates the widgets
// that the read-only rules and lerVenda write to, and ValidaBotoes comes last because it looks at
// what was loaded.
TfrmControleDeliveryDetalheVenda::TfrmControleDeliveryDetalheVenda(QWidget* sender, int id_venda_, int id_cliente_,
                                                                   const QString& tipo_venda_, bool visualizar_somente)
    : TfrmModelo(sender), id_venda(id_venda_), id_cliente(id_cliente_)
{
    // An open cash register is required even for viewing. The check stands first, so a refusal
    // happens before any setting is read or widget created.
    if (Projeto.iIDCaixa == 0) {
        informar(QStringLiteral("Não existe caixa aberto para o usuário ") + Projeto.sUsuario + QStringLiteral("!"));
        plat::Abort();
    }
    setObjectName(QStringLiteral("frmControleDeliveryDetalheVenda"));
    setWindowTitle(QStringLiteral("Venda"));
    b_visualizar = visualizar_somente;
    // A blank type becomes "B" and lower case is raised, so "e" matches the later test for "E".
    // This value serves new orders and the visibility of the schedule; on confirmation the type
    // stored in the order decides.
    tipo_venda = tipo_venda_.trimmed().isEmpty() ? QStringLiteral("B") : tipo_venda_.toUpper();

    const QString arquivo = cfg();
    // A key absent from the configuration counts as switched off.
    auto b = [&arquivo](const char* chave) { return LerConfigLogico(QString::fromLatin1(chave), arquivo, false); };
    // The user's right and the workstation's setting are kept apart because habilitaValor and
    // acFracionado demand both together.
    bAlteraValorUnitarioItemUsuario = DireitoUsuarioLogado(QStringLiteral("b_alteracao_precou_venda"));
    bAlteraValorUnitarioItem = b("CKHABILITARALTERARVALORUNITARIODL");
    bFracionadoMaiorValor = b("CKFACIONADOMAIORVALORDELIVERY");
    bNumeracaoVendaPorCaixa = b("CKNUMEROVENDAPORCAIXADELIVERY");
    bUtilizaBalanca = b("CKUTILIZABALANCA");
    iTimeOutBalanca = LerConfigInteiro(QStringLiteral("EDBALANCATIMEOUT"), arquivo, 0);
    // The three label measures tell LerCodigo how to recognise a scale label and split it into
    // product code and quantity.
    etiqueta.largura_cod_barras = LerConfigInteiro(QStringLiteral("EDBALANCALARGURACODIGOBARRAS"), arquivo, 0);
    etiqueta.largura_cod_barras_produto = LerConfigInteiro(QStringLiteral("EDBALANCALARGURACODIGOPRODUTO"), arquivo, 0);
    etiqueta.digito_inicial = LerConfigInteiro(QStringLiteral("EDBALANCACODIGOBARRASDIGITOINICIAL"), arquivo, 0);
    bExige70pc = b("CKEXIGIR70PCVALORUNITDELIVERY");
    bExige70pcFracionadoCatDiffComanda = b("CKFRACIONADO70PCCATDIFFDELIVERY");
    bPermiteAlterarTaxa = b("CKPERMITEALTERARTAXADELIVERY");

    if (bUtilizaBalanca)
        m_balanca = balcao::ConfigurarBalanca(arquivo, this);
    montarTela();
    // The fee needs its own setting on top of edit access. btConfirmarClick tests the same setting
    // before it takes the typed fee.
    edTaxa->setReadOnly(!bPermiteAlterarTaxa || b_visualizar);
    for (QLineEdit* e : {edCliente, edObservacao, edCPF, edCodProduto, edQtde, edValor, edObsItem})
        e->setReadOnly(b_visualizar);
    ckNaoCobrarTaxa->setEnabled(!b_visualizar);
    // Only type "E" carries a date and time, so the other types hide the schedule's fields,
    // captions and button.
    const bool encomenda = tipo_venda == QLatin1String("E");
    for (QWidget* w : std::initializer_list<QWidget*>{btAgendar, lbDiaAgendamento, edDataAgendamento, lbHorario, edHoraAgendamento})
        w->setVisible(encomenda);
    // An id of 0 reads nothing here. The new row is created in FormShow, so building the window
    // alone leaves no order behind.
    if (id_venda > 0)
        lerVenda();
    ValidaBotoes();
}

TfrmControleDeliveryDetalheVenda::~TfrmControleDeliveryDetalheVenda() = default;

// Empty when the main window does not exist; the settings are then requested with the defaults
// passed by the caller.
QString TfrmControleDeliveryDetalheVenda::cfg() const
{
    return frmMenu ? frmMenu->arquivoCFG() : QString();
}

// Creates the widgets, lays them out and connects them. It has to run once, before anything that
// shows an order, because mostrarVenda and CarregarItens write straight into these widgets.
void TfrmControleDeliveryDetalheVenda::montarTela()
{
    DefinirTamanho(1000, 640);
    auto* raiz = new QVBoxLayout(pnPrincipal);
    lbCodigo = apoio::NovoNomeado<QLabel>(pnPrincipal, "lbCodigo");
    lbNroVenda = apoio::NovoNomeado<QLabel>(pnPrincipal, "lbNroVenda");
    lbStatus = apoio::NovoNomeado<QLabel>(pnPrincipal, "lbStatus");
    edCliente = apoio::NovoNomeado<QLineEdit>(pnPrincipal, "edCliente");
    lbCliente = apoio::NovoNomeado<QLabel>(pnPrincipal, "lbCliente");
    lbCliente->setWordWrap(true);
    lbCompras = apoio::NovoNomeado<QLabel>(pnPrincipal, "lbCompras");
    lbPontos = apoio::NovoNomeado<QLabel>(pnPrincipal, "lbPontos");
    lbTotalItens = apoio::NovoNomeado<QLabel>(pnPrincipal, "lbTotalItens");
    ckNaoCobrarTaxa = apoio::NovoNomeado<QCheckBox>(pnPrincipal, "ckNaoCobrarTaxa");
    ckNaoCobrarTaxa->setText(QStringLiteral("Não cobrar taxa de entrega (RETIRADA NO BALCÃO)"));
    edTaxa = apoio::NovoNomeado<QLineEdit>(pnPrincipal, "edTaxa");
    edObservacao = apoio::NovoNomeado<QLineEdit>(pnPrincipal, "edObservacao");
    edObservacao->setMaxLength(200);
    edCPF = apoio::NovoNomeado<QLineEdit>(pnPrincipal, "edCPF");
    // A CPF has 11 digits without punctuation; definirCliente cuts the customer's number to the
    // same length.
    edCPF->setMaxLength(11);
    edDataAgendamento = apoio::NovoNomeado<QDateEdit>(pnPrincipal, "edDataAgendamento");
    edDataAgendamento->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    // QDateEdit shows this text whenever its date equals the minimum. 01/01/2000 therefore stands
    // for "no date" and looks blank, and btConfirmarClick refuses a pre-order that still has it.
    edDataAgendamento->setSpecialValueText(QStringLiteral(" "));
    edDataAgendamento->setMinimumDate(QDate(2000, 1, 1));
    edDataAgendamento->setDate(edDataAgendamento->minimumDate());
    edHoraAgendamento = apoio::NovoNomeado<QTimeEdit>(pnPrincipal, "edHoraAgendamento");
    edHoraAgendamento->setDisplayFormat(QStringLiteral("HH:mm"));
    lbTotalVenda = apoio::NovoNomeado<QLabel>(pnPrincipal, "lbTotalVenda");

    // The order's numbers and its customer's code on one line, the customer's panel under them across
    // the window (name, address and phones whole), the order's fields in two columns: so that the
    // items below keep most of a 1366 x 768 screen.
    auto* topo = new QHBoxLayout();
    // Captions get the panel as parent, so Qt frees them with it.
    const auto rotulo = [this](const QString& texto) { return new QLabel(texto, pnPrincipal); };
    for (const auto& [texto, campo] : {std::pair<QString, QWidget*>{QStringLiteral("Código"), lbCodigo},
                                       {QStringLiteral("Nro. da venda"), lbNroVenda},
                                       {QStringLiteral("Status"), lbStatus}}) {
        topo->addWidget(rotulo(texto));
        topo->addWidget(campo);
        topo->addSpacing(24);
    }
    topo->addWidget(rotulo(QStringLiteral("Cliente")));
    edCliente->setFixedWidth(120);
    topo->addWidget(edCliente);
    btBuscaCliente = apoio::NovoNomeado<QPushButton>(pnPrincipal, "btBuscaCliente");
    btBuscaCliente->setText(QStringLiteral("..."));
    topo->addWidget(btBuscaCliente);
    topo->addStretch(1);
    raiz->addLayout(topo);
    raiz->addWidget(lbCliente);

    auto* colunas = new QHBoxLayout();
    auto* esquerda = new QFormLayout();
    esquerda->addRow(lbCompras);
    esquerda->addRow(lbPontos);
    esquerda->addRow(ckNaoCobrarTaxa);
    esquerda->addRow(QStringLiteral("Total"), lbTotalVenda);
    auto* direita = new QFormLayout();
    direita->addRow(QStringLiteral("Taxa de entrega"), edTaxa);
    direita->addRow(QStringLiteral("Observações"), edObservacao);
    direita->addRow(QStringLiteral("CPF"), edCPF);
    // The schedule belongs to pre-orders: its row is shown with its fields.
    auto* agenda = new QHBoxLayout();
    agenda->setContentsMargins(0, 0, 0, 0);
    agenda->addWidget(edDataAgendamento, 1);
    lbHorario = rotulo(QStringLiteral("HORÁRIO"));
    agenda->addWidget(lbHorario);
    agenda->addWidget(edHoraAgendamento, 1);
    lbDiaAgendamento = rotulo(QStringLiteral("DIA DO AGENDAMENTO"));
    direita->addRow(lbDiaAgendamento, agenda);
    colunas->addLayout(esquerda, 1);
    colunas->addSpacing(12);
    colunas->addLayout(direita, 1);
    raiz->addLayout(colunas);

    auto* itens = new QHBoxLayout();
    edCodProduto = apoio::NovoNomeado<QLineEdit>(pnPrincipal, "edCodProduto");
    edQtde = apoio::NovoNomeado<QLineEdit>(pnPrincipal, "edQtde");
    edValor = apoio::NovoNomeado<QLineEdit>(pnPrincipal, "edValor");
    edObsItem = apoio::NovoNomeado<QLineEdit>(pnPrincipal, "edObsItem");
    edObsItem->setMaxLength(200);
    btInserirItem = apoio::NovoNomeado<QPushButton>(pnPrincipal, "btInserirItem");
    btInserirItem->setText(QStringLiteral("Inserir item"));
    itens->addWidget(edCodProduto);
    itens->addWidget(rotulo(QStringLiteral("Qtde.")));
    itens->addWidget(edQtde);
    itens->addWidget(rotulo(QStringLiteral("Valor")));
    itens->addWidget(edValor);
    itens->addWidget(rotulo(QStringLiteral("Observações")));
    itens->addWidget(edObsItem, 1);
    itens->addWidget(btInserirItem);
    raiz->addLayout(itens);
    grdItens = apoio::NovoNomeado<QTableWidget>(pnPrincipal, "grdItens");
    grdItens->setColumnCount(7);
    grdItens->setHorizontalHeaderLabels({QStringLiteral("Item"), QStringLiteral("Produto"), QStringLiteral("Tamanho"),
                                         QStringLiteral("Qtde."), QStringLiteral("Valor"), QStringLiteral("Total"),
                                         QStringLiteral("Detalhes")});
    grdItens->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdItens->setSelectionMode(QAbstractItemView::SingleSelection);
    grdItens->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Product and details hold the long texts, so these two columns share the spare width.
    grdItens->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    grdItens->horizontalHeader()->setSectionResizeMode(6, QHeaderView::Stretch);
    // The keys beside the items, not under them.
    auto* grade = new QHBoxLayout();
    grade->addWidget(grdItens, 1);
    auto* teclas = rotulo(QStringLiteral("[F2] Pesquisar produto\n[F4] Opcionais no item\n[F5] Observações no item\n"
                                         "[F6] Finalizar venda\n[F8] Pedidos anteriores\n[F11] Venda Fracionada\n"
                                         "[Ctrl+D] Desconto no item"));
    teclas->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    grade->addWidget(teclas);
    raiz->addLayout(grade, 1);
    raiz->addWidget(lbTotalItens);

    btNovo = NovoBotao(QStringLiteral("btNovo"), QStringLiteral("Novo"));
    btEditar = NovoBotao(QStringLiteral("btEditar"), QStringLiteral("Editar"));
    btExcluir = NovoBotao(QStringLiteral("btExcluir"), QStringLiteral("Excluir"));
    btConfirmar = NovoBotao(QStringLiteral("btConfirmar"), QStringLiteral("Confirmar"));
    btCancelar = NovoBotao(QStringLiteral("btCancelar"), QStringLiteral("Cancelar"));
    btAgendar = NovoBotao(QStringLiteral("btAgendar"), QStringLiteral("Agendar"));
    btVendasAnteriores = NovoBotao(QStringLiteral("btVendasAnteriores"), QStringLiteral("Vendas Anteriores"));
    btEditarCliente = NovoBotao(QStringLiteral("btEditarCliente"), QStringLiteral("Editar Cliente"));
    for (QPushButton* bt : {btCancelar, btConfirmar, btExcluir, btEditar, btNovo, btAgendar, btVendasAnteriores, btEditarCliente})
        AdicionarBotao(bt);

    // The click handlers run through ExecutarComando, so that an abort inside a command ends that
    // command instead of travelling up into Qt's event loop.
    auto ligar = [this](QPushButton* bt, const std::function<void()>& acao) {
        connect(bt, &QPushButton::clicked, this, [acao] { plat::ExecutarComando(acao); });
    };
    ligar(btNovo, [this] { btNovoClick(); });
    ligar(btEditar, [this] { btEditarClick(); });
    ligar(btExcluir, [this] { btExcluirClick(); });
    ligar(btConfirmar, [this] { btConfirmarClick(); });
    ligar(btCancelar, [this] { btCancelarClick(); });
    ligar(btAgendar, [this] { btAgendarClick(); });
    ligar(btVendasAnteriores, [this] { btVendasAnterioresClick(); });
    ligar(btEditarCliente, [this] { btEditarClienteClick(); });
    ligar(btBuscaCliente, [this] { btBuscaClienteClick(); });
    ligar(btInserirItem, [this] { btInserirItemClick(); });
    // The signal is clicked and not toggled: setChecked in mostrarVenda does not emit clicked, so
    // showing an order does not recalculate its fee.
    connect(ckNaoCobrarTaxa, &QCheckBox::clicked, this,
            [this](bool marcado) { plat::ExecutarComando([this, marcado] { ckNaoCobrarTaxaClick(marcado); }); });
    // editingFinished comes with Enter as well as with loss of focus, so the exit handlers must
    // bear being called again with the same text.
    connect(edCliente, &QLineEdit::editingFinished, this, [this] { plat::ExecutarComando([this] { edClienteExit(); }); });
    connect(edCodProduto, &QLineEdit::editingFinished, this, [this] { plat::ExecutarComando([this] { edCodProdutoExit(); }); });
    connect(edQtde, &QLineEdit::editingFinished, this, [this] { plat::ExecutarComando([this] { edQtdeExit(); }); });
    // The item's number is copied before the command starts, because CancelarItem reloads
    // qrVendaItem and the row index may then mean another line.
    connect(grdItens, &QTableWidget::cellDoubleClicked, this, [this](int linha, int) {
        if (linha >= 0 && linha < qrVendaItem.size()) {
            const int n = qrVendaItem.at(linha).nro_item;
            plat::ExecutarComando([this, n] { CancelarItem(n); });
        }
    });
    // Sends the window's keys to FormKeyDown, whose answer tells whether the key has been dealt
    // with.
    m_teclas = new apoio::TTeclasJanela(this, [this](QWidget* campo, QKeyEvent* e) { return FormKeyDown(campo, e); });
}

// ---------------------------------------------------------------------------------------------------
// The order

void TfrmControleDeliveryDetalheVenda::lerVenda()
{
    // Both copies start from the stored row, which drops header changes not yet saved. If the
    // order is not found they stay empty and mostrarVenda clears the header.
    qrVenda = LerVenda(Projeto.iEmp, id_venda);
    qrVendaLida = qrVenda;
    // Reset first, so an order without a customer does not go on showing the previous one.
    qrCliente.reset();
    if (qrVenda && qrVenda->id_cliente > 0)
        qrCliente = LerCliente(Projeto.iEmp, qrVenda->id_cliente);
    // The customer must be loaded by now, since CarregarItens also refreshes the customer panel.
    CarregarItens();
    mostrarVenda();
}

// Creates the order when the window was opened with id 0, then puts the cursor where the operator
// goes on.
void TfrmControleDeliveryDetalheVenda::FormShow()
{
    TfrmModelo::FormShow();
    // View only must not create a row, so it stays empty without an id.
    if (id_venda == 0 && !b_visualizar)
        NovoRegistro();
    // An order without a customer starts at the customer field; otherwise typing starts at the
    // product.
    if (!qrVenda || qrVenda->id_cliente == 0)
        edCliente->setFocus();
    else
        edCodProduto->setFocus();
}

// Stores a row at once, before anything is typed, because the items need an order key to be
// attached to. An abandoned new order is therefore removed again by btCancelarClick.
void TfrmControleDeliveryDetalheVenda::NovoRegistro()
{
    // The customer and type are the ones the window was opened with, also when btNovoClick starts
    // a further order later.
    const int novo = NovaVenda(Projeto.iEmp, id_cliente, tipo_venda, bNumeracaoVendaPorCaixa, Projeto.iIDCaixa,
                               Projeto.iUsuario, NomeComputador());
    id_venda = novo;
    lerVenda();
    editando = true;
    // Taken before the first change, so it describes the order as it was when the edit began.
    instantaneo = TirarInstantaneo(Projeto.iEmp, id_venda);
    ValidaBotoes();
}

void TfrmControleDeliveryDetalheVenda::btNovoClick()
{
    NovoRegistro();
}

void TfrmControleDeliveryDetalheVenda::btEditarClick()
{
    // View only: the order is shown as it is and nothing here changes it.
    if (!qrVenda || b_visualizar)
        return;
    editando = true;
    // The snapshot has to precede the first item change: DesfazerEdicao works from it, and item
    // changes are written immediately.
    instantaneo = TirarInstantaneo(Projeto.iEmp, id_venda);
    ValidaBotoes();
}

// Moves the cursor only. The schedule is checked and stored by btConfirmarClick.
void TfrmControleDeliveryDetalheVenda::btAgendarClick()
{
    edDataAgendamento->setFocus();
}

// Writes qrVenda into the header fields. Callers change qrVenda first and then call this, not the
// other way round.
void TfrmControleDeliveryDetalheVenda::mostrarVenda()
{
    if (!qrVenda) {
        lbCodigo->clear();
        lbNroVenda->clear();
        lbStatus->clear();
        lbTotalVenda->clear();
        MostraDadosLabelCliente();
        return;
    }
    const TVendaDelivery& v = *qrVenda;
    lbCodigo->setText(QString::number(v.ven_001));
    lbNroVenda->setText(QString::number(v.nro_venda));
    lbStatus->setText(v.status_desc);
    edCliente->setText(v.id_cliente > 0 ? QString::number(v.id_cliente) : QString());
    // The box says "do not charge" while the field says "charge", hence the negation.
    ckNaoCobrarTaxa->setChecked(!v.b_taxa_entrega);
    edTaxa->setText(v.acrescimo.paraTextoBrasil(2, false));
    edObservacao->setText(v.observacao);
    edCPF->setText(v.cpf_cliente);
    // An order without a schedule gets the minimum date, which the field shows as blank.
    edDataAgendamento->setDate(v.data_agendamento.isValid() ? v.data_agendamento : edDataAgendamento->minimumDate());
    // 00:00 stands for "no time", the value btConfirmarClick treats as missing.
    edHoraAgendamento->setTime(v.hora_agendamento.isValid() ? v.hora_agendamento : QTime(0, 0));
    lbTotalVenda->setText(moeda(v.total_venda));
    MostraDadosLabelCliente();
}

// Refreshes the customer panel and the item count together, so it is called after a change of
// either one.
void TfrmControleDeliveryDetalheVenda::MostraDadosLabelCliente()
{
    if (!qrCliente) {
        lbCliente->clear();
        lbCompras->setText(QStringLiteral("Esta é a 0ª compra do cliente"));
        lbPontos->setText(QStringLiteral("O cliente possui 0 pontos"));
    } else {
        const TClienteDelivery& c = *qrCliente;
        // The first arg call fills markers %1 to %9 with its nine texts; the second fills the two
        // that remain, %10 and %11. A new field has to keep this numbering in step.
        lbCliente->setText(QStringLiteral("%1\n%2, %3 %4 - %5 - %6 - CEP %7\nPonto de referência: %8\n%9 %10 %11")
                               .arg(c.nome, c.endereco, c.endereco_numero, c.endereco_complemento, c.bairro, c.cidade, c.cep,
                                    c.endereco_referencia, c.telefone1)
                               .arg(c.telefone2, c.celular1));
        lbCompras->setText(QStringLiteral("Esta é a %1ª compra do cliente").arg(c.nro_vendas));
        lbPontos->setText(QStringLiteral("O cliente possui %1 pontos").arg(c.pontos_atuais));
    }
    // Counts lines, not units: two lines of 3 units each show as 2.
    lbTotalItens->setText(QStringLiteral("Total de %1 itens").arg(qrVendaItem.size()));
}

// Derives the buttons from editando, qrVenda and qrCliente. Call it after changing any of these,
// since nothing else updates the buttons.
void TfrmControleDeliveryDetalheVenda::ValidaBotoes()
{
    const bool aberta = qrVenda.has_value();
    const bool comCliente = qrCliente.has_value();
    if (b_visualizar) {
        for (QPushButton* b : {btNovo, btEditar, btExcluir, btConfirmar, btCancelar, btInserirItem, btAgendar,
                               btVendasAnteriores, btEditarCliente, btBuscaCliente})
            b->setEnabled(false);
        return;
    }
    btBuscaCliente->setEnabled(editando);
    btNovo->setEnabled(!editando);
    btEditar->setEnabled(aberta && !editando);
    btExcluir->setEnabled(aberta && !editando);
    btConfirmar->setEnabled(editando);
    btCancelar->setEnabled(editando);
    btInserirItem->setEnabled(editando);
    btAgendar->setEnabled(editando || aberta);
    btVendasAnteriores->setEnabled(editando);
    // Open outside an edit too, because the customer's registration is separate from the order.
    btEditarCliente->setEnabled(comCliente);
}

// Reads the items' total again and, during an edit, adapts discount and order total to it. Changes
// are made in qrVenda only; the row is written on confirmation.
void TfrmControleDeliveryDetalheVenda::AtualizaTotalVenda()
{
    if (!qrVenda)
        return;
    // The share is taken on what the discount applied to before this refresh (a fee change alone
    // keeps the amount); the new items then carry it.
    const Decimal baseAnterior = qrVenda->total_itens + qrVenda->acrescimo;
    Decimal itens;
    // The database function is the one source of the items' total, and a negative result is raised
    // to 0.
    RetornaValorSQLReal(itens, QStringLiteral("select greatest(fn_total_itens_venda(:venda, :emp), 0)"), {}, false,
                        {id_venda, Projeto.iEmp});
    // Assigned only after baseAnterior was taken from the old total; the other way round the share
    // would be measured on the new items.
    qrVenda->total_itens = itens;
    // Example: items 80, fee 20 and discount 10 give a base of 100. Adding an item of 50 makes it
    // 150, so the discount at the same share is 15 and the total 20 + 130 - 15 = 135. Outside an
    // edit the stored discount and total stay as they are.
    if (editando) {
        qrVenda->desconto = DescontoProporcional(qrVenda->desconto, baseAnterior, itens + qrVenda->acrescimo);
        qrVenda->total_venda = qrVenda->acrescimo + itens - qrVenda->desconto;
    }
    lbTotalVenda->setText(moeda(qrVenda->total_venda));
}

// Puts a customer on the order in memory, with the delivery fee and, if needed, the CPF; 0 or less
// takes the customer off. Nothing is stored before the confirmation.
void TfrmControleDeliveryDetalheVenda::definirCliente(int cli_001)
{
    if (!qrVenda || !editando)
        return;
    if (cli_001 <= 0) {
        qrVenda->id_cliente = 0;
        qrCliente.reset();
        MostraDadosLabelCliente();
        ValidaBotoes();
        return;
    }
    qrCliente = LerCliente(Projeto.iEmp, cli_001);
    // An unknown code leaves the order with no customer and no fee, so the previous customer's
    // data cannot stay on it.
    if (!qrCliente) {
        qrVenda->id_cliente = 0;
        qrVenda->acrescimo = Decimal();
        edCliente->clear();
        informar(QStringLiteral("Cliente não encontrado!"), plat::Icone::Aviso);
    } else {
        qrVenda->id_cliente = cli_001;
        qrVenda->acrescimo = qrCliente->taxa_delivery;
        // A CPF already on the order wins over the one in the customer's registration.
        if (qrVenda->cpf_cliente.isEmpty())
            qrVenda->cpf_cliente = qrCliente->cli_004.left(11);
    }
    // Passing the current choice back leaves the flag as it is but applies it to the new customer:
    // a waived fee returns to zero, and the total is recalculated.
    ckNaoCobrarTaxaClick(!qrVenda->b_taxa_entrega);
    mostrarVenda();
    ValidaBotoes();
}

// Accepts a typed customer code; btBuscaClienteClick and the field's exit both end here.
void TfrmControleDeliveryDetalheVenda::edClienteExit()
{
    if (!qrVenda || !editando)
        return;
    const QString t = edCliente->text().trimmed();
    if (t.isEmpty()) {
        definirCliente(0);
        return;
    }
    bool ok = false;
    const int codigo = t.toInt(&ok);
    // toInt fails on letters and on numbers beyond the int range, and such texts are handled like
    // a customer that does not exist.
    if (!ok || codigo <= 0) {
        edCliente->clear();
        qrVenda->id_cliente = 0;
        qrVenda->acrescimo = Decimal();
        qrCliente.reset();
        informar(QStringLiteral("Cliente não encontrado!"), plat::Icone::Aviso);
        mostrarVenda();
        return;
    }
    // Leaving the field unchanged does nothing; otherwise each exit would put the registered fee
    // back over the order's own.
    if (codigo != qrVenda->id_cliente)
        definirCliente(codigo);
}

// Serves the box and definirCliente alike, so the rule for the fee is in one place.
void TfrmControleDeliveryDetalheVenda::ckNaoCobrarTaxaClick(bool nao_cobrar)
{
    if (!qrVenda || !editando)
        return;
    qrVenda->b_taxa_entrega = !nao_cobrar;
    // The registered fee applies only if it is charged and a customer is known; otherwise it is
    // zero.
    qrVenda->acrescimo = qrVenda->b_taxa_entrega && qrCliente ? qrCliente->taxa_delivery : Decimal();
    edTaxa->setText(qrVenda->acrescimo.paraTextoBrasil(2, false));
    AtualizaTotalVenda();
}

// Opens the registration, then reads the customer again, since name, address or fee may have
// changed there.
void TfrmControleDeliveryDetalheVenda::btEditarClienteClick()
{
    if (!qrCliente)
        return;
    // Without a registered customer screen nothing opens, and the customer is simply read again.
    if (IDetalheCliente* registro = DetalheCliente())
        registro->Abrir(this, qrCliente->cli_001, QString(), QString());
    // Copied because both branches below replace qrCliente.
    const int codigo = qrCliente->cli_001;
    // During an edit definirCliente also brings in a changed fee. Outside one it would return at
    // once, so only the panel's data is read again.
    if (editando)
        definirCliente(codigo);
    else
        qrCliente = LerCliente(Projeto.iEmp, codigo);
    MostraDadosLabelCliente();
}

// Puts the chosen code in the field and follows the same path as a typed one.
void TfrmControleDeliveryDetalheVenda::btBuscaClienteClick()
{
    if (!qrVenda || !editando || b_visualizar)
        return;
    auto busca = TfrmBuscaRegistro::ClientesAtivos(this);
    if (plat::ExecModal(busca.get()) != QDialog::Accepted || busca->Tag != 1)
        return;
    edCliente->setText(plat::VariantTexto(busca->valor_retorno));
    // Called directly because setText does not emit editingFinished.
    edClienteExit();
}

// Returns true only after the order was stored and the window accepted; closeEvent relies on this
// to decide whether it may close. A refused check leaves the edit open.
bool TfrmControleDeliveryDetalheVenda::btConfirmarClick()
{
    if (!qrVenda || !editando || b_visualizar)
        return false;
    // What the header shows is what is stored.
    qrVenda->observacao = edObservacao->text();
    qrVenda->cpf_cliente = edCPF->text().trimmed();
    // Without the setting the field is read-only and the fee in qrVenda stands. With it, "7,50" is
    // taken as 7.50, while an unreadable, zero or negative text means no fee.
    if (bPermiteAlterarTaxa) {
        bool ok = false;
        const Decimal taxa = Decimal::deTextoBrasil(edTaxa->text().trimmed(), &ok);
        qrVenda->acrescimo = ok && taxa.sinal() > 0 ? taxa : Decimal();
    }
    if (qrVenda->tipo_venda == QLatin1String("E")) {
        // The two "empty" values set by mostrarVenda are recognised here. Midnight therefore
        // counts as no time and cannot be scheduled.
        const bool semData = edDataAgendamento->date() <= edDataAgendamento->minimumDate();
        const bool semHora = edHoraAgendamento->time() == QTime(0, 0);
        if (semData || semHora) {
            plat::MostrarMensagem(QStringLiteral("Erro"), QStringLiteral("Encomenda sem dados de agendamento!"), plat::Icone::Erro);
            edDataAgendamento->setFocus();
            return false;
        }
        qrVenda->data_agendamento = edDataAgendamento->date();
        qrVenda->hora_agendamento = edHoraAgendamento->time();
    }
    if (qrVendaItem.isEmpty()) {
        informar(QStringLiteral("Não foi informado nenhum item!"));
        return false;
    }
    if (qrVenda->id_cliente == 0) {
        informar(QStringLiteral("Não foi informado o cliente!"));
        edCliente->setFocus();
        return false;
    }
    // Used when the stored order could not be written or found: tells the operator, loads the
    // stored state in place of the changes in memory, and returns false so it can end the method
    // directly.
    auto recusar = [this] {
        informar(MensagemSituacaoAlterada());
        lerVenda();
        return false;
    };
    if (qrVenda->tipo_venda == QLatin1String("D")) {
        // The payment registration reads the stored order: the row first, still 0 when new.
        if (SalvarVenda(*qrVendaLida, *qrVenda, false) != TResultado::Gravado)
            return recusar();
        // The conditional yields a copy, which the const reference keeps alive to the end of the
        // block. Replacing the registered function while it runs does not disturb this call.
        const RegistroPagamento& registro = g_registro ? g_registro : RegistroPagamento(&registroPadrao);
        const bool confirmado = registro(this, id_venda);
        // The closing may have changed the row (discount, total): read it again and go on editing.
        const std::optional<TVendaDelivery> relida = LerVenda(Projeto.iEmp, id_venda);
        if (!relida)
            return recusar();
        // Both copies take the row the registration left, so the final SalvarVenda starts from
        // that state and not from the one before the closing.
        qrVenda = relida;
        qrVendaLida = relida;
        // Payment not completed: the window stays open and in edit mode, showing whatever the
        // registration changed.
        if (!confirmado) {
            mostrarVenda();
            return false;
        }
    }
    // For type "D" this is the second write, after the registration; for the other types it is the
    // only one.
    if (SalvarVenda(*qrVendaLida, *qrVenda) != TResultado::Gravado)
        return recusar();
    // The flags are set before accept, so a close event finds nothing left to ask. Tag 1 tells the
    // caller that the order was confirmed.
    editando = false;
    m_fechar = true;
    Tag = 1;
    accept();
    return true;
}

// Undoes the edit and closes the window. Since items are already in the database, closing alone
// would not bring them back.
void TfrmControleDeliveryDetalheVenda::btCancelarClick()
{
    if (!qrVenda || b_visualizar) {
        m_fechar = true;
        reject();
        return;
    }
    if (editando) {
        // The situation last read decides: an order other than 0 existed before and is restored
        // from the snapshot, while one still at 0 was never confirmed and is discarded whole.
        if (qrVendaLida && qrVendaLida->sit_001 != 0)
            DesfazerEdicao(instantaneo);
        else
            DescartarVendaNova(Projeto.iEmp, id_venda);
    }
    editando = false;
    m_fechar = true;
    reject();
}

// Deletes the order, or offers to inactivate it when the deletion is refused.
void TfrmControleDeliveryDetalheVenda::btExcluirClick()
{
    if (!qrVenda)
        return;
    if (!plat::PerguntarSimNao(kAtencao, QStringLiteral("Confirma a exclusão do registro? Esta ação não pode ser desfeita")))
        return;
    if (!ExcluirVenda(Projeto.iEmp, id_venda)) {
        if (plat::PerguntarSimNao(kAtencao, QStringLiteral("Erro ao excluir o registro. A exclusão não é possível caso o item já "
                                                           "tenha sido usado no sistema. Gostaria de inativar o item?"),
                                  plat::Icone::Erro))
            InativarVendaDelivery(Projeto.iEmp, id_venda);
    }
    // With nothing loaded, mostrarVenda clears the header and ValidaBotoes leaves btNovo as the
    // only one of its buttons enabled.
    qrVenda.reset();
    qrVendaLida.reset();
    qrCliente.reset();
    qrVendaItem.clear();
    mostrarVenda();
    ValidaBotoes();
}

// Asks about an unsaved edit. Yes confirms, No undoes as the cancel button does, and Cancel keeps
// the window open.
void TfrmControleDeliveryDetalheVenda::closeEvent(QCloseEvent* e)
{
    // m_fechar marks a close that confirm or cancel has already settled, so the question is not
    // asked twice.
    if (m_fechar || !editando || b_visualizar) {
        e->accept();
        return;
    }
    const plat::Resposta r = plat::PerguntarSimNaoCancelar(kAtencao, QStringLiteral("Esta venda não foi salva, gostaria de salvá-la?"));
    if (r == plat::Resposta::Sim) {
        bool salvo = false;
        // If the confirmation is refused or aborted, salvo stays false and the window remains open
        // with the edit.
        plat::ExecutarComando([this, &salvo] { salvo = btConfirmarClick(); });
        if (salvo)
            e->accept();
        else
            e->ignore();
    } else if (r == plat::Resposta::Nao) {
        plat::ExecutarComando([this] { btCancelarClick(); });
        e->accept();
    } else {
        e->ignore();
    }
}

// ---------------------------------------------------------------------------------------------------
// The item pane

void TfrmControleDeliveryDetalheVenda::CarregarItens()
{
    // Rebuilds the list and the grid from the database, so lines changed by other dialogs appear
    // as well.
    qrVendaItem.clear();
    plat::Consulta q;
    // Situations 0 to 3 are left out. The left joins keep a line whose product or size names are
    // missing, and the size name is filled only for lines sold by size.
    q.definirSQL(QStringLiteral(
        "select vi.ite_001, m.mat_003, vi.ite_002, vi.ite_003, coalesce(vi.desconto, 0) as desconto, vi.ite_005, vi.ite_006, "
        " coalesce(vi.item_fracionado, 0) as item_fracionado, vi.mat_001, "
        " case when vi.b_venda_tamanho then case vi.tamanho when 'P' then dt.tamanho_p when 'M' then dt.tamanho_m "
        "  when 'G' then dt.tamanho_g when 'GG' then dt.tamanho_gg when 'E' then dt.tamanho_extra end end as desc_tamanho "
        "from vendaitem vi "
        " left join materiais m on m.emp_001 = vi.emp_001 and m.mat_001 = vi.mat_001 "
        " left join desc_tamanho_material dt on dt.id_empresa = vi.emp_001 "
        "where vi.emp_001 = :emp and vi.ven_001 = :id_venda and vi.sit_001 not in (0, 1, 2, 3) order by vi.ite_001"));
    q.parametro(QStringLiteral("emp"), Projeto.iEmp);
    q.parametro(QStringLiteral("id_venda"), id_venda);
    q.abrir();
    int ordem = 0;
    for (q.primeiro(); !q.fim(); q.proximo()) {
        TLinhaItem l;
        l.nro_item = q.inteiro(QStringLiteral("ite_001"));
        // The shown position is not the line's key: if the lines left are 1 and 3, they show as 1
        // and 2, while commands go on using nro_item 1 and 3.
        l.ordem_item = ++ordem;
        l.descricao_item = q.texto(QStringLiteral("mat_003"));
        l.desc_tamanho = q.texto(QStringLiteral("desc_tamanho"));
        l.qtdevenda = q.decimal(QStringLiteral("ite_002"));
        l.vlrvenda = q.decimal(QStringLiteral("ite_003"));
        l.desconto = q.decimal(QStringLiteral("desconto"));
        l.valor_total = q.decimal(QStringLiteral("ite_005"));
        l.observacao = q.texto(QStringLiteral("ite_006"));
        l.item_fracionado = q.inteiro(QStringLiteral("item_fracionado"));
        l.id_material = q.inteiro(QStringLiteral("mat_001"));
        if (!l.observacao.trimmed().isEmpty())
            l.detalhes << QStringLiteral("Observações: ") + l.observacao;
        qrVendaItem.append(l);
    }
    // Read by a query of their own, because joining them above would repeat an item once for each
    // of its optionals.
    plat::Consulta o;
    o.definirSQL(QStringLiteral(
        "select vo.id_vendaitem, op.descricao, coalesce(op.valor, 0) as valor from vendaitemopcional vo "
        " join opcional op on op.id_empresa = vo.id_empresa and op.id_opcional = vo.id_opcional "
        "where vo.id_empresa = :emp and vo.id_venda = :id_venda order by vo.id_vendaitem, vo.id_opcional"));
    o.parametro(QStringLiteral("emp"), Projeto.iEmp);
    o.parametro(QStringLiteral("id_venda"), id_venda);
    o.abrir();
    // An optional is added to the line with its number; those of lines not listed find no match
    // and are passed over.
    for (o.primeiro(); !o.fim(); o.proximo())
        for (TLinhaItem& l : qrVendaItem)
            if (l.nro_item == o.inteiro(QStringLiteral("id_vendaitem")))
                l.detalhes << QStringLiteral("Opcional: ") + o.texto(QStringLiteral("descricao")) + QLatin1Char(' ')
                                  + o.decimal(QStringLiteral("valor")).paraTextoBrasil(2);
    // Grid rows follow the order of qrVendaItem. ItemSelecionado and the double click use the row
    // as an index into it, so sorting the grid would break them.
    grdItens->setRowCount(int(qrVendaItem.size()));
    for (int i = 0; i < qrVendaItem.size(); ++i) {
        const TLinhaItem& l = qrVendaItem.at(i);
        const QStringList celulas = {QString::number(l.ordem_item), l.descricao_item, l.desc_tamanho,
                                     l.qtdevenda.paraTextoBrasil(3), l.vlrvenda.paraTextoBrasil(2),
                                     l.valor_total.paraTextoBrasil(2), l.detalhes.join(QStringLiteral(" | "))};
        for (int c = 0; c < celulas.size(); ++c)
            grdItens->setItem(i, c, new QTableWidgetItem(celulas.at(c)));
    }
    MostraDadosLabelCliente();
}

// Without a valid current row the first item is taken; 0 means the order has no items.
int TfrmControleDeliveryDetalheVenda::ItemSelecionado() const
{
    const int linha = grdItens->currentRow();
    if (linha < 0 || linha >= qrVendaItem.size())
        return qrVendaItem.isEmpty() ? 0 : qrVendaItem.first().nro_item;
    return qrVendaItem.at(linha).nro_item;
}

// Needs both the user's right and the setting, unless the product itself demands that its price be
// entered. It depends on qrBuscaItem, so ask only after the product was found.
bool TfrmControleDeliveryDetalheVenda::habilitaValor() const
{
    return (bAlteraValorUnitarioItemUsuario && bAlteraValorUnitarioItem)
           || (qrBuscaItem && qrBuscaItem->b_exige_alterar_preco_venda);
}

// Finds the product for a code, a scale label or "quantity*code" and leaves it in qrBuscaItem. On
// false the quantity carries the reason: zero after an unreadable entry, whose message was already
// shown, while a plain code that was not found keeps its 1.
bool TfrmControleDeliveryDetalheVenda::ValidaInsercaoProduto(const QString& texto, Decimal& quantidade,
                                                             bool& inserir_diretamente)
{
    quantidade = Decimal(1);
    inserir_diretamente = false;
    // Cleared first, so a failed reading cannot leave the previous product ready for insertion.
    qrBuscaItem.reset();
    const QString t = texto.trimmed();
    QString codigo = t;
    bool etiquetaLida = false;
    const buscaproduto::TCodigoLido lido = buscaproduto::LerCodigo(t, etiqueta);
    const int asterisco = t.indexOf(QLatin1Char('*'));
    if (lido.tipo == buscaproduto::TCodigoLido::Tipo::Invalido) {
        quantidade = Decimal();
        informar(QStringLiteral("Informações inválidas!"));
        return false;
    }
    // A label already holds its quantity, so the product must not be weighed again.
    if (lido.tipo == buscaproduto::TCodigoLido::Tipo::Etiqueta) {
        codigo = lido.codigo;
        quantidade = lido.quantidade;
        etiquetaLida = true;
        inserir_diretamente = true;
    } else if (asterisco >= 0) {
        bool ok = false;
        // "3*789" gives quantity 3 and code 789; "x*789" is refused because the part before the
        // asterisk is no number.
        const Decimal q = Decimal::deTextoBrasil(t.left(asterisco).trimmed(), &ok);
        if (!ok) {
            quantidade = Decimal();
            informar(QStringLiteral("Informações inválidas!"));
            return false;
        }
        quantidade = q;
        codigo = t.mid(asterisco + 1).trimmed();
        inserir_diretamente = true;
    }
    std::optional<buscaproduto::TProdutoBusca> p = buscaproduto::BuscarProduto(codigo, Projeto.iEmp, id_venda);
    // A product in a situation other than 4 is treated as not found.
    if (!p || p->situacao != 4) {
        qrBuscaItem.reset();
        return false;
    }
    // Converted only now, because what the label's number means depends on the unit of the product
    // found.
    if (etiquetaLida)
        quantidade = buscaproduto::QuantidadeEtiqueta(quantidade, p->unidade);
    p->quantidade = quantidade;
    qrBuscaItem = p;
    return true;
}

// Drops the pending product together with its fields. The code field gets the focus empty, and
// edCodProdutoExit ignores an empty field.
void TfrmControleDeliveryDetalheVenda::limparBusca()
{
    qrBuscaItem.reset();
    edObsItem->clear();
    edCodProduto->clear();
    edQtde->clear();
    edValor->clear();
    edCodProduto->setFocus();
}

// Prepares the typed product for insertion: size, weight and price are settled here, and
// btInserirItemClick stores the item later.
void TfrmControleDeliveryDetalheVenda::edCodProdutoExit()
{
    if (!editando || b_visualizar || edCodProduto->text().trimmed().isEmpty())
        return;
    Decimal quantidade;
    bool direto = false;
    const QString texto = edCodProduto->text();
    if (!ValidaInsercaoProduto(texto, quantidade, direto)) {
        // A positive quantity means the entry was readable but matched no product, so the search
        // opens. With zero an error was already shown or nothing can be sold.
        if (quantidade.sinal() > 0)
            acPesquisarProduto();
        return;
    }
    buscaproduto::TProdutoBusca& p = *qrBuscaItem;
    edValor->setEnabled(habilitaValor());
    if (p.b_venda_tamanho) {
        // If the dialog is cancelled, the product goes on with the size and price it was found
        // with.
        TfrmVendaSelecaoTamanho tamanho(this, p.id_material);
        if (plat::ExecModal(&tamanho) == QDialog::Accepted && tamanho.Tag == 1)
            buscaproduto::AplicarTamanho(p, tamanho.tamanho);
    }
    // Skipped when the quantity came with the code, by label or asterisk, and when no scale was
    // configured.
    if (p.b_peso_balanca && bUtilizaBalanca && !direto && m_balanca) {
        p.quantidade = buscaproduto::Pesar(*m_balanca, iTimeOutBalanca, p.tara_balanca);
        // No weight read: the product is dropped, so it cannot be sold with the default quantity
        // of 1.
        if (p.quantidade.sinal() <= 0) {
            limparBusca();
            return;
        }
    }
    // Applied after size and weight, since both can change what the rule works on. edQtdeExit
    // repeats it for a quantity typed later.
    buscaproduto::Aplicar70pc(p, bExige70pc);
    edQtde->setText(p.quantidade.paraTextoBrasil(3, false));
    edValor->setText(p.valor_unit ? p.valor_unit->paraTextoBrasil(2, false) : QString());
    edQtde->setFocus();
}

void TfrmControleDeliveryDetalheVenda::edQtdeExit()
{
    if (!qrBuscaItem)
        return;
    bool ok = false;
    const Decimal q = Decimal::deTextoBrasil(edQtde->text().trimmed(), &ok);
    // An unreadable quantity is passed over here; btInserirItemClick reports it when the item is
    // inserted.
    if (!ok)
        return;
    qrBuscaItem->quantidade = q;
    // The rule depends on the quantity, so the price is worked out again and the field rewritten.
    buscaproduto::Aplicar70pc(*qrBuscaItem, bExige70pc);
    edValor->setText(qrBuscaItem->valor_unit ? qrBuscaItem->valor_unit->paraTextoBrasil(2, false) : QString());
}

// Stores the pending product as a line of the order. Quantity and price come from the fields, so
// what the operator sees is what is sold.
void TfrmControleDeliveryDetalheVenda::btInserirItemClick()
{
    if (!editando || b_visualizar)
        return;
    if (!qrBuscaItem) {
        informar(QStringLiteral("Não foi informado nenhum item a adicionar!"));
        edCodProduto->setFocus();
        return;
    }
    bool ok = false;
    const Decimal q = Decimal::deTextoBrasil(edQtde->text().trimmed(), &ok);
    // Above 0 and up to 999999; the price below has the same lower limit and may reach 99999999.
    if (!ok || q.sinal() <= 0 || q > Decimal(999999)) {
        informar(QStringLiteral("Quantidade inválida!"));
        edQtde->setFocus();
        return;
    }
    const Decimal v = Decimal::deTextoBrasil(edValor->text().trimmed(), &ok);
    if (!ok || v.sinal() <= 0 || v > Decimal(99999999)) {
        informar(QStringLiteral("Valor unitário inválido!"));
        edValor->setFocus();
        return;
    }
    // A reference into qrBuscaItem, valid until limparBusca resets it; that is why the stock
    // notice below comes before the clearing.
    const buscaproduto::TProdutoBusca& p = *qrBuscaItem;
    TItemDelivery item;
    item.id_material = p.id_material;
    item.quantidade = q;
    item.valor_unit = v;
    item.observacao = edObsItem->text().left(200);
    item.cod_impressora = p.cod_impressora;
    item.tamanho = p.tamanho_padrao;
    item.b_venda_tamanho = p.b_venda_tamanho;
    item.id_categoria = p.id_categoria;
    item.b_70pc_valor_unit = p.b_70pc_valor_unit;
    int n = 0;
    // On a refusal the fields stay filled and the list is left alone.
    if (InserirItem(Projeto.iEmp, id_venda, item, &n) != TResultadoItem::Gravado) {
        informar(MensagemVendaNaoAberta());
        return;
    }
    // The number given by InserirItem marks the line as new in this edit, so a cancel can take it
    // out again.
    instantaneo.inseridos.insert(n);
    if (frmMenu)
        frmMenu->AvisaEsoqueMinimo(p.id_material, QStringLiteral("D"), q);
    limparBusca();
    CarregarItens();
    AtualizaTotalVenda();
}

// Cancels a line after a question. For a fractioned item the whole composition goes, and the
// question says so.
void TfrmControleDeliveryDetalheVenda::CancelarItem(int nro_item)
{
    if (!editando || b_visualizar)
        return;
    int grupo = 0;
    for (const TLinhaItem& l : std::as_const(qrVendaItem))
        if (l.nro_item == nro_item)
            grupo = l.item_fracionado;
    const QString pergunta = grupo > 0 ? QStringLiteral("Este item faz parte de uma composição (item fracionado), todos os "
                                                        "itens serão removidos. Deseja continuar?")
                                       : QStringLiteral("Deseja exluir o registro?");
    if (!plat::PerguntarSimNao(kAtencao, pergunta, plat::Icone::Informacao))
        return;
    // The namespace is needed because the method's own name hides the free function. It returns
    // the lines it cancelled; those inserted in this edit stay only in inseridos, as they have no
    // earlier state to return to.
    for (int n : delivery::CancelarItem(Projeto.iEmp, id_venda, nro_item, Projeto.iUsuario))
        if (!instantaneo.inseridos.contains(n))
            instantaneo.alterados.insert(n);
    CarregarItens();
    AtualizaTotalVenda();
}

// Lets the operator pick a product from a list and then handles its code like a typed one.
void TfrmControleDeliveryDetalheVenda::acPesquisarProduto()
{
    if (!editando || b_visualizar)
        return;
    auto busca = TfrmBuscaRegistro::CreateForm(
        this, TBuscaProdutoLancamento::SqlPesquisaProduto(), {1, 3, 4, 5, 6},
        {QStringLiteral("Código"), QStringLiteral("Produto"), QStringLiteral("Categoria"), QStringLiteral("Unidade"),
         QStringLiteral("Preço")},
        // Preselected on the product's name (the second of the shown columns), which orders the list.
        1, 1, TBuscaProdutoLancamento::FiltroPesquisaProduto(), 800, 500, false, QString(), true);
    const QString inicio = edCodProduto->text().trimmed().toUpper();
    // Whatever is in the code field starts the search at once; with an empty field the dialog
    // opens without one.
    if (!inicio.isEmpty()) {
        busca->edBusca->setText(inicio);
        busca->btPesquisarClick();
    }
    if (plat::ExecModal(busca.get()) != QDialog::Accepted || busca->Tag != 1)
        return;
    edCodProduto->setText(plat::VariantTexto(busca->valor_retorno));
    // Called by hand, since setText emits no editingFinished.
    edCodProdutoExit();
}

void TfrmControleDeliveryDetalheVenda::acFracionado()
{
    if (!editando || b_visualizar)
        return;
    // The price may be changed here only with both the right and the setting, because no product
    // is chosen yet that could demand it.
    TfrmVendaItemFracionado f(this, bAlteraValorUnitarioItemUsuario && bAlteraValorUnitarioItem, bFracionadoMaiorValor,
                              bExige70pcFracionadoCatDiffComanda);
    if (plat::ExecModal(&f) != QDialog::Accepted || f.Tag != 1)
        return;
    QList<int> numeros;
    if (InserirFracionado(Projeto.iEmp, id_venda, f.cdsItens, &numeros) != TResultadoItem::Gravado) {
        informar(MensagemVendaNaoAberta());
        return;
    }
    // A composition is stored as several lines, and each must be recorded for the cancel to remove
    // it whole.
    for (int n : numeros)
        instantaneo.inseridos.insert(n);
    CarregarItens();
    AtualizaTotalVenda();
}

// Opens the item dialog in the given mode: optionals, note or discount.
void TfrmControleDeliveryDetalheVenda::acItemAcoes(int modoTela)
{
    if (!editando || b_visualizar)
        return;
    // Only the discount key explains why nothing happens; the other modes return silently on an
    // empty order.
    if (qrVendaItem.isEmpty()) {
        if (modoTela == TfrmControleMesaItensAcoes::ModoDesconto)
            informar(QStringLiteral("Esta venda não possui itens!"));
        return;
    }
    TfrmControleMesaItensAcoes acoes(this, id_venda, Projeto.iUsuario, modoTela, false, false);
    plat::ExecModal(&acoes);
    if (acoes.Tag == 1) {
        // The dialog writes on the order's listed lines itself: the cancel gives them back.
        for (const TLinhaItem& l : std::as_const(qrVendaItem))
            if (!instantaneo.inseridos.contains(l.nro_item))
                instantaneo.alterados.insert(l.nro_item);
        // Optionals are kept in a table of their own, so restoring the item lines alone would not
        // bring them back.
        if (modoTela == TfrmControleMesaItensAcoes::ModoOpcionais)
            instantaneo.opcionais_alterados = true;
    }
    CarregarItens();
    AtualizaTotalVenda();
}

// Copies items of the customer's earlier orders into this one.
void TfrmControleDeliveryDetalheVenda::btVendasAnterioresClick()
{
    if (!editando || b_visualizar || !qrVenda)
        return;
    std::unique_ptr<TfrmControleDeliveryVendaAnterior> anteriores;
    // The window is built inside the command because its constructor may abort; the false result
    // then ends the method before the empty pointer is used.
    if (!plat::ExecutarComando([&] {
            anteriores = std::make_unique<TfrmControleDeliveryVendaAnterior>(this, qrVenda->id_cliente, id_venda);
        }))
        return;
    plat::ExecModal(anteriores.get());
    if (anteriores->Tag != 1)
        return;
    QList<int> numeros;
    if (CopiarItensAnteriores(Projeto.iEmp, id_venda, anteriores->ItensSelecionados,
                              anteriores->ItensSelecionadosFracionados, &numeros)
        != TResultadoItem::Gravado) {
        informar(MensagemVendaNaoAberta());
        return;
    }
    // The copies are new lines of this order, so they are recorded like typed ones.
    for (int n : numeros)
        instantaneo.inseridos.insert(n);
    CarregarItens();
    AtualizaTotalVenda();
}

// Returns true when the key has been used up and false to let the field have it.
bool TfrmControleDeliveryDetalheVenda::FormKeyDown(QWidget* campo, QKeyEvent* e)
{
    if (b_visualizar) {
        // View only: no key changes the order.
        switch (e->key()) {
        case Qt::Key_F2:
        case Qt::Key_F4:
        case Qt::Key_F5:
        case Qt::Key_F6:
        case Qt::Key_F8:
        case Qt::Key_F11:
            return true;
        default:
            return e->key() == Qt::Key_D && (e->modifiers() & Qt::ControlModifier);
        }
    }
    // Reports the key as used even if the command was aborted, so it does not reach the field as
    // well.
    auto rodar = [](const std::function<void()>& f) {
        plat::ExecutarComando(f);
        return true;
    };
    switch (e->key()) {
    case Qt::Key_F2:
        return rodar([this] { acPesquisarProduto(); });
    case Qt::Key_F4:
        return rodar([this] { acItemAcoes(TfrmControleMesaItensAcoes::ModoOpcionais); });
    case Qt::Key_F5:
        return rodar([this] { acItemAcoes(TfrmControleMesaItensAcoes::ModoObservacao); });
    case Qt::Key_F6:
        // F6 follows the button's state and is used up even when confirming is not possible.
        if (btConfirmar->isEnabled())
            return rodar([this] { btConfirmarClick(); });
        return true;
    case Qt::Key_F8:
        return rodar([this] { btVendasAnterioresClick(); });
    case Qt::Key_F11:
        return rodar([this] { acFracionado(); });
    case Qt::Key_D:
        if (e->modifiers() & Qt::ControlModifier)
            return rodar([this] { acItemAcoes(TfrmControleMesaItensAcoes::ModoDesconto); });
        // A plain D is text and has to reach the field.
        return false;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // The note is the last field of the item row, so Enter there inserts the item. Elsewhere
        // it moves on, and the field left behind runs its exit handler.
        if (campo == edObsItem)
            return rodar([this] { btInserirItemClick(); });
        apoio::FocarProximoCampo(this);
        return true;
    default:
        return false;
    }
}

}  // namespace delivery
