// The Quattro driver through the component on the emulated printer: a receipt of 30 and of 200
// items, with IntervaloAposComando 0 and 100 ms, from AbreCupom to the COO read back. The program's
// clock stands still (RelogioECF), so the pauses the protocol fixes (the interval after each command,
// the wait of each end-of-printing poll) are summed on that clock apart from the time on the line;
// the line's time is given as a ratio to one exchange (a status reading "28") of the same run, with
// the exchanges per receipt and per item, so a change that adds readings or pauses shows. Prints the
// figures; fails only when a receipt does not go through. Also an X reading over the line of 1,000
// and of 10,000 "++" blocks, as a ratio: the transfer stays linear.
#include "BenchECFDrivers.h"

#include <EmuladorQuattro.h>
#include <RelogioECF.h>
#include <VOZaDevice.h>
#include <VOZaECF.h>
#include <VOZaECFDrivers.h>

#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <numeric>

namespace {

struct MedidaQuattro : MedidaCupom {
    double pausas = 0;  // seconds on the program's clock
};

struct BancadaQuattro : BancadaComponente<ecfteste::EmuladorQuattro> {
    BancadaQuattro(const QString& arquivo, int intervalo) : BancadaComponente(ecfQuattro, intervalo, 17, arquivo) {}
};

MedidaQuattro CupomQuattro(int itens, int intervalo)
{
    QTemporaryDir dir;
    const QString arquivo = dir.filePath(QStringLiteral("quattro.estado"));
    GravarEstadoInicial(arquivo);
    BancadaQuattro b(arquivo, intervalo);
    MedidaQuattro m;
    if (!b.ativar())
        return m;
    const int cooAntes = b.emu.estado().COO;
    QElapsedTimer t;
    t.start();
    try {
        Recibo r{QStringLiteral("18")};
        r.primeiroCodigo = 7891000000001;
        VenderCupom(b.ecf, itens, r);
        m.ok = b.ecf.NumCupom().toInt() == cooAntes + 1;
        if (!m.ok)
            std::printf("FAIL: the %d-item receipt's COO read %s, not %d\n", itens, qPrintable(b.ecf.NumCupom()),
                        cooAntes + 1);
    } catch (const std::exception& e) {
        std::printf("FAIL: a %d-item receipt: %s\n", itens, e.what());
    }
    m.segundos = double(t.nsecsElapsed()) / 1e9;
    m.trocas = int(b.emu.comandos().size());
    const std::vector<int> p = b.relogio.pausas();
    m.pausas = double(std::accumulate(p.begin(), p.end(), qint64(0))) / 1000.0;
    b.ecf.Desativar();
    return m;
}

// An X reading over the line of `blocos` lines beyond its own, each a "++" block of its own, through
// the component: the seconds it took, 0 when the lines did not all come.
double TransferenciaQuattro(int blocos)
{
    QTemporaryDir dir;
    const QString arquivo = dir.filePath(QStringLiteral("quattro.estado"));
    GravarEstadoInicial(arquivo);
    BancadaQuattro b(arquivo, 0);
    if (!b.ativar())
        return 0;
    b.emu.linhasExtrasLeitura(blocos);
    QStringList linhas;
    QElapsedTimer t;
    t.start();
    try {
        b.ecf.LeituraXSerial(linhas);
    } catch (const std::exception& e) {
        std::printf("FAIL: a transfer of %d blocks: %s\n", blocos, e.what());
        return 0;
    }
    const double segundos = double(t.nsecsElapsed()) / 1e9;
    // The reading's own three lines and the empty one of the end block.
    if (linhas.size() != blocos + 4) {
        std::printf("FAIL: a transfer of %d blocks gave %lld lines\n", blocos, qlonglong(linhas.size()));
        return 0;
    }
    b.ecf.Desativar();
    return segundos;
}

}  // namespace

int BenchQuattro()
{
    RegistrarDriversECFFamilia2();
    bool falhou = false;
    const double troca = MediaDeUmaTroca<BancadaQuattro>("28");
    std::printf("a Quattro receipt through the component on the emulated printer, from AbreCupom to the COO read\n"
                "one exchange (\"28\"): %.3f ms\n",
                troca * 1000);
    std::printf("%6s %9s %9s %11s %10s %10s %10s\n", "items", "interval", "line s", "line/exch.", "exchanges",
                "exch./item", "pauses s");
    for (const int itens : {30, 200}) {
        for (const int intervalo : {0, 100}) {
            const MedidaQuattro m = CupomQuattro(itens, intervalo);
            falhou |= !m.ok;
            std::printf("%6d %9d %9.3f %11.1f %10d %10.2f %10.1f\n", itens, intervalo, m.segundos,
                        troca > 0 ? m.segundos / troca : 0.0, m.trocas, double(m.trocas) / itens, m.pausas);
        }
    }
    std::printf("pauses on the program's clock: the interval after each command and the end-of-printing polls\n");
    // A serial transfer grows with its blocks alone: 10,000 take about ten times 1,000.
    const double mil = TransferenciaQuattro(1000), dezMil = TransferenciaQuattro(10000);
    falhou |= mil <= 0 || dezMil <= 0;
    std::printf("an X reading over the line: 1,000 \"++\" blocks %.3f s, 10,000 %.3f s, ratio %.1f (linear: about 10)\n",
                mil, dezMil, mil > 0 ? dezMil / mil : 0.0);
    if (!falhou)
        std::printf("OK\n");
    return falhou ? 1 : 0;
}
