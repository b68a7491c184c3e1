// The Daruma driver on the tests' emulated printers answering at 9,600 baud:
//  - the receipt on the printer with a detail memory (a MACH3): the time from opening it to reading
//    its COO back, for receipts of 1, 10 and 50 items, as ratios to the 1-item receipt of the same
//    run, with the exchanges each receipt takes (every frame on the line: commands, end-of-printing
//    polls) and how many of them are register reads, since every reading of that printer is one;
//  - a managerial report of 200 lines: sent in blocks of up to 619 characters on that printer,
//    against the FS-345's one command a line, as the ratio of their times and of their exchanges.
// Prints the figures; fails only when a receipt or a report does not go through.
#include "BenchECFDrivers.h"

#include <DonoECFTeste.h>
#include <EmuladorDaruma.h>
#include <VOZaECFDaruma.h>

#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

namespace {

// 9,600 baud of 8 data bits, a start and a stop bit.
constexpr int BytesPorSegundo = 960;
constexpr int LinhasRelatorio = 200;

using ecfteste::EmuladorDaruma;

struct Medida : MedidaCupom {
    int registradores = 0;
};

// The printer and its driver, activated, the line at its speed from then on.
struct Ligacao {
    Ligacao(EmuladorDaruma::Modelo modelo, const QString& arquivo)
        : emu(14, modelo, arquivo), dono(emu.porta()), ecf(&dono)
    {
        dono.driver = &ecf;
        dono.device()->LinhasModemAtivas = true;
        ecf.SetTimeOut(5);
        ecf.SetIntervaloAposComando(0);
    }
    bool ativar()
    {
        try {
            ecf.Ativar();
        } catch (const std::exception& e) {
            std::printf("FAIL: activation: %s\n", e.what());
            return false;
        }
        emu.taxa(BytesPorSegundo);
        emu.limparQuadros();
        return true;
    }
    void falhou(const char* oque, const std::exception& e)
    {
        std::printf("FAIL: %s: %s\nthe frames the printer took:\n", oque, e.what());
        for (const QByteArray& q : emu.quadros())
            std::printf("  %s\n", q.left(24).toHex(' ').constData());
    }
    EmuladorDaruma emu;
    ecfteste::DonoECFTeste dono;
    TVOZaECFDaruma ecf;
};

QString EstadoInicial(const QTemporaryDir& dir)
{
    const QString arquivo = dir.filePath(QStringLiteral("daruma.estado"));
    GravarEstadoInicial(arquivo);
    ecfteste::EstadoFiscalEmulado e;
    e.carregar(arquivo);
    e.relatorios[1] = {QStringLiteral("Relatorio Geral"), 0};
    e.gravar(arquivo);
    return arquivo;
}

Medida Cupom(int itens)
{
    QTemporaryDir dir;
    Ligacao l(EmuladorDaruma::Modelo::MFD, EstadoInicial(dir));
    Medida m;
    if (!l.ativar())
        return m;
    const int cooAntes = l.emu.estado().COO;
    QElapsedTimer t;
    t.start();
    try {
        VenderCupom(l.ecf, itens, Recibo{QStringLiteral("01")});
        m.ok = l.ecf.GetNumCupom().toInt() == cooAntes + 1;
        if (!m.ok)
            std::printf("FAIL: the %d-item receipt's COO read %s, not %d\n", itens, qPrintable(l.ecf.GetNumCupom()),
                        cooAntes + 1);
    } catch (const std::exception& e) {
        l.falhou("a receipt", e);
    }
    m.segundos = double(t.nsecsElapsed()) / 1e9;
    m.trocas = int(l.emu.quadros().size());
    m.registradores = int(l.emu.comandosCom(QByteArray("\x1CR", 2)).size());
    l.ecf.Desativar();
    return m;
}

Medida Relatorio(EmuladorDaruma::Modelo modelo)
{
    QTemporaryDir dir;
    Ligacao l(modelo, EstadoInicial(dir));
    Medida m;
    if (!l.ativar())
        return m;
    QByteArray texto;
    for (int i = 1; i <= LinhasRelatorio; ++i)
        texto += QByteArray("LINHA ") + QByteArray::number(i).rightJustified(3, '0') + " " + QByteArray(30, '.') + '\n';
    const int grgAntes = l.emu.contador("GRG");
    QElapsedTimer t;
    t.start();
    try {
        l.ecf.AbreRelatorioGerencial(1);
        l.ecf.LinhaRelatorioGerencial(texto, 0);
        l.ecf.FechaRelatorio();
        m.ok = l.emu.contador("GRG") == grgAntes + 1 && l.emu.documento() == 0;
        if (!m.ok)
            std::printf("FAIL: the report was not issued and closed\n");
    } catch (const std::exception& e) {
        l.falhou("the report", e);
    }
    m.segundos = double(t.nsecsElapsed()) / 1e9;
    m.trocas = int(l.emu.quadros().size());
    l.ecf.Desativar();
    return m;
}

}  // namespace

int BenchDaruma()
{
    bool falhou = false;
    std::printf("a Daruma receipt on the MFD printer (MACH3) at 9,600 baud, from AbreCupom to the COO read\n");
    std::printf("%6s %10s %10s %10s %14s %10s\n", "items", "seconds", "ratio", "exchanges", "exchanges/item",
                "registers");
    double base = 0;
    for (const int itens : {1, 10, 50}) {
        const Medida m = Cupom(itens);
        falhou |= !m.ok;
        if (itens == 1)
            base = m.segundos;
        std::printf("%6d %10.3f %10.2f %10d %14.2f %10d\n", itens, m.segundos, base > 0 ? m.segundos / base : 0.0,
                    m.trocas, double(m.trocas) / itens, m.registradores);
    }
    std::printf("\na %d-line managerial report at 9,600 baud: MFD blocks of 619 characters against the FS-345's "
                "line by line\n",
                LinhasRelatorio);
    std::printf("%-22s %10s %10s\n", "form", "seconds", "exchanges");
    const Medida blocos = Relatorio(EmuladorDaruma::Modelo::MFD);
    const Medida linhas = Relatorio(EmuladorDaruma::Modelo::FS345);
    falhou |= !blocos.ok || !linhas.ok;
    std::printf("%-22s %10.3f %10d\n", "MFD, 619-char blocks", blocos.segundos, blocos.trocas);
    std::printf("%-22s %10.3f %10d\n", "FS-345, line by line", linhas.segundos, linhas.trocas);
    std::printf("%-22s %10.2f %10.2f\n", "ratio (lines/blocks)", blocos.segundos > 0 ? linhas.segundos / blocos.segundos : 0.0,
                blocos.trocas > 0 ? double(linhas.trocas) / blocos.trocas : 0.0);
    if (!falhou)
        std::printf("OK\n");
    return falhou ? 1 : 0;
}
