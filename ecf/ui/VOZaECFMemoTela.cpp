/*
 * Appends journal blocks to a text box and trims the oldest ones. The paragraph count recorded for
 * each block lets the trimming cut exactly one block, so the box's content must change only
 * through AdicionaBloco.
 */
#include "VOZaECFMemoTela.h"

#include <QFontDatabase>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

TVOZaECFMemoTela::TVOZaECFMemoTela(QTextEdit* Tela, int BlocosMantidos)
    : TVOZaECFMemoBobina(Tela), fsTela(Tela), fsBlocosMantidos(std::max(BlocosMantidos, 1))
{
    fsTela->setReadOnly(true);
    fsTela->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    fsTela->setLineWrapMode(QTextEdit::NoWrap);
}

void TVOZaECFMemoTela::AdicionaBloco(const QString& Bloco, bool HTML)
{
    QTextDocument* doc = fsTela->document();
    const bool vazio = fsParagrafos.empty();
    // An empty document already counts one paragraph, so the first block is measured from 0:
    // "a\nb" is recorded as 2, and a following "c" as 3 - 2 = 1.
    const int antes = vazio ? 0 : doc->blockCount();
    QTextCursor c(doc);
    c.movePosition(QTextCursor::End);
    if (!vazio)
        c.insertBlock(QTextBlockFormat(), QTextCharFormat());
    if (HTML)
        c.insertHtml(Bloco);
    else
        c.insertText(QString(Bloco).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    fsParagrafos.push_back(doc->blockCount() - antes);

    if (int(fsParagrafos.size()) <= fsBlocosMantidos)
        return;
    // the oldest block goes, with the paragraph break that followed it
    QTextCursor inicio(doc);
    inicio.movePosition(QTextCursor::Start);
    inicio.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor, fsParagrafos.front());
    inicio.removeSelectedText();
    fsParagrafos.pop_front();
}
