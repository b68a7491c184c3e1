/*
 * Holds one cancellation document and converts it to and from XML by lending itself to a reader or
 * a writer built for a single call. The XML last read or generated is kept beside the fields, and
 * editing a field does not refresh it: GerarXML has to run before changed data reaches AsXMLString
 * or SaveToFile.
 */
#include "vovCFeCanc.h"

#include "vovCFeCancR.h"
#include "vovCFeCancW.h"

#include <QFileInfo>

namespace vovCFeCanc {

TCFeCanc::TCFeCanc()
{
    Clear();
}

void TCFeCanc::Clear()
{
    infCFe.Clear();
    ide.Clear();
    Emit.Clear();
    ClearSessao();
}

void TCFeCanc::ClearSessao()
{
    m_xmlOriginal.clear();
    NomeArquivo.clear();
    // The cash desk's settings in ide (cUF, modelo, nserieSAT, CNPJ, signAC, numeroCaixa) survive
    // this call, as do Emit and infCFe.
    ide.ClearSessao();
    Dest = TDest();
    Total = TTotal();
    InfAdic.obsFisco.Clear();
    signature.Clear();
}

QByteArray TCFeCanc::AsXMLString()
{
    if (m_xmlOriginal.isEmpty())
        GerarXML(false);
    return m_xmlOriginal;
}

void TCFeCanc::SetXMLString(const QByteArray& AValue)
{
    vovCFeCancR::TCFeCancR leitor(*this);
    leitor.Leitor.Arquivo = vovCFe::TextoDoDocumento(AValue);
    leitor.LerXml();
    // Stored only after LerXml, because the reader clears the model and this text with it.
    m_xmlOriginal = AValue;
}

QByteArray TCFeCanc::GerarXML(bool ApenasTagsAplicacao)
{
    vovCFeCancW::TCFeCancW escritor(*this);
    escritor.Gerador.Opcoes.RetirarAcentos = RetirarAcentos;
    escritor.Gerador.Opcoes.RetirarEspacos = RetirarEspacos;
    escritor.Gerador.Opcoes.IdentarXML = IdentarXML;
    escritor.Gerador.Opcoes.TamanhoIdentacao = TamanhoIdentacao;
    escritor.GerarXml(ApenasTagsAplicacao);
    // The declaration says UTF-8, and so the device gets it.
    m_xmlOriginal = escritor.Gerador.ArquivoFormatoXML.toUtf8();
    return m_xmlOriginal;
}

bool TCFeCanc::LoadFromFile(const QString& AFileName)
{
    SetXMLString(vovCFe::LerArquivoDocumento(AFileName));
    NomeArquivo = AFileName;
    return true;
}

bool TCFeCanc::SaveToFile(const QString& AFileName)
{
    const QByteArray bytes = AsXMLString();
    // Empty bytes never overwrite a file that exists.
    if (!bytes.isEmpty() || !QFileInfo::exists(AFileName))
        vovCFe::GravarArquivoDocumento(AFileName, bytes);
    NomeArquivo = AFileName;
    return true;
}

}  // namespace vovCFeCanc
