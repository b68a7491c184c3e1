/*
 * Shows tables and tabs as a grid of cells, keeps one of them selected and runs the commands on
 * its sale. TConsultaMapa reads the rows and filters them by type, TDesenhoCelula paints them and
 * TModeloItensMapa feeds the item pane. A change of cell goes through IrPara, which asks about
 * unsent lines before it moves and reloads the pane; DBCtrlGrid1Click then fills the number box
 * and the amounts. Where a waiter is required, lines wait in a working list in memory until
 * enviarPedido sends them, and bLancandoItens marks it as unsent, which also holds back the timed
 * refresh. ExecutarMapaMesas runs the form and builds a new one while Reiniciar asks for it, with
 * the text globals carrying the selection across.
 */
#include "frmControleMesa.h"

#include "AberturaVenda.h"
#include "AcoesItens.h"
#include "AcoesMesa.h"
#include "AvisoProducao.h"
#include "ConfigArquivo.h"
#include "ConfigBalanca.h"
#include "ControleDelivery.h"
#include "DialogosMapa.h"
#include "frmControleMesaImpressaoCozinha.h"
#include "frmControleMesaRelatorios.h"
#include "frmControleMesaRenomear.h"
#include "frmFechamentoMesaComanda.h"
#include "frmLancamentosProdutos.h"
#include "frmMenu.h"
#include "frmVendaBalcao.h"
#include "frmVendaBalcaoTouch.h"
#include "ModuloProvisorio.h"
#include "PostagensVenda.h"
#include "Projeto.h"
#include "RegrasValores.h"
#include "Situacoes.h"

#include <Abortar.h>
#include <Mensagens.h>
#include <PastaPrograma.h>
#include <Relogio.h>
#include <Sql.h>
#include <VOZaBAL.h>
#include <VOZaDevice.h>

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QDir>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QListWidget>
#include <QListView>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QGuiApplication>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

#include <memory>
#include <Formatos.h>

using plat::Consulta;
using plat::Conexao;
using plat::Decimal;

// Points to the running map without owning it. ExecutarMapaMesas sets it after the constructor has
// finished, so it is not yet set for code that runs during construction.
TfrmControleMesa* frmControleMesa = nullptr;
// The number to select again after a restart, kept as text. edMesaExit stores the previous cell's
// number here, and FormShow consumes it.
QString sMesaRetorno;
// Goes with sMesaRetorno: the text "Comanda" means tabs, whatever else means tables.
QString sModoRetorno;
// While this holds a number, a reselection is under way: edMesaExit then selects the cell but
// opens, reopens and asks nothing.
QString sMesaReentrada;

namespace {


// The map query gives tabs the statuses 8, 21 and 15, so the default colour of the second switch
// is the pre-closed one, whereas for a table the default is the grey of 15. The legend in
// montarTela repeats these colours and has to change together with them.
QColor CorDoStatus(const TLinhaMapa& l)
{
    if (l.tipo_venda == QLatin1String("M")) {
        switch (l.status) {
        case 4:
            return QColor(0x4c, 0xaf, 0x50);  // free
        case 19:
            return QColor(0x1e, 0x88, 0xe5);  // reserved
        case 8:
            return QColor(0xe5, 0x39, 0x35);  // occupied
        case 21:
            return QColor(0xfb, 0x8c, 0x00);  // closed (pre-closed)
        default:
            return QColor(0x9e, 0x9e, 0x9e);  // cleaning
        }
    }
    switch (l.status) {
    case 8:
        return QColor(0xe5, 0x39, 0x35);
    case 15:
        return QColor(0x9e, 0x9e, 0x9e);
    default:
        return QColor(0xfb, 0x8c, 0x00);
    }
}

// One cell: the description above the picture, the number with its amount on it, the number and
// title and the opening time below.
class TDesenhoCelula : public QStyledItemDelegate {
public:
    // Keeps a plain pointer to the model because the cells are painted from its records, not from
    // the values data() returns. The model must therefore live as long as the view paints.
    explicit TDesenhoCelula(TConsultaMapa* mapa, QObject* parent) : QStyledItemDelegate(parent), m_mapa(mapa) {}

    // Four pixels less each way than the 128 by 112 grid set in montarTela, which leaves the gap
    // between neighbouring cells.
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return {124, 108}; }

    void paint(QPainter* p, const QStyleOptionViewItem& opcao, const QModelIndex& indice) const override
    {
        // The row is checked against the model as it is now, since linha() is called with it right
        // after.
        if (!indice.isValid() || indice.row() >= m_mapa->linhas())
            return;
        const TLinhaMapa& l = m_mapa->linha(indice.row());
        // The sale's figures as the sale model gives them; the colour is the row's (the table's state).
        const venda::TVenda v = m_mapa->Venda(indice.row());
        const QRect r = opcao.rect.adjusted(2, 2, -2, -2);
        // The view uses one painter for its cells, so pen, brush, font and render hint are put
        // back at the end; otherwise they would leak into the next cell.
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        const bool selecionada = opcao.state & QStyle::State_Selected;
        p->setPen(QPen(selecionada ? QColor(Qt::black) : QColor(0xbd, 0xbd, 0xbd), selecionada ? 3 : 1));
        p->setBrush(QColor(0xfa, 0xfa, 0xfa));
        p->drawRoundedRect(r, 6, 6);
        QFont f = p->font();
        f.setPointSizeF(f.pointSizeF() * 0.85);
        p->setFont(f);
        p->setPen(Qt::black);
        const QRect topo(r.left() + 4, r.top() + 2, r.width() - 8, 16);
        p->drawText(topo, Qt::AlignCenter, p->fontMetrics().elidedText(v.descricao_mesa, Qt::ElideRight, topo.width()));
        const QRect figura(r.left() + 14, r.top() + 20, r.width() - 28, 48);
        p->setPen(Qt::NoPen);
        p->setBrush(CorDoStatus(l));
        p->drawRoundedRect(figura, 8, 8);
        QFont g = f;
        g.setBold(true);
        g.setPointSizeF(f.pointSizeF() * 1.6);
        p->setFont(g);
        p->setPen(Qt::white);
        // Number and amount share the 48 pixel picture: the number is centred in the upper 34 (48
        // - 14) and the amount in the lower 18 (48 - 30). Changing the height of the picture means
        // adjusting both offsets.
        p->drawText(figura.adjusted(0, 0, 0, -14), Qt::AlignCenter, QString::number(v.nro_mesa));
        p->setFont(f);
        p->drawText(figura.adjusted(0, 30, 0, 0), Qt::AlignCenter,
                    plat::DinheiroTextoSemMilhar(venda::ValorCelula(v)));
        p->setPen(Qt::black);
        const QRect nome(r.left() + 4, figura.bottom() + 2, r.width() - 8, 16);
        p->drawText(nome, Qt::AlignCenter, p->fontMetrics().elidedText(v.nro_nome_mesa, Qt::ElideRight, nome.width()));
        QFont pequena = f;
        pequena.setPointSizeF(f.pointSizeF() * 0.85);
        p->setFont(pequena);
        // A reserved table without a sale has no opening time, so the line is left blank rather
        // than filled with an invalid date.
        if (v.data_abertura.isValid())
            p->drawText(QRect(r.left() + 4, nome.bottom(), r.width() - 8, 14), Qt::AlignCenter,
                        v.data_abertura.toString(QStringLiteral("dd/MM/yyyy HH:mm")));
        p->restore();
    }

private:
    TConsultaMapa* m_mapa;
};

// The label belongs to the widget given as its parent, so callers that need no later access may
// drop the pointer.
QLabel* Rotulo(const QString& texto, QWidget* pai, bool negrito = false)
{
    auto* l = new QLabel(texto, pai);
    if (negrito) {
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
    }
    return l;
}

}  // namespace

// ---- the map query ----------------------------------------------------------------------------------

TConsultaMapa::TConsultaMapa(QObject* parent) : QAbstractListModel(parent) {}

// The casts give both halves of the union the same column types. The status is worked out once in
// the lateral "s" and used twice. Unlike the touch tiles, valor_venda leaves the service charge
// out, and so does valor_pendente: a sale of 100.00 with 30.00 paid in advance leaves 70.00.
// Missing sale number and user become -1. The order is by position, number and then table id, and
// as PostgreSQL sorts nulls last, a table comes before the tab of the same number.
QString TConsultaMapa::SQL()
{
    // Tables: reserved ones, and free ones with an open, pre-closed or to-be-released sale. Tabs: their
    // open, pre-closed or to-be-released sales. Both with the sum of their active advance payments.
    // The service charge of the sale, as every screen shows it.
    const QString tx = valores::SqlTaxaServico(QStringLiteral("coalesce(v.ven_009, 0)"));
    // concat skips nulls and trim removes the space left over, so a table whose sale has no title
    // is labelled with its number alone. A reserved table takes its texts from the reservation,
    // with the hour added to the description; the others take the title of the sale.
    return QStringLiteral(
        "select m.mes_003 as nro_mesa, m.mes_001 as id_mesa, v.ven_001 as id_venda, "
        "  cast(case when m.sit_001 = 19 then trim(concat(m.mes_002, ' ', to_char(m.hora_reserva, 'HH24:MI'))) "
        "       else m.mes_002 end as varchar(40)) as descricao_mesa, "
        "  coalesce(v.ven_009, 0) as valor_venda, "
        "  case when :flag_tx_servico then ") + tx + QStringLiteral(" else 0 end as valor_tx, "
        "  s.status, coalesce(v.ven_029, -1) as cod_venda, coalesce(v.usu_001_1, -1) as usu_001_1, "
        "  cast(case when s.status = 4 then 'LIVRE' else fn_situacoes(s.status) end as varchar(100)) as desc_status, "
        "  cast(case when m.sit_001 = 19 then trim(concat(m.mes_003, ' ', m.nome_reserva)) "
        "       else trim(concat(m.mes_003, ' ', v.ven_027)) end as varchar(100)) as nro_nome_mesa, "
        "  cast(v.ven_027 as varchar(200)) as obs_mesa, cast(m.nome_reserva as varchar(100)) as nome_reserva, "
        "  cast(m.telefone_reserva as varchar(100)) as telefone_reserva, m.data_reserva, m.hora_reserva, "
        "  v.dat_001_1 as data_abertura, v.nro_pessoas, v.nro_couvert_m, v.nro_couvert_f, "
        "  cast(v.cpf_cliente as text) as cpf_cliente, coalesce(pa.valor, 0) as valor_antecipado, "
        "  cast(coalesce(v.ven_024, 'M') as varchar(1)) as tipo_venda, "
        "  coalesce(v.ven_009, 0) - coalesce(pa.valor, 0) as valor_pendente "
        "from mesa m "
        "left join venda v on v.emp_001 = m.emp_001 and v.ven_025 = m.mes_001 "
        "  and (v.sit_001 in (8, 21) or (v.sit_001 = 1 and v.ven_015 = 1)) "
        "left join lateral (select sum(p.valor) as valor from venda_pag_antecipado p where p.id_empresa = v.emp_001 "
        "  and p.id_venda = v.ven_001 and p.id_situacao = 4) pa on true "
        "cross join lateral (select case when v.ven_001 is null then m.sit_001 "
        "  when v.sit_001 = 1 and v.ven_015 = 1 then 15 else v.sit_001 end as status) s "
        "where m.emp_001 = :emp and (m.sit_001 = 19 or (m.sit_001 = 4 and v.ven_001 is not null)) "
        "union "
        "select v.ven_026, cast(null as integer), v.ven_001, "
        "  cast(concat('COMANDA', ' ', v.ven_026) as varchar(40)), "
        "  coalesce(v.ven_009, 0), "
        "  case when :flag_tx_servico then ") + tx + QStringLiteral(" else 0 end, "
        "  s.status, coalesce(v.ven_029, -1), coalesce(v.usu_001_1, -1), "
        "  cast(case when s.status = 4 then 'LIVRE' else fn_situacoes(s.status) end as varchar(100)), "
        "  cast(trim(concat(v.ven_026, ' ', v.ven_027)) as varchar(100)), "
        "  cast(v.ven_027 as varchar(200)), cast('' as varchar(100)), cast('' as varchar(100)), "
        "  cast(null as date), cast(null as time), "
        "  v.dat_001_1, v.nro_pessoas, v.nro_couvert_m, v.nro_couvert_f, cast(v.cpf_cliente as text), "
        "  coalesce(pa.valor, 0), cast(v.ven_024 as varchar(1)), coalesce(v.ven_009, 0) - coalesce(pa.valor, 0) "
        "from venda v "
        "left join lateral (select sum(p.valor) as valor from venda_pag_antecipado p where p.id_empresa = v.emp_001 "
        "  and p.id_venda = v.ven_001 and p.id_situacao = 4) pa on true "
        "cross join lateral (select case when v.sit_001 = 1 and v.ven_015 = 1 then 15 else v.sit_001 end as status) s "
        "where v.emp_001 = :emp and v.ven_024 = 'C' and (v.sit_001 in (8, 21) or (v.sit_001 = 1 and v.ven_015 = 1)) "
        "order by 1, 2");
}

