// The authority's small messages: the requests as the official schemas accept them (the voiding
// once signed), the layout's edge cases with their alerts, the status and voiding answers read
// from fixtures, and a processed voiding file read back.
#include <vovConsultasNFe.h>

#include <VOZaNFe.h>
#include <VOZaDFeSSL.h>

#include "NotaTeste.h"
#include "XmlNFeTeste.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace testsupport;

namespace {

// The bare digits of the number that Inutilizacao() gives with punctuation, so the voiding ID can
// be compared with this form.
const QString kCNPJ = QStringLiteral("11222333000181");
// A key of 44 digits with kCNPJ embedded after the first six. It is used both as the key asked
// about and as the stem of the expected file name.
const QString kChave = QStringLiteral("43240311222333000181550010000012341123456780");

// The schema's verdict, empty when the text is valid.
QString Validar(TVOZaNFe& nfe, const QString& xml, const QString& schema)
{
    // The boolean is turned into a text so that EXPECT_EQ against an empty QString prints the
    // validator's message when a document is refused. The message is dropped on success.
    QString msg;
    return nfe.SSL().Validar(xml, PastaSchemas() + QLatin1Char('/') + schema, msg) ? QString() : msg;
}

// The request the voiding tests start from, returned by value so that a test can spoil a field
// without touching the others. Some fields are given in a form the message does not keep: the year
// has four digits, the CNPJ is punctuated and the justification has an accent. Numbers 10 to 12
// form a valid range.
TinutNFe Inutilizacao()
{
    TinutNFe inut;
    inut.tpAmb = taHomologacao;
    inut.cUF = 35;
    inut.ano = 2019;
    inut.CNPJ = QStringLiteral("11.222.333/0001-81");
    inut.modelo = 65;
    inut.serie = 1;
    inut.nNFIni = 10;
    inut.nNFFin = 12;
    inut.xJust = QStringLiteral("Números pulados pelo sistema de vendas");
    inut.Versao = QStringLiteral("4.00");
    return inut;
}

}  // namespace

TEST(ConsultasNFe, PedidosValidosPelosSchemas)
{
    // GTEST_SKIP returns from the test at once, so without the schemas the exact text, file name
    // and signature checks below do not run either.
    if (!TemSchemas())
        GTEST_SKIP() << "Schemas oficiais da NF-e 4.00 ausentes (../shared/testdata): validação não executada";
    TVOZaNFe nfe;
    Configurar(nfe, moNFe);

    // The last argument asks for cUF in the message. CasosDoLeiaute passes false and expects the
    // element to be gone.
    TConsStatServ status(QStringLiteral("4.00"), NameSpaceNFe(), QString(), true);
    status.tpAmb = taHomologacao;
    status.cUF = 35;
    EXPECT_TRUE(status.GerarXML());
    // The whole text is compared, which fixes the element order and the lack of an XML declaration
    // or spacing. STATUS is not set by the test: the class supplies it.
    EXPECT_EQ(status.Gerador.ArquivoFormatoXML,
              QStringLiteral("<consStatServ xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"><tpAmb>2</tpAmb>"
                             "<cUF>35</cUF><xServ>STATUS</xServ></consStatServ>"));
    EXPECT_EQ(Validar(nfe, status.Gerador.ArquivoFormatoXML, QStringLiteral("consStatServ_v4.00.xsd")), QString());

    TConsSitNFe sit;
    sit.tpAmb = taHomologacao;
    sit.chNFe = kChave;
    sit.Versao = QStringLiteral("4.00");
    EXPECT_TRUE(sit.GerarXML());
    EXPECT_EQ(Validar(nfe, sit.Gerador.ArquivoFormatoXML, QStringLiteral("consSitNFe_v4.00.xsd")), QString());
    EXPECT_EQ(sit.ObterNomeArquivo(), kChave + QStringLiteral("-ped-sit.xml"));

    // The family name in the third argument becomes part of the root element: NFe gives
    // consReciNFe.
    TConsReciDFe rec(QStringLiteral("4.00"), NameSpaceNFe(), QStringLiteral("NFe"));
    rec.tpAmb = taHomologacao;
    rec.nRec = QStringLiteral("431000012345678");
    EXPECT_TRUE(rec.GerarXML());
    // The space after the name makes sure that the root is exactly consReciNFe and not a longer
    // name starting the same way.
    EXPECT_TRUE(rec.Gerador.ArquivoFormatoXML.startsWith(QLatin1String("<consReciNFe ")));
    EXPECT_EQ(Validar(nfe, rec.Gerador.ArquivoFormatoXML, QStringLiteral("consReciNFe_v4.00.xsd")), QString());
    EXPECT_EQ(rec.ObterNomeArquivo(), QStringLiteral("431000012345678-ped-rec.xml"));

    TConsCad cad;
    cad.UF = QStringLiteral("SP");
    cad.CNPJ = kCNPJ;
    // The registration query has its own version, 2.00, and is checked against a schema of that
    // version while the other messages here use 4.00.
    cad.Versao = QStringLiteral("2.00");
    EXPECT_TRUE(cad.GerarXML());
    EXPECT_EQ(Validar(nfe, cad.Gerador.ArquivoFormatoXML, QStringLiteral("consCad_v2.00.xsd")), QString());

    TinutNFe inut = Inutilizacao();
    EXPECT_TRUE(inut.GerarXML());
    // Signing works on the generated text, so GerarXML must come first. The two names are the root
    // element and the element inside it that is signed; the schema is applied to the signed
    // result, not to the bare request.
    const QString assinado = nfe.SSL().Assinar(inut.Gerador.ArquivoFormatoXML, QStringLiteral("inutNFe"), QStringLiteral("infInut"));
    EXPECT_EQ(Validar(nfe, assinado, QStringLiteral("inutNFe_v4.00.xsd")), QString());
    EXPECT_EQ(XmlSec(assinado, "infInut"), QString());
}

