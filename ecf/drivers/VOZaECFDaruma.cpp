#include "VOZaECFDaruma.h"

#include <VOZaDevice.h>

TVOZaECFDaruma::TVOZaECFDaruma(QObject* AOwner) : TVOZaECFClass(AOwner)
{
    fpDevice->SetHandShake(hsRTS_CTS);
    fpModeloStr = QStringLiteral("Daruma");
    fpRFDID = QStringLiteral("DR");
    fpPaginaDeCodigo = 28591;
    fpIdentificaConsumidorRodape = true;
}
