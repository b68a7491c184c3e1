-- Fills a database built from db/schema for the fiscal sales list: :vendas sales of other months
-- (2015 to 2020) and, whatever the size, the month measured (December 2026) with 300 NFC-e, each with
-- its cash item.
--
-- Run as: psql -v vendas=1000000 -f preencher_vendas_fiscais.sql

set client_encoding = 'UTF8';
\set ON_ERROR_STOP on

insert into empresas (emp_001, emp_002, emp_003, sit_001) values (1, 'EMPRESA BENCH', 'BENCH', 4);
insert into caixa (id_empresa, id_caixa, id_situacao, terminal) values (1, 1, 4, 'BENCH');
insert into clientes (emp_001, cli_001, cli_002, sit_001) select 1, c, 'CLIENTE ' || c, 4 from generate_series(1, 50) c;

insert into venda (emp_001, ven_001, ven_024, tipofiscal, ven_037, ven_038, numero_cupom, ven_009, cli_001, sit_001,
                   nfce_contingencia)
select 1, n, (array['M', 'B', 'D', 'C', 'P'])[1 + n % 5], 'NFCE', timestamp '2026-12-01' + n * interval '2 hours',
       lpad(n::text, 44, '3'), n, 25.00, 1 + n % 50, (array[1, 1, 1, 2])[1 + n % 4], n % 10 = 0
  from generate_series(1, 300) n;

insert into venda (emp_001, ven_001, ven_024, tipofiscal, ven_037, ven_038, numero_cupom, ven_009, cli_001, sit_001)
select 1, 300 + n, 'B', (array['NFCE', 'SAT'])[1 + n % 2], timestamp '2015-01-01' + n * interval '3 minutes',
       lpad((300 + n)::text, 44, '3'), n, 25.00, 1 + n % 50, 1
  from generate_series(1, :vendas) n;

insert into caixaitem (id_empresa, id_caixa, item, id_venda) select 1, 1, ven_001, ven_001 from venda;

analyze;
