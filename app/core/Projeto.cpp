/*
 * Holds the one global record, resets it and picks the operator's name.
 */
#include "Projeto.h"

TProjeto Projeto;

void ZerarProjeto()
{
    Projeto = TProjeto();
}

QString OperadorCaixa()
{
    return Projeto.iIDCaixa != 0 && !Projeto.sUsuarioCaixa.isEmpty() ? Projeto.sUsuarioCaixa : Projeto.sUsuario;
}
