// The schema as the schema files build it: the sales, products, stock, cash, finance and budget
// tables with their columns, keys, types and defaults, the names the schema updater looks for, the
// hot-path indexes, and the database functions of the sale total and the register balance.
#include "EsquemaBanco.h"
#include "FixtureApp.h"

#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QStringList>

#include <algorithm>

namespace {

// Fixture for the tests that ask a live database; it reads through the inherited banco. The tests
// named EsquemaDoPrograma do without it, since they only parse SQL text and compare the resulting
// model.
class Esquema : public TesteApp {
protected:
    // The first column of every row.
    QStringList coluna(const QString& sql, const QVariantList& valores = {})
    {
        // The values are bound by position, so the list must follow the order in which the
        // placeholders appear in the SQL: ":v, :e" takes sale then company, while "emp_001 = :e
        // and ven_001 = :v" takes company then sale.
        plat::Consulta q(&banco->conexao());
        q.definirSQL(sql);
        for (int i = 0; i < valores.size(); ++i)
            q.parametro(i, valores.at(i));
        q.abrir();
        QStringList r;
        // A null value still adds an entry, as empty text. Once joined, one null row and no rows
        // at all look the same, and the sale total test relies on this for a sale that does not
        // exist.
        for (q.primeiro(); !q.fim(); q.proximo())
            r << plat::VariantTexto(q.valor(0));
        return r;
    }
    // The rows of the first column joined, for readable failures.
    std::string texto(const QString& sql, const QVariantList& valores = {})
    {
        // A query that returns more rows than expected gives "a ; b", which cannot equal a single
        // expected value, so surplus rows fail the comparison too.
        return coluna(sql, valores).join(QStringLiteral(" ; ")).toStdString();
    }
};

// Makes a comparison of names independent of their order. The list is taken by value, so the
// caller's order survives, and duplicates stay in the text: "a a b" differs from "a b".
QString juntar(QStringList l)
{
    l.sort();
    return l.join(QLatin1Char(' '));
}

// Works on the program's own schema files without a database. One set collects the names of every
// kind of object, which is stricter than PostgreSQL itself: there a function or a constraint may
// share the name of a table.
TEST(EsquemaDoPrograma, CadaComandoELidoEOsNomesSaoUnicos)
{
    const TEsquemaBanco e = LerEsquemaBanco(ArquivosEsquemaBanco());
    // A floor, not an exact count, so new tables need no change here. Without it, a reading that
    // returned nothing would pass, because the loops below would have nothing to check.
    EXPECT_GE(e.tabelas.size(), 60);
    QSet<QString> nomes;
    for (const TTabelaEsquema& t : e.tabelas) {
        EXPECT_FALSE(nomes.contains(t.nome)) << t.nome.toStdString();
        nomes.insert(t.nome);
        EXPECT_FALSE(t.colunas.isEmpty()) << t.nome.toStdString();
    }
    // The four lists hold the same element type, so one loop serves them all; going through
    // pointers avoids copying the lists.
    for (const auto* lista : {&e.indices, &e.estatisticas, &e.funcoes, &e.sequencias})
        for (const TObjetoEsquema& o : *lista) {
            EXPECT_FALSE(nomes.contains(o.nome)) << o.nome.toStdString();
            nomes.insert(o.nome);
        }
    // Constraints come last because each must point at a table already in the model. A check
    // constraint carries no columns in the model, so for it only the name and the table are
    // tested.
    for (const TRestricaoEsquema& r : e.restricoes) {
        EXPECT_FALSE(nomes.contains(r.nome)) << r.nome.toStdString();
        nomes.insert(r.nome);
        // This has to be an ASSERT: the loop below dereferences the same look-up, and a null table
        // would crash the run instead of reporting the constraint.
        ASSERT_NE(e.tabela(r.tabela), nullptr) << r.nome.toStdString();
        for (const QString& c : r.colunas)
            EXPECT_NE(e.tabela(r.tabela)->coluna(c), nullptr) << r.nome.toStdString() << " " << c.toStdString();
    }
}

TEST(EsquemaDoPrograma, ComandosSemComentariosComTextosInteiros)
{
    // Each piece holds a semicolon that must not split: in a line comment, in a quoted text, in a
    // block comment. The dollar-quoted body also holds "--", which must not be taken for a
    // comment. The last command has no closing semicolon and still counts.
    const QStringList c = ComandosSQL(QStringLiteral(
        "-- a; comment\ncreate table t (a varchar(2) default 'x;y', -- b; c\n b integer);\n"
        "create function f() returns text language sql as $f$ select 'a;--b' $f$;\n/* c; d */ set x = 1"));
    // Stops here on a wrong count, since at() beyond the end of the list would abort the whole
    // program.
    ASSERT_EQ(c.size(), 3);
    // The blanks and line breaks left around a removed comment are of no interest, so simplified()
    // folds them before the comparison.
    EXPECT_EQ(c.at(0).simplified(), QStringLiteral("create table t (a varchar(2) default 'x;y', b integer)"));
    // Compared without simplified(): the function must come out character for character, with
    // 'a;--b' whole and without the line break that stood before "create".
    EXPECT_EQ(c.at(1), QStringLiteral("create function f() returns text language sql as $f$ select 'a;--b' $f$"));
    EXPECT_EQ(c.at(2).simplified(), QStringLiteral("set x = 1"));
}

// A file of the schema read into the model: keys inline, by constraint or by a key item, required
// columns (a generated key among them), sizes, later columns and relaxed ones, named constraints
// with their columns; rights and comments pass, a statement of any other kind stops the reading.
TEST(EsquemaDoPrograma, ArquivoLidoNoModelo)
{
    // The directory and the files in it are deleted when this object goes out of scope, so it must
    // outlive every reading of the paths handed out below.
    QTemporaryDir pasta;
    // Writes one file and returns its full path. The QFile is local to the lambda, so it is
    // flushed and closed on return, before the reader opens the same path.
    const auto arquivo = [&](const char* nome, const char* texto) {
        QFile f(pasta.filePath(QString::fromLatin1(nome)));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(texto);
        return f.fileName();
    };
    // Each statement covers one way of saying a thing: a key by named constraint in pai, inline in
    // filho, as an unnamed item in par; a column added and another relaxed after creation; a
    // constraint added later. The set, grant, comment and owner statements must leave no trace in
    // the model.
    const QString a = arquivo("a.sql",
        "set client_encoding = 'UTF8';\n"
        "create table pai (id serial, nome varchar(40) not null, constraint pk_pai primary key (id));\n"
        "create table filho (id integer primary key, id_pai integer not null, obs text default 'a, b',\n"
        "  constraint fk_filho_pai foreign key (id_pai) references pai (id), unique (obs));\n"
        "create table par (a integer, b integer, primary key (a, b));\n"
        "alter table filho add column extra varchar(10) not null default '';\n"
        "alter table filho alter column id_pai drop not null;\n"
        "alter table par add constraint ck_par check (a < b);\n"
        "create index ix_filho on filho (id_pai);\n"
        "grant select on pai to public; comment on table pai is 'x';\n"
        "alter table pai owner to outro;\n");
    const TEsquemaBanco e = LerEsquemaBanco({a});
    ASSERT_EQ(e.tabelas.size(), 3);
    const TTabelaEsquema* pai = e.tabela(QStringLiteral("pai"));
    const TTabelaEsquema* filho = e.tabela(QStringLiteral("filho"));
    // Both pointers are used unchecked from here on, so a missing table has to end the test at
    // this point.
    ASSERT_TRUE(pai && filho);
    EXPECT_EQ(pai->chave, QStringList{QStringLiteral("id")});
    // The id was declared only as "serial", with no "not null" of its own, yet it has to come out
    // as required, because the database makes such a column not null.
    EXPECT_TRUE(pai->coluna(QStringLiteral("id"))->obrigatoria);
    EXPECT_EQ(pai->coluna(QStringLiteral("nome"))->tamanhoTexto, 40);
    EXPECT_EQ(filho->chave, QStringList{QStringLiteral("id")});
    QStringList colunas;
    // Writes each column as its name, with "!" when it is required, so that one comparison covers
    // names, order and obligation together.
    for (const TColunaEsquema& c : filho->colunas)
        colunas << c.nome + (c.obrigatoria ? QStringLiteral("!") : QString());
    // id is required through its inline key; id_pai began as "not null" and lost it in the later
    // alter; obs never had it; extra, added by alter table, goes to the end and keeps its own "not
    // null".
    EXPECT_EQ(colunas.join(QLatin1Char(' ')), QStringLiteral("id! id_pai obs extra!"));
    // The comma inside 'a, b' must not end the column. The definition is everything after the
    // column name, with the default included.
    EXPECT_EQ(filho->coluna(QStringLiteral("obs"))->definicao, QStringLiteral("text default 'a, b'"));
    // Compared as a list, so the order of the columns in a composite key counts: (a, b) is not (b,
    // a).
    EXPECT_EQ(e.tabela(QStringLiteral("par"))->chave, (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    QStringList restricoes;
    for (const TRestricaoEsquema& r : e.restricoes)
        restricoes << r.tabela + QLatin1Char('.') + r.nome + QLatin1Char('(') + r.colunas.join(QLatin1Char(',')) + QLatin1Char(')');
    // Only named constraints are listed: the unnamed unique (obs) and the unnamed keys of filho
    // and par are absent. They keep the order of reading, so the one added by alter table comes
    // last, and a check has empty parentheses.
    EXPECT_EQ(restricoes.join(QLatin1Char(' ')), QStringLiteral("pai.pk_pai(id) filho.fk_filho_pai(id_pai) par.ck_par()"));
    ASSERT_EQ(e.indices.size(), 1);
    EXPECT_EQ(e.indices.at(0).nome, QStringLiteral("ix_filho"));

    // The refused statement sits in a second file, so the test also shows that the error names the
    // file at fault, not the first one read.
    const QString b = arquivo("b.sql", "create view v as select 1;\n");
    try {
        LerEsquemaBanco({a, b});
        // Reached only if the reading did not throw; without this line a reader that silently
        // accepted the view would pass the test.
        ADD_FAILURE() << "a view was taken in";
    } catch (const plat::Erro& erro) {
        // Only the start of the message is fixed; whatever follows the file name is free to
        // change.
        EXPECT_TRUE(erro.mensagem().startsWith(QStringLiteral("Comando não reconhecido em b.sql"))) << erro.what();
    }
}

// "create extension" is read in its plain form only, its name one plain identifier; the indexes of the
// file that creates it need it, those of other files do not.
TEST(EsquemaDoPrograma, ExtensaoSoNaFormaSimples)
{
    QTemporaryDir pasta;
    // Opening with WriteOnly empties an existing file, so the loop further down can write x.sql
    // again for each case without leftovers from the one before.
    const auto arquivo = [&](const QString& nome, const QByteArray& texto) {
        QFile f(pasta.filePath(nome));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(texto);
        return f.fileName();
    };
    const QString tabela = arquivo(QStringLiteral("a.sql"), "create table t (a text, b text);\n");
    // The order of the statements matters here: one index stands before both extensions and the
    // other after them. Mixed case and "if not exists" are there to be accepted as part of the
    // plain form.
    const QString comExtensao = arquivo(QStringLiteral("b.sql"),
                                        "create index ix_antes on t (a);\n"
                                        "CREATE EXTENSION IF NOT EXISTS Pg_Trgm;\n"
                                        "create extension btree_gin;\n"
                                        "create index ix_trgm on t using gin (upper(a) gin_trgm_ops);\n");
    const QString outro = arquivo(QStringLiteral("c.sql"), "create index ix_outro on t (b);\n");
    const TEsquemaBanco e = LerEsquemaBanco({tabela, comExtensao, outro});
    QStringList extensoes, indices;
    for (const TObjetoEsquema& x : e.extensoes)
        extensoes << x.nome;
    for (const TObjetoEsquema& i : e.indices)
        indices << i.nome + QLatin1Char('(') + i.extensoes.join(QLatin1Char(',')) + QLatin1Char(')');
    // "Pg_Trgm" is recorded as "pg_trgm", the way PostgreSQL folds an unquoted identifier to lower
    // case.
    EXPECT_EQ(extensoes.join(QLatin1Char(' ')), QStringLiteral("pg_trgm btree_gin"));
    // The link goes by position in the file, not by what the index uses. ix_trgm uses only
    // gin_trgm_ops but lists both extensions created above it; ix_antes comes before them and
    // ix_outro is in another file, so both list none.
    EXPECT_EQ(indices.join(QLatin1Char(' ')), QStringLiteral("ix_antes() ix_trgm(pg_trgm,btree_gin) ix_outro()"));

    // Two kinds of refusal. A clause after the name makes the whole command unrecognised; a name
    // that is quoted, holds "$" or starts with a digit is reported as an invalid name.
    const struct {
        const char* comando;
        const char* erro;
    } recusados[] = {
        {"create extension pg_trgm with schema public", "Comando não reconhecido em x.sql"},
        {"create extension pg_trgm cascade", "Comando não reconhecido em x.sql"},
        {"create extension if not exists pg_trgm version '1.6'", "Comando não reconhecido em x.sql"},
        {"create extension \"pg_trgm\"", "Nome de extensão inválido em x.sql"},
        {"create extension pg_trgm$x", "Nome de extensão inválido em x.sql"},
        {"create extension 1pg", "Nome de extensão inválido em x.sql"},
    };
    for (const auto& c : recusados) {
        SCOPED_TRACE(c.comando);
        const QString x = arquivo(QStringLiteral("x.sql"), QByteArray(c.comando) + ";\n");
        try {
            LerEsquemaBanco({tabela, x});
            ADD_FAILURE() << "taken in";
        } catch (const plat::Erro& erro) {
            // The expected texts have accents, so they are decoded as UTF-8; taken as Latin-1 they
            // would never match.
            EXPECT_TRUE(erro.mensagem().startsWith(QString::fromUtf8(c.erro))) << erro.what();
        }
    }
}

// Every table of the schema files, with its columns and primary key, and no other.
TEST_F(Esquema, TabelasComSuasColunasEChaves)
{
    // The expected side comes from parsing the schema files and the other side from the catalogue
    // of the test database. A mistake in the parser therefore shows up here as well as a mistake
    // in the database.
    const TEsquemaBanco esquema = LerEsquemaBanco(ArquivosEsquemaBanco());
    QStringList nomes;
    for (const TTabelaEsquema& t : esquema.tabelas) {
        SCOPED_TRACE(t.nome.toStdString());
        nomes << t.nome;
        const QStringList colunas = coluna(QStringLiteral("select column_name from information_schema.columns "
                                                          "where table_schema = 'public' and table_name = :t"),
                                           {t.nome});
        QStringList esperadas, obrigatorias;
        for (const TColunaEsquema& c : t.colunas) {
            esperadas << c.nome;
            if (c.obrigatoria)
                obrigatorias << c.nome;
        }
        EXPECT_EQ(colunas.size(), esperadas.size());
        EXPECT_EQ(juntar(colunas).toStdString(), juntar(esperadas).toStdString());
        // PostgreSQL reports primary key columns as not nullable even when the file never says
        // "not null", so the model must mark them as required for the two lists to agree.
        EXPECT_EQ(juntar(coluna(QStringLiteral("select column_name from information_schema.columns where "
                                               "table_schema = 'public' and table_name = :t and is_nullable = 'NO'"),
                                {t.nome}))
                      .toStdString(),
                  juntar(obrigatorias).toStdString());
        // The table name is part of the join because PostgreSQL keeps constraint names unique only
        // within a table; joining by name alone could mix in the columns of another table.
        const QStringList chave = coluna(
            QStringLiteral("select k.column_name from information_schema.table_constraints c "
                           "join information_schema.key_column_usage k on k.constraint_schema = c.constraint_schema "
                           " and k.constraint_name = c.constraint_name and k.table_name = c.table_name "
                           "where c.table_schema = 'public' and c.table_name = :t and c.constraint_type = 'PRIMARY KEY' "
                           "order by k.ordinal_position"),
            {t.nome});
        // Not sorted, unlike the column lists, because the order within a key counts. A table
        // without a primary key gives empty text on both sides.
        EXPECT_EQ(chave.join(QLatin1Char(' ')).toStdString(), t.chave.join(QLatin1Char(' ')).toStdString());
    }
    // The loop above finds what the database lacks; this finds what it has in excess.
    // information_schema.tables lists views as well, so a view in the public schema would also
    // fail here.
    EXPECT_EQ(juntar(coluna(QStringLiteral("select table_name from information_schema.tables where table_schema = 'public'")))
                  .toStdString(),
              juntar(nomes).toStdString());
    // The reference the schema updater compares with also names every constraint a fresh database has.
    QStringList restricoes;
    for (const TRestricaoEsquema& r : esquema.restricoes)
        restricoes << r.nome;
    // The count must be exactly 1: 0 means the constraint is missing from the database, and 2
    // would mean the same name on two tables, which PostgreSQL permits.
    for (const QString& r : restricoes)
        EXPECT_EQ(texto(QStringLiteral("select count(*) from pg_constraint where connamespace = 'public'::regnamespace "
                                       "and conname = :n"),
                        {r}),
                  "1")
            << r.toStdString();
}

TEST_F(Esquema, TiposDeDinheiroQuantidadeEMomento)
{
    struct Caso {
        const char* tabela;
        const char* coluna;
        const char* tipo;
    };
    // The types are written as format_type prints them, so varchar(20) appears as "character
    // varying(20)". The scale decides what is kept: PostgreSQL rounds on writing, so 1.005 becomes
    // 1.01 in a numeric(15,2) and stays 1.005 in a numeric(15,3).
    const Caso casos[] = {
        {"venda", "ven_009", "numeric(15,2)"},
        {"venda", "ven_004", "timestamp without time zone"},
        {"venda", "hora_agendamento", "time without time zone"},
        {"venda", "ven_036", "character varying(20)"},
        {"vendaitem", "ite_002", "numeric(15,3)"},
        {"vendaitem", "ite_005", "numeric(15,2)"},
        {"vendaitem", "quantidade_impressao", "numeric(15,3)"},
        {"vendaitem", "ite_008", "character varying(1)"},
        {"vendaitem", "icms_perc", "numeric(10,2)"},
        {"vendaitem", "reserva_producao", "integer"},  // the key of an advisory lock
        {"vendaitem", "reserva_terminal", "character varying(100)"},  // as ite_comp
        {"vendaitem", "reserva_data_hora", "timestamp without time zone"},
        {"materiais", "gtin", "character(50)"},
        {"materiais", "mat_018", "numeric(10,2)"},
        {"materiais", "tara_balanca", "numeric(10,3)"},
        {"materiais", "tipo", "character(1)"},
        {"materiais", "mat_010", "bytea"},
        {"composicao", "rendimento", "numeric(15,2)"},
        {"setor_estoque_material", "quantidade", "numeric(15,3)"},
        {"movimentoestoque", "data", "timestamp without time zone"},
        {"movimentoestoque", "observacao", "character varying(255)"},
        {"formapgto", "taxa", "numeric(5,2)"},
        {"formapgto", "dias", "smallint"},
        {"orcamento_item", "valor_unitario", "numeric(15,3)"},
        {"orcamento_item", "valor_desconto", "numeric(15,2)"},
        {"caixaitem", "hora", "time without time zone"},
        {"cpagar", "imagem", "bytea"},
        {"mesa", "data_reserva", "date"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(QStringLiteral("%1.%2").arg(QLatin1String(c.tabela), QLatin1String(c.coluna)).toStdString());
        // to_regclass gives null for an unknown table instead of raising an error, so a missing
        // table or column ends as empty text and fails under its own trace, and the remaining
        // cases still run.
        EXPECT_EQ(texto(QStringLiteral("select format_type(atttypid, atttypmod) from pg_attribute "
                                       "where attrelid = to_regclass(:t) and attname = :c"),
                        {QString::fromLatin1(c.tabela), QString::fromLatin1(c.coluna)}),
                  c.tipo);
    }
}

TEST_F(Esquema, PadroesEColunasObrigatorias)
{
    struct Caso {
        const char* tabela;
        const char* coluna;
        const char* padrao;  // as the catalogue prints it; empty for none; "serial" for a generated key
        bool obrigatoria;
    };
    // Defaults are compared as text, so "0" and "0.0" are different here although they are equal
    // as numbers. A default does not make a column required: materiais.rendimento has 100.0 and
    // still accepts an explicit null.
    const Caso casos[] = {
        {"setor_estoque", "id_situacao", "4", true},
        {"setor_estoque", "descricao", "", true},
        {"materiais", "valor_atacado", "0.0", true},
        {"materiais", "rendimento", "100.0", false},
        {"materiais", "tara_balanca", "0.0", false},
        {"materiais", "tipo", "'P'::bpchar", false},
        {"materiais", "disponivel", "false", false},
        {"materiais", "b_exige_70pc_valor_unit", "false", true},
        {"materiais", "naocobrar10porcento", "false", false},
        {"materiais", "mat_009", "0", true},
        {"categoria", "cat_003", "0", true},
        {"composicao", "rendimento", "100.0", false},
        {"composicao", "id_setor", "", true},
        {"setor_estoque_material", "quantidade", "0.0", true},
        {"setor_estoque_composicao", "quantidade", "0.0", true},
        {"movimentoestoque", "id_movimentoestoque", "serial", true},
        {"movimento_estoque_composicao", "id_movimento_estoque_composicao",
         "serial", true},
        {"caixaitem", "data", "LOCALTIMESTAMP", false},
        {"caixaitem", "hora", "LOCALTIME", false},
        {"creceber", "id_creceber", "serial", true},
        {"creceber", "valor_juros", "0", true},
        {"creceber", "valor_total", "0", true},
        {"creceber_parcela", "data", "LOCALTIMESTAMP", false},
        {"cpagar", "id_cpagar", "serial", true},
        {"banco", "id_banco", "serial", true},
        {"contacorrente", "id_banco", "", true},
        {"contacorrente", "saldo", "0", false},
        {"movimentocontacorrente", "id_movimento", "serial", true},
        {"formapgto", "b_tef", "false", true},
        {"formapgto", "codigo_ecf", "1", true},
        {"formapgto", "taxa", "0.0", false},
        {"orcamento", "id_orcamento", "serial", true},
        {"orcamento", "data", "LOCALTIMESTAMP", true},
        {"orcamento", "id_cliente", "", true},
        {"orcamento", "valor_total", "0.0", true},
        {"orcamento", "id_situacao", "0", true},
        {"orcamento", "parcelas", "1", false},
        {"orcamento", "tipo_fechamento", "'P'::character varying", false},
        {"orcamento", "parcelado", "false", false},
        {"orcamento_item", "quantidade", "1.0", true},
        {"orcamento_item", "valor_unitario", "0.0", true},
        {"orcamento_item", "valor_acrescimo", "0.0", true},
        {"orcamento_parcela", "id_situacao", "4", true},
        {"venda", "ven_004", "LOCALTIMESTAMP", false},
        {"venda", "nfce_contingencia", "false", true},
        {"venda", "nfce_contingencia_enviada", "false", true},
        {"venda", "imprimir_prefechamento_mobile", "false", false},
        {"venda", "isdezporcento", "false", true},
        {"vendaitem", "b_70pc_valor_unit", "false", false},
        {"vendaitem", "b_producao", "true", false},
        {"vendaitem", "b_entregue", "false", false},
        {"venda_pag_antecipado", "id_venda_pag_antecipado",
         "serial", true},
        {"venda_pag_antecipado", "data_hora", "LOCALTIMESTAMP", false},
        {"venda_pag_antecipado", "id_situacao", "4", false},
        {"trocogarcom", "id_trocogarcom", "serial", true},
        {"devolucaoitem", "data", "LOCALTIMESTAMP", false},
        {"justificativa", "id_situacao", "4", true},
        {"justificativa", "descricao", "", true},
        {"mesa", "ambiente", "1", true},
    };
    for (const Caso& c : casos) {
        // The query below returns the default and the nullability in one text, such as
        // "100.0|YES". A column with no sequence of its own never matches the nextval comparison
        // and falls to its plain default, or to empty text when it has none.
        SCOPED_TRACE(QStringLiteral("%1.%2").arg(QLatin1String(c.tabela), QLatin1String(c.coluna)).toStdString());
        // A generated key takes the next value of the sequence that belongs to the column.
        const QStringList r = coluna(
            QStringLiteral("select case when column_default = format('nextval(%L::regclass)', "
                           "pg_get_serial_sequence(table_name, column_name)::regclass::text) then 'serial' "
                           "else coalesce(column_default, '') end || '|' || is_nullable "
                           "from information_schema.columns where table_schema = 'public' "
                           "and table_name = :t and column_name = :c"),
            {QString::fromLatin1(c.tabela), QString::fromLatin1(c.coluna)});
        // A required column without a default reads "|NO", while a column that does not exist
        // returns no row and reads as empty, so the two cannot be confused.
        EXPECT_EQ(r.join(QStringLiteral(" ; ")).toStdString(),
                  std::string(c.padrao) + (c.obrigatoria ? "|NO" : "|YES"));
    }
}

TEST_F(Esquema, RestricoesComOsNomesQueOAtualizadorProcura)
{
    // The schema updater probes these names and adds what it does not find; a database built from the
    // schema files must already have them all.
    const char* nomes[] = {
        "fk_materiais_setor", "fk_composicao_setor", "fk_produtos", "fk_materiais_fornecedor",
        "fk_materiais_composicao_codigo_materiais", "fk_movimentoestoque_setor", "fk_movimentoestoque_setor_destino",
        "fk_movimento_estoque_composicao_setor", "fk_movimento_estoque_composicao_setor_destino",
        "fk_caixaitem_uruario", "fk_creceber_fornecedor", "banco_fk", "fk_condicaopagamento_formapgto",
        "fk_orcamento_formapgto", "fk_orcamento_condicao_pgto", "fk_orcamento_item_orcamento", "fk_venda_orcamento",
        "pk_id_banco", "pk_orcamento",
    };
    // The look-up is by exact name, so each spelling in the list is part of the agreement with the
    // updater and must not be tidied on one side only.
    for (const char* n : nomes) {
        SCOPED_TRACE(n);
        EXPECT_EQ(texto(QStringLiteral("select count(*) from information_schema.table_constraints "
                                       "where constraint_schema = 'public' and constraint_name = :n"),
                        {QString::fromLatin1(n)}),
                  "1");
    }
    // The updater drops this one: the recipe's ingredient is not tied to composicao.
    EXPECT_EQ(texto(QStringLiteral("select count(*) from information_schema.table_constraints "
                                   "where constraint_name = 'fk_materiais_composicao_composicao'")),
              "0");
}

TEST_F(Esquema, RestricoesQueProtegemOsDados)
{
    // These rows exist so that each case below breaks the one rule it names: the company, sector 1
    // and product 1 are valid, and only the value under test is wrong.
    inserirEmpresa(1, QStringLiteral("EMPRESA"));
    banco->executar(QStringLiteral("insert into setor_estoque (id_setor, id_empresa, descricao) values (1, 1, 'GERAL')"));
    // Two empty and two null second codes in the same company must be accepted. A plain unique
    // index would let the nulls repeat but would refuse the second empty text.
    banco->executar(QStringLiteral("insert into materiais (emp_001, mat_001, mat_002, mat_009) values (1, 1, 'A1', 0), "
                                   "(1, 2, '', 0), (1, 3, '', 0), (1, 4, null, 0), (1, 5, null, 0)"));
    // Stored in capitals; the last case tries 'Caixa', which must clash, so the uniqueness of
    // logins ignores case.
    banco->executar(QStringLiteral("insert into usuarios (usu_001, usu_003) values (1, 'CAIXA')"));
    struct Caso {
        const char* nome;
        const char* sql;
        const char* codigo;  // SQLSTATE
    };
    // 23505 is a repeated unique value, 23503 a missing foreign key target and 23502 a null in a
    // required column. Checking the code, and not just that an error came, shows that the intended
    // rule did the refusing.
    const Caso casos[] = {
        {"segundo código repetido na empresa",
         "insert into materiais (emp_001, mat_001, mat_002, mat_009) values (1, 9, 'A1', 0)", "23505"},
        {"setor inexistente do produto",
         "insert into materiais (emp_001, mat_001, mat_009, id_setor) values (1, 9, 0, 7)", "23503"},
        {"ingrediente sem setor", "insert into composicao (id_empresa, id_composicao) values (1, 1)", "23502"},
        {"movimento num setor inexistente",
         "insert into movimentoestoque (id_empresa, id_material, quantidade, tipo_movimento, id_setor, id_setor_destino) "
         "values (1, 1, 1, 'E', 1, 9)", "23503"},
        {"segundo saldo do mesmo item no setor",
         "insert into setor_estoque_material (id_material, id_setor, id_empresa) values (1, 1, 1), (1, 1, 1)", "23505"},
        {"conta corrente sem banco",
         "insert into contacorrente (id_empresa, id_contacorrente, id_banco) values (1, 1, 99)", "23503"},
        {"venda com orçamento inexistente",
         "insert into venda (emp_001, ven_001, id_orcamento) values (1, 1, 99)", "23503"},
        {"promoção de produto inexistente",
         "insert into promocao (id_empresa, id_promocao, id_produto) values (1, 1, 99)", "23503"},
        {"login repetido noutra caixa", "insert into usuarios (usu_001, usu_003) values (2, 'Caixa')", "23505"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        try {
            // Each statement has to stand on its own. Inside one open transaction the first error
            // would make PostgreSQL refuse all later statements with 25P02, and the codes expected
            // here would not come.
            banco->executar(QString::fromUtf8(c.sql));
            ADD_FAILURE() << "aceito: " << c.sql;
        } catch (const plat::ErroBanco& e) {
            EXPECT_EQ(e.codigo(), QString::fromLatin1(c.codigo)) << e.what();
        }
    }
    // Another company may use the same second code.
    inserirEmpresa(2, QStringLiteral("OUTRA"));
    // The same 'A1' that was refused with 23505 for company 1 passes for company 2, so the company
    // is part of the unique key.
    EXPECT_NO_THROW(banco->executar(
        QStringLiteral("insert into materiais (emp_001, mat_001, mat_002, mat_009) values (2, 1, 'A1', 0)")));
}

// The kitchen dispatch's pending-pairs query, in both of its forms, the look-up of a table's open
// sale and that of a login: with sequential scans off, the planner must still find an index whose condition the query
// implies. Prepared as the program runs them, with the values bound.
TEST_F(Esquema, OsCaminhosQuentesTemIndiceQueOsServe)
{
    // The states are written as constants, not as parameters. A partial index can be used only
    // when the planner can prove that the query implies the index's condition, and changing this
    // text away from the program's query would make the test prove nothing about it.
    const QString pendentes = QStringLiteral(
        "SELECT distinct VEN.ven_001,VEN.cli_001, ven.VEN_024, MES.MES_002 , ite.ite_013   FROM VENDA VEN   join vendaitem ite "
        "on ite.emp_001=ven.emp_001 and ite.ven_001=ven.ven_001   LEFT OUTER JOIN MESA MES ON (MES.EMP_001 = VEN.EMP_001) "
        "AND (MES.MES_001 = VEN.VEN_025)  WHERE VEN.VEN_024 in ('M', 'D', 'B', 'C')     AND VEN.VEN_023 = 'N'   "
        "AND ITE.ITE_013 in (1,2,3,4,5)   AND ITE.ITE_008 ='N'  AND VEN.EMP_001 = $1 AND ITE.SIT_001 = 4 ");
    struct Caso {
        const char* nome;
        QString sql;
        const char* valores;
        const char* indice;
    };
    // "ix_venda_aberta_" is only a prefix, so any index whose name begins that way is accepted.
    // The case with sit_001 = $2 or $3 depends on the bound values 8 and 21: the planner sees them
    // because PostgreSQL plans the first executions of a prepared statement with the actual
    // values.
    const Caso casos[] = {
        {"pedidos de todos os terminais", pendentes + QStringLiteral(" AND ITE.ITE_011 ='S' "), "(1)",
         "ix_vendaitem_pendente_producao"},
        {"pedidos deste terminal", pendentes + QStringLiteral(" AND ITE.ITE_011 ='S' AND ITE.ITE_COMP = $2"),
         "(1, 'CAIXA01')", "ix_vendaitem_pendente_producao"},
        {"pedidos reservados",
         QStringLiteral("select distinct reserva_producao from vendaitem where emp_001 = $1 and ite_008 = 'S' and ite_011 = 'S'"),
         "(1)", "ix_vendaitem_reserva_producao"},
        {"venda aberta da mesa",
         QStringLiteral("select ven_001 from venda where emp_001 = $1 and ven_024 = 'M' and sit_001 in (8, 21) "
                        "and ven_025 = $2"),
         "(1, 5)", "ix_venda_aberta_"},
        {"vendas abertas das mesas da empresa",
         QStringLiteral("select ven_001 from venda where emp_001 = $1 and ven_024 = 'M' and (sit_001 = $2 or sit_001 = $3)"),
         "(1, 8, 21)", "ix_venda_aberta_"},
        {"usuário do login",
         QStringLiteral("select usu_001, usu_002, usu_004 from usuarios "
                        "where upper(usu_003) = upper($1) and sit_001 = 4 and dat_001_3 is null order by usu_001"),
         "('joao')", "ux_usuarios_login"},
        {"venda aberta da comanda",
         QStringLiteral("select ven_001 from venda where emp_001 = $1 and ven_024 = 'C' and sit_001 in (8, 21) "
                        "and ven_026 = $2"),
         "(1, 12)", "ix_venda_aberta_"},
        {"contas pedidas pelos celulares",
         QStringLiteral("select ven_001 from venda where emp_001 = $1 and imprimir_prefechamento_mobile and sit_001 = 21"),
         // On empty tables the planner may take the parked sales' index, as partial on 21; both serve it.
         "(1)", "ix_venda_prefechamento_mobile|ix_venda_espera"},
        {"contas reservadas",
         QStringLiteral("select distinct reserva_prefechamento from venda where emp_001 = $1 "
                        "and reserva_prefechamento is not null"),
         "(1)", "ix_venda_reserva_prefechamento"},
        {"vendas abertas do monitor de preparo",
         QStringLiteral("select ven_001 from venda where emp_001 = $1 and sit_001 in (6, 8, 19, 21)"), "(1)",
         "ix_venda_aberta_"},
    };
    // "set local" lasts only until the transaction ends, so this object must exist before the
    // setting is made, and later tests on the same connection get the normal planner back.
    plat::Transacao t;
    // On nearly empty tables a sequential scan is the cheapest plan and would hide the indexes.
    // The setting only makes such scans very expensive; if no index fits, the plan still shows one
    // and the check fails.
    banco->executar(QStringLiteral("set local enable_seqscan = off"));
    int n = 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Prepared statements live as long as the session and a name already in use raises an
        // error, so each case gets its own: caminho_1, caminho_2 and so on.
        const QString nome = QStringLiteral("caminho_%1").arg(++n);
        banco->executar(QStringLiteral("prepare %1 as %2").arg(nome, c.sql));
        // "explain execute" plans the statement with the given values without running it. The plan
        // arrives one line per row, so the rows are joined before the index name is looked for.
        const QString plano = coluna(QStringLiteral("explain execute %1 %2").arg(nome, QLatin1String(c.valores)))
                                  .join(QLatin1Char('\n'));
        // "a|b": any of the indexes named serves the path.
        const QStringList indices = QString::fromLatin1(c.indice).split(QLatin1Char('|'));
        // The test is by substring over the whole plan, and the plan is printed on failure, to
        // show which index or scan was chosen instead.
        EXPECT_TRUE(std::any_of(indices.begin(), indices.end(), [&](const QString& i) { return plano.contains(i); }))
            << plano.toStdString();
    }
}

TEST_F(Esquema, TotalDosItensETotalDaVenda)
{
    // Sale 1 mixes lines in state 4 with one in state 2 and one with no state; only those in state
    // 4 may count. ven_007 is the amount subtracted and ven_008 the amount added, and sale 2 has
    // both null to show that a null counts as zero.
    banco->executar(QStringLiteral(
        "insert into venda (emp_001, ven_001, ven_007, ven_008, sit_001) values "
        "(1, 1, 1.25, 3.00, 8), (1, 2, null, null, 8), (1, 3, 0, 0, 8), (1, 4, 20.00, 0, 8), (2, 1, 0, 0, 8);"
        "insert into vendaitem (emp_001, ven_001, ite_001, ite_005, sit_001) values "
        "(1, 1, 1, 10.00, 4), (1, 1, 2, 5.50, 4), (1, 1, 3, 100.00, 2), (1, 1, 4, 7.00, null), "
        "(1, 2, 1, 0.10, 4), (1, 2, 2, 0.20, 4), "
        "(1, 4, 1, 12.00, 4), "
        "(2, 1, 1, 50.00, 4)"));
    struct Caso {
        int venda;
        int empresa;
        const char* itens;
        const char* total;  // empty: no such sale
    };
    const Caso casos[] = {
        {1, 1, "15.50", "17.25"},  // live lines only; + service 3.00 - discount 1.25
        {2, 1, "0.30", "0.30"},    // no additions nor discounts; 0.1 + 0.2 is exactly 0.3
        {3, 1, "0.00", "0.00"},    // no lines
        {4, 1, "12.00", "-8.00"},  // a discount above the lines, as the counter screens write it
        {1, 2, "50.00", "50.00"},  // the same sale number in another company
        {9, 1, "0.00", ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(QStringLiteral("venda %1 da empresa %2").arg(c.venda).arg(c.empresa).toStdString());
        // For sale 1 the lines give 10.00 + 5.50 = 15.50, leaving out the 100.00 in state 2 and
        // the 7.00 without a state. The total is then 15.50 + 3.00 - 1.25 = 17.25. In sale 4,
        // 12.00 - 20.00 = -8.00 is kept negative.
        EXPECT_EQ(texto(QStringLiteral("select fn_total_itens_venda(:v, :e)"), {c.venda, c.empresa}), c.itens);
        // As the callers run it; empty (null) when there is no such sale.
        EXPECT_EQ(texto(QStringLiteral("select fn_calcula_total_venda(:idvenda,:idempresa);"), {c.venda, c.empresa}),
                  c.total);
        // The insert leaves ven_009 unset, so this finds the total only because the function
        // called just above stores it in the sale as well as returning it. It must stay after that
        // call.
        EXPECT_EQ(texto(QStringLiteral("select ven_009 from venda where emp_001 = :e and ven_001 = :v"),
                        {c.empresa, c.venda}),
                  c.total);
    }
}

TEST_F(Esquema, SaldoDoCaixa)
{
    // Only tipo_movimento decides the sign. Items 4 and 5 carry a classificacao with the opposite
    // letter to prove it, and item 5 has a null value, which must not turn the whole balance into
    // null.
    banco->executar(QStringLiteral(
        "insert into caixaitem (id_empresa, id_caixa, item, tipo_movimento, classificacao, valor) values "
        "(1, 1, 1, 'E', null, 100.00), (1, 1, 2, 'E', 'V', 50.25), (1, 1, 3, 'S', 'R', 30.00), "
        "(1, 1, 4, 'S', 'E', 0.10), (1, 1, 5, 'E', 'S', null), "
        "(1, 2, 1, 'E', null, 999.00), (2, 1, 1, 'E', null, 500.00), (2, 1, 2, 'S', 'R', 600.00)"));
    struct Caso {
        int caixa;
        int empresa;
        const char* saldo;
    };
    // Register 1 of company 1: 100.00 + 50.25 - 30.00 - 0.10 = 120.15. Register 1 of company 2:
    // 500.00 - 600.00 = -100.00, so a balance may go below zero. With no movements an SQL sum is
    // null, yet the answer has to be 0.00.
    const Caso casos[] = {
        {1, 1, "120.15"},
        {2, 1, "999.00"},
        {1, 2, "-100.00"},
        {3, 1, "0.00"},  // no movements
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(QStringLiteral("caixa %1 da empresa %2").arg(c.caixa).arg(c.empresa).toStdString());
        // The register goes first and the company second. Registers 2 of company 1 and 1 of
        // company 2 have different balances, 999.00 and -100.00, so exchanged arguments would be
        // noticed.
        EXPECT_EQ(texto(QStringLiteral("select fn_saldo_caixa(:c, :e)"), {c.caixa, c.empresa}), c.saldo);
    }
}

}  // namespace

namespace {

// The note and add-ons of a line as text: the note of a live line first, the add-ons by option id,
// with or without their prices, texts cut to 200 characters.
TEST_F(Esquema, TextoDasObservacoesEOpcionais)
{
    banco->executar(QStringLiteral(
        "insert into opcional (id_empresa, id_opcional, descricao, valor, id_situacao) values "
        "(1, 2, 'BACON', 4.50, 4), (1, 1, 'BORDA', 6.00, 4), (1, 3, 'GELO', 0, 4), (2, 1, 'OUTRA', 1.00, 4);"
        "insert into vendaitem (emp_001, ven_001, ite_001, sit_001, ite_006) values "
        "(1, 1, 1, 4, 'SEM CEBOLA'), (1, 1, 2, 2, 'CANCELADO'), (1, 1, 3, 4, ''), (1, 1, 4, 4, repeat('N', 200)), (1, 1, 6, 4, null), "
        "(1, 1, 5, 4, 'SO A NOTA');"
        "insert into vendaitemopcional (id_empresa, id_venda, id_vendaitem, id_opcional) values "
        "(1, 1, 1, 2), (1, 1, 1, 1), (1, 1, 2, 1), (1, 1, 4, 3), (1, 1, 4, 9), (2, 1, 3, 1)"));
    struct Caso {
        int item;
        bool valores;
        QString texto;
    };
    // The limit counts the label too: "Obs: " takes 5 characters, which leaves 195 of the 200
    // letters of the stored note. The line break comes after the cut and is not counted in it.
    const QString n200 = QStringLiteral("Obs: ") + QString(195, QLatin1Char('N'));
    // Every piece ends with its own line break, the last one included. With prices on, the note
    // also gets one, always "(0.00)" here, so the receiver sees the same shape on each line.
    const Caso casos[] = {
        {1, false, QStringLiteral("Obs: SEM CEBOLA\r\nOpc: BORDA\r\nOpc: BACON\r\n")},
        {1, true, QStringLiteral("Obs: SEM CEBOLA(0.00)\r\nOpc: BORDA(6.00)\r\nOpc: BACON(4.50)\r\n")},
        {2, false, QStringLiteral("Opc: BORDA\r\n")},  // a cancelled line's note is left out
        {3, false, QString()},                          // an empty note; the add-on is another company's
        // the note cut; an add-on whose option is gone still counts
        {4, false, n200 + QStringLiteral("\r\nOpc: GELO\r\nOpc: \r\n")},
        {6, false, QString()},  // no note at all
        {5, false, QStringLiteral("Obs: SO A NOTA\r\n")},
        {9, false, QString()},
    };
    // The decimal mark of the prices follows the server's numeric locale, which the tests run in C.
    banco->executar(QStringLiteral("set lc_numeric = 'C'"));
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.item);
        // The two fixed arguments are both 1 because all the lines under test belong to sale 1 of
        // company 1. A null result and an empty text both arrive as empty, so the cases that
        // expect QString() do not tell one from the other.
        EXPECT_EQ(QString::fromStdString(texto(QStringLiteral("select fn_string_opcionais(1, :i, 1, :v)"), {c.item, c.valores})),
                  c.texto);
    }
}

}  // namespace
