/*
 * Finds the customers that have receivables in a chosen period, shows the receivables of the
 * current one and lets the ticked ones be paid, or prints them all as a report. A search fills
 * qrClientesFiado, chooses clienteAtual, draws the customers and then loads qrCReceberFiado for
 * that customer. The lists hold the data and the grids only draw them, with grid row i standing
 * for list entry i. Code that changes a grid raises m_preenchendo so that the grid's own signals
 * are not taken for user actions. The filter has two halves, the SQL text and the bound values,
 * and both must follow the same field states. After a payment or inclusion dialog closes, the
 * search runs again.
 */
#include "frmControleContasReceberFiado.h"

#include <TiposVenda.h>

#include "ApoioFormularios.h"
#include "Projeto.h"
#include "RotinasBanco.h"
#include "frmContasReceberFiadoPagamento.h"
#include "frmContasareceberinclusao.h"
#include "frmMenu.h"

#include <Abortar.h>
#include <Mensagens.h>
#include <Relatorio.h>
#include <RelatorioPreview.h>
#include <Relogio.h>
#include <Sql.h>

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>

#include <memory>

using plat::Decimal;
using plat::TBanda;
using plat::TCelula;

namespace {

const QString kAtencao = QStringLiteral("Atenção");
const QString kFormatoData = QStringLiteral("dd/MM/yyyy");

void avisar(const QString& texto)
{
    plat::MostrarMensagem(kAtencao, texto, plat::Icone::Informacao);
}


// Texts for the same codes that vincular binds for the situation filter, so a new situation has to
// be added in both places. An unknown code gives an empty cell.
QString situacaoConta(int s)
{
    switch (s) {
    case 7:
        return QStringLiteral("PAGO");
    case 2:
        return QStringLiteral("CANCELADO");
    case 4:
        return QStringLiteral("PENDENTE");
    default:
        return QString();
    }
}

// The codes are not read from the database: btPesquisarClick derives them from the sign of the
// balance, giving 3 for a zero balance, which falls into the default here.
QString situacaoCliente(int s)
{
    switch (s) {
    case 1:
        return QStringLiteral("Em débito");
    case 2:
        return QStringLiteral("Com crédito");
    default:
        return QStringLiteral("Normal");
    }
}

// Both grids start read-only with one whole row selectable at a time. The constructor reopens the
// edit triggers for the receivables grid alone.
QTableWidget* novaGrade(QWidget* pai, const char* nome, const QStringList& titulos)
{
    auto* g = apoio::NovoNomeado<QTableWidget>(pai, nome);
    g->setColumnCount(int(titulos.size()));
    g->setHorizontalHeaderLabels(titulos);
    g->verticalHeader()->setVisible(false);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    return g;
}

// The editable flag is removed from the item itself because the receivables grid runs with all
// edit triggers on; without this its texts could be typed over. The grid that receives the item
// owns it.
QTableWidgetItem* celula(const QString& texto, bool direita = false)
{
    auto* i = new QTableWidgetItem(texto);
    i->setFlags(i->flags() & ~Qt::ItemIsEditable);
    if (direita)
        i->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return i;
}

}  // namespace

