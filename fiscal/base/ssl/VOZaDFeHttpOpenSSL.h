#pragma once
// The HTTPS back-end: SOAP posts over libcurl, which runs on the same OpenSSL as the certificate
// back-end. The company certificate goes to the TLS layer as the PKCS#12 bytes and password held in
// memory (no key file is ever written); the server is always verified, against the facade's CA file
// when one is set (the ICP-Brasil chain of the tax authorities) or else the system's store. Every
// back-end choice of the configuration (OpenSSL, WinINet, WinHTTP, the SOAP request object) is this
// transport on this platform.
#include "VOZaDFeSSL.h"

#include <QByteArray>

#include <atomic>

class TDFeHttpOpenSSL : public TDFeSSLHttpClass {
public:
    explicit TDFeHttpOpenSSL(TDFeSSL& ssl);
    ~TDFeHttpOpenSSL() override;

    QString NomeClasse() const override { return QStringLiteral("TDFeHttpOpenSSL"); }
    // The status of the last answer (the proxy's, when the tunnel was refused); 0 when none came.
    int HTTPResultCode() override { return m_httpResultCode; }
    // libcurl's code of the last failure; 0 when the exchange itself completed.
    int InternalErrorCode() override { return m_internalErrorCode; }
    // Takes the facade's certificate, TLS version, CA file, proxy and time-out as they are now.
    void ConfigurarHTTP(const QString& url, const QString& soapAction, const QString& mimeType) override;
    // The answer's bytes, one per character (decoding them is the caller's concern). Throws
    // EVOZaDFeException unless the server completed a 200, 201 or 202 with a body; before anything is
    // sent for a URL that is not https://, and for an answer larger than the facade's limit.
    QString Enviar(const QString& conteudoXML, const QString& url, const QString& soapAction,
                   const QString& mimeType) override;
    void Abortar() override { m_abortar = true; }

    // "Kestrunova/" and the program's version.
    static QString UserAgent();
    // The TLS library as libcurl names it ("OpenSSL/3.0.19").
    static QString VersaoBibliotecaTLS();

private:
    static size_t Receber(char* dados, size_t tamanho, size_t n, void* eu);
    static size_t ReceberCabecalho(char* dados, size_t tamanho, size_t n, void* eu);
    static int Progresso(void* eu, long long, long long, long long, long long);
    [[noreturn]] void Falhar(const QString& url, const QString& motivo) const;
    void ConfigurarVersaoTLS();
    void LimparSegredos();

    void* m_curl = nullptr;
    struct curl_slist* m_cabecalhos = nullptr;
    QByteArray m_url, m_userAgent, m_caminhoCA, m_proxy, m_proxyUser, m_proxyPass;
    // Kept for the transfer only (libcurl reads them in place), wiped afterwards.
    QByteArray m_pfx, m_senha;
    QByteArray m_resposta;
    qint64 m_tamanhoMaximo = 0;
    bool m_excedeu = false;
    QByteArray m_linhaStatus;
    char m_textoErro[256] = {};
    std::atomic<bool> m_abortar{false};
    int m_httpResultCode = 0;
    int m_internalErrorCode = 0;
};
