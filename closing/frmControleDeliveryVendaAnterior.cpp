/*
 * Lets the operator tick items from a customer's earlier orders and hands the ticked ones over in
 * two lists. The constructor loads the items and builds one grid row for each, in the same order,
 * so row numbers double as indexes into qrVendasCliente. Confirming gathers the ticks into the
 * lists and sets Tag 1; the copying itself is left to the caller, who reads the lists after the
 * dialog closes.
 */
#include "frmControleDeliveryVendaAnterior.h"

#include "Projeto.h"

#include <Abortar.h>
#include <Mensagens.h>

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace delivery {

TfrmControleDeliveryVendaAnterior::TfrmControleDeliveryVendaAnterior(QWidget* sender, int id_cliente, int id_venda_atual)
    : TfrmModelo(sender)
{
    // Loaded before any widget is built, so a customer without earlier orders is refused at once.
    // The label below also needs a first item to take the customer's name from.
    qrVendasCliente = ItensVendasAnteriores(Projeto.iEmp, id_cliente, id_venda_atual);
    if (qrVendasCliente.isEmpty()) {
        plat::MostrarMensagem(QStringLiteral("Atenção"), QStringLiteral("Não existem vendas anteriores para este cliente!"),
                              plat::Icone::Informacao);
        plat::Abort();
    }
    setObjectName(QStringLiteral("frmControleDeliveryVendaAnterior"));
    setWindowTitle(QStringLiteral("Vendas anteriores"));
    DefinirTamanho(900, 520);
    auto* layout = new QVBoxLayout(pnPrincipal);
    lbCliente = new QLabel(qrVendasCliente.first().nome_cliente, pnPrincipal);
    lbCliente->setObjectName(QStringLiteral("lbCliente"));
    layout->addWidget(lbCliente);
    // The first title is blank for the tick column; the other nine must keep the order of the
    // values in celulas, which are placed by position.
    const QStringList titulos = {QString(), QStringLiteral("Venda"), QStringLiteral("Produto"), QStringLiteral("Tamanho"),
                                 QStringLiteral("Quantidade"), QStringLiteral("Vl. Unit."), QStringLiteral("Acréscimo"),
                                 QStringLiteral("Valor Total"), QStringLiteral("Observações"), QStringLiteral("It. Fracionado")};
    grdItens = new QTableWidget(int(qrVendasCliente.size()), int(titulos.size()), pnPrincipal);
    grdItens->setObjectName(QStringLiteral("grdItens"));
    grdItens->setHorizontalHeaderLabels(titulos);
    grdItens->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdItens->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    for (int i = 0; i < qrVendasCliente.size(); ++i) {
        const TItemAnterior& it = qrVendasCliente.at(i);
        auto* marca = new QTableWidgetItem();
        // The tick cell can be checked but not selected. Selecting a row therefore does not tick
        // it, and only ticks count at the confirmation.
        marca->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
        marca->setCheckState(Qt::Unchecked);
        grdItens->setItem(i, 0, marca);
        // Quantities show three decimals and money two. An item_fracionado of 0 shows as an empty
        // cell, not as a zero.
        const QStringList celulas = {it.desc_venda, it.descricao_item, it.desc_tamanho, it.qtdevenda.paraTextoBrasil(3),
                                     it.vlrvenda.paraTextoBrasil(2), it.acrescimo.paraTextoBrasil(2),
                                     it.valor_total.paraTextoBrasil(2), it.observacao,
                                     it.item_fracionado > 0 ? QString::number(it.item_fracionado) : QString()};
        for (int c = 0; c < celulas.size(); ++c) {
            auto* cel = new QTableWidgetItem(celulas.at(c));
            cel->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            // Shifted by one because column 0 holds the tick: celulas 0 goes to column 1 and
            // celulas 8 to column 9.
            grdItens->setItem(i, c + 1, cel);
        }
    }
    layout->addWidget(grdItens, 1);
    btConfirma = NovoBotao(QStringLiteral("btConfirma"), QStringLiteral("Confirma"));
    btCancela = NovoBotao(QStringLiteral("btCancela"), QStringLiteral("Cancelar"));
    AdicionarBotao(btCancela);
    AdicionarBotao(btConfirma);
    connect(btConfirma, &QPushButton::clicked, this, [this] { plat::ExecutarComando([this] { btConfirmaClick(); }); });
    connect(btCancela, &QPushButton::clicked, this, [this] {
        Tag = 0;
        reject();
    });
}

// A row outside the grid has no item and is ignored.
void TfrmControleDeliveryVendaAnterior::Marcar(int linha, bool marcado)
{
    if (QTableWidgetItem* it = grdItens->item(linha, 0))
        it->setCheckState(marcado ? Qt::Checked : Qt::Unchecked);
}

// Rebuilds both lists from the ticks as they are now. They are emptied first, so calling it twice
// does not double the items.
void TfrmControleDeliveryVendaAnterior::SelecionaRegistros()
{
    ItensSelecionados.clear();
    ItensSelecionadosFracionados.clear();
    for (int i = 0; i < qrVendasCliente.size(); ++i) {
        const QTableWidgetItem* marca = grdItens->item(i, 0);
        if (!marca || marca->checkState() != Qt::Checked)
            continue;
        const TItemAnterior& it = qrVendasCliente.at(i);
        // Items with an item_fracionado go to their own list and the rest to the plain one: ticked
        // rows with 0, 2 and 2 give one plain item and two fractioned ones.
        const ItemVenda iv{it.id_venda, it.nro_item, it.item_fracionado, it.possui_opcional};
        (it.item_fracionado != 0 ? ItensSelecionadosFracionados : ItensSelecionados).append(iv);
    }
}

void TfrmControleDeliveryVendaAnterior::btConfirmaClick()
{
    SelecionaRegistros();
    // Either list alone is enough to go on; with both empty the dialog stays open.
    if (ItensSelecionados.isEmpty() && ItensSelecionadosFracionados.isEmpty()) {
        plat::MostrarMensagem(QStringLiteral("Atenção"), QStringLiteral("Nenhum item selecionado!"), plat::Icone::Informacao);
        return;
    }
    Tag = 1;
    accept();
}

}  // namespace delivery
