#include "RegrasValores.h"

using plat::Decimal;

namespace valores {

Decimal Dinheiro(const Decimal& valor)
{
    return valor.arredondado(2, Decimal::Arredondamento::MeioParaPar);
}

Decimal TaxaServico(const Decimal& base)
{
    return Dinheiro(base * Decimal::deMantissa(1, 1));
}

QString SqlDinheiro(const QString& expressao)
{
    // round() of numeric takes halves away from zero: an exact half of a cent whose lower cent is
    // even goes down instead, on the absolute value, and the sign comes back; the outer round() only
    // gives the result its two decimals.
    const QString x = QStringLiteral("(") + expressao + QStringLiteral(")");
    return QStringLiteral("round(sign(%1) * case when abs(%1) * 100 - floor(abs(%1) * 100) = 0.5 "
                          "and mod(floor(abs(%1) * 100), 2) = 0 then floor(abs(%1) * 100) / 100 "
                          "else round(abs(%1), 2) end, 2)")
        .arg(x);
}

QString SqlTaxaServico(const QString& base)
{
    return SqlDinheiro(QStringLiteral("(") + base + QStringLiteral(") * 0.1"));
}

}  // namespace valores
