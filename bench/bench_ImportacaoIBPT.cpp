// The IBPT import of the published table (11 832 rows), as the main window runs it: into an empty
// `ibpt` (every row inserted) and over the full table (every row updated), on the first database
// named in the environment (BancoBench.h's). The table file is KESTRUNOVA_BENCH_IBPT; without it the
// program says so and measures nothing.
//
//   ImportacaoIBPT/vazia   reading is done once; each iteration empties `ibpt` (not timed) and imports
//   ImportacaoIBPT/cheia   each iteration imports over the rows the previous import left
#include "ArquivoBalanca.h"
#include "BancoBench.h"

#include <VOZaIBPTax.h>

#include <QCoreApplication>
#include <QFile>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace {

AmbienteBench g_ambiente;
std::unique_ptr<TVOZaIBPTax> g_tabela;

plat::Conexao& conexao()
{
    return *ConexaoBench(g_ambiente, g_ambiente.bancos.first());
}

void esvaziar()
{
    plat::Consulta q(&conexao());
    q.definirSQL(QStringLiteral("delete from ibpt"));
    q.executar();
}

void Importar(benchmark::State& state, bool vazia)
{
    if (!vazia) {
        esvaziar();
        ImportarTabelaIBPT(conexao(), *g_tabela);
    }
    ResultadoImportacaoIBPT r;
    for (auto _ : state) {
        if (vazia) {
            state.PauseTiming();
            esvaziar();
            state.ResumeTiming();
        }
        r = ImportarTabelaIBPT(conexao(), *g_tabela);
    }
    state.counters["inseridos"] = r.inseridos;
    state.counters["atualizados"] = r.atualizados;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    const QString arquivo = qEnvironmentVariable("KESTRUNOVA_BENCH_IBPT");
    if (!QFile::exists(arquivo)) {
        std::fprintf(stderr, "SKIP: the published IBPT table is not at \"%s\".\n", qPrintable(arquivo));
        return 0;
    }
    if (!LerAmbienteBench(g_ambiente))
        return 1;
    g_tabela = std::make_unique<TVOZaIBPTax>();
    g_tabela->AbrirTabela(arquivo);
    benchmark::RegisterBenchmark("ImportacaoIBPT/vazia", Importar, true)->Unit(benchmark::kMillisecond)->Iterations(1);
    benchmark::RegisterBenchmark("ImportacaoIBPT/cheia", Importar, false)->Unit(benchmark::kMillisecond)->Iterations(1);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_tabela.reset();
    FecharConexoesBench();
    return 0;
}
