/*
 * Computes the figures of a cash register and turns them into printed texts, banded reports, a PDF
 * and payment-form totals. A light list of registers is loaded first, by period or by key;
 * selecting one of its rows then runs the heavy figures query for that register alone, and the
 * summary, the detailed text and the report headers read that second query. The row reports run a
 * statement of their own per report type, with parameters bound by name, and come back as maps
 * keyed by column name. The list's cursor, the selected index (-1 for none) and three one-shot
 * fields that steer the detailed printout are shared state, so a register has to be selected
 * before a text or report is built.
 */
#include "CaixaStatus.h"

#include <TiposVenda.h>

#include "ConfigArquivo.h"
#include "Projeto.h"
#include "Utilitarios.h"
#include "frmMenu.h"
#include "frmVisualizaRelatorioTexto.h"

#include <Abortar.h>
#include <Mensagens.h>
#include <Modal.h>
#include <VOZaTagProcessor.h>
#include <RelatorioPdf.h>
#include <RelatorioPreview.h>

#include <QFileInfo>
#include <QMap>
#include <algorithm>
#include <Formatos.h>

using plat::Consulta;
using plat::Decimal;
using plat::TAlinhamento;
using plat::TBanda;
using plat::TCelula;
using plat::TContextoRelatorio;
using plat::TRelatorio;

