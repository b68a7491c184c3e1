// The enveloped signature on libxml2: our signed NFC-e and NF-e verified by xmlsec1 as an outside
// verifier, texts that must come out as they were digested, re-signing, the declaration, tampered
// documents refused with their reason, hostile input, and schema validation with the official
// schemas.
#include "CertificadosTeste.h"

#include <VOZaDFeException.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <libxml/parser.h>
#include <libxml/tree.h>

using namespace certteste;

namespace {

// The Id of the signed element in nfce.xml. Tests compose the expected Reference URI from it ("#"
// followed by this text) and use it to find and rewrite the infNFe start tag, so it has to change
// together with the fixture.
const QString ID_NFCE = QStringLiteral("NFe35241211222333000181650010000001231000001236");

// Fixes the two names used in these tests: NFe is the document element and infNFe the element that
// is signed. A failure comes out as an exception, which the tests that expect one catch through
// Mensagem.
QString Assinar(TDFeSSL& ssl, const QString& xml)
{
    return ssl.Assinar(xml, QStringLiteral("NFe"), QStringLiteral("infNFe"));
}

// xmlsec1 on the text: its exit status and what it said.
Saida Xmlsec(const QString& xml, const QStringList& opcoes)
{
    // The directory and the document in it are deleted when this object leaves scope. Executar
    // returns the exit status, so xmlsec1 has already read the file by then.
    QTemporaryDir dir;
    const QString caminho = dir.filePath(QStringLiteral("doc.xml"));
    QFile f(caminho);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(xml.toUtf8());
    // Closing flushes Qt's write buffer; without it xmlsec1 could find an empty or cut document.
    f.close();
    return Executar(QStringLiteral("xmlsec1"), QStringList{QStringLiteral("--verify")} + opcoes + QStringList{caminho});
}

// No DTD declares which attribute is an ID, so xmlsec1 has to be told that Id on infNFe is one;
// otherwise a Reference such as "#NFe35..." could not be resolved. The root certificate makes it
// check the chain of the embedded certificate as well.
QStringList ComCA()
{
    return {QStringLiteral("--id-attr:Id"), QStringLiteral("infNFe"), QStringLiteral("--trusted-pem"),
            Arquivo(QStringLiteral("ca.pem"))};
}

// Folds the verdict and its reason into one string, so a single comparison checks both. A refusal
// without a message reads as "FALHA: " with nothing after it, which some tampering cases expect.
// Pass ok only when the bare verdict is needed.
QString Verificar(TDFeSSL& ssl, const QString& xml, bool* ok = nullptr)
{
    QString msg;
    const bool r = ssl.VerificarAssinatura(xml, msg, QStringLiteral("infNFe"));
    if (ok)
        *ok = r;
    return r ? QStringLiteral("OK") : QStringLiteral("FALHA: ") + msg;
}

// The text of the first element of that name, as a parser reads it.
QString TextoDe(const QString& xml, const char* elemento)
{
    const QByteArray b = xml.toUtf8();
    // The text is parsed from memory by explicit length, with network access forbidden. When it
    // does not parse, doc is null, the search is skipped and the placeholder is returned, so a
    // comparison fails with a readable value.
    xmlDocPtr doc = xmlReadMemory(b.constData(), int(b.size()), nullptr, "UTF-8", XML_PARSE_NONET);
    QString r = QStringLiteral("(não encontrado)");
    // A std::function rather than auto, because the lambda calls itself by name to go down into
    // the children while the loop walks the siblings.
    std::function<void(xmlNode*)> busca = [&](xmlNode* n) {
        for (; n; n = n->next) {
            if (n->type == XML_ELEMENT_NODE && qstrcmp(reinterpret_cast<const char*>(n->name), elemento) == 0) {
                // xmlNodeGetContent hands over an allocated copy with the references already
                // resolved, so "&#10;" arrives here as a real line break. The copy belongs to the
                // caller and is freed after conversion.
                xmlChar* c = xmlNodeGetContent(n);
                r = QString::fromUtf8(reinterpret_cast<const char*>(c));
                xmlFree(c);
                return;
            }
            busca(n->children);
        }
    };
    if (doc)
        busca(doc->children);
    xmlFreeDoc(doc);
    return r;
}

// Turns an expected exception into its text. When nothing is thrown the result is "(nada)", so a
// test waiting for an error message fails instead of passing silently. Exceptions of other types
// go through to the test framework.
QString Mensagem(const std::function<void()>& f)
{
    try {
        f();
    } catch (const EVOZaDFeException& e) {
        return e.mensagem();
    }
    return QStringLiteral("(nada)");
}

}  // namespace

