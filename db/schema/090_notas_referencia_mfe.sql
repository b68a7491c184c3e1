-- Outgoing and incoming NF-e invoices with their lines, referenced documents and instalments; the
-- fiscal reference tables (CFOP, NCM, CEST, CST and CSOSN codes, goods origin, tax regimes) and the
-- IBPT approximate-tax table, which carry no company; and the three tables of the MF-e card-payment
-- exchange.
--
-- Invoice totals are numeric(10,2), instalments numeric(15,2), weights numeric(15,3) on the invoice
-- and numeric(10,3) on its lines. id_situacao follows the shared status codes (fn_situacoes).

set client_encoding = 'UTF8';

-- Fiscal reference tables. The lists show each code followed by " - " and its description.
create table cfop (
  cfop_codigo text primary key,
  cfop_descricao varchar(250),
  cfop_descritivonf text
);

create table ncm (
  ncm_codigo varchar(10) primary key,
  ncm_descricao varchar(500)
);

create table cest (
  cest_codigo varchar(7) primary key,
  cest_descricao varchar(512),
  ncm_codigo varchar(10)
);

create table cst_icms (
  icm_codigo integer primary key,
  icm_descricao varchar(255)
);

create table csosn_icms (
  cso_codigo integer primary key,
  cso_descricao varchar(255)
);

create table cst_pis (
  pis_codigo integer primary key,
  pis_descricao varchar(255)
);

create table cst_cofins (
  cof_codigo integer primary key,
  cof_descricao varchar(255)
);

create table cst_ipi (
  ipi_codigo integer primary key,
  ipi_descricao varchar(255)
);

create table origem_mercadoria (
  orm_codigo integer primary key,
  orm_descricao varchar(255)
);

create table regime_tributario (
  crt_codigo integer primary key,
  crt_descricao varchar(255)
);

-- One row per code: the IBPT import updates the row of a code it finds and inserts the others, so
-- two terminals importing at once must not leave the same code twice. tabela: 0 NCM, 1 NBS,
-- 2 LC 116 item.
create table ibpt (
  ncm varchar(10) not null,
  ex varchar(3),
  tabela integer,
  descricao varchar(255),
  aliqfednacional numeric(10,2),
  aliqfedimportado numeric(10,2),
  aliqestadual numeric(10,2),
  aliqmunicipal numeric(10,2),
  constraint ux_ibpt_ncm unique (ncm)
);

-- Outgoing NF-e. id_situacao: 0 pending, 11 authorised, 2 cancelled. modelo_especie 6 is "NFE";
-- finalidade: 0 normal (out), 3 return (out), 7 return (in), 8 normal (in), 9 warranty (out).
create table nota_saida (
  id_nota_saida serial,
  id_empresa integer not null,
  id_cliente integer not null,
  id_usuario integer not null,
  id_situacao integer not null default 0,
  numero integer not null,
  serie integer default 1,
  modelo_especie integer not null,
  finalidade integer not null default 0,
  cfop varchar(4),
  data_emissao date,
  data_saida date,
  data_cancelamento date,
  valor_icms numeric(10,2) default 0,
  valor_base_icms numeric(10,2) default 0,
  valor_icms_sub numeric(10,2) default 0,
  valor_base_icms_sub numeric(10,2) default 0,
  valor_frete numeric(10,2) default 0,
  valor_seguro numeric(10,2) default 0,
  valor_ipi numeric(10,2) default 0,
  valor_despesas numeric(10,2) default 0,
  valor_desconto numeric(10,2) default 0,
  valor_total numeric(10,2) default 0,
  valor_produtos numeric(10,2) default 0,
  valor_icms_retido numeric(10,2) default 0,
  valor_pis numeric(10,2) default 0,
  valor_cofins numeric(10,2) default 0,
  -- access keys of the authorised NF-e, of its cancellation and of the NF-e it returns
  chave_autorizacao varchar(100),
  chave_cancelamento varchar(100),
  chave_nf_devolvida varchar(100),
  info_complementar text,
  numero_fatura varchar(50),
  -- 0 cash, 1 on credit
  tipo_pagamento integer not null default 0,
  carta_correcao text,
  carta_correcao_sequencial integer,
  id_transportador integer,
  id_orcamento integer,
  transp_numero_volumes varchar(50),
  transp_quantidade_volumes integer default 1,
  transp_especie varchar(50),
  transp_marca varchar(50),
  transp_peso_liquido numeric(15,3),
  transp_peso_bruto numeric(15,3),
  -- 0 by the issuer, 1 by the recipient or sender, 2 by third parties, 9 no freight
  transp_modalidade integer not null default 1,
  transp_placa_numero varchar(8),
  transp_placa_uf varchar(2),
  transp_rntc varchar(20),
  constraint pk_nota_saida primary key (id_nota_saida),
  constraint fk_nota_saida_empresa foreign key (id_empresa) references empresas (emp_001),
  constraint fk_nota_saida_cliente foreign key (id_empresa, id_cliente) references clientes (emp_001, cli_001),
  constraint fk_nota_saida_usuario foreign key (id_usuario) references usuarios (usu_001),
  constraint fk_nota_saida_cfop foreign key (cfop) references cfop (cfop_codigo),
  constraint fk_nota_saida_transportador foreign key (id_transportador, id_empresa)
    references fornecedor (id_fornecedor, id_empresa),
  constraint fk_nota_saida_orcamento foreign key (id_orcamento) references orcamento (id_orcamento)
);

