#pragma once
// The security facade: the one object through which the fiscal layer reaches the company
// certificate, digests, XML signatures, schema validation and HTTPS. It owns one exchangeable
// back-end per concern (certificate and digest, HTTPS, XML signature) and adds what they share:
// argument checks, the masked password, the output forms of digests, HMAC, the declaration kept
// around signing and the serialised sends with their optional worker thread.
#include "VOZaDFeUtil.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class QIODevice;

// The configuration stores these as ordinals: members are only ever appended.
enum TSSLLib { libNone, libOpenSSL, libCapicom, libCapicomSoap, libWinCrypt, libCustom };
enum TSSLCryptLib { cryNone, cryOpenSSL, cryCapicom, cryWinCrypt };
enum TSSLHttpLib { httpNone, httpWinINet, httpWinHttp, httpOpenSSL, httpIndy };
enum TSSLXmlSignLib { xsNone, xsXmlSec, xsMsXml, xsMsXmlCapicom, xsLibXml2 };
// A1: the key in software; A3: on a smart card or token.
enum TSSLTipoCertificado { tpcDesconhecido, tpcA1, tpcA3 };
// The numbers of the CAPICOM store locations.
enum TSSLStoreLocation { slMemory, slLocalMachine, slCurrentUser, slActiveDirectory, slSmartCard };
// Only stored here, for the HTTPS back-ends.
enum TSSLType { LT_all, LT_SSLv2, LT_SSLv3, LT_TLSv1, LT_TLSv1_1, LT_TLSv1_2, LT_SSHv2 };

// The member's name as the messages write it (dgstRMD160).
QString SSLDgstToStr(TSSLDgst digest);

// Text helpers of the declaration and of line breaks around signing.
// The first 50 characters, lower-cased, hold "encoding" and after it "utf-8".
bool TemDeclaracaoUTF8(const QString& xml);
// From the first "<?" to the next "?>" inclusive; empty when either is missing.
QString ObterDeclaracaoXml(const QString& xml);
QString RemoverDeclaracaoXml(const QString& xml);
// CR LF and lone CR become LF, then every LF becomes the substitute; a blank text stays as it is.
QString AjustarQuebrasDeLinha(const QString& texto, const QString& substituto);
// Each byte xor the key byte at its position (the key repeated), a byte equal to its key byte kept
// as it is; twice with the same key gives the data back. An empty key or data changes nothing.
QByteArray EmbaralharXor(const QByteArray& dados, const QByteArray& chave);

// The data of one certificate. Setting the subject derives the holder's name and CNPJ; setting the
// issuer derives the certification authority.
class TDadosCertificado {
public:
    TDadosCertificado() { Clear(); }
    void Clear();

    // Upper-case hexadecimal, most significant byte first.
    QString NumeroSerie;
    QString Certificadora;
    // The end of validity in local time; invalid for none.
    QDateTime DataVenc;
    QString RazaoSocial;
    // 14 digits of a company or 11 of a person.
    QString CNPJ;
    TSSLTipoCertificado Tipo = tpcDesconhecido;
    // DER in Base64, no line breaks.
    QString DERBase64;
    // SHA-1 of the DER, upper-case hexadecimal.
    QString ThumbPrint;

    const QString& IssuerName() const { return m_issuerName; }
    void SetIssuerName(const QString& valor);
    const QString& SubjectName() const { return m_subjectName; }
    void SetSubjectName(const QString& valor);

    // ICP-Brasil subjects read CN=HOLDER NAME:digits.
    static QString GetCNPJFromSubjectName(const QString& subjectName);
    static QString GetRazaoSocialFromSubjectName(const QString& subjectName);
    static QString GetCertificadoraFromIssuerName(const QString& issuerName);

private:
    QString m_issuerName;
    QString m_subjectName;
};

