// The DataRegis driver on the tests' emulated printer (firmware 05), through the component. The
// printer is paused after every command (at least 100 ms, 300 ms on firmware 03, or the component's
// IntervaloAposComando when longer), and those pauses dominate a sale: so the figures are ratios of
// one run, a 30- and a 200-item sale with IntervaloAposComando 0 and 100 against one exchange (a
// status request), and the exchanges each receipt takes, so a change that adds readings or pauses
// shows. The pause itself is reported apart (a status request on firmware 05 and on 03), and a
// reply of many records (the payment table, 30 forms in 8 records) against one of one record
// (linear in the records: each waits for the driver's EOT).
#include "BenchECFDrivers.h"

#include <EmuladorDataRegis.h>

#include <VOZaDevice.h>
#include <VOZaECF.h>
#include <VOZaECFDrivers.h>

#include <PastaPrograma.h>

#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

using ecfteste::EmuladorDataRegis;

double mediana(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

struct Bancada {
    explicit Bancada(EmuladorDataRegis::Familia f, int formas = 2)
        : emu(7, pasta.filePath(QStringLiteral("dataregis.estado")), f)
    {
        plat::DefinirPastaPrograma(pasta.path() + QLatin1Char('/'));
        for (int i = 3; i <= formas; ++i)
            emu.estado().formasPagamento[i] = {QStringLiteral("FORMA %1").arg(i), plat::Decimal(), false};
        ecf.SetModelo(ecfDataRegis);
        ecf.SetPorta(emu.porta());
        ecf.SetTimeOut(5);
        ecf.Ativar();
    }
    ~Bancada()
    {
        ecf.Desativar();
        plat::DefinirPastaPrograma(QString());
    }
    // A status request, in seconds: the median of n.
    double troca(int n = 9)
    {
        std::vector<double> t;
        QElapsedTimer r;
        for (int i = 0; i < n; ++i) {
            r.start();
            ecf.ECF()->GetEstado();
            t.push_back(double(r.nsecsElapsed()) / 1e9);
        }
        return mediana(t);
    }

    QTemporaryDir pasta;
    EmuladorDataRegis emu;
    TVOZaECF ecf;
};

// One sale of `itens` items: seconds and exchanges, or -1 seconds when it does not go through.
std::pair<double, int> Venda(Bancada& b, int itens)
{
    const int antes = int(b.emu.comandos().size());
    QElapsedTimer t;
    t.start();
    try {
        VenderCupom(b.ecf, itens, Recibo{QStringLiteral("18")});
    } catch (const std::exception& e) {
        std::printf("FAIL: the %d-item sale: %s\n", itens, e.what());
        return {-1, 0};
    }
    return {double(t.nsecsElapsed()) / 1e9, int(b.emu.comandos().size()) - antes};
}

}  // namespace

int BenchDataRegis()
{
    // The emulator's pseudo-terminal has no modem lines; the component's port takes them as on.
    TVOZaDevice::DefinirLinhasModemAtivasPadrao(true);
    RegistrarDriversECF();
    int falhas = 0;
    {
        Bancada b(EmuladorDataRegis::Familia::V05);
        const double uma = b.troca();
        std::printf("DataRegis 05: one exchange (status request) %.3f s\n", uma);
        for (const int intervalo : {0, 100}) {
            b.ecf.SetIntervaloAposComando(intervalo);
            for (const int itens : {30, 200}) {
                const auto [s, trocas] = Venda(b, itens);
                if (s < 0) {
                    ++falhas;
                    continue;
                }
                std::printf("  %3d items, IntervaloAposComando %3d: %6.1f exchanges' time, %d exchanges (%.2f per item)\n",
                            itens, intervalo, s / uma, trocas, double(trocas) / itens);
            }
        }
    }
    {
        Bancada b03(EmuladorDataRegis::Familia::V03);
        Bancada b05(EmuladorDataRegis::Familia::V05);
        const double t03 = b03.troca(), t05 = b05.troca();
        std::printf("the pause after a command: firmware 03 %.3f s, 05 %.3f s (ratio %.2f)\n", t03, t05, t03 / t05);
    }
    {
        Bancada um(EmuladorDataRegis::Familia::V05, 2);
        Bancada muitos(EmuladorDataRegis::Familia::V05, 30);
        const auto tabela = [](Bancada& b) {
            std::vector<double> t;
            QElapsedTimer r;
            for (int i = 0; i < 5; ++i) {
                r.start();
                b.ecf.ECF()->CarregaFormasPagamento();
                t.push_back(double(r.nsecsElapsed()) / 1e9);
            }
            return mediana(t) - b.troca(5);
        };
        const double t1 = tabela(um), t8 = tabela(muitos);
        std::printf("a reply of 8 records against one of 1, beyond a status request: %.3f ms against %.3f ms "
                    "(%.3f ms for each further record)\n",
                    t8 * 1e3, t1 * 1e3, (t8 - t1) * 1e3 / 7);
    }
    TVOZaDevice::DefinirLinhasModemAtivasPadrao(false);
    return falhas > 0 ? 1 : 0;
}
