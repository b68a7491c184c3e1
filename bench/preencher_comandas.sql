-- Fills a database built from db/schema with a history of :vendas closed tab sales (one in 20
-- cancelled), two lines each, on tab numbers 1 to 500, so that every number (tab 10 too) was used
-- many times before. Whatever the size, tab 10 is open now with the same 6 lines (one of them
-- cancelled), and tabs 11 to 30 are open beside it.
--
-- Run as: psql -v vendas=1000000 -f preencher_comandas.sql

set client_encoding = 'UTF8';
\set ON_ERROR_STOP on

insert into empresas (emp_001, emp_002, emp_003, sit_001, numero_comanda_inicio, numero_comanda_fim)
values (1, 'EMPRESA BENCH', 'BENCH', 4, 1, 500);
insert into usuarios (usu_001, usu_002, usu_003, sit_001) values (1, 'GARCOM', 'GARCOM', 4);
insert into materiais (emp_001, mat_001, mat_003, mat_004, sit_001, mat_008)
select 1, m, 'PRODUTO ' || m, m::text, 4, 5.00 + m from generate_series(1, 50) m;

insert into venda (emp_001, ven_001, ven_002, ven_004, dat_001_1, ven_009, ven_015, ven_023, ven_024, ven_026,
                   ven_029, sit_001, terminal_abertura)
select 1, v, 0, timestamp '2015-01-01' + (v * interval '3 minutes'), timestamp '2015-01-01' + (v * interval '3 minutes'),
       20.00, 0, 'N', 'C', 1 + v % 500, v, case when v % 20 = 0 then 2 else 1 end, 'TERMINAL01'
  from generate_series(1, :vendas) v;

insert into vendaitem (emp_001, ven_001, ite_001, mat_001, ite_002, ite_003, ite_005, sit_001, ite_008, ite_011, ite_012,
                       ite_013, gar_001, numero_pedido)
select 1, v, i, 1 + (v + i) % 50, 1, 10.00, 10.00, 4, 'S', 'N', 'S', 2, 1, 1
  from generate_series(1, :vendas) v, generate_series(1, 2) i;

-- The open tabs, the newest sales.
insert into venda (emp_001, ven_001, ven_002, ven_004, dat_001_1, ven_009, ven_015, ven_023, ven_024, ven_026,
                   ven_029, sit_001, terminal_abertura)
select 1, :vendas + n, 0, localtimestamp, localtimestamp, 30.00, 0, 'N', 'C', 9 + n, :vendas + n,
       case when n = 2 then 21 else 8 end, 'TERMINAL01'
  from generate_series(1, 21) n;
insert into vendaitem (emp_001, ven_001, ite_001, mat_001, ite_002, ite_003, ite_005, sit_001, ite_008, ite_011, ite_012,
                       ite_013, gar_001, numero_pedido)
select 1, :vendas + n, i, i, 1, 5.00, 5.00, case when i = 3 then 2 else 4 end, 'S', 'N', 'N', 2, 1, 1
  from generate_series(1, 21) n, generate_series(1, 6) i;

vacuum analyze;

select 'vendas: ' || count(*) as conferencia from venda;