namespace {

const QString kAtencao = QStringLiteral("Atenção");
// Ends each line that the two printout texts add. The detailed printout's first line also carries
// a line break inside its literal, so a change here has to reach that literal too.
const QString kCrLf = QStringLiteral("\r\n");

// The money columns the list takes from the register row, nulls as 0.
const char* const kInformados[] = {"valor_informado_dinheiro",      "valor_informado_cartao",
                                   "valor_informado_cheque",        "valor_informado_outros",
                                   "valor_informado_mastercredito", "valor_informado_visacredito",
                                   "valor_informado_masterdebito",  "valor_informado_visadebito",
                                   "valor_informado_elocredito",    "valor_informado_elodebito",
                                   "valor_informado_diners",        "valor_informado_american",
                                   "valor_informado_hiper",         "valor_informado_amex"};

// Pairs the letter kept in ven_024 with the suffix of the columns computed for it: the row D /
// delivery yields total_delivery and qtde_vendas_delivery, the names the printouts read back.
struct TipoVenda {
    const char* tipo;
    const char* sufixo;
};
// A sale whose letter is not listed here enters no per-type total and no per-type count. A new row
// adds its columns to the query by itself, but the summary, the detailed printout and repCaixa
// each name their types on their own and need the new one added by hand.
const TipoVenda kTipos[] = {{"M", "mesa"}, {"D", "delivery"}, {"B", "balcao"}, {"C", "comanda"}, {"P", "pdv"}};

// Every figure of one register is computed from that register's own movements (the caixaitem key
// starts with the register) and the sales they name, so the list costs the same whatever the
// history holds.
QString SqlFiguras()
{
    // Builds the statement without any filter on the register. The text ends inside the from part,
    // after the last lateral join, so that SQLFiguras can append its where clause; anything added
    // at the end must leave room for that.
    QString s = QStringLiteral(
        "select c.id_empresa, c.id_caixa, c.data_abertura, c.data_fechamento, c.hora_abertura, c.hora_fechamento, "
        "       coalesce(c.valor_inicial, 0.00) as valor_inicial, c.terminal, ");
    // Each column keeps its own name after the coalesce, so the conference section finds
    // valor_informado_dinheiro and the others as numbers even when nothing was counted.
    for (const char* col : kInformados)
        s += QStringLiteral("coalesce(c.%1, 0.00) as %1, ").arg(QLatin1String(col));
    s += QStringLiteral(
        "       i.total_informado, u.usu_002 as nome_usuario, uf.usu_002 as nome_usuario_fechamento, "
        "       cast(fn_situacoes(c.id_situacao) as varchar(100)) as desc_status, "
        "       cast(c.observacao as varchar(200)) as observacao, ");
    // These names must match the aliases built in the movements lateral below. Both sides loop
    // over the same table, which keeps them in step; a name present on one side only makes the
    // database reject the statement.
    for (const TipoVenda& t : kTipos)
        s += QStringLiteral("m.total_%1, ").arg(QLatin1String(t.sufixo));
    for (const TipoVenda& t : kTipos)
        s += QStringLiteral("m.qtde_vendas_%1, ").arg(QLatin1String(t.sufixo));
    // The laterals i, m and s each give exactly one row, so the register stays a single row. The
    // counted total adds four columns only (cash, card, cheque, others); the per-brand columns
    // stay out of it. Counted amounts of 100, 50, 0 and 10 make 160, and against a balance of 165
    // diferenca is -5: negative means that less was counted than the balance.
    s += QStringLiteral(
        "       s.total_desconto_item, s.total_desconto_venda, s.total_desconto_item + s.total_desconto_venda as total_descontos, "
        "       s.nro_pessoas, s.nro_couvert_f, s.nro_couvert_m, s.acrescimo_venda, s.valor_couvert, "
        "       m.total_suprimento, m.total_retirada, m.total_outros_creditos, m.total_outros_debitos, m.total_estorno, "
        "       fn_saldo_caixa(c.id_caixa, c.id_empresa) as saldo, "
        "       i.total_informado - fn_saldo_caixa(c.id_caixa, c.id_empresa) as diferenca, "
        "       m.total_pagamento_dinheiro, m.total_pagamento_cheque, m.total_pagamento_credito, "
        "       m.total_pagamento_debito, m.total_pagamento_outra, m.total_pagamento_fiado "
        "  from caixa c "
        "  left join usuarios u on u.usu_001 = c.id_usuario "
        "  left join usuarios uf on uf.usu_001 = c.id_usuario_fechamento "
        " cross join lateral (select coalesce(c.valor_informado_dinheiro, 0.00) + coalesce(c.valor_informado_cartao, 0.00) "
        "                          + coalesce(c.valor_informado_cheque, 0.00) + coalesce(c.valor_informado_outros, 0.00) "
        "                            as total_informado) i "
        " cross join lateral ( "
        "   select ");
    // Sums only sale entries (movement E, class V) whose closing is in situation 1 and holds the
    // same closing item. The outer coalesce is needed because a sum over no rows is null, not 0.
    for (const TipoVenda& t : kTipos)
        s += QStringLiteral("coalesce(sum(x.valor) filter (where x.venda_fechada and x.ven_024 = '%1'), 0.00) as total_%2, ")
                 .arg(QLatin1String(t.tipo), QLatin1String(t.sufixo));
    // Counts sales, not movements: a table sale paid partly in cash and partly by card has two
    // entries but one id_venda, and counts as 1. The filter does not ask for the closing line that
    // the sums above require, so a count and a total can cover different entries.
    for (const TipoVenda& t : kTipos)
        s += QStringLiteral("count(distinct x.id_venda) filter (where x.entrada_venda and x.ven_024 = '%1') as qtde_vendas_%2, ")
                 .arg(QLatin1String(t.tipo), QLatin1String(t.sufixo));
    // The pagamento value nets each payment form: a sale entry adds, a reversal subtracts, a
    // prepaid entry is null and is skipped by the sum. An entry of 80.00 and a reversal of 30.00
    // in cash leave 50.00. The limit 1 on the closing lookup keeps one row per movement, item
    // discounts are summed per sale in a lateral of their own, and sales are picked with an in
    // test, so a sale with three items and two payments still adds its ven_007 once.
    s += QStringLiteral(
        "        coalesce(sum(x.valor) filter (where x.tipo_movimento = 'E' and x.classificacao = 'S'), 0.00) as total_suprimento, "
        "        coalesce(sum(x.valor) filter (where x.tipo_movimento = 'S' and x.classificacao = 'R'), 0.00) as total_retirada, "
        "        coalesce(sum(x.valor) filter (where x.tipo_movimento = 'E' and x.classificacao = 'C'), 0.00) as total_outros_creditos, "
        "        coalesce(sum(x.valor) filter (where x.tipo_movimento = 'S' and x.classificacao = 'D'), 0.00) as total_outros_debitos, "
        "        coalesce(sum(x.valor) filter (where x.tipo_movimento = 'S' and x.classificacao = 'E'), 0.00) as total_estorno, "
        "        coalesce(sum(x.pagamento) filter (where not x.fiado and x.sfi_codigo = 1), 0.00) as total_pagamento_dinheiro, "
        "        coalesce(sum(x.pagamento) filter (where not x.fiado and x.sfi_codigo = 2), 0.00) as total_pagamento_cheque, "
        "        coalesce(sum(x.pagamento) filter (where not x.fiado and x.sfi_codigo = 3), 0.00) as total_pagamento_credito, "
        "        coalesce(sum(x.pagamento) filter (where not x.fiado and x.sfi_codigo = 4), 0.00) as total_pagamento_debito, "
        "        coalesce(sum(x.pagamento) filter (where not x.fiado and x.sfi_codigo not in (1, 2, 3, 4)), 0.00) "
        "          as total_pagamento_outra, "
        "        coalesce(sum(x.pagamento) filter (where x.fiado and x.sfi_codigo not in (1, 2, 3, 4)), 0.00) "
        "          as total_pagamento_fiado "
        "     from (select ci.valor, ci.tipo_movimento, ci.classificacao, ci.id_venda, v.ven_024, "
        "                  (ci.tipo_movimento = 'E' and ci.classificacao = 'V') as entrada_venda, "
        "                  coalesce(f.b_fiado, false) as fiado, coalesce(f.sfi_codigo, 0) as sfi_codigo, "
        "                  case when coalesce(ci.antecipado, false) then null "
        "                       when ci.tipo_movimento = 'E' and ci.classificacao = 'V' then ci.valor "
        "                       when ci.tipo_movimento = 'S' and ci.classificacao = 'E' then -ci.valor end as pagamento, "
        "                  coalesce(fe.fechada, false) as venda_fechada "
        "             from caixaitem ci "
        "             left join venda v on v.emp_001 = ci.id_empresa and v.ven_001 = ci.id_venda "
        "             left join formapgto f on f.emp_001 = ci.id_empresa and f.for_001 = ci.id_formapgto "
        // Looked up once per entry (each sale type's sum reads it).
        "             left join lateral (select true as fechada from encerravenda e "
        "                                  join encerravendaitem ei on ei.emp_001 = e.emp_001 and ei.enc_001 = e.enc_001 "
        "                                 where e.emp_001 = ci.id_empresa and e.ven_001 = ci.id_venda and e.sit_001 = 1 "
        "                                   and ei.ite_001 = ci.item_encerravenda limit 1) fe "
        "                    on ci.tipo_movimento = 'E' and ci.classificacao = 'V' "
        "            where ci.id_empresa = c.id_empresa and ci.id_caixa = c.id_caixa) x) m "
        " cross join lateral ( "
        "   select coalesce(sum(d.desconto_item), 0.00) as total_desconto_item, "
        "          coalesce(sum(v.ven_007), 0.00) as total_desconto_venda, "
        "          coalesce(sum(v.nro_pessoas), 0) as nro_pessoas, "
        "          coalesce(sum(v.nro_couvert_f), 0) as nro_couvert_f, "
        "          coalesce(sum(v.nro_couvert_m), 0) as nro_couvert_m, "
        "          coalesce(sum(coalesce(v.ven_008, 0) - coalesce(v.valor_couvert_f, 0) - coalesce(v.valor_couvert_m, 0)), 0.00) "
        "            as acrescimo_venda, "
        "          coalesce(sum(coalesce(v.valor_couvert_f, 0) + coalesce(v.valor_couvert_m, 0)), 0.00) as valor_couvert "
        "     from venda v "
        "     cross join lateral (select coalesce(sum(vi.desconto), 0) as desconto_item from vendaitem vi "
        "                          where vi.emp_001 = v.emp_001 and vi.ven_001 = v.ven_001) d "
        "    where v.emp_001 = c.id_empresa and v.sit_001 = 1 "
        "      and v.ven_001 in (select ci.id_venda from caixaitem ci "
        "                         where ci.id_empresa = c.id_empresa and ci.id_caixa = c.id_caixa)) s ");
    return s;
}

// The sales with any movement in the register, as every report of it reads them.
const char* const kVendasCaixa =
    "with vc as (select distinct ci.id_venda from caixaitem ci "
    "             where ci.id_empresa = :emp and ci.id_caixa = :id_caixa and ci.id_venda is not null) ";

// The sale's type as the reports name it.
QString nomeTipoVenda()
{
    return tipovenda::SqlNome(QStringLiteral("v.ven_024"));
}

// Totals the sale entries of one register per payment form and sale type. The rows come ordered by
// form name before sale type, which AgruparFormas depends on. The subquery of the not in joins its
// sales, so it cannot yield a null id; a single null there would make the test reject every row.
QString SqlMovimentoFormaPag()
{
    return QStringLiteral(
               "select ci.id_caixa, f.for_002 as desc_forma, ci.tipo_movimento, ")
           + nomeTipoVenda()
           + QStringLiteral(
               " as tipo_venda, sum(ci.valor) as total_forma, u.usu_002 as nome_usuario, "
               "       cast(fn_situacoes(c.id_situacao) as varchar(100)) as desc_status, c.data_abertura, c.data_fechamento, "
               "       cast(c.observacao as varchar(200)) as observacao "
               "  from caixaitem ci "
               "  join caixa c on c.id_empresa = ci.id_empresa and c.id_caixa = ci.id_caixa "
               "  join venda v on v.emp_001 = ci.id_empresa and v.ven_001 = ci.id_venda and v.sit_001 = 1 "
               "  left join formapgto f on f.emp_001 = ci.id_empresa and f.for_001 = ci.id_formapgto "
               "  left join usuarios u on u.usu_001 = c.id_usuario "
               " where ci.id_empresa = :emp and ci.id_caixa = :id_caixa and ci.tipo_movimento = 'E' "
               "   and ci.id_venda not in (select ci2.id_venda from caixaitem ci2 "
               "                             join venda v2 on v2.emp_001 = ci2.id_empresa and v2.ven_001 = ci2.id_venda "
               "                            where ci2.id_empresa = :emp and ci2.id_caixa = :id_caixa and v2.sit_001 = 2) "
               " group by ci.id_caixa, f.for_002, ci.tipo_movimento, v.ven_024, u.usu_002, c.id_situacao, c.data_abertura, "
               "          c.data_fechamento, c.observacao "
               " order by ci.id_caixa, ci.tipo_movimento, f.for_002, 4, u.usu_002");
}

// Items sold (not pending, closed, cancelled or inactive) of the closed sales of the register,
// per product, with the category and the cost for the profit.
QString SqlProdutosVendidos()
{
    // The distinct in the shared prefix matters here: a sale with two payments would otherwise
    // bring its items twice. Profit is revenue minus unit cost times quantity: 10 units sold for
    // 50.00 with mat_012 plus mat_006 at 3.00 give 50 - 30 = 20. Order position 5 is the quantity,
    // so products come by quantity inside each category, and the detailed printout sorts them
    // again by value.
    return QString::fromLatin1(kVendasCaixa)
           + QStringLiteral(
               "select i.mat_001, coalesce(mat.mat_003, '') as desc_produto, coalesce(mat.cat_001, 0) as id_categoria, "
               "       coalesce(cat.cat_002, '') as desc_categoria, sum(i.ite_002) as qtde, "
               "       sum(coalesce(i.ite_005, 0)) as valor_total_item, "
               "       sum(coalesce(i.ite_005, 0)) - (coalesce(mat.mat_012, 0) + coalesce(mat.mat_006, 0)) * sum(i.ite_002) "
               "         as lucro "
               "  from vc "
               "  join venda v on v.emp_001 = :emp and v.ven_001 = vc.id_venda and v.sit_001 = 1 "
               "  join vendaitem i on i.emp_001 = v.emp_001 and i.ven_001 = v.ven_001 and i.sit_001 not in (0, 1, 2, 3) "
               "  left join materiais mat on mat.emp_001 = i.emp_001 and mat.mat_001 = i.mat_001 "
               "  left join categoria cat on cat.emp_001 = mat.emp_001 and cat.cat_001 = mat.cat_001 "
               " group by i.mat_001, mat.mat_003, mat.cat_001, cat.cat_002, mat.mat_012, mat.mat_006 "
               " order by coalesce(cat.cat_002, ''), 5 desc, 2, 1");
}

// Takes its sales from two sources, unlike the shared prefix: those with a movement in the
// register and those opened in it. A cancelled item therefore shows even when its sale never
// received a payment. The union drops the sales found both ways, and the situation of the sale
// itself is not tested.
QString SqlProdutosCancelados()
{
    // The waiter, the user who cancelled and the reason are part of the grouping, so the same
    // product cancelled for two reasons gives two rows, while equal cancellations of 2 and 1 merge
    // into one row of 3. The mesa column is filled only for table sales; readers fall back to
    // venda_mesa when it is empty.
    return QStringLiteral(
               "with vc as (select ci.id_venda from caixaitem ci "
               "             where ci.id_empresa = :emp and ci.id_caixa = :id_caixa and ci.id_venda is not null "
               "            union "
               "            select v.ven_001 from venda v where v.emp_001 = :emp and v.id_caixa_abertura = :id_caixa) "
               "select v.ven_001 as id_venda, v.ven_029, v.ven_024, v.numero_cupom, v.ven_004 as data_abertura_venda, "
               "       case when v.ven_024 = 'M' then m.mes_002 end as mesa, ")
           + tipovenda::SqlNome(QStringLiteral("v.ven_024"), tipovenda::kNomeados, QStringLiteral("Outro"), true)
           + QStringLiteral(
               " as venda_mesa, "
               "       i.mat_001, coalesce(mat.mat_003, '') as desc_produto, i.gar_001, g.usu_002 as nome_usuario, "
               "       i.id_usuario_cancelamento, uc.usu_002 as nome_usuario_cancelamento, "
               "       coalesce(i.justificativa_cancelamento, '') as observacao_cancelamento, "
               "       sum(i.ite_002) as qtde, sum(coalesce(i.ite_005, 0)) as valor_total "
               "  from vc "
               "  join venda v on v.emp_001 = :emp and v.ven_001 = vc.id_venda "
               "  join vendaitem i on i.emp_001 = v.emp_001 and i.ven_001 = v.ven_001 and i.sit_001 = 2 "
               "  left join mesa m on m.emp_001 = v.emp_001 and m.mes_001 = v.ven_025 "
               "  left join materiais mat on mat.emp_001 = i.emp_001 and mat.mat_001 = i.mat_001 "
               "  left join usuarios g on g.usu_001 = i.gar_001 "
               "  left join usuarios uc on uc.usu_001 = i.id_usuario_cancelamento "
               " group by v.ven_001, v.ven_029, v.ven_024, v.numero_cupom, v.ven_004, m.mes_002, i.mat_001, mat.mat_003, "
               "          i.gar_001, g.usu_002, i.id_usuario_cancelamento, uc.usu_002, i.justificativa_cancelamento "
               " order by v.ven_029, v.ven_001, desc_produto, i.mat_001");
}

// Gives the statement of each report type. Every one takes :emp and :id_caixa, and only the
// delivery detail takes :b_taxaentrega as well. The column aliases are a contract: MontarRelatorio
// and TextoDetalhado look them up by name, so renaming one here means renaming it there.
QString SqlRelatorio(TRelatorioCaixa tipo)
{
    const QString vendas = QString::fromLatin1(kVendasCaixa);
    const QString nomeTipo = nomeTipoVenda();
    switch (tipo) {
    case TRelatorioCaixa::Retiradas:
        // Limited to classes R and D, which leaves out the other exits, such as sale reversals
        // (class E). The rows add up to total_retirada plus total_outros_debitos of the figures
        // query: 50.00 and 20.00 there mean 70.00 here.
        return QStringLiteral(
            "select ci.item, ci.data, ci.observacao as descricao, ci.valor, "
            "       case ci.classificacao when 'R' then 'Retirada/Sangria' else 'Outro Débito' end as tipo "
            "  from caixaitem ci where ci.id_empresa = :emp and ci.id_caixa = :id_caixa "
            "   and ci.tipo_movimento = 'S' and ci.classificacao in ('R', 'D') order by ci.item");
    case TRelatorioCaixa::Suprimentos:
        // The mirror of the withdrawals: entries of classes S and C, with the sale entries (class
        // V) left out, adding up to total_suprimento plus total_outros_creditos.
        return QStringLiteral(
            "select ci.item, ci.data, ci.observacao as descricao, ci.valor, "
            "       case ci.classificacao when 'S' then 'Suprimento' else 'Outro Crédito' end as tipo "
            "  from caixaitem ci where ci.id_empresa = :emp and ci.id_caixa = :id_caixa "
            "   and ci.tipo_movimento = 'E' and ci.classificacao in ('S', 'C') order by ci.item");
    case TRelatorioCaixa::AcrescimosVendasPorUsuario:
        // The surcharge ven_008 includes the couvert, so the charge is what remains after taking
        // it off, and the sale's value is its total without that charge. With ven_008 30, couvert
        // of 10 and 5 and ven_009 130, taxa is 15 and total_venda 115. The charge is credited to
        // the delivery person or, without one, to the waiter of the sale's first item.
        return vendas
               + QStringLiteral(
                   ", s as (select v.ven_024, ") + nomeTipo
               + QStringLiteral(
                   " as tipo_venda, "
                   "       coalesce(v.ven_008, 0) - coalesce(v.valor_couvert_f, 0) - coalesce(v.valor_couvert_m, 0) as taxa, "
                   "       coalesce(v.ven_009, 0) - (coalesce(v.ven_008, 0) - coalesce(v.valor_couvert_f, 0) "
                   "         - coalesce(v.valor_couvert_m, 0)) as total_venda, "
                   "       coalesce(v.id_entregador, (select i.gar_001 from vendaitem i where i.emp_001 = v.emp_001 "
                   "                                  and i.ven_001 = v.ven_001 order by i.ite_001 limit 1)) as id_pessoa "
                   "  from vc join venda v on v.emp_001 = :emp and v.ven_001 = vc.id_venda "
                   " where v.sit_001 = 1 and v.ven_008 > 0) "
                   "select s.id_pessoa, coalesce(u.usu_002, '') as nome_pessoa, s.tipo_venda, count(*) as qtde, "
                   "       sum(s.taxa) as taxa, sum(s.total_venda) as total_venda "
                   "  from s left join usuarios u on u.usu_001 = s.id_pessoa "
                   " group by s.id_pessoa, u.usu_002, s.ven_024, s.tipo_venda "
                   " order by coalesce(u.usu_002, ''), s.id_pessoa, s.ven_024");
    case TRelatorioCaixa::DetalhamentoVendaDelivery:
        // The flag passed as opcao selects one half of the deliveries: true for those with
        // b_taxa_entrega set, false for the rest, with null counted as false. The pick-up column
        // is the inverse of the same flag. Empty phones and address parts become null so that
        // concat_ws skips them together with their separator.
        return vendas
               + QStringLiteral(
                   "select v.ven_001 as id_venda, v.ven_029, v.dat_001_1, coalesce(cl.cli_002, '') as cliente, "
                   "       concat_ws(' / ', nullif(cl.cli_012, ''), nullif(cl.cli_013, '')) as telefones, "
                   "       concat_ws(', ', nullif(cl.cep_004, ''), nullif(cl.cli_008, ''), nullif(cl.cli_009, ''), "
                   "                 nullif(cl.cep_003, ''), nullif(cl.cidade_desc, '')) as endereco, "
                   "       case when coalesce(v.b_taxa_entrega, false) then 'Não' else 'Sim' end as retirada_balcao, "
                   "       coalesce(v.ven_009, 0) as total_venda "
                   "  from vc join venda v on v.emp_001 = :emp and v.ven_001 = vc.id_venda "
                   "  left join clientes cl on cl.emp_001 = v.emp_001 and cl.cli_001 = v.cli_001 "
                   " where v.sit_001 = 1 and v.ven_024 = 'D' and coalesce(v.b_taxa_entrega, false) = :b_taxaentrega "
                   " order by coalesce(v.ven_009, 0), v.ven_001");
    case TRelatorioCaixa::AcrescimosVendasCouvert:
        // The test on ven_008 works for the couvert too, since the couvert is part of that
        // surcharge. Grouping and ordering go by the stored letter, while the shown name comes
        // from the expression.
        return vendas
               + QStringLiteral("select ") + nomeTipo
               + QStringLiteral(
                   " as tipo_venda, sum(coalesce(v.valor_couvert_f, 0) + coalesce(v.valor_couvert_m, 0)) as couvert "
                   "  from vc join venda v on v.emp_001 = :emp and v.ven_001 = vc.id_venda "
                   " where v.sit_001 = 1 and v.ven_008 > 0 group by v.ven_024 order by v.ven_024");
    case TRelatorioCaixa::ProdutosCancelados:
        return SqlProdutosCancelados();
    // Both reports share one set of rows; they differ only in the columns MontarRelatorio shows,
    // the sold value in one and lucro in the other.
    case TRelatorioCaixa::ProdutosVendidos:
    case TRelatorioCaixa::ProdutosVendidosLucro:
        return SqlProdutosVendidos();
    case TRelatorioCaixa::DescontoItens:
        // One row per discounted item, with no grouping, in order of sale and item: a product
        // discounted in two sales appears twice.
        return vendas
               + QStringLiteral(
                   "select i.mat_001, coalesce(mat.mat_003, '') as desc_produto, i.ite_003, i.desconto "
                   "  from vc join venda v on v.emp_001 = :emp and v.ven_001 = vc.id_venda and v.sit_001 = 1 "
                   "  join vendaitem i on i.emp_001 = v.emp_001 and i.ven_001 = v.ven_001 and i.desconto > 0 "
                   "  left join materiais mat on mat.emp_001 = i.emp_001 and mat.mat_001 = i.mat_001 "
                   " order by v.ven_001, i.ite_001");
    case TRelatorioCaixa::DescontoVendas:
        // The sale's value is rebuilt as it was before the discount by adding ven_007 back: a
        // total of 90.00 with a discount of 10.00 shows 100.00 and 10.00. The label joins the
        // number ven_029 with the table, tab or sale type; the coalesces are needed because
        // joining a null would blank the whole label.
        return vendas
               + QStringLiteral(
                   "select v.ven_001 as id_venda, coalesce(v.ven_029, 0) || ' - ' || case v.ven_024 "
                   "         when 'M' then coalesce(m.mes_002, '') when 'B' then 'Balcão' "
                   "         when 'C' then 'Comanda ' || coalesce(v.ven_026, 0) when 'D' then 'Delivery' "
                   "         when 'P' then 'PDV' else 'Outro' end as tipo_venda, "
                   "       coalesce(v.ven_009, 0) + coalesce(v.ven_007, 0) as valor_venda, v.ven_007 as valor_desconto, "
                   "       v.cli_001, coalesce(cl.cli_002, '') as nome_cliente "
                   "  from vc join venda v on v.emp_001 = :emp and v.ven_001 = vc.id_venda "
                   "  left join mesa m on m.emp_001 = v.emp_001 and m.mes_001 = v.ven_025 "
                   "  left join clientes cl on cl.emp_001 = v.emp_001 and cl.cli_001 = v.cli_001 "
                   " where v.sit_001 = 1 and v.ven_007 > 0 order by v.ven_029, v.ven_001");
    case TRelatorioCaixa::ProdutosDevolvidos:
        // Chosen by the register in which the return was made, not the one that sold the item. The
        // value is the returned share of the item's total, rounded per return: 1 unit back out of
        // 3 that cost 10.00 gives 3.33. The nullif turns an item quantity of 0 into a null value,
        // which the sum skips, instead of a division error.
        return QStringLiteral(
            "select d.id_venda, v.ven_029, v.numero_cupom, coalesce(u.usu_002, '') as responsavel, i.mat_001, "
            "       coalesce(mat.mat_003, '') as desc_produto, sum(d.quantidade) as qtde, "
            "       sum(round(d.quantidade * coalesce(i.ite_005, 0) / nullif(i.ite_002, 0), 2)) as valor_total "
            "  from devolucaoitem d "
            "  join vendaitem i on i.emp_001 = d.id_empresa and i.ven_001 = d.id_venda and i.ite_001 = d.id_vendaitem "
            "  left join venda v on v.emp_001 = d.id_empresa and v.ven_001 = d.id_venda "
            "  left join materiais mat on mat.emp_001 = i.emp_001 and mat.mat_001 = i.mat_001 "
            "  left join usuarios u on u.usu_001 = d.id_usuario "
            " where d.id_empresa = :emp and d.id_caixa = :id_caixa "
            " group by d.id_venda, v.ven_029, v.numero_cupom, u.usu_002, i.mat_001, mat.mat_003 "
            " order by d.id_venda, u.usu_002, desc_produto");
    case TRelatorioCaixa::MovimentoFormaPag:
        return SqlMovimentoFormaPag();
    case TRelatorioCaixa::AcrescimosVendas:
        // Same deduction as in the per-user report, summed per sale type. A sale whose surcharge
        // is couvert alone passes the filter and adds 0: ven_008 15 less couvert 15.
        return vendas
               + QStringLiteral("select ") + nomeTipo
               + QStringLiteral(
                   " as tipo_venda, sum(coalesce(v.ven_008, 0) - coalesce(v.valor_couvert_f, 0) - coalesce(v.valor_couvert_m, 0)) "
                   "         as taxa "
                   "  from vc join venda v on v.emp_001 = :emp and v.ven_001 = vc.id_venda "
                   " where v.sit_001 = 1 and v.ven_008 > 0 group by v.ven_024 order by v.ven_024");
    case TRelatorioCaixa::VendasCFe:
        // A sale is listed when its ven_038 is filled, one row per sale, ordered by coupon number.
        return vendas
               + QStringLiteral("select ") + nomeTipo
               + QStringLiteral(
                   " as tipo_venda, v.numero_cupom, coalesce(v.ven_009, 0) as valor_venda "
                   "  from vc join venda v on v.emp_001 = :emp and v.ven_001 = vc.id_venda "
                   " where v.sit_001 = 1 and v.ven_038 is not null order by v.numero_cupom, v.ven_001");
    case TRelatorioCaixa::VendasFiado:
        // An entry without a sale is kept on purpose by the coalesce to 0: a null compared with
        // not in gives null whenever the list has rows, and the entry would vanish from the
        // report. Entries of sales in situation 2 are left out. The credit condition sits in an
        // inner join, so other payment forms drop out there.
        return QStringLiteral(
                   "select coalesce(cl.cli_002, '') as cliente, coalesce(v.ven_029, 0) || ' - ' || ")
               + nomeTipo
               + QStringLiteral(
                   " as tipo_venda, ci.valor "
                   "  from caixaitem ci "
                   "  join formapgto f on f.emp_001 = ci.id_empresa and f.for_001 = ci.id_formapgto and f.b_fiado "
                   "  left join venda v on v.emp_001 = ci.id_empresa and v.ven_001 = ci.id_venda "
                   "  left join clientes cl on cl.emp_001 = v.emp_001 and cl.cli_001 = v.cli_001 "
                   " where ci.id_empresa = :emp and ci.id_caixa = :id_caixa and ci.tipo_movimento = 'E' "
                   "   and coalesce(ci.id_venda, 0) not in (select ci2.id_venda from caixaitem ci2 "
                   "          join venda v2 on v2.emp_001 = ci2.id_empresa and v2.ven_001 = ci2.id_venda "
                   "         where ci2.id_empresa = :emp and ci2.id_caixa = :id_caixa and v2.sit_001 = 2) "
                   " order by ci.item");
    }
    // Reached only by a type without a case above; the caller then receives an empty statement.
    return {};
}

// The delivery detail's lines: per sale, product and unit price.
const char* const kItensDelivery =
    "with vc as (select distinct ci.id_venda from caixaitem ci "
    "             where ci.id_empresa = :emp and ci.id_caixa = :id_caixa and ci.id_venda is not null) "
    "select i.ven_001 as id_venda, i.mat_001, coalesce(mat.mat_003, '') as desc_produto, sum(i.ite_002) as qtde, "
    "       i.ite_003, sum(coalesce(i.ite_005, 0)) as valor_total "
    "  from vc join venda v on v.emp_001 = :emp and v.ven_001 = vc.id_venda "
    "  join vendaitem i on i.emp_001 = v.emp_001 and i.ven_001 = v.ven_001 and i.sit_001 not in (0, 1, 2, 3) "
    "  left join materiais mat on mat.emp_001 = i.emp_001 and mat.mat_001 = i.mat_001 "
    " where v.sit_001 = 1 and v.ven_024 = 'D' and coalesce(v.b_taxa_entrega, false) = :b_taxaentrega "
    " group by i.ven_001, i.mat_001, mat.mat_003, i.ite_003 order by i.ven_001, min(i.ite_001)";

// Copies the result into maps so that the rows outlive the query, which is a local of its callers.
// Columns are keyed by name, so two columns of the same name in one statement would leave only the
// later one.
QList<QVariantMap> Linhas(Consulta& q)
{
    QList<QVariantMap> r;
    for (q.primeiro(); !q.fim(); q.proximo()) {
        QVariantMap m;
        for (int i = 0; i < q.campos(); ++i)
            m.insert(q.nomeCampo(i), q.valor(i));
        r.append(m);
    }
    return r;
}

// Binds just the parameters the statement really has, which lets one call serve statements with
// and without :b_taxaentrega. The comparison is done in lower case, but the name is handed back as
// the query spelled it. A parameter with another name is left unbound, so a new one needs a branch
// here.
void LigarParametros(Consulta& q, int id_caixa, int id_empresa, bool opcao)
{
    for (const QString& p : q.parametros()) {
        const QString n = p.toLower();
        if (n == QLatin1String("id_caixa"))
            q.parametro(p, id_caixa);
        else if (n == QLatin1String("emp"))
            q.parametro(p, id_empresa);
        else if (n == QLatin1String("b_taxaentrega"))
            q.parametro(p, opcao);
    }
}

// ---- text of the printouts ----


QString Numero(const Decimal& v)
{
    return v.arredondado(2).paraTextoBrasil(2, false);
}

Decimal Dec(const QVariant& v)
{
    return plat::VariantDecimal(v);
}

// Fields of the printouts: texts are cut to their field, numbers keep every character.
// The texts of the registers (forms of payment, categories, products, users, reasons) in the POS
// report print as written.
QString Esq(const QString& texto, int largura)
{
    // The text is cut and padded before it goes through TextoLivre, so the width is counted on the
    // characters as stored, not on what that call may return.
    return TextoLivre(AlinharTexto(texto, QStringLiteral("E"), largura));
}
QString NumEsq(const QString& numero, int largura)
{
    return AlinharNumero(numero, QStringLiteral("E"), largura);
}
QString NumDir(const QString& numero, int largura)
{
    return AlinharNumero(numero, QStringLiteral("D"), largura);
}

const QString kHifens = QString(42, QLatin1Char('-'));

// The share of a part in a whole, in percent (0 for a whole of 0).
Decimal Percentual(const Decimal& parte, const Decimal& todo)
{
    if (todo.ehZero())
        return Decimal();
    // Multiplied by 100 before dividing, because the division keeps two places: 1 of 3 gives 100 /
    // 3 = 33.33, while dividing first would give 0.33 and then 33.00.
    return (parte * Decimal(100)).dividido(todo, 2);
}

// Average value per sale, to two places: 100.00 over 3 sales is 33.33. A sale type without sales
// gives 0 rather than a division by zero.
Decimal Media(const Decimal& total, long long quantidade)
{
    if (quantidade == 0)
        return Decimal();
    return total.dividido(Decimal(quantidade), 2);
}

// Consecutive rows of one payment form make one group (the rows come ordered by payment form).
struct GrupoForma {
    QString forma;
    Decimal valor;
};

QList<GrupoForma> AgruparFormas(const QList<caixa::TTotalFormaPagamento>& totais)
{
    QList<GrupoForma> r;
    for (const caixa::TTotalFormaPagamento& t : totais) {
        // Compares with the last group only, so rows that are not ordered by form would open a
        // second group for the same name. Cash at tables 60, cash at the counter 40 and card 25
        // become cash 100 and card 25.
        if (r.isEmpty() || r.last().forma != t.forma)
            r.append({t.forma, Decimal()});
        r.last().valor += t.valor;
    }
    // A register without payments still gets one nameless group of 0, so the printout keeps its
    // payment line. A caller that must recognise this case has to test the list of totals, since
    // the list of groups is not empty.
    if (r.isEmpty())
        r.append({QString(), Decimal()});
    return r;
}

}  // namespace

