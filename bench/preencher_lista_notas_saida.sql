-- Company 1 with :notas outgoing notes: 30 of them authorised, of customer 1, in June 2030; the others
-- spread over the ten years before, of 50 customers and every status.
insert into empresas (emp_001, emp_002, crt_codigo, numero_nfe, serie_nfe, sit_001) values (1, 'BENCH', 3, 0, 1, 4);
insert into usuarios (usu_001, usu_002, usu_003, sit_001) values (1, 'BENCH', 'BENCH', 4);
insert into clientes (emp_001, cli_001, cli_002, sit_001) select 1, c, 'CLIENTE ' || c, 4 from generate_series(1, 50) c;
insert into cfop (cfop_codigo, cfop_descricao) values ('5102', 'VENDA');
insert into nota_saida (id_empresa, id_cliente, id_usuario, numero, serie, modelo_especie, cfop, id_situacao, data_emissao,
  valor_total)
select 1, 1 + n % 50, 1, n, 1, 6, '5102', (array[0, 2, 11])[1 + n % 3], date '2030-05-31' - (n % 3650), 10
  from generate_series(1, :notas - 30) n;
insert into nota_saida (id_empresa, id_cliente, id_usuario, numero, serie, modelo_especie, cfop, id_situacao, data_emissao,
  valor_total)
select 1, 1, 1, :notas - 30 + n, 1, 6, '5102', 11, date '2030-06-01' + (n % 30), 10 from generate_series(1, 30) n;
analyze;
