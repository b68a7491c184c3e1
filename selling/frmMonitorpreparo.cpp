/*
 * Lists the lines of one company's open sales as a column of cards and lets the staff mark a line
 * as ready or delivered. The constructor builds the widgets, restores the saved production place
 * and loads the list; after that a timer, a change of place and each mark load it again through
 * Atualizar, which replaces m_linhas and has montarCartoes rebuild the cards. Cards and rows share
 * one index, and m_atual holds the chosen one. A card's button sets m_atual first and then
 * triggers a shared action, which ends in marcar, where the database is updated. Closing the
 * window saves the place for the next opening.
 */
#include "frmMonitorpreparo.h"

#include "ConfigArquivo.h"
#include "Projeto.h"

#include <Mensagens.h>
#include <PastaPrograma.h>
#include <Sql.h>

#include <QAction>
#include <QComboBox>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

using plat::Decimal;

namespace {

const QString kAtencao = QStringLiteral("Atenção");

// The constructor reads the place from this path and done writes it back, so the two must go on
// using the same one.
QString ArquivoConfiguracao()
{
    return plat::CaminhoPrograma(QStringLiteral("CONF/CONFIGURACAO.XML"));
}

// The quantity the next ticket prints when there is one, otherwise the line's.
std::optional<Decimal> QuantidadeMostrada(const std::optional<Decimal>& impressa, const std::optional<Decimal>& quantidade)
{
    // Null, zero and negative all count as nothing to print. With 2 to print on a line of 5 the
    // card shows 2; with 0 to print it shows 5.
    if (impressa && *impressa > Decimal(0))
        return impressa;
    return quantidade;
}

// The monitor's marks. By key, so a mark repeated by another monitor changes nothing more.
const QString kSqlPronto = QStringLiteral(
    "update vendaitem set b_producao=false where ven_001=:id_venda and ite_001=:item and emp_001=:emp");
// Clears b_producao as well, because the line may be delivered straight from the preparation
// monitor, whose query keeps a line for as long as that flag is true. After kSqlPronto alone, a
// line with b_entregue false moves on to the delivery monitor.
const QString kSqlEntregue = QStringLiteral(
    "update vendaitem set b_producao=false, b_entregue=true where ven_001=:id_venda and ite_001=:item and emp_001=:emp");

}  // namespace

// The order matters: montarTela creates the combo, the label, the actions and the timer that the
// later steps use, and the place must be restored before the first query reads it from the combo.
TfrmMonitorpreparo::TfrmMonitorpreparo(QWidget* sender, int tipo_exibicao_)
    : plat::TDialogo(sender), tipo_exibicao(tipo_exibicao_)
{
    setObjectName(QStringLiteral("frmMonitorpreparo"));
    // Each command's window says which monitor it is, the delivery one included.
    setWindowTitle((tipo_exibicao == Preparo ? QStringLiteral("MONITOR DE PREPARO") : QStringLiteral("MONITOR DE ENTREGA"))
                   + QStringLiteral(" KESTRUNOVA - Talvora (www.talvora.com.br)"));
    montarTela();

    // The file may hold a number that fits no entry. With six places the valid range is 0 to 5, so
    // -1 or 6 falls back to 0, which shows every place.
    int indice = LerConfigInteiro(ChaveIndice(), ArquivoConfiguracao(), 0);
    if (indice < 0 || indice >= int(Locais().size()))
        indice = 0;
    {
        // Without the blocker, restoring a place other than the first would fire
        // cbLocalProducaoChange and run the query once more, just before the load below.
        const QSignalBlocker bloqueio(cbLocalProducao);
        cbLocalProducao->setCurrentIndex(indice);
    }
    Atualizar();

    const bool preparo = tipo_exibicao == Preparo;
    // This covers only the action. The cards have plain buttons that do not follow its state, so
    // montarCartoes hides theirs by the same test.
    acPronto->setVisible(preparo);
    acPronto->setEnabled(preparo);
    lbTitulo->setText(preparo ? QStringLiteral("MONITOR DE PRODUÇÃO") : QStringLiteral("MONITOR DE ENTREGA"));
    // Started after the first load, so the first timed refresh comes a full interval later.
    Timer1->start();
}

TfrmMonitorpreparo::~TfrmMonitorpreparo() = default;

