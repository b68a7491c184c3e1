-- Fills a database built from db/schema with a sale history of :vendas venda rows for the table
-- map. Whatever the size, the map has the same 37 cells: 12 occupied, 3 pre-closed and 2 closed
-- tables waiting to be released, 3 reserved tables, and 15 open, 1 pre-closed and 1 closed tabs
-- waiting to be released; 2 of the pre-closed tables have a bill asked for by a mobile device. The
-- rest of the history is what years of a shop leave: closed and cancelled table and tab sales,
-- counter, PDV and delivery sales, and advance payments, some of them reversed.
--
-- Run as: psql -v vendas=1000000 -f preencher_mapa.sql

set client_encoding = 'UTF8';
\set ON_ERROR_STOP on

insert into empresas (emp_001, emp_002, emp_003, sit_001, numero_comanda_inicio, numero_comanda_fim)
values (1, 'EMPRESA BENCH', 'BENCH', 4, 1, 500);

-- 40 tables; 3 of them reserved.
insert into mesa (emp_001, mes_001, mes_002, mes_003, sit_001, nome_reserva, hora_reserva)
select 1, m, 'MESA ' || m, m, case when m > 37 then 19 else 4 end,
       case when m > 37 then 'RESERVA ' || m end, case when m > 37 then time '20:00' end
  from generate_series(1, 40) m;

-- The history: every sale closed (or cancelled, one in 20), none of them still on the map.
insert into venda (emp_001, ven_001, ven_002, ven_004, dat_001_1, ven_009, ven_015, ven_023, ven_024, ven_025,
                   ven_026, ven_029, cli_001, sit_001, terminal_abertura)
select 1, v, 0,
       timestamp '2015-01-01' + (v * interval '3 minutes'),
       timestamp '2015-01-01' + (v * interval '3 minutes'),
       10.00 + v % 90,
       0,
       'N',
       (array['M', 'C', 'B', 'D', 'P'])[1 + v % 5],
       case when v % 5 = 0 then 1 + v % 37 end,
       case when v % 5 = 1 then 1 + v % 500 end,
       v,
       0,
       case when v % 20 = 0 then 2 else 1 end,
       'TERMINAL0' || (1 + v % 3)
  from generate_series(1, :vendas - 34) v;

-- The map's sales, the newest ones: tables 1 to 17 and tabs 1 to 17.
insert into venda (emp_001, ven_001, ven_002, ven_004, dat_001_1, ven_009, ven_015, ven_023, ven_024, ven_025,
                   ven_026, ven_029, ven_027, cli_001, sit_001, terminal_abertura)
select 1, :vendas - 34 + n, 0, localtimestamp, localtimestamp, 20.00 + n,
       case when n in (16, 17, 34) then 1 else 0 end,
       'N',
       case when n <= 17 then 'M' else 'C' end,
       case when n <= 17 then n end,
       case when n > 17 then n - 17 end,
       :vendas - 34 + n,
       'CLIENTE ' || n,
       0,
       case when n in (16, 17, 34) then 1 when n in (13, 14, 15, 33) then 21 else 8 end,
       'TERMINAL01'
  from generate_series(1, 34) n;

-- Bills asked for by mobile devices: the two newest pre-closed tables; and one in a thousand sales of
-- the history, closed before its bill printed, still carrying its request.
update venda set imprimir_prefechamento_mobile = true where ven_001 in (:vendas - 34 + 13, :vendas - 34 + 14);
update venda set imprimir_prefechamento_mobile = true where ven_001 <= :vendas - 34 and ven_001 % 1000 = 7;

-- Advance payments: one in 50 sales of the history had one (a tenth of them reversed), and five
-- of the open sales have one.
insert into venda_pag_antecipado (id_venda, id_empresa, id_formapgto, valor, id_situacao)
select v, 1, 1, 5.00, case when v % 500 = 0 then 2 else 4 end
  from generate_series(50, :vendas - 34, 50) v;
insert into venda_pag_antecipado (id_venda, id_empresa, id_formapgto, valor, id_situacao)
select :vendas - 34 + n, 1, 1, 10.00, 4 from generate_series(1, 5) n;

vacuum analyze;

select 'vendas: ' || count(*) as conferencia from venda;
