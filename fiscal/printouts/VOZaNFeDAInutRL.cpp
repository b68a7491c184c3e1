/*
 * Makes a number-voiding form through the factory it is given, lends it pointers to the settings,
 * the voiding and the optional note, and hands it over to be printed or saved as PDF. The form is
 * destroyed when the call ends, so the lent objects have to outlive just that call.
 */
#include "VOZaNFeDAInutRL.h"

#include "VOZaNFeDANFeRL.h"
#include "VOZaNFeDANFeRLClass.h"

#include <vovNFe.h>

TfrmNFeDAInutRL::TfrmNFeDAInutRL()
{
    largura = 794;
    altura = 1123;
}

void TfrmNFeDAInutRL::Imprimir(const TClasse& classe, TVOZaNFeDANFeRL& aDANFe, const TinutNFe& AInutNFe, const TNFe* ANFe)
{
    std::unique_ptr<TfrmNFeDAInutRL> f = classe();
    f->fpDANFe = &aDANFe;
    f->fpInutNFe = &AInutNFe;
    f->fpNFe = ANFe;
    ImprimirFormularios({f.get()}, aDANFe);
}

void TfrmNFeDAInutRL::SalvarPDF(const TClasse& classe, TVOZaNFeDANFeRL& aDANFe, const TinutNFe& AInutNFe,
                                const QString& AFile, const TNFe* ANFe)
{
    std::unique_ptr<TfrmNFeDAInutRL> f = classe();
    f->fpDANFe = &aDANFe;
    f->fpInutNFe = &AInutNFe;
    f->fpNFe = ANFe;
    QString titulo, palavras;
    // Without a note the PDF gets an empty title and no keywords.
    if (ANFe) {
        titulo = QStringLiteral("Inutilização - Nota fiscal nº ") + TfrlDANFeRL::NumeroFormatado(ANFe->Ide.nNF);
        palavras = TfrlDANFeRL::PalavrasChave(*ANFe, false);
    }
    // Every frame of the voiding form is drawn with a pen of one unit.
    for (plat::TControle* c : f->todosControles(true))
        if (c->tipo == plat::TTipoControle::Quadro)
            c->espessura = 1;
    SalvarFormularioPDF(*f, aDANFe, AFile, titulo, palavras);
}
