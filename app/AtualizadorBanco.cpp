#include "AtualizadorBanco.h"

#include "ConfigArquivo.h"
#include "TiposTrava.h"

#include <Abortar.h>
#include <PastaPrograma.h>
#include <Sql.h>

#include <QFile>
#include <QSet>
#include <QTextStream>
#include <QVariantMap>

using plat::Conexao;
using plat::Consulta;

namespace {

// The example keys the installation's settings start from.
const QString kChaveValidadorPadrao = QStringLiteral("7E4A0B19-D6C5-4F83-A2E7-90B1D54C68FA");
const QString kChaveRequisicaoPosPadrao = QStringLiteral("41720937-0284-7031-2470-308162749021");
// How long a check waits for the locks of the tables it changes: a table another terminal keeps
// busy fails the check instead of holding every terminal behind it.
const QString kEsperaTravasTabela = QStringLiteral("5s");
// Splits the texts of a seed list handed to the server as one value; no name holds it.
const QString kSeparador = QString(QChar(0x1f));

struct TTabelaNova {
    const char* tabela;
    const char* sql;
};

struct TColunaNova {
    const char* tabela;
    const char* coluna;
    const char* definicao;
    const char* restricao;  // added in the same check; null when none
};

struct TRestricaoNova {
    const char* tabela;
    const char* nome;
    const char* definicao;
};

struct TIndiceNovo {
    const char* nome;
    const char* tabela;
    const char* sql;
};

// Tables, columns, constraints and indexes as db/schema gives them.
const TTabelaNova kTabelasNovas[] = {
    {"banco", R"(create table banco (
  id_banco serial,
  cod_banco integer,
  banco_descricao varchar(150),
  constraint pk_id_banco primary key (id_banco)
))"},
    {"orcamento", R"(create table orcamento (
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
  constraint fk_orcamento_condicao_pgto foreign key (id_condicaopgto, id_empresa) references condicaopagamento (id_condicaopagamento, id_empresa)
))"},
    {"orcamento_item", R"(create table orcamento_item (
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
))"},
    {"orcamento_parcela", R"(create table orcamento_parcela (
  id_orcamento integer not null,
  id_orcamento_parcela integer not null,
  id_situacao integer not null default 4,
  primary key (id_orcamento, id_orcamento_parcela),
  constraint fk_orcamento_parcela_orcamento foreign key (id_orcamento) references orcamento (id_orcamento)
))"},
    {"materiais_fornecedor", R"(create table materiais_fornecedor (
  id_material integer not null,
  id_empresa integer not null,
  id_fornecedor integer not null,
  codigo_fornecedor varchar(50) not null,
  primary key (id_material, id_empresa, id_fornecedor, codigo_fornecedor),
  constraint fk_materiais_fornecedor_empresas foreign key (id_empresa) references empresas (emp_001),
  constraint fk_materiais_fornecedor_materiais foreign key (id_material, id_empresa) references materiais (mat_001, emp_001) on delete cascade,
  constraint fk_materiais_fornecedor_fornecedor foreign key (id_fornecedor, id_empresa) references fornecedor (id_fornecedor, id_empresa)
))"},
    {"ambiente", R"(create table ambiente (
  id_empresa integer not null primary key,
  ambiente1 varchar(50),
  ambiente2 varchar(50),
  ambiente3 varchar(50),
  ambiente4 varchar(50)
))"},
    {"nota_saida", R"(create table nota_saida (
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
  chave_autorizacao varchar(100),
  chave_cancelamento varchar(100),
  chave_nf_devolvida varchar(100),
  info_complementar text,
  numero_fatura varchar(50),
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
  transp_modalidade integer not null default 1,
  transp_placa_numero varchar(8),
  transp_placa_uf varchar(2),
  transp_rntc varchar(20),
  constraint pk_nota_saida primary key (id_nota_saida),
  constraint fk_nota_saida_empresa foreign key (id_empresa) references empresas (emp_001),
  constraint fk_nota_saida_cliente foreign key (id_empresa, id_cliente) references clientes (emp_001, cli_001),
  constraint fk_nota_saida_usuario foreign key (id_usuario) references usuarios (usu_001),
  constraint fk_nota_saida_cfop foreign key (cfop) references cfop (cfop_codigo),
  constraint fk_nota_saida_transportador foreign key (id_transportador, id_empresa) references fornecedor (id_fornecedor, id_empresa),
  constraint fk_nota_saida_orcamento foreign key (id_orcamento) references orcamento (id_orcamento)
))"},
    {"nota_saida_item", R"(create table nota_saida_item (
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
  mvast numeric(15,2) not null default 0,
  b_icms_retido boolean default false,
  tipo_ipi integer not null default 0,
  serial varchar(100),
  numeracao varchar(100),
  complemento_descricao varchar(200),
  id_situacao integer not null,
  efetuar_calculos boolean not null default true,
  primary key (id_nota_saida, item),
  constraint fk_nota_saida_item_nota foreign key (id_nota_saida) references nota_saida (id_nota_saida),
  constraint fk_nota_saida_item_material foreign key (id_empresa, id_material) references materiais (emp_001, mat_001),
  constraint fk_nota_saida_item_empresa foreign key (id_empresa) references empresas (emp_001)
))"},
    {"nota_saida_doc_referenciado", R"(create table nota_saida_doc_referenciado (
  id_nota_saida integer not null,
  item integer not null,
  id_empresa integer not null,
  tipo_doc varchar(3) not null,
  chave_nfe varchar(100),
  numero_ecf integer,
  numero_cupom_ecf integer,
  id_situacao integer not null default 4,
  primary key (id_nota_saida, item)
))"},
    {"nota_saida_duplicata", R"(create table nota_saida_duplicata (
  id_nota_saida integer not null,
  item integer not null,
  id_empresa integer not null,
  numero_duplicata varchar(50) not null,
  data_vencimento date not null,
  valor numeric(15,2) not null default 0.0,
  id_situacao integer not null default 4,
  primary key (id_nota_saida, item)
))"},
    {"nota_entrada", R"(create table nota_entrada (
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
  constraint fk_nota_entrada_fornecedor foreign key (id_fornecedor, id_empresa) references fornecedor (id_fornecedor, id_empresa)
))"},
    {"nota_entrada_item", R"(create table nota_entrada_item (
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
  codigo_fornecedor varchar(50),
  descricao_fornecedor varchar(200),
  codigo_ean varchar(20),
  tipo_item varchar(1) not null default 'M',
  id_composicao integer,
  margem float,
  valor_venda float,
  primary key (id_nota_entrada, item),
  constraint fk_nota_entrada_item_composicao foreign key (id_composicao, id_empresa) references composicao (id_composicao, id_empresa)
))"},
    {"nota_entrada_doc_referenciado", R"(create table nota_entrada_doc_referenciado (
  id_nota_entrada integer not null,
  item integer not null,
  id_empresa integer not null,
  tipo_doc varchar(3) not null,
  chave_nfe varchar(100),
  numero_ecf integer,
  numero_cupom_ecf integer,
  id_situacao integer not null default 4,
  primary key (id_nota_entrada, item)
))"},
    {"nota_entrada_duplicata", R"(create table nota_entrada_duplicata (
  id_nota_entrada integer not null,
  item integer not null,
  id_empresa integer not null,
  numero_duplicata varchar(50) not null,
  data_vencimento date not null,
  valor numeric(15,2) not null default 0.0,
  id_situacao integer not null default 4,
  primary key (id_nota_entrada, item)
))"},
    {"justificativa", R"(create table justificativa (
  id_justificativa serial primary key,
  id_empresa integer not null,
  id_situacao integer not null default 4,
  descricao varchar(200) not null,
  constraint fk_justificativa_empresas foreign key (id_empresa) references empresas (emp_001)
))"},
    {"setor_estoque", R"(create table setor_estoque (
  id_setor integer not null,
  id_empresa integer not null,
  descricao varchar(50) not null,
  id_situacao integer not null default 4,
  primary key (id_setor, id_empresa)
))"},
    {"setor_estoque_material", R"(create table setor_estoque_material (
  id_material integer not null,
  id_setor integer not null,
  id_empresa integer not null,
  quantidade numeric(15,3) not null default 0.0,
  primary key (id_material, id_setor, id_empresa)
))"},
    {"setor_estoque_composicao", R"(create table setor_estoque_composicao (
  id_composicao integer not null,
  id_setor integer not null,
  id_empresa integer not null,
  quantidade numeric(15,3) not null default 0.0,
  primary key (id_composicao, id_setor, id_empresa)
))"},
    {"equipamentospos", R"(create table equipamentospos (
  equipamentoposid smallserial primary key,
  inclusao timestamp without time zone default now(),
  edicao timestamp without time zone,
  chaverequisicao varchar(50) not null,
  estabelecimento varchar(14) not null,
  serialpos varchar(20) not null,
  empresa integer not null,
  descricao varchar(50),
  constraint fk_equipamentospos_empresa foreign key (empresa) references empresas (emp_001) on delete restrict on update cascade
))"},
    {"respostapagamentovfpe", R"(create table respostapagamentovfpe (
  respostapagamentovfpeid serial primary key,
  inclusao timestamp without time zone default now(),
  edicao timestamp without time zone,
  venda integer not null,
  empresa integer not null,
  idpagamentosefaz varchar(20) not null,
  mensagemretorno varchar(200),
  constraint fk_respostapagamentovfpe_venda foreign key (empresa, venda) references venda (emp_001, ven_001)
))"},
    {"pagamentorealizadovfpe", R"(create table pagamentorealizadovfpe (
  pagamentorealizadovfpeid serial primary key,
  inclusao timestamp without time zone default now(),
  edicao timestamp without time zone,
  respostapagamentovfpeid integer not null,
  codigoautorizacao varchar(20),
  bindocartao char(4),
  instituicaofinanceira varchar(20),
  parcelas smallint,
  nsupagamento varchar(20) not null,
  valorpagamento money not null,
  tipo varchar(20),
  constraint fk_pagamentorealizadovfpe_resposta foreign key (respostapagamentovfpeid) references respostapagamentovfpe (respostapagamentovfpeid) on delete restrict on update cascade
))"},
    {"grupocliente", R"(create table grupocliente (
  idgrupo serial primary key,
  emp_001 integer not null,
  nomegrupo varchar(60) not null,
  sit_001 integer not null
))"},
};

