#pragma once
// What the database benchmarks share: the throwaway cluster that bench/run.sh names in the
// environment, and one connection per database, made on the main thread that runs every benchmark.
//
//   KESTRUNOVA_BENCH_PGHOST, KESTRUNOVA_BENCH_PGPORT, KESTRUNOVA_BENCH_PGUSER, KESTRUNOVA_BENCH_PGPASSWORD
//   KESTRUNOVA_BENCH_BANCOS      the databases, separated by ","
//   KESTRUNOVA_BENCH_EMPRESA     the company whose rows are read (default 1)
#include <Sql.h>

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <string>
#include <vector>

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

// One query measured on every database of the environment: each iteration binds its values, opens
// it and counts its rows, which the benchmark reports under `contador` (the answer must not depend on
// the history: the same count at every size). Run names are "<nome>/<database>".
struct ConsultaBench {
    QString nome;
    QString sql;
    std::string contador;
    // The parameters by name, in the order of the $n they take for psql's PREPARE, and their values.
    std::function<QList<QPair<QString, QVariant>>(const AmbienteBench&)> valores;
};

// The whole program of such a benchmark. With the single argument "--sql" it prints the first
// query's text with its parameters as $1, $2, … (for psql's EXPLAIN) and needs no database;
// "--sql=<form>" prints the query whose name ends with "/<form>".
int MainConsultasBench(int argc, char** argv, const std::vector<ConsultaBench>& consultas);
