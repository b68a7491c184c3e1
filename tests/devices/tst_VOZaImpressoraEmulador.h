/*
 * Plays the printer's side of a conversation on a thread of its own, so that a test can use the
 * real device code against it. The constructor opens the line and starts the thread, which gathers
 * incoming bytes, compares their end with the scripted requests and writes the matching reply. The
 * test connects to porta(), scripts replies with responder() before it sends the request, and
 * reads counts and bytes afterwards. Script, counts and bytes are shared by both threads under one
 * mutex. The destructor stops the thread before it closes the descriptors.
 */
#pragma once
// A scripted POS printer at the far end of a pseudo-terminal ("COM8" mapped to it) or of a loopback
// TCP port. Each request it knows gets its reply, or silence when scripted so; the longest known
// request that ends what came in wins, so "05" and "1D 05" are told apart.
#include <VOZaDevice.h>

#include <QByteArray>
#include <QString>

#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <map>
#include <mutex>
#include <netinet/in.h>
#include <optional>
#include <poll.h>
#include <pty.h>
#include <stdexcept>
#include <sys/socket.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

class EmuladorImpressora {
public:
    enum class Via { Serial, TCP };

    // Two serial emulators alive at once need different COM numbers, since porta() would otherwise
    // give the same name for both.
    explicit EmuladorImpressora(Via via, int numeroCOM = 8) : m_via(via), m_numeroCOM(numeroCOM)
    {
        if (via == Via::Serial) {
            termios t{};
            ::cfmakeraw(&t);
            char nome[256] = {};
            // Both ends stay open for the emulator's whole life: the thread works on the master,
            // and the device opens the other end by its path.
            if (::openpty(&m_mestre, &m_escravo, nome, &t, nullptr) != 0)
                throw std::runtime_error("openpty failed");
            TVOZaDevice::DefinirCaminhoCOM(m_numeroCOM, QString::fromLocal8Bit(nome));
        } else {
            m_escuta = ::socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in a{};
            // sin_port stays 0 from the initialiser, so the system picks a free port, and
            // getsockname below reads back which one.
            a.sin_family = AF_INET;
            a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            if (::bind(m_escuta, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(m_escuta, 4) != 0)
                throw std::runtime_error("listen failed");
            socklen_t t = sizeof a;
            ::getsockname(m_escuta, reinterpret_cast<sockaddr*>(&a), &t);
            m_portaTCP = ntohs(a.sin_port);
        }
        // Started last, when the descriptors are set. An initialiser for m_laco would run too
        // early, because the flag and the mutex are declared after it.
        m_laco = std::thread([this] { atender(); });
    }

    ~EmuladorImpressora()
    {
        m_parar = true;
        // Joining comes before closing, so the thread cannot touch a descriptor that is already
        // closed. Polls wait at most 20 ms, which keeps the stop short.
        m_laco.join();
        if (m_via == Via::Serial) {
            TVOZaDevice::DefinirCaminhoCOM(m_numeroCOM, QString());
            ::close(m_escravo);
            ::close(m_mestre);
        } else {
            ::close(m_escuta);
        }
    }

    // The thread holds a pointer to this object, so it must neither be copied nor moved.
    EmuladorImpressora(const EmuladorImpressora&) = delete;
    EmuladorImpressora& operator=(const EmuladorImpressora&) = delete;

    QString porta() const
    {
        return m_via == Via::Serial ? QStringLiteral("COM%1").arg(m_numeroCOM)
                                    : QStringLiteral("TCP:127.0.0.1:%1").arg(m_portaTCP);
    }

    // The reply to every coming request `pedido`; std::nullopt: the request is known and unanswered.
    void responder(const QByteArray& pedido, const std::optional<QByteArray>& resposta)
    {
        std::lock_guard trava(m_mutex);
        // A later call for the same request replaces its reply, so a test can change the script
        // halfway.
        m_roteiro[pedido] = resposta;
    }

    // Counts matched requests, silent ones included. A "05" that ended a "1D 05" is counted only
    // under the longer request.
    int pedidos(const QByteArray& pedido) const
    {
        std::lock_guard trava(m_mutex);
        const auto it = m_contagem.find(pedido);
        return it == m_contagem.end() ? 0 : it->second;
    }

    // Every byte that came in, requests included.
    QByteArray recebido() const
    {
        std::lock_guard trava(m_mutex);
        return m_recebido;
    }

private:
    static void escrever(int fd, const QByteArray& dados)
    {
        // A send may take only part of the data, so the loop goes on from what is done.
        qsizetype feito = 0;
        while (feito < dados.size()) {
            // MSG_NOSIGNAL turns a closed connection into an error instead of a signal that would
            // end the test program. A pseudo-terminal is not a socket, fails with ENOTSOCK and is
            // written with write().
            const ssize_t n = ::send(fd, dados.constData() + feito, size_t(dados.size() - feito), MSG_NOSIGNAL);
            if (n < 0 && errno == ENOTSOCK) {
                const ssize_t w = ::write(fd, dados.constData() + feito, size_t(dados.size() - feito));
                if (w <= 0)
                    return;
                feito += w;
                continue;
            }
            if (n < 0 && errno != EINTR)
                return;
            if (n > 0)
                feito += n;
        }
    }

    // True when the connection is to be dropped.
    bool ler(int fd)
    {
        pollfd p{fd, POLLIN, 0};
        // The short wait lets the caller look at m_parar between polls.
        if (::poll(&p, 1, 20) <= 0 || !(p.revents & POLLIN)) {
            if (m_via == Via::TCP)
                return p.revents & (POLLHUP | POLLERR);
            // The line hangs up while the port is closed: wait for the next open.
            if (p.revents & (POLLHUP | POLLERR))
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            return false;
        }
        char buf[512];
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n <= 0)
            return m_via == Via::TCP;
        // Held until the reply is written. The count rises before that, so a test that has its
        // reply finds the request counted.
        std::lock_guard trava(m_mutex);
        m_recebido.append(buf, n);
        m_pendente.append(buf, n);
        const QByteArray* melhor = nullptr;
        // Tried after each read on everything since the last match, so a request split over two
        // reads is still found. With "1D 05" pending both "05" and "1D 05" fit, and the longer one
        // wins.
        for (const auto& [pedido, resposta] : m_roteiro)
            if (m_pendente.endsWith(pedido) && (!melhor || pedido.size() > melhor->size()))
                melhor = &pedido;
        if (melhor) {
            ++m_contagem[*melhor];
            m_pendente.clear();
            if (const auto& r = m_roteiro[*melhor])
                escrever(fd, *r);
        }
        return false;
    }

    void atender()
    {
        while (!m_parar) {
            if (m_via == Via::Serial) {
                ler(m_mestre);
                continue;
            }
            // Waiting here and not in accept() keeps the thread able to stop when no client comes.
            pollfd p{m_escuta, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0)
                continue;
            const int c = ::accept(m_escuta, nullptr, nullptr);
            if (c < 0)
                continue;
            // Serves one client until it hangs up or the emulator stops; others wait in the listen
            // queue.
            while (!m_parar && !ler(c)) {
            }
            ::close(c);
        }
    }

    Via m_via;
    int m_numeroCOM;
    int m_mestre = -1;
    int m_escravo = -1;
    int m_escuta = -1;
    int m_portaTCP = 0;
    std::thread m_laco;
    // Atomic because the destructor sets it while the thread reads it without the mutex.
    std::atomic<bool> m_parar{false};
    mutable std::mutex m_mutex;
    std::map<QByteArray, std::optional<QByteArray>> m_roteiro;
    std::map<QByteArray, int> m_contagem;
    QByteArray m_recebido;
    // Bytes since the last matched request; unknown data stays here until a request matches and
    // clears it.
    QByteArray m_pendente;
};
