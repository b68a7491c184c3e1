#include "VOZaECFYanco.h"

#include <VOZaDevice.h>

TVOZaECFYanco::TVOZaECFYanco(QObject* AOwner) : TVOZaECFClass(AOwner)
{
    fpDevice->SetHandShake(hsRTS_CTS);
    fpDevice->SetHardFlow(true);
    fpModeloStr = QStringLiteral("Yanco");
    fpRFDID = QStringLiteral("YA");
}
