#pragma once
// The SAT component: the one entry to SAT devices (through their library) and MF-e devices (through
// the Integrador). It owns the CF-e and cancellation models, the settings, the last answer and status
// and one driver chosen by Modelo, and prints through one linked CF-e receipt.
//
// Every device command runs in one frame: a busy guard, a fresh session number, a log line, the
// answering event or the driver, the parsing of the answer, the check that the answer is the
// session's own (with recovery of a lost answer when asked), then the command's own decoding.
// Device secrets (activation code, application signature) are asked of the events at each use and
// never logged.
#include "VOZaSATClass.h"
#include "VOZaSATConfig.h"
#include "VOZaSATErro.h"
#include "VOZaSATResposta.h"
#include "VOZaSATStatus.h"

#include <VOZaComponent.h>
#include <VOZaDFe.h>
#include <VOZaDFeSSL.h>
#include <vovCFe.h>
#include <vovCFeCanc.h>
#include <vovRede.h>

#include <QByteArray>
#include <QIODevice>
#include <QStringList>
#include <functional>
#include <memory>

class TVOZaSAT;
class TVOZaIntegrador;

// The linked CF-e receipt (implemented by the printouts). Each operation prints the documents given
// or, with none, the linked component's current ones. The link is two-way and kept by the component
// (TVOZaSAT::SetExtrato): whichever side goes first leaves the other unlinked, never dangling.
class TVOZaSATExtratoBase {
    friend class TVOZaSAT;

public:
    TVOZaSATExtratoBase() = default;
    TVOZaSATExtratoBase(const TVOZaSATExtratoBase&) = delete;
    TVOZaSATExtratoBase& operator=(const TVOZaSATExtratoBase&) = delete;
    virtual ~TVOZaSATExtratoBase();

    // The component this receipt is linked to; null when none.
    TVOZaSAT* VOZaSATLigado() const { return FVOZaSAT; }

    virtual void ImprimirExtrato(vovCFe::TCFe* ACFe = nullptr) = 0;
    virtual void ImprimirExtratoResumido(vovCFe::TCFe* ACFe = nullptr) = 0;
    virtual void ImprimirExtratoCancelamento(vovCFe::TCFe* ACFe = nullptr,
                                             vovCFeCanc::TCFeCanc* ACFeCanc = nullptr) = 0;

protected:
    TVOZaSAT* FVOZaSAT = nullptr;
};

class TVOZaSAT : public TVOZaComponent {
    Q_OBJECT
    // The MF-e driver's card-payment calls run inside the component's command frame.
    friend class TVOZaSATMFe_integrador_XML;

public:
    explicit TVOZaSAT(QObject* AOwner = nullptr);
    ~TVOZaSAT() override;

    // Owned objects.
    TVOZaSATConfig& Config() const { return *m_config; }
    TVOZaSATConfigArquivos& ConfigArquivos() const { return *m_configArquivos; }
    vovRede::TRede& Rede() const { return *m_rede; }
    vovCFe::TCFe& CFe() const { return *m_cfe; }
    // Puts `documento` (never null) in place of the document held, which comes back.
    std::unique_ptr<vovCFe::TCFe> TrocarCFe(std::unique_ptr<vovCFe::TCFe> documento);
    vovCFeCanc::TCFeCanc& CFeCanc() const { return *m_cfeCanc; }
    TVOZaSATResposta& Resposta() const { return *m_resposta; }
    TVOZaSATStatus& Status() const { return *m_status; }
    TDFeSSL& SSL() const { return *m_ssl; }
    // The driver of the current model (the base one for satNenhum).
    TVOZaSATClass& SAT() const { return *m_sat; }

    TVOZaSATExtratoBase* Extrato() const { return m_extrato; }
    // Links the receipt both ways: the previous receipt lets go of this component, and the new one
    // lets go of the component it was linked to. Null unlinks.
    void SetExtrato(TVOZaSATExtratoBase* valor);

    // The MF-e Integrador the MF-e driver sends through; not owned, cleared when it goes.
    TVOZaIntegrador* Integrador() const { return m_integrador; }
    void SetIntegrador(TVOZaIntegrador* valor);

    // The e-mail sender of EnviarEmail; not owned: whoever frees it clears the link first.
    TVOZaMailBase* MAIL() const { return m_mail; }
    void SetMAIL(TVOZaMailBase* valor) { m_mail = valor; }

    TVOZaSATModelo Modelo() const { return m_modelo; }
    // Refused while initialised, and for the MF-e without an Integrador; the old driver goes. The
    // library drivers are built in; any other driver (the MF-e one over the Integrador) is the one
    // registered for its model with RegistrarDriverSAT, which also takes precedence over a built-in.
    void SetModelo(TVOZaSATModelo valor);
    QString ModeloStr() const { return m_sat->ModeloStr(); }

