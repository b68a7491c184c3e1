#pragma once
// Money on a screen is written the Brazilian way ("5,00", "-194,50", "1.234,56"): a value with a
// decimal point and two places ("5.00", "-194.50") is a value that reached the screen in its machine
// form.
#include <QStringList>

class QWidget;

namespace testsupport {

// Every text of the window's labels, edits, buttons and item views (each cell as shown) that holds a
// number written with a decimal point and two places, named after the widget that shows it.
QStringList DinheiroComPonto(const QWidget* janela);

}  // namespace testsupport
