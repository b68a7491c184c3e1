// The table map's query (one cell per busy or reserved table and per open tab), as the map runs it on
// every refresh of every terminal: prepared with bound values on one connection, against every
// database named in the environment, so that histories of different sizes can be compared.
//
//   KESTRUNOVA_BENCH_PGHOST, KESTRUNOVA_BENCH_PGPORT, KESTRUNOVA_BENCH_PGUSER, KESTRUNOVA_BENCH_PGPASSWORD
//   KESTRUNOVA_BENCH_BANCOS      the databases, separated by commas
//   KESTRUNOVA_BENCH_EMPRESA     the company (default 1)
#include "frmControleMesa.h"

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

void mapa(benchmark::State& state, const QString& banco)
{
    int celulas = 0;
    try {
        plat::Consulta q(conexao(banco));
        for (auto _ : state) {
            q.definirSQL(TConsultaMapa::SQL());
            q.parametro(QStringLiteral("flag_tx_servico"), true);
            q.parametro(QStringLiteral("emp"), g_ambiente.empresa);
            q.abrir();
            celulas = q.quantidade();
            benchmark::DoNotOptimize(celulas);
            q.fechar();
        }
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return;
    }
    // The map must not depend on the history: the same cells at every size.
    state.counters["celulas"] = celulas;
}

// The query's text with its two parameters as $1 (flag_tx_servico) and $2 (emp), for psql's PREPARE.
int imprimirSQL()
{
    QString sql = TConsultaMapa::SQL();
    sql.replace(QRegularExpression(QStringLiteral(":flag_tx_servico\\b")), QStringLiteral("$1"));
    sql.replace(QRegularExpression(QStringLiteral(":emp\\b")), QStringLiteral("$2"));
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
        const QString nome = QStringLiteral("MapaMesas/mapa/%1").arg(banco);
        benchmark::RegisterBenchmark(nome.toStdString().c_str(), [banco](benchmark::State& s) { mapa(s, banco); })
            ->UseRealTime()
            ->Unit(benchmark::kMicrosecond);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_conexoes.clear();
    return 0;
}
