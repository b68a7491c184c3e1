#include "ColetorBytes.h"

#include <VOZaDevice.h>

#include <chrono>


#include <poll.h>

namespace ecfteste {

namespace {

bool temBytes(int fd)
{
    pollfd p{fd, POLLIN, 0};
    return fd >= 0 && ::poll(&p, 1, 0) > 0 && (p.revents & POLLIN);
}

}  // namespace

ColetorBytes::ColetorBytes(int numeroCOM) : m_numeroCOM(numeroCOM)
{
    TVOZaDevice::DefinirCaminhoCOM(m_numeroCOM, m_par.caminho);
    m_laco = std::thread([this] { ler(); });
}

ColetorBytes::~ColetorBytes()
{
    m_parar = true;
    m_laco.join();
    TVOZaDevice::DefinirCaminhoCOM(m_numeroCOM, QString());
}

void ColetorBytes::ler()
{
    while (!m_parar) {
        pollfd p{m_par.mestre, POLLIN, 0};
        if (m_par.mestre < 0 || ::poll(&p, 1, 10) <= 0 || !(p.revents & POLLIN)) {
            if (m_par.mestre < 0 || (p.revents & (POLLHUP | POLLERR)))
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            continue;
        }
        // Read and kept under the lock, so recebido() never sees bytes taken from the line but not
        // yet kept.
        std::lock_guard trava(m_mutex);
        char buf[4096];
        const ssize_t n = ::read(m_par.mestre, buf, sizeof buf);
        if (n > 0)
            m_recebido.append(buf, n);
    }
}

QByteArray ColetorBytes::recebido()
{
    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    for (;;) {
        {
            std::lock_guard trava(m_mutex);
            if (!temBytes(m_par.mestre) || std::chrono::steady_clock::now() >= limite)
                return m_recebido;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

void ColetorBytes::limpar()
{
    recebido();
    std::lock_guard trava(m_mutex);
    m_recebido.clear();
}

void ColetorBytes::fechar()
{
    recebido();
    std::lock_guard trava(m_mutex);
    ::close(m_par.mestre);
    m_par.mestre = -1;
    // The terminal hangs up a moment after its other end is closed: wait for it (2 s at most), so
    // the driver's next write surely fails.
    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (std::chrono::steady_clock::now() < limite) {
        pollfd p{m_par.escravo, POLLOUT, 0};
        if (::poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLERR)))
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

}  // namespace ecfteste
