-- Fills a database built from db/schema for the cash-register status list: :itens cash items in
-- older registers (500 a register, opened from 2015 on) and, whatever the size, one month (March
-- 2024) of 60 registers with 30 000 cash items: each register's opening amount, supplies,
-- withdrawals and sale payments of closed sales (one in 50 cancelled with its reversal), every sale
-- with its item, its closing and its payment line.
--
-- Run as: psql -v itens=1000000 -f preencher_caixa.sql

set client_encoding = 'UTF8';
\set ON_ERROR_STOP on

insert into empresas (emp_001, emp_002, emp_003, sit_001) values (1, 'EMPRESA BENCH', 'BENCH', 4);
insert into usuarios (usu_001, usu_002, usu_003, sit_001) values (1, 'CAIXA', 'CAIXA', 4), (2, 'GERENTE', 'GERENTE', 4);
insert into formapgto (emp_001, for_001, for_002, sfi_codigo, b_fiado) values
  (1, 1, 'DINHEIRO', 1, false), (1, 2, 'VISA DEBITO', 4, false), (1, 3, 'MASTER CREDITO', 3, false),
  (1, 4, 'FIADO', 5, true);
insert into categoria (emp_001, cat_001, cat_002) values (1, 1, 'BEBIDAS'), (1, 2, 'PORCOES');
insert into materiais (emp_001, mat_001, mat_003, cat_001)
select 1, m, 'PRODUTO ' || m, 1 + m % 2 from generate_series(1, 20) m;

select (:itens / 500) as antigos \gset

insert into caixa (id_empresa, id_caixa, data_abertura, hora_abertura, data_fechamento, hora_fechamento, valor_inicial,
                   id_usuario, id_usuario_fechamento, terminal, id_situacao, valor_informado_dinheiro)
select 1, c, d, d::time, d + interval '10 hours', (d + interval '10 hours')::time, 100.00, 1, 2,
       'TERMINAL0' || (1 + c % 3), 1, 500.00
  from (select c, case when c <= :antigos then timestamp '2015-01-01 08:00' + c * interval '12 hours'
                       else timestamp '2024-03-01 08:00' + (c - :antigos - 1) * interval '12 hours' end as d
          from generate_series(1, :antigos + 60) c) x;

-- Cash items: n numbers every item of the history, k its number in its register, and its kind: the
-- opening amount, a supply, a withdrawal, a sale payment or the reversal of the sale paid just before
-- (that sale cancelled).
create temporary table itens_bench as
select n, id_caixa, k,
       case when k = 1 then 'A' when k % 10 = 0 then 'S' when k % 10 = 5 then 'R' when k % 50 = 49 then 'X' else 'V' end
         as tipo
  from (select n, 1 + (n - 1) / 500 as id_caixa, 1 + (n - 1) % 500 as k
          from generate_series(1, :itens + 30000) n) x;

insert into venda (emp_001, ven_001, ven_004, ven_024, ven_007, ven_008, ven_009, sit_001, nro_pessoas, id_caixa_abertura)
select 1, n, timestamp '2015-01-01' + n * interval '1 minute', (array['M', 'C', 'B', 'D', 'P'])[1 + (n / 3) % 5],
       case when n % 7 = 0 then 1.00 else 0 end, case when n % 5 = 0 then 2.00 else 0 end,
       20.00 + n % 30, case when k % 50 = 48 then 2 else 1 end, 1 + n % 4, id_caixa
  from itens_bench where tipo = 'V';

insert into vendaitem (emp_001, ven_001, ite_001, mat_001, ite_002, ite_003, ite_005, desconto, gar_001, sit_001)
select 1, n, 1, 1 + n % 20, 1, 20.00 + n % 30, 20.00 + n % 30 - case when n % 11 = 0 then 1.00 else 0 end,
       case when n % 11 = 0 then 1.00 else 0 end, 1, 4
  from itens_bench where tipo = 'V';

insert into encerravenda (emp_001, enc_001, ven_001, sit_001)
select 1, n, n, case when k % 50 = 48 then 2 else 1 end from itens_bench where tipo = 'V';

insert into encerravendaitem (emp_001, enc_001, ite_001, ite_003, id_formapgto)
select 1, n, 1, 20.00 + n % 30, 1 + n % 4 from itens_bench where tipo = 'V';

insert into caixaitem (id_empresa, id_caixa, item, tipo_movimento, classificacao, valor, id_formapgto, data, observacao,
                       id_venda, id_encerravenda, item_encerravenda, antecipado)
select 1, id_caixa, k,
       case when tipo in ('R', 'X') then 'S' else 'E' end,
       case tipo when 'A' then null when 'S' then 'S' when 'R' then 'R' when 'X' then 'E' else 'V' end,
       case tipo when 'A' then 100.00 when 'S' then 10.00 when 'R' then 10.00 else 20.00 + v % 30 end,
       case tipo when 'A' then null when 'S' then 1 when 'R' then 1 else 1 + v % 4 end,
       timestamp '2015-01-01' + n * interval '1 minute',
       case when tipo in ('S', 'R') then 'MOVIMENTO ' || n end,
       v, v, case when v is not null then 1 end, false
  from (select i.*, case tipo when 'V' then n when 'X' then n - 1 end as v from itens_bench i) x;

analyze;
