// The text codec: Windows-1252 both ways, characters the page lacks, the undefined bytes, and the
// printers' other pages.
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
    for (int pagina : {437, 850, 852, 860, 1252}) {
        const plat::TPaginaCodigo* t = plat::PaginaCodigo(pagina);
        ASSERT_NE(t, nullptr) << pagina;
        EXPECT_EQ(t->paraUnicode['A'], U'A') << pagina;
        EXPECT_EQ(t, plat::PaginaCodigo(pagina)) << "built once";
    }
    EXPECT_EQ(plat::PaginaCodigo(850)->paraUnicode[0x87], U'ç');
    EXPECT_EQ(plat::PaginaCodigo(850)->deUnicode.value(U'ç'), '\x87');
    EXPECT_EQ(plat::PaginaCodigo(999), nullptr);
    EXPECT_EQ(plat::PaginaCodigo(65001), nullptr);
}

}  // namespace
