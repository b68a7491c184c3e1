-- Fills a database built from db/schema for the sales reports: :vendas closed sales of other months
-- (from 2015 on), each with two items and a cash item, their payables, and, whatever the size, the
-- month measured (March 2026) with 300 sales of 20 products and 30 paid payables.
--
-- Run as: psql -v vendas=1000000 -f preencher_relatorios.sql

set client_encoding = 'UTF8';
\set ON_ERROR_STOP on

insert into empresas (emp_001, emp_002, emp_003, sit_001) values (1, 'EMPRESA BENCH', 'BENCH', 4);
insert into caixa (id_empresa, id_caixa, id_situacao, terminal, data_abertura) values (1, 1, 4, 'BENCH', '2015-01-01');
insert into categoria (emp_001, cat_001, cat_002, sit_001) values (1, 1, 'GERAL', 4);
insert into materiais (emp_001, mat_001, mat_004, mat_003, cat_001, mat_008, mat_012, sit_001)
select 1, m, lpad(m::text, 4, '0'), 'PRODUTO ' || m, 1, 10.00, 4.00, 4 from generate_series(1, 20) m;

insert into venda (emp_001, ven_001, ven_004, ven_024, sit_001, ven_009)
select 1, n, timestamp '2026-03-01' + n * interval '2 hours' + interval '1 minute', 'B', 1, 20.00
  from generate_series(1, 300) n;
insert into venda (emp_001, ven_001, ven_004, ven_024, sit_001, ven_009)
select 1, 300 + n, timestamp '2015-01-01' + n * interval '2 minutes', 'B', 1, 20.00
  from generate_series(1, :vendas) n;
insert into vendaitem (emp_001, ven_001, ite_001, mat_001, ite_002, ite_003, ite_005, sit_001)
select 1, ven_001, i, 1 + (ven_001 + i) % 20, 1, 10.00, 10.00, 4 from venda, generate_series(1, 2) i;
insert into caixaitem (id_empresa, id_caixa, item, tipo_movimento, valor, data, id_venda)
select 1, 1, ven_001, 'E', ven_009, ven_004, ven_001 from venda;

insert into cpagar (id_cpagar, id_empresa, descricao, valor, valor_pago, data, data_vencimento, data_pagamento, id_situacao)
select n, 1, 'CONTA ' || n, 50.00, 50.00, timestamp '2026-03-01' + n * interval '1 day' - interval '1 day',
       date '2026-03-01' + (n - 1), timestamp '2026-03-01' + (n - 1) * interval '1 day' + interval '10 hours', 7
  from generate_series(1, 30) n;
insert into cpagar (id_cpagar, id_empresa, descricao, valor, valor_pago, data, data_vencimento, data_pagamento, id_situacao)
select 30 + n, 1, 'CONTA ' || n, 50.00, 50.00, timestamp '2015-01-01' + n * interval '1 hour', date '2015-01-01',
       timestamp '2015-01-01' + n * interval '1 hour', 7
  from generate_series(1, :vendas / 100) n;

analyze;
