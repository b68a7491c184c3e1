// The XML data packet table: encodings in the file, round trips, malformed files, atomic save.
#include <Abortar.h>
#include <DataSetXML.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>

#if defined(Q_OS_UNIX)
#include <csignal>
#include <sys/resource.h>
#endif

using plat::TDataSetXML;
using Tipo = TDataSetXML::TipoCampo;

namespace {

// An open failure yields an empty array, so a missing file and an empty one look alike to the
// caller. The positive contains checks then fail on their own, without a separate test for the
// file being there.
QByteArray conteudo(const QString& caminho)
{
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

// The fatal assertions work here because the function returns void. They leave this helper and not
// the calling test, so a failed write is recorded and the caller goes on to its own checks.
// Truncation matters where one path is reused: a shorter packet must not keep the tail of a longer
// one.
void escrever(const QString& caminho, const QByteArray& dados)
{
    QFile f(caminho);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(dados), dados.size());
}

// The order is part of the contract: tests address columns by index, 0 for NOME, 4 for QTD and 5
// for NOTA, and compare the saved field list with this one. The third member is the width, which
// text columns need above zero; the other types carry 0. Inserting a column in the middle would
// shift those indexes.
QList<TDataSetXML::TCampo> camposTeste()
{
    return {
        {QStringLiteral("NOME"), Tipo::Texto, 20},   {QStringLiteral("VALOR"), Tipo::Real, 0},
        {QStringLiteral("ATIVO"), Tipo::Logico, 0},  {QStringLiteral("MOMENTO"), Tipo::DataHora, 0},
        {QStringLiteral("QTD"), Tipo::Inteiro, 0},   {QStringLiteral("NOTA"), Tipo::Texto, 100},
    };
}

// Builds a date-time with milliseconds, the finest part the file format keeps. It names no time
// zone, so Qt takes it as local time, and values read back compare equal only if the table builds
// them the same way.
QDateTime momento(int a, int m, int d, int h, int mi, int s, int ms)
{
    return QDateTime(QDate(a, m, d), QTime(h, mi, s, ms));
}

}  // namespace

