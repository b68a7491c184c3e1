/*
 * Holds one process-wide certificate picker behind a mutex; each caller gets its own shared_ptr,
 * so a picker replaced meanwhile stays alive until the caller releases it.
 */
#include "VOZaDFeSeletorCertificado.h"

#include <mutex>

namespace {

std::mutex g_guarda;

std::shared_ptr<TDFeSeletorCertificado>& Seletor()
{
    static std::shared_ptr<TDFeSeletorCertificado> s;
    return s;
}

}  // namespace

void TDFeSeletorCertificado::Instalar(std::shared_ptr<TDFeSeletorCertificado> seletor)
{
    std::lock_guard<std::mutex> g(g_guarda);
    Seletor() = std::move(seletor);
}

std::shared_ptr<TDFeSeletorCertificado> TDFeSeletorCertificado::Instalado()
{
    std::lock_guard<std::mutex> g(g_guarda);
    return Seletor();
}
