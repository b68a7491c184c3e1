// The shared small routines: text layout, alignment, masks, check digits, arrays, files, the SAT
// server log, questions, forms, dataset copies and the code lookup.
#include "FixtureApp.h"
#include "Utilitarios.h"
#include "UtilitariosJanelas.h"

#include <DataSetXML.h>
#include <Decimal.h>
#include <Mensagens.h>
#include <RespondedorTeste.h>
#include <Sql.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

using plat::TDataSetXML;

namespace {

// The text is cut into pieces of at most largura characters, each padded to that width. The first
// piece carries both columns, and textoPrimeiro decides whether primeira stands after or before
// it; later lines open with blanks of primeira's width and end with blanks of ultima's, whichever
// side primeira took. An empty text still yields one line, "Q" and four blanks. With width 6,
// "SUCO DE" would need 7 places, so "DE" starts the second line, and "LARANJA" is split into
// "LARANJ" and "A".
TEST(Utilitarios, QuebrarTextoColunas)
{
    const struct {
        QString texto;
        int largura;
        QString primeira;
        bool textoPrimeiro;
        QString ultima;
        QString esperado;
    } casos[] = {
        // The eleven letters in 5 beside the column "2 ", text first.
        {QStringLiteral("ABCDEFGHIJK"), 5, QStringLiteral("2 "), true, QString(),
         QStringLiteral("ABCDE2 \r\n  FGHIJ\r\n  K    ")},
        // Column first, a last column: the further lines are padded by both widths.
        {QStringLiteral("ABCDEFG"), 3, QStringLiteral("1-"), false, QStringLiteral("|"),
         QStringLiteral("1-ABC|\r\n  DEF \r\n  G   ")},
        {QStringLiteral("AB"), 5, QStringLiteral("X"), true, QStringLiteral("YZ"), QStringLiteral("AB   XYZ")},
        {QStringLiteral("ABCDEF"), 3, QString(), true, QString(), QStringLiteral("ABC\r\nDEF")},
        {QString(), 4, QStringLiteral("Q"), false, QString(), QStringLiteral("Q    ")},
        // No width: one line, nothing lost.
        {QStringLiteral("ABC"), 0, QStringLiteral("1"), true, QString(), QStringLiteral("ABC1")},
        // Broken between words: a word that fits stays on its line, one that does not begins the next
        // (the blanks at the break dropped), a word longer than a line is cut.
        {QStringLiteral("PASTEL DE CARNE"), 10, QString(), true, QString(), QStringLiteral("PASTEL DE \r\nCARNE     ")},
        {QStringLiteral("ABC DEF"), 3, QString(), true, QString(), QStringLiteral("ABC\r\nDEF")},
        {QStringLiteral("SUCO DE  LARANJA"), 6, QStringLiteral("1 "), false, QStringLiteral("|"),
         QStringLiteral("1 SUCO  |\r\n  DE     \r\n  LARANJ \r\n  A      ")},
        {QStringLiteral("X SUPERCALIFRAGILISTICO"), 8, QString(), true, QString(),
         QStringLiteral("X       \r\nSUPERCAL\r\nIFRAGILI\r\nSTICO   ")},
        {QStringLiteral("COCA  "), 4, QString(), true, QString(), QStringLiteral("COCA")},
    };
    // The result comes back through the fourth argument, so a new string per case keeps one row's
    // result from standing in for the next one's.
    for (const auto& c : casos) {
        QString r;
        QuebrarTextoColunas(c.texto, c.largura, c.primeira, r, c.textoPrimeiro, c.ultima);
        EXPECT_EQ(r, c.esperado) << c.texto.toStdString() << " / " << c.largura;
    }
}

// "E" pads on the right, "D" on the left and "C" on both sides. When the blanks to share are odd,
// the extra one goes to the right: "ABC" in 8 leaves 5, which become 2 before and 3 after. The
// fill takes just the first character of its string, so ".x" fills with dots, and an empty fill
// means a blank. A negative width gives an empty text.
TEST(Utilitarios, AlinharTexto)
{
    const struct {
        QString texto;
        QString alinhamento;
        int largura;
        QString preenchimento;
        QString esperado;
    } casos[] = {
        {QStringLiteral("ABC"), QStringLiteral("C"), 8, QStringLiteral("-"), QStringLiteral("--ABC---")},
        {QStringLiteral("ABCDEFGHIJ"), QStringLiteral("E"), 4, QStringLiteral(" "), QStringLiteral("ABCD")},
        {QStringLiteral("ABC"), QStringLiteral("D"), 6, QStringLiteral("0"), QStringLiteral("000ABC")},
        {QStringLiteral("ABC"), QStringLiteral("E"), 5, QStringLiteral(".x"), QStringLiteral("ABC..")},
        {QStringLiteral("AB"), QStringLiteral("C"), 6, QStringLiteral("*"), QStringLiteral("**AB**")},
        {QStringLiteral("ABC"), QStringLiteral("C"), 4, QString(), QStringLiteral("ABC ")},
        // Too long: cut on the right whatever the alignment.
        {QStringLiteral("ABCDEF"), QStringLiteral("D"), 3, QStringLiteral(" "), QStringLiteral("ABC")},
        // Unknown alignment: unchanged, then cut.
        {QStringLiteral("ABC"), QStringLiteral("X"), 8, QStringLiteral("-"), QStringLiteral("ABC")},
        {QStringLiteral("ABC"), QStringLiteral("e"), 2, QStringLiteral("-"), QStringLiteral("AB")},
        {QStringLiteral("ABC"), QStringLiteral("E"), -1, QStringLiteral("-"), QString()},
    };
    for (const auto& c : casos) {
        QString r;
        AlinharTexto(c.texto, c.alinhamento, c.largura, r, c.preenchimento);
        EXPECT_EQ(r, c.esperado) << c.texto.toStdString() << " " << c.alinhamento.toStdString() << " " << c.largura;
    }
}

// Numbers are padded like texts but never cut: the line grows instead.
TEST(Utilitarios, AlinharNumeroNuncaCorta)
{
    // "12,50" has 5 characters, so right alignment in 10 puts 5 blanks in front.
    EXPECT_EQ(AlinharNumero(QStringLiteral("12,50"), QStringLiteral("D"), 10), QStringLiteral("     12,50"));
    EXPECT_EQ(AlinharNumero(QStringLiteral("R$ 12,50"), QStringLiteral("E"), 10), QStringLiteral("R$ 12,50  "));
    // This text has 11 characters for a width of 10. AlinharTexto would drop the last 7 and print
    // another amount; here the whole number must survive, under either alignment.
    EXPECT_EQ(AlinharNumero(QStringLiteral("R$ 12345,67"), QStringLiteral("E"), 10), QStringLiteral("R$ 12345,67"));
    EXPECT_EQ(AlinharNumero(QStringLiteral("R$ 123456,78"), QStringLiteral("D"), 10), QStringLiteral("R$ 123456,78"));
    // A number exactly as wide as its column gets neither padding nor a cut.
    EXPECT_EQ(AlinharNumero(QStringLiteral("1234"), QStringLiteral("D"), 4), QStringLiteral("1234"));
}

// Pieces are trimmed and the blank ones dropped, so a piece's index in the result is not its
// position in the source: "x,,y," gives two pieces, not four. Blanks inside a piece stay, as in "a
// b". Callers that need fixed positions can't use this routine.
TEST(Utilitarios, SepararTexto)
{
    const struct {
        QString texto;
        QChar separador;
        QStringList esperado;
    } casos[] = {
        {QStringLiteral(" a ; ; b "), QLatin1Char(';'), {QStringLiteral("a"), QStringLiteral("b")}},
        {QStringLiteral("x,,y,"), QLatin1Char(','), {QStringLiteral("x"), QStringLiteral("y")}},
        {QStringLiteral("a b"), QLatin1Char(','), {QStringLiteral("a b")}},
        {QString(), QLatin1Char(','), {}},
        {QStringLiteral(" , "), QLatin1Char(','), {}},
    };
    for (const auto& c : casos)
        EXPECT_EQ(SepararTexto(c.texto, c.separador), c.esperado) << c.texto.toStdString();
}

TEST(Utilitarios, DigitosVerificadoresDeCPFECNPJ)
{
    // The rows around 529.982.247-25 break one check digit at a time. For the first digit the
    // weights 10 down to 2 give the sum 295, whose remainder by 11 is 9, and 11 - 9 = 2. For the
    // second, with that 2 included and weights from 11, the sum is 347, remainder 6, digit 5. So
    // "-24" is wrong in the second digit and "-15" in the first. The all-zero numbers satisfy this
    // arithmetic and still have to be refused.
    const struct {
        QString numero;
        bool cpf;
        bool valido;
    } casos[] = {
        {QStringLiteral("529.982.247-25"), true, true},
        {QStringLiteral("52998224725"), true, true},
        {QStringLiteral("529.982.247-24"), true, false},
        {QStringLiteral("529.982.247-15"), true, false},
        {QStringLiteral("000.000.000-00"), true, false},
        {QStringLiteral("5299822472"), true, false},      // 10 digits
        {QStringLiteral("529.982.247-250"), true, false},  // 12 digits
        {QStringLiteral("008.077.380-00"), true, true},    // remainders below 2 give 0
        {QString(), true, false},
        {QStringLiteral("11.222.333/0001-81"), false, true},
        {QStringLiteral("11a222b333c0001d81"), false, true},  // only the digits count
        {QStringLiteral("11.222.333/0001-80"), false, false},
        {QStringLiteral("11.222.333/0001-71"), false, false},
        {QStringLiteral("00.079.190/0000-01"), false, true},
        {QStringLiteral("00.000.000/0000-00"), false, false},  // no company's number
        {QStringLiteral("11.222.333/0001-8"), false, false},
        {QStringLiteral("52998224725"), false, false},  // a CPF is no CNPJ
    };
    // The cpf flag picks the function under test, which lets the same digits run through both:
    // 52998224725 passes as a CPF and fails as a CNPJ, having 11 digits instead of 14.
    for (const auto& c : casos)
        EXPECT_EQ(c.cpf ? CPFValido(c.numero) : CNPJValido(c.numero), c.valido)
            << (c.cpf ? "CPF " : "CNPJ ") << c.numero.toStdString();
}

// Every character is followed by a blank, so a blank in the source shows up as two. A character
// outside the printable ranges becomes "#" and its decimal code. The code is the Unicode value and
// not that of the UTF-8 bytes: "é" gives a single #233.
TEST(Utilitarios, TraduzirNaoImprimiveis)
{
    // The first literal is split after \x02 because a hex escape takes all the hex digits that
    // follow it; written in one piece, "A1" would become part of the escape.
    const struct {
        QString texto;
        QString esperado;
    } casos[] = {
        {QStringLiteral("\x02" "A1\x03"), QStringLiteral("#2 A 1 #3 ")},
        // The quote, apostrophe and back-quote are outside the printable ranges.
        {QStringLiteral("\"'`~ !#&(_a"), QStringLiteral("#34 #39 #96 ~   ! # & ( _ a ")},
        {QStringLiteral("é\r\n") + QChar(0x7f), QStringLiteral("#233 #13 #10 #127 ")},
        {QString(), QString()},
    };
    for (const auto& c : casos)
        EXPECT_EQ(TraduzirNaoImprimiveis(c.texto), c.esperado) << c.texto.toStdString();
}

// The text is first reduced to its digits, so one that is already masked comes out the same. The
// mask is then walked: a "9" takes the next digit, another character is copied. The digits are
// placed from the left without regard to the old grouping, which is why a ten-digit phone number
// in an eleven-digit mask turns 9876-5432 into 98765-432. An empty mask leaves the bare digits,
// and a text without digits gives an empty result.
TEST(Utilitarios, AplicarMascaraCampo)
{
    const struct {
        QString texto;
        QString mascara;
        QString esperado;
    } casos[] = {
        {QStringLiteral("12345678000195"), QStringLiteral("99.999.999/9999-99;0;_"), QStringLiteral("12.345.678/0001-95")},
        {QStringLiteral("12.345.678/0001-95"), QStringLiteral("99.999.999/9999-99"), QStringLiteral("12.345.678/0001-95")},
        // The digits run out: the rebuilding stops, no literal after the last digit.
        {QStringLiteral("1234"), QStringLiteral("99.999-999"), QStringLiteral("12.34")},
        {QStringLiteral("12"), QStringLiteral("99.999"), QStringLiteral("12")},
        {QStringLiteral("(11) 9876-5432"), QStringLiteral("(99) 99999-9999"), QStringLiteral("(11) 98765-432")},
        // More digits than the mask takes: the mask's sections are never copied.
        {QStringLiteral("123456"), QStringLiteral("99-99;1;_"), QStringLiteral("12-34")},
        {QStringLiteral("1a2b3"), QString(), QStringLiteral("123")},
        {QStringLiteral("abc"), QStringLiteral("999"), QString()},
    };
    for (const auto& c : casos)
        EXPECT_EQ(AplicarMascaraCampo(c.texto, c.mascara), c.esperado)
            << c.texto.toStdString() << " " << c.mascara.toStdString();
}

TEST(Utilitarios, JuntarRepetirDigitosEBarra)
{
    EXPECT_EQ(JuntarInteiros({1, 2, 30}, QStringLiteral(", ")), QStringLiteral("1, 2, 30"));
    EXPECT_EQ(JuntarInteiros({}, QStringLiteral(",")), QString());
    EXPECT_EQ(JuntarInteiros({-4}, QStringLiteral(" ")), QStringLiteral("-4"));
    // The braces make the text a PostgreSQL array literal. An empty list must still give "{}",
    // since an empty text is not a valid array there.
    EXPECT_EQ(ArraySqlInteiros({1, -2, 30}), QStringLiteral("{1,-2,30}"));
    EXPECT_EQ(ArraySqlInteiros({}), QStringLiteral("{}"));
    // The blanks at the ends of these lines show where JuntarLinhas trims: the joined text loses
    // its outer blanks, while those around "b" in the middle stay.
    const QStringList linhas{QStringLiteral(" a"), QStringLiteral(" b "), QStringLiteral("c ")};
    // With the flag set the lines are joined by CR LF and the separator passed is not used.
    EXPECT_EQ(JuntarLinhas(linhas, true, QStringLiteral(";")), QStringLiteral("a\r\n b \r\nc"));
    EXPECT_EQ(JuntarLinhas(linhas, false, QStringLiteral(";")), QStringLiteral("a; b ;c"));

    // Just the first character of the text is repeated. An empty text or a negative count gives an
    // empty result instead of an error.
    EXPECT_EQ(RepetirCaractere(QStringLiteral("-="), 3), QStringLiteral("---"));
    EXPECT_EQ(RepetirCaractere(QString(), 3), QString());
    EXPECT_EQ(RepetirCaractere(QStringLiteral("x"), -2), QString());

    EXPECT_EQ(SomenteNumeros(QStringLiteral("R$ 1.234,56")), QStringLiteral("123456"));
    EXPECT_EQ(ApenasDigitos(QStringLiteral("tel (11) 4000-0000")), QStringLiteral("1140000000"));
    // The Arabic-Indic digits count as digits for QChar::isDigit, so a filter built on it would
    // let them through. Code that works on "0" to "9" must not receive them.
    EXPECT_EQ(ApenasDigitos(QString::fromUtf8("\u0661\u0662 ²")), QString());  // other digits are no "0" to "9"

    EXPECT_TRUE(TextoVazio(QStringLiteral(" \t\r\n")));
    EXPECT_TRUE(TextoVazio(QString()));
    EXPECT_FALSE(TextoVazio(QStringLiteral(" a ")));

    // An empty path becomes "/", which is the root folder and not the current one. A path that
    // already ends in the slash is left alone, so the call can be repeated.
    EXPECT_EQ(IncluirBarraFinal(QString()), QStringLiteral("/"));
    EXPECT_EQ(IncluirBarraFinal(QStringLiteral("/opt/loja")), QStringLiteral("/opt/loja/"));
    EXPECT_EQ(IncluirBarraFinal(QStringLiteral("/opt/loja/")), QStringLiteral("/opt/loja/"));
}

TEST(Utilitarios, ArraysEListas)
{
    // The list mixes types to show that each argument keeps its own: true stays a Bool and does
    // not turn into an Int, while the character 'x' becomes a text and not its code. An empty
    // QVariant still takes a place, hence the size of 8.
    const QVariantList v = ArrayVariants(1, true, 'x', "texto", QStringLiteral("ção"), 2.5,
                                         plat::Decimal::deTexto(u"1.10"), QVariant());
    ASSERT_EQ(v.size(), 8);
    EXPECT_EQ(v.at(0).metaType().id(), QMetaType::Int);
    EXPECT_EQ(v.at(1).metaType().id(), QMetaType::Bool);
    EXPECT_EQ(v.at(2), QVariant(QStringLiteral("x")));
    EXPECT_EQ(v.at(3), QVariant(QStringLiteral("texto")));
    EXPECT_EQ(v.at(4), QVariant(QStringLiteral("ção")));
    EXPECT_EQ(v.at(5).metaType().id(), QMetaType::Double);
    // Decimal compares by value, so "1.10" and "1.1" are equal although their scales differ.
    EXPECT_EQ(v.at(6).value<plat::Decimal>(), plat::Decimal::deTexto(u"1.1"));
    EXPECT_FALSE(v.at(7).isValid());

    const QList<int> numeros = ArrayInteiros({3, 1, 2});
    // The target starts with a 9 to show that copying replaces the former contents instead of
    // adding to them. The text version is checked the same way with "velho".
    QList<int> copia{9};
    CopiarArrayInteiros(numeros, copia);
    EXPECT_EQ(copia, (QList<int>{3, 1, 2}));
    QStringList textos{QStringLiteral("velho")};
    CopiarArrayTextos(ArrayTextos({QStringLiteral("a"), QStringLiteral("b")}), textos);
    EXPECT_EQ(textos, (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_TRUE(InteiroNoArray(2, numeros));
    EXPECT_FALSE(InteiroNoArray(4, numeros));
    EXPECT_TRUE(InteiroNaLista(3, numeros));
    // An empty list contains nothing, not even 0.
    EXPECT_FALSE(InteiroNaLista(0, {}));
}

TEST(Utilitarios, ListarArquivosSoArquivosComuns)
{
    // The names are chosen around the pattern "*.xml": another letter case and a hidden file
    // match, "axml" lacks the dot, and a folder called pasta.xml matches by name but is no file.
    // Opening for writing is enough to create the empty files.
    QTemporaryDir d;
    ASSERT_TRUE(d.isValid());
    for (const char* nome : {"a.xml", "B.XML", "c.txt", ".oculto.xml", "axml"}) {
        QFile f(d.filePath(QString::fromLatin1(nome)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    ASSERT_TRUE(QDir(d.path()).mkdir(QStringLiteral("pasta.xml")));
    // The order is by character code, independent of the system's language: "." (46) comes before
    // "B" (66), and "B" before "a" (97).
    EXPECT_EQ(ListarArquivos(d.filePath(QStringLiteral("*.xml"))),
              (QStringList{QStringLiteral(".oculto.xml"), QStringLiteral("B.XML"), QStringLiteral("a.xml")}));
    EXPECT_EQ(ListarArquivos(d.filePath(QStringLiteral("c.*"))), QStringList{QStringLiteral("c.txt")});
    EXPECT_TRUE(ListarArquivos(d.filePath(QStringLiteral("*.pdf"))).isEmpty());
    // A folder that doesn't exist gives an empty list, the same answer as a folder without
    // matches. A caller can't tell the two apart by the result.
    EXPECT_TRUE(ListarArquivos(d.filePath(QStringLiteral("nao-existe/*.xml"))).isEmpty());
}

TEST(Utilitarios, ForcarDiretorio)
{
    QTemporaryDir d;
    ASSERT_TRUE(d.isValid());
    // None of the four levels exists yet, so the routine has to create the parents too.
    const QString funda = d.filePath(QStringLiteral("Log/SAT/2024/03"));
    EXPECT_NO_THROW(ForcarDiretorio(funda));
    EXPECT_TRUE(QFileInfo(funda).isDir());
    EXPECT_NO_THROW(ForcarDiretorio(funda));  // already there

    // A plain file stands where a folder would be needed. That makes the creation fail for every
    // user, whereas removed permissions would not stop an administrator.
    QFile arquivo(d.filePath(QStringLiteral("arquivo")));
    ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly));
    arquivo.close();
    const QString impossivel = d.filePath(QStringLiteral("arquivo/sub"));
    try {
        // EXPECT_THROW would check just the type. The try block gives access to the message, which
        // must name the full path that was asked for, and ADD_FAILURE is reached when nothing was
        // thrown.
        ForcarDiretorio(impossivel);
        ADD_FAILURE() << "no error";
    } catch (const plat::Erro& e) {
        EXPECT_EQ(e.mensagem(), QStringLiteral("Diretório \"%1\" não encontrado.").arg(impossivel));
    }
}

TEST(Utilitarios, GravarLogServerSATAcrescentaLinhasNoArquivoDoDia)
{
    QTemporaryDir d;
    ASSERT_TRUE(d.isValid());
    const QString pasta = d.filePath(QStringLiteral("Log/SAT"));  // missing, and without the trailing "/"
    // The file is named after the current day, and midnight may pass between the calls. The date
    // is therefore read before and after the writes, and either one is accepted in the name.
    const QDate antes = QDate::currentDate();
    // The first call has to create the folder, and the second passes the same folder with the
    // slash. If the slash were handled wrongly, the two lines would not meet in one file.
    EXPECT_TRUE(GravarLogServerSAT(pasta, QStringLiteral("Comunicador"), QStringLiteral("Transmitir")));
    EXPECT_TRUE(GravarLogServerSAT(pasta + QLatin1Char('/'), QStringLiteral("Evento com um nome longo demais para a coluna"),
                                   QStringLiteral("Ação concluída")));
    const QDate depois = QDate::currentDate();

    QStringList arquivos = QDir(pasta).entryList(QDir::Files);
    ASSERT_GE(arquivos.size(), 1);
    const QString nome = arquivos.constFirst();
    EXPECT_TRUE(nome == QStringLiteral("ServerSAT_") + antes.toString(QStringLiteral("ddMMyyyy")) + QStringLiteral(".log")
                || nome == QStringLiteral("ServerSAT_") + depois.toString(QStringLiteral("ddMMyyyy")) + QStringLiteral(".log"))
        << nome.toStdString();
    // Two files mean that each line went to its own day. The checks below need both lines in one
    // file, so the test is skipped and not failed.
    if (arquivos.size() != 1)
        GTEST_SKIP() << "the day changed between the two lines";

    QFile f(QDir(pasta).filePath(nome));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList linhas = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(linhas.size(), 2);
    // The time stamp takes 19 characters and is followed by two blanks. This gives the 21
    // characters that the next checks skip with mid(21).
    const QRegularExpression data(QStringLiteral("^\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d:\\d\\d  "));
    EXPECT_TRUE(data.match(linhas.at(0)).hasMatch()) << linhas.at(0).toStdString();
    // The event name has a column of 30 characters: "Comunicador" has 11 and gets 19 blanks. The
    // longer name is cut after "demai" and the message follows with no blank between, so a reader
    // of the log must split by position.
    EXPECT_EQ(linhas.at(0).mid(21), QStringLiteral("Comunicador                   Transmitir"));
    EXPECT_EQ(linhas.at(1).mid(21), QStringLiteral("Evento com um nome longo demaiAção concluída"));
}

// padrao chooses the default button and also whether a question appears: 0 asks with Yes as the
// default, 1 asks with No, and the other values tried, 2 and -1, show no box and return false. In
// those two rows the answer in the table is never used.
TEST(Utilitarios, Perguntar)
{
    const struct {
        int padrao;
        bool resposta;
        bool mostra;
        bool resultado;
    } casos[] = {{0, true, true, true}, {0, false, true, false}, {1, true, true, true}, {1, false, true, false},
                 {2, true, false, false}, {-1, true, false, false}};
    for (const auto& c : casos) {
        // A new responder per case starts with an empty list, so the count of messages below
        // belongs to this case alone.
        testsupport::RespondedorTeste respondedor;
        if (c.mostra)
            respondedor.responderProxima(c.resposta);
        EXPECT_EQ(Perguntar(QStringLiteral("Confirma?"), QStringLiteral("Atenção"), c.padrao), c.resultado) << c.padrao;
        // This has to be an ASSERT: with an empty list the at(0) below would be out of range.
        ASSERT_EQ(respondedor.mensagens().size(), c.mostra ? 1 : 0) << c.padrao;
        if (c.mostra) {
            const plat::Mensagem& m = respondedor.mensagens().at(0);
            EXPECT_TRUE(m.pergunta);
            EXPECT_EQ(m.icone, plat::Icone::Pergunta);
            EXPECT_EQ(m.texto, QStringLiteral("Confirma?"));
            EXPECT_EQ(m.legenda, QStringLiteral("Atenção"));
            EXPECT_EQ(m.padrao, c.padrao == 1 ? plat::Resposta::Nao : plat::Resposta::Sim);
        }
    }
}

// A window that counts its constructions, which is how the test tells a reused form from a second
// one. Being declared in a .cpp file with Q_OBJECT, it needs the .moc include at the end of the
// file.
class JanelaTeste : public QWidget {
    Q_OBJECT
public:
    explicit JanelaTeste(QWidget* parent = nullptr) : QWidget(parent) { ++criadas; }
    static inline int criadas = 0;
};

// A second class whose window carries the same object name, so that a lookup by name alone would
// find the wrong form.
class OutraJanela : public QWidget {
    Q_OBJECT
public:
    explicit OutraJanela(QWidget* parent = nullptr) : QWidget(parent) {}
};

TEST(Utilitarios, AbrirFormularioCriaUmaVezETrazParaFrente)
{
    // The counter is static and outlives a test, so it is set back before counting.
    JanelaTeste::criadas = 0;
    OutraJanela outra;
    outra.setObjectName(QStringLiteral("frmConsUsuarios"));  // same name, another class
    QPointer<JanelaTeste> ref;
    AbrirFormulario(ref, QStringLiteral("frmConsUsuarios"));
    ASSERT_TRUE(ref);
    EXPECT_EQ(JanelaTeste::criadas, 1);
    EXPECT_TRUE(ref->isWindow());
    EXPECT_TRUE(ref->isVisible());
    // A form is identified by class and object name together. The three lookups vary one of the
    // two at a time: the right pair, a wrong name, and the other class under the same name.
    EXPECT_EQ(LocalizarFormulario<JanelaTeste>(QStringLiteral("frmConsUsuarios")), ref.data());
    EXPECT_EQ(LocalizarFormulario<JanelaTeste>(QStringLiteral("outro")), nullptr);
    EXPECT_EQ(LocalizarFormulario<OutraJanela>(QStringLiteral("frmConsUsuarios")), &outra);

    // The form is hidden and then asked for through an empty pointer. The open call must find the
    // existing window, put it in the caller's pointer and show it again, without running the
    // constructor a second time.
    ref->hide();
    QPointer<JanelaTeste> segunda;
    AbrirFormulario(segunda, QStringLiteral("frmConsUsuarios"));
    EXPECT_EQ(segunda.data(), ref.data());
    EXPECT_EQ(JanelaTeste::criadas, 1);
    EXPECT_TRUE(ref->isVisible());
    // The test destroys the window it opened; both QPointers become null by themselves. Left
    // alive, it could be found by a later lookup for the same class and name.
    delete ref.data();
}

TEST(Utilitarios, AbrirFormularioComErroAvisaETerminaEmSilencio)
{
    QPointer<JanelaTeste> ref;
    testsupport::RespondedorTeste respondedor;
    respondedor.esperar();
    // The third argument creates the form. When it throws a plat::Erro, the user gets one box with
    // the class and the text of the error, and the caller gets an EAbort in place of the original
    // exception. The pointer stays null, so a later call can try again.
    EXPECT_THROW(AbrirFormulario<JanelaTeste>(ref, QStringLiteral("frmX"),
                                              []() -> JanelaTeste* { throw plat::Erro(QStringLiteral("Sem acesso.")); }),
                 plat::EAbort);
    EXPECT_FALSE(ref);
    ASSERT_EQ(respondedor.mensagens().size(), 1);
    EXPECT_EQ(respondedor.mensagens().at(0).texto, QStringLiteral("ERROR: plat::Erro - Sem acesso."));
    EXPECT_EQ(respondedor.mensagens().at(0).legenda, QStringLiteral("Atenção"));

    // A constructor that refused with its own box and a silent abort adds no second box.
    respondedor.limpar();
    // The first part left a message in the responder, hence the limpar() before this call;
    // otherwise the empty list could not be expected.
    EXPECT_THROW(AbrirFormulario<JanelaTeste>(ref, QStringLiteral("frmX"), []() -> JanelaTeste* { plat::Abort(); }),
                 plat::EAbort);
    EXPECT_TRUE(respondedor.mensagens().isEmpty());
}

// Fields are matched by name without regard to letter case or position: NOME is the first column
// in the source and the third in the target. The target's old rows are removed before the copy.
TEST(Utilitarios, CopiarDataSetEntreTabelas)
{
    TDataSetXML origem({{QStringLiteral("NOME"), TDataSetXML::TipoCampo::Texto, 20},
                        {QStringLiteral("VALOR"), TDataSetXML::TipoCampo::Real, 0},
                        {QStringLiteral("ATIVO"), TDataSetXML::TipoCampo::Logico, 0}});
    for (int i = 0; i < 3; ++i) {
        const int l = origem.adicionarLinha();
        origem.definirValor(l, 0, QStringLiteral("item %1").arg(i));
        origem.definirValor(l, 1, i * 1.5);
        origem.definirValor(l, 2, i % 2 == 0);
    }
    TDataSetXML destino({{QStringLiteral("extra"), TDataSetXML::TipoCampo::Inteiro, 0},
                         {QStringLiteral("ativo"), TDataSetXML::TipoCampo::Logico, 0},
                         {QStringLiteral("nome"), TDataSetXML::TipoCampo::Texto, 20},
                         {QStringLiteral("valor"), TDataSetXML::TipoCampo::Real, 0}});
    // This row has to vanish: 3 rows are expected afterwards, not 4. Its 99 must not show up in
    // "extra", a field the source lacks and which therefore stays without a value.
    destino.definirValor(destino.adicionarLinha(), 0, 99);
    CopiarDataSet(origem, destino);
    ASSERT_EQ(destino.quantidade(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(destino.valor(i, QStringLiteral("extra")).isValid());
        EXPECT_EQ(destino.valor(i, QStringLiteral("nome")).toString(), QStringLiteral("item %1").arg(i));
        EXPECT_EQ(destino.valor(i, QStringLiteral("valor")).toDouble(), i * 1.5);
        EXPECT_EQ(destino.valor(i, QStringLiteral("ativo")).toBool(), i % 2 == 0);
    }

    // A source field the table lacks: refused, and the table keeps its rows.
    TDataSetXML semValor({{QStringLiteral("nome"), TDataSetXML::TipoCampo::Texto, 20},
                          {QStringLiteral("ativo"), TDataSetXML::TipoCampo::Logico, 0}});
    semValor.definirValor(semValor.adicionarLinha(), 0, QStringLiteral("fica"));
    // The missing field, VALOR, has to be noticed before the target is emptied. Checking it during
    // the copy would lose the row "fica".
    EXPECT_THROW(CopiarDataSet(origem, semValor), plat::Erro);
    ASSERT_EQ(semValor.quantidade(), 1);
    EXPECT_EQ(semValor.valor(0, 0).toString(), QStringLiteral("fica"));
}

// Gives the tests that need the database their own fixture; the ones above run without it.
class UtilitariosBanco : public TesteApp {};

TEST_F(UtilitariosBanco, CopiarDataSetDeUmaConsulta)
{
    plat::Consulta q(&banco->conexao());
    // The second row holds nulls in a number and in a timestamp. "order by 1" fixes which row
    // comes first, since a union promises no order.
    q.definirSQL(QStringLiteral("select 'A'::varchar as nome, 12.50::numeric(10,2) as valor, true as ativo, "
                                "timestamp '2024-03-05 13:04:05' as momento, 7 as codigo "
                                "union all select 'B', null, false, null, 8 order by 1"));
    q.abrir();
    // The cursor is moved before the copy on purpose. Both rows must arrive all the same, and the
    // query must stand on row 0 afterwards.
    q.proximo();
    TDataSetXML t({{QStringLiteral("CODIGO"), TDataSetXML::TipoCampo::Inteiro, 0},
                   {QStringLiteral("NOME"), TDataSetXML::TipoCampo::Texto, 10},
                   {QStringLiteral("VALOR"), TDataSetXML::TipoCampo::Real, 0},
                   {QStringLiteral("ATIVO"), TDataSetXML::TipoCampo::Logico, 0},
                   {QStringLiteral("MOMENTO"), TDataSetXML::TipoCampo::DataHora, 0}});
    CopiarDataSet(q, t);
    ASSERT_EQ(t.quantidade(), 2);
    EXPECT_EQ(t.valor(0, QStringLiteral("NOME")).toString(), QStringLiteral("A"));
    EXPECT_EQ(t.valor(0, QStringLiteral("VALOR")).toDouble(), 12.5);
    EXPECT_TRUE(t.valor(0, QStringLiteral("ATIVO")).toBool());
    EXPECT_EQ(t.valor(0, QStringLiteral("MOMENTO")).toDateTime(), QDateTime(QDate(2024, 3, 5), QTime(13, 4, 5)));
    EXPECT_EQ(t.valor(0, QStringLiteral("CODIGO")).toInt(), 7);
    // An SQL null must arrive as an empty value; as 0 it could not be told from a real zero.
    EXPECT_FALSE(t.valor(1, QStringLiteral("VALOR")).isValid());
    EXPECT_FALSE(t.valor(1, QStringLiteral("MOMENTO")).isValid());
    EXPECT_EQ(q.linhaAtual(), 0);
}

TEST_F(UtilitariosBanco, BuscarDescricaoCodigo)
{
    // Client 8 belongs to company 2, so a search for it under the filter emp_001=1 finds nothing.
    banco->executar(QStringLiteral("insert into clientes (emp_001, cli_001, cli_002) values (1, 7, 'Maria'), (2, 8, 'Outra empresa')"));
    // The code replaces "%d", bare in this query and between quotes in the next.
    const QString porCodigo = QStringLiteral("select cli_002 from clientes where cli_001=%d and emp_001=1");
    const QString entreAspas = QStringLiteral("select cli_002 from clientes where cast(cli_001 as varchar)='%d' and emp_001=1");
    // A blank text clears the label and leaves the field as typed, with no warning even when
    // avisar is set. A code that isn't found sets codigo to 0 and clears both label and field; the
    // warning then depends on avisar. On success the field keeps its text, blanks included, as " 7
    // " shows.
    const struct {
        QString sql;
        QString texto;
        bool avisar;
        int codigo;
        QString rotulo;
        QString edit;
        QString aviso;
    } casos[] = {
        {porCodigo, QStringLiteral(" 7 "), false, 7, QStringLiteral("Maria"), QStringLiteral(" 7 "), QString()},
        {entreAspas, QStringLiteral("7"), false, 7, QStringLiteral("Maria"), QStringLiteral("7"), QString()},
        {porCodigo, QStringLiteral("   "), true, 0, QString(), QStringLiteral("   "), QString()},
        {porCodigo, QStringLiteral("8"), false, 0, QString(), QString(), QString()},
        {porCodigo, QStringLiteral("99"), true, 0, QString(), QString(), QStringLiteral("Cliente não encontrada(o)!")},
        // Not a number: code 0, which names nobody; the text never reaches the SQL.
        {porCodigo, QStringLiteral("7 or 1=1"), false, 0, QString(), QString(), QString()},
        {entreAspas, QStringLiteral("7' or '1'='1"), false, 0, QString(), QString(), QString()},
        // A text without "%d" takes no code.
        {QStringLiteral("select cli_002 from clientes where cli_001=7 and emp_001=1"), QStringLiteral("5"), false, 5,
         QStringLiteral("Maria"), QStringLiteral("5"), QString()},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.texto.toStdString());
        QLineEdit edit;
        QLabel rotulo;
        // The label and the code start with values no case expects, "anterior" and -1, so a result
        // the routine forgot to write would show.
        edit.setText(c.texto);
        rotulo.setText(QStringLiteral("anterior"));
        int codigo = -1;
        testsupport::RespondedorTeste respondedor;
        if (!c.aviso.isEmpty())
            respondedor.esperar();
        BuscarDescricaoCodigo(codigo, &edit, &rotulo, c.sql, QStringLiteral("Cliente"), c.avisar);
        EXPECT_EQ(codigo, c.codigo);
        EXPECT_EQ(rotulo.text(), c.rotulo);
        EXPECT_EQ(edit.text(), c.edit);
        EXPECT_EQ(respondedor.textos(), c.aviso.isEmpty() ? QStringList() : QStringList{c.aviso});
    }
}

}  // namespace

#include "tst_Utilitarios.moc"