// Every type: the exact attribute text in the file and the value read back.
TEST(DataSetXML, CadaTipoGravaOTextoExatoEVoltaIgual)
{
    // One case is a column, the value put in it and the literal attribute the saved file must
    // hold. Checking the bytes as well as the value read back catches a format change that writer
    // and reader would otherwise agree on between themselves.
    struct Caso {
        const char* campo;
        QVariant valor;
        const char* atributo;  // exact text expected in the file, UTF-8
    };
    // Reals use the short form that still reads back equal: 3.0 becomes 3 and 1e-7 becomes 1e-07.
    // Date-times put the milliseconds straight after the seconds with no separator, so 13:05:07
    // and 500 ms end in 07500. Line feed, carriage return and tab are written as character
    // references, because an XML parser turns the raw characters in an attribute into spaces.
    const QList<Caso> casos = {
        {"VALOR", 0.1, "VALOR=\"0.1\""},
        {"VALOR", 1e-7, "VALOR=\"1e-07\""},
        {"VALOR", -2.5, "VALOR=\"-2.5\""},
        {"VALOR", 123456789.125, "VALOR=\"123456789.125\""},
        {"VALOR", 3.0, "VALOR=\"3\""},
        {"ATIVO", true, "ATIVO=\"TRUE\""},
        {"ATIVO", false, "ATIVO=\"FALSE\""},
        {"MOMENTO", momento(2026, 12, 16, 13, 5, 7, 500), "MOMENTO=\"20261216T13:05:07500\""},
        {"MOMENTO", momento(2026, 1, 2, 0, 0, 0, 0), "MOMENTO=\"20260102T00:00:00000\""},
        {"MOMENTO", momento(1999, 7, 31, 23, 59, 59, 999), "MOMENTO=\"19990731T23:59:59999\""},
        {"QTD", -42, "QTD=\"-42\""},
        {"QTD", 2147483647, "QTD=\"2147483647\""},
        {"NOME", QStringLiteral("Cabeçalho"), "NOME=\"Cabeçalho\""},
        {"NOTA", QStringLiteral("Diz \"olá\" & <tchau>\nlinha2\r\tfim"),
         "NOTA=\"Diz &quot;olá&quot; &amp; &lt;tchau&gt;&#10;linha2&#13;&#9;fim\""},
        {"NOTA", QStringLiteral("  com brancos  "), "NOTA=\"  com brancos  \""},
        {"NOTA", QString(), "NOTA=\"\""},  // empty text is a value, not a null
    };

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.atributo);
        // The same path serves every case, so from the second one on each save replaces the file
        // of the case before.
        const QString arquivo = dir.filePath(QStringLiteral("t.xml"));
        TDataSetXML t(camposTeste());
        const int linha = t.adicionarLinha();
        t.definirValor(linha, QString::fromLatin1(c.campo), c.valor);
        t.salvar(arquivo);

        const QByteArray texto = conteudo(arquivo);
        // Searching for the attribute alone leaves the header and the field list out of this test;
        // the next test pins those.
        EXPECT_TRUE(texto.contains(c.atributo)) << texto.constData();

        // The table that reads starts without columns, so names, types and widths have to come
        // from the file itself.
        TDataSetXML lida;
        ASSERT_TRUE(lida.carregar(arquivo));
        ASSERT_EQ(lida.quantidade(), 1);
        const QVariant v = lida.valor(0, QString::fromLatin1(c.campo));
        // Text is compared as strings, and an invalid variant also converts to an empty string.
        // For the empty NOTA case it is therefore the attribute check above that tells an empty
        // text from a null.
        if (c.valor.metaType().id() == QMetaType::QString)
            EXPECT_EQ(v.toString(), c.valor.toString());
        else
            EXPECT_EQ(v, c.valor);
        // The other columns stay null and are absent from the row.
        for (int i = 0; i < lida.campos().size(); ++i) {
            // Each row sets a single column, so the remaining five must come back as invalid
            // variants, which is how the table reports a null.
            if (lida.campos().at(i).nome != QLatin1String(c.campo)) {
                EXPECT_FALSE(lida.valor(0, i).isValid()) << lida.campos().at(i).nome.toStdString();
            }
        }
    }
}

