// The authority's event answers and the stored event file, on documents in the official layouts
// (each checked against its schema first, the stored event signed with the test certificate), and
// the stored cancellation read and written again with its signature intact.
#include "EventosTeste.h"
#include "XmlNFeTeste.h"

#include <vovAuxiliar.h>
#include <vovEnvEventoNFe.h>
#include <vovRetEnvEventoNFe.h>

using namespace eventosteste;
using Xml = testsupport::XmlNFe;

namespace {

// Builds event documents as text, reads them back through TRetEventoNFe and TEventoNFe, and checks
// the fields that come out. The helpers stack up: a cancellation written by TEventoNFe is signed
// and joined to an answer to make the stored file, while batch answers are plain templates around
// the same answer element. Where schemas are used, a document is validated before it is read, so a
// failed expectation points at the reader and not at the sample. The last test goes the full
// circle, from stored text to model and back to text, and verifies the signature again.
const QString kNs = QStringLiteral("http://www.portalfiscal.inf.br/nfe");

QString RetInfEvento(const QString& chave, int cStat, const QString& tpEvento, int seq, const QString& destinatario,
                     const QString& nProt)
{
    // Chained arg calls fill the lowest marker left, not the first in the text, so %6 in the Id
    // waits for the last call. That call takes two values at once, which keeps a percent sign in
    // the recipient's fragment from being read as a marker. The fragment is a whole element or
    // empty, and the protocol serves both the Id and nProt.
    return QStringLiteral("<retEvento versao=\"1.00\"><infEvento Id=\"ID%6\"><tpAmb>2</tpAmb><verAplic>SP_EVENTOS_PL_100</verAplic>"
                          "<cOrgao>35</cOrgao><cStat>%2</cStat><xMotivo>Evento registrado e vinculado a NF-e</xMotivo>"
                          "<chNFe>%1</chNFe><tpEvento>%3</tpEvento><xEvento>Cancelamento registrado</xEvento>"
                          "<nSeqEvento>%4</nSeqEvento>%5<emailDest>fiscal@cliente.com.br</emailDest>"
                          "<dhRegEvento>2024-05-10T14:31:02-03:00</dhRegEvento><nProt>%6</nProt></infEvento></retEvento>")
        .arg(chave)
        .arg(cStat)
        .arg(tpEvento)
        .arg(seq)
        .arg(destinatario, nProt);
}

// A cancellation batch of one event, as the writer makes it.
QString EventoCancelamento(const QString& chave)
{
    // The detection mode is global, so it is changed just for the writing and set to tzSistema
    // after GerarXML; otherwise whatever runs next would still work under tzVOV.
    TimeZoneConfGlobal().SetModoDeteccao(tzVOV);
    TEventoNFe lote;
    lote.Versao = QStringLiteral("1.00");
    lote.idLote = 1;
    TInfEvento& ev = lote.Evento.New()->InfEvento;
    ev.tpAmb = taHomologacao;
    ev.CNPJ = QStringLiteral("11222333000181");
    ev.chNFe = chave;
    ev.dhEvento = QDateTime(QDate(2024, 5, 10), QTime(14, 30, 5));
    ev.tpEvento = teCancelamento;
    ev.nSeqEvento = 1;
    ev.detEvento.nProt = QStringLiteral("135240000012345");
    // The ampersand has to be escaped on writing and restored on reading, so this text exercises
    // both ways.
    ev.detEvento.xJust = QStringLiteral("Pedido cancelado pelo cliente & loja");
    lote.GerarXML();
    TimeZoneConfGlobal().SetModoDeteccao(tzSistema);
    const QString& x = lote.Gerador.ArquivoFormatoXML;
    const qsizetype i = x.indexOf(QLatin1String("<evento "));
    // The 9 is the length of the closing tag, so the cut includes it. Batch header and footer are
    // left out, because the stored file wraps the bare event.
    return x.mid(i, x.indexOf(QLatin1String("</evento>")) + 9 - i);
}

QString ProcEventoAssinado(const QString& chave)
{
    // The event is signed alone, before the answer is added. Here arg applies just to the opening
    // tag, since it binds tighter than the plus signs. The answer's protocol ends in 54321 and the
    // event's own in 12345, so a reader mixing them up would be noticed.
    return QStringLiteral("<procEventoNFe xmlns=\"%1\" versao=\"1.00\">").arg(kNs) + AssinarEventos(EventoCancelamento(chave)) +
           RetInfEvento(chave, 135, QStringLiteral("110111"), 1, QStringLiteral("<CNPJDest>11222333000181</CNPJDest>"),
                        QStringLiteral("135240000054321")) +
           QStringLiteral("</procEventoNFe>");
}

QString RetEnvEvento(const QStringList& retornos, int cStat = 128)
{
    return QStringLiteral("<retEnvEvento xmlns=\"%1\" versao=\"1.00\"><idLote>17</idLote><tpAmb>2</tpAmb>"
                          "<verAplic>SP_EVENTOS_PL_100</verAplic><cOrgao>35</cOrgao><cStat>%2</cStat>"
                          "<xMotivo>Lote de evento processado</xMotivo>")
               .arg(kNs)
               .arg(cStat) +
           retornos.join(QString()) + QStringLiteral("</retEnvEvento>");
}

}  // namespace

