#pragma once
// The keyboard counter sale: one sale of type "B" at a time, kept in the database from its first
// moment, items entered by code, quantity "*" code, weighed-item barcode or the scale, parked and
// resumed, with its customer, cancelled, and handed to the closing screen. The sale road itself is in
// VendaBalcao.h; this screen holds the widgets and asks the questions, never inside a transaction.
// The touch counter is frmVendaBalcaoTouch.h.
#include "BuscaProduto.h"
#include "VendaBalcao.h"

#include <frmBuscaRegistro.h>
#include <frmControleMesaItensAcoes.h>
#include <frmLancamentosProdutos.h>

#include <Modal.h>

#include <QList>
#include <memory>
#include <optional>

class TAvisoProducao;
class QAction;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class TVOZaBAL;

namespace apoio {
class TTeclasJanela;
}

class TfrmVendaBalcao : public plat::TDialogo {
    Q_OBJECT
public:
    // Refuses (message, silent abort) without the counter right, without an open cash register, or
    // with scale settings the scale cannot take. Continues the terminal's open sale, if any.
    explicit TfrmVendaBalcao(QWidget* Sender);
    ~TfrmVendaBalcao() override;

    balcao::TConfigBalcao cfg;
    bool bAlteraValorUnitarioItemUsuario = false;
    bool b_flag_busca_valida = false;
    bool b_flag_venda_cancelada = false;
    bool bPedirClienteItem1 = false;

    std::optional<balcao::TVenda> qrVenda;
    std::optional<buscaproduto::TProdutoBusca> qrBuscaItem;
    QList<lancamento::TItemLancamento> qrVendaItem;
    QList<balcao::TDetalheItem> qrVendaItemOpcional;
    std::unique_ptr<TVOZaBAL> VOZaBAL1;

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
    TAvisoProducao* avisoProducao = nullptr;  // orders sent and nobody printing them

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
    void acAberturaVendaExecute();
    void NovoRegistro();
    void edCodProdutoExit();
    void AdicionarItem();  // Enter in the note field
    bool acPesquisarItemExecute();
    void acCancelaItemExecute();
    void acAbreBuscaClienteExecute();
    void acFecharVendaExecute();
    void acConsultarProdutoExecute();
    void acCancelarVendaExecute();
    void acInsereProdutoFracionadoExecute();
    void acDescontoItemExecute();
    void acObservacaoItemExecute();
    void acOpcionaisItemExecute();
    void acAbreGavetaExecute();
    void acPdvExecute();
    void acDeliveryExecute();
    void acMenuExecute();
    void Sair();  // Esc, "Sair"

    void ValidaAcoesVenda();
    // Reads the sale row, its lines and details again, and shows them.
    void RecarregarVenda();
    void FormShow() override;

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    void montarTela();
    void criarAcoes();
    void mostrar();
    void limparEntrada();
    bool FormKeyDown(QWidget* campo, QKeyEvent* e);
    void acaoItem(int modo);
    [[noreturn]] void recusar(const QString& texto, QWidget* foco = nullptr);
    bool buscar(const balcao::TEntrada& entrada);

    apoio::TTeclasJanela* m_teclas = nullptr;

private:
    bool m_saindoDoCodigo = false;  // edCodProdutoExit is running
};

// The counter command of the ribbon: the touch counter when CKBALCAOMODOTOUCH is on, else this screen,
// shown modally and freed. A construction refused ends the command.
void ExecutarVendaBalcao(QWidget* owner);
