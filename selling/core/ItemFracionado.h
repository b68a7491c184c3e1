#pragma once
// The parts of a split item (a pizza half of one flavour and half of another) and the apportionment
// of the item's price over them. The composer dialog keeps the parts; the caller writes one sale line
// per part.
#include <Decimal.h>

#include <QList>
#include <QString>

// One part of a split item.
struct TItemFracionado {
    int nro_item = 0;              // 1 … n, renumbered after every change
    int id_material = 0;           // the product
    plat::Decimal quantidade;      // the part's share of one item, 1/n with three decimals
    QString descricao;             // the product's name
    plat::Decimal valor_unit;      // the part's unit price
    QString tamanho_desc;          // the item's size caption
    QString tamanho;               // the item's size code ("P", "M", "G", "GG", "E" or empty)
    plat::Decimal valor_fracionado;  // the part's share of the item's price, in cents
    int cod_impressora = 0;        // the product's printer code
    QString observacao;            // the part's note
    QString cod_ref;               // the product code
    int id_categoria = 0;          // the product's category
    plat::Decimal valor_unit_ref;  // the part's price when it was added
    bool b_70pc_valor_unit = false;  // the unit price comes from the 70 percent rule
};

namespace fracionado {

// At most this many parts make one item.
constexpr int MaximoPartes = 4;
// The longest note of a part.
constexpr int TamanhoObservacao = 500;

// Apportions the item's price over the parts and returns it (0 without parts).
// With the larger-value rule on and the 70 percent rule off the item costs as much as its most
// expensive part, and every part carries that price; otherwise it costs the average of the parts'
// unit prices. Each part takes 1/n of the quantity and the item's size. The shares are rounded to
// the cent (halves to even) and the last part takes what the rounding left over, so the stored parts
// always add up to the price shown (10,00 in three parts: 3,33 + 3,33 + 3,34).
plat::Decimal Ratear(QList<TItemFracionado>& itens, bool b_item_maior_valor, bool b_70pc_categoria_diferente,
                     const QString& tamanho, const QString& tamanho_desc);

// True when some part is of another category than the part at `atual`.
bool CategoriasDiferentes(const QList<TItemFracionado>& itens, int atual);

// The 70 percent rule: parts of different categories each cost 70 % of their own price (unit price
// 0,7 × reference × n, so that its share is 70 % of the reference). When the parts are back in one
// category, parts priced by the rule return to their reference price. True when a unit price
// changed, so the apportionment must run again.
bool Aplicar70pc(QList<TItemFracionado>& itens, int atual);

// "R$ 35,00": the item's price as the dialog shows it.
QString TextoValorItem(const plat::Decimal& valor);

// The selling screens that compose split items, and the rules each one reads from the terminal's
// settings (CONF/CONFIGURACAO.XML).
enum class Origem { Balcao, Mesa, Comanda, Delivery };
struct Regras {
    bool b_item_maior_valor = false;
    bool b_70pc_categoria_diferente = false;
};
Regras RegrasDaOrigem(Origem origem);

}  // namespace fracionado
