#pragma once
// The receipts of the drivers on their emulated printers, one routine a driver, run one after
// another by bench_ecf_drivers_1 (bench_ECFDrivers1.cpp, the first family's library) and
// bench_ecf_drivers_2 (bench_ECFDrivers2.cpp, the second's). Each prints its figures and returns 0,
// or 1 when a receipt does not go through; the names given to the program choose the routines it runs.
#include <EstadoFiscalEmulado.h>
#include <RelogioECF.h>
#include <VOZaDevice.h>
#include <VOZaECF.h>

#include <QByteArray>
#include <QElapsedTimer>
#include <QString>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>
#include <exception>
#include <functional>
#include <initializer_list>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

int BenchBematech();
int BenchEpson();
int BenchDaruma();
int BenchEscECF();
// The journal copy on the Bematech receipt through the component (bench_Bobina.cpp).
int BenchBobina();
int BenchSweda();
// The Sweda serial reading of 10,000 blocks against 1,000 (bench_SwedaLeitura.cpp).
int BenchSwedaLeitura();
int BenchFiscNET();
int BenchQuattro();
int BenchNCR();
int BenchYanco();
// The non-fiscal emulator's receipt on a file port and its state-file saves (bench_NaoFiscal.cpp).
int BenchNaoFiscal();
// With the run-length expansion and the register cache (bench_SwedaSTX.cpp).
int BenchSwedaSTX();
int BenchDataRegis();
// With the load of its three tables (bench_ICash.cpp).
int BenchICash();
// With the table load (bench_Schalter.cpp).
int BenchSchalter();
int BenchMecaf();
// With the fiscal memory read as text in pieces (bench_Urano.cpp).
int BenchUrano();

// A driver's routine under the name that chooses it on the command line.
struct BenchDriver {
    const char* nome;
    int (*rodar)();
};

// The routines named in argv (all of them when none is), in the order of the list, a blank line
// between two. The program's status: 0, 1 when a routine failed, 2 (nothing run) for a name not in
// the list.
inline int RodarBenchDrivers(int argc, char** argv, std::initializer_list<BenchDriver> benches)
{
    for (int i = 1; i < argc; ++i) {
        bool conhecido = false;
        for (const BenchDriver& b : benches)
            conhecido = conhecido || std::strcmp(argv[i], b.nome) == 0;
        if (!conhecido) {
            std::fprintf(stderr, "unknown bench \"%s\"; these are:", argv[i]);
            for (const BenchDriver& b : benches)
                std::fprintf(stderr, " %s", b.nome);
            std::fprintf(stderr, "\n");
            return 2;
        }
    }
    int falhas = 0;
    bool primeiro = true;
    for (const BenchDriver& b : benches) {
        bool escolhido = argc < 2;
        for (int i = 1; i < argc; ++i)
            escolhido = escolhido || std::strcmp(argv[i], b.nome) == 0;
        if (!escolhido)
            continue;
        if (!primeiro)
            std::printf("\n");
        primeiro = false;
        std::fflush(stdout);
        falhas += b.rodar();
        std::fflush(stdout);
    }
    return falhas > 0 ? 1 : 0;
}

// How a driver's benchmark sells its receipt: the rate and the payment method in the driver's codes,
// the first item's code and the description of item i (`arg(i)`). Straight to a driver, which takes
// every argument, also the discount's type and the department; through the component they are its
// defaults.
struct Recibo {
    QString aliquota;
    QString pagamento = QStringLiteral("01");
    qint64 primeiroCodigo = 1;
    QString descricao = QStringLiteral("ITEM %1");
    QString tipoDesconto = QStringLiteral("%");
    int departamento = -1;
};

// The stages of the receipt loop, after each of which its caller may take a mark.
enum class EtapaCupom { Abertura, Itens, Subtotal, Pagamento, Fechamento };

