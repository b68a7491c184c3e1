/*
 * Brings a window of the program back to the front, and does nothing when none is active and no
 * top-level one is visible.
 */
#include "EntradaTela.h"

#include <QApplication>
#include <QWidget>

namespace plat {

void EntradaTela::restaurarFoco()
{
    QWidget* janela = QApplication::activeWindow();
    if (!janela) {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible()) {
                janela = w;
                break;
            }
    }
    if (!janela)
        return;
    janela->raise();
    janela->activateWindow();
}

}  // namespace plat