// Both queries run on the one connection chosen here. Members are initialised in the order of
// their declaration, so m_conexao has to stay declared ahead of the two queries that take it.
TCaixaStatus::TCaixaStatus(QWidget* owner, plat::Conexao* conexao)
    : m_owner(owner), m_conexao(plat::Conexao::ouPrincipal(conexao)), m_caixa(m_conexao), m_figuras(m_conexao)
{
    const QString arquivo = TfrmMenu::ArquivoImpressora(QStringLiteral("CAIXA"));
    // Read only if the printer's file exists; otherwise the width stays at its initial value. The
    // summary uses this width whenever its caller gives none.
    if (QFileInfo::exists(arquivo))
        numero_colunas_impressora = LerConfigInteiro(QStringLiteral("COLUNAS"), arquivo, 48);
    // The configuration path comes from the main form, which may not exist when the engine is
    // created on its own. Then sCamImpCaixa stays as it was.
    if (frmMenu)
        sCamImpCaixa = LerConfigTexto(QStringLiteral("CAMIMPCAIXA"), frmMenu->arquivoCFG());
}

TCaixaStatus::~TCaixaStatus() = default;

// Lists registers without computing any figure, either one register by its key or those opened in
// a period. The period form is ordered by opening time and then by number, so its last row is the
// latest register, the one FiltraCaixaData selects. The parameter names differ between the two
// forms, so the flag and the binding must agree.
QString TCaixaStatus::SQLLista(bool umCaixa)
{
    return QStringLiteral(
               "select c.id_empresa, c.id_caixa, c.data_abertura, c.data_fechamento, c.hora_abertura, c.hora_fechamento, "
               "       coalesce(c.valor_inicial, 0.00) as valor_inicial, c.terminal, u.usu_002 as nome_usuario, "
               "       uf.usu_002 as nome_usuario_fechamento, cast(fn_situacoes(c.id_situacao) as varchar(100)) as desc_status, "
               "       cast(c.observacao as varchar(200)) as observacao "
               "  from caixa c "
               "  left join usuarios u on u.usu_001 = c.id_usuario "
               "  left join usuarios uf on uf.usu_001 = c.id_usuario_fechamento ")
           + (umCaixa ? QStringLiteral(" where c.id_empresa = :id_empresa and c.id_caixa = :id_caixa")
                      : QStringLiteral(" where c.id_empresa = :id_empresa and c.data_abertura between :data1 and :data2 "
                                       " order by c.data_abertura, c.id_caixa"));
}

