#pragma once
// "Controle Delivery - Finalizar": concludes a delivered order. It shows what is still to be received
// from the hidden delivery closing screen, lets the operator change the payment or the courier, and
// concludes the sale through that screen; the delivery time is recorded after it.
#include "frmControleDeliverySelecaoEntregador.h"

#include <frmModelo.h>

#include <QDateTime>
#include <QList>
#include <QString>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace delivery {

class TfrmControleDeliveryFechamento;

class TfrmControleDeliveryFinaliza : public TfrmModelo {
    Q_OBJECT
public:
    // Refuses (message, silent abort) without an open cash register or without a sale.
    TfrmControleDeliveryFinaliza(QWidget* sender, int id_venda);
    ~TfrmControleDeliveryFinaliza() override;

    int id_venda = 0;
    std::unique_ptr<TfrmControleDeliveryFechamento> frmFechamento;
    QList<TEntregador> qrEntregador;
    bool b_taxa_entrega = true;
    QDateTime data_saida;

    QLabel* lbTroco = nullptr;
    QLabel* lbAdiantamento = nullptr;
    QLabel* lbTotalReceber = nullptr;
    QLabel* lbEntregador = nullptr;
    QLabel* lbDataSaida = nullptr;  // the departure, dd/mm/yyyy and hh:nn
    QLabel* lbHoraSaida = nullptr;
    QComboBox* cbEntregador = nullptr;  // "Alterar entregador:", the first entry empty
    QLineEdit* edObservacao = nullptr;
    QPushButton* btAlterarPagamento = nullptr;
    QPushButton* btConfirma = nullptr;
    QPushButton* btCancela = nullptr;

    // The courier chosen (0 when none).
    int EntregadorSelecionado() const;
    void MostrarValores();
    void btAlterarPagamentoClick();
    void btConfirmaClick();

private:
    void gravarDialogo();
};

}  // namespace delivery
