#include "Modal.h"

#include <Abortar.h>

#include <QHash>
#include <QScreen>

#include <algorithm>

namespace plat {

namespace {
QHash<QString, ManipuladorModal>& manipuladores()
{
    static QHash<QString, ManipuladorModal> m;
    return m;
}
std::function<void(const QString&)> g_inesperado;
}  // namespace

TDialogo::TDialogo(QWidget* parent) : QDialog(parent) {}

void TDialogo::Confirmar()
{
    Tag = 1;
    accept();
}

void TDialogo::Cancelar()
{
    reject();
}

void TDialogo::executarFormShow()
{
    if (m_formShowExecutado)
        return;
    m_formShowExecutado = true;
    ExecutarComando([this] { FormShow(); });
}

void TDialogo::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    executarFormShow();
    // Qt placed the dialog for the size it had before FormShow; a FormShow that widens it (a keypad
    // beside the fields) would push its side off a small screen.
    if (isWindow())
        if (const QScreen* tela = screen())
            move(PosicaoDentroDaArea(frameGeometry(), tela->availableGeometry()));
}

QPoint PosicaoDentroDaArea(const QRect& janela, const QRect& area)
{
    int x = janela.x();
    int y = janela.y();
    if (x + janela.width() > area.x() + area.width())
        x = area.x() + area.width() - janela.width();
    if (y + janela.height() > area.y() + area.height())
        y = area.y() + area.height() - janela.height();
    // A window larger than the area keeps its top-left corner (its title bar and first fields) inside.
    return QPoint(std::max(x, area.x()), std::max(y, area.y()));
}

int ExecModal(QDialog* dialogo)
{
    // Walk up the class chain so a handler for a base dialog also serves its heirs.
    for (const QMetaObject* mo = dialogo->metaObject(); mo; mo = mo->superClass()) {
        auto it = manipuladores().constFind(QString::fromLatin1(mo->className()));
        if (it != manipuladores().constEnd()) {
            auto manipulador = it.value();  // a copy: the handler may register others
            dialogo->setResult(QDialog::Rejected);
            if (auto* d = qobject_cast<TDialogo*>(dialogo))
                d->executarFormShow();
            return manipulador(dialogo);
        }
        if (QString::fromLatin1(mo->className()) == QLatin1String("QDialog"))
            break;
    }
    if (g_inesperado) {
        g_inesperado(QString::fromLatin1(dialogo->metaObject()->className()));
        return QDialog::Rejected;
    }
    return dialogo->exec();
}

void RegistrarManipuladorModal(const QString& classe, ManipuladorModal m)
{
    manipuladores().insert(classe, std::move(m));
}

void LimparManipuladoresModais()
{
    manipuladores().clear();
}

void DefinirModoEstrito(std::function<void(const QString&)> aoDialogoInesperado)
{
    g_inesperado = std::move(aoDialogoInesperado);
}

}  // namespace plat
