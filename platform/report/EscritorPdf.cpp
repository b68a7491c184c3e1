/*
 * Turns QPainter calls straight into a PDF: a paint device whose engine writes page operators as
 * the painting goes. The engine fills one page buffer at a time, compressed when the page closes,
 * and gathers the faces, the glyphs used and the pictures beside it. documento() then numbers the
 * objects and writes them with the cross-reference table. What the engine cannot reproduce sets
 * m_recusou, which stays set for the document and makes documento() return nothing. The order is:
 * set the layout, paint (novaPagina between pages), end the painter, then ask for the document.
 */
#include "EscritorPdf.h"

#include "FontesRelatorio.h"

#include <QDateTime>
#include <QGlyphRun>
#include <QHash>
#include <QImage>
#include <QMap>
#include <QMutex>
#include <QPaintEngine>
#include <QPainterPath>
#include <QPixmap>
#include <QRawFont>
#include <QTextLayout>
#include <QVarLengthArray>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace plat {

namespace {

// ---- numbers and strings in the file ----

// A number as Qt's engine writes one: nine digits, the fraction cut rather than rounded (poppler
// orders the words it reads by their positions, so the same figures read in the same order).
void numero(QByteArray& o, double v)
{
    char buf[40];
    int n = 0;
    // PDF has no form for a NaN, so it is written as 0.
    if (std::isnan(v)) {
        o += '0';
        return;
    }
    if (v < 0) {
        buf[n++] = '-';
        v = -v;
    }
    // From here up the integer part may not fit the unsigned used below, so the value goes out
    // with no fraction; its sign is already in buf.
    if (v >= 4294967295.0) {
        o.append(buf, n);
        o += QByteArray::number(v, 'f', 0);
        return;
    }
    unsigned inteiro = unsigned(v);
    const double fracao = v - double(inteiro);
    int ifracao = int(fracao * 1000000000);
    // A fraction just below 1 can round up to 1000000000 in the multiplication; it is carried into
    // the integer part, since a tenth digit would not fit the loop below.
    if (ifracao == 1000000000) {
        ++inteiro;
        ifracao = 0;
    }
    char digitos[16];
    int d = 0;
    while (inteiro) {
        digitos[d++] = char('0' + inteiro % 10);
        inteiro /= 10;
    }
    // fator is the place of the first fraction digit. Each integer digit takes one place from the
    // fraction, so nine digits remain in all: 12.5 has two, fator falls to 1000000 and ifracao to
    // 5000000, and the text is 12.5000000. With nine or more integer digits ifracao ends as 0 and
    // no fraction is written.
    int fator = 100000000;
    if (d == 0) {
        buf[n++] = '0';
    } else {
        while (d) {
            buf[n++] = digitos[--d];
            fator /= 10;
            ifracao /= 10;
        }
    }
    // A fraction that was cut to nothing leaves no point either: 72.0 is written as 72.
    if (ifracao) {
        buf[n++] = '.';
        while (fator) {
            buf[n++] = char('0' + (ifracao / fator) % 10);
            fator /= 10;
        }
    }
    o.append(buf, n);
}

// A position in Qt's fixed point (1/64), as its text engine places glyphs.
double fixo(double v)
{
    // Rounds to the nearest 1/64, halves away from zero: 10.3 × 64 is 659.2, kept as 659, which is
    // 10.296875.
    return double(int(v * 64 + (v < 0 ? -0.5 : 0.5))) / 64.0;
}

// Numbers bring their own trailing blank, so operands and the operator's name can be chained with
// no separator. Where the blank is not wanted, as in an object's number, the callers write
// QByteArray::number instead.
QByteArray& operator<<(QByteArray& o, double v)
{
    numero(o, v);
    o += ' ';
    return o;
}

QByteArray& operator<<(QByteArray& o, int v)
{
    o += QByteArray::number(v);
    o += ' ';
    return o;
}

QByteArray& operator<<(QByteArray& o, const char* s)
{
    o += s;
    return o;
}

QByteArray& operator<<(QByteArray& o, const QByteArray& s)
{
    o += s;
    return o;
}

// cm multiplies into the matrix in force and does not replace it, so a matrix meant for one
// drawing must stand between q and Q. The page's own matrix is written outside them and holds for
// the whole page.
void matriz(QByteArray& o, const QTransform& t)
{
    o << t.m11() << t.m12() << t.m21() << t.m22() << t.dx() << t.dy() << "cm\n";
}

// Keeps the low 16 bits, enough for what is passed here: glyph ids and UTF-16 units.
void hex4(QByteArray& o, unsigned v)
{
    static const char d[] = "0123456789ABCDEF";
    o += d[(v >> 12) & 15];
    o += d[(v >> 8) & 15];
    o += d[(v >> 4) & 15];
    o += d[v & 15];
}

// A text string of the document's information: UTF-16 with its byte order mark, in hexadecimal.
QByteArray textoPdf(const QString& s)
{
    QByteArray o("<FEFF");
    for (QChar c : s)
        hex4(o, c.unicode());
    o += '>';
    return o;
}

// A zlib stream (qCompress puts the length of the data before it). Deflate's fastest level: the
// enlarged codes and the fonts' tables repeat themselves, and its output is within a few per cent
// of the default level's at a third of the time.
QByteArray comprimir(const QByteArray& dados)
{
    QByteArray z = qCompress(dados, 1);
    return z.mid(4);
}

// ---- TrueType ----

quint16 u16(const QByteArray& t, qsizetype i)
{
    // A read outside the table gives 0 and not an error, so the parsers below can follow offsets
    // from a damaged font; u32 gets the same from its two halves.
    if (i < 0 || i + 2 > t.size())
        return 0;
    return quint16((uchar(t[i]) << 8) | uchar(t[i + 1]));
}

qint16 i16(const QByteArray& t, qsizetype i)
{
    return qint16(u16(t, i));
}

quint32 u32(const QByteArray& t, qsizetype i)
{
    return (quint32(u16(t, i)) << 16) | u16(t, i + 2);
}

// Overwrites in place: the two bytes at i must exist already. The subset's headers rely on the
// sizes lerFace checked.
void por16(QByteArray& t, qsizetype i, quint16 v)
{
    t[i] = char(v >> 8);
    t[i + 1] = char(v);
}

void por32(QByteArray& t, qsizetype i, quint32 v)
{
    por16(t, i, quint16(v >> 16));
    por16(t, i + 2, quint16(v));
}

void mais16(QByteArray& t, quint16 v)
{
    t += char(v >> 8);
    t += char(v);
}

void mais32(QByteArray& t, quint32 v)
{
    mais16(t, quint16(v >> 16));
    mais16(t, quint16(v));
}

// A face as the writer embeds it, read once per process.
struct Face {
    // Tables as the font gives them, big-endian. cvt, fpgm and prep may be empty; lerFace refuses
    // a face that lacks one of the others.
    QByteArray head, hhea, maxp, hmtx, glyf, cvt, fpgm, prep;
    std::vector<quint32> loca;  // numGlyphs + 1 offsets into glyf
    int numGlyphs = 0;
    int metricas = 0;  // numberOfHMetrics
    double unidades = 1000;
    QByteArray nomePs;
    std::vector<char16_t> unicode;  // glyph → the lowest character of the BMP that maps to it
    bool negrito = false, italico = false;
    int peso = 400;
    // For the font descriptor, per thousand of the em.
    double bbox[4] = {0, 0, 0, 0};
    double ascendente = 0, descendente = 0, altMaiusculas = 0;
    double anguloItalico = 0;

