// Writing, signing and validating a 10-item NFC-e against one bare RSA-2048 signature with the same
// key, measured in the same run. The certificates are made by bench/run.sh (KESTRUNOVA_BENCH_CERTIFICADOS:
// empresa.pfx and empresa.key, password Senha-Teste-1); the schemas are the official ones
// (KESTRUNOVA_BENCH_SCHEMAS, the folder of nfe_v4.00.xsd).
//
//   RSA2048                one RSA-2048 PKCS#1 v1.5 signature with SHA-1 of a SignedInfo-sized text
//   AssinarValidar         the note written by the NF-e writer, signed and validated, compiled schema kept
//   AssinarValidarSemCache the same, the schema compiled again on every validation
//   Escrever, Assinar, Validar   the three steps of AssinarValidar, to see where the time goes
//   ValidarRelido          the signed text validated by another facade, which has to parse it
//   AssinarValidarEscrito  Assinar and Validar of the written text: what the floor below does
//   Piso...                the floor of signing and validating the same written text in plain libxml2
//                          and OpenSSL calls, nothing of ours in between: PisoAssinarValidar the whole
//                          of it, the others one stage each (parse, the canonical form of infNFe, its
//                          digest, the Signature built with its SignedInfo canonicalised, the values put
//                          in, the signed tree written as text, the schema validation of the tree)
#include <VOZaDFeSSL.h>
#include <VOZaDFeXsLibXml2.h>
#include <vovAuxiliar.h>
#include <vovNFeW.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <benchmark/benchmark.h>

#include <libxml/c14n.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlsave.h>
#include <libxml/xmlschemas.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

QString g_certificados;
QString g_schema;

plat::Decimal D(const char* texto) { return plat::Decimal::deTexto(QString::fromLatin1(texto)); }

// A 10-item NFC-e of layout 4.00 as the counter issues it (Simples Nacional, cash payment, QR code),
// valid against the official schema once signed.
void Preencher(TNFe& nfe)
{
    nfe.infNFe.SetVersao(4.00);
    TIde& ide = nfe.Ide;
    ide.cUF = 43;
    ide.cNF = 12345678;
    ide.natOp = QStringLiteral("VENDA");
    ide.modelo = 65;
    ide.serie = 1;
    ide.nNF = 1234;
    ide.dEmi = QDateTime(QDate(2024, 3, 5), QTime(8, 7, 9));
    ide.tpNF = tnSaida;
    ide.cMunFG = 4314902;
    ide.tpImp = tiNFCe;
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
    for (int i = 1; i <= 10; ++i) {
        TDetCollectionItem* det = nfe.Det.New();
        TProd& p = det->Prod;
        p.nItem = i;
        p.cProd = QString::number(i);
        p.cEAN = QStringLiteral("SEM GTIN");
        p.xProd = QStringLiteral("PRATO EXECUTIVO DO DIA %1 - FILÉ À PARMEGIANA").arg(i);
        p.NCM = QStringLiteral("21069090");
        p.CFOP = QStringLiteral("5102");
        p.uCom = QStringLiteral("UN");
        p.qCom = D("2");
        p.vUnCom = 27.9;
        p.vProd = D("55.80");
        p.cEANTrib = p.cEAN;
        p.uTrib = QStringLiteral("UN");
        p.qTrib = D("2");
        p.vUnTrib = 27.9;
        det->Imposto.ICMS.CSOSN = csosn102;
        det->Imposto.PIS.CST = pis49;
        det->Imposto.COFINS.CST = cof49;
        nfe.Total.ICMSTot.vProd = nfe.Total.ICMSTot.vProd + p.vProd;
    }
    nfe.Total.ICMSTot.vNF = nfe.Total.ICMSTot.vProd;
    TpagCollectionItem* pagamento = nfe.pag.New();
    pagamento->tPag = fpDinheiro;
    pagamento->vPag = nfe.Total.ICMSTot.vNF;
    nfe.Transp.modFrete = mfSemFrete;
    nfe.infNFeSupl.qrCode = QStringLiteral("https://www.sefaz.rs.gov.br/NFCE/NFCE-COM.aspx?p=43240312345678000195650010000012341123456780|2|2|1|")
                            + QString(40, QLatin1Char('A'));
    nfe.infNFeSupl.urlChave = QStringLiteral("www.sefaz.rs.gov.br/nfce/consulta");
}

