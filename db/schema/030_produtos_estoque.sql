-- The catalogue and its stock: products with their categories, units, size names, add-ons,
-- promotions and recipes, the ingredients kept in stock, the stock sectors with the balance of every
-- product and ingredient in each sector, and the stock movements.
--
-- Money is numeric(15,2), rates and percentages numeric(10,2), quantities numeric(15,3); moments are
-- timestamps without time zone.

set client_encoding = 'UTF8';

-- Stock sectors. A movement that names no sector is posted in sector 1, and a movement that is not
-- a transfer records sector 1 as its destination: every company that moves stock keeps a sector 1.
create table setor_estoque (
  id_setor integer not null,
  id_empresa integer not null,
  descricao varchar(50) not null,
  id_situacao integer not null default 4,
  primary key (id_setor, id_empresa)
);

create table categoria (
  emp_001 integer not null,
  cat_001 integer not null,
  cat_002 varchar(40),
  -- carried by the category register only; required, 0 when a routine other than the register
  -- writes the row
  cat_003 integer not null default 0,
  -- read by the touch screens when they lay out the category buttons
  b_exibir_icone boolean,
  arquivo_img varchar(200),
  codigo_departamento_balanca integer,
  sit_001 integer,
  usu_001_1 integer,
  dat_001_1 timestamp without time zone,
  usu_001_2 integer,
  dat_001_2 timestamp without time zone,
  usu_001_3 integer,
  dat_001_3 timestamp without time zone,
  primary key (emp_001, cat_001)
);

-- Units of measure; uni_003 is the symbol printed after quantities.
create table unidades (
  emp_001 integer not null,
  uni_001 integer not null,
  uni_002 varchar(15),
  uni_003 varchar(3),
  sit_001 integer,
  usu_001_1 integer,
  dat_001_1 timestamp without time zone,
  usu_001_2 integer,
  dat_001_2 timestamp without time zone,
  usu_001_3 integer,
  dat_001_3 timestamp without time zone,
  primary key (emp_001, uni_001)
);

-- Products.
create table materiais (
  emp_001 integer not null,
  mat_001 integer not null,
  -- identity
  mat_002 varchar(15),
  mat_003 varchar(100),
  mat_004 varchar(50),
  gtin character(50),
  uni_001 integer,
  cat_001 integer,
  sit_001 integer,
  disponivel boolean default false,
  -- prices
  mat_008 numeric(15,2),
  valor_tabela2 numeric(15,2),
  valor_atacado numeric(15,2) not null default 0.0,
  valor_tam_p numeric(15,2),
  valor_tam_m numeric(15,2),
  valor_tam_g numeric(15,2),
  valor_tam_gg numeric(15,2),
  valor_tam_extra numeric(15,2),
  b_venda_tamanho boolean,
  tamanho_padrao varchar(2),
  -- costs and margin: unit cost, cost of the ingredients, margin in percent, yield in percent
  mat_012 numeric(15,2),
  mat_006 numeric(15,2),
  mat_018 numeric(10,2),
  rendimento numeric(15,2) default 100.0,
  -- stock
  mat_014 numeric(15,3),
  mat_015 numeric(15,3),
  id_setor integer,
  id_fornecedor integer,
  -- production: printer code (0 never printed, 1 counter, 2 kitchen, 3 bar, 4 hall, 5 area)
  mat_021 integer,
  tempo_producao integer,
  tipo_producao varchar(1),
  -- sales rules
  b_exige_alterar_preco_venda boolean,
  b_exige_70pc_valor_unit boolean not null default false,
  naocobrar10porcento boolean default false,
  -- scale
  b_peso_balanca boolean,
  b_exporta_peso_balanca boolean,
  tara_balanca numeric(10,3) default 0.0,
  dias_validade integer,
  -- fiscal
  ncm varchar(10),
  cest varchar(7),
  orm_codigo integer,
  cst_consumidor integer,
  cst_revendedor integer,
  cso_codigo integer,
  icms numeric(10,2),
  redbasecalcicms numeric(10,2),
  redbasecalcst numeric(10,2),
  iva numeric(10,2),
  ipi numeric(10,2),
  pis_codigo integer,
  pis_codigo_entrada integer,
  pis_codigo_saida integer,
  pis numeric(10,2),
  cof_codigo_entrada integer,
  cof_codigo_saida integer,
  cofins numeric(10,2),
  cfop_consumidor varchar(4),
  cfop_revendedor varchar(4),
  cfop_venda_outra_uf varchar(4),
  cfop_devolucao varchar(4),
  cfop_devolucao_outra_uf varchar(4),
  cfop_garantia varchar(4),
  cfop_garantia_outra_uf varchar(4),
  codigo_anp varchar(20),
  mat_aliqfederal numeric(10,2),
  mat_aliqestadual numeric(10,2),
  mat_aliqmunicipal numeric(10,2),
  -- other
  tipo character(1) default 'P',
  arquivo_img varchar(200),
  mtp_001 integer,
  usu_001_1 integer,
  dat_001_1 timestamp without time zone,
  usu_001_2 integer,
  dat_001_2 timestamp without time zone,
  -- carried by the product register only; the two numbers keep three decimals like quantities,
  -- which holds any money value as well. mat_009 is required; rows written by other routines than
  -- the register (imports, devices) get 0.
  mat_005 varchar(8),
  mat_007 text,
  mat_009 integer not null default 0,
  mat_010 bytea,
  mat_011 text,
  mat_013 timestamp without time zone,
  mat_017 numeric(15,3),
  mat_019 varchar(30),
  mat_020 numeric(15,3),
  primary key (emp_001, mat_001),
  constraint fk_materiais_setor foreign key (id_setor, emp_001) references setor_estoque (id_setor, id_empresa),
  constraint fk_materiais_fornecedor foreign key (id_fornecedor, emp_001)
    references fornecedor (id_fornecedor, id_empresa)
);

