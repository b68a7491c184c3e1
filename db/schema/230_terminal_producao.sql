-- The terminals whose kitchen-order job runs, one row each per company: the job's option (1 the items
-- of every terminal, 2 only those entered on the terminal) and the moment of its last run, written by
-- the run under the company's dispatch lock. The order screens read it to tell the waiter when the
-- orders sent wait and no terminal is printing them.
create table terminal_producao (
  id_empresa integer not null,
  terminal varchar(100) not null,
  opcao integer not null,
  data_hora_execucao timestamp without time zone not null,
  primary key (id_empresa, terminal)
);
