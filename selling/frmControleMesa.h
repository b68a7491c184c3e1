#pragma once
// The table and tab map: the first screen of a table sale. A grid of cells, one per busy or reserved
// table (table mode) or per open tab (tab mode), the selected sale's items and totals at the right, a
// number box to type a table or tab, and the opening of a sale on a free table or tab.
#include "Venda.h"
#include "frmLancamentosProdutos.h"

#include <Decimal.h>
#include <Modal.h>

#include <QAbstractListModel>
#include <QAbstractTableModel>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QTime>
#include <QTimer>
#include <QVariant>

#include <optional>

class TAvisoProducao;
class QAction;
class QLabel;
class QLineEdit;
class QListView;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTableView;
class QKeyEvent;
class TfrmControleMesaRelatorios;
class TVOZaBAL;

// One cell of the map: a row of the map query.
struct TLinhaMapa {
    int nro_mesa = 0;            // the table's number, or the tab's
    QVariant id_mesa;            // mes_001; null for a tab
    int id_venda = 0;            // 0 when the table has no sale
    QString descricao_mesa;
    plat::Decimal valor_venda;
    plat::Decimal valor_tx;      // the 10 % service charge
    int status = 0;              // 4 free, 19 reserved, 8 occupied, 21 pre-closed, 15 to be released
    int cod_venda = -1;          // ven_029
    int usu_001_1 = -1;
    QString desc_status;
    QString nro_nome_mesa;
    QString obs_mesa;
    QString nome_reserva;
    QString telefone_reserva;
    QDate data_reserva;
    QTime hora_reserva;
    QDateTime data_abertura;
    int nro_pessoas = 0;
    int nro_couvert_m = 0;
    int nro_couvert_f = 0;
    QString cpf_cliente;
    plat::Decimal valor_antecipado;
    QString tipo_venda;          // "M" table, "C" tab
    plat::Decimal valor_pendente;
};

// The map query (never edited), filtered in memory by sale type, as the cells' model.
class TConsultaMapa : public QAbstractListModel {
    Q_OBJECT
public:
    explicit TConsultaMapa(QObject* parent = nullptr);

    static QString SQL();

    // Reads every cell of the company; the service charge goes into valor_tx when flag_tx_servico.
    void abrir(int emp, bool flag_tx_servico = true);
    // Reads again with the same values.
    void atualizar();
    void fechar();
    bool ativa() const { return m_ativa; }

    // "M" or "C": only the cells of that sale type; empty: every cell.
    void definirFiltro(const QString& tipo_venda);
    const QString& filtro() const { return m_filtro; }

    int linhas() const { return int(m_visiveis.size()); }
    const TLinhaMapa& linha(int i) const { return m_visiveis.at(i); }
    // The visible row with that number and type, or with that table; -1 when none.
    int localizar(int nro_mesa, const QString& tipo_venda) const;
    int localizarMesa(int id_mesa) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    // The sale of a row as the sale model: the map fills its header from the row (the map reads every
    // sale in one query), with the service charge shown added when bTaxaAdicional.
    static venda::TVenda VendaDaLinha(const TLinhaMapa& l, bool taxa_adicional);
    venda::TVenda Venda(int i) const { return VendaDaLinha(linha(i), bTaxaAdicional); }
    // The amount a cell shows: with the service charge, sale plus charge.
    static plat::Decimal ValorCelula(const TLinhaMapa& l, bool taxa_adicional);
    bool bTaxaAdicional = false;

private:
    void aplicarFiltro();

    QList<TLinhaMapa> m_todas;
    QList<TLinhaMapa> m_visiveis;
    QString m_filtro;
    int m_emp = 0;
    bool m_flagTx = true;
    bool m_ativa = false;
};

// An active line of the selected sale, as the right pane lists it: a line of the sale model.
using TItemMapa = venda::TLinhaVenda;

