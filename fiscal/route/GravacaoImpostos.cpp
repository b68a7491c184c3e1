/*
 * Collects the tax values of a sale's lines and the forms of its payments in memory, then turns
 * each collection into one set-based UPDATE. Callers add entries with Acrescentar, which keeps a
 * single entry per item number, and then ask Atualizacao for the statement. That call spreads the
 * entries over parallel arrays that unnest joins back into rows on the server, so the SQL text is
 * the same for one line or for fifty. The query comes back with its parameters bound but not run:
 * executing it, and the transaction around it, belong to the caller.
 */
#include "GravacaoImpostos.h"

#include <RotinasBanco.h>
#include <Sql.h>

// Replacing in place keeps nItem unique in the list. The UPDATE relies on that: when a row of
// vendaitem matches two rows of the unnest, PostgreSQL applies just one of them and does not
// promise which.
void TImpostosLinhas::Acrescentar(const TImpostosLinha& l)
{
    for (TImpostosLinha& ja : m_linhas) {
        if (ja.nItem == l.nItem) {
            ja = l;
            return;
        }
    }
    m_linhas << l;
}

std::unique_ptr<plat::Consulta> TImpostosLinhas::Atualizacao(plat::Conexao* conexao, const QVariant& venda,
                                                             const QVariant& empresa) const
{
    // One array per column, filled in step: position k of every array belongs to the same sale
    // line. A field added to TImpostosLinha needs its array here, its append in the loop, its cast
    // and alias in the SQL and its parameter, all in matching order.
    QVariantList nItem, orm, cst, cso, icmsPerc, icmsValor, pisCst, pisPerc, pisValor, cofCst, cofPerc, cofValor, cfop, redBc,
        redBcSt;
    for (const TImpostosLinha& l : m_linhas) {
        nItem << l.nItem;
        orm << l.orm;
        cst << l.cst;
        cso << l.cso;
        icmsPerc << l.icmsPerc;
        icmsValor << l.icmsValor;
        pisCst << l.pisCst;
        pisPerc << l.pisPerc;
        pisValor << l.pisValor;
        cofCst << l.cofCst;
        cofPerc << l.cofPerc;
        cofValor << l.cofValor;
        cfop << l.cfop;
        redBc << l.redBc;
        redBcSt << l.redBcSt;
    }
    auto q = std::make_unique<plat::Consulta>(conexao);
    q->reutilizarPlano();
    // The order of the casts must match the order of the names in d(...), since unnest pairs them
    // by position alone. mod_codigo is set to 0 on every row matched, whatever the entry holds. An
    // item number with no row in the sale updates nothing and raises no error.
    q->definirSQL(QStringLiteral(R"(update vendaitem i set orm_codigo = d.orm, cst_consumidor = d.cst, cso_codigo = d.cso,
       icms_perc = d.icms_perc, icms_valor = d.icms_valor, pis_codigo_saida = d.pis, pis_perc = d.pis_perc,
       pis_valor = d.pis_valor, cof_codigo_saida = d.cof, cofins_perc = d.cof_perc, cofins_valor = d.cof_valor,
       mod_codigo = 0, cfop_consumidor = d.cfop, redbasecalcicms = d.redbc, redbasecalcst = d.redbcst
  from unnest(cast(:item as integer[]), cast(:orm as integer[]), cast(:cst as integer[]), cast(:cso as integer[]),
              cast(:icms_perc as numeric[]), cast(:icms_valor as numeric[]), cast(:pis as integer[]),
              cast(:pis_perc as numeric[]), cast(:pis_valor as numeric[]), cast(:cof as integer[]),
              cast(:cof_perc as numeric[]), cast(:cof_valor as numeric[]), cast(:cfop as text[]),
              cast(:redbc as numeric[]), cast(:redbcst as numeric[]))
       as d(item, orm, cst, cso, icms_perc, icms_valor, pis, pis_perc, pis_valor, cof, cof_perc, cof_valor, cfop, redbc,
            redbcst)
 where i.ven_001 = :v and i.emp_001 = :e and i.ite_001 = d.item)"));
    q->parametro(QStringLiteral("item"), ArranjoSQL(nItem));
    q->parametro(QStringLiteral("orm"), ArranjoSQL(orm));
    q->parametro(QStringLiteral("cst"), ArranjoSQL(cst));
    q->parametro(QStringLiteral("cso"), ArranjoSQL(cso));
    q->parametro(QStringLiteral("icms_perc"), ArranjoSQL(icmsPerc));
    q->parametro(QStringLiteral("icms_valor"), ArranjoSQL(icmsValor));
    q->parametro(QStringLiteral("pis"), ArranjoSQL(pisCst));
    q->parametro(QStringLiteral("pis_perc"), ArranjoSQL(pisPerc));
    q->parametro(QStringLiteral("pis_valor"), ArranjoSQL(pisValor));
    q->parametro(QStringLiteral("cof"), ArranjoSQL(cofCst));
    q->parametro(QStringLiteral("cof_perc"), ArranjoSQL(cofPerc));
    q->parametro(QStringLiteral("cof_valor"), ArranjoSQL(cofValor));
    q->parametro(QStringLiteral("cfop"), ArranjoSQL(cfop));
    q->parametro(QStringLiteral("redbc"), ArranjoSQL(redBc));
    q->parametro(QStringLiteral("redbcst"), ArranjoSQL(redBcSt));
    q->parametro(QStringLiteral("v"), venda);
    q->parametro(QStringLiteral("e"), empresa);
    return q;
}

// Both lists grow together, so an index found in m_nPagto is also that payment's place in m_forma.
// Adding (1, 1), (3, 2) and then (4, 1) leaves the forms 4, 3 for the payments 1, 2.
void TFormasPagamento::Acrescentar(int forma, int nPagto)
{
    const int j = m_nPagto.indexOf(nPagto);
    if (j >= 0) {
        m_forma[j] = forma;
        return;
    }
    m_forma << forma;
    m_nPagto << nPagto;
}

std::unique_ptr<plat::Consulta> TFormasPagamento::Atualizacao(plat::Conexao* conexao, const QVariant& encerramento,
                                                              const QVariant& empresa) const
{
    auto q = std::make_unique<plat::Consulta>(conexao);
    q->reutilizarPlano();
    // The rows are picked by closing, company and item number, so the key bound as :enc is the
    // closing's (enc_001), not the sale's.
    q->definirSQL(QStringLiteral("update encerravendaitem i set sfi_codigo = d.forma "
                                 "from unnest(cast(:forma as integer[]), cast(:item as integer[])) as d(forma, item) "
                                 "where i.enc_001 = :enc and i.emp_001 = :e and i.ite_001 = d.item"));
    q->parametro(QStringLiteral("forma"), ArranjoSQL(m_forma));
    q->parametro(QStringLiteral("enc"), encerramento);
    q->parametro(QStringLiteral("e"), empresa);
    q->parametro(QStringLiteral("item"), ArranjoSQL(m_nPagto));
    return q;
}
