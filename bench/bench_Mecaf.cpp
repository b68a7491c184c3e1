// The Mecaf driver on the tests' emulated printer over a pseudo-terminal, as ratios of one run: a
// receipt of 30 and of 200 items through the component with no pause after a command and with the
// usual 100 ms, each against one exchange (a status reading), with the exchanges a receipt takes.
// Every command waits 20 ms before its reply is read and the pause after it, so those fixed waits
// dominate a sale, and a change that adds readings or pauses shows in both figures. Prints the
// figures; fails only when a receipt does not go through.
#include "BenchECFDrivers.h"

#include <EmuladorMecaf.h>
#include <VOZaDevice.h>
#include <VOZaECF.h>
#include <VOZaECFDrivers.h>

#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>

namespace {

double segundos(const QElapsedTimer& t)
{
    return double(t.nsecsElapsed()) / 1e9;
}

}  // namespace

int BenchMecaf()
{
    QTemporaryDir dir;
    ecfteste::EmuladorMecaf emu(15, dir.filePath(QStringLiteral("mecaf.estado")));
    TVOZaECF ecf;
    int falhas = 0;
    try {
        RegistrarDriversECFFamilia2();
        ecf.SetModelo(ecfMecaf);
        ecf.SetPorta(emu.porta());
        ecf.Device()->LinhasModemAtivas = true;
        ecf.SetTimeOut(5);
        ecf.SetIntervaloAposComando(0);
        ecf.SetReTentar(false);
        ecf.Ativar();

        // One exchange: the status reading, the mean of 50.
        QElapsedTimer t;
        t.start();
        for (int i = 0; i < 50; ++i)
            ecf.Estado();
        const double troca = segundos(t) / 50;
        std::printf("Mecaf: one exchange (status) %.2f ms\n", troca * 1000);

        falhas += CuponsPorPausa(ecf, troca, [&](int itens) {
            return MedirCupom(ecf, emu, itens, Recibo{QStringLiteral("18,00"), QStringLiteral("00")});
        });
    } catch (const std::exception& e) {
        std::printf("FAIL: %s\n", e.what());
        ++falhas;
    }
    return falhas > 0 ? 1 : 0;
}
