// The NCR driver's receipt through the fiscal-printer component on the tests' emulated printer: a
// sale of 30 and one of 200 items with IntervaloAposComando 0 and 100, each as a ratio to one
// exchange of the same run (a counter read), and the exchanges each receipt took. The printer's
// protocol fixes a pause of 100 ms before every reply is asked for, and the pause after a command
// comes on top, so these pauses, not the bytes, make most of a sale: a change that adds readings or
// pauses shows in the ratios and the counts. Prints the figures; fails only when a receipt does not
// go through.
#include <EmuladorNCR.h>
#include <PortasCOMIsoladas.h>
#include <VOZaDevice.h>
#include <VOZaECF.h>
#include <VOZaECFDrivers.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>

namespace {

struct Medida {
    int itens = 0, intervalo = 0;
    double segundos = 0;
    int trocas = 0;
    bool ok = false;
};

Medida venda(TVOZaECF& ecf, ecfteste::EmuladorNCR& emu, int itens, int intervalo)
{
    Medida m{itens, intervalo};
    ecf.SetIntervaloAposComando(intervalo);
    const int cooAntes = emu.estado().COO;
    emu.limparPacotes();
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
        m.ok = emu.estado().COO == cooAntes + 1 && emu.estado().estado == estLivre;
        if (!m.ok)
            std::printf("FAIL: the %d-item receipt did not close (COO %d, was %d)\n", itens, emu.estado().COO, cooAntes);
    } catch (const std::exception& e) {
        std::printf("FAIL: the %d-item receipt: %s\n", itens, e.what());
    }
    m.segundos = double(t.nsecsElapsed()) / 1e9;
    m.trocas = int(emu.pacotes().size());
    return m;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ecfteste::PortasCOMIsoladas portas;
    QTemporaryDir dir;
    const QString arquivo = dir.filePath(QStringLiteral("ncr.estado"));
    {
        ecfteste::EstadoFiscalEmulado e;
        e.relogio = QDateTime(QDate(2026, 12, 19), QTime(14, 0));
        e.diaMovimento = e.relogio.date();
        e.aliquotas[1] = {plat::Decimal(18), false};
        e.formasPagamento[1] = {QStringLiteral("Dinheiro"), plat::Decimal(), false};
        e.gravar(arquivo);
    }
    ecfteste::EmuladorNCR emu(16, arquivo);
    RegistrarDriversECFFamilia2();
    TVOZaECF ecf;
    ecf.SetModelo(ecfNCR);
    ecf.SetPorta(emu.porta());
    ecf.SetTimeOut(5);
    bool ok = true;
    double troca = 0;
    std::vector<Medida> medidas;
    try {
        ecf.Ativar();
        // The rate and payment tables are read once, before the first receipt, so every receipt
        // counts only its own exchanges.
        ecf.ECF()->Aliquotas();
        ecf.ECF()->FormasPagamento();
        // One exchange: the command, its ACK, the 100 ms pause, ENQ and the reply.
        ecf.SetIntervaloAposComando(0);
        constexpr int Leituras = 20;
        QElapsedTimer t;
        t.start();
        for (int i = 0; i < Leituras; ++i)
            ecf.ECF()->GetNumECF();
        troca = double(t.nsecsElapsed()) / 1e9 / Leituras;
        for (const int itens : {30, 200})
            for (const int intervalo : {0, 100}) {
                medidas.push_back(venda(ecf, emu, itens, intervalo));
                ok = ok && medidas.back().ok;
            }
        ecf.Desativar();
    } catch (const std::exception& e) {
        std::printf("FAIL: activation or a reading: %s\n", e.what());
        ok = false;
    }

    std::printf("the NCR 7167/7197 receipt through the component on the emulated printer\n");
    std::printf("one exchange (a counter read): %.4f s\n", troca);
    std::printf("%-6s %-10s %10s %12s %10s %14s\n", "items", "interval", "seconds", "/ exchange", "exchanges",
                "exchanges/item");
    for (const Medida& m : medidas)
        std::printf("%-6d %-10d %10.3f %12.1f %10d %14.2f\n", m.itens, m.intervalo, m.segundos,
                    troca > 0 ? m.segundos / troca : 0.0, m.trocas, double(m.trocas) / m.itens);
    if (ok)
        std::printf("OK\n");
    return ok ? 0 : 1;
}
