#include "TamanhoTela.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLayout>
#include <QWidget>

namespace testsupport {

QStringList NaoCabe(QWidget* janela, QSize tela)
{
    QStringList r;
    const auto tamanho = [](QSize s) { return QStringLiteral("%1x%2").arg(s.width()).arg(s.height()); };
    janela->show();
    QCoreApplication::processEvents();
    if (janela->layout())
        janela->layout()->activate();
    const QSize minimo = janela->minimumSize().expandedTo(janela->minimumSizeHint());
    // A layout's hint is only a floor when the window takes it as one (no fixed size of its own).
    const QSize exigido = janela->minimumSize() == janela->maximumSize() ? janela->minimumSize() : minimo;
    if (exigido.width() > tela.width() || exigido.height() > tela.height())
        r << QStringLiteral("%1: precisa de %2 numa tela de %3").arg(janela->objectName(), tamanho(exigido), tamanho(tela));
    // At the size it opens with, the caption bar holds the title beside its buttons.
    const QFontMetrics fm(QApplication::font("QMdiSubWindowTitleBar"));
    const int titulo = fm.horizontalAdvance(janela->windowTitle()) + 4 * fm.height() + 16;
    if (!janela->windowTitle().isEmpty() && !(janela->windowFlags() & Qt::FramelessWindowHint) && janela->width() < titulo)
        r << QStringLiteral("%1: título \"%2\" em %3 pixels").arg(janela->objectName(), janela->windowTitle()).arg(janela->width());
    // A fixed window is seen at its size; one that resizes, filling that screen.
    const bool fixa = janela->minimumSize() == janela->maximumSize();
    janela->resize(fixa ? janela->size() : tela.expandedTo(minimo));
    QCoreApplication::processEvents();
    if (janela->layout())
        janela->layout()->activate();
    for (QAbstractButton* b : janela->findChildren<QAbstractButton*>()) {
        if (!b->isVisibleTo(janela) || b->text().isEmpty())
            continue;
        if (b->width() < b->sizeHint().width() - 2)
            r << QStringLiteral("%1: botão \"%2\" com %3 de %4 pixels")
                     .arg(janela->objectName(), b->text())
                     .arg(b->width())
                     .arg(b->sizeHint().width());
    }
    for (QHeaderView* h : janela->findChildren<QHeaderView*>()) {
        if (h->orientation() != Qt::Horizontal || !h->isVisibleTo(janela))
            continue;
        for (int i = 0; i < h->count(); ++i) {
            const QString legenda = h->model() ? h->model()->headerData(i, Qt::Horizontal).toString() : QString();
            if (h->isSectionHidden(i) || legenda.isEmpty())
                continue;
            const int precisa = h->fontMetrics().horizontalAdvance(legenda) + 8;
            if (h->sectionSize(i) < precisa)
                r << QStringLiteral("%1: coluna \"%2\" com %3 de %4 pixels")
                         .arg(janela->objectName(), legenda)
                         .arg(h->sectionSize(i))
                         .arg(precisa);
        }
    }
    return r;
}

}  // namespace testsupport
