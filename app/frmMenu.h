#pragma once
// The main window: owner of the process's one database connection, the start sequence, the status
// bar, the shop/restaurant look and the hub of the shared services.
#include <DataSetXML.h>
#include <Sql.h>

#include <QMainWindow>
#include <QTimer>
#include <functional>
#include <memory>

class QLabel;
class QAction;
class TRibbon;
class TVOZaPosPrinter;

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
    bool ConfirmacaoSenha(const QString& campo_permissao, int& id_usuario);
    bool ConfirmacaoSenhaSimples();
    void VerificaPermissaoAcesso(bool flag);
    void VerificaCaixaAberto();
    void AvisaEsoqueMinimo(int id_material, const QString& tipo_venda, const plat::Decimal& qtd_mov);
    void AbrirGaveta(bool abortar_a_erro);
    bool ConfiguraImpressoraPOS(const QString& impressora);
    // The printer file of a role: CONF/IMP_<ROLE>.xml under the program folder.
    static QString ArquivoImpressora(const QString& impressora);

    // The settings store of the terminal (CONF/CONFIGURACAO.XML).
    void AbreXMLCFG();
    QString arquivoCFG() const;
    QString LerString(const QString& sNome, const QString& Default) const;
    bool LerBoolean(const QString& sNome, bool Default) const;

    // The company row's values other modules read.
    int ramoAtividade() const;

    // The kitchen and mobile-order printing of the 15 s timer (set by the program).
    std::function<void()> aoImprimirPedidos;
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
};

// The one main window of the process.
extern TfrmMenu* frmMenu;