    // Advance in font units. The records of hmtx take 4 bytes, the advance first, and glyphs from
    // metricas on share the last one: with 3 records, glyph 10 reads at byte 8.
    int avanco(int g) const
    {
        if (metricas <= 0)
            return 0;
        const int i = g < metricas ? g : metricas - 1;
        return u16(hmtx, 4 * i);
    }
    QByteArray glifo(int g) const
    {
        // Nothing comes back for an id outside the face or for offsets that do not hold. Equal
        // offsets give an empty record too, the normal case of a glyph with no outline, such as
        // the blank.
        if (g < 0 || g >= numGlyphs || loca[g + 1] < loca[g] || loca[g + 1] > quint32(glyf.size()))
            return QByteArray();
        return glyf.mid(loca[g], loca[g + 1] - loca[g]);
    }
};

// Returns the first Unicode or Windows entry with this id, read as big-endian UTF-16. A Macintosh
// Roman entry is kept aside and used when no such entry turns up; records that run past the table
// are skipped.
QString nomeDaTabelaName(const QByteArray& name, int id)
{
    const int n = u16(name, 2);
    const int base = u16(name, 4);
    QString mac;
    for (int i = 0; i < n; ++i) {
        const int r = 6 + 12 * i;
        const int plataforma = u16(name, r), codificacao = u16(name, r + 2), nomeId = u16(name, r + 6);
        const int tam = u16(name, r + 8), pos = base + u16(name, r + 10);
        if (nomeId != id || pos + tam > name.size())
            continue;
        if ((plataforma == 3 && (codificacao == 1 || codificacao == 0)) || plataforma == 0) {
            QString s;
            for (int k = 0; k + 1 < tam; k += 2)
                s += QChar(u16(name, pos + k));
            return s;
        }
        if (plataforma == 1 && codificacao == 0 && mac.isEmpty())
            mac = QString::fromLatin1(name.constData() + pos, tam);
    }
    return mac;
}

// The character map read backwards: each glyph's lowest character of the BMP.
bool lerCmap(const QByteArray& cmap, Face& f)
{
    const QList<quint16> mapa = MapaUnicode(cmap, f.numGlyphs);
    if (mapa.isEmpty())
        return false;
    // 0 means that no character leads to the glyph; documento() then leaves it out of the
    // ToUnicode map.
    f.unicode.assign(size_t(f.numGlyphs), 0);
    const qsizetype fim = qMin(mapa.size(), qsizetype(0xFFFF));
    // Goes upwards and keeps the first hit, so a glyph shared by U+0020 and U+00A0 is read back as
    // U+0020.
    for (qsizetype c = 1; c < fim; ++c) {
        const quint16 g = mapa.at(c);
        if (g > 0 && g < f.numGlyphs && !f.unicode[g])
            f.unicode[g] = char16_t(c);
    }
    return true;
}

// Reads and checks a face for embedding as TrueType. Null when a needed table is missing (a face
// with CFF outlines has no glyf) or a count or offset does not hold; formaDe then gives no shape,
// and the text that needed it makes the document refused.
std::shared_ptr<const Face> lerFace(const QRawFont& fonte)
{
    auto f = std::make_shared<Face>();
    f->head = fonte.fontTable("head");
    f->hhea = fonte.fontTable("hhea");
    f->maxp = fonte.fontTable("maxp");
    f->hmtx = fonte.fontTable("hmtx");
    f->glyf = fonte.fontTable("glyf");
    const QByteArray loca = fonte.fontTable("loca");
    // The least sizes cover the fixed offsets used later: loca's format at byte 50 of head and the
    // metric count at byte 34 of hhea, both also rewritten by subconjunto. The constant is the
    // magic number of TrueType's head table.
    if (f->head.size() < 54 || f->hhea.size() < 36 || f->maxp.size() < 6 || f->hmtx.isEmpty() || f->glyf.isEmpty()
        || loca.isEmpty() || u32(f->head, 12) != 0x5F0F3CF5)
        return nullptr;
    f->cvt = fonte.fontTable("cvt ");
    f->fpgm = fonte.fontTable("fpgm");
    f->prep = fonte.fontTable("prep");
    f->numGlyphs = u16(f->maxp, 4);
    f->metricas = u16(f->hhea, 34);
    const int upem = u16(f->head, 18);
    // With at least one full metric and all of them inside hmtx, avanco finds its record for each
    // glyph of the face.
    if (f->numGlyphs <= 0 || f->metricas <= 0 || f->metricas > f->numGlyphs || upem < 16
        || f->hmtx.size() < 4 * f->metricas)
        return nullptr;
    f->unidades = upem;
    // The short form of loca stores half the offset in 16 bits, the long one the offset in 32: a
    // short 600 means byte 1200 of glyf.
    const bool longa = i16(f->head, 50) == 1;
    f->loca.resize(size_t(f->numGlyphs) + 1);
    for (int g = 0; g <= f->numGlyphs; ++g) {
        const qsizetype pos = longa ? 4 * g : 2 * g;
        if (pos + (longa ? 4 : 2) > loca.size())
            return nullptr;
        f->loca[g] = longa ? u32(loca, pos) : quint32(u16(loca, pos)) * 2;
    }
    // Offsets must not go back or pass the end of glyf, so that each glyph's record is a valid
    // slice.
    for (int g = 0; g < f->numGlyphs; ++g)
        if (f->loca[g + 1] < f->loca[g] || f->loca[g + 1] > quint32(f->glyf.size()))
            return nullptr;
    if (!lerCmap(fonte.fontTable("cmap"), *f))
        return nullptr;
    // Name 6 is the PostScript name. Without one it is put together from the family and style.
    QString ps = nomeDaTabelaName(fonte.fontTable("name"), 6);
    if (ps.isEmpty())
        ps = fonte.familyName() + QLatin1Char('-') + fonte.styleName();
    // Blanks, delimiters and characters outside ASCII are dropped, as the text goes unescaped into
    // a PDF name: "My Face-Bold" becomes "MyFace-Bold".
    for (QChar c : ps)
        if (c.unicode() > 32 && c.unicode() < 127 && !QByteArrayView("[](){}<>/%#").contains(char(c.unicode())))
            f->nomePs += char(c.unicode());
    if (f->nomePs.isEmpty())
        f->nomePs = "Fonte";
    const int macStyle = u16(f->head, 44);
    const QByteArray os2 = fonte.fontTable("OS/2");
    if (os2.size() >= 64) {
        // Bits of OS/2's fsSelection: 32 is bold, 1 italic and 512 oblique, which counts as italic
        // here. fonteDoc compares these with the font asked for.
        const int selecao = u16(os2, 62);
        f->negrito = selecao & 32;
        f->italico = selecao & (1 | 512);
        f->peso = u16(os2, 4);
    } else {
        f->negrito = macStyle & 1;
        f->italico = macStyle & 2;
        f->peso = f->negrito ? 700 : 400;
    }
    // Font units to thousandths of the em: an ascent of 1900 in a face of 2048 units becomes
    // 927.734375.
    const double k = 1000.0 / upem;
    // Unrounded, as Qt's engine writes them: poppler boxes the words it reads by these.
    f->bbox[0] = i16(f->head, 36) * k;
    f->bbox[1] = i16(f->head, 38) * k;
    f->bbox[2] = i16(f->head, 40) * k;
    f->bbox[3] = i16(f->head, 42) * k;
    f->ascendente = i16(f->hhea, 4) * k;
    f->descendente = i16(f->hhea, 6) * k;
    f->altMaiusculas = f->ascendente;  // as Qt's engine describes its faces
    const QByteArray post = fonte.fontTable("post");
    // The angle is signed 16.16 fixed point: 0xFFF40000 gives -12 degrees.
    if (post.size() >= 8)
        f->anguloItalico = double(qint32(u32(post, 4))) / 65536.0;
    return f;
}

// The faces read so far, by their family, style and header.
std::shared_ptr<const Face> face(const QRawFont& fonte)
{
    static QMutex trava;
    static auto* lidas = new QHash<QByteArray, std::shared_ptr<const Face>>();
    // The head table is part of the key so that two font files with the same family, style and
    // weight but different headers stay two faces.
    const QByteArray chave = fonte.familyName().toUtf8() + '\0' + fonte.styleName().toUtf8() + '\0'
                             + QByteArray::number(int(fonte.weight())) + '\0' + QByteArray::number(int(fonte.style()))
                             + '\0' + fonte.fontTable("head");
    QMutexLocker travado(&trava);
    auto it = lidas->constFind(chave);
    if (it != lidas->constEnd())
        return *it;
    // Read with the lock held, so threads asking for the same face get one object. A null is
    // stored as well, and a refused face is not read again. fonteDoc depends on this: it tells
    // faces apart by pointer.
    std::shared_ptr<const Face> f = lerFace(fonte);
    lidas->insert(chave, f);
    return f;
}

// A face as one document uses it. usados has one entry per glyph of the face, set as text is
// drawn, and decides which outlines, widths and ToUnicode entries are written.
struct FonteDoc {
    std::shared_ptr<const Face> face;
    std::vector<bool> usados;
};

// The TrueType file of the glyphs used, under their own ids.
QByteArray subconjunto(const FonteDoc& fd)
{
    const Face& f = *fd.face;
    std::vector<bool> manter = fd.usados;
    // Glyph 0 is the one shown for a missing character, and a TrueType font must have it, drawn or
    // not.
    manter[0] = true;
    std::vector<int> pilha;
    for (int g = 0; g < f.numGlyphs; ++g)
        if (manter[g])
            pilha.push_back(g);
    // A composite glyph draws others by their ids (an accented letter, its base and its accent),
    // so those are kept too, and their own parts in turn. A glyph goes on the stack once, when it
    // is first marked, so parts that refer to each other still come to an end.
    while (!pilha.empty()) {
        const int g = pilha.back();
        pilha.pop_back();
        QList<TComponenteGlifo> partes;
        ComponentesDoGlifo(f.glifo(g), partes);  // a damaged record: those before it are kept
        for (const TComponenteGlifo& c : partes)
            if (c.glifo < f.numGlyphs && !manter[c.glifo]) {
                manter[c.glifo] = true;
                pilha.push_back(c.glifo);
            }
    }
    // The glyphs after the last one kept are dropped (the ids before it stay as they are), and so
    // are the metrics of those not kept.
    int n = f.numGlyphs;
    // With glyphs 3 and 36 used out of 3000, n becomes 37. Glyph 0 is kept, so n is at least 1.
    while (n > 1 && !manter[n - 1])
        --n;
    const int metricas = qMin(f.metricas, n);
    QByteArray glyf, loca, hmtx;
    // Each record is padded to four bytes. That keeps the offsets even, as the short loca needs,
    // and the loop below must count the same padding.
    for (int g = 0; g < n; ++g)
        if (manter[g]) {
            glyf += f.glifo(g);
            while (glyf.size() % 4)
                glyf += '\0';
        }
    // The short loca holds half an offset in 16 bits, so it reaches 0xFFFF × 2 = 0x1FFFE.
    const bool curta = glyf.size() <= 0x1FFFE;
    quint32 pos = 0;
    // Writes loca and hmtx side by side. A dropped glyph does not move pos, so its start equals
    // the next one's and its record is empty, while its id stays valid.
    for (int g = 0; g < n; ++g) {
        if (curta)
            mais16(loca, quint16(pos / 2));
        else
            mais32(loca, pos);
        if (manter[g]) {
            pos += quint32((f.glifo(g).size() + 3) & ~3);
            // Past the full metrics hmtx holds a 2-byte side bearing per glyph: with 3 full
            // metrics, glyph 5 is at 4 × 3 + 2 × 2 = 16. A glyph reaches that branch only when
            // metricas is the face's own count, since otherwise metricas is n.
            if (g < metricas)
                hmtx += f.hmtx.mid(4 * g, 4);
            else
                hmtx += f.hmtx.mid(4 * f.metricas + 2 * (g - f.metricas), 2);
        } else {
            hmtx += QByteArray(g < metricas ? 4 : 2, '\0');
        }
        if (g == metricas - 1 && !manter[g])
            // The last full metric also gives the advance of the glyphs after it.
            por16(hmtx, hmtx.size() - 4, quint16(f.avanco(g)));
    }
    // loca has one entry more than there are glyphs: the end of the last one.
    if (curta)
        mais16(loca, quint16(pos / 2));
    else
        mais32(loca, pos);
    while (hmtx.size() % 2)
        hmtx += '\0';
    QByteArray head = f.head;
    // The whole-file checksum in head belonged to the uncut font, so it is cleared. The format at
    // byte 50 must agree with how loca was just written.
    por32(head, 8, 0);
    por16(head, 50, curta ? 0 : 1);
    QByteArray hhea = f.hhea;
    por16(hhea, 34, quint16(metricas));
    QByteArray maxp = f.maxp;
    por16(maxp, 4, quint16(n));

    // Sorted by tag, the order of a TrueType directory. cmap, name and post are left out: the PDF
    // picks glyphs by id, through Identity-H and the identity CIDToGIDMap.
    QMap<quint32, QByteArray> tabelas;
    if (!f.cvt.isEmpty())
        tabelas.insert(TagTrueType("cvt "), f.cvt);
    if (!f.fpgm.isEmpty())
        tabelas.insert(TagTrueType("fpgm"), f.fpgm);
    if (!f.prep.isEmpty())
        tabelas.insert(TagTrueType("prep"), f.prep);
    tabelas.insert(TagTrueType("glyf"), glyf);
    tabelas.insert(TagTrueType("head"), head);
    tabelas.insert(TagTrueType("hhea"), hhea);
    tabelas.insert(TagTrueType("hmtx"), hmtx);
    tabelas.insert(TagTrueType("loca"), loca);
    tabelas.insert(TagTrueType("maxp"), maxp);
    return ArquivoTrueType(tabelas);
}

// ---- pictures ----

struct ImagemDoc {
    qint64 chave = 0;
    int largura = 0, altura = 0;
    int bits = 8;
    const char* espaco = "/DeviceRGB";
    QByteArray dados;    // compressed
    QByteArray mascara;  // compressed grey alpha; empty when opaque
};

// Only opaque black and opaque white count; a palette with another colour or with transparency
// goes through the 8-bit path.
bool pretoOuBranco(QRgb c)
{
    return qAlpha(c) == 255 && ((qRed(c) == 0 && qGreen(c) == 0 && qBlue(c) == 0)
                                || (qRed(c) == 255 && qGreen(c) == 255 && qBlue(c) == 255));
}

// Picks the smallest form that loses nothing: one bit for a black and white palette, else 8-bit
// grey when the three channels agree in every pixel, else RGB. Transparency goes apart, into a
// mask of the same size.
ImagemDoc codificar(const QImage& original)
{
    ImagemDoc d;
    d.chave = original.cacheKey();
    d.largura = original.width();
    d.altura = original.height();
    const QList<QRgb> tabela = original.colorTable();
    if (original.depth() == 1 && tabela.size() == 2 && pretoOuBranco(tabela.at(0)) && pretoOuBranco(tabela.at(1))
        && tabela.at(0) != tabela.at(1)) {
        // One bit a pixel, 0 black as the PDF reads it.
        const QImage img = original.format() == QImage::Format_Mono ? original : original.convertToFormat(QImage::Format_Mono);
        // Format_Mono puts the leftmost pixel in the highest bit, as PDF does. When colour 0 is
        // white the bits are flipped, B0 to 4F, so that 0 means black.
        const bool inverter = qRed(img.colorTable().at(0)) == 255;
        // PDF rows end on a whole byte and QImage's on four, so rows are copied one by one: a
        // width of 9 takes 2 bytes here and 4 in the image.
        const int porLinha = (d.largura + 7) / 8;
        QByteArray bruto(qsizetype(porLinha) * d.altura, Qt::Uninitialized);
        for (int y = 0; y < d.altura; ++y) {
            const uchar* l = img.constScanLine(y);
            char* s = bruto.data() + qsizetype(y) * porLinha;
            for (int x = 0; x < porLinha; ++x)
                s[x] = char(inverter ? ~l[x] : l[x]);
        }
        d.bits = 1;
        d.espaco = "/DeviceGray";
        d.dados = comprimir(bruto);
        return d;
    }
    // ARGB32 holds colours not multiplied by their alpha, which is what a PDF soft mask expects
    // beside it.
    const QImage img = original.convertToFormat(original.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    // One pass settles both questions, and it stops early once the picture is known to have both
    // colour and transparency.
    bool cinza = true, opaca = true;
    for (int y = 0; y < d.altura && (cinza || opaca); ++y) {
        const QRgb* l = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        for (int x = 0; x < d.largura; ++x) {
            const QRgb c = l[x];
            if (qRed(c) != qGreen(c) || qRed(c) != qBlue(c))
                cinza = false;
            if (img.hasAlphaChannel() && qAlpha(c) != 255)
                opaca = false;
        }
    }
    QByteArray bruto, alfa;
    // A picture of 100 by 50 takes 5000 bytes in grey and 15000 in RGB, before compression.
    bruto.reserve(qsizetype(d.largura) * d.altura * (cinza ? 1 : 3));
    if (!opaca)
        alfa.reserve(qsizetype(d.largura) * d.altura);
    for (int y = 0; y < d.altura; ++y) {
        const QRgb* l = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        for (int x = 0; x < d.largura; ++x) {
            const QRgb c = l[x];
            bruto += char(qRed(c));
            if (!cinza) {
                bruto += char(qGreen(c));
                bruto += char(qBlue(c));
            }
            if (!opaca)
                alfa += char(qAlpha(c));
        }
    }
    d.espaco = cinza ? "/DeviceGray" : "/DeviceRGB";
    d.dados = comprimir(bruto);
    if (!opaca)
        d.mascara = comprimir(alfa);
    return d;
}

// A text shaped as Qt shapes it on one line: its glyphs by face, at their positions from the
// start of its baseline.
struct Corrida {
    // glifos and posicoes run in parallel, and the glyph ids are below the face's numGlyphs:
    // formaDe gives no shape otherwise.
    std::shared_ptr<const Face> face;
    double tamanho = 0;  // pixels
    QList<quint32> glifos;
    QList<QPointF> posicoes;
};

// largura is the advance of the text, where drawTextItem starts the next word.
struct Forma {
    double largura = 0;
    QList<Corrida> corridas;
};

// What a shape depends on besides its text.
QString chaveDaFonte(const QFont& fonte, const QPaintDevice* dispositivo)
{
    // The vertical resolution is in the key because it sets the pixel size of a font given in
    // points. The separators keep neighbouring fields from running together.
    return fonte.key() + QLatin1Char('\x1f') + QString::number(int(fonte.hintingPreference())) + QLatin1Char('\x1f')
           + QString::number(dispositivo->logicalDpiY()) + QLatin1Char('\x1f');
}

// The shape of `texto` in `fonte`; null when a glyph comes from a face the writer does not embed.
// The texts of a report repeat (headings, units, prices), so the process keeps the shapes it made,
// a bounded number of them.
// With `seguidoDeBlank` the text is shaped with a blank after it, which is then left out: Qt shapes a
// line's items together, and a kerning of the last glyph with the blank that ends the line (cut
// from the line where it wraps) changes the item's width, not where its glyphs go.
std::shared_ptr<const Forma> formaDe(const QString& chaveFonte, const QString& texto, const QFont& fonte,
                                     const QPaintDevice* dispositivo, bool seguidoDeBlank = false)
{
    static QMutex trava;
    static auto* feitas = new QHash<QString, std::shared_ptr<const Forma>>();
    // The mark in front keeps the shape made with a blank after it apart from the plain shape of
    // the same text, as their widths can differ.
    const QString chave = (seguidoDeBlank ? QStringLiteral("\x1e") : QString()) + chaveFonte + texto;
    {
        // The lock is let go while the text is shaped. Two threads may then shape the same text,
        // and the later insert replaces an equal shape.
        QMutexLocker travado(&trava);
        auto it = feitas->constFind(chave);
        if (it != feitas->constEnd())
            return *it;
    }
    QTextLayout layout(seguidoDeBlank ? texto + QLatin1Char(' ') : texto, fonte, const_cast<QPaintDevice*>(dispositivo));
    QTextOption opcao;
    opcao.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(opcao);
    layout.beginLayout();
    QTextLine linha = layout.createLine();
    if (linha.isValid()) {
        // A width no text reaches, so that the whole text stays on this one line.
        linha.setLineWidth(1e7);
        linha.setPosition(QPointF(0, 0));
    }
    layout.endLayout();
    std::shared_ptr<Forma> forma;
    if (layout.lineCount() == 1) {
        forma = std::make_shared<Forma>();
        forma->largura = linha.horizontalAdvance();
        const double base = linha.ascent();
        for (const QGlyphRun& corrida : linha.glyphRuns()) {
            Corrida c;
            const QRawFont rf = corrida.rawFont();
            // One run from a face that cannot be embedded drops the whole shape: a text is drawn
            // complete or not at all.
            c.face = rf.isValid() ? face(rf) : nullptr;
            if (!c.face) {
                forma.reset();
                break;
            }
            c.tamanho = rf.pixelSize();
            c.glifos = corrida.glyphIndexes();
            c.posicoes = corrida.positions();
            if (c.posicoes.size() != c.glifos.size()) {
                forma.reset();
                break;
            }
            // drawTextItem uses these ids as indexes into usados, so an id past the face's glyphs
            // must not get through. The break leaves only this loop; the test after it leaves the
            // outer one.
            for (quint32 g : c.glifos)
                if (g >= quint32(c.face->numGlyphs)) {
                    forma.reset();
                    break;
                }
            if (!forma)
                break;
            // Qt measures from the top of the line. Taking off the ascent makes the baseline 0:
            // with an ascent of 12, a glyph at 12 goes to 0 and a raised one at 9 to -3.
            for (QPointF& p : c.posicoes)
                p.ry() -= base;
            forma->corridas.append(c);
        }
        if (forma && seguidoDeBlank) {
            // The blank is the last glyph, where the text's own width ends.
            const QList<QGlyphRun> corridas = linha.glyphRuns();
            const quint32 blank = corridas.isEmpty() ? 0 : corridas.last().rawFont().glyphIndexesForString(QStringLiteral(" ")).value(0);
            // The width without the blank is known only when the last glyph is the blank's own.
            // Anything else there, such as a blank merged into another glyph, gives no shape.
            if (forma->corridas.isEmpty() || forma->corridas.last().glifos.isEmpty() || !blank
                || forma->corridas.last().glifos.last() != blank) {
                forma.reset();
            } else {
                Corrida& ultima = forma->corridas.last();
                forma->largura = ultima.posicoes.last().x();
                ultima.glifos.removeLast();
                ultima.posicoes.removeLast();
            }
        }
    }
    QMutexLocker travado(&trava);
    // The whole store is emptied at 8192 shapes. Those still in use live on through their shared
    // pointers.
    if (feitas->size() >= 8192)
        feitas->clear();
    // A null is stored like a shape, so a text that cannot be drawn here is not shaped again on
    // the next try.
    feitas->insert(chave, forma);
    return forma;
}

// pontos is the size in points, taken from the layout when the page opens; conteudo stays empty
// until it closes.
struct Pagina {
    QSize pontos;
    QByteArray conteudo;  // compressed
};

QPainterPath retangulo(const QRectF& r)
{
    QPainterPath p;
    p.addRect(r);
    return p;
}

// Partly transparent colours are refused with the gradients and patterns: the resources
// documento() writes have no graphics state to carry an alpha.
bool corSolida(const QBrush& b)
{
    return b.style() == Qt::SolidPattern && b.color().alpha() == 255;
}

// Sets the fill colour. Glyphs are filled too, so text passes the pen's colour here; strokes set
// theirs with RG in tracar.
void cor(QByteArray& o, const QColor& c)
{
    const QColor rgb = c.toRgb();
    o << rgb.redF() << rgb.greenF() << rgb.blueF() << "rg\n";
}

void caminho(QByteArray& o, const QPainterPath& p)
{
    for (int i = 0; i < p.elementCount(); ++i) {
        const QPainterPath::Element e = p.elementAt(i);
        switch (e.type) {
        case QPainterPath::MoveToElement: o << e.x << e.y << "m\n"; break;
        case QPainterPath::LineToElement: o << e.x << e.y << "l\n"; break;
        // QPainterPath stores a curve as three elements, this one and two of data. They make one c
        // operator, and the two extra are skipped.
        case QPainterPath::CurveToElement: {
            const QPainterPath::Element b = p.elementAt(i + 1), c = p.elementAt(i + 2);
            o << e.x << e.y << b.x << b.y << c.x << c.y << "c\n";
            i += 2;
            break;
        }
        default: break;
        }
    }
}

}  // namespace

// ---- the engine ----

class TMotorPdf final : public QPaintEngine {
public:
    // QPainter emulates or avoids the features taken out. The rest stay claimed, opacity and
    // linear gradients among them, so they reach this engine, which refuses the document when it
    // meets one it does not write.
    explicit TMotorPdf(TDocumentoPdf* doc)
        : QPaintEngine(QPaintEngine::AllFeatures
                       & ~(QPaintEngine::PorterDuff | QPaintEngine::PerspectiveTransform
                           | QPaintEngine::ObjectBoundingModeGradients | QPaintEngine::ConicalGradientFill))
        , m_doc(doc)
    {
    }

