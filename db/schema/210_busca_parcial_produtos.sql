-- The product list's "Busca por termo parcial" looks for the typed text anywhere in the description
-- or the code ("%term%"), which no btree serves: trigram indexes on the very expressions of its
-- filter, upper(mat_003) and upper(mat_004), find those rows without reading every product.
-- pg_trgm ships with PostgreSQL and is trusted, so the database's owner may create it. The indexes
-- of this file need it: on a server without it the schema updater leaves both out, and the search
-- still works, only slower. Products are added seldom and searched all day: each insert goes into the
-- indexes at once (no pending list, which every search would read whole until the next vacuum).
create extension if not exists pg_trgm;
create index ix_materiais_descricao_parcial on materiais using gin (upper(mat_003) gin_trgm_ops) with (fastupdate = off);
create index ix_materiais_codigo_parcial on materiais using gin (upper(mat_004) gin_trgm_ops) with (fastupdate = off);
