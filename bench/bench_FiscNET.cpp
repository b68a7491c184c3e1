// The FiscNET driver on the tests' emulated printer: a sale of 30 and of 200 items through the
// fiscal-printer component, with the pause after each command at 0 and at 100 ms, as ratios of one
// exchange (a register read) of the same run, and the exchanges each receipt took, so a change that
// adds readings or pauses shows; and the parse of a reply whose values are full of escapes against a
// plain reply of the same length; the table load (16 rates, 16 payment methods, 15 vouchers, 20
// reports, with the day totals' base probes) against one exchange; and a reading over the line of
// 10,000 "LeImpressao" blocks against one of 1,000, whose ratio a linear gathering keeps near 10.
// Prints the figures; fails only when a receipt, the load or a reading does not go through.
#include "BenchECFDrivers.h"

#include <EmuladorFiscNET.h>
#include <PortasCOMIsoladas.h>
#include <RelogioECF.h>
#include <RelogioSemPausas.h>

#include <VOZaDevice.h>
#include <VOZaECF.h>
#include <VOZaECFDrivers.h>
#include <VOZaECFFiscNET.h>
#include <VOZaECFTabelas.h>

#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>

namespace {

using D = plat::Decimal;

struct Venda {
    double segundos = 0;
    int trocas = 0;
    bool ok = false;
};

Venda vender(TVOZaECF& ecf, ecfteste::EmuladorFiscNET& emu, int itens)
{
    Venda v;
    emu.limparComandos();
    const int cooAntes = emu.estado().COO;
    const D preco = D::deTexto(u"2.50");
    QElapsedTimer t;
    t.start();
    try {
        ecf.AbreCupom();
        for (int i = 1; i <= itens; ++i)
            ecf.VendeItem(QString::number(i), QStringLiteral("ITEM %1").arg(i), QStringLiteral("T01"), D(1), preco, D(0),
                          QStringLiteral("UN"), QStringLiteral("%"), QStringLiteral("D"), -1);
        ecf.SubtotalizaCupom(D(0));
        ecf.EfetuaPagamento(QStringLiteral("01"), preco * D(itens));
        ecf.FechaCupom(QString());
        v.ok = emu.estado().COO == cooAntes + 1;
    } catch (const std::exception& e) {
        std::printf("FAIL: the receipt of %d items: %s\n", itens, e.what());
    }
    v.segundos = double(t.nsecsElapsed()) / 1e9;
    v.trocas = int(emu.comandos().size());
    return v;
}

// Every table read again from a fresh activation, its totals' bases probed anew.
double carregarTabelas(TVOZaECF& ecf)
{
    ecf.Desativar();
    ecf.Ativar();
    QElapsedTimer t;
    t.start();
    ecf.CarregaAliquotas();
    ecf.LerTotaisAliquota();
    ecf.CarregaFormasPagamento();
    ecf.LerTotaisFormaPagamento();
    ecf.CarregaComprovantesNaoFiscais();
    ecf.LerTotaisComprovanteNaoFiscal();
    ecf.CarregaRelatoriosGerenciais();
    ecf.LerTotaisRelatoriosGerenciais();
    return double(t.nsecsElapsed()) / 1e9;
}

// An X reading over the line of `blocos` blocks of one 48-character line each.
double lerBlocos(TVOZaECF& ecf, ecfteste::EmuladorFiscNET& emu, int blocos, bool& ok)
{
    QByteArray texto;
    texto.reserve(blocos * 48);
    for (int i = 0; i < blocos; ++i)
        texto += QByteArray::number(i).rightJustified(47, '.') + '\n';
    emu.definirLeitura(48, texto);
    QStringList linhas;
    QElapsedTimer t;
    t.start();
    ecf.LeituraXSerial(linhas);
    const double s = double(t.nsecsElapsed()) / 1e9;
    ok = linhas.size() == blocos && linhas.back() == QString::fromLatin1(QByteArray::number(blocos - 1).rightJustified(47, '.'));
    return s;
}

double parse(const QByteArray& resposta, int vezes)
{
    TVOZaECFFiscNETResposta r;
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < vezes; ++i)
        r.SetResposta(resposta);
    return double(t.nsecsElapsed()) / 1e9;
}

}  // namespace