// The note's model and its writer, filled once: the measure is the writing.
struct Nota {
    Nota() : escritor(nfe) { Preencher(nfe); }
    const QString& Escrever()
    {
        escritor.GerarXml();
        return escritor.Gerador.ArquivoFormatoXML;
    }
    TNFe nfe;
    TNFeW escritor;
};

void Configurar(TDFeSSL& ssl)
{
    ssl.SetSSLCryptLib(cryOpenSSL);
    ssl.SetSSLXmlSignLib(xsLibXml2);
    ssl.SetArquivoPFX(QDir(g_certificados).filePath(QStringLiteral("empresa.pfx")));
    ssl.SetSenha(QByteArrayLiteral("Senha-Teste-1"));
    ssl.CarregarCertificado();
}

QString AssinarNota(TDFeSSL& ssl, const QString& xml)
{
    return ssl.Assinar(xml, QStringLiteral("NFe"), QStringLiteral("infNFe"));
}

EVP_PKEY* LerChave()
{
    QFile f(QDir(g_certificados).filePath(QStringLiteral("empresa.key")));
    if (!f.open(QIODevice::ReadOnly))
        return nullptr;
    const QByteArray pem = f.readAll();
    BIO* bio = BIO_new_mem_buf(pem.constData(), int(pem.size()));
    EVP_PKEY* chave = PEM_read_bio_PrivateKey(bio, nullptr, nullptr, nullptr);
    BIO_free(bio);
    return chave;
}

void RSA2048(benchmark::State& state)
{
    EVP_PKEY* chave = LerChave();
    if (!chave) {
        state.SkipWithError("no key");
        return;
    }
    const QByteArray signedInfo(700, 'S');
    unsigned char assinatura[512];
    for (auto _ : state) {
        EVP_MD_CTX* ctx = EVP_MD_CTX_new();
        size_t n = sizeof assinatura;
        EVP_DigestSignInit(ctx, nullptr, EVP_sha1(), nullptr, chave);
        EVP_DigestSign(ctx, assinatura, &n, reinterpret_cast<const unsigned char*>(signedInfo.constData()), size_t(signedInfo.size()));
        EVP_MD_CTX_free(ctx);
        benchmark::DoNotOptimize(assinatura);
    }
    EVP_PKEY_free(chave);
}

void AssinarValidar(benchmark::State& state, bool cache)
{
    Nota nota;
    TDFeSSL ssl;
    Configurar(ssl);
    TDFeSSLXmlSignLibXml2::UsarCacheSchemas(cache);
    QString msg;
    // Once outside the measure: the document must really be valid.
    if (!ssl.Validar(AssinarNota(ssl, nota.Escrever()), g_schema, msg)) {
        state.SkipWithError(msg.toStdString().c_str());
        return;
    }
    for (auto _ : state) {
        const QString assinado = AssinarNota(ssl, nota.Escrever());
        benchmark::DoNotOptimize(ssl.Validar(assinado, g_schema, msg));
    }
    TDFeSSLXmlSignLibXml2::UsarCacheSchemas(true);
}

void Escrever(benchmark::State& state)
{
    Nota nota;
    for (auto _ : state)
        benchmark::DoNotOptimize(nota.Escrever().size());
}

void Assinar(benchmark::State& state)
{
    Nota nota;
    const QString xml = nota.Escrever();
    TDFeSSL ssl;
    Configurar(ssl);
    for (auto _ : state)
        benchmark::DoNotOptimize(AssinarNota(ssl, xml));
}

void Validar(benchmark::State& state)
{
    Nota nota;
    TDFeSSL ssl;
    Configurar(ssl);
    QString msg;
    const QString assinado = AssinarNota(ssl, nota.Escrever());
    for (auto _ : state)
        benchmark::DoNotOptimize(ssl.Validar(assinado, g_schema, msg));
}