QString TCaixaStatus::SQLFiguras()
{
    return SqlFiguras() + QStringLiteral(" where c.id_empresa = :id_empresa and c.id_caixa = :id_caixa");
}

void TCaixaStatus::FiltraCaixaData(const QDate& inicial, const QDate& final, int id_empresa)
{
    m_caixa.fechar();
    m_caixa.definirSQL(SQLLista(false));
    m_caixa.parametro(QStringLiteral("data1"), QDateTime(inicial, QTime(0, 0)));
    // The upper bound is midnight after the last day, so that the whole last day counts: with a
    // final date of March 10 the bound is March 11 at 00:00, and a register opened on the 10th at
    // 23:50 is found.
    m_caixa.parametro(QStringLiteral("data2"), QDateTime(final.addDays(1), QTime(0, 0)));
    m_caixa.parametro(QStringLiteral("id_empresa"), id_empresa);
    m_caixa.abrir();
    m_figuras.fechar();
    // Cleared before selecting, because a refused selection leaves the index alone. On an empty
    // list the call below asks for row -1, is refused, and no index of the previous list survives.
    m_selecionado = -1;
    selecionar(m_caixa.quantidade() - 1);
}

// Replaces whatever list was loaded by a list of one register, and selects it. If the key matches
// nothing the list is empty, nothing is selected, and the getters answer with zero or an empty
// text.
void TCaixaStatus::AbrirCaixa(int id_caixa, int id_empresa)
{
    m_caixa.fechar();
    m_caixa.definirSQL(SQLLista(true));
    m_caixa.parametro(QStringLiteral("id_empresa"), id_empresa);
    m_caixa.parametro(QStringLiteral("id_caixa"), id_caixa);
    m_caixa.abrir();
    m_figuras.fechar();
    m_selecionado = -1;
    selecionar(0);
}

bool TCaixaStatus::selecionar(int linha)
{
    // A refused row changes nothing: the previous selection, the cursor and the open figures stay
    // as they are.
    if (!m_caixa.ativa() || linha < 0 || linha >= m_caixa.quantidade())
        return false;
    // The row is reached by walking from the first one: row 2 is the first plus two steps. The
    // cursor is left standing there, which abrirFiguras and MontarRelatorio both count on when
    // they read the register's key from the list.
    m_caixa.primeiro();
    for (int i = 0; i < linha; ++i)
        m_caixa.proximo();
    m_selecionado = linha;
    abrirFiguras();
    return true;
}

void TCaixaStatus::abrirFiguras()
{
    // Only the selected register's figures are computed: the list stays as cheap as the registers.
    m_figuras.fechar();
    m_figuras.definirSQL(SQLFiguras());
    // The key comes from the row under the list's cursor, so every caller has to place the cursor
    // first. Reopening the query also refreshes the figures, even when the same register is
    // selected again.
    m_figuras.parametro(QStringLiteral("id_empresa"), m_caixa.inteiro(QStringLiteral("id_empresa")));
    m_figuras.parametro(QStringLiteral("id_caixa"), m_caixa.inteiro(QStringLiteral("id_caixa")));
    m_figuras.abrir();
}

bool TCaixaStatus::posicionar(int id_caixa)
{
    if (!m_caixa.ativa())
        return false;
    int linha = 0;
    // The index advances together with the cursor, so on a match the cursor already stands on the
    // right row and only the figures have to be opened; selecionar and its second walk are not
    // needed.
    for (m_caixa.primeiro(); !m_caixa.fim(); m_caixa.proximo(), ++linha)
        if (m_caixa.inteiro(QStringLiteral("id_caixa")) == id_caixa) {
            m_selecionado = linha;
            abrirFiguras();
            return true;
        }
    // The failed search has run the cursor past the last row. Selecting the former row again puts
    // it back and reopens its figures; without a former selection the call is refused, and the
    // answer is false either way.
    selecionar(m_selecionado);
    return false;
}

Decimal TCaixaStatus::valor(const QString& coluna)
{
    // Without a selection the figures query is closed, so the getter answers 0 instead of reading
    // it; texto does the same with an empty string.
    if (m_selecionado < 0)
        return Decimal();
    return m_figuras.decimal(coluna);
}

QString TCaixaStatus::texto(const QString& coluna)
{
    if (m_selecionado < 0)
        return QString();
    return m_figuras.texto(coluna);
}

// ---- the summary ----

QString TCaixaStatus::TextoResumido(int colunas)
{
    // A positive argument overrides the printer's width, which lets a caller ask for the text in a
    // width of its own.
    const int C = colunas > 0 ? colunas : numero_colunas_impressora;
    if (m_selecionado < 0)
        return QString();
    Consulta& q = m_figuras;
    QString s;
    const auto linha = [&s](const QString& l) { s += l + kCrLf; };
    const auto campoTexto = [&](const QString& rotulo, const QString& valor) {
        // The value fills what the label leaves of the line, so all values end at the same right
        // edge: with 48 columns, STATUS takes 6 and its value gets 42. Names from the register are
        // cut to that room, then passed through TextoLivre.
        linha(rotulo + TextoLivre(AlinharTexto(valor, QStringLiteral("D"), C - int(rotulo.size()))));
    };
    const auto numero = [&](const QString& rotulo, const QString& valor) {
        // Figures and dates go through the number aligner, which keeps every character: a value
        // too long for the line makes it wider instead of losing digits.
        linha(rotulo + AlinharNumero(valor, QStringLiteral("D"), C - int(rotulo.size())));
    };
    const auto dinheiro = [&](const QString& rotulo, const char* coluna) {
        numero(rotulo, plat::ReaisTextoSemMilhar(q.decimal(QLatin1String(coluna))));
    };
    const auto contagem = [&](const QString& rotulo, const char* coluna) { numero(rotulo, q.texto(QLatin1String(coluna))); };
    const QString simples = QStringLiteral("</linha_simples>");
    // A register still open has no closing date. Its closing date and hour print as blank fields,
    // so the lines of the summary stay the same for open and closed registers.
    const bool fechado = !q.nulo(QStringLiteral("data_fechamento"));

    linha(QStringLiteral("</zera>") + AlinharTexto(QStringLiteral(" INFORMACÕES CAIXA "), QStringLiteral("C"), C, QStringLiteral("*")));
    linha(simples);
    campoTexto(QStringLiteral("STATUS"), q.texto(QStringLiteral("desc_status")));
    numero(QStringLiteral("DATA DE ABERTURA"), q.dataHora(QStringLiteral("data_abertura")).toString(QStringLiteral("dd/MM/yyyy")));
    numero(QStringLiteral("DATA DE FECHAMENTO"),
           fechado ? q.dataHora(QStringLiteral("data_fechamento")).toString(QStringLiteral("dd/MM/yyyy")) : QString());
    numero(QStringLiteral("HORA DE ABERTURA"), q.hora(QStringLiteral("hora_abertura")).toString(QStringLiteral("HH:mm")));
    numero(QStringLiteral("HORA DE FECHAMENTO"),
           fechado ? q.hora(QStringLiteral("hora_fechamento")).toString(QStringLiteral("HH:mm")) : QString());
    dinheiro(QStringLiteral("CAIXA INICIAL"), "valor_inicial");
    linha(simples);
    dinheiro(QStringLiteral("VENDAS MESA"), "total_mesa");
    dinheiro(QStringLiteral("VENDAS DELIVERY"), "total_delivery");
    dinheiro(QStringLiteral("VENDAS BALCÃO"), "total_balcao");
    dinheiro(QStringLiteral("VENDAS COMANDA"), "total_comanda");
    dinheiro(QStringLiteral("VENDAS PDV"), "total_pdv");
    linha(simples);
    dinheiro(QStringLiteral("TX. SERVIÇO / ENTREGA"), "acrescimo_venda");
    dinheiro(QStringLiteral("COUVERT ARTÍSTICO"), "valor_couvert");
    dinheiro(QStringLiteral("DESCONTOS"), "total_descontos");
    linha(simples);
    dinheiro(QStringLiteral("DINHEIRO"), "total_pagamento_dinheiro");
    dinheiro(QStringLiteral("CARTAO DÉBITO"), "total_pagamento_debito");
    dinheiro(QStringLiteral("CARTÃO CRÉDITO"), "total_pagamento_credito");
    dinheiro(QStringLiteral("CHEQUE"), "total_pagamento_cheque");
    dinheiro(QStringLiteral("CREDIÁRIO"), "total_pagamento_fiado");
    dinheiro(QStringLiteral("OUTRA FORMA"), "total_pagamento_outra");
    linha(simples);
    dinheiro(QStringLiteral("SUPRIMENTO"), "total_suprimento");
    dinheiro(QStringLiteral("RETIRADA"), "total_retirada");
    linha(simples);
    dinheiro(QStringLiteral("OUTROS DÉBITOS"), "total_outros_debitos");
    dinheiro(QStringLiteral("OUTROS CRÉDITOS"), "total_outros_creditos");
    dinheiro(QStringLiteral("ESTORNO DE VENDAS"), "total_estorno");
    linha(simples);
    dinheiro(QStringLiteral("SALDO ATUAL"), "saldo");
    dinheiro(QStringLiteral("SALDO INFORMADO"), "total_informado");
    dinheiro(QStringLiteral("DIFERENÇA"), "diferenca");
    linha(simples);
    contagem(QStringLiteral("QTD. VENDAS MESA"), "qtde_vendas_mesa");
    contagem(QStringLiteral("QTD. VENDAS DELIVERY"), "qtde_vendas_delivery");
    contagem(QStringLiteral("QTD. VENDAS BALCÃO"), "qtde_vendas_balcao");
    contagem(QStringLiteral("QTD. VENDAS COMANDA"), "qtde_vendas_comanda");
    contagem(QStringLiteral("QTD. VENDAS PDV"), "qtde_vendas_pdv");
    linha(simples);
    campoTexto(QStringLiteral("USUÁRIO"), q.texto(QStringLiteral("nome_usuario")));
    campoTexto(QStringLiteral("USUÁRIO FECH."), q.texto(QStringLiteral("nome_usuario_fechamento")));
    campoTexto(QStringLiteral("TERMINAL"), q.texto(QStringLiteral("terminal")));
    linha(simples);
    // The note comes last, and the cut tag closes the text. A new figure has to be added above
    // this line, or it would print after the cut.
    linha(TextoLivreLinhas(q.texto(QStringLiteral("observacao"))) + QStringLiteral("</linha_simples></corte_total>"));
    return s;
}

void TCaixaStatus::mostrarTexto(const QString& texto)
{
    TfrmVisualizaRelatorioTexto preview(m_owner, QStringLiteral("CAIXA"), texto);
    // The preview lives on the stack, so the call must block until it is closed; a preview that
    // returned at once would be destroyed while still on screen.
    plat::ExecModal(&preview);
}

void TCaixaStatus::ImprimeRelatorioResumidoCaixa()
{
    if (quantidade() == 0 || m_selecionado < 0) {
        plat::MostrarMensagem(kAtencao, QStringLiteral("Não existe caixa selecionado para imprimir!"), plat::Icone::Informacao);
        return;
    }
    mostrarTexto(TextoResumido());
}

// ---- the detailed printout ----