TEST(ConsultasNFe, CasosDoLeiaute)
{
    // Year 2019 or 19, state 35, series 1, numbers 10 to 12.
    for (int ano : {2019, 19}) {
        TinutNFe inut = Inutilizacao();
        inut.ano = ano;
        EXPECT_TRUE(inut.GerarXML()) << inut.Gerador.ListaDeAlertas.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(inut.IDInutilizacao.size(), 43);
        // Worked out: ID, state 35, year 19, the 14 digits of the CNPJ, model 65, series 001, then
        // 000000010 and 000000012. That is 2+2+2+14+2+3+9+9 = 43 characters, so series and numbers
        // must be padded with zeros for the length to hold.
        EXPECT_EQ(inut.IDInutilizacao, QStringLiteral("ID3519") + kCNPJ + QStringLiteral("65001000000010000000012"));
        // GerarXML changes the object itself: 2019 is reduced to 19 in the field, and a year
        // already given as 19 stays as it is.
        EXPECT_EQ(inut.ano, 19);
        XmlNFe doc(inut.Gerador.ArquivoFormatoXML);
        EXPECT_EQ(doc.texto(QStringLiteral("/n:inutNFe/n:infInut/n:ano")), QStringLiteral("19"));
        EXPECT_EQ(doc.texto(QStringLiteral("/n:inutNFe/n:infInut/@Id")), inut.IDInutilizacao);
        // The file name drops the two letters ID and keeps the 41 digits.
        EXPECT_EQ(inut.ObterNomeArquivo(), inut.IDInutilizacao.mid(2) + QStringLiteral("-ped-inu.xml"));
    }

    // A last number below the first: the message is whole, the alert recorded.
    TinutNFe invertida = Inutilizacao();
    invertida.nNFIni = 12;
    invertida.nNFFin = 10;
    // A false result means that alerts were recorded, not that nothing was written. A caller that
    // ignores it still holds a complete XML with the inverted range 12 to 10.
    EXPECT_FALSE(invertida.GerarXML());
    EXPECT_TRUE(invertida.Gerador.ArquivoFormatoXML.endsWith(QLatin1String("</infInut></inutNFe>")));
    // An ASSERT, because the lines below index the first alert and an empty list would break them.
    ASSERT_EQ(invertida.Gerador.ListaDeAlertas.size(), 1);
    EXPECT_TRUE(invertida.Gerador.ListaDeAlertas[0].contains(QStringLiteral("O numero final não pode ser menor que o inicial")));
    EXPECT_TRUE(invertida.Gerador.ListaDeAlertas[0].contains(QStringLiteral("DP13")));

    // IE and CNPJ both filled: only IE.
    TConsCad cad;
    cad.UF = QStringLiteral("SP");
    cad.IE = QStringLiteral("110042490114");
    cad.CNPJ = kCNPJ;
    cad.Versao = QStringLiteral("2.00");
    cad.GerarXML();
    XmlNFe c(cad.Gerador.ArquivoFormatoXML);
    // The child names come back in document order, so this one comparison shows both that CNPJ is
    // left out and that UF precedes IE.
    EXPECT_EQ(c.filhos(QStringLiteral("/n:ConsCad/n:infCons")), QStringLiteral("xServ UF IE"));

    // No cUF when it is not asked for.
    TConsStatServ status(QStringLiteral("4.00"), NameSpaceNFe(), QString(), false);
    status.GerarXML();
    EXPECT_EQ(XmlNFe(status.Gerador.ArquivoFormatoXML).filhos(QStringLiteral("/n:consStatServ")), QStringLiteral("tpAmb xServ"));

    // A short receipt is written anyway, with its alert.
    TConsReciDFe rec(QStringLiteral("4.00"), NameSpaceNFe(), QStringLiteral("NFe"));
    // Five digits, against the fifteen of the receipt accepted in PedidosValidosPelosSchemas.
    rec.nRec = QStringLiteral("12345");
    EXPECT_FALSE(rec.GerarXML());
    EXPECT_TRUE(rec.Gerador.ArquivoFormatoXML.contains(QLatin1String("<nRec>12345</nRec>")));
    EXPECT_EQ(rec.Gerador.ListaDeAlertas.size(), 1);

    // A bad state and CNPJ are alerts too.
    TinutNFe ruim = Inutilizacao();
    ruim.cUF = 99;
    ruim.CNPJ = QStringLiteral("11222333000100");
    EXPECT_FALSE(ruim.GerarXML());
    // One alert for state 99 and one for the CNPJ, whose last two digits are 00 instead of 81.
    // Filtering by text keeps the count to invalid-content alerts.
    EXPECT_EQ(ruim.Gerador.ListaDeAlertas.filter(QStringLiteral("Conteúdo inválido")).size(), 2);
}

