// The reader's substring rules on small documents: groups by level and item, start tags with
// attributes or a ":" after the name, element names in any case, the stop tag, conversions by kind,
// attributes, and what a truncated or foreign text gives.
#include <vovLeitor.h>

#include <Abortar.h>
#include <Decimal.h>

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>
#include <gtest/gtest.h>

namespace {

// The tests lean on its repeats: versao is 9.99 on the outer element and 4.00 further in, once in
// single quotes; vProd is written with a point and with a comma; and the only CNPJ under dest sits
// inside enderDest. Changing one of these can make a test pass for the wrong reason.
const QString kNFe = QStringLiteral(
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
    "<nfeProc versao=\"9.99\" xmlns=\"http://www.portalfiscal.inf.br/nfe\">"
    "<NFe><infNFe Id=\"NFe3520\" versao=\"4.00\"><ide><cUF>35</cUF><dhEmi>2020-03-05T14:30:00-03:00</dhEmi></ide>"
    "<emit><CNPJ>12345678000195</CNPJ><xNome>A &amp; B</xNome><enderEmit><xLgr>Rua</xLgr></enderEmit></emit>"
    "<dest><CPF>12345678909</CPF><enderDest><CNPJ>99</CNPJ></enderDest></dest>"
    "<det nItem=\"1\"><prod><vProd>10.50</vProd></prod></det>"
    "<det nItem=\"2\"><prod><vProd>10,50</vProd></prod></det>"
    "<cobr><dup><nDup>001</nDup></dup><dup><nDup>002</nDup></dup></cobr>"
    "</infNFe></NFe><protNFe versao='4.00'><infProt><nProt>135</nProt></infProt></protNFe></nfeProc>");

// QVariant::value gives a default-constructed Decimal, with no error, when the variant holds a
// type it cannot convert, so a wrong type shows up here just as a wrong number.
plat::Decimal Dec(const QVariant& v) { return v.value<plat::Decimal>(); }

}  // namespace

// The steps depend on their order. Level 1 is cut from Arquivo and level 2 from the group kept at
// level 1; each call also puts its result in Grupo, which is where rCampo looks.
TEST(vovLeitor, GruposPorNivelEItem)
{
    TLeitor l;
    l.Arquivo = kNFe;
    const QString inf = l.rExtrai(1, QStringLiteral("infNFe"));
    EXPECT_TRUE(inf.startsWith(QStringLiteral("<infNFe Id=\"NFe3520\" versao=\"4.00\">"))) << inf.toStdString();
    EXPECT_TRUE(inf.endsWith(QStringLiteral("</infNFe>")));
    EXPECT_EQ(l.Grupo, inf);

    EXPECT_EQ(l.rExtrai(2, QStringLiteral("ide")),
              QStringLiteral("<ide><cUF>35</cUF><dhEmi>2020-03-05T14:30:00-03:00</dhEmi></ide>"));
    EXPECT_EQ(l.rCampo(tcInt, QStringLiteral("cUF")).toInt(), 35);
    // The field name is trimmed and compared without case, so " CUF " finds cUF.
    EXPECT_EQ(l.rCampo(tcInt, QStringLiteral(" CUF ")).toInt(), 35);
    // This kind drops the written offset: 14:30:00-03:00 comes back as 14:30 local time, whatever
    // zone the machine is in. DataHoraComFuso is the call that keeps it.
    EXPECT_EQ(l.rCampo(tcDatHor, QStringLiteral("dhEmi")).toDateTime(), QDateTime(QDate(2020, 3, 5), QTime(14, 30)));

    // One item by its whole start tag and its number; the level-1 group is still the source of level 2.
    EXPECT_EQ(l.rExtrai(2, QStringLiteral("det nItem=\"2\""), QStringLiteral("det"), 2),
              QStringLiteral("<det nItem=\"2\"><prod><vProd>10,50</vProd></prod></det>"));
    // A decimal comma is read like a point, so "10,50" equals 10.5.
    EXPECT_EQ(Dec(l.rCampo(tcDe2, QStringLiteral("vProd"))), plat::Decimal::deTexto(u"10.5"));
    // The search never passes the first end tag: the start tag alone does not find a later item.
    EXPECT_EQ(l.rExtrai(2, QStringLiteral("det nItem=\"2\""), QStringLiteral("det")), QString());

    // Items by number: the second, then none.
    EXPECT_EQ(l.rExtrai(2, QStringLiteral("dup"), QString(), 2), QStringLiteral("<dup><nDup>002</nDup></dup>"));
    EXPECT_EQ(l.rExtrai(2, QStringLiteral("dup"), QString(), 3), QString());
    // A failed extraction empties Grupo as well as the result, so a field read at this point would
    // give the default of its kind and not a value left from the second dup.
    EXPECT_EQ(l.Grupo, QString());
    // A group not found leaves its level as it was: level 3 still reads from the second dup.
    EXPECT_EQ(l.rExtrai(3, QStringLiteral("nDup")), QStringLiteral("<nDup>002</nDup>"));

    // Case counts in rExtrai, unlike rCampo.
    EXPECT_EQ(l.rExtrai(1, QStringLiteral("INFNFE")), QString());
}

