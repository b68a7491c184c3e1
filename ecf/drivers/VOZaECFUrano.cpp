#include "VOZaECFUrano.h"

#include <VOZaDevice.h>

TVOZaECFUrano::TVOZaECFUrano(QObject* AOwner) : TVOZaECFClass(AOwner)
{
    fpDevice->SetHandShake(hsRTS_CTS);
    fpModeloStr = QStringLiteral("Urano");
    fpRFDID = QStringLiteral("UR");
}