TEST(ConsultasNFe, RespostasLidas)
{
    TRetConsStatServ status;
    // The answer is handed over as text in Leitor.Arquivo before LerXml is called. It sits inside
    // an envelope whose prefix is not declared, so the reader has to reach retConsStatServ without
    // relying on that namespace.
    status.Leitor.Arquivo = QStringLiteral(
        "<soap:x><retConsStatServ versao=\"4.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\"><tpAmb>2</tpAmb>"
        "<verAplic>SP_NFE_PL009_V4</verAplic><cStat>107</cStat><xMotivo>Serviço em Operação</xMotivo><cUF>35</cUF>"
        "<dhRecbto>2024-03-05T10:11:12-03:00</dhRecbto><tMed>3</tMed><dhRetorno>2024-03-05T11:00:00-03:00</dhRetorno>"
        "<xObs>A &amp; B</xObs></retConsStatServ></soap:x>");
    ASSERT_TRUE(status.LerXml());
    EXPECT_EQ(status.versao, QStringLiteral("4.00"));
    EXPECT_EQ(status.tpAmb, taHomologacao);
    EXPECT_EQ(status.cStat, 107);
    EXPECT_EQ(status.xMotivo, QStringLiteral("Serviço em Operação"));
    EXPECT_EQ(status.cUF, 35);
    EXPECT_EQ(status.tMed, 3);
    // The clock time is expected as written in the answer, not shifted from -03:00 to the zone of
    // the machine running the test.
    EXPECT_EQ(status.dhRecbto.time(), QTime(10, 11, 12));
    EXPECT_TRUE(status.dhRetorno.isValid());
    EXPECT_EQ(status.xObs, QStringLiteral("A & B"));
    TRetConsStatServ nada;
    nada.Leitor.Arquivo = QStringLiteral("<retConsSitNFe/>");
    // Text without the expected element makes LerXml return false, which is how a caller tells a
    // foreign answer from a read one.
    EXPECT_FALSE(nada.LerXml());

    TRetInutNFe inu;
    inu.Leitor.Arquivo = QStringLiteral(
        "<retInutNFe versao=\"4.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\"><infInut><tpAmb>2</tpAmb>"
        "<verAplic>SP</verAplic><cStat>102</cStat><xMotivo>Inutilização de número homologado</xMotivo><cUF>35</cUF>"
        "<ano>19</ano><CNPJ>11222333000181</CNPJ><mod>65</mod><serie>1</serie><nNFIni>10</nNFIni><nNFFin>12</nNFFin>"
        "<dhRecbto>2019-06-01T10:00:00-03:00</dhRecbto><nProt>135190000000001</nProt></infInut></retInutNFe>");
    ASSERT_TRUE(inu.LerXml());
    EXPECT_EQ(inu.cStat, 102);
    EXPECT_EQ(inu.Modelo, 65);
    EXPECT_EQ(inu.nNFFin, 12);
    EXPECT_EQ(inu.nProt, QStringLiteral("135190000000001"));
    TRetInutNFe vazio;
    vazio.Leitor.Arquivo = QStringLiteral("<outro/>");
    EXPECT_FALSE(vazio.LerXml());
}

