// The Z-reduction data of the ESC/ECF driver.
#include "VOZaECFEscECF.h"

QString TVOZaECFEscECF::GetDadosUltimaReducaoZ()
{
    return TVOZaECFClass::GetDadosUltimaReducaoZ();
}

