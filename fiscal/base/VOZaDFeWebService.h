#pragma once
// The base of every call to a tax-authority web service. A concrete service says where to send
// (DefinirURL), which namespace and SOAP action (DefinirServicoEAction), what to send
// (DefinirDadosMsg), the header's version (GerarVersaoDadosSoap) and how to read the answer
// (TratarResposta); the base runs the steps in their fixed order, wraps the message in a SOAP 1.2
// envelope, refuses an expired certificate, saves the request and answer files (readable by the
// program's user only, through a masking hook), sends through the component's OnTransmit, the MF-e
// Integrador or the facade's HTTPS transport, lets OnTransmitError retry or absorb a failure, logs,
// and turns errors into the layer's exception. A call blocks until the answer or the time-out (the
// facade's worker-thread option is off in this system).
//
// Texts: the request (DadosMsg, EnvelopeSoap) is Unicode text, sent as UTF-8; the answer
// (RetornoWS, and RetWS as the services extract it) carries the answer's bytes one per character,
// as the transport returns them; the services decode them.
#include <VOZaDFe.h>

#include <QString>
#include <QStringList>
#include <exception>

class TGerador;

class TDFeWebService {
public:
    explicit TDFeWebService(TVOZaDFe& AOwner);
    virtual ~TDFeWebService() = default;
    TDFeWebService(const TDFeWebService&) = delete;
    TDFeWebService& operator=(const TDFeWebService&) = delete;

    // The concrete service's class, as the messages name it.
    virtual QString NomeClasse() const { return QStringLiteral("TDFeWebService"); }

    virtual void Clear();
    // Runs the call; the result of TratarResposta, false when a caught error was handled by the log.
    virtual bool Executar();

    const QString& SoapVersion() const { return FpSoapVersion; }
    const QString& SoapEnvelopeAtributtes() const { return FpSoapEnvelopeAtributtes; }
    const QString& HeaderElement() const { return FpHeaderElement; }
    const QString& BodyElement() const { return FpBodyElement; }
    const QString& Servico() const { return FpServico; }
    const QString& SoapAction() const { return FpSoapAction; }
    const QString& MimeType() const { return FpMimeType; }
    const QString& URL() const { return FpURL; }
    const QString& VersaoServico() const { return FpVersaoServico; }
    const QString& CabMsg() const { return FpCabMsg; }
    const QString& DadosMsg() const { return FpDadosMsg; }
    const QString& EnvelopeSoap() const { return FpEnvelopeSoap; }
    const QString& RetornoWS() const { return FpRetornoWS; }
    const QString& RetWS() const { return FpRetWS; }
    const QString& Msg() const { return FpMsg; }
    const QString& ArqEnv() const { return FpArqEnv; }
    const QString& ArqResp() const { return FpArqResp; }

    // Every element `elemento` (with or without a namespace prefix) with its content replaced by
    // asterisks: the masking the CSC service applies to codigoCsc in the files it saves. It reads the
    // text as written, well formed or not (the answer files are saved also when the answer is
    // refused), in one pass: a start tag's content ends at the first end tag of the same name after it.
    static QString MascararElemento(const QString& xml, const QString& elemento);

protected:
    virtual void RegistrarLog(const QString& msg, bool exibir);
    virtual void GerarErro(const QString& msg, const std::exception* e = nullptr);
    virtual void InicializarServico();
    virtual void DefinirServicoEAction();
    virtual void DefinirURL();
    virtual void DefinirDadosMsg();
    virtual void DefinirParamsIntegrador();
    virtual void DefinirEnvelopeSoap();
    virtual void SalvarArquivosEnvio();
    virtual void EnviarDados();
    virtual bool TratarResposta();
    virtual void SalvarArquivosResposta();
    virtual void FinalizarServico() {}
    virtual void VerificarSemResposta();
    virtual QString GetUrlWsdl() const;
    virtual void AssinarMensagem(const QString& conteudoXML, const QString& docElement, const QString& infElement,
                                 const QString& signatureNode, const QString& selectionNamespaces,
                                 const QString& idSignature, const QString& msgErro);
    virtual QString GerarMsgLog() { return QString(); }
    virtual QString GerarMsgErro(const std::exception&) { return QString(); }
    virtual QString GerarCabecalhoSoap();
    virtual QString GerarVersaoDadosSoap();
    virtual QString GerarUFSoap();
    // The moment as yyyymmddhhnnss, in front of each saved file's name.
    virtual QString GerarPrefixoArquivo();
    // What a saved request or answer file holds instead of the text given: a service that carries a
    // secret (the CSC) masks it here. The text itself is sent and read unchanged.
    virtual QString MascararArquivo(const QString& conteudo) const { return conteudo; }

    // The content of the first of the answer elements `elementos` in RetornoWS (LerConteudoSoap),
    // empty when there is none or no reply. A reply that is not well-formed XML raises
    // EVOZaDFeException "Erro ao obter resposta do webservice." followed by why and by the reply's
    // first 1 024 characters.
    QString ConteudoDaResposta(const QStringList& elementos) const;
    // The writer options of the request XML from the configuration, and its time zone.
    void ConfigurarOpcoesGerador(TGerador& gerador) const;
    bool UsaIntegrador() const { return FpDFeOwner.Integrador != nullptr; }
    TVOZaDFe& FpDFeOwner;
    TConfiguracoes& FpConfiguracoes;

    QString FpSoapVersion;
    QString FpSoapEnvelopeAtributtes;
    QString FpHeaderElement;
    QString FpBodyElement;
    QString FpServico;
    QString FpSoapAction;
    QString FpMimeType;
    QString FpURL;
    QString FpVersaoServico;
    QString FpCabMsg;
    QString FpDadosMsg;
    QString FpEnvelopeSoap;
    QString FpRetornoWS;
    QString FpRetWS;
    QString FpMsg;
    QString FpArqEnv;
    QString FpArqResp;

private:
    void Salvar(const QString& base, const QString& sufixo, const QString& conteudo, bool conteudoEhUTF8);
    void EnviarPeloIntegrador(const QString& envelope);
};
