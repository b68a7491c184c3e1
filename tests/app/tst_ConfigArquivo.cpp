// The settings store: read, write and delete rules of both accessor families, value encodings in the
// file, first creation, unreadable files, and the parsed copy kept of each file.
#include <Abortar.h>
#include <ConfigArquivo.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>
#include <vector>

namespace {

// Reads the raw bytes, with no line-end translation, so the tests can match the file's exact text.
// A file that cannot be opened comes back as an empty array, the same as an empty file.
QByteArray conteudo(const QString& caminho)
{
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

// Names each accessor as a value, so a test case can list its steps as plain data. executar turns
// a value back into a call, and a new enumerator needs a case there too.
enum class Op {
    // free routines (key upper-cased)
    GravarTexto, GravarInteiro, GravarLogico,
    LerTexto, LerInteiro, LerReal, LerLogico,
    // TArquivoConfig (key as given)
    GravaString, GravaInteger, GravaFloat, GravaBoolean, GravaDateTime,
    LerString, LerBoolean, LerInteger, LerFloat, LerDateTime,  // LerDateTime: the value is DefaultNow
};

// Runs one step against the file. For a writer v is the value to store and the result is an
// invalid QVariant; for a reader v is the default, converted to the type the accessor takes, and
// the result carries what the accessor returned.
QVariant executar(Op op, const QString& arq, const QString& chave, const QVariant& v)
{
    // Built anew for each step, even for the free routines, so nothing passes from step to step in
    // this object. Building it creates no file or folder.
    const TArquivoConfig cfg(arq);
    switch (op) {
    case Op::GravarTexto: GravarConfigTexto(chave, v.toString(), arq); return {};
    case Op::GravarInteiro: GravarConfigInteiro(chave, v.toInt(), arq); return {};
    case Op::GravarLogico: GravarConfigLogico(chave, v.toBool(), arq); return {};
    case Op::LerTexto: return LerConfigTexto(chave, arq, v.toString());
    case Op::LerInteiro: return LerConfigInteiro(chave, arq, v.toInt());
    case Op::LerReal: return LerConfigReal(chave, arq, v.toDouble());
    case Op::LerLogico: return LerConfigLogico(chave, arq, v.toBool());
    case Op::GravaString: cfg.gravaString(chave, v.toString()); return {};
    case Op::GravaInteger: cfg.gravaInteger(chave, v.toInt()); return {};
    case Op::GravaFloat: cfg.gravaFloat(chave, v.toDouble()); return {};
    case Op::GravaBoolean: cfg.gravaBoolean(chave, v.toBool()); return {};
    case Op::GravaDateTime: cfg.gravaDateTime(chave, v.toDateTime()); return {};
    case Op::LerString: return cfg.lerString(chave, v.toString());
    case Op::LerBoolean: return cfg.lerBoolean(chave, v.toBool());
    case Op::LerInteger: return cfg.lerInteger(chave, v.toInt());
    case Op::LerFloat: return cfg.lerFloat(chave, v.toDouble());
    case Op::LerDateTime: return cfg.lerDateTime(chave, v.toBool());
    }
    // Reached only with a value outside the enumeration. The switch has no default branch, which
    // lets the compiler warn when an enumerator has no case.
    return {};
}

// One accessor call as data. The key is converted with fromLatin1, so keys in the table must stay
// plain ASCII: the UTF-8 bytes of an accented letter would turn into two characters.
struct Passo {
    Op op;
    const char* chave;
    QVariant valor;
};

// One scenario: the writes run in order on a new file, then a single read is compared with the
// expected value. The two text fields look at the stored form, which a round trip through the
// accessors alone would not show; an empty string switches off either check.
struct Caso {
    const char* descricao;
    std::vector<Passo> gravacoes;
    Passo leitura;           // its valor is the default (DefaultNow for LerDateTime)
    QVariant esperado;
    const char* noArquivo;   // exact text the file must hold ("" = no check)
    const char* foraDoArquivo;
};

// The milliseconds are not zero so that losing them would show. In the file they follow the
// seconds with no separator: 13:05:07 and 500 become T13:05:07500.
const QDateTime cMomento(QDate(2026, 12, 16), QTime(13, 5, 7, 500));

}  // namespace

// Runs the table below, one new main file per case. Many rows come in pairs that give the same
// input to both accessor families, because the two differ on key case, on zero and on blank text.
TEST(ConfigArquivo, RegrasDeLeituraGravacaoEExclusao)
{
    // Where a stored value is expected back, the default differs from it, so a default returned by
    // mistake fails the case. With default 7, gravaInteger 0 removes the row and the read gives 7,
    // while GravarConfigInteiro 0 keeps it and gives 0. The two rounding rows belong together: 2.5
    // to 2 and 3.5 to 4 hold only for half to even, since rounding halves up would give 3 and 4,
    // and cutting the fraction 2 and 3.
    const std::vector<Caso> casos = {
        {"LerConfigLogico upper-cases the key",
         {{Op::GravaBoolean, "CKIMPRESSAOPRODUCAOEXPANDIDO", true}},
         {Op::LerLogico, "ckImpressaoProducaoExpandido", false}, true, "LOGICO=\"TRUE\"", ""},
        {"lerBoolean takes the key as given",
         {{Op::GravaBoolean, "CKIMPRESSAOPRODUCAOEXPANDIDO", true}},
         {Op::LerBoolean, "ckImpressaoProducaoExpandido", false}, false, "", ""},
        {"lerBoolean with the upper-case key",
         {{Op::GravarLogico, "ckImpressaoProducaoExpandido", true}},
         {Op::LerBoolean, "CKIMPRESSAOPRODUCAOEXPANDIDO", false}, true,
         "NOME=\"CKIMPRESSAOPRODUCAOEXPANDIDO\"", "ckImpressao"},
        {"three blanks delete the key",
         {{Op::GravarTexto, "EDREPOSITORIOBKP", QStringLiteral("C:\\bkp")},
          {Op::GravarTexto, "EDREPOSITORIOBKP", QStringLiteral("   ")}},
         {Op::LerTexto, "EDREPOSITORIOBKP", QStringLiteral("padrão")}, QStringLiteral("padrão"), "",
         "EDREPOSITORIOBKP"},
        {"texts are stored untrimmed",
         {{Op::GravarTexto, "EDREPOSITORIOBKP", QStringLiteral("  C:\\bkp ")}},
         {Op::LerTexto, "edRepositorioBkp", QString()}, QStringLiteral("  C:\\bkp "),
         "<ROW NOME=\"EDREPOSITORIOBKP\" TEXTO=\"  C:\\bkp \"/>", ""},
        {"a second write updates the row",
         {{Op::GravarTexto, "CAMIMPCAIXA", QStringLiteral("EPSON")},
          {Op::GravarTexto, "camimpcaixa", QStringLiteral("ELGIN")}},
         {Op::LerString, "CAMIMPCAIXA", QString()}, QStringLiteral("ELGIN"),
         "<ROW NOME=\"CAMIMPCAIXA\" TEXTO=\"ELGIN\"/>", "EPSON"},
        {"gravaInteger 0 deletes",
         {{Op::GravaInteger, "CXMODOIMPCAIXA", 3}, {Op::GravaInteger, "CXMODOIMPCAIXA", 0}},
         {Op::LerInteger, "CXMODOIMPCAIXA", 7}, 7, "", "CXMODOIMPCAIXA"},
        {"GravarConfigInteiro 0 stores 0",
         {{Op::GravarInteiro, "CXMODOIMPCAIXA", 3}, {Op::GravarInteiro, "CXMODOIMPCAIXA", 0}},
         {Op::LerInteiro, "CXMODOIMPCAIXA", 7}, 0, "<ROW NOME=\"CXMODOIMPCAIXA\" NUMERO=\"0\"/>", ""},
        {"gravaInteger of a negative value",
         {{Op::GravaInteger, "CBXGP", -1}},
         {Op::LerInteiro, "CBXGP", 7}, -1, "NUMERO=\"-1\"", ""},
        {"a TEXTO-only key read as integer gives 0, not the default",
         {{Op::GravarTexto, "EDQTDEVIASPRODUCAO", QStringLiteral("2")}},
         {Op::LerInteiro, "EDQTDEVIASPRODUCAO", 1}, 0, "", "NUMERO=\""},
        {"a NUMERO-only key read as text gives an empty text",
         {{Op::GravarInteiro, "CBXGP", 5}},
         {Op::LerTexto, "CBXGP", QStringLiteral("x")}, QString(), "", ""},
        {"a TEXTO-only key read as boolean gives false",
         {{Op::GravaString, "CKUTILIZAGAVETA", QStringLiteral("S")}},
         {Op::LerBoolean, "CKUTILIZAGAVETA", true}, false, "", ""},
        {"a missing key gives the default",
         {},
         {Op::LerInteiro, "EDQTDEVIASPRODUCAO", 1}, 1, "", ""},
        {"an integer read as float",
         {{Op::GravarInteiro, "EDBALANCATIMEOUT", 5}},
         {Op::LerReal, "EDBALANCATIMEOUT", 9.0}, 5.0, "NUMERO=\"5\"", ""},
        {"a float read as integer rounds half to even (2.5)",
         {{Op::GravaFloat, "EDVALORCOUVERTMASC", 2.5}},
         {Op::LerInteiro, "EDVALORCOUVERTMASC", 0}, 2, "NUMERO=\"2.5\"", ""},
        {"a float read as integer rounds half to even (3.5)",
         {{Op::GravaFloat, "EDVALORCOUVERTMASC", 3.5}},
         {Op::LerInteger, "EDVALORCOUVERTMASC", 0}, 4, "", ""},
        {"gravaFloat keeps the shortest text",
         {{Op::GravaFloat, "EDVALORCOUVERTFEM", 0.1}},
         {Op::LerFloat, "EDVALORCOUVERTFEM", 9.0}, 0.1, "<ROW NOME=\"EDVALORCOUVERTFEM\" NUMERO=\"0.1\"/>", ""},
        {"gravaFloat 0 deletes",
         {{Op::GravaFloat, "EDVALORCOUVERTFEM", 12.5}, {Op::GravaFloat, "EDVALORCOUVERTFEM", 0.0}},
         {Op::LerReal, "EDVALORCOUVERTFEM", 9.0}, 9.0, "", "EDVALORCOUVERTFEM"},
        {"GravarConfigLogico false is stored",
         {{Op::GravarLogico, "CKBACKUPAUTOMATICO", false}},
         {Op::LerLogico, "CKBACKUPAUTOMATICO", true}, false, "LOGICO=\"FALSE\"", ""},
        {"gravaBoolean false is stored",
         {{Op::GravaBoolean, "PRE_CKTERMOPARCIALBUSCA", false}},
         {Op::LerBoolean, "PRE_CKTERMOPARCIALBUSCA", true}, false, "LOGICO=\"FALSE\"", ""},
        {"gravaString of an empty text deletes",
         {{Op::GravaString, "TEF_REQ", QStringLiteral("C:\\TEF\\REQ")}, {Op::GravaString, "TEF_REQ", QString()}},
         {Op::LerString, "TEF_REQ", QStringLiteral("d")}, QStringLiteral("d"), "", "TEF_REQ"},
        {"gravaString of blanks stores them",
         {{Op::GravaString, "TEF_VIAS", QStringLiteral("   ")}},
         {Op::LerString, "TEF_VIAS", QStringLiteral("d")}, QStringLiteral("   "), "TEXTO=\"   \"", ""},
        {"gravaString keeps the key's case, so the upper-casing reader misses it",
         {{Op::GravaString, "edX", QStringLiteral("a")}},
         {Op::LerTexto, "edX", QStringLiteral("d")}, QStringLiteral("d"), "NOME=\"edX\"", "EDX"},
        {"text with quotes, ampersand, line break and accents",
         {{Op::GravarTexto, "EDMENSAGEMTXSERVICO", QStringLiteral("Serviço \"10%\" & couvert\r\nObrigado")}},
         {Op::LerString, "EDMENSAGEMTXSERVICO", QString()},
         QStringLiteral("Serviço \"10%\" & couvert\r\nObrigado"),
         "TEXTO=\"Serviço &quot;10%&quot; &amp; couvert&#13;&#10;Obrigado\"", ""},
        {"date-time with milliseconds",
         {{Op::GravaDateTime, "DTULTIMOBACKUP", cMomento}},
         {Op::LerDateTime, "DTULTIMOBACKUP", true}, cMomento,
         "<ROW NOME=\"DTULTIMOBACKUP\" DATA=\"20261216T13:05:07500\"/>", ""},
        {"lerDateTime of a missing key without DefaultNow gives the null date-time",
         {},
         {Op::LerDateTime, "DTULTIMOBACKUP", false}, QDateTime(), "", ""},
        {"a key without DATA reads as the null date-time even with DefaultNow",
         {{Op::GravaDateTime, "DTULTIMOBACKUP", QDateTime()}},
         {Op::LerDateTime, "DTULTIMOBACKUP", true}, QDateTime(), "<ROW NOME=\"DTULTIMOBACKUP\"/>", ""},
        {"the first row holds the version",
         {},
         {Op::LerTexto, "versao", QString()}, QStringLiteral("1.2.3.4"), "", ""},
    };

    for (const Caso& c : casos) {
        SCOPED_TRACE(c.descricao);
        // A new folder for each case, removed at the end of the iteration, so rows written by one
        // case cannot satisfy or upset the next.
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString arq = dir.filePath(QStringLiteral("CONF/CONFIGURACAO.XML"));
        // Returns true because the file does not exist yet. It also writes the VERSAO row, which
        // the last check of the loop and the version case depend on.
        ASSERT_TRUE(TArquivoConfig::CriarPrincipal(arq, QStringLiteral("1.2.3.4")));
        for (const Passo& p : c.gravacoes)
            executar(p.op, arq, QString::fromLatin1(p.chave), p.valor);
        // The read goes through the same dispatcher as the writes, so a case can write with one
        // family and read with the other.
        const QVariant lido = executar(c.leitura.op, arq, QString::fromLatin1(c.leitura.chave), c.leitura.valor);
        EXPECT_EQ(lido, c.esperado) << lido.toString().toStdString();

        // Fetched after the read, so the checks below see the bytes on disk and not what an
        // accessor answered. The expected fragments are compared as UTF-8, accents included.
        const QByteArray texto = conteudo(arq);
        if (*c.noArquivo) {
            EXPECT_TRUE(texto.contains(c.noArquivo)) << texto.constData();
        }
        // The guard is needed: an empty pattern is found in any array, so without it each case
        // that leaves this field empty would fail.
        if (*c.foraDoArquivo) {
            EXPECT_FALSE(texto.contains(c.foraDoArquivo)) << texto.constData();
        }
        // The version row survives every write.
        EXPECT_TRUE(texto.contains("<ROW NOME=\"VERSAO\" TEXTO=\"1.2.3.4\"/>")) << texto.constData();
    }
}

TEST(ConfigArquivo, PrimeiraCriacaoSemPastaConf)
{
    QTemporaryDir dir;
    const QString arq = dir.filePath(QStringLiteral("CONF/CONFIGURACAO.XML"));
    // Makes sure the folder is really missing, so that the next call has to create both the folder
    // and the file.
    ASSERT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("CONF"))));
    ASSERT_TRUE(TArquivoConfig::CriarPrincipal(arq, QStringLiteral("1.0.0.1")));

    const QByteArray texto = conteudo(arq);
    EXPECT_TRUE(texto.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"));
    // The fields are matched as one unbroken string, so their order, types and widths are all
    // fixed: a column moved, added between two others or resized fails here.
    EXPECT_TRUE(texto.contains("<FIELDS><FIELD attrname=\"NOME\" fieldtype=\"string\" WIDTH=\"50\"/>"
                               "<FIELD attrname=\"NUMERO\" fieldtype=\"r8\"/>"
                               "<FIELD attrname=\"TEXTO\" fieldtype=\"string\" WIDTH=\"500\"/>"
                               "<FIELD attrname=\"LOGICO\" fieldtype=\"boolean\"/>"
                               "<FIELD attrname=\"DATA\" fieldtype=\"dateTime\"/></FIELDS><PARAMS/>"))
        << texto.constData();
    // The blank after ROW keeps longer tag names that begin the same way out of the count. A new
    // file holds just the version row.
    EXPECT_EQ(texto.count("<ROW "), 1);
    EXPECT_TRUE(texto.contains("<ROW NOME=\"VERSAO\" TEXTO=\"1.0.0.1\"/>"));

    // A later start leaves the existing file and its keys alone.
    GravarConfigLogico(QStringLiteral("CKBACKUPAUTOMATICO"), true, arq);
    EXPECT_FALSE(TArquivoConfig::CriarPrincipal(arq, QStringLiteral("2.0.0.0")));
    EXPECT_TRUE(LerConfigLogico(QStringLiteral("CKBACKUPAUTOMATICO"), arq));
    EXPECT_EQ(LerConfigTexto(QStringLiteral("VERSAO"), arq), QStringLiteral("1.0.0.1"));
}

