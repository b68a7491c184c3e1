-- The product list searches the company's products by the beginning of the description or of the
-- code, in capitals, as the user types: each side of its OR finds its rows through one of these.
create index ix_materiais_descricao_busca on materiais (emp_001, upper(mat_003) text_pattern_ops);
create index ix_materiais_codigo_busca on materiais (emp_001, upper(mat_004) text_pattern_ops);
