#pragma once
// The actions on lines already entered in a table or tab sale — quantity, discount, cancellation and
// transfer — shared by the map's item pane and the item-entry window. The editing itself is the
// item-actions dialog's; here is who may act, in which mode the dialog works and what comes back to a
// waiter's working list of unsent lines.
#include "frmLancamentosProdutos.h"

#include <QList>
#include <QString>

class QWidget;
class TfrmControleMesa;
struct TItemVendaAcao;

namespace acoesitens {

// The working list's active lines as the item-actions dialog edits them.
QList<TItemVendaAcao> ParaDialogo(const QList<lancamento::TItemLancamento>& itens, int emp, int id_venda,
                                  const QString& tipo_venda);

// A quantity (quantidade) or discount confirmed in the dialog, copied back onto the working lines of the
// same numbers that it changed: discount, its percentage, total and this computer; a new quantity owes
// the kitchen only what it added.
void CopiarValores(QList<lancamento::TItemLancamento>& lista, const QList<TItemVendaAcao>& dialogo, bool quantidade,
                   const QString& computador);

// A cancellation confirmed in the dialog: the line (or every part of the split item) takes status 2 and
// the reason typed; it is written so when the order is sent.
void CopiarCancelamento(QList<lancamento::TItemLancamento>& lista, const QList<TItemVendaAcao>& dialogo,
                        int item_exclusao, bool fracionado);

enum class TAcao { Quantidade, Desconto, Cancelamento, Transferencia };

// The right each action asks through the supervisor prompt; cancellation asks only when `exigeSenha`.
QString DireitoDaAcao(TAcao acao);

// What the item-entry window does after an action.
enum class TFim { Encerrar, Ficar };

// Runs an action on the map's current sale. With `janela` the item-entry window's own working list is
// the one the action works on; without it, the map's.
TFim ExecutarAcao(TfrmControleMesa& mapa, TfrmLancamentosProdutos* janela, TAcao acao);

// Connects the item actions of the map (shortcuts, the item pane's buttons and pop-up menu, the
// time-of-entry column) and of an item-entry window.
void LigarMapa(TfrmControleMesa& mapa);
void LigarJanela(TfrmControleMesa& mapa, TfrmLancamentosProdutos& janela);

}  // namespace acoesitens