TEST(vovLeitor, PrefixoDeNamespaceEDoisPontos)
{
    TLeitor l;
    l.Arquivo = QStringLiteral("<soap:Envelope><soap:Body><ret:retConsStatServ versao=\"4.00\"><cStat>107</cStat>"
                               "</ret:retConsStatServ></soap:Body></soap:Envelope>");
    // A start tag whose name is followed by ":" matches, and so does an end tag "</name:".
    EXPECT_EQ(l.rExtrai(1, QStringLiteral("soap")),
              QStringLiteral("<soap:Envelope><soap:Body><ret:retConsStatServ versao=\"4.00\"><cStat>107</cStat>"
                             "</ret:retConsStatServ></soap:"));
    // The group ended at the first "</soap:", which belongs to the Body, so cStat is still inside
    // it and can be read.
    EXPECT_EQ(l.rCampo(tcInt, QStringLiteral("cstat")).toInt(), 107);
}

// Grupo is set by hand here: rCampo works on whatever text it holds, with no rExtrai call before
// it.
TEST(vovLeitor, CamposPorTipo)
{
    TLeitor l;
    l.Grupo = QStringLiteral(
        "<g><xNome>A &amp; B</xNome><xObs><![CDATA[1 < 2 & 3]]></xObs><qrCode xmlns=\"urn:x\">ABC</qrCode>"
        "<n>-5</n><m>1.234</m><z>abc</z><v1>10.50</v1><v2>10,50</v2><v3>1.234,56</v3><v4> 7 </v4>"
        "<d>2021-12-31</d><dv>31/12/2021</dv><dc>20211231</dc><h>08:09:10</h><hc>080910</hc>"
        "<dhc>20211231235958</dhc><dhb>05/03/202014:30:15</dhb><vazio></vazio><b>S</b></g>");
    EXPECT_EQ(l.rCampo(tcStr, QStringLiteral("xNome")).toString(), QStringLiteral("A & B"));
    // tcStr decodes the entity, while tcEsp hands back the text as it stands in the document.
    EXPECT_EQ(l.rCampo(tcEsp, QStringLiteral("xNome")).toString(), QStringLiteral("A &amp; B"));
    // The CDATA wrapper is removed and the bare "<" and "&" inside it survive.
    EXPECT_EQ(l.rCampo(tcStr, QStringLiteral("xObs")).toString(), QStringLiteral("1 < 2 & 3"));
    EXPECT_EQ(l.rCampo(tcStr, QStringLiteral("qrCode")).toString(), QStringLiteral("ABC"));

    // The integer kind keeps the digits and drops the rest: "-5" loses its sign and gives 5,
    // "1.234" gives 1234, and " 7 " gives 7. Text without digits, an empty element and a missing
    // one all give 0.
    const struct {
        const char* tag;
        int valor;
    } inteiros[] = {{"n", 5}, {"m", 1234}, {"z", 0}, {"vazio", 0}, {"ausente", 0}, {"v4", 7}};
    for (const auto& c : inteiros)
        EXPECT_EQ(l.rCampo(tcInt, QString::fromLatin1(c.tag)).toInt(), c.valor) << c.tag;

    // Unlike the integer kind, the decimal kinds keep the sign, so "-5" stays -5. A text with both
    // a thousands point and a comma, "1.234,56", gives 0 with no error, as "abc" does.
    const struct {
        const char* tag;
        TvovTipoCampo tipo;
        const char16_t* valor;
    } decimais[] = {
        {"v1", tcDe2, u"10.5"}, {"v2", tcDe2, u"10.5"}, {"v3", tcDe2, u"0"}, {"vazio", tcDe4, u"0"},
        {"ausente", tcDe10, u"0"}, {"z", tcDe3, u"0"}, {"n", tcDe6, u"-5"},
    };
    for (const auto& c : decimais)
        EXPECT_EQ(Dec(l.rCampo(c.tipo, QString::fromLatin1(c.tag))), plat::Decimal::deTexto(c.valor)) << c.tag;

    // The date kinds return a date-time at midnight. Each has its own layout here: year-month-day
    // with dashes, day/month/year with slashes, and eight digits in a row.
    EXPECT_EQ(l.rCampo(tcDat, QStringLiteral("d")).toDateTime(), QDateTime(QDate(2021, 12, 31), QTime(0, 0)));
    EXPECT_EQ(l.rCampo(tcDatVcto, QStringLiteral("dv")).toDateTime(), QDateTime(QDate(2021, 12, 31), QTime(0, 0)));
    EXPECT_EQ(l.rCampo(tcDatCFe, QStringLiteral("dc")).toDateTime(), QDateTime(QDate(2021, 12, 31), QTime(0, 0)));
    EXPECT_EQ(l.rCampo(tcHor, QStringLiteral("h")).toTime(), QTime(8, 9, 10));
    EXPECT_EQ(l.rCampo(tcHorCFe, QStringLiteral("hc")).toTime(), QTime(8, 9, 10));
    EXPECT_EQ(l.rCampo(tcDatHorCFe, QStringLiteral("dhc")).toDateTime(), QDateTime(QDate(2021, 12, 31), QTime(23, 59, 58)));
    // The same kind that reads the ISO form also takes a day-first date with the time joined to
    // the year: "05/03/202014:30:15" splits into 05/03/2020 and 14:30:15.
    EXPECT_EQ(l.rCampo(tcDatHor, QStringLiteral("dhb")).toDateTime(), QDateTime(QDate(2020, 3, 5), QTime(14, 30, 15)));
    // An empty or absent date is no date, not an error.
    for (TvovTipoCampo tipo : {tcDat, tcDatHor, tcDatCFe, tcDatVcto, tcDatHorCFe}) {
        // Callers have to test isValid(), since an empty element and a missing one both come back
        // as an invalid date-time.
        EXPECT_FALSE(l.rCampo(tipo, QStringLiteral("vazio")).toDateTime().isValid()) << tipo;
        EXPECT_FALSE(l.rCampo(tipo, QStringLiteral("ausente")).toDateTime().isValid()) << tipo;
    }
    EXPECT_FALSE(l.rCampo(tcHor, QStringLiteral("ausente")).toTime().isValid());
    // QString compares null and empty as equal, so this check does not tell which of the two comes
    // back.
    EXPECT_EQ(l.rCampo(tcStr, QStringLiteral("ausente")).toString(), QString());
}

