// Whole documents of the NF-e writer: items, taxes and the closing groups, checked against the
// official schemas (read from the folder test.sh names in KESTRUNOVA_TEST_SCHEMAS_NFE) and against
// golden files beside the tests.
#include <CaminhosTeste.h>
#include "XmlNFeTeste.h"

#include <vovNFeW.h>

#include <VOZaDFeUtil.h>
#include <VOZaValidador.h>
#include <vovAuxiliar.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <Dourado.h>
#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/xmlschemas.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>

#include <functional>
#include <map>
#include <memory>

namespace {

// Notes are built in memory by the helpers below, written to XML by TNFeW, then checked in four
// ways: XPath queries, literal fragments, golden files and, when this folder is set, the official
// schemas. The environment is read again on each call. An empty result means no schema folder: one
// test then skips, others drop their schema step and keep the remaining checks. Builders must run
// in order: issuer, items, payment, because each reads what the one before it set.
QString PastaSchemas() { return qEnvironmentVariable("KESTRUNOVA_TEST_SCHEMAS_NFE"); }

// The schema's verdict on a document: empty when valid, else libxml2's messages.
class Schema {
public:
    // A failure to open or parse the file leaves m_schema null instead of throwing, so a caller
    // has to ask carregado() before it calls Validar().
    explicit Schema(const QString& arquivo)
    {
        // The encoded name needs a variable of its own: constData() points into it, and a
        // temporary would be gone before the parser context is made.
        const QByteArray caminho = QFile::encodeName(arquivo);
        xmlSchemaParserCtxtPtr p = xmlSchemaNewParserCtxt(caminho.constData());
        if (p) {
            m_schema = xmlSchemaParse(p);
            // The context serves the parse alone. The schema it produced lives on and is freed by
            // the destructor.
            xmlSchemaFreeParserCtxt(p);
        }
    }
    ~Schema()
    {
        if (m_schema)
            xmlSchemaFree(m_schema);
    }
    // The object owns a raw libxml2 pointer. With a default copy, two destructors would free the
    // same schema.
    Schema(const Schema&) = delete;
    Schema& operator=(const Schema&) = delete;

    // False after a missing, unreadable or malformed .xsd, which lets a test report the file name
    // instead of a validation error.
    bool carregado() const { return m_schema != nullptr; }

