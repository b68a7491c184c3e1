/*
 * Lets the operator pick one certificate from a list and returns its position in that list.
 * TSeletorCertificadoDialogo::Selecionar builds the dialog, runs it modally and translates the
 * outcome: the index kept in Indice, or -1 when nothing was confirmed. The grid has one row per
 * list entry in the same order, which is what makes a row number usable as a list index.
 */
#include "frmSelecionarCertificado.h"

#include <VOZaDFeSSL.h>

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

TfrmSelecionarCertificado::TfrmSelecionarCertificado(const QString& titulo, const QString& texto,
                                                     const TListaCertificados& lista, QWidget* owner)
    : plat::TDialogo(owner)
{
    setObjectName(QStringLiteral("frmSelecionarCertificado"));
    setWindowTitle(titulo);
    lbTexto = new QLabel(texto, this);
    lbTexto->setObjectName(QStringLiteral("lbTexto"));
    // No entry is filtered out and sorting is not switched on; doing either would break the match
    // between row and list index that btnOkClick relies on.
    grdCertificados = new QTableWidget(lista.Count(), 4, this);
    grdCertificados->setObjectName(QStringLiteral("grdCertificados"));
    grdCertificados->setHorizontalHeaderLabels(
        {QStringLiteral("Titular"), QStringLiteral("CNPJ/CPF"), QStringLiteral("Número de Série"), QStringLiteral("Validade")});
    grdCertificados->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdCertificados->setSelectionMode(QAbstractItemView::SingleSelection);
    grdCertificados->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdCertificados->verticalHeader()->hide();
    grdCertificados->horizontalHeader()->setStretchLastSection(true);
    for (int i = 0; i < lista.Count(); ++i) {
        const TDadosCertificado& d = *lista.GetObject(i);
        // An end of validity that is not a valid date gives an empty cell.
        const QString colunas[] = {d.RazaoSocial, d.CNPJ, d.NumeroSerie, d.DataVenc.toString(QStringLiteral("dd/MM/yyyy HH:mm"))};
        for (int c = 0; c < 4; ++c)
            grdCertificados->setItem(i, c, new QTableWidgetItem(colunas[c]));
    }
    // Preselecting the first row lets OK or Enter work at once.
    if (lista.Count() > 0)
        grdCertificados->selectRow(0);
    // Done after the cells are filled, because the widths are measured from their contents.
    grdCertificados->resizeColumnsToContents();
    // A double click on a row confirms it just like OK.
    connect(grdCertificados, &QTableWidget::cellDoubleClicked, this, [this] { btnOkClick(); });

    btnOk = new QPushButton(QStringLiteral("OK"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    btnCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
    connect(btnOk, &QPushButton::clicked, this, [this] { btnOkClick(); });
    connect(btnCancelar, &QPushButton::clicked, this, [this] { Cancelar(); });

    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(btnOk);
    botoes->addWidget(btnCancelar);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lbTexto);
    layout->addWidget(grdCertificados);
    layout->addLayout(botoes);
    resize(640, 320);
}

// With no current row, as in an empty list, the dialog simply stays open. Indice is set before
// Confirmar closes it, so the caller finds it ready.
void TfrmSelecionarCertificado::btnOkClick()
{
    const int linha = grdCertificados->currentRow();
    if (linha < 0)
        return;
    Indice = linha;
    Confirmar();
}

// Both conditions must hold, the accepted result and Tag equal to 1; otherwise -1 tells the caller
// that no certificate was chosen.
int TSeletorCertificadoDialogo::Selecionar(const QString& titulo, const QString& texto, const TListaCertificados& lista)
{
    TfrmSelecionarCertificado f(titulo, texto, lista);
    if (plat::ExecModal(&f) != QDialog::Accepted || f.Tag != 1)
        return -1;
    return f.Indice;
}
