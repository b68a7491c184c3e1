// The schema updater on an older shop database the test builds from db/schema: it completes, a second
// run applies only the eight checks that always apply, the tables end as a fresh database has them,
// the seeds are written once, a check that fails halfway leaves nothing of itself, and two terminals
// never run it at once.
#include "AtualizadorBanco.h"
#include "FixtureApp.h"
#include "TiposTrava.h"
#include "frmAtualizadorBanco.h"

#include <BancoTeste.h>
#include <DadosBase.h>
#include <EntradaTexto.h>
#include <RespondedorTeste.h>

#include <QFile>
#include <QSet>
#include <QTemporaryDir>

#include <chrono>

namespace {

using testsupport::BancoTeste;
using testsupport::RespondedorTeste;
using namespace std::chrono_literals;

// The tables older databases lack, dropped with the references to them.
const char* const kTabelasNovas[] = {
    "banco", "orcamento", "orcamento_item", "orcamento_parcela", "materiais_fornecedor", "ambiente", "nota_saida",
    "nota_saida_item", "nota_saida_doc_referenciado", "nota_saida_duplicata", "nota_entrada", "nota_entrada_item",
    "nota_entrada_doc_referenciado", "nota_entrada_duplicata", "justificativa", "setor_estoque",
    "setor_estoque_material", "setor_estoque_composicao", "equipamentospos", "respostapagamentovfpe",
    "pagamentorealizadovfpe", "grupocliente", "cfe_sessao_venda",
};

// The columns older databases lack.
const struct {
    const char* tabela;
    // Each list points at an array that lives as long as this table, because it is initialised in
    // place; a list filled later from a local would dangle. Entries are turned into one alter
    // table each, so a table may appear twice, as venda and vendaitem do, but a column may not:
    // its second drop would fail.
    std::initializer_list<const char*> colunas;
} kColunasNovas[] = {
    {"empresas", {"b_fechamento_imprimir_detalhado", "b_pre_visualizacao_cupom", "b_trabalha_estoque_negativo",
     "b_razao_social", "b_nome_fantasia", "b_email", "b_site", "b_endereco", "b_cnpj", "b_telefone1",
     "b_telefone2", "numero_nfe", "b_utiliza_controle_ambiente", "serie_nfe", "ramo_atividade",
     "id_conta_padrao_cpagar_nfe", "campo_doc_cliente_cnoturna", "margem_preco_prazo",
     "b_utiliza_margem_preco_prazo", "b_atualiza_custo_material_composicao", "b_permite_troco_todas_formas",
     "b_considera_rendimento_entrada_composicao", "tempo_espera_delivery", "tipo_calculo_juros",
     "juros_mora_valor", "juros_mora_percent", "inserir_custos_impostos_importacao_nfe",
     "b_buscar_valores_fechamento_caixa", "b_pdv_nao_coletivo", "chaveacessovalidador", "assinatura",
     "b_produtos_vendidos", "b_auditoria", "b_parcial_rapida", "b_suprimir_cabecalhorodape"}},
    {"cpagar", {"imagem"}},
    {"venda", {"valor_pessoa", "id_orcamento", "nfce_contingencia", "nfce_contingencia_enviada",
     "justificativa_cancelamento", "imprimir_prefechamento_mobile", "data_agendamento", "hora_agendamento",
     "sessaocfe", "isdezporcento", "valor_couvert_f", "valor_couvert_m", "ecf_numero_serie", "ecf_coo_pendente",
     "ecf_terminal_pendente"}},
    {"usuarios", {"pecentual_desconto", "b_libera_venda_conta_atraso", "b_permite_transferencia_item",
     "b_permite_fechamento_mesa_comanda", "b_permite_prefechamento_mesa_comanda", "b_acesso_nfe",
     "b_permite_juntar_mesa_comanda", "b_permite_quantidade_mesa_comanda", "b_permite_desconto_item_mesa_comanda",
     "b_acesso_venda_cnoturna", "b_permite_transferencia_estoque"}},
    {"contacorrente", {"id_banco"}},
    {"conta", {"sigla", "nivel"}},
    {"creceber", {"especie_desc", "valor_juros", "valor_total"}},
    {"condicaopagamento", {"id_formapgto"}},
    {"vendaitem", {"ite_comp", "b_70pc_valor_unit", "b_producao", "b_entregue", "numero_pedido",
     "justificativa_cancelamento"}},
    {"formapgto", {"id_fornecedor", "dias", "taxa", "codigo_ecf", "b_tef"}},
    {"materiais", {"disponivel", "dias_validade", "tara_balanca", "valor_atacado", "b_exige_70pc_valor_unit",
     "cfop_venda_outra_uf", "cfop_devolucao", "cfop_devolucao_outra_uf", "cfop_garantia",
     "cfop_garantia_outra_uf", "codigo_anp", "arquivo_img", "mat_003", "id_fornecedor", "id_setor",
     "naocobrar10porcento", "tipo", "gtin", "rendimento"}},
    {"promocao", {"id_produto"}},
    {"categoria", {"codigo_departamento_balanca"}},
    {"mesa", {"ambiente"}},
    {"clientes", {"tipo_pessoa", "situacao_ie", "sexo", "foto", "idgrupo", "cli_018"}},
    {"encerravendaitem", {"tef_transacao", "tef_confirmacao", "tef_rede", "tef_campo_11"}},
    {"composicao", {"rendimento", "codigo_ref", "id_setor"}},
    {"materiais_composicao", {"codigo_sistema"}},
    {"caixaitem", {"id_usuario"}},
    {"caixa", {"valor_informado_mastercredito", "valor_informado_visacredito", "valor_informado_masterdebito",
     "valor_informado_visadebito", "valor_informado_elocredito", "valor_informado_elodebito",
     "valor_informado_diners", "valor_informado_american", "valor_informado_hiper", "valor_informado_amex"}},
    {"movimentoestoque", {"id_setor", "id_setor_destino"}},
    {"movimento_estoque_composicao", {"id_setor", "id_setor_destino"}},
    {"vendaitem", {"reserva_terminal", "reserva_data_hora", "reserva_producao"}},
    {"venda", {"reserva_prefechamento", "reserva_prefechamento_terminal", "reserva_prefechamento_data_hora",
     "nfce_chave_pendente", "cfe_sessao_pendente", "nfce_terminal_pendente", "cfe_serie_pendente"}},
};

// Tables a fresh database does not have. TornarAntigo creates each one with a key, a text and one
// row, and the comparison in BancoAntigoFicaComoUmNovo reports each that survives the update. A
// name that the schema does have cannot go here, since the create would collide with it.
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

// A fresh database's schema turned into the shape of an older release's, with rows in the tables
// whose new required columns must be filled.
void TornarAntigo(BancoTeste& b)
{
    // The starting point is the current schema with pieces removed, so the order matters: whole
    // tables first, then columns, then the single objects, and last the old tables. A new table or
    // column added to db/schema has to be listed above too, or the older database would already
    // hold it and its check would go untested.
    QStringList tabelas;
    for (const char* t : kTabelasNovas)
        tabelas << QString::fromUtf8(t);
    // All the tables go in one statement, so their order in the list and the references among them
    // do not matter. With cascade, the foreign keys that remaining tables hold to them go as well,
    // but the columns of those keys stay, and the next loop removes them.
    b.executar(QStringLiteral("drop table %1 cascade").arg(tabelas.join(QStringLiteral(", "))));
    // One statement per entry. For example {"conta", {"sigla", "nivel"}} becomes "alter table
    // conta drop column sigla cascade, drop column nivel cascade". There is no "if exists", so a
    // misspelt column makes the statement fail instead of being passed over.
    for (const auto& c : kColunasNovas) {
        QStringList partes;
        for (const char* coluna : c.colunas)
            partes << QStringLiteral("drop column %1 cascade").arg(QString::fromUtf8(coluna));
        b.executar(QStringLiteral("alter table %1 %2").arg(QString::fromUtf8(c.tabela), partes.join(QStringLiteral(", "))));
    }
    // Whatever indexes the dropped columns left, and the constraints older releases lacked.
    b.executar(QStringLiteral(
        "do $$ declare i record; begin "
        "  for i in select indexname from pg_indexes where schemaname = 'public' and indexname like 'ix\\_%' loop "
        "    execute format('drop index %I', i.indexname); end loop; end $$;"
        "drop index ux_materiais_mat_002;"
        "drop extension pg_trgm;"
        "drop index ux_usuarios_login;"
        "drop statistics st_vendaitem_producao;"
        "alter table creceber drop constraint fk_creceber_fornecedor;"
        "alter table ibpt drop constraint ux_ibpt_ncm;"
        "drop function fn_nome_dia_semana(timestamp without time zone);"
        "drop function fn_string_opcionais(integer, integer, integer, boolean);"
        // Old columns and types.
        "alter table materiais add column mat_016 integer;"
        "alter table clientes add column cli_016 varchar(20);"
        "alter table composicao add column estoque numeric(15,3);"
        "alter table log_versao alter column versao type varchar(10);"
        "alter table movimentoestoque alter column data type date;"
        "alter table movimento_estoque_composicao alter column data type date;"
        "alter table usuarios alter column usu_004 type varchar(30);"
        "alter table venda alter column cpf_cliente type varchar(11);"
        "alter table materiais_composicao add constraint fk_materiais_composicao_composicao "
        "  foreign key (id_composicao, id_empresa) references composicao (id_composicao, id_empresa);"
        // Rows: two companies, accounts whose bank was typed as its code, ingredients of both.
        "insert into empresas (emp_001, emp_002) values (1, 'BAR'), (2, 'FILIAL');"
        "insert into clientes (emp_001, cli_001, cli_002, cli_003, sit_001) values (1, 5, 'ANA', 'ANA', 4);"
        "alter table clientes alter column cli_003 set not null;"
        "insert into contacorrente (id_empresa, id_contacorrente, banco, agencia, conta) values "
        "  (1, 1, '341', '0001', '123'), (1, 2, ' 1 ', '0002', '456'), (2, 1, '001', '9', '9');"
        "alter table contacorrente alter column banco set not null;"
        "insert into composicao (id_empresa, id_composicao, descricao, estoque) values "
        "  (1, 1, 'FARINHA', 2.5), (1, 2, 'OVO', 12), (2, 1, 'LEITE', 3);"
        "insert into movimentoestoque (id_empresa, id_material, quantidade, tipo_movimento, data) values "
        "  (1, 1, 1, 'E', '2020-01-02');"));
    // The tables of older modules, some referring to others.
    for (const char* t : kTabelasAntigas)
        b.executar(QStringLiteral("create table %1 (id integer primary key, texto varchar(20)); insert into %1 values (1, 'x')")
                       .arg(QString::fromUtf8(t)));
    // The references are added after the loop because both ends must exist first. Setting the keys
    // to 1 makes real rows depend on each other, each old table holding a row with id 1;
    // reservaitem keeps a null key, yet its constraint alone is enough to stop a plain drop of
    // reserva before it.
    b.executar(QStringLiteral(
        "alter table ajusteestoqueitem add column id_ajuste integer references ajusteestoque (id);"
        "alter table obras_anexos add column id_obra integer references obras (id);"
        "alter table reservaitem add column id_reserva integer references reserva (id);"
        "update ajusteestoqueitem set id_ajuste = 1; update obras_anexos set id_obra = 1;"));
}

// What the comparison reads of a schema: columns with type, nullability and default; constraints;
// indexes; extended statistics; functions with their text.
QStringList Catalogo(BancoTeste& b)
{
    // Every object becomes one line that starts with its kind, so two schemas can be compared as
    // sets of text. The coalesce calls are needed because || with a null gives null: without them
    // an integer column, which has no character length, would yield no text. A required integer
    // without default reads "coluna setor_estoque.id_setor integer 32,0 nulo=NO padrao=-". A
    // column's position is not read, so one that was added at the end of its table still compares
    // equal.
    plat::Consulta q(&b.conexao());
    q.definirSQL(QStringLiteral(
        "select 'coluna ' || table_name || '.' || column_name || ' ' || data_type "
        "       || coalesce('(' || character_maximum_length || ')', '') "
        "       || coalesce(' ' || numeric_precision || ',' || numeric_scale, '') "
        "       || ' nulo=' || is_nullable || ' padrao=' || coalesce(column_default, '-') as linha "
        "  from information_schema.columns where table_schema = 'public' "
        "union all "
        "select 'restricao ' || conrelid::regclass::text || ' ' || conname || ' ' || pg_get_constraintdef(oid) "
        "  from pg_constraint where connamespace = 'public'::regnamespace "
        "union all "
        "select 'indice ' || indexdef from pg_indexes where schemaname = 'public' "
        "union all "
        "select 'estatistica ' || stxname from pg_statistic_ext "
        "union all "
        "select 'funcao ' || pg_get_functiondef(p.oid) from pg_proc p where pronamespace = 'public'::regnamespace "
        "union all "
        "select 'tabela ' || table_name from information_schema.tables where table_schema = 'public' "
        "order by 1"));
    q.abrir();
    QStringList l;
    for (; !q.fim(); q.proximo())
        l << q.texto(QStringLiteral("linha"));
    return l;
}

// Fixture for a database opened as its owner, with small seed files in a temporary directory. The
// tests change the database or dados first and call rodar or the form afterwards; most then read
// the result with v.
class Atualizador : public TesteApp {
protected:
    // The checks create, alter and drop tables, which the login role may not do, as
    // PapelDoProgramaNaoAlteraOEsquema shows. Tests that need the lesser role open a connection of
    // their own for it.
    testsupport::PapelBanco papelBanco() const override { return testsupport::PapelBanco::Dono; }