const TColunaNova kColunasNovas[] = {
    {"empresas", "b_fechamento_imprimir_detalhado", "boolean default false", nullptr},
    {"empresas", "b_pre_visualizacao_cupom", "boolean default false", nullptr},
    {"empresas", "b_trabalha_estoque_negativo", "boolean default false", nullptr},
    {"empresas", "b_razao_social", "varchar(100)", nullptr},
    {"empresas", "b_nome_fantasia", "varchar(100)", nullptr},
    {"empresas", "b_email", "varchar(100)", nullptr},
    {"empresas", "b_site", "varchar(100)", nullptr},
    {"empresas", "b_endereco", "varchar(100)", nullptr},
    {"empresas", "b_cnpj", "varchar(14)", nullptr},
    {"empresas", "b_telefone1", "varchar(14)", nullptr},
    {"empresas", "b_telefone2", "varchar(14)", nullptr},
    {"empresas", "numero_nfe", "integer not null default 0", nullptr},
    {"empresas", "b_utiliza_controle_ambiente", "boolean not null default false", nullptr},
    {"empresas", "serie_nfe", "integer not null default 0", nullptr},
    {"empresas", "ramo_atividade", "integer not null default 0", nullptr},
    {"empresas", "id_conta_padrao_cpagar_nfe", "integer", nullptr},
    {"empresas", "campo_doc_cliente_cnoturna", "varchar(1) default 'C'", nullptr},
    {"empresas", "margem_preco_prazo", "numeric(10,2) not null default 0.0", nullptr},
    {"empresas", "b_utiliza_margem_preco_prazo", "boolean not null default false", nullptr},
    {"empresas", "b_atualiza_custo_material_composicao", "boolean not null default false", nullptr},
    {"empresas", "b_permite_troco_todas_formas", "boolean not null default false", nullptr},
    {"empresas", "b_considera_rendimento_entrada_composicao", "boolean not null default false", nullptr},
    {"empresas", "tempo_espera_delivery", "integer", nullptr},
    {"empresas", "tipo_calculo_juros", "integer not null default 1", nullptr},
    {"empresas", "juros_mora_valor", "numeric(15,2) not null default 0", nullptr},
    {"empresas", "juros_mora_percent", "numeric(15,2) not null default 0", nullptr},
    {"empresas", "inserir_custos_impostos_importacao_nfe", "boolean default false", nullptr},
    {"empresas", "b_buscar_valores_fechamento_caixa", "boolean not null default false", nullptr},
    {"empresas", "b_pdv_nao_coletivo", "boolean not null default true", nullptr},
    {"empresas", "chaveacessovalidador", "varchar(50)", nullptr},
    {"empresas", "assinatura", "varchar(344)", nullptr},
    {"empresas", "b_produtos_vendidos", "boolean default false", nullptr},
    {"empresas", "b_auditoria", "boolean default false", nullptr},
    {"empresas", "b_parcial_rapida", "boolean default false", nullptr},
    {"empresas", "b_suprimir_cabecalhorodape", "boolean default false", nullptr},
    {"cpagar", "imagem", "bytea", nullptr},
    {"venda", "valor_pessoa", "integer", nullptr},
    {"venda", "id_orcamento", "integer", nullptr},
    {"venda", "nfce_contingencia", "boolean not null default false", nullptr},
    {"venda", "nfce_contingencia_enviada", "boolean not null default false", nullptr},
    {"venda", "justificativa_cancelamento", "varchar(200)", nullptr},
    {"venda", "imprimir_prefechamento_mobile", "boolean default false", nullptr},
    {"venda", "data_agendamento", "timestamp without time zone", nullptr},
    {"venda", "hora_agendamento", "time without time zone", nullptr},
    {"venda", "sessaocfe", "integer", nullptr},
    {"venda", "isdezporcento", "boolean not null default false", nullptr},
    {"venda", "valor_couvert_f", "numeric(15,2)", nullptr},
    {"venda", "valor_couvert_m", "numeric(15,2)", nullptr},
    {"usuarios", "pecentual_desconto", "double precision", nullptr},
    {"usuarios", "b_libera_venda_conta_atraso", "boolean not null default false", nullptr},
    {"usuarios", "b_permite_transferencia_item", "boolean not null default false", nullptr},
    {"usuarios", "b_permite_fechamento_mesa_comanda", "boolean not null default false", nullptr},
    {"usuarios", "b_permite_prefechamento_mesa_comanda", "boolean not null default false", nullptr},
    {"usuarios", "b_acesso_nfe", "boolean not null default false", nullptr},
    {"usuarios", "b_permite_juntar_mesa_comanda", "boolean not null default false", nullptr},
    {"usuarios", "b_permite_quantidade_mesa_comanda", "boolean not null default false", nullptr},
    {"usuarios", "b_permite_desconto_item_mesa_comanda", "boolean not null default false", nullptr},
    {"usuarios", "b_acesso_venda_cnoturna", "boolean not null default false", nullptr},
    {"usuarios", "b_permite_transferencia_estoque", "boolean not null default false", nullptr},
    {"contacorrente", "id_banco", "integer not null", "constraint banco_fk foreign key (id_banco) references banco (id_banco)"},
    {"conta", "sigla", "varchar(10) default null", nullptr},
    {"conta", "nivel", "varchar(100) default null", nullptr},
    {"creceber", "especie_desc", "varchar(100) default null", nullptr},
    {"creceber", "valor_juros", "numeric(15,2) not null default 0", nullptr},
    {"creceber", "valor_total", "numeric(15,2) not null default 0", nullptr},
    {"condicaopagamento", "id_formapgto", "integer", "constraint fk_condicaopagamento_formapgto foreign key (id_formapgto, id_empresa) references formapgto (for_001, emp_001)"},
    {"vendaitem", "ite_comp", "varchar(100)", nullptr},
    {"vendaitem", "b_70pc_valor_unit", "boolean default false", nullptr},
    {"vendaitem", "b_producao", "boolean default true", nullptr},
    {"vendaitem", "b_entregue", "boolean default false", nullptr},
    {"vendaitem", "numero_pedido", "integer", nullptr},
    {"vendaitem", "justificativa_cancelamento", "varchar(200)", nullptr},
    {"orcamento", "parcelas", "integer default 1", nullptr},
    {"orcamento", "id_formapgto", "integer", nullptr},
    {"orcamento", "data_validade", "date", nullptr},
    {"orcamento", "tipo_fechamento", "varchar(1) default 'P'", nullptr},
    {"orcamento", "id_condicaopgto", "integer", "constraint fk_orcamento_condicao_pgto foreign key (id_condicaopgto, id_empresa) references condicaopagamento (id_condicaopagamento, id_empresa)"},
    {"orcamento", "parcelado", "boolean default false", nullptr},
    {"formapgto", "id_fornecedor", "integer", "constraint fk_formapgto_fornecedor foreign key (id_fornecedor, emp_001) references fornecedor (id_fornecedor, id_empresa)"},
    {"formapgto", "dias", "smallint default null", nullptr},
    {"formapgto", "taxa", "decimal(5,2) default 0.0", nullptr},
    {"formapgto", "codigo_ecf", "integer not null default 1", nullptr},
    {"formapgto", "b_tef", "boolean not null default false", nullptr},
    {"materiais", "disponivel", "boolean default false", nullptr},
    {"materiais", "dias_validade", "integer", nullptr},
    {"materiais", "tara_balanca", "numeric(10,3) default 0.0", nullptr},
    {"materiais", "valor_atacado", "numeric(15,2) not null default 0.0", nullptr},
    {"materiais", "b_exige_70pc_valor_unit", "boolean not null default false", nullptr},
    {"materiais", "cfop_venda_outra_uf", "varchar(4)", nullptr},
    {"materiais", "cfop_devolucao", "varchar(4)", nullptr},
    {"materiais", "cfop_devolucao_outra_uf", "varchar(4)", nullptr},
    {"materiais", "cfop_garantia", "varchar(4)", nullptr},
    {"materiais", "cfop_garantia_outra_uf", "varchar(4)", nullptr},
    {"materiais", "codigo_anp", "varchar(20)", nullptr},
    {"materiais", "arquivo_img", "varchar(200)", nullptr},
    {"materiais", "mat_003", "varchar(100)", nullptr},
    {"materiais", "id_fornecedor", "integer", nullptr},
    {"materiais", "id_setor", "integer", "constraint fk_materiais_setor foreign key (id_setor, emp_001) references setor_estoque (id_setor, id_empresa)"},
    {"materiais", "naocobrar10porcento", "boolean default false", nullptr},
    {"materiais", "tipo", "character(1) default 'P'", nullptr},
    {"materiais", "gtin", "character(50)", nullptr},
    {"materiais", "rendimento", "numeric(15,2) default 100.0", nullptr},
    {"promocao", "id_produto", "integer", "constraint fk_produtos foreign key (id_produto, id_empresa) references materiais (mat_001, emp_001) match full"},
    {"categoria", "codigo_departamento_balanca", "integer", nullptr},
    {"mesa", "ambiente", "integer not null default 1", nullptr},
    {"nota_saida", "info_complementar", "text", nullptr},
    {"nota_saida", "numero_fatura", "varchar(50)", nullptr},
    {"nota_saida", "tipo_pagamento", "integer not null default 0", nullptr},
    {"nota_saida", "carta_correcao", "text", nullptr},
    {"nota_saida", "carta_correcao_sequencial", "integer", nullptr},
    {"nota_saida", "id_transportador", "integer", "constraint fk_nota_saida_transportador foreign key (id_transportador, id_empresa) references fornecedor (id_fornecedor, id_empresa)"},
    {"nota_saida", "id_orcamento", "integer", "constraint fk_nota_saida_orcamento foreign key (id_orcamento) references orcamento (id_orcamento)"},
    {"nota_saida", "transp_numero_volumes", "varchar(50)", nullptr},
    {"nota_saida", "transp_quantidade_volumes", "integer default 1", nullptr},
    {"nota_saida", "transp_especie", "varchar(50)", nullptr},
    {"nota_saida", "transp_marca", "varchar(50)", nullptr},
    {"nota_saida", "transp_peso_liquido", "numeric(15,3)", nullptr},
    {"nota_saida", "transp_peso_bruto", "numeric(15,3)", nullptr},
    {"nota_saida", "transp_modalidade", "integer not null default 1", nullptr},
    {"nota_saida", "transp_placa_numero", "varchar(8)", nullptr},
    {"nota_saida", "transp_placa_uf", "varchar(2)", nullptr},
    {"nota_saida", "transp_rntc", "varchar(20)", nullptr},
    {"nota_saida_item", "codigo_anp", "varchar(20)", nullptr},
    {"nota_saida_item", "efetuar_calculos", "boolean not null default true", nullptr},
    {"nota_saida_item", "cst_ipi", "integer", nullptr},
    {"nota_entrada_item", "tipo_item", "varchar(1) not null default 'M'", nullptr},
    {"nota_entrada_item", "id_composicao", "integer", nullptr},
    {"nota_entrada_item", "margem", "float", nullptr},
    {"nota_entrada_item", "valor_venda", "float", nullptr},
    {"clientes", "tipo_pessoa", "varchar(1) not null default 'F'", nullptr},
    {"clientes", "situacao_ie", "varchar(1) not null default 'I'", nullptr},
    {"clientes", "sexo", "varchar(1) not null default 'N'", nullptr},
    {"clientes", "foto", "bytea", nullptr},
    {"clientes", "idgrupo", "integer", nullptr},
    {"clientes", "cli_018", "text", nullptr},
    {"encerravendaitem", "tef_transacao", "varchar(255)", nullptr},
    {"encerravendaitem", "tef_confirmacao", "varchar(255)", nullptr},
    {"encerravendaitem", "tef_rede", "varchar(255)", nullptr},
    {"encerravendaitem", "tef_campo_11", "varchar(255)", nullptr},
    {"composicao", "rendimento", "numeric(15,2) default 100.0", nullptr},
    {"composicao", "codigo_ref", "varchar(50)", nullptr},
    {"composicao", "id_setor", "integer not null", "constraint fk_composicao_setor foreign key (id_setor, id_empresa) references setor_estoque (id_setor, id_empresa)"},
    {"materiais_composicao", "codigo_sistema", "integer", nullptr},
    {"caixaitem", "id_usuario", "integer", "constraint fk_caixaitem_uruario foreign key (id_usuario) references usuarios (usu_001)"},
    {"caixa", "valor_informado_mastercredito", "numeric(10,2) default 0", nullptr},
    {"caixa", "valor_informado_visacredito", "numeric(10,2) default 0", nullptr},
    {"caixa", "valor_informado_masterdebito", "numeric(10,2) default 0", nullptr},
    {"caixa", "valor_informado_visadebito", "numeric(10,2) default 0", nullptr},
    {"caixa", "valor_informado_elocredito", "numeric(10,2) default 0", nullptr},
    {"caixa", "valor_informado_elodebito", "numeric(10,2) default 0", nullptr},
    {"caixa", "valor_informado_diners", "numeric(10,2) default 0", nullptr},
    {"caixa", "valor_informado_american", "numeric(10,2) default 0", nullptr},
    {"caixa", "valor_informado_hiper", "numeric(10,2) default 0", nullptr},
    {"caixa", "valor_informado_amex", "numeric(10,2) default 0", nullptr},
    {"movimentoestoque", "id_setor", "integer", "constraint fk_movimentoestoque_setor foreign key (id_setor, id_empresa) references setor_estoque (id_setor, id_empresa)"},
    {"movimentoestoque", "id_setor_destino", "integer", "constraint fk_movimentoestoque_setor_destino foreign key (id_setor_destino, id_empresa) references setor_estoque (id_setor, id_empresa)"},
    {"movimento_estoque_composicao", "id_setor", "integer", "constraint fk_movimento_estoque_composicao_setor foreign key (id_setor, id_empresa) references setor_estoque (id_setor, id_empresa)"},
    {"movimento_estoque_composicao", "id_setor_destino", "integer", "constraint fk_movimento_estoque_composicao_setor_destino foreign key (id_setor_destino, id_empresa) references setor_estoque (id_setor, id_empresa)"},
    {"equipamentospos", "descricao", "varchar(50)", nullptr},
};

