#pragma once
// The manual stock movement on the database: the pending rows of the movement screen, their posting
// as one batch, and the link between cost, sale price and margin while a row is typed.
#include <Decimal.h>
#include <Sql.h>

#include <QDateTime>
#include <QList>
#include <QString>

namespace estoque {

inline const QString kTipoProduto = QStringLiteral("PRODUTO");
inline const QString kTipoMateriaPrima = QStringLiteral("MATÉRIA PRIMA");

// One row to post.
struct TItemMovimento {
    QString TipoItem;       // kTipoProduto or kTipoMateriaPrima
    int id_produto = 0;     // mat_001 or id_composicao; the row is posted when above 0
    qint64 id_material = 0; // the code as typed, taken as a number (0 when it is not one)
    QString Nome_Produto;
    int id_fornecedor = 0;
    int id_setor = 0;
    QDateTime data;
    plat::Decimal quantidade;
    plat::Decimal valor_custo;
    plat::Decimal valor_venda;
    plat::Decimal Valor_Total;  // quantidade × valor_custo
    QString observacao;
};

// quantidade × custo, to the cent.
plat::Decimal ValorTotalItem(const plat::Decimal& quantidade, const plat::Decimal& custo);

// What a posted batch leaves for the payables: the total of the rows of positive cost and the
// supplier of the last row posted.
struct TResultadoMovimento {
    plat::Decimal total;
    int id_fornecedor = 0;
    int postados = 0;
};

// Posts the rows in list order, each through MovimentarEstoque (entry "E" or exit "S" for all, the
// row's sector, its date, price and cost, the price update on, its supplier, the ingredients too when
// `desmembrar`), in one transaction: any failure leaves nothing posted.
TResultadoMovimento PostarMovimentos(plat::Conexao& c, const QList<TItemMovimento>& itens,
                                     const QString& tipoMovimento, bool desmembrar, int idUsuario);

// The cost, price and margin fields of the row being typed.
struct TValoresItem {
    plat::Decimal custo;
    plat::Decimal venda;
    plat::Decimal margem;
};
// The field changed: 'C' cost, 'P' price, 'M' margin. Cost changed (not 0): with a margin the price
// follows, price = cost + cost × margin ÷ 100; without one the margin follows the price. Price
// changed (cost not 0): margin = (price − cost) ÷ cost × 100. Margin changed: the price follows.
// Prices to the cent, margins to two decimals.
TValoresItem RecalcularValores(char campo, TValoresItem v);

}  // namespace estoque