    void SetUp() override
    {
        TesteApp::SetUp();
        // Without a valid directory the seed files would have nowhere to go and each later failure
        // would mislead, so the set-up stops here.
        ASSERT_TRUE(sementes.isValid());
        // A header line and then one bank per line. The codes 1 and 341 are the ones the accounts
        // in TornarAntigo have typed as text; 237 belongs to no account and shows that the whole
        // list is written, not just the banks in use.
        dados.arquivoBancos = escrever(QStringLiteral("bancos.csv"),
                                       "cod_banco;banco_descricao\n1;001 - BANCO DO BRASIL S.A.\n"
                                       "237;237 - BANCO BRADESCO S.A.\n341;341 - ITAÚ UNIBANCO S.A.\n");
        dados.arquivoNcm = escrever(QStringLiteral("ncm.csv"),
                                    "ncm_codigo;ncm_descricao\n22060010;22060010 - SIDRA\n"
                                    "22071000;22071000 - ÁLCOOL ETÍLICO\n");
        // These are the same two values that ListasDoProgramaSaoAsPublicadas expects from
        // DaInstalacao. The queries of the tests repeat them as literals, so a change here has to
        // be made there as well.
        dados.chaveValidador = QStringLiteral("7E4A0B19-D6C5-4F83-A2E7-90B1D54C68FA");
        dados.chaveRequisicaoPos = QStringLiteral("41720937-0284-7031-2470-308162749021");
    }

