/*
 * Each public print call hands its documents to the base class first and only then runs the form,
 * because the form takes no argument but this object and reads the layout and the documents back
 * from it.
 */
#include "VOZaSATExtratoFortes.h"

#include "VOZaSATExtratoFortesFr.h"

TVOZaSATExtratoFortes::TVOZaSATExtratoFortes(QObject* AOwner) : TVOZaSATExtratoReportClass(AOwner) {}

void TVOZaSATExtratoFortes::ImprimirExtrato(vovCFe::TCFe* ACFe)
{
    TVOZaSATExtratoReportClass::ImprimirExtrato(ACFe);
    Imprimir();
}

void TVOZaSATExtratoFortes::ImprimirExtratoResumido(vovCFe::TCFe* ACFe)
{
    TVOZaSATExtratoReportClass::ImprimirExtratoResumido(ACFe);
    Imprimir();
}

void TVOZaSATExtratoFortes::ImprimirExtratoCancelamento(vovCFe::TCFe* ACFe, vovCFeCanc::TCFeCanc* ACFeCanc)
{
    TVOZaSATExtratoReportClass::ImprimirExtratoCancelamento(ACFe, ACFeCanc);
    Imprimir();
}

void TVOZaSATExtratoFortes::Imprimir()
{
    // The form lives for this one run; it goes on error too.
    TVOZaSATExtratoFortesFr form(*this);
    form.Executar();
}
