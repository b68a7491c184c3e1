#include "VOZaECFDataRegis.h"

#include <VOZaDevice.h>

TVOZaECFDataRegis::TVOZaECFDataRegis(QObject* AOwner) : TVOZaECFClass(AOwner)
{
    fpDevice->SetHandShake(hsDTR_DSR);
    fpModeloStr = QStringLiteral("DataRegis");
    fpRFDID = QStringLiteral("DT");
    fpColunas = 40;
}
