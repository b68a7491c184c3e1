#pragma once
// The main window: owner of the process's one database connection, the start sequence, the status
// bar, the shop/restaurant look and the hub of the shared services.
#include <DataSetXML.h>
#include <Sql.h>

#include <QMainWindow>
#include <QSet>
#include <QTimer>
#include <functional>
#include <memory>

class QLabel;
class QAction;
class QProgressBar;
class TRibbon;
class TVOZaPosPrinter;

namespace plat {
class TRelatorio;
}

class TfrmMenu : public QMainWindow {
    Q_OBJECT
public:
    explicit TfrmMenu(QWidget* parent = nullptr);
    ~TfrmMenu() override;

    plat::Conexao conexao;
    plat::TDataSetXML cdsConexao;          // the contents of CONF/SERVER.XML
    std::unique_ptr<plat::Consulta> qrEmpresa;
    QTimer tmStatus;
    QTimer TmImpMobile;
    QList<QLabel*> StatusBar1;             // user, server, computer, cash register, company
    QLabel* imgLOGO = nullptr;
    TRibbon* dxRibbon1 = nullptr;
    QAction* act_Sair = nullptr;
    QAction* act_Logoff = nullptr;
    TVOZaPosPrinter* VOZaPosPrinter1 = nullptr;  // the shared POS printer of the drawer, receipts and kitchen

    // Start, part 1 (run by the constructor) and part 2 (the first showing).
    void FormCreate();
    void FormShow();
    bool ConectaBanco();
    // The device paths of "COMn" and "LPTn" from the terminal's settings.
    void AplicarCaminhosPortas();
    void conexaoAfterConnect();
    bool EfetuaLogin();
    void carregaCaixaUsuario();
    void AlternaLojaRestaurante();
    void tmStatusTimer();
    void StatusBar1DblClick();
    bool FormCloseQuery();
    void act_LogoffExecute();
    void act_SairExecute();
    void FechaJanelasFilhas();

    // Shared services of the modules.
    static bool ConfirmacaoSenha(const QString& campo_permissao, int& id_usuario);
    bool ConfirmacaoSenhaSimples();
    // The sale's checks of VerificacoesVenda.h, for the screens that ask the main window.
    static void VerificaPermissaoAcesso(bool flag);
    void VerificaCaixaAberto();
    // What the receipt engine below the screens asks of this window, installed while it lives.
    std::unique_ptr<class IServicosCupom> servicosCupom;
    void AvisaEsoqueMinimo(int id_material, const QString& tipo_venda, const plat::Decimal& qtd_mov);
    void AbrirGaveta(bool abortar_a_erro);
    // Drawer 1 opened on the shared POS printer set to that model and port (the settings form tries
    // values not saved yet); the printer is left inactive, also when this throws.
    void AbrirGavetaCom(int modelo, const QString& porta);
    bool ConfiguraImpressoraPOS(const QString& impressora);
    // The printer file of a role: CONF/IMP_<ROLE>.xml under the program folder.
    static QString ArquivoImpressora(const QString& impressora);

    // The settings store of the terminal (CONF/CONFIGURACAO.XML).
    void AbreXMLCFG();
    QString arquivoCFG() const;
    QString LerString(const QString& sNome, const QString& Default) const;
    bool LerBoolean(const QString& sNome, bool Default) const;

    // The scale item file of the maker ("T" Toledo MGV6, anything else Filizola Smart) and the IBPT
    // table import of the ribbon (ArquivoBalanca.h does the work).
    void ExportaArquivoBalanca(const QString& fabricante);
    void dxBarLargeButton98Click();
    QProgressBar* ProgressBar1 = nullptr;  // at the bottom, shown while the IBPT table is imported
    QLabel* lblProgresso = nullptr;

    // The company row's values other modules read.
    int ramoAtividade() const;

    // The kitchen and mobile-order printing of the 15 s timer (TmImpMobileTimer unless replaced).
    std::function<void()> aoImprimirPedidos;

