// The smaller answers of the tax authority: batch receipt, taxpayer registry, situation query and
// batch send, on documents in the official layouts (each checked against its schema first), and the
// CSC administration request and answer.
#include "EventosTeste.h"
#include "XmlNFeTeste.h"

#include <vovAdmCSCNFCe.h>
#include <vovAuxiliar.h>
#include <vovEnvEventoNFe.h>
#include <vovRetConsCad.h>
#include <vovRetConsReciDFe.h>
#include <vovRetConsSitNFe.h>

using namespace eventosteste;
using Xml = testsupport::XmlNFe;

namespace {

// Helpers build sample answers as XML text, and each test assigns such a text to Leitor.Arquivo,
// calls the reading method and compares the filled fields with the values put in. The full-size
// answers pass an XSD check before they are read, so a failure there points at the sample and not
// at the reader; the wrong-root and cut-down answers, and the CSC ones, go straight to the reader.
// The request side works the other way: an object is filled, GerarXML writes it, and the text and
// the alerts are examined. Every reader is also given input that lacks what it looks for, to pin
// down its return value and what its fields and lists hold afterwards.
const QString kNs = QStringLiteral("http://www.portalfiscal.inf.br/nfe");
// Written into each protocol by ProtNFe and compared again after reading, so both sides must use
// this one constant.
const QString kDigVal = QStringLiteral("vFL68WETQ+mvj1aJAMDx+oVi928=");

// The numbered chain fills %1 with the key and %2 with the status, and the last call fills %3 and
// %4 together. %3 occurs twice, so the Id is always "ID" plus the protocol number. The reason text
// stays the same for every cStat. The element carries no xmlns because it takes the namespace of
// the answer around it, and tests compare this exact string with the text the reader keeps.
QString ProtNFe(const QString& chave, int cStat, const QString& nProt)
{
    return QStringLiteral("<protNFe versao=\"4.00\"><infProt Id=\"ID%3\"><tpAmb>2</tpAmb><verAplic>SP_NFE_PL009_V4</verAplic>"
                          "<chNFe>%1</chNFe><dhRecbto>2024-05-10T14:31:02-03:00</dhRecbto><nProt>%3</nProt>"
                          "<digVal>%4</digVal><cStat>%2</cStat><xMotivo>Autorizado o uso da NF-e</xMotivo></infProt></protNFe>")
        .arg(chave)
        .arg(cStat)
        .arg(nProt, kDigVal);
}

// The protocols are joined after the substitutions, so nothing inside them is taken for a
// placeholder. The raiz parameter names both the opening and the closing tag, which lets a test
// produce a well-formed answer under a different root.
QString RetConsReci(int cStat, const QStringList& protocolos, const QString& raiz = QStringLiteral("retConsReciNFe"))
{
    return QStringLiteral("<%1 xmlns=\"%2\" versao=\"4.00\"><tpAmb>2</tpAmb><verAplic>SP_NFE_PL009_V4</verAplic>"
                          "<nRec>351000000012345</nRec><cStat>%3</cStat><xMotivo>Lote processado</xMotivo><cUF>35</cUF>"
                          "<dhRecbto>2024-05-10T14:31:02-03:00</dhRecbto><cMsg>200</cMsg><xMsg>Aviso ao contribuinte</xMsg>")
               .arg(raiz, kNs)
               .arg(cStat) +
           protocolos.join(QString()) + QStringLiteral("</%1>").arg(raiz);
}

// The values go into the XML as they are, so nome must already be escaped by the caller, as in
// "FILIAL &amp; CIA". There is no dBaixa element, which the registry test relies on for its
// invalid date.
QString InfCad(const QString& cnpj, const QString& nome)
{
    return QStringLiteral("<infCad><IE>110042490114</IE><CNPJ>%1</CNPJ><UF>SP</UF><cSit>1</cSit><indCredNFe>1</indCredNFe>"
                          "<indCredCTe>4</indCredCTe><xNome>%2</xNome><xFant>Bar do Ze</xFant><xRegApur>NORMAL - REGIME PERIODICO</xRegApur>"
                          "<CNAE>5611201</CNAE><dIniAtiv>2010-03-01</dIniAtiv><dUltSit>2015-06-30</dUltSit><ender><xLgr>RUA DAS FLORES</xLgr>"
                          "<nro>10</nro><xBairro>CENTRO</xBairro><cMun>3550308</cMun><xMun>SAO PAULO</xMun><CEP>1001000</CEP></ender></infCad>")
        .arg(cnpj, nome);
}

// consultado is a whole element, CNPJ or CPF, placed between UF and dhCons to keep the order of
// the schema. An empty cadastros list gives an answer without any infCad.
QString RetConsCad(const QString& consultado, const QStringList& cadastros)
{
    return QStringLiteral("<retConsCad xmlns=\"%1\" versao=\"2.00\"><infCons><verAplic>SP-CAD_V2</verAplic><cStat>111</cStat>"
                          "<xMotivo>Consulta cadastro com uma ocorrencia</xMotivo><UF>SP</UF>%2<dhCons>2024-05-10T14:31:02-03:00</dhCons>"
                          "<cUF>35</cUF>")
               .arg(kNs, consultado) +
           cadastros.join(QString()) + QStringLiteral("</infCons></retConsCad>");
}

}  // namespace

