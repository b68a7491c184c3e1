// The statement reader on files the test writes: the SGML and XML forms, the kinds, dates, balances,
// encodings, broken files and a fuzz pass over truncations and flipped bytes.
#include "OFXReader.h"

#include <Abortar.h>

#include <gtest/gtest.h>

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

namespace {

// Leaf tags here have no closing tag, so a value ends with its line. The two STMTTRN blocks differ
// on purpose: one date carries a time and zone and the other is bare, and the cheque number is
// CHKNUM in the first and CHECKNUM in the second. The expected strings and the fuzz test's limit
// of two items follow from this text, so change them together.
const char* const kSGML =
    "OFXHEADER:100\r\nDATA:OFXSGML\r\nVERSION:102\r\nENCODING:USASCII\r\nCHARSET:1252\r\n\r\n"
    "<OFX>\r\n<SIGNONMSGSRSV1>\r\n<SONRS>\r\n<STATUS>\r\n<CODE>0\r\n</STATUS>\r\n</SONRS>\r\n</SIGNONMSGSRSV1>\r\n"
    "<BANKMSGSRSV1>\r\n<STMTTRNRS>\r\n<STMTRS>\r\n<CURDEF>BRL\r\n<BANKACCTFROM>\r\n<BANKID>0341\r\n<BRANCHID>1234\r\n"
    "<ACCTID>56789-0\r\n<ACCTTYPE>CHECKING\r\n</BANKACCTFROM>\r\n<BANKTRANLIST>\r\n<DTSTART>20261201\r\n"
    "<STMTTRN>\r\n<TRNTYPE>DEBIT\r\n<DTPOSTED>20261210120000[-3:BRT]\r\n<TRNAMT>-150.00\r\n<FITID>A1\r\n<CHKNUM>000123\r\n"
    "<MEMO>PAGTO BOLETO\r\n</STMTTRN>\r\n"
    "<STMTTRN>\r\n<TRNTYPE>CREDIT\r\n<DTPOSTED>20261211\r\n<TRNAMT>200.00\r\n<FITID>A2\r\n<CHECKNUM>000124\r\n"
    "<MEMO>PIX RECEBIDO\r\n</STMTTRN>\r\n</BANKTRANLIST>\r\n<LEDGERBAL>\r\n<BALAMT>1000.00\r\n<DTASOF>20261211\r\n</LEDGERBAL>\r\n"
    "<AVAILBAL>\r\n<BALAMT>950.00\r\n<DTASOF>20261211\r\n</AVAILBAL>\r\n</STMTRS>\r\n</STMTTRNRS>\r\n</BANKMSGSRSV1>\r\n</OFX>\r\n";

// The same two transactions with closing tags and bare LF line ends. The last MEMO and its
// </STMTTRN> share a line, so the end of a block must also be found when it does not start a line.
const char* const kXML =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<?OFX OFXHEADER=\"200\" VERSION=\"200\"?>\n<OFX>\n<BANKMSGSRSV1>\n"
    "<STMTTRNRS>\n<STMTRS>\n<BANKACCTFROM>\n<BANKID>0341</BANKID>\n<BRANCHID>1234</BRANCHID>\n<ACCTID>56789-0</ACCTID>\n"
    "<ACCTTYPE>CHECKING</ACCTTYPE>\n</BANKACCTFROM>\n<BANKTRANLIST>\n"
    "<STMTTRN>\n<TRNTYPE>DEBIT</TRNTYPE>\n<DTPOSTED>20261210120000[-3:BRT]</DTPOSTED>\n<TRNAMT>-150.00</TRNAMT>\n"
    "<FITID>A1</FITID>\n<CHKNUM>000123</CHKNUM>\n<MEMO>PAGTO BOLETO</MEMO>\n</STMTTRN>\n"
    "<STMTTRN>\n<TRNTYPE>CREDIT</TRNTYPE>\n<DTPOSTED>20261211</DTPOSTED>\n<TRNAMT>200.00</TRNAMT>\n<FITID>A2</FITID>\n"
    "<CHECKNUM>000124</CHECKNUM>\n<MEMO>PIX RECEBIDO</MEMO></STMTTRN>\n</BANKTRANLIST>\n"
    "<LEDGERBAL>\n<BALAMT>1000.00</BALAMT>\n</LEDGERBAL>\n<AVAILBAL>\n<BALAMT>950.00</BALAMT>\n</AVAILBAL>\n</STMTRS>\n"
    "</STMTTRNRS>\n</BANKMSGSRSV1>\n</OFX>\n";

// Flattens the items into one string, with fields split by "|" and items by ";", so one comparison
// covers count, order and content. An empty field or invalid date keeps its place: an item with
// only amount and memo reads "||-5.00|||TARIFA".
QString itens(const TOFXReader& r)
{
    QStringList s;
    for (int i = 0; i < r.Count(); ++i) {
        const TOFXItem& m = r.Get(i);
        s << QStringList{m.MovType, m.MovDate.toString(Qt::ISODate), m.Value, m.ID, m.Document, m.Description}.join(QLatin1Char('|'));
    }
    return s.join(QLatin1Char(';'));
}

class OFXReader : public ::testing::Test {
protected:
    // Writes the bytes unchanged and returns the path. Under the default name each call overwrites
    // the last file. The QFile closes when the function returns, so the content is on disk before
    // a reader opens it.
    QString arquivo(const QByteArray& conteudo, const QString& nome = QStringLiteral("extrato.ofx"))
    {
        const QString caminho = m_pasta.filePath(nome);
        QFile f(caminho);
        // EXPECT and not ASSERT, because ASSERT returns without a value and would not compile in a
        // function that returns a QString.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(conteudo);
        return caminho;
    }

