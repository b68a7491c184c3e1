// The report layer's prepared faces: read back table by table they hold no TrueType instructions,
// their checksums are right and they keep the PostScript name and every glyph's points; drawn they
// give the system face's glyphs and advances for every character; the layer uses them under its own family while
// the widgets keep the system's; a face missing, damaged or not the family's own stays the system's.
#include <FontesRelatorio.h>

#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QMap>
#include <QPainterPath>
#include <QRawFont>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

namespace {

quint16 U16(const QByteArray& d, qsizetype o)
{
    return qFromBigEndian<quint16>(d.constData() + o);
}

quint32 U32(const QByteArray& d, qsizetype o)
{
    return qFromBigEndian<quint32>(d.constData() + o);
}

quint32 Soma(const QByteArray& d)
{
    QByteArray p = d;
    p.append(QByteArray((4 - p.size() % 4) % 4, '\0'));
    quint32 s = 0;
    for (qsizetype i = 0; i < p.size(); i += 4)
        s += U32(p, i);
    return s;
}

// The tables of a face by tag, each checked against its directory checksum.
QMap<QByteArray, QByteArray> Tabelas(const QByteArray& f)
{
    QMap<QByteArray, QByteArray> t;
    const int n = U16(f, 4);
    for (int i = 0; i < n; ++i) {
        const qsizetype r = 12 + 16 * i;
        const QByteArray nome = f.mid(r, 4);
        QByteArray dados = f.mid(U32(f, r + 8), U32(f, r + 12));
        QByteArray somada = dados;
        if (nome == "head")
            qToBigEndian<quint32>(0, somada.data() + 8);
        EXPECT_EQ(Soma(somada), U32(f, r + 4)) << nome.constData();
        t.insert(nome, dados);
    }
    return t;
}

// A name of the Windows English records.
QString Nome(const QByteArray& name, int id)
{
    const int n = U16(name, 2), base = U16(name, 4);
    for (int i = 0; i < n; ++i) {
        const qsizetype r = 6 + 12 * i;
        if (U16(name, r) == 3 && U16(name, r + 4) == 0x409 && U16(name, r + 6) == id) {
            const QByteArray b = name.mid(base + U16(name, r + 10), U16(name, r + 8));
            QString s;
            for (qsizetype k = 0; k + 1 < b.size(); k += 2)
                s += QChar(U16(b, k));
            return s;
        }
    }
    return {};
}

// A glyph's bytes, by loca.
QByteArray Glifo(const QMap<QByteArray, QByteArray>& t, int g)
{
    const QByteArray& loca = t.value("loca");
    const bool longa = U16(t.value("head"), 50) == 1;
    const quint32 inicio = longa ? U32(loca, 4 * g) : U16(loca, 2 * g) * 2u;
    const quint32 fim = longa ? U32(loca, 4 * g + 4) : U16(loca, 2 * g + 2) * 2u;
    return t.value("glyf").mid(inicio, fim - inicio);
}

// The glyph without its instructions: a simple one's count and bytes taken out, a composite's
// instruction flag cleared and what follows its last component dropped. `instrucoes` tells whether
// it had any.
QByteArray Contornos(const QByteArray& glifo, bool& instrucoes)
{
    instrucoes = false;
    if (glifo.isEmpty())
        return glifo;
    const qint16 contornos = qint16(U16(glifo, 0));
    if (contornos >= 0) {
        const qsizetype n = 10 + 2 * contornos;
        const int tamanho = U16(glifo, n);
        instrucoes = tamanho > 0;
        return glifo.left(n) + glifo.mid(n + 2 + tamanho);
    }
    QByteArray c = glifo;
    qsizetype p = 10;
    quint16 bandeiras = 0;
    do {
        bandeiras = U16(c, p);
        instrucoes |= (bandeiras & 0x0100) != 0;
        qToBigEndian<quint16>(bandeiras & ~0x0100, c.data() + p);
        p += 4 + ((bandeiras & 1) ? 4 : 2) + ((bandeiras & 8) ? 2 : (bandeiras & 0x40) ? 4 : (bandeiras & 0x80) ? 8 : 0);
    } while (bandeiras & 0x20);
    return c.left(p);
}

QByteArray Ler(const QString& arquivo)
{
    QFile f(arquivo);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << arquivo.toStdString();
    return f.readAll();
}

struct Face {
    const char* familia;
    bool negrito, italico;
};

// The faces the receipts and the layer's default draw with.
const Face kFaces[] = {{"Liberation Sans", false, false}, {"Liberation Sans", true, false}, {"Liberation Sans", false, true},
                       {"Liberation Sans", true, true},   {"DejaVu Sans Mono", false, false}, {"DejaVu Sans Mono", true, false},
                       {"DejaVu Sans", false, false}};

}  // namespace

