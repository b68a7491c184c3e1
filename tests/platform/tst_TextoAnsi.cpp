// The text codec: Windows-1252 both ways, characters the page lacks, the undefined bytes, the
// printers' other pages, and texts from outside made fit for a register or a fixed-width field.
#include <TextoAnsi.h>

#include <gtest/gtest.h>

namespace {

TEST(TextoAnsi, Windows1252NosDoisSentidos)
{
    const QString texto = QStringLiteral("Ação € “aspas” – çÇ ñ");
    const QByteArray ansi = plat::TextoParaAnsi(texto);
    EXPECT_EQ(ansi, QByteArray("A\xE7\xE3o \x80 \x93" "aspas\x94 \x96 \xE7\xC7 \xF1"));
    EXPECT_EQ(plat::AnsiParaTexto(ansi), texto);
    // A character outside the page, astral ones included, is one "?".
    EXPECT_EQ(plat::TextoParaAnsi(QStringLiteral("a\u4E2Db\U0001F600c")), QByteArray("a?b?c"));
    // The bytes the page leaves undefined keep their C1 control, and come back as the same byte.
    const QByteArray indefinidos("\x81\x8D\x8F\x90\x9D");
    const QString c1 = plat::AnsiParaTexto(indefinidos);
    ASSERT_EQ(c1.size(), 5);
    EXPECT_EQ(c1[0].unicode(), 0x81);
    EXPECT_EQ(plat::TextoParaAnsi(c1), indefinidos);
    EXPECT_TRUE(plat::TextoParaAnsi(QString()).isEmpty());
}

TEST(TextoAnsi, PaginasDasImpressoras)
{
    for (int pagina : {437, 850, 852, 860, 1252, 28591}) {
        const plat::TPaginaCodigo* t = plat::PaginaCodigo(pagina);
        ASSERT_NE(t, nullptr) << pagina;
        EXPECT_EQ(t->paraUnicode['A'], U'A') << pagina;
        EXPECT_EQ(t, plat::PaginaCodigo(pagina)) << "built once";
    }
    EXPECT_EQ(plat::PaginaCodigo(850)->paraUnicode[0x87], U'ç');
    EXPECT_EQ(plat::PaginaCodigo(850)->deUnicode.value(U'ç'), '\x87');
    // Latin-1: each byte is the character of the same number, the C1 controls included, so the
    // curly quotes and the euro sign of Windows-1252 are not in it.
    const plat::TPaginaCodigo* latin1 = plat::PaginaCodigo(28591);
    for (int b = 0; b < 256; ++b)
        EXPECT_EQ(latin1->paraUnicode[size_t(b)], char32_t(b)) << b;
    EXPECT_EQ(latin1->deUnicode.value(U'ã'), '\xE3');
    EXPECT_FALSE(latin1->deUnicode.contains(U'€'));
    EXPECT_EQ(plat::PaginaCodigo(999), nullptr);
    EXPECT_EQ(plat::PaginaCodigo(65001), nullptr);
}

// Each C0 control character and DEL is one blank, and nothing else changes; in a fixed-width field
// an astral character is the one "?" the page makes of it, so every character is one byte.
TEST(TextoAnsi, CaracteresDeControleEmBranco)
{
    const struct {
        const char16_t* texto;
        const char16_t* semControle;
        const char16_t* campo;
    } casos[] = {
        {u"CERVEJA\r\nLATA", u"CERVEJA  LATA", u"CERVEJA  LATA"},
        {u"\x01" u"a\tb\x1b[c\x1f\x7f", u" a b [c  ", u" a b [c  "},
        {u"</corte_total> <n>Ação €", u"</corte_total> <n>Ação €", u"</corte_total> <n>Ação €"},
        // C1 controls and the rest of Unicode are no C0: the code page decides what they print as.
        {u"a\u0085b\u00a0c\u4e2d", u"a\u0085b\u00a0c\u4e2d", u"a\u0085b\u00a0c\u4e2d"},
        {u"BOLO \U0001F382\r\nFESTA", u"BOLO \U0001F382  FESTA", u"BOLO ?  FESTA"},
        {u"", u"", u""},
    };
    for (const auto& c : casos) {
        const QString texto = QString::fromUtf16(c.texto);
        SCOPED_TRACE(texto.toStdString());
        EXPECT_EQ(plat::SemCaracteresControle(texto), QString::fromUtf16(c.semControle));
        const QString campo = plat::CampoLarguraFixa(texto);
        EXPECT_EQ(campo, QString::fromUtf16(c.campo));
        EXPECT_EQ(plat::TextoParaAnsi(campo).size(), campo.size());
    }
}

}  // namespace
