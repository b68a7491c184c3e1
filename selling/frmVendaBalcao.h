#pragma once
// The keyboard counter sale: one sale of type "B" at a time, kept in the database from its first
// moment, items entered by code, quantity "*" code, weighed-item barcode or the scale, parked and
// resumed, with its customer, cancelled, and handed to the closing screen. The sale road itself is in
// VendaBalcao.h, and what it shares with the touch counter (frmVendaBalcaoTouch.h) is TelaBalcao.h;
// this screen holds the widgets and asks the questions, never inside a transaction.
#include "BuscaProduto.h"
#include "TelaBalcao.h"

#include <frmBuscaRegistro.h>
#include <frmControleMesaItensAcoes.h>

#include <optional>

class QAction;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace apoio {
class TTeclasJanela;
}

class TfrmVendaBalcao : public TTelaBalcao {
    Q_OBJECT
public:
    // Refuses (message, silent abort) without the counter right, without an open cash register, or
    // with scale settings the scale cannot take. Continues the terminal's open sale, if any.
    explicit TfrmVendaBalcao(QWidget* Sender);
    ~TfrmVendaBalcao() override;

    std::optional<buscaproduto::TProdutoBusca> qrBuscaItem;

    QLineEdit* edCodProduto;
    QLineEdit* edQuantidade;
    QLineEdit* edValor;
    QLineEdit* edObservacaoItem;
    QLabel* lbDescricao;
    QLabel* lbValorItem;
    QLabel* lbNroVenda;
    QLabel* lbTotal;
    QLabel* lbCliente;
    QLabel* lbCPF;
    QLabel* lbVendedor;
    QTreeWidget* grdItens;

    QAction* acAberturaVenda;
    QAction* acPesquisarItem;
    QAction* acCancelaItem;
    QAction* acAbreBuscaCliente;
    QAction* acFecharVenda;
    QAction* acConsultarProduto;
    QAction* acCancelarVenda;
    QAction* acInsereProdutoFracionado;
    QAction* acDescontoItem;
    QAction* acObservacaoItem;
    QAction* acOpcionaisItem;
    QAction* acAbreGaveta;
    QAction* acPdv;
    QAction* acDelivery;
    QAction* acMenu;

    // Action handlers, callable by tests.
    void edCodProdutoExit();
    void AdicionarItem();  // Enter in the note field
    bool acPesquisarItemExecute();
    void acConsultarProdutoExecute();
    void acPdvExecute();   // a parked sale resumed
    void acDeliveryExecute();
    void acMenuExecute();  // the sale parked

    void ValidaAcoesVenda();
    void RecarregarVenda() override;
    void FormShow() override;

private:
    void montarTela();
    void criarAcoes();
    void mostrar();
    void limparEntrada();
    bool FormKeyDown(QWidget* campo, QKeyEvent* e);
    bool buscar(const balcao::TEntrada& entrada);

    apoio::TTeclasJanela* m_teclas = nullptr;

private:
    bool m_saindoDoCodigo = false;  // edCodProdutoExit is running
};

// The counter command of the ribbon: the touch counter when CKBALCAOMODOTOUCH is on, else this screen,
// shown modally and freed. A construction refused ends the command.
void ExecutarVendaBalcao(QWidget* owner);