// Builds the widgets and connections, then asks for the password and finally sets the default
// period. An exception on the way means that no form exists, so callers must create it inside a
// try when they want a refused password to end quietly. No search runs here; that waits for
// FormShow.
TfrmControleContasReceberFiado::TfrmControleContasReceberFiado(QWidget* sender) : TfrmModelo(sender)
{
    setObjectName(QStringLiteral("frmControleContasReceberFiado"));
    setWindowTitle(QStringLiteral("Contas a Receber - Pendentes"));
    DefinirTamanho(1000, 600);

    auto* layout = new QVBoxLayout(pnPrincipal);
    auto* filtros = new QGridLayout();
    layout->addLayout(filtros);
    filtros->addWidget(new QLabel(QStringLiteral("Cliente:"), pnPrincipal), 0, 0);
    edCliente = apoio::NovoNomeado<QLineEdit>(pnPrincipal, "edCliente");
    filtros->addWidget(edCliente, 0, 1, 1, 3);
    filtros->addWidget(new QLabel(QStringLiteral("Data:"), pnPrincipal), 1, 0);
    cbData = apoio::NovoNomeado<QComboBox>(pnPrincipal, "cbData");
    cbData->addItems({QStringLiteral("Lançamento"), QStringLiteral("Vencimento"), QStringLiteral("Pagamento")});
    filtros->addWidget(cbData, 1, 1);
    filtros->addWidget(new QLabel(QStringLiteral("Início"), pnPrincipal), 1, 2);
    edInicio = apoio::NovoNomeado<QDateEdit>(pnPrincipal, "edInicio");
    edInicio->setDisplayFormat(kFormatoData);
    edInicio->setCalendarPopup(true);
    filtros->addWidget(edInicio, 1, 3);
    filtros->addWidget(new QLabel(QStringLiteral("Fim"), pnPrincipal), 1, 4);
    edFim = apoio::NovoNomeado<QDateEdit>(pnPrincipal, "edFim");
    edFim->setDisplayFormat(kFormatoData);
    edFim->setCalendarPopup(true);
    filtros->addWidget(edFim, 1, 5);
    filtros->addWidget(new QLabel(QStringLiteral("Situação da conta:"), pnPrincipal), 0, 4);
    cbSituacao = apoio::NovoNomeado<QComboBox>(pnPrincipal, "cbSituacao");
    cbSituacao->addItems({QStringLiteral("Todos"), QStringLiteral("Pendente"), QStringLiteral("Pago"), QStringLiteral("Cancelado")});
    filtros->addWidget(cbSituacao, 0, 5);
    btPesquisar = apoio::NovoNomeado<QPushButton>(pnPrincipal, "btPesquisar");
    btPesquisar->setText(QStringLiteral("Filtrar"));
    btPesquisar->setAutoDefault(false);
    filtros->addWidget(btPesquisar, 0, 6, 2, 1);

    auto* divisor = new QSplitter(Qt::Vertical, pnPrincipal);
    grdClientes = novaGrade(divisor, "grdClientes",
                            {QStringLiteral("Código"), QStringLiteral("Cliente"), QStringLiteral("Limite"),
                             QStringLiteral("Saldo"), QStringLiteral("Situação")});
    grdClientes->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    grdContas = novaGrade(divisor, "grdContas",
                          {QString(), QStringLiteral("Vencimento"), QStringLiteral("Cód. Venda"), QStringLiteral("Valor venda"),
                           QStringLiteral("Valor Parcela"), QStringLiteral("Pago"), QStringLiteral("Form. Pagamento"),
                           QStringLiteral("Situação"), QStringLiteral("Tipo venda")});
    // With every trigger enabled, typing is held back per cell: celula and the tick items leave
    // out ItemIsEditable, so in practice only the tick can be changed.
    grdContas->setEditTriggers(QAbstractItemView::AllEditTriggers);
    divisor->addWidget(grdClientes);
    divisor->addWidget(grdContas);
    layout->addWidget(divisor, 1);
    lbTotalSelecionado = apoio::NovoNomeado<QLabel>(pnPrincipal, "lbTotalSelecionado");
    lbTotalSelecionado->setText(QStringLiteral("Total selecionado: R$0,00"));
    layout->addWidget(lbTotalSelecionado);

    btIncluir = NovoBotao(QStringLiteral("btIncluir"), QStringLiteral("Incluir"));
    btRelatorio = NovoBotao(QStringLiteral("btRelatorio"), QStringLiteral("Relatório de Pagamentos"));
    btPagamento = NovoBotao(QStringLiteral("btPagamento"), QStringLiteral("Pagamento"));
    AdicionarBotao(btIncluir);
    AdicionarBotao(btRelatorio);
    AdicionarBotao(btPagamento);

    connect(btPesquisar, &QPushButton::clicked, this, [this] { plat::ExecutarComando([this] { btPesquisarClick(); }); });
    connect(edCliente, &QLineEdit::returnPressed, this, [this] { plat::ExecutarComando([this] { btPesquisarClick(); }); });
    connect(btPagamento, &QPushButton::clicked, this, [this] { plat::ExecutarComando([this] { btPagamentoClick(); }); });
    connect(btIncluir, &QPushButton::clicked, this, [this] { plat::ExecutarComando([this] { btIncluirClick(); }); });
    connect(btRelatorio, &QPushButton::clicked, this, [this] { plat::ExecutarComando([this] { btRelatorioClick(); }); });
    // Qt also emits this signal when only the column changes, so the rows are compared to avoid
    // loading the same customer again. While a grid is being filled the signal is ignored, since
    // the filling code loads the receivables itself.
    connect(grdClientes, &QTableWidget::currentCellChanged, this, [this](int linha, int, int anterior, int) {
        if (!m_preenchendo && linha != anterior)
            plat::ExecutarComando([this, linha] { selecionarCliente(linha); });
    });
    connect(grdContas, &QTableWidget::cellChanged, this, [this](int l, int c) { grdContasChanged(l, c); });

    // Creation.
    if (!frmMenu)
        throw plat::Erro(QStringLiteral("Esta tela precisa da janela principal."));
    // A refusal leaves the constructor through plat::Abort, and ExecutarControleContasReceberFiado
    // ends silently on it. The user id filled in here is later handed to the payment form.
    if (!frmMenu->ConfirmacaoSenha(QStringLiteral("b_acesso_cpagar_creceber"), id_usuario_contas_pagar))
        plat::Abort();
    cbSituacao->setCurrentIndex(0);
    // Index 1 is the due date, which has to match the default period below, since that is computed
    // from due dates.
    cbData->setCurrentIndex(1);
    QDate primeiro, ultimo;
    {
        plat::Consulta q(plat::Conexao::ouPrincipal(nullptr));
        // An aggregate without grouping returns one row even when nothing is pending, with both
        // dates null. PeriodoPadrao treats a first date that is not valid as that case.
        q.definirSQL(QStringLiteral("select min(data_vencimento) as primeiro, max(data_vencimento) as ultimo from creceber "
                                    "where id_situacao = 4 and id_empresa = :emp"));
        q.parametro(QStringLiteral("emp"), Projeto.iEmp);
        q.abrir();
        primeiro = q.data(QStringLiteral("primeiro"));
        ultimo = q.data(QStringLiteral("ultimo"));
    }
    QDate inicio, fim;
    PeriodoPadrao(plat::Hoje(), primeiro, ultimo, inicio, fim);
    edInicio->setDate(inicio);
    edFim->setDate(fim);
}

