// The Schalter driver on the tests' emulated printer over a pseudo-terminal, as ratios of one run:
// a receipt of 30 and of 200 items with no pause after a command and with the usual 100 ms, each
// against one exchange (a status request), with the exchanges a receipt takes, so a change that
// adds readings or pauses shows; and the table load (16 rates, 20 payment methods, 20 vouchers)
// against one exchange. Prints the figures; fails only when a receipt does not go through or a
// table comes back short.
#include "BenchECFDrivers.h"

#include <DonoECFTeste.h>
#include <EmuladorSchalter.h>
#include <VOZaDevice.h>
#include <VOZaECFSchalter.h>
#include <VOZaECFTabelas.h>

#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>

namespace {

struct Bancada {
    explicit Bancada(const QString& estado) : emu(16, estado), dono(emu.porta()), ecf(&dono)
    {
        dono.driver = &ecf;
        dono.device()->LinhasModemAtivas = true;
        ecf.SetTimeOut(5);
        ecf.SetIntervaloAposComando(0);
        ecf.SetRetentar(false);
    }
    ecfteste::EmuladorSchalter emu;
    ecfteste::DonoECFTeste dono;
    TVOZaECFSchalter ecf;
};

double segundos(const QElapsedTimer& t)
{
    return double(t.nsecsElapsed()) / 1e9;
}

}  // namespace

int BenchSchalter()
{
    QTemporaryDir dir;
    Bancada b(dir.filePath(QStringLiteral("schalter.estado")));
    int falhas = 0;
    try {
        auto& e = b.emu.estado();
        for (int i = 0; i < 16; ++i)
            e.aliquotas[i] = {plat::Decimal(7 + i), false};
        for (int i = 0; i < 20; ++i) {
            e.formasPagamento[i] = {QStringLiteral("FORMA %1").arg(i), {}, false};
            e.naoFiscais[i] = {QStringLiteral("COMPROVANTE %1").arg(i), {}, 0};
        }
        b.ecf.Ativar();
        b.ecf.GetNumVersao();

        QElapsedTimer t;
        t.start();
        for (int i = 0; i < 50; ++i)
            b.ecf.GetEstado();
        const double troca = segundos(t) / 50;
        std::printf("Schalter: one exchange (status) %.2f ms\n", troca * 1000);

        Recibo r{QStringLiteral("00"), QStringLiteral("00")};
        r.tipoDesconto = QStringLiteral("$");
        r.departamento = 0;
        falhas += CuponsPorPausa(b.ecf, troca, [&](int itens) {
            return MedirCupom(b.ecf, b.emu, itens, r, [&b] { return !b.emu.cupom().aberto; });
        });
        b.ecf.SetIntervaloAposComando(0);

        t.restart();
        b.ecf.CarregaAliquotas();
        b.ecf.CarregaFormasPagamento();
        b.ecf.CarregaComprovantesNaoFiscais();
        const double tabelas = segundos(t);
        std::printf("  tables (16 rates, 20 payment methods, 20 vouchers): %.3f s = %.1f exchanges' time\n", tabelas,
                    tabelas / troca);
        if (b.ecf.Aliquotas()->Count() != 16 || b.ecf.FormasPagamento()->Count() != 20 ||
            b.ecf.ComprovantesNaoFiscais()->Count() != 20) {
            std::printf("FAIL: a table came back short\n");
            ++falhas;
        }
    } catch (const std::exception& e) {
        std::printf("FAIL: %s\n", e.what());
        ++falhas;
    }
    return falhas > 0 ? 1 : 0;
}