// Pins the parts of the file that do not depend on cell values: the declaration, the field list
// and the shape of a row. It then loads the same file to see that the field list survives in
// order, type and width.
TEST(DataSetXML, ArquivoTemCabecalhoMetadadosENenhumRegistroDeAlteracoes)
{
    QTemporaryDir dir;
    const QString arquivo = dir.filePath(QStringLiteral("t.xml"));
    TDataSetXML t(camposTeste());
    t.definirValor(t.adicionarLinha(), 0, QStringLiteral("A"));
    const int l = t.adicionarLinha();
    t.definirValor(l, 0, QStringLiteral("B"));
    t.definirValor(l, 4, 7);
    t.salvar(arquivo);

    const QByteArray texto = conteudo(arquivo);
    EXPECT_TRUE(texto.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n")) << texto.constData();
    // The adjacent literals join into one string, so this demands the whole block without any
    // space or line break between the tags. WIDTH appears on the text fields alone.
    EXPECT_TRUE(texto.contains(
        "<DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
        "<FIELD attrname=\"NOME\" fieldtype=\"string\" WIDTH=\"20\"/>"
        "<FIELD attrname=\"VALOR\" fieldtype=\"r8\"/>"
        "<FIELD attrname=\"ATIVO\" fieldtype=\"boolean\"/>"
        "<FIELD attrname=\"MOMENTO\" fieldtype=\"dateTime\"/>"
        "<FIELD attrname=\"QTD\" fieldtype=\"i4\"/>"
        "<FIELD attrname=\"NOTA\" fieldtype=\"string\" WIDTH=\"100\"/>"
        "</FIELDS><PARAMS/></METADATA><ROWDATA>"))
        << texto.constData();
    // The complete row element is matched, which proves that null columns leave no attribute
    // behind. In the next row QTD follows NOME directly although three null columns lie between
    // them.
    EXPECT_TRUE(texto.contains("<ROW NOME=\"A\"/>"));
    EXPECT_TRUE(texto.contains("<ROW NOME=\"B\" QTD=\"7\"/>"));
    EXPECT_FALSE(texto.contains("RowState"));
    EXPECT_FALSE(texto.contains("CHANGE_LOG"));

    TDataSetXML lida;
    ASSERT_TRUE(lida.carregar(arquivo));
    const auto esperados = camposTeste();
    // Fatal, since the loop below indexes the loaded list by the expected size and would run past
    // the end of a shorter one.
    ASSERT_EQ(lida.campos().size(), esperados.size());
    for (int i = 0; i < esperados.size(); ++i) {
        EXPECT_EQ(lida.campos().at(i).nome, esperados.at(i).nome);
        EXPECT_EQ(lida.campos().at(i).tipo, esperados.at(i).tipo);
        // For fields that are not text the file has no WIDTH, and the comparison with 0 shows that
        // a missing width loads as 0.
        EXPECT_EQ(lida.campos().at(i).largura, esperados.at(i).largura);
    }
    EXPECT_EQ(lida.quantidade(), 2);
    EXPECT_EQ(lida.valor(1, QStringLiteral("QTD")), QVariant(7));
}

// A packet as another writer lays it out: one line, extra attributes, a row state, char references.
TEST(DataSetXML, LeArquivoEscritoAMao)
{
    QTemporaryDir dir;
    const QString arquivo = dir.filePath(QStringLiteral("mao.xml"));
    // The declaration names no encoding, spaces precede the root, and the packet carries things
    // the table's own writer does not produce: required, LCID, RowState and an attribute with no
    // matching field. Loading has to pass over them without losing the known columns.
    escrever(arquivo,
             "<?xml version=\"1.0\" standalone=\"yes\"?>  <DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
             "<FIELD attrname=\"NOME\" fieldtype=\"string\" WIDTH=\"50\" required=\"true\"/>"
             "<FIELD attrname=\"NUMERO\" fieldtype=\"r8\"/><FIELD attrname=\"LOGICO\" fieldtype=\"boolean\"/>"
             "<FIELD attrname=\"DATA\" fieldtype=\"dateTime\"/></FIELDS><PARAMS LCID=\"1046\"/></METADATA>"
             "<ROWDATA><ROW RowState=\"4\" NOME=\"A&amp;B&#10;C\" NUMERO=\"1.5E-3\" LOGICO=\"true\"/>"
             "<ROW NOME=\"D\" DATA=\"20261216T13:05:07500\" DESCONHECIDO=\"x\"/>"
             "<ROW NOME=\"E\" DATA=\"20240229\"/></ROWDATA></DATAPACKET>");
    TDataSetXML t;
    ASSERT_TRUE(t.carregar(arquivo));
    ASSERT_EQ(t.campos().size(), 4);
    EXPECT_EQ(t.campos().at(0).largura, 50);
    EXPECT_EQ(t.campos().at(3).tipo, Tipo::DataHora);
    ASSERT_EQ(t.quantidade(), 3);
    // The reference &#10; must arrive as a real line feed and &amp; as a single ampersand, giving
    // five characters in all.
    EXPECT_EQ(t.valor(0, 0).toString(), QStringLiteral("A&B\nC"));
    // Exponent notation with a capital E is accepted: 1.5E-3 is 0.0015. The lower case "true" on
    // the same row is accepted too, although the table itself writes TRUE.
    EXPECT_EQ(t.valor(0, 1), QVariant(0.0015));
    EXPECT_EQ(t.valor(0, 2), QVariant(true));
    EXPECT_EQ(t.valor(1, 3).toDateTime(), momento(2026, 12, 16, 13, 5, 7, 500));
    // The second row has no NUMERO, so the cell is null and not zero. Its unknown attribute
    // DESCONHECIDO caused no error and added no column.
    EXPECT_FALSE(t.valor(1, 1).isValid());
    // A date without a time part means midnight. The 29th of February also checks the calendar, as
    // 2024 is a leap year.
    EXPECT_EQ(t.valor(2, 3).toDateTime(), momento(2024, 2, 29, 0, 0, 0, 0));
}

// The width is the column's size in the file: longer texts are cut when stored, and so saved cut.
TEST(DataSetXML, TextoMaiorQueALarguraECortado)
{
    QTemporaryDir dir;
    const QString arquivo = dir.filePath(QStringLiteral("t.xml"));
    TDataSetXML t({{QStringLiteral("C"), Tipo::Texto, 5}});
    // Each pair is the text given and the text kept at width 5. With the emoji the input has six
    // characters but seven UTF-16 units; keeping five characters means keeping six units, so a cut
    // by QString length would leave half a surrogate pair. The control-character literal is split
    // in pieces because a hex escape would otherwise swallow the letter b after it.
    const struct {
        QString entrada;
        QString guardado;
    } casos[] = {
        {QStringLiteral("12345"), QStringLiteral("12345")},
        {QStringLiteral("123456789"), QStringLiteral("12345")},
        {QStringLiteral("açãoé!"), QStringLiteral("açãoé")},
        // A character outside the basic plane counts as one and is never split in half.
        {QStringLiteral("1234\U0001F600X"), QStringLiteral("1234\U0001F600")},
        {QStringLiteral("a\x01" "b\x1F" "c"), QStringLiteral("abc")},  // XML cannot carry these
    };
    for (const auto& c : casos) {
        // Drops the rows but keeps the column, so the new row is again number 0 and the width
        // still applies.
        t.limpar();
        t.definirValor(t.adicionarLinha(), 0, c.entrada);
        // Read before saving, which shows that the cut happens when the value is stored. The check
        // after loading then shows that saving and reading change nothing further.
        EXPECT_EQ(t.valor(0, 0).toString(), c.guardado);
        t.salvar(arquivo);
        TDataSetXML lida;
        ASSERT_TRUE(lida.carregar(arquivo));
        EXPECT_EQ(lida.valor(0, 0).toString(), c.guardado);
    }

    // A file holding a longer value (written by hand) reads cut as well.
    escrever(arquivo, "<DATAPACKET Version=\"2.0\"><METADATA><FIELDS><FIELD attrname=\"C\" fieldtype=\"string\" "
                      "WIDTH=\"3\"/></FIELDS><PARAMS/></METADATA><ROWDATA><ROW C=\"abcdef\"/></ROWDATA></DATAPACKET>");
    // Loading replaces the column definition as well: the width is now the 3 from the file and not
    // the 5 given to the constructor, so abcdef becomes abc.
    ASSERT_TRUE(t.carregar(arquivo));
    EXPECT_EQ(t.valor(0, 0).toString(), QStringLiteral("abc"));
}

// A value is converted to the column's type when it is set, or refused with an error if that would
// lose or invent something. All cases share one row, and each starts by putting a known value in
// its cell.
TEST(DataSetXML, ConversaoDeValoresParaOTipoDoCampo)
{
    TDataSetXML t(camposTeste());
    const int l = t.adicionarLinha();
    // An accepted case may still store a null, shown by an empty guardado. Whole numbers are taken
    // from a real such as 8.0, but 2.5 is refused, and 3000000000 lies above the largest 32-bit
    // integer, 2147483647. One day after 31 December 9999 falls in year 10000, which no longer
    // fits a four-digit year.
    const struct {
        const char* campo;
        QVariant entrada;
        bool aceito;
        QVariant guardado;
    } casos[] = {
        {"VALOR", QStringLiteral("2.5"), true, 2.5},
        {"VALOR", 7, true, 7.0},
        {"VALOR", QStringLiteral("2,5"), false, {}},
        {"VALOR", QStringLiteral("abc"), false, {}},
        {"VALOR", std::nan(""), false, {}},
        {"VALOR", HUGE_VAL, false, {}},
        {"QTD", QStringLiteral("7"), true, 7},
        {"QTD", 8.0, true, 8},
        {"QTD", 2.5, false, {}},
        {"QTD", qlonglong(3000000000LL), false, {}},
        {"ATIVO", QStringLiteral("TRUE"), true, true},
        {"ATIVO", 0, true, false},
        {"ATIVO", QStringLiteral("talvez"), false, {}},
        {"MOMENTO", QDate(2026, 3, 4), true, momento(2026, 3, 4, 0, 0, 0, 0)},
        {"MOMENTO", QDateTime(), true, {}},  // the null date-time is a null
        {"MOMENTO", momento(9999, 12, 31, 0, 0, 0, 0).addDays(1), false, {}},
        {"NOTA", 12, true, QStringLiteral("12")},
        {"NOTA", QVariant(), true, {}},
    };
    // Gives a valid starting value of the column's own type. Being non-null, it makes visible both
    // an accepted null, which must erase it, and a refused value, which must leave it. The return
    // type is spelled out because the branches return different types.
    const auto anterior = [](const QString& campo) -> QVariant {
        if (campo == QLatin1String("VALOR"))
            return 1.0;
        if (campo == QLatin1String("QTD"))
            return 1;
        if (campo == QLatin1String("ATIVO"))
            return true;
        if (campo == QLatin1String("MOMENTO"))
            return momento(2000, 1, 1, 0, 0, 0, 0);
        return QStringLiteral("x");
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.campo) + " " + c.entrada.toString().toStdString());
        const QString campo = QString::fromLatin1(c.campo);
        t.definirValor(l, campo, anterior(campo));
        if (c.aceito) {
            t.definirValor(l, campo, c.entrada);
            // Comparing variants checks the type along with the value for results such as text "7"
            // in QTD, which must be held as a number. A null must match the invalid variant.
            EXPECT_EQ(t.valor(l, campo), c.guardado);
        } else {
            EXPECT_THROW(t.definirValor(l, campo, c.entrada), plat::Erro);
            EXPECT_EQ(t.valor(l, campo), anterior(campo));  // a refused value changes nothing
        }
    }
}

