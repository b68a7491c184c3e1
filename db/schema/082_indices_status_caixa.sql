-- The cash-register status lists the registers opened within a date range, newest last; the
-- history of registers grows by one or more a day for as long as the shop runs.
create index ix_caixa_data_abertura on caixa (id_empresa, data_abertura);