// The date-time that keeps the offset written after the seconds: the moment of the document, in
// that offset. Without one (or with what is no offset) the local time of the date-time kind.
TEST(vovLeitor, DataHoraComFuso)
{
    // One date and time serve for all rows, because the clock reading must not shift: the offset
    // changes the moment, not the hour shown.
    const QDate dia(2024, 3, 5);
    const QTime hora(8, 7, 9);
    // The value 1 can mark local time because the real offsets in the table are whole minutes, and
    // 0 is already taken by "+00:00". "Z", "-15:00" and an offset with seconds all count as no
    // offset.
    const struct {
        const char* texto;
        int fuso;  // 1: local time
    } casos[] = {
        {"2024-03-05T08:07:09-04:00", -4 * 3600}, {"2024-03-05T08:07:09-02:00", -2 * 3600},
        {"2024-03-05T08:07:09+00:00", 0},         {"2024-03-05T08:07:09+05:30", 5 * 3600 + 30 * 60},
        {"2024-03-05T08:07:09", 1},               {"2024-03-05T08:07:09Z", 1},
        {"2024-03-05T08:07:09-15:00", 1},         {"2024-03-05T08:07:09-04:00:00", 1},
    };
    for (const auto& c : casos) {
        const QDateTime lido = TLeitor::DataHoraComFuso(QString::fromLatin1(c.texto));
        EXPECT_EQ(lido.date(), dia) << c.texto;
        EXPECT_EQ(lido.time(), hora) << c.texto;
        if (c.fuso == 1) {
            EXPECT_EQ(lido.timeSpec(), Qt::LocalTime) << c.texto;
        } else {
            EXPECT_EQ(lido.offsetFromUtc(), c.fuso) << c.texto;
            // The offset is subtracted to reach UTC: 08:07:09 at -04:00 is 12:07:09 UTC, which is
            // why -(-14400) seconds are added.
            EXPECT_EQ(lido.toUTC(), QDateTime(dia, hora, Qt::UTC).addSecs(-c.fuso)) << c.texto;
        }
    }
    EXPECT_FALSE(TLeitor::DataHoraComFuso(QString()).isValid());
    // Empty text gives an invalid date-time, but text that is present and unreadable throws.
    EXPECT_THROW(TLeitor::DataHoraComFuso(QStringLiteral("2024-0X-05T08:07:09-04:00")), plat::Erro);
}

