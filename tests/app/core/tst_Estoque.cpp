// Stock posting: balances per sector, breakdown of composite products, yield and costs, margins,
// terminals posting at once, and the posting as one transaction with its caller.
#include "Estoque.h"
#include "FixtureNucleo.h"
#include "Terminais.h"

#include <QStringList>
#include <vector>

using plat::Decimal;

#include <DecimalTeste.h>

namespace {

using testsupport::D;
using testsupport::EmTerminais;
using testsupport::Largada;

// Fixture of the posting tests. A test builds products (materiais), ingredients (composicao) and
// recipe lines (materiais_composicao), posts through MovimentarEstoque or one of its list forms,
// and reads balances and movements back as text. The postings take no company argument: they are
// expected under company 1, set in Projeto, while the helpers' empresa argument plants rows in
// company 2 that must stay untouched.
class Estoque : public TesteNucleo {
protected:
    // User 7 is what a movement is expected to record when the posting passes user 0. Sectors 1
    // and 2 exist in both companies, so a balance looked up by sector without the company would
    // mix the two.
    void SetUp() override
    {
        TesteNucleo::SetUp();
        inserirEmpresa(1, QStringLiteral("EMPRESA UM"));
        inserirEmpresa(2, QStringLiteral("EMPRESA DOIS"));
        Projeto.iEmp = 1;
        Projeto.iUsuario = 7;
        banco->executar(QStringLiteral(
            "insert into setor_estoque (id_setor, id_empresa, descricao) values "
            "(1, 1, 'GERAL'), (2, 1, 'COZINHA'), (3, 1, 'BAR'), (1, 2, 'GERAL'), (2, 2, 'COZINHA')"));
    }

    // A product with price, unit cost and cost of ingredients, in its default sector.
    void produto(int id, const char* preco, const char* custo, const char* custoComposicao, int setor = 1,
                 int empresa = 1)
    {
        plat::Consulta q(&banco->conexao());
        // The margin mat_018 starts at 12.34, a figure that none of the recalculations in these
        // tests gives, so finding it again shows that the margin was left alone.
        q.definirSQL(QStringLiteral(
            "insert into materiais (emp_001, mat_001, mat_003, mat_008, mat_012, mat_006, mat_018, id_setor, mat_009, sit_001) "
            "values (:emp, :id, :nome, :preco, :custo, :comp, 12.34, :setor, 0, 4)"));
        q.parametro(QStringLiteral("emp"), empresa);
        q.parametro(QStringLiteral("id"), id);
        q.parametro(QStringLiteral("nome"), QStringLiteral("PRODUTO %1").arg(id));
        q.parametro(QStringLiteral("preco"), QVariant::fromValue(D(preco)));
        q.parametro(QStringLiteral("custo"), QVariant::fromValue(D(custo)));
        q.parametro(QStringLiteral("comp"), QVariant::fromValue(D(custoComposicao)));
        q.parametro(QStringLiteral("setor"), setor);
        q.executar();
    }

    // rendimento is the yield in percent: 80 means that 80 of each 100 bought can be used. Costs
    // and quantities are given as text so that they reach the database as exact decimals.
    void ingrediente(int id, const char* custo, const char* rendimento, int setor, int empresa = 1)
    {
        plat::Consulta q(&banco->conexao());
        q.definirSQL(QStringLiteral(
            "insert into composicao (id_empresa, id_composicao, descricao, valor_custo, rendimento, id_setor, id_situacao) "
            "values (:emp, :id, :nome, :custo, :rend, :setor, 4)"));
        q.parametro(QStringLiteral("emp"), empresa);
        q.parametro(QStringLiteral("id"), id);
        q.parametro(QStringLiteral("nome"), QStringLiteral("INGREDIENTE %1").arg(id));
        q.parametro(QStringLiteral("custo"), QVariant::fromValue(D(custo)));
        q.parametro(QStringLiteral("rend"), QVariant::fromValue(D(rendimento)));
        q.parametro(QStringLiteral("setor"), setor);
        q.executar();
    }

    // quantidade is what one unit of the product takes of the ingredient: with 0.150, a sale of 2
    // takes 0.300.
    void receita(int idProduto, int idIngrediente, const char* quantidade, int empresa = 1)
    {
        plat::Consulta q(&banco->conexao());
        q.definirSQL(QStringLiteral("insert into materiais_composicao (id_material, id_empresa, quantidade, id_composicao) "
                                    "values (:p, :emp, :q, :i)"));
        q.parametro(QStringLiteral("p"), idProduto);
        q.parametro(QStringLiteral("emp"), empresa);
        q.parametro(QStringLiteral("q"), QVariant::fromValue(D(quantidade)));
        q.parametro(QStringLiteral("i"), idIngrediente);
        q.executar();
    }

    // The first switch carries the cost of a bought ingredient on to the products that use it, the
    // second raises that cost by the ingredient's yield. Both are written on each call, so a case
    // inherits nothing from the one before; company 2 keeps its own values.
    void chaves(bool atualizaCustoProdutos, bool consideraRendimento)
    {
        plat::Consulta q(&banco->conexao());
        q.definirSQL(QStringLiteral("update empresas set b_atualiza_custo_material_composicao = :a, "
                                    "b_considera_rendimento_entrada_composicao = :r where emp_001 = 1"));
        q.parametro(QStringLiteral("a"), atualizaCustoProdutos);
        q.parametro(QStringLiteral("r"), consideraRendimento);
        q.executar();
    }

    // A value as text, for readable failures.
    std::string v(const QString& sql) { return banco->valor(sql).toStdString(); }

