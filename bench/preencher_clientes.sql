-- Fills a database built from db/schema with :clientes customers of company 1 (documents typed with
-- and without punctuation) and a few of company 2. Whatever the size, one customer has the document
-- 529.982.247-25 and three have "ZULMIRA" in their names; that document's customer is the newest, so
-- that a look-up walking the customers in key order meets it last.
--
-- Run as: psql -v clientes=100000 -f preencher_clientes.sql

set client_encoding = 'UTF8';
\set ON_ERROR_STOP on

insert into empresas (emp_001, emp_002, emp_003, sit_001) values (1, 'EMPRESA BENCH', 'BENCH', 4), (2, 'OUTRA', 'OUTRA', 4);
insert into clientes (emp_001, cli_001, cli_002, cli_004, cli_012, sit_001)
select 1, c, 'CLIENTE ' || c,
       case when c % 2 = 0 then lpad((10000000000 + c)::text, 11, '0')
            else overlay(overlay(overlay(lpad((10000000000 + c)::text, 11, '0') placing '.' || substr(lpad((10000000000 + c)::text, 11, '0'), 4, 1) from 4 for 1)
                 placing '.' || substr(lpad((10000000000 + c)::text, 11, '0'), 7, 1) from 8 for 1)
                 placing '-' || substr(lpad((10000000000 + c)::text, 11, '0'), 10, 1) from 12 for 1) end,
       '11' || lpad(c::text, 8, '0'), 4
  from generate_series(4, :clientes) c;
insert into clientes (emp_001, cli_001, cli_002, cli_004, sit_001) values
  (1, :clientes + 1, 'ZULMIRA DA SILVA', '529.982.247-25', 4),
  (1, 1, 'CLIENTE 1', null, 4),
  (1, 2, 'MARIA ZULMIRA', '11144477735', 4),
  (1, 3, 'ZULMIRA SOUZA', null, 4),
  (2, 1, 'ZULMIRA DE OUTRA EMPRESA', '52998224725', 4);
analyze clientes;