    using QPaintEngine::drawLines;
    using QPaintEngine::drawPoints;
    using QPaintEngine::drawPolygon;
    using QPaintEngine::drawRects;

    Type type() const override { return QPaintEngine::User; }

    bool begin(QPaintDevice*) override
    {
        // A document takes a single painting. A second begin refuses it, because its pages would
        // be added to those of the first.
        if (m_usado)
            m_recusou = true;
        m_usado = true;
        m_caneta = QPen();
        m_pincel = QBrush();
        m_matriz = QTransform();
        m_recortes.clear();
        m_recorteLigado = false;
        abrirPagina();
        return true;
    }

    bool end() override
    {
        fecharPagina();
        return true;
    }

    // False when no painter is active. Pen, brush, transform and clip carry over to the new page;
    // the clip is written again by the first drawing that needs it, as the new page starts with
    // none written.
    bool novaPagina()
    {
        if (!isActive())
            return false;
        fecharPagina();
        abrirPagina();
        return true;
    }

    void updateState(const QPaintEngineState& s) override
    {
        const DirtyFlags f = s.state();
        // The transform is taken first: one state change can bring a new clip as well, and
        // recortar maps it through m_matriz.
        if (f & DirtyTransform)
            m_matriz = s.transform();
        if (f & DirtyPen)
            m_caneta = s.pen();
        if (f & DirtyBrush)
            m_pincel = s.brush();
        // Opaque backgrounds, other composition modes and opacity below 1 have no operators here.
        // Skipping them would give a page that looks different, so they refuse the document.
        if ((f & DirtyBackgroundMode) && s.backgroundMode() == Qt::OpaqueMode)
            m_recusou = true;
        if ((f & DirtyCompositionMode) && s.compositionMode() != QPainter::CompositionMode_SourceOver)
            m_recusou = true;
        if ((f & DirtyOpacity) && s.opacity() < 1.0)
            m_recusou = true;
        if (f & DirtyClipEnabled)
            m_recorteLigado = s.isClipEnabled();
        if (f & DirtyClipPath)
            recortar(s.clipPath(), s.clipOperation());
        if (f & DirtyClipRegion) {
            QPainterPath p;
            p.addRegion(s.clipRegion());
            recortar(p, s.clipOperation());
        }
    }

