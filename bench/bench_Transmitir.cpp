// The CF-e route's sale authorisation, TNotaFiscal::Transmitir(opAutorizar), on the tests' fake SAT
// device through the real library binding, with session numbers from the database's cycle: the
// component created and started (the library loaded), the status query, the date check, the sale,
// its file under the device's month, the route log, everything released. A 10- and a 100-item sale,
// beside the same sale sent on a component kept started (what the operation adds is its fixed
// part). The fake device keeps its state in a file; it is reset between iterations (not timed).
//
//   Transmitir/itens10, Transmitir/itens100     the whole operation
//   Transmitir/direta10, Transmitir/direta100   the sale alone on a started component
//
// With "--serie=N" it runs N 10-item authorisations in a row instead and prints the resident memory,
// the open file descriptors and the fake library's mappings after the first 100 and after all of
// them; it fails when memory grows by more than 8 MB over the series or a descriptor or a mapping of
// the library is left behind.
//
//   KESTRUNOVA_BENCH_PGHOST, KESTRUNOVA_BENCH_PGPORT, KESTRUNOVA_BENCH_PGUSER, KESTRUNOVA_BENCH_BANCOS (one
//   database made from db/schema).
#include <BancoBench.h>

#include <ConfigSAT.h>
#include <MensagensSAT.h>
#include <NotaFiscal.h>
#include <NumeroSessaoSAT.h>
#include <ObjetoJSON.h>

#include <ConfigArquivo.h>
#include <PastaPrograma.h>
#include <Relogio.h>
#include <SATFalso.h>
#include <VOZaSAT.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <unistd.h>

