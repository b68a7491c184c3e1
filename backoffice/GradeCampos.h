#pragma once
// The field grid of the register forms: caption and editor pairs, a few to a row, in the order the
// form adds them, so that the tab order follows the rows.
#include <QString>

class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

class TGradeCampos {
public:
    // pares: caption/editor pairs per row.
    TGradeCampos(QWidget* pai, int pares = 2);

    // A caption and its editor, named `nome`; `largura` pairs wide.
    template <class W>
    W* Campo(const QString& rotulo, const char* nome, int largura = 1)
    {
        auto* w = new W(m_pai);
        Colocar(rotulo, w, nome, largura);
        return w;
    }
    QLineEdit* Texto(const QString& rotulo, const char* nome, int largura = 1);
    // A read-only edit (a code, a name looked up).
    QLineEdit* Leitura(const QString& rotulo, const char* nome, int largura = 1);
    // An edit with a small lookup button "..." at its right.
    QLineEdit* TextoComBusca(const QString& rotulo, const char* nome, QPushButton*& botao, const char* nomeBotao);
    void Colocar(const QString& rotulo, QWidget* editor, const char* nome, int largura = 1);
    // A widget of its own at the next place, without a caption.
    void ColocarSozinho(QWidget* w, int largura = 1);
    void NovaLinha();

    QGridLayout* grade() const { return m_grade; }

private:
    QWidget* m_pai;
    QGridLayout* m_grade;
    int m_pares;
    int m_linha = 0;
    int m_par = 0;
};
