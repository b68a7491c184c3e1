/*
 * Posts stock movements and keeps what depends on them in step: the balance per item and sector,
 * stored costs and prices, and product margins. MovimentarEstoque posts one movement and, on
 * request, one more for each ingredient of the product's recipe; MovimentarEstoqueVenda and
 * MovimentarEstoqueEntradas do the work of many such postings with a few array statements. Costs
 * flow one way, from an ingredient to the recipe cost of the products made of it and then to their
 * margin, so the cost must be stored before the margin is worked out. The posting and refresh
 * functions confirm their own plat::Transacao and hand their connection on to the ones they call.
 * Rows are locked in key order, products before balances, so that terminals posting at once don't
 * wait for each other in a circle.
 */
#include "RotinasBanco.h"
#include "Estoque.h"

#include "Projeto.h"

#include <Sql.h>

#include <QDate>
#include <QHash>
#include <QMap>
#include <QVariant>

#include <memory>
#include <optional>
#include <vector>

using plat::Consulta;
using plat::Conexao;
using plat::Decimal;

namespace {


// Wraps the Decimal itself, so an amount reaches a parameter or an array without passing through a
// double.
QVariant valor(const Decimal& d)
{
    return QVariant::fromValue(d);
}


// The callers' "now": no date, or day 1 of the day-count scale that dates are stored in.
bool dataEhAgora(const QDateTime& data)
{
    // Both 1899-12-30, day 0 of that scale, and 1899-12-31 count as "now"; 1900-01-01 is the first
    // date taken as given.
    return !data.isValid() || data.date() <= QDate(1899, 12, 31);
}

// (price / cost - 1) x 100, in one rounding to the cents the column keeps.
Decimal margem(const Decimal& preco, const Decimal& custoTotal)
{
    // The caller must make sure that custoTotal is above 0, since it is the divisor. Multiplying
    // before the single division keeps the rounding to one step: a price of 15.00 over a cost of
    // 8.00 gives (1500 - 800) / 8 = 87.50. A price below cost gives a negative margin: 6.00 over
    // 8.00 is -25.00.
    const Decimal cem(100);
    return (preco * cem - custoTotal * cem).dividido(custoTotal, 2, Decimal::Arredondamento::MeioParaCima);
}

// One line of a recipe: the ingredient, how much of it one unit of the product takes, and the
// sector it is drawn from.
struct Ingrediente {
    int id = 0;
    Decimal quantidade;
    int setor = 0;
};

// The company's choices for stock entries.
struct ConfiguracaoEstoque {
    bool atualizaCustoProdutos = false;  // a bought ingredient's cost reaches the products made of it
    bool consideraRendimento = false;    // an ingredient's cost is its price over its yield
};

ConfiguracaoEstoque lerConfiguracao(Conexao* c, int empresa)
{
    // Both choices start as false, so a company without a row in empresas neither passes costs on
    // to products nor applies yields.
    ConfiguracaoEstoque r;
    Consulta q(c);
    q.definirSQL(QStringLiteral("select b_atualiza_custo_material_composicao, b_considera_rendimento_entrada_composicao "
                                "from empresas where emp_001 = :id_empresa"));
    q.parametro(QStringLiteral("id_empresa"), empresa);
    q.abrir();
    if (!q.vazia()) {
        r.atualizaCustoProdutos = q.logico(QStringLiteral("b_atualiza_custo_material_composicao"));
        r.consideraRendimento = q.logico(QStringLiteral("b_considera_rendimento_entrada_composicao"));
    }
    return r;
}

// What a bought ingredient costs per usable unit: 10.00 at a yield of 80 % is 12.50. A yield not
// above 0 (or none) counts as 100 %.
Decimal custoPeloRendimento(const Decimal& custo, Decimal rendimento)
{
    // Replacing a yield of 0 or less also keeps the division below from having a zero divisor.
    if (rendimento <= Decimal(0))
        rendimento = Decimal(100);
    // Halves go to the even cent here, unlike in margem: a cost of 0.10 at a yield of 80 % is
    // 0.125 and becomes 0.12, not 0.13.
    return (custo * Decimal(100)).dividido(rendimento, 2, Decimal::Arredondamento::MeioParaPar);
}

// A value as a column of two decimals keeps it: the server rounds halves away from zero.
Decimal comoColuna(const Decimal& v)
{
    // Lets a batch know, without reading the row again, what the column would hold after a
    // posting: 12.345 is kept as 12.35. The next line's margin must start from that value to match
    // postings made one by one.
    return v.arredondado(2, Decimal::Arredondamento::MeioParaCima);
}

}  // namespace

