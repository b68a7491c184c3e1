#include "VOZaECFEpson.h"

#include <VOZaDevice.h>

TVOZaECFEpson::TVOZaECFEpson(QObject* AOwner) : TVOZaECFClass(AOwner)
{
    fpDevice->SetBaud(38400);
    fpDevice->SetParity(pNone);
    fpDevice->SetStop(s1);
    fpDevice->SetData(8);
    fpDevice->SetHandShake(hsDTR_DSR);
    fpModeloStr = QStringLiteral("Epson");
    fpRFDID = QStringLiteral("EP");
    // The printer tells its width when it is activated.
    fpColunas = -1;
    fpMFD = true;
    fpTermica = true;
    fpIdentificaConsumidorRodape = true;
    fpPaginaDeCodigo = 850;
}
