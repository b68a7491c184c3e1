// The Yanco driver's receipt through the fiscal-printer component on the tests' emulated printer: a
// sale of 30 and one of 200 items with IntervaloAposComando 0 and 100, each as a ratio to one
// exchange of the same run (a register read), and the exchanges each receipt took. Every command is
// framed, acknowledged with DC4 and answered on its own, and the pause after a command comes on top
// of each, so the pauses and the count of exchanges, not the bytes, make most of a sale: a change that
// adds readings or pauses shows in the ratios and the counts. Prints the figures; fails only when a
// receipt does not go through.
#include <EmuladorYanco.h>
#include <PastaPrograma.h>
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

Medida venda(TVOZaECF& ecf, ecfteste::EmuladorYanco& emu, int itens, int intervalo)
{
    Medida m{itens, intervalo};
    ecf.SetIntervaloAposComando(intervalo);
    const int cooAntes = emu.estado().COO;
    emu.limparQuadros();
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
        m.ok = emu.estado().COO == cooAntes + 1 && emu.documento() == '1';
        if (!m.ok)
            std::printf("FAIL: the %d-item receipt did not close (COO %d, was %d)\n", itens, emu.estado().COO, cooAntes);
    } catch (const std::exception& e) {
        std::printf("FAIL: the %d-item receipt: %s\n", itens, e.what());
    }
    m.segundos = double(t.nsecsElapsed()) / 1e9;
    m.trocas = int(emu.quadros().size());
    return m;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ecfteste::PortasCOMIsoladas portas;
    QTemporaryDir dir;
    // The driver keeps the amount paid in the program folder.
    plat::DefinirPastaPrograma(dir.path());
    ecfteste::EmuladorYanco emu(17, dir.filePath(QStringLiteral("yanco.estado")));
    RegistrarDriversECFFamilia2();
    TVOZaECF ecf;
    ecf.SetModelo(ecfYanco);
    ecf.SetPorta(emu.porta());
    // RTS/CTS on a pseudo-terminal, which carries no modem lines.
    ecf.Device()->LinhasModemAtivas = true;
    ecf.SetTimeOut(5);
    bool ok = true;
    double troca = 0;
    std::vector<Medida> medidas;
    try {
        ecf.Ativar();
        // The tables are read once, before the first receipt, so every receipt counts only its own
        // exchanges.
        ecf.ECF()->Aliquotas();
        ecf.ECF()->FormasPagamento();
        ecf.SetIntervaloAposComando(0);
        constexpr int Leituras = 20;
        QElapsedTimer t;
        t.start();
        for (int i = 0; i < Leituras; ++i)
            ecf.ECF()->GetNumCupom();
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

    std::printf("the Yanco receipt through the component on the emulated printer\n");
    std::printf("one exchange (a register read): %.4f s\n", troca);
    std::printf("%-6s %-10s %10s %12s %10s %14s\n", "items", "interval", "seconds", "/ exchange", "exchanges",
                "exchanges/item");
    for (const Medida& m : medidas)
        std::printf("%-6d %-10d %10.3f %12.1f %10d %14.2f\n", m.itens, m.intervalo, m.segundos,
                    troca > 0 ? m.segundos / troca : 0.0, m.trocas, double(m.trocas) / m.itens);
    if (ok)
        std::printf("OK\n");
    return ok ? 0 : 1;
}
