#pragma once
// The fiscal-printer test harness, for this folder's tests and every driver's.
//
// EmuladorECF is a printer at the far end of a pseudo-terminal: the driver opens "COMn" (mapped to
// the terminal's other end, which the emulator also keeps open so the line never hangs up between
// two opens) as an ordinary serial port, and the emulator answers in a thread of its own. A protocol
// is a subclass: it gets the bytes as they arrive (aoReceber) and answers with responder(). The base
// records every piece received with its time, reads back the line settings the driver set (a
// pseudo-terminal keeps the speed, the stop bits and the flow flags, but always reads 8 bits without
// parity, and its modem lines can neither be read nor set), can stay silent at a wrong speed, and
// applies the scripted faults of the coming replies: silence, a trickle of n bytes a second, a pause
// inside the reply, a byte dropped or changed, the reply cut short, bytes after it or garbage before
// it. fecharLinha() closes the terminal, so the driver's next write fails.
//
// What the printers of a family share beyond the line, for a protocol to use where its own wire
// says how: answers scripted per command (roteirizar: a reply of the test's instead of the printer's
// own, garbage before the printer's own, silence, busy for n polls after it, or the paper running
// low or out from that command on), matched on the beginning of the command as the protocol names
// it; busy for the next n polls (ocupar; the protocol asks ocupado() at each poll, so the count is
// of polls and no test waits it); the paper (definirPapel: normal, low, out), which the protocol
// reports in its status and by which it refuses to print; and the printer off line
// (definirForaDeLinha: whatever arrives is recorded and left unanswered). A pseudo-terminal carries
// no modem lines, so the driver's side of "off line" is ImpressoraForaDeLinha(): a hardware
// handshake with TVOZaDevice::LinhasModemAtivas off, and EmLinha reports the line down once its wait
// (on the program's clock) is over. RelogioECF (RelogioECF.h) is that clock: a plat::RelogioManual
// that records every pause asked of it, so a test reads the fixed pauses of a protocol (after an
// item, before a close) without waiting them.
//
// The fiscal state (EstadoFiscalEmulado) lives in a file: a test presets it ("Z pending since
// yesterday") and an emulator started again on the same file carries on from it.
//
// An emulator never shares code with a driver: its frames and sums are its own, and a test writes
// the bytes it expects on the wire as literals from the protocol's tables.
//
// Also here: DonoECFTeste (a small owner of a driver, standing for the component), TelasECFGravadas
// (the waiting window's seam, recorded), FalhaECF (what an action raised), and the plain-frame test
// driver with its emulator (DriverQuadroTeste.h, EmuladorQuadroTeste.h), on which the driver base's
// own tests run. Silence and trickles are real time on the line: a test of them uses the shortest
// TimeOut that shows it (1 s, 2 s at most) and waits no more than 3 s; every other wait runs on the
// program's clock (plat::RelogioManual).
#include "EstadoFiscalEmulado.h"
#include "LinhaSerial.h"

#include <ParPty.h>
#include <VOZaDevice.h>

#include <QByteArray>
#include <QList>
#include <QString>

#include <atomic>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace ecfteste {

class EmuladorECF {
public:
    // The pseudo-terminal reached as "COM<numeroCOM>"; the fiscal state in `arquivoEstado` (none when
    // empty), loaded now and saved by gravarEstado().
    explicit EmuladorECF(int numeroCOM, const QString& arquivoEstado = QString());
    virtual ~EmuladorECF();
    EmuladorECF(const EmuladorECF&) = delete;
    EmuladorECF& operator=(const EmuladorECF&) = delete;

    QString porta() const { return QStringLiteral("COM%1").arg(m_numeroCOM); }
    QString caminho() const { return m_par.caminho; }

    // --- what came in --------------------------------------------------------------------------

    struct Pedaco {
        QByteArray bytes;
        qint64 ms = 0;  // since the emulator started, on the machine's clock
    };
    std::vector<Pedaco> pedacos() const;
    QByteArray recebido() const;
    void limparRecebido();
    LinhaSerial linha() const { return LerLinha(m_par.escravo); }
    // Answers only while the driver's speed is this one (0: any).
    void exigirBaud(int baud) { m_baudExigido = baud; }

    // --- faults of the coming replies ----------------------------------------------------------

