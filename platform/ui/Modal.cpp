#include "Modal.h"

#include <Abortar.h>

#include <QHash>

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
