-- One sale from opening to closing: the sale row, its lines and their add-ons, advance payments, the
-- closing with its payment lines, change handed to a waiter, returned quantities and cancellation
-- reasons; and the restaurant's tables with the names of their rooms.
--
-- Money is numeric(15,2), rates numeric(10,2), quantities numeric(15,3); moments are timestamps
-- without time zone. sit_001 follows the shared status codes (fn_situacoes).

set client_encoding = 'UTF8';

-- A sale of any type: ven_024 M table, C tab, B counter, P PDV, D delivery, E order for a later date.
-- sit_001: 0 counter or PDV sale being keyed, 8 open, 19 order for a later date, 21 pre-closed or
-- parked, 6 out for delivery, 1 closed, 2 cancelled, 3 deleted delivery order.
create table venda (
  emp_001 integer not null,
  ven_001 integer not null,
  -- the budget a counter, PDV or delivery sale came from; 0 at a table or tab
  ven_002 integer,
  ven_004 timestamp without time zone default localtimestamp,
  -- discounts, additions (service charge, cover, delivery fee) and the total
  ven_007 numeric(15,2),
  ven_008 numeric(15,2),
  ven_009 numeric(15,2),
  -- 1: the closed sale stays on the table map until the table is released
  ven_015 integer,
  ven_023 varchar(1),
  ven_024 varchar(1),
  -- the table (mesa.mes_001) and the tab number
  ven_025 integer,
  ven_026 integer,
  ven_027 varchar(200),
  -- the number shown to users and printed
  ven_029 integer,
  ven_030 varchar(200),
  ven_031 numeric(15,2),
  -- fiscal document: session number, cancellation key, the issuer's series or device serial number
  -- (digits that may carry leading zeros, or nothing at all), moment of issue and access key
  ven_033 integer,
  ven_034 varchar(50),
  ven_036 varchar(20),
  ven_037 timestamp without time zone,
  ven_038 varchar(50),
  numero_cupom integer,
  tipofiscal varchar(10),
  -- the fiscal terminal's number
  pdv_codigo integer,
  crt_codigo integer,
  nfce_contingencia boolean not null default false,
  nfce_contingencia_enviada boolean not null default false,
  -- customer: 0 is the walk-in customer
  cli_001 integer,
  -- the consumer's CPF, or a CNPJ with its punctuation, for the fiscal document
  cpf_cliente varchar(20),
  nome_cliente varchar(80),
  sit_001 integer,
  usu_001_1 integer,
  dat_001_1 timestamp without time zone,
  usu_001_2 integer,
  dat_001_2 timestamp without time zone,
  usu_001_3 integer,
  dat_001_3 timestamp without time zone,
  terminal_abertura varchar(100),
  id_caixa_abertura integer,
  id_garcom_abertura integer,
  id_vendedor integer,
  -- people at the table, and the cover charged to men and women
  nro_pessoas integer,
  nro_couvert_m integer,
  nro_couvert_f integer,
  valor_couvert_m numeric(15,2),
  valor_couvert_f numeric(15,2),
  -- delivery
  b_taxa_entrega boolean,
  id_entregador integer,
  data_saida timestamp without time zone,
  data_entrega timestamp without time zone,
  data_agendamento timestamp without time zone,
  hora_agendamento time without time zone,
  id_orcamento integer,
  imprimir_prefechamento_mobile boolean default false,
  -- A terminal's claim of the bill a mobile device asked for, while it prints: the terminal, the
  -- moment, and the token of the session lock the claiming run holds until the bill is settled. A
  -- claim whose lock nobody holds is stale, and the next run of any terminal asks the bill again.
  reserva_prefechamento integer,
  reserva_prefechamento_terminal varchar(100),
  reserva_prefechamento_data_hora timestamp without time zone,
  justificativa_cancelamento varchar(200),
  -- nightclub check-in
  id_perfil_consumo integer,
  id_periodo integer,
  valor_consumacao numeric(15,2),
  valor_entrada numeric(15,2),
  valor_limite numeric(15,2),
  data_fechamento timestamp without time zone,
  -- kept for databases that have them; nothing reads them
  isdezporcento boolean not null default false,
  valor_pessoa integer,
  sessaocfe integer,
  primary key (emp_001, ven_001),
  constraint fk_venda_orcamento foreign key (id_orcamento) references orcamento (id_orcamento)
);