TEST(RetEnvEventoNFe, ProcEventoNFe)
{
    EXIGIR_SCHEMAS_EVENTOS();
    const QString chave = Chave();
    const QString proc = ProcEventoAssinado(chave);
    // An empty result means the document is valid; anything else is the validator's message, and
    // the test stops there.
    ASSERT_EQ(ValidarSchema(proc, QStringLiteral("procEventoNFe_v1.00.xsd")), QString()) << proc.toStdString();

    TRetEventoNFe r;
    r.Leitor.Arquivo = proc;
    ASSERT_TRUE(r.LerXml());
    // The id is ID, the event type 110111, the key, and the sequence number padded to two digits.
    EXPECT_EQ(r.InfEvento.id, QStringLiteral("ID110111") + chave + QStringLiteral("01"));
    EXPECT_EQ(r.InfEvento.cOrgao(), 35);
    EXPECT_EQ(r.InfEvento.tpAmb, taHomologacao);
    EXPECT_EQ(r.InfEvento.tpEvento, teCancelamento);
    EXPECT_EQ(r.InfEvento.versaoEvento, QStringLiteral("1"));
    EXPECT_EQ(r.InfEvento.dhEvento, QDateTime(QDate(2024, 5, 10), QTime(14, 30, 5)));
    EXPECT_EQ(r.InfEvento.detEvento.xJust, QStringLiteral("Pedido cancelado pelo cliente & loja"));
    EXPECT_EQ(r.InfEvento.detEvento.versao, QStringLiteral("1.00"));
    EXPECT_EQ(r.signature.URI, QLatin1Char('#') + r.InfEvento.id);
    EXPECT_FALSE(r.signature.DigestValue.isEmpty());
    EXPECT_FALSE(r.signature.X509Certificate.isEmpty());
    // The stored file has no batch number, so the field stays at zero.
    EXPECT_EQ(r.idLote, 0);
    ASSERT_EQ(r.retEvento.Count(), 1);
    const TRetInfEvento& ret = r.retEvento.Items(0)->RetInfEvento;
    EXPECT_EQ(ret.cStat, 135);
    EXPECT_EQ(ret.nProt, QStringLiteral("135240000054321"));
    EXPECT_EQ(ret.CNPJDest, QStringLiteral("11222333000181"));
    EXPECT_EQ(ret.emailDest, QStringLiteral("fiscal@cliente.com.br"));
    EXPECT_EQ(ret.dhRegEvento, QDateTime(QDate(2024, 5, 10), QTime(14, 31, 2)));
    // Event and answer both hold an infEvento. The Id with the protocol shows that the answer's
    // own element was kept.
    EXPECT_TRUE(ret.XML.startsWith("<infEvento Id=\"ID135240000054321\">"));
    EXPECT_TRUE(ret.XML.endsWith("</infEvento>"));
}