create table nota_saida_item (
  id_nota_saida integer not null,
  id_empresa integer not null,
  item integer not null,
  id_material integer not null,
  cst integer not null,
  csosn integer not null,
  cst_pis integer not null,
  cst_cofins integer not null,
  cst_ipi integer,
  cfop varchar(4),
  ncm varchar(10) not null,
  cest varchar(7),
  unidade varchar(3) not null,
  codigo_anp varchar(20),
  quantidade numeric(10,3) not null default 1,
  peso_unitario_liquido numeric(10,3) not null default 0,
  peso_unitario_bruto numeric(10,3) not null default 0,
  valor_unitario numeric(10,2) not null default 0,
  valor_total numeric(10,2) not null default 0,
  valor_frete numeric(10,2) not null default 0,
  valor_seguro numeric(10,2) not null default 0,
  valor_despesas numeric(10,2) not null default 0,
  icms_aliq numeric(10,2) not null default 0,
  icms_aliq_reducao numeric(10,2) not null default 0,
  valor_base_icms numeric(10,2) not null default 0,
  valor_icms numeric(10,2) not null default 0,
  icms_aliq_sub numeric(10,2) not null default 0,
  valor_base_icms_sub numeric(10,2) not null default 0,
  valor_icms_sub numeric(10,2) not null default 0,
  valor_icms_isento numeric(10,2) not null default 0,
  valor_icms_nao_trib numeric(10,2) not null default 0,
  valor_desconto numeric(10,2) not null default 0,
  ipi_aliq numeric(10,2) not null default 0,
  pis_aliq numeric(10,2) not null default 0,
  cofins_aliq numeric(10,2) not null default 0,
  valor_base_ipi numeric(10,2) not null default 0,
  valor_base_pis_cofins numeric(10,2) not null default 0,
  valor_ipi numeric(10,2) not null default 0,
  valor_pis numeric(10,2) not null default 0,
  valor_cofins numeric(10,2) not null default 0,
  -- MVA of the ICMS substitution
  mvast numeric(15,2) not null default 0,
  b_icms_retido boolean default false,
  tipo_ipi integer not null default 0,
  serial varchar(100),
  numeracao varchar(100),
  complemento_descricao varchar(200),
  id_situacao integer not null,
  -- bases and taxes computed by the program
  efetuar_calculos boolean not null default true,
  primary key (id_nota_saida, item),
  constraint fk_nota_saida_item_nota foreign key (id_nota_saida) references nota_saida (id_nota_saida),
  constraint fk_nota_saida_item_material foreign key (id_empresa, id_material)
    references materiais (emp_001, mat_001),
  constraint fk_nota_saida_item_empresa foreign key (id_empresa) references empresas (emp_001)
);

