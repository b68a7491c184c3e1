-- People, company and system tables: customers and their groups, suppliers and carriers, users
-- with their rights, the company row with the company-wide settings, the address reference tables,
-- the version log and the consumption profiles of the nightclub check-in.
--
-- Money is numeric(15,2) and rates numeric(10,2); moments are timestamps without time zone.
-- The walk-in customer (cli_001 0) is not inserted here: the schema updater adds it when missing.

set client_encoding = 'UTF8';

-- Customer groups. The register fills idgrupo with the largest plus one, the serial only backs
-- inserts that give no key.
create table grupocliente (
  idgrupo serial primary key,
  emp_001 integer not null,
  nomegrupo varchar(60) not null,
  sit_001 integer not null
);

create table clientes (
  emp_001 integer not null,
  cli_001 integer not null,
  -- identity
  cli_002 varchar(80),
  cli_003 varchar(80),
  tipo_pessoa varchar(1) not null default 'F',
  cli_004 varchar(20),
  cli_005 varchar(20),
  situacao_ie varchar(1) not null default 'I',
  sexo varchar(1) not null default 'N',
  data_nascimento date,
  estado_civil varchar(20),
  profissao varchar(80),
  nome_conjuge varchar(80),
  filiacao_mae varchar(80),
  filiacao_pai varchar(80),
  foto bytea,
  -- address
  cep_004 varchar(125),
  cli_008 varchar(10),
  cli_009 varchar(10),
  cli_007 varchar(100),
  cep_003 varchar(125),
  bai_001 integer,
  cep_002 varchar(9),
  cid_001 integer,
  cidade_desc varchar(100),
  uf varchar(2),
  -- contact
  cli_012 varchar(20),
  cli_013 varchar(20),
  celular1 varchar(20),
  celular2 varchar(20),
  cli_014 varchar(20),
  email varchar(100),
  -- credit
  limite_credito numeric(15,2),
  b_limite_fiado boolean default false,
  -- Starts at zero so that the first account movement adds to a number, not to null.
  saldo_atual numeric(15,2) default 0,
  id_situacao_spc integer,
  data_consulta_spc date,
  dia_vencimento integer,
  num_dias_atraso integer,
  num_dias_aviso integer,
  -- null means the company's rate
  taxa_juros numeric(10,2),
  obs_bloqueio varchar(200),
  -- loyalty
  codigo_fidelidade varchar(100),
  pontos_atuais integer,
  idgrupo integer,
  observacao varchar(200),
  sit_001 integer,
  usu_001_1 integer,
  dat_001_1 timestamp without time zone,
  usu_001_2 integer,
  dat_001_2 timestamp without time zone,
  -- carried by the customer register only
  cli_006 varchar(20),
  -- Shown as a phone number: digits only, and an area code with a nine-digit mobile does not
  -- fit an integer.
  cli_017 bigint,
  cli_018 text,
  con_001 integer,
  for_001 integer,
  ram_001 integer,
  primary key (emp_001, cli_001),
  constraint fk_cliente_grupo foreign key (idgrupo) references grupocliente (idgrupo)
);

-- Suppliers and carriers.
create table fornecedor (
  id_empresa integer not null,
  id_fornecedor integer not null,
  razao_social varchar(100),
  nome_fantasia varchar(100),
  tipo_pessoa varchar(1),
  cnpj varchar(14),
  cpf varchar(11),
  inscricao_estadual varchar(20),
  inscricao_municipal varchar(20),
  cnae varchar(20),
  endereco_logradouro varchar(100),
  endereco_numero varchar(20),
  endereco_complemento varchar(100),
  endereco_bairro varchar(100),
  endereco_cidade varchar(100),
  endereco_cep varchar(9),
  endereco_uf varchar(2),
  id_cidade integer,
  codigo_municipio varchar(20),
  codigo_ibge varchar(20),
  telefone1 varchar(20),
  telefone2 varchar(20),
  celular1 varchar(20),
  celular2 varchar(20),
  email varchar(100),
  site varchar(100),
  nome_contato1 varchar(100),
  nome_contato2 varchar(100),
  banco varchar(100),
  agencia varchar(20),
  conta varchar(20),
  observacoes text,
  id_situacao integer,
  data_cadastro timestamp without time zone,
  id_usuario_cadastro integer,
  primary key (id_empresa, id_fornecedor)
);

