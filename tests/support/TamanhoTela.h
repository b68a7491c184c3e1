#pragma once
// Whether a window fits a screen: its minimum size within the screen, a caption bar wide enough for
// its title and, at its size on that screen, no button or grid column whose caption is cut; whether
// its frame fits above the task bar, its fields show their whole text and a grid shows its rows.
#include <QSize>
#include <QStringList>

class QTableView;
class QWidget;

namespace testsupport {

// The screens every window must fit.
inline const QSize Tela1366(1366, 768);
inline const QSize Tela1024(1024, 768);

// What the desktop takes of a screen besides the window itself: the task bar below, and the window
// manager's caption bar and borders around the window (the offscreen platform draws none of them).
inline constexpr int AlturaBarraTarefas = 40;
inline constexpr int AlturaBarraTitulo = 32;
inline constexpr int LarguraBorda = 4;

// What does not fit (empty when all of it does). The window is shown offscreen and left shown. A
// window of fixed size must also hold what its layout needs, or its lower or right edge is cut.
QStringList NaoCabe(QWidget* janela, QSize tela);
// The same, but for the lookup buttons "..." that stand narrow beside their edits on purpose.
QStringList NaoCabeSalvoBuscas(QWidget* janela, QSize tela);

// Whether the window, with its caption bar and borders, fits the screen above the task bar at the
// size it opens with (empty when it does). The window is shown offscreen and left shown.
QStringList MolduraNaoCabe(QWidget* janela, QSize tela);

// The labels and line edits among `campos` whose text is cut at their present size: a line wider than
// the field, or more lines (word wrapped at the field's width) than its height shows.
QStringList TextosCortados(const QList<QWidget*>& campos);

// How many whole rows the grid shows at its present size.
int LinhasVisiveis(const QTableView* grade);

}  // namespace testsupport
