/*
 * Runs one item action on a counter sale as a straight sequence: refusals, password, modal dialog,
 * new total.
 */
#include "AcoesItemBalcao.h"

#include "Projeto.h"
#include "frmControleMesaItensAcoes.h"
#include "frmMenu.h"

#include <Abortar.h>
#include <Mensagens.h>

namespace balcao {

void ExecutarAcaoItem(QWidget* dono, int id_venda, bool tem_itens, int modo, const TConfigBalcao& cfg,
                      const std::function<void(const QString&)>& recusar)
{
    // Relies on recusar not returning; otherwise control would fall through to the dialog.
    if (!tem_itens)
        recusar(QStringLiteral("Esta venda não possui itens!"));
    if (modo == TfrmControleMesaItensAcoes::ModoDesconto && !cfg.bPermiteDescontoItem)
        recusar(QStringLiteral("Ação não permitida!"));
    int id_usuario = Projeto.iUsuario;
    if (modo == TfrmControleMesaItensAcoes::ModoCancelamento && cfg.bExigeSenhaCancelamentoItem
        && !frmMenu->ConfirmacaoSenha(QStringLiteral("b_cancelamento_balcao"), id_usuario))
        plat::Abort();
    {
        TfrmControleMesaItensAcoes dlg(dono, id_venda, id_usuario, modo, false, false);
        plat::ExecModal(&dlg);
    }
    // The dialog's result is not looked at, so the total is worked out again even after a
    // cancelled dialog.
    AtualizaTotalVenda(Projeto.iEmp, id_venda);
}

}  // namespace balcao
