#pragma once
// The base of every fiscal-document component: its configuration, its security facade, the optional
// e-mail sender and MF-e Integrador, XML files saved whole, the schema file of a service, the log
// event, the layer's exception, and the tax-authority service table (an INI text built in as a
// resource and replaceable by a file) with the endpoint of each service per model, state and
// environment.
#include <VOZaComponent.h>
#include <VOZaDFeConfiguracoes.h>
#include <VOZaDFeSSL.h>
#include <vovIni.h>

#include <QByteArray>
#include <QStringList>
#include <exception>
#include <functional>
#include <memory>

// The e-mail sender the component drives (the program links one over its SMTP code).
class TVOZaMailBase {
public:
    virtual ~TVOZaMailBase() = default;
    virtual void Clear() = 0;
    virtual void AddAddress(const QString& endereco) = 0;
    virtual void SetSubject(const QString& assunto) = 0;
    virtual void SetBody(const QStringList& linhas) = 0;
    virtual void SetAltBody(const QString& texto) = 0;
    virtual void ClearAttachments() = 0;
    virtual void AddAttachment(const QByteArray& dados, const QString& nome) = 0;
    virtual void AddAttachmentFile(const QString& arquivo) = 0;
    virtual void AddCC(const QString& endereco) = 0;
    virtual void AddReplyTo(const QString& endereco) = 0;
    virtual void Send() = 0;
};

// The MF-e Integrador as the web-service base uses it: a request through its exchange folders.
class TVOZaIntegradorBase {
public:
    virtual ~TVOZaIntegradorBase() = default;
    virtual void Clear() = 0;
    // name=value pairs of the next request.
    virtual QStringList& Parametros() = 0;
    // Who the request is for ("NFE", "NFCE") and the method called, in homologation or production.
    virtual void SetNomeComponente(const QString&) {}
    virtual void SetMetodo(const QString&, bool /*homologacao*/) {}
    // Sends the request under a new session number and waits for its answer, which it returns and
    // splits at "|" into Respostas; AdicionarNumeroSessao puts "numeroSessao" before the other
    // parameters (the MF-e's commands want it, the tax-authority requests do not). Throws the
    // Integrador's error ("Sem resposta do Integrador") when no answer arrives.
    virtual QString Enviar(bool AdicionarNumeroSessao) = 0;
    virtual const QStringList& Respostas() const = 0;
};

class TVOZaDFe : public TVOZaComponent {
    Q_OBJECT
public:
    explicit TVOZaDFe(QObject* AOwner = nullptr);
    ~TVOZaDFe() override;

    // Made on first use by CriarConfiguracoes (a family's factory is only seen after construction);
    // the facade then receives the configured values.
    TConfiguracoes& Configuracoes();
    TDFeSSL& SSL();

    // Optional links, not owned; whoever frees the linked object clears the link first.
    TVOZaMailBase* MAIL = nullptr;
    TVOZaIntegradorBase* Integrador = nullptr;

    // Every log line; Tratado true turns an error into a silent return.
    std::function<void(const QString& ALogLine, bool& Tratado)> OnGerarLog;
    // Sends a web-service request in place of the Integrador and the facade's transport. The answer
    // goes in Retorno as its bytes, one per character; a non-zero internal error code means failure.
    std::function<void(const QString& ConteudoXML, const QString& URL, const QString& SoapAction,
                       const QString& MimeType, QString& Retorno, int& HttpResultCode, int& InternalErrorCode)>
        OnTransmit;
    // A failed transmission: Retentar sends again, Tratado ends the call with no answer; neither
    // lets the failure go on to the caller.
    std::function<void(int HttpError, int InternalError, const QString& URL, const QString& DadosEnviados,
                       const QString& SoapAction, bool& Retentar, bool& Tratado)>
        OnTransmitError;

    // With false the table is read again from WebServices.Params (from the file or the resource when
    // those are empty); with true only when not yet loaded.
    virtual void CarregarParams(bool somenteSeNecessario = true);
    virtual QString SchemaDoServico(const QString& nomeServico) const;
    // The text after the first "_v" up to ".xsd".
    virtual QString VersaoDoArquivoSchema(const QString& nomeArquivo) const;
    // "4.00"; empty for 0 or less.
    virtual QString FormatarVersao(double versao) const;
    // Point or comma; 0 when unreadable.
    virtual double LerVersao(const QString& texto) const;
    // The schema file of a name and version in Arquivos.PathSchemas, empty when none; the version
    // becomes the one found (0 when none). Throws when the folder holds no schema at all.
    virtual QString LocalizarArquivoSchema(const QString& nomeSchema, double& versao);
    virtual QString GetNomeModeloDFe() const;
    virtual QString GetNameSpaceURI() const;
    // Throws "Componente VOZaMail não associado" without a sender. A recipient, copy, reply-to or
    // subject holding CR or LF is refused before the sender is touched (it would add mail headers).
    virtual void EnviarEmail(const QString& sPara, const QString& sAssunto, const QStringList& sMensagem,
                             const QStringList& sCC = {}, const QStringList& Anexos = {},
                             const QByteArray* StreamNFe = nullptr, const QString& NomeArq = QString(),
                             const QStringList& sReplyTo = {});

    // Saves an XML text whole (through a temporary file renamed over the old one). `privado`
    // creates the file readable by the program's user only.
    bool Gravar(const QString& nomeArquivo, const QString& conteudoXML, const QString& aPath = QString(),
                bool conteudoEhUTF8 = false, bool privado = false);
    // The XML as Gravar writes it, for callers that keep the bytes.
    static QByteArray ConteudoParaGravar(const QString& conteudoXML, bool conteudoEhUTF8);

    void LerServicoDeParams(const QString& modeloDFe, const QString& UF, TvovTipoAmbiente tipoAmbiente,
                            const QString& nomeServico, double& versao, QString& URL, QString& servico,
                            QString& soapAction);
    void LerServicoDeParams(const QString& modeloDFe, const QString& UF, TvovTipoAmbiente tipoAmbiente,
                            const QString& nomeServico, double& versao, QString& URL);
    void LerServicoChaveDeParams(const QString& nomeSessao, const QString& nomeServico, double& versao, QString& URL);
    void LerDeParams(const QString& nomeSessao, const QString& nomeServico, double& versao, QString& servico);
    virtual double LerVersaoDeParams(const QString& modeloDFe, const QString& UF, TvovTipoAmbiente tipoAmbiente,
                                     const QString& nomeServico, double versaoBase);
    virtual QString LerURLDeParams(const QString& modeloDFe, const QString& UF, TvovTipoAmbiente tipoAmbiente,
                                   const QString& nomeServico, double versaoBase);

    void FazerLog(const QString& msg, bool& tratado);
    // Logs "ERRO: " + the text, then throws EVOZaDFeException unless the log handler handled it.
    void GerarException(const QString& msg, const std::exception* e = nullptr);

protected:
    virtual std::unique_ptr<TConfiguracoes> CriarConfiguracoes();

private:
    std::unique_ptr<TDFeSSL> m_ssl;
    std::unique_ptr<TConfiguracoes> m_configuracoes;
    // The web services table as read, shared by every component given the same lines.
    std::shared_ptr<const TMemIniFile> m_params = std::make_shared<const TMemIniFile>();
    bool m_paramsCarregados = false;
    QStringList m_listaSchemas;
    QString m_pastaSchemas;
    bool m_listaLida = false;
};

// "%s" quoted between two quotation marks, as the table's messages write names.
QString ComAspas(const QString& nome);