class TListaCertificados {
public:
    int Count() const { return int(m_itens.size()); }
    TDadosCertificado* GetObject(int indice) const { return m_itens.at(size_t(indice)).get(); }
    void SetObject(int indice, std::unique_ptr<TDadosCertificado> item) { m_itens.at(size_t(indice)) = std::move(item); }
    TDadosCertificado* New();
    int Add(std::unique_ptr<TDadosCertificado> item);
    void Clear() { m_itens.clear(); }

private:
    std::vector<std::unique_ptr<TDadosCertificado>> m_itens;
};

class TDFeSSL;

// Base of the certificate and digest back-ends. Its operations refuse what a back-end does not
// support, naming the back-end's class.
class TDFeSSLCryptClass {
public:
    explicit TDFeSSLCryptClass(TDFeSSL& ssl);
    virtual ~TDFeSSLCryptClass();
    TDFeSSLCryptClass(const TDFeSSLCryptClass&) = delete;
    TDFeSSLCryptClass& operator=(const TDFeSSLCryptClass&) = delete;

    virtual QString NomeClasse() const { return QStringLiteral("TDFeSSLCryptClass"); }
    // A Windows certificate context for the back-ends that need one; there is none on this platform.
    virtual void* CertContextWinApi() { return nullptr; }
    virtual QByteArray CertPFXData();
    virtual void Clear();
    // The raw digest of the stream from its start or, with `assina`, the raw RSA signature (PKCS#1
    // v1.5) of it with the certificate's private key.
    virtual QByteArray CalcHash(QIODevice& stream, TSSLDgst digest, bool assina);
    // Compares a raw digest, or verifies a raw signature with the certificate's public key.
    virtual bool ValidarHash(QIODevice& stream, TSSLDgst digest, const QByteArray& hash, bool assinado);
    virtual void CarregarCertificado();
    virtual void DescarregarCertificado();
    virtual QString SelecionarCertificado();
    virtual void LerCertificadosStore();
    // Loads only the public certificate (DER in Base64), for checking a signature; true when read.
    virtual bool CarregarCertificadoPublico(const QString& dadosX509Base64);
    // Checks the loaded (or public) certificate's chain up to one of the roots in a PEM file; false
    // with the reason in msgErro otherwise.
    virtual bool VerificarCadeia(const QString& arquivoRaizes, QString& msgErro);

    bool CertificadoLido() const { return FpCertificadoLido; }
    void CarregarCertificadoSeNecessario();
    QString CertNumeroSerie();
    QString CertIssuerName();
    QString CertCertificadora();
    QDateTime CertDataVenc();
    QString CertSubjectName();
    QString CertRazaoSocial();
    QString CertCNPJ();
    TSSLTipoCertificado CertTipo();
    TDadosCertificado& DadosCertificado() { return FpDadosCertificado; }
    TListaCertificados& ListaCertificados() { return FpListaCertificados; }

protected:
    [[noreturn]] void NaoSuportado(const QString& operacao) const;
    // Fields are read after a lazy load, the first time one is asked for.
    TDadosCertificado& DadosCarregados();

    TDadosCertificado FpDadosCertificado;
    TListaCertificados FpListaCertificados;
    TDFeSSL& FpDFeSSL;
    bool FpCertificadoLido = false;
};

// Base of the HTTPS back-ends.
class TDFeSSLHttpClass {
public:
    explicit TDFeSSLHttpClass(TDFeSSL& ssl) : FpDFeSSL(ssl) {}
    virtual ~TDFeSSLHttpClass() = default;
    TDFeSSLHttpClass(const TDFeSSLHttpClass&) = delete;
    TDFeSSLHttpClass& operator=(const TDFeSSLHttpClass&) = delete;

    virtual QString NomeClasse() const { return QStringLiteral("TDFeSSLHttpClass"); }
    virtual int HTTPResultCode() { return 0; }
    virtual int InternalErrorCode() { return 0; }
    virtual void ConfigurarHTTP(const QString& url, const QString& soapAction, const QString& mimeType);
    // The reply text.
    virtual QString Enviar(const QString& conteudoXML, const QString& url, const QString& soapAction,
                           const QString& mimeType);
    // Called from another thread while Enviar runs: it must make that call end soon.
    virtual void Abortar() {}

protected:
    TDFeSSL& FpDFeSSL;
};