// The position of a name is its value: Atualizar passes the index as cod_impressora, which is
// compared with ite_013, and done stores it in the settings. "Cozinha" at index 2 selects the
// lines with ite_013 = 2. Reordering or inserting names would therefore change both the filter and
// the meaning of the saved settings.
const QStringList& TfrmMonitorpreparo::Locais()
{
    static const QStringList l{QStringLiteral("Todos locais"), QStringLiteral("Balcão"), QStringLiteral("Cozinha"),
                               QStringLiteral("Bar"), QStringLiteral("Cozinha 2"), QStringLiteral("Bar 2")};
    return l;
}

// The key does not depend on tipo_exibicao, so both monitors share one saved place and the last
// one closed decides it.
const QString& TfrmMonitorpreparo::ChaveIndice()
{
    static const QString c = QStringLiteral("PRE_INDICEMONITORPRODUCAO");
    return c;
}

// Parameter cod_impressora 0 turns the place filter off, though lines with ite_013 of 0 or less
// stay out even then. With tipo_exibicao 1 the lines in production are read; any other value reads
// those with both flags false, and since "is false" rejects null, a line with a null flag is left
// out there. In the texts, joining with null gives null, so coalesce drops the whole piece: no
// "GARÇOM: " without a name, no empty brackets without a size name.
QString TfrmMonitorpreparo::SQL()
{
    // The lines of the closed sales keep b_producao true for ever; only the few open sales are read
    // (the open-sale indexes), each with its lines by key. A deleted delivery order (3) is no order
    // for the kitchen any more. The size names and the product may be missing:
    // the item is shown all the same, so that the kitchen never loses an order.
    return QStringLiteral(
        "select case when ven.ven_024 = 'M' then mes.mes_002 "
        "            when ven.ven_024 = 'D' then 'DELIVERY' "
        "            when ven.ven_024 = 'C' then 'COMANDA ' || coalesce(ven.ven_026::text, '') "
        "            else 'VENDA' end::varchar(100) as mesa_delivery, "
        "ven.ven_029 as nro_venda, ite.ite_001 as item, ite.mat_001 as cod_produto, ite.ven_001 as id_venda, "
        "to_char(localtimestamp - ite.data_hora_lancamento, 'HH24:MI')::varchar(5) as tempo_producao, "
        "(coalesce(mat.mat_003, '') || "
        " case when ite.b_venda_tamanho then "
        "   coalesce(' (' || nullif(case ite.tamanho when 'P' then tam.tamanho_p when 'M' then tam.tamanho_m "
        "                                            when 'G' then tam.tamanho_g when 'GG' then tam.tamanho_gg "
        "                                            when 'E' then tam.tamanho_extra end, '') || ')', '') "
        " else '' end)::varchar(100) as produto, "
        "ite.ite_006 as observacao, "
        "coalesce('GARÇOM: ' || usu.usu_002, '')::varchar(100) as garcom, "
        "ite.item_fracionado, ite.quantidade_impressao, ite.ite_002, ite.numero_pedido, "
        "ite.b_producao, ite.b_entregue, "
        "fn_string_opcionais(ite.ven_001, ite.ite_001, ite.emp_001, false) as opcionais "
        "from venda ven "
        "join vendaitem ite on ite.emp_001 = ven.emp_001 and ite.ven_001 = ven.ven_001 "
        "left join desc_tamanho_material tam on tam.id_empresa = ite.emp_001 "
        "left join materiais mat on mat.emp_001 = ite.emp_001 and mat.mat_001 = ite.mat_001 "
        "left join usuarios usu on usu.usu_001 = ite.gar_001 "
        "left join mesa mes on mes.emp_001 = ven.emp_001 and mes.mes_001 = ven.ven_025 "
        "where ven.emp_001 = :id_empresa and ven.sit_001 in (6, 8, 19, 21) "
        "and ite.sit_001 = 4 and ite.ite_013 > 0 "
        "and (ite.ite_013 = :cod_impressora or :cod_impressora = 0) "
        "and ((:tipo_exibicao = 1 and ite.b_producao is true) "
        "  or (:tipo_exibicao <> 1 and ite.b_producao is false and ite.b_entregue is false)) "
        "order by ite.ven_001, ite.ite_001");
}