    // The balance text ("-2.000"), empty when the item has no row in the sector.
    std::string saldo(const QString& tabela, const QString& coluna, int id, int setor, int empresa = 1)
    {
        // The column's text has three decimals, so a missing row (empty) can be told from a
        // balance of zero ("0.000").
        return v(QStringLiteral("select quantidade from %1 where %2 = %3 and id_setor = %4 and id_empresa = %5")
                                .arg(tabela).arg(coluna).arg(id).arg(setor).arg(empresa));
    }
    // Products and ingredients keep their balances in separate tables, so product 1 and ingredient
    // 1 do not clash.
    std::string saldoProduto(int id, int setor, int empresa = 1)
    {
        return saldo(QStringLiteral("setor_estoque_material"), QStringLiteral("id_material"), id, setor, empresa);
    }
    std::string saldoIngrediente(int id, int setor, int empresa = 1)
    {
        return saldo(QStringLiteral("setor_estoque_composicao"), QStringLiteral("id_composicao"), id, setor, empresa);
    }

    // The text goes straight after "from", so it can carry a where clause as well as the table.
    int contar(const QString& deOnde) { return banco->valor(QStringLiteral("select count(*) from ") + deOnde).toInt(); }

    // Posts with the arguments most tests share: no sale, no supplier, now, sector as given.
    void entrada(int id, const QString& tipoItem, const char* quantidade, const char* custo, const char* preco = "0",
                 bool atualizaPreco = false, int setor = 0, const QString& tipo = QStringLiteral("E"), int venda = 0,
                 bool desmembrar = false)
    {
        // The fixed zeros are, in order, the user, the sale line, the supplier and the destination
        // sector. With the null date they leave the posting to its defaults, which
        // ValoresPadraoDoMovimento checks.
        MovimentarEstoque(id, tipo, QStringLiteral("TESTE"), D(quantidade), 0, venda, 0, tipoItem, desmembrar, 0,
                          D(custo), D(preco), QDateTime(), atualizaPreco, setor, 0);
    }
};

// Selling 2 units takes 2 x 0.150 = 0.300 of ingredient 1, from 5.000 to 4.700, and 2 x 1 of
// ingredient 2, which had no balance row and gets one at -2.000. The product goes down in the
// posting's sector 1, the ingredients in their own sector 2. Stock may go below zero.
TEST_F(Estoque, VendaDeProdutoCompostoBaixaOsIngredientesNosSeusSetores)
{
    produto(10, "30.00", "5.00", "0");
    ingrediente(1, "4.00", "100", 2);  // flour, kg
    ingrediente(2, "0.75", "100", 2);  // egg
    receita(10, 1, "0.150");
    receita(10, 2, "1");
    banco->executar(QStringLiteral("insert into setor_estoque_composicao (id_composicao, id_setor, id_empresa, quantidade) "
                                   "values (1, 2, 1, 5.000)"));
    // The same product and ingredient numbers in another company are not touched.
    produto(10, "30.00", "5.00", "0", 1, 2);
    ingrediente(1, "4.00", "100", 2, 2);
    receita(10, 1, "9", 2);

    // Lower-case type: still an exit. The price goes with the movement but is not stored (no flag).
    MovimentarEstoque(10, QStringLiteral("s"), QStringLiteral("VENDA 55"), D("2"), 0, 55, 3, QStringLiteral("M"), true, 0,
                      D("0"), D("25.00"), QDateTime(), false, 1, 0);

    EXPECT_EQ(saldoProduto(10, 1), "-2.000");
    EXPECT_EQ(saldoIngrediente(1, 2), "4.700");
    EXPECT_EQ(saldoIngrediente(2, 2), "-2.000");
    // One row for the product; for the ingredients, the one inserted above and the new one of
    // ingredient 2. A row for company 2 would raise these counts.
    EXPECT_EQ(contar(QStringLiteral("setor_estoque_material")), 1);
    EXPECT_EQ(contar(QStringLiteral("setor_estoque_composicao")), 2);

    // The type is stored in upper case, user 0 as the logged-in 7 and destination sector 0 as 1.
    // concat_ws leaves nulls out, so a column that came back null would shorten the text and fail
    // the comparison.
    EXPECT_EQ(v(QStringLiteral(
                  "select string_agg(concat_ws('|', id_empresa, id_material, quantidade, tipo_movimento, id_usuario, observacao, "
                  "valor_venda, valor_custo, id_venda, id_vendaitem, id_setor, id_setor_destino), ';') from movimentoestoque")),
              "1|10|2.000|S|7|VENDA 55|25.00|0.00|55|3|1|1");
    // Each ingredient in its own sector, same type, note, user and sale line, no price or cost.
    EXPECT_EQ(v(QStringLiteral(
                  "select string_agg(concat_ws('|', id_empresa, id_composicao, quantidade, tipo_movimento, id_usuario, "
                  "observacao, valor_venda, valor_custo, id_venda, id_vendaitem, id_setor, id_setor_destino), ';' "
                  "order by id_composicao) from movimento_estoque_composicao")),
              "1|1|0.300|S|7|VENDA 55|0.00|0.00|55|3|2|1;1|2|2.000|S|7|VENDA 55|0.00|0.00|55|3|2|1");
    EXPECT_EQ(v(QStringLiteral("select mat_008 from materiais where emp_001 = 1 and mat_001 = 10")), "30.00");
    EXPECT_EQ(contar(QStringLiteral("movimentoestoque where id_empresa = 2")), 0);
    EXPECT_EQ(contar(QStringLiteral("movimento_estoque_composicao where id_empresa = 2")), 0);
}

// With desmembrar false a product that has a recipe moves alone. The exit goes to sector 3, the
// one given, and not to the product's default sector 1.
TEST_F(Estoque, SemDesmembrarSoOProdutoSeMove)
{
    produto(10, "30.00", "5.00", "0");
    ingrediente(1, "4.00", "100", 2);
    receita(10, 1, "0.150");
    entrada(10, QStringLiteral("M"), "3", "0", "0", false, 3, QStringLiteral("S"), 8, false);
    EXPECT_EQ(saldoProduto(10, 3), "-3.000");
    EXPECT_EQ(contar(QStringLiteral("movimento_estoque_composicao")), 0);
    EXPECT_EQ(contar(QStringLiteral("setor_estoque_composicao")), 0);
}

TEST_F(Estoque, CustoDoIngredienteComprado)
{
    struct Caso {
        const char* nome;
        bool consideraRendimento;
        const char* rendimento;
        const char* tipo;
        const char* custo;
        const char* custoFinal;
        const char* saldo;
    };
    const Caso casos[] = {
        {"rendimento de 80 com a chave ligada", true, "80", "E", "10.00", "12.50", "1.500"},
        {"rendimento 0 conta como 100", true, "0", "E", "10.00", "10.00", "1.500"},
        {"rendimento negativo conta como 100", true, "-5", "E", "10.00", "10.00", "1.500"},
        {"chave desligada", false, "80", "E", "10.00", "10.00", "1.500"},
        {"saída grava o custo sem o rendimento", true, "80", "S", "10.00", "10.00", "-1.500"},
        {"sem custo o custo cadastrado fica", true, "80", "E", "0", "7.77", "1.500"},
        {"meio centavo vai para o centavo par (abaixo)", true, "80", "E", "0.10", "0.12", "1.500"},
        {"meio centavo vai para o centavo par (acima)", true, "80", "E", "0.30", "0.38", "1.500"},
        {"rendimento quebrado", true, "33.33", "E", "10.00", "30.00", "1.500"},
    };
    int id = 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        ++id;
        // A new ingredient for each case has no balance row yet, so the expected balance is that
        // case's 1.5 alone. The cost 7.77 appears in no posting, which makes an unwritten cost
        // easy to see.
        ingrediente(id, "7.77", c.rendimento, 2);
        chaves(false, c.consideraRendimento);
        entrada(id, QStringLiteral("C"), "1.5", c.custo, "0", false, 2, QString::fromLatin1(c.tipo));
        EXPECT_EQ(v(QStringLiteral("select valor_custo from composicao where id_empresa = 1 and id_composicao = %1")
                                   .arg(id)), std::string(c.custoFinal));
        // The movement keeps the cost as given.
        EXPECT_EQ(v(QStringLiteral("select valor_custo from movimento_estoque_composicao where id_composicao = %1")
                                   .arg(id)),
                  D(c.custo).comEscala(2).paraTexto().toStdString());
        EXPECT_EQ(saldoIngrediente(id, 2), std::string(c.saldo));
    }
}

