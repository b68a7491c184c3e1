#pragma once
// Whether a window fits a screen: its minimum size within the screen, a caption bar wide enough for
// its title and, at its size on that screen, no button or grid column whose caption is cut.
#include <QSize>
#include <QStringList>

class QWidget;

namespace testsupport {

// The screens every window must fit.
inline const QSize Tela1366(1366, 768);
inline const QSize Tela1024(1024, 768);

// What does not fit (empty when all of it does). The window is shown offscreen and left shown.
QStringList NaoCabe(QWidget* janela, QSize tela);

}  // namespace testsupport
