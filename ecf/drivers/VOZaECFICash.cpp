#include "VOZaECFICash.h"

#include <VOZaDevice.h>

TVOZaECFICash::TVOZaECFICash(QObject* AOwner) : TVOZaECFClass(AOwner)
{
    fpDevice->SetHandShake(hsNenhum);
    fpModeloStr = QStringLiteral("ICash");
    fpRFDID = QStringLiteral("IC");
    fpIdentificaConsumidorRodape = true;
}