// Two digests by two documents give four signed texts. Each goes through the same steps: shape of
// the text, outside verifier, our own verifier, and a second signing. The last part uses one more
// NFC-e to check the Reference and what xmlsec1 makes of other keys.
TEST(VOZaDFeXsLibXml2, NFCeENFeAssinadasConferemNoXmlsec1)
{
    for (TSSLDgst digest : {dgstSHA1, dgstSHA256}) {
        for (const char* fixture : {"nfce.xml", "nfe.xml"}) {
            TDFeSSL ssl;
            Configurar(ssl, QStringLiteral("empresa.pfx"), digest);
            const QString assinado = Assinar(ssl, Fixture(fixture));
            // The space after the name matters: "<SignatureValue>" starts with the same letters
            // and would be counted too without it.
            EXPECT_EQ(assinado.count(QStringLiteral("<Signature ")), 1);
            // The Signature closes NFe, after infNFeSupl for an NFC-e.
            EXPECT_TRUE(assinado.endsWith(QStringLiteral("</Signature></NFe>"))) << fixture;
            // Line breaks are refused everywhere, base64 values included, so the whole document is
            // a single line.
            EXPECT_FALSE(assinado.contains(QLatin1Char('\n')) || assinado.contains(QLatin1Char('\r'))) << fixture;
            // Elements without content must be written as a start and an end tag, the way
            // canonical XML has them, and not in the short form.
            EXPECT_FALSE(assinado.contains(QStringLiteral("/>"))) << fixture;
            EXPECT_TRUE(assinado.startsWith(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><NFe ")));
            const Saida s = Xmlsec(assinado, ComCA());
            EXPECT_EQ(s.rc, 0) << fixture << " " << s.err.toStdString();
            EXPECT_EQ(Verificar(ssl, assinado), QStringLiteral("OK")) << fixture;
            // The verifier leaves no certificate loaded: the next signing loads the configured one.
            EXPECT_FALSE(ssl.CertificadoLido());
            // Signing a signed document replaces its signature. RSA signatures of the rsa-sha1 and
            // rsa-sha256 kind have no random part, so the same key over the same content must give
            // the same bytes. It also shows that signing works right after a verification has
            // dropped the certificate.
            EXPECT_EQ(Assinar(ssl, assinado), assinado) << fixture;
        }
    }
    TDFeSSL ssl;
    Configurar(ssl);
    const QString assinado = Assinar(ssl, Fixture("nfce.xml"));
    EXPECT_TRUE(assinado.contains(QStringLiteral("<Reference URI=\"#") + ID_NFCE + QStringLiteral("\">")));
    // Here xmlsec1 gets the company's certificate directly and takes the key from it, so this
    // checks the signature against a known key and not through the authority's root.
    const Saida s = Xmlsec(assinado, {QStringLiteral("--id-attr:Id"), QStringLiteral("infNFe"), QStringLiteral("--pubkey-cert-pem"),
                                       Arquivo(QStringLiteral("empresa.pem"))});
    EXPECT_EQ(s.rc, 0) << s.err.toStdString();
    // Another authority's root does not vouch for it.
    EXPECT_NE(Xmlsec(assinado, {QStringLiteral("--id-attr:Id"), QStringLiteral("infNFe"), QStringLiteral("--trusted-pem"),
                                Arquivo(QStringLiteral("outra-ca.pem"))}).rc,
              0);
}

// Keeps two questions apart: whether the signature matches the document, and whether the
// certificate inside it leads to an accepted root. The same certificate passes under one root file
// and fails under another, while the signature stays good.
TEST(VOZaDFeXsLibXml2, CadeiaDoCertificadoDaAssinaturaAParte)
{
    TDFeSSL ssl;
    Configurar(ssl);
    const QString assinado = Assinar(ssl, Fixture("nfce.xml"));
    // 17 is the length of "<X509Certificate>", so i points at the first base64 character and the
    // mid below takes what lies before the end tag.
    const qsizetype i = assinado.indexOf(QStringLiteral("<X509Certificate>")) + 17;
    const QString certificado = assinado.mid(i, assinado.indexOf(QStringLiteral("</X509Certificate>")) - i);
    QString msg;
    // A signature that verifies says nothing of who vouches for its certificate: that is asked apart.
    EXPECT_EQ(Verificar(ssl, assinado), QStringLiteral("OK"));
    ssl.SetArquivoCertificadosRaiz(Arquivo(QStringLiteral("ca.pem")));
    EXPECT_TRUE(ssl.VerificarCadeiaCertificado(certificado, msg)) << msg.toStdString();
    // Changing the root file on the same facade must take effect on the next call; a chain result
    // kept from ca.pem would make the following check pass wrongly.
    ssl.SetArquivoCertificadosRaiz(Arquivo(QStringLiteral("outra-ca.pem")));
    EXPECT_FALSE(ssl.VerificarCadeiaCertificado(certificado, msg));
    EXPECT_TRUE(msg.startsWith(QStringLiteral("Cadeia do Certificado não confere: "))) << msg.toStdString();
    // Eight base64 characters, two of them padding, give four bytes: too few for a certificate.
    // Such input must come back as false, not as an exception.
    EXPECT_FALSE(ssl.VerificarCadeiaCertificado(QStringLiteral("bm9wZQ=="), msg));
    EXPECT_FALSE(ssl.CertificadoLido());
}

// An expired certificate does not stop the signing, nor does our verifier refuse the result,
// because it does not judge the validity period.
TEST(VOZaDFeXsLibXml2, CertificadoVencidoAssinaEConfereNaDataDele)
{
    TDFeSSL ssl;
    Configurar(ssl, QStringLiteral("vencido.pfx"));
    const QString assinado = Assinar(ssl, Fixture("nfce.xml"));
    EXPECT_EQ(Verificar(ssl, assinado), QStringLiteral("OK"));
    // xmlsec1 does check the period, so it is told to judge the chain as of a day in 1999, inside
    // the certificate's life. With today's date the chain would be refused.
    EXPECT_EQ(Xmlsec(assinado, ComCA() + QStringList{QStringLiteral("--verification-time"), QStringLiteral("1999-06-01 12:00:00")}).rc, 0);
}

// What is digested and what is written must be the same text. Each case puts a piece of raw XML
// into infCpl, signs it, and checks what a parser reads back, both verifiers, and a second
// signing.
TEST(VOZaDFeXsLibXml2, TextosSaemComoForamResumidos)
{
    // xCpl is XML source, already escaped, and lido is what a parser must read from the signed
    // text. Raw line breaks vanish with nothing in their place: "linha 1\r\nlinha 2" reads "linha
    // 1linha 2". A break written as "&#10;" is content and stays, as do a trailing space and a
    // tab.
    const struct {
        const char* xCpl;
        const char* lido;
    } casos[] = {
        {"linha 1\r\nlinha 2\nlinha 3", "linha 1linha 2linha 3"},
        {"quebra&#10;por referência", "quebra\npor referência"},
        {"espaço no fim ", "espaço no fim "},
        {"Pão &amp; Cia &lt;ç&gt; áéíóú ÂÊÔ ãõ", "Pão & Cia <ç> áéíóú ÂÊÔ ãõ"},
        {"tab\there", "tab\there"},
    };
    for (const auto& c : casos) {
        QString xml = Fixture("nfce.xml");
        xml.replace(QStringLiteral("Obrigado &amp; volte sempre"), QString::fromUtf8(c.xCpl));
        TDFeSSL ssl;
        Configurar(ssl);
        const QString assinado = Assinar(ssl, xml);
        EXPECT_EQ(TextoDe(assinado, "infCpl"), QString::fromUtf8(c.lido)) << c.xCpl;
        // Together with the check above, this pins the "&#10;" case: a parser reads a line break
        // there, yet the text holds none, so the break has to be written as a reference still.
        EXPECT_FALSE(assinado.contains(QLatin1Char('\n'))) << c.xCpl;
        EXPECT_EQ(Verificar(ssl, assinado), QStringLiteral("OK")) << c.xCpl;
        const Saida s = Xmlsec(assinado, ComCA());
        EXPECT_EQ(s.rc, 0) << c.xCpl << " " << s.err.toStdString();
        // Signing again gives the same text: nothing drifts.
        EXPECT_EQ(Assinar(ssl, assinado), assinado) << c.xCpl;
    }
}

// Signs with one certificate and then, through a second facade, with another one and SHA-256. The
// new signature must take the place of the old one, not stand beside it.
TEST(VOZaDFeXsLibXml2, NovaAssinaturaSubstituiAAnterior)
{
    TDFeSSL ssl;
    Configurar(ssl);
    const QString primeira = Assinar(ssl, Fixture("nfe.xml"));
    TDFeSSL outro;
    Configurar(outro, QStringLiteral("icp-empresa.pfx"), dgstSHA256);
    // Whatever Signature name and namespace the caller gives, the standard element is the one taken.
    const QString segunda = outro.Assinar(primeira, QStringLiteral("NFe"), QStringLiteral("infNFe"), QStringLiteral("ds:Assinatura"),
                                          QStringLiteral("xmlns:ds=\"urn:outro\""));
    EXPECT_EQ(segunda.count(QStringLiteral("<Signature ")), 1);
    // The first signature used the default rsa-sha1, so finding rsa-sha256 shows that the one
    // signature left is the second.
    EXPECT_TRUE(segunda.contains(QStringLiteral("rsa-sha256")));
    EXPECT_EQ(Verificar(outro, segunda), QStringLiteral("OK"));
    QString msg;
    // The names given to the verifier do not select the element either: "Outra" in "urn:outro" is
    // not in the document, and the standard Signature is still found and checked.
    EXPECT_TRUE(outro.VerificarAssinatura(segunda, msg, QStringLiteral("infNFe"), QStringLiteral("Outra"), QStringLiteral("urn:outro")))
        << msg.toStdString();
    EXPECT_EQ(Xmlsec(segunda, ComCA()).rc, 0);
}

// A declaration that names UTF-8 is given back character by character, with its letter case,
// single quotes and standalone. With no declaration, or one without an encoding, the signed text
// starts at the root element.
TEST(VOZaDFeXsLibXml2, DeclaracaoDaEntradaMantida)
{
    // Cutting from "<NFe" drops the fixture's own declaration, so each case can put its own in
    // front.
    const QString corpo = Fixture("nfce.xml").mid(Fixture("nfce.xml").indexOf(QStringLiteral("<NFe")));
    const struct {
        QString declaracao;
        QString inicio;
    } casos[] = {
        {QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>"), QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?><NFe ")},
        {QStringLiteral("<?xml version='1.0' encoding='UTF-8' standalone='yes'?>"),
         QStringLiteral("<?xml version='1.0' encoding='UTF-8' standalone='yes'?><NFe ")},
        // Without a UTF-8 declaration the result has none.
        {QString(), QStringLiteral("<NFe ")},
        {QStringLiteral("<?xml version=\"1.0\"?>"), QStringLiteral("<NFe ")},
    };
    for (const auto& c : casos) {
        TDFeSSL ssl;
        Configurar(ssl);
        const QString assinado = Assinar(ssl, c.declaracao + corpo);
        // The expected start runs on into "<NFe ", so it also fails when something is left between
        // the declaration and the root, such as a second declaration.
        EXPECT_TRUE(assinado.startsWith(c.inicio)) << c.declaracao.toStdString() << " -> " << assinado.left(80).toStdString();
        EXPECT_EQ(Verificar(ssl, assinado), QStringLiteral("OK"));
    }
}

// Without an Id there is nothing for a "#..." Reference to point at, so the Reference URI is
// empty, which in XML signatures means the whole document apart from the signature itself.
TEST(VOZaDFeXsLibXml2, SemIdAssinaODocumentoInteiro)
{
    QString xml = Fixture("nfce.xml");
    // The space after the attribute goes with it, so the tag is left as "<infNFe versao=...".
    xml.replace(QStringLiteral("Id=\"") + ID_NFCE + QStringLiteral("\" "), QString());
    TDFeSSL ssl;
    Configurar(ssl);
    const QString assinado = Assinar(ssl, xml);
    EXPECT_TRUE(assinado.contains(QStringLiteral("<Reference URI=\"\">")));
    EXPECT_EQ(Verificar(ssl, assinado), QStringLiteral("OK"));
    // No --id-attr this time: an empty URI needs no ID to be resolved.
    EXPECT_EQ(Xmlsec(assinado, {QStringLiteral("--trusted-pem"), Arquivo(QStringLiteral("ca.pem"))}).rc, 0);
    QString alterado = assinado;
    // urlChave is in infNFeSupl, outside infNFe. When infNFe is signed by Id a change here would
    // go unnoticed; its refusal shows that the digest covers the whole document. The message still
    // names infNFe because that is the element the caller asked about.
    alterado.replace(QStringLiteral("<urlChave>https"), QStringLiteral("<urlChave>http"));
    EXPECT_EQ(Verificar(ssl, alterado), QStringLiteral("FALHA: DigestValue não confere. Conteúdo de \"infNFe\" foi alterado"));
}

// Starts from one good signed NFC-e and makes one change per case. Faults of structure (a second
// Signature, a wrong URI, a second Reference) each have their own message, a changed value gives
// the digest message, and a signature that does not hold gives an empty one.
TEST(VOZaDFeXsLibXml2, AdulteradosFalhamComOMotivo)
{
    TDFeSSL ssl;
    Configurar(ssl);
    const QString assinado = Assinar(ssl, Fixture("nfce.xml"));
    // Takes the whole Signature element. The 12 is the length of "</Signature>", which brings the
    // end tag into the cut; "</Reference>" has the same length, hence the same 12 in the table.
    const QString assinatura = assinado.mid(assinado.indexOf(QStringLiteral("<Signature ")),
                                            assinado.indexOf(QStringLiteral("</Signature>")) + 12 - assinado.indexOf(QStringLiteral("<Signature ")));
    // The Reference must name the Id of the element asked about. Even an empty URI, right for a
    // document without an Id, is refused here, since infNFe does have one.
    const QString uri = QStringLiteral("URI=\"#") + ID_NFCE + QStringLiteral("\"");
    const struct {
        const char* caso;
        QString de;
        QString para;
        // The exact text from Verificar. The last two cases break the signature itself: four more
        // base64 characters put three extra bytes before the SignatureValue, and one space inside
        // SignedInfo changes the bytes that were signed.
        QString resultado;
    } casos[] = {
        {"valor alterado", QStringLiteral("<vNF>10.00</vNF>"), QStringLiteral("<vNF>1.00</vNF>"),
         QStringLiteral("FALHA: DigestValue não confere. Conteúdo de \"infNFe\" foi alterado")},
        {"segunda assinatura", QStringLiteral("</NFe>"), assinatura + QStringLiteral("</NFe>"),
         QStringLiteral("FALHA: Erro: Mais de uma assinatura encontrada")},
        {"referência a outro elemento", uri, QStringLiteral("URI=\"#outro\""),
         QStringLiteral("FALHA: Erro: Reference URI \"#outro\" não corresponde ao Id \"") + ID_NFCE + QStringLiteral("\" de \"infNFe\"")},
        {"URI vazio num elemento com Id", uri, QStringLiteral("URI=\"\""),
         QStringLiteral("FALHA: Erro: Reference URI \"\" não corresponde ao Id \"") + ID_NFCE + QStringLiteral("\" de \"infNFe\"")},
        {"segunda Reference", QStringLiteral("</SignedInfo>"),
         assinatura.mid(assinatura.indexOf(QStringLiteral("<Reference ")),
                        assinatura.indexOf(QStringLiteral("</Reference>")) + 12 - assinatura.indexOf(QStringLiteral("<Reference ")))
             + QStringLiteral("</SignedInfo>"),
         QStringLiteral("FALHA: Erro: A assinatura deve ter exatamente uma Reference")},
        // A signature that does not verify says nothing more.
        {"SignatureValue alterado", QStringLiteral("<SignatureValue>"), QStringLiteral("<SignatureValue>AAAA"), QStringLiteral("FALHA: ")},
        {"SignedInfo alterado", QStringLiteral("#rsa-sha1\">"), QStringLiteral("#rsa-sha1\"> "), QStringLiteral("FALHA: ")},
    };
    // The untouched text must pass first, so that each refusal below can be put down to its own
    // change.
    EXPECT_EQ(Verificar(ssl, assinado), QStringLiteral("OK"));
    for (const auto& c : casos) {
        QString alterado = assinado;
        // If the fixture stops containing the piece to change, the case must stop here: there
        // would be nothing to alter, and lastIndexOf would return -1 as the position.
        ASSERT_TRUE(alterado.contains(c.de)) << c.caso;
        // Replaces by position, at the last occurrence only, so that each case makes exactly one
        // change.
        alterado.replace(alterado.lastIndexOf(c.de), c.de.size(), c.para);
        EXPECT_EQ(Verificar(ssl, alterado), c.resultado) << c.caso;
        // A refused verification must leave no certificate loaded, just like a successful one.
        EXPECT_FALSE(ssl.CertificadoLido()) << c.caso;
    }
    // A Signature of the outside verifier's liking is no excuse either: xmlsec1 refuses the altered value.
    QString alterado = assinado;
    alterado.replace(QStringLiteral("<vNF>10.00</vNF>"), QStringLiteral("<vNF>1.00</vNF>"));
    EXPECT_NE(Xmlsec(alterado, ComCA()).rc, 0);
}

// Input that must be refused: a DOCTYPE with an external entity, badly formed XML, a document
// without a signature, and a wrong password. Signing reports by exception, while verification
// returns false and fills msg, with the same words for the same parser error.
TEST(VOZaDFeXsLibXml2, EntradaHostilOuMalFormada)
{
    QTemporaryDir dir;
    const QString segredo = dir.filePath(QStringLiteral("segredo.txt"));
    QFile f(segredo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // A marker that is easy to look for. If the entity were expanded, the file's content would
    // enter the document and could show up in an error message.
    f.write("SEGREDO-DO-SERVIDOR");
    f.close();
    QString hostil = Fixture("nfce.xml");
    // The DOCTYPE goes between the declaration and the root, where XML allows it, so the refusal
    // is for the DOCTYPE and not for its position. The entity it declares is then used in infCpl.
    hostil.replace(QStringLiteral("<NFe xmlns"), QStringLiteral("<!DOCTYPE NFe [<!ENTITY x SYSTEM \"file://") + segredo
                                                     + QStringLiteral("\">]><NFe xmlns"));
    hostil.replace(QStringLiteral("Obrigado &amp; volte sempre"), QStringLiteral("&x;"));

    TDFeSSL ssl;
    Configurar(ssl);
    const QString prefixo = QStringLiteral("Erro: Falha ao interpretar o XML \"xmlParseDoc\"");
    EXPECT_EQ(Mensagem([&] { Assinar(ssl, hostil); }), prefixo + QStringLiteral(" - documento com DOCTYPE não é aceito"));
    QString msg;
    EXPECT_FALSE(ssl.VerificarAssinatura(hostil, msg, QStringLiteral("infNFe")));
    EXPECT_EQ(msg, prefixo + QStringLiteral(" - documento com DOCTYPE não é aceito"));
    // Only this check needs the official schemas, so it alone is left out when they are absent and
    // the rest of the test still runs.
    if (QFileInfo::exists(Schemas())) {
        EXPECT_FALSE(ssl.Validar(hostil, Schemas() + QStringLiteral("/nfe_v4.00.xsd"), msg));
        EXPECT_FALSE(msg.contains(QStringLiteral("SEGREDO")));
    }

    // libxml2's own words follow the message.
    const QString mal = Fixture("nfce.xml").replace(QStringLiteral("</emit>"), QStringLiteral("</emitente>"));
    const QString erro = Mensagem([&] { Assinar(ssl, mal); });
    EXPECT_TRUE(erro.startsWith(prefixo + QStringLiteral(" - Opening and ending tag mismatch"))) << erro.toStdString();
    EXPECT_FALSE(ssl.VerificarAssinatura(QStringLiteral("<NFe>"), msg, QStringLiteral("infNFe")));
    EXPECT_TRUE(msg.startsWith(prefixo + QStringLiteral(" - "))) << msg.toStdString();
    // Well formed but never signed: the parser is content, and the message is about the missing
    // Signature node.
    EXPECT_FALSE(ssl.VerificarAssinatura(Fixture("nfce.xml"), msg, QStringLiteral("infNFe")));
    EXPECT_EQ(msg, QStringLiteral("Erro: Falha ao localizar o nó de Assinatura"));

    // A failed signing changes nothing that was there: the caller's text, and its earlier signed text.
    const QString entrada = Fixture("nfce.xml");
    const QString anterior = Assinar(ssl, entrada);
    // The certificate was already loaded by the signing above. The next signing must still fail,
    // so a new password has to make the facade read the certificate again and not go on with the
    // loaded one.
    ssl.SetSenha("errada");
    EXPECT_EQ(Mensagem([&] { Assinar(ssl, entrada); }),
              QStringLiteral("Erro ao ler informações do Certificado.\r\nProvavelmente a senha está errada"));
    EXPECT_EQ(entrada, Fixture("nfce.xml"));
    ssl.SetSenha(SENHA);
    // With the right password back, the same facade signs again and gives the same text, so the
    // failure left nothing behind in it.
    EXPECT_EQ(Assinar(ssl, entrada), anterior);
}

// Signed documents must satisfy the official schema with an empty message, and faulty ones must
// bring back libxml2's code and words, naming the element and the value. Skipped when the schemas
// are not on the machine.
TEST(VOZaDFeXsLibXml2, ValidacaoComOsSchemasOficiais)
{
    if (!QFileInfo::exists(Schemas()))
        GTEST_SKIP() << "official schemas not found in " << QDir::cleanPath(Schemas()).toStdString();
    const QString schema = Schemas() + QStringLiteral("/nfe_v4.00.xsd");
    TDFeSSL ssl;
    Configurar(ssl);
    QString msg;
    for (const char* fixture : {"nfce.xml", "nfe.xml"}) {
        const QString assinado = Assinar(ssl, Fixture(fixture));
        EXPECT_TRUE(ssl.Validar(assinado, schema, msg)) << fixture << " " << msg.toStdString();
        EXPECT_TRUE(msg.isEmpty());
    }
    // Unsigned, and with a value outside its list: libxml2's code and words.
    EXPECT_FALSE(ssl.Validar(Fixture("nfce.xml"), schema, msg));
    EXPECT_TRUE(msg.startsWith(QStringLiteral("1871 - Element '{http://www.portalfiscal.inf.br/nfe}NFe': Missing child element(s)")))
        << msg.toStdString();
    // The value is changed before signing, so the Signature the schema requires is there and tpAmb
    // is the one thing wrong.
    EXPECT_FALSE(ssl.Validar(Assinar(ssl, Fixture("nfce.xml").replace(QStringLiteral("<tpAmb>2</tpAmb>"), QStringLiteral("<tpAmb>3</tpAmb>"))),
                             schema, msg));
    EXPECT_TRUE(msg.contains(QStringLiteral("tpAmb"))) << msg.toStdString();
    EXPECT_TRUE(msg.contains(QStringLiteral("'3'"))) << msg.toStdString();

    // A small official schema with a document of its own.
    const QString status = Schemas() + QStringLiteral("/consStatServ_v4.00.xsd");
    const QString pedido = QStringLiteral("<consStatServ xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\">"
                                          "<tpAmb>2</tpAmb><cUF>35</cUF><xServ>STATUS</xServ></consStatServ>");
    EXPECT_TRUE(ssl.Validar(pedido, status, msg)) << msg.toStdString();
    // replace changes the string in place, so it works on a copy and leaves pedido as it is.
    EXPECT_FALSE(ssl.Validar(QString(pedido).replace(QStringLiteral("STATUS"), QStringLiteral("ESTADO")), status, msg));
    EXPECT_TRUE(msg.contains(QStringLiteral("xServ"))) << msg.toStdString();
}

// Separates two kinds of failure. A file that exists but is no usable schema (another root
// element, an unclosed one, an empty file) gives false and a message; an empty path or a missing
// file raises an exception.
TEST(VOZaDFeXsLibXml2, SchemaInvalidoOuAusente)
{
    QTemporaryDir dir;
    TDFeSSL ssl;
    Configurar(ssl);
    QString msg;
    const struct {
        const char* nome;
        QByteArray conteudo;
    } casos[] = {{"nao-xsd.xsd", "<a/>"}, {"quebrado.xsd", "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\">"}, {"vazio.xsd", ""}};
    for (const auto& c : casos) {
        const QString caminho = dir.filePath(QString::fromLatin1(c.nome));
        QFile f(caminho);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.conteudo);
        f.close();
        EXPECT_FALSE(ssl.Validar(QStringLiteral("<a/>"), caminho, msg)) << c.nome;
        EXPECT_TRUE(msg.startsWith(QStringLiteral("Erro: Schema inválido"))) << c.nome << " " << msg.toStdString();
    }
    EXPECT_EQ(Mensagem([&] { ssl.Validar(QStringLiteral("<a/>"), QString(), msg); }), QStringLiteral("Arquivo de Schema não especificado"));
    EXPECT_EQ(Mensagem([&] { ssl.Validar(QStringLiteral("<a/>"), QStringLiteral("/nao/existe.xsd"), msg); }),
              QStringLiteral("Arquivo \r\n/nao/existe.xsd\r\nNão encontrado"));
}

// Validates the same text twice against the same path, with the file rewritten in between. A
// compiled schema kept from the first call must not be used once the file has changed.
TEST(VOZaDFeXsLibXml2, SchemaAlteradoNoDiscoEhCompiladoDeNovo)
{
    QTemporaryDir dir;
    const QString caminho = dir.filePath(QStringLiteral("item.xsd"));
    auto gravar = [&](const char* tipo, const QDateTime& quando) {
        QFile f(caminho);
        // ASSERT_TRUE leaves only this lambda, not the test; the validation that follows would
        // then report the failure in its own way.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QByteArray("<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\"><xs:element name=\"item\" type=\"xs:")
                + tipo + "\"/></xs:schema>");
        // Qt sets file times only on an open file, so this comes before close.
        f.setFileTime(quando, QFileDevice::FileModificationTime);
        f.close();
    };
    TDFeSSL ssl;
    Configurar(ssl);
    QString msg;
    const QDateTime ontem = QDateTime::currentDateTime().addDays(-1);
    gravar("string", ontem);
    EXPECT_TRUE(ssl.Validar(QStringLiteral("<item>abc</item>"), caminho, msg)) << msg.toStdString();
    // The type of item goes from xs:string to xs:int under the same path, stamped 60 seconds after
    // the first. "abc" is a good string and no integer, so the verdict must turn from true to
    // false.
    gravar("int", ontem.addSecs(60));
    EXPECT_FALSE(ssl.Validar(QStringLiteral("<item>abc</item>"), caminho, msg));
    EXPECT_TRUE(msg.contains(QStringLiteral("xs:int"))) << msg.toStdString();
}

