#pragma once
// "Delivery - Fechamento": the closing screen's twin for delivery orders and pre-orders. It keeps the
// closing screen's payment lines, checks and closing transaction, with the delivery's differences:
// the fee is the order's, there is no service charge or couvert, and it runs in two modes.
// Registering (the editor's "Confirmar", the finishing's "Alterar forma de pagamento") stores the
// payment lines as the order's registered payments and sends the order to the kitchen; concluding
// (the finishing's "Confirma") writes the closing, issues the fiscal document and closes the order.
// Advance payments taken with a cash entry (the advance-payment dialogs) are lines that cannot be
// deleted and link their own cash entry at the conclusion; every other line gets one.
#include "DadosCupom.h"
#include "frmControleMesaFechamento.h"

#include <QString>
#include <functional>

namespace delivery {

class TfrmControleDeliveryFechamento : public fechamento::TfrmControleMesaFechamento {
    Q_OBJECT
public:
    // Refuses (message, silent abort) without an open cash register or without items.
    TfrmControleDeliveryFechamento(QWidget* Sender, int id_venda, bool concluir_venda);

    bool venda_concluida = false;
    int id_entregador = 0;
    QString nome_entregador;
    plat::Decimal valor_tx_delivery;  // the order's fee (ven_008)
    bool imprimir_cozinha = true;     // not CKNAOIMPRIMIRCOZINHADELIVERY
    bool bImprimeCupomFechamento = false;
    bool cede_troco_entregador = false;
    QString sMensagemCupomDelivery;   // EDMENSAGEMCUPOMDELIVERY

    // "Confirma" in the current mode; Tag 1 and closed when done.
    void ConfirmarDelivery();
    // Registering: one transaction under the order-row lock, the kitchen marking included; false
    // (nothing written) when the order is no longer 0, 6, 8 or 19.
    bool GravaPagamentos();

    // Where the ticket goes: the POS printer of the role "DELIVERY" when CXMODOIMPDELIVERY is 1,
    // else the graphic template on the printer CAMIMPDELIVERY names.
    bool impressora_modo_pos_delivery = false;
    QString sCamImpDelivery;
    bool bTaxaAdicional = false;  // TAXAADICIONAL: the items carry the service charge
    bool suprimir_cabecalho_rodape_cupom = false;

    // The delivery ticket of the order with the current payment lines, numero_vias copies (0 prints
    // nothing); the courier's name with com_entregador. A printer that fails is told, and the caller
    // goes on.
    void ImprimirRelatorio(bool com_entregador, int numero_vias);
    // The ticket's graphic template with the order as it is now.
    plat::TRelatorio RelatorioDelivery(bool com_entregador);

protected:
    // The route is always offered, without a copies question; an order another terminal moved on
    // is told as such.
    bool EscolheRota(QString& rota, int& vias) override;
    void VendaAlterada(const fechamento::TResultadoFechamento& r) override;
    // After an earlier conclusion's records were undone: the order read again as this screen reads it.
    void RecarregaVenda(QList<fechamento::TItemFechamento>& itens) override;

private:
    // The order's own figures over the sale's header: the items' total, the fee, the courier, the
    // opening, its name on the screen; with `desconto_do_pedido` the discount it has stored.
    void lerCabecalhoDelivery(bool desconto_do_pedido);
    // The order's payments as lines: every active one (with `so_antecipados`, only those taken with
    // a cash entry, added to the lines there are).
    void carregarPagamentosDelivery(bool so_antecipados);
    void abrirDadosDelivery(fechamento::TDadosCupom& d, bool& b_taxa_entrega);
    // What follows a conclusion: the ticket, the change to the courier, the drawer, Tag 1.
    void finalizaDelivery(const fechamento::TResultadoFechamento& r);
};

// Installs the delivery closing's ticket and registration as the editor, desk and dispatch use them.
void LigarFechamentoDelivery();

}  // namespace delivery
