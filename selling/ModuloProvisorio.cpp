/*
 * Gives screens that cannot open yet their access check through the main window and a notice that
 * ends in an abort.
 */
#include "ModuloProvisorio.h"

#include "Projeto.h"
#include "RotinasBanco.h"
#include "frmMenu.h"

#include <Abortar.h>
#include <Mensagens.h>
#include <Sql.h>

void VerificarDireitoUsuario(const QString& coluna)
{
    const bool direito = DireitoUsuarioLogado(coluna);
    // The main window makes the check below, so a null pointer becomes an error before it is used.
    if (!frmMenu)
        throw plat::Erro(QStringLiteral("Esta tela precisa da janela principal."));
    frmMenu->VerificaPermissaoAcesso(direito);
}

QString MensagemModuloIndisponivel()
{
    return QStringLiteral("Módulo ainda não disponível nesta versão.");
}

void RecusarModuloIndisponivel()
{
    plat::MostrarMensagem(QStringLiteral("Atenção"), MensagemModuloIndisponivel(), plat::Icone::Informacao);
    plat::Abort();
}