// Buying one ingredient makes the cost of a whole recipe anew, with the stored cost of the
// ingredients that were not bought. With the switch off the ingredient is still bought, but no
// product changes.
TEST_F(Estoque, CompraDeIngredienteRecalculaOsProdutosQueOUsam)
{
    for (bool ligada : {true, false}) {
        SCOPED_TRACE(ligada ? "chave ligada" : "chave desligada");
        // Takes away the first turn's rows, so that the turn with the switch off starts again from
        // ingredient cost 9.99 and margin 12.34.
        banco->executar(QStringLiteral("delete from materiais_composicao; delete from materiais; delete from composicao"));
        ingrediente(1, "1.00", "100", 2);
        ingrediente(2, "1.50", "100", 2);
        produto(20, "20.00", "3.00", "9.99");  // uses both
        receita(20, 1, "0.5");
        receita(20, 2, "2");
        produto(21, "0", "3.00", "9.99");  // no price: left as it is
        receita(21, 1, "1");
        produto(22, "20.00", "3.00", "9.99");  // does not use the ingredient
        receita(22, 2, "1");
        chaves(ligada, false);

        // The yield is 100 and its switch is off, so the 4.00 is stored as it is and the figures
        // below depend on nothing else.
        entrada(1, QStringLiteral("C"), "10", "4.00", "0", false, 2);

        // 4.00 x 0.5 + 1.50 x 2 = 5.00; total cost 8.00; (20 / 8 - 1) x 100 = 150.
        const std::string esperado20 = ligada ? "5.00|150.00" : "9.99|12.34";
        EXPECT_EQ(v(QStringLiteral("select mat_006 || '|' || mat_018 from materiais where mat_001 = 20")),
                  esperado20);
        EXPECT_EQ(v(QStringLiteral("select mat_006 || '|' || mat_018 from materiais where mat_001 = 21")), "9.99|12.34");
        EXPECT_EQ(v(QStringLiteral("select mat_006 || '|' || mat_018 from materiais where mat_001 = 22")), "9.99|12.34");
    }
}

