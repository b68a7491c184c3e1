#pragma once
// The money rules of a sale, one function each, as the map, the item window, the touch tiles, the tab
// desk, the closing screens, the bill and the receipt show them: money to the cent with halves to the
// even cent; the change and the remainder of a closing to three decimals. Each rule that a query
// computes has its SQL twin here, rounding the same way, so a screen that reads a figure from the
// database and one that computes it show the same cents.
#include <Decimal.h>

#include <QList>
#include <QString>

namespace valores {

// An amount to the cent, an exact half going to the even cent.
plat::Decimal Dinheiro(const plat::Decimal& valor);

// The 10 % service charge of an amount (the sale's total, the tab's products), to the cent.
plat::Decimal TaxaServico(const plat::Decimal& base);

// The cover charge: the men's count times the men's price plus the women's count times theirs, to the
// cent.
plat::Decimal Couvert(int homens, const plat::Decimal& preco_homem, int mulheres, const plat::Decimal& preco_mulher);

// The sale's total on the closing screens: items + cover + service charge − discount, to the cent.
plat::Decimal TotalVenda(const plat::Decimal& itens, const plat::Decimal& couvert, const plat::Decimal& servico,
                         const plat::Decimal& desconto);

// An amount shared by the people of the table, to the cent; no people counts as one.
plat::Decimal ValorPorPessoa(const plat::Decimal& valor, int pessoas);

// A discount or an addition given as a percentage of a base, to the cent.
plat::Decimal ValorDoPercentual(const plat::Decimal& base, const plat::Decimal& percentual);
// The percentage an amount is of a base, to the decimals the screen keeps; 0 for a zero base (nothing
// to take a percentage of).
plat::Decimal PercentualDoValor(const plat::Decimal& valor, const plat::Decimal& base, int casas);

// What a closing still lacks, or gives back, once the payment lines are in: one of the two is 0; both
// to three decimals.
struct TTrocoRestante {
    plat::Decimal troco;
    plat::Decimal restante;
};
TTrocoRestante TrocoERestante(const plat::Decimal& total, const plat::Decimal& pago);

// A sale line as the fiscal documents carry it, their item's value being the line's total (its add-ons
// in, its discount off): the unit value is that total per unit, to the cent; the gross value is the
// quantity times that unit, to the cent, as the SAT device multiplies them out; what the gross misses
// of the total goes as the item's other charges, what it exceeds it by as the item's discount, so the
// item comes to the line's total exactly. A quantity of 0 or less takes the whole total as its unit.
struct TItemFiscal {
    plat::Decimal unitario;
    plat::Decimal bruto;
    plat::Decimal outros;
    plat::Decimal desconto;
};
TItemFiscal ItemFiscal(const plat::Decimal& quantidade, const plat::Decimal& total);

// The instalments of an amount: each the amount ÷ n to the cent, the last one carrying what the
// rounding left (which can be negative). n below 1 divides by 1 and gives no instalment.
QList<plat::Decimal> Parcelas(const plat::Decimal& valor, int n);

// The same rules as SQL expressions over expressions of type numeric (not null), for the queries that
// hand the figure to a screen. The expressions are used as given: pass only the program's own column
// names and expressions, never outside text.
QString SqlDinheiro(const QString& expressao);
QString SqlTaxaServico(const QString& base);
QString SqlValorPorPessoa(const QString& valor, const QString& pessoas);

}  // namespace valores
