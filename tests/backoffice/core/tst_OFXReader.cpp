// The statement reader on files the test writes: the SGML and XML forms, tags one a line or several on
// a line, CDATA, the kinds, dates, balances, transactions missing their amount or date, encodings,
// broken files and a fuzz pass over truncations and flipped bytes.
#include "OFXReader.h"

#include <Abortar.h>

#include <gtest/gtest.h>

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

namespace {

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

// The statement with the line breaks taken out of each transaction block: a transaction a line.
QByteArray MovimentoPorLinha(QByteArray texto)
{
    // Shortening a block moves the ones after it, so each pass searches the changed text again
    // from i + 1, past the tag just handled. Every <STMTTRN> must have its closing tag.
    for (qsizetype i = texto.indexOf("<STMTTRN>"); i >= 0; i = texto.indexOf("<STMTTRN>", i + 1)) {
        const qsizetype fim = texto.indexOf("</STMTTRN>", i);
        // The copy stops before </STMTTRN>, so the break in front of that tag goes too, while the
        // one after it stays and separates the transactions.
        QByteArray bloco = texto.mid(i, fim - i);
        bloco.replace("\r", "").replace("\n", "");
        texto.replace(i, fim - i, bloco);
    }
    return texto;
}

// The body from "<OFX>" on in one line; `entre` goes where a line break stood before an opening tag.
QByteArray CorpoNumaLinha(const QByteArray& texto, const QByteArray& entre = {})
{
    const qsizetype ofx = texto.indexOf("<OFX>");
    QByteArray corpo = texto.mid(ofx);
    // The order matters. With "\r" gone, "\n</" matches in the CRLF text as well, and closing tags
    // are joined with nothing between. Only then do the remaining breaks become `entre`; done
    // earlier, " \t" would land before </STMTTRN> and count as part of the memo, since blanks
    // before a closing tag are kept.
    corpo.replace("\r", "").replace("\n</", "</").replace("\n", entre);
    return texto.left(ofx) + corpo;
}

// Flattens the list to text, fields split by "|" and items by ";", so one comparison covers count,
// order and content. An invalid date prints as nothing: an item with only amount and memo gives
// "||-5.00|||TARIFA".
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
    // Writes the bytes untouched and returns the path to put in OFXFile. The file is closed when f
    // goes out of scope, so the content is on disk before Import opens it. Reusing a name
    // overwrites the earlier file.
    QString arquivo(const QByteArray& conteudo, const QString& nome = QStringLiteral("extrato.ofx"))
    {
        const QString caminho = m_pasta.filePath(nome);
        QFile f(caminho);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(conteudo);
        return caminho;
    }

    // Removed with its files when the fixture is destroyed, so tests share nothing on disk.
    QTemporaryDir m_pasta;
};

}  // namespace

