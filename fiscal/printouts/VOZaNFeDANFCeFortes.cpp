/*
 * Routes the public print calls of the consumer receipt into Executar, which settles on the
 * document, runs a TVOZaNFeDANFCeFortesFr over it and keeps the path of a PDF it made. The public
 * methods merely choose sale or cancellation, with or without items, and paper or PDF.
 */
#include "VOZaNFeDANFCeFortes.h"

#include "VOZaNFeDANFCeFortesFr.h"

#include <VOZaNFe.h>
#include <VOZaNFeNotasFiscais.h>
#include <vovNFe.h>

#include <Abortar.h>

TVOZaNFeDANFCeFortes::TVOZaNFeDANFCeFortes(QObject* AOwner) : TVOZaNFeDANFCEClass(AOwner)
{
    FonteLinhaItem = QFont(QStringLiteral("DejaVu Sans Mono"));
    // The hint makes Qt look for another fixed-width face when this one is not installed.
    FonteLinhaItem.setStyleHint(QFont::Monospace);
    FonteLinhaItem.setPointSizeF(7);
}

void TVOZaNFeDANFCeFortes::Executar(const TNFe* NFE, TRelatorioNFCe relatorio, bool resumido, TVOZaNFeDANFCeFiltro filtro)
{
    const TNFe* nota = NFE;
    // With no note passed in, the first one loaded in the component is printed; further ones are
    // ignored.
    if (!nota) {
        TVOZaNFe* componente = VOZaNFe();
        if (!componente)
            throw plat::Erro(QStringLiteral("Componente VOZaNFe não atribuído"));
        if (componente->NotasFiscais().Count() == 0)
            throw plat::Erro(QStringLiteral("Nenhuma NFC-e carregada no componente VOZaNFe"));
        nota = &componente->NotasFiscais().Items(0)->NFe();
    }
    pNFe = nota;
    try {
        TVOZaNFeDANFCeFortesFr form(*this, *nota);
        form.Filtro = filtro;
        form.Resumido = resumido || !ImprimeItens;
        const QString pdf = form.Executar(relatorio == TRelatorioNFCe::Cancelamento);
        // A run to paper returns an empty path and leaves the path of an earlier PDF in place.
        if (!pdf.isEmpty())
            m_arquivoPDF = pdf;
    } catch (...) {
        // Cleared on failure too, so pNFe does not outlast the run.
        pNFe = nullptr;
        throw;
    }
    pNFe = nullptr;
}

void TVOZaNFeDANFCeFortes::ImprimirDANFE(const TNFe* NFE)
{
    Executar(NFE, TRelatorioNFCe::Venda, false, fiNenhum);
}

void TVOZaNFeDANFCeFortes::ImprimirDANFEResumido(const TNFe* NFE)
{
    Executar(NFE, TRelatorioNFCe::Venda, true, fiNenhum);
}

void TVOZaNFeDANFCeFortes::ImprimirDANFEPDF(const TNFe* NFE)
{
    Executar(NFE, TRelatorioNFCe::Venda, false, fiPDF);
}

void TVOZaNFeDANFCeFortes::ImprimirDANFEResumidoPDF(const TNFe* NFE)
{
    Executar(NFE, TRelatorioNFCe::Venda, true, fiPDF);
}

void TVOZaNFeDANFCeFortes::ImprimirDANFECancelado(const TNFe* NFE)
{
    Executar(NFE, TRelatorioNFCe::Cancelamento, true, fiNenhum);
}

void TVOZaNFeDANFCeFortes::ImprimirEVENTO(const TNFe* NFE)
{
    ImprimirDANFECancelado(NFE);
}

void TVOZaNFeDANFCeFortes::ImprimirEVENTOPDF(const TNFe* NFE)
{
    Executar(NFE, TRelatorioNFCe::Cancelamento, true, fiPDF);
}