// Tells apart what a posting may write. The cost needs a value other than zero, the price also
// needs the atualizaPreco mark, and the margin is made anew for an entry that belongs to no sale.
// The margin is taken over unit cost plus ingredient cost: (20 / (8 + 2) - 1) x 100 = 100, (15 /
// 10 - 1) x 100 = 50, and with both values at zero (15 / 7 - 1) x 100 = 114.29.
TEST_F(Estoque, EntradaDeProdutoGravaPrecoCustoEMargem)
{
    struct Caso {
        const char* nome;
        const char* tipo;
        bool atualizaPreco;
        int venda;
        const char* custo;
        const char* preco;
        const char* resultado;  // mat_008|mat_012|mat_018
    };
    // Before each case: price 15.00, unit cost 5.00, cost of the ingredients 2.00, margin 12.34.
    const Caso casos[] = {
        {"preço e custo com a margem de novo", "E", true, 0, "8.00", "20.00", "20.00|8.00|100.00"},
        {"sem a marca o preço fica", "E", false, 0, "8.00", "20.00", "15.00|8.00|50.00"},
        {"entrada de uma venda não recalcula a margem", "E", true, 9, "8.00", "20.00", "20.00|8.00|12.34"},
        {"saída grava preço e custo, sem margem", "S", true, 0, "8.00", "20.00", "20.00|8.00|12.34"},
        {"sem valores só a margem (arredondada)", "E", true, 0, "0", "0", "15.00|5.00|114.29"},
    };
    produto(30, "15.00", "5.00", "2.00");
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Each case writes over the product, so its starting values are put back first. The
        // balance is not reset: it adds up over the five cases to the check after the loop.
        banco->executar(QStringLiteral(
            "update materiais set mat_008 = 15.00, mat_012 = 5.00, mat_006 = 2.00, mat_018 = 12.34 where mat_001 = 30"));
        entrada(30, QStringLiteral("M"), "4", c.custo, c.preco, c.atualizaPreco, 1, QString::fromLatin1(c.tipo), c.venda);
        EXPECT_EQ(v(QStringLiteral("select concat_ws('|', mat_008, mat_012, mat_018) from materiais "
                                   "where emp_001 = 1 and mat_001 = 30")),
                  std::string(c.resultado));
    }
    EXPECT_EQ(saldoProduto(30, 1), "12.000");  // 4 entries, 1 exit of 4
}

// The cost of a recipe is the sum of quantity times ingredient cost: 0.150 x 4.00 + 1 x 0.75 =
// 1.35. If the company were left out, the recipe of company 2, with the ingredient at 99.00, would
// enter the sum. Product 41 has no recipe and costs 0.
TEST_F(Estoque, MargemECustoDaComposicao)
{
    produto(40, "10.00", "3.00", "0");
    produto(41, "0", "3.00", "1.00");
    produto(42, "10.00", "0", "0");
    produto(43, "1.00", "0.05", "0.03");
    ingrediente(1, "4.00", "100", 2);
    ingrediente(2, "0.75", "100", 2);
    receita(40, 1, "0.150");
    receita(40, 2, "1");
    ingrediente(1, "99.00", "100", 2, 2);
    receita(40, 1, "1", 2);  // another company's recipe of the same product number

    EXPECT_EQ(CustoComposicaoProduto(40), D("1.35"));
    EXPECT_EQ(CustoComposicaoProduto(41), Decimal(0));

    struct Caso {
        int produto;
        const char* margem;
    };
    const Caso casos[] = {
        {40, "233.33"},   // (10 / 3 - 1) x 100, rounded
        {41, "12.34"},    // no price
        {42, "12.34"},    // no cost
        {43, "1150.00"},  // 1.00 over 0.08
    };
    // The margin uses the ingredient cost stored in the product (mat_006), not the recipe. Product
    // 40 has 0 there although its recipe costs 1.35, so its margin is over 3.00 alone. Products
    // without price or without cost keep the old margin, as there is nothing to divide.
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.produto);
        AtualizarMargemProduto(c.produto);
        EXPECT_EQ(v(QStringLiteral("select mat_018 from materiais where emp_001 = 1 and mat_001 = %1").arg(c.produto)),
                  std::string(c.margem));
    }
    // A product number without a row is no error.
    EXPECT_NO_THROW(AtualizarMargemProduto(999));
}

// Posts first with everything left out, then with user, sectors and supplier given, to show which
// values are replaced by a default and which are kept.
TEST_F(Estoque, ValoresPadraoDoMovimento)
{
    produto(50, "10.00", "3.00", "0");
    entrada(50, QStringLiteral("M"), "1", "0");  // sector 0, no date, user 0, no sale

    EXPECT_EQ(saldoProduto(50, 1), "1.000");
    // coalesce shows a null as -1, because concat_ws would drop it and the missing sale, sale line
    // or supplier could not be told apart.
    EXPECT_EQ(v(QStringLiteral("select concat_ws('|', id_setor, id_setor_destino, id_usuario, "
                                          "coalesce(id_venda, -1), coalesce(id_vendaitem, -1), coalesce(id_fornecedor, -1)) "
                                          "from movimentoestoque")), "1|1|7|-1|-1|-1");
    // No date is the server's now.
    EXPECT_EQ(v(QStringLiteral("select count(*) from movimentoestoque "
                                          "where abs(extract(epoch from data - localtimestamp)) < 600")), "1");

    // A date is kept as given; the first day of the day-count scale means now; a long note is cut.
    banco->executar(QStringLiteral("delete from movimentoestoque"));
    // A date well in the past, so that the queries below can separate this movement from the one
    // recorded with the current time.
    const QDateTime dada(QDate(2024, 3, 5), QTime(14, 30, 15));
    MovimentarEstoque(50, QStringLiteral("E"), QString(300, QLatin1Char('x')), D("1"), 3, -1, -1, QStringLiteral("M"),
                      false, 12, D("0"), D("0"), dada, false, 2, 3);
    MovimentarEstoque(50, QStringLiteral("E"), QString(), D("1"), 3, 0, 0, QStringLiteral("M"), false, 0, D("0"), D("0"),
                      QDateTime(QDate(1899, 12, 31), QTime(0, 0)), false, 2, 3);
    // The filter lets through just the movement dated 2024, so the one posted with the 1899 date
    // must have received another date. The 300 letters come back as 255, and user 3, supplier 12
    // and sectors 2 and 3 are kept as given.
    EXPECT_EQ(v(QStringLiteral("select string_agg(concat_ws('|', to_char(data, 'DD/MM/YYYY HH24:MI:SS'), "
                                          "length(observacao), id_fornecedor, id_setor, id_setor_destino, id_usuario), ';' "
                                          "order by id_movimentoestoque) from movimentoestoque "
                                          "where data < localtimestamp - interval '1 day'")),
              "05/03/2024 14:30:15|255|12|2|3|3");
    // This is the posting with the 1899 date; the first movement of the test was deleted above, so
    // it does not count here.
    EXPECT_EQ(contar(QStringLiteral("movimentoestoque where abs(extract(epoch from data - localtimestamp)) < 600")), 1);
    // Two entries of 1 in sector 2. The first posting went to sector 1 and is not part of this
    // balance.
    EXPECT_EQ(saldoProduto(50, 2), "2.000");
}

