// The authority's answers read on libxml2's tree give what the text rules give: each answer of the
// table is read both ways and every member compared, on the answers as the services send them
// (status, batch send, situation with its protocol and stored events, batch receipt, event answer,
// distribution with a summary, an event summary, a stored event and a whole authorised note), and
// on the texts the tree reads otherwise, which must go to the text (a line break in a value, mixed
// content, a CDATA section with markup, a self-closed or oddly written group, a comment).
#include <CaminhosTeste.h>
#include "EventosTeste.h"

#include <vovConsultasNFe.h>
#include <vovDistDFeInt.h>
#include <vovRetConsReciDFe.h>
#include <vovRetConsSitNFe.h>
#include <vovRetEnvEventoNFe.h>

#include <QFile>
#include <gtest/gtest.h>

namespace {

// It is put in through arg() as the default namespace of the fixtures' roots. Some texts of the
// table leave it out, so the readings are compared with and without a namespace.
const QString kNs = QStringLiteral("http://www.portalfiscal.inf.br/nfe");
// One key is shared by the fixtures. The Id and the Reference URI in EventoAssinado are spelled
// out by hand rather than built from it, so a change here has to be carried there as well.
const QString kChave = QStringLiteral("35240511222333000181550010000000011000000019");

// Every member as "name=value" lines, so that two readings compare line by line.
struct Membros {
    // Filled in the order of the calls. The labels carry no index, so a line is matched with its
    // partner in the other reading by position alone.
    QStringList linhas;
    // The type of the member picks its text form at compile time, so an enum, a date or a Decimal
    // can be passed as it stands. A member added to an answer is compared only once it is also
    // passed here.
    template <typename T>
    void operator()(const char* nome, const T& valor)
    {
        // The last branch takes what is already text. It gives name and value to one arg() call,
        // which fills both places in a single pass, so a percent sign inside a value is not taken
        // for another place marker. Dates keep their milliseconds, so a difference below one
        // second would show too.
        if constexpr (std::is_same_v<T, QDateTime>)
            linhas << QStringLiteral("%1=%2").arg(QLatin1String(nome), valor.toString(Qt::ISODateWithMs));
        else if constexpr (std::is_same_v<T, QByteArray>)
            linhas << QStringLiteral("%1=%2").arg(QLatin1String(nome), QString::fromUtf8(valor));
        else if constexpr (std::is_base_of_v<plat::Decimal, T>)
            linhas << QStringLiteral("%1=%2").arg(QLatin1String(nome), valor.paraTexto());
        else if constexpr (std::is_enum_v<T> || std::is_integral_v<T>)
            linhas << QStringLiteral("%1=%2").arg(QLatin1String(nome)).arg(qlonglong(valor));
        else
            linhas << QStringLiteral("%1=%2").arg(QLatin1String(nome), valor);
    }
};

// What every answer of a service opens with (TLeitorResposta::LerCabecalho).
template <typename Resposta>
void Cabecalho(Membros& m, const Resposta& r)
{
    // The comma operator runs the calls from left to right, which fixes the order of the lines.
    // Resposta may be any type with these six members; the distribution answer is listed by hand
    // in Ler, without cUF.
    m("versao", r.versao), m("tpAmb", r.tpAmb), m("verAplic", r.verAplic), m("cStat", r.cStat), m("xMotivo", r.xMotivo);
    m("cUF", r.cUF);
}

// Used both for an event answer read directly and for each event stored in a situation answer, so
// the two are compared to the same depth.
void Evento(Membros& m, TRetEventoNFe& r)
{
    m("versao", r.versao), m("idLote", r.idLote), m("tpAmb", r.tpAmb), m("verAplic", r.verAplic), m("cOrgao", r.cOrgao);
    // Arquivo is compared after the reading, not as it was given, so both ways must also leave the
    // same text in the reader.
    m("cStat", r.cStat), m("xMotivo", r.xMotivo), m("Arquivo", r.Leitor.Arquivo), m("XML", r.XML);
    const TInfEvento& i = r.InfEvento;
    // The prefixes ev, det, dest, sig and ret keep apart members of the same name. The protocol
    // inside the event and the one of its registration, for example, come out as det.nProt and
    // ret.nProt, so a failure tells which was misread.
    m("ev.id", i.id), m("ev.cOrgao", i.cOrgao()), m("ev.tpAmb", i.tpAmb), m("ev.CNPJ", i.CNPJ), m("ev.chNFe", i.chNFe);
    m("ev.dhEvento", i.dhEvento), m("ev.tpEvento", i.tpEvento), m("ev.nSeqEvento", i.nSeqEvento), m("ev.versaoEvento", i.versaoEvento);
    const TDetEvento& d = i.detEvento;
    m("det.versao", d.versao), m("det.descEvento", d.descEvento), m("det.xCorrecao", d.xCorrecao), m("det.xCondUso", d.xCondUso());
    m("det.nProt", d.nProt), m("det.xJust", d.xJust), m("det.cOrgaoAutor", d.cOrgaoAutor), m("det.tpAutor", d.tpAutor);
    m("det.verAplic", d.verAplic), m("det.dhEmi", d.dhEmi), m("det.tpNF", d.tpNF), m("det.IE", d.IE), m("det.vNF", d.vNF);
    m("det.vICMS", d.vICMS), m("det.vST", d.vST), m("dest.UF", d.dest.UF), m("dest.CNPJCPF", d.dest.CNPJCPF);
    m("dest.idEstrangeiro", d.dest.idEstrangeiro), m("dest.IE", d.dest.IE);
    m("sig.URI", r.signature.URI), m("sig.DigestValue", r.signature.DigestValue);
    m("sig.SignatureValue", r.signature.SignatureValue), m("sig.X509Certificate", r.signature.X509Certificate);
    m("retEvento", int(r.retEvento.Count()));
    // Items are written in list order, so two readings that find the same events in a different
    // order do not compare equal. Each pending key adds one more line after the members of its
    // event.
    for (qsizetype k = 0; k < r.retEvento.Count(); ++k) {
        const TRetInfEvento& e = r.retEvento.Items(k)->RetInfEvento;
        m("ret.Id", e.Id), m("ret.tpAmb", e.tpAmb), m("ret.verAplic", e.verAplic), m("ret.cOrgao", e.cOrgao), m("ret.cStat", e.cStat);
        m("ret.xMotivo", e.xMotivo), m("ret.chNFe", e.chNFe), m("ret.tpEvento", e.tpEvento), m("ret.xEvento", e.xEvento);
        m("ret.nSeqEvento", e.nSeqEvento), m("ret.CNPJDest", e.CNPJDest), m("ret.emailDest", e.emailDest);
        m("ret.cOrgaoAutor", e.cOrgaoAutor), m("ret.dhRegEvento", e.dhRegEvento), m("ret.nProt", e.nProt), m("ret.XML", e.XML);
        for (qsizetype p = 0; p < e.chNFePend.Count(); ++p)
            m("ret.chNFePend", e.chNFePend.Items(p)->ChavePend);
    }
}

// One reading of an answer of the given kind: its result, whether it stood on the tree, its members.
struct Leitura {
    // What the read method returned. The test wants true from the text rules and the same from the
    // tree.
    bool resultado = false;
    // Taken from LidoNaArvore after the reading. It can be false although the tree was asked for,
    // when the answer went to the text.
    bool naArvore = false;
    QStringList membros;
};

// Chooses the class that reads the text in Ler. A new value needs its own case there, since the
// switch has no default and would return a reading without members.
enum class Tipo { Status, EnvNFe, ConsSit, ConsReci, Evento, Distribuicao };

// A new answer object is made inside each case, so nothing from one reading can leak into the
// next. The object dies with the case, so its members are turned into lines before the case ends.
Leitura Ler(Tipo tipo, const QString& texto, bool arvore)
{
    Leitura l;
    Membros m;
    // The answer read from `texto`, on the tree or with the text rules.
    const auto ler = [&](auto& r) {
        // The way of reading and the text are both set before the read method is called, and
        // LidoNaArvore is asked after it, as it tells of the reading just made.
        r.UsarArvore = arvore;
        r.Leitor.Arquivo = texto;
        // The answer classes spell their read method either LerXML or LerXml. The requires test
        // looks for the first on the actual type of r, and the branch not taken is never compiled
        // for that type, so one lambda serves them all.
        if constexpr (requires { r.LerXML(); })
            l.resultado = r.LerXML();
        else
            l.resultado = r.LerXml();
        l.naArvore = r.LidoNaArvore();
    };
    switch (tipo) {
    case Tipo::Status: {
        TRetConsStatServ r;
        ler(r);
        Cabecalho(m, r);
        m("dhRecbto", r.dhRecbto), m("tMed", r.tMed), m("dhRetorno", r.dhRetorno), m("xObs", r.xObs);
        break;
    }
    case Tipo::EnvNFe: {
        TretEnvNFe r;
        ler(r);
        Cabecalho(m, r);
        m("nRec", r.infRec.nRec), m("dhRecbto", r.infRec.dhRecbto), m("tMed", r.infRec.tMed);
        break;
    }
    case Tipo::ConsSit: {
        TRetConsSitNFe r;
        ler(r);
        Cabecalho(m, r);
        // XMLprotNFe is the protocol's own text, not a decoded value, so the tree has to give back
        // the same characters and not merely equal members.
        m("nRec", r.nRec), m("dhRecbto", r.dhRecbto), m("chNfe", r.chNfe), m("XMLprotNFe", r.XMLprotNFe);
        const TProcNFe& p = r.protNFe;
        m("prot.tpAmb", p.tpAmb), m("prot.verAplic", p.verAplic), m("prot.chNFe", p.chNFe), m("prot.dhRecbto", p.dhRecbto);
        m("prot.nProt", p.nProt), m("prot.digVal", p.digVal), m("prot.cStat", p.cStat), m("prot.xMotivo", p.xMotivo);
        m("prot.cMsg", p.cMsg), m("prot.xMsg", p.xMsg);
        const TRetCancNFe& c = r.retCancNFe;
        m("canc.tpAmb", c.tpAmb), m("canc.verAplic", c.verAplic), m("canc.cStat", c.cStat), m("canc.xMotivo", c.xMotivo);
        m("canc.cUF", c.cUF), m("canc.chNFE", c.chNFE), m("canc.dhRecbto", c.dhRecbto), m("canc.nProt", c.nProt);
        // Written even when it is zero, so a situation without events still has a line for it. The
        // stored events then go through Evento, each with its full set of lines.
        m("eventos", int(r.procEventoNFe().Count()));
        for (qsizetype k = 0; k < r.procEventoNFe().Count(); ++k)
            Evento(m, *r.procEventoNFe().Items(k)->RetEventoNFe);
        break;
    }
    case Tipo::ConsReci: {
        TRetConsReciDFe r(QStringLiteral("NFe"));
        ler(r);
        Cabecalho(m, r);
        m("nRec", r.nRec), m("cMsg", r.cMsg), m("xMsg", r.xMsg), m("protocolos", int(r.ProtDFe.Count()));
        // The protocols repeat the same labels one after another. With three protocols the lines
        // come in three equal blocks, and a value taken from the neighbouring protocol shows up in
        // the wrong block.
        for (qsizetype k = 0; k < r.ProtDFe.Count(); ++k) {
            const TProtDFeCollectionItem& p = *r.ProtDFe.Items(k);
            m("Id", p.Id), m("tpAmb", p.tpAmb), m("verAplic", p.verAplic), m("chDFe", p.chDFe), m("dhRecbto", p.dhRecbto);
            m("nProt", p.nProt), m("digVal", p.digVal), m("cStat", p.cStat), m("xMotivo", p.xMotivo), m("XMLprotDFe", p.XMLprotDFe);
            m("cMSg", p.cMSg), m("xMsg", p.xMsg);
        }
        break;
    }
    case Tipo::Evento: {
        TRetEventoNFe r;
        ler(r);
        Evento(m, r);
        break;
    }
    case Tipo::Distribuicao: {
        TRetDistDFeInt r(QStringLiteral("NFe"));
        ler(r);
        m("versao", r.versao), m("tpAmb", r.tpAmb), m("verAplic", r.verAplic), m("cStat", r.cStat), m("xMotivo", r.xMotivo);
        m("dhResp", r.dhResp), m("ultNSU", r.ultNSU), m("maxNSU", r.maxNSU), m("docZip", int(r.docZip.Count()));
        // All three groups, summary, event summary and stored event, are written for each document
        // whatever its schema. A document read into the wrong group, or leaving values in a second
        // one, therefore makes a difference.
        for (qsizetype k = 0; k < r.docZip.Count(); ++k) {
            const TdocZipCollectionItem& d = *r.docZip.Items(k);
            m("NSU", d.NSU), m("schema", d.schema), m("XML", d.XML), m("MensagemErro", d.MensagemErro);
            const TresDFe& s = d.resDFe;
            m("res.chDFe", s.chDFe), m("res.CNPJCPF", s.CNPJCPF), m("res.xNome", s.xNome), m("res.IE", s.IE), m("res.dhEmi", s.dhEmi);
            m("res.tpNF", s.tpNF), m("res.vNF", s.vNF), m("res.digVal", s.digVal), m("res.dhRecbto", s.dhRecbto);
            m("res.nProt", s.nProt), m("res.cSitDFe", s.cSitDFe);
            const TresEvento& e = d.resEvento;
            m("rev.cOrgao", e.cOrgao), m("rev.CNPJCPF", e.CNPJCPF), m("rev.chDFe", e.chDFe), m("rev.dhEvento", e.dhEvento);
            m("rev.tpEvento", e.tpEvento), m("rev.nSeqEvento", e.nSeqEvento), m("rev.xEvento", e.xEvento);
            m("rev.dhRecbto", e.dhRecbto), m("rev.nProt", e.nProt);
            const TprocEvento& p = d.procEvento;
            m("pev.Id", p.Id), m("pev.cOrgao", p.cOrgao), m("pev.tpAmb", p.tpAmb), m("pev.CNPJ", p.CNPJ), m("pev.chDFe", p.chDFe);
            m("pev.dhEvento", p.dhEvento), m("pev.tpEvento", p.tpEvento), m("pev.nSeqEvento", p.nSeqEvento);
            m("pev.verEvento", p.verEvento), m("pev.det.versao", p.detEvento.versao), m("pev.det.nProt", p.detEvento.nProt);
            m("pev.det.xJust", p.detEvento.xJust), m("pev.det.descEvento", p.detEvento.descEvento);
            m("pev.det.tpAutor", p.detEvento.tpAutor), m("pev.ret.Id", p.RetinfEvento.Id), m("pev.ret.cStat", p.RetinfEvento.cStat);
            m("pev.ret.xMotivo", p.RetinfEvento.xMotivo), m("pev.ret.chDFe", p.RetinfEvento.chDFe);
            m("pev.ret.dhRegEvento", p.RetinfEvento.dhRegEvento), m("pev.ret.nProt", p.RetinfEvento.nProt);
        }
        // The documents that could not be read are compared by NSU and message, so both ways must
        // refuse the same ones and give the same reason.
        for (const TFalhaDocZip& f : std::as_const(r.Falhas))
            m("falha", f.NSU + QLatin1Char(' ') + f.Mensagem);
        break;
    }
    }
    l.membros = m.linhas;
    return l;
}

// extra lands just before the end of infProt, and abertura replaces the whole start tag so that a
// case can write it oddly.
QString Prot(const QString& extra = QString(), const QString& abertura = QStringLiteral("<protNFe versao=\"4.00\">"))
{
    // arg() binds to the literal alone and not to the sum, so abertura is joined on as it is and
    // its text is not searched for place markers.
    return abertura + QStringLiteral("<infProt Id=\"ID135240000000001\"><tpAmb>2</tpAmb><verAplic>SP_NFE_PL009_V4</verAplic>"
                                     "<chNFe>%1</chNFe><dhRecbto>2024-05-10T14:31:02-03:00</dhRecbto><nProt>135240000000001</nProt>"
                                     "<digVal>vFL68WETQ+mvj1aJAMDx+oVi928=</digVal><cStat>100</cStat>"
                                     "<xMotivo>Autorizado o uso da NF-e</xMotivo>%2</infProt></protNFe>")
                          .arg(kChave, extra);
}

// cMsg and xMsg stand at the level of the root, before the protocols, which may carry elements of
// the same names. The default xMsg holds an entity, so &amp; has to come out as & in both
// readings.
QString RetConsReci(const QString& protocolos, const QString& xMsg = QStringLiteral("Aviso &amp; lembrete"))
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><retConsReciNFe xmlns=\"%1\" versao=\"4.00\"><tpAmb>2</tpAmb>"
                          "<verAplic>SP_NFE_PL009_V4</verAplic><nRec>351000000012345</nRec><cStat>104</cStat>"
                          "<xMotivo>Lote processado</xMotivo><cUF>35</cUF><dhRecbto>2024-05-10T14:31:02-03:00</dhRecbto>"
                          "<cMsg>200</cMsg><xMsg>%2</xMsg>%3</retConsReciNFe>")
        .arg(kNs, xMsg, protocolos);
}

