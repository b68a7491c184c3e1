#pragma once
// A loopback HTTPS server for the tests of the web-service transport, on a free port of 127.0.0.1:
// its certificate comes from a test CA and it requires a client certificate of that CA (or, when
// asked, takes any without checking it). It answers each request with the next scripted answer and
// records what it received; every answer closes its connection unless it is told to keep them.
// Beside it, a CONNECT proxy with Basic credentials that tunnels every target to one loopback port.
// The certificates are made with the openssl command into a temporary folder, once per process.
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

struct ssl_st;

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace testsupport {

struct CertificadosHttps {
    // ca.pem, servidor.pem/.key, cliente.pfx, vencido.pfx (client certificates of the CA, the second
    // one ended in 1999), outra-ca.pem (trusts nothing here).
    QString pasta;
    QString arquivo(const QString& nome) const { return pasta + QLatin1Char('/') + nome; }
    static const CertificadosHttps& doProcesso();
    static QByteArray senhaPFX() { return QByteArrayLiteral("Senha-Teste-1"); }
};

struct PedidoHttp {
    QByteArray metodo, caminho, versao;
    // In the order received, names as written.
    QList<QPair<QByteArray, QByteArray>> cabecalhos;
    QByteArray corpo;
    // As OpenSSL names the version ("TLSv1.3").
    QString protocoloTLS;
    // The subject of the client certificate presented, empty when none.
    QString certificadoCliente;
    // The value of a header (name without case); empty when absent.
    QByteArray cabecalho(const QByteArray& nome) const;
    bool temCabecalho(const QByteArray& nome) const;
};

struct RespostaHttp {
    enum class Modo {
        Normal,
        // Reads the request and never answers (until the peer gives up).
        Silencio,
        // Announces more body than it sends, then closes.
        Parcial,
        // Reads the request and closes the connection without a word.
        Fechar,
    };
    int status = 200;
    QByteArray motivo = "OK";
    QByteArray tipo = "application/soap+xml; charset=utf-8";
    QByteArray corpo = "<retorno/>";
    // Further header lines, as sent ("Location: /outro").
    QList<QByteArray> cabecalhos;
    Modo modo = Modo::Normal;
};

class ServidorHttpsTeste {
public:
    enum class Cliente { Exigido, QualquerUm };
    explicit ServidorHttpsTeste(Cliente cliente = Cliente::Exigido);
    ~ServidorHttpsTeste();
    ServidorHttpsTeste(const ServidorHttpsTeste&) = delete;
    ServidorHttpsTeste& operator=(const ServidorHttpsTeste&) = delete;

    int porta() const { return m_porta; }
    QString url(const QString& caminho = QStringLiteral("/ws")) const;
    // The next answers, in order; past them every request gets the generator's answer, or
    // RespostaHttp() without one.
    void responder(const RespostaHttp& r);
    // Answers built from each request (called on the server's thread).
    void definirGerador(std::function<RespostaHttp(const PedidoHttp&)> gerador);
    QList<PedidoHttp> pedidos() const;
    // The reasons of the handshakes that failed.
    QStringList falhasTLS() const;
    // Off by default (every answer closes its connection); on, a normal answer leaves the connection
    // open for the client's next request, as the authorities' servers do. It is dropped when the client
    // closes it, asks for "Connection: close", or another client connects.
    void manterConexoes(bool manter);
    // The TLS handshakes completed.
    int conexoes() const;

private:
    void Laco();
    void Atender(int fd);
    // One request of the connection and its answer; true when the connection stays for another.
    bool Responder(ssl_st* ssl, int fd, const PedidoHttp& base, QByteArray& dados, bool seguinte);

    struct Estado;
    std::unique_ptr<Estado> m_estado;
    int m_escuta = -1;
    int m_porta = 0;
    std::atomic<bool> m_parar{false};
    std::atomic<bool> m_manter{false};
    mutable std::mutex m_mutex;
    int m_conexoes = 0;
    std::deque<RespostaHttp> m_respostas;
    std::function<RespostaHttp(const PedidoHttp&)> m_gerador;
    QList<PedidoHttp> m_pedidos;
    QStringList m_falhas;
    std::thread m_thread;
};

class ProxyConnectTeste {
public:
    // Every CONNECT goes to 127.0.0.1:portaDestino; with a user, only with its Basic credentials.
    ProxyConnectTeste(int portaDestino, const QByteArray& usuario, const QByteArray& senha);
    ~ProxyConnectTeste();
    ProxyConnectTeste(const ProxyConnectTeste&) = delete;
    ProxyConnectTeste& operator=(const ProxyConnectTeste&) = delete;

    int porta() const { return m_porta; }
    // The head of each request received (request line and headers), as sent.
    QList<QByteArray> pedidos() const;

private:
    void Laco();
    void Atender(int fd);

    int m_destino;
    QByteArray m_autorizacao;
    int m_escuta = -1;
    int m_porta = 0;
    std::atomic<bool> m_parar{false};
    mutable std::mutex m_mutex;
    QList<QByteArray> m_pedidos;
    std::thread m_thread;
};

}  // namespace testsupport