TEST(ConfigArquivo, ArquivoAusente)
{
    // A missing file is an ordinary state and not an error: readers answer with the default,
    // deletions do nothing, and the first real write creates the file.
    QTemporaryDir dir;
    const QString arq = dir.filePath(QStringLiteral("CONF/IMP_BALCAO.xml"));
    const TArquivoConfig cfg(arq);
    EXPECT_EQ(LerConfigTexto(QStringLiteral("PORTA"), arq, QStringLiteral("COM1")), QStringLiteral("COM1"));
    EXPECT_EQ(LerConfigInteiro(QStringLiteral("COLUNAS"), arq, 48), 48);
    EXPECT_EQ(cfg.lerFloat(QStringLiteral("X"), 1.5), 1.5);
    EXPECT_TRUE(cfg.lerBoolean(QStringLiteral("X"), true));
    // Taken before the read, because with DefaultNow a missing key gives the current time; the
    // answer can then be equal or later, but not earlier.
    const QDateTime antes = QDateTime::currentDateTime();
    EXPECT_GE(cfg.lerDateTime(QStringLiteral("X"), true), antes);
    // Reading creates nothing; deleting from a missing file creates nothing either.
    cfg.gravaString(QStringLiteral("X"), QString());
    // A single blank counts as blank text for this routine and so means delete. gravaString above
    // needs a truly empty text for that, since it stores blanks.
    GravarConfigTexto(QStringLiteral("X"), QStringLiteral(" "), arq);
    // Looks for the folder and not just the file, so even an empty CONF left behind by a read or a
    // deletion would fail.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("CONF"))));

    // A writer creates the folder and the five-column table.
    GravarConfigInteiro(QStringLiteral("colunas"), 42, arq);
    // The lower-case key was stored as COLUNAS, so this read finds 42 and does not fall back to
    // 48.
    EXPECT_EQ(LerConfigInteiro(QStringLiteral("COLUNAS"), arq, 48), 42);
    const QByteArray texto = conteudo(arq);
    EXPECT_TRUE(texto.contains("<FIELD attrname=\"DATA\" fieldtype=\"dateTime\"/>"));
    // One row only: the version row comes from CriarPrincipal, and a file first created by a
    // writer has none.
    EXPECT_EQ(texto.count("<ROW "), 1);
}

