#include "VOZaECFBematech.h"

#include <VOZaDevice.h>

TVOZaECFBematech::TVOZaECFBematech(QObject* AOwner) : TVOZaECFClass(AOwner)
{
    fpDevice->SetHandShake(hsRTS_CTS);
    fpModeloStr = QStringLiteral("Bematech");
    fpRFDID = QStringLiteral("BE");
    fpPaginaDeCodigo = 850;
    fpIdentificaConsumidorRodape = true;
}
