// The CF-e cancellation: the request of layout 0.07 and later, the 0.06 consumer, the full document
// with its attributes, midnight, accents in UTF-8, the reader and the files.
#include "CFeTeste.h"

#include <vovCFeCanc.h>
#include <vovCFeCancR.h>
#include <vovCFeCancW.h>

#include <QTemporaryDir>

using namespace cfeteste;
using vovCFeCanc::TCFeCanc;

namespace {

// The key of the document being cancelled, prefix included. chCanc keeps the "CFe" when read,
// unlike infCFe.ID, which loses it.
const QString kChave = QStringLiteral("CFe35150811222333000181591234567890001684429520");

// Fills issuer, consumer and total even for layouts whose request leaves those groups empty, so
// empty groups in the output show that the writer skipped them. The version passed in decides
// which form is written.
void Pedido(TCFeCanc& c, double versao)
{
    c.infCFe.versao = versao;
    c.infCFe.chCanc = kChave;
    c.ide.CNPJ = QStringLiteral("16716114000172");
    c.ide.signAC = QString(344, QLatin1Char('A'));
    c.ide.numeroCaixa = 1;
    c.Dest.CNPJCPF = QStringLiteral("11144477735");
    c.Emit.CNPJ = QStringLiteral("11222333000181");
    c.Emit.xNome = S("Padaria São João");
    c.Emit.IE = QStringLiteral("123.456.789");
    c.Total.vCFe = D("45");
}

}  // namespace

// Compares the short request of two layouts built from the same data, then a request with nothing
// filled in.
TEST(vovCFeCanc, Requisicoes)
{
    TCFeCanc c;
    Pedido(c, 0.07);
    // The whole text is compared, so an extra element or attribute fails as well as a missing one.
    // The cash register number 1 is written with three digits, 001, and the version does not
    // appear although it is set.
    EXPECT_EQ(QString::fromUtf8(c.GerarXML(true)),
              QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><CFeCanc><infCFe chCanc=\"") + kChave
                  + QStringLiteral("\"><ide><CNPJ>16716114000172</CNPJ><signAC>") + QString(344, QLatin1Char('A'))
                  + QStringLiteral("</signAC><numeroCaixa>001</numeroCaixa></ide><emit></emit><dest></dest><total></total>"
                                   "</infCFe></CFeCanc>"));

    TCFeCanc antigo;
    // Layout 0.06 still carries the consumer in the request; its eleven digits make the writer
    // choose the CPF element.
    Pedido(antigo, 0.06);
    EXPECT_TRUE(QString::fromUtf8(antigo.GerarXML(true)).contains(QStringLiteral("<dest><CPF>11144477735</CPF></dest>")));

    // Alerts never stop it: an empty key and signature still give the request.
    TCFeCanc vazio;
    // The writer is used directly because its result and its text have to be looked at separately,
    // and GerarXML on the model returns only the bytes.
    vovCFeCancW::TCFeCancW w(vazio);
    // False reports the alerts, yet the text is complete. A caller must not take false to mean
    // that nothing was generated.
    EXPECT_FALSE(w.GerarXml(true));
    EXPECT_TRUE(w.Gerador.ArquivoFormatoXML.contains(QStringLiteral("<infCFe chCanc=\"\"><ide><CNPJ/><signAC/>")));
}