void ValidarRelido(benchmark::State& state)
{
    Nota nota;
    QString assinado;
    {
        TDFeSSL ssl;
        Configurar(ssl);
        assinado = AssinarNota(ssl, nota.Escrever());
    }
    TDFeSSL outro;
    outro.SetSSLXmlSignLib(xsLibXml2);
    QString msg;
    for (auto _ : state)
        benchmark::DoNotOptimize(outro.Validar(assinado, g_schema, msg));
}

void AssinarValidarComCache(benchmark::State& state) { AssinarValidar(state, true); }
void AssinarValidarSemCache(benchmark::State& state) { AssinarValidar(state, false); }

void AssinarValidarEscrito(benchmark::State& state)
{
    Nota nota;
    const QString xml = nota.Escrever();
    TDFeSSL ssl;
    Configurar(ssl);
    QString msg;
    for (auto _ : state) {
        const QString assinado = AssinarNota(ssl, xml);
        benchmark::DoNotOptimize(ssl.Validar(assinado, g_schema, msg));
    }
}

// ---- the floor: the same written text signed and validated in plain libxml2 and OpenSSL ----

const xmlChar* X(const char* s) { return reinterpret_cast<const xmlChar*>(s); }

// The company certificate in base64 of its DER, as X509Certificate carries it.
QByteArray LerCertificado()
{
    QFile f(QDir(g_certificados).filePath(QStringLiteral("empresa.pem")));
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    const QByteArray pem = f.readAll();
    BIO* bio = BIO_new_mem_buf(pem.constData(), int(pem.size()));
    X509* x = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr);
    BIO_free(bio);
    if (!x)
        return QByteArray();
    unsigned char* der = nullptr;
    const int n = i2d_X509(x, &der);
    const QByteArray r = QByteArray(reinterpret_cast<const char*>(der), n).toBase64();
    OPENSSL_free(der);
    X509_free(x);
    return r;
}

// The parse a signer needs: entities left as references, no DTD loaded, no network.
xmlDocPtr PisoLer(const QByteArray& texto)
{
    return xmlReadMemory(texto.constData(), int(texto.size()), nullptr, "UTF-8", XML_PARSE_NONET | XML_PARSE_COMPACT);
}

// The node-set of a same-document reference: the subtree under `apice`.
int PisoVisivel(void* apice, xmlNodePtr no, xmlNodePtr pai)
{
    for (xmlNode* p = no && no->type == XML_NAMESPACE_DECL ? pai : no; p; p = p->parent) {
        if (p == apice)
            return 1;
    }
    return 0;
}

QByteArray PisoCanonizar(xmlDocPtr doc, xmlNode* apice)
{
    xmlOutputBufferPtr saida = xmlAllocOutputBuffer(nullptr);
    xmlC14NExecute(doc, PisoVisivel, apice, XML_C14N_1_0, nullptr, 0, saida);
    const QByteArray r(reinterpret_cast<const char*>(xmlOutputBufferGetContent(saida)), qsizetype(xmlOutputBufferGetSize(saida)));
    xmlOutputBufferClose(saida);
    return r;
}

xmlNode* PisoFilho(xmlNode* pai, const char* nome)
{
    for (xmlNode* f = pai->children; f; f = f->next) {
        if (f->type == XML_ELEMENT_NODE && xmlStrEqual(f->name, X(nome)))
            return f;
    }
    return nullptr;
}

QByteArray PisoResumo(const QByteArray& canonico)
{
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    EVP_Digest(canonico.constData(), size_t(canonico.size()), md, &n, EVP_sha1(), nullptr);
    unsigned char b64[64];
    const int m = EVP_EncodeBlock(b64, md, int(n));
    return QByteArray(reinterpret_cast<const char*>(b64), m);
}

struct PisoAssinatura {
    xmlNode* assinatura;
    xmlNode* signedInfo;
    xmlNode* valor;
    xmlNode* certificado;
};

