#pragma once
// The POS-printer set-up of one printer role: edits the role's printer file (CONF/IMP_<ROLE>.xml, the
// file the main window reads before each printing to that role), activates a printer of its own with
// those settings, prints test texts, opens the drawer and reads status and information.
#include <Modal.h>

#include <QString>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QToolButton;
class TVOZaPosPrinter;

// Hands a file to the desktop's program for it, with an argument vector, never through a shell.
class IAbridorArquivo {
public:
    virtual ~IAbridorArquivo() = default;
    // False when the opener could not be started.
    virtual bool Abrir(const QString& arquivo) = 0;
};

// xdg-open.
class TAbridorArquivo : public IAbridorArquivo {
public:
    bool Abrir(const QString& arquivo) override;
};

// The opener in use (the real one unless a test installed another). Returns the previous one.
IAbridorArquivo& AbridorArquivo();
IAbridorArquivo* DefinirAbridorArquivo(IAbridorArquivo* abridor);

class TFrmPosPrinterConfig : public plat::TDialogo {
    Q_OBJECT
public:
    // A role blank after trimming cancels the creation with a silent abort.
    TFrmPosPrinterConfig(QWidget* sender, const QString& nome_impressora);
    ~TFrmPosPrinterConfig() override;

    // The role's printer file; a missing one is created empty (with its folder).
    void AbreXMLCFG();
    void LerConfiguracao();
    // All 21 keys from the controls.
    void GravarConfiguracao();

    QString NomeImpressora() const { return m_nomeImpressora; }
    QString ArquivoCFG() const { return m_arquivo; }

    TVOZaPosPrinter* VOZaPosPrinter1;

    QTabWidget* pgPaginas;
    QComboBox* cbxModelo;
    QComboBox* cbxPorta;
    QPushButton* btConfiguraPorta;
    QPushButton* btAtivar;
    QSpinBox* seColunas;
    QSpinBox* seEspLinhas;
    QComboBox* cbxPagCodigo;
    QSpinBox* seLinhasBuffer;
    QSpinBox* seLinhasPular;
    QLineEdit* edLog;
    QToolButton* SbArqLog;
    QCheckBox* cbTraduzirTags;
    QCheckBox* cbIgnorarTags;
    QCheckBox* cbControlePorta;
    QSpinBox* seBarrasLargura;
    QSpinBox* seBarrasAltura;
    QCheckBox* cbHRI;
    QSpinBox* seQRCodeTipo;
    QSpinBox* seQRCodeLarguraModulo;
    QSpinBox* seQRCodeErrorLevel;
    QSpinBox* seLogoKC1;
    QSpinBox* seLogoKC2;
    QSpinBox* seLogoFatorX;
    QSpinBox* seLogoFatorY;
    QPlainTextEdit* mImp;
    QPlainTextEdit* mLog;

    QPushButton* bTagFormatacaoCaracter;
    QPushButton* bTagsAlinhamento;
    QPushButton* bTagQRCode;
    QPushButton* bTagsCodBarras;
    QPushButton* bTagsTestePagCodigo;
    QPushButton* bTagsTesteInvalidas;
    QPushButton* bTagLogo;
    QPushButton* btLimpar;
    QPushButton* btImprimir;
    QPushButton* btSerial;
    QPushButton* btStatus;
    QPushButton* btLeituraInfo;
    QPushButton* btGaveta;
    QPushButton* btAjuda;

    // Live apply: each control's change reaches the test printer at once.
    void cbxModeloChange();
    void cbxPaginaCodigoChange();
    void cbxPortaChange();
    void seEspLinhasChange();
    void seColunasChange();
    void seLinhasBufferChange();
    void seLinhasPularChange();
    void cbTraduzirTagsChange();
    void cbIgnorarTagsChange();
    void cbControlePortaChange();
    void edLogChange();
    void seBarrasChange();
    void seQRCodeChange();
    void seLogoChange();

    void btAtivarClick();
    void btConfiguraPortaClick();
    void bTagFormatacaoCaracterClick();
    void bTagsAlinhamentoClick();
    void bTagQRCodeClick();
    void bTagsCodBarrasClick();
    void bTagsTesteInvalidasClick();
    void bTagsTestePagCodigoClick();
    void bTagLogoClick();
    void btAjudaClick();
    void btLimparClick();
    void btImprimirClick();
    void btSerialClick();  // "Teste Impressão Linha a Linha"
    void btStatusClick();
    void btLeituraInfoClick();
    void btGavetaClick();
    void SbArqLogClick();

    // Closing writes the file from the controls.
    void done(int r) override;

private:
    void aplicarTudo();
    void mostrarModeloEPorta();
    QStringList linhasFormatacaoCaracter() const;
    void adicionar(const QStringList& linhas);

    QString m_nomeImpressora;
    QString m_arquivo;
};
