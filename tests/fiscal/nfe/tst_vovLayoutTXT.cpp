// The TXT layouts of the four NF-e versions: their sizes, their first lines, the placeholder mark
// and the groups whose opening writes several records.
#include <vovGerador.h>
#include <vovLayoutTXT.h>

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Skipping empty parts drops the piece after a final CRLF, so the list's size is the number of
// lines with text, and an unknown version gives an empty list.
QStringList Linhas(const QString& versao) { return MontarLayoutTXT(versao).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts); }

// The records a writer with the layout writes when the groups open and the fields are written.
QStringList Registros(const QString& versao, const std::function<void(TGerador&)>& escrever)
{
    TGerador g;
    g.LayoutArquivoTXT = Linhas(versao);
    escrever(g);
    // Runs after the caller's last field and before the text is read, so the tests compare the
    // records as this step leaves them.
    g.gtAjustarRegistros(QStringLiteral("NFe1"));
    return g.ArquivoFormatoTXT.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
}

}  // namespace

TEST(vovLayoutTXT, LinhasPorVersao)
{
    // The version is matched as exact text, not as a number: "4.0" and " 4.00" equal 4.00 in
    // value, yet both give zero lines.
    const struct {
        const char* versao;
        int linhas;
    } casos[] = {{"4.00", 122}, {"3.10", 118}, {"2.00", 105}, {"1.10", 87}, {"4.0", 0}, {"", 0}, {" 4.00", 0}};
    for (const auto& c : casos) {
        const QString texto = MontarLayoutTXT(QString::fromLatin1(c.versao));
        EXPECT_EQ(Linhas(QString::fromLatin1(c.versao)).size(), c.linhas) << c.versao;
        // Linhas hides blank lines, so the separators are counted too: 122 of them cut the text
        // into 123 parts, and 122 lines with text leave room for just one empty part.
        EXPECT_EQ(texto.count(QStringLiteral("\r\n")), c.linhas) << c.versao;
        // Upper case throughout, the placeholder mark kept.
        for (const QString& l : Linhas(QString::fromLatin1(c.versao))) {
            EXPECT_TRUE(l.startsWith(QLatin1Char('<'))) << l.toStdString();
            for (const QChar ch : l)
                EXPECT_FALSE(ch >= QLatin1Char('a') && ch <= QLatin1Char('z')) << l.toStdString();
        }
    }
}

TEST(vovLayoutTXT, PrimeirasLinhasEMarcaDeCampo)
{
    const QStringList l = Linhas(QStringLiteral("4.00"));
    ASSERT_GE(l.size(), 3);
    // simplified() folds runs of spaces into one, so the padding inside a line can change without
    // breaking these checks.
    EXPECT_EQ(l[0].simplified(), QStringLiteral("<B> NOTA FISCAL|1"));
    EXPECT_EQ(l[1].simplified(), QStringLiteral("<B01> A|4.00|^ID^"));
    EXPECT_TRUE(l[2].simplified().startsWith(QStringLiteral("<B01> B|CUF¨|CNF¨|NATOP¨|MOD¨|")));
    EXPECT_TRUE(l[2].endsWith(QStringLiteral("|DHCONT¨|XJUST¨")));
    // Pins the mark to the single character U+00A8; if the source were read in another encoding,
    // the literals above would no longer hold it.
    EXPECT_EQ(QString(QChar(0x00A8)), QStringLiteral("¨"));
    // The older versions' own lines.
    EXPECT_EQ(Linhas(QStringLiteral("2.00"))[0].simplified(), QStringLiteral("<B01> NOTA FISCAL|1"));
    EXPECT_EQ(Linhas(QStringLiteral("3.10"))[1].simplified(), QStringLiteral("<B01> A|3.10|^ID^"));
    EXPECT_EQ(Linhas(QStringLiteral("1.10"))[1].simplified(), QStringLiteral("<B01> A|1.10|^ID^"));
    QStringList linhas310;
    for (const QString& linha : Linhas(QStringLiteral("3.10")))
        linhas310 << linha.simplified();
    // indexOf with a regular expression wants the whole string to match, hence the closing .*
    // after the record name.
    const qsizetype w02 = linhas310.indexOf(QRegularExpression(QStringLiteral("^<W02> W02\\|.*")));
    ASSERT_GE(w02, 0);
    EXPECT_EQ(linhas310.mid(w02 + 1, 3), (QStringList{QStringLiteral("<W04C> W04C|VFCPUFDEST¨"), QStringLiteral("<W04E> W04E|VICMSUFDEST¨"),
                                                      QStringLiteral("<W04G> W04G|VICMSUFREMET¨")}));
}

TEST(vovLayoutTXT, GruposDeVariosRegistros)
{
    // The layout decides where a field lands, not the order of the calls: CRT is written second
    // but comes seventh in record C, after five empty places. CNPJ and CPF each get a record of
    // their own although only C01 was opened.
    const QStringList emitente = Registros(QStringLiteral("4.00"), [](TGerador& g) {
        g.gtNivel(QStringLiteral("C01"));
        g.gtCampo(QStringLiteral("xNome"), QStringLiteral("EMPRESA"));
        g.gtCampo(QStringLiteral("CRT"), QStringLiteral("1"));
        g.gtCampo(QStringLiteral("CNPJ"), QStringLiteral("11222333000181"));
        g.gtCampo(QStringLiteral("CPF"), QStringLiteral("52998224725"));
    });
    EXPECT_EQ(emitente, (QStringList{QStringLiteral("C|EMPRESA||||||1"), QStringLiteral("C02|11222333000181"),
                                     QStringLiteral("C02a|52998224725")}));
    // Fields that are not written still keep their separators, so ZC04 with only its day ends as
    // "ZC04|1|".
    for (const char* versao : {"4.00", "3.10"}) {
        const QStringList cana = Registros(QString::fromLatin1(versao), [](TGerador& g) {
            g.gtNivel(QStringLiteral("ZC"));
            g.gtCampo(QStringLiteral("safra"), QStringLiteral("2024"));
            g.gtNivel(QStringLiteral("ZC04"));
            g.gtCampo(QStringLiteral("dia"), QStringLiteral("1"));
            g.gtNivel(QStringLiteral("ZC10"));
            g.gtCampo(QStringLiteral("xDed"), QStringLiteral("FRETE"));
        });
        EXPECT_EQ(cana, (QStringList{QStringLiteral("ZC|2024|||||||"), QStringLiteral("ZC04|1|"), QStringLiteral("ZC10|FRETE|")}))
            << versao;
    }
    // Not in 2.00.
    EXPECT_TRUE(Registros(QStringLiteral("2.00"), [](TGerador& g) { g.gtNivel(QStringLiteral("ZC")); }).isEmpty());
}
