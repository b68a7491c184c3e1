// The authorised document: a signed note (with a placeholder signature) wrapped with its protocol,
// given as texts or found in files, with the protocol built from the properties or cut from a
// situation answer. Every document made is read back with libxml2.
#include <CaminhosTeste.h>
#include "XmlNFeTeste.h"

#include <vovNFe.h>
#include <vovProcNFe.h>

#include <vovAuxiliar.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace {

// The first two digits are the state, 43. The same text must stand in NFe-assinada.xml:
// NotaNaPasta and the final comparison both find the key by text replacement, which does nothing
// when the text is not there.
const char* const kChave = "43240312345678000195650010000000011123456780";
// Compared as text at the very start of the output, so a change of quotes, case or spacing fails
// the cases that succeed.
const QString kDeclaracao = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");

using Xml = testsupport::XmlNFe;

// Uses EXPECT_TRUE because gtest's fatal assertions need a function returning void. A file that
// does not open is reported by name and the test goes on with an empty text.
QString Fixture(const char* nome)
{
    QFile f(CaminhoTeste("/dados/") + QString::fromLatin1(nome));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << nome;
    return QString::fromUtf8(f.readAll());
}

// The signed note as a file of the folder, with the key of its Id changed when asked.
QString NotaNaPasta(const QString& pasta, const QString& chave = QString::fromLatin1(kChave))
{
    // The replacement reaches each place where the key stands, not just the Id. With the default
    // argument the key is replaced by itself and the file is a plain copy. The signature is not
    // worked out again for a changed key.
    QString nota = Fixture("NFe-assinada.xml");
    nota.replace(QString::fromLatin1(kChave), chave);
    const QString caminho = pasta + QStringLiteral("/nota.xml");
    QFile f(caminho);
    // Flushed and closed when f leaves scope at the return, so the content is on disk before the
    // path reaches the code that reads it.
    EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(nota.toUtf8());
    return caminho;
}

// Writes an answer under a name of the caller's choice, so that it can lie beside nota.xml in the
// same folder. A repeated name overwrites the earlier file.
QString ArquivoNaPasta(const QString& pasta, const QString& nome, const QString& texto)
{
    const QString caminho = pasta + QLatin1Char('/') + nome;
    QFile f(caminho);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(texto.toUtf8());
    return caminho;
}

// The text the output must repeat after the nfeProc tag: from the opening of NFe to the end of the
// fixture, without the XML declaration, which may stand just once at the head of a document.
QString ElementoNFe()
{
    const QString nota = Fixture("NFe-assinada.xml");
    return nota.mid(nota.indexOf(QLatin1String("<NFe xmlns")));
}

// The number goes in twice, as nProt and after "ID" in the Id. An empty number gives Id="ID" and
// an empty nProt element, which the batch case then takes out. No xmlns is written: inside nfeProc
// the element inherits the default namespace, and that is why the n: paths find it. The time ends
// in :10 while Propriedades uses :09, so a dhRecbto shows which source it came from.
QString Protocolo(const QString& chave, const QString& nProt)
{
    return QStringLiteral("<protNFe versao=\"4.00\"><infProt Id=\"ID%2\"><tpAmb>2</tpAmb><verAplic>RS20240301</verAplic>"
                          "<chNFe>%1</chNFe><dhRecbto>2024-03-05T08:07:10-03:00</dhRecbto><nProt>%2</nProt>"
                          "<digVal>AAAAAAAAAAAAAAAAAAAAAAAAAAA=</digVal><cStat>100</cStat>"
                          "<xMotivo>Autorizado o uso da NF-e</xMotivo></infProt></protNFe>")
        .arg(chave, nProt);
}

// The protocol's values for the property-built cases.
void Propriedades(TProcNFe& p, const QString& verAplic, const QString& versao)
{
    // Leaves chNFe unset, so a key in the resulting protocol must have come from the note's Id.
    // cMsg and xMsg are not set here either. A case that wants another value has to assign it
    // after this call, or it is overwritten.
    p.tpAmb = taHomologacao;
    p.verAplic = verAplic;
    // Holds no offset of its own. The suffix the cases expect comes from the state and the
    // version, not from this value.
    p.dhRecbto = QDateTime(QDate(2024, 3, 5), QTime(8, 7, 9));
    p.nProt = QStringLiteral("143240000000001");
    p.digVal = QStringLiteral("AAAAAAAAAAAAAAAAAAAAAAAAAAA=");
    p.cStat = 100;
    p.xMotivo = QStringLiteral("Autorizado o uso da NF-e");
    p.Versao = versao;
}

