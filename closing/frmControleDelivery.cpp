/*
 * Runs the delivery desk and, for type "E", the pre-order desk: it finds a customer by phone, name
 * or incoming call, starts an order, and passes the selected open order to the window or routine
 * that changes, dispatches, closes or cancels it. Buttons, the action menu and FormKeyDown lead to
 * the same click methods, which check the selection themselves. Atualizar reads the orders of the
 * state chosen in the radio buttons, filters them into qrVendaDelivery and redraws the grid; a
 * timer and the finished actions call it. Grid rows are indexes into qrVendaDelivery and
 * qrBuscaCliente, so a list and its grid must change together.
 */
#include "frmControleDelivery.h"

#include "ApoioFormularios.h"
#include "AvisoProducao.h"
#include "ConfigArquivo.h"
#include "DetalheCliente.h"
#include "ModuloProvisorio.h"
#include "PostagensVenda.h"
#include "Projeto.h"
#include "RotinasBanco.h"
#include "frmBuscaRegistro.h"
#include "frmControleDeliveryDetalheVenda.h"
#include "frmControleDeliveryFinaliza.h"
#include "frmControleDeliverySelecaoEntregador.h"
#include "frmControleMesaItensAcoes.h"
#include "frmControleMesaPagamentoAntecipado.h"
#include "frmMenu.h"

#include <Abortar.h>
#include <Mensagens.h>
#include <Modal.h>

#include <QGroupBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

using plat::Decimal;