    void drawPath(const QPainterPath& p) override
    {
        if (m_recusou)
            return;
        // Filled first, so that the outline lies on top of the fill.
        preencher(p);
        tracar(p);
    }

    void drawRects(const QRectF* r, int n) override
    {
        // Each rectangle is filled and stroked before the next, so a later one covers an earlier
        // one where they overlap.
        for (int i = 0; i < n; ++i) {
            QPainterPath p;
            p.addRect(r[i]);
            drawPath(p);
        }
    }

    void drawLines(const QLineF* l, int n) override
    {
        if (m_recusou || m_caneta.style() == Qt::NoPen)
            return;
        QPainterPath p;
        // The lines share one path and one stroke operator, each starting with its own move.
        for (int i = 0; i < n; ++i) {
            p.moveTo(l[i].p1());
            p.lineTo(l[i].p2());
        }
        tracar(p);
    }

    void drawPolygon(const QPointF* pts, int n, PolygonDrawMode modo) override
    {
        if (m_recusou || n < 2)
            return;
        QPainterPath p;
        p.moveTo(pts[0]);
        for (int i = 1; i < n; ++i)
            p.lineTo(pts[i]);
        // A polyline stays open and takes no fill; the other modes close the shape and use the
        // brush too.
        if (modo == PolylineMode) {
            tracar(p);
            return;
        }
        p.closeSubpath();
        p.setFillRule(modo == OddEvenMode ? Qt::OddEvenFill : Qt::WindingFill);
        drawPath(p);
    }

