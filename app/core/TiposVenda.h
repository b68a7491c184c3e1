#pragma once
// The sale types of venda.ven_024 and the names the lists and reports give them: one list for the
// program's texts and for the SQL that names the type in a query's rows.
#include <QString>
#include <QStringList>
#include <QStringView>

namespace tipovenda {

constexpr char Mesa = 'M';       // a table
constexpr char Comanda = 'C';    // a tab
constexpr char Balcao = 'B';     // the counter
constexpr char PDV = 'P';        // the PDV
constexpr char Delivery = 'D';   // a delivery
constexpr char Encomenda = 'E';  // an order for a later date (the delivery desk's second mode)

// The types a list or report names; any other is shown as its fallback ("Outro"). Most name these
// five; the cash register's list of unfinished sales, the fiscal sales list and the stock movements
// leave the PDV out, and none names an order for a later date.
inline constexpr QStringView kNomeados = u"MBCDP";
inline constexpr QStringView kNomeadosSemPDV = u"MBCD";
// The sale-type filters of the report forms and the fiscal lists, after "Todos".
inline constexpr QStringView kFiltros = u"MDBCP";

// "Mesa", "Comanda", "Balcão", "PDV", "Delivery", "Encomenda"; empty for any other code.
QString Nome(QChar codigo);
// The names of the codes, in their order ("Mesa", "Delivery", … for u"MD…").
QStringList Nomes(QStringView codigos);
// The name of a ven_024 as it was read (one character, compared as it stands) when `nomeados` holds
// it; `outro` otherwise.
QString NomeNaLista(const QString& ven_024, QStringView nomeados = kNomeados,
                    const QString& outro = QStringLiteral("Outro"));
// The same in SQL over `coluna`: "case <coluna> when 'M' then 'Mesa' … else '<outro>' end", the
// names and the fallback in upper case ("BALCÃO", "OUTRO") when asked.
QString SqlNome(const QString& coluna, QStringView nomeados = kNomeados, const QString& outro = QStringLiteral("Outro"),
                bool maiusculas = false);

}  // namespace tipovenda
