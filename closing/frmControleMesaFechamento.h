#pragma once
// The payment and closing screen of every sale that is not a delivery or pre-order: table, tab,
// counter and PDV sales. The cashier adds payment lines through the payment-form buttons, may change
// the service charge, the couvert, the people, the discount (within the user's limit or a
// supervisor's), the customer and the CPF, and confirms. Nothing is written before "Confirma".
#include "ItensVenda.h"
#include "ParcelasPagamento.h"
#include "ServicoFechamento.h"

#include <Decimal.h>
#include <Modal.h>
#include <Sql.h>

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>

class QAction;
class QCheckBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QSpinBox;
class QStandardItemModel;
class QTableView;
class TfrmPDVFechamento;

namespace plat {
class TRelatorio;
}

namespace apoio {
class TTeclasJanela;
class TTecladoNumerico;
}

namespace fechamento {

// A payment form as the buttons read it.
struct TFormaPagamento {
    int for_001 = 0;
    QString for_002;
    int sfi_codigo = 0;
    QString bandeira_cartao;
};

// A line of the item list: the sale's line as the closing read it, the description the grid shows
// (the size's name in brackets when it is sold by one of the company's sizes) and its share of the
// service charge while the charge is on.
struct TItemListaFechamento {
    venda::TItemVenda linha;
    QString descricao_item;
    plat::Decimal valor_taxa10;
};

class TfrmControleMesaFechamento : public plat::TDialogo, protected IPerguntasFechamento {
    Q_OBJECT
public:
    // Refuses (message, silent abort) when the terminal has no open cash register, and when the sale
    // has no active item ("Esta venda não possui itens!").
    TfrmControleMesaFechamento(QWidget* Sender, int id_venda, int nro_venda, bool modo_touch);
    ~TfrmControleMesaFechamento() override;

    TVendaMesa cdsVendaMesa;
    // The sale's lines, read once when the screen opens (and again after a refused closing): the list
    // shows them and the closing's stock exits and receipts take them.
    QList<TItemListaFechamento> qrVendaItem;
    TParcelasPagamento* cdsParcelasPagamentos = nullptr;

    // --- the screen -------------------------------------------------------------------------------
    QLabel* lbMesa = nullptr;
    QLabel* lbCliente = nullptr;
    QTableView* cxGridItens = nullptr;
    QStandardItemModel* dsVendaItem = nullptr;
    QLabel* lbValorVenda = nullptr;
    QLabel* lbValorTx = nullptr;
    QLabel* lbTotalCouvert = nullptr;
    QLabel* lbTotalVenda = nullptr;
    QLabel* lbValorPessoa = nullptr;
    QLabel* lbValorPessoaTotal = nullptr;
    QLabel* lbTotalPago = nullptr;
    QLabel* lbValorRestante = nullptr;
    QLabel* lbValorTroco = nullptr;
    QCheckBox* ckNaoCobrarTaxa = nullptr;   // "Não cobrar taxa 10% do garçom"
    QCheckBox* ckImprimirCupom = nullptr;   // hidden "Imprimir cupom"
    QSpinBox* edNroCouvertM = nullptr;
    QSpinBox* edNroCouvertF = nullptr;
    QSpinBox* edNroPessoas = nullptr;
    QLineEdit* edCouvertM = nullptr;
    QLineEdit* edCouvertF = nullptr;
    QLineEdit* edDescontoPercent = nullptr;
    QLineEdit* edDescontoValor = nullptr;
    QLineEdit* edCPF = nullptr;
    QLineEdit* edNomeCliente = nullptr;
    QLineEdit* edValorPagamento = nullptr;
    QLineEdit* edNroAutorizacao = nullptr;
    QTableView* cxGridPagamentos = nullptr;
    QPushButton* btDinheiro = nullptr;
    QPushButton* btDebito = nullptr;
    QPushButton* btCredito = nullptr;
    QPushButton* btCheque = nullptr;
    QPushButton* btOutros = nullptr;
    QPushButton* btFiado = nullptr;  // "A receber"
    QMenu* pmCredito = nullptr;
    QMenu* pmDebito = nullptr;
    QMenu* pmOutros = nullptr;
    QPushButton* btClientes = nullptr;
    QMenu* pmClientes = nullptr;
    QAction* Alterar1 = nullptr;
    QAction* Remover1 = nullptr;
    QPushButton* btConfirma = nullptr;
    QPushButton* btCancela = nullptr;
    QAction* acAbrirGaveta = nullptr;
    // Touch mode only: beside the fields, shown when a numeric field takes the focus, hidden by Esc.
    apoio::TTecladoNumerico* pnTecladoNumerico = nullptr;

