/*
 * Runs one thread that polls the emulator's end of the pseudo-terminal, records what arrives and
 * hands it to the subclass. A reply goes back through responderComando(), which applies the
 * per-command script, then responder(), which takes one entry off the fault queue, then
 * escrever(), which paces the bytes. Tests fill the script and the queue from their own thread, so
 * both are guarded by m_mutex, while stopping and closing are atomic flags that the loop and its
 * sleeps watch.
 */
#include "EmuladorECF.h"

#include <VOZaDevice.h>

#include <QElapsedTimer>

#include <cerrno>
#include <chrono>
#include <poll.h>
#include <unistd.h>

namespace ecfteste {

namespace {
qint64 relogioMs()
{
    // A function-local static is initialised once even when threads race, so all emulators share
    // this origin and each subtracts its own m_inicio.
    static QElapsedTimer t = [] {
        QElapsedTimer e;
        e.start();
        return e;
    }();
    return t.elapsed();
}
}  // namespace

EmuladorECF::EmuladorECF(int numeroCOM, const QString& arquivoEstado)
    : m_numeroCOM(numeroCOM), m_arquivoEstado(arquivoEstado)
{
    TVOZaDevice::DefinirCaminhoCOM(m_numeroCOM, m_par.caminho);
    if (!m_arquivoEstado.isEmpty())
        m_estado.carregar(m_arquivoEstado);
    m_inicio = relogioMs();
}

EmuladorECF::~EmuladorECF()
{
    parar();
    TVOZaDevice::DefinirCaminhoCOM(m_numeroCOM, QString());
}

void EmuladorECF::iniciar()
{
    // Meant for one start: m_parar is never reset, so a thread started after parar() ends at once.
    if (!m_laco.joinable())
        m_laco = std::thread([this] { atender(); });
}

void EmuladorECF::parar()
{
    // The caller must not hold m_mutex, since the thread may need it before it can finish and be
    // joined.
    m_parar = true;
    if (m_laco.joinable())
        m_laco.join();
}

qint64 EmuladorECF::agoraMs() const
{
    return relogioMs() - m_inicio;
}

std::vector<EmuladorECF::Pedaco> EmuladorECF::pedacos() const
{
    std::lock_guard trava(m_mutex);
    return m_pedacos;
}

QByteArray EmuladorECF::recebido() const
{
    std::lock_guard trava(m_mutex);
    QByteArray r;
    for (const Pedaco& p : m_pedacos)
        r += p.bytes;
    return r;
}

void EmuladorECF::limparRecebido()
{
    std::lock_guard trava(m_mutex);
    m_pedacos.clear();
}

// Call with m_mutex held. Settings gather on the last queued entry, so omitirByte(3) followed by
// extraApos("X") alter the same reply.
EmuladorECF::Falha& EmuladorECF::proxima()
{
    if (m_falhas.empty())
        m_falhas.emplace_back();
    return m_falhas.back();
}

void EmuladorECF::silenciar(int respostas)
{
    std::lock_guard trava(m_mutex);
    for (int i = 0; i < respostas; ++i) {
        Falha f;
        f.silencio = true;
        m_falhas.push_back(f);
    }
}

void EmuladorECF::pausarApos(int bytes, int ms)
{
    std::lock_guard trava(m_mutex);
    proxima().pausaApos = bytes;
    proxima().pausaMs = ms;
}

void EmuladorECF::omitirByte(int posicao)
{
    std::lock_guard trava(m_mutex);
    proxima().omitir = posicao;
}

void EmuladorECF::trocarByte(int posicao, char valor)
{
    std::lock_guard trava(m_mutex);
    proxima().trocar = posicao;
    proxima().novo = valor;
}

void EmuladorECF::cortarApos(int bytes)
{
    std::lock_guard trava(m_mutex);
    proxima().cortar = bytes;
}

void EmuladorECF::extraApos(const QByteArray& extra)
{
    std::lock_guard trava(m_mutex);
    proxima().extra = extra;
}

void EmuladorECF::lixoAntes(const QByteArray& lixo)
{
    std::lock_guard trava(m_mutex);
    proxima().lixo = lixo;
}

void EmuladorECF::roteirizar(const QByteArray& comando, const RespostaRoteiro& r, int ocorrencia, int vezes)
{
    std::lock_guard trava(m_mutex);
    // The 1-based occurrence becomes a number of matches to skip: 3 gives 2. At least one time is
    // kept because the entry is erased when its count falls to exactly 0.
    m_roteiro.push_back({comando, r, qMax(ocorrencia, 1) - 1, qMax(vezes, 1)});
}

void EmuladorECF::ocupar(int polls)
{
    std::lock_guard trava(m_mutex);
    m_ocupado = qMax(polls, 0);
}

bool EmuladorECF::ocupado()
{
    std::lock_guard trava(m_mutex);
    if (m_ocupado <= 0)
        return false;
    --m_ocupado;
    return true;
}

std::optional<EmuladorECF::RespostaRoteiro> EmuladorECF::roteiroPara(const QByteArray& comando)
{
    std::lock_guard trava(m_mutex);
    const auto r =
        ProximaFalhaRoteiro(m_roteiro, [&](const Roteiro& e) { return comando.startsWith(e.comando); });
    if (r) {
        if (r->papel)
            m_papel = *r->papel;
        // Zero leaves the count alone, so a script without busy polls does not cancel an earlier
        // ocupar().
        if (r->ocupado > 0)
            m_ocupado = r->ocupado;
    }
    return r;
}

void EmuladorECF::responderComando(const std::optional<RespostaRoteiro>& roteiro, const QByteArray& propria)
{
    // responder() locks again on the same thread, which is why the mutex is recursive.
    std::lock_guard trava(m_mutex);
    if (!roteiro) {
        responder(propria);
        return;
    }
    // Silence sends nothing, so the faults scripted for the next reply stay with the next one sent.
    if (roteiro->silencio)
        return;
    // Script garbage becomes part of the reply here, so fault positions in responder() count from
    // its first byte.
    responder(roteiro->lixo + (roteiro->resposta ? *roteiro->resposta : propria));
}

void EmuladorECF::fecharLinha()
{
    // Not for the emulator's thread or a holder of m_mutex: atender() needs both to close the
    // terminal, and the wait below would not end.
    m_fechar = true;
    // The thread closes it between two polls; wait for that, so the next write surely fails.
    while (m_laco.joinable() && !m_fechado && !m_parar)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

void EmuladorECF::enviar(const QByteArray& dados)
{
    std::lock_guard trava(m_mutex);
    // Bypasses the fault queue and the reply count, but still follows the rate.
    escrever(dados, -1, 0);
}

void EmuladorECF::gravarEstado() const
{
    std::lock_guard trava(m_mutex);
    if (!m_arquivoEstado.isEmpty())
        m_estado.gravar(m_arquivoEstado);
}

void EmuladorECF::responder(const QByteArray& resposta)
{
    std::lock_guard trava(m_mutex);
    Falha f;
    if (!m_falhas.empty()) {
        f = m_falhas.front();
        m_falhas.pop_front();
    }
    if (f.silencio)
        return;
    // Order matters: positions refer to the reply as edited so far. "ABCDE" with byte 1 changed to
    // x, byte 2 omitted and a cut after 3 goes AxCDE, AxDE, AxD. Garbage and extra bytes are
    // joined afterwards, so the cut does not touch them.
    QByteArray r = resposta;
    if (f.trocar >= 0 && f.trocar < r.size())
        r[f.trocar] = f.novo;
    if (f.omitir >= 0 && f.omitir < r.size())
        r.remove(f.omitir, 1);
    if (f.cortar >= 0)
        r.truncate(f.cortar);
    r = f.lixo + r + f.extra;
    ++m_respostas;
    // The pause counts reply bytes only, so the queued garbage shifts it: after 2 bytes with 3 of
    // garbage, it falls at 5.
    escrever(r, f.pausaApos >= 0 ? f.pausaApos + int(f.lixo.size()) : -1, f.pausaMs);
}

// Sleeps in small slices, so stopping the emulator never waits for a long trickle.
bool EmuladorECF::dormir(int ms)
{
    // True means the full time passed, at once for zero or negative `ms`; false means the emulator
    // is stopping or closing and the caller should give up.
    const qint64 fim = relogioMs() + ms;
    while (!m_parar && !m_fechar) {
        const qint64 resta = fim - relogioMs();
        if (resta <= 0)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(qMin<qint64>(resta, 10)));
    }
    return false;
}

// Callers hold m_mutex throughout, pauses included, so pedacos() called during a trickle waits for
// its end.
void EmuladorECF::escrever(const QByteArray& dados, int pausaApos, int pausaMs)
{
    if (m_par.mestre < 0)
        return;
    // Read once, so a taxa() call during a reply affects only later ones.
    const int taxa = m_taxa;
    auto gravar = [this](const char* p, qsizetype n) {
        qsizetype feito = 0;
        while (feito < n) {
            const ssize_t w = ::write(m_par.mestre, p + feito, size_t(n - feito));
            if (w < 0 && errno == EINTR)
                continue;
            if (w <= 0)
                return;
            feito += w;
        }
    };
    // At a rate, byte i is due i / rate seconds after the first (counted from the start, so a rate
    // above 1,000 bytes a second keeps its pace too); a pause moves the rest on by its length.
    qint64 inicio = relogioMs();
    for (qsizetype i = 0; i < dados.size();) {
        if (pausaApos >= 0 && i == pausaApos) {
            if (!dormir(pausaMs))
                return;
            inicio += pausaMs;
        }
        // At a rate, one byte at a time, the first at once; else all (up to the pause) in one write,
        // as a printer's reply arrives.
        qsizetype n = taxa > 0 ? 1 : dados.size() - i;
        // Ends the write at the pause: 10 bytes with a pause after 4 go out as 4, then 6.
        if (pausaApos > i)
            n = qMin<qsizetype>(n, pausaApos - i);
        if (taxa > 0 && i > 0 && !dormir(int(inicio + qint64(i) * 1000 / taxa - relogioMs())))
            return;
        gravar(dados.constData() + i, n);
        i += n;
    }
}

void EmuladorECF::atender()
{
    while (!m_parar) {
        if (m_fechar) {
            // Closing on the polling thread, under the lock, keeps poll, read and enviar() off a
            // closed descriptor; -1 then makes escrever() do nothing.
            std::lock_guard trava(m_mutex);
            ::close(m_par.mestre);
            m_par.mestre = -1;
            m_fechado = true;
            return;
        }
        pollfd p{m_par.mestre, POLLIN, 0};
        if (::poll(&p, 1, 10) <= 0 || !(p.revents & POLLIN)) {
            // A hang-up makes poll return immediately, so this sleep keeps the loop from spinning.
            if (p.revents & (POLLHUP | POLLERR))
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            aoOcioso();
            continue;
        }
        char buf[512];
        const ssize_t n = ::read(m_par.mestre, buf, sizeof buf);
        if (n <= 0)
            continue;
        const QByteArray bytes(buf, n);
        {
            std::lock_guard trava(m_mutex);
            // Recorded before the off-line and speed checks, so tests also see bytes that get no
            // answer.
            m_pedacos.push_back({bytes, agoraMs()});
        }
        // A printer off line hears nothing.
        if (m_foraDeLinha)
            continue;
        const int exigido = m_baudExigido;
        // A printer at another speed hears only noise and says nothing.
        if (exigido > 0 && linha().baud != exigido)
            continue;
        // Called without m_mutex and with whatever one read returned, up to 512 bytes; the
        // subclass locks and assembles frames itself.
        aoReceber(bytes);
    }
}

}  // namespace ecfteste
