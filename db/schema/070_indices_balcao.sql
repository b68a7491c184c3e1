-- What the counter screens look up on every entry: a product by its code or by its barcode (the
-- barcode column is fixed-width, so the lookup compares it trimmed), the terminal's open sale, the
-- newest counter sale of the company or of a cash register for the next sale number, and the
-- parked sales.
create index ix_materiais_codigo on materiais (emp_001, mat_004);
create index ix_materiais_gtin on materiais (emp_001, rtrim(gtin));
create index ix_venda_aberta_terminal on venda (emp_001, terminal_abertura) where sit_001 = 0;
create index ix_venda_balcao on venda (emp_001, ven_001) where ven_024 = 'B';
create index ix_venda_balcao_caixa on venda (emp_001, id_caixa_abertura, ven_029) where ven_024 = 'B';
create index ix_venda_espera on venda (emp_001, ven_001) where sit_001 = 21;
