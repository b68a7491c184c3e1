-- Fills a database built from db/schema for the receivables screen's customer list: :contas
-- receivables of other periods (due 2015 to 2020) and other customers (one for every 50 of them)
-- and, whatever the size, the period measured (December 2026) with 40 customers and 400 receivables,
-- pending, paid and cancelled.
--
-- Run as: psql -v contas=1000000 -f preencher_receber.sql

set client_encoding = 'UTF8';
\set ON_ERROR_STOP on

insert into empresas (emp_001, emp_002, emp_003, sit_001) values (1, 'EMPRESA BENCH', 'BENCH', 4);

select greatest(:contas / 50, 1) as outros \gset

insert into clientes (emp_001, cli_001, cli_002, saldo_atual, limite_credito, sit_001)
select 1, c, 'CLIENTE ' || c, -10.00 * (c % 7), 500.00, 4 from generate_series(1, 40 + :outros) c;

-- The period's customers are 1 to 40.
insert into creceber (id_empresa, data, id_cliente, id_venda, nota, documento, valor_nota, valor, valor_pago,
                      data_vencimento, id_situacao)
select 1, timestamp '2026-11-01' + n * interval '1 minute', 1 + n % 40, null, n, n || '-1', 50.00, 50.00, 0,
       date '2026-12-01' + (n % 31), (array[4, 4, 7, 2])[1 + n % 4]
  from generate_series(1, 400) n;

insert into creceber (id_empresa, data, id_cliente, id_venda, nota, documento, valor_nota, valor, valor_pago,
                      data_vencimento, id_situacao)
select 1, timestamp '2015-01-01' + n * interval '3 minutes', 41 + n % :outros, null, n, n || '-1', 30.00, 30.00, 30.00,
       date '2015-01-01' + (n % 2190), 7
  from generate_series(1, :contas) n;

analyze;
