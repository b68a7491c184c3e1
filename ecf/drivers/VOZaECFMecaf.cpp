#include "VOZaECFMecaf.h"

#include <VOZaDevice.h>

TVOZaECFMecaf::TVOZaECFMecaf(QObject* AOwner) : TVOZaECFClass(AOwner)
{
    fpDevice->SetHandShake(hsRTS_CTS);
    fpModeloStr = QStringLiteral("Mecaf");
    fpColunas = 40;
}