// Gives the share of a split item as a fraction, for the same quantity that TextoQuantidade would
// show. A missing quantity, or one that matches none of the known fractions, gives an empty text.
QString TfrmMonitorpreparo::TextoFracao(const std::optional<Decimal>& quantidade_impressao,
                                        const std::optional<Decimal>& quantidade)
{
    const std::optional<Decimal> q = QuantidadeMostrada(quantidade_impressao, quantidade);
    if (!q)
        return {};
    // A third has no exact decimal form, so the comparison is made at three places: 0.3333 becomes
    // 0.333 and matches "1/3", while 0.3335 rounds up to 0.334 and matches nothing.
    const Decimal r = q->arredondado(3, Decimal::Arredondamento::MeioParaCima);
    static const struct {
        Decimal valor;
        const char* texto;
    } fracoes[] = {
        {Decimal::deMantissa(500, 3), "1/2"},
        {Decimal::deMantissa(333, 3), "1/3"},
        {Decimal::deMantissa(250, 3), "1/4"},
    };
    for (const auto& f : fracoes)
        if (r == f.valor)
            return QString::fromLatin1(f.texto);
    return {};
}

QString TfrmMonitorpreparo::TextoQuantidade(const std::optional<Decimal>& quantidade_impressao,
                                            const std::optional<Decimal>& quantidade,
                                            const std::optional<int>& item_fracionado)
{
    // Null and 0 both mean a whole item, which is written as a number; only a positive split
    // number leads to the fraction text.
    if (item_fracionado && *item_fracionado > 0)
        return TextoFracao(quantidade_impressao, quantidade);
    const std::optional<Decimal> q = QuantidadeMostrada(quantidade_impressao, quantidade);
    // Half rounds up at the second place, so 1.005 is shown as 1.01, with the Brazilian decimal
    // mark.
    if (!q)
        return {};
    // Written here, not by the server, whose decimal mark would follow its own locale.
    return q->arredondado(2, Decimal::Arredondamento::MeioParaCima).paraTextoBrasil(2, false);
}

void TfrmMonitorpreparo::montarTela()
{
    auto* raiz = new QVBoxLayout(this);
    auto* topo = new QHBoxLayout;
    lbTitulo = new QLabel(this);
    lbTitulo->setObjectName(QStringLiteral("lbTitulo"));
    QFont fonte = lbTitulo->font();
    fonte.setPointSize(18);
    fonte.setBold(true);
    lbTitulo->setFont(fonte);
    cbLocalProducao = new QComboBox(this);
    cbLocalProducao->setObjectName(QStringLiteral("cbLocalProducao"));
    // Filled before the signal is connected further down. The first entry added moves the index
    // from -1 to 0, and a connected handler would then run Atualizar while the card list does not
    // exist yet.
    cbLocalProducao->addItems(Locais());
    topo->addWidget(lbTitulo, 1);
    topo->addWidget(cbLocalProducao);
    raiz->addLayout(topo);

    cxGrid = new QScrollArea(this);
    cxGrid->setObjectName(QStringLiteral("cxGrid"));
    // Lets the list widget follow the width of the scroll area and grow in height as cards are
    // added.
    cxGrid->setWidgetResizable(true);
    m_lista = new QWidget(cxGrid);
    m_layoutLista = new QVBoxLayout(m_lista);
    lbSemDados = new QLabel(QStringLiteral("Sem dados a exibir"), m_lista);
    lbSemDados->setObjectName(QStringLiteral("lbSemDados"));
    lbSemDados->setAlignment(Qt::AlignCenter);
    m_layoutLista->addWidget(lbSemDados);
    // The stretch must stay the last entry of the layout: montarCartoes inserts each card just
    // before it, and it keeps a few cards at the top.
    m_layoutLista->addStretch(1);
    cxGrid->setWidget(m_lista);
    raiz->addWidget(cxGrid, 1);

    // The two actions are shared by all cards, which take their button texts from them. They carry
    // no row, so whoever triggers one must have called SelecionarCartao before.
    acPronto = new QAction(QStringLiteral("Pronto"), this);
    acPronto->setObjectName(QStringLiteral("acPronto"));
    acEntregue = new QAction(QStringLiteral("Entregue"), this);
    acEntregue->setObjectName(QStringLiteral("acEntregue"));
    connect(acPronto, &QAction::triggered, this, [this] { acProntoExecute(); });
    connect(acEntregue, &QAction::triggered, this, [this] { acEntregueExecute(); });

    connect(cbLocalProducao, &QComboBox::currentIndexChanged, this, [this] { cbLocalProducaoChange(); });

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    // In milliseconds: the list is read again every 10 seconds.
    Timer1->setInterval(10000);
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
}

