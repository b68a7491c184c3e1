-- The payables list asks for the open (or paid, or cancelled) instalments due in a period; the
-- instalments of every past period stay in the table for as long as the shop runs.
create index ix_cpagar_situacao_vencimento on cpagar (id_empresa, id_situacao, data_vencimento);
