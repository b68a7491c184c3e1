#include "frmControleNotaFiscalEntrada.h"

#include "frmDetalheNotaFiscalEntrada.h"
#include "frmMenu.h"

#include <Abortar.h>
#include <Modal.h>
#include <Sql.h>

TfrmControleNotaFiscalEntrada::TfrmControleNotaFiscalEntrada(QWidget* sender, int usuario)
    : TfrmModeloConsultaTabelaUnica(
          sender,
          QStringLiteral("select n.id_nota_entrada, n.numero, f.nome_fantasia as fornecedor, n.data_emissao, n.valor_total, "
                         "cast(case when n.id_situacao = 1 then 'Lançada' else 'Não lançada' end as varchar(20)) as lancada "
                         "from nota_entrada n left join fornecedor f on f.id_fornecedor = n.id_fornecedor and "
                         "f.id_empresa = n.id_empresa"),
          {1, 2, 3, 4, 5}, {1, 2}, {QStringLiteral("Número"), QStringLiteral("Fornecedor"), QStringLiteral("Emissão"),
                                    QStringLiteral("Total"), QStringLiteral("Situação")},
          0, QStringLiteral("n.id_empresa = :id_empresa"), QStringLiteral("n.data_emissao desc, n.id_nota_entrada desc"), 800,
          500),
      id_usuario_nota(usuario)
{
    setObjectName(QStringLiteral("frmControleNotaFiscalEntrada"));
    setWindowTitle(QStringLiteral("Notas Fiscais de Entrada"));
    expressoes_busca.insert(1, QStringLiteral("n.numero"));
    expressoes_busca.insert(2, QStringLiteral("f.nome_fantasia"));
}

void TfrmControleNotaFiscalEntrada::AbrirNota(int id)
{
    {
        TfrmDetalheNotaFiscalEntrada f(this, id_usuario_nota, id);
        plat::ExecModal(&f);
    }
    btPesquisarClick();
}

void TfrmControleNotaFiscalEntrada::btNovoClick()
{
    AbrirNota(0);
}

void TfrmControleNotaFiscalEntrada::btAbrirRegistroClick()
{
    if (Registros() <= 0)
        return;
    AbrirNota(plat::VariantInteiro(ValorCampo(QStringLiteral("id_nota_entrada"))));
}

void ExecutarControleNotaFiscalEntrada(QWidget* owner)
{
    int id_usuario = 0;
    if (!TfrmMenu::ConfirmacaoSenha(QStringLiteral("b_acesso_nfe"), id_usuario))
        return;
    TfrmControleNotaFiscalEntrada f(owner, id_usuario);
    plat::ExecModal(&f);
}
