-- What closing a cash register looks up: the company's sales not yet concluded, on any terminal.
-- Closed and cancelled sales are nearly the whole table; keyed first by whether the sale is still
-- unfinished, the few that are sit together and the check costs the same after years of sales. The
-- leading expression is the closing's own condition (asked "is true", so that its statistics give
-- the planner the few rows it finds), and no other look-up of open sales takes this index in place
-- of the partial ones made for it.
create index ix_venda_nao_concluida on venda ((sit_001 not in (0, 1, 2, 3)), emp_001);
