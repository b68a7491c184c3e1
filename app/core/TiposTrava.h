#pragma once
// The kinds of work that take advisory locks on the shared database, each in a lock space of its own.
// The numbers are shared by every terminal of a shop, so an existing one never changes meaning.
#include <Travas.h>

#include <cstdint>

enum class TipoTrava : std::int32_t {
    SorteioChave = 1,      // drawing the next max+1 key of a table within a company
    DespachoCozinha = 2,   // one kitchen-order dispatch run per company at a time
    ItemCaixa = 3,         // the next movement number of a cash register
    // Held at session level by the terminal whose dispatch run holds kitchen-order claims, keyed by
    // the claim's token (vendaitem.reserva_producao): free, the claim is stale.
    ReservaCozinha = 4,
    // Held at session level by the terminal printing the bills mobile devices asked for, keyed by the
    // claim's token (venda.reserva_prefechamento): free, the claim is stale.
    ReservaPrefechamento = 5,
    // Held at session level, key 0, by the terminal whose schema updater is running: one run at a
    // time on a database.
    AtualizacaoBanco = 6,
    // Held at session level, keyed by the company, by the terminal issuing an NFC-e of that company,
    // from drawing its number until the sale is written back: two terminals never take one number.
    EmissaoNFCe = 7,
    // Held at session level, keyed by the sale (ChaveTrava of the company and the sale), by the
    // terminal issuing that sale's CF-e, until its write-back commits: one CF-e per sale.
    EmissaoCFe = 8,
    // Held at session level, keyed by the sale (ChaveTrava of the company and the sale), by the
    // terminal whose closing of that sale may leave its records between two transactions (a fiscal
    // document issued after them), from before the records until the closing is completed or undone:
    // a live closing of an open sale whose lock is free was cut off, and another terminal may take
    // it over.
    FechamentoVenda = 9,
    // Held at session level, keyed by the sale (ChaveTrava of the company and the sale), by the
    // terminal issuing or cancelling that sale's ECF receipt, until its write-back commits: one
    // receipt per sale.
    EmissaoECF = 10,
};

inline void TravarNaTransacao(plat::Conexao& c, TipoTrava tipo, std::int32_t chave)
{
    plat::TravarNaTransacao(c, static_cast<std::int32_t>(tipo), chave);
}

inline bool TentarTravarNaTransacao(plat::Conexao& c, TipoTrava tipo, std::int32_t chave)
{
    return plat::TentarTravarNaTransacao(c, static_cast<std::int32_t>(tipo), chave);
}

inline bool TentarTravarNaSessao(plat::Conexao& c, TipoTrava tipo, std::int32_t chave)
{
    return plat::TentarTravarNaSessao(c, static_cast<std::int32_t>(tipo), chave);
}

inline bool TravarNaSessao(plat::Conexao& c, TipoTrava tipo, std::int32_t chave, std::chrono::milliseconds limite)
{
    return plat::TravarNaSessao(c, static_cast<std::int32_t>(tipo), chave, limite);
}

inline void DestravarNaSessao(plat::Conexao& c, TipoTrava tipo, std::int32_t chave)
{
    plat::DestravarNaSessao(c, static_cast<std::int32_t>(tipo), chave);
}

// A session lock taken for one piece of work and given back however the work ends (a failure to
// give it back on the way out is left to the session's end, which frees it).
class TTravaSessao {
public:
    TTravaSessao(plat::Conexao& c, TipoTrava tipo, std::int32_t chave) : m_c(c), m_tipo(tipo), m_chave(chave) {}
    TTravaSessao(const TTravaSessao&) = delete;
    TTravaSessao& operator=(const TTravaSessao&) = delete;
    ~TTravaSessao()
    {
        try {
            soltar();
        } catch (...) {
        }
    }
    bool tomar(std::chrono::milliseconds limite)
    {
        m_tomada = TravarNaSessao(m_c, m_tipo, m_chave, limite);
        return m_tomada;
    }
    // The take sent by the caller together with its own statements: `definirTentativa` makes `q` the
    // try (plat::DefinirTentativaNaSessao), and once `q` is open `aceitar` reads whether it took the
    // lock. When that round trip failed, `apurar` asks the server whether the try took it (for a
    // lock this session did not hold before), so that it is given back. Refused inside a
    // transaction, as tomar is, since a busy lock is then waited for with tomar.
    void definirTentativa(plat::Consulta& q) const
    {
        plat::ExigirSessaoSemTransacao(m_c);
        plat::DefinirTentativaNaSessao(q, static_cast<std::int32_t>(m_tipo), m_chave);
    }
    bool aceitar(const plat::Consulta& q)
    {
        m_tomada = plat::TravaTomada(q);
        return m_tomada;
    }
    void apurar()
    {
        m_tomada = plat::DetentorDaTrava(m_c, static_cast<std::int32_t>(m_tipo), m_chave) == plat::DetentorTrava::EstaSessao;
    }
    bool tomada() const { return m_tomada; }
    // Commits `t` and gives the lock back right after its COMMIT, in the same round trip; a refused
    // COMMIT throws and leaves the lock to soltar.
    void confirmarSoltando(plat::Transacao& t)
    {
        if (plat::ConfirmarEDestravarNaSessao(t, m_c, static_cast<std::int32_t>(m_tipo), m_chave))
            m_tomada = false;
    }
    void soltar()
    {
        if (m_tomada) {
            m_tomada = false;
            DestravarNaSessao(m_c, m_tipo, m_chave);
        }
    }

private:
    plat::Conexao& m_c;
    TipoTrava m_tipo;
    std::int32_t m_chave;
    bool m_tomada = false;
};

inline plat::DetentorTrava DetentorDaTrava(plat::Conexao& c, TipoTrava tipo, std::int32_t chave)
{
    return plat::DetentorDaTrava(c, static_cast<std::int32_t>(tipo), chave);
}