TEST(DataSetXML, LocalizarEExatoEPegaOPrimeiro)
{
    TDataSetXML t(camposTeste());
    // Rows 0 to 3 receive CKA, cka, CKB and CKA, and QTD holds the row's own number, so a search
    // on either column has a known answer. CKA occurs twice to show which one is found.
    for (const char* nome : {"CKA", "cka", "CKB", "CKA"}) {
        const int l = t.adicionarLinha();
        t.definirValor(l, 0, QString::fromLatin1(nome));
        t.definirValor(l, 4, l);
    }
    t.adicionarLinha();  // NOME null
    EXPECT_EQ(t.localizar(QStringLiteral("NOME"), QStringLiteral("CKA")), 0);
    EXPECT_EQ(t.localizar(QStringLiteral("NOME"), QStringLiteral("cka")), 1);
    EXPECT_EQ(t.localizar(QStringLiteral("NOME"), QStringLiteral("Cka")), -1);
    // A prefix is not a match, just as a difference in case is not.
    EXPECT_EQ(t.localizar(QStringLiteral("NOME"), QStringLiteral("CK")), -1);
    // An invalid variant searches for a null cell and finds row 4, the one added without a name.
    EXPECT_EQ(t.localizar(QStringLiteral("NOME"), QVariant()), 4);
    // This key has 30 characters against a width of 20. It is simply not found; the length raises
    // no error.
    EXPECT_EQ(t.localizar(QStringLiteral("NOME"), QStringLiteral("CKA").repeated(10)), -1);
    EXPECT_EQ(t.localizar(QStringLiteral("QTD"), 2), 2);
    // An unknown column is a mistake by the caller and throws, whereas a value that is not there
    // returns -1.
    EXPECT_THROW(t.localizar(QStringLiteral("NADA"), 1), plat::Erro);

    // Deleting row 0 moves the others up, so the second CKA goes from 3 to 2. Row numbers obtained
    // before a deletion are no longer valid after it.
    t.excluirLinha(0);
    EXPECT_EQ(t.localizar(QStringLiteral("NOME"), QStringLiteral("CKA")), 2);
    EXPECT_THROW(t.excluirLinha(9), plat::Erro);
    EXPECT_THROW(t.valor(0, 9), plat::Erro);
}