    const QString& NomeDLL() const { return m_nomeDLL; }
    // Trimmed; a folder alone (or nothing) gets the file name "SAT.DLL".
    void SetNomeDLL(const QString& valor);

    bool ValidarNumeroSessaoResposta = false;
    int NumeroTentativasValidarSessao = 1;
    QString ArqLOG;

    bool Inicializado() const { return m_inicializado; }
    void SetInicializado(bool valor);
    void Inicializar();
    void DesInicializar();

    // The session of the command under way, or of the last one.
    int numeroSessao() const { return m_numeroSessao; }
    // Asked of OnGetcodigoDeAtivacao / OnGetsignAC at each call; empty without the event.
    QByteArray codigoDeAtivacao() const;
    QByteArray signAC() const;
    const QString& RespostaComando() const { return m_respostaComando; }
    bool AguardandoResposta() const { return m_aguardandoResposta; }
    QString PrefixoCFe() const { return m_prefixoCFe; }
    QString GetNomeModeloCFe() const { return m_prefixoCFe; }

    // Events, all optional.
    std::function<void(const QString& ALogLine, bool& Tratado)> OnGravarLog;
    std::function<void(QByteArray& Chave)> OnGetcodigoDeAtivacao;
    std::function<void(QByteArray& Chave)> OnGetsignAC;
    std::function<void(int& NumeroSessao)> OnGetNumeroSessao;
    std::function<void(TVOZaSAT* Sender)> OnAguardandoRespostaChange;
    // Answer a command in place of the driver: the driver runs only when ARetorno stays empty.
    using TOnComandoDados = std::function<void(const QString& ADados, QString& ARetorno)>;
    using TOnComando = std::function<void(QString& ARetorno)>;
    TOnComandoDados OnEnviarDadosVenda;
    TOnComandoDados OnCancelarUltimaVenda;
    TOnComandoDados OnConsultarNumeroSessao;
    TOnComando OnConsultaStatusOperacional;
    TOnComando OnExtrairLogs;
    TOnComando OnConsultarSAT;
    std::function<void(int ACod, const QString& AMensagem)> OnMensagemSEFAZ;
    // Given to ConfigArquivos: may change a computed folder.
    TVOZaSATConfigArquivos::TOnCalcPath& OnCalcPath() { return m_configArquivos->OnCalcPath; }

    // A new sale on a CF-e model (the component's own by default), filled from Config and the
    // application signature.
    void InicializaCFe(vovCFe::TCFe* ACFe = nullptr);

    // The device commands; each returns the decoded answer.
    QString AssociarAssinatura(const QString& CNPJvalue, const QString& assinaturaCNPJs);
    QString AtivarSAT(int subComando, const QString& CNPJ, int cUF);
    QString AtualizarSoftwareSAT();
    QString BloquearSAT();
    QString CancelarUltimaVenda(const QString& chave, const QString& dadosCancelamento);
    // Cancels the CF-e in memory (CFe2CFeCanc).
    QString CancelarUltimaVenda();
    QString ComunicarCertificadoICPBRASIL(const QString& certificado);
    // Empty data sends Rede's XML; other data is loaded into Rede first.
    QString ConfigurarInterfaceDeRede(const QString& dadosConfiguracao = QString());
    QString ConsultarNumeroSessao(int cNumeroDeSessao);
    QString ConsultarSAT();
    QString ConsultarStatusOperacional();
    QString DesbloquearSAT();
    QString EnviarDadosVenda(const QString& dadosVenda);
    // Sends the CF-e in memory, written with the application's fields only.
    QString EnviarDadosVenda();
    // The device log: into a file, a list of lines, or (Base64-decoded) a stream.
    void ExtrairLogs(const QString& NomeArquivo);
    void ExtrairLogs(QStringList& AStringList);
    QString ExtrairLogs(QIODevice& AStream);
    QString TesteFimAFim(const QString& dadosVenda);
    QString TrocarCodigoDeAtivacao(const QString& codigoDeAtivacaoOuEmergencia, int opcao, const QString& novoCodigo);

    // No device: the sale XML against Config.ArqSchema.
    bool ValidarDadosVenda(const QString& dadosVenda, QString& msgErro);
    // The device's layout version; refuses a device below VersaoLayout (when above 0).
    double VerificarVersaoSAT(double VersaoLayout = 0);
    void CFe2CFeCanc();

    void DecodificaRetorno6000();
    void DecodificaRetorno7000();

    // Folder (created) and name of the CF-e / cancellation files; Pasta empty takes the settings'.
    QString CalcCFeNomeArq(const QString& Pasta, const QString& NomeArquivo, const QString& Sufixo = QString(),
                           const QString& Extensao = QStringLiteral(".xml"));
    QString CalcCFeCancNomeArq(const QString& Pasta, const QString& NomeArquivo, const QString& Sufixo = QString(),
                               const QString& Extensao = QStringLiteral(".xml"));

