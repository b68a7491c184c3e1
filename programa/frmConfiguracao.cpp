/*
 * Builds a settings dialog in code and opens further set-up forms from it. A click on a printer or
 * table button runs its handler through plat::ExecutarComando, and the handler shows a form from
 * the stack modally over this dialog. The printer role's text is the thread through it: it is the
 * caption, part of the object name and the argument of the set-up form.
 */
#include "frmConfiguracao.h"

#include "Projeto.h"

#include <FrmPosPrinterConfig.h>
#include <frmVinculacaomesaeambiente.h>

#include <Abortar.h>

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace programa {

TfrmConfiguracao::TfrmConfiguracao(QWidget* parent) : plat::TDialogo(parent)
{
    setObjectName(QStringLiteral("frmConfiguracao"));
    setWindowTitle(QStringLiteral("Configuração"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Impressoras ESC/POS"), this));
    auto* grade = new QGridLayout;
    const QStringList papeis = PapeisImpressora();
    for (int i = 0; i < papeis.size(); ++i) {
        auto* b = new QPushButton(papeis.at(i), this);
        b->setObjectName(QStringLiteral("btImpressora") + papeis.at(i));
        // Captured by value, because papeis is gone by the time a button is clicked.
        const QString papel = papeis.at(i);
        connect(b, &QPushButton::clicked, this,
                [this, papel] { plat::ExecutarComando([this, papel] { AbrirConfiguracaoImpressora(papel); }); });
        // Four buttons to a row: "AMBIENTE", index 5, lands in row 1, column 1.
        grade->addWidget(b, i / 4, i % 4);
        btImpressoras << b;
    }
    layout->addLayout(grade);
    btVincularAmbientes = new QPushButton(QStringLiteral("Vincular mesas a ambientes"), this);
    btVincularAmbientes->setObjectName(QStringLiteral("btVincularAmbientes"));
    connect(btVincularAmbientes, &QPushButton::clicked, this,
            [this] { plat::ExecutarComando([this] { AbrirVinculacaoAmbientes(); }); });
    layout->addWidget(btVincularAmbientes, 0, Qt::AlignLeft);
    auto* fechar = new QPushButton(QStringLiteral("Fechar"), this);
    fechar->setObjectName(QStringLiteral("btFechar"));
    connect(fechar, &QPushButton::clicked, this, [this] { Cancelar(); });
    layout->addWidget(fechar, 0, Qt::AlignRight);
}

QStringList TfrmConfiguracao::PapeisImpressora()
{
    // The order here sets the grid positions.
    return {QStringLiteral("TERMICA"), QStringLiteral("BALCAO"), QStringLiteral("COZINHA"),
            QStringLiteral("BAR"),     QStringLiteral("SALAO"),  QStringLiteral("AMBIENTE"),
            QStringLiteral("CAIXA"),   QStringLiteral("DELIVERY")};
}

void TfrmConfiguracao::AbrirConfiguracaoImpressora(const QString& papel)
{
    TFrmPosPrinterConfig f(this, papel);
    plat::ExecModal(&f);
}

void TfrmConfiguracao::AbrirVinculacaoAmbientes()
{
    // The company is read when the form opens, not when this dialog is built.
    TfrmVinculacaomesaeambiente f(this, Projeto.iEmp);
    plat::ExecModal(&f);
}

}  // namespace programa
