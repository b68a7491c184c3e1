// The ribbon's register lists on the real database: each list's SELECT and company filter, a search
// in each of its search columns, and "Novo" and "Abrir" reaching the record form.
#include "FixtureApp.h"
#include "FormulariosProvisorios.h"
#include "ListasCadastro.h"

#include <ApoioFormularios.h>
#include <ExportarGrade.h>

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>

#include <algorithm>

namespace {

using programa::TfrmConsCadastro;

// Gives each test a menu opened for company 1 with a second company beside it, so that rows of
// company 2 can prove the company filter. The record of provisional openings is shared by the
// whole process, which is why it is cleared both before and after each test.
class ListasCadastro : public TesteAppMenu {
protected:
    void SetUp() override
    {
        TesteAppMenu::SetUp();
        inserirEmpresa(1, QStringLiteral("BAR"));
        inserirEmpresa(2, QStringLiteral("OUTRO"));
        inserirUsuario(1, QStringLiteral("CAIXA"), QStringLiteral("C1"));
        abrirMenuComoCaixa();
        programa::LimparAberturasProvisorias();
    }
    void TearDown() override
    {
        programa::LimparAberturasProvisorias();
        TesteAppMenu::TearDown();
    }
};

// One list: its SELECT as the ribbon's table gives it, the rows it must show (one of the company,
// one of another company that it must not), the key of the row, and a term that finds it in each
// search column (by caption, in the order the search choice lists them).
struct Caso {
    // Class name under which the list is looked up in the program's table, also used as the trace
    // label when a case fails.
    const char* formulario;
    // Compared character for character with the first line of the form's SQL, so the odd spacing
    // and aliases such as "staus_desc" are part of the expectation.
    const char* sql;
    const char* linhas;  // statements that fill the tables
    // Key of the one row that must remain after the company filter. Where the companies use
    // different keys, as with ingredients 5 and 6, a row of the wrong company shows up here even
    // if the count is right.
    int chave;
    // Pairs of caption and term. The position of a pair is also the index of the item in the
    // search choice, so the order cannot be changed freely.
    QList<QPair<const char*, const char*>> buscas;
};

// The order of the cases matters, because they all run in one test on one database and their rows
// add up. The sector case finds COZINHA, which the ingredient case inserted, and the promotion
// case finds BEBIDAS through category 7 from the category case. BEBIDAS has key 7 in both
// companies, so a join that forgot the company would return the promotion twice.
const QList<Caso>& casos()
{
    static const QList<Caso> c = {
        {"TfrmConsCategoria", "select cat_001,cat_002 from categoria",
         "insert into categoria (emp_001, cat_001, cat_002) values (1, 7, 'BEBIDAS'), (2, 7, 'BEBIDAS'), (2, 8, 'OUTRA')",
         7, {{"Código", "7"}, {"Descrição", "bebi"}}},
        {"TfrmConsComposicao",
         " SELECT id_composicao, descricao, valor_custo, estoque_minimo,  cast(fn_situacoes(id_situacao) as varchar(200)) "
         "as staus_desc FROM composicao",
         "insert into setor_estoque (id_setor, id_empresa, descricao) values (1, 1, 'COZINHA'), (1, 2, 'BAR');"
         "insert into composicao (id_empresa, id_composicao, descricao, valor_custo, estoque_minimo, id_setor, id_situacao) "
         "values (1, 5, 'FARINHA', 2.50, 1, 1, 4), (2, 6, 'FARINHA', 2.50, 1, 1, 4)",
         5, {{"Código", "5"}, {"Descrição", "farin"}}},
        {"TfrmConsOpcionais",
         " select id_opcional, descricao, valor,  cast(fn_situacoes(id_situacao) as varchar(200)) as staus_desc from opcional",
         "insert into opcional (id_empresa, id_opcional, descricao, valor, id_situacao) "
         "values (1, 3, 'BACON', 4.50, 4), (2, 4, 'BACON', 4.50, 4)",
         3, {{"Código", "3"}, {"Descrição", "bac"}, {"Valor", "4,50"}}},
        {"TfrmConsUnidade", " select uni_001,uni_002,uni_003 from unidades ",
         "insert into unidades (emp_001, uni_001, uni_002, uni_003) values (1, 2, 'QUILO', 'KG'), (2, 3, 'QUILO', 'KG')",
         2, {{"Código", "2"}, {"Unidade", "quil"}, {"Sigla", "kg"}}},
        {"TfrmConsFormaPgto",
         "select for_001, for_002, b_fiado, cast(fn_situacoes(sit_001)  as varchar(100)) as desc_status from formapgto",
         "insert into formapgto (emp_001, for_001, for_002, b_fiado, sit_001) "
         "values (1, 4, 'DINHEIRO', false, 4), (2, 5, 'DINHEIRO', false, 4)",
         4, {{"Código", "4"}, {"Descrição", "dinh"}}},
        {"TfrmConsConta",
         "select c.id_conta, c.descricao,  cast(case when c.b_pagar then 'SIM' else 'NÃO' end as varchar(3))as b_pagar,  "
         "cast(case when c.b_receber then 'SIM' else 'NÃO' end as varchar(3)) as  b_receber,  "
         "cast(fn_situacoes(c.id_situacao) as varchar(100)) as status, c.sigla, c.nivel  from conta  c ",
         "insert into conta (id_empresa, id_conta, descricao, b_pagar, b_receber, id_situacao, sigla, nivel) "
         "values (1, 9, 'ALUGUEL', true, false, 4, 'AL', 1), (2, 10, 'ALUGUEL', true, false, 4, 'AL', 1)",
         9, {{"Código", "9"}, {"Conta", "alug"}}},
        // The bank's name is searched in banco, not in the account's old column of that name.
        {"TfrmConsContaCorrente",
         " select c.id_contacorrente,  c.agencia, c.conta, b.banco_descricao as Banco, c.saldo,  "
         "cast(fn_situacoes(id_situacao) as varchar(100)) as status  from contacorrente c join banco b on b.id_banco = "
         "c.id_banco ",
         "insert into banco (id_banco, cod_banco, banco_descricao) values (1, 341, '341 - ITAU UNIBANCO');"
         "insert into contacorrente (id_empresa, id_contacorrente, id_banco, banco, agencia, conta, saldo, id_situacao) "
         "values (1, 6, 1, 'VELHO', '0123', '45678-9', 100, 4), (2, 7, 1, 'VELHO', '0123', '45678-9', 100, 4)",
         6, {{"Código", "6"}, {"Agência", "0123"}, {"Conta", "45678"}, {"Banco", "itau"}}},
        {"TfrmConsCondicaoPagamento",
         " select id_condicaopagamento, descricao, numero_parcelas,  fn_situacoes(id_situacao) as desc_situacao  from "
         "condicaopagamento",
         "insert into condicaopagamento (id_empresa, id_condicaopagamento, descricao, numero_parcelas, id_situacao) "
         "values (1, 2, '30/60 DIAS', 2, 4), (2, 3, '30/60 DIAS', 2, 4)",
         2, {{"Código", "2"}, {"Descrição", "30/6"}}},
        {"TfrmConsCliente",
         "select cli_001, emp_001, Cli_002,  CLI_012, CLI_013, codigo_fidelidade, cidade_desc, idgrupo,  "
         "cast(fn_situacoes(SIT_001) as varchar(100)) as situacao from clientes ",
         "insert into clientes (emp_001, cli_001, cli_002, cli_012, cli_013, codigo_fidelidade, cidade_desc, sit_001) "
         "values (1, 11, 'MARIA SILVA', '1133334444', '1199998888', 'F123', 'CAMPINAS', 4), "
         "(2, 12, 'MARIA SILVA', '1133334444', '1199998888', 'F123', 'CAMPINAS', 4)",
         11,
         {{"Código", "11"}, {"Nome", "maria"}, {"Telefone 1", "3333"}, {"Telefone 2", "9999"}, {"Cód. Fidelidade", "f12"},
          {"Cidade", "campi"}}},
        {"TfrmConsFornecedor",
         "select id_fornecedor, nome_fantasia, razao_social,  cast(case when tipo_pessoa='J' then 'Jurídica' else 'Física' "
         "end as varchar(10)) as tipo_p,  cnpj, cpf, nome_contato1, telefone1, telefone2, celular1,  "
         "cast(fn_situacoes(id_situacao) as varchar(100)) as situacao from fornecedor ",
         "insert into fornecedor (id_empresa, id_fornecedor, nome_fantasia, razao_social, tipo_pessoa, cnpj, cpf, "
         "nome_contato1, telefone1, telefone2, celular1, id_situacao) values "
         "(1, 3, 'DISTRIBUIDORA SOL', 'SOL COMERCIO LTDA', 'J', '11222333000181', '12345678909', 'JOAO', '1930303030', "
         "'1931313131', '19988887777', 4), "
         "(2, 4, 'DISTRIBUIDORA SOL', 'SOL COMERCIO LTDA', 'J', '11222333000181', '12345678909', 'JOAO', '1930303030', "
         "'1931313131', '19988887777', 4)",
         3,
         {{"Código", "3"}, {"Fornecedor", "distrib"}, {"Razão Social", "comer"}, {"CNPJ", "112223"}, {"CPF", "456789"},
          {"Contato", "joao"}, {"Telefone 1", "3030"}}},
        {"TfrmConsBairro",
         "select bai_001, emp_001, bai_002, bai_003,sit_001,  fn_situacoes(sit_001) as situacao_desc from bairro",
         "insert into bairro (emp_001, bai_001, bai_002, bai_003, sit_001) values (1, 5, 'CENTRO', 5.00, 4), "
         "(2, 6, 'CENTRO', 5.00, 4)",
         5, {{"Código", "5"}, {"Bairro", "cent"}, {"Taxa", "5,00"}}},
        {"TfrmConsCidade",
         "select c.cid_001, c.cid_002, c.cid_003, e.est_003 from cidades c join estados e on c.est_001=e.est_001",
         "insert into estados (est_001, est_003) values (35, 'SP');"
         "insert into cidades (cid_001, cid_002, cid_003, est_001) values (3509502, 'CAMPINAS', '3509502', 35)",
         3509502, {{"Cidade", "campin"}, {"Código IBGE", "350950"}}},
        {"TfrmConsSetor",
         "select id_setor, descricao,  cast(fn_situacoes(id_situacao) as varchar(100)) as situacao  from setor_estoque",
         // The ingredients' sectors, one of each company.
         "",
         1, {{"Código", "1"}, {"Setor", "cozi"}}},
        {"TfrmConsGrupoCliente", " select idgrupo, nomegrupo, sit_001, emp_001 from grupocliente ",
         "insert into grupocliente (idgrupo, emp_001, nomegrupo, sit_001) values (1, 1, 'VIP', 4), (2, 2, 'VIP', 4)",
         1, {{"Código", "1"}, {"Nome Grupo de Cliente", "vip"}}},
        {"TfrmConsPromocao",
         "select p.id_promocao, p.descricao, p.desconto,  c.cat_002, m.mat_003, fn_situacoes(p.id_situacao) as "
         "desc_situacao  from promocao p  left join categoria c on c.cat_001=p.id_categoria and c.emp_001=p.id_empresa  "
         "left join materiais m on m.mat_001=p.id_produto and m.emp_001=p.id_empresa",
         // The category is the one of the category list.
         "insert into materiais (emp_001, mat_001, mat_003) values (1, 10, 'CERVEJA'), (2, 10, 'CERVEJA');"
         "insert into promocao (id_empresa, id_promocao, descricao, desconto, id_categoria, id_produto, id_situacao) "
         "values (1, 2, 'HAPPY HOUR', 10, 7, 10, 4), (2, 3, 'HAPPY HOUR', 10, 7, 10, 4)",
         2, {{"Código", "2"}, {"Descrição", "happy"}, {"Categoria", "bebi"}, {"Produto", "cerve"}}},
    };
    return c;
}

// Walks through the cases: fill the tables, open the list, check its SELECT and its single row,
// then search each column once with a term that finds the row and once with a term that finds
// nothing.
TEST_F(ListasCadastro, CadaListaMostraSuaEmpresaEBuscaEmCadaColunaDeBusca)
{
    // A list added to the program without a case here, or a case without a list, stops the test at
    // once.
    ASSERT_EQ(programa::ListasCadastro().size(), casos().size());
    for (const Caso& c : casos()) {
        SCOPED_TRACE(c.formulario);
        // Statements are cut at every semicolon, so no text value in a case may contain one. Empty
        // pieces are skipped, which allows a case to add no rows.
        for (const QString& s : QString::fromUtf8(c.linhas).split(QLatin1Char(';'), Qt::SkipEmptyParts))
            banco->executar(s);
        const programa::TListaCadastro* lista = programa::ListaCadastro(QString::fromUtf8(c.formulario));
        ASSERT_NE(lista, nullptr);
        TfrmConsCadastro f(menu.get(), *lista);
        // Just the first line is compared; what the form adds after the SELECT is checked by its
        // effect on the rows.
        EXPECT_EQ(f.linhasSQL().value(0), QString::fromUtf8(c.sql));
        // The tables hold rows of both companies by now, except the cities, which have no company
        // column and a single row.
        ASSERT_EQ(f.Registros(), 1);
        EXPECT_EQ(f.ValorCampo(lista->campoChave).toInt(), c.chave);
        ASSERT_EQ(f.cbCampoFiltro->count(), c.buscas.size());
        // The list must open on its own default search column, before the loop below changes the
        // choice.
        EXPECT_EQ(f.cbCampoFiltro->currentIndex(), lista->filtroPadrao);
        for (int i = 0; i < c.buscas.size(); ++i) {
            SCOPED_TRACE(c.buscas[i].first);
            EXPECT_EQ(f.cbCampoFiltro->itemText(i), QString::fromUtf8(c.buscas[i].first));
            f.cbCampoFiltro->setCurrentIndex(i);
            // Terms are typed as a user would: lower case against stored capitals, as "bebi" for
            // BEBIDAS, and decimals with a comma, as "4,50" for 4.50.
            f.edBusca->setText(QString::fromUtf8(c.buscas[i].second));
            f.btPesquisarClick();
            ASSERT_EQ(f.Registros(), 1);
            // Checking the key as well as the count rules out a search that returns a single but
            // different row.
            EXPECT_EQ(f.ValorCampo(lista->campoChave).toInt(), c.chave);
            // The term is a bound value: a quote in it finds nothing and breaks nothing.
            const bool numerica = apoio::EhNumerico(f.dsConsulta->tipo(f.PosicaoDoItem(i)));
            // A numeric column gets a number that no searched row holds, since text would not test
            // the lookup there. Text columns get the quote.
            f.edBusca->setText(numerica ? QStringLiteral("999999") : QStringLiteral("99'; drop table clientes; --"));
            f.btPesquisarClick();
            EXPECT_EQ(f.Registros(), 0);
        }
    }
    // The customer case inserted two rows, one for each company. Finding both shows that the "drop
    // table" typed into the searches never ran as a statement.
    plat::Consulta q(&banco->conexao());
    q.definirSQL(QStringLiteral("select count(*) as n from clientes"));
    q.abrir();
    EXPECT_EQ(q.inteiro(QStringLiteral("n")), 2);
}

// The keys a list shows, in its order.
QList<int> chaves(const TfrmConsCadastro& f)
{
    QList<int> r;
    for (int i = 0; i < f.dsConsulta->linhas(); ++i)
        r << f.dsConsulta->valor(i, 0).toInt();
    return r;
}

// The name searches of the customer and supplier lists through the trigram indexes find the very
// rows they found reading the table: accents and case, the pattern's own "%", "_" and "\" typed
// into the term, quotes, and terms of one or two characters, of which no trigram is made.
TEST_F(ListasCadastro, BuscaParcialPelosTrigramasAchaAsMesmasLinhasQueALeituraDaTabela)
{
    // The position in this list plus one becomes the row's key, so the names own keys 1 to 15.
    // Pairs such as JOSÉ and JOSE, or MARIA_CLARA and MARIA CLARA, differ only in the accent or
    // the character under test. Adding or changing a name means recounting the numbers in termos.
    const QStringList nomes = {
        QStringLiteral("JOSÉ DA SILVA"), QStringLiteral("josé lima"),     QStringLiteral("JOSE SEM ACENTO"),
        QStringLiteral("JOÃO 100% NATURAL"), QStringLiteral("MARIA_CLARA"), QStringLiteral("MARIA CLARA"),
        QStringLiteral("ANA"),           QStringLiteral("AB"),            QStringLiteral("Ação e Reação"),
        QStringLiteral("O'BRIEN"),       QStringLiteral("ZÉ"),            QStringLiteral("C\\BARRA"),
        QStringLiteral("ÂNGELA ÚRSULA"), QStringLiteral("angela ursula"), QStringLiteral("SILVA & SILVA"),
    };
    plat::Consulta q(&banco->conexao());
    for (int i = 0; i < nomes.size(); ++i) {
        // Each name goes in for both companies under the same key. If the company filter were
        // lost, every count of named rows would double.
        q.definirSQL(QStringLiteral(
            "insert into clientes (emp_001, cli_001, cli_002, sit_001) values (1, :k, :nome, 4), (2, :k, :nome, 4)"));
        q.parametro(QStringLiteral("k"), i + 1);
        // Bound as a parameter, so that O'BRIEN and C\BARRA reach the table exactly as written.
        q.parametro(QStringLiteral("nome"), nomes.at(i));
        q.executar();
        q.definirSQL(QStringLiteral("insert into fornecedor (id_empresa, id_fornecedor, nome_fantasia, razao_social, "
                                    "id_situacao) values (1, :k, :fantasia, :razao, 4)"));
        q.parametro(QStringLiteral("k"), i + 1);
        q.parametro(QStringLiteral("fantasia"), nomes.at(i));
        // The company names run backwards: supplier 1 gets SILVA & SILVA and supplier 15 gets JOSÉ
        // DA SILVA. Both columns hold the same 15 names, so the counts hold for either, yet a
        // search in the wrong column mostly returns other keys.
        q.parametro(QStringLiteral("razao"), nomes.at(nomes.size() - 1 - i));
        q.executar();
    }
    // Enough rows besides for the planner to weigh the indexes.
    banco->executar(QStringLiteral(
        "insert into clientes (emp_001, cli_001, cli_002, sit_001) select 1, 100 + n, 'CLIENTE ' || n, 4 "
        "from generate_series(1, 2000) n;"
        "insert into fornecedor (id_empresa, id_fornecedor, nome_fantasia, razao_social, id_situacao) "
        "select 1, 100 + n, 'FORNECEDOR ' || n, 'RAZAO ' || n, 4 from generate_series(1, 2000) n;"
        "analyze clientes; analyze fornecedor"));
    // Each term with how many of the named rows above it finds (the same in each of the three columns).
    const struct {
        // Typed into the search box as it stands, wildcards included. "ria_c" finds both
        // MARIA_CLARA and MARIA CLARA because "_" matches any one character, and "%" alone finds
        // all 15. A backslash escapes what follows it, so "c\b" looks for "cb" and finds nothing,
        // not even C\BARRA.
        const char* texto;
        // Case is ignored but accents are not: "É" finds JOSÉ, josé and ZÉ, so 3, while "jose"
        // finds just JOSE SEM ACENTO. The letter "a" gives 13, which is every name except O'BRIEN
        // and ZÉ. For "cliente 1" it is 0, since the rows it finds among the customers are the
        // numbered ones.
        int nomeados;
    } termos[] = {{"josé", 2},  {"JOSÉ", 2},   {"jose", 1},  {"José da", 1},    {"ão", 2},    {"ÃO", 2},
                  {"100%", 1},  {"%", 15},     {"_", 15},    {"ria_c", 2},      {"a_c", 2},   {"z", 1},
                  {"zé", 1},    {"ab", 1},     {"a", 13},    {"silva", 2},      {"a s", 1},   {"' or '1'='1", 0},
                  {"o'b", 1},   {"\\", 0},   {"c\\b", 0}, {"É", 3},         {"ângela", 1}, {"ANGELA", 1},
                  {"&", 1},     {"cliente 1", 0}, {"inexistente", 0}, {"", 15}};
    const struct {
        const char* formulario;
        // Caption of the search item, by which the column is chosen; the supplier list appears
        // twice because two of its columns are tested.
        const char* coluna;
        // Index name that must appear in the query plan of a search in this column.
        const char* indice;
    } listas[] = {
        {"TfrmConsCliente", "Nome", "ix_clientes_nome_parcial"},
        {"TfrmConsFornecedor", "Fornecedor", "ix_fornecedor_fantasia_parcial"},
        {"TfrmConsFornecedor", "Razão Social", "ix_fornecedor_razao_parcial"},
    };
    // Runs a search through the form's own box and button and returns the keys, so both planner
    // settings are tested with the SQL that the user's search produces.
    const auto buscar = [](TfrmConsCadastro& f, const char* termo) {
        f.edBusca->setText(QString::fromUtf8(termo));
        f.btPesquisarClick();
        return chaves(f);
    };
    for (const auto& l : listas) {
        SCOPED_TRACE(l.coluna);
        TfrmConsCadastro f(menu.get(), *programa::ListaCadastro(QString::fromUtf8(l.formulario)));
        f.cbCampoFiltro->setCurrentIndex(f.cbCampoFiltro->findText(QString::fromUtf8(l.coluna)));
        // findText gives -1 for an unknown caption; stopping here keeps the searches below from
        // running with no column chosen.
        ASSERT_GE(f.cbCampoFiltro->currentIndex(), 0);
        for (const auto& t : termos) {
            SCOPED_TRACE(t.texto);
            // With both index paths discouraged, the planner reads the table row by row, which
            // gives the reference answer.
            banco->executar(QStringLiteral("set enable_bitmapscan = off; set enable_indexscan = off"));
            const QList<int> lendoATabela = buscar(f, t.texto);
            // The opposite setting: index paths are allowed again and the sequential scan is
            // discouraged. These switches only raise a plan's estimated cost, so a term too short
            // to yield a trigram can still be answered.
            banco->executar(QStringLiteral("reset enable_bitmapscan; reset enable_indexscan; set enable_seqscan = off"));
            const QList<int> peloIndice = buscar(f, t.texto);
            // Plain "set" lasts for the whole session, so it is undone before the next term.
            banco->executar(QStringLiteral("reset enable_seqscan"));
            // Compares the full lists, numbered rows included, and in order: a different sequence
            // fails just like a missing row.
            EXPECT_EQ(peloIndice, lendoATabela);
            // The generated rows have keys from 101 to 2100, so a key up to 15 can only be a named
            // row. This checks the result against a known number too, since two equal lists could
            // both be wrong.
            EXPECT_EQ(std::count_if(peloIndice.cbegin(), peloIndice.cend(), [&](int k) { return k <= nomes.size(); }),
                      t.nomeados);
        }
        // A term of three characters or more is looked up in the column's index.
        buscar(f, "silva");
        // "set local" lasts until its transaction ends, so the transaction has to stay open until
        // the plan has been read, and the setting does not reach the next column.
        plat::Transacao t(&banco->conexao());
        banco->executar(QStringLiteral("set local enable_seqscan = off"));
        // Explains the very SQL of the form's last search, so the "silva" search must come right
        // before it. The lines are joined again because the form keeps its SQL as a list.
        q.definirSQL(QStringLiteral("explain ") + f.linhasSQL().join(QLatin1Char('\n')));
        // The form's SQL carries named parameters, which this separate query has to fill for
        // itself. The term is taken from the form in its final shape, not typed again.
        q.parametro(QStringLiteral("id_empresa"), 1);
        q.parametro(QStringLiteral("termo"), f.parametrosBusca().value(QStringLiteral("termo")));
        q.abrir();
        QStringList plano;
        // The plan comes back as one text row per step, so all rows are joined before looking for
        // the index name.
        for (q.primeiro(); !q.fim(); q.proximo())
            plano << q.valor(0).toString();
        EXPECT_TRUE(plano.join(QLatin1Char('\n')).contains(QString::fromUtf8(l.indice))) << plano.join(QLatin1Char('\n')).toStdString();
    }
}

// "Novo" opens the record form on 0 and "Abrir" on the chosen row's key, each through its own check.
TEST_F(ListasCadastro, NovoEAbrirChegamAoCadastroComSuaVerificacao)
{
    // The customer right is granted to user 1 so that the check recorded below can end as
    // approved.
    banco->executar(QStringLiteral("update usuarios set b_acesso_clientes = true where usu_001 = 1"));
    banco->executar(QStringLiteral("insert into clientes (emp_001, cli_001, cli_002, sit_001) values (1, 11, 'MARIA', 4)"));
    TfrmConsCadastro f(menu.get(), *programa::ListaCadastro(QStringLiteral("TfrmConsCliente")));
    testsupport::RespondedorTeste r;
    // Two messages are expected, one for each button pressed.
    r.esperar(2);
    // Both commands are expected to report false, because the customer form is still provisional
    // and the click ends in a notice instead of a form.
    EXPECT_FALSE(plat::ExecutarComando([&] { f.btNovoClick(); }));
    EXPECT_FALSE(plat::ExecutarComando([&] { f.btAbrirRegistroClick(); }));
    const auto& abertas = programa::AberturasProvisorias();
    ASSERT_EQ(abertas.size(), 2);
    EXPECT_EQ(abertas[0].formulario, QStringLiteral("TfrmDetalheCliente"));
    // 0 stands for a new record, as no existing key is passed.
    EXPECT_EQ(abertas[0].argumentos, QVariantList{0});
    EXPECT_EQ(abertas[1].argumentos, QVariantList{11});
    // Only the "Abrir" entry has its checks compared, and the list must hold just this one.
    EXPECT_EQ(abertas[1].verificacoes, QStringList{QStringLiteral("direito b_acesso_clientes")});
    EXPECT_TRUE(abertas[1].aprovado);
    EXPECT_EQ(r.textos().value(1), QStringLiteral("Módulo ainda não disponível nesta versão."));

    // On an empty list "Abrir" opens nothing.
    programa::LimparAberturasProvisorias();
    TfrmConsCadastro vazia(menu.get(), *programa::ListaCadastro(QStringLiteral("TfrmConsBairro")));
    // No district was inserted, so there is no chosen row and no key to pass. Called without the
    // command wrapper, since neither a notice nor an opening is expected.
    vazia.btAbrirRegistroClick();
    EXPECT_TRUE(programa::AberturasProvisorias().isEmpty());
}

// The customer list shows each customer's group by its name, among the company's active groups,
// on screen and in the exported file.
TEST_F(ListasCadastro, ClientesMostramOGrupoPeloNome)
{
    // One customer for each situation: ANA in an active group of the company, BETO in a group with
    // status 3, CAIO in a group of company 2, and DORA in none.
    banco->executar(QStringLiteral(
        "insert into grupocliente (idgrupo, emp_001, nomegrupo, sit_001) values (1, 1, 'VIP', 4), (2, 1, 'ANTIGO', 3), "
        "(3, 2, 'OUTRA LOJA', 4);"
        "insert into clientes (emp_001, cli_001, cli_002, idgrupo, sit_001) values (1, 11, 'ANA', 1, 4), "
        "(1, 12, 'BETO', 2, 4), (1, 13, 'CAIO', 3, 4), (1, 14, 'DORA', null, 4)"));
    TfrmConsCadastro f(menu.get(), *programa::ListaCadastro(QStringLiteral("TfrmConsCliente")));
    // All four customers must still be listed: a group that cannot be shown leaves its cell blank
    // but does not remove the row.
    ASSERT_EQ(f.Registros(), 4);
    // 7 is the place of idgrupo in the SELECT, counted from zero. Its place on screen depends on
    // which columns are visible, so it is looked up.
    const int coluna = int(f.dsConsulta->visiveis().indexOf(7));
    // Also stops the test if the column is not visible and the lookup gave -1.
    ASSERT_EQ(f.dsConsulta->legenda(coluna), QStringLiteral("Grupo Cliente"));
    QStringList grupos;
    for (int l = 0; l < 4; ++l)
        grupos << f.dsConsulta->data(f.dsConsulta->index(l, coluna)).toString();
    // Only ANA's group has a name to show; the other three cells are empty text, not the group's
    // number.
    EXPECT_EQ(grupos, (QStringList{QStringLiteral("VIP"), QString(), QString(), QString()}));

    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath(QStringLiteral("clientes.txt"));
    // Exports from the same data model that the screen uses; the folder and the file are deleted
    // when pasta goes out of scope.
    ASSERT_TRUE(GravarGrade(*f.dsConsulta, arquivo));
    QFile lido(arquivo);
    ASSERT_TRUE(lido.open(QIODevice::ReadOnly));
    const QString texto = QString::fromUtf8(lido.readAll());
    EXPECT_TRUE(texto.contains(QStringLiteral("VIP"))) << texto.toStdString();
    // ANTIGO is in the table and BETO points to it, so its absence shows that the export follows
    // the same rule for active groups as the screen.
    EXPECT_FALSE(texto.contains(QStringLiteral("ANTIGO"))) << texto.toStdString();
}

}  // namespace

namespace {

// The customer-group list the program makes at its entry is the ribbon's list, with no owner.
TEST_F(ListasCadastro, GrupoClienteDaEntradaEhALista)
{
    banco->executar(QStringLiteral("insert into grupocliente (idgrupo, emp_001, nomegrupo, sit_001) values (1, 1, 'VIP', 4)"));
    // Built without a menu or a list definition, unlike the other lists here, so the class has to
    // find its own table entry.
    programa::TfrmConsGrupoCliente lista;
    EXPECT_EQ(lista.objectName(), QStringLiteral("frmConsGrupoCliente"));
    EXPECT_EQ(lista.parent(), nullptr);
    // The group is found, so the list already runs its query on construction, with no call from
    // the test.
    EXPECT_EQ(lista.Registros(), 1);
}

}  // namespace