const TRestricaoNova kRestricoesNovas[] = {
    {"venda", "fk_venda_orcamento", "foreign key (id_orcamento) references orcamento (id_orcamento)"},
    {"creceber", "fk_creceber_fornecedor", "foreign key (id_fornecedor, id_empresa) references fornecedor (id_fornecedor, id_empresa)"},
    {"orcamento", "fk_orcamento_formapgto", "foreign key (id_formapgto, id_empresa) references formapgto (for_001, emp_001)"},
    {"orcamento_item", "fk_orcamento_item_orcamento", "foreign key (id_orcamento) references orcamento (id_orcamento)"},
    {"materiais", "fk_materiais_fornecedor", "foreign key (id_fornecedor, emp_001) references fornecedor (id_fornecedor, id_empresa)"},
    {"nota_entrada_item", "fk_nota_entrada_item_composicao", "foreign key (id_composicao, id_empresa) references composicao (id_composicao, id_empresa)"},
    {"materiais_composicao", "fk_materiais_composicao_codigo_materiais", "foreign key (codigo_sistema, id_empresa) references materiais (mat_001, emp_001)"},
    {"clientes", "fk_cliente_grupo", "foreign key (idgrupo) references grupocliente (idgrupo)"},
};

const TIndiceNovo kIndicesNovos[] = {
    {"ux_usuarios_login", "usuarios", R"(create unique index ux_usuarios_login on usuarios (upper(usu_003)))"},
    {"ix_log_versao_data_lancamento", "log_versao", R"(create index ix_log_versao_data_lancamento on log_versao (data_lancamento))"},
    {"ix_caixa_aberto", "caixa", R"(create index ix_caixa_aberto on caixa (id_empresa, id_situacao, terminal))"},
    {"ux_materiais_mat_002", "materiais", R"(create unique index ux_materiais_mat_002 on materiais (emp_001, mat_002) where mat_002 <> '')"},
    {"ix_materiais_composicao_material", "materiais_composicao", R"(create index ix_materiais_composicao_material on materiais_composicao (id_empresa, id_material))"},
    {"ix_materiais_composicao_composicao", "materiais_composicao", R"(create index ix_materiais_composicao_composicao on materiais_composicao (id_empresa, id_composicao))"},
    {"ix_movimentoestoque_venda", "movimentoestoque", R"(create index ix_movimentoestoque_venda on movimentoestoque (id_empresa, id_venda) where id_venda is not null)"},
    {"ix_movimentoestoque_material", "movimentoestoque", R"(create index ix_movimentoestoque_material on movimentoestoque (id_empresa, id_material, data))"},
    {"ix_movimento_estoque_composicao_venda", "movimento_estoque_composicao", R"(create index ix_movimento_estoque_composicao_venda on movimento_estoque_composicao (id_empresa, id_venda) where id_venda is not null)"},
    {"ix_movimento_estoque_composicao_item", "movimento_estoque_composicao", R"(create index ix_movimento_estoque_composicao_item on movimento_estoque_composicao (id_empresa, id_composicao, data))"},
    {"ix_caixaitem_venda", "caixaitem", R"(create index ix_caixaitem_venda on caixaitem (id_empresa, id_venda) where id_venda is not null)"},
    {"ix_creceber_venda", "creceber", R"(create index ix_creceber_venda on creceber (id_empresa, id_venda) where id_venda is not null)"},
    {"ix_clientes_documento", "clientes", R"(create index ix_clientes_documento on clientes (emp_001, (regexp_replace(cli_004, '[^0-9]', '', 'g'))))"},
    {"ix_creceber_cliente", "creceber", R"(create index ix_creceber_cliente on creceber (id_empresa, id_cliente, id_situacao))"},
    {"ix_creceber_vencimento", "creceber", R"(create index ix_creceber_vencimento on creceber (id_empresa, data_vencimento, id_cliente))"},
    {"ix_movimentocontacliente_venda", "movimentocontacliente", R"(create index ix_movimentocontacliente_venda on movimentocontacliente (id_empresa, id_venda) where id_venda is not null)"},
    {"ix_venda_aberta_mesa", "venda", R"(create index ix_venda_aberta_mesa on venda (emp_001, ven_025) where sit_001 in (0, 6, 8, 19, 21))"},
    {"ix_venda_aberta_comanda", "venda", R"(create index ix_venda_aberta_comanda on venda (emp_001, ven_026) where sit_001 in (0, 6, 8, 19, 21))"},
    {"ix_venda_aberta_mapa", "venda", R"(create index ix_venda_aberta_mapa on venda (emp_001, ven_025) where sit_001 in (8, 21) or (sit_001 = 1 and ven_015 = 1))"},
    {"ix_venda_prefechamento_mobile", "venda", R"(create index ix_venda_prefechamento_mobile on venda (emp_001) where imprimir_prefechamento_mobile and sit_001 = 21)"},
    {"ix_venda_reserva_prefechamento", "venda", R"(create index ix_venda_reserva_prefechamento on venda (emp_001, reserva_prefechamento) where reserva_prefechamento is not null)"},
    {"ix_venda_data", "venda", R"(create index ix_venda_data on venda (emp_001, ven_004))"},
    {"ix_venda_numero_cupom", "venda", R"(create index ix_venda_numero_cupom on venda (emp_001, numero_cupom))"},
    {"ix_vendaitem_pendente_producao", "vendaitem", R"(create index ix_vendaitem_pendente_producao on vendaitem (emp_001, ven_001, ite_013, ite_comp) where ite_008 = 'N' and ite_011 = 'S' and sit_001 = 4)"},
    {"ix_vendaitem_reserva_producao", "vendaitem", R"(create index ix_vendaitem_reserva_producao on vendaitem (emp_001, reserva_producao) where ite_008 = 'S' and ite_011 = 'S')"},
    {"ix_vendaitemopcional_item", "vendaitemopcional", R"(create index ix_vendaitemopcional_item on vendaitemopcional (id_empresa, id_venda, id_vendaitem))"},
    {"ix_venda_pag_antecipado_venda", "venda_pag_antecipado", R"(create index ix_venda_pag_antecipado_venda on venda_pag_antecipado (id_empresa, id_venda))"},
    {"ix_encerravenda_venda", "encerravenda", R"(create index ix_encerravenda_venda on encerravenda (emp_001, ven_001))"},
    {"ix_devolucaoitem_venda", "devolucaoitem", R"(create index ix_devolucaoitem_venda on devolucaoitem (id_empresa, id_venda))"},
    {"st_vendaitem_producao", "vendaitem", R"(create statistics st_vendaitem_producao (mcv) on ite_008, ite_011, sit_001 from vendaitem)"},
    {"ix_materiais_codigo", "materiais", R"(create index ix_materiais_codigo on materiais (emp_001, mat_004))"},
    {"ix_materiais_gtin", "materiais", R"(create index ix_materiais_gtin on materiais (emp_001, rtrim(gtin)))"},
    {"ix_venda_aberta_terminal", "venda", R"(create index ix_venda_aberta_terminal on venda (emp_001, terminal_abertura) where sit_001 = 0)"},
    {"ix_venda_balcao", "venda", R"(create index ix_venda_balcao on venda (emp_001, ven_001) where ven_024 = 'B')"},
    {"ix_venda_balcao_caixa", "venda", R"(create index ix_venda_balcao_caixa on venda (emp_001, id_caixa_abertura, ven_029) where ven_024 = 'B')"},
    {"ix_venda_espera", "venda", R"(create index ix_venda_espera on venda (emp_001, ven_001) where sit_001 = 21)"},
    {"ix_venda_nao_concluida", "venda", R"(create index ix_venda_nao_concluida on venda ((sit_001 not in (0, 1, 2, 3)), emp_001))"},
    {"ix_caixa_data_abertura", "caixa", R"(create index ix_caixa_data_abertura on caixa (id_empresa, data_abertura))"},
    {"ix_venda_nfce_pendente", "venda", R"(create index ix_venda_nfce_pendente on venda (emp_001) where nfce_chave_pendente is not null)"},
};

