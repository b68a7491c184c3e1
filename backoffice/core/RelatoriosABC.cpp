/*
 * Builds the sales rankings, the card fee list and the one-day house summary from the sales
 * tables. A report comes in two halves tied by column names: a Montar function puts the SQL and
 * its bound values into the caller's query, and the matching Modelo function describes title,
 * columns and grouping through the aliases of that SQL. Both halves need the same period and, for
 * the product ranking, the same measure and grouping. The house summary instead runs its own query
 * and returns the figures.
 */
#include "RelatoriosABC.h"

#include <Sql.h>

#include <QDateTime>

namespace relatorios {

using plat::TAlinhamento;

namespace {

// Binds a half-open range: for 01/03 to 31/03 the end is 01/04 00:00, so a sale at 23:59 on the
// 31st still counts. The SQL therefore has to compare with >= :dtini and < :dtfim.
void parametrosPeriodo(const TPeriodo& p, plat::Consulta& q)
{
    q.parametro(QStringLiteral("emp"), p.empresa);
    q.parametro(QStringLiteral("dtini"), QDateTime(p.inicio, QTime(0, 0)));
    q.parametro(QStringLiteral("dtfim"), QDateTime(p.fim.addDays(1), QTime(0, 0)));
}

QString periodo(const TPeriodo& p)
{
    return QStringLiteral("Período: %1 a %2")
        .arg(p.inicio.toString(QStringLiteral("dd/MM/yyyy")), p.fim.toString(QStringLiteral("dd/MM/yyyy")));
}

// CalcularResumoCasa widens the status test by searching for the literal v.sit_001 = 1, so that
// wording must stay. If it changed, the replacement would find nothing and the status 8 sales
// would drop out without an error.
const char* kVendasContadas =
    " from venda v where v.emp_001 = :emp and v.sit_001 = 1 and v.ven_004 >= :dtini and v.ven_004 < :dtfim";

// The closing lines of the counted sales.
QString linhasEncerramento()
{
    // Defines l and leaves the with clause open: the caller appends either a further comma-led
    // table or the final select. l has no company column, which is why the callers join formapgto
    // through :emp.
    return QStringLiteral("with l as (select ei.id_formapgto, ei.ite_003 from venda v"
                          " join encerravenda e on e.emp_001 = v.emp_001 and e.ven_001 = v.ven_001"
                          " join encerravendaitem ei on ei.emp_001 = e.emp_001 and ei.enc_001 = e.enc_001"
                          " where v.emp_001 = :emp and v.sit_001 = 1 and v.ven_004 >= :dtini and v.ven_004 < :dtfim)");
}

}  // namespace

// The position in this list is the analise value. MontarConsultaABC tests the numbers and
// ModeloABC looks up the label here, so reordering the texts alone would mislabel the ranking.
const QStringList& AnalisesABC()
{
    static const QStringList l{QString::fromUtf8("Quantidade"), QString::fromUtf8("Lucro"), QString::fromUtf8("Valor de venda")};
    return l;
}

const QStringList& AgrupamentosABC()
{
    static const QStringList l{QString::fromUtf8("Produto"), QString::fromUtf8("Categoria")};
    return l;
}

void MontarConsultaABC(int analise, bool porCategoria, const TPeriodo& p, plat::Consulta& q)
{
    // Values other than 1 and 2 fall to the quantity. The names are the bare aliases of itens, as
    // tot and cat read from it alone.
    const QString medida = analise == 1 ? QStringLiteral("(valor - custo)")
                           : analise == 2 ? QStringLiteral("valor")
                                          : QStringLiteral("qtd");
    // itens has one row per sold line, its cost worked out from the product's current record and
    // not from the sale. The outer select divides by the sums in tot and cat: 50 out of a total of
    // 200 gives a percent of 25.00. nullif turns a zero divisor into null, which coalesce then
    // turns into 0. tot.total and cat.total are grouped because they stand outside an aggregate.
    QString sql = QStringLiteral(
        "with itens as (select m.mat_001, m.mat_003, m.mat_004, c.cat_001, c.cat_002, u.uni_001,"
        " i.ite_002 as qtd, i.ite_005 as valor,"
        " (coalesce(m.mat_012, 0.0) + coalesce(m.mat_006, 0.0)) * i.ite_002 as custo"
        " from venda v join vendaitem i on i.emp_001 = v.emp_001 and i.ven_001 = v.ven_001"
        " join materiais m on m.emp_001 = i.emp_001 and m.mat_001 = i.mat_001"
        " left join categoria c on c.emp_001 = m.emp_001 and c.cat_001 = m.cat_001"
        " left join unidades u on u.emp_001 = m.emp_001 and u.uni_001 = m.uni_001"
        " where v.emp_001 = :emp and v.sit_001 = 1 and v.ven_004 >= :dtini and v.ven_004 < :dtfim and i.ite_003 > 0),"
        " tot as (select sum(%1) as total from itens),"
        " cat as (select cat_001, sum(%1) as total from itens group by cat_001)"
        " select i.cat_001 as id_categoria, i.cat_002 as descricao_categoria, %2,"
        " coalesce(round(sum(i.valor) / nullif(sum(i.qtd), 0), 2), 0) as preco_medio,"
        " sum(i.qtd) as total_quantidade, sum(i.valor) as total_valorvenda, sum(i.custo) as total_custo,"
        " sum(i.valor) - sum(i.custo) as total_lucro,"
        " coalesce(round(sum(%3) * 100 / nullif(tot.total, 0), 2), 0) as percent,"
        " coalesce(round(sum(%3) * 100 / nullif(cat.total, 0), 2), 0) as percent_cat"
        " from itens i cross join tot join cat on cat.cat_001 = i.cat_001"
        " where i.uni_001 is not null and i.cat_001 is not null"
        " group by i.cat_001, i.cat_002, tot.total, cat.total%4 order by %5");
    // The outer query joins itens to other tables, so the measure needs its prefix there: (valor -
    // custo) becomes (i.valor - i.custo). Working on a copy keeps medida bare for %1.
    QString medidaItem = medida;
    medidaItem.replace(QLatin1String("valor"), QLatin1String("i.valor"))
        .replace(QLatin1String("custo"), QLatin1String("i.custo"))
        .replace(QLatin1String("qtd"), QLatin1String("i.qtd"));
    // One arg call fills the five places in a single pass, so inserted text is not searched for
    // markers again. The product form sorts by category first, which keeps a category's rows
    // together for the group in ModeloABC.
    if (porCategoria)
        sql = sql.arg(medida,
                      QStringLiteral("i.cat_001 as id_material, i.cat_002 as descricao, i.cat_001::text as cod_ref"),
                      medidaItem, QString(), QStringLiteral("percent desc, i.cat_002"));
    else
        sql = sql.arg(medida, QStringLiteral("i.mat_001 as id_material, i.mat_003 as descricao, i.mat_004 as cod_ref"),
                      medidaItem, QStringLiteral(", i.mat_001, i.mat_003, i.mat_004"),
                      QStringLiteral("i.cat_002, i.cat_001, percent desc, i.mat_004"));
    q.fechar();
    q.definirSQL(sql);
    parametrosPeriodo(p, q);
}

TModeloRelatorio ModeloABC(int analise, bool porCategoria, const TPeriodo& p)
{
    TModeloRelatorio m;
    m.titulo = QString::fromUtf8("RELATÓRIO CURVA ABC DE VENDAS");
    m.subtitulos = {periodo(p), QString::fromUtf8("Análise por: ") + AnalisesABC().value(analise)};
    m.pagina = plat::TPaginaRelatorio::A4(true);
    m.rodape = QString::fromUtf8("TOTAL FINAL");
    // Each row is a category here, so there is nothing to group, and a share within its own
    // category would say nothing.
    if (porCategoria) {
        m.colunas = {Coluna("Código", "cod_ref", 20), Coluna("Categoria", "descricao"), Coluna("Quantidade", "total_quantidade", 26, 3, true),
                     Coluna("Total Venda", "total_valorvenda", 28, 2, true), Coluna("Total Custo", "total_custo", 28, 2, true),
                     Coluna("Total Lucro", "total_lucro", 28, 2, true), Coluna("% Total", "percent", 22, 2, true)};
        return m;
    }
    m.grupo = QStringLiteral("id_categoria");
    m.cabecalhoGrupo = QStringLiteral("Categoria [descricao_categoria]");
    m.rodapeGrupo = QStringLiteral("TOTAL DA CATEGORIA: [descricao_categoria]");
    m.colunas = {Coluna("Código", "cod_ref", 20), Coluna("Produto", "descricao"), Coluna("Prc Médio", "preco_medio", 22, 2),
                 Coluna("Quantidade", "total_quantidade", 24, 3, true), Coluna("Total Venda", "total_valorvenda", 26, 2, true),
                 Coluna("Total Custo", "total_custo", 26, 2, true), Coluna("Total Lucro", "total_lucro", 26, 2, true),
                 Coluna("% Categoria", "percent_cat", 22, 2, true), Coluna("% Total", "percent", 20, 2, true)};
    // A share of its own category: summed per category, meaningless over all of them.
    m.colunas[7].somaGrupo = true;
    return m;
}

void MontarConsultaABCPagamentos(const TPeriodo& p, plat::Consulta& q)
{
    q.fechar();
    // tot is a single row, so the cross join repeats no lines and grouping by its total splits
    // nothing.
    q.definirSQL(linhasEncerramento()
                 + QStringLiteral(", tot as (select sum(ite_003) as total from l)"
                                  " select f.for_001 as id_forma, f.for_002 as descricao_forma, sum(l.ite_003) as total_valor,"
                                  " coalesce(round(sum(l.ite_003) * 100 / nullif(tot.total, 0), 2), 0) as percent"
                                  " from l join formapgto f on f.emp_001 = :emp and f.for_001 = l.id_formapgto cross join tot"
                                  " group by f.for_001, f.for_002, tot.total order by total_valor desc, f.for_002"));
    parametrosPeriodo(p, q);
}

TModeloRelatorio ModeloABCPagamentos(const TPeriodo& p)
{
    TModeloRelatorio m;
    m.titulo = QString::fromUtf8("RELATÓRIO CURVA ABC DE PAGAMENTOS");
    m.subtitulos = {periodo(p)};
    m.colunas = {Coluna("Código", "id_forma", 20), Coluna("Forma de pagamento", "descricao_forma"),
                 Coluna("Total Venda", "total_valor", 32, 2, true), Coluna("% Total", "percent", 24, 2, true)};
    m.rodape = QString::fromUtf8("TOTAL");
    return m;
}

void MontarConsultaPorcentagensCartoes(const TPeriodo& p, plat::Consulta& q)
{
    q.fechar();
    // The fee is a percentage: 200.00 at a rate of 2.5 gives 5.00 to pay. A form without a rate
    // stays listed with 0, and rounding happens once, on the form's sum.
    q.definirSQL(linhasEncerramento()
                 + QStringLiteral(" select f.for_001 as id_forma, f.for_002 as descricao_forma, coalesce(f.taxa, 0.00) as taxa,"
                                  " sum(l.ite_003) as total_valor,"
                                  " round(sum(l.ite_003) * coalesce(f.taxa, 0) / 100, 2) as valor_apagar"
                                  " from l join formapgto f on f.emp_001 = :emp and f.for_001 = l.id_formapgto"
                                  " where f.sfi_codigo in (3, 4)"
                                  " group by f.for_001, f.for_002, f.taxa order by total_valor desc, f.for_002"));
    parametrosPeriodo(p, q);
}

TModeloRelatorio ModeloPorcentagensCartoes(const TPeriodo& p)
{
    TModeloRelatorio m;
    m.titulo = QString::fromUtf8("RELATÓRIO DE PORCENTAGENS DOS CARTÕES");
    m.subtitulos = {periodo(p)};
    m.colunas = {Coluna("Código", "id_forma", 20), Coluna("Forma de pagamento", "descricao_forma"),
                 Coluna("Total Venda", "total_valor", 30, 2, true), Coluna("Taxa", "taxa", 20, 2, true),
                 Coluna("Valor a Pagar", "valor_apagar", 30, 2, true)};
    m.rodape = QString::fromUtf8("TOTAL");
    return m;
}

plat::Decimal TResumoCasa::saldoFinalizados() const
{
    plat::Decimal s;
    for (const plat::Decimal& d : finalizado)
        s += d;
    return s;
}

plat::Decimal TResumoCasa::saldoAtendimento() const
{
    plat::Decimal s;
    for (const plat::Decimal& d : atendimento)
        s += d;
    return s;
}

TResumoCasa CalcularResumoCasa(int empresa, const QDate& dia)
{
    TResumoCasa r;
    plat::Consulta q;
    // One pass covers both states: the where clause lets in statuses 1 and 8 and the filters split
    // them again, so qtd counts status 1 alone. A type with sales in just one state would sum to
    // null in the other, hence the coalesce.
    q.definirSQL(QStringLiteral("select v.ven_024, count(*) filter (where v.sit_001 = 1) as qtd,"
                                " coalesce(sum(v.ven_009) filter (where v.sit_001 = 1), 0) as total,"
                                " coalesce(sum(v.ven_009) filter (where v.sit_001 = 8), 0) as atendimento")
                 + QString::fromLatin1(kVendasContadas).replace(QLatin1String("v.sit_001 = 1"), QLatin1String("v.sit_001 in (1, 8)"))
                 + QStringLiteral(" group by v.ven_024"));
    TPeriodo p{empresa, dia, dia};
    parametrosPeriodo(p, q);
    q.abrir();
    // The letter's position is the array index: M 0, D 1, B 2, C 3.
    static const QString tipos = QStringLiteral("MDBC");
    for (; !q.fim(); q.proximo()) {
        const int i = int(tipos.indexOf(q.texto(QStringLiteral("ven_024"))));
        // indexOf finds an empty text at position 0, which would file those sales under M, so it
        // is tested apart from the unknown letters that give -1.
        if (i < 0 || q.texto(QStringLiteral("ven_024")).isEmpty())
            continue;
        // The query groups by type, so plain assignment is enough; a type without sales keeps its
        // initial values.
        r.quantidade[i] = q.inteiro(QStringLiteral("qtd"));
        r.finalizado[i] = q.decimal(QStringLiteral("total"));
        r.atendimento[i] = q.decimal(QStringLiteral("atendimento"));
    }
    return r;
}

QString TextoMoeda(const plat::Decimal& valor) { return QStringLiteral("R$ ") + valor.paraTextoBrasil(2); }

}  // namespace relatorios
