// The XML writer base: kinds, sizes and occurrences with their alerts, text options, groups and the
// alert path, indentation, validation only, and the TXT side on a hand-made layout. The output is
// read back with libxml2.
#include <vovGerador.h>

#include <Abortar.h>
#include <DecimalTeste.h>

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/xpath.h>

#include <functional>
#include <limits>
#include <memory>
#include <vector>

using testsupport::D;

namespace {

// A parsed document and the text of what an XPath expression selects.
class Xml {
public:
    // Text that is not well formed leaves m_doc null, which valido() reports. The options keep
    // libxml2 from printing its errors and warnings and from fetching anything over the network.
    explicit Xml(const QString& texto)
    {
        const QByteArray b = texto.toUtf8();
        m_doc = xmlReadMemory(b.constData(), int(b.size()), nullptr, "UTF-8", XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    }
    ~Xml() { xmlFreeDoc(m_doc); }
    // The object owns the parsed tree, and a copy would free it a second time.
    Xml(const Xml&) = delete;
    Xml& operator=(const Xml&) = delete;

    bool valido() const { return m_doc != nullptr; }

    // The number of nodes and the text of the first, or -1 when the document did not parse.
    int conta(const char* caminho) const { return selecionar(caminho, nullptr); }
    // Gives an empty text both when nothing is selected and when the document did not parse, so
    // the tests assert valido() first.
    QString texto(const char* caminho) const
    {
        QString t;
        selecionar(caminho, &t);
        return t;
    }

private:
    // Shared by conta and texto; a null second argument asks for the count alone. The result is -1
    // without a document and 0 for an expression that fails or selects no nodes, and the caller's
    // text is then left as it was.
    int selecionar(const char* caminho, QString* texto) const
    {
        if (!m_doc)
            return -1;
        std::unique_ptr<xmlXPathContext, decltype(&xmlXPathFreeContext)> ctx(xmlXPathNewContext(m_doc), xmlXPathFreeContext);
        std::unique_ptr<xmlXPathObject, decltype(&xmlXPathFreeObject)> r(
            xmlXPathEvalExpression(reinterpret_cast<const xmlChar*>(caminho), ctx.get()), xmlXPathFreeObject);
        if (!r || !r->nodesetval)
            return 0;
        const int n = r->nodesetval->nodeNr;
        if (texto && n > 0) {
            // The content comes with entities resolved, for attributes as well as elements, in a
            // new buffer that the caller must release with xmlFree.
            xmlChar* c = xmlNodeGetContent(r->nodesetval->nodeTab[0]);
            *texto = QString::fromUtf8(reinterpret_cast<const char*>(c));
            xmlFree(c);
        }
        return n;
    }

    xmlDocPtr m_doc = nullptr;
};

QVariant Dec(const char* t) { return QVariant::fromValue(D(t)); }

// Month, day, hour, minute and second have one digit, so that a format that forgets the leading
// zero shows up.
const QDate kData(2024, 3, 5);
const QDateTime kDataHora(kData, QTime(8, 7, 9));

}  // namespace

// One field at a time, tag "v": what is written and the one alert raised (template "%MSG%").
TEST(vovGerador, TiposTamanhosEOcorrencias)
{
    const struct {
        // The kind decides both the format and what counts as empty. With 0 occurrences an int 0,
        // a decimal 0, midnight and the date 1899-12-30 write no element, while tcBoolStr still
        // writes "false".
        TvovTipoCampo tipo;
        // A value short of the minimum is padded with zeros in tcInt, tcDe2 and tcNumStr but
        // reported in tcStr; one over the maximum is reported and still written whole. Decimals
        // count digits without the point: 99999999999.99 has 13 and fits 13, 999999999999.99 has
        // 14 and raises the alert. With a minimum of 5, 1.5 becomes 001.50.
        int min, max, ocorrencias;
        // The type held matters: tcInt takes 7 but refuses 2.5 and "12x", while the decimal kinds
        // take 12 and 2.5. A refused number counts as zero, so it writes 0 when required and
        // nothing when optional, with the alert raised in both cases.
        QVariant valor;
        // Ties are rounded away from zero: 1.1150 gives 1.12, -1.115 gives -1.12, and 1.114999
        // stays at 1.11.
        const char* xml;
        // For text the brackets quote the value as it came in: " A " is written as "A", fails the
        // minimum of 2 with its single character, and is quoted with its blanks. An empty required
        // text raises an alert when the minimum is 1 but not when it is 0.
        const char* alerta;
    } casos[] = {
        {tcStr, 0, 60, 0, QString(), "", ""},
        {tcStr, 1, 60, 0, QStringLiteral("   "), "", ""},
        {tcStr, 1, 60, 1, QString(), "<v/>", "Nenhum valor informado"},
        {tcStr, 0, 60, 1, QString(), "<v/>", ""},
        {tcStr, 2, 60, 1, QStringLiteral(" A "), "<v>A</v>", "Tamanho menor que o mínimo permitido [ A ]"},
        {tcStr, 1, 3, 1, QStringLiteral("ABCD"), "<v>ABCD</v>", "Tamanho maior que o máximo permitido [ABCD]"},
        {tcStr, 1, 60, 1, QStringLiteral("A & B"), "<v>A &amp; B</v>", ""},
        {tcInt, 3, 5, 1, 7, "<v>007</v>", ""},
        {tcInt, 1, 5, 0, 0, "", ""},
        {tcInt, 1, 5, 1, 0, "<v>0</v>", ""},
        {tcInt, 1, 2, 1, 123, "<v>123</v>", "Tamanho maior que o máximo permitido [123]"},
        {tcInt, 1, 5, 1, QStringLiteral("12x"), "<v>0</v>", "Conteúdo inválido [12x]"},
        {tcInt, 1, 5, 0, QStringLiteral("12x"), "", "Conteúdo inválido [12x]"},
        {tcInt, 1, 5, 1, 2.5, "<v>0</v>", "Conteúdo inválido [2.5]"},
        {tcDe2, 1, 13, 0, 0, "", ""},
        {tcDe2, 1, 13, 1, Dec("0"), "<v>0.00</v>", ""},
        {tcDe2, 1, 13, 1, Dec("1.1150"), "<v>1.12</v>", ""},
        {tcDe2, 1, 13, 1, Dec("-1.115"), "<v>-1.12</v>", ""},
        {tcDe2, 1, 13, 1, Dec("1.114999"), "<v>1.11</v>", ""},
        {tcDe2, 1, 13, 1, Dec("99999999999.99"), "<v>99999999999.99</v>", ""},
        {tcDe2, 1, 13, 1, Dec("999999999999.99"), "<v>999999999999.99</v>",
         "Tamanho maior que o máximo permitido [999999999999.99]"},
        {tcDe2, 1, 13, 1, 12, "<v>12.00</v>", ""},
        {tcDe3, 1, 15, 1, 2.5, "<v>2.500</v>", ""},
        {tcDe4, 1, 15, 1, QStringLiteral("x"), "<v>0.0000</v>", "Conteúdo inválido [x]"},
        {tcDe4, 1, 15, 0, QStringLiteral("x"), "", "Conteúdo inválido [x]"},
        {tcDe4, 1, 15, 1, QVariant(), "<v>0.0000</v>", "Conteúdo inválido []"},
        {tcDe6, 1, 15, 1, Dec("1"), "<v>1.000000</v>", ""},
        {tcDe10, 1, 15, 1, Dec("0.12345678905"), "<v>0.1234567891</v>", ""},
        {tcDe2, 5, 13, 1, Dec("1.5"), "<v>001.50</v>", ""},
        {tcEsp, 1, 8, 1, QStringLiteral("0123"), "<v>0123</v>", ""},
        {tcEsp, 1, 8, 1, QStringLiteral("12a"), "<v>12a</v>", "Conteúdo inválido"},
        {tcEsp, 1, 8, 0, QString(), "", "Conteúdo inválido"},
        {tcDat, 10, 10, 1, kData, "<v>2024-03-05</v>", ""},
        {tcDat, 10, 10, 0, QDate(1899, 12, 30), "", ""},
        {tcDat, 10, 10, 1, QDate(), "<v/>", "Nenhum valor informado"},
        {tcDatHor, 19, 19, 1, kDataHora, "<v>2024-03-05T08:07:09</v>", ""},
        {tcHor, 8, 8, 1, QTime(8, 7, 9), "<v>08:07:09</v>", ""},
        {tcHor, 8, 8, 0, QTime(0, 0), "", ""},
        {tcDatCFe, 8, 8, 1, kDataHora, "<v>20240305</v>", ""},
        {tcHorCFe, 6, 6, 1, kDataHora, "<v>080709</v>", ""},
        {tcDatVcto, 10, 10, 1, kData, "<v>05/03/2024</v>", ""},
        {tcBoolStr, 4, 5, 1, true, "<v>true</v>", ""},
        {tcBoolStr, 4, 5, 0, false, "<v>false</v>", ""},
        {tcNumStr, 4, 6, 1, QStringLiteral(" 12 "), "<v>0012</v>", ""},
        {tcNumStr, 4, 6, 0, QString(), "", ""},
    };
    for (const auto& c : casos) {
        TGerador g;
        g.Opcoes.FormatoAlerta = QStringLiteral("%MSG%");
        g.wCampo(c.tipo, QStringLiteral("X01"), QStringLiteral("v"), c.min, c.max, c.ocorrencias, c.valor, QStringLiteral("d"));
        const QString rotulo = QStringLiteral("%1 %2").arg(int(c.tipo)).arg(c.valor.toString());
        EXPECT_EQ(g.ArquivoFormatoXML, QString::fromUtf8(c.xml)) << rotulo.toStdString();
        EXPECT_EQ(g.ListaDeAlertas.join(QLatin1Char('|')), QString::fromUtf8(c.alerta)) << rotulo.toStdString();
        if (!g.ArquivoFormatoXML.isEmpty()) {
            EXPECT_TRUE(Xml(g.ArquivoFormatoXML).valido()) << rotulo.toStdString();
        }
    }
}

TEST(vovGerador, OpcoesDeDecimaisTagVaziaEAtributo)
{
    TGerador g;
    // Decimals go only when they are all zero: 12.00 becomes 12 and 0.00 becomes 0, but 12.5 keeps
    // both places as 12,50.
    g.Opcoes.SuprimirDecimais = true;
    g.Opcoes.DecimalChar = QLatin1Char(',');
    g.wCampo(tcDe2, QStringLiteral("W01"), QStringLiteral("a"), 1, 13, 1, Dec("0"));
    g.wCampo(tcDe2, QStringLiteral("W02"), QStringLiteral("b"), 1, 13, 1, Dec("12.5"));
    g.wCampo(tcDe2, QStringLiteral("W03"), QStringLiteral("c"), 1, 13, 1, Dec("12.00"));
    // Chooses between a pair of tags and the short form for an empty element. The attribute may
    // come with or without blanks around it; one space is written before it either way.
    g.Opcoes.TagVaziaNoFormatoResumido = false;
    g.wCampo(tcStr, QStringLiteral("W04"), QStringLiteral("d"), 0, 60, 1, QString(), QString(), true, QStringLiteral(" x=\"1\" "));
    g.Opcoes.TagVaziaNoFormatoResumido = true;
    g.wCampo(tcStr, QStringLiteral("W05"), QStringLiteral("e"), 0, 60, 1, QString(), QString(), true, QStringLiteral("x=\"1\""));
    g.wCampo(tcStr, QStringLiteral("W06"), QStringLiteral("f"), 0, 60, 1, QStringLiteral("z"), QString(), true, QStringLiteral("x=\"1\""));
    EXPECT_EQ(g.ArquivoFormatoXML, QStringLiteral("<a>0</a><b>12,50</b><c>12</c><d x=\"1\"></d><e x=\"1\"/><f x=\"1\">z</f>"));
    EXPECT_TRUE(g.ListaDeAlertas.isEmpty());

    // A date kind given what is no date fails with the conversion error, as the Part has it.
    EXPECT_THROW(g.wCampo(tcDat, QStringLiteral("W07"), QStringLiteral("g"), 10, 10, 1, QStringLiteral("amanhã")), plat::Erro);
}

TEST(vovGerador, TextoEscapadoEOpcoesDeTexto)
{
    TGerador g;
    g.wGrupo(QStringLiteral("r"));
    g.wCampo(tcStr, QStringLiteral("T01"), QStringLiteral("a"), 1, 60, 1, QStringLiteral("A & B <c> \"d\" 'e'"));
    // CR LF counts as one line break, not two: it becomes a single semicolon, just as the lone LF
    // does.
    g.wCampo(tcStr, QStringLiteral("T02"), QStringLiteral("b"), 1, 60, 1, QStringLiteral("linha1\r\nlinha2\nlinha3"));
    g.wCampo(tcStr, QStringLiteral("T03"), QStringLiteral("c"), 1, 60, 1, QStringLiteral("São  Paulo"));
    // Options take effect from the next field on, so the field already written keeps its text
    // without accents and double spaces.
    g.Opcoes.RetirarAcentos = false;
    g.Opcoes.RetirarEspacos = false;
    g.wCampo(tcStr, QStringLiteral("T04"), QStringLiteral("d"), 1, 60, 1, QStringLiteral("São  Paulo"));
    // The caller's own text, a CDATA section here, goes as it is.
    g.wCampo(tcStr, QStringLiteral("T05"), QStringLiteral("e"), 1, 60, 1, QStringLiteral("<![CDATA[<x>]]>"), QString(), false);
    g.wGrupo(QStringLiteral("/r"));

    const Xml x(g.ArquivoFormatoXML);
    ASSERT_TRUE(x.valido()) << g.ArquivoFormatoXML.toStdString();
    EXPECT_EQ(x.texto("/r/a"), QStringLiteral("A & B <c> \"d\" 'e'"));
    // The parser would give the same text back had the quotes been left raw, so the exact spelling
    // is checked as well.
    EXPECT_TRUE(g.ArquivoFormatoXML.contains(QLatin1String("<a>A &amp; B &lt;c&gt; &quot;d&quot; &#39;e&#39;</a>")));
    EXPECT_EQ(x.texto("/r/b"), QStringLiteral("linha1;linha2;linha3"));
    EXPECT_EQ(x.texto("/r/c"), QStringLiteral("Sao Paulo"));
    EXPECT_EQ(x.texto("/r/d"), QString::fromUtf8("São  Paulo"));
    // The parser removes the CDATA wrapper and leaves its content. Had the text been escaped, the
    // wrapper itself would come back as text.
    EXPECT_EQ(x.texto("/r/e"), QStringLiteral("<x>"));
}

TEST(vovGerador, LinhaDeAlertaECaminhoDosGrupos)
{
    TGerador g;
    // Groups in this list are left out of the alert path. They are matched by name alone, as both
    // are opened with attributes.
    g.IgnorarTagNivel = QStringLiteral("|NFe|infNFe|");
    g.wGrupo(QStringLiteral("NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\""));
    g.wGrupo(QStringLiteral("infNFe versao=\"4.00\" Id=\"NFe1\""));
    g.wGrupo(QStringLiteral("det nItem=\"1\""));
    g.wGrupo(QStringLiteral("prod"));
    // Required and empty, so the element is written and an alert raised. Its path holds the open
    // groups det and prod, the attribute of det included, and the blanks around the description
    // are trimmed.
    g.wCampo(tcStr, QStringLiteral("I02"), QStringLiteral("cProd"), 1, 60, 1, QString(), QString::fromUtf8(" Código do produto ou serviço "));
    g.wGrupo(QStringLiteral("/prod"));
    g.wGrupo(QStringLiteral("imposto"));
    g.wGrupo(QStringLiteral("/imposto"));
    g.wGrupo(QStringLiteral("/det"));
    g.wGrupo(QStringLiteral("det nItem=\"2\""));
    g.wCampo(tcInt, QStringLiteral("I05"), QStringLiteral("n"), 1, 2, 1, 123, QStringLiteral("Número"));
    g.wGrupo(QStringLiteral("/det"));
    g.wGrupo(QStringLiteral("total"));
    // A message of blanks raises nothing; that is why three alerts and not four are expected.
    g.wAlerta(QStringLiteral("W01"), QStringLiteral("vNF"), QStringLiteral("Total"), QStringLiteral("  "));
    g.wAlerta(QStringLiteral("W01"), QStringLiteral("vNF"), QStringLiteral("Total"), QStringLiteral("Valor errado"));
    g.wGrupo(QStringLiteral("/total"));
    g.wGrupo(QStringLiteral("/infNFe"));
    g.wGrupo(QStringLiteral("/NFe"));

    ASSERT_EQ(g.ListaDeAlertas.size(), 3);
    EXPECT_EQ(g.ListaDeAlertas[0],
              QString::fromUtf8("TAG:<det nItem=\"1\"><prod> ID:I02/cProd(Código do produto ou serviço) - Nenhum valor informado."));
    EXPECT_EQ(g.ListaDeAlertas[1],
              QString::fromUtf8("TAG:<det nItem=\"2\"> ID:I05/n(Número) - Tamanho maior que o máximo permitido [123]."));
    EXPECT_EQ(g.ListaDeAlertas[2], QStringLiteral("TAG:<total> ID:W01/vNF(Total) - Valor errado."));
    // Both the path and the indentation level must be back at the start, though two of the closing
    // tags belong to groups that never entered the path.
    EXPECT_EQ(g.TagNivel, QString());
    EXPECT_EQ(g.Opcoes.NivelIdentacao, 0);

    const Xml x(g.ArquivoFormatoXML);
    ASSERT_TRUE(x.valido()) << g.ArquivoFormatoXML.toStdString();
    // The root declares a default namespace, so a plain step by the name det would select nothing;
    // local-name() looks past it.
    EXPECT_EQ(x.conta("//*[local-name()='det']"), 2);
    EXPECT_EQ(x.texto("//*[local-name()='det'][2]/@nItem"), QStringLiteral("2"));
    EXPECT_EQ(x.conta("//*[local-name()='cProd']"), 1);
}

TEST(vovGerador, CaminhoDeGrupoComAtributos)
{
    TGerador g;
    g.wGrupo(QStringLiteral("evento versao=\"1.00\""));
    g.wGrupo(QStringLiteral("infEvento Id=\"ID1\""));
    // A closing tag carries the name only, so the path has to lose the whole opening entry with
    // its attributes and stop at the parent.
    g.wGrupo(QStringLiteral("/infEvento"));
    EXPECT_EQ(g.TagNivel, QStringLiteral("<evento versao=\"1.00\">"));
    g.wGrupo(QStringLiteral("/evento"));
    EXPECT_EQ(g.TagNivel, QString());
}

// A group of the ignore list (the signature) stands at its parent's level together with its content.
TEST(vovGerador, Indentacao)
{
    TGerador g;
    g.Opcoes.IdentarXML = true;
    g.IgnorarTagIdentacao = QStringLiteral("|Signature|");
    g.wGrupo(QStringLiteral("a"));
    g.wGrupo(QStringLiteral("b"));
    g.wCampo(tcStr, QStringLiteral("X"), QStringLiteral("c"), 1, 9, 1, QStringLiteral("1"));
    g.wGrupo(QStringLiteral("/b"));
    g.wGrupo(QStringLiteral("Signature"));
    g.wCampo(tcStr, QStringLiteral("X"), QStringLiteral("d"), 1, 9, 1, QStringLiteral("2"));
    g.wGrupo(QStringLiteral("/Signature"));
    g.wGrupo(QStringLiteral("/a"));
    // Three spaces a level and CR LF after each line, the last included: b stands at 3 and c at 6,
    // while Signature and d both stand at 3.
    EXPECT_EQ(g.ArquivoFormatoXML, QStringLiteral("<a>\r\n"
                                                  "   <b>\r\n"
                                                  "      <c>1</c>\r\n"
                                                  "   </b>\r\n"
                                                  "   <Signature>\r\n"
                                                  "   <d>2</d>\r\n"
                                                  "   </Signature>\r\n"
                                                  "</a>\r\n"));
    EXPECT_EQ(g.Opcoes.NivelIdentacao, 0);
    EXPECT_TRUE(Xml(g.ArquivoFormatoXML).valido());
}

TEST(vovGerador, SomenteValidarEPrefixoNFSe)
{
    TGerador g;
    // Groups, fields and raw text now write nothing to either output, but the fields are still
    // checked: the empty required one below raises the single alert.
    g.Opcoes.SomenteValidar = true;
    // A layout is set so that the empty TXT below is the work of the option and not of a lack of
    // layout.
    g.LayoutArquivoTXT << QStringLiteral("<A01>  A|V¨|");
    g.wGrupo(QStringLiteral("a"), QStringLiteral("A01"));
    g.wCampo(tcStr, QStringLiteral("A02"), QStringLiteral("v"), 1, 9, 1, QString());
    g.wTexto(QStringLiteral("<x/>"));
    g.wGrupo(QStringLiteral("/a"));
    EXPECT_EQ(g.ArquivoFormatoXML, QString());
    EXPECT_EQ(g.ArquivoFormatoTXT, QString());
    EXPECT_EQ(g.ListaDeAlertas.size(), 1);

    TGerador n;
    // The prefix goes after the slash of a closing tag and is not applied to wTexto, whose text
    // goes out as given.
    n.Prefixo = QStringLiteral("ns2:");
    n.wGrupoNFSe(QStringLiteral("Rps"));
    n.wCampoNFSe(tcStr, QStringLiteral("1"), QStringLiteral("Numero"), 1, 9, 1, QStringLiteral("5"));
    n.wTexto(QStringLiteral("<!-- ok -->"));
    n.wGrupoNFSe(QStringLiteral("/Rps"));
    EXPECT_EQ(n.ArquivoFormatoXML, QStringLiteral("<ns2:Rps><ns2:Numero>5</ns2:Numero><!-- ok --></ns2:Rps>"));
}

// A hand-made layout: a record with the group's attribute and the document id, one whose second
// field is never written, one of an id ending in a letter, one opened without fields, one never opened.
TEST(vovGerador, LadoTXT)
{
    TGerador g;
    // Each entry holds the record id in angle brackets and then the record. The names before ¨ are
    // tag or attribute names in upper case: cUF fills CUF¨ and versao fills VERSAO¨. ^ID^ takes
    // the text given to gtAjustarRegistros.
    g.LayoutArquivoTXT << QStringLiteral("<A01>   A|VERSAO¨|^ID^|") << QStringLiteral("<B01>   B|CUF¨|NATOP¨|")
                       << QString::fromUtf8("<C02A>  C02A|CNPJ¨|") << QStringLiteral("<D01>   D|X¨|")
                       << QStringLiteral("<E01>   E|XNOME¨|");
    g.wGrupo(QStringLiteral("infNFe versao=\"4.00\""), QStringLiteral("A01"));
    g.wGrupo(QStringLiteral("ide"), QStringLiteral("B01"));
    g.wCampo(tcInt, QStringLiteral("B02"), QStringLiteral("cUF"), 2, 2, 1, 35);
    // Optional and empty, so the XML leaves it out, but the record keeps its place as an empty
    // field: B|35||.
    g.wCampo(tcStr, QStringLiteral("B04"), QStringLiteral("natOp"), 1, 60, 0, QString());
    g.wGrupo(QStringLiteral("/ide"));
    // The id matches the layout's C02A in another letter case, and the record starts with the id
    // as written here, C02a, where B01 gives just B.
    g.wGrupo(QStringLiteral("emit"), QStringLiteral("C02a"));
    g.wCampo(tcStr, QStringLiteral("C02"), QStringLiteral("CNPJ"), 14, 14, 1, QStringLiteral("11222333000181"));
    g.wGrupo(QStringLiteral("/emit"));
    // Opened but never filled, this record must not appear in the result.
    g.wGrupo(QStringLiteral("vazio"), QStringLiteral("D01"));
    g.wGrupo(QStringLiteral("/vazio"));
    g.wGrupo(QStringLiteral("/infNFe"));
    g.gtAjustarRegistros(QStringLiteral("NFe351806"));
    EXPECT_EQ(g.ArquivoFormatoTXT, QStringLiteral("A|4.00|NFe351806|\r\nB|35||\r\nC02a|11222333000181|"));
    EXPECT_TRUE(Xml(g.ArquivoFormatoXML).valido());

    // Without a layout the TXT side does nothing.
    TGerador semLayout;
    semLayout.wGrupo(QStringLiteral("ide"), QStringLiteral("B01"));
    semLayout.wCampo(tcInt, QStringLiteral("B02"), QStringLiteral("cUF"), 2, 2, 1, 35);
    semLayout.gtAjustarRegistros(QStringLiteral("x"));
    EXPECT_EQ(semLayout.ArquivoFormatoTXT, QString());
}

TEST(vovGerador, SalvarArquivo)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TGerador g;
    g.ArquivoFormatoXML = QString::fromUtf8("<a>ç</a>");
    g.ArquivoFormatoTXT = QStringLiteral("A|1|");
    const QString xml = dir.filePath(QStringLiteral("a.xml"));
    const QString txt = dir.filePath(QStringLiteral("a.txt"));
    ASSERT_TRUE(g.SalvarArquivo(xml, fgXML));
    ASSERT_TRUE(g.SalvarArquivo(txt, fgTXT));
    QFile fx(xml);
    ASSERT_TRUE(fx.open(QIODevice::ReadOnly));
    // One line feed is added at the end, and the accented letter must survive as UTF-8.
    EXPECT_EQ(QString::fromUtf8(fx.readAll()), QString::fromUtf8("<a>ç</a>\n"));
    QFile ft(txt);
    ASSERT_TRUE(ft.open(QIODevice::ReadOnly));
    EXPECT_EQ(ft.readAll(), QByteArray("A|1|\n"));
    // A folder that does not exist is a failure, not a success.
    EXPECT_FALSE(g.SalvarArquivo(dir.filePath(QStringLiteral("nao/existe.xml"))));
}

