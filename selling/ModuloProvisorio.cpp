#include "ModuloProvisorio.h"

#include "Projeto.h"
#include "frmMenu.h"

#include <Abortar.h>
#include <Mensagens.h>
#include <Sql.h>

void VerificarDireitoUsuario(const QString& coluna)
{
    plat::Consulta q(plat::Conexao::ouPrincipal(nullptr));
    q.definirSQL(QStringLiteral("select %1 from usuarios where usu_001 = :id_usuario").arg(plat::IdentificadorSQL(coluna)));
    q.parametro(QStringLiteral("id_usuario"), Projeto.iUsuario);
    q.abrir();
    const bool direito = !q.vazia() && q.logico(coluna);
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
