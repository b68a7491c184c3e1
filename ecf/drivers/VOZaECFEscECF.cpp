#include "VOZaECFEscECF.h"

#include <VOZaDevice.h>

TVOZaECFEscECF::TVOZaECFEscECF(QObject* AOwner) : TVOZaECFClass(AOwner)
{
    fpDevice->SetHandShake(hsDTR_DSR);
    fpModeloStr = QStringLiteral("EscECF");
    fpPaginaDeCodigo = 1252;
    fpColunas = 48;
    fpMFD = true;
    fpTermica = true;
    fpIdentificaConsumidorRodape = true;
}