class TModeloItensMapa : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TModeloItensMapa(QObject* parent = nullptr);
    // The sale's active lines in their order, with their notes and add-ons; 0 empties the list.
    void carregar(int emp, int id_venda);
    // The stored lines, whatever the pane shows.
    const QList<TItemMapa>& itens() const { return m_itens; }
    // What the pane shows instead of the stored lines: the waiter's working list, with its note and
    // add-on lines. carregar shows the stored lines again.
    void exibir(const QList<lancamento::TItemLancamento>& lista, const QList<lancamento::TObsOpcionalLanc>& obs);
    void exibirCarregados();
    // The note ("Obs: ...") and the add-ons ("Opc: ... (price)") of the shown line, note first.
    QStringList detalhes(int linha) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QList<TItemMapa> m_itens;
    QList<lancamento::TObsOpcionalLanc> m_obs;
    QList<TItemMapa> m_exibidos;
    QList<lancamento::TObsOpcionalLanc> m_obsExibidos;
};

class TfrmControleMesa : public plat::TDialogo {
    Q_OBJECT
public:
    // tipo "M" starts in table mode, any other value in tab mode; a user who holds the tab right only
    // starts in tab mode. Refuses (message, silent abort) without either right, without an open cash
    // register, or in a mode the user has no right to.
    TfrmControleMesa(QWidget* Sender, const QString& tipo);
    ~TfrmControleMesa() override;

    // --- the screen ---------------------------------------------------------------------------------
    TConsultaMapa* qrVendaMesa = nullptr;
    QListView* DBCtrlGrid1 = nullptr;
    TModeloItensMapa* qrVendaItem = nullptr;
    QTableView* cxGridVendaItem = nullptr;
    QListWidget* cxGridObsOpcionais = nullptr;  // the note and add-ons of the selected item
    QRadioButton* rbMesa = nullptr;
    QRadioButton* rbComanda = nullptr;
    QLineEdit* edMesa = nullptr;
    TAvisoProducao* avisoProducao = nullptr;  // orders sent and nobody printing them
    QLabel* Label1 = nullptr;  // "MESA n" / "COMANDA n"
    QLabel* lbTituloTotalVenda = nullptr;
    QLabel* lbTotalVenda = nullptr;
    QLabel* lbValorServico = nullptr;
    QLabel* lbQtdePessoas = nullptr;
    QLabel* lbTituloValorAntecipado = nullptr;
    QLabel* lbValorAntecipado = nullptr;
    QLabel* lbTituloAPagar = nullptr;
    QLabel* lbAPagar = nullptr;
    QLabel* lbLegendaReserva = nullptr;
    QList<QLabel*> legendaMesa;
    QList<QLabel*> legendaComanda;
    QPushButton* btBalcao = nullptr;
    QPushButton* btTipoMesa = nullptr;
    QPushButton* btTipoComanda = nullptr;
    QPushButton* btDelivery = nullptr;
    QPushButton* btEncomenda = nullptr;
    QPushButton* btSair = nullptr;
    QTimer Timer1;
    TfrmControleMesaRelatorios* frmControleMesaRelatorios = nullptr;
    // The scale of the weighed items, set up from the terminal's settings when CKUTILIZABALANCA is on
    // (null otherwise); the item functions open it.
    TVOZaBAL* VOZaBAL1 = nullptr;
    void ConfigurarBalanca();

    // --- actions --------------------------------------------------------------------------------------
    QAction* acAberturaDeMesa = nullptr;
    QAction* acReabrirMesa = nullptr;
    QAction* acLimparMesa = nullptr;
    QAction* acAlterarTituloMesa = nullptr;
    QAction* acFecharMesa = nullptr;
    QAction* acCancelaMesa = nullptr;
    QAction* acJuntarMesas = nullptr;
    QAction* acBalcao = nullptr;
    QAction* acDelivery = nullptr;
    QAction* acPreFechamentoImprimir = nullptr;
    QAction* acEnviarCozinha = nullptr;
    // Runs an action as its shortcut does: a disabled action does nothing.
    static void Executar(QAction* acao);

    // --- state ----------------------------------------------------------------------------------------
    int vendaSelecionada = 0;
    int nroMesaSelecionada = 0;
    QString tipoVendaSelecionada;
    int id_garcom_selecionado = 0;
    int iNroComandaInicio = 0;
    int iNroComandaFim = 0;
    int AKey = 0;
    bool bLancandoItens = false;
    // The working list holds unsent lines: "Os itens adicionados ainda não foram lançados, gostaria de
    // lançá-los agora?" — Yes sends them, No drops them, Cancel keeps the selection on their sale and
    // aborts the action (silent abort).
    void PerguntarItensNaoLancados();
    bool bInsereItem1 = false;
    // The product lookup of the item functions is being typed in (the refresh waits).
    bool bPesquisaEmEdicao = false;
    bool Reiniciar = false;
    bool acesso_mesa_usuario = false;
    bool acesso_comanda_usuario = false;

