#pragma once
// The main window's ribbon: tabs of command groups. Each command is an action found by its caption;
// what a command opens is wired by the program, so this library depends on no module.
#include <QHash>
#include <QKeySequence>
#include <QList>
#include <QTabWidget>
#include <functional>

class QAction;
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

    void montar(const QList<Aba>& abas);

    // The command with that caption, exactly as written (blanks and "&" included); nullptr when none.
    QAction* acao(const QString& legenda) const;
    QList<QAction*> acoes() const { return m_acoes; }
    // Binds a command to what it runs (a silent abort or an error inside it ends the command only).
    void aoExecutar(const QString& legenda, std::function<void()> executar);
    // Shows or hides a command.
    void definirVisivel(const QString& legenda, bool visivel);
    bool visivel(const QString& legenda) const;

private:
    QList<QAction*> m_acoes;
    QHash<QString, QAction*> m_porLegenda;
    QHash<QAction*, QToolButton*> m_botoes;
};
