#include "Ribbon.h"

#include <Abortar.h>

#include <QAction>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QMenu>
#include <QScrollArea>
#include <QToolButton>

TRibbon::TRibbon(QWidget* parent) : QTabWidget(parent)
{
    setObjectName(QStringLiteral("dxRibbon1"));
    setDocumentMode(true);
}

void TRibbon::montar(const QList<Aba>& abas)
{
    auto novaAcao = [this](const QString& legenda, QWidget* dono) {
        auto* a = new QAction(legenda, dono);
        a->setToolTip(legenda);  // the hint repeats the caption
        a->setStatusTip(legenda);
        a->setEnabled(true);
        m_acoes.append(a);
        m_porLegenda.insert(legenda, a);
        return a;
    };
    for (const Aba& aba : abas) {
        auto* pagina = new QWidget;
        auto* linha = new QHBoxLayout(pagina);
        for (const Grupo& grupo : aba.grupos) {
            auto* caixa = new QGroupBox(grupo.legenda, pagina);
            auto* botoes = new QHBoxLayout(caixa);
            for (const Comando& c : grupo.comandos) {
                auto* botao = new QToolButton(caixa);
                auto* a = novaAcao(c.legenda, botao);
                if (!c.atalho.isEmpty()) {
                    a->setShortcut(c.atalho);
                    a->setShortcutContext(Qt::ApplicationShortcut);
                }
                botao->setDefaultAction(a);
                botao->setToolButtonStyle(Qt::ToolButtonTextOnly);
                botao->setMinimumHeight(48);
                if (!c.submenu.isEmpty()) {
                    auto* menu = new QMenu(botao);
                    for (const QString& item : c.submenu)
                        menu->addAction(novaAcao(item, menu));
                    botao->setMenu(menu);
                    botao->setPopupMode(QToolButton::InstantPopup);
                }
                m_botoes.insert(a, botao);
                botoes->addWidget(botao);
                // Shortcuts must work while the command's tab is not the one shown.
                window()->addAction(a);
            }
            linha->addWidget(caixa);
        }
        linha->addStretch();
        auto* rolagem = new QScrollArea;
        rolagem->setWidget(pagina);
        rolagem->setWidgetResizable(true);
        rolagem->setFrameShape(QFrame::NoFrame);
        rolagem->setFixedHeight(pagina->sizeHint().height() + 24);
        addTab(rolagem, aba.legenda);
    }
}

QAction* TRibbon::acao(const QString& legenda) const
{
    return m_porLegenda.value(legenda, nullptr);
}

void TRibbon::aoExecutar(const QString& legenda, std::function<void()> executar)
{
    QAction* a = acao(legenda);
    if (!a)
        throw plat::Erro(QStringLiteral("Comando \"%1\" não existe.").arg(legenda));
    disconnect(a, &QAction::triggered, nullptr, nullptr);
    connect(a, &QAction::triggered, this, [executar = std::move(executar)] { plat::ExecutarComando(executar); });
}

void TRibbon::definirVisivel(const QString& legenda, bool visivel)
{
    QAction* a = acao(legenda);
    if (!a)
        return;
    a->setVisible(visivel);
    if (auto* b = m_botoes.value(a))
        b->setVisible(visivel);
}

bool TRibbon::visivel(const QString& legenda) const
{
    QAction* a = acao(legenda);
    return a && a->isVisible();
}