namespace delivery {

namespace {

const QString kAtencao = QStringLiteral("Atenção");

void informar(const QString& texto)
{
    plat::MostrarMensagem(kAtencao, texto, plat::Icone::Informacao);
}

// Gives an empty path while there is no main menu window, so the settings can be read without
// testing frmMenu at each use.
QString cfg()
{
    return frmMenu ? frmMenu->arquivoCFG() : QString();
}

// The list's columns, by caption; the states show and hide them.
enum Coluna {
    // The order is the contract between the header captions in montarTela and the cell texts in
    // mostrarLista, both filled by position. NColunas comes last and so equals the number of
    // columns, 14; a new column needs its entry, caption and cell text at the same position.
    CVenda, CCliente, CData, CHoraPedido, CTempoPedido, CTempoSaida, CHoraSaida, CEntregador, CBalcao, CBairro, CValor,
    CDataAgendamento, CHorario, CObservacao, NColunas
};

}  // namespace

TfrmControleDelivery::TfrmControleDelivery(QWidget* sender, const QString& cTipoAtendimento) : TfrmModelo(sender)
{
    // Only "E" or "e" gives the pre-order desk; other text, the empty one included, falls back to
    // "D". The value is later compared with ven_024 and handed to the order editor, so it must
    // stay one of these two letters.
    cTipoDeAtendimento = cTipoAtendimento.toUpper() == QLatin1String("E") ? QStringLiteral("E") : QStringLiteral("D");
    setObjectName(QStringLiteral("frmControleDelivery"));
    // Has to come first: the lines below show, hide and check widgets that montarTela creates, and
    // they rely on the signals it connects.
    montarTela();

    // montarTela builds the widgets of both desks and the difference is made here by visibility
    // alone. Checking the radio button fires its toggled signal, so rgFiltroVendasClick already
    // runs at that point and sets the buttons and menu for the first state.
    const bool encomenda = cTipoDeAtendimento == QLatin1String("E");
    rbEmProcesso->setVisible(!encomenda);
    rbEmTransito->setVisible(!encomenda);
    rbEmAgendamento->setVisible(encomenda);
    (encomenda ? rbEmAgendamento : rbEmProcesso)->setChecked(true);
    // The visibility also decides what F9 does, because FormKeyDown tests it before it opens the
    // payments.
    btAdicionarPagamento->setVisible(encomenda);
    btAcoes->setVisible(!encomenda);

    // Both kinds of desk ask for this same right.
    VerificarDireitoUsuario(QStringLiteral("b_acesso_venda_delivery"));
    bUtilizaIDChamada = LerConfigLogico(QStringLiteral("CKUTILIZAIDCHAMADA"), cfg(), false);
    bIgnoraDDDIDchamada = LerConfigLogico(QStringLiteral("CKIGNORADDDIDCHAMADA"), cfg(), false);
    // An order needs an open till, so without one the creation ends here, before the caller port
    // is opened and the refresh timer started.
    if (Projeto.iIDCaixa == 0) {
        informar(QStringLiteral("Não existe caixa aberto para o usuário ") + Projeto.sUsuario + QStringLiteral("!"));
        plat::Abort();
    }
    setWindowTitle(encomenda ? QStringLiteral("DISK ENCOMENDA         SEU NOVO CONCEITO EM ENCOMENDA")
                             : QStringLiteral("DISK DELIVERY         SEU NOVO CONCEITO EM DELIVERY"));
    lbDica->setText(encomenda ? QStringLiteral("SELECIONE O CLIENTE E TECLE ENTER PARA INICIAR A ENCOMENDA")
                              : QStringLiteral("SELECIONE O CLIENTE E TECLE ENTER PARA INICIAR O DELIVERY"));
    lbChamada->setVisible(bUtilizaIDChamada);
    if (bUtilizaIDChamada)
        iniciarIdentificador();

    // The interval is in milliseconds, so the list is read again every 30 seconds. The timer goes
    // on while a modal window of this desk is open, which is why the click methods copy what they
    // need from the selected row before they open one.
    tmAtualiza = new QTimer(this);
    tmAtualiza->setInterval(30000);
    connect(tmAtualiza, &QTimer::timeout, this, [this] { plat::ExecutarComando([this] { Atualizar(); }); });
    tmAtualiza->start();
    Atualizar();
}

// The port's callback captures this window, so the port is closed before the members go. m_porta
// is null when caller identification is off or could not be started.
TfrmControleDelivery::~TfrmControleDelivery()
{
    if (m_porta)
        m_porta->Fechar();
}

// Creates the widgets and connects them, but reads no data. The connections go through
// plat::ExecutarComando, apart from the exit button and the customer details, which call nothing
// that needs it.
void TfrmControleDelivery::montarTela()
{
    apoio::TamanhoDeTrabalho(this, QSize(1200, 700));
    auto* raiz = new QHBoxLayout(pnPrincipal);

    // Left: the customer.
    auto* esquerda = new QVBoxLayout();
    avisoProducao = new TAvisoProducao(pnPrincipal);
    esquerda->addWidget(avisoProducao);
    lbChamada = apoio::NovoNomeado<QLabel>(pnPrincipal, "lbChamada");
    lbChamada->setText(QStringLiteral("AGUARDANDO CHAMADA"));
    esquerda->addWidget(lbChamada);
    esquerda->addWidget(new QLabel(QStringLiteral("TELEFONE (F2)"), pnPrincipal));
    edTelefone = apoio::NovoNomeado<QLineEdit>(pnPrincipal, "edTelefone");
    esquerda->addWidget(edTelefone);
    esquerda->addWidget(new QLabel(QStringLiteral("NOME (F3)"), pnPrincipal));
    edNome = apoio::NovoNomeado<QLineEdit>(pnPrincipal, "edNome");
    esquerda->addWidget(edNome);
    grdClientes = apoio::NovoNomeado<QTableWidget>(pnPrincipal, "grdClientes");
    grdClientes->setColumnCount(2);
    grdClientes->setHorizontalHeaderLabels({QStringLiteral("Nome"), QStringLiteral("Telefone")});
    grdClientes->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdClientes->setSelectionMode(QAbstractItemView::SingleSelection);
    grdClientes->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdClientes->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    esquerda->addWidget(grdClientes, 1);
    lbDetalheCliente = apoio::NovoNomeado<QLabel>(pnPrincipal, "lbDetalheCliente");
    lbDetalheCliente->setWordWrap(true);
    esquerda->addWidget(lbDetalheCliente);
    auto* botoesCliente = new QVBoxLayout();
    btConsultarFrete = apoio::NovoNomeado<QPushButton>(pnPrincipal, "btConsultarFrete");
    btConsultarFrete->setText(QStringLiteral("CONSULTAR FRETE (F1)"));
    btEditarCliente = apoio::NovoNomeado<QPushButton>(pnPrincipal, "btEditarCliente");
    btEditarCliente->setText(QStringLiteral("EDITAR CLIENTE (F4)"));
    btNovoCliente = apoio::NovoNomeado<QPushButton>(pnPrincipal, "btNovoCliente");
    btNovoCliente->setText(QStringLiteral("NOVO CLIENTE (F5)"));
    for (QPushButton* b : {btConsultarFrete, btEditarCliente, btNovoCliente})
        botoesCliente->addWidget(b);
    esquerda->addLayout(botoesCliente);
    lbDica = apoio::NovoNomeado<QLabel>(pnPrincipal, "lbDica");
    esquerda->addWidget(lbDica);
    raiz->addLayout(esquerda, 2);

    // Right: the orders.
    auto* direita = new QVBoxLayout();
    auto* estados = new QHBoxLayout();
    rbEmProcesso = apoio::NovoNomeado<QRadioButton>(pnPrincipal, "rbEmProcesso");
    rbEmTransito = apoio::NovoNomeado<QRadioButton>(pnPrincipal, "rbEmTransito");
    rbEmAgendamento = apoio::NovoNomeado<QRadioButton>(pnPrincipal, "rbEmAgendamento");
    for (QRadioButton* r : {rbEmProcesso, rbEmTransito, rbEmAgendamento})
        estados->addWidget(r);
    // The two monitoring buttons sit in their own group box. Qt makes radio buttons exclusive per
    // parent widget, so choosing one of them does not uncheck the state button beside the box.
    auto* monitor = new QGroupBox(QStringLiteral("Monitorar por"), pnPrincipal);
    auto* lm = new QHBoxLayout(monitor);
    rbHoraPedido = apoio::NovoNomeado<QRadioButton>(monitor, "rbHoraPedido");
    rbHoraPedido->setText(QStringLiteral("Hora de pedido"));
    rbHoraPedido->setChecked(true);
    rbHoraSaida = apoio::NovoNomeado<QRadioButton>(monitor, "rbHoraSaida");
    rbHoraSaida->setText(QStringLiteral("Hora de saída"));
    lm->addWidget(rbHoraPedido);
    lm->addWidget(rbHoraSaida);
    estados->addWidget(monitor);
    direita->addLayout(estados);
    edBuscaCliente = apoio::NovoNomeado<QLineEdit>(pnPrincipal, "edBuscaCliente");
    edBuscaCliente->setPlaceholderText(QStringLiteral("Buscar cliente"));
    direita->addWidget(edBuscaCliente);
    grdVendas = apoio::NovoNomeado<QTableWidget>(pnPrincipal, "grdVendas");
    grdVendas->setColumnCount(NColunas);
    grdVendas->setHorizontalHeaderLabels({QStringLiteral("Venda"), QStringLiteral("Cliente"), QStringLiteral("Data"),
                                          QStringLiteral("Hora Pedido"), QStringLiteral("T. de Pedido"),
                                          QStringLiteral("T. de Pedido"), QStringLiteral("Hora Saída"),
                                          QStringLiteral("Entregador"), QStringLiteral("Balcão"), QStringLiteral("BAIRRO"),
                                          QStringLiteral("Valor"), QStringLiteral("Data"), QStringLiteral("Horário"),
                                          QStringLiteral("Observação")});
    grdVendas->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdVendas->setSelectionMode(QAbstractItemView::SingleSelection);
    grdVendas->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdVendas->verticalHeader()->setVisible(false);
    direita->addWidget(grdVendas, 1);
    auto* legenda = new QLabel(QStringLiteral("Acima de 45 min.   30 a 45 minutos   15 a 30 minutos   Até 15 minutos   "
                                              "Retirada no balcão"),
                               pnPrincipal);
    legenda->setWordWrap(true);
    direita->addWidget(legenda);
    // Three rows, so that every caption shows whole on a 1024-pixel screen.
    auto* acoes = new QGridLayout();
    // Takes the button's place from the number of items already in the grid, counted before it is
    // added: the fifth button finds n = 4 and goes to row 1, column 1. The order of the calls
    // below is therefore the order on the screen, and a hidden button still keeps its cell.
    auto botao = [this, acoes](QPushButton*& b, const char* nome, const char* texto) {
        b = apoio::NovoNomeado<QPushButton>(pnPrincipal, nome);
        b->setText(QString::fromUtf8(texto));
        const int n = acoes->count();
        acoes->addWidget(b, n / 3, n % 3);
    };
    botao(btAlterar, "btAlterar", "Alterar  (F11)");
    botao(btVisualizar, "btVisualizar", "Visualizar(F12)");
    botao(btConfirmarSaida, "btConfirmarSaida", "Confirmar saída(F7)");
    botao(btFinalizar, "btFinalizar", "Finalizar Pedido (F6)");
    botao(btReimprimir, "btReimprimir", "Reimprimir (F10)");
    botao(btAdicionarPagamento, "btAdicionarPagamento", "Adicionar pagamento");
    botao(btCancelarDelivery, "btCancelarDelivery", "Cancelar Delivery (F8)");
    botao(btCancelarItem, "btCancelarItem", "Cancelar Item Delivery");
    botao(btAcoes, "btAcoes", "Ações Delivery");
    direita->addLayout(acoes);
    raiz->addLayout(direita, 3);

    pmAcoes = new QMenu(this);
    pmAcoes->setObjectName(QStringLiteral("pmAcoes"));
    // Adds a menu entry that runs the same method as the matching button, so both ways share the
    // checks in that method.
    auto item = [this](const char* texto, void (TfrmControleDelivery::*acao)()) {
        QAction* a = pmAcoes->addAction(QString::fromUtf8(texto));
        // The caption doubles as the object name, and rgFiltroVendasClick looks up "Confirmar
        // Saída" and "Alterar" by it. A changed caption must be changed there too, or the entry is
        // no longer hidden for orders in transit.
        a->setObjectName(QString::fromUtf8(texto));
        connect(a, &QAction::triggered, this, [this, acao] { plat::ExecutarComando([this, acao] { (this->*acao)(); }); });
    };
    item("Alterar", &TfrmControleDelivery::btAlterarClick);
    item("Visualizar", &TfrmControleDelivery::btVisualizarClick);
    item("Confirmar Saída", &TfrmControleDelivery::btConfirmarSaidaClick);
    item("Finalizar", &TfrmControleDelivery::btFinalizarClick);
    item("Reimprimir cupom", &TfrmControleDelivery::btReimprimirClick);
    item("Cancelar", &TfrmControleDelivery::btCancelarDeliveryClick);
    // With a menu set, a click on the button opens it, so btAcoes gets no click connection of its
    // own below.
    btAcoes->setMenu(pmAcoes);

    btSair = NovoBotao(QStringLiteral("btSair"), QStringLiteral("SAIR (F9)"));
    AdicionarBotao(btSair);

    auto ligar = [this](QPushButton* b, void (TfrmControleDelivery::*acao)()) {
        connect(b, &QPushButton::clicked, this, [this, acao] { plat::ExecutarComando([this, acao] { (this->*acao)(); }); });
    };
    ligar(btAlterar, &TfrmControleDelivery::btAlterarClick);
    ligar(btVisualizar, &TfrmControleDelivery::btVisualizarClick);
    ligar(btConfirmarSaida, &TfrmControleDelivery::btConfirmarSaidaClick);
    ligar(btFinalizar, &TfrmControleDelivery::btFinalizarClick);
    ligar(btReimprimir, &TfrmControleDelivery::btReimprimirClick);
    ligar(btAdicionarPagamento, &TfrmControleDelivery::btAdicionarPagamentoClick);
    ligar(btCancelarDelivery, &TfrmControleDelivery::btCancelarDeliveryClick);
    ligar(btCancelarItem, &TfrmControleDelivery::btCancelarItemClick);
    ligar(btNovoCliente, &TfrmControleDelivery::btNovoClienteClick);
    ligar(btEditarCliente, &TfrmControleDelivery::btEditarClienteClick);
    ligar(btConsultarFrete, &TfrmControleDelivery::btConsultarFreteClick);
    connect(btSair, &QPushButton::clicked, this, [this] { reject(); });
    // A change of state fires toggled twice, once for the button that goes off and once for the
    // one that goes on. Acting only on "on" reads the list once per change.
    connect(rbEmProcesso, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            plat::ExecutarComando([this] { rgFiltroVendasClick(Estado::EmProcesso); });
    });
    connect(rbEmTransito, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            plat::ExecutarComando([this] { rgFiltroVendasClick(Estado::EmTransito); });
    });
    connect(rbEmAgendamento, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            plat::ExecutarComando([this] { rgFiltroVendasClick(Estado::EmAgendamento); });
    });
    // One connection serves both monitoring buttons: they exclude each other, so choosing "Hora de
    // pedido" arrives here as rbHoraSaida going off.
    connect(rbHoraSaida, &QRadioButton::toggled, this,
            [this](bool on) { plat::ExecutarComando([this, on] { rgTipoMonitoramentoClick(on); }); });
    connect(grdClientes, &QTableWidget::cellDoubleClicked, this,
            [this](int, int) { plat::ExecutarComando([this] { CriaVendaDelivery(0); }); });
    connect(grdVendas, &QTableWidget::cellDoubleClicked, this,
            [this](int, int) { plat::ExecutarComando([this] { btVisualizarClick(); }); });
    // The row is -1 when the grid loses its current cell, and it can be past the end while the
    // list has already been replaced and the grid not yet resized. Both cases empty the details
    // instead of reading outside qrBuscaCliente.
    connect(grdClientes, &QTableWidget::currentCellChanged, this, [this](int linha, int, int, int) {
        if (linha < 0 || linha >= qrBuscaCliente.size()) {
            lbDetalheCliente->clear();
            return;
        }
        const TClienteBusca& c = qrBuscaCliente.at(linha);
        // All ten values go into one arg call, which replaces the markers in a single pass. A "%1"
        // inside an address or complement thus stays as typed, which chained arg calls would not
        // guarantee.
        lbDetalheCliente->setText(QStringLiteral("%1, %2 %3 - %4 - CEP %5 - %6\r\n%7 %8 %9\r\nCRÉDITO DO CLIENTE: %10")
                                      .arg(c.endereco, c.endereco_numero, c.complemento, c.bairro, c.cep, c.cidade,
                                           c.telefone1, c.telefone2, c.celular1,
                                           c.credito_cliente.paraTextoBrasil(2)));
    });
    m_teclas = new apoio::TTeclasJanela(this, [this](QWidget* campo, QKeyEvent* e) { return FormKeyDown(campo, e); });
}

