#pragma once
// Stock posting: every stock movement of products and ingredients, the balances per stock sector,
// the breakdown of composite products into their ingredients, and the cost and margin figures of
// products. Everything runs for the logged-in company (Projeto.iEmp).
//
// Each posting is one transaction, joined with the caller's when one is open on the connection: a
// failure anywhere (in the breakdown too) leaves nothing of the posting, nor of the caller's work in
// that transaction.
#include <Decimal.h>

#include <QDateTime>
#include <QList>
#include <QString>

namespace plat {
class Conexao;
}

// Records one stock movement.
//  idItem          product (materiais.mat_001) or ingredient (composicao.id_composicao)
//  tipoMovimento   "E" entry; any other text (upper-cased first) is an exit, recorded as "S"
//  observacao      the movement's note
//  quantidade      positive, recorded as given
//  idUsuario       0 takes the logged-in user
//  idVenda, idVendaItem, idFornecedor   0 or less records none
//  tipoItem        "M" product; any other text (callers pass "C") ingredient
//  desmembrar      a product also posts its ingredients, each in its own sector
//  valorCusto      unit cost, 0 for none; valorVenda sale price, 0 for none
//  data            the movement's moment; a null one (or day 1 of the day-count scale, 31/12/1899)
//                  means now, by the database server's clock
//  atualizarValorVenda  stores valorVenda as the product's sale price
//  idSetor         stock sector, 0 or less means sector 1; idSetorDestino the same, recorded only
// On the main connection unless another is given.
void MovimentarEstoque(int idItem, const QString& tipoMovimento, const QString& observacao,
                       const plat::Decimal& quantidade, int idUsuario, int idVenda, int idVendaItem,
                       const QString& tipoItem, bool desmembrar, int idFornecedor, const plat::Decimal& valorCusto,
                       const plat::Decimal& valorVenda, const QDateTime& data, bool atualizarValorVenda, int idSetor,
                       int idSetorDestino, plat::Conexao* conexao = nullptr);

// One line of a sale leaving stock: a product (materiais.mat_001) and the sale line it left with.
struct SaidaEstoqueVenda {
    int idMaterial = 0;
    int idVendaItem = 0;      // 0 or less records none
    int idSetor = 0;          // 0 or less means sector 1
    plat::Decimal quantidade;
    plat::Decimal valorVenda;
};

// The stock exits of a sale's lines, each product broken into its ingredients: for every line the
// rows that MovimentarEstoque(idMaterial, "S", observacao, quantidade, idUsuario, idVenda, idVendaItem,
// "M", true, 0, 0, valorVenda, data, false, idSetor, 0) writes, the lines in the order given. The
// statements do not grow with the lines. The rows are locked kind by kind, each kind in key order:
// the products, their stock balances, then the ingredients' balances. One transaction, joined with
// the caller's. Nothing is written for an empty list.
void MovimentarEstoqueVenda(const QList<SaidaEstoqueVenda>& saidas, const QString& observacao, int idUsuario,
                            int idVenda, const QDateTime& data, plat::Conexao* conexao = nullptr);

// One line of an invoice entering stock: a product (materiais.mat_001) when tipoItem is "M", else an
// ingredient (composicao.id_composicao).
struct EntradaEstoqueNota {
    int idItem = 0;
    QString tipoItem;
    QString observacao;
    plat::Decimal quantidade;
    int idFornecedor = 0;     // 0 or less records none
    plat::Decimal valorCusto;
    plat::Decimal valorVenda;
};

// The stock entries of an invoice's lines into sector 1, prices updated: for every line the rows
// that MovimentarEstoque(idItem, "E", observacao, quantidade, idUsuario, 0, 0, tipoItem, false,
// idFornecedor, valorCusto, valorVenda, data, true, 1, 0) writes, the lines in the order given, so
// that a product or an ingredient met twice ends with its last line's price, cost and margin. The
// statements do not grow with the lines, but for an ingredient's line when the company has its
// products' costs follow their ingredients': such a line is posted by MovimentarEstoque itself, in
// its place among the others. The products' rows are locked in key order before they change. One
// transaction, joined with the caller's. Nothing is written for an empty list.
void MovimentarEstoqueEntradas(const QList<EntradaEstoqueNota>& entradas, int idUsuario, const QDateTime& data,
                               plat::Conexao* conexao = nullptr);

// The product's margin (mat_018) from its sale price and its costs (unit cost + cost of the
// ingredients): (price / total cost - 1) x 100. Nothing changes when the product is missing or the
// price or the total cost is not above 0.
void AtualizarMargemProduto(int idMaterial, plat::Conexao* conexao = nullptr);

// The cost of a product's ingredients: the sum of each ingredient's unit cost x its quantity per unit
// of the product; 0 for a product without ingredients.
plat::Decimal CustoComposicaoProduto(int idMaterial, plat::Conexao* conexao = nullptr);

// For every product that uses the ingredient: its ingredients' cost (mat_006) and its margin again.
// A product whose price or total cost is not above 0 is left as it is.
void AtualizarCustoComposicaoProdutos(int idComposicao, plat::Conexao* conexao = nullptr);