// The receipt loop every driver's benchmark times: AbreCupom, `itens` items of 2,50 each, the
// subtotal, the whole paid in one form, FechaCupom; `etapa` called after each stage. `Ecf` is the
// component (TVOZaECF) or a driver (TVOZaECFClass or one derived from it). Throws what the printer
// refuses.
template <class Ecf, class Etapa>
void VenderCupom(Ecf& ecf, int itens, const Recibo& r, Etapa&& etapa)
{
    constexpr bool componente = std::is_base_of_v<TVOZaECF, Ecf>;
    const plat::Decimal preco = plat::Decimal::deMantissa(250, 2);
    ecf.AbreCupom();
    etapa(EtapaCupom::Abertura);
    for (int i = 1; i <= itens; ++i) {
        const QString codigo = QString::number(r.primeiroCodigo + i - 1);
        if constexpr (componente)
            ecf.VendeItem(codigo, r.descricao.arg(i), r.aliquota, plat::Decimal(1), preco);
        else
            ecf.VendeItem(codigo, r.descricao.arg(i), r.aliquota, plat::Decimal(1), preco, plat::Decimal(),
                          QStringLiteral("UN"), r.tipoDesconto, QStringLiteral("D"), r.departamento);
    }
    etapa(EtapaCupom::Itens);
    if constexpr (componente)
        ecf.SubtotalizaCupom();
    else
        ecf.SubtotalizaCupom(plat::Decimal(), QByteArray());
    etapa(EtapaCupom::Subtotal);
    if constexpr (componente)
        ecf.EfetuaPagamento(r.pagamento, preco * plat::Decimal(itens));
    else
        ecf.EfetuaPagamento(r.pagamento, preco * plat::Decimal(itens), QByteArray(), false, 0);
    etapa(EtapaCupom::Pagamento);
    if constexpr (componente)
        ecf.FechaCupom();
    else
        ecf.FechaCupom(QByteArray(), 0);
    etapa(EtapaCupom::Fechamento);
}

template <class Ecf>
void VenderCupom(Ecf& ecf, int itens, const Recibo& r)
{
    VenderCupom(ecf, itens, r, [](EtapaCupom) {});
}

// One receipt: from its opening to its COO read back, the exchanges it took, and whether it went
// through.
struct MedidaCupom {
    double segundos = 0;
    int trocas = 0;
    bool ok = false;
    // What a driver's benchmark adds to the receipt's line (CuponsPorPausa).
    std::string nota;
};

// One receipt timed from AbreCupom to FechaCupom on an emulator that logs the commands it takes
// (limparComandos, comandos) and keeps the printer's state: the exchanges are the commands logged
// (readings included), and it went through when the COO moved on by one and `livre()` says the
// printer is free again (by default its state estLivre).
template <class Ecf, class Emulador, class Livre>
MedidaCupom MedirCupom(Ecf& ecf, Emulador& emu, int itens, const Recibo& r, Livre&& livre)
{
    MedidaCupom m;
    const int cooAntes = emu.estado().COO;
    emu.limparComandos();
    QElapsedTimer t;
    t.start();
    VenderCupom(ecf, itens, r);
    m.segundos = double(t.nsecsElapsed()) / 1e9;
    m.trocas = int(emu.comandos().size());
    m.ok = emu.estado().COO == cooAntes + 1 && livre();
    return m;
}

template <class Ecf, class Emulador>
MedidaCupom MedirCupom(Ecf& ecf, Emulador& emu, int itens, const Recibo& r)
{
    return MedirCupom(ecf, emu, itens, r, [&emu] { return emu.estado().estado == estLivre; });
}