// The tax-number elements: CNPJ or CPF by the count of digits, padding, and their alerts (template
// "%ID%/%TAG%:%MSG%"). 11222333000181, 01234567000195, 11144477735 and 01234567890 have their check
// digits worked out by the modulo-11 rules of CNPJ and CPF.
TEST(vovGerador, CamposCNPJCPF)
{
    struct Caso {
        // After the punctuation is dropped, 10 or 11 digits make a CPF and 12 to 15 a CNPJ; an
        // empty required number is written as CNPJ. Check digits, for 11144477735: the first nine
        // digits times 10 down to 2 sum to 162, which leaves 8 modulo 11 and gives 11 - 8 = 3; the
        // first ten times 11 down to 2 sum to 204, which leaves 6 and gives 5. So 11144477736 is
        // refused.
        const char* numero;
        // preencher fits the digits to the full length: 13 digits get a zero in front to make 14,
        // and 15 are cut to the first 14. Without it the digits go out as they are, and a wrong
        // count raises a second alert under both ids.
        bool obrigatorio, preencher;
        const char* xml;
        const char* alertas;
    } casos[] = {
        {"111.444.777-35", true, true, "<CPF>11144477735</CPF>", ""},
        {"11.222.333/0001-81", true, true, "<CNPJ>11222333000181</CNPJ>", ""},
        {"1234567000195", true, true, "<CNPJ>01234567000195</CNPJ>", ""},
        {"1234567890", true, true, "<CPF>01234567890</CPF>", ""},
        {"112223330001815", true, true, "<CNPJ>11222333000181</CNPJ>", ""},
        {"", false, true, "", ""},
        {"  ", true, true, "<CNPJ/>", "C02/CNPJ:Nenhum valor informado"},
        {"", true, false, "<CNPJ/>", "C02/CNPJ:Nenhum valor informado"},
        {"123456789012", true, false, "<CNPJ>123456789012</CNPJ>",
         "C02/CNPJ:Conteúdo inválido|C02-C02a/CNPJ-CPF:Conteúdo inválido"},
        {"11144477736", true, true, "<CPF>11144477736</CPF>", "C02a/CPF:Conteúdo inválido"},
        {"1234567890", true, false, "<CPF>1234567890</CPF>",
         "C02a/CPF:Conteúdo inválido|C02-C02a/CNPJ-CPF:Conteúdo inválido"},
    };
    for (const auto& c : casos) {
        TGerador g;
        g.Opcoes.FormatoAlerta = QStringLiteral("%ID%/%TAG%:%MSG%");
        g.wCampoCNPJCPF(QStringLiteral("C02"), QStringLiteral("C02a"), QString::fromUtf8(c.numero), c.obrigatorio, c.preencher);
        EXPECT_EQ(g.ArquivoFormatoXML, QString::fromUtf8(c.xml)) << c.numero;
        EXPECT_EQ(g.ListaDeAlertas.join(QLatin1Char('|')), QString::fromUtf8(c.alertas)) << c.numero;
    }
}

