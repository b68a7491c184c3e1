// The invoice, fiscal reference, IBPT and MF-e tables as the schema files build them: columns, keys,
// types, defaults, the column pairs of their foreign keys, and the money column of the MF-e
// payments read back exactly whatever the server's monetary locale.
#include "FixtureApp.h"

#include <QStringList>

namespace {

class EsquemaNotas : public TesteApp {
protected:
    QStringList coluna(const QString& sql, const QVariantList& valores = {})
    {
        plat::Consulta q(&banco->conexao());
        q.definirSQL(sql);
        for (int i = 0; i < valores.size(); ++i)
            q.parametro(i, valores.at(i));
        q.abrir();
        QStringList r;
        for (q.primeiro(); !q.fim(); q.proximo())
            r << plat::VariantTexto(q.valor(0));
        return r;
    }
    std::string texto(const QString& sql, const QVariantList& valores = {})
    {
        return coluna(sql, valores).join(QStringLiteral(" ; ")).toStdString();
    }
};

QString ordenadas(const QString& palavras)
{
    QStringList l = palavras.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    l.sort();
    return l.join(QLatin1Char(' '));
}

// The totals both invoices carry, the transport columns both carry, and the amounts and rates of
// their lines.
const char* const totaisNota =
    " valor_icms valor_base_icms valor_icms_sub valor_base_icms_sub valor_frete valor_seguro valor_ipi "
    "valor_despesas valor_desconto valor_total valor_produtos valor_icms_retido valor_pis valor_cofins ";
const char* const transporte =
    " transp_numero_volumes transp_quantidade_volumes transp_especie transp_marca transp_peso_liquido "
    "transp_peso_bruto transp_modalidade transp_placa_numero transp_placa_uf transp_rntc ";
const char* const valoresItem =
    " valor_unitario valor_total valor_frete valor_seguro valor_despesas icms_aliq icms_aliq_reducao "
    "valor_base_icms valor_icms icms_aliq_sub valor_base_icms_sub valor_icms_sub valor_icms_isento "
    "valor_icms_nao_trib valor_desconto ipi_aliq pis_aliq cofins_aliq valor_base_ipi valor_base_pis_cofins "
    "valor_ipi valor_pis valor_cofins ";

struct Tabela {
    const char* nome;
    QString colunas;
    const char* chave;
};

TEST_F(EsquemaNotas, TabelasComSuasColunasEChaves)
{
    const QString t = QLatin1String(totaisNota), tr = QLatin1String(transporte), vi = QLatin1String(valoresItem);
    const Tabela tabelas[] = {
        {"nota_saida",
         QStringLiteral("id_nota_saida id_empresa id_cliente id_usuario id_situacao numero serie modelo_especie finalidade "
                        "cfop data_emissao data_saida data_cancelamento chave_autorizacao chave_cancelamento "
                        "chave_nf_devolvida info_complementar numero_fatura tipo_pagamento carta_correcao "
                        "carta_correcao_sequencial id_transportador id_orcamento codigo_numerico") + t + tr,
         "id_nota_saida"},
        {"nota_saida_item",
         QStringLiteral("id_nota_saida id_empresa item id_material cst csosn cst_pis cst_cofins cst_ipi cfop ncm cest "
                        "unidade codigo_anp quantidade peso_unitario_liquido peso_unitario_bruto mvast b_icms_retido "
                        "tipo_ipi serial numeracao complemento_descricao id_situacao efetuar_calculos") + vi,
         "id_nota_saida item"},
        {"nota_entrada",
         QStringLiteral("id_nota_entrada id_empresa id_fornecedor id_usuario id_situacao numero data_emissao "
                        "data_entrada cfop serie chave_autorizacao info_complementar numero_fatura tipo_pagamento "
                        "id_transportador") + t + tr,
         "id_nota_entrada"},
        {"nota_entrada_item",
         QStringLiteral("id_nota_entrada id_empresa item id_material cst csosn cst_pis cst_cofins cfop ncm cest unidade "
                        "quantidade peso_unitario_liquido peso_unitario_bruto mvast tipo_ipi serial numeracao "
                        "complemento_descricao id_situacao codigo_fornecedor descricao_fornecedor codigo_ean tipo_item "
                        "id_composicao margem valor_venda") + vi,
         "id_nota_entrada item"},
        {"nota_saida_doc_referenciado",
         QStringLiteral("id_nota_saida item id_empresa tipo_doc chave_nfe numero_ecf numero_cupom_ecf id_situacao"),
         "id_nota_saida item"},
        {"nota_entrada_doc_referenciado",
         QStringLiteral("id_nota_entrada item id_empresa tipo_doc chave_nfe numero_ecf numero_cupom_ecf id_situacao"),
         "id_nota_entrada item"},
        {"nota_saida_duplicata",
         QStringLiteral("id_nota_saida item id_empresa numero_duplicata data_vencimento valor id_situacao"),
         "id_nota_saida item"},
        {"nota_entrada_duplicata",
         QStringLiteral("id_nota_entrada item id_empresa numero_duplicata data_vencimento valor id_situacao"),
         "id_nota_entrada item"},
        {"cfop", QStringLiteral("cfop_codigo cfop_descricao cfop_descritivonf"), "cfop_codigo"},
        {"ncm", QStringLiteral("ncm_codigo ncm_descricao"), "ncm_codigo"},
        {"cest", QStringLiteral("cest_codigo cest_descricao ncm_codigo"), "cest_codigo"},
        {"cst_icms", QStringLiteral("icm_codigo icm_descricao"), "icm_codigo"},
        {"csosn_icms", QStringLiteral("cso_codigo cso_descricao"), "cso_codigo"},
        {"cst_pis", QStringLiteral("pis_codigo pis_descricao"), "pis_codigo"},
        {"cst_cofins", QStringLiteral("cof_codigo cof_descricao"), "cof_codigo"},
        {"cst_ipi", QStringLiteral("ipi_codigo ipi_descricao"), "ipi_codigo"},
        {"origem_mercadoria", QStringLiteral("orm_codigo orm_descricao"), "orm_codigo"},
        {"regime_tributario", QStringLiteral("crt_codigo crt_descricao"), "crt_codigo"},
        {"ibpt", QStringLiteral("ncm ex tabela descricao aliqfednacional aliqfedimportado aliqestadual aliqmunicipal"), ""},
        {"equipamentospos",
         QStringLiteral("equipamentoposid inclusao edicao chaverequisicao estabelecimento serialpos empresa descricao"),
         "equipamentoposid"},
        {"respostapagamentovfpe",
         QStringLiteral("respostapagamentovfpeid inclusao edicao venda empresa idpagamentosefaz mensagemretorno"),
         "respostapagamentovfpeid"},
        {"pagamentorealizadovfpe",
         QStringLiteral("pagamentorealizadovfpeid inclusao edicao respostapagamentovfpeid codigoautorizacao bindocartao "
                        "instituicaofinanceira parcelas nsupagamento valorpagamento tipo"),
         "pagamentorealizadovfpeid"},
    };
    for (const Tabela& tb : tabelas) {
        SCOPED_TRACE(tb.nome);
        const QString nome = QString::fromLatin1(tb.nome);
        const QStringList colunas = coluna(QStringLiteral("select column_name from information_schema.columns "
                                                          "where table_schema = 'public' and table_name = :t"),
                                           {nome});
        EXPECT_EQ(ordenadas(colunas.join(QLatin1Char(' '))).toStdString(), ordenadas(tb.colunas).toStdString());
        EXPECT_EQ(colunas.size(), tb.colunas.split(QLatin1Char(' '), Qt::SkipEmptyParts).size());
        EXPECT_EQ(texto(QStringLiteral("select string_agg(a.attname, ' ' order by k.n) from pg_constraint c "
                                       "cross join lateral unnest(c.conkey) with ordinality k(att, n) "
                                       "join pg_attribute a on a.attrelid = c.conrelid and a.attnum = k.att "
                                       "where c.conrelid = to_regclass(:t) and c.contype = 'p'"),
                        {nome}),
                  tb.chave);
    }
}

TEST_F(EsquemaNotas, TiposPadroesEObrigatorias)
{
    struct Caso {
        const char* tabela;
        const char* coluna;
        const char* tipo;
        const char* padrao;  // as the catalogue prints it; empty for none; "serial" for a generated key
        bool obrigatoria;
    };
    const Caso casos[] = {
        {"nota_saida", "id_nota_saida", "integer", "serial", true},
        {"nota_saida", "id_cliente", "integer", "", true},
        {"nota_saida", "id_situacao", "integer", "0", true},
        {"nota_saida", "serie", "integer", "1", false},
        {"nota_saida", "modelo_especie", "integer", "", true},
        {"nota_saida", "finalidade", "integer", "0", true},
        {"nota_saida", "cfop", "character varying(4)", "", false},
        {"nota_saida", "data_cancelamento", "date", "", false},
        {"nota_saida", "valor_icms_retido", "numeric(10,2)", "0", false},
        {"nota_saida", "valor_cofins", "numeric(10,2)", "0", false},
        {"nota_saida", "chave_nf_devolvida", "character varying(100)", "", false},
        {"nota_saida", "info_complementar", "text", "", false},
        {"nota_saida", "tipo_pagamento", "integer", "0", true},
        {"nota_saida", "transp_quantidade_volumes", "integer", "1", false},
        {"nota_saida", "transp_peso_bruto", "numeric(15,3)", "", false},
        {"nota_saida", "transp_modalidade", "integer", "1", true},
        {"nota_saida", "transp_placa_numero", "character varying(8)", "", false},
        {"nota_saida", "transp_rntc", "character varying(20)", "", false},
        {"nota_saida_item", "ncm", "character varying(10)", "", true},
        {"nota_saida_item", "cest", "character varying(7)", "", false},
        {"nota_saida_item", "unidade", "character varying(3)", "", true},
        {"nota_saida_item", "cst_ipi", "integer", "", false},
        {"nota_saida_item", "csosn", "integer", "", true},
        {"nota_saida_item", "quantidade", "numeric(10,3)", "1", true},
        {"nota_saida_item", "peso_unitario_bruto", "numeric(10,3)", "0", true},
        {"nota_saida_item", "valor_base_pis_cofins", "numeric(10,2)", "0", true},
        {"nota_saida_item", "mvast", "numeric(15,2)", "0", true},
        {"nota_saida_item", "b_icms_retido", "boolean", "false", false},
        {"nota_saida_item", "tipo_ipi", "integer", "0", true},
        {"nota_saida_item", "complemento_descricao", "character varying(200)", "", false},
        {"nota_saida_item", "id_situacao", "integer", "", true},
        {"nota_saida_item", "efetuar_calculos", "boolean", "true", true},
        {"nota_entrada", "id_nota_entrada", "integer", "serial", true},
        {"nota_entrada", "id_fornecedor", "integer", "", true},
        {"nota_entrada", "id_situacao", "integer", "0", true},
        {"nota_entrada", "valor_total", "numeric(10,2)", "0", false},
        {"nota_entrada", "transp_modalidade", "integer", "1", true},
        {"nota_entrada_item", "id_material", "integer", "", false},
        {"nota_entrada_item", "ncm", "character varying(10)", "", false},
        {"nota_entrada_item", "cst", "integer", "", false},
        {"nota_entrada_item", "cst_cofins", "integer", "", false},
        {"nota_entrada_item", "mvast", "numeric(15,2)", "0", false},
        {"nota_entrada_item", "valor_icms_sub", "numeric(10,2)", "0", true},
        {"nota_entrada_item", "codigo_fornecedor", "character varying(50)", "", false},
        {"nota_entrada_item", "descricao_fornecedor", "character varying(200)", "", false},
        {"nota_entrada_item", "codigo_ean", "character varying(20)", "", false},
        {"nota_entrada_item", "tipo_item", "character varying(1)", "'M'::character varying", true},
        {"nota_entrada_item", "margem", "double precision", "", false},
        {"nota_entrada_item", "valor_venda", "double precision", "", false},
        {"nota_saida_doc_referenciado", "tipo_doc", "character varying(3)", "", true},
        {"nota_saida_doc_referenciado", "id_situacao", "integer", "4", true},
        {"nota_entrada_doc_referenciado", "numero_cupom_ecf", "integer", "", false},
        {"nota_saida_duplicata", "numero_duplicata", "character varying(50)", "", true},
        {"nota_saida_duplicata", "data_vencimento", "date", "", true},
        {"nota_entrada_duplicata", "valor", "numeric(15,2)", "0.0", true},
        {"nota_entrada_duplicata", "id_situacao", "integer", "4", true},
        {"cfop", "cfop_codigo", "text", "", true},
        {"cfop", "cfop_descricao", "character varying(250)", "", false},
        {"ncm", "ncm_descricao", "character varying(500)", "", false},
        {"cest", "cest_descricao", "character varying(512)", "", false},
        {"cst_icms", "icm_codigo", "integer", "", true},
        {"csosn_icms", "cso_descricao", "character varying(255)", "", false},
        {"cst_pis", "pis_codigo", "integer", "", true},
        {"cst_cofins", "cof_codigo", "integer", "", true},
        {"cst_ipi", "ipi_codigo", "integer", "", true},
        {"origem_mercadoria", "orm_codigo", "integer", "", true},
        {"regime_tributario", "crt_codigo", "integer", "", true},
        {"ibpt", "ncm", "character varying(10)", "", true},
        {"ibpt", "descricao", "character varying(255)", "", false},
        {"ibpt", "tabela", "integer", "", false},
        {"ibpt", "aliqmunicipal", "numeric(10,2)", "", false},
        {"equipamentospos", "equipamentoposid", "smallint", "serial", true},
        {"equipamentospos", "inclusao", "timestamp without time zone", "now()", false},
        {"equipamentospos", "chaverequisicao", "character varying(50)", "", true},
        {"equipamentospos", "estabelecimento", "character varying(14)", "", true},
        {"equipamentospos", "serialpos", "character varying(20)", "", true},
        {"equipamentospos", "descricao", "character varying(50)", "", false},
        {"respostapagamentovfpe", "respostapagamentovfpeid", "integer", "serial", true},
        {"respostapagamentovfpe", "edicao", "timestamp without time zone", "", false},
        {"respostapagamentovfpe", "idpagamentosefaz", "character varying(20)", "", true},
        {"respostapagamentovfpe", "mensagemretorno", "character varying(200)", "", false},
        {"pagamentorealizadovfpe", "pagamentorealizadovfpeid", "integer", "serial", true},
        {"pagamentorealizadovfpe", "inclusao", "timestamp without time zone", "now()", false},
        {"pagamentorealizadovfpe", "bindocartao", "character(4)", "", false},
        {"pagamentorealizadovfpe", "parcelas", "smallint", "", false},
        {"pagamentorealizadovfpe", "nsupagamento", "character varying(20)", "", true},
        {"pagamentorealizadovfpe", "valorpagamento", "money", "", true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(QStringLiteral("%1.%2").arg(QLatin1String(c.tabela), QLatin1String(c.coluna)).toStdString());
        const QVariantList nome{QString::fromLatin1(c.tabela), QString::fromLatin1(c.coluna)};
        EXPECT_EQ(texto(QStringLiteral("select format_type(atttypid, atttypmod) from pg_attribute "
                                       "where attrelid = to_regclass(:t) and attname = :c"),
                        nome),
                  c.tipo);
        EXPECT_EQ(texto(QStringLiteral("select case when column_default = format('nextval(%L::regclass)', "
                                       "pg_get_serial_sequence(table_name, column_name)::regclass::text) then 'serial' "
                                       "else coalesce(column_default, '') end || '|' || is_nullable "
                                       "from information_schema.columns where table_schema = 'public' "
                                       "and table_name = :t and column_name = :c"),
                        nome),
                  std::string(c.padrao) + (c.obrigatoria ? "|NO" : "|YES"));
    }
}

// Each foreign key as "columns > table(columns)", its columns paired in order, so that a key whose
// company and code columns are crossed shows.
TEST_F(EsquemaNotas, ChavesEstrangeirasPareadasPorSentido)
{
    struct Caso {
        const char* tabela;
        const char* chaves;  // sorted, joined by " ; "
    };
    const Caso casos[] = {
        {"nota_saida",
         "cfop > cfop(cfop_codigo) ; id_empresa > empresas(emp_001) ; "
         "id_empresa,id_cliente > clientes(emp_001,cli_001) ; id_orcamento > orcamento(id_orcamento) ; "
         "id_transportador,id_empresa > fornecedor(id_fornecedor,id_empresa) ; id_usuario > usuarios(usu_001)"},
        {"nota_saida_item",
         "id_empresa > empresas(emp_001) ; id_empresa,id_material > materiais(emp_001,mat_001) ; "
         "id_nota_saida > nota_saida(id_nota_saida)"},
        {"nota_entrada", "id_fornecedor,id_empresa > fornecedor(id_fornecedor,id_empresa)"},
        {"nota_entrada_item", "id_composicao,id_empresa > composicao(id_composicao,id_empresa)"},
        {"equipamentospos", "empresa > empresas(emp_001)"},
        {"respostapagamentovfpe", "empresa,venda > venda(emp_001,ven_001)"},
        {"pagamentorealizadovfpe", "respostapagamentovfpeid > respostapagamentovfpe(respostapagamentovfpeid)"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.tabela);
        EXPECT_EQ(texto(QStringLiteral(
                            "select string_agg(chave, ' ; ' order by chave) from ("
                            " select string_agg(a.attname, ',' order by k.n) || ' > ' || c.confrelid::regclass::text "
                            "   || '(' || string_agg(b.attname, ',' order by k.n) || ')' as chave "
                            " from pg_constraint c "
                            " cross join lateral unnest(c.conkey, c.confkey) with ordinality k(att, ref, n) "
                            " join pg_attribute a on a.attrelid = c.conrelid and a.attnum = k.att "
                            " join pg_attribute b on b.attrelid = c.confrelid and b.attnum = k.ref "
                            " where c.conrelid = to_regclass(:t) and c.contype = 'f' group by c.oid, c.confrelid) f"),
                        {QString::fromLatin1(c.tabela)}),
                  c.chaves);
    }
    // The MF-e terminals and payments keep their parent rows, and follow a renumbered one.
    EXPECT_EQ(texto(QStringLiteral("select string_agg(conname || ' ' || confdeltype::text || confupdtype::text, ' ; ' order by conname) "
                                   "from pg_constraint where contype = 'f' "
                                   "and conrelid in ('equipamentospos'::regclass, 'pagamentorealizadovfpe'::regclass)")),
              "fk_equipamentospos_empresa rc ; fk_pagamentorealizadovfpe_resposta rc");
    // The names the schema updater probes for.
    for (const char* n : {"pk_nota_saida", "fk_nota_saida_transportador", "fk_nota_saida_orcamento",
                          "fk_nota_entrada_item_composicao"}) {
        SCOPED_TRACE(n);
        EXPECT_EQ(texto(QStringLiteral("select count(*) from pg_constraint where conname = :n"), {QString::fromLatin1(n)}),
                  "1");
    }
}

TEST_F(EsquemaNotas, RestricoesQueProtegemOsDados)
{
    inserirEmpresa(1, QStringLiteral("EMPRESA"));
    inserirEmpresa(2, QStringLiteral("OUTRA"));
    banco->executar(QStringLiteral(
        "insert into usuarios (usu_001, usu_003) values (1, 'CAIXA');"
        "insert into clientes (emp_001, cli_001) values (1, 7);"
        "insert into setor_estoque (id_setor, id_empresa, descricao) values (1, 1, 'GERAL');"
        "insert into materiais (emp_001, mat_001, mat_009) values (1, 5, 0);"
        "insert into venda (emp_001, ven_001) values (1, 3);"
        "insert into ibpt (ncm, descricao) values ('22021000', 'AGUA');"
        "insert into nota_saida (id_empresa, id_cliente, id_usuario, numero, modelo_especie) values (1, 7, 1, 1, 6)"));
    const QString notaSaida = QString::fromStdString(texto(QStringLiteral("select max(id_nota_saida) from nota_saida")));
    struct Caso {
        const char* nome;
        QString sql;
        const char* codigo;  // SQLSTATE; empty when accepted
    };
    const QString item = QStringLiteral(
        "insert into nota_saida_item (id_nota_saida, id_empresa, item, id_material, cst, csosn, cst_pis, cst_cofins, "
        "ncm, unidade, id_situacao) values (%1, %2, %3, %4, 0, 0, 0, 0, '22021000', 'UN', 4)");
    const Caso casos[] = {
        {"o mesmo NCM duas vezes no IBPT", QStringLiteral("insert into ibpt (ncm) values ('22021000')"), "23505"},
        {"NCM vazio no IBPT", QStringLiteral("insert into ibpt (descricao) values ('X')"), "23502"},
        {"cliente de outra empresa",
         QStringLiteral("insert into nota_saida (id_empresa, id_cliente, id_usuario, numero, modelo_especie) "
                        "values (2, 7, 1, 2, 6)"),
         "23503"},
        {"produto de outra empresa", item.arg(notaSaida).arg(2).arg(1).arg(5), "23503"},
        {"produto da empresa", item.arg(notaSaida).arg(1).arg(1).arg(5), ""},
        {"item repetido", item.arg(notaSaida).arg(1).arg(1).arg(5), "23505"},
        {"nota inexistente", item.arg(999).arg(1).arg(2).arg(5), "23503"},
        {"CFOP inexistente",
         QStringLiteral("insert into nota_saida (id_empresa, id_cliente, id_usuario, numero, modelo_especie, cfop) "
                        "values (1, 7, 1, 2, 6, '5102')"),
         "23503"},
        {"resposta de venda de outra empresa",
         QStringLiteral("insert into respostapagamentovfpe (venda, empresa, idpagamentosefaz) values (3, 2, 'X')"),
         "23503"},
        {"resposta da venda", QStringLiteral("insert into respostapagamentovfpe (venda, empresa, idpagamentosefaz) "
                                             "values (3, 1, 'X')"),
         ""},
        {"pagamento sem resposta",
         QStringLiteral("insert into pagamentorealizadovfpe (respostapagamentovfpeid, nsupagamento, valorpagamento) "
                        "values (999, '1', 1::numeric(15,2)::money)"),
         "23503"},
        {"duplicata sem vencimento",
         QStringLiteral("insert into nota_saida_duplicata (id_nota_saida, item, id_empresa, numero_duplicata) "
                        "values (1, 1, 1, '1/1')"),
         "23502"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        try {
            banco->executar(c.sql);
            EXPECT_STREQ(c.codigo, "") << "aceito: " << c.sql.toStdString();
        } catch (const plat::ErroBanco& e) {
            EXPECT_EQ(e.codigo(), QString::fromLatin1(c.codigo)) << e.what();
        }
    }
}

// money's text form follows lc_monetary; through numeric(15,2) the value goes in and comes out the
// same under any of the server's locales.
TEST_F(EsquemaNotas, ValorDoPagamentoMFeIdaEVoltaExatas)
{
    inserirEmpresa(1, QStringLiteral("EMPRESA"));
    banco->executar(QStringLiteral("insert into venda (emp_001, ven_001) values (1, 1);"
                                   "insert into respostapagamentovfpe (venda, empresa, idpagamentosefaz) values (1, 1, 'A')"));
    const QString resposta = QString::fromStdString(texto(QStringLiteral("select max(respostapagamentovfpeid) from respostapagamentovfpe")));
    const QStringList locais = coluna(QStringLiteral(
        "select distinct collcollate from pg_collation where collcollate is not null and collcollate <> '' order by 1"));
    ASSERT_FALSE(locais.isEmpty());
    const char* valores[] = {"0.01", "1234.56", "-10.50", "9999999999999.99", "0.00"};
    int n = 0;
    for (const QString& local : locais) {
        SCOPED_TRACE(local.toStdString());
        try {
            banco->executar(QStringLiteral("set lc_monetary = '%1'").arg(local));
        } catch (const plat::ErroBanco&) {
            continue;  // a collation whose locale the server cannot take as monetary
        }
        for (const char* v : valores) {
            SCOPED_TRACE(v);
            const QString nsu = QString::number(++n);
            plat::Consulta q(&banco->conexao());
            q.definirSQL(QStringLiteral("insert into pagamentorealizadovfpe (respostapagamentovfpeid, nsupagamento, "
                                        "valorpagamento) values (:r, :nsu, cast(:valor as numeric(15,2))::money)"));
            q.parametro(0, resposta.toInt());
            q.parametro(1, nsu);
            q.parametro(2, QVariant::fromValue(plat::Decimal::deTexto(QString::fromLatin1(v))));
            q.executar();
            plat::Consulta l(&banco->conexao());
            l.definirSQL(QStringLiteral("select valorpagamento::numeric(15,2) as valor from pagamentorealizadovfpe "
                                        "where nsupagamento = :nsu"));
            l.parametro(0, nsu);
            l.abrir();
            EXPECT_EQ(l.decimal(QStringLiteral("valor")), plat::Decimal::deTexto(QString::fromLatin1(v)));
        }
    }
    EXPECT_GT(n, 0);
}

}  // namespace
