#include "Projeto.h"

TProjeto Projeto;

void ZerarProjeto()
{
    Projeto = TProjeto();
}
