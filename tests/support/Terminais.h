#pragma once
// Several terminals at once: one thread each, with its own connection to the test database, made and
// used in that thread. They start together at the barrier, and may meet there again between rounds.
#include "BancoTeste.h"

#include <Sql.h>

#include <QString>

#include <barrier>
#include <functional>

namespace testsupport {

using Largada = std::barrier<>;

// Runs `trabalho(n, conexao, largada)` for n = 0 .. terminais-1 at the same time and waits for every
// one. A terminal that throws reports its error on stderr and leaves the barrier, so the others do
// not wait for it. Returns how many threw.
int EmTerminais(const BancoTeste& banco, int terminais, const QString& prefixoConexao,
                const std::function<void(int n, plat::Conexao& c, Largada& largada)>& trabalho);

}  // namespace testsupport
