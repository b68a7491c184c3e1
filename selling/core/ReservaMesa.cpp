/*
 * Lists the tables that can be reserved and writes a reservation onto a table's row. The write is
 * optimistic: the caller hands back the row as it was read, and the update goes through only if
 * the locked row still matches it and no active sale uses the table. Both the list and the write
 * test for an active sale with the same SQL condition, so they agree on which tables qualify.
 */
#include "ReservaMesa.h"

#include <Sql.h>

#include <QVariant>

using plat::Conexao;
using plat::Consulta;

namespace {

// The text refers to the outer table by the alias m, so a query that embeds it must name mesa that
// way. Only sales of type 'M' in situations 8, 15 or 21 hold a table.
const QString kSqlSemVendaAtiva = QStringLiteral(
    "not exists (select 1 from venda v where v.emp_001 = m.emp_001 and v.ven_025 = m.mes_001 "
    "               and v.ven_024 = 'M' and v.sit_001 in (8, 15, 21))");

// Compares just the fields a reservation write changes; the table's name and number are left out,
// so renaming a table does not refuse a write. A null and an empty QString compare equal, so a
// NULL column matches an empty text.
bool mesmaReserva(const TMesaReserva& a, const TMesaReserva& b)
{
    return a.situacao == b.situacao && a.nome_reserva == b.nome_reserva && a.telefone_reserva == b.telefone_reserva
        && a.data_reserva == b.data_reserva && a.hora_reserva == b.hora_reserva;
}

// The query must select these five columns under these names. The table's key is not filled in
// here; MesasReservaveis adds it, and GravarReservaMesa needs it later in lida.
TMesaReserva lerReserva(const Consulta& q)
{
    TMesaReserva m;
    m.situacao = q.inteiro(QStringLiteral("sit_001"));
    m.nome_reserva = q.texto(QStringLiteral("nome_reserva"));
    m.telefone_reserva = q.texto(QStringLiteral("telefone_reserva"));
    m.data_reserva = q.data(QStringLiteral("data_reserva"));
    m.hora_reserva = q.hora(QStringLiteral("hora_reserva"));
    return m;
}

}  // namespace

// GravarReservaMesa only returns false and shows nothing itself; this is the wording for telling
// the user that the table changed.
QString MensagemMesaAlterada()
{
    return QStringLiteral("A situação desta mesa foi alterada em outro terminal!");
}

QList<TMesaReserva> MesasReservaveis(Conexao& c, int empresa)
{
    Consulta q(&c);
    q.definirSQL(QStringLiteral(
        "select m.mes_001, m.mes_002, m.mes_003, m.sit_001, fn_situacoes(m.sit_001) as desc_situacao, "
        "       m.nome_reserva, m.telefone_reserva, m.data_reserva, m.hora_reserva "
        "  from mesa m "
        " where m.emp_001 = :emp and m.sit_001 in (4, 19) "
        "   and ") + kSqlSemVendaAtiva + QStringLiteral(
        " order by m.mes_003"));
    q.parametro(QStringLiteral("emp"), empresa);
    q.abrir();
    QList<TMesaReserva> mesas;
    for (; !q.fim(); q.proximo()) {
        TMesaReserva m = lerReserva(q);
        m.id_mesa = q.inteiro(QStringLiteral("mes_001"));
        m.nome_mesa = q.texto(QStringLiteral("mes_002"));
        m.nro_mesa = q.inteiro(QStringLiteral("mes_003"));
        m.desc_situacao = q.texto(QStringLiteral("desc_situacao"));
        mesas.append(m);
    }
    return mesas;
}

// Locks the row, compares it, looks for a sale, then updates, all in one transaction. Both
// refusals come before the update, so a false result means this call wrote nothing. The key is
// taken from lida; id_mesa in nova is ignored.
bool GravarReservaMesa(Conexao& c, int empresa, const TMesaReserva& lida, const TMesaReserva& nova)
{
    plat::Transacao tr(&c);
    {
        Consulta q(&c);
        q.definirSQL(QStringLiteral(
            "select sit_001, nome_reserva, telefone_reserva, data_reserva, hora_reserva "
            "  from mesa where emp_001 = :emp and mes_001 = :mesa for update"));
        q.parametro(QStringLiteral("emp"), empresa);
        q.parametro(QStringLiteral("mesa"), lida.id_mesa);
        q.abrir();
        // With "for update", a second terminal waits here until the first one's transaction ends,
        // then reads the new values, finds them different from lida and is refused instead of
        // overwriting them.
        if (q.vazia() || !mesmaReserva(lerReserva(q), lida))
            return false;
    }
    {
        // A statement of its own, after the lock: it sees a sale whose opening committed while this
        // write waited for the row.
        Consulta q(&c);
        q.definirSQL(QStringLiteral("select 1 from mesa m where m.emp_001 = :emp and m.mes_001 = :mesa and ")
                     + kSqlSemVendaAtiva);
        q.parametro(QStringLiteral("emp"), empresa);
        q.parametro(QStringLiteral("mesa"), lida.id_mesa);
        q.abrir();
        if (q.vazia())
            return false;
    }
    // An empty text becomes a NULL that still carries the string type, so a cleared reservation
    // leaves NULL in the column rather than an empty string.
    const auto texto = [](const QString& t) { return t.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(t); };
    Consulta q(&c);
    q.definirSQL(QStringLiteral(
        "update mesa set sit_001 = :sit, nome_reserva = :nome, telefone_reserva = :telefone, "
        "       data_reserva = cast(:data as date), hora_reserva = cast(:hora as time) "
        " where mes_001 = :mesa and emp_001 = :emp"));
    q.parametro(QStringLiteral("sit"), nova.situacao);
    q.parametro(QStringLiteral("nome"), texto(nova.nome_reserva));
    q.parametro(QStringLiteral("telefone"), texto(nova.telefone_reserva));
    // An invalid date or time means none and is stored as NULL; the casts in the statement give
    // the parameter its type even then.
    q.parametro(QStringLiteral("data"), nova.data_reserva.isValid() ? QVariant(nova.data_reserva) : QVariant(QMetaType::fromType<QDate>()));
    q.parametro(QStringLiteral("hora"), nova.hora_reserva.isValid() ? QVariant(nova.hora_reserva) : QVariant(QMetaType::fromType<QTime>()));
    q.parametro(QStringLiteral("mesa"), lida.id_mesa);
    q.parametro(QStringLiteral("emp"), empresa);
    q.executar();
    tr.confirmar();
    return true;
}
