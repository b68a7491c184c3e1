/*
 * Builds a fixed-size dialog with a main panel that takes the free height and a button bar below
 * it. Buttons enter through AdicionarBotao, directly or by way of NovoBotao, and line up from the
 * right. BotoesEmLinhas can later swap the single row for a grid, after which m_linhas is set,
 * m_barra is null and AdicionarBotao works on the grid.
 */
#include "frmModelo.h"

#include "ApoioFormularios.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

TfrmModelo::TfrmModelo(QWidget* parent) : plat::TDialogo(parent)
{
    setObjectName(QStringLiteral("frmModelo"));
    setWindowTitle(QStringLiteral("Atendimento"));
    // Fixed single border with the system menu only: no minimise or maximise.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);
    DefinirTamanho(LarguraPadrao, AlturaPadrao);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    pnPrincipal = new QFrame(this);
    pnPrincipal->setObjectName(QStringLiteral("pnPrincipal"));
    layout->addWidget(pnPrincipal, 1);
    pnBotoes = new QFrame(this);
    pnBotoes->setObjectName(QStringLiteral("pnBotoes"));
    pnBotoes->setFixedHeight(AlturaBotoes);
    layout->addWidget(pnBotoes);
    m_barra = new QHBoxLayout(pnBotoes);
    m_barra->setDirection(QBoxLayout::RightToLeft);
    m_barra->setContentsMargins(6, 6, 6, 6);
    m_barra->addStretch(1);
}

void TfrmModelo::BotoesEmLinhas(int porLinha)
{
    // The change happens once: a second call finds the grid and does nothing.
    if (m_linhas || porLinha < 1)
        return;
    QList<QPushButton*> botoes;
    // The stretch has no widget, so the cast yields null and skips it.
    for (int i = 0; i < m_barra->count(); ++i)
        if (auto* b = qobject_cast<QPushButton*>(m_barra->itemAt(i)->widget()); b && !botoes.contains(b))
            botoes << b;
    // A widget holds one layout at a time, so the old one must go before the grid is made. The
    // buttons survive, being children of pnBotoes.
    delete m_barra;
    m_barra = nullptr;
    m_linhas = new QGridLayout(pnBotoes);
    m_linhas->setContentsMargins(6, 6, 6, 6);
    m_linhas->setColumnStretch(0, 1);
    // Rounds up: 7 buttons at 3 per row give (7 + 2) / 3 = 3 rows.
    const int linhas = (int(botoes.size()) + porLinha - 1) / porLinha;
    // Column 0 takes the spare width. With 3 per row, button 0 lands in column 3, button 2 in
    // column 1 and button 3 in column 3 of the next row.
    for (int i = 0; i < botoes.size(); ++i)
        m_linhas->addWidget(botoes.at(i), i / porLinha, porLinha - i % porLinha);
    // Each further row adds 49 - 12 = 37, so three rows are 123 high.
    pnBotoes->setFixedHeight(AlturaBotoes + (linhas - 1) * (AlturaBotoes - 12));
}

void TfrmModelo::AdicionarBotao(QPushButton* botao)
{
    botao->setParent(pnBotoes);
    // With both off, Qt does not choose this button as the one Enter presses in a dialog.
    botao->setAutoDefault(false);
    botao->setDefault(false);
    if (m_linhas) {
        // After BotoesEmLinhas: at the left end of the last row.
        m_linhas->addWidget(botao, m_linhas->rowCount() - 1, 0, Qt::AlignRight);
        return;
    }
    // Before the stretch, which stays at the far left.
    m_barra->insertWidget(m_barra->count() - 1, botao);
}

QPushButton* TfrmModelo::NovoBotao(const QString& nome, const QString& legenda)
{
    auto* b = new QPushButton(legenda, pnBotoes);
    b->setObjectName(nome);
    AdicionarBotao(b);
    return b;
}

void TfrmModelo::DefinirTamanho(int largura, int altura)
{
    setFixedSize(largura, altura);
}

void TfrmModelo::FormShow()
{
    apoio::CentralizarNaTela(this);
}

void TfrmModelo::keyPressEvent(QKeyEvent* e)
{
    // The frame has no cancel button: Esc does not close it (heirs give Esc a meaning of their own).
    if (e->key() == Qt::Key_Escape) {
        e->accept();
        return;
    }
    plat::TDialogo::keyPressEvent(e);
}
