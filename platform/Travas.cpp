#include "Travas.h"

#include "Sql.h"

namespace plat {

std::int32_t ChaveTrava(const QString& texto, std::int32_t numero)
{
    // FNV-1a over the lower-cased UTF-8 text and the number's bytes.
    std::uint32_t h = 2166136261u;
    auto misturar = [&h](unsigned char b) {
        h ^= b;
        h *= 16777619u;
    };
    for (char c : texto.toLower().toUtf8())
        misturar(static_cast<unsigned char>(c));
    for (int i = 0; i < 4; ++i)
        misturar(static_cast<unsigned char>((static_cast<std::uint32_t>(numero) >> (8 * i)) & 0xff));
    return static_cast<std::int32_t>(h);
}

namespace {
void exigirTransacao(Conexao& c)
{
    if (!c.emTransacao())
        throw Erro(QStringLiteral("Uma trava do banco de dados só pode ser tomada dentro de uma transação."));
}
}  // namespace

namespace {
// One advisory-lock function of the server on the two keys, its answer in "ok" where it gives one.
void definirChamada(Consulta& q, const char* funcao, std::int32_t espaco, std::int32_t chave)
{
    q.definirSQL(QStringLiteral("select coalesce(%1(:espaco, :chave)::text, '') = 'true' as ok")
                     .arg(QLatin1String(funcao)));
    q.parametro(QStringLiteral("espaco"), espaco);
    q.parametro(QStringLiteral("chave"), chave);
}

bool chamarTrava(Conexao& c, const char* funcao, std::int32_t espaco, std::int32_t chave)
{
    Consulta q(&c);
    definirChamada(q, funcao, espaco, chave);
    q.abrir();
    return q.logico(QStringLiteral("ok"));
}
}  // namespace

void DefinirTentativaNaSessao(Consulta& q, std::int32_t espaco, std::int32_t chave)
{
    definirChamada(q, "pg_try_advisory_lock", espaco, chave);
    // Sent with every issue of a caller: parsed once a session.
    q.reutilizarPlano();
}

bool TravaTomada(const Consulta& q)
{
    return q.ativa() && !q.vazia() && q.logico(QStringLiteral("ok"));
}

void TravarNaTransacao(Conexao& c, std::int32_t espaco, std::int32_t chave)
{
    exigirTransacao(c);
    chamarTrava(c, "pg_advisory_xact_lock", espaco, chave);
}

bool TentarTravarNaTransacao(Conexao& c, std::int32_t espaco, std::int32_t chave)
{
    exigirTransacao(c);
    return chamarTrava(c, "pg_try_advisory_xact_lock", espaco, chave);
}

bool TentarTravarNaSessao(Conexao& c, std::int32_t espaco, std::int32_t chave)
{
    return chamarTrava(c, "pg_try_advisory_lock", espaco, chave);
}

void ExigirSessaoSemTransacao(Conexao& c)
{
    if (c.emTransacao())
        throw Erro(QStringLiteral("Uma trava de sessão com espera não pode ser tomada dentro de uma transação."));
}

bool TravarNaSessao(Conexao& c, std::int32_t espaco, std::int32_t chave, std::chrono::milliseconds limite)
{
    ExigirSessaoSemTransacao(c);
    // A lock that is free is taken at once, in one round trip. The server grants it only when no
    // other session holds it or waits for it, as it would the waiting form.
    if (TentarTravarNaSessao(c, espaco, chave))
        return true;
    if (limite.count() <= 0)
        return false;
    // The server times the wait, so a lock given back meanwhile is taken at once.
    auto definirEspera = [&c](const QString& valor) {
        Consulta q(&c);
        q.definirSQL(QStringLiteral("select set_config('lock_timeout', :valor, false) as v"));
        q.parametro(QStringLiteral("valor"), valor);
        q.abrir();
    };
    Consulta anterior(&c);
    anterior.definirSQL(QStringLiteral("select current_setting('lock_timeout') as v"));
    anterior.abrir();
    const QString espera = anterior.texto(QStringLiteral("v"));
    definirEspera(QString::number(limite.count()) + QStringLiteral("ms"));
    bool tomada = true;
    try {
        chamarTrava(c, "pg_advisory_lock", espaco, chave);
    } catch (const ErroBanco& e) {
        if (!e.registroTravado()) {
            definirEspera(espera);
            throw;
        }
        tomada = false;
    }
    definirEspera(espera);
    return tomada;
}

void DestravarNaSessao(Conexao& c, std::int32_t espaco, std::int32_t chave)
{
    chamarTrava(c, "pg_advisory_unlock", espaco, chave);
}

void DefinirDestravarNaSessao(Consulta& q, std::int32_t espaco, std::int32_t chave)
{
    definirChamada(q, "pg_advisory_unlock", espaco, chave);
}

bool TravaDevolvida(const Consulta& q)
{
    return q.ativa();
}

bool ConfirmarEDestravarNaSessao(Transacao& t, Conexao& c, std::int32_t espaco, std::int32_t chave)
{
    Consulta solta(&c);
    DefinirDestravarNaSessao(solta, espaco, chave);
    t.confirmar(solta);
    return TravaDevolvida(solta);
}

DetentorTrava DetentorDaTrava(Conexao& c, std::int32_t espaco, std::int32_t chave)
{
    // The two-key form is listed with objsubid 2 and its keys as oids (a negative key wraps round).
    Consulta q(&c);
    q.definirSQL(QStringLiteral(
        "select coalesce(bool_or(pid = pg_backend_pid()), false) as esta, "
        "       coalesce(bool_or(pid <> pg_backend_pid()), false) as outra "
        "  from pg_locks "
        " where locktype = 'advisory' and granted and objsubid = 2 "
        "   and database = (select oid from pg_database where datname = current_database()) "
        "   and classid = cast(cast(:espaco as integer) as oid) and objid = cast(cast(:chave as integer) as oid)"));
    q.parametro(QStringLiteral("espaco"), espaco);
    q.parametro(QStringLiteral("chave"), chave);
    q.abrir();
    if (q.logico(QStringLiteral("outra")))
        return DetentorTrava::OutraSessao;
    return q.logico(QStringLiteral("esta")) ? DetentorTrava::EstaSessao : DetentorTrava::Nenhum;
}

}  // namespace plat