// Eight connections post to the same balances at the same moment. If two of them both found no row
// and both inserted one, or one wrote over the sum of another, the balances or the row counts at
// the end would be wrong.
TEST_F(Estoque, TerminaisLancandoOPrimeiroSaldoAoMesmoTempoSomamExato)
{
    constexpr int terminais = 8;
    constexpr int itens = 10;  // each one a first balance row the terminals race for
    produto(60, "10.00", "3.00", "0");
    for (int i = 1; i <= itens; ++i)
        ingrediente(100 + i, "1.00", "100", 2);
    // The terminals start each item together.
    const int erros = EmTerminais(*banco, terminais, QStringLiteral("terminal_estoque"),
        [&](int, plat::Conexao& c, Largada& largada) {
            // Mantissa and scale: 1125 with three decimals is 1.125, and 250 is 0.250.
            const Decimal entra = Decimal::deMantissa(1125, 3);
            const Decimal sai = Decimal::deMantissa(250, 3);
            const auto lancar = [&](int id, const QString& tipo, const Decimal& q, const QString& tipoItem,
                                    int setor) {
                // Posts on the terminal's own connection c, so that the terminals meet in the
                // database and not inside one shared session.
                MovimentarEstoque(id, tipo, QString(), q, 1, 0, 0, tipoItem, false, 0, Decimal(), Decimal(),
                                  QDateTime(), false, setor, 0, &c);
            };
            for (int i = 1; i <= itens; ++i) {
                // The terminals wait for one another before each item, so all eight reach an
                // ingredient that has no balance row yet. For product 60 this happens with the
                // first item; afterwards they compete for the same existing row.
                largada.arrive_and_wait();
                // An ingredient without cost: no row lock serialises its posting, only the balance key.
                lancar(100 + i, QStringLiteral("E"), entra, QStringLiteral("C"), 2);
                lancar(100 + i, QStringLiteral("S"), sai, QStringLiteral("C"), 2);
                lancar(60, QStringLiteral("E"), entra, QStringLiteral("M"), 1);
                lancar(60, QStringLiteral("S"), sai, QStringLiteral("M"), 1);
            }
        });
    // Stops the test here, because the sums below hold only if all the terminals made all their
    // postings.
    ASSERT_EQ(erros, 0);
    // Each ingredient: 8 terminals x (1.125 - 0.250) = 7; the product 10 times that.
    for (int i = 1; i <= itens; ++i)
        EXPECT_EQ(saldoIngrediente(100 + i, 2), "7.000") << i;
    EXPECT_EQ(saldoProduto(60, 1), "70.000");
    // One row per ingredient: the race may not leave a second row for the same item and sector.
    EXPECT_EQ(contar(QStringLiteral("setor_estoque_composicao")), itens);
    EXPECT_EQ(contar(QStringLiteral("setor_estoque_material")), 1);
    // An entry and an exit for each terminal and item: 8 x 10 x 2 = 160 in each movement table.
    EXPECT_EQ(contar(QStringLiteral("movimento_estoque_composicao")), terminais * itens * 2);
    EXPECT_EQ(contar(QStringLiteral("movimentoestoque")), terminais * itens * 2);
}

