/*
 * Reads what the touch screens show: categories, products, options and the caption. The product
 * query comes in pieces: LinhasBuscaItem ends inside its where clause, FiltroCategoria or
 * FiltroCodigo continues it, and LerProduto turns a row of the result into a TProduto. Whoever
 * runs it must bind :id_empresa, :id_venda and the parameter of the chosen filter. Picture paths
 * of categories and products pass through CaminhoImagem, so callers get them already resolved.
 */
#include "CatalogoTouch.h"

#include "Projeto.h"
#include "frmMenu.h"
#include "frmVendaBalcaoTouch.h"

#include <PastaPrograma.h>
#include <Sql.h>

#include <QFileInfo>

namespace catalogotouch {

namespace {

// "CALABRESA (Grande)"; the plain description when the company has no name for that size.
QString DescricaoTamanho(const QString& coluna, const QString& alias)
{
    // The column name is spliced into the SQL, so pass only names fixed in the code. The coalesce
    // covers a company without a row of size names, where the left join gives null. The piece ends
    // in a comma, so another column must follow it.
    return QStringLiteral(" case when coalesce(dt.%1, '') = '' then m.mat_003 else m.mat_003 || ' (' || dt.%1 || ')' end as %2,")
        .arg(coluna, alias);
}

}  // namespace

QList<TCategoria> LerCategorias(int emp)
{
    plat::Consulta q;
    // The inner join on the count leaves out a category without products of status 4, so no empty
    // category is offered. The fullest categories come first, and the id settles ties so that the
    // order stays the same from one reading to the next.
    q.definirSQL(QStringLiteral(
        "select c.cat_001 as id_categoria, c.cat_002 as descricao, c.b_exibir_icone, c.arquivo_img , sub_mat.nro_produtos "
        "from categoria c "
        "join (select m.emp_001, m.cat_001, count(*) as nro_produtos from materiais m where m.sit_001 = 4 "
        "      group by m.emp_001, m.cat_001) sub_mat on sub_mat.emp_001 = c.emp_001 and sub_mat.cat_001 = c.cat_001 "
        "where c.sit_001=4 and c.emp_001=:id_empresa "
        "order by  sub_mat.nro_produtos desc, c.cat_001"));
    q.parametro(QStringLiteral("id_empresa"), emp);
    q.abrir();
    QList<TCategoria> r;
    for (q.primeiro(); !q.fim(); q.proximo())
        r.append({q.inteiro(QStringLiteral("id_categoria")), q.texto(QStringLiteral("descricao")),
                  q.logico(QStringLiteral("b_exibir_icone")), CaminhoImagem(q.texto(QStringLiteral("arquivo_img"))),
                  q.inteiro(QStringLiteral("nro_produtos"))});
    return r;
}

// The lines must be joined with a line break or a blank: several have none at either end, and
// "m.arquivo_img" would otherwise run into "from materiais m". The aliases are the names
// LerProduto reads, so rename them in both places.
QStringList LinhasBuscaItem()
{
    // valor_unit is the price of the standard size when the product sells by size: " g " is
    // trimmed and raised to "G" and takes valor_tam_g. An unknown or missing size, or a product
    // not sold by size, takes mat_008, which valor_unit_old carries in every case. ultimo_item is
    // the highest item number of the sale :id_venda, and 0 when the sale has no items.
    return QStringList{
        QStringLiteral("select m.mat_001 as id_material, m.mat_004 as cod_ref, m.mat_003 as descricao, m.mat_003 as descricao_old,"),
        DescricaoTamanho(QStringLiteral("tamanho_p"), QStringLiteral("descricao_p")),
        DescricaoTamanho(QStringLiteral("tamanho_m"), QStringLiteral("descricao_m")),
        DescricaoTamanho(QStringLiteral("tamanho_g"), QStringLiteral("descricao_g")),
        DescricaoTamanho(QStringLiteral("tamanho_gg"), QStringLiteral("descricao_gg")),
        DescricaoTamanho(QStringLiteral("tamanho_extra"), QStringLiteral("descricao_extra")),
        QStringLiteral(" dt.tamanho_p as nome_tam_p, dt.tamanho_m as nome_tam_m, dt.tamanho_g as nome_tam_g,"),
        QStringLiteral(" dt.tamanho_gg as nome_tam_gg, dt.tamanho_extra as nome_tam_extra,"),
        QStringLiteral(" m.sit_001 as situacao, uni.uni_003 as unidade, 0.00 as quantidade,"),
        QStringLiteral(" case when m.b_venda_tamanho then case upper(trim(m.tamanho_padrao)) when 'P' then m.valor_tam_p"),
        QStringLiteral("   when 'M' then m.valor_tam_m when 'G' then m.valor_tam_g when 'GG' then m.valor_tam_gg"),
        QStringLiteral("   when 'E' then m.valor_tam_extra else m.mat_008 end else m.mat_008 end as valor_unit,"),
        QStringLiteral(" m.mat_008 as valor_unit_old,"),
        QStringLiteral(" coalesce((select max(i.ite_001) from vendaitem i where i.emp_001 = m.emp_001 and i.ven_001 = :id_venda), 0) as ultimo_item,"),
        QStringLiteral(" coalesce(m.mat_021, 0) as cod_impressora, trim(m.tamanho_padrao) as tamanho_padrao,"),
        QStringLiteral(" coalesce(m.b_venda_tamanho, false) as b_venda_tamanho,"),
        QStringLiteral(" m.valor_tam_p, m.valor_tam_m, m.valor_tam_g, m.valor_tam_gg, m.valor_tam_extra,"),
        QStringLiteral(" coalesce(m.b_peso_balanca, false) as b_peso_balanca, coalesce(m.tara_balanca, 0.0) as tara_balanca,"),
        QStringLiteral(" coalesce(m.cat_001, 0) as id_categoria,"),
        QStringLiteral(" coalesce(m.b_exige_alterar_preco_venda, false) as b_exige_alterar_preco_venda,"),
        QStringLiteral(" coalesce(m.b_exige_70pc_valor_unit, false) as b_exige_70pc_valor_unit, m.arquivo_img"),
        QStringLiteral("from materiais m"),
        QStringLiteral("left outer join unidades uni on (uni.emp_001 = m.emp_001) and (uni.uni_001 = m.uni_001)"),
        // One row of size names per company is read; a second one must not double the panels.
        QStringLiteral("left join lateral (select d.* from desc_tamanho_material d where d.id_empresa = m.emp_001 limit 1) dt on true"),
        QStringLiteral("where  m.emp_001=:id_empresa and m.sit_001=4 and m.disponivel = true"),
    };
}

QString FiltroCategoria()
{
    // The leading "and" continues the where clause of LinhasBuscaItem, so this must come last and
    // can't be combined with FiltroCodigo, which brings an order by of its own.
    return QStringLiteral(" and m.cat_001 = :id_categoria order by m.mat_003 ");
}

// If 789 is the code of product A and the GTIN of product B, whose own code differs, both rows
// match; the comparison is true for A and false for B, and descending order puts true first, so
// the limit keeps A. Between two equal matches the lower id wins. The rtrim lets a GTIN stored
// with trailing blanks match.
QString FiltroCodigo()
{
    // Both alternatives inside one bracket, so the company, status and availability hold for both; a code
    // that is also another product's GTIN finds the product of that code.
    return QStringLiteral(" and (m.mat_004 = :cod_ref or rtrim(m.gtin) = :cod_ref) order by (m.mat_004 = :cod_ref) desc, "
                          "m.mat_001 limit 1 ");
}

// Reads the row the query stands on and does not move it, so the caller does the looping and must
// check for an empty result first. Columns are found by alias, so their order in the select does
// not matter.
TProduto LerProduto(const plat::Consulta& q)
{
    TProduto p;
    p.id_material = q.inteiro(QStringLiteral("id_material"));
    p.cod_ref = q.texto(QStringLiteral("cod_ref"));
    p.descricao = q.texto(QStringLiteral("descricao"));
    p.descricao_old = q.texto(QStringLiteral("descricao_old"));
    p.descricao_p = q.texto(QStringLiteral("descricao_p"));
    p.descricao_m = q.texto(QStringLiteral("descricao_m"));
    p.descricao_g = q.texto(QStringLiteral("descricao_g"));
    p.descricao_gg = q.texto(QStringLiteral("descricao_gg"));
    p.descricao_extra = q.texto(QStringLiteral("descricao_extra"));
    p.situacao = q.inteiro(QStringLiteral("situacao"));
    p.unidade = q.texto(QStringLiteral("unidade")).trimmed();
    p.quantidade = q.decimal(QStringLiteral("quantidade"));
    // Prices keep null apart from zero: a size without a price stays unset instead of turning into
    // 0.00.
    p.valor_unit = q.decimalOuNulo(QStringLiteral("valor_unit"));
    p.valor_unit_old = q.decimalOuNulo(QStringLiteral("valor_unit_old"));
    p.ultimo_item = q.inteiro(QStringLiteral("ultimo_item"));
    p.cod_impressora = q.inteiro(QStringLiteral("cod_impressora"));
    p.tamanho_padrao = q.texto(QStringLiteral("tamanho_padrao"));
    p.b_venda_tamanho = q.logico(QStringLiteral("b_venda_tamanho"));
    p.valor_tam_p = q.decimalOuNulo(QStringLiteral("valor_tam_p"));
    p.valor_tam_m = q.decimalOuNulo(QStringLiteral("valor_tam_m"));
    p.valor_tam_g = q.decimalOuNulo(QStringLiteral("valor_tam_g"));
    p.valor_tam_gg = q.decimalOuNulo(QStringLiteral("valor_tam_gg"));
    p.valor_tam_extra = q.decimalOuNulo(QStringLiteral("valor_tam_extra"));
    p.b_peso_balanca = q.logico(QStringLiteral("b_peso_balanca"));
    p.tara_balanca = q.decimal(QStringLiteral("tara_balanca"));
    p.id_categoria = q.inteiro(QStringLiteral("id_categoria"));
    p.b_exige_alterar_preco_venda = q.logico(QStringLiteral("b_exige_alterar_preco_venda"));
    p.b_exige_70pc_valor_unit = q.logico(QStringLiteral("b_exige_70pc_valor_unit"));
    // The database text may be relative; the record holds the path ready for opening.
    p.arquivo_img = CaminhoImagem(q.texto(QStringLiteral("arquivo_img")));
    p.nome_tam_p = q.texto(QStringLiteral("nome_tam_p"));
    p.nome_tam_m = q.texto(QStringLiteral("nome_tam_m"));
    p.nome_tam_g = q.texto(QStringLiteral("nome_tam_g"));
    p.nome_tam_gg = q.texto(QStringLiteral("nome_tam_gg"));
    p.nome_tam_extra = q.texto(QStringLiteral("nome_tam_extra"));
    return p;
}

// A relative path is taken from the program's folder, so the picture is found whatever the current
// directory is; an absolute one is returned as it is, only trimmed. The empty text is tested first
// because it would count as relative too, and it must stay empty to mean "no picture".
QString CaminhoImagem(const QString& arquivo)
{
    const QString a = arquivo.trimmed();
    if (a.isEmpty() || !QFileInfo(a).isRelative())
        return a;
    return plat::CaminhoPrograma(a);
}

std::optional<QString> LegendaTouch()
{
    QWidget* principal = frmMenu;
    // Without a main window, or when its title starts otherwise, there is no caption to set and
    // the caller gets nullopt. The 10 is the length of the compared word, so the two must change
    // together; letter case does not matter.
    if (!principal || principal->windowTitle().left(10).toUpper() != QLatin1String("KESTRUNOVA"))
        return std::nullopt;
    // Each column by its own statement, the company bound as a value.
    auto coluna = [](const char* nome) {
        plat::Consulta q;
        // A column name can't be bound as a parameter, so it is spliced in; call this only with
        // literals. A company without a row gives an empty text.
        q.definirSQL(QStringLiteral("select %1 from empresas where emp_001=:emp_001").arg(QLatin1String(nome)));
        q.parametro(QStringLiteral("emp_001"), Projeto.iEmp);
        q.abrir();
        return q.vazia() ? QString() : q.texto(QString::fromLatin1(nome)).trimmed();
    };
    const QString fantasia = coluna("b_nome_fantasia");
    // Without a trade name the caption shows the contacts of SoftwareHouse, and the phone and site
    // columns are not queried.
    if (fantasia.isEmpty())
        return QStringLiteral("KESTRUNOVA RESTAURANTE  |  %1 FONE: %2  |  %3")
            .arg(SoftwareHouse::Nome, SoftwareHouse::Telefone, SoftwareHouse::Site);
    // The labels and separators are fixed, so they stay in the caption even when the company has
    // no phone or site.
    return QStringLiteral("KESTRUNOVA RESTAURANTE  |  ") + fantasia + QStringLiteral(" FONE: ")
           + TfrmVendaBalcaoTouch::FormatarTelefone(coluna("b_telefone1")) + QStringLiteral(" / ")
           + TfrmVendaBalcaoTouch::FormatarTelefone(coluna("b_telefone2")) + QStringLiteral("  |  ") + coluna("b_site");
}

QList<TOpcional> LerOpcionais(int emp)
{
    plat::Consulta q;
    // Only options of status 4 are read, in id order, which keeps their places steady on the
    // screen.
    q.definirSQL(QStringLiteral("select id_opcional, descricao, valor from opcional "
                                "where id_empresa=:id_empresa and id_situacao=4 order by id_opcional"));
    q.parametro(QStringLiteral("id_empresa"), emp);
    q.abrir();
    QList<TOpcional> r;
    for (q.primeiro(); !q.fim(); q.proximo())
        r.append({q.inteiro(QStringLiteral("id_opcional")), q.texto(QStringLiteral("descricao")),
                  q.decimal(QStringLiteral("valor"))});
    return r;
}

}  // namespace catalogotouch
