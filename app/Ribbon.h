#pragma once
// The main window's ribbon: tabs of command groups. Each command is an action found by its caption;
// what a command opens is wired by the program, so this library depends on no module.
#include <QHash>
#include <QKeySequence>
#include <QList>
#include <QTabWidget>
#include <functional>

class QAction;
class QGridLayout;
class QToolButton;

class TRibbon : public QTabWidget {
    Q_OBJECT
public:
    explicit TRibbon(QWidget* parent = nullptr);

    struct Comando {
        QString legenda;
        QKeySequence atalho = {};
        QStringList submenu = {};  // a sub-menu's commands, in order
    };
    struct Grupo {
        QString legenda;
        QList<Comando> comandos;
    };
    struct Aba {
        QString legenda;
        QList<Grupo> grupos;
    };

    // Buttons of a group are laid out column by column in this many rows: with three, the widest tab
    // stays within a 1366-pixel screen even under a larger desktop font.
    static constexpr int kLinhas = 3;

    void montar(const QList<Aba>& abas);

    // The command with that caption, exactly as written (blanks and "&" included); nullptr when none.
    QAction* acao(const QString& legenda) const;
    // The command a person names by what its button shows: the caption without the access letter's
    // "&", blanks at the ends dropped and a run of blanks inside read as one, the letters' case
    // ignored ("sangria (saída)" names "SANGRIA  (SAÍDA)"). The exact caption always names its
    // command; nullptr when none, or when two commands read alike and the name is not exact.
    QAction* acaoPorNome(const QString& nome) const;
    QList<QAction*> acoes() const { return m_acoes; }
    // The button that shows a command of a tab (nullptr for a sub-menu's command).
    QToolButton* botao(const QString& legenda) const;
    // Binds a command to what it runs (a silent abort or an error inside it ends the command only).
    void aoExecutar(const QString& legenda, std::function<void()> executar);
    // Shows or hides a command.
    void definirVisivel(const QString& legenda, bool visivel);
    bool visivel(const QString& legenda) const;

    // A caption as a hint reads it: blanks kept, the access letter's "&" dropped, "&&" one "&".
    static QString textoDica(const QString& legenda);

private:
    struct GrupoMontado {
        QGridLayout* grade = nullptr;
        QList<QToolButton*> botoes;
    };
    void dispor(const GrupoMontado& grupo);

    QList<QAction*> m_acoes;
    QHash<QString, QAction*> m_porLegenda;
    QHash<QAction*, QToolButton*> m_botoes;
    QList<GrupoMontado> m_grupos;
    QHash<QToolButton*, int> m_grupoDoBotao;
};
