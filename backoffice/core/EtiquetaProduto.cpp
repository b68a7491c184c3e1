/*
 * Turns an XML label layout and a list of product records into a paged report. The reader checks
 * structure, numbers and fit on the page while filling the layout, and raises one kind of error
 * for whatever it refuses. The report builder then relies on those checks: it divides by the
 * columns and rows per page without testing them again. Layout measures stay in millimetres until
 * the controls are placed. A bar code is drawn as a picture through zint, and a code that yields
 * no picture is printed as text in the same box.
 */
#include "EtiquetaProduto.h"

#include <Abortar.h>
#include <RelatorioControles.h>

#include <QFile>
#include <QImage>
#include <QXmlStreamReader>

#include <zint.h>

#include <cmath>
#include <memory>

namespace etiquetas {

namespace {

// Report units are 96 to the inch of 25.4 mm, so a page 210 mm wide becomes about 793.7 units.
constexpr double kUnidadesPorMm = 96.0 / 25.4;

[[noreturn]] void invalido(const QString& motivo)
{
    throw plat::Erro(QStringLiteral("Formato de etiqueta inválido: %1").arg(motivo));
}

double numero(const QXmlStreamAttributes& a, const char* nome, double padrao, bool positivo)
{
    const QString n = QString::fromLatin1(nome);
    if (!a.hasAttribute(n))
        return padrao;
    bool ok = false;
    const double v = a.value(n).toString().trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v) || v < 0 || (positivo && v <= 0) || v > 10000)
        invalido(QStringLiteral("valor \"%1\" de \"%2\"").arg(a.value(n).toString(), n));
    return v;
}

}  // namespace

// An unknown name gives an empty text. The names here must match CamposEtiqueta, which the reader
// checks against: a field added only there would be accepted in a layout and print empty.
QString TRegistroEtiqueta::campo(const QString& nome) const
{
    if (nome == QLatin1String("Codigo"))
        return Codigo;
    if (nome == QLatin1String("Descricao"))
        return Descricao;
    if (nome == QLatin1String("Valor"))
        return Valor;
    if (nome == QLatin1String("Cod_Interno"))
        return Cod_Interno;
    if (nome == QLatin1String("Empresa"))
        return Empresa;
    return {};
}

const QStringList& CamposEtiqueta()
{
    static const QStringList l{QStringLiteral("Codigo"), QStringLiteral("Descricao"), QStringLiteral("Valor"),
                               QStringLiteral("Cod_Interno"), QStringLiteral("Empresa")};
    return l;
}

int TLayoutEtiqueta::linhasPorPagina() const
{
    // One gap is added to the usable height because the last row needs none after it. The built-in
    // layout gives (297 - 10 + 0) / 38.1 = 7.53, so 7 rows. The tiny addend keeps a row that fits
    // exactly from being lost to rounding.
    return int(std::floor((alturaPagina - margemSuperior + espacoLinhas + 1e-9) / (altura + espacoLinhas)));
}

QString TextoLayoutPadrao()
{
    return QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!-- Etiqueta padrão: três por linha em A4, descrição e valor centralizados, código de barras EAN-13. -->\n"
        "<etiqueta>\n"
        "  <pagina largura=\"210\" altura=\"297\" margem-esquerda=\"7\" margem-superior=\"10\"/>\n"
        "  <rotulo largura=\"63.5\" altura=\"38.1\" colunas=\"3\" espaco-colunas=\"2.5\" espaco-linhas=\"0\"/>\n"
        "  <texto campo=\"Descricao\" x=\"2\" y=\"2\" largura=\"59.5\" altura=\"9\" fonte=\"8\" negrito=\"sim\" alinhamento=\"centro\"/>\n"
        "  <texto campo=\"Valor\" x=\"2\" y=\"11\" largura=\"59.5\" altura=\"6\" fonte=\"11\" negrito=\"sim\" alinhamento=\"centro\"/>\n"
        "  <codigo-barras campo=\"Codigo\" x=\"9\" y=\"18\" largura=\"45.5\" altura=\"18\"/>\n"
        "</etiqueta>\n");
}