TEST(DataSetXML, DefinicaoDeCamposInvalida)
{
    // Column names become XML attribute names in the rows, so a space, an empty name or a leading
    // digit cannot be allowed. Two columns with one name would give a row the same attribute
    // twice, and a text column needs a width above zero.
    const QList<QList<TDataSetXML::TCampo>> casos = {
        {{QStringLiteral("NO ME"), Tipo::Real, 0}},
        {{QStringLiteral(""), Tipo::Real, 0}},
        {{QStringLiteral("1A"), Tipo::Real, 0}},
        {{QStringLiteral("A"), Tipo::Real, 0}, {QStringLiteral("A"), Tipo::Logico, 0}},
        {{QStringLiteral("A"), Tipo::Texto, 0}},
    };
    for (const auto& campos : casos) {
        TDataSetXML t;
        EXPECT_THROW(t.definirCampos(campos), plat::Erro);
    }
}

TEST(DataSetXML, ArquivoAusenteNaoEErroENaoMudaATabela)
{
    QTemporaryDir dir;
    TDataSetXML t(camposTeste());
    t.adicionarLinha();
    // A missing file is an ordinary outcome reported by false, so a caller can start from its own
    // defaults. Errors are kept for files that exist and cannot be understood.
    EXPECT_FALSE(t.carregar(dir.filePath(QStringLiteral("nao_existe.xml"))));
    EXPECT_EQ(t.quantidade(), 1);
    EXPECT_EQ(t.campos().size(), 6);
}

