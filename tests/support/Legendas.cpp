#include "Legendas.h"

#include <QGroupBox>
#include <QLabel>
#include <QWidget>

namespace testsupport {

QString GrupoELegenda(const QWidget* janela, const QString& nome)
{
    const auto* campo = janela->findChild<QWidget*>(nome);
    if (!campo)
        return QStringLiteral("ausente");
    QString legenda;
    for (const QLabel* l : janela->findChildren<QLabel*>())
        if (l->buddy() == campo)
            legenda = l->text();
    QString grupo;
    for (const QWidget* w = campo->parentWidget(); w && w != janela; w = w->parentWidget())
        if (const auto* g = qobject_cast<const QGroupBox*>(w)) {
            grupo = g->title();
            break;
        }
    return grupo + QStringLiteral(" / ") + legenda;
}

}  // namespace testsupport