// Makes an HTTPS back-end of one class for a facade: the send thread makes its own.
using TDFeSSLHttpClassOf = std::function<std::unique_ptr<TDFeSSLHttpClass>(TDFeSSL&)>;

struct _xmlDoc;

// Base of the XML-signature back-ends.
class TDFeSSLXmlSignClass {
public:
    explicit TDFeSSLXmlSignClass(TDFeSSL& ssl) : FpDFeSSL(ssl) {}
    virtual ~TDFeSSLXmlSignClass() = default;
    TDFeSSLXmlSignClass(const TDFeSSLXmlSignClass&) = delete;
    TDFeSSLXmlSignClass& operator=(const TDFeSSLXmlSignClass&) = delete;

    virtual QString NomeClasse() const { return QStringLiteral("TDFeSSLXmlSignClass"); }
    // The signed text.
    virtual QString Assinar(const QString& conteudoXML, const QString& docElement, const QString& infElement,
                            const QString& signatureNode, const QString& selectionNamespaces,
                            const QString& idSignature, const QString& idAttr);
    virtual bool Validar(const QString& conteudoXML, const QString& arqSchema, QString& msgErro);
    virtual bool VerificarAssinatura(const QString& conteudoXML, QString& msgErro, const QString& infElement,
                                     const QString& signatureNode, const QString& selectionNamespaces,
                                     const QString& idSignature, const QString& idAttr);
    // Told that the text just signed became `acrescido`: `assinado` with groups put in right before
    // its Signature. A back-end that keeps what it signed for validation may follow; none must.
    virtual void AcrescentarAntesDaAssinatura(const QString& assinado, const QString& acrescido)
    {
        Q_UNUSED(assinado);
        Q_UNUSED(acrescido);
    }
    // The libxml2 tree a back-end keeps of the text it signed last, with that text; it stays the
    // back-end's until it signs again. Null when it keeps none.
    virtual _xmlDoc* ArvoreAssinada(QString& texto)
    {
        texto.clear();
        return nullptr;
    }

protected:
    TDFeSSL& FpDFeSSL;
};

// The hook called before signing, with a copy of the text it may replace by one it signed itself.
using TDFeSSLAntesDeAssinar =
    std::function<void(QString& conteudoXML, const QString& docElement, const QString& infElement,
                       const QString& signatureNode, const QString& selectionNamespaces, const QString& idSignature)>;

class TDFeSendThread;

class TDFeSSL {
public:
    TDFeSSL();
    virtual ~TDFeSSL();
    TDFeSSL(const TDFeSSL&) = delete;
    TDFeSSL& operator=(const TDFeSSL&) = delete;

    void Clear();

    // Back-ends of other builds, registered at start-up. Unregistered, every HTTPS choice but
    // httpNone gets the libcurl transport; httpNone gets the base class, which refuses to send.
    static void RegistrarSSLHttpLib(TSSLHttpLib lib, TDFeSSLHttpClassOf fabrica);

    TSSLCryptLib SSLCryptLib() const { return m_cryptLib; }
    void SetSSLCryptLib(TSSLCryptLib valor);
    TSSLHttpLib SSLHttpLib() const { return m_httpLib; }
    void SetSSLHttpLib(TSSLHttpLib valor);
    TSSLXmlSignLib SSLXmlSignLib() const { return m_xmlSignLib; }
    void SetSSLXmlSignLib(TSSLXmlSignLib valor);

