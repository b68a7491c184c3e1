// The Signature element written from its values: its exact form, the certificate's length, alerts
// per call, the algorithm identifiers, and a fixture read with the reader and written back.
#include <CaminhosTeste.h>
#include <vovLeitor.h>
#include <vovSignature.h>

#include <QFile>
#include <gtest/gtest.h>
#include <libxml/parser.h>

namespace {

// A file that won't open is recorded as a failure and the test goes on with an empty text, since
// an ASSERT can't stand in a function that returns a value. The trim drops a final line break of
// the fixture, which would otherwise make the exact comparison with the generated XML fail.
QString Fixture(const char* nome)
{
    QFile f(CaminhoTeste("/dados/") + QString::fromLatin1(nome));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << nome;
    return QString::fromUtf8(f.readAll()).trimmed();
}

// Asks libxml2 rather than comparing text, so it tells whether the markup holds together and
// nothing about its content.
bool BemFormado(const QString& xml)
{
    const QByteArray b = xml.toUtf8();
    // NONET keeps the parser off the network, and the other two flags keep expected parse errors
    // out of the test output. The size goes along because the buffer is read by length.
    xmlDocPtr doc = xmlReadMemory(b.constData(), int(b.size()), nullptr, "UTF-8", XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    xmlFreeDoc(doc);
    return doc != nullptr;
}

// The values as a document reader takes them from a signed document.
void LerAssinatura(TLeitor& leitor, TSignature& assinatura)
{
    leitor.rExtrai(1, QStringLiteral("Signature"));
    assinatura.URI = leitor.rAtributo(QStringLiteral("URI"), QStringLiteral("Reference"));
    assinatura.DigestValue = leitor.rCampo(tcStr, QStringLiteral("DigestValue")).toString();
    assinatura.SignatureValue = leitor.rCampo(tcStr, QStringLiteral("SignatureValue")).toString();
    assinatura.X509Certificate = leitor.rCampo(tcStr, QStringLiteral("X509Certificate")).toString();
    // The two algorithm identifiers must be read as well: GerarXML writes SHA-1 identifiers when
    // they are empty, so a SHA-256 document would not come back the same.
    assinatura.SignatureMethod = leitor.rAtributo(QStringLiteral("Algorithm"), QStringLiteral("SignatureMethod"));
    assinatura.DigestMethod = leitor.rAtributo(QStringLiteral("Algorithm"), QStringLiteral("DigestMethod"));
}

}  // namespace

TEST(vovSignature, ValoresVaziosComInicioEFim)
{
    TSignature s;
    EXPECT_TRUE(s.GerarXML());
    // Exact text on purpose: an object with nothing set still gives the whole element, with the
    // SHA-1 identifiers as defaults, and empty values are written as a start and end tag, not
    // self-closed.
    EXPECT_EQ(s.Gerador.ArquivoFormatoXML,
              QStringLiteral("<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\"><SignedInfo>"
                             "<CanonicalizationMethod Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\"/>"
                             "<SignatureMethod Algorithm=\"http://www.w3.org/2000/09/xmldsig#rsa-sha1\"/>"
                             "<Reference URI=\"\"><Transforms>"
                             "<Transform Algorithm=\"http://www.w3.org/2000/09/xmldsig#enveloped-signature\"/>"
                             "<Transform Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\"/></Transforms>"
                             "<DigestMethod Algorithm=\"http://www.w3.org/2000/09/xmldsig#sha1\"/>"
                             "<DigestValue></DigestValue></Reference></SignedInfo><SignatureValue></SignatureValue>"
                             "<KeyInfo><X509Data><X509Certificate></X509Certificate></X509Data></KeyInfo></Signature>"));
    // Empty values are no reason for an alert here.
    EXPECT_TRUE(s.Gerador.ListaDeAlertas.isEmpty());
    EXPECT_TRUE(BemFormado(s.Gerador.ArquivoFormatoXML));
}

TEST(vovSignature, CertificadoLongoEAlertasPorChamada)
{
    TSignature s;
    s.URI = QStringLiteral("#NFe1");
    // 1500 characters must come out whole and without an alert; the check below includes both
    // tags, so a cut at either end would show.
    s.X509Certificate = QString(1500, QLatin1Char('A'));
    EXPECT_TRUE(s.GerarXML());
    EXPECT_TRUE(s.Gerador.ArquivoFormatoXML.contains(QStringLiteral("<X509Certificate>") + s.X509Certificate
                                                     + QStringLiteral("</X509Certificate>")));

    // A digest past its maximum is one alert of this call only.
    s.DigestValue = QString(1000, QLatin1Char('B'));
    // An alert makes GerarXML return false, but the XML is still produced with the 1000 characters
    // uncut, as the last check of this step shows.
    EXPECT_FALSE(s.GerarXML());
    // ASSERT, because first() on an empty list is not allowed.
    ASSERT_EQ(s.Gerador.ListaDeAlertas.size(), 1);
    EXPECT_TRUE(s.Gerador.ListaDeAlertas.first().contains(QStringLiteral("XS17"))) << s.Gerador.ListaDeAlertas.first().toStdString();
    EXPECT_TRUE(s.Gerador.ArquivoFormatoXML.contains(s.DigestValue));

    // Same object, valid digest: the alert of the call before must be gone.
    s.DigestValue = QStringLiteral("ZGlnZXN0");
    EXPECT_TRUE(s.GerarXML());
    EXPECT_TRUE(s.Gerador.ListaDeAlertas.isEmpty());
    // The text is replaced, not appended to.
    EXPECT_EQ(s.Gerador.ArquivoFormatoXML.count(QStringLiteral("<Signature ")), 1);
}

// The path an alert line shows is the same on every call: the self-closed elements of an earlier
// call stay out of it (they stand in it once, as the call that writes them leaves them).
TEST(vovSignature, CaminhoDoAlertaIgualACadaChamada)
{
    TSignature s;
    s.URI = QStringLiteral("#NFe1");
    // The oversized value is now the signature, which is written after SignedInfo is closed, so
    // the alert path has elements behind it that could linger.
    s.SignatureValue = QString(1000, QLatin1Char('B'));
    EXPECT_FALSE(s.GerarXML());
    ASSERT_EQ(s.Gerador.ListaDeAlertas.size(), 1);
    // A copy, because the next GerarXML fills the list anew.
    const QString primeira = s.Gerador.ListaDeAlertas.first();
    // SignedInfo is closed by then and is not in the path, while the self-closed
    // CanonicalizationMethod written inside it is.
    EXPECT_TRUE(primeira.startsWith(QStringLiteral("TAG:<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\"><CanonicalizationMethod ")))
        << primeira.toStdString();
    EXPECT_EQ(primeira.count(QStringLiteral("<CanonicalizationMethod ")), 1) << primeira.toStdString();
    // A path that gathered leftovers would grow with each round, so three repeats must equal the
    // first text exactly.
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(s.GerarXML());
        ASSERT_EQ(s.Gerador.ListaDeAlertas.size(), 1);
        EXPECT_EQ(s.Gerador.ListaDeAlertas.first().toStdString(), primeira.toStdString());
    }
}

