/*
 * Keeps one TCP connection as a non-blocking descriptor and makes it behave as blocking by waiting
 * in poll. Connect resolves the host, tries its addresses in turn and hands the connected
 * descriptor to the reader, which serves the receive methods. Sending works on the descriptor
 * directly and is slowed afterwards if a bandwidth is set. Sends and receives need a successful
 * Connect first, while CloseSocket and Purge do nothing without a connection.
 */
#include "VOZaSocket.h"

#include <QThread>
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
QString textoErro(int e)
{
    return QString::fromLocal8Bit(std::strerror(e));
}
}  // namespace

// Failures found by the reader pass through here, so callers see EVOZaSocket and LastError just as
// for failures raised by erro.
TVOZaSocket::TVOZaSocket()
{
    m_leitor.falha = [this](const QString& m, int c) {
        LastError = c;
        throw EVOZaSocket(m, c);
    };
}

TVOZaSocket::~TVOZaSocket()
{
    RaiseExcept = false;
    CloseSocket();
}

void TVOZaSocket::erro(const QString& mensagem, int codigo)
{
    LastError = codigo;
    throw EVOZaSocket(mensagem, codigo);
}

void TVOZaSocket::exigirConectado()
{
    if (m_fd < 0)
        erro(QStringLiteral("Socket não conectado"), EVOZaComunicacao::CodigoNaoConectado);
}

void TVOZaSocket::Connect(const QString& host, const QString& porta)
{
    CloseSocket();
    LastError = 0;
    m_destino = host + QLatin1Char(':') + porta;

    addrinfo dica{};
    // AF_UNSPEC asks for both IPv4 and IPv6 addresses.
    dica.ai_family = AF_UNSPEC;
    dica.ai_socktype = SOCK_STREAM;
    addrinfo* lista = nullptr;
    const QByteArray h = host.toUtf8();
    const QByteArray p = porta.trimmed().toUtf8();
    // An empty host is passed as null, which getaddrinfo resolves to the loopback address, so the
    // connection goes to this same machine.
    const int g = ::getaddrinfo(h.isEmpty() ? nullptr : h.constData(), p.constData(), &dica, &lista);
    if (g != 0) {
        erro(QStringLiteral("Erro ao resolver %1: %2").arg(m_destino, QString::fromLocal8Bit(::gai_strerror(g))),
             g == EAI_SYSTEM ? errno : EHOSTUNREACH);
    }

    int ultimo = ECONNREFUSED;
    // Remembers that some address timed out. If none connects, the time-out is reported even when
    // a later address was refused.
    bool esgotou = false;
    for (addrinfo* a = lista; a; a = a->ai_next) {
        const int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0) {
            ultimo = errno;
            continue;
        }
        int r = ::connect(fd, a->ai_addr, a->ai_addrlen);
        if (r != 0 && errno == EINPROGRESS) {
            pollfd pf{fd, POLLOUT, 0};
            int espera;
            do {
                // The time-out applies to each address: with 3000 ms and two silent addresses,
                // Connect may take about 6 seconds.
                espera = ::poll(&pf, 1, ConnectionTimeout > 0 ? ConnectionTimeout : -1);
            } while (espera < 0 && errno == EINTR);
            if (espera == 0) {
                esgotou = true;
                ::close(fd);
                continue;
            }
            // A writable socket only means the attempt has ended. SO_ERROR tells how: 0 is a
            // connection, another value is the reason it failed, put in errno for the shared check
            // below.
            int so = 0;
            socklen_t tam = sizeof so;
            ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &so, &tam);
            r = so == 0 ? 0 : -1;
            errno = so;
        }
        if (r != 0) {
            ultimo = errno;
            ::close(fd);
            continue;
        }
        // Turns off Nagle's algorithm, so short commands leave at once instead of waiting for
        // earlier data to be acknowledged.
        int um = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &um, sizeof um);
        m_fd = fd;
        break;
    }
    ::freeaddrinfo(lista);
    if (m_fd < 0) {
        if (esgotou)
            erro(QStringLiteral("Tempo esgotado ao conectar em %1").arg(m_destino),
                 EVOZaComunicacao::CodigoTempoEsgotado);
        erro(QStringLiteral("Erro ao conectar em %1: %2").arg(m_destino, textoErro(ultimo)), ultimo);
    }
    m_leitor.fd = m_fd;
    m_leitor.nome = m_destino;
    m_leitor.pendente.clear();
}

void TVOZaSocket::CloseSocket()
{
    if (m_fd < 0)
        return;
    ::close(m_fd);
    m_fd = -1;
    m_leitor.fd = -1;
    m_leitor.pendente.clear();
}

// Returns only when the whole piece has been handed to the system. If 4000 of 10000 bytes are
// taken, the next send starts at offset 4000. The time-out restarts with each wait, so a slow but
// moving peer can take longer in total. On an exception, part of the piece may already have gone.
void TVOZaSocket::SendString(const QByteArray& dados)
{
    exigirConectado();
    qsizetype enviados = 0;
    while (enviados < dados.size()) {
        // With MSG_NOSIGNAL a connection closed by the peer gives EPIPE, and so an exception,
        // instead of a SIGPIPE that would end the program.
        const ssize_t n = ::send(m_fd, dados.constData() + enviados, size_t(dados.size() - enviados), MSG_NOSIGNAL);
        if (n > 0) {
            enviados += n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
            const int e = errno;
            erro(QStringLiteral("Erro ao enviar para %1: %2").arg(m_destino, textoErro(e)), e);
        }
        pollfd p{m_fd, POLLOUT, 0};
        int r;
        do {
            r = ::poll(&p, 1, ConnectionTimeout > 0 ? ConnectionTimeout : -1);
        } while (r < 0 && errno == EINTR);
        if (r == 0)
            erro(QStringLiteral("Tempo esgotado ao enviar para %1").arg(m_destino),
                 EVOZaComunicacao::CodigoTempoEsgotado);
    }
    if (MaxBandwidth > 0 && !dados.isEmpty()) {
        const qint64 agora = TVOZaLeitorFd::agora();
        if (m_marcaBanda < agora)
            m_marcaBanda = agora;
        // At 2000 bytes per second, 1000 bytes move the mark 500 ms ahead, and the call sleeps
        // until then.
        m_marcaBanda += qint64(dados.size()) * 1000 / MaxBandwidth;
        if (m_marcaBanda > agora)
            QThread::msleep(static_cast<unsigned long>(m_marcaBanda - agora));
    }
}

QByteArray TVOZaSocket::RecvBufferStr(int n, int timeoutMs)
{
    exigirConectado();
    return m_leitor.lerN(n, timeoutMs);
}

QByteArray TVOZaSocket::RecvPacket(int timeoutMs)
{
    exigirConectado();
    return m_leitor.lerPacote(timeoutMs);
}

QByteArray TVOZaSocket::RecvTerminated(int timeoutMs, const QByteArray& terminador, qsizetype maximo)
{
    exigirConectado();
    return m_leitor.lerAte(timeoutMs, terminador, maximo);
}

quint8 TVOZaSocket::RecvByte(int timeoutMs)
{
    return quint8(RecvBufferStr(1, timeoutMs).at(0));
}

int TVOZaSocket::WaitingData()
{
    return m_leitor.aguardando();
}

void TVOZaSocket::Purge()
{
    if (m_fd >= 0)
        m_leitor.descartar();
}
