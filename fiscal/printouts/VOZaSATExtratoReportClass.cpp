/*
 * Sets the margins after the base constructor, so these values replace its own.
 */
#include "VOZaSATExtratoReportClass.h"

TVOZaSATExtratoReportClass::TVOZaSATExtratoReportClass(QObject* AOwner) : TVOZaSATExtratoClass(AOwner)
{
    MargemInferior = 4;
    MargemSuperior = 2;
    MargemEsquerda = 2;
    MargemDireita = 2;
}
