/*
 * Builds the sales reports in two steps: the report index picks a query text whose values are then
 * bound, and the same index picks the page template that the rows are poured into.
 * MontarConsultaVendas must run first, and the query must hold its result before RelatorioVendas
 * reads it. The SQL and the templates meet only through column aliases, so an alias renamed in a
 * query must also be renamed in the template of the same index. That index is the position in the
 * list of RelatoriosVendas and is repeated as plain numbers in every switch. User choices shape
 * the SQL only by adding fixed fragments; their values travel as parameters.
 */
#include "RelatoriosVendas.h"

#include <TiposVenda.h>

#include <Sql.h>

#include <QDateTime>

namespace relatorios {

namespace {

// Decodes a literal as UTF-8, which the accented titles and SQL labels need. Despite the name it
// does no translation.
QString tr8(const char* s) { return QString::fromUtf8(s); }

// The sales that went through a cash register: one cash item is enough, two count once.
const char* kPassouCaixa =
    " and exists (select 1 from caixaitem ci where ci.id_empresa = v.emp_001 and ci.id_venda = v.ven_001)";

// The end is exclusive because :dtfim is bound to midnight of the day after the last one. For 1 to
// 31 March the range runs from 1 March 00:00 up to, but not including, 1 April 00:00, so a sale at
// 23:59:59.5 on the 31st still counts.
const char* kPeriodoVenda = " and v.ven_004 >= :dtini and v.ven_004 < :dtfim";

// Returns only " and ..." pieces, so it must be appended after an existing where, in a query that
// uses the aliases m for materiais and v for venda. With no category and no sale type the result
// is empty and the query stays unrestricted.
QString filtroCategoriaTipo(const TFiltroRelatorioVendas& f, bool tipo = true)
{
    QString s;
    // Zero means all categories. MontarConsultaVendas finds :cat by searching the text, so leaving
    // the fragment out also leaves the parameter unbound.
    if (f.categoria > 0)
        s += QStringLiteral(" and m.cat_001 = :cat");
    if (tipo && !f.tipoVenda.isEmpty())
        s += QStringLiteral(" and v.ven_024 = :tipo");
    return s;
}

// Gives one row per product code and name, largest quantity first, with the code settling ties so
// the order is stable. The sums skip null discounts, and coalesce covers a product where they are
// all null: null, 2.00 and null give 2.00, while three nulls give 0.0.
QString sqlProdutosVendidos(const TFiltroRelatorioVendas& f)
{
    return tr8("select m.mat_004, m.mat_003, sum(i.ite_002) as qtdevenda, sum(i.ite_005) as vlrvenda,"
               " coalesce(sum(i.desconto), 0.0) as desconto, coalesce(sum(i.acrescimo), 0.0) as acrescimo"
               " from venda v"
               " join vendaitem i on i.emp_001 = v.emp_001 and i.ven_001 = v.ven_001"
               " join materiais m on m.emp_001 = i.emp_001 and m.mat_001 = i.mat_001"
               " where v.emp_001 = :emp and v.sit_001 = 1")
        + tr8(kPeriodoVenda) + tr8(kPassouCaixa) + QStringLiteral(" and i.sit_001 not in (0, 1, 2, 3)")
        + filtroCategoriaTipo(f)
        + QStringLiteral(" group by m.mat_004, m.mat_003 order by qtdevenda desc, m.mat_004");
}

// Unlike sqlProdutosVendidos, this one has no cash register test, asks for mat_008 above zero and
// lets items with sit_001 = 1 through, so the totals of the two reports can differ for the same
// period. The category is joined for sorting only; cat_002 stands in the group by because the
// order by uses it. It is a left join so that products without a category stay in.
QString sqlProdutosVendidosAgrupado(const TFiltroRelatorioVendas& f)
{
    return tr8("select to_char(v.ven_004, 'dd/mm/YYYY') as ven_004, m.mat_004, m.mat_003,"
               " sum(i.ite_002) as qtdevenda, sum(i.ite_005) as vlrvenda,"
               " coalesce(sum(i.desconto), 0.0) as desconto, coalesce(sum(i.acrescimo), 0.0) as acrescimo"
               " from venda v"
               " join vendaitem i on i.emp_001 = v.emp_001 and i.ven_001 = v.ven_001"
               " join materiais m on m.emp_001 = i.emp_001 and m.mat_001 = i.mat_001"
               " left join categoria c on c.emp_001 = m.emp_001 and c.cat_001 = m.cat_001"
               " where v.emp_001 = :emp and v.sit_001 = 1")
        + tr8(kPeriodoVenda) + QStringLiteral(" and m.mat_008 > 0 and i.sit_001 not in (0, 2, 3)")
        + filtroCategoriaTipo(f)
        + QStringLiteral(" group by v.ven_004, c.cat_002, m.mat_004, m.mat_003 order by v.ven_004, c.cat_002, m.mat_004");
}

// Adds up two separate sets: all items of sales with sit_001 = 2, and the items with sit_001 = 2
// of other sales. The cash register test applies to the second set alone, so a cancelled sale
// counts even if it has no cash item.
QString sqlProdutosCancelados(const TFiltroRelatorioVendas& f)
{
    // Both halves start from this text, so the period and the filters are the same in each. It has
    // to end inside the where clause, because each half appends its own " and" condition.
    const QString base = tr8(
        "select m.mat_004, m.mat_003, i.ite_002, i.ite_005, coalesce(i.acrescimo, 0.0) as acrescimo,"
        " coalesce(i.desconto, 0.0) as desconto"
        " from venda v"
        " join vendaitem i on i.emp_001 = v.emp_001 and i.ven_001 = v.ven_001"
        " join materiais m on m.emp_001 = i.emp_001 and m.mat_001 = i.mat_001"
        " where v.emp_001 = :emp") + tr8(kPeriodoVenda) + filtroCategoriaTipo(f);
    // A cancelled item of a cancelled sale is in the first part already.
    return QStringLiteral("select mat_004, mat_003, sum(ite_002) as qtdevenda, sum(ite_005) as vlrvenda,"
                          " sum(acrescimo) as acrescimo, sum(desconto) as desconto from (")
        + base + QStringLiteral(" and v.sit_001 = 2 union all ") + base
        + QStringLiteral(" and v.sit_001 <> 2 and i.sit_001 = 2") + tr8(kPassouCaixa)
        + QStringLiteral(") x group by mat_004, mat_003 order by qtdevenda desc, mat_004");
}

// The unit price ite_003 is part of the grouping, so a product sold at 10.00 and at 12.00 gives
// two rows, each with its own quantity and total. The supplier condition is always present, and
// the category and sale type filters play no part here.
QString sqlProdutosFornecedor()
{
    return tr8("select m.mat_004, m.mat_003, sum(i.ite_002) as qtdevenda, sum(i.ite_005) as vlrvenda,"
               " m.mat_012 as custo_produto, f.id_fornecedor, f.nome_fantasia, i.ite_003 as valor_unitario"
               " from venda v"
               " join vendaitem i on i.emp_001 = v.emp_001 and i.ven_001 = v.ven_001"
               " join materiais m on m.emp_001 = i.emp_001 and m.mat_001 = i.mat_001"
               " join fornecedor f on f.id_empresa = m.emp_001 and f.id_fornecedor = m.id_fornecedor"
               " where v.emp_001 = :emp and v.sit_001 = 1")
        + tr8(kPeriodoVenda)
        + QStringLiteral(" and m.mat_008 > 0 and i.sit_001 not in (0, 2, 3) and m.id_fornecedor = :forn"
                         " group by m.mat_004, m.mat_003, m.mat_012, f.id_fornecedor, f.nome_fantasia, i.ite_003"
                         " order by m.mat_004");
}

// Serves both the service charge report and the couvert report. The inner query s computes one row
// per sale, and the outer one groups them by person, day and sale type. Taking the amounts per
// sale first keeps a sale with many items or cash entries from being counted more than once.
QString sqlTaxas(bool couvert, const TFiltroRelatorioVendas& f)
{
    // Each part has its own coalesce, since one null in the addition would make the whole sum
    // null.
    const QString couverts = QStringLiteral("(coalesce(v.valor_couvert_f, 0.0) + coalesce(v.valor_couvert_m, 0.0))");
    // The service charge is what remains of ven_008 once the couvert is taken out. With ven_008 =
    // 30 and couverts of 6 and 4, it is 20; if ven_009 is 200, total_liquido becomes 180.
    const QString acrescimo = couvert ? couverts : QStringLiteral("(v.ven_008 - ") + couverts + QLatin1Char(')');
    // The person is the user in id_entregador if there is one, otherwise the user in gar_001 of
    // item 1. The couvert report puts an empty text there, which collapses all people into one
    // group. Joining only the lowest id_caixa keeps a sale paid in two registers as one row, and
    // the inner join drops sales with no cash item. The day is the opening day of that register: a
    // sale at 00:30 on the 11th, in a register opened on the 10th, is listed under the 10th.
    QString s = QStringLiteral("with s as (select ") + acrescimo + QStringLiteral(" as acrescimo, v.ven_009, ")
        + tipovenda::SqlNome(QStringLiteral("v.ven_024")) + QStringLiteral(" as tipo_venda, ")
        + (couvert ? QStringLiteral("''::text") : QStringLiteral("coalesce(ue.usu_002, ug.usu_002, '')"))
        + tr8(" as pessoa, cx.data_abertura::date as dia"
              " from venda v"
              " join caixa cx on cx.id_empresa = v.emp_001 and cx.id_caixa = (select min(ci.id_caixa) from caixaitem ci"
              " where ci.id_empresa = v.emp_001 and ci.id_venda = v.ven_001)"
              " left join vendaitem i1 on i1.emp_001 = v.emp_001 and i1.ven_001 = v.ven_001 and i1.ite_001 = 1"
              " left join usuarios ug on ug.usu_001 = i1.gar_001"
              " left join usuarios ue on ue.usu_001 = v.id_entregador"
              " where v.emp_001 = :emp and v.sit_001 = 1")
        + tr8(kPeriodoVenda);
    // Zero passes, so sales without any charge still count in qtd_venda and total_venda. A null
    // ven_008 fails the comparison and drops the sale from the service charge report.
    s += couvert ? QStringLiteral(" and ") + couverts + QStringLiteral(" >= 0") : QStringLiteral(" and v.ven_008 >= 0");
    if (!f.tipoVenda.isEmpty())
        s += QStringLiteral(" and v.ven_024 = :tipo");
    // The name is compared with the user of item 1 only, even where pessoa shows the user of
    // id_entregador. With this filter set, a sale whose first item has no matching user drops out.
    if (!f.garcom.isEmpty())
        s += QStringLiteral(" and ug.usu_002 = :garcom");
    // Grouping uses s.dia, the real date, while the selected column of the same name is its text
    // form.
    s += QStringLiteral(") select pessoa, to_char(dia, 'dd/mm/yyyy') as dia, tipo_venda,"
                        " sum(acrescimo) as total_acrescimo_venda, sum(ven_009) as total_venda, count(*) as qtd_venda,"
                        " sum(ven_009) - sum(acrescimo) as total_liquido from s group by pessoa, s.dia, tipo_venda");
    // The prefix in s.dia matters: a bare dia would mean the output text in PostgreSQL, and 01/02
    // would then sort before 31/01. The person comes first in the service charge report because
    // its template groups by pessoa.
    s += couvert ? QStringLiteral(" order by s.dia, tipo_venda") : QStringLiteral(" order by pessoa, s.dia, tipo_venda");
    return s;
}

// The period is tested on ven_037, not on the sale time used by most other queries here. Null and
// empty ven_034 are treated alike: the issued list needs it blank with sit_001 = 1, the cancelled
// list needs it filled with sit_001 = 2. A sale that mixes the two, such as sit_001 = 2 with a
// blank ven_034, is in neither list. The fiscal type is compared in upper case, so the stored
// spelling does not matter.
QString sqlCFe(bool cancelados)
{
    return tr8("select v.numero_cupom as nro_cupom, v.ven_001 as id_venda, v.ven_037 as data_emissao,"
               " c.cli_002 as nome_cliente, v.ven_009 as valor, v.ven_024"
               " from venda v left join clientes c on c.emp_001 = v.emp_001 and c.cli_001 = v.cli_001"
               " where v.emp_001 = :emp and v.ven_038 is not null and v.ven_037 >= :dtini and v.ven_037 < :dtfim"
               " and upper(v.tipofiscal) = upper(:tipofiscal)")
        + (cancelados ? QStringLiteral(" and coalesce(v.ven_034, '') <> '' and v.sit_001 = 2")
                      : QStringLiteral(" and coalesce(v.ven_034, '') = '' and v.sit_001 = 1"))
        + QStringLiteral(" order by v.ven_037");
}

// The reserved line of the outgoing-invoice query, replaced by the built condition at each run.
const char* kLinhaReservadaNFe = "where true -- Linha reservada para aplicar o filtro where, não remover";

// Keeps the query as a list of lines and swaps one whole line for the real condition. The
// cancelled list takes id_situacao 2 and the other takes 11, the same codes the situacao column
// shows as C and A.
QString sqlNFe(const TFiltroRelatorioVendas& f, bool canceladas)
{
    QStringList linhas{
        QStringLiteral("select n.id_nota_saida, n.id_cliente, n.serie, n.cfop, n.valor_total, n.id_situacao, n.data_saida,"),
        QStringLiteral(" n.data_emissao, n.numero, n.chave_autorizacao, n.chave_cancelamento, n.finalidade, n.chave_nf_devolvida,"),
        QStringLiteral(" case n.id_situacao when 2 then 'C' when 11 then 'A' else '-' end as situacao,"),
        QStringLiteral(" c.cli_002 as nome_cliente, c.tipo_pessoa, c.situacao_ie, cf.cfop_descricao"),
        QStringLiteral(" from nota_saida n"),
        QStringLiteral(" left join clientes c on c.emp_001 = n.id_empresa and c.cli_001 = n.id_cliente"),
        QStringLiteral(" left join cfop cf on cf.cfop_codigo = n.cfop"),
        tr8(kLinhaReservadaNFe),
        QStringLiteral(" order by n.data_emissao, n.numero")};
    // This must carry the word "where" itself, since it takes the place of the complete reserved
    // line.
    QString onde = QStringLiteral("where n.id_empresa = :emp and n.id_situacao = ")
        + (canceladas ? QStringLiteral("2") : QStringLiteral("11"))
        + QStringLiteral(" and n.data_emissao >= :dtini and n.data_emissao < :dtfim");
    if (f.cliente > 0)
        onde += QStringLiteral(" and n.id_cliente = :cliente");
    // Both an empty CFOP and "0" mean no restriction. The template applies the same rule to its
    // subtitle, so the two must change together.
    if (!f.cfop.trimmed().isEmpty() && f.cfop.trimmed() != QLatin1String("0"))
        onde += QStringLiteral(" and n.cfop = :cfop");
    // indexOf on a string list matches whole elements, not parts. The reserved line must therefore
    // stay a separate element equal to the constant; with any added space the index would be -1
    // and the assignment below would be out of range.
    const int i_where_nfe = int(linhas.indexOf(tr8(kLinhaReservadaNFe)));
    linhas[i_where_nfe] = onde;
    return linhas.join(QLatin1Char('\n'));
}

// The period is that of the register's opening, not of the sale, so tips taken after midnight
// belong to the day the register was opened. Only sales with sit_001 = 1 count.
QString sqlCaixinha()
{
    return QStringLiteral("select u.usu_002 as nome, sum(t.valor) as total from trocogarcom t"
                          " join caixa cx on cx.id_empresa = t.id_empresa and cx.id_caixa = t.id_caixa"
                          " join venda v on v.emp_001 = t.id_empresa and v.ven_001 = t.id_venda"
                          " join usuarios u on u.usu_001 = t.id_usuario"
                          " where t.id_empresa = :emp and cx.data_abertura >= :dtini and cx.data_abertura < :dtfim"
                          " and v.sit_001 = 1 group by u.usu_002 order by u.usu_002");
}

// The rate is a percentage held once per company, hence the factor 0.01: a sale of 250.00 at a
// rate of 4 gives 10.00. A null rate counts as zero.
QString sqlComissao(bool detalhado)
{
    // Grouping by id_vendedor as well as the name keeps two sellers with the same name apart.
    // Sales without a seller form one row with an empty name.
    if (!detalhado)
        return QStringLiteral("select coalesce(u.usu_002, '') as nome_vendedor, e.comissao_vendedor,"
                              " sum(v.ven_009) as total_vendas,"
                              " sum(v.ven_009 * coalesce(e.comissao_vendedor, 0) * 0.01) as total_comissao"
                              " from venda v join empresas e on e.emp_001 = v.emp_001"
                              " left join usuarios u on u.usu_001 = v.id_vendedor"
                              " where v.emp_001 = :emp and v.sit_001 = 1 and v.ven_004 >= :dtini and v.ven_004 < :dtfim"
                              " group by v.id_vendedor, u.usu_002, e.comissao_vendedor order by nome_vendedor");
    // One row per sale, sorted by id_vendedor first because the template groups on that field. The
    // customer name comes from the customer record, or from the sale itself when there is no such
    // record.
    return QStringLiteral("select v.id_vendedor, coalesce(u.usu_002, '') as nome_vendedor, v.ven_009 as total_venda,"
                          " v.ven_009 * coalesce(e.comissao_vendedor, 0) * 0.01 as total_comissao,"
                          " coalesce(c.cli_002, v.nome_cliente) as nome_cliente, v.ven_029 as numero_venda,"
                          " v.ven_004 as data_venda"
                          " from venda v join empresas e on e.emp_001 = v.emp_001"
                          " left join usuarios u on u.usu_001 = v.id_vendedor"
                          " left join clientes c on c.emp_001 = v.emp_001 and c.cli_001 = v.cli_001"
                          " where v.emp_001 = :emp and v.sit_001 = 1 and v.ven_004 >= :dtini and v.ven_004 < :dtfim"
                          " order by v.id_vendedor, v.ven_004");
}

// One row per payment, so the sale's value repeats: a sale of 100 with payments of 40 and 30 shows
// 100 twice. That is why the template sums valor_movimento but not valor_venda.
QString sqlParciais(bool cancelados)
{
    return QStringLiteral("select v.ven_029 as numero_venda,"
                          " case when v.ven_024 = 'M' then me.mes_002 else 'COMANDA ' || v.ven_026 end as mesa_comanda,"
                          " v.ven_009 as valor_venda, p.valor as valor_movimento, u.usu_002 as responsavel,"
                          " v.ven_004 as data_hora_venda, p.data_hora as data_hora_movimento,"
                          " case p.id_situacao when 4 then 'PAGO' else 'CANCELADO' end as situacao, p.observacao"
                          " from venda_pag_antecipado p"
                          " join venda v on v.emp_001 = p.id_empresa and v.ven_001 = p.id_venda"
                          " left join mesa me on me.emp_001 = v.emp_001 and me.mes_001 = v.ven_025"
                          " left join usuarios u on u.usu_001 = p.id_usuario"
                          " where p.id_empresa = :emp and p.id_situacao = ")
        + (cancelados ? QStringLiteral("2") : QStringLiteral("4"))
        + QStringLiteral(" and v.sit_001 = 1 and v.ven_024 in ('M', 'C') and v.ven_004 >= :dtini and v.ven_004 < :dtfim"
                         " order by v.ven_029, p.data_hora");
}

// Sums payments and sales per day, then matches the days with a full join, so a day with only one
// of the two still appears, with zero for the other. tot has exactly one row, so the cross join
// adds the period totals without multiplying rows. A day with 50 of 200 paid shows 25.00 percent,
// and a total of zero gives 0.0 instead of a division by zero. acumulado is only a placeholder for
// CalcularAcumulado, which relies on the ascending day order.
QString sqlResumoFinanceiro()
{
    return QStringLiteral(
        "with pag as (select date_trunc('day', data_pagamento) as dia, sum(valor_pago) as total from cpagar"
        " where id_empresa = :emp and id_situacao = 7 and data_pagamento >= :dtini and data_pagamento < :dtfim group by 1),"
        " ven as (select date_trunc('day', v.ven_004) as dia, sum(v.ven_009) as total from venda v"
        " where v.emp_001 = :emp and v.sit_001 = 1 and v.ven_004 >= :dtini and v.ven_004 < :dtfim group by 1),"
        " tot as (select (select coalesce(sum(total), 0) from pag) as tp, (select coalesce(sum(total), 0) from ven) as tv)"
        " select coalesce(p.dia, v.dia)::date as data_pagamento, fn_nome_dia_semana(coalesce(p.dia, v.dia)) as dia_semana,"
        " coalesce(p.total, 0.0) as total_cpagar,"
        " case when tot.tp = 0 then 0.0 else round(coalesce(p.total, 0) * 100 / tot.tp, 2) end as percent_cpagar,"
        " coalesce(v.total, 0.0) as total_creceber,"
        " case when tot.tv = 0 then 0.0 else round(coalesce(v.total, 0) * 100 / tot.tv, 2) end as percent_creceber,"
        " coalesce(v.total, 0.0) - coalesce(p.total, 0.0) as saldo, 0.0 as acumulado"
        " from pag p full join ven v on v.dia = p.dia cross join tot order by 1");
}

// The reserved line of the product list, replaced by the company and category condition.
const char* kLinhaReservadaProdutos = "where true -- não remover, utilizado para filtro";

// The computed margin is the gain over cost: cost 8 and price 10 give (10 / 8 - 1) * 100 = 25.00.
// A null or zero cost cannot be divided by and yields 100.00. There is no period here, so
// MontarConsultaVendas binds no dates for this report.
QString sqlListaProdutos(const TFiltroRelatorioVendas& f)
{
    QString s = tr8("select m.mat_004 as cod_ref, m.mat_003 as descricao, m.mat_012 as preco_custo, m.mat_008 as preco_venda,"
                    " m.mat_018 as margem,"
                    " case when coalesce(m.mat_012, 0) <> 0 then round((coalesce(m.mat_008, 0) / m.mat_012 - 1) * 100, 2)"
                    " else 100.00 end as margem_calc, c.cat_002 as categoria, u.uni_003 as unidade"
                    " from materiais m"
                    " left join categoria c on c.emp_001 = m.emp_001 and c.cat_001 = m.cat_001"
                    " left join unidades u on u.emp_001 = m.emp_001 and u.uni_001 = m.uni_001\n")
        + tr8(kLinhaReservadaProdutos) + QStringLiteral("\n order by m.mat_003");
    QString onde = QStringLiteral("where m.emp_001 = :emp");
    if (f.categoria > 0)
        onde += QStringLiteral(" and m.cat_001 = :cat");
    // The placeholder is replaced by its exact text, so the query above and this call must both
    // use the constant. Left in place, it would return the products of every company.
    return s.replace(tr8(kLinhaReservadaProdutos), onde);
}

// The letter S has two meanings here: 'Suprimento' in classificacao and 'Saída' in tipo_movimento.
// Sorting by tipo_movimento first keeps the rows of each template group together. The period is
// that of the cash entry, not of the register's opening.
QString sqlSangria()
{
    return tr8("select ci.valor, ci.id_empresa, ci.id_caixa, ci.observacao, cx.observacao as observacao_caixa, ci.data,"
               " case ci.classificacao when 'S' then 'Suprimento' when 'C' then 'Outro Crédito'"
               " when 'R' then 'Retirada/Sangria' when 'D' then 'Outro Débito' end as classif,"
               " u.usu_002 as usuario_caixa, fn_situacoes(cx.id_situacao) as situacao_caixa, cx.data_abertura,"
               " cx.data_fechamento, ci.tipo_movimento,"
               " case ci.tipo_movimento when 'E' then 'Entrada' when 'S' then 'Saída' end as desc_tipo_movimento"
               " from caixaitem ci join caixa cx on cx.id_empresa = ci.id_empresa and cx.id_caixa = ci.id_caixa"
               " left join usuarios u on u.usu_001 = cx.id_usuario"
               " where ci.id_empresa = :emp and ci.classificacao in ('C', 'S', 'R', 'D')"
               " and ci.data >= :dtini and ci.data < :dtfim order by ci.tipo_movimento, ci.data, ci.id_caixa, ci.item");
}

// Counts incoming cash entries linked to a sale, and leaves out those whose sale has sit_001 = 2.
// Because the test is a "not exists", an entry whose sale row cannot be found still counts, which
// a join with venda would drop.
QString sqlEntradaForma()
{
    return QStringLiteral("select sum(ci.valor) as total_forma, f.for_002 as desc_forma, ci.tipo_movimento"
                          " from caixaitem ci join formapgto f on f.emp_001 = ci.id_empresa and f.for_001 = ci.id_formapgto"
                          " where ci.id_empresa = :emp and ci.tipo_movimento = 'E' and coalesce(ci.id_venda, 0) > 0"
                          " and ci.data >= :dtini and ci.data < :dtfim"
                          " and not exists (select 1 from venda v where v.emp_001 = ci.id_empresa and v.ven_001 = ci.id_venda"
                          " and v.sit_001 = 2)"
                          " group by f.for_002, ci.tipo_movimento order by total_forma desc, desc_forma");
}

// Lists entries with id_situacao = 4 by due date, whereas the financial summary sums those with 7
// by payment date, so the two reports cover different rows of cpagar. A null especie falls into
// the else branch as 'Não informado'. All joins are left joins, so an entry without a supplier or
// an account is still listed.
QString sqlContasPagar()
{
    return tr8("select p.id_cpagar, p.descricao, p.nota, p.data, p.data_vencimento, p.documento, p.valor,"
               " case p.especie when 0 then 'Boleto' when 1 then 'Cartão' when 2 then 'Cheque' when 3 then 'Crediário'"
               " when 4 then 'Débito Conta' when 5 then 'Duplicata' when 6 then 'Nota avulsa' when 7 then 'Promissória'"
               " else 'Não informado' end as especie_desc,"
               " f.nome_fantasia as nome_fornecedor, ct.descricao as conta_desc, p.id_situacao,"
               " ui.usu_002 as usuario_inclusao, uc.usu_002 as usuario_cancelamento, p.data_cancelamento, p.id_caixa,"
               " p.itemcaixaitem, p.id_movimentocc"
               " from cpagar p"
               " left join fornecedor f on f.id_empresa = p.id_empresa and f.id_fornecedor = p.id_fornecedor"
               " left join conta ct on ct.id_empresa = p.id_empresa and ct.id_conta = p.id_conta"
               " left join usuarios ui on ui.usu_001 = p.id_usuario"
               " left join usuarios uc on uc.usu_001 = p.id_usuario_cancelamento"
               " where p.id_empresa = :emp and p.id_situacao = 4"
               " and p.data_vencimento >= :dtini and p.data_vencimento < :dtfim order by p.data_vencimento, p.id_cpagar");
}

// The period and the order follow data_entrada, not the issue date, so an invoice issued in one
// month and entered in the next belongs to the next.
QString sqlNotasCompra()
{
    return QStringLiteral("select n.id_nota_entrada, n.id_fornecedor, f.nome_fantasia, n.numero, n.data_emissao, n.data_entrada,"
                          " n.serie, n.valor_total, n.cfop"
                          " from nota_entrada n"
                          " left join fornecedor f on f.id_empresa = n.id_empresa and f.id_fornecedor = n.id_fornecedor"
                          " where n.id_empresa = :emp and n.id_situacao = 1"
                          " and n.data_entrada >= :dtini and n.data_entrada < :dtfim order by n.data_entrada, n.numero");
}

// Summing is the default. Callers pass false for unit prices and for values repeated over several
// rows, where a total would mean nothing.
TColunaModelo moeda(const char* titulo, const char* campo, double largura = 0, bool soma = true)
{
    return Coluna(titulo, campo, largura, 2, soma);
}

// Makes a column from a text pattern with [field] marks instead of a single field, so that one
// column can show several fields, as the date and weekday of the financial summary do.
TColunaModelo texto(const char* titulo, const char* modelo, double largura = 0)
{
    TColunaModelo c;
    c.titulo = tr8(titulo);
    c.texto = tr8(modelo);
    c.largura = largura;
    return c;
}

// Prints the last day as the user chose it, while the query is bound to the day after. Giving both
// values to one arg call replaces them in a single pass.
QString periodo(const TFiltroRelatorioVendas& f)
{
    return QStringLiteral("%1 a %2").arg(f.inicio.toString(QStringLiteral("dd/MM/yyyy")), f.fim.toString(QStringLiteral("dd/MM/yyyy")));
}

}  // namespace

// The position in this list is the report index, from 0 to 26. Inserting or moving an entry shifts
// the meaning of every number used in the switches below, so a new report belongs at the end.
const QStringList& RelatoriosVendas()
{
    static const QStringList l{
        tr8("Produtos vendidos"), tr8("Produtos vendidos (agrupado por data)"), tr8("Produtos cancelados"),
        tr8("Produtos vendidos por fornecedor"), tr8("Taxas e serviços"), tr8("Taxas de Couvert"),
        tr8("CFe emitidos (SAT)"), tr8("CFe cancelados (SAT)"), tr8("CFe emitidos (NFCe)"), tr8("CFe cancelados (NFCe)"),
        tr8("Cupons fiscais emitidos (ECF)"), tr8("Cupons fiscais cancelados (ECF)"), tr8("Caixinha dos garçons"),
        tr8("Comissão de vendas (resumido)"), tr8("Comissão de vendas (detalhado)"), tr8("Notas fiscais de saida (NFe)"),
        tr8("Notas fiscais de saida canceladas (NFe)"), tr8("Pagamentos parciais (Mesa/Comanda)"),
        tr8("Pagamentos parciais cancelados (Mesa/Comanda)"), tr8("Resumo financeiro"), tr8("Lista de produtos"),
        tr8("Listagem de sangria e suprimentos"), tr8("Listagem de entrada por forma de pagamento"),
        tr8("CFe emitidos (MFE)"), tr8("CFe cancelados (MFE)"), tr8("Listagem de contas á pagar"),
        tr8("Listagem notas de compras")};
    return l;
}

const QStringList& FiltrosTipoVenda()
{
    static const QStringList l = QStringList{tr8("Todos")} + tipovenda::Nomes(tipovenda::kFiltros);
    return l;
}

// Index 1 gives the first letter of kFiltros. Index 0, a list with nothing selected (-1) and
// anything past the end give an empty string, which filtroCategoriaTipo reads as no restriction.
QString LetraTipoVenda(int indice)
{
    return indice >= 1 && indice <= tipovenda::kFiltros.size() ? QString(tipovenda::kFiltros.at(indice - 1)) : QString();
}

// Also decides which indexes count as fiscal: an empty result means the report is not one. The
// letter case matters little in the query, which compares in upper case, but the titles print this
// text unchanged.
QString TipoFiscalRelatorio(int indice)
{
    switch (indice) {
    case 6: case 7: return QStringLiteral("SAT");
    case 8: case 9: return QStringLiteral("NFCE");
    case 10: case 11: return QStringLiteral("ECF");
    case 23: case 24: return QStringLiteral("MFE");
    case 15: case 16: return QStringLiteral("NFe");
    default: return {};
    }
}

bool EhRelatorioFiscal(int indice) { return !TipoFiscalRelatorio(indice).isEmpty(); }

// Concerns the fiscal reports alone. Cancelled products (2) and cancelled partial payments (18)
// return false, as their own branches deal with them.
bool EhRelatorioCancelados(int indice)
{
    return indice == 7 || indice == 9 || indice == 11 || indice == 24 || indice == 16;
}

bool TemModeloBobina(int indice) { return indice == 0 || indice == 1 || indice == 2 || indice == 4; }

QString MensagemSemDadosVendas(int indice)
{
    switch (indice) {
    case 3: case 20: case 21: case 22: case 25: case 26:
        return tr8("Sem dados para exibir!");
    default:
        return tr8("Sem dados no período selecionado!");
    }
}

// Returns the text with its parameters still unbound. Throws plat::Erro for an index that has no
// report.
QString SqlRelatorioVendas(int indice, const TFiltroRelatorioVendas& f)
{
    QString sql;
    switch (indice) {
    case 0: sql = sqlProdutosVendidos(f); break;
    case 1: sql = sqlProdutosVendidosAgrupado(f); break;
    case 2: sql = sqlProdutosCancelados(f); break;
    case 3: sql = sqlProdutosFornecedor(); break;
    case 4: sql = sqlTaxas(false, f); break;
    case 5: sql = sqlTaxas(true, f); break;
    case 12: sql = sqlCaixinha(); break;
    case 13: sql = sqlComissao(false); break;
    case 14: sql = sqlComissao(true); break;
    // Reports 15 and 16 also count as fiscal, so they need this case of their own; otherwise the
    // default branch would send them to sqlCFe.
    case 15: case 16: sql = sqlNFe(f, indice == 16); break;
    case 17: case 18: sql = sqlParciais(indice == 18); break;
    case 19: sql = sqlResumoFinanceiro(); break;
    case 20: sql = sqlListaProdutos(f); break;
    case 21: sql = sqlSangria(); break;
    case 22: sql = sqlEntradaForma(); break;
    case 25: sql = sqlContasPagar(); break;
    case 26: sql = sqlNotasCompra(); break;
    default:
        // Reached by 6 to 11, 23 and 24, which share one query and differ only in the bound fiscal
        // type and the cancelled condition.
        if (EhRelatorioFiscal(indice)) {
            sql = sqlCFe(EhRelatorioCancelados(indice));
            break;
        }
        throw plat::Erro(QStringLiteral("Relatório desconhecido: %1").arg(indice));
    }
    return sql;
}

// Prepares the query without running it. The text itself decides what gets bound: each parameter
// is set only if its mark occurs in the SQL, so a new parameter in a query needs a matching line
// here. Only :emp is bound without a test, since every query has it.
void MontarConsultaVendas(int indice, const TFiltroRelatorioVendas& f, plat::Consulta& q)
{
    // Built before the query is touched, so an unknown index throws while q still holds its
    // earlier state.
    const QString sql = SqlRelatorioVendas(indice, f);
    q.fechar();
    q.definirSQL(sql);
    q.parametro(QStringLiteral("emp"), f.empresa);
    // :dtfim is not tested separately, because every query with :dtini has both.
    if (sql.contains(QLatin1String(":dtini"))) {
        q.parametro(QStringLiteral("dtini"), QDateTime(f.inicio, QTime(0, 0)));
        q.parametro(QStringLiteral("dtfim"), QDateTime(f.fim.addDays(1), QTime(0, 0)));
    }
    if (sql.contains(QLatin1String(":cat")))
        q.parametro(QStringLiteral("cat"), f.categoria);
    // The longer name must be tested first: ":tipofiscal" contains ":tipo", so in the opposite
    // order the fiscal queries would get the sale type and never their own parameter. The search
    // is by substring, so the start of one name must not be another whole name unless it is
    // handled like this.
    if (sql.contains(QLatin1String(":tipofiscal")))
        q.parametro(QStringLiteral("tipofiscal"), f.tipoFiscal.isEmpty() ? TipoFiscalRelatorio(indice) : f.tipoFiscal);
    else if (sql.contains(QLatin1String(":tipo")))
        q.parametro(QStringLiteral("tipo"), f.tipoVenda);
    if (sql.contains(QLatin1String(":garcom")))
        q.parametro(QStringLiteral("garcom"), f.garcom);
    if (sql.contains(QLatin1String(":forn")))
        q.parametro(QStringLiteral("forn"), f.fornecedor);
    if (sql.contains(QLatin1String(":cliente")))
        q.parametro(QStringLiteral("cliente"), f.cliente);
    // Trimmed in the same way as the test in sqlNFe, so " 5102 " is looked up as "5102".
    if (sql.contains(QLatin1String(":cfop")))
        q.parametro(QStringLiteral("cfop"), f.cfop.trimmed());
}

// Describes the layout only and reads no rows. Field names in columns, groups and [marks] must be
// aliases of the query with the same index, or variables supplied by RelatorioVendas.
TModeloRelatorio ModeloRelatorioVendas(int indice, const TFiltroRelatorioVendas& f, bool bobina)
{
    TModeloRelatorio m;
    // A request for the roll format is ignored for reports without one, which then come out on the
    // normal page. Later branches can rely on bobina being true only for 0, 1, 2 and 4.
    bobina = bobina && TemModeloBobina(indice);
    if (bobina) {
        m.pagina = plat::TPaginaRelatorio::Bobina(80);
        m.paginas.clear();
        m.tamanhoFonte = 7;
    }
    const QString per = tr8("PERÍODO: ") + periodo(f);
    switch (indice) {
    case 0: case 1: case 2:
        m.titulo = indice == 2 ? tr8("RELATÓRIO DE PRODUTOS CANCELADOS") : tr8("RELATÓRIO DE VENDA DE PRODUTOS");
        m.subtitulos = {per};
        // Grouped by the sale day; the rows of reports 0 and 2 have no day, so they form one group.
        m.grupo = QStringLiteral("ven_004");
        // Only report 1 selects ven_004; in the other two the heading would have no value to show.
        if (indice == 1)
            m.cabecalhoGrupo = QStringLiteral("[ven_004]");
        m.rodapeGrupo = bobina ? tr8("SubTotal:") : tr8("Sub total:");
        m.rodape = tr8("Total:");
        // The narrow roll leaves out the surcharge and discount columns.
        if (bobina) {
            m.colunas = {Coluna("Código", "mat_004", 14), Coluna("Descrição", "mat_003"), Coluna("Qtde.", "qtdevenda", 12, 3),
                         moeda("Total", "vlrvenda", 16)};
        } else {
            m.colunas = {Coluna("Código", "mat_004", 22), Coluna("Descrição", "mat_003"), Coluna("Qtde.", "qtdevenda", 18, 3),
                         moeda("Acréscimo", "acrescimo", 22), moeda("Desconto", "desconto", 22), moeda("Total", "vlrvenda", 24)};
            // The closing line carries the total alone.
            m.colunas[3].somaGrupo = true;
            m.colunas[4].somaGrupo = true;
        }
        break;
    case 3:
        m.titulo = tr8("RELATÓRIO PRODUTOS VENDIDOS POR FORNECEDOR");
        // [nome_fornecedor] is not a field of the query; RelatorioVendas supplies it from
        // nome_fantasia.
        m.subtitulos = {tr8("FORNECEDOR:  [nome_fornecedor]"), per};
        m.colunas = {Coluna("Código", "mat_004", 22), Coluna("Descrição do produto", "mat_003"), Coluna("QTDE", "qtdevenda", 18, 3),
                     moeda("CUSTO", "custo_produto", 22, false), moeda("VENDA", "valor_unitario", 22, false),
                     moeda("TOTAL", "vlrvenda", 24)};
        m.rodape = tr8("Valor Total: R$ ");
        m.paginas = QStringLiteral("[PAGINA] de [PAGINAS]");
        break;
    case 4: case 5: {
        const bool couvert = indice == 5;
        m.titulo = couvert ? tr8("TAXAS DE COUVERT") : (bobina ? tr8("ACRÉSCIMOS E TAXAS EM VENDAS") : tr8(" TAXAS E SERVIÇOS"));
        m.subtitulos = {per};
        // The couvert query leaves pessoa empty, so that report has a single group, whose subtotal
        // equals the final total.
        m.grupo = QStringLiteral("pessoa");
        m.cabecalhoGrupo = QStringLiteral("[pessoa]");
        m.rodapeGrupo = bobina ? tr8("SUB TOTAL") : tr8("SUB TOTAL");
        m.rodape = tr8("TOTAL");
        if (bobina)
            m.colunas = {Coluna("VENDA", "tipo_venda"), Coluna("QTD.", "qtd_venda", 10, 0, true),
                         moeda("V. VENDA", "total_liquido", 18), moeda("VL. ACR.", "total_acrescimo_venda", 16)};
        else
            m.colunas = {Coluna("GARÇOM / ENTREGADOR", "pessoa"), Coluna("DATA", "dia", 22), Coluna("TIPO VENDA", "tipo_venda", 24),
                         Coluna("QTD. VENDA", "qtd_venda", 20, 0, true), moeda("TOTAL VENDA", "total_liquido", 26),
                         moeda(couvert ? "VL. COUVERT" : "VL. ACREC.", "total_acrescimo_venda", 24)};
        break;
    }
    case 12:
        m.titulo = tr8("CAIXINHA DOS GARÇONS");
        m.subtitulos = {per};
        m.colunas = {Coluna("GARÇOM", "nome"), moeda("VALOR", "total", 30)};
        m.rodape = tr8("Total:");
        break;
    case 13:
        m.titulo = tr8("COMISSÃO DE VENDAS");
        m.subtitulos = {per};
        m.colunas = {Coluna("VENDEDOR", "nome_vendedor"), moeda("TOTAL VENDAS", "total_vendas", 35),
                     moeda("TOTAL COMISSÃO", "total_comissao", 35)};
        m.rodape = tr8("TOTAL:");
        break;
    case 14:
        m.titulo = tr8("COMISSÃO DE VENDAS DETALHADO");
        m.subtitulos = {per};
        m.grupo = QStringLiteral("id_vendedor");
        m.cabecalhoGrupo = tr8("VENDEDOR: [nome_vendedor]");
        m.rodapeGrupo = tr8("TOTAL:");
        m.rodape = tr8("TOTAL FINAL:");
        m.colunas = {Coluna("VENDA", "numero_venda", 18), Coluna("DATA", "data_venda", 30), Coluna("CLIENTE", "nome_cliente"),
                     moeda("VALOR", "total_venda", 28), moeda("COMISSÃO", "total_comissao", 28)};
        break;
    case 15: case 16:
        m.titulo = tr8("RELATÓRIO DE NOTA FISCAL DE SAÍDA");
        // Repeats the rule of sqlNFe: a CFOP of "0" means no filter and is shown as blank.
        m.subtitulos = {tr8("SITUAÇÃO: ") + (indice == 16 ? tr8("Canceladas") : tr8("Autorizadas")),
                        tr8("CFOP: ") + (f.cfop.trimmed() == QLatin1String("0") ? QString() : f.cfop.trimmed()), per};
        m.colunas = {Coluna("NÚMERO", "numero", 18), Coluna("EMISSÃO", "data_emissao", 22), Coluna("SAÍDA", "data_saida", 22),
                     Coluna("DESTINATÁRIO", "nome_cliente"), Coluna("SÉRIE", "serie", 12), Coluna("CFOP", "cfop", 12),
                     Coluna("SIT", "situacao", 10), moeda("VALOR", "valor_total", 26)};
        m.rodape = tr8("TOTAL");
        m.contarTotal = true;
        break;
    case 17: case 18:
        m.titulo = tr8("PAGAMENTOS PARCIAIS");
        m.subtitulos = {per};
        m.pagina = plat::TPaginaRelatorio::A4(true);
        m.colunas = {Coluna("Venda", "numero_venda", 16), Coluna("Mesa/Comanda", "mesa_comanda", 34),
                     Coluna("Data Venda", "data_hora_venda", 32), Coluna("Data Movimento", "data_hora_movimento", 32),
                     Coluna("Responsável", "responsavel"), Coluna("Status", "situacao", 24),
                     moeda("Vlr. Venda", "valor_venda", 26, false), moeda("Valor Pgto.", "valor_movimento", 26)};
        m.rodape = tr8("Total");
        break;
    case 19:
        m.titulo = tr8("RESUMO FINANCEIRO");
        m.subtitulos = {per};
        // The balance is not totalled, because the last row of "ACUMULADO" already holds the sum
        // of all the daily balances.
        m.colunas = {texto("DATA", "[data_pagamento] [dia_semana]", 44), moeda("RECEITAS", "total_creceber", 26),
                     Coluna("%", "percent_creceber", 16, 2), moeda("DESPESAS", "total_cpagar", 26),
                     Coluna("%", "percent_cpagar", 16, 2), moeda("SALDO", "saldo", 26, false),
                     moeda("ACUMULADO", "acumulado", 0, false)};
        m.rodape = tr8("TOTAL");
        break;
    case 20:
        m.titulo = tr8("LISTA DE PRODUTOS");
        m.colunas = {Coluna("CÓDIGO", "cod_ref", 22), Coluna("DESCRIÇÃO", "descricao"), Coluna("CATEGORIA", "categoria", 34),
                     Coluna("UN", "unidade", 10), moeda("CUSTO", "preco_custo", 20, false),
                     moeda("VENDA", "preco_venda", 20, false), Coluna("LUCRO %", "margem_calc", 20, 2)};
        break;
    case 21:
        m.titulo = tr8("LISTAGEM DE SANGRIA E SUPRIMENTOS");
        m.subtitulos = {per};
        // The query sorts by the letter behind this label. Each letter has one label, so the
        // groups stay whole. No closing total is set, which keeps incoming and outgoing amounts
        // from being added together.
        m.grupo = QStringLiteral("desc_tipo_movimento");
        m.cabecalhoGrupo = QStringLiteral("[desc_tipo_movimento]");
        m.rodapeGrupo = tr8("Total:");
        m.colunas = {Coluna("DATA", "data", 32), Coluna("DESCRIÇÃO", "observacao"), moeda("VALOR", "valor", 26),
                     Coluna("TIPO DE MOVIMENTAÇÃO", "classif", 40)};
        break;
    case 22:
        m.titulo = tr8("LISTAGEM DE PAGAMENTOS");
        m.subtitulos = {tr8("DATA INICIAL: ") + f.inicio.toString(QStringLiteral("dd/MM/yyyy")),
                        tr8("DATA FINAL: ") + f.fim.toString(QStringLiteral("dd/MM/yyyy"))};
        m.colunas = {Coluna("FORMA DE PAGAMENTO", "desc_forma"), moeda("VALOR", "total_forma", 40)};
        m.rodape = tr8("TOTAL");
        break;
    case 25:
        m.titulo = tr8("RELATÓRIO DE CONTAS A PAGAR");
        m.subtitulos = {per};
        m.colunas = {Coluna("EMISSAO", "data", 30), Coluna("VENCIMENTO", "data_vencimento", 24), Coluna("NOTA", "nota", 18),
                     Coluna("FORNECEDOR", "nome_fornecedor"), Coluna("Parcela", "documento", 22), moeda("VALOR Á PAGAR", "valor", 28)};
        m.rodape = tr8("TOTAL: R$");
        // The date and time are fixed when the template is built, not when a page is printed; only
        // the page marks are left to be filled in later.
        m.paginas = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")) + QLatin1Char(' ')
            + QTime::currentTime().toString(QStringLiteral("HH:mm:ss")) + tr8("   Página [PAGINA] / [PAGINAS]");
        break;
    case 26:
        m.titulo = tr8("RELAÇÃO DE NOTA FISCAL DE COMPRA");
        m.subtitulos = {per};
        m.colunas = {Coluna("NÚMERO ", "numero", 18), Coluna("FORNECEDOR", "nome_fantasia"), Coluna("EMISSÃO", "data_emissao", 22),
                     Coluna("LANCTO", "data_entrada", 22), Coluna("SÉRIE", "serie", 12), Coluna("CFOP", "cfop", 12),
                     moeda("VALOR DA NOTA", "valor_total", 28)};
        m.rodape = tr8("TOTAL: R$");
        m.contarTotal = true;
        m.rotuloContagem = tr8("Quantidade de notas:");
        break;
    // Meant for 6 to 11, 23 and 24. Unlike SqlRelatorioVendas, this branch does not throw for an
    // unknown index, so the query step has to come first to reject it.
    default: {
        // A fiscal type given in the filter wins over the one derived from the index, as it does
        // when the query is bound, so the title names the type that was searched for.
        const QString tipo = f.tipoFiscal.isEmpty() ? TipoFiscalRelatorio(indice) : f.tipoFiscal.toUpper();
        const bool ecf = indice == 10 || indice == 11;
        const bool canc = EhRelatorioCancelados(indice);
        m.titulo = (ecf ? (canc ? tr8("RELATÓRIO DE CUPONS FISCAIS CANCELADOS (%1)") : tr8("RELATÓRIO DE CUPONS FISCAIS EMITIDOS (%1)"))
                        : (canc ? tr8("RELATÓRIO DE CFe CANCELADOS (%1)") : tr8("RELATÓRIO DE CFe EMITIDOS (%1)")))
                       .arg(tipo);
        m.subtitulos = {per};
        m.colunas = {Coluna("Nº CUPOM", "nro_cupom", 24), Coluna("CLIENTE", "nome_cliente"), Coluna("DT. EMISSÃO", "data_emissao", 34),
                     moeda("VALOR", "valor", 28)};
        m.rodape = tr8("TOTAL");
        break;
    }
    }
    return m;
}

// Replaces the placeholder in each row with the running sum of saldo: balances of 100, -30 and 50
// become 100, 70 and 120. The rows must already be in day order, which the query ensures.
void CalcularAcumulado(plat::TRelatorio& r)
{
    plat::Decimal acumulado;
    for (plat::TRegistroRelatorio& reg : r.registros) {
        acumulado = acumulado + plat::Decimal::deVariant(reg.valores.value(QStringLiteral("saldo")));
        reg.valores.insert(QStringLiteral("acumulado"), QVariant::fromValue(acumulado));
    }
}

// Expects q to be already executed with the SQL of the same index and filter. The rows come from
// q, while the filter serves only the titles and subtitles here.
plat::TRelatorio RelatorioVendas(int indice, const TFiltroRelatorioVendas& f, bool bobina, plat::Consulta& q)
{
    QVariantMap variaveis;
    // The supplier name is read before MontarRelatorio gets the query. One row is enough, since
    // the query is limited to a single id_fornecedor. With no rows there is nothing to read and
    // the variable stays unset.
    if (indice == 3 && !q.vazia())
        variaveis.insert(QStringLiteral("nome_fornecedor"), q.texto(QStringLiteral("nome_fantasia")));
    plat::TRelatorio r = MontarRelatorio(ModeloRelatorioVendas(indice, f, bobina), q, variaveis);
    // This must come after the rows have been copied into the report, because it changes those
    // copies and not the query.
    if (indice == 19)
        CalcularAcumulado(r);
    return r;
}

}  // namespace relatorios