    void drawPoints(const QPointF*, int) override { m_recusou = true; }
    void drawTiledPixmap(const QRectF&, const QPixmap&, const QPointF&) override { m_recusou = true; }

    void drawPixmap(const QRectF& r, const QPixmap& pm, const QRectF& sr) override
    {
        if (pm.depth() == 1) {
            // A bitmap paints in the pen's colour: not drawn here.
            m_recusou = true;
            return;
        }
        drawImage(r, pm.toImage(), sr, Qt::AutoColor);
    }

    void drawImage(const QRectF& r, const QImage& img, const QRectF& sr, Qt::ImageConversionFlags) override
    {
        if (m_recusou || sr.isEmpty() || r.isEmpty() || img.isNull())
            return;
        // Only whole source pixels can be cut out. A source rectangle such as one starting at 0.5
        // refuses the document.
        const QRect inteiro = sr.toRect();
        if (QRectF(inteiro) != sr) {
            m_recusou = true;
            return;
        }
        // The whole picture keeps its cacheKey and can be found again by imagem(). A part is a new
        // image with a new key, so drawing the same part twice stores it twice.
        const QImage parte = inteiro == img.rect() ? img : img.copy(inteiro);
        const int indice = imagem(parte);
        // Comes before the q below: the clip has a q of its own that outlasts this drawing, and
        // opened inside the pair it would be lost at the Q.
        aplicarRecorte();
        QByteArray& o = m_pagina;
        o << "q\n";
        // PDF paints a picture on the unit square, with the top row at 1. For a target at (10, 20)
        // of 100 by 50, the point (0, 1) lands on (10, 20) and (0, 0) on (10, 70), so the picture
        // stands upright.
        matriz(o, QTransform(r.width(), 0, 0, -r.height(), r.x(), r.y() + r.height()) * m_matriz);
        o << "/Im" << QByteArray::number(indice) << " Do\nQ\n";
    }

