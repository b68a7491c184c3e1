#pragma once
// The actions on the lines of a table or tab sale — quantity, discount, cancellation, transfer, notes
// and add-ons of entered lines, and the entry of split items — shared by the map's item pane and the
// item-entry window. The editing itself is the item-actions dialog's and the split-item composer's;
// here is who may act, in which mode the dialogs work and what comes back to a waiter's working list of
// unsent lines.
#include "ItemFracionado.h"
#include "frmLancamentosProdutos.h"

#include <QList>
#include <QString>

class QWidget;
class TfrmControleMesa;
struct TItemVendaAcao;
struct TOpcionalVendaItem;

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

// Add-ons confirmed in the dialog: they replace the pending add-ons, and the add-on lines under the
// items follow them; the note lines stay.
void CopiarOpcionais(QList<lancamento::TOpcionalLanc>& pendentes, QList<lancamento::TObsOpcionalLanc>& obs,
                     const QList<TOpcionalVendaItem>& dialogo);
// The pending add-ons as the dialog takes them.
QList<TOpcionalVendaItem> OpcionaisParaDialogo(const QList<lancamento::TOpcionalLanc>& pendentes);

// Notes confirmed in the dialog, onto the working lines of the same numbers; the note line under each
// follows: "Obs: " + the note, or none for a blank note.
void CopiarObservacoes(QList<lancamento::TItemLancamento>& lista, QList<lancamento::TObsOpcionalLanc>& obs,
                       const QList<TItemVendaAcao>& dialogo, int emp, int id_venda);

// The lines a split item's parts become, in the parts' order: the part's fraction as quantity and
// quantity to print, its unit price and charge, note, printer and size, discount 0 unless a promotion
// of the sale type runs for the part's category or product.
QList<lancamento::TNovoItem> LinhasDoFracionado(const QList<TItemFracionado>& partes, const QString& tipo_venda, int emp,
                                                int id_venda, int id_garcom, const QString& computador);
// Appends the parts to a working list with provisional numbers after `base` and the split number
// `grupo` (the send gives the stored ones), with their note lines.
void AcrescentarFracionado(QList<lancamento::TItemLancamento>& lista, QList<lancamento::TObsOpcionalLanc>& obs,
                           const QList<lancamento::TNovoItem>& linhas, const QList<TItemFracionado>& partes, int base,
                           int grupo, const QString& nome_garcom);
// The provisional base and split number of a split item on a working list: after the list's largest,
// cancelled lines included.
int MaiorFracionado(const QList<lancamento::TItemLancamento>& lista);

enum class TAcao { Quantidade, Desconto, Cancelamento, Transferencia, Observacao, Opcionais, Fracionado };

// The right each action asks through the supervisor prompt; cancellation asks only when the key of the
// sale type is on; notes, add-ons and split items ask none (empty).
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