TEST(ConfigArquivo, ArquivoIlegivelSoGravaStringSubstitui)
{
    QTemporaryDir dir;
    const QString arq = dir.filePath(QStringLiteral("CONFIGURACAO.XML"));
    // The file exists but its XML ends before the open elements are closed. That must be told
    // apart from a missing file: here the readers throw and do not answer with the default.
    const QByteArray lixo = "<DATAPACKET Version=\"2.0\"><METADATA><FIELDS>";  // cut short
    {
        QFile f(arq);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(lixo);
    }
    const TArquivoConfig cfg(arq);
    // The actions hold arq and cfg by reference, so both must outlive the list. gravaString is
    // left out because it replaces the file, as tested after the loop.
    const std::vector<std::pair<const char*, std::function<void()>>> falham = {
        {"LerConfigTexto", [&] { LerConfigTexto(QStringLiteral("A"), arq, QStringLiteral("d")); }},
        {"LerConfigInteiro", [&] { LerConfigInteiro(QStringLiteral("A"), arq, 1); }},
        {"LerConfigReal", [&] { LerConfigReal(QStringLiteral("A"), arq, 1); }},
        {"LerConfigLogico", [&] { LerConfigLogico(QStringLiteral("A"), arq, true); }},
        {"lerString", [&] { cfg.lerString(QStringLiteral("A"), QStringLiteral("d")); }},
        {"lerBoolean", [&] { cfg.lerBoolean(QStringLiteral("A"), true); }},
        {"lerInteger", [&] { cfg.lerInteger(QStringLiteral("A"), 1); }},
        {"lerFloat", [&] { cfg.lerFloat(QStringLiteral("A"), 1); }},
        {"lerDateTime", [&] { cfg.lerDateTime(QStringLiteral("A"), true); }},
        {"GravarConfigTexto", [&] { GravarConfigTexto(QStringLiteral("A"), QStringLiteral("x"), arq); }},
        {"GravarConfigInteiro", [&] { GravarConfigInteiro(QStringLiteral("A"), 1, arq); }},
        {"GravarConfigLogico", [&] { GravarConfigLogico(QStringLiteral("A"), true, arq); }},
        {"gravaInteger", [&] { cfg.gravaInteger(QStringLiteral("A"), 1); }},
        {"gravaFloat", [&] { cfg.gravaFloat(QStringLiteral("A"), 1); }},
        {"gravaBoolean", [&] { cfg.gravaBoolean(QStringLiteral("A"), true); }},
        {"gravaDateTime", [&] { cfg.gravaDateTime(QStringLiteral("A"), QDateTime::currentDateTime()); }},
    };
    for (const auto& [nome, acao] : falham) {
        SCOPED_TRACE(nome);
        // All the actions share one damaged file. That works because none may change it, which the
        // next check confirms after each call, so each action meets the same starting point.
        EXPECT_THROW(acao(), plat::Erro);
        EXPECT_EQ(conteudo(arq), lixo);  // left as it was
    }

    // gravaString does not throw on the damaged file but starts a new five-column table. The
    // result holds only the key just written, so there is one row and no VERSAO.
    cfg.gravaString(QStringLiteral("CAMIMPCAIXA"), QStringLiteral("EPSON"));
    EXPECT_EQ(cfg.lerString(QStringLiteral("CAMIMPCAIXA")), QStringLiteral("EPSON"));
    const QByteArray texto = conteudo(arq);
    EXPECT_EQ(texto.count("<ROW "), 1) << texto.constData();
    EXPECT_TRUE(texto.contains("<FIELD attrname=\"TEXTO\" fieldtype=\"string\" WIDTH=\"500\"/>"));

    // Deleting a key from an unreadable file also leaves a sound, empty table.
    {
        QFile f(arq);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(lixo);
    }
    // Unlike deletion from a missing file, which creates nothing, this one does write: the damaged
    // text is replaced by a table with no rows. The read that follows gives the default, where
    // before it would have thrown.
    cfg.gravaString(QStringLiteral("CAMIMPCAIXA"), QString());
    EXPECT_EQ(cfg.lerString(QStringLiteral("CAMIMPCAIXA"), QStringLiteral("d")), QStringLiteral("d"));
    EXPECT_EQ(conteudo(arq).count("<ROW "), 0);
}

