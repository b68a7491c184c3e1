/*
 * Posts the typed stock rows in one transaction and recalculates the price or the margin when one
 * of the linked fields changes.
 */
#include "MovimentoManual.h"

#include "Estoque.h"

namespace estoque {

using plat::Decimal;

Decimal ValorTotalItem(const Decimal& quantidade, const Decimal& custo)
{
    // For example 1.5 × 2.333 = 3.4995 gives 3.50.
    return (quantidade * custo).arredondado(2);
}

TResultadoMovimento PostarMovimentos(plat::Conexao& c, const QList<TItemMovimento>& itens,
                                     const QString& tipoMovimento, bool desmembrar, int idUsuario)
{
    TResultadoMovimento r;
    plat::Transacao t(&c);
    for (const TItemMovimento& item : itens) {
        // A row without a product is skipped whole: it adds nothing to the total or the count and
        // does not change the supplier.
        if (item.id_produto <= 0)
            continue;
        // Whatever is not exactly kTipoProduto is posted as "C".
        const QString tipoItem = item.TipoItem == kTipoProduto ? QStringLiteral("M") : QStringLiteral("C");
        MovimentarEstoque(item.id_produto, tipoMovimento, item.observacao, item.quantidade, idUsuario, 0, 0, tipoItem,
                          desmembrar, item.id_fornecedor, item.valor_custo, item.valor_venda, item.data, true,
                          item.id_setor, 0, &c);
        // The total adds the row's own Valor_Total as the caller filled it; it is not recalculated
        // from quantity and cost.
        if (item.valor_custo > Decimal())
            r.total = r.total + item.Valor_Total;
        r.id_fornecedor = item.id_fornecedor;
        ++r.postados;
    }
    t.confirmar();
    return r;
}

TValoresItem RecalcularValores(char campo, TValoresItem v)
{
    const Decimal cem(100);
    // Dividing with 18 places leaves the rounding to the last step: cost 10 with margin 33.33
    // gives 13.333, then 13.33.
    const auto preco = [&] { return (v.custo + (v.custo * v.margem).dividido(cem, 18)).arredondado(2); };
    const auto margem = [&] { return ((v.venda - v.custo) * cem).dividido(v.custo, 2); };
    switch (campo) {
    case 'C':
        // `margem` divides by the cost, so a zero cost must not reach it. Cost 10 with margin 50
        // sets the price to 15; with margin 0 and price 12 it sets the margin to 20.
        if (!v.custo.ehZero()) {
            if (!v.margem.ehZero())
                v.venda = preco();
            else
                v.margem = margem();
        }
        break;
    case 'P':
        if (!v.custo.ehZero())
            v.margem = margem();
        break;
    case 'M':
        v.venda = preco();
        break;
    default:
        break;
    }
    return v;
}

}  // namespace estoque