namespace {

satfalso::TSATFalso* g_dispositivo = nullptr;

TObjetoJSON Venda(int itens)
{
    std::vector<TValorJSON> produtos;
    for (int i = 1; i <= itens; ++i) {
        TObjetoJSON item;
        for (const auto& [k, v] : std::vector<std::pair<const char*, TValorJSON>>{
                 {"Prod_Codigo", QString::number(i)}, {"Prod_Descricao", "PRATO EXECUTIVO DO DIA COM SALADA"},
                 {"Prod_NCM", "21069090"}, {"Prod_CFOP", "5102"}, {"Prod_Unidade", "UN"}, {"Prod_Quantidade", 2},
                 {"Prod_Unitario", plat::Decimal::deTexto(u"27.90")}, {"Prod_ArredTrunc", "A"}, {"ICMS_Origem", "0"},
                 {"ICMS_CSTCSOSN", "102"}, {"PIS_CST", "49"}, {"COFINS_CST", "49"}, {"codigo_anp", ""}})
            item.AddPair(QString::fromUtf8(k), v);
        produtos.emplace_back(item);
    }
    const plat::Decimal total = plat::Decimal::deTexto(u"55.80") * plat::Decimal(itens);
    TObjetoJSON pagamento;
    pagamento.AddPair(QStringLiteral("formaPagto"), 1).AddPair(QStringLiteral("valor"), total).AddPair(QStringLiteral("admCartao"), 0);
    TObjetoJSON venda;
    venda.AddPair(QStringLiteral("NumeroCaixa"), 1)
        .AddPair(QStringLiteral("Ambiente"), "H")
        .AddPair(QStringLiteral("Emit_CNPJ"), "11222333000181")
        .AddPair(QStringLiteral("Emit_InscEst"), "111111111111")
        .AddPair(QStringLiteral("Emit_RegTrib"), 1)
        .AddPair(QStringLiteral("Dest_CNPJCPF"), "11144477735")
        .AddPair(QStringLiteral("totCFe"), total)
        .AddPair(QStringLiteral("SecProdutos"), produtos)
        .AddPair(QStringLiteral("SecFormasPagtos"), std::vector<TValorJSON>{TValorJSON(pagamento)});
    return venda;
}

bool Autorizada(const TObjetoJSON& r)
{
    return LerValorJSON(r, QStringLiteral("codigoDeRetorno")) == QLatin1String("6000");
}

void BM_Transmitir(benchmark::State& state, int itens)
{
    const TObjetoJSON venda = Venda(itens);
    for (auto _ : state) {
        state.PauseTiming();
        g_dispositivo->Reiniciar();
        state.ResumeTiming();
        const TObjetoJSON r = TNotaFiscal::Transmitir(opAutorizar, venda);
        if (!Autorizada(r)) {
            state.SkipWithError(qPrintable(LerValorJSON(r, QStringLiteral("mensagem"))));
            break;
        }
    }
}

// The same sale on a component started once: the request read into the model and sent, the answer
// decoded; no library load, no status query, no files and no route log.
void BM_Direta(benchmark::State& state, int itens)
{
    const TObjetoJSON venda = Venda(itens);
    const TConfigSAT& c = ConfigSAT();
    TVOZaSAT sat;
    sat.OnGetNumeroSessao = ObterNumeroSessaoSAT;
    sat.OnGetcodigoDeAtivacao = [](QByteArray& k) { k = ConfigSAT().CodigoAtivacao.toLatin1(); };
    sat.OnGetsignAC = [](QByteArray& k) { k = ConfigSAT().AssinaturaAC.toLatin1(); };
    sat.SetModelo(c.ModeloSAT);
    sat.SetNomeDLL(c.CaminhoDLL);
    sat.Config().SetEhUTF8(true);
    sat.Config().infCFe_versaoDadosEnt = VersaoLayoutSAT(c.VersaoLayout);
    sat.Config().ide_CNPJ = c.CNPJSwHouse;
    sat.Inicializar();
    for (auto _ : state) {
        state.PauseTiming();
        g_dispositivo->Reiniciar();
        state.ResumeTiming();
        LerConfigVendaSAT(venda, sat.Config());
        sat.InicializaCFe();
        LerDadosVendaSAT(venda, sat.CFe());
        sat.EnviarDadosVenda();
        if (sat.Resposta().codigoDeRetorno() != 6000) {
            state.SkipWithError("the device did not authorise the sale");
            break;
        }
    }
    sat.DesInicializar();
}

struct Medida {
    long rssKb = 0;
    int descritores = 0;
    int mapeamentos = 0;
};

Medida Medir()
{
    Medida m;
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (statm.open(QIODevice::ReadOnly)) {
        const QList<QByteArray> campos = statm.readAll().split(' ');
        if (campos.size() > 1)
            m.rssKb = campos.at(1).toLong() * (sysconf(_SC_PAGESIZE) / 1024);
    }
    m.descritores = int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System).size());
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (maps.open(QIODevice::ReadOnly))
        m.mapeamentos = int(maps.readAll().count("libfake_sat.so"));
    return m;
}