TEST(vovGerador, CamposCNPJeCPFPorPais)
{
    struct Caso {
        bool cnpj;
        const char* numero;
        // With 1058 the number is written as digits and its check digits are verified; with 2496
        // the element is written empty without an alert, even for the valid CNPJ of the third row.
        int pais;
        const char* xml;
        const char* alertas;
    } casos[] = {
        {true, "11.222.333/0001-81", 1058, "<CNPJ>11222333000181</CNPJ>", ""},
        {true, "11222333000182", 1058, "<CNPJ>11222333000182</CNPJ>", "#082/CNPJ(MF):Conteúdo inválido"},
        {true, "11222333000181", 2496, "<CNPJ/>", ""},
        {false, "111.444.777-35", 1058, "<CPF>11144477735</CPF>", ""},
        {false, "11144477730", 1058, "<CPF>11144477730</CPF>", "#082/CPF:Conteúdo inválido"},
        {false, "", 2496, "<CPF/>", ""},
    };
    for (const auto& c : casos) {
        TGerador g;
        g.Opcoes.FormatoAlerta = QStringLiteral("%ID%/%DESCRICAO%:%MSG%");
        if (c.cnpj)
            g.wCampoCNPJ(QStringLiteral("#082"), QString::fromUtf8(c.numero), c.pais);
        else
            g.wCampoCPF(QStringLiteral("#082"), QString::fromUtf8(c.numero), c.pais);
        EXPECT_EQ(g.ArquivoFormatoXML, QString::fromUtf8(c.xml)) << c.numero;
        EXPECT_EQ(g.ListaDeAlertas.join(QLatin1Char('|')), QString::fromUtf8(c.alertas)) << c.numero;
    }
}

