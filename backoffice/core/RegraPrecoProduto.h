#pragma once
// The product's price rule: cost, cost of the composition, margin, sale price and instalment price
// kept consistent while a product is edited, and the default size taking the sale price. The rule
// reads and writes the open record through the functions its owner gives it; every write of a price
// column is told back through CampoAlterado, as the record's field-change handlers would, and the
// rule's own writes must not run it again.
#include <Decimal.h>

#include <QString>
#include <functional>

class TRegraPrecoProduto {
public:
    // The record's value of a price column (null counts as 0) and its write; the owner calls
    // CampoAlterado after each write, as it does after the user's.
    std::function<plat::Decimal(const QString& coluna)> ler;
    std::function<void(const QString& coluna, const plat::Decimal& valor)> escrever;
    // The record's text columns the rule reads (tamanho_padrao).
    std::function<QString(const QString& coluna)> lerTexto;
    // The product's composition cost as the stock routines compute it.
    std::function<plat::Decimal()> custoComposicao;
    // Whether the product is being edited or inserted: the rule runs only then.
    std::function<bool()> editando;

    // The company's instalment price: on, and its percentage over the sale price.
    bool b_calcula_margem_preco_prazo = false;
    plat::Decimal d_calculo_margem_prazo;

    // Set while the rule writes: the field change its write causes does nothing.
    bool bDescCalculado = false;

    // "P": price from cost and margin; "V": margin from price; anything else ("C"): the composition
    // cost read again, then "P".
    void CalculaMargem(const QString& tipo);
    // The triggers: mat_012 and mat_018 run "P"; mat_008 runs "V" and then gives the default size
    // its price.
    void CampoAlterado(const QString& coluna);
    // The sale price into the default size's price column.
    void CopiarPrecoTamanhoPadrao();

    // The price column of a size code (P, M, G, GG, E); empty for any other.
    static QString ColunaPrecoTamanho(const QString& tamanho);
    // (cost + composition cost) plus the margin in percent.
    static plat::Decimal PrecoPorMargem(const plat::Decimal& custoTotal, const plat::Decimal& margem);
    // (price / (cost + composition cost) - 1) x 100; the cost must be above 0.
    static plat::Decimal MargemPorPreco(const plat::Decimal& preco, const plat::Decimal& custoTotal);
    // The price plus the instalment percentage.
    static plat::Decimal PrecoPrazo(const plat::Decimal& preco, const plat::Decimal& margemPrazo);

private:
    void PassoPrazo();
};
