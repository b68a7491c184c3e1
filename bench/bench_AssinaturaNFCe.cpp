// Signing and validating a 10-item NFC-e against one bare RSA-2048 signature with the same key,
// measured in the same run. The certificates are made by bench/run.sh (KESTRUNOVA_BENCH_CERTIFICADOS:
// empresa.pfx and empresa.key, password Senha-Teste-1); the schemas are the official ones
// (KESTRUNOVA_BENCH_SCHEMAS, the folder of nfe_v4.00.xsd).
//
//   RSA2048              one RSA-2048 PKCS#1 v1.5 signature with SHA-1 of a SignedInfo-sized text
//   AssinarValidar       the document text put together, signed and validated, compiled schema kept
//   AssinarValidarSemCache the same, the schema compiled again on every validation
//   Assinar, Validar     the two halves of AssinarValidar, to see where the time goes
//
// The document text is assembled here from its groups; the NF-e writer takes this place when it lands.
#include <VOZaDFeSSL.h>
#include <VOZaDFeXsLibXml2.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <benchmark/benchmark.h>

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <cstdio>
#include <cstdlib>

namespace {

QString g_certificados;
QString g_schema;

QString Item(int n)
{
    const QString valor = QStringLiteral("%1.00").arg(n + 9);
    return QStringLiteral(
               "<det nItem=\"%1\"><prod><cProd>%1</cProd><cEAN>SEM GTIN</cEAN><xProd>PRATO DO DIA %1 - FILÉ À PARMEGIANA</xProd>"
               "<NCM>21069090</NCM><CFOP>5102</CFOP><uCom>UN</uCom><qCom>1.0000</qCom><vUnCom>%2</vUnCom><vProd>%2</vProd>"
               "<cEANTrib>SEM GTIN</cEANTrib><uTrib>UN</uTrib><qTrib>1.0000</qTrib><vUnTrib>%2</vUnTrib><indTot>1</indTot></prod>"
               "<imposto><ICMS><ICMSSN102><orig>0</orig><CSOSN>102</CSOSN></ICMSSN102></ICMS><PIS><PISOutr><CST>99</CST>"
               "<vBC>0.00</vBC><pPIS>0.0000</pPIS><vPIS>0.00</vPIS></PISOutr></PIS><COFINS><COFINSOutr><CST>99</CST>"
               "<vBC>0.00</vBC><pCOFINS>0.0000</pCOFINS><vCOFINS>0.00</vCOFINS></COFINSOutr></COFINS></imposto></det>")
        .arg(n)
        .arg(valor);
}

// A 10-item NFC-e of layout 4.00, valid against the official schema once signed.
QString MontarNFCe()
{
    QString itens;
    int total = 0;
    for (int i = 1; i <= 10; ++i) {
        itens += Item(i);
        total += i + 9;
    }
    const QString vNF = QStringLiteral("%1.00").arg(total);
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?><NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\">"
               "<infNFe Id=\"NFe35241211222333000181650010000001231000001236\" versao=\"4.00\"><ide><cUF>35</cUF>"
               "<cNF>00000123</cNF><natOp>VENDA AO CONSUMIDOR</natOp><mod>65</mod><serie>1</serie><nNF>123</nNF>"
               "<dhEmi>2024-12-17T12:30:00-03:00</dhEmi><tpNF>1</tpNF><idDest>1</idDest><cMunFG>3550308</cMunFG>"
               "<tpImp>4</tpImp><tpEmis>1</tpEmis><cDV>6</cDV><tpAmb>2</tpAmb><finNFe>1</finNFe><indFinal>1</indFinal>"
               "<indPres>1</indPres><procEmi>0</procEmi><verProc>Kestrunova 1.0</verProc></ide><emit>"
               "<CNPJ>11222333000181</CNPJ><xNome>EMPRESA TESTE LTDA</xNome><enderEmit><xLgr>RUA DAS FLORES</xLgr>"
               "<nro>100</nro><xBairro>CENTRO</xBairro><cMun>3550308</cMun><xMun>SAO PAULO</xMun><UF>SP</UF>"
               "<CEP>01001000</CEP></enderEmit><IE>111111111119</IE><CRT>1</CRT></emit>%1<total><ICMSTot><vBC>0.00</vBC>"
               "<vICMS>0.00</vICMS><vICMSDeson>0.00</vICMSDeson><vFCP>0.00</vFCP><vBCST>0.00</vBCST><vST>0.00</vST>"
               "<vFCPST>0.00</vFCPST><vFCPSTRet>0.00</vFCPSTRet><vProd>%2</vProd><vFrete>0.00</vFrete><vSeg>0.00</vSeg>"
               "<vDesc>0.00</vDesc><vII>0.00</vII><vIPI>0.00</vIPI><vIPIDevol>0.00</vIPIDevol><vPIS>0.00</vPIS>"
               "<vCOFINS>0.00</vCOFINS><vOutro>0.00</vOutro><vNF>%2</vNF></ICMSTot></total><transp><modFrete>9</modFrete>"
               "</transp><pag><detPag><tPag>01</tPag><vPag>%2</vPag></detPag></pag></infNFe><infNFeSupl><qrCode>"
               "<![CDATA[https://www.homologacao.nfce.fazenda.sp.gov.br/qrcode?p=35241211222333000181650010000001231000001236|2|2|1|"
               "ABCDEF0123456789ABCDEF0123456789ABCDEF01]]></qrCode><urlChave>https://www.homologacao.nfce.fazenda.sp.gov.br/consulta"
               "</urlChave></infNFeSupl></NFe>")
        .arg(itens, vNF);
}

