#pragma once
// The status codes (sit_001 and its kin, one code space for every table) that the sale road writes
// and tests. SQL text keeps its numbers; the program's own comparisons and parameters use these names.

namespace situacao {

constexpr int VendaBalcaoAberta = 0;  // an open counter sale (and an order being created)
constexpr int Fechada = 1;            // a closed sale, a paid line
constexpr int Cancelada = 2;
constexpr int Inativa = 3;            // deleted or inactive
constexpr int Ativa = 4;              // active, free, open
constexpr int Bloqueada = 5;          // a blocked customer
constexpr int EmEntrega = 6;          // out for delivery
constexpr int Paga = 7;               // paid or settled
constexpr int Ocupada = 8;            // an occupied table, an order in preparation
constexpr int Autorizada = 11;        // an authorised NF-e, a budget closed as an offer
constexpr int AguardandoLiberacao = 15;  // the map's status of a closed table sale not released yet
constexpr int Reservada = 19;         // reserved or scheduled
constexpr int PreFechada = 21;        // pre-closed or parked

}  // namespace situacao