// ---------------------------------------------------------------------------------------------------
// The list

Estado TfrmControleDelivery::estado() const
{
    if (rbEmAgendamento->isChecked())
        return Estado::EmAgendamento;
    if (rbEmTransito->isChecked())
        return Estado::EmTransito;
    return Estado::EmProcesso;
}

// The parameter is not used; the state comes from the radio buttons, which are already switched
// when toggled(true) arrives. The text filter is dropped, so a newly chosen state starts with its
// full list.
void TfrmControleDelivery::rgFiltroVendasClick(Estado)
{
    m_filtroTexto.clear();
    m_mostraTempoSaida = false;
    const Estado e = estado();
    // "EM AGENDAMENTO" leaves both buttons as they were.
    if (e != Estado::EmAgendamento) {
        // Changing an order or cancelling one of its items is open only while it is in process.
        // F11 follows the enabled flag of btAlterar, so this line governs the key as well.
        btAlterar->setEnabled(e == Estado::EmProcesso);
        btCancelarItem->setEnabled(e == Estado::EmProcesso);
    }
    for (QAction* a : pmAcoes->actions())
        if (a->objectName() == QLatin1String("Confirmar Saída") || a->objectName() == QLatin1String("Alterar"))
            a->setVisible(e != Estado::EmTransito);
    Atualizar();
}