    TSSLType SSLType() const { return m_sslType; }
    void SetSSLType(TSSLType valor) { m_sslType = valor; }
    TSSLDgst SSLDgst() const { return m_sslDgst; }
    void SetSSLDgst(TSSLDgst valor) { m_sslDgst = valor; }
    TSSLStoreLocation StoreLocation() const { return m_storeLocation; }
    void SetStoreLocation(TSSLStoreLocation valor) { m_storeLocation = valor; }
    const QString& StoreName() const { return m_storeName; }
    void SetStoreName(const QString& valor) { m_storeName = valor; }

    // The three sources of the certificate exclude each other: the last one set wins, and a change
    // unloads a loaded certificate. A certificate's file (a PFX of its own, or an entry of the store)
    // is a few KiB: one over kTamanhoMaximoPFX is not read (plat::EArquivoGrandeDemais).
    static constexpr qint64 kTamanhoMaximoPFX = 1024 * 1024;
    const QString& ArquivoPFX() const { return m_arquivoPFX; }
    void SetArquivoPFX(const QString& valor);
    const QByteArray& DadosPFX() const { return m_dadosPFX; }
    void SetDadosPFX(const QByteArray& valor);
    const QString& NumeroSerie() const { return m_numeroSerie; }
    void SetNumeroSerie(const QString& valor);
    // Kept masked; the back-ends read it only at the moment they need it, and wipe their copy.
    QByteArray Senha() const;
    void SetSenha(const QByteArray& valor);

    const QString& ProxyHost() const { return m_proxyHost; }
    void SetProxyHost(const QString& valor) { m_proxyHost = valor; }
    const QString& ProxyPort() const { return m_proxyPort; }
    void SetProxyPort(const QString& valor) { m_proxyPort = valor; }
    const QString& ProxyUser() const { return m_proxyUser; }
    void SetProxyUser(const QString& valor) { m_proxyUser = valor; }
    const QString& ProxyPass() const { return m_proxyPass; }
    void SetProxyPass(const QString& valor) { m_proxyPass = valor; }
    // Milliseconds.
    int TimeOut() const { return m_timeOut; }
    void SetTimeOut(int valor) { m_timeOut = valor; }
    bool TimeOutPorThread() const { return m_timeOutPorThread; }
    void SetTimeOutPorThread(bool valor) { m_timeOutPorThread = valor; }
    // The largest answer taken, in bytes: a larger one is refused, and nothing of it kept.
    static constexpr qint64 kTamanhoMaximoRespostaPadrao = 8 * 1024 * 1024;
    qint64 TamanhoMaximoResposta() const { return m_tamanhoMaximoResposta; }
    void SetTamanhoMaximoResposta(qint64 valor) { m_tamanhoMaximoResposta = valor; }
    const QString& NameSpaceURI() const { return m_nameSpaceURI; }
    void SetNameSpaceURI(const QString& valor) { m_nameSpaceURI = valor; }
    bool UseCertificateHTTP() const { return m_useCertificateHTTP; }
    void SetUseCertificateHTTP(bool valor) { m_useCertificateHTTP = valor; }
    // A PEM file of the accepted roots (the ICP-Brasil ones) for VerificarCadeiaCertificado.
    const QString& ArquivoCertificadosRaiz() const { return m_arquivoRaizes; }
    void SetArquivoCertificadosRaiz(const QString& valor) { m_arquivoRaizes = valor; }
    // A PEM file of the authorities trusted for the web services' servers (the ICP-Brasil chain), in
    // place of the system's store; empty: the system's store. The server is verified either way.
    const QString& ArquivoCAServidor() const { return m_arquivoCAServidor; }
    void SetArquivoCAServidor(const QString& valor) { m_arquivoCAServidor = valor; }
    const TDFeSSLAntesDeAssinar& AntesDeAssinar() const { return m_antesDeAssinar; }
    void SetAntesDeAssinar(TDFeSSLAntesDeAssinar hook) { m_antesDeAssinar = std::move(hook); }

