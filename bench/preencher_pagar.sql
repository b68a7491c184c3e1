-- Fills a database built from db/schema for the payables list's filter: :contas instalments of other
-- periods (due 2015 to 2020, paid) and of other suppliers and, whatever the size, the period measured
-- (December 2026) with 200 instalments of supplier 7, open, paid and cancelled, and 400 open ones of
-- other suppliers.
--
-- Run as: psql -v contas=1000000 -f preencher_pagar.sql

set client_encoding = 'UTF8';
\set ON_ERROR_STOP on

insert into empresas (emp_001, emp_002, emp_003, sit_001) values (1, 'EMPRESA BENCH', 'BENCH', 4);
insert into fornecedor (id_empresa, id_fornecedor, razao_social, nome_fantasia, id_situacao)
select 1, f, 'FORNECEDOR ' || f, 'FORNECEDOR ' || f, 4 from generate_series(1, 50) f;
insert into conta (id_empresa, id_conta, descricao, b_pagar, b_receber, id_situacao) values (1, 1, 'MERCADORIAS', true, false, 4);

-- The period's supplier is 7: 100 open, 50 paid and 50 cancelled.
insert into cpagar (id_empresa, id_fornecedor, id_conta, data, nota, valor_nota, descricao, valor, data_vencimento, documento,
                    especie, parcela_nota, id_usuario, valor_pago, id_situacao)
select 1, 7, 1, timestamp '2026-11-01' + n * interval '1 minute', n, 50.00, 'COMPRA', 50.00, date '2026-12-01' + (n % 31),
       n || '/1', 0, 1, 1, 0, (array[4, 4, 7, 2])[1 + n % 4]
  from generate_series(1, 200) n;

-- Other periods, mostly paid (a tenth left open), with every supplier (7 too).
insert into cpagar (id_empresa, id_fornecedor, id_conta, data, nota, valor_nota, descricao, valor, data_vencimento, documento,
                    especie, parcela_nota, id_usuario, valor_pago, id_situacao)
select 1, 1 + n % 50, 1, timestamp '2015-01-01' + n * interval '3 minutes', n, 30.00, 'HISTORICO', 30.00,
       date '2015-01-01' + (n % 2190), n || '/1', 0, 1, 1, 30.00, case when n % 10 = 0 then 4 else 7 end
  from generate_series(1, :contas) n;
-- The month's open instalments of the other suppliers, the same at every size.
insert into cpagar (id_empresa, id_fornecedor, id_conta, data, nota, valor_nota, descricao, valor, data_vencimento, documento,
                    especie, parcela_nota, id_usuario, valor_pago, id_situacao)
select 1, 8 + n % 40, 1, timestamp '2026-11-01', n, 30.00, 'OUTROS', 30.00, date '2026-12-01' + (n % 31), n || '/1', 0, 1, 1, 0, 4
  from generate_series(1, 400) n;
analyze cpagar;