// Chooses which elapsed time counts, since the order or since the departure. It changes the time
// columns and, through CorLinha, the colour of the rows.
void TfrmControleDelivery::rgTipoMonitoramentoClick(bool por_saida)
{
    m_porSaida = por_saida;
    m_mostraTempoSaida = por_saida;
    Atualizar();
}

void TfrmControleDelivery::Atualizar()
{
    // Must be read before the list is replaced, since the selection is just a row number into the
    // old qrVendaDelivery. The id finds the same order again even when it has moved to another
    // row.
    const int selecionada = VendaSelecionada();
    m_todas = ListarVendas(Projeto.iEmp, estado());
    // Counts for the three captions come from their own query and ignore the text filter, so a
    // caption can show 12 while the filtered grid has 2 rows.
    contadores = Contadores(Projeto.iEmp);
    rbEmProcesso->setText(QStringLiteral("EM PROCESSO (%1)").arg(contadores.em_processo));
    rbEmTransito->setText(QStringLiteral("EM TRÂNSITO (%1)").arg(contadores.em_transito));
    rbEmAgendamento->setText(QStringLiteral("EM AGENDAMENTO (%1)").arg(contadores.em_agendamento));
    // From here on, pointers obtained from LinhaSelecionada are no longer valid.
    qrVendaDelivery.clear();
    for (const TLinhaDelivery& l : std::as_const(m_todas))
        if (CombinaFiltro(l, m_filtroTexto))
            qrVendaDelivery.append(l);
    mostrarLista();
    // Selects the remembered order again. If it has left this state or the filter hides it,
    // nothing matches and the row chosen by the grid or by mostrarLista stays.
    for (int i = 0; i < qrVendaDelivery.size(); ++i)
        if (qrVendaDelivery.at(i).id_venda == selecionada)
            grdVendas->selectRow(i);
}

// Runs on Enter in the search box. The text is copied to m_filtroTexto and the timer's refreshes
// use that copy, so half-typed text does not change the list.
void TfrmControleDelivery::AplicarFiltroTexto()
{
    m_filtroTexto = edBuscaCliente->text();
    Atualizar();
}

