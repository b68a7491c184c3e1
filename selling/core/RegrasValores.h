#pragma once
// The money rules of a sale, one function each, as the map, the item window, the touch tiles, the tab
// desk and the closing show them: money to the cent with halves to the even cent. Each rule that a
// query computes has its SQL twin here, rounding the same way, so a screen that reads a figure from
// the database and one that computes it show the same cents.
#include <Decimal.h>

#include <QString>

namespace valores {

// An amount to the cent, an exact half going to the even cent.
plat::Decimal Dinheiro(const plat::Decimal& valor);

// The 10 % service charge of an amount (the sale's total, the tab's products), to the cent.
plat::Decimal TaxaServico(const plat::Decimal& base);

// The same rules as SQL expressions over an expression of type numeric (not null), for the queries
// that hand the figure to a screen. The expression is used as given: pass only the program's own
// column names and expressions, never outside text.
QString SqlDinheiro(const QString& expressao);
QString SqlTaxaServico(const QString& base);

}  // namespace valores