    // The payment form a button or menu item stands for (its Tag); 0 when unbound.
    static int TagDe(const QObject* o);
    // The brand item of a menu by caption; null when none.
    static QAction* ItemMenu(const QMenu* menu, const QString& legenda);

    // --- screen state ------------------------------------------------------------------------------
    bool modo_touch = false;
    QString sCamImpCaixa;
    bool utiliza_gaveta = false;
    bool impressora_modo_pos = false;
    bool nfce_contingencia = false;
    bool sugerir_nfce_contingencia = false;
    bool utiliza_sat = false;
    bool b_utiliza_controle_cliente = false;
    bool b_permite_troco_todas_formas = false;
    bool b_taxa_adicional = false;
    bool b_couvert = false;
    plat::Decimal valor_couvert_masc;
    plat::Decimal valor_couvert_fem;
    QString sMensagemTxServico;
    QString sMensagemCouvert;
    bool b_aguarda_liberacao = false;
    bool cede_troco_garcom = false;
    bool imprime_varias_vias_cupom = false;
    bool emite_fiscal = false;
    bool utiliza_painel_senha = false;
    bool agrupa_itens_cupom = false;
    bool temParcela = false;
    int condicaoPagamento = 0;
    plat::Decimal valorTotalDaVenda;
    QList<qint64> IdPagamentos;
    int FCont() const { return int(IdPagamentos.size()); }

    // --- totals and payments -----------------------------------------------------------------------
    void cdsVendaMesaCalcFields();
    void CalculaValorPago(bool flag_outros);
    plat::Decimal ValorPagoAntecipado() const;
    // 1 from the percentage field, 2 from the value field.
    void aplicaDesconto(int tipo);
    // The user's discount limit, or a supervisor's; false when the action is to be abandoned.
    bool VerificaLimiteDesconto();
    void edDescontoPercentExit();
    void edDescontoValorExit();
    void ckNaoCobrarTaxaClick();
    // The couvert prices and counts were changed.
    void couvertAlterado();
    void carregaCondicaoPagamento(int id_condicao);

    // --- payment lines (the buttons, their menus, the list) ----------------------------------------
    // When set, an on-account form binds a button only with an account of its own to post to.
    bool b_fiado_so_com_conta = false;
    // How the "Dinheiro" and "A receber" lines are described (on the receipts and documents too).
    QString sDescricaoDinheiro = QStringLiteral("Dinheiro");
    QString sDescricaoFiado = QStringLiteral("A receber");
    // The brand and "Outra" menu items add card lines, which the MF-e is told of.
    bool b_itens_menu_cartao = true;
    // After a line change the payment-value field takes the focus with its text selected.
    bool b_seleciona_valor_pagamento = true;
    void carregaPagamentosBotoes();
    void habilitaItemMenuFPag(QAction* menuItem, int id_formapgto);
    void btDinheiroClick();
    void btChequeClick();
    void btFiadoClick();
    void btCreditoClick();
    void btDebitoClick();
    void btOutrosClick();
    void PopupItemClick(QAction* item);
    // The only way a line enters the list. A value of 0 or less shows "Valor inválido!" and adds nothing.
    void insereParcela(int id_formapgto, const QString& desc_formapgto, const plat::Decimal& valor,
                       const QString& nro_autorizacao, bool flag_dinheiro, bool flag_antecipado, bool flag_fiado,
                       bool flag_cartao);
    // The delete button of a line.
    void excluirParcela(int linha);

    // --- customer ------------------------------------------------------------------------------------
    void btClientesClick();
    void Alterar1Click();
    void Remover1Click();
    void definirCliente(const QVariant& cli_001);
    void edCPFChange(const QString& texto);

    // --- confirm, cancel, keys -----------------------------------------------------------------------
    void btConfirmaClick();
    void btCancelaClick();
    void FormShow() override;
    bool FormKeyDown(QWidget* campo, QKeyEvent* e);