// Columns db/schema has beyond those of the older releases' list.
const TColunaNova kColunasRecentes[] = {
    {"vendaitem", "reserva_terminal", "varchar(100)", nullptr},
    {"vendaitem", "reserva_data_hora", "timestamp without time zone", nullptr},
    {"vendaitem", "reserva_producao", "integer", nullptr},
    {"venda", "reserva_prefechamento", "integer", nullptr},
    {"venda", "reserva_prefechamento_terminal", "varchar(100)", nullptr},
    {"venda", "reserva_prefechamento_data_hora", "timestamp without time zone", nullptr},
    {"venda", "nfce_chave_pendente", "varchar(44)", nullptr},
    {"venda", "cfe_sessao_pendente", "integer", nullptr},
};

// Columns that older releases made narrower than db/schema.
const TColunaNova kColunasAlargadas[] = {
    {"usuarios", "usu_004", "128", nullptr},
    {"venda", "cpf_cliente", "20", nullptr},
};

// Tables of older modules, dropped in this order.
const char* const kTabelasAntigas[] = {
    "acompanhamento", "ajusteestoque", "ajusteestoqueitem", "almoxarifados", "almoxarifados_materiais", "cardex",
    "cheque", "cliente_bancos", "cliente_email", "cliente_pcg", "clientes_contatos", "contratos", "contratos_anexos",
    "empresas_configuracao", "entregas_oc", "entregas_oc_materiais", "etapas", "fn_mesa", "funcoes", "garantia",
    "garcom", "layout_cons", "log_cancelamento", "marca", "materiais_cotacao_forn", "materiais_fornecedores",
    "materiais_tipos", "modelo", "montadora", "notaentradaitem", "notaentrada", "obras", "obras_anexos",
    "obras_etapas", "obras_funcionarios", "obras_situacao", "ordens_compra", "ordens_compra_anexos",
    "ordens_compra_materiais", "ordens_compra_parcelas", "ordens_compra_parcelas_itens", "pcg", "pcg_classificacao",
    "pdv", "pedidos", "pedidos_cotacao", "pedidos_fornecedores", "pedidos_materiais", "pedidos_solicitacao",
    "ramoatividade", "reserva", "reservaitem", "sequencias", "tamanho", "terrenos", "terrenos_anexos",
    "transportadora", "transportadora_banco", "transportadora_contato", "transportadora_email", "transportadora_pcg",
    "usuario_acessos", "validade", "vendapessoa",
};

