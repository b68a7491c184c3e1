/*
 * Reads the company's other sales in situation 8 that share the main sale's type, lets the user
 * tick some of them and hands their ids to JuntarVendas. The constructor does all the reading,
 * once, into vendas, and fills grdVendas in the same order, so a row number is also a position in
 * vendas. Confirming turns the ticked rows back into sale ids, asks the user, and then the
 * returned TResultadoMesa decides whether the dialog closes as done, stays open for another try or
 * closes without a result.
 */
#include "frmControleMesaJuntar.h"

#include "JuntarTransferir.h"
#include "Projeto.h"
#include "Utilitarios.h"

#include <Abortar.h>
#include <Mensagens.h>
#include <Sql.h>

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

using plat::Conexao;
using plat::Consulta;

namespace {
const QString cAtencao = QStringLiteral("Atenção");
}

// Builds the window first and looks for candidates afterwards. With none to offer it ends in
// Abort, so a caller only goes on to show the dialog when at least one row exists.
TfrmControleMesaJuntar::TfrmControleMesaJuntar(QWidget* sender, int id_venda_, const QString& tipo_venda_,
                                               const QString& descricao_mesa_comanda, const plat::Decimal& valor)
    : TfrmModelo(sender), id_venda(id_venda_), tipo_venda(tipo_venda_), descricao(descricao_mesa_comanda)
{
    setObjectName(QStringLiteral("frmControleMesaJuntar"));
    setWindowTitle(QStringLiteral("Juntar Mesas / Comandas"));
    DefinirTamanho(640, 420);
    // Only the captions and messages depend on this flag. The query filters by tipo_venda itself,
    // so a value other than "M" gets the tab wording and lists sales of exactly that value.
    const bool mesa = tipo_venda == QLatin1String("M");

    auto* layout = new QVBoxLayout(pnPrincipal);
    auto* principal = new QGroupBox(mesa ? QStringLiteral("Mesa Principal") : QStringLiteral("Comanda Principal"),
                                    pnPrincipal);
    auto* lp = new QHBoxLayout(principal);
    lp->addWidget(new QLabel(mesa ? QStringLiteral("Mesa") : QStringLiteral("Comanda"), principal));
    lbPrincipal = new QLabel(descricao, principal);
    lbValor = new QLabel(QStringLiteral("R$ ") + valor.paraTextoBrasil(2), principal);
    lp->addWidget(lbPrincipal, 1);
    lp->addWidget(lbValor);
    layout->addWidget(principal);
    auto* juntar = new QGroupBox(mesa ? QStringLiteral("Mesas a juntar") : QStringLiteral("Comandas a juntar"),
                                 pnPrincipal);
    auto* lj = new QVBoxLayout(juntar);
    grdVendas = new QTableWidget(0, 5, juntar);
    grdVendas->setObjectName(QStringLiteral("grdVendas"));
    grdVendas->setHorizontalHeaderLabels({QString(), mesa ? QStringLiteral("Mesa") : QStringLiteral("Comanda"),
                                          QStringLiteral("Nº Venda"), QStringLiteral("Abertura"),
                                          QStringLiteral("Valor")});
    grdVendas->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdVendas->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdVendas->verticalHeader()->setVisible(false);
    grdVendas->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    lj->addWidget(grdVendas);
    layout->addWidget(juntar, 1);

    btCancelar = NovoBotao(QStringLiteral("btCancelar"), QStringLiteral("Cancelar"));
    btConfirma = NovoBotao(QStringLiteral("btConfirma"), QStringLiteral("Confirma"));
    connect(btConfirma, &QPushButton::clicked, this, [this] { plat::ExecutarComando([this] { btConfirmaClick(); }); });
    connect(btCancelar, &QPushButton::clicked, this, [this] { btCancelarClick(); });

    Consulta q(Conexao::ouPrincipal(nullptr));
    // The left join keeps sales that have no table row, as tabs may. Each part of the description
    // is coalesced because joining text with a null gives null in SQL: ven_026 = 12 with a null
    // ven_027 still gives "COMANDA 12", the trim removing the trailing space. Where mes_003 is
    // null for the whole list, ven_026 alone sets the order.
    q.definirSQL(QStringLiteral(
        "select v.ven_001, "
        "       case when v.ven_024 = 'M' then trim(coalesce(m.mes_002, '') || ' ' || coalesce(v.ven_027, '')) "
        "            else trim('COMANDA ' || coalesce(v.ven_026::text, '') || ' ' || coalesce(v.ven_027, '')) end as descricao, "
        "       coalesce(v.ven_029, -1) as nro_venda, v.dat_001_1, coalesce(v.ven_009, 0.00) as valor "
        "  from venda v left join mesa m on m.emp_001 = v.emp_001 and m.mes_001 = v.ven_025 "
        " where v.emp_001 = :emp and v.sit_001 = 8 and v.ven_024 = :tipo and v.ven_001 <> :venda "
        " order by m.mes_003, v.ven_026"));
    q.parametro(QStringLiteral("emp"), Projeto.iEmp);
    q.parametro(QStringLiteral("tipo"), tipo_venda);
    q.parametro(QStringLiteral("venda"), id_venda);
    q.abrir();
    for (; !q.fim(); q.proximo())
        vendas.append({q.inteiro(QStringLiteral("ven_001")), q.texto(QStringLiteral("descricao")),
                       q.inteiro(QStringLiteral("nro_venda")), q.dataHora(QStringLiteral("dat_001_1")),
                       q.decimal(QStringLiteral("valor"))});
    // The message is shown before Abort because Abort itself is silent; without it the user would
    // see nothing happen.
    if (vendas.isEmpty()) {
        plat::MostrarMensagem(cAtencao,
                              (mesa ? QStringLiteral("Não existem mesas em aberto para juntar à ")
                                    : QStringLiteral("Não existem comandas em aberto para juntar à "))
                                  + descricao,
                              plat::Icone::Aviso);
        plat::Abort();
    }
    grdVendas->setRowCount(int(vendas.size()));
    // Row i must stay equal to position i of vendas, since btConfirmaClick maps ticks to sales by
    // index alone. Sorting the grid or removing rows without doing the same to the list would join
    // the wrong sales.
    for (int i = 0; i < vendas.size(); ++i) {
        const TVendaJuntar& v = vendas.at(i);
        auto* marca = new QTableWidgetItem;
        // The tick still works although the grid has no edit triggers, because Qt handles check
        // boxes apart from cell editors. Leaving out the selectable flag keeps this cell out of
        // the row selection, which plays no part in the choice anyway.
        marca->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        marca->setCheckState(Qt::Unchecked);
        grdVendas->setItem(i, 0, marca);
        grdVendas->setItem(i, 1, new QTableWidgetItem(v.descricao));
        grdVendas->setItem(i, 2, new QTableWidgetItem(QString::number(v.nro_venda)));
        grdVendas->setItem(i, 3, new QTableWidgetItem(v.abertura.toString(QStringLiteral("dd/MM/yyyy HH:mm"))));
        auto* valorItem = new QTableWidgetItem(v.valor.paraTextoBrasil(2));
        valorItem->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grdVendas->setItem(i, 4, valorItem);
    }
}