TEST(RetConsReciDFe, ProcessadoEmProcessamentoEOutraRaiz)
{
    EXIGIR_SCHEMAS_EVENTOS();
    const QString c1 = Chave(35, 55, 1, QStringLiteral("11222333000181"), 1);
    const QString c2 = Chave(35, 55, 1, QStringLiteral("11222333000181"), 2);
    // Two protocols with different keys, statuses and numbers, so that an item filled from the
    // wrong protocol would show up.
    const QString processado = RetConsReci(104, {ProtNFe(c1, 100, QStringLiteral("135240000000001")),
                                                 ProtNFe(c2, 302, QStringLiteral("135240000000002"))});
    ASSERT_EQ(ValidarSchema(processado, QStringLiteral("retConsReciNFe_v4.00.xsd")), QString()) << processado.toStdString();
    // The constructor argument takes part in choosing the root: with "NFe", retConsReciNFe is read
    // and, at the end of this test, retConsReciCTe is refused.
    TRetConsReciDFe r(QStringLiteral("NFe"));
    r.Leitor.Arquivo = processado;
    ASSERT_TRUE(r.LerXML());
    EXPECT_EQ(r.versao, QStringLiteral("4.00"));
    EXPECT_EQ(r.tpAmb, taHomologacao);
    EXPECT_EQ(r.nRec, QStringLiteral("351000000012345"));
    EXPECT_EQ(r.cStat, 104);
    EXPECT_EQ(r.cUF, 35);
    EXPECT_EQ(r.cMsg, 200);
    EXPECT_EQ(r.xMsg, QStringLiteral("Aviso ao contribuinte"));
    // A fatal check, because Items(1) is dereferenced right after it.
    ASSERT_EQ(r.ProtDFe.Count(), 2);
    const TProtDFeCollectionItem& p = *r.ProtDFe.Items(1);
    EXPECT_EQ(p.chDFe, c2);
    EXPECT_EQ(p.cStat, 302);
    EXPECT_EQ(p.nProt, QStringLiteral("135240000000002"));
    EXPECT_EQ(p.Id, QStringLiteral("ID135240000000002"));
    EXPECT_EQ(p.digVal, kDigVal);
    // The expected value is built from the clock time written in the XML, 14:31:02, without its
    // -03:00 offset.
    EXPECT_EQ(p.dhRecbto, QDateTime(QDate(2024, 5, 10), QTime(14, 31, 2)));
    // The kept text must match the embedded protocol character for character, with no namespace
    // declaration added to it.
    EXPECT_EQ(p.XMLprotDFe, ProtNFe(c2, 302, QStringLiteral("135240000000002")));
    EXPECT_EQ(r.ProtDFe.Items(0)->chDFe, c1);

    // A batch still without protocols is a successful reading with an empty list, not a failure.
    const QString emProcessamento = RetConsReci(105, {});
    ASSERT_EQ(ValidarSchema(emProcessamento, QStringLiteral("retConsReciNFe_v4.00.xsd")), QString());
    TRetConsReciDFe e(QStringLiteral("NFe"));
    e.Leitor.Arquivo = emProcessamento;
    ASSERT_TRUE(e.LerXML());
    EXPECT_EQ(e.cStat, 105);
    EXPECT_EQ(e.ProtDFe.Count(), 0);

    // The document carries status 104 and one protocol, yet under the foreign root neither may
    // reach the object: the status stays 0 and the list empty.
    TRetConsReciDFe outra(QStringLiteral("NFe"));
    outra.Leitor.Arquivo = RetConsReci(104, {ProtNFe(c1, 100, QStringLiteral("135240000000001"))}, QStringLiteral("retConsReciCTe"));
    EXPECT_FALSE(outra.LerXML());
    EXPECT_EQ(outra.cStat, 0);
    EXPECT_EQ(outra.ProtDFe.Count(), 0);
}