    // Settings of the terminal.
    bool bExigeSenhaTranferenciaMesa = false;
    bool bTaxaAdicionalMesa = false;
    bool bTaxaAdicionalComanda = false;
    bool bAlteraValorUnitarioItemMesa = false;
    bool bAlteraValorUnitarioItemcomanda = false;
    bool bExigeGarconLancarItemMesa = false;
    bool bExigeGarconLancarItemComanda = false;
    bool bExigeSenhaCancelamentoItemMesa = false;
    bool bExigeSenhaCancelamentoItemComanda = false;
    bool bAgruparItensIguaisMesa = false;
    bool bAgruparItensIguaisComanda = false;
    bool bExigePreFechamentoMesa = false;
    bool bExigePreFechamentoComanda = false;
    bool bFracionadoMaiorValorMesa = false;
    bool bFracionadoMaiorValorComanda = false;
    bool bExigeSenhaReaberturaMesa = false;
    bool bExigeSenhaReaberturaComanda = false;
    bool bUtilizaGaveta = false;
    bool bUtilizaBalanca = false;
    int iTimeOutBalanca = 0;
    bool bOcultaValoresMesa = false;
    bool bOcultaValoresComanda = false;
    bool bExigesenhaprefechamentomesa = false;
    bool bExigesenhaprefechamentocomanda = false;
    bool bExigesenhafechamentomesa = false;
    bool bExigesenhafechamentocomanda = false;
    bool bExigeSenhaJuntarMesa = false;
    bool bExigeSenhaJuntarComanda = false;
    int largura_cod_barras = 0;
    int largura_cod_barras_produto = 0;
    int cod_barras_digito_1 = 0;
    bool bExige70pcVlUnitMesa = false;
    bool bExige70pcVlUnitComanda = false;
    bool bExige70pcFracionadoCatDiffMesa = false;
    bool bExige70pcFracionadoCatDiffComanda = false;
    bool bExigirnomeabrirmesa = false;
    bool bExigeSenhaCancelamentoComanda = false;
    bool bCouvertComanda = false;
    plat::Decimal fValorCouvertMascMesa;
    plat::Decimal fValorCouvertFemMesa;
    plat::Decimal fValorCouvertMascComanda;
    plat::Decimal fValorCouvertFemComanda;
    bool bAlteraValorUnitarioItemUsuario = false;
    void CarregaParametrosConfig();

    // --- the current cell -------------------------------------------------------------------------------
    // The selected row of the map query; -1 when none.
    int LinhaAtual() const;
    const TLinhaMapa* Atual() const;
    // The selected row's sale as the sale model (its header from the row); empty when none.
    std::optional<venda::TVenda> VendaAtual() const;
    // Moves the selection (as a click on a cell does, without the click handler) and loads the right pane.
    void IrPara(int linha);

    // --- handlers -----------------------------------------------------------------------------------------
    void FormShow() override;
    // The mode switch of the radio buttons, the keys "M" and "C" and the construction.
    void rbMesaClick();
    void btTipoMesaClick();
    void btTipoComandaClick();
    // The click on a cell: number box, header and totals of the current row.
    void DBCtrlGrid1Click();
    void DBCtrlGrid1DblClick();
    // Enter on the grid.
    void DBCtrlGrid1KeyPress();
    // The number box was left (or a restart re-selects): select, open or reopen what was typed.
    void edMesaExit();
    // The 30 s refresh; keeps the selection by number and type.
    void Timer1Timer();
    // Reads the map again, keeping the current cell when it is still there.
    void AtualizarMapa();
    // The keys the map takes before its controls; true when the key was used.
    bool FormKeyDown(int tecla, Qt::KeyboardModifiers modificadores = Qt::NoModifier);
    // The enabled actions for the current cell's status.
    void ValidaAcoesStatusMesas();

