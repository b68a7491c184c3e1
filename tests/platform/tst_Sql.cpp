// The query layer on a real PostgreSQL database: parameter numbering, binding and reading of every
// kind of value, transactions, the editable record and the advisory locks.
#include <Abortar.h>
#include <BancoTeste.h>
#include <Decimal.h>
#include <Sql.h>
#include <Travas.h>

#include <QCryptographicHash>
#include <QDate>
#include <QDateTime>
#include <QTime>
#include <QVariant>
#include <gtest/gtest.h>

#include <ctime>
#include <optional>
#include <vector>

using plat::Conexao;
using plat::Consulta;
using plat::Decimal;
using plat::ErroBanco;
using plat::RegistroEditavel;
using plat::Transacao;
using testsupport::BancoTeste;
using Estado = plat::RegistroEditavel::Estado;

namespace {

// The tables below keep their texts as char arrays. Reading them as UTF-8 makes "ação" four
// characters and not its six bytes.
QString Q(const char* s)
{
    return QString::fromUtf8(s);
}

// Parses an expected number from text, so it never passes through a double. A mistyped literal is
// reported here instead of being compared as some other value.
Decimal D(const char* texto)
{
    bool ok = false;
    const Decimal d = Decimal::deTexto(Q(texto), &ok);
    EXPECT_TRUE(ok) << texto;
    return d;
}

// Wraps a Decimal as its own type inside the QVariant, so it reaches the parameter binding without
// becoming a double or a text.
QVariant V(const Decimal& d)
{
    return QVariant::fromValue(d);
}

// The first column of the first row, as text, read on the given connection.
QString valorEm(Conexao& c, const QString& sql)
{
    // Bound to the connection passed in, which lets a test look at the same table from a second
    // session.
    Consulta q(&c);
    q.definirSQL(sql);
    q.abrir();
    // No row gives an empty QString instead of a read past the end.
    return q.vazia() ? QString() : plat::VariantTexto(q.valor(0));
}

// The table name is pasted into the statement, so callers pass fixed names. A failing query throws
// before toInt, so 0 means an empty table.
int contar(Conexao& c, const QString& tabela)
{
    return valorEm(c, QStringLiteral("select count(*) from ") + tabela).toInt();
}

// A parent table and a child whose reference is checked only at the commit.
void criarPaiEFilho(BancoTeste& banco)
{
    // With "initially deferred" the server accepts a child without a parent and raises 23503 only
    // at the COMMIT. This is how the tests obtain a commit that fails by itself.
    banco.executar(QStringLiteral("create table pai (id integer primary key)"));
    banco.executar(QStringLiteral("create table filho (id integer references pai deferrable initially deferred)"));
}

// The SQLSTATE of the error the action throws, or nothing when it throws none.
template <typename F>
std::optional<QString> codigoDoErro(F&& acao)
{
    // Only ErroBanco is caught; any other exception passes through and fails the test. An empty
    // result equals no code, so a missing error cannot be mistaken for the expected one.
    try {
        acao();
    } catch (const ErroBanco& e) {
        return e.codigo();
    }
    return std::nullopt;
}

// Runs a test in a local time zone far from UTC, so that a shift through the client's zone shows.
class FusoHorario {
public:
    // The initialisers store the old setting before the body overwrites it. Tests declare this
    // object before the database, so the database objects are destroyed while the changed zone
    // still holds.
    explicit FusoHorario(const char* tz) : m_tinha(qEnvironmentVariableIsSet("TZ")), m_antigo(qgetenv("TZ"))
    {
        qputenv("TZ", tz);
        // Makes the C library take up the new TZ now, since localtime_r is not bound to look at
        // the variable by itself.
        tzset();
    }
    // Puts the zone back, with a second tzset so that later tests in this process do not go on in
    // the changed one.
    ~FusoHorario()
    {
        if (m_tinha)
            qputenv("TZ", m_antigo);
        else
            qunsetenv("TZ");
        tzset();
    }

private:
    bool m_tinha;
    QByteArray m_antigo;
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// SepararParametros

TEST(SqlSepararParametros, NumeraPelaPrimeiraAparicaoEPulaTextoQueNaoEParametro)
{
    // "nomes" lists the distinct names in order of first appearance, and "ocorrencias" has one
    // index into it for each "?" in the text. For "select :a, :b, :a" the names are a and b and
    // the occurrences 0, 1, 0.
    struct Caso {
        const char* entrada;
        const char* sql;
        QStringList nomes;
        QList<int> ocorrencias;
    };
    // These are C++ literals, so "\\" is one backslash: the entry "select 'a\\', :b" reaches the
    // splitter as 'a\', :b, whose literal ends at the quote. With the E prefix the same \'
    // continues the literal. A name cannot start with a digit, which is what leaves "[1:2]" and
    // ":1" alone.
    const std::vector<Caso> casos = {
        {"select 1", "select 1", {}, {}},
        {"select :a, :b, :a", "select ?, ?, ?", {"a", "b"}, {0, 1, 0}},
        // One parameter however it is written; the first spelling is kept.
        {"where emp_001 = :Emp and x = :id_caixa or y = :EMP", "where emp_001 = ? and x = ? or y = ?",
         {"Emp", "id_caixa"}, {0, 1, 0}},
        {":a1+:_b2*:ação", "?+?*?", {"a1", "_b2", "ação"}, {0, 1, 2}},
        {"(:x)", "(?)", {"x"}, {0}},
        // Literals, with '' inside and a ':x' in them.
        {"select 'it''s :x', :y", "select 'it''s :x', ?", {"y"}, {0}},
        {"select '', ':x''', :y", "select '', ':x''', ?", {"y"}, {0}},
        // A standard literal ends at its quote even after a backslash.
        {"select 'a\\', :b", "select 'a\\', ?", {"b"}, {0}},
        // Backslash escapes only with the E prefix, either case.
        {"select E'\\'' || :a || E'\\\\', :b", "select E'\\'' || ? || E'\\\\', ?", {"a", "b"}, {0, 1}},
        {"select e'\\':x', :b", "select e'\\':x', ?", {"b"}, {0}},
        {"select E'\\\\' || ':z', :b", "select E'\\\\' || ':z', ?", {"b"}, {0}},
        // Quoted identifiers.
        {"select \"quoted:ident\", \"a\"\":b\" from t where c = :c", "select \"quoted:ident\", \"a\"\":b\" from t where c = ?",
         {"c"}, {0}},
        // Comments, nested block comments included.
        {"select 1 -- note :x, it's\n, :a", "select 1 -- note :x, it's\n, ?", {"a"}, {0}},
        {"select /* a /* nested :x */ still :y */ :a", "select /* a /* nested :x */ still :y */ ?", {"a"}, {0}},
        {"select :a -- :b", "select ? -- :b", {"a"}, {0}},
        // Dollar quotes, with and without a tag; a tag may hold digits after its first character.
        {"select $$ :x ' $$, :a", "select $$ :x ' $$, ?", {"a"}, {0}},
        {"select $tag$ it's :y $x$ $tag$, :a", "select $tag$ it's :y $x$ $tag$, ?", {"a"}, {0}},
        {"select $a1$ :x $a1$, :a", "select $a1$ :x $a1$, ?", {"a"}, {0}},
        // "$1" is a positional marker, not a dollar quote.
        {"select $1, :a, $2", "select $1, ?, $2", {"a"}, {0}},
        // Casts, named-argument arrows, array slices.
        {"select x::int, :a::numeric(15,2)", "select x::int, ?::numeric(15,2)", {"a"}, {0}},
        {"select f(x := 1, y => :v)", "select f(x := 1, y => ?)", {"v"}, {0}},
        {"select a[1:2], :a", "select a[1:2], ?", {"a"}, {0}},
        // Unterminated text runs to the end and holds no parameter.
        {"select ':x", "select ':x", {}, {}},
        {"select /* :x", "select /* :x", {}, {}},
        {"select : a, :1", "select : a, :1", {}, {}},
    };
    for (const Caso& c : casos) {
        // The cases share the same assertion lines, so the trace is what tells which input failed.
        SCOPED_TRACE(c.entrada);
        const plat::SqlComParametros r = plat::SepararParametros(Q(c.entrada));
        EXPECT_EQ(r.sql, Q(c.sql));
        EXPECT_EQ(r.nomes, c.nomes);
        EXPECT_EQ(r.ocorrencias, c.ocorrencias);
    }
}

// Table and column names cannot be bound as parameters and have to go into the statement's text,
// so just a narrow form is let through. EhIdentificadorSimples answers yes or no, while
// IdentificadorSQL returns the quoted name or throws.
TEST(SqlIdentificador, SoNomesSimplesSaoAceitos)
{
    struct Caso {
        const char* nome;
        const char* citado;  // nullptr: refused
    };
    // "Emp_001" becomes "emp_001" before quoting, as PostgreSQL does with an unquoted name, so
    // quoting does not point to another table. PostgreSQL cuts names after 63 bytes; a name of 64
    // is refused instead. A pattern ending in "$" would accept "empresas\n", so the check has to
    // hold to the very end.
    const std::vector<Caso> casos = {
        {"empresas", "\"empresas\""},
        {"Emp_001", "\"emp_001\""},
        {"_x9", "\"_x9\""},
        {"user", "\"user\""},  // a reserved word is fine once quoted
        {"", nullptr},
        {"1abc", nullptr},
        {"a b", nullptr},
        {"a.b", nullptr},
        {"a\"b", nullptr},
        {"t; drop table t", nullptr},
        {"empresas\n", nullptr},
        {"\nempresas", nullptr},
        {"ação", nullptr},
        {"a123456789012345678901234567890123456789012345678901234567890123", nullptr},  // 64 characters
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        EXPECT_EQ(plat::EhIdentificadorSimples(Q(c.nome)), c.citado != nullptr);
        if (c.citado)
            EXPECT_EQ(plat::IdentificadorSQL(Q(c.nome)), Q(c.citado));
        else
            EXPECT_THROW(plat::IdentificadorSQL(Q(c.nome)), plat::Erro);
    }
}

// ---------------------------------------------------------------------------------------------
// Consulta

TEST(SqlConsulta, NumericoLidoExatamente)
{
    // Must come before the queries: a Consulta built without a connection works on the one set up
    // here. It is also destroyed after them.
    BancoTeste banco;
    Consulta q;
    // Values a double would spoil: "longo" has 36 digits, more than twice what a double holds, and
    // 0.1 + 0.2 in doubles is not 0.3.
    q.definirSQL(QStringLiteral("select 12345678901234.56::numeric(16,2) as grande, 0.1 + 0.2 as soma,"
                                " 123456789012345678.123456789012345678 as longo, -0.005::numeric as pequeno,"
                                " :p::numeric(15,2) * 3 as triplo, null::numeric as nada"));
    q.parametro(QStringLiteral("p"), V(D("3333333333333.33")));
    q.abrir();
    ASSERT_EQ(q.quantidade(), 1);
    EXPECT_EQ(q.decimal(QStringLiteral("grande")), D("12345678901234.56"));
    EXPECT_EQ(q.decimal(QStringLiteral("grande")).paraTexto(), QStringLiteral("12345678901234.56"));
    EXPECT_EQ(q.decimal(QStringLiteral("soma")), D("0.3"));
    EXPECT_EQ(q.decimal(QStringLiteral("longo")).paraTexto(), QStringLiteral("123456789012345678.123456789012345678"));
    EXPECT_EQ(q.decimal(QStringLiteral("pequeno")), D("-0.005"));
    // 3333333333333.33 * 3 is 9999999999999.99 to the last cent, so the bound parameter reached
    // the server exactly.
    EXPECT_EQ(q.decimal(QStringLiteral("triplo")), D("9999999999999.99"));
    EXPECT_TRUE(q.nulo(QStringLiteral("nada")));
    // A NULL reads as the default Decimal, so a caller who must tell it from zero has to ask nulo
    // first.
    EXPECT_EQ(q.decimal(QStringLiteral("nada")), Decimal());
    // Reading as an integer drops the fraction: 12345678901234.56 gives ...234, where rounding
    // would give ...235.
    EXPECT_EQ(q.inteiroLongo(QStringLiteral("grande")), 12345678901234LL);
    EXPECT_EQ(q.inteiroLongo(QStringLiteral("nada")), 0);
}

// Writes one value of each kind through a parameter, checks it as the server prints it, and then
// reads it back through the typed accessors.
TEST(SqlConsulta, ValoresGravadosVoltamIguaisSemDeslocamentoDeFuso)
{
    const FusoHorario fuso("BRT3");  // three hours west of UTC, no summer time
    BancoTeste banco;
    banco.executar(QStringLiteral("create table valores (id integer primary key, d numeric(15,2), dt date, hr time,"
                                  " ts timestamp, b boolean, tx text, n integer, g bigint)"));
    const QDateTime momento(QDate(2024, 2, 29), QTime(23, 59, 58, 123));
    // Without this check the test could run in UTC, where a shift of zero hours would pass
    // unnoticed.
    ASSERT_EQ(momento.offsetFromUtc(), -3 * 3600) << "the local zone was not changed for the test";
    const QString perigoso = Q("x'); drop table valores; --");
    struct Caso {
        const char* coluna;
        QVariant valor;
        const char* noServidor;  // the value as the server prints it (::text)
    };
    // The server's own text is compared because a shift made when writing and undone when reading
    // would look right from here. 00:30:05 would land on another day if moved three hours west,
    // and 9007199254740993 is 2^53 + 1, the first positive integer a double cannot hold.
    const std::vector<Caso> casos = {
        {"d", V(D("-1234567890123.45")), "-1234567890123.45"},
        {"dt", QDate(2024, 2, 29), "2024-02-29"},
        {"hr", QTime(0, 30, 5, 250), "00:30:05.25"},
        {"ts", momento, "2024-02-29 23:59:58.123"},
        {"b", true, "true"},
        {"tx", perigoso, "x'); drop table valores; --"},
        {"tx", Q("a\\'b ? :nome $$ ação €\t\n"), "a\\'b ? :nome $$ ação €\t\n"},
        {"n", -7, "-7"},
        {"g", qlonglong(9007199254740993LL), "9007199254740993"},
    };
    int id = 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.coluna);
        ++id;
        Consulta ins;
        // Only the column name is pasted in, from the table above; the value itself is bound.
        ins.definirSQL(QStringLiteral("insert into valores (id, %1) values (:id, :v)").arg(Q(c.coluna)));
        ins.parametro(QStringLiteral("id"), id);
        ins.parametro(QStringLiteral("v"), c.valor);
        ASSERT_EQ(ins.executar(), 1);
        EXPECT_EQ(banco.valor(QStringLiteral("select %1::text from valores where id = %2").arg(Q(c.coluna)).arg(id)),
                  Q(c.noServidor));
    }
    // The table still exists and holds one row for each case, so the text with "drop table" was
    // stored as data.
    EXPECT_EQ(contar(banco.conexao(), QStringLiteral("valores")), int(casos.size()));

