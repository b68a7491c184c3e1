/*
 * Lists a register's contingency sales still to be sent and gives access to the sender that
 * handles them. The installed pointer lives in one function-local static, which
 * EnvioNFCeContingencia reads and DefinirEnvioNFCeContingencia swaps. It is not owned here, so an
 * object must be uninstalled before it is destroyed.
 */
#include "NFCeContingencia.h"

#include <Sql.h>

#include <utility>

namespace caixa {

namespace {
IEnvioNFCeContingencia*& instalado()
{
    static IEnvioNFCeContingencia* c = nullptr;
    return c;
}
}  // namespace

bool TEnvioNFCeContingenciaProvisorio::EnviaNFCeContingencia(QWidget*, const QList<TVendaContingencia>&, int& qtde_notas)
{
    qtde_notas = 0;
    return true;
}

IEnvioNFCeContingencia& EnvioNFCeContingencia()
{
    static TEnvioNFCeContingenciaProvisorio provisorio;
    IEnvioNFCeContingencia* c = instalado();
    return c ? *c : provisorio;
}

IEnvioNFCeContingencia* DefinirEnvioNFCeContingencia(IEnvioNFCeContingencia* c)
{
    return std::exchange(instalado(), c);
}

QList<TVendaContingencia> VendasContingencia(plat::Conexao& c, int id_caixa, int id_empresa)
{
    plat::Consulta q(&c);
    // A sale can have several caixaitem rows in the same register; distinct lists it once. The
    // status is a constant 3 in the query, not a stored value, and cancelled sales are included
    // with their flag set.
    q.definirSQL(QStringLiteral(
        "select distinct v.ven_001 as id_venda, (v.sit_001 = 2) as sat_cancelado, v.ven_038 as chave_acesso, "
        "       3 as status_envio_sefaz "
        "  from caixaitem ci join venda v on v.ven_001 = ci.id_venda and v.emp_001 = ci.id_empresa "
        " where ci.id_caixa = :id_caixa and ci.id_empresa = :id_empresa and v.tipofiscal = 'NFCE' "
        "   and v.nfce_contingencia and not v.nfce_contingencia_enviada "
        " order by v.ven_001"));
    q.parametro(QStringLiteral("id_caixa"), id_caixa);
    q.parametro(QStringLiteral("id_empresa"), id_empresa);
    q.abrir();
    QList<TVendaContingencia> r;
    for (q.primeiro(); !q.fim(); q.proximo())
        r.append({q.inteiro(QStringLiteral("id_venda")), q.logico(QStringLiteral("sat_cancelado")),
                  q.texto(QStringLiteral("chave_acesso")), q.inteiro(QStringLiteral("status_envio_sefaz"))});
    return r;
}

}  // namespace caixa