// Writes the full document, changes one attribute in the bytes and reads them back, so writer and
// reader are checked against each other.
TEST(vovCFeCanc, DocumentoCompleto)
{
    TCFeCanc c;
    Pedido(c, 0.08);
    c.infCFe.ID = QStringLiteral("35150811222333000181591234567890001694429521");
    // infCFe and ide each hold an emission moment of their own. One gets a real time and the other
    // midnight, so a mix-up between them would show.
    c.infCFe.SetdEmi(QDate(2015, 8, 19));
    c.infCFe.SethEmi(QTime(15, 20, 35));
    c.ide.SetdEmi(QDate(2015, 8, 19));
    c.ide.SethEmi(QTime(0, 0));
    c.RetirarAcentos = false;
    const QByteArray bytes = c.GerarXML(false);
    const QString xml = QString::fromUtf8(bytes);
    // The two spaces between the attributes are part of the expected text.
    EXPECT_TRUE(xml.contains(QStringLiteral("<infCFe versao=\"0.08\"  Id=\"35150811222333000181591234567890001694429521\"  chCanc=\"")
                             + kChave + QStringLiteral("\"><dEmi>20150819</dEmi><hEmi>152035</hEmi><ide>")))
        << xml.toStdString();
    // Midnight is no time at all.
    EXPECT_TRUE(xml.contains(QStringLiteral("<dEmi>20150819</dEmi><cDV>0</cDV>")));
    EXPECT_TRUE(xml.contains(QStringLiteral("<dest><CPF>11144477735</CPF></dest><total><vCFe>45.00</vCFe></total>")));
    // The punctuation is removed and the nine digits left are filled with three spaces on the
    // right, to twelve characters.
    EXPECT_TRUE(xml.contains(QStringLiteral("<IE>123456789   </IE>")));
    EXPECT_TRUE(bytes.contains(QStringLiteral("<xNome>Padaria São João</xNome>").toUtf8()));
    EXPECT_EQ(c.XMLOriginal(), bytes);

    // Read back: the key without its prefix, the text kept as given.
    TCFeCanc lido;
    QByteArray comPrefixo = bytes;
    // Only the Id attribute matches this pattern, so chCanc is untouched. The reader now has a
    // prefix to strip.
    comPrefixo.replace("Id=\"3515", "Id=\"CFe3515");
    lido.SetXMLString(comPrefixo);
    EXPECT_EQ(lido.infCFe.ID, c.infCFe.ID);
    EXPECT_DOUBLE_EQ(lido.infCFe.versao, 0.08);
    EXPECT_EQ(lido.infCFe.chCanc, kChave);
    EXPECT_EQ(lido.infCFe.dEmi(), QDate(2015, 8, 19));
    EXPECT_EQ(lido.infCFe.hEmi(), QTime(15, 20, 35));
    // The hour was not written for ide, and reading a document without it gives midnight again, so
    // the round trip loses nothing.
    EXPECT_EQ(lido.ide.hEmi(), QTime(0, 0));
    EXPECT_EQ(lido.ide.numeroCaixa, 1);
    EXPECT_EQ(lido.Emit.xNome, S("Padaria São João"));
    EXPECT_EQ(lido.Dest.CNPJCPF, QStringLiteral("11144477735"));
    EXPECT_EQ(lido.Total.vCFe, D("45"));
    // The kept text still has the prefix that the parsed ID no longer has; only generating again,
    // as below, writes the ID without it.
    EXPECT_EQ(lido.AsXMLString(), comPrefixo);
    EXPECT_TRUE(QString::fromUtf8(lido.GerarXML(false)).contains(QStringLiteral("Id=\"35150811222333000181591234567890001694429521\"")));
}

// Covers what only the full document carries, namely observations and signature, and then the file
// round trip of an empty model.
TEST(vovCFeCanc, ObservacoesAssinaturaEArquivos)
{
    TCFeCanc c;
    Pedido(c, 0.07);
    auto* o = c.InfAdic.obsFisco.Add();
    o->xCampo = QStringLiteral("xCampo1");
    o->xTexto = QStringLiteral("texto");
    c.signature.DigestValue = QStringLiteral("D");
    c.signature.SignatureValue = QStringLiteral("S");
    c.signature.X509Certificate = QStringLiteral("C");
    // This ID is used twice below: it begins the suggested file name, and it comes back as the
    // signature's reference, which was never set by hand.
    c.infCFe.ID = QStringLiteral("123");
    const QString xml = QString::fromUtf8(c.GerarXML(false));
    EXPECT_TRUE(xml.contains(QStringLiteral("<infAdic><obsFisco xCampo=\"xCampo1\"><xTexto>texto</xTexto></obsFisco></infAdic></infCFe><Signature")));
    EXPECT_TRUE(xml.endsWith(QStringLiteral("</Signature></CFeCanc>")));
    // In the request the same observation is left out, but the infAdic group stays as an empty
    // pair of tags.
    EXPECT_TRUE(QString::fromUtf8(c.GerarXML(true)).contains(QStringLiteral("<infAdic></infAdic>")));
    EXPECT_EQ(vovCFeCancW::TCFeCancW(c).ObterNomeArquivo(), QStringLiteral("123-can-cfe.xml"));

    TCFeCanc lido;
    lido.SetXMLString(xml.toUtf8());
    ASSERT_EQ(lido.InfAdic.obsFisco.Count(), 1);
    EXPECT_EQ(lido.InfAdic.obsFisco[0].xTexto, QStringLiteral("texto"));
    EXPECT_EQ(lido.signature.DigestValue, QStringLiteral("D"));
    EXPECT_EQ(lido.signature.URI, QStringLiteral("123"));

    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath(QStringLiteral("can.xml"));
    TCFeCanc vazio;
    // Even a model with nothing filled in is saved: the text is generated on the way, with version
    // 0.00, and kept in XMLOriginal.
    EXPECT_TRUE(vazio.SaveToFile(arquivo));
    TCFeCanc carregado;
    EXPECT_TRUE(carregado.LoadFromFile(arquivo));
    EXPECT_EQ(carregado.AsXMLString(), vazio.XMLOriginal());
    EXPECT_TRUE(vazio.XMLOriginal().startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?><CFeCanc><infCFe versao=\"0.00\""));
}