TEST(vovLeitor, ErrosDeConteudo)
{
    TLeitor l;
    l.Grupo = QStringLiteral("<g><b>S</b><d>2021-13-01</d><dx>20xx-01-01</dx><dh>2021-01-01T25:00:00</dh></g>");
    // The first two rows fail though the tag holds "S", and tcNumStr fails though its tag is
    // missing, so its message ends in a blank where the value would be. The message shows the tag
    // name in capitals. In the date rows the month is 13, the year has letters and the hour is 25.
    const struct {
        TvovTipoCampo tipo;
        const char* tag;
        const char* mensagem;  // nullptr: any message
    } casos[] = {
        {tcBoolStr, "b", "Tag <B> com conteúdo inválido. S"},
        {tcStrOrig, "b", "Tag <B> com conteúdo inválido. S"},
        {tcNumStr, "ausente", "Tag <AUSENTE> com conteúdo inválido. "},
        {tcDat, "d", nullptr},
        {tcDat, "dx", nullptr},
        {tcDatHor, "dh", nullptr},
    };
    for (const auto& c : casos) {
        try {
            l.rCampo(c.tipo, QString::fromLatin1(c.tag));
            // Reached when rCampo returns normally. ADD_FAILURE records it and lets the remaining
            // rows run.
            ADD_FAILURE() << c.tag;
        } catch (const plat::Erro& e) {
            if (c.mensagem) {
                EXPECT_EQ(e.mensagem(), QString::fromUtf8(c.mensagem));
            }
        }
    }
}

TEST(vovLeitor, TagDeParadaECNPJCPF)
{
    TLeitor l;
    l.Arquivo = kNFe;
    // Level 1 is cut from Arquivo each time, so taking emit first does not keep dest from being
    // found later.
    l.rExtrai(1, QStringLiteral("emit"));
    EXPECT_EQ(l.rCampo(tcStr, QStringLiteral("CNPJ"), QStringLiteral("enderEmit")).toString(), QStringLiteral("12345678000195"));
    // xLgr lies inside enderEmit, past the stop tag, so it counts as absent; the CNPJ above comes
    // before that tag and is found.
    EXPECT_EQ(l.rCampo(tcStr, QStringLiteral("xLgr"), QStringLiteral("enderEmit")).toString(), QString());
    // A stop tag that is not in the group does not limit.
    EXPECT_EQ(l.rCampo(tcStr, QStringLiteral("xLgr"), QStringLiteral("enderDest")).toString(), QStringLiteral("Rua"));
    EXPECT_EQ(l.rCampoCNPJCPF(), QStringLiteral("12345678000195"));

    // The recipient's own CNPJ lies after the stop tag: only the CPF is read.
    l.rExtrai(1, QStringLiteral("dest"));
    EXPECT_EQ(l.rCampo(tcStr, QStringLiteral("CNPJ"), QStringLiteral("enderDest")).toString(), QString());
    // With the stop tag the CNPJ search finds nothing, and the method falls back to the CPF.
    // Without the limit, the 99 inside enderDest would be in reach.
    EXPECT_EQ(l.rCampoCNPJCPF(QStringLiteral("enderDest")), QStringLiteral("12345678909"));
    l.Grupo = QStringLiteral("<dest><CPF>12345678909</CPF></dest>");
    // An empty stop tag sets no limit.
    EXPECT_EQ(l.rCampoCNPJCPF(QString()), QStringLiteral("12345678909"));
}

