-- Cash registers: one row per opening of a register, from its opening to its closing.

set client_encoding = 'UTF8';

create table caixa (
  id_empresa integer not null,
  id_caixa integer not null,
  data_abertura timestamp without time zone default localtimestamp,
  hora_abertura time without time zone default localtime,
  data_fechamento timestamp without time zone,
  hora_fechamento time without time zone,
  valor_inicial numeric(15,2),
  -- who opened and who closed it
  id_usuario integer,
  id_usuario_fechamento integer,
  -- computer name of the terminal the register belongs to
  terminal varchar(100),
  -- shift: 0 morning, 1 afternoon, 2 night
  periodo_abertura integer,
  periodo_fechamento integer,
  -- 4 open, 1 closed
  id_situacao integer not null default 4,
  -- the register's balance at closing
  valor_total numeric(15,2),
  -- amounts counted at closing
  valor_informado_dinheiro numeric(15,2),
  valor_informado_cartao numeric(15,2),
  valor_informado_cheque numeric(15,2),
  valor_informado_outros numeric(15,2),
  valor_informado_mastercredito numeric(10,2) default 0,
  valor_informado_visacredito numeric(10,2) default 0,
  valor_informado_masterdebito numeric(10,2) default 0,
  valor_informado_visadebito numeric(10,2) default 0,
  valor_informado_elocredito numeric(10,2) default 0,
  valor_informado_elodebito numeric(10,2) default 0,
  valor_informado_diners numeric(10,2) default 0,
  valor_informado_american numeric(10,2) default 0,
  valor_informado_hiper numeric(10,2) default 0,
  valor_informado_amex numeric(10,2) default 0,
  observacao varchar(200),
  primary key (id_empresa, id_caixa)
);

-- The start looks up the register open on this terminal (or on any, for a shared register).
create index ix_caixa_aberto on caixa (id_empresa, id_situacao, terminal);
