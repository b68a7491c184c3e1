#include "VerificadorCarga.h"

#include "RotinasBanco.h"
#include "TiposTrava.h"

#include <Sql.h>

#include <QMap>
#include <QStringList>

#include <algorithm>

namespace carga {

namespace {

// One invariant as one statement: a row per thing looked at, whether it breaks the invariant, and the
// text that shows it.
struct Regra {
    const char* nome;
    const char* descricao;
    const char* sql;  // columns: violado boolean, linha text
    bool precisaPedidos = false;
    bool precisaDocumentos = false;
};

// Each statement follows what the routines really write (numbering, reversals, the closing's two
// steps), so a clean run reads zero everywhere.
const Regra kRegras[] = {
    {"chaves.ven_001", "nenhuma venda repete a chave na empresa",
     "select count(*) > 1 as violado, concat('empresa ', emp_001, ' venda ', ven_001, ': ', count(*), ' linhas') as linha "
     "  from venda group by emp_001, ven_001"},

    // Tables and tabs are numbered with the sale's key (the largest key + 1 under the key's lock); the
    // counter and the PDV count per register or per company as the setting says, and a number typed
    // over by hand restarts the company count, so those are held unique within their register.
    {"chaves.ven_029", "nenhum número de venda se repete onde é numerado (mesa/comanda na empresa, balcão e PDV no caixa)",
     "select count(*) > 1 as violado, "
     "       concat('empresa ', emp_001, ' tipo ', familia, coalesce(' caixa ' || caixa, ''), ' número ', ven_029, "
     "              ': vendas ', string_agg(ven_001::text, ', ' order by ven_001)) as linha "
     "  from (select emp_001, ven_001, ven_029, "
     "               case when ven_024 in ('M', 'C') then 'M/C' else coalesce(ven_024, '') end as familia, "
     "               case when ven_024 in ('B', 'P') then id_caixa_abertura end as caixa "
     "          from venda where ven_029 is not null) s "
     " group by emp_001, familia, caixa, ven_029"},

    {"chaves.caixaitem", "nenhum item de um caixa repete o número",
     "select count(*) > 1 as violado, "
     "       concat('empresa ', id_empresa, ' caixa ', id_caixa, ' item ', item, ': ', count(*), ' linhas') as linha "
     "  from caixaitem group by id_empresa, id_caixa, item"},

    {"chaves.encerravenda", "nenhum fechamento repete a chave",
     "select count(*) > 1 as violado, concat('empresa ', emp_001, ' fechamento ', enc_001, ': ', count(*), ' linhas') as linha "
     "  from encerravenda group by emp_001, enc_001"},

    // The fiscal generators write their own document numbers into numero_cupom.
    {"chaves.numero_cupom", "nenhum cupom não fiscal repete o número na empresa",
     "select count(*) > 1 as violado, "
     "       concat('empresa ', emp_001, ' cupom ', numero_cupom, ': vendas ', string_agg(ven_001::text, ', ' order by ven_001)) as linha "
     "  from venda where numero_cupom is not null and coalesce(tipofiscal, '') = '' "
     " group by emp_001, numero_cupom"},

    // A claim is alive while some session holds its token's lock: after the run none should.
    {"cozinha.reservas", "nenhum item fica reservado por um terminal que já não roda",
     "select (i.reserva_producao is null or not exists ( "
     "          select 1 from pg_locks l "
     "           where l.locktype = 'advisory' and l.granted and l.objsubid = 2 "
     "             and l.database = (select oid from pg_database where datname = current_database()) "
     "             and l.classid = cast(cast(:espaco as integer) as oid) "
     "             and l.objid = cast(i.reserva_producao as oid))) as violado, "
     "       concat('empresa ', i.emp_001, ' venda ', i.ven_001, ' item ', i.ite_001, ' reservado por ', "
     "              coalesce(i.reserva_terminal, '?'), ' em ', coalesce(to_char(i.reserva_data_hora, 'DD/MM/YYYY HH24:MI:SS'), '?'), "
     "              ' reserva ', coalesce(i.reserva_producao::text, 'nenhuma')) as linha "
     "  from vendaitem i where i.ite_008 = 'S' and i.ite_011 = 'S'"},

    // Sent: waiting (N/S, live) or printed and settled (S/N), for a printer code the dispatch knows. A
    // line cancelled after the dispatch claimed it is settled with nothing printed, on purpose.
    {"cozinha.enviados_impressos", "todo item enviado à produção chegou a uma impressora",
     "select (i.ite_008 = 'N' or not exists (select 1 from pedidos_recebidos p "
     "          where p.empresa = i.emp_001 and p.venda = i.ven_001 and p.item = i.ite_001)) as violado, "
     "       concat('empresa ', i.emp_001, ' venda ', i.ven_001, ' item ', i.ite_001, ' impressora ', i.ite_013, ': ', "
     "              case when i.ite_008 = 'N' then 'ainda aguardando impressão' "
     "                   else 'marcado impresso sem pedido recebido' end) as linha "
     "  from vendaitem i "
     " where i.ite_013 between 1 and 5 and i.sit_001 = 4 "
     "   and ((i.ite_008 = 'S' and i.ite_011 = 'N') or (i.ite_008 = 'N' and i.ite_011 = 'S'))",
     true},

    // A line whose quantity grew after it printed prints again for the difference, so the printed
    // quantities are held against the line's quantity; each repetition tolerated adds the largest copy:
    // the run's own, and one per fault that hit a terminal holding the line's claim.
    {"cozinha.impressoes_repetidas", "nenhum pedido saiu mais vezes que o tolerado, nem de item que não existe",
     "select (i.ite_001 is null "
     "        or p.total > coalesce(i.ite_002, 0) + (cast(:repeticoes as integer) + coalesce(t.n, 0)) * p.maior) as violado, "
     "       concat('empresa ', p.empresa, ' venda ', p.venda, ' item ', p.item, ': ', p.copias, ' pedidos somando ', "
     "              p.total, case when i.ite_001 is null then ', item inexistente' "
     "                             else ' para a quantidade ' || coalesce(i.ite_002, 0) end, "
     "              case when t.n > 0 then ' (' || t.n || ' falhas com a reserva)' else '' end) as linha "
     "  from (select empresa, venda, item, count(*) as copias, sum(quantidade) as total, max(quantidade) as maior "
     "          from pedidos_recebidos group by empresa, venda, item) p "
     "  left join vendaitem i on i.emp_001 = p.empresa and i.ven_001 = p.venda and i.ite_001 = p.item "
     "  left join (select empresa, venda, item, count(*) as n from repeticoes_por_linha group by empresa, venda, item) t "
     "         on t.empresa = p.empresa and t.venda = p.venda and t.item = p.item",
     true},

    // The balance function against the items added up here, and a closed register's stored total
    // against its balance now: no item may land in a register once its total was taken.
    {"dinheiro.saldo_caixa", "o saldo de cada caixa é a soma das entradas menos as saídas",
     "select (s.saldo is distinct from s.calculado or (c.id_situacao = 1 and c.valor_total is distinct from s.saldo)) as violado, "
     "       concat('empresa ', c.id_empresa, ' caixa ', c.id_caixa, ' situação ', c.id_situacao, ': fn_saldo_caixa ', s.saldo, "
     "              ', entradas - saídas ', s.calculado, ', total gravado ', coalesce(c.valor_total::text, 'nenhum')) as linha "
     "  from caixa c "
     "  cross join lateral (select fn_saldo_caixa(c.id_caixa, c.id_empresa) as saldo, "
     "                             (coalesce(sum(ci.valor) filter (where ci.tipo_movimento = 'E'), 0) "
     "                              - coalesce(sum(ci.valor) filter (where ci.tipo_movimento = 'S'), 0))::numeric(15,2) as calculado "
     "                        from caixaitem ci where ci.id_empresa = c.id_empresa and ci.id_caixa = c.id_caixa) s"},

    // Every payment line of a standing closing (its value has the change taken off) has exactly one
    // cash entry of that value, and no entry points at a line that is not there.
    {"dinheiro.fechamentos", "as entradas de caixa de cada fechamento são os pagamentos dele, troco descontado",
     "with linhas as ( "
     "  select e.emp_001, e.enc_001, e.ven_001, ei.ite_001, ei.ite_003, ei.troco_dinheiro "
     "    from encerravenda e join encerravendaitem ei on ei.emp_001 = e.emp_001 and ei.enc_001 = e.enc_001 "
     "   where e.sit_001 = 1), "
     "entradas as ( "
     "  select ci.id_empresa, ci.id_encerravenda, ci.item_encerravenda, count(*) as n, sum(ci.valor) as valor, "
     "         string_agg(ci.id_caixa || '/' || ci.item, ', ' order by ci.id_caixa, ci.item) as itens "
     "    from caixaitem ci join encerravenda e on e.emp_001 = ci.id_empresa and e.enc_001 = ci.id_encerravenda "
     "   where e.sit_001 = 1 and ci.tipo_movimento = 'E' "
     "   group by ci.id_empresa, ci.id_encerravenda, ci.item_encerravenda) "
     "select (l.ite_001 is null or x.n is distinct from 1 or x.valor is distinct from l.ite_003) as violado, "
     "       concat('empresa ', coalesce(l.emp_001, x.id_empresa), ' fechamento ', coalesce(l.enc_001, x.id_encerravenda), "
     "              ' venda ', coalesce(l.ven_001::text, '?'), ' pagamento ', coalesce(l.ite_001, x.item_encerravenda), "
     "              ': pago ', coalesce(l.ite_003::text, 'nenhum'), ' (troco ', coalesce(l.troco_dinheiro::text, '-'), ')', "
     "              ', entradas ', coalesce(x.n, 0), ' somando ', coalesce(x.valor::text, 'nada'), "
     "              coalesce(' nos itens ' || x.itens, '')) as linha "
     "  from linhas l "
     "  full join entradas x on x.id_empresa = l.emp_001 and x.id_encerravenda = l.enc_001 and x.item_encerravenda = l.ite_001"},

    // A cancellation reverses each cash item of the sale once, in the item's own register, when that
    // register is open; a register a shift change closed before the cancellation keeps its items as
    // they were counted, and no register gets their reversal. The cancellation's time is the server's
    // to the second (and the closing's to the microsecond): a second either side of it is left to
    // either answer. Every reversal of a cancelled sale's item is matched to its item by its note.
    {"dinheiro.estornos", "o dinheiro de uma venda cancelada é estornado uma única vez no seu caixa se ele estava aberto no cancelamento, e em nenhum se já estava fechado",
     "with itens as ( "
     "  select v.emp_001, v.ven_001, v.dat_001_3 as cancelada, ci.id_caixa, ci.item, ci.tipo_movimento, ci.valor, "
     "         coalesce(ci.observacao, '') like 'Estorno do movimento %' as estorno, ci.observacao "
     "    from venda v join caixaitem ci on ci.id_empresa = v.emp_001 and ci.id_venda = v.ven_001 where v.sit_001 = 2), "
     "originais as (select i.*, case when c.id_situacao = 4 or c.data_fechamento > i.cancelada + interval '1 second' then 'aberto' "
     "                               when c.data_fechamento < i.cancelada - interval '1 second' then 'fechado' "
     "                               else 'fechado no mesmo segundo' end as caixa "
     "                from itens i left join caixa c on c.id_empresa = i.emp_001 and c.id_caixa = i.id_caixa where not i.estorno), "
     "estornos as ( "
     "  select o.emp_001, o.ven_001, o.id_caixa, o.item, count(e.item) as n, "
     "         coalesce(bool_and(e.valor = o.valor and e.tipo_movimento <> o.tipo_movimento), true) as espelha "
     "    from originais o left join itens e on e.estorno and e.emp_001 = o.emp_001 and e.ven_001 = o.ven_001 "
     "         and e.id_caixa = o.id_caixa and e.observacao = 'Estorno do movimento ' || o.item "
     "   group by o.emp_001, o.ven_001, o.id_caixa, o.item) "
     "select (e.n > 1 or not e.espelha or (e.n = 0 and o.caixa = 'aberto') or (e.n = 1 and o.caixa = 'fechado')) as violado, "
     "       concat('empresa ', o.emp_001, ' venda cancelada ', o.ven_001, ' caixa ', o.id_caixa, ' item ', o.item, "
     "              ' (', o.tipo_movimento, ' ', o.valor, '): ', e.n, ' estornos', "
     "              case when not e.espelha then ' que não o espelham' else '' end, ', caixa ', o.caixa, ' no cancelamento') as linha "
     "  from originais o join estornos e on e.emp_001 = o.emp_001 and e.ven_001 = o.ven_001 and e.id_caixa = o.id_caixa "
     "       and e.item = o.item "
     "union all "
     "select true, concat('empresa ', e.emp_001, ' venda cancelada ', e.ven_001, ' caixa ', e.id_caixa, ' item ', e.item, "
     "              ' (', e.tipo_movimento, ' ', e.valor, '): \"', e.observacao, '\" sem o movimento estornado neste caixa') "
     "  from itens e where e.estorno and not exists (select 1 from originais o where o.emp_001 = e.emp_001 "
     "       and o.ven_001 = e.ven_001 and o.id_caixa = e.id_caixa and e.observacao = 'Estorno do movimento ' || o.item)"},

    // The closing writes its records and the cash in one transaction and closes the sale in the next;
    // a fiscal document between the two leaves the closing standing on purpose (it is resumed), so
    // only a sale without one is half closed when its closing stands and it does not.
    {"vendas.meio_fechadas", "nenhuma venda fica meio fechada",
     "select (x.vazios > 0 or x.fechamentos > 1 "
     "        or (x.fechamentos > 0 and v.sit_001 is distinct from 1 and not x.fiscal) "
     "        or (v.sit_001 = 1 and v.ven_024 in ('M', 'C') and x.pendentes > 0)) as violado, "
     "       concat('empresa ', v.emp_001, ' venda ', v.ven_001, ' tipo ', coalesce(v.ven_024, '?'), ' situação ', "
     "              coalesce(v.sit_001::text, '?'), ': ', x.fechamentos, ' fechamentos (', x.vazios, ' sem pagamentos), ', "
     "              x.pendentes, ' itens vivos sem pagar', case when x.fiscal then ', documento fiscal pendente' else '' end) as linha "
     "  from venda v "
     "  cross join lateral (select "
     "      (select count(*) from encerravenda e where e.emp_001 = v.emp_001 and e.ven_001 = v.ven_001 and e.sit_001 = 1) as fechamentos, "
     "      (select count(*) from encerravenda e where e.emp_001 = v.emp_001 and e.ven_001 = v.ven_001 and e.sit_001 = 1 "
     "          and not exists (select 1 from encerravendaitem ei where ei.emp_001 = e.emp_001 and ei.enc_001 = e.enc_001)) as vazios, "
     "      (select count(*) from vendaitem i where i.emp_001 = v.emp_001 and i.ven_001 = v.ven_001 and i.sit_001 = 4 "
     "          and coalesce(i.ite_012, 'N') <> 'S') as pendentes, "
     "      (coalesce(v.tipofiscal, '') <> '' or coalesce(v.ven_038, '') <> '') as fiscal) x "
     "union all "
     "select true, concat('empresa ', e.emp_001, ' fechamento ', e.enc_001, ' da venda inexistente ', coalesce(e.ven_001::text, '?')) "
     "  from encerravenda e "
     " where not exists (select 1 from venda v where v.emp_001 = e.emp_001 and v.ven_001 = e.ven_001)"},

    {"vendas.totais", "o total gravado de cada venda é o dos itens vivos mais acréscimo menos desconto",
     "select coalesce(v.ven_009, 0) <> fn_total_itens_venda(v.ven_001, v.emp_001) + coalesce(v.ven_008, 0) - coalesce(v.ven_007, 0) as violado, "
     "       concat('empresa ', v.emp_001, ' venda ', v.ven_001, ' situação ', v.sit_001, ': gravado ', "
     "              coalesce(v.ven_009::text, 'nenhum'), ', itens ', fn_total_itens_venda(v.ven_001, v.emp_001), ' + acréscimo ', "
     "              coalesce(v.ven_008, 0), ' - desconto ', coalesce(v.ven_007, 0)) as linha "
     "  from venda v where coalesce(v.sit_001, -1) not in (2, 3)"},

    {"vendas.receber_cancelada", "uma venda cancelada não tem conta a receber viva",
     "select (r.id_situacao is distinct from 2 or exists (select 1 from creceber_parcela p "
     "          where p.id_creceber = r.id_creceber and p.id_situacao = 4)) as violado, "
     "       concat('empresa ', r.id_empresa, ' venda cancelada ', r.id_venda, ' conta a receber ', r.id_creceber, "
     "              ' situação ', coalesce(r.id_situacao::text, 'nenhuma'), ' valor ', r.valor) as linha "
     "  from creceber r join venda v on v.emp_001 = r.id_empresa and v.ven_001 = r.id_venda where v.sit_001 = 2"},

    {"estoque.saldos", "todo saldo de estoque é a soma dos seus movimentos",
     "with movimentos as ( "
     "  select 'produto' as tipo, id_empresa, id_material as id, id_setor, "
     "         sum(case when tipo_movimento = 'E' then quantidade else -quantidade end) as q "
     "    from movimentoestoque group by id_empresa, id_material, id_setor "
     "  union all "
     "  select 'ingrediente', id_empresa, id_composicao, id_setor, "
     "         sum(case when tipo_movimento = 'E' then quantidade else -quantidade end) "
     "    from movimento_estoque_composicao group by id_empresa, id_composicao, id_setor), "
     "saldos as ( "
     "  select 'produto' as tipo, id_empresa, id_material as id, id_setor, quantidade as q from setor_estoque_material "
     "  union all "
     "  select 'ingrediente', id_empresa, id_composicao, id_setor, quantidade from setor_estoque_composicao) "
     "select coalesce(s.q, 0) <> coalesce(m.q, 0) as violado, "
     "       concat('empresa ', coalesce(s.id_empresa, m.id_empresa), ' ', coalesce(s.tipo, m.tipo), ' ', coalesce(s.id, m.id), "
     "              ' setor ', coalesce(s.id_setor, m.id_setor), ': saldo ', coalesce(s.q::text, 'nenhum'), ', movimentos ', "
     "              coalesce(m.q::text, 'nenhum')) as linha "
     "  from saldos s full join movimentos m on m.tipo = s.tipo and m.id_empresa = s.id_empresa and m.id = s.id "
     "       and m.id_setor = s.id_setor"},

    // The reversals are movements of the sale too (noted "ESTORNO DE VENDA"): once the stock of a
    // cancelled sale was reversed, each of its lines' items nets to nothing in its sector.
    {"estoque.estornos", "os movimentos de uma venda cancelada são estornados uma única vez",
     "with movimentos as ( "
     "  select 'produto' as tipo, id_empresa, id_venda, id_vendaitem, id_material as id, id_setor, tipo_movimento, quantidade, observacao "
     "    from movimentoestoque where id_venda is not null "
     "  union all "
     "  select 'ingrediente', id_empresa, id_venda, id_vendaitem, id_composicao, id_setor, tipo_movimento, quantidade, observacao "
     "    from movimento_estoque_composicao where id_venda is not null) "
     "select sum(case when m.tipo_movimento = 'E' then m.quantidade else -m.quantidade end) <> 0 as violado, "
     "       concat('empresa ', m.id_empresa, ' venda cancelada ', m.id_venda, ' item ', coalesce(m.id_vendaitem::text, '-'), ' ', "
     "              m.tipo, ' ', m.id, ' setor ', m.id_setor, ': ', "
     "              count(*) filter (where coalesce(m.observacao, '') not like 'ESTORNO DE VENDA%'), ' movimentos, ', "
     "              count(*) filter (where coalesce(m.observacao, '') like 'ESTORNO DE VENDA%'), ' estornos, saldo ', "
     "              sum(case when m.tipo_movimento = 'E' then m.quantidade else -m.quantidade end)) as linha "
     "  from movimentos m join venda v on v.emp_001 = m.id_empresa and v.ven_001 = m.id_venda "
     " where v.sit_001 = 2 and exists (select 1 from movimentos r where r.id_empresa = m.id_empresa and r.id_venda = m.id_venda "
     "                                   and coalesce(r.observacao, '') like 'ESTORNO DE VENDA%') "
     " group by m.id_empresa, m.id_venda, m.id_vendaitem, m.tipo, m.id, m.id_setor"},

    // Each operation of the load writes its rows under a note of its own (the item's, the cash
    // movement's) or once per sale (its closing, its receivable, its line's stock outflow): found
    // exactly once, never twice. A line moved by a join or a transfer is deleted where it was.
    {"duplicados.itens", "nenhuma linha de item gravada duas vezes (pela marca da operação)",
     "select count(*) > 1 as violado, concat('marca ', ite_006, ': ', count(*), ' linhas (', "
     "       string_agg('venda ' || ven_001 || ' item ' || ite_001, ', ' order by ven_001, ite_001), ')') as linha "
     "  from vendaitem where emp_001 = 1 and ite_006 like 'K%' group by ite_006"},
    {"duplicados.caixa", "nenhum movimento de caixa gravado duas vezes (pela marca da operação)",
     "select count(*) > 1 as violado, concat('marca ', observacao, ': ', count(*), ' movimentos') as linha "
     "  from caixaitem where id_empresa = 1 and observacao like 'K%' group by observacao"},
    {"duplicados.pagamentos", "nenhuma venda com dois fechamentos vivos (os pagamentos de um fechamento só)",
     "select count(*) > 1 as violado, concat('empresa ', emp_001, ' venda ', ven_001, ': ', count(*), ' fechamentos vivos') as linha "
     "  from encerravenda where sit_001 = 1 group by emp_001, ven_001"},
    // One receivable per payment on account of the sale's standing closing.
    {"duplicados.receber", "nenhuma conta a receber gravada duas vezes (uma por pagamento a prazo do fechamento)",
     "select r.n > coalesce(p.n, 0) as violado, concat('empresa ', r.id_empresa, ' venda ', r.id_venda, ': ', r.n, "
     "       ' contas a receber vivas para ', coalesce(p.n, 0), ' pagamentos a prazo') as linha "
     "  from (select id_empresa, id_venda, count(*) as n from creceber where id_venda is not null "
     "          and coalesce(id_situacao, 4) <> 2 group by id_empresa, id_venda) r "
     "  left join (select e.emp_001, e.ven_001, count(*) as n from encerravenda e "
     "               join encerravendaitem ei on ei.emp_001 = e.emp_001 and ei.enc_001 = e.enc_001 "
     "               join formapgto f on f.emp_001 = ei.emp_001 and f.for_001 = ei.id_formapgto "
     "              where e.sit_001 = 1 and f.b_fiado group by e.emp_001, e.ven_001) p "
     "         on p.emp_001 = r.id_empresa and p.ven_001 = r.id_venda"},
    // A cancelled table's lines go with their movements to the sale that takes them over, whose
    // closing takes them out again once the reversal put them back.
    {"duplicados.estoque", "nenhuma saída de estoque de uma linha gravada duas vezes",
     "with m as ( "
     "  select 'produto' as tipo, id_empresa, id_venda, id_vendaitem, id_material as id, id_setor, tipo_movimento, observacao "
     "    from movimentoestoque where id_venda is not null and id_vendaitem is not null "
     "  union all "
     "  select 'ingrediente', id_empresa, id_venda, id_vendaitem, id_composicao, id_setor, tipo_movimento, observacao "
     "    from movimento_estoque_composicao where id_venda is not null and id_vendaitem is not null) "
     "select count(*) filter (where m.tipo_movimento = 'S' and coalesce(m.observacao, '') not like 'ESTORNO DE VENDA%') "
     "       - count(*) filter (where coalesce(m.observacao, '') like 'ESTORNO DE VENDA%') > 1 as violado, "
     "       concat('empresa ', m.id_empresa, ' venda ', m.id_venda, ' item ', m.id_vendaitem, ' ', m.tipo, ' ', m.id, "
     "              ' setor ', m.id_setor, ': ', count(*) filter (where m.tipo_movimento = 'S'), ' saídas, ', "
     "              count(*) filter (where coalesce(m.observacao, '') like 'ESTORNO DE VENDA%'), ' estornos') as linha "
     "  from m group by m.id_empresa, m.id_venda, m.id_vendaitem, m.tipo, m.id, m.id_setor"},

    // A fiscal document belongs to one sale, and a sale has one: its key is on exactly one sale, its
    // number is drawn once, and a sale marked as issued has its key.
    {"fiscal.chaves", "nenhuma chave de NFC-e ou CF-e em duas vendas, nenhuma venda NFC-e ou SAT sem chave",
     "select (count(*) > 1 or bool_or(ven_038 is null)) as violado, "
     "       concat('chave ', coalesce(ven_038, '(nenhuma)'), ': vendas ', string_agg(ven_001::text, ', ' order by ven_001)) as linha "
     "  from venda where emp_001 = 1 and (coalesce(ven_038, '') <> '' or tipofiscal in ('NFCE', 'SAT', 'MFE')) "
     " group by coalesce(ven_038, ven_001::text), ven_038"},
    {"fiscal.numeros", "nenhum número de NFC-e em duas vendas",
     "select count(*) > 1 as violado, concat('NFC-e número ', numero_cupom, ': vendas ', "
     "       string_agg(ven_001::text, ', ' order by ven_001)) as linha "
     "  from venda where emp_001 = 1 and tipofiscal = 'NFCE' group by numero_cupom"},
    // Every document a terminal filed (authorised, or issued offline), its device issued or its
    // authority authorised was written back to one sale, or is still marked on it as pending, which the
    // next issue finishes. A CF-e its device cancelled may be on no sale (the program cancels one that
    // its sale could not take).
    {"fiscal.documentos", "todo documento fiscal emitido está numa única venda (ou pendente nela)",
     "select (x.n <> 1 and not (d.cancelado and x.n = 0)) as violado, "
     "       concat('documento ', d.chave, ' (', d.fontes, ' registros', case when d.cancelado then ', cancelado no SAT' else '' end, "
     "              '): vendas ', coalesce(x.vendas, 'nenhuma')) as linha "
     "  from documentos_fiscais d "
     "  cross join lateral (select count(*) as n, string_agg(o.ven_001::text || case when o.gravado then '' else ' (pendente)' end, "
     "                             ', ' order by o.ven_001) as vendas from donos_documentos o where o.chave = d.chave) x",
     false, true},
    // The documents of a sale: those it holds and those made during its own closings. One at most; and
    // a sale closed without a fiscal document has none.
    {"fiscal.vendas", "nenhuma venda com dois documentos fiscais, nem fechada sem documento fiscal tendo um emitido",
     "with ligados as ( "
     "  select o.ven_001, o.chave from donos_documentos o join documentos_fiscais d on d.chave = o.chave where not d.cancelado "
     "  union "
     "  select d.venda, d.chave from documentos_fiscais d where d.venda > 0 and not d.cancelado) "
     "select (count(*) > 1 or (v.sit_001 = 1 and coalesce(v.tipofiscal, '') = '')) as violado, "
     "       concat('empresa 1 venda ', l.ven_001, ' situação ', coalesce(v.sit_001::text, '(nenhuma)'), ' fiscal ', "
     "              coalesce(nullif(v.tipofiscal, ''), 'nenhum'), ': documentos ', string_agg(l.chave, ', ' order by l.chave)) as linha "
     "  from ligados l left join venda v on v.emp_001 = 1 and v.ven_001 = l.ven_001 "
     " group by l.ven_001, v.sit_001, v.tipofiscal",
     false, true},
    // What a closed sale's document says: its live lines' products and quantities, its total. The sale
    // is the one that holds the key, else the one whose closing made it.
    {"fiscal.conteudo", "os produtos e o total de cada documento fiscal são os da sua venda fechada",
     "with alvo as ( "
     "  select d.chave, d.total, coalesce((select min(o.ven_001) from donos_documentos o where o.chave = d.chave and o.gravado), "
     "                                    nullif(d.venda, 0)) as venda "
     "    from documentos_fiscais d where d.lido and not d.cancelado), "
     "doc as (select p.chave, p.produto, sum(p.quantidade) as q from documento_produtos p "
     "         where p.chave in (select chave from alvo) group by p.chave, p.produto), "
     "ven as (select a.chave, i.mat_001 as produto, sum(i.ite_002) as q from alvo a "
     "          join vendaitem i on i.emp_001 = 1 and i.ven_001 = a.venda and i.sit_001 = 4 group by a.chave, i.mat_001), "
     "dif as (select coalesce(x.chave, y.chave) as chave, "
     "               string_agg(concat('produto ', coalesce(x.produto, y.produto), ': ', coalesce(x.q::text, 'nada'), ' no documento, ', "
     "                                 coalesce(y.q::text, 'nada'), ' na venda'), '; ' order by coalesce(x.produto, y.produto)) as texto "
     "          from doc x full join ven y on y.chave = x.chave and y.produto = x.produto "
     "         where x.q is distinct from y.q group by coalesce(x.chave, y.chave)) "
     "select (a.total is distinct from v.ven_009 or f.chave is not null) as violado, "
     "       concat('documento ', a.chave, ' venda ', a.venda, ': total ', a.total, ', da venda ', coalesce(v.ven_009::text, 'nenhum'), "
     "              coalesce('; ' || f.texto, '')) as linha "
     "  from alvo a join venda v on v.emp_001 = 1 and v.ven_001 = a.venda left join dif f on f.chave = a.chave "
     " where v.sit_001 = 1",
     false, true},
};

QString ArrayTexto(const QStringList& itens)
{
    return QLatin1Char('{') + itens.join(QLatin1Char(',')) + QLatin1Char('}');
}

}  // namespace

TVerificadorCarga::TVerificadorCarga(plat::Conexao& conexao) : m_conexao(conexao) {}

void TVerificadorCarga::definirPedidosRecebidos(const QList<TPedidoRecebido>& pedidos, int repeticoesToleradas)
{
    m_pedidos = pedidos;
    m_repeticoes = repeticoesToleradas;
    m_comPedidos = true;
}

void TVerificadorCarga::definirRepeticoesPorLinha(const QList<TPedidoRecebido>& linhas)
{
    m_repeticoesPorLinha = linhas;
}

void TVerificadorCarga::definirDocumentosFiscais(const QList<TDocumentoFiscal>& documentos)
{
    m_documentos = documentos;
    m_comDocumentos = true;
}

void TVerificadorCarga::dispensarPedidosRecebidos()
{
    m_pedidos.clear();
    m_repeticoes = 0;
    m_comPedidos = false;
}

QList<TInvariante> TVerificadorCarga::Verificar()
{
    plat::Conexao* c = &m_conexao;
    // Every figure from one snapshot; nothing here is kept.
    const bool propria = !c->emTransacao();
    plat::Transacao t(c);
    if (propria) {
        plat::Consulta q(c);
        q.definirSQL(QStringLiteral("set transaction isolation level repeatable read"));
        q.executar();
    }
    if (m_comPedidos) {
        plat::Consulta criar(c);
        criar.definirSQL(QStringLiteral("create temporary table pedidos_recebidos (empresa integer, venda integer, "
                                        "item integer, quantidade numeric(15,3)) on commit drop"));
        criar.executar();
        QStringList empresas, vendas, itens, quantidades;
        for (const TPedidoRecebido& p : std::as_const(m_pedidos)) {
            empresas << QString::number(p.empresa);
            vendas << QString::number(p.venda);
            itens << QString::number(p.item);
            quantidades << p.quantidade.paraTexto();
        }
        plat::Consulta q(c);
        q.definirSQL(QStringLiteral("insert into pedidos_recebidos select * from unnest(cast(:e as integer[]), "
                                    "cast(:v as integer[]), cast(:i as integer[]), cast(:q as numeric[]))"));
        q.parametro(QStringLiteral("e"), ArrayTexto(empresas));
        q.parametro(QStringLiteral("v"), ArrayTexto(vendas));
        q.parametro(QStringLiteral("i"), ArrayTexto(itens));
        q.parametro(QStringLiteral("q"), ArrayTexto(quantidades));
        q.executar();
        plat::Consulta criarT(c);
        criarT.definirSQL(QStringLiteral("create temporary table repeticoes_por_linha (empresa integer, venda integer, "
                                         "item integer) on commit drop"));
        criarT.executar();
        QStringList te, tv, ti;
        for (const TPedidoRecebido& p : std::as_const(m_repeticoesPorLinha)) {
            te << QString::number(p.empresa);
            tv << QString::number(p.venda);
            ti << QString::number(p.item);
        }
        plat::Consulta ins(c);
        ins.definirSQL(QStringLiteral("insert into repeticoes_por_linha select * from unnest(cast(:e as integer[]), "
                                    "cast(:v as integer[]), cast(:i as integer[]))"));
        ins.parametro(QStringLiteral("e"), ArrayTexto(te));
        ins.parametro(QStringLiteral("v"), ArrayTexto(tv));
        ins.parametro(QStringLiteral("i"), ArrayTexto(ti));
        ins.executar();
    }

    if (m_comDocumentos) {
        // One row per key: what each place tells of it, put together.
        QMap<QString, TDocumentoFiscal> porChave;
        QMap<QString, int> fontes;
        for (const TDocumentoFiscal& d : std::as_const(m_documentos)) {
            ++fontes[d.chave];
            auto it = porChave.find(d.chave);
            if (it == porChave.end()) {
                porChave.insert(d.chave, d);
                continue;
            }
            TDocumentoFiscal& u = *it;
            if (u.terminal.isEmpty())
                u.terminal = d.terminal;
            u.sessao = std::max(u.sessao, d.sessao);
            if (u.venda == 0)
                u.venda = d.venda;
            u.cancelado = u.cancelado || d.cancelado;
            if (!u.lido && d.lido) {
                u.lido = true;
                u.total = d.total;
                u.produtos = d.produtos;
            }
        }
        QVariantList chaves, terminais, sessoes, vendas, cancelados, lidos, totais, nFontes, pChaves, pProdutos, pQuantidades;
        for (const TDocumentoFiscal& d : std::as_const(porChave)) {
            chaves << d.chave;
            terminais << d.terminal;
            sessoes << d.sessao;
            vendas << d.venda;
            cancelados << d.cancelado;
            lidos << d.lido;
            totais << (d.lido ? d.total.paraTexto() : QStringLiteral("0"));
            nFontes << fontes.value(d.chave);
            for (const auto& [produto, quantidade] : d.produtos) {
                pChaves << d.chave;
                pProdutos << produto;
                pQuantidades << quantidade.paraTexto();
            }
        }
        const char* const preparo[] = {
            "create temporary table documentos_fiscais (chave text, terminal text, sessao integer, venda integer, "
            "cancelado boolean, lido boolean, total numeric, fontes integer) on commit drop",
            "insert into documentos_fiscais select * from unnest(cast(:c as text[]), cast(:t as text[]), cast(:s as integer[]), "
            "cast(:v as integer[]), cast(:ca as boolean[]), cast(:l as boolean[]), cast(:to as numeric[]), cast(:f as integer[]))",
            "create temporary table documento_produtos (chave text, produto integer, quantidade numeric) on commit drop",
            "insert into documento_produtos select * from unnest(cast(:pc as text[]), cast(:pp as integer[]), cast(:pq as numeric[]))",
            // Who holds each document: its key written back or pending, or its session pending on a
            // sale of the terminal whose device made it.
            "create temporary table donos_documentos on commit drop as "
            "select d.chave, v.ven_001, coalesce(v.ven_038, '') = d.chave as gravado "
            "  from documentos_fiscais d join venda v on v.emp_001 = 1 "
            "   and (v.ven_038 = d.chave or v.nfce_chave_pendente = d.chave "
            "        or (d.sessao > 0 and coalesce(v.ven_038, '') = '' and v.cfe_sessao_pendente = d.sessao "
            "            and (d.terminal = '' or v.terminal_abertura = d.terminal)))",
        };
        const QMap<QString, QString> valores = {
            {QStringLiteral("c"), ArranjoSQL(chaves)},      {QStringLiteral("t"), ArranjoSQL(terminais)},
            {QStringLiteral("s"), ArranjoSQL(sessoes)},     {QStringLiteral("v"), ArranjoSQL(vendas)},
            {QStringLiteral("ca"), ArranjoSQL(cancelados)}, {QStringLiteral("l"), ArranjoSQL(lidos)},
            {QStringLiteral("to"), ArranjoSQL(totais)},     {QStringLiteral("f"), ArranjoSQL(nFontes)},
            {QStringLiteral("pc"), ArranjoSQL(pChaves)},    {QStringLiteral("pp"), ArranjoSQL(pProdutos)},
            {QStringLiteral("pq"), ArranjoSQL(pQuantidades)},
        };
        for (const char* sql : preparo) {
            plat::Consulta q(c);
            q.definirSQL(QString::fromLatin1(sql));
            for (const QString& nome : q.parametros())
                q.parametro(nome, valores.value(nome));
            q.executar();
        }
    }

    QList<TInvariante> resultado;
    for (const Regra& r : kRegras) {
        if (r.precisaPedidos && !m_comPedidos)
            continue;
        if (r.precisaDocumentos && !m_comDocumentos)
            continue;
        TInvariante inv;
        inv.nome = QString::fromUtf8(r.nome);
        inv.descricao = QString::fromUtf8(r.descricao);
        const QString sql = QString::fromUtf8(r.sql);
        plat::Consulta q(c);
        q.definirSQL(sql);
        if (sql.contains(QLatin1String(":espaco")))
            q.parametro(QStringLiteral("espaco"), static_cast<int>(TipoTrava::ReservaCozinha));
        if (sql.contains(QLatin1String(":repeticoes")))
            q.parametro(QStringLiteral("repeticoes"), m_repeticoes);
        q.abrir();
        for (q.primeiro(); !q.fim(); q.proximo()) {
            ++inv.verificados;
            if (q.logico(QStringLiteral("violado")))
                inv.violacoes << q.texto(QStringLiteral("linha"));
        }
        resultado << inv;
    }
    // Nothing was written but the records' table, which the commit drops.
    t.confirmar();
    return resultado;
}

bool TVerificadorCarga::AlgumaViolacao(const QList<TInvariante>& resultado)
{
    for (const TInvariante& i : resultado)
        if (i.violado())
            return true;
    return false;
}

QString TVerificadorCarga::Relatorio(const QList<TInvariante>& resultado)
{
    QStringList linhas;
    for (const TInvariante& i : resultado) {
        linhas << QStringLiteral("%1: %2 verificados, %3 violações (%4)")
                      .arg(i.nome)
                      .arg(i.verificados)
                      .arg(i.violacoes.size())
                      .arg(i.descricao);
        for (const QString& v : i.listagem)
            linhas << QStringLiteral("    · ") + v;
        for (const QString& v : i.violacoes)
            linhas << QStringLiteral("    ") + v;
    }
    return linhas.join(QLatin1Char('\n'));
}

}  // namespace carga
