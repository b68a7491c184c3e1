#pragma once
// The bands that both closing screens' graphic receipts print the same way: the customer's lines,
// whole items, split items between dashed lines with each item's add-ons indented below it, and the
// on-account instalments above the customer's signature.
#include <QString>

class TConjuntoDados;

namespace plat {
class TRelatorio;
}

namespace fechamento {

// The company's name and number, street, district and telephone in the title.
void AdicionarEmpresaCupom(plat::TRelatorio& r);

// The groups and the add-on sub-detail; the banner heads each split item.
void PrepararGruposItens(plat::TRelatorio& r, const QString& faixaFracionado);

// One record per item of the data set, with its add-ons; split items (partes) show their fraction
// as the quantity and make a group of their own.
void AdicionarItensCupom(plat::TRelatorio& r, TConjuntoDados& itens, TConjuntoDados& adicionais, bool partes);

// The customer's name, address and documents in the title, when the sale has a customer.
void AdicionarClienteCupom(plat::TRelatorio& r, TConjuntoDados& cliente);

// The instalments of an on-account sale and the line for the customer's signature, when it has any.
void AdicionarReceberCupom(plat::TRelatorio& r, TConjuntoDados& receber);

}  // namespace fechamento
