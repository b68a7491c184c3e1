#pragma once
// A range of NF-e or NFC-e numbers voided at the tax authority (the model is the caller's: 65 or 55).
#include "NFCe.h"

#include <QString>
#include <memory>

class InutilizarNFCe {
public:
    InutilizarNFCe();
    ~InutilizarNFCe();
    InutilizarNFCe(const InutilizarNFCe&) = delete;
    InutilizarNFCe& operator=(const InutilizarNFCe&) = delete;

    // True once the authority voided the numbers; its refusal and every other failure raise.
    bool Inutilizar(const QString& cnpj, const QString& justificativa, int ano, int modelo, int serie, int numero_inicial,
                    int numero_final);

    std::unique_ptr<TNFCe> FVOZaNFe;
};
