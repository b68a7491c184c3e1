#pragma once
// The waiter a sale's new item gets by default, which the product lookup and the waiter
// identification of the item-entry window share.

namespace garcom {

// The default waiter of a new item of the sale: the waiter of its highest-numbered item, else the
// active waiter with the lowest id; 0 when there is none.
int GarcomPadraoVenda(int emp, int id_venda);

}  // namespace garcom
