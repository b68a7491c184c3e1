// The Sweda driver through the component on the emulated printer of the third generation (letter
// "E", firmware 1.2, no detail memory): a receipt of 30 and of 200 items, with IntervaloAposComando
// 0 and 100 ms, from AbreCupom to the COO read back. The program's clock stands still (RelogioECF),
// so the time on the line is measured apart from the pauses the protocol fixes, which are summed on
// that clock: the interval after each command, the 200 ms after each item of a printer without a
// detail memory, the paid-amount polls of the first payment, the second before the closing and the
// minimum wait before the end of printing is polled. The line's time is given as a ratio to one
// exchange (a status reading "28") of the same run, with the exchanges per receipt, so a change that
// adds readings or pauses shows. Prints the figures; fails only when a receipt does not go through.
#include "BenchECFDrivers.h"

#include <EmuladorSweda.h>
#include <RelogioECF.h>
#include <VOZaDevice.h>
#include <VOZaECF.h>
#include <VOZaECFDrivers.h>

#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <numeric>

namespace {

struct Medida : MedidaCupom {
    // Seconds on the program's clock, by the step that paused.
    double abertura = 0, itens = 0, pagamento = 0, fechamento = 0;
    int antesDoFechamento = 0;  // the 1,000 ms pauses
};

// The printer of the third generation, its component and the clock.
struct Bancada : BancadaComponente<ecfteste::EmuladorSweda> {
    Bancada(const QString& arquivo, int intervalo)
        : BancadaComponente(ecfSweda, intervalo, 15, arquivo, 'E', QByteArray("1.2"))
    {
    }
};

Medida Cupom(int itens, int intervalo)
{
    QTemporaryDir dir;
    const QString arquivo = dir.filePath(QStringLiteral("sweda.estado"));
    GravarEstadoInicial(arquivo);
    Bancada b(arquivo, intervalo);
    Medida m;
    if (!b.ativar())
        return m;
    const int cooAntes = b.emu.estado().COO;
    size_t marca = 0;
    QElapsedTimer t;
    t.start();
    try {
        Recibo r{QStringLiteral("18")};
        r.primeiroCodigo = 7891000000001;
        size_t antes = 0;
        VenderCupom(b.ecf, itens, r, [&](EtapaCupom etapa) {
            switch (etapa) {
            case EtapaCupom::Abertura:
                m.abertura = b.pausasDesde(marca);
                break;
            case EtapaCupom::Subtotal:
                m.itens = b.pausasDesde(marca);
                break;
            case EtapaCupom::Pagamento:
                m.pagamento = b.pausasDesde(marca);
                antes = b.relogio.pausas().size();
                break;
            case EtapaCupom::Fechamento: {
                const std::vector<int> p = b.relogio.pausas();
                m.antesDoFechamento = int(std::count(p.begin() + qMin(antes, p.size()), p.end(), 1000));
                m.fechamento = b.pausasDesde(marca);
                break;
            }
            case EtapaCupom::Itens:
                break;
            }
        });
        m.ok = b.ecf.NumCupom().toInt() == cooAntes + 1;
        if (!m.ok)
            std::printf("FAIL: the %d-item receipt's COO read %s, not %d\n", itens, qPrintable(b.ecf.NumCupom()),
                        cooAntes + 1);
    } catch (const std::exception& e) {
        std::printf("FAIL: a %d-item receipt: %s\n", itens, e.what());
    }
    m.segundos = double(t.nsecsElapsed()) / 1e9;
    m.trocas = int(b.emu.comandos().size());
    b.ecf.Desativar();
    return m;
}

}  // namespace

int BenchSweda()
{
    RegistrarDriversECFFamilia1();
    bool falhou = false;
    const double troca = MediaDeUmaTroca<Bancada>("28");
    std::printf("a Sweda receipt through the component on the emulated 7000-IEE / 9000-II (C), from AbreCupom to "
                "the COO read\none exchange (\"28\"): %.3f ms\n",
                troca * 1000);
    std::printf("%6s %9s %9s %11s %10s %10s | %-44s\n", "items", "interval", "line s", "line/exch.", "exchanges",
                "exch./item", "pauses on the program's clock, s");
    std::printf("%6s %9s %9s %11s %10s %10s | %7s %7s %9s %7s %7s %6s\n", "", "ms", "", "", "", "", "open", "items",
                "payment", "close", "total", "1000s");
    for (const int itens : {30, 200}) {
        for (const int intervalo : {0, 100}) {
            const Medida m = Cupom(itens, intervalo);
            falhou |= !m.ok;
            std::printf("%6d %9d %9.3f %11.1f %10d %10.2f | %7.1f %7.1f %9.1f %7.1f %7.1f %6d\n", itens, intervalo,
                        m.segundos, troca > 0 ? m.segundos / troca : 0.0, m.trocas, double(m.trocas) / itens,
                        m.abertura, m.itens, m.pagamento, m.fechamento,
                        m.abertura + m.itens + m.pagamento + m.fechamento, m.antesDoFechamento);
        }
    }
    std::printf("the printer's own pauses: 200 ms per item (in \"items\"), the paid-amount polls of the first payment\n"
                "(in \"payment\"), 1,000 ms before the closing (\"1000s\") and the minimum print waits (in \"open\" and "
                "\"close\")\n");
    if (!falhou)
        std::printf("OK\n");
    return falhou ? 1 : 0;
}