// Writes the movement first, then the item's own row, then its balance, and only then refreshes
// margins and recipe costs, which read what was just stored. The balance changes in idSetor alone;
// idSetorDestino is merely recorded on the movement. Item type "M" goes to the product tables and
// any other type to the ingredient tables.
void MovimentarEstoque(int idItem, const QString& tipoMovimento, const QString& observacao,
                       const Decimal& quantidade, int idUsuario, int idVenda, int idVendaItem, const QString& tipoItem,
                       bool desmembrar, int idFornecedor, const Decimal& valorCusto, const Decimal& valorVenda,
                       const QDateTime& data, bool atualizarValorVenda, int idSetor, int idSetorDestino,
                       Conexao* conexao)
{
    Conexao* c = Conexao::ouPrincipal(conexao);
    const int empresa = Projeto.iEmp;
    // Anything other than "E" or "e" is posted as an exit.
    const bool entrada = tipoMovimento.toUpper() == QLatin1String("E");
    const QString tipo = entrada ? QStringLiteral("E") : QStringLiteral("S");
    const QString sinal = entrada ? QStringLiteral("+") : QStringLiteral("-");
    const bool produto = tipoItem == QLatin1String("M");
    // User 0 stands for the user held in Projeto. A sector of 0 or less becomes sector 1, because
    // the sector is part of the balance row's key.
    const int usuario = idUsuario == 0 ? Projeto.iUsuario : idUsuario;
    const int setor = idSetor > 0 ? idSetor : 1;
    const int setorDestino = idSetorDestino > 0 ? idSetorDestino : 1;
    // Null makes the statement take the server's clock.
    const QVariant momento = dataEhAgora(data) ? QVariant() : QVariant(data);

    // Covers the movement, the balance, the costs and the ingredients' postings further down, so
    // they are confirmed together at the end.
    plat::Transacao transacao(c);

    const ConfiguracaoEstoque configuracao = lerConfiguracao(c, empresa);
    const bool atualizaCustoProdutos = configuracao.atualizaCustoProdutos;
    const bool consideraRendimento = configuracao.consideraRendimento;

    {
        // The note column holds 255 characters; a longer note must not stop a sale from closing.
        Consulta q(c);
        // Table and key column are put in with arg because SQL parameters can't stand for names;
        // every value goes in as a parameter. The cost recorded here is the one the caller gave,
        // before any yield is applied to it.
        q.definirSQL(QStringLiteral(
            "insert into %1 (id_empresa, %2, quantidade, id_usuario, observacao, tipo_movimento, data, id_fornecedor, "
            "valor_venda, valor_custo, id_venda, id_vendaitem, id_setor, id_setor_destino) "
            "values (:id_empresa, :id_item, :quantidade, :id_usuario, left(:observacao, 255), :tipo_movimento, "
            "coalesce(:data, localtimestamp), :id_fornecedor, :valor_venda, :valor_custo, :id_venda, :id_vendaitem, "
            ":id_setor, :id_setor_destino)")
                         .arg(produto ? QStringLiteral("movimentoestoque") : QStringLiteral("movimento_estoque_composicao"),
                              produto ? QStringLiteral("id_material") : QStringLiteral("id_composicao")));
        q.parametro(QStringLiteral("id_empresa"), empresa);
        q.parametro(QStringLiteral("id_item"), idItem);
        q.parametro(QStringLiteral("quantidade"), valor(quantidade));
        q.parametro(QStringLiteral("id_usuario"), usuario);
        q.parametro(QStringLiteral("observacao"), observacao);
        q.parametro(QStringLiteral("tipo_movimento"), tipo);
        q.parametro(QStringLiteral("data"), momento);
        q.parametro(QStringLiteral("id_fornecedor"), ChaveOuNula(idFornecedor));
        q.parametro(QStringLiteral("valor_venda"), valor(valorVenda));
        q.parametro(QStringLiteral("valor_custo"), valor(valorCusto));
        q.parametro(QStringLiteral("id_venda"), ChaveOuNula(idVenda));
        q.parametro(QStringLiteral("id_vendaitem"), ChaveOuNula(idVendaItem));
        q.parametro(QStringLiteral("id_setor"), setor);
        q.parametro(QStringLiteral("id_setor_destino"), setorDestino);
        q.executar();
    }

    // The first movement of an item in a sector creates its balance row. Two terminals posting that
    // first movement at once meet on the key: the second one adds to the row the first one made.
    const auto movimentarSaldo = [&](const QString& tabela, const QString& coluna) {
        Consulta q(c);
        // The inserted quantity already carries its sign, so the conflict branch simply adds it:
        // an exit of 3 on a balance of 10 proposes -3 and leaves 7. Without a row yet, the same
        // exit creates one at -3, and a null balance counts as 0. The item's own row is updated
        // before this is called, which keeps the order of locks: item first, balance second.
        q.definirSQL(QStringLiteral("insert into %1 (%2, id_setor, id_empresa, quantidade) "
                                    "values (:id_item, :id_setor, :id_empresa, (0.0 %3 :quantidade)) "
                                    "on conflict (%2, id_setor, id_empresa) do update "
                                    "set quantidade = coalesce(%1.quantidade, 0.0) + excluded.quantidade")
                         .arg(tabela, coluna, sinal));
        q.parametro(QStringLiteral("id_item"), idItem);
        q.parametro(QStringLiteral("id_setor"), setor);
        q.parametro(QStringLiteral("id_empresa"), empresa);
        q.parametro(QStringLiteral("quantidade"), valor(quantidade));
        q.executar();
    };

    if (!produto) {
        // Starts as the cost given and becomes the cost per usable unit when the company counts
        // yields and this is an entry. An exit keeps the cost as given, and an ingredient that
        // isn't found counts as a 100 % yield.
        Decimal custo = valorCusto;
        if (consideraRendimento && entrada) {
            Consulta q(c);
            q.definirSQL(QStringLiteral("select rendimento from composicao where id_empresa = :id_empresa "
                                        "and id_composicao = :id_composicao"));
            q.parametro(QStringLiteral("id_empresa"), empresa);
            q.parametro(QStringLiteral("id_composicao"), idItem);
            q.abrir();
            custo = custoPeloRendimento(custo, q.vazia() ? Decimal(100) : q.decimal(QStringLiteral("rendimento")));
        }
        // A cost of 0 means that none was given, so the stored one stays.
        if (custo > Decimal(0)) {
            Consulta q(c);
            q.definirSQL(QStringLiteral(" update composicao set valor_custo=:valor_custo where id_composicao=:id_produto "
                                        "and id_empresa=:id_empresa"));
            q.parametro(QStringLiteral("valor_custo"), valor(custo));
            q.parametro(QStringLiteral("id_produto"), idItem);
            q.parametro(QStringLiteral("id_empresa"), empresa);
            q.executar();
        }
        movimentarSaldo(QStringLiteral("setor_estoque_composicao"), QStringLiteral("id_composicao"));
    } else {
        // The price is stored only when the caller asks for it and it is above 0; the cost needs
        // only to be above 0. An exit that brings a cost therefore stores it too.
        const bool gravaPreco = atualizarValorVenda && valorVenda > Decimal(0);
        const bool gravaCusto = valorCusto > Decimal(0);
        Consulta q(c);
        // Assigning emp_001 to itself closes the list after the optional parts' commas and keeps
        // the statement valid when neither part is there. It also makes the update touch the
        // product's row every time, so the posting holds that row's lock before it moves the
        // balance; MovimentarEstoqueVenda relies on this.
        q.definirSQL(QStringLiteral(" update materiais set ") +
                     (gravaPreco ? QStringLiteral(" mat_008 = :valor_venda, ") : QString()) +
                     (gravaCusto ? QStringLiteral(" mat_012=:valor_custo, ") : QString()) +
                     QStringLiteral(" emp_001=emp_001 where mat_001=:id_produto and emp_001=:id_empresa"));
        // Bound under the same conditions that put the placeholders in the text: the two must
        // change together.
        if (gravaPreco)
            q.parametro(QStringLiteral("valor_venda"), valor(valorVenda));
        if (gravaCusto)
            q.parametro(QStringLiteral("valor_custo"), valor(valorCusto));
        q.parametro(QStringLiteral("id_produto"), idItem);
        q.parametro(QStringLiteral("id_empresa"), empresa);
        q.executar();
        movimentarSaldo(QStringLiteral("setor_estoque_material"), QStringLiteral("id_material"));
    }

    // Has to come after the update of composicao above, because the recipe costs are summed from
    // the valor_custo stored there.
    if (atualizaCustoProdutos && tipoItem == QLatin1String("C") && entrada)
        AtualizarCustoComposicaoProdutos(idItem, c);

    // Only an entry without a sale recalculates the margin; one that carries a sale id leaves it
    // as it is. The price and cost it reads were stored above.
    if (produto && entrada && idVenda <= 0)
        AtualizarMargemProduto(idItem, c);

    // One level only: ingredients are never composite. Only a product has a recipe.
    if (desmembrar && produto) {
        // The recipe is read in full and its query closed before the first ingredient is posted,
        // so no cursor stays open on the connection during the nested calls.
        std::vector<Ingrediente> ingredientes;
        {
            Consulta q(c);
            q.definirSQL(QStringLiteral(
                " select mc.quantidade, mc.id_composicao, c.id_setor from  materiais_composicao mc "
                " join composicao c on c.id_composicao=mc.id_composicao and c.id_empresa = mc.id_empresa "
                " where mc.id_material = :id_material and mc.id_empresa = :id_empresa"
                // Always the same order, so that postings of one product take their locks alike.
                " order by mc.id_composicao"));
            q.parametro(QStringLiteral("id_material"), idItem);
            q.parametro(QStringLiteral("id_empresa"), empresa);
            q.abrir();
            for (q.primeiro(); !q.fim(); q.proximo())
                ingredientes.push_back({q.inteiro(QStringLiteral("id_composicao")),
                                        q.decimal(QStringLiteral("quantidade")),
                                        q.inteiro(QStringLiteral("id_setor"))});
        }
        // The movement's direction is passed on, so an entry of the product puts its ingredients
        // back. Selling 4 units of a product that takes 0.150 of an ingredient posts 0.600 of it.
        // Type "C" with desmembrar false ends the recursion at this level, and each ingredient
        // moves in its own sector, not in the product's.
        for (const Ingrediente& i : ingredientes)
            MovimentarEstoque(i.id, tipo, observacao, i.quantidade * quantidade, usuario, idVenda, idVendaItem,
                              QStringLiteral("C"), false, idFornecedor, Decimal(), Decimal(), data, false, i.setor, 0,
                              c);
    }

    transacao.confirmar();
}

