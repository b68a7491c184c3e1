#pragma once
// The item-entry window of a table or tab sale, opened modally by the map on its current cell. It has
// no sale of its own: every sale value comes from the map's current row. A product found by the lookup
// is inserted into the sale at once (direct mode), or onto the waiter's working list, which reaches the
// sale when the order is sent (temporary mode). Sending marks the unprinted lines to be printed, runs
// the kitchen print and restarts the map on the same table. The map connects the table and item actions.
#include "BuscaProdutoLancamento.h"
#include "IdentificacaoGarcom.h"

#include <Decimal.h>
#include <Modal.h>

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <functional>
#include <memory>

class TAvisoProducao;
class QAction;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class TfrmControleMesaRelatorios;
class TVOZaBAL;
class QTableView;
class QStandardItemModel;
class TfrmControleMesa;

namespace plat {
class Conexao;
}

namespace lancamento {

// One product to put into a sale, as the lookup found it.
struct TNovoItem {
    int emp = 0;
    int id_venda = 0;
    int id_material = 0;
    plat::Decimal quantidade;
    plat::Decimal valor_unit;
    plat::Decimal valor_total;  // quantidade × valor_unit, or the promotion's total
    plat::Decimal desconto;     // 0, or the promotion's discount
    QString observacao;
    int id_garcom = 0;          // the sale's opener in direct mode
    int cod_impressora = 0;
    QString tamanho;
    bool b_venda_tamanho = false;
    bool b_70pc_valor_unit = false;
    QString computador;
};

enum class TResultado {
    Inserido,      // a new line
    Agrupado,      // added onto an equal line
    VendaFechada,  // the sale is no longer open: nothing written
};
struct TGravacao {
    TResultado resultado = TResultado::VendaFechada;
    int nro_item = 0;  // the line written or grouped onto
};

// Writes the item into the sale in one transaction (joined with the caller's) that first holds the sale
// row, as every writer of a sale's lines does, so terminals adding to one sale take turns: the status
// is read again under the lock (not 8: nothing written), the item number is the sale's largest + 1,
// and the sale total is recomputed. With `agrupar`, an active line of the same product, unit price,
// size and no discount takes the quantity and the total as increments (an item with a discount is
// never grouped), and is marked to be printed again for the added quantity.
TGravacao GravarItemDireto(const TNovoItem& item, bool agrupar, plat::Conexao* conexao = nullptr);

// The longest note a sale line keeps (vendaitem.ite_006); a longer one is cut when stored.
constexpr int TamanhoObservacaoItem = 200;

// The parts of a split item, written into the sale in one transaction that holds the sale row as
// GravarItemDireto does: the status is read again under the lock (not 8: nothing written), the parts
// take the numbers after the sale's largest, in their order, and one split number after the sale's
// largest; the sale total is recomputed. An error leaves no part.
struct TGravacaoFracionado {
    TResultado resultado = TResultado::VendaFechada;
    QList<int> itens;         // the numbers stored, in the parts' order
    int item_fracionado = 0;  // the split number they share
};
TGravacaoFracionado GravarFracionadoDireto(int emp, int id_venda, const QList<TNovoItem>& partes,
                                           plat::Conexao* conexao = nullptr);

// A line of the sale as the window lists it.
struct TItemLancamento {
    int nro_item = 0;
    int id_material = 0;
    QString descricao_item;  // with " (size name)" when sold by size
    QString desc_tamanho;
    plat::Decimal qtdevenda;
    plat::Decimal vlrvenda;
    plat::Decimal desconto;
    plat::Decimal desconto_perc;  // the discount as a percentage of quantity × price + add-ons (not stored)
    plat::Decimal acrescimo;
    plat::Decimal valor_total;
    QString observacao;
    int cod_status = 0;
    QString ite_008, ite_011, ite_012;
    int ite_013 = 0;
    int gar_001 = 0;
    QString nome_garcom;
    QString tamanho;
    bool b_venda_tamanho = false;
    plat::Decimal quantidade_impressao;
    bool b_70pc_valor_unit = false;
    QDateTime data_hora_lancamento;
    int item_fracionado = 0;  // 0: a whole item
    QString justificativa_cancelamento;
    QString ite_comp;
    // The line as it was read from the sale, so that a send writes only what changed here; null for a
    // line added on the working list (its nro_item is provisional until the send).
    std::shared_ptr<const TItemLancamento> carregado;
    bool novo() const { return !carregado; }
};

// The sale's active lines in item order, each with its values as loaded. The product's description and
// the company's size names are optional: a line whose product or size-names row is missing is listed
// all the same.
QList<TItemLancamento> CarregarItens(int emp, int id_venda, plat::Conexao* conexao = nullptr);

// The largest item number of a list, cancelled lines included (0 when empty).
int MaiorItem(const QList<TItemLancamento>& itens);

// An unsent line of the waiter's working list made from a new item: live, not yet printed nor paid,
// all of its quantity still to print.
TItemLancamento LinhaNaoEnviada(const TNovoItem& n, int nro_item, const QString& descricao,
                                const QString& nome_garcom, const QDateTime& lancamento);

// An add-on of a line, as the pending add-on list holds it (id_vendaitem is the line's nro_item).
struct TOpcionalLanc {
    int id_venda = 0;
    int id_empresa = 0;
    int id_vendaitem = 0;
    int id_opcional = 0;
    QString descricao;
    plat::Decimal valor;
};

// The sale's add-ons (CarregaCDSOpcionais).
QList<TOpcionalLanc> CarregarOpcionais(int emp, int id_venda, plat::Conexao* conexao = nullptr);

// A line under an item in the item grid: its note ("Obs: ", id_opcional 0, ord 0) or one of its add-ons
// ("Opc: ", ord 1).
struct TObsOpcionalLanc {
    int id_venda = 0;
    int id_empresa = 0;
    int nro_item = 0;
    int id_opcional = 0;
    QString descricao;
    plat::Decimal valor;
    int ord = 0;
};
// One entry of that list: a line's note ("Obs: …", ord 0) or one of its add-ons ("Opc: …", ord 1).
TObsOpcionalLanc ObsDoItem(int emp, int id_venda, int nro_item, const QString& observacao);
TObsOpcionalLanc OpcionalDoItem(int emp, int id_venda, int nro_item, int id_opcional, const QString& descricao,
                                const plat::Decimal& valor);
// The note of every active line that has one and every add-on, by line and then ord (notes first).
QList<TObsOpcionalLanc> MontarObsOpcionais(int emp, int id_venda, const QList<TItemLancamento>& itens,
                                           const QList<TOpcionalLanc>& opcionais);

// acrescimo = the line's add-ons, once per line; valor_total = qtdevenda × vlrvenda − desconto +
// acrescimo, to the cent; for every active line. A part of a split item keeps its charge, moved only by
// a change of its add-ons.
void AtualizarValores(QList<TItemLancamento>& itens, const QList<TOpcionalLanc>& opcionais);

// What one send writes.
struct TEnvioPedido {
    int emp = 0;
    int id_venda = 0;
    // Temporary mode: the working list, the pending add-ons and the add-ons as loaded. New lines are
    // inserted with the numbers following the sale's largest at the send, in list order (the split items
    // among them also take split numbers following the sale's largest, one per group); loaded lines
    // are updated in the columns that changed here, quantities and totals as increments; the add-ons of
    // exactly the lines whose add-ons changed are rewritten. Null in direct mode.
    const QList<TItemLancamento>* itens = nullptr;
    const QList<TOpcionalLanc>* opcionais = nullptr;
    const QList<TOpcionalLanc>* opcionaisCarregados = nullptr;
    // Every unprinted line of the sale is marked to be printed (the answer Yes).
    bool marcar = true;
    // Direct mode, the answer No: the chooser's changes, written inside the send's transaction.
    std::function<void(plat::Conexao*)> gravarEscolha;
};
struct TResultadoEnvio {
    bool enviado = false;       // false: the sale is no longer open, nothing written
    QMap<int, int> numeros;     // provisional nro_item of each new line → the number stored
};
// One transaction holding the sale row, its status read again under the lock (not 8: nothing written);
// the sale total is recomputed. The kitchen print is the caller's, after this returns.
TResultadoEnvio EnviarPedido(const TEnvioPedido& envio, plat::Conexao* conexao = nullptr);

}  // namespace lancamento