int BenchFiscNET()
{
    ecfteste::PortasCOMIsoladas portas;
    QTemporaryDir dir;
    ecfteste::EstadoFiscalEmulado inicial;
    inicial.relogio = QDateTime(QDate(2026, 12, 19), QTime(14, 0));
    const QString arquivo = dir.filePath(QStringLiteral("fiscnet.estado"));
    inicial.gravar(arquivo);
    ecfteste::EmuladorFiscNET emu(16, arquivo);

    RegistrarDriversECFFamilia2();
    TVOZaECF ecf;
    ecf.SetModelo(ecfFiscNET);
    ecf.SetPorta(emu.porta());
    ecf.Device()->LinhasModemAtivas = true;
    ecf.SetTimeOut(5);
    ecf.SetReTentar(false);
    ecf.SetIntervaloAposComando(0);
    int falhas = 0;
    try {
        ecf.Ativar();
        ecf.FormasPagamento()->New()->Indice = QStringLiteral("01");
    } catch (const std::exception& e) {
        std::printf("FAIL: activation: %s\n", e.what());
        return 1;
    }

    // One exchange: a register read, the mean of 50.
    constexpr int Leituras = 50;
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < Leituras; ++i)
        ecf.NumCupom();
    const double troca = double(t.nsecsElapsed()) / 1e9 / Leituras;
    std::printf("FiscNET: one exchange %.2f ms\n", troca * 1000);

    for (const int pausa : {0, 100}) {
        ecf.SetIntervaloAposComando(pausa);
        for (const int itens : {30, 200}) {
            const Venda v = vender(ecf, emu, itens);
            if (!v.ok) {
                ++falhas;
                continue;
            }
            std::printf("FiscNET: %3d items, pause %3d ms: %7.1f exchanges' time, %d exchanges (%.2f per item)\n", itens,
                        pausa, v.segundos / troca, v.trocas, double(v.trocas) / itens);
        }
    }

    // The same length, one with a value full of escapes and one plain.
    QByteArray escapado = "{12;0;ValorTexto=\"";
    QByteArray simples = escapado;
    for (int i = 0; i < 200; ++i) {
        escapado += "\\xC9\\\"";
        simples += "ABCDEF";
    }
    escapado += "\" ValorInteiro=5;0}";
    simples += "\" ValorInteiro=5;0}";
    constexpr int Vezes = 20000;
    const double e = parse(escapado, Vezes);
    const double s = parse(simples, Vezes);
    std::printf("FiscNET: a reply of %lld bytes parsed: escaped %.2f us, plain %.2f us, ratio %.2f\n",
                static_cast<long long>(escapado.size()), e / Vezes * 1e6, s / Vezes * 1e6, e / s);

    // The tables full: codes 0-15 of rates, 0-14 of payment methods besides cash, 0-14 of vouchers,
    // 0-19 of reports.
    ecf.SetIntervaloAposComando(0);
    {
        ecfteste::EstadoFiscalEmulado& m = emu.estado();
        for (int c = 0; c <= 15; ++c)
            m.aliquotas[c] = {D(c + 1), c >= 12};
        for (int c = 0; c <= 14; ++c) {
            m.formasPagamento[c] = {QStringLiteral("FORMA %1").arg(c), D(c), false};
            m.naoFiscais[c] = {QStringLiteral("CNF %1").arg(c), D(c), c};
        }
        for (int c = 0; c <= 19; ++c)
            m.relatorios[c] = {QStringLiteral("RG %1").arg(c), c};
    }
    try {
        emu.limparComandos();
        const double tabelas = carregarTabelas(ecf);
        const bool cheias = ecf.Aliquotas()->Count() == 16 && ecf.FormasPagamento()->Count() == 16 &&
                            ecf.ComprovantesNaoFiscais()->Count() == 15 && ecf.RelatoriosGerenciais()->Count() == 20;
        if (!cheias) {
            std::printf("FAIL: the table load did not find every entry\n");
            ++falhas;
        }
        std::printf("FiscNET: table load (16 rates, 16 methods, 15 vouchers, 20 reports, totals): %.1f exchanges' time, "
                    "%lld exchanges\n",
                    tabelas / troca, static_cast<long long>(emu.comandos().size()));
    } catch (const std::exception& e) {
        std::printf("FAIL: the table load: %s\n", e.what());
        ++falhas;
    }

    // The reading's pauses (500 ms, then 100 ms a block) pass at once; the exchanges stay real.
    testsupport::RelogioSemPausas semPausas;
    ecfteste::RelogioInstalado instalado(&semPausas);
    try {
        bool ok1 = false, ok2 = false;
        const double mil = lerBlocos(ecf, emu, 1000, ok1);
        const double dezMil = lerBlocos(ecf, emu, 10000, ok2);
        if (!ok1 || !ok2) {
            std::printf("FAIL: a reading over the line came back incomplete\n");
            ++falhas;
        }
        std::printf("FiscNET: a reading of 1,000 blocks %.3f s, of 10,000 blocks %.3f s, ratio %.2f\n", mil, dezMil,
                    dezMil / mil);
    } catch (const std::exception& e) {
        std::printf("FAIL: a reading over the line: %s\n", e.what());
        ++falhas;
    }
    return falhas > 0 ? 1 : 0;
}
