#pragma once
// The duplication of a product on the database, for the logged-in company: the new product copied
// column by column from the source, with the typed code, description and prices, the source's
// composition and an opening stock row in the source's sector, all in one transaction.
#include <Decimal.h>
#include <Sql.h>

#include <QString>
#include <QVariantMap>
#include <optional>

namespace produto {

// What the duplication form typed.
struct TDuplicacao {
    QString codigo;  // stored as typed
    QString descricao;
    plat::Decimal estoque;
    plat::Decimal custo;
    plat::Decimal venda;
    plat::Decimal prazo;
    plat::Decimal margem;
    plat::Decimal atacado;
    plat::Decimal rendimento;
};

// The description of the company's product whose code (mat_004) is exactly this one.
std::optional<QString> DescricaoProdutoComCodigo(plat::Conexao& c, const QString& codigo);
// "Este código já foi cadastrado para o produto: " + line break + the description.
QString MensagemCodigoDuplicado(const QString& descricao);

// A code taken by another product, found under the lock (after the rollback).
class ECodigoDuplicado : public plat::Erro {
public:
    explicit ECodigoDuplicado(const QString& descricao);
    QString descricao;
};

// Creates the copy of `origem` (its columns by name, as read into the register) and returns its id.
// The id is drawn under the company's key lock of materiais, and the code is checked again there
// (ECodigoDuplicado). Overwritten: id, creation time (the server's) and user, cost, price, margin,
// instalment price, description, code, wholesale price, yield, and mtp_001 1 when empty; the second
// code (mat_002, unique in the company) is left empty. Then the
// composition rows of the source (codigo_sistema too) and the stock row of the source's sector.
// Any failure writes nothing.
int DuplicarProduto(plat::Conexao& c, const QVariantMap& origem, const TDuplicacao& d);

// The rule of the duplication's prices. "V" (cost, margin or yield changed): price = cost + cost ×
// margin / 100 when both are above 0; "P" (price changed): margin = (price / cost − 1) × 100 when
// the cost is above 0. A cost of 0 makes the margin 0. Returns the new price and margin.
struct TPrecoMargem {
    plat::Decimal venda;
    plat::Decimal margem;
};
TPrecoMargem CalculoMargemDuplicacao(const QString& tipo, const plat::Decimal& custo, const plat::Decimal& venda,
                                     const plat::Decimal& margem);

}  // namespace produto
