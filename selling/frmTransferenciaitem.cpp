/*
 * Moves ticked lines from one table or comanda sale to another sale of the same kind. The
 * constructor reads the source, its lines and the possible destinations once; linhas and destinos
 * keep the order of the grid and the combo box, so positions on screen serve as indexes.
 * btConfirmarClick completes the groups of fractioned items, gathers the line numbers and leaves
 * the change to TransferirItens. Its result decides whether the form confirms, stays open for
 * another choice or closes without a result.
 */
#include "frmTransferenciaitem.h"

#include "JuntarTransferir.h"
#include "Projeto.h"
#include "Utilitarios.h"

#include <Abortar.h>
#include <Mensagens.h>
#include <Sql.h>

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QTableWidget>
#include <QVBoxLayout>

using plat::Conexao;
using plat::Consulta;

namespace {
const QString cAtencao = QStringLiteral("Atenção");
}

// The three queries run in a fixed order, because the type read from the source sale decides which
// destinations the last one looks for. Nothing is read again while the form is open.
TfrmTransferenciaitem::TfrmTransferenciaitem(QWidget* sender, int id_venda) : TfrmModelo(sender), id_venda_origem(id_venda)
{
    setObjectName(QStringLiteral("frmTransferenciaitem"));
    setWindowTitle(QStringLiteral("Transferência de itens"));
    DefinirTamanho(700, 460);

    auto* layout = new QVBoxLayout(pnPrincipal);
    auto* grupo = new QGroupBox(QStringLiteral("Mesa destino"), pnPrincipal);
    grupo->setObjectName(QStringLiteral("gbDestino"));
    auto* lg = new QHBoxLayout(grupo);
    lbDestino = new QLabel(QStringLiteral("Mesa"), grupo);
    cbDestino = new QComboBox(grupo);
    cbDestino->setObjectName(QStringLiteral("cbDestino"));
    lg->addWidget(lbDestino);
    lg->addWidget(cbDestino, 1);
    layout->addWidget(grupo);
    grdItens = new QTableWidget(0, 5, pnPrincipal);
    grdItens->setObjectName(QStringLiteral("grdItens"));
    grdItens->setHorizontalHeaderLabels({QString(), QStringLiteral("Descrição do produto"), QStringLiteral("Quantidade"),
                                         QStringLiteral("Valor Unitário"), QStringLiteral("Valor Total")});
    grdItens->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdItens->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdItens->verticalHeader()->setVisible(false);
    grdItens->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    layout->addWidget(grdItens, 1);

    btCancelar = NovoBotao(QStringLiteral("btCancelar"), QStringLiteral("Cancelar"));
    btConfirmar = NovoBotao(QStringLiteral("btConfirmar"), QStringLiteral("Confirmar"));
    connect(btConfirmar, &QPushButton::clicked, this, [this] { plat::ExecutarComando([this] { btConfirmarClick(); }); });
    connect(btCancelar, &QPushButton::clicked, this, [this] { btCancelarClick(); });

    {
        Consulta q(Conexao::ouPrincipal(nullptr));
        // The description is used in the confirmation question. A type M sale takes mes_002 of its
        // table, or an empty text when there is none; any other takes its ven_026, so 12 gives
        // "COMANDA 12".
        q.definirSQL(QStringLiteral(
            "select v.ven_024, case when v.ven_024 = 'M' then coalesce(m.mes_002, '') "
            "                       else 'COMANDA ' || coalesce(v.ven_026::text, '') end as descricao "
            "  from venda v left join mesa m on m.emp_001 = v.emp_001 and m.mes_001 = v.ven_025 "
            " where v.ven_001 = :venda and v.emp_001 = :emp"));
        q.parametro(QStringLiteral("venda"), id_venda);
        q.parametro(QStringLiteral("emp"), Projeto.iEmp);
        q.abrir();
        if (!q.vazia()) {
            tipo_venda = q.texto(QStringLiteral("ven_024"));
            descricaoOrigem = q.texto(QStringLiteral("descricao"));
        }
    }
    {
        Consulta q(Conexao::ouPrincipal(nullptr));
        // Only lines with sit_001 4 are offered. The left join keeps a line whose product row is
        // missing, with an empty description, and a null item_fracionado becomes 0, the value
        // SelecionaFracionados treats as belonging to no group.
        q.definirSQL(QStringLiteral(
            "select i.ite_001, i.mat_001, coalesce(p.mat_003, '') as descricao, i.ite_002, i.ite_003, i.ite_005, "
            "       coalesce(i.item_fracionado, 0) as item_fracionado "
            "  from vendaitem i left join materiais p on p.emp_001 = i.emp_001 and p.mat_001 = i.mat_001 "
            " where i.ven_001 = :venda and i.emp_001 = :emp and i.sit_001 = 4 order by i.ite_001"));
        q.parametro(QStringLiteral("venda"), id_venda);
        q.parametro(QStringLiteral("emp"), Projeto.iEmp);
        q.abrir();
        for (; !q.fim(); q.proximo())
            linhas.append({q.inteiro(QStringLiteral("ite_001")), q.inteiro(QStringLiteral("mat_001")),
                           q.texto(QStringLiteral("descricao")), q.decimal(QStringLiteral("ite_002")),
                           q.decimal(QStringLiteral("ite_003")), q.decimal(QStringLiteral("ite_005")),
                           q.inteiro(QStringLiteral("item_fracionado"))});
    }
    const bool mesa = tipo_venda == QLatin1String("M");
    {
        Consulta q(Conexao::ouPrincipal(nullptr));
        // Both forms offer sales of the same company in status 8 and leave out the source, so a
        // sale cannot be transferred onto itself. For tables the label joins number and name: 5
        // and "Varanda" give "5 Varanda", and trim leaves just "5" when the name is null. The
        // inner join drops a sale whose table row does not exist.
        q.definirSQL(mesa ? QStringLiteral(
                                "select v.ven_001, trim(coalesce(m.mes_003::text, '') || ' ' || coalesce(m.mes_002, '')) as descricao "
                                "  from venda v join mesa m on m.emp_001 = v.emp_001 and m.mes_001 = v.ven_025 "
                                " where v.emp_001 = :emp and v.sit_001 = 8 and v.ven_024 = 'M' and v.ven_001 <> :venda "
                                " order by m.mes_003")
                          : QStringLiteral(
                                "select v.ven_001, 'COMANDA ' || coalesce(v.ven_026::text, '') as descricao from venda v "
                                " where v.emp_001 = :emp and v.sit_001 = 8 and v.ven_024 = 'C' and v.ven_001 <> :venda "
                                " order by v.ven_026"));
        q.parametro(QStringLiteral("emp"), Projeto.iEmp);
        q.parametro(QStringLiteral("venda"), id_venda);
        q.abrir();
        for (; !q.fim(); q.proximo())
            destinos.append({q.inteiro(QStringLiteral("ven_001")), q.texto(QStringLiteral("descricao"))});
    }
    // The widgets were built with the wording for tables, so only the comanda case has to change
    // it.
    if (!mesa) {
        grupo->setTitle(QStringLiteral("Comanda destino"));
        lbDestino->setText(QStringLiteral("Comanda"));
    }
    for (const TVendaDestino& d : std::as_const(destinos))
        cbDestino->addItem(d.descricao, d.id_venda);
    // A combo box selects its first entry as soon as one is added. Undoing that forces the cashier
    // to pick a destination, which btConfirmarClick checks.
    cbDestino->setCurrentIndex(-1);

    grdItens->setRowCount(int(linhas.size()));
    for (int i = 0; i < linhas.size(); ++i) {
        const TLinhaTransferencia& l = linhas.at(i);
        auto* marca = new QTableWidgetItem;
        // The flag makes the box tickable although editing is switched off for the grid. Only
        // these ticks decide what is transferred; highlighting a row has no effect.
        marca->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        marca->setCheckState(Qt::Unchecked);
        grdItens->setItem(i, 0, marca);
        grdItens->setItem(i, 1, new QTableWidgetItem(l.descricao));
        const QStringList valores = {l.quantidade.paraTextoBrasil(3), l.valor_unitario.paraTextoBrasil(2),
                                     l.valor_total.paraTextoBrasil(2)};
        for (int c = 0; c < valores.size(); ++c) {
            // Quantity, unit price and total go to columns 2 to 4, after the tick and the
            // description.
            auto* it = new QTableWidgetItem(valores.at(c));
            it->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            grdItens->setItem(i, 2 + c, it);
        }
    }
}

