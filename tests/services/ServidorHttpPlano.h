#pragma once
// A plain loopback HTTP server for the HTTP client's tests, on a free port of 127.0.0.1: it answers
// each request with the next scripted answer (the same answers as the HTTPS test server) and records
// what it received; every answer closes its connection. It also serves as an HTTP proxy: the
// request line then carries the whole URL.
#include <ServidorHttpsTeste.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <deque>
#include <mutex>
#include <thread>

class ServidorHttpPlano {
public:
    ServidorHttpPlano()
    {
        m_escuta = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_escuta, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(m_escuta, 16);
        socklen_t n = sizeof a;
        ::getsockname(m_escuta, reinterpret_cast<sockaddr*>(&a), &n);
        m_porta = ntohs(a.sin_port);
        m_thread = std::thread([this] { laco(); });
    }
    ~ServidorHttpPlano()
    {
        m_parar = true;
        m_thread.join();
        ::close(m_escuta);
    }
    ServidorHttpPlano(const ServidorHttpPlano&) = delete;
    ServidorHttpPlano& operator=(const ServidorHttpPlano&) = delete;

    int porta() const { return m_porta; }
    QString url(const QString& caminho) const { return QStringLiteral("http://127.0.0.1:%1%2").arg(m_porta).arg(caminho); }
    void responder(const testsupport::RespostaHttp& r)
    {
        std::lock_guard g(m_mutex);
        m_respostas.push_back(r);
    }
    QList<testsupport::PedidoHttp> pedidos() const
    {
        std::lock_guard g(m_mutex);
        return m_pedidos;
    }

private:
    bool aguardar(int fd)
    {
        for (int i = 0; i < 100 && !m_parar; ++i) {
            pollfd p{fd, POLLIN, 0};
            const int r = ::poll(&p, 1, 100);
            if (r != 0)
                return r > 0;
        }
        return false;
    }

    void laco()
    {
        while (!m_parar) {
            pollfd p{m_escuta, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0)
                continue;
            const int fd = ::accept4(m_escuta, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0)
                continue;
            atender(fd);
            ::close(fd);
        }
    }

    void atender(int fd)
    {
        QByteArray dados;
        auto ler = [&] {
            if (!aguardar(fd))
                return false;
            char bloco[16384];
            const ssize_t n = ::recv(fd, bloco, sizeof bloco, 0);
            if (n <= 0)
                return false;
            dados.append(bloco, n);
            return true;
        };
        qsizetype fim = -1;
        while ((fim = dados.indexOf("\r\n\r\n")) < 0)
            if (!ler())
                return;
        testsupport::PedidoHttp pedido;
        const QList<QByteArray> linhas = dados.left(fim).split('\n');
        const QList<QByteArray> inicio = linhas.value(0).trimmed().split(' ');
        pedido.metodo = inicio.value(0);
        pedido.caminho = inicio.value(1);
        pedido.versao = inicio.value(2);
        for (qsizetype i = 1; i < linhas.size(); ++i) {
            const QByteArray linha = linhas.at(i).trimmed();
            const qsizetype dois = linha.indexOf(':');
            if (dois > 0)
                pedido.cabecalhos.append({linha.left(dois), linha.mid(dois + 1).trimmed()});
        }
        const qsizetype tamanho = pedido.cabecalho("Content-Length").toLongLong();
        while (dados.size() - fim - 4 < tamanho)
            if (!ler())
                break;
        pedido.corpo = dados.mid(fim + 4, tamanho);

        testsupport::RespostaHttp r;
        {
            std::lock_guard g(m_mutex);
            m_pedidos << pedido;
            if (!m_respostas.empty()) {
                r = m_respostas.front();
                m_respostas.pop_front();
            }
        }
        if (r.modo == testsupport::RespostaHttp::Modo::Silencio) {
            while (aguardar(fd)) {
                char bloco[1024];
                if (::recv(fd, bloco, sizeof bloco, 0) <= 0)
                    break;
            }
            return;
        }
        QByteArray saida = "HTTP/1.1 " + QByteArray::number(r.status) + ' ' + r.motivo + "\r\n";
        if (!r.tipo.isEmpty())
            saida += "Content-Type: " + r.tipo + "\r\n";
        for (const QByteArray& c : r.cabecalhos)
            saida += c + "\r\n";
        saida += "Content-Length: " + QByteArray::number(r.corpo.size()) + "\r\nConnection: close\r\n\r\n" + r.corpo;
        qsizetype feito = 0;
        while (feito < saida.size()) {
            const ssize_t n = ::send(fd, saida.constData() + feito, size_t(saida.size() - feito), MSG_NOSIGNAL);
            if (n <= 0)
                break;
            feito += n;
        }
    }

    int m_escuta = -1;
    int m_porta = 0;
    std::atomic<bool> m_parar{false};
    mutable std::mutex m_mutex;
    std::deque<testsupport::RespostaHttp> m_respostas;
    QList<testsupport::PedidoHttp> m_pedidos;
    std::thread m_thread;
};