void Configurar(TDFeSSL& ssl)
{
    ssl.SetSSLCryptLib(cryOpenSSL);
    ssl.SetSSLXmlSignLib(xsLibXml2);
    ssl.SetArquivoPFX(QDir(g_certificados).filePath(QStringLiteral("empresa.pfx")));
    ssl.SetSenha(QByteArrayLiteral("Senha-Teste-1"));
    ssl.CarregarCertificado();
}

void RSA2048(benchmark::State& state)
{
    QFile f(QDir(g_certificados).filePath(QStringLiteral("empresa.key")));
    f.open(QIODevice::ReadOnly);
    const QByteArray pem = f.readAll();
    BIO* bio = BIO_new_mem_buf(pem.constData(), int(pem.size()));
    EVP_PKEY* chave = PEM_read_bio_PrivateKey(bio, nullptr, nullptr, nullptr);
    BIO_free(bio);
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
    TDFeSSL ssl;
    Configurar(ssl);
    TDFeSSLXmlSignLibXml2::UsarCacheSchemas(cache);
    QString msg;
    // Once outside the measure: the document must really be valid.
    if (!ssl.Validar(ssl.Assinar(MontarNFCe(), QStringLiteral("NFe"), QStringLiteral("infNFe")), g_schema, msg)) {
        state.SkipWithError(msg.toStdString().c_str());
        return;
    }
    for (auto _ : state) {
        const QString assinado = ssl.Assinar(MontarNFCe(), QStringLiteral("NFe"), QStringLiteral("infNFe"));
        benchmark::DoNotOptimize(ssl.Validar(assinado, g_schema, msg));
    }
    TDFeSSLXmlSignLibXml2::UsarCacheSchemas(true);
}

void Assinar(benchmark::State& state)
{
    TDFeSSL ssl;
    Configurar(ssl);
    for (auto _ : state)
        benchmark::DoNotOptimize(ssl.Assinar(MontarNFCe(), QStringLiteral("NFe"), QStringLiteral("infNFe")));
}

void Validar(benchmark::State& state)
{
    TDFeSSL ssl;
    Configurar(ssl);
    QString msg;
    const QString assinado = ssl.Assinar(MontarNFCe(), QStringLiteral("NFe"), QStringLiteral("infNFe"));
    for (auto _ : state)
        benchmark::DoNotOptimize(ssl.Validar(assinado, g_schema, msg));
}

void AssinarValidarComCache(benchmark::State& state) { AssinarValidar(state, true); }
void AssinarValidarSemCache(benchmark::State& state) { AssinarValidar(state, false); }

}  // namespace

BENCHMARK(RSA2048)->Unit(benchmark::kMicrosecond);
BENCHMARK(AssinarValidarComCache)->Name("AssinarValidar")->Unit(benchmark::kMicrosecond);
BENCHMARK(AssinarValidarSemCache)->Unit(benchmark::kMicrosecond);
BENCHMARK(Assinar)->Unit(benchmark::kMicrosecond);
BENCHMARK(Validar)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    g_certificados = qEnvironmentVariable("KESTRUNOVA_BENCH_CERTIFICADOS");
    g_schema = QDir(qEnvironmentVariable("KESTRUNOVA_BENCH_SCHEMAS")).filePath(QStringLiteral("nfe_v4.00.xsd"));
    if (g_certificados.isEmpty() || !QFile::exists(g_schema)) {
        std::fprintf(stderr, "set KESTRUNOVA_BENCH_CERTIFICADOS and KESTRUNOVA_BENCH_SCHEMAS (see bench/run.sh)\n");
        return 2;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