TEST(DataSetXML, ArquivoMalFormadoLancaErroEMantemATabela)
{
    const QByteArray inicio = "<DATAPACKET Version=\"2.0\"><METADATA><FIELDS>";
    const QByteArray campos = "<FIELD attrname=\"N\" fieldtype=\"string\" WIDTH=\"10\"/>"
                              "<FIELD attrname=\"B\" fieldtype=\"boolean\"/><FIELD attrname=\"R\" fieldtype=\"r8\"/>"
                              "<FIELD attrname=\"D\" fieldtype=\"dateTime\"/><FIELD attrname=\"I\" fieldtype=\"i4\"/>";
    const QByteArray meio = "</FIELDS><PARAMS/></METADATA><ROWDATA>";
    const QByteArray fim = "</ROWDATA></DATAPACKET>";
    // Wraps one row in a packet that is valid in every other respect, so when such a case fails,
    // the row is the cause.
    const auto comLinha = [&](const char* linha) { return inicio + campos + meio + linha + fim; };
    // The first cases break the document or its field list: no root, wrong root, no metadata,
    // unknown type, text without a usable width, repeated name. The rest break a single cell:
    // month 13, second 60, a date with dashes, a fraction or an overflow in an integer, a repeated
    // attribute. One bad cell is enough to refuse the whole file.
    const QList<QByteArray> casos = {
        "",
        "não é XML",
        inicio + campos,  // cut short, as by a crash in the middle of a plain write
        "<?xml version=\"1.0\"?><OUTRO/>",
        "<DATAPACKET Version=\"2.0\"><ROWDATA/></DATAPACKET>",
        inicio + "<FIELD attrname=\"X\" fieldtype=\"bytes\"/>" + meio + fim,
        inicio + "<FIELD attrname=\"X\" fieldtype=\"string\"/>" + meio + fim,
        inicio + "<FIELD attrname=\"X\" fieldtype=\"string\" WIDTH=\"0\"/>" + meio + fim,
        inicio + "<FIELD attrname=\"X\" fieldtype=\"r8\"/><FIELD attrname=\"X\" fieldtype=\"r8\"/>" + meio + fim,
        comLinha("<ROW B=\"SIM\"/>"),
        comLinha("<ROW R=\"1,5\"/>"),
        comLinha("<ROW R=\"NaN\"/>"),
        comLinha("<ROW D=\"20261316T13:05:07500\"/>"),
        comLinha("<ROW D=\"20261216T13:05:60000\"/>"),
        comLinha("<ROW D=\"2026-12-16\"/>"),
        comLinha("<ROW I=\"12.5\"/>"),
        comLinha("<ROW I=\"99999999999\"/>"),
        comLinha("<ROW N=\"a\" N=\"b\"/>"),
        // Entity definitions are refused outright: nothing is expanded or fetched.
        "<?xml version=\"1.0\"?><!DOCTYPE DATAPACKET [<!ENTITY x SYSTEM \"file:///etc/hostname\">]>"
            + comLinha("<ROW N=\"&x;\"/>"),
        "<?xml version=\"1.0\"?><!DOCTYPE DATAPACKET [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;\">]>"
            + comLinha("<ROW N=\"&b;\"/>"),
    };

    QTemporaryDir dir;
    const QString arquivo = dir.filePath(QStringLiteral("ruim.xml"));
    for (const QByteArray& dados : casos) {
        SCOPED_TRACE(dados.constData());
        escrever(arquivo, dados);
        // The table begins with a column that none of the files define and a row holding 5, so any
        // trace of a partial load would show in the checks after the attempt.
        TDataSetXML t({{QStringLiteral("ANTES"), Tipo::Inteiro, 0}});
        t.definirValor(t.adicionarLinha(), 0, 5);
        // A plain try block is used because the message matters too: it must contain the path, so
        // that whoever reads the error knows which file is damaged.
        try {
            t.carregar(arquivo);
            // This failure is not fatal, so the state of the table is still checked when the load
            // wrongly succeeds.
            ADD_FAILURE() << "no error";
        } catch (const plat::Erro& e) {
            EXPECT_TRUE(e.mensagem().contains(arquivo)) << e.what();
        }
        ASSERT_EQ(t.campos().size(), 1);
        EXPECT_EQ(t.campos().at(0).nome, QStringLiteral("ANTES"));
        EXPECT_EQ(t.valor(0, 0), QVariant(5));
    }
}