    // Parses the text, validates the tree and gathers each message on a line of its own. Requires
    // a loaded schema. It keeps no state between calls, so one Schema can judge any number of
    // documents.
    QString Validar(const QString& xml) const
    {
        // The bytes match the "UTF-8" passed to the parser below, and b has to outlive that call
        // because only its pointer and size are handed over.
        const QByteArray b = xml.toUtf8();
        // XML_PARSE_NONET forbids fetching anything from the network. The other two flags keep
        // parse errors off stderr, so malformed text shows up only as a null document.
        xmlDocPtr doc = xmlReadMemory(b.constData(), int(b.size()), nullptr, "UTF-8",
                                      XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
        if (!doc)
            return QStringLiteral("documento mal formado");
        QString erros;
        xmlSchemaValidCtxtPtr ctx = xmlSchemaNewValidCtxt(m_schema);
        // libxml2 takes a C function pointer, which a lambda converts to only while it captures
        // nothing. That is why erros travels through the void pointer, and it must stay alive
        // until the validation has run.
        xmlSchemaSetValidStructuredErrors(
            ctx,
            [](void* dados, xmlErrorPtr erro) {
                *static_cast<QString*>(dados) += QString::fromUtf8(erro->message).trimmed() + QLatin1Char('\n');
            },
            &erros);
        // Zero means valid, a positive number is an error code and a negative one an internal
        // failure of the validator.
        const int r = xmlSchemaValidateDoc(ctx, doc);
        xmlSchemaFreeValidCtxt(ctx);
        xmlFreeDoc(doc);
        // A failure that sent no message would otherwise return an empty string, which callers
        // read as valid. With r = -1 and no message the result is "inválido (-1)".
        if (r != 0 && erros.isEmpty())
            erros = QStringLiteral("inválido (%1)").arg(r);
        return erros;
    }

private:
    // Owned by this object, and null when the schema could not be loaded.
    xmlSchemaPtr m_schema = nullptr;
};

// One schema per file for the whole run: parsing nfe_v4.00.xsd takes a while.
const Schema* SchemaDe(const QString& nome)
{
    // Lives until the program ends, so the raw pointers returned stay good for all tests. The key
    // is the file name without the folder: changing the environment variable halfway through a run
    // does not reload a schema already asked for.
    static std::map<QString, std::unique_ptr<Schema>> cache;
    // operator[] inserts a null pointer for a new name, and taking the entry by reference lets the
    // assignment below fill it in place. A schema that failed to load is kept too, so it is not
    // tried again.
    auto& s = cache[nome];
    if (!s)
        s = std::make_unique<Schema>(PastaSchemas() + QLatin1Char('/') + nome);
    return s.get();
}

using Xml = testsupport::XmlNFe;

// For expected texts with accents: the source literals are UTF-8 and would come out wrong through
// a Latin-1 conversion.
QString S_(const char* texto) { return QString::fromUtf8(texto); }

// Amounts are given as text so that a value such as 30.19, which has no exact binary form, never
// passes through a double on its way into the note.
plat::Decimal D(const char* texto) { return plat::Decimal::deTexto(QString::fromLatin1(texto)); }

// Fills what every note needs before items are added. The version has to be set here, since Item()
// reads it to choose the barcode text. Date, number, series and cNF are constants, which keeps the
// written documents the same from run to run, as the golden files require.
void Emitente(TNFe& nfe, double versao, int modelo)
{
    nfe.infNFe.SetVersao(versao);
    TIde& ide = nfe.Ide;
    ide.cUF = 43;
    ide.cNF = 12345678;
    ide.natOp = QStringLiteral("VENDA");
    ide.modelo = modelo;
    ide.serie = 1;
    ide.nNF = 1234;
    // This time carries no UTC offset of its own. The fixture fixes the time zone mode in SetUp so
    // that the result does not hang on the machine's settings.
    ide.dEmi = QDateTime(QDate(2024, 3, 5), QTime(8, 7, 9));
    ide.tpNF = tnSaida;
    ide.cMunFG = 4314902;
    // Derived from the argument, not from ide.modelo later on. Tests that build an NFC-e and then
    // set Ide.modelo to 55 still carry tiNFCe here.
    ide.tpImp = modelo == 65 ? tiNFCe : tiRetrato;
    // The default for all builders. Tests that depend on the environment overwrite it after
    // building, since in an NFC-e it changes the first item's description.
    ide.tpAmb = taHomologacao;
    ide.indFinal = cfConsumidorFinal;
    ide.indPres = pcPresencial;
    ide.verProc = QStringLiteral("Kestrunova 1.0");
    TEmit& emitente = nfe.Emit;
    emitente.CNPJCPF = QStringLiteral("12345678000195");
    emitente.xNome = QStringLiteral("RESTAURANTE EXEMPLO LTDA");
    emitente.EnderEmit.xLgr = QStringLiteral("RUA DOS ANDRADAS");
    emitente.EnderEmit.nro = QStringLiteral("7");
    emitente.EnderEmit.xBairro = QStringLiteral("CENTRO");
    emitente.EnderEmit.cMun = 4314902;
    emitente.EnderEmit.xMun = QStringLiteral("PORTO ALEGRE");
    emitente.EnderEmit.UF = QStringLiteral("RS");
    emitente.EnderEmit.CEP = 90020000;
    emitente.IE = QStringLiteral("0960123456");
    emitente.CRT = crtSimplesNacional;
    // No test signs anything. These texts give the Signature group its content when a test asks
    // for it with taSempre.
    nfe.signature.DigestValue = QStringLiteral("AAAAAAAAAAAAAAAAAAAAAAAAAAA=");
    nfe.signature.SignatureValue = QStringLiteral("BBBB");
    nfe.signature.X509Certificate = QStringLiteral("CCCC");
}

// A private consumer, with an 11-digit CPF and no state registration. It is called for model 55
// notes; NFCeMinima leaves the recipient out.
void Destinatario(TNFe& nfe)
{
    TDest& dest = nfe.Dest;
    dest.CNPJCPF = QStringLiteral("11144477735");
    dest.xNome = QStringLiteral("CLIENTE EXEMPLO");
    dest.EnderDest.xLgr = QStringLiteral("AV BORGES DE MEDEIROS");
    dest.EnderDest.nro = QStringLiteral("1501");
    dest.EnderDest.xBairro = QStringLiteral("PRAIA DE BELAS");
    dest.EnderDest.cMun = 4314902;
    dest.EnderDest.xMun = QStringLiteral("PORTO ALEGRE");
    dest.EnderDest.UF = QStringLiteral("RS");
    dest.EnderDest.CEP = 90110150;
    dest.indIEDest = inNaoContribuinte;
}

// Appends one item and adds its total to the note. Call it after Emitente(), which sets the
// version, and before Pagamento(), which copies the total. The total is the caller's, not quantity
// times price: 1.5 × 20.1234567891 is 30.185..., passed as "30.19". The collection keeps the item;
// callers use the returned pointer to change its taxes.
TDetCollectionItem* Item(TNFe& nfe, const char* descricao, const char* quantidade, double unitario, const char* total)
{
    TDetCollectionItem* det = nfe.Det.New();
    TProd& p = det->Prod;
    // Read after New(), so the count already includes this item and numbering starts at 1.
    p.nItem = int(nfe.Det.Count());
    p.cProd = QString::number(p.nItem);
    // "SEM GTIN" came with layout 4.00; the older layouts leave the barcode empty.
    const QString semGTIN = nfe.infNFe.Versao() >= 4.00 ? QStringLiteral("SEM GTIN") : QString();
    p.cEAN = semGTIN;
    p.xProd = QString::fromUtf8(descricao);
    p.NCM = QStringLiteral("22021000");
    // Given with its dot on purpose: the Produto test expects the writer to strip it and give
    // 5102.
    p.CFOP = QStringLiteral("5.102");
    p.uCom = QStringLiteral("UN");
    p.qCom = D(quantidade);
    p.vUnCom = unitario;
    p.vProd = D(total);
    p.cEANTrib = semGTIN;
    p.uTrib = QStringLiteral("UN");
    p.qTrib = D(quantidade);
    p.vUnTrib = unitario;
    // Taxes for an issuer under Simples Nacional. A note under the normal regime sets CST on top
    // of this; CSOSN may stay, because the writer picks between the two by the issuer's CRT.
    det->Imposto.ICMS.CSOSN = csosn102;
    det->Imposto.PIS.CST = pis49;
    det->Imposto.COFINS.CST = cof49;
    // A running sum, so three items of 30.19 give 90.57. The note's total is set equal to the
    // products' total: discounts, freight or taxes that a test adds do not enter it.
    nfe.Total.ICMSTot.vProd = nfe.Total.ICMSTot.vProd + D(total);
    nfe.Total.ICMSTot.vNF = nfe.Total.ICMSTot.vProd;
    return det;
}

// Copies the total as it stands, so it belongs after the items. An item added later does not
// update it: in Produto the second item takes vNF from 11 to 13 while the payment stays at 11.
void Pagamento(TNFe& nfe)
{
    TpagCollectionItem* p = nfe.pag.New();
    p->tPag = fpDinheiro;
    p->vPag = nfe.Total.ICMSTot.vNF;
    nfe.Transp.modFrete = mfSemFrete;
}

// The simplest NFC-e: one soft drink under Simples Nacional, paid in cash.
void NFCeMinima(TNFe& nfe, double versao = 4.00)
{
    // The order matters: the item reads the version set here and the payment reads the total the
    // item leaves, 2 × 5.50 = 11.
    Emitente(nfe, versao, 65);
    Item(nfe, "REFRIGERANTE LATA 350ML", "2", 5.5, "11");
    Pagamento(nfe);
    // Both forms are literal texts and do not follow the note: a changed number, date or total
    // leaves them as they are. From 4.00 on the parts are joined by "|". The older form fills
    // three markers in a single arg() call, so text already inserted is not searched for markers
    // again.
    if (versao >= 4.00)
        nfe.infNFeSupl.qrCode = QStringLiteral("https://www.sefaz.rs.gov.br/NFCE/NFCE-COM.aspx?p=43240312345678000195650010000012341123456780|2|2|1|")
                                + QString(40, QLatin1Char('A'));
    else
        // The QR code of the older layout carries its parts as a query string, "&" and all.
        nfe.infNFeSupl.qrCode = QStringLiteral("https://www.sefaz.rs.gov.br/NFCE/NFCE-COM.aspx?chNFe=43240312345678000195650010000012341123456787"
                                               "&nVersao=100&tpAmb=2&dhEmi=%1&vNF=11.00&vICMS=0.00&digVal=%2&cIdToken=000001&cHashQRCode=%3")
                                    .arg(QString(50, QLatin1Char('a')), QString(56, QLatin1Char('b')), QString(40, QLatin1Char('c')));
    nfe.infNFeSupl.urlChave = QStringLiteral("www.sefaz.rs.gov.br/nfce/consulta");
}

// An NF-e of several items under the normal regime, with billing, transport and notes.
void NFeVariosItens(TNFe& nfe, double versao = 4.00)
{
    // The shared builders run first and the fields that differ under the normal regime are
    // overwritten afterwards. Calling Emitente() later would put CRT and indFinal back.
    Emitente(nfe, versao, 55);
    nfe.Emit.CRT = crtRegimeNormal;
    nfe.Ide.indFinal = cfNao;
    Destinatario(nfe);
    for (int i = 0; i < 3; ++i) {
        // The unit price has ten decimals so that none may be lost in vUnCom, while the quantity
        // has one and must be padded by the writer.
        TDetCollectionItem* det = Item(nfe, "PRATO EXECUTIVO", "1.5", 20.1234567891, "30.19");
        TICMS& icms = det->Imposto.ICMS;
        icms.CST = cst00;
        icms.modBC = dbiValorOperacao;
        // The taxes are worked out by hand on the base of 30.19: ICMS 17% is 5.1323, so 5.13; PIS
        // 0.65% is 0.196, so 0.20; COFINS 3% is 0.9057, so 0.91. Changing the item's total means
        // redoing these and the totals below.
        icms.vBC = D("30.19");
        icms.pICMS = D("17");
        icms.vICMS = D("5.13");
        det->Imposto.PIS.CST = pis01;
        det->Imposto.PIS.vBC = D("30.19");
        det->Imposto.PIS.pPIS = D("0.65");
        det->Imposto.PIS.vPIS = D("0.20");
        det->Imposto.COFINS.CST = cof01;
        det->Imposto.COFINS.vBC = D("30.19");
        det->Imposto.COFINS.pCOFINS = D("3");
        det->Imposto.COFINS.vCOFINS = D("0.91");
        det->infAdProd = QStringLiteral("SEM CEBOLA");
    }
    // Three times the item values: 3 × 30.19 = 90.57, 3 × 5.13 = 15.39, 3 × 0.20 = 0.60 and 3 ×
    // 0.91 = 2.73. The rounded item values are added up, not the rates applied to the sum. vProd
    // and vNF were already summed by Item().
    nfe.Total.ICMSTot.vBC = D("90.57");
    nfe.Total.ICMSTot.vICMS = D("15.39");
    nfe.Total.ICMSTot.vPIS = D("0.60");
    nfe.Total.ICMSTot.vCOFINS = D("2.73");
    nfe.Cobr.Fat.nFat = QStringLiteral("1234");
    // Invoice, instalment and payment all take vNF after the last item was added, so the three
    // agree at 90.57.
    nfe.Cobr.Fat.vOrig = nfe.Total.ICMSTot.vNF;
    nfe.Cobr.Fat.vLiq = nfe.Total.ICMSTot.vNF;
    TDupCollectionItem* dup = nfe.Cobr.Dup.New();
    dup->nDup = QStringLiteral("001");
    dup->dVenc = QDateTime(QDate(2024, 4, 5), QTime(0, 0));
    dup->vDup = nfe.Total.ICMSTot.vNF;
    TpagCollectionItem* p = nfe.pag.New();
    p->tPag = fpBoletoBancario;
    p->vPag = nfe.Total.ICMSTot.vNF;
    nfe.Transp.modFrete = mfContaDestinatario;
    // The markup characters here and in the notes below are there for TextosEscapados, which reads
    // these very fields back from the XML.
    nfe.Transp.Transporta.xNome = QStringLiteral("TRANSPORTES & CIA <LTDA>");
    nfe.Transp.Transporta.UF = QStringLiteral("RS");
    TVolCollectionItem* vol = nfe.Transp.Vol.New();
    vol->qVol = 2;
    vol->esp = QStringLiteral("CAIXA");
    vol->pesoB = D("3.5");
    nfe.InfAdic.infCpl = QStringLiteral("Pedido \"mesa 5\" & <balcão> ç obrigado");
    TobsContCollectionItem* obs = nfe.InfAdic.obsCont.New();
    // This text becomes an XML attribute, where the double quotes must be escaped as well as "&"
    // and "<". xTexto below becomes element content.
    obs->xCampo = QStringLiteral("Garçom \"A\" & <B>");
    obs->xTexto = QStringLiteral("João & Maria's");
    // With these four fields set the writer adds infRespTec from layout 4.00 on. The golden
    // nfeProc note relies on them for its CSRT hash.
    nfe.infRespTec.CNPJ = QStringLiteral("12345678000195");
    nfe.infRespTec.xContato = QStringLiteral("SUPORTE");
    nfe.infRespTec.email = QStringLiteral("suporte@exemplo.com.br");
    nfe.infRespTec.fone = QStringLiteral("5133334444");
}

// The time zone mode and the country table are global to the process, so each test sets them
// before it runs and puts the program's own back afterwards. Without the second half, other tests
// in the same executable would inherit them.
class vovNFeWDocumento : public ::testing::Test {
protected:
    void SetUp() override
    {
        TimeZoneConfGlobal().SetModoDeteccao(tzVOV);
        // A two-entry table in the delimited form the function takes, so the results do not depend
        // on the program's full table.
        DefinirTabelaPaisesBACEN(QStringLiteral("|1058|2496|"));
    }
    void TearDown() override
    {
        TimeZoneConfGlobal().SetModoDeteccao(tzSistema);
        DefinirTabelaPaisesBACEN(TabelaPaisesBACENDoPrograma());
    }

    // One string for all alerts: tests look for a fragment with contains() and print the whole
    // list when it is not found.
    static QString Alertas(const TNFeW& w) { return w.Gerador.ListaDeAlertas.join(QLatin1Char('\n')); }

