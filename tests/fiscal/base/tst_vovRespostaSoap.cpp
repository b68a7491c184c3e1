// The answer taken from libxml2's reading of a SOAP reply: for every well-formed reply of the
// services the same characters as the regular expression the services used before (kept here as
// the judge), prefixes, CDATA, escaped text, other codes and pieces included; the replies where that
// expression read what the XML does not say, read as the XML says; and the replies that are no
// well-formed XML refused with where and why.
#include <vovRespostaSoap.h>

#include <Bytes.h>

#include <QRegularExpression>
#include <gtest/gtest.h>

// A namespace of its own: the folder's tests are built as one unit.
namespace tst_resposta_soap {

// The extraction as the services made it: per name, the first match of a lazy expression over the
// whole reply (quadratic on unclosed start tags, hence only on the small replies below).
QString LeituraAntiga(const QString& resposta, const QStringList& elementos)
{
    // The list order is the priority: a later name is tried only when the earlier ones gave
    // nothing usable, wherever their elements stand in the reply.
    for (const QString& e : elementos) {
        // Group 1 takes the name with its optional prefix, and \1 asks for the same prefix in the
        // closing tag. After the name only white space or ">" may follow, so nfeResultMsg does not
        // match nfeResultMsgZip, nor the self-closed <nfeResultMsg/>. The attributes run to the
        // first ">", even one inside a quoted value, and the content is lazy, so it ends at the
        // first closing text of that name. Without the dot option a content with line breaks would
        // not match.
        const QRegularExpression re(
            QStringLiteral("<((?:[\\w.-]+:)?%1)(?:\\s[^>]*)?>(.*?)</\\1\\s*>").arg(QRegularExpression::escape(e)),
            QRegularExpression::DotMatchesEverythingOption);
        // Just the first match of a name is looked at: if it is blank, a second element of the
        // same name is not tried and the loop goes on to the next name.
        const QRegularExpressionMatch m = re.match(resposta);
        // Trimming serves the blank test alone; the content is returned with its own white space,
        // so the "\r\n" around <retEnviNFe> in the síncrona case stays and has to be in the new
        // reading too.
        if (m.hasMatch() && !m.captured(2).trimmed().isEmpty())
            return m.captured(2);
    }
    // A null string stands for no answer; the tests below check it with isEmpty() or against "",
    // which compares equal to it.
    return QString();
}

// The candidates for one service, in order of preference. Matching is by whole name and case, so
// "nfeStatus..." and "NfeStatus..." are separate entries, and changing the order changes which
// element wins when a reply holds more than one of them.
const QStringList kStatus = {QStringLiteral("nfeStatusServicoNF2Result"), QStringLiteral("NfeStatusServicoNFResult"),
                             QStringLiteral("nfeResultMsg")};
// nfeResultMsg and nfeResultMsgZip both need an entry, because neither matches the other.
const QStringList kAutorizacao = {QStringLiteral("nfeAutorizacaoLoteResult"),    QStringLiteral("nfeAutorizacaoResult"),
                                  QStringLiteral("nfeAutorizacaoLoteZipResult"), QStringLiteral("nfeResultMsg"),
                                  QStringLiteral("nfeResultMsgZip"),             QStringLiteral("nfeRecepcaoLote2Result")};
const QStringList kRecibo = {QStringLiteral("nfeRetAutorizacaoResult"), QStringLiteral("nfeRetAutorizacaoLoteResult"),
                             QStringLiteral("nfeResultMsg"), QStringLiteral("nfeRetRecepcao2Result")};
const QStringList kConsulta = {QStringLiteral("NfeConsultaNF2Result"), QStringLiteral("NfeConsultaNFResult"),
                               QStringLiteral("nfeResultMsg")};
const QStringList kInutilizacao = {QStringLiteral("nfeInutilizacaoNF2Result"), QStringLiteral("nfeInutilizacaoNFResult"),
                                   QStringLiteral("nfeResultMsg")};
const QStringList kCadastro = {QStringLiteral("consultaCadastro2Result"), QStringLiteral("nfeResultMsg"),
                               QStringLiteral("consultaCadastro4Result")};
const QStringList kEvento = {QStringLiteral("nfeRecepcaoEventoResult"), QStringLiteral("nfeRecepcaoEventoNFResult"),
                             QStringLiteral("nfeResultMsg")};
const QStringList kCSC = {QStringLiteral("cscNFCeResult"), QStringLiteral("nfeResultMsg")};
const QStringList kDistribuicao = {QStringLiteral("nfeDistDFeInteresseResult"), QStringLiteral("nfeResultMsg")};
// With Body as the element wanted, the answer is whatever the SOAP body holds, the <nfeResultMsg
// ...> tags around the document included.
const QStringList kCorpo = {QStringLiteral("Body")};

// It must stay above kRetStatus, which is built from it: globals of one source file are
// initialised in the order of their definitions.
const QByteArray kNs = "xmlns=\"http://www.portalfiscal.inf.br/nfe\"";

// A SOAP 1.2 reply around `corpo`, as the authorities' servers write it.
QByteArray Envelope(const QByteArray& corpo, const QByteArray& prefixo = "soap")
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?><" + prefixo + ":Envelope xmlns:" + prefixo
           + "=\"http://www.w3.org/2003/05/soap-envelope\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"><" + prefixo
           + ":Body>" + corpo + "</" + prefixo + ":Body></" + prefixo + ":Envelope>";
}

