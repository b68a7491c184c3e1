#pragma once
// The plain dialog frame most dialogs derive from: a main panel and a bottom button bar whose buttons
// flow from right to left.
#include <Modal.h>

class QFrame;
class QGridLayout;
class QHBoxLayout;
class QPushButton;

class TfrmModelo : public plat::TDialogo {
    Q_OBJECT
public:
    explicit TfrmModelo(QWidget* parent = nullptr);

    QFrame* pnPrincipal;
    QFrame* pnBotoes;

    // Puts a button into the bar, left of those already there (the first one added is the rightmost).
    void AdicionarBotao(QPushButton* botao);
    // A new button of the bar.
    QPushButton* NovoBotao(const QString& nome, const QString& legenda);
    // The client area; the border stays fixed.
    void DefinirTamanho(int largura, int altura);
    // Once every button is in: the bar in rows of `porLinha` buttons, the first row holding the first
    // ones added, still flowing from the right, so that long captions show whole. Taller by a row each.
    void BotoesEmLinhas(int porLinha);

    static constexpr int LarguraPadrao = 918;
    static constexpr int AlturaPadrao = 430;
    static constexpr int AlturaBotoes = 49;

    // Centres the window; heirs that override it call it first.
    void FormShow() override;

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    QHBoxLayout* m_barra;
    QGridLayout* m_linhas = nullptr;
};
