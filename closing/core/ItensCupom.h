#pragma once
// The item datasets of a receipt, made from the sale's lines as the closing reads them once
// (venda::LerItens): the whole items, the parts of split items, and the add-on lines of each, linked
// to their item by its number (nro_item ~ id_vendaitem). Two layouts: the closing screens' receipts
// (equal items grouped when asked, a delivery's notes) and the receipt engine's (every item alone, its
// note a line before its add-ons). Both the POS text and the graphic receipt read them.
#include "CupomNaoFiscal.h"
#include "ItensVenda.h"

#include <Decimal.h>

#include <QDateTime>
#include <QList>

namespace fechamento {

// A line's share of the 10 % service charge as the item list and the item datasets carry it while the
// charge is on: the line's total × 0.1, not rounded (no amount is charged from it).
plat::Decimal TaxaDoItem(const plat::Decimal& valor_total, bool taxa);

struct TItensCupom {
    TConjuntoMemoria itens{QStringList()};
    TConjuntoMemoria fracionados{QStringList()};
    TConjuntoMemoria opcionais{QStringList()};
    TConjuntoMemoria opcionaisFracionados{QStringList()};
};

// The closing screens' layout. With `agrupar` the whole items without add-ons merge per product, size,
// price, note, status and discount, under minus the product's key, their moment the sale's opening
// (`abertura`), and come first; `taxa`: the items carry the service charge; `notas` (a delivery's):
// each whole item's note is an add-on line before its add-ons and a part's note follows its
// description. The add-ons of a split item are summed over its parts under its last part.
TItensCupom ItensCupomFechamento(const QList<venda::TItemVenda>& linhas, bool agrupar, bool taxa, bool notas,
                                 const QDateTime& abertura);

// The receipt engine's layout: every whole item alone, the parts by split group; every note an add-on
// line before the add-ons of its item or part (ord 0; an add-on is ord 1); a split item's add-ons
// summed over its parts under its last part.
TItensCupom ItensCupomVenda(const QList<venda::TItemVenda>& linhas, bool taxa, int emp, int id_venda);

}  // namespace fechamento
