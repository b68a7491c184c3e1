/*
 * Offers the installed print queues and a number of copies in a modal form, and hands the choice
 * back through two public fields. The constructor fills the controls from what the caller asked
 * for. btnOkClick copies the controls to impressora and copias and only then calls Confirmar, so
 * the fields hold the operator's choice only after a confirmed close.
 */
#include "frmEscolhaImpressora.h"

#include "RelatorioImpressora.h"

#include <Mensagens.h>

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

TfrmEscolhaImpressora::TfrmEscolhaImpressora(const QString& impressora_, int copias_, QWidget* parent)
    : TDialogo(parent)
{
    setObjectName(QStringLiteral("frmEscolhaImpressora"));
    setWindowTitle(QStringLiteral("Imprimir"));
    cbImpressora = new QComboBox;
    cbImpressora->setObjectName(QStringLiteral("cbImpressora"));
    const QStringList filas = plat::ImpressorasInstaladas();
    cbImpressora->addItems(filas);
    const QString escolhida = impressora_.trimmed().isEmpty() ? plat::ImpressoraPadrao() : impressora_.trimmed();
    const int i = int(filas.indexOf(escolhida));
    // A queue that is no longer installed gives -1 from indexOf, and the first one is chosen
    // instead. With no queues at all the index stays -1 and the text is empty, which is what
    // btnOkClick tests.
    cbImpressora->setCurrentIndex(i >= 0 ? i : (filas.isEmpty() ? -1 : 0));
    edCopias = new QSpinBox;
    edCopias->setObjectName(QStringLiteral("edCopias"));
    edCopias->setRange(1, 99);
    // Brought into range first: 0 becomes 1 and 150 becomes 99.
    edCopias->setValue(qBound(1, copias_, 99));
    btnOk = new QPushButton(QStringLiteral("OK"));
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    btnCancelar = new QPushButton(QStringLiteral("Cancelar"));
    btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
    connect(btnOk, &QPushButton::clicked, this, [this] { btnOkClick(); });
    connect(btnCancelar, &QPushButton::clicked, this, [this] { Cancelar(); });

    auto* campos = new QFormLayout;
    campos->addRow(QStringLiteral("Impressora:"), cbImpressora);
    campos->addRow(QStringLiteral("Cópias:"), edCopias);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(btnOk);
    botoes->addWidget(btnCancelar);
    auto* principal = new QVBoxLayout(this);
    principal->addLayout(campos);
    principal->addLayout(botoes);
    setMinimumWidth(360);
}

void TfrmEscolhaImpressora::btnOkClick()
{
    if (cbImpressora->currentText().isEmpty()) {
        plat::MostrarMensagem(QStringLiteral("Atenção"), QStringLiteral("Nenhuma impressora está instalada."),
                              plat::Icone::Aviso);
        return;
    }
    impressora = cbImpressora->currentText();
    copias = edCopias->value();
    Confirmar();
}