TfrmControleContasReceberFiado::~TfrmControleContasReceberFiado() = default;

// Proposes a period that covers everything pending and at least the next 30 days. With today
// 15/03, the first due date 10/01 and the last 20/03, it runs from 10/01 to 14/04; a last due date
// of 30/06 would extend it to 30/06. With nothing pending it starts on the first of the current
// month, 01/03, and ends on 14/04.
void TfrmControleContasReceberFiado::PeriodoPadrao(const QDate& hoje, const QDate& primeiro, const QDate& ultimo,
                                                   QDate& inicio, QDate& fim)
{
    if (!primeiro.isValid()) {
        inicio = QDate(hoje.year(), hoje.month(), 1);
        fim = hoje.addDays(30);
        return;
    }
    // Overdue receivables are the ones the cashier most needs to see.
    inicio = std::min(hoje, primeiro);
    fim = std::max(hoje.addDays(30), ultimo.isValid() ? ultimo : primeiro);
}

// The first search runs when the form is shown, after the base class has done its part and with
// the default period already in the fields.
void TfrmControleContasReceberFiado::FormShow()
{
    TfrmModelo::FormShow();
    btPesquisarClick();
}

// Returns a fragment that begins with " and" and expects creceber under the alias c, so it can
// only follow an existing where clause. An index outside the list falls back to the due date. The
// end is exclusive, so the caller has to bind the start of the following day. When the payment
// date is chosen, rows without one drop out, because a comparison with null is not true.
QString TfrmControleContasReceberFiado::Condicoes(int coluna_data, bool com_situacao)
{
    QString s;
    if (com_situacao)
        s += QStringLiteral(" and c.id_situacao = :situacao");
    // The column comes from the program's own list, never from typed text.
    static const QStringList colunas{QStringLiteral("data"), QStringLiteral("data_vencimento"),
                                     QStringLiteral("data_pagamento")};
    const QString coluna = colunas.value(coluna_data, colunas.at(1));
    s += QStringLiteral(" and c.%1 >= :inicio and c.%1 < :fim").arg(coluna);
    return s;
}