TEST(RetEnvEventoNFe, RespostasDoLote)
{
    EXIGIR_SCHEMAS_EVENTOS();
    const QString chave = Chave();
    // Three answers in the batch (the third with the recipient's CPF) and pending notes on the first.
    const QString tres = RetEnvEvento({RetInfEvento(chave, 135, QStringLiteral("110111"), 1, QString(), QStringLiteral("135240000000001")),
                                       RetInfEvento(chave, 573, QStringLiteral("110110"), 2, QString(), QStringLiteral("135240000000002")),
                                       RetInfEvento(chave, 136, QStringLiteral("210210"), 3,
                                                    QStringLiteral("<CPFDest>52998224725</CPFDest>"), QStringLiteral("135240000000003"))});
    ASSERT_EQ(ValidarSchema(tres, QStringLiteral("retEnvEvento_v1.00.xsd")), QString()) << tres.toStdString();

    TRetEventoNFe r;
    r.Leitor.Arquivo = tres;
    ASSERT_TRUE(r.LerXml());
    EXPECT_EQ(r.versao, QStringLiteral("1.00"));
    EXPECT_EQ(r.idLote, 17);
    EXPECT_EQ(r.cStat, 128);
    EXPECT_EQ(r.xMotivo, QStringLiteral("Lote de evento processado"));
    // The answers' infEvento elements must not be taken for an event sent, so the event part stays
    // empty.
    EXPECT_TRUE(r.InfEvento.id.isEmpty());
    ASSERT_EQ(r.retEvento.Count(), 3);
    const int estados[] = {135, 573, 136};
    const TvovTpEvento tipos[] = {teCancelamento, teCCe, teManifDestCiencia};
    for (int i = 0; i < 3; ++i) {
        const TRetInfEvento& e = r.retEvento.Items(i)->RetInfEvento;
        EXPECT_EQ(e.cStat, estados[i]);
        EXPECT_EQ(e.tpEvento, tipos[i]);
        EXPECT_EQ(e.nSeqEvento, i + 1);
        // For i = 0 this gives 135240000000001, the first answer's protocol, so the order of the
        // batch is checked too.
        EXPECT_EQ(e.nProt, QStringLiteral("13524000000000%1").arg(i + 1));
    }
    // A CPF lands in the same field as a CNPJ.
    EXPECT_EQ(r.retEvento.Items(2)->RetInfEvento.CNPJDest, QStringLiteral("52998224725"));

    // The pending keys some authorities add after the protocol.
    QString pendente = tres;
    // The protocol ending in 1 belongs to the first answer alone, so the second must still show no
    // pending keys.
    pendente.replace(QStringLiteral("<nProt>135240000000001</nProt>"),
                     QStringLiteral("<nProt>135240000000001</nProt><chNFePend>%1</chNFePend><chNFePend>%2</chNFePend>").arg(chave, Chave(35, 55, 2)));
    TRetEventoNFe p;
    p.Leitor.Arquivo = pendente;
    ASSERT_TRUE(p.LerXml());
    ASSERT_EQ(p.retEvento.Items(0)->RetInfEvento.chNFePend.Count(), 2);
    EXPECT_EQ(p.retEvento.Items(0)->RetInfEvento.chNFePend.Items(1)->ChavePend, Chave(35, 55, 2));
    EXPECT_EQ(p.retEvento.Items(1)->RetInfEvento.chNFePend.Count(), 0);
}

