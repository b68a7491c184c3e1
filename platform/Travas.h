#pragma once
// The advisory locks the program takes on the shared database. Every kind of work has its own id
// space (the first key of the two-key lock), so two kinds of work never collide on one lock. Locks are
// taken inside a transaction and released with it: none is ever held across printing or while a
// person answers a dialog.
#include <QString>
#include <cstdint>

namespace plat {

class Conexao;

enum class TipoTrava : std::int32_t {
    SorteioChave = 1,      // drawing the next max+1 key of a table within a company
    DespachoCozinha = 2,   // one kitchen-order dispatch run per company at a time
    ItemCaixa = 3,         // the next movement number of a cash register
};

// A stable 32-bit key for a text (a table name, with its company), the same on every terminal.
std::int32_t ChaveTrava(const QString& texto, std::int32_t numero);

// Waits for the lock, held until the current transaction ends; there must be one open.
void TravarNaTransacao(Conexao& c, TipoTrava tipo, std::int32_t chave);
// Takes the lock when it is free; false when another terminal holds it.
bool TentarTravarNaTransacao(Conexao& c, TipoTrava tipo, std::int32_t chave);

}  // namespace plat