// %1 stands twice, so nProt gives both the Id, as ID followed by the number, and the nProt
// element. extra goes in after nProt, which is where the pending keys are added.
QString RetInfEvento(const QString& nProt, const QString& extra = QString())
{
    return QStringLiteral("<retEvento versao=\"1.00\"><infEvento Id=\"ID%1\"><tpAmb>2</tpAmb><verAplic>SP_EVENTOS_PL_100</verAplic>"
                          "<cOrgao>35</cOrgao><cStat>135</cStat><xMotivo>Evento registrado e vinculado a NF-e</xMotivo>"
                          "<chNFe>%2</chNFe><tpEvento>110111</tpEvento><xEvento>Cancelamento registrado</xEvento>"
                          "<nSeqEvento>1</nSeqEvento><CPFDest>52998224725</CPFDest><emailDest>fiscal@cliente.com.br</emailDest>"
                          "<dhRegEvento>2024-05-10T14:31:02-03:00</dhRegEvento><nProt>%1</nProt>%3</infEvento></retEvento>")
        .arg(nProt, kChave, extra);
}

// Signature declares its own default namespace, so a reader on the tree crosses from one namespace
// to another within the same event. The protocol in detEvento is fixed at 135240000012345 and
// differs from those the callers give to the registration, so mixing up the two would be seen.
QString EventoAssinado()
{
    return QStringLiteral("<evento xmlns=\"%1\" versao=\"1.00\"><infEvento Id=\"ID1101113524051122233300018155001000000001100000001901\">"
                          "<cOrgao>35</cOrgao><tpAmb>2</tpAmb><CNPJ>11222333000181</CNPJ><chNFe>%2</chNFe>"
                          "<dhEvento>2024-05-10T16:00:00-03:00</dhEvento><tpEvento>110111</tpEvento><nSeqEvento>1</nSeqEvento>"
                          "<verEvento>1.00</verEvento><detEvento versao=\"1.00\"><descEvento>Cancelamento</descEvento>"
                          "<nProt>135240000012345</nProt><xJust>Pedido cancelado pelo cliente</xJust></detEvento></infEvento>"
                          "<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\"><SignedInfo><CanonicalizationMethod "
                          "Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\"/><SignatureMethod "
                          "Algorithm=\"http://www.w3.org/2000/09/xmldsig#rsa-sha1\"/><Reference "
                          "URI=\"#ID1101113524051122233300018155001000000001100000001901\"><Transforms><Transform "
                          "Algorithm=\"http://www.w3.org/2000/09/xmldsig#enveloped-signature\"/></Transforms><DigestMethod "
                          "Algorithm=\"http://www.w3.org/2000/09/xmldsig#sha1\"/><DigestValue>aGVsbG8gd29ybGQ=</DigestValue>"
                          "</Reference></SignedInfo><SignatureValue>c2lnbmF0dXJl</SignatureValue><KeyInfo><X509Data>"
                          "<X509Certificate>Y2VydA==</X509Certificate></X509Data></KeyInfo></Signature></evento>")
        .arg(kNs, kChave);
}

