// The database routines on the main connection: key drawing, positional parameters, value readers,
// existence check, dataset copy and the server clock.
#include "FixtureApp.h"
#include "Terminais.h"
#include "RotinasBanco.h"

#include <DataSetXML.h>

#include <QThread>
#include <vector>

using testsupport::EmTerminais;
using testsupport::Largada;

namespace {

class RotinasBanco : public TesteApp {};

TEST_F(RotinasBanco, ProximoCodigoMaiorMaisUmPorEmpresaEFiltro)
{
    banco->executar(QStringLiteral("insert into clientes (emp_001, cli_001, cli_002) values (1, 1, 'A'), (1, 2, 'B'), (1, 7, 'C'), (2, 40, 'D')"));
    banco->executar(QStringLiteral("insert into caixa (id_empresa, id_caixa, terminal) values (1, 3, 'PC1'), (1, 9, 'PC2')"));
    plat::Transacao t;
    EXPECT_EQ(ProximoCodigo(QStringLiteral("clientes"), QStringLiteral("cli_001"), 1, QStringLiteral("emp_001")), 8);
    EXPECT_EQ(ProximoCodigo(QStringLiteral("clientes"), QStringLiteral("cli_001"), 2, QStringLiteral("emp_001"), QStringLiteral("   ")), 41);
    EXPECT_EQ(ProximoCodigo(QStringLiteral("clientes"), QStringLiteral("cli_001"), 3, QStringLiteral("emp_001")), 1);
    EXPECT_EQ(ProximoCodigo(QStringLiteral("caixa"), QStringLiteral("id_caixa"), 1, QStringLiteral("id_empresa"),
                            QStringLiteral(" terminal = :terminal "), {{QStringLiteral("terminal"), QStringLiteral("PC1")}}),
              4);
    // "1" with id 1: no company filter (1=1).
    inserirUsuario(5, QStringLiteral("A"), QStringLiteral("X"));
    EXPECT_EQ(ProximoCodigo(QStringLiteral("usuarios"), QStringLiteral("usu_001"), 1, QStringLiteral("1")), 6);
    EXPECT_THROW(ProximoCodigo(QStringLiteral("clientes; drop table clientes"), QStringLiteral("cli_001"), 1,
                               QStringLiteral("emp_001")),
                 plat::Erro);
    t.confirmar();
}

TEST_F(RotinasBanco, ProximoCodigoForaDeTransacaoEhRecusado)
{
    // Outside a transaction the key would not be held until the insert that uses it.
    EXPECT_THROW(ProximoCodigo(QStringLiteral("clientes"), QStringLiteral("cli_001"), 1, QStringLiteral("emp_001")),
                 plat::Erro);
}

TEST_F(RotinasBanco, TerminaisSorteandoAoMesmoTempoNuncaRepetemChaveNemPerdemLinha)
{
    constexpr int terminais = 8;
    constexpr int porTerminal = 24;  // even: half to each company
    const int erros = EmTerminais(*banco, terminais, QStringLiteral("terminal"),
        [&](int n, plat::Conexao& conexao, Largada&) {
            plat::Conexao* c = &conexao;
            for (int i = 0; i < porTerminal; ++i) {
                const int empresa = 1 + (i % 2);  // two companies, numbered apart
                InserirComProximoCodigo(*c, QStringLiteral("clientes"), QStringLiteral("cli_001"), empresa,
                                        QStringLiteral("emp_001"), [&](int chave) {
                                            plat::Consulta q(c);
                                            q.definirSQL(QStringLiteral("insert into clientes (emp_001, cli_001, cli_002) "
                                                                        "values (:emp, :id, :nome)"));
                                            q.parametro(QStringLiteral("emp"), empresa);
                                            q.parametro(QStringLiteral("id"), chave);
                                            q.parametro(QStringLiteral("nome"), QStringLiteral("T%1-%2").arg(n).arg(i));
                                            q.executar();
                                        });
            }
        });
    EXPECT_EQ(erros, 0);
    const int metade = terminais * porTerminal / 2;
    for (int empresa : {1, 2}) {
        const QString filtro = QStringLiteral(" from clientes where emp_001 = %1").arg(empresa);
        EXPECT_EQ(banco->valor(QStringLiteral("select count(*)") + filtro).toInt(), metade);
        EXPECT_EQ(banco->valor(QStringLiteral("select count(distinct cli_001)") + filtro).toInt(), metade);
        EXPECT_EQ(banco->valor(QStringLiteral("select max(cli_001)") + filtro).toInt(), metade);  // no gaps
    }
}

TEST_F(RotinasBanco, ParametrosPosicionaisNumeradosPelaPrimeiraAparicao)
{
    banco->executar(QStringLiteral("create table t (id int, x int, y int, z text); insert into t values (1, 0, 0, null), (2, 0, 0, null)"));
    // a, then b, then a again: two parameters.
    EXPECT_EQ(ExecutarSQLParametros(QStringLiteral("update t set x = :a, y = :b where id = :a"), QVariantList{1, 2}), 1);
    EXPECT_EQ(banco->valor(QStringLiteral("select x || ',' || y from t where id = 1")), QStringLiteral("1,2"));
    // A single value goes to parameter 0; text is bound, never pasted into the statement.
    EXPECT_EQ(ExecutarSQLParametros(QStringLiteral("update t set z = :z where id = 2"), QVariant(QStringLiteral("o'x; --"))), 1);
    EXPECT_EQ(banco->valor(QStringLiteral("select z from t where id = 2")), QStringLiteral("o'x; --"));
    EXPECT_EQ(ExecutarSQL(QStringLiteral("update t set x = 9")), 2);
}

// A value left over or a parameter left without one is the caller's mistake: nothing runs, and the
// error names the statement.
TEST_F(RotinasBanco, ListaPosicionalDeOutroTamanhoEhRecusada)
{
    banco->executar(QStringLiteral("create table t (id int, x int); insert into t values (1, 0)"));
    const QString atualizar = QStringLiteral("update t set x = :x where id = :id");
    const QString ler = QStringLiteral("select x + :a::int from t where id = :id");
    const struct {
        const char* nome;
        QString sql;
        QVariantList valores;
        bool leitura;
    } casos[] = {
        {"one value too many", atualizar, {5, 1, 9}, false},
        {"one value too few", atualizar, {5}, false},
        {"none for a statement with parameters", atualizar, {}, false},
        {"one for a statement without parameters", QStringLiteral("update t set x = 7"), {5}, false},
        {"reader, one value too many", ler, {5, 1, 9}, true},
        {"reader, one value too few", ler, {5}, true},
        {"reader, none for a statement with parameters", ler, {}, true},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        try {
            if (c.leitura) {
                int v = 0;
                RetornaValorSQLInteiro(v, c.sql, {}, false, c.valores);
            } else {
                ExecutarSQLParametros(c.sql, c.valores);
            }
            ADD_FAILURE() << "accepted";
        } catch (const plat::ErroBanco& e) {
            ADD_FAILURE() << "reached the server: " << e.what();
        } catch (const plat::Erro& e) {
            EXPECT_TRUE(e.mensagem().contains(c.sql)) << e.what();
        }
    }
    EXPECT_THROW(ExecutarSQLParametros(QStringLiteral("update t set x = 7"), QVariant(5)), plat::Erro);
    EXPECT_EQ(banco->valor(QStringLiteral("select x from t")), QStringLiteral("0"));
    // The right count goes through.
    EXPECT_EQ(ExecutarSQLParametros(atualizar, {5, 1}), 1);
    int v = 0;
    EXPECT_TRUE(RetornaValorSQLInteiro(v, ler, {}, false, {2, 1}));
    EXPECT_EQ(v, 7);
    // A column without its value is refused as well.
    inserirEmpresa(1, QStringLiteral("BAR"));
    EXPECT_THROW(ExisteRegistro(nullptr, QStringLiteral("empresas"), {QStringLiteral("emp_002"), QStringLiteral("emp_001")},
                                {QStringLiteral("BAR")}),
                 plat::Erro);
}

TEST_F(RotinasBanco, LeitoresDeValorComESemAviso)
{
    banco->executar(QStringLiteral("create table v (i int, d numeric(15,2), s text, b boolean, h timestamp)"));
    banco->executar(QStringLiteral("insert into v values (null, 1234567890123.45, 'abc', true, '2026-12-16 13:05:07')"));
    const QString nada = QStringLiteral("select i from v where false");
    {
        testsupport::RespondedorTeste r;
        int i = 42;
        EXPECT_TRUE(RetornaValorSQLInteiro(i, QStringLiteral("select i from v"), QStringLiteral("Valor"), true));
        EXPECT_EQ(i, 0);  // NULL reads as 0
        i = 42;
        EXPECT_FALSE(RetornaValorSQLInteiro(i, nada, QStringLiteral("Valor"), false));
        EXPECT_EQ(i, 42);  // left as the caller set it
        EXPECT_TRUE(r.mensagens().isEmpty());
        r.esperar(1);
        EXPECT_FALSE(RetornaValorSQLInteiro(i, nada, QStringLiteral("Unidade"), true));
        ASSERT_EQ(r.mensagens().size(), 1);
        EXPECT_EQ(r.mensagens().at(0).texto, QStringLiteral("Unidade não encontrada(o)!"));
        EXPECT_EQ(r.mensagens().at(0).legenda, QStringLiteral("Atenção"));
        EXPECT_EQ(r.mensagens().at(0).icone, plat::Icone::Aviso);
    }
    QString s = QStringLiteral("antigo");
    EXPECT_FALSE(RetornaValorSQLTexto(s, nada));
    EXPECT_TRUE(s.isEmpty());  // cleared on entry
    EXPECT_TRUE(RetornaValorSQLTexto(s, QStringLiteral("select s from v")));
    EXPECT_EQ(s, QStringLiteral("abc"));
    plat::Decimal d(7);
    EXPECT_FALSE(RetornaValorSQLReal(d, nada));
    EXPECT_EQ(d, plat::Decimal(7));
    EXPECT_TRUE(RetornaValorSQLReal(d, QStringLiteral("select d from v")));
    EXPECT_EQ(d.paraTexto(), QStringLiteral("1234567890123.45"));
    QVariant var = 5;
    EXPECT_FALSE(RetornaValorSQLVariant(var, nada));
    EXPECT_FALSE(var.isValid());
    bool b = false;
    EXPECT_TRUE(RetornaValorSQLLogico(b, QStringLiteral("select b from v")));
    EXPECT_TRUE(b);
    QDateTime h;
    EXPECT_TRUE(RetornaValorSQLDataHora(h, QStringLiteral("select h from v")));
    EXPECT_EQ(h, QDateTime(QDate(2026, 12, 16), QTime(13, 5, 7)));
    int porParametro = 0;
    EXPECT_TRUE(RetornaValorSQLInteiro(porParametro, QStringLiteral("select :n::int * 2"), {}, false, {21}));
    EXPECT_EQ(porParametro, 42);
}

TEST_F(RotinasBanco, ExisteRegistroPorColunasEFiltroExtra)
{
    inserirEmpresa(1, QStringLiteral("BAR"));
    const QStringList cols{QStringLiteral("emp_002"), QStringLiteral("emp_001")};
    EXPECT_TRUE(ExisteRegistro(nullptr, QStringLiteral("empresas"), cols, {QStringLiteral("BAR"), 1}));
    EXPECT_FALSE(ExisteRegistro(nullptr, QStringLiteral("empresas"), cols, {QStringLiteral("BAR"), 2}));
    EXPECT_FALSE(ExisteRegistro(nullptr, QStringLiteral("empresas"), cols, {QStringLiteral("BAR"), 1},
                                QStringLiteral(" AND sit_001 = 3")));
}

TEST_F(RotinasBanco, InserirRegistrosDataSetTudoOuNada)
{
    banco->executar(QStringLiteral("create table destino (id int primary key, nome varchar(20), valor numeric(15,2))"));
    plat::TDataSetXML d({{QStringLiteral("id"), plat::TDataSetXML::TipoCampo::Inteiro, 0},
                         {QStringLiteral("nome"), plat::TDataSetXML::TipoCampo::Texto, 20},
                         {QStringLiteral("valor"), plat::TDataSetXML::TipoCampo::Real, 0}});
    EXPECT_FALSE(InserirRegistrosDataSet(d, QStringLiteral("destino")));
    for (int id : {1, 2}) {
        const int l = d.adicionarLinha();
        d.definirValor(l, 0, id);
        d.definirValor(l, 1, QStringLiteral("N%1").arg(id));
        d.definirValor(l, 2, 0.1 * id);
    }
    EXPECT_TRUE(InserirRegistrosDataSet(d, QStringLiteral("destino")));
    EXPECT_EQ(banco->valor(QStringLiteral("select string_agg(id || '=' || valor, ';' order by id) from destino")),
              QStringLiteral("1=0.10;2=0.20"));
    // A second copy fails on its first row's key: nothing of it stays.
    const int l = d.adicionarLinha();
    d.definirValor(l, 0, 3);
    EXPECT_THROW(InserirRegistrosDataSet(d, QStringLiteral("destino")), plat::ErroBanco);
    EXPECT_EQ(banco->valor(QStringLiteral("select count(*) from destino")), QStringLiteral("2"));
}

TEST_F(RotinasBanco, DataHoraDoServidorAoSegundo)
{
    const QDateTime s = DataHoraServidor();
    EXPECT_EQ(s.time().msec(), 0);
    EXPECT_LT(qAbs(s.secsTo(QDateTime::currentDateTime())), 120);
}

}  // namespace