// A processed voiding file: the request with its signature, and the answer in RetInutNFe.
TEST(ConsultasNFe, ProcInutNFeLido)
{
    TinutNFe pedido = Inutilizacao();
    // Generating fills IDInutilizacao, which the signature's Reference needs just below; without
    // this call the URI would not name the request.
    pedido.GerarXML();
    const QString assinatura = QStringLiteral(
        "<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\"><SignedInfo><Reference URI=\"#") + pedido.IDInutilizacao
        + QStringLiteral("\"><DigestValue>ZGlnZXN0</DigestValue></Reference></SignedInfo><SignatureValue>c2ln</SignatureValue>"
                         "<KeyInfo><X509Data><X509Certificate>Y2VydA==</X509Certificate></X509Data></KeyInfo></Signature>");
    QString assinado = pedido.Gerador.ArquivoFormatoXML;
    // Inserted before the last closing tag, so Signature becomes the final child of inutNFe, after
    // infInut.
    assinado.insert(assinado.lastIndexOf(QLatin1String("</inutNFe>")), assinatura);
    // Request and answer both have an infInut with tags of the same names, such as cUF and nNFIni.
    // The reader must keep the two blocks apart: the request's ID and justification go to the
    // object, the status and protocol to RetInutNFe.
    const QString proc = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><ProcInutNFe versao=\"4.00\" "
                                        "xmlns=\"http://www.portalfiscal.inf.br/nfe\">")
                         + assinado
                         + QStringLiteral("<retInutNFe versao=\"4.00\"><infInut Id=\"ID135190000000001\"><tpAmb>2</tpAmb>"
                                          "<verAplic>SP</verAplic><cStat>102</cStat><xMotivo>Homologado</xMotivo>"
                                          "<cUF>35</cUF><ano>19</ano><CNPJ>11222333000181</CNPJ><mod>65</mod>"
                                          "<serie>1</serie><nNFIni>10</nNFIni><nNFFin>12</nNFFin>"
                                          "<dhRecbto>2019-06-01T10:00:00-03:00</dhRecbto><nProt>135190000000001</nProt>"
                                          "</infInut></retInutNFe></ProcInutNFe>");
    QTemporaryDir dir;
    const QString arquivo = dir.filePath(QStringLiteral("proc.xml"));
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(proc.toUtf8());
    // Closed before reading, so the buffered text is on disk when LerXML opens the file by its
    // path.
    f.close();

    TinutNFe lido;
    // LerXML takes a file path here, unlike the LerXml of the answer classes above, which reads
    // the text already placed in Leitor.Arquivo.
    ASSERT_TRUE(lido.LerXML(arquivo));
    EXPECT_EQ(lido.IDInutilizacao, pedido.IDInutilizacao);
    EXPECT_EQ(lido.Versao, QStringLiteral("4.00"));
    EXPECT_EQ(lido.cUF, 35);
    EXPECT_EQ(lido.nNFIni, 10);
    // The accent of the original justification does not survive the trip through the generated
    // XML: Números comes back as Numeros.
    EXPECT_EQ(lido.xJust, QStringLiteral("Numeros pulados pelo sistema de vendas"));
    EXPECT_EQ(lido.signature.URI, QLatin1Char('#') + pedido.IDInutilizacao);
    EXPECT_EQ(lido.signature.DigestValue, QStringLiteral("ZGlnZXN0"));
    EXPECT_EQ(lido.signature.X509Certificate, QStringLiteral("Y2VydA=="));
    const TRetInutNFe& r = lido.RetInutNFe();
    EXPECT_EQ(r.cStat, 102);
    EXPECT_EQ(r.xMotivo, QStringLiteral("Homologado"));
    EXPECT_EQ(r.nProt, QStringLiteral("135190000000001"));
    EXPECT_EQ(r.Serie, 1);
    EXPECT_EQ(r.nNFFin, 12);
    // Written again, the request carries the signature read.
    lido.GerarXML();
    // The digest is the one that was read, so GerarXML copies the stored signature fields and does
    // not compute new ones.
    EXPECT_TRUE(lido.Gerador.ArquivoFormatoXML.contains(QLatin1String("<DigestValue>ZGlnZXN0</DigestValue>")));
}