-- The table map and the item screens look up the open sale of a table or a tab many times a minute,
-- and the preparation monitor reads the open sales' lines every 10 seconds on every screen.
-- Only sales not yet concluded are in these indexes, so the look-up does not grow with the history.
create index ix_venda_aberta_mesa on venda (emp_001, ven_025) where sit_001 in (0, 6, 8, 19, 21);
create index ix_venda_aberta_comanda on venda (emp_001, ven_026) where sit_001 in (0, 6, 8, 19, 21);
-- The table map reads, on every refresh of every terminal, the sales still shown on it: the open and
-- pre-closed ones, and the closed ones waiting for their table or tab to be released.
create index ix_venda_aberta_mapa on venda (emp_001, ven_025) where sit_001 in (8, 21) or (sit_001 = 1 and ven_015 = 1);
-- The terminals that print kitchen orders ask every 15 seconds for the bills mobile devices asked for
-- on pre-closed sales, and for the claims of those bills; only the few sales concerned are in these
-- indexes (a sale closed before its bill printed keeps its request flag, and is left out).
create index ix_venda_prefechamento_mobile on venda (emp_001) where imprimir_prefechamento_mobile and sit_001 = 21;
create index ix_venda_reserva_prefechamento on venda (emp_001, reserva_prefechamento)
  where reserva_prefechamento is not null;
-- Reports select sales by their opening moment.
create index ix_venda_data on venda (emp_001, ven_004);
-- The next receipt number of a closing reads the company's largest; not unique, since the fiscal
-- generators write their own document numbers there.
create index ix_venda_numero_cupom on venda (emp_001, numero_cupom);

-- The lines of a sale. ite_008 S printed, ite_011 S waiting to be printed, ite_012 S paid; sit_001
-- 4 live, 2 cancelled.
create table vendaitem (
  emp_001 integer not null,
  ven_001 integer not null,
  ite_001 integer not null,
  mat_001 integer,
  ite_002 numeric(15,3),
  -- unit price, line total (after the discount, add-ons included), discount and addition
  ite_003 numeric(15,2),
  ite_005 numeric(15,2),
  desconto numeric(15,2),
  acrescimo numeric(15,2),
  ite_006 varchar(200),
  ite_008 varchar(1),
  ite_011 varchar(1),
  ite_012 varchar(1),
  -- printer code copied from the product (0 never printed)
  ite_013 integer,
  -- the hour of the line, written by the delivery desk
  ite_009 time without time zone,
  -- carried by the delivery desk's line editor only
  ite_004 integer,
  ite_007 integer,
  ite_010 timestamp without time zone,
  mat_002 integer,
  mat_003 integer,
  com_001 integer,
  pes_001 integer,
  -- the waiter who keyed the line
  gar_001 integer,
  sit_001 integer,
  id_usuario_cancelamento integer,
  justificativa_cancelamento varchar(200),
  data_hora_lancamento timestamp without time zone,
  tamanho varchar(2),
  b_venda_tamanho boolean,
  -- group number of the parts of a split item
  item_fracionado integer,
  quantidade_impressao numeric(15,3),
  -- the terminal that wrote (or last moved) the line
  ite_comp varchar(100),
  -- A kitchen-order dispatch run's claim of the line while it prints (ite_008 S with ite_011 S): the
  -- terminal, the moment, and the token of the session lock the claiming run holds until the claim is
  -- settled. A claim whose lock nobody holds is stale, and the next run of any terminal takes it back.
  reserva_terminal varchar(100),
  reserva_data_hora timestamp without time zone,
  reserva_producao integer,
  b_70pc_valor_unit boolean default false,
  numero_pedido integer,
  b_producao boolean default true,
  b_entregue boolean default false,
  -- fiscal data written when the fiscal document is issued
  orm_codigo integer,
  cst_consumidor integer,
  cso_codigo integer,
  icms_perc numeric(10,2),
  icms_valor numeric(15,2),
  pis_codigo_saida integer,
  pis_perc numeric(10,2),
  pis_valor numeric(15,2),
  cof_codigo_saida integer,
  cofins_perc numeric(10,2),
  cofins_valor numeric(15,2),
  mod_codigo integer,
  cfop_consumidor varchar(4),
  redbasecalcst numeric(10,2),
  redbasecalcicms numeric(10,2),
  primary key (emp_001, ven_001, ite_001)
);

-- The kitchen dispatch asks every 15 seconds, on every dispatching terminal, for the live lines
-- waiting to be printed. Only those few lines are in this index, so the question costs the same
-- after years of sales. The dispatch's query must keep these three conditions with these literal
-- values for the index to serve it; ite_comp serves the terminal that prints only its own lines.
create index ix_vendaitem_pendente_producao on vendaitem (emp_001, ven_001, ite_013, ite_comp)
  where ite_008 = 'N' and ite_011 = 'S' and sit_001 = 4;

-- Every dispatch run asks for the claims of its company, to take back the stale ones; only the few
-- lines claimed at that moment are in this index.
create index ix_vendaitem_reserva_producao on vendaitem (emp_001, reserva_producao)
  where ite_008 = 'S' and ite_011 = 'S';