// Sets every column that depends on the state or the monitoring choice, so nothing is left over
// from the previous state. In transit, for example, departure time and courier appear while
// counter pickup, district and the time since the order disappear.
void TfrmControleDelivery::mostrarColunas()
{
    const Estado e = estado();
    const bool agendamento = e == Estado::EmAgendamento;
    const bool transito = e == Estado::EmTransito;
    auto mostrar = [this](int coluna, bool visivel) { grdVendas->setColumnHidden(coluna, !visivel); };
    mostrar(CData, !agendamento);
    mostrar(CHoraPedido, !agendamento);
    mostrar(CHoraSaida, transito);
    mostrar(CEntregador, transito);
    mostrar(CBalcao, !transito);
    mostrar(CBairro, e == Estado::EmProcesso);
    // The value is hidden in all states, yet its cell is still filled, because the texts are
    // placed by column position.
    mostrar(CValor, false);
    mostrar(CDataAgendamento, agendamento);
    mostrar(CHorario, agendamento);
    mostrar(CObservacao, agendamento);
    mostrar(CTempoPedido, !transito && !m_porSaida);
    mostrar(CTempoSaida, m_mostraTempoSaida);
}

void TfrmControleDelivery::mostrarLista()
{
    mostrarColunas();
    grdVendas->setRowCount(int(qrVendaDelivery.size()));
    for (int i = 0; i < qrVendaDelivery.size(); ++i) {
        const TLinhaDelivery& l = qrVendaDelivery.at(i);
        // One text per column, in the order of the Coluna enum. Departure and scheduling fields
        // can be unset and then give an empty cell.
        const QStringList celulas = {QString::number(l.nro_venda),
                                     l.nome_cliente,
                                     l.data_hora.toString(QStringLiteral("dd/MM/yyyy")),
                                     l.data_hora.toString(QStringLiteral("HH:mm")),
                                     l.minutos_desc,
                                     l.minutos_saida_desc,
                                     l.data_saida.isValid() ? l.data_saida.toString(QStringLiteral("HH:mm")) : QString(),
                                     l.nome_entregador,
                                     l.retirada_balcao,
                                     l.cep_003,
                                     QStringLiteral("R$ ") + l.valor_venda.paraTextoBrasil(2),
                                     l.data_agendamento.isValid() ? l.data_agendamento.toString(QStringLiteral("dd/MM/yyyy"))
                                                                  : QString(),
                                     l.hora_agendamento.isValid() ? l.hora_agendamento.toString(QStringLiteral("HH:mm"))
                                                                  : QString(),
                                     l.observacao};
        // The colour is worked out once per row and given to each of its cells.
        const QColor fundo = QColor::fromRgb(CorRgb(CorLinha(i)));
        for (int c = 0; c < NColunas; ++c) {
            auto* it = new QTableWidgetItem(celulas.value(c));
            it->setBackground(fundo);
            // The table takes ownership of the item and deletes the one it replaces, so repeated
            // refreshes do not pile up items.
            grdVendas->setItem(i, c, it);
        }
    }
    // Keeps a row current whenever there are orders, so the function keys have a visible target.
    if (!qrVendaDelivery.isEmpty() && grdVendas->currentRow() < 0)
        grdVendas->selectRow(0);
}

int TfrmControleDelivery::VendaSelecionada() const
{
    const TLinhaDelivery* l = LinhaSelecionada();
    return l ? l->id_venda : 0;
}

// Null only for an empty list; without a valid current row the first order stands in. The pointer
// leads into qrVendaDelivery and lasts until the next Atualizar, so callers copy the fields they
// need before anything that runs the event loop, such as a question or a modal window.
const TLinhaDelivery* TfrmControleDelivery::LinhaSelecionada() const
{
    if (qrVendaDelivery.isEmpty())
        return nullptr;
    const int linha = grdVendas->currentRow();
    return &qrVendaDelivery.at(linha >= 0 && linha < qrVendaDelivery.size() ? linha : 0);
}

// The row must be a valid index of qrVendaDelivery. An order with minutos 50 and minutos_saida 10
// is coloured by 50 when monitoring by order time and by 10 when monitoring by departure.
Cor TfrmControleDelivery::CorLinha(int linha) const
{
    const TLinhaDelivery& l = qrVendaDelivery.at(linha);
    return CorDaLinha(l.retirada_balcao, m_porSaida ? l.minutos_saida : l.minutos);
}

// ---------------------------------------------------------------------------------------------------
// Customers

void TfrmControleDelivery::BuscaCLiente(const QString& tipo, const QString& filtro)
{
    qrBuscaCliente = BuscarClientes(Projeto.iEmp, tipo, filtro);
    mostrarClientes();
    if (qrBuscaCliente.isEmpty()) {
        const QString rotulo = tipo == QLatin1String("T") ? QStringLiteral("Telefone") : QStringLiteral("Cliente");
        if (plat::PerguntarSimNao(kAtencao, QStringLiteral("%1 não encontrado, gostaria de cadastrar?").arg(rotulo)))
            btNovoClienteClick();
        return;
    }
    grdClientes->setFocus();
}

void TfrmControleDelivery::mostrarClientes()
{
    // Resizing to the list also empties the grid when nothing was found. Selecting the first row
    // lets the user press Enter at once and fills the details label.
    grdClientes->setRowCount(int(qrBuscaCliente.size()));
    for (int i = 0; i < qrBuscaCliente.size(); ++i) {
        grdClientes->setItem(i, 0, new QTableWidgetItem(qrBuscaCliente.at(i).nome));
        grdClientes->setItem(i, 1, new QTableWidgetItem(qrBuscaCliente.at(i).telefone1));
    }
    if (!qrBuscaCliente.isEmpty())
        grdClientes->selectRow(0);
}