-- Documents an outgoing invoice refers to. tipo_doc: NFE "SAT / NFe", ECF "Cupom fiscal (ECF)".
create table nota_saida_doc_referenciado (
  id_nota_saida integer not null,
  item integer not null,
  id_empresa integer not null,
  tipo_doc varchar(3) not null,
  chave_nfe varchar(100),
  numero_ecf integer,
  numero_cupom_ecf integer,
  id_situacao integer not null default 4,
  primary key (id_nota_saida, item)
);

create table nota_saida_duplicata (
  id_nota_saida integer not null,
  item integer not null,
  id_empresa integer not null,
  numero_duplicata varchar(50) not null,
  data_vencimento date not null,
  valor numeric(15,2) not null default 0.0,
  id_situacao integer not null default 4,
  primary key (id_nota_saida, item)
);

-- Incoming invoices. id_situacao: 0 not posted, 1 posted.
create table nota_entrada (
  id_nota_entrada serial primary key,
  id_empresa integer not null,
  id_fornecedor integer not null,
  id_usuario integer not null,
  id_situacao integer not null default 0,
  numero integer not null,
  data_emissao date,
  data_entrada date,
  cfop varchar(4),
  serie integer default 1,
  valor_icms numeric(10,2) default 0,
  valor_base_icms numeric(10,2) default 0,
  valor_icms_sub numeric(10,2) default 0,
  valor_base_icms_sub numeric(10,2) default 0,
  valor_frete numeric(10,2) default 0,
  valor_seguro numeric(10,2) default 0,
  valor_ipi numeric(10,2) default 0,
  valor_despesas numeric(10,2) default 0,
  valor_desconto numeric(10,2) default 0,
  valor_total numeric(10,2) default 0,
  valor_produtos numeric(10,2) default 0,
  valor_icms_retido numeric(10,2) default 0,
  valor_pis numeric(10,2) default 0,
  valor_cofins numeric(10,2) default 0,
  chave_autorizacao varchar(100),
  info_complementar text,
  numero_fatura varchar(50),
  tipo_pagamento integer not null default 0,
  id_transportador integer,
  transp_numero_volumes varchar(50),
  transp_quantidade_volumes integer default 1,
  transp_especie varchar(50),
  transp_marca varchar(50),
  transp_peso_liquido numeric(15,3),
  transp_peso_bruto numeric(15,3),
  transp_modalidade integer not null default 1,
  transp_placa_numero varchar(8),
  transp_placa_uf varchar(2),
  transp_rntc varchar(20),
  constraint fk_nota_entrada_fornecedor foreign key (id_fornecedor, id_empresa)
    references fornecedor (id_fornecedor, id_empresa)
);

