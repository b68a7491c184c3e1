-- The supplier import matches each line by the supplier's own code, and before it adds a code
-- looks whether the supplier has it: both ask for a company's supplier's codes, which the primary
-- key (by product first) cannot find without reading every code of every supplier.
create index ix_materiais_fornecedor_codigo on materiais_fornecedor (id_empresa, id_fornecedor, codigo_fornecedor);