// The same texts as db/schema's.
const char* const kSeqNumeroSessaoSAT =
    "create sequence seq_numero_sessao_sat as integer minvalue 1 maxvalue 999998 start with 1 cycle";
const char* const kFnNomeDiaSemana = R"(create or replace function fn_nome_dia_semana(timestamp without time zone)
returns varchar
language sql
immutable
parallel safe
as $$
  select (case extract(dow from $1)::integer
    when 0 then 'Domingo'
    when 1 then 'Segunda'
    when 2 then 'Terça'
    when 3 then 'Quarta'
    when 4 then 'Quinta'
    when 5 then 'Sexta'
    when 6 then 'Sábado'
  end)::varchar
$$)";

const char* const kFnStringOpcionais = R"(create or replace function fn_string_opcionais(p_id_venda integer, p_item integer, p_id_empresa integer,
                                               p_exibir_valores boolean)
returns text
language sql
stable
as $$
  select coalesce(string_agg(l.texto
                             || case when p_exibir_valores
                                     then '(' || to_char(l.valor, 'FM999990D00') || ')'
                                     else '' end
                             || E'\r\n',
                             '' order by l.id_opcional, l.texto), '')
    from (select 0 as id_opcional, left('Obs: ' || ite.ite_006, 200) as texto, 0.00::numeric(15,2) as valor
            from vendaitem ite
           where ite.emp_001 = p_id_empresa
             and ite.ven_001 = p_id_venda
             and ite.ite_001 = p_item
             and ite.sit_001 not in (0, 1, 2, 3)
             and coalesce(ite.ite_006, '') <> ''
          union all
          select vio.id_opcional, left('Opc: ' || coalesce(o.descricao, ''), 200), coalesce(o.valor, 0.00)
            from vendaitemopcional vio
            left join opcional o on o.id_empresa = vio.id_empresa and o.id_opcional = vio.id_opcional
           where vio.id_empresa = p_id_empresa
             and vio.id_venda = p_id_venda
             and vio.id_vendaitem = p_item) l
$$)";

QString S(const char* texto)
{
    return QString::fromUtf8(texto);
}

int linhas(Conexao& c, const QString& sql, const QVariantMap& valores = {})
{
    Consulta q(&c);
    q.definirSQL(sql);
    for (auto it = valores.begin(); it != valores.end(); ++it)
        q.parametro(it.key(), it.value());
    q.abrir();
    return q.quantidade();
}

void executar(Conexao& c, const QString& sql, const QVariantMap& valores = {})
{
    Consulta q(&c);
    q.definirSQL(sql);
    for (auto it = valores.begin(); it != valores.end(); ++it)
        q.parametro(it.key(), it.value());
    q.executar();
}

std::function<void(Conexao&)> comandos(const QStringList& sqls)
{
    return [sqls](Conexao& c) {
        for (const QString& sql : sqls)
            executar(c, sql);
    };
}

// Absent: the probe finds no row. Present: exactly one (a name found in two schemas is left alone).
std::function<bool(Conexao&)> quandoAusente(const QString& sonda, const QVariantMap& valores = {})
{
    return [sonda, valores](Conexao& c) { return linhas(c, sonda, valores) == 0; };
}