// Builds an alert in the form the generator stores, for example "TAG: ID:XR01/PROTOCOLO/NFe(Numero
// do protocolo) - Nenhum valor informado." The full stop is part of it, and the list is compared
// as whole strings.
QString Alerta(const char* id, const char* tag, const char* descricao, const char* msg)
{
    // Read as UTF-8 because some of the words carry accents, such as "SITUAÇÃO" and "não".
    return QStringLiteral("TAG: ID:%1/%2(%3) - %4.")
        .arg(QString::fromUtf8(id), QString::fromUtf8(tag), QString::fromUtf8(descricao), QString::fromUtf8(msg));
}

// The zone suffix by the states' table, as the NF-e configuration sets it before a document.
class vovProcNFe : public ::testing::Test {
protected:
    // The detection mode sits in a global object, so it has to be set before a document is made
    // and undone afterwards.
    void SetUp() override { TimeZoneConfGlobal().SetModoDeteccao(tzVOV); }
    // gtest runs this even after a fatal assertion in the body, so the mode does not leak into
    // other tests of the same program.
    void TearDown() override { TimeZoneConfGlobal().SetModoDeteccao(tzSistema); }
};

// Each row fills a fresh TProcNFe, calls GerarXML and compares the result, the alerts and the
// output. A successful output is checked twice: as raw text, for order and exact copying, and
// through XPath, for the values a reader would get.
TEST_F(vovProcNFe, DocumentoAutorizado)
{
    const QString elemento = ElementoNFe();
    const QString prot = Protocolo(QString::fromLatin1(kChave), QStringLiteral("143240000000001"));
    const QString faltaProtocolo = Alerta("XR01", "PROTOCOLO/NFe", "Numero do protocolo", "Nenhum valor informado");
    // string() of a path that selects nothing is an empty text, so an expected "" cannot tell a
    // missing element from an empty one.
    const QString dhRecbto = QStringLiteral("string(//n:protNFe/n:infProt/n:dhRecbto)");

    struct Caso {
        const char* nome;
        // Runs after an old output has been planted and before GerarXML. The folder belongs to
        // this case alone and is removed when its turn ends.
        std::function<void(TProcNFe&, const QString& pasta)> preparar;
        // False also means that the output must be empty; the XPath and text checks are then
        // skipped.
        bool resultado;
        // Compared as a whole list: an extra alert, a missing one or another order fails the case.
        QStringList alertas;
        // XPath and the text it must select in the output.
        std::vector<std::pair<QString, QString>> valores;
        // The protocol exactly as it must stand in the output (empty: not checked).
        QString protocolo;
        // The key of the note's Id.
        QString chave = QString::fromLatin1(kChave);
    };
    const Caso casos[] = {
        {"as duas partes dadas",
         [&](TProcNFe& p, const QString&) {
             p.XML_NFe = Fixture("NFe-assinada.xml");
             // Given as text, so the protocol must come out unchanged, which the last field of
             // this row checks.
             p.XML_prot = prot;
             p.Versao = QStringLiteral("4.00");
             // Texts given: the files are not looked at.
             p.PathNFe = QStringLiteral("/nao/existe.xml");
         },
         true,
         {},
         {{QStringLiteral("string(/n:nfeProc/@versao)"), QStringLiteral("4.00")},
          {QStringLiteral("string(//n:infProt/n:nProt)"), QStringLiteral("143240000000001")}},
         prot},
        {"só a nota",
         [&](TProcNFe& p, const QString&) {
             // No protocol text, no answer file and no properties: the missing protocol number is
             // the one thing reported.
             p.XML_NFe = Fixture("NFe-assinada.xml");
             p.Versao = QStringLiteral("4.00");
         },
         false,
         {faltaProtocolo},
         {},
         {}},
        {"só o protocolo",
         [&](TProcNFe& p, const QString&) {
             // The reverse: the protocol is complete, so the single alert is about the note.
             p.XML_prot = prot;
             p.Versao = QStringLiteral("4.00");
         },
         false,
         {Alerta("XR04", "NFE", "NFE", "Nenhum valor informado")},
         {},
         {}},
        {"nota sem o elemento NFe",
         [&](TProcNFe& p, const QString&) {
             // A text that is not empty but holds no NFe element gives the same alert as no note
             // at all. The name nfeProc must not be mistaken for it.
             p.XML_NFe = QStringLiteral("<nfeProc><protNFe/></nfeProc>");
             p.XML_prot = prot;
             p.Versao = QStringLiteral("4.00");
         },
         false,
         {Alerta("XR04", "NFE", "NFE", "Nenhum valor informado")},
         {},
         {}},
        {"protocolo das propriedades com & e < no motivo",
         [&](TProcNFe& p, const QString& pasta) {
             Propriedades(p, QStringLiteral("RS20240301"), QStringLiteral("4.00"));
             // Set after Propriedades, which would put the plain reason back. XPath sees these
             // characters decoded, so the row also compares the raw protocol, where they stand as
             // &amp; and &lt; and the quotes of xMsg as &quot; and &#39;.
             p.xMotivo = QStringLiteral("Autorizado & <conferido>");
             p.xMsg = QStringLiteral("Mensagem \"da\" SEFAZ & 'outra'");
             p.cMsg = 7;
             p.PathNFe = NotaNaPasta(pasta);
         },
         true,
         {},
         {{QStringLiteral("string(//n:infProt/n:xMotivo)"), QStringLiteral("Autorizado & <conferido>")},
          {QStringLiteral("string(//n:infProt/n:xMsg)"), QStringLiteral("Mensagem \"da\" SEFAZ & 'outra'")},
          {QStringLiteral("string(//n:infProt/n:cMsg)"), QStringLiteral("7")},
          {QStringLiteral("string(//n:infProt/@Id)"), QStringLiteral("ID143240000000001")},
          {QStringLiteral("string(//n:infProt/n:chNFe)"), QString::fromLatin1(kChave)},
          {QStringLiteral("string(//n:infProt/n:tpAmb)"), QStringLiteral("2")},
          {dhRecbto, QStringLiteral("2024-03-05T08:07:09-03:00")}},
         QStringLiteral("<protNFe versao=\"4.00\"><infProt Id=\"ID143240000000001\"><tpAmb>2</tpAmb>"
                        "<verAplic>RS20240301</verAplic><chNFe>%1</chNFe><dhRecbto>2024-03-05T08:07:09-03:00</dhRecbto>"
                        "<nProt>143240000000001</nProt><digVal>AAAAAAAAAAAAAAAAAAAAAAAAAAA=</digVal><cStat>100</cStat>"
                        "<xMotivo>Autorizado &amp; &lt;conferido&gt;</xMotivo><cMsg>7</cMsg>"
                        "<xMsg>Mensagem &quot;da&quot; SEFAZ &amp; &#39;outra&#39;</xMsg></infProt></protNFe>")
             .arg(QString::fromLatin1(kChave))},
        {"nProt que já traz ID",
         [&](TProcNFe& p, const QString& pasta) {
             Propriedades(p, QStringLiteral("RS20240301"), QStringLiteral("4.00"));
             // The Id must not become "IDID143240000000001", while nProt keeps the prefix just as
             // it was given.
             p.nProt = QStringLiteral("ID143240000000001");
             p.PathNFe = NotaNaPasta(pasta);
         },
         true,
         {},
         {{QStringLiteral("string(//n:infProt/@Id)"), QStringLiteral("ID143240000000001")},
          {QStringLiteral("string(//n:infProt/n:nProt)"), QStringLiteral("ID143240000000001")}},
         {}},
        {"SV toma o estado da chave (AM, -04:00)",
         [&](TProcNFe& p, const QString& pasta) {
             // "SV" names no state, so the state is taken from the first two digits of the key.
             // The note is written with 13 in place of 43, and 08:07:09 gets -04:00 instead of the
             // -03:00 that 43 gives.
             Propriedades(p, QStringLiteral("SVRS202403011"), QStringLiteral("4.00"));
             p.PathNFe = NotaNaPasta(pasta, QStringLiteral("13") + QString::fromLatin1(kChave).mid(2));
         },
         true,
         {},
         {{dhRecbto, QStringLiteral("2024-03-05T08:07:09-04:00")}},
         {},
         QStringLiteral("13") + QString::fromLatin1(kChave).mid(2)},
        {"o estado de verAplic vale sobre a chave",
         [&](TProcNFe& p, const QString& pasta) {
             // The key says 13 but verAplic begins with SP. The expected -03:00 shows which one
             // wins; with the key's state it would be -04:00.
             Propriedades(p, QStringLiteral("SP_NFE_PL_008i2"), QStringLiteral("4.00"));
             p.PathNFe = NotaNaPasta(pasta, QStringLiteral("13") + QString::fromLatin1(kChave).mid(2));
         },
         true,
         {},
         {{dhRecbto, QStringLiteral("2024-03-05T08:07:09-03:00")}},
         {},
         QStringLiteral("13") + QString::fromLatin1(kChave).mid(2)},
        {"fuso só a partir de 3.10: 2.00",
         [&](TProcNFe& p, const QString& pasta) {
             // Below 3.10 the time is written bare, although the state is known. The same version
             // must also reach the nfeProc attribute.
             Propriedades(p, QStringLiteral("RS20240301"), QStringLiteral("2.00"));
             p.PathNFe = NotaNaPasta(pasta);
         },
         true,
         {},
         {{dhRecbto, QStringLiteral("2024-03-05T08:07:09")}, {QStringLiteral("string(/n:nfeProc/@versao)"), QStringLiteral("2.00")}},
         {}},
        {"fuso só a partir de 3.10: 3.10",
         [&](TProcNFe& p, const QString& pasta) {
             // The lowest version that gets the suffix, so this row and the one before it hold
             // both sides of the limit.
             Propriedades(p, QStringLiteral("RS20240301"), QStringLiteral("3.10"));
             p.PathNFe = NotaNaPasta(pasta);
         },
         true,
         {},
         {{dhRecbto, QStringLiteral("2024-03-05T08:07:09-03:00")}},
         {}},
        {"resposta de situação 101 (infCanc)",
         [&](TProcNFe& p, const QString& pasta) {
             p.Versao = QStringLiteral("4.00");
             p.PathNFe = NotaNaPasta(pasta);
             // The values differ between the blocks of the answer to show where each is taken
             // from. Id, nProt and dhRecbto come from infCanc, xMotivo from the outer answer and
             // digVal from infProt. The time stays as answered, with no suffix even at version
             // 4.00. The count of 10 is the eight elements seen in Protocolo and two more, so the
             // empty cMsg is an element that is present.
             p.PathRetConsSitNFe = ArquivoNaPasta(
                 pasta, QStringLiteral("sit.xml"),
                 QStringLiteral("<retConsSitNFe versao=\"2.01\" xmlns=\"http://www.portalfiscal.inf.br/nfe\"><tpAmb>2</tpAmb>"
                                "<verAplic>RS20240301</verAplic><cStat>101</cStat><xMotivo>Cancelamento de NF-e homologado"
                                "</xMotivo><cUF>43</cUF><chNFe>%1</chNFe><protNFe versao=\"2.00\"><infProt Id=\"ID143240000000001\">"
                                "<tpAmb>2</tpAmb><verAplic>RS1</verAplic><chNFe>%1</chNFe><dhRecbto>2024-03-05T08:07:10</dhRecbto>"
                                "<nProt>143240000000001</nProt><digVal>AAAA</digVal><cStat>100</cStat><xMotivo>Autorizado"
                                "</xMotivo></infProt></protNFe><retCancNFe versao=\"2.00\"><infCanc Id=\"ID143240000000099\">"
                                "<tpAmb>2</tpAmb><verAplic>RS1</verAplic><cStat>101</cStat><xMotivo>Cancelado</xMotivo>"
                                "<cUF>43</cUF><chNFe>%1</chNFe><dhRecbto>2024-03-06T10:00:00</dhRecbto>"
                                "<nProt>143240000000099</nProt></infCanc></retCancNFe></retConsSitNFe>")
                     .arg(QString::fromLatin1(kChave)));
         },
         true,
         {},
         {{QStringLiteral("string(//n:infProt/@Id)"), QStringLiteral("ID143240000000099")},
          {QStringLiteral("string(//n:infProt/n:nProt)"), QStringLiteral("143240000000099")},
          {dhRecbto, QStringLiteral("2024-03-06T10:00:00")},
          {QStringLiteral("string(//n:infProt/n:cStat)"), QStringLiteral("101")},
          {QStringLiteral("string(//n:infProt/n:digVal)"), QStringLiteral("AAAA")},
          {QStringLiteral("string(//n:infProt/n:xMotivo)"), QStringLiteral("Cancelamento de NF-e homologado")},
          {QStringLiteral("string(//n:infProt/n:cMsg)"), QStringLiteral("")},
          {QStringLiteral("count(//n:infProt/*)"), QStringLiteral("10")}},
         {}},
        {"lote com três protocolos, o segundo é o da nota",
         [&](TProcNFe& p, const QString& pasta) {
             p.Versao = QStringLiteral("4.00");
             p.PathNFe = NotaNaPasta(pasta);
             // Differs from the note's key just in the number and the last digit, so a comparison
             // of the leading digits alone would pick the wrong protocol.
             const QString outra = QStringLiteral("43240312345678000195650010000000021123456781");
             // The note's protocol stands in the middle, so neither the first nor the last may be
             // taken by position. The first one has its nProt removed, so pairing the keys with
             // the numbers by their count would be off by one.
             p.PathRetConsReciNFe = ArquivoNaPasta(
                 pasta, QStringLiteral("reci.xml"),
                 QStringLiteral("<retConsReciNFe versao=\"4.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\"><cStat>104</cStat>")
                     + Protocolo(outra, QString()).replace(QLatin1String("<nProt></nProt>"), QString())
                     + Protocolo(QString::fromLatin1(kChave), QStringLiteral("143240000000002"))
                     + Protocolo(outra, QStringLiteral("143240000000003")) + QStringLiteral("</retConsReciNFe>"));
         },
         true,
         {},
         {{QStringLiteral("string(//n:infProt/n:nProt)"), QStringLiteral("143240000000002")}},
         Protocolo(QString::fromLatin1(kChave), QStringLiteral("143240000000002"))},
        {"arquivo da nota ausente",
         [&](TProcNFe& p, const QString& pasta) {
             Propriedades(p, QStringLiteral("RS20240301"), QStringLiteral("4.00"));
             // Two alerts, in this order: the file is not found, and without it there is no Id to
             // take the key from. The protocol's own properties are complete and add none.
             p.PathNFe = pasta + QStringLiteral("/nao-existe.xml");
         },
         false,
         {Alerta("XR04", "NFE", "NFE", "Arquivo não encontrado"),
          Alerta("XR01", "ID/NFE", "Numero da chave da NFe", "Nenhum valor informado")},
         {},
         {}},
        {"arquivo de situação ausente",
         [&](TProcNFe& p, const QString& pasta) {
             p.Versao = QStringLiteral("4.00");
             p.PathNFe = NotaNaPasta(pasta);
             // The note is there, so the missing answer is reported alone, without an extra alert
             // about an absent protocol.
             p.PathRetConsSitNFe = pasta + QStringLiteral("/nao-existe.xml");
         },
         false,
         {Alerta("XR06", "SITUAÇÃO", "SITUAÇÃO", "Arquivo não encontrado")},
         {},
         {}},
    };

    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Lives for one turn of the loop. The files written by preparar must still exist when
        // GerarXML reads them, so the folder is declared before the call.
        QTemporaryDir pasta;
        ASSERT_TRUE(pasta.isValid());
        TProcNFe p;
        // Output of an earlier call, which a failed one must not leave behind.
        p.Gerador.ArquivoFormatoXML = QStringLiteral("<nfeProc>antigo</nfeProc>");
        c.preparar(p, pasta.path());

        EXPECT_EQ(p.GerarXML(), c.resultado);
        EXPECT_EQ(p.Gerador.ListaDeAlertas, c.alertas);
        const QString saida = p.Gerador.ArquivoFormatoXML;
        if (!c.resultado) {
            // An empty output, and not the planted text: a caller must not take an old document
            // for the result of a failed call.
            EXPECT_EQ(saida, QString());
            continue;
        }
        Xml xml(saida);
        // Fatal, as no XPath can be trusted on a text that does not parse. It ends the test, so
        // the later rows do not run.
        ASSERT_TRUE(xml.valido()) << saida.toStdString();
        // Declaration, nfeProc, then the signed note exactly as given, then the protocol.
        const QString abertura = kDeclaracao + QStringLiteral("<nfeProc versao=\"") + p.Versao
                                 + QStringLiteral("\" xmlns=\"http://www.portalfiscal.inf.br/nfe\">");
        // The same replacement that NotaNaPasta makes, so the expected text follows the key of the
        // case.
        QString nota = elemento;
        nota.replace(QString::fromLatin1(kChave), c.chave);
        // Compared as text and not as a tree: a signature depends on the exact content, so a note
        // that was reformatted on the way would be wrong even if it parsed.
        EXPECT_TRUE(saida.startsWith(abertura + nota)) << saida.toStdString();
        // What follows the note must be XML_prot itself, so a protocol built from properties or
        // cut from an answer has to be stored back in that property.
        EXPECT_EQ(saida.mid(abertura.size() + nota.size()), p.XML_prot + QStringLiteral("</nfeProc>"));
        // Without this, an empty XML_prot would pass the line above, with nothing between the note
        // and the closing tag.
        EXPECT_TRUE(p.XML_prot.startsWith(QStringLiteral("<protNFe versao=\"")));
        EXPECT_EQ(xml.texto(QStringLiteral("string(/n:nfeProc/n:NFe/n:infNFe/@Id)")), QStringLiteral("NFe") + c.chave);
        // The protocol must name the same note it is wrapped with, whichever source it came from.
        EXPECT_EQ(xml.texto(QStringLiteral("string(/n:nfeProc/n:protNFe/n:infProt/n:chNFe)")), c.chave);
        if (!c.protocolo.isEmpty()) {
            EXPECT_EQ(p.XML_prot, c.protocolo) << p.XML_prot.toStdString();
        }
        for (const auto& [caminho, esperado] : c.valores)
            EXPECT_EQ(xml.texto(caminho), esperado) << caminho.toStdString() << " = " << xml.texto(caminho).toStdString();
    }
}

