-- Adds to a database filled by preencher_historia.sql (a shop's history of concluded sales with
-- their lines, closings, payment lines, registers, cash items, advance payments, receivables and
-- stock movements) the table map's sales, numbered after the history's. Whatever the size of the
-- history, the map has the same 37 cells: 12 occupied, 3 pre-closed and 2 closed tables waiting to be
-- released, 3 reserved tables, and 15 open, 1 pre-closed and 1 closed tabs waiting to be released; 2
-- of the pre-closed tables have a bill asked for by a mobile device.
--
-- Run as: psql -f preencher_mapa.sql

set client_encoding = 'UTF8';
\set ON_ERROR_STOP on

-- 40 tables; 3 of them reserved.
insert into mesa (emp_001, mes_001, mes_002, mes_003, sit_001, nome_reserva, hora_reserva)
select 1, m, 'MESA ' || m, m, case when m > 37 then 19 else 4 end,
       case when m > 37 then 'RESERVA ' || m end, case when m > 37 then time '20:00' end
  from generate_series(1, 40) m;

select coalesce(max(ven_001), 0) as historia from venda where emp_001 = 1 \gset

-- The map's sales, the newest ones: tables 1 to 17 and tabs 1 to 17.
insert into venda (emp_001, ven_001, ven_002, ven_004, dat_001_1, ven_009, ven_015, ven_023, ven_024, ven_025,
                   ven_026, ven_029, ven_027, cli_001, sit_001, terminal_abertura)
select 1, :historia + n, 0, localtimestamp, localtimestamp, 20.00 + n,
       case when n in (16, 17, 34) then 1 else 0 end,
       'N',
       case when n <= 17 then 'M' else 'C' end,
       case when n <= 17 then n end,
       case when n > 17 then n - 17 end,
       :historia + n,
       'CLIENTE ' || n,
       0,
       case when n in (16, 17, 34) then 1 when n in (13, 14, 15, 33) then 21 else 8 end,
       'TERMINAL01'
  from generate_series(1, 34) n;

-- Bills asked for by mobile devices: the two newest pre-closed tables (one in a thousand sales of
-- the history, closed before its bill printed, still carries its request).
update venda set imprimir_prefechamento_mobile = true where ven_001 in (:historia + 13, :historia + 14);

-- Five of the open sales have an advance payment (those of the history have theirs).
insert into venda_pag_antecipado (id_venda, id_empresa, id_formapgto, valor, id_situacao)
select :historia + n, 1, 1, 10.00, 4 from generate_series(1, 5) n;

vacuum analyze;

select 'vendas: ' || count(*) as conferencia from venda;
