#pragma once
// Moving a table sale to a free table, joining open sales into one, and moving chosen lines from one
// open sale to another. Each is one transaction on the connection given, with nothing asked inside it:
// the dialogs ask first and tell the outcome after the commit.
//
// Locks, in this order, so that none of them deadlocks with the others or with the item screens: the
// company's kitchen-dispatch lock (join and transfer: no dispatch run claims lines while they move),
// the sale rows in ascending key, then for a move the company's sale-key lock of the opening (a table
// opened meanwhile is seen), and the lines. Every condition the dialog saw when it listed is checked
// again under these locks; a failed check leaves everything as it was.
#include <Decimal.h>

#include <QList>
#include <QString>

namespace plat {
class Conexao;
}

enum class TResultadoMesa {
    Feito,
    VendaAlterada,           // a sale is no longer as listed (closed, moved, another type)
    DestinoIndisponivel,     // the destination table was opened or reserved meanwhile
    ItensEmImpressao,        // a line to move is claimed by a kitchen-order run right now
    AntecipadoInsuficiente,  // the lines that stay would not cover the advance payments
    DocumentoPendente,       // a sale to join into another has a fiscal document pending
};

QString MensagemVendaAlterada();       // "A situação desta venda foi alterada em outro terminal!"
QString MensagemDestinoIndisponivel(); // "A mesa de destino não está mais disponível!"
QString MensagemItensEmImpressao();    // "Há itens sendo impressos na produção. Tente novamente em instantes."
QString MensagemDocumentoPendente();   // "Uma das vendas a juntar tem um documento fiscal pendente: ..."
// The transfer's refusal for the advance payments received (valor: their total).
QString MensagemAntecipadoInsuficiente(const plat::Decimal& valor);

// The free tables of a move: the company's tables of status 4 with no open or pre-closed table sale
// (a reserved table is not free), other than the table numbered nro_mesa_origem. Columns mes_001,
// mes_003, descricao ("number name", trimmed), ordered by number.
QString SqlMesasLivres();

// Moves the table sale id_venda, still open (8) or pre-closed (21) on table id_mesa_origem, to the
// free table id_mesa_destino.
TResultadoMesa MoverVendaMesa(plat::Conexao& c, int empresa, int id_venda, int id_mesa_origem, int id_mesa_destino);

// Joins the sales `vendas` (in this order) into id_venda_principal: every one of them and the main
// sale must still be open (8) and of type tipo_venda. Their live lines are copied after the main
// sale's last line (split groups renumbered after its highest group) with their add-ons, written by
// `terminal`; their advance payments and the cash items of those move to the main sale; then their
// lines, add-ons and rows are deleted and the main sale's total is recomputed.
TResultadoMesa JuntarVendas(plat::Conexao& c, int empresa, int id_venda_principal, const QString& tipo_venda,
                            const QList<int>& vendas, const QString& terminal);

// The tab desk's join of the tabs' sales `vendas` (in this order) into the tab sale
// id_venda_principal: every one of them must still be a tab, open (8) or pre-closed (21). Every line is
// copied as it is stored, cancelled ones included, with its printing and preparation state, unpaid,
// numbered after the main sale's last line (split groups after its highest group), with its add-ons,
// written by `terminal`; the advance payments and their cash items move, the sources are deleted and
// the main sale's total is recomputed.
TResultadoMesa JuntarComandas(plat::Conexao& c, int empresa, int id_venda_principal, const QList<int>& vendas,
                              const QString& terminal);

// Moves the lines `itens` (numbers; with every other part of their split items, in line order) of the open sale id_origem to the open sale
// id_destino, copied from the stored rows with their add-ons and written by `terminal`; split groups
// get new numbers after the destination's highest. Every line must still be live. The lines that stay
// must cover the origin's active advance payments (their total in valor_antecipado). Both totals are
// recomputed.
TResultadoMesa TransferirItens(plat::Conexao& c, int empresa, int id_origem, int id_destino, const QList<int>& itens,
                               const QString& terminal, plat::Decimal& valor_antecipado);