// Does for a list of sold lines what MovimentarEstoque does for exits with desmembrar set, in
// three statements however long the list is: the movements, the product balances, the ingredient
// balances. Prices, costs and margins on the product rows are left alone. An empty list returns
// before a transaction is opened.
void MovimentarEstoqueVenda(const QList<SaidaEstoqueVenda>& saidas, const QString& observacao, int idUsuario,
                            int idVenda, const QDateTime& data, Conexao* conexao)
{
    if (saidas.isEmpty())
        return;
    Conexao* c = Conexao::ouPrincipal(conexao);
    // Parallel lists: position n in each belongs to the same line, and unnest puts the line back
    // together. Every line must add exactly one value to each list, a null included, or the
    // columns shift against each other.
    QVariantList materiais, itens, setores, quantidades, valores;
    for (const SaidaEstoqueVenda& s : saidas) {
        materiais << s.idMaterial;
        itens << ChaveOuNula(s.idVendaItem);
        setores << (s.idSetor > 0 ? s.idSetor : 1);
        quantidades << valor(s.quantidade);
        valores << valor(s.valorVenda);
    }
    // The lines as a table, numbered in the order given.
    const QString linhas = QStringLiteral(
        "unnest(cast(:materiais as integer[]), cast(:itens as integer[]), cast(:setores as integer[]), "
        "cast(:quantidades as numeric[]), cast(:valores as numeric[])) with ordinality "
        "as l(id_material, id_vendaitem, id_setor, quantidade, valor_venda, n)");
    // Each line's ingredients, in the order of the ingredient within the line.
    const QString ingredientes = linhas + QStringLiteral(
        " join materiais_composicao mc on mc.id_material = l.id_material and mc.id_empresa = :id_empresa "
        "join composicao co on co.id_composicao = mc.id_composicao and co.id_empresa = mc.id_empresa");
    // Runs one statement with just the parameters its text names, so a single map serves
    // statements that use different subsets of it. A new placeholder needs an entry in the map,
    // otherwise an invalid QVariant is bound to it.
    const auto executar = [&](const QString& sql) {
        Consulta q(c);
        q.definirSQL(sql);
        const QVariantMap valoresSql = {{QStringLiteral("materiais"), ArranjoSQL(materiais)},
                                        {QStringLiteral("itens"), ArranjoSQL(itens)},
                                        {QStringLiteral("setores"), ArranjoSQL(setores)},
                                        {QStringLiteral("quantidades"), ArranjoSQL(quantidades)},
                                        {QStringLiteral("valores"), ArranjoSQL(valores)},
                                        {QStringLiteral("id_empresa"), Projeto.iEmp},
                                        {QStringLiteral("id_usuario"), idUsuario == 0 ? Projeto.iUsuario : idUsuario},
                                        {QStringLiteral("observacao"), observacao},
                                        {QStringLiteral("id_venda"), ChaveOuNula(idVenda)},
                                        // Null makes the statement take the server's clock.
                                        {QStringLiteral("data"), dataEhAgora(data) ? QVariant() : QVariant(data)}};
        for (const QString& nome : q.parametros())
            q.parametro(nome, valoresSql.value(nome));
        q.executar();
    };
    // The order here is a contract with comuns and with the select lists that use both: quantity
    // first, then comuns, then sale price, cost, sale, sale line and the two sectors.
    const QString colunas = QStringLiteral(
        "quantidade, id_usuario, observacao, tipo_movimento, data, id_fornecedor, valor_venda, valor_custo, id_venda, "
        "id_vendaitem, id_setor, id_setor_destino");
    // Fills the columns from id_usuario to id_fornecedor. The closing "null, " is the supplier,
    // which a sale doesn't have, and its comma lets the select list go on directly after it.
    const QString comuns = QStringLiteral(
        "cast(:id_usuario as integer), left(:observacao, 255), 'S', coalesce(cast(:data as timestamp), localtimestamp), "
        "null, ");

    // One transaction holds all three statements, so the product locks taken by the second are
    // still held while the third moves the ingredients.
    plat::Transacao transacao(c);
    // The movements take no lock on rows of others: the products' and their ingredients' go together.
    // One level only: ingredients are never composite.
    executar(QStringLiteral("with produtos as (insert into movimentoestoque (id_empresa, id_material, %1) "
                            "select cast(:id_empresa as integer), l.id_material, l.quantidade, %2l.valor_venda, 0, "
                            "cast(:id_venda as integer), l.id_vendaitem, l.id_setor, 1 from %3 order by l.n) "
                            "insert into movimento_estoque_composicao (id_empresa, id_composicao, %1) "
                            "select cast(:id_empresa as integer), mc.id_composicao, coalesce(mc.quantidade, 0) * l.quantidade, "
                            "%2 0, 0, cast(:id_venda as integer), l.id_vendaitem, "
                            "case when co.id_setor > 0 then co.id_setor else 1 end, 1 from %4 order by l.n, mc.id_composicao")
                 .arg(colunas, comuns, linhas, ingredientes));
    // The product rows, which every posting of a product holds while it moves its stock, are all
    // locked (in key order) before the first balance: the grouping reads the whole join first. Each
    // movement is kept to the column's three decimals before it is added, as one posting does.
    executar(QStringLiteral("insert into setor_estoque_material (id_material, id_setor, id_empresa, quantidade) "
                            "select l.id_material, l.id_setor, cast(:id_empresa as integer), "
                            "sum(cast(0.0 - l.quantidade as numeric(15,3))) from %1 "
                            "left join (select mat_001 from materiais where emp_001 = :id_empresa "
                            "and mat_001 = any(cast(:materiais as integer[])) order by mat_001 for no key update) m "
                            "on m.mat_001 = l.id_material "
                            "group by l.id_material, l.id_setor order by l.id_material, l.id_setor "
                            "on conflict (id_material, id_setor, id_empresa) do update "
                            "set quantidade = coalesce(setor_estoque_material.quantidade, 0.0) + excluded.quantidade")
                 .arg(linhas));
    // Lines may share an ingredient, so they are summed to one row per ingredient and sector:
    // PostgreSQL refuses an "on conflict do update" that would touch the same row twice. Rounding
    // comes before the sum: two lines that each use 0.333 x 1.5 = 0.4995 move 0.500 each, 1.000 in
    // all, while rounding the sum would give 0.999 and drift from the movements recorded.
    executar(QStringLiteral("insert into setor_estoque_composicao (id_composicao, id_setor, id_empresa, quantidade) "
                            "select s.id_composicao, s.id_setor, cast(:id_empresa as integer), sum(s.quantidade) from ("
                            "select mc.id_composicao, case when co.id_setor > 0 then co.id_setor else 1 end as id_setor, "
                            "cast(0.0 - cast(coalesce(mc.quantidade, 0) * l.quantidade as numeric(15,3)) as numeric(15,3)) "
                            "as quantidade from %1) s group by s.id_composicao, s.id_setor "
                            "order by s.id_composicao, s.id_setor "
                            "on conflict (id_composicao, id_setor, id_empresa) do update "
                            "set quantidade = coalesce(setor_estoque_composicao.quantidade, 0.0) + excluded.quantidade")
                 .arg(ingredientes));
    transacao.confirmar();
}