    // --- the closing: the service runs the road, the screen asks and shows --------------------------------
    // The copies question: 1 to 3.
    int NumeroVias();
    // The request of this screen's "Confirma": its connection, settings, budget condition, card ids,
    // live items and this screen as the one that answers the road's questions.
    TPedidoFechamento PedidoFechamento();
    // The totals recalculated, the closing service's road, and what happened shown (a refusal, the
    // register closed, the sale changed on another terminal); a closing that closed is not finished
    // yet (finalizaFechamento).
    TResultadoFechamento Confirmar();
    // Prints numero_vias copies of the closing receipt of the sale with the current payment lines.
    void ImprimeCupom(int numero_vias);
    // The receipt's graphic template with the sale as it is now.
    plat::TRelatorio RelatorioCupom();
    // Where the graphic route prints (plat::ImprimirRelatorio by default; tests write PDFs).
    std::function<void(const plat::TRelatorio& relatorio, const QString& impressora, int copias)> aoImprimirRelatorio;

    // The connection the closing writes on; null: the main one. (A test's second terminal runs its
    // closing on a thread with a connection of its own.)
    plat::Conexao* conexao = nullptr;

    // The text of a money value on this screen.
    static QString Moeda(const plat::Decimal& v);

protected:
    // In touch mode a tap in a numeric field selects its whole text, so the next digits replace it,
    // and a numeric field taking the focus brings the keypad back.
    bool eventFilter(QObject* objeto, QEvent* evento) override;

    // The questions of the closing's road (IPerguntasFechamento): the customer search, the supervisor
    // prompt, the instalment dialog, the route chooser with the copies (and a counter sale's receipt
    // engine, whose construction may refuse before anything is written), the sale read again.
    void BuscaCliente() override;
    bool LiberaContaAtraso() override;
    bool Parcelas(int id_cliente, const plat::Decimal& valor, bool condicao, int id_condicao,
                  QList<TParcelaFiado>& parcelas) override;
    bool EscolheRota(QString& rota, int& vias) override;
    void RecarregaVenda(QList<TItemFechamento>& itens) override;
    // The sale changed on another terminal: the message, then the sale read again.
    virtual void VendaAlterada(const TResultadoFechamento& r);
    // Header, items and advance lines again (the other payment lines stay).
    void recarregaVenda();
    // The sale's header (and its advance payments) as the screen reads it; its items.
    void abrirVenda(int id_venda);
    void abrirItens();
    // The list from the lines as read, with the service charge as it stands.
    void mostrarItens();
    // The sale's lines as this screen read them: the closing's stock exits and its receipts take these,
    // never a read of their own.
    QList<venda::TItemVenda> linhasVenda() const;
    // How the closing commits its records and its completion.
    TTransacoesFechamento transacoes_fechamento = TTransacoesFechamento::UmaSemDocumento;
    // The question a customer with overdue receivables brings up.
    QString sPerguntaContasAtraso = kPerguntaContasAtraso;

private:
    // The fields the keypad types into.
    QList<QWidget*> CamposNumericos() const;
    void montarTela();
    void lerConfiguracoes();
    void lerConfiguracoesTipoVenda();
    void carregarAntecipados();
    void mostrarTotais();
    void vincularBotao(QPushButton* botao, int id_formapgto);
    // Adds a line from a button: the discount limit first, then the typed value.
    void adicionarDoBotao(QObject* origem, const QString& descricao, bool dinheiro, bool fiado, bool cartao);
    // The payment-value field as a value; false (and "Valor inválido!") when it is no number.
    bool valorDigitado(plat::Decimal& valor);
    void anunciarPagamentoMFe(const plat::Decimal& valor);
    void abrirMenu(QPushButton* botao, QMenu* menu);
    void buscarCliente();

    // What follows a closing: ticket, receipt, change to the waiter, drawer, Tag 1.
    void finalizaFechamento(const TResultadoFechamento& r);

    std::unique_ptr<TfrmPDVFechamento> m_pdv;

    QList<QPushButton*> m_botoesPagamento;
    plat::Decimal m_maxDesconto;
    apoio::TTeclasJanela* m_teclas = nullptr;
    bool m_mostrado = false;
};

}  // namespace fechamento
