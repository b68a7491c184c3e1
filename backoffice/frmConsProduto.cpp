#include "frmConsProduto.h"

#include "frmDetalheProduto.h"
#include "frmEtiquetaProduto.h"

#include <Modal.h>

#include <QPushButton>

TfrmConsProduto::TfrmConsProduto(QWidget* sender)
    : TfrmModeloConsultaTabelaUnica(
          sender,
          QStringLiteral("select mat_001, mat_004, mat_003, mat_008, fn_situacoes(sit_001) as desc_situacao from materiais"),
          {0, 1, 2, 3, 4}, {0, 1, 2},
          {QStringLiteral("ID"), QStringLiteral("Código"), QStringLiteral("Descrição"), QStringLiteral("Preço"),
           QStringLiteral("Status")},
          2, QStringLiteral("emp_001=:id_empresa"), QStringLiteral("mat_003"), 760, 480)
{
    setObjectName(QStringLiteral("frmConsProduto"));
    setWindowTitle(QStringLiteral("Produtos"));
    btEtiqueta = NovoBotao(QStringLiteral("btEtiqueta"), QStringLiteral("Etiqueta"));
    connect(btEtiqueta, &QPushButton::clicked, this, [this] {
        TfrmEtiquetaProduto f(this);
        plat::ExecModal(&f);
    });
}

void TfrmConsProduto::AbrirProduto(int id)
{
    {
        TfrmDetalheProduto f(this, id);
        plat::ExecModal(&f);
    }
    qrConsulta.fechar();
    AbrirConsulta();
}

void TfrmConsProduto::btNovoClick()
{
    AbrirProduto(0);
}

void TfrmConsProduto::btAbrirRegistroClick()
{
    if (Registros() == 0)
        return;
    AbrirProduto(ValorCampo(QStringLiteral("mat_001")).toInt());
}
