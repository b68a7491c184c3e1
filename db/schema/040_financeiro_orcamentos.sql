-- The money side besides the register openings: cash movements, receivables with their partial
-- payments, payables, the charts of accounts, banks, bank accounts with their movements, the
-- customers' credit accounts, payment forms and terms, and budgets with their lines and instalments.
--
-- Money is numeric(15,2) unless a column says otherwise; moments are timestamps without time zone.

set client_encoding = 'UTF8';

-- The movements of one register opening; item 1 is the opening amount. tipo_movimento E entry, S exit;
-- classificacao V sale, E reversal of a sale, S supply, C other credit, R withdrawal, D other debit
-- (none on the opening amount).
create table caixaitem (
  id_empresa integer not null,
  id_caixa integer not null,
  item integer not null,
  tipo_movimento varchar(1),
  classificacao varchar(1),
  valor numeric(15,2),
  id_formapgto integer,
  data timestamp without time zone default localtimestamp,
  hora time without time zone default localtime,
  -- typed notes and card authorisation numbers alike; no length is fixed for them
  observacao text,
  id_usuario integer,
  -- what the movement paid or came from
  id_venda integer,
  id_encerravenda integer,
  item_encerravenda integer,
  antecipado boolean,
  id_cpagar integer,
  id_creceber integer,
  primary key (id_empresa, id_caixa, item),
  constraint fk_caixaitem_uruario foreign key (id_usuario) references usuarios (usu_001)
);

-- The movements of a sale, for its cancellation and the closing reports.
create index ix_caixaitem_venda on caixaitem (id_empresa, id_venda) where id_venda is not null;

-- Receivables: 4 open, 7 paid, 2 cancelled.
create table creceber (
  id_creceber serial primary key,
  id_empresa integer,
  id_cliente integer,
  id_venda integer,
  id_conta integer,
  id_usuario integer,
  data timestamp without time zone,
  nota integer,
  documento varchar(20),
  descricao varchar(150),
  especie integer,
  especie_desc varchar(100) default null,
  valor_nota numeric(15,2),
  valor numeric(15,2),
  valor_pago numeric(15,2),
  valor_acrescimo numeric(15,2),
  valor_desconto numeric(15,2),
  valor_juros numeric(15,2) not null default 0,
  valor_total numeric(15,2) not null default 0,
  data_vencimento date,
  id_situacao integer,
  data_pagamento timestamp without time zone,
  id_usuario_pagamento integer,
  data_cancelamento timestamp without time zone,
  id_usuario_cancelamento integer,
  id_fornecedor integer,
  constraint fk_creceber_fornecedor foreign key (id_fornecedor, id_empresa)
    references fornecedor (id_fornecedor, id_empresa)
);

create index ix_creceber_venda on creceber (id_empresa, id_venda) where id_venda is not null;
create index ix_creceber_cliente on creceber (id_empresa, id_cliente, id_situacao);

-- Partial payments of a receivable, numbered within it.
create table creceber_parcela (
  id_creceber integer not null,
  id_empresa integer not null,
  parcela integer not null,
  valor numeric(15,2),
  data timestamp without time zone default localtimestamp,
  id_situacao integer,
  id_usuario integer,
  primary key (id_creceber, id_empresa, parcela)
);

-- Payables: 4 open, 7 paid, 2 cancelled. Paid from the register (id_caixa, itemcaixaitem) or from a
-- bank account (id_movimentocc).
create table cpagar (
  id_cpagar serial primary key,
  id_empresa integer,
  id_fornecedor integer,
  id_conta integer,
  id_usuario integer,
  data timestamp without time zone,
  nota integer,
  parcela_nota integer,
  documento varchar(20),
  descricao text,
  especie integer,
  imagem bytea,
  valor_nota numeric(15,2),
  valor numeric(15,2),
  valor_pago numeric(15,2),
  valor_acrescimo numeric(15,2),
  valor_desconto numeric(15,2),
  data_vencimento date,
  id_situacao integer,
  data_pagamento timestamp without time zone,
  id_usuario_pagamento integer,
  data_cancelamento timestamp without time zone,
  id_usuario_cancelamento integer,
  id_caixa integer,
  itemcaixaitem integer,
  id_movimentocc integer
);

-- Chart-of-accounts entries.
create table conta (
  id_empresa integer not null,
  id_conta integer not null,
  descricao varchar(100),
  b_pagar boolean,
  b_receber boolean,
  sigla varchar(10) default null,
  nivel varchar(100) default null,
  id_situacao integer,
  primary key (id_empresa, id_conta)
);

-- The older chart of accounts, shared by every company.
create table planocontas (
  planocontas_id integer primary key,
  planocontas_conta varchar(100),
  planocontas_descricao varchar(100)
);

-- The list of banks: banco_descricao is the code with three digits, " - " and the name in capitals.
create table banco (
  id_banco serial,
  cod_banco integer,
  banco_descricao varchar(150),
  constraint pk_id_banco primary key (id_banco)
);

-- Bank accounts. banco is the bank's name as typed in older rows.
create table contacorrente (
  id_empresa integer not null,
  id_contacorrente integer not null,
  id_banco integer not null,
  banco varchar(20),
  agencia varchar(20),
  conta varchar(20),
  -- Starts at zero so that the first movement adds to a number, not to null.
  saldo numeric(15,2) default 0,
  observacao varchar(100),
  id_situacao integer,
  primary key (id_empresa, id_contacorrente),
  constraint banco_fk foreign key (id_banco) references banco (id_banco)
);