std::function<bool(Conexao&)> quandoPresente(const QString& sonda, const QVariantMap& valores = {})
{
    return [sonda, valores](Conexao& c) { return linhas(c, sonda, valores) == 1; };
}

const QString kSondaColuna = QStringLiteral(
    "SELECT 1 FROM INFORMATION_SCHEMA.COLUMNS WHERE UPPER(TABLE_NAME) = UPPER(:tabela) AND  UPPER(COLUMN_NAME) = "
    "UPPER(:coluna)");
const QString kSondaTabela = QStringLiteral("SELECT 1 FROM information_schema.tables WHERE table_name = :tabela");
const QString kSondaRestricao =
    QStringLiteral("SELECT 1 FROM information_schema.table_constraints WHERE constraint_name = :nome");
const QString kSondaFuncao = QStringLiteral("SELECT 1 FROM pg_proc WHERE proname = :nome");
const QString kSondaSequencia = QStringLiteral("select 1 from pg_class where relkind = 'S' and relname = :nome");

QVariantMap coluna(const QString& tabela, const QString& nome)
{
    return {{QStringLiteral("tabela"), tabela}, {QStringLiteral("coluna"), nome}};
}

TAtualizacaoBanco colunaAusente(const QString& tabela, const QString& nome, const QStringList& sqls)
{
    return {QStringLiteral("coluna %1.%2").arg(tabela, nome), quandoAusente(kSondaColuna, coluna(tabela, nome)),
            comandos(sqls)};
}

TAtualizacaoBanco colunaPresente(const QString& tabela, const QString& nome, const QString& mudanca,
                                 const QStringList& sqls)
{
    return {QStringLiteral("%1 de %2.%3").arg(mudanca, tabela, nome), quandoPresente(kSondaColuna, coluna(tabela, nome)),
            comandos(sqls)};
}

QStringList adicaoColuna(const TColunaNova& c)
{
    QStringList sqls{QStringLiteral("alter table %1 add column %2 %3").arg(S(c.tabela), S(c.coluna), S(c.definicao))};
    if (c.restricao)
        sqls << QStringLiteral("alter table %1 add %2").arg(S(c.tabela), S(c.restricao));
    return sqls;
}

// The seed rows the table lacks, by their codes, written in one statement with the list as values.
TAtualizacaoBanco semente(const QString& nome, const QString& arquivo, const QString& tabela, const QString& colunaCodigo,
                          const QString& colunaTexto, const QString& tipoCodigo)
{
    auto valores = [arquivo]() {
        QStringList codigos, textos;
        for (const auto& [codigo, texto] : LerListaSemente(arquivo)) {
            codigos << codigo;
            textos << texto;
        }
        return QVariantMap{{QStringLiteral("codigos"), codigos.join(kSeparador)},
                           {QStringLiteral("textos"), textos.join(kSeparador)},
                           {QStringLiteral("separador"), kSeparador}};
    };
    const QString t = plat::IdentificadorSQL(tabela), cc = plat::IdentificadorSQL(colunaCodigo),
                  ct = plat::IdentificadorSQL(colunaTexto);
    const QString faltantes =
        QStringLiteral("from unnest(string_to_array(:codigos, :separador), string_to_array(:textos, :separador)) as s(c, d) "
                       "where not exists (select 1 from %1 x where x.%2 = s.c::%3)")
            .arg(t, cc, tipoCodigo);
    return {nome,
            [valores, faltantes](Conexao& c) {
                return linhas(c, QStringLiteral("select 1 ") + faltantes + QStringLiteral(" limit 1"), valores()) > 0;
            },
            [valores, faltantes, t, cc, ct, tipoCodigo](Conexao& c) {
                executar(c,
                         QStringLiteral("insert into %1 (%2, %3) select s.c::%4, s.d ").arg(t, cc, ct, tipoCodigo) + faltantes
                             + QStringLiteral(" order by s.c::%1").arg(tipoCodigo),
                         valores());
            }};
}

// An old table goes with the references other old tables make to it; a table that stays and still
// refers to it stops the check with its name.
void excluirTabelaAntiga(Conexao& c, const QString& tabela)
{
    static const QSet<QString> antigas = [] {
        QSet<QString> s;
        for (const char* t : kTabelasAntigas)
            s.insert(S(t));
        return s;
    }();
    Consulta q(&c);
    q.definirSQL(QStringLiteral(
        "select conrelid::regclass::text as tabela, conname from pg_constraint "
        " where contype = 'f' and confrelid = to_regclass(:tabela) and conrelid <> confrelid order by 1, 2"));
    q.parametro(QStringLiteral("tabela"), tabela);
    q.abrir();
    for (; !q.fim(); q.proximo()) {
        const QString outra = q.texto(QStringLiteral("tabela"));
        if (!antigas.contains(outra))
            throw plat::Erro(QStringLiteral("a tabela %1 ainda é referenciada pela tabela %2 (%3).")
                                 .arg(tabela, outra, q.texto(QStringLiteral("conname"))));
        executar(c, QStringLiteral("alter table %1 drop constraint %2")
                        .arg(plat::IdentificadorSQL(outra), plat::IdentificadorSQL(q.texto(QStringLiteral("conname")))));
    }
    executar(c, QStringLiteral("drop table %1").arg(plat::IdentificadorSQL(tabela)));
}

}  // namespace

TDadosAtualizacao TDadosAtualizacao::DaInstalacao()
{
    const QString config = plat::CaminhoPrograma(QStringLiteral("CONF/CONFIGURACAO.XML"));
    TDadosAtualizacao d;
    d.arquivoBancos = QStringLiteral(":/dados/bancos.csv");
    d.arquivoNcm = QStringLiteral(":/dados/ncm.csv");
    d.chaveValidador = LerConfigTexto(QStringLiteral("EDMFECHAVEVALIDADOR"), config, kChaveValidadorPadrao).trimmed();
    d.chaveRequisicaoPos =
        LerConfigTexto(QStringLiteral("EDMFECHAVEREQUISICAOPOS"), config, kChaveRequisicaoPosPadrao).trimmed();
    return d;
}

QList<QPair<QString, QString>> LerListaSemente(const QString& arquivo)
{
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        throw plat::Erro(QStringLiteral("Não foi possível ler a lista %1.").arg(arquivo));
    QTextStream in(&f);
    in.setEncoding(QStringConverter::Utf8);
    QList<QPair<QString, QString>> lista;
    bool cabecalho = true;
    while (!in.atEnd()) {
        const QString linha = in.readLine();
        if (cabecalho) {
            cabecalho = false;
            continue;
        }
        if (linha.trimmed().isEmpty())
            continue;
        const qsizetype i = linha.indexOf(QLatin1Char(';'));
        if (i <= 0 || linha.contains(kSeparador))
            throw plat::Erro(QStringLiteral("Linha inválida na lista %1: %2").arg(arquivo, linha));
        lista.append({linha.left(i).trimmed(), linha.mid(i + 1).trimmed()});
    }
    return lista;
}