TEST(RetConsCad, PreenchimentoEntradaVaziaEDoisCNPJ)
{
    EXIGIR_SCHEMAS_EVENTOS();
    // The CNPJ has 13 digits here, as if its leading zero had been lost. The reader must pad it to
    // 14, so 1222333000181 becomes 01222333000181, both in the header and in the registry entry;
    // the second entry already has 14 digits and stays unchanged.
    const QString dois = RetConsCad(QStringLiteral("<CNPJ>1222333000181</CNPJ>"),
                                    {InfCad(QStringLiteral("1222333000181"), QStringLiteral("BAR DO ZE LTDA")),
                                     InfCad(QStringLiteral("11444777000161"), QStringLiteral("RESTAURANTE FILIAL &amp; CIA"))});
    ASSERT_EQ(ValidarSchema(dois, QStringLiteral("retConsCad_v2.00.xsd")), QString()) << dois.toStdString();
    TRetConsCad r;
    r.Leitor.Arquivo = dois;
    ASSERT_TRUE(r.LerXML());
    EXPECT_EQ(r.versao, QStringLiteral("2.00"));
    EXPECT_EQ(r.cStat, 111);
    EXPECT_EQ(r.UF, QStringLiteral("SP"));
    EXPECT_EQ(r.cUF, 35);
    EXPECT_EQ(r.CNPJ, QStringLiteral("01222333000181"));
    EXPECT_EQ(r.CPF, QString());
    EXPECT_EQ(r.dhCons, QDateTime(QDate(2024, 5, 10), QTime(14, 31, 2)));
    ASSERT_EQ(r.InfCad.Count(), 2);
    EXPECT_EQ(r.InfCad.Items(0)->CNPJ, QStringLiteral("01222333000181"));
    EXPECT_EQ(r.InfCad.Items(1)->CNPJ, QStringLiteral("11444777000161"));
    // The entity in the XML comes back as a plain ampersand.
    EXPECT_EQ(r.InfCad.Items(1)->xNome, QStringLiteral("RESTAURANTE FILIAL & CIA"));
    const TInfCadCollectionItem& c = *r.InfCad.Items(0);
    EXPECT_EQ(c.IE, QStringLiteral("110042490114"));
    EXPECT_EQ(c.cSit, 1);
    EXPECT_EQ(c.indCredCTe, 4);
    EXPECT_EQ(c.CNAE, 5611201);
    EXPECT_EQ(c.dIniAtiv.date(), QDate(2010, 3, 1));
    // An absent date element leaves an invalid QDateTime, which callers can test for.
    EXPECT_FALSE(c.dBaixa.isValid());
    EXPECT_EQ(c.xLgr, QStringLiteral("RUA DAS FLORES"));
    EXPECT_EQ(c.cMun, 3550308);
    // Read as a number, so the seven digits of the sample are compared without a leading zero.
    EXPECT_EQ(c.CEP, 1001000);

    // The same padding for a CPF: the ten digits 5299822472 become the eleven of 05299822472. CNPJ
    // must stay empty, since padding a missing value would produce a string of zeros.
    const QString cpf = RetConsCad(QStringLiteral("<CPF>5299822472</CPF>"), {});
    ASSERT_EQ(ValidarSchema(cpf, QStringLiteral("retConsCad_v2.00.xsd")), QString()) << cpf.toStdString();
    TRetConsCad v;
    v.Leitor.Arquivo = cpf;
    ASSERT_TRUE(v.LerXML());
    EXPECT_EQ(v.CPF, QStringLiteral("05299822472"));
    EXPECT_EQ(v.CNPJ, QString());
    // With no infCad in the answer the list still receives one blank item, so a count of 1 does
    // not prove that a registration was found. The blank item shows itself by its empty CNPJ and
    // its cSit of 0.
    ASSERT_EQ(v.InfCad.Count(), 1);
    EXPECT_EQ(v.InfCad.Items(0)->CNPJ, QString());
    EXPECT_EQ(v.InfCad.Items(0)->cSit, 0);

    // The root is there but infCons is not: the reading fails, and this time no blank item is
    // added.
    TRetConsCad sem;
    sem.Leitor.Arquivo = QStringLiteral("<retConsCad versao=\"2.00\"></retConsCad>");
    EXPECT_FALSE(sem.LerXML());
    EXPECT_EQ(sem.InfCad.Count(), 0);
}