-- A line may still be unmatched to a product (no id_material, ncm or CSTs yet). tipo_item: M a
-- product, C an ingredient (id_composicao).
create table nota_entrada_item (
  id_nota_entrada integer not null,
  id_empresa integer not null,
  item integer not null,
  id_material integer,
  cst integer,
  csosn integer,
  cst_pis integer,
  cst_cofins integer,
  cfop varchar(4),
  ncm varchar(10),
  cest varchar(7),
  unidade varchar(3) not null,
  quantidade numeric(10,3) not null default 1,
  peso_unitario_liquido numeric(10,3) not null default 0,
  peso_unitario_bruto numeric(10,3) not null default 0,
  valor_unitario numeric(10,2) not null default 0,
  valor_total numeric(10,2) not null default 0,
  valor_frete numeric(10,2) not null default 0,
  valor_seguro numeric(10,2) not null default 0,
  valor_despesas numeric(10,2) not null default 0,
  icms_aliq numeric(10,2) not null default 0,
  icms_aliq_reducao numeric(10,2) not null default 0,
  valor_base_icms numeric(10,2) not null default 0,
  valor_icms numeric(10,2) not null default 0,
  icms_aliq_sub numeric(10,2) not null default 0,
  valor_base_icms_sub numeric(10,2) not null default 0,
  valor_icms_sub numeric(10,2) not null default 0,
  valor_icms_isento numeric(10,2) not null default 0,
  valor_icms_nao_trib numeric(10,2) not null default 0,
  valor_desconto numeric(10,2) not null default 0,
  ipi_aliq numeric(10,2) not null default 0,
  pis_aliq numeric(10,2) not null default 0,
  cofins_aliq numeric(10,2) not null default 0,
  valor_base_ipi numeric(10,2) not null default 0,
  valor_base_pis_cofins numeric(10,2) not null default 0,
  valor_ipi numeric(10,2) not null default 0,
  valor_pis numeric(10,2) not null default 0,
  valor_cofins numeric(10,2) not null default 0,
  mvast numeric(15,2) default 0,
  tipo_ipi integer not null default 0,
  serial varchar(100),
  numeracao varchar(100),
  complemento_descricao varchar(200),
  id_situacao integer not null,
  -- the supplier's code and description of the line
  codigo_fornecedor varchar(50),
  descricao_fornecedor varchar(200),
  codigo_ean varchar(20),
  tipo_item varchar(1) not null default 'M',
  id_composicao integer,
  margem float,
  valor_venda float,
  primary key (id_nota_entrada, item),
  constraint fk_nota_entrada_item_composicao foreign key (id_composicao, id_empresa)
    references composicao (id_composicao, id_empresa)
);

create table nota_entrada_doc_referenciado (
  id_nota_entrada integer not null,
  item integer not null,
  id_empresa integer not null,
  tipo_doc varchar(3) not null,
  chave_nfe varchar(100),
  numero_ecf integer,
  numero_cupom_ecf integer,
  id_situacao integer not null default 4,
  primary key (id_nota_entrada, item)
);

create table nota_entrada_duplicata (
  id_nota_entrada integer not null,
  item integer not null,
  id_empresa integer not null,
  numero_duplicata varchar(50) not null,
  data_vencimento date not null,
  valor numeric(15,2) not null default 0.0,
  id_situacao integer not null default 4,
  primary key (id_nota_entrada, item)
);

-- The POS card terminals of the MF-e payment exchange.
create table equipamentospos (
  equipamentoposid smallserial primary key,
  inclusao timestamp without time zone default now(),
  edicao timestamp without time zone,
  chaverequisicao varchar(50) not null,
  estabelecimento varchar(14) not null,
  serialpos varchar(20) not null,
  empresa integer not null,
  descricao varchar(50),
  constraint fk_equipamentospos_empresa foreign key (empresa) references empresas (emp_001)
    on delete restrict on update cascade
);

create table respostapagamentovfpe (
  respostapagamentovfpeid serial primary key,
  inclusao timestamp without time zone default now(),
  edicao timestamp without time zone,
  venda integer not null,
  empresa integer not null,
  -- the payment id returned by the tax authority
  idpagamentosefaz varchar(20) not null,
  mensagemretorno varchar(200),
  constraint fk_respostapagamentovfpe_venda foreign key (empresa, venda) references venda (emp_001, ven_001)
);

-- valorpagamento is money, whose text form follows the server's lc_monetary: the program writes and
-- reads it only through numeric(15,2) casts, never as text.
create table pagamentorealizadovfpe (
  pagamentorealizadovfpeid serial primary key,
  inclusao timestamp without time zone default now(),
  edicao timestamp without time zone,
  respostapagamentovfpeid integer not null,
  codigoautorizacao varchar(20),
  -- the card's first digits
  bindocartao char(4),
  instituicaofinanceira varchar(20),
  parcelas smallint,
  nsupagamento varchar(20) not null,
  valorpagamento money not null,
  tipo varchar(20),
  constraint fk_pagamentorealizadovfpe_resposta foreign key (respostapagamentovfpeid)
    references respostapagamentovfpe (respostapagamentovfpeid) on delete restrict on update cascade
);
