#pragma once
// "Vendas anteriores": the items of the customer's earlier delivery orders, grouped by order, newest
// first; the operator ticks items and the editor copies them into the current order.
#include "Delivery.h"

#include <frmModelo.h>

#include <QList>

class QLabel;
class QPushButton;
class QTableWidget;

namespace delivery {

class TfrmControleDeliveryVendaAnterior : public TfrmModelo {
    Q_OBJECT
public:
    // Refuses (message, silent abort) when the customer has no earlier delivery order.
    TfrmControleDeliveryVendaAnterior(QWidget* sender, int id_cliente, int id_venda_atual);

    QList<TItemAnterior> qrVendasCliente;
    QList<ItemVenda> ItensSelecionados;
    QList<ItemVenda> ItensSelecionadosFracionados;

    QLabel* lbCliente = nullptr;
    QTableWidget* grdItens = nullptr;  // column 0 is the tick box
    QPushButton* btConfirma = nullptr;
    QPushButton* btCancela = nullptr;

    // Ticks or unticks the row.
    void Marcar(int linha, bool marcado);
    void SelecionaRegistros();
    void btConfirmaClick();
};

}  // namespace delivery