-- Users serve every company, so the table has no company column. Waiters, couriers and sellers
-- are users too. Every flag is false unless set: a right nobody granted is a right refused.
create table usuarios (
  usu_001 integer primary key,
  usu_002 varchar(30),
  usu_003 varchar(30),
  -- Holds the salted one-way hash of the password (method, iterations, salt and digest as text),
  -- longer than any typed password.
  usu_004 varchar(128),
  usu_005 bytea,
  sit_001 integer,
  usu_001_1 integer,
  dat_001_1 timestamp without time zone,
  usu_001_2 integer,
  dat_001_2 timestamp without time zone,
  usu_001_3 integer,
  dat_001_3 timestamp without time zone,
  -- functions
  b_funcao_garcom boolean not null default false,
  b_funcao_entregador boolean not null default false,
  b_funcao_vendedor boolean not null default false,
  pecentual_desconto double precision,
  -- rights
  b_acesso_caixa boolean not null default false,
  b_acesso_abertura_caixa boolean not null default false,
  b_acesso_mov_caixa boolean not null default false,
  b_acesso_clientes boolean not null default false,
  b_acesso_produtos boolean not null default false,
  b_acesso_usuarios boolean not null default false,
  b_acesso_configuracao boolean not null default false,
  b_acesso_cpagar_creceber boolean not null default false,
  b_acesso_devolucao boolean not null default false,
  b_acesso_nfe boolean not null default false,
  b_acesso_promocao boolean not null default false,
  b_permite_acesso_orcamento boolean not null default false,
  b_acesso_venda_mesa boolean not null default false,
  b_acesso_venda_comanda boolean not null default false,
  b_acesso_venda_balcao boolean not null default false,
  b_acesso_venda_delivery boolean not null default false,
  b_acesso_venda_pdv boolean not null default false,
  b_acesso_venda_touch boolean not null default false,
  b_acesso_venda_cnoturna boolean not null default false,
  b_alteracao_estoque boolean not null default false,
  b_permite_transferencia_estoque boolean not null default false,
  b_alteracao_precou_venda boolean not null default false,
  b_cancelamento_mesa boolean not null default false,
  b_cancelamento_balcao boolean not null default false,
  b_cancelamento_pdv boolean not null default false,
  b_cancelamento_delivery boolean not null default false,
  b_transferencia_mesa boolean not null default false,
  b_permite_transferencia_item boolean not null default false,
  b_permite_juntar_mesa_comanda boolean not null default false,
  b_reabrir_mesa_comanda boolean not null default false,
  b_permite_quantidade_mesa_comanda boolean not null default false,
  b_permite_desconto_item_mesa_comanda boolean not null default false,
  b_permite_pag_antecipado_mesa_comanda boolean not null default false,
  b_permite_prefechamento_mesa_comanda boolean not null default false,
  b_permite_fechamento_mesa_comanda boolean not null default false,
  b_libera_venda_conta_atraso boolean not null default false
);

-- A login names one user whatever its case: the login and the authorisation prompt look it up
-- upper-cased, and this index is the one that look-up uses.
create unique index ux_usuarios_login on usuarios (upper(usu_003));

