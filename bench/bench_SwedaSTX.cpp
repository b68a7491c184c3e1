// The Sweda STX driver on the tests' emulated printer over a pseudo-terminal, as ratios of one run:
// a receipt of 30 and of 200 items with no pause after a command and with the usual 100 ms, each
// against one exchange (a status query), with the exchanges a receipt takes, so a change that adds
// readings or pauses shows; the run-length expansion of a 1 MB reply against a 100 KB one (linear:
// about 10); a reading of 10,000 reading blocks with run-length marks against one of 1,000 (the
// mean of ten; linear: about 10), these two the best of their rounds; and the register cache: the
// getters read again between two documents cost no exchange. Prints the figures; fails only when a
// receipt does not go through or a cached getter reaches the printer.
#include "BenchECFDrivers.h"

#include <DonoECFTeste.h>
#include <EmuladorSwedaSTX.h>
#include <VOZaDevice.h>
#include <VOZaECFSwedaSTX.h>

#include <QElapsedTimer>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

struct Bancada {
    explicit Bancada(const QString& estado) : emu(15, estado), dono(emu.porta()), ecf(&dono)
    {
        dono.driver = &ecf;
        dono.device()->LinhasModemAtivas = true;
        ecf.SetTimeOut(5);
        ecf.SetIntervaloAposComando(0);
        ecf.SetRetentar(false);
    }
    ecfteste::EmuladorSwedaSTX emu;
    ecfteste::DonoECFTeste dono;
    TVOZaECFSwedaSTX ecf;
};

double segundos(const QElapsedTimer& t)
{
    return double(t.nsecsElapsed()) / 1e9;
}

// A reply of `bytes` bytes of data made of runs of 40 characters, each written as character, ESC
// and the count, after a block's head.
QByteArray compactada(int bytes)
{
    QByteArray r = QByteArray("\x02\x2B") + "60>0";
    for (int i = 0; i * 40 < bytes; ++i) {
        r += char('A' + i % 26);
        r += '\x1B';
        r += char(40 + 30);
    }
    return r + "\x03\x00";
}

}  // namespace

int BenchSwedaSTX()
{
    QTemporaryDir dir;
    Bancada b(dir.filePath(QStringLiteral("sweda.estado")));
    int falhas = 0;
    try {
        b.ecf.Ativar();
        b.ecf.CarregaAliquotas();

        // One exchange: the status query, the mean of 50.
        QElapsedTimer t;
        t.start();
        for (int i = 0; i < 50; ++i)
            b.ecf.EnviaComando("34");
        const double troca = segundos(t) / 50;
        std::printf("Sweda STX: one exchange (status) %.2f ms\n", troca * 1000);

        Recibo r{QStringLiteral("T01")};
        r.tipoDesconto = QStringLiteral("$");
        r.departamento = 0;
        falhas += CuponsPorPausa(b.ecf, troca, [&](int itens) { return MedirCupom(b.ecf, b.emu, itens, r); });
        b.ecf.SetIntervaloAposComando(0);

        // The register cache: the getters again and again between two documents.
        b.ecf.EnviaComando("11");
        b.emu.limparComandos();
        for (int i = 0; i < 20; ++i) {
            b.ecf.GetNumCupom();
            b.ecf.GetNumSerie();
        }
        const int leituras = int(b.emu.comandos().size());
        // A reading sent back as text: 10,000 reading blocks against 1,000, each a line with a run
        // of 40 characters the printer compresses (linear: about 10).
        const auto leitura = [&](int blocos, double& tempo) {
            QByteArray linha = QByteArray(40, '=') + "\r\n";
            QByteArray texto;
            texto.reserve(qsizetype(blocos) * linha.size());
            for (int i = 0; i < blocos; ++i)
                texto += linha;
            b.emu.leitura(texto, int(linha.size()));
            QStringList linhas;
            QElapsedTimer tl;
            tl.start();
            b.ecf.LeituraXSerial(linhas);
            tempo = segundos(tl);
            return linhas.size() == blocos;
        };
        // The reading of 1,000 is the mean of ten in a row, so both sides last as long and meet the
        // machine's other work alike (the best of a few short runs finds a quiet moment a long one
        // never does); the best of two rounds each.
        double mil = 1e9, dezMil = 1e9;
        for (int rodada = 0; rodada < 2 && falhas == 0; ++rodada) {
            double dez = 0, td = 0;
            for (int i = 0; i < 10 && falhas == 0; ++i) {
                double tm = 0;
                if (!leitura(1000, tm))
                    ++falhas;
                dez += tm;
            }
            if (falhas == 0 && !leitura(10000, td))
                ++falhas;
            mil = std::min(mil, dez / 10);
            dezMil = std::min(dezMil, td);
        }
        if (falhas > 0)
            std::printf("FAIL: a reading lost lines\n");
        std::printf("  reading of 10,000 blocks / 1,000 (the mean of ten): %.3f s / %.3f s = %.1f (linear: about 10)\n",
                    dezMil, mil, mil > 0 ? dezMil / mil : 0.0);
        std::printf("  40 getters between two documents: %d exchanges (A4 and I1 once)\n", leituras);
        if (leituras != 2) {
            std::printf("FAIL: the cached registers reached the printer\n");
            ++falhas;
        }
    } catch (const std::exception& e) {
        std::printf("FAIL: %s\n", e.what());
        ++falhas;
    }

    // Run-length expansion: 1 MB against 100 KB, the best of 20 rounds each, taken in turn (a round
    // of the small one is some 40 microseconds: one interruption would weigh more than the work).
    const QByteArray pequena = compactada(100 * 1024), grande = compactada(1024 * 1024);
    double tp = 1e9, tg = 1e9;
    for (int rodada = 0; rodada < 20; ++rodada) {
        QElapsedTimer t;
        t.start();
        const QByteArray a = TVOZaECFSwedaSTX::DescompactaRetorno(pequena);
        tp = std::min(tp, segundos(t));
        t.restart();
        const QByteArray c = TVOZaECFSwedaSTX::DescompactaRetorno(grande);
        tg = std::min(tg, segundos(t));
        if (c.size() < 1024 * 1024 || a.size() < 100 * 1024) {
            std::printf("FAIL: the expansion is short\n");
            ++falhas;
            break;
        }
    }
    std::printf("  run-length expansion: 1 MB / 100 KB = %.1f (linear: about 10)\n", tg / tp);
    return falhas > 0 ? 1 : 0;
}
