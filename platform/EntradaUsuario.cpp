/*
 * Locks input with an event filter on the application object, which sees events before their
 * receivers do, and purges queued key events. Callers reach it through EntradaUsuario(), which
 * returns the installed implementation or a built-in one created on first use.
 */
#include "EntradaUsuario.h"

#include <QCoreApplication>
#include <QEvent>

namespace plat {

namespace {
IEntradaUsuario* g_instalada = nullptr;

bool ehEntrada(QEvent::Type t)
{
    switch (t) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::TabletMove:
    case QEvent::InputMethod:
    case QEvent::ContextMenu:
        return true;
    default:
        return false;
    }
}
}  // namespace

EntradaAplicacao::~EntradaAplicacao()
{
    // The built-in instance is a function static, destroyed at process exit, when the application
    // object may already be gone.
    if (m_bloqueado && QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
}

void EntradaAplicacao::bloquear(bool bloqueia)
{
    QCoreApplication* app = QCoreApplication::instance();
    // Locks do not nest: one bloquear(false) undoes however many bloquear(true) calls came before
    // it.
    if (!app || bloqueia == m_bloqueado)
        return;
    if (bloqueia)
        app->installEventFilter(this);
    else
        app->removeEventFilter(this);
    m_bloqueado = bloqueia;
}

void EntradaAplicacao::limparTeclado()
{
    if (!QCoreApplication::instance())
        return;
    // A null receiver removes the events posted to all objects, not just to one.
    QCoreApplication::removePostedEvents(nullptr, QEvent::KeyPress);
    QCoreApplication::removePostedEvents(nullptr, QEvent::KeyRelease);
}

bool EntradaAplicacao::eventFilter(QObject* objeto, QEvent* evento)
{
    // Returning true ends the event here; types outside the list, such as paint and timer events,
    // go on, so windows still redraw while locked.
    if (m_bloqueado && ehEntrada(evento->type()))
        return true;
    return QObject::eventFilter(objeto, evento);
}

IEntradaUsuario* DefinirEntradaUsuario(IEntradaUsuario* entrada)
{
    IEntradaUsuario* anterior = g_instalada;
    g_instalada = entrada;
    return anterior;
}

IEntradaUsuario& EntradaUsuario()
{
    if (g_instalada)
        return *g_instalada;
    static EntradaAplicacao padrao;
    return padrao;
}

}  // namespace plat