// The built-in layout goes through the same parser and checks as a file, so its text must stay
// valid or this call throws.
TLayoutEtiqueta LayoutPadrao() { return LerLayoutTexto(TextoLayoutPadrao().toUtf8()); }

TLayoutEtiqueta LerLayout(const QString& arquivo)
{
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly))
        invalido(QStringLiteral("o arquivo %1 não pôde ser lido (%2)").arg(arquivo, f.errorString()));
    // The size is tested before reading, so a file over 1 MiB is not loaded into memory.
    if (f.size() > 1024 * 1024)
        invalido(QStringLiteral("o arquivo %1 é grande demais").arg(arquivo));
    return LerLayoutTexto(f.readAll());
}

// Walks the start elements once. The root is entered, and each child is read from its attributes
// and then skipped whole, so anything nested inside it is ignored. Attributes left out of <pagina>
// and <rotulo> keep the defaults of TLayoutEtiqueta, but both elements must be present.
TLayoutEtiqueta LerLayoutTexto(const QByteArray& xml)
{
    TLayoutEtiqueta l;
    l.campos.clear();
    QXmlStreamReader r(xml);
    bool raiz = false, pagina = false, rotulo = false;
    int codigos = 0;
    while (!r.atEnd()) {
        r.readNext();
        // Tested before the start-element filter, which would otherwise pass over the DTD token
        // silently.
        if (r.isDTD())
            invalido(QStringLiteral("declarações DTD não são aceitas"));
        if (!r.isStartElement())
            continue;
        const QString nome = r.name().toString();
        const QXmlStreamAttributes a = r.attributes();
        if (!raiz) {
            if (nome != QLatin1String("etiqueta"))
                invalido(QStringLiteral("o elemento raiz deve ser <etiqueta>, não <%1>").arg(nome));
            raiz = true;
            // Moves on without skipCurrentElement, which would swallow the whole layout along with
            // the root.
            continue;
        }
        if (nome == QLatin1String("pagina")) {
            pagina = true;
            l.larguraPagina = numero(a, "largura", l.larguraPagina, true);
            l.alturaPagina = numero(a, "altura", l.alturaPagina, true);
            l.margemEsquerda = numero(a, "margem-esquerda", l.margemEsquerda, false);
            l.margemSuperior = numero(a, "margem-superior", l.margemSuperior, false);
        } else if (nome == QLatin1String("rotulo")) {
            rotulo = true;
            l.largura = numero(a, "largura", l.largura, true);
            l.altura = numero(a, "altura", l.altura, true);
            const double c = numero(a, "colunas", l.colunas, true);
            // Together with the positive check this leaves a whole number from 1 to 50, so the
            // conversion to int loses nothing and the column count can serve as a divisor.
            if (c != std::floor(c) || c > 50)
                invalido(QStringLiteral("número de colunas \"%1\"").arg(a.value(QStringLiteral("colunas")).toString()));
            l.colunas = int(c);
            l.espacoColunas = numero(a, "espaco-colunas", l.espacoColunas, false);
            l.espacoLinhas = numero(a, "espaco-linhas", l.espacoLinhas, false);
        } else if (nome == QLatin1String("texto") || nome == QLatin1String("codigo-barras")) {
            TCampoLayout c;
            c.codigoBarras = nome == QLatin1String("codigo-barras");
            c.campo = a.value(QStringLiteral("campo")).toString();
            c.texto = a.value(QStringLiteral("texto")).toString();
            if (c.codigoBarras && ++codigos > 1)
                invalido(QStringLiteral("mais de um código de barras"));
            if (!c.campo.isEmpty() && !CamposEtiqueta().contains(c.campo))
                invalido(QStringLiteral("campo desconhecido \"%1\"").arg(c.campo));
            // A plain text needs a field or a fixed `texto`; a bar code needs a field, since a
            // fixed text is not accepted in its place. When a text has both, the field wins at
            // printing.
            if (c.campo.isEmpty() && (c.codigoBarras || c.texto.isEmpty()))
                invalido(QStringLiteral("<%1> sem campo").arg(nome));
            c.x = numero(a, "x", 0, false);
            c.y = numero(a, "y", 0, false);
            c.largura = numero(a, "largura", 0, true);
            c.altura = numero(a, "altura", 0, true);
            c.fonte = numero(a, "fonte", 8, true);
            // Only the exact word "sim" means bold, and an unrecognised alignment falls back to
            // the left instead of raising an error.
            c.negrito = a.value(QStringLiteral("negrito")).toString() == QLatin1String("sim");
            const QString al = a.value(QStringLiteral("alinhamento")).toString();
            c.alinhamento = al == QLatin1String("centro")    ? plat::TAlinhamento::Centro
                            : al == QLatin1String("direita") ? plat::TAlinhamento::Direita
                                                             : plat::TAlinhamento::Esquerda;
            l.campos.append(c);
        } else {
            invalido(QStringLiteral("elemento desconhecido <%1>").arg(nome));
        }
        r.skipCurrentElement();
    }
    // Malformed XML also ends the loop, so the parser's error is reported first, with its line,
    // before the checks for missing elements.
    if (r.hasError())
        invalido(QStringLiteral("%1 (linha %2)").arg(r.errorString()).arg(r.lineNumber()));
    if (!raiz)
        invalido(QStringLiteral("arquivo vazio"));
    if (!pagina || !rotulo)
        invalido(QStringLiteral("faltam <pagina> e <rotulo>"));
    // There is one gap fewer than columns: the built-in layout needs 7 + 3 × 63.5 + 2 × 2.5 =
    // 202.5 mm of its 210. The small tolerance accepts an exact fit despite rounding.
    if (l.margemEsquerda + l.colunas * l.largura + (l.colunas - 1) * l.espacoColunas > l.larguraPagina + 1e-9)
        invalido(QStringLiteral("as colunas não cabem na largura da página"));
    if (l.linhasPorPagina() < 1)
        invalido(QStringLiteral("a etiqueta não cabe na altura da página"));
    return l;
}

