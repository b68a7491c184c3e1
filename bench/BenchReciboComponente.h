#pragma once
// A receipt of n items through the fiscal-printer component on an emulated printer, for the benches
// of the drivers whose pauses make most of a sale (bench_NCR.cpp, bench_Yanco.cpp): each receipt
// of 30 and 200 items with IntervaloAposComando 0 and 100, as a ratio to one exchange of the same run,
// and the exchanges it took. Header-only: each bench is a program of its own.
#include <VOZaECF.h>

#include <QElapsedTimer>

#include <cstdio>
#include <functional>
#include <vector>

namespace benchrecibo {

struct Medida {
    int itens = 0, intervalo = 0;
    double segundos = 0;
    int trocas = 0;
    bool ok = false;
};

// What the bench asks of its emulator: forget the exchanges seen, count them, its COO, and whether
// it is free again (the receipt closed).
struct Emulador {
    std::function<void()> limpar;
    std::function<int()> trocas;
    std::function<int()> coo;
    std::function<bool()> livre;
};

inline Medida Venda(TVOZaECF& ecf, const Emulador& emu, int itens, int intervalo)
{
    Medida m{itens, intervalo};
    ecf.SetIntervaloAposComando(intervalo);
    const int cooAntes = emu.coo();
    emu.limpar();
    const plat::Decimal preco = plat::Decimal::deTexto(u"2.50");
    QElapsedTimer t;
    t.start();
    try {
        ecf.AbreCupom();
        for (int i = 1; i <= itens; ++i)
            ecf.VendeItem(QString::number(i), QStringLiteral("ITEM %1").arg(i), QStringLiteral("T01"), plat::Decimal(1),
                          preco);
        ecf.SubtotalizaCupom();
        ecf.EfetuaPagamento(QStringLiteral("01"), preco * plat::Decimal(itens));
        ecf.FechaCupom();
        m.ok = emu.coo() == cooAntes + 1 && emu.livre();
        if (!m.ok)
            std::printf("FAIL: the %d-item receipt did not close (COO %d, was %d)\n", itens, emu.coo(), cooAntes);
    } catch (const std::exception& e) {
        std::printf("FAIL: the %d-item receipt: %s\n", itens, e.what());
    }
    m.segundos = double(t.nsecsElapsed()) / 1e9;
    m.trocas = emu.trocas();
    return m;
}

// The component active on the emulator: the tables read once (so each receipt counts only its own
// exchanges), one exchange timed over 20 `leitura`s, then the four receipts; the figures printed
// under `titulo`. 0, or 1 when a receipt or the activation failed.
inline int MedirRecibos(TVOZaECF& ecf, const Emulador& emu, const char* titulo, const char* nomeTroca,
                        const std::function<void()>& leitura)
{
    bool ok = true;
    double troca = 0;
    std::vector<Medida> medidas;
    try {
        ecf.Ativar();
        ecf.ECF()->Aliquotas();
        ecf.ECF()->FormasPagamento();
        ecf.SetIntervaloAposComando(0);
        constexpr int Leituras = 20;
        QElapsedTimer t;
        t.start();
        for (int i = 0; i < Leituras; ++i)
            leitura();
        troca = double(t.nsecsElapsed()) / 1e9 / Leituras;
        for (const int itens : {30, 200})
            for (const int intervalo : {0, 100}) {
                medidas.push_back(Venda(ecf, emu, itens, intervalo));
                ok = ok && medidas.back().ok;
            }
        ecf.Desativar();
    } catch (const std::exception& e) {
        std::printf("FAIL: activation or a reading: %s\n", e.what());
        ok = false;
    }

    std::printf("%s\n", titulo);
    std::printf("one exchange (%s): %.4f s\n", nomeTroca, troca);
    std::printf("%-6s %-10s %10s %12s %10s %14s\n", "items", "interval", "seconds", "/ exchange", "exchanges",
                "exchanges/item");
    for (const Medida& m : medidas)
        std::printf("%-6d %-10d %10.3f %12.1f %10d %14.2f\n", m.itens, m.intervalo, m.segundos,
                    troca > 0 ? m.segundos / troca : 0.0, m.trocas, double(m.trocas) / m.itens);
    if (ok)
        std::printf("OK\n");
    return ok ? 0 : 1;
}

}  // namespace benchrecibo