// com_nome and com_situacao decide which parameters exist in the text, so the caller must bind
// :nome and :situacao under the same conditions. strpos looks for the typed name anywhere,
// ignoring case, and gives % and _ no special meaning as "like" would.
QString TfrmControleContasReceberFiado::SQLClientes(int coluna_data, bool com_situacao, bool com_nome)
{
    return QStringLiteral("select cl.cli_001, cl.cli_002, coalesce(cl.limite_credito, 0) as limite_credito, "
                          "coalesce(cl.saldo_atual, 0) as saldo_atual from clientes cl where cl.emp_001 = :emp")
           + (com_nome ? QStringLiteral(" and strpos(upper(cl.cli_002), upper(:nome)) > 0") : QString())
           // The customers are found from the period's receivables, once, and then read by key: a join
           // the planner would drive from the customers reads every customer the shop ever had.
           + QStringLiteral(" and cl.cli_001 = any(array(select distinct c.id_cliente from creceber c where c.id_empresa = :emp")
           + Condicoes(coluna_data, com_situacao) + QStringLiteral(")) order by cl.cli_002, cl.cli_001");
}

QString TfrmControleContasReceberFiado::condicoes() const
{
    return Condicoes(cbData->currentIndex(), cbSituacao->currentIndex() > 0);
}

void TfrmControleContasReceberFiado::vincular(plat::Consulta& q) const
{
    q.parametro(QStringLiteral("emp"), Projeto.iEmp);
    static const int situacoes[] = {0, 4, 7, 2};
    if (cbSituacao->currentIndex() > 0)
        q.parametro(QStringLiteral("situacao"), situacoes[std::clamp(cbSituacao->currentIndex(), 0, 3)]);
    q.parametro(QStringLiteral("inicio"), QDateTime(edInicio->date(), QTime(0, 0)));
    q.parametro(QStringLiteral("fim"), QDateTime(edFim->date().addDays(1), QTime(0, 0)));
}

// The query is opened before the old list is cleared, so a failing query leaves the customers
// shown so far untouched. After reading, the current customer is settled first, because both the
// drawing and the loading of receivables depend on clienteAtual.
void TfrmControleContasReceberFiado::btPesquisarClick()
{
    const QString nome = edCliente->text().trimmed();
    plat::Consulta q(plat::Conexao::ouPrincipal(nullptr));
    q.definirSQL(SQLClientes(cbData->currentIndex(), cbSituacao->currentIndex() > 0, !nome.isEmpty()));
    vincular(q);
    if (!nome.isEmpty())
        q.parametro(QStringLiteral("nome"), nome);
    q.abrir();
    qrClientesFiado.clear();
    for (q.primeiro(); !q.fim(); q.proximo()) {
        TClienteFiado c;
        c.cli_001 = q.inteiro(QStringLiteral("cli_001"));
        c.cli_002 = q.texto(QStringLiteral("cli_002"));
        c.limite_credito = q.decimal(QStringLiteral("limite_credito"));
        c.saldo_atual = q.decimal(QStringLiteral("saldo_atual"));
        // The sign of the balance decides: -50,00 gives 1, in debt; 50,00 gives 2, with credit;
        // zero gives 3.
        c.situacao = c.saldo_atual.sinal() < 0 ? 1 : (c.saldo_atual.sinal() > 0 ? 2 : 3);
        qrClientesFiado.append(c);
    }
    // At this point the list is already new but the grid still shows the old rows. The code of the
    // customer shown before can therefore be read from the grid, and this has to happen before
    // preencherClientes redraws it.
    const int anterior = clienteAtual;
    // Starts from the first customer, or -1 for an empty result, which abrirContas takes as
    // nothing to load. The loop replaces it only when the earlier customer is found again.
    clienteAtual = qrClientesFiado.isEmpty() ? -1 : 0;
    // The customer shown before stays current when it is still listed.
    for (int i = 0; i < qrClientesFiado.size() && anterior >= 0; ++i)
        if (grdClientes->item(anterior, 0) && qrClientesFiado.at(i).cli_001 == grdClientes->item(anterior, 0)->text().toInt())
            clienteAtual = i;
    preencherClientes();
    abrirContas();
}

// Draws the list and places the cursor on clienteAtual, which must already be set. The flag covers
// setCurrentCell too; otherwise the cursor move would call selecionarCliente and load the
// receivables once more than the caller does.
void TfrmControleContasReceberFiado::preencherClientes()
{
    m_preenchendo = true;
    grdClientes->setRowCount(int(qrClientesFiado.size()));
    for (int i = 0; i < qrClientesFiado.size(); ++i) {
        const TClienteFiado& c = qrClientesFiado.at(i);
        grdClientes->setItem(i, 0, celula(QString::number(c.cli_001), true));
        grdClientes->setItem(i, 1, celula(c.cli_002));
        grdClientes->setItem(i, 2, celula(c.limite_credito.paraTextoBrasil(2), true));
        grdClientes->setItem(i, 3, celula(c.saldo_atual.paraTextoBrasil(2), true));
        grdClientes->setItem(i, 4, celula(situacaoCliente(c.situacao)));
    }
    if (clienteAtual >= 0)
        grdClientes->setCurrentCell(clienteAtual, 1);
    m_preenchendo = false;
}