QString ValorEtiqueta(const plat::Decimal& preco) { return QStringLiteral("R$ ") + preco.paraTextoBrasil(2); }

// The first twelve digits weigh 1 and 3 in turn, and the last must bring the sum to a multiple of
// ten. For "1234567890128" the sum is 26 + 3 × 22 = 92, so the check digit is 8. The outer % 10
// turns a result of 10 into 0.
bool EhEAN13(const QString& codigo)
{
    if (codigo.size() != 13)
        return false;
    int soma = 0;
    for (int i = 0; i < 13; ++i) {
        // isDigit also accepts digits of other scripts; the second test leaves only '0' to '9',
        // for which subtracting '0' gives the value.
        if (!codigo.at(i).isDigit() || codigo.at(i).unicode() > '9')
            return false;
        if (i < 12)
            soma += (codigo.at(i).unicode() - '0') * (i % 2 ? 3 : 1);
    }
    return (10 - soma % 10) % 10 == codigo.at(12).unicode() - '0';
}

QImage ImagemEAN13(const QString& codigo)
{
    if (!EhEAN13(codigo))
        return {};
    // The deleter frees the zint symbol, with its bitmap, on every return path.
    std::unique_ptr<zint_symbol, void (*)(zint_symbol*)> s(ZBarcode_Create(), ZBarcode_Delete);
    if (!s)
        return {};
    s->symbology = BARCODE_EANX;
    s->scale = 1;
    s->show_hrt = 1;
    const QByteArray dados = codigo.toLatin1();
    // zint returns warnings below 5 and errors from 5 up, so a symbol made with a warning is still
    // used.
    if (ZBarcode_Encode_and_Buffer(s.get(), reinterpret_cast<const unsigned char*>(dados.constData()), int(dados.size()), 0) >= 5)
        return {};
    QImage img(s->bitmap_width, s->bitmap_height, QImage::Format_Mono);
    img.setColor(0, qRgb(255, 255, 255));
    img.setColor(1, qRgb(0, 0, 0));
    // The bitmap holds three bytes per pixel, row after row without padding, so one pointer runs
    // through it. The picture is black and white, and the first byte is enough to choose the
    // colour index. The pixels are copied, so the image outlives the symbol.
    const unsigned char* p = s->bitmap;
    for (int y = 0; y < s->bitmap_height; ++y)
        for (int x = 0; x < s->bitmap_width; ++x, p += 3)
            img.setPixel(x, y, p[0] < 128 ? 1 : 0);
    return img;
}

