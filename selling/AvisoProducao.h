#pragma once
// The line the order screens show while the orders they send wait and no terminal prints them
// (PedidosProducaoSemImpressao): looked at when the screen opens, after it sends an order and every
// 15 s, as the kitchen-order job runs. A line on the screen, not a message box: the waiter goes on
// working and sees it until someone prints the orders.
#include <QLabel>
#include <QTimer>

class TAvisoProducao : public QLabel {
public:
    explicit TAvisoProducao(QWidget* parent);

    // Shown or hidden by the database as it is now, for the logged-in company. A failed look (the
    // connection lost) hides the line and is written to the error log, once until a look succeeds;
    // inside a transaction nothing is looked at.
    void atualizar();

private:
    QTimer m_timer;
    bool m_erroRegistrado = false;
};