namespace {

// Produces one processed event as it appears inside a situation answer: the library writes a batch
// with a single correction event, the evento element is cut out and signed, and a handwritten
// retEvento is put after it. seq feeds the event's seconds, its sequence number, its text and the
// last digit of the protocol, so each event can be told apart. Keep seq to one digit: 1 gives the
// 15-digit protocol 135240000000101, while 10 would give 16 digits.
QString ProcEventoDaConsulta(const QString& chave, int seq)
{
    TEventoNFe lote;
    lote.Versao = QStringLiteral("1.00");
    lote.idLote = 1;
    TInfEvento& ev = lote.Evento.New()->InfEvento;
    ev.tpAmb = taHomologacao;
    ev.CNPJ = QStringLiteral("11222333000181");
    ev.chNFe = chave;
    ev.dhEvento = QDateTime(QDate(2024, 5, 10), QTime(14, 30, seq));
    ev.tpEvento = teCCe;
    ev.nSeqEvento = seq;
    ev.detEvento.xCorrecao = QStringLiteral("Correcao numero %1 do endereco").arg(seq);
    ev.detEvento.SetxCondUso(QString());
    // The time zone mode is global to the process, so it is changed just around GerarXML and then
    // set to tzSistema for the tests that follow.
    TimeZoneConfGlobal().SetModoDeteccao(tzVOV);
    lote.GerarXML();
    TimeZoneConfGlobal().SetModoDeteccao(tzSistema);
    const QString& x = lote.Gerador.ArquivoFormatoXML;
    const qsizetype i = x.indexOf(QLatin1String("<evento "));
    // Cuts from the opening tag through the closing one; 9 is the length of "</evento>". With the
    // opening at 100 and the closing tag at 900, the length is 900 + 9 - 100 = 809. The first
    // match is enough because the batch holds a single event.
    const QString evento = AssinarEventos(x.mid(i, x.indexOf(QLatin1String("</evento>")) + 9 - i));
    return QStringLiteral("<procEventoNFe versao=\"1.00\">") + evento +
           QStringLiteral("<retEvento versao=\"1.00\"><infEvento><tpAmb>2</tpAmb><verAplic>SP_EVENTOS_PL_100</verAplic>"
                          "<cOrgao>35</cOrgao><cStat>135</cStat><xMotivo>Evento registrado e vinculado a NF-e</xMotivo>"
                          "<chNFe>%1</chNFe><tpEvento>110110</tpEvento><nSeqEvento>%2</nSeqEvento>"
                          "<dhRegEvento>2024-05-10T14:40:00-03:00</dhRegEvento><nProt>13524000000010%2</nProt></infEvento></retEvento>"
                          "</procEventoNFe>")
               .arg(chave)
               .arg(seq);
}

// resto comes after chNFe and must already be in schema order: the protocol, then the
// cancellation, then the events.
QString RetConsSit(const QString& chave, int cStat, const QString& resto)
{
    return QStringLiteral("<retConsSitNFe xmlns=\"%1\" versao=\"4.00\"><tpAmb>2</tpAmb><verAplic>SP_NFE_PL009_V4</verAplic>"
                          "<cStat>%2</cStat><xMotivo>Situacao da NF-e</xMotivo><cUF>35</cUF>"
                          "<dhRecbto>2024-05-11T09:00:00-03:00</dhRecbto><chNFe>%3</chNFe>")
               .arg(kNs)
               .arg(cStat)
               .arg(chave) +
           resto + QStringLiteral("</retConsSitNFe>");
}

}  // namespace

