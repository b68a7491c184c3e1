// The Sweda serial reading of the fiscal memory through the component on the emulated ST printer:
// one of 10,000 "++" blocks against one of 1,000, their times and the growth of the peak memory of
// the process, as ratios of one run (about 10 each when the reading is linear: a buffer rebuilt or
// searched from its start for every block shows as a ratio far above that). Prints the figures;
// fails only when a reading does not go through or loses lines.
#include "BenchECFDrivers.h"

#include <EmuladorSweda.h>
#include <VOZaDevice.h>
#include <VOZaECF.h>
#include <VOZaECFDrivers.h>

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// The process's peak resident memory in kB (VmHWM).
long picoMemoria()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& l : f.readAll().split('\n'))
        if (l.startsWith("VmHWM:"))
            return l.mid(6).trimmed().split(' ').value(0).toLong();
    return 0;
}

struct Leitura {
    double segundos = 0;
    long memoria = 0;  // kB the peak grew by
    bool ok = false;
};

Leitura Ler(int blocos)
{
    Leitura m;
    QTemporaryDir dir;
    const QString arquivo = dir.filePath(QStringLiteral("sweda.estado"));
    GravarEstadoInicial(arquivo);
    ecfteste::EmuladorSweda emu(15, arquivo, 'H', "1.0");
    emu.linhasExtrasLeitura(blocos);
    TVOZaECF ecf;
    ecf.SetModelo(ecfSweda);
    ecf.SetPorta(emu.porta());
    ecf.Device()->LinhasModemAtivas = true;
    ecf.SetTimeOut(5);
    ecf.SetIntervaloAposComando(0);
    ecf.SetReTentar(false);
    try {
        ecf.Ativar();
        QStringList linhas;
        const long antes = picoMemoria();
        QElapsedTimer t;
        t.start();
        ecf.LeituraMemoriaFiscalSerial(1, 1, linhas, false);
        m.segundos = double(t.nsecsElapsed()) / 1e9;
        m.memoria = picoMemoria() - antes;
        m.ok = linhas.size() >= blocos;
    } catch (const std::exception& e) {
        std::printf("FAIL: serial reading of %d blocks: %s\n", blocos, e.what());
    }
    return m;
}

}  // namespace

int BenchSwedaLeitura()
{
    RegistrarDriversECFFamilia1();
    const Leitura mil = Ler(1000);
    const Leitura dezMil = Ler(10000);
    std::printf("sweda serial reading: 1,000 blocks %.3f s (+%ld kB peak), 10,000 blocks %.3f s (+%ld kB peak)\n",
                mil.segundos, mil.memoria, dezMil.segundos, dezMil.memoria);
    std::printf("sweda serial reading: ratio 10,000/1,000 time %.2f, peak memory %.2f (linear: about 10)\n",
                mil.segundos > 0 ? dezMil.segundos / mil.segundos : 0.0,
                mil.memoria > 0 ? double(dezMil.memoria) / double(mil.memoria) : 0.0);
    return mil.ok && dezMil.ok ? 0 : 1;
}