    // Deleted with its files when the fixture goes; gtest builds a new fixture for each test, so
    // no file passes from one test to another.
    QTemporaryDir m_pasta;
};

}  // namespace

TEST_F(OFXReader, SGMLEXMLDaoOsMesmosItens)
{
    // "20261210120000[-3:BRT]" gives plain 2026-12-10, amounts stay as the file's text, and both
    // cheque number tags fill Document.
    const QString esperado = QStringLiteral("D|2026-12-10|-150.00|A1|000123|PAGTO BOLETO;C|2026-12-11|200.00|A2|000124|PIX RECEBIDO");
    for (const char* texto : {kSGML, kXML}) {
        TOFXReader r;
        r.OFXFile = arquivo(QByteArray(texto));
        EXPECT_TRUE(r.Import());
        EXPECT_EQ(itens(r), esperado);
        EXPECT_EQ(r.BankID, QStringLiteral("0341"));
        EXPECT_EQ(r.BranchID, QStringLiteral("1234"));
        EXPECT_EQ(r.AccountID, QStringLiteral("56789-0"));
        EXPECT_EQ(r.AccountType, QStringLiteral("CHECKING"));
        // The available balance comes after the ledger balance.
        EXPECT_EQ(r.FinalBalance, QStringLiteral("950.00"));
        EXPECT_FALSE(r.Incompleto);
    }
}

TEST_F(OFXReader, TiposDatasEArquivosRuins)
{
    // The value is matched with its case and the tag is not: "credit" gives OTHER, while the
    // lower-case <trntype> written below is still recognised.
    const struct {
        const char* tipo;
        const char* esperado;
    } tipos[] = {{"0", "C"}, {"CREDIT", "C"}, {"1", "D"}, {"DEBIT", "D"}, {"credit", "OTHER"}, {"PAYMENT", "OTHER"}};
    for (const auto& t : tipos) {
        TOFXReader r;
        r.OFXFile = arquivo(QByteArrayLiteral("<OFX>\n<STMTTRN>\n<trntype>") + t.tipo + "\n<DTPOSTED>20260102\n</STMTTRN>\n");
        EXPECT_TRUE(r.Import());
        ASSERT_EQ(r.Count(), 1);
        EXPECT_EQ(r.Get(0).MovType, QString::fromLatin1(t.esperado)) << t.tipo;
        EXPECT_EQ(r.Get(0).MovDate, QDate(2026, 1, 2));
    }
    // This one reader serves the rest of the test, so each import also shows that nothing is left
    // over from the one before.
    TOFXReader r;
    r.OFXFile = m_pasta.filePath(QStringLiteral("nao_existe.ofx"));
    try {
        r.Import();
        // Without this line the test would pass when Import returns normally instead of throwing.
        ADD_FAILURE() << "sem erro";
    } catch (const plat::Erro& e) {
        EXPECT_EQ(e.mensagem(), QStringLiteral("File not found!"));
    }
    // The block is complete but has no <OFX> or <OFC> before it: Import answers false without
    // throwing and takes no item.
    r.OFXFile = arquivo(QByteArrayLiteral("<STMTTRN>\n<TRNAMT>1.00\n</STMTTRN>\n"));
    EXPECT_FALSE(r.Import());
    EXPECT_EQ(r.Count(), 0);
    // A block cut at the end of the file keeps its item and says so.
    r.OFXFile = arquivo(QByteArrayLiteral("<OFC>\n<STMTTRN>\n<TRNAMT>-5.00\n<MEMO>TARIFA"));
    EXPECT_TRUE(r.Import());
    EXPECT_TRUE(r.Incompleto);
    EXPECT_EQ(itens(r), QStringLiteral("||-5.00|||TARIFA"));
    // An invalid date stops the import naming the line; the earlier items stay.
    r.OFXFile = arquivo(QByteArrayLiteral("<OFX>\n<STMTTRN>\n<DTPOSTED>20261201\n</STMTTRN>\n<STMTTRN>\n<DTPOSTED>20261341\n"
                                          "</STMTTRN>\n<STMTTRN>\n<DTPOSTED>\n</STMTTRN>\n"));
    try {
        r.Import();
        ADD_FAILURE() << "sem erro";
    } catch (const plat::Erro& e) {
        EXPECT_EQ(e.mensagem(), QStringLiteral("Data de movimento inválida na linha 6: \"20261341\""));
    }
    // The item whose date failed is already in the list, hence 2. The third block, with its empty
    // date, is never reached.
    EXPECT_EQ(r.Count(), 2);
    EXPECT_EQ(r.Get(0).MovDate, QDate(2026, 12, 1));
    // A second import replaces the first's items.
    r.OFXFile = arquivo(QByteArray(kSGML));
    EXPECT_TRUE(r.Import());
    // Two and not four: the items of the failed import were dropped first.
    EXPECT_EQ(r.Count(), 2);
}