// Zero means the customer of the grid's current row; btNovoClienteClick passes the id it has just
// received. The checks run in order: the customer exists, is not blocked, and a further open order
// is confirmed.
void TfrmControleDelivery::CriaVendaDelivery(int id_cliente)
{
    if (id_cliente == 0) {
        const int linha = grdClientes->currentRow();
        if (linha < 0 || linha >= qrBuscaCliente.size())
            return;
        id_cliente = qrBuscaCliente.at(linha).cli_001;
    }
    if (id_cliente == 0)
        return;
    // Read again by id and not taken from the search result, so that the block is judged on the
    // customer's present record.
    const std::optional<TClienteDelivery> cliente = LerCliente(Projeto.iEmp, id_cliente);
    if (!cliente) {
        plat::MostrarMensagem(kAtencao, QStringLiteral("Cliente não encontrado!"), plat::Icone::Aviso);
        return;
    }
    if (cliente->sit_001 == 5) {
        informar(QStringLiteral("Não é possível abrir a venda para este cliente pois o mesmo encontra-se BLOQUEADO! "
                                "Motivo do bloqueio:\r\n")
                 + cliente->obs_bloqueio);
        return;
    }
    // Looks for an order of the same kind and company in one of four open situations. The first by
    // ven_001 only supplies the word in the question: 6, 8 and 19 have their own and 4 falls to
    // "ativa". The user may still go on, since a second order is allowed.
    int situacao = 0;
    if (RetornaValorSQLInteiro(situacao,
                               QStringLiteral("select sit_001 from venda where cli_001 = :cli and emp_001 = :emp and ven_024 = :tipo "
                                              "and sit_001 in (4, 6, 8, 19) order by ven_001 limit 1"),
                               {}, false, {id_cliente, Projeto.iEmp, cTipoDeAtendimento})) {
        const QString palavra = situacao == 6    ? QStringLiteral("em trânsito")
                                : situacao == 8  ? QStringLiteral("em processo")
                                : situacao == 19 ? QStringLiteral("agendada")
                                                 : QStringLiteral("ativa");
        if (!plat::PerguntarSimNao(kAtencao, QStringLiteral("Já existe uma venda %1 para o cliente %2, gostaria de abrir uma "
                                                            "nova venda mesmo assim?")
                                                 .arg(palavra, cliente->nome)))
            return;
    }
    // Order id 0 makes the editor start a new order for this customer.
    abrirEditor(0, id_cliente, false);
    // Once the editor closes, the search is emptied and the focus returns to the phone, ready for
    // the next customer. The list is cleared before mostrarClientes, which copies it into the
    // grid.
    edTelefone->clear();
    edNome->clear();
    qrBuscaCliente.clear();
    mostrarClientes();
    edTelefone->setFocus();
}

void TfrmControleDelivery::btNovoClienteClick()
{
    IDetalheCliente* registro = DetalheCliente();
    if (!registro)
        return;
    QString telefone, nome;
    // An identified call takes precedence over the search boxes and passes no name. Otherwise both
    // boxes are handed over as typed.
    if (bUtilizaIDChamada && bTelefoneIdentificado) {
        telefone = telefone_itentificado;
    } else if (!edTelefone->text().isEmpty() || !edNome->text().isEmpty()) {
        telefone = edTelefone->text();
        nome = edNome->text();
    }
    // Id 0 opens the customer window for a new record; a result above zero is the id of the saved
    // customer.
    const int novo = registro->Abrir(this, 0, telefone, nome);
    if (novo > 0) {
        // The order is started at once for the customer just saved (its own checks apply).
        CriaVendaDelivery(novo);
        return;
    }
    // Nothing was registered. A list already on the screen is searched again, by phone if that box
    // has text and by name otherwise; after a search with no match the list is empty and this step
    // is skipped.
    if (!qrBuscaCliente.isEmpty()) {
        qrBuscaCliente = BuscarClientes(Projeto.iEmp, edTelefone->text().isEmpty() ? QStringLiteral("N") : QStringLiteral("T"),
                                        edTelefone->text().isEmpty() ? edNome->text() : edTelefone->text());
        mostrarClientes();
    }
}

void TfrmControleDelivery::btEditarClienteClick()
{
    const int linha = grdClientes->currentRow();
    if (linha < 0 || linha >= qrBuscaCliente.size())
        return;
    IDetalheCliente* registro = DetalheCliente();
    if (!registro)
        return;
    // The result is not looked at: the search is repeated even if the window was left without a
    // change, so the grid shows the record as it is now.
    registro->Abrir(this, qrBuscaCliente.at(linha).cli_001, QString(), QString());
    const bool telefone = !edTelefone->text().isEmpty();
    qrBuscaCliente = BuscarClientes(Projeto.iEmp, telefone ? QStringLiteral("T") : QStringLiteral("N"),
                                    telefone ? edTelefone->text() : edNome->text());
    mostrarClientes();
}

void TfrmControleDelivery::btConsultarFreteClick()
{
    // A plain lookup of the company's districts and delivery fees; nothing is taken over from the
    // window afterwards. The list {2, 3} counts the selected fields from zero, so it shows bai_002
    // and bai_003.
    auto busca = TfrmBuscaRegistro::CreateForm(
        this, QStringLiteral("select bai_001, emp_001, bai_002, bai_003 from bairro"), {2, 3},
        {QStringLiteral("Bairro"), QStringLiteral("Taxa de entrega")}, 0, 2,
        QStringLiteral(" sit_001 = 4 and emp_001 = %1").arg(Projeto.iEmp), 600, 450, false, QStringLiteral("bai_002"), false);
    plat::ExecModal(busca.get());
}