QString TCaixaStatus::TextoDetalhado()
{
    if (m_selecionado < 0)
        return QString();
    Consulta& q = m_figuras;
    // The one-shot fields, when set, name the register whose rows are queried below; otherwise the
    // selected one is used. The figures read through d come from the selected register in any
    // case, so both must name the same one. That is why ImprimeRelatorioDetalhadoCaixa positions
    // on AIDCaixa before asking for the text.
    const int id_caixa = AIDCaixa > 0 ? AIDCaixa : q.inteiro(QStringLiteral("id_caixa"));
    const int id_empresa = AEmpresa > 0 ? AEmpresa : q.inteiro(QStringLiteral("id_empresa"));
    const auto d = [&q](const char* coluna) { return q.decimal(QLatin1String(coluna)); };

    // The flags start as false, so a company without a row in empresas gets the plain form: no
    // product sections, no audit, and every payment form compared with its counted column.
    bool buscarValores = false, produtosVendidos = false, auditoria = false;
    {
        Consulta e(m_conexao);
        e.definirSQL(QStringLiteral("select b_buscar_valores_fechamento_caixa, b_produtos_vendidos, b_auditoria "
                                    "from empresas where emp_001 = :emp"));
        e.parametro(QStringLiteral("emp"), Projeto.iEmp);
        e.abrir();
        if (!e.vazia()) {
            buscarValores = e.logico(QStringLiteral("b_buscar_valores_fechamento_caixa"));
            produtosVendidos = e.logico(QStringLiteral("b_produtos_vendidos"));
            auditoria = e.logico(QStringLiteral("b_auditoria"));
        }
    }
    // Loaded even when the product sections are switched off, because the cash result further down
    // takes its products total from these rows.
    const QList<QVariantMap> produtos = LinhasRelatorio(TRelatorioCaixa::ProdutosVendidos, id_caixa, id_empresa);
    const QList<caixa::TTotalFormaPagamento> formas = TotaisFormaPagamento(id_caixa, id_empresa);
    const QList<QVariantMap> suprimentos = LinhasRelatorio(TRelatorioCaixa::Suprimentos, id_caixa, id_empresa);
    const QList<QVariantMap> retiradas = LinhasRelatorio(TRelatorioCaixa::Retiradas, id_caixa, id_empresa);
    Decimal troco;
    {
        Consulta t(m_conexao);
        t.definirSQL(QStringLiteral(
            " select coalesce(sum(t.valor), 0.0) as total_troco from trocogarcom t  join venda v on v.ven_001 = t.id_venda "
            "and v.emp_001=t.id_empresa  where v.sit_001=1 and t.id_caixa=:id_caixa and t.id_empresa=:id_empresa"));
        t.parametro(QStringLiteral("id_caixa"), id_caixa);
        t.parametro(QStringLiteral("id_empresa"), Projeto.iEmp);
        t.abrir();
        // No test for an empty result is needed: a sum without grouping always returns one row,
        // and the coalesce makes it 0 when nothing matches.
        troco = t.decimal(QStringLiteral("total_troco"));
    }

    QString s;
    const auto linha = [&s](const QString& l) { s += l + kCrLf; };
    // The labels bring their own padding. In the cash result a label has 29 characters and the
    // amount 13, which fills the 42 of the line, so a reworded label must keep its length.
    const auto dinheiro = [&](const QString& rotulo, const Decimal& v) { linha(rotulo + NumDir(plat::ReaisTextoSemMilhar(v), 13)); };

    // 1. header
    const bool fechado = !q.nulo(QStringLiteral("data_fechamento"));
    QString dataFech, horaFech;
    if (fechado) {
        // A moment handed in by the caller wins over the stored columns, but only for a closed
        // register. An open one prints both fields blank, even if AData is set.
        if (AData.isValid()) {
            dataFech = AData.toString(QStringLiteral("dd/MM/yyyy"));
            horaFech = AData.toString(QStringLiteral("HH:mm"));
        } else {
            dataFech = q.dataHora(QStringLiteral("data_fechamento")).toString(QStringLiteral("dd/MM/yyyy"));
            horaFech = q.hora(QStringLiteral("hora_fechamento")).toString(QStringLiteral("HH:mm"));
        }
    }
    linha(QStringLiteral("</zera>************INFORMACOES CAIXA ************\r\nRESPONSAVEL CAIXA:")
          + Esq(q.texto(QStringLiteral("nome_usuario")), 22));
    linha(QStringLiteral("DATA ABERTURA:    ")
          + NumEsq(q.dataHora(QStringLiteral("data_abertura")).toString(QStringLiteral("dd/MM/yyyy")), 12) + QStringLiteral("HRS:")
          + NumEsq(q.hora(QStringLiteral("hora_abertura")).toString(QStringLiteral("HH:mm")), 6));
    linha(QStringLiteral("DATA FECHAMENTO:  ") + NumEsq(dataFech, 12) + QStringLiteral("HRS:") + NumEsq(horaFech, 5));
    linha(kHifens);

    // 2. cash result
    Decimal P;
    // P is the products total from the item rows. It serves three times: here in the result, as
    // the printed products line, and later as the whole that each product's percentage is taken
    // from.
    for (const QVariantMap& p : produtos)
        P += Dec(p.value(QStringLiteral("valor_total_item")));
    // Net revenue: charges, products and couvert less the discounts given on whole sales. With
    // charges 20, products 200, couvert 10 and discounts 15, F is 215.
    const Decimal F = d("acrescimo_venda") + P + d("valor_couvert") - d("total_desconto_venda");
    // Carries F on to the cash total: an opening amount of 100, F of 215, supplies of 50, no other
    // credits, withdrawals of 80 and other debits of 5 give 280. The last section prints the same
    // K again as the balance.
    const Decimal K = d("valor_inicial") + F + d("total_suprimento") + d("total_outros_creditos") - d("total_retirada")
                      - d("total_outros_debitos");
    linha(QStringLiteral("ENTRADAS(+)"));
    linha(kHifens);
    dinheiro(QStringLiteral("Produtos:                    "), P);
    dinheiro(QStringLiteral("Servicos:                    "), d("acrescimo_venda"));
    dinheiro(QStringLiteral("Couvert:                     "), d("valor_couvert"));
    dinheiro(QStringLiteral("Entradas:                    "), d("total_suprimento"));
    dinheiro(QStringLiteral("Pagamentos Conta:            "), d("total_outros_creditos"));
    dinheiro(QStringLiteral("Abertura:                    "), d("valor_inicial"));
    linha(kHifens);
    linha(QStringLiteral("SAIDAS(-)"));
    linha(kHifens);
    dinheiro(QStringLiteral("Descontos:                   "), d("total_desconto_venda"));
    dinheiro(QStringLiteral("Saidas:                      "), d("total_retirada"));
    dinheiro(QStringLiteral("Outros Débitos:              "), d("total_outros_debitos"));
    dinheiro(QStringLiteral("Deixado Conta:               "), troco);
    linha(kHifens);
    linha(QStringLiteral("Resultado(=)"));
    linha(kHifens);
    dinheiro(QStringLiteral("Faturamento Liquido:         "), F);
    dinheiro(QStringLiteral("Total Caixa:                 "), K);
    linha(kHifens);
    linha(QStringLiteral(" "));
    linha(QStringLiteral("DESCRICAO                  VALOR     PERC."));
    linha(kHifens);
    dinheiro(QStringLiteral("Valor Abertura:    "), d("valor_inicial"));
    linha(QStringLiteral(" "));
    linha(QStringLiteral("VENDA LIQUIDA"));

    // 3. net sales by payment form
    const QList<GrupoForma> grupos = AgruparFormas(formas);
    // The groups are added up in a pass of their own, because each line's share needs the whole
    // first: 75 and 25 print as 75% and 25%. For the placeholder group S is 0, and Percentual
    // answers 0 instead of dividing.
    Decimal S;
    for (const GrupoForma& g : grupos)
        S += g.valor;
    for (const GrupoForma& g : grupos)
        linha(Esq(g.forma, 20) + NumDir(Numero(g.valor), 12) + NumDir(Numero(Percentual(g.valor, S)) + QStringLiteral("%"), 10));
    linha(QStringLiteral("                    ------------"));
    linha(QStringLiteral("TOTAL VENDA LIQUIDA: ") + NumDir(plat::ReaisTextoSemMilhar(S), 11));
    linha(QStringLiteral(" "));
    linha(kHifens);

    // 4. and 5. supplies and withdrawals
    const auto movimentos = [&](const QList<QVariantMap>& linhas, const QString& titulo, const QString& colunas,
                                const QString& total) {
        // Prints one kind of movement for both sections, so supplies and withdrawals keep the same
        // layout: date and amount on one line, the reason below, then a rule. The running sum
        // belongs to the call, so the two totals cannot mix.
        linha(titulo);
        linha(colunas);
        linha(kHifens);
        Decimal soma;
        for (const QVariantMap& m : linhas) {
            const Decimal v = Dec(m.value(QStringLiteral("valor")));
            soma += v;
            linha(NumEsq(plat::VariantDataHora(m.value(QStringLiteral("data"))).toString(QStringLiteral("dd/MM/yyyy HH:mm")), 27)
                  + NumDir(Numero(v), 13));
            linha(QStringLiteral("MOTIVO: ") + Esq(plat::VariantTexto(m.value(QStringLiteral("descricao"))), 28));
            linha(kHifens);
        }
        linha(total + NumEsq(plat::ReaisTextoSemMilhar(soma), 10));
    };
    // An empty section is left out with its heading and total, which keeps the slip short; the
    // same holds for the withdrawals below.
    if (!suprimentos.isEmpty()) {
        movimentos(suprimentos, QStringLiteral("-----------ENTRADA DE CAIXA---------------"),
                   QStringLiteral("DATA/HORA           MOTIVO           VALOR"), QStringLiteral("TOTAL ENTRADAS:  "));
        linha(QStringLiteral(" "));
    }
    if (!retiradas.isEmpty()) {
        movimentos(retiradas, QStringLiteral("------------------SAIDA DE CAIXA----------"),
                   QStringLiteral("DATA/HORA        MOTIVO              VALOR"), QStringLiteral("TOTAL SAIDAS:    "));
        linha(QStringLiteral(" ") + kHifens);
    }

    // 6. service types
    linha(QStringLiteral("-----------INFORMACOES ATENDIMENTOS-------"));
    linha(QStringLiteral("TIPO ATEND.      QTDE.  MEDIA        TOTAL"));
    linha(kHifens);
    // The suffixes must be those of kTipos, since the column names are put together from them.
    // Labels are padded to 13 characters, which with fields of 7, 9 and 13 makes the 42 of the
    // line.
    const struct {
        const char* rotulo;
        const char* sufixo;
    } atendimentos[] = {{"MESA         ", "mesa"},
                        {"DELIVERY     ", "delivery"},
                        {"BALCAO       ", "balcao"},
                        {"COMANDA      ", "comanda"},
                        {"PDV          ", "pdv"}};
    long long qtdeTotal = 0;
    Decimal valorTotal;
    for (const auto& a : atendimentos) {
        const QString sufixo = QLatin1String(a.sufixo);
        const long long qtde = q.inteiroLongo(QStringLiteral("qtde_vendas_") + sufixo);
        const Decimal total = q.decimal(QStringLiteral("total_") + sufixo);
        qtdeTotal += qtde;
        valorTotal += total;
        linha(QLatin1String(a.rotulo) + NumDir(QString::number(qtde), 7) + NumDir(Numero(Media(total, qtde)), 9)
              + NumDir(Numero(total), 13));
    }
    linha(kHifens);
    // The overall average is the total value over the total count, not the mean of the averages
    // above: 4 sales worth 100 and 1 worth 50 give 150 / 5 = 30, while averaging 25 and 50 would
    // give 37.50.
    linha(QStringLiteral("TOTAL:         ") + NumDir(QString::number(qtdeTotal), 5) + NumDir(Numero(Media(valorTotal, qtdeTotal)), 9)
          + NumDir(Numero(valorTotal), 13));
    linha(kHifens);
    dinheiro(QStringLiteral("TAXA DE SERVICO/ENTREGA:"), d("acrescimo_venda"));
    dinheiro(QStringLiteral("COUVERT:               "), d("valor_couvert"));
    linha(kHifens);

    // 7. products
    if (produtosVendidos) {
        linha(QStringLiteral("---- PRODUTOS VENDIDOS POR FATURAMENTO ---"));
        linha(QStringLiteral("PROD/SERV.            QTDE. VL.TOTAL PERC."));
        linha(kHifens);
        // The categories by description, each with its products by value.
        QList<QPair<QString, int>> categorias;
        for (const QVariantMap& p : produtos) {
            const QPair<QString, int> c{plat::VariantTexto(p.value(QStringLiteral("desc_categoria"))),
                                        plat::VariantInteiro(p.value(QStringLiteral("id_categoria")))};
            // Name and number together identify a category, so two categories with the same
            // description are kept apart.
            if (!categorias.contains(c))
                categorias.append(c);
        }
        // Pairs compare by description first and number second, which gives equal names a fixed
        // order. Products without a category carry number 0 and an empty description, so they come
        // ahead of the named ones.
        std::stable_sort(categorias.begin(), categorias.end());
        for (const auto& c : categorias) {
            QList<QVariantMap> daCategoria;
            for (const QVariantMap& p : produtos)
                if (plat::VariantInteiro(p.value(QStringLiteral("id_categoria"))) == c.second)
                    daCategoria.append(p);
            // The rows arrive by quantity, but this section ranks by value. The stable sort keeps
            // the quantity order between products of equal value.
            std::stable_sort(daCategoria.begin(), daCategoria.end(), [](const QVariantMap& a, const QVariantMap& b) {
                return Dec(a.value(QStringLiteral("valor_total_item"))) > Dec(b.value(QStringLiteral("valor_total_item")));
            });
            linha(QString());
            linha(Esq(c.first, 19));
            linha(kHifens);
            Decimal qtde, valor, perc;
            for (const QVariantMap& p : daCategoria) {
                const Decimal qp = Dec(p.value(QStringLiteral("qtde")));
                const Decimal vp = Dec(p.value(QStringLiteral("valor_total_item")));
                // With a products total of zero or less every line shows 100 instead of a computed
                // share. Otherwise a product worth 30 out of 120 shows 25%. The whole is the
                // register's P, not the category's value, so a category's percentages add up to
                // its share of all products.
                const Decimal pp = P.sinal() > 0 ? Percentual(vp, P) : Decimal(100);
                qtde += qp;
                valor += vp;
                // Adds the shares as already rounded, so the total can be a few hundredths off:
                // three equal products print 33.33 each and 99.99 together.
                perc += pp;
                linha(Esq(plat::VariantTexto(p.value(QStringLiteral("desc_produto"))), 19) + NumDir(Numero(qp), 8)
                      + NumDir(Numero(vp), 7) + NumDir(Numero(pp), 8));
            }
            linha(kHifens);
            // The label's 6 characters plus 21 equal the 19 + 8 of a product line, which puts the
            // totals exactly under their columns.
            linha(QStringLiteral("TOTAL ") + NumDir(Numero(qtde), 21) + NumDir(Numero(valor), 7) + NumDir(Numero(perc), 8));
        }
        linha(QStringLiteral(" "));
        linha(QStringLiteral("-----------VENDAS POR CATEGORIA-----------"));
        linha(QStringLiteral("CATEGORIA              QTE.    VALOR TOTAL"));
        linha(kHifens);
        Decimal qtdeGeral, valorGeral;
        // Goes over the products again, this time for one line per category. The general totals
        // are collected only here, and they cover the same product rows as P.
        for (const auto& c : categorias) {
            Decimal qtde, valor;
            for (const QVariantMap& p : produtos)
                if (plat::VariantInteiro(p.value(QStringLiteral("id_categoria"))) == c.second) {
                    qtde += Dec(p.value(QStringLiteral("qtde")));
                    valor += Dec(p.value(QStringLiteral("valor_total_item")));
                }
            qtdeGeral += qtde;
            valorGeral += valor;
            linha(Esq(c.first, 19) + NumDir(Numero(qtde), 7) + NumDir(Numero(valor), 16));
        }
        linha(QStringLiteral("                   ------- ---------------"));
        linha(QStringLiteral("TOTAL PRODUTOS:    ") + NumDir(Numero(qtdeGeral), 7) + NumDir(Numero(valorGeral), 16));
        linha(QStringLiteral(" "));
    }

    // 8. conference of recorded and counted amounts
    linha(QStringLiteral("---------VALORES DE CONFERENCIA-----------"));
    linha(QStringLiteral("FORMA PAG.    VL SIST.  VL. INFO  DIFEREN."));
    linha(kHifens);
    Decimal somaSistema, somaInformado, somaDiferenca;
    for (const GrupoForma& g : grupos) {
        // A copy, because the cash branch lowers it; the group's own value stays intact. The
        // totals at the end add this adjusted amount, so they agree with the lines printed above
        // them.
        Decimal sistema = g.valor;
        Decimal informado;
        const QString& nome = g.forma;
        // Finds the counted column by the exact form name. A credit form with a name of its own
        // falls through to the recorded amount, so its line shows a difference of 0 instead of the
        // whole value as missing.
        const auto exato = [&](std::initializer_list<std::pair<const char*, const char*>> nomes) {
            for (const auto& [n, coluna] : nomes)
                if (nome == QLatin1String(n))
                    return d(coluna);
            // A brand word without one of the exact names: no counted column, so nothing to compare.
            return sistema;
        };
        // Tested first because the placeholder has no name: it would otherwise fall to the last
        // branch and be set against the amount counted for other forms.
        if (formas.isEmpty()) {
            // The placeholder line of a register without payments compares nothing.
            informado = Decimal();
        } else if (buscarValores) {
            // With this setting only the form named exactly DINHEIRO is compared with what was
            // counted. Every other form repeats the recorded amount and shows no difference, and
            // withdrawals are not taken off the cash.
            informado = nome == QLatin1String("DINHEIRO") ? d("valor_informado_dinheiro") : sistema;
        } else if (nome.contains(QLatin1String("DINHEIRO"))) {
            informado = d("valor_informado_dinheiro");
            // Money withdrawn is no longer in the drawer, so it leaves the expected cash: 300
            // received less 80 withdrawn expects 220, and a count of 215 shows -5.
            sistema -= d("total_retirada");
        } else if (nome.contains(QLatin1String("CREDITO"))) {
            // The order of these tests decides. A name holding both CREDITO and HIPER is caught
            // here, finds no exact match and shows no difference; it never reaches the HIPER
            // branch. A more specific word therefore has to be tested ahead of a general one.
            informado = exato({{"MASTER CREDITO", "valor_informado_mastercredito"},
                               {"VISA CREDITO", "valor_informado_visacredito"},
                               {"ELO CREDITO", "valor_informado_elocredito"}});
        } else if (nome.contains(QLatin1String("DEBITO"))) {
            informado = exato({{"MASTER DEBITO", "valor_informado_masterdebito"},
                               {"VISA DEBITO", "valor_informado_visadebito"},
                               {"ELO DEBITO", "valor_informado_elodebito"}});
        } else if (nome.contains(QLatin1String("HIPER"))) {
            informado = exato({{"HIPER", "valor_informado_hiper"}});
        } else if (nome.contains(QLatin1String("DINERS"))) {
            informado = exato({{"DINERS", "valor_informado_diners"}});
        } else if (nome.contains(QLatin1String("AMERICAN"))) {
            informado = exato({{"AMERICAN", "valor_informado_american"}});
        } else if (nome.contains(QLatin1String("AMEX"))) {
            informado = exato({{"AMEX", "valor_informado_amex"}});
        } else if (nome.contains(QLatin1String("CHEQUE"))) {
            informado = d("valor_informado_cheque");
        } else {
            informado = d("valor_informado_outros");
        }
        // Counted less recorded: negative when money is missing, positive when there is more than
        // recorded.
        const Decimal diferenca = informado - sistema;
        somaSistema += sistema;
        somaInformado += informado;
        somaDiferenca += diferenca;
        linha(Esq(nome, 13) + NumDir(Numero(sistema), 9) + NumDir(Numero(informado), 10) + NumDir(Numero(diferenca), 10));
    }
    linha(QStringLiteral("             --------- --------- ---------"));
    linha(QStringLiteral("TOTAL GERAL  ") + NumDir(Numero(somaSistema), 9) + NumDir(Numero(somaInformado), 10)
          + NumDir(Numero(somaDiferenca), 10));
    linha(kHifens);
    const auto destaque = [&](const QString& rotulo, const Decimal& v) {
        // The opening tag sits inside the aligned field and uses 3 of its 13 characters, leaving
        // 10 for the amount; the closing tag is added outside the field.
        linha(rotulo + NumDir(QStringLiteral("<e>") + plat::ReaisTextoSemMilhar(v), 13) + QStringLiteral("</e>"));
        linha(kHifens);
    };
    destaque(QStringLiteral("<n>SALDO DO CAIXA</n>:   "), K);
    destaque(QStringLiteral("<n>SALDO INFORMADO:  </n>"), d("total_informado"));
    destaque(QStringLiteral("<n>DIFERENCA:        </n>"), d("diferenca"));
    // The paper is cut before the audit, so the cancelled items come out on a slip of their own.
    // Sections that belong to the closing slip go above this line.
    linha(QStringLiteral("</corte_total>"));

    // 9. audit
    if (auditoria) {
        // Queried only when the company asks for the audit, and printed only when something was
        // cancelled, so no slip comes out with headings alone.
        const QList<QVariantMap> cancelados = LinhasRelatorio(TRelatorioCaixa::ProdutosCancelados, id_caixa, id_empresa);
        if (!cancelados.isEmpty()) {
            linha(kHifens);
            linha(QStringLiteral("               AUDITORIA                  "));
            linha(kHifens);
            linha(QStringLiteral(" "));
            linha(QStringLiteral("-----------EXCLUSAO DE PRODUTOS-----------"));
            linha(QStringLiteral("ORIGEM     FUNC.             AUTORIZ.     "));
            linha(QStringLiteral("DATA/HORA PED.             DATA/HORA EXCL."));
            linha(QStringLiteral("PRODUTO            QTDE.             VALOR"));
            linha(QStringLiteral("MOTIVO                                    "));
            linha(kHifens);
            for (const QVariantMap& c : cancelados) {
                const QString mesa = plat::VariantTexto(c.value(QStringLiteral("mesa")));
                // Table sales show their table; the others have no mesa value and show the name of
                // their sale type instead.
                const QString origem = mesa.isEmpty() ? plat::VariantTexto(c.value(QStringLiteral("venda_mesa"))) : mesa;
                linha(Esq(origem, 11) + Esq(plat::VariantTexto(c.value(QStringLiteral("nome_usuario"))), 18)
                      + Esq(plat::VariantTexto(c.value(QStringLiteral("nome_usuario_cancelamento"))), 13));
                // No column records the moment of the exclusion: its field stays blank.
                linha(NumEsq(plat::VariantDataHora(c.value(QStringLiteral("data_abertura_venda")))
                                 .toString(QStringLiteral("dd/MM/yyyy HH:mm")),
                             21)
                      + Esq(QString(), 21));
                linha(Esq(plat::VariantTexto(c.value(QStringLiteral("desc_produto"))), 18)
                      + NumDir(Dec(c.value(QStringLiteral("qtde"))).arredondado(1).paraTextoBrasil(1, false), 6)
                      + NumDir(Numero(Dec(c.value(QStringLiteral("valor_total")))), 18));
                linha(QStringLiteral("MOTIVO: ") + Esq(plat::VariantTexto(c.value(QStringLiteral("observacao_cancelamento"))), 27));
                linha(kHifens);
            }
        }
    }
    return s;
}

