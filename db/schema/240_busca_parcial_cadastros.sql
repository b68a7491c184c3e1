-- The register lists look a typed text up anywhere inside a column ("%term%"), and so does the
-- delivery desk's customer search by name: no btree serves that, and a register of many customers
-- was read whole at every search. Trigram indexes on the very expressions the searches compare,
-- upper(column), find those rows without reading the table; a term of one or two characters, of
-- which no trigram can be made, is still answered by reading the table (the planner's choice), with
-- the same rows. As the products' (210_busca_parcial_produtos.sql): the extension is pg_trgm, and on
-- a server without it the schema updater leaves these indexes out and the searches work as before.
-- Customers and suppliers are added seldom and searched all day: no pending list.
create extension if not exists pg_trgm;
create index ix_clientes_nome_parcial on clientes using gin (upper(cli_002) gin_trgm_ops) with (fastupdate = off);
create index ix_fornecedor_fantasia_parcial on fornecedor using gin (upper(nome_fantasia) gin_trgm_ops) with (fastupdate = off);
create index ix_fornecedor_razao_parcial on fornecedor using gin (upper(razao_social) gin_trgm_ops) with (fastupdate = off);
