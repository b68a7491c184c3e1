/*
 * Gathers bytes from a descriptor until a request is satisfied or its deadline passes. Each read
 * method first takes over what an earlier read left in pendente, then loops through lerMais, which
 * waits with poll and drains the descriptor. Surplus bytes and those gathered before a failed wait
 * go back to pendente. Errors leave through the owner's falha, which must be set and must raise,
 * since the loops count on not continuing after it.
 */
#include "VOZaLeitorFd.h"

#include "VOZaErros.h"

#include <QElapsedTimer>
#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

qint64 TVOZaLeitorFd::agora()
{
    // Started once, at the first call, and shared by all readers. The values mean something only
    // as differences from one another.
    static QElapsedTimer relogio = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return relogio.elapsed();
}

bool TVOZaLeitorFd::esperar(qint64 limite)
{
    for (;;) {
        // The remaining time is worked out again each round, so a wait interrupted by a signal
        // does not extend the deadline. With no time left it returns without polling.
        const qint64 resta = limite - agora();
        if (resta <= 0)
            return false;
        pollfd p{fd, POLLIN, 0};
        const int r = ::poll(&p, 1, int(resta));
        if (r > 0)
            return true;
        if (r < 0 && errno != EINTR) {
            // errno is saved first, because building the message may change it.
            const int e = errno;
            falha(QString::fromLocal8Bit(std::strerror(e)), e);
        }
    }
}

void TVOZaLeitorFd::ler(QByteArray& destino)
{
    char buf[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n > 0) {
            destino.append(buf, n);
            // A read that did not fill the buffer has most likely emptied the descriptor. After a
            // full one the loop reads again, which needs a non-blocking descriptor to end with
            // EAGAIN.
            if (n < ssize_t(sizeof buf))
                return;
            continue;
        }
        if (n == 0) {
            // Zero bytes means the other side closed the stream; it is reported as ECONNRESET so
            // that the owner gets an error code.
            falha(QStringLiteral("Conexão encerrada: %1").arg(nome), ECONNRESET);
            return;
        }
        if (errno == EINTR)
            continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            return;
        const int e = errno;
        falha(QString::fromLocal8Bit(std::strerror(e)), e);
        return;
    }
}

void TVOZaLeitorFd::tempoEsgotado()
{
    falha(QStringLiteral("Tempo de espera esgotado: %1").arg(nome), EVOZaComunicacao::CodigoTempoEsgotado);
    // falha always raises; this keeps the compiler sure of it
    throw EVOZaComunicacao(QStringLiteral("Tempo de espera esgotado: %1").arg(nome),
                           EVOZaComunicacao::CodigoTempoEsgotado);
}

// What was gathered before a failure (the time running out among them) is not lost: it waits for
// the next read.
void TVOZaLeitorFd::lerMais(QByteArray& dados, qint64 limite)
{
    try {
        if (!esperar(limite))
            tempoEsgotado();
        ler(dados);
    } catch (...) {
        // The callers have emptied pendente into dados, so the swap puts everything back without
        // losing older bytes.
        pendente.swap(dados);
        throw;
    }
}

QByteArray TVOZaLeitorFd::lerN(int n, int timeoutMs)
{
    // One deadline covers the whole request, however many pieces it arrives in.
    const qint64 limite = agora() + qMax(0, timeoutMs);
    QByteArray dados;
    dados.swap(pendente);
    while (dados.size() < n)
        lerMais(dados, limite);
    if (dados.size() > n) {
        // With n = 4 and 6 bytes gathered, 4 are returned and 2 wait for the next read.
        pendente = dados.mid(n);
        dados.truncate(n);
    }
    return dados;
}

QByteArray TVOZaLeitorFd::lerPacote(int timeoutMs)
{
    QByteArray dados;
    dados.swap(pendente);
    // Bytes left over from an earlier read are a packet by themselves, returned at once without
    // waiting for more.
    if (!dados.isEmpty())
        return dados;
    const qint64 limite = agora() + qMax(0, timeoutMs);
    while (dados.isEmpty())
        lerMais(dados, limite);
    return dados;
}

QByteArray TVOZaLeitorFd::lerAte(int timeoutMs, const QByteArray& terminador, qsizetype maximo)
{
    const qint64 limite = agora() + qMax(0, timeoutMs);
    QByteArray dados;
    dados.swap(pendente);
    // The search goes on from where the last one stopped (less the terminator's length), so a long
    // answer arriving in small pieces is scanned once; what arrived stays for the next read when the
    // wait ends without the terminator.
    qsizetype inicio = 0;
    qsizetype pos;
    while ((pos = dados.indexOf(terminador, inicio)) < 0) {
        if (maximo >= 0 && dados.size() > maximo + terminador.size()) {
            dados.clear();
            falha(QStringLiteral("Resposta maior que %1 bytes: %2").arg(maximo).arg(nome),
                  EVOZaComunicacao::CodigoExcesso);
        }
        // The terminator may be split between two reads. With "AB" and a carriage return received
        // and CR LF expected, the search resumes at 3 - 2 + 1 = 2, on the carriage return.
        inicio = qMax<qsizetype>(0, dados.size() - terminador.size() + 1);
        lerMais(dados, limite);
    }
    if (maximo >= 0 && pos > maximo) {
        // The oversized frame is dropped with its terminator, but what follows it is kept for the
        // next read.
        pendente = dados.mid(pos + terminador.size());
        falha(QStringLiteral("Resposta maior que %1 bytes: %2").arg(maximo).arg(nome), EVOZaComunicacao::CodigoExcesso);
    }
    pendente = dados.mid(pos + terminador.size());
    dados.truncate(pos);
    return dados;
}

int TVOZaLeitorFd::aguardando() const
{
    int n = 0;
    if (fd >= 0 && ::ioctl(fd, FIONREAD, &n) != 0)
        n = 0;
    return n + int(pendente.size());
}

void TVOZaLeitorFd::descartar()
{
    pendente.clear();
    if (fd < 0)
        return;
    char buf[4096];
    // Reads until nothing is left or an error occurs; errors are ignored here. The descriptor must
    // be non-blocking or this would wait.
    while (::read(fd, buf, sizeof buf) > 0) {
    }
}
