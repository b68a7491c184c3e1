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
class TfrmVendaFiadoCrediario;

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

class TfrmControleMesaFechamento : public plat::TDialogo {
    Q_OBJECT
public:
    // Refuses (message, silent abort) when the terminal has no open cash register, and when the sale
    // has no active item ("Esta venda não possui itens!").
    TfrmControleMesaFechamento(QWidget* Sender, int id_venda, int nro_venda, bool modo_touch);
    ~TfrmControleMesaFechamento() override;

    TVendaMesa cdsVendaMesa;
    // The sale's lines, read once when the screen opens (and again after a refused closing): the list
    // shows them and the closing's stock exits take them.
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

    // --- the closing (btConfirmaClick's steps, callable one by one) -----------------------------------
    // Amount and change (steps 2-4): false with the message when refused; the change line, -1 for none.
    bool VerificaPagamentos(int& linha_troco);
    // The on-account checks and the instalment dialog (step 5); false to stop. The dialog stays with
    // the screen until the closing is written.
    bool VerificaFiado();
    // The copies question (step 7): 1 to 3.
    int NumeroVias();
    // Step 9 in one transaction; false (nothing written) when the sale changed on another terminal.
    bool GravaFechamento(int linha_troco);
    // The fiscal issue of the route ("SAT", "NFCE", "ECF", anything else non-fiscal); false on failure.
    bool EmiteFiscal(const QString& rota);
    // The completion's writes in one transaction (retried on a deadlock; joined with the caller's
    // transaction, the caller runs the whole of it again); throws on failure. Without a fiscal
    // document "Confirma" runs GravaFechamento and this in one transaction.
    void ConcluiFechamento(const QString& rota);
    // Removes the records of this closing and restores the sale as read before it.
    void DesfazFechamento();
    // The closing of this sale a fiscal document was issued for and whose completion failed; 0: none.
    int FechamentoPendente() const;
    // Before a new closing, what earlier closings of this sale left (one query): a closing whose
    // document went out is completed; one cut off before its document is resumed on the route its
    // pending mark names, or undone (TServicoFechamento::RetomaInterrompido). Concluir: completed
    // here on `rota`; `sessao_sat` and `chave_nfce`: the SAT session and the NFC-e key pending on the
    // sale.
    TRetomada TrataPendencias(QString& rota, int& sessao_sat, QString& chave_nfce);
    // The sale's closing lock, for a closing whose records and completion are two transactions;
    // given back by SoltaTravaFechamento (the end of the click).
    bool TravaFechamento();
    void SoltaTravaFechamento();
    // After the records, before another route's document: the sale's pending SAT session resolved.
    TRetomada ResolveSessaoSAT(const QString& rota, int sessao);
    // The document of a closing whose records are in: the sale's pending SAT session and NFC-e key
    // first (the CF-e or the note found is the sale's document: `rota` becomes "SAT" or "NFCE"), else
    // the route's own. False when the closing cannot go on: its records are undone (the message was
    // shown).
    bool EmiteDocumento(QString& rota, int sessao_sat, const QString& chave_nfce);
    // That document, then the completion (ConcluiFechamento); a non-fiscal completion that fails
    // undoes the records. False when the closing stopped at the document.
    bool EmiteEConclui(QString& rota, int sessao_sat, const QString& chave_nfce);
    // Prints numero_vias copies of the closing receipt of the sale with the current payment lines.
    void ImprimeCupom(int numero_vias);
    // The receipt's graphic template with the sale as it is now.
    plat::TRelatorio RelatorioCupom();
    // Where the graphic route prints (plat::ImprimirRelatorio by default; tests write PDFs).
    std::function<void(const plat::TRelatorio& relatorio, const QString& impressora, int copias)> aoImprimirRelatorio;

    // The connection the closing writes on; null: the main one. (A test's second terminal runs its
    // closing on a thread with a connection of its own.)
    plat::Conexao* conexao = nullptr;
    int id_encerravenda = 0;  // the closing id of the closing being written
    bool fechamento_fiado = false;
    plat::Decimal total_fiado;

    // The text of a money value on this screen.
    static QString Moeda(const plat::Decimal& v);

protected:
    // In touch mode a tap in a numeric field selects its whole text, so the next digits replace it,
    // and a numeric field taking the focus brings the keypad back.
    bool eventFilter(QObject* objeto, QEvent* evento) override;
    // The sale's lines as this screen read them: the closing's stock exits and its receipts take these,
    // never a read of their own.
    QList<venda::TItemVenda> linhasVenda() const;

private:
    // The fields the keypad types into.
    QList<QWidget*> CamposNumericos() const;
    void montarTela();
    void lerConfiguracoes();
    void abrirVenda(int id_venda);
    void lerConfiguracoesTipoVenda();
    void abrirItens();
    // The list from the lines as read, with the service charge as it stands.
    void mostrarItens();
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

    // Header and items again (the payment lines stay), after another terminal changed the sale.
    void recarregaVenda();
    // The completion's steps after its transaction: ticket, receipt, change, drawer, Tag 1.
    void finalizaFechamento(const QString& rota, int vias);

    // The closing service the steps above call, with the screen's sale and lines (kept between the
    // steps: the compensation puts back what the closing found); refreshed from the screen each call.
    TServicoFechamento& servico();
    std::unique_ptr<TServicoFechamento> m_servico;
    int m_conta_fiado = 0;
    std::unique_ptr<TfrmVendaFiadoCrediario> m_fiado;
    std::unique_ptr<TfrmPDVFechamento> m_pdv;

    QList<QPushButton*> m_botoesPagamento;
    plat::Decimal m_maxDesconto;
    apoio::TTeclasJanela* m_teclas = nullptr;
    bool m_mostrado = false;
};

}  // namespace fechamento