TEST_F(OFXReader, SGMLEXMLDaoOsMesmosItens)
{
    // The first posting date carries a time and a zone, "20261210120000[-3:BRT]", and still gives
    // plain 2026-12-10.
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

// Banks write the tags of a transaction, or the whole body, on one line, closed or not.
TEST_F(OFXReader, EtiquetasEmQualquerLugarDaLinha)
{
    // The same string as for the untouched texts: layout must not change a single field.
    const QString esperado = QStringLiteral("D|2026-12-10|-150.00|A1|000123|PAGTO BOLETO;C|2026-12-11|200.00|A2|000124|PIX RECEBIDO");
    const struct {
        const char* nome;
        QByteArray texto;
    } casos[] = {
        {"SGML, um movimento por linha", MovimentoPorLinha(kSGML)},
        {"SGML, corpo numa linha", CorpoNumaLinha(kSGML)},
        {"SGML, corpo numa linha com brancos entre as etiquetas", CorpoNumaLinha(kSGML, " \t")},
        {"XML, um movimento por linha", MovimentoPorLinha(kXML)},
        {"XML, corpo numa linha", CorpoNumaLinha(kXML)},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        TOFXReader r;
        r.OFXFile = arquivo(c.texto);
        EXPECT_TRUE(r.Import());
        EXPECT_EQ(itens(r), esperado);
        EXPECT_EQ(QStringList({r.BankID, r.BranchID, r.AccountID, r.AccountType, r.FinalBalance}).join(QLatin1Char('|')),
                  QStringLiteral("0341|1234|56789-0|CHECKING|950.00"));
        EXPECT_FALSE(r.Incompleto);
    }
}

TEST_F(OFXReader, ValorDaEtiqueta)
{
    // Each memo goes into an otherwise complete transaction. A "<" that opens no known tag stays
    // in the value, while a real tag such as <FITID> ends it. A closed CDATA may span lines and
    // hide tags, but one never closed ends with its line, so "SEM FIM" does not swallow the
    // </STMTTRN> below it.
    const struct {
        const char* memo;
        const char* esperado;
    } casos[] = {
        {"<MEMO>PIX RECEBIDO</MEMO>", "PIX RECEBIDO"},
        // Blanks before the line's end go; before a closing tag they stay, as the bank wrote them.
        {"<MEMO>PIX RECEBIDO   ", "PIX RECEBIDO"},
        {"<MEMO> PIX </MEMO>", " PIX "},
        {"<MEMO>A < B, 5<6", "A < B, 5<6"},
        {"<MEMO>PAGTO <ANTECIPADO", "PAGTO <ANTECIPADO"},
        {"<MEMO><![CDATA[PIX & <TED> ]]></MEMO>", "PIX & <TED> "},
        {"<MEMO><![CDATA[TARIFA]]>", "TARIFA"},
        {"<MEMO>DOC <![CDATA[<123>]]> OK</MEMO>", "DOC <123> OK"},
        {"<MEMO><![CDATA[SEM FIM", "SEM FIM"},
        {"<MEMO>PIX</MEMO><![CDATA[<MEMO>OUTRO]]>", "PIX"},
        {"<MEMO><![CDATA[DUAS\nLINHAS]]></MEMO>", "DUAS\nLINHAS"},
        {"<memo>minusculas<FITID>X9", "minusculas"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.memo);
        TOFXReader r;
        // The amount and date are there because Import throws on a finished transaction lacking
        // either.
        r.OFXFile = arquivo(QByteArrayLiteral("<OFX>\n<STMTTRN>\n<TRNAMT>1.00\n<DTPOSTED>20260102\n") + c.memo
                            + "\n</STMTTRN>\n</OFX>\n");
        EXPECT_TRUE(r.Import());
        ASSERT_EQ(r.Count(), 1);
        EXPECT_EQ(r.Get(0).Description, QString::fromUtf8(c.esperado));
    }
}

// A transaction without its amount or its posting date cannot be reconciled: the import stops naming
// the file and the line where the transaction starts, and lists nothing of the file.
TEST_F(OFXReader, MovimentoSemValorOuDataParaAImportacao)
{
    const struct {
        const char* nome;
        QByteArray texto;
        int linha;
        const char* falta;
    } casos[] = {
        {"sem valor, uma etiqueta por linha", QByteArray(kSGML).replace("<TRNAMT>200.00\r\n", ""), 35,
         "sem valor (<TRNAMT>)"},
        {"valor vazio", QByteArray(kXML).replace("<TRNAMT>-150.00</TRNAMT>", "<TRNAMT></TRNAMT>"), 14,
         "sem valor (<TRNAMT>)"},
        {"sem data, corpo numa linha", CorpoNumaLinha(QByteArray(kSGML).replace("<DTPOSTED>20261211\r\n", "")), 7,
         "sem data (<DTPOSTED>)"},
        {"sem os dois, depois de um CDATA de duas linhas",
         QByteArrayLiteral("<OFX>\n<STMTTRN><TRNAMT>1.00<DTPOSTED>20260102<MEMO><![CDATA[A\nB]]></STMTTRN>\n"
                           "<STMTTRN><MEMO>SO O MEMO</STMTTRN>\n</OFX>\n"),
         4, "sem valor (<TRNAMT>) e sem data (<DTPOSTED>)"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        TOFXReader r;
        // A good import first fills the reader with two items, so the count of 0 at the end proves
        // that the failed import also cleared what an earlier one had left.
        r.OFXFile = arquivo(QByteArray(kSGML), QStringLiteral("anterior.ofx"));
        ASSERT_TRUE(r.Import());
        r.OFXFile = arquivo(c.texto);
        try {
            r.Import();
            // Without this, an import that returned normally would pass unnoticed.
            ADD_FAILURE() << "sem erro";
        } catch (const plat::Erro& e) {
            EXPECT_EQ(e.mensagem(), QStringLiteral("Movimento %1 na linha %2 do arquivo %3")
                                        .arg(QString::fromLatin1(c.falta))
                                        .arg(c.linha)
                                        .arg(r.OFXFile));
        }
        // Zero even where the faulty transaction is the second and the first was complete.
        EXPECT_EQ(r.Count(), 0);
    }
}

TEST_F(OFXReader, TiposDatasEArquivosRuins)
{
    // The value is matched with its case, so "credit" is OTHER, while the tag name is not: the
    // file below writes <trntype> in lower case.
    const struct {
        const char* tipo;
        const char* esperado;
    } tipos[] = {{"0", "C"}, {"CREDIT", "C"}, {"1", "D"}, {"DEBIT", "D"}, {"credit", "OTHER"}, {"PAYMENT", "OTHER"}};
    for (const auto& t : tipos) {
        TOFXReader r;
        r.OFXFile = arquivo(QByteArrayLiteral("<OFX>\n<STMTTRN>\n<trntype>") + t.tipo
                            + "\n<DTPOSTED>20260102\n<TRNAMT>1.00\n</STMTTRN>\n");
        EXPECT_TRUE(r.Import());
        ASSERT_EQ(r.Count(), 1);
        EXPECT_EQ(r.Get(0).MovType, QString::fromLatin1(t.esperado)) << t.tipo;
        EXPECT_EQ(r.Get(0).MovDate, QDate(2026, 1, 2));
    }
    // This one reader serves the rest of the test, so each import also starts from what the
    // previous one left.
    TOFXReader r;
    r.OFXFile = m_pasta.filePath(QStringLiteral("nao_existe.ofx"));
    try {
        r.Import();
        ADD_FAILURE() << "sem erro";
    } catch (const plat::Erro& e) {
        // A missing file throws, unlike content that is not a statement, for which Import returns
        // false.
        EXPECT_EQ(e.mensagem(), QStringLiteral("File not found!"));
    }
    // With neither <OFX> nor <OFC> the file is refused before its transaction counts, so the
    // missing date raises no error.
    r.OFXFile = arquivo(QByteArrayLiteral("<STMTTRN>\n<TRNAMT>1.00\n</STMTTRN>\n"));
    EXPECT_FALSE(r.Import());
    EXPECT_EQ(r.Count(), 0);
    // A block cut at the end of the file keeps its item and says so.
    r.OFXFile = arquivo(QByteArrayLiteral("<OFC>\n<STMTTRN>\n<TRNAMT>-5.00\n<MEMO>TARIFA"));
    // The cut block has no date either, but the check for missing fields does not stop a block
    // that never reached </STMTTRN>.
    EXPECT_TRUE(r.Import());
    EXPECT_TRUE(r.Incompleto);
    EXPECT_EQ(itens(r), QStringLiteral("||-5.00|||TARIFA"));
    // An invalid date stops the import naming the line; the earlier items stay.
    r.OFXFile = arquivo(QByteArrayLiteral("<OFX>\n<STMTTRN>\n<DTPOSTED>20261201\n<TRNAMT>1.00</STMTTRN>\n<STMTTRN>\n"
                                          "<DTPOSTED>20261341\n</STMTTRN>\n<STMTTRN>\n<DTPOSTED>\n</STMTTRN>\n"));
    try {
        r.Import();
        ADD_FAILURE() << "sem erro";
    } catch (const plat::Erro& e) {
        EXPECT_EQ(e.mensagem(), QStringLiteral("Data de movimento inválida na linha 6: \"20261341\""));
    }
    // Two, not one: the block with month 13 already has its item in the list when its date fails.
    // The third block is never reached. A missing amount or date, by contrast, empties the list.
    EXPECT_EQ(r.Count(), 2);
    EXPECT_EQ(r.Get(0).MovDate, QDate(2026, 12, 1));
    // A second import replaces the first's items.
    r.OFXFile = arquivo(QByteArray(kSGML));
    EXPECT_TRUE(r.Import());
    // Still two; appending to the earlier items would give four.
    EXPECT_EQ(r.Count(), 2);
}

TEST_F(OFXReader, CodificacoesETamanho)
{
    // Every letter here exists in Latin-1, so the same memo can be written in all four encodings
    // below.
    const QString memo = QStringLiteral("DEPÓSITO ÇÃO");
    const QByteArray corpo =
        QByteArrayLiteral("<OFX>\r\n<STMTTRN>\r\n<DTPOSTED>20260102\r\n<TRNAMT>1.00\r\n<MEMO>%1\r\n</STMTTRN>\r\n");
    const auto com = [&](const QByteArray& memoBytes) {
        QByteArray b = corpo;
        // Works on the copy b, leaving the "%1" in corpo for the next call.
        return b.replace("%1", memoBytes);
    };
    QByteArray utf16le("\xFF\xFE", 2);
    const QString texto = QString::fromLatin1(corpo).replace(QStringLiteral("%1"), memo);
    // utf16() gives the units in the machine's own byte order, which on a little-endian one agrees
    // with the FF FE mark.
    utf16le += QByteArray(reinterpret_cast<const char*>(texto.utf16()), texto.size() * 2);
    QByteArray utf16be("\xFE\xFF", 2);
    for (QChar c : texto) {
        // High byte first, as the FE FF mark announces: "Ó", U+00D3, becomes 00 D3.
        utf16be += char(c.unicode() >> 8);
        utf16be += char(c.unicode() & 0xFF);
    }
    // The last file has no mark. Its "Ó" is the byte D3 followed by "S", which is not valid UTF-8,
    // so the reader has to take the text as single-byte.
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
    // A valid statement padded with 40 MiB of blanks: only its size can be the reason for the
    // refusal, which is a false return and not an exception.
    r.OFXFile = arquivo(QByteArray(kSGML) + QByteArray(40 * 1024 * 1024, ' '), QStringLiteral("grande.ofx"));
    EXPECT_FALSE(r.Import());
    EXPECT_EQ(r.Count(), 0);
}

TEST_F(OFXReader, TruncamentosEBytesTrocadosNaoQuebram)
{
    const QByteArray base(kSGML);
    // The fixed seed repeats the same 400 inputs on every run, so a failure can be reproduced.
    QRandomGenerator gerador(70);
    const QString caminho = m_pasta.filePath(QStringLiteral("fuzz.ofx"));
    int lidos = 0;
    for (int i = 0; i < 400; ++i) {
        // The first 200 rounds cut the text at a random length; bounded() excludes its limit, so
        // the + 1 lets the whole text come up as well as the empty one. The other 200 keep the
        // length and overwrite eight random positions.
        QByteArray b = i < 200 ? base.left(int(gerador.bounded(base.size() + 1))) : base;
        if (i >= 200)
            for (int k = 0; k < 8; ++k)
                b[int(gerador.bounded(b.size()))] = char(gerador.bounded(256));
        QFile f(caminho);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(b);
        // Closed explicitly because f is still in scope when Import reads the file.
        f.close();
        TOFXReader r;
        r.OFXFile = caminho;
        // Either result of Import and a plat::Erro are accepted; any other exception fails the
        // test.
        try {
            if (r.Import())
                ++lidos;
        } catch (const plat::Erro&) {
        }
        // Checked after an error too: the base has two transactions, and damage must not make more
        // of them.
        EXPECT_LE(r.Count(), 2);
    }
    // Guards the loop itself: if every round were refused, the limit above would prove nothing.
    EXPECT_GT(lidos, 0);
}
