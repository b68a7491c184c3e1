#pragma once
// A printer on the loopback: one connection per job, kept as it came; a connection that carried no
// bytes (a port probe) is no job.
#include <QByteArray>
#include <QList>
#include <QString>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <mutex>
#include <thread>

namespace testsupport {

class ImpressoraTCP {
public:
    ImpressoraTCP()
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(m_fd, 16);
        socklen_t t = sizeof a;
        ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&a), &t);
        m_porta = ntohs(a.sin_port);
        m_thread = std::thread([this] {
            for (;;) {
                // A connection leaves the queue only once it is marked as being read, so that
                // `aguardarOciosa` sees it either waiting or being read.
                pollfd p{m_fd, POLLIN, 0};
                if (::poll(&p, 1, -1) < 0)
                    return;
                {
                    std::lock_guard<std::mutex> g(m_mutex);
                    m_lendo = true;
                }
                const int c = ::accept(m_fd, nullptr, nullptr);
                if (c < 0) {
                    std::lock_guard<std::mutex> g(m_mutex);
                    m_lendo = false;
                    return;
                }
                QByteArray recebido;
                char buf[4096];
                ssize_t n;
                while ((n = ::read(c, buf, sizeof buf)) > 0)
                    recebido.append(buf, n);
                ::close(c);
                std::lock_guard<std::mutex> g(m_mutex);
                if (!recebido.isEmpty())
                    m_trabalhos.append(recebido);
                m_lendo = false;
            }
        });
    }
    ~ImpressoraTCP()
    {
        ::shutdown(m_fd, SHUT_RDWR);
        m_thread.join();
        ::close(m_fd);
    }
    ImpressoraTCP(const ImpressoraTCP&) = delete;
    ImpressoraTCP& operator=(const ImpressoraTCP&) = delete;

    QString porta() const { return QStringLiteral("TCP:127.0.0.1:%1").arg(m_porta); }
    // The jobs, once `esperados` came (or after 10 s).
    QList<QByteArray> trabalhos(int esperados)
    {
        for (int i = 0; i < 1000; ++i) {
            {
                std::lock_guard<std::mutex> g(m_mutex);
                if (m_trabalhos.size() >= esperados)
                    break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        std::lock_guard<std::mutex> g(m_mutex);
        return m_trabalhos;
    }

    // Once every client is gone: the jobs, when each connection they left was read (none waiting to be
    // taken, none being read), or after 20 s.
    QList<QByteArray> trabalhosAoFim()
    {
        for (int i = 0; i < 2000; ++i) {
            {
                std::lock_guard<std::mutex> g(m_mutex);
                pollfd p{m_fd, POLLIN, 0};
                if (!m_lendo && ::poll(&p, 1, 0) == 0)
                    return m_trabalhos;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        std::lock_guard<std::mutex> g(m_mutex);
        return m_trabalhos;
    }

private:
    int m_fd = -1;
    int m_porta = 0;
    std::thread m_thread;
    std::mutex m_mutex;
    QList<QByteArray> m_trabalhos;
    bool m_lendo = false;
};

}  // namespace testsupport