-- The second product code is unique within the company. The register checks it before saving; the
-- index keeps two terminals from saving the same code at once. Products without one are left out.
create unique index ux_materiais_mat_002 on materiais (emp_001, mat_002) where mat_002 <> '';

-- The company's names of the five sizes, one row per company.
create table desc_tamanho_material (
  id_empresa integer not null primary key,
  tamanho_p varchar(100),
  tamanho_m varchar(100),
  tamanho_g varchar(100),
  tamanho_gg varchar(100),
  tamanho_extra varchar(100)
);

-- Add-ons that can be chosen for a sale line, with the price they add.
create table opcional (
  id_empresa integer not null,
  id_opcional integer not null,
  descricao varchar(100),
  valor numeric(15,2),
  id_situacao integer,
  primary key (id_empresa, id_opcional)
);

-- Promotions: a discount in percent for a category or a product, on some weekdays and sale types.
create table promocao (
  id_empresa integer not null,
  id_promocao integer not null,
  descricao varchar(100),
  desconto numeric(10,2),
  id_categoria integer,
  id_produto integer,
  dia_seg boolean,
  dia_ter boolean,
  dia_qua boolean,
  dia_qui boolean,
  dia_sex boolean,
  dia_sab boolean,
  dia_dom boolean,
  tipo_mesa boolean,
  tipo_comanda boolean,
  tipo_balcao boolean,
  tipo_pdv boolean,
  tipo_delivery boolean,
  id_situacao integer,
  observacao text,
  primary key (id_empresa, id_promocao),
  -- A promotion of a category names no product: the key is checked only when a product is named.
  constraint fk_produtos foreign key (id_produto, id_empresa) references materiais (mat_001, emp_001)
);

-- Ingredients kept in stock, each in its own stock sector.
create table composicao (
  id_empresa integer not null,
  id_composicao integer not null,
  descricao varchar(100),
  codigo_ref varchar(50),
  id_unidade integer,
  valor_custo numeric(15,2),
  estoque_minimo numeric(15,3),
  -- percent of the bought quantity that can be used
  rendimento numeric(15,2) default 100.0,
  id_setor integer not null,
  id_situacao integer,
  primary key (id_empresa, id_composicao),
  constraint fk_composicao_setor foreign key (id_setor, id_empresa) references setor_estoque (id_setor, id_empresa)
);

-- Recipe rows of a composite product: quantidade of the ingredient id_composicao in one unit of the
-- product id_material; codigo_sistema names the component as a product.
create table materiais_composicao (
  id_material integer,
  id_empresa integer,
  quantidade numeric(15,3),
  id_composicao integer,
  codigo_sistema integer,
  constraint fk_materiais_composicao_codigo_materiais foreign key (codigo_sistema, id_empresa)
    references materiais (mat_001, emp_001)
);

