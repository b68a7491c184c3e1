-- The outgoing notes' list reads one company's notes of a period: without this index its filter
-- reads every note of the table (8.4 times slower on 100 000 notes than on 1 000).
create index ix_nota_saida_emissao on nota_saida (id_empresa, data_emissao);