TEST_F(OFXReader, CodificacoesETamanho)
{
    const QString memo = QStringLiteral("DEPÓSITO ÇÃO");
    const QByteArray corpo = QByteArrayLiteral("<OFX>\r\n<STMTTRN>\r\n<MEMO>%1\r\n</STMTTRN>\r\n");
    // Works on a copy, since replace() changes the array in place and the template is needed
    // again.
    const auto com = [&](const QByteArray& memoBytes) {
        QByteArray b = corpo;
        return b.replace("%1", memoBytes);
    };
    QByteArray utf16le("\xFF\xFE", 2);
    const QString texto = QString::fromLatin1(corpo).replace(QStringLiteral("%1"), memo);
    // On a little-endian host QString's own storage is already UTF-16LE, so its bytes are copied
    // as they are, two for each code unit.
    utf16le += QByteArray(reinterpret_cast<const char*>(texto.utf16()), texto.size() * 2);
    QByteArray utf16be("\xFE\xFF", 2);
    // High byte first: "Ó" (U+00D3) is written as 00 D3.
    for (QChar c : texto) {
        utf16be += char(c.unicode() >> 8);
        utf16be += char(c.unicode() & 0xFF);
    }
    // The last file has no byte order mark and is not valid UTF-8: in "DEPÓSITO" the byte D3 is
    // followed by a plain "S". The reader must then fall back to a single-byte encoding.
    const QList<QByteArray> arquivos{QByteArray("\xEF\xBB\xBF") + com(memo.toUtf8()), utf16le, utf16be, com(memo.toLatin1())};
    for (const QByteArray& a : arquivos) {
        TOFXReader r;
        r.OFXFile = arquivo(a);
        EXPECT_TRUE(r.Import());
        ASSERT_EQ(r.Count(), 1);
        EXPECT_EQ(r.Get(0).Description, memo);
    }
    // Windows-1252's own characters (0x80..0x9F).
    EXPECT_EQ(TOFXReader::Decodificar(QByteArray("\x80 \x93x\x94")), QStringLiteral("€ “x”"));
    // Over 32 MiB is not read.
    TOFXReader r;
    // A valid statement followed by 40 MiB of spaces, so only the size can be the reason for the
    // refusal.
    r.OFXFile = arquivo(QByteArray(kSGML) + QByteArray(40 * 1024 * 1024, ' '), QStringLiteral("grande.ofx"));
    EXPECT_FALSE(r.Import());
    EXPECT_EQ(r.Count(), 0);
}

TEST_F(OFXReader, TruncamentosEBytesTrocadosNaoQuebram)
{
    const QByteArray base(kSGML);
    // A fixed seed gives the same 400 files on every run, so a failure can be repeated.
    QRandomGenerator gerador(70);
    const QString caminho = m_pasta.filePath(QStringLiteral("fuzz.ofx"));
    int lidos = 0;
    for (int i = 0; i < 400; ++i) {
        // The first 200 rounds cut the text at a random length; bounded() excludes its limit, so
        // the +1 also allows the whole text, and 0 gives an empty file. The other 200 keep the
        // length and overwrite up to eight bytes, as a position may come up twice.
        QByteArray b = i < 200 ? base.left(int(gerador.bounded(base.size() + 1))) : base;
        if (i >= 200)
            for (int k = 0; k < 8; ++k)
                b[int(gerador.bounded(b.size()))] = char(gerador.bounded(256));
        QFile f(caminho);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(b);
        // Closed by hand because f lives until the end of the round, and buffered bytes might not
        // be in the file when the reader opens it.
        f.close();
        TOFXReader r;
        r.OFXFile = caminho;
        // Both a false result and a plat::Erro are accepted for a damaged file; another exception
        // type would fail the test.
        try {
            if (r.Import())
                ++lidos;
        } catch (const plat::Erro&) {
        }
        EXPECT_LE(r.Count(), 2);
    }
    // Guards the loop itself: if every file were refused, the checks above would prove nothing.
    EXPECT_GT(lidos, 0);
}
