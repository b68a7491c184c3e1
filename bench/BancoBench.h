#pragma once
// What the database benchmarks share: the throwaway cluster that bench/run.sh names in the
// environment, and one connection per database, made on the main thread that runs every benchmark.
//
//   KESTRUNOVA_BENCH_PGHOST, KESTRUNOVA_BENCH_PGPORT, KESTRUNOVA_BENCH_PGUSER, KESTRUNOVA_BENCH_PGPASSWORD
//   KESTRUNOVA_BENCH_BANCOS      the databases, separated by ","
//   KESTRUNOVA_BENCH_EMPRESA     the company whose rows are read (default 1)
#include <Sql.h>

#include <QString>
#include <QStringList>

struct AmbienteBench {
    QString host;
    int porta = 0;
    QString usuario;
    QString senha;
    QStringList bancos;
    int empresa = 1;
};

// Reads the environment; false, with a word on stderr, when the port or the databases are missing.
bool LerAmbienteBench(AmbienteBench& a);

// The connection to one database of the environment, made on first use and kept until
// FecharConexoesBench.
plat::Conexao* ConexaoBench(const AmbienteBench& a, const QString& banco);
void FecharConexoesBench();