    // Rebuilds the item from its text. The text is shaped again through formaDe, the width
    // compared with the one Qt laid out, and the glyphs written one by one at their positions. Any
    // difference refuses the document before a glyph is written.
    void drawTextItem(const QPointF& ponto, const QTextItem& item) override
    {
        if (m_recusou)
            return;
        const QString texto = item.text();
        if (texto.isEmpty() || m_caneta.style() == Qt::NoPen)
            return;
        // Right-to-left items are refused because the words are placed from left to right below.
        if (!corSolida(m_caneta.brush()) || (item.renderFlags() & QTextItem::RightToLeft)) {
            m_recusou = true;
            return;
        }
        for (QChar c : texto)
            if (c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar::LineSeparator
                || c == QChar::ParagraphSeparator) {
                m_recusou = true;
                return;
            }
        const QFont fonte = item.font();
        if (fonte.stretch() != 0 && fonte.stretch() != 100) {
            m_recusou = true;
            return;
        }
        // The words of an item repeat from text to text (a receipt's items, a report's columns): each
        // is shaped once, ending in its blanks, and put after the last. Where the words together do
        // not come to the width Qt laid the item out at (a kerning across a blank), the item is
        // shaped whole; shaped whole, it must come to that width, else its glyphs would not land
        // where Qt's engine puts them.
        if (m_chaveFonte.isEmpty() || !(fonte == m_ultimaFonte)) {
            m_ultimaFonte = fonte;
            m_chaveFonte = chaveDaFonte(fonte, m_doc);
        }
        const QString& chaveFonte = m_chaveFonte;
        // Qt's advances are in 1/64 of a unit, which doubles add up exactly.
        const double tolerancia = 1.0 / 256;
        // Each part is a shape and its distance from the start of the item.
        QVarLengthArray<std::pair<std::shared_ptr<const Forma>, double>, 16> partes;
        double largura = 0;
        for (qsizetype i = 0; i < texto.size();) {
            qsizetype j = i;
            // Takes a word and the blanks after it, so "2 x 10" is cut into "2 ", "x " and "10". A
            // combining mark after the blanks belongs to the last of them, so the cut then moves
            // on past the next word.
            for (;;) {
                while (j < texto.size() && texto.at(j) != QLatin1Char(' '))
                    ++j;
                while (j < texto.size() && texto.at(j) == QLatin1Char(' '))
                    ++j;
                if (j >= texto.size() || !texto.at(j).isMark())
                    break;
            }
            std::shared_ptr<const Forma> palavra = formaDe(chaveFonte, texto.mid(i, j - i), fonte, m_doc);
            if (!palavra) {
                // No item has this width, so the comparison below fails and the words are given
                // up.
                largura = -1;
                break;
            }
            partes.append({palavra, largura});
            largura += palavra->largura;
            i = j;
        }
        // Three attempts in turn, each judged by its width: the words, the whole text, and the
        // whole text shaped with a blank after it. The first that comes to the item's width is
        // kept.
        for (bool seguidoDeBlank : {false, true}) {
            if (!partes.isEmpty() && std::abs(largura - item.width()) <= tolerancia)
                break;
            if (partes.size() == 1 && !seguidoDeBlank)
                continue;  // a single word is the item whole
            partes.clear();
            const std::shared_ptr<const Forma> inteira = formaDe(chaveFonte, texto, fonte, m_doc, seguidoDeBlank);
            if (inteira) {
                partes.append({inteira, 0.0});
                largura = inteira->largura;
            }
        }
        // Also covers the last attempt, which the loop leaves without comparing.
        if (partes.isEmpty() || std::abs(largura - item.width()) > tolerancia) {
            m_recusou = true;
            return;
        }
        // Written straight into the page: a document refused is thrown away whole.
        aplicarRecorte();
        QByteArray& o = m_pagina;
        o << "q\n";
        cor(o, m_caneta.color());
        matriz(o, m_matriz);
        // The page's matrix makes y grow downwards, which would turn the letters upside down. This
        // text matrix flips them back, and is why the vertical moves below are ultY - y.
        o << "BT\n1 0 0 -1 0 0 Tm\n";
        double ultX = 0, ultY = 0;
        const double x0 = fixo(ponto.x()), y0 = fixo(ponto.y());
        // No font is chosen yet in this text block, so the first run writes its Tf; later runs do
        // so only when the face or size changes.
        int fonteAtual = -1;
        double tamanhoAtual = -1;
        for (const auto& [forma, deslocamento] : partes) {
            for (const Corrida& corrida : forma->corridas) {
                const int indice = fonteDoc(corrida.face, fonte);
                if (indice < 0) {
                    m_recusou = true;
                    return;
                }
                // Taken again for each run: fonteDoc may add a font, and the vector's growth would
                // leave an older reference dangling.
                FonteDoc& fd = m_fontes[indice];
                if (indice != fonteAtual || corrida.tamanho != tamanhoAtual) {
                    o << "/F" << QByteArray::number(indice) << " " << corrida.tamanho << "Tf\n";
                    fonteAtual = indice;
                    tamanhoAtual = corrida.tamanho;
                }
                for (qsizetype i = 0; i < corrida.glifos.size(); ++i) {
                    const quint32 g = corrida.glifos.at(i);
                    // Without this mark the glyph would have no outline, width or character in the
                    // file.
                    fd.usados[g] = true;
                    const double x = x0 + deslocamento + corrida.posicoes.at(i).x(), y = y0 + corrida.posicoes.at(i).y();
                    // Td moves from the previous position, not from the origin. Glyphs at x 10 and
                    // 16.5 on a baseline at 20 give the moves (10, -20) and (6.5, 0).
                    o << x - ultX << ultY - y << "Td <";
                    hex4(o, g);
                    o << "> Tj\n";
                    ultX = x;
                    ultY = y;
                }
            }
        }
        o << "ET\nQ\n";
    }

    // The document's parts.
    bool m_recusou = false;
    std::vector<Pagina> m_paginas;
    // The index here is the number in the /F name written into the pages, as it is for /Im in
    // m_imagens. Entries are only added at the end, so names already written stay right.
    std::vector<FonteDoc> m_fontes;
    std::vector<ImagemDoc> m_imagens;

private:
    // Takes the layout as it stands now, so a layout set during a page counts from the next one.
    void abrirPagina()
    {
        const QPageLayout& l = m_doc->m_layout;
        const QSize pontos = l.fullRectPoints().size();
        if (qMax(pontos.width(), pontos.height()) > 14400)  // Qt's engine would give it a user unit
            m_recusou = true;
        m_paginas.push_back(Pagina{pontos, QByteArray()});
        m_pagina.clear();
        m_pagina.reserve(64 * 1024);
        // Pixels to points, with the origin moved to the top. At 300 dots per inch the scale is
        // 0.24, so on a page 842 points high y = 1250 goes to 842 - 300 = 542.
        const double escala = 72.0 / m_doc->m_resolucao;
        matriz(m_pagina, QTransform(escala, 0, 0, -escala, 0, pontos.height()));
        m_recorteEscrito.clear();
        m_paginaAberta = true;
    }

    // Closes the clip's q when one is open, then compresses the page. With no page open it does
    // nothing.
    void fecharPagina()
    {
        if (!m_paginaAberta)
            return;
        if (!m_recorteEscrito.isEmpty())
            m_pagina << "Q\n";
        m_recorteEscrito.clear();
        m_paginas.back().conteudo = comprimir(m_pagina);
        m_pagina.clear();
        m_paginaAberta = false;
    }

    // Clips are mapped to device space at once, because the transform may change before the next
    // drawing. They are only noted here; aplicarRecorte writes them when something is drawn.
    void recortar(const QPainterPath& p, Qt::ClipOperation op)
    {
        if (op == Qt::NoClip) {
            m_recortes.clear();
            return;
        }
        const QPainterPath d = m_matriz.map(p);
        if (op == Qt::ReplaceClip)
            m_recortes = {d};
        else
            m_recortes.append(d);
    }

    // Brings the page's clip in line with the painter's, writing nothing when they already agree.
    // A PDF clip can only shrink, so a new one goes back to the unclipped state with Q and starts
    // over inside a fresh q. The paths are applied one after another, which leaves their
    // intersection.
    void aplicarRecorte()
    {
        static const QList<QPainterPath> nenhum;
        const QList<QPainterPath>& alvo = m_recorteLigado ? m_recortes : nenhum;
        if (alvo == m_recorteEscrito)
            return;
        if (!m_recorteEscrito.isEmpty())
            m_pagina << "Q\n";
        if (!alvo.isEmpty()) {
            m_pagina << "q\n";
            for (const QPainterPath& p : alvo) {
                caminho(m_pagina, p);
                m_pagina << (p.fillRule() == Qt::WindingFill ? "W n\n" : "W* n\n");
            }
        }
        m_recorteEscrito = alvo;
    }

    void preencher(const QPainterPath& p)
    {
        if (m_pincel.style() == Qt::NoBrush)
            return;
        if (!corSolida(m_pincel)) {
            m_recusou = true;
            return;
        }
        aplicarRecorte();
        cor(m_pagina, m_pincel.color());
        const QPainterPath d = m_matriz.map(p);
        // True for a plain rectangle under a transform that moves or scales but does not turn it.
        // The bounding rectangle is then the exact shape, with positive sides even when the scale
        // mirrors it.
        if (m_matriz.type() <= QTransform::TxScale && d.elementCount() == 5 && d.boundingRect() == d.controlPointRect()
            && p == retangulo(p.boundingRect())) {
            // A rectangle, as Qt's engine fills one.
            const QRectF r = d.boundingRect();
            m_pagina << r.x() << r.y() << r.width() << r.height() << "re\nf\n";
            return;
        }
        caminho(m_pagina, d);
        m_pagina << (d.fillRule() == Qt::WindingFill ? "f\n" : "f*\n");
    }

    // Stroked by the reader with the pen's width, caps, joins and dashes, as Qt's engine writes a
    // pen (a cosmetic one in device space).
    void tracar(const QPainterPath& p)
    {
        if (m_caneta.style() == Qt::NoPen)
            return;
        if (!corSolida(m_caneta.brush()) || m_caneta.style() == Qt::CustomDashLine
            || m_caneta.capStyle() == Qt::MPenCapStyle || m_caneta.joinStyle() == Qt::SvgMiterJoin) {
            m_recusou = true;
            return;
        }
        // The pen's width is measured in the matrix in force. Under a scale of 3, a pen of 2 draws
        // 6 device units wide; a cosmetic one stays at 2, because its path is mapped beforehand
        // and no matrix is written.
        const bool cosmetica = m_caneta.isCosmetic();
        const double largura = m_caneta.widthF();
        aplicarRecorte();
        QByteArray& o = m_pagina;
        o << "q\n";
        if (!cosmetica)
            matriz(o, m_matriz);
        const QColor c = m_caneta.color().toRgb();
        o << c.redF() << c.greenF() << c.blueF() << "RG\n";
        o << largura << "w ";
        // PDF's numbers for caps and joins. The kinds it lacks were refused above, so the last
        // case is the square cap here and the bevel join below.
        o << (m_caneta.capStyle() == Qt::FlatCap ? 0 : m_caneta.capStyle() == Qt::RoundCap ? 1 : 2) << "J ";
        o << (m_caneta.joinStyle() == Qt::MiterJoin ? 0 : m_caneta.joinStyle() == Qt::RoundJoin ? 1 : 2) << "j ";
        // PDF takes no miter limit below 1.
        if (m_caneta.joinStyle() == Qt::MiterJoin)
            o << qMax(1.0, m_caneta.miterLimit()) << "M ";
        o << "[";
        if (m_caneta.style() != Qt::SolidLine) {
            // Qt counts dashes in pen widths and PDF in units of the page: the pattern 4 2 with a
            // pen of 3 becomes 12 6. A pen of width 0 counts as 1, or the dashes would have no
            // length.
            const double unidade = largura < 0.0001 ? 1.0 : largura;
            for (qreal t : m_caneta.dashPattern())
                o << t * unidade;
            o << "] " << m_caneta.dashOffset() * unidade << "d\n";
        } else {
            o << "] 0 d\n";
        }
        caminho(o, cosmetica ? m_matriz.map(p) : p);
        o << "S\nQ\n";
    }

