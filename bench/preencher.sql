-- Fills a database built from db/schema with a sale history of :linhas vendaitem rows (ten lines a
-- sale) of which exactly 50 wait for the kitchen dispatch: the ten lines of each of the five newest
-- sales, open at tables, tabs, the counter and the delivery desk.
--
-- The history holds what a shop's database holds after years: printed lines, counter and PDV lines
-- that never go to production (ite_008 and ite_011 both N), lines with printer code 0, and lines
-- cancelled while they waited to be printed (still marked to print, but not live).
--
-- Run as: psql -v linhas=1000000 -f preencher.sql

set client_encoding = 'UTF8';
\set ON_ERROR_STOP on

insert into empresas (emp_001, emp_002, emp_003, sit_001) values (1, 'EMPRESA BENCH', 'BENCH', 4);

insert into mesa (emp_001, mes_001, mes_002, mes_003, sit_001)
select 1, m, 'MESA ' || m, m, 4 from generate_series(1, 40) m;

-- The sales: ven_001 1 to :linhas/10, the five newest ones open.
insert into venda (emp_001, ven_001, ven_002, ven_004, ven_009, ven_023, ven_024, ven_025, ven_026, ven_029,
                   cli_001, sit_001, terminal_abertura)
select 1, v,
       0,
       timestamp '2015-01-01' + (v * interval '3 minutes'),
       0,
       'N',
       (array['M', 'C', 'B', 'D', 'P'])[1 + v % 5],
       case when v % 5 = 0 then 1 + v % 40 end,
       case when v % 5 = 1 then 1 + v % 200 end,
       v,
       0,
       case when v > (:linhas / 10) - 5 then 8 else 1 end,
       'TERMINAL0' || (1 + v % 3)
  from generate_series(1, :linhas / 10) v;

-- The lines: line g is line 1 + (g - 1) % 10 of sale 1 + (g - 1) / 10.
insert into vendaitem (emp_001, ven_001, ite_001, mat_001, ite_002, ite_003, ite_005, desconto, ite_008, ite_011,
                       ite_012, ite_013, gar_001, sit_001, data_hora_lancamento, quantidade_impressao, ite_comp)
select 1, v, i,
       1 + g % 50,
       1, 10.00, 10.00, 0,
       -- printed to production, or never sent (printer code 0, PDV lines)
       case when g % 6 = 0 or v % 5 = 4 then 'N' else 'S' end,
       -- one line in 97 was cancelled while it waited to be printed
       case when g % 97 = 0 then 'S' else 'N' end,
       'S',
       g % 6,
       1,
       case when g % 97 = 0 then 2 else 4 end,
       timestamp '2015-01-01' + (v * interval '3 minutes'),
       0,
       'TERMINAL0' || (1 + g % 3)
  from generate_series(1, :linhas) g
 cross join lateral (select 1 + (g - 1) / 10 as v, 1 + (g - 1) % 10 as i) l;

-- The cancelled lines waited unprinted.
update vendaitem set ite_008 = 'N' where sit_001 = 2;

-- The five open sales are a table, a tab, a counter and a delivery sale (no PDV sale is
-- dispatched): their 50 lines are sent and not yet printed, on printers 1 to 5, from two terminals.
-- Their tables and tab are counted from the newest sale, so that every size of history has the same
-- ones (tables 2 and 3, tab 105), none shared with the sales that other benchmarks add on table 1.
update venda set ven_024 = (array['M', 'C', 'B', 'D', 'M'])[ven_001 % 5 + 1],
                 ven_025 = case when (array['M', 'C', 'B', 'D', 'M'])[ven_001 % 5 + 1] = 'M'
                                then 2 + (:linhas / 10 - ven_001) end,
                 ven_026 = case when (array['M', 'C', 'B', 'D', 'M'])[ven_001 % 5 + 1] = 'C'
                                then 101 + (:linhas / 10 - ven_001) end
 where emp_001 = 1 and sit_001 = 8;

update vendaitem set ite_008 = 'N', ite_011 = 'S', sit_001 = 4, quantidade_impressao = ite_002,
                     ite_013 = 1 + ite_001 % 5,
                     ite_comp = 'TERMINAL0' || (1 + ite_001 % 2)
 where emp_001 = 1 and ven_001 > (:linhas / 10) - 5;

vacuum analyze;

-- Holds when the history is as meant: exactly 50 pending lines.
select case when count(*) = 50 then 'pendentes: 50' else 'ERRO: ' || count(*) || ' linhas pendentes' end as conferencia
  from vendaitem where ite_008 = 'N' and ite_011 = 'S' and sit_001 = 4;
