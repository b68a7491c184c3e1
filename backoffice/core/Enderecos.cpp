/*
 * Matches postal codes and city names against the reference tables, and adds a postal code that a
 * saved address brings. Every postal code comparison rests on digits: DigitosCEP reduces the typed
 * text, and the shared SQL expression strips the stored column the same way. City names go through
 * one accent-free, upper-case expression applied to both column and term. The search by name tries
 * the whole text first and splits off a state only when that finds nothing. The look-ups open
 * their own query on the given connection or the main one, while GuardarCEP needs a connection
 * whose transaction the caller already controls.
 */
#include "Enderecos.h"

#include <RotinasBanco.h>
#include <Utilitarios.h>

#include <QRegularExpression>

using plat::Consulta;

namespace cadastro {

namespace {

// The code's digits as the look-ups and the index of `ceps` compare them.
const QString kDigitosCEP = QStringLiteral("regexp_replace(p.cep_002, '[^0-9]', '', 'g')");

// A name with its accents taken off and in capitals, the same over the column and over the term, so
// that both sides are compared alike whatever the server's locale (upper() then meets plain letters
// only).
QString semAcentos(const QString& expressao)
{
    // translate() replaces by position, so the two lists must stay the same length and in the same
    // order: a letter added to one needs its plain partner at the same place in the other. The
    // argument is an SQL expression, not a value, so typed text may only enter as a named
    // parameter inside it.
    return QStringLiteral("upper(translate(%1, 'áàâãäéèêëíìîïóòôõöúùûüçñÁÀÂÃÄÉÈÊËÍÌÎÏÓÒÔÕÖÚÙÛÜÇÑ', "
                          "'aaaaaeeeeiiiiooooouuuucnAAAAAEEEEIIIIOOOOOUUUUCN'))")
        .arg(expressao);
}

// The term for LIKE with its own wildcards made plain.
QString literalLike(const QString& termo)
{
    QString r = termo;
    // The backslash is doubled before the others; done last, it would also double the ones just
    // put before % and _. For example, "a_b" becomes "a\_b", which matches only a real underscore.
    r.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    r.replace(QLatin1Char('%'), QStringLiteral("\\%"));
    r.replace(QLatin1Char('_'), QStringLiteral("\\_"));
    return r;
}

// The left join keeps a city whose state is missing, with an empty state. Callers append their own
// "where", and cidadeDaLinha reads these columns by name, so both must change together.
const QString kCidadesComEstado = QStringLiteral("select c.cid_001, c.cid_002, e.est_003, c.cid_003 from cidades c "
                                                 "left join estados e on e.est_001 = c.est_001 ");

TCidadeEncontrada cidadeDaLinha(const Consulta& q)
{
    return {q.inteiro(QStringLiteral("cid_001")), q.texto(QStringLiteral("cid_002")), q.texto(QStringLiteral("est_003")),
            q.texto(QStringLiteral("cid_003"))};
}

// Up to two cities of exactly that name (and of that state, when one is given).
QList<TCidadeEncontrada> cidadesDeNome(const QString& nome, const QString& uf, plat::Conexao* c)
{
    Consulta q(plat::Conexao::ouPrincipal(c));
    // Two rows are enough to tell a single city from an ambiguous name, hence the limit. The
    // placeholder :uf exists only when a state is given, so it is bound under the same condition
    // below.
    q.definirSQL(kCidadesComEstado + QStringLiteral("where ") + semAcentos(QStringLiteral("c.cid_002")) + QStringLiteral(" = ")
                 + semAcentos(QStringLiteral("cast(:nome as text)"))
                 + (uf.isEmpty() ? QString() : QStringLiteral(" and upper(e.est_003) = upper(:uf)"))
                 + QStringLiteral(" order by e.est_003, c.cid_001 limit 2"));
    q.parametro(QStringLiteral("nome"), nome.simplified());
    if (!uf.isEmpty())
        q.parametro(QStringLiteral("uf"), uf);
    q.abrir();
    QList<TCidadeEncontrada> r;
    for (q.primeiro(); !q.fim(); q.proximo())
        r << cidadeDaLinha(q);
    return r;
}

// An empty list keeps the default Nenhuma. With several matches the city stays unset, so callers
// must test the result before using it.
TCidadePorNome resultado(const QList<TCidadeEncontrada>& achadas)
{
    TCidadePorNome r;
    if (achadas.size() == 1) {
        r.resultado = TCidadePorNome::Resultado::Uma;
        r.cidade = achadas.first();
    } else if (achadas.size() > 1) {
        r.resultado = TCidadePorNome::Resultado::Varias;
    }
    return r;
}

}  // namespace

// "12345-678" gives "12345678", while "1234-567" has seven digits and gives an empty text. Empty
// therefore means "not a complete code" to the functions here that call it.
QString DigitosCEP(const QString& cep)
{
    const QString digitos = ApenasDigitos(cep);
    return digitos.size() == 8 ? digitos : QString();
}

QString FormatarCEP(const QString& cep)
{
    const QString digitos = DigitosCEP(cep);
    return digitos.isEmpty() ? cep.trimmed() : digitos.left(5) + QLatin1Char('-') + digitos.mid(5);
}

// Blank text returns with achado false without running a query. The left joins keep a code whose
// city or state row is missing, leaving those names empty.
TEnderecoCEP BuscarCEP(const QString& cep, plat::Conexao* c)
{
    TEnderecoCEP r;
    if (cep.trimmed().isEmpty())
        return r;
    const QString digitos = DigitosCEP(cep);
    Consulta q(plat::Conexao::ouPrincipal(c));
    // With eight digits the column is compared stripped of punctuation; otherwise the trimmed text
    // must equal the stored text exactly. If several rows share the digits, the lowest cep_001
    // wins, so repeated look-ups agree.
    q.definirSQL(QStringLiteral("select p.cep_002, p.cep_004, p.cep_003, p.cid_001, c.cid_002, e.est_003 "
                                "from ceps p left join cidades c on c.cid_001 = p.cid_001 "
                                "left join estados e on e.est_001 = c.est_001 where ")
                 + (digitos.isEmpty() ? QStringLiteral("p.cep_002 = :cep") : kDigitosCEP + QStringLiteral(" = :cep"))
                 + QStringLiteral(" order by p.cep_001 limit 1"));
    q.parametro(QStringLiteral("cep"), digitos.isEmpty() ? cep.trimmed() : digitos);
    q.abrir();
    if (q.vazia())
        return r;
    r.achado = true;
    r.cep = q.texto(QStringLiteral("cep_002"));
    r.logradouro = q.texto(QStringLiteral("cep_004"));
    r.bairro = q.texto(QStringLiteral("cep_003"));
    r.id_cidade = q.inteiro(QStringLiteral("cid_001"));
    r.cidade = q.texto(QStringLiteral("cid_002"));
    r.uf = q.texto(QStringLiteral("est_003"));
    return r;
}

// An incomplete address is no error: the function returns false before taking any lock, and the
// caller's save can go on. It neither commits nor rolls back, so the new code stands or falls with
// the caller's transaction.
bool GuardarCEP(plat::Conexao& c, const TNovoCEP& novo)
{
    const QString digitos = DigitosCEP(novo.cep);
    if (digitos.isEmpty() || novo.logradouro.trimmed().isEmpty() || novo.id_cidade <= 0)
        return false;
    // The table's key lock is taken first: the look-up and the insert below are then one step for
    // every terminal, whichever punctuation each typed.
    const int chave = ProximoCodigo(c, QStringLiteral("ceps"), QStringLiteral("cep_001"), 1, QStringLiteral("1"));
    // The look-up gets the same connection, so it runs in the transaction that holds the lock
    // instead of on the main connection. When the code is found, the key drawn above goes unused.
    if (BuscarCEP(digitos, &c).achado)
        return false;
    Consulta q(&c);
    q.definirSQL(QStringLiteral("insert into ceps (cep_001, cep_002, cep_003, cep_004, cid_001) "
                                "values (:chave, :cep, :bairro, :logradouro, :cidade)"));
    q.parametro(QStringLiteral("chave"), chave);
    q.parametro(QStringLiteral("cep"), FormatarCEP(digitos));
    // An empty district is stored as null, not as an empty text. District and street are cut to
    // 125 characters.
    const QString bairro = novo.bairro.trimmed().left(125);
    q.parametro(QStringLiteral("bairro"), bairro.isEmpty() ? QVariant() : QVariant(bairro));
    q.parametro(QStringLiteral("logradouro"), novo.logradouro.trimmed().left(125));
    q.parametro(QStringLiteral("cidade"), novo.id_cidade);
    q.executar();
    return true;
}

QString SqlBuscaCEP()
{
    return QStringLiteral("select p.cep_002, p.cep_004, p.cep_003, c.cid_002, e.est_003, s.pai_002 from ceps p "
                          "left join cidades c on c.cid_001 = p.cid_001 left join estados e on e.est_001 = c.est_001 "
                          "left join paises s on s.pai_001 = e.pai_001");
}

// The condition names the table by the alias p, so it only fits a query that calls `ceps` that
// way, as SqlBuscaCEP and ExisteCEPParaBusca do. Typing "123-4" gives a condition ending in like
// '1234%'; no digits gives no condition.
QString FiltroBuscaCEP(const QString& digitado)
{
    // Digits only reach the text, so what was typed cannot change the statement.
    const QString digitos = ApenasDigitos(digitado).left(8);
    if (digitos.isEmpty())
        return {};
    return kDigitosCEP + QStringLiteral(" like '") + digitos + QStringLiteral("%'");
}

bool ExisteCEPParaBusca(const QString& digitado, plat::Conexao* c)
{
    const QString filtro = FiltroBuscaCEP(digitado);
    Consulta q(plat::Conexao::ouPrincipal(c));
    // Without digits the condition becomes "true", and the question is then whether `ceps` has a
    // row at all.
    q.definirSQL(QStringLiteral("select exists (select 1 from ceps p where %1)")
                     .arg(filtro.isEmpty() ? QStringLiteral("true") : filtro));
    q.abrir();
    return q.logico(q.nomeCampo(0));
}

// Uses the same digit test as FiltroBuscaCEP, so the wording fits the search: without digits the
// whole table was empty, otherwise only that beginning was not found.
QString MensagemCEPNaoEncontrado(const QString& digitado)
{
    const QString digitos = ApenasDigitos(digitado).left(8);
    return (digitos.isEmpty() ? QStringLiteral("Nenhum CEP cadastrado.")
                              : QStringLiteral("Nenhum CEP encontrado começando com %1.").arg(digitado.trimmed()))
        + QStringLiteral("\r\nPreencha o endereço e a cidade: ao gravar, o CEP fica guardado para os próximos "
                         "cadastros.");
}

TCidade BuscarCidade(int id_cidade, plat::Conexao* c)
{
    TCidade r;
    Consulta q(plat::Conexao::ouPrincipal(c));
    q.definirSQL(QStringLiteral("select c.cid_002, c.cid_003, e.est_003, s.pai_002 from cidades c "
                                "left join estados e on e.est_001 = c.est_001 "
                                "left join paises s on s.pai_001 = e.pai_001 where c.cid_001 = :id"));
    q.parametro(QStringLiteral("id"), id_cidade);
    q.abrir();
    if (q.vazia())
        return r;
    r.achada = true;
    r.nome = q.texto(QStringLiteral("cid_002"));
    r.uf = q.texto(QStringLiteral("est_003"));
    r.pais = q.texto(QStringLiteral("pai_002"));
    r.ibge = q.texto(QStringLiteral("cid_003"));
    return r;
}

// CidadePorNome can read this form back, since it accepts a trailing " - UF".
QString TCidadeEncontrada::rotulo() const
{
    return uf.isEmpty() ? nome : nome + QStringLiteral(" - ") + uf;
}

QList<TCidadeEncontrada> ProcurarCidades(const QString& termo, int limite, plat::Conexao* c)
{
    const QString t = termo.simplified();
    if (t.size() < 2)
        return {};
    const QString nome = semAcentos(QStringLiteral("c.cid_002"));
    const QString procurado = semAcentos(QStringLiteral("cast(:termo as text)"));
    Consulta q(plat::Conexao::ouPrincipal(c));
    // Both arguments are filled in one call, so text inside one is not searched for place markers.
    // The C++ '\\' reaches the server as a single backslash, the escape character literalLike
    // uses. For "santa rosa", "Santa Rosa" ranks 0, "Santa Rosa de Lima" 1 and "Nova Santa Rosa"
    // 2.
    q.definirSQL(kCidadesComEstado + QStringLiteral("where %1 like '%' || %2 || '%' escape '\\' "
                                                    "order by case when %1 = %2 then 0 "
                                                    "when %1 like %2 || '%' escape '\\' then 1 else 2 end, "
                                                    "%1, e.est_003 limit :limite")
                                         .arg(nome, procurado));
    q.parametro(QStringLiteral("termo"), literalLike(t));
    // A limit of zero or less is raised to one row.
    q.parametro(QStringLiteral("limite"), qMax(1, limite));
    q.abrir();
    QList<TCidadeEncontrada> r;
    for (q.primeiro(); !q.fim(); q.proximo())
        r << cidadeDaLinha(q);
    return r;
}

TCidadePorNome CidadePorNome(const QString& texto, plat::Conexao* c)
{
    const QString t = texto.simplified();
    if (t.isEmpty())
        return {};
    // A match on the whole text settles the answer, even when it is ambiguous; the state is split
    // off only when no city bears the full text as its name.
    const QList<TCidadeEncontrada> inteiro = cidadesDeNome(t, QString(), c);
    if (!inteiro.isEmpty())
        return resultado(inteiro);
    // "Name - UF", "Name/UF", "Name (UF)": only a state that exists with a city of that name counts,
    // so a name that itself ends in two letters is never cut.
    static const QRegularExpression comEstado(QStringLiteral("^(.+?)\\s*(?:-|/|\\()\\s*([A-Za-z]{2})\\)?$"));
    // "São Paulo (SP)" yields "São Paulo" and "SP". Text without a separator and two final letters
    // does not match and gives Nenhuma.
    const QRegularExpressionMatch m = comEstado.match(t);
    if (!m.hasMatch())
        return {};
    return resultado(cidadesDeNome(m.captured(1), m.captured(2), c));
}

QString MensagemCidadeAmbigua(const QString& texto)
{
    return QStringLiteral("Há mais de uma cidade com o nome %1. Escolha na lista a cidade com o seu estado.")
        .arg(texto.simplified());
}

}  // namespace cadastro
