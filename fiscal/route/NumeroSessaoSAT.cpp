/*
 * Draws each SAT session number from a database sequence, on the given connection or the main one,
 * and also offers it through an output parameter for use as a component's handler.
 */
#include "NumeroSessaoSAT.h"

#include <Abortar.h>
#include <Sql.h>

int NumeroSessaoSAT(plat::Conexao* conexao)
{
    try {
        plat::Consulta q(plat::Conexao::ouPrincipal(conexao));
        q.definirSQL(QStringLiteral("select nextval('seq_numero_sessao_sat') as numero"));
        // Drawn before every command: kept prepared on the session.
        q.reutilizarPlano();
        q.abrir();
        return q.inteiro(QStringLiteral("numero"));
    } catch (const plat::Erro& e) {
        // The server's message stays at the end.
        throw plat::Erro(QStringLiteral("Não foi possível obter o número de sessão do SAT: ") + QString::fromUtf8(e.what()));
    }
}

void ObterNumeroSessaoSAT(int& NumeroSessao)
{
    NumeroSessao = NumeroSessaoSAT();
}
