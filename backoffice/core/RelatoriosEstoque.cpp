/*
 * Builds eight stock reports chosen by an index that runs through the whole file. The index picks
 * the label in the list, the SQL in MontarConsultaEstoque and the columns in
 * ModeloRelatorioEstoque, so a new report needs a place in all three. The query is prepared first
 * from the filter, and the caller then passes it with the same index to RelatorioEstoque. Each SQL
 * builder uses just the filter fields it needs, and the binding step finds out which ones by
 * looking into the finished text.
 */
#include "RelatoriosEstoque.h"

#include <TiposVenda.h>

#include <Sql.h>

#include <QDateTime>

namespace relatorios {

using plat::TAlinhamento;

namespace {

// Expects the product table under the alias m. The left joins keep products that have no category
// or unit.
const char* kJuncoesProduto =
    " left join categoria c on c.emp_001 = m.emp_001 and c.cat_001 = m.cat_001"
    " left join unidades u on u.emp_001 = m.emp_001 and u.uni_001 = m.uni_001";

// Also built on the alias m. It multiplies rows: a product kept in three sectors comes out three
// times, once with the quantity of each, and a product in no sector comes once with a null
// quantity and sector.
const char* kJuncoesSetor =
    " left join setor_estoque_material se on se.id_empresa = m.emp_001 and se.id_material = m.mat_001"
    " left join setor_estoque s on s.id_empresa = se.id_empresa and s.id_setor = se.id_setor";

QString sqlEstoqueAtual(const TFiltroRelatorioEstoque& f)
{
    // One row per product and sector. preco_venda is not a unit price but the price times the
    // quantity in that sector: 12 pieces at 5.00 give 60.00. Products that have rows of their own
    // in materiais_composicao are left out by the not exists. A product in no sector shows 0 for
    // both figures.
    QString s = QString::fromUtf8("select m.mat_001 as id_produto, m.mat_004 as codigo, m.mat_003 as descricao, c.cat_002 as categoria,"
                    " u.uni_003 as unidade, coalesce(se.quantidade, 0.0) as estoque, coalesce(m.mat_015, 0.0) as estoque_maximo,"
                    " coalesce(m.mat_014, 0.0) as estoque_minimo, coalesce(m.mat_008 * se.quantidade, 0.0) as preco_venda,"
                    " s.descricao as descricao_setor from materiais m")
        + QString::fromUtf8(kJuncoesProduto) + QString::fromUtf8(kJuncoesSetor)
        + QString::fromUtf8(" where m.emp_001 = :emp and m.sit_001 = 4 and not exists (select 1 from materiais_composicao mc"
              " where mc.id_empresa = m.emp_001 and mc.id_material = m.mat_001)");
    if (f.categoria > 0)
        s += QStringLiteral(" and m.cat_001 = :cat");
    if (!f.tipoProduto.isEmpty())
        s += QStringLiteral(" and m.tipo = :tipoprod");
    // The unit leads the sort because the template groups by it; sectors of the same product
    // follow one another.
    return s + QStringLiteral(" order by u.uni_003, m.mat_004, s.descricao");
}

// Serves both movement reports; detalhado only adds columns, so the two list the same movements
// for the same filter.
QString sqlMovimento(const TFiltroRelatorioEstoque& f, bool detalhado)
{
    // Type S reads as an exit and any other value as an entry. The note is cut to its first 200
    // characters.
    QString s = QString::fromUtf8("select me.data, me.id_material, m.mat_004 as cod_material, m.mat_003 as desc_material, c.cat_002 as categoria,"
                    " case me.tipo_movimento when 'S' then 'Saída' else 'Entrada' end as tipo_mov, u.uni_003 as unidade,"
                    " me.quantidade, left(me.observacao, 200) as observacao, ")
        // A movement of no sale, or of a PDV sale, names no type.
        + tipovenda::SqlNome(QStringLiteral("v.ven_024"), tipovenda::kNomeadosSemPDV, QString())
        + QStringLiteral(" as tipo_venda, v.ven_001 as cod_venda, us.usu_002 as usuario");
    if (detalhado)
        s += QStringLiteral(", fo.nome_fantasia as fornecedor,"
                            " case when coalesce(me.valor_custo, 0) = 0 then m.mat_012 else me.valor_custo end as valor_custo,"
                            " case when coalesce(me.valor_venda, 0) = 0 then m.mat_008 else me.valor_venda end as valor_venda");
    // Sale, user and supplier are left joins, so a movement without them is still listed. The
    // supplier is joined in the short form too, though only the detailed one selects its name.
    s += QStringLiteral(" from movimentoestoque me join materiais m on m.emp_001 = me.id_empresa and m.mat_001 = me.id_material")
        + QString::fromUtf8(kJuncoesProduto)
        + QStringLiteral(" left join venda v on v.emp_001 = me.id_empresa and v.ven_001 = me.id_venda"
                         " left join usuarios us on us.usu_001 = me.id_usuario"
                         " left join fornecedor fo on fo.id_empresa = me.id_empresa and fo.id_fornecedor = me.id_fornecedor"
                         " where me.id_empresa = :emp and me.data >= :dtini and me.data < :dtfim");
    if (!f.tipoMovimento.isEmpty())
        s += QStringLiteral(" and me.tipo_movimento = :tipomov");
    if (f.fornecedor > 0)
        s += QStringLiteral(" and me.id_fornecedor = :forn");
    // Date first, since the template groups by data; the movement's id settles the order of
    // movements with the same date.
    return s + QStringLiteral(" order by me.data, me.id_movimentoestoque");
}

// Takes the products of type I, the letter that LetraTipoProduto gives for "Insumo". Unlike the
// other product lists it has no condition on the status, and it repeats an ingredient for each
// sector that holds it.
QString sqlIngredientes()
{
    return QString::fromUtf8("select m.mat_001 as id_composicao, m.mat_003 as descricao, u.uni_003 as unidade, m.mat_012 as valor_custo,"
               " coalesce(se.quantidade, 0.0) as estoque, coalesce(m.mat_014, 0.0) as estoque_minimo,"
               " s.descricao as setor_estoque from materiais m")
        + QString::fromUtf8(kJuncoesProduto) + QString::fromUtf8(kJuncoesSetor)
        + QStringLiteral(" where m.emp_001 = :emp and m.tipo = 'I' order by u.uni_003, m.mat_003, s.descricao");
}

QString sqlFiscais()
{
    return QStringLiteral("select m.mat_001, m.emp_001, m.mat_003 as descricao, m.cfop_consumidor, m.cso_codigo, m.ncm"
                          " from materiais m where m.emp_001 = :emp and m.sit_001 = 4 order by m.mat_003");
}

QString sqlResumido()
{
    // Here category and unit are inner joins, so a product that lacks either is missing from this
    // report although sqlEstoqueAtual would list it.
    return QString::fromUtf8("select m.mat_004 as codigo, m.mat_003 as descricao, m.mat_008 as valor, coalesce(se.quantidade, 0.0) as quantidade,"
               " u.uni_003 as unidade, c.cat_002 as categoria, s.descricao as setor_estoque from materiais m"
               " join categoria c on c.emp_001 = m.emp_001 and c.cat_001 = m.cat_001"
               " join unidades u on u.emp_001 = m.emp_001 and u.uni_001 = m.uni_001")
        + QString::fromUtf8(kJuncoesSetor) + QStringLiteral(" where m.emp_001 = :emp and m.sit_001 = 4 order by m.mat_004, s.descricao");
}

QString sqlMinimo()
{
    // Reads no sector table, so a product is not repeated by sector, and the only stock figure is
    // the minimum set on the product.
    return QStringLiteral("select m.mat_004 as codigo, m.mat_003 as descricao, m.mat_008 as valor, u.uni_003 as unidade,"
                          " c.cat_002 as categoria, coalesce(m.mat_014, 0.0) as estoque_minimo from materiais m"
                          " join categoria c on c.emp_001 = m.emp_001 and c.cat_001 = m.cat_001"
                          " join unidades u on u.emp_001 = m.emp_001 and u.uni_001 = m.uni_001"
                          " where m.emp_001 = :emp and m.sit_001 = 4 order by m.mat_004");
}

QString sqlNotasEntrada(const TFiltroRelatorioEstoque& f)
{
    // One row per invoice item, with the invoice's own data repeated on each. The period tests the
    // entry date while the sort goes by issue date, so the printed dates may lie outside the
    // chosen period. The invoice id in the sort keeps its items together for the group. With no
    // supplier chosen, the condition still asks for an id of at least 1.
    return QStringLiteral("select n.id_nota_entrada, n.id_empresa, n.id_fornecedor, f.nome_fantasia, n.numero as numero_da_nota,"
                          " n.data_emissao, n.cfop, i.id_material as codigo_produto, i.descricao_fornecedor as nome_produto,"
                          " i.valor_unitario as preco_de_compra, i.quantidade, i.valor_base_pis_cofins as valor_total,"
                          " n.valor_total as valor_total_da_nota"
                          " from nota_entrada n"
                          " join nota_entrada_item i on i.id_nota_entrada = n.id_nota_entrada and i.id_empresa = n.id_empresa"
                          " join fornecedor f on f.id_empresa = n.id_empresa and f.id_fornecedor = n.id_fornecedor"
                          " where n.id_empresa = :emp and n.data_entrada >= :dtini and n.data_entrada < :dtfim")
        + (f.fornecedor > 0 ? QStringLiteral(" and n.id_fornecedor = :forn") : QStringLiteral(" and n.id_fornecedor >= 1"))
        + QStringLiteral(" order by n.data_emissao, n.id_nota_entrada, i.item");
}

}  // namespace

// The position is the indice that the other functions switch on, so the order must not change on
// its own.
const QStringList& RelatoriosEstoque()
{
    static const QStringList l{QString::fromUtf8("Estoque atual de Produto"), QString::fromUtf8("Movimento de estoque"),
                               QString::fromUtf8("Movimento de estoque detalhado"), QString::fromUtf8("Estoque ingredientes (composição)"),
                               QString::fromUtf8("Relatório de produtos com informações fiscais"), QString::fromUtf8("Estoque resumido"),
                               QString::fromUtf8("Estoque minimo"), QString::fromUtf8("Relatório notas de entrada")};
    return l;
}

// Runs parallel to the letters in LetraTipoProduto: both have twelve entries and must keep the
// same order.
const QStringList& TiposProdutoRelatorio()
{
    static const QStringList l{QString::fromUtf8("Nenhum"), QString::fromUtf8("Produto"), QString::fromUtf8("Insumo"), QString::fromUtf8("Composição"), QString::fromUtf8("Serviço"),
                               QString::fromUtf8("Taxa de Entrega"), QString::fromUtf8("Taxa de Serviço"), QString::fromUtf8("Fabricação"), QString::fromUtf8("Beneficiamento"),
                               QString::fromUtf8("Perda"), QString::fromUtf8("Patrimônio"), QString::fromUtf8("Material de expediente")};
    return l;
}

// Index 0, "Nenhum", gives an empty text, which sqlEstoqueAtual takes as no type filter; an index
// outside the twelve does the same. Index 5, "Taxa de Entrega", gives G.
QString LetraTipoProduto(int indice)
{
    static const char* letras[] = {"", "P", "I", "C", "S", "G", "X", "F", "B", "R", "T", "E"};
    return indice >= 0 && indice < 12 ? QString::fromLatin1(letras[indice]) : QString();
}

void MontarConsultaEstoque(int indice, const TFiltroRelatorioEstoque& f, plat::Consulta& q)
{
    QString sql;
    // The text is chosen before the query is touched, so an unknown index throws and leaves the
    // caller's query as it was.
    switch (indice) {
    case 0: sql = sqlEstoqueAtual(f); break;
    case 1: case 2: sql = sqlMovimento(f, indice == 2); break;
    case 3: sql = sqlIngredientes(); break;
    case 4: sql = sqlFiscais(); break;
    case 5: sql = sqlResumido(); break;
    case 6: sql = sqlMinimo(); break;
    case 7: sql = sqlNotasEntrada(f); break;
    default: throw plat::Erro(QStringLiteral("Relatório desconhecido: %1").arg(indice));
    }
    q.fechar();
    q.definirSQL(sql);
    q.parametro(QStringLiteral("emp"), f.empresa);
    // A value is bound only if its name occurs in the text, which keeps this step right for all
    // eight reports without repeating their conditions. The test is a plain substring search, so a
    // new parameter whose name merely begins with one of these, such as :cat, would set it off as
    // well.
    if (sql.contains(QLatin1String(":dtini"))) {
        q.parametro(QStringLiteral("dtini"), QDateTime(f.inicio, QTime(0, 0)));
        q.parametro(QStringLiteral("dtfim"), QDateTime(f.fim.addDays(1), QTime(0, 0)));
    }
    if (sql.contains(QLatin1String(":cat")))
        q.parametro(QStringLiteral("cat"), f.categoria);
    if (sql.contains(QLatin1String(":tipoprod")))
        q.parametro(QStringLiteral("tipoprod"), f.tipoProduto);
    if (sql.contains(QLatin1String(":tipomov")))
        q.parametro(QStringLiteral("tipomov"), f.tipoMovimento);
    if (sql.contains(QLatin1String(":forn")))
        q.parametro(QStringLiteral("forn"), f.fornecedor);
}

// The column fields are the aliases of the SQL with the same index. An unknown index gives an
// empty template here, whereas MontarConsultaEstoque throws.
TModeloRelatorio ModeloRelatorioEstoque(int indice, const TFiltroRelatorioEstoque&)
{
    TModeloRelatorio m;
    switch (indice) {
    case 0:
        m.titulo = QString::fromUtf8("RELATÓRIO DE ESTOQUE");
        // Grouped by unit, so that quantities are totalled among products measured alike and kilos
        // are not added to pieces.
        m.grupo = QStringLiteral("unidade");
        m.cabecalhoGrupo = QStringLiteral("UN: [unidade]");
        m.rodapeGrupo = QString::fromUtf8("QTD. TOTAL");
        m.colunas = {Coluna("CÓDIDO", "codigo", 20), Coluna("DESCRIÇÃO", "descricao"), Coluna("CATEGORIA", "categoria", 30),
                     Coluna("SETOR", "descricao_setor", 24), Coluna("UN", "unidade", 10), Coluna("EST. MIN.", "estoque_minimo", 18, 3, true),
                     Coluna("ESTOQUE", "estoque", 18, 3, true), Coluna("VALOR", "preco_venda", 22, 2, true)};
        break;
    case 1: case 2:
        m.titulo = QString::fromUtf8("RELATÓRIO DE MOVIMENTO DE ESTOQUE");
        m.grupo = QStringLiteral("data");
        m.cabecalhoGrupo = QString::fromUtf8("DATA DO MOVIMENTO: [data]");
        if (indice == 1) {
            m.colunas = {Coluna("CÓDIDO", "cod_material", 20), Coluna("DESCRIÇÃO", "desc_material"), Coluna("TIPO", "tipo_mov", 18),
                         Coluna("UN.", "unidade", 10), Coluna("QTD.", "quantidade", 18, 3), Coluna("USUÁRIO", "usuario", 30)};
            // This cell joins two fields, so the column is filled in by hand with a text pattern
            // in place of a single field name.
            TColunaModelo venda;
            venda.titulo = QString::fromUtf8("VENDA");
            venda.texto = QStringLiteral("[cod_venda] [tipo_venda]");
            venda.largura = 28;
            m.colunas.append(venda);
        } else {
            // The detailed form replaces the sale column with supplier, cost and sale price, which
            // exist only in the SQL built with detalhado.
            m.pagina = plat::TPaginaRelatorio::A4(true);
            m.colunas = {Coluna("CÓDIDO", "cod_material", 20), Coluna("DESCRIÇÃO", "desc_material"), Coluna("TIPO", "tipo_mov", 18),
                         Coluna("UN.", "unidade", 10), Coluna("QTD.", "quantidade", 18, 3), Coluna("USUÁRIO", "usuario", 30),
                         Coluna("FORNECEDOR", "fornecedor", 40), Coluna("CUSTO", "valor_custo", 22, 2),
                         Coluna("V. VENDA", "valor_venda", 22, 2)};
        }
        break;
    case 3:
        m.titulo = QString::fromUtf8("RELATÓRIO DE INGREDIENTES (COMPOSIÇÃO)");
        m.grupo = QStringLiteral("unidade");
        m.cabecalhoGrupo = QStringLiteral("UN: [unidade]");
        m.rodapeGrupo = QString::fromUtf8("QTD. TOTAL");
        m.colunas = {Coluna("CÓDIDO", "id_composicao", 18), Coluna("DESCRIÇÃO", "descricao"), Coluna("SETOR", "setor_estoque", 28),
                     Coluna("UN", "unidade", 10), Coluna("EST. MIN.", "estoque_minimo", 20, 3, true),
                     Coluna("ESTOQUE", "estoque", 20, 3, true), Coluna("VALOR CUSTO", "valor_custo", 24, 2, true)};
        break;
    case 4:
        m.titulo = QString::fromUtf8("RELATÓRIO DE PRODUTOS COM INFORMAÇÕES FISCAIS");
        m.colunas = {Coluna("CÓDIDO", "mat_001", 18), Coluna("DESCRIÇÃO", "descricao"), Coluna("CFOP", "cfop_consumidor", 18),
                     Coluna("CSOSN", "cso_codigo", 18), Coluna("NCM", "ncm", 24)};
        break;
    case 5:
        m.titulo = QString::fromUtf8("RELATÓRIO DE ESTOQUE");
        m.colunas = {Coluna("Código", "codigo", 20), Coluna("Descrição", "descricao"), Coluna("Categoria", "categoria", 30),
                     Coluna("Setor", "setor_estoque", 26), Coluna("Unidade", "unidade", 16), Coluna("Valor", "valor", 22, 2, true),
                     Coluna("Quantidade", "quantidade", 22, 3, true)};
        m.rodape = QString::fromUtf8("Quantidade Total");
        break;
    case 6:
        m.titulo = QString::fromUtf8("RELATÓRIO DE ESTOQUE");
        m.colunas = {Coluna("Código", "codigo", 22), Coluna("Descrição", "descricao"), Coluna("Categoria", "categoria", 36),
                     Coluna("Unidade", "unidade", 18), Coluna("Estoq. Min.", "estoque_minimo", 24, 3)};
        break;
    case 7: {
        m.titulo = QString::fromUtf8("RELATÓRIO NOTAS DE ENTRADA");
        // Groups by the invoice's id and not by the printed number, as different suppliers may use
        // the same number.
        m.grupo = QStringLiteral("id_nota_entrada");
        m.cabecalhoGrupo = QString::fromUtf8("Número Da Nota: [numero_da_nota]   Emissão: [data_emissao]   CFOP: [cfop]   "
                               "Nome Fantasia do Fornecedor: [nome_fantasia]");
        m.rodapeGrupo = QString::fromUtf8("Total de itens");
        m.contarGrupo = true;
        m.colunas = {Coluna("Cód. Produto", "codigo_produto", 24), Coluna("Descrição", "nome_produto"),
                     Coluna("Quantidade", "quantidade", 22, 3), Coluna("Preço", "preco_de_compra", 24, 2),
                     Coluna("Total", "valor_total", 26, 2)};
        break;
    }
    default:
        break;
    }
    return m;
}

plat::TRelatorio RelatorioEstoque(int indice, const TFiltroRelatorioEstoque& f, plat::Consulta& q)
{
    plat::TRelatorio r = MontarRelatorio(ModeloRelatorioEstoque(indice, f), q);
    // The extra footer band is added after the report is built, because the template only holds a
    // label for the group's footer. The test for an empty list protects the access to the first
    // group.
    if (indice == 7 && !r.grupos.isEmpty()) {
        // The invoice's own value under its items.
        r.grupos[0].rodape.append(plat::TBanda{plat::TCelula::Calculada(
            [](const plat::TContextoRelatorio& ctx) {
                // The invoice total is the same on each item row, so it is read from the first
                // record of the group. Summing it would count it once per item: an invoice of
                // 100.00 with three items would show 300.00.
                const QVariant v = ctx.relatorio->registros.value(ctx.inicioGrupo).valores.value(QStringLiteral("valor_total_da_nota"));
                return QStringLiteral("Valor total da Nota: ") + plat::TextoRelatorio(v, 2);
            },
            0, TAlinhamento::Direita)}.comNegrito());
    }
    return r;
}

}  // namespace relatorios