    Consulta q;
    q.definirSQL(QStringLiteral("select * from valores where id = :id"));
    // Rebinds the same query and opens it again. Row ids follow the order of the cases from 1, so
    // a case inserted in the middle shifts the numbers used below.
    auto linha = [&q](int i) {
        q.parametro(QStringLiteral("id"), i);
        q.abrir();
        EXPECT_EQ(q.quantidade(), 1);
    };
    linha(1);
    EXPECT_EQ(q.decimal(QStringLiteral("d")), D("-1234567890123.45"));
    linha(2);
    EXPECT_EQ(q.data(QStringLiteral("dt")), QDate(2024, 2, 29));
    linha(3);
    EXPECT_EQ(q.hora(QStringLiteral("hr")), QTime(0, 30, 5, 250));
    linha(4);
    EXPECT_EQ(q.dataHora(QStringLiteral("ts")), momento);
    EXPECT_EQ(q.dataHora(QStringLiteral("ts")).toString(QStringLiteral("dd/MM/yyyy HH:mm:ss.zzz")),
              QStringLiteral("29/02/2024 23:59:58.123"));
    // The date and time accessors also work on a timestamp and return its two halves.
    EXPECT_EQ(q.data(QStringLiteral("ts")), QDate(2024, 2, 29));
    EXPECT_EQ(q.hora(QStringLiteral("ts")), QTime(23, 59, 58, 123));
    EXPECT_EQ(q.valor(QStringLiteral("ts")).toDateTime(), momento);
    linha(5);
    EXPECT_TRUE(q.logico(QStringLiteral("b")));
    linha(6);
    EXPECT_EQ(q.texto(QStringLiteral("tx")), perigoso);
    linha(7);
    EXPECT_EQ(q.texto(QStringLiteral("tx")), Q("a\\'b ? :nome $$ ação €\t\n"));
    linha(8);
    EXPECT_EQ(q.inteiro(QStringLiteral("n")), -7);
    linha(9);
    EXPECT_EQ(q.inteiroLongo(QStringLiteral("g")), 9007199254740993LL);

    // A timestamp written back as read keeps its wall-clock time.
    linha(4);
    Consulta upd;
    upd.definirSQL(QStringLiteral("update valores set ts = :ts where id = 4"));
    // The QVariant is passed on just as valor returned it, with no conversion in between, so a
    // zone shift added by either direction would show in the server's text.
    upd.parametro(QStringLiteral("ts"), q.valor(QStringLiteral("ts")));
    ASSERT_EQ(upd.executar(), 1);
    EXPECT_EQ(banco.valor(QStringLiteral("select ts::text from valores where id = 4")), QStringLiteral("2024-02-29 23:59:58.123"));
}

// A value is data whatever it holds and whatever the session makes of backslashes: it never reaches
// the server inside the statement's text.
TEST(SqlConsulta, ValorComBarraEAspasEGravadoComoDigitadoComQualquerPadraoDeTexto)
{
    BancoTeste banco;
    banco.executar(QStringLiteral("create table notas (id integer primary key, tx text)"));
    // With backslash escapes on, doubling the quote is not enough: \'' reads as an escaped quote
    // followed by the closing one, and the rest would run as SQL. With them off the backslash is
    // an ordinary character. The test therefore runs under both settings.
    const QString perigoso = Q("\\'); create table x(); --");
    int id = 0;
    for (const char* padrao : {"off", "on"}) {
        SCOPED_TRACE(padrao);
        banco.executar(QStringLiteral("set standard_conforming_strings = %1").arg(Q(padrao)));
        // Confirms that the setting took hold in this session, which is the one the inserts use.
        ASSERT_EQ(banco.valor(QStringLiteral("show standard_conforming_strings")), Q(padrao));
        ++id;
        Consulta ins;
        ins.definirSQL(QStringLiteral("insert into notas (id, tx) values (:id, :tx)"));
        ins.parametro(QStringLiteral("id"), id);
        ins.parametro(QStringLiteral("tx"), perigoso);
        EXPECT_EQ(ins.executar(), 1);
        // Compared on the server with the value bound again: equal only to the text as typed.
        Consulta q;
        q.definirSQL(QStringLiteral("select tx, length(tx) as n from notas where id = :id and tx = :tx"));
        q.parametro(QStringLiteral("id"), id);
        q.parametro(QStringLiteral("tx"), perigoso);
        q.abrir();
        ASSERT_EQ(q.quantidade(), 1);
        EXPECT_EQ(q.texto(QStringLiteral("tx")), perigoso);
        // The text is plain ASCII, so the UTF-16 units counted by size() equal the characters
        // counted by the server.
        EXPECT_EQ(q.inteiro(QStringLiteral("n")), perigoso.size());
        // to_regclass gives NULL when there is no such table, so "nenhuma" shows that the embedded
        // "create table x" did not run.
        EXPECT_EQ(banco.valor(QStringLiteral("select coalesce(to_regclass('x')::text, 'nenhuma')")), QStringLiteral("nenhuma"));
    }
    EXPECT_EQ(contar(banco.conexao(), QStringLiteral("notas")), 2);
    // Nothing is left prepared on the server by the statements with values.
    EXPECT_EQ(banco.valor(QStringLiteral("select count(*) from pg_prepared_statements")), QStringLiteral("0"));
}

// The program's connections read backslashes in literals as the standard says, whatever the
// database's default.
TEST(SqlConexao, PadraoDeTextoFixadoAoConectar)
{
    BancoTeste banco;
    // A database default applies only to sessions started afterwards, hence the new connection on
    // the next line.
    banco.executar(QStringLiteral("alter database \"%1\" set standard_conforming_strings = off").arg(banco.nome()));
    auto outra = banco.novaConexao(QStringLiteral("outra_padrao_texto"));
    // The source "client" means the value came with the connection's startup options; a SET sent
    // later would show as "session". The option therefore holds from the first statement on and
    // overrides the database's default.
    EXPECT_EQ(valorEm(*outra, QStringLiteral("select setting || '/' || source from pg_settings "
                                             "where name = 'standard_conforming_strings'")),
              QStringLiteral("on/client"));
    // With escapes on, \b inside the literal would read as a backspace.
    EXPECT_EQ(valorEm(*outra, QStringLiteral("select 'a\\b'")), QStringLiteral("a\\b"));
}

