#pragma once
// The PDV sale screen of shops: a borderless, full-screen, keyboard-driven checkout selling one sale
// of type "P" at a time from codes, barcodes, 13-character scale labels and the scale, importing
// authorised budgets, recording returns whose customer goes on to the sale, and opening the fiscal
// tools of the checkout. The sale road is in VendaPDV.h; this screen holds the widgets and asks the
// questions, never inside a transaction. It has no parking, sizes, notes, add-ons or split items.
#include "BuscaProduto.h"
#include "VendaPDV.h"

#include <frmLancamentosProdutos.h>

#include <Decimal.h>
#include <Modal.h>

#include <QList>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <memory>
#include <optional>

class QAction;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class TVOZaBAL;

namespace apoio {
class TTeclasJanela;
}

class TfrmPDV : public plat::TDialogo {
    Q_OBJECT
public:
    // Refuses (message, silent abort) without the PDV right or an open cash register, or with scale
    // settings the scale cannot take. Continues the terminal's open sale, whatever its type.
    explicit TfrmPDV(QWidget* Sender);
    ~TfrmPDV() override;

    // The size the screen is laid out for; every component is scaled from it.
    static constexpr int LarguraProjeto = 1024;
    static constexpr int AlturaProjeto = 768;

    pdv::TConfigPDV cfg;
    bool bAlteraValorUnitarioItemUsuario = false;
    bool b_flag_busca_valida = false;

    // The return state: what was returned since the last sale closed, and the last return's customer.
    plat::Decimal valor_ultima_devolucao;
    bool possui_devolucao_pdv = false;
    int id_cliente_devolucao = 0;
    // The quantity a scale label carried.
    plat::Decimal valor_venda;

    std::optional<pdv::TVendaPDV> qrVenda;
    std::optional<buscaproduto::TProdutoBusca> qrBuscaItem;
    QList<lancamento::TItemLancamento> qrVendaItem;
    std::unique_ptr<TVOZaBAL> VOZaBAL1;

    QLineEdit* edCodProduto;
    QLineEdit* edValor;
    QLineEdit* edQuantidade;
    QLabel* lbDescricao;
    QLabel* lbValorItem;
    QLabel* lbTotal;
    QLabel* lbCliente;
    QLabel* lbCPF;
    QLabel* lbVendedor;
    QLabel* lbNroVenda;
    QLabel* lbStatusVenda;
    QLabel* imgLogo;
    QTreeWidget* grdItens;
    QFrame* pnProduto;
    QFrame* pnValores;
    QFrame* pnVenda;
    QPushButton* btSair;
    QList<QLabel*> legenda;

    QAction* acAberturaVenda;
    QAction* acPesquisarItem;
    QAction* acCancelaItem;
    QAction* acAbreBuscaCliente;
    QAction* acImportarOrcamento;
    QAction* acFecharVenda;
    QAction* acConsultarProduto;
    QAction* acCancelarVenda;
    QAction* acAbreDevolucao;
    QAction* acRecebimentoCliente;
    QAction* acDescontoItem;
    QAction* acAbreMenuFiscalECF;
    QAction* acAbreGaveta;
    QAction* acAbreCancelamentoCupom;
    QAction* acAbreCancelamentoSAT;

    // Action and key handlers, callable by tests.
    void acAberturaVendaExecute();
    // Opens a sale for the customer, budget and seller (0 = none); the last return's customer first.
    void NovoRegistro(int id_cliente, int id_orcamento, int id_vendedor);
    void edCodProdutoKeyDown();   // Enter in the code field
    void edQuantidadeKeyDown();   // Enter in the quantity field
    void edValorKeyDown();        // Enter in the price field
    bool acPesquisarItemExecute();
    void acCancelaItemExecute();
    void acAbreBuscaClienteExecute();
    void acImportarOrcamentoExecute();
    void acFecharVendaExecute();
    void acConsultarProdutoExecute();
    void acCancelarVendaExecute();
    void acAbreDevolucaoExecute();
    void acRecebimentoClienteExecute();
    void acDescontoItemExecute();
    void acAbreMenuFiscalECFExecute();
    void acAbreGavetaExecute();
    void acAbreCancelamentoCupomExecute();
    void acAbreCancelamentoSATExecute();
    // Before leaving or replacing the sale: an empty one is deleted, one with lines may be cancelled.
    // False keeps the sale (and the screen).
    bool ConfirmaCancelaVenda();
    // The sale's cancellation with its password rule; true when it is gone. The screen is left
    // without a sale when it succeeded, with the sale reloaded when not.
    bool CancelarVenda();
    void Sair();  // Esc, "Sair"

    void ValidaAcoesVenda();
    void RecarregarVenda();
    void FormShow() override;
    // Every component scaled by the window's size against the designed one.
    void FormResize();
    // The designed geometry of a scaled component.
    QRect GeometriaProjeto(const QWidget* w) const;

    void reject() override;

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void montarTela();
    void criarAcoes();
    void mostrar();
    void limparEntrada();
    // The sale dataset closes: the return's value goes with it.
    void fecharVenda();
    bool vendaAberta() const;
    void entrarCodigo(int profundidade);
    // Parses and looks up; false when nothing was found. Ends the entry (silent abort) when the
    // product is refused or unweighed.
    bool ValidaInsercaoProduto(const QString& texto, plat::Decimal& quantidade, bool& inserir_diretamente);
    void qrBuscaItemAfterOpen(bool& pesado);
    void adicionarItem(const std::optional<plat::Decimal>& quantidade);
    void acoesItem(int modo, int id_usuario);
    bool FormKeyDown(QWidget* campo, QKeyEvent* e);
    [[noreturn]] void recusar(const QString& texto, QWidget* foco = nullptr);
    template <class W>
    W* colocar(W* w, int x, int y, int largura, int altura);

    struct TComponente {
        QPointer<QWidget> widget;
        QRect projeto;
    };
    QList<TComponente> m_componentes;
    int m_id_venda_exibida = 0;
    int m_nro_venda_exibido = 0;
    apoio::TTeclasJanela* m_teclas = nullptr;
};