// Serves both a cursor move by the user and a direct call. In the second case the grid is still on
// another row, so it is moved here with the flag raised, which keeps the signal from calling this
// method again. A row outside the list changes nothing.
void TfrmControleContasReceberFiado::selecionarCliente(int linha)
{
    if (linha < 0 || linha >= qrClientesFiado.size())
        return;
    clienteAtual = linha;
    if (grdClientes->currentRow() != linha) {
        m_preenchendo = true;
        grdClientes->setCurrentCell(linha, 1);
        m_preenchendo = false;
    }
    abrirContas();
}

// Rebuilds the receivables of the current customer under the same filter that selected the
// customers. With clienteAtual at -1 the list stays empty and the grid is cleared. The selected
// total and its label go back to zero because the list they were summed from no longer exists.
void TfrmControleContasReceberFiado::abrirContas()
{
    qrCReceberFiado.clear();
    if (clienteAtual >= 0) {
        plat::Consulta q(plat::Conexao::ouPrincipal(nullptr));
        // The left join keeps receivables that have no sale. The alias c is required by the
        // conditions appended below, and the key as second sort column gives rows with equal due
        // dates a fixed order.
        q.definirSQL(QStringLiteral("select c.id_creceber, c.data_vencimento, c.id_venda, c.valor_nota, c.valor, "
                                    "coalesce(c.valor_pago, 0) as valor_pago, c.especie_desc, c.id_situacao, v.ven_024, "
                                    "c.descricao, c.data_pagamento, c.data, coalesce(c.valor_juros, 0) as valor_juros "
                                    "from creceber c left join venda v on v.ven_001 = c.id_venda and v.emp_001 = c.id_empresa "
                                    "where c.id_empresa = :emp and c.id_cliente = :cli")
                     + condicoes() + QStringLiteral(" order by c.data_vencimento, c.id_creceber"));
        vincular(q);
        q.parametro(QStringLiteral("cli"), qrClientesFiado.at(clienteAtual).cli_001);
        q.abrir();
        for (q.primeiro(); !q.fim(); q.proximo()) {
            TReceberFiado r;
            r.id_creceber = q.inteiro(QStringLiteral("id_creceber"));
            r.data_vencimento = q.data(QStringLiteral("data_vencimento"));
            r.id_venda = q.inteiro(QStringLiteral("id_venda"));
            r.valor_nota = q.decimal(QStringLiteral("valor_nota"));
            r.valor = q.decimal(QStringLiteral("valor"));
            r.valor_pago = q.decimal(QStringLiteral("valor_pago"));
            r.especie_desc = q.texto(QStringLiteral("especie_desc"));
            r.id_situacao = q.inteiro(QStringLiteral("id_situacao"));
            r.tipo_venda = tipovenda::NomeNaLista(q.texto(QStringLiteral("ven_024")));
            r.descricao = q.texto(QStringLiteral("descricao"));
            r.data_pagamento = q.dataHora(QStringLiteral("data_pagamento"));
            r.data = q.dataHora(QStringLiteral("data"));
            r.valor_juros = q.decimal(QStringLiteral("valor_juros"));
            qrCReceberFiado.append(r);
        }
    }
    valor_total_selecionado = Decimal();
    lbTotalSelecionado->setText(QStringLiteral("Total selecionado: R$0,00"));
    preencherContas();
}