// The enveloped Signature as the last child of the root, with the digest in its SignedInfo.
PisoAssinatura PisoMontar(xmlDocPtr doc, const QByteArray& uri, const QByteArray& resumo)
{
    static const char* const c14n = "http://www.w3.org/TR/2001/REC-xml-c14n-20010315";
    xmlNode* raiz = xmlDocGetRootElement(doc);
    xmlNode* s = xmlNewChild(raiz, nullptr, X("Signature"), nullptr);
    xmlSetNs(s, xmlNewNs(s, X("http://www.w3.org/2000/09/xmldsig#"), nullptr));
    xmlNode* si = xmlNewChild(s, nullptr, X("SignedInfo"), nullptr);
    xmlNewProp(xmlNewChild(si, nullptr, X("CanonicalizationMethod"), nullptr), X("Algorithm"), X(c14n));
    xmlNewProp(xmlNewChild(si, nullptr, X("SignatureMethod"), nullptr), X("Algorithm"), X("http://www.w3.org/2000/09/xmldsig#rsa-sha1"));
    xmlNode* ref = xmlNewChild(si, nullptr, X("Reference"), nullptr);
    xmlNewProp(ref, X("URI"), X(uri.constData()));
    xmlNode* tr = xmlNewChild(ref, nullptr, X("Transforms"), nullptr);
    xmlNewProp(xmlNewChild(tr, nullptr, X("Transform"), nullptr), X("Algorithm"), X("http://www.w3.org/2000/09/xmldsig#enveloped-signature"));
    xmlNewProp(xmlNewChild(tr, nullptr, X("Transform"), nullptr), X("Algorithm"), X(c14n));
    xmlNewProp(xmlNewChild(ref, nullptr, X("DigestMethod"), nullptr), X("Algorithm"), X("http://www.w3.org/2000/09/xmldsig#sha1"));
    xmlNewChild(ref, nullptr, X("DigestValue"), X(resumo.constData()));
    xmlNode* valor = xmlNewChild(s, nullptr, X("SignatureValue"), nullptr);
    xmlNode* x509 = xmlNewChild(xmlNewChild(s, nullptr, X("KeyInfo"), nullptr), nullptr, X("X509Data"), nullptr);
    xmlNode* certificado = xmlNewChild(x509, nullptr, X("X509Certificate"), nullptr);
    return {s, si, valor, certificado};
}

QByteArray PisoRSA(EVP_PKEY* chave, const QByteArray& signedInfo)
{
    unsigned char assinatura[512];
    size_t n = sizeof assinatura;
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    EVP_DigestSignInit(ctx, nullptr, EVP_sha1(), nullptr, chave);
    EVP_DigestSign(ctx, assinatura, &n, reinterpret_cast<const unsigned char*>(signedInfo.constData()), signedInfo.size());
    EVP_MD_CTX_free(ctx);
    return QByteArray(reinterpret_cast<const char*>(assinatura), qsizetype(n)).toBase64();
}

void PisoPorValores(const PisoAssinatura& a, const QByteArray& valor, const QByteArray& certificado)
{
    xmlNodeSetContent(a.valor, X(valor.constData()));
    xmlNodeSetContent(a.certificado, X(certificado.constData()));
}

QByteArray PisoTexto(xmlDocPtr doc)
{
    xmlBufferPtr buffer = xmlBufferCreate();
    xmlSaveCtxtPtr s = xmlSaveToBuffer(buffer, "UTF-8", XML_SAVE_NO_EMPTY);
    xmlSaveDoc(s, doc);
    xmlSaveClose(s);
    const QByteArray r(reinterpret_cast<const char*>(xmlBufferContent(buffer)), xmlBufferLength(buffer));
    xmlBufferFree(buffer);
    return r;
}