    // --- the working list of the item functions (temporary mode) -------------------------------------
    // Loaded for the selected sale on arrival when its sale type enters items on a waiter's list.
    QList<lancamento::TItemLancamento> cdsVendaItemLanc;
    QList<lancamento::TOpcionalLanc> cdsVendaItemOpcionalLanc;
    QList<lancamento::TOpcionalLanc> cdsVendaItemOpcionalCarregado;
    QList<lancamento::TObsOpcionalLanc> cdsVendaItemOpcionalObsLanc;
    int vendaListaTrabalho = 0;  // the sale the working list belongs to
    void CarregarListaTrabalho(int id_venda);
    // The pane's items: the working list while it belongs to the selected sale in the waiter's mode,
    // else the stored lines.
    void MostrarItens();
    // Sends the current sale's order (F7): asks "only the pending items?" when pedir_confirmacao
    // (Yes, No: the kitchen-print chooser, Cancel: nothing); in temporary mode writes the working list
    // first. Refuses, writing nothing, when the sale is no longer open. The print runs after the commit.
    void acEnviarCozinhaExecute(QObject* Sender, bool pedir_confirmacao);
    static QString PerguntaEnvio();

    // Opens a sale on a table (tipo_venda "M", id_mesa) or a tab ("C", comanda): with status 19 asks first
    // whether to open the reserved table; refuses with a message when the table or tab has an active
    // sale; then refreshes, selects the new cell and, when the setting asks for it, the rename dialog.
    // id_venda receives the new key and is left as it was when nothing was opened.
    void acAberturaDeMesaExecute(QObject* Sender, const QString& tipo_venda, const QVariant& comanda,
                                 const QVariant& id_mesa, int status, int& id_venda);
    // The same opening run by the item window: the window's waiter opens the sale and no rename dialog
    // follows (the window has none). Returns whether a sale was opened (id_venda then holds its key).
    bool AbrirVenda(const QString& tipo_venda, const QVariant& comanda, const QVariant& id_mesa, int status,
                    int id_garcom, bool renomear, int& id_venda);
    // "Conta Parcial [F5]": the supervisor prompt when the type's setting asks for it, the sale chooser on
    // the current cell, the bill of the chosen sale, and the sale pre-closed (refused, with a message,
    // when another terminal closed or cancelled it meanwhile).
    void acPreFechamentoImprimirExecute();
    // The item-entry window on the current cell, modal.
    void AbrirLancamentos();
    // The counter sale (touch or keyboard, by CKBALCAOMODOTOUCH) and the delivery desk ("D" or "E").
    void AbrirBalcao();
    void AbrirDelivery(const QString& tipo);

    static QString Legenda();

    // Closing stops the refresh; the number box is not left for a closing map.
    void done(int r) override;

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void montarTela();
    void criarAcoes();
    void aoChegarNaCelula();
    void aplicarModo(bool mesa);
    void restaurarSelecao(int primeiro, const QString& anterior);
    // "A mesa está reservada, gostaria de abrir mesmo assim?"
    bool perguntarReservada();
    bool temDireito(bool mesa) const;
    bool modoTemporario(const QString& tipo_venda) const;
    void enviarPedido(int id_venda, const QString& tipo_venda, bool pedir_confirmacao);
    // Leaving a sale whose working list holds unsent lines: Yes sends them, No drops them, Cancel
    // keeps the selection (silent abort).
    void sairDaVenda(int linha_destino);

    bool m_chegando = false;
    bool m_saindo = false;
    bool m_fechando = false;
};

// The terminal's scale as its settings give it (CKUTILIZABALANCA's set-up), owned by `dono`; null
// after the message when the settings are refused.
TVOZaBAL* CriarBalancaDoTerminal(QObject* dono);

// The map on screen (the one the opening routine and the item-entry window work on); null when none.
extern TfrmControleMesa* frmControleMesa;

// Handed over between a map and the fresh map of its restart: the number and mode ("Mesa" or
// "Comanda") to select again, and the number being re-selected (while set, selecting opens nothing).
extern QString sMesaRetorno;
extern QString sModoRetorno;
extern QString sMesaReentrada;

// The map command: creates the map, shows it modally and frees it; while the item-entry window asks for
// a restart, does it again on the same table or tab. A construction refused (on the first run or a
// restart) ends the command.
void ExecutarMapaMesas(QWidget* owner);
