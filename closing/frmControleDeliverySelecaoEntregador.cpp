/*
 * Lists the couriers and dispatches one order with the chosen one. The list read from the database
 * fills the grid row by row, so the grid's current row is also the index into qrEntregador when
 * the operator confirms. The dispatch comes first and the optional ticket after it, and Tag 1
 * reports success to the caller.
 */
#include "frmControleDeliverySelecaoEntregador.h"

#include "Delivery.h"
#include "Projeto.h"

#include <Mensagens.h>
#include <Sql.h>

#include <QCheckBox>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace delivery {

// Read again on each call, so a user who gained or lost the courier function shows up the next
// time a dialog opens. The result is empty when nobody qualifies.
QList<TEntregador> ListarEntregadores()
{
    plat::Consulta q;
    q.definirSQL(QStringLiteral("select usu_001, usu_002 from usuarios where sit_001 = 4 and b_funcao_entregador "
                                "order by usu_002"));
    q.abrir();
    QList<TEntregador> r;
    for (q.primeiro(); !q.fim(); q.proximo())
        r.append({q.inteiro(QStringLiteral("usu_001")), q.texto(QStringLiteral("usu_002"))});
    return r;
}

TfrmControleDeliverySelecaoEntregador::TfrmControleDeliverySelecaoEntregador(QWidget* sender, int id_venda_)
    : TfrmModelo(sender), id_venda(id_venda_)
{
    setObjectName(QStringLiteral("frmControleDeliverySelecaoEntregador"));
    setWindowTitle(QStringLiteral("Delivery - Seleção de Entregador"));
    DefinirTamanho(520, 380);
    auto* layout = new QVBoxLayout(pnPrincipal);
    grdEntregador = new QTableWidget(0, 2, pnPrincipal);
    grdEntregador->setObjectName(QStringLiteral("grdEntregador"));
    grdEntregador->setHorizontalHeaderLabels({QStringLiteral("Código"), QStringLiteral("Nome")});
    grdEntregador->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdEntregador->setSelectionMode(QAbstractItemView::SingleSelection);
    grdEntregador->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdEntregador->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    layout->addWidget(grdEntregador, 1);
    ckImprimirRecibo = new QCheckBox(QStringLiteral("Imprimir recibo de entrega"), pnPrincipal);
    ckImprimirRecibo->setObjectName(QStringLiteral("ckImprimirRecibo"));
    ckImprimirRecibo->setChecked(false);
    // Nothing to print with until the delivery ticket is installed.
    ckImprimirRecibo->setVisible(bool(ImpressaoReciboInstalada()));
    layout->addWidget(ckImprimirRecibo);
    btConfirma = NovoBotao(QStringLiteral("btConfirma"), QStringLiteral("Confirma"));
    btCancela = NovoBotao(QStringLiteral("btCancela"), QStringLiteral("Cancelar"));
    AdicionarBotao(btCancela);
    AdicionarBotao(btConfirma);
    connect(btConfirma, &QPushButton::clicked, this, [this] { plat::ExecutarComando([this] { btConfirmaClick(); }); });
    connect(btCancela, &QPushButton::clicked, this, [this] {
        Tag = 0;
        reject();
    });

    qrEntregador = ListarEntregadores();
    grdEntregador->setRowCount(int(qrEntregador.size()));
    // Row i must stay courier i, since the confirmation uses the row number as the index; sorting
    // the grid by itself would send the order with the wrong person.
    for (int i = 0; i < qrEntregador.size(); ++i) {
        grdEntregador->setItem(i, 0, new QTableWidgetItem(QString::number(qrEntregador.at(i).id_usuario)));
        grdEntregador->setItem(i, 1, new QTableWidgetItem(qrEntregador.at(i).nome));
    }
    // The first courier is preselected, so confirming without a choice sends the order with the
    // first name in the list.
    if (!qrEntregador.isEmpty())
        grdEntregador->selectRow(0);
}

void TfrmControleDeliverySelecaoEntregador::btConfirmaClick()
{
    const int linha = grdEntregador->currentRow();
    // Covers an empty list and a grid without a current row, which gives -1. The dialog stays open
    // for a choice.
    if (qrEntregador.isEmpty() || linha < 0 || linha >= qrEntregador.size()) {
        plat::MostrarMensagem(QStringLiteral("Atenção"), QStringLiteral("Não foi selecionado o entregador!"),
                              plat::Icone::Informacao);
        return;
    }
    // The dispatch can still be refused here because the order may have changed while the dialog
    // was open; nothing is printed in that case.
    if (!Despachar(Projeto.iEmp, id_venda, qrEntregador.at(linha).id_usuario)) {
        // Concluded or cancelled on another terminal: the desk reads its list again.
        plat::MostrarMensagem(QStringLiteral("Atenção"), MensagemSituacaoAlterada(), plat::Icone::Informacao);
        Tag = 0;
        reject();
        return;
    }
    // Printed only after the dispatch succeeded, so a refused order leaves no ticket with a
    // courier's name. The hook is tested again because calling an empty one would fail.
    if (ckImprimirRecibo->isChecked() && ImpressaoReciboInstalada())
        ImpressaoReciboInstalada()(this, id_venda, true, 1);
    Tag = 1;
    accept();
}

}  // namespace delivery