// The rows are collected in a local list first and the model is reset only after the query has
// succeeded, so a failed read leaves the previous cells on the screen. The reset clears the
// selection of the view: whoever calls this has to select a cell again, as AtualizarMapa does.
void TConsultaMapa::abrir(int emp, bool flag_tx_servico)
{
    m_emp = emp;
    m_flagTx = flag_tx_servico;
    QList<TLinhaMapa> todas;
    Consulta q(Conexao::ouPrincipal(nullptr));
    q.definirSQL(SQL());
    q.parametro(QStringLiteral("flag_tx_servico"), flag_tx_servico);
    q.parametro(QStringLiteral("emp"), emp);
    q.abrir();
    for (q.primeiro(); !q.fim(); q.proximo()) {
        TLinhaMapa l;
        l.nro_mesa = q.inteiro(QStringLiteral("nro_mesa"));
        // Tabs have no table, and the empty QVariant says so; localizarMesa relies on it to pass
        // them over.
        l.id_mesa = q.nulo(QStringLiteral("id_mesa")) ? QVariant() : QVariant(q.inteiro(QStringLiteral("id_mesa")));
        l.id_venda = q.inteiro(QStringLiteral("id_venda"));
        l.descricao_mesa = q.texto(QStringLiteral("descricao_mesa"));
        l.valor_venda = q.decimal(QStringLiteral("valor_venda"));
        l.valor_tx = q.decimal(QStringLiteral("valor_tx"));
        l.status = q.inteiro(QStringLiteral("status"));
        l.cod_venda = q.inteiro(QStringLiteral("cod_venda"));
        l.usu_001_1 = q.inteiro(QStringLiteral("usu_001_1"));
        l.desc_status = q.texto(QStringLiteral("desc_status"));
        l.nro_nome_mesa = q.texto(QStringLiteral("nro_nome_mesa"));
        l.obs_mesa = q.texto(QStringLiteral("obs_mesa"));
        l.nome_reserva = q.texto(QStringLiteral("nome_reserva"));
        l.telefone_reserva = q.texto(QStringLiteral("telefone_reserva"));
        l.data_reserva = q.data(QStringLiteral("data_reserva"));
        l.hora_reserva = q.hora(QStringLiteral("hora_reserva"));
        l.data_abertura = q.dataHora(QStringLiteral("data_abertura"));
        l.nro_pessoas = q.inteiro(QStringLiteral("nro_pessoas"));
        l.nro_couvert_m = q.inteiro(QStringLiteral("nro_couvert_m"));
        l.nro_couvert_f = q.inteiro(QStringLiteral("nro_couvert_f"));
        l.cpf_cliente = q.texto(QStringLiteral("cpf_cliente"));
        l.valor_antecipado = q.decimal(QStringLiteral("valor_antecipado"));
        l.tipo_venda = q.texto(QStringLiteral("tipo_venda"));
        l.valor_pendente = q.decimal(QStringLiteral("valor_pendente"));
        todas.append(l);
    }
    // aplicarFiltro announces nothing itself, so the change of both lists has to stay between
    // these two calls; a view that reads rows outside them could use indexes that no longer exist.
    beginResetModel();
    m_todas = todas;
    m_ativa = true;
    aplicarFiltro();
    endResetModel();
}

// Repeats the query with the company and flag of the last abrir, which must therefore have run
// before.
void TConsultaMapa::atualizar()
{
    abrir(m_emp, m_flagTx);
}

// The filter survives, so a later abrir shows the same type again. With m_ativa off, the timer and
// the arrival on a cell do nothing with the map.
void TConsultaMapa::fechar()
{
    beginResetModel();
    m_todas.clear();
    m_visiveis.clear();
    m_ativa = false;
    endResetModel();
}

// Switches between tables and tabs without a query, since m_todas holds both. An empty type shows
// the two together. The selection is lost with the reset, so a call to IrPara has to follow.
void TConsultaMapa::definirFiltro(const QString& tipo_venda)
{
    beginResetModel();
    m_filtro = tipo_venda;
    aplicarFiltro();
    endResetModel();
}

// Rebuilds the visible rows in the order of the query. The caller must already have announced a
// model reset.
void TConsultaMapa::aplicarFiltro()
{
    m_visiveis.clear();
    for (const TLinhaMapa& l : std::as_const(m_todas))
        if (m_filtro.isEmpty() || l.tipo_venda == m_filtro)
            m_visiveis.append(l);
}

// Gives a row among the visible ones, or -1. Table 5 and tab 5 can exist side by side, hence the
// type; a row hidden by the filter is not found even though it was loaded.
int TConsultaMapa::localizar(int nro_mesa, const QString& tipo_venda) const
{
    for (int i = 0; i < m_visiveis.size(); ++i)
        if (m_visiveis.at(i).nro_mesa == nro_mesa && m_visiveis.at(i).tipo_venda == tipo_venda)
            return i;
    return -1;
}

// The null test comes first because an empty QVariant converts to 0, which would make a tab look
// like table id 0.
int TConsultaMapa::localizarMesa(int id_mesa) const
{
    for (int i = 0; i < m_visiveis.size(); ++i)
        if (!m_visiveis.at(i).id_mesa.isNull() && m_visiveis.at(i).id_mesa.toInt() == id_mesa)
            return i;
    return -1;
}

// A flat list has no children, so a valid parent must answer 0.
int TConsultaMapa::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_visiveis.size());
}

// The number and the tooltip are for the view itself; the delegate draws from the records and does
// not ask for them.
QVariant TConsultaMapa::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_visiveis.size())
        return {};
    const TLinhaMapa& l = m_visiveis.at(index.row());
    if (role == Qt::DisplayRole)
        return QString::number(l.nro_mesa);
    if (role == Qt::ToolTipRole)
        return QStringLiteral("%1\n%2").arg(l.nro_nome_mesa, l.desc_status);
    return {};
}

// Builds a sale in memory from the row alone, without a query, so that the cell and the totals can
// use the functions that work on a real one. Lines, add-ons and payments are not filled: take the
// amounts from here, but read the sale itself when its contents matter.
venda::TVenda TConsultaMapa::VendaDaLinha(const TLinhaMapa& l, bool taxa_adicional)
{
    venda::TVenda v;
    v.id_venda = l.id_venda;
    // The map's own status of a closed sale not released yet is the sale's: closed.
    v.sit_001 = l.status == situacao::AguardandoLiberacao ? situacao::Fechada : l.status;
    v.cod_venda = l.cod_venda;
    // The query marks a missing number with -1; the sale shows 0 instead, while cod_venda keeps
    // the -1.
    v.nro_venda = l.cod_venda < 0 ? 0 : l.cod_venda;
    v.tipo_venda = l.tipo_venda;
    v.id_mesa = l.id_mesa.isNull() ? 0 : l.id_mesa.toInt();
    v.nro_mesa = l.nro_mesa;
    v.descricao_mesa = l.descricao_mesa;
    v.nro_nome_mesa = l.nro_nome_mesa;
    v.obs_mesa = l.obs_mesa;
    v.usu_001_1 = l.usu_001_1;
    v.data_abertura = l.data_abertura;
    v.valor_venda = l.valor_venda;
    v.valor_tx = l.valor_tx;
    v.nro_pessoas = l.nro_pessoas;
    v.nro_couvert_m = l.nro_couvert_m;
    v.nro_couvert_f = l.nro_couvert_f;
    v.cpf_cliente = l.cpf_cliente;
    v.cpf_venda = l.cpf_cliente;
    v.valor_antecipado = l.valor_antecipado;
    // The charge amount is copied either way and this flag says whether the setting is on, so both
    // travel together.
    v.taxa_servico = taxa_adicional;
    return v;
}

// Goes through the same venda::ValorCelula the delegate uses, so a caller gets the amount drawn on
// the cell for the same setting.
Decimal TConsultaMapa::ValorCelula(const TLinhaMapa& l, bool taxa_adicional)
{
    return venda::ValorCelula(VendaDaLinha(l, taxa_adicional));
}

// ---- the right pane's items --------------------------------------------------------------------------

TModeloItensMapa::TModeloItensMapa(QObject* parent) : QAbstractTableModel(parent) {}

// Id 0 empties the pane without a query. Both the loaded and the displayed lists are replaced, so
// a working list shown before disappears; call MostrarItens afterwards to bring it back, as
// aoChegarNaCelula and enviarPedido do.
void TModeloItensMapa::carregar(int emp, int id_venda)
{
    venda::TVenda v;
    if (id_venda > 0)
        venda::LerVenda(v, emp, id_venda, venda::Linhas | venda::Opcionais);
    QList<lancamento::TObsOpcionalLanc> obs;
    // Notes and add-ons are flattened into one list keyed by the line number, with a blank note
    // left out. detalhes later picks the entries of the selected line from it.
    for (const TItemMapa& i : std::as_const(v.linhas)) {
        if (!i.observacao.trimmed().isEmpty())
            obs.append(lancamento::ObsDoItem(emp, id_venda, i.nro_item, i.observacao));
        for (const venda::TOpcionalVenda& o : std::as_const(v.opcionais))
            if (o.nro_item == i.nro_item)
                obs.append(lancamento::OpcionalDoItem(emp, id_venda, i.nro_item, o.id_opcional, o.descricao, o.valor));
    }
    // The sale has been read in full by now, so the view does not see the lines of one sale with
    // the notes of another.
    beginResetModel();
    m_itens = v.linhas;
    m_obs = obs;
    m_exibidos = m_itens;
    m_obsExibidos = m_obs;
    endResetModel();
}

// Displays the working list in place of the stored lines. m_itens and m_obs stay as they are,
// which is what lets exibirCarregados go back without reading the database.
void TModeloItensMapa::exibir(const QList<lancamento::TItemLancamento>& lista,
                              const QList<lancamento::TObsOpcionalLanc>& obs)
{
    QList<TItemMapa> linhas;
    for (const lancamento::TItemLancamento& i : lista) {
        // Lines cancelled in the working list stay in it for the sending but are not displayed.
        if (i.cod_status != situacao::Ativa)
            continue;
        TItemMapa t;
        t.nro_item = i.nro_item;
        t.id_material = i.id_material;
        t.descricao_item = i.descricao_item;
        t.vlrvenda = i.vlrvenda;
        t.qtdevenda = i.qtdevenda;
        t.desconto = i.desconto;
        t.acrescimo = i.acrescimo;
        t.valor_total = i.valor_total;
        t.data_hora_lancamento = i.data_hora_lancamento;
        t.id_garcom = i.gar_001;
        t.nome_garcom = i.nome_garcom;
        t.observacao = i.observacao;
        t.item_fracionado = i.item_fracionado;
        linhas.append(t);
    }
    beginResetModel();
    m_exibidos = linhas;
    m_obsExibidos = obs;
    endResetModel();
}

// Goes back to the lines of the last carregar; they may be older than the database.
void TModeloItensMapa::exibirCarregados()
{
    beginResetModel();
    m_exibidos = m_itens;
    m_obsExibidos = m_obs;
    endResetModel();
}

// Texts under the selected line: two passes put the note (no add-on id) before the add-ons,
// whatever their order in the list. An add-on carries its price, as in "Bacon (3,50)". With no row
// selected the index is -1 and the answer is empty, which clears the box.
QStringList TModeloItensMapa::detalhes(int linha) const
{
    QStringList r;
    if (linha < 0 || linha >= m_exibidos.size())
        return r;
    const int nro = m_exibidos.at(linha).nro_item;
    for (int ord : {0, 1})
        for (const lancamento::TObsOpcionalLanc& o : m_obsExibidos)
            if (o.nro_item == nro && (o.id_opcional > 0 ? 1 : 0) == ord)
                r.append(o.id_opcional > 0
                             ? o.descricao + QStringLiteral(" (") + plat::DinheiroTextoSemMilhar(o.valor) + QStringLiteral(")")
                             : o.descricao);
    return r;
}

int TModeloItensMapa::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_exibidos.size());
}

// The six columns are tied to the switch in data(), the titles in headerData() and the column
// hidden by number in montarTela; a new column touches all four places.
int TModeloItensMapa::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 6;
}

QVariant TModeloItensMapa::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_exibidos.size())
        return {};
    const TItemMapa& t = m_exibidos.at(index.row());
    // Price, quantity and total, columns 1 to 3, are aligned to the right; for the others an empty
    // value leaves the default alignment.
    if (role == Qt::TextAlignmentRole)
        return index.column() >= 1 && index.column() <= 3 ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant();
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case 0:
        return t.descricao_item;
    case 1:
        return plat::DinheiroTextoSemMilhar(t.vlrvenda);
    case 2:
        return t.qtdevenda.paraTextoBrasil(3, false);
    case 3:
        return plat::DinheiroTextoSemMilhar(t.valor_total);
    case 4:
        return t.data_hora_lancamento.toString(QStringLiteral("dd/MM/yyyy HH:mm"));
    case 5:
        return t.nome_garcom;
    }
    return {};
}