void TCaixaStatus::ImprimeRelatorioDetalhadoCaixa()
{
    // The fields are meant for a single printout. Every way out below clears them, or the next
    // printout started from the screen would still use the number and closing time of this one.
    const auto zerar = [this] {
        AIDCaixa = 0;
        AEmpresa = 0;
        AData = QDateTime();
    };
    // Brings the figures query to the requested register before the text is built, since the row
    // queries and the figures must describe the same one.
    if (AIDCaixa > 0)
        posicionar(AIDCaixa);
    if (quantidade() == 0 || m_selecionado < 0) {
        zerar();
        plat::MostrarMensagem(kAtencao, QStringLiteral("Não existe caixa selecionado para imprimir!"), plat::Icone::Informacao);
        return;
    }
    QString texto;
    try {
        // Built apart from the preview so that a failing query clears the one-shot fields and
        // still reaches the caller as the original exception.
        texto = TextoDetalhado();
    } catch (...) {
        zerar();
        throw;
    }
    // Cleared before the preview opens, because the preview blocks until it is closed and the
    // fields have served their purpose once the text exists.
    zerar();
    mostrarTexto(texto);
}

// ---- payment-form totals ----

QList<caixa::TTotalFormaPagamento> TCaixaStatus::TotaisFormaPagamento(int id_caixa, int id_empresa)
{
    QList<caixa::TTotalFormaPagamento> r;
    // Needs no selected register: it queries by the numbers given and leaves the list and its
    // figures untouched. The order of the rows is kept, as AgruparFormas needs equal forms side by
    // side.
    for (const QVariantMap& m : LinhasRelatorio(TRelatorioCaixa::MovimentoFormaPag, id_caixa, id_empresa))
        r.append({plat::VariantTexto(m.value(QStringLiteral("desc_forma"))), plat::VariantTexto(m.value(QStringLiteral("tipo_movimento"))),
                  plat::VariantTexto(m.value(QStringLiteral("tipo_venda"))), Dec(m.value(QStringLiteral("total_forma")))});
    return r;
}

