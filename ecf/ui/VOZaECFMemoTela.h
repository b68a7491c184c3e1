#pragma once
// The journal copy on screen: a read-only text box, in a fixed-width font, that shows each block of
// the component's journal as it comes (HTML or plain text) and keeps only the last blocks, so a
// terminal left open for days does not grow without end. The component's OnBobinaAdicionaLinhas
// still gets every block.
#include <VOZaECFMemo.h>

#include <deque>

class QTextEdit;

class TVOZaECFMemoTela : public TVOZaECFMemoBobina {
public:
    static constexpr int kBlocosMantidos = 2000;

    // The adapter belongs to the text box and goes with it (the component then forgets it).
    explicit TVOZaECFMemoTela(QTextEdit* Tela, int BlocosMantidos = kBlocosMantidos);

    void AdicionaBloco(const QString& Bloco, bool HTML) override;

    QTextEdit* Tela() const { return fsTela; }
    int Blocos() const { return int(fsParagrafos.size()); }

private:
    QTextEdit* fsTela;
    int fsBlocosMantidos;
    // How many paragraphs of the box each block kept made, the oldest first.
    std::deque<int> fsParagrafos;
};