// The section is checked against 6 before the array is read, so a request beyond the last title
// gives an empty value.
QVariant TModeloItensMapa::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    static const char* const titulos[] = {"Descrição", "Valor", "Qtde.", "Total", "Lançamento", "Garçom"};
    return section >= 0 && section < 6 ? QString::fromUtf8(titulos[section]) : QVariant();
}

// ---- the map ----------------------------------------------------------------------------------------

QString TfrmControleMesa::Legenda()
{
    return QStringLiteral("KESTRUNOVA RESTAURANTE - SISTEMA DE GERENCIAMENTO - CONTROLE DE MESAS/COMANDAS");
}

// The order matters: montarTela creates the widgets and the model, criarAcoes looks its panels up
// by name, and the mode needs both. Radio buttons react to clicked, which setChecked does not
// emit, so rbMesaClick is called by hand. It runs twice: before the map is open, mainly to check
// the right, and again once settings and rows are there. An Abort in here leaves the constructor,
// and ExecutarMapaMesas takes that as "no map".
TfrmControleMesa::TfrmControleMesa(QWidget* Sender, const QString& tipo) : plat::TDialogo(Sender)
{
    setObjectName(QStringLiteral("frmControleMesa"));
    setWindowTitle(Legenda());
    setMinimumSize(1024, 590);
    montarTela();
    criarAcoes();

    const TDireitosMapa direitos = VerificarAcessoMapa();
    acesso_mesa_usuario = direitos.mesa;
    acesso_comanda_usuario = direitos.comanda;

    // Who may only sell on tabs starts on tabs.
    const bool soComanda = !acesso_mesa_usuario && acesso_comanda_usuario;
    const bool mesa = tipo == QLatin1String("M") && !soComanda;
    (mesa ? rbMesa : rbComanda)->setChecked(true);
    // A user with neither right gets the refusal message here, and the Abort ends the construction
    // before any map query has run. The model is still inactive, so no sale is loaded.
    rbMesaClick();

    frmControleMesaRelatorios = new TfrmControleMesaRelatorios(this);
    frmControleMesaRelatorios->hide();

    // The creation handler.
    vendaSelecionada = 0;
    // Has to come before the rows are loaded and before the second rbMesaClick, which applies the
    // settings that hide amounts.
    CarregaParametrosConfig();
    qrVendaMesa->bTaxaAdicional = bTaxaAdicionalMesa;
    // The charge is requested regardless of the setting; whether it counts is carried separately
    // by bTaxaAdicional.
    qrVendaMesa->abrir(Projeto.iEmp, true);
    (soComanda ? rbComanda : rbMesa)->setChecked(true);
    rbMesaClick();
    edMesa->selectAll();
    Reiniciar = false;
    if (bUtilizaBalanca)
        ConfigurarBalanca();

    // Refreshes every 30 seconds, so changes made on other terminals appear. The handlers can
    // raise EAbort through plat::Abort, which is why the slots of this form pass their work to
    // plat::ExecutarComando instead of calling it directly.
    Timer1.setInterval(30000);
    connect(&Timer1, &QTimer::timeout, this, [this] { plat::ExecutarComando([this] { Timer1Timer(); }); });
    Timer1.start();

    // A key press goes to the focused widget first, so the filter is put on the children as well
    // for the one-letter commands to work from anywhere on the form. A widget created after this
    // point is not covered.
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);
}

// The timer stops before the members go. The global is cleared only if it still points to this
// form, so a map that was not the registered one leaves it alone.
TfrmControleMesa::~TfrmControleMesa()
{
    Timer1.stop();
    if (frmControleMesa == this)
        frmControleMesa = nullptr;
}

// Builds the widgets top to bottom and leaves two places for criarAcoes to fill: the start of the
// left panel's layout and the grid named "botoesItens". These object names are looked up again
// there, so renaming one breaks the action buttons.
void TfrmControleMesa::montarTela()
{
    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(4, 4, 4, 4);

    // Top bar.
    auto* topo = new QHBoxLayout;
    btBalcao = new QPushButton(QStringLiteral("BALCÃO"), this);
    btTipoMesa = new QPushButton(QStringLiteral("MESA"), this);
    btTipoComanda = new QPushButton(QStringLiteral("COMANDA"), this);
    btDelivery = new QPushButton(QStringLiteral("DELIVERY"), this);
    btEncomenda = new QPushButton(QStringLiteral("ENCOMENDA"), this);
    for (QPushButton* b : {btBalcao, btTipoMesa, btTipoComanda, btDelivery, btEncomenda}) {
        b->setMinimumHeight(40);
        // Without focus, a click on a button does not pull the cursor out of the number box, which
        // would fire editingFinished and run edMesaExit on a half-typed number.
        b->setFocusPolicy(Qt::NoFocus);
        topo->addWidget(b);
    }
    topo->addStretch();
    raiz->addLayout(topo);
    avisoProducao = new TAvisoProducao(this);
    raiz->addWidget(avisoProducao);
    connect(btBalcao, &QPushButton::clicked, this, [this] { plat::ExecutarComando([this] { AbrirBalcao(); }); });
    connect(btTipoMesa, &QPushButton::clicked, this, [this] { plat::ExecutarComando([this] { btTipoMesaClick(); }); });
    connect(btTipoComanda, &QPushButton::clicked, this,
            [this] { plat::ExecutarComando([this] { btTipoComandaClick(); }); });
    connect(btDelivery, &QPushButton::clicked, this,
            [this] { plat::ExecutarComando([this] { AbrirDelivery(QStringLiteral("D")); }); });
    connect(btEncomenda, &QPushButton::clicked, this,
            [this] { plat::ExecutarComando([this] { AbrirDelivery(QStringLiteral("E")); }); });

    auto* corpo = new QHBoxLayout;
    raiz->addLayout(corpo, 1);

    // Left panel: the action buttons are added by criarAcoes; then mode, number box, exit and legend.
    auto* esquerda = new QFrame(this);
    esquerda->setObjectName(QStringLiteral("pnEsquerda"));
    esquerda->setFixedWidth(236);
    {
        QFont f = esquerda->font();
        f.setPointSizeF(f.pointSizeF() * 0.9);
        esquerda->setFont(f);
    }
    auto* le = new QVBoxLayout(esquerda);
    le->setContentsMargins(2, 2, 2, 2);
    corpo->addWidget(esquerda);

    // Centre: the cells.
    qrVendaMesa = new TConsultaMapa(this);
    DBCtrlGrid1 = new QListView(this);
    DBCtrlGrid1->setObjectName(QStringLiteral("DBCtrlGrid1"));
    DBCtrlGrid1->setViewMode(QListView::IconMode);
    DBCtrlGrid1->setFlow(QListView::LeftToRight);
    DBCtrlGrid1->setWrapping(true);
    DBCtrlGrid1->setResizeMode(QListView::Adjust);
    DBCtrlGrid1->setMovement(QListView::Static);
    DBCtrlGrid1->setGridSize(QSize(128, 112));
    DBCtrlGrid1->setUniformItemSizes(true);
    DBCtrlGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBCtrlGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBCtrlGrid1->setModel(qrVendaMesa);
    DBCtrlGrid1->setItemDelegate(new TDesenhoCelula(qrVendaMesa, DBCtrlGrid1));
    corpo->addWidget(DBCtrlGrid1, 1);
    // The view has already moved its own selection when clicked arrives. IrPara may still ask
    // about unsent lines, and on Cancel the selection is put back and the Abort keeps
    // DBCtrlGrid1Click from running.
    connect(DBCtrlGrid1, &QListView::clicked, this, [this](const QModelIndex& i) {
        plat::ExecutarComando([this, i] {
            IrPara(i.row());
            DBCtrlGrid1Click();
        });
    });
    connect(DBCtrlGrid1, &QListView::doubleClicked, this, [this](const QModelIndex& i) {
        plat::ExecutarComando([this, i] {
            IrPara(i.row());
            DBCtrlGrid1DblClick();
        });
    });

    // Right pane.
    auto* direita = new QFrame(this);
    direita->setObjectName(QStringLiteral("pnItens"));
    direita->setFixedWidth(469);
    auto* ld = new QVBoxLayout(direita);
    Label1 = Rotulo(QString(), direita, true);
    {
        QFont f = Label1->font();
        f.setPointSizeF(f.pointSizeF() * 1.6);
        Label1->setFont(f);
    }
    ld->addWidget(Label1);
    qrVendaItem = new TModeloItensMapa(this);
    cxGridVendaItem = new QTableView(direita);
    cxGridVendaItem->setObjectName(QStringLiteral("cxGridVendaItem"));
    cxGridVendaItem->setModel(qrVendaItem);
    cxGridVendaItem->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cxGridVendaItem->setSelectionBehavior(QAbstractItemView::SelectRows);
    cxGridVendaItem->verticalHeader()->hide();
    cxGridVendaItem->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    cxGridVendaItem->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    // The posting time stays in the model as column 4 but is not shown here.
    cxGridVendaItem->setColumnHidden(4, true);
    cxGridVendaItem->setFocusPolicy(Qt::NoFocus);
    ld->addWidget(cxGridVendaItem, 1);
    // The selected item's detail: its note and add-ons.
    cxGridObsOpcionais = new QListWidget(direita);
    cxGridObsOpcionais->setObjectName(QStringLiteral("cxGridObsOpcionais"));
    cxGridObsOpcionais->setFocusPolicy(Qt::NoFocus);
    cxGridObsOpcionais->setMaximumHeight(70);
    ld->addWidget(cxGridObsOpcionais);
    // Connected to two signals because a model reset drops the current row without emitting
    // currentRowChanged; with the first one alone, the notes of the previous sale would stay in
    // the box.
    const auto detalhe = [this] {
        cxGridObsOpcionais->clear();
        cxGridObsOpcionais->addItems(qrVendaItem->detalhes(cxGridVendaItem->currentIndex().row()));
    };
    connect(cxGridVendaItem->selectionModel(), &QItemSelectionModel::currentRowChanged, this, detalhe);
    connect(qrVendaItem, &QAbstractItemModel::modelReset, this, detalhe);

    auto* totais = new QGridLayout;
    lbTituloTotalVenda = Rotulo(QStringLiteral("Total da venda:"), direita);
    lbTotalVenda = Rotulo(QStringLiteral("0,00"), direita, true);
    lbValorServico = Rotulo(QStringLiteral("0,00"), direita, true);
    lbQtdePessoas = Rotulo(QStringLiteral("0"), direita, true);
    lbTituloValorAntecipado = Rotulo(QStringLiteral("Valor Antecipado:"), direita);
    lbValorAntecipado = Rotulo(QStringLiteral("0,00"), direita, true);
    totais->addWidget(Rotulo(QStringLiteral("Total item:"), direita), 0, 0);
    totais->addWidget(Rotulo(QStringLiteral("0,00"), direita, true), 0, 1);
    totais->addWidget(lbTituloTotalVenda, 0, 2);
    totais->addWidget(lbTotalVenda, 0, 3);
    totais->addWidget(Rotulo(QStringLiteral("Desconto:"), direita), 1, 0);
    totais->addWidget(Rotulo(QStringLiteral("Valor Serviço:"), direita), 1, 2);
    totais->addWidget(lbValorServico, 1, 3);
    totais->addWidget(Rotulo(QStringLiteral("Qtde.Pessoas:"), direita), 2, 0);
    totais->addWidget(lbQtdePessoas, 2, 1);
    totais->addWidget(lbTituloValorAntecipado, 2, 2);
    totais->addWidget(lbValorAntecipado, 2, 3);
    ld->addLayout(totais);
    auto* faixa = new QFrame(direita);
    faixa->setStyleSheet(QStringLiteral("background: black; color: white;"));
    auto* lf = new QHBoxLayout(faixa);
    lbTituloAPagar = Rotulo(QStringLiteral("A Pagar:"), faixa, true);
    lbAPagar = Rotulo(QStringLiteral("0,00"), faixa, true);
    {
        QFont f = lbAPagar->font();
        f.setPointSizeF(f.pointSizeF() * 1.6);
        lbAPagar->setFont(f);
        lbTituloAPagar->setFont(f);
    }
    lbAPagar->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lf->addWidget(lbTituloAPagar);
    lf->addWidget(lbAPagar, 1);
    ld->addWidget(faixa);
    auto* botoesItens = new QGridLayout;
    botoesItens->setObjectName(QStringLiteral("botoesItens"));
    ld->addLayout(botoesItens);
    corpo->addWidget(direita);

    // Mode, number box, exit and legend under the left panel's action buttons.
    le->addStretch();
    rbMesa = new QRadioButton(QStringLiteral("Mesa"), esquerda);
    rbComanda = new QRadioButton(QStringLiteral("Comanda"), esquerda);
    rbMesa->setChecked(true);
    // The group makes the two buttons exclusive, so checking one by code unchecks the other;
    // aplicarModo and the click handlers need to set just one.
    auto* grupo = new QButtonGroup(this);
    grupo->addButton(rbMesa);
    grupo->addButton(rbComanda);
    auto* modos = new QHBoxLayout;
    modos->addWidget(rbMesa);
    modos->addWidget(rbComanda);
    le->addLayout(modos);
    connect(rbMesa, &QRadioButton::clicked, this, [this] { plat::ExecutarComando([this] { rbMesaClick(); }); });
    connect(rbComanda, &QRadioButton::clicked, this, [this] { plat::ExecutarComando([this] { rbMesaClick(); }); });
    edMesa = new QLineEdit(esquerda);
    edMesa->setObjectName(QStringLiteral("edMesa"));
    // Digits only, so M, C, D, E and B can act as commands while the cursor is in the box. The
    // length is not limited; a number that does not fit an integer is turned away in edMesaExit.
    edMesa->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edMesa));
    {
        QFont f = edMesa->font();
        f.setPointSizeF(f.pointSizeF() * 2);
        edMesa->setFont(f);
    }
    edMesa->setAlignment(Qt::AlignCenter);
    le->addWidget(edMesa);
    connect(edMesa, &QLineEdit::editingFinished, this, [this] {
        // Not while the box is filled by the map itself, while a box or window of the exit itself takes
        // the focus, nor when the map is closing.
        if (m_chegando || m_saindo || m_fechando || !isVisible())
            return;
        // Held during the handler because a message or window opened by it takes the focus from
        // the box, which would emit editingFinished again and start a second run inside the first.
        m_saindo = true;
        plat::ExecutarComando([this] { edMesaExit(); });
        m_saindo = false;
    });
    btSair = new QPushButton(QStringLiteral("Sair"), esquerda);
    btSair->setMinimumHeight(36);
    le->addWidget(btSair);
    connect(btSair, &QPushButton::clicked, this, [this] { reject(); });

    auto* legenda = new QGridLayout;
    // The position in this list matters: entry 2, the reservation, is the one aplicarModo hides
    // for tabs.
    const QList<QPair<QColor, QString>> mesas = {{QColor(0xe5, 0x39, 0x35), QStringLiteral("Ocupada")},
                                                 {QColor(0xfb, 0x8c, 0x00), QStringLiteral("Fechada")},
                                                 {QColor(0x1e, 0x88, 0xe5), QStringLiteral("Reserva")},
                                                 {QColor(0x9e, 0x9e, 0x9e), QStringLiteral("Limpeza")}};
    for (int i = 0; i < mesas.size(); ++i) {
        auto* figuraMesa = new QLabel(esquerda);
        figuraMesa->setFixedSize(18, 18);
        figuraMesa->setStyleSheet(QStringLiteral("background: %1; border-radius: 3px;").arg(mesas.at(i).first.name()));
        // Tabs are drawn square, tables round.
        auto* figuraComanda = new QLabel(esquerda);
        figuraComanda->setFixedSize(18, 18);
        figuraComanda->setStyleSheet(QStringLiteral("background: %1;").arg(mesas.at(i).first.name()));
        auto* texto = new QLabel(mesas.at(i).second, esquerda);
        // Both figures are put in the same grid cell on purpose; aplicarModo shows the one that
        // fits the mode.
        legenda->addWidget(figuraMesa, i, 0);
        legenda->addWidget(figuraComanda, i, 0);
        legenda->addWidget(texto, i, 1);
        legendaMesa.append(figuraMesa);
        legendaComanda.append(figuraComanda);
        if (i == 2)
            lbLegendaReserva = texto;
    }
    le->addLayout(legenda);
}

