// The kitchen dispatch's question for its pending orders (sale and printer code of every live line
// sent and not yet printed), in its two forms: every terminal's lines, and only this terminal's.
// Each iteration runs it as the dispatch does, prepared with bound values on one connection, against
// every database named in the environment, so that histories of different sizes can be compared.
// The environment is BancoBench.h's, and
//   KESTRUNOVA_BENCH_TERMINAL    this terminal's name (default TERMINAL01)
#include "BancoBench.h"

#include <Sql.h>

#include <QCoreApplication>
#include <QStringList>
#include <benchmark/benchmark.h>

namespace {

const QString g_pendentes = QStringLiteral(
    "SELECT distinct VEN.ven_001,VEN.cli_001, ven.VEN_024, MES.MES_002 , ite.ite_013   FROM VENDA VEN   join vendaitem ite "
    "on ite.emp_001=ven.emp_001 and ite.ven_001=ven.ven_001   LEFT OUTER JOIN MESA MES ON (MES.EMP_001 = VEN.EMP_001) "
    "AND (MES.MES_001 = VEN.VEN_025)  WHERE VEN.VEN_024 in ('M', 'D', 'B', 'C')     AND VEN.VEN_023 = 'N'   "
    "AND ITE.ITE_013 in (1,2,3,4,5)   AND ITE.ITE_008 ='N'  AND VEN.EMP_001 = :emp AND ITE.SIT_001 = 4 ");

// Every terminal's lines, or the lines this terminal wrote.
const QString g_todosTerminais = QStringLiteral(" AND ITE.ITE_011 ='S' ");
const QString g_esteTerminal = QStringLiteral(" AND ITE.ITE_011 ='S'  AND ITE.ITE_COMP = :terminal ");

AmbienteBench g_ambiente;
QString g_terminal;

plat::Conexao* conexao(const QString& banco)
{
    return ConexaoBench(g_ambiente, banco);
}

void pendentes(benchmark::State& state, const QString& banco, bool soEsteTerminal)
{
    int pares = 0;
    try {
        plat::Consulta q(conexao(banco));
        for (auto _ : state) {
            q.definirSQL(g_pendentes + (soEsteTerminal ? g_esteTerminal : g_todosTerminais));
            q.parametro(QStringLiteral("emp"), g_ambiente.empresa);
            if (soEsteTerminal)
                q.parametro(QStringLiteral("terminal"), g_terminal);
            q.abrir();
            pares = q.quantidade();
            benchmark::DoNotOptimize(pares);
            q.fechar();
        }
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return;
    }
    // The answer must not depend on the history: the same pairs at every size.
    state.counters[QStringLiteral("pares").toStdString()] = pares;
}

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    QCoreApplication app(argc, argv);

    if (!LerAmbienteBench(g_ambiente))
        return 2;
    g_terminal = qEnvironmentVariable("KESTRUNOVA_BENCH_TERMINAL", QStringLiteral("TERMINAL01"));

    for (const QString& b : std::as_const(g_ambiente.bancos)) {
        const QString banco = b;
        for (bool soEste : {false, true}) {
            const QString nome = QStringLiteral("PendentesCozinha/%1/%2")
                                     .arg(soEste ? QStringLiteral("este_terminal") : QStringLiteral("todos_terminais"), banco);
            benchmark::RegisterBenchmark(nome.toStdString().c_str(),
                                         [banco, soEste](benchmark::State& s) { pendentes(s, banco, soEste); })
                ->UseRealTime()
                ->Unit(benchmark::kMicrosecond);
        }
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    FecharConexoesBench();
    return 0;
}
