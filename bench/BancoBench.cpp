/*
 * Turns a list of SQL queries into a Google Benchmark program. It either prints one query's text
 * or reads the environment, registers a benchmark for each pair of database and query, and runs
 * them over cached connections. The registered lambdas refer to the query list and the
 * environment, so both must outlive the run. The connections are closed after it, while the
 * application object still exists.
 */
#include "BancoBench.h"

#include <QCoreApplication>
#include <QRegularExpression>

#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <memory>

namespace {
// Owns the connections, keyed by database name; pointers given out by ConexaoBench dangle once the
// map is cleared.
std::map<QString, std::unique_ptr<plat::Conexao>> g_conexoes;
}

bool LerAmbienteBench(AmbienteBench& a)
{
    a.host = qEnvironmentVariable("KESTRUNOVA_BENCH_PGHOST", QStringLiteral("127.0.0.1"));
    a.porta = qEnvironmentVariableIntValue("KESTRUNOVA_BENCH_PGPORT");
    a.usuario = qEnvironmentVariable("KESTRUNOVA_BENCH_PGUSER", QStringLiteral("postgres"));
    a.senha = qEnvironmentVariable("KESTRUNOVA_BENCH_PGPASSWORD");
    a.bancos.clear();
    for (const QString& b : qEnvironmentVariable("KESTRUNOVA_BENCH_BANCOS").split(QLatin1Char(','), Qt::SkipEmptyParts))
        a.bancos << b.trimmed();
    if (qEnvironmentVariableIsSet("KESTRUNOVA_BENCH_EMPRESA"))
        a.empresa = qEnvironmentVariableIntValue("KESTRUNOVA_BENCH_EMPRESA");
    // An unset or non-numeric port reads as 0, so both cases end here.
    if (a.porta <= 0 || a.bancos.isEmpty()) {
        std::fprintf(stderr, "Set KESTRUNOVA_BENCH_PGPORT and KESTRUNOVA_BENCH_BANCOS (bench/run.sh does).\n");
        return false;
    }
    return true;
}

plat::Conexao* ConexaoBench(const AmbienteBench& a, const QString& banco)
{
    auto& c = g_conexoes[banco];
    if (!c) {
        c = std::make_unique<plat::Conexao>(QStringLiteral("bench_%1").arg(banco));
        c->servidor = a.host;
        c->porta = a.porta;
        c->usuario = a.usuario;
        c->senha = a.senha;
        c->banco = banco;
        QString erro;
        if (!c->conectar(&erro))
            throw plat::Erro(QStringLiteral("%1: %2").arg(banco, erro));
    }
    return c.get();
}

void FecharConexoesBench()
{
    g_conexoes.clear();
}

namespace {

void medirConsulta(benchmark::State& state, const AmbienteBench& a, const ConsultaBench& c, const QString& banco)
{
    int linhas = 0;
    try {
        const auto valores = c.valores(a);
        // The values and the connection are made before the loop, which keeps connecting out of
        // the timings.
        plat::Consulta q(ConexaoBench(a, banco));
        for (auto _ : state) {
            q.definirSQL(c.sql);
            for (const auto& [nome, valor] : valores)
                q.parametro(nome, valor);
            q.abrir();
            linhas = q.quantidade();
            benchmark::DoNotOptimize(linhas);
            q.fechar();
        }
    } catch (const std::exception& e) {
        // Marks only this benchmark as failed; the remaining ones still run.
        state.SkipWithError(e.what());
        return;
    }
    state.counters[c.contador] = linhas;
}

int imprimirSQL(const ConsultaBench& c)
{
    QString sql = c.sql;
    int n = 0;
    // The \b stops :id from matching inside :id_empresa. Numbers follow the order of the list, so
    // the first pair becomes $1.
    for (const auto& par : c.valores(AmbienteBench()))
        sql.replace(QRegularExpression(QStringLiteral(":%1\\b").arg(par.first)), QStringLiteral("$%1").arg(++n));
    std::printf("%s\n", sql.toUtf8().constData());
    return 0;
}

}  // namespace

int MainConsultasBench(int argc, char** argv, const std::vector<ConsultaBench>& consultas)
{
    // Removes the library's own flags from argv first, so the argc tests below count only what is
    // left.
    benchmark::Initialize(&argc, argv);
    QCoreApplication app(argc, argv);
    if (argc == 2 && QString::fromLocal8Bit(argv[1]) == QLatin1String("--sql") && !consultas.empty())
        return imprimirSQL(consultas.front());
    if (argc == 2 && QString::fromLocal8Bit(argv[1]).startsWith(QLatin1String("--sql="))) {
        // "--sql=abc" becomes "/abc", compared with the end of each name.
        const QString forma = QLatin1Char('/') + QString::fromLocal8Bit(argv[1]).mid(6);
        for (const ConsultaBench& c : consultas)
            if (c.nome.endsWith(forma))
                return imprimirSQL(c);
        return 2;
    }

    // Static, so the lambda below uses it without capturing it.
    static AmbienteBench ambiente;
    if (!LerAmbienteBench(ambiente))
        return 2;
    for (const QString& banco : std::as_const(ambiente.bancos))
        for (const ConsultaBench& c : consultas) {
            const QString nome = QStringLiteral("%1/%2").arg(c.nome, banco);
            benchmark::RegisterBenchmark(nome.toStdString().c_str(),
                                         [&c, banco](benchmark::State& s) { medirConsulta(s, ambiente, c, banco); })
                ->UseRealTime()
                ->Unit(benchmark::kMicrosecond);
        }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    FecharConexoesBench();
    return 0;
}