// ---------------------------------------------------------------------------------------------------
// Caller identification

void TfrmControleDelivery::iniciarIdentificador()
{
    // Created before the port is opened, because receberBytes uses this timer as soon as bytes
    // arrive. It fires once, after the line has been quiet for SilencioMs, and lets the collector
    // give up a number that had no further end.
    m_silencio = new QTimer(this);
    m_silencio->setSingleShot(true);
    m_silencio->setInterval(TColetorChamada::SilencioMs);
    connect(m_silencio, &QTimer::timeout, this, [this] {
        if (const std::optional<QString> t = m_coletor.Silencio())
            plat::ExecutarComando([this, t] { ChamadaRecebida(*t); });
    });
    try {
        m_porta = CriarPortaChamada();
        // Set before Abrir, so that no bytes can arrive without a receiver.
        m_porta->aoReceber = [this](const QByteArray& bytes) { receberBytes(bytes); };
        m_porta->Abrir(TConfigPortaChamada::Ler(cfg()));
    } catch (const std::exception& e) {
        // A port that fails to open does not stop the desk: it is dropped, the user is told, and
        // customers are searched by hand.
        m_porta.reset();
        plat::MostrarMensagem(kAtencao, QStringLiteral("Erro ao iniciar o identificador de chamada! Detalhes:\r\n")
                                            + QString::fromUtf8(e.what()),
                              plat::Icone::Aviso);
    }
}

// One block of bytes may hold part of a call, a whole one or several. The collector returns the
// complete ones and keeps the rest for the next block or for the silence timer.
void TfrmControleDelivery::receberBytes(const QByteArray& bytes)
{
    const QList<QString> chamadas = m_coletor.Receber(bytes);
    for (const QString& t : chamadas)
        plat::ExecutarComando([this, t] { ChamadaRecebida(t); });
    // Starting a running timer sets it back to the full interval, so the silence is measured from
    // the last block. With nothing pending the timer is stopped and cannot deliver an empty call.
    if (m_coletor.pendente())
        m_silencio->start();
    else
        m_silencio->stop();
}

// With a number, the phone box is overwritten and the customer searched at once. Without one,
// telefone_itentificado holds only a text for the label, and the false flag keeps
// btNovoClienteClick from using it as a phone.
void TfrmControleDelivery::ChamadaRecebida(const QString& coletado)
{
    const QString numero = NumeroDaChamada(coletado, bIgnoraDDDIDchamada);
    if (!numero.isEmpty()) {
        telefone_itentificado = numero;
        bTelefoneIdentificado = true;
    } else {
        telefone_itentificado = NumeroPrivado();
        bTelefoneIdentificado = false;
    }
    lbChamada->setText(QStringLiteral("CHAMADA IDENTIFICADA\r\n") + telefone_itentificado);
    if (bTelefoneIdentificado) {
        edTelefone->setText(numero);
        BuscaCLiente(QStringLiteral("T"), numero);
    }
}

// ---------------------------------------------------------------------------------------------------
// Actions on the selected order

void TfrmControleDelivery::abrirEditor(int id_venda, int id_cliente, bool visualizar)
{
    {
        // The inner block destroys the editor before the list is read, so whatever its destructor
        // does is finished by then.
        TfrmControleDeliveryDetalheVenda editor(this, id_venda, id_cliente, cTipoDeAtendimento, visualizar);
        if (id_venda > 0)
            editor.btEditarClick();
        plat::ExecModal(&editor);
    }
    Atualizar();
}

void TfrmControleDelivery::btAlterarClick()
{
    if (const TLinhaDelivery* l = LinhaSelecionada())
        abrirEditor(l->id_venda, 0, false);
}

void TfrmControleDelivery::btVisualizarClick()
{
    if (const TLinhaDelivery* l = LinhaSelecionada())
        abrirEditor(l->id_venda, 0, true);
}

void TfrmControleDelivery::btConfirmarSaidaClick()
{
    const TLinhaDelivery* l = LinhaSelecionada();
    if (!l)
        return;
    // An order picked up at the counter has no courier to choose, so it is turned away before the
    // courier window opens.
    if (!l->retirada_balcao.isEmpty()) {
        informar(QStringLiteral("Esta venda foi marcada para retirada no balcão!"));
        return;
    }
    // Copied now because the timer may rebuild the list while the courier window is open.
    const int id = l->id_venda;
    {
        TfrmControleDeliverySelecaoEntregador selecao(this, id);
        plat::ExecModal(&selecao);
    }
    Atualizar();
}

void TfrmControleDelivery::btFinalizarClick()
{
    const TLinhaDelivery* l = LinhaSelecionada();
    if (!l)
        return;
    const int id = l->id_venda;
    // Refreshes the list on every way out, also when the window's creation or an action in it ends
    // by an exception. It is declared before the window and so destroyed after it. Since a
    // destructor must not let an exception out, the refresh runs inside plat::ExecutarComando.
    struct Atualizar_ {
        TfrmControleDelivery* d;
        ~Atualizar_() { plat::ExecutarComando([this] { d->Atualizar(); }); }
    } depois{this};
    TfrmControleDeliveryFinaliza finaliza(this, id);
    plat::ExecModal(&finaliza);
}