// setItem makes the table emit cellChanged, so without the flag every tick drawn here would reach
// grdContasChanged as if the user had clicked it. Row and list index must stay equal, since
// marcarConta and the tick handler use one for the other.
void TfrmControleContasReceberFiado::preencherContas()
{
    m_preenchendo = true;
    grdContas->setRowCount(int(qrCReceberFiado.size()));
    for (int i = 0; i < qrCReceberFiado.size(); ++i) {
        const TReceberFiado& r = qrCReceberFiado.at(i);
        auto* marca = new QTableWidgetItem();
        // These flags replace the defaults and leave out ItemIsEditable, so the cell can be ticked
        // but not typed in.
        marca->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        marca->setCheckState(r.selecao ? Qt::Checked : Qt::Unchecked);
        grdContas->setItem(i, 0, marca);
        grdContas->setItem(i, 1, celula(r.data_vencimento.toString(kFormatoData)));
        // A receivable without a sale shows an empty cell instead of 0.
        grdContas->setItem(i, 2, celula(r.id_venda > 0 ? QString::number(r.id_venda) : QString(), true));
        grdContas->setItem(i, 3, celula(r.valor_nota.paraTextoBrasil(2), true));
        grdContas->setItem(i, 4, celula(r.valor.paraTextoBrasil(2), true));
        grdContas->setItem(i, 5, celula(r.valor_pago.paraTextoBrasil(2), true));
        grdContas->setItem(i, 6, celula(r.especie_desc));
        grdContas->setItem(i, 7, celula(situacaoConta(r.id_situacao)));
        grdContas->setItem(i, 8, celula(r.tipo_venda));
    }
    m_preenchendo = false;
}

// cellChanged is emitted for every column and for changes made by code. Only a tick in column 0,
// outside a refill, is passed on.
void TfrmControleContasReceberFiado::grdContasChanged(int linha, int coluna)
{
    if (m_preenchendo || coluna != 0 || !grdContas->item(linha, 0))
        return;
    marcarConta(linha, grdContas->item(linha, 0)->checkState() == Qt::Checked);
}

// The total is summed again over the whole list instead of being adjusted, so marking the same row
// twice does not count it twice. With rows of 50,00 and 30,00 ticked it shows 80,00; clearing the
// first gives 30,00.
void TfrmControleContasReceberFiado::marcarConta(int linha, bool marcada)
{
    if (linha < 0 || linha >= qrCReceberFiado.size())
        return;
    qrCReceberFiado[linha].selecao = marcada;
    valor_total_selecionado = Decimal();
    for (const TReceberFiado& r : std::as_const(qrCReceberFiado))
        if (r.selecao)
            valor_total_selecionado += r.valor;
    lbTotalSelecionado->setText(QStringLiteral("Total selecionado: R$") + valor_total_selecionado.paraTextoBrasil(2));
    // After a click the tick already agrees and nothing happens. When the method is called
    // directly the tick is brought into line, with the flag raised so that the change does not
    // come back through grdContasChanged.
    if (grdContas->item(linha, 0) && (grdContas->item(linha, 0)->checkState() == Qt::Checked) != marcada) {
        m_preenchendo = true;
        grdContas->item(linha, 0)->setCheckState(marcada ? Qt::Checked : Qt::Unchecked);
        m_preenchendo = false;
    }
}

// One paid or cancelled receivable refuses the whole selection; nothing is silently left out. When
// both kinds are ticked, the message about the paid one is shown. The situations are those of the
// last load, so a change made at another terminal is caught only by the payment's own
// confirmation.
void TfrmControleContasReceberFiado::btPagamentoClick()
{
    QList<int> selecionados;
    bool paga = false, cancelada = false;
    for (const TReceberFiado& r : std::as_const(qrCReceberFiado)) {
        if (!r.selecao)
            continue;
        selecionados << r.id_creceber;
        paga = paga || r.id_situacao == 7;
        cancelada = cancelada || r.id_situacao == 2;
    }
    if (paga) {
        avisar(QStringLiteral("Não é possivel efetuar o recebimento pois uma conta já paga foi selecionada!"));
        return;
    }
    if (cancelada) {
        avisar(QStringLiteral("Não é possivel efetuar o recebimento pois uma conta cancelada foi selecionada!"));
        return;
    }
    if (selecionados.isEmpty()) {
        avisar(QStringLiteral("Nenhum item selecionado!"));
        return;
    }
    {
        // The payment form can abort its own creation, for example for an empty selection, and has
        // then already told the user. That case returns without a new search, as nothing could
        // have been booked; other exceptions pass on to the caller.
        std::unique_ptr<TfrmContasReceberFiadoPagamento> f;
        try {
            f = std::make_unique<TfrmContasReceberFiadoPagamento>(this, selecionados, id_usuario_contas_pagar);
        } catch (const plat::EAbort&) {
            return;
        }
        plat::ExecModal(f.get());
    }
    // Runs however the dialog was closed, and after the block above has destroyed it, so the
    // balances and situations on screen come from the database again.
    btPesquisarClick();
}

