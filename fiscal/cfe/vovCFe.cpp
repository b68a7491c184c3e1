/*
 * Moves a CF-e between its object form, its XML and a file. Reading goes from bytes to decoded
 * text to the reader, which fills the document; writing goes through the writer and keeps the
 * result in m_xmlOriginal. That kept text is what AsXMLString and SaveToFile use, and changing a
 * field does not refresh it. After editing a document that already has XML, call GerarXML before
 * saving.
 */
#include "vovCFe.h"

#include "vovCFeR.h"
#include "vovCFeW.h"

#include <VOZaDFeException.h>
#include <VOZaDFeSSL.h>
#include <vovAuxiliar.h>

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace vovCFe {

QByteArray LerArquivoDocumento(const QString& arquivo)
{
    QFile f(arquivo);
    if (!QFileInfo::exists(arquivo))
        throw EVOZaDFeException(QStringLiteral("Arquivo não encontrado: %1").arg(arquivo));
    if (!f.open(QIODevice::ReadOnly))
        throw EVOZaDFeException(QStringLiteral("Não foi possível ler o arquivo %1: %2").arg(arquivo, f.errorString()));
    QByteArray bytes = f.readAll();
    // readAll reports no failure of its own, so a read that broke off midway is only noticed
    // through the file's error state.
    if (f.error() != QFileDevice::NoError)
        throw EVOZaDFeException(QStringLiteral("Não foi possível ler o arquivo %1: %2").arg(arquivo, f.errorString()));
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    return bytes;
}

void GravarArquivoDocumento(const QString& arquivo, const QByteArray& bytes, bool privado)
{
    QSaveFile f(arquivo);
    // The folder is the caller's: a missing one is an error, not something to make.
    f.setDirectWriteFallback(false);
    if (!f.open(QIODevice::WriteOnly))
        throw EVOZaDFeException(QStringLiteral("Não foi possível gravar o arquivo %1: %2").arg(arquivo, f.errorString()));
    // Set after opening, when the temporary file exists, and before any content is written to it.
    if (privado)
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // Only commit replaces the target. After a short write it is not called, and the temporary
    // file is discarded with the object.
    if (f.write(bytes) != bytes.size() || !f.commit())
        throw EVOZaDFeException(QStringLiteral("Não foi possível gravar o arquivo %1: %2").arg(arquivo, f.errorString()));
}

QString TextoDoDocumento(const QByteArray& bytes)
{
    QString texto = TextoDoDocumentoXML(bytes);
    if (TemDeclaracaoUTF8(texto) && texto.startsWith(QLatin1String("<?xml"))) {
        // Cuts through the closing "?>", whose two characters are the added 2. A declaration that
        // is never closed stays in the text.
        const qsizetype fim = texto.indexOf(QLatin1String("?>"));
        if (fim >= 0)
            texto.remove(0, fim + 2);
    }
    return texto;
}

TCFe::TCFe()
{
    Clear();
}

// The writer options, such as RetirarAcentos and IdentarXML, are not touched and carry over to the
// next document.
void TCFe::Clear()
{
    infCFe.Clear();
    ide.Clear();
    Emit.Clear();
    ClearSessao();
}

void TCFe::ClearSessao()
{
    // Dropping the kept XML makes the next AsXMLString generate the new sale instead of returning
    // the previous one.
    m_xmlOriginal.clear();
    NomeArquivo.clear();
    ide.ClearSessao();
    Dest.Clear();
    Entrega.Clear();
    Det.Clear();
    Total.Clear();
    Pagto.Clear();
    InfAdic.Clear();
    obsFisco.Clear();
    signature.Clear();
}

QByteArray TCFe::AsXMLString()
{
    if (m_xmlOriginal.isEmpty())
        GerarXML(false);
    return m_xmlOriginal;
}

void TCFe::SetXMLString(const QByteArray& AValue)
{
    vovCFeR::TCFeR leitor(*this);
    leitor.Leitor.Arquivo = TextoDoDocumento(AValue);
    leitor.LerXml();
    // Stored only once LerXml has returned, so a reading that throws leaves the earlier XML in
    // place.
    m_xmlOriginal = AValue;
}

QByteArray TCFe::GerarXML(bool ApenasTagsAplicacao)
{
    vovCFeW::TCFeW escritor(*this);
    // The options are copied at each call, so a change affects the next generation and not the XML
    // already kept.
    escritor.Gerador.Opcoes.RetirarAcentos = RetirarAcentos;
    escritor.Gerador.Opcoes.RetirarEspacos = RetirarEspacos;
    escritor.Gerador.Opcoes.IdentarXML = IdentarXML;
    escritor.Gerador.Opcoes.TamanhoIdentacao = TamanhoIdentacao;
    escritor.Opcoes.AjustarTagNro = AjustarTagNro;
    escritor.GerarXml(ApenasTagsAplicacao);
    m_xmlOriginal = QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>") + escritor.Gerador.ArquivoFormatoXML.toUtf8();
    return m_xmlOriginal;
}

bool TCFe::LoadFromFile(const QString& AFileName)
{
    SetXMLString(LerArquivoDocumento(AFileName));
    // Set after a successful reading; a failed load keeps the earlier name.
    NomeArquivo = AFileName;
    return true;
}

bool TCFe::SaveToFile(const QString& AFileName)
{
    const QByteArray bytes = AsXMLString();
    // An empty text still creates a file where none exists. When the write is skipped, the name is
    // recorded and the result is true all the same.
    if (!bytes.isEmpty() || !QFileInfo::exists(AFileName))
        GravarArquivoDocumento(AFileName, bytes);
    NomeArquivo = AFileName;
    return true;
}

}  // namespace vovCFe
