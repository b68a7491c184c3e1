// The ICash driver on the tests' emulated printer, through the fiscal-printer component: a sale of
// 30 and one of 200 items with IntervaloAposComando 0 and 100, and the load of the three tables (17
// rate, 20 voucher and 10 payment registers), each as a ratio to one exchange of the same run (a
// register read), with the exchanges each took. Every command of this printer is answered at once,
// so the pause after a command makes most of a sale: a change that adds readings or pauses shows in
// the ratios and the counts. Prints the figures; fails only when a receipt or a load does not go
// through.
#include "BenchECFDrivers.h"

#include <EmuladorICash.h>
#include <PortasCOMIsoladas.h>
#include <VOZaECF.h>
#include <VOZaECFDrivers.h>
#include <VOZaECFTabelas.h>

#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>
#include <vector>

namespace {

struct Medida {
    QString nome;
    int intervalo = 0;
    double segundos = 0;
    int trocas = 0;
    bool ok = false;
};

Medida medir(const QString& nome, ecfteste::EmuladorICash& emu, int intervalo, const std::function<bool()>& acao)
{
    Medida m{nome, intervalo};
    emu.limparComandos();
    QElapsedTimer t;
    t.start();
    try {
        m.ok = acao();
        if (!m.ok)
            std::printf("FAIL: %s did not go through\n", qPrintable(nome));
    } catch (const std::exception& e) {
        std::printf("FAIL: %s: %s\n", qPrintable(nome), e.what());
    }
    m.segundos = double(t.nsecsElapsed()) / 1e9;
    m.trocas = int(emu.comandos().size());
    return m;
}

bool venda(TVOZaECF& ecf, ecfteste::EmuladorICash& emu, int itens)
{
    const int cooAntes = emu.estado().COO;
    VenderCupom(ecf, itens, Recibo{QStringLiteral("T01")});
    return emu.estado().COO == cooAntes + 1 && !emu.cupomAberto();
}

}  // namespace

int BenchICash()
{
    ecfteste::PortasCOMIsoladas portas;
    QTemporaryDir dir;
    const QString arquivo = dir.filePath(QStringLiteral("icash.estado"));
    {
        ecfteste::EstadoFiscalEmulado e;
        e.relogio = QDateTime(QDate(2026, 12, 19), QTime(14, 0));
        e.diaMovimento = e.relogio.date();
        for (int i = 1; i <= 17; ++i)
            e.aliquotas[i] = {plat::Decimal(i), i > 12};
        for (int i = 1; i <= 20; ++i)
            e.naoFiscais[i] = {QStringLiteral("COMPROVANTE %1").arg(i), plat::Decimal(), 0};
        for (int i = 1; i <= 10; ++i)
            e.formasPagamento[i] = {QStringLiteral("FORMA %1").arg(i), plat::Decimal(), i > 5};
        e.aliquotas[1] = {plat::Decimal(18), false};
        e.gravar(arquivo);
    }
    ecfteste::EmuladorICash emu(16, arquivo);
    RegistrarDriversECFFamilia2();
    TVOZaECF ecf;
    ecf.SetModelo(ecfICash);
    ecf.SetPorta(emu.porta());
    ecf.SetTimeOut(5);
    bool ok = true;
    double troca = 0;
    std::vector<Medida> medidas;
    try {
        ecf.Ativar();
        ecf.SetIntervaloAposComando(0);
        // One exchange: the frame, its ACK, the reply and the driver's ACK.
        constexpr int Leituras = 20;
        QElapsedTimer t;
        t.start();
        for (int i = 0; i < Leituras; ++i)
            ecf.ECF()->GetNumSerie();
        troca = double(t.nsecsElapsed()) / 1e9 / Leituras;
        TVOZaECFClass& d = *ecf.ECF();
        medidas.push_back(medir(QStringLiteral("tables"), emu, 0, [&] {
            d.CarregaAliquotas();
            d.CarregaComprovantesNaoFiscais();
            d.CarregaFormasPagamento();
            return d.Aliquotas()->Count() == 17 && d.ComprovantesNaoFiscais()->Count() == 20 &&
                   d.FormasPagamento()->Count() == 10;
        }));
        for (const int itens : {30, 200})
            for (const int intervalo : {0, 100}) {
                ecf.SetIntervaloAposComando(intervalo);
                medidas.push_back(medir(QStringLiteral("%1 items").arg(itens), emu, intervalo,
                                        [&] { return venda(ecf, emu, itens); }));
            }
        for (const Medida& m : medidas)
            ok = ok && m.ok;
        ecf.Desativar();
    } catch (const std::exception& e) {
        std::printf("FAIL: activation or a reading: %s\n", e.what());
        ok = false;
    }

    std::printf("the ICash receipt and tables through the component on the emulated printer\n");
    std::printf("one exchange (a register read): %.4f s\n", troca);
    std::printf("%-10s %-10s %10s %12s %10s\n", "what", "interval", "seconds", "/ exchange", "exchanges");
    for (const Medida& m : medidas)
        std::printf("%-10s %-10d %10.3f %12.1f %10d\n", qPrintable(m.nome), m.intervalo, m.segundos,
                    troca > 0 ? m.segundos / troca : 0.0, m.trocas);
    if (ok)
        std::printf("OK\n");
    return ok ? 0 : 1;
}
