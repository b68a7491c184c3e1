#include "VOZaECFNCR.h"

#include <VOZaDevice.h>

TVOZaECFNCR::TVOZaECFNCR(QObject* AOwner) : TVOZaECFClass(AOwner)
{
    fpDevice->SetBaud(115200);
    fpDevice->SetParity(pNone);
    fpDevice->SetStop(s1);
    fpDevice->SetData(8);
    fpDevice->SetHandShake(hsNenhum);
    fpModeloStr = QStringLiteral("NCR 7167/7197");
    fpMFD = true;
    fpTermica = true;
    fpIdentificaConsumidorRodape = true;
}