class TfrmLancamentosProdutos : public plat::TDialogo {
    Q_OBJECT
public:
    // Works on the map's current cell; sets the mode the restart must select again. Refuses (message,
    // silent abort) as the map does: without either right or without an open cash register.
    TfrmLancamentosProdutos(TfrmControleMesa* mapa, const QString& tipo);
    ~TfrmLancamentosProdutos() override;

    // Esc: keeps the map's number for the restart, asks the map for one, and closes itself and the map.
    void Sair();

    // The insert button: the product found by the lookup goes into the sale, or onto the working list.
    void AdvGlowButton5Click();
    // The code edit was left: the lookup runs on what was typed.
    void edCodProdutoExit();

    // F7, the send button and Enter on an empty code: the working list (temporary mode) is written, the
    // unprinted lines are marked to be printed and printed, and the map restarts on the same table. The
    // window never asks (pedir_confirmacao is the map's).
    void acEnviarCozinhaExecute(QObject* Sender, bool pedir_confirmacao);

    // Opens a sale as the map does (F1), on the map.
    void acAberturaDeMesaExecute(QObject* Sender, const QString& tipo_venda, const QVariant& comanda,
                                 const QVariant& id_mesa, int status, int& id_venda);

    // The totals of the map's current row.
    void AtualizarTotais();
    // Reads the sale's lines and add-ons again into the working lists.
    void CarregarItens();
    // The pending add-on list from the sale (the values as loaded are kept beside it).
    void CarregaCDSOpcionais();
    // Add-on amount and total of every active working line.
    void AtualizaValorescdsVendaItemLanc();
    // The delete button of a row of the list (the row's index among the shown, active rows): a row not
    // stored yet is removed, with every part of its split item, after the question. A stored row is not
    // touched here (cancelling it is an item action).
    void cxGridVendaItemDBTableView1Column1PropertiesButtonClick(int linha);
    // The active rows, as shown.
    QList<lancamento::TItemLancamento> ItensVisiveis() const;

