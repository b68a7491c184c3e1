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

#include <QByteArray>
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
    qint64 agoraMs() const;

    int m_numeroCOM;
    // The emulator's end is `mestre`; the other end stays open here too.
    testsupport::ParPty m_par;
    QString m_arquivoEstado;
    EstadoFiscalEmulado m_estado;
    std::deque<Falha> m_falhas;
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