    // Returns the picture's index and encodes it the first time, so a logo repeated on each page
    // is stored once, provided it is the same QImage data.
    int imagem(const QImage& img)
    {
        const qint64 chave = img.cacheKey();
        for (size_t i = 0; i < m_imagens.size(); ++i)
            if (m_imagens[i].chave == chave)
                return int(i);
        m_imagens.push_back(codificar(img));
        return int(m_imagens.size() - 1);
    }

    // The document's font for face `f`, or -1 when it is not drawn here: a weight or slant asked
    // for that the face lacks (Qt would synthesise it).
    int fonteDoc(const std::shared_ptr<const Face>& f, const QFont& pedida)
    {
        // A bold request is met by a face marked bold or of weight 700 or more; a slanted one
        // needs a face marked italic.
        if (pedida.weight() >= QFont::Bold && !f->negrito && f->peso < 700)
            return -1;
        if (pedida.style() != QFont::StyleNormal && !f->italico)
            return -1;
        for (size_t i = 0; i < m_fontes.size(); ++i)
            if (m_fontes[i].face == f)
                return int(i);
        // Sized by the face's glyph count, which formaDe has checked the ids against.
        m_fontes.push_back(FonteDoc{f, std::vector<bool>(size_t(f->numGlyphs), false)});
        return int(m_fontes.size() - 1);
    }

    TDocumentoPdf* m_doc;
    // The last font drawn with and its key, so that a run of texts in one font builds the key
    // once. The two must change together.
    QFont m_ultimaFonte;
    QString m_chaveFonte;
    bool m_usado = false;
    bool m_paginaAberta = false;
    QByteArray m_pagina;
    QPen m_caneta;
    QBrush m_pincel;
    QTransform m_matriz;
    QList<QPainterPath> m_recortes;  // in device space, all applying
    bool m_recorteLigado = false;
    // The clip in force in the page's stream; when it is not empty, one q is open for it.
    QList<QPainterPath> m_recorteEscrito;
};

// ---- the device ----

TDocumentoPdf::TDocumentoPdf(int resolucao)
    : m_resolucao(resolucao)
    , m_layout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0))
    , m_motor(std::make_unique<TMotorPdf>(this))
{
    // Painting covers the whole sheet, margins included, which matches the page matrix with its
    // origin at the sheet's corner.
    m_layout.setMode(QPageLayout::FullPageMode);
}

TDocumentoPdf::~TDocumentoPdf() = default;

void TDocumentoPdf::definirLayout(const QPageLayout& layout)
{
    // The layout replaces the mode set by the constructor as well. metric() follows it at once, a
    // page already open keeps its size.
    m_layout = layout;
}

bool TDocumentoPdf::novaPagina()
{
    return m_motor->novaPagina();
}

bool TDocumentoPdf::recusou() const
{
    return m_motor->m_recusou;
}

QPaintEngine* TDocumentoPdf::paintEngine() const
{
    return m_motor.get();
}

int TDocumentoPdf::metric(PaintDeviceMetric metrica) const
{
    // Width and height follow the present layout, so they change when definirLayout does. The
    // resolution is the one given at construction, the same figure the page matrix scales by.
    switch (metrica) {
    case PdmWidth: return m_layout.paintRectPixels(m_resolucao).width();
    case PdmHeight: return m_layout.paintRectPixels(m_resolucao).height();
    case PdmWidthMM: return qRound(m_layout.paintRect(QPageLayout::Millimeter).width());
    case PdmHeightMM: return qRound(m_layout.paintRect(QPageLayout::Millimeter).height());
    case PdmNumColors: return INT_MAX;
    case PdmDepth: return 32;
    case PdmDpiX:
    case PdmDpiY:
    case PdmPhysicalDpiX:
    case PdmPhysicalDpiY: return m_resolucao;
    case PdmDevicePixelRatio: return 1;
    case PdmDevicePixelRatioScaled: return int(QPaintDevice::devicePixelRatioFScale());
    default: return QPaintDevice::metric(metrica);
    }
}

