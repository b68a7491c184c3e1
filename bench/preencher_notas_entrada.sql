-- Fills a database built from db/schema for the supplier XML import: a company with its default
-- payables account, stock sector 1, one category and unit, the supplier of the notes and 1 000 other
-- products in the catalogue.
--
-- Run as: psql -f preencher_notas_entrada.sql

set client_encoding = 'UTF8';
\set ON_ERROR_STOP on

insert into empresas (emp_001, emp_002, emp_003, sit_001) values (1, 'EMPRESA BENCH', 'BENCH', 4);
insert into usuarios (usu_001, usu_002, usu_003, sit_001, b_acesso_nfe) values (1, 'BENCH', 'BENCH', 4, true);
insert into conta (id_empresa, id_conta, descricao, b_pagar, b_receber, id_situacao) values (1, 1, 'MERCADORIAS', true, false, 4);
update empresas set id_conta_padrao_cpagar_nfe = 1 where emp_001 = 1;
insert into setor_estoque (id_setor, id_empresa, descricao) values (1, 1, 'GERAL');
insert into categoria (emp_001, cat_001, cat_002, sit_001) values (1, 1, 'GERAL', 4);
insert into unidades (emp_001, uni_001, uni_002, uni_003, sit_001) values (1, 1, 'UNIDADE', 'UN', 4);
insert into fornecedor (id_empresa, id_fornecedor, razao_social, nome_fantasia, cnpj, id_situacao)
values (1, 1, 'FORNECEDOR BENCH', 'FORNECEDOR', '12345678000190', 4);
insert into materiais (emp_001, mat_001, mat_003, mat_004, mat_008, mat_012, id_setor, uni_001, cat_001, sit_001)
select 1, n, 'PRODUTO ' || n, 'P' || n, 10.00, 5.00, 1, 1, 1, 4 from generate_series(1, 1000) n;
