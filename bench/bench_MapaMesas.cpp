// The table map's query (one cell per busy or reserved table and per open tab), as the map runs it on
// every refresh of every terminal: prepared with bound values on one connection, against every
// database named in the environment, so that histories of different sizes can be compared.
// The environment is BancoBench.h's.
#include "BancoBench.h"
#include "frmControleMesa.h"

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

    if (!LerAmbienteBench(g_ambiente))
        return 2;

    for (const QString& b : std::as_const(g_ambiente.bancos)) {
        const QString banco = b;
        const QString nome = QStringLiteral("MapaMesas/mapa/%1").arg(banco);
        benchmark::RegisterBenchmark(nome.toStdString().c_str(), [banco](benchmark::State& s) { mapa(s, banco); })
            ->UseRealTime()
            ->Unit(benchmark::kMicrosecond);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    FecharConexoesBench();
    return 0;
}
