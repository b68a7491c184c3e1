#include "VOZaECFBematech.h"

#include <VOZaDevice.h>

TVOZaECFBematech::TVOZaECFBematech(QObject* AOwner) : TVOZaECFClass(AOwner)
{
    fpDevice->SetHandShake(hsRTS_CTS);
    fpModeloStr = QStringLiteral("Bematech");
    fpRFDID = QStringLiteral("BE");
    fpPaginaDeCodigo = 850;
    fpIdentificaConsumidorRodape = true;
}

TVOZaECFBematech::~TVOZaECFBematech() = default;

// The protocol comes next; until then the base's behaviour.
QByteArray TVOZaECFBematech::EnviaComando_ECF(const QByteArray& cmd) { return TVOZaECFClass::EnviaComando_ECF(cmd); }
bool TVOZaECFBematech::VerificaFimLeitura(QByteArray& Retorno, QDateTime& TempoLimite)
{
    return TVOZaECFClass::VerificaFimLeitura(Retorno, TempoLimite);
}
bool TVOZaECFBematech::VerificaFimImpressao(QDateTime& TempoLimite) { return TVOZaECFClass::VerificaFimImpressao(TempoLimite); }
void TVOZaECFBematech::Ativar() { TVOZaECFClass::Ativar(); }
QByteArray TVOZaECFBematech::RetornaInfoECF(const QString& Registrador) { return TVOZaECFClass::RetornaInfoECF(Registrador); }