// A row outside the grid has no item and is ignored; Marcado answers false for it.
void TfrmTransferenciaitem::Marcar(int linha, bool marcado)
{
    if (QTableWidgetItem* it = grdItens->item(linha, 0))
        it->setCheckState(marcado ? Qt::Checked : Qt::Unchecked);
}

bool TfrmTransferenciaitem::Marcado(int linha) const
{
    const QTableWidgetItem* it = grdItens->item(linha, 0);
    return it && it->checkState() == Qt::Checked;
}

void TfrmTransferenciaitem::SelecionarDestino(int indice)
{
    cbDestino->setCurrentIndex(indice);
}

// Ticks every line that shares a nonzero item_fracionado with a ticked one, so the parts of a
// group move together. With groups 0, 3, 3, 0 and only the second line ticked, the set is {3} and
// the third line is ticked too, while the lines with 0 stay as they were. Two passes are needed
// because a part may stand above the line that was ticked.
void TfrmTransferenciaitem::SelecionaFracionados()
{
    QSet<int> grupos;
    for (int i = 0; i < linhas.size(); ++i)
        if (Marcado(i) && linhas.at(i).item_fracionado != 0)
            grupos.insert(linhas.at(i).item_fracionado);
    for (int i = 0; i < linhas.size(); ++i)
        if (grupos.contains(linhas.at(i).item_fracionado))
            Marcar(i, true);
}

