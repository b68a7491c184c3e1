#pragma once
// The consumer receipt the NFC-e component prints through. The receipt on the report engine is
// installed by the program; until then (and in a terminal with no receipt printer) the receipt prints
// nothing. The fields are those the set-up and the generator give every receipt.
#include <VOZaNFe.h>

#include <Decimal.h>

#include <QString>
#include <functional>
#include <memory>

class TReciboNFCe : public TVOZaNFeDANFEBase {
public:
    QString Impressora;
    bool MostraPreview = false;
    QString Site;
    QString Sistema;
    // The sale's tax estimates for the receipt's tax line.
    plat::Decimal vTribEst;
    plat::Decimal vTribFed;
    plat::Decimal vTribMun;

    void ImprimirDANFE(const TNFe* = nullptr) override {}
    void ImprimirDANFECancelado(const TNFe* = nullptr) override {}
    void ImprimirDANFEResumido(const TNFe* = nullptr) override {}
    void ImprimirDANFEPDF(const TNFe* = nullptr) override {}
    void ImprimirDANFEResumidoPDF(const TNFe* = nullptr) override {}
    void ImprimirEVENTO(const TNFe* = nullptr) override {}
    void ImprimirEVENTOPDF(const TNFe* = nullptr) override {}
    void ImprimirINUTILIZACAO(const TNFe* = nullptr) override {}
    void ImprimirINUTILIZACAOPDF(const TNFe* = nullptr) override {}
};

using FabricaReciboNFCe = std::function<std::unique_ptr<TReciboNFCe>()>;

// Installs the maker of the receipts; an empty one puts back the receipt that prints nothing.
// Returns the previous.
FabricaReciboNFCe DefinirFabricaReciboNFCe(FabricaReciboNFCe fabrica);
std::unique_ptr<TReciboNFCe> CriarReciboNFCe();