// Each column type reads as Qt's driver read it, so callers see the same values (a time with time
// zone, which it could not read, gives its wall-clock time); a NULL carries the column's type.
TEST(SqlConsulta, TiposDasColunasLidosComoODriverDoQt)
{
    const FusoHorario fuso("BRT3");
    BancoTeste banco;
    // A session zone with minutes in its offset: a moment with time zone must keep its instant.
    banco.executar(QStringLiteral("set timezone = 'Asia/Kolkata'"));
    // The same instant appears twice in the table: 23:59:58.123 at -03 is 02:59:58.123 UTC on 1
    // March, which is 08:29:58.123 at +05:30. Both must read as this local time.
    const QDateTime momento(QDate(2024, 2, 29), QTime(23, 59, 58, 123));
    struct Caso {
        const char* expressao;
        QMetaType::Type tipo;
        QVariant esperado;  // null: a null of the type
    };
    // A numeric comes as text to keep its digits, while a NULL numeric carries Double. The time
    // .1235 rounds to 124 ms, but 23:59:59.9996 stops at 999 ms instead of turning into midnight.
    // A float4 of 0.1 must equal the double 0.1 and not the widened single-precision value.
    const std::vector<Caso> casos = {
        {"true", QMetaType::Bool, true},
        {"false", QMetaType::Bool, false},
        {"(-32768)::int2", QMetaType::Int, -32768},
        {"2147483647", QMetaType::Int, 2147483647},
        {"(-9223372036854775807)::int8", QMetaType::LongLong, qlonglong(-9223372036854775807LL)},
        {"1.5::float8", QMetaType::Double, 1.5},
        {"'0.1'::float4", QMetaType::Double, 0.1},
        {"'12.30'::numeric(15,2)", QMetaType::QString, QStringLiteral("12.30")},
        {"'-0.000000000000000001'::numeric", QMetaType::QString, QStringLiteral("-0.000000000000000001")},
        {"'2024-02-29'::date", QMetaType::QDate, QDate(2024, 2, 29)},
        {"'infinity'::date", QMetaType::QDate, QDate()},
        {"'00:30:05.25'::time", QMetaType::QTime, QTime(0, 30, 5, 250)},
        {"'10:00:00.1235'::time", QMetaType::QTime, QTime(10, 0, 0, 124)},
        {"'23:59:59.9996'::time", QMetaType::QTime, QTime(23, 59, 59, 999)},
        {"'12:00:01.5+03'::timetz", QMetaType::QTime, QTime(12, 0, 1, 500)},
        {"'2024-02-29 23:59:58.123'::timestamp", QMetaType::QDateTime, momento},
        {"'2024-02-29 23:59:58.123-03'::timestamptz", QMetaType::QDateTime, momento},
        {"'2024-03-01 08:29:58.123+05:30'::timestamptz", QMetaType::QDateTime, momento},
        {"'infinity'::timestamp", QMetaType::QDateTime, QDateTime()},
        {"'\\x00ff5c27'::bytea", QMetaType::QByteArray, QByteArray("\x00\xff\\'", 4)},
        {"'abc'::char(5)", QMetaType::QString, QStringLiteral("abc  ")},
        {"'ação €'::varchar(10)", QMetaType::QString, Q("ação €")},
        {"'{1,2}'::int[]", QMetaType::QString, QStringLiteral("{1,2}")},
        {"null::numeric", QMetaType::Double, QVariant()},
        {"null::integer", QMetaType::Int, QVariant()},
        {"null::timestamp", QMetaType::QDateTime, QVariant()},
        {"null::text", QMetaType::QString, QVariant()},
        {"null::bytea", QMetaType::QByteArray, QVariant()},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.expressao);
        Consulta q;
        q.definirSQL(QStringLiteral("select %1 as v").arg(Q(c.expressao)));
        q.abrir();
        ASSERT_EQ(q.quantidade(), 1);
        const QVariant v = q.valor(0);
        EXPECT_EQ(v.metaType().id(), int(c.tipo));
        // An entry without an expected value asks for a NULL of the type just checked. "infinity"
        // is different: there the expected value is an invalid date inside a QVariant that is not
        // null.
        EXPECT_EQ(v.isNull(), !c.esperado.isValid());
        if (c.esperado.isValid()) {
            EXPECT_EQ(v, c.esperado) << v.toString().toStdString();
        }
    }
}

// The types come from the description of the result, so they are known even when no row is
// returned. They agree with the types a NULL carries, which is why a numeric shows as Double.
TEST(SqlConsulta, TipoDeCadaCampoConhecidoSemLinhas)
{
    BancoTeste banco;
    Consulta q;
    q.definirSQL(QStringLiteral("select 12.30::numeric(15,2) as n, 1 as i, 'a'::text as t, current_date as d where false"));
    q.abrir();
    ASSERT_EQ(q.quantidade(), 0);
    EXPECT_EQ(q.tipoCampo(0), QMetaType(QMetaType::Double));
    EXPECT_EQ(q.tipoCampo(1), QMetaType(QMetaType::Int));
    EXPECT_EQ(q.tipoCampo(2), QMetaType(QMetaType::QString));
    EXPECT_EQ(q.tipoCampo(3), QMetaType(QMetaType::QDate));
    // One index past the last column, and a query that was never opened, both give an invalid type
    // instead of an error.
    EXPECT_FALSE(q.tipoCampo(4).isValid());
    EXPECT_FALSE(Consulta().tipoCampo(0).isValid());
}

TEST(SqlConsulta, BytesGravadosVoltamIguais)
{
    BancoTeste banco;
    banco.executar(QStringLiteral("create table arquivos (id integer primary key, b bytea)"));
    // Holds each byte value once, so a NUL that ends a string early or a quote or backslash that
    // gets escaped would change the length or the digest.
    QByteArray todos;
    for (int i = 0; i < 256; ++i)
        todos += char(i);
    Consulta ins;
    ins.definirSQL(QStringLiteral("insert into arquivos (id, b) values (:id, :b)"));
    ins.parametro(QStringLiteral("id"), 1);
    ins.parametro(QStringLiteral("b"), todos);
    ASSERT_EQ(ins.executar(), 1);
    // Length and MD5 are computed by the server on what it stored, so errors that cancel out
    // between writing and reading still show.
    EXPECT_EQ(banco.valor(QStringLiteral("select length(b) || '/' || md5(b) from arquivos")),
              QStringLiteral("256/") + QString::fromLatin1(QCryptographicHash::hash(todos, QCryptographicHash::Md5).toHex()));
    Consulta q;
    q.definirSQL(QStringLiteral("select b from arquivos where b = :b"));
    // The bytes are also sent as a search value, which must match the stored column in full.
    q.parametro(QStringLiteral("b"), todos);
    q.abrir();
    ASSERT_EQ(q.quantidade(), 1);
    EXPECT_EQ(q.valor(QStringLiteral("b")).toByteArray(), todos);
}

// The server keeps no NUL in text: a value holding one is refused, not stored cut short, and inside a
// transaction the refusal keeps it from being confirmed.
TEST(SqlConsulta, TextoComCaractereNuloEhRecusado)
{
    BancoTeste banco;
    banco.executar(QStringLiteral("create table t (tx text)"));
    // Passed on as a C string this would end at the NUL and be stored as "antes".
    const QString comNulo = QStringLiteral("antes") + QChar(0) + QStringLiteral("depois");
    Consulta ins;
    ins.definirSQL(QStringLiteral("insert into t values (:tx)"));
    ins.parametro(QStringLiteral("tx"), comNulo);
    // 22021 is the SQLSTATE for a character not in the repertoire.
    EXPECT_EQ(codigoDoErro([&ins] { ins.executar(); }), QStringLiteral("22021"));
    {
        Transacao t;
        // A good row in the same transaction: it must be lost together with the refused one, which
        // the count of 0 at the end shows.
        banco.executar(QStringLiteral("insert into t values ('ok')"));
        EXPECT_THROW(ins.executar(), ErroBanco);
        EXPECT_THROW(t.confirmar(), plat::Erro);
    }
    EXPECT_EQ(contar(banco.conexao(), QStringLiteral("t")), 0);
}

TEST(SqlConsulta, NuloELogicoFalsoSaoGravados)
{
    BancoTeste banco;
    // The columns have defaults other than NULL, so a parameter left out of the insert instead of
    // being sent as NULL would show up as its default.
    banco.executar(QStringLiteral("create table t (id integer primary key, b boolean default true, tx text default 'padrão',"
                                  " d numeric(15,2) default 1, ts timestamp default now())"));
    Consulta ins;
    ins.definirSQL(QStringLiteral("insert into t (id, b, tx, d, ts) values (1, :b, :tx, :d, :ts)"));
    ins.parametro(QStringLiteral("b"), false);
    ins.parametro(QStringLiteral("tx"), QVariant());
    // Three kinds of null are bound here: an untyped QVariant, a null of the Decimal type and a
    // null date and time. Each must arrive as NULL.
    ins.parametro(QStringLiteral("d"), QVariant(QMetaType::fromType<Decimal>()));
    ins.parametro(QStringLiteral("ts"), QVariant(QMetaType(QMetaType::QDateTime)));
    ASSERT_EQ(ins.executar(), 1);
    // concat_ws skips NULLs, so coalesce turns them into a visible word and keeps the four
    // positions.
    EXPECT_EQ(banco.valor(QStringLiteral("select concat_ws('|', b::text, coalesce(tx, 'NULO'), coalesce(d::text, 'NULO'),"
                                         " coalesce(ts::text, 'NULO')) from t")),
              QStringLiteral("false|NULO|NULO|NULO"));
    Consulta q;
    q.definirSQL(QStringLiteral("select * from t"));
    q.abrir();
    EXPECT_FALSE(q.logico(QStringLiteral("b")));
    for (const char* campo : {"tx", "d", "ts"}) {
        EXPECT_TRUE(q.nulo(Q(campo))) << campo;
        EXPECT_EQ(q.texto(Q(campo)), QString()) << campo;
    }
    EXPECT_EQ(q.decimal(QStringLiteral("d")), Decimal());
    EXPECT_FALSE(q.dataHora(QStringLiteral("ts")).isValid());
}

// A name written twice is one parameter, found without regard to case and bound by name or by its
// position in parametros().
TEST(SqlConsulta, ParametroRepetidoEVinculadoUmaVezPorNomeOuPosicao)
{
    BancoTeste banco;
    Consulta q;
    q.definirSQL(QStringLiteral("select :a::int * 100 + :b::int * 10 + :A::int as v"));
    ASSERT_EQ(q.parametros(), QStringList({QStringLiteral("a"), QStringLiteral("b")}));
    q.parametro(QStringLiteral("A"), 1);
    q.parametro(QStringLiteral("b"), 2);
    q.abrir();
    // With a = 1 and b = 2 the sum is 100 + 20 + 1 = 121: the one value bound to "A" fills both :a
    // and :A. The second round gives 300 + 40 + 3 = 343.
    EXPECT_EQ(q.inteiro(QStringLiteral("v")), 121);
    q.parametro(0, 3);
    q.parametro(1, 4);
    q.abrir();
    EXPECT_EQ(q.inteiro(QStringLiteral("v")), 343);
    // An unknown position or name throws, so a misspelt parameter cannot leave the real one
    // unbound unnoticed.
    EXPECT_THROW(q.parametro(2, 5), plat::Erro);
    EXPECT_THROW(q.parametro(QStringLiteral("c"), 5), plat::Erro);

    // The statement the key-drawing routines run: one name twice, next to the others.
    banco.executar(QStringLiteral("create table m (emp integer, id_caixa integer, valor integer, origem integer)"));
    Consulta ins;
    ins.definirSQL(QStringLiteral("insert into m (emp, id_caixa, valor, origem) "
                                  "select :emp, :id_caixa, :valor, count(*) from m where emp = :emp and id_caixa = :id_caixa"));
    ASSERT_EQ(ins.parametros().size(), 3);
    ins.parametro(0, 5);
    ins.parametro(1, 9);
    ins.parametro(2, 70);
    EXPECT_EQ(ins.executar(), 1);
    // Run again without binding anything: the values stay in place between runs. "origem" counts
    // the rows already there, so the two runs store 0 and then 1.
    EXPECT_EQ(ins.executar(), 1);
    EXPECT_EQ(banco.valor(QStringLiteral("select string_agg(concat_ws(',', emp, id_caixa, valor, origem), ';' order by origem) from m")),
              QStringLiteral("5,9,70,0;5,9,70,1"));
}