QList<TAtualizacaoBanco> AtualizacoesBanco(const TDadosAtualizacao& dados)
{
    QList<TAtualizacaoBanco> a;

    // Group 1: tables created when absent; the bank list follows its table.
    for (const TTabelaNova& t : kTabelasNovas) {
        a << TAtualizacaoBanco{QStringLiteral("tabela %1").arg(S(t.tabela)),
                               quandoAusente(kSondaTabela, {{QStringLiteral("tabela"), S(t.tabela)}}),
                               comandos({S(t.sql)})};
        if (qstrcmp(t.tabela, "banco") == 0)
            a << semente(QStringLiteral("lista de bancos"), dados.arquivoBancos, QStringLiteral("banco"),
                         QStringLiteral("cod_banco"), QStringLiteral("banco_descricao"), QStringLiteral("integer"));
    }

    // Group 2: columns added when absent.
    bool caixa = false;
    for (const TColunaNova& c : kColunasNovas) {
        const QString tabela = S(c.tabela), nome = S(c.coluna);
        if (tabela == QLatin1String("caixa")) {
            // One check adds the card totals of the register together.
            if (caixa)
                continue;
            caixa = true;
            QStringList sqls;
            for (const TColunaNova& k : kColunasNovas)
                if (qstrcmp(k.tabela, "caixa") == 0)
                    sqls << adicaoColuna(k);
            a << colunaAusente(tabela, nome, sqls);
        } else if (tabela == QLatin1String("composicao") && nome == QLatin1String("id_setor")) {
            // Filled tables: every ingredient goes to its company's sector 1 before the column is required.
            a << colunaAusente(
                tabela, nome,
                {QStringLiteral("alter table composicao add column id_setor integer"),
                 QStringLiteral("insert into setor_estoque (id_setor, id_empresa, descricao, id_situacao) "
                                "select 1, e.id_empresa, 'GERAL', 4 from (select emp_001 as id_empresa from empresas "
                                "union select id_empresa from composicao) e "
                                "where not exists (select 1 from setor_estoque s where s.id_setor = 1 and s.id_empresa = e.id_empresa)"),
                 QStringLiteral("update composicao set id_setor = 1 where id_setor is null"),
                 QStringLiteral("alter table composicao alter column id_setor set not null"),
                 QStringLiteral("alter table composicao add %1").arg(S(c.restricao))});
        } else if (tabela == QLatin1String("contacorrente") && nome == QLatin1String("id_banco")) {
            // The bank as typed in older rows names it when it is a bank code; the column is required
            // only once no account lacks a bank (a later check makes it so).
            a << colunaAusente(
                tabela, nome,
                {QStringLiteral("alter table contacorrente add column id_banco integer"),
                 QStringLiteral("update contacorrente c set id_banco = (select min(b.id_banco) from banco b "
                                "where b.cod_banco = cast(trim(c.banco) as integer)) "
                                "where c.id_banco is null and trim(c.banco) ~ '^[0-9]{1,9}$'"),
                 QStringLiteral("alter table contacorrente add %1").arg(S(c.restricao))});
            a << TAtualizacaoBanco{
                QStringLiteral("obrigatoriedade de contacorrente.id_banco"),
                [](Conexao& cx) {
                    return linhas(cx, kSondaColuna + QStringLiteral(" AND IS_NULLABLE = 'YES'"),
                                  coluna(QStringLiteral("contacorrente"), QStringLiteral("id_banco")))
                               == 1
                           && linhas(cx, QStringLiteral("select 1 from contacorrente where id_banco is null limit 1")) == 0;
                },
                comandos({QStringLiteral("alter table contacorrente alter column id_banco set not null")})};
        } else {
            a << colunaAusente(tabela, nome, adicaoColuna(c));
        }
    }
    for (const TColunaNova& c : kColunasRecentes)
        a << colunaAusente(S(c.tabela), S(c.coluna), adicaoColuna(c));
    for (const TColunaNova& c : kColunasAlargadas) {
        const QString tabela = S(c.tabela), nome = S(c.coluna);
        a << TAtualizacaoBanco{
            QStringLiteral("tamanho de %1.%2").arg(tabela, nome),
            quandoPresente(kSondaColuna + QStringLiteral(" AND DATA_TYPE = 'character varying' AND "
                                                         "coalesce(CHARACTER_MAXIMUM_LENGTH, 0) < :tamanho"),
                           {{QStringLiteral("tabela"), tabela}, {QStringLiteral("coluna"), nome},
                            {QStringLiteral("tamanho"), S(c.definicao).toInt()}}),
            comandos({QStringLiteral("alter table %1 alter column %2 type varchar(%3)").arg(tabela, nome, S(c.definicao))})};
    }

    // Group 3: old columns relaxed, retyped or dropped.
    a << colunaPresente(QStringLiteral("contacorrente"), QStringLiteral("banco"), QStringLiteral("obrigatoriedade"),
                        {QStringLiteral("alter table contacorrente alter column banco drop not null")});
    a << colunaPresente(QStringLiteral("orcamento"), QStringLiteral("numero"), QStringLiteral("exclusão"),
                        {QStringLiteral("alter table orcamento drop column numero")});
    a << colunaPresente(QStringLiteral("log_versao"), QStringLiteral("versao"), QStringLiteral("tipo"),
                        {QStringLiteral("alter table log_versao alter column versao type varchar(13)")});
    a << colunaPresente(QStringLiteral("materiais"), QStringLiteral("mat_016"), QStringLiteral("exclusão"),
                        {QStringLiteral("alter table materiais drop column mat_016")});
    a << colunaPresente(QStringLiteral("nota_entrada_item"), QStringLiteral("id_material"), QStringLiteral("obrigatoriedade"),
                        {QStringLiteral("alter table nota_entrada_item alter column id_material drop not null")});
    a << colunaPresente(QStringLiteral("nota_entrada_item"), QStringLiteral("ncm"), QStringLiteral("obrigatoriedade"),
                        {QStringLiteral("alter table nota_entrada_item alter column ncm drop not null")});
    a << colunaPresente(QStringLiteral("clientes"), QStringLiteral("cli_016"), QStringLiteral("exclusão"),
                        {QStringLiteral("alter table clientes drop column cli_016")});
    a << colunaPresente(QStringLiteral("clientes"), QStringLiteral("cli_003"), QStringLiteral("obrigatoriedade"),
                        {QStringLiteral("alter table clientes alter column cli_003 drop not null")});
    a << colunaPresente(QStringLiteral("composicao"), QStringLiteral("estoque"), QStringLiteral("exclusão"),
                        {QStringLiteral("alter table composicao drop column estoque")});
    for (const char* t : {"movimentoestoque", "movimento_estoque_composicao"})
        a << colunaPresente(S(t), QStringLiteral("data"), QStringLiteral("tipo"),
                            {QStringLiteral("alter table %1 alter column data type timestamp without time zone").arg(S(t))});
    // A card payment announced before its sale is recorded names no sale yet.
    a << TAtualizacaoBanco{QStringLiteral("obrigatoriedade de respostapagamentovfpe.venda"),
                           quandoPresente(kSondaColuna + QStringLiteral(" AND IS_NULLABLE = 'NO'"),
                                          coluna(QStringLiteral("respostapagamentovfpe"), QStringLiteral("venda"))),
                           comandos({QStringLiteral("alter table respostapagamentovfpe alter column venda drop not null")})};
    // Owned by the role the program connects as, the only one sure to be there.
    a << TAtualizacaoBanco{QStringLiteral("dono da tabela grupocliente"),
                           quandoPresente(kSondaTabela, {{QStringLiteral("tabela"), QStringLiteral("grupocliente")}}),
                           comandos({QStringLiteral("alter table grupocliente owner to current_user")})};

    // Group 4: constraints and functions.
    for (const TRestricaoNova& r : kRestricoesNovas)
        a << TAtualizacaoBanco{QStringLiteral("restrição %1").arg(S(r.nome)),
                               quandoAusente(kSondaRestricao, {{QStringLiteral("nome"), S(r.nome)}}),
                               comandos({QStringLiteral("alter table %1 add constraint %2 %3")
                                             .arg(S(r.tabela), S(r.nome), S(r.definicao))})};
    a << TAtualizacaoBanco{
        QStringLiteral("exclusão da restrição fk_materiais_composicao_composicao"),
        quandoPresente(kSondaRestricao, {{QStringLiteral("nome"), QStringLiteral("fk_materiais_composicao_composicao")}}),
        comandos({QStringLiteral("alter table materiais_composicao drop constraint fk_materiais_composicao_composicao")})};
    a << TAtualizacaoBanco{QStringLiteral("restrição ux_ibpt_ncm"),
                           quandoAusente(kSondaRestricao, {{QStringLiteral("nome"), QStringLiteral("ux_ibpt_ncm")}}),
                           comandos({QStringLiteral("alter table ibpt add constraint ux_ibpt_ncm unique (ncm)")})};
    a << TAtualizacaoBanco{QStringLiteral("função fn_nome_dia_semana"),
                           quandoAusente(kSondaFuncao, {{QStringLiteral("nome"), QStringLiteral("fn_nome_dia_semana")}}),
                           comandos({S(kFnNomeDiaSemana)})};
    a << TAtualizacaoBanco{QStringLiteral("função fn_string_opcionais"),
                           quandoAusente(kSondaFuncao, {{QStringLiteral("nome"), QStringLiteral("fn_string_opcionais")}}),
                           comandos({S(kFnStringOpcionais)})};
    a << TAtualizacaoBanco{QStringLiteral("sequência seq_numero_sessao_sat"),
                           quandoAusente(kSondaSequencia, {{QStringLiteral("nome"), QStringLiteral("seq_numero_sessao_sat")}}),
                           comandos({S(kSeqNumeroSessaoSAT)})};
    for (const TIndiceNovo& i : kIndicesNovos) {
        const bool estatistica = S(i.sql).startsWith(QStringLiteral("create statistics"));
        a << TAtualizacaoBanco{
            QStringLiteral("%1 %2").arg(estatistica ? QStringLiteral("estatística") : QStringLiteral("índice"), S(i.nome)),
            quandoAusente(estatistica ? QStringLiteral("select 1 from pg_statistic_ext where stxname = :nome")
                                      : QStringLiteral("select 1 from pg_indexes where indexname = :nome"),
                          {{QStringLiteral("nome"), S(i.nome)}}),
            comandos({S(i.sql)})};
    }

    // Group 5: seed rows.
    const QString validador = dados.chaveValidador;
    a << TAtualizacaoBanco{
        QStringLiteral("chave do validador MF-e"),
        // With no company there is nothing to give the key to.
        quandoAusente(QStringLiteral("select 1 from empresas where chaveacessovalidador = :chave "
                                     "union all select 1 where not exists (select 1 from empresas)"),
                      {{QStringLiteral("chave"), validador}}),
        [validador](Conexao& c) {
            executar(c, QStringLiteral("update empresas set chaveacessovalidador = :chave"),
                     {{QStringLiteral("chave"), validador}});
        }};
    a << TAtualizacaoBanco{QStringLiteral("cliente (GERAL)"),
                           quandoAusente(QStringLiteral("SELECT 1 FROM clientes WHERE cli_001 = 0")),
                           comandos({QStringLiteral("insert into clientes (cli_001, emp_001, cli_002, cli_003, sit_001, "
                                                    "b_limite_fiado) values (0, 1, '(GERAL)', '(GERAL)', 4, false)")})};
    a << semente(QStringLiteral("lista de NCM"), dados.arquivoNcm, QStringLiteral("ncm"), QStringLiteral("ncm_codigo"),
                 QStringLiteral("ncm_descricao"), QStringLiteral("varchar"));
    const QString pos = dados.chaveRequisicaoPos;
    a << TAtualizacaoBanco{
        QStringLiteral("equipamento POS principal"),
        // The terminal belongs to company 1: without it there is none to write.
        quandoAusente(QStringLiteral("select 1 from equipamentospos where chaverequisicao = :chave "
                                     "union all select 1 where not exists (select 1 from empresas where emp_001 = 1)"),
                      {{QStringLiteral("chave"), pos}}),
        [pos](Conexao& c) {
            executar(c,
                     QStringLiteral("insert into equipamentospos (chaverequisicao, estabelecimento, serialpos, empresa, "
                                    "descricao) values (:chave, '1', 'POS-0001', 1, 'POS-PRINCIPAL')"),
                     {{QStringLiteral("chave"), pos}});
        }};

    // Group 6: tables of older modules dropped.
    for (const char* t : kTabelasAntigas) {
        const QString tabela = S(t);
        a << TAtualizacaoBanco{QStringLiteral("exclusão da tabela %1").arg(tabela),
                               quandoPresente(kSondaTabela, {{QStringLiteral("tabela"), tabela}}),
                               [tabela](Conexao& c) { excluirTabelaAntiga(c, tabela); }};
    }
    return a;
}

