-- Two outgoing notes of company 1 being typed: number 10 with 10 lines and number 500 with 500, of
-- one product, with weights, so that a line added shares the freight by weight.
insert into empresas (emp_001, emp_002, crt_codigo, numero_nfe, serie_nfe, sit_001) values (1, 'BENCH', 3, 500, 1, 4);
insert into usuarios (usu_001, usu_002, usu_003, sit_001) values (1, 'BENCH', 'BENCH', 4);
insert into clientes (emp_001, cli_001, cli_002, sit_001) values (1, 1, 'CLIENTE', 4);
insert into cfop (cfop_codigo, cfop_descricao) values ('5102', 'VENDA');
insert into setor_estoque (id_setor, id_empresa, descricao) values (1, 1, 'GERAL');
insert into unidades (emp_001, uni_001, uni_002, uni_003, sit_001) values (1, 1, 'UNIDADE', 'UN', 4);
insert into categoria (emp_001, cat_001, cat_002, sit_001) values (1, 1, 'GERAL', 4);
insert into materiais (emp_001, mat_001, mat_004, mat_003, mat_008, uni_001, cat_001, id_setor, sit_001)
  values (1, 1, '1', 'PRODUTO', 5, 1, 1, 1, 4);
insert into nota_saida (id_empresa, id_cliente, id_usuario, numero, serie, modelo_especie, cfop, valor_frete, valor_seguro)
  values (1, 1, 1, 10, 1, 6, '5102', 37, 11), (1, 1, 1, 500, 1, 6, '5102', 37, 11);
insert into nota_saida_item (id_nota_saida, id_empresa, item, id_material, cst, csosn, cst_pis, cst_cofins, ncm, unidade,
  quantidade, valor_unitario, valor_total, valor_base_icms, icms_aliq, valor_icms, peso_unitario_bruto, id_situacao)
select n.id_nota_saida, 1, i, 1, 0, 101, 1, 1, '22021000', 'UN', 2, 5, 10, 10, 18, 1.80, 0.35, 4
  from nota_saida n cross join generate_series(1, n.numero) as i;
update nota_saida n set valor_produtos = (select sum(valor_unitario * quantidade) from nota_saida_item i
  where i.id_nota_saida = n.id_nota_saida);
analyze;