// NOME holds 50 characters: a longer key would be stored cut and never found again.
TEST(ConfigArquivo, ChaveMaiorQueONomeERecusada)
{
    QTemporaryDir dir;
    const QString arq = dir.filePath(QStringLiteral("CONFIGURACAO.XML"));
    ASSERT_TRUE(TArquivoConfig::CriarPrincipal(arq, QStringLiteral("1.0.0.1")));
    // Sits exactly on the limit: 2 characters plus 48 make 50. Adding one more gives 51, the
    // shortest key that must be refused.
    const QString cinquenta = QStringLiteral("CK") + QStringLiteral("X").repeated(48);
    const QString longa = cinquenta + QStringLiteral("Y");

    GravarConfigLogico(cinquenta, true, arq);
    EXPECT_TRUE(LerConfigLogico(cinquenta, arq));
    EXPECT_TRUE(TArquivoConfig(arq).lerBoolean(cinquenta));

    // Taken after the valid 50-character write, so the final comparison covers only the refused
    // calls.
    const QByteArray antes = conteudo(arq);
    EXPECT_THROW(GravarConfigLogico(longa, true, arq), plat::Erro);
    EXPECT_THROW(TArquivoConfig(arq).gravaString(longa, QStringLiteral("x")), plat::Erro);
    // Readers refuse the long key as well. Returning the default would look like an ordinary
    // missing key and hide the mistake from the caller.
    EXPECT_THROW(LerConfigLogico(longa, arq), plat::Erro);
    EXPECT_THROW(TArquivoConfig(arq).lerString(longa), plat::Erro);
    EXPECT_EQ(conteudo(arq), antes);
}