// The facade that signed may validate from what it kept of the signing, and that shortcut must not
// show. Verdict and message are compared with those of a second facade that has signed nothing.
TEST(VOZaDFeXsLibXml2, TextoRecemAssinadoTemOVeredictoDeUmaLeituraNova)
{
    if (!QFileInfo::exists(Schemas()))
        GTEST_SKIP() << "official schemas not found in " << QDir::cleanPath(Schemas()).toStdString();
    const QString schema = Schemas() + QStringLiteral("/nfe_v4.00.xsd");
    TDFeSSL ssl;
    Configurar(ssl);
    // This facade signs nothing: it parses every text it is given.
    TDFeSSL leitor;
    leitor.SetSSLXmlSignLib(xsLibXml2);
    const QString nfce = Fixture("nfce.xml");
    const QString corpo = RemoverDeclaracaoXml(nfce);
    const struct {
        const char* nome;
        QString entrada;
        bool valida;
    } casos[] = {
        {"valida", nfce, true},
        {"fora da lista", QString(nfce).replace(QStringLiteral("<tpAmb>2</tpAmb>"), QStringLiteral("<tpAmb>3</tpAmb>")), false},
        {"sem declaracao", corpo, true},
        // The facade puts this declaration back in place of the back-end's.
        {"declaracao propria", QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"yes\"?>") + corpo, true},
    };
    for (const auto& c : casos) {
        const QString assinado = Assinar(ssl, c.entrada);
        QString esperada;
        EXPECT_EQ(leitor.Validar(assinado, schema, esperada), c.valida) << c.nome << " " << esperada.toStdString();
        // Asks twice, because the first validation must not alter what the second one relies on.
        for (int vez = 0; vez < 2; ++vez) {
            QString msg;
            EXPECT_EQ(ssl.Validar(assinado, schema, msg), c.valida) << c.nome << " " << msg.toStdString();
            EXPECT_EQ(msg, esperada) << c.nome;
        }
    }

    // A signed text changed afterwards is judged as it stands, not as it was signed.
    const QString assinado = Assinar(ssl, QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>") + corpo);
    QString msg;
    // Changed after signing, on a copy: the text differs from the signed one in a single digit,
    // and that must be enough to have it judged anew.
    EXPECT_FALSE(ssl.Validar(QString(assinado).replace(QStringLiteral("<tpAmb>2</tpAmb>"), QStringLiteral("<tpAmb>3</tpAmb>")),
                             schema, msg));
    EXPECT_TRUE(msg.contains(QStringLiteral("tpAmb"))) << msg.toStdString();
    // The body is the one just signed and only the declaration is bad, since standalone takes just
    // "yes" or "no". A comparison that ignored the declaration would accept this text; it must
    // fail as a parse error.
    const QString declaracaoMalFormada =
        QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"talvez\"?>") + RemoverDeclaracaoXml(assinado);
    EXPECT_FALSE(ssl.Validar(declaracaoMalFormada, schema, msg));
    EXPECT_TRUE(msg.startsWith(QStringLiteral("Erro: Falha ao interpretar o XML \"xmlParseDoc\""))) << msg.toStdString();
    // The refusals above must not spoil the verdict on the signed text itself.
    EXPECT_TRUE(ssl.Validar(assinado, schema, msg)) << msg.toStdString();
}