TEST(DataSetXML, GravacaoSubstituiOArquivoSemDeixarTemporarios)
{
    QTemporaryDir dir;
    const QString arquivo = dir.filePath(QStringLiteral("t.xml"));
    TDataSetXML t(camposTeste());
    t.definirValor(t.adicionarLinha(), 0, QStringLiteral("PRIMEIRO"));
    t.salvar(arquivo);
    // Changes the cell in place, so the second save writes a file of the same structure over the
    // first. The old text must be gone entirely.
    t.definirValor(0, 0, QStringLiteral("SEGUNDO"));
    t.salvar(arquivo);
    EXPECT_TRUE(conteudo(arquivo).contains("NOME=\"SEGUNDO\""));
    EXPECT_FALSE(conteudo(arquivo).contains("PRIMEIRO"));
    // Hidden files are listed as well, since a temporary file may have a name starting with a dot.
    // Comparing the complete list means any leftover fails the test, whatever it is called.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("t.xml")});

    // A folder that does not exist: an error, and nothing is created.
    const QString semPasta = dir.filePath(QStringLiteral("nao/existe/t.xml"));
    EXPECT_THROW(t.salvar(semPasta), plat::Erro);
    // Looks at the first missing folder of the path, so even a partly created path would be
    // noticed.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("nao"))));
}

