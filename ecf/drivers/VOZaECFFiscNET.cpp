#include "VOZaECFFiscNET.h"

#include <VOZaDevice.h>

TVOZaECFFiscNET::TVOZaECFFiscNET(QObject* AOwner) : TVOZaECFClass(AOwner)
{
    fpDevice->SetHandShake(hsRTS_CTS);
    fpDevice->SetBaud(115200);
    fpDevice->SetParity(pEven);
    fpModeloStr = QStringLiteral("FiscNET");
    fpPaginaDeCodigo = 850;
    fpColunas = 57;
    fpMFD = true;
    fpTermica = true;
    fpIdentificaConsumidorRodape = true;
}