void TfrmControleDelivery::btReimprimirClick()
{
    const TLinhaDelivery* l = LinhaSelecionada();
    if (!l)
        return;
    // Receipt printing is a routine installed from elsewhere, and the call below goes straight
    // through it. The test therefore has to come first.
    if (!ImpressaoReciboInstalada())
        RecusarModuloIndisponivel();
    const int id = l->id_venda;
    ImpressaoReciboInstalada()(this, id, false, 1);
    Atualizar();
}

void TfrmControleDelivery::btAdicionarPagamentoClick()
{
    const TLinhaDelivery* l = LinhaSelecionada();
    if (!l)
        return;
    const int id = l->id_venda;
    // Same guard as in btFinalizarClick: the list is refreshed after the payments window is
    // destroyed, however it was left.
    struct Atualizar_ {
        TfrmControleDelivery* d;
        ~Atualizar_() { plat::ExecutarComando([this] { d->Atualizar(); }); }
    } depois{this};
    fechamento::TfrmControleMesaPagamentoAntecipado pagamentos(this, id, false);
    plat::ExecModal(&pagamentos);
}

void TfrmControleDelivery::btCancelarDeliveryClick()
{
    const TLinhaDelivery* l = LinhaSelecionada();
    if (!l)
        return;
    // Both values are copied before the question, since the timer can replace the list while the
    // user is still deciding.
    const int id = l->id_venda;
    const QString tipo = l->tipo_venda;
    if (!plat::PerguntarSimNao(kAtencao, QStringLiteral("Deseja cancelar esta venda?")))
        return;
    // The confirmation alone is not enough: ConfirmacaoSenha must also accept someone with the
    // cancellation right, whose id goes along to InativarVenda. If it is refused, the order stays
    // as it was and the list is just read again.
    int supervisor = 0;
    if (frmMenu && frmMenu->ConfirmacaoSenha(QStringLiteral("b_cancelamento_delivery"), supervisor))
        InativarVenda(id, supervisor, QString(), true, true, true, tipo);
    Atualizar();
}

void TfrmControleDelivery::btCancelarItemClick()
{
    const TLinhaDelivery* l = LinhaSelecionada();
    if (!l)
        return;
    const int id = l->id_venda;
    int supervisor = 0;
    // Asks for b_cancelamento_mesa, a different right from the one for cancelling the whole order.
    // The items window is the one used for tables, opened in its cancellation mode.
    if (frmMenu && frmMenu->ConfirmacaoSenha(QStringLiteral("b_cancelamento_mesa"), supervisor)) {
        TfrmControleMesaItensAcoes acoes(this, id, supervisor, TfrmControleMesaItensAcoes::ModoCancelamento, false, false);
        plat::ExecModal(&acoes);
    } else {
        informar(QStringLiteral("Não foi posivel Alterar!"));
    }
    Atualizar();
}

// Returns true for a key that was dealt with here and false for one that should go on to the
// focused field. The function keys work whichever field has the focus; Enter depends on it.
bool TfrmControleDelivery::FormKeyDown(QWidget* campo, QKeyEvent* e)
{
    // Runs the action and reports the key as handled, whatever the outcome of the action.
    auto rodar = [](const std::function<void()>& f) {
        plat::ExecutarComando(f);
        return true;
    };
    switch (e->key()) {
    case Qt::Key_F1:
        return rodar([this] { btConsultarFreteClick(); });
    case Qt::Key_F2:
        edTelefone->setFocus();
        return true;
    case Qt::Key_F3:
        edNome->setFocus();
        return true;
    case Qt::Key_F4:
        return rodar([this] { btEditarClienteClick(); });
    case Qt::Key_F5:
        return rodar([this] { btNovoClienteClick(); });
    case Qt::Key_F6:
        return rodar([this] { btFinalizarClick(); });
    case Qt::Key_F7:
        return rodar([this] { btConfirmarSaidaClick(); });
    case Qt::Key_F8:
        return rodar([this] { btCancelarDeliveryClick(); });
    case Qt::Key_F9:
        // The payment action's shortcut comes first: F9 never reaches "SAIR (F9)".
        if (btAdicionarPagamento->isVisible())
            return rodar([this] { btAdicionarPagamentoClick(); });
        return true;
    case Qt::Key_F10:
        return rodar([this] { btReimprimirClick(); });
    case Qt::Key_F11:
        // While changing is disabled, F11 is still taken and does nothing, so the key cannot open
        // an order that the button refuses.
        if (btAlterar->isEnabled())
            return rodar([this] { btAlterarClick(); });
        return true;
    case Qt::Key_F12:
        return rodar([this] { btVisualizarClick(); });
    case Qt::Key_Escape:
        reject();
        return true;
    // Covers the main and the keypad Enter. In the two customer boxes it searches, in the customer
    // grid it starts an order, in the order search it applies the filter; elsewhere the key is
    // passed on.
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (campo == edTelefone)
            return rodar([this] { BuscaCLiente(QStringLiteral("T"), edTelefone->text()); });
        if (campo == edNome)
            return rodar([this] { BuscaCLiente(QStringLiteral("N"), edNome->text()); });
        if (campo == grdClientes)
            return rodar([this] { CriaVendaDelivery(0); });
        if (campo == edBuscaCliente)
            return rodar([this] { AplicarFiltroTexto(); });
        return false;
    default:
        return false;
    }
}

// The desk lives on the stack and is gone when this returns. If the constructor aborts, for
// instance with no till open, ExecModal is not reached and no window appears.
void TControleDeliveryModulo::Abrir(QWidget* owner, const QString& cTipoAtendimento)
{
    TfrmControleDelivery desk(owner, cTipoAtendimento);
    plat::ExecModal(&desk);
}

}  // namespace delivery