// Wraps a document in an answer element. The namespace is the same whatever the element, so the
// cases for the other services depend on the element's name and not on its namespace.
QByteArray Resultado(const QByteArray& elemento, const QByteArray& documento)
{
    return "<" + elemento + " xmlns=\"http://www.portalfiscal.inf.br/nfe/wsdl/NFeStatusServico4\">" + documento + "</" + elemento
           + ">";
}

// The accented letters are written as their UTF-8 bytes. A hex escape takes in every hex digit
// after it, so an escape followed by a letter from a to f would need the literal split; here an
// "o" follows.
const QByteArray kRetStatus = "<retConsStatServ " + kNs + " versao=\"4.00\"><tpAmb>2</tpAmb><verAplic>SP_NFE_PL009_V4</verAplic>"
                              "<cStat>107</cStat><xMotivo>Servi\xC3\xA7o em Opera\xC3\xA7\xC3\xA3o</xMotivo><cUF>35</cUF>"
                              "<dhRecbto>2024-05-10T14:31:02-03:00</dhRecbto><tMed>1</tMed></retConsStatServ>";
// It declares no namespace of its own and takes the one of the element it is put in, as in the
// <retConsReciNFe> that carries it twice.
const QByteArray kProtNFe = "<protNFe versao=\"4.00\"><infProt Id=\"ID135240000012345\"><tpAmb>2</tpAmb>"
                            "<chNFe>35240511222333000181550010000000011000000011</chNFe><nProt>135240000012345</nProt>"
                            "<digVal>vFL68WETQ+mvj1aJAMDx+oVi928=</digVal><cStat>100</cStat>"
                            "<xMotivo>Autorizado o uso da NF-e</xMotivo></infProt></protNFe>";

// The reply is a QString and not bytes because one case has characters above U+00FF, which Bytes()
// could not produce.
struct Caso {
    const char* nome;
    QString resposta;
    QStringList elementos;
};

// The reply's bytes one per character, as the transport gives them.
QString Bytes(const QByteArray& b) { return QString::fromLatin1(b); }

