#include "PrefechamentoMobile.h"

#include "TiposTrava.h"

#include <Abortar.h>
#include <Sql.h>

#include <QRandomGenerator>
#include <QScopeGuard>

#include <algorithm>
#include <limits>

using plat::Consulta;

QString SqlPrefechamentosPedidos()
{
    // The request's partial index serves it: only the pre-closed sales whose bill is asked for are in it
    // (a sale closed before its bill printed keeps its flag, and is no longer asked for).
    return QStringLiteral("select ven_001 from venda where emp_001 = :emp and imprimir_prefechamento_mobile "
                          "and sit_001 = 21");
}

QString SqlReservasPrefechamento()
{
    return QStringLiteral("select distinct reserva_prefechamento from venda "
                          " where emp_001 = :emp and reserva_prefechamento is not null");
}

namespace {

// The claims of the company whose run is gone (nobody holds their lock), or ended in an error on this
// session: asked again. `emUso` gets the tokens still on some sale.
void RetomarReservas(plat::Conexao& c, int empresa, QList<std::int32_t>& emUso)
{
    QList<std::int32_t> tokens;
    {
        Consulta q(&c);
        q.definirSQL(SqlReservasPrefechamento());
        q.parametro(QStringLiteral("emp"), empresa);
        q.abrir();
        for (; !q.fim(); q.proximo())
            tokens.append(q.inteiro(QStringLiteral("reserva_prefechamento")));
    }
    for (std::int32_t token : std::as_const(tokens)) {
        emUso.append(token);
        const plat::DetentorTrava d = DetentorDaTrava(c, TipoTrava::ReservaPrefechamento, token);
        if (d == plat::DetentorTrava::OutraSessao)
            continue;
        // Only sales still carrying the token: a run that settles its claim clears it before it lets
        // its lock go, so a claim settled in between is not asked again.
        Consulta u(&c);
        u.definirSQL(QStringLiteral(
            "update venda set imprimir_prefechamento_mobile = true, reserva_prefechamento = null, "
            "       reserva_prefechamento_terminal = null, reserva_prefechamento_data_hora = null "
            " where emp_001 = :emp and reserva_prefechamento = :res"));
        u.parametro(QStringLiteral("emp"), empresa);
        u.parametro(QStringLiteral("res"), token);
        u.executar();
        if (d == plat::DetentorTrava::EstaSessao)
            DestravarNaSessao(c, TipoTrava::ReservaPrefechamento, token);
    }
}

// A claimed bill settled: printed (the request is done) or not (asked again).
void Liquidar(plat::Conexao& c, int empresa, int venda, std::int32_t token, bool impresso)
{
    Consulta q(&c);
    q.definirSQL(QStringLiteral(
        "update venda set imprimir_prefechamento_mobile = "
        "         case when cast(:impresso as boolean) then imprimir_prefechamento_mobile else true end, "
        "       reserva_prefechamento = null, reserva_prefechamento_terminal = null, "
        "       reserva_prefechamento_data_hora = null "
        " where emp_001 = :emp and ven_001 = :ven and reserva_prefechamento = :res"));
    q.parametro(QStringLiteral("impresso"), impresso);
    q.parametro(QStringLiteral("emp"), empresa);
    q.parametro(QStringLiteral("ven"), venda);
    q.parametro(QStringLiteral("res"), token);
    q.executar();
}

}  // namespace

QList<int> DespacharPrefechamentosMobile(const TTerminalPrefechamento& t)
{
    plat::Conexao& c = *plat::Conexao::ouPrincipal(t.conexao);
    QList<int> vendas;
    std::int32_t token = 0;
    {
        plat::Transacao tr(&c);
        QList<std::int32_t> emUso;
        RetomarReservas(c, t.empresa, emUso);
        // This run's token: locked before any sale carries it, and never one still on a sale.
        while (token == 0) {
            const std::int32_t candidato =
                QRandomGenerator::global()->bounded(1, std::numeric_limits<std::int32_t>::max());
            if (!emUso.contains(candidato) && TentarTravarNaSessao(c, TipoTrava::ReservaPrefechamento, candidato))
                token = candidato;
        }
        // Two terminals claiming at once: the second waits for the first's rows and then finds the
        // request no longer set, so each bill goes to one of them.
        Consulta q(&c);
        q.definirSQL(QStringLiteral(
                         "update venda v set imprimir_prefechamento_mobile = false, reserva_prefechamento = :res, "
                         "       reserva_prefechamento_terminal = :terminal, reserva_prefechamento_data_hora = localtimestamp "
                         " where v.emp_001 = :emp and v.imprimir_prefechamento_mobile and v.sit_001 = 21 "
                         "   and v.ven_001 in (")
                     + SqlPrefechamentosPedidos() + QStringLiteral(") returning v.ven_001"));
        q.parametro(QStringLiteral("res"), token);
        q.parametro(QStringLiteral("terminal"), t.terminal);
        q.parametro(QStringLiteral("emp"), t.empresa);
        q.abrir();
        for (; !q.fim(); q.proximo())
            vendas.append(q.inteiro(QStringLiteral("ven_001")));
        try {
            tr.confirmar();
        } catch (...) {
            DestravarNaSessao(c, TipoTrava::ReservaPrefechamento, token);
            throw;
        }
    }
    std::sort(vendas.begin(), vendas.end());
    if (vendas.isEmpty()) {
        DestravarNaSessao(c, TipoTrava::ReservaPrefechamento, token);
        return {};
    }
    if (t.aposReservar)
        t.aposReservar();

    QList<int> impressas;
    for (int id : std::as_const(vendas)) {
        bool impresso = false;
        try {
            impresso = t.imprimir && t.imprimir(id);
        } catch (const plat::EAbort&) {
            impresso = false;  // the bill ended its own action; asked again
        } catch (const std::exception& e) {
            Liquidar(c, t.empresa, id, token, false);
            if (t.aoFalhar)
                t.aoFalhar(id, e);
            continue;
        }
        Liquidar(c, t.empresa, id, token, impresso);
        if (impresso)
            impressas.append(id);
    }
    DestravarNaSessao(c, TipoTrava::ReservaPrefechamento, token);
    return impressas;
}
