/*
 * Extends the generic record picker with a button that opens the product form. The query, columns
 * and filter go straight to the base class, which builds the dialog; the constructor then finds
 * the row holding btConfirma and places its own button there.
 */
#include "frmBuscaProdutos.h"

#include "frmDetalheProduto.h"

#include <Abortar.h>
#include <Modal.h>

#include <QBoxLayout>
#include <QPushButton>

TfrmBuscaProdutos::TfrmBuscaProdutos(QWidget* sender, const QString& sql_consulta,
                                     const QList<int>& campos_visiveis_grid, const QStringList& descricao_campos,
                                     int indice_campo_retorno, int indice_padrao_filtro, const QString& filtro_where,
                                     int largura_janela, int altura_janela)
    : TfrmBuscaRegistro(sender, sql_consulta, campos_visiveis_grid, descricao_campos, indice_campo_retorno,
                        indice_padrao_filtro, filtro_where, largura_janela, altura_janela, false, QString(), false)
{
    setObjectName(QStringLiteral("frmBuscaProdutos"));
    setWindowTitle(QStringLiteral("Pesquisa Produto"));
    btCadastraProduto = new QPushButton(QStringLiteral("Cadastra Produto"), this);
    btCadastraProduto->setObjectName(QStringLiteral("btCadastraProduto"));
    btCadastraProduto->setAutoDefault(false);
    // Into the picker's button row, before "Confirma".
    for (int i = 0; layout() && i < layout()->count(); ++i) {
        // Items that are not box layouts give a null barra and -1, so the search moves on.
        // Inserting at the index of btConfirma pushes that button one place along.
        auto* barra = qobject_cast<QBoxLayout*>(layout()->itemAt(i)->layout());
        const int posicao = barra ? barra->indexOf(btConfirma) : -1;
        if (posicao >= 0) {
            barra->insertWidget(posicao, btCadastraProduto);
            break;
        }
    }
    connect(btCadastraProduto, &QPushButton::clicked, this,
            [this] { plat::ExecutarComando([this] { btCadastraProdutoClick(); }); });
}

void TfrmBuscaProdutos::btCadastraProdutoClick()
{
    // Id 0 opens the form for a new product. It lives on the stack, so it is destroyed once the
    // modal run returns.
    TfrmDetalheProduto f(this, 0);
    plat::ExecModal(&f);
}
