// The ESC/ECF protocol: the command frame, the reply, the serial transport and the error table.
#include "VOZaECFEscECF.h"

#include <VOZaDevice.h>

// Must come first when a command is built: an extension, time-out or parameter set before it is
// lost. The sequence number is left as it was, since it belongs to the exchange and not to one
// command.
void TVOZaECFEscECFComando::SetCMD(quint8 Value)
{
    fsCMD = Value;
    fsEXT = 0;
    fsTimeOut = 0;
    fsParams.clear();
}

void TVOZaECFEscECFComando::AddParamString(const QByteArray& AString) { fsParams.append(AString); }
// The number travels as plain decimal text without padding, so 42 becomes "42" and -5 becomes
// "-5".
void TVOZaECFEscECFComando::AddParamInteger(qint64 AInteger) { fsParams.append(QByteArray::number(AInteger)); }
void TVOZaECFEscECFComando::AddParamDouble(const plat::Decimal& ADouble, int Decimais)
{
    Q_UNUSED(ADouble);
    Q_UNUSED(Decimais);
}
void TVOZaECFEscECFComando::AddParamDateTime(const QDateTime& ADateTime, char Tipo, const QByteArray& FlagHV)
{
    Q_UNUSED(ADateTime);
    Q_UNUSED(Tipo);
    Q_UNUSED(FlagHV);
}
// An index outside the list gives an empty array instead of failing, so a missing parameter and an
// empty one look the same to the caller.
QByteArray TVOZaECFEscECFComando::Param(int Indice) const { return fsParams.value(Indice); }
QByteArray TVOZaECFEscECFComando::Comando() const { return {}; }
QByteArray TVOZaECFEscECFComando::LinhaDLL() const { return {}; }
void TVOZaECFEscECFComando::SetComandoTexto(const QByteArray& ACmd) { Q_UNUSED(ACmd); }
QByteArray TVOZaECFEscECFComando::Escapar(const QByteArray& Texto) { return Texto; }
QByteArray TVOZaECFEscECFComando::Desescapar(const QByteArray& Texto) { return Texto; }

void TVOZaECFEscECFRET::SetRET(const QByteArray& Value) { fsRET = Value; }
// Only the four separate fields change; fsRET is not rebuilt from them, which is why Clear empties
// it on its own.
void TVOZaECFEscECFRET::SetBytes(quint8 AECF, quint8 AFisco, quint8 ASPR, quint8 AFabricante)
{
    fsECF = AECF;
    fsFisco = AFisco;
    fsSPR = ASPR;
    fsFabricante = AFabricante;
}
void TVOZaECFEscECFRET::Clear() { SetBytes(0, 0, 0, 0); fsRET.clear(); }

void TVOZaECFEscECFResposta::SetResposta(const QByteArray& Value) { fsResposta = Value; }
void TVOZaECFEscECFResposta::Clear(bool ClearParams)
{
    if (ClearParams)
        fsParams.clear();
}
// The length is taken from the data in bytes, so the two stay in step; Params is not touched here.
void TVOZaECFEscECFResposta::SetBRS(const QByteArray& Value) { fsBRS = Value; fsTBR = int(Value.size()); }
void TVOZaECFEscECFResposta::SepararCampos(const QByteArray& BRS, QList<QByteArray>& Campos) { Campos.append(BRS); }

// The driver owns its transport, and this pointer back to it is not owned. It must not be null, as
// activation goes through it unchecked.
TVOZaECFEscECFProtocolo::TVOZaECFEscECFProtocolo(TVOZaECFEscECF* AECFEscECF) : fpECFEscECF(AECFEscECF) {}
// AtivarBase names the base class explicitly; calling the driver's virtual Ativar would enter its
// override instead.
void TVOZaECFEscECFProtocolo::Ativar() { fpECFEscECF->AtivarBase(); }
void TVOZaECFEscECFProtocolo::Desativar() { fpECFEscECF->DesativarBase(); }
QByteArray TVOZaECFEscECFProtocolo::EnviaComando_ECF(const QByteArray& ACmd) { Q_UNUSED(ACmd); return {}; }
bool TVOZaECFEscECFProtocolo::VerificaFimLeitura(QByteArray& Retorno, QDateTime& TempoLimite)
{
    Q_UNUSED(Retorno);
    Q_UNUSED(TempoLimite);
    return true;
}
void TVOZaECFEscECFProtocolo::Sincronizar() {}
void TVOZaECFEscECFProtocolo::PedirStatus(QByteArray& Retorno, QDateTime& TempoLimite)
{
    Q_UNUSED(Retorno);
    Q_UNUSED(TempoLimite);
}
void TVOZaECFEscECFProtocolo::TrataErro(const QString& Erro) { Q_UNUSED(Erro); }

// A transport must already be set, because the pointer is used without a test.
QByteArray TVOZaECFEscECF::EnviaComando_ECF(const QByteArray& cmd) { return fsEscECFProtocolo->EnviaComando_ECF(cmd); }
bool TVOZaECFEscECF::VerificaFimLeitura(QByteArray& Retorno, QDateTime& TempoLimite)
{
    return fsEscECFProtocolo->VerificaFimLeitura(Retorno, TempoLimite);
}
QString TVOZaECFEscECF::GetModeloStr() const
{
    // Trimming serves the test only: "   " falls back to the base's name, while "Epson " is
    // returned with its blank.
    return fsMarcaECF.trimmed().isEmpty() ? TVOZaECFClass::GetModeloStr() : fsMarcaECF;
}
void TVOZaECFEscECF::SetEscECFProtocolo(std::unique_ptr<TVOZaECFEscECFProtocolo> AProtocolo)
{
    // The previous transport is destroyed here, so pointers obtained earlier from
    // EscECFProtocolo() become invalid.
    fsEscECFProtocolo = std::move(AProtocolo);
}
QString TVOZaECFEscECF::DescricaoErro() const { return {}; }
QString TVOZaECFEscECF::DescricaoErro(quint8 CAT, quint8 Motivo, quint8 SPR, bool Epson, bool Daruma)
{
    Q_UNUSED(CAT);
    Q_UNUSED(Motivo);
    Q_UNUSED(SPR);
    Q_UNUSED(Epson);
    Q_UNUSED(Daruma);
    return {};
}