    // Writes the bytes as they are and returns the full path. The file is closed when f is
    // destroyed on return, so the content is on disk before the caller uses the path. The opening
    // is checked with EXPECT because ASSERT cannot be used in a function that returns a value.
    QString escrever(const QString& nome, const QByteArray& conteudo)
    {
        QFile f(sementes.filePath(nome));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(conteudo);
        return f.fileName();
    }

    // The list of checks is built anew from dados on each call, so what a test changes in dados
    // counts from the next run on. The zero time is the same the form tests give to
    // esperaOutroTerminal.
    TResultadoAtualizacao rodar() { return AtualizarBanco(banco->conexao(), AtualizacoesBanco(dados), 0ms); }

    // Returns a single value as UTF-8 text, so that it compares with plain literals and a failure
    // prints it readably. Counts are therefore compared as text, such as "1".
    std::string v(const QString& sql) { return banco->valor(sql).toStdString(); }

    // The directory and the seed files in it are deleted with the fixture. dados holds just their
    // paths, so the files must stay until the last run of the test.
    QTemporaryDir sementes;
    TDadosAtualizacao dados;
};

// The main test: an older database is updated twice and then compared, object by object, with one
// that was created new. The rows are read after the second run, so a seed written twice would show
// up in the counts.
TEST_F(Atualizador, BancoAntigoFicaComoUmNovo)
{
    TornarAntigo(*banco);
    const TResultadoAtualizacao primeira = rodar();
    ASSERT_TRUE(primeira.concluida) << primeira.erro.toStdString();
    // More than eight, because the missing tables and columns have to be counted beside the checks
    // that always apply. The exact number is left open, so a new check does not break this line.
    EXPECT_GT(primeira.quantidade, 8);
    // All three accounts can be matched to a bank: '341' to 341, and both ' 1 ' and '001' to 1,
    // which needs the typed text to be trimmed and read as a number.
    EXPECT_EQ(primeira.contasSemBanco, 0);

    // A higher number here would mean that some check does not recognise its own result and would
    // apply again on every run.
    const TResultadoAtualizacao segunda = rodar();
    ASSERT_TRUE(segunda.concluida) << segunda.erro.toStdString();
    EXPECT_EQ(segunda.mensagem(), QStringLiteral("Quantidade de atualizações 8"));

    // A second database in its untouched fresh state, the reference for the comparison. It is read
    // after both runs, when the updated one has reached its final shape.
    BancoTeste novo;
    const QStringList esperado = Catalogo(novo), obtido = Catalogo(*banco);
    // As sets, the two lists can be subtracted in both directions, and their order no longer
    // matters. Lines that repeat within one catalogue fold into one.
    const QSet<QString> e(esperado.begin(), esperado.end()), o(obtido.begin(), obtido.end());
    // Each difference is its own failure and does not stop the test, so a single execution lists
    // everything that is missing or left over.
    for (const QString& falta : e - o)
        ADD_FAILURE() << "missing after the update: " << falta.toStdString();
    for (const QString& sobra : o - e)
        ADD_FAILURE() << "not in a fresh database: " << sobra.toStdString();

    // The rows the new required columns needed, and each seed once.
    EXPECT_EQ(v(QStringLiteral("select string_agg(c.id_empresa || '/' || c.id_contacorrente || ':' || b.cod_banco, ' ' "
                               "order by c.id_empresa, c.id_contacorrente) from contacorrente c join banco b using (id_banco)")),
              "1/1:341 1/2:1 2/1:1");
    // The ingredients of both companies get sector 1. The number repeats because sectors are
    // numbered within each company, so ingredient 2/1 points at company 2's own sector and not at
    // company 1's.
    EXPECT_EQ(v(QStringLiteral("select string_agg(id_empresa || '/' || id_composicao || ':' || id_setor, ' ' "
                               "order by id_empresa, id_composicao) from composicao")),
              "1/1:1 1/2:1 2/1:1");
    // Each company gets one sector, even after two runs. It has to exist before the ingredients'
    // column can become required and refer to it.
    EXPECT_EQ(v(QStringLiteral("select string_agg(id_empresa || ':' || descricao, ' ' order by id_empresa) from setor_estoque")),
              "1:GERAL 2:GERAL");
    EXPECT_EQ(v(QStringLiteral("select string_agg(cod_banco || '=' || banco_descricao, '|' order by cod_banco) from banco")),
              "1=001 - BANCO DO BRASIL S.A.|237=237 - BANCO BRADESCO S.A.|341=341 - ITAÚ UNIBANCO S.A.");
    // The maximum compares as text, where "2207" comes after "2206", so it picks the second line
    // of the list. Its accented letters also prove that the file was read as UTF-8.
    EXPECT_EQ(v(QStringLiteral("select count(*) || ' ' || max(ncm_descricao) from ncm")), "2 22071000 - ÁLCOOL ETÍLICO");
    // One such customer in the whole database, although there are two companies and two runs.
    EXPECT_EQ(v(QStringLiteral("select count(*) from clientes where cli_001 = 0")), "1");
    EXPECT_EQ(v(QStringLiteral("select count(*) || ' ' || min(descricao) || ' ' || min(empresa) from equipamentospos "
                               "where chaverequisicao = '41720937-0284-7031-2470-308162749021'")),
              "1 POS-PRINCIPAL 1");
    // Both companies lacked the key, since its column had been dropped with the others, so both
    // receive it. BancoAtualizadoAplicaSoAsOito covers the case where one of them already has it.
    EXPECT_EQ(v(QStringLiteral("select count(*) from empresas where chaveacessovalidador = "
                               "'7E4A0B19-D6C5-4F83-A2E7-90B1D54C68FA'")),
              "2");
    // The row was stored while the column was a plain date. The change to a date with time keeps
    // the day and puts it at midnight.
    EXPECT_EQ(v(QStringLiteral("select to_char(data, 'YYYY-MM-DD HH24:MI') from movimentoestoque")), "2020-01-02 00:00");
    // TornarAntigo dropped this function, so an answer at all means the updater made it again. 13
    // December 2026 is a Sunday.
    EXPECT_EQ(v(QStringLiteral("select fn_nome_dia_semana('2026-12-13 10:00')")), "Domingo");
    // The partial search's extension, made by the owner, and its indexes.
    EXPECT_EQ(v(QStringLiteral("select string_agg(extname || ':' || pg_get_userbyid(extowner), ' ') from pg_extension "
                               "where extname = 'pg_trgm'")),
              (QStringLiteral("pg_trgm:") + banco->servidor().dono).toStdString());
    EXPECT_EQ(v(QStringLiteral("select count(*) from pg_indexes where indexname in "
                               "('ix_materiais_descricao_parcial', 'ix_materiais_codigo_parcial')")),
              "2");
}

// An extension the server does not have: the run ends, its other checks done, and says what it left
// out; neither the extension nor the index that needs it is made, and every run says so again.
TEST_F(Atualizador, ExtensaoQueOServidorNaoTemFicaDeFora)
{
    TornarAntigo(*banco);
    // The extra script joins the schema scripts the checks are built from, so it has to be added
    // before AtualizacoesBanco(dados) is called. It holds an extension the server cannot supply
    // and an index, and the warning must name both.
    dados.arquivosEsquema << escrever(QStringLiteral("990_extensao_ausente.sql"),
                                      "create extension if not exists kestrunova_ausente;\n"
                                      "create index ix_materiais_ausente on materiais (upper(mat_003));\n");
    const QString aviso = QStringLiteral(
        "A extensão kestrunova_ausente não está disponível no servidor do banco de dados: a extensão e os índices que "
        "dependem dela (ix_materiais_ausente) não foram criados. O programa funciona sem eles, com buscas mais "
        "lentas. Instale a extensão no servidor (pacote postgresql-contrib) e atualize o banco de dados outra vez.");
    RespondedorTeste r;
    // The responder is armed before the click because the update and its message both happen
    // inside btAtualizarClick; by the time it returns, the messages can be read.
    r.esperar();
    TfrmAtualizadorBanco f;
    f.atualizacoes = AtualizacoesBanco(dados);
    f.esperaOutroTerminal = 0ms;
    f.btAtualizarClick();
    ASSERT_EQ(r.mensagens().size(), 1);
    EXPECT_EQ(r.mensagens().at(0).legenda, QStringLiteral("Atenção"));
    EXPECT_EQ(r.mensagens().at(0).icone, plat::Icone::Aviso);
    // Only the start is fixed: how many checks an older database needs changes with the schema.
    // The warning then follows on a line of its own.
    EXPECT_TRUE(r.mensagens().at(0).texto.startsWith(QStringLiteral("Quantidade de atualizações ")));
    EXPECT_TRUE(r.mensagens().at(0).texto.endsWith(QStringLiteral("\r\n") + aviso)) << r.mensagens().at(0).texto.toStdString();
    // A missing extension is a warning and not a failure: the form closes as accepted, unlike in
    // FalhaNoMeioDeUmaVerificacaoNaoDeixaNadaDela.
    EXPECT_EQ(f.result(), QDialog::Accepted);
    // The rest of the schema is there, the trigram extension and its indexes among it.
    EXPECT_EQ(v(QStringLiteral("select count(*) from pg_extension where extname in ('pg_trgm', 'kestrunova_ausente')")), "1");
    // The query asks for three names and two come back. Leaving out one extension must not cost
    // the indexes that rely on another.
    EXPECT_EQ(v(QStringLiteral("select string_agg(indexname, ' ' order by indexname) from pg_indexes where indexname in "
                               "('ix_materiais_ausente', 'ix_materiais_descricao_parcial', 'ix_materiais_codigo_parcial')")),
              "ix_materiais_codigo_parcial ix_materiais_descricao_parcial");
    // The number stays at eight, so the extension left out is not counted as an update, while the
    // warning is still given.
    EXPECT_EQ(rodar().mensagem(), QStringLiteral("Quantidade de atualizações 8\r\n") + aviso);
}

// Older releases made the promotion's product key MATCH FULL, refusing every promotion of a category.
TEST_F(Atualizador, ChaveDoProdutoDaPromocaoAceitaPromocaoDeCategoria)
{
    // Puts back the old form of the key. Under MATCH FULL a two-column key must be wholly null or
    // wholly filled, so a promotion with a company and no product is refused. Under the default,
    // MATCH SIMPLE, one null column is enough for the row to pass.
    banco->executar(QStringLiteral(
        "alter table promocao drop constraint fk_produtos;"
        "alter table promocao add constraint fk_produtos foreign key (id_produto, id_empresa) "
        "  references materiais (mat_001, emp_001) match full;"));
    const TResultadoAtualizacao r = rodar();
    ASSERT_TRUE(r.concluida) << r.erro.toStdString();
    // PostgreSQL records the match type as one letter, 's' for simple and 'f' for full.
    EXPECT_EQ(v(QStringLiteral("select confmatchtype from pg_constraint where conname = 'fk_produtos'")), "s");
    // The product is left out and becomes null while id_empresa is 1, exactly the mix that MATCH
    // FULL refuses.
    banco->executar(QStringLiteral("insert into promocao (id_empresa, id_promocao, descricao, desconto, id_categoria) "
                                   "values (1, 1, 'CATEGORIA', 10, 3)"));
    // The corrected key is recognised, so it is not dropped and made again on each run.
    EXPECT_EQ(rodar().mensagem(), QStringLiteral("Quantidade de atualizações 8"));
}

// The run answers its probes from the catalogue read once, as the probes count: a name another
// schema has too is found twice and left alone.
TEST_F(Atualizador, NomeQueOutroEsquemaTambemTemFicaComoEsta)
{
    // Three kinds of leftovers, each present in both schemas: a column to drop (cli_016), a table
    // to drop (pdv) and a column to widen (usu_004). With two matches instead of one, none of
    // their checks may apply.
    banco->executar(QStringLiteral(
        "create schema antigo;"
        "alter table clientes add column cli_016 varchar(20);"
        "create table antigo.clientes (cli_016 varchar(20));"
        "create table pdv (id integer);"
        "create table antigo.pdv (id integer);"
        "alter table usuarios alter column usu_004 type varchar(30);"
        "create table antigo.usuarios (usu_004 varchar(30));"));
    const TResultadoAtualizacao r = rodar();
    ASSERT_TRUE(r.concluida) << r.erro.toStdString();
    // Lists every place where the names occur with the length of the column, 0 standing for a type
    // without one, such as the integer of pdv. All six must be as they were created, those in
    // public included.
    EXPECT_EQ(v(QStringLiteral("select string_agg(n, ' ' order by n) from (select table_schema || '.' || table_name || "
                               "'.' || column_name || ':' || coalesce(character_maximum_length, 0) as n from information_schema.columns "
                               "where column_name in ('cli_016', 'usu_004') or table_name = 'pdv') c")),
              "antigo.clientes.cli_016:20 antigo.pdv.id:0 antigo.usuarios.usu_004:30 public.clientes.cli_016:20 "
              "public.pdv.id:0 public.usuarios.usu_004:30");
    // Once the other schema has gone, the next run takes them as the old releases left them.
    banco->executar(QStringLiteral("drop schema antigo cascade"));
    ASSERT_TRUE(rodar().concluida);
    // One row remains, usuarios.usu_004, now 128 characters long. cli_016 and pdv have been
    // dropped, so they no longer add to the count.
    EXPECT_EQ(v(QStringLiteral("select count(*) || ' ' || max(character_maximum_length) from information_schema.columns "
                               "where column_name in ('cli_016', 'usu_004') or table_name = 'pdv'")),
              "1 128");
}

TEST_F(Atualizador, BancoAtualizadoAplicaSoAsOito)
{
    // On a fresh schema each insert supplies what one of the seeds looks for, so no seed has a
    // reason to apply. The descriptions differ from the lists on purpose ('B1', 'ALCOOL'): a seed
    // goes by the code and does not rewrite the text.
    banco->executar(QStringLiteral(
        "insert into empresas (emp_001, emp_002, chaveacessovalidador) values (1, 'BAR', 'OUTRA'), "
        "  (2, 'FILIAL', '7E4A0B19-D6C5-4F83-A2E7-90B1D54C68FA');"
        "insert into clientes (emp_001, cli_001, cli_002) values (1, 0, '(GERAL)');"
        "insert into equipamentospos (chaverequisicao, estabelecimento, serialpos, empresa) "
        "  values ('41720937-0284-7031-2470-308162749021', '1', 'X', 1);"
        "insert into banco (cod_banco, banco_descricao) values (1, 'B1'), (237, 'B237'), (341, 'B341');"
        "insert into ncm values ('22060010', 'SIDRA'), ('22071000', 'ALCOOL');"));
    const TResultadoAtualizacao r = rodar();
    // Exactly eight, the figure the other tests expect of a second run. A new check that applies
    // unconditionally changes it in all of them.
    EXPECT_EQ(r.mensagem(), QStringLiteral("Quantidade de atualizações 8"));
    // A company already holding the key keeps every row as it is.
    EXPECT_EQ(v(QStringLiteral("select chaveacessovalidador from empresas where emp_001 = 1")), "OUTRA");
}

TEST_F(Atualizador, FalhaNoMeioDeUmaVerificacaoNaoDeixaNadaDela)
{
    // The update is made to fail inside one check and is then repeated with the cause removed.
    // This shows both that the failed check is undone and that the next run can pick up from
    // there.
    TornarAntigo(*banco);
    // The sector table is there already, refusing rows: the ingredients' column is added by the
    // check's first statement and its second fails.
    banco->executar(QStringLiteral(
        "create table setor_estoque (id_setor integer not null, id_empresa integer not null, "
        "  descricao varchar(50) not null, id_situacao integer not null default 4, primary key (id_setor, id_empresa));"
        "create function fn_recusar() returns trigger language plpgsql as $$ begin raise exception 'setor recusado'; end $$;"
        "create trigger tg_recusar before insert on setor_estoque for each row execute function fn_recusar();"));
    RespondedorTeste r;
    r.esperar();
    TfrmAtualizadorBanco f;
    f.atualizacoes = AtualizacoesBanco(dados);
    f.esperaOutroTerminal = 0ms;
    f.btAtualizarClick();
    ASSERT_EQ(r.mensagens().size(), 1);
    // The message opens with the name of the check that failed and carries the server's own text
    // after it, so the shop can report where the update stopped.
    EXPECT_TRUE(r.mensagens().at(0).texto.startsWith(
        QStringLiteral("Erro na atualização do banco de dados: coluna composicao.id_setor\r\n")))
        << r.mensagens().at(0).texto.toStdString();
    EXPECT_TRUE(r.mensagens().at(0).texto.contains(QStringLiteral("setor recusado")));
    // The form must not count as accepted after a failure, or its caller could go on as if the
    // schema were current.
    EXPECT_NE(f.result(), QDialog::Accepted);
    // The column had been added before the second statement failed, and it is gone again: the
    // statements of a check stand or fall together. If it had stayed, the next run could take the
    // column as present and never fill it.
    EXPECT_EQ(v(QStringLiteral("select count(*) from information_schema.columns where table_name = 'composicao' "
                               "and column_name = 'id_setor'")),
              "0");
    // Earlier checks stayed.
    EXPECT_EQ(v(QStringLiteral("select count(*) from information_schema.columns where table_name = 'materiais' "
                               "and column_name = 'id_setor'")),
              "1");

    // Only the trigger is removed; the sector table stays, so the second run also shows that the
    // check copes with a table that exists but has no rows.
    banco->executar(QStringLiteral("drop trigger tg_recusar on setor_estoque"));
    // Clearing drops the first run's message, so the size of 1 below speaks for the second click
    // alone. The same form is used again, as a user would after an error.
    r.limpar();
    r.esperar();
    f.btAtualizarClick();
    ASSERT_EQ(r.mensagens().size(), 1);
    EXPECT_TRUE(r.mensagens().at(0).texto.startsWith(QStringLiteral("Quantidade de atualizações ")));
    EXPECT_EQ(f.result(), QDialog::Accepted);
    // The column can become required only once every ingredient has a sector, so "NO" here proves
    // that the filling step ran too.
    EXPECT_EQ(v(QStringLiteral("select is_nullable from information_schema.columns where table_name = 'composicao' "
                               "and column_name = 'id_setor'")),
              "NO");
    EXPECT_EQ(v(QStringLiteral("select count(*) from pg_constraint where conname = 'fk_composicao_setor'")), "1");
}

TEST_F(Atualizador, ContaSemBancoFicaParaDepois)
{
    TornarAntigo(*banco);
    // Two accounts that cannot be matched, for different reasons: one has a name where a code
    // belongs, and the other has a number that the bank list lacks.
    banco->executar(QStringLiteral("insert into contacorrente (id_empresa, id_contacorrente, banco) values "
                                   "(1, 3, 'CAIXA ECONOMICA'), (1, 4, '999')"));
    const TResultadoAtualizacao r = rodar();
    // Unmatched accounts do not fail the update; they are counted and reported, and the run still
    // completes.
    ASSERT_TRUE(r.concluida) << r.erro.toStdString();
    EXPECT_EQ(r.contasSemBanco, 2);
    EXPECT_TRUE(r.mensagem().contains(QStringLiteral("Contas correntes sem banco: 2.")));
    // The column stays optional while any account is without a bank, since making it required
    // would fail on those rows.
    EXPECT_EQ(v(QStringLiteral("select is_nullable from information_schema.columns where table_name = 'contacorrente' "
                               "and column_name = 'id_banco'")),
              "YES");
    // The accounts are reported on every run until someone settles them, without raising the
    // number of updates.
    EXPECT_TRUE(rodar().mensagem().startsWith(QStringLiteral("Quantidade de atualizações 8\r\nContas correntes sem banco: 2.")));
    // Once every account has its bank, the column becomes required.
    banco->executar(QStringLiteral("update contacorrente set id_banco = (select min(id_banco) from banco) where id_banco is null"));
    // Nine is the usual eight plus the step that makes id_banco required, which waited for the
    // last empty account.
    EXPECT_EQ(rodar().mensagem(), QStringLiteral("Quantidade de atualizações 9"));
    EXPECT_EQ(v(QStringLiteral("select is_nullable from information_schema.columns where table_name = 'contacorrente' "
                               "and column_name = 'id_banco'")),
              "NO");
}

TEST_F(Atualizador, TabelaAntigaAindaReferenciadaParaARodada)
{
    TornarAntigo(*banco);
    // Makes a table that stays refer to an old one, which none of the updater's own steps would
    // undo.
    banco->executar(QStringLiteral("alter table clientes add column id_cheque integer references cheque (id)"));
    const TResultadoAtualizacao r = rodar();
    EXPECT_FALSE(r.concluida);
    // The updater drops the old table without cascade: cascading would silently take away a
    // constraint somebody added. The error names the check first and then, in the server's text,
    // the table that holds the reference.
    EXPECT_TRUE(r.erro.startsWith(QStringLiteral("exclusão da tabela cheque\r\n"))) << r.erro.toStdString();
    EXPECT_TRUE(r.erro.contains(QStringLiteral("clientes"))) << r.erro.toStdString();
    // The refused drop leaves the table with its row, so no data of the shop is lost.
    EXPECT_EQ(v(QStringLiteral("select count(*) from cheque")), "1");
    // The old tables before it are gone with the references among them.
    EXPECT_EQ(v(QStringLiteral("select count(*) from information_schema.tables where table_name in "
                               "('ajusteestoque', 'ajusteestoqueitem', 'acompanhamento')")),
              "0");
}

// Another terminal's lock must end the run with an error and not hang it. Both connections belong
// to the same thread, so an unlimited wait for the lock would never return.
TEST_F(Atualizador, TabelaOcupadaPorOutroTerminalFalhaSoAquelaVerificacao)
{
    TornarAntigo(*banco);
    auto outro = banco->novaConexao(QStringLiteral("terminal_ocupado"));
    outro->iniciarTransacao();
    plat::Consulta q(outro.get());
    // The strongest table lock, which conflicts even with plain reads. It lasts until the
    // transaction ends, so it is still held throughout the run below.
    q.definirSQL(QStringLiteral("lock table cpagar in access exclusive mode"));
    q.executar();
    const TResultadoAtualizacao r = rodar();
    EXPECT_FALSE(r.concluida);
    EXPECT_TRUE(r.erro.startsWith(QStringLiteral("coluna cpagar.imagem\r\n"))) << r.erro.toStdString();
    // Ends the other transaction and with it the lock. Nothing else changes between the two runs,
    // so the success of the second one can be put down to this.
    outro->desfazerTransacao();
    const TResultadoAtualizacao depois = rodar();
    EXPECT_TRUE(depois.concluida) << depois.erro.toStdString();
    EXPECT_EQ(v(QStringLiteral("select count(*) from information_schema.columns where table_name = 'cpagar' "
                               "and column_name = 'imagem'")),
              "1");
}

TEST_F(Atualizador, DoisTerminaisUmAtualizaOOutroEAvisado)
{
    TornarAntigo(*banco);
    auto outro = banco->novaConexao(QStringLiteral("outro_terminal"));
    // The lock belongs to the session and not to a transaction, so it stays held until it is
    // released by name or the connection closes. The other connection takes it as a terminal that
    // is in the middle of an update would.
    ASSERT_TRUE(TentarTravarNaSessao(*outro, TipoTrava::AtualizacaoBanco, 0));
    RespondedorTeste r;
    r.esperar();
    TfrmAtualizadorBanco f;
    f.atualizacoes = AtualizacoesBanco(dados);
    f.esperaOutroTerminal = 0ms;
    f.btAtualizarClick();
    ASSERT_EQ(r.mensagens().size(), 1);
    // With a waiting time of zero the form gives up at once and tells the user why, instead of
    // reporting a failed update.
    EXPECT_EQ(r.mensagens().at(0).texto, QStringLiteral("Outro terminal está atualizando o banco de dados."));
    EXPECT_NE(f.result(), QDialog::Accepted);
    // The banco table had been dropped by TornarAntigo; its absence shows that the lock is taken
    // before any change to the schema.
    EXPECT_EQ(v(QStringLiteral("select count(*) from information_schema.tables where table_name = 'banco'")), "0");

    // Once the other one is done, this one runs.
    DestravarNaSessao(*outro, TipoTrava::AtualizacaoBanco, 0);
    r.limpar();
    r.esperar();
    f.btAtualizarClick();
    EXPECT_EQ(f.result(), QDialog::Accepted);
    // The updater must give the lock back itself. Its connection stays open after the run, so a
    // session lock left behind would keep the other terminals out until the program closed.
    EXPECT_EQ(DetentorDaTrava(*outro, TipoTrava::AtualizacaoBanco, 0), plat::DetentorTrava::Nenhum);
}

TEST_F(Atualizador, ListasDoProgramaSaoAsPublicadas)
{
    // These are the real lists of the installation, not the short ones of the fixture, and just
    // their size and ends are checked.
    const TDadosAtualizacao d = TDadosAtualizacao::DaInstalacao();
    const auto bancos = LerListaSemente(d.arquivoBancos);
    const auto ncm = LerListaSemente(d.arquivoNcm);
    // The sizes are asserted and not merely expected, because first() and last() must not be
    // called on an empty list.
    ASSERT_EQ(bancos.size(), 511);
    EXPECT_EQ(bancos.first(), qMakePair(QStringLiteral("1"), QStringLiteral("001 - BANCO DO BRASIL S.A.")));
    ASSERT_EQ(ncm.size(), 1005);
    EXPECT_EQ(ncm.first(), qMakePair(QStringLiteral("22060010"), QStringLiteral("22060010 - SIDRA")));
    EXPECT_EQ(ncm.last().first, QStringLiteral("29124930"));
    EXPECT_EQ(d.chaveValidador, QStringLiteral("7E4A0B19-D6C5-4F83-A2E7-90B1D54C68FA"));
    EXPECT_EQ(d.chaveRequisicaoPos, QStringLiteral("41720937-0284-7031-2470-308162749021"));
}

// The validator key of the installation's settings is read protected: as the settings form stores
// it, an older file's clear value, the example key without one; a protected value this machine cannot
// open gives no key, and the updater then gives none to the companies.
TEST_F(Atualizador, ChaveDoValidadorProtegida)
{
    // The settings file is the program's own and is written again for each case below, so the
    // order of the steps matters: each reading depends on the value stored just before it.
    const QString config = plat::CaminhoPrograma(QStringLiteral("CONF/CONFIGURACAO.XML"));
    const QString chave = QStringLiteral("EDMFECHAVEVALIDADOR");
    const QString minha = QStringLiteral("11111111-2222-3333-4444-555555555555");
    GravarConfigSegredo(chave, minha, config);
    // Read as plain text, the value shows its stored form. The prefix is what tells a protected
    // value from the clear ones older files hold.
    EXPECT_TRUE(LerConfigTexto(chave, config).startsWith(QStringLiteral("KSP1:")));
    // Looks at the raw bytes of the file, since a reading through the settings functions could
    // hide a clear copy kept elsewhere in it.
    QFile arquivo(config);
    ASSERT_TRUE(arquivo.open(QIODevice::ReadOnly));
    EXPECT_FALSE(arquivo.readAll().contains(minha.toLatin1()));
    EXPECT_EQ(TDadosAtualizacao::DaInstalacao().chaveValidador, minha);

    // A value without the prefix is taken as it is, with the spaces around it trimmed.
    // Installations that were set up before protection thus keep working.
    GravarConfigTexto(chave, QStringLiteral(" 22222222-3333-4444-5555-666666666666 "), config);
    EXPECT_EQ(TDadosAtualizacao::DaInstalacao().chaveValidador, QStringLiteral("22222222-3333-4444-5555-666666666666"));

    // An empty entry counts as no key at all, and only then does the example key take its place.
    GravarConfigTexto(chave, QString(), config);
    EXPECT_EQ(TDadosAtualizacao::DaInstalacao().chaveValidador, QStringLiteral("7E4A0B19-D6C5-4F83-A2E7-90B1D54C68FA"));

    // The value has the prefix but cannot be opened. The result must be empty: falling back to the
    // example key would write a wrong key into the companies without anyone noticing.
    GravarConfigTexto(chave, QStringLiteral("KSP1:AAAAbm90IGEgc2VjcmV0IG9mIHRoaXMgbWFjaGluZQ=="), config);
    const TDadosAtualizacao d = TDadosAtualizacao::DaInstalacao();
    EXPECT_TRUE(d.chaveValidador.isEmpty());
    banco->executar(QStringLiteral("insert into empresas (emp_001, emp_002, chaveacessovalidador) values (1, 'BAR', 'OUTRA')"));
    bool achada = false;
    // Looks the check up by name and asks it directly, without a run. The company has a key other
    // than the example one, so the check would have a reason to apply if the empty key were not
    // taken into account.
    for (const TAtualizacaoBanco& a : AtualizacoesBanco(d)) {
        if (a.nome != QLatin1String("chave do validador MF-e"))
            continue;
        achada = true;
        EXPECT_FALSE(a.deveAplicar(banco->conexao()));
    }
    // Guards the loop: if the check were renamed, no name would match and the test would pass
    // without having tested anything.
    EXPECT_TRUE(achada);
}

// The rows of each base table, in one line.
const QString kContagens = QStringLiteral(
    "select concat_ws(' ', (select count(*) from cfop), (select count(*) from cst_icms), (select count(*) from csosn_icms), "
    "(select count(*) from cst_pis), (select count(*) from cst_cofins), (select count(*) from cst_ipi), "
    "(select count(*) from origem_mercadoria), (select count(*) from regime_tributario), (select count(*) from paises), "
    "(select count(*) from estados), (select count(*) from cidades), (select count(*) from banco), "
    "(select count(*) from ncm))");

// A new database gets every published list whole, by the checks the first set-up runs; a second run
// finds nothing to add.
TEST_F(Atualizador, DadosDeBaseNumBancoNovo)
{
    testsupport::CarregarDadosBase(*banco);
    // The counts come in the order of kContagens: 461 operations at the start and, at the end, 254
    // countries, 27 states, 5571 cities, 511 banks and 1005 product codes. A new edition of a list
    // changes its number here and in the tests that repeat it.
    EXPECT_EQ(v(kContagens), "461 11 10 33 33 14 9 3 254 27 5571 511 1005");
    // Codes printed with zeros are numbers where the key is one.
    EXPECT_EQ(v(QStringLiteral("select string_agg(icm_codigo::text, ' ' order by icm_codigo) from cst_icms")),
              "0 10 20 30 40 41 50 51 60 70 90");
    EXPECT_EQ(v(QStringLiteral("select pis_descricao || '|' || (select cof_descricao from cst_cofins where cof_codigo = 49) "
                               "from cst_pis where pis_codigo = 49")),
              "Outras Operações de Saída|Outras Operações de Saída");
    // The states by their two letters, São Paulo 26 (the city register's state when the company has
    // no city), all of Brazil.
    EXPECT_EQ(v(QStringLiteral("select string_agg(est_001 || '=' || est_003, ' ' order by est_001) from estados "
                               "where est_003 in ('AC', 'AL', 'SP', 'TO')")),
              "1=AC 2=AL 26=SP 27=TO");
    // Every state belongs to country 1058, so this count equals that of all the states; the next
    // query shows which country it is.
    EXPECT_EQ(v(QStringLiteral("select count(*) from estados where pai_001 = 1058")), "27");
    EXPECT_EQ(v(QStringLiteral("select pai_002 from paises where pai_001 = 1058")), "BRASIL");
    // The key of a city (3830) is its number in the list, while 3550308 is its official code. The
    // two must not be confused, since the seeds match cities by code or name and hand out keys of
    // their own.
    EXPECT_EQ(v(QStringLiteral("select c.cid_002 || '|' || c.cid_003 || '|' || e.est_003 from cidades c "
                               "join estados e on e.est_001 = c.est_001 where c.cid_001 = 3830")),
              "São Paulo|3550308|SP");
    EXPECT_EQ(v(QStringLiteral("select count(*) from cidades c join estados e on e.est_001 = c.est_001 "
                               "where e.est_003 = 'SP'")),
              "645");
    // An operation's text longer than the list's column is cut there at a word; the note's text is whole.
    EXPECT_EQ(v(QStringLiteral("select cfop_descricao || '|' || cfop_descritivonf from cfop where cfop_codigo = '5102'")),
              "Venda de mercadoria adquirida ou recebida de terceiros|Venda de mercadoria adquirida ou recebida de terceiros");
    // The whole text has 303 characters. The short one stops at 249, ending on a full word
    // followed by three dots, and the last 24 characters show the place of the cut.
    EXPECT_EQ(v(QStringLiteral("select char_length(cfop_descricao) || '|' || right(cfop_descricao, 24) || '|' || "
                               "char_length(cfop_descritivonf) from cfop where cfop_codigo = '5931'")),
              "249|por transportador não...|303");

    // SementesBanco gives just the seeds and not the schema checks. The eight that always apply
    // are not among them, so a run with nothing to add counts 0 here.
    const TResultadoAtualizacao r =
        AtualizarBanco(banco->conexao(), SementesBanco(TDadosAtualizacao::ListasDoPrograma()), 0ms);
    ASSERT_TRUE(r.concluida) << r.erro.toStdString();
    EXPECT_EQ(r.quantidade, 0);
}

// A shop's database that holds rows of its own: the updater adds what the lists have and the shop
// lacks, every row of the shop as it was, its keys among them; a second run adds nothing.
TEST_F(Atualizador, DadosDeBaseSemMudarAsLinhasDaLoja)
{
    banco->executar(QStringLiteral(
        // São Paulo under key 1, which the list gives Acre.
        "insert into estados (est_001, est_003, pai_001) values (1, 'SP', 1058);"
        // Campinas with its code written with dots, a city of its own with none, Santos without its code;
        // key 1 is the list's first city.
        "insert into cidades (cid_001, cid_002, cid_003, est_001) values (1, 'CAMPINAS', '3.509.502', 1), "
        "  (2, 'VILA DA LOJA', null, 1), (3, 'santos', null, 1);"
        // Descriptions the shop edited.
        "insert into cst_icms values (0, 'TRIBUTADA (DA LOJA)');"
        "insert into cfop (cfop_codigo, cfop_descricao) values ('5102', 'VENDA (DA LOJA)');"
        "insert into paises values (1058, 'BRAZIL');"));
    // Puts the shop's rows into one line that can be read before and after the run. The nulls are
    // written as '-' because concat_ws skips them without a trace, and a code or text that is
    // still missing has to be visible.
    const QString linhasDaLoja = QStringLiteral(
        "select concat_ws(' | ', (select string_agg(concat_ws(',', cid_001, cid_002, coalesce(cid_003, '-'), est_001), ';' order by cid_001) "
        "from cidades where cid_001 <= 3), (select est_001 from estados where est_003 = 'SP'), "
        "(select icm_descricao from cst_icms where icm_codigo = 0), "
        "(select cfop_descricao || ',' || coalesce(cfop_descritivonf, '-') from cfop where cfop_codigo = '5102'), "
        "(select pai_002 from paises where pai_001 = 1058))");
    const std::string antes = v(linhasDaLoja);
    // Replaces the fixture's short lists with the full ones of the installation, because the
    // shop's rows are meant to collide with real entries.
    dados = TDadosAtualizacao::DaInstalacao();
    const TResultadoAtualizacao r = rodar();
    ASSERT_TRUE(r.concluida) << r.erro.toStdString();

    // The first comparison shows that nothing changed, and the next one fixes the starting value,
    // so that two equally empty answers could not pass as success.
    EXPECT_EQ(v(linhasDaLoja), antes);
    EXPECT_EQ(antes, "1,CAMPINAS,3.509.502,1;2,VILA DA LOJA,-,1;3,santos,-,1 | 1 | TRIBUTADA (DA LOJA) | VENDA (DA LOJA),- | BRAZIL");
    // Every other list's row is there: Campinas and Santos once, the shop's own city beside them.
    EXPECT_EQ(v(kContagens), "461 11 10 33 33 14 9 3 254 27 5572 511 1005");
    // Acre found its key taken and got the next free one; so did the list's first three cities. The
    // cities of São Paulo went to the shop's São Paulo.
    EXPECT_EQ(v(QStringLiteral("select est_001 from estados where est_003 = 'AC'")), "28");
    // The list's keys run to 5571. Its first three cities find keys 1 to 3 taken and move on to
    // 5572, 5573 and 5574, this being the first of them. The table still has 5572 rows: 5571 from
    // the list and the shop's own city, as two of the shop's three were recognised.
    EXPECT_EQ(v(QStringLiteral("select cid_001 || ' ' || cid_002 from cidades where cid_003 = '1100015'")),
              "5572 Alta Floresta D'Oeste");
    // The list's 645 cities of the state plus the shop's own. The list calls this state 26 and the
    // shop calls it 1, so the key has to be translated through the two letters; otherwise these
    // cities would point at a state that is not there.
    EXPECT_EQ(v(QStringLiteral("select count(*) from cidades where est_001 = 1")), "646");
    // One row for each: the first was recognised although its code is written with dots, the
    // second by its name in small letters and without a code.
    EXPECT_EQ(v(QStringLiteral("select count(*) from cidades where lower(cid_002) in ('campinas', 'santos')")), "2");
    // A city the shop adds afterwards takes the next key, as the city register draws it.
    EXPECT_EQ(v(QStringLiteral("select coalesce(max(cid_001), 0) + 1 from cidades")), "5575");

    // The rows matched with different keys or texts must be recognised again, or every run would
    // add them anew.
    const TResultadoAtualizacao segunda = rodar();
    ASSERT_TRUE(segunda.concluida) << segunda.erro.toStdString();
    EXPECT_EQ(segunda.mensagem(), QStringLiteral("Quantidade de atualizações 8"));
}

// A list's line without its fields stops the reading with the line; a text may hold ";".
TEST_F(Atualizador, LinhaDeListaSemOsCampos)
{
    // The first data line has four fields and the second just three. The same file therefore fails
    // when four are asked for and is read when three are.
    const QString arquivo = escrever(QStringLiteral("cidades.csv"), "a;b;c\n1;Um; 11 ;X\n2;Dois;22\n");
    try {
        LerTabelaSemente(arquivo, 4);
        // Reached only if the reading did not throw; without it, a reader that accepted the short
        // line would pass unnoticed.
        ADD_FAILURE() << "read";
    } catch (const plat::Erro& e) {
        // The message carries both the file and the whole line, enough to find the bad entry in a
        // list of thousands.
        EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("Linha inválida na lista %1: 2;Dois;22").arg(arquivo));
    }
    // The split stops after the second separator, so " 11 ;X" stays together as the last field,
    // and only its outer spaces are trimmed. The result also shows that the header line is not
    // returned as data.
    EXPECT_EQ(LerTabelaSemente(arquivo, 3).first(), (QStringList{QStringLiteral("1"), QStringLiteral("Um"),
                                                                  QStringLiteral("11 ;X")}));
}

}  // namespace

