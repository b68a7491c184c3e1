#include "VOZaECFQuattro.h"

#include <VOZaDevice.h>

TVOZaECFQuattro::TVOZaECFQuattro(QObject* AOwner) : TVOZaECFClass(AOwner)
{
    fpDevice->SetHandShake(hsDTR_DSR);
    fpModeloStr = QStringLiteral("Quattro");
    fpRFDID = QStringLiteral("QT");
    fpColunas = 40;
}