// Creates the actions from one table, gives some of them buttons and connects those handled here,
// then lets the dialog, table and item modules connect theirs. An entry pointing at "inerte" has
// no member of its own and is reached by its object name, so the names in the table are part of
// the contract with those modules.
void TfrmControleMesa::criarAcoes()
{
    struct Def {
        QAction** destino;
        const char* nome;
        const char* legenda;
        QKeySequence atalho;
        bool botaoEsquerda;
        bool botaoItens;
    };
    // A shared dummy target: the loop overwrites it again and again, and its value is not used.
    // Its address is what marks an action as not connected yet.
    QAction* inerte = nullptr;
    const Def defs[] = {
        {&acAberturaDeMesa, "acAberturaDeMesa", "Abertura [F1]", QKeySequence(Qt::Key_F1), false, false},
        {&inerte, "acCancelaItem", "Cancelar item [F3]", QKeySequence(Qt::Key_F3), false, false},
        {&acPreFechamentoImprimir, "acPreFechamentoImprimir", "&Conta Parcial [F5]", QKeySequence(Qt::Key_F5), false, false},
        {&acFecharMesa, "acFecharMesa", "&Pagamento [F6]", QKeySequence(Qt::Key_F6), false, false},
        {&acEnviarCozinha, "acEnviarCozinha", "Enviar pedidos [F7]", QKeySequence(Qt::Key_F7), false, false},
        {&inerte, "acTranferenciaMesa", "Transferir mesa [F8]", QKeySequence(Qt::Key_F8), true, false},
        {&acJuntarMesas, "acJuntarMesas", "Juntar Mesas [F9]", QKeySequence(Qt::Key_F9), true, false},
        {&inerte, "acPagamentoAntecipado", "&Pagamento parcial [F10]", QKeySequence(Qt::Key_F10), true, false},
        {&inerte, "acInsereProdutoFracionado", "Inserir Fracionado [F11]", QKeySequence(Qt::Key_F11), false, false},
        {&acReabrirMesa, "acReabrirMesa", "Rea&brir mesa [Ctrl+A]", QKeySequence(Qt::CTRL | Qt::Key_A), true, false},
        {&acBalcao, "acBalcao", "Balcão [Ctrl+B]", QKeySequence(Qt::CTRL | Qt::Key_B), false, false},
        {&acDelivery, "acDelivery", "Delivery[Ctrl+D]", QKeySequence(Qt::CTRL | Qt::Key_D), false, false},
        {&inerte, "acDescontoItem", "Desconto no item [Ctrl+E]", QKeySequence(Qt::CTRL | Qt::Key_E), false, false},
        {&inerte, "acReservarMesa", "&Reservar mesa [Ctrl+F]", QKeySequence(Qt::CTRL | Qt::Key_F), true, false},
        {&inerte, "acAbrirGaveta", "acAbrirGaveta", QKeySequence(Qt::CTRL | Qt::Key_G), false, false},
        {&inerte, "acOpcionaisItem", "Opcionais [Ctrl+O]", QKeySequence(Qt::CTRL | Qt::Key_O), false, false},
        {&inerte, "acPdv", "Pdv [Ctrl+P]", QKeySequence(Qt::CTRL | Qt::Key_P), false, false},
        {&inerte, "acAlterarQuantidadeItem", "Alterar Quant. [Ctrl+Q]", QKeySequence(Qt::CTRL | Qt::Key_Q), true, false},
        {&inerte, "acObservacaoItem", "Obs. no item [Ctrl+S]", QKeySequence(Qt::CTRL | Qt::Key_S), true, false},
        {&inerte, "acTransferenciaItem", "Transferência de Item [Ctrl+T]", QKeySequence(Qt::CTRL | Qt::Key_T), true,
         false},
        {&inerte, "acMenu", "Utilitários (Ctrl+U)", QKeySequence(Qt::CTRL | Qt::Key_U), true, false},
        {&acCancelaMesa, "acCancelaMesa", "Cancelar mesa [Ctrl+W]", QKeySequence(Qt::CTRL | Qt::Key_W), false, false},
        {&acAlterarTituloMesa, "acAlterarTituloMesa", "Alterar título da mesa", QKeySequence(), false, false},
        {&acLimparMesa, "acLimparMesa", "Liberar mesa", QKeySequence(), false, false},
        {&inerte, "acAlteraPessoas", "Adicionar Clientes ao Pedido", QKeySequence(), true, false},
        // The right pane's buttons: copies without shortcuts, enabled by a rule of their own.
        {&inerte, "acCancelaItem1", "Cancelar item [F3]", QKeySequence(), false, true},
        {&inerte, "acPreFechamentoImprimir1", "&Conta Parcial [F5]", QKeySequence(), false, true},
        {&inerte, "acFecharMesa1", "&Pagamento [F6]", QKeySequence(), false, true},
        {&inerte, "acCancelaMesa1", "Cancelar mesa [Ctrl+W]", QKeySequence(), false, true},
    };
    auto* esquerda = findChild<QFrame*>(QStringLiteral("pnEsquerda"));
    // The cast relies on montarTela having given this panel a vertical box layout.
    auto* le = static_cast<QVBoxLayout*>(esquerda->layout());
    auto* botoesItens = findChild<QGridLayout*>(QStringLiteral("botoesItens"));
    // Counting from 0 inserts the buttons above the stretch that montarTela put in this layout, so
    // they stay at the top and the mode buttons at the bottom.
    int posicaoEsquerda = 0;
    int posicaoItens = 0;
    for (const Def& d : defs) {
        auto* a = new QAction(QString::fromUtf8(d.legenda), this);
        a->setObjectName(QString::fromLatin1(d.nome));
        // The copies in the right pane have no key: two enabled actions of one window with the
        // same shortcut would be ambiguous to Qt, and neither would run.
        if (!d.atalho.isEmpty()) {
            a->setShortcut(d.atalho);
            a->setShortcutContext(Qt::WindowShortcut);
        }
        addAction(a);
        *d.destino = a;
        // Those not written yet stay off until something connects them (acoesmesa::Ligar).
        if (d.destino == &inerte) {
            a->setEnabled(false);
            a->setProperty("inerte", true);
        }
        // The button follows its action through the changed signal, so a new caption from
        // aplicarModo or a change of the enabled state needs to be made on the action alone. With
        // the button as the receiver the connection ends when the button does.
        auto botao = [&](QWidget* pai) {
            auto* b = new QPushButton(a->text(), pai);
            b->setMinimumHeight(34);
            b->setFocusPolicy(Qt::NoFocus);
            b->setEnabled(a->isEnabled());
            connect(b, &QPushButton::clicked, a, &QAction::trigger);
            connect(a, &QAction::changed, b, [a, b] {
                b->setText(a->text());
                b->setEnabled(a->isEnabled());
            });
            return b;
        };
        if (d.botaoEsquerda)
            le->insertWidget(posicaoEsquerda++, botao(esquerda));
        if (d.botaoItens) {
            // Two columns: the four copies land at (0,0), (0,1), (1,0) and (1,1).
            botoesItens->addWidget(botao(botoesItens->parentWidget()), posicaoItens / 2, posicaoItens % 2);
            ++posicaoItens;
        }
    }
    // Opens the table of the current cell. The new sale's id is dropped, so the item window does
    // not follow as it does from the number box.
    connect(acAberturaDeMesa, &QAction::triggered, this, [this] {
        plat::ExecutarComando([this] {
            const TLinhaMapa* l = Atual();
            int id = 0;
            acAberturaDeMesaExecute(acAberturaDeMesa, QStringLiteral("M"), QVariant(), l ? l->id_mesa : QVariant(),
                                    l ? l->status : 4, id);
        });
    });
    connect(acPreFechamentoImprimir, &QAction::triggered, this,
            [this] { plat::ExecutarComando([this] { acPreFechamentoImprimirExecute(); }); });
    // The dialog's constructor may raise EAbort; f then stays empty and the map is refreshed all
    // the same. AtualizarMapa replaces the rows, so l must not be used after it.
    connect(acAlterarTituloMesa, &QAction::triggered, this, [this] {
        plat::ExecutarComando([this] {
            if (const TLinhaMapa* l = Atual()) {
                std::unique_ptr<TfrmControleMesaRenomear> f;
                try {
                    f = std::make_unique<TfrmControleMesaRenomear>(this, l->id_venda);
                } catch (const plat::EAbort&) {
                }
                if (f)
                    plat::ExecModal(f.get());
                f.reset();
                AtualizarMapa();
                DBCtrlGrid1Click();
            }
        });
    });
    connect(acEnviarCozinha, &QAction::triggered, this, [this] {
        plat::ExecutarComando([this] {
            acEnviarCozinhaExecute(acEnviarCozinha, true);
            btTipoMesa->setEnabled(true);
            btTipoComanda->setEnabled(true);
        });
    });
    connect(acBalcao, &QAction::triggered, this, [this] { plat::ExecutarComando([this] { AbrirBalcao(); }); });
    connect(acDelivery, &QAction::triggered, this,
            [this] { plat::ExecutarComando([this] { AbrirDelivery(QStringLiteral("D")); }); });
    // The cells' popup menu.
    DBCtrlGrid1->setContextMenuPolicy(Qt::ActionsContextMenu);
    for (const char* nome : {"acTranferenciaMesa", "acPagamentoAntecipado", "acAlterarTituloMesa", "acLimparMesa"})
        DBCtrlGrid1->addAction(findChild<QAction*>(QString::fromLatin1(nome)));
    // These calls connect the actions made above, looked up in the form, so they have to come
    // after the loop.
    LigarDialogosMapa(*this);
    acoesmesa::LigarMapa(*this);
    acoesitens::LigarMapa(*this);
    // The table actions ask first about the working list's unsent lines, as leaving the sale does.
    acoesmesa::DefinirPerguntaItensNaoLancados([](TfrmControleMesa& m) { m.PerguntarItensNaoLancados(); });
    ValidaAcoesStatusMesas();
}