    // The enabled actions for the map's current row (the table actions are not written yet and stay
    // off; sending is on without a row and for 4, 19 and 8).
    void ValidaAcoesStatusMesas();

    // The settings of the terminal this window uses, per sale type.
    void CarregaParametrosConfig();
    bool bTaxaAdicionalMesa = false;
    bool bTaxaAdicionalComanda = false;
    bool bAgruparItensIguaisMesa = false;
    bool bAgruparItensIguaisComanda = false;
    bool bExigeGarconLancarItemMesa = false;
    bool bExigeGarconLancarItemComanda = false;
    bool bExige70pcVlUnitMesa = false;
    bool bExige70pcVlUnitComanda = false;
    bool bUtilizaBalanca = false;
    int iTimeOutBalanca = 0;
    bool acesso_mesa_usuario = false;
    bool acesso_comanda_usuario = false;

    int id_usuario_retorno_garcom = 0;
    bool bInsereItem1 = false;
    bool bLancandoItens = false;
    int AKey = 0;

    // The sale type of the map's current row ("M" a table); empty when the map has no row.
    QString TipoVenda() const;
    // Whether the current sale type enters items on a waiter's working list.
    bool ModoTemporario() const;

    QLabel* Label16 = nullptr;  // the header: "Mesa n" / "Comanda n"
    QLabel* lbMesa = nullptr;   // the same label, by the name the map's tests know
    TAvisoProducao* avisoProducao = nullptr;  // orders sent and nobody printing them
    QLabel* lbValorTaxa = nullptr;
    QLabel* ldValorVenda = nullptr;
    QLabel* lbPagPendente1 = nullptr;
    QLabel* lbDescontoItem = nullptr;
    QLabel* ednro_pessoas = nullptr;
    QLabel* dbtPagAntecipado = nullptr;
    QLineEdit* edCodProduto = nullptr;
    QLineEdit* edQuantidade = nullptr;
    QLineEdit* edValorUnitario = nullptr;
    QLineEdit* edObservacao = nullptr;  // at most 200 characters, as vendaitem.ite_006
    QLineEdit* edCodGarcom = nullptr;
    QLineEdit* edSenhaGarcom = nullptr;
    QTableView* cxGridVendaItem = nullptr;
    // The detail of the current line: its note and add-ons.
    QListWidget* cxGridObsOpcionais = nullptr;
    QPushButton* btEnviarPedidos = nullptr;  // "Enviar pedidos e Fecha [F7]"

    // Actions: sending and the opening are the window's own; the map connects the table actions and
    // the item actions (split items, add-ons and notes among them).
    QAction* acEnviarCozinha = nullptr;
    QAction* acAberturaDeMesa = nullptr;
    QList<QAction*> acoesMesa;   // F5, F6, F8, F9, F10, Ctrl+W, Ctrl+F
    QList<QAction*> acoesItens;  // F3, Ctrl+Q, Ctrl+E, Ctrl+T, Ctrl+S, Ctrl+O, F11

    // The bill-printing form of the table actions, hidden, owned by this window.
    TfrmControleMesaRelatorios* frmControleMesaRelatorios = nullptr;
    // This window's scale, set up as the map's when CKUTILIZABALANCA is on (null otherwise).
    TVOZaBAL* VOZaBAL1 = nullptr;

    // The working list (every line read or added; cancelled ones kept with status 2, only the active
    // ones shown), the pending add-ons, the add-ons as loaded, and the lookup the list is fed by.
    QList<lancamento::TItemLancamento> cdsVendaItemLanc;
    QList<lancamento::TOpcionalLanc> cdsVendaItemOpcionalLanc;
    QList<lancamento::TOpcionalLanc> cdsVendaItemOpcionalCarregado;
    // The notes and add-ons under each line of the grid, kept with the working list.
    QList<lancamento::TObsOpcionalLanc> cdsVendaItemOpcionalObsLanc;
    std::unique_ptr<TBuscaProdutoLancamento> busca;
    // The waiter's code and password (temporary mode).
    std::unique_ptr<TIdentificacaoGarcom> identificacao;

    // Closing: the edits that are left do not run their exit handlers any more.
    void done(int r) override;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void montarTela();
    void criarAcoes();
    void mostrarItens();
    void mostrarObsOpcionais();
    void limparEdicao();
    void inserirNaLista(const lancamento::TNovoItem& item, bool agrupar, const QString& descricao,
                        const QString& nome_garcom);

    TfrmControleMesa* m_mapa;
    QStandardItemModel* m_modelo = nullptr;
    bool m_fechando = false;

private:
    bool m_saindoDoCodigo = false;  // edCodProdutoExit is running
};