TEST(vovLeitor, Atributos)
{
    TLeitor l;
    l.Grupo = kNFe;
    // The named tag's attribute wins over the outer element's, which comes first.
    EXPECT_EQ(l.rAtributo(QStringLiteral("versao="), QStringLiteral("infNFe")), QStringLiteral("4.00"));
    // With no tag named, the first match in the text counts, here the one on nfeProc. The name may
    // be given with or without its "=".
    EXPECT_EQ(l.rAtributo(QStringLiteral("versao")), QStringLiteral("9.99"));
    EXPECT_EQ(l.rAtributo(QStringLiteral("versao"), QStringLiteral("protNFe")), QStringLiteral("4.00"));
    EXPECT_EQ(l.rAtributo(QStringLiteral("Id")), QStringLiteral("NFe3520"));
    // The tag may be given as a whole start tag, which picks the second det and not the first.
    EXPECT_EQ(l.rAtributo(QStringLiteral("nItem"), QStringLiteral("det nItem=\"2\"")), QStringLiteral("2"));
    EXPECT_EQ(l.rAtributo(QStringLiteral("ausente")), QString());
    EXPECT_EQ(l.rAtributo(QString()), QString());

    // Either quote character works, blanks around "=" are allowed, and entities are decoded. An
    // empty attribute compares equal to a missing one.
    l.Grupo = QStringLiteral("<a x='1' y=\"2\" t=\"a &amp; b\" v=\"\" w = \"9\">");
    EXPECT_EQ(l.rAtributo(QStringLiteral("x")), QStringLiteral("1"));
    EXPECT_EQ(l.rAtributo(QStringLiteral("y")), QStringLiteral("2"));
    EXPECT_EQ(l.rAtributo(QStringLiteral("t")), QStringLiteral("a & b"));
    EXPECT_EQ(l.rAtributo(QStringLiteral("v")), QString());
    EXPECT_EQ(l.rAtributo(QStringLiteral("w")), QStringLiteral("9"));
}

TEST(vovLeitor, TextoTruncadoOuEstranho)
{
    TLeitor l;
    // Cut inside the group: up to the end of the text, no end tag.
    l.Arquivo = QStringLiteral("<NFe><infNFe versao=\"4.00\"><ide><cUF>35</cU");
    EXPECT_EQ(l.rExtrai(1, QStringLiteral("infNFe")), QString());
    EXPECT_EQ(l.rExtrai(1, QStringLiteral("ide")), QString());
    // The text does contain "<cUF>35", but both extractions failed and left Grupo empty, so the
    // field gives 0.
    EXPECT_EQ(l.rCampo(tcInt, QStringLiteral("cUF")).toInt(), 0);
    EXPECT_EQ(l.rAtributo(QStringLiteral("versao")), QString());

    for (const QString& estranho : {QString(), QStringLiteral("not xml at all"), QStringLiteral("{\"a\":1}"),
                                    QStringLiteral("</infNFe></infNFe><"), QStringLiteral("<<<>>>")}) {
        // The same reader goes through all the texts. The failed rExtrai below is what makes Grupo
        // empty for the field and attribute reads after it.
        l.Arquivo = estranho;
        EXPECT_EQ(l.rExtrai(1, QStringLiteral("infNFe")), QString());
        EXPECT_EQ(l.rCampo(tcStr, QStringLiteral("cUF")).toString(), QString());
        EXPECT_EQ(l.rCampo(tcInt, QStringLiteral("cUF")).toInt(), 0);
        EXPECT_FALSE(l.rCampo(tcDatHor, QStringLiteral("dhEmi")).toDateTime().isValid());
        EXPECT_EQ(Dec(l.rCampo(tcDe2, QStringLiteral("vNF"))), plat::Decimal(0));
        EXPECT_EQ(l.rCampoCNPJCPF(), QString());
        EXPECT_EQ(l.rAtributo(QStringLiteral("Id"), QStringLiteral("infNFe")), QString());
    }
}

