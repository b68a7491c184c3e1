#pragma once
// Reserving a table and clearing its reservation. Several terminals book and open tables at once: the
// reservation dialog lists the tables, the user types, and only then is the table written; another
// terminal may have opened a sale on it or booked it meanwhile. So the write checks the table again,
// in its transaction, under the table row's lock, and writes nothing when it is no longer as listed.
//
// The lock is the table row only. A table sale's opening writes the same row after inserting the sale,
// so it is either committed before the check (whose look for a sale then sees it) or waits for this
// write and clears the reservation after it, as opening a reserved table does.
#include <QDate>
#include <QList>
#include <QString>
#include <QTime>

namespace plat {
class Conexao;
}

struct TMesaReserva {
    int id_mesa = 0;  // mes_001
    QString nome_mesa;
    int nro_mesa = 0;
    int situacao = 4;
    QString desc_situacao;
    QString nome_reserva;
    QString telefone_reserva;
    QDate data_reserva;
    QTime hora_reserva;
};

// The reservable tables of the company: status 4 or 19, with no open, pre-closed or to-be-released
// table sale, ordered by number.
QList<TMesaReserva> MesasReservaveis(plat::Conexao& c, int empresa);

// Writes `nova`'s status and reservation data to its table, in one transaction, when the table is
// still as `lida` was read (same status and reservation data) and carries no open, pre-closed or
// to-be-released table sale. False, with nothing written, otherwise. No question, no message; a
// database error throws with nothing written.
bool GravarReservaMesa(plat::Conexao& c, int empresa, const TMesaReserva& lida, const TMesaReserva& nova);

QString MensagemMesaAlterada();  // "A situação desta mesa foi alterada em outro terminal!"
