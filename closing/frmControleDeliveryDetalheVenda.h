#pragma once
// The delivery and pre-order editor ("Venda"): the order row with its customer, fee, schedule and
// totals, and the item pane where products are put on the order. The order is stored the moment it
// starts (status 0, no list shows it) and every item as it is entered; "Confirmar" passes a delivery
// order through the payment registration and opens it (8), a pre-order needs its schedule (19);
// "Cancelar" undoes what this editor did and nothing else.
#include "Delivery.h"

#include <BuscaProduto.h>
#include <frmModelo.h>

#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class QCheckBox;
class QDateEdit;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QTimeEdit;
class QCloseEvent;
class TVOZaBAL;

namespace apoio {
class TTeclasJanela;
}

namespace delivery {

// The payment registration an order passes through when it is confirmed (the delivery closing screen,
// shown modally for the order); true when it was confirmed.
using RegistroPagamento = std::function<bool(QWidget* owner, int id_venda)>;
// Installs it; returns the previous one. Without one, confirming only sends the order to the kitchen.
RegistroPagamento DefinirRegistroPagamento(RegistroPagamento registro);

class TfrmControleDeliveryDetalheVenda : public TfrmModelo {
    Q_OBJECT
public:
    // Refuses (message, silent abort) without an open cash register. id_venda 0 starts a new order for
    // the customer when the window is shown.
    TfrmControleDeliveryDetalheVenda(QWidget* sender, int id_venda, int id_cliente, const QString& tipo_venda,
                                     bool visualizar_somente);
    ~TfrmControleDeliveryDetalheVenda() override;

    int id_venda = 0;
    int id_cliente = 0;
    QString tipo_venda;
    bool b_visualizar = false;

    // Settings and rights read at creation.
    bool bAlteraValorUnitarioItemUsuario = false;
    bool bAlteraValorUnitarioItem = false;
    bool bFracionadoMaiorValor = false;
    bool bNumeracaoVendaPorCaixa = false;
    bool bUtilizaBalanca = false;
    int iTimeOutBalanca = 0;
    buscaproduto::TRegraEtiqueta etiqueta;
    bool bExige70pc = false;
    bool bExige70pcFracionadoCatDiffComanda = false;
    bool bPermiteAlterarTaxa = false;

    // The order as read (the base of what a save changes) and as edited; none when no order is open.
    std::optional<TVendaDelivery> qrVendaLida;
    std::optional<TVendaDelivery> qrVenda;
    std::optional<TClienteDelivery> qrCliente;
    bool editando = false;
    TInstantaneo instantaneo;

    // The product looked up, ready for "Inserir item".
    std::optional<buscaproduto::TProdutoBusca> qrBuscaItem;
    // The order's live items as listed (nro_item, descricao, quantidade, valor, total, item_fracionado).
    struct TLinhaItem {
        int nro_item = 0;
        int ordem_item = 0;
        QString descricao_item, desc_tamanho, observacao;
        plat::Decimal qtdevenda, vlrvenda, desconto, valor_total;
        int item_fracionado = 0;
        int id_material = 0;
        // Beneath the item: its note ("Observações: …") first, then each add-on ("Opcional: …" and its value).
        QStringList detalhes;
    };
    QList<TLinhaItem> qrVendaItem;

    QLabel* lbCodigo = nullptr;
    QLabel* lbNroVenda = nullptr;
    QLabel* lbStatus = nullptr;
    QLineEdit* edCliente = nullptr;
    QLabel* lbCliente = nullptr;
    QLabel* lbCompras = nullptr;
    QLabel* lbPontos = nullptr;
    QLabel* lbTotalItens = nullptr;
    QCheckBox* ckNaoCobrarTaxa = nullptr;  // "Não cobrar taxa de entrega (RETIRADA NO BALCÃO)"
    QLineEdit* edTaxa = nullptr;
    QLineEdit* edObservacao = nullptr;
    QLineEdit* edCPF = nullptr;
    QLabel* lbDiaAgendamento = nullptr;  // the schedule's captions, shown with its fields
    QDateEdit* edDataAgendamento = nullptr;
    QLabel* lbHorario = nullptr;
    QTimeEdit* edHoraAgendamento = nullptr;
    QLabel* lbTotalVenda = nullptr;
    QLineEdit* edCodProduto = nullptr;
    QLineEdit* edQtde = nullptr;
    QLineEdit* edValor = nullptr;
    QLineEdit* edObsItem = nullptr;
    QTableWidget* grdItens = nullptr;
    QPushButton* btNovo = nullptr;
    QPushButton* btEditar = nullptr;
    QPushButton* btExcluir = nullptr;
    QPushButton* btConfirmar = nullptr;
    QPushButton* btCancelar = nullptr;
    QPushButton* btInserirItem = nullptr;
    QPushButton* btAgendar = nullptr;
    QPushButton* btVendasAnteriores = nullptr;
    QPushButton* btEditarCliente = nullptr;
    QPushButton* btBuscaCliente = nullptr;  // the customer box's picker

    // --- the order ---------------------------------------------------------------------------------
    void NovoRegistro();
    void btEditarClick();
    // "Confirmar": true when the order was stored and the editor closes.
    bool btConfirmarClick();
    void btCancelarClick();
    void btExcluirClick();
    void btNovoClick();
    void btAgendarClick();
    void btEditarClienteClick();
    // The picker on the company's active customers; the code picked becomes the order's customer.
    void btBuscaClienteClick();
    void ValidaBotoes();
    void AtualizaTotalVenda();
    void MostraDadosLabelCliente();
    // A change of id_cliente (typed or picked): reads the customer, takes its fee and document.
    void definirCliente(int cli_001);
    void edClienteExit();
    void ckNaoCobrarTaxaClick(bool nao_cobrar);
    void FormShow() override;

    // --- the item pane -----------------------------------------------------------------------------
    // Reads the code box and looks the product up; true when found. The quantity came with the code
    // for a label or a "quantity*code" entry.
    bool ValidaInsercaoProduto(const QString& texto, plat::Decimal& quantidade, bool& inserir_diretamente);
    void edCodProdutoExit();
    void edQtdeExit();
    void btInserirItemClick();
    void CancelarItem(int nro_item);
    void acPesquisarProduto();
    void acFracionado();
    // modoTela 1 notes, 2 discount, 4 add-ons of the selected item.
    void acItemAcoes(int modoTela);
    void btVendasAnterioresClick();
    void CarregarItens();
    int ItemSelecionado() const;

    bool FormKeyDown(QWidget* campo, QKeyEvent* e);

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void montarTela();
    void mostrarVenda();
    void lerVenda();
    void limparBusca();
    bool habilitaValor() const;
    QString cfg() const;

    std::unique_ptr<TVOZaBAL> m_balanca;
    bool m_fechar = false;  // the close asks nothing any more
    apoio::TTeclasJanela* m_teclas = nullptr;
};

}  // namespace delivery