TEST(RetEnvEventoNFe, SemRaizEventoSozinhoETextoVazio)
{
    TRetEventoNFe nada;
    nada.Leitor.Arquivo = QStringLiteral("<retConsStatServ versao=\"4.00\"><cStat>107</cStat></retConsStatServ>");
    // The text does carry a cStat of 107, but under another service's root, so nothing of it may
    // reach the model.
    EXPECT_FALSE(nada.LerXml());
    EXPECT_EQ(nada.retEvento.Count(), 0);
    EXPECT_EQ(nada.cStat, 0);

    const QString chave = Chave();
    TRetEventoNFe so;
    so.Leitor.Arquivo = EventoCancelamento(chave);
    EXPECT_TRUE(so.LerXml());
    EXPECT_EQ(so.InfEvento.chNFe, chave);
    EXPECT_EQ(so.InfEvento.detEvento.nProt, QStringLiteral("135240000012345"));
    EXPECT_EQ(so.retEvento.Count(), 0);

    TEventoNFe lote;
    EXPECT_FALSE(lote.LerXMLFromString(QString()));
    // Even a refused empty text leaves one blank event in the list, whose usage condition already
    // has the correction letter's wording.
    ASSERT_EQ(lote.Evento.Count(), 1);
    const TInfEvento& vazio = lote.Evento.Items(0)->InfEvento;
    EXPECT_TRUE(vazio.chNFe.isEmpty());
    EXPECT_EQ(vazio.detEvento.xCondUso(), kCondicaoUsoCCe);
}

TEST(RetEnvEventoNFe, EventoGuardadoIdaEVolta)
{
    EXIGIR_SCHEMAS_EVENTOS();
    const QString chave = Chave();
    const QString proc = ProcEventoAssinado(chave);
    // Verified before the rewrite, so that a failure at the end can be blamed on the writing.
    ASSERT_EQ(VerificarXmlsec(proc).rc, 0);

    TEventoNFe lido;
    ASSERT_TRUE(lido.LerXMLFromString(proc));
    ASSERT_EQ(lido.Evento.Count(), 1);
    const TInfEventoCollectionItem& item = *lido.Evento.Items(0);
    EXPECT_EQ(item.RetInfEvento.nProt, QStringLiteral("135240000054321"));
    EXPECT_EQ(item.RetInfEvento.cStat, 135);
    EXPECT_EQ(item.InfEvento.cOrgao(), 35);

    // Written again from the model, with the signature values read.
    TimeZoneConfGlobal().SetModoDeteccao(tzVOV);
    // Nothing is signed again here: the values read are written back, so they hold only if the
    // signed content comes out unchanged.
    lido.Versao = QStringLiteral("1.00");
    lido.idLote = 1;
    lido.GerarXML();
    TimeZoneConfGlobal().SetModoDeteccao(tzSistema);
    const QString novo = lido.Gerador.ArquivoFormatoXML;
    const auto infEvento = [](const QString& x) {
        const qsizetype i = x.indexOf(QLatin1String("<infEvento"));
        return x.mid(i, x.indexOf(QLatin1String("</infEvento>"), i) + 12 - i);
    };
    // The lambda takes the first infEvento, which in the stored file is the event's, as the answer
    // comes after it. The 12 is the length of its closing tag.
    EXPECT_EQ(infEvento(novo), infEvento(proc));
    const qsizetype i = novo.indexOf(QLatin1String("<evento "));
    const QString evento = novo.mid(i, novo.indexOf(QLatin1String("</evento>")) + 9 - i);
    // Only the event is new; the answer and the closing root tag are copied from the original
    // text.
    const QString reescrito = QStringLiteral("<procEventoNFe xmlns=\"%1\" versao=\"1.00\">").arg(kNs) + evento +
                              proc.mid(proc.indexOf(QLatin1String("<retEvento")));
    EXPECT_EQ(ValidarSchema(reescrito, QStringLiteral("procEventoNFe_v1.00.xsd")), QString());
    const Saida v = VerificarXmlsec(reescrito);
    EXPECT_EQ(v.rc, 0) << v.err.toStdString();
}
