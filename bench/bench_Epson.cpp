// The Epson driver's receipt on the tests' emulated printer answering at 38,400 baud: the time from
// opening the receipt to reading its COO back, for receipts of 1, 10 and 50 items, as ratios to the
// 1-item receipt of the same run, and the exchanges each receipt takes. The COO is read three times
// after the closing with no document between: the counters' reply is kept by the driver, so the
// three take one exchange (fails otherwise, and when a receipt does not go through).
#include "BenchECFDrivers.h"

#include <DonoECFTeste.h>
#include <EmuladorEpson.h>
#include <VOZaECFEpson.h>

#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// 38,400 baud of 8 data bits, a start and a stop bit.
constexpr int BytesPorSegundo = 3840;

struct Medida : MedidaCupom {
    // The exchanges of the three COO reads after the closing.
    int trocasCOO = 0;
};

Medida Cupom(int itens)
{
    QTemporaryDir dir;
    const QString arquivo = dir.filePath(QStringLiteral("epson.estado"));
    GravarEstadoInicial(arquivo);
    ecfteste::EmuladorEpson emu(13, arquivo);
    ecfteste::DonoECFTeste dono(emu.porta());
    TVOZaECFEpson ecf(&dono);
    dono.driver = &ecf;
    dono.device()->LinhasModemAtivas = true;
    ecf.SetTimeOut(5);
    ecf.SetIntervaloAposComando(0);
    Medida m;
    try {
        ecf.Ativar();
    } catch (const std::exception& e) {
        std::printf("FAIL: activation: %s\n", e.what());
        return m;
    }
    emu.taxa(BytesPorSegundo);
    const int antes = int(emu.comandos().size());
    const int cooAntes = emu.estado().COO;
    QElapsedTimer t;
    t.start();
    try {
        VenderCupom(ecf, itens, Recibo{QStringLiteral("T01"), QStringLiteral("1")});
        const int antesCOO = int(emu.comandos().size());
        m.ok = ecf.GetNumCupom().toInt() == cooAntes + 1;
        m.segundos = double(t.nsecsElapsed()) / 1e9;
        m.trocas = int(emu.comandos().size()) - antes;
        m.ok = m.ok && ecf.GetNumCupom().toInt() == cooAntes + 1 && ecf.GetNumCupom().toInt() == cooAntes + 1;
        m.trocasCOO = int(emu.comandos().size()) - antesCOO;
    } catch (const std::exception& e) {
        m.ok = false;
        std::printf("FAIL: the %d-item receipt: %s\nthe commands the printer took:\n", itens, e.what());
        for (const QString& c : emu.nomesComandos())
            std::printf("  %s\n", qPrintable(c));
    }
    ecf.Desativar();
    return m;
}

}  // namespace

int BenchEpson()
{
    bool falhou = false;
    std::printf("an Epson receipt at 38,400 baud, from AbreCupom to the COO read\n");
    std::printf("%6s %10s %10s %10s %14s %14s\n", "items", "seconds", "ratio", "exchanges", "exchanges/item",
                "3 COO reads");
    double base = 0;
    for (const int itens : {1, 10, 50}) {
        const Medida m = Cupom(itens);
        // The COO read again with no document between comes from the driver's counters.
        const bool cache = m.trocasCOO == 1;
        falhou |= !m.ok || !cache;
        if (itens == 1)
            base = m.segundos;
        std::printf("%6d %10.3f %10.2f %10d %14.2f %14d\n", itens, m.segundos, base > 0 ? m.segundos / base : 0.0,
                    m.trocas, double(m.trocas) / itens, m.trocasCOO);
        if (m.ok && !cache)
            std::printf("FAIL: the COO read three times took %d exchanges: the counters' reply is not kept\n",
                        m.trocasCOO);
    }
    if (!falhou)
        std::printf("OK\n");
    return falhou ? 1 : 0;
}
