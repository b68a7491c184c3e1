#include "IntegradorAplicacao.h"

#include <VOZaIntegrador.h>

TIntegradorAplicacao::TIntegradorAplicacao() { Definir(nullptr); }

TIntegradorAplicacao::~TIntegradorAplicacao() = default;

void TIntegradorAplicacao::Definir(std::unique_ptr<TVOZaIntegradorBase> integrador)
{
    if (integrador) {
        m_integrador = std::move(integrador);
        m_real = nullptr;
        return;
    }
    auto real = std::make_unique<TVOZaIntegrador>();
    // The typed pointer is taken before the move; it does not own the object and lives only as
    // long as m_integrador keeps it.
    m_real = real.get();
    m_integrador = std::move(real);
}

TVOZaIntegradorBase* TIntegradorAplicacao::Integrador()
{
    if (m_real) {
        m_real->SetPastaInput(PastaInput);
        m_real->SetPastaOutput(PastaOutput);
        if (TimeOutSegundos > 0)
            m_real->SetTimeout(TimeOutSegundos);
    }
    return m_integrador.get();
}

TIntegradorAplicacao& IntegradorAplicacao()
{
    static TIntegradorAplicacao i;
    return i;
}
