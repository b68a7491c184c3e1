#pragma once
// The touch version of the table and tab floor: every table of the company, or every open tab, as a
// grid of large tiles; a keypad and a number edit to pick or type one; the selected sale's items and
// totals; and the commands on it. A sale is opened through the map's opening (one transaction under
// the company's sale-key lock), its orders come from the touch insertion dialog and are posted in one
// transaction, and every command re-checks the sale under its lock, so a tile that another terminal
// changed since it was read is refused with a message instead of acted on.
#include "VendaTouch.h"

#include <Modal.h>

#include <QList>
#include <QString>

class TAvisoProducao;
class QAction;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QWidget;
class TfrmControleMesaRelatorios;

class TfrmVendaTouch : public plat::TDialogo {
    Q_OBJECT
public:
    // Refuses (message, silent abort) without the touch right together with the table or the tab
    // right, or without an open cash register.
    explicit TfrmVendaTouch(QWidget* sender);
    ~TfrmVendaTouch() override;

    // --- state -------------------------------------------------------------------------------------------
    int vendaSelecionada = 0;
    int iNroComandaInicio = 0;
    int iNroComandaFim = 0;
    int nroMesaSelecionada = 0;
    QString tipoVendaSelecionada = QStringLiteral("M");
    bool acesso_mesa_usuario = false;
    bool acesso_comanda_usuario = false;
    bool acesso_touch_usuario = false;

    bool bExigeSenhaTranferenciaMesa = false;
    bool bExigeSenhaReaberturaMesa = false, bExigeSenhaReaberturaComanda = false;
    bool bExigeGarconLancarItemMesa = false, bExigeGarconLancarItemComanda = false;
    bool bExigeSenhaCancelamentoItemMesa = false, bExigeSenhaCancelamentoItemComanda = false;
    bool bCouvertMesa = false, bCouvertComanda = false;
    bool bExigePreFechamentoMesa = false, bExigePreFechamentoComanda = false;
    bool bExigirsenhacancelarmesa = false, bExigirSenhaCancelamentoComanda = false;
    bool bAgruparItensIguaisMesa = false, bAgruparItensIguaisComanda = false;
    bool bExigirsenhaprefechamentomesa = false, bExigirsenhaprefechamentocomanda = false;
    bool bExigirsenhafechamentomesa = false, bExigirsenhafechamentocomanda = false;
    bool bExigeSenhaTranferenciaItem = false;

    // Every tile as last read, and those of the current mode.
    QList<vendatouch::TTile> qrVendaMesa;
    QList<vendatouch::TTile> tiles;
    int LinhaAtual() const { return m_atual; }
    const vendatouch::TTile* Atual() const;
    QList<vendatouch::TItemTouch> qrVendaItem;

    static constexpr int LarguraTile = 64;
    static constexpr int LinhasTiles = 11;
    int ColunasTiles() const { return m_colunas; }

    QLabel* lbModo = nullptr;
    TAvisoProducao* avisoProducao = nullptr;  // orders sent and nobody printing them
    QLabel* lbTituloTotalVendas = nullptr;
    QLabel* lbTotalVendas = nullptr;
    QLabel* lbTotalProdutos = nullptr;
    QLabel* lbTaxaServico = nullptr;
    QLabel* lbItens = nullptr;
    QLabel* lbItensCancelados = nullptr;
    QLineEdit* edNumero = nullptr;
    QTableWidget* grdItens = nullptr;
    // The current item of the list: its position, code, description, price, quantity, total and note.
    QLabel* lbItemOrdem = nullptr;
    QLabel* lbItemCodigo = nullptr;
    QLabel* lbItemDescricao = nullptr;
    QLabel* lbItemValor = nullptr;
    QLabel* lbItemQtde = nullptr;
    QLabel* lbItemTotal = nullptr;
    QLabel* lbItemObs = nullptr;
    void MostrarItemAtual(int linha);
    QWidget* grdTiles = nullptr;
    QPushButton* btExibirMesas = nullptr;
    QPushButton* btExibirComandas = nullptr;
    QList<QPushButton*> botoesTiles;
    TfrmControleMesaRelatorios* frmControleMesaRelatorios = nullptr;

    QAction* acAberturaDeMesa = nullptr;
    QAction* acPesquisarItem = nullptr;
    QAction* acCancelaItem = nullptr;
    QAction* acPreFechamentoImprimir = nullptr;
    QAction* acFecharMesa = nullptr;
    QAction* acTranferenciaMesa = nullptr;
    QAction* acTranferenciaItem = nullptr;
    QAction* acPagamentoAntecipado = nullptr;
    QAction* acReabrirMesa = nullptr;
    QAction* acCancelaMesa = nullptr;
    QAction* acAlterarTituloMesa = nullptr;
    QAction* acLimparMesa = nullptr;
    // Runs an action as its button or key does: a disabled action does nothing.
    static void Executar(QAction* acao);

    // --- the floor -------------------------------------------------------------------------------------
    // Reads the tiles again, keeping the selected tile by number and type.
    void AtualizarTiles();
    void btExibirMesasClick();
    void btExibirComandasClick();
    // Moves the selection to a tile of the current mode (its sale's items are read).
    void IrPara(int linha);
    // A touch on a tile: selects it and, by its status, opens, asks about a reservation or reopens.
    void TocarTile(int linha);
    void DuploToqueTile(int linha);
    // The keypad's digits, "Limpar" and "OK" (Enter in the edit).
    void TeclarNumero(const QString& digito);
    void btLimparClick();
    void btOkClick();
    void ValidaAcoes();
    // The sale's totals recomputed by the database, then both lists read again.
    void AtualizaTotalMesa(int iVenda);
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;
    void FormShow() override;

    // --- opening and items -----------------------------------------------------------------------------
    // Opens the selected table ("M") or a tab of that number ("C"); then its items.
    void AbrirVenda(const QString& tipo_venda, int nro_comanda);
    // "Inserir item": the waiter, the insertion dialog, and the order posted and sent to production.
    void InserirItens(int id_garcom = 0);

    // --- commands ------------------------------------------------------------------------------------------
    void acCancelaItemExecute();
    void acCancelaMesaExecute();
    void acPreFechamentoImprimirExecute();
    void acFecharMesaExecute();
    void acTranferenciaMesaExecute();
    void acTranferenciaItemExecute();
    void acPagamentoAntecipadoExecute();
    void acAlterarTituloMesaExecute();
    void acLimparMesaExecute();
    void acReabrirMesaExecute();

    // The authorisation prompt of a command: a user holding the right, with his password; 0 when the
    // prompt was not confirmed.
    int Autorizar(const QString& direito);

private:
    void montarTela();
    void criarAcoes(QWidget* painel);
    void mostrarTiles();
    void mostrarVenda();
    void aplicarModo(bool mesa);
    bool tabela() const { return tipoVendaSelecionada == QLatin1String("M"); }
    bool flag(bool mesa, bool comanda) const { return tabela() ? mesa : comanda; }
    int localizar(int nro, const QString& tipo) const;
    void alteradaOutroTerminal();
    void imprimirEPreFechar();
    void cancelarComItens(int id_venda);

    int m_atual = -1;
    int m_colunas = 1;
};