    // The document against the layout's schema; skipped without the schema folder.
    static void ValidarContraSchema(const QString& xml, const QString& arquivo)
    {
        // Callers check for the folder first, because here a schema that does not load is a
        // failure and not a skip. ASSERT_TRUE leaves this helper only; the test that called it
        // goes on. The XML is printed with the errors, as the messages alone do not show where in
        // the document they belong.
        const Schema* s = SchemaDe(arquivo);
        ASSERT_TRUE(s->carregado()) << arquivo.toStdString();
        const QString erros = s->Validar(xml);
        EXPECT_TRUE(erros.isEmpty()) << erros.toStdString() << "\n" << xml.toStdString();
    }
};

#define EXIGIR_SCHEMAS()                                                                                                   \
    do {                                                                                                                    \
        if (PastaSchemas().isEmpty() || !QFileInfo::exists(PastaSchemas() + QStringLiteral("/nfe_v4.00.xsd")))            \
            GTEST_SKIP() << "sem os schemas oficiais: a pasta ../shared/testdata/nfe/schemas/PL_009_V4 "                  \
                            "(KESTRUNOVA_TEST_SCHEMAS_NFE='"                                                              \
                         << PastaSchemas().toStdString() << "') não existe";                                               \
    } while (false)

// Each document has to pass twice: the writer raises no alert of its own, and the schema of its
// layout finds no error. A builder change that breaks either is noticed here first.
TEST_F(vovNFeWDocumento, DocumentosValidosPeloSchema)
{
    EXIGIR_SCHEMAS();
    // The builders are held as plain function pointers, and default arguments do not apply through
    // a pointer; hence the version is passed explicitly in each row.
    struct Caso {
        const char* nome;
        double versao;
        void (*montar)(TNFe&, double);
        const char* schema;
    } casos[] = {
        {"NFC-e minima 4.00", 4.00, NFCeMinima, "nfe_v4.00.xsd"},
        {"NF-e varios itens 4.00", 4.00, NFeVariosItens, "nfe_v4.00.xsd"},
        {"NFC-e minima 3.10", 3.10, NFCeMinima, "nfe_v3.10.xsd"},
        {"NF-e varios itens 3.10", 3.10, NFeVariosItens, "nfe_v3.10.xsd"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        TNFe nfe;
        c.montar(nfe, c.versao);
        TNFeW w(nfe);
        // The schema requires a Signature element, so the writer is told to give one from the
        // texts Emitente() set.
        w.Opcoes.GerarTagAssinatura = taSempre;
        EXPECT_TRUE(w.GerarXml()) << Alertas(w).toStdString();
        ValidarContraSchema(w.Gerador.ArquivoFormatoXML, QString::fromLatin1(c.schema));
    }
}

// Model: where the groups stand, by layout version and model.
TEST_F(vovNFeWDocumento, GruposDeFechamentoPorVersaoEModelo)
{
    // The list holds the direct children of infNFe in document order. Payment stands in an NFC-e
    // of both layouts but in an NF-e only from 4.00 on, and infRespTec only from 4.00 on.
    struct Caso {
        double versao;
        int modelo;
        const char* grupos;
    } casos[] = {
        {4.00, 65, "ide emit det total transp pag infRespTec"},
        {3.10, 65, "ide emit det total transp pag"},
        {4.00, 55, "ide emit dest det total transp pag infRespTec"},
        {3.10, 55, "ide emit dest det total transp"},
        {2.00, 55, "ide emit dest det total transp"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(testing::Message() << c.versao << " " << c.modelo);
        TNFe nfe;
        NFCeMinima(nfe, c.versao);
        // Changed after building, so the rows differ by version, model and recipient alone. The
        // payment stays in the note even where the expected list has no pag: leaving it out is the
        // writer's decision.
        nfe.Ide.modelo = c.modelo;
        if (c.modelo == 55)
            Destinatario(nfe);
        // Set for each row, including 3.10 and 2.00, to show that the older layouts leave the
        // group out even when it has data.
        nfe.infRespTec.CNPJ = QStringLiteral("12345678000195");
        nfe.infRespTec.xContato = QStringLiteral("SUPORTE");
        nfe.infRespTec.email = QStringLiteral("suporte@exemplo.com.br");
        nfe.infRespTec.fone = QStringLiteral("5133334444");
        TNFeW w(nfe);
        w.GerarXml();
        Xml x(w.Gerador.ArquivoFormatoXML);
        // Stops this test when the text is not well formed, since the XPath query below would then
        // say nothing about the groups.
        ASSERT_TRUE(x.valido());
        EXPECT_EQ(x.filhos(QStringLiteral("/n:NFe/n:infNFe")), QString::fromLatin1(c.grupos));
    }
}

// Texts with markup characters, quotes and accented letters give a well-formed, valid document
// that reads back as given.
TEST_F(vovNFeWDocumento, TextosEscapados)
{
    TNFe nfe;
    NFeVariosItens(nfe);
    TNFeW w(nfe);
    w.Opcoes.GerarTagAssinatura = taSempre;
    // With accent removal on, "Garçom" or "João" would be written without its accents and could
    // not read back equal to the note.
    w.Gerador.Opcoes.RetirarAcentos = false;
    w.GerarXml();
    Xml x(w.Gerador.ArquivoFormatoXML);
    ASSERT_TRUE(x.valido()) << w.Gerador.ArquivoFormatoXML.toStdString();
    // XPath returns the text with the entities resolved, so equality with the note shows that each
    // character was escaped once: too little breaks the parse, twice leaves "&amp;" in the result.
    EXPECT_EQ(x.texto(QStringLiteral("//n:obsCont/@xCampo")), nfe.InfAdic.obsCont[0].xCampo);
    EXPECT_EQ(x.texto(QStringLiteral("//n:obsCont/n:xTexto")), nfe.InfAdic.obsCont[0].xTexto);
    EXPECT_EQ(x.texto(QStringLiteral("//n:infCpl")), nfe.InfAdic.infCpl);
    EXPECT_EQ(x.texto(QStringLiteral("//n:transporta/n:xNome")), nfe.Transp.Transporta.xNome);
    // A condition rather than EXIGIR_SCHEMAS(), so that the comparisons above still count on a
    // machine without the schemas.
    if (!PastaSchemas().isEmpty() && QFileInfo::exists(PastaSchemas() + QStringLiteral("/nfe_v4.00.xsd")))
        ValidarContraSchema(w.Gerador.ArquivoFormatoXML, QStringLiteral("nfe_v4.00.xsd"));
}

// The items' product group: the homologation description of item 1 of an NFC-e, the barcodes, the
// unit price's decimals and the CEST block.
TEST_F(vovNFeWDocumento, Produto)
{
    // An empty cest also drops indEscala and CNPJFab, though each row sets both; layout 3.10
    // writes CEST but not those two, nor cBenef. The CEST is given once as "03.002.00" and once as
    // "0300200", and both must come out as 0300200.
    struct Caso {
        const char* nome;
        double versao;
        int modelo;
        TvovTipoAmbiente ambiente;
        const char* cest;
        const char* xProd1;
        const char* vUnCom;
        const char* filhos;
    } casos[] = {
        {"NFC-e homologacao", 4.00, 65, taHomologacao, "", "NOTA FISCAL EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL",
         "5.5000000000", "cProd cEAN xProd NCM cBenef CFOP uCom qCom vUnCom vProd cEANTrib uTrib qTrib vUnTrib indTot"},
        {"NFC-e producao", 4.00, 65, taProducao, "03.002.00", "REFRIGERANTE LATA 350ML", "5.5000000000",
         "cProd cEAN xProd NCM CEST indEscala CNPJFab cBenef CFOP uCom qCom vUnCom vProd cEANTrib uTrib qTrib vUnTrib indTot"},
        {"NF-e homologacao", 4.00, 55, taHomologacao, "", "REFRIGERANTE LATA 350ML", "5.5000000000",
         "cProd cEAN xProd NCM cBenef CFOP uCom qCom vUnCom vProd cEANTrib uTrib qTrib vUnTrib indTot"},
        {"3.10 com CEST", 3.10, 55, taProducao, "0300200", "REFRIGERANTE LATA 350ML", "5.5000000000",
         "cProd cEAN xProd NCM CEST CFOP uCom qCom vUnCom vProd cEANTrib uTrib qTrib vUnTrib indTot"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        TNFe nfe;
        NFCeMinima(nfe, c.versao);
        nfe.Ide.modelo = c.modelo;
        nfe.Ide.tpAmb = c.ambiente;
        // A second item, because the homologation text replaces the description of the first only;
        // item 2 must keep "AGUA".
        Item(nfe, "AGUA", "1", 2, "2");
        // Taken once both items exist, so the collection no longer grows while the reference is in
        // use.
        TProd& p = nfe.Det[0].Prod;
        p.CEST = QString::fromLatin1(c.cest);
        p.indEscala = ieRelevante;
        p.CNPJFab = QStringLiteral("12345678000195");
        p.cBenef = QStringLiteral("RS123456");
        TNFeW w(nfe);
        w.GerarXml();
        Xml x(w.Gerador.ArquivoFormatoXML);
        ASSERT_TRUE(x.valido());
        const QString prod = QStringLiteral("/n:NFe/n:infNFe/n:det[1]/n:prod");
        EXPECT_EQ(x.texto(prod + QStringLiteral("/n:xProd")), QString::fromUtf8(c.xProd1));
        EXPECT_EQ(x.texto(QStringLiteral("/n:NFe/n:infNFe/n:det[2]/n:prod/n:xProd")), QStringLiteral("AGUA"));
        // The replaced description may exist in the XML only. If the writer put it into the note,
        // printing or saving it later would show the wrong product.
        EXPECT_EQ(nfe.Det[0].Prod.xProd, QStringLiteral("REFRIGERANTE LATA 350ML"));
        EXPECT_EQ(x.texto(prod + QStringLiteral("/n:vUnCom")), QString::fromLatin1(c.vUnCom));
        EXPECT_EQ(x.texto(prod + QStringLiteral("/n:qCom")), QStringLiteral("2.0000"));
        EXPECT_EQ(x.texto(prod + QStringLiteral("/n:CFOP")), QStringLiteral("5102"));
        // Item() leaves the barcode empty below 4.00, so the older layout must give an empty cEAN
        // element, which the child list below still expects.
        EXPECT_EQ(x.texto(prod + QStringLiteral("/n:cEAN")), c.versao >= 4.00 ? QStringLiteral("SEM GTIN") : QString());
        EXPECT_EQ(x.filhos(prod), QString::fromLatin1(c.filhos));
        // Rows without a CEST skip this; that the element is absent there is held by the child
        // list above.
        if (QByteArray(c.cest).size() > 0) {
            EXPECT_EQ(x.texto(prod + QStringLiteral("/n:CEST")), QStringLiteral("0300200"));
        }
        EXPECT_EQ(x.texto(QStringLiteral("string(/n:NFe/n:infNFe/n:det[2]/@nItem)")), QStringLiteral("2"));
    }
}

// The item alerts: the GTIN validator's message, the occurrence limits and the RECOPI.
TEST_F(vovNFeWDocumento, AlertasDoItem)
{
    // Each row breaks one rule on a note that is otherwise correct, so the alert comes from that
    // change. The text is compared as a fragment: the GTIN row ends at " - " because the
    // validator's message follows, and the RECOPI row gives just the identifier and the tag.
    struct Caso {
        const char* nome;
        std::function<void(TNFe&)> mudar;
        const char* alerta;
    } casos[] = {
        {"GTIN", [](TNFe& n) { n.Det[0].Prod.cEAN = QStringLiteral("7891234567890"); }, "ID:I03/cEAN(Código de Barra do Item) - "},
        {"NVE",
         [](TNFe& n) {
             // Nine entries are one more than the limit of 8.
             for (int i = 0; i < 9; ++i)
                 n.Det[0].Prod.NVE.New()->NVE = QStringLiteral("AA0001");
         },
         "ID:I05a/NVE(Numero do item) - Número de ocorrências maior que o máximo permitido - Máximo 8."},
        {"med", [](TNFe& n) {
             // Two entries are one more than the limit of 1. Their codes have 13 digits, unlike
             // the 6 digits of the ANVISA row, which are refused as invalid.
             for (int i = 0; i < 2; ++i) {
                 TmedCollectionItem* m = n.Det[0].Prod.med.New();
                 m->cProdANVISA = QStringLiteral("1234567890123");
             }
         },
         "ID:K01/med(Numero do item) - Número de ocorrências maior que o máximo permitido - Máximo 1."},
        {"ANVISA", [](TNFe& n) { n.Det[0].Prod.med.New()->cProdANVISA = QStringLiteral("123456"); },
         "ID:K01a/cProdANVISA(Código de Produto da ANVISA) - Valor inválido."},
        {"RECOPI", [](TNFe& n) { n.Det[0].Prod.nRECOPI = QStringLiteral("12345678901234567890"); }, "ID:L109/nRECOPI"},
        {"CFOP vazio", [](TNFe& n) { n.Det[0].Prod.CFOP.clear(); }, "ID:I08/CFOP(CFOP) - Nenhum valor informado."},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        TNFe nfe;
        NFCeMinima(nfe);
        c.mudar(nfe);
        TNFeW w(nfe);
        // An alert makes GerarXml() return false but does not stop the writing: the text must
        // still be complete, well-formed XML.
        EXPECT_FALSE(w.GerarXml());
        EXPECT_TRUE(Alertas(w).contains(QString::fromUtf8(c.alerta))) << Alertas(w).toStdString();
        EXPECT_TRUE(Xml(w.Gerador.ArquivoFormatoXML).valido());
    }
    // The GTIN message is the validator's own text.
    TNFe nfe;
    NFCeMinima(nfe);
    nfe.Det[0].Prod.cEANTrib = QStringLiteral("7891234567890");
    TNFeW w(nfe);
    w.GerarXml();
    const QString msg = ValidarGTIN(QStringLiteral("7891234567890"));
    // An empty message would reduce the check below to the alert's prefix, and the test would no
    // longer show that the validator's text is passed on.
    ASSERT_FALSE(msg.isEmpty());
    EXPECT_TRUE(Alertas(w).contains(QStringLiteral("ID:I12/cEANTrib(Código de Barra do Item Tributação) - ") + msg)) << Alertas(w).toStdString();
}

// 991 items are all written, with one alert.
TEST_F(vovNFeWDocumento, LimiteDeItens)
{
    // NFCeMinima() brings one item and the loop adds 990, which puts the note one past the maximum
    // of 990. The excess is reported once, not once per item, and no item is cut off.
    TNFe nfe;
    NFCeMinima(nfe);
    while (nfe.Det.Count() < 991)
        Item(nfe, "AGUA", "1", 2, "2");
    TNFeW w(nfe);
    EXPECT_FALSE(w.GerarXml());
    Xml x(w.Gerador.ArquivoFormatoXML);
    EXPECT_EQ(x.texto(QStringLiteral("count(//n:det)")), QStringLiteral("991"));
    EXPECT_EQ(w.Gerador.ListaDeAlertas.filter(QStringLiteral("Máximo 990")).size(), 1) << Alertas(w).toStdString();
}

}  // namespace

namespace {

// The ICMS group of the first item, as written.
QString GrupoICMS(const QString& xml)
{
    // The closing ">" is part of the search, so neither <ICMS00> nor <ICMSTot> is taken for the
    // start.
    const qsizetype inicio = xml.indexOf(QLatin1String("<ICMS>"));
    const qsizetype fim = xml.indexOf(QLatin1String("</ICMS>"), inicio);
    // The 6 is the length of "<ICMS>". A missing start or end gives an empty string, which matches
    // no expected fragment and so fails the comparison.
    return inicio < 0 || fim < 0 ? QString() : xml.mid(inicio + 6, fim - inicio - 6);
}

// One row of the ICMS table. The first fields decide which rules the writer applies (regime,
// layout, model, recipient, option and environment), preencher sets the tax values and fragmento
// is the exact text expected inside <ICMS>.
struct CasoICMS {
    const char* nome;
    TvovCRT crt;
    double versao;
    int modelo;
    TvovConsumidorFinal indFinal;
    TForcarGeracaoTag opcao938;
    TvovTipoAmbiente ambiente;
    std::function<void(TICMS&)> preencher;
    const char* fragmento;
    // A few edge cases the layout's rules write in a form the schema refuses (kept as the rules say).
    bool validoNoSchema = true;
};

// Starts from the smallest NFC-e and turns it into the note the row describes. For model 55 it
// adds a recipient and clears the QR code, which belongs to the NFC-e.
void MontarICMS(TNFe& nfe, const CasoICMS& c)
{
    NFCeMinima(nfe, c.versao);
    nfe.Ide.modelo = c.modelo;
    nfe.Ide.indFinal = c.indFinal;
    nfe.Ide.tpAmb = c.ambiente;
    nfe.Emit.CRT = c.crt;
    if (c.modelo == 55) {
        Destinatario(nfe);
        nfe.infNFeSupl = TinfNFeSupl();
    }
    TICMS& icms = nfe.Det[0].Imposto.ICMS;
    // Throws away the csosn102 that Item() set, so a row starts with no tax data from the builder.
    icms = TICMS();
    // The two base modes are given here to spare the rows; they appear in the fragments as modBC 3
    // and modBCST 4. preencher runs last and can undo them, as "51 sem modBC" does with dbiNenhum.
    icms.modBC = dbiValorOperacao;
    icms.modBCST = dbisMargemValorAgregado;
    c.preencher(icms);
}

}  // namespace

// Writes one note per row and compares the whole ICMS group, so an element that is extra, missing,
// out of order or with other decimals fails. With the schemas at hand, the rows that the layout
// accepts are validated too.
TEST_F(vovNFeWDocumento, VariantesDoICMS)
{
    // Short names keep each row readable. H is used where the option for rejection 938 depends on
    // the environment.
    const auto N = crtRegimeNormal;
    const auto SN = crtSimplesNacional;
    const auto P = taProducao;
    const auto H = taHomologacao;
    // What the rows pin down, by example: a rate of 18 is 18.0000 in 4.00 but 18.00 in 2.00, where
    // the FCP is left out as well. CST 41 is written inside ICMS40 and CSOSN 203 inside ICMSSN202.
    // Under Simples Nacional the CST is ignored, but crtSimplesExcessoReceita uses it. An empty
    // CST 90 writes just origin and code, whereas CST 51 writes its zeros.
    const CasoICMS casos[] = {
        {"00 4.00", N, 4.00, 55, cfNao, fgtNunca, P,
         [](TICMS& i) { i.CST = cst00; i.vBC = D("100"); i.pICMS = D("18"); i.vICMS = D("18"); i.pFCP = D("2"); },
         "<ICMS00><orig>0</orig><CST>00</CST><modBC>3</modBC><vBC>100.00</vBC><pICMS>18.0000</pICMS><vICMS>18.00</vICMS>"
         "<pFCP>2.0000</pFCP><vFCP>0.00</vFCP></ICMS00>"},
        {"00 2.00", N, 2.00, 55, cfNao, fgtNunca, P,
         [](TICMS& i) { i.CST = cst00; i.vBC = D("100"); i.pICMS = D("18"); i.vICMS = D("18"); i.pFCP = D("2"); },
         "<ICMS00><orig>0</orig><CST>00</CST><modBC>3</modBC><vBC>100.00</vBC><pICMS>18.00</pICMS><vICMS>18.00</vICMS></ICMS00>"},
        {"10 sem partilha", N, 4.00, 55, cfNao, fgtNunca, P,
         [](TICMS& i) { i.CST = cst10; i.vBC = D("100"); i.pICMS = D("18"); i.vICMS = D("18"); i.pRedBC = D("10"); i.vBCST = D("120"); i.pICMSST = D("18"); i.vICMSST = D("3.6"); },
         "<ICMS10><orig>0</orig><CST>10</CST><modBC>3</modBC><vBC>100.00</vBC><pICMS>18.0000</pICMS><vICMS>18.00</vICMS>"
         "<modBCST>4</modBCST><vBCST>120.00</vBCST><pICMSST>18.0000</pICMSST><vICMSST>3.60</vICMSST></ICMS10>"},
        {"10 com UFST", N, 4.00, 55, cfNao, fgtNunca, P,
         [](TICMS& i) { i.CST = cst10; i.vBC = D("100"); i.pICMS = D("18"); i.vICMS = D("18"); i.pRedBC = D("10"); i.UFST = QStringLiteral("SP"); },
         "<ICMS10><orig>0</orig><CST>10</CST><modBC>3</modBC><vBC>100.00</vBC><pRedBC>10.00</pRedBC><pICMS>18.0000</pICMS><vICMS>18.00</vICMS>"
         "<modBCST>4</modBCST><vBCST>0.00</vBCST><pICMSST>0.0000</pICMSST><vICMSST>0.00</vICMSST><pBCOp>0.0000</pBCOp><UFST>SP</UFST></ICMS10>", false},
        {"Part10", N, 4.00, 55, cfNao, fgtNunca, P,
         [](TICMS& i) { i.CST = cstPart10; i.vBC = D("100"); i.pICMS = D("18"); i.vICMS = D("18"); i.pBCOp = D("50"); i.UFST = QStringLiteral("SP"); },
         "<ICMSPart><orig>0</orig><CST>10</CST><modBC>3</modBC><vBC>100.00</vBC><pICMS>18.0000</pICMS><vICMS>18.00</vICMS>"
         "<modBCST>4</modBCST><vBCST>0.00</vBCST><pICMSST>0.0000</pICMSST><vICMSST>0.00</vICMSST><pBCOp>50.0000</pBCOp><UFST>SP</UFST></ICMSPart>"},
        {"20 desoneracao", N, 4.00, 55, cfNao, fgtNunca, P,
         [](TICMS& i) { i.CST = cst20; i.pRedBC = D("10"); i.vBC = D("90"); i.pICMS = D("18"); i.vICMS = D("16.2"); i.vICMSDeson = D("1.8"); i.motDesICMS = mdiOutros; },
         "<ICMS20><orig>0</orig><CST>20</CST><modBC>3</modBC><pRedBC>10.0000</pRedBC><vBC>90.00</vBC><pICMS>18.0000</pICMS><vICMS>16.20</vICMS>"
         "<vICMSDeson>1.80</vICMSDeson><motDesICMS>9</motDesICMS></ICMS20>"},
        {"30", N, 4.00, 55, cfNao, fgtNunca, P,
         [](TICMS& i) { i.CST = cst30; i.vBCST = D("10"); i.pICMSST = D("18"); i.vICMSST = D("1.8"); i.vBCFCPST = D("10"); i.pFCPST = D("2"); i.vFCPST = D("0.2"); },
         "<ICMS30><orig>0</orig><CST>30</CST><modBCST>4</modBCST><vBCST>10.00</vBCST><pICMSST>18.0000</pICMSST><vICMSST>1.80</vICMSST>"
         "<vBCFCPST>10.00</vBCFCPST><pFCPST>2.0000</pFCPST><vFCPST>0.20</vFCPST></ICMS30>"},
        {"40 sem desoneracao", N, 4.00, 55, cfNao, fgtNunca, P, [](TICMS& i) { i.CST = cst40; },
         "<ICMS40><orig>0</orig><CST>40</CST></ICMS40>"},
        {"41 desonerado", N, 4.00, 55, cfNao, fgtNunca, P,
         [](TICMS& i) { i.CST = cst41; i.vICMSDeson = D("12.34"); i.motDesICMS = mdiOutros; },
         "<ICMS40><orig>0</orig><CST>41</CST><vICMSDeson>12.34</vICMSDeson><motDesICMS>9</motDesICMS></ICMS40>"},
        {"51 sem modBC", N, 4.00, 55, cfNao, fgtNunca, P, [](TICMS& i) { i.CST = cst51; i.modBC = dbiNenhum; },
         "<ICMS51><orig>0</orig><CST>51</CST><pRedBC>0.0000</pRedBC><vBC>0.00</vBC><pICMS>0.0000</pICMS><vICMSOp>0.00</vICMSOp>"
         "<pDif>0.0000</pDif><vICMSDif>0.00</vICMSDif><vICMS>0.00</vICMS></ICMS51>"},
        {"60 NFC-e", N, 4.00, 65, cfConsumidorFinal, fgtSempre, P,
         [](TICMS& i) { i.CST = cst60; i.vBCSTRet = D("10"); i.vBCFCPSTRet = D("10"); i.pFCPSTRet = D("2"); i.vFCPSTRet = D("0.2"); },
         "<ICMS60><orig>0</orig><CST>60</CST><vBCFCPSTRet>10.00</vBCFCPSTRet><pFCPSTRet>2.0000</pFCPSTRet><vFCPSTRet>0.20</vFCPSTRet></ICMS60>"},
        {"60 NF-e a empresa, 938 sempre", N, 4.00, 55, cfNao, fgtSempre, P,
         [](TICMS& i) { i.CST = cst60; i.vBCSTRet = D("10"); i.pST = D("18"); i.vICMSSTRet = D("1.8"); i.pICMSEfet = D("18"); },
         "<ICMS60><orig>0</orig><CST>60</CST><vBCSTRet>10.00</vBCSTRet><pST>18.0000</pST><vICMSSubstituto>0.00</vICMSSubstituto>"
         "<vICMSSTRet>1.80</vICMSSTRet><pRedBCEfet>0.0000</pRedBCEfet><vBCEfet>0.00</vBCEfet><pICMSEfet>18.0000</pICMSEfet><vICMSEfet>0.00</vICMSEfet></ICMS60>"},
        {"60 NF-e a empresa, 938 nunca", N, 4.00, 55, cfNao, fgtNunca, P,
         [](TICMS& i) { i.CST = cst60; i.vBCSTRet = D("10"); i.pST = D("18"); i.vICMSSTRet = D("1.8"); },
         "<ICMS60><orig>0</orig><CST>60</CST><vBCSTRet>10.00</vBCSTRet><pST>18.0000</pST><vICMSSTRet>1.80</vICMSSTRet></ICMS60>"},
        {"60 938 so homologacao, em producao", N, 4.00, 55, cfNao, fgtSomenteHomologacao, P,
         [](TICMS& i) { i.CST = cst60; },
         "<ICMS60><orig>0</orig><CST>60</CST><vBCSTRet>0.00</vBCSTRet><pST>0.0000</pST><vICMSSTRet>0.00</vICMSSTRet></ICMS60>"},
        {"60 938 so homologacao, em homologacao", N, 4.00, 55, cfNao, fgtSomenteHomologacao, H,
         [](TICMS& i) { i.CST = cst60; },
         "<ICMS60><orig>0</orig><CST>60</CST><vBCSTRet>0.00</vBCSTRet><pST>0.0000</pST><vICMSSubstituto>0.00</vICMSSubstituto>"
         "<vICMSSTRet>0.00</vICMSSTRet></ICMS60>"},
        {"60 NF-e a consumidor final", N, 4.00, 55, cfConsumidorFinal, fgtSempre, P, [](TICMS& i) { i.CST = cst60; i.vBCSTRet = D("10"); },
         "<ICMS60><orig>0</orig><CST>60</CST></ICMS60>"},
        {"70", N, 3.10, 55, cfNao, fgtNunca, P,
         [](TICMS& i) { i.CST = cst70; i.pRedBC = D("10"); i.vBC = D("90"); i.pICMS = D("18"); i.vICMS = D("16.2"); i.pFCP = D("2"); },
         "<ICMS70><orig>0</orig><CST>70</CST><modBC>3</modBC><pRedBC>10.0000</pRedBC><vBC>90.00</vBC><pICMS>18.0000</pICMS><vICMS>16.20</vICMS>"
         "<modBCST>4</modBCST><vBCST>0.00</vBCST><pICMSST>0.0000</pICMSST><vICMSST>0.00</vICMSST></ICMS70>"},
        {"90 vazio", N, 4.00, 55, cfNao, fgtNunca, P, [](TICMS& i) { i.CST = cst90; }, "<ICMS90><orig>0</orig><CST>90</CST></ICMS90>"},
        {"Part90 vazio", N, 4.00, 55, cfNao, fgtNunca, P, [](TICMS& i) { i.CST = cstPart90; i.UFST = QStringLiteral("SP"); },
         "<ICMSPart><orig>0</orig><CST>90</CST><pBCOp>0.0000</pBCOp><UFST>SP</UFST></ICMSPart>", false},
        {"Part90", N, 4.00, 55, cfNao, fgtNunca, P,
         [](TICMS& i) { i.CST = cstPart90; i.vBC = D("10"); i.pICMS = D("18"); i.vICMS = D("1.8"); i.vBCST = D("10"); i.pMVAST = D("40"); i.pBCOp = D("100"); i.UFST = QStringLiteral("SP"); },
         "<ICMSPart><orig>0</orig><CST>90</CST><modBC>3</modBC><vBC>10.00</vBC><pICMS>18.0000</pICMS><vICMS>1.80</vICMS>"
         "<modBCST>4</modBCST><pMVAST>40.00</pMVAST><vBCST>10.00</vBCST><pICMSST>0.0000</pICMSST><vICMSST>0.00</vICMSST>"
         "<pBCOp>100.0000</pBCOp><UFST>SP</UFST></ICMSPart>"},
        {"90 com ST", N, 4.00, 55, cfNao, fgtNunca, P,
         [](TICMS& i) { i.CST = cst90; i.vBCST = D("10"); i.pMVAST = D("40"); i.pICMSST = D("18"); i.vICMSST = D("1.8"); },
         "<ICMS90><orig>0</orig><CST>90</CST><modBCST>4</modBCST><pMVAST>40.00</pMVAST><vBCST>10.00</vBCST><pICMSST>18.0000</pICMSST>"
         "<vICMSST>1.80</vICMSST></ICMS90>"},
        {"Rep60 3.10", N, 3.10, 55, cfNao, fgtNunca, P, [](TICMS& i) { i.CST = cstRep60; },
         "<ICMS60><orig>0</orig><CST>60</CST><vBCSTRet>0.00</vBCSTRet><vICMSSTRet>0.00</vICMSSTRet><vBCSTDest>0.00</vBCSTDest>"
         "<vICMSSTDest>0.00</vICMSSTDest></ICMS60>", false},
        {"Rep41 4.00", N, 4.00, 55, cfNao, fgtSempre, P, [](TICMS& i) { i.CST = cstRep41; i.vFCPSTRet = D("1"); },
         "<ICMSST><orig>0</orig><CST>41</CST><vBCSTRet>0.00</vBCSTRet><pST>0.0000</pST><vICMSSubstituto>0.00</vICMSSubstituto>"
         "<vICMSSTRet>0.00</vICMSSTRet><vFCPSTRet>1.00</vFCPSTRet><vBCSTDest>0.00</vBCSTDest><vICMSSTDest>0.00</vICMSSTDest></ICMSST>", false},
        {"Rep41 com FCP retido", N, 4.00, 55, cfNao, fgtNunca, P,
         [](TICMS& i) { i.CST = cstRep41; i.vBCFCPSTRet = D("10"); i.pFCPSTRet = D("2"); i.vFCPSTRet = D("0.2"); },
         "<ICMSST><orig>0</orig><CST>41</CST><vBCSTRet>0.00</vBCSTRet><vICMSSTRet>0.00</vICMSSTRet><vBCFCPSTRet>10.00</vBCFCPSTRet>"
         "<pFCPSTRet>2.0000</pFCPSTRet><vFCPSTRet>0.20</vFCPSTRet><vBCSTDest>0.00</vBCSTDest><vICMSSTDest>0.00</vICMSSTDest></ICMSST>"},
        {"SN 102 ignora CST", SN, 4.00, 65, cfConsumidorFinal, fgtNunca, P, [](TICMS& i) { i.CST = cst10; i.CSOSN = csosn102; },
         "<ICMSSN102><orig>0</orig><CSOSN>102</CSOSN></ICMSSN102>"},
        {"excesso de receita usa CST", crtSimplesExcessoReceita, 4.00, 55, cfNao, fgtNunca, P,
         [](TICMS& i) { i.CST = cst41; i.CSOSN = csosn102; }, "<ICMS40><orig>0</orig><CST>41</CST></ICMS40>"},
        {"SN 101", SN, 4.00, 55, cfNao, fgtNunca, P, [](TICMS& i) { i.CSOSN = csosn101; },
         "<ICMSSN101><orig>0</orig><CSOSN>101</CSOSN><pCredSN>0.0000</pCredSN><vCredICMSSN>0.00</vCredICMSSN></ICMSSN101>"},
        {"SN 201", SN, 4.00, 55, cfNao, fgtNunca, P, [](TICMS& i) { i.CSOSN = csosn201; i.pCredSN = D("1.25"); i.vCredICMSSN = D("0.13"); },
         "<ICMSSN201><orig>0</orig><CSOSN>201</CSOSN><modBCST>4</modBCST><vBCST>0.00</vBCST><pICMSST>0.0000</pICMSST><vICMSST>0.00</vICMSST>"
         "<pCredSN>1.2500</pCredSN><vCredICMSSN>0.13</vCredICMSSN></ICMSSN201>"},
        {"SN 202", SN, 4.00, 55, cfNao, fgtNunca, P, [](TICMS& i) { i.CSOSN = csosn203; },
         "<ICMSSN202><orig>0</orig><CSOSN>203</CSOSN><modBCST>4</modBCST><vBCST>0.00</vBCST><pICMSST>0.0000</pICMSST><vICMSST>0.00</vICMSST></ICMSSN202>"},
        {"SN 500 NF-e", SN, 4.00, 55, cfNao, fgtNunca, P, [](TICMS& i) { i.CSOSN = csosn500; i.vBCSTRet = D("10"); },
         "<ICMSSN500><orig>0</orig><CSOSN>500</CSOSN><vBCSTRet>10.00</vBCSTRet><pST>0.0000</pST><vICMSSTRet>0.00</vICMSSTRet></ICMSSN500>"},
        {"SN 500 NFC-e", SN, 4.00, 65, cfConsumidorFinal, fgtNunca, P, [](TICMS& i) { i.CSOSN = csosn500; i.vBCSTRet = D("10"); },
         "<ICMSSN500><orig>0</orig><CSOSN>500</CSOSN></ICMSSN500>"},
        {"SN 900 sem credito", SN, 4.00, 55, cfNao, fgtNunca, P, [](TICMS& i) { i.CSOSN = csosn900; i.vBC = D("10"); i.vICMS = D("1.8"); i.pICMS = D("18"); },
         "<ICMSSN900><orig>0</orig><CSOSN>900</CSOSN><modBC>3</modBC><vBC>10.00</vBC><pICMS>18.0000</pICMS><vICMS>1.80</vICMS></ICMSSN900>"},
    };
    // Asked once for the whole table. Without the schemas the test still runs, since the fragments
    // need no file.
    const bool comSchemas = !PastaSchemas().isEmpty() && QFileInfo::exists(PastaSchemas() + QStringLiteral("/nfe_v4.00.xsd"));
    for (const CasoICMS& c : casos) {
        SCOPED_TRACE(c.nome);
        TNFe nfe;
        MontarICMS(nfe, c);
        TNFeW w(nfe);
        w.Opcoes.GerarTagAssinatura = taSempre;
        // Decides whether CST 60 to a company gets vICMSSubstituto: with fgtSempre it appears,
        // even as 0.00; with fgtNunca it does not; with fgtSomenteHomologacao it follows tpAmb, so
        // the same note has it in homologation and not in production.
        w.Opcoes.ForcarGerarTagRejeicao938 = c.opcao938;
        w.GerarXml();
        // Compared as std::string so that a failure prints both texts in readable form.
        EXPECT_EQ(GrupoICMS(w.Gerador.ArquivoFormatoXML).toStdString(), std::string(c.fragmento));
        // One document per variant family goes through the schema as well.
        if (comSchemas && c.versao >= 3.10 && c.validoNoSchema) {
            // The version picks the schema. Layout 2.00 does not get this far, and rows marked
            // false in validoNoSchema are held by their fragment alone.
            const QString schema = c.versao >= 4.00 ? QStringLiteral("nfe_v4.00.xsd") : QStringLiteral("nfe_v3.10.xsd");
            const QString erros = SchemaDe(schema)->Validar(w.Gerador.ArquivoFormatoXML);
            EXPECT_TRUE(erros.isEmpty()) << erros.toStdString();
        }
    }
}

namespace {

// The text between the first start tag of `tag` and its end tag, or "-" when it is not there.
QString Trecho(const QString& xml, const QString& tag)
{
    // Matches the tag without attributes and with its closing ">", so searching "imposto" does not
    // stop at <impostoDevol>.
    const QString abre = QLatin1Char('<') + tag + QLatin1Char('>');
    const QString fecha = QStringLiteral("</") + tag + QLatin1Char('>');
    const qsizetype inicio = xml.indexOf(abre);
    if (inicio < 0)
        return QStringLiteral("-");
    // Takes the first end tag after the start. That is right as long as an element does not
    // contain another of the same name.
    const qsizetype fim = xml.indexOf(fecha, inicio);
    return fim < 0 ? QStringLiteral("-") : xml.mid(inicio + abre.size(), fim - inicio - abre.size());
}

}  // namespace

// The taxes other than ICMS, each as the item's fragment.
TEST_F(vovNFeWDocumento, OutrosTributos)
{
    // A fragment of "-" means the group must not be written. Examples: a zeroed PIS 01 is dropped
    // from an NFC-e but written with zeros in an NF-e; IPI without an enquadramento code gets 999;
    // a sharing group with just a base filled in is left out.
    struct Caso {
        const char* nome;
        int modelo;
        std::function<void(TDetCollectionItem&, TNFeW&)> preencher;
        const char* tag;
        const char* fragmento;
    } casos[] = {
        {"PIS NT na NFC-e", 65, [](TDetCollectionItem& d, TNFeW&) { d.Imposto.PIS.CST = pis07; }, "PIS", "<PISNT><CST>07</CST></PISNT>"},
        {"PIS 01 zerado na NFC-e", 65, [](TDetCollectionItem& d, TNFeW&) { d.Imposto.PIS.CST = pis01; }, "PIS", "-"},
        {"PIS 01 zerado na NF-e", 55, [](TDetCollectionItem& d, TNFeW&) { d.Imposto.PIS.CST = pis01; }, "PIS",
         "<PISAliq><CST>01</CST><vBC>0.00</vBC><pPIS>0.0000</pPIS><vPIS>0.00</vPIS></PISAliq>"},
        {"PIS 99 por quantidade", 55,
         [](TDetCollectionItem& d, TNFeW&) { d.Imposto.PIS.CST = pis99; d.Imposto.PIS.qBCProd = D("10"); d.Imposto.PIS.vAliqProd = D("0.5"); },
         "PIS", "<PISOutr><CST>99</CST><qBCProd>10.0000</qBCProd><vAliqProd>0.5000</vAliqProd><vPIS>0.00</vPIS></PISOutr>"},
        {"COFINS 03", 55,
         [](TDetCollectionItem& d, TNFeW&) { d.Imposto.COFINS.CST = cof03; d.Imposto.COFINS.qBCProd = D("2"); d.Imposto.COFINS.vAliqProd = D("1"); d.Imposto.COFINS.vCOFINS = D("2"); },
         "COFINS", "<COFINSQtde><CST>03</CST><qBCProd>2.0000</qBCProd><vAliqProd>1.0000</vAliqProd><vCOFINS>2.00</vCOFINS></COFINSQtde>"},
        {"IPI nao tributado com a opcao", 55, [](TDetCollectionItem& d, TNFeW&) { d.Imposto.IPI.CST = ipi53; }, "IPI",
         "<cEnq>999</cEnq><IPINT><CST>53</CST></IPINT>"},
        {"IPI nao tributado sem a opcao", 55,
         [](TDetCollectionItem& d, TNFeW& w) { d.Imposto.IPI.CST = ipi53; w.Opcoes.GerarTagIPIparaNaoTributado = false; }, "IPI", "-"},
        {"IPI intocado", 55, [](TDetCollectionItem&, TNFeW&) {}, "IPI", "-"},
        {"IPI tributado por valor", 55,
         [](TDetCollectionItem& d, TNFeW&) { d.Imposto.IPI.vBC = D("100"); d.Imposto.IPI.pIPI = D("10"); d.Imposto.IPI.vIPI = D("10"); }, "IPI",
         "<cEnq>999</cEnq><IPITrib><CST>00</CST><vBC>100.00</vBC><pIPI>10.0000</pIPI><vIPI>10.00</vIPI></IPITrib>"},
        {"IPI na NFC-e", 65, [](TDetCollectionItem& d, TNFeW&) { d.Imposto.IPI.CST = ipi53; }, "IPI", "-"},
        {"II de importacao", 55, [](TDetCollectionItem& d, TNFeW&) { d.Prod.CFOP = QStringLiteral("3102"); }, "II",
         "<vBC>0.00</vBC><vDespAdu>0.00</vDespAdu><vII>0.00</vII><vIOF>0.00</vIOF>"},
        {"sem II", 55, [](TDetCollectionItem&, TNFeW&) {}, "II", "-"},
        {"partilha zerada", 55, [](TDetCollectionItem& d, TNFeW&) { d.Imposto.ICMSUFDest.vBCUFDest = D("10"); }, "ICMSUFDest", "-"},
        {"partilha", 55,
         [](TDetCollectionItem& d, TNFeW&) { d.Imposto.ICMSUFDest.pICMSInterPart = D("100"); d.Imposto.ICMSUFDest.pICMSInter = D("12"); },
         "ICMSUFDest",
         "<vBCUFDest>0.00</vBCUFDest><vBCFCPUFDest>0.00</vBCFCPUFDest><pFCPUFDest>0.0000</pFCPUFDest><pICMSUFDest>0.0000</pICMSUFDest>"
         "<pICMSInter>12.00</pICMSInter><pICMSInterPart>100.0000</pICMSInterPart><vFCPUFDest>0.00</vFCPUFDest><vICMSUFDest>0.00</vICMSUFDest>"
         "<vICMSUFRemet>0.00</vICMSUFRemet>"},
        {"devolucao", 55, [](TDetCollectionItem& d, TNFeW&) { d.pDevol = D("100"); }, "impostoDevol",
         "<pDevol>100.00</pDevol><IPI><vIPIDevol>0.00</vIPIDevol></IPI>"},
        {"servico", 55,
         [](TDetCollectionItem& d, TNFeW&) { d.Imposto.ISSQN.cListServ = QStringLiteral("14.01"); d.Imposto.ISSQN.cMunFG = 4314902; },
         "ISSQN",
         "<vBC>0.00</vBC><vAliq>0.0000</vAliq><vISSQN>0.00</vISSQN><cMunFG>4314902</cMunFG><cListServ>14.01</cListServ>"
         "<indISS>1</indISS><indIncentivo>1</indIncentivo>"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        TNFe nfe;
        NFCeMinima(nfe);
        nfe.Ide.modelo = c.modelo;
        nfe.Emit.CRT = crtRegimeNormal;
        // The other taxes get codes that carry no amounts, so each row starts from the same plain
        // item and preencher changes just the tax under test.
        nfe.Det[0].Imposto.ICMS.CST = cst41;
        nfe.Det[0].Imposto.PIS.CST = pis07;
        nfe.Det[0].Imposto.COFINS.CST = cof07;
        // The writer is created before the row fills the note because the row may change options
        // too. This relies on TNFeW reading the caller's note at GerarXml() time and not a copy
        // made here.
        TNFeW w(nfe);
        c.preencher(nfe.Det[0], w);
        w.GerarXml();
        // impostoDevol is a sibling that follows </imposto>, so the two parts are cut out
        // separately and joined again into one text to search. Searching the whole document could
        // hit a tag of the same name elsewhere. With imposto first, its own <IPI> is found before
        // the one inside impostoDevol; a missing impostoDevol leaves a "-" between its tags.
        const QString imposto = Trecho(w.Gerador.ArquivoFormatoXML, QStringLiteral("imposto")) + QStringLiteral("</imposto>")
                                + Trecho(w.Gerador.ArquivoFormatoXML.section(QStringLiteral("</imposto>"), 1), QStringLiteral("impostoDevol"))
                                      .prepend(QStringLiteral("<impostoDevol>")).append(QStringLiteral("</impostoDevol>"));
        EXPECT_EQ(Trecho(imposto, QString::fromLatin1(c.tag)).toStdString(), std::string(c.fragmento));
    }
    // The framing code written by default is not put into the note, and a second run writes the same.
    TNFe nfe;
    NFCeMinima(nfe);
    // The IPI group is written for model 55 only, so the model has to change before the default
    // code can appear.
    nfe.Ide.modelo = 55;
    nfe.Det[0].Imposto.IPI.CST = ipi53;
    TNFeW w(nfe);
    w.GerarXml();
    // A copy is needed because the next GerarXml() fills the same member again.
    const QString primeiro = w.Gerador.ArquivoFormatoXML;
    EXPECT_EQ(nfe.Det[0].Imposto.IPI.cEnq, QString());
    w.GerarXml();
    EXPECT_EQ(w.Gerador.ArquivoFormatoXML, primeiro);
}

// PIS, PISST and IPI are each given a base and a quantity at once, two ways of charging that
// exclude each other. The writer has to raise an alert for each and still leave well-formed XML,
// and the form it chooses is fixed here as well.
TEST_F(vovNFeWDocumento, AlertasDosTributos)
{
    TNFe nfe;
    NFCeMinima(nfe);
    nfe.Ide.modelo = 55;
    TDetCollectionItem& d = nfe.Det[0];
    d.Imposto.PIS.CST = pis99;
    d.Imposto.PIS.vBC = D("100");
    d.Imposto.PIS.qBCProd = D("10");
    // A rate and a quantity in the same group: PISST answers by writing both forms, unlike
    // PISOutr, which keeps one.
    d.Imposto.PISST.vBc = D("100");
    d.Imposto.PISST.pPis = D("0.65");
    d.Imposto.PISST.qBCProd = D("10");
    d.Imposto.IPI.vBC = D("100");
    d.Imposto.IPI.qUnid = D("1");
    TNFeW w(nfe);
    EXPECT_FALSE(w.GerarXml());
    const QString a = Alertas(w);
    EXPECT_TRUE(a.contains(S_("ID:Q05/PISOutr(Grupo PIS outras operações) - As TAG <vBC> e <pPIS> não podem ser informadas em conjunto com as TAG <qBCProd> e <vAliqProd>.")))
        << a.toStdString();
    // Only the identifier and the tag are compared here; the other two alerts are held with their
    // full wording.
    EXPECT_TRUE(a.contains(S_("ID:R01/PISST"))) << a.toStdString();
    EXPECT_TRUE(a.contains(S_("ID:O07/IPITrib(IPI Tributável) - As TAG <vBC> e <pIPI> não podem ser informadas em conjunto com as TAG <qUnid> e <vUnid>.")))
        << a.toStdString();
    Xml x(w.Gerador.ArquivoFormatoXML);
    ASSERT_TRUE(x.valido());
    // The quantity form wins in PISOutr; both substitution groups are written, the rate one first.
    EXPECT_EQ(x.filhos(QStringLiteral("//n:PISOutr")), QStringLiteral("CST qBCProd vAliqProd vPIS"));
    EXPECT_EQ(x.texto(QStringLiteral("count(//n:PISST)")), QStringLiteral("2"));
    EXPECT_EQ(x.filhos(QStringLiteral("(//n:PISST)[1]")), QStringLiteral("vBC pPIS vPIS"));
    EXPECT_EQ(x.filhos(QStringLiteral("(//n:PISST)[2]")), QStringLiteral("qBCProd vAliqProd vPIS"));
}

// The closing groups: payment by layout, the card group, billing, observations, cane and the
// responsible technician with the CSRT hash.
TEST_F(vovNFeWDocumento, GruposDeFechamento)
{
    // caminho is either a group, whose child names are compared in order, or a count(...)
    // expression, whose number is compared as text. NFCeMinima() already has one cash payment, so
    // a row that adds one has two.
    struct Caso {
        const char* nome;
        double versao;
        std::function<void(TNFe&, TNFeW&)> preencher;
        const char* caminho;
        const char* esperado;
    } casos[] = {
        {"dois pagamentos 4.00", 4.00, [](TNFe& n, TNFeW&) { n.pag.New()->tPag = fpCartaoCredito; n.pag.vTroco = D("1"); },
         "/n:NFe/n:infNFe/n:pag", "detPag detPag vTroco"},
        {"sem troco", 4.00, [](TNFe& n, TNFeW&) { n.pag.New()->tPag = fpCartaoCredito; }, "/n:NFe/n:infNFe/n:pag", "detPag detPag"},
        {"dois pagamentos 3.10", 3.10, [](TNFe& n, TNFeW&) { n.pag.New()->tPag = fpCartaoCredito; }, "count(/n:NFe/n:infNFe/n:pag)", "2"},
        {"cartao sem CNPJ nem integracao", 4.00, [](TNFe& n, TNFeW&) { n.pag.New()->tPag = fpCartaoCredito; },
         "count(//n:card)", "0"},
        {"cartao nao integrado", 4.00,
         [](TNFe& n, TNFeW&) { TpagCollectionItem* p = n.pag.New(); p->tPag = fpCartaoDebito; p->tpIntegra = tiPagNaoIntegrado; },
         "//n:card", "tpIntegra"},
        {"cartao com CNPJ", 4.00,
         [](TNFe& n, TNFeW&) {
             // A CNPJ brings the full card group, including tBand, which this row never sets. With
             // no CNPJ, a non-integrated payment writes tpIntegra alone, and with neither there is
             // no card group.
             TpagCollectionItem* p = n.pag.New();
             p->tPag = fpCartaoCredito;
             p->tpIntegra = tiPagIntegrado;
             p->CNPJ = QStringLiteral("12345678000195");
             p->cAut = QStringLiteral("A1");
         },
         "//n:card", "tpIntegra CNPJ tBand cAut"},
        {"so duplicatas", 4.00,
         [](TNFe& n, TNFeW&) { TDupCollectionItem* d = n.Cobr.Dup.New(); d->nDup = QStringLiteral("001"); d->dVenc = QDateTime(QDate(2024, 4, 5), QTime(0, 0)); d->vDup = D("11"); },
         "//n:cobr", "dup"},
        {"fatura obrigatoria", 4.00, [](TNFe& n, TNFeW&) { n.Cobr.Fat.nFat = QStringLiteral("1"); }, "//n:fat", "nFat vOrig vDesc vLiq"},
        {"fatura opcional", 4.00, [](TNFe& n, TNFeW& w) { n.Cobr.Fat.nFat = QStringLiteral("1"); w.Opcoes.CamposFatObrigatorios = false; },
         "//n:fat", "nFat"},
        {"ISSQNtot", 4.00, [](TNFe& n, TNFeW&) { n.Total.ISSQNtot.vISS = D("1"); n.Total.ISSQNtot.dCompet = QDateTime(QDate(2024, 3, 5), QTime(0, 0)); },
         "//n:ISSQNtot", "vISS dCompet cRegTrib"},
        {"sem ISSQNtot", 4.00, [](TNFe&, TNFeW&) {}, "count(//n:ISSQNtot)", "0"},
        {"responsavel sem CSRT", 4.00,
         [](TNFe& n, TNFeW&) {
             // The same four fields as in the row below, but without a CSRT on the writer: the
             // group must then end at fone, with neither idCSRT nor hashCSRT.
             n.infRespTec.CNPJ = QStringLiteral("12345678000195");
             n.infRespTec.xContato = QStringLiteral("SUPORTE");
             n.infRespTec.email = QStringLiteral("suporte@exemplo.com.br");
             n.infRespTec.fone = QStringLiteral("5133334444");
         },
         "//n:infRespTec", "CNPJ xContato email fone"},
        {"responsavel com CSRT", 4.00,
         [](TNFe& n, TNFeW& w) {
             n.infRespTec.CNPJ = QStringLiteral("12345678000195");
             n.infRespTec.xContato = QStringLiteral("SUPORTE");
             n.infRespTec.email = QStringLiteral("suporte@exemplo.com.br");
             n.infRespTec.fone = QStringLiteral("5133334444");
             // The code and its number are set on the writer, not on the note. Together they add
             // idCSRT and hashCSRT to the group.
             w.IdCSRT = 1;
             w.CSRT = QStringLiteral("G8063VRTNDMO886SFNK5LDUDEI24XJ22YIPO");
         },
         "//n:infRespTec", "CNPJ xContato email fone idCSRT hashCSRT"},
        {"cana", 4.00,
         [](TNFe& n, TNFeW&) {
             // One day of supply is enough for the group. The totals after forDia are expected
             // although nothing sets them.
             n.cana.safra = QStringLiteral("2023/2024");
             n.cana.ref = QStringLiteral("03/2024");
             TForDiaCollectionItem* f = n.cana.fordia.New();
             f->dia = 5;
             f->qtde = D("10");
         },
         "//n:cana", "safra ref forDia qTotMes qTotAnt qTotGer vFor vTotDed vLiqFor"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        TNFe nfe;
        NFCeMinima(nfe, c.versao);
        // Created before the row fills the note, since some rows also change the writer's options
        // or CSRT. The changes to nfe are still picked up by GerarXml().
        TNFeW w(nfe);
        w.Opcoes.GerarTagAssinatura = taSempre;
        c.preencher(nfe, w);
        w.GerarXml();
        Xml x(w.Gerador.ArquivoFormatoXML);
        ASSERT_TRUE(x.valido());
        const QString caminho = QString::fromLatin1(c.caminho);
        // A count() yields a number and has no children to list, so it goes through texto() and
        // the rest through filhos().
        const QString obtido = caminho.startsWith(QLatin1String("count")) ? x.texto(caminho) : x.filhos(caminho);
        EXPECT_EQ(obtido.toStdString(), std::string(c.esperado));
        if (QByteArray(c.nome) == "responsavel com CSRT") {
            // The hash depends on the access key as well as the CSRT, so it is worked out from the
            // key of this very document and not kept as a constant.
            EXPECT_EQ(x.texto(QStringLiteral("//n:hashCSRT")), CalcularHashCSRT(w.CSRT, w.ChaveNFe()));
        }
        if (QByteArray(c.nome) == "cana") {
            EXPECT_EQ(x.texto(QStringLiteral("string(//n:forDia/@dia)")), QStringLiteral("5"));
        }
    }
}

// Limits of the closing groups, with the wording of each alert. 31 and 32 days of cane stand on
// either side of the same limit, which shows that the maximum itself is accepted.
TEST_F(vovNFeWDocumento, AlertasDoFechamento)
{
    struct Caso {
        const char* nome;
        std::function<void(TNFe&)> preencher;
        const char* alerta;
        // False in the row where the text must be absent. The comparison below is then an equality
        // between two booleans, and covers both kinds of row.
        bool alerta_esperado;
    } casos[] = {
        {"observacao sem campo", [](TNFe& n) { n.InfAdic.obsCont.New()->xTexto = QStringLiteral("X"); },
         "ID:Z05/xCampo(Identificação do Campo) - Nenhum valor informado.", true},
        {"observacao longa", [](TNFe& n) { TobsFiscoCollectionItem* o = n.InfAdic.obsFisco.New(); o->xCampo = QString(21, QLatin1Char('a')); o->xTexto = QStringLiteral("X"); },
         "ID:Z08/xCampo(Identificação do Campo) - Tamanho maior que o máximo permitido.", true},
        {"31 dias de cana", [](TNFe& n) { n.cana.safra = QStringLiteral("2024"); for (int i = 1; i <= 31; ++i) n.cana.fordia.New()->dia = i; },
         "Máximo 31", false},
        {"32 dias de cana", [](TNFe& n) { n.cana.safra = QStringLiteral("2024"); for (int i = 1; i <= 32; ++i) n.cana.fordia.New()->dia = i; },
         "ID:ZC04/forDia(Grupo de Fornecimento diário de cana) - Número de ocorrências maior que o máximo permitido - Máximo 31.", true},
        {"121 duplicatas", [](TNFe& n) { for (int i = 0; i < 121; ++i) n.Cobr.Dup.New()->vDup = D("1"); },
         "ID:Y07/dup(Numero do item) - Número de ocorrências maior que o máximo permitido - Máximo 120.", true},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        TNFe nfe;
        NFCeMinima(nfe);
        c.preencher(nfe);
        TNFeW w(nfe);
        w.GerarXml();
        // Only this alert is looked for, and the return of GerarXml() is not checked, so other
        // alerts in the same note do not affect the row.
        EXPECT_EQ(Alertas(w).contains(S_(c.alerta)), c.alerta_esperado) << Alertas(w).toStdString();
        EXPECT_TRUE(Xml(w.Gerador.ArquivoFormatoXML).valido());
    }
    // An empty field name still writes its group, with an empty attribute.
    TNFe nfe;
    NFCeMinima(nfe);
    nfe.InfAdic.obsCont.New()->xTexto = QStringLiteral("X");
    TNFeW w(nfe);
    w.GerarXml();
    // The attribute is written as empty quotes rather than omitted, and the alert about it is
    // covered by the first row of the table.
    EXPECT_TRUE(w.Gerador.ArquivoFormatoXML.contains(QLatin1String("<obsCont xCampo=\"\"><xTexto>X</xTexto></obsCont>")));
}

namespace {

}  // namespace

// Compares whole documents with stored files, which also catches changes in order, spacing and
// headers that the XPath checks do not look at. A builder change alters these texts too, so the
// files have to follow it.
TEST_F(vovNFeWDocumento, DocumentosInteirosComoOsArquivos)
{
    {
        TNFe nfe;
        NFCeMinima(nfe);
        TNFeW w(nfe);
        w.GerarXml();
        EXPECT_DOURADO(w.Gerador.ArquivoFormatoXML, "NFCe-4.00.xml");
    }
    {
        TNFe nfe;
        NFeVariosItens(nfe);
        // The protocol data must agree with the note. In the access key, 43 is cUF, 2403 the year
        // and month, then come the CNPJ, model 55, series 001, number 000001234, emission type 1,
        // cNF 12345678 and the check digit 4. digVal repeats the DigestValue that Emitente() sets.
        nfe.procNFe.tpAmb = taHomologacao;
        nfe.procNFe.verAplic = QStringLiteral("RS20240301");
        nfe.procNFe.chNFe = QStringLiteral("43240312345678000195550010000012341123456784");
        nfe.procNFe.dhRecbto = QDateTime(QDate(2024, 3, 5), QTime(8, 7, 10));
        nfe.procNFe.nProt = QStringLiteral("143240000000001");
        nfe.procNFe.digVal = QStringLiteral("AAAAAAAAAAAAAAAAAAAAAAAAAAA=");
        nfe.procNFe.cStat = 100;
        nfe.procNFe.xMotivo = QStringLiteral("Autorizado o uso da NF-e");
        TNFeW w(nfe);
        // NFeVariosItens() fills the responsible technician, so these two values put idCSRT and
        // hashCSRT into the stored document as well.
        w.IdCSRT = 1;
        w.CSRT = QStringLiteral("G8063VRTNDMO886SFNK5LDUDEI24XJ22YIPO");
        w.GerarXml();
        EXPECT_DOURADO(w.Gerador.ArquivoFormatoXML, "nfeProc-NFe-4.00.xml");
    }
    {
        // Layout 2.00 has no schema in the package: its form is held by the file alone.
        TNFe nfe;
        NFeVariosItens(nfe, 2.00);
        TNFeW w(nfe);
        // Indented output is checked here on a whole document, and it also makes a difference from
        // the file easier to find than in one long line.
        w.Gerador.Opcoes.IdentarXML = true;
        w.GerarXml();
        EXPECT_DOURADO(w.Gerador.ArquivoFormatoXML, "NFe-2.00.xml");
    }
}
