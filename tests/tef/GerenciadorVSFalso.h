#pragma once
// A loopback stand-in of the V&SPague manager: a TCP server on a free port, on a thread of the
// test. It records every frame it receives byte for byte and answers by script: the scripted
// steps are taken in order, each by the first frame of its service ("iniciar", "executar", ...,
// or "coleta" for a collection frame); every other frame gets the automatic answer (retorno 1 with
// the frame's own service and sequence). In an answer "%S" is the sequence of the frame answered.
// Faults: silence, a reset after reading, an answer in many small writes, an answer without its
// terminator, an answer of any size.
#include <VOZaTEFDVeSPague.h>

#include <QByteArray>
#include <QList>
#include <atomic>
#include <deque>
#include <mutex>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tef_teste {

class GerenciadorVSFalso {
public:
    enum class Modo { Responder, Silencio, Reset, Dividido, SemTerminador };
    struct Passo {
        QByteArray servico;
        Modo modo = Modo::Responder;
        QByteArray resposta;
    };

    // APorta 0: a free one.
    explicit GerenciadorVSFalso(int APorta = 0)
    {
        m_escuta = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        int um = 1;
        ::setsockopt(m_escuta, SOL_SOCKET, SO_REUSEADDR, &um, sizeof um);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(quint16(APorta));
        ::bind(m_escuta, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t t = sizeof a;
        ::getsockname(m_escuta, reinterpret_cast<sockaddr*>(&a), &t);
        m_porta = ntohs(a.sin_port);
        ::listen(m_escuta, 4);
        m_thread = std::thread([this] { Rodar(); });
    }
    ~GerenciadorVSFalso()
    {
        m_parar = true;
        m_thread.join();
        ::close(m_escuta);
    }
    GerenciadorVSFalso(const GerenciadorVSFalso&) = delete;
    GerenciadorVSFalso& operator=(const GerenciadorVSFalso&) = delete;

    QString Porta() const { return QString::number(m_porta); }

    void Roteirizar(const QByteArray& servico, const QByteArray& resposta, Modo modo = Modo::Responder)
    {
        std::lock_guard<std::mutex> g(m_mutex);
        m_passos.push_back({servico, modo, resposta});
    }
    QList<QByteArray> Recebidos() const
    {
        std::lock_guard<std::mutex> g(m_mutex);
        return m_recebidos;
    }
    int Conexoes() const { return m_conexoes; }

    // A free port on which nobody listens.
    static QString PortaLivre()
    {
        const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t t = sizeof a;
        ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &t);
        ::close(s);
        return QString::number(ntohs(a.sin_port));
    }

private:
    static QByteArray Valor(const QByteArray& frame, const QByteArray& nome)
    {
        for (const QByteArray& l : frame.split('\n')) {
            if (l.startsWith(nome + "=\""))
                return l.mid(nome.size() + 2).chopped(l.endsWith("\r") ? 2 : 1);
        }
        return {};
    }

    void Escrever(int fd, const QByteArray& b)
    {
        qsizetype feito = 0;
        while (feito < b.size()) {
            const ssize_t n = ::send(fd, b.constData() + feito, size_t(b.size() - feito), MSG_NOSIGNAL);
            if (n <= 0)
                return;
            feito += n;
        }
    }

    // The step of the frame, or the automatic answer.
    Passo Responder(const QByteArray& frame)
    {
        const bool coleta = frame.contains("automacao_coleta_sequencial=");
        const QByteArray servico = coleta ? QByteArray("coleta") : Valor(frame, "servico");
        const QByteArray seq = Valor(frame, coleta ? "automacao_coleta_sequencial" : "sequencial");
        Passo p;
        {
            std::lock_guard<std::mutex> g(m_mutex);
            m_recebidos.append(frame);
            if (!m_passos.empty() && m_passos.front().servico == servico) {
                p = m_passos.front();
                m_passos.pop_front();
            } else {
                p.resposta = "sequencial=\"%S\"\r\nretorno=\"1\"\r\nservico=\"" + servico + "\"";
            }
        }
        p.resposta.replace("%S", seq);
        return p;
    }

    void Rodar()
    {
        while (!m_parar) {
            pollfd pe{m_escuta, POLLIN, 0};
            if (::poll(&pe, 1, 20) <= 0)
                continue;
            const int fd = ::accept4(m_escuta, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0)
                continue;
            ++m_conexoes;
            Atender(fd);
        }
    }

    void Atender(int fd)
    {
        QByteArray frame;
        while (!m_parar) {
            pollfd p{fd, POLLIN, 0};
            // A request is one burst of bytes: it ends when nothing more comes for a moment.
            const int r = ::poll(&p, 1, frame.isEmpty() ? 20 : 5);
            if (r > 0) {
                char buf[65536];
                const ssize_t n = ::read(fd, buf, sizeof buf);
                if (n <= 0)
                    break;
                frame.append(buf, n);
                continue;
            }
            if (frame.isEmpty())
                continue;
            const Passo passo = Responder(frame);
            frame.clear();
            const QByteArray terminador = TVOZaTEFDVeSPague::TerminadorPadrao;
            switch (passo.modo) {
            case Modo::Responder:
                Escrever(fd, passo.resposta + terminador);
                break;
            case Modo::Silencio:
                break;
            case Modo::SemTerminador:
                Escrever(fd, passo.resposta);
                break;
            case Modo::Dividido:
                for (qsizetype i = 0; i < passo.resposta.size() + terminador.size(); i += 1024)
                    Escrever(fd, (passo.resposta + terminador).mid(i, 1024));
                break;
            case Modo::Reset: {
                linger l{1, 0};
                ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &l, sizeof l);
                ::close(fd);
                return;
            }
            }
        }
        ::close(fd);
    }

    int m_escuta = -1;
    int m_porta = 0;
    std::atomic<bool> m_parar{false};
    std::atomic<int> m_conexoes{0};
    mutable std::mutex m_mutex;
    std::deque<Passo> m_passos;
    QList<QByteArray> m_recebidos;
    std::thread m_thread;
};

}  // namespace tef_teste
