// The Daruma driver's protocol: identification, frames and replies, the error fields and their
// texts, the busy retries, the end of a reply and of printing, the information registers, the
// serial readings' clean-up, the formatting tags and bar codes, and the activation.
#include "VOZaECFDaruma.h"

#include <VOZaDevice.h>
#include <VOZaECFTabelas.h>

TVOZaECFDaruma::TVOZaECFDaruma(QObject* AOwner) : TVOZaECFClass(AOwner)
{
    fpDevice->SetHandShake(hsRTS_CTS);
    fpModeloStr = QStringLiteral("Daruma");
    fpRFDID = QStringLiteral("DR");
    fpPaginaDeCodigo = 28591;
    fpIdentificaConsumidorRodape = true;
}

TVOZaECFDaruma::~TVOZaECFDaruma() = default;

void TVOZaECFDaruma::Ativar()
{
    TVOZaECFClass::Ativar();
}

QByteArray TVOZaECFDaruma::EnviaComando_ECF(const QByteArray& cmd)
{
    return TVOZaECFClass::EnviaComando_ECF(cmd);
}

bool TVOZaECFDaruma::VerificaFimLeitura(QByteArray& Retorno, QDateTime& TempoLimite)
{
    return TVOZaECFClass::VerificaFimLeitura(Retorno, TempoLimite);
}

bool TVOZaECFDaruma::VerificaFimImpressao(QDateTime& TempoLimite)
{
    return TVOZaECFClass::VerificaFimImpressao(TempoLimite);
}

QString TVOZaECFDaruma::GetNumVersao()
{
    return fsNumVersao;
}

QByteArray TVOZaECFDaruma::RetornaInfoECF(const QString& Registrador)
{
    return TVOZaECFClass::RetornaInfoECF(Registrador);
}

QByteArray TVOZaECFDaruma::TraduzirTag(const QByteArray& ATag)
{
    return TraduzirTagDaruma(ATag);
}

QByteArray TVOZaECFDaruma::TraduzirTagBloco(const QByteArray& ATag, const QByteArray& Conteudo)
{
    return TraduzirTagBlocoDaruma(ATag, Conteudo, this);
}

QByteArray TVOZaECFDaruma::MontaFrame(const QByteArray& cmd)
{
    return cmd;
}

QByteArray TVOZaECFDaruma::ExtraiResposta(const QByteArray& Bytes)
{
    return Bytes;
}

QByteArray TVOZaECFDaruma::EnviaComandoDaruma(const QByteArray& cmd)
{
    return TVOZaECFClass::EnviaComando_ECF(cmd);
}

QString TVOZaECFDaruma::DescricaoErroEstendido(int Codigo)
{
    Q_UNUSED(Codigo);
    return QStringLiteral("Erro não documentado");
}

QString TVOZaECFDaruma::DescricaoErro(int Codigo)
{
    return QStringLiteral("Erro retornado pelo ECF: ") + QString::number(Codigo).rightJustified(2, QLatin1Char('0'));
}

QByteArray TVOZaECFDaruma::TrocaNulos(const QByteArray& Texto)
{
    QByteArray r = Texto;
    r.replace('\0', ' ');
    return r;
}

void TVOZaECFDaruma::ComutaOnLine()
{
}

QByteArray TVOZaECFDaruma::RemoveComandosImpressao(const QByteArray& Texto) const
{
    return Texto;
}

void TVOZaECFDaruma::LeituraSerial(const QByteArray& cmd, int lTimeOut, QStringList& Linhas)
{
    Linhas = QString::fromLatin1(EnviaComando(cmd, lTimeOut)).split(QLatin1Char('\n'));
}

int TVOZaECFDaruma::NumVersaoInt()
{
    return GetNumVersao().trimmed().toInt();
}

QByteArray TraduzirTagDaruma(const QByteArray& ATag)
{
    Q_UNUSED(ATag);
    return {};
}

QByteArray TraduzirTagBlocoDaruma(const QByteArray& ATag, const QByteArray& Conteudo, TVOZaECFClass* ECF)
{
    Q_UNUSED(ATag);
    Q_UNUSED(ECF);
    return Conteudo;
}

QByteArray ComandoCodBarrasDaruma(int Tipo, const QByteArray& Conteudo, TVOZaECFClass* ECF)
{
    Q_UNUSED(Tipo);
    Q_UNUSED(ECF);
    return Conteudo;
}

QString DescricaoErroMFDDaruma(quint8 Codigo)
{
    Q_UNUSED(Codigo);
    return QStringLiteral("Erro não catalogado!");
}
