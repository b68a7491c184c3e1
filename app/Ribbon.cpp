#include "Ribbon.h"

#include <Abortar.h>

#include <QAction>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QToolButton>
#include <QWheelEvent>

namespace {

// A tab's page scrolls sideways only: the wheel, which mostly turns vertically, moves it sideways, so
// a narrow screen reaches the last groups without aiming at the scroll bar.
class TRolagemAba : public QScrollArea {
public:
    TRolagemAba()
    {
        setWidgetResizable(true);
        setFrameShape(QFrame::NoFrame);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    }

protected:
    void wheelEvent(QWheelEvent* e) override { QCoreApplication::sendEvent(horizontalScrollBar(), e); }
};

}  // namespace

TRibbon::TRibbon(QWidget* parent) : QTabWidget(parent)
{
    setObjectName(QStringLiteral("dxRibbon1"));
    setDocumentMode(true);
}

QString TRibbon::textoDica(const QString& legenda)
{
    QString r;
    r.reserve(legenda.size());
    for (qsizetype i = 0; i < legenda.size(); ++i) {
        if (legenda.at(i) == u'&') {
            if (i + 1 < legenda.size() && legenda.at(i + 1) == u'&')
                r += legenda.at(++i);
            continue;
        }
        r += legenda.at(i);
    }
    return r;
}

void TRibbon::montar(const QList<Aba>& abas)
{
    auto novaAcao = [this](const QString& legenda, QWidget* dono) {
        auto* a = new QAction(legenda, dono);
        // A button shows the icon text, which Qt would otherwise make from the caption without its
        // blanks and its access letter.
        a->setIconText(legenda);
        // The hint repeats the caption. It is a tool tip only: a status tip would cover the main
        // window's status panels while the mouse rests on a command.
        a->setToolTip(textoDica(legenda));
        a->setEnabled(true);
        m_acoes.append(a);
        m_porLegenda.insert(legenda, a);
        return a;
    };
    QList<QScrollArea*> paginas;
    for (const Aba& aba : abas) {
        auto* pagina = new QWidget;
        auto* linha = new QHBoxLayout(pagina);
        for (const Grupo& grupo : aba.grupos) {
            auto* caixa = new QGroupBox(grupo.legenda, pagina);
            GrupoMontado montado;
            montado.grade = new QGridLayout(caixa);
            montado.grade->setVerticalSpacing(4);
            // Groups with a single row keep their buttons at the top, level with their neighbours.
            montado.grade->setRowStretch(kLinhas, 1);
            for (const Comando& c : grupo.comandos) {
                auto* botao = new QToolButton(caixa);
                auto* a = novaAcao(c.legenda, botao);
                if (!c.atalho.isEmpty()) {
                    a->setShortcut(c.atalho);
                    a->setShortcutContext(Qt::ApplicationShortcut);
                }
                botao->setDefaultAction(a);
                botao->setToolButtonStyle(Qt::ToolButtonTextOnly);
                botao->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
                botao->setMinimumHeight(30);
                if (!c.submenu.isEmpty()) {
                    auto* menu = new QMenu(botao);
                    menu->setToolTipsVisible(true);
                    for (const QString& item : c.submenu)
                        menu->addAction(novaAcao(item, menu));
                    botao->setMenu(menu);
                    botao->setPopupMode(QToolButton::InstantPopup);
                }
                m_botoes.insert(a, botao);
                m_grupoDoBotao.insert(botao, int(m_grupos.size()));
                montado.botoes.append(botao);
                // Shortcuts must work while the command's tab is not the one shown.
                window()->addAction(a);
            }
            dispor(montado);
            m_grupos.append(montado);
            linha->addWidget(caixa);
        }
        linha->addStretch();
        auto* rolagem = new TRolagemAba;
        rolagem->setWidget(pagina);
        paginas.append(rolagem);
        addTab(rolagem, aba.legenda);
    }
    // Every tab as tall as the tallest, with room for the scroll bar of a narrow screen, so the
    // window below the ribbon does not move when another tab is chosen.
    int altura = 0;
    for (QScrollArea* p : std::as_const(paginas))
        altura = qMax(altura, p->widget()->sizeHint().height());
    altura += style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    for (QScrollArea* p : std::as_const(paginas))
        p->setFixedHeight(altura);
}

void TRibbon::dispor(const GrupoMontado& grupo)
{
    // Column by column, skipping hidden commands, so hiding one leaves no hole.
    int n = 0;
    for (QToolButton* b : grupo.botoes) {
        grupo.grade->removeWidget(b);
        if (b->isHidden())
            continue;
        grupo.grade->addWidget(b, n % kLinhas, n / kLinhas);
        ++n;
    }
}

QAction* TRibbon::acao(const QString& legenda) const
{
    return m_porLegenda.value(legenda, nullptr);
}

QToolButton* TRibbon::botao(const QString& legenda) const
{
    return m_botoes.value(acao(legenda), nullptr);
}

QAction* TRibbon::acaoPorNome(const QString& nome) const
{
    if (QAction* exata = acao(nome))
        return exata;
    const QString procurado = nome.simplified();
    QAction* achada = nullptr;
    for (QAction* a : m_acoes) {
        if (procurado.isEmpty() || textoDica(a->text()).simplified().compare(procurado, Qt::CaseInsensitive) != 0)
            continue;
        if (achada)
            return nullptr;  // two commands read alike: only the exact caption tells them apart
        achada = a;
    }
    return achada;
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
    if (auto* b = m_botoes.value(a)) {
        b->setVisible(visivel);
        dispor(m_grupos.at(m_grupoDoBotao.value(b)));
    }
}

bool TRibbon::visivel(const QString& legenda) const
{
    QAction* a = acao(legenda);
    return a && a->isVisible();
}
