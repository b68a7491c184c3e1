// termios2 (through ioctl) rather than <termios.h>: it takes any baud rate (BOTHER), which the
// devices of the shops sometimes need (14400, 28800 ...). The two headers cannot meet in one file.
#include "VOZaSerial.h"

#include "VOZaLeitorFd.h"

#include <QThread>
#include <asm/termbits.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {
QString textoErro(int e)
{
    return QString::fromLocal8Bit(std::strerror(e));
}

// Errors by which the system says there is no such port.
bool ehAusente(int e)
{
    return e == ENOENT || e == ENXIO || e == ENODEV || e == EIO;
}
}  // namespace

// The reader reports its failures through this callback, which turns them into the serial line's
// own exception. It throws whatever RaiseExcept says. It captures this, which stays valid because
// the class cannot be copied.
TVOZaSerial::TVOZaSerial()
{
    m_leitor.falha = [this](const QString& m, int c) {
        LastError = c;
        throw EVOZaSerial(m, c);
    };
}

// A port still open is closed here, so OnStatus is called once more with ssFechar. The callback
// and whatever it refers to must therefore outlive this object.
TVOZaSerial::~TVOZaSerial()
{
    RaiseExcept = false;
    CloseSocket();
}

// Does not return, so callers need no exit path after it. LastError is set before the throw so
// that it can still be read once the exception has been caught.
void TVOZaSerial::erro(const QString& mensagem, int codigo, bool naoEncontrada)
{
    LastError = codigo;
    throw EVOZaSerial(mensagem, codigo, naoEncontrada);
}

// Comes back to the caller when RaiseExcept is off. Each caller must then leave by itself, without
// going on to use a port that failed.
void TVOZaSerial::falha(const QString& mensagem, int codigo, bool naoEncontrada)
{
    LastError = codigo;
    if (RaiseExcept)
        throw EVOZaSerial(mensagem, codigo, naoEncontrada);
}

void TVOZaSerial::status(TVOZaStatusSerial r, const QString& v)
{
    if (OnStatus)
        OnStatus(Sender, r, v);
}

void TVOZaSerial::exigirAberta()
{
    if (m_fd < 0)
        erro(QStringLiteral("Porta serial não conectada"), EVOZaComunicacao::CodigoNaoConectado);
}

