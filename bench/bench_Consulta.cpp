// The cost of the query layer itself: a parameterised single-row select through plat::Consulta,
// against the cheapest question the same connection can ask, a bare "select 1" handed to libpq.
// Both run in one program on one connection, so that their ratio shows what the layer adds (its
// round trips to the server above all) whatever the machine.
//
//   KESTRUNOVA_BENCH_PGHOST, KESTRUNOVA_BENCH_PGPORT, KESTRUNOVA_BENCH_PGUSER, KESTRUNOVA_BENCH_PGPASSWORD
//   KESTRUNOVA_BENCH_BANCO       the database (default postgres)
#include <Sql.h>

#include <QCoreApplication>
#include <QSqlDriver>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <libpq-fe.h>
#include <memory>

namespace {

std::unique_ptr<plat::Conexao> g_conexao;

PGconn* conexaoLibpq()
{
    const QVariant v = g_conexao->db().driver()->handle();
    if (qstrcmp(v.typeName(), "PGconn*") != 0 && qstrcmp(v.typeName(), "pg_conn*") != 0)
        return nullptr;
    return *static_cast<PGconn* const*>(v.constData());
}

// The floor: one simple-protocol round trip with no parameter and one tiny row.
void SelectUm(benchmark::State& state)
{
    PGconn* pg = conexaoLibpq();
    if (!pg) {
        state.SkipWithError("the driver holds no libpq connection");
        return;
    }
    for (auto _ : state) {
        PGresult* r = PQexec(pg, "select 1");
        if (PQresultStatus(r) != PGRES_TUPLES_OK) {
            state.SkipWithError(PQresultErrorMessage(r));
            PQclear(r);
            return;
        }
        benchmark::DoNotOptimize(PQgetvalue(r, 0, 0));
        PQclear(r);
    }
}

// The same question with one value bound, straight through libpq: the floor of a parameterised
// select, for reference.
void ParametroLibpq(benchmark::State& state)
{
    PGconn* pg = conexaoLibpq();
    if (!pg) {
        state.SkipWithError("the driver holds no libpq connection");
        return;
    }
    int n = 0;
    for (auto _ : state) {
        const QByteArray id = QByteArray::number(++n);
        const char* valores[] = {id.constData()};
        PGresult* r = PQexecParams(pg, "select $1::integer as id", 1, nullptr, valores, nullptr, nullptr, 0);
        if (PQresultStatus(r) != PGRES_TUPLES_OK) {
            state.SkipWithError(PQresultErrorMessage(r));
            PQclear(r);
            return;
        }
        benchmark::DoNotOptimize(PQgetvalue(r, 0, 0));
        PQclear(r);
    }
}

// A statement as the program writes them: text with a named parameter, its value bound, the row
// read back through the typed getters.
void ConsultaComParametros(benchmark::State& state)
{
    try {
        int n = 0;
        for (auto _ : state) {
            plat::Consulta q(g_conexao.get());
            q.definirSQL(QStringLiteral("select :id::integer as id"));
            q.parametro(QStringLiteral("id"), ++n);
            q.abrir();
            if (q.quantidade() != 1 || q.inteiro(QStringLiteral("id")) != n) {
                state.SkipWithError("wrong row");
                return;
            }
        }
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}

// The same without parameters, for reference: what the layer costs besides binding.
void ConsultaSemParametros(benchmark::State& state)
{
    try {
        for (auto _ : state) {
            plat::Consulta q(g_conexao.get());
            q.definirSQL(QStringLiteral("select 1 as um"));
            q.abrir();
            benchmark::DoNotOptimize(q.inteiro(QStringLiteral("um")));
        }
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    QCoreApplication app(argc, argv);

    g_conexao = std::make_unique<plat::Conexao>(QStringLiteral("bench_consulta"));
    g_conexao->servidor = qEnvironmentVariable("KESTRUNOVA_BENCH_PGHOST", QStringLiteral("127.0.0.1"));
    g_conexao->porta = qEnvironmentVariableIntValue("KESTRUNOVA_BENCH_PGPORT");
    g_conexao->usuario = qEnvironmentVariable("KESTRUNOVA_BENCH_PGUSER", QStringLiteral("postgres"));
    g_conexao->senha = qEnvironmentVariable("KESTRUNOVA_BENCH_PGPASSWORD");
    g_conexao->banco = qEnvironmentVariable("KESTRUNOVA_BENCH_BANCO", QStringLiteral("postgres"));
    if (g_conexao->porta <= 0) {
        std::fprintf(stderr, "Set KESTRUNOVA_BENCH_PGPORT (bench/run.sh does).\n");
        return 2;
    }
    QString erro;
    if (!g_conexao->conectar(&erro)) {
        std::fprintf(stderr, "%s\n", qPrintable(erro));
        return 1;
    }

    benchmark::RegisterBenchmark("Consulta/select_1_libpq", SelectUm)->UseRealTime()->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("Consulta/parametro_libpq", ParametroLibpq)->UseRealTime()->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("Consulta/com_parametros", ConsultaComParametros)
        ->UseRealTime()
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("Consulta/sem_parametros", ConsultaSemParametros)
        ->UseRealTime()
        ->Unit(benchmark::kMicrosecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_conexao.reset();
    return 0;
}
