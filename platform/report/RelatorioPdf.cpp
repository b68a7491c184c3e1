#include "RelatorioPdf.h"

#include "EscritorPdf.h"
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

QString criadorDe(const TRelatorio& r)
{
    return r.criador.isEmpty() ? QCoreApplication::applicationName() : r.criador;
}

// Qt has no keyword setter: the keywords go in the XMP packet, which then also carries the title
// and creator Qt would have written there itself. The layer's writer writes it with or without them.
QByteArray xmp(const TRelatorio& r)
{
    const QString palavras = r.palavrasChave.isEmpty()
                                 ? QString()
                                 : QStringLiteral("<pdf:Keywords>%1</pdf:Keywords>\n").arg(xml(r.palavrasChave));
    const QString pacote = QStringLiteral(
        "<?xpacket begin='' id='W5M0MpCehiHzreSzNTczkc9d'?>\n"
        "<x:xmpmeta xmlns:x='adobe:ns:meta/'>\n"
        "<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>\n"
        "<rdf:Description rdf:about='' xmlns:dc='http://purl.org/dc/elements/1.1/' "
        "xmlns:pdf='http://ns.adobe.com/pdf/1.3/' xmlns:xmp='http://ns.adobe.com/xap/1.0/'>\n"
        "<dc:title><rdf:Alt><rdf:li xml:lang='x-default'>%1</rdf:li></rdf:Alt></dc:title>\n"
        "<xmp:CreatorTool>%2</xmp:CreatorTool>\n"
        "%3"
        "</rdf:Description>\n"
        "</rdf:RDF>\n"
        "</x:xmpmeta>\n"
        "<?xpacket end='w'?>").arg(xml(r.nome), xml(criadorDe(r)), palavras);
    return pacote.toUtf8();
}

void escreverPdfQt(const TRelatorio& r, QIODevice* destino)
{
    QPdfWriter pdf(destino);
    pdf.setResolution(600);
    pdf.setTitle(r.nome);
    pdf.setCreator(criadorDe(r));
    if (!r.palavrasChave.isEmpty())
        pdf.setDocumentXmpMetadata(xmp(r));
    // Its barcodes go on the dots of 300 dpi, which are whole dots at 600 and 1200 dpi as well: the
    // printer that will print the file is not known here.
    DesenharRelatorio(r, pdf, 1, kDpiCodigosPdf);
}

// The layer's own writer as the pages' target.
class DestinoEscritor final : public TDestinoPaginas {
public:
    void definirLayout(const QPageLayout& layout) override { documento.definirLayout(layout); }
    QPaintDevice& dispositivo() override { return documento; }
    bool novaPagina() override { return documento.novaPagina(); }
    TDocumentoPdf documento{600};
};

}  // namespace

QByteArray RelatorioParaPdf(const TRelatorio& r)
{
    {
        DestinoEscritor destino;
        DesenharRelatorio(r, destino, 1, kDpiCodigosPdf);
        if (!destino.documento.recusou()) {
            const QByteArray bytes = destino.documento.documento(r.nome, criadorDe(r), xmp(r));
            if (!bytes.isEmpty())
                return bytes;
        }
    }
    return RelatorioParaPdfQt(r);
}

QByteArray RelatorioParaPdfQt(const TRelatorio& r)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    escreverPdfQt(r, &buffer);
    buffer.close();
    return bytes;
}

void SalvarRelatorioPdf(const TRelatorio& r, const QString& arquivo)
{
    const QByteArray bytes = RelatorioParaPdf(r);
    QSaveFile f(arquivo);
    if (!f.open(QIODevice::WriteOnly))
        throw Erro(QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2").arg(arquivo, f.errorString()));
    if (f.write(bytes) != bytes.size()) {
        f.cancelWriting();
        throw Erro(QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2").arg(arquivo, f.errorString()));
    }
    if (!f.commit())
        throw Erro(QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2").arg(arquivo, f.errorString()));
}

}  // namespace plat