// nProt reaches only the registration in retEvento; the signed event is the same in every call.
// The wrapper declares no namespace: inside a situation answer it takes the one of the root, and
// when read alone it has none, while evento always brings its own.
QString ProcEvento(const QString& nProt) { return QStringLiteral("<procEventoNFe versao=\"1.00\">") + EventoAssinado() + RetInfEvento(nProt) + QStringLiteral("</procEventoNFe>"); }

// Each arg() call fills the lowest marker still left: first the namespace, then cStat, then the
// key and resto together. resto comes last because a later call would also search the text it
// brought in, and that text can be a protocol taken from a file.
QString RetConsSit(int cStat, const QString& resto)
{
    return QStringLiteral("<retConsSitNFe xmlns=\"%1\" versao=\"4.00\"><tpAmb>2</tpAmb><verAplic>SP_NFE_PL009_V4</verAplic>"
                          "<cStat>%2</cStat><xMotivo>Cancelamento de NF-e homologado</xMotivo><cUF>35</cUF>"
                          "<dhRecbto>2024-05-10T14:31:02-03:00</dhRecbto><chNFe>%3</chNFe>%4</retConsSitNFe>")
        .arg(kNs)
        .arg(cStat)
        .arg(kChave, resto);
}

// The NSU is padded with zeros to 15 digits, so 101 becomes 000000000000101. The document is
// turned into UTF-8 bytes, compressed with gzip and written in base64, so its own markup is hidden
// from whoever reads the outer answer.
QString DocZip(int nsu, const QString& schema, const QString& documento)
{
    return QStringLiteral("<docZip NSU=\"%1\" schema=\"%2\">%3</docZip>")
        .arg(nsu, 15, 10, QLatin1Char('0'))
        .arg(schema, QString::fromLatin1(eventosteste::Gzip(documento.toUtf8()).toBase64()));
}

