-- Adds to a database filled by preencher.sql or preencher_mapa.sql what the closing screen opens on:
-- the register rows of preencher_catalogo.sql (where the history has not made them), the register
-- open on TERMINAL01 and one open table sale of 30 lines (sale 99999999), whatever the size of the
-- history around it; and, for the closing by "Confirma", a table sale of 10 lines (99999998) and
-- one of 100 (99999997), where the last ten products are made of two ingredients each.
--
-- Run as: psql -f preencher_fechamento.sql

set client_encoding = 'UTF8';
\set ON_ERROR_STOP on

\ir preencher_catalogo.sql

-- The register open on TERMINAL01, the newest of the company's.
insert into caixa (id_empresa, id_caixa, id_situacao, terminal, id_usuario)
select 1, coalesce(max(id_caixa), 0) + 1, 4, 'TERMINAL01', 1 from caixa where id_empresa = 1;

insert into venda (emp_001, ven_001, ven_024, ven_025, sit_001, ven_009, ven_029, dat_001_1, nro_pessoas)
values (1, 99999999, 'M', 1, 8, 300.00, 99999999, localtimestamp, 2);

insert into vendaitem (emp_001, ven_001, ite_001, mat_001, ite_002, ite_003, ite_005, desconto, ite_008, ite_011,
                       ite_012, ite_013, gar_001, sit_001, data_hora_lancamento, quantidade_impressao)
select 1, 99999999, i, i, 1, 10.00, 10.00, 0, 'S', 'N', 'N', 1, 1, 4, localtimestamp + i * interval '1 second', 0
  from generate_series(1, 30) i;

insert into venda (emp_001, ven_001, ven_024, ven_025, sit_001, ven_009, ven_029, dat_001_1, nro_pessoas)
values (1, 99999998, 'M', 2, 8, 100.00, 99999998, localtimestamp, 2),
       (1, 99999997, 'M', 3, 8, 1000.00, 99999997, localtimestamp, 2);
insert into vendaitem (emp_001, ven_001, ite_001, mat_001, ite_002, ite_003, ite_005, desconto, ite_008, ite_011,
                       ite_012, ite_013, gar_001, sit_001, data_hora_lancamento, quantidade_impressao)
select 1, 99999998, i, 40 + i, 1, 10.00, 10.00, 0, 'S', 'N', 'N', 1, 1, 4, localtimestamp + i * interval '1 second', 0
  from generate_series(1, 10) i
union all
select 1, 99999997, i, (i - 1) % 50 + 1, 1, 10.00, 10.00, 0, 'S', 'N', 'N', 1, 1, 4,
       localtimestamp + i * interval '1 second', 0
  from generate_series(1, 100) i;

vacuum analyze;
