-- The serial number of the SAT or MF-e device that the sale's pending session (cfe_sessao_pendente)
-- went to, set and cleared with it. Only that device can tell that it never made the sale: another
-- terminal's device answers "sessão não existe" for a session it never had.
alter table venda add column cfe_serie_pendente varchar(9);

-- Each CF-e a device made for a sale's pending session, as the program saw it (a look-up's answer, or
-- the sale's own answer whose write-back failed), written before anything is decided on it. A device
-- keeps the answers of its last sessions only; the program never forgets a CF-e it has seen: while
-- the row is here, uncancelled, for the sale's pending session, that session is settled by it on
-- every terminal. The sale takes it (ven_038) when its closing is that CF-e's, or it is cancelled on
-- its device (sessao_cancelamento, written before the cancellation goes out, then the cancellation's
-- key); never is a second document issued beside it. Rows are kept as a record of the device's
-- documents.
create table cfe_sessao_venda (
  emp_001 integer not null,
  ven_001 integer not null,
  sessao integer not null,
  chave varchar(44) not null,
  serie varchar(9),
  tipo_fiscal varchar(3),
  xml text not null,
  sessao_cancelamento integer,
  chave_cancelamento varchar(44),
  visto_em timestamp without time zone not null default localtimestamp,
  primary key (emp_001, chave)
);

create index ix_cfe_sessao_venda_venda on cfe_sessao_venda (emp_001, ven_001, sessao);