// ultNSU and maxNSU are fixed at 104 and 250 and do not follow the documents in lote; one case
// goes up to NSU 105.
QString RetDist(const QString& lote, const QString& xMotivo = QStringLiteral("Documento localizado"))
{
    return QStringLiteral("<retDistDFeInt xmlns=\"%1\" versao=\"1.01\"><tpAmb>1</tpAmb><verAplic>1.5.11</verAplic><cStat>138</cStat>"
                          "<xMotivo>%2</xMotivo><dhResp>2024-05-11T09:00:00-03:00</dhResp><ultNSU>000000000000104</ultNSU>"
                          "<maxNSU>000000000000250</maxNSU><loteDistDFeInt>%3</loteDistDFeInt></retDistDFeInt>")
        .arg(kNs, xMotivo, lote);
}

// xNome is put in without escaping, so the caller must pass XML text: "Jos&#233; da Silva &amp;
// Filhos" stands for "José da Silva & Filhos". This is also how a line break or an entity
// reference gets into the value.
QString ResNFe(const QString& xNome)
{
    return QStringLiteral("<resNFe xmlns=\"%1\" versao=\"1.01\"><chNFe>%2</chNFe><CPF>52998224725</CPF><xNome>%3</xNome>"
                          "<IE>110042490114</IE><dhEmi>2024-05-10T14:00:00-03:00</dhEmi><tpNF>1</tpNF><vNF>1234.56</vNF>"
                          "<digVal>vFL68WETQ+mvj1aJAMDx+oVi928=</digVal><dhRecbto>2024-05-10T14:01:00-03:00</dhRecbto>"
                          "<nProt>135240000000001</nProt><cSitNFe>1</cSitNFe></resNFe>")
        .arg(kNs, kChave, xNome);
}

