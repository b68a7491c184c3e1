-- The receivables screen lists the customers with a receivable due in a period; the receivables of
-- every past period and customer stay in the table for as long as the shop runs.
create index ix_creceber_vencimento on creceber (id_empresa, data_vencimento, id_cliente);