// A row outside the grid has no item, so the call is then ignored.
void TfrmControleMesaJuntar::Marcar(int linha, bool marcado)
{
    if (QTableWidgetItem* it = grdVendas->item(linha, 0))
        it->setCheckState(marcado ? Qt::Checked : Qt::Unchecked);
}

// Returns false for a row that does not exist, so callers need no range check of their own.
bool TfrmControleMesaJuntar::Marcado(int linha) const
{
    const QTableWidgetItem* it = grdVendas->item(linha, 0);
    return it && it->checkState() == Qt::Checked;
}

// Collects the ticked sales, asks for confirmation and runs the join. Returning without closing
// keeps the ticks, so the user can change the choice or confirm again.
void TfrmControleMesaJuntar::btConfirmaClick()
{
    QList<int> juntar;
    for (int i = 0; i < vendas.size(); ++i)
        if (Marcado(i))
            juntar.append(vendas.at(i).id_venda);
    if (juntar.isEmpty()) {
        plat::MostrarMensagem(cAtencao, QStringLiteral("Nenhum item selecionado!"), plat::Icone::Aviso);
        return;
    }
    if (!plat::PerguntarSimNao(cAtencao, QStringLiteral("Deseja mesmo juntar as vendas selecionadas à ") + descricao
                                             + QStringLiteral("?")))
        return;
    // The ids come from the list read when the dialog was created, so a sale may have changed
    // since then. The outcome of JuntarVendas is therefore what counts, not what the grid shows.
    const TResultadoMesa r =
        JuntarVendas(*Conexao::ouPrincipal(nullptr), Projeto.iEmp, id_venda, tipo_venda, juntar, NomeComputador());
    if (r == TResultadoMesa::Feito) {
        Confirmar();
        return;
    }
    if (r == TResultadoMesa::ItensEmImpressao) {
        // The order prints in a moment; the same choice can be confirmed again then.
        plat::MostrarMensagem(cAtencao, MensagemItensEmImpressao(), plat::Icone::Aviso);
        return;
    }
    // Like items still being printed, a pending document leaves the dialog open with its ticks
    // kept.
    if (r == TResultadoMesa::DocumentoPendente) {
        plat::MostrarMensagem(cAtencao, MensagemDocumentoPendente(), plat::Icone::Aviso);
        return;
    }
    // Every remaining result ends here. The candidates are read only in the constructor, so the
    // dialog closes with Tag 0 instead of offering an outdated list; opening it again reads a new
    // one.
    plat::MostrarMensagem(cAtencao, MensagemVendaAlterada(), plat::Icone::Aviso);
    Tag = 0;
    reject();
}

void TfrmControleMesaJuntar::btCancelarClick()
{
    Tag = 0;
    reject();
}
