/*
 * Finds a field by object name and joins the title of its nearest group box with the text of the
 * label that has it as buddy. The list check calls this for each pair and keeps the mismatches.
 */
#include "Legendas.h"

#include <QGroupBox>
#include <QLabel>
#include <QStringList>
#include <QWidget>

namespace testsupport {

QString GrupoELegenda(const QWidget* janela, const QString& nome)
{
    const auto* campo = janela->findChild<QWidget*>(nome);
    if (!campo)
        return QStringLiteral("ausente");
    QString legenda;
    // The loop does not stop at a match, so with several labels on one field the last one found
    // wins.
    for (const QLabel* l : janela->findChildren<QLabel*>())
        if (l->buddy() == campo)
            legenda = l->text();
    QString grupo;
    // Climbing from the parent makes the innermost group win; the window itself is never taken as
    // the group.
    for (const QWidget* w = campo->parentWidget(); w && w != janela; w = w->parentWidget())
        if (const auto* g = qobject_cast<const QGroupBox*>(w)) {
            grupo = g->title();
            break;
        }
    return grupo + QStringLiteral(" / ") + legenda;
}

std::string LegendasDiferentes(const QWidget* janela, std::initializer_list<std::pair<const char*, const char*>> esperados)
{
    QStringList r;
    for (const auto& [nome, esperado] : esperados) {
        const QString visto = GrupoELegenda(janela, QString::fromLatin1(nome));
        if (visto != QString::fromUtf8(esperado))
            r << QStringLiteral("%1: \"%2\", esperado \"%3\"").arg(QString::fromLatin1(nome), visto, QString::fromUtf8(esperado));
    }
    return r.join(QLatin1Char('\n')).toStdString();
}

}  // namespace testsupport
