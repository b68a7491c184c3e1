#pragma once
// The terminal settings form: every setting of this terminal (CONF/CONFIGURACAO.XML) and the logged-in
// company's row, behind the manager's authorisation.
//
// The key rule: a control carrying the property "configuracao" (the form's Tag 1) is a setting whose
// key is its objectName in upper case, stored by its class: check box as LOGICO; line edit as TEXTO
// (the secrets, marked "segredo", masked and stored protected); TEdicaoNumero as NUMERO; radio group (TGrupoOpcoes)
// and spin box as NUMERO; a combo box named in ComboPorIndice by index, any other by text. The file
// is read once when the form is shown and written once when it is confirmed; rows the form does not
// own ride along untouched.
//
// The device tests and tools (printer, drawer, scale, caller ID, SAT, certificate, ECF and TEF panels)
// find their controls by key (Controle) and their places on the tabs (pagina, grupos below).
#include "EmpresaConfiguracao.h"

#include <ConfigArquivo.h>
#include <frmPadrao.h>

#include <QHash>
#include <QList>
#include <QMap>
#include <memory>

namespace endereco {
class TCidadePorNomeEditor;
}

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QVBoxLayout;
class TEdicaoNumero;
class TGrupoOpcoes;
class TVOZaNFe;

class TfrmConfiguracao : public TfrmPadrao {
    Q_OBJECT
public:
    // The main page control's pages, by index.
    enum Pagina {
        pgGeral, pgEmpresa, pgSAT, pgNFe, pgECF, pgMesa, pgDelivery, pgPDV, pgBalcao, pgComanda, pgImpressao,
        pgGaveta, pgBalanca, pgOrcamento, pgCasaNoturna, pgTEF, pgFinanceiro, pgRepresentante, pgCaixa,
        QuantidadePaginas
    };

    // ASenha skips the authorisation b_acesso_configuracao (so does AVisivel, the ECF-only mode);
    // tab_visivel >= 0 shows that page alone. A refused authorisation aborts the creation silently.
    TfrmConfiguracao(QWidget* sender, bool ASenha, int tab_visivel, bool AVisivel);
    ~TfrmConfiguracao() override;

    // The settings file this form reads and writes (CONF/CONFIGURACAO.XML).
    QString ArquivoCFG() const;
    // The setting control of a key (any case); null when the form has none.
    QWidget* Controle(const QString& chave) const;
    template <class T> T* Controle(const QString& chave) const { return qobject_cast<T*>(Controle(chave)); }
    // Every control that follows the key rule.
    const QList<QWidget*>& ControlesConfiguracao() const { return m_controles; }

    // Show steps, confirm and cancel.
    void FormShow() override;
    void act_confirmarExecute() override;
    void act_cancelarExecute() override;

    // The file as read by the show step; empty until then. Not empty: the text of the reading error.
    const QString& ErroLeitura() const { return m_erroLeitura; }
    // Loads every rule control from the file in memory, then the readers' defaults where a key is absent.
    void CarregarControles();
    void GravarControles();
    void CarregarExplicitas();
    void GravarExplicitas();
    // The fill-ins of an empty field (ports, line settings, web-service waits, layout version).
    void Preencher();
    // Confirm checks 2 to 5: the first one failing shows its message, focuses its field and returns false.
    bool VerificarConfirmacao();
    // Everything after the question: checks, both writes, the global state, the company row. False
    // when nothing was written (a check failed, the file could not be read) or the row was refused.
    bool Gravar();
    // The form's settings in memory (what the next Gravar writes).
    TConfigMemoria& Configuracoes() { return m_cfg; }

    // Company row.
    TEmpresaConfiguracao& Empresa() { return *m_empresa; }
    void AbrirEmpresa();
    // The columns whose field differs from the value read.
    QMap<QString, QVariant> AlteracoesEmpresa() const;
    // The field of a column of `empresas` (null when the form does not edit it).
    QWidget* CampoEmpresa(const QString& coluna) const { return m_camposEmpresa.value(coluna); }
    bool GravarEmpresa();
    void TipoDocumentoAlterado();
    void CepAlterado();
    // False when the city was refused (unknown id).
    bool CidadeAlterada();
    bool ContaPagarAlterada();
    void TipoJurosAlterado();
    void BuscarCep();
    void BuscarCidade();
    void BuscarContaPagar();
    void BuscarCFOP();

    // The reseller guard, run when the "Representante" page becomes the current one.
    void VerificarRepresentante();
    // The four library choices: the chosen set is applied to the form's NF-e component, whose
    // choices are then shown.
    void SSLLibAlterada();

    // The printer roles' POS set-up (CONF/IMP_<ROLE>.xml), shown modally.
    void AbrirConfiguracaoImpressora(const QString& papel);
    void AbrirVinculacaoAmbientes();