int Serie(int vezes)
{
    const TObjetoJSON venda = Venda(10);
    Medida depoisDe100;
    const Medida antes = Medir();
    for (int i = 1; i <= vezes; ++i) {
        g_dispositivo->Reiniciar();
        const TObjetoJSON r = TNotaFiscal::Transmitir(opAutorizar, venda);
        if (!Autorizada(r)) {
            std::fprintf(stderr, "sale %d: %s\n", i, qPrintable(LerValorJSON(r, QStringLiteral("mensagem"))));
            return 1;
        }
        if (i == 100)
            depoisDe100 = Medir();
    }
    const Medida fim = Medir();
    std::printf("\nTransmitir(opAutorizar) of a 10-item sale, %d in a row\n", vezes);
    std::printf("%-28s %14s %12s %20s\n", "", "resident (kB)", "open fds", "fake library maps");
    std::printf("%-28s %14ld %12d %20d\n", "before the first", antes.rssKb, antes.descritores, antes.mapeamentos);
    std::printf("%-28s %14ld %12d %20d\n", "after 100", depoisDe100.rssKb, depoisDe100.descritores, depoisDe100.mapeamentos);
    std::printf("%-28s %14ld %12d %20d\n", "after all", fim.rssKb, fim.descritores, fim.mapeamentos);
    const long crescimento = fim.rssKb - depoisDe100.rssKb;
    std::printf("memory from sale 100 to sale %d: %+ld kB (%.2f kB a sale)\n", vezes, crescimento,
                double(crescimento) / double(std::max(1, vezes - 100)));
    int falhas = 0;
    if (crescimento > 8 * 1024) {
        std::printf("FAIL: memory grew by %ld kB over the series, more than 8 MB.\n", crescimento);
        falhas = 1;
    }
    if (fim.descritores > antes.descritores) {
        std::printf("FAIL: %d file descriptors more than before the series.\n", fim.descritores - antes.descritores);
        falhas = 1;
    }
    if (fim.mapeamentos != 0) {
        std::printf("FAIL: the fake device's library is still mapped after the series.\n");
        falhas = 1;
    }
    if (!falhas)
        std::printf("OK: memory and handles flat over the series, the library released after each sale.\n");
    return falhas;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    int serie = 0;
    for (int i = 1; i < argc; ++i) {
        const QByteArray a(argv[i]);
        if (a.startsWith("--serie="))
            serie = a.mid(8).toInt();
    }
    AmbienteBench amb;
    if (!LerAmbienteBench(amb))
        return 2;
    plat::Conexao* c = ConexaoBench(amb, amb.bancos.first());
    if (!c)
        return 2;
    plat::Conexao::definirPrincipal(c);

    QTemporaryDir pasta;
    plat::DefinirPastaPrograma(pasta.path());
    satfalso::TSATFalso dispositivo;
    g_dispositivo = &dispositivo;
    // The fake device's clock and the computer's agree: 17/03/2026.
    plat::RelogioManual relogio(QDateTime(QDate(2026, 3, 17), QTime(14, 31, 0)));
    plat::DefinirRelogio(&relogio);
    const QString cfg = pasta.filePath(QStringLiteral("CONF/CONFIGURACAO.XML"));
    GravarConfigInteiro(QStringLiteral("RGTIPOSISSAT"), 0, cfg);
    GravarConfigTexto(QStringLiteral("EDSATVERSAOLAYOUT"), QStringLiteral("0.08"), cfg);
    GravarConfigTexto(QStringLiteral("EDSWHCNPJ"), QStringLiteral("16716114000172"), cfg);
    GravarConfigTexto(QStringLiteral("EDCAMINHODLLSAT"), QString::fromStdString(satfalso::CaminhoBiblioteca()), cfg);
    GravarConfigTexto(QStringLiteral("EDASSSWH"), QString(344, QLatin1Char('A')), cfg);
    GravarConfigTexto(QStringLiteral("EDSATCODATIVACAO"), QStringLiteral("12345678"), cfg);
    IniciarConfiguracaoSAT();

    int resultado = 0;
    if (serie > 0) {
        resultado = Serie(serie);
    } else {
        for (int itens : {10, 100}) {
            benchmark::RegisterBenchmark(("Transmitir/itens" + std::to_string(itens)).c_str(),
                                         [itens](benchmark::State& s) { BM_Transmitir(s, itens); })
                ->Unit(benchmark::kMicrosecond)
                ->UseRealTime();
            benchmark::RegisterBenchmark(("Transmitir/direta" + std::to_string(itens)).c_str(),
                                         [itens](benchmark::State& s) { BM_Direta(s, itens); })
                ->Unit(benchmark::kMicrosecond)
                ->UseRealTime();
        }
        benchmark::Initialize(&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
    }
    FinalizarConfiguracaoSAT();
    plat::DefinirRelogio(nullptr);
    plat::DefinirPastaPrograma(QString());
    plat::Conexao::definirPrincipal(nullptr);
    FecharConexoesBench();
    return resultado;
}