TEST(RetConsSitNFe, AutorizadaCanceladaComEventosESemRaiz)
{
    EXIGIR_SCHEMAS_EVENTOS();
    const QString chave = Chave();
    const QString autorizada = RetConsSit(chave, 100, ProtNFe(chave, 100, QStringLiteral("135240000000001")));
    ASSERT_EQ(ValidarSchema(autorizada, QStringLiteral("retConsSitNFe_v4.00.xsd")), QString()) << autorizada.toStdString();
    TRetConsSitNFe a;
    a.Leitor.Arquivo = autorizada;
    ASSERT_TRUE(a.LerXml());
    EXPECT_EQ(a.versao, QStringLiteral("4.00"));
    EXPECT_EQ(a.cStat, 100);
    EXPECT_EQ(a.chNfe, chave);
    EXPECT_EQ(a.dhRecbto, QDateTime(QDate(2024, 5, 11), QTime(9, 0)));
    EXPECT_EQ(a.protNFe.nProt, QStringLiteral("135240000000001"));
    EXPECT_EQ(a.protNFe.digVal, kDigVal);
    EXPECT_EQ(a.protNFe.cStat, 100);
    // As with the batch receipt, the protocol text is kept exactly as it stood in the answer.
    EXPECT_EQ(a.XMLprotNFe, ProtNFe(chave, 100, QStringLiteral("135240000000001")));
    // Status 0 is how a missing cancellation is recognised.
    EXPECT_EQ(a.retCancNFe.cStat, 0);
    EXPECT_EQ(a.procEventoNFe().Count(), 0);

    // Three events, so that the loop further down can check both their number and their order.
    QString eventos;
    for (int s = 1; s <= 3; ++s)
        eventos += ProcEventoDaConsulta(chave, s);
    // The key is substituted in the cancellation literal alone, as the call binds before the plus
    // signs; the protocol and the signed events are joined without passing through it.
    const QString cancelada = RetConsSit(chave, 101, ProtNFe(chave, 101, QStringLiteral("135240000000009")) +
                                                         QStringLiteral("<retCancNFe versao=\"2.00\"><infCanc><tpAmb>2</tpAmb>"
                                                                        "<verAplic>SP_NFE_PL_006</verAplic><cStat>101</cStat>"
                                                                        "<xMotivo>Cancelamento homologado</xMotivo><cUF>35</cUF>"
                                                                        "<chNFe>%1</chNFe><dhRecbto>2024-05-10T15:00:00-03:00</dhRecbto>"
                                                                        "<nProt>135240000000010</nProt></infCanc></retCancNFe>")
                                                             .arg(chave) +
                                                         eventos);
    ASSERT_EQ(ValidarSchema(cancelada, QStringLiteral("retConsSitNFe_v4.00.xsd")), QString()) << cancelada.toStdString();
    TRetConsSitNFe c;
    c.Leitor.Arquivo = cancelada;
    ASSERT_TRUE(c.LerXml());
    EXPECT_EQ(c.protNFe.cStat, 101);
    EXPECT_EQ(c.retCancNFe.cStat, 101);
    EXPECT_EQ(c.retCancNFe.chNFE, chave);
    EXPECT_EQ(c.retCancNFe.nProt, QStringLiteral("135240000000010"));
    EXPECT_EQ(c.retCancNFe.dhRecbto, QDateTime(QDate(2024, 5, 10), QTime(15, 0)));
    ASSERT_EQ(c.procEventoNFe().Count(), 3);
    for (int s = 1; s <= 3; ++s) {
        // Each item joins two halves: InfEvento holds the event that was sent, and retEvento the
        // answer to it, here exactly one. The protocol number comes from the answer half.
        const TRetEventoNFe& e = *c.procEventoNFe().Items(s - 1)->RetEventoNFe;
        EXPECT_EQ(e.InfEvento.nSeqEvento, s);
        EXPECT_EQ(e.InfEvento.detEvento.xCorrecao, QStringLiteral("Correcao numero %1 do endereco").arg(s));
        ASSERT_EQ(e.retEvento.Count(), 1);
        EXPECT_EQ(e.retEvento.Items(0)->RetInfEvento.nProt, QStringLiteral("13524000000010%1").arg(s));
        EXPECT_TRUE(e.XML.startsWith("<procEventoNFe"));
    }

    // Reading another answer replaces the events.
    c.Leitor.Arquivo = autorizada;
    ASSERT_TRUE(c.LerXml());
    EXPECT_EQ(c.procEventoNFe().Count(), 0);
    // The earlier cancellation, status 101, must be cleared too; otherwise a reused object would
    // report an authorised document as cancelled.
    EXPECT_EQ(c.retCancNFe.cStat, 0);

    // A status of 107 under another root must not leak into the object.
    TRetConsSitNFe s;
    s.Leitor.Arquivo = QStringLiteral("<retConsStatServ><cStat>107</cStat></retConsStatServ>");
    EXPECT_FALSE(s.LerXml());
    EXPECT_EQ(s.cStat, 0);
    EXPECT_TRUE(s.XMLprotNFe.isEmpty());
}

