#pragma once
// A sale's lines: the one read that the closing and its receipts make of them, and the one insert
// through which every writer adds a line (the counter, the PDV and its budgets, the touch posting, the
// item entry, the delivery editor, the split items, the joins and transfers). A writer keeps its own
// transaction, its own lock of the sale and its own way of numbering; the insert only writes what it
// is given, so no two writers can disagree on what a new line looks like.
#include <Decimal.h>

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

namespace plat {
class Conexao;
}

namespace venda {

// An add-on of a line, at the add-on's own price (none when the add-on has no price).
struct TOpcionalItem {
    int id_opcional = 0;
    QString descricao;
    std::optional<plat::Decimal> valor;
};

// A line of the sale that is not cancelled (status outside 0 to 3) and whose product exists, as its
// closing and its receipts read it: the line as stored, the product's name, code and stock sector,
// the company's name of the line's size, and its add-ons in the order of their keys.
struct TItemVenda {
    int nro_item = 0;        // ite_001
    int id_material = 0;     // mat_001
    QString descricao;       // the product's name (mat_003); null when the product has none
    QString cod_produto;     // mat_004
    int id_setor = 0;        // the product's stock sector
    plat::Decimal qtdevenda;    // ite_002
    plat::Decimal vlrvenda;     // ite_003
    plat::Decimal valor_total;  // ite_005
    std::optional<plat::Decimal> desconto;  // as stored: none when the line never had one
    plat::Decimal acrescimo;                // none stored counts as 0
    QString observacao;      // ite_006, as stored
    QDateTime data_hora_lancamento;
    int situacao = 0;        // sit_001
    QString status;          // its text (fn_situacoes)
    QString tamanho;         // the size code, as stored
    std::optional<bool> b_venda_tamanho;
    // The company's name of the size: P, M, G, GG or E with its desc_tamanho_material column; null for
    // another code or a name the company never gave.
    QString nome_tamanho;
    std::optional<int> item_fracionado;  // the split group as stored (a whole item: none or 0)
    QList<TOpcionalItem> opcionais;

    bool fracionado() const { return item_fracionado.value_or(0) > 0; }
};

// The lines of the sale in line order, with their add-ons, in one query.
QList<TItemVenda> LerItens(int emp, int id_venda, plat::Conexao* conexao = nullptr);

// A new line as its writer gives it. What a writer leaves alone is written as the table would have it
// for a line nobody set that column of: empty, except the three marks printed, to print and paid ("N"),
// the status (4, live), the 70 % mark and the delivered mark (false) and the preparation mark (true).
struct TNovaLinha {
    int nro_item = 0;  // ite_001; 0 or less: the sale's next number (see InserirItensVenda)
    std::optional<int> id_material;
    std::optional<plat::Decimal> quantidade;            // ite_002
    std::optional<plat::Decimal> quantidade_impressao;  // still to print
    std::optional<plat::Decimal> valor_unit;            // ite_003
    std::optional<plat::Decimal> valor_total;           // ite_005
    std::optional<plat::Decimal> desconto;
    std::optional<plat::Decimal> acrescimo;
    std::optional<QString> observacao;  // ite_006, written as given (a note is cut by its writer)
    std::optional<int> id_garcom;       // gar_001
    std::optional<int> cod_impressora;  // ite_013
    std::optional<QString> impresso = QStringLiteral("N");     // ite_008
    std::optional<QString> a_imprimir = QStringLiteral("N");   // ite_011
    std::optional<QString> pago = QStringLiteral("N");         // ite_012
    std::optional<int> situacao = 4;                            // sit_001
    std::optional<QString> tamanho;
    std::optional<bool> b_venda_tamanho;
    std::optional<int> item_fracionado;
    std::optional<bool> b_70pc_valor_unit = false;
    std::optional<int> numero_pedido;
    std::optional<bool> b_entregue = false;
    std::optional<bool> b_producao = true;
    std::optional<QString> justificativa_cancelamento;
    std::optional<int> id_usuario_cancelamento;
    std::optional<QString> computador;  // ite_comp
    // The moment of the line: the one given; without one, the server's moment of the transaction when
    // `lancamento_agora`, else none.
    std::optional<QDateTime> data_hora_lancamento;
    bool lancamento_agora = true;
};

// A product's new line: its number, the product, the quantity (all of it still to print), the unit
// price and the total; the rest as TNovaLinha leaves it.
TNovaLinha LinhaDoProduto(int nro_item, int id_material, const plat::Decimal& quantidade,
                          const plat::Decimal& valor_unit, const plat::Decimal& valor_total);

// Inserts the lines into the sale in the order given, by one statement, and returns their numbers in
// that order. A line without a number takes the sale's largest number (cancelled lines count) plus its
// place among the unnumbered lines, read by the same statement: the caller holds the sale row (or
// whatever lock it numbers under) for that number to stay its own.
QList<int> InserirItensVenda(plat::Conexao& conexao, int emp, int id_venda, const QList<TNovaLinha>& linhas);

// One line; its number.
int InserirItemVenda(plat::Conexao& conexao, int emp, int id_venda, const TNovaLinha& linha);

}  // namespace venda
