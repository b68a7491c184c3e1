#pragma once
// The NFC-e consumer receipt (DANFC-e) on the report layer: the sale receipt, in full or without
// items, and the cancellation receipt, printed on a roll queue, previewed, or saved as PDF. It is the
// NFC-e's only printout; the issuing code links it to its TVOZaNFe.
#include <VOZaNFeDANFEClass.h>

#include <QFont>

class TNFe;

// The output of one print run: the printer or the preview, or a PDF file (HTML is never asked for).
enum TVOZaNFeDANFCeFiltro { fiNenhum, fiPDF, fiHTML };

class TVOZaNFeDANFCeFortes : public TVOZaNFeDANFCEClass {
    Q_OBJECT
public:
    explicit TVOZaNFeDANFCeFortes(QObject* AOwner = nullptr);

    // Report units (1/96 inch).
    int TamanhoLogoHeight = 50;
    int TamanhoLogoWidth = 77;
    // The font of the item lines: fixed-width, so the columns of the item lines stand under each
    // other.
    QFont FonteLinhaItem;

    // The document of the run under way (not owned); null between runs.
    const TNFe* pNFe = nullptr;

    void ImprimirDANFE(const TNFe* NFE = nullptr) override;
    void ImprimirDANFEResumido(const TNFe* NFE = nullptr) override;
    void ImprimirDANFEPDF(const TNFe* NFE = nullptr) override;
    void ImprimirDANFEResumidoPDF(const TNFe* NFE = nullptr) override;
    // The cancellation receipt; the "NFC-e CANCELADA" lines only when the caller set Cancelada.
    void ImprimirDANFECancelado(const TNFe* NFE = nullptr) override;
    void ImprimirEVENTO(const TNFe* NFE = nullptr) override;
    void ImprimirEVENTOPDF(const TNFe* NFE = nullptr) override;

private:
    enum class TRelatorioNFCe { Venda, Cancelamento };
    void Executar(const TNFe* NFE, TRelatorioNFCe relatorio, bool resumido, TVOZaNFeDANFCeFiltro filtro);
};