namespace {

// Writes the file from another process, as another copy of the program or an editor would: through
// a new file renamed over the old one, or by rewriting the old file in place.
void gravarPorOutroProcesso(const QString& caminho, const QByteArray& dados, bool substituir)
{
    // $1 is the data and $2 the path. printf %s writes the data as it is, without adding a line
    // break or reading escapes in it. The rename puts a new inode under the path, while the plain
    // redirection truncates and refills the existing one.
    const QString script = substituir ? QStringLiteral("printf %s \"$1\" > \"$2.novo\" && mv -f \"$2.novo\" \"$2\"")
                                      : QStringLiteral("printf %s \"$1\" > \"$2\"");
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    // The extra sh after the script fills $0, so the data lands in $1 and the path in $2. Passing
    // both as arguments keeps the quotes and angle brackets of the XML out of the shell's parsing.
    p.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), script, QStringLiteral("sh"), QString::fromUtf8(dados), caminho});
    // A failed ASSERT leaves only this helper, and the calling test goes on. The helper returns
    // void because the ASSERT macros require it.
    ASSERT_TRUE(p.waitForFinished(60000));
    ASSERT_EQ(p.exitStatus(), QProcess::NormalExit);
    ASSERT_EQ(p.exitCode(), 0);
}

// Uses EXPECT because a function that returns a value cannot use ASSERT. If stat fails, the
// failure is recorded and the caller gets a zeroed structure.
struct stat examinar(const QString& caminho)
{
    struct stat st {};
    EXPECT_EQ(::stat(QFile::encodeName(caminho).constData(), &st), 0);
    return st;
}

}  // namespace

enum class Escritor {
    OutroProcessoRenomeando,  // another process, through a new file renamed over the old one
    OutroProcessoNoLugar,     // another process, rewriting the file in place
    SemACopiaNoLugar,         // this process's own file calls, bypassing the copy: many changes per clock tick
};