// Ignores a null or disabled action, so callers can offer a command without testing the status
// first; DBCtrlGrid1DblClick does that with acLimparMesa.
void TfrmControleMesa::Executar(QAction* acao)
{
    if (acao && acao->isEnabled())
        acao->trigger();
}

// Reads the terminal settings in pairs, one for tables and one for tabs, then the user's price
// right and the company's tab range from the database. A setting that cannot be found counts as
// off or 0. The keys are looked up exactly as written, odd spellings included, so tidying one here
// would silently lose the stored setting.
void TfrmControleMesa::CarregaParametrosConfig()
{
    const QString cfg = frmMenu ? frmMenu->arquivoCFG() : QString();
    auto b = [&cfg](const char* chave) { return LerConfigLogico(QString::fromLatin1(chave), cfg, false); };
    auto i = [&cfg](const char* chave) { return LerConfigInteiro(QString::fromLatin1(chave), cfg, 0); };
    bExigeSenhaTranferenciaMesa = b("CKEXIGIRSENHATRANSFMESA");
    bTaxaAdicionalMesa = b("TAXAADICIONAL");
    bTaxaAdicionalComanda = b("TAXAADICIONALCOMANDA");
    bAlteraValorUnitarioItemMesa = b("CKHABILITARALTERARVALORUNITARIO");
    bAlteraValorUnitarioItemcomanda = b("CKHABILITARALTERARVALORUNITARIOCOMANDA");
    bExigeGarconLancarItemMesa = b("CKEXIGIRGARCOMLANCARITEM");
    bExigeGarconLancarItemComanda = b("CKEXIGIRGARCOMLANCARITEMCOMANDA");
    bExigeSenhaCancelamentoItemMesa = b("CKEXIGIRSENHACANCELAMENTOITENS");
    bExigeSenhaCancelamentoItemComanda = b("CKEXIGIRSENHACANCELAMENTOITENSCOMANDA");
    bAgruparItensIguaisMesa = b("CKAGRUPARITENSIGUAISMESA");
    bAgruparItensIguaisComanda = b("CKAGRUPARITENSIGUAISCOMANDA");
    bExigePreFechamentoMesa = b("CKEXIGEPREFECHAMENTOMESA");
    bExigePreFechamentoComanda = b("CKEXIGEPREFECHAMENTOCOMANDA");
    bFracionadoMaiorValorMesa = b("CKFACIONADOMAIORVALORMESA");
    bFracionadoMaiorValorComanda = b("CKFACIONADOMAIORVALORCOMANDA");
    bExigeSenhaReaberturaMesa = b("CKEXIGIRSENHAREABRIRMESA");
    bExigeSenhaReaberturaComanda = b("CKEXIGIRSENHAREABRIRCOMANDA");
    bUtilizaGaveta = b("CKUTILIZAGAVETA");
    bUtilizaBalanca = b("CKUTILIZABALANCA");
    iTimeOutBalanca = i("EDBALANCATIMEOUT");
    bOcultaValoresMesa = b("CKOCULTARVALORESMESA");
    bOcultaValoresComanda = b("CKOCULTARVALORESCOMANDA");
    bExigesenhaprefechamentomesa = b("CKEXIGIRSENHAPREFECHAMENTOMESA");
    bExigesenhaprefechamentocomanda = b("CKEXIGIRSENHAPREFECHAMENTOCOMANDA");
    bExigesenhafechamentomesa = b("CKEXIGIRSENHAFECHAMENTOMESA");
    bExigesenhafechamentocomanda = b("CKEXIGIRSENHAFECHAMENTOCOMANDA");
    bExigeSenhaJuntarMesa = b("CKEXIGIRSENHAJUNTARMESA");
    bExigeSenhaJuntarComanda = b("CKEXIGIRSENHAJUNTARCOMANDA");
    largura_cod_barras = i("EDBALANCALARGURACODIGOBARRAS");
    largura_cod_barras_produto = i("EDBALANCALARGURACODIGOPRODUTO");
    cod_barras_digito_1 = i("EDBALANCACODIGOBARRASDIGITOINICIAL");
    bExige70pcVlUnitMesa = b("CKEXIGIR70PCVALORUNITMESA");
    bExige70pcVlUnitComanda = b("CKEXIGIR70PCVALORUNITCOMANDA");
    bExige70pcFracionadoCatDiffMesa = b("CKFRACIONADO70PCCATDIFFMESA");
    bExige70pcFracionadoCatDiffComanda = b("CKFRACIONADO70PCCATDIFFCOMANDA");
    bExigirnomeabrirmesa = b("ckExigirnomemesa");
    bExigeSenhaCancelamentoComanda = b("CKEXIGIRSENHACANCELAMENTOCOMANDA");
    bCouvertComanda = b("CKCOUVERTCOMANDA");
    auto dinheiro = [&cfg](const char* chave) { return LerConfigDinheiro(QString::fromLatin1(chave), cfg); };
    fValorCouvertMascMesa = dinheiro("EDVALORCOUVERTMASC");
    fValorCouvertFemMesa = dinheiro("EDVALORCOUVERTFEM");
    fValorCouvertMascComanda = dinheiro("EDVALORCOUVERTMASCCOMANDA");
    fValorCouvertFemComanda = dinheiro("EDVALORCOUVERTFEMCOMANDA");

    Consulta q(Conexao::ouPrincipal(nullptr));
    q.definirSQL(QStringLiteral("select b_alteracao_precou_venda from usuarios where usu_001 = :id_usuario"));
    q.parametro(QStringLiteral("id_usuario"), Projeto.iUsuario);
    q.abrir();
    // Without a row for the user, the right to change prices is refused.
    bAlteraValorUnitarioItemUsuario = !q.vazia() && q.logico(QStringLiteral("b_alteracao_precou_venda"));
    q.definirSQL(QStringLiteral(
        "select numero_comanda_inicio, numero_comanda_fim from empresas where emp_001 = :emp_001"));
    q.parametro(QStringLiteral("emp_001"), Projeto.iEmp);
    q.abrir();
    // The range of tab numbers that edMesaExit accepts for a new tab. Without a company row both
    // ends are 0, and no number above 0 can be opened.
    iNroComandaInicio = q.vazia() ? 0 : q.inteiro(QStringLiteral("numero_comanda_inicio"));
    iNroComandaFim = q.vazia() ? 0 : q.inteiro(QStringLiteral("numero_comanda_fim"));
}

// Returns null when creating or configuring the scale fails, so users of the pointer must test it.
// Until the settings are applied a unique_ptr holds the object, and an error on the way deletes
// it; after release it is left to dono, given in the constructor. The log path is worked out once,
// from the day of creation.
TVOZaBAL* CriarBalancaDoTerminal(QObject* dono)
{
    const QString cfg = frmMenu ? frmMenu->arquivoCFG() : QString();
    // Settings the scale refuses are reported, and the screen opens without a scale: the weighed items
    // then say so, instead of the whole floor being shut.
    try {
        const QString log = ArquivoLogBalanca(plat::Hoje());
        auto balanca = std::make_unique<TVOZaBAL>(dono);
        TConfigBalanca::Ler(cfg).Aplicar(*balanca);
        balanca->SetArqLOG(log);
        return balanca.release();
    } catch (const std::exception& e) {
        plat::RelatarErro(e);
    }
    return nullptr;
}

// VOZaBAL1 is null after a failure, and the map goes on without a scale.
void TfrmControleMesa::ConfigurarBalanca()
{
    VOZaBAL1 = CriarBalancaDoTerminal(this);
}

// ---- selection ----------------------------------------------------------------------------------------

int TfrmControleMesa::LinhaAtual() const
{
    // -1 means nothing is selected, or that the index points past the rows the model has now.
    const QModelIndex i = DBCtrlGrid1->currentIndex();
    return i.isValid() && i.row() < qrVendaMesa->linhas() ? i.row() : -1;
}

// Points into the rows of the model, so it is valid only until the next refresh or filter change.
// Code that calls AtualizarMapa, enviarPedido or a question that may send lines must fetch it
// again.
const TLinhaMapa* TfrmControleMesa::Atual() const
{
    const int l = LinhaAtual();
    return l < 0 ? nullptr : &qrVendaMesa->linha(l);
}

// A copy, unlike Atual, so it can be kept across a refresh, though its figures then stay those of
// the moment it was taken.
std::optional<venda::TVenda> TfrmControleMesa::VendaAtual() const
{
    const int l = LinhaAtual();
    if (l < 0)
        return std::nullopt;
    return qrVendaMesa->Venda(l);
}

// The way to change cells. The question about unsent lines comes first because it may raise Abort,
// and then neither the selection nor the pane has been moved by this method. A row outside the
// map, such as -1, clears the selection.
void TfrmControleMesa::IrPara(int linha)
{
    sairDaVenda(linha);
    if (linha >= 0 && linha < qrVendaMesa->linhas())
        DBCtrlGrid1->setCurrentIndex(qrVendaMesa->index(linha));
    else
        DBCtrlGrid1->setCurrentIndex(QModelIndex());
    aoChegarNaCelula();
}

// Loads the pane for the current cell and stops early while the map is not open. The amounts of
// the sale itself are filled by DBCtrlGrid1Click, so a move is normally followed by it.
void TfrmControleMesa::aoChegarNaCelula()
{
    bInsereItem1 = true;
    const TLinhaMapa* l = Atual();
    if (!qrVendaMesa->ativa())
        return;
    if (!l || l->id_venda <= 0) {
        vendaSelecionada = 0;
        qrVendaItem->carregar(Projeto.iEmp, 0);
    } else {
        vendaSelecionada = l->id_venda;
        tipoVendaSelecionada = l->tipo_venda;
        qrVendaItem->carregar(Projeto.iEmp, l->id_venda);
        // Unsent lines of this very sale are kept (a refresh comes back to the same cell).
        if (modoTemporario(l->tipo_venda) && !(bLancandoItens && vendaListaTrabalho == l->id_venda))
            CarregarListaTrabalho(l->id_venda);
    }
    const std::optional<venda::TVenda> v = l ? VendaAtual() : std::nullopt;
    const venda::TTotaisTela t = venda::TotaisTela(v ? &*v : nullptr);
    lbQtdePessoas->setText(QString::number(t.pessoas));
    lbValorAntecipado->setText(plat::DinheiroTextoSemMilhar(t.antecipado));
    // Needed after carregar, which puts the stored lines on display: in working-list mode this
    // brings the unsent ones back.
    MostrarItens();
    ValidaAcoesStatusMesas();
}

void TfrmControleMesa::ValidaAcoesStatusMesas()
{
    // What each status allows; the actions of the table screen that are not written yet stay off.
    acoesmesa::ValidarMapa(*this);
}

// Prints the partial bill and pre-closes the sale: unsent lines, password, dialog, print,
// pre-closing, refresh. The order keeps lines still in memory from being missing on the paper.
void TfrmControleMesa::acPreFechamentoImprimirExecute()
{
    if (!Atual())
        return;
    acoesmesa::PerguntarItensNaoLancados(*this);
    // Read again because sending the lines in the question above refreshes the map and replaces
    // the rows the first pointer belonged to.
    const TLinhaMapa* l = Atual();
    if (!l)
        return;
    const bool mesa = l->tipo_venda == QLatin1String("M");
    if (mesa ? bExigesenhaprefechamentomesa : bExigesenhaprefechamentocomanda) {
        int id_usuario = 0;
        // Without a menu there is nobody to confirm the password, so it counts as refused.
        if (!frmMenu || !frmMenu->ConfirmacaoSenha(QStringLiteral("b_permite_prefechamento_mesa_comanda"), id_usuario))
            plat::Abort();
    }
    int venda = 0;
    bool resumido = false;
    {
        // The block makes the dialog go away before printing starts; just its two answers are
        // kept.
        TfrmFechamentoMesaComanda f(this, l->nro_mesa, l->tipo_venda);
        plat::ExecModal(&f);
        venda = f.venda_retorno;
        resumido = f.Resumido;
    }
    // 0 means the dialog was left without a sale: nothing is printed or pre-closed. Printing comes
    // first, so an error raised by it leaves the sale as it was.
    if (venda > 0) {
        frmControleMesaRelatorios->ImprimeVenda(venda, false, false, resumido, QString());
        PreFecharVenda(venda);
        AtualizarMapa();
    }
    DBCtrlGrid1Click();
}