// Groups put in before the Signature of the text just signed go into its tree: that text, and no
// other, is then validated on the tree, with the verdict and the message of a fresh parse; a text
// that is not the signed one with elements before a Signature reading as the signer's is parsed.
TEST(VOZaDFeXsLibXml2, GruposAntesDaAssinaturaNaArvore)
{
    if (!QFileInfo::exists(Schemas()))
        GTEST_SKIP() << "official schemas not found in " << QDir::cleanPath(Schemas()).toStdString();
    const QString schema = Schemas() + QStringLiteral("/nfe_v4.00.xsd");
    QString semGrupo = Fixture("nfce.xml");
    const qsizetype de = semGrupo.indexOf(QLatin1String("<infNFeSupl>"));
    // 13 is the length of "</infNFeSupl>", so the cut includes the end tag. The group is taken out
    // before signing and put back afterwards, which works because infNFeSupl lies outside the
    // signed infNFe.
    const qsizetype ate = semGrupo.indexOf(QLatin1String("</infNFeSupl>")) + 13;
    ASSERT_GT(de, 0);
    const QString grupo = semGrupo.mid(de, ate - de);
    semGrupo.remove(de, ate - de);
    const struct {
        const char* nome;
        QString antes;             // put in before the Signature
        const char* trocar;        // then replaced in the whole text by `por`
        const char* por;
        bool valida;
        // Whether the signer's tree should be used, independent of valida. A Signature that
        // differs only in writing, "<Transform .../>" for a start and end tag, still uses the
        // tree. A changed DigestValue does not, though the schema accepts it; an extra element
        // does, though the schema refuses it.
        bool naArvore;
    } casos[] = {
        {"grupo", grupo, nullptr, nullptr, true, true},
        {"tags vazias na assinatura", grupo, "></Transform>", "/>", true, true},
        {"grupo a mais, inválido", grupo + QStringLiteral("<extra>1</extra>"), nullptr, nullptr, false, true},
        {"texto entre os grupos", grupo + QStringLiteral("x"), nullptr, nullptr, false, false},
        {"grupo aberto", QStringLiteral("<infNFeSupl>"), nullptr, nullptr, false, false},
        {"assinatura diferente", grupo, "<DigestValue>", "<DigestValue>AAAA", true, false},
        {"assinado mudado", grupo, "<tpAmb>2</tpAmb>", "<tpAmb>3</tpAmb>", false, false},
        {"nada a mais", QString(), nullptr, nullptr, true, true},
    };
    TDFeSSL leitor;
    leitor.SetSSLXmlSignLib(xsLibXml2);
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        // A new facade for each case, because the groups added by one case stay in its tree and
        // would be seen by the next.
        TDFeSSL ssl;
        Configurar(ssl);
        const QString assinado = Assinar(ssl, semGrupo);
        QString acrescido = assinado;
        acrescido.insert(acrescido.indexOf(QLatin1String("<Signature ")), c.antes);
        if (c.trocar)
            acrescido.replace(QString::fromUtf8(c.trocar), QString::fromUtf8(c.por));
        ssl.AcrescentarAntesDaAssinatura(assinado, acrescido);
        QString esperada;
        const bool valida = leitor.Validar(acrescido, schema, esperada);
        EXPECT_EQ(valida, c.valida) << esperada.toStdString();
        // The counter is shared by all facades, so only its increase is compared. It is read after
        // the reference validation, leaving just the calls under test in the difference.
        const quint64 antes = TDFeSSLXmlSignLibXml2::ValidadasNaArvoreAssinada();
        QString msg;
        EXPECT_EQ(ssl.Validar(acrescido, schema, msg), valida);
        EXPECT_EQ(msg.toStdString(), esperada.toStdString());
        EXPECT_EQ(TDFeSSLXmlSignLibXml2::ValidadasNaArvoreAssinada() - antes, c.naArvore ? 1u : 0u);
        // The text as signed no longer describes the tree once it took the groups.
        if (c.naArvore && !c.antes.isEmpty()) {
            // Back to the text without the groups, which the tree no longer matches. It must be
            // parsed, so the count stays at the 1 of the previous validation, and the answer must
            // equal the reader's.
            EXPECT_EQ(ssl.Validar(assinado, schema, msg), leitor.Validar(assinado, schema, esperada));
            EXPECT_EQ(msg.toStdString(), esperada.toStdString());
            EXPECT_EQ(TDFeSSLXmlSignLibXml2::ValidadasNaArvoreAssinada() - antes, 1u);
        }
    }
}