-- A sale breaks its products down into their ingredients; a purchase of an ingredient recomputes the
-- products that use it.
create index ix_materiais_composicao_material on materiais_composicao (id_empresa, id_material);
create index ix_materiais_composicao_composicao on materiais_composicao (id_empresa, id_composicao);

-- The codes under which suppliers sell a product, to match the lines of their invoices.
create table materiais_fornecedor (
  id_material integer not null,
  id_empresa integer not null,
  id_fornecedor integer not null,
  codigo_fornecedor varchar(50) not null,
  primary key (id_material, id_empresa, id_fornecedor, codigo_fornecedor),
  constraint fk_materiais_fornecedor_empresas foreign key (id_empresa) references empresas (emp_001),
  constraint fk_materiais_fornecedor_materiais foreign key (id_material, id_empresa)
    references materiais (mat_001, emp_001) on delete cascade,
  constraint fk_materiais_fornecedor_fornecedor foreign key (id_fornecedor, id_empresa)
    references fornecedor (id_fornecedor, id_empresa)
);

-- Stock balances per sector. A row appears with the first movement of the item in the sector; the
-- key lets two terminals posting that first movement at once meet on one row.
create table setor_estoque_material (
  id_material integer not null,
  id_setor integer not null,
  id_empresa integer not null,
  quantidade numeric(15,3) not null default 0.0,
  primary key (id_material, id_setor, id_empresa)
);

create table setor_estoque_composicao (
  id_composicao integer not null,
  id_setor integer not null,
  id_empresa integer not null,
  quantidade numeric(15,3) not null default 0.0,
  primary key (id_composicao, id_setor, id_empresa)
);

-- Stock movements of products. The quantity is always positive; tipo_movimento says E (in) or S
-- (out). id_setor is the sector moved from or into, id_setor_destino the target of a transfer.
create table movimentoestoque (
  id_movimentoestoque serial primary key,
  id_empresa integer,
  id_material integer,
  quantidade numeric(15,3),
  tipo_movimento varchar(1),
  data timestamp without time zone,
  id_usuario integer,
  observacao varchar(255),
  id_fornecedor integer,
  valor_venda numeric(15,2),
  valor_custo numeric(15,2),
  id_venda integer,
  id_vendaitem integer,
  id_setor integer,
  id_setor_destino integer,
  constraint fk_movimentoestoque_setor foreign key (id_setor, id_empresa) references setor_estoque (id_setor, id_empresa),
  constraint fk_movimentoestoque_setor_destino foreign key (id_setor_destino, id_empresa)
    references setor_estoque (id_setor, id_empresa)
);

-- Stock movements of ingredients, with the same columns.
create table movimento_estoque_composicao (
  id_movimento_estoque_composicao serial primary key,
  id_empresa integer,
  id_composicao integer,
  quantidade numeric(15,3),
  tipo_movimento varchar(1),
  data timestamp without time zone,
  id_usuario integer,
  observacao varchar(255),
  id_fornecedor integer,
  valor_venda numeric(15,2),
  valor_custo numeric(15,2),
  id_venda integer,
  id_vendaitem integer,
  id_setor integer,
  id_setor_destino integer,
  constraint fk_movimento_estoque_composicao_setor foreign key (id_setor, id_empresa)
    references setor_estoque (id_setor, id_empresa),
  constraint fk_movimento_estoque_composicao_setor_destino foreign key (id_setor_destino, id_empresa)
    references setor_estoque (id_setor, id_empresa)
);

-- Cancelling a sale reads back the product movements of that sale; stock reports read an item's
-- movements.
create index ix_movimentoestoque_venda on movimentoestoque (id_empresa, id_venda) where id_venda is not null;
create index ix_movimentoestoque_material on movimentoestoque (id_empresa, id_material, data);
create index ix_movimento_estoque_composicao_venda on movimento_estoque_composicao (id_empresa, id_venda)
  where id_venda is not null;
create index ix_movimento_estoque_composicao_item on movimento_estoque_composicao (id_empresa, id_composicao, data);