TEST(vovSignature, AlgoritmosGuardadosEAtribuidos)
{
    // The six values all differ, so a field that Assign skipped or swapped with another would be
    // caught.
    TSignature origem;
    origem.URI = QStringLiteral("#ID1");
    origem.DigestValue = QStringLiteral("ZA==");
    origem.SignatureValue = QStringLiteral("cw==");
    origem.X509Certificate = QStringLiteral("Yw==");
    origem.SignatureMethod = QStringLiteral("http://www.w3.org/2001/04/xmldsig-more#rsa-sha256");
    origem.DigestMethod = QStringLiteral("http://www.w3.org/2001/04/xmlenc#sha256");

    TSignature copia;
    copia.Assign(origem);
    EXPECT_EQ(copia.URI, origem.URI);
    EXPECT_EQ(copia.DigestValue, origem.DigestValue);
    EXPECT_EQ(copia.SignatureValue, origem.SignatureValue);
    EXPECT_EQ(copia.X509Certificate, origem.X509Certificate);
    EXPECT_EQ(copia.SignatureMethod, origem.SignatureMethod);
    EXPECT_EQ(copia.DigestMethod, origem.DigestMethod);

    EXPECT_TRUE(copia.GerarXML());
    const QString xml = copia.Gerador.ArquivoFormatoXML;
    EXPECT_TRUE(xml.contains(QStringLiteral("<SignatureMethod Algorithm=\"http://www.w3.org/2001/04/xmldsig-more#rsa-sha256\"/>")));
    EXPECT_TRUE(xml.contains(QStringLiteral("<DigestMethod Algorithm=\"http://www.w3.org/2001/04/xmlenc#sha256\"/>")));
    // Both identifiers were replaced, so no SHA-1 default may be left in the element.
    EXPECT_FALSE(xml.contains(QStringLiteral("sha1")));

    // With the identifiers cleared too, the next XML goes back to the SHA-1 default.
    copia.Clear();
    EXPECT_TRUE(copia.URI.isEmpty() && copia.DigestValue.isEmpty() && copia.SignatureValue.isEmpty()
                && copia.X509Certificate.isEmpty() && copia.SignatureMethod.isEmpty() && copia.DigestMethod.isEmpty());
    EXPECT_TRUE(copia.GerarXML());
    EXPECT_TRUE(copia.Gerador.ArquivoFormatoXML.contains(QStringLiteral("xmldsig#rsa-sha1\"/>")));
}