// Says whether lines of this type go through the working list instead of straight to the sale; the
// setting that requires a waiter decides it. A type other than "M", an empty one included, follows
// the tab setting.
bool TfrmControleMesa::modoTemporario(const QString& tipo_venda) const
{
    return tipo_venda == QLatin1String("M") ? bExigeGarconLancarItemMesa : bExigeGarconLancarItemComanda;
}

// Replaces the working list with the stored lines of the sale, so unsent changes are lost: ask or
// send before calling it. Id 0 empties the list.
void TfrmControleMesa::CarregarListaTrabalho(int id_venda)
{
    cdsVendaItemLanc = id_venda > 0 ? lancamento::CarregarItens(Projeto.iEmp, id_venda)
                                    : QList<lancamento::TItemLancamento>();
    cdsVendaItemOpcionalLanc = id_venda > 0 ? lancamento::CarregarOpcionais(Projeto.iEmp, id_venda)
                                            : QList<lancamento::TOpcionalLanc>();
    // The add-ons as they were loaded, kept beside the list that gets edited; enviarPedido hands
    // over both, so the sending has the two states.
    cdsVendaItemOpcionalCarregado = cdsVendaItemOpcionalLanc;
    cdsVendaItemOpcionalObsLanc =
        lancamento::MontarObsOpcionais(Projeto.iEmp, id_venda, cdsVendaItemLanc, cdsVendaItemOpcionalLanc);
    vendaListaTrabalho = id_venda;
    bLancandoItens = false;
    MostrarItens();
}

// The working list is shown only if it belongs to the current sale and that type uses it. In the
// other cases the stored lines are displayed, so a list kept for another sale does not appear
// under the wrong cell.
void TfrmControleMesa::MostrarItens()
{
    const TLinhaMapa* l = Atual();
    if (l && l->id_venda > 0 && l->id_venda == vendaListaTrabalho && modoTemporario(l->tipo_venda))
        qrVendaItem->exibir(cdsVendaItemLanc, cdsVendaItemOpcionalObsLanc);
    else
        qrVendaItem->exibirCarregados();
}

// A refresh ends in IrPara too, so a move to the same sale must not ask. A row outside the map or
// a table without a sale has destination 0, which differs from the sale of the list and therefore
// leads to the question.
void TfrmControleMesa::sairDaVenda(int linha_destino)
{
    if (!bLancandoItens || vendaListaTrabalho <= 0)
        return;
    const int destino = linha_destino >= 0 && linha_destino < qrVendaMesa->linhas()
                            ? qrVendaMesa->linha(linha_destino).id_venda
                            : 0;
    if (destino == vendaListaTrabalho)
        return;
    PerguntarItensNaoLancados();
}

// Yes sends the lines without a further confirmation, No throws them away by reloading the list,
// and Cancel stops the command that wanted to leave. It returns at once when nothing is unsent, so
// callers may call it without a test.
void TfrmControleMesa::PerguntarItensNaoLancados()
{
    if (!bLancandoItens || vendaListaTrabalho <= 0)
        return;
    QString tipo;
    int linhaLista = -1;
    for (int i = 0; i < qrVendaMesa->linhas(); ++i)
        if (qrVendaMesa->linha(i).id_venda == vendaListaTrabalho) {
            linhaLista = i;
            tipo = qrVendaMesa->linha(i).tipo_venda;
        }
    // The filter may hide the sale of the list; the type last selected is used then.
    if (tipo.isEmpty())
        tipo = tipoVendaSelecionada;
    if (!modoTemporario(tipo))
        return;
    const plat::Resposta r = plat::PerguntarSimNaoCancelar(
        QStringLiteral("Atenção"),
        QStringLiteral("Os itens adicionados ainda não foram lançados, gostaria de lançá-los agora?"));
    if (r == plat::Resposta::Cancelar) {
        // The selection stays on the sale of the unsent lines.
        DBCtrlGrid1->setCurrentIndex(linhaLista >= 0 ? qrVendaMesa->index(linhaLista) : QModelIndex());
        // Abort leaves the caller as well, so an IrPara under way does not reach its change of
        // selection.
        plat::Abort();
    }
    if (r == plat::Resposta::Sim) {
        enviarPedido(vendaListaTrabalho, tipo, false);
    } else {
        // The flag goes off before the reload, as the lines it stood for are being given up.
        bLancandoItens = false;
        CarregarListaTrabalho(vendaListaTrabalho);
    }
}

// Yes sends the pending lines, No opens the chooser and Cancel does nothing; enviarPedido branches
// on these answers, so the wording and the code belong together.
QString TfrmControleMesa::PerguntaEnvio()
{
    return QStringLiteral("Deseja enviar apenas os itens pendentes à cozinha?\r\n"
                          "Para selecionaor os itens a enviar ou reimprimir pressione \"Não\".");
}

void TfrmControleMesa::acEnviarCozinhaExecute(QObject* Sender, bool pedir_confirmacao)
{
    Q_UNUSED(Sender);
    const TLinhaMapa* l = Atual();
    if (!l || l->id_venda <= 0)
        return;
    enviarPedido(l->id_venda, l->tipo_venda, pedir_confirmacao);
}

// Sends the lines of a sale to production. In working-list mode the lists in memory are written to
// the sale; in direct mode the lines are stored already and only the marks or the chosen ones are
// written. Questions and the chooser come before EnviarPedido, and printing after it. A sale that
// is no longer open ends in a message and Abort, with the working list untouched.
void TfrmControleMesa::enviarPedido(int id_venda, const QString& tipo_venda, bool pedir_confirmacao)
{
    const bool temporario = modoTemporario(tipo_venda);
    // Asked before anything is locked.
    plat::Resposta resposta = plat::Resposta::Sim;
    if (pedir_confirmacao) {
        resposta = plat::PerguntarSimNaoCancelar(QStringLiteral("Atenção"), PerguntaEnvio());
        if (resposta == plat::Resposta::Cancelar)
            return;
    }
    // The list may still belong to another sale; sending it unchanged would put that sale's lines
    // on this one.
    if (temporario && vendaListaTrabalho != id_venda)
        CarregarListaTrabalho(id_venda);

    lancamento::TEnvioPedido envio;
    envio.emp = Projeto.iEmp;
    envio.id_venda = id_venda;
    // Pending lines are marked for printing only on Yes; after No the chooser decides which ones
    // go.
    envio.marcar = resposta == plat::Resposta::Sim;
    // Declared out here because gravarEscolha keeps a plain pointer to the dialog and runs later,
    // inside EnviarPedido; a dialog local to the block below would be gone by then.
    std::unique_ptr<TfrmControleMesaImpressaoCozinha> escolha;
    bool escolhido = false;
    if (resposta == plat::Resposta::Nao) {
        QList<lancamento::TItemLancamento> ativos;
        for (const lancamento::TItemLancamento& i : std::as_const(cdsVendaItemLanc))
            if (i.cod_status == situacao::Ativa)
                ativos.append(i);
        escolha = std::make_unique<TfrmControleMesaImpressaoCozinha>(this, id_venda, temporario,
                                                                      temporario ? &ativos : nullptr);
        // Accepting the dialog is not enough: its Tag must also be 1, otherwise the choice counts
        // as cancelled.
        escolhido = plat::ExecModal(escolha.get()) == QDialog::Accepted && escolha->Tag == 1;
        if (escolhido && temporario) {
            // Copies the note and the print fields back onto the working lines, matched by line
            // number. Nothing reaches the database at this point; the lines go out with the rest
            // of the list.
            for (const TLinhaImpressaoCozinha& e : std::as_const(escolha->cdsVendaItem)) {
                for (lancamento::TItemLancamento& i : cdsVendaItemLanc) {
                    if (i.nro_item != e.nro_item)
                        continue;
                    i.observacao = e.observacao;
                    i.quantidade_impressao = e.quantidade_impressao;
                    i.ite_013 = e.ite_013;
                    i.ite_011 = e.ite_011;
                    i.ite_008 = e.ite_008;
                }
            }
        } else if (escolhido) {
            TfrmControleMesaImpressaoCozinha* f = escolha.get();
            // In direct mode the choice is written through the connection EnviarPedido passes in,
            // so it belongs to the same piece of work as the sending.
            envio.gravarEscolha = [f](plat::Conexao* c) { f->GravarAlteracoes(c); };
        }
    }
    // The addresses of the form's own lists are handed over, so these must not be reloaded before
    // EnviarPedido returns.
    if (temporario) {
        envio.itens = &cdsVendaItemLanc;
        envio.opcionais = &cdsVendaItemOpcionalLanc;
        envio.opcionaisCarregados = &cdsVendaItemOpcionalCarregado;
    }
    // Direct mode with the chooser cancelled writes nothing.
    if (temporario || envio.marcar || envio.gravarEscolha) {
        const lancamento::TResultadoEnvio r = lancamento::EnviarPedido(envio);
        if (!r.enviado) {
            // The map is refreshed before the message, so the user reads it with the current state
            // of the cell behind it.
            AtualizarMapa();
            DBCtrlGrid1Click();
            plat::MostrarMensagem(QStringLiteral("Atenção"), QStringLiteral("A venda não está aberta!"),
                                  plat::Icone::Informacao);
            plat::Abort();
        }
    }
    if (temporario) {
        bInsereItem1 = true;
        // Cleared before the refresh: AtualizarMapa ends in IrPara, which would otherwise ask
        // about lines that have just been sent if the sale were no longer on the map.
        bLancandoItens = false;
        CarregarListaTrabalho(id_venda);
        AtualizarMapa();
    }
    // Starting a running timer begins its interval anew, so the next refresh is a full 30 seconds
    // away.
    Timer1.start();
    if (edMesa->isVisible() && edMesa->isEnabled()) {
        m_chegando = true;
        edMesa->clear();
        m_chegando = false;
        edMesa->setFocus();
    }
    // After the commit: the print routine refuses to run inside a transaction.
    if (frmMenu)
        frmMenu->TmImpMobileTimer();
    avisoProducao->atualizar();
    // Read again because the printing just triggered may have changed the lines. carregar puts the
    // stored lines on display, hence the MostrarItens after it.
    if (const TLinhaMapa* l = Atual())
        qrVendaItem->carregar(Projeto.iEmp, l->id_venda);
    MostrarItens();
}

// Tries the number selected before, then the first number, then the first row; on an empty map the
// selection is cleared. The search by the earlier number does not look at the type, since the
// filter leaves one type visible.
void TfrmControleMesa::restaurarSelecao(int primeiro, const QString& anterior)
{
    // Back to the first number, then to the one selected before.
    int linha = qrVendaMesa->localizar(primeiro, rbMesa->isChecked() ? QStringLiteral("M") : QStringLiteral("C"));
    // An empty text, meaning that no cell was selected, fails this conversion and leaves the first
    // number as the choice.
    bool ok = false;
    const int nroAnterior = anterior.toInt(&ok);
    if (ok) {
        int outra = -1;
        for (int i = 0; i < qrVendaMesa->linhas(); ++i)
            if (qrVendaMesa->linha(i).nro_mesa == nroAnterior) {
                outra = i;
                break;
            }
        if (outra >= 0)
            linha = outra;
    }
    if (linha < 0 && qrVendaMesa->linhas() > 0)
        linha = 0;
    IrPara(linha);
}

// ---- showing --------------------------------------------------------------------------------------------