void TfrmTransferenciaitem::btConfirmarClick()
{
    const int d = cbDestino->currentIndex();
    // Nothing chosen gives -1. The form stays open so the destination can still be selected.
    if (d < 0 || d >= destinos.size()) {
        plat::MostrarMensagem(cAtencao, QStringLiteral("Selecione a mesa de destino!"), plat::Icone::Aviso);
        return;
    }
    const TVendaDestino destino = destinos.at(d);
    // Answering no returns to the form with the ticks unchanged, since groups are completed only
    // after this question.
    if (!plat::PerguntarSimNao(cAtencao, QStringLiteral("Deseja mesmo transferir os itens selecionados da ")
                                             + descricaoOrigem + QStringLiteral(" para a ") + destino.descricao
                                             + QStringLiteral("?")))
        return;
    // Must run before the list is built, or a group with only some parts ticked would be sent
    // incomplete. The added ticks remain visible if the transfer is refused.
    SelecionaFracionados();
    QList<int> itens;
    for (int i = 0; i < linhas.size(); ++i)
        if (Marcado(i))
            itens.append(linhas.at(i).nro_item);
    // Passed to TransferirItens to receive the amount that the message for AntecipadoInsuficiente
    // shows.
    plat::Decimal antecipado;
    const TResultadoMesa r = TransferirItens(*Conexao::ouPrincipal(nullptr), Projeto.iEmp, id_venda_origem,
                                             destino.id_venda, itens, NomeComputador(), antecipado);
    switch (r) {
    case TResultadoMesa::Feito:
        // Set only when the transfer was done, so the caller gets a destination together with a
        // confirmed form.
        id_venda_destino = destino.id_venda;
        Confirmar();
        return;
    // This refusal and the next keep the form open with its ticks, so the cashier can change the
    // selection or try again.
    case TResultadoMesa::AntecipadoInsuficiente:
        plat::MostrarMensagem(cAtencao, MensagemAntecipadoInsuficiente(antecipado), plat::Icone::Aviso);
        return;
    case TResultadoMesa::ItensEmImpressao:
        plat::MostrarMensagem(cAtencao, MensagemItensEmImpressao(), plat::Icone::Aviso);
        return;
    // Any other result means the sales no longer match what the constructor read. The lists on
    // screen are of no more use, so the form closes with Tag 0 and must be opened again to get
    // fresh ones.
    default:
        plat::MostrarMensagem(cAtencao, MensagemVendaAlterada(), plat::Icone::Aviso);
        Tag = 0;
        reject();
        return;
    }
}

void TfrmTransferenciaitem::btCancelarClick()
{
    Tag = 0;
    reject();
}