// The statement reaches the server as written: nothing inside quotes, comments or slices is taken
// for a parameter marker on the way.
TEST(SqlConsulta, TextoDaInstrucaoChegaIntactoAoServidor)
{
    BancoTeste banco;
    struct Caso {
        const char* sql;
        const char* texto;  // the field "t", as text
    };
    // Each text holds a ":" or "?" that is not a parameter, next to a real :x that sends it
    // through the route with bound values. In the jsonb case "?" is the operator that asks whether
    // a key exists.
    const std::vector<Caso> casos = {
        {"select $$ a:b ? 10:30 $$ as t, :x::int as v", " a:b ? 10:30 "},
        {"select $q1$ :x? $q1$ as t, :x::int as v", " :x? "},
        {"select 'o''k ? :x' as t, :x::int as v", "o'k ? :x"},
        {"select E'\\'' || '?' as t, :x::int as v", "'?"},
        {"select E'\\'' as t, /* it's? :x */ :x::int as v", "'"},
        {"select 'z' as t, -- don't stop at 10:30?\n :x::int as v", "z"},
        {"select ((array[10,20,30])[2:3])::text as t, :x::int as v", "{20,30}"},
        {"select \"a?b\".t, :x::int as v from (select 'id' as t) as \"a?b\"", "id"},
        {"select ('{\"k\": 1}'::jsonb ? 'k')::text as t, :x::int as v", "true"},
        {"select 'fim' as t, :x::int as v;\n", "fim"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.sql);
        Consulta q;
        q.definirSQL(Q(c.sql));
        ASSERT_EQ(q.parametros(), QStringList{QStringLiteral("x")});
        q.parametro(QStringLiteral("x"), 42);
        // The error is caught so that one broken text does not hide the results of the others.
        try {
            q.abrir();
        } catch (const plat::Erro& e) {
            ADD_FAILURE() << e.what();
            continue;
        }
        ASSERT_EQ(q.quantidade(), 1);
        EXPECT_EQ(q.texto(QStringLiteral("t")), Q(c.texto));
        EXPECT_EQ(q.inteiro(QStringLiteral("v")), 42);
    }
}

// Covers finding fields by name, stepping through rows, reading past the end, and using one
// Consulta again for another statement.
TEST(SqlConsulta, CamposSemDiferencaDeCaixaENavegacao)
{
    BancoTeste banco;
    Consulta q;
    // The quoted alias keeps its capital letter in the result, while dobro arrives in lower case.
    // Both must be found however they are written.
    q.definirSQL(QStringLiteral("select g as \"Numero\", g * 2 as dobro from generate_series(1, :n) g order by g"));
    q.parametro(QStringLiteral("n"), 3);
    q.abrir();
    EXPECT_TRUE(q.ativa());
    ASSERT_EQ(q.quantidade(), 3);
    EXPECT_EQ(q.campos(), 2);
    EXPECT_EQ(q.indiceCampo(QStringLiteral("NUMERO")), 0);
    EXPECT_EQ(q.indiceCampo(QStringLiteral("Dobro")), 1);
    // A lookup of the index answers -1 for an unknown name, but reading a value by that name
    // throws.
    EXPECT_EQ(q.indiceCampo(QStringLiteral("outro")), -1);
    EXPECT_THROW(q.valor(QStringLiteral("outro")), plat::Erro);
    QList<int> lidos;
    // abrir leaves the query on the first row, so the loop needs no call to primeiro. Each step
    // records numero * 10 + dobro: 12, 24 and 36.
    for (; !q.fim(); q.proximo())
        lidos << q.inteiro(QStringLiteral("numero")) * 10 + q.inteiro(QStringLiteral("DOBRO"));
    EXPECT_EQ(lidos, QList<int>({12, 24, 36}));
    q.proximo();  // past the end it stays there
    EXPECT_TRUE(q.fim());
    // Reading past the last row gives an invalid QVariant, and primeiro makes the rows readable
    // again.
    EXPECT_FALSE(q.valor(0).isValid());
    q.primeiro();
    EXPECT_EQ(q.inteiro(QStringLiteral("numero")), 1);

    // Opening again replaces the old rows. The result is empty, but its columns are still known by
    // name.
    q.parametro(QStringLiteral("n"), 0);
    q.abrir();
    EXPECT_TRUE(q.vazia());
    EXPECT_TRUE(q.fim());
    EXPECT_EQ(q.indiceCampo(QStringLiteral("dobro")), 1);
    q.fechar();
    EXPECT_FALSE(q.ativa());
    EXPECT_TRUE(q.fim());

    // The names asked are the new result's: its columns stand elsewhere, and the first of two
    // names that differ only in case is the one found.
    q.definirSQL(QStringLiteral("select 2 as dobro, 1 as \"Numero\", 3 as \"NUMERO\", 4 as outro"));
    q.abrir();
    EXPECT_EQ(q.indiceCampo(QStringLiteral("Dobro")), 0);
    EXPECT_EQ(q.indiceCampo(QStringLiteral("NUMERO")), 1);
    EXPECT_EQ(q.inteiro(QStringLiteral("numero")), 1);
    EXPECT_EQ(q.inteiro(QStringLiteral("outro")), 4);
    EXPECT_EQ(q.inteiro(QStringLiteral("outro")), 4);
}

// The counts are those the server reports, and a statement that touches no rows, such as "create
// table", gives 0. One Consulta runs the whole list, since definirSQL replaces the statement and
// its parameters.
TEST(SqlConsulta, ExecutarDevolveAsLinhasAfetadas)
{
    BancoTeste banco;
    Consulta q;
    struct Caso {
        const char* sql;
        int linhas;
    };
    // g % 2 gives v = 1 to rows 1, 3 and 5 and v = 0 to rows 2 and 4. The update with v bound to 0
    // therefore hits two rows and the delete of v = 1 hits three.
    const std::vector<Caso> casos = {
        {"create table t (id integer primary key, v integer)", 0},
        {"insert into t select g, g % 2 from generate_series(1, 5) g", 5},
        {"update t set v = 9 where v = :v", 2},   // 2 and 4
        {"update t set v = 8 where v = 7", 0},
        {"delete from t where v = 1", 3},
        {"insert into t values (:id, :id)", 1},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.sql);
        q.definirSQL(Q(c.sql));
        if (q.parametros().contains(QStringLiteral("v")))
            q.parametro(QStringLiteral("v"), 0);
        if (q.parametros().contains(QStringLiteral("id")))
            q.parametro(QStringLiteral("id"), 10);
        EXPECT_EQ(q.executar(), c.linhas);
    }
    EXPECT_EQ(banco.valor(QStringLiteral("select string_agg(id || ':' || v, ',' order by id) from t")), QStringLiteral("2:9,4:9,10:10"));
}

// Errors must carry the server's SQLSTATE whether the statement has parameters or not, and whether
// it is run by executar or by abrir.
TEST(SqlConsulta, ErrosLevamOCodigoDoServidor)
{
    BancoTeste banco;
    banco.executar(QStringLiteral("create table t (id integer primary key, nome text not null)"));
    banco.executar(QStringLiteral("insert into t values (1, 'um')"));
    struct Caso {
        const char* sql;
        bool comParametro;
        const char* codigo;
    };
    // The codes are the standard ones: 23505 duplicate key, 23502 missing value in a required
    // column, 42601 syntax error, 42P01 unknown table and 22012 division by zero.
    const std::vector<Caso> casos = {
        {"insert into t values (1, 'outro')", false, "23505"},
        {"insert into t values (:id, 'outro')", true, "23505"},
        {"insert into t (id) values (:id)", true, "23502"},
        {"selec 1", false, "42601"},
        {"select * from nao_existe where id = :id", true, "42P01"},
        {"select 1 / (:id - 1)", true, "22012"},
        // A failure in a later statement of a text is a failure of the whole text.
        {"insert into t values (2, 'dois'); insert into t values (1, 'outro')", false, "23505"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.sql);
        Consulta q;
        q.definirSQL(Q(c.sql));
        if (c.comParametro)
            q.parametro(QStringLiteral("id"), 1);
        try {
            q.executar();
            ADD_FAILURE() << "no error";
        } catch (const ErroBanco& e) {
            EXPECT_EQ(e.codigo(), Q(c.codigo));
            // violacaoUnica must be true for 23505 and false for the other codes, so callers can
            // recognise a duplicate without comparing texts.
            EXPECT_EQ(e.violacaoUnica(), QByteArray(c.codigo) == "23505");
            EXPECT_FALSE(e.mensagem().isEmpty());
            EXPECT_TRUE(e.mensagem().contains(QStringLiteral("(%1)").arg(Q(c.codigo)))) << e.what();
        }
        // The same through abrir.
        EXPECT_EQ(codigoDoErro([&q] { q.abrir(); }), Q(c.codigo));
        EXPECT_FALSE(q.ativa());
    }
    // The row "dois" is missing: the server runs several statements sent as one text as a single
    // transaction, so the second one's failure undid the first.
    EXPECT_EQ(banco.valor(QStringLiteral("select string_agg(nome, ',') from t")), QStringLiteral("um"));
}

// A COPY needs a data stream the layer does not offer: it is refused and the connection goes on.
TEST(SqlConsulta, CopyEhRecusadoSemPrenderAConexao)
{
    BancoTeste banco;
    banco.executar(QStringLiteral("create table t (id integer); insert into t values (1)"));
    // Both directions are tried, because after either the session waits in copy mode until that is
    // ended. The count that follows would fail if the layer left it there.
    for (const char* sql : {"copy t from stdin", "copy t to stdout"}) {
        SCOPED_TRACE(sql);
        Consulta q;
        q.definirSQL(Q(sql));
        EXPECT_THROW(q.executar(), ErroBanco);
        EXPECT_EQ(valorEm(banco.conexao(), QStringLiteral("select count(*) from t")), QStringLiteral("1"));
    }
}

// Sent together: each query reads what it would alone, in order, in one round trip; a failure
// throws its own code, leaves none open, runs nothing after it, and the connection goes on.
TEST(SqlConsulta, AbertasJuntasLeemOQueLeriamSozinhas)
{
    BancoTeste banco;
    Conexao& c = banco.conexao();
    banco.executar(QStringLiteral("create table t (id integer primary key, v numeric(15,2), nome text)"));
    banco.executar(QStringLiteral("insert into t values (1, 1.50, 'um'), (2, null, 'dois')"));
    // Four kinds in one batch: rows with a parameter, an update without rows, a read that must see
    // that update, and a statement with no parameters at all.
    Consulta a, b, d, sem;
    a.definirSQL(QStringLiteral("select id, v, nome from t where id >= :id order by id"));
    a.parametro(QStringLiteral("id"), 1);
    b.definirSQL(QStringLiteral("update t set v = :v where id = :id"));
    b.parametro(QStringLiteral("v"), V(D("2.25")));
    b.parametro(QStringLiteral("id"), 2);
    d.definirSQL(QStringLiteral("select v, :texto::text as texto from t where id = 2"));
    d.parametro(QStringLiteral("texto"), QStringLiteral("aspas ' e \\ barra"));
    sem.definirSQL(QStringLiteral("select count(*) as n from t"));
    // The connection counts its round trips from the start, so the tests compare differences.
    const long long antes = c.idasEVoltas();
    Consulta::abrirJuntas({&a, &b, &d, &sem});
    EXPECT_EQ(c.idasEVoltas() - antes, 1);
    ASSERT_EQ(a.quantidade(), 2);
    EXPECT_EQ(a.decimal(QStringLiteral("v")), D("1.50"));
    a.proximo();
    EXPECT_TRUE(a.nulo(QStringLiteral("v"))) << "read before the update that follows it";
    EXPECT_EQ(a.texto(QStringLiteral("nome")), QStringLiteral("dois"));
    // An update sent this way counts as open, with zero rows.
    EXPECT_TRUE(b.ativa());
    EXPECT_EQ(b.quantidade(), 0);
    // This query follows the update in the list and sees its 2.25, while the first one still read
    // NULL. The order of the list is the order of execution.
    EXPECT_EQ(d.decimal(QStringLiteral("v")), D("2.25"));
    EXPECT_EQ(d.texto(QStringLiteral("texto")), QStringLiteral("aspas ' e \\ barra"));
    EXPECT_EQ(sem.inteiro(QStringLiteral("n")), 2);

    // A failure in a transaction: its code, nothing after it run, the transaction failed.
    {
        Transacao t;
        Consulta ok, falha, depois;
        ok.definirSQL(QStringLiteral("insert into t values (3, 3, 'tres')"));
        falha.definirSQL(QStringLiteral("insert into t values (:id, 0, 'outro')"));
        falha.parametro(QStringLiteral("id"), 1);
        depois.definirSQL(QStringLiteral("insert into t values (4, 4, 'quatro')"));
        // Id 1 is already taken, so the second statement fails. The first had succeeded on the
        // server, yet it is left closed too, so callers cannot use half a batch.
        EXPECT_EQ(codigoDoErro([&] { Consulta::abrirJuntas({&ok, &falha, &depois}); }), QStringLiteral("23505"));
        EXPECT_FALSE(ok.ativa());
        EXPECT_FALSE(depois.ativa());
        EXPECT_THROW(t.confirmar(), plat::Erro);
    }
    EXPECT_FALSE(c.emTransacao());
    // Outside one: they stand or fall together.
    {
        Consulta ok, falha;
        ok.definirSQL(QStringLiteral("insert into t values (5, 5, 'cinco')"));
        falha.definirSQL(QStringLiteral("select * from nao_existe where id = :id"));
        falha.parametro(QStringLiteral("id"), 1);
        // Without a transaction of their own the statements of a batch share an implicit one, so
        // the insert of row 5 is undone by the failing select.
        EXPECT_EQ(codigoDoErro([&] { Consulta::abrirJuntas({&ok, &falha}); }), QStringLiteral("42P01"));
    }
    // Checks both blocks at once: rows 3 and 4 of the failed transaction and row 5 of the failed
    // batch are all absent.
    EXPECT_EQ(valorEm(c, QStringLiteral("select string_agg(id::text, ',' order by id) from t")), QStringLiteral("1,2"));
    // And the connection goes on, alone or together.
    Consulta e;
    e.definirSQL(QStringLiteral("select :x::int + 1 as v"));
    e.parametro(QStringLiteral("x"), 1);
    // "sem" was opened in an earlier batch and is used again with no new setup.
    Consulta::abrirJuntas({&e, &sem});
    EXPECT_EQ(e.inteiro(QStringLiteral("v")), 2);
    EXPECT_EQ(sem.inteiro(QStringLiteral("n")), 2);
    e.abrir();
    EXPECT_EQ(e.inteiro(QStringLiteral("v")), 2);
}

