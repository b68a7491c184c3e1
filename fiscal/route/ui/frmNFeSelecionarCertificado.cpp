/*
 * Lists signing certificates in a grid and hands back the serial number of the chosen one. The
 * constructor does the main work: it has the component's SSL object read the certificate store,
 * then copies the suitable entries into rows. Whether a row was listed is remembered in the
 * enabled state of btnConfirma, which both btnConfirmaClick and NumeroSerie consult. The caller
 * reads NumeroSerie after the dialog closes, while the object still exists.
 */
#include "frmNFeSelecionarCertificado.h"

#include <VOZaDFeSSL.h>
#include <VOZaNFe.h>

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

TfrmNFeSelecionarCertificado::TfrmNFeSelecionarCertificado(QWidget* sender, TVOZaNFe& VOZaNFe) : plat::TDialogo(sender)
{
    setObjectName(QStringLiteral("frmNFeSelecionarCertificado"));
    setWindowTitle(QStringLiteral("Selecionar Certificado"));

    // The grid starts with one blank row, which stays there when no certificate qualifies.
    StringGrid1 = new QTableWidget(1, 5, this);
    StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
    StringGrid1->setHorizontalHeaderLabels({QStringLiteral("Num.Série"), QStringLiteral("Razão Social"), QStringLiteral("CNPJ"),
                                            QStringLiteral("Validade"), QStringLiteral("Certificadora")});
    StringGrid1->verticalHeader()->hide();
    StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    StringGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    const int larguras[] = {220, 250, 120, 80, 150};
    for (int c = 0; c < 5; ++c)
        StringGrid1->setColumnWidth(c, larguras[c]);

    btnConfirma = new QPushButton(QStringLiteral("Confirma"), this);
    btnConfirma->setObjectName(QStringLiteral("btnConfirma"));
    btnCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    btnCancelar->setObjectName(QStringLiteral("btnCancelar"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(StringGrid1);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(btnConfirma);
    botoes->addWidget(btnCancelar);
    layout->addLayout(botoes);
    resize(860, 320);

    connect(btnConfirma, &QPushButton::clicked, this, [this] { btnConfirmaClick(); });
    connect(btnCancelar, &QPushButton::clicked, this, [this] { btnCancelarClick(); });

    TDFeSSL& ssl = VOZaNFe.SSL();
    // The list is taken after this call, which reads the store.
    ssl.LerCertificadosStore();
    const TListaCertificados& lista = ssl.ListaCertificados();
    int linha = 0;
    for (int i = 0; i < lista.Count(); ++i) {
        const TDadosCertificado& d = *lista.GetObject(i);
        // Only the company certificates of the authorities' kind are offered.
        if (d.CNPJ.isEmpty() || d.NumeroSerie.size() <= 15)
            continue;
        // The first certificate uses the row made with the grid; the second (linha 1) grows it to
        // 2 rows, the third to 3. linha counts listed certificates and so differs from i once one
        // is skipped.
        if (linha > 0)
            StringGrid1->setRowCount(linha + 1);
        const QString celulas[] = {d.NumeroSerie, d.RazaoSocial, d.CNPJ,
                                   d.DataVenc.isValid() ? d.DataVenc.date().toString(QStringLiteral("dd/MM/yyyy")) : QString(),
                                   d.Certificadora};
        for (int c = 0; c < 5; ++c)
            StringGrid1->setItem(linha, c, new QTableWidgetItem(celulas[c]));
        ++linha;
    }
    // Because of the initial blank row, rowCount cannot tell an empty list; this flag can.
    btnConfirma->setEnabled(linha > 0);
    if (linha > 0)
        StringGrid1->selectRow(0);
}

QString TfrmNFeSelecionarCertificado::NumeroSerie() const
{
    if (!btnConfirma->isEnabled())
        return QString();
    // With no current row (-1) the first one is taken.
    const int linha = StringGrid1->currentRow() >= 0 ? StringGrid1->currentRow() : 0;
    const QTableWidgetItem* item = StringGrid1->item(linha, 0);
    return item ? item->text() : QString();
}

void TfrmNFeSelecionarCertificado::btnConfirmaClick()
{
    // The method is public and can be called without the button, so the state is checked here too.
    if (btnConfirma->isEnabled())
        Confirmar();
}

void TfrmNFeSelecionarCertificado::btnCancelarClick()
{
    Tag = 0;
    Cancelar();
}