// A posting with desmembrar writes the product's movement, balance, price, cost and margin and
// then the same kind of rows for its ingredients. The test breaks it in three ways: alone, inside
// a caller's transaction, and by an error of the caller after a posting that worked. Each time the
// database must be as it was before.
TEST_F(Estoque, UmErroNoMeioNaoDeixaNadaDoLancamentoNemDoChamador)
{
    produto(70, "30.00", "5.00", "0");
    ingrediente(1, "4.00", "100", 2);
    ingrediente(2, "0.75", "100", 3);
    receita(70, 1, "0.150");
    receita(70, 2, "1");
    // The second ingredient's movement fails after the product and the first ingredient are posted.
    banco->executar(QStringLiteral(
        "create function falha_teste() returns trigger language plpgsql as "
        "$$ begin raise exception 'falha simulada'; end $$; "
        "create trigger falha_teste before insert on movimento_estoque_composicao for each row "
        "when (new.id_composicao = 2) execute function falha_teste()"));
    // The price, cost and margin are those produto wrote, although the posting carries 40.00 and
    // 9.00. The venda table is included because the caller's own row must go too.
    const auto nadaFicou = [&] {
        EXPECT_EQ(contar(QStringLiteral("movimentoestoque")), 0);
        EXPECT_EQ(contar(QStringLiteral("movimento_estoque_composicao")), 0);
        EXPECT_EQ(contar(QStringLiteral("setor_estoque_material")), 0);
        EXPECT_EQ(contar(QStringLiteral("setor_estoque_composicao")), 0);
        EXPECT_EQ(v(QStringLiteral("select concat_ws('|', mat_008, mat_012, mat_018) from materiais "
                                              "where mat_001 = 70")), "30.00|5.00|12.34");
        EXPECT_EQ(contar(QStringLiteral("venda")), 0);
    };
    const auto lancar = [&] {
        // A returned product comes back with a new price and cost, and its ingredients with it.
        MovimentarEstoque(70, QStringLiteral("E"), QStringLiteral("DEVOLUÇÃO"), D("2"), 0, 0, 0, QStringLiteral("M"), true,
                          0, D("9.00"), D("40.00"), QDateTime(), true, 1, 0);
    };

    {
        SCOPED_TRACE("lançamento sozinho");
        // No transaction surrounds this call, so the posting itself has to undo the product and
        // ingredient 1 when ingredient 2 fails.
        EXPECT_THROW(lancar(), plat::ErroBanco);
        nadaFicou();
    }
    {
        SCOPED_TRACE("dentro da operação do chamador");
        try {
            // The exception leaves the block before confirmar, so t is destroyed unconfirmed and
            // the sale row inserted through it is undone along with the posting.
            plat::Transacao t;
            banco->executar(QStringLiteral("insert into venda (emp_001, ven_001, sit_001) values (1, 1, 8)"));
            lancar();
            t.confirmar();
            ADD_FAILURE() << "o lançamento devia falhar";
        } catch (const plat::ErroBanco& e) {
            // The message raised in the trigger must reach the caller, which shows that the
            // failure is the planned one and not another database error.
            EXPECT_TRUE(e.mensagem().contains(QStringLiteral("falha simulada"))) << e.what();
        }
        nadaFicou();
    }
    {
        SCOPED_TRACE("o chamador falha depois de lançar");
        // With the trigger gone the posting succeeds, so the only error left is the one the caller
        // throws.
        banco->executar(QStringLiteral("drop trigger falha_teste on movimento_estoque_composicao"));
        try {
            // The posting has finished without error when the caller throws. Its rows can vanish
            // only if it took part in t; a posting that committed by itself would leave them
            // behind.
            plat::Transacao t;
            banco->executar(QStringLiteral("insert into venda (emp_001, ven_001, sit_001) values (1, 1, 8)"));
            lancar();
            throw plat::Erro(QStringLiteral("falha do chamador"));
        } catch (const plat::Erro& e) {
            EXPECT_EQ(e.mensagem().toStdString(), "falha do chamador");
        }
        nadaFicou();
    }
    // The connection goes on working: the same posting now stays.
    lancar();
    // An entry of 2 puts the ingredients back as well: 2 x 0.150 = 0.300 in sector 2 and 2 x 1 =
    // 2.000 in sector 3, from no balance at all. Exact figures here also show that none of the
    // failed attempts was added.
    EXPECT_EQ(saldoProduto(70, 1), "2.000");
    EXPECT_EQ(saldoIngrediente(1, 2), "0.300");
    EXPECT_EQ(saldoIngrediente(2, 3), "2.000");
    EXPECT_EQ(v(QStringLiteral("select concat_ws('|', mat_008, mat_012) from materiais where mat_001 = 70")), "40.00|9.00");
}

}  // namespace