// Numbers all the objects first and writes them afterwards, so an object can refer to one further
// on. Nothing comes back when the engine refused something, a painter is still active or no page
// was made. The engine's data are only read.
QByteArray TDocumentoPdf::documento(const QString& titulo, const QString& criador, const QByteArray& xmp) const
{
    const TMotorPdf& m = *m_motor;
    if (m.m_recusou || m.isActive() || m.m_paginas.empty())
        return QByteArray();
    QByteArray o;
    o.reserve(256 * 1024);
    // Byte offset of each object, indexed by its number. Entry 0 is the head of the free list, not
    // an object.
    std::vector<qsizetype> posicoes(1, 0);
    int proximo = 1;
    auto reservar = [&] { return proximo++; };
    // Must be called right where the object starts, since the cross-reference table points to the
    // offset noted here.
    auto abrir = [&](int n) {
        if (qsizetype(posicoes.size()) <= n)
            posicoes.resize(size_t(n) + 1, 0);
        posicoes[size_t(n)] = o.size();
        o << QByteArray::number(n) << " 0 obj\n";
    };
    // /Length counts the data as given, already compressed where there is a filter, without the
    // line break before endstream.
    auto fluxo = [&](int n, const QByteArray& dados, const QByteArray& dicionario) {
        abrir(n);
        o << "<<\n" << dicionario << "/Length " << QByteArray::number(dados.size()) << "\n>>\nstream\n" << dados
          << "\nendstream\nendobj\n";
    };

    const int catalogo = reservar(), paginas = reservar(), info = reservar();
    const int metadados = xmp.isEmpty() ? 0 : reservar();
    const int recursos = reservar();
    std::vector<int> objPaginas, objConteudos;
    for (size_t i = 0; i < m.m_paginas.size(); ++i) {
        objPaginas.push_back(reservar());
        objConteudos.push_back(reservar());
    }
    std::vector<int> objFontes, objImagens, objMascaras;
    for (size_t i = 0; i < m.m_fontes.size(); ++i) {
        // Five numbers in a row per font; the loop that writes the fonts finds the other four by
        // adding to the first.
        objFontes.push_back(proximo);
        proximo += 5;
    }
    for (const ImagemDoc& img : m.m_imagens) {
        objImagens.push_back(reservar());
        // 0 stands for no mask, as no object has that number.
        objMascaras.push_back(img.mascara.isEmpty() ? 0 : reservar());
    }

    // The bytes above 127 in the second line are a comment that tells programs moving the file to
    // treat it as binary.
    o << "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
    abrir(catalogo);
    o << "<<\n/Type /Catalog\n/Pages " << QByteArray::number(paginas) << " 0 R\n";
    if (metadados)
        o << "/Metadata " << QByteArray::number(metadados) << " 0 R\n";
    o << ">>\nendobj\n";
    abrir(paginas);
    o << "<<\n/Type /Pages\n/Kids [";
    for (int p : objPaginas)
        o << QByteArray::number(p) << " 0 R ";
    o << "]\n/Count " << QByteArray::number(int(objPaginas.size())) << "\n>>\nendobj\n";
    abrir(info);
    const QDateTime agora = QDateTime::currentDateTime();
    // Minutes from UTC, written as hours and minutes: -10800 seconds are -180 minutes, which gives
    // -03'00'.
    const int fuso = agora.offsetFromUtc() / 60;
    const QByteArray data = agora.toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1()
                            + (fuso < 0 ? '-' : '+')
                            + QByteArray::number(qAbs(fuso) / 60).rightJustified(2, '0') + '\''
                            + QByteArray::number(qAbs(fuso) % 60).rightJustified(2, '0') + '\'';
    o << "<<\n/Title " << textoPdf(titulo) << "\n/Creator " << textoPdf(criador) << "\n/CreationDate (D:" << data
      << ")\n>>\nendobj\n";
    if (metadados)
        fluxo(metadados, xmp, "/Type /Metadata /Subtype /XML\n");

    // One resource dictionary serves all the pages, so /F0 or /Im0 means the same thing on each.
    abrir(recursos);
    o << "<<\n/ProcSet [/PDF /Text /ImageB /ImageC]\n/Font <<\n";
    for (size_t i = 0; i < objFontes.size(); ++i)
        o << "/F" << QByteArray::number(int(i)) << " " << QByteArray::number(objFontes[i]) << " 0 R\n";
    o << ">>\n/XObject <<\n";
    for (size_t i = 0; i < objImagens.size(); ++i)
        o << "/Im" << QByteArray::number(int(i)) << " " << QByteArray::number(objImagens[i]) << " 0 R\n";
    o << ">>\n>>\nendobj\n";

    for (size_t i = 0; i < m.m_paginas.size(); ++i) {
        const Pagina& p = m.m_paginas[i];
        abrir(objPaginas[i]);
        o << "<<\n/Type /Page\n/Parent " << QByteArray::number(paginas) << " 0 R\n/Contents "
          << QByteArray::number(objConteudos[i]) << " 0 R\n/Resources " << QByteArray::number(recursos)
          << " 0 R\n/MediaBox [0 0 " << QByteArray::number(p.pontos.width()) << " "
          << QByteArray::number(p.pontos.height()) << "]\n>>\nendobj\n";
        fluxo(objConteudos[i], p.conteudo, "/Filter /FlateDecode\n");
    }

    for (size_t i = 0; i < m.m_fontes.size(); ++i) {
        const FonteDoc& fd = m.m_fontes[i];
        const Face& f = *fd.face;
        // The chain a reader follows: the composite font, its descendant with the widths, the
        // descriptor, the embedded file, and apart from these the map back to characters. The
        // order must match the five numbers reserved.
        const int tipo0 = objFontes[i], cid = tipo0 + 1, descritor = tipo0 + 2, arquivo = tipo0 + 3, unicode = tipo0 + 4;
        // A tag of six capitals, different for each font of the document.
        QByteArray nome;
        int k = int(i);
        // Base 26 with the lowest digit first: font 0 is AAAAAA, font 1 BAAAAA and font 27 BBAAAA.
        for (int c = 0; c < 6; ++c) {
            nome += char('A' + k % 26);
            k /= 26;
        }
        nome += '+' + f.nomePs;
        abrir(tipo0);
        o << "<<\n/Type /Font\n/Subtype /Type0\n/BaseFont /" << nome << "\n/Encoding /Identity-H\n/DescendantFonts ["
          << QByteArray::number(cid) << " 0 R]\n/ToUnicode " << QByteArray::number(unicode) << " 0 R\n>>\nendobj\n";
        abrir(cid);
        o << "<<\n/Type /Font\n/Subtype /CIDFontType2\n/BaseFont /" << nome
          << "\n/CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >>\n/FontDescriptor "
          << QByteArray::number(descritor) << " 0 R\n/CIDToGIDMap /Identity\n/DW 0\n/W [";
        const double escala = 1000.0 / f.unidades;
        int g = 0;
        // Neighbouring glyph ids share one bracket: for glyphs 3, 4 and 7 it writes 3 with two
        // widths, then 7 with one. Glyphs not used fall under the default width of 0, but none of
        // them is drawn.
        while (g < f.numGlyphs) {
            if (!fd.usados[g]) {
                ++g;
                continue;
            }
            o << QByteArray::number(g) << " [";
            while (g < f.numGlyphs && fd.usados[g]) {
                // Whole thousandths, as Qt's engine gives them (poppler lays text out by them).
                o << QByteArray::number(qRound(f.avanco(g) * escala)) << " ";
                ++g;
            }
            o << "]\n";
        }
        o << "]\n>>\nendobj\n";
        abrir(descritor);
        o << "<<\n/Type /FontDescriptor\n/FontName /" << nome << "\n/Flags 4\n/FontBBox [" << f.bbox[0] << f.bbox[1]
          << f.bbox[2] << f.bbox[3] << "]\n/ItalicAngle " << f.anguloItalico << "\n/Ascent " << f.ascendente
          << "\n/Descent " << f.descendente << "\n/CapHeight " << f.altMaiusculas << "\n/StemV 80\n/FontFile2 "
          << QByteArray::number(arquivo) << " 0 R\n>>\nendobj\n";
        // /Length1 is the size of the font before compression, so the subset is kept until its
        // size is written.
        const QByteArray ttf = subconjunto(fd);
        fluxo(arquivo, comprimir(ttf), "/Filter /FlateDecode\n/Length1 " + QByteArray::number(ttf.size()) + "\n");
        QByteArray cmap =
            "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
            "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
            "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
        // The map from glyph ids to characters lets a reader search and copy the text. Glyphs no
        // character leads to, such as many ligatures, are left out.
        std::vector<int> mapeados;
        for (int h = 0; h < f.numGlyphs; ++h)
            if (fd.usados[h] && f.unicode[h])
                mapeados.push_back(h);
        // A bfchar block holds at most 100 entries, so 250 glyphs go out as blocks of 100, 100 and
        // 50.
        for (size_t a = 0; a < mapeados.size(); a += 100) {
            const size_t b = qMin(mapeados.size(), a + 100);
            cmap += QByteArray::number(int(b - a)) + " beginbfchar\n";
            for (size_t c = a; c < b; ++c) {
                cmap += '<';
                hex4(cmap, unsigned(mapeados[c]));
                cmap += "> <";
                hex4(cmap, f.unicode[mapeados[c]]);
                cmap += ">\n";
            }
            cmap += "endbfchar\n";
        }
        cmap += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
        fluxo(unicode, comprimir(cmap), "/Filter /FlateDecode\n");
    }

    for (size_t i = 0; i < m.m_imagens.size(); ++i) {
        const ImagemDoc& img = m.m_imagens[i];
        QByteArray d = "/Type /XObject\n/Subtype /Image\n/Width " + QByteArray::number(img.largura) + "\n/Height "
                       + QByteArray::number(img.altura) + "\n/ColorSpace " + img.espaco + "\n/BitsPerComponent "
                       + QByteArray::number(img.bits) + "\n/Filter /FlateDecode\n";
        // The mask is a grey picture of its own, which the colour picture names by object number.
        if (objMascaras[i])
            d += "/SMask " + QByteArray::number(objMascaras[i]) + " 0 R\n";
        fluxo(objImagens[i], img.dados, d);
        if (objMascaras[i])
            fluxo(objMascaras[i], img.mascara,
                  "/Type /XObject\n/Subtype /Image\n/Width " + QByteArray::number(img.largura) + "\n/Height "
                      + QByteArray::number(img.altura) + "\n/ColorSpace /DeviceGray\n/BitsPerComponent 8\n/Filter /FlateDecode\n");
    }

    // Taken just before the keyword, as startxref must give the offset of the table itself.
    const qsizetype xref = o.size();
    o << "xref\n0 " << QByteArray::number(proximo) << "\n0000000000 65535 f \n";
    posicoes.resize(size_t(proximo), 0);
    // An entry has exactly 20 bytes, the blank before the line break included, because readers
    // find entry n by multiplying. Each number reserved above was opened once, so no offset is
    // left at 0.
    for (int n = 1; n < proximo; ++n)
        o << QByteArray::number(posicoes[size_t(n)]).rightJustified(10, '0') << " 00000 n \n";
    o << "trailer\n<<\n/Size " << QByteArray::number(proximo) << "\n/Info " << QByteArray::number(info)
      << " 0 R\n/Root " << QByteArray::number(catalogo) << " 0 R\n>>\nstartxref\n" << QByteArray::number(xref)
      << "\n%%EOF\n";
    return o;
}

}  // namespace plat