// A statement kept prepared reads what the text reads alone, with one round trip a run after the
// first, alone or sent together, and is prepared again on a new session or once the server dropped it.
TEST(SqlConsulta, PlanoReutilizadoLeOQueOTextoLe)
{
    BancoTeste banco;
    Conexao& c = banco.conexao();
    banco.executar(QStringLiteral("create table t (id integer primary key, v numeric(15,2), nome text)"));
    banco.executar(QStringLiteral("insert into t select g, g * 1.25, 'n' || g from generate_series(1, 9) g"));
    const QString sql = QStringLiteral("select id, v, nome, :texto as texto, :d::numeric + v as soma from t where id >= :id order by id");
    // Runs the same query with or without a kept plan and returns its rows as text, so the two
    // ways can be compared directly. The round trips are counted around abrir alone.
    auto ler = [&](bool reutilizar, int id, long long& idas) {
        Consulta q(&c);
        q.reutilizarPlano(reutilizar);
        q.definirSQL(sql);
        // Odd ids send a NULL and even ones a text with a quote, so one prepared statement must
        // take both. The type name is added to each row because a parameter without a cast could
        // change its type between the two ways.
        q.parametro(QStringLiteral("texto"), id % 2 ? QVariant() : QVariant(QStringLiteral("x'y")));
        q.parametro(QStringLiteral("d"), V(D("0.01")));
        q.parametro(QStringLiteral("id"), id);
        const long long antes = c.idasEVoltas();
        q.abrir();
        idas = c.idasEVoltas() - antes;
        QStringList linhas;
        for (q.primeiro(); !q.fim(); q.proximo())
            linhas << QStringList{q.texto(QStringLiteral("id")), q.decimal(QStringLiteral("v")).paraTexto(),
                                  q.texto(QStringLiteral("nome")), q.nulo(QStringLiteral("texto")) ? QStringLiteral("<nulo>")
                                                                                                    : q.texto(QStringLiteral("texto")),
                                  q.decimal(QStringLiteral("soma")).paraTexto(), q.valor(QStringLiteral("texto")).typeName()}
                          .join(QLatin1Char('|'));
        return linhas;
    };
    // Eight runs also go past the five after which PostgreSQL may change a prepared statement to a
    // generic plan.
    for (int vez = 0; vez < 8; ++vez) {
        SCOPED_TRACE(vez);
        long long idasTexto = 0, idasPreparada = 0;
        const int id = 1 + vez % 9;
        EXPECT_EQ(ler(true, id, idasPreparada), ler(false, id, idasTexto));
        EXPECT_EQ(idasTexto, 1);
        // Preparing costs one extra round trip, the first time only. ler builds a new Consulta at
        // each call, so the prepared statement is kept with the connection and not with the query
        // object.
        EXPECT_EQ(idasPreparada, vez == 0 ? 2 : 1);
    }
    // Together with others, prepared already.
    Consulta a(&c), b(&c);
    a.reutilizarPlano();
    // The same text that ler already had prepared, so in the first batch just the update remains
    // to be prepared.
    a.definirSQL(sql);
    a.parametro(QStringLiteral("texto"), QStringLiteral("t"));
    a.parametro(QStringLiteral("d"), 0);
    a.parametro(QStringLiteral("id"), 9);
    b.reutilizarPlano();
    b.definirSQL(QStringLiteral("update t set nome = :nome where id = :id"));
    b.parametro(QStringLiteral("nome"), QStringLiteral("nove"));
    b.parametro(QStringLiteral("id"), 9);
    long long antes = c.idasEVoltas();
    Consulta::abrirJuntas({&a, &b});
    EXPECT_EQ(c.idasEVoltas() - antes, 2) << "the update is prepared first";
    // The select precedes the update in the batch and still reads the old name; the second batch
    // then reads "nove".
    EXPECT_EQ(a.texto(QStringLiteral("nome")), QStringLiteral("n9"));
    antes = c.idasEVoltas();
    Consulta::abrirJuntas({&a, &b});
    EXPECT_EQ(c.idasEVoltas() - antes, 1);
    EXPECT_EQ(a.texto(QStringLiteral("nome")), QStringLiteral("nove"));

    // Dropped by the server: that run fails, the next prepares it again.
    banco.executar(QStringLiteral("deallocate all"));
    // 26000 is the SQLSTATE for an unknown prepared statement. The layer does not retry by itself:
    // the caller sees this one failure, and the next run prepares the statement again.
    EXPECT_EQ(codigoDoErro([&] { a.abrir(); }), QStringLiteral("26000"));
    a.abrir();
    EXPECT_EQ(a.texto(QStringLiteral("nome")), QStringLiteral("nove"));
    // A new session has none of the old one's.
    c.desconectar();
    ASSERT_TRUE(c.conectar());
    long long idas = 0;
    EXPECT_EQ(ler(true, 9, idas).size(), 1);
    // Two again: the names from the old session were forgotten when it ended, so the first run
    // prepares once more. The single row is id 9, the last one.
    EXPECT_EQ(idas, 2);
}

// ---------------------------------------------------------------------------------------------
// Transactions

TEST(SqlTransacao, ConfirmarGravaESairSemConfirmarDesfaz)
{
    // Commit and rollback through the guard's lifetime, watched from a second session that sees
    // nothing but committed rows.
    BancoTeste banco;
    banco.executar(QStringLiteral("create table t (id integer primary key)"));
    auto outra = banco.novaConexao(QStringLiteral("outra_transacao"));
    Conexao& c = banco.conexao();
    {
        Transacao t;
        EXPECT_TRUE(c.emTransacao());
        banco.executar(QStringLiteral("insert into t values (1)"));
        EXPECT_EQ(contar(*outra, QStringLiteral("t")), 0) << "visible before the commit";
        t.confirmar();
        // confirmar ends the transaction at once, before the guard is destroyed.
        EXPECT_FALSE(c.emTransacao());
    }
    EXPECT_EQ(contar(*outra, QStringLiteral("t")), 1);
    {
        // The guard can be given a connection; without one it works on the test database's own.
        Transacao t(&c);
        banco.executar(QStringLiteral("insert into t values (2)"));
    }
    EXPECT_FALSE(c.emTransacao());
    EXPECT_EQ(contar(*outra, QStringLiteral("t")), 1);
    // The connection that wrote row 2 no longer sees it either, so the row was rolled back and is
    // not merely hidden from the other session.
    EXPECT_EQ(contar(c, QStringLiteral("t")), 1);
    // An exception leaving the scope rolls back too.
    try {
        Transacao t;
        banco.executar(QStringLiteral("insert into t values (3)"));
        // The stack is unwound through the guard, whose destructor rolls back because confirmar
        // was not reached.
        throw plat::Erro(QStringLiteral("interrompido"));
    } catch (const plat::Erro&) {
    }
    EXPECT_EQ(contar(c, QStringLiteral("t")), 1);
}

// A guard opened inside another joins its transaction. The inner one commits nothing, but it can
// doom the whole by leaving without confirmar.
TEST(SqlTransacao, GuardasAninhadasJuntamSeAExterna)
{
    BancoTeste banco;
    banco.executar(QStringLiteral("create table t (id integer primary key)"));
    Conexao& c = banco.conexao();
    auto outra = banco.novaConexao(QStringLiteral("outra_aninhada"));

    // Both confirmed: only the outer one commits.
    {
        Transacao externa;
        {
            Transacao interna;
            banco.executar(QStringLiteral("insert into t values (1)"));
            interna.confirmar();
        }
        // The inner guard confirmed and is gone, yet the transaction goes on, because it belongs
        // to the outer one.
        EXPECT_TRUE(c.emTransacao());
        EXPECT_EQ(contar(*outra, QStringLiteral("t")), 0) << "the inner confirm committed";
        externa.confirmar();
    }
    EXPECT_EQ(contar(*outra, QStringLiteral("t")), 1);

    // Inner confirmed, outer not: nothing.
    {
        Transacao externa;
        // Declared after the outer guard and so destroyed before it. Its confirmation alone must
        // keep nothing.
        Transacao interna;
        banco.executar(QStringLiteral("insert into t values (2)"));
        interna.confirmar();
    }
    EXPECT_EQ(contar(c, QStringLiteral("t")), 1);

    // Inner left without confirming: the outer confirm throws and nothing stays.
    {
        Transacao externa;
        banco.executar(QStringLiteral("insert into t values (3)"));
        {
            // Left unconfirmed, the inner guard marks the shared transaction as failed. Row 3 from
            // before it and row 5 from after it are lost together with its own row 4.
            Transacao interna;
            banco.executar(QStringLiteral("insert into t values (4)"));
        }
        banco.executar(QStringLiteral("insert into t values (5)"));
        EXPECT_THROW(externa.confirmar(), plat::Erro);
        // The refused confirmar has already ended the transaction; it does not wait for the guard
        // to go.
        EXPECT_FALSE(c.emTransacao());
    }
    EXPECT_FALSE(c.emTransacao());
    // Asked on both connections: the other shows what was committed, and this one shows that
    // nothing is still pending.
    EXPECT_EQ(valorEm(*outra, QStringLiteral("select string_agg(id::text, ',') from t")), QStringLiteral("1"));
    EXPECT_EQ(valorEm(c, QStringLiteral("select string_agg(id::text, ',') from t")), QStringLiteral("1"));

    // The connection works normally afterwards.
    {
        Transacao t;
        banco.executar(QStringLiteral("insert into t values (6)"));
        t.confirmar();
    }
    EXPECT_EQ(contar(*outra, QStringLiteral("t")), 2);
}

