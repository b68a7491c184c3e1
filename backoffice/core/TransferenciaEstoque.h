#pragma once
// The stock transfer between sectors on the database: the stock of a sector, the posting of a
// transfer (per item an exit from the origin naming the destination and an entry into the
// destination, all at one moment, in one transaction), its printout and the history of transfers.
#include <Decimal.h>
#include <Sql.h>

#include <QDateTime>
#include <QList>
#include <QString>

namespace transferencia {

// One item to move.
struct TItemTransferencia {
    QString codigo;  // mat_004 of a product, codigo_ref of an ingredient
    QString descricao;
    int id_estoque_origem = 0;
    int id_estoque_destino = 0;
    QString estoque_origem;
    QString estoque_destino;
    plat::Decimal qtd_estoque_transferido;
    plat::Decimal valor_total_produto;
    int id_produto = 0;      // mat_001 or id_composicao
    QString tipo_material;   // "M" or "C"
};

// What one item can move: more than 0 and at most 9999 (three decimals).
inline constexpr int kQuantidadeMaximaTransferencia = 9999;
bool QuantidadeTransferenciaValida(const plat::Decimal& quantidade);

// A row of a sector's stock.
struct TEstoqueSetor {
    int id_material = 0;
    QString descricao_material;
    QString codigo_material;
    plat::Decimal quantidade;
    plat::Decimal preco;
    int id_setor = 0;
    QString descricao_setor;
    QString tipo_material;
};

// The company's products (or active ingredients) with a stock row in the sector, by code; with a
// code, only the rows whose code equals it without regard to case.
QList<TEstoqueSetor> EstoqueSetor(plat::Conexao& c, bool ingredientes, int idSetor, const QString& codigo = {});

// The width of the cash-register printer: COLUNAS of CONF/IMP_CAIXA.xml, 48 when the file or the key
// is missing or 0.
int ColunasImpressoraCaixa();

// The printout for the items (origin and destination of the last one), at the width given. The
// sectors', the user's and the products' names print as written (TextoLivre), never as markup.
QString TextoTransferencia(const QList<TItemTransferencia>& itens, const QString& nomeUsuario,
                           const QDateTime& momento, int colunas);

// Posts every item: an exit "S" from the origin naming the destination, then an entry "E" into the
// destination, at `momento` and under the user, without note, supplier, price or cost. One
// transaction: a failure leaves every sector as it was. An item whose quantity is not valid stops it
// before anything is posted ("QUANTIDADE INVÁLIDA!").
void PostarTransferencia(plat::Conexao& c, const QList<TItemTransferencia>& itens, const QDateTime& momento,
                         int idUsuario);

// One confirmed transfer of the history.
struct TTransferencia {
    QDateTime data;
    QString origem;
    QString destino;
    QString usuario;
};
struct TItemHistorico {
    QString codigo;
    QString descricao;
    plat::Decimal quantidade;
    plat::Decimal valor_total;
};
// The transfers out of the sector on the day, products or ingredients, by moment. A transfer's exit
// is told from a plain exit by its entry into the destination at the same moment.
QList<TTransferencia> HistoricoTransferencias(plat::Conexao& c, bool ingredientes, int idSetorOrigem, const QDate& dia);
// The items of the transfer at that moment.
QList<TItemHistorico> ItensTransferencia(plat::Conexao& c, bool ingredientes, int idSetorOrigem,
                                         const QDateTime& data);

}  // namespace transferencia
