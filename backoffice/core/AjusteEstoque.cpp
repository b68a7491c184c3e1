/*
 * Posts a list of stock adjustments through MovimentarEstoque, one call per line.
 */
#include "AjusteEstoque.h"

#include "Estoque.h"

namespace ajuste {

void SalvarAjuste(plat::Conexao& c, const QList<TLinhaAjuste>& linhas, const QDate& data, int idUsuario)
{
    plat::Transacao t(&c);
    // Each call receives &c, so it runs on the connection that holds the open transaction.
    for (const TLinhaAjuste& l : linhas)
        MovimentarEstoque(l.id_codigo, l.tipo_movimento, QString(), l.quantidade, idUsuario, 0, 0, QStringLiteral("M"),
                          false, 0, plat::Decimal(), plat::Decimal(), QDateTime(data, QTime(0, 0)), false, l.id_setor, 0,
                          &c);
    t.confirmar();
}

}  // namespace ajuste
