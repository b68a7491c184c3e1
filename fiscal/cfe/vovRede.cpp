/*
 * Maps the network enumerations to their document codes and back, and gives the model its text and
 * file forms. Writing and reading share one table per enumeration, so a code added there works in
 * both directions. Loading goes through SetXMLString and saving through AsXMLString, which build a
 * reader or a writer on this object for that single call.
 */
#include "vovRede.h"

#include "vovCFe.h"
#include "vovRedeR.h"
#include "vovRedeW.h"

#include <vovConversao.h>

namespace vovRede {

namespace {

const TvovParCodigo<TTipoInterface> kInterfaces[] = {{"ETHE", infETHE}, {"WIFI", infWIFI}};
const TvovParCodigo<TSegSemFio> kSeguranca[] = {{"", segNONE},        {"WEP", segWEP},
                                                 {"WPA", segWPA},      {"WPA2", segWPA2},
                                                 {"WPAPERSONAL", segWPA_PERSONAL}, {"WPAENTERPRISE", segWPA_ENTERPRISE}};
const TvovParCodigo<TTipoLan> kLans[] = {{"DHCP", lanDHCP}, {"PPPoE", lanPPPoE}, {"IPFIX", lanIPFIX}};

}  // namespace

QString TipoInterfaceToStr(TTipoInterface t) { return ValorEnumToStr(t, kInterfaces); }
TTipoInterface StrToTipoInterface(const QString& s)
{
    // The flag is dropped, so a caller cannot tell an unknown text from a real "ETHE".
    bool ok = false;
    return StrToValorEnum(ok, s, kInterfaces);
}
QString SegSemFioToStr(TSegSemFio t) { return ValorEnumToStr(t, kSeguranca); }
TSegSemFio StrToSegSemFio(const QString& s)
{
    bool ok = false;
    return StrToValorEnum(ok, s, kSeguranca);
}
QString TipoLanToStr(TTipoLan t) { return ValorEnumToStr(t, kLans); }
TTipoLan StrToTipoLan(const QString& s)
{
    bool ok = false;
    return StrToValorEnum(ok, s, kLans);
}

QByteArray TRede::AsXMLString() const
{
    vovRedeW::TRedeW escritor(*this);
    escritor.GerarXml();
    return escritor.Gerador.ArquivoFormatoXML.toUtf8();
}

void TRede::SetXMLString(const QByteArray& AValue)
{
    vovRedeR::TRedeR leitor(*this);
    leitor.Leitor.Arquivo = vovCFe::TextoDoDocumento(AValue);
    leitor.LerXml();
}

bool TRede::LoadFromFile(const QString& AFileName)
{
    // The result is true whenever the call returns; a failed read can show only as an exception.
    SetXMLString(vovCFe::LerArquivoDocumento(AFileName));
    return true;
}

bool TRede::SaveToFile(const QString& AFileName, bool) const
{
    vovCFe::GravarArquivoDocumento(AFileName, AsXMLString(), true);
    return true;
}

}  // namespace vovRede