TEST(vovLeitor, NiveisForaDaLista)
{
    TLeitor l;
    l.Arquivo = QStringLiteral("<a><b>1</b></a>");
    EXPECT_THROW(l.rExtrai(0, QStringLiteral("a")), plat::Erro);
    EXPECT_THROW(l.rExtrai(-1, QStringLiteral("a")), plat::Erro);
    EXPECT_THROW(l.rExtrai(12, QStringLiteral("a")), plat::Erro);
    // Level 11 fails only when there is a group to keep there.
    for (int n = 1; n <= 10; ++n)
        EXPECT_EQ(l.rExtrai(n, QStringLiteral("a")), QStringLiteral("<a><b>1</b></a>")) << n;
    // The loop above must run first: level 11 reads from the group kept at level 10, and it throws
    // because it finds <a> there. The next call finds nothing to keep and returns empty.
    EXPECT_THROW(l.rExtrai(11, QStringLiteral("a")), plat::Erro);
    EXPECT_EQ(l.rExtrai(11, QStringLiteral("x")), QString());
}

TEST(vovLeitor, PosLast)
{
    // The position counts from 1, with 0 for no match, and overlapping matches count: the last
    // "aa" in "aaa" starts at 2. An empty search text also gives 0.
    EXPECT_EQ(TLeitor::PosLast(QStringLiteral("aa"), QStringLiteral("aaa")), 2);
    EXPECT_EQ(TLeitor::PosLast(QStringLiteral(">"), QStringLiteral("<a><b>")), 6);
    EXPECT_EQ(TLeitor::PosLast(QStringLiteral("x"), QStringLiteral("abc")), 0);
    EXPECT_EQ(TLeitor::PosLast(QString(), QStringLiteral("abc")), 0);
}

TEST(vovLeitor, CarregarArquivo)
{
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    // Loading also evens out the line ends: a lone CR or LF becomes CRLF and a last line without
    // an end gets one, while an empty file stays empty. In ansi.xml the byte 0xE3 is not followed
    // by a continuation byte, so the text is not UTF-8 and 0x80 reads as the euro sign.
    const struct {
        const char* nome;
        QByteArray dados;
        const char* esperado;
    } casos[] = {
        {"utf8.xml", QByteArray("<a>S\xC3\xA3o</a>\n<b/>"), "<a>São</a>\r\n<b/>\r\n"},
        {"bom.xml", QByteArray("\xEF\xBB\xBF<a>S\xC3\xA3o</a>\r\n"), "<a>São</a>\r\n"},
        {"ansi.xml", QByteArray("<a>S\xE3o \x80</a>\r<b/>"), "<a>São €</a>\r\n<b/>\r\n"},
        // The declared encoding, though these bytes would be UTF-8 too.
        {"latin1.xml", QByteArray("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>S\xC3\xA3o</a>"),
         "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>SÃ£o</a>\r\n"},
        {"vazio.xml", QByteArray(), ""},
    };
    for (const auto& c : casos) {
        const QString caminho = pasta.filePath(QString::fromLatin1(c.nome));
        QFile f(caminho);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.dados);
        // Closing flushes the buffered bytes; without it the reader could open a file that is
        // still empty.
        f.close();
        TLeitor l;
        EXPECT_TRUE(l.CarregarArquivo(caminho));
        EXPECT_EQ(l.Arquivo, QString::fromUtf8(c.esperado)) << c.nome;
    }
    TLeitor l;
    // A missing file throws here and does not return false.
    EXPECT_THROW(l.CarregarArquivo(pasta.filePath(QStringLiteral("nao-existe.xml"))), plat::Erro);

    QString texto = QStringLiteral("<a>1</a>");
    QTextStream fluxo(&texto);
    // Moves the stream to its end, so the load below has to go back to the start to get the whole
    // text. Unlike a file, the stream's text gets no CRLF added.
    fluxo.readAll();
    EXPECT_TRUE(l.CarregarArquivo(fluxo));
    EXPECT_EQ(l.Arquivo, texto);
}
