-- What closing a cash register looks up: the company's sales not yet concluded, on any terminal.
-- Closed and cancelled sales are nearly the whole table, so only the others are in this index and
-- the check costs the same after years of sales.
create index ix_venda_nao_concluida on venda (emp_001) where sit_001 not in (0, 1, 2, 3);