// A value changed to one of the same length, many times in a row, each change well within the second
// (and, for the quick writer, within the file system's clock tick) of the one before: every read after
// a change sees it, having parsed the file once for it.
TEST(ConfigArquivo, ValorGravadoPorOutroEscritorELidoAposAMudanca)
{
    // The shell writers get 30 rounds, since each one starts a process. The writer inside this
    // process is much faster and gets 300, to place many changes close together in time.
    const struct {
        const char* descricao;
        Escritor escritor;
        int mudancas;
    } casos[] = {
        {"another process, renamed over the old file", Escritor::OutroProcessoRenomeando, 30},
        {"another process, rewritten in place", Escritor::OutroProcessoNoLugar, 30},
        {"rewritten in place bypassing the copy", Escritor::SemACopiaNoLugar, 300},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.descricao);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString arq = dir.filePath(QStringLiteral("CONF/CONFIGURACAO.XML"));
        ASSERT_TRUE(TArquivoConfig::CriarPrincipal(arq, QStringLiteral("1.0.0.1")));
        GravarConfigTexto(QStringLiteral("CAMIMPCAIXA"), QStringLiteral("EPSON"), arq);
        // Besides checking the value, this read makes sure the parsed copy holds EPSON before
        // another writer changes the file. Without it the first round could pass by simply parsing
        // for the first time.
        ASSERT_EQ(LerConfigTexto(QStringLiteral("CAMIMPCAIXA"), arq), QStringLiteral("EPSON"));

        QString atual = QStringLiteral("EPSON");
        for (int i = 0; i < c.mudancas; ++i) {
            SCOPED_TRACE(i);
            // Both names have five letters, so the file keeps its size and the size cannot give
            // the change away.
            const QString novo = atual == QStringLiteral("EPSON") ? QStringLiteral("ELGIN") : QStringLiteral("EPSON");
            QByteArray dados = conteudo(arq);
            const QByteArray de = "TEXTO=\"" + atual.toUtf8() + '"';
            // Exactly one match ensures that the replacement changes this row and nothing else;
            // the version row has a different TEXTO.
            ASSERT_EQ(dados.count(de), 1);
            dados.replace(de, "TEXTO=\"" + novo.toUtf8() + '"');
            const struct stat antes = examinar(arq);

            // Read before the change, so the difference taken after the three reads counts all the
            // parsing this round caused.
            const quint64 analises = ContagemAnalisesConfig();
            if (c.escritor == Escritor::SemACopiaNoLugar) {
                QFile f(arq);
                ASSERT_TRUE(f.open(QIODevice::ReadWrite));  // no truncation: the inode and size stay
                // The data has the length of the old content, so it covers it completely without
                // truncation. The QFile closes at the end of this block, which flushes its buffer
                // before the file is examined and read.
                ASSERT_EQ(f.write(dados), dados.size());
            } else {
                gravarPorOutroProcesso(arq, dados, c.escritor == Escritor::OutroProcessoRenomeando);
            }
            const struct stat depois = examinar(arq);
            // Checks the test's own premise: the size is unchanged and, for the two writers in
            // place, so is the inode. The reader is left with little but the times to notice the
            // change by.
            ASSERT_EQ(depois.st_size, antes.st_size);
            if (c.escritor != Escritor::OutroProcessoRenomeando) {
                ASSERT_EQ(depois.st_ino, antes.st_ino);
            }

            ASSERT_EQ(LerConfigTexto(QStringLiteral("camimpcaixa"), arq), novo);
            ASSERT_EQ(TArquivoConfig(arq).lerString(QStringLiteral("CAMIMPCAIXA")), novo);
            ASSERT_EQ(LerConfigTexto(QStringLiteral("VERSAO"), arq), QStringLiteral("1.0.0.1"));
            // Three reads, one parse. A copy that missed the change would give 0 here, and one
            // parsed again for each read would give 3.
            ASSERT_EQ(ContagemAnalisesConfig() - analises, 1u);
            atual = novo;
        }

        // The program's own write starts from what the other writer left.
        GravarConfigLogico(QStringLiteral("CKUTILIZAGAVETA"), true, arq);
        EXPECT_EQ(LerConfigTexto(QStringLiteral("CAMIMPCAIXA"), arq), atual);
        EXPECT_TRUE(conteudo(arq).contains("TEXTO=\"" + atual.toUtf8() + '"'));
    }
}

// One parse per file and per version of it: reads of any key by any accessor use the copy, the
// program's own writes update it, and a file removed reads as missing.
TEST(ConfigArquivo, MilLeiturasAnalisamOArquivoUmaVez)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString arq = dir.filePath(QStringLiteral("CONF/CONFIGURACAO.XML"));
    const QString impressora = dir.filePath(QStringLiteral("CONF/IMP_COZINHA.xml"));
    {
        // Written as another program would, without this process's copy knowing of it.
        plat::TDataSetXML t(CamposConfig());
        // Rows EDCHAVE0 to EDCHAVE199 come first and CAMIMPCOZINHA last, so the key read a
        // thousand times lies at the end of a table of 201 rows.
        for (int i = 0; i < 200; ++i) {
            const int l = t.adicionarLinha();
            t.definirValor(l, QStringLiteral("NOME"), QStringLiteral("EDCHAVE%1").arg(i));
            t.definirValor(l, QStringLiteral("TEXTO"), QStringLiteral("valor %1").arg(i));
        }
        const int l = t.adicionarLinha();
        t.definirValor(l, QStringLiteral("NOME"), QStringLiteral("CAMIMPCOZINHA"));
        t.definirValor(l, QStringLiteral("TEXTO"), QStringLiteral("Cozinha_Termica"));
        ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("CONF"))));
        // Saves through the dataset and not through an accessor, so the first accessor read has to
        // parse the file. The folder is made just before.
        t.salvar(arq);
        plat::TDataSetXML p(CamposConfig());
        p.definirValor(p.adicionarLinha(), QStringLiteral("NOME"), QStringLiteral("COLUNAS"));
        p.definirValor(0, QStringLiteral("NUMERO"), 42);
        p.salvar(impressora);
    }

    // The counter covers the whole process, earlier tests included, so only differences between
    // two readings mean anything.
    const quint64 inicio = ContagemAnalisesConfig();
    // Alternating between two files shows that each has its own copy. If a single copy were
    // shared, each read would push the other file out and the 2000 reads would parse 2000 times,
    // not twice.
    for (int i = 0; i < 1000; ++i) {
        ASSERT_EQ(LerConfigTexto(QStringLiteral("CAMIMPCOZINHA"), arq), QStringLiteral("Cozinha_Termica"));
        ASSERT_EQ(LerConfigInteiro(QStringLiteral("COLUNAS"), impressora, 48), 42);
    }
    EXPECT_EQ(ContagemAnalisesConfig() - inicio, 2u);  // each file once

    // This starting point serves to the end of the test: the reads, the program's four writes and
    // the removal below must all add nothing to it.
    const quint64 lidos = ContagemAnalisesConfig();
    const TArquivoConfig cfg(arq);
    EXPECT_EQ(cfg.lerString(QStringLiteral("EDCHAVE7")), QStringLiteral("valor 7"));
    EXPECT_EQ(LerConfigTexto(QStringLiteral("edchave199"), arq), QStringLiteral("valor 199"));
    // An absent key is answered from the copy too; not finding it is no reason to parse the file
    // again.
    EXPECT_FALSE(LerConfigLogico(QStringLiteral("CKUTILIZAGAVETA"), arq, false));
    EXPECT_EQ(LerConfigInteiro(QStringLiteral("EDCHAVE3"), arq, 5), 0);  // TEXTO only

    // The program's own writes: the copy follows them without parsing the file again.
    GravarConfigTexto(QStringLiteral("CAMIMPCOZINHA"), QStringLiteral("Cozinha_2"), arq);
    GravarConfigLogico(QStringLiteral("ckUtilizaGaveta"), true, arq);
    // The row already exists with only a TEXTO, which read as 0 above. The write fills NUMERO in
    // it, and the loop then reads 7.
    cfg.gravaInteger(QStringLiteral("EDCHAVE3"), 7);
    GravarConfigTexto(QStringLiteral("EDCHAVE8"), QStringLiteral("  "), arq);
    for (int i = 0; i < 1000; ++i) {
        ASSERT_EQ(LerConfigTexto(QStringLiteral("CAMIMPCOZINHA"), arq), QStringLiteral("Cozinha_2"));
        ASSERT_TRUE(LerConfigLogico(QStringLiteral("CKUTILIZAGAVETA"), arq, false));
        ASSERT_EQ(cfg.lerInteger(QStringLiteral("EDCHAVE3")), 7);
        ASSERT_EQ(LerConfigTexto(QStringLiteral("EDCHAVE8"), arq, QStringLiteral("d")), QStringLiteral("d"));
    }
    EXPECT_EQ(ContagemAnalisesConfig() - lidos, 0u);
    // What the copy answered is what the file holds.
    const QByteArray texto = conteudo(arq);
    EXPECT_TRUE(texto.contains("<ROW NOME=\"CAMIMPCOZINHA\" TEXTO=\"Cozinha_2\"/>")) << texto.constData();
    EXPECT_TRUE(texto.contains("<ROW NOME=\"CKUTILIZAGAVETA\" LOGICO=\"TRUE\"/>"));
    // The closing quote matters: without it the pattern would also match EDCHAVE80 to EDCHAVE89,
    // which are still in the file.
    EXPECT_FALSE(texto.contains("EDCHAVE8\""));

    // The copy still holds COLUNAS as 42, so the next read must notice that the file is gone and
    // give the default 48. There is nothing to parse, and the count stays the same.
    ASSERT_TRUE(QFile::remove(impressora));
    EXPECT_EQ(LerConfigInteiro(QStringLiteral("COLUNAS"), impressora, 48), 48);
    EXPECT_EQ(ContagemAnalisesConfig() - lidos, 0u);
}