    // Kitchen orders and the bills mobile devices ask for: the 15 s timer, and the order-sending
    // commands of the table screens (ImprimePedidoProducao directly, so their orders print at once).
    bool imprime_cozinha = false;  // CKIMPRIMEPEDIDOSCOZINHA: print every terminal's orders
    bool imprime_local = false;    // CKIMPRIMIREMIMPRESSORALOCAL: print the orders entered here
    void TmImpMobileTimer();
    // 1: the items of every terminal; 2: only the items entered on this terminal.
    void ImprimePedidoProducao(int nOpcao);
    void ImprimePrefechamentoMobile();
    // The orders this terminal printed and has not yet marked printed (CONF/PEDIDOS_PRODUCAO.json).
    static QString ArquivoPedidosEmImpressao();
    // Report-mode printing of one copy of an order on a printer queue (plat::ImprimirRelatorio by
    // default; tests print to PDF).
    std::function<void(const plat::TRelatorio& relatorio, const QString& impressora)> aoImprimirRelatorioProducao;
    // Runs between claiming the orders and printing them (empty in the program).
    std::function<void()> aposReservarPedidos;
    // Prints one bill a mobile device asked for (the bill form lives in the selling library: the program
    // sets this); false, after its own message, or an exception when it did not print. Unset, the
    // requests wait.
    std::function<bool(int id_venda)> aoImprimirPrefechamento;
    // Runs once the start has ended: after the first login, with the status bar filled and the timers
    // started (empty in the program unless a command is asked for at start, ComandosRibbon.h).
    std::function<void()> aposInicio;
    // Ends the program (the application's exit by default; tests replace it).
    std::function<void()> aoEncerrarPrograma;
    bool programaEncerrado() const { return m_encerrado; }
    QString textoPainel(int i) const;

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void encerrarPrograma();
    void montarRibbon();
    bool lerArquivoServidor(QString& servidor, QString& banco, QString& senha);
    void gravarArquivoServidor(const QString& servidor, const QString& banco, const QString& senha);

    bool m_encerrado = false;
    bool m_mostrado = false;
    bool m_fechando = false;
    bool m_imprimindoPedidos = false;
    // Bill errors already shown ("company/sale|text"): a bill that keeps failing is retried quietly.
    QSet<QString> m_errosPrefechamento;

public:
    // ---- Non-fiscal receipt and bill (CupomNaoFiscal.h) ----
    // Lays the sale out as the customer's receipt or bill in the tag markup for the role's printer
    // (COLUNAS of CONF/IMP_<ROLE>.xml: 42 narrow, 48 wide; 48 without the file) and prints it as
    // numero_vias separate jobs, or shows it in the preview. Another column count is told by a
    // message naming the role and nothing is printed; a failed set-up is told by
    // ConfiguraImpressoraPOS; a failed print by its own message. The sale goes on in every case; the
    // result says whether the text was printed (or previewed). A field missing from a dataset throws
    // plat::Erro to the caller.
    bool ImprimeCupomPOS(class TConjuntoDados& dsVenda, TConjuntoDados* dsDadosCliente, TConjuntoDados& dsVendaItem,
                         TConjuntoDados& dsVendaItemOpcional, TConjuntoDados& dsVendaItemFracionadoRep,
                         TConjuntoDados& dsVendaItemFracionadoOpcional, TConjuntoDados& dsParcelasPagamentos,
                         TConjuntoDados* dsCreceberFiado, int variacao_relatorio, const QString& mensagem_couvert,
                         const QString& mensagem_final, const QString& mensagem_comanda,
                         bool suprimir_cabecalho_rodape_cupom, const QString& entregador_delivery,
                         const QString& impressora, int numero_vias, bool Pre_Fechamento,
                         bool pre_visualizar_relatorio, bool finaliza, bool couvert_no_total = false);
    // The receipt's text: the datasets, options and width of `cupom` with this window's company
    // row, the register's operator, the software-house line, the program's version and the payment
    // forms of the company filled in.
    QString MontaCupomPOS(struct TCupomNaoFiscal cupom);
    // The company row of the receipts' header (qrEmpresa), empty fields when it is not open.
    struct TEmpresaCupom EmpresaCupom() const;
};

// The one main window of the process.
extern TfrmMenu* frmMenu;