// The descriptor reaches m_fd only after the last setup step has worked. A failure at an earlier
// step closes the local descriptor and leaves the object disconnected, though Device() already
// gives the new path.
void TVOZaSerial::Connect(const QString& caminho)
{
    CloseSocket();
    LastError = 0;
    m_caminho = caminho;
    const QByteArray c = caminho.toLocal8Bit();
    // O_NONBLOCK keeps the open from waiting for a carrier, since CLOCAL is not set until later,
    // and lets reads and writes be timed with poll. O_NOCTTY keeps the port from becoming the
    // program's controlling terminal.
    const int fd = ::open(c.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int e = errno;
        falha(QStringLiteral("Erro ao abrir a porta %1: %2").arg(caminho, textoErro(e)), e, ehAusente(e));
        return;
    }
    termios2 t{};
    if (::ioctl(fd, TCGETS2, &t) != 0) {
        // errno is copied first because close may overwrite it before the message is built.
        const int e = errno;
        ::close(fd);
        falha(QStringLiteral("%1 não é uma porta serial: %2").arg(caminho, textoErro(e)), e);
        return;
    }
    // Like the other systems, one program at a time on a serial port.
    if (::ioctl(fd, TIOCEXCL) != 0) {
        const int e = errno;
        ::close(fd);
        falha(QStringLiteral("Erro ao abrir a porta %1: %2").arg(caminho, textoErro(e)), e);
        return;
    }
    // Raw bytes: no echo, no line editing, no translation of CR and LF.
    t.c_iflag &= ~tcflag_t(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF | IXANY);
    t.c_oflag &= ~tcflag_t(OPOST);
    t.c_lflag &= ~tcflag_t(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    // CLOCAL ignores the carrier line, so a device that does not drive it can still be used; CREAD
    // turns the receiver on.
    t.c_cflag |= CLOCAL | CREAD;
    t.c_cc[VMIN] = 1;  // with O_NONBLOCK an empty line reads as EAGAIN, not as end of file
    t.c_cc[VTIME] = 0;
    if (::ioctl(fd, TCSETS2, &t) != 0) {
        const int e = errno;
        ::close(fd);
        falha(QStringLiteral("Erro ao configurar a porta %1: %2").arg(caminho, textoErro(e)), e);
        return;
    }
    m_fd = fd;
    m_leitor.fd = fd;
    m_leitor.nome = caminho;
    m_leitor.pendente.clear();
    status(ssConectar, caminho);
}

// May be called repeatedly: a closed port returns at once and sends no second ssFechar. The path
// is kept, so Device() still names the last port.
void TVOZaSerial::CloseSocket()
{
    if (m_fd < 0)
        return;
    ::ioctl(m_fd, TIOCNXCL);
    ::close(m_fd);
    m_fd = -1;
    m_leitor.fd = -1;
    m_leitor.pendente.clear();
    status(ssFechar, m_caminho);
}

// Changes are gathered in a local copy and applied by a single TCSETS2. A value refused before
// that call leaves the port with its earlier settings.
void TVOZaSerial::Config(int baud, int bits, QChar paridade, int stop, bool softflow, bool hardflow)
{
    exigirAberta();
    termios2 t{};
    if (::ioctl(m_fd, TCGETS2, &t) != 0) {
        const int e = errno;
        falha(QStringLiteral("Erro ao ler a configuração da porta %1: %2").arg(m_caminho, textoErro(e)), e);
        return;
    }
    if (baud <= 0)
        erro(QStringLiteral("Velocidade inválida: %1").arg(baud), EINVAL);

    // Both the output and the input speed fields are cleared and set to BOTHER, which makes the
    // kernel take the rate from c_ospeed and c_ispeed as a plain number. A baud of 14400 thus
    // needs no constant of its own.
    t.c_cflag &= ~tcflag_t(CBAUD | (CBAUD << IBSHIFT));
    t.c_cflag |= BOTHER | (BOTHER << IBSHIFT);
    t.c_ispeed = speed_t(baud);
    t.c_ospeed = speed_t(baud);

    t.c_cflag &= ~tcflag_t(CSIZE);
    // A count other than 5, 6 or 7 gives 8 data bits, so 9 is taken as 8 without an error.
    switch (bits) {
    case 5: t.c_cflag |= CS5; break;
    case 6: t.c_cflag |= CS6; break;
    case 7: t.c_cflag |= CS7; break;
    default: t.c_cflag |= CS8; break;
    }

    // PARENB alone means even parity, and PARODD makes it odd. With CMSPAR the parity bit is
    // constant: 1 (mark) with PARODD, 0 (space) without. A letter other than O, E, M or S means no
    // parity. INPCK stays off, so incoming parity is not checked.
    t.c_cflag &= ~tcflag_t(PARENB | PARODD | CMSPAR);
    t.c_iflag &= ~tcflag_t(INPCK);
    switch (paridade.toUpper().toLatin1()) {
    case 'O': t.c_cflag |= PARENB | PARODD; break;
    case 'E': t.c_cflag |= PARENB; break;
    case 'M': t.c_cflag |= PARENB | PARODD | CMSPAR; break;
    case 'S': t.c_cflag |= PARENB | CMSPAR; break;
    default: break;
    }

    // Here stop is a code, not a number of bits: 0 leaves CSTOPB clear for one stop bit, while 1
    // and 2 both set it. The word length then decides what the line sends.
    t.c_cflag &= ~tcflag_t(CSTOPB);
    if (stop == 1) {
        // The UART sends one and a half stop bits for its "two" setting only with 5-bit words.
        if (bits != 5)
            erro(QStringLiteral("A porta %1 não aceita 1,5 bits de parada com %2 bits de dados "
                                "(somente com 5 bits de dados)")
                     .arg(m_caminho)
                     .arg(bits),
                 EINVAL);
        t.c_cflag |= CSTOPB;
    } else if (stop == 2) {
        t.c_cflag |= CSTOPB;
    }

    if (softflow)
        t.c_iflag |= IXON | IXOFF;
    else
        t.c_iflag &= ~tcflag_t(IXON | IXOFF | IXANY);
    if (hardflow)
        t.c_cflag |= CRTSCTS;
    else
        t.c_cflag &= ~tcflag_t(CRTSCTS);

    if (::ioctl(m_fd, TCSETS2, &t) != 0) {
        const int e = errno;
        falha(QStringLiteral("Erro ao configurar a porta %1: %2").arg(m_caminho, textoErro(e)), e);
        return;
    }
    // Drivers drop what they cannot do without an error: read the settings back.
    termios2 lido{};
    if (::ioctl(m_fd, TCGETS2, &lido) == 0) {
        // By now the new settings are in force. A refusal here leaves the port open with whatever
        // the driver accepted, and the caller decides whether to close it.
        if ((t.c_cflag & CMSPAR) && !(lido.c_cflag & CMSPAR))
            erro(QStringLiteral("A porta %1 não aceita paridade %2")
                     .arg(m_caminho, paridade.toUpper() == QLatin1Char('M') ? QStringLiteral("Mark")
                                                                            : QStringLiteral("Space")),
                 EINVAL);
        if ((t.c_cflag & CRTSCTS) && !(lido.c_cflag & CRTSCTS))
            erro(QStringLiteral("A porta %1 não aceita controle de fluxo RTS/CTS").arg(m_caminho), EINVAL);
    }
}

namespace {
bool linhaModem(int fd, int bit, bool* ok)
{
    int estado = 0;
    *ok = ::ioctl(fd, TIOCMGET, &estado) == 0;
    return *ok && (estado & bit);
}
}  // namespace

// TIOCMBIS and TIOCMBIC raise or lower just the bits they are given, so changing RTS leaves DTR as
// it was, and SetDTR likewise leaves RTS.
void TVOZaSerial::SetRTS(bool v)
{
    exigirAberta();
    int bit = TIOCM_RTS;
    if (::ioctl(m_fd, v ? TIOCMBIS : TIOCMBIC, &bit) != 0) {
        const int e = errno;
        falha(QStringLiteral("Erro ao mudar a linha RTS da porta %1: %2").arg(m_caminho, textoErro(e)), e);
    }
}

void TVOZaSerial::SetDTR(bool v)
{
    exigirAberta();
    int bit = TIOCM_DTR;
    if (::ioctl(m_fd, v ? TIOCMBIS : TIOCMBIC, &bit) != 0) {
        const int e = errno;
        falha(QStringLiteral("Erro ao mudar a linha DTR da porta %1: %2").arg(m_caminho, textoErro(e)), e);
    }
}

// A line whose state cannot be read (no modem lines at all) reads as down.
bool TVOZaSerial::CTS()
{
    // Unlike the setters, the line queries do not throw on a closed port; they answer false, the
    // same as for a line that is down.
    if (m_fd < 0)
        return false;
    bool ok = false;
    return linhaModem(m_fd, TIOCM_CTS, &ok);
}

bool TVOZaSerial::DSR()
{
    if (m_fd < 0)
        return false;
    bool ok = false;
    return linhaModem(m_fd, TIOCM_DSR, &ok);
}

// Bytes can wait in two places: those the reader has already taken in and those in the kernel's
// queues. Clearing just one would let stale input turn up in the next read.
void TVOZaSerial::Purge()
{
    exigirAberta();
    m_leitor.pendente.clear();
    ::ioctl(m_fd, TCFLSH, TCIOFLUSH);
}

int TVOZaSerial::WaitingData()
{
    return m_leitor.aguardando();
}

// m_marcaBanda is the moment, in milliseconds, when the bytes sent so far would have left at the
// allowed rate. At 1000 bytes per second, 500 bytes sent at 10000 move it to 10500 and sleep 500
// ms. After an idle spell it is first brought up to now, so unused time earns no burst. The
// product is 64-bit because bytes * 1000 could overflow an int.
void TVOZaSerial::limitarBanda(int bytes)
{
    if (MaxBandwidth <= 0 || bytes <= 0)
        return;
    const qint64 agora = TVOZaLeitorFd::agora();
    if (m_marcaBanda < agora)
        m_marcaBanda = agora;
    m_marcaBanda += qint64(bytes) * 1000 / MaxBandwidth;
    const qint64 espera = m_marcaBanda - agora;
    if (espera > 0)
        QThread::msleep(static_cast<unsigned long>(espera));
}

int TVOZaSerial::SendBuffer(const char* dados, int tamanho)
{
    exigirAberta();
    // One deadline covers the whole call, however many partial writes it takes.
    const qint64 limite = TVOZaLeitorFd::agora() + qMax(0, DeadlockTimeout);
    int enviados = 0;
    while (enviados < tamanho) {
        const ssize_t n = ::write(m_fd, dados + enviados, size_t(tamanho - enviados));
        if (n > 0) {
            enviados += int(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
            const int e = errno;
            falha(QStringLiteral("Erro ao escrever na porta %1: %2").arg(m_caminho, textoErro(e)), e);
            break;
        }
        // The line is full: wait for room until the write's time-out.
        const qint64 resta = limite - TVOZaLeitorFd::agora();
        // Running out of time is not an error: if 60 of 100 bytes went out, 60 is returned.
        // Callers must compare the result with tamanho.
        if (resta <= 0)
            break;
        pollfd p{m_fd, POLLOUT, 0};
        if (::poll(&p, 1, int(resta)) <= 0 && errno != EINTR)
            break;
    }
    // Bytes written before a failure still count for the event and the pacing when RaiseExcept is
    // off; with it on, the exception skips both.
    if (enviados > 0) {
        status(ssEscrita, QString::number(enviados));
        limitarBanda(enviados);
    }
    return enviados;
}

QByteArray TVOZaSerial::RecvBufferStr(int n, int timeoutMs)
{
    exigirAberta();
    QByteArray d = m_leitor.lerN(n, timeoutMs);
    // The event follows a completed read. When the reader fails, the exception leaves first and no
    // ssLeitura is sent.
    status(ssLeitura, QString::number(d.size()));
    return d;
}

QByteArray TVOZaSerial::RecvPacket(int timeoutMs)
{
    exigirAberta();
    QByteArray d = m_leitor.lerPacote(timeoutMs);
    status(ssLeitura, QString::number(d.size()));
    return d;
}

QByteArray TVOZaSerial::RecvTerminated(int timeoutMs, const QByteArray& terminador)
{
    exigirAberta();
    QByteArray d = m_leitor.lerAte(timeoutMs, terminador);
    status(ssLeitura, QString::number(d.size()));
    return d;
}

quint8 TVOZaSerial::RecvByte(int timeoutMs)
{
    // Taking index 0 relies on RecvBufferStr giving exactly one byte or throwing, so a time-out
    // never gets as far as at(0).
    return quint8(RecvBufferStr(1, timeoutMs).at(0));
}