// The typed forms of wCampo (text, int, decimal, double) write and alert exactly what the QVariant
// form writes for the same value, whatever the kind, the sizes, the options and the occurrence.
TEST(vovGerador, FormasTipadasComoAVariant)
{
    struct Opcoes {
        bool suprimir;
        QChar separador;
        bool resumida;
        bool identar;
        // Not a setting of the generator but the last argument of the wCampo calls: whether the
        // text is escaped.
        bool parse;
    };
    const Opcoes opcoes[] = {
        {false, QLatin1Char('.'), true, false, true},
        {true, QLatin1Char('.'), false, false, true},
        {false, QLatin1Char(','), true, true, false},
        {true, QLatin1Char(','), false, true, true},
    };
    // The date and time kinds are left out: none of the values below is a date, and tcDat throws
    // when given a text that is no date.
    const TvovTipoCampo tipos[] = {tcStr, tcStrOrig, tcInt, tcDe2, tcDe3, tcDe4, tcDe6, tcDe10, tcEsp, tcNumStr, tcBoolStr};
    const int tamanhos[][2] = {{0, 0}, {1, 3}, {4, 8}, {8, 8}, {15, 60}, {40, 70}};
    const QString textos[] = {QString(), QStringLiteral("  "), QStringLiteral(" a  b "), QStringLiteral("12345"), QStringLiteral("-7"),
                              QStringLiteral("Ação & <x> \"y\" 'z'"), QStringLiteral("linha\r\nnova\tfim €"), QString(80, QLatin1Char('9'))};
    // The lowest int is written as a subtraction because 2147483648 does not fit an int and
    // negating it would not give one.
    const int inteiros[] = {0, 1, -1, 7, 1234567, -98765, 2147483647, -2147483647 - 1};
    // Among these are ties at the third place, a negative value that vanishes at two places, and
    // one of 25 digits, more than a double can hold.
    const plat::Decimal decimais[] = {D("0"),           D("0.000"),       D("1"),         D("-0.005"),    D("0.005"),
                                      D("12.345"),      D("-12.345"),     D("1.23456789"), D("99999999999999.999"),
                                      D("123456789012345678901234.5"),   D("-0.0000000001"), D("7.10")};
    // 0.1 + 0.2 is not exactly 0.3 in a double, and infinity has no decimal digits; the two forms
    // must agree on these too.
    const double reais[] = {0.0, 0.1 + 0.2, 27.9, -1e-7, 1e20, 123456.789, std::numeric_limits<double>::infinity()};

    // The two lists run in parallel: entry v holds the same value in both, so they must be filled
    // in the same order.
    std::vector<std::function<void(TGerador&, TvovTipoCampo, int, int, int, bool)>> tipado;
    std::vector<std::function<void(TGerador&, TvovTipoCampo, int, int, int, bool)>> variante;
    const QString id = QStringLiteral(" X01 ");
    const QString tag = QStringLiteral("campo");
    const QString descricao = QStringLiteral("Descrição");
    for (const QString& t : textos) {
        tipado.push_back([=](TGerador& g, TvovTipoCampo k, int mn, int mx, int o, bool p) { g.wCampo(k, id, tag, mn, mx, o, t, descricao, p); });
        variante.push_back([=](TGerador& g, TvovTipoCampo k, int mn, int mx, int o, bool p) { g.wCampo(k, id, tag, mn, mx, o, QVariant(t), descricao, p); });
    }
    for (const int n : inteiros) {
        tipado.push_back([=](TGerador& g, TvovTipoCampo k, int mn, int mx, int o, bool p) { g.wCampo(k, id, tag, mn, mx, o, n, descricao, p); });
        variante.push_back([=](TGerador& g, TvovTipoCampo k, int mn, int mx, int o, bool p) { g.wCampo(k, id, tag, mn, mx, o, QVariant(n), descricao, p); });
    }
    for (const plat::Decimal& d : decimais) {
        tipado.push_back([=](TGerador& g, TvovTipoCampo k, int mn, int mx, int o, bool p) { g.wCampo(k, id, tag, mn, mx, o, d, descricao, p); });
        variante.push_back(
            [=](TGerador& g, TvovTipoCampo k, int mn, int mx, int o, bool p) { g.wCampo(k, id, tag, mn, mx, o, QVariant::fromValue(d), descricao, p); });
    }
    for (const double r : reais) {
        tipado.push_back([=](TGerador& g, TvovTipoCampo k, int mn, int mx, int o, bool p) { g.wCampo(k, id, tag, mn, mx, o, r, descricao, p); });
        variante.push_back([=](TGerador& g, TvovTipoCampo k, int mn, int mx, int o, bool p) { g.wCampo(k, id, tag, mn, mx, o, QVariant(r), descricao, p); });
    }
    int comparados = 0;
    for (const Opcoes& op : opcoes) {
        // Both sides start from a generator with the same options and one open group, which gives
        // alerts a path and the field an indentation level.
        const auto novo = [&op] {
            TGerador g;
            g.Opcoes.SuprimirDecimais = op.suprimir;
            g.Opcoes.DecimalChar = op.separador;
            g.Opcoes.TagVaziaNoFormatoResumido = op.resumida;
            g.Opcoes.IdentarXML = op.identar;
            g.wGrupo(QStringLiteral("grupo"), QStringLiteral("G01"));
            return g;
        };
        for (size_t v = 0; v < tipado.size(); ++v) {
            for (const TvovTipoCampo k : tipos) {
                for (const auto& tamanho : tamanhos) {
                    for (const int ocorrencias : {0, 1}) {
                        TGerador a = novo();
                        TGerador b = novo();
                        tipado[v](a, k, tamanho[0], tamanho[1], ocorrencias, op.parse);
                        variante[v](b, k, tamanho[0], tamanho[1], ocorrencias, op.parse);
                        // The first mismatch ends the test; this trace tells which combination it
                        // was.
                        SCOPED_TRACE(testing::Message() << "valor " << v << " tipo " << int(k) << " tamanho " << tamanho[0] << "-"
                                                        << tamanho[1] << " ocorrencias " << ocorrencias);
                        ASSERT_EQ(a.ArquivoFormatoXML.toStdString(), b.ArquivoFormatoXML.toStdString());
                        ASSERT_EQ(a.ListaDeAlertas.join(QLatin1Char('\n')).toStdString(), b.ListaDeAlertas.join(QLatin1Char('\n')).toStdString());
                        ++comparados;
                    }
                }
            }
        }
    }
    // The 35 values are 8 texts, 8 ints, 12 decimals and 7 doubles; times 4 option sets, 11 kinds,
    // 6 sizes and 2 occurrences that makes 18480. A list that grows must be matched here.
    EXPECT_EQ(comparados, 4 * 35 * 11 * 6 * 2);
}
