// The preparation monitor's query (one card per line in preparation), as the monitor runs it every 10
// seconds on every kitchen screen: with bound values on one connection, every place, against every
// database named in the environment, so that histories of different sizes can be compared.
//
//   KESTRUNOVA_BENCH_PGHOST, KESTRUNOVA_BENCH_PGPORT, KESTRUNOVA_BENCH_PGUSER, KESTRUNOVA_BENCH_PGPASSWORD
//   KESTRUNOVA_BENCH_BANCOS      the databases, separated by commas
//   KESTRUNOVA_BENCH_EMPRESA     the company (default 1)
#include "frmMonitorpreparo.h"

#include <Sql.h>

#include <QCoreApplication>
#include <QRegularExpression>
#include <QStringList>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <memory>

namespace {

struct Ambiente {
    QString host;
    int porta = 0;
    QString usuario;
    QString senha;
    QStringList bancos;
    int empresa = 1;
};

Ambiente g_ambiente;
std::map<QString, std::unique_ptr<plat::Conexao>> g_conexoes;

plat::Conexao* conexao(const QString& banco)
{
    auto& c = g_conexoes[banco];
    if (!c) {
        c = std::make_unique<plat::Conexao>(QStringLiteral("bench_%1").arg(banco));
        c->servidor = g_ambiente.host;
        c->porta = g_ambiente.porta;
        c->usuario = g_ambiente.usuario;
        c->senha = g_ambiente.senha;
        c->banco = banco;
        QString erro;
        if (!c->conectar(&erro))
            throw plat::Erro(QStringLiteral("%1: %2").arg(banco, erro));
    }
    return c.get();
}

void monitor(benchmark::State& state, const QString& banco)
{
    int cartoes = 0;
    try {
        plat::Consulta q(conexao(banco));
        for (auto _ : state) {
            q.definirSQL(TfrmMonitorpreparo::SQL());
            q.parametro(QStringLiteral("id_empresa"), g_ambiente.empresa);
            q.parametro(QStringLiteral("cod_impressora"), 0);
            q.parametro(QStringLiteral("tipo_exibicao"), 1);
            q.abrir();
            cartoes = q.quantidade();
            benchmark::DoNotOptimize(cartoes);
            q.fechar();
        }
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return;
    }
    // The monitor must not depend on the history: the same cards at every size.
    state.counters["cartoes"] = cartoes;
}

// The query's text with its parameters as $1 (id_empresa), $2 (cod_impressora) and $3
// (tipo_exibicao), for psql's PREPARE.
int imprimirSQL()
{
    QString sql = TfrmMonitorpreparo::SQL();
    sql.replace(QRegularExpression(QStringLiteral(":id_empresa\\b")), QStringLiteral("$1"));
    sql.replace(QRegularExpression(QStringLiteral(":cod_impressora\\b")), QStringLiteral("$2"));
    sql.replace(QRegularExpression(QStringLiteral(":tipo_exibicao\\b")), QStringLiteral("$3"));
    std::printf("%s\n", sql.toUtf8().constData());
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    QCoreApplication app(argc, argv);
    if (argc == 2 && QString::fromLocal8Bit(argv[1]) == QLatin1String("--sql"))
        return imprimirSQL();

    g_ambiente.host = qEnvironmentVariable("KESTRUNOVA_BENCH_PGHOST", QStringLiteral("127.0.0.1"));
    g_ambiente.porta = qEnvironmentVariableIntValue("KESTRUNOVA_BENCH_PGPORT");
    g_ambiente.usuario = qEnvironmentVariable("KESTRUNOVA_BENCH_PGUSER", QStringLiteral("postgres"));
    g_ambiente.senha = qEnvironmentVariable("KESTRUNOVA_BENCH_PGPASSWORD");
    g_ambiente.bancos = qEnvironmentVariable("KESTRUNOVA_BENCH_BANCOS").split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (qEnvironmentVariableIsSet("KESTRUNOVA_BENCH_EMPRESA"))
        g_ambiente.empresa = qEnvironmentVariableIntValue("KESTRUNOVA_BENCH_EMPRESA");
    if (g_ambiente.porta <= 0 || g_ambiente.bancos.isEmpty()) {
        std::fprintf(stderr, "Set KESTRUNOVA_BENCH_PGPORT and KESTRUNOVA_BENCH_BANCOS (bench/run.sh does).\n");
        return 2;
    }

    for (const QString& b : std::as_const(g_ambiente.bancos)) {
        const QString banco = b.trimmed();
        const QString nome = QStringLiteral("MonitorPreparo/monitor/%1").arg(banco);
        benchmark::RegisterBenchmark(nome.toStdString().c_str(), [banco](benchmark::State& s) { monitor(s, banco); })
            ->UseRealTime()
            ->Unit(benchmark::kMicrosecond);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_conexoes.clear();
    return 0;
}