    void ImprimirExtrato();
    void ImprimirExtratoResumido();
    void ImprimirExtratoCancelamento();

    // Through MAIL. A recipient, copy or subject holding CR or LF is refused before MAIL is used.
    void EnviarEmail(const QString& sPara, const QString& sAssunto, const QString& NomeArq, const QStringList& sMensagem,
                     const QStringList& sCC, const QStringList& Anexos, const QByteArray& StreamCFe);
    // With the CF-e's XML attached as "AD" + its Id + ".xml".
    void EnviarEmail(const QString& sPara, const QString& sAssunto, const QStringList& sMensagem,
                     const QStringList& sCC = {}, const QStringList& Anexos = {});

    void DoLog(const QString& AString);

    // The answer bytes as text in Config.PaginaDeCodigo: 65001 UTF-8, 0 Windows-1252, any other
    // through the system's converter as "CP<n>".
    QString DecodificarResposta(const QByteArray& resposta) const;

private:
    // Which command is under way: the sale, cancellation, test and session query never take
    // another session's answer.
    enum class TComando { Outro, Venda, Cancelamento, Teste, ConsultaSessao };

    std::unique_ptr<TVOZaSATClass> CriarDriver(TVOZaSATModelo modelo);
    void SetAguardandoResposta(bool valor, bool comEvento = true);
    int GerarnumeroSessao();
    void IniciaComando();
    QString FinalizaComando(const QString& AResult);
    // Session and code fields both numbers.
    bool RespostaBemFormada() const;
    // The frame: start, `antes` (files and log lines of the command), the answering event, the
    // driver when the event left the answer empty (its bytes read in the code page), `depois`, the
    // finish. Returns false when the finish recovered the answer through a session query (which
    // already decoded it).
    bool Executar(TComando tipo, const QString& textoLog, const std::function<void()>& antes,
                  const std::function<QString()>& evento, const std::function<QByteArray()>& driver,
                  const std::function<void()>& depois = {});
    QByteArray CodificarArgumento(const QString& s) const;
    static QByteArray ParaUTF8ComDeclaracao(const QString& dados);
    QString TextoRespostaParaLog(const QString& resposta) const;
    // The Base64 field of the answer decoded; anything but Base64 (or nothing, for a document)
    // raises "Documento inválido".
    QByteArray DecodificarBase64(int campo, bool vazioValido = false) const;
    [[noreturn]] void DocumentoInvalido() const;
    // Reads a returned document into its model; what does not read raises "Documento inválido".
    void LerDocumento(const QByteArray& xml, const std::function<void(const QByteArray&)>& ler,
                      const std::function<void()>& limpar, const std::function<bool()>& lido) const;
    // Folder (created, with its parents) of a file under a base folder for a document.
    QString PastaDoArquivo(const QString& base, const QString& CNPJ, const QDateTime& data);
    // The 44-digit key a returned document is named by; anything else raises.
    static QString ChaveParaNome(const QString& chave);
    // The cancellation's name part: its Id, else the digits of its "CFe" + 44-digit chCanc.
    QString IdCancParaNome(const QString& chCancReserva = QString()) const;
    // Saved files carry the application's signature: readable by their owner only.
    static void GravarPrivado(const QString& arquivo, const QByteArray& conteudo);

    std::unique_ptr<TDFeSSL> m_ssl;
    std::unique_ptr<TVOZaSATConfig> m_config;
    std::unique_ptr<TVOZaSATConfigArquivos> m_configArquivos;
    std::unique_ptr<vovRede::TRede> m_rede;
    std::unique_ptr<vovCFe::TCFe> m_cfe;
    std::unique_ptr<vovCFeCanc::TCFeCanc> m_cfeCanc;
    std::unique_ptr<TVOZaSATResposta> m_resposta;
    std::unique_ptr<TVOZaSATStatus> m_status;
    std::unique_ptr<TVOZaSATClass> m_sat;

    TVOZaSATExtratoBase* m_extrato = nullptr;
    TVOZaIntegrador* m_integrador = nullptr;
    QMetaObject::Connection m_integradorDestruido;
    TVOZaMailBase* m_mail = nullptr;

    TVOZaSATModelo m_modelo = satNenhum;
    QString m_nomeDLL;
    bool m_inicializado = false;
    int m_numeroSessao = 0;
    QString m_respostaComando;
    bool m_aguardandoResposta = false;
    QString m_prefixoCFe = QStringLiteral("CFe");

    QString m_comandoLog;
    int m_errosSessaoCount = 0;
    int m_sessaoAVerificar = 0;
    TComando m_comando = TComando::Outro;
    bool m_recuperou = false;
};
