#pragma once
// The faces the report layer draws with, prepared once per process.
//
// Qt's PDF engine embeds the glyphs of each face in every document, loading every glyph's outline at
// one pixel per font unit with the face's TrueType hinting programs run (where they move a point by a
// font unit at most), and it maps every character of the Basic Multilingual Plane back to its glyph.
// The layer never hints what it draws, so the faces it prepares have no TrueType instructions, and a
// Unicode map read in constant time: the same outlines, advances, kerning, metrics, character map and
// PostScript name (the name the PDF gives the font), under a family of the layer's own, so the
// program's widgets keep the system's faces. A face that cannot be found, read or prepared, or that
// would not measure exactly as the system's, is drawn from the system's family as before.
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QString>

#include <array>
#include <functional>

namespace plat {

// The TrueType face `fonte` with its fpgm, prep and cvt tables dropped and every glyph's
// instructions cut (glyf and loca rebuilt), its family named `familia` (names 1 and 4; the
// subfamily and the PostScript name are kept), its whole Unicode map also as a direct array (cmap
// format 10, the one Qt and FreeType take), table checksums and the file's checksum made again.
// Empty when `fonte` is not a single TrueType face with glyf outlines, or a table is damaged.
QByteArray FaceSemInstrucoes(const QByteArray& fonte, const QString& familia);

// A TrueType tag ("glyf") as the number the table directory sorts and writes.
constexpr quint32 TagTrueType(const char (&t)[5])
{
    return quint32(uchar(t[0])) << 24 | quint32(uchar(t[1])) << 16 | quint32(uchar(t[2])) << 8 | quint32(uchar(t[3]));
}

// A TrueType file of these tables, by tag: the directory in tag order, each table's checksum, every
// table on a 4-byte boundary, and the head table's checksum adjustment (its own bytes 8-11) made so
// that the whole file sums to 0xB1B0AFBA.
QByteArray ArquivoTrueType(const QMap<quint32, QByteArray>& tabelas);

// One component record of a composite glyph: where it starts and ends in the glyph's bytes, its
// flags and the glyph it places.
struct TComponenteGlifo {
    qsizetype inicio = 0, fim = 0;
    quint16 bandeiras = 0, glifo = 0;
};

// The component records of a glyph (its bytes in glyf), in order; none for a simple glyph. False
// when a record runs past the glyph's end (the records before it are given).
bool ComponentesDoGlifo(const QByteArray& glifo, QList<TComponenteGlifo>& componentes);

// The glyph of each character (0 where it has none), indexed by the character, from the face's
// first Unicode subtable of format 4, else of format 12; empty when it has neither or it is damaged.
QList<quint16> MapaUnicode(const QByteArray& cmap, int glifos);

// The file of the family's own face of that weight and slant at normal width, among the faces
// fontconfig lists for it; empty when it has none (fontconfig would give another face instead).
QString ArquivoDaFace(const QString& familia, bool negrito, bool italico);

class TFontesRelatorio {
public:
    using Localizador = std::function<QString(const QString& familia, bool negrito, bool italico)>;

    // `prefixo` starts the families it registers ("<prefixo><familia>").
    explicit TFontesRelatorio(Localizador localizar = ArquivoDaFace,
                              QString prefixo = QStringLiteral("Kestrunova Relatorio "));

    // The family to draw `familia` in with that weight and slant: the prepared one when that face of
    // it is, else `familia` itself. A family is prepared, all four faces, the first time it is asked.
    QString familia(const QString& familia, bool negrito, bool italico);

private:
    struct Preparada {
        QString nome;
        std::array<bool, 4> faces{};  // [negrito * 2 + italico]
    };
    Preparada preparar(const QString& familia) const;

    Localizador m_localizar;
    QString m_prefixo;
    QMutex m_mutex;
    QHash<QString, Preparada> m_familias;  // by the family asked for, in lower case
    QHash<QString, Preparada> m_porNome;   // by the family as asked for
};

// The process's: the family the report layer draws `familia` in.
QString FamiliaRelatorio(const QString& familia, bool negrito, bool italico);

}  // namespace plat
