/*
 * Passes the voiding of a number range to the component's web services; false is never returned,
 * so failure reaches the caller as an exception.
 */
#include "InutilizarNFCe.h"

#include <VOZaNFeWebServices.h>

InutilizarNFCe::InutilizarNFCe() : FVOZaNFe(std::make_unique<TNFCe>()) {}

InutilizarNFCe::~InutilizarNFCe() = default;

bool InutilizarNFCe::Inutilizar(const QString& cnpj, const QString& justificativa, int ano, int modelo, int serie,
                                int numero_inicial, int numero_final)
{
    FVOZaNFe->WebServices().Inutiliza(cnpj, justificativa, ano, modelo, serie, numero_inicial, numero_final);
    return true;
}
