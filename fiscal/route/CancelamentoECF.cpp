/*
 * Keeps one process-wide pointer to the canceller in force and falls back to a built-in refusing
 * one while it is null; an installed object is borrowed, never deleted here.
 */
#include "CancelamentoECF.h"

#include <utility>

namespace {

ICancelamentoECF*& instalado()
{
    static ICancelamentoECF* c = nullptr;
    return c;
}

}  // namespace

bool TCancelamentoECFProvisorio::Cancelar(int, int)
{
    mensagem = QStringLiteral("Módulo ainda não disponível nesta versão.");
    return false;
}

ICancelamentoECF& CancelamentoECF()
{
    static TCancelamentoECFProvisorio provisorio;
    ICancelamentoECF* c = instalado();
    return c ? *c : provisorio;
}

ICancelamentoECF* DefinirCancelamentoECF(ICancelamentoECF* c)
{
    return std::exchange(instalado(), c);
}
