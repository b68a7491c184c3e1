// The distribution service's request and answer: the four NF-e kinds packed by the test with zlib
// (gzip, zlib and a ZIP of a stored and a deflated entry), the request's choices, and answers whose
// bad items are named and skipped while the good ones around them are read, within the size and
// count limits.
#include <CaminhosTeste.h>
#include "EventosTeste.h"
#include "XmlNFeTeste.h"

#include <vovAuxiliar.h>
#include <vovConversaoNFe.h>
#include <vovDistDFeInt.h>
#include <vovEnvEventoNFe.h>
#include <vovRotinasDFe.h>

#include <sys/resource.h>

using namespace eventosteste;
using Xml = testsupport::XmlNFe;

namespace {

const QString kNs = QStringLiteral("http://www.portalfiscal.inf.br/nfe");

// The numeric entities in xNome (&#233;, &amp;) are there to be decoded: the reader must turn them
// into "José da Silva & Filhos". All three values go into a single arg call, so a percent sign
// inside one of them could not be taken for another placeholder.
QString ResNFe(const QString& chave, const char* cSit = "1")
{
    return QStringLiteral("<resNFe xmlns=\"%1\" versao=\"1.01\"><chNFe>%2</chNFe><CPF>52998224725</CPF>"
                          "<xNome>Jos&#233; da Silva &amp; Filhos</xNome><IE>110042490114</IE><dhEmi>2024-05-10T14:00:00-03:00</dhEmi>"
                          "<tpNF>1</tpNF><vNF>1234.56</vNF><digVal>vFL68WETQ+mvj1aJAMDx+oVi928=</digVal>"
                          "<dhRecbto>2024-05-10T14:01:00-03:00</dhRecbto><nProt>135240000000001</nProt><cSitNFe>%3</cSitNFe></resNFe>")
        .arg(kNs, chave, QString::fromLatin1(cSit));
}

QString ResEvento(const QString& chave)
{
    return QStringLiteral("<resEvento xmlns=\"%1\" versao=\"1.01\"><cOrgao>91</cOrgao><CNPJ>11222333000181</CNPJ>"
                          "<chNFe>%2</chNFe><dhEvento>2024-05-10T15:00:00-03:00</dhEvento><tpEvento>210210</tpEvento>"
                          "<nSeqEvento>1</nSeqEvento><xEvento>Ci&#234;ncia da Opera&#231;&#227;o</xEvento>"
                          "<dhRecbto>2024-05-10T15:00:01-03:00</dhRecbto><nProt>891240000000002</nProt></resEvento>")
        .arg(kNs, chave);
}

// Yields the stored note with its protocol status swapped. The replacement looks for the literal
// 100 element, so a call with 100 returns the file's text unchanged. A failed open only records a
// test failure and goes on with an empty text, so later checks in the caller fail too.
QString NfeProc(int cStat)
{
    QFile f(CaminhoTeste("/dados/nfeProc-NFe-4.00.xml"));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    QString x = QString::fromUtf8(f.readAll());
    x.replace(QStringLiteral("<cStat>100</cStat>"), QStringLiteral("<cStat>%1</cStat>").arg(cStat));
    return x;
}

// Builds a registered cancellation the way the real flow would: the project's own writer makes the
// batch, the single event is cut out of it and signed, and a hand-written retEvento is put after
// it. The event therefore follows the writer's rules for Id, author and date, while the answer
// half is fixed text in which only the key varies.
QString ProcEventoNFe(const QString& chave)
{
    // The zone mode is global state. It is set before GerarXML because the writer takes the offset
    // of dhEvento from it, and it is put back to tzSistema right after so that other tests do not
    // inherit it.
    TimeZoneConfGlobal().SetModoDeteccao(tzVOV);
    TEventoNFe lote;
    lote.Versao = QStringLiteral("1.00");
    TInfEvento& ev = lote.Evento.New()->InfEvento;
    ev.tpAmb = taHomologacao;
    ev.CNPJ = QStringLiteral("11222333000181");
    ev.chNFe = chave;
    ev.dhEvento = QDateTime(QDate(2024, 5, 10), QTime(16, 0));
    ev.tpEvento = teCancelamento;
    ev.nSeqEvento = 1;
    ev.detEvento.nProt = QStringLiteral("135240000012345");
    ev.detEvento.xJust = QStringLiteral("Pedido cancelado pelo cliente");
    lote.GerarXML();
    TimeZoneConfGlobal().SetModoDeteccao(tzSistema);
    const QString& x = lote.Gerador.ArquivoFormatoXML;
    const qsizetype i = x.indexOf(QLatin1String("<evento "));
    return QStringLiteral("<procEventoNFe xmlns=\"%1\" versao=\"1.00\">").arg(kNs) +
           AssinarEventos(x.mid(i, x.indexOf(QLatin1String("</evento>")) + 9 - i)) +
           QStringLiteral("<retEvento versao=\"1.00\"><infEvento Id=\"ID135240000054321\"><tpAmb>2</tpAmb><verAplic>AN_1.0</verAplic>"
                          "<cOrgao>35</cOrgao><cStat>135</cStat><xMotivo>Evento registrado e vinculado a NF-e</xMotivo>"
                          "<chNFe>%1</chNFe><tpEvento>110111</tpEvento><xEvento>Cancelamento registrado</xEvento>"
                          "<nSeqEvento>1</nSeqEvento><CNPJDest>11444777000161</CNPJDest>"
                          "<dhRegEvento>2024-05-10T16:00:05-03:00</dhRegEvento><nProt>135240000054321</nProt></infEvento></retEvento>"
                          "</procEventoNFe>")
               .arg(chave);
}

struct Doc {
    QString nsu;
    QString schema;
    QString base64;
};

QString DocZip(const Doc& d)
{
    return QStringLiteral("<docZip NSU=\"%1\" schema=\"%2\">%3</docZip>").arg(d.nsu, d.schema, d.base64);
}

// An empty list leaves loteDistDFeInt out altogether instead of writing it empty. The ultNSU and
// maxNSU values are fixed and do not follow the items, so a test can tell the answer's own ultNSU
// from the NSU of its last item.
QString Resposta(const QList<Doc>& docs)
{
    QString lote;
    for (const Doc& d : docs)
        lote += DocZip(d);
    return QStringLiteral("<retDistDFeInt xmlns=\"%1\" versao=\"1.01\"><tpAmb>1</tpAmb><verAplic>1.5.11</verAplic><cStat>138</cStat>"
                          "<xMotivo>Documento localizado</xMotivo><dhResp>2024-05-11T09:00:00-03:00</dhResp>"
                          "<ultNSU>000000000000104</ultNSU><maxNSU>000000000000250</maxNSU>")
               .arg(kNs) +
           (lote.isEmpty() ? QString() : QStringLiteral("<loteDistDFeInt>") + lote + QStringLiteral("</loteDistDFeInt>")) +
           QStringLiteral("</retDistDFeInt>");
}

QString B64(const QByteArray& b) { return QString::fromLatin1(b.toBase64()); }

}  // namespace