// xEvento uses numeric character references, so both ways have to decode them: &#234; is ê, &#231;
// is ç and &#227; is ã.
QString ResEvento()
{
    return QStringLiteral("<resEvento xmlns=\"%1\" versao=\"1.01\"><cOrgao>91</cOrgao><CNPJ>11222333000181</CNPJ>"
                          "<chNFe>%2</chNFe><dhEvento>2024-05-10T15:00:00-03:00</dhEvento><tpEvento>210210</tpEvento>"
                          "<nSeqEvento>1</nSeqEvento><xEvento>Ci&#234;ncia da Opera&#231;&#227;o</xEvento>"
                          "<dhRecbto>2024-05-10T15:00:01-03:00</dhRecbto><nProt>891240000000002</nProt></resEvento>")
        .arg(kNs, kChave);
}

// EXPECT is used because gtest's ASSERT macros return without a value and cannot stand in a
// function that returns one. If the file does not open, the text is empty and the caller's own
// check on the position of protNFe ends the test.
QString Arquivo(const char* nome)
{
    QFile f(CaminhoTeste("/dados/") + QLatin1String(nome));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << nome;
    return QString::fromUtf8(f.readAll());
}

}  // namespace

TEST(vovRespostasArvore, ArvoreLeOQueOTextoLe)
{
    // The whole note serves twice: its protocol is cut out for a situation answer, and the full
    // text is packed as a document of the distribution.
    const QString nfeProc = Arquivo("nfeProc-NFe-4.00.xml");
    const qsizetype p = nfeProc.indexOf(QLatin1String("<protNFe"));
    ASSERT_GT(p, 0);
    // The end tag has 10 characters, so the length runs from p to just past it. With p at 1000 and
    // the end tag at 1500, 1500 + 10 - 1000 takes 510 characters.
    const QString protReal = nfeProc.mid(p, nfeProc.indexOf(QLatin1String("</protNFe>")) + 10 - p);

    // naArvore is the path expected when the tree is asked for: true if the answer stands on the
    // tree, false if it must go to the text.
    struct Caso {
        const char* nome;
        Tipo tipo;
        QString texto;
        bool naArvore;
    };
    // A false case is one where a parser would change what the text holds: it turns CR LF into a
    // single line feed, and 4&#50; into 42. In a distribution one such document sends the whole
    // answer to the text, even when the outer XML and the other documents are plain. A new case
    // needs a text that the text rules read with success, since that is checked for each of them.
    const QList<Caso> casos = {
        {"status", Tipo::Status,
         QStringLiteral("<retConsStatServ xmlns=\"%1\" versao=\"4.00\"><tpAmb>1</tpAmb><verAplic>SP_NFE_PL009_V4</verAplic>"
                        "<cStat>107</cStat><xMotivo>Servi&#231;o em Opera&#231;&#227;o</xMotivo><cUF>35</cUF>"
                        "<dhRecbto>2024-05-10T14:31:02-03:00</dhRecbto><tMed>1</tMed><xObs>Conting&#234;ncia &lt;SVC&gt;</xObs>"
                        "</retConsStatServ>")
             .arg(kNs),
         true},
        {"status, CR LF inside a value", Tipo::Status,
         QStringLiteral("<retConsStatServ versao=\"4.00\">\r\n<tpAmb>1</tpAmb>\r\n<cStat>107</cStat>\r\n<xMotivo>Servico\r\nem "
                        "Operacao</xMotivo>\r\n<tMed>3</tMed>\r\n</retConsStatServ>\r\n"),
         false},
        {"batch sent", Tipo::EnvNFe,
         QStringLiteral("<retEnviNFe xmlns=\"%1\" versao=\"4.00\"><tpAmb>2</tpAmb><verAplic>SP_NFE_PL009_V4</verAplic><cStat>103</cStat>"
                        "<xMotivo>Lote recebido com sucesso</xMotivo><cUF>35</cUF><dhRecbto>2024-05-10T14:31:02-03:00</dhRecbto>"
                        "<infRec><nRec>351000000012345</nRec><tMed>1</tMed></infRec></retEnviNFe>")
             .arg(kNs),
         true},
        {"batch sent, mixed content", Tipo::EnvNFe,
         QStringLiteral("<retEnviNFe versao=\"4.00\"><cStat>225</cStat><xMotivo>Rejeicao: <b>Falha</b> no Schema</xMotivo></retEnviNFe>"),
         false},
        {"situation, authorised note's own protocol", Tipo::ConsSit,
         RetConsSit(100, protReal), true},
        {"situation, cancelled with two stored events", Tipo::ConsSit,
         RetConsSit(101, Prot(QStringLiteral("<cMsg>9</cMsg><xMsg>Nota &amp; evento</xMsg>")) + ProcEvento(QStringLiteral("135240000054321")) +
                             ProcEvento(QStringLiteral("135240000054322"))),
         true},
        {"situation, a stored event closed on itself", Tipo::ConsSit,
         RetConsSit(101, Prot() + ProcEvento(QStringLiteral("135240000054321")) + QStringLiteral("<procEventoNFe versao=\"1.00\"/>")),
         false},
        {"situation, a comment", Tipo::ConsSit, RetConsSit(100, QStringLiteral("<!-- protocolo -->") + Prot()), false},
        {"receipt, three protocols, an entity, and an attribute ending in versao before versao", Tipo::ConsReci,
         RetConsReci(Prot() + Prot(QStringLiteral("<cMsg>7</cMsg><xMsg>Destinat&#225;rio</xMsg>"), QStringLiteral("<protNFe xversao=\"x\" versao=\"4.00\">")) +
                     Prot())
             .replace(QStringLiteral("<retConsReciNFe "), QStringLiteral("<retConsReciNFe xversao=\"9\" ")),
         true},
        {"receipt, markup inside a CDATA section", Tipo::ConsReci,
         RetConsReci(Prot() + Prot(), QStringLiteral("<![CDATA[<protNFe>falso</protNFe>]]>")), false},
        {"receipt, a protocol's start tag with a tab", Tipo::ConsReci,
         RetConsReci(Prot() + Prot(QString(), QStringLiteral("<protNFe\tversao=\"4.00\">"))), false},
        {"event answer, two events, pending keys", Tipo::Evento,
         QStringLiteral("<retEnvEvento xmlns=\"%1\" versao=\"1.00\"><idLote>42</idLote><tpAmb>2</tpAmb><verAplic>SP_EVENTOS_PL_100</verAplic>"
                        "<cOrgao>35</cOrgao><cStat>128</cStat><xMotivo>Lote de Evento Processado</xMotivo>")
                 .arg(kNs) +
             RetInfEvento(QStringLiteral("135240000054321"), QStringLiteral("<chNFePend>%1</chNFePend><chNFePend>%1</chNFePend>").arg(kChave)) +
             RetInfEvento(QStringLiteral("135240000054322")) + QStringLiteral("</retEnvEvento>"),
         true},
        {"stored event with its signature", Tipo::Evento, ProcEvento(QStringLiteral("135240000054321")), true},
        {"event answer, a value with an entity read raw", Tipo::Evento,
         QStringLiteral("<retEnvEvento versao=\"1.00\"><idLote>4&#50;</idLote><cStat>128</cStat></retEnvEvento>"), false},
        {"distribution: summary, event summary, stored event, whole note", Tipo::Distribuicao,
         RetDist(DocZip(101, QStringLiteral("resNFe_v1.01.xsd"), ResNFe(QStringLiteral("Jos&#233; da Silva &amp; Filhos"))) +
                 DocZip(102, QStringLiteral("resEvento_v1.01.xsd"), ResEvento()) +
                 DocZip(103, QStringLiteral("procEventoNFe_v1.00.xsd"), ProcEvento(QStringLiteral("135240000054321"))) +
                 DocZip(104, QStringLiteral("procNFe_v4.00.xsd"), nfeProc)),
         true},
        {"distribution: a document whose value breaks a line", Tipo::Distribuicao,
         RetDist(DocZip(101, QStringLiteral("resNFe_v1.01.xsd"), ResNFe(QStringLiteral("Jose\r\nda Silva")))), false},
        {"distribution: a document not well formed and one with a document type, between good ones", Tipo::Distribuicao,
         RetDist(DocZip(101, QStringLiteral("resNFe_v1.01.xsd"), ResNFe(QStringLiteral("Jose"))) +
                 DocZip(102, QStringLiteral("resNFe_v1.01.xsd"), ResNFe(QStringLiteral("Jose")).replace(QStringLiteral("</IE>"), QString())) +
                 DocZip(103, QStringLiteral("resEvento_v1.01.xsd"), ResEvento()) +
                 DocZip(104, QStringLiteral("resNFe_v1.01.xsd"),
                        QStringLiteral("<!DOCTYPE resNFe [<!ENTITY n \"Maria\">]>") + ResNFe(QStringLiteral("&n;"))) +
                 DocZip(105, QStringLiteral("resNFe_v1.01.xsd"), ResNFe(QStringLiteral("Ana")))),
         false},
        {"distribution: a summary whose root's tags are written with other blanks", Tipo::Distribuicao,
         RetDist(DocZip(101, QStringLiteral("resNFe_v1.01.xsd"),
                        ResNFe(QStringLiteral("Jose")).replace(QStringLiteral("<resNFe "), QStringLiteral("<resNFe\t"))) +
                 DocZip(102, QStringLiteral("resNFe_v1.01.xsd"),
                        ResNFe(QStringLiteral("Jose")).replace(QStringLiteral("</resNFe>"), QStringLiteral("</resNFe >")))),
         false},
        {"distribution: another element begun as docZip", Tipo::Distribuicao,
         RetDist(DocZip(101, QStringLiteral("resNFe_v1.01.xsd"), ResNFe(QStringLiteral("Jose"))) + QStringLiteral("<docZipExtra>1</docZipExtra>")),
         false},
    };
    for (const Caso& c : casos) {
        // Puts the name of the case into each failure message below, which would otherwise show
        // only the loop's line.
        SCOPED_TRACE(c.nome);
        // The same text is read twice by separate objects. The text reading is the reference, so
        // the table holds no expected values of members.
        const Leitura arvore = Ler(c.tipo, c.texto, true);
        const Leitura texto = Ler(c.tipo, c.texto, false);
        // Without this check a tree reading that quietly went to the text would pass every
        // comparison below, as it would be compared with itself.
        EXPECT_EQ(arvore.naArvore, c.naArvore);
        EXPECT_FALSE(texto.naArvore);
        // Two readings that both failed would also be equal, so the reference has to succeed. That
        // holds for the distribution with broken documents too: the answer as a whole is read, and
        // those documents are looked for in Falhas.
        EXPECT_TRUE(texto.resultado);
        EXPECT_EQ(arvore.resultado, texto.resultado);
        // ASSERT and not EXPECT, because the loop below indexes both lists with one counter and
        // would run past the shorter. It leaves the test at once, so the cases after this one are
        // not run.
        ASSERT_EQ(arvore.membros.size(), texto.membros.size());
        // EXPECT lets the loop go on, so every differing member of the case is reported in one
        // run. The lines become std::string so that gtest prints them as readable text.
        for (qsizetype i = 0; i < texto.membros.size(); ++i)
            EXPECT_EQ(arvore.membros[i].toStdString(), texto.membros[i].toStdString());
    }
}