void TfrmControleMesa::FormShow()
{
    // Puts the cursor in the number box, builds the caption, selects a cell and finally deals with
    // a number left by the previous map.
    if (edMesa->isVisible())
        edMesa->setFocus();

    QString legenda = Legenda();
    const QString principal = frmMenu ? frmMenu->windowTitle() : QString();
    // Ten characters because "KESTRUNOVA" has ten letters. With another main caption the fixed
    // text of Legenda stays and the company is not read.
    if (principal.left(10).toUpper() == QLatin1String("KESTRUNOVA")) {
        Consulta q(Conexao::ouPrincipal(nullptr));
        q.definirSQL(QStringLiteral(
            "select b_nome_fantasia, b_telefone1, b_telefone2, b_site from empresas where emp_001 = :emp_001"));
        q.parametro(QStringLiteral("emp_001"), Projeto.iEmp);
        q.abrir();
        // The middle part takes whatever lies between the area code and the last four digits, so
        // both lengths work: 0011112222 becomes (00)1111-2222 and 00111112222 becomes
        // (00)11111-2222. With fewer than ten digits the text is returned as typed, just trimmed.
        const auto fone = [](const QString& t) {
            // "(99)90000-0000": two digits of area code, then the number with its dash before the last four.
            const QString d = QString(t).remove(QRegularExpression(QStringLiteral("[^0-9]")));
            if (d.size() < 10)
                return t.trimmed();
            return QStringLiteral("(%1)%2-%3").arg(d.left(2), d.mid(2, d.size() - 6), d.right(4));
        };
        const QString nome = q.vazia() ? QString() : q.texto(QStringLiteral("b_nome_fantasia")).trimmed();
        if (!nome.isEmpty())
            legenda = QStringLiteral("KESTRUNOVA RESTAURANTE  |  ") + nome + QStringLiteral(" FONE: ")
                      + fone(q.texto(QStringLiteral("b_telefone1"))) + QStringLiteral(" / ")
                      + fone(q.texto(QStringLiteral("b_telefone2"))) + QStringLiteral("  |  ")
                      + q.texto(QStringLiteral("b_site")).trimmed();
        else
            legenda = QStringLiteral("KESTRUNOVA RESTAURANTE  |  ") + SoftwareHouse::Nome + QStringLiteral(" FONE: ")
                      + SoftwareHouse::Telefone + QStringLiteral("  |  ") + SoftwareHouse::Site;
    }
    setWindowTitle(legenda);

    if (LinhaAtual() < 0 && qrVendaMesa->linhas() > 0)
        IrPara(0);
    DBCtrlGrid1Click();

    // A restart: the same table or tab again, only selected. A table or tab no longer on the map (another
    // terminal released, cancelled or pre-closed it meanwhile) is not selected, and nothing is opened.
    if (!sMesaRetorno.isEmpty()) {
        const bool mesa = sModoRetorno != QLatin1String("Comanda");
        // The mode has to be right before the search, as localizar sees only the rows of the
        // current type. The call by hand is needed because setChecked does not emit clicked.
        if (mesa != rbMesa->isChecked()) {
            (mesa ? rbMesa : rbComanda)->setChecked(true);
            rbMesaClick();
        }
        // Set while the cell is being selected and cleared afterwards, so that leaving the number
        // box meanwhile does not open or reopen anything.
        sMesaReentrada = sMesaRetorno;
        bool ok = false;
        const int nro = sMesaRetorno.toInt(&ok);
        const int linha = ok ? qrVendaMesa->localizar(nro, mesa ? QStringLiteral("M") : QStringLiteral("C")) : -1;
        if (linha >= 0) {
            IrPara(linha);
            DBCtrlGrid1Click();
        } else {
            IrPara(-1);
            edMesa->clear();
            Label1->setText(mesa ? QStringLiteral("MESA") : QStringLiteral("COMANDA"));
        }
        sMesaReentrada.clear();
    }
    // The number handed over serves once; leaving it would move a later selection back to this
    // cell.
    sModoRetorno.clear();
    sMesaRetorno.clear();
}

// ---- mode -----------------------------------------------------------------------------------------------

bool TfrmControleMesa::temDireito(bool mesa) const
{
    return mesa ? acesso_mesa_usuario : acesso_comanda_usuario;
}

// Changes the filter, captions, legend and visible amounts, but neither the radio buttons nor the
// selection. The filter resets the model, so the current cell is lost and the caller must follow
// with IrPara.
void TfrmControleMesa::aplicarModo(bool mesa)
{
    qrVendaMesa->definirFiltro(mesa ? QStringLiteral("M") : QStringLiteral("C"));
    // Puts the normal caption back; the handlers of the top bar set their own text after this call
    // for that reason.
    acFecharMesa->setText(QStringLiteral("&Pagamento [F6]"));
    acReabrirMesa->setText(mesa ? QStringLiteral("Rea&brir mesa [Ctrl+A]") : QStringLiteral("Rea&brir comanda [Ctrl+A]"));
    acCancelaMesa->setText(mesa ? QStringLiteral("Cancelar mesa [Ctrl+W]") : QStringLiteral("Cancelar comanda [Ctrl+W]"));
    if (auto* copia = findChild<QAction*>(QStringLiteral("acCancelaMesa1")))
        copia->setText(acCancelaMesa->text());
    acLimparMesa->setText(mesa ? QStringLiteral("Liberar mesa") : QStringLiteral("Liberar comanda"));
    acAlterarTituloMesa->setText(mesa ? QStringLiteral("Alterar nome da mesa") : QStringLiteral("Alterar nome da comanda"));
    acJuntarMesas->setText(mesa ? QStringLiteral("&Juntar mesas [F9]") : QStringLiteral("&Juntar comandas [F9]"));
    for (QLabel* l : std::as_const(legendaMesa))
        l->setVisible(mesa);
    // Tabs are never reserved.
    for (int i = 0; i < legendaComanda.size(); ++i)
        legendaComanda.at(i)->setVisible(!mesa && legendaComanda.at(i) != legendaComanda.value(2));
    lbLegendaReserva->setVisible(mesa);
    const bool ocultar = mesa ? bOcultaValoresMesa : bOcultaValoresComanda;
    for (QLabel* l : {lbTituloTotalVenda, lbTituloValorAntecipado, lbTituloAPagar, lbTotalVenda, lbValorAntecipado,
                      lbAPagar})
        l->setVisible(!ocultar);
}

// Serves both radio buttons: by the time it runs the new one is checked, so rbMesa tells the mode.
// Without the right the other button is checked again and Abort stops the rest; since setChecked
// emits no clicked, this does not start the handler a second time.
void TfrmControleMesa::rbMesaClick()
{
    edMesa->clear();
    edMesa->selectAll();
    const bool mesa = rbMesa->isChecked();
    if (!temDireito(mesa)) {
        plat::MostrarMensagem(QStringLiteral("Atenção"),
                              QStringLiteral("Acesso negado para o usuário %1!").arg(Projeto.sUsuario),
                              plat::Icone::Aviso);
        // The switch is abandoned: the other mode stays.
        (mesa ? rbComanda : rbMesa)->setChecked(true);
        plat::Abort();
    }
    aplicarModo(mesa);
    btTipoMesa->setEnabled(!mesa);
    btTipoComanda->setEnabled(mesa);
    // aplicarModo has just reset the model, so there is normally no current row and the first one
    // is taken. The other branch keeps a selection that is still there and reloads its pane.
    if (LinhaAtual() < 0 && qrVendaMesa->linhas() > 0)
        IrPara(0);
    else
        IrPara(LinhaAtual());
    const TLinhaMapa* l = Atual();
    Label1->setText((mesa ? QStringLiteral("MESA ") : QStringLiteral("COMANDA ")) + (l ? QString::number(l->nro_mesa) : QString()));
    if (edMesa->isVisible())
        edMesa->setFocus();
    edMesa->selectAll();
    DBCtrlGrid1Click();
}

// Does nothing without the right to tables, and unlike the radio button shows no message.
void TfrmControleMesa::btTipoMesaClick()
{
    if (!acesso_mesa_usuario)
        return;
    tipoVendaSelecionada = QStringLiteral("M");
    btTipoMesa->setEnabled(false);
    btTipoComanda->setEnabled(true);
    aplicarModo(true);
    // Switched from the top bar, payment reads as closing the table.
    acFecharMesa->setText(QStringLiteral("&Fechar mesa [F6]"));
    // An empty list has no row 0, so -1 clears the selection and the pane.
    IrPara(qrVendaMesa->linhas() > 0 ? 0 : -1);
}

void TfrmControleMesa::btTipoComandaClick()
{
    if (!acesso_comanda_usuario)
        return;
    tipoVendaSelecionada = QStringLiteral("C");
    btTipoMesa->setEnabled(true);
    btTipoComanda->setEnabled(false);
    aplicarModo(false);
    acFecharMesa->setText(QStringLiteral("&Fechar comanda [F6]"));
    IrPara(qrVendaMesa->linhas() > 0 ? 0 : -1);
}

// ---- the cell ---------------------------------------------------------------------------------------------

void TfrmControleMesa::DBCtrlGrid1Click()
{
    // Brings the number box, mode buttons, caption and amounts in line with the current cell. It
    // does not reload the item list, which is IrPara's part, and it moves the selection only in
    // the restart branch.
    const TLinhaMapa* l = Atual();
    const QString numero = l ? QString::number(l->nro_mesa) : QString();
    m_chegando = true;
    edMesa->setText(numero);
    m_chegando = false;

    // The restart branch, comparing the numbers as text. It only selects: the number handed over is
    // kept for the fresh map, and nothing is opened.
    if (Reiniciar && l && sMesaRetorno != numero) {
        // This compares text, not numbers: "9" is greater than "12". Turning it into a number
        // comparison would change which cells take this branch.
        if (sMesaRetorno > numero) {
            if (sMesaReentrada.isEmpty()) {
                sMesaReentrada = sMesaRetorno;
                bool ok = false;
                const int nro = sMesaRetorno.toInt(&ok);
                const int linha = ok ? qrVendaMesa->localizar(nro, l->tipo_venda) : -1;
                if (linha >= 0)
                    IrPara(linha);
            }
            if (sMesaReentrada == sMesaRetorno)
                sMesaReentrada.clear();
        } else {
            sMesaReentrada.clear();
        }
        // IrPara may have moved to another cell, so the earlier pointer no longer describes the
        // current one.
        l = Atual();
    }

    // With a row its type decides, or the last mode key having been M (FormKeyDown stores 77 for
    // it); without a row the checked button does.
    const bool mesa = l ? l->tipo_venda == QLatin1String("M") || AKey == 77 : rbMesa->isChecked();
    if (mesa) {
        rbMesa->setChecked(true);
        btTipoMesa->setEnabled(false);
        Label1->setText(QStringLiteral("MESA ") + (l ? QString::number(l->nro_mesa) : QString()));
    } else {
        rbComanda->setChecked(true);
        btTipoComanda->setEnabled(false);
        Label1->setText(QStringLiteral("COMANDA ") + (l ? QString::number(l->nro_mesa) : QString()));
    }

    // The sale model's figures; the service-charge setting of tables (the model's flag) governs the
    // amounts of both modes.
    const std::optional<venda::TVenda> v = VendaAtual();
    const venda::TTotaisTela t = venda::TotaisTela(v ? &*v : nullptr);
    lbValorServico->setText(plat::DinheiroTextoSemMilhar(t.servico));
    lbTotalVenda->setText(plat::DinheiroTextoSemMilhar(t.total));
    lbAPagar->setText(plat::DinheiroTextoSemMilhar(t.a_pagar));
    lbQtdePessoas->setText(QString::number(t.pessoas));
    lbValorAntecipado->setText(plat::DinheiroTextoSemMilhar(t.antecipado));

    // Filled a second time because the restart branch may have changed the cell since the first.
    // m_chegando tells the handler of the box that the map is writing, not the user.
    m_chegando = true;
    edMesa->setText(l ? QString::number(l->nro_mesa) : QString());
    m_chegando = false;
    edMesa->selectAll();
}

void TfrmControleMesa::DBCtrlGrid1DblClick()
{
    // A closed sale waiting for release is only offered its release: once released the selection has
    // moved to another cell, which the double click never meant to open.
    const bool liberar = acLimparMesa->isEnabled();
    // The state was read before this call because the release itself changes it: afterwards the
    // action may be off and another cell selected. Executar does nothing when the action is
    // disabled, so an ordinary cell passes straight on.
    Executar(acLimparMesa);
    const TLinhaMapa* l = Atual();
    if (!liberar && l && l->nro_mesa != 0 && l->status != situacao::PreFechada)
        AbrirLancamentos();
    sMesaRetorno.clear();
}

// Enter on the grid opens the item window like a double click, but without offering the release. A
// pre-closed sale has to be reopened first.
void TfrmControleMesa::DBCtrlGrid1KeyPress()
{
    const TLinhaMapa* l = Atual();
    if (l && l->nro_mesa != 0 && l->status != situacao::PreFechada)
        AbrirLancamentos();
}

// ---- the number box ------------------------------------------------------------------------------------------