// Checks the samples against the official schemas before reading them, so a failure further down
// points at the reader and not at a malformed sample. Each of the four items uses a different
// schema name, and among them they cover gzip, zlib and ZIP packing.
TEST(DistDFeInt, QuatroTiposDaNFe)
{
    EXIGIR_SCHEMAS_EVENTOS();
    const QString chave = Chave();
    ASSERT_EQ(ValidarSchema(ResNFe(chave), QStringLiteral("resNFe_v1.01.xsd")), QString());
    ASSERT_EQ(ValidarSchema(ResEvento(chave), QStringLiteral("resEvento_v1.01.xsd")), QString());
    const QString proc = ProcEventoNFe(chave);
    ASSERT_EQ(ValidarSchema(proc, QStringLiteral("procEventoNFe_v1.00.xsd")), QString()) << proc.toStdString();
    // Two entries, the first under a name with parent folders. The checks on the third item match
    // the nfeProc content, so the reader must take that entry's content whatever its name says,
    // and must not end up with outro.xml.
    const QByteArray zip = Zip({{"../../nfeProc.xml", NfeProc(100).toUtf8(), true}, {"outro.xml", QByteArray("<x/>"), false}});
    const QByteArray zipGuardado = Zip({{"/tmp/evento.xml", proc.toUtf8(), false}});
    const QString resposta = Resposta({{QStringLiteral("000000000000101"), QStringLiteral("resNFe_v1.01.xsd"), B64(Gzip(ResNFe(chave).toUtf8()))},
                                       {QStringLiteral("000000000000102"), QStringLiteral("resEvento_v1.01.xsd"), B64(Zlib(ResEvento(chave).toUtf8()))},
                                       {QStringLiteral("000000000000103"), QStringLiteral("procNFe_v4.00.xsd"), B64(zip)},
                                       {QStringLiteral("000000000000104"), QStringLiteral("procEventoNFe_v1.00.xsd"), B64(zipGuardado)}});
    // This answer is validated as a whole, unlike the others in this file, which use short NSUs
    // such as 7 or 201.
    ASSERT_EQ(ValidarSchema(resposta, QStringLiteral("retDistDFeInt_v1.01.xsd")), QString());

    TRetDistDFeInt r(QStringLiteral("NFe"));
    r.Leitor.Arquivo = resposta;
    ASSERT_TRUE(r.LerXml());
    EXPECT_EQ(r.XML, resposta.toUtf8());
    EXPECT_EQ(r.versao, QStringLiteral("1.01"));
    EXPECT_EQ(r.cStat, 138);
    // The expected time is a local QDateTime with the clock reading of the text, 09:00, and it
    // carries no offset. The other date checks below are built the same way.
    EXPECT_EQ(r.dhResp, QDateTime(QDate(2024, 5, 11), QTime(9, 0)));
    EXPECT_EQ(r.ultNSU, QStringLiteral("000000000000104"));
    EXPECT_EQ(r.maxNSU, QStringLiteral("000000000000250"));
    EXPECT_TRUE(r.Falhas.isEmpty());
    // The count is asserted, not just expected, because the references below are taken from items
    // 0 to 3 and would have nothing to refer to in a shorter list.
    ASSERT_EQ(r.docZip.Count(), 4);

    const TdocZipCollectionItem& res = *r.docZip.Items(0);
    EXPECT_EQ(res.NSU, QStringLiteral("000000000000101"));
    EXPECT_EQ(res.schema, schresNFe);
    // The packed text had no XML declaration, so its presence here shows that the reader puts one
    // in front of the document it keeps.
    EXPECT_TRUE(res.XML.startsWith(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><resNFe")));
    EXPECT_EQ(res.resDFe.chDFe, chave);
    EXPECT_EQ(res.resDFe.CNPJCPF, QStringLiteral("52998224725"));
    EXPECT_EQ(res.resDFe.xNome, QStringLiteral("José da Silva & Filhos"));
    EXPECT_EQ(res.resDFe.tpNF, tnSaida);
    EXPECT_EQ(res.resDFe.vNF, plat::Decimal::deTexto(u"1234.56"));
    EXPECT_EQ(res.resDFe.nProt, QStringLiteral("135240000000001"));
    EXPECT_EQ(res.resDFe.cSitDFe, snAutorizado);

    const TdocZipCollectionItem& ev = *r.docZip.Items(1);
    EXPECT_EQ(ev.schema, schresEvento);
    EXPECT_EQ(ev.resEvento.cOrgao, 91);
    EXPECT_EQ(ev.resEvento.CNPJCPF, QStringLiteral("11222333000181"));
    EXPECT_EQ(ev.resEvento.tpEvento, teManifDestCiencia);
    EXPECT_EQ(ev.resEvento.xEvento, QStringLiteral("Ciência da Operação"));
    EXPECT_EQ(ev.resEvento.dhEvento, QDateTime(QDate(2024, 5, 10), QTime(15, 0)));
    EXPECT_EQ(ev.resEvento.nProt, QStringLiteral("891240000000002"));

    const TdocZipCollectionItem& nfe = *r.docZip.Items(2);
    EXPECT_EQ(nfe.schema, schprocNFe);
    EXPECT_TRUE(nfe.XML.contains(QStringLiteral("<nfeProc")));
    // A full note has no summary of its own: the reader fills resDFe from the note itself. The key
    // and the other values come from the stored sample file, which is why they differ from the key
    // used by the other three items.
    EXPECT_EQ(nfe.resDFe.chDFe, QStringLiteral("43240312345678000195550010000012341123456784"));
    EXPECT_EQ(nfe.resDFe.CNPJCPF, QStringLiteral("12345678000195"));
    EXPECT_EQ(nfe.resDFe.xNome, QStringLiteral("RESTAURANTE EXEMPLO LTDA"));
    EXPECT_EQ(nfe.resDFe.vNF, plat::Decimal::deTexto(u"90.57"));
    EXPECT_EQ(nfe.resDFe.dhEmi, QDateTime(QDate(2024, 3, 5), QTime(8, 7, 9)));
    EXPECT_EQ(nfe.resDFe.nProt, QStringLiteral("143240000000001"));
    EXPECT_EQ(nfe.resDFe.cSitDFe, snAutorizado);

    const TdocZipCollectionItem& pe = *r.docZip.Items(3);
    EXPECT_EQ(pe.schema, schprocEventoNFe);
    EXPECT_TRUE(pe.XML.contains(QStringLiteral("<procEventoNFe")));
    // The Id is "ID", the event type 110111, the 44-digit key and the sequence number padded to
    // 01.
    EXPECT_EQ(pe.procEvento.Id, QStringLiteral("ID110111") + chave + QStringLiteral("01"));
    EXPECT_EQ(pe.procEvento.cOrgao, 35);
    EXPECT_EQ(pe.procEvento.tpAmb, QStringLiteral("2"));
    EXPECT_EQ(pe.procEvento.chDFe, chave);
    EXPECT_EQ(pe.procEvento.tpEvento, teCancelamento);
    EXPECT_EQ(pe.procEvento.verEvento, QStringLiteral("1.00"));
    // Two protocols must not be mixed up. This one, ending in 12345, is the note's authorization
    // quoted by the cancellation request; the one in RetinfEvento, ending in 54321, is the
    // registration of the event itself.
    EXPECT_EQ(pe.procEvento.detEvento.nProt, QStringLiteral("135240000012345"));
    EXPECT_EQ(pe.procEvento.detEvento.xJust, QStringLiteral("Pedido cancelado pelo cliente"));
    EXPECT_EQ(pe.procEvento.RetinfEvento.cStat, 135);
    EXPECT_EQ(pe.procEvento.RetinfEvento.CNPJDest, QStringLiteral("11444777000161"));
    EXPECT_EQ(pe.procEvento.RetinfEvento.nProt, QStringLiteral("135240000054321"));
    EXPECT_EQ(pe.procEvento.RetinfEvento.dhRegEvento, QDateTime(QDate(2024, 5, 10), QTime(16, 0, 5)));

    // The situation of a full note comes from its protocol.
    struct {
        int cStat;
        TSituacaoDFe situacao;
    } situacoes[] = {{100, snAutorizado}, {101, snCancelado}, {110, snDenegado}, {132, snEncerrado}};
    for (const auto& s : situacoes) {
        // A new reader for each status, because LerXml adds to the list: with a shared one,
        // Items(0) would go on showing the first case.
        TRetDistDFeInt n(QStringLiteral("NFe"));
        n.Leitor.Arquivo = Resposta({{QStringLiteral("7"), QStringLiteral("procNFe_v4.00.xsd"), B64(Gzip(NfeProc(s.cStat).toUtf8()))}});
        ASSERT_TRUE(n.LerXml());
        EXPECT_EQ(n.docZip.Items(0)->resDFe.cSitDFe, s.situacao) << s.cStat;
    }
    // A second reading appends.
    ASSERT_TRUE(r.LerXml());
    // Four items from the first call and four from the second. LerXml does not empty docZip, so
    // code that wants one answer at a time needs a new object for each.
    EXPECT_EQ(r.docZip.Count(), 8);
}

// Pins which of the three queries is written when several fields are filled: NSU wins over Chave,
// and Chave wins over ultNSU. The first case fills all three and must give consNSU; the second
// drops the NSU and gives consChNFe; only with both empty does distNSU appear.
TEST(DistDFeInt, Pedido)
{
    const QString chave = Chave();
    struct {
        const char* nsu;
        QString chaveDada;
        const char* ultNSU;
        const char* filhos;
        const char* grupo;
        // Null stands for the access key, which is only known at run time. Both NSU fields are
        // expected with 15 digits: "123" becomes 000000000000123, and a text that is not a number,
        // "abc", becomes fifteen zeros.
        const char* valor;
    } casos[] = {
        {"123", chave, "9", "tpAmb cUFAutor CNPJ consNSU", "//n:consNSU/n:NSU", "000000000000123"},
        {"", chave, "9", "tpAmb cUFAutor CNPJ consChNFe", "//n:consChNFe/n:chNFe", nullptr},
        {"", QString(), "250", "tpAmb cUFAutor CNPJ distNSU", "//n:distNSU/n:ultNSU", "000000000000250"},
        {"", QString(), "abc", "tpAmb cUFAutor CNPJ distNSU", "//n:distNSU/n:ultNSU", "000000000000000"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.filhos);
        TDistDFeInt p(QStringLiteral("1.01"), QStringLiteral("xmlns=\"http://www.portalfiscal.inf.br/nfe\""), QString(),
                      QStringLiteral("consChNFe"), QStringLiteral("chNFe"), true);
        p.tpAmb = taHomologacao;
        p.cUFAutor = 35;
        // Given with punctuation on purpose: the writer has to recognize a CNPJ in it and choose
        // the CNPJ element, as the list of children in each case requires.
        p.CNPJCPF = QStringLiteral("11.222.333/0001-81");
        p.NSU = QString::fromLatin1(c.nsu);
        p.Chave = c.chaveDada;
        p.ultNSU = QString::fromLatin1(c.ultNSU);
        EXPECT_TRUE(p.GerarXML()) << p.Gerador.ListaDeAlertas.join(QLatin1Char('\n')).toStdString();
        const Xml x(p.Gerador.ArquivoFormatoXML);
        EXPECT_EQ(x.filhos(QStringLiteral("/n:distDFeInt")), QString::fromLatin1(c.filhos));
        EXPECT_EQ(x.texto(QString::fromLatin1(c.grupo)), c.valor ? QString::fromLatin1(c.valor) : chave);
        // Only this check depends on the schemas being there; the order and the values above are
        // tested without them too.
        if (TemSchemas()) {
            EXPECT_EQ(ValidarSchema(p.Gerador.ArquivoFormatoXML, QStringLiteral("distDFeInt_v1.01.xsd")), QString());
        }
    }

    // A wrong check digit: written all the same, with the alert; the wrapper group around it.
    TDistDFeInt p(QStringLiteral("1.01"), QStringLiteral("xmlns=\"http://www.portalfiscal.inf.br/nfe\""), QStringLiteral("nfeDadosMsg"),
                  QStringLiteral("consChNFe"), QStringLiteral("chNFe"), false);
    p.CNPJCPF = QStringLiteral("52998224725");
    QString errada = chave;
    // Index 43 is the last of the 44 digits, the check digit. A 0 becomes 1 and anything else
    // becomes 0, so the result differs from the right digit whatever the key is.
    errada[43] = errada.at(43) == QLatin1Char('0') ? QLatin1Char('1') : QLatin1Char('0');
    p.Chave = errada;
    EXPECT_FALSE(p.GerarXML());
    EXPECT_TRUE(p.Gerador.ListaDeAlertas.join(QLatin1Char('\n')).contains(QStringLiteral("ID:A12/chNFe() - Chave do DFe inválida.")));
    // With the wrapper name given, nfeDadosMsg becomes the outer element; in the loop above the
    // name was empty and distDFeInt was the root.
    EXPECT_TRUE(p.Gerador.ArquivoFormatoXML.startsWith(QStringLiteral("<nfeDadosMsg><distDFeInt xmlns=")));
    // One unbroken string fixes several things at once: 11 digits select CPF, the query group
    // follows it directly, and the wrong key is written just as it was given.
    EXPECT_TRUE(p.Gerador.ArquivoFormatoXML.contains(QStringLiteral("<CPF>52998224725</CPF><consChNFe><chNFe>") + errada));
    EXPECT_FALSE(p.Gerador.ArquivoFormatoXML.contains(QStringLiteral("cUFAutor")));
    EXPECT_TRUE(p.ObterNomeArquivo().endsWith(QStringLiteral("-con-dist-dfe.xml")));
}

TEST(DistDFeInt, ItensRuinsSaoNomeadosEOsOutrosLidos)
{
    const QString chave = Chave();
    TRetDistDFeInt vazio(QStringLiteral("NFe"));
    // An answer with no documents is still a successful reading: true, with an empty list. False
    // is kept for a text whose root is not the expected one, as in the next case.
    vazio.Leitor.Arquivo = Resposta({});
    EXPECT_TRUE(vazio.LerXml());
    EXPECT_EQ(vazio.docZip.Count(), 0);
    TRetDistDFeInt semRaiz(QStringLiteral("NFe"));
    semRaiz.Leitor.Arquivo = QStringLiteral("<retConsSitNFe/>");
    EXPECT_FALSE(semRaiz.LerXml());

    QByteArray danificado = Gzip(ResNFe(chave).toUtf8());
    // Inverting every bit guarantees that the middle byte changes whatever its value. The damage
    // then shows either while inflating or in the CRC-32 that closes a gzip stream.
    danificado[danificado.size() / 2] = char(~danificado.at(danificado.size() / 2));
    // The bad items sit at indexes 1, 2 and 4, with a good one between them, so stopping at the
    // first failure would be noticed. Item 202 carries a sound payload, which leaves its unknown
    // schema name as the only cause of failure.
    const QString resposta = Resposta({{QStringLiteral("201"), QStringLiteral("resNFe_v1.01.xsd"), B64(Gzip(ResNFe(chave).toUtf8()))},
                                       {QStringLiteral("202"), QStringLiteral("resXYZ_v1.00.xsd"), B64(Gzip(ResNFe(chave).toUtf8()))},
                                       {QStringLiteral("203"), QStringLiteral("resNFe_v1.01.xsd"), QStringLiteral("!!nao-e-base64!!")},
                                       {QStringLiteral("204"), QStringLiteral("resEvento_v1.01.xsd"), B64(Zlib(ResEvento(chave).toUtf8()))},
                                       {QStringLiteral("205"), QStringLiteral("resNFe_v1.01.xsd"), B64(danificado)}});
    TRetDistDFeInt r(QStringLiteral("NFe"));
    r.Leitor.Arquivo = resposta;
    ASSERT_TRUE(r.LerXml());
    EXPECT_EQ(r.ultNSU, QStringLiteral("000000000000104"));
    // Failed items keep their place in the list, so the indexes still match the order of the
    // answer.
    ASSERT_EQ(r.docZip.Count(), 5);
    EXPECT_EQ(r.docZip.Items(0)->resDFe.chDFe, chave);
    EXPECT_EQ(r.docZip.Items(3)->resEvento.tpEvento, teManifDestCiencia);
    EXPECT_EQ(r.docZip.Items(3)->schema, schresEvento);
    // What an unread item looks like: the schNaoLido mark, the received Base64 text kept in
    // InfZip, and no document or summary. Callers must look at schema before they use the other
    // fields.
    for (int i : {1, 2, 4}) {
        const TdocZipCollectionItem& f = *r.docZip.Items(i);
        EXPECT_EQ(f.schema, schNaoLido);
        EXPECT_TRUE(f.XML.isEmpty());
        EXPECT_FALSE(f.InfZip.isEmpty());
        EXPECT_TRUE(f.resDFe.chDFe.isEmpty());
    }
    EXPECT_EQ(r.docZip.Items(2)->InfZip, QStringLiteral("!!nao-e-base64!!"));
    // The name is looked up after cutting the schema file name at the underscore and adding "sch":
    // resXYZ_v1.00.xsd is reported as schresXYZ.
    EXPECT_EQ(r.docZip.Items(1)->MensagemErro, QStringLiteral("\"schresXYZ\" não é um valor TSchemaDFe válido."));
    // Falhas holds only the failures, in the order of the answer, with the same message as the
    // item. Its indexes are therefore not those of docZip: Falhas[2] belongs to Items(4).
    ASSERT_EQ(r.Falhas.size(), 3);
    EXPECT_EQ(r.Falhas[0].NSU, QStringLiteral("202"));
    EXPECT_EQ(r.Falhas[0].Mensagem, r.docZip.Items(1)->MensagemErro);
    EXPECT_EQ(r.Falhas[1].NSU, QStringLiteral("203"));
    EXPECT_EQ(r.Falhas[1].Mensagem, QStringLiteral("Texto Base64 inválido"));
    EXPECT_EQ(r.Falhas[2].NSU, QStringLiteral("205"));
    EXPECT_TRUE(r.Falhas[2].Mensagem.startsWith(QStringLiteral("Dados compactados danificados"))) << r.Falhas[2].Mensagem.toStdString();
    // No schema name reads as the unread member.
    EXPECT_THROW(StrToSchemaDFe(QStringLiteral("schNaoLido")), plat::Erro);
}

namespace {

// A gzip of `tamanho` zero bytes, deflated a block at a time so that the test never holds them.
QByteArray BombaGzip(qsizetype tamanho)
{
    z_stream z;
    // Zeroed allocator fields tell zlib to use its own default allocation functions.
    std::memset(&z, 0, sizeof z);
    // Adding 16 to the window bits makes zlib write a gzip header and trailer instead of the zlib
    // ones.
    deflateInit2(&z, 9, Z_DEFLATED, MAX_WBITS + 16, 9, Z_DEFAULT_STRATEGY);
    const QByteArray zeros(1 << 20, '\0');
    QByteArray saida;
    char bloco[65536];
    for (qsizetype feito = 0; feito < tamanho; feito += zeros.size()) {
        // Input goes in as whole blocks of 1 MiB, so a size that is not a multiple of that is
        // rounded up. For 256 MiB there are 256 rounds, and only the last one, starting at 255
        // MiB, asks zlib to finish the stream.
        const bool fim = feito + zeros.size() >= tamanho;
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.constData()));
        z.avail_in = uInt(zeros.size());
        // A completely filled output buffer may mean that zlib still has data pending, so the call
        // is repeated until some room is left. Without this, part of the compressed stream would
        // be lost.
        do {
            z.next_out = reinterpret_cast<Bytef*>(bloco);
            z.avail_out = sizeof bloco;
            deflate(&z, fim ? Z_FINISH : Z_NO_FLUSH);
            saida.append(bloco, qsizetype(sizeof bloco - z.avail_out));
        } while (z.avail_out == 0);
    }
    deflateEnd(&z);
    return saida;
}

// Reports the highest resident memory the process has reached so far, which Linux gives in KiB.
// The figure never goes down, so only the difference between two calls says anything about the
// code between them.
long PicoDeMemoriaKiB()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

}  // namespace

