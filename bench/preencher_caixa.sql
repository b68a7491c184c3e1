-- Adds to a database filled by preencher_historia.sql (a shop's history of sales in older registers:
-- one register a day on each of three terminals, from 2015 on, with every cash item, closing and stock
-- movement of those sales), for the cash-register status list, one month (March 2024) of 60
-- registers with 30 000 cash items, whatever the size of the history: each register's opening
-- amount, supplies, withdrawals and sale payments of closed sales (one in 50 cancelled with its
-- reversal), every sale with its item, its closing and its payment line.
--
-- Run as: psql -f preencher_caixa.sql

set client_encoding = 'UTF8';
\set ON_ERROR_STOP on

-- The month's registers and sales are numbered after the history's.
select coalesce(max(id_caixa), 0) as antigos from caixa where id_empresa = 1 \gset
select coalesce(max(ven_001), 0) as vendas_antigas from venda where emp_001 = 1 \gset

insert into caixa (id_empresa, id_caixa, data_abertura, hora_abertura, data_fechamento, hora_fechamento, valor_inicial,
                   id_usuario, id_usuario_fechamento, terminal, id_situacao, valor_informado_dinheiro)
select 1, :antigos + c, d, d::time, d + interval '10 hours', (d + interval '10 hours')::time, 100.00, 1, 2,
       'TERMINAL0' || (1 + c % 3), 1, 500.00
  from (select c, timestamp '2024-03-01 08:00' + (c - 1) * interval '12 hours' as d from generate_series(1, 60) c) x;

-- The month's cash items: n numbers them, k is an item's number in its register, and its kind: the
-- opening amount, a supply, a withdrawal, a sale payment or the reversal of the sale paid just before
-- (that sale cancelled).
create temporary table itens_bench as
select n, :antigos + 1 + (n - 1) / 500 as id_caixa, k, :vendas_antigas + n as venda,
       timestamp '2024-03-01 08:00' + ((n - 1) / 500) * interval '12 hours' + k * interval '1 minute' as data,
       case when k = 1 then 'A' when k % 10 = 0 then 'S' when k % 10 = 5 then 'R' when k % 50 = 49 then 'X' else 'V' end
         as tipo
  from (select n, 1 + (n - 1) % 500 as k from generate_series(1, 30000) n) x;

insert into venda (emp_001, ven_001, ven_004, ven_024, ven_007, ven_008, ven_009, sit_001, nro_pessoas, id_caixa_abertura)
select 1, venda, data, (array['M', 'C', 'B', 'D', 'P'])[1 + (n / 3) % 5],
       case when n % 7 = 0 then 1.00 else 0 end, case when n % 5 = 0 then 2.00 else 0 end,
       20.00 + n % 30, case when k % 50 = 48 then 2 else 1 end, 1 + n % 4, id_caixa
  from itens_bench where tipo = 'V';

insert into vendaitem (emp_001, ven_001, ite_001, mat_001, ite_002, ite_003, ite_005, desconto, gar_001, sit_001)
select 1, venda, 1, 1 + n % 20, 1, 20.00 + n % 30, 20.00 + n % 30 - case when n % 11 = 0 then 1.00 else 0 end,
       case when n % 11 = 0 then 1.00 else 0 end, 1, 4
  from itens_bench where tipo = 'V';

insert into encerravenda (emp_001, enc_001, ven_001, sit_001)
select 1, venda, venda, case when k % 50 = 48 then 2 else 1 end from itens_bench where tipo = 'V';

insert into encerravendaitem (emp_001, enc_001, ite_001, ite_003, id_formapgto)
select 1, venda, 1, 20.00 + n % 30, 1 + n % 4 from itens_bench where tipo = 'V';

insert into caixaitem (id_empresa, id_caixa, item, tipo_movimento, classificacao, valor, id_formapgto, data, observacao,
                       id_venda, id_encerravenda, item_encerravenda, antecipado)
select 1, id_caixa, k,
       case when tipo in ('R', 'X') then 'S' else 'E' end,
       case tipo when 'A' then null when 'S' then 'S' when 'R' then 'R' when 'X' then 'E' else 'V' end,
       case tipo when 'A' then 100.00 when 'S' then 10.00 when 'R' then 10.00 else 20.00 + v % 30 end,
       case tipo when 'A' then null when 'S' then 1 when 'R' then 1 else 1 + v % 4 end,
       data,
       case when tipo in ('S', 'R') then 'MOVIMENTO ' || n end,
       :vendas_antigas + v, :vendas_antigas + v, case when v is not null then 1 end, false
  from (select i.*, case tipo when 'V' then n when 'X' then n - 1 end as v from itens_bench i) x;

analyze;