    void CarregarCertificado();
    void DescarregarCertificado();
    void CarregarCertificadoSeNecessario();
    void LerCertificadosStore();
    // The serial number picked (the certificate then loaded), empty when the user cancelled.
    QString SelecionarCertificado();
    // Unloads the configured certificate and loads a public one, as found in a signature.
    virtual bool CarregarCertificadoPublico(const QString& dadosX509Base64);
    // Raises when the document's CNPJ is not of the certificate's company; certificates of people
    // and documents without a 14-digit CNPJ pass silently.
    void ValidarCNPJCertificado(const QString& CNPJDocumento);
    // The chain of the certificate last loaded (configured or taken from a signature) against
    // ArquivoCertificadosRaiz: a result of its own, apart from the signature check.
    bool VerificarCadeiaCertificado(QString& msgErro);
    // The same for a public certificate (DER in Base64, as a signature's X509Certificate carries it),
    // which is unloaded afterwards as after a signature check.
    bool VerificarCadeiaCertificado(const QString& dadosX509Base64, QString& msgErro);

    QString Assinar(const QString& conteudoXML, const QString& docElement, const QString& infElement,
                    const QString& signatureNode = QString(), const QString& selectionNamespaces = QString(),
                    const QString& idSignature = QString(), const QString& idAttr = QString());
    QString Enviar(const QString& conteudoXML, const QString& url, const QString& soapAction,
                   const QString& mimeType = QString());
    bool Validar(const QString& conteudoXML, const QString& arqSchema, QString& msgErro);
    // See TDFeSSLXmlSignClass::AcrescentarAntesDaAssinatura.
    void AcrescentarAntesDaAssinatura(const QString& assinado, const QString& acrescido)
    {
        m_xmlSign->AcrescentarAntesDaAssinatura(assinado, acrescido);
    }
    _xmlDoc* ArvoreAssinada(QString& texto) { return m_xmlSign->ArvoreAssinada(texto); }
    bool VerificarAssinatura(const QString& conteudoXML, QString& msgErro, const QString& infElement = QString(),
                             const QString& signatureNode = QString(), const QString& selectionNamespaces = QString(),
                             const QString& idSignature = QString(), const QString& idAttr = QString());

    QByteArray CalcHash(QIODevice* stream, TSSLDgst digest, TSSLHashOutput modoSaida = outHexa, bool assina = false);
    QByteArray CalcHash(const QByteArray& dados, TSSLDgst digest, TSSLHashOutput modoSaida = outHexa, bool assina = false);
    // Each line as bytes of the single-byte code page, followed by CR LF.
    QByteArray CalcHash(const QStringList& linhas, TSSLDgst digest, TSSLHashOutput modoSaida = outHexa, bool assina = false);
    QByteArray CalcHashArquivo(const QString& nomeArquivo, TSSLDgst digest, TSSLHashOutput modoSaida = outHexa,
                               bool assina = false);
    // `hash` is raw: a digest, or with `assinado` an RSA signature.
    bool ValidarHash(QIODevice* stream, TSSLDgst digest, const QByteArray& hash, bool assinado = false);
    bool ValidarHash(const QByteArray& dados, TSSLDgst digest, const QByteArray& hash, bool assinado = false);
    bool ValidarHash(const QStringList& linhas, TSSLDgst digest, const QByteArray& hash, bool assinado = false);
    // RFC 2104, raw.
    QByteArray CalcHMAC(const QByteArray& dados, const QByteArray& chave, TSSLDgst digest);

    bool CertificadoLido() const { return m_crypt->CertificadoLido(); }
    void* CertContextWinApi();
    QString CertNumeroSerie() { return m_crypt->CertNumeroSerie(); }
    QDateTime CertDataVenc() { return m_crypt->CertDataVenc(); }
    QString CertCertificadora() { return m_crypt->CertCertificadora(); }
    QString CertIssuerName() { return m_crypt->CertIssuerName(); }
    QString CertSubjectName() { return m_crypt->CertSubjectName(); }
    QString CertRazaoSocial() { return m_crypt->CertRazaoSocial(); }
    QString CertCNPJ() { return m_crypt->CertCNPJ(); }
    TSSLTipoCertificado CertTipo() { return m_crypt->CertTipo(); }
    TDadosCertificado& DadosCertificado() { return m_crypt->DadosCertificado(); }
    TListaCertificados& ListaCertificados() { return m_crypt->ListaCertificados(); }
    int HTTPResultCode() { return m_http->HTTPResultCode(); }
    int InternalErrorCode() { return m_http->InternalErrorCode(); }

