#include "VOZaECFSchalter.h"

#include <VOZaDevice.h>

TVOZaECFSchalter::TVOZaECFSchalter(QObject* AOwner) : TVOZaECFClass(AOwner)
{
    fpDevice->SetParity(pEven);
    fpDevice->SetHandShake(hsRTS_CTS);
    fpModeloStr = QStringLiteral("Schalter");
    fpRFDID = QStringLiteral("SC");
    fpColunas = 48;
}
