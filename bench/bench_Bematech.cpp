// The Bematech driver's receipt on the tests' emulated printer (detail-memory protocol) answering at
// 9,600 baud: the time from opening the receipt to reading its COO back, for receipts of 1, 10 and
// 50 items, as ratios to the 1-item receipt of the same run, and the exchanges each receipt takes
// (every command and every end-of-printing status poll), so that a change adding readings to the
// sale shows. Prints the figures; fails only when a receipt does not go through.
#include "BenchECFDrivers.h"

#include <DonoECFTeste.h>
#include <EmuladorBematech.h>
#include <VOZaECFBematech.h>

#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// 9,600 baud of 8 data bits, a start and a stop bit.
constexpr int BytesPorSegundo = 960;

using Medida = MedidaCupom;

Medida Cupom(int itens)
{
    QTemporaryDir dir;
    const QString arquivo = dir.filePath(QStringLiteral("bematech.estado"));
    GravarEstadoInicial(arquivo);
    ecfteste::EmuladorBematech emu(12, ecfteste::EmuladorBematech::Protocolo::MFD, arquivo);
    ecfteste::DonoECFTeste dono(emu.porta());
    TVOZaECFBematech ecf(&dono);
    dono.driver = &ecf;
    dono.device()->LinhasModemAtivas = true;
    ecf.SetTimeOut(5);
    ecf.SetIntervaloAposComando(0);
    ecf.Ativar();
    emu.taxa(BytesPorSegundo);
    const int antes = int(emu.comandos().size());
    const int cooAntes = emu.estado().COO;
    Medida m;
    QElapsedTimer t;
    t.start();
    try {
        VenderCupom(ecf, itens, Recibo{QStringLiteral("01")});
        m.ok = ecf.GetNumCupom().toInt() == cooAntes + 1;
    } catch (const std::exception& e) {
        std::printf("FAIL: the %d-item receipt: %s\nthe commands the printer took:\n", itens, e.what());
        for (const QByteArray& c : emu.comandos())
            std::printf("  %s\n", c.toHex(' ').constData());
    }
    m.segundos = double(t.nsecsElapsed()) / 1e9;
    m.trocas = int(emu.comandos().size()) - antes;
    ecf.Desativar();
    return m;
}

}  // namespace

int BenchBematech()
{
    bool falhou = false;
    std::printf("a Bematech receipt at 9,600 baud, from AbreCupom to the COO read\n");
    std::printf("%6s %10s %10s %10s %14s\n", "items", "seconds", "ratio", "exchanges", "exchanges/item");
    double base = 0;
    for (const int itens : {1, 10, 50}) {
        const Medida m = Cupom(itens);
        falhou |= !m.ok;
        if (itens == 1)
            base = m.segundos;
        std::printf("%6d %10.3f %10.2f %10d %14.2f\n", itens, m.segundos, base > 0 ? m.segundos / base : 0.0, m.trocas,
                    double(m.trocas) / itens);
    }
    if (!falhou)
        std::printf("OK\n");
    return falhou ? 1 : 0;
}