namespace {

// A run of MovimentarEstoqueEntradas's lines none of which reaches the products' costs through an
// ingredient: its products' and its ingredients' rows are each other's concern only.
void lancarEntradas(Conexao* c, const QList<EntradaEstoqueNota>& entradas, const ConfiguracaoEstoque& configuracao,
                    int empresa, int usuario, const QDateTime& data)
{
    // Worked out once, so all lines of the run carry the same moment.
    const QVariant momento = dataEhAgora(data) ? QVariant() : QVariant(data);
    // Parallel lists again, one value per line in each. The ids are also kept apart by kind, to
    // tell which of the two halves below has work to do.
    QVariantList produtos, itens, quantidades, observacoes, fornecedores, custos, vendas;
    QList<int> idsProdutos, idsIngredientes;
    for (const EntradaEstoqueNota& e : entradas) {
        const bool produto = e.tipoItem == QLatin1String("M");
        produtos << produto;
        itens << e.idItem;
        quantidades << valor(e.quantidade);
        observacoes << e.observacao;
        fornecedores << ChaveOuNula(e.idFornecedor);
        custos << valor(e.valorCusto);
        vendas << valor(e.valorVenda);
        (produto ? idsProdutos : idsIngredientes) << e.idItem;
    }
    // The arrays' text is the same for every statement of the batch: written once.
    const QVariantMap valoresSql = {{QStringLiteral("produtos"), ArranjoSQL(produtos)},
                                        {QStringLiteral("itens"), ArranjoSQL(itens)},
                                        {QStringLiteral("quantidades"), ArranjoSQL(quantidades)},
                                        {QStringLiteral("observacoes"), ArranjoSQL(observacoes)},
                                        {QStringLiteral("fornecedores"), ArranjoSQL(fornecedores)},
                                        {QStringLiteral("custos"), ArranjoSQL(custos)},
                                        {QStringLiteral("vendas"), ArranjoSQL(vendas)},
                                        {QStringLiteral("id_empresa"), empresa},
                                        {QStringLiteral("id_usuario"), usuario},
                                        // Null makes the statement take the server's clock.
                                        {QStringLiteral("data"), momento}};
    // Prepares a statement and leaves it to the caller to run it with executar or open it with
    // abrir. Values in outros win over the batch's shared ones, and only names found in the
    // statement are bound.
    const auto consulta = [&](const QString& sql, const QVariantMap& outros = {}) {
        auto q = std::make_unique<Consulta>(c);
        q->definirSQL(sql);
        for (const QString& nome : q->parametros())
            q->parametro(nome, outros.contains(nome) ? outros.value(nome) : valoresSql.value(nome));
        return q;
    };
    const QString linhas = QStringLiteral(
        "unnest(cast(:produtos as boolean[]), cast(:itens as integer[]), cast(:quantidades as numeric[]), "
        "cast(:observacoes as text[]), cast(:fornecedores as integer[]), cast(:custos as numeric[]), "
        "cast(:vendas as numeric[])) with ordinality "
        "as l(produto, id_item, quantidade, observacao, id_fornecedor, valor_custo, valor_venda, n)");
    const QString colunas = QStringLiteral(
        "quantidade, id_usuario, observacao, tipo_movimento, data, id_fornecedor, valor_venda, valor_custo, id_venda, "
        "id_vendaitem, id_setor, id_setor_destino");
    // Matches id_empresa, the item's column and then colunas, position by position. Entries made
    // here have no sale and always go to sector 1.
    const QString valores = QStringLiteral(
        "cast(:id_empresa as integer), l.id_item, l.quantidade, cast(:id_usuario as integer), left(l.observacao, 255), 'E', "
        "coalesce(cast(:data as timestamp), localtimestamp), l.id_fornecedor, l.valor_venda, l.valor_custo, null, null, 1, 1");
    // Both kinds are written by one statement, each line to the table of its kind. Nothing reads
    // p, yet its insert still takes place: PostgreSQL runs a data-modifying "with" part to its end
    // whether or not it is referenced.
    consulta(QStringLiteral("with l as (select * from %1), p as (insert into movimentoestoque (id_empresa, id_material, %2) "
                            "select %3 from l where l.produto order by l.n) "
                            "insert into movimento_estoque_composicao (id_empresa, id_composicao, %2) "
                            "select %3 from l where not l.produto order by l.n")
                 .arg(linhas, colunas, valores))
        ->executar();
    // Each line's movement is kept to the column's three decimals before it is added, as one
    // posting does; the balance rows are taken in key order.
    const auto saldos = [&](const QString& tabela, const QString& coluna, bool produto) {
        // Grouping gives each item a single row, as "on conflict do update" requires: two lines of
        // 2.5 and 1.5 for the same item add 4.000 once. The word put before l.produto picks the
        // products or the ingredients from the same array.
        consulta(QStringLiteral("insert into %1 (%2, id_setor, id_empresa, quantidade) "
                                "select l.id_item, 1, cast(:id_empresa as integer), sum(cast(0.0 + l.quantidade as numeric(15,3))) "
                                "from %3 where %4l.produto group by l.id_item order by l.id_item "
                                "on conflict (%2, id_setor, id_empresa) do update "
                                "set quantidade = coalesce(%1.quantidade, 0.0) + excluded.quantidade")
                     .arg(tabela, coluna, linhas, produto ? QString() : QStringLiteral("not ")))
            ->executar();
    };

    if (!idsProdutos.isEmpty()) {
        // The products' rows, locked in key order, and the prices, costs and margins one posting after
        // another leaves on them: each line's price and cost when above 0 (as the columns keep them),
        // then the margin over the costs when both it and the price are above 0.
        struct Produto {
            // Running values: what the product's row would hold after the lines handled so far.
            // The margin of each line is worked out from these.
            Decimal composicao, preco, custo;
            // The values as read, with null kept apart from 0, so that a null column still counts
            // as different from a new 0.00.
            std::optional<Decimal> lidoPreco, lidoCusto, lidaMargem;
            // What the lines have set; empty means that no line touched the column and it must
            // keep its value.
            std::optional<Decimal> novoPreco, novoCusto, novaMargem;
        };
        QHash<int, Produto> estado;
        {
            // The lock stays until the transaction ends, so the prices and costs read here can't
            // change before they are written back. An id repeated in the list is harmless: any()
            // returns its row once.
            Consulta q(c);
            q.definirSQL(QStringLiteral("select mat_001, mat_006, mat_008, mat_012, mat_018 from materiais "
                                        "where emp_001 = :id_empresa and mat_001 = any(cast(:ids as integer[])) "
                                        "order by mat_001 for no key update"));
            QVariantList ids;
            for (int id : std::as_const(idsProdutos))
                ids << id;
            q.parametro(QStringLiteral("id_empresa"), empresa);
            q.parametro(QStringLiteral("ids"), ArranjoSQL(ids));
            q.abrir();
            for (q.primeiro(); !q.fim(); q.proximo())
                estado.insert(q.inteiro(QStringLiteral("mat_001")),
                              Produto{q.decimal(QStringLiteral("mat_006")), q.decimal(QStringLiteral("mat_008")),
                                      q.decimal(QStringLiteral("mat_012")), q.decimalOuNulo(QStringLiteral("mat_008")),
                                      q.decimalOuNulo(QStringLiteral("mat_012")), q.decimalOuNulo(QStringLiteral("mat_018")),
                                      {}, {}, {}});
        }
        // Replays the lines in order. With a recipe cost of 2.00, a first line at cost 8.00 and
        // price 15.00 gives a margin of (1500 - 1000) / 10 = 50.00. A second at cost 10.00 without
        // a price keeps the 15.00 and gives (1500 - 1200) / 12 = 25.00. The row is then written
        // once, with 15.00, 10.00 and 25.00.
        for (const EntradaEstoqueNota& e : entradas) {
            const auto it = estado.find(e.idItem);
            // A product without a row in materiais has no price or margin to keep; its line still
            // takes part in the movement and balance statements.
            if (e.tipoItem != QLatin1String("M") || it == estado.end())
                continue;
            Produto& p = *it;
            if (e.valorVenda > Decimal(0))
                p.novoPreco = p.preco = comoColuna(e.valorVenda);
            if (e.valorCusto > Decimal(0))
                p.novoCusto = p.custo = comoColuna(e.valorCusto);
            // Done for every product line, even one without price or cost, because a single entry
            // recalculates the margin each time as well.
            const Decimal custoTotal = p.composicao + p.custo;
            if (custoTotal > Decimal(0) && p.preco > Decimal(0))
                p.novaMargem = margem(p.preco, custoTotal);
        }
        // One position per changed product. A column that no line set goes in as null, which the
        // update's coalesce turns back into the stored value. The hash's order doesn't matter,
        // since the rows are locked already.
        QVariantList ids, precos, custosProdutos, margens;
        const auto opcional = [](const std::optional<Decimal>& d) { return d ? valor(*d) : QVariant(); };
        for (auto it = estado.cbegin(); it != estado.cend(); ++it) {
            // A product left as it was read needs no new version of its row (it is locked already).
            const auto igual = [](const std::optional<Decimal>& novo, const std::optional<Decimal>& lido) {
                return !novo || (lido && *novo == *lido);
            };
            if (igual(it->novoPreco, it->lidoPreco) && igual(it->novoCusto, it->lidoCusto)
                && igual(it->novaMargem, it->lidaMargem))
                continue;
            ids << it.key();
            precos << opcional(it->novoPreco);
            custosProdutos << opcional(it->novoCusto);
            margens << opcional(it->novaMargem);
        }
        if (!ids.isEmpty())
            consulta(QStringLiteral("update materiais m set mat_008 = coalesce(r.preco, m.mat_008), "
                                    "mat_012 = coalesce(r.custo, m.mat_012), mat_018 = coalesce(r.margem, m.mat_018) "
                                    "from unnest(cast(:ids as integer[]), cast(:precos as numeric[]), "
                                    "cast(:custos_produtos as numeric[]), cast(:margens as numeric[])) as r(id, preco, custo, margem) "
                                    "where m.emp_001 = :id_empresa and m.mat_001 = r.id"),
                     {{QStringLiteral("ids"), ArranjoSQL(ids)},
                      {QStringLiteral("precos"), ArranjoSQL(precos)},
                      {QStringLiteral("custos_produtos"), ArranjoSQL(custosProdutos)},
                      {QStringLiteral("margens"), ArranjoSQL(margens)}})
                ->executar();
        // Comes after the products' rows are locked and updated, the same order a single posting
        // follows.
        saldos(QStringLiteral("setor_estoque_material"), QStringLiteral("id_material"), true);
    }

    if (!idsIngredientes.isEmpty()) {
        QVariantList ids;
        for (int id : std::as_const(idsIngredientes))
            ids << id;
        // Stays empty when the company doesn't count yields. An ingredient without a row here is
        // later taken at 100 %.
        QHash<int, Decimal> rendimentos;
        if (configuracao.consideraRendimento) {
            Consulta q(c);
            q.definirSQL(QStringLiteral("select id_composicao, rendimento from composicao where id_empresa = :id_empresa "
                                        "and id_composicao = any(cast(:ids as integer[]))"));
            q.parametro(QStringLiteral("id_empresa"), empresa);
            q.parametro(QStringLiteral("ids"), ArranjoSQL(ids));
            q.abrir();
            for (q.primeiro(); !q.fim(); q.proximo())
                rendimentos.insert(q.inteiro(QStringLiteral("id_composicao")), q.decimal(QStringLiteral("rendimento")));
        }
        // The last cost above 0 of each ingredient stands, as the columns keep it.
        QMap<int, Decimal> custoFinal;
        for (const EntradaEstoqueNota& e : entradas) {
            if (e.tipoItem == QLatin1String("M"))
                continue;
            // A line without a cost stays at 0 through the yield and is skipped, so it can't wipe
            // out an earlier one: 10.00 at 80 % followed by a line at 0 leaves 12.50.
            Decimal custo = e.valorCusto;
            if (configuracao.consideraRendimento)
                custo = custoPeloRendimento(custo, rendimentos.value(e.idItem, Decimal(100)));
            if (custo > Decimal(0))
                custoFinal.insert(e.idItem, comoColuna(custo));
        }
        // Without a cost to store, the ingredient rows are neither locked nor updated; only the
        // balances move.
        if (!custoFinal.isEmpty()) {
            QVariantList comCusto, valoresCusto;
            for (auto it = custoFinal.cbegin(); it != custoFinal.cend(); ++it) {
                comCusto << it.key();
                valoresCusto << valor(it.value());
            }
            const QVariantMap valoresIngredientes = {{QStringLiteral("ids"), ArranjoSQL(comCusto)},
                                                     {QStringLiteral("custos_ingredientes"), ArranjoSQL(valoresCusto)}};
            // Opened only for its locks; the rows aren't read. The update that follows joins an
            // array and gives no promise about the order in which it reaches the rows, so the key
            // order has to be set beforehand.
            consulta(QStringLiteral("select 1 from composicao where id_empresa = :id_empresa "
                                    "and id_composicao = any(cast(:ids as integer[])) order by id_composicao for no key update"),
                     valoresIngredientes)
                ->abrir();
            consulta(QStringLiteral("update composicao c set valor_custo = r.custo from unnest(cast(:ids as integer[]), "
                                    "cast(:custos_ingredientes as numeric[])) as r(id, custo) "
                                    "where c.id_empresa = :id_empresa and c.id_composicao = r.id"),
                     valoresIngredientes)
                ->executar();
        }
        saldos(QStringLiteral("setor_estoque_composicao"), QStringLiteral("id_composicao"), false);
    }
}

}  // namespace

