-- Fills a database built from db/schema for the product list's search: :produtos products of the
-- company and, whatever the size, 20 named "CHOPP ESCURO n" (found by the prefix "chopp" and by the
-- term "escuro") and 500 of another company.
--
-- Run as: psql -v produtos=50000 -f preencher_lista_produtos.sql

set client_encoding = 'UTF8';
\set ON_ERROR_STOP on

insert into empresas (emp_001, emp_002, emp_003, sit_001) values (1, 'EMPRESA BENCH', 'BENCH', 4), (2, 'OUTRA', 'OUTRA', 4);
insert into unidades (emp_001, uni_001, uni_002, uni_003, sit_001) values (1, 1, 'UNIDADE', 'UN', 4);
insert into categoria (emp_001, cat_001, cat_002, sit_001) select 1, c, 'CATEGORIA ' || c, 4 from generate_series(1, 20) c;
insert into setor_estoque (id_setor, id_empresa, descricao) values (1, 1, 'GERAL'), (1, 2, 'GERAL');

insert into materiais (emp_001, mat_001, mat_003, mat_004, uni_001, cat_001, id_setor, sit_001, mat_008, mat_012, mtp_001, tipo)
select 1, n, 'PRODUTO ' || n || ' LATA ' || (n % 97), 'P' || n, 1, 1 + n % 20, 1, 4, 5.00, 2.00, 1, 'P'
  from generate_series(1, :produtos) n;
insert into materiais (emp_001, mat_001, mat_003, mat_004, uni_001, cat_001, id_setor, sit_001, mat_008, mat_012, mtp_001, tipo)
select 1, :produtos + n, 'CHOPP ESCURO ' || n, 'C' || n, 1, 1, 1, 4, 9.00, 4.00, 1, 'P'
  from generate_series(1, 20) n;
insert into materiais (emp_001, mat_001, mat_003, mat_004, uni_001, cat_001, id_setor, sit_001, mat_008, mat_012, mtp_001, tipo)
select 2, n, 'CHOPP ESCURO ' || n, 'C' || n, 1, 1, 1, 4, 9.00, 4.00, 1, 'P'
  from generate_series(1, 500) n;
analyze;