// The cancellation read on libxml2's tree gives what the text rules give, and the texts the tree
// would read otherwise go to the text.
TEST(vovCFeCanc, ArvoreLeOQueOTextoLe)
{
    TCFeCanc c;
    Pedido(c, 0.08);
    c.infCFe.ID = QStringLiteral("35150811222333000181591234567890001694429521");
    c.infCFe.SetdEmi(QDate(2015, 8, 19));
    c.infCFe.SethEmi(QTime(15, 20, 35));
    // The date in ide is a day earlier than the one in infCFe, so a reader that takes one for the
    // other gives a visible difference.
    c.ide.SetdEmi(QDate(2015, 8, 18));
    c.ide.SethEmi(QTime(9, 1, 2));
    auto* o = c.InfAdic.obsFisco.Add();
    o->xCampo = QStringLiteral("xCampo1");
    o->xTexto = S("texto & mais");
    c.InfAdic.obsFisco.Add()->xTexto = QStringLiteral("outro");
    c.signature.URI = QStringLiteral("#CFe35150811222333000181591234567890001694429521");
    c.signature.DigestValue = QStringLiteral("RGlnZXN0");
    c.signature.SignatureValue = QStringLiteral("U2lnbmF0dXJl");
    c.signature.X509Certificate = QStringLiteral("Q2VydA==");
    c.RetirarAcentos = false;
    const QString escrito = QString::fromUtf8(c.GerarXML(false));
    // Checks that the piece to replace is really in the written text; without that, a change in
    // the writer would quietly turn a case into the unchanged text. EXPECT is used because an
    // ASSERT cannot return from a function that gives a value.
    const auto trocado = [&](const QString& de, const QString& para) {
        EXPECT_TRUE(escrito.contains(de)) << de.toStdString();
        return QString(escrito).replace(de, para);
    };

    // naArvore says which route must have read the text: true for the tree, false when the reader
    // has to fall back to the text rules.
    const struct {
        const char* nome;
        QString texto;
        bool naArvore;
    } casos[] = {
        {"as written", escrito, true},
        {"no dEmi of its own before ide", trocado(QStringLiteral("<dEmi>20150819</dEmi><hEmi>152035</hEmi><ide>"), QStringLiteral("<ide>")), true},
        {"a line break inside a value", trocado(QStringLiteral("texto &amp; mais"), QStringLiteral("texto\r\nmais")), false},
        {"a comment", trocado(QStringLiteral("<total>"), QStringLiteral("<!-- total --><total>")), false},
        {"an observation closed on itself", trocado(QStringLiteral("<infAdic>"), QStringLiteral("<infAdic><obsFisco xCampo=\"a\"/>")), false},
    };
    // Each text is read twice, first with the tree allowed and then by the text rules alone, and
    // the two models must agree.
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        TCFeCanc lidos[2];
        bool naArvore[2] = {};
        for (int i = 0; i < 2; ++i) {
            vovCFeCancR::TCFeCancR r(lidos[i]);
            // Index 0 allows the tree and index 1 forbids it; the comparisons below rely on this
            // order.
            r.UsarArvore = i == 0;
            r.Leitor.Arquivo = caso.texto;
            EXPECT_TRUE(r.LerXml());
            naArvore[i] = r.LidoNaArvore();
        }
        // Equal models alone would not show which route ran, since a reader that always fell back
        // would pass them too.
        EXPECT_EQ(naArvore[0], caso.naArvore);
        EXPECT_FALSE(naArvore[1]);
        // Generating from both models compares many fields at once; the checks after it look at
        // single members directly, so a difference is also named.
        EXPECT_EQ(lidos[0].GerarXML(false).toStdString(), lidos[1].GerarXML(false).toStdString());
        EXPECT_EQ(lidos[0].infCFe.dEmi(), lidos[1].infCFe.dEmi());
        EXPECT_EQ(lidos[0].infCFe.hEmi(), lidos[1].infCFe.hEmi());
        EXPECT_EQ(lidos[0].ide.dEmi(), lidos[1].ide.dEmi());
        EXPECT_EQ(lidos[0].signature.URI, lidos[1].signature.URI);
        EXPECT_EQ(lidos[0].InfAdic.obsFisco.Count(), lidos[1].InfAdic.obsFisco.Count());
    }
}
