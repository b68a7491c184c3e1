-- Fills a database built from db/schema with a catalogue of :produtos products for the product
-- register: product n has the code n; products 1 to 50 are made of ingredient 1 (the component
-- product 1 named by its code), so an ingredient's cost change meets the same 50 products at every
-- size.
--
-- Run as: psql -v produtos=100000 -f preencher_produtos.sql

set client_encoding = 'UTF8';
\set ON_ERROR_STOP on

insert into empresas (emp_001, emp_002, emp_003, sit_001, b_atualiza_custo_material_composicao)
values (1, 'EMPRESA BENCH', 'BENCH', 4, true);
insert into usuarios (usu_001, usu_002, usu_003, usu_004, sit_001, b_acesso_produtos)
values (1, 'BENCH', 'BENCH', 'x', 4, true);
insert into unidades (emp_001, uni_001, uni_002, uni_003, sit_001) values (1, 1, 'UNIDADE', 'UN', 4);
insert into categoria (emp_001, cat_001, cat_002, sit_001) select 1, c, 'CATEGORIA ' || c, 4 from generate_series(1, 20) c;
insert into setor_estoque (id_setor, id_empresa, descricao) values (1, 1, 'GERAL');

insert into materiais (emp_001, mat_001, mat_003, mat_004, uni_001, cat_001, id_setor, sit_001, mat_008, mat_012,
                       mat_006, mat_018, mtp_001, tipo)
select 1, m, 'PRODUTO ' || m, m::text, 1, 1 + m % 20, 1, 4, 10.00 + m % 50, 4.00, 2.00, 66.67, 1, 'P'
  from generate_series(1, :produtos) m;

insert into composicao (id_empresa, id_composicao, descricao, valor_custo, id_unidade, id_setor, id_situacao)
values (1, 1, 'INGREDIENTE 1', 2.00, 1, 1, 4);
insert into materiais_composicao (id_material, id_empresa, quantidade, id_composicao, codigo_sistema)
select m, 1, 1, 1, 1 from generate_series(1, 50) m;

analyze;