QList<QVariantMap> TCaixaStatus::LinhasRelatorio(TRelatorioCaixa tipo, int id_caixa, int id_empresa, bool opcao)
{
    // A query of its own per call, so the list's cursor and the open figures are not disturbed
    // while a printout is being put together. The option reaches the database only where the
    // statement has a parameter for it.
    Consulta q(m_conexao);
    q.definirSQL(SqlRelatorio(tipo));
    LigarParametros(q, id_caixa, id_empresa, opcao);
    q.abrir();
    return Linhas(q);
}

// ---- the closing's engine ----

void TCaixaStatus::ExportarResumoPdf(int id_caixa, int id_empresa, const QString& arquivo)
{
    // Must come first, since repCaixa takes no register and reads the selected one. It also
    // replaces the loaded list, so the summary holds the figures as they are at this moment.
    AbrirCaixa(id_caixa, id_empresa);
    plat::SalvarRelatorioPdf(repCaixa(), arquivo);
}

void TCaixaStatus::ImprimirDetalhado(const QDateTime& data, int id_caixa, int id_empresa)
{
    // A register already in the list is only selected, which keeps the list as loaded; its figures
    // are read anew, so a closing recorded meanwhile is seen. The list is replaced only when the
    // register is not in it.
    if (!posicionar(id_caixa))
        AbrirCaixa(id_caixa, id_empresa);
    // Set after the positioning and used up by the call below, which clears all three when it
    // ends.
    AData = data;
    AIDCaixa = id_caixa;
    AEmpresa = id_empresa;
    ImprimeRelatorioDetalhadoCaixa();
}

// ---- reports ----

QVariantMap TCaixaStatus::variaveisCabecalho()
{
    // Reads the figures of the selected register, so callers must have checked that there is one,
    // as MontarRelatorio does at its start.
    Consulta& q = m_figuras;
    // Names of their own: a record's field of the same name would hide a variable.
    return {{QStringLiteral("caixa_data_abertura"), q.valor(QStringLiteral("data_abertura"))},
            {QStringLiteral("caixa_data_fechamento"), q.valor(QStringLiteral("data_fechamento"))},
            {QStringLiteral("caixa_usuario"), q.texto(QStringLiteral("nome_usuario"))},
            {QStringLiteral("caixa_observacao"), q.texto(QStringLiteral("observacao"))},
            {QStringLiteral("caixa_status"), q.texto(QStringLiteral("desc_status"))}};
}

plat::TRelatorio TCaixaStatus::repCaixa()
{
    TRelatorio r;
    r.nome = QStringLiteral("repCaixa");
    // Without a selection the result carries a name and no bands, so callers have to select a
    // register beforehand.
    if (m_selecionado < 0)
        return r;
    Consulta& q = m_figuras;
    const bool fechado = !q.nulo(QStringLiteral("data_fechamento"));
    const auto money = [&q](const char* coluna) { return plat::ReaisTextoSemMilhar(q.decimal(QLatin1String(coluna))); };
    // The order of this list is the order on the page. Labels and values are finished texts, so
    // rounding and blank closing dates are settled here and not in the report engine.
    const QList<QPair<QString, QString>> figuras = {
        {QStringLiteral("DATA DE ABERTURA"), q.dataHora(QStringLiteral("data_abertura")).toString(QStringLiteral("dd/MM/yyyy"))},
        {QStringLiteral("DATA DE FECHAMENTO"),
         fechado ? q.dataHora(QStringLiteral("data_fechamento")).toString(QStringLiteral("dd/MM/yyyy")) : QString()},
        {QStringLiteral("HORA DE ABERTURA"), q.hora(QStringLiteral("hora_abertura")).toString(QStringLiteral("HH:mm"))},
        {QStringLiteral("HORA DE FECHAMENTO"), fechado ? q.hora(QStringLiteral("hora_fechamento")).toString(QStringLiteral("HH:mm")) : QString()},
        {QStringLiteral("CAIXA INICIAL"), money("valor_inicial")},
        {QStringLiteral("VENDAS MESA"), money("total_mesa")},
        {QStringLiteral("VENDAS DELIVERY"), money("total_delivery")},
        {QStringLiteral("VENDAS BALCAO"), money("total_balcao")},
        {QStringLiteral("VENDAS COMANDA"), money("total_comanda")},
        {QStringLiteral("VENDAS PDV"), money("total_pdv")},
        {QStringLiteral("DESCONTOS"), money("total_descontos")},
        {QStringLiteral("TX. SERVIÇO / ENTREGA"), money("acrescimo_venda")},
        {QStringLiteral("COUVERT ARTÍSTICO"), money("valor_couvert")},
        {QStringLiteral("DINHEIRO"), money("total_pagamento_dinheiro")},
        {QStringLiteral("CARTAO DÉBITO"), money("total_pagamento_debito")},
        {QStringLiteral("CARTÃO CRÉDITO"), money("total_pagamento_credito")},
        {QStringLiteral("CHEQUE"), money("total_pagamento_cheque")},
        {QStringLiteral("CREDIÁRIO"), money("total_pagamento_fiado")},
        {QStringLiteral("OUTRA FORMA"), money("total_pagamento_outra")},
        {QStringLiteral("RETIRADA"), money("total_retirada")},
        {QStringLiteral("SUPRIMENTO"), money("total_suprimento")},
        {QStringLiteral("OUTROS CRÉDITOS"), money("total_outros_creditos")},
        {QStringLiteral("OUTROS DÉBITOS"), money("total_outros_debitos")},
        {QStringLiteral("ESTORNO DE VENDAS"), money("total_estorno")},
        {QStringLiteral("SALDO ATUAL"), money("saldo")},
        {QStringLiteral("SALDO INFORMADO"), money("total_informado")},
        {QStringLiteral("DIFERENÇA"), money("diferenca")},
        {QStringLiteral("STATUS"), q.texto(QStringLiteral("desc_status"))},
        {QStringLiteral("USUÁRIO"), q.texto(QStringLiteral("nome_usuario"))},
        {QStringLiteral("USUÁRIO FECH."), q.texto(QStringLiteral("nome_usuario_fechamento"))},
        {QStringLiteral("TERMINAL"), q.texto(QStringLiteral("terminal"))},
        {QStringLiteral("OBSERVAÇÃO"), q.texto(QStringLiteral("observacao"))},
        {QStringLiteral("QTD. VENDAS MESA"), q.texto(QStringLiteral("qtde_vendas_mesa"))},
        {QStringLiteral("QTD. VENDAS DELIVERY"), q.texto(QStringLiteral("qtde_vendas_delivery"))},
        {QStringLiteral("QTD. VENDAS BALCAO"), q.texto(QStringLiteral("qtde_vendas_balcao"))},
        {QStringLiteral("QTD. VENDAS COMANDA"), q.texto(QStringLiteral("qtde_vendas_comanda"))},
        {QStringLiteral("QTD. VENDAS PDV"), q.texto(QStringLiteral("qtde_vendas_pdv"))},
    };
    r.titulo = {TBanda{TCelula(QStringLiteral("RESUMO DE CAIXA"), 0, TAlinhamento::Centro)}.comNegrito().comFonte(12).comLinhaAbaixo()};
    // The whole summary is made of title bands, one per figure; no record is added, so nothing in
    // it depends on detail rows.
    for (const auto& [rotulo, valor] : figuras)
        r.titulo.append(TBanda{TCelula(rotulo, 70).comNegrito(), TCelula(valor, 0, TAlinhamento::Direita)});
    r.titulo.last().comLinhaAbaixo();
    return r;
}