// What every stage of the floor works on: the written note's bytes, the key, the certificate and the
// schema compiled once with its validation context, made outside the measure as a running terminal has them.
struct Piso {
    Piso()
    {
        Nota nota;
        texto = nota.Escrever().toUtf8();
        const qsizetype i = texto.indexOf("Id=\"") + 4;
        uri = "#" + texto.mid(i, texto.indexOf('"', i) - i);
        chave = LerChave();
        certificado = LerCertificado();
        xmlSchemaParserCtxtPtr p = xmlSchemaNewParserCtxt(QFile::encodeName(g_schema).constData());
        schema = xmlSchemaParse(p);
        xmlSchemaFreeParserCtxt(p);
        validacao = schema ? xmlSchemaNewValidCtxt(schema) : nullptr;
    }
    ~Piso()
    {
        xmlSchemaFreeValidCtxt(validacao);
        xmlSchemaFree(schema);
        EVP_PKEY_free(chave);
    }
    bool Pronto(benchmark::State& state)
    {
        if (!chave || certificado.isEmpty() || !validacao) {
            state.SkipWithError("no key, certificate or schema");
            return false;
        }
        return true;
    }
    // The whole signature on `doc`, the signed text returned.
    QByteArray Assinar(xmlDocPtr doc)
    {
        xmlNode* inf = PisoFilho(xmlDocGetRootElement(doc), "infNFe");
        const PisoAssinatura a = PisoMontar(doc, uri, PisoResumo(PisoCanonizar(doc, inf)));
        PisoPorValores(a, PisoRSA(chave, PisoCanonizar(doc, a.signedInfo)), certificado);
        return PisoTexto(doc);
    }
    bool Validar(xmlDocPtr doc) { return xmlSchemaValidateDoc(validacao, doc) == 0; }
    // The note read and signed, checked valid before anything is timed; null, the benchmark
    // skipped, when it is not.
    xmlDocPtr Assinada(benchmark::State& state)
    {
        xmlDocPtr doc = PisoLer(texto);
        Assinar(doc);
        if (Validar(doc))
            return doc;
        xmlFreeDoc(doc);
        state.SkipWithError("the floor's note is not valid");
        return nullptr;
    }

    QByteArray texto;
    QByteArray uri;
    EVP_PKEY* chave = nullptr;
    QByteArray certificado;
    xmlSchemaPtr schema = nullptr;
    xmlSchemaValidCtxtPtr validacao = nullptr;
};

void PisoAssinarValidar(benchmark::State& state)
{
    Piso piso;
    if (!piso.Pronto(state))
        return;
    xmlDocPtr verificada = piso.Assinada(state);
    if (!verificada)
        return;
    xmlFreeDoc(verificada);
    for (auto _ : state) {
        xmlDocPtr doc = PisoLer(piso.texto);
        benchmark::DoNotOptimize(piso.Assinar(doc));
        benchmark::DoNotOptimize(piso.Validar(doc));
        xmlFreeDoc(doc);
    }
}

// Parsed and freed.
void PisoParse(benchmark::State& state)
{
    Piso piso;
    for (auto _ : state) {
        xmlDocPtr doc = PisoLer(piso.texto);
        benchmark::DoNotOptimize(doc);
        xmlFreeDoc(doc);
    }
}

void PisoC14N(benchmark::State& state)
{
    Piso piso;
    xmlDocPtr doc = PisoLer(piso.texto);
    xmlNode* inf = PisoFilho(xmlDocGetRootElement(doc), "infNFe");
    for (auto _ : state)
        benchmark::DoNotOptimize(PisoCanonizar(doc, inf));
    xmlFreeDoc(doc);
}

void PisoDigest(benchmark::State& state)
{
    Piso piso;
    xmlDocPtr doc = PisoLer(piso.texto);
    const QByteArray canonico = PisoCanonizar(doc, PisoFilho(xmlDocGetRootElement(doc), "infNFe"));
    xmlFreeDoc(doc);
    for (auto _ : state)
        benchmark::DoNotOptimize(PisoResumo(canonico));
}

