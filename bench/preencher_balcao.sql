-- Fills a database built from db/schema with a catalogue of :produtos products and one open counter
-- sale of 50 lines, for the counter's item entry. Product n has the code n and the barcode
-- 789 followed by n in ten digits; a tenth of the products are unavailable, as old catalogues are.
--
-- Run as: psql -v produtos=100000 -f preencher_balcao.sql

set client_encoding = 'UTF8';
\set ON_ERROR_STOP on

insert into empresas (emp_001, emp_002, emp_003, sit_001) values (1, 'EMPRESA BENCH', 'BENCH', 4);
insert into unidades (emp_001, uni_001, uni_002, uni_003) values (1, 1, 'UNIDADE', 'UN');
insert into categoria (emp_001, cat_001, cat_002) select 1, c, 'CATEGORIA ' || c from generate_series(1, 20) c;

insert into materiais (emp_001, mat_001, mat_003, mat_004, gtin, uni_001, cat_001, sit_001, disponivel, mat_008, mat_021)
select 1, m, 'PRODUTO ' || m, m::text, '789' || lpad(m::text, 10, '0'), 1, 1 + m % 20,
       case when m % 10 = 0 then 3 else 4 end, m % 10 <> 0, 5.00 + m % 50, m % 3
  from generate_series(1, :produtos) m;

insert into venda (emp_001, ven_001, ven_002, ven_004, dat_001_1, ven_008, ven_023, ven_024, ven_029, sit_001,
                   terminal_abertura)
values (1, 1, 0, localtimestamp, localtimestamp, 0, 'N', 'B', 1, 0, 'TERMINAL01');

insert into vendaitem (emp_001, ven_001, ite_001, mat_001, ite_002, quantidade_impressao, ite_003, ite_005, ite_012,
                       sit_001, ite_011, ite_008, ite_013, desconto, ite_comp, data_hora_lancamento)
select 1, 1, i, 1 + i * 7, 1, 1, 5.00, 5.00, 'N', 4, 'N', 'N', 0, 0, 'TERMINAL01', localtimestamp
  from generate_series(1, 50) i;

analyze;
