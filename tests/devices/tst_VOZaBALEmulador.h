#pragma once
// A scripted scale at the far end of a pseudo-terminal. The scale component opens the terminal's
// other end as an ordinary serial port ("COM9" mapped to it); the emulator answers each request
// byte (ENQ, or the model's own) with the next reply of its script, or stays silent for a missing one, and can send
// unasked, like scales that report on their own.
#include <VOZaDevice.h>

#include <QByteArray>
#include <QString>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <deque>
#include <mutex>
#include <optional>
#include <poll.h>
#include <pty.h>
#include <stdexcept>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

class EmuladorBalanca {
public:
    explicit EmuladorBalanca(int numeroCOM = 9) : m_numeroCOM(numeroCOM)
    {
        termios t{};
        ::cfmakeraw(&t);
        char nome[256] = {};
        if (::openpty(&m_mestre, &m_escravo, nome, &t, nullptr) != 0)
            throw std::runtime_error("openpty failed");
        m_caminho = QString::fromLocal8Bit(nome);
        // The test holds its own end open too, so the line never hangs up between two opens.
        TVOZaDevice::DefinirCaminhoCOM(m_numeroCOM, m_caminho);
        m_laco = std::thread([this] { atender(); });
    }

    ~EmuladorBalanca()
    {
        m_parar = true;
        m_laco.join();
        TVOZaDevice::DefinirCaminhoCOM(m_numeroCOM, QString());
        ::close(m_escravo);
        ::close(m_mestre);
    }

    EmuladorBalanca(const EmuladorBalanca&) = delete;
    EmuladorBalanca& operator=(const EmuladorBalanca&) = delete;

    // The port string that reaches this scale.
    QString porta() const { return QStringLiteral("COM%1").arg(m_numeroCOM); }

    // Replies to the coming requests, in order; std::nullopt leaves that request unanswered.
    void responder(const std::vector<std::optional<QByteArray>>& respostas)
    {
        std::lock_guard trava(m_mutex);
        m_roteiro.insert(m_roteiro.end(), respostas.begin(), respostas.end());
    }

    // The same reply to the next n requests.
    void responderVezes(const QByteArray& resposta, int n)
    {
        std::lock_guard trava(m_mutex);
        for (int i = 0; i < n; ++i)
            m_roteiro.emplace_back(resposta);
    }

    // Sends now, unasked.
    void enviar(const QByteArray& dados)
    {
        std::lock_guard trava(m_mutex);
        escrever(dados);
    }

    // The byte the scale takes as a request (ENQ unless its model asks with another).
    void definirPedido(char pedido) { m_pedido = pedido; }

    int pedidos() const { return m_pedidos; }

    QByteArray recebido() const
    {
        std::lock_guard trava(m_mutex);
        return m_recebido;
    }

private:
    void escrever(const QByteArray& dados)
    {
        // One write: the reader sees the whole reply as one packet, as from a real scale.
        qsizetype feito = 0;
        while (feito < dados.size()) {
            const ssize_t n = ::write(m_mestre, dados.constData() + feito, size_t(dados.size() - feito));
            if (n < 0 && errno != EINTR)
                return;
            if (n > 0)
                feito += n;
        }
    }

    void atender()
    {
        while (!m_parar) {
            pollfd p{m_mestre, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0 || !(p.revents & POLLIN)) {
                if (p.revents & (POLLHUP | POLLERR))
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
                continue;
            }
            char buf[256];
            const ssize_t n = ::read(m_mestre, buf, sizeof buf);
            if (n <= 0)
                continue;
            std::lock_guard trava(m_mutex);
            for (ssize_t i = 0; i < n; ++i) {
                m_recebido.append(buf[i]);
                if (buf[i] != m_pedido)
                    continue;
                ++m_pedidos;
                if (m_roteiro.empty())
                    continue;
                const std::optional<QByteArray> resposta = m_roteiro.front();
                m_roteiro.pop_front();
                if (resposta)
                    escrever(*resposta);
            }
        }
    }

    int m_numeroCOM;
    int m_mestre = -1;
    int m_escravo = -1;
    QString m_caminho;
    std::thread m_laco;
    std::atomic<bool> m_parar{false};
    std::atomic<int> m_pedidos{0};
    std::atomic<char> m_pedido{'\x05'};
    mutable std::mutex m_mutex;
    std::deque<std::optional<QByteArray>> m_roteiro;
    QByteArray m_recebido;
};
