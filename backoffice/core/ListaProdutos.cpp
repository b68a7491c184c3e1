/*
 * Builds the product list's SQL in separate lines, the search condition being one that can be left
 * out.
 */
#include "ListaProdutos.h"

namespace produto {

QString SelectListaProdutos()
{
    // The left joins keep a product that has no category or unit.
    return QStringLiteral(
        "select mat.mat_001, mat.mat_004, mat.mat_003, cat.cat_002 as categoria, "
        "uni.uni_003 || ' - ' || uni.uni_002 as unidade, mat.mat_008, mat.ncm, "
        "cast(fn_situacoes(mat.sit_001) as varchar(100)) as status, mat.sit_001 as id_situacao, mat.tipo "
        "from materiais mat "
        "left join categoria cat on cat.cat_001 = mat.cat_001 and cat.emp_001 = mat.emp_001 "
        "left join unidades uni on uni.uni_001 = mat.uni_001 and uni.emp_001 = mat.emp_001");
}

QString FiltroBuscaProdutos()
{
    // The pattern is used as bound, no wildcard is added here.
    return QStringLiteral(" and (upper(mat.mat_003) like upper(:p) or upper(mat.mat_004) like upper(:p)) ");
}

QStringList LinhasListaProdutos(bool busca)
{
    // Without a search the third line stays as an empty string, so the ordering keeps its place.
    return {SelectListaProdutos(), QStringLiteral("where mat.emp_001 = :id_empresa"),
            busca ? FiltroBuscaProdutos() : QString(), QStringLiteral("order by mat.mat_004")};
}

}  // namespace produto
