#include "RelatorioPdf.h"

#include "Relatorio.h"

#include <Abortar.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QPdfWriter>
#include <QSaveFile>

namespace plat {

namespace {

constexpr double kDpiCodigosPdf = 300;

QString xml(const QString& t)
{
    return t.toHtmlEscaped();
}

// Qt has no keyword setter: the keywords go in the XMP packet, which then also carries the title
// and creator Qt would have written there itself.
QByteArray xmp(const TRelatorio& r)
{
    const QString criador = r.criador.isEmpty() ? QCoreApplication::applicationName() : r.criador;
    const QString pacote = QStringLiteral(
        "<?xpacket begin='' id='W5M0MpCehiHzreSzNTczkc9d'?>\n"
        "<x:xmpmeta xmlns:x='adobe:ns:meta/'>\n"
        "<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>\n"
        "<rdf:Description rdf:about='' xmlns:dc='http://purl.org/dc/elements/1.1/' "
        "xmlns:pdf='http://ns.adobe.com/pdf/1.3/' xmlns:xmp='http://ns.adobe.com/xap/1.0/'>\n"
        "<dc:title><rdf:Alt><rdf:li xml:lang='x-default'>%1</rdf:li></rdf:Alt></dc:title>\n"
        "<xmp:CreatorTool>%2</xmp:CreatorTool>\n"
        "<pdf:Keywords>%3</pdf:Keywords>\n"
        "</rdf:Description>\n"
        "</rdf:RDF>\n"
        "</x:xmpmeta>\n"
        "<?xpacket end='w'?>").arg(xml(r.nome), xml(criador), xml(r.palavrasChave));
    return pacote.toUtf8();
}

void escreverPdf(const TRelatorio& r, QIODevice* destino)
{
    QPdfWriter pdf(destino);
    pdf.setResolution(600);
    pdf.setTitle(r.nome);
    pdf.setCreator(r.criador.isEmpty() ? QCoreApplication::applicationName() : r.criador);
    if (!r.palavrasChave.isEmpty())
        pdf.setDocumentXmpMetadata(xmp(r));
    // Its barcodes go on the dots of 300 dpi, which are whole dots at 600 and 1200 dpi as well: the
    // printer that will print the file is not known here.
    DesenharRelatorio(r, pdf, 1, kDpiCodigosPdf);
}

}  // namespace

QByteArray RelatorioParaPdf(const TRelatorio& r)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    escreverPdf(r, &buffer);
    buffer.close();
    return bytes;
}

void SalvarRelatorioPdf(const TRelatorio& r, const QString& arquivo)
{
    QSaveFile f(arquivo);
    if (!f.open(QIODevice::WriteOnly))
        throw Erro(QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2").arg(arquivo, f.errorString()));
    escreverPdf(r, &f);
    if (!f.commit())
        throw Erro(QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2").arg(arquivo, f.errorString()));
}

}  // namespace plat
