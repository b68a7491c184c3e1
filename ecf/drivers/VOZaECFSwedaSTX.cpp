#include "VOZaECFSwedaSTX.h"

#include <VOZaDevice.h>

TVOZaECFSwedaSTX::TVOZaECFSwedaSTX(QObject* AOwner) : TVOZaECFClass(AOwner)
{
    fpDevice->SetHandShake(hsDTR_DSR);
    fpModeloStr = QStringLiteral("SWEDA");
    fpRFDID = QStringLiteral("SW");
    fpPaginaDeCodigo = 1252;
    fpIdentificaConsumidorRodape = true;
}