// Posts the lines of an entry as if each went through MovimentarEstoque in turn, without a sale,
// in sector 1 and with the price update on. The gain is that neighbouring lines that don't affect
// each other are sent as one batch. All of them share one transaction.
void MovimentarEstoqueEntradas(const QList<EntradaEstoqueNota>& entradas, int idUsuario, const QDateTime& data,
                               Conexao* conexao)
{
    if (entradas.isEmpty())
        return;
    Conexao* c = Conexao::ouPrincipal(conexao);
    const int empresa = Projeto.iEmp;
    const int usuario = idUsuario == 0 ? Projeto.iUsuario : idUsuario;
    plat::Transacao transacao(c);
    const ConfiguracaoEstoque configuracao = lerConfiguracao(c, empresa);
    // An ingredient whose cost reaches its products changes what the products' lines after it read:
    // it is posted alone, in its place, and the lines around it go together.
    qsizetype inicio = 0;
    // Goes one step past the end on purpose: that last pass sends the run still open. With the
    // cost setting on, lines M, C, M post the first M as a run when i is 1, then C alone, and the
    // last M when i is 3. With it off, the whole list is a single run.
    for (qsizetype i = 0; i <= entradas.size(); ++i) {
        const bool sozinha = i < entradas.size() && configuracao.atualizaCustoProdutos
                             && entradas.at(i).tipoItem == QLatin1String("C");
        if (i < entradas.size() && !sozinha)
            continue;
        // False when two lone ingredients follow each other or one opens the list, so no empty run
        // is sent.
        if (i > inicio)
            lancarEntradas(c, entradas.mid(inicio, i - inicio), configuracao, empresa, usuario, data);
        if (sozinha) {
            const EntradaEstoqueNota& e = entradas.at(i);
            // No sale, no recipe and sector 1: the same terms lancarEntradas applies to its lines.
            // This call also refreshes the recipe costs, so the next run reads products that are
            // already up to date.
            MovimentarEstoque(e.idItem, QStringLiteral("E"), e.observacao, e.quantidade, usuario, 0, 0, e.tipoItem, false,
                              e.idFornecedor, e.valorCusto, e.valorVenda, data, true, 1, 0, c);
        }
        // The line at i was either posted alone or is the end of the list, so the next run starts
        // after it.
        inicio = i + 1;
    }
    transacao.confirmar();
}

