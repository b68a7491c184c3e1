// The one XML escape: what each kind of place escapes, so that a writer moved onto it keeps the
// bytes it wrote before.
#include <EscapeXML.h>

#include <gtest/gtest.h>

namespace {

using plat::EscapeXML;

TEST(EscapeXML, CadaTipoDeLugar)
{
    const QString texto = QStringLiteral("a&b<c>d\"e'f\tg\nh\ri ç");
    const struct {
        EscapeXML modo;
        const char* esperado;
    } casos[] = {
        {EscapeXML::Texto, "a&amp;b&lt;c&gt;d\"e'f\tg\nh\ri ç"},
        {EscapeXML::Aspas, "a&amp;b&lt;c&gt;d&quot;e'f\tg\nh\ri ç"},
        {EscapeXML::AspasEQuebras, "a&amp;b&lt;c&gt;d&quot;e'f&#9;g&#10;h&#13;i ç"},
        {EscapeXML::Cinco, "a&amp;b&lt;c&gt;d&quot;e&#39;f\tg\nh\ri ç"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(plat::EscaparXML(texto, c.modo), QString::fromUtf8(c.esperado)) << int(c.modo);
}

// An already escaped text is escaped again (the writers never unescape what they were given), and a
// text with nothing to escape comes back as it was, empty included.
TEST(EscapeXML, JaEscapadoENadaAEscapar)
{
    EXPECT_EQ(plat::EscaparXML(QStringLiteral("&amp;"), EscapeXML::Texto), QStringLiteral("&amp;amp;"));
    const QString limpo = QStringLiteral("Pão de queijo 10%");
    EXPECT_EQ(plat::EscaparXML(limpo, EscapeXML::Cinco), limpo);
    EXPECT_TRUE(plat::EscaparXML(QString(), EscapeXML::Cinco).isEmpty());
}

}  // namespace
