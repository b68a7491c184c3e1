/*
 * Runs the generic record picker over a fixed supplier query, limited to one company, and adds a
 * button that opens the supplier form. The base class does the searching; the constructor supplies
 * the SQL and places the button.
 */
#include "frmBuscafornecedores.h"

#include "frmDetalheFornecedor.h"

#include <Abortar.h>
#include <Modal.h>

#include <QBoxLayout>
#include <QPushButton>

// A blank filter leaves just the company condition; "x = 1" gives " id_empresa=:id_empresa and x =
// 1". A filter containing "or" must bring its own parentheses, because "and" binds tighter. The
// returned column is 0, id_fornecedor.
TfrmBuscafornecedores::TfrmBuscafornecedores(QWidget* sender, const QString& filtro_where)
    : TfrmBuscaRegistro(sender,
                        QStringLiteral("select id_fornecedor, nome_fantasia, razao_social, cnpj, cpf from fornecedor"),
                        {0, 1, 2, 3, 4},
                        {QStringLiteral("Código"), QStringLiteral("Fornecedor"), QStringLiteral("Razão Social"),
                         QStringLiteral("CNPJ"), QStringLiteral("CPF")},
                        0, 1,
                        QStringLiteral(" id_empresa=:id_empresa")
                            + (filtro_where.trimmed().isEmpty() ? QString() : QStringLiteral(" and ") + filtro_where),
                        0, 0, false, QStringLiteral("nome_fantasia"), false)
{
    setObjectName(QStringLiteral("frmBuscafornecedores"));
    setWindowTitle(QStringLiteral("Pesquisa fornecedor"));
    btCadastraCliente = new QPushButton(QStringLiteral("Cadastra Fornecedor"), this);
    btCadastraCliente->setObjectName(QStringLiteral("btCadastraCliente"));
    btCadastraCliente->setAutoDefault(false);
    // Into the picker's button row, before "Confirma".
    for (int i = 0; layout() && i < layout()->count(); ++i) {
        // A null barra or -1 means btConfirma is not in this item, so the loop goes on to the
        // next.
        auto* barra = qobject_cast<QBoxLayout*>(layout()->itemAt(i)->layout());
        const int posicao = barra ? barra->indexOf(btConfirma) : -1;
        if (posicao >= 0) {
            barra->insertWidget(posicao, btCadastraCliente);
            break;
        }
    }
    connect(btCadastraCliente, &QPushButton::clicked, this,
            [this] { plat::ExecutarComando([this] { btCadastraClienteClick(); }); });
}

void TfrmBuscafornecedores::btCadastraClienteClick()
{
    // Id 0 opens the form for a new supplier.
    TfrmDetalheFornecedor f(this, 0);
    plat::ExecModal(&f);
}
