/*
 * Types into a widget by sending it key events, as an on-screen keypad would need. EnviarTexto
 * turns each character into a key code and a text and passes them to EnviarTecla, which sends the
 * press and the release. Without an explicit target, the widget with the focus receives them.
 */
#include "Teclado.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

namespace plat {

QWidget* AlvoTeclado(QWidget* alvo)
{
    return alvo ? alvo : QApplication::focusWidget();
}

bool EnviarTecla(int tecla, const QString& texto, QWidget* alvo)
{
    // The target is looked up once per key, so the release goes to the same widget even if the
    // press moved the focus.
    QWidget* w = AlvoTeclado(alvo);
    if (!w)
        return false;
    // Synchronous, so the caller sees the edit's new state as soon as the call returns.
    QKeyEvent press(QEvent::KeyPress, tecla, Qt::NoModifier, texto);
    QCoreApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, tecla, Qt::NoModifier, texto);
    QCoreApplication::sendEvent(w, &release);
    return true;
}

static int TeclaDoCaractere(QChar c)
{
    switch (c.unicode()) {
    case '\b': return Qt::Key_Backspace;
    case '\r':
    case '\n': return Qt::Key_Return;
    case '\t': return Qt::Key_Tab;
    case ' ': return Qt::Key_Space;
    default: break;
    }
    // Qt's codes for printable ASCII keys equal the uppercase character, so 'a' gives 0x41, which
    // is Qt::Key_A. The case typed survives in the event's text.
    const QChar maiuscula = c.toUpper();
    if (maiuscula.unicode() < 0x80 && (maiuscula.isLetterOrNumber() || maiuscula.isPunct() || maiuscula.isSymbol()))
        return maiuscula.unicode();
    return Qt::Key_unknown;  // the text carries it (ç, accented letters)
}

bool EnviarTexto(const QString& texto, QWidget* alvo)
{
    if (!AlvoTeclado(alvo))
        return false;
    for (const QChar c : texto) {
        const int tecla = TeclaDoCaractere(c);
        QString t;
        if (tecla == Qt::Key_Backspace)
            t = QStringLiteral("\b");
        else if (tecla == Qt::Key_Return)
            t = QStringLiteral("\r");
        else if (tecla == Qt::Key_Tab)
            t = QStringLiteral("\t");
        else
            t = QString(c);
        // The focus may move on Enter or Tab: every key goes to whoever has it then.
        if (!EnviarTecla(tecla, t, alvo))
            return false;
    }
    return true;
}

// Empties the field directly, without key events. False means there was no target or it is of
// another kind, such as a combo box that is not editable.
bool LimparCampo(QWidget* alvo)
{
    QWidget* w = AlvoTeclado(alvo);
    if (auto* e = qobject_cast<QLineEdit*>(w)) {
        e->clear();
        return true;
    }
    if (auto* e = qobject_cast<QPlainTextEdit*>(w)) {
        e->clear();
        return true;
    }
    if (auto* e = qobject_cast<QTextEdit*>(w)) {
        e->clear();
        return true;
    }
    if (auto* e = qobject_cast<QAbstractSpinBox*>(w)) {
        e->clear();
        return true;
    }
    if (auto* c = qobject_cast<QComboBox*>(w); c && c->isEditable()) {
        c->clearEditText();
        return true;
    }
    return false;
}

}  // namespace plat