// Sets the fields by hand, copies them with Assign and reads them back. No document is generated,
// so the texts need not be valid.
TEST_F(vovProcNFe, CopiaDoProtocoloSemOGerador)
{
    TProcNFe origem;
    Propriedades(origem, QStringLiteral("RS1"), QStringLiteral("4.00"));
    origem.PathNFe = QStringLiteral("a.xml");
    origem.PathRetConsSitNFe = QStringLiteral("b.xml");
    origem.chNFe = QString::fromLatin1(kChave);
    origem.cMsg = 3;
    origem.xMsg = QStringLiteral("msg");
    origem.XML_NFe = QStringLiteral("<NFe/>");
    origem.XML_prot = QStringLiteral("<protNFe/>");
    // Planted so that the last check means something: the generator's output must stay behind when
    // the rest is copied.
    origem.Gerador.ArquivoFormatoXML = QStringLiteral("saída");

    TProcNFe copia;
    copia.Assign(origem);
    EXPECT_EQ(copia.PathNFe, QStringLiteral("a.xml"));
    EXPECT_EQ(copia.PathRetConsSitNFe, QStringLiteral("b.xml"));
    EXPECT_EQ(copia.tpAmb, taHomologacao);
    EXPECT_EQ(copia.dhRecbto, origem.dhRecbto);
    EXPECT_EQ(copia.nProt, origem.nProt);
    EXPECT_EQ(copia.cStat, 100);
    EXPECT_EQ(copia.Versao, QStringLiteral("4.00"));
    EXPECT_EQ(copia.cMsg, 3);
    EXPECT_EQ(copia.xMsg, QStringLiteral("msg"));
    EXPECT_EQ(copia.XML_NFe, QStringLiteral("<NFe/>"));
    EXPECT_EQ(copia.XML_prot, QStringLiteral("<protNFe/>"));
    // The copy was built fresh, so a text here could have come from origem alone.
    EXPECT_EQ(copia.Gerador.ArquivoFormatoXML, QString());
}

}  // namespace