-- Bank-account movements.
create table movimentocontacorrente (
  id_movimento serial primary key,
  id_empresa integer,
  id_contacorrente integer,
  id_cpagar integer,
  id_creceber integer,
  id_usuario integer,
  valor numeric(15,2),
  tipo_movimento varchar(1),
  observacao text,
  data timestamp without time zone
);

-- The customer's credit account: E credit, S debit.
create table movimentocontacliente (
  id_movimentocontacliente serial primary key,
  id_empresa integer,
  id_cliente integer,
  id_usuario integer,
  valor numeric(15,2),
  tipo_movimento varchar(1),
  observacao text,
  data timestamp without time zone,
  id_venda integer,
  lancamento_manual boolean
);

create index ix_movimentocontacliente_venda on movimentocontacliente (id_empresa, id_venda) where id_venda is not null;

-- Payment forms.
create table formapgto (
  emp_001 integer not null,
  for_001 integer not null,
  for_002 varchar(40),
  -- the kind of payment for the fiscal documents, 1 "Dinheiro" to 11 "Outros"
  sfi_codigo integer,
  -- on account (creates a receivable); used to pay back returns
  b_fiado boolean,
  b_devolucao boolean,
  b_tef boolean not null default false,
  -- M Master Card, V Visa, A American Express, O other, H HiperCard, E Elo, D Diners
  bandeira_cartao varchar(1),
  codigo_ecf integer not null default 1,
  dias smallint default null,
  -- the card fee in percent
  taxa decimal(5,2) default 0.0,
  id_fornecedor integer,
  id_conta integer,
  sit_001 integer,
  usu_001_1 integer,
  dat_001_1 timestamp without time zone,
  usu_001_2 integer,
  dat_001_2 timestamp without time zone,
  primary key (emp_001, for_001),
  constraint fk_formapgto_fornecedor foreign key (id_fornecedor, emp_001)
    references fornecedor (id_fornecedor, id_empresa)
);

-- Payment terms. periodicidade_inicio is the day of the month instalments fall on, 0 when each
-- instalment's days after the sale count instead.
create table condicaopagamento (
  id_empresa integer not null,
  id_condicaopagamento integer not null,
  descricao varchar(100),
  numero_parcelas integer,
  periodicidade integer,
  periodicidade_inicio integer,
  possui_entrada boolean,
  id_formapgto integer,
  id_situacao integer,
  primary key (id_empresa, id_condicaopagamento),
  constraint fk_condicaopagamento_formapgto foreign key (id_formapgto, id_empresa)
    references formapgto (for_001, emp_001)
);

-- The instalments of a payment term, numbered within it: dias_prazo days after the sale.
create table condicaopagamentoparcela (
  id_condicaopagamento integer not null,
  id_empresa integer not null,
  nro_parcela integer not null,
  dias_prazo integer,
  primary key (id_empresa, id_condicaopagamento, nro_parcela)
);

-- Budgets: 0 open, 11 closed as a budget, 1 turned into a sale, 7 imported into a PDV sale.
create table orcamento (
  id_orcamento serial,
  id_empresa integer not null,
  id_cliente integer not null,
  data timestamp without time zone not null default localtimestamp,
  id_usuario integer not null,
  valor_total numeric(15,2) not null default 0.0,
  valor_desconto numeric(15,2) not null default 0.0,
  valor_acrescimo numeric(15,2) not null default 0.0,
  observacao text,
  id_situacao integer not null default 0,
  nome_retirada varchar(100),
  parcelas integer default 1,
  id_formapgto integer,
  data_validade date,
  tipo_fechamento varchar(1) default 'P',
  id_condicaopgto integer,
  parcelado boolean default false,
  constraint pk_orcamento primary key (id_orcamento),
  constraint fk_orcamento_empresas foreign key (id_empresa) references empresas (emp_001),
  constraint fk_orcamento_usuarios foreign key (id_usuario) references usuarios (usu_001),
  constraint fk_orcamento_formapgto foreign key (id_formapgto, id_empresa) references formapgto (for_001, emp_001),
  constraint fk_orcamento_condicao_pgto foreign key (id_condicaopgto, id_empresa)
    references condicaopagamento (id_condicaopagamento, id_empresa)
);

-- Budget lines: unit prices and totals keep three decimals, discounts and additions two.
create table orcamento_item (
  id_orcamento integer not null,
  item integer not null,
  id_empresa integer not null,
  id_material integer not null,
  quantidade numeric(15,3) not null default 1.0,
  valor_unitario numeric(15,3) not null default 0.0,
  valor_total numeric(15,3) not null default 0.0,
  valor_desconto numeric(15,2) not null default 0.0,
  valor_acrescimo numeric(15,2) not null default 0.0,
  primary key (id_orcamento, item),
  constraint fk_orcamento_item_orcamento foreign key (id_orcamento) references orcamento (id_orcamento),
  constraint fk_orcamento_item_materiais foreign key (id_material, id_empresa) references materiais (mat_001, emp_001)
);

create table orcamento_parcela (
  id_orcamento integer not null,
  id_orcamento_parcela integer not null,
  id_situacao integer not null default 4,
  primary key (id_orcamento, id_orcamento_parcela),
  constraint fk_orcamento_parcela_orcamento foreign key (id_orcamento) references orcamento (id_orcamento)
);
