/*
 * Two guards return normally when a sale's action may go on, and otherwise show a message and call
 * plat::Abort; beside them, one process-wide function pointer holds the installed justification
 * window.
 */
#include "VerificacoesVenda.h"

#include "Projeto.h"

#include <Abortar.h>
#include <Mensagens.h>

#include <atomic>

namespace {

std::atomic<SolicitacaoJustificativa> g_justificativa{nullptr};

}  // namespace

void VerificaPermissaoAcesso(bool flag)
{
    if (flag)
        return;
    plat::MostrarMensagem(QStringLiteral("Atenção"), QStringLiteral("Acesso negado para o usuário %1!").arg(Projeto.sUsuario),
                          plat::Icone::Aviso);
    plat::Abort();
}

void VerificaCaixaAberto()
{
    if (Projeto.iIDCaixa != 0)
        return;
    plat::MostrarMensagem(QStringLiteral("Atenção"),
                          QStringLiteral("Não existe caixa aberto para o usuário ") + Projeto.sUsuario + QStringLiteral("!"),
                          plat::Icone::Informacao);
    plat::Abort();
}

SolicitacaoJustificativa PedidoJustificativa()
{
    return g_justificativa.load();
}

// The swap is one atomic step, and the returned pointer lets a caller restore the earlier window
// afterwards.
SolicitacaoJustificativa DefinirPedidoJustificativa(SolicitacaoJustificativa pedido)
{
    return g_justificativa.exchange(pedido);
}