// Needs a layout with at least one column and one row per page, as LerLayoutTexto ensures;
// otherwise the modulo below would divide by zero. An empty list of records produces a document
// without pages.
plat::TRelatorio RelatorioEtiquetas(const TLayoutEtiqueta& l, const QList<TRegistroEtiqueta>& registros)
{
    plat::TDocumentoControles doc;
    doc.largura = l.larguraPagina * kUnidadesPorMm;
    doc.altura = l.alturaPagina * kUnidadesPorMm;
    doc.titulo = QStringLiteral("Etiquetas");
    const int porPagina = l.colunas * l.linhasPorPagina();
    for (int k = 0; k < registros.size(); ++k) {
        if (k % porPagina == 0) {
            doc.paginas.append(plat::TPaginaPreparada{});
            doc.paginas.last().pagina = int(doc.paginas.size());
        }
        const int posicao = k % porPagina;
        // Labels fill a row from left to right, then the next row. With the built-in layout a page
        // holds 21: record 22, counting from 0, opens the second page at position 1, so x0 = 7 +
        // 66 = 73 mm and y0 = 10 mm.
        const double x0 = l.margemEsquerda + (posicao % l.colunas) * (l.largura + l.espacoColunas);
        const double y0 = l.margemSuperior + (posicao / l.colunas) * (l.altura + l.espacoLinhas);
        const TRegistroEtiqueta& reg = registros.at(k);
        for (const TCampoLayout& c : l.campos) {
            const double x = (x0 + c.x) * kUnidadesPorMm, y = (y0 + c.y) * kUnidadesPorMm;
            const double w = c.largura * kUnidadesPorMm, h = c.altura * kUnidadesPorMm;
            const QString texto = c.campo.isEmpty() ? c.texto : reg.campo(c.campo);
            if (c.codigoBarras) {
                const QImage img = ImagemEAN13(texto);
                if (!img.isNull()) {
                    plat::TControle ctl;
                    ctl.nome = QStringLiteral("codigo_barras");
                    ctl.tipo = plat::TTipoControle::Imagem;
                    ctl.x = x;
                    ctl.y = y;
                    ctl.largura = w;
                    ctl.altura = h;
                    ctl.imagem = img;
                    ctl.modo = plat::TModoImagem::Ajustar;
                    doc.paginas.last().controles.append(ctl);
                    continue;
                }
                // No valid EAN-13: the code as text in the bar code's box.
                doc.paginas.last().controles.append(
                    plat::TControle::Rotulo(QStringLiteral("codigo"), x, y, w, h, texto, 9, false, plat::TAlinhamento::Centro));
                continue;
            }
            plat::TControle t = plat::TControle::Rotulo(c.campo.isEmpty() ? QStringLiteral("texto") : c.campo, x, y, w, h,
                                                        texto, c.fonte, c.negrito, c.alinhamento);
            // Rotulo() fills in the box and the style, and the type is changed afterwards; the
            // text fallback for a bar code keeps the type Rotulo() gave it.
            t.tipo = plat::TTipoControle::Memo;
            doc.paginas.last().controles.append(t);
        }
    }
    // The page total is known only after all records are placed, so it is written into every page
    // at the end.
    for (plat::TPaginaPreparada& p : doc.paginas)
        p.paginas = int(doc.paginas.size());
    return plat::RelatorioDeControles(doc, QStringLiteral("Etiquetas"), QStringLiteral("Kestrunova"));
}

}  // namespace etiquetas
