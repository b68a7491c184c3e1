// The routines of the service messages: zero-padded numbers, markers, declarations, read texts, Base64, and the three packings of the distribution service.
#include "EventosTeste.h"

#include <vovRotinasDFe.h>

#include <Abortar.h>

#include <functional>

#include <QDir>

using namespace eventosteste;

namespace {

QString Mensagem(const std::function<void()>& f)
{
    try {
        f();
    } catch (const plat::Erro& e) {
        return e.mensagem();
    }
    return QStringLiteral("sem exceção");
}

}  // namespace

TEST(RotinasDFe, InteirosComZeros)
{
    EXPECT_EQ(InteiroComZeros(7, 3), QStringLiteral("007"));
    EXPECT_EQ(InteiroComZeros(1234, 3), QStringLiteral("123"));
}

TEST(RotinasDFe, Textos)
{
    EXPECT_EQ(TextoEntreMarcas(QStringLiteral("a<b>x</b><b>y</b>"), QStringLiteral("<b>"), QStringLiteral("</b>")), QStringLiteral("x"));
    EXPECT_EQ(TextoEntreMarcas(QStringLiteral("a<b>x</b>"), QStringLiteral("<b>"), QStringLiteral("</b>"), true), QStringLiteral("<b>x</b>"));
    EXPECT_EQ(TextoEntreMarcas(QStringLiteral("a<b>x"), QStringLiteral("<b>"), QStringLiteral("</b>")), QString());
    EXPECT_EQ(TextoEntreMarcas(QStringLiteral("x</b>"), QStringLiteral("<b>"), QStringLiteral("</b>")), QString());
    EXPECT_EQ(ComDeclaracaoXml(QStringLiteral("<a/>")), QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><a/>"));
    EXPECT_EQ(ComDeclaracaoXml(QStringLiteral("<?xml version=\"1.0\"?><a/>")), QStringLiteral("<?xml version=\"1.0\"?><a/>"));
    EXPECT_EQ(DecodificarTextoLido(QStringLiteral("a & b <c> \"d\" 'e'"), false, false),
              QStringLiteral("a &amp; b &lt;c&gt; &quot;d&quot; &#39;e&#39;"));
    EXPECT_EQ(DecodificarTextoLido(QStringLiteral("Opera&ccedil;&atilde;o &amp;lt; &apos;x&apos; &quot;y&quot;"), true, false),
              QStringLiteral("Operação &lt; 'x' \"y\""));
    // A text whose characters are the bytes of UTF-8, and one that is already text.
    EXPECT_EQ(DecodificarTextoLido(QString::fromLatin1(QStringLiteral("Ciência").toUtf8()), true, true), QStringLiteral("Ciência"));
    EXPECT_EQ(DecodificarTextoLido(QStringLiteral("Ciência"), true, true), QStringLiteral("Ciência"));
    EXPECT_EQ(DecodificarBase64(CodificarBase64(QByteArray("\x00\xff texto", 8))), QByteArray("\x00\xff texto", 8));
    EXPECT_EQ(Mensagem([] { DecodificarBase64(QStringLiteral("abc")); }), QStringLiteral("Texto Base64 inválido"));
    EXPECT_EQ(Mensagem([] { DecodificarBase64(QStringLiteral("ab$=")); }), QStringLiteral("Texto Base64 inválido"));
}

// The plain form of Base64 is read straight from the text; every text reads as Qt's strict reading
// of it reads (the same bytes, or the same refusal), whatever its length, pads, leftover bits,
// blanks or letters.
TEST(RotinasDFe, Base64ComoALeituraEstritaDoQt)
{
    QStringList textos;
    for (int n = 0; n <= 7; ++n) {
        QByteArray bytes;
        for (int i = 0; i < n; ++i)
            bytes += char(0xF7 - 37 * i);
        textos << QString::fromLatin1(bytes.toBase64());
    }
    textos << QStringLiteral("QR==") << QStringLiteral("QUJ=") << QStringLiteral("QUI=") << QStringLiteral("QQ==")
           << QStringLiteral("A===") << QStringLiteral("====") << QStringLiteral("QQ=A") << QStringLiteral("Q=Q=")
           << QStringLiteral("QUJD\nRA==") << QStringLiteral("QUJD RA==") << QStringLiteral("  QUJD\n")
           << QStringLiteral("QUJÉ") << QStringLiteral("QUJD-_==") << QStringLiteral("+/+/") << QStringLiteral("QQ")
           << QStringLiteral("QUJDRA==QQ==") << QString();
    for (const QString& t : textos) {
        const QByteArray latin1 = t.trimmed().toLatin1();
        const auto qt = QByteArray::fromBase64Encoding(latin1, QByteArray::AbortOnBase64DecodingErrors);
        const bool aceito = qt && latin1.size() % 4 == 0;
        if (aceito)
            EXPECT_EQ(DecodificarBase64(t), *qt) << t.toStdString();
        else
            EXPECT_EQ(Mensagem([&] { DecodificarBase64(t); }), QStringLiteral("Texto Base64 inválido")) << t.toStdString();
    }
}

TEST(RotinasDFe, BytesDeUTF8)
{
    // Each well-formed character of UTF-8 is decoded; any other byte stands for itself, as Latin-1.
    const struct {
        QByteArray bytes;
        QString texto;
    } casos[] = {
        {"", QString()},
        {"abc <d>", QStringLiteral("abc <d>")},
        {"Ci\xC3\xAAncia", QStringLiteral("Ciência")},
        {"\xE2\x82\xAC 5", QStringLiteral("€ 5")},
        {"\xF0\x9F\x98\x80!", QString::fromUtf8("\xF0\x9F\x98\x80!")},
        {"a\xC3", QStringLiteral("a\u00C3")},                           // cut at the end
        {"\xC3(", QStringLiteral("\u00C3(")},                           // no continuation
        {"\xBFx", QStringLiteral("\u00BFx")},                           // a continuation alone
        {"\xC0\x80", QStringLiteral("\u00C0\u0080")},                  // overlong
        {"\xED\xA0\x80", QStringLiteral("\u00ED\u00A0\u0080")},       // a surrogate
        {"\xEF\xBF\xBD", QStringLiteral("\u00EF\u00BF\u00BD")},       // the replacement character itself
        {"\xF8\x88\x80\x80\x80", QStringLiteral("\u00F8\u0088\u0080\u0080\u0080")},
        {"x\xE9y\xC3\xA7z", QStringLiteral("x\u00E9yçz")},            // Latin-1 beside UTF-8
    };
    for (const auto& c : casos)
        EXPECT_EQ(DecodificarUTF8(c.bytes), c.texto) << c.bytes.toHex().constData();
    // A text with no reference comes back as it is.
    EXPECT_EQ(DecodificarTextoLido(QStringLiteral("Opera\u00E7\u00E3o <a> 'b'"), true, false),
              QStringLiteral("Opera\u00E7\u00E3o <a> 'b'"));
}

TEST(RotinasDFe, Descompactar)
{
    QByteArray doc;
    for (int i = 0; i < 2000; ++i)
        doc += "<item>" + QByteArray::number(i) + "</item>";
    EXPECT_EQ(Descompactar(Gzip(doc)), doc);
    EXPECT_EQ(Descompactar(Zlib(doc)), doc);
    ASSERT_EQ(quint8(Zlib(doc).at(0)), 0x78);
    // The first entry of a ZIP, stored or deflated; its name is never a path.
    QDir::setCurrent(QDir::tempPath());
    EXPECT_EQ(Descompactar(Zip({{"../../fora.xml", doc, true}, {"b.xml", "<b/>", false}})), doc);
    EXPECT_EQ(Descompactar(Zip({{"/tmp/fora.xml", doc, false}})), doc);
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("../../fora.xml")));

    EXPECT_EQ(Mensagem([] { Descompactar(QByteArray("texto puro")); }), QStringLiteral("Formato de compactação não reconhecido"));
    EXPECT_EQ(Mensagem([] { Descompactar(QByteArray()); }), QStringLiteral("Formato de compactação não reconhecido"));
    const QByteArray gz = Gzip(doc);
    EXPECT_TRUE(Mensagem([&] { Descompactar(gz.left(gz.size() / 2)); }).startsWith(QStringLiteral("Dados compactados danificados")));
    EXPECT_EQ(Mensagem([&] { Descompactar(gz, 1000); }), QStringLiteral("Documento descompactado maior que o limite de 1000 bytes"));
    EXPECT_EQ(Mensagem([&] { Descompactar(Zip({{"a", doc, false}}), 1000); }),
              QStringLiteral("Documento descompactado maior que o limite de 1000 bytes"));
    QByteArray zipCurto = Zip({{"a.xml", doc, false}});
    zipCurto.truncate(100);
    EXPECT_EQ(Mensagem([&] { Descompactar(zipCurto); }), QStringLiteral("Arquivo ZIP danificado: entrada incompleta"));
    // A document stopped halfway leaves nothing behind for the next one, in any packing.
    EXPECT_TRUE(Mensagem([&] { Descompactar(gz.left(gz.size() / 2)); }).startsWith(QStringLiteral("Dados compactados danificados")));
    EXPECT_EQ(Descompactar(Zip({{"a.xml", doc, true}})), doc);
    EXPECT_EQ(Mensagem([&] { Descompactar(Zlib(doc), 1000); }), QStringLiteral("Documento descompactado maior que o limite de 1000 bytes"));
    EXPECT_EQ(Descompactar(Gzip(doc)), doc);
    EXPECT_EQ(Descompactar(Zlib("<b/>")), QByteArray("<b/>"));
}
