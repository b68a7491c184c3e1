#include "VOZaDFeHttpOpenSSL.h"

#include "VOZaDFeException.h"

#include <IniciarCurl.h>
#include <PastaPrograma.h>

#include <QFile>
#include <QXmlStreamReader>

#include <curl/curl.h>
#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/ssl.h>

#include <iterator>
#include <memory>
#include <mutex>
#include <vector>


namespace {

const QString kCRLF = QStringLiteral("\r\n");

QString NomeTipo(TSSLType tipo)
{
    switch (tipo) {
    case LT_all:
        return QStringLiteral("LT_all");
    case LT_SSLv2:
        return QStringLiteral("LT_SSLv2");
    case LT_SSLv3:
        return QStringLiteral("LT_SSLv3");
    case LT_TLSv1:
        return QStringLiteral("LT_TLSv1");
    case LT_TLSv1_1:
        return QStringLiteral("LT_TLSv1_1");
    case LT_TLSv1_2:
        return QStringLiteral("LT_TLSv1_2");
    case LT_SSHv2:
        return QStringLiteral("LT_SSHv2");
    }
    return QString::number(int(tipo));
}

// Whether this OpenSSL will offer exactly that protocol version: a client hello is started into a
// memory pipe, which fails at once when the build or its configuration has the version off.
bool OpenSSLOfereceVersao(int versao)
{
    std::unique_ptr<SSL_CTX, decltype(&SSL_CTX_free)> ctx(SSL_CTX_new(TLS_client_method()), SSL_CTX_free);
    if (!ctx || !SSL_CTX_set_min_proto_version(ctx.get(), versao) || !SSL_CTX_set_max_proto_version(ctx.get(), versao)) {
        ERR_clear_error();
        return false;
    }
    std::unique_ptr<SSL, decltype(&SSL_free)> ssl(SSL_new(ctx.get()), SSL_free);
    BIO* entrada = BIO_new(BIO_s_mem());
    BIO* saida = BIO_new(BIO_s_mem());
    if (!ssl || !entrada || !saida) {
        BIO_free(entrada);
        BIO_free(saida);
        ERR_clear_error();
        return false;
    }
    BIO_set_mem_eof_return(entrada, -1);
    SSL_set_bio(ssl.get(), entrada, saida);
    const int r = SSL_connect(ssl.get());
    const bool ok = r <= 0 && SSL_get_error(ssl.get(), r) == SSL_ERROR_WANT_READ && BIO_ctrl_pending(saida) > 0;
    ERR_clear_error();
    return ok;
}

// A value that goes into a header line: a line break in it would add headers of its own.
bool TemControle(const QString& texto)
{
    for (const QChar c : texto)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return true;
    return false;
}

// The reason a SOAP fault gives (1.2 Reason/Text, 1.1 faultstring), empty when the body is none.
QString TextoDaFalhaSoap(const QByteArray& corpo)
{
    QXmlStreamReader xml(corpo);
    bool dentroFault = false;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const auto nome = xml.name();
        if (nome == QLatin1String("Fault"))
            dentroFault = true;
        else if (dentroFault && (nome == QLatin1String("Text") || nome == QLatin1String("faultstring")))
            return xml.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
    }
    return QString();
}

