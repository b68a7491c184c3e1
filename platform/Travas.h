#pragma once
// Advisory locks on the shared database, taken inside a transaction and released with it. A lock has
// two keys: the space (one per kind of work, chosen by the callers) and the key within that space, so
// two kinds of work never collide on one lock.
#include <QString>
#include <cstdint>

namespace plat {

class Conexao;

// A stable 32-bit key for a text (a table name, with its company), the same on every terminal.
std::int32_t ChaveTrava(const QString& texto, std::int32_t numero);

// Waits for the lock, held until the current transaction ends; there must be one open.
void TravarNaTransacao(Conexao& c, std::int32_t espaco, std::int32_t chave);
// Takes the lock when it is free; false when another terminal holds it.
bool TentarTravarNaTransacao(Conexao& c, std::int32_t espaco, std::int32_t chave);

}  // namespace plat