TEST(RetEnvNFe, LoteRecebido)
{
    EXIGIR_SCHEMAS_EVENTOS();
    const QString recebido = QStringLiteral(
                                 "<retEnviNFe xmlns=\"%1\" versao=\"4.00\"><tpAmb>2</tpAmb><verAplic>SP_NFE_PL009_V4</verAplic>"
                                 "<cStat>103</cStat><xMotivo>Lote recebido com sucesso</xMotivo><cUF>35</cUF>"
                                 "<dhRecbto>2024-05-10T14:31:02-03:00</dhRecbto><infRec><nRec>351000000012345</nRec>"
                                 "<tMed>1</tMed></infRec></retEnviNFe>")
                                 .arg(kNs);
    ASSERT_EQ(ValidarSchema(recebido, QStringLiteral("retEnviNFe_v4.00.xsd")), QString()) << recebido.toStdString();
    TretEnvNFe r;
    r.Leitor.Arquivo = recebido;
    ASSERT_TRUE(r.LerXml());
    EXPECT_EQ(r.cStat, 103);
    EXPECT_EQ(r.cUF, 35);
    EXPECT_EQ(r.infRec.nRec, QStringLiteral("351000000012345"));
    EXPECT_EQ(r.infRec.tMed, 1);
    // In the XML dhRecbto stands beside infRec, not inside it, but the reader stores it in infRec.
    EXPECT_EQ(r.infRec.dhRecbto, QDateTime(QDate(2024, 5, 10), QTime(14, 31, 2)));

    // A batch answer without infRec still reads successfully, so a true result does not mean there
    // is a receipt number; callers have to look at nRec. Only the foreign root below gives false.
    TretEnvNFe sem;
    sem.Leitor.Arquivo = QStringLiteral("<retEnviNFe versao=\"4.00\"><cStat>225</cStat></retEnviNFe>");
    ASSERT_TRUE(sem.LerXml());
    EXPECT_TRUE(sem.infRec.nRec.isEmpty());
    EXPECT_EQ(sem.infRec.tMed, 0);
    TretEnvNFe nada;
    nada.Leitor.Arquivo = QStringLiteral("<outro/>");
    EXPECT_FALSE(nada.LerXml());
}

