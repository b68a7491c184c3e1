/*
 * Asks which page layout to print the DANFE in and turns the selected radio button into a
 * TvovTipoImpressao value. The constructor builds the dialog and passes its two buttons to
 * Confirmar and Cancelar; Layout only reads the buttons' state, so a caller has to check
 * separately whether the dialog was confirmed.
 */
#include "frmLayoutDANFE.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TfrmLayoutDANFE::TfrmLayoutDANFE(QWidget* dono) : plat::TDialogo(dono)
{
    setObjectName(QStringLiteral("frmLayoutDANFE"));
    setWindowTitle(QStringLiteral("Layout do DANFE"));
    auto* grupo = new QGroupBox(QStringLiteral("Imprimir o DANFE em"), this);
    // The three options share the group box as parent, which makes Qt keep them mutually
    // exclusive.
    rbRetrato = new QRadioButton(QStringLiteral("Retrato (A4)"), grupo);
    rbRetrato->setObjectName(QStringLiteral("rbRetrato"));
    // Preselected so that one option is chosen from the start.
    rbRetrato->setChecked(true);
    rbPaisagem = new QRadioButton(QStringLiteral("Paisagem (A4)"), grupo);
    rbPaisagem->setObjectName(QStringLiteral("rbPaisagem"));
    rbSimplificado = new QRadioButton(QStringLiteral("Simplificado (bobina de 90 mm)"), grupo);
    rbSimplificado->setObjectName(QStringLiteral("rbSimplificado"));
    auto* opcoes = new QVBoxLayout(grupo);
    opcoes->addWidget(rbRetrato);
    opcoes->addWidget(rbPaisagem);
    opcoes->addWidget(rbSimplificado);
    btnOk = new QPushButton(QStringLiteral("OK"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    // Enter triggers OK, so the preselected portrait layout can be accepted straight from the
    // keyboard.
    btnOk->setDefault(true);
    btnCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grupo);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(btnOk);
    botoes->addWidget(btnCancelar);
    layout->addLayout(botoes);
    connect(btnOk, &QPushButton::clicked, this, [this] { Confirmar(); });
    connect(btnCancelar, &QPushButton::clicked, this, [this] { Cancelar(); });
}

// Portrait is the fallback: it is returned whenever neither of the other two is checked.
TvovTipoImpressao TfrmLayoutDANFE::Layout() const
{
    if (rbPaisagem->isChecked())
        return tiPaisagem;
    return rbSimplificado->isChecked() ? tiSimplificado : tiRetrato;
}