// Every fiscal operation makes its own component and with it its own transfer handle: without a
// cache shared by the process, each exchange with the authority would open a new connection, with a
// full handshake and the company's PFX decrypted again for it. Connections, TLS sessions and name
// look-ups are kept here for whichever handle talks to the same server with the same certificate
// next (libcurl matches a kept connection on the address, the CA and the client certificate).
class CacheConexoes {
public:
    static CURLSH* Compartilhado()
    {
        static CacheConexoes c;
        return c.m_share;
    }

private:
    CacheConexoes()
    {
        m_share = curl_share_init();
        if (!m_share)
            return;
        curl_share_setopt(m_share, CURLSHOPT_LOCKFUNC, &CacheConexoes::Travar);
        curl_share_setopt(m_share, CURLSHOPT_UNLOCKFUNC, &CacheConexoes::Soltar);
        curl_share_setopt(m_share, CURLSHOPT_USERDATA, this);
        curl_share_setopt(m_share, CURLSHOPT_SHARE, CURL_LOCK_DATA_CONNECT);
        curl_share_setopt(m_share, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
        curl_share_setopt(m_share, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
    }
    // Kept to the end of the process: handles of other threads may still be using it.
    ~CacheConexoes() = default;

    static void Travar(CURL*, curl_lock_data dado, curl_lock_access, void* eu)
    {
        static_cast<CacheConexoes*>(eu)->Mutex(dado).lock();
    }
    static void Soltar(CURL*, curl_lock_data dado, void* eu) { static_cast<CacheConexoes*>(eu)->Mutex(dado).unlock(); }
    std::mutex& Mutex(curl_lock_data dado) { return m_mutex[size_t(dado) % std::size(m_mutex)]; }

    CURLSH* m_share = nullptr;
    std::mutex m_mutex[CURL_LOCK_DATA_LAST];
};

// The transfer handles of freed back-ends, for the next component's: each sale's component would
// otherwise make one and tear it down again. A handle comes back reset (no option of the old
// back-end, none of its buffers, left in it) and keeps only the process's share.
class HandlesLivres {
public:
    static constexpr size_t kMaximo = 4;

    static CURL* Tomar()
    {
        {
            std::lock_guard<std::mutex> g(Mutex());
            if (!Livres().empty()) {
                CURL* c = Livres().back();
                Livres().pop_back();
                return c;
            }
        }
        CURL* c = curl_easy_init();
        // Set once: the share survives the resets.
        if (c)
            if (CURLSH* share = CacheConexoes::Compartilhado())
                curl_easy_setopt(c, CURLOPT_SHARE, share);
        return c;
    }

    static void Devolver(CURL* c)
    {
        curl_easy_reset(c);
        {
            std::lock_guard<std::mutex> g(Mutex());
            if (Livres().size() < kMaximo) {
                Livres().push_back(c);
                return;
            }
        }
        curl_easy_cleanup(c);
    }

private:
    static std::mutex& Mutex()
    {
        static std::mutex m;
        return m;
    }
    // Kept to the end of the process, as the share they point at.
    static std::vector<CURL*>& Livres()
    {
        static auto* v = new std::vector<CURL*>();
        return *v;
    }
};

}  // namespace

TDFeHttpOpenSSL::TDFeHttpOpenSSL(TDFeSSL& ssl) : TDFeSSLHttpClass(ssl) {}

TDFeHttpOpenSSL::~TDFeHttpOpenSSL()
{
    LimparSegredos();
    if (m_curl)
        HandlesLivres::Devolver(static_cast<CURL*>(m_curl));
    curl_slist_free_all(m_cabecalhos);
}

QString TDFeHttpOpenSSL::UserAgent() { return QStringLiteral("Kestrunova/") + plat::VersaoExecutavel(); }

QString TDFeHttpOpenSSL::VersaoBibliotecaTLS()
{
    plat::IniciarCurl();
    const curl_version_info_data* info = curl_version_info(CURLVERSION_NOW);
    return info && info->ssl_version ? QString::fromLatin1(info->ssl_version) : QStringLiteral("OpenSSL");
}

void TDFeHttpOpenSSL::LimparSegredos()
{
    if (!m_senha.isEmpty())
        OPENSSL_cleanse(m_senha.data(), size_t(m_senha.size()));
    if (!m_pfx.isEmpty())
        OPENSSL_cleanse(m_pfx.data(), size_t(m_pfx.size()));
    if (!m_proxyPass.isEmpty())
        OPENSSL_cleanse(m_proxyPass.data(), size_t(m_proxyPass.size()));
    m_senha.clear();
    m_pfx.clear();
    m_proxyPass.clear();
}

void TDFeHttpOpenSSL::Falhar(const QString& url, const QString& motivo) const
{
    throw EVOZaDFeException(QStringLiteral("Erro Interno: %1").arg(m_internalErrorCode) + kCRLF
                            + QStringLiteral("Erro HTTP: %1").arg(m_httpResultCode) + kCRLF
                            + QStringLiteral("URL: %1").arg(url) + kCRLF + motivo);
}

void TDFeHttpOpenSSL::ConfigurarVersaoTLS()
{
    CURL* c = static_cast<CURL*>(m_curl);
    const TSSLType tipo = FpDFeSSL.SSLType();
    long versao = 0;
    int versaoOpenSSL = 0;
    switch (tipo) {
    case LT_all:
        // Whatever both sides can do from TLS 1.2 up: the older versions are broken.
        versao = long(CURL_SSLVERSION_TLSv1_2) | long(CURL_SSLVERSION_MAX_DEFAULT);
        break;
    case LT_SSLv2:
        versao = long(CURL_SSLVERSION_SSLv2);
        versaoOpenSSL = SSL2_VERSION;
        break;
    case LT_SSLv3:
        versao = long(CURL_SSLVERSION_SSLv3);
        versaoOpenSSL = SSL3_VERSION;
        break;
    case LT_TLSv1:
        versao = long(CURL_SSLVERSION_TLSv1_0) | long(CURL_SSLVERSION_MAX_TLSv1_0);
        versaoOpenSSL = TLS1_VERSION;
        break;
    case LT_TLSv1_1:
        versao = long(CURL_SSLVERSION_TLSv1_1) | long(CURL_SSLVERSION_MAX_TLSv1_1);
        versaoOpenSSL = TLS1_1_VERSION;
        break;
    case LT_TLSv1_2:
        versao = long(CURL_SSLVERSION_TLSv1_2) | long(CURL_SSLVERSION_MAX_TLSv1_2);
        versaoOpenSSL = TLS1_2_VERSION;
        break;
    case LT_SSHv2:
        versao = -1;
        break;
    }
    const bool aceita = versao >= 0 && curl_easy_setopt(c, CURLOPT_SSLVERSION, versao) == CURLE_OK
                        && (versaoOpenSSL == 0 || OpenSSLOfereceVersao(versaoOpenSSL));
    if (!aceita)
        throw EVOZaDFeException(QStringLiteral("%1, não suporta %2").arg(VersaoBibliotecaTLS(), NomeTipo(tipo)));
}

void TDFeHttpOpenSSL::ConfigurarHTTP(const QString& url, const QString& soapAction, const QString& mimeType)
{
    plat::IniciarCurl();
    if (!m_curl)
        m_curl = HandlesLivres::Tomar();
    if (!m_curl)
        throw EVOZaDFeException(QStringLiteral("Não foi possível iniciar o cliente HTTP"));
    CURL* c = static_cast<CURL*>(m_curl);
    // The connection cache survives the reset: a later call to the same server reuses it.
    curl_easy_reset(c);
    LimparSegredos();
    curl_slist_free_all(m_cabecalhos);
    m_cabecalhos = nullptr;
    m_abortar = false;
    m_httpResultCode = 0;
    m_internalErrorCode = 0;
    m_textoErro[0] = '\0';
    m_linhaStatus.clear();

    if (TemControle(soapAction) || TemControle(mimeType))
        throw EVOZaDFeException(QStringLiteral("SoapAction ou MimeType com caracteres de controle: nada foi enviado"));

    // The authority's services speak HTTPS only: a plain address in the service table is a damaged
    // or altered table, and nothing goes out to it.
    if (!url.trimmed().startsWith(QLatin1String("https://"), Qt::CaseInsensitive))
        throw EVOZaDFeException(QStringLiteral("O endereço do serviço não usa HTTPS: nada foi enviado.") + kCRLF
                                + QStringLiteral("URL: %1").arg(url));
    m_url = url.toUtf8();
    m_tamanhoMaximo = FpDFeSSL.TamanhoMaximoResposta();
    m_excedeu = false;
    curl_easy_setopt(c, CURLOPT_URL, m_url.constData());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    if (m_tamanhoMaximo > 0)
        curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(m_tamanhoMaximo));
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, m_textoErro);
    curl_easy_setopt(c, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_1));
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    m_caminhoCA = QFile::encodeName(FpDFeSSL.ArquivoCAServidor());
    if (!m_caminhoCA.isEmpty())
        curl_easy_setopt(c, CURLOPT_CAINFO, m_caminhoCA.constData());
    ConfigurarVersaoTLS();

    if (FpDFeSSL.UseCertificateHTTP()) {
        m_pfx = FpDFeSSL.SSLCryptClass().CertPFXData();
        if (!m_pfx.isEmpty()) {
            curl_blob blob{m_pfx.data(), size_t(m_pfx.size()), CURL_BLOB_NOCOPY};
            curl_easy_setopt(c, CURLOPT_SSLCERT_BLOB, &blob);
            curl_easy_setopt(c, CURLOPT_SSLCERTTYPE, "P12");
            m_senha = FpDFeSSL.Senha();
            curl_easy_setopt(c, CURLOPT_KEYPASSWD, m_senha.constData());
        }
    }

    const int tempo = FpDFeSSL.TimeOut();
    if (tempo > 0) {
        curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, long(tempo));
        curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, long(tempo));
    }

    // Only the facade's proxy: the environment's proxy variables are not the shop's configuration.
    m_proxy = FpDFeSSL.ProxyHost().trimmed().toUtf8();
    curl_easy_setopt(c, CURLOPT_PROXY, m_proxy.constData());
    if (!m_proxy.isEmpty()) {
        const QString porta = FpDFeSSL.ProxyPort().trimmed();
        if (!porta.isEmpty() && porta != QLatin1String("0")) {
            bool ok = false;
            const int numero = porta.toInt(&ok);
            if (!ok || numero < 1 || numero > 65535)
                throw EVOZaDFeException(QStringLiteral("Porta do proxy inválida: ") + porta);
            curl_easy_setopt(c, CURLOPT_PROXYPORT, long(numero));
        }
        curl_easy_setopt(c, CURLOPT_PROXYTYPE, long(CURLPROXY_HTTP));
        curl_easy_setopt(c, CURLOPT_HTTPPROXYTUNNEL, 1L);
        // The credentials go in their own options, so that no URL, message or log carries them.
        m_proxyUser = FpDFeSSL.ProxyUser().trimmed().toUtf8();
        if (!m_proxyUser.isEmpty()) {
            m_proxyPass = FpDFeSSL.ProxyPass().toUtf8();
            curl_easy_setopt(c, CURLOPT_PROXYUSERNAME, m_proxyUser.constData());
            curl_easy_setopt(c, CURLOPT_PROXYPASSWORD, m_proxyPass.constData());
        }
    }

    static const QByteArray agente = UserAgent().toUtf8();
    m_userAgent = agente;
    curl_easy_setopt(c, CURLOPT_USERAGENT, m_userAgent.constData());
    m_cabecalhos = curl_slist_append(m_cabecalhos, ("Content-Type: " + mimeType.toUtf8()).constData());
    if (!soapAction.isEmpty())
        m_cabecalhos = curl_slist_append(m_cabecalhos, ("SOAPAction: \"" + soapAction.toUtf8() + '"').constData());
    // No "Expect: 100-continue" pause before larger bodies: the services answer the whole post.
    m_cabecalhos = curl_slist_append(m_cabecalhos, "Expect:");
    if (!m_cabecalhos)
        throw EVOZaDFeException(QStringLiteral("Memória insuficiente"));
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, m_cabecalhos);

    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &TDFeHttpOpenSSL::Receber);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, &TDFeHttpOpenSSL::ReceberCabecalho);
    curl_easy_setopt(c, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, &TDFeHttpOpenSSL::Progresso);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, this);
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
}