    // The next n replies are not sent.
    void silenciar(int respostas = 1);
    // Every reply from now on at n bytes a second (0: at once).
    void taxa(int bytesPorSegundo) { m_taxa = bytesPorSegundo; }
    // The next reply: a pause of `ms` after its first `bytes` bytes.
    void pausarApos(int bytes, int ms);
    // The next reply without the byte at that position, or with it changed.
    void omitirByte(int posicao);
    void trocarByte(int posicao, char valor);
    // The next reply cut after its first `bytes` bytes.
    void cortarApos(int bytes);
    // The next reply followed by / preceded by these bytes.
    void extraApos(const QByteArray& extra);
    void lixoAntes(const QByteArray& lixo);
    // Closes the terminal: the driver's writes fail from now on.
    void fecharLinha();

    // --- answers scripted per command ---------------------------------------------------------

    // What a scripted command meets instead of the printer's own answer. With `resposta` or
    // `silencio` the command does not run; with neither it runs and its own reply is sent, after
    // `lixo`. `ocupado` polls after it are answered busy; `papel` takes effect before it runs.
    enum class Papel { Normal, Pouco, Acabou };
    struct RespostaRoteiro {
        std::optional<QByteArray> resposta;
        QByteArray lixo;
        bool silencio = false;
        int ocupado = 0;
        std::optional<Papel> papel;

        static RespostaRoteiro com(const QByteArray& r) { return {r, {}, false, 0, {}}; }
        static RespostaRoteiro comLixo(const QByteArray& l) { return {{}, l, false, 0, {}}; }
        static RespostaRoteiro mudo() { return {{}, {}, true, 0, {}}; }
        static RespostaRoteiro ocupadoPor(int polls) { return {{}, {}, false, polls, {}}; }
        static RespostaRoteiro comPapel(Papel p) { return {{}, {}, false, 0, p}; }
        bool substitui() const { return silencio || resposta.has_value(); }
    };
    // The `ocorrencia`-th command from now that begins with `comando` ("" any; 1: the next) and the
    // `vezes` - 1 such commands after it.
    void roteirizar(const QByteArray& comando, const RespostaRoteiro& r, int ocorrencia = 1, int vezes = 1);

    // The next n polls are answered busy.
    void ocupar(int polls);
    // At a poll (the protocol asks): true, and one counted, while busy polls are due.
    bool ocupado();
    void definirPapel(Papel p) { m_papel = p; }
    Papel papel() const { return m_papel; }
    // Off line: nothing is answered (what arrives is still recorded) until it is put back.
    void definirForaDeLinha(bool fora) { m_foraDeLinha = fora; }
    bool foraDeLinha() const { return m_foraDeLinha; }

    // Sends now, unasked.
    void enviar(const QByteArray& dados);
    int respostas() const { return m_respostas; }

    EstadoFiscalEmulado& estado() { return m_estado; }
    void gravarEstado() const;

protected:
    // On the emulator's thread, with what just arrived.
    virtual void aoReceber(const QByteArray& bytes) = 0;
    // On the emulator's thread, about every 10 ms while nothing arrives (a protocol whose frames end
    // with a quiet gap takes its frame here).
    virtual void aoOcioso() {}
    // The reply to what arrived, with the faults scripted for it (on the emulator's thread).
    void responder(const QByteArray& resposta);
    // Starts and stops the thread: a subclass calls iniciar() at the end of its constructor and
    // parar() first in its destructor, so no byte reaches a half-built or half-destroyed emulator.
    void iniciar();
    void parar();

    // The script the command just parsed meets (counted once per command; none: nullopt). Its
    // paper and busy polls take effect here.
    std::optional<RespostaRoteiro> roteiroPara(const QByteArray& comando);
    // The reply to a command under its script: the script's reply or silence when it replaces the
    // printer's, else `propria` after the script's garbage.
    void responderComando(const std::optional<RespostaRoteiro>& roteiro, const QByteArray& propria);

    // Milliseconds since the emulator started, on the machine's clock (a protocol's quiet gaps).
    qint64 agoraMs() const;

    // Guards the subclass's state as well as the base's.
    mutable std::recursive_mutex m_mutex;

private:
    struct Falha {
        bool silencio = false;
        int pausaApos = -1, pausaMs = 0;
        int omitir = -1, trocar = -1;
        char novo = 0;
        int cortar = -1;
        QByteArray extra, lixo;
    };
    Falha& proxima();
    void atender();
    void escrever(const QByteArray& dados, int pausaApos, int pausaMs);
    bool dormir(int ms);