TEST(VOZaDFeXsLibXml2, NosForaDoElementoAssinadoFicamComoEstavam)
{
    // Comments and instructions beside the root and elements beside the signed one come out in
    // place, and the signature still holds for an outside verifier.
    QString entrada = Fixture("nfce.xml");
    entrada.replace(QStringLiteral("<NFe xmlns"), QStringLiteral("<!-- caixa 1 --><?kestrunova turno=\"2\"?><NFe xmlns"));
    entrada.replace(QStringLiteral("<infNFe Id"), QStringLiteral("<!-- antes --><infNFe Id"));
    entrada.append(QStringLiteral("<!-- fim -->"));
    TDFeSSL ssl;
    Configurar(ssl);
    const QString assinado = Assinar(ssl, entrada);
    const QStringList pecas = {QStringLiteral("<!-- caixa 1 -->"), QStringLiteral("<?kestrunova turno=\"2\"?>"),
                               QStringLiteral("<NFe xmlns"), QStringLiteral("<!-- antes -->"), QStringLiteral("<infNFe Id"),
                               QStringLiteral("</infNFe><infNFeSupl>"), QStringLiteral("</infNFeSupl><Signature "),
                               QStringLiteral("</Signature></NFe>"), QStringLiteral("<!-- fim -->")};
    // The pieces are listed in document order and each search starts where the last piece was
    // found, so a piece that is present but out of order fails too.
    qsizetype de = 0;
    for (const QString& peca : pecas) {
        const qsizetype i = assinado.indexOf(peca, de);
        EXPECT_GE(i, de) << peca.toStdString() << " em " << assinado.toStdString();
        // A missing piece leaves the position alone, so the remaining ones are still looked for
        // and reported.
        de = i < 0 ? de : i;
    }
    const Saida s = Xmlsec(assinado, ComCA());
    EXPECT_EQ(s.rc, 0) << s.err.toStdString();
    EXPECT_EQ(Verificar(ssl, assinado), QStringLiteral("OK"));
    EXPECT_EQ(Assinar(ssl, assinado), assinado);
}

