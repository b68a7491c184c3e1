// Named values: the typed views over the stored text, the list's lookups and its file.
#include <Abortar.h>
#include <VOZaInformacoes.h>

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using plat::Decimal;

std::string s(const QString& t)
{
    return t.toStdString();
}

// Built from text because a double cannot hold a value such as 1234.565 exactly, and the rounding
// of halves is part of the test.
Decimal dec(const char* t)
{
    return Decimal::deTexto(QString::fromLatin1(t));
}

// The stored text has no decimal point: the value is rounded to the given places and written as
// digits only, so 1.5 with two places is "150". Short results are filled with zeros to three
// digits, as in "005" and "008", and zero is stored as empty text.
TEST(VOZaInformacao, AsFloatGuardaDigitosSemSeparador)
{
    struct Caso {
        int casas;
        const char* escrito;  // nullptr: only read
        const char* texto;
        const char* lido;
    } casos[] = {
        {2, "1.5", "150", "1.5"},
        {2, "0.05", "005", "0.05"},
        {2, "0", "", "0"},
        {2, "1234.565", "123457", "1234.57"},  // halves away from zero
        {2, "-0.005", "-001", "-0.01"},
        {2, "-12.5", "-1250", "-12.5"},
        {3, "2.0005", "2001", "2.001"},
        {-3, "1.5", "1500", "1.5"},  // a negative count counts as positive
        {0, "7.5", "008", "8"},
        {2, nullptr, "1.234,56", "1234.56"},  // separators are dropped, not read
        {2, nullptr, " 150 ", "1.5"},
        {2, nullptr, "12a", "0"},
        {2, nullptr, "", "0"},
    };
    // Reading drops the separators and then places the point by the digit count: "1.234,56"
    // becomes 123456 and, with two places, 1234.56. Text with a letter reads as 0.
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.texto);
        TVOZaInformacao i;
        // Set before the value, since both writing and reading depend on it.
        i.SetFloatDecimalDigits(c.casas);
        EXPECT_EQ(i.FloatDecimalDigits(), std::abs(c.casas));
        if (c.escrito) {
            i.SetAsFloat(dec(c.escrito));
            EXPECT_EQ(s(i.AsString()), c.texto);
        } else {
            i.SetAsString(QString::fromLatin1(c.texto));
        }
        // Checked for written cases too: what comes back is the rounded value, 1234.57 for
        // 1234.565.
        EXPECT_EQ(i.AsFloat(), dec(c.lido));
    }
}

TEST(VOZaInformacao, AsInteger)
{
    TVOZaInformacao i;
    i.SetAsString(QStringLiteral("  42 "));
    EXPECT_EQ(i.AsInteger(), 42);
    // Digits followed by a letter do not count as a partial number: the result is 0 and not 4.
    i.SetAsString(QStringLiteral("4x"));
    EXPECT_EQ(i.AsInteger(), 0);
    i.SetAsString(QStringLiteral("-7"));
    EXPECT_EQ(i.AsInteger(), -7);
    // Zero is stored as empty text, as in the decimal view.
    i.SetAsInteger(0);
    EXPECT_EQ(s(i.AsString()), "");
    i.SetAsInteger(-315);
    EXPECT_EQ(s(i.AsString()), "-315");
}

