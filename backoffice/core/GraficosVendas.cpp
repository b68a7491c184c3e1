/*
 * Builds and runs the ranking queries behind the sales charts and words their values. A chart
 * number selects the SQL, but each query returns the same three columns, so a single loop turns
 * any of them into slices. The shared sale condition expects the sale table under the alias v, and
 * its parameters are bound in one place after the SQL is complete. Whether a value is money is
 * decided apart from the query, and the caller passes that on to the text functions.
 */
#include "GraficosVendas.h"

#include <Sql.h>

#include <QDateTime>

namespace relatorios {

namespace {

// No translation happens here: it only decodes a UTF-8 literal into a QString.
QString tr8(const char* s) { return QString::fromUtf8(s); }

// Closed sales of the company in the period that went through a cash register.
const char* kSelecao =
    " where v.emp_001 = :emp and v.sit_001 = 1 and v.ven_004 >= :dtini and v.ven_004 < :dtfim"
    " and exists (select 1 from caixaitem ci join caixa cx on cx.id_empresa = ci.id_empresa and cx.id_caixa = ci.id_caixa"
    " where ci.id_empresa = v.emp_001 and ci.id_venda = v.ven_001)";

// The placeholder :tipo exists only when a type is chosen; the binding in MontarConsultaGrafico
// repeats this test.
QString filtroTipo(const TFiltroGrafico& f)
{
    return f.tipoVenda.isEmpty() ? QString() : QStringLiteral(" and v.ven_024 = :tipo");
}

}  // namespace

// The position in this list is the chart number used by GraficoMonetario and the switch below, so
// reordering the names means changing both.
const QStringList& GraficosVendas()
{
    static const QStringList l{tr8("Produtos mais vendidos"), tr8("Produtos menos vendidos"), tr8("Clientes mais frequentes"),
                               tr8("Lucro de produtos vendidos"), tr8("Taxas e serviços")};
    return l;
}

bool GraficoMonetario(int grafico, bool porValor) { return grafico == 3 || porValor; }

// Only prepares the query; the caller opens it. An unknown number throws before q is touched.
void MontarConsultaGrafico(int grafico, const TFiltroGrafico& f, plat::Consulta& q)
{
    QString sql;
    const bool valor = GraficoMonetario(grafico, f.porValor);
    switch (grafico) {
    // These three share one query and differ in measure and direction. The inner joins mean a
    // product without a sale in the period is missing even from the least-sold chart. Names are
    // cut to 25 characters for display but grouped whole, so two that differ later stay separate.
    case 0: case 1: case 3: {
        QString medida;
        // Profit is the item's amount less unit costs times quantity: 100 - (20 + 5) × 3 = 25.
        // Without coalesce, one null cost would make the whole expression null and sum() would
        // leave the item out.
        if (grafico == 3)
            medida = QStringLiteral("sum(i.ite_005 - (coalesce(m.mat_012, 0.0) + coalesce(m.mat_006, 0.0)) * i.ite_002)");
        else
            medida = valor ? QStringLiteral("sum(i.ite_005)") : QStringLiteral("sum(i.ite_002)");
        sql = QStringLiteral("select m.mat_004, left(m.mat_003, 25) as descricao, ") + medida
            + QStringLiteral(" as qtdevenda from venda v"
                             " join vendaitem i on i.emp_001 = v.emp_001 and i.ven_001 = v.ven_001"
                             " join materiais m on m.emp_001 = i.emp_001 and m.mat_001 = i.mat_001")
            + tr8(kSelecao) + filtroTipo(f) + QStringLiteral(" and i.sit_001 not in (0, 1, 2, 3)"
                                                             " group by m.mat_004, m.mat_003 order by qtdevenda ")
            + (grafico == 1 ? QStringLiteral("asc") : QStringLiteral("desc")) + QStringLiteral(", m.mat_004");
        break;
    }
    case 2:
        sql = QStringLiteral("select ''::text as mat_004, left(c.cli_001 || ' ' || coalesce(c.cli_002, ''), 20) as descricao, ")
            + (valor ? QStringLiteral("sum(v.ven_009)") : QStringLiteral("count(*)::numeric(15,2)"))
            + QStringLiteral(" as qtdevenda from venda v join clientes c on c.emp_001 = v.emp_001 and c.cli_001 = v.cli_001")
            + tr8(kSelecao) + filtroTipo(f)
            + QStringLiteral(" group by c.cli_001, c.cli_002 order by qtdevenda desc, c.cli_001");
        break;
    case 4:
        // Grouped per deliverer and waiter first, then summed per name: one row per person.
        sql = QStringLiteral("with s as (select coalesce(ue.usu_002, ug.usu_002, '') as pessoa, count(*) as qtd,"
                             " sum(v.ven_008) as total from venda v"
                             " left join vendaitem i1 on i1.emp_001 = v.emp_001 and i1.ven_001 = v.ven_001 and i1.ite_001 = 1"
                             " left join usuarios ug on ug.usu_001 = i1.gar_001"
                             " left join usuarios ue on ue.usu_001 = v.id_entregador")
            + tr8(kSelecao) + filtroTipo(f)
            + QStringLiteral(" and v.ven_008 > 0 group by v.id_entregador, i1.gar_001, ue.usu_002, ug.usu_002)"
                             " select ''::text as mat_004, pessoa as descricao, ")
            + (valor ? QStringLiteral("sum(total)") : QStringLiteral("sum(qtd)::numeric(15,2)"))
            + QStringLiteral(" as qtdevenda from s group by pessoa order by qtdevenda desc, pessoa");
        break;
    default:
        throw plat::Erro(QStringLiteral("Gráfico desconhecido: %1").arg(grafico));
    }
    sql += QStringLiteral(" limit :n");
    q.fechar();
    q.definirSQL(sql);
    q.parametro(QStringLiteral("emp"), f.empresa);
    q.parametro(QStringLiteral("dtini"), QDateTime(f.inicio, QTime(0, 0)));
    // The upper bound is midnight after the last day and is exclusive, so a period ending on the
    // 31st includes a sale made at 23:59:59 that day.
    q.parametro(QStringLiteral("dtfim"), QDateTime(f.fim.addDays(1), QTime(0, 0)));
    if (!f.tipoVenda.isEmpty())
        q.parametro(QStringLiteral("tipo"), f.tipoVenda);
    q.parametro(QStringLiteral("n"), qMax(1, f.registros));
}

QList<TFatiaGrafico> DadosGrafico(int grafico, const TFiltroGrafico& f)
{
    plat::Consulta q;
    MontarConsultaGrafico(grafico, f, q);
    q.abrir();
    QList<TFatiaGrafico> r;
    for (; !q.fim(); q.proximo())
        r.append({q.texto(QStringLiteral("mat_004")), q.texto(QStringLiteral("descricao")),
                  q.decimal(QStringLiteral("qtdevenda"))});
    return r;
}

QString TextoValorGrafico(const plat::Decimal& valor, bool monetario)
{
    if (monetario)
        return QStringLiteral("R$ ") + valor.arredondado(2).paraTextoBrasil(2);
    // "0.###": up to three places, no trailing zeros, no thousands separator.
    QString t = valor.arredondado(3).paraTextoBrasil(3, false);
    // The comma test protects whole numbers: "100,000" shrinks to "100" and stops there, while
    // "2,500" becomes "2,5".
    while (t.contains(QLatin1Char(',')) && (t.endsWith(QLatin1Char('0')) || t.endsWith(QLatin1Char(','))))
        t.chop(1);
    return t;
}

QString TextoLegendaGrafico(const TFatiaGrafico& fatia, const plat::Decimal& total, bool porcentagem, bool monetario)
{
    if (!porcentagem)
        return fatia.descricao + QStringLiteral(" - ") + TextoValorGrafico(fatia.valor, monetario);
    // Multiplying by 100 before dividing keeps three places in the percentage itself: 1 of 3 gives
    // 33.333, where dividing first would leave 33.3. A zero total gives 0 instead of a division by
    // zero.
    const plat::Decimal parte = total.ehZero() ? plat::Decimal() : (fatia.valor * plat::Decimal(100)).dividido(total, 3);
    return fatia.descricao + QStringLiteral(" - ") + TextoValorGrafico(parte, false) + QStringLiteral(" %");
}

}  // namespace relatorios