TEST(vovSignature, MarcacaoNosValoresNaoMudaOElemento)
{
    TSignature s;
    // The quote would end the URI attribute and the digest would close its own element if they
    // were written unescaped.
    s.URI = QStringLiteral("#a\"><x y=\"");
    s.DigestValue = QStringLiteral("</DigestValue><evil/>");
    EXPECT_TRUE(s.GerarXML());
    EXPECT_TRUE(BemFormado(s.Gerador.ArquivoFormatoXML)) << s.Gerador.ArquivoFormatoXML.toStdString();
    TLeitor l;
    l.Arquivo = s.Gerador.ArquivoFormatoXML;
    TSignature lida;
    LerAssinatura(l, lida);
    // Reading gives the URI back as it was set, so escaping on writing and unescaping on reading
    // cancel out.
    EXPECT_EQ(lida.URI, s.URI);
}

TEST(vovSignature, FixtureLidaEEscritaIgual)
{
    // One fixture per algorithm pair: the SHA-256 one passes only if the identifiers survive the
    // round trip, as the defaults are SHA-1.
    for (const char* nome : {"Signature-sha1.xml", "Signature-sha256.xml"}) {
        const QString original = Fixture(nome);
        ASSERT_TRUE(BemFormado(original)) << nome;

        TLeitor leitor;
        ASSERT_TRUE(leitor.CarregarArquivo(CaminhoTeste("/dados/") + QString::fromLatin1(nome)));
        TSignature s;
        LerAssinatura(leitor, s);
        EXPECT_EQ(s.X509Certificate.size(), 1500) << nome;
        EXPECT_TRUE(s.URI.startsWith(QLatin1Char('#'))) << nome;

        EXPECT_TRUE(s.GerarXML()) << nome;
        // Byte for byte, because a signed element whose text changes no longer matches its
        // signature.
        EXPECT_EQ(s.Gerador.ArquivoFormatoXML, original) << nome;
        EXPECT_TRUE(BemFormado(s.Gerador.ArquivoFormatoXML)) << nome;
    }
}

TEST(vovSignature, IndentadoIgualACadaChamada)
{
    TSignature s;
    s.Gerador.Opcoes.IdentarXML = true;
    s.Gerador.Opcoes.NivelIdentacao = 1;
    EXPECT_TRUE(s.GerarXML());
    const QString primeiro = s.Gerador.ArquivoFormatoXML;
    EXPECT_TRUE(BemFormado(primeiro));
    // One level is three spaces, applied to the opening tag as well.
    EXPECT_TRUE(primeiro.startsWith(QStringLiteral("   <Signature xmlns=")));
    // The level must be back at its starting value after the call, or the second XML would begin
    // further to the right.
    EXPECT_EQ(s.Gerador.Opcoes.NivelIdentacao, 1);
    EXPECT_TRUE(s.GerarXML());
    EXPECT_EQ(s.Gerador.ArquivoFormatoXML, primeiro);
}