QString TResultadoAtualizacao::mensagem() const
{
    if (outroTerminal)
        return QStringLiteral("Outro terminal está atualizando o banco de dados.");
    if (semPrivilegio)
        return QStringLiteral("A atualização do banco de dados precisa do papel dono do banco (%1): o papel %2, "
                              "com que o programa se conecta, não pode alterar o esquema.\r\n")
                   .arg(papelDono, papelConexao)
               + erro;
    if (!concluida)
        return QStringLiteral("Erro na atualização do banco de dados: ") + erro;
    QString m = QStringLiteral("Quantidade de atualizações ") + QString::number(quantidade);
    if (contasSemBanco > 0)
        m += QStringLiteral("\r\nContas correntes sem banco: %1. Informe o banco de cada uma no cadastro de contas "
                            "correntes e atualize o banco de dados outra vez.")
                 .arg(contasSemBanco);
    return m;
}

TResultadoAtualizacao AtualizarBanco(Conexao& c, const QList<TAtualizacaoBanco>& atualizacoes,
                                     std::chrono::milliseconds esperaOutroTerminal)
{
    TResultadoAtualizacao r;
    if (!TravarNaSessao(c, TipoTrava::AtualizacaoBanco, 0, esperaOutroTerminal)) {
        r.outroTerminal = true;
        return r;
    }
    struct Destravar {
        Conexao& c;
        ~Destravar()
        {
            try {
                DestravarNaSessao(c, TipoTrava::AtualizacaoBanco, 0);
            } catch (...) {
                // A lost connection gives the lock back by itself.
            }
        }
    } destravar{c};

    for (const TAtualizacaoBanco& a : atualizacoes) {
        try {
            plat::Transacao t(&c);
            executar(c, QStringLiteral("select set_config('lock_timeout', :espera, true)"),
                     {{QStringLiteral("espera"), kEsperaTravasTabela}});
            if (!a.deveAplicar(c))
                continue;
            a.aplicar(c);
            t.confirmar();
            ++r.quantidade;
        } catch (const plat::Erro& e) {
            r.erro = a.nome + QStringLiteral("\r\n") + QString::fromUtf8(e.what());
            const auto* banco = dynamic_cast<const plat::ErroBanco*>(&e);
            if (banco && banco->codigo() == QLatin1String("42501")) {
                r.semPrivilegio = true;
                Consulta q(&c);
                q.definirSQL(QStringLiteral("select current_user as atual, pg_get_userbyid(datdba) as dono "
                                            "from pg_database where datname = current_database()"));
                q.abrir();
                r.papelConexao = q.texto(QStringLiteral("atual"));
                r.papelDono = q.texto(QStringLiteral("dono"));
            }
            return r;
        }
    }
    r.concluida = true;
    if (linhas(c, kSondaColuna, coluna(QStringLiteral("contacorrente"), QStringLiteral("id_banco"))) == 1) {
        Consulta q(&c);
        q.definirSQL(QStringLiteral("select count(*) as n from contacorrente where id_banco is null"));
        q.abrir();
        r.contasSemBanco = q.inteiro(QStringLiteral("n"));
    }
    return r;
}
