#include "BancoBench.h"

#include <cstdio>
#include <map>
#include <memory>

namespace {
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