// The program's login role changes rows and nothing of the schema; the owner does.
TEST_F(Atualizador, PapelDoProgramaNaoAlteraOEsquema)
{
    auto login = banco->novaConexao(QStringLiteral("papel_login"), testsupport::PapelBanco::Login);
    // Runs one statement on the login connection and gives back the server's error code, or
    // "aceito" if it went through. No transaction is opened around it, so a refused statement does
    // not block the ones after it.
    const auto codigo = [&login](const char* sql) {
        plat::Consulta q(login.get());
        q.definirSQL(QString::fromUtf8(sql));
        try {
            q.executar();
        } catch (const plat::ErroBanco& e) {
            return e.codigo();
        }
        return QStringLiteral("aceito");
    };
    // 42501 is PostgreSQL's code for insufficient privilege. Comparing the code, and not just the
    // failure, rules out a refusal for another reason such as a syntax error.
    EXPECT_EQ(codigo("create table intrusa (x integer)"), QStringLiteral("42501"));
    EXPECT_EQ(codigo("drop table log_versao"), QStringLiteral("42501"));
    EXPECT_EQ(codigo("alter table usuarios add column x integer"), QStringLiteral("42501"));
    EXPECT_EQ(codigo("create function intrusa() returns integer language sql as 'select 1'"), QStringLiteral("42501"));
    EXPECT_EQ(codigo("insert into log_versao (data_lancamento, data_atualizacao, versao) values (now(), now(), '9')"),
              QStringLiteral("aceito"));
    EXPECT_EQ(codigo("update log_versao set versao = '8'"), QStringLiteral("aceito"));
    EXPECT_EQ(codigo("delete from log_versao"), QStringLiteral("aceito"));
    // A sequence has rights of its own, apart from those of its table. Without them the program
    // could write to the table but not draw the next key.
    EXPECT_EQ(codigo("select nextval(pg_get_serial_sequence('movimentoestoque', 'id_movimentoestoque'))"), QStringLiteral("aceito"));
    // A table the updater's owner makes later is open to the program's rows at once.
    banco->executar(QStringLiteral("create table nova_do_dono (x serial primary key, y integer)"));
    // x is left out, so the insert also draws from the new table's sequence. Both rights must come
    // by default from the owner, because nobody grants them in between.
    EXPECT_EQ(codigo("insert into nova_do_dono (y) values (1)"), QStringLiteral("aceito"));
    EXPECT_EQ(codigo("drop table nova_do_dono"), QStringLiteral("42501"));
}