// Works from the stored row, so a new price or cost must be written before the call. A product
// that isn't found changes nothing.
void AtualizarMargemProduto(int idMaterial, Conexao* conexao)
{
    Conexao* c = Conexao::ouPrincipal(conexao);
    plat::Transacao transacao(c);
    Consulta q(c);
    q.definirSQL(QStringLiteral(
        "select m.mat_006 as valor_custo_composicao, m.mat_008 as valor_venda,  m.mat_012 as valor_custo, "
        "m.mat_018 as margem_lucro  from materiais m   where m.mat_001=:id_material and m.emp_001=:id_empresa"));
    q.parametro(QStringLiteral("id_material"), idMaterial);
    q.parametro(QStringLiteral("id_empresa"), Projeto.iEmp);
    q.abrir();
    if (!q.vazia()) {
        // The total cost has two parts: mat_006, what the recipe's ingredients cost, and mat_012,
        // the product's own cost.
        const Decimal custoTotal =
            q.decimal(QStringLiteral("valor_custo_composicao")) + q.decimal(QStringLiteral("valor_custo"));
        const Decimal preco = q.decimal(QStringLiteral("valor_venda"));
        // Without a cost there is nothing to divide by, and without a price the margin would say
        // nothing; the stored margin then stays.
        if (custoTotal > Decimal(0) && preco > Decimal(0)) {
            Consulta u(c);
            u.definirSQL(QStringLiteral(
                "update materiais set mat_018 = :margem where mat_001=:id_material and emp_001=:id_empresa"));
            u.parametro(QStringLiteral("margem"), valor(margem(preco, custoTotal)));
            u.parametro(QStringLiteral("id_material"), idMaterial);
            u.parametro(QStringLiteral("id_empresa"), Projeto.iEmp);
            u.executar();
        }
    }
    transacao.confirmar();
}

