-- Fills a database built from db/schema with :vendas concluded delivery and pre-order sales for the
-- delivery desk. Whatever the size, the desk shows the same 21 open orders: 12 in process (3 of them
-- picked up at the counter), 5 in transit with their courier and 4 pre-orders scheduled, each with a
-- customer of its district and an advance payment on some; 200 customers and a few open table sales
-- complete the picture.
--
-- Run as: psql -v vendas=1000000 -f preencher_delivery.sql

set client_encoding = 'UTF8';
\set ON_ERROR_STOP on

insert into empresas (emp_001, emp_002, emp_003, sit_001, taxadeliverypadrao) values (1, 'EMPRESA BENCH', 'BENCH', 4, 5.00);
insert into usuarios (usu_001, usu_002, usu_003, sit_001, b_funcao_entregador) values (1, 'ENTREGADOR', 'MOTO', 4, true);
insert into bairro (emp_001, bai_001, bai_002, bai_003, sit_001)
select 1, b, 'BAIRRO ' || b, 3.00 + b, 4 from generate_series(1, 10) b;
insert into clientes (emp_001, cli_001, cli_002, cli_012, bai_001, cep_003, sit_001)
select 1, c, 'CLIENTE ' || c, '11' || lpad(c::text, 8, '0'), 1 + c % 10, 'BAIRRO ' || (1 + c % 10), 4
  from generate_series(1, 200) c;

-- The history: every order concluded (or cancelled, one in 20), none of them on the desk.
insert into venda (emp_001, ven_001, ven_002, ven_004, dat_001_1, ven_008, ven_009, ven_023, ven_024, ven_029, cli_001,
                   sit_001, b_taxa_entrega, id_entregador, data_saida, data_entrega, terminal_abertura)
select 1, v, 0,
       timestamp '2015-01-01' + (v * interval '3 minutes'),
       timestamp '2015-01-01' + (v * interval '3 minutes'),
       5.00, 25.00 + v % 90, 'N',
       case when v % 10 = 0 then 'E' else 'D' end,
       v, 1 + v % 200,
       case when v % 20 = 0 then 2 else 1 end,
       v % 7 <> 0, 1,
       timestamp '2015-01-01' + (v * interval '3 minutes') + interval '10 minutes',
       timestamp '2015-01-01' + (v * interval '3 minutes') + interval '35 minutes',
       'TERMINAL0' || (1 + v % 3)
  from generate_series(1, :vendas - 21) v;

-- The desk's orders, the newest ones.
insert into venda (emp_001, ven_001, ven_002, ven_004, dat_001_1, ven_008, ven_009, ven_023, ven_024, ven_029, cli_001,
                   sit_001, b_taxa_entrega, id_entregador, data_saida, data_agendamento, hora_agendamento,
                   terminal_abertura)
select 1, :vendas - 21 + n, 0, localtimestamp - n * interval '4 minutes', localtimestamp, 5.00, 40.00 + n, 'N',
       case when n > 17 then 'E' else 'D' end,
       :vendas - 21 + n, n,
       case when n <= 12 then 8 when n <= 17 then 6 else 19 end,
       n not in (2, 5, 9),
       case when n between 13 and 17 then 1 end,
       case when n between 13 and 17 then localtimestamp - interval '5 minutes' end,
       case when n > 17 then current_date + 1 end,
       case when n > 17 then time '19:00' end,
       'TERMINAL01'
  from generate_series(1, 21) n;

insert into venda_pag_antecipado (id_venda, id_empresa, id_formapgto, valor, id_situacao)
select :vendas - 21 + n, 1, 1, 20.00, 4 from generate_series(1, 21, 3) n;
-- Advance payments of the concluded history, as years of orders leave them.
insert into venda_pag_antecipado (id_venda, id_empresa, id_formapgto, valor, id_situacao)
select v, 1, 1, 20.00, case when v % 9 = 0 then 2 else 4 end from generate_series(1, :vendas - 21, 7) v;

analyze;
