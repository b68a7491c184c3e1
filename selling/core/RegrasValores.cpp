/*
 * Computes the money figures of a sale in exact decimals and builds the SQL text that makes a
 * query round the same way. Dinheiro is the common rounding step; the functions that divide round
 * inside the division instead, so a figure is rounded once, from its full value. The functions
 * keep no state and can be called in any order.
 */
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

// The two products are added before rounding, so fractions of a cent from both groups count
// together.
Decimal Couvert(int homens, const Decimal& preco_homem, int mulheres, const Decimal& preco_mulher)
{
    return Dinheiro(Decimal(homens) * preco_homem + Decimal(mulheres) * preco_mulher);
}

Decimal TotalVenda(const Decimal& itens, const Decimal& couvert, const Decimal& servico, const Decimal& desconto)
{
    return Dinheiro(itens + couvert + servico - desconto);
}

Decimal ValorPorPessoa(const Decimal& valor, int pessoas)
{
    if (pessoas == 0)
        return Dinheiro(valor);
    return valor.dividido(Decimal(pessoas), 2, Decimal::Arredondamento::MeioParaPar);
}

// Multiplying before dividing leaves a single rounding: 12.5 % of 0.20 is 2.5 / 100 = 0.025, which
// goes to 0.02, the even cent.
Decimal ValorDoPercentual(const Decimal& base, const Decimal& percentual)
{
    return (base * percentual).dividido(Decimal(100), 2, Decimal::Arredondamento::MeioParaPar);
}

Decimal PercentualDoValor(const Decimal& valor, const Decimal& base, int casas)
{
    if (base.ehZero())
        return Decimal();
    return (valor * Decimal(100)).dividido(base, casas, Decimal::Arredondamento::MeioParaPar);
}

// The sign of total - pago picks the side: 50 paid with 60 gives troco 10.000 and restante 0.000.
// An exact payment takes the else branch, with both at zero.
TTrocoRestante TrocoERestante(const Decimal& total, const Decimal& pago)
{
    const Decimal d = total - pago;
    TTrocoRestante r;
    if (d < Decimal()) {
        r.troco = (-d).arredondado(3);
        r.restante = Decimal().arredondado(3);
    } else {
        r.restante = d.arredondado(3);
        r.troco = Decimal().arredondado(3);
    }
    return r;
}

TItemFiscal ItemFiscal(const Decimal& quantidade, const Decimal& total)
{
    TItemFiscal r;
    const Decimal valor = Dinheiro(total);
    if (quantidade.sinal() <= 0) {
        r.unitario = r.bruto = valor;
        return r;
    }
    r.unitario = valor.dividido(quantidade, 2, Decimal::Arredondamento::MeioParaPar);
    r.bruto = Dinheiro(quantidade * r.unitario);
    // Total 10.00 for 3 units: unit 3.33, gross 9.99, so 0.01 goes to outros. Total 20.00 for 3:
    // unit 6.67, gross 20.01, so 0.01 goes to desconto.
    const Decimal resto = valor - r.bruto;
    if (resto.sinal() > 0)
        r.outros = resto;
    else
        r.desconto = -resto;
    return r;
}

QList<Decimal> Parcelas(const Decimal& valor, int n)
{
    const int divisor = n < 1 ? 1 : n;
    const Decimal parcela = valor.dividido(Decimal(divisor), 2, Decimal::Arredondamento::MeioParaPar);
    // The remainder is taken from the unrounded amount, so the instalments add up to valor
    // exactly: 100.00 in 3 gives 33.33, 33.33, 33.34; 20.00 in 3 gives 6.67, 6.67, 6.66.
    const Decimal resto = valor - parcela * Decimal(divisor);
    QList<Decimal> r;
    for (int k = 1; k <= n; ++k)
        r.append(k == n ? parcela + resto : parcela);
    return r;
}

QString SqlDinheiro(const QString& expressao)
{
    // round() of numeric takes halves away from zero: an exact half of a cent whose lower cent is
    // even goes down instead, on the absolute value, and the sign comes back; the outer round() only
    // gives the result its two decimals.
    const QString x = QStringLiteral("(") + expressao + QStringLiteral(")");
    // 0.125 gives 12.5, whose floor 12 is even, so 0.12; 0.135 has the odd floor 13 and rounds to
    // 0.14. The expression is repeated in the text, so it must yield the same value each time it
    // is evaluated.
    return QStringLiteral("round(sign(%1) * case when abs(%1) * 100 - floor(abs(%1) * 100) = 0.5 "
                          "and mod(floor(abs(%1) * 100), 2) = 0 then floor(abs(%1) * 100) / 100 "
                          "else round(abs(%1), 2) end, 2)")
        .arg(x);
}

QString SqlTaxaServico(const QString& base)
{
    return SqlDinheiro(QStringLiteral("(") + base + QStringLiteral(") * 0.1"));
}

// A null or zero count divides by 1, which also keeps the query from failing on a division by
// zero.
QString SqlValorPorPessoa(const QString& valor, const QString& pessoas)
{
    return SqlDinheiro(QStringLiteral("(") + valor + QStringLiteral(") / greatest(coalesce(") + pessoas +
                       QStringLiteral(", 0), 1)"));
}

}  // namespace valores