// Each reply goes through both readers, and the old expression's result is the expected value, so
// a new case needs no expected text written by hand. It belongs here only if the old expression
// reads it correctly; where the two differ, the case goes in LeOQueOXmlDiz.
TEST(vovRespostaSoap, RespostasBemFormadasComoAntes)
{
    // A character of two bytes across the first piece libxml2 is handed (64 KiB).
    QByteArray longa = "<?xml version=\"1.0\"?><env:Envelope xmlns:env=\"http://www.w3.org/2003/05/soap-envelope\"><env:Body>"
                       "<nfeResultMsg><retConsStatServ><xMotivo>";
    // The padding is worked out from the size of the text before it, so that \xC3 is byte 65535,
    // the last of the first 65536, and \xA7 is byte 65536, the first of the next piece. The 1000
    // letters after it make sure the second piece has more than the broken character.
    longa += QByteArray(65535 - longa.size(), 'a') + "\xC3\xA7" + QByteArray(1000, 'b');
    longa += "</xMotivo></retConsStatServ></nfeResultMsg></env:Body></env:Envelope>";
    // Stops the test if an edit to the opening text moves the character off the boundary;
    // otherwise the case would go on passing without trying the split.
    ASSERT_EQ(longa.indexOf("\xC3\xA7"), 65535);

    // Several cases are about choosing between elements. The blank nfeStatusServicoNF2Result has
    // to be passed over for the third name, and <nfeResultMsg/> for a later element of the same
    // name. The ISO-8859-1 reply has bytes that are not valid UTF-8 and must still be read, its
    // \xE7 coming back as the single character U+00E7. The escaped and CDATA answers come back
    // with their "&lt;" and "<![CDATA[" in place.
    const Caso casos[] = {
        {"status", Bytes(Envelope(Resultado("nfeResultMsg", kRetStatus))), kStatus},
        {"status com o resultado prefixado",
         Bytes(Envelope("<ns2:nfeResultMsg xmlns:ns2=\"http://www.portalfiscal.inf.br/nfe/wsdl/NFeStatusServico4\">" + kRetStatus
                        + "</ns2:nfeResultMsg>",
                        "env")),
         kStatus},
        {"status, o primeiro nome em branco e o terceiro com o documento",
         Bytes(Envelope(Resultado("nfeStatusServicoNF2Result", " \r\n ") + Resultado("nfeResultMsg", kRetStatus))), kStatus},
        {"autorização síncrona, com quebras de linha",
         Bytes(Envelope(Resultado("nfeResultMsg", "\r\n<retEnviNFe " + kNs + " versao=\"4.00\">\r\n  <cStat>104</cStat>\r\n  "
                                                      + kProtNFe + "\r\n</retEnviNFe>\r\n"))),
         kAutorizacao},
        {"recibo em SOAP 1.1 com o nome antigo",
         Bytes("<?xml version=\"1.0\"?><soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Header>"
               "<nfeCabecMsg><cUF>35</cUF></nfeCabecMsg></soap:Header><soap:Body><nfeRetAutorizacaoLoteResult xmlns=\"x\">"
               "<retConsReciNFe " + kNs + " versao=\"3.10\"><cStat>104</cStat>" + kProtNFe + kProtNFe
               + "</retConsReciNFe></nfeRetAutorizacaoLoteResult ></soap:Body></soap:Envelope>"),
         kRecibo},
        {"consulta com evento e assinatura",
         Bytes(Envelope(Resultado("nfeResultMsg", "<retConsSitNFe " + kNs + " versao=\"4.00\"><cStat>101</cStat>" + kProtNFe
                                                      + "<procEventoNFe versao=\"1.00\"><evento><infEvento Id=\"ID1101113524\">"
                                                        "<tpEvento>110111</tpEvento></infEvento><Signature xmlns="
                                                        "\"http://www.w3.org/2000/09/xmldsig#\"><SignatureValue>YWJj"
                                                        "</SignatureValue></Signature></evento></procEventoNFe></retConsSitNFe>"))),
         kConsulta},
        {"inutilização em ISO-8859-1 (bytes que não são UTF-8)",
         Bytes("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><S:Envelope xmlns:S=\"http://www.w3.org/2003/05/soap-envelope\">"
               "<S:Body><nfeResultMsg><retInutNFe " + kNs + " versao=\"4.00\"><infInut><cStat>102</cStat><xMotivo>Inutiliza\xE7\xE3o"
               " de n\xFAmero homologado</xMotivo></infInut></retInutNFe></nfeResultMsg></S:Body></S:Envelope>"),
         kInutilizacao},
        {"cadastro como texto escapado",
         Bytes(Envelope(Resultado("consultaCadastro2Result", "&lt;retConsCad versao=\"2.00\"&gt;&lt;infCons&gt;&lt;cStat&gt;111"
                                                             "&lt;/cStat&gt;&lt;xNome&gt;A &amp;amp; B&lt;/xNome&gt;&lt;/infCons&gt;"
                                                             "&lt;/retConsCad&gt;"))),
         kCadastro},
        {"evento em CDATA",
         Bytes(Envelope(Resultado("nfeResultMsg", "<![CDATA[<retEnvEvento versao=\"1.00\"><cStat>128</cStat><retEvento>"
                                                  "<infEvento><cStat>135</cStat></infEvento></retEvento></retEnvEvento>]]>"))),
         kEvento},
        {"CSC, o resultado com atributos e quebras nas marcas",
         Bytes(Envelope("<nfeResultMsg\r\n  xmlns=\"http://www.portalfiscal.inf.br/nfe/wsdl/CscNFCe\" a='1'><retAdmCscNFCe versao="
                        "\"1.00\"><cStat>150</cStat><dadosCsc><idCsc>000001</idCsc><codigoCsc>0123456789ABCDEF</codigoCsc>"
                        "</dadosCsc></retAdmCscNFCe></nfeResultMsg\r\n>")),
         kCSC},
        {"distribuição",
         Bytes(Envelope(Resultado("nfeDistDFeInteresseResult",
                                  "<retDistDFeInt " + kNs + " versao=\"1.01\"><cStat>138</cStat><loteDistDFeInt><docZip NSU="
                                  "\"000000000000101\" schema=\"resNFe_v1.01.xsd\">H4sIAAAAAAAAA6tWKkktLlGyUlAqzs9NVagFAA==</docZip>"
                                  "</loteDistDFeInt></retDistDFeInt>"))),
         kDistribuicao},
        {"envio genérico: o corpo", Bytes(Envelope(Resultado("nfeResultMsg", "<retGenerico><cStat>1</cStat></retGenerico>"))),
         kCorpo},
        {"marca de ordem de bytes e um prefixo sem declaração",
         Bytes("\xEF\xBB\xBF" + Envelope("<ns9:nfeResultMsg>" + kRetStatus + "</ns9:nfeResultMsg>")), kStatus},
        {"um vazio escrito <nome/> antes do que tem o documento",
         Bytes(Envelope("<nfeResultMsg/>" + Resultado("nfeResultMsg", kRetStatus))), kStatus},
        {"texto com caracteres fora do Latin-1",
         QStringLiteral("<soap:Envelope xmlns:soap=\"s\"><soap:Body><x>\u20AC \U0001F600</x><nfeResultMsg><retConsStatServ>"
                        "<xMotivo>\u20AC 1 \U0001F600 \u00E7</xMotivo></retConsStatServ></nfeResultMsg></soap:Body></soap:Envelope>"),
         kStatus},
        {"um caractere entre duas partes", Bytes(longa), kStatus},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const TConteudoSoap r = LerConteudoSoap(c.resposta, c.elementos);
        EXPECT_TRUE(r.lida) << r.erro.toStdString();
        EXPECT_TRUE(r.erro.isEmpty());
        // Without this, two readers that both found nothing would agree and the comparison below
        // would pass.
        EXPECT_FALSE(r.conteudo.isEmpty());
        EXPECT_BYTES(r.conteudo.toUtf8(), LeituraAntiga(c.resposta, c.elementos).toUtf8());
    }
    // Read, and no answer in them: the services then report the reply without one.
    const Caso semResposta[] = {
        {"vazio", Bytes(Envelope("<nfeResultMsg></nfeResultMsg><nfeStatusServicoNF2Result/>")), kStatus},
        {"sem o elemento", Bytes(Envelope("<outraCoisa>" + kRetStatus + "</outraCoisa>")), kStatus},
    };
    // An empty answer is not a failure: `lida` stays true and only `conteudo` is empty, so a
    // caller has to test the two separately. The second reply does hold a status document, but
    // under a name that kStatus lacks, and it must not be picked up by its content.
    for (const Caso& c : semResposta) {
        SCOPED_TRACE(c.nome);
        const TConteudoSoap r = LerConteudoSoap(c.resposta, c.elementos);
        EXPECT_TRUE(r.lida) << r.erro.toStdString();
        EXPECT_TRUE(r.conteudo.isEmpty());
        EXPECT_TRUE(LeituraAntiga(c.resposta, c.elementos).isEmpty());
    }
    // The bytes as they came: neither decoded nor unescaped.
    EXPECT_EQ(LerConteudoSoap(Bytes(Envelope(Resultado("nfeResultMsg", kRetStatus))), kStatus).conteudo, Bytes(kRetStatus));
}