namespace {

// The whole file in memory: it reads as the accessors do, keeps the rows it does not touch, parses
// the file at most once and saves it once; a file it could not read is never written over.
TEST(ConfigArquivo, ArquivoEmMemoriaLeComoOsAcessoresEGravaUmaVez)
{
    QTemporaryDir pasta;
    // Puts the key file used for protected values inside the temporary folder. It is set before
    // the first protected value is written and removed on the last line, so later tests in the
    // same process do not see it.
    qputenv("KESTRUNOVA_KEY_FILE", pasta.filePath(QStringLiteral("chave/machine.key")).toUtf8());
    const QString arq = pasta.filePath(QStringLiteral("CONF/CONFIGURACAO.XML"));
    ASSERT_TRUE(TArquivoConfig::CriarPrincipal(arq, QStringLiteral("1.0.0.1")));
    GravarConfigTexto(QStringLiteral("EDTEXTO"), QStringLiteral("Olá"), arq);
    GravarConfigInteiro(QStringLiteral("EDNUMERO"), 7, arq);
    GravarConfigLogico(QStringLiteral("CKLIGADO"), true, arq);
    // The object below never touches this key. It stands for a setting owned by another part of
    // the program, which must survive the save.
    GravarConfigTexto(QStringLiteral("PRE_OUTRO"), QStringLiteral("de outro dono"), arq);

    TConfigMemoria m(arq);
    const quint64 antes = ContagemAnalisesConfig();
    m.carregar();
    // At most one and not exactly one, since the writes above may have left a copy that answers
    // without any parsing.
    EXPECT_LE(ContagemAnalisesConfig() - antes, 1u);
    EXPECT_EQ(m.texto(QStringLiteral("EDTEXTO")), QStringLiteral("Olá"));
    EXPECT_EQ(m.inteiro(QStringLiteral("EDNUMERO")), 7);
    EXPECT_TRUE(m.logico(QStringLiteral("CKLIGADO")));
    // Absent keys give the default; a key kept in another column the type's empty value.
    EXPECT_EQ(m.texto(QStringLiteral("AUSENTE"), QStringLiteral("x")), QStringLiteral("x"));
    EXPECT_EQ(m.inteiro(QStringLiteral("AUSENTE"), 30), 30);
    EXPECT_EQ(m.inteiro(QStringLiteral("EDTEXTO"), 30), 0);
    EXPECT_FALSE(m.logico(QStringLiteral("EDNUMERO"), true));

    // The changes that follow stay in memory until salvar. Comparing with these bytes shows that
    // none of them reached the disk early.
    const QByteArray intacto = conteudo(arq);
    m.gravarTexto(QStringLiteral("EDTEXTO"), QStringLiteral("  "));  // deletes
    m.gravarInteiro(QStringLiteral("EDNUMERO"), 0);                  // stores 0
    m.gravarLogico(QStringLiteral("CKNOVO"), false);
    m.gravarReal(QStringLiteral("EDREAL"), 2.5);
    m.gravarSegredo(QStringLiteral("EDSENHA"), QStringLiteral("s3gr3d0"));
    EXPECT_EQ(conteudo(arq), intacto);  // nothing on disk before salvar
    m.salvar();
    // Read back through the free routines, which must see the saved file at once. The defaults
    // differ from the stored values: EDNUMERO gives 0 and not 9, CKNOVO false and not true.
    EXPECT_EQ(LerConfigTexto(QStringLiteral("EDTEXTO"), arq, QStringLiteral("ausente")), QStringLiteral("ausente"));
    EXPECT_EQ(LerConfigInteiro(QStringLiteral("EDNUMERO"), arq, 9), 0);
    EXPECT_FALSE(LerConfigLogico(QStringLiteral("CKNOVO"), arq, true));
    EXPECT_DOUBLE_EQ(LerConfigReal(QStringLiteral("EDREAL"), arq), 2.5);
    // The plain text reader returns the protected form with its prefix, and only LerConfigSegredo
    // gives the original back. The value must not appear in the file in clear, as checked below.
    EXPECT_TRUE(LerConfigTexto(QStringLiteral("EDSENHA"), arq).startsWith(QStringLiteral("KSP1:")));
    EXPECT_EQ(LerConfigSegredo(QStringLiteral("EDSENHA"), arq), QStringLiteral("s3gr3d0"));
    EXPECT_EQ(LerConfigTexto(QStringLiteral("VERSAO"), arq), QStringLiteral("1.0.0.1"));
    EXPECT_EQ(LerConfigTexto(QStringLiteral("PRE_OUTRO"), arq), QStringLiteral("de outro dono"));
    EXPECT_FALSE(conteudo(arq).contains("s3gr3d0"));

    // An unreadable file: carregar throws, salvar refuses and the file stays as it was.
    QFile f(arq);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("<DATAPACKET");
    f.close();
    TConfigMemoria ilegivel(arq);
    EXPECT_THROW(ilegivel.carregar(), plat::Erro);
    // After a failed load the object refuses changes as well as the save. Otherwise a nearly empty
    // table could be written over a file that might still be recovered.
    EXPECT_THROW(ilegivel.gravarLogico(QStringLiteral("CKLIGADO"), true), plat::Erro);
    EXPECT_THROW(ilegivel.salvar(), plat::Erro);
    EXPECT_EQ(conteudo(arq), QByteArray("<DATAPACKET"));
    qunsetenv("KESTRUNOVA_KEY_FILE");
}

// A protected value longer than the text column (the SAT's 344-character signature, a PEM key) was
// cut at 500 characters and no longer opened: it goes on in continuation rows, read back whole by
// both readers, and a shorter value later leaves none of them behind.
TEST(ConfigArquivo, SegredoMaiorQueAColunaLidoInteiro)
{
    QTemporaryDir pasta;
    qputenv("KESTRUNOVA_KEY_FILE", pasta.filePath(QStringLiteral("chave/machine.key")).toUtf8());
    const QString arq = pasta.filePath(QStringLiteral("CONF/CONFIGURACAO.XML"));
    const QString assinatura = QString(344, QLatin1Char('S'));
    QString pem;
    // Each line is 15 fixed characters, a number padded to 49 and a line break, 65 in all. Fifteen
    // lines make 975 characters, which need three rows once protected.
    for (int i = 0; i < 15; ++i)
        pem += QStringLiteral("MIICXAIBAAKBgQC%1").arg(i, 49, 10, QLatin1Char('0')) + QLatin1Char('\n');
    const struct {
        const char* chave;
        QString valor;
        int linhas;
    } casos[] = {{"EDASSSWH", assinatura, 2}, {"EDPAFCHAVERSA", pem, 3}, {"EDCURTO", QStringLiteral("s3gr3d0"), 1}};
    for (const auto& c : casos) {
        const QString chave = QString::fromLatin1(c.chave);
        GravarConfigSegredo(chave, c.valor, arq);
        EXPECT_EQ(LerConfigSegredo(chave, arq), c.valor) << c.chave;
        // Loaded anew after the write, so the form's reader has to join the continuation rows from
        // the file by itself, as the accessor did just before.
        TConfigMemoria m(arq);
        m.carregar();
        EXPECT_EQ(m.segredo(chave), c.valor) << c.chave;
        // The first part stays under the key itself and the continuations are numbered from 2.
        // With three rows, #2 and #3 exist and #4 does not; with one row, none of them does.
        for (int n = 2; n <= 4; ++n)
            EXPECT_EQ(m.contem(chave + QStringLiteral("#%1").arg(n)), n <= c.linhas) << c.chave << n;
        EXPECT_LE(LerConfigTexto(chave, arq).size(), 500);
        // Forty characters stay within the first line of the long key, so an escaped line break
        // cannot hide a value stored in clear. A shorter value is searched for whole.
        EXPECT_FALSE(conteudo(arq).contains(c.valor.left(40).toLatin1())) << c.chave;
    }
    // Written by the form's copy, read by the accessor; then shortened, and the rest is gone.
    TConfigMemoria m(arq);
    m.carregar();
    // EDCURTO grows here from one row to three, so the save must add continuation rows to a key
    // that had none.
    m.gravarSegredo(QStringLiteral("EDCURTO"), pem);
    m.salvar();
    EXPECT_EQ(LerConfigSegredo(QStringLiteral("EDCURTO"), arq), pem);
    // Goes the other way, from three rows to one. A leftover #2 would be joined to the new value
    // on the next read, so the shorter write has to remove it.
    GravarConfigSegredo(QStringLiteral("EDPAFCHAVERSA"), QStringLiteral("curto"), arq);
    EXPECT_EQ(LerConfigSegredo(QStringLiteral("EDPAFCHAVERSA"), arq), QStringLiteral("curto"));
    EXPECT_EQ(LerConfigTexto(QStringLiteral("EDPAFCHAVERSA#2"), arq, QStringLiteral("ausente")), QStringLiteral("ausente"));
    // An empty value deletes the key. The check searches for the bare name, so it would also find
    // a continuation row such as EDCURTO#2.
    GravarConfigSegredo(QStringLiteral("EDCURTO"), QString(), arq);
    EXPECT_FALSE(conteudo(arq).contains("EDCURTO"));
    qunsetenv("KESTRUNOVA_KEY_FILE");
}

}  // namespace
