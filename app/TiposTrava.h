#pragma once
// The kinds of work that take advisory locks on the shared database, each in a lock space of its own.
// The numbers are shared by every terminal of a shop, so an existing one never changes meaning.
#include <Travas.h>

#include <cstdint>

enum class TipoTrava : std::int32_t {
    SorteioChave = 1,      // drawing the next max+1 key of a table within a company
    DespachoCozinha = 2,   // one kitchen-order dispatch run per company at a time
    ItemCaixa = 3,         // the next movement number of a cash register
};

inline void TravarNaTransacao(plat::Conexao& c, TipoTrava tipo, std::int32_t chave)
{
    plat::TravarNaTransacao(c, static_cast<std::int32_t>(tipo), chave);
}

inline bool TentarTravarNaTransacao(plat::Conexao& c, TipoTrava tipo, std::int32_t chave)
{
    return plat::TentarTravarNaTransacao(c, static_cast<std::int32_t>(tipo), chave);
}
