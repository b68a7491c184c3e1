/*
 * Builds one radio button per item and uses the item's position as its id in the button group, so
 * the checked id is the index itself.
 */
#include "GrupoOpcoes.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QRadioButton>

TGrupoOpcoes::TGrupoOpcoes(const QString& legenda, const QStringList& itens, QWidget* parent, bool horizontal)
    : QGroupBox(legenda, parent), m_grupo(new QButtonGroup(this))
{
    QBoxLayout* l = horizontal ? static_cast<QBoxLayout*>(new QHBoxLayout(this)) : new QVBoxLayout(this);
    for (int i = 0; i < itens.size(); ++i) {
        auto* b = new QRadioButton(itens.at(i), this);
        m_grupo->addButton(b, i);
        m_botoes << b;
        l->addWidget(b);
    }
    l->addStretch();
    // A new choice toggles two buttons, the old one off and the new one on; only the second is
    // reported, so clearing emits nothing.
    connect(m_grupo, &QButtonGroup::idToggled, this, [this](int id, bool marcado) {
        if (marcado)
            emit indiceAlterado(id);
    });
}

int TGrupoOpcoes::indice() const
{
    return m_grupo->checkedId();
}

void TGrupoOpcoes::definirIndice(int i)
{
    if (i >= 0 && i < m_botoes.size()) {
        m_botoes.at(i)->setChecked(true);
        return;
    }
    // Exclusive groups do not let the last checked button go.
    m_grupo->setExclusive(false);
    for (QRadioButton* b : m_botoes)
        b->setChecked(false);
    m_grupo->setExclusive(true);
}