namespace {
// Stands in for the user at the password prompt: it notes what was asked and answers at once, so
// the form does not wait for a dialog.
struct SenhaDigitada : plat::IRespondedorEntradas {
    QStringList prompts;
    bool responder(plat::EntradaTexto& e) override
    {
        // The mark at the end records whether the entry hides what is typed, which lets the test
        // check it together with the text.
        prompts << e.prompt + (e.senha ? QStringLiteral(" [oculta]") : QString());
        e.valor = QStringLiteral("senha-do-dono");
        return true;
    }
};
}  // namespace

// On the program's own connection the first change fails for want of a right: the screen names the
// role it needs, asks for its password and runs again as the owner.
TEST_F(Atualizador, TelaPedeOPapelDonoQuandoOProgramaNaoPode)
{
    TornarAntigo(*banco);
    auto login = banco->novaConexao(QStringLiteral("programa"), testsupport::PapelBanco::Login);
    // The form is not given a connection; it works on the principal one. It is therefore pointed
    // at the login role, so that the first run meets the missing right.
    plat::Conexao::definirPrincipal(login.get());
    SenhaDigitada senha;
    plat::IRespondedorEntradas* anterior = plat::definirRespondedorEntradas(&senha);
    RespondedorTeste r;
    // Two messages are expected from the single click: the explanation before the password is
    // asked for, and the result of the second run.
    r.esperar(2);
    TfrmAtualizadorBanco f;
    f.atualizacoes = AtualizacoesBanco(dados);
    f.esperaOutroTerminal = 0ms;
    f.btAtualizarClick();
    // Both globals are restored before the first ASSERT. A failed ASSERT leaves the test at once,
    // and they would then still point at senha and login, which are destroyed with it.
    plat::definirRespondedorEntradas(anterior);
    plat::Conexao::definirPrincipal(&banco->conexao());
    ASSERT_EQ(r.mensagens().size(), 2);
    EXPECT_TRUE(r.mensagens().at(0).texto.startsWith(
        QStringLiteral("A atualização do banco de dados precisa do papel dono do banco (%1): o papel %2, com que o programa "
                       "se conecta, não pode alterar o esquema.\r\n")
            .arg(banco->servidor().dono, banco->servidor().login)))
        << r.mensagens().at(0).texto.toStdString();
    // One entry in the list, so the password was asked for once, and hidden. The prompt names the
    // owner's role, because the user may know several passwords.
    EXPECT_EQ(senha.prompts, QStringList{QStringLiteral("Senha do papel dono do banco de dados (%1): [oculta]").arg(banco->servidor().dono)});
    EXPECT_TRUE(r.mensagens().at(1).texto.startsWith(QStringLiteral("Quantidade de atualizações "))) << r.mensagens().at(1).texto.toStdString();
    EXPECT_EQ(f.result(), QDialog::Accepted);
    // On the fixture's own connection nothing is left to do, which shows that the run started from
    // the form was complete.
    EXPECT_EQ(rodar().mensagem(), QStringLiteral("Quantidade de atualizações 8"));
}
