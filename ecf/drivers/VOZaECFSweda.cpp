#include "VOZaECFSweda.h"

#include <VOZaDevice.h>

TVOZaECFSweda::TVOZaECFSweda(QObject* AOwner) : TVOZaECFClass(AOwner)
{
    fpDevice->SetHandShake(hsDTR_DSR);
    fpModeloStr = QStringLiteral("Sweda");
    fpRFDID = QStringLiteral("SW");
    fpColunas = 40;
}
