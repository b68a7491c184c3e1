#pragma once
// The driver's end of an emulated printer's line, opened straight by a test that writes the frames
// itself: it sends bytes and reads what comes back, with waits generous enough that a busy
// machine's slow emulator thread is not taken for a short reply.
#include <QByteArray>
#include <QString>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace ecfteste {

class PontaECF {
public:
    // The terminal at `caminho`; at `velocidade` (a termios speed such as B38400) when given, else
    // as it is; with RTS/CTS flow control when asked.
    explicit PontaECF(const QString& caminho, speed_t velocidade = B0, bool rtsCts = false)
        : m_fd(::open(caminho.toLocal8Bit().constData(), O_RDWR | O_NOCTTY))
    {
        if (velocidade == B0 || m_fd < 0)
            return;
        termios t{};
        ::tcgetattr(m_fd, &t);
        ::cfmakeraw(&t);
        ::cfsetspeed(&t, velocidade);
        if (rtsCts)
            t.c_cflag |= CRTSCTS;
        ::tcsetattr(m_fd, TCSANOW, &t);
    }
    ~PontaECF()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    PontaECF(const PontaECF&) = delete;
    PontaECF& operator=(const PontaECF&) = delete;

    void enviar(const QByteArray& b) { ASSERT_EQ(::write(m_fd, b.constData(), size_t(b.size())), b.size()); }
    // What arrives within `primeiro` ms, and after each piece until `intervalo` ms pass without a
    // byte (a reply comes in one or two pieces: the acknowledgement, then the rest). Only a test that
    // expects silence pays the first wait whole.
    QByteArray ler(int primeiro = 2000, int intervalo = 200)
    {
        return lerEnquanto(primeiro, intervalo, [](const QByteArray&) { return false; });
    }
    // What arrives until `completo` says it is all, or `espera` ms pass without a byte.
    template <class F>
    QByteArray lerAte(F completo, int espera = 2000)
    {
        return lerEnquanto(espera, espera, completo);
    }
    QByteArray trocar(const QByteArray& quadro)
    {
        enviar(quadro);
        return ler();
    }

private:
    template <class F>
    QByteArray lerEnquanto(int primeiro, int intervalo, F completo)
    {
        QByteArray r;
        while (!completo(r)) {
            pollfd p{m_fd, POLLIN, 0};
            if (::poll(&p, 1, r.isEmpty() ? primeiro : intervalo) <= 0)
                return r;
            char buf[4096];
            const ssize_t n = ::read(m_fd, buf, sizeof buf);
            if (n <= 0)
                return r;
            r.append(buf, n);
        }
        return r;
    }

    int m_fd;
};

}  // namespace ecfteste