// A sale's exits posted at once write what one posting per line writes: the same movements in the
// same order, the same balances (each movement kept to three decimals before it is added), the
// ingredients in their own sectors, a line without sector in sector 1 and one without sale line
// recording none.
TEST_F(Estoque, SaidasDaVendaDeUmaVezGravamOQueCadaLinhaGrava)
{
    // Product 10 has two ingredients, 11 has no recipe, and 12 shares ingredient 2 with product
    // 10, so one sale takes the same ingredient through lines of different products.
    produto(10, "30.00", "5.00", "0");
    produto(11, "12.00", "2.00", "0");
    produto(12, "8.00", "1.00", "0");
    ingrediente(1, "4.00", "100", 2);
    ingrediente(2, "0.75", "100", 3);
    // The third decimal makes the rounding of each line visible. Adding the two lines of product
    // 10 first would take 2.0 x 0.333 = 0.666 from 5.000 and leave 4.334, not the 4.333 expected
    // below.
    receita(10, 1, "0.333");
    receita(10, 2, "1");
    receita(12, 2, "0.125");
    banco->executar(QStringLiteral("insert into setor_estoque_composicao (id_composicao, id_setor, id_empresa, quantidade) "
                                   "values (1, 2, 1, 5.000)"));
    const QDateTime momento(QDate(2026, 3, 14), QTime(12, 30, 15));
    // The fields are product, sale line, sector, quantity and sale value. Products 10 and 11
    // repeat in the same sector, so their lines must add up in one balance row, while product 12
    // falls in two sectors, the default 1 and sector 2.
    const QList<SaidaEstoqueVenda> saidas = {
        {10, 1, 1, D("1.5"), D("45.00")},  {11, 2, 3, D("2"), D("24.00")},    {10, 3, 1, D("0.5"), D("15.00")},
        {12, 4, 0, D("1.001"), D("8.01")}, {11, 0, 3, D("1"), D("12.00")},    {12, 5, 2, D("3"), D("24.00")},
    };
    // The quotes and the backslash would come back changed if the lines sent together were put
    // into one text without escaping them.
    const QString nota = QStringLiteral("VENDA \"7\" \\ 1");
    // Puts what a posting writes into one text, so that two ways of posting can be compared at
    // once. The movements are ordered by their id, which makes the order of insertion count, but
    // the id itself is left out, since the rows of the second run may be numbered differently.
    const auto gravado = [this] {
        return v(QStringLiteral(
                   "select concat_ws(';', (select string_agg(concat_ws('|', id_empresa, id_material, quantidade, tipo_movimento, "
                   "id_usuario, observacao, data, id_fornecedor, valor_venda, valor_custo, id_venda, id_vendaitem, id_setor, "
                   "id_setor_destino), ',' order by id_movimentoestoque) from movimentoestoque), "
                   "(select string_agg(concat_ws('|', id_empresa, id_composicao, quantidade, tipo_movimento, id_usuario, "
                   "observacao, data, id_fornecedor, valor_venda, valor_custo, id_venda, id_vendaitem, id_setor, "
                   "id_setor_destino), ',' order by id_movimento_estoque_composicao) from movimento_estoque_composicao), "
                   "(select string_agg(concat_ws('|', id_material, id_setor, quantidade), ',' order by id_material, id_setor) "
                   "from setor_estoque_material), "
                   "(select string_agg(concat_ws('|', id_composicao, id_setor, quantidade), ',' order by id_composicao, id_setor) "
                   "from setor_estoque_composicao))"));
    };
    // Goes back to the stock before the sale. The last statement needs no where clause because the
    // one before it leaves just the row of ingredient 1 in sector 2, which returns to 5.
    const auto recomecar = [this] {
        for (const char* sql : {"delete from movimentoestoque", "delete from movimento_estoque_composicao",
                                "delete from setor_estoque_material",
                                "delete from setor_estoque_composicao where not (id_composicao = 1 and id_setor = 2)",
                                "update setor_estoque_composicao set quantidade = 5"})
            banco->executar(QString::fromLatin1(sql));
    };

    // The reference run: one call per line, with desmembrar on so that the ingredients move too.
    // The time is fixed in momento because the date is part of the compared text.
    for (const SaidaEstoqueVenda& s : saidas)
        MovimentarEstoque(s.idMaterial, QStringLiteral("S"), nota, s.quantidade, 0, 55, s.idVendaItem, QStringLiteral("M"), true,
                          0, D("0"), s.valorVenda, momento, false, s.idSetor, 0);
    const std::string linhaALinha = gravado();
    recomecar();
    // User 0, sale 55 and the time are given once for the whole list; the values that differ from
    // line to line come from saidas.
    MovimentarEstoqueVenda(saidas, nota, 0, 55, momento);
    EXPECT_EQ(gravado(), linhaALinha);
    EXPECT_EQ(contar(QStringLiteral("movimentoestoque")), 6);
    // The two lines of product 10 move two ingredients each and the two of product 12 one each: 4
    // + 2 = 6. Product 11 adds none.
    EXPECT_EQ(contar(QStringLiteral("movimento_estoque_composicao")), 6);
    // 1.5 x 0.333 = 0.4995 and 0.5 x 0.333 = 0.1665, each kept to 0.500 and 0.167 before it is taken.
    EXPECT_EQ(saldoIngrediente(1, 2), "4.333");

    // An empty list writes nothing.
    recomecar();
    MovimentarEstoqueVenda({}, nota, 0, 55, momento);
    EXPECT_EQ(contar(QStringLiteral("movimentoestoque")), 0);
}

