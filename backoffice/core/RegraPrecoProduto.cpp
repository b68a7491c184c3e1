/*
 * Keeps a product's cost, margin, sale price and instalment price in agreement while it is edited.
 * CampoAlterado takes the name of the changed column and picks the direction, CalculaMargem
 * computes and writes the other value through escrever, and that write comes back into
 * CampoAlterado before escrever returns. The shared flag bDescCalculado absorbs this one returning
 * call. ler and escrever must be set before a change is reported.
 */
#include "RegraPrecoProduto.h"

using plat::Decimal;

namespace {
// The margin keeps the precision of the division; the columns round it when it is stored.
constexpr int kCasasMargem = 10;
}

QString TRegraPrecoProduto::ColunaPrecoTamanho(const QString& tamanho)
{
    const QString t = tamanho.trimmed().toUpper();
    if (t == QLatin1String("P"))
        return QStringLiteral("valor_tam_p");
    if (t == QLatin1String("M"))
        return QStringLiteral("valor_tam_m");
    if (t == QLatin1String("G"))
        return QStringLiteral("valor_tam_g");
    if (t == QLatin1String("GG"))
        return QStringLiteral("valor_tam_gg");
    if (t == QLatin1String("E"))
        return QStringLiteral("valor_tam_extra");
    return {};
}

Decimal TRegraPrecoProduto::PrecoPorMargem(const Decimal& custoTotal, const Decimal& margem)
{
    return custoTotal + (custoTotal * margem).dividido(Decimal(100), 18);
}

Decimal TRegraPrecoProduto::MargemPorPreco(const Decimal& preco, const Decimal& custoTotal)
{
    // Multiplying before dividing leaves a single rounding: price 65 over cost 50 gives (6500 -
    // 5000) / 50 = 30.
    return (preco * Decimal(100) - custoTotal * Decimal(100)).dividido(custoTotal, kCasasMargem);
}

Decimal TRegraPrecoProduto::PrecoPrazo(const Decimal& preco, const Decimal& margemPrazo)
{
    return preco + (preco * margemPrazo).dividido(Decimal(100), 18);
}

void TRegraPrecoProduto::PassoPrazo()
{
    const Decimal preco = ler(QStringLiteral("mat_008"));
    if (b_calcula_margem_preco_prazo && preco > Decimal(0))
        escrever(QStringLiteral("valor_tabela2"), PrecoPrazo(preco, d_calculo_margem_prazo));
}

void TRegraPrecoProduto::CalculaMargem(const QString& tipo)
{
    // This is the rule's own write coming back: the call uses up the flag and stops, otherwise "P"
    // and "V" would keep triggering each other.
    if (bDescCalculado) {
        bDescCalculado = false;
        return;
    }
    if (editando && !editando())
        return;
    bDescCalculado = true;
    const QString t = tipo.toUpper();
    const Decimal custo = ler(QStringLiteral("mat_012"));
    if (t == QLatin1String("P")) {
        const Decimal margem = ler(QStringLiteral("mat_018"));
        if (custo > Decimal(0) && margem > Decimal(0))
            escrever(QStringLiteral("mat_008"), PrecoPorMargem(ler(QStringLiteral("mat_006")) + custo, margem));
        PassoPrazo();
    } else if (t == QLatin1String("V")) {
        const Decimal custoTotal = ler(QStringLiteral("mat_006")) + custo;
        if (custoTotal > Decimal(0))
            escrever(QStringLiteral("mat_018"), MargemPorPreco(ler(QStringLiteral("mat_008")), custoTotal));
        PassoPrazo();
    } else {
        escrever(QStringLiteral("mat_006"), custoComposicao ? custoComposicao() : Decimal(0));
        PassoPrazo();
        // Writing mat_006 triggers no rule, so the flag is still set here; left so, the "P" call
        // below would stop at once.
        bDescCalculado = false;
        CalculaMargem(QStringLiteral("P"));
    }
    bDescCalculado = false;
}

void TRegraPrecoProduto::CopiarPrecoTamanhoPadrao()
{
    const QString coluna = ColunaPrecoTamanho(lerTexto ? lerTexto(QStringLiteral("tamanho_padrao")) : QString());
    if (!coluna.isEmpty())
        escrever(coluna, ler(QStringLiteral("mat_008")));
}

void TRegraPrecoProduto::CampoAlterado(const QString& coluna)
{
    const QString c = coluna.toLower();
    if (c == QLatin1String("mat_012") || c == QLatin1String("mat_018")) {
        CalculaMargem(QStringLiteral("P"));
    } else if (c == QLatin1String("mat_008")) {
        CalculaMargem(QStringLiteral("V"));
        // A price written by "P" also arrives here: the flag stops only the margin step, so the
        // default size still follows.
        if (!editando || editando())
            CopiarPrecoTamanhoPadrao();
    }
}
