/*
 * Base form of the number-voiding printout, holding borrowed pointers that the two static methods
 * fill in on a form from the caller's factory before any output starts.
 */
#pragma once
// The base of the number-voiding printout on the report layer.
#include <RelatorioControles.h>

#include <functional>
#include <memory>

class TNFe;
class TVOZaNFeDANFeRL;
class TinutNFe;

class TfrmNFeDAInutRL : public plat::TFormularioRelatorio {
public:
    TfrmNFeDAInutRL();
    const TinutNFe* fpInutNFe = nullptr;
    // Optional: stays null when the voiding is printed without its note.
    const TNFe* fpNFe = nullptr;
    TVOZaNFeDANFeRL* fpDANFe = nullptr;

    using TClasse = std::function<std::unique_ptr<TfrmNFeDAInutRL>()>;
    static void Imprimir(const TClasse& classe, TVOZaNFeDANFeRL& aDANFe, const TinutNFe& AInutNFe, const TNFe* ANFe);
    static void SalvarPDF(const TClasse& classe, TVOZaNFeDANFeRL& aDANFe, const TinutNFe& AInutNFe, const QString& AFile,
                          const TNFe* ANFe);
};