TEST(VOZaInformacao, DatasEHorasLidasDosDigitos)
{
    // The S form carries no year, and the value read takes the current one.
    const QString ano = QString::number(QDate::currentDate().year());
    // D date, T time, S day-month time stamp, Q SQL time stamp; "" is 0
    struct Caso {
        char visao;
        const char* texto;
        const char* lido;
    } casos[] = {
        {'D', "31/12/2019", "2019-12-31"},
        {'D', "311319", ""},
        {'D', "3112", ""},
        {'D', "29022019", ""},
        {'T', "123456", "12:34:56"},
        {'T', "12:34:56", "12:34:56"},
        {'T', "250000", ""},
        {'T', "1234", ""},
        {'S', "2512", "%1-12-25 00:00:00"},
        {'S', "0102 13:45:07", "%1-02-01 13:45:07"},
        {'S', "010213", "%1-02-01 13:00:00"},
        {'S', "3102", ""},
        {'S', "25", ""},
        {'Q', "20190102", "2019-01-02 00:00:00"},
        {'Q', "2019-01-02 23:59:58", "2019-01-02 23:59:58"},
        {'Q', "20191302", ""},
        {'Q', "", ""},
    };
    // Separators are ignored and the digits are taken by position. For S, "0102 13:45:07" is day
    // 01, month 02 and then the time, while "010213" stops after the hour and gets zero minutes
    // and seconds. Impossible dates such as 29/02/2019, and a date without a four-digit year, give
    // an invalid value.
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(1, c.visao) + " " + c.texto);
        TVOZaInformacao i;
        i.SetAsString(QString::fromLatin1(c.texto));
        const QString carimbo = QStringLiteral("yyyy-MM-dd hh:mm:ss");
        QString lido;
        switch (c.visao) {
        // An invalid QDate, QTime or QDateTime turns into an empty string, which is how the ""
        // cases match.
        case 'D': lido = i.AsDate().toString(QStringLiteral("yyyy-MM-dd")); break;
        case 'T': lido = i.AsTime().toString(QStringLiteral("hh:mm:ss")); break;
        case 'S': lido = i.AsTimeStamp().toString(carimbo); break;
        default: lido = i.AsTimeStampSQL().toString(carimbo); break;
        }
        QString esperado = QString::fromLatin1(c.lido);
        // Only the S cases have a place for the year; QString::arg warns when the marker is
        // missing.
        if (esperado.contains(QLatin1String("%1")))
            esperado = esperado.arg(ano);
        EXPECT_EQ(s(lido), s(esperado));
    }
}

TEST(VOZaInformacao, DatasEHorasEscritas)
{
    TVOZaInformacao i;
    i.SetAsDate(QDate(2019, 12, 31));
    EXPECT_EQ(s(i.AsString()), "31122019");
    // An invalid date clears the text instead of leaving the earlier one.
    i.SetAsDate(QDate());
    EXPECT_EQ(s(i.AsString()), "");
    i.SetAsTime(QTime(8, 5, 3));
    EXPECT_EQ(s(i.AsString()), "080503");
    i.SetAsTime(QTime(0, 0));  // midnight is the empty time
    EXPECT_EQ(s(i.AsString()), "");
    // Written as day, month and time, so the year 2020 is lost; the SQL form below keeps it and
    // puts it first.
    i.SetAsTimeStamp(QDateTime(QDate(2020, 3, 4), QTime(5, 6, 7)));
    EXPECT_EQ(s(i.AsString()), "0403050607");
    i.SetAsTimeStampSQL(QDateTime(QDate(2020, 3, 4), QTime(5, 6, 7)));
    EXPECT_EQ(s(i.AsString()), "20200304050607");
    i.SetAsTimeStampSQL(QDateTime());
    EXPECT_EQ(s(i.AsString()), "");
}

TEST(VOZaInformacao, AsBinaryNosDoisSentidos)
{
    TVOZaInformacao i;
    // The literal is split because "\x02A" would be read as the single byte 2A. Bytes below the
    // printable range become \x and two capital hex digits, and the letter stays as it is.
    i.SetAsBinary(QByteArray("\x02" "A\x0D", 3));
    EXPECT_EQ(s(i.AsString()), "\\x02A\\x0D");
    EXPECT_EQ(i.AsBinary(), QByteArray("\x02" "A\x0D", 3));
    // The length is given because the first byte is zero and would end the string. 7F is kept as a
    // character, while 80 and FF are escaped.
    i.SetAsBinary(QByteArray("\x00\x7f\x80\xff", 4));
    EXPECT_EQ(s(i.AsString()), "\\x00\x7f\\x80\\xFF");
    EXPECT_EQ(i.AsBinary(), QByteArray("\x00\x7f\x80\xff", 4));

    struct Caso {
        const char* texto;
        QByteArray bytes;
    } casos[] = {
        {"A\\x41\\x7E", "AA~"},
        {"\\x4", "\\x4"},
        {"\\xZZ1", "\\xZZ1"},
        {"\\x4g", "\\x4g"},
        {"fim\\", "fim\\"},
        {"\\x1b\\x40", "\x1b@"},
    };
    // Only \x with two hex digits, in either case, is turned into a byte. Anything incomplete
    // stays as typed, down to a lone backslash at the end.
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.texto);
        i.SetAsString(QString::fromLatin1(c.texto));
        EXPECT_EQ(i.AsBinary(), c.bytes);
    }
}