TEST(AdmCSCNFCe, PedidosERespostas)
{
    // filhos lists the expected child elements in order. All three operations get the same idCsc
    // and codigoCsc, so the list proves that dadosCsc is written for the revocation and left out
    // of the other two.
    struct {
        TvovIndOperacao op;
        const char* indOp;
        const char* filhos;
    } casos[] = {{ioConsultaCSC, "1", "tpAmb indOp raizCNPJ"},
                 {ioNovoCSC, "2", "tpAmb indOp raizCNPJ"},
                 {ioRevogaCSC, "3", "tpAmb indOp raizCNPJ dadosCsc"}};
    for (const auto& c : casos) {
        // A new object per operation, because alerts remain in the generator and would make a
        // later GerarXML return false.
        TAdmCSCNFCe p;
        p.Versao = QStringLiteral("1.00");
        p.tpAmb = taHomologacao;
        p.indOP = c.op;
        p.raizCNPJ = QStringLiteral("11222333");
        p.idCsc = 2;
        p.codigoCsc = QStringLiteral("0123456789ABCDEF");
        EXPECT_TRUE(p.GerarXML()) << p.Gerador.ListaDeAlertas.join(QLatin1Char('\n')).toStdString();
        const Xml x(p.Gerador.ArquivoFormatoXML);
        EXPECT_EQ(x.texto(QStringLiteral("/n:admCscNFCe/@versao")), QStringLiteral("1.00"));
        EXPECT_EQ(x.filhos(QStringLiteral("/n:admCscNFCe")), QString::fromLatin1(c.filhos));
        EXPECT_EQ(x.texto(QStringLiteral("//n:indOp")), QString::fromLatin1(c.indOp));
        if (c.op == ioRevogaCSC) {
            // The number 2 is written with six digits, padded on the left with zeros.
            EXPECT_EQ(x.texto(QStringLiteral("//n:dadosCsc/n:idCsc")), QStringLiteral("000002"));
            EXPECT_EQ(x.texto(QStringLiteral("//n:dadosCsc/n:codigoCsc")), QStringLiteral("0123456789ABCDEF"));
        }
    }

    // A short root and a short code: alerts, with the code kept out of them; the request is still written.
    TAdmCSCNFCe p;
    p.Versao = QStringLiteral("1.00");
    p.indOP = ioRevogaCSC;
    // Seven digits, one fewer than the root used in the loop; the code below has 13 characters
    // against 16 there.
    p.raizCNPJ = QStringLiteral("1122233");
    p.codigoCsc = QStringLiteral("SEGREDO-CURTO");
    EXPECT_FALSE(p.GerarXML());
    const QString alertas = p.Gerador.ListaDeAlertas.join(QLatin1Char('\n'));
    // The alert for the root quotes the offending value in brackets, while the one for the code
    // must not, as the check for SEGREDO confirms.
    EXPECT_TRUE(alertas.contains(QStringLiteral("ID:AP05/raizCNPJ(Raiz do CNPJ) - Tamanho menor que o mínimo permitido [1122233]")));
    EXPECT_TRUE(alertas.contains(QStringLiteral("ID:AP08/codigoCsc(Código do CSC) - Tamanho menor que o mínimo permitido")));
    EXPECT_FALSE(alertas.contains(QStringLiteral("SEGREDO"))) << alertas.toStdString();
    EXPECT_TRUE(p.Gerador.ArquivoFormatoXML.contains(QStringLiteral("<raizCNPJ>1122233</raizCNPJ>")));
    // The alerts stay, so the same object answers false again.
    p.raizCNPJ = QStringLiteral("11222333");
    p.codigoCsc = QStringLiteral("0123456789ABCDEF");
    EXPECT_FALSE(p.GerarXML());
    EXPECT_TRUE(p.ObterNomeArquivo().endsWith(QStringLiteral("-ped-csc.xml")));
    // The suffix "-ped-csc.xml" has 12 characters, which leaves 14 for the part before it.
    EXPECT_EQ(p.ObterNomeArquivo().size(), 14 + 12);

    const QString dois = QStringLiteral("<retAdmCscNFCe xmlns=\"%1\" versao=\"1.00\"><tpAmb>2</tpAmb><indOp>1</indOp><cStat>150</cStat>"
                                        "<xMotivo>Consulta realizada</xMotivo><dadosCsc><idCsc>000001</idCsc><codigoCsc>AAAABBBBCCCCDDDD</codigoCsc>"
                                        "</dadosCsc><dadosCsc><idCsc>000002</idCsc><codigoCsc>EEEEFFFFGGGGHHHH</codigoCsc></dadosCsc>"
                                        "</retAdmCscNFCe>")
                             .arg(kNs);
    TRetAdmCSCNFCe r;
    r.Leitor.Arquivo = dois;
    ASSERT_TRUE(r.LerXml());
    EXPECT_EQ(r.versao, QStringLiteral("1.00"));
    EXPECT_EQ(r.tpAmb, taHomologacao);
    EXPECT_EQ(r.indOP, ioConsultaCSC);
    EXPECT_EQ(r.cStat, 150);
    ASSERT_EQ(r.dadosCsc.Count(), 2);
    // The zero-padded identifier is read as a number, so "000001" becomes 1.
    EXPECT_EQ(r.dadosCsc.Items(0)->idCsc, 1);
    EXPECT_EQ(r.dadosCsc.Items(1)->idCsc, 2);
    EXPECT_EQ(r.dadosCsc.Items(1)->codigoCsc, QStringLiteral("EEEEFFFFGGGGHHHH"));
    // A second reading appends.
    ASSERT_TRUE(r.LerXml());
    // 2 + 2 entries. This differs from the situation query, whose reader empties its events first,
    // so use a new object for each answer if the entries must not pile up.
    EXPECT_EQ(r.dadosCsc.Count(), 4);

    TRetAdmCSCNFCe nenhum;
    nenhum.Leitor.Arquivo = QStringLiteral("<retAdmCscNFCe versao=\"1.00\"><tpAmb>1</tpAmb><indOp>3</indOp><cStat>151</cStat>"
                                           "<xMotivo>Revogado</xMotivo></retAdmCscNFCe>");
    ASSERT_TRUE(nenhum.LerXml());
    EXPECT_EQ(nenhum.indOP, ioRevogaCSC);
    // An answer without dadosCsc gives one blank entry, with idCsc 0 and an empty code, much like
    // the registry query without infCad. Check the content before treating the entry as a real
    // code.
    ASSERT_EQ(nenhum.dadosCsc.Count(), 1);
    EXPECT_EQ(nenhum.dadosCsc.Items(0)->idCsc, 0);
    EXPECT_TRUE(nenhum.dadosCsc.Items(0)->codigoCsc.isEmpty());
    // With a foreign root the blank entry is not created either, so the list stays empty.
    TRetAdmCSCNFCe semRaiz;
    semRaiz.Leitor.Arquivo = QStringLiteral("<retConsSitNFe/>");
    EXPECT_FALSE(semRaiz.LerXml());
    EXPECT_EQ(semRaiz.dadosCsc.Count(), 0);
}