// Sums the whole recipe from the ingredients' stored costs: 0.200 at 30.00 plus 1 at 1.50 is 7.50.
// The result isn't rounded here. On the connection passed in, it sees costs that the same
// transaction has just stored.
Decimal CustoComposicaoProduto(int idMaterial, Conexao* conexao)
{
    Consulta q(Conexao::ouPrincipal(conexao));
    q.definirSQL(QStringLiteral(
        " select sum(c.valor_custo * mc.quantidade) as total_custo  from materiais_composicao mc "
        " join composicao c on mc.id_composicao=c.id_composicao and mc.id_empresa=c.id_empresa "
        " where mc.id_material=:id_material and mc.id_empresa=:id_empresa "));
    q.parametro(QStringLiteral("id_material"), idMaterial);
    q.parametro(QStringLiteral("id_empresa"), Projeto.iEmp);
    q.abrir();
    return q.vazia() ? Decimal() : q.decimal(QStringLiteral("total_custo"));
}

// Carries an ingredient's new cost to each product whose recipe uses it. The ingredient's own row
// must be updated first, because the costs are read back from the table and not passed in.
void AtualizarCustoComposicaoProdutos(int idComposicao, Conexao* conexao)
{
    Conexao* c = Conexao::ouPrincipal(conexao);
    plat::Transacao transacao(c);

    // Here custo is the product's own cost (mat_012), without the recipe's share, which is summed
    // afresh in the loop.
    struct Produto {
        int id = 0;
        Decimal custo;
        Decimal preco;
    };
    std::vector<Produto> produtos;
    {
        // Read to the end before any update, so the updates don't run with this cursor open. An
        // ingredient listed twice in a recipe still yields the product once, through distinct, and
        // the order by makes the updates below lock products in key order.
        Consulta q(c);
        q.definirSQL(QStringLiteral(
            " select distinct mc.id_material, m.mat_006 as valor_custo_composicao, m.mat_008 as valor_venda, "
            " m.mat_012 as valor_custo, m.mat_018 as margem_lucro  from materiais_composicao mc "
            " join materiais m on m.mat_001=mc.id_material and m.emp_001=mc.id_empresa "
            " join composicao c on mc.id_composicao=c.id_composicao and mc.id_empresa=c.id_empresa "
            " where mc.id_composicao=:id_composicao and mc.id_empresa=:id_empresa"
            " order by mc.id_material"));
        q.parametro(QStringLiteral("id_composicao"), idComposicao);
        q.parametro(QStringLiteral("id_empresa"), Projeto.iEmp);
        q.abrir();
        for (q.primeiro(); !q.fim(); q.proximo())
            produtos.push_back({q.inteiro(QStringLiteral("id_material")), q.decimal(QStringLiteral("valor_custo")),
                                q.decimal(QStringLiteral("valor_venda"))});
    }

    for (const Produto& p : produtos) {
        // The full recipe is summed again instead of adding a difference, so the result doesn't
        // depend on the old mat_006. An own cost of 1.00 plus a recipe of 7.50 at a price of 17.00
        // gives a margin of (1700 - 850) / 8.50 = 100.00.
        const Decimal custoComposicao = CustoComposicaoProduto(p.id, c);
        const Decimal custoTotal = p.custo + custoComposicao;
        if (custoTotal > Decimal(0) && p.preco > Decimal(0)) {
            Consulta u(c);
            // Margin and recipe cost are written together, so the stored margin always belongs to
            // the mat_006 beside it.
            u.definirSQL(QStringLiteral("update materiais set mat_018 = :margem, mat_006=:custo_composicao "
                                        "where mat_001=:id_material and emp_001=:id_empresa"));
            u.parametro(QStringLiteral("margem"), valor(margem(p.preco, custoTotal)));
            u.parametro(QStringLiteral("custo_composicao"), valor(custoComposicao));
            u.parametro(QStringLiteral("id_material"), p.id);
            u.parametro(QStringLiteral("id_empresa"), Projeto.iEmp);
            u.executar();
        }
    }
    transacao.confirmar();
}
