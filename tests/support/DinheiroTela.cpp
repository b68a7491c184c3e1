/*
 * Gathers one line for every widget text or model cell that matches a single number pattern.
 * Labels, edits and buttons go through a small lambda, while item views hand their model to a
 * recursive walk over the display text. Both paths append to the same list, and the window's own
 * text is not looked at, just its descendants'.
 */
#include "DinheiroTela.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QWidget>

namespace testsupport {

namespace {

// "5.00", "-194.50", but neither "1.234,56" nor "1.234" nor "127.0.0.1".
bool ComPonto(const QString& texto)
{
    // The lookarounds refuse a digit, point or comma on either side: in "1.234", "1.23" is
    // followed by "4" and fails. A number inside a longer text still matches.
    static const QRegularExpression numero(QStringLiteral("(?<![\\d.,])-?\\d+\\.\\d{2}(?![\\d.,])"));
    return numero.match(texto).hasMatch();
}

QString Nome(const QWidget* w)
{
    return w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
}

void Celulas(const QAbstractItemModel* m, const QModelIndex& pai, const QString& nome, QStringList& r)
{
    for (int l = 0; l < m->rowCount(pai); ++l)
        for (int c = 0; c < m->columnCount(pai); ++c) {
            const QModelIndex i = m->index(l, c, pai);
            const QString texto = m->data(i, Qt::DisplayRole).toString();
            if (ComPonto(texto))
                r << QStringLiteral("%1[%2,%3]: %4").arg(nome).arg(l).arg(c).arg(texto);
            // By Qt's convention children hang from column 0, so each subtree is walked once.
            if (c == 0 && m->hasChildren(i))
                Celulas(m, i, nome, r);
        }
}

}  // namespace

QStringList DinheiroComPonto(const QWidget* janela)
{
    QStringList r;
    const auto ver = [&r](const QWidget* w, const QString& texto) {
        if (ComPonto(texto))
            r << Nome(w) + QStringLiteral(": ") + texto;
    };
    for (const QLabel* l : janela->findChildren<QLabel*>())
        ver(l, l->text());
    for (const QLineEdit* e : janela->findChildren<QLineEdit*>())
        ver(e, e->text());
    for (const QAbstractButton* b : janela->findChildren<QAbstractButton*>())
        ver(b, b->text());
    // A header view is an item view too and shares its table's model; without the skip the cells
    // would be reported twice.
    for (const QAbstractItemView* v : janela->findChildren<QAbstractItemView*>())
        if (v->model() && !qobject_cast<const QHeaderView*>(v))
            Celulas(v->model(), QModelIndex(), Nome(v), r);
    return r;
}

}  // namespace testsupport
