#include "VOZaECFNaoFiscal.h"

#include <VOZaDevice.h>

TVOZaECFNaoFiscal::TVOZaECFNaoFiscal(QObject* AOwner) : TVOZaECFClass(AOwner)
{
    fpDevice->SetHandShake(hsRTS_CTS);
    fpModeloStr = QStringLiteral("NaoFiscal");
}