    QTabWidget* pcPrincipal;
    QTabWidget* pcNFe;  // "Dados NFCe", "Dados NFe", "Certificado", "Geral", "WebService", "Arquivos", "Email", "DANFe"
    QTabWidget* pcECF;  // "ECF", "Redução Z", "Menu Fiscal" and two hidden pages
    QWidget* pagina(int indice) const;

    // Places the device tests and tools go: one group per role on "Impressão" (with its set-up
    // button), and the settings groups of the drawer, scale and caller ID.
    QMap<QString, QGroupBox*> gbImpressoras;  // by role
    QList<QPushButton*> btImpressoras;        // set-up button per role, in the roles' order
    QLabel* lbImpressoraCaixa;                // which of the two till printer settings the receipt uses
    QGroupBox* gbGaveta;
    QGroupBox* gbBalanca;
    QGroupBox* gbIdentificadorChamada;
    QGroupBox* gbSAT;
    QGroupBox* gbExtratoSAT;     // "Impressão Extrato SAT", never shown
    QGroupBox* gbExtratoEscPos;
    QGroupBox* gbExtratoRelatorio;
    QGroupBox* gbSATRedeIPFix;
    QGroupBox* gbSATRedePPPoE;
    QGroupBox* gbSATRedeWifi;
    QPushButton* btVincularAmbientes;

    // Explicit settings (no key rule).
    QMap<QString, QComboBox*> cbImpressoras;  // by role: the printer name
    TGrupoOpcoes* rgTaxaAdicional;
    TGrupoOpcoes* rgTaxaAdicionalComanda;
    QComboBox* cbModeloImpGaveta;
    QComboBox* cbBalancaModelo;
    QComboBox* cbBalancaParity;
    QComboBox* cbBalancaStopBits;
    QComboBox* cbBalancaHandshaking;
    QComboBox* cbContaCorrentePadrao;
    QComboBox* cbFormaPagamentoPadrao;
    QComboBox* cbPlanoContaPadrao;
    TGrupoOpcoes* rgSuporteEscPos;  // "Com Suporte", "Sem Suporte"
    QCheckBox* ckExibirPreviewExtrato;
    QSpinBox* seLargura;
    QSpinBox* seMargemTopo;
    QSpinBox* seMargemRodape;
    QSpinBox* seMargemEsquerda;
    QSpinBox* seMargemDireita;
    QComboBox* cbModeloNaoFiscal;
    QSpinBox* seLinhasEntreExtratos;
    QSpinBox* seColunas;
    QSpinBox* seEspacoEntreLinhas;
    QSpinBox* seLarguraCodigoBarra;
    QLineEdit* edTEFReq;
    QLineEdit* edTEFRep;
    QLineEdit* edTEFVias;
    QComboBox* cbNFCeFormaEmissao;

    // Company fields with their own behaviour.
    QComboBox* cbTipoDocumento;   // emp_012: data 1 CNPJ, 2 CPF, 3 Outros
    QLineEdit* edDocumento;       // emp_004
    QLineEdit* edCep;
    QLineEdit* edCidade;          // cid_001
    QLineEdit* edCidadeNome;      // the city typed by name (with cidadePorNome), or shown
    endereco::TCidadePorNomeEditor* cidadePorNome;
    QLabel* lbCidadeEstado;
    QLabel* lbCidadePais;
    QLabel* lbCodIbge;
    QLineEdit* edContaPagar;      // id_conta_padrao_cpagar_nfe
    QLabel* lbContaPagar;
    QComboBox* cbTipoCalculoJuros;
    QCheckBox* ckMargemPrecoPrazo;
    TEdicaoNumero* edMargemPrecoPrazo;
    QCheckBox* ckUtilizaControleAmbiente;
    TEdicaoNumero* edComissaoVendedorBalcao;  // a second edit of comissao_vendedor

private:
    void montarPaginas();
    void aplicarVisibilidade();
    void aplicarHabilitacao();
    void paginasDoModo();
    void registrar(QWidget* controle);
    void vincular(const QString& coluna, QWidget* campo);
    void carregarListasFinanceiro();
    void cortarAoSair(QLineEdit* e);
    void mostrarCidade(const TEmpresaConfiguracao::TCidade& c);

    std::unique_ptr<TEmpresaConfiguracao> m_empresa;
    std::unique_ptr<TVOZaNFe> m_nfe;
    TConfigMemoria m_cfg;
    QString m_erroLeitura;
    QList<QWidget*> m_controles;
    QHash<QString, QWidget*> m_porChave;
    QMap<QString, QWidget*> m_camposEmpresa;
    int m_tabVisivel = -1;
    bool m_somenteECF = false;  // AVisivel, until the end of the show step
    bool m_mostrando = false;   // loading: the change handlers keep still
    bool m_verificandoRepresentante = false;
};
