// The preparation monitor's query (one card per line in preparation), as the monitor runs it every 10
// seconds on every kitchen screen: with bound values on one connection, every place, against every
// database named in the environment, so that histories of different sizes can be compared.
// The environment is BancoBench.h's.
#include "BancoBench.h"
#include "frmMonitorpreparo.h"

#include <Sql.h>

#include <QCoreApplication>
#include <QRegularExpression>
#include <QStringList>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

AmbienteBench g_ambiente;

plat::Conexao* conexao(const QString& banco)
{
    return ConexaoBench(g_ambiente, banco);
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

    if (!LerAmbienteBench(g_ambiente))
        return 2;

    for (const QString& b : std::as_const(g_ambiente.bancos)) {
        const QString banco = b;
        const QString nome = QStringLiteral("MonitorPreparo/monitor/%1").arg(banco);
        benchmark::RegisterBenchmark(nome.toStdString().c_str(), [banco](benchmark::State& s) { monitor(s, banco); })
            ->UseRealTime()
            ->Unit(benchmark::kMicrosecond);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    FecharConexoesBench();
    return 0;
}