#if defined(Q_OS_UNIX)
// A new file and one that replaces a file anybody could read both end up readable by the owner only.
TEST(DataSetXML, GravacaoDeixaOArquivoSoParaODono)
{
    QTemporaryDir dir;
    const QString arquivo = dir.filePath(QStringLiteral("t.xml"));
    const auto soDono = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    // Builds a new QFileInfo on each call, so the permissions are read from disk after each save.
    // The mask drops the separate user flags that Qt also reports for the current user, which
    // would spoil a comparison with the owner flags alone.
    const auto modo = [&] {
        return QFileInfo(arquivo).permissions()
               & (QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup
                  | QFileDevice::WriteGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
                  | QFileDevice::WriteOther | QFileDevice::ExeOther);
    };
    TDataSetXML t(camposTeste());
    t.definirValor(t.adicionarLinha(), 0, QStringLiteral("PRIMEIRO"));
    t.salvar(arquivo);
    EXPECT_EQ(modo(), soDono);

    // Opens the file to group and others first. If saving copied the permissions of the file it
    // replaces, the second check would see them.
    ASSERT_TRUE(QFile::setPermissions(arquivo, soDono | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    t.salvar(arquivo);
    EXPECT_EQ(modo(), soDono);
    EXPECT_TRUE(conteudo(arquivo).contains("NOME=\"PRIMEIRO\""));
}

// A save that fails half-way (the disk refuses more bytes) leaves the previous file whole.
TEST(DataSetXML, GravacaoInterrompidaMantemOArquivoAnterior)
{
    QTemporaryDir dir;
    const QString arquivo = dir.filePath(QStringLiteral("t.xml"));
    TDataSetXML t(camposTeste());
    t.definirValor(t.adicionarLinha(), 0, QStringLiteral("ANTIGO"));
    t.salvar(arquivo);
    const QByteArray antigo = conteudo(arquivo);

    TDataSetXML grande(camposTeste());
    // Each row carries 90 characters in NOTA, so 2000 rows come to more than 180000 bytes. The
    // save has to run far past the 4096 bytes allowed below, well after writing has begun.
    for (int i = 0; i < 2000; ++i) {
        const int l = grande.adicionarLinha();
        grande.definirValor(l, 0, QStringLiteral("NOVO%1").arg(i));
        grande.definirValor(l, 5, QStringLiteral("x").repeated(90));
    }
    ASSERT_GT(grande.dadosXML().size(), 100000);

    // Files may grow to 4 KiB only (root is bound by this limit too); writes past it fail.
    bool falhou = false;
    {
        rlimit anterior{};
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &anterior), 0);
        // Going past the limit raises SIGXFSZ, which by default ends the process. Ignored, it lets
        // the write return an error that salvar can report. It has to be in place before the limit
        // is lowered.
        const auto sinalAnterior = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limite = anterior;
        // The soft limit alone is lowered. The hard one stays as it was, so the process may raise
        // the soft limit again without special rights.
        limite.rlim_cur = 4096;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limite), 0);
        // The error is caught here so that control reaches the two restoring calls. The limit and
        // the signal handling belong to the whole process and would otherwise affect later tests.
        try {
            grande.salvar(arquivo);
        } catch (const plat::Erro&) {
            falhou = true;
        }
        setrlimit(RLIMIT_FSIZE, &anterior);
        std::signal(SIGXFSZ, sinalAnterior);
    }
    EXPECT_TRUE(falhou);
    // The comparison is byte for byte, so neither a truncated nor a mixed file would pass. The
    // directory listing further down adds that the failed attempt left nothing beside it.
    EXPECT_EQ(conteudo(arquivo), antigo);
    TDataSetXML lida;
    ASSERT_TRUE(lida.carregar(arquivo));
    ASSERT_EQ(lida.quantidade(), 1);
    EXPECT_EQ(lida.valor(0, 0).toString(), QStringLiteral("ANTIGO"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("t.xml")});

    // Without the limit the same save goes through.
    grande.salvar(arquivo);
    // The same table object already holds the single old row. Loading replaces it, so the count
    // must be 2000 and not 2001.
    ASSERT_TRUE(lida.carregar(arquivo));
    EXPECT_EQ(lida.quantidade(), 2000);
}
#endif