TEST(FontesRelatorio, FaceSemInstrucoesDesenhaOsMesmosGlifos)
{
    for (const Face& face : kFaces) {
        const QString arquivo = plat::ArquivoDaFace(QString::fromLatin1(face.familia), face.negrito, face.italico);
        SCOPED_TRACE(arquivo.toStdString());
        ASSERT_FALSE(arquivo.isEmpty()) << face.familia << " " << face.negrito << face.italico << " must be installed";
        const QByteArray original = Ler(arquivo);
        const QByteArray preparada = plat::FaceSemInstrucoes(original, QStringLiteral("Face De Teste"));
        ASSERT_FALSE(preparada.isEmpty());

        const QMap<QByteArray, QByteArray> antes = Tabelas(original), depois = Tabelas(preparada);
        EXPECT_EQ(Soma(preparada), 0xB1B0AFBAu);
        for (const char* tabela : {"fpgm", "prep", "cvt "})
            EXPECT_FALSE(depois.contains(tabela)) << tabela;
        for (const char* tabela : {"hmtx", "hhea", "OS/2", "post", "GSUB", "GPOS", "maxp"})
            EXPECT_EQ(depois.value(tabela), antes.value(tabela)) << tabela;
        EXPECT_EQ(Nome(depois.value("name"), 6), Nome(antes.value("name"), 6));
        EXPECT_EQ(Nome(depois.value("name"), 2), Nome(antes.value("name"), 2));
        EXPECT_EQ(Nome(depois.value("name"), 1), QStringLiteral("Face De Teste"));

        const QRawFont a(original, 1000, QFont::PreferNoHinting), b(preparada, 1000, QFont::PreferNoHinting);
        ASSERT_TRUE(a.isValid() && b.isValid());
        EXPECT_EQ(b.familyName(), QStringLiteral("Face De Teste"));
        EXPECT_EQ(b.styleName(), a.styleName());
        // Every character maps to the same glyph, also beyond the first plane.
        QString todosOsCaracteres;
        for (char32_t c = 1; c < 0x20000; ++c)
            if (!QChar::isSurrogate(c))
                todosOsCaracteres += QString::fromUcs4(&c, 1);
        const QList<quint32> ca = a.glyphIndexesForString(todosOsCaracteres), cb = b.glyphIndexesForString(todosOsCaracteres);
        EXPECT_GT(ca.size(), 120000);
        EXPECT_EQ(ca, cb);
        // Every glyph with the same contours and points, byte for byte, and the same advance. Qt
        // draws outlines with the face's hinting run at one pixel per font unit, which moves some
        // points of the original face by a few units (up to 1.5 % of the em in some of DejaVu
        // Sans's); the prepared one gives the points as drawn by the designer.
        const int glifos = U16(antes.value("maxp"), 4);
        int comInstrucoes = 0, diferentes = 0, deslocados = 0;
        QList<quint32> todos;
        for (int g = 0; g < glifos; ++g) {
            todos << quint32(g);
            bool tinha = false, tem = false;
            const QByteArray de = Contornos(Glifo(antes, g), tinha), para = Contornos(Glifo(depois, g), tem);
            comInstrucoes += tinha;
            EXPECT_FALSE(tem) << g;
            // The prepared glyph may be padded at its end.
            diferentes += para.left(de.size()) != de || para.mid(de.size()).count('\0') != para.size() - de.size();
        }
        // The outlines as drawn, for the letters of the Latin, Greek and Cyrillic blocks.
        QString letras;
        for (char16_t c = 0x20; c < 0x530; ++c)
            letras += QChar(c);
        for (const quint32 g : a.glyphIndexesForString(letras)) {
            const QPainterPath pa = a.pathForGlyph(g), pb = b.pathForGlyph(g);
            if (pa.elementCount() != pb.elementCount()) {
                ++deslocados;
                continue;
            }
            for (int e = 0; e < pa.elementCount(); ++e)
                if (qAbs(pa.elementAt(e).x - pb.elementAt(e).x) > 20 || qAbs(pa.elementAt(e).y - pb.elementAt(e).y) > 20) {
                    ++deslocados;
                    break;
                }
        }
        EXPECT_GT(comInstrucoes, 0);
        EXPECT_EQ(diferentes, 0);
        EXPECT_EQ(deslocados, 0);
        EXPECT_EQ(a.advancesForGlyphIndexes(todos), b.advancesForGlyphIndexes(todos));
    }
}

