#pragma once
// The outgoing NF-e (model 55) of the company: the list with its filter, the header editor to add or
// change a note, the removal of a note being typed, the send to the tax authority with the
// authorisation recorded (stock and budget), the cancellation, the correction letter, the number
// voiding, the DANFE or the cancellation event printed, DANFE and XML e-mailed to the customer, the
// customer's register, the invoice report, and a note made from a closed budget.
#include <frmModeloConsulta.h>

#include <QDate>
#include <QString>

#include <functional>
#include <memory>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class TVOZaNFe;
class TVOZaNFeDANFeRL;
class TInfEvento;

class TfrmControleNotaFiscalSaida : public TfrmModeloConsulta {
    Q_OBJECT
public:
    // id_usuario: the user who confirmed the access; he is the user of the notes and stock movements.
    TfrmControleNotaFiscalSaida(QWidget* sender, int id_usuario);
    ~TfrmControleNotaFiscalSaida() override;

    int id_usuario_nota;
    bool b_config_nfe_ok = false;
    int cod_cliente = 0;
    int iAmbiente = 0;
    int iFormaEmissao = 0;
    QString path_cancelamento;
    QString path_correcao;

    TVOZaNFe& VOZaNFe() const { return *m_nfe; }
    TVOZaNFeDANFeRL& DANFE() const { return *m_danfe; }

    // Filter.
    QComboBox* cbFiltroData;
    QDateEdit* edDataInicial;
    QDateEdit* edDataFinal;
    QLineEdit* edCodCliente;
    QPushButton* btBuscaCliente;
    QLabel* lbCliente;
    QLineEdit* edCFOP;
    QPushButton* btBuscaCFOP;
    QLabel* lbCFOP;
    QComboBox* cbFiltroSituacao;
    QComboBox* cbFiltroFinalidade;

    QPushButton* btExcluirNF;
    QPushButton* btEnviarNFE;
    QPushButton* btCancelarNF;
    QPushButton* btImprimir;
    QPushButton* btRelatorio;
    QPushButton* btOpcoes;
    QPushButton* btCancelar;
    QMenu* pmOpcoes;

    // "Filtrar".
    void btPesquisarClick() override;
    // "Incluir" and "Alterar".
    void btNovoClick() override;
    void btAbrirRegistroClick() override;
    void btIncluirNFClick() { btNovoClick(); }
    void btEditarNFClick() { btAbrirRegistroClick(); }
    void btExcluirNFClick();
    void btEnviarNFEClick();
    void btCancelarNFClick();
    void btImprimirClick();
    void btRelatorioClick();
    void Inutilizao1Click();
    void Enviarporemail1Click();
    void Cartadecorreo1Click();
    void Editarcliente1Click();
    void ImportarOramento1Click();
    // "Imprimir DANFE de um XML": a note, event or voiding file chosen by the user.
    void ImprimirDANFEXML1Click();
    void edCodClienteExit();
    void edCFOPExit();

    // The current row's note as the component's one NF-e, its XML built (nothing written).
    void GerarNFe();
    // The authorisation recorded in one transaction; false when the note had left status 0 already.
    bool AutorizaNFE(int id_nota, int finalidade, int id_orcamento);
    // The last receipt answered "duplicate" (204) for this very key.
    bool VerificaNFEEmitidaTimeout(const QString& chave_nfe);
    // The stock of the current note's lines, "E" or "S".
    void LancarEstoque(const QString& Movimento);

    // The files of a note: its XML by the month of emission, a filed cancellation event by a month.
    static QString ArquivoXML(const QDate& mes, const QString& chave);
    QString ArquivoCancelamento(const QDate& mes, const QString& id_evento) const;

private:
    struct TNota;
    bool LerNota(TNota& n);
    // The current note when it is authorised; otherwise its refusal (cancelled, or naoEnviada).
    bool LerNotaAutorizada(TNota& n, const QString& naoEnviada);
    // The note's XML loaded and one event of it sent; registered (135) it is filed and its id returned.
    QString EnviarEvento(const TNota& n, const std::function<void(TInfEvento&)>& preencher, const QString& pasta);
    // Sends the event, records it with `gravar` (given the event's id) and prints it. A failure to send
    // is told after `erro`; a failure to record, after `erro` and `naoGravado` with the id in it.
    void EnviarGravarEImprimirEvento(const TNota& n, const std::function<void(TInfEvento&)>& preencher,
                                     const QString& pasta, const QString& erro,
                                     const std::function<void(const QString& id)>& gravar, const QString& naoGravado);
    void ImprimirEventoEnviado();
    bool ConfiguracaoOk();
    void Atualizar();
    bool CarregarXML(const TNota& n);
    // The event file of the answer moved into folder/yyyymm of its registration; its 52-character id.
    QString ArquivarEvento(const QString& pasta);
    QString CancelamentoArquivado(const QString& chave) const;

    std::unique_ptr<TVOZaNFe> m_nfe;
    std::unique_ptr<TVOZaNFeDANFeRL> m_danfe;
    int m_id_nota_atual = 0;
};

// Asks for an XML file and previews its printout (printed from the preview): a note's DANFE in the
// layout the user picks, a processed event's or a number voiding's own printout; a file that is none
// of them says so and prints nothing.
void ImprimirDANFEDeXML(QWidget* dono = nullptr);