    int m_numeroCOM;
    // The emulator's end is `mestre`; the other end stays open here too.
    testsupport::ParPty m_par;
    QString m_arquivoEstado;
    EstadoFiscalEmulado m_estado;
    struct Roteiro {
        QByteArray comando;
        RespostaRoteiro falha;
        int pular = 0;
        int vezes = 1;
    };
    std::deque<Falha> m_falhas;
    std::vector<Roteiro> m_roteiro;
    int m_ocupado = 0;
    std::atomic<Papel> m_papel{Papel::Normal};
    std::atomic<bool> m_foraDeLinha{false};
    std::vector<Pedaco> m_pedacos;
    std::atomic<int> m_taxa{0};
    std::atomic<int> m_baudExigido{0};
    std::atomic<int> m_respostas{0};
    std::atomic<bool> m_parar{false};
    std::atomic<bool> m_fechar{false};
    std::atomic<bool> m_fechado{false};
    qint64 m_inicio = 0;
    std::thread m_laco;
};

// The printer off line as the driver sees it on a pseudo-terminal, which has no modem lines: a
// hardware handshake (`handshake`, RTS/CTS or DTR/DSR) with the lines no longer taken as on, so
// EmLinha answers false once its wait is over. `fora` false takes the lines as on again (the
// handshake is left as set).
inline void ImpressoraForaDeLinha(TVOZaDevice& porta, bool fora = true, TVOZaHandShake handshake = hsRTS_CTS)
{
    if (fora)
        porta.SetHandShake(handshake);
    porta.LinhasModemAtivas = !fora;
}

// A field of a command that holds digits only, and at least one (the printers refuse any other).
inline bool SoDigitos(const QByteArray& t)
{
    if (t.isEmpty())
        return false;
    for (const char c : t)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// The frames ESC "." + text + "}" of the escape-framed printers (Sweda, Quattro) as they arrive:
// bytes before an ESC "." are noise and go unanswered, a "}" ends the frame, and a frame left
// without its "}" for more than 300 ms is forgotten.
class QuadrosEscPonto {
public:
    // The texts of the frames that `bytes`, arrived at `ms`, complete, in order.
    QList<QByteArray> receber(const QByteArray& bytes, qint64 ms)
    {
        QList<QByteArray> quadros;
        // Forgotten even when no quiet moment was seen to drop it.
        ocioso(ms);
        if (m_entrada.isEmpty())
            m_inicio = ms;
        m_entrada += bytes;
        for (;;) {
            const qsizetype inicio = m_entrada.indexOf("\x1B.");
            if (inicio < 0) {
                // Noise; an ESC at the end may still begin a frame.
                m_entrada = m_entrada.endsWith('\x1B') ? QByteArray("\x1B") : QByteArray();
                return quadros;
            }
            m_entrada.remove(0, inicio);
            const qsizetype fim = m_entrada.indexOf('}');
            if (fim < 0)
                return quadros;
            quadros << m_entrada.mid(2, fim - 2);
            m_entrada.remove(0, fim + 1);
            m_inicio = ms;
        }
    }
    // A quiet moment at `ms`.
    void ocioso(qint64 ms)
    {
        if (!m_entrada.isEmpty() && ms - m_inicio > 300)
            m_entrada.clear();
    }

private:
    QByteArray m_entrada;
    qint64 m_inicio = 0;
};

// The scripted failure a command meets, from a printer's list of entries (`falha`, `pular`,
// `vezes`): every entry it matches that still lets some pass counts one down; the first one due
// gives its failure and counts its times, and goes once they are used up.
template <class Roteiro, class Casa>
auto ProximaFalhaRoteiro(std::vector<Roteiro>& roteiro, Casa casa) -> std::optional<decltype(Roteiro::falha)>
{
    std::optional<decltype(Roteiro::falha)> f;
    for (auto it = roteiro.begin(); it != roteiro.end();) {
        if (!casa(*it)) {
            ++it;
        } else if (it->pular > 0) {
            --it->pular;
            ++it;
        } else if (!f) {
            f = it->falha;
            it = --it->vezes == 0 ? roteiro.erase(it) : it + 1;
        } else {
            ++it;
        }
    }
    return f;
}

}  // namespace ecfteste