TEST(DistDFeInt, LimitesDeTamanhoEQuantidade)
{
    const qsizetype expandido = qsizetype(256) << 20;
    const QByteArray bomba = BombaGzip(expandido);
    // The packed item is under 1 MiB, so a large rise in memory can only come from expanding it.
    ASSERT_LT(bomba.size(), 1 << 20);
    const QString chave = Chave();
    const QString pequeno = B64(Gzip(ResNFe(chave).toUtf8()));
    const QString resposta = Resposta({{QStringLiteral("1"), QStringLiteral("resNFe_v1.01.xsd"), B64(bomba)},
                                       {QStringLiteral("2"), QStringLiteral("resNFe_v1.01.xsd"), pequeno}});
    // Taken after the samples and the answer are built, so that their memory is already part of
    // the starting figure.
    const long antes = PicoDeMemoriaKiB();
    TRetDistDFeInt r(QStringLiteral("NFe"));
    r.Leitor.Arquivo = resposta;
    ASSERT_TRUE(r.LerXml());
    // The peak grew by far less than the 256 MiB the item expands to.
    EXPECT_LT(PicoDeMemoriaKiB() - antes, 100L * 1024);
    ASSERT_EQ(r.docZip.Count(), 2);
    EXPECT_EQ(r.docZip.Items(0)->schema, schNaoLido);
    // The limit is 20 MiB (20 * 1024 * 1024 bytes), and the item would expand to 256 MiB. The
    // reader has to stop during expansion; a check made after inflating everything would break the
    // memory bound above.
    EXPECT_EQ(r.docZip.Items(0)->MensagemErro, QStringLiteral("Documento descompactado maior que o limite de 20971520 bytes"));
    EXPECT_EQ(r.docZip.Items(1)->resDFe.chDFe, chave);

    // A genuine answer of 50 items is read whole; past 1000 items the rest is one failure.
    QList<Doc> cinquenta;
    for (int i = 1; i <= 50; ++i)
        cinquenta.append({QString::number(i), QStringLiteral("resNFe_v1.01.xsd"), pequeno});
    TRetDistDFeInt c(QStringLiteral("NFe"));
    c.Leitor.Arquivo = Resposta(cinquenta);
    ASSERT_TRUE(c.LerXml());
    EXPECT_EQ(c.docZip.Count(), 50);
    EXPECT_TRUE(c.Falhas.isEmpty());

    QList<Doc> muitos;
    // With 1003 items the first 1000 are kept and the other three share a single failure. It
    // carries the NSU of the first one left out, 1001, so a caller knows where to resume, and its
    // text gives the number skipped.
    for (int i = 1; i <= 1003; ++i)
        muitos.append({QString::number(i), QStringLiteral("resNFe_v1.01.xsd"), pequeno});
    TRetDistDFeInt m(QStringLiteral("NFe"));
    m.Leitor.Arquivo = Resposta(muitos);
    ASSERT_TRUE(m.LerXml());
    EXPECT_EQ(m.docZip.Count(), 1000);
    EXPECT_EQ(m.docZip.Items(999)->NSU, QStringLiteral("1000"));
    ASSERT_EQ(m.Falhas.size(), 1);
    EXPECT_EQ(m.Falhas[0].NSU, QStringLiteral("1001"));
    EXPECT_EQ(m.Falhas[0].Mensagem, QStringLiteral("3 documentos além do limite de 1000 por resposta não foram lidos"));
}