size_t TDFeHttpOpenSSL::Receber(char* dados, size_t tamanho, size_t n, void* eu)
{
    auto* self = static_cast<TDFeHttpOpenSSL*>(eu);
    // An answer without its length is counted as it comes: past the limit the transfer stops.
    if (self->m_tamanhoMaximo > 0 && self->m_resposta.size() + qint64(tamanho * n) > self->m_tamanhoMaximo) {
        self->m_excedeu = true;
        return 0;
    }
    self->m_resposta.append(dados, qsizetype(tamanho * n));
    return tamanho * n;
}

size_t TDFeHttpOpenSSL::ReceberCabecalho(char* dados, size_t tamanho, size_t n, void* eu)
{
    auto* self = static_cast<TDFeHttpOpenSSL*>(eu);
    const QByteArray linha(dados, qsizetype(tamanho * n));
    // The last status line is the server's (a tunnel's comes first).
    if (linha.startsWith("HTTP/"))
        self->m_linhaStatus = linha.trimmed();
    return tamanho * n;
}

int TDFeHttpOpenSSL::Progresso(void* eu, long long, long long, long long, long long)
{
    return static_cast<TDFeHttpOpenSSL*>(eu)->m_abortar ? 1 : 0;
}

QString TDFeHttpOpenSSL::Enviar(const QString& conteudoXML, const QString& url, const QString& soapAction,
                                const QString& mimeType)
{
    m_resposta.clear();
    ConfigurarHTTP(url, soapAction, mimeType);
    CURL* c = static_cast<CURL*>(m_curl);
    const QByteArray corpo = conteudoXML.toUtf8();
    curl_easy_setopt(c, CURLOPT_POST, 1L);
    curl_easy_setopt(c, CURLOPT_POSTFIELDS, corpo.constData());
    curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(corpo.size()));

    const CURLcode r = curl_easy_perform(c);
    LimparSegredos();
    long status = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    if (status == 0)
        curl_easy_getinfo(c, CURLINFO_HTTP_CONNECTCODE, &status);
    m_httpResultCode = int(status);
    m_internalErrorCode = int(r);

    if (r != CURLE_OK) {
        // A partial answer is no answer.
        m_resposta.clear();
        if (m_excedeu || r == CURLE_FILESIZE_EXCEEDED)
            Falhar(url, QStringLiteral("Resposta do servidor maior que o limite de %1 bytes: recusada.").arg(m_tamanhoMaximo));
        QString motivo = QString::fromUtf8(m_textoErro).trimmed();
        if (motivo.isEmpty())
            motivo = QString::fromUtf8(curl_easy_strerror(r));
        Falhar(url, motivo);
    }
    if (status < 200 || status > 202) {
        QString motivo = QString::fromLatin1(m_linhaStatus);
        const QString falha = TextoDaFalhaSoap(m_resposta);
        if (!falha.isEmpty())
            motivo += kCRLF + falha;
        m_resposta.clear();
        Falhar(url, motivo);
    }
    if (m_resposta.isEmpty())
        Falhar(url, QStringLiteral("Resposta vazia do servidor"));
    return QString::fromLatin1(m_resposta);
}