-- The company row; the company-wide settings live in it.
create table empresas (
  emp_001 integer primary key,
  -- identity
  emp_002 varchar(80),
  emp_003 varchar(80),
  emp_012 integer,
  emp_004 varchar(20),
  emp_005 varchar(20),
  emp_006 varchar(20),
  crt_codigo integer,
  emp_011 bytea,
  emp_013 varchar(15),
  emp_014 varchar(80),
  -- address
  cep_004 varchar(125),
  emp_007 varchar(10),
  emp_008 varchar(10),
  cep_003 varchar(50),
  cep_002 varchar(9),
  cid_001 integer,
  -- fiscal numbering and defaults
  numero_nfce integer,
  serie_nfce integer,
  numero_nfe integer not null default 0,
  serie_nfe integer not null default 0,
  aliqfednacionalpadrao numeric(10,2),
  aliqestadualpadrao numeric(10,2),
  aliqmunicipalpadrao numeric(10,2),
  chaveacessovalidador varchar(50),
  assinatura varchar(344),
  -- behaviour switches
  b_pdv_coletivo boolean,
  b_permite_troco_todas_formas boolean not null default false,
  b_permite_fechamento_caixa_outro_usuario boolean,
  b_permite_fechamento_caixa_venda_aberta boolean,
  b_permite_fechamento_caixa_venda_pag_antecipado boolean,
  b_buscar_valores_fechamento_caixa boolean not null default false,
  b_fechamento_imprimir_detalhado boolean default false,
  b_auditoria boolean default false,
  b_produtos_vendidos boolean default false,
  b_pre_visualizacao_cupom boolean default false,
  b_suprimir_cabecalhorodape boolean default false,
  b_parcial_rapida boolean default false,
  b_trabalha_estoque_negativo boolean default false,
  b_utiliza_controle_ambiente boolean not null default false,
  b_utiliza_controle_cliente boolean,
  b_atualiza_custo_material_composicao boolean not null default false,
  b_considera_rendimento_entrada_composicao boolean not null default false,
  inserir_custos_impostos_importacao_nfe boolean default false,
  b_utiliza_margem_preco_prazo boolean not null default false,
  margem_preco_prazo numeric(10,2) not null default 0.0,
  -- kept for databases that have it; nothing reads it
  b_pdv_nao_coletivo boolean not null default true,
  -- tabs and delivery
  numero_comanda_inicio integer,
  numero_comanda_fim integer,
  taxadeliverypadrao numeric(15,2),
  tempo_espera_delivery integer,
  -- finance
  taxa_juros numeric(10,2),
  tipo_calculo_juros integer not null default 1,
  juros_mora_valor numeric(15,2) not null default 0,
  juros_mora_percent numeric(15,2) not null default 0,
  id_conta_padrao_cpagar_nfe integer,
  comissao_vendedor numeric(10,2),
  -- 0 restaurants, 1 shops
  ramo_atividade integer not null default 0,
  campo_doc_cliente_cnoturna varchar(1) default 'C',
  -- the reseller's contact lines printed on receipts (texts, despite the b_ names)
  b_razao_social varchar(100),
  b_nome_fantasia varchar(100),
  b_cnpj varchar(14),
  b_telefone1 varchar(14),
  b_telefone2 varchar(14),
  b_email varchar(100),
  b_site varchar(100),
  b_endereco varchar(100),
  sit_001 integer,
  usu_001_1 integer,
  dat_001_1 timestamp without time zone,
  usu_001_2 integer,
  dat_001_2 timestamp without time zone
);

-- Districts with the delivery fee to each.
create table bairro (
  emp_001 integer not null,
  bai_001 integer not null,
  bai_002 varchar(60),
  bai_003 numeric(15,2),
  sit_001 integer,
  usu_001_1 integer,
  dat_001_1 timestamp without time zone,
  usu_001_2 integer,
  dat_001_2 timestamp without time zone,
  usu_001_3 integer,
  dat_001_3 timestamp without time zone,
  primary key (emp_001, bai_001)
);

-- Address reference tables, shared by every company.
create table cidades (
  cid_001 integer primary key,
  cid_002 varchar(60),
  cid_003 varchar(10),
  est_001 integer
);

create table estados (
  est_001 integer primary key,
  est_003 varchar(2),
  pai_001 integer
);

create table paises (
  pai_001 integer primary key,
  pai_002 varchar(40)
);

-- Postal codes, read only. The texts take the widths of the address columns they are copied into
-- (clientes and empresas), the widest where those differ.
create table ceps (
  cep_001 integer primary key,
  cep_002 varchar(9),
  cep_003 varchar(125),
  cep_004 varchar(125),
  cid_001 integer
);

-- Program versions that connected; the newest row by data_lancamento is the registered version.
create table log_versao (
  versao varchar(13),
  data_lancamento timestamp without time zone default now(),
  data_atualizacao timestamp without time zone default now()
);

create index ix_log_versao_data_lancamento on log_versao (data_lancamento);

-- Consumption profiles of the nightclub check-in.
create table perfil_consumo (
  id_perfil_consumo integer primary key,
  descricao text,
  valor_consumacao numeric(15,2),
  valor_entrada numeric(15,2),
  valor_limite numeric(15,2),
  id_situacao integer,
  observacao text
);