// The Signature built and its SignedInfo canonicalised (then taken out again for the next round).
void PisoSignedInfo(benchmark::State& state)
{
    Piso piso;
    xmlDocPtr doc = PisoLer(piso.texto);
    const QByteArray resumo = PisoResumo(PisoCanonizar(doc, PisoFilho(xmlDocGetRootElement(doc), "infNFe")));
    for (auto _ : state) {
        const PisoAssinatura a = PisoMontar(doc, piso.uri, resumo);
        benchmark::DoNotOptimize(PisoCanonizar(doc, a.signedInfo));
        xmlUnlinkNode(a.assinatura);
        xmlFreeNode(a.assinatura);
    }
    xmlFreeDoc(doc);
}

// The values put in and the signed tree written as text.
void MedirPisoValores(benchmark::State& state, bool texto)
{
    Piso piso;
    if (!piso.Pronto(state))
        return;
    xmlDocPtr doc = PisoLer(piso.texto);
    const QByteArray resumo = PisoResumo(PisoCanonizar(doc, PisoFilho(xmlDocGetRootElement(doc), "infNFe")));
    const PisoAssinatura a = PisoMontar(doc, piso.uri, resumo);
    const QByteArray valor = PisoRSA(piso.chave, PisoCanonizar(doc, a.signedInfo));
    for (auto _ : state) {
        if (texto) {
            benchmark::DoNotOptimize(PisoTexto(doc));
        } else {
            PisoPorValores(a, valor, piso.certificado);
            benchmark::DoNotOptimize(a.valor->children);
        }
    }
    xmlFreeDoc(doc);
}

void PisoValidar(benchmark::State& state)
{
    Piso piso;
    if (!piso.Pronto(state))
        return;
    xmlDocPtr doc = piso.Assinada(state);
    if (!doc)
        return;
    for (auto _ : state)
        benchmark::DoNotOptimize(piso.Validar(doc));
    xmlFreeDoc(doc);
}

void PisoValores(benchmark::State& state) { MedirPisoValores(state, false); }
void PisoSerializar(benchmark::State& state) { MedirPisoValores(state, true); }

}  // namespace

BENCHMARK(RSA2048)->Unit(benchmark::kMicrosecond);
BENCHMARK(AssinarValidarComCache)->Name("AssinarValidar")->Unit(benchmark::kMicrosecond);
BENCHMARK(AssinarValidarSemCache)->Unit(benchmark::kMicrosecond);
BENCHMARK(Escrever)->Unit(benchmark::kMicrosecond);
BENCHMARK(Assinar)->Unit(benchmark::kMicrosecond);
BENCHMARK(Validar)->Unit(benchmark::kMicrosecond);
BENCHMARK(ValidarRelido)->Unit(benchmark::kMicrosecond);
BENCHMARK(AssinarValidarEscrito)->Unit(benchmark::kMicrosecond);
BENCHMARK(PisoAssinarValidar)->Unit(benchmark::kMicrosecond);
BENCHMARK(PisoParse)->Unit(benchmark::kMicrosecond);
BENCHMARK(PisoC14N)->Unit(benchmark::kMicrosecond);
BENCHMARK(PisoDigest)->Unit(benchmark::kMicrosecond);
BENCHMARK(PisoSignedInfo)->Unit(benchmark::kMicrosecond);
BENCHMARK(PisoValores)->Unit(benchmark::kMicrosecond);
BENCHMARK(PisoSerializar)->Unit(benchmark::kMicrosecond);
BENCHMARK(PisoValidar)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    g_certificados = qEnvironmentVariable("KESTRUNOVA_BENCH_CERTIFICADOS");
    g_schema = QDir(qEnvironmentVariable("KESTRUNOVA_BENCH_SCHEMAS")).filePath(QStringLiteral("nfe_v4.00.xsd"));
    if (g_certificados.isEmpty() || !QFile::exists(g_schema)) {
        std::fprintf(stderr, "set KESTRUNOVA_BENCH_CERTIFICADOS and KESTRUNOVA_BENCH_SCHEMAS (see bench/run.sh)\n");
        return 2;
    }
    // The writer takes the zone from the state code, as the counter's notes do.
    TimeZoneConfGlobal().SetModoDeteccao(tzVOV);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
