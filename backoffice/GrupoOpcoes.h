#pragma once
// A radio group whose value is the index of the chosen item (-1 when none), as the settings and the
// company row keep it.
#include <QGroupBox>
#include <QList>
#include <QStringList>

class QButtonGroup;
class QRadioButton;

class TGrupoOpcoes : public QGroupBox {
    Q_OBJECT
public:
    TGrupoOpcoes(const QString& legenda, const QStringList& itens, QWidget* parent = nullptr, bool horizontal = true);

    int indice() const;
    // An index outside the items clears the choice.
    void definirIndice(int i);
    int quantidade() const { return int(m_botoes.size()); }
    QRadioButton* botao(int i) const { return m_botoes.value(i); }

signals:
    void indiceAlterado(int indice);

private:
    QButtonGroup* m_grupo;
    QList<QRadioButton*> m_botoes;
};
