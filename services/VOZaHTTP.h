#pragma once
// A small HTTP client: one request at a time, redirects followed here (never by the transport), the
// reply's character set decided and decoded into lines, and every final answer other than 200
// raised as EVOZaHTTPError with a readable report. The transport is libcurl, behind TVOZaHTTPSend.
#include "VOZaComponent.h"

#include <Abortar.h>

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class EVOZaHTTPError : public plat::Erro {
public:
    using plat::Erro::Erro;
};

// Called before each request is sent; may change the URL.
using TVOZaOnAntesAbrirHTTP = std::function<void(QString& AURL)>;

// The busy cursor of the screen: services has no widgets, so the program installs the real one
// (true = show it, false = restore the previous cursor). Without one nothing is shown.
using TVOZaCursorOcupado = std::function<void(bool AOcupado)>;
TVOZaCursorOcupado DefinirCursorOcupadoHTTP(TVOZaCursorOcupado ACursor);

// The transport: request headers and body before, reply headers and body after, result code and
// text, per-stage time-outs and the last socket error.
class TVOZaHTTPSend {
public:
    TVOZaHTTPSend();
    ~TVOZaHTTPSend();
    TVOZaHTTPSend(const TVOZaHTTPSend&) = delete;
    TVOZaHTTPSend& operator=(const TVOZaHTTPSend&) = delete;

    // Empties the request body and headers and the previous reply.
    void Clear();
    // Sends the request and waits for the reply; false when no answer came (SockErrorCode tells why).
    // Redirects are never followed here.
    bool HTTPMethod(const QString& AMethod, const QString& AURL);

    // Request header lines ("Name: value") before, the reply's header lines after.
    QStringList Headers;
    QByteArray Document;
    int ResultCode = 0;
    QString ResultString;

    QString ProxyHost;
    QString ProxyPort;
    QString ProxyUser;
    QString ProxyPass;

    // Milliseconds; 0 keeps the transport's own.
    int Timeout = 0;
    int ConnectTimeout = 0;
    int SendTimeout = 0;
    int SocksTimeout = 0;
    int HTTPTunnelTimeout = 0;
    bool InterPacketTimeOut = true;

    // CA bundle that verifies the servers' chains; empty = the system's.
    QString ArquivoCA;

    int SockErrorCode = 0;
    QString SockErrorDesc;

private:
    struct Curl;
    std::unique_ptr<Curl> m_curl;
};

class TVOZaHTTP : public TVOZaComponent {
    Q_OBJECT
public:
    explicit TVOZaHTTP(QObject* AOwner = nullptr);
    ~TVOZaHTTP() override;

    QString ProxyHost() const { return m_send->ProxyHost; }
    void SetProxyHost(const QString& AValue) { m_send->ProxyHost = AValue; }
    QString ProxyPort() const { return m_send->ProxyPort; }
    void SetProxyPort(const QString& AValue) { m_send->ProxyPort = AValue; }
    QString ProxyUser() const { return m_send->ProxyUser; }
    void SetProxyUser(const QString& AValue) { m_send->ProxyUser = AValue; }
    QString ProxyPass() const { return m_send->ProxyPass; }
    void SetProxyPass(const QString& AValue) { m_send->ProxyPass = AValue; }

    bool ParseText = false;
    bool IsUTF8 = false;
    // Milliseconds for every stage of a request; 0 or less leaves the transport's own.
    int TimeOut = 90000;
    TVOZaOnAntesAbrirHTTP OnAntesAbrirHTTP;

    TVOZaHTTPSend* HTTPSend() const { return m_send.get(); }
    const QStringList& RespHTTP() const { return m_resp; }
    QString URL() const { return m_url; }

    virtual void HTTPGet(const QString& AURL);
    virtual void HTTPPost(const QString& AURL);
    virtual void HTTPPost(const QString& AURL, const QByteArray& APostData);
    virtual void HTTPMethod(const QString& Method, const QString& AURL);
    void HTTPPut(const QString& AURL);

    // A value ready for a URL query: trimmed, in Windows-1252, percent-encoded.
    static QString AjustaParam(const QString& AParam);
    // The first reply header line that begins with AValue (exact case), without it, trimmed.
    QString GetHeaderValue(const QString& AValue) const;
    // The proxy of the environment (http_proxy, else HTTP_PROXY): user, password, host and port.
    // A per-protocol list ("http=host:port;https=...") gives its plain-HTTP entry.
    void LerConfiguracoesProxy();

    // The redirect target of ALocation seen from ACurrent; empty when it is not followed (another
    // scheme, or from https down to http).
    static QString ResolverRedirecionamento(const QString& ACurrent, const QString& ALocation);
    // The URL as error texts show it: the token of the query and a password in it masked.
    static QString MascararURL(const QString& AURL);
    // Character entities replaced by their characters.
    static QString SubstituirEntidades(const QString& ATexto);

private:
    std::unique_ptr<TVOZaHTTPSend> m_send;
    QStringList m_resp;
    QString m_url;
};
