-- The fiscal sales list reads one company's documents of a period by their moment of issue: without
-- the index it reads every sale the company ever made.
create index ix_venda_emissao on venda (emp_001, ven_037);
