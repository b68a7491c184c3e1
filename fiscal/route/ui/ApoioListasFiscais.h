#pragma once
// What the fiscal sales list and the reprint-and-cancel list share: the radio groups of their
// filters, the row a grid stands on, the red of a cancelled row, and the supervisor's confirmation
// with the justification before a cancellation.
#include <Decimal.h>

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

class QButtonGroup;
class QGroupBox;
class QStandardItem;
class QTableView;
class QWidget;

// The options in `colunas` columns, ids in their order, the first one chosen.
QButtonGroup* GrupoDeOpcoes(QWidget* pai, QGroupBox* caixa, const QStringList& opcoes, int colunas);
// The current row, the first when none is current; -1 when the grid has no rows.
int LinhaDaGrade(const QTableView* grade, int linhas);
// The main window's red background, legend included.
inline const QColor kCorCancelada(0xFF6464);
void PintarCancelada(const QList<QStandardItem*>& linha);
QString TextoValor(const plat::Decimal& valor);
// The right of the sale type, the supervisor's confirmation with it and the justification dialog.
// False when the type has no right (after the warning), or the supervisor or the justification was
// refused (silently).
bool AutorizarCancelamento(const QString& tipo_venda, int& usuario, QString& justificativa);
// The row's own refusals first, each as information with the list's text: the sale already
// cancelled, its register not open (situation other than 4); then AutorizarCancelamento. False when
// any of them refused.
struct TRecusasCancelamento {
    QString jaCancelada;
    QString caixaFechado;
};
bool ConferirCancelamento(const TRecusasCancelamento& textos, bool cancelada, int situacao_caixa, const QString& tipo_venda,
                          int& usuario, QString& justificativa);