void TfrmControleMesa::edMesaExit()
{
    // Acts on the typed number in three ways: a cell on the map is selected and handled by its
    // status, a free table not shown is looked up in the database and opened, and a tab number
    // within the company's range is opened. When a sale was opened the item window follows. An
    // unknown number leaves by Abort.
    const QString texto = edMesa->text().trimmed();
    if (!texto.isEmpty()) {
        const TLinhaMapa* atual = Atual();
        const QString anterior = atual ? QString::number(atual->nro_mesa) : QString();
        sMesaRetorno = anterior;
        bool ok = false;
        const int n = texto.toInt(&ok);
        const int primeiro = qrVendaMesa->linhas() > 0 ? qrVendaMesa->linha(0).nro_mesa : 0;
        const bool mesa = rbMesa->isChecked();
        const QString tipo = mesa ? QStringLiteral("M") : QStringLiteral("C");

        // An unknown table or tab: the message, the selection back as it was, nothing opened.
        const auto inexistente = [&] {
            plat::MostrarMensagem(windowTitle(), mesa ? QStringLiteral("Mesa inexistente!") : QStringLiteral("Comanda inexistente!"),
                                  plat::Icone::Informacao);
            restaurarSelecao(primeiro, anterior);
            m_chegando = true;
            edMesa->clear();
            m_chegando = false;
            plat::Abort();
        };
        // A number too long for an integer is no table or tab.
        if (!ok)
            inexistente();

        const int linha = qrVendaMesa->localizar(n, tipo);
        if (linha >= 0) {
            IrPara(linha);
            ValidaAcoesStatusMesas();
            // A copy, because the calls below can refresh the map and replace the rows a reference
            // would point into.
            const TLinhaMapa l = qrVendaMesa->linha(linha);
            if (l.status != situacao::PreFechada)
                DBCtrlGrid1Click();
            switch (l.status) {
            case 8:
                break;
            case 4:
                if (sMesaReentrada.isEmpty()) {
                    int id = 0;
                    acAberturaDeMesaExecute(acAberturaDeMesa, QStringLiteral("M"), QVariant(), l.id_mesa, 4, id);
                    if (id > 0)
                        AbrirLancamentos();
                }
                break;
            // The opening asks first whether a reserved table may be taken. The item window is not
            // opened afterwards.
            case 19:
                if (sMesaReentrada.isEmpty()) {
                    int id = 0;
                    acAberturaDeMesaExecute(acAberturaDeMesa, QStringLiteral("M"), QVariant(), l.id_mesa, 19, id);
                }
                break;
            // Pre-closed and waiting-release cells end up here. Executar runs the reopening only
            // if the status enables it, so nothing happens where it does not apply.
            default:
                if (sMesaReentrada.isEmpty())
                    Executar(acReabrirMesa);
                break;
            }
        } else if (mesa) {
            // A free table without a sale is left out by the map query, so not finding it in the
            // list does not mean it does not exist. The database is asked for an active table of
            // that number, and its id is what the opening needs.
            Consulta q(Conexao::ouPrincipal(nullptr));
            q.definirSQL(QStringLiteral(
                "select mes_001 from mesa where mes_003 = :mes_003 and emp_001 = :emp_001 and sit_001 = 4"));
            q.parametro(QStringLiteral("mes_003"), n);
            q.parametro(QStringLiteral("emp_001"), Projeto.iEmp);
            q.abrir();
            if (q.vazia())
                inexistente();
            const int id_mesa = q.inteiro(QStringLiteral("mes_001"));
            if (sMesaReentrada.isEmpty()) {
                int id = 0;
                acAberturaDeMesaExecute(acAberturaDeMesa, QStringLiteral("M"), n, id_mesa, 4, id);
                // The item window follows only the sale this terminal opened.
                if (id > 0)
                    AbrirLancamentos();
            }
        } else {
            // A tab not on the map has no record to look up, so the company's range decides
            // whether the number exists. With a range of 1 to 200, number 201 is refused and 200
            // is opened.
            if (n < iNroComandaInicio || n > iNroComandaFim)
                inexistente();
            if (sMesaReentrada.isEmpty()) {
                int id = 0;
                acAberturaDeMesaExecute(acAberturaDeMesa, QStringLiteral("C"), n, QVariant(), 4, id);
                if (id > 0)
                    AbrirLancamentos();
            }
        }
    }
    // An empty box gets the current cell's number back here.
    DBCtrlGrid1Click();
    ValidaAcoesStatusMesas();
}

// ---- refresh ---------------------------------------------------------------------------------------------------

void TfrmControleMesa::AtualizarMapa()
{
    // Number and type are copied before the reload, since the rows are replaced and positions
    // shift: if table 12 is in row 5 and table 3 gets a sale, 12 moves to row 6 and is found there
    // by its number. If it has left the map, the same position is used, then the first row, then
    // none.
    const TLinhaMapa* l = Atual();
    nroMesaSelecionada = l ? l->nro_mesa : 0;
    tipoVendaSelecionada = l ? l->tipo_venda : QString();
    const int antes = LinhaAtual();
    qrVendaMesa->atualizar();
    int linha = antes >= 0 && antes < qrVendaMesa->linhas() ? antes : (qrVendaMesa->linhas() > 0 ? 0 : -1);
    if (nroMesaSelecionada != 0) {
        const int achada = qrVendaMesa->localizar(nroMesaSelecionada, tipoVendaSelecionada);
        if (achada >= 0)
            linha = achada;
    }
    IrPara(linha);
}

// Skipped while a search is being edited or lines are unsent, because a refresh reloads the cell
// and could move the user away from the work at hand. The next tick tries again.
void TfrmControleMesa::Timer1Timer()
{
    if (!qrVendaMesa->ativa() || bPesquisaEmEdicao || bLancandoItens)
        return;
    AtualizarMapa();
    DBCtrlGrid1->viewport()->update();
}

// ---- opening -------------------------------------------------------------------------------------------------------

void TfrmControleMesa::acAberturaDeMesaExecute(QObject* Sender, const QString& tipo_venda, const QVariant& comanda,
                                               const QVariant& id_mesa, int status, int& id_venda)
{
    Q_UNUSED(Sender);
    // The question is asked here for a reserved table, and the call below then passes "active" as
    // the status, so AbrirVenda does not ask a second time.
    if (tipo_venda == QLatin1String("M") && status == situacao::Reservada && !perguntarReservada())
        return;
    // The unsent mark is dropped before the opening, so the moves made by AbrirVenda do not stop
    // to ask about the working list.
    bLancandoItens = false;
    AbrirVenda(tipo_venda, comanda, id_mesa, situacao::Ativa, id_garcom_selecionado, bExigirnomeabrirmesa, id_venda);
}

// True means the user wants to open the reserved table anyway.
bool TfrmControleMesa::perguntarReservada()
{
    // Asked before anything is locked: nobody waits on a person with the opening lock held.
    return plat::PerguntarSimNao(QStringLiteral("Atenção"),
                                 QStringLiteral("A mesa está reservada, gostaria de abrir mesmo assim?"),
                                 plat::Icone::Pergunta);
}

// Opens the sale, refreshes the map and selects the new cell. On failure id_venda is left
// unchanged, so callers set it to 0 beforehand and take a value above 0 as success.
bool TfrmControleMesa::AbrirVenda(const QString& tipo_venda, const QVariant& comanda, const QVariant& id_mesa,
                                  int status, int id_garcom, bool renomear, int& id_venda)
{
    if (tipo_venda == QLatin1String("M") && status == situacao::Reservada && !perguntarReservada())
        return false;
    int novo = 0;
    // The leading "::" calls the free function that creates the sale; without it the name would
    // mean this method. False here leads to the active-sale message and a refresh, which shows
    // what is on the table now.
    if (!::AbrirVenda(tipo_venda, comanda, id_mesa, id_garcom, novo)) {
        plat::MostrarMensagem(QStringLiteral("Atenção"), MensagemVendaAtiva(), plat::Icone::Informacao);
        AtualizarMapa();
        return false;
    }
    id_venda = novo;
    AtualizarMapa();
    // A table is found by its id, because the caller may have passed no number; a tab has no id
    // and is found by number and type.
    const int linha = tipo_venda == QLatin1String("M") ? qrVendaMesa->localizarMesa(id_mesa.toInt())
                                                        : qrVendaMesa->localizar(comanda.toInt(), tipo_venda);
    if (linha >= 0)
        IrPara(linha);
    DBCtrlGrid1Click();
    // Triggers the rename command on the cell just selected, so it has to come after the
    // selection.
    if (renomear)
        acAlterarTituloMesa->trigger();
    return true;
}

// The table and item actions are connected before the window runs, since ExecModal does not return
// until it is closed.
void TfrmControleMesa::AbrirLancamentos()
{
    TfrmLancamentosProdutos janela(this, QStringLiteral("M"));
    // The window's table actions are the map's, ended as the window ends them: the window closes,
    // back to the map.
    acoesmesa::LigarJanelaLancamentos(*this, janela);
    acoesitens::LigarJanela(*this, janela);
    plat::ExecModal(&janela);
}

// The setting is read at each opening, so a change applies without restarting the map.
void TfrmControleMesa::AbrirBalcao()
{
    const QString cfg = frmMenu ? frmMenu->arquivoCFG() : QString();
    if (LerConfigLogico(QStringLiteral("CKBALCAOMODOTOUCH"), cfg, false)) {
        TfrmVendaBalcaoTouch f(this);
        plat::ExecModal(&f);
    } else {
        TfrmVendaBalcao f(this);
        plat::ExecModal(&f);
    }
}

// Without a delivery desk the command does nothing. The callers in this form pass "D" or "E".
void TfrmControleMesa::AbrirDelivery(const QString& tipo)
{
    if (IControleDelivery* desk = ControleDelivery())
        desk->Abrir(this, tipo);
}

// ---- keys -------------------------------------------------------------------------------------------------------------

bool TfrmControleMesa::FormKeyDown(int tecla, Qt::KeyboardModifiers modificadores)
{
    // Combinations with Ctrl, Alt or Meta are left alone, so Ctrl+B and the like reach the
    // shortcuts of the actions instead of being taken for the plain letter.
    if (modificadores & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    switch (tecla) {
    case Qt::Key_M:
        AKey = 77;
        // Skipped when the mode is already on, so pressing M again does not empty the box and
        // reload the cell. Without the right to tables rbMesaClick raises Abort and the lines
        // below do not run.
        if (!rbMesa->isChecked()) {
            rbMesa->setChecked(true);
            rbMesaClick();
        }
        btTipoMesa->setEnabled(false);
        btTipoComanda->setEnabled(true);
        edMesa->setFocus();
        edMesa->selectAll();
        return true;
    case Qt::Key_C:
        AKey = 67;
        if (!rbComanda->isChecked()) {
            rbComanda->setChecked(true);
            rbMesaClick();
        }
        btTipoMesa->setEnabled(true);
        btTipoComanda->setEnabled(false);
        edMesa->setFocus();
        edMesa->selectAll();
        return true;
    case Qt::Key_D:
        AbrirDelivery(QStringLiteral("D"));
        return true;
    case Qt::Key_E:
        AbrirDelivery(QStringLiteral("E"));
        return true;
    case Qt::Key_B:
        AbrirBalcao();
        return true;
    case Qt::Key_Escape:
        reject();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // On the grid Enter opens the current cell. Elsewhere it moves the focus on, and for the
        // number box this is what triggers edMesaExit. Returning true keeps the key from the edit
        // itself, which would otherwise react to Enter as well.
        if (focusWidget() == DBCtrlGrid1) {
            DBCtrlGrid1KeyPress();
            return true;
        }
        focusNextChild();
        return true;
    default:
        return false;
    }
}

// Both ways of closing pass through here. m_fechando is set first because closing takes the focus
// from the number box, and its handler must not open a table then.
void TfrmControleMesa::done(int r)
{
    m_fechando = true;
    Timer1.stop();
    plat::TDialogo::done(r);
}

// Gives FormKeyDown the key before the focused widget sees it. usada becomes true only when the
// command finishes and reports the key as handled; otherwise the event goes on its normal way.
bool TfrmControleMesa::eventFilter(QObject* objeto, QEvent* evento)
{
    if (evento->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(evento);
        bool usada = false;
        plat::ExecutarComando([&] { usada = FormKeyDown(k->key(), k->modifiers()); });
        if (usada)
            return true;
    }
    return plat::TDialogo::eventFilter(objeto, evento);
}

// ---- the command ----------------------------------------------------------------------------------------------------------

void ExecutarMapaMesas(QWidget* owner)
{
    // A restart makes the next map here, after the old one is gone: one map and one modal loop at a time.
    for (;;) {
        // Leaves the loop when the constructor raises EAbort, for example when access is refused,
        // so no empty map is shown.
        std::unique_ptr<TfrmControleMesa> mapa;
        try {
            mapa = std::make_unique<TfrmControleMesa>(owner, QStringLiteral("M"));
        } catch (const plat::EAbort&) {
            break;
        }
        frmControleMesa = mapa.get();
        // Without a window manager a maximise request is ignored: take the whole screen then.
        if (const QScreen* tela = QGuiApplication::primaryScreen())
            mapa->setGeometry(tela->availableGeometry());
        mapa->setWindowState(mapa->windowState() | Qt::WindowMaximized);
        plat::ExecModal(mapa.get());
        // Read before the form is destroyed on the next line; afterwards there is nothing left to
        // ask.
        const bool reiniciar = mapa->Reiniciar;
        mapa.reset();
        frmControleMesa = nullptr;
        if (!reiniciar)
            break;
    }
    // Cleared only after the last map. Between two rounds they must keep their contents, as
    // FormShow of the next map takes its selection from them.
    sMesaRetorno.clear();
    sModoRetorno.clear();
    sMesaReentrada.clear();
}