TEST(VOZaInformacoes, BuscaPorNomeSemDiferencaDeCaixa)
{
    TVOZaInformacoes l;
    l.AddField(QStringLiteral("Operação"), QStringLiteral("1"));
    // The name differs only in case, accented letters included, so the existing entry gets the new
    // value and no second one is made.
    TVOZaInformacao* v = l.AddField(QStringLiteral("OPERAÇÃO"), QStringLiteral("2"));
    EXPECT_EQ(l.Count(), 1);
    EXPECT_EQ(s(v->Nome), "Operação");  // the value keeps the name it had
    EXPECT_EQ(s(l.FieldByName(QStringLiteral("operação"))->AsString()), "2");
    EXPECT_TRUE(l.FieldExists(QStringLiteral("OPERAÇÃO")));
    EXPECT_FALSE(l.FieldExists(QStringLiteral("Valor")));
    EXPECT_EQ(l.FindFieldByName(QStringLiteral("Valor")), nullptr);
    // The index operator raises for an unknown name, where FindFieldByName returns nullptr.
    try {
        (void)l[QStringLiteral("Valor")];
        ADD_FAILURE() << "no error";
    } catch (const plat::Erro& e) {
        EXPECT_EQ(s(e.mensagem()), "Campo \"Valor\" não encontrado.");
    }

    TVOZaInformacao* novo = l.New();
    EXPECT_EQ(novo->FloatDecimalDigits(), 2);
    EXPECT_EQ(l.Count(), 2);
    // The list takes ownership through the unique_ptr. The order is now Primeiro, Operação and the
    // unnamed entry, so Ultimo is added at index 3.
    l.Insert(0, std::make_unique<TVOZaInformacao>(QStringLiteral("Primeiro")));
    EXPECT_EQ(s(l.Items(0)->Nome), "Primeiro");
    EXPECT_EQ(l.Add(std::make_unique<TVOZaInformacao>(QStringLiteral("Ultimo"))), 3);
    l.Delete(0);
    EXPECT_EQ(s(l.Items(0)->Nome), "Operação");
}

TEST(VOZaInformacoes, ArquivoDeNomeEValor)
{
    QTemporaryDir tmp;
    const QString arq = tmp.filePath(QStringLiteral("resp.txt"));
    TVOZaInformacoes l;
    l.AddField(QStringLiteral("Codigo"), QStringLiteral("000-000"));
    // An empty value is left out of the file, as the bytes read back show.
    l.AddField(QStringLiteral("Vazio"), QString());
    l.AddField(QStringLiteral("Texto"), QStringLiteral("Ação = 5 €"));
    // a second value of the same name (the list does not force unique names)
    auto outro = std::make_unique<TVOZaInformacao>(QStringLiteral("CODIGO"));
    outro->SetAsString(QStringLiteral("001-000"));
    // Add, unlike AddField, does not look for an entry of the same name.
    l.Add(std::move(outro));
    l.SaveToFile(arq);

    QFile f(arq);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The later CODIGO takes the place of Codigo, with its own spelling and value. Text is written
    // in Windows-1252, where the euro sign is 80, and lines end in CR LF.
    EXPECT_EQ(f.readAll(), QByteArray("CODIGO=001-000\r\nTexto=A\xe7\xe3o = 5 \x80\r\n"));
    f.close();

    TVOZaInformacoes lida;
    // Loading must replace what the list held, so this entry may not survive.
    lida.AddField(QStringLiteral("Sobra"), QStringLiteral("x"));
    lida.LoadFromFile(arq);
    ASSERT_EQ(lida.Count(), 2);
    EXPECT_EQ(s(lida.Items(0)->Nome), "CODIGO");
    EXPECT_EQ(s(lida.Items(0)->AsString()), "001-000");
    EXPECT_EQ(s(lida.Items(1)->AsString()), "Ação = 5 €");  // only the first "=" divides

    // a repeated name keeps its first place and the last value
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Line ends of LF alone are accepted as well.
    f.write("A=1\nB=2\na=3\n");
    f.close();
    lida.LoadFromFile(arq);
    ASSERT_EQ(lida.Count(), 2);
    // On loading, the first spelling "A" stays and takes the value of the later "a", the reverse
    // of what saving does with the name.
    EXPECT_EQ(s(lida.Items(0)->Nome + lida.Items(0)->AsString()), "A3");

    EXPECT_THROW(lida.LoadFromFile(tmp.filePath(QStringLiteral("nao-existe"))), plat::Erro);
    // The failed load has still emptied the list, so the earlier values cannot be mistaken for a
    // new answer.
    EXPECT_EQ(lida.Count(), 0);
}

}  // namespace
