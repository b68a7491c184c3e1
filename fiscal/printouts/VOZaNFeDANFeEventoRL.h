/*
 * Gives an event printout borrowed pointers to its settings, its event and an optional note, set
 * by the static print and save methods before the form runs.
 */
#pragma once
// The base of the event printouts (cancellation, correction letter) on the report layer.
#include <RelatorioControles.h>

#include <functional>
#include <memory>

class TNFe;
class TVOZaNFeDANFeRL;
class TInfEventoCollectionItem;

class TfrlDANFeEventoRL : public plat::TFormularioRelatorio {
public:
    TfrlDANFeEventoRL();
    // Null when the event is printed without its note, so forms must check it.
    const TNFe* fpNFe = nullptr;
    TVOZaNFeDANFeRL* fpDANFe = nullptr;
    const TInfEventoCollectionItem* fpEventoNFe = nullptr;

    using TClasse = std::function<std::unique_ptr<TfrlDANFeEventoRL>()>;
    static void Imprimir(const TClasse& classe, TVOZaNFeDANFeRL& ADANFe, const TInfEventoCollectionItem& FEventoNFe,
                         const TNFe* ANFe);
    static void SalvarPDF(const TClasse& classe, TVOZaNFeDANFeRL& ADANFe, const TInfEventoCollectionItem& FEventoNFe,
                          const QString& AFile, const TNFe* ANFe);
};