std::optional<plat::TRelatorio> TCaixaStatus::MontarRelatorio(TRelatorioCaixa tipo, bool opcao)
{
    // No selection and no rows give the same empty answer. AbreRelatorio tells them apart by
    // testing the selection before it calls.
    if (m_selecionado < 0)
        return std::nullopt;
    // The key is read from the list's cursor, which stands on the selected row because every way
    // of selecting leaves it there.
    const int id_caixa = m_caixa.inteiro(QStringLiteral("id_caixa"));
    const int id_empresa = m_caixa.inteiro(QStringLiteral("id_empresa"));
    const QList<QVariantMap> linhas = LinhasRelatorio(tipo, id_caixa, id_empresa, opcao);
    if (linhas.isEmpty())
        return std::nullopt;

    // One description of a column drives its heading, its detail cell and its total cell, so the
    // three always share width and alignment.
    struct Coluna {
        QString titulo;
        QString campo;
        double largura;
        int casas;  // -1 text, else a number with these places; summed in the totals
        bool total;
    };
    QString titulo;
    QList<Coluna> colunas;
    QString grupo;          // the field whose runs form a group
    QString rotuloGrupo;    // the group header, with placeholders
    QString rotuloSubtotal;
    QString rotuloTotal = QStringLiteral("TOTAL");
    bool nota = false;      // the footnote on item values
    QString lista;          // a list under each record
    QList<Coluna> colunasLista;
    QList<TBanda> extras;   // bands under each record

    // Titles are decoded as UTF-8 because they hold accented letters, while the field names are
    // plain ASCII. The -1 marks the column as text.
    const auto txt = [](const char* t, const char* c, double l) { return Coluna{QString::fromUtf8(t), QLatin1String(c), l, -1, false}; };
    // By default a number has two places and is summed. Columns such as unit prices pass false,
    // since adding them up would mean nothing.
    const auto num = [](const char* t, const char* c, double l, int casas = 2, bool total = true) {
        return Coluna{QString::fromUtf8(t), QLatin1String(c), l, casas, total};
    };

    // Each case only describes its report; the bands are built once, further down, for all of
    // them. A name in brackets or a column field must be an alias of the report's statement or one
    // of the fields added to the rows at the end, produto and origem.
    switch (tipo) {
    case TRelatorioCaixa::Retiradas:
    case TRelatorioCaixa::Suprimentos:
        titulo = tipo == TRelatorioCaixa::Retiradas ? QStringLiteral("RELATÓRIO DE RETIRADAS") : QStringLiteral("RELATÓRIO DE SUPRIMENTOS");
        colunas = {txt("DESCRIÇÃO", "descricao", 0), num("VALOR", "valor", 35)};
        break;
    case TRelatorioCaixa::AcrescimosVendasPorUsuario:
        titulo = QStringLiteral("ACRÉSCIMOS E TAXAS EM VENDAS");
        // Grouped by number rather than name, so two people with the same name get separate
        // subtotals. The statement orders by name and then number, which keeps each person's rows
        // together.
        grupo = QStringLiteral("id_pessoa");
        rotuloGrupo = QStringLiteral("ENTREGADOR: [nome_pessoa]");
        rotuloSubtotal = QStringLiteral("TOTAL");
        colunas = {txt("TIPO VENDA", "tipo_venda", 0), num("QTD.", "qtde", 25, 0), num("TAXA", "taxa", 35),
                   num("Tot. VENDA", "total_venda", 35)};
        break;
    case TRelatorioCaixa::DetalhamentoVendaDelivery:
        titulo = QStringLiteral("DETALHAMENTO DE VENDAS");
        rotuloTotal = QStringLiteral("TOTAL DAS VENDAS");
        colunas = {txt("Venda", "ven_029", 20), txt("Data", "dat_001_1", 35), txt("Cliente", "cliente", 0),
                   txt("Retirada no Balcão", "retirada_balcao", 30), num("Total Venda", "total_venda", 30)};
        extras = {TBanda{TCelula(QStringLiteral("Telefones: [telefones]")), TCelula(QStringLiteral("[endereco]"))}.comFonte(7)};
        // This key ties three places together: the sub-list's definition, the rows fetched for it
        // and the entry stored in each record. All of them take it from here.
        lista = QStringLiteral("itens");
        colunasLista = {txt("Código", "mat_001", 20), txt("Produto", "desc_produto", 0), num("Quantidade", "qtde", 25, 3, false),
                        num("Valor Unitário", "ite_003", 30, 2, false), num("Valor Total", "valor_total", 30, 2, false)};
        break;
    case TRelatorioCaixa::AcrescimosVendasCouvert:
        titulo = QStringLiteral("TAXAS DE COUVERT");
        colunas = {txt("TIPO VENDA", "tipo_venda", 0), num("COUVERT", "couvert", 40)};
        break;
    case TRelatorioCaixa::ProdutosCancelados:
        titulo = QStringLiteral("PRODUTOS CANCELADOS");
        // A group is a run of equal values, so it relies on the statement keeping each sale's rows
        // side by side, which its order by number and sale does.
        grupo = QStringLiteral("id_venda");
        rotuloGrupo = QStringLiteral("VENDA: [ven_029] [origem]   CUPOM: [numero_cupom]");
        rotuloSubtotal = QStringLiteral("SUB TOTAL");
        nota = true;
        colunas = {txt("PRODUTO", "desc_produto", 0), num("QTDE", "qtde", 25, 3, false), num("VL.TOTAL", "valor_total", 35)};
        extras = {TBanda{TCelula(QStringLiteral("Motivo: [observacao_cancelamento]"))}.comFonte(7)};
        break;
    case TRelatorioCaixa::ProdutosVendidos:
        titulo = QStringLiteral("PRODUTOS VENDIDOS");
        // Groups by description, so two categories with the same name share one subtotal here,
        // while the detailed printout keeps them apart by number.
        grupo = QStringLiteral("desc_categoria");
        rotuloGrupo = QStringLiteral("CATEGORIA: [desc_categoria]");
        rotuloSubtotal = QStringLiteral("TOTAL [desc_categoria]");
        rotuloTotal = QStringLiteral("TOTAL GERAL");
        nota = true;
        colunas = {txt("PRODUTO", "produto", 0), num("QTDE", "qtde", 25, 3), num("VL.TOTAL", "valor_total_item", 35)};
        break;
    case TRelatorioCaixa::DescontoItens:
        titulo = QStringLiteral("DESCONTO NOS ITENS");
        colunas = {txt("PRODUTO", "produto", 0), num("VL. UNIT.", "ite_003", 30, 2, false), num("VL. DESC.", "desconto", 30)};
        break;
    case TRelatorioCaixa::DescontoVendas:
        titulo = QStringLiteral("DESCONTO EM VENDAS");
        colunas = {txt("TIPO VENDA", "tipo_venda", 0), num("VL. VENDA", "valor_venda", 30), num("VL. DESC.", "valor_desconto", 30)};
        // For this report the option means something else than for the deliveries: it only adds
        // the customer's line under each sale, and the rows are the same either way.
        if (opcao)
            extras = {TBanda{TCelula(QStringLiteral("Cliente: [cli_001] - [nome_cliente]"))}.comFonte(7)};
        break;
    case TRelatorioCaixa::ProdutosVendidosLucro:
        titulo = QStringLiteral("LUCRO DOS PRODUTOS VENDIDOS");
        grupo = QStringLiteral("desc_categoria");
        rotuloGrupo = QStringLiteral("CATEGORIA: [desc_categoria]");
        rotuloSubtotal = QStringLiteral("TOTAL [desc_categoria]");
        rotuloTotal = QStringLiteral("LUCRO TOTAL");
        colunas = {txt("PRODUTO", "produto", 0), num("QTDE", "qtde", 25, 3, false), num("LUCRO", "lucro", 35)};
        break;
    case TRelatorioCaixa::ProdutosDevolvidos:
        titulo = QStringLiteral("PRODUTOS DEVOLVIDOS");
        grupo = QStringLiteral("id_venda");
        rotuloGrupo = QStringLiteral("VENDA: [ven_029]   CUPOM: [numero_cupom]   RESPONSÁVEL: [responsavel]");
        rotuloSubtotal = QStringLiteral("SUB TOTAL");
        nota = true;
        colunas = {txt("PRODUTO", "produto", 0), num("QTDE", "qtde", 25, 3, false), num("VL.TOTAL", "valor_total", 35)};
        break;
    case TRelatorioCaixa::MovimentoFormaPag:
        titulo = QStringLiteral("TOTALIZADOR FORMA DE PAGAMENTO");
        // The statement returns entries only, so there is a single group and its subtotal equals
        // the grand total.
        grupo = QStringLiteral("tipo_movimento");
        rotuloGrupo = QStringLiteral("MOVIMENTO: [tipo_movimento]");
        rotuloSubtotal = QStringLiteral("TOTAL [tipo_movimento]");
        colunas = {txt("FORMA", "desc_forma", 0), txt("E/S", "tipo_movimento", 15), txt("T. VENDA", "tipo_venda", 30),
                   num("VALOR", "total_forma", 35)};
        break;
    case TRelatorioCaixa::AcrescimosVendas:
        titulo = QStringLiteral("ACRÉSCIMOS E TAXAS EM VENDAS");
        colunas = {txt("TIPO VENDA", "tipo_venda", 0), num("TAXA", "taxa", 40)};
        break;
    case TRelatorioCaixa::VendasCFe:
        titulo = QStringLiteral("CFE EMITIDOS");
        colunas = {txt("VENDA", "tipo_venda", 0), txt("Nº CUPOM", "numero_cupom", 30), num("VL. VENDA", "valor_venda", 35)};
        break;
    case TRelatorioCaixa::VendasFiado:
        titulo = QStringLiteral("VENDAS FIADO / CREDIÁRIO");
        colunas = {txt("CLIENTE", "cliente", 0), txt("T.VENDA", "tipo_venda", 45), num("VALOR", "valor", 35)};
        break;
    }

    TRelatorio r;
    r.nome = titulo;
    r.variaveis = variaveisCabecalho();
    r.variaveis.insert(QStringLiteral("sTituloRep"), titulo);
    r.cabecalhoPagina = {
        TBanda{TCelula(QStringLiteral("DATA DE ABERTURA: [caixa_data_abertura]")),
               TCelula(QStringLiteral("DATA DE FECHAMENTO: [caixa_data_fechamento]"))},
        TBanda{TCelula(QStringLiteral("[sTituloRep]"), 0, TAlinhamento::Centro)}.comNegrito().comFonte(12),
        TBanda{TCelula(QStringLiteral("USUÁRIO: [caixa_usuario]")),
               TCelula(QStringLiteral("STATUS: [caixa_status]"), 60, TAlinhamento::Direita)},
        TBanda{TCelula(QStringLiteral("[caixa_observacao]"))}.comLinhaAbaixo(),
    };
    r.rodapePagina = {TBanda{TCelula(QStringLiteral("Página [PAGINA] de [PAGINAS]"), 0, TAlinhamento::Direita)}.comFonte(7)};

    // Anything with decimal places, even 0, counts as a number and goes to the right; the -1 of a
    // text column sends it to the left.
    const auto celula = [](const Coluna& c, const QString& textoCelula) {
        return TCelula(textoCelula, c.largura, c.casas >= 0 ? TAlinhamento::Direita : TAlinhamento::Esquerda);
    };
    TBanda cabecalho;
    TBanda detalhe;
    for (const Coluna& c : colunas) {
        cabecalho.celulas.append(celula(c, c.titulo));
        detalhe.celulas.append(celula(c, plat::Campo(c.campo, c.casas)));
    }
    r.cabecalhoColunas = {cabecalho.comNegrito().comLinhaAbaixo()};
    r.detalhe = {detalhe};
    // Added after the main band, so the extra lines print beneath the record they belong to.
    r.detalhe.append(extras);

    // A total line: the label in the first column, the sums under the summed columns.
    const auto linhaTotal = [&colunas, &celula](const QString& rotulo) {
        TBanda b;
        for (int i = 0; i < colunas.size(); ++i) {
            const Coluna& c = colunas.at(i);
            // The first column always gives way to the label, so a summed column must not be
            // placed first. All the reports above start with a text column.
            if (i == 0) {
                b.celulas.append(celula(c, rotulo));
                b.celulas.last().alinhamento = TAlinhamento::Esquerda;
            } else if (c.total) {
                // Copied for the calculation below, which runs when the report is rendered. By
                // then this method has returned and its column list is gone, so a captured
                // reference would dangle.
                const QString campo = c.campo;
                const int casas = c.casas;
                b.celulas.append(TCelula::Calculada(
                    [campo, casas](const TContextoRelatorio& ctx) {
                        return plat::TextoRelatorio(QVariant::fromValue(ctx.soma(campo)), casas);
                    },
                    c.largura, TAlinhamento::Direita));
            } else {
                // An empty cell of the same width keeps the sums to its right under their own
                // columns.
                b.celulas.append(celula(c, QString()));
            }
        }
        return b.comNegrito();
    };
    if (!grupo.isEmpty()) {
        plat::TGrupoRelatorio g;
        g.campo = grupo;
        g.cabecalho = {TBanda{TCelula(rotuloGrupo)}.comNegrito()};
        // The same builder makes the group footer and the final summary, so subtotals and totals
        // line up; the sums themselves are taken from the context at print time.
        g.rodape = {linhaTotal(rotuloSubtotal).comLinhaAcima()};
        r.grupos = {g};
    }
    if (!lista.isEmpty()) {
        plat::TSubDetalheRelatorio sub;
        sub.lista = lista;
        TBanda cab, det;
        for (const Coluna& c : colunasLista) {
            cab.celulas.append(celula(c, c.titulo));
            det.celulas.append(celula(c, plat::Campo(c.campo, c.casas)));
        }
        sub.cabecalho = {cab.comFonte(7).comNegrito()};
        sub.detalhe = {det.comFonte(7)};
        r.subdetalhes = {sub};
    }
    r.resumo = {linhaTotal(rotuloTotal).comLinhaAcima()};
    if (nota)
        r.resumo.append(TBanda{TCelula(QStringLiteral(
                                   "* Os valores dos itens neste relatório não incluem os descontos cedidos no fechamento da venda."))}
                            .comFonte(7));

    // All delivery items are fetched with one query and sorted into lists by sale, instead of one
    // query per sale.
    QHash<int, QList<QVariantMap>> itens;
    if (!lista.isEmpty()) {
        Consulta qi(m_conexao);
        qi.definirSQL(QString::fromLatin1(kItensDelivery));
        // The option must be the one the sales were read with, or the items of the other half of
        // the deliveries would be fetched and match no record.
        LigarParametros(qi, id_caixa, id_empresa, opcao);
        qi.abrir();
        for (const QVariantMap& m : Linhas(qi))
            itens[plat::VariantInteiro(m.value(QStringLiteral("id_venda")))].append(m);
    }
    // Taken by value, because fields are added to each row while the list that was read stays
    // unchanged.
    for (QVariantMap m : linhas) {
        // Composes the text of the PRODUTO column: mat_001 12 with the description Suco becomes 12
        // - Suco. Rows without both fields are left as they are.
        if (m.contains(QStringLiteral("mat_001")) && m.contains(QStringLiteral("desc_produto")))
            m.insert(QStringLiteral("produto"),
                     plat::VariantTexto(m.value(QStringLiteral("mat_001"))) + QStringLiteral(" - ")
                         + plat::VariantTexto(m.value(QStringLiteral("desc_produto"))));
        if (tipo == TRelatorioCaixa::ProdutosCancelados) {
            const QString mesa = plat::VariantTexto(m.value(QStringLiteral("mesa")));
            m.insert(QStringLiteral("origem"), mesa.isEmpty() ? m.value(QStringLiteral("venda_mesa")) : QVariant(mesa));
        }
        // The reference is used up before the next record is added, so it never has to survive a
        // growth of the record list.
        plat::TRegistroRelatorio& reg = r.adicionar(m);
        if (!lista.isEmpty()) {
            const auto it = itens.constFind(plat::VariantInteiro(m.value(QStringLiteral("id_venda"))));
            // A sale without listed items gets no entry for the list, rather than an empty one.
            if (it != itens.constEnd())
                reg.detalhes.insert(lista, it.value());
        }
    }
    return r;
}

void TCaixaStatus::AbreRelatorio(TRelatorioCaixa tipo, bool opcao)
{
    // When no list has been opened there is nothing to report on, and the call ends silently; the
    // messages below are for a list that is open but has no register selected, or a report without
    // data.
    if (!m_caixa.ativa())
        return;
    if (m_caixa.quantidade() == 0 || m_selecionado < 0) {
        plat::MostrarMensagem(kAtencao, QStringLiteral("Não existe caixa selecionado para consultar!"), plat::Icone::Informacao);
        return;
    }
    const std::optional<TRelatorio> r = MontarRelatorio(tipo, opcao);
    // The selection has been verified above, so an empty answer can only mean that the report has
    // no rows.
    if (!r) {
        plat::MostrarMensagem(kAtencao, QStringLiteral("Não existem dados para exibir neste relatório!"), plat::Icone::Informacao);
        return;
    }
    plat::VisualizarRelatorio(*r, sCamImpCaixa, 1, m_owner);
}

namespace caixa {

// The caller owns the new engine, which starts with no register loaded. The provisional engine
// defines this same function, so a program may link only one of the two.
std::unique_ptr<ICaixaRelatorios> CriarRelatoriosCaixaReal(QWidget* owner)
{
    return std::make_unique<TCaixaStatus>(owner);
}

}  // namespace caixa
