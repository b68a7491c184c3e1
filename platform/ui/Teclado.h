#pragma once
// On-screen keyboards: a touch key sends the key events a physical key would send, to the widget
// that has the focus, so every edit reacts to it exactly as to typing (validators, caret, selection,
// key handlers of the form).
#include <QString>

class QWidget;

namespace plat {

// The widget the keys go to: the one given, else the application's focused widget (null when none).
QWidget* AlvoTeclado(QWidget* alvo = nullptr);

// Sends the text key by key as typed characters. "\b" is Backspace, "\r" and "\n" are Enter,
// "\t" is Tab; any other character (letters with accents, "ç", ".", ";", ",", space) arrives as
// a key press carrying that text. Returns false when no widget takes the keys.
bool EnviarTexto(const QString& texto, QWidget* alvo = nullptr);

// Sends one key (a Qt::Key) with the text it carries (empty for keys such as Delete or arrows).
bool EnviarTecla(int tecla, const QString& texto = QString(), QWidget* alvo = nullptr);

// Empties the focused line edit, text edit or spin box; other widgets are left alone. Returns
// whether something was emptied.
bool LimparCampo(QWidget* alvo = nullptr);

}  // namespace plat
