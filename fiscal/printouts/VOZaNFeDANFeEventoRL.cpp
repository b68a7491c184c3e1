/*
 * Creates an event form through the caller's factory, lends it the settings, the event and the
 * optional note, and has it printed or saved as PDF before the form is destroyed on return.
 */
#include "VOZaNFeDANFeEventoRL.h"

#include "VOZaNFeDANFeRL.h"
#include "VOZaNFeDANFeRLClass.h"

#include <vovNFe.h>

TfrlDANFeEventoRL::TfrlDANFeEventoRL()
{
    // A4 in units of 1/96 inch: 210 mm gives 794 and 297 mm gives 1123.
    largura = 794;
    altura = 1123;
}

void TfrlDANFeEventoRL::Imprimir(const TClasse& classe, TVOZaNFeDANFeRL& ADANFe, const TInfEventoCollectionItem& FEventoNFe,
                                 const TNFe* ANFe)
{
    std::unique_ptr<TfrlDANFeEventoRL> f = classe();
    f->fpDANFe = &ADANFe;
    f->fpEventoNFe = &FEventoNFe;
    f->fpNFe = ANFe;
    ImprimirFormularios({f.get()}, ADANFe);
}

void TfrlDANFeEventoRL::SalvarPDF(const TClasse& classe, TVOZaNFeDANFeRL& ADANFe, const TInfEventoCollectionItem& FEventoNFe,
                                  const QString& AFile, const TNFe* ANFe)
{
    std::unique_ptr<TfrlDANFeEventoRL> f = classe();
    f->fpDANFe = &ADANFe;
    f->fpEventoNFe = &FEventoNFe;
    f->fpNFe = ANFe;
    QString titulo, palavras;
    // Without a note both stay empty and the form's own title is used.
    if (ANFe) {
        titulo = QStringLiteral("Evento - Nota fiscal nº ") + TfrlDANFeRL::NumeroFormatado(ANFe->Ide.nNF);
        palavras = TfrlDANFeRL::PalavrasChave(*ANFe, true);
    }
    SalvarFormularioPDF(*f, ADANFe, AFile, titulo, palavras);
}