// The writers' text is serialised and canonicalised by the signer's own scan: the signed text is
// byte for byte what libxml2's walks give, for the shapes the scan takes (references and marks it
// rewrites, empty elements, attributes in any order, a namespace on the signed element, a CDATA
// beside it, blanks between elements) and for those it leaves to libxml2.
TEST(VOZaDFeXsLibXml2, FormaDiretaDaOsBytesDaArvore)
{
    // This and the next string must match the fixture's text exactly, since they are the places
    // where most cases make their replacement.
    const QString infCpl = QStringLiteral("<infCpl>Obrigado &amp; volte sempre</infCpl>");
    const QString inf = QStringLiteral("<infNFe Id=\"") + ID_NFCE + QStringLiteral("\" versao=\"4.00\">");
    const struct Caso {
        const char* nome;
        const char* fixture;
        QString de;
        QString para;
        // Whether the direct scan is expected to take this text. False does not mean an error: the
        // text is signed through libxml2's tree, with a result just as good.
        bool direta;
    } casos[] = {
        {"nfce", "nfce.xml", QString(), QString(), true},
        {"nfe", "nfe.xml", QString(), QString(), true},
        {"references", "nfce.xml", infCpl, QStringLiteral("<infCpl>&quot;a&quot; &#39;b&#39; &lt;c&gt; &amp; d > e \"f\" 'g'\tÁ ç €</infCpl>"), true},
        {"empty elements", "nfce.xml", infCpl, QStringLiteral("<infCpl/><obsCont xCampo=\"x\"/>"), true},
        {"empty outside", "nfce.xml", QStringLiteral("</qrCode>"), QStringLiteral("</qrCode><vazio a=\"1\"/>"), true},
        {"attributes reversed", "nfce.xml", inf, QStringLiteral("<infNFe versao=\"4.00\" Id=\"") + ID_NFCE + QStringLiteral("\">"), true},
        {"attribute characters", "nfce.xml", QStringLiteral("<det nItem=\"1\">"), QStringLiteral("<det nItem=\"1\" zz=\"a'b c/d=e\" Aa=\"\" a_b=\"x\">"), true},
        {"namespace on the signed element", "nfce.xml", inf,
         QStringLiteral("<infNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" Id=\"") + ID_NFCE + QStringLiteral("\" versao=\"4.00\">"), true},
        {"blanks between elements", "nfce.xml", QStringLiteral("<ide><cUF>"), QStringLiteral("<ide> \t <cUF>"), true},
        {"blanks outside", "nfce.xml", QStringLiteral("</infNFe>"), QStringLiteral("</infNFe>  "), true},
        {"other namespace outside", "nfce.xml", QStringLiteral("<infNFeSupl>"), QStringLiteral("<infNFeSupl xmlns=\"urn:outro\">"), true},
        {"CDATA inside", "nfce.xml", infCpl, QStringLiteral("<infCpl><![CDATA[a < b & c]]></infCpl>"), false},
        {"character reference", "nfce.xml", infCpl, QStringLiteral("<infCpl>caf&#233;</infCpl>"), false},
        {"comment", "nfce.xml", infCpl, QStringLiteral("<!-- x -->") + infCpl, false},
        {"prefix", "nfce.xml", QStringLiteral("<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\">"),
         QStringLiteral("<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" xmlns:x=\"urn:x\">"), false},
        {"attribute before the namespace", "nfce.xml", QStringLiteral("<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\">"),
         QStringLiteral("<NFe a=\"1\" xmlns=\"http://www.portalfiscal.inf.br/nfe\">"), false},
        {"namespace inside", "nfce.xml", infCpl, QStringLiteral("<infCpl xmlns=\"urn:outro\">x</infCpl>"), false},
        {"empty namespace on the signed element", "nfce.xml", inf,
         QStringLiteral("<infNFe xmlns=\"\" Id=\"") + ID_NFCE + QStringLiteral("\" versao=\"4.00\">"), false},
        {"empty namespace outside", "nfce.xml", QStringLiteral("<infNFeSupl>"), QStringLiteral("<infNFeSupl xmlns=\"\">"), false},
        {"attribute beyond ASCII", "nfce.xml", QStringLiteral("<det nItem=\"1\">"), QStringLiteral("<det nItem=\"1\" x=\"ç\">"), false},
        {"attribute with an escape", "nfce.xml", QStringLiteral("<det nItem=\"1\">"), QStringLiteral("<det nItem=\"1\" x=\"a&amp;b\">"), false},
        {"single quotes", "nfce.xml", QStringLiteral("<det nItem=\"1\">"), QStringLiteral("<det nItem='1'>"), false},
        {"other declaration", "nfce.xml", QStringLiteral("encoding=\"UTF-8\""), QStringLiteral("encoding=\"utf-8\""), false},
    };
    TDFeSSL ssl;
    Configurar(ssl);
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        QString xml = Fixture(c.fixture);
        // An empty de means the fixture is signed as it stands.
        if (!c.de.isEmpty()) {
            ASSERT_TRUE(xml.contains(c.de));
            xml.replace(c.de, c.para);
        }
        // Taking the difference in this counter tells which route the signing took. Equal bytes
        // alone would not: both signings would also agree if the scan had declined the text.
        const quint64 antes = TDFeSSLXmlSignLibXml2::AssinadasDiretamente();
        const QString direto = Assinar(ssl, xml);
        EXPECT_EQ(TDFeSSLXmlSignLibXml2::AssinadasDiretamente() - antes, c.direta ? 1u : 0u);
        // The switch belongs to the class, not to this facade. It has to be turned on again before
        // the next case, or that one would count 0 direct signings.
        TDFeSSLXmlSignLibXml2::UsarFormaDireta(false);
        const QString pelaArvore = Assinar(ssl, xml);
        TDFeSSLXmlSignLibXml2::UsarFormaDireta(true);
        EXPECT_EQ(direto.toStdString(), pelaArvore.toStdString());
        EXPECT_EQ(Verificar(ssl, direto), QStringLiteral("OK"));
    }
    // An outside verifier agrees on the texts the scan rewrites.
    QString xml = Fixture("nfce.xml");
    // Canonical text writes &quot; and &#39; as the bare marks, turns a bare > into &gt;, and
    // gives the empty obsCont an end tag. If the scan digested anything else, xmlsec1 would
    // compute another digest and refuse.
    xml.replace(infCpl, QStringLiteral("<infCpl>&quot;a&quot; &#39;b&#39; d > e</infCpl><obsCont xCampo=\"x\"/>"));
    // Canonical XML sorts attributes by name, so Id must be digested before versao although the
    // text has them the other way round.
    xml.replace(inf, QStringLiteral("<infNFe versao=\"4.00\" Id=\"") + ID_NFCE + QStringLiteral("\">"));
    const Saida s = Xmlsec(Assinar(ssl, xml), ComCA());
    EXPECT_EQ(s.rc, 0) << s.err.toStdString();
}
