/*
 * Reads the lines of a sale and inserts new ones, each with a single statement however many lines
 * there are. For the insert, the kColunas table drives both halves: sqlInsercao builds the
 * statement from it, and InserirItensVenda binds one array per entry under the same name. The
 * database gives out the missing item numbers and returns the numbers used. No transaction is
 * opened here, so grouping the insert with other writes is up to the caller.
 */
#include "ItensVenda.h"

#include "RotinasBanco.h"

#include <Sql.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QVariantList>

using plat::Conexao;
using plat::Consulta;
using plat::Decimal;

namespace venda {

namespace {

// The lines with their product and the company's size names (one row per company), the add-ons of
// each line gathered in its own row as a JSON array (the price as text, exact). Every read goes by
// the sale's key, so it costs the same after years of sales.
const QString kSqlItens = QStringLiteral(
    "select vi.ite_001, vi.mat_001, m.mat_003, m.mat_004, m.id_setor, vi.ite_002, vi.ite_003, vi.ite_005, vi.desconto, "
    " coalesce(vi.acrescimo, 0) as acrescimo, vi.ite_006, vi.data_hora_lancamento, vi.sit_001, "
    " fn_situacoes(vi.sit_001) as status, vi.tamanho, vi.b_venda_tamanho, "
    " case vi.tamanho when 'P' then dt.tamanho_p when 'M' then dt.tamanho_m when 'G' then dt.tamanho_g "
    "  when 'GG' then dt.tamanho_gg when 'E' then dt.tamanho_extra end as nome_tamanho, "
    " vi.item_fracionado, op.opcionais "
    "from vendaitem vi "
    "join materiais m on m.emp_001 = vi.emp_001 and m.mat_001 = vi.mat_001 "
    "left join desc_tamanho_material dt on dt.id_empresa = vi.emp_001 "
    "left join lateral (select json_agg(json_build_object('id', o.id_opcional, 'descricao', o.descricao, "
    "   'valor', o.valor::text) order by vio.id_opcional) as opcionais "
    "  from vendaitemopcional vio "
    "  join opcional o on o.id_opcional = vio.id_opcional and o.id_empresa = vio.id_empresa "
    "  where vio.id_empresa = vi.emp_001 and vio.id_venda = vi.ven_001 and vio.id_vendaitem = vi.ite_001) op on true "
    "where vi.emp_001 = :emp and vi.ven_001 = :id_venda and vi.sit_001 not in (0, 1, 2, 3) "
    "order by vi.ite_001");

// Takes the JSON array built by the query. A text that does not parse gives an empty list, since
// Qt then returns an empty document.
QList<TOpcionalItem> lerOpcionais(const QString& json)
{
    QList<TOpcionalItem> r;
    for (const QJsonValue& x : QJsonDocument::fromJson(json.toUtf8()).array()) {
        const QJsonObject o = x.toObject();
        TOpcionalItem a;
        a.id_opcional = o.value(QStringLiteral("id")).toInt();
        a.descricao = o.value(QStringLiteral("descricao")).toString();
        const QJsonValue valor = o.value(QStringLiteral("valor"));
        // The price arrives as text and goes straight to Decimal, so it never passes through a
        // floating-point JSON number. A null price leaves the field at its initial value.
        if (!valor.isNull())
            a.valor = Decimal::deTexto(valor.toString());
        r.append(a);
    }
    return r;
}

template <typename T>
QVariant nuloOu(const std::optional<T>& v)
{
    // An empty optional becomes an invalid QVariant, which keeps an unset field distinct from 0,
    // false or an empty text.
    if (!v)
        return {};
    // The branches are chosen at compile time, because Decimal is not a type QVariant can be
    // constructed from directly and has to go through fromValue.
    if constexpr (std::is_same_v<T, Decimal>)
        return QVariant::fromValue(*v);
    else if constexpr (std::is_same_v<T, QDateTime>)
        // As a bound parameter travels: to the millisecond.
        return v->toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    else
        return QVariant(*v);
}

// The columns in the order of the statement: the column, the array's type and the line's value.
struct Coluna {
    // Serves as the column name, the parameter name and the name inside the unnest alias, so it
    // must be a plain SQL identifier without quotes.
    const char* nome;
    // The element type of the bound array. The statement casts each parameter to it, since unnest
    // has to know the type even when every value is null.
    const char* tipo;
    // A plain function pointer is enough because the lambdas below capture nothing.
    QVariant (*valor)(const TNovaLinha&);
};

// A new column needs just one entry here, with a tipo that fits the table's column; the statement
// and the binding both follow. The last entry, agora, is no column of vendaitem but a switch for
// the launch time.
const Coluna kColunas[] = {
    {"ite_001", "integer", [](const TNovaLinha& l) { return QVariant(l.nro_item); }},
    {"mat_001", "integer", [](const TNovaLinha& l) { return nuloOu(l.id_material); }},
    {"ite_002", "numeric", [](const TNovaLinha& l) { return nuloOu(l.quantidade); }},
    {"quantidade_impressao", "numeric", [](const TNovaLinha& l) { return nuloOu(l.quantidade_impressao); }},
    {"ite_003", "numeric", [](const TNovaLinha& l) { return nuloOu(l.valor_unit); }},
    {"ite_005", "numeric", [](const TNovaLinha& l) { return nuloOu(l.valor_total); }},
    {"desconto", "numeric", [](const TNovaLinha& l) { return nuloOu(l.desconto); }},
    {"acrescimo", "numeric", [](const TNovaLinha& l) { return nuloOu(l.acrescimo); }},
    {"ite_006", "varchar", [](const TNovaLinha& l) { return nuloOu(l.observacao); }},
    {"gar_001", "integer", [](const TNovaLinha& l) { return nuloOu(l.id_garcom); }},
    {"ite_013", "integer", [](const TNovaLinha& l) { return nuloOu(l.cod_impressora); }},
    {"ite_008", "varchar", [](const TNovaLinha& l) { return nuloOu(l.impresso); }},
    {"ite_011", "varchar", [](const TNovaLinha& l) { return nuloOu(l.a_imprimir); }},
    {"ite_012", "varchar", [](const TNovaLinha& l) { return nuloOu(l.pago); }},
    {"sit_001", "integer", [](const TNovaLinha& l) { return nuloOu(l.situacao); }},
    {"tamanho", "varchar", [](const TNovaLinha& l) { return nuloOu(l.tamanho); }},
    {"b_venda_tamanho", "boolean", [](const TNovaLinha& l) { return nuloOu(l.b_venda_tamanho); }},
    {"item_fracionado", "integer", [](const TNovaLinha& l) { return nuloOu(l.item_fracionado); }},
    {"b_70pc_valor_unit", "boolean", [](const TNovaLinha& l) { return nuloOu(l.b_70pc_valor_unit); }},
    {"numero_pedido", "integer", [](const TNovaLinha& l) { return nuloOu(l.numero_pedido); }},
    {"b_entregue", "boolean", [](const TNovaLinha& l) { return nuloOu(l.b_entregue); }},
    {"b_producao", "boolean", [](const TNovaLinha& l) { return nuloOu(l.b_producao); }},
    {"justificativa_cancelamento", "varchar", [](const TNovaLinha& l) { return nuloOu(l.justificativa_cancelamento); }},
    {"id_usuario_cancelamento", "integer", [](const TNovaLinha& l) { return nuloOu(l.id_usuario_cancelamento); }},
    {"ite_comp", "varchar", [](const TNovaLinha& l) { return nuloOu(l.computador); }},
    {"data_hora_lancamento", "timestamp", [](const TNovaLinha& l) { return nuloOu(l.data_hora_lancamento); }},
    {"agora", "boolean", [](const TNovaLinha& l) { return QVariant(l.lancamento_agora); }},
};

// One statement for any number of lines: the values travel as one array per column.
QString sqlInsercao()
{
    // The four lists grow in the same loop, which keeps each array in step with its alias, and
    // each target column in step with its value expression.
    QStringList colunas, valores, arranjos, nomes;
    for (const Coluna& c : kColunas) {
        const QString nome = QString::fromLatin1(c.nome);
        nomes << nome;
        arranjos << QStringLiteral("cast(:%1 as %2[])").arg(nome, QString::fromLatin1(c.tipo));
        // The switch travels in the arrays and the alias but is left out of the insert's columns;
        // only the launch time's expression reads it. When it is set, a line without a time gets
        // localtimestamp, which PostgreSQL fixes at the start of the transaction, so lines
        // inserted together share one time. When it is not set, a missing time stays null.
        if (nome == QLatin1String("agora"))
            continue;
        colunas << nome;
        // A number above 0 is kept as given. The others are numbered from the sale's highest item
        // by a running count in list order: with a highest item of 5, two lines with 0 become 6
        // and 7.
        if (nome == QLatin1String("ite_001"))
            valores << QStringLiteral("case when l.ite_001 > 0 then l.ite_001 "
                                      "else m.maior + count(*) filter (where l.ite_001 <= 0) over (order by l.ordem) end");
        else if (nome == QLatin1String("data_hora_lancamento"))
            valores << QStringLiteral("case when l.agora then coalesce(l.data_hora_lancamento, localtimestamp) "
                                      "else l.data_hora_lancamento end");
        else
            valores << QStringLiteral("l.") + nome;
    }
    // The ordinality column ordem preserves the order of the caller's list, which the numbering
    // depends on. The subquery m is an aggregate without grouping, so it gives exactly one row
    // even for a sale without items, and the cross join then starts the count from 0 instead of
    // dropping every line.
    return QStringLiteral("insert into vendaitem (emp_001, ven_001, ") + colunas.join(QStringLiteral(", "))
           + QStringLiteral(") select cast(:emp as integer), cast(:id_venda as integer), ") + valores.join(QStringLiteral(", "))
           + QStringLiteral(" from unnest(") + arranjos.join(QStringLiteral(", ")) + QStringLiteral(") with ordinality as l(")
           + nomes.join(QStringLiteral(", "))
           + QStringLiteral(", ordem) cross join (select coalesce(max(ite_001), 0) as maior from vendaitem "
                            "where emp_001 = :emp and ven_001 = :id_venda) m order by l.ordem returning ite_001");
}

}  // namespace

// Gives the lines in item order without those in status 0 to 3, so the numbers may have gaps and
// the size of the list says nothing about the next free number.
QList<TItemVenda> LerItens(int emp, int id_venda, Conexao* conexao)
{
    Consulta q(Conexao::ouPrincipal(conexao));
    q.definirSQL(kSqlItens);
    q.parametro(QStringLiteral("emp"), emp);
    q.parametro(QStringLiteral("id_venda"), id_venda);
    q.abrir();
    QList<TItemVenda> r;
    for (q.primeiro(); !q.fim(); q.proximo()) {
        TItemVenda i;
        i.nro_item = q.inteiro(QStringLiteral("ite_001"));
        i.id_material = q.inteiro(QStringLiteral("mat_001"));
        i.descricao = q.texto(QStringLiteral("mat_003"));
        i.cod_produto = q.texto(QStringLiteral("mat_004"));
        i.id_setor = q.inteiro(QStringLiteral("id_setor"));
        i.qtdevenda = q.decimal(QStringLiteral("ite_002"));
        i.vlrvenda = q.decimal(QStringLiteral("ite_003"));
        i.valor_total = q.decimal(QStringLiteral("ite_005"));
        // A discount never given stays empty here, whereas the query already turns a missing
        // surcharge into 0.
        i.desconto = q.decimalOuNulo(QStringLiteral("desconto"));
        i.acrescimo = q.decimal(QStringLiteral("acrescimo"));
        i.observacao = q.texto(QStringLiteral("ite_006"));
        i.data_hora_lancamento = q.dataHora(QStringLiteral("data_hora_lancamento"));
        i.situacao = q.inteiro(QStringLiteral("sit_001"));
        i.status = q.texto(QStringLiteral("status"));
        i.tamanho = q.texto(QStringLiteral("tamanho"));
        // The flag is read only when the column has a value, so a null stays unset and is not
        // taken for false; item_fracionado below is handled the same way.
        if (!q.nulo(QStringLiteral("b_venda_tamanho")))
            i.b_venda_tamanho = q.logico(QStringLiteral("b_venda_tamanho"));
        i.nome_tamanho = q.texto(QStringLiteral("nome_tamanho"));
        if (!q.nulo(QStringLiteral("item_fracionado")))
            i.item_fracionado = q.inteiro(QStringLiteral("item_fracionado"));
        // json_agg over no rows gives null and not an empty array, so a line without add-ons skips
        // the parsing and keeps its empty list.
        if (!q.nulo(QStringLiteral("opcionais")))
            i.opcionais = lerOpcionais(q.texto(QStringLiteral("opcionais")));
        r.append(i);
    }
    return r;
}

// Fills the fields a simple product line needs and leaves the rest at their defaults. The total is
// taken as given and not checked against quantity × price, so the caller has to round it. An item
// number of 0 asks the insert to assign the next one.
TNovaLinha LinhaDoProduto(int nro_item, int id_material, const Decimal& quantidade, const Decimal& valor_unit,
                          const Decimal& valor_total)
{
    TNovaLinha l;
    l.nro_item = nro_item;
    l.id_material = id_material;
    l.quantidade = quantidade;
    // The quantity to print starts equal to the quantity sold; a caller that prints a different
    // amount changes it afterwards.
    l.quantidade_impressao = quantidade;
    l.valor_unit = valor_unit;
    l.valor_total = valor_total;
    return l;
}

QList<int> InserirItensVenda(Conexao& conexao, int emp, int id_venda, const QList<TNovaLinha>& linhas)
{
    // With no lines the database is not contacted at all.
    if (linhas.isEmpty())
        return {};
    // Built once and reused, since the text depends only on kColunas and not on the number of
    // lines.
    static const QString sql = sqlInsercao();
    Consulta q(&conexao);
    q.definirSQL(sql);
    q.parametro(QStringLiteral("emp"), emp);
    q.parametro(QStringLiteral("id_venda"), id_venda);
    for (const Coluna& c : kColunas) {
        QVariantList valores;
        // Each array gets exactly one value per line, nulls included. Unnest pairs the arrays by
        // position, so leaving a value out would shift the later lines' values onto the wrong
        // items.
        for (const TNovaLinha& l : linhas)
            valores << c.valor(l);
        q.parametro(QString::fromLatin1(c.nome), ArranjoSQL(valores));
    }
    // Opened like a query although it inserts, because the returning clause hands back the numbers
    // as rows.
    q.abrir();
    QList<int> numeros;
    for (q.primeiro(); !q.fim(); q.proximo())
        numeros << q.inteiro(QStringLiteral("ite_001"));
    return numeros;
}

int InserirItemVenda(Conexao& conexao, int emp, int id_venda, const TNovaLinha& linha)
{
    // The value(0) call gives 0 when no number comes back, where indexing an empty list would be
    // an error.
    return InserirItensVenda(conexao, emp, id_venda, {linha}).value(0);
}

}  // namespace venda