// Once a statement has failed, confirmar must throw. PostgreSQL answers a COMMIT in a failed
// transaction with a plain rollback and no error, so a layer that did not look would report
// success for work that was lost.
TEST(SqlTransacao, InstrucaoQueFalhaImpedeAConfirmacao)
{
    BancoTeste banco;
    banco.executar(QStringLiteral("create table t (id integer primary key)"));
    Conexao& c = banco.conexao();
    struct Caso {
        const char* falha;
        bool aninhada;  // the failure inside an inner guard that is confirmed anyway
    };
    const std::vector<Caso> casos = {
        {"insert into t values (1)", false},                  // duplicate of the row just inserted
        {"insert into t values (:id)", false},                // the same through a bound parameter
        {"select * from nao_existe", false},
        {"insert into t values (:id)", true},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.falha);
        {
            Transacao t;
            banco.executar(QStringLiteral("insert into t values (1)"));
            // Runs the case's statement and requires an error; a parameter, if there is one, is
            // bound to the id already inserted.
            auto falhar = [&] {
                Consulta q;
                q.definirSQL(Q(caso.falha));
                if (!q.parametros().isEmpty())
                    q.parametro(0, 1);
                EXPECT_TRUE(codigoDoErro([&q] { q.executar(); }).has_value());
            };
            if (caso.aninhada) {
                Transacao interna;
                falhar();
                // The inner guard refuses to confirm as well, so the failure is noticed at the
                // level where it happened.
                EXPECT_THROW(interna.confirmar(), plat::Erro);
            } else {
                falhar();
            }
            // The server refuses everything else in it, with or without parameters.
            for (const char* depois : {"select 1", "select :x::int"}) {
                Consulta q;
                q.definirSQL(Q(depois));
                // 25P02 is the SQLSTATE for a transaction that has already failed.
                EXPECT_EQ(codigoDoErro([&q] { q.abrir(); }), QStringLiteral("25P02")) << depois;
            }
            EXPECT_THROW(t.confirmar(), plat::Erro);
        }
        EXPECT_FALSE(c.emTransacao());
        EXPECT_EQ(contar(c, QStringLiteral("t")), 0) << "the statements before the failure were kept";
        // The transaction has ended by now, so a statement with a parameter must work again on the
        // same connection.
        Consulta q;
        q.definirSQL(QStringLiteral("select :x::int + 1 as v"));
        q.parametro(QStringLiteral("x"), 1);
        q.abrir();
        EXPECT_EQ(q.inteiro(QStringLiteral("v")), 2) << "the connection is usable again";
    }
}

// A transaction whose BEGIN is put off sends it with its statements, in their round trip, and holds
// them as one begun on its own would: invisible until the commit, all undone by a failure among them or
// by leaving without the commit.
TEST(SqlTransacao, InicioAdiadoVaiComAsInstrucoes)
{
    BancoTeste banco;
    banco.executar(QStringLiteral("create table t (id integer primary key)"));
    Conexao& c = banco.conexao();
    auto outra = banco.novaConexao(QStringLiteral("outra_adiada"));
    // Prepares an insert without running it, so that each block can choose how the statements are
    // sent.
    auto inserir = [](Consulta& q, int id) {
        q.definirSQL(QStringLiteral("insert into t values (:id)"));
        q.parametro(QStringLiteral("id"), id);
    };
    auto ids = [&](Conexao& em) { return valorEm(em, QStringLiteral("select string_agg(id::text, ',' order by id) from t")); };
    {
        const long long antes = c.idasEVoltas();
        Transacao t(&c, Transacao::AdiarInicio);
        // The connection already counts as in a transaction although nothing has been sent, so
        // code that asks for one accepts it.
        EXPECT_TRUE(c.emTransacao());
        EXPECT_EQ(c.idasEVoltas(), antes);
        Consulta a, b;
        inserir(a, 1);
        inserir(b, 2);
        Consulta::abrirJuntas({&a, &b});
        // BEGIN and both inserts travel in one round trip. The COMMIT adds the second, where a
        // BEGIN sent on its own would make it three.
        EXPECT_EQ(c.idasEVoltas() - antes, 1);
        EXPECT_EQ(contar(*outra, QStringLiteral("t")), 0) << "visible before the commit";
        t.confirmar();
        EXPECT_EQ(c.idasEVoltas() - antes, 2);
    }
    EXPECT_EQ(ids(*outra), QStringLiteral("1,2"));
    // A failure among them: the statements before it undone too, nothing else runs in it, no commit.
    {
        Transacao t(&c, Transacao::AdiarInicio);
        Consulta a, repetida, b;
        inserir(a, 3);
        inserir(repetida, 1);
        inserir(b, 4);
        // Id 1 is already there, so the second of the three inserts fails.
        EXPECT_EQ(codigoDoErro([&] { Consulta::abrirJuntas({&a, &repetida, &b}); }), QStringLiteral("23505"));
        Consulta q;
        q.definirSQL(QStringLiteral("select 1"));
        // This shows that the BEGIN really went out with the batch. Had the statements run in an
        // implicit transaction, it would be over and the select would succeed.
        EXPECT_EQ(codigoDoErro([&q] { q.abrir(); }), QStringLiteral("25P02")) << "the failure ended the transaction";
        EXPECT_THROW(t.confirmar(), plat::Erro);
    }
    EXPECT_FALSE(c.emTransacao());
    EXPECT_EQ(ids(*outra), QStringLiteral("1,2"));
    // Left without the commit.
    {
        Transacao t(&c, Transacao::AdiarInicio);
        Consulta a, b;
        inserir(a, 5);
        inserir(b, 6);
        // The rows were written on the server, but the guard ends without confirmar, so they must
        // disappear.
        Consulta::abrirJuntas({&a, &b});
    }
    EXPECT_EQ(ids(c), QStringLiteral("1,2"));
    // A statement run alone sends the BEGIN before it; an inner guard joins the transaction.
    {
        Transacao t(&c, Transacao::AdiarInicio);
        {
            // The inner guard meets an outer one whose BEGIN is still to be sent. It must not
            // start a transaction of its own: the insert inside it and the batch after it belong
            // to one transaction.
            Transacao interna(&c);
            banco.executar(QStringLiteral("insert into t values (7)"));
            interna.confirmar();
        }
        Consulta a;
        inserir(a, 8);
        Consulta::abrirJuntas({&a});
        // The other session still counts just rows 1 and 2 from the first block, so the inner
        // confirmar did not commit row 7.
        EXPECT_EQ(contar(*outra, QStringLiteral("t")), 2);
        t.confirmar();
    }
    EXPECT_EQ(ids(*outra), QStringLiteral("1,2,7,8"));
    // Nothing run: nothing sent, whether confirmed or not.
    {
        // A guard around work that turns out to be empty costs no round trip, whichever way it
        // ends.
        const long long antes = c.idasEVoltas();
        {
            Transacao t(&c, Transacao::AdiarInicio);
            t.confirmar();
        }
        {
            Transacao t(&c, Transacao::AdiarInicio);
        }
        EXPECT_EQ(c.idasEVoltas(), antes);
    }
    EXPECT_FALSE(c.emTransacao());
    EXPECT_EQ(contar(c, QStringLiteral("t")), 4) << "the connection is usable again";
}

// A statement sent with the COMMIT runs after it, outside the transaction, in the same round trip;
// a refused COMMIT throws and runs nothing after it; a failure after a good COMMIT leaves the commit.
TEST(SqlTransacao, InstrucaoDepoisDoCommitNoMesmoEnvio)
{
    BancoTeste banco;
    criarPaiEFilho(banco);
    banco.executar(QStringLiteral("create table depois (id integer)"));
    Conexao& c = banco.conexao();
    auto outra = banco.novaConexao(QStringLiteral("outra_depois"));
    {
        Transacao t;
        banco.executar(QStringLiteral("insert into pai values (1)"));
        Consulta fora;
        // No transaction id of its own: it is not in the committed transaction.
        fora.definirSQL(QStringLiteral("select txid_current_if_assigned() is null as fora, :x::int as x"));
        fora.parametro(QStringLiteral("x"), 7);
        const long long antes = c.idasEVoltas();
        // Sends the COMMIT and the query together, and the query can be read afterwards like any
        // opened one.
        t.confirmar(fora);
        EXPECT_EQ(c.idasEVoltas() - antes, 1);
        ASSERT_TRUE(fora.ativa());
        // The insert gave the transaction an id, so a NULL here can only mean that the select ran
        // after the transaction had ended.
        EXPECT_TRUE(fora.logico(QStringLiteral("fora")));
        EXPECT_EQ(fora.inteiro(QStringLiteral("x")), 7);
        EXPECT_FALSE(c.emTransacao());
    }
    EXPECT_EQ(contar(*outra, QStringLiteral("pai")), 1);
    // Refused by the server at the COMMIT, or failed before it: thrown, and nothing after it.
    struct Caso {
        const char* sql;
        bool noCommit;  // refused at the COMMIT (a deferred check), else by the statement itself
    };
    // The first insert names a parent that does not exist and is accepted until the COMMIT. The
    // second repeats row 1, committed above, and fails at once.
    for (const Caso& caso : {Caso{"insert into filho values (7)", true}, Caso{"insert into pai values (1)", false}}) {
        SCOPED_TRACE(caso.sql);
        Transacao t(&c, Transacao::AdiarInicio);
        Consulta q;
        q.definirSQL(Q(caso.sql));
        // A batch error is expected just in the second case; in the first the statement seems to
        // succeed.
        EXPECT_EQ(codigoDoErro([&q] { Consulta::abrirJuntas({&q}); }).has_value(), !caso.noCommit);
        Consulta registro;
        registro.definirSQL(QStringLiteral("insert into depois values (1)"));
        // Either way confirmar throws and the log insert must not run, or it would record work
        // that was rolled back.
        EXPECT_THROW(t.confirmar(registro), plat::Erro);
        EXPECT_FALSE(registro.ativa());
        EXPECT_FALSE(c.emTransacao());
    }
    EXPECT_EQ(contar(c, QStringLiteral("filho")), 0);
    EXPECT_EQ(contar(c, QStringLiteral("depois")), 0);
    // A failure of the statement after a good COMMIT: not thrown, not open, the commit kept.
    {
        Transacao t;
        banco.executar(QStringLiteral("insert into pai values (2)"));
        Consulta falha;
        falha.definirSQL(QStringLiteral("select * from nao_existe"));
        // The commit already stands, so an exception here would make the caller believe the work
        // was lost. The caller has to look at ativa() to learn whether the extra statement ran.
        EXPECT_NO_THROW(t.confirmar(falha));
        EXPECT_FALSE(falha.ativa());
    }
    EXPECT_EQ(contar(*outra, QStringLiteral("pai")), 2);
    EXPECT_FALSE(c.emTransacao());
    EXPECT_EQ(contar(c, QStringLiteral("pai")), 2) << "the connection is usable again";
}

// The failure is seen even when nothing but the server knows of it.
TEST(SqlTransacao, ConfirmacaoRecusadaPeloServidorLancaErro)
{
    // No statement fails here, so the layer has nothing to remember; the error exists only in the
    // server's answer to the COMMIT. 23503 is the SQLSTATE for a broken foreign key, and it must
    // come out of confirmar itself.
    BancoTeste banco;
    criarPaiEFilho(banco);
    Conexao& c = banco.conexao();
    {
        Transacao t;
        banco.executar(QStringLiteral("insert into filho values (7)"));  // checked only at commit
        EXPECT_EQ(codigoDoErro([&t] { t.confirmar(); }), QStringLiteral("23503"));
    }
    EXPECT_FALSE(c.emTransacao());
    EXPECT_EQ(contar(c, QStringLiteral("filho")), 0);
}

