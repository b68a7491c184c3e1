/*
 * Prices the parts of a split item and reads the rules that govern the pricing. Aplicar70pc sets
 * or restores the unit prices, and Ratear then turns them into the item's price and each part's
 * share, so Ratear has to run after it whenever it reports a change. Both rewrite the caller's
 * list in place, and valor_unit_ref is the fixed starting point that lets a price be derived again
 * or undone.
 */
#include "ItemFracionado.h"

#include "ConfigArquivo.h"

#include <PastaPrograma.h>

namespace fracionado {

namespace {

using plat::Decimal;

Decimal centavos(const Decimal& v)
{
    return v.arredondado(2, Decimal::Arredondamento::MeioParaPar);
}

}  // namespace

Decimal Ratear(QList<TItemFracionado>& itens, bool b_item_maior_valor, bool b_70pc_categoria_diferente,
               const QString& tamanho, const QString& tamanho_desc)
{
    const int n = int(itens.size());
    if (n == 0)
        return Decimal(0).comEscala(2);

    // The 70 percent rule switches the larger value off, because it gives each part a price of its
    // own that a common price would overwrite.
    const bool pelaMaior = b_item_maior_valor && !b_70pc_categoria_diferente;
    Decimal p;
    if (pelaMaior) {
        // Every part carries the item's price, so its own price is read from the reference: a part
        // removed later takes its price with it instead of leaving it on the others.
        p = itens.first().valor_unit_ref;
        for (const auto& i : itens)
            if (i.valor_unit_ref > p)
                p = i.valor_unit_ref;
        p = centavos(p);
    } else {
        // Here the current unit prices count, including those set by the 70 percent rule: 30,00
        // and 50,00 give an item price of 40,00.
        Decimal soma;
        for (const auto& i : itens)
            soma += i.valor_unit;
        p = soma.dividido(n, 2, Decimal::Arredondamento::MeioParaPar);
    }

    const Decimal quantidade = Decimal(1).dividido(n, 3, Decimal::Arredondamento::MeioParaPar);
    const Decimal parteIgual = p.dividido(n, 2, Decimal::Arredondamento::MeioParaPar);
    Decimal distribuido;
    for (int k = 0; k < n; ++k) {
        TItemFracionado& i = itens[k];
        i.nro_item = k + 1;
        i.quantidade = quantidade;
        i.tamanho = tamanho;
        i.tamanho_desc = tamanho_desc;
        if (pelaMaior)
            i.valor_unit = p;
        // When the larger-value rule is off, each share follows the part's own price: 30,00 and
        // 50,00 give 15,00 and 25,00. When it is on, the shares are equal, even if the 70 percent
        // rule made the item's price an average.
        Decimal parte = b_item_maior_valor ? parteIgual
                                           : i.valor_unit.dividido(n, 2, Decimal::Arredondamento::MeioParaPar);
        // Four parts of an item at 35,50 get 8,88 three times, 8,875 rounded to even, and the last
        // gets 35,50 - 26,64 = 8,86.
        if (k == n - 1)
            parte = p - distribuido;  // the cents the rounding left over
        i.valor_fracionado = centavos(parte);
        distribuido += i.valor_fracionado;
    }
    return p;
}

bool CategoriasDiferentes(const QList<TItemFracionado>& itens, int atual)
{
    // Without a valid current part there is nothing to compare with; Aplicar70pc then treats the
    // list as a single category.
    if (atual < 0 || atual >= itens.size())
        return false;
    const int categoria = itens.at(atual).id_categoria;
    for (const auto& i : itens)
        if (i.id_categoria != categoria)
            return true;
    return false;
}

bool Aplicar70pc(QList<TItemFracionado>& itens, int atual)
{
    if (itens.isEmpty())
        return false;
    bool mudou = false;
    if (CategoriasDiferentes(itens, atual)) {
        // 0,7 × reference / quantity, with the quantity 1/n taken exactly.
        const Decimal setenta = Decimal::deMantissa(7, 1);
        const int n = int(itens.size());
        for (auto& i : itens) {
            // References of 40,00 and 30,00 in two parts become 56,00 and 42,00, whose halves are
            // 28,00 and 21,00. The factor n is why the prices must be derived again when a part is
            // added or removed.
            const Decimal novo = centavos(setenta * i.valor_unit_ref * Decimal(n));
            // Running the rule again on an unchanged list reports no change, which spares the
            // caller another apportionment.
            mudou = mudou || novo != i.valor_unit || !i.b_70pc_valor_unit;
            i.valor_unit = novo;
            i.b_70pc_valor_unit = true;
        }
    } else {
        // One category again: the rule no longer applies, and a price derived for another number of
        // parts would overcharge the item.
        for (auto& i : itens) {
            // Parts the rule never touched keep their current unit price, even when it differs
            // from the reference.
            if (!i.b_70pc_valor_unit)
                continue;
            i.valor_unit = i.valor_unit_ref;
            i.b_70pc_valor_unit = false;
            mudou = true;
        }
    }
    return mudou;
}

QString TextoValorItem(const plat::Decimal& valor)
{
    return QStringLiteral("R$ %1").arg(valor.paraTextoBrasil(2, false));
}

Regras RegrasDaOrigem(Origem origem)
{
    const QString arquivo = plat::CaminhoPrograma(QStringLiteral("CONF/CONFIGURACAO.XML"));
    // The counters never apply the 70 percent rule.
    QString maior, setenta;
    switch (origem) {
    case Origem::Balcao:
        maior = QStringLiteral("CKFACIONADOMAIORVALORBALCAO");
        break;
    case Origem::Mesa:
        maior = QStringLiteral("CKFACIONADOMAIORVALORMESA");
        setenta = QStringLiteral("CKFRACIONADO70PCCATDIFFMESA");
        break;
    case Origem::Comanda:
        maior = QStringLiteral("CKFACIONADOMAIORVALORCOMANDA");
        setenta = QStringLiteral("CKFRACIONADO70PCCATDIFFCOMANDA");
        break;
    case Origem::Delivery:
        maior = QStringLiteral("CKFACIONADOMAIORVALORDELIVERY");
        setenta = QStringLiteral("CKFRACIONADO70PCCATDIFFDELIVERY");
        break;
    }
    Regras r;
    r.b_item_maior_valor = LerConfigLogico(maior, arquivo, false);
    // An empty key marks a screen without the 70 percent rule, so the settings are not read for
    // it. A missing setting counts as off for both rules.
    r.b_70pc_categoria_diferente = !setenta.isEmpty() && LerConfigLogico(setenta, arquivo, false);
    return r;
}

}  // namespace fracionado
