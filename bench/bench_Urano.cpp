// The Urano driver through the component on the tests' emulated printer over a pseudo-terminal, as
// ratios of one run: a receipt of 30 and of 200 items with no pause after a command and with the
// usual 100 ms, each against one exchange (the state query), with the exchanges a receipt takes, so a
// change that adds readings or pauses shows. The printer's fixed 300 ms before every read is counted
// and reported apart (it is not waited here: it would be most of every figure). Then the fiscal
// memory read as text, which the printer sends in pieces with pauses between them: 1,000 reductions
// in 100 pieces against 100 in 10, each less a reading of no reduction (the exchange and the second
// of quiet that ends every reading), so the ratio of the rest is about 10 while the reading stays
// linear in its length. Prints the figures; fails only when a receipt or a reading does not go
// through.
#include "BenchECFDrivers.h"

#include <DonoECFTeste.h>
#include <EmuladorUrano.h>
#include <Relogio.h>
#include <VOZaDevice.h>
#include <VOZaECF.h>
#include <VOZaECFDrivers.h>

#include <QElapsedTimer>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>
#include <cstdio>

namespace {

// The machine's clock, but the fixed wait before a read passes at once and is counted.
class RelogioSemEsperaFixa : public plat::IRelogio {
public:
    RelogioSemEsperaFixa() { m_decorrido.start(); }
    QDateTime agora() const override { return m_inicio.addMSecs(m_decorrido.elapsed() + m_saltado); }
    void esperar(int ms) override
    {
        if (ms == 300) {
            m_saltado += ms;
            ++m_fixas;
        } else if (ms > 0) {
            QThread::msleep(ulong(ms));
        }
    }
    int fixas() const { return m_fixas; }
    void zerar() { m_fixas = 0; }

private:
    QDateTime m_inicio = QDateTime::currentDateTime();
    QElapsedTimer m_decorrido;
    std::atomic<qint64> m_saltado{0};
    std::atomic<int> m_fixas{0};
};

double segundos(const QElapsedTimer& t)
{
    return double(t.nsecsElapsed()) / 1e9;
}

// The fiscal memory of `reducoes` Z reductions of one day, read as text in pieces of about 60 lines
// 50 ms apart: its time and its lines.
bool leituraEmTexto(TVOZaECF& ecf, ecfteste::EmuladorUrano& emu, int reducoes, double& tempo, qsizetype& linhas)
{
    auto& o = emu.estado().outros;
    for (auto it = o.begin(); it != o.end();)
        it = it.key().startsWith(QStringLiteral("Urano.MF.")) ? o.erase(it) : std::next(it);
    for (int i = 1; i <= reducoes; ++i)
        o.insert(QStringLiteral("Urano.MF.%1").arg(i, 4, 10, QLatin1Char('0')),
                 QStringLiteral("01/12/2026;%1;100.00;%2.00").arg(i * 10).arg(i * 100));
    emu.leituraEmPedacos(reducoes / 10, 50);
    const QDateTime dia(QDate(2026, 12, 1), QTime(12, 0));
    QStringList texto;
    QElapsedTimer t;
    t.start();
    ecf.LeituraMemoriaFiscalSerial(dia, dia, texto, false);
    tempo = segundos(t);
    linhas = texto.size();
    // The head, the period, one line per reduction, the end.
    return linhas == reducoes + 3;
}

}  // namespace

int BenchUrano()
{
    RegistrarDriversECF();
    RelogioSemEsperaFixa relogio;
    plat::DefinirRelogio(&relogio);
    QTemporaryDir dir;
    ecfteste::EmuladorUrano emu(15, dir.filePath(QStringLiteral("urano.estado")));
    int falhas = 0;
    {
        TVOZaECF ecf;
        ecf.SetModelo(ecfUrano);
        ecf.SetPorta(emu.porta());
        ecf.Device()->LinhasModemAtivas = true;
        ecf.SetTimeOut(5);
        ecf.SetIntervaloAposComando(0);
        ecf.SetReTentar(false);
        try {
            ecf.Ativar();
            ecf.Aliquotas();
            ecf.FormasPagamento();

            // One exchange: the state query, the mean of 50.
            QElapsedTimer t;
            t.start();
            for (int i = 0; i < 50; ++i)
                ecf.Estado();
            const double troca = segundos(t) / 50;
            std::printf("Urano: one exchange (state query) %.2f ms, without the fixed 300 ms before the read\n",
                        troca * 1000);

            falhas += CuponsPorPausa(ecf, troca, [&](int itens) {
                relogio.zerar();
                MedidaCupom m = MedirCupom(ecf, emu, itens, Recibo{QStringLiteral("18"), QStringLiteral("00")});
                const int fixas = relogio.fixas();
                char nota[80];
                std::snprintf(nota, sizeof nota, "; fixed waits %d x 300 ms = %.1f s more on a printer", fixas,
                              fixas * 0.3);
                m.nota = nota;
                return m;
            });

            // A reading of no reduction first: what every reading costs whatever its length.
            double tempos[3] = {0, 0, 0};
            const int reducoes[3] = {0, 100, 1000};
            for (int i = 0; i < 3; ++i) {
                qsizetype linhas = 0;
                if (!leituraEmTexto(ecf, emu, reducoes[i], tempos[i], linhas)) {
                    std::printf("FAIL: the reading of %d reductions came back with %lld lines\n", reducoes[i],
                                static_cast<long long>(linhas));
                    ++falhas;
                    continue;
                }
                std::printf("  fiscal memory as text, %4d reductions in %3d pieces: %.3f s\n", reducoes[i],
                            qMax(reducoes[i] / 10, 1), tempos[i]);
            }
            if (tempos[1] > tempos[0])
                std::printf("Urano: the reading of 1,000 reductions against 100, each less the reading of none:"
                            " %.1f (about 10 is linear)\n",
                            (tempos[2] - tempos[0]) / (tempos[1] - tempos[0]));
        } catch (const std::exception& e) {
            std::printf("FAIL: %s\n", e.what());
            ++falhas;
        }
    }
    plat::DefinirRelogio(nullptr);
    return falhas > 0 ? 1 : 0;
}