// The rows are gathered in a local list and handed to m_linhas only when the reading is complete,
// so an error from the query leaves the former rows and cards as they were.
void TfrmMonitorpreparo::Atualizar()
{
    plat::Consulta q(plat::Conexao::principal());
    q.definirSQL(SQL());
    q.parametro(QStringLiteral("id_empresa"), Projeto.iEmp);
    q.parametro(QStringLiteral("cod_impressora"), cbLocalProducao->currentIndex());
    q.parametro(QStringLiteral("tipo_exibicao"), tipo_exibicao);
    q.abrir();
    QList<TCartaoProducao> linhas;
    for (q.primeiro(); !q.fim(); q.proximo()) {
        TCartaoProducao c;
        c.mesa_delivery = q.texto(QStringLiteral("mesa_delivery"));
        c.nro_venda = q.valor(QStringLiteral("nro_venda"));
        c.item = q.inteiro(QStringLiteral("item"));
        c.cod_produto = q.inteiro(QStringLiteral("cod_produto"));
        c.id_venda = q.inteiro(QStringLiteral("id_venda"));
        c.tempo_producao = q.texto(QStringLiteral("tempo_producao"));
        c.produto = q.texto(QStringLiteral("produto"));
        c.observacao = q.texto(QStringLiteral("observacao"));
        c.garcom = q.texto(QStringLiteral("garcom"));
        // A null stays an empty optional instead of becoming a number, so TextoQuantidade can
        // treat the line as a whole item.
        if (!q.nulo(QStringLiteral("item_fracionado")))
            c.item_fracionado = q.inteiro(QStringLiteral("item_fracionado"));
        const auto impressa = q.decimalOuNulo(QStringLiteral("quantidade_impressao"));
        const auto quantidade = q.decimalOuNulo(QStringLiteral("ite_002"));
        c.quantidade = TextoQuantidade(impressa, quantidade, c.item_fracionado);
        c.qtde_fracao = TextoFracao(impressa, quantidade);
        c.numero_pedido = q.valor(QStringLiteral("numero_pedido"));
        c.b_producao = q.logico(QStringLiteral("b_producao"));
        c.b_entregue = q.logico(QStringLiteral("b_entregue"));
        c.opcionais = q.texto(QStringLiteral("opcionais"));
        linhas.append(c);
    }
    m_linhas = linhas;
    // Reached only after a successful load. If the query fails after a change of place, the flag
    // stays false and Timer1Timer does not repeat the query.
    m_ativa = true;
    // Keeps the chosen position inside the new list: position 5 in a list of 3 rows becomes 2, and
    // -1 becomes 0. The empty case is taken out first because std::clamp needs an upper bound that
    // is not below the lower one.
    m_atual = m_linhas.isEmpty() ? -1 : std::clamp(m_atual, 0, int(m_linhas.size()) - 1);
    montarCartoes();
}

void TfrmMonitorpreparo::Timer1Timer()
{
    if (m_ativa)
        Atualizar();
}

// The old position means nothing in another place's list, so it is dropped; once the new rows are
// loaded, the clamp in Atualizar puts it on the first one, if there is any.
void TfrmMonitorpreparo::cbLocalProducaoChange()
{
    m_ativa = false;
    m_atual = -1;
    Atualizar();
}

// A position outside the list becomes -1, on which marcar does nothing.
void TfrmMonitorpreparo::SelecionarCartao(int linha)
{
    m_atual = (linha >= 0 && linha < m_linhas.size()) ? linha : -1;
}

// Returns null for a position that has no card, and the two button lookups below pass that null
// on.
QFrame* TfrmMonitorpreparo::Cartao(int linha) const
{
    return m_cartoes.value(linha, nullptr);
}

QPushButton* TfrmMonitorpreparo::BotaoPronto(int linha) const
{
    QFrame* c = Cartao(linha);
    // Found by object name, so the names given in montarCartoes must stay in step with these
    // lookups.
    return c ? c->findChild<QPushButton*>(QStringLiteral("btPronto")) : nullptr;
}

QPushButton* TfrmMonitorpreparo::BotaoEntregue(int linha) const
{
    QFrame* c = Cartao(linha);
    return c ? c->findChild<QPushButton*>(QStringLiteral("btEntregue")) : nullptr;
}

