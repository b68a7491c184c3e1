/*
 * Fills a grid from left to right with caption and editor pairs, each pair taking two grid
 * columns, and starts a new row when the next item would not fit. Every placing method advances
 * the same cursor (m_linha, m_par), so the order of the calls decides the layout. Texto and
 * Leitura reach Colocar through the Campo template, while TextoComBusca places its own box.
 */
#include "GradeCampos.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QLabel>
#include <QLineEdit>

TGradeCampos::TGradeCampos(QWidget* pai, int pares) : m_pai(pai), m_grade(new QGridLayout(pai)), m_pares(pares)
{
    m_grade->setContentsMargins(8, 8, 8, 8);
}

void TGradeCampos::Colocar(const QString& rotulo, QWidget* editor, const char* nome, int largura)
{
    // With 2 pairs per row and one already placed, a width of 2 gives 1 + 2 > 2 and wraps.
    if (m_par + largura > m_pares)
        NovaLinha();
    editor->setObjectName(QString::fromLatin1(nome));
    auto* l = new QLabel(rotulo, m_pai);
    l->setBuddy(editor);
    m_grade->addWidget(l, m_linha, m_par * 2);
    // The caption keeps one column and the editor takes the rest: a width of 2 spans 2 * 2 - 1 =
    // 3.
    m_grade->addWidget(editor, m_linha, m_par * 2 + 1, 1, largura * 2 - 1);
    m_par += largura;
}

QLineEdit* TGradeCampos::TextoComBusca(const QString& rotulo, const char* nome, QPushButton*& botao,
                                       const char* nomeBotao)
{
    if (m_par + 1 > m_pares)
        NovaLinha();
    auto* caixa = new QWidget(m_pai);
    auto* linha = new QHBoxLayout(caixa);
    linha->setContentsMargins(0, 0, 0, 0);
    auto* e = new QLineEdit(caixa);
    e->setObjectName(QString::fromLatin1(nome));
    botao = new QPushButton(QStringLiteral("..."), caixa);
    botao->setObjectName(QString::fromLatin1(nomeBotao));
    botao->setAutoDefault(false);
    botao->setFixedWidth(28);
    linha->addWidget(e, 1);
    linha->addWidget(botao);
    auto* l = new QLabel(rotulo, m_pai);
    l->setBuddy(e);
    m_grade->addWidget(l, m_linha, m_par * 2);
    m_grade->addWidget(caixa, m_linha, m_par * 2 + 1);
    ++m_par;
    return e;
}

void TGradeCampos::ColocarSozinho(QWidget* w, int largura)
{
    if (m_par + largura > m_pares)
        NovaLinha();
    m_grade->addWidget(w, m_linha, m_par * 2, 1, largura * 2);
    m_par += largura;
}

QLineEdit* TGradeCampos::Texto(const QString& rotulo, const char* nome, int largura)
{
    return Campo<QLineEdit>(rotulo, nome, largura);
}

QLineEdit* TGradeCampos::Leitura(const QString& rotulo, const char* nome, int largura)
{
    auto* e = Campo<QLineEdit>(rotulo, nome, largura);
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::NoFocus);
    return e;
}

void TGradeCampos::NovaLinha()
{
    // A row with nothing in it is kept, so repeated calls leave no blank rows.
    if (m_par == 0)
        return;
    ++m_linha;
    m_par = 0;
}
