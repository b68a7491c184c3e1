/*
 * Measures widgets as laid out and returns a line of text for each thing that does not fit, so an
 * empty list means that all fits. NaoCabe checks the window at its opening size, resizes it and
 * then goes through its buttons and grid headers; NaoCabeSalvoBuscas filters those lines by their
 * wording. The checks of the frame, the fields and the rows take sizes as they find them, so a
 * caller who wants another size must set it first. Events are processed after a show or resize
 * because child sizes are right only once the layout has run.
 */
#include "TamanhoTela.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QStyle>
#include <QTableView>
#include <QWidget>

namespace testsupport {

namespace {

QString Tamanho(QSize s)
{
    return QStringLiteral("%1x%2").arg(s.width()).arg(s.height());
}

// Falls back to the class name, so that a widget without an object name can still be told in a
// message.
QString Nome(const QWidget* w)
{
    return w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
}

}  // namespace

QStringList NaoCabe(QWidget* janela, QSize tela)
{
    QStringList r;
    const auto tamanho = Tamanho;
    janela->show();
    QCoreApplication::processEvents();
    if (janela->layout())
        janela->layout()->activate();
    // The larger of the two in each direction: a minimum of 300x500 and a hint of 400x200 give
    // 400x500.
    const QSize minimo = janela->minimumSize().expandedTo(janela->minimumSizeHint());
    // A layout's hint is only a floor when the window takes it as one (no fixed size of its own).
    const QSize exigido = janela->minimumSize() == janela->maximumSize() ? janela->minimumSize() : minimo;
    if (exigido.width() > tela.width() || exigido.height() > tela.height())
        r << QStringLiteral("%1: precisa de %2 numa tela de %3").arg(janela->objectName(), tamanho(exigido), tamanho(tela));
    // At the size it opens with, the caption bar holds the title beside its buttons.
    const QFontMetrics fm(QApplication::font("QMdiSubWindowTitleBar"));
    // The title's width plus four font heights and 16 pixels: a title of 100 pixels in a font 15
    // high needs 176.
    const int titulo = fm.horizontalAdvance(janela->windowTitle()) + 4 * fm.height() + 16;
    // Must come before the resize below, which would replace the opening width.
    if (!janela->windowTitle().isEmpty() && !(janela->windowFlags() & Qt::FramelessWindowHint) && janela->width() < titulo)
        r << QStringLiteral("%1: título \"%2\" em %3 pixels").arg(janela->objectName(), janela->windowTitle()).arg(janela->width());
    // A fixed window is seen at its size; one that resizes, filling that screen.
    const bool fixa = janela->minimumSize() == janela->maximumSize();
    // Does not go below the minimum: one of 1100x600 on a 1024x768 screen gives 1100x768, so
    // captions are not reported as cut just because the window was squeezed.
    janela->resize(fixa ? janela->size() : tela.expandedTo(minimo));
    QCoreApplication::processEvents();
    if (janela->layout())
        janela->layout()->activate();
    // A fixed size below what the layout needs squeezes the fields and cuts the window's last ones.
    if (fixa && janela->layout()) {
        const QSize precisa = janela->layout()->totalMinimumSize();
        if (precisa.width() > janela->width() || precisa.height() > janela->height())
            r << QStringLiteral("%1: o conteúdo precisa de %2 numa janela de %3")
                     .arg(janela->objectName(), tamanho(precisa), tamanho(janela->size()));
    }
    for (QAbstractButton* b : janela->findChildren<QAbstractButton*>()) {
        // isVisibleTo leaves out buttons that are hidden themselves or stand on a hidden page; one
        // without text has no caption to cut.
        if (!b->isVisibleTo(janela) || b->text().isEmpty())
            continue;
        // Tolerates two pixels: with a hint of 80, a width of 78 passes and 77 is reported.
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
            // A header without a model gets an empty caption and is skipped.
            const QString legenda = h->model() ? h->model()->headerData(i, Qt::Horizontal).toString() : QString();
            if (h->isSectionHidden(i) || legenda.isEmpty())
                continue;
            // Measured in the header's own font with 8 pixels to spare: a caption 52 wide needs a
            // section of 60.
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

QStringList NaoCabeSalvoBuscas(QWidget* janela, QSize tela)
{
    QStringList r = NaoCabe(janela, tela);
    // Must match the wording of the button line in NaoCabe; a change there alone would let the
    // lookup buttons through.
    const QString busca = QStringLiteral(": botão \"...\" com ");
    r.removeIf([&busca](const QString& linha) { return linha.contains(busca); });
    return r;
}

QStringList MolduraNaoCabe(QWidget* janela, QSize tela)
{
    janela->show();
    QCoreApplication::processEvents();
    // Adds 8 to the width and 40 to the height: 800x600 becomes 808x640. Taking the larger of this
    // and the platform's own frame avoids counting decorations twice.
    const QSize decorada = janela->size() + QSize(2 * LarguraBorda, AlturaBarraTitulo + 2 * LarguraBorda);
    const QSize moldura = decorada.expandedTo(janela->frameGeometry().size());
    const QSize livre(tela.width(), tela.height() - AlturaBarraTarefas);
    if (moldura.width() <= livre.width() && moldura.height() <= livre.height())
        return {};
    return {QStringLiteral("%1: moldura de %2 numa tela de %3 com a barra de tarefas")
                .arg(Nome(janela), Tamanho(moldura), Tamanho(tela))};
}

QStringList TextosCortados(const QList<QWidget*>& campos)
{
    QStringList r;
    for (QWidget* w : campos) {
        const QFontMetrics fm(w->font());
        if (auto* l = qobject_cast<QLabel*>(w)) {
            if (l->text().isEmpty())
                continue;
            const QRect area = l->contentsRect().adjusted(l->margin(), l->margin(), -l->margin(), -l->margin());
            // The height of 100000 leaves the text unbounded downwards, so that the result tells
            // how high all its lines are.
            const QRect precisa =
                fm.boundingRect(QRect(0, 0, area.width(), 100000), (l->wordWrap() ? Qt::TextWordWrap : 0) | int(l->alignment()),
                                l->text());
            if (precisa.width() > area.width() || precisa.height() > area.height())
                r << QStringLiteral("%1: \"%2\" precisa de %3 em %4")
                         .arg(Nome(l), l->text(), Tamanho(precisa.size()), Tamanho(area.size()));
        } else if (auto* e = qobject_cast<QLineEdit*>(w)) {
            // The edit keeps two pixels on each side of its text inside the frame.
            const int moldura = e->hasFrame() ? e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, e) : 0;
            const QMargins m = e->textMargins();
            // With a width of 120, a frame of 2 and no text margins, 112 pixels are left for the
            // text.
            const int area = e->width() - 2 * moldura - 4 - m.left() - m.right();
            const int precisa = fm.horizontalAdvance(e->displayText());
            if (precisa > area)
                r << QStringLiteral("%1: \"%2\" precisa de %3 de %4 pixels").arg(Nome(e), e->text()).arg(precisa).arg(area);
        }
    }
    return r;
}

int LinhasVisiveis(const QTableView* grade)
{
    // The first row's height stands for all rows; an empty grid uses the default height of new
    // ones.
    const int altura = grade->model() && grade->model()->rowCount() > 0 ? grade->rowHeight(0)
                                                                       : grade->verticalHeader()->defaultSectionSize();
    // Integer division drops a row shown in part: a viewport of 205 with rows of 24 gives 8.
    return altura > 0 ? grade->viewport()->height() / altura : 0;
}

}  // namespace testsupport