// ---------------------------------------------------------------------------------------------
// RegistroEditavel

namespace {

// The columns are mixed for the tests below: a serial key and defaults that the server fills in, a
// nullable number, and a required name without default, which gives a simple way to have an insert
// refused.
void criarProdutos(BancoTeste& banco)
{
    banco.executar(QStringLiteral("create table produtos (id serial primary key, nome varchar(40) not null,"
                                  " preco numeric(15,2) not null default 0, ativo boolean not null default true,"
                                  " estoque numeric(15,3), criado timestamp not null default now())"));
}

}  // namespace

// Inserts with only some columns set and expects the record to hold the full row afterwards, with
// the values the server supplied.
TEST(RegistroEditavel, InsereLendoDeVoltaPadroesEChaveSerial)
{
    BancoTeste banco;
    criarProdutos(banco);
    // Table and field names are given in varying case here and still reach the lower-case names in
    // the database.
    RegistroEditavel r(QStringLiteral("Produtos"), {QStringLiteral("id")});
    r.novo();
    EXPECT_EQ(r.estado(), Estado::Inserindo);
    r.definir(QStringLiteral("NOME"), Q("Café coado"));
    r.definir(QStringLiteral("estoque"), V(D("1.250")));
    r.gravar();
    EXPECT_EQ(r.estado(), Estado::Navegando);
    // The key was not set by the test; it comes from the serial column and is read back by gravar.
    const int id = r.valor(QStringLiteral("id")).toInt();
    EXPECT_GT(id, 0);
    EXPECT_EQ(plat::VariantDecimal(r.valor(QStringLiteral("preco"))), Decimal(0));
    EXPECT_TRUE(plat::VariantLogico(r.valor(QStringLiteral("ativo"))));
    EXPECT_TRUE(plat::VariantDataHora(r.valor(QStringLiteral("criado"))).isValid());
    EXPECT_EQ(plat::VariantDecimal(r.valor(QStringLiteral("estoque"))), D("1.25"));
    // After saving nothing counts as changed, so another gravar has nothing old to write again.
    EXPECT_FALSE(r.alterado(QStringLiteral("nome")));

    r.novo();
    r.definir(QStringLiteral("nome"), Q("Pão"));
    r.gravar();
    // novo has dropped the earlier key: the second row takes the next serial number instead of
    // overwriting the first.
    EXPECT_EQ(r.valor(QStringLiteral("id")).toInt(), id + 1);
    EXPECT_EQ(banco.valor(QStringLiteral("select string_agg(id || '=' || nome || '/' || preco, ';' order by id) from produtos")),
              QStringLiteral("%1=Café coado/0.00;%2=Pão/0.00").arg(id).arg(id + 1));

    // The row just inserted is the open row: it can be edited at once.
    r.definir(QStringLiteral("preco"), V(D("4.50")));
    r.gravar();
    EXPECT_EQ(banco.valor(QStringLiteral("select preco::text from produtos where id = %1").arg(id + 1)), QStringLiteral("4.50"));

    // A refused insert leaves the record inserting, to be corrected.
    r.novo();
    // The required name is missing, so the server refuses the row with 23502.
    EXPECT_EQ(codigoDoErro([&r] { r.gravar(); }), QStringLiteral("23502"));
    EXPECT_EQ(r.estado(), Estado::Inserindo);
    r.definir(QStringLiteral("nome"), Q("Bolo"));
    // The same record is completed and saved without calling novo again, which works because the
    // failure kept its state and its values.
    r.gravar();
    EXPECT_EQ(contar(banco.conexao(), QStringLiteral("produtos")), 3);
}

// An update writes just the changed columns, so two terminals that edit different columns of one
// row do not undo each other's work.
TEST(RegistroEditavel, AtualizaSoAsColunasAlteradas)
{
    BancoTeste banco;
    criarProdutos(banco);
    banco.executar(QStringLiteral("insert into produtos (id, nome, preco) values (5, 'Suco', 6.00)"));
    auto outra = banco.novaConexao(QStringLiteral("outra_registro"));

    RegistroEditavel r(QStringLiteral("produtos"), {QStringLiteral("id")});
    // The values are given in the order of the key columns named in the constructor. The result
    // tells whether the row was found.
    ASSERT_TRUE(r.abrir({5}));
    EXPECT_EQ(r.estado(), Estado::Navegando);
    EXPECT_EQ(r.valor(QStringLiteral("nome")).toString(), QStringLiteral("Suco"));
    r.editar();
    r.definir(QStringLiteral("preco"), V(D("7.25")));
    EXPECT_TRUE(r.alterado(QStringLiteral("preco")));
    EXPECT_FALSE(r.alterado(QStringLiteral("nome")));

    // Another terminal changes another column meanwhile.
    Consulta q(outra.get());
    q.definirSQL(QStringLiteral("update produtos set nome = :nome where id = 5"));
    q.parametro(QStringLiteral("nome"), Q("Suco de laranja"));
    ASSERT_EQ(q.executar(), 1);

    r.gravar();
    // Writing the whole row would have put "Suco" back over the other terminal's name.
    EXPECT_EQ(valorEm(*outra, QStringLiteral("select nome || '/' || preco from produtos where id = 5")),
              QStringLiteral("Suco de laranja/7.25"));
    // The record shows the row as it now is.
    EXPECT_EQ(r.valor(QStringLiteral("nome")).toString(), QStringLiteral("Suco de laranja"));
    EXPECT_FALSE(r.alterado(QStringLiteral("preco")));

    // No change: nothing is written (the other terminal's later change stays).
    q.definirSQL(QStringLiteral("update produtos set preco = 9 where id = 5"));
    ASSERT_EQ(q.executar(), 1);
    r.editar();
    // Had this gravar written the 7.25 the record still holds, the other terminal's 9 would be
    // lost.
    r.gravar();
    EXPECT_EQ(valorEm(*outra, QStringLiteral("select preco from produtos where id = 5")), QStringLiteral("9.00"));
    // Reads the row again by its key, bringing in what others changed.
    r.atualizar();
    EXPECT_EQ(plat::VariantDecimal(r.valor(QStringLiteral("preco"))), Decimal(9));

    // Changing the key moves the row.
    r.definir(QStringLiteral("id"), 6);
    // The update has to search by the old key, 5, while it sets the new one, 6. Searching by the
    // new value would find no row.
    r.gravar();
    EXPECT_EQ(valorEm(*outra, QStringLiteral("select string_agg(id::text, ',') from produtos")), QStringLiteral("6"));
    EXPECT_TRUE(r.abrir({6}));
    // Opening a key that does not exist returns false and closes the record, so the earlier row
    // cannot be edited by mistake.
    EXPECT_FALSE(r.abrir({5}));
    EXPECT_EQ(r.estado(), Estado::Fechado);
}

// A key of two columns, and the ways to leave a row without saving it.
TEST(RegistroEditavel, ChaveCompostaExcluirECancelar)
{
    BancoTeste banco;
    banco.executar(QStringLiteral("create table itens (emp integer, cod integer, nome text, primary key (emp, cod))"));
    // Rows 1.1 and 1.2 share emp, and 1.1 and 2.1 share cod, so a condition on only one key column
    // would touch more than one row.
    banco.executar(QStringLiteral("insert into itens values (1, 1, 'a'), (1, 2, 'b'), (2, 1, 'c')"));
    RegistroEditavel r(QStringLiteral("itens"), {QStringLiteral("emp"), QStringLiteral("cod")});

    ASSERT_TRUE(r.abrir({1, 2}));
    r.definir(QStringLiteral("nome"), Q("mudado"));
    // definir starts the edit by itself; editar was not called.
    EXPECT_EQ(r.estado(), Estado::Editando);
    r.cancelar();
    EXPECT_EQ(r.estado(), Estado::Navegando);
    // cancelar brings back the value as it was read, and the change is forgotten.
    EXPECT_EQ(r.valor(QStringLiteral("nome")).toString(), QStringLiteral("b"));
    EXPECT_FALSE(r.alterado(QStringLiteral("nome")));
    EXPECT_THROW(r.gravar(), plat::Erro);  // nothing is being edited

    r.novo();
    r.definir(QStringLiteral("emp"), 3);
    r.definir(QStringLiteral("cod"), 3);
    r.cancelar();
    // Leaves open which state follows; what matters is that the record no longer inserts and that
    // the table is unchanged.
    EXPECT_NE(r.estado(), Estado::Inserindo);
    EXPECT_EQ(banco.valor(QStringLiteral("select string_agg(emp || '.' || cod || nome, ',' order by emp, cod) from itens")),
              QStringLiteral("1.1a,1.2b,2.1c"));

    ASSERT_TRUE(r.abrir({1, 2}));
    // Deletes by both key columns and closes the record. The rows 1.1 and 2.1, which each share
    // half of the key, must remain.
    r.excluir();
    EXPECT_EQ(r.estado(), Estado::Fechado);
    EXPECT_FALSE(r.abrir({1, 2}));
    EXPECT_EQ(banco.valor(QStringLiteral("select string_agg(emp || '.' || cod || nome, ',' order by emp, cod) from itens")),
              QStringLiteral("1.1a,2.1c"));
    // The record is closed, so there is no row to delete; a second call throws instead of doing
    // nothing.
    EXPECT_THROW(r.excluir(), plat::Erro);
}

// An update of a row that has gone matches nothing, which the server does not treat as an error.
// The record has to turn zero rows into an exception, or the user would believe the change was
// saved.
TEST(RegistroEditavel, LinhaExcluidaPorOutroTerminalNaoEGravadaEmSilencio)
{
    BancoTeste banco;
    criarProdutos(banco);
    banco.executar(QStringLiteral("insert into produtos (id, nome) values (1, 'Água')"));
    auto outra = banco.novaConexao(QStringLiteral("outra_exclusao"));
    RegistroEditavel r(QStringLiteral("produtos"), {QStringLiteral("id")});
    ASSERT_TRUE(r.abrir({1}));
    r.definir(QStringLiteral("nome"), Q("Água com gás"));
    Consulta q(outra.get());
    q.definirSQL(QStringLiteral("delete from produtos"));
    ASSERT_EQ(q.executar(), 1);
    EXPECT_THROW(r.gravar(), plat::Erro);
    EXPECT_EQ(contar(banco.conexao(), QStringLiteral("produtos")), 0);
    {
        Transacao t;
        // Runs inside a transaction because travar demands one; without it the call would throw
        // for that reason and prove nothing about the row.
        EXPECT_THROW(r.travar(), plat::Erro) << "a row that is gone cannot be locked";
    }
}

