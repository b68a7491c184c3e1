-- Fills a database built from db/schema with what years of a shop leave in company 1's tables:
-- :vendas concluded sales (keys 1 to :vendas, one every 3 minutes from 2015 on, which makes a million
-- about six years) with everything a closing and a cancellation wrote for them, in the numbers and
-- states they wrote it:
-- - the sales: tables, tabs, counter, delivery and PDV sales alike, closed (status 1) or cancelled
--   (2, one in 20), each with its receipt number, its register and its terminal;
-- - their lines, 1 to 5 a sale (3 on average) of 200 products, some cancelled before the closing;
-- - a closing for each sale, with its payment lines: one form, or cash and another form, or an
--   advance payment and the rest, or the whole on account (one in 100, a receivable and a debit of
--   the customer's account);
-- - one register a day on each of three terminals, closed, with its opening amount, its supplies
--   and withdrawals, the cash item of every payment line and of every advance payment (one in 50
--   sales, a tenth of them reversed), and the reversals of the cancelled sales, numbered in the
--   register;
-- - a stock movement for every line closed and, for the products made of ingredients, one for each
--   ingredient; the cancelled sales' movements answered by their opposite; a purchase of every
--   product and ingredient each week; the balances these leave;
-- - the register rows they stand on (preencher_catalogo.sql).
-- The receivables of the last 30 days of the history are open, the older ones paid. Every table is
-- filled by one statement from generate_series (the work tables first), whatever the size. The
-- table map's, the closing's and the cash register's fills add their own rows to a database filled
-- by it (preencher_mapa.sql, preencher_fechamento.sql, preencher_caixa.sql).
--
-- Run as: psql -v vendas=1000000 -f preencher_historia.sql

set client_encoding = 'UTF8';
\set ON_ERROR_STOP on

insert into empresas (emp_001, emp_002, emp_003, sit_001, numero_comanda_inicio, numero_comanda_fim)
values (1, 'EMPRESA BENCH', 'BENCH', 4, 1, 500);

\ir preencher_catalogo.sql
set work_mem = '256MB';
-- The rows below are consistent by construction (their sector, users and forms exist): the foreign
-- keys' checks, one trigger call a row, would take most of the fill's time, and are left out.
set session_replication_role = replica;

-- Each sale's choices from a hash of its key, so that they do not follow its type (v % 5) or each other.
create temporary table historia_sorteio as
select v, hashint4(v)::bigint & 4294967295 as h from generate_series(1, :vendas) v;

create temporary table historia_linhas as
select s.v, i, p.mat, p.qtd, 10.00 + p.mat % 40 as preco, p.qtd * (10.00 + p.mat % 40) as total,
       -- a line cancelled while the sale was open (never the first)
       i = 1 or p.g % 40 <> 0 as viva
  from historia_sorteio s
 cross join lateral generate_series(1, 1 + (s.h / 20)::int % 5) i
 cross join lateral (select hashint4(s.v * 8 + i)::bigint & 4294967295 as g) x
 cross join lateral (select 1 + x.g % 200 as mat, case when (x.g / 200) % 7 = 0 then 2 else 1 end as qtd, x.g) p;

create temporary table historia_vendas as
select s.v, t.tipo, t.caixa, t.aberta, t.aberta + interval '40 minutes' as fechada, t.cancelada,
       t.fiado, t.antecipada, t.antecipada and (s.h / 1000000) % 10 = 0 as antecipado_estornado,
       t.dividida, (array[1, 1, 1, 3, 4, 6, 7, 9, 9, 10])[1 + (s.h / 20000000) % 10] as forma,
       a.itens, a.acrescimo, a.desconto, a.itens + a.acrescimo - a.desconto as total
  from historia_sorteio s
 cross join lateral (select (array['M', 'C', 'B', 'D', 'P'])[1 + s.v % 5] as tipo,
                            3 * (s.v / 480) + 1 + s.v % 3 as caixa,
                            timestamp '2015-01-01' + s.v * interval '3 minutes' as aberta,
                            s.h % 20 = 0 as cancelada, (s.h / 100) % 100 = 0 as fiado,
                            (s.h / 10000) % 50 = 0 as antecipada, (s.h / 500000) % 4 = 0 as dividida) t
 join (select v, sum(total) filter (where viva) as itens from historia_linhas group by v) i on i.v = s.v
 cross join lateral (select case when t.tipo in ('M', 'C') then round(i.itens * 0.10, 2) else 0.00 end as acrescimo,
                            case when (s.h / 40000000) % 13 = 0 and i.itens > 20 then 2.00 else 0.00 end as desconto,
                            i.itens) a;
create index on historia_vendas (v);

-- The closing's payment lines: the advance payment still active, a cash part, and the rest.
create temporary table historia_pagamentos as
with partes as (
  select v, caixa, fechada, total, fiado, forma,
         (antecipada and not antecipado_estornado)::int as adiantado,
         (dividida and not fiado and total - case when antecipada and not antecipado_estornado then 5.00 else 0 end > 10.00)::int
           as dividido
    from historia_vendas)
select v, caixa, fechada, 1 as n, 1 as forma, 5.00 as valor, true as antecipado from partes where adiantado = 1
union all
select v, caixa, fechada, 1 + adiantado, 1, 10.00, false from partes where dividido = 1
union all
select v, caixa, fechada, 1 + adiantado + dividido, case when fiado then 8 else forma end,
       total - 5.00 * adiantado - 10.00 * dividido, false
  from partes;

-- The registers' cash items in their order: the opening amount, then sale after sale its advance
-- payment (and its reversal), the payment lines, and the reversal of what a cancellation found in the
-- register; supplies and withdrawals between sales.
create temporary table historia_caixa as
with movimentos as (
  select v.caixa, v.v, 1 as ordem, 1 as n, 'E' as tipo, 'V' as classe, 1 as forma, 5.00 as valor, true as antecipado,
         v.v as venda, case when not v.antecipado_estornado then v.v end as encerra,
         case when not v.antecipado_estornado then 1 end as item_encerra, v.aberta + interval '20 minutes' as data,
         'Pagamento antecipado ' || v.v as observacao
    from historia_vendas v where v.antecipada
  union all
  select v.caixa, v.v, 2, 1, 'S', 'E', 1, 5.00, true, v.v, null, null, v.aberta + interval '25 minutes', null
    from historia_vendas v where v.antecipado_estornado
  union all
  select p.caixa, p.v, 3, p.n, 'E', 'V', p.forma, p.valor, false, p.v, p.v, p.n, p.fechada, null
    from historia_pagamentos p where not p.antecipado
  union all
  -- the cancellation, ten minutes after the closing: the sale's items still linked to its closing
  select p.caixa, p.v, 4, p.n, 'S', 'E', p.forma, p.valor, p.antecipado, p.v, p.v, p.n, p.fechada + interval '10 minutes', null
    from historia_pagamentos p join historia_vendas v on v.v = p.v where v.cancelada
  union all
  select v.caixa, v.v, 0, 1, 'E', 'S', 1, 50.00, false, null, null, null, v.aberta, 'SUPRIMENTO'
    from historia_vendas v join historia_sorteio s on s.v = v.v where (s.h / 7) % 97 = 5
  union all
  select v.caixa, v.v, 0, 2, 'S', 'R', 1, 100.00, false, null, null, null, v.aberta, 'SANGRIA'
    from historia_vendas v join historia_sorteio s on s.v = v.v where (s.h / 7) % 89 = 3)
select m.*, 1 + row_number() over (partition by m.caixa order by m.v, m.ordem, m.n) as item from movimentos m;
create index on historia_caixa (caixa, v, ordem, n);

insert into caixa (id_empresa, id_caixa, data_abertura, hora_abertura, data_fechamento, hora_fechamento, valor_inicial,
                   id_usuario, id_usuario_fechamento, terminal, periodo_abertura, periodo_fechamento, id_situacao,
                   valor_informado_dinheiro)
select 1, 3 * d + t, timestamp '2015-01-01' + d * interval '1 day', time '00:00',
       timestamp '2015-01-01' + d * interval '1 day' + interval '23 hours 59 minutes', time '23:59', 100.00, 1, 2,
       'TERMINAL0' || t, 0, 2, 1, 500.00
  from generate_series(0, :vendas / 480) d, generate_series(1, 3) t;

insert into venda (emp_001, ven_001, ven_002, ven_004, dat_001_1, usu_001_1, data_fechamento, ven_007, ven_008, ven_009,
                   ven_015, ven_023, ven_024, ven_025, ven_026, ven_027, ven_029, numero_cupom, cli_001, sit_001,
                   usu_001_2, dat_001_2, usu_001_3, dat_001_3, terminal_abertura, id_caixa_abertura, nro_pessoas,
                   imprimir_prefechamento_mobile)
select 1, v.v, 0, v.aberta, v.aberta, 1, v.fechada, v.desconto, v.acrescimo, v.total,
       0, 'N', v.tipo,
       case when v.tipo = 'M' then 1 + v.v % 37 end,
       case when v.tipo = 'C' then 1 + v.v % 500 end,
       case when v.cancelada then ' CLIENTE DESISTIU' end,
       v.v, v.v,
       case when v.fiado then 1 + v.v % 500 else 0 end,
       case when v.cancelada then 2 else 1 end,
       case when v.cancelada then 2 end, case when v.cancelada then v.fechada + interval '10 minutes' end,
       case when v.cancelada then 2 end, case when v.cancelada then v.fechada + interval '10 minutes' end,
       'TERMINAL0' || (1 + v.v % 3), v.caixa, 1 + v.v % 4,
       -- closed before its bill printed: the request of a mobile device is still on it
       v.v % 1000 = 7
  from historia_vendas v;

insert into vendaitem (emp_001, ven_001, ite_001, mat_001, ite_002, ite_003, ite_005, desconto, ite_008, ite_011, ite_012,
                       ite_013, gar_001, sit_001, id_usuario_cancelamento, justificativa_cancelamento,
                       data_hora_lancamento, quantidade_impressao, ite_comp)
select 1, l.v, l.i, l.mat, l.qtd, l.preco, l.total, 0,
       -- the counter's and the PDV's lines never go to production; a line cancelled while it waited
       -- to be printed keeps its request
       case when v.tipo in ('B', 'P') or not l.viva then 'N' else 'S' end,
       case when v.tipo not in ('B', 'P') and not l.viva then 'S' else 'N' end,
       case when l.viva then 'S' else 'N' end,
       case when v.tipo in ('B', 'P') then 0 else 1 + l.mat % 5 end,
       1,
       case when v.cancelada or not l.viva then 2 else 4 end,
       case when v.cancelada or not l.viva then 2 end,
       case when v.cancelada then 'CLIENTE DESISTIU' when not l.viva then 'ITEM ERRADO' end,
       v.aberta + l.i * interval '1 minute',
       case when v.tipo in ('B', 'P') then 0 else l.qtd end,
       'TERMINAL0' || (1 + l.v % 3)
  from historia_linhas l join historia_vendas v on v.v = l.v;

insert into encerravenda (emp_001, enc_001, ven_001, cli_001, enc_002, enc_003, for_001, enc_006, enc_007, sit_001)
select 1, v.v, v.v, 0, v.fechada, v.total, p.forma, v.acrescimo, v.desconto, case when v.cancelada then 2 else 1 end
  from historia_vendas v join historia_pagamentos p on p.v = v.v and p.n = 1;

insert into encerravendaitem (emp_001, enc_001, ite_001, ite_002, ite_004, ite_003, ite_005, id_formapgto, troco_dinheiro)
select 1, p.v, p.n, p.fechada, p.n, p.valor, 0, p.forma, 0 from historia_pagamentos p;

insert into caixaitem (id_empresa, id_caixa, item, tipo_movimento, classificacao, valor, id_formapgto, data, hora,
                       observacao, id_usuario, id_venda, id_encerravenda, item_encerravenda, antecipado)
select 1, c, 1, 'E', null, 100.00, null, timestamp '2015-01-01' + ((c - 1) / 3) * interval '1 day', time '00:00', null, 1,
       null, null, null, false
  from generate_series(1, 3 * (:vendas / 480 + 1)) c
union all
select 1, m.caixa, m.item, m.tipo, m.classe, m.valor, m.forma, m.data, m.data::time,
       coalesce(m.observacao, 'Estorno do movimento ' || o.item), case when m.ordem = 4 then 2 else 1 end,
       m.venda, m.encerra, m.item_encerra, m.antecipado
  from historia_caixa m
  left join historia_caixa o on m.ordem = 4 and o.caixa = m.caixa and o.v = m.v and o.n = m.n
                             and o.ordem = case when m.antecipado then 1 else 3 end;

insert into venda_pag_antecipado (id_venda, id_empresa, id_formapgto, valor, observacao, data_hora, id_situacao, id_usuario,
                                  id_caixa, id_caixaitem)
select m.v, 1, 1, 5.00, '', m.data, case when v.antecipado_estornado then 2 else 4 end, 1, m.caixa, m.item
  from historia_caixa m join historia_vendas v on v.v = m.v
 where m.ordem = 1
 order by m.v;

-- The movements in the order they were made, as their keys are drawn.
insert into movimentoestoque (id_empresa, id_material, quantidade, tipo_movimento, data, id_usuario, observacao,
                              id_fornecedor, valor_venda, valor_custo, id_venda, id_vendaitem, id_setor, id_setor_destino)
select 1, mat, qtd, tipo, data, usuario, observacao, null, venda_valor, custo, venda, item, 1, 1
  from (select l.mat, l.qtd, 'S' as tipo, v.fechada as data, 1 as usuario, '' as observacao, l.total as venda_valor,
               0.00 as custo, l.v as venda, l.i as item
          from historia_linhas l join historia_vendas v on v.v = l.v where l.viva
        union all
        select l.mat, l.qtd, 'E', v.fechada + interval '10 minutes', 2, 'ESTORNO DE VENDA', 0.00, 0.00, l.v, l.i
          from historia_linhas l join historia_vendas v on v.v = l.v where l.viva and v.cancelada
        union all
        select m, 100, 'E', timestamp '2015-01-01' + d * interval '1 day', 1, 'ENTRADA', 0.00, 5.00, null, null
          from generate_series(0, :vendas / 480, 7) d, generate_series(1, 200) m) x
 order by data, venda, item;

insert into movimento_estoque_composicao (id_empresa, id_composicao, quantidade, tipo_movimento, data, id_usuario,
                                          observacao, id_fornecedor, valor_venda, valor_custo, id_venda, id_vendaitem,
                                          id_setor, id_setor_destino)
select 1, composicao, qtd, tipo, data, usuario, observacao, null, 0.00, custo, venda, item, 1, 1
  from (select mc.id_composicao as composicao, mc.quantidade * l.qtd as qtd, 'S' as tipo, v.fechada as data,
               1 as usuario, '' as observacao, 0.00 as custo, l.v as venda, l.i as item
          from historia_linhas l join historia_vendas v on v.v = l.v
          join materiais_composicao mc on mc.id_empresa = 1 and mc.id_material = l.mat
         where l.viva
        union all
        select mc.id_composicao, mc.quantidade * l.qtd, 'E', v.fechada + interval '10 minutes', 2, 'ESTORNO DE VENDA',
               0.00, l.v, l.i
          from historia_linhas l join historia_vendas v on v.v = l.v
          join materiais_composicao mc on mc.id_empresa = 1 and mc.id_material = l.mat
         where l.viva and v.cancelada
        union all
        select c, 50, 'E', timestamp '2015-01-01' + d * interval '1 day', 1, 'ENTRADA', 1.00, null, null
          from generate_series(0, :vendas / 480, 7) d, generate_series(1, 40) c) x
 order by data, venda, item, composicao;

insert into setor_estoque_material (id_material, id_setor, id_empresa, quantidade)
select id_material, 1, 1, sum(case when tipo_movimento = 'E' then quantidade else -quantidade end)
  from movimentoestoque where id_empresa = 1 group by id_material
on conflict (id_material, id_setor, id_empresa) do update set quantidade = excluded.quantidade;

insert into setor_estoque_composicao (id_composicao, id_setor, id_empresa, quantidade)
select id_composicao, 1, 1, sum(case when tipo_movimento = 'E' then quantidade else -quantidade end)
  from movimento_estoque_composicao where id_empresa = 1 group by id_composicao
on conflict (id_composicao, id_setor, id_empresa) do update set quantidade = excluded.quantidade;

-- The sales on account: a receivable each (paid after 30 days, cancelled with its sale), the
-- customer's account debited at the closing and credited at the payment or the cancellation.
insert into creceber (id_empresa, data, id_cliente, id_conta, id_usuario, id_venda, nota, descricao, valor_nota, valor,
                      valor_pago, valor_total, data_vencimento, id_situacao, especie_desc, especie, documento,
                      data_pagamento, id_usuario_pagamento, data_cancelamento, id_usuario_cancelamento)
select 1, date_trunc('second', p.fechada), 1 + p.v % 500, 1, 1, p.v, p.v, 'Venda ' || p.v, p.valor, p.valor,
       case when estado = 7 then p.valor else 0 end, case when estado = 7 then p.valor else 0 end,
       (p.fechada + interval '30 days')::date, estado, 'A RECEBER', 8, p.v || '-1',
       case when estado = 7 then p.fechada + interval '30 days' end, case when estado = 7 then 1 end,
       case when estado = 2 then p.fechada + interval '10 minutes' end, case when estado = 2 then 2 end
  from historia_pagamentos p join historia_vendas v on v.v = p.v
 cross join lateral (select case when v.cancelada then 2 when p.v > :vendas - 14400 then 4 else 7 end as estado) e
 where p.forma = 8
 order by p.v;

insert into movimentocontacliente (id_empresa, id_cliente, id_usuario, valor, tipo_movimento, observacao, data, id_venda,
                                   lancamento_manual)
select 1, cliente, usuario, valor, tipo, observacao, data, venda, manual
  from (select 1 + p.v % 500 as cliente, 1 as usuario, p.valor, 'S' as tipo, '' as observacao, p.fechada as data,
               p.v as venda, false as manual
          from historia_pagamentos p where p.forma = 8
        union all
        select 1 + p.v % 500, 2, p.valor, 'E', 'Estono de venda', p.fechada + interval '10 minutes', p.v, true
          from historia_pagamentos p join historia_vendas v on v.v = p.v where p.forma = 8 and v.cancelada
        union all
        select 1 + p.v % 500, 1, p.valor, 'E', 'RECEBIMENTO', p.fechada + interval '30 days', null, true
          from historia_pagamentos p join historia_vendas v on v.v = p.v
         where p.forma = 8 and not v.cancelada and p.v <= :vendas - 14400) x
 order by data;

update clientes c set saldo_atual = s.saldo
  from (select id_cliente, sum(case when tipo_movimento = 'E' then valor else -valor end) as saldo
          from movimentocontacliente where id_empresa = 1 group by id_cliente) s
 where c.emp_001 = 1 and c.cli_001 = s.id_cliente;

drop table historia_caixa, historia_pagamentos, historia_vendas, historia_linhas, historia_sorteio;
reset session_replication_role;
reset work_mem;

vacuum analyze;

-- What the history holds, table by table (the vacuum above counted every row).
select 'vendas: ' || count(*) as conferencia from venda;
select c.relname as tabela, c.reltuples::bigint as linhas
  from pg_class c
 where c.relkind = 'r' and c.relnamespace = 'public'::regnamespace
   and c.relname in ('venda', 'vendaitem', 'encerravenda', 'encerravendaitem', 'caixa', 'caixaitem',
                     'venda_pag_antecipado', 'movimentoestoque', 'movimento_estoque_composicao',
                     'creceber', 'movimentocontacliente')
 order by c.relname;