// Where the expression read what the reply's XML does not say: an element of the name in a comment
// or a CDATA section, a ">" in an attribute, a closing text inside CDATA, and the same name nested.
TEST(vovRespostaSoap, LeOQueOXmlDiz)
{
    // `esperado` is what the XML says and `antes` what the old expression gives. For a="1>2" the
    // expression ends the start tag at the ">" in the value, so its content begins with 2"> where
    // the right answer is <ret/>. For the nested pair it stops at the inner closing tag and loses
    // the outer one's end.
    const struct {
        const char* nome;
        QByteArray corpo;
        const char* esperado;
        const char* antes;
    } casos[] = {
        {"num comentário", "<!-- <nfeResultMsg>velho</nfeResultMsg> --><nfeResultMsg>novo</nfeResultMsg>", "novo", "velho"},
        {"só dentro de um CDATA", "<x><![CDATA[<nfeResultMsg>falso</nfeResultMsg>]]></x>", "", "falso"},
        {"o fim dentro do CDATA", "<nfeResultMsg><![CDATA[a</nfeResultMsg>b]]></nfeResultMsg>",
         "<![CDATA[a</nfeResultMsg>b]]>", "<![CDATA[a"},
        {"\">\" num atributo", "<nfeResultMsg a=\"1>2\"><ret/></nfeResultMsg>", "<ret/>", "2\"><ret/>"},
        {"aninhado", "<nfeResultMsg><nfeResultMsg>x</nfeResultMsg></nfeResultMsg>", "<nfeResultMsg>x</nfeResultMsg>",
         "<nfeResultMsg>x"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        const QString resposta = Bytes(Envelope(c.corpo));
        const TConteudoSoap r = LerConteudoSoap(resposta, kStatus);
        EXPECT_TRUE(r.lida) << r.erro.toStdString();
        EXPECT_EQ(r.conteudo, QString::fromLatin1(c.esperado));
        // The old result is pinned too, which proves that each case really is one where the
        // readings differ and that LeituraAntiga still behaves as the judge used above.
        EXPECT_EQ(LeituraAntiga(resposta, kStatus), QString::fromLatin1(c.antes));
    }
}

// A reply that is no well-formed XML is refused, with the line and libxml2's reason or the reading's
// own; the unclosed start tags of the answer element among them, at the size that took the
// expression 44 s, and inside a CDATA section, where the reply is well formed and holds no answer.
TEST(vovRespostaSoap, MalFormadasRecusadas)
{
    // 64 000 tags of 14 characters make 896 000 bytes. The same text is used twice: as real
    // elements, which must be refused, and as character data in the CDATA check at the end.
    QByteArray abertos;
    for (int i = 0; i < 64000; ++i)
        abertos += "<nfeResultMsg>";
    // `motivo` is only the beginning of the expected message. Where the reader words the reason
    // itself, the text is given in full; where it comes from libxml2, just "linha 1: " is asked.
    // The DOCTYPE stands after a line break, hence "linha 2". The UTF-16 sample needs its length
    // of 16 (8 characters of 2 bytes), since a plain literal would end at the first zero byte, and
    // its message has no line number.
    const struct {
        const char* nome;
        QByteArray resposta;
        const char* motivo;
    } casos[] = {
        {"64 000 aberturas", Envelope(abertos), "linha 1: elementos aninhados em mais de 256 níveis"},
        {"três aberturas", Envelope("<nfeResultMsg><nfeResultMsg><nfeResultMsg>" + kRetStatus), "linha 1: "},
        {"cortada no meio", Envelope(Resultado("nfeResultMsg", kRetStatus)).left(300), "linha 1: "},
        {"fim trocado", Envelope("<nfeResultMsg>" + kRetStatus + "</nfeResultMsgX>"), "linha 1: "},
        {"conteúdo depois do envelope", Envelope(Resultado("nfeResultMsg", kRetStatus)) + "<lixo/>", "linha 1: "},
        {"página de erro", "<html><body>Servi\xC3\xA7o indispon\xC3\xADvel<br></body></html>", "linha 1: "},
        {"tipo de documento", "<?xml version=\"1.0\"?>\n<!DOCTYPE r [<!ENTITY a \"aaaaaaaaaa\">]>\n<r>" + Resultado("nfeResultMsg", "&a;") + "</r>",
         "linha 2: a resposta declara um tipo de documento"},
        {"UTF-16", QByteArray("<\0?\0x\0m\0l\0 \0?\0>\0", 16), "a resposta não está em UTF-8"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        const TConteudoSoap r = LerConteudoSoap(Bytes(c.resposta), kStatus);
        EXPECT_FALSE(r.lida);
        // A refused reply must give no partial content, even when the answer element was complete
        // before the error, as in the case with <lixo/> after the envelope.
        EXPECT_TRUE(r.conteudo.isEmpty());
        EXPECT_TRUE(r.erro.startsWith(QString::fromUtf8(c.motivo))) << r.erro.toStdString();
    }
    // Inside CDATA the tags are plain characters, so they neither nest nor count as the answer
    // element: the reply is read without error and the content is empty.
    const TConteudoSoap cdata = LerConteudoSoap(Bytes(Envelope("<x><![CDATA[" + abertos + "]]></x>")), kStatus);
    EXPECT_TRUE(cdata.lida) << cdata.erro.toStdString();
    EXPECT_TRUE(cdata.conteudo.isEmpty());
}

}  // namespace tst_resposta_soap