// Two connections in one thread play two terminals. The first locks a row and holds it while the
// second tries.
TEST(RegistroEditavel, TravarLinhaPresaPorOutroTerminal)
{
    BancoTeste banco;
    criarProdutos(banco);
    banco.executar(QStringLiteral("insert into produtos (id, nome) values (1, 'Chá'), (2, 'Mate')"));
    auto outra = banco.novaConexao(QStringLiteral("outra_trava"));

    RegistroEditavel dele(QStringLiteral("produtos"), {QStringLiteral("id")}, outra.get());
    ASSERT_TRUE(dele.abrir({1}));
    // Held by pointer so that the test can end this transaction in the middle by resetting it.
    auto transacaoDele = std::make_unique<Transacao>(outra.get());
    dele.travar();

    RegistroEditavel meu(QStringLiteral("produtos"), {QStringLiteral("id")});
    ASSERT_TRUE(meu.abrir({1}));
    {
        Transacao t;
        try {
            // Must fail at once and not wait: the holder lives in this same thread, so a waiting
            // lock would hang the test for good.
            meu.travar();
            ADD_FAILURE() << "locked a row another terminal holds";
        } catch (const ErroBanco& e) {
            // registroTravado lets callers tell "in use elsewhere" from other database errors.
            EXPECT_TRUE(e.registroTravado()) << e.codigo().toStdString();
        }
    }
    // Another row is free.
    RegistroEditavel outroMeu(QStringLiteral("produtos"), {QStringLiteral("id")});
    ASSERT_TRUE(outroMeu.abrir({2}));
    {
        Transacao t;
        // The lock covers a single row, so its neighbour can be locked meanwhile.
        EXPECT_NO_THROW(outroMeu.travar());
        t.confirmar();
    }
    // Once the other terminal ends its transaction, the row can be locked and written.
    transacaoDele.reset();
    {
        Transacao t;
        // The other guard was dropped without confirming, and the rollback released its lock.
        meu.travar();
        meu.definir(QStringLiteral("nome"), Q("Chá verde"));
        // Saves inside the transaction that holds the lock, so no other terminal can change the
        // row between locking and writing.
        meu.gravar();
        t.confirmar();
    }
    EXPECT_EQ(valorEm(*outra, QStringLiteral("select nome from produtos where id = 1")), Q("Chá verde"));
    // A lock taken with no transaction would be gone at once.
    EXPECT_THROW(meu.travar(), plat::Erro);
}

TEST(RegistroEditavel, NomesQueNaoSaoSimplesSaoRecusados)
{
    BancoTeste banco;
    criarProdutos(banco);
    // A schema prefix, quotes and a trailing newline are refused like the plainly foreign texts.
    // An empty key list is refused too, since an update or delete would then have nothing to pick
    // its row by.
    const std::vector<std::pair<QString, QStringList>> recusados = {
        {QStringLiteral("produtos; drop table produtos"), {QStringLiteral("id")}},
        {QStringLiteral("public.produtos"), {QStringLiteral("id")}},
        {QStringLiteral("\"produtos\""), {QStringLiteral("id")}},
        {QStringLiteral("produtos\n"), {QStringLiteral("id")}},
        {QString(), {QStringLiteral("id")}},
        {QStringLiteral("produtos"), {QStringLiteral("id = id or true")}},
        {QStringLiteral("produtos"), {QStringLiteral("id"), QStringLiteral("nome--")}},
        {QStringLiteral("produtos"), {}},
    };
    for (const auto& [tabela, chaves] : recusados) {
        SCOPED_TRACE(tabela.toStdString() + " / " + chaves.join(QLatin1Char(',')).toStdString());
        // The constructor itself throws, so such names never get as far as a statement.
        EXPECT_THROW(RegistroEditavel(tabela, chaves), plat::Erro);
    }
    RegistroEditavel r(QStringLiteral("produtos"), {QStringLiteral("id")});
    r.novo();
    // Field names given later pass through a check of their own, because they too end up in the
    // text of an insert or update.
    EXPECT_THROW(r.definir(QStringLiteral("nome; drop table produtos"), 1), plat::Erro);
    EXPECT_THROW(r.valor(QStringLiteral("nao_existe")), plat::Erro);
    // Succeeds only if the table is still there, and the count shows that none of the calls wrote
    // to it.
    EXPECT_EQ(contar(banco.conexao(), QStringLiteral("produtos")), 0);
}

// ---------------------------------------------------------------------------------------------
// Advisory locks

TEST(Travas, ExigemTransacao)
{
    BancoTeste banco;
    // These locks last until the end of the transaction. Outside one they would be gone as soon as
    // the statement finished, so both calls throw instead of seeming to protect something.
    EXPECT_THROW(plat::TravarNaTransacao(banco.conexao(), 1, 1), plat::Erro);
    EXPECT_THROW(plat::TentarTravarNaTransacao(banco.conexao(), 1, 1), plat::Erro);
}

// A lock is identified by the kind of work and the key together. It belongs to the session, and it
// is let go when the transaction ends in either way.
TEST(Travas, OutroTerminalEsperaOMesmoTipoEChave)
{
    BancoTeste banco;
    auto outra = banco.novaConexao(QStringLiteral("outra_travas"));
    // Two lock spaces, as two kinds of work would use.
    const std::int32_t umaObra = 1, outraObra = 2;
    const std::int32_t chave = plat::ChaveTrava(QStringLiteral("venda"), 1);
    {
        Transacao minha;
        plat::TravarNaTransacao(banco.conexao(), umaObra, chave);
        EXPECT_TRUE(plat::TentarTravarNaTransacao(banco.conexao(), umaObra, chave)) << "the holder takes it again";
        {
            Transacao dele(outra.get());
            // The try answers false at once instead of waiting; in a single thread the waiting
            // form would never return here.
            EXPECT_FALSE(plat::TentarTravarNaTransacao(*outra, umaObra, chave));
            EXPECT_TRUE(plat::TentarTravarNaTransacao(*outra, outraObra, chave));
            // Another key, a negative one included, is a separate lock even within the same kind
            // of work.
            EXPECT_TRUE(plat::TentarTravarNaTransacao(*outra, umaObra, chave + 1));
            EXPECT_TRUE(plat::TentarTravarNaTransacao(*outra, umaObra, -1));
            dele.confirmar();
        }
        {
            // Its lock of the other space went with its transaction.
            Transacao denovo;
            // The guard here is nested in the outer one, so this lock too is held until the outer
            // transaction ends.
            EXPECT_TRUE(plat::TentarTravarNaTransacao(banco.conexao(), outraObra, chave));
            denovo.confirmar();
        }
        minha.confirmar();
    }
    {
        Transacao dele(outra.get());
        EXPECT_TRUE(plat::TentarTravarNaTransacao(*outra, umaObra, chave)) << "not released at commit";
        {
            Transacao minha;
            // With the roles swapped, this connection is the one refused, so the lock does not
            // favour the main connection.
            EXPECT_FALSE(plat::TentarTravarNaTransacao(banco.conexao(), umaObra, chave));
        }
    }  // rolled back: released as well
    Transacao minha;
    EXPECT_TRUE(plat::TentarTravarNaTransacao(banco.conexao(), umaObra, chave)) << "not released at rollback";
    EXPECT_NO_THROW(plat::TravarNaTransacao(banco.conexao(), umaObra, chave));
}

// The session lock's try sent with other statements takes it as TentarTravarNaSessao does, and a
// statement after it that fails does not give it back.
TEST(Travas, TentativaEnviadaComOutrasInstrucoes)
{
    // Session locks outlive transactions and stay until they are released or the session ends, so
    // each successful try below has its own release.
    BancoTeste banco;
    Conexao& c = banco.conexao();
    auto outra = banco.novaConexao(QStringLiteral("outra_tentativa"));
    const std::int32_t obra = 9, chave = 42;
    Consulta antes, tentativa, depois;
    antes.definirSQL(QStringLiteral("select 1 as um"));
    // Only sets the statement up in the Consulta; nothing is locked until the batch is sent.
    // TravaTomada then reads the answer from the result.
    plat::DefinirTentativaNaSessao(tentativa, obra, chave);
    depois.definirSQL(QStringLiteral("select 2 as dois"));
    // Prepared the first time of the session (a round trip more), then one round trip in all.
    long long idas = c.idasEVoltas();
    Consulta::abrirJuntas({&antes, &tentativa, &depois});
    // The extra round trip prepares the statement that tries the lock. The batch below reuses it
    // and needs one.
    EXPECT_EQ(c.idasEVoltas() - idas, 2);
    EXPECT_TRUE(plat::TravaTomada(tentativa));
    // PostgreSQL counts session locks, so a session that takes one twice must release it twice.
    // Released here, the second try starts from a free lock.
    plat::DestravarNaSessao(c, obra, chave);
    idas = c.idasEVoltas();
    Consulta::abrirJuntas({&antes, &tentativa, &depois});
    EXPECT_EQ(c.idasEVoltas() - idas, 1);
    EXPECT_TRUE(plat::TravaTomada(tentativa));
    EXPECT_EQ(depois.inteiro(QStringLiteral("dois")), 2);
    // The answer depends on who asks: the other connection sees another session as the holder,
    // while this one would see itself.
    EXPECT_EQ(plat::DetentorDaTrava(*outra, obra, chave), plat::DetentorTrava::OutraSessao);
    // Another session's try, with its own statements, does not take it.
    Consulta dele(outra.get()), deleDepois(outra.get());
    plat::DefinirTentativaNaSessao(dele, obra, chave);
    deleDepois.definirSQL(QStringLiteral("select 3 as tres"));
    Consulta::abrirJuntas({&dele, &deleDepois});
    // The refused try is not an error, so the statements sent with it still run; the result has to
    // be asked.
    EXPECT_FALSE(plat::TravaTomada(dele));
    plat::DestravarNaSessao(c, obra, chave);
    EXPECT_EQ(plat::DetentorDaTrava(c, obra, chave), plat::DetentorTrava::Nenhum);
    // A failure after the try: not open, but the lock is held by this session.
    Consulta denovo, falha;
    plat::DefinirTentativaNaSessao(denovo, obra, chave);
    falha.definirSQL(QStringLiteral("select * from nao_existe"));
    EXPECT_EQ(codigoDoErro([&] { Consulta::abrirJuntas({&denovo, &falha}); }), QStringLiteral("42P01"));
    // A closed query answers false, which here does not mean that the lock is free. After a failed
    // batch the caller has to ask DetentorDaTrava or release the lock.
    EXPECT_FALSE(plat::TravaTomada(denovo));
    // The failure rolled back the batch, but PostgreSQL does not undo a session lock on rollback.
    EXPECT_EQ(plat::DetentorDaTrava(c, obra, chave), plat::DetentorTrava::EstaSessao);
    // Without this release the lock would stay with the connection for as long as it lives.
    plat::DestravarNaSessao(c, obra, chave);
    EXPECT_EQ(plat::DetentorDaTrava(*outra, obra, chave), plat::DetentorTrava::Nenhum);
}

// The key is computed without a database. Two terminals exclude each other only if they get the
// same number for the same text, so a change to the calculation would let old and new programs
// work side by side on one record.
TEST(Travas, ChaveEstavelESemDiferencaDeCaixa)
{
    struct Caso {
        const char* texto;
        std::int32_t numero;
        std::int32_t chave;
    };
    // Fixed values: every terminal, now and after any rebuild, must compute the same keys.
    const std::vector<Caso> casos = {
        {"venda", 1, -1322268676},
        {"VENDA", 1, -1322268676},
        {"clientes", 2, 152575700},
        {"ação", 7, 1393045742},
        {"AÇÃO", 7, 1393045742},
        {"", 0, 1268118805},
        {"Produtos", -1, -1418217725},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.texto);
        // Upper and lower case give one key, accented letters included: "ação" and "AÇÃO" both
        // give 1393045742.
        EXPECT_EQ(plat::ChaveTrava(Q(c.texto), c.numero), c.chave);
    }
    // Both the number and the text enter the key, so different records of one kind of document do
    // not block each other here.
    EXPECT_NE(plat::ChaveTrava(QStringLiteral("venda"), 1), plat::ChaveTrava(QStringLiteral("venda"), 2));
    EXPECT_NE(plat::ChaveTrava(QStringLiteral("venda"), 1), plat::ChaveTrava(QStringLiteral("vendas"), 1));
}