void TfrmMonitorpreparo::montarCartoes()
{
    // A card's own button may be the one that asked for this refresh: the old cards go once it returns.
    for (QFrame* c : std::as_const(m_cartoes)) {
        // Deletion waits for the event loop, so the old card is hidden and taken out of the layout
        // now; otherwise it would still show among the new ones.
        c->hide();
        m_layoutLista->removeWidget(c);
        c->deleteLater();
    }
    m_cartoes.clear();
    lbSemDados->setVisible(m_linhas.isEmpty());
    const bool preparo = tipo_exibicao == Preparo;
    for (int i = 0; i < m_linhas.size(); ++i) {
        const TCartaoProducao& l = m_linhas.at(i);
        auto* cartao = new QFrame(m_lista);
        cartao->setObjectName(QStringLiteral("cartao%1").arg(i));
        cartao->setFrameShape(QFrame::Box);
        cartao->setMinimumWidth(300);
        auto* v = new QVBoxLayout(cartao);

        auto* cabecalho = new QLabel(l.mesa_delivery, cartao);
        cabecalho->setObjectName(QStringLiteral("lbMesaDelivery"));
        QFont f = cabecalho->font();
        f.setBold(true);
        cabecalho->setFont(f);
        v->addWidget(cabecalho);

        auto* linhaProduto = new QHBoxLayout;
        auto* quantidade = new QLabel(l.quantidade, cartao);
        quantidade->setObjectName(QStringLiteral("lbQuantidade"));
        quantidade->setFixedWidth(60);
        quantidade->setAlignment(Qt::AlignRight | Qt::AlignTop);
        auto* produto = new QLabel(l.produto, cartao);
        produto->setObjectName(QStringLiteral("lbProduto"));
        produto->setWordWrap(true);
        linhaProduto->addWidget(quantidade);
        linhaProduto->addWidget(produto, 1);
        v->addLayout(linhaProduto);

        auto* pedido = new QLabel(QStringLiteral("Pedido ") + plat::VariantTexto(l.numero_pedido), cartao);
        pedido->setObjectName(QStringLiteral("lbPedido"));
        v->addWidget(pedido);
        auto* opcionais = new QLabel(l.opcionais.trimmed(), cartao);
        opcionais->setObjectName(QStringLiteral("lbOpcionais"));
        opcionais->setWordWrap(true);
        // A QLabel guesses the format by default, and text that looks like markup would be
        // rendered instead of shown as written.
        opcionais->setTextFormat(Qt::PlainText);
        v->addWidget(opcionais);
        auto* garcom = new QLabel(l.garcom, cartao);
        garcom->setObjectName(QStringLiteral("lbGarcom"));
        v->addWidget(garcom);
        auto* tempo = new QLabel(QStringLiteral("Tempo ") + l.tempo_producao, cartao);
        tempo->setObjectName(QStringLiteral("lbTempo"));
        tempo->setAlignment(Qt::AlignRight);
        v->addWidget(tempo);

        auto* botoes = new QHBoxLayout;
        auto* btPronto = new QPushButton(acPronto->text(), cartao);
        btPronto->setObjectName(QStringLiteral("btPronto"));
        btPronto->setFixedWidth(100);
        btPronto->setDefault(true);
        btPronto->setVisible(preparo);
        auto* btEntregue = new QPushButton(acEntregue->text(), cartao);
        btEntregue->setObjectName(QStringLiteral("btEntregue"));
        btEntregue->setFixedWidth(100);
        // The position is captured by value and stays right because rows and cards are always
        // replaced together. Selecting comes before triggering, since marcar takes its target from
        // m_atual.
        connect(btPronto, &QPushButton::clicked, this, [this, i] {
            SelecionarCartao(i);
            acPronto->trigger();
        });
        connect(btEntregue, &QPushButton::clicked, this, [this, i] {
            SelecionarCartao(i);
            acEntregue->trigger();
        });
        botoes->addWidget(btPronto);
        botoes->addWidget(btEntregue);
        botoes->addStretch(1);
        v->addLayout(botoes);

        // Inserts before the closing stretch. With only the empty-list label and the stretch
        // present the count is 2, so the first card goes to position 1 and the next to 2, keeping
        // the order of the query.
        m_layoutLista->insertWidget(m_layoutLista->count() - 1, cartao);
        m_cartoes.append(cartao);
    }
}

