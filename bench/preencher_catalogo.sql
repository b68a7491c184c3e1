-- The register rows every sale of company 1 stands on, as a shop keeps them: one stock sector, two
-- categories, 200 products (10,00 to 49,00), 40 ingredients, the products made of them (products 41
-- to 50 of two ingredients each, 101 to 160 of one), 500 customers, the cashier (user 1) and the
-- manager (user 2), and the usual payment forms. Each row is added only where it is missing, so that
-- a fill may include this file more than once. Included by preencher_historia.sql and
-- preencher_fechamento.sql (psql's \ir).

insert into setor_estoque (id_setor, id_empresa, descricao) values (1, 1, 'GERAL') on conflict do nothing;

insert into categoria (emp_001, cat_001, cat_002) values (1, 1, 'BEBIDAS'), (1, 2, 'PORCOES') on conflict do nothing;

insert into materiais (emp_001, mat_001, mat_003, cat_001, mat_008, id_setor)
select 1, m, 'PRODUTO ' || m, 1 + m % 2, 10.00 + m % 40, 1 from generate_series(1, 200) m
on conflict do nothing;

insert into usuarios (usu_001, usu_002, usu_003, sit_001, pecentual_desconto)
values (1, 'CAIXA', 'CAIXA', 4, 0), (2, 'GERENTE', 'GERENTE', 4, 0)
on conflict do nothing;

insert into clientes (emp_001, cli_001, cli_002, saldo_atual)
select 1, c, 'CLIENTE ' || c, 0 from generate_series(1, 500) c
on conflict do nothing;

insert into formapgto (emp_001, for_001, for_002, sfi_codigo, bandeira_cartao, b_fiado, b_devolucao, id_conta, sit_001)
values (1, 1, 'DINHEIRO', 1, null, false, false, null, 4), (1, 2, 'CHEQUE', 2, null, false, false, null, 4),
       (1, 3, 'MASTER CREDITO', 3, 'M', false, false, null, 4), (1, 4, 'VISA CREDITO', 3, 'V', false, false, null, 4),
       (1, 5, 'ELO CREDITO', 3, 'E', false, false, null, 4), (1, 6, 'MASTER DEBITO', 4, 'M', false, false, null, 4),
       (1, 7, 'VISA DEBITO', 4, 'V', false, false, null, 4), (1, 8, 'A RECEBER', 10, null, true, false, 1, 4),
       (1, 9, 'PIX', 11, null, false, false, null, 4), (1, 10, 'VALE REFEICAO', 6, null, false, false, null, 4)
on conflict do nothing;

insert into composicao (id_empresa, id_composicao, descricao, id_setor, valor_custo)
select 1, c, 'INGREDIENTE ' || c, 1, 1.00 from generate_series(1, 40) c
on conflict do nothing;
insert into materiais_composicao (id_material, id_empresa, quantidade, id_composicao)
select m, 1, q, c
  from (select m, 0.125 * k as q, (m - 41) * 2 + k as c from generate_series(41, 50) m, generate_series(1, 2) k
        union all
        select m, 0.200, 21 + m % 20 from generate_series(101, 160) m) x
 where not exists (select 1 from materiais_composicao where id_empresa = 1 and id_material = x.m);