    TDFeSSLCryptClass& SSLCryptClass() { return *m_crypt; }
    TDFeSSLHttpClass& SSLHttpClass() { return *m_http; }
    TDFeSSLXmlSignClass& SSLXmlSignClass() { return *m_xmlSign; }

private:
    void TrocarCrypt(std::unique_ptr<TDFeSSLCryptClass> novo);
    TDFeSSLHttpClassOf FabricaHttp(TSSLHttpLib lib) const;
    // Threads left behind by a time-out finish on their own; the facade outlives them.
    void RecolherThreads(bool esperarTodas);

    std::unique_ptr<TDFeSSLCryptClass> m_crypt;
    std::unique_ptr<TDFeSSLHttpClass> m_http;
    std::unique_ptr<TDFeSSLXmlSignClass> m_xmlSign;
    TSSLCryptLib m_cryptLib = cryNone;
    TSSLHttpLib m_httpLib = httpNone;
    TSSLXmlSignLib m_xmlSignLib = xsNone;
    TSSLType m_sslType = LT_all;
    TSSLDgst m_sslDgst = dgstSHA1;
    TSSLStoreLocation m_storeLocation = slCurrentUser;
    QString m_storeName;
    QString m_arquivoPFX;
    QByteArray m_dadosPFX;
    QString m_numeroSerie;
    QByteArray m_senhaMascarada;
    QByteArray m_chaveSenha;
    QString m_proxyHost, m_proxyPort, m_proxyUser, m_proxyPass;
    int m_timeOut = 5000;
    bool m_timeOutPorThread = false;
    qint64 m_tamanhoMaximoResposta = kTamanhoMaximoRespostaPadrao;
    QString m_nameSpaceURI;
    bool m_useCertificateHTTP = true;
    QString m_arquivoRaizes;
    QString m_arquivoCAServidor;
    TDFeSSLAntesDeAssinar m_antesDeAssinar;
    // Serialises the sends of this facade, also those of a thread abandoned by a time-out.
    std::shared_ptr<std::mutex> m_secaoEnvio;
    std::vector<std::shared_ptr<TDFeSendThread>> m_threads;
};

// One send on a worker thread with its own HTTPS back-end of the facade's class. Its result is
// read once Done holds; Abort asks the back-end to stop and lets the thread end on its own.
class TDFeSendThread {
public:
    static std::shared_ptr<TDFeSendThread> Create(TDFeSSL& ssl, const TDFeSSLHttpClassOf& fabrica,
                                                  std::shared_ptr<std::mutex> secao, const QString& conteudoXML,
                                                  const QString& url, const QString& soapAction, const QString& mimeType);
    ~TDFeSendThread();

    void Abort();
    bool Done() const;
    // The body has returned (Done also holds once aborted).
    bool Terminada() const;
    QString Response() const;
    QString ExceptMessage() const;
    // Waits for the thread's end (the facade's destructor).
    void Aguardar();

private:
    TDFeSendThread() = default;
    void Executar();

    std::unique_ptr<TDFeSSLHttpClass> FSSLHttp;
    std::shared_ptr<std::mutex> FHttpSendCriticalSection;
    QString FConteudoXML, FURL, FSoapAction, FMimeType;
    mutable std::mutex m_estado;
    QString FResponse;
    QString FExceptMessage;
    bool FHttpDone = true;
    bool m_terminada = false;
    std::unique_ptr<std::thread> m_thread;
};
