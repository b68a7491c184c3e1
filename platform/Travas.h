#pragma once
// Advisory locks on the shared database. A lock has two keys: the space (one per kind of work, chosen
// by the callers) and the key within that space, so two kinds of work never collide on one lock.
//
// A transaction lock is released with its transaction. A session lock is held by the session until it
// is released or the session ends, however it ends (a closed connection, a killed program, a lost
// network once the server notices), and whatever its transactions do: another session can tell from
// it whether its holder is still there.
#include <QString>
#include <chrono>
#include <cstdint>

namespace plat {

class Conexao;
class Consulta;
class Transacao;

// A stable 32-bit key for a text (a table name, with its company), the same on every terminal.
std::int32_t ChaveTrava(const QString& texto, std::int32_t numero);

// Waits for the lock, held until the current transaction ends; there must be one open.
void TravarNaTransacao(Conexao& c, std::int32_t espaco, std::int32_t chave);
// Takes the lock when it is free; false when another terminal holds it.
bool TentarTravarNaTransacao(Conexao& c, std::int32_t espaco, std::int32_t chave);

// Takes the session lock when no other session holds it; false when one does. A session that holds
// it already takes it once more (each take needs its release).
bool TentarTravarNaSessao(Conexao& c, std::int32_t espaco, std::int32_t chave);
// The take of TentarTravarNaSessao as a query for the caller to send together with its own
// (Consulta::abrirJuntas); once it is open, TravaTomada tells whether it took
// the lock. A failure of a statement sent after it in the same round trip does not give the lock back.
void DefinirTentativaNaSessao(Consulta& q, std::int32_t espaco, std::int32_t chave);
bool TravaTomada(const Consulta& q);
// Waits up to the limit for the session lock; false when another session still holds it then (a
// limit of 0 or less does not wait). Taken outside a transaction, which a wait ended by the limit
// would spoil; the session's own lock_timeout is as it was afterwards.
bool TravarNaSessao(Conexao& c, std::int32_t espaco, std::int32_t chave, std::chrono::milliseconds limite);
// Throws, inside a transaction, the refusal TravarNaSessao gives there.
void ExigirSessaoSemTransacao(Conexao& c);
// Gives back one take of a session lock this session holds.
void DestravarNaSessao(Conexao& c, std::int32_t espaco, std::int32_t chave);
// The same as a query for the caller to send (e.g. with Transacao::confirmar, right after a COMMIT).
void DefinirDestravarNaSessao(Consulta& q, std::int32_t espaco, std::int32_t chave);
// That query ran: the take is given back.
bool TravaDevolvida(const Consulta& q);
// Commits `t` and gives that take back right after the COMMIT, in its round trip; true when it was
// given back (a refused COMMIT throws as Transacao::confirmar does, and keeps the take).
bool ConfirmarEDestravarNaSessao(Transacao& t, Conexao& c, std::int32_t espaco, std::int32_t chave);

enum class DetentorTrava { Nenhum, EstaSessao, OutraSessao };
// Who holds the lock now (at session or transaction level), without taking it.
DetentorTrava DetentorDaTrava(Conexao& c, std::int32_t espaco, std::int32_t chave);

}  // namespace plat