// The receipts of 30 and 200 items with no pause after a command and then with the usual 100 ms,
// `cupom(itens)` making each, every one printed as a ratio to one exchange `troca` with the exchanges
// it took; the pause left at 100 ms. The receipts that did not close, counted.
template <class Ecf, class Cupom>
int CuponsPorPausa(Ecf& ecf, double troca, Cupom&& cupom)
{
    int falhas = 0;
    for (const int pausa : {0, 100}) {
        ecf.SetIntervaloAposComando(pausa);
        for (const int itens : {30, 200}) {
            const MedidaCupom m = cupom(itens);
            if (!m.ok) {
                std::printf("FAIL: the receipt of %d items did not close\n", itens);
                ++falhas;
                continue;
            }
            std::printf("  receipt of %3d items, pause %3d ms: %.3f s = %.1f exchanges' time; %d exchanges%s\n", itens,
                        pausa, m.segundos, m.segundos / troca, m.trocas, m.nota.c_str());
        }
    }
    return falhas;
}

// The state file every receipt starts from: the printer's clock standing still, an 18 % rate in
// position 1 and cash in position 1. Here, so both families' programs have it.
inline void GravarEstadoInicial(const QString& arquivo)
{
    ecfteste::EstadoFiscalEmulado e;
    e.relogio = QDateTime(QDate(2026, 12, 19), QTime(14, 0));
    e.aliquotas[1] = {plat::Decimal(18), false};
    e.formasPagamento[1] = {QStringLiteral("Dinheiro"), plat::Decimal(), false};
    e.gravar(arquivo);
}

// A printer on its emulator behind the component, for the drivers timed through it: the program's
// clock stands still (RelogioECF) and records the protocol's pauses, and ativar() reads the rates and
// payment forms before anything is timed. A pseudo-terminal has no DSR to raise.
template <class Emulador>
struct BancadaComponente {
    template <class... A>
    BancadaComponente(TVOZaECFModelo modelo, int intervalo, A&&... emulador) : emu(std::forward<A>(emulador)...)
    {
        emu.pollsImpressao(0);
        ecf.SetModelo(modelo);
        ecf.SetPorta(emu.porta());
        ecf.Device()->LinhasModemAtivas = true;
        ecf.SetTimeOut(5);
        ecf.SetIntervaloAposComando(intervalo);
        ecf.SetReTentar(false);
    }
    bool ativar()
    {
        try {
            ecf.Ativar();
            ecf.ECF()->Aliquotas();
            ecf.ECF()->FormasPagamento();
        } catch (const std::exception& e) {
            std::printf("FAIL: activation: %s\n", e.what());
            return false;
        }
        emu.limparComandos();
        relogio.limpar();
        return true;
    }
    // The pauses since the mark, summed in seconds; the mark moves to now.
    double pausasDesde(size_t& marca) const
    {
        const std::vector<int> p = relogio.pausas();
        qint64 ms = 0;
        for (size_t i = marca; i < p.size(); ++i)
            ms += p[i];
        marca = p.size();
        return double(ms) / 1000.0;
    }

    ecfteste::RelogioECF relogio;
    Emulador emu;
    TVOZaECF ecf;
};

// One exchange of a driver's line: the mean of n commands `cmd` (a status reading) on a fresh bench
// of the driver's (built from the initial state file and a pause of 0 after a command; ativar()
// reads the tables, ecf the component); 0 when the bench does not activate.
template <class Bancada>
double MediaDeUmaTroca(const QByteArray& cmd, int n = 50)
{
    QTemporaryDir dir;
    const QString arquivo = dir.filePath(QStringLiteral("ecf.estado"));
    GravarEstadoInicial(arquivo);
    Bancada b(arquivo, 0);
    if (!b.ativar())
        return 0;
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < n; ++i)
        b.ecf.ECF()->EnviaComando(cmd);
    const double s = double(t.nsecsElapsed()) / 1e9 / n;
    b.ecf.Desativar();
    return s;
}

// The receipts of 30 and 200 items through the component with IntervaloAposComando 0 and 100, as
// ratios to one exchange of the same run, and the exchanges each took: for the drivers whose pauses
// make most of a sale (bench_NCR.cpp, bench_Yanco.cpp).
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
    QElapsedTimer t;
    t.start();
    try {
        VenderCupom(ecf, itens, Recibo{QStringLiteral("T01")});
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
