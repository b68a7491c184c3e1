#pragma once
// "Delivery - Seleção de Entregador": sends an order out with a courier, recording the departure time
// and putting it in transit, optionally printing the delivery ticket with the courier.
#include <frmModelo.h>

#include <QList>
#include <QString>

class QCheckBox;
class QPushButton;
class QTableWidget;

namespace delivery {

// A courier: an active user with the courier function.
struct TEntregador {
    int id_usuario = 0;
    QString nome;
};
// The couriers, by name (users have no company).
QList<TEntregador> ListarEntregadores();

class TfrmControleDeliverySelecaoEntregador : public TfrmModelo {
    Q_OBJECT
public:
    TfrmControleDeliverySelecaoEntregador(QWidget* sender, int id_venda);

    int id_venda = 0;
    QList<TEntregador> qrEntregador;

    QTableWidget* grdEntregador = nullptr;
    QCheckBox* ckImprimirRecibo = nullptr;  // "Imprimir recibo de entrega"
    QPushButton* btConfirma = nullptr;
    QPushButton* btCancela = nullptr;

    // The dispatch; Tag 1 and closed when done. An order no longer open changes nothing: message, closed.
    void btConfirmaClick();
};

}  // namespace delivery