TEST(FontesRelatorio, FaceQueNaoSePreparaVoltaVazia)
{
    const QByteArray boa = Ler(plat::ArquivoDaFace(QStringLiteral("Liberation Sans"), false, false));
    ASSERT_FALSE(boa.isEmpty());
    const QMap<QByteArray, QByteArray> t = Tabelas(boa);
    // A loca whose last glyph ends past the glyf table.
    QByteArray locaLonge = boa;
    {
        const int n = U16(boa, 4);
        for (int i = 0; i < n; ++i)
            if (boa.mid(12 + 16 * i, 4) == "loca") {
                const quint32 inicio = U32(boa, 12 + 16 * i + 8), tamanho = U32(boa, 12 + 16 * i + 12);
                qToBigEndian<quint16>(0xFFFF, locaLonge.data() + inicio + tamanho - 2);
            }
    }
    QByteArray cff = boa;
    cff.replace(0, 4, "OTTO");
    QByteArray colecao = boa;
    colecao.replace(0, 4, "ttcf");
    for (const QByteArray& ruim : {QByteArray(), boa.left(11), boa.left(400), cff, colecao, locaLonge, QByteArray(5000, 'x')})
        EXPECT_TRUE(plat::FaceSemInstrucoes(ruim, QStringLiteral("X")).isEmpty()) << ruim.size();
}

TEST(FontesRelatorio, CamadaUsaAFamiliaPreparadaEAsTelasADoSistema)
{
    for (const Face& face : kFaces) {
        const QString familia = QString::fromLatin1(face.familia);
        SCOPED_TRACE(testing::Message() << face.familia << " " << face.negrito << face.italico);
        const QString preparada = plat::FamiliaRelatorio(familia, face.negrito, face.italico);
        EXPECT_EQ(preparada, QStringLiteral("Kestrunova Relatorio ") + familia);
        // At the sizes the layer lays out in, the same measures as the system's face.
        for (const int pixels : {117, 150, 213}) {
            QFont s(familia), p(preparada);
            for (QFont* f : {&s, &p}) {
                f->setPixelSize(pixels);
                f->setBold(face.negrito);
                f->setItalic(face.italico);
                f->setHintingPreference(QFont::PreferNoHinting);
            }
            const QString texto = QStringLiteral("TOTAL R$ 1.234,56 — Açaí, pão & café «AVista» WAVE To");
            EXPECT_EQ(QFontMetricsF(s).horizontalAdvance(texto), QFontMetricsF(p).horizontalAdvance(texto));
            EXPECT_EQ(QFontMetricsF(s).height(), QFontMetricsF(p).height());
            EXPECT_EQ(QFontInfo(p).family(), preparada);
        }
        // The system's family still names the system's face.
        EXPECT_EQ(QFontInfo(QFont(familia)).family(), familia);
    }
    EXPECT_EQ(plat::FamiliaRelatorio(QStringLiteral("Fonte Que Nao Existe"), false, false), QStringLiteral("Fonte Que Nao Existe"));
    EXPECT_EQ(plat::FamiliaRelatorio(QString(), false, false), QString());
}

TEST(FontesRelatorio, FaceAusenteEstragadaOuDeOutraFamiliaFicaNaDoSistema)
{
    QTemporaryDir pasta;
    const QString familia = QStringLiteral("Liberation Sans");
    const QString regular = plat::ArquivoDaFace(familia, false, false);
    const QString copia = pasta.filePath(QStringLiteral("regular.ttf"));
    const QString estragada = pasta.filePath(QStringLiteral("estragada.ttf"));
    ASSERT_TRUE(QFile::copy(regular, copia));
    {
        QFile f(estragada);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(Ler(regular).left(3000));
    }
    // Regular from a good copy, bold absent, italic damaged, bold italic another family's face.
    const QString outra = plat::ArquivoDaFace(QStringLiteral("DejaVu Sans Mono"), false, false);
    plat::TFontesRelatorio fontes(
        [&](const QString& f, bool negrito, bool italico) -> QString {
            if (f != familia)
                return {};
            if (!negrito && !italico)
                return copia;
            if (negrito && !italico)
                return pasta.filePath(QStringLiteral("nao-existe.ttf"));
            if (!negrito)
                return estragada;
            return outra;
        },
        QStringLiteral("Teste Falha "));
    EXPECT_EQ(fontes.familia(familia, false, false), QStringLiteral("Teste Falha Liberation Sans"));
    EXPECT_EQ(fontes.familia(familia, true, false), familia);
    EXPECT_EQ(fontes.familia(familia, false, true), familia);
    EXPECT_EQ(fontes.familia(familia, true, true), familia);
    // A family the locator has nothing of is drawn as asked.
    EXPECT_EQ(fontes.familia(QStringLiteral("DejaVu Serif"), false, false), QStringLiteral("DejaVu Serif"));
}