// Runs one of the two mark statements on the chosen line, in a transaction that locks the sale row
// first. Any statement passed here must use the parameters id_venda, item and emp.
void TfrmMonitorpreparo::marcar(const QString& sql)
{
    if (m_atual < 0 || m_atual >= m_linhas.size())
        return;
    const TCartaoProducao alvo = m_linhas.at(m_atual);
    bool ocupado = false;
    try {
        plat::Transacao t(plat::Conexao::principal());
        // Another terminal's writer holds the sale only for its few statements; one held longer is
        // reported instead of freezing the kitchen's screen.
        plat::Consulta espera(plat::Conexao::principal());
        // The last argument makes the setting local to the transaction, so it must be issued
        // inside it and before the lock, and the main connection returns to its usual waiting time
        // afterwards.
        espera.definirSQL(QStringLiteral("select set_config('lock_timeout', :espera, true)"));
        // In PostgreSQL a lock_timeout of 0 means waiting without limit, so a setting of 0 or less
        // is raised to 1ms.
        espera.parametro(QStringLiteral("espera"), QStringLiteral("%1ms").arg(std::max(1, EsperaTravaMs)));
        espera.abrir();
        plat::Consulta trava(plat::Conexao::principal());
        // The sale row is held before its line is touched, the same order the other writers of a
        // sale's lines follow, so they take turns instead of blocking each other crosswise.
        trava.definirSQL(QStringLiteral("select ven_001 from venda where emp_001=:emp and ven_001=:id_venda for update"));
        trava.parametro(QStringLiteral("emp"), Projeto.iEmp);
        trava.parametro(QStringLiteral("id_venda"), alvo.id_venda);
        trava.abrir();
        plat::Consulta q(plat::Conexao::principal());
        q.definirSQL(sql);
        q.parametro(QStringLiteral("id_venda"), alvo.id_venda);
        q.parametro(QStringLiteral("item"), alvo.item);
        q.parametro(QStringLiteral("emp"), Projeto.iEmp);
        q.executar();
        t.confirmar();
    } catch (const plat::ErroBanco& e) {
        // Only a locked row is handled here; any other database error goes on to the caller, and
        // the list is not refreshed.
        if (!e.registroTravado())
            throw;
        ocupado = true;
    }
    // Shown after the try block, when the transaction object is already gone, so no transaction
    // stays open while the message waits for an answer.
    if (ocupado)
        plat::MostrarMensagem(kAtencao,
                              QStringLiteral("A venda está sendo alterada em outro terminal. Aguarde alguns instantes "
                                             "e tente novamente."),
                              plat::Icone::Informacao);
    // Runs after a refusal too, so the cards show what the other terminal has changed in the
    // meantime.
    Atualizar();
}

void TfrmMonitorpreparo::acProntoExecute()
{
    // On the delivery monitor every card is ready already; its hidden action does nothing.
    if (tipo_exibicao != Preparo)
        return;
    marcar(kSqlPronto);
}

// Works on both monitors; on the preparation one it takes the line straight to delivered, without
// passing through ready.
void TfrmMonitorpreparo::acEntregueExecute()
{
    marcar(kSqlEntregue);
}

void TfrmMonitorpreparo::done(int resultado)
{
    // Stopped before anything else, so no further refresh is started while the window closes.
    Timer1->stop();
    GravarConfigInteiro(ChaveIndice(), cbLocalProducao->currentIndex(), ArquivoConfiguracao());
    plat::TDialogo::done(resultado);
}

void ExecutarMonitorPreparo(QWidget* owner, int tipo_exibicao)
{
    // The owner is also the Qt parent, but the window is destroyed when this function ends, not
    // together with the owner, so repeated openings do not pile up under it.
    auto monitor = std::make_unique<TfrmMonitorpreparo>(owner, tipo_exibicao);
    // Without a window manager a maximise request is ignored: take the whole screen then.
    if (const QScreen* tela = QGuiApplication::primaryScreen())
        monitor->setGeometry(tela->availableGeometry());
    // Adds the maximised flag and keeps the other state flags. The geometry set above remains in
    // effect where the request is ignored.
    monitor->setWindowState(monitor->windowState() | Qt::WindowMaximized);
    plat::ExecModal(monitor.get());
}
