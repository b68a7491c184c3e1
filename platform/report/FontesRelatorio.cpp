/*
 * Rewrites installed TrueType faces in memory, without their hinting programs and with a character
 * map indexed directly by character, and registers the copies with Qt under a prefixed family
 * name. A request enters through FamiliaRelatorio, which asks one TFontesRelatorio kept for the
 * process; the first request for a family locates up to four files, rebuilds them with
 * FaceSemInstrucoes and compares the registered copies with the system's faces. Later requests are
 * answered from two maps under a mutex. The rewriting works on a map from table tag to bytes,
 * which lerTabelas splits from the file and ArquivoTrueType joins again. Font data a step cannot
 * read makes it return empty or false, and the caller then keeps the system's family name.
 */
#include "FontesRelatorio.h"

#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QList>
#include <QMap>
#include <QRawFont>
#include <QStringEncoder>
#include <QtEndian>

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <tuple>

namespace plat {

namespace {

// ---- reading and writing big-endian fields ----

quint16 u16(const QByteArray& d, qsizetype o)
{
    // No bounds check here or in u32: the caller must already know that the bytes from o on exist.
    return qFromBigEndian<quint16>(d.constData() + o);
}

quint32 u32(const QByteArray& d, qsizetype o)
{
    return qFromBigEndian<quint32>(d.constData() + o);
}

void por16(QByteArray& d, quint16 v)
{
    // The value is laid out in a local buffer and then appended, high byte first: 0x1234 adds the
    // bytes 12 34.
    char b[2];
    qToBigEndian(v, b);
    d.append(b, 2);
}

void por32(QByteArray& d, quint32 v)
{
    char b[4];
    qToBigEndian(v, b);
    d.append(b, 4);
}

void trocar16(QByteArray& d, qsizetype o, quint16 v)
{
    // Overwrites in place and never grows the array, so the field must exist already.
    qToBigEndian(v, d.data() + o);
}

void trocar32(QByteArray& d, qsizetype o, quint32 v)
{
    qToBigEndian(v, d.data() + o);
}

constexpr quint32 tag(const char (&t)[5])
{
    // The parameter's type admits only four characters and the terminator, so a tag padded with a
    // space, such as "cvt ", has to be written with it to compile.
    return TagTrueType(t);
}

// The sum of the table's words, the last one padded with zeros.
quint32 somaDe(const QByteArray& d)
{
    // Unsigned, because the sum is meant to wrap modulo 2^32.
    quint32 soma = 0;
    qsizetype i = 0;
    for (; i + 4 <= d.size(); i += 4)
        soma += u32(d, i);
    // The leftover bytes take the high end of the word: a table of 6 bytes ending in AB CD adds
    // 0xABCD0000 for its tail.
    if (i < d.size()) {
        char b[4] = {0, 0, 0, 0};
        std::memcpy(b, d.constData() + i, size_t(d.size() - i));
        soma += qFromBigEndian<quint32>(b);
    }
    return soma;
}

using Tabelas = QMap<quint32, QByteArray>;  // by tag, in the order the directory wants (ArquivoTrueType)

std::optional<Tabelas> lerTabelas(const QByteArray& f)
{
    if (f.size() < 12)
        return std::nullopt;
    const quint32 versao = u32(f, 0);
    if (versao != 0x00010000 && versao != tag("true"))
        return std::nullopt;  // CFF outlines ('OTTO'), a collection ('ttcf'), or not a font
    const int n = u16(f, 4);
    // The whole directory must fit before the loop reads its 16-byte entries.
    if (12 + 16 * qsizetype(n) > f.size())
        return std::nullopt;
    Tabelas t;
    for (int i = 0; i < n; ++i) {
        const qsizetype r = 12 + 16 * qsizetype(i);
        const quint32 inicio = u32(f, r + 8), tamanho = u32(f, r + 12);
        // The start is checked first so that the subtraction cannot go below zero; adding the two
        // fields instead could wrap in 32 bits and pass. A repeated tag refuses the font, since
        // the map could keep only one of the tables.
        if (inicio > quint32(f.size()) || tamanho > quint32(f.size()) - inicio || t.contains(u32(f, r)))
            return std::nullopt;
        t.insert(u32(f, r), f.mid(inicio, tamanho));
    }
    return t;
}


// ---- glyphs ----

// Every glyph without its instructions, each starting on a 4-byte boundary; loca in long offsets.
bool glifosSemInstrucoes(const QByteArray& glyf, const QByteArray& loca, bool locaLonga, int glifos,
                         QByteArray& novoGlyf, QByteArray& novaLoca)
{
    // loca has one entry more than there are glyphs: the extra one is where the last glyph ends.
    if (loca.size() < qsizetype(glifos + 1) * (locaLonga ? 4 : 2))
        return false;
    // Short offsets are stored halved, so an entry of 50 means byte 100.
    const auto posicao = [&](int g) -> quint32 { return locaLonga ? u32(loca, 4 * g) : quint32(u16(loca, 2 * g)) * 2; };
    // Every glyph shrinks or stays, and takes at most 3 bytes of padding.
    novoGlyf = QByteArray(glyf.size() + 3 * qsizetype(glifos), '\0');
    novaLoca = QByteArray(4 * (qsizetype(glifos) + 1), '\0');
    const uchar* origem = reinterpret_cast<const uchar*>(glyf.constData());
    char* destino = novoGlyf.data();
    char* locaDestino = novaLoca.data();
    qsizetype escrito = 0;
    for (int g = 0; g < glifos; ++g) {
        // Written before the test for an empty glyph, so that such a glyph still gets its entry;
        // being equal to the next entry is what marks it as having no outline.
        qToBigEndian(quint32(escrito), locaDestino + 4 * qsizetype(g));
        const quint32 inicio = posicao(g), fim = posicao(g + 1);
        // Offsets that never go down and stay inside glyf mean the glyphs do not overlap. Together
        // they are then no longer than the old table, which is what makes the size reserved for
        // the new one sufficient.
        if (fim < inicio || fim > quint32(glyf.size()))
            return false;
        if (fim == inicio)
            continue;  // a glyph without outline (the space)
        const uchar* glifo = origem + inicio;
        const qsizetype tamanho = fim - inicio;
        // Ten bytes are the header: the number of contours and the four bounds of the box.
        if (tamanho < 10)
            return false;
        const qint16 contornos = qint16(qFromBigEndian<quint16>(glifo));
        if (contornos >= 0) {
            // header, the contours' last points, the instructions' length and bytes, flags and points
            const qsizetype comprimento = 10 + 2 * qsizetype(contornos);
            if (comprimento + 2 > tamanho)
                return false;
            // The length field follows the contours' last points, two bytes each: with 2 contours
            // it is at offset 14.
            const qsizetype instrucoes = qFromBigEndian<quint16>(glifo + comprimento);
            if (comprimento + 2 + instrucoes > tamanho)
                return false;
            std::memcpy(destino + escrito, glifo, size_t(comprimento));
            // Nothing is written to these two bytes: the buffer was created full of zeros, which
            // also supplies the padding after each glyph.
            escrito += comprimento + 2;  // an instruction length of 0
            // For a glyph of 60 bytes with 2 contours and 20 bytes of instructions, 60 - 14 - 2 -
            // 20 leaves 24 bytes of flags and points, and the new glyph takes 14 + 2 + 24 = 40.
            const qsizetype resto = tamanho - comprimento - 2 - instrucoes;
            std::memcpy(destino + escrito, glifo + comprimento + 2 + instrucoes, size_t(resto));
            escrito += resto;
        } else {
            // A composite: its components, WE_HAVE_INSTRUCTIONS cleared in each, then the
            // instructions when the last one says so, which are dropped.
            QList<TComponenteGlifo> partes;
            // fromRawData only views the glyph's bytes, without a copy. That is enough because the
            // components come back as offsets, not as pointers into the view.
            if (!ComponentesDoGlifo(QByteArray::fromRawData(reinterpret_cast<const char*>(glifo), tamanho), partes)
                || partes.isEmpty())
                return false;
            std::memcpy(destino + escrito, glifo, 10);
            for (const TComponenteGlifo& c : partes) {
                // The components follow one another from byte 10 on, so copying each to its own
                // offset fills the new glyph without gaps up to the end of the last one.
                std::memcpy(destino + escrito + c.inicio, glifo + c.inicio, size_t(c.fim - c.inicio));
                // The flags are the first two bytes of a component, just copied; they are written
                // again without the instruction bit, because a reader would otherwise look for
                // instructions after the last component.
                qToBigEndian(quint16(c.bandeiras & ~0x0100), destino + escrito + c.inicio);
            }
            escrito += partes.last().fim;
        }
        // Rounds up to a multiple of 4: 40 stays 40, 41 becomes 44.
        escrito = (escrito + 3) & ~qsizetype(3);
    }
    // The closing entry, which gives the last glyph its end.
    qToBigEndian(quint32(escrito), locaDestino + 4 * qsizetype(glifos));
    novoGlyf.truncate(escrito);
    return true;
}

// ---- names ----

QByteArray utf16be(const QString& s)
{
    return QStringEncoder(QStringEncoder::Utf16BE).encode(s);
}

// The name table with the family names (1, 4, 16, 17, 21, 22) replaced by `familia` and
// "<familia> <subfamily>" in Windows English; the subfamily, the PostScript name and the rest kept.
QByteArray nomesComFamilia(const QByteArray& name, const QString& familia)
{
    // Empty stands for failure here: a table that was built has at least its 6-byte header, so the
    // caller can tell the two apart.
    if (name.size() < 6)
        return {};
    const quint16 formato = u16(name, 0), n = u16(name, 2), base = u16(name, 4);
    if (formato > 1 || 6 + 12 * qsizetype(n) > name.size())
        return {};
    struct Registro {
        quint16 plataforma, codificacao, idioma, id;
        QByteArray texto;
    };
    QList<Registro> registros;
    QString subfamilia;
    for (int i = 0; i < n; ++i) {
        const qsizetype r = 6 + 12 * qsizetype(i);
        Registro reg{u16(name, r), u16(name, r + 2), u16(name, r + 4), u16(name, r + 6), {}};
        // Text offsets count from the start of the storage area, not from the start of the table.
        const qsizetype tamanho = u16(name, r + 8), inicio = qsizetype(base) + u16(name, r + 10);
        if (inicio + tamanho > name.size())
            return {};
        reg.texto = name.mid(inicio, tamanho);
        if (reg.idioma >= 0x8000)
            continue;  // a language tag of format 1, which format 0 has not
        // The first Windows subfamily found is taken, and one in US English (0x409) replaces it
        // whatever the order: "Fett" followed by an English "Bold" ends as "Bold", and so does the
        // reverse.
        if (reg.plataforma == 3 && reg.id == 2 && (subfamilia.isEmpty() || reg.idioma == 0x409)) {
            subfamilia.clear();
            // The text is UTF-16 in big-endian pairs; an odd byte at the end is ignored.
            for (qsizetype k = 0; k + 1 < reg.texto.size(); k += 2)
                subfamilia += QChar(u16(reg.texto, k));
        }
        if (reg.id == 1 || reg.id == 4 || reg.id == 16 || reg.id == 17 || reg.id == 21 || reg.id == 22)
            continue;
        registros.append(reg);
    }
    if (subfamilia.isEmpty())
        subfamilia = QStringLiteral("Regular");
    // Added after the loop has dropped the old family records, so these are the only ones with ids
    // 1 and 4. With the family "R Sans" and the subfamily "Bold" they read "R Sans" and "R Sans
    // Bold".
    registros.append(Registro{3, 1, 0x409, 1, utf16be(familia)});
    registros.append(Registro{3, 1, 0x409, 4, utf16be(familia + QLatin1Char(' ') + subfamilia)});
    // The format wants the records in this order, and the two just appended are out of place until
    // sorted.
    std::sort(registros.begin(), registros.end(), [](const Registro& a, const Registro& b) {
        return std::tie(a.plataforma, a.codificacao, a.idioma, a.id) < std::tie(b.plataforma, b.codificacao, b.idioma, b.id);
    });
    QByteArray r, textos;
    por16(r, 0);
    por16(r, quint16(registros.size()));
    // The storage starts right after the records: with 10 of them, at 6 + 120 = 126.
    por16(r, quint16(6 + 12 * registros.size()));
    for (const Registro& reg : registros) {
        // Offsets and lengths are 16-bit fields; past this limit the casts below would cut them
        // silently.
        if (textos.size() + reg.texto.size() > 0xFFFF)
            return {};
        por16(r, reg.plataforma);
        por16(r, reg.codificacao);
        por16(r, reg.idioma);
        por16(r, reg.id);
        por16(r, quint16(reg.texto.size()));
        por16(r, quint16(textos.size()));
        textos.append(reg.texto);
    }
    return r + textos;
}

// ---- the character map ----

// The glyphs of a format 4 or 12 subtable, by character; false when it is neither or damaged.
bool lerMapa(const QByteArray& cmap, quint32 inicio, int glifos, QList<quint16>& mapa)
{
    if (inicio + 4 > quint32(cmap.size()))
        return false;
    const quint16 formato = u16(cmap, inicio);
    // Records one pair. Glyph 0 means "no glyph" and is not stored, so a zero in the list reads
    // the same as a character that was never mentioned.
    const auto por = [&](quint32 c, quint32 g) {
        if (g == 0 || g >= quint32(glifos) || c > 0x10FFFF)
            return;
        // Grows in large steps, so that a rising run of characters does not resize the list each
        // time: the first character, say 0x20, makes 0x10000 entries, and the next growth goes to
        // the whole Unicode range of 0x110000. The list therefore usually ends in zeros.
        if (c >= quint32(mapa.size()))
            mapa.resize(qMax(qsizetype(c) + 1, qMin(qsizetype(0x110000), 2 * mapa.size() + 0x10000)), 0);
        mapa[c] = quint16(g);
    };
    if (formato == 4) {
        const quint32 tamanho = u16(cmap, inicio + 2);
        if (tamanho < 16 || inicio + tamanho > quint32(cmap.size()))
            return false;
        const QByteArray t = cmap.mid(inicio, tamanho);
        const quint32 segmentos = u16(t, 6) / 2;
        // 14 bytes of header, 2 of padding after the first array, and four arrays of 2 bytes a
        // segment.
        if (16 + 8 * segmentos > tamanho)
            return false;
        // With 3 segments the ends are at 14, the starts at 22, the deltas at 28 and the offsets
        // at 34; the 2 bytes skipped after the ends are the padding.
        const quint32 fins = 14, inicios = 16 + 2 * segmentos, deltas = inicios + 2 * segmentos,
                      desvios = deltas + 2 * segmentos;
        for (quint32 s = 0; s < segmentos; ++s) {
            const quint32 primeiro = u16(t, inicios + 2 * s), ultimo = u16(t, fins + 2 * s);
            const quint16 delta = u16(t, deltas + 2 * s), desvio = u16(t, desvios + 2 * s);
            // The counter is 32 bits wide so that a segment ending at 0xFFFF ends the loop; a
            // 16-bit one would wrap to 0 and go on for ever.
            for (quint32 c = primeiro; c <= ultimo; ++c) {
                quint32 g = 0;
                if (desvio == 0) {
                    // The delta is added modulo 65536, which is how it expresses a negative step:
                    // 0x20 + 0xFFE3 = 0x10003, glyph 3.
                    g = (c + delta) & 0xFFFF;
                } else {
                    // The offset counts from the position of its own field, not from the start of
                    // the subtable, hence desvios + 2 * s in the sum.
                    const quint32 onde = desvios + 2 * s + desvio + 2 * (c - primeiro);
                    if (onde + 2 > tamanho)
                        return false;
                    g = u16(t, onde);
                    // A zero in the glyph array means no glyph and must not be shifted by the
                    // delta, which would turn it into a real one.
                    if (g != 0)
                        g = (g + delta) & 0xFFFF;
                }
                if (c < quint32(mapa.size()) && mapa.at(c) != 0)
                    continue;  // an earlier segment holds it
                por(c, g);
            }
        }
        return true;
    }
    if (formato == 12) {
        if (inicio + 16 > quint32(cmap.size()))
            return false;
        const quint32 grupos = u32(cmap, inicio + 12);
        // Divided rather than multiplied, since 12 * grupos could wrap in 32 bits and make a huge
        // count look as if it fitted.
        if (grupos > (quint32(cmap.size()) - inicio - 16) / 12)
            return false;
        for (quint32 k = 0; k < grupos; ++k) {
            const quint32 r = inicio + 16 + 12 * k;
            const quint32 primeiro = u32(cmap, r), ultimo = u32(cmap, r + 4), glifo = u32(cmap, r + 8);
            // Besides refusing nonsense, the upper bound limits how long the loop below can run
            // for one group.
            if (ultimo < primeiro || ultimo > 0x10FFFF)
                return false;
            // Characters and glyphs advance together: a group from 0x41 to 0x43 starting at glyph
            // 36 gives 36, 37 and 38. Where groups overlap the later one wins, unlike the segments
            // of format 4.
            for (quint32 c = primeiro; c <= ultimo; ++c)
                por(c, glifo + (c - primeiro));
        }
        return true;
    }
    return false;
}

// The length of the subtable at `inicio`, by its format; 0 when it does not fit.
quint32 tamanhoSubtabela(const QByteArray& cmap, quint32 inicio)
{
    // Eight bytes cover the length field in each of the layouts read below.
    if (inicio + 8 > quint32(cmap.size()))
        return 0;
    const quint16 formato = u16(cmap, inicio);
    quint32 tamanho = 0;
    if (formato == 0 || formato == 2 || formato == 4 || formato == 6)
        tamanho = u16(cmap, inicio + 2);
    else if (formato == 14)
        tamanho = u32(cmap, inicio + 2);
    else
        tamanho = u32(cmap, inicio + 4);
    // A stated length of 0 also comes out as 0, so it counts as a failure.
    return tamanho <= quint32(cmap.size()) - inicio ? tamanho : 0;
}

// The cmap with the whole Unicode map also as one format 10 array under (3, 10), the last record,
// which is the map both FreeType and Qt take, and under (0, 4) when the face had one; the other
// subtables kept byte for byte. Qt looks every character of the plane up once per embedded face and
// document: a binary search over the segments there, an index here.
QByteArray mapaDireto(const QByteArray& cmap, int glifos)
{
    if (cmap.size() < 4)
        return {};
    const quint16 n = u16(cmap, 2);
    if (4 + 8 * qsizetype(n) > cmap.size())
        return {};
    struct Registro {
        quint16 plataforma, codificacao;
        quint32 inicio;
    };
    QList<Registro> registros;
    std::optional<quint32> bmp, completo;
    bool tinhaUcs40 = false;
    for (int i = 0; i < n; ++i) {
        const qsizetype r = 4 + 8 * qsizetype(i);
        const Registro reg{u16(cmap, r), u16(cmap, r + 2), u32(cmap, r + 4)};
        // One unreadable subtable refuses the whole table, even when it is not the one the map
        // would come from, because the kept ones are copied by this length.
        if (tamanhoSubtabela(cmap, reg.inicio) == 0)
            return {};
        tinhaUcs40 |= reg.plataforma == 0 && reg.codificacao == 4;
        const bool unicode = reg.plataforma == 0 || (reg.plataforma == 3 && (reg.codificacao == 1 || reg.codificacao == 10));
        const bool ucs4 = (reg.plataforma == 0 && (reg.codificacao == 4 || reg.codificacao == 6))
                          || (reg.plataforma == 3 && reg.codificacao == 10);
        // Encoding 5 of platform 0 holds variation sequences, not a map from characters to glyphs.
        // Between platforms, a Windows record replaces an earlier Unicode one.
        if (unicode && reg.codificacao != 5 && !ucs4 && (!bmp || reg.plataforma == 3))
            bmp = reg.inicio;
        if (ucs4 && (!completo || reg.plataforma == 3))
            completo = reg.inicio;
        // Records of the full range are left out, because the new array takes their place.
        if (!ucs4)
            registros.append(reg);
    }
    // The map FreeType and Qt take: the full one when there is, else the plane's.
    const std::optional<quint32> fonte = completo ? completo : bmp;
    if (!fonte)
        return {};
    QList<quint16> mapa;
    if (!lerMapa(cmap, *fonte, glifos, mapa))
        return {};
    // Cuts the zeros at the end: if the last mapped character is 0xFB02, 0xFB03 entries remain.
    // With nothing mapped the search reaches the end, the size becomes 0 and the table is refused.
    const auto ultimo = std::find_if(mapa.crbegin(), mapa.crend(), [](quint16 g) { return g != 0; });
    mapa.resize(mapa.crend() - ultimo);
    if (mapa.isEmpty())
        return {};

    QByteArray direto;
    por16(direto, 10);
    por16(direto, 0);
    // The length covers the 20-byte header and 2 bytes a character: 0xFB03 entries (64259) give
    // 128538.
    por32(direto, quint32(20 + 2 * mapa.size()));
    por32(direto, 0);  // language
    por32(direto, 0);  // first character
    por32(direto, quint32(mapa.size()));
    const qsizetype cabecalho = direto.size();
    direto.resize(cabecalho + 2 * mapa.size());
    for (qsizetype c = 0; c < mapa.size(); ++c)
        qToBigEndian(mapa.at(c), direto.data() + cabecalho + 2 * c);

    // Stands in for an offset in the records that point to the new array instead of into the old
    // table.
    const quint32 novo = 0xFFFFFFFF;
    if (tinhaUcs40)
        registros.append(Registro{0, 4, novo});
    registros.append(Registro{3, 10, novo});
    std::stable_sort(registros.begin(), registros.end(), [](const Registro& a, const Registro& b) {
        return std::tie(a.plataforma, a.codificacao) < std::tie(b.plataforma, b.codificacao);
    });
    QByteArray r;
    por16(r, 0);
    por16(r, quint16(registros.size()));
    QByteArray corpo;
    QHash<quint32, quint32> copiadas;  // a subtable shared by several records is copied once
    // Offsets count from the start of the table, and the subtables begin after the records: with 4
    // records, at 36.
    const quint32 base = quint32(4 + 8 * registros.size());
    for (const Registro& reg : registros) {
        // Keyed by the old offset, so the new array too is written once even when both (0, 4) and
        // (3, 10) use it.
        if (!copiadas.contains(reg.inicio)) {
            copiadas.insert(reg.inicio, base + quint32(corpo.size()));
            corpo.append(reg.inicio == novo ? direto : cmap.mid(reg.inicio, tamanhoSubtabela(cmap, reg.inicio)));
            // Keeps the next subtable on a 4-byte boundary; base is itself a multiple of 4, so
            // alignment within the body is alignment within the table.
            corpo.append(QByteArray((4 - corpo.size() % 4) % 4, '\0'));
        }
        por16(r, reg.plataforma);
        por16(r, reg.codificacao);
        por32(r, copiadas.value(reg.inicio));
    }
    return r + corpo;
}

// ---- registering and checking ----

QFont fonteDeTeste(const QString& familia, bool negrito, bool italico)
{
    QFont f(familia);
    // A large size keeps differences visible: for a face of 2048 units per em, one font unit is
    // one pixel.
    f.setPixelSize(2048);
    f.setBold(negrito);
    f.setItalic(italico);
    // Hinting has to be off for a fair comparison, as only the system's face still has its
    // instructions.
    f.setHintingPreference(QFont::PreferNoHinting);
    // Without this, a character the face lacks could be taken from another family and hide a
    // difference.
    f.setStyleStrategy(QFont::NoFontMerging);
    return f;
}

// The prepared face measures and maps as the system's does, face for face.
bool mesmaFace(const QString& sistema, const QString& preparada, bool negrito, bool italico)
{
    const QFont fs = fonteDeTeste(sistema, negrito, italico), fp = fonteDeTeste(preparada, negrito, italico);
    const QRawFont a = QRawFont::fromFont(fs), b = QRawFont::fromFont(fp);
    // Qt answers a request for an unknown family with some other font rather than failing, so the
    // names are compared to be sure that both faces are the ones meant.
    if (!a.isValid() || !b.isValid() || b.familyName() != preparada || a.familyName().compare(sistema, Qt::CaseInsensitive) != 0
        || a.weight() != b.weight() || a.style() != b.style() || a.unitsPerEm() != b.unitsPerEm())
        return false;
    QString amostra;
    // Printable characters from the space up to 0x17E, leaving out the control ranges.
    for (char16_t c = 0x20; c < 0x17F; ++c)
        if (c < 0x7F || c >= 0xA0)
            amostra += QChar(c);
    amostra += QStringLiteral("\u2013\u2014\u2018\u2019\u201C\u201D\u2022\u2026\u20AC\u2122");
    // The glyph numbers can be compared directly because the rewriting keeps the order and number
    // of the glyphs.
    const QList<quint32> ga = a.glyphIndexesForString(amostra), gb = b.glyphIndexesForString(amostra);
    if (ga != gb || a.advancesForGlyphIndexes(ga) != b.advancesForGlyphIndexes(gb))
        return false;
    // The kerning and positioning tables are the same bytes; the metrics come from the same hhea
    // and OS/2.
    const QFontMetricsF ma(fs), mb(fp);
    return ma.ascent() == mb.ascent() && ma.descent() == mb.descent() && ma.leading() == mb.leading();
}

}  // namespace

QByteArray FaceSemInstrucoes(const QByteArray& fonte, const QString& familia)
{
    std::optional<Tabelas> lidas = lerTabelas(fonte);
    if (!lidas)
        return {};
    Tabelas t = *lidas;
    for (const quint32 exigida : {tag("head"), tag("maxp"), tag("loca"), tag("glyf"), tag("cmap"), tag("name"), tag("hhea"), tag("hmtx")})
        if (!t.contains(exigida))
            return {};
    QByteArray head = t.value(tag("head"));
    const QByteArray maxp = t.value(tag("maxp"));
    // 0x5F0F3CF5 is the magic number that the format fixes at this place in head. The size checks
    // cover the fields read from both tables and those rewritten below.
    if (head.size() < 54 || maxp.size() < 6 || u32(head, 12) != 0x5F0F3CF5)
        return {};
    const int glifos = u16(maxp, 4);
    const qint16 formatoLoca = qint16(u16(head, 50));
    if (formatoLoca != 0 && formatoLoca != 1)
        return {};
    QByteArray glyf, loca;
    if (!glifosSemInstrucoes(t.value(tag("glyf")), t.value(tag("loca")), formatoLoca == 1, glifos, glyf, loca))
        return {};
    const QByteArray name = nomesComFamilia(t.value(tag("name")), familia);
    const QByteArray cmap = mapaDireto(t.value(tag("cmap")), glifos);
    if (name.isEmpty() || cmap.isEmpty())
        return {};
    // The hinting programs and their values go; maxp's bounds stay as they were (an upper bound is
    // still right), since FreeType takes a face whose bounds say it has no instructions for one to
    // auto-hint. A signature would no longer match the bytes.
    t.remove(tag("fpgm"));
    t.remove(tag("prep"));
    t.remove(tag("cvt "));
    t.remove(tag("DSIG"));
    t.insert(tag("glyf"), glyf);
    t.insert(tag("loca"), loca);
    t.insert(tag("name"), name);
    t.insert(tag("cmap"), cmap);
    // The new loca has long offsets whatever the old one had; with 0 left here, a reader would
    // take each half of an offset for an entry.
    trocar16(head, 50, 1);
    // The adjustment belongs to the old bytes; ArquivoTrueType computes the new one when the whole
    // file is laid out.
    trocar32(head, 8, 0);
    t.insert(tag("head"), head);
    return ArquivoTrueType(t);
}

// Walks the component records after the 10-byte header and notes where each begins and ends, as
// offsets within the glyph. True with an empty list means there are no components; false means a
// record runs past the end, and the list then holds just those before it.
bool ComponentesDoGlifo(const QByteArray& glifo, QList<TComponenteGlifo>& componentes)
{
    componentes.clear();
    const qsizetype tamanho = glifo.size();
    if (tamanho < 10 || qint16(u16(glifo, 0)) >= 0)
        return true;  // a simple glyph (or one without outline)
    qsizetype p = 10;
    quint16 bandeiras = 0;
    do {
        if (p + 4 > tamanho)
            return false;
        TComponenteGlifo c;
        c.inicio = p;
        c.bandeiras = bandeiras = u16(glifo, p);
        c.glifo = u16(glifo, p + 2);
        // The size of a record depends on its flags: with word arguments and a single scale it is
        // 4 + 4 + 2 = 10 bytes.
        p += 4 + ((bandeiras & 0x0001) ? 4 : 2);  // ARG_1_AND_2_ARE_WORDS
        if (bandeiras & 0x0008)                    // WE_HAVE_A_SCALE
            p += 2;
        else if (bandeiras & 0x0040)               // WE_HAVE_AN_X_AND_Y_SCALE
            p += 4;
        else if (bandeiras & 0x0080)               // WE_HAVE_A_TWO_BY_TWO
            p += 8;
        if (p > tamanho)
            return false;
        c.fim = p;
        componentes.append(c);
    } while (bandeiras & 0x0020);                  // MORE_COMPONENTS
    return true;
}

// The position in the result is the character and the value its glyph, 0 for none. The list may
// stop before the end of Unicode or run on in zeros, so its size has to be checked before
// indexing.
QList<quint16> MapaUnicode(const QByteArray& cmap, int glifos)
{
    if (cmap.size() < 4)
        return {};
    const quint16 n = u16(cmap, 2);
    if (4 + 8 * qsizetype(n) > cmap.size())
        return {};
    std::optional<quint32> formato4, formato12;
    for (int i = 0; i < n; ++i) {
        const qsizetype r = 4 + 8 * qsizetype(i);
        const quint16 plataforma = u16(cmap, r), codificacao = u16(cmap, r + 2);
        const quint32 inicio = u32(cmap, r + 4);
        if (inicio == 0 || inicio + 2 > quint32(cmap.size()))
            continue;
        if (!(plataforma == 0 || (plataforma == 3 && (codificacao == 1 || codificacao == 10))))
            continue;
        const quint16 formato = u16(cmap, inicio);
        if (formato == 4 && !formato4)
            formato4 = inicio;
        else if (formato == 12 && !formato12)
            formato12 = inicio;
    }
    // Format 4 goes before 12 here, the opposite of mapaDireto's preference for the full map. If
    // the chosen subtable cannot be read, the other one is not tried.
    const std::optional<quint32> subtabela = formato4 ? formato4 : formato12;
    QList<quint16> mapa;
    if (!subtabela || !lerMapa(cmap, *subtabela, glifos, mapa))
        return {};
    return mapa;
}

QByteArray ArquivoTrueType(const QMap<quint32, QByteArray>& t)
{
    const int n = int(t.size());
    int potencia = 1, expoente = 0;
    // Finds the largest power of two not above n, for the directory's binary search fields: 14
    // tables give 8 and 3, hence 128, 3 and 224 - 128 = 96.
    while (potencia * 2 <= n) {
        potencia *= 2;
        ++expoente;
    }
    QByteArray f;
    por32(f, 0x00010000);
    por16(f, quint16(n));
    por16(f, quint16(potencia * 16));
    por16(f, quint16(expoente));
    por16(f, quint16(n * 16 - potencia * 16));
    // Offsets are worked out before any data is written, so this loop and the next must go in the
    // same order and pad alike: a table of 5 bytes moves the offset on by 8.
    quint32 inicio = quint32(12 + 16 * n);
    qsizetype inicioHead = -1;
    for (auto it = t.constBegin(); it != t.constEnd(); ++it) {
        QByteArray dados = it.value();
        if (it.key() == tag("head") && dados.size() >= 12) {
            inicioHead = inicio;
            trocar32(dados, 8, 0);  // the adjustment is summed as zero
        }
        por32(f, it.key());
        por32(f, somaDe(dados));
        por32(f, inicio);
        // The length is recorded without the padding.
        por32(f, quint32(dados.size()));
        inicio += quint32((dados.size() + 3) & ~qsizetype(3));
    }
    for (auto it = t.constBegin(); it != t.constEnd(); ++it) {
        const qsizetype posicao = f.size();
        f.append(it.value());
        f.append(QByteArray((4 - it.value().size() % 4) % 4, '\0'));
        // The bytes appended are the map's own, not the copy cleared above, so the field is
        // cleared again before the file is summed.
        if (posicao == inicioHead)
            trocar32(f, posicao + 8, 0);
    }
    // The file's checksum: the head table's adjustment makes the whole sum 0xB1B0AFBA.
    if (inicioHead >= 0)
        trocar32(f, inicioHead + 8, quint32(0xB1B0AFBAu - somaDe(f)));
    return f;
}

QString ArquivoDaFace(const QString& familia, bool negrito, bool italico)
{
    // The family's faces as fontconfig lists them (the files it rejects are not listed); of those
    // of this weight and slant at normal width, a true italic before an oblique one.
    FcPattern* pedido = FcPatternCreate();
    // The list of arguments is variadic and ends at a null pointer, which needs its type spelled
    // out to be passed as one.
    FcObjectSet* campos = FcObjectSetBuild(FC_FAMILY, FC_FILE, FC_INDEX, FC_WEIGHT, FC_SLANT, FC_WIDTH, FC_VARIABLE,
                                           FC_SCALABLE, static_cast<char*>(nullptr));
    if (!pedido || !campos) {
        if (pedido)
            FcPatternDestroy(pedido);
        if (campos)
            FcObjectSetDestroy(campos);
        return {};
    }
    const QByteArray nome = familia.toUtf8();
    FcPatternAddString(pedido, FC_FAMILY, reinterpret_cast<const FcChar8*>(nome.constData()));
    FcFontSet* faces = FcFontList(nullptr, pedido, campos);
    FcPatternDestroy(pedido);
    FcObjectSetDestroy(campos);
    if (!faces)
        return {};
    QString arquivo;
    int melhor = 0;  // 2: the slant asked for exactly, 1: oblique for italic
    for (int i = 0; i < faces->nfont; ++i) {
        FcPattern* f = faces->fonts[i];
        // A face can carry several family names, for instance in other languages; one match is
        // enough, whatever the case.
        bool daFamilia = false;
        FcChar8* s = nullptr;
        for (int k = 0; FcPatternGetString(f, FC_FAMILY, k, &s) == FcResultMatch; ++k)
            daFamilia |= QString::fromUtf8(reinterpret_cast<const char*>(s)).compare(familia, Qt::CaseInsensitive) == 0;
        // The values no request matches: a property missing from the pattern leaves them as they
        // are, and the face is passed over.
        int peso = -1, inclinacao = -1, largura = -1, indice = -1;
        FcBool variavel = FcFalse, escalavel = FcFalse;
        FcPatternGetInteger(f, FC_WEIGHT, 0, &peso);
        FcPatternGetInteger(f, FC_SLANT, 0, &inclinacao);
        FcPatternGetInteger(f, FC_WIDTH, 0, &largura);
        FcPatternGetInteger(f, FC_INDEX, 0, &indice);
        FcPatternGetBool(f, FC_VARIABLE, 0, &variavel);
        FcPatternGetBool(f, FC_SCALABLE, 0, &escalavel);
        // For italic, an oblique face scores 1 and a later true italic replaces it with 2. For
        // upright, only roman counts. The comparison below is strict, so among equals the first
        // one listed stays.
        const int nota = italico ? (inclinacao == FC_SLANT_ITALIC ? 2 : inclinacao == FC_SLANT_OBLIQUE ? 1 : 0)
                                 : (inclinacao == FC_SLANT_ROMAN ? 2 : 0);
        // Only the first face of a file qualifies, and no variable one: the caller reads the file
        // as a single fixed face.
        if (daFamilia && nota > melhor && peso == (negrito ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR) && largura == FC_WIDTH_NORMAL
            && indice == 0 && !variavel && escalavel && FcPatternGetString(f, FC_FILE, 0, &s) == FcResultMatch) {
            // Copied into a QString now, because the string belongs to the pattern and goes with
            // the set destroyed below.
            arquivo = QString::fromUtf8(reinterpret_cast<const char*>(s));
            melhor = nota;
        }
    }
    FcFontSetDestroy(faces);
    return arquivo;
}

TFontesRelatorio::TFontesRelatorio(Localizador localizar, QString prefixo)
    : m_localizar(std::move(localizar)), m_prefixo(std::move(prefixo))
{
}

QString TFontesRelatorio::familia(const QString& familia, bool negrito, bool italico)
{
    // Registering needs the application's font database.
    if (familia.isEmpty() || !qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return familia;
    // Held while a family is prepared too, so two threads asking for the same one do not register
    // it twice; the second waits and finds it in the map.
    QMutexLocker trava(&m_mutex);
    // Looked up as written first: the layer asks for a handful of names thousands of times.
    auto it = m_porNome.constFind(familia);
    if (it == m_porNome.constEnd()) {
        // Spellings that differ only in case share one preparation, named after the spelling that
        // came first; m_porNome then keeps an entry for each spelling used.
        const QString chave = familia.toLower();
        auto p = m_familias.constFind(chave);
        if (p == m_familias.constEnd())
            p = m_familias.insert(chave, preparar(familia));
        it = m_porNome.insert(familia, *p);
    }
    // Regular is 0, italic 1, bold 2 and bold italic 3, the order preparar fills. The choice is
    // made face by face, so a family may be prepared in regular and still come from the system in
    // bold.
    return it->faces.at(size_t(negrito) * 2 + size_t(italico)) ? it->nome : familia;
}

TFontesRelatorio::Preparada TFontesRelatorio::preparar(const QString& familia) const
{
    Preparada p;
    p.nome = m_prefixo + familia;
    std::array<int, 4> ids{-1, -1, -1, -1};
    QList<QString> arquivos;
    for (int k = 0; k < 4; ++k) {
        // Here k is that same index: 2 and 3 are bold, 1 and 3 italic.
        const QString arquivo = m_localizar ? m_localizar(familia, k >= 2, k % 2 == 1) : QString();
        // Two requests given one file (no real bold or italic of their own) are left to the system.
        if (arquivo.isEmpty() || arquivos.contains(arquivo))
            continue;
        arquivos.append(arquivo);
        QFile f(arquivo);
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QByteArray preparada = FaceSemInstrucoes(f.readAll(), p.nome);
        if (preparada.isEmpty())
            continue;
        // A face of another weight or slant would stand in for one of the others in the family.
        const QRawFont lida(preparada, 12, QFont::PreferNoHinting);
        // Anything from DemiBold up counts as bold, and any style but normal as italic.
        if (!lida.isValid() || (lida.weight() >= QFont::DemiBold) != (k >= 2) || (lida.style() != QFont::StyleNormal) != (k % 2 == 1))
            continue;
        // Gives -1 when Qt does not accept the data, the same value as a slot that was skipped.
        ids[size_t(k)] = QFontDatabase::addApplicationFontFromData(preparada);
    }
    // Compared only after all the faces are registered, since Qt picks the nearest face the family
    // has at that moment: with the regular one alone, a request for bold would be met by it.
    for (int k = 0; k < 4; ++k) {
        if (ids[size_t(k)] < 0)
            continue;
        p.faces[size_t(k)] = mesmaFace(familia, p.nome, k >= 2, k % 2 == 1);
        // A face that differs is withdrawn, and its slot stays false so that familia() gives the
        // system's name for it.
        if (!p.faces[size_t(k)])
            QFontDatabase::removeApplicationFont(ids[size_t(k)]);
    }
    return p;
}

QString FamiliaRelatorio(const QString& familia, bool negrito, bool italico)
{
    // Built on the first call, which C++ lets only one thread do, and kept until the process ends,
    // so the preparation of a family is paid for once.
    static TFontesRelatorio fontes;
    return fontes.familia(familia, negrito, italico);
}

}  // namespace plat
