-- Adds to a database filled by preencher.sql what the closing screen opens on: the products of the
-- history, a user, an open cash register, the usual payment forms and one open table sale of 30
-- lines (sale 99999999), whatever the size of the history around it; and, for the closing by
-- "Confirma", a table sale of 10 lines (99999998) and one of 100 (99999997), where the last ten
-- products are made of two ingredients each.
--
-- Run as: psql -f preencher_fechamento.sql

set client_encoding = 'UTF8';
\set ON_ERROR_STOP on

insert into setor_estoque (id_setor, id_empresa, descricao) values (1, 1, 'GERAL') on conflict do nothing;

insert into materiais (emp_001, mat_001, mat_003)
select 1, m, 'PRODUTO ' || m from generate_series(1, 50) m
on conflict do nothing;

insert into usuarios (usu_001, usu_002, usu_003, sit_001, pecentual_desconto)
values (1, 'CAIXA', 'CAIXA', 4, 0)
on conflict do nothing;

insert into caixa (id_empresa, id_caixa, id_situacao, terminal, id_usuario) values (1, 1, 4, 'TERMINAL01', 1);

insert into formapgto (emp_001, for_001, for_002, sfi_codigo, bandeira_cartao, b_fiado, b_devolucao, id_conta, sit_001)
values (1, 1, 'DINHEIRO', 1, null, false, false, null, 4), (1, 2, 'CHEQUE', 2, null, false, false, null, 4),
       (1, 3, 'MASTER CREDITO', 3, 'M', false, false, null, 4), (1, 4, 'VISA CREDITO', 3, 'V', false, false, null, 4),
       (1, 5, 'ELO CREDITO', 3, 'E', false, false, null, 4), (1, 6, 'MASTER DEBITO', 4, 'M', false, false, null, 4),
       (1, 7, 'VISA DEBITO', 4, 'V', false, false, null, 4), (1, 8, 'A RECEBER', 10, null, true, false, 1, 4),
       (1, 9, 'PIX', 11, null, false, false, null, 4), (1, 10, 'VALE REFEICAO', 6, null, false, false, null, 4);

insert into venda (emp_001, ven_001, ven_024, ven_025, sit_001, ven_009, ven_029, dat_001_1, nro_pessoas)
values (1, 99999999, 'M', 1, 8, 300.00, 99999999, localtimestamp, 2);

insert into vendaitem (emp_001, ven_001, ite_001, mat_001, ite_002, ite_003, ite_005, desconto, ite_008, ite_011,
                       ite_012, ite_013, gar_001, sit_001, data_hora_lancamento, quantidade_impressao)
select 1, 99999999, i, i, 1, 10.00, 10.00, 0, 'S', 'N', 'N', 1, 1, 4, localtimestamp + i * interval '1 second', 0
  from generate_series(1, 30) i;

insert into composicao (id_empresa, id_composicao, descricao, id_setor, valor_custo)
select 1, c, 'INGREDIENTE ' || c, 1, 1.00 from generate_series(1, 20) c
on conflict do nothing;
insert into materiais_composicao (id_material, id_empresa, quantidade, id_composicao)
select m, 1, 0.125 * k, (m - 41) * 2 + k from generate_series(41, 50) m, generate_series(1, 2) k
 where not exists (select 1 from materiais_composicao where id_empresa = 1 and id_material = m);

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
