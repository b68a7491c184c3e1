// The outgoing notes' list filtered as its screen filters it (one month of emission, authorised, one
// customer) on a company of 1 000 and one of 100 000 notes whose month holds the same 30 of them. The
// environment is BancoBench.h's; the notes are those of preencher_lista_notas_saida.sql.
#include "BancoBench.h"
#include "GerarNFeSaida.h"

#include <Sql.h>

#include <QCoreApplication>

#include <benchmark/benchmark.h>

namespace {

AmbienteBench g_ambiente;

void filtrar(benchmark::State& state, const QString& banco)
{
    try {
        plat::Conexao* c = ConexaoBench(g_ambiente, banco);
        notasaida::TFiltroNotasSaida f;
        f.inicio = QDate(2030, 6, 1);
        f.fim = QDate(2030, 6, 30);
        f.situacao = 11;
        f.cliente = 1;
        int linhas = 0;
        for (auto _ : state) {
            plat::Consulta q(c);
            notasaida::DefinirConsultaNotasSaida(q, g_ambiente.empresa, f);
            q.abrir();
            linhas = q.quantidade();
        }
        if (linhas != 30)
            state.SkipWithError("the month does not hold the 30 notes");
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    QCoreApplication app(argc, argv);
    if (!LerAmbienteBench(g_ambiente))
        return 2;
    for (const QString& banco : std::as_const(g_ambiente.bancos))
        benchmark::RegisterBenchmark(QStringLiteral("ListaNotasSaida/filtro/%1").arg(banco).toStdString().c_str(),
                                     [banco](benchmark::State& s) { filtrar(s, banco); })
            ->UseRealTime()
            ->Unit(benchmark::kMicrosecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    FecharConexoesBench();
    return 0;
}