-- The three flags are far from independent: lines cancelled while they waited keep ite_011 S and
-- pile up over the years. Judged one by one, the flags make the planner expect thousands of pending
-- lines and read every sale instead of the few pending ones; the statistics of their combinations
-- let it see how few lines are pending.
create statistics st_vendaitem_producao (mcv) on ite_008, ite_011, sit_001 from vendaitem;

-- Add-ons chosen for a sale line (id_vendaitem is the line's ite_001), one row per add-on.
create table vendaitemopcional (
  id_empresa integer,
  id_venda integer,
  id_vendaitem integer,
  id_opcional integer
);

create index ix_vendaitemopcional_item on vendaitemopcional (id_empresa, id_venda, id_vendaitem);

-- Advance payments on an open sale: 4 active, 2 reversed.
create table venda_pag_antecipado (
  id_venda_pag_antecipado serial,
  id_venda integer not null,
  id_empresa integer not null,
  id_formapgto integer,
  valor numeric(15,2),
  observacao text,
  data_hora timestamp without time zone default localtimestamp,
  id_situacao integer default 4,
  id_usuario integer,
  -- the register and its movement that took the money
  id_caixa integer,
  id_caixaitem integer,
  primary key (id_venda_pag_antecipado, id_venda, id_empresa)
);

create index ix_venda_pag_antecipado_venda on venda_pag_antecipado (id_empresa, id_venda);

-- The closing of a sale: 1 closed, 2 cancelled.
create table encerravenda (
  emp_001 integer not null,
  enc_001 integer not null,
  ven_001 integer,
  cli_001 integer,
  enc_002 timestamp without time zone,
  -- amount paid, additions and discounts
  enc_003 numeric(15,2),
  for_001 integer,
  enc_006 numeric(15,2),
  enc_007 numeric(15,2),
  sit_001 integer,
  -- the consumer's CPF or CNPJ for the fiscal document, with or without its punctuation
  ven_cpfconsum varchar(20),
  -- status code of the fiscal document, written by the fiscal generator
  ven_satstatus integer,
  primary key (emp_001, enc_001)
);

create index ix_encerravenda_venda on encerravenda (emp_001, ven_001);

-- The payment lines of a closing.
create table encerravendaitem (
  emp_001 integer not null,
  enc_001 integer not null,
  ite_001 integer not null,
  ite_002 timestamp without time zone,
  ite_003 numeric(15,2),
  ite_004 integer,
  ite_005 numeric(15,2),
  id_formapgto integer,
  troco_dinheiro numeric(15,2),
  sfi_codigo integer,
  -- the card payment as answered by the TEF manager
  tef_transacao varchar(255),
  tef_confirmacao varchar(255),
  tef_rede varchar(255),
  tef_campo_11 varchar(255),
  primary key (emp_001, enc_001, ite_001)
);

-- Change handed to the waiter (id_usuario) at closing.
create table trocogarcom (
  id_trocogarcom serial primary key,
  id_caixa integer,
  id_empresa integer,
  id_usuario integer,
  id_venda integer,
  valor numeric(15,2)
);

-- Quantities returned from sale lines (id_vendaitem is the line's ite_001).
create table devolucaoitem (
  id_devolucaoitem serial primary key,
  id_venda integer,
  id_empresa integer,
  id_vendaitem integer,
  data timestamp without time zone default localtimestamp,
  quantidade numeric(15,3),
  id_usuario integer,
  id_caixa integer
);

create index ix_devolucaoitem_venda on devolucaoitem (id_empresa, id_venda);

-- Reasons offered when cancelling.
create table justificativa (
  id_justificativa serial primary key,
  id_empresa integer not null,
  id_situacao integer not null default 4,
  descricao varchar(200) not null,
  constraint fk_justificativa_empresas foreign key (id_empresa) references empresas (emp_001)
);

-- The restaurant's tables: sit_001 4 free, 19 reserved. An occupied table is one with an open table
-- sale (ven_024 M, sit_001 8 or 21) whose ven_025 is the table; this row does not say it.
create table mesa (
  emp_001 integer not null,
  mes_001 integer not null,
  mes_002 varchar(40),
  -- the number waiters type
  mes_003 integer,
  sit_001 integer,
  -- the room, 1 to 4, named in ambiente
  ambiente integer not null default 1,
  nome_reserva varchar(100),
  telefone_reserva varchar(20),
  data_reserva date,
  hora_reserva time without time zone,
  usu_001_1 integer,
  dat_001_1 timestamp without time zone,
  primary key (emp_001, mes_001)
);

-- The names of the four rooms of a company, one row per company.
create table ambiente (
  id_empresa integer not null primary key,
  ambiente1 varchar(50),
  ambiente2 varchar(50),
  ambiente3 varchar(50),
  ambiente4 varchar(50)
);
