/*
 * Finds the default waiter of a sale's next item with a single query that tries its sources in
 * order of preference.
 */
#include "GarcomVenda.h"

#include <Sql.h>

using plat::Consulta;

namespace garcom {

int GarcomPadraoVenda(int emp, int id_venda)
{
    Consulta q(plat::Conexao::principal());
    q.definirSQL(QStringLiteral(
        "select coalesce((select i.gar_001 from vendaitem i where i.emp_001 = :emp and i.ven_001 = :id_venda "
        "                 order by i.ite_001 desc limit 1), "
        "                (select u.usu_001 from usuarios u where u.sit_001 = 4 and u.b_funcao_garcom "
        "                 order by u.usu_001 limit 1), 0) as id_garcom"));
    q.parametro(QStringLiteral("emp"), emp);
    q.parametro(QStringLiteral("id_venda"), id_venda);
    q.abrir();
    // The query always yields one row, its last fallback being 0, so no check for an empty result
    // is needed.
    return q.inteiro(QStringLiteral("id_garcom"));
}

}  // namespace garcom
