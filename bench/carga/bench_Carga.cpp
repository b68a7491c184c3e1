// The long load run: N terminal processes (10 by default) on one database for a bounded time (5
// minutes by default), faults on (kills every 1-2 s, half of them aimed at a pause point, and the
// database server restarted as many times as asked), then every invariant checked. Prints the seed,
// the operations per second and the latency of each kind, the retries and the invariants' counts;
// fails on a violation.
//
//   bench_carga [terminals] [seconds] [seed] [restarts] [faults 1|0] [fiscal]
//   KESTRUNOVA_BENCH_PGHOST, KESTRUNOVA_BENCH_PGPORT, KESTRUNOVA_BENCH_PGUSER, KESTRUNOVA_BENCH_BANCO
//   KESTRUNOVA_BENCH_PASTA  where the terminals' folders and logs go (a folder of its own is made)
//   KESTRUNOVA_BENCH_PGDATA, KESTRUNOVA_BENCH_RAIZ  the cluster's folder and the repository, for the
//                           restarts (scripts/pg.sh's fast stop and start)
//   KESTRUNOVA_BENCH_SCHEMAS  the NF-e schemas' folder, for the NFC-e route ("fiscal": NFC-e and SAT)
#include <CaminhosTeste.h>
#include "MotorCarga.h"

#include <Sql.h>

#include <QCoreApplication>
#include <QProcess>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <random>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments();
    carga::TConfiguracaoCarga c;
    c.programaTerminal = CaminhoDefinido("KESTRUNOVA_CARGA_TERMINAL");
    c.servidor = qEnvironmentVariable("KESTRUNOVA_BENCH_PGHOST", QStringLiteral("127.0.0.1"));
    c.porta = qEnvironmentVariableIntValue("KESTRUNOVA_BENCH_PGPORT");
    c.usuario = qEnvironmentVariable("KESTRUNOVA_BENCH_PGUSER", QStringLiteral("postgres"));
    c.banco = qEnvironmentVariable("KESTRUNOVA_BENCH_BANCO");
    c.terminais = a.size() > 1 ? a.at(1).toInt() : 10;
    c.segundos = a.size() > 2 ? a.at(2).toInt() : 300;
    c.semente = a.size() > 3 && a.at(3) != QLatin1String("-") ? a.at(3).toULongLong() : std::random_device{}();
    c.reiniciosBanco = a.size() > 4 ? a.at(4).toInt() : 0;
    c.falhas = a.size() > 5 ? a.at(5) != QLatin1String("0") : true;
    c.intervaloFalhas = 1.5;
    const QString dados = qEnvironmentVariable("KESTRUNOVA_BENCH_PGDATA");
    const QString raiz = qEnvironmentVariable("KESTRUNOVA_BENCH_RAIZ");
    if (!dados.isEmpty() && !raiz.isEmpty())
        c.reiniciarBanco = [dados, raiz] {
            // An argument vector: the folders are never read as shell text.
            const int rc = QProcess::execute(QStringLiteral("bash"),
                                             {QStringLiteral("-c"),
                                              QStringLiteral(". \"$1/scripts/pg.sh\" && pg_find_bin && pg_stop \"$2\" && pg_start \"$2\""),
                                              QStringLiteral("reinicio"), raiz, dados});
            if (rc != 0)
                throw plat::Erro(QStringLiteral("o reinício do banco terminou com %1").arg(rc));
        };
    if (c.porta == 0 || c.banco.isEmpty() || c.terminais < 1 || c.segundos < 1) {
        std::fprintf(stderr, "bench_carga [terminals] [seconds] [seed], with KESTRUNOVA_BENCH_PGPORT and KESTRUNOVA_BENCH_BANCO\n");
        return 2;
    }
    QTemporaryDir pasta(QDir(qEnvironmentVariable("KESTRUNOVA_BENCH_PASTA", QDir::tempPath())).filePath(QStringLiteral("carga-XXXXXX")));
    c.pasta = pasta.path();
    if (a.size() > 6 && a.at(6) == QLatin1String("fiscal")) {
        c.esquemas = qEnvironmentVariable("KESTRUNOVA_BENCH_SCHEMAS");
        c.sat = true;
        // The tests' certificates, made once for every terminal and start of the run.
        const QString arquivos = QDir(c.pasta).filePath(QStringLiteral("arquivos"));
        QDir().mkpath(arquivos);
        qputenv("KESTRUNOVA_TEST_ARQUIVOS_EXECUCAO", QFile::encodeName(arquivos));
    }

    plat::Conexao conexao(QStringLiteral("bench_carga"));
    conexao.servidor = c.servidor;
    conexao.porta = c.porta;
    conexao.usuario = c.usuario;
    conexao.banco = c.banco;
    QString erro;
    if (!conexao.conectar(&erro)) {
        std::fprintf(stderr, "%s\n", qPrintable(erro));
        return 2;
    }
    carga::PrepararBancoCarga(conexao, c.terminais);
    std::printf("%d terminals, %d s, faults %s, %d database restarts, %s, seed %llu\n", c.terminais, c.segundos,
                c.falhas ? "on" : "off", c.falhas ? c.reiniciosBanco : 0, c.esquemas.isEmpty() ? "non-fiscal" : "NFC-e and SAT routes",
                static_cast<unsigned long long>(c.semente));
    std::fflush(stdout);
    const carga::TResultadoCarga r = carga::ExecutarCarga(c);
    std::printf("%s\n", qPrintable(r.relatorio()));
    if (r.violado()) {
        pasta.setAutoRemove(false);
        std::printf("FAIL: a violation (the terminals' logs and the printers' jobs are in %s).\n", qPrintable(pasta.path()));
        return 1;
    }
    std::printf("OK: no violation.\n");
    return 0;
}