// The inclusion form writes while it is still open and both of its closing buttons cancel it, so
// its result cannot tell whether anything was stored. The search is therefore repeated in every
// case.
void TfrmControleContasReceberFiado::btIncluirClick()
{
    {
        TfrmContasareceberinclusao f(this);
        plat::ExecModal(&f);
    }
    btPesquisarClick();
}

// Describes the layout first and then adds the records, one per receivable. It covers all
// customers of the last search, not only the current one, and ignores the ticks. The names in
// square brackets must match the field names given to adicionar below, and the number after the
// colon, as in [valor:2], asks for two decimals.
plat::TRelatorio TfrmControleContasReceberFiado::repCReceberFiado() const
{
    plat::TRelatorio r;
    r.nome = QStringLiteral("repCReceberFiado");
    r.pagina = plat::TPaginaRelatorio::A4();
    r.variaveis.insert(QStringLiteral("impressao"), plat::Agora());
    r.titulo = {TBanda{TCelula(QStringLiteral("RELATÓRIO DE CONTAS A RECEBER - PAGAMENTOS"), 0, plat::TAlinhamento::Centro)}
                    .comNegrito()
                    .comFonte(12)
                    .comLinhaAbaixo()};
    // Records are grouped by customer code. The loop below adds all receivables of one customer
    // before going on to the next, so each group's records are adjacent.
    plat::TGrupoRelatorio grupo;
    grupo.campo = QStringLiteral("cli_001");
    grupo.cabecalho = {TBanda{TCelula(QStringLiteral("[cli_002]"), 90).comNegrito(),
                              TCelula(QStringLiteral("Limite de crédito: [limite_credito:2]"), 50),
                              TCelula(QStringLiteral("Saldo: [saldo_atual:2]"))}
                           .comLinhaAcima(),
                       TBanda{TCelula(QStringLiteral("Emissão"), 22), TCelula(QStringLiteral("Venda"), 30),
                              TCelula(QStringLiteral("Valor conta"), 22, plat::TAlinhamento::Direita),
                              TCelula(QStringLiteral("Valor pago"), 22, plat::TAlinhamento::Direita),
                              TCelula(QStringLiteral("Observação"), 40), TCelula(QStringLiteral("Data pagamento"), 30),
                              TCelula(QStringLiteral("Juros"), 0, plat::TAlinhamento::Direita)}
                           .comNegrito()};
    r.grupos = {grupo};
    r.detalhe = {TBanda{TCelula(QStringLiteral("[data]"), 22), TCelula(QStringLiteral("[venda]"), 30),
                        TCelula(QStringLiteral("[valor:2]"), 22, plat::TAlinhamento::Direita),
                        TCelula(QStringLiteral("[valor_pago:2]"), 22, plat::TAlinhamento::Direita),
                        TCelula(QStringLiteral("[descricao]"), 40), TCelula(QStringLiteral("[data_pagamento]"), 30),
                        TCelula(QStringLiteral("[valor_juros:2]"), 0, plat::TAlinhamento::Direita)}};
    // The list name ties this band to the records stored under the same key in reg.detalhes;
    // changing one without the other would leave the band without data.
    plat::TSubDetalheRelatorio parcelas;
    parcelas.lista = QStringLiteral("parcelas");
    parcelas.detalhe = {TBanda{TCelula(QString(), 22), TCelula(QStringLiteral("Parcela: [parcela]"), 30),
                               TCelula(QStringLiteral("[valor:2]"), 22, plat::TAlinhamento::Direita),
                               TCelula(QStringLiteral("[data]"))}
                            .comFonte(7)};
    r.subdetalhes = {parcelas};
    r.rodapePagina = {TBanda{TCelula(QStringLiteral("Página [PAGINA] / [PAGINAS]"), 60),
                             TCelula(QStringLiteral("[impressao]"), 0, plat::TAlinhamento::Direita)}
                          .comFonte(7)
                          .comLinhaAcima()};

    plat::Conexao* c = plat::Conexao::ouPrincipal(nullptr);
    for (const TClienteFiado& cli : qrClientesFiado) {
        // One query per customer, with the conditions and order that abrirContas uses, so the
        // report lists a customer's receivables as the grid does. A customer for whom it returns
        // nothing adds no record.
        plat::Consulta q(c);
        q.definirSQL(QStringLiteral("select c.id_creceber, c.data, c.id_venda, v.ven_024, c.valor, coalesce(c.valor_pago, 0) as valor_pago, "
                                    "c.descricao, c.data_pagamento, coalesce(c.valor_juros, 0) as valor_juros "
                                    "from creceber c left join venda v on v.ven_001 = c.id_venda and v.emp_001 = c.id_empresa "
                                    "where c.id_empresa = :emp and c.id_cliente = :cli")
                     + condicoes() + QStringLiteral(" order by c.data_vencimento, c.id_creceber"));
        vincular(q);
        q.parametro(QStringLiteral("cli"), cli.cli_001);
        q.abrir();
        for (q.primeiro(); !q.fim(); q.proximo()) {
            const int id_venda = q.inteiro(QStringLiteral("id_venda"));
            // reg refers to the record just added and is filled before the next call of adicionar.
            // Customer fields are repeated in every record because the group header takes its
            // values from them. The sale is its number, a dash and the type name, or empty when
            // there is none.
            plat::TRegistroRelatorio& reg = r.adicionar(
                {{QStringLiteral("cli_001"), cli.cli_001},
                 {QStringLiteral("cli_002"), cli.cli_002},
                 {QStringLiteral("limite_credito"), QVariant::fromValue(cli.limite_credito)},
                 {QStringLiteral("saldo_atual"), QVariant::fromValue(cli.saldo_atual)},
                 {QStringLiteral("data"), q.dataHora(QStringLiteral("data"))},
                 {QStringLiteral("venda"), id_venda > 0 ? QStringLiteral("%1 - %2").arg(id_venda).arg(tipovenda::NomeNaLista(q.texto(QStringLiteral("ven_024"))))
                                                        : QString()},
                 {QStringLiteral("valor"), QVariant::fromValue(q.decimal(QStringLiteral("valor")))},
                 {QStringLiteral("valor_pago"), QVariant::fromValue(q.decimal(QStringLiteral("valor_pago")))},
                 {QStringLiteral("descricao"), q.texto(QStringLiteral("descricao"))},
                 {QStringLiteral("data_pagamento"), q.valor(QStringLiteral("data_pagamento"))},
                 {QStringLiteral("valor_juros"), QVariant::fromValue(q.decimal(QStringLiteral("valor_juros")))}});
            // A query object of its own is needed, since q is still being walked and holds the
            // receivable that these rows belong to.
            plat::Consulta p(c);
            // Only rows of creceber_parcela in situation 4 are printed, in instalment order. A
            // receivable without such rows simply gets no sub-lines.
            p.definirSQL(QStringLiteral("select parcela, valor, data from creceber_parcela where id_creceber = :id "
                                        "and id_empresa = :emp and id_situacao = 4 order by parcela"));
            p.parametro(QStringLiteral("id"), q.inteiro(QStringLiteral("id_creceber")));
            p.parametro(QStringLiteral("emp"), Projeto.iEmp);
            p.abrir();
            for (p.primeiro(); !p.fim(); p.proximo())
                reg.detalhes[QStringLiteral("parcelas")].append(
                    {{QStringLiteral("parcela"), p.inteiro(QStringLiteral("parcela"))},
                     {QStringLiteral("valor"), QVariant::fromValue(p.decimal(QStringLiteral("valor")))},
                     {QStringLiteral("data"), p.dataHora(QStringLiteral("data"))}});
        }
    }
    return r;
}

// The check uses the customers of the last search, so an empty result is answered with a message
// and no report is built.
void TfrmControleContasReceberFiado::btRelatorioClick()
{
    if (qrClientesFiado.isEmpty()) {
        avisar(QStringLiteral("Sem dados para exibir no relatório!"));
        return;
    }
    plat::VisualizarRelatorio(repCReceberFiado(), QString(), 1, this);
}

// Opens the screen modally and returns when it is closed. An abort during creation, such as a
// refused password, ends here without a message; any other exception reaches the caller.
void ExecutarControleContasReceberFiado(QWidget* owner)
{
    std::unique_ptr<TfrmControleContasReceberFiado> f;
    try {
        f = std::make_unique<TfrmControleContasReceberFiado>(owner);
    } catch (const plat::EAbort&) {
        return;
    }
    plat::ExecModal(f.get());
}