// An invoice's entries posted at once write what one posting per line writes, whatever the company's
// choices of yield and of costs reaching the products: the same movements in the same order, the
// same balances, and the prices, costs and margins the last line of each product or ingredient
// leaves (a cost of four decimals kept as its column keeps it, a price below the cost, a line
// without price or cost, an unknown supplier recorded as none).
TEST_F(Estoque, EntradasDaNotaDeUmaVezGravamOQueCadaLinhaGrava)
{
    // Product 10 has no recipe, 11 uses ingredient 1 and 12 uses ingredient 2, so an ingredient
    // line of the invoice can change the cost of a product that other lines also change.
    produto(10, "30.00", "5.00", "0");
    produto(11, "12.00", "2.00", "1.50");
    produto(12, "0", "0", "0");
    // The yields differ on purpose: with the switch on, 80 raises the cost while 0 counts as 100
    // and leaves it.
    ingrediente(1, "4.00", "80", 2);
    ingrediente(2, "0.75", "0", 3);
    receita(11, 1, "0.5");
    receita(12, 2, "2");
    // Product 10 starts with a balance the entries must add to, the others without a row. Product
    // 12 gets a null price in place of the zero written by produto, so that case is covered too.
    banco->executar(QStringLiteral("insert into setor_estoque_material (id_material, id_setor, id_empresa, quantidade) "
                                   "values (10, 1, 1, 3.000); update materiais set mat_008 = null where mat_001 = 12"));
    const QDateTime momento(QDate(2026, 3, 14), QTime(12, 30, 15));
    // Shortens the lines below; cost comes before sale price. l(10, "M", "2", 3, "5.50", "31.00")
    // is an entry of 2 units of product 10 from supplier 3, at cost 5.50 and price 31.00.
    const auto l = [](int id, const char* tipo, const char* quantidade, int fornecedor, const char* custo, const char* venda) {
        return EntradaEstoqueNota{id,      QString::fromLatin1(tipo), QStringLiteral("Nota: 77 \"a\" \\ b"), D(quantidade),
                                  fornecedor, D(custo),               D(venda)};
    };
    // Products (M) and ingredients (C) are mixed, and 10, 11, 12 and ingredient 1 come twice, so
    // the order of the lines decides which price and cost remain. The second line of product 11
    // has no cost and must leave the cost of the first in place.
    const QList<EntradaEstoqueNota> entradas = {
        l(10, "M", "2", 3, "5.50", "31.00"),    l(1, "C", "1.5", 3, "2.345", "0"),   l(11, "M", "1.0005", 0, "2.345", "0"),
        l(12, "M", "4", 3, "0", "0"),           l(10, "M", "1", 3, "6.125", "3.335"), l(2, "C", "3", 0, "0.80", "0"),
        l(1, "C", "0.25", 3, "3.00", "0"),      l(12, "M", "1", 3, "1.00", "2.50"),  l(11, "M", "2", 3, "0", "12.50"),
    };
    // Adds to movements and balances the ingredient cost, price, unit cost and margin of each
    // product and the cost of each ingredient. coalesce writes a null as '-', so that it differs
    // from zero and the fields keep their places.
    const auto gravado = [this] {
        return v(QStringLiteral(
            "select concat_ws(';', (select string_agg(concat_ws('|', id_empresa, id_material, quantidade, tipo_movimento, "
            "id_usuario, observacao, data, id_fornecedor, valor_venda, valor_custo, id_venda, id_vendaitem, id_setor, "
            "id_setor_destino), ',' order by id_movimentoestoque) from movimentoestoque), "
            "(select string_agg(concat_ws('|', id_empresa, id_composicao, quantidade, tipo_movimento, id_usuario, observacao, "
            "data, id_fornecedor, valor_venda, valor_custo, id_venda, id_vendaitem, id_setor, id_setor_destino), ',' "
            "order by id_movimento_estoque_composicao) from movimento_estoque_composicao), "
            "(select string_agg(concat_ws('|', id_material, id_setor, quantidade), ',' order by id_material, id_setor) "
            "from setor_estoque_material), "
            "(select string_agg(concat_ws('|', id_composicao, id_setor, quantidade), ',' order by id_composicao, id_setor) "
            "from setor_estoque_composicao), "
            "(select string_agg(concat_ws('|', mat_001, coalesce(mat_006::text, '-'), coalesce(mat_008::text, '-'), "
            "coalesce(mat_012::text, '-'), coalesce(mat_018::text, '-')), ',' order by mat_001) from materiais), "
            "(select string_agg(id_composicao || '|' || valor_custo, ',' order by id_composicao) from composicao))"));
    };
    banco->executar(QStringLiteral("insert into fornecedor (id_empresa, id_fornecedor, razao_social, id_situacao) "
                                   "values (1, 3, 'FORNECEDOR', 4)"));
    // Goes through the four settings of the two company switches, since both change the costs an
    // ingredient line leaves. The last line of ingredient 1 stores 3.00 with the yield switch off
    // and 3.00 / 0.80 = 3.75 with it on.
    for (const bool atualizaCusto : {false, true}) {
        for (const bool rendimento : {false, true}) {
            SCOPED_TRACE(std::to_string(atualizaCusto) + " " + std::to_string(rendimento));
            chaves(atualizaCusto, rendimento);
            std::string linhaALinha;
            {
                // Never confirmed: the end of the block undoes the postings, so the list form
                // starts from the same stock, prices and costs. The text is read before that and
                // kept outside the block.
                plat::Transacao t(&banco->conexao());
                for (const EntradaEstoqueNota& e : entradas)
                    MovimentarEstoque(e.idItem, QStringLiteral("E"), e.observacao, e.quantidade, 0, 0, 0, e.tipoItem, false,
                                      e.idFornecedor, e.valorCusto, e.valorVenda, momento, true, 1, 0);
                linhaALinha = gravado();
            }
            // Posts a list in a transaction that is dropped as well, and returns how many round
            // trips to the database the call took.
            const auto idasEVoltas = [&](const QList<EntradaEstoqueNota>& lista) {
                plat::Transacao t(&banco->conexao());
                const long long antes = banco->conexao().idasEVoltas();
                MovimentarEstoqueEntradas(lista, 0, momento);
                // Read before gravado runs, so that its query is not counted.
                const long long idas = banco->conexao().idasEVoltas() - antes;
                // The reference text belongs to the nine lines; the longer list writes more and is
                // used for its round trips alone.
                if (lista.size() == entradas.size()) {
                    EXPECT_EQ(gravado(), linhaALinha);
                }
                return idas;
            };
            const long long nove = idasEVoltas(entradas);
            // The statements do not grow with the lines, but for the ingredients' lines posted alone.
            if (!atualizaCusto) {
                // 27 lines must take as many round trips as nine.
                EXPECT_EQ(idasEVoltas(entradas + entradas + entradas), nove);
            }
        }
    }
    // An empty list writes nothing.
    MovimentarEstoqueEntradas({}, 0, momento);
    // Zero also confirms that the transactions in the loop were dropped: a confirmed one would
    // have left its movements here.
    EXPECT_EQ(contar(QStringLiteral("movimentoestoque")), 0);
}
