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
#include <VOZaDFeSSL.h>
#include <VOZaDFeXsLibXml2.h>
#include <vovAuxiliar.h>
#include <vovNFeW.h>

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

}  // namespace

BENCHMARK(RSA2048)->Unit(benchmark::kMicrosecond);
BENCHMARK(AssinarValidarComCache)->Name("AssinarValidar")->Unit(benchmark::kMicrosecond);
BENCHMARK(AssinarValidarSemCache)->Unit(benchmark::kMicrosecond);
BENCHMARK(Escrever)->Unit(benchmark::kMicrosecond);
BENCHMARK(Assinar)->Unit(benchmark::kMicrosecond);
BENCHMARK(Validar)->Unit(benchmark::kMicrosecond);
BENCHMARK(ValidarRelido)->Unit(benchmark::kMicrosecond);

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
