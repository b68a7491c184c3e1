#include "IntegradorAplicacao.h"

#include <VOZaIntegradorFalso.h>

TIntegradorAplicacao::TIntegradorAplicacao() : m_integrador(std::make_unique<TVOZaIntegradorFalso>()) {}

void TIntegradorAplicacao::Definir(std::unique_ptr<TVOZaIntegradorBase> integrador)
{
    m_integrador = integrador ? std::move(integrador) : std::make_unique<TVOZaIntegradorFalso>();
}

TIntegradorAplicacao& IntegradorAplicacao()
{
    static TIntegradorAplicacao i;
    return i;
}
