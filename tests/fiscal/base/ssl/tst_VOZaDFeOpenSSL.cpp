// The certificate back-end on OpenSSL: PFX files of every encryption the shops bring, the details
// read from them against the openssl command's, the refusals, and digests, HMAC and RSA signatures
// against openssl dgst and openssl mac on the same input.
#include "CertificadosTeste.h"

#include <VOZaDFeException.h>

#include <QBuffer>
#include <QTemporaryFile>

#include <cctype>

using namespace certteste;

namespace {

// One row of the load test: a PFX file and the holder that must be read from it. The field cnpj
// holds 14 digits for a company, or the 11 of a CPF for a person, since CertCNPJ answers with
// either.
struct CasoCarga {
    const char* arquivo;
    const char* razaoSocial;
    const char* cnpj;
};

// GoogleTest finds this printer by argument-dependent lookup, so it has to stay in the namespace
// of CasoCarga. Without it a failing row would be shown as the raw bytes of three pointers.
void PrintTo(const CasoCarga& c, std::ostream* os) { *os << c.arquivo; }

class Carga : public ::testing::TestWithParam<CasoCarga> {};

// Asks the openssl command for one field of a PEM certificate and strips it to the facade's form:
// what follows the first equals sign, without colons. A line such as "serial=0A1B" gives "0A1B",
// and "SHA1 Fingerprint=AB:CD" gives "ABCD".
QString Campo(const QString& pem, const QString& opcao)
{
    const Saida s = Executar(QStringLiteral("openssl"), {QStringLiteral("x509"), QStringLiteral("-in"), Arquivo(pem),
                                                          QStringLiteral("-noout"), opcao});
    const QString texto = QString::fromLatin1(s.out).trimmed();
    return texto.mid(texto.indexOf(QLatin1Char('=')) + 1).remove(QLatin1Char(':'));
}

// Turns a refusal into its text, so that a test can compare the whole message. When f throws
// nothing the result is "(nada)", which matches no expected message; an exception of another type
// passes through and fails the test.
QString Mensagem(const std::function<void()>& f)
{
    try {
        f();
    } catch (const EVOZaDFeException& e) {
        return e.mensagem();
    }
    return QStringLiteral("(nada)");
}

}  // namespace

TEST_P(Carga, DadosDoCertificadoComoOpenSSLOsLe)
{
    const CasoCarga c = GetParam();
    const QString pfx = QString::fromLatin1(c.arquivo);
    // The order of the replacements matters: "empresa-legacy.pfx" becomes "empresa.pfx" and then
    // "empresa.pem", so both encryptions of one certificate are held against the same PEM. With
    // the extension changed first, the "-legacy.pfx" ending would no longer be found.
    const QString pem = QString(pfx).replace(QLatin1String("-legacy.pfx"), QLatin1String(".pfx")).replace(QLatin1String(".pfx"), QLatin1String(".pem"));
    TDFeSSL ssl;
    Configurar(ssl, pfx);
    ssl.CarregarCertificado();
    ASSERT_TRUE(ssl.CertificadoLido());
    EXPECT_EQ(ssl.CertRazaoSocial(), QString::fromUtf8(c.razaoSocial));
    EXPECT_EQ(ssl.CertCNPJ(), QString::fromLatin1(c.cnpj));
    EXPECT_EQ(ssl.CertNumeroSerie(), Campo(pem, QStringLiteral("-serial")));
    // Without a digest option openssl x509 prints the SHA-1 fingerprint, so ThumbPrint must be
    // that one: 40 uppercase hexadecimal digits with no separators.
    EXPECT_EQ(ssl.DadosCertificado().ThumbPrint, Campo(pem, QStringLiteral("-fingerprint")));
    EXPECT_EQ(ssl.CertCertificadora(), QStringLiteral("AC TESTE"));
    EXPECT_EQ(ssl.CertIssuerName(), QStringLiteral("C=BR, O=ICP-Brasil, CN=AC TESTE RFB v5"));
    // DERBase64 is compared with the Base64 of the DER bytes as Qt writes it, in a single line.
    // The line breaks of a PEM body would make it differ.
    const Saida der = Executar(QStringLiteral("openssl"), {QStringLiteral("x509"), QStringLiteral("-in"), Arquivo(pem),
                                                            QStringLiteral("-outform"), QStringLiteral("DER")});
    EXPECT_EQ(ssl.DadosCertificado().DERBase64, QString::fromLatin1(der.out.toBase64()));
    // Compared in UTC, so that the result does not depend on the time zone of the machine running
    // the test.
    EXPECT_EQ(ssl.CertDataVenc().toUTC(), QDateTime(QDate(2035, 12, 31), QTime(23, 59, 59), Qt::UTC));
    // From then on the facade holds the PFX as bytes.
    EXPECT_TRUE(ssl.ArquivoPFX().isEmpty());
    EXPECT_EQ(ssl.DadosPFX(), Ler(Arquivo(pfx)));
}

INSTANTIATE_TEST_SUITE_P(
    VOZaDFeOpenSSL, Carga,
    ::testing::Values(CasoCarga{"empresa.pfx", "EMPRESA TESTE LTDA", "11222333000181"},
                      // RC2-40 and 3DES, as older tools export: the legacy provider opens them.
                      CasoCarga{"empresa-legacy.pfx", "EMPRESA TESTE LTDA", "11222333000181"},
                      // No colon in the CN: the CNPJ comes from the 2.16.76.1.3.3 otherName.
                      CasoCarga{"icp-empresa.pfx", "EMPRESA ICP LTDA", "11222333000181"},
                      // A person: the CPF after the birth date of 2.16.76.1.3.1.
                      CasoCarga{"icp-pessoa.pfx", "FULANO DE TAL", "52998224725"}),
    [](const ::testing::TestParamInfo<CasoCarga>& info) {
        // GoogleTest accepts only letters, digits and underscores in the name of a parameterised
        // test, and each name must be unique: "empresa-legacy.pfx" becomes "empresa_legacy_pfx".
        // The cast to unsigned char is needed because isalnum is undefined for negative values.
        std::string nome = info.param.arquivo;
        for (char& c : nome) {
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        }
        return nome;
    });

TEST(VOZaDFeOpenSSL, VencidoCarregaEDizSeuFimEmHoraLocal)
{
    TDFeSSL ssl;
    Configurar(ssl, QStringLiteral("vencido.pfx"));
    // An ended validity is no reason to refuse the load: the call must return normally and leave
    // the details readable, so that the caller can see the end date.
    ssl.CarregarCertificado();
    const QDateTime fim = ssl.CertDataVenc();
    // A UTCTime year 99 is 1999 (RFC 5280), not this century's.
    const QDateTime esperado(QDate(1999, 12, 31), QTime(23, 59, 59), Qt::UTC);
    EXPECT_EQ(fim.toUTC(), esperado);
    // Equal instants alone would also accept a value still marked as UTC. The date and time fields
    // must be the local ones: at UTC-3, for instance, 23:59:59 UTC reads as 20:59:59.
    EXPECT_EQ(fim.timeSpec(), Qt::LocalTime);
    EXPECT_EQ(fim.date(), esperado.toLocalTime().date());
    EXPECT_EQ(fim.time(), esperado.toLocalTime().time());
    EXPECT_EQ(ssl.CertCNPJ(), QStringLiteral("11222333000181"));
}

TEST(VOZaDFeOpenSSL, RecusasComAsMensagensDaCarga)
{
    // A wrong password, a damaged PFX and a file that is no PFX at all (the PEM of the CA) share
    // this one message, which is why it only says "probably".
    const QString senhaErrada = QStringLiteral("Erro ao ler informações do Certificado.\r\nProvavelmente a senha está errada");
    // Each row spoils one setting of a configuration that otherwise loads, so the message can come
    // from that setting alone.
    struct {
        std::function<void(TDFeSSL&)> configurar;
        QString mensagem;
    } casos[] = {
        {[](TDFeSSL& s) { s.SetSenha("outra"); }, senhaErrada},
        {[](TDFeSSL& s) { s.SetArquivoPFX(Arquivo(QStringLiteral("danificado.pfx"))); }, senhaErrada},
        {[](TDFeSSL& s) { s.SetArquivoPFX(Arquivo(QStringLiteral("ca.pem"))); }, senhaErrada},
        {[](TDFeSSL& s) { s.SetArquivoPFX(QString()); },
         QStringLiteral("Certificado não informado.\r\nUtilize \"ArquivoPFX\" ou \"DadosPFX\"")},
        {[](TDFeSSL& s) { s.SetNumeroSerie(QStringLiteral("0a 1b")); },
         QStringLiteral("TDFeOpenSSL não suporta carga de Certificado pelo número de série.\r\nUtilize \"ArquivoPFX\" ou \"DadosPFX\"")},
        {[](TDFeSSL& s) { s.SetArquivoPFX(QStringLiteral("/nao/existe.pfx")); },
         QStringLiteral("Arquivo: /nao/existe.pfx não encontrado, e DadosPFX não informado")},
    };
    for (const auto& c : casos) {
        // A new facade for each row keeps one refusal from influencing the next. The row's change
        // comes after Configurar, which would otherwise overwrite it.
        TDFeSSL ssl;
        Configurar(ssl);
        c.configurar(ssl);
        EXPECT_EQ(Mensagem([&] { ssl.CarregarCertificado(); }), c.mensagem);
        // A refused load must not leave the facade claiming that a certificate was read.
        EXPECT_FALSE(ssl.CertificadoLido());
    }
    TDFeSSL ssl;
    Configurar(ssl);
    EXPECT_EQ(Mensagem([&] { ssl.SelecionarCertificado(); }), QStringLiteral("\"SelecionarCertificado\" não suportado em: TDFeOpenSSL"));
    EXPECT_EQ(Mensagem([&] { ssl.LerCertificadosStore(); }), QStringLiteral("\"LerCertificadosStore\" não suportado em: TDFeOpenSSL"));
}

TEST(VOZaDFeOpenSSL, DigestsIguaisAosDoOpenssl)
{
    TDFeSSL ssl;
    Configurar(ssl);
    QByteArray entrada = QByteArrayLiteral("Cantina da Praça & Cia\n");
    // Past one 32 KiB block, so that a file is fed in pieces.
    entrada += QByteArray(70000, 'x');
    QTemporaryDir dir;
    const QString arquivo = dir.filePath(QStringLiteral("entrada.bin"));
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(entrada);
    // Closing flushes the buffered bytes to disk before CalcHashArquivo opens the same path;
    // otherwise it could read a shorter file. At just over 70,000 bytes, the file fills two 32 KiB
    // blocks and part of a third.
    f.close();
    const struct {
        TSSLDgst digest;
        const char* opcao;
    } casos[] = {{dgstMD5, "-md5"},       {dgstMD4, "-md4"},       {dgstRMD160, "-rmd160"},
                 {dgstSHA1, "-sha1"},     {dgstSHA256, "-sha256"}, {dgstSHA512, "-sha512"}};
    for (const auto& c : casos) {
        // MD4 and RIPEMD-160 live in the legacy provider for the command too.
        const Saida s = Executar(QStringLiteral("openssl"), {QStringLiteral("dgst"), QStringLiteral("-provider"), QStringLiteral("default"),
                                                              QStringLiteral("-provider"), QStringLiteral("legacy"),
                                                              QString::fromLatin1(c.opcao), QStringLiteral("-binary")},
                                 entrada);
        // Stops here if the command itself failed, since an empty reference output would make the
        // comparisons below misleading.
        ASSERT_EQ(s.rc, 0) << c.opcao << s.err.toStdString();
        EXPECT_EQ(ssl.CalcHash(entrada, c.digest, outBinary), s.out) << c.opcao;
        // The hexadecimal form is uppercase, while toHex gives lowercase, hence toUpper on the
        // reference.
        EXPECT_EQ(ssl.CalcHash(entrada, c.digest, outHexa), s.out.toHex().toUpper()) << c.opcao;
        EXPECT_EQ(ssl.CalcHashArquivo(arquivo, c.digest, outBinary), s.out) << c.opcao;
        EXPECT_TRUE(ssl.ValidarHash(entrada, c.digest, s.out)) << c.opcao;
        // Exactly the digest: one merely contained in a longer value is no match.
        EXPECT_FALSE(ssl.ValidarHash(entrada, c.digest, QByteArrayLiteral("x") + s.out)) << c.opcao;
    }
    // An enum value with no digest behind it is refused by name instead of giving an empty result.
    EXPECT_EQ(Mensagem([&] { ssl.CalcHash(entrada, dgstSHA, outHexa); }), QStringLiteral("Erro ao carregar Digest: sha"));
    // Computing digests loads no certificate.
    EXPECT_FALSE(ssl.CertificadoLido());
}

TEST(VOZaDFeOpenSSL, HMACIgualAoDoOpensslMac)
{
    TDFeSSL ssl;
    Configurar(ssl);
    const QByteArray mensagem = QByteArrayLiteral("id=42&valor=10,50");
    // The two keys take different paths in HMAC. The 8-byte one is padded to the block size; the
    // 200-byte one exceeds the 64-byte block of MD5, SHA-1 and SHA-256 and the 128-byte block of
    // SHA-512, so it is hashed first.
    const QByteArray chaves[] = {QByteArrayLiteral("CSC-0001"), QByteArray(200, 'k')};
    const struct {
        TSSLDgst digest;
        const char* nome;
    } casos[] = {{dgstMD5, "MD5"}, {dgstSHA1, "SHA1"}, {dgstSHA256, "SHA256"}, {dgstSHA512, "SHA512"}};
    for (const QByteArray& chave : chaves) {
        for (const auto& c : casos) {
            // The key goes to the command in hexadecimal, which carries arbitrary bytes unchanged.
            // The command answers in uppercase hexadecimal with a line end, hence the trimmed
            // below.
            const Saida s = Executar(QStringLiteral("openssl"),
                                     {QStringLiteral("mac"), QStringLiteral("-digest"), QString::fromLatin1(c.nome),
                                      QStringLiteral("-macopt"), QStringLiteral("hexkey:") + QString::fromLatin1(chave.toHex()),
                                      QStringLiteral("HMAC")},
                                     mensagem);
            ASSERT_EQ(s.rc, 0) << s.err.toStdString();
            EXPECT_EQ(ssl.CalcHMAC(mensagem, chave, c.digest).toHex().toUpper(), s.out.trimmed()) << c.nome << chave.size();
        }
    }
}

TEST(VOZaDFeOpenSSL, AssinaturaRSAIgualADoOpensslEVerificada)
{
    TDFeSSL ssl;
    // The PFX with the old encryption is used on purpose: its signature must equal the one made
    // with empresa.key, which shows that the private key came out of it intact.
    Configurar(ssl, QStringLiteral("empresa-legacy.pfx"), dgstSHA256);
    const QByteArray entrada = QByteArrayLiteral("<SignedInfo>canônico</SignedInfo>");
    const Saida s = Executar(QStringLiteral("openssl"), {QStringLiteral("dgst"), QStringLiteral("-sha256"), QStringLiteral("-sign"),
                                                          Arquivo(QStringLiteral("empresa.key"))},
                             entrada);
    ASSERT_EQ(s.rc, 0) << s.err.toStdString();
    // PKCS#1 v1.5 is deterministic: the same key gives the same bytes.
    const QByteArray assinatura = ssl.CalcHash(entrada, dgstSHA256, outBinary, true);
    EXPECT_EQ(assinatura, s.out);
    // An RSA signature is as long as the modulus: 256 bytes for a 2048-bit key.
    EXPECT_EQ(assinatura.size(), 256);
    EXPECT_TRUE(ssl.CertificadoLido());
    EXPECT_TRUE(ssl.ValidarHash(entrada, dgstSHA256, assinatura, true));
    QByteArray alterada = assinatura;
    // Flips one bit and keeps the length, so the refusal has to come from checking the signature
    // and not from its size.
    alterada[10] = char(alterada.at(10) ^ 1);
    EXPECT_FALSE(ssl.ValidarHash(entrada, dgstSHA256, alterada, true));
    EXPECT_FALSE(ssl.ValidarHash(entrada + " ", dgstSHA256, assinatura, true));
}

TEST(VOZaDFeOpenSSL, CadaAssinaturaComAChaveEODigestDeAgora)
{
    // One facade signs in turn with digests and certificates changed between signatures.
    TDFeSSL ssl;
    Configurar(ssl);
    const QByteArray entrada = QByteArrayLiteral("<SignedInfo>Açaí & Cia</SignedInfo>");
    // The order of the rows is the test. The digest changes under one key (SHA-1, SHA-256, SHA-1),
    // then the key under one digest, then the digest again, then the key once more. A key or
    // digest left over from the row before would give other bytes than openssl.
    const struct {
        const char* pfx;
        TSSLDgst digest;
        const char* opcao;
    } casos[] = {{"empresa.pfx", dgstSHA1, "-sha1"},       {"empresa.pfx", dgstSHA256, "-sha256"},
                 {"empresa.pfx", dgstSHA1, "-sha1"},       {"icp-empresa.pfx", dgstSHA1, "-sha1"},
                 {"icp-empresa.pfx", dgstSHA512, "-sha512"}, {"empresa-legacy.pfx", dgstSHA512, "-sha512"}};
    // Must name the file Configurar has set. The path is given again only when the certificate
    // changes, so the first three rows sign with the same loaded one.
    QString atual = QStringLiteral("empresa.pfx");
    for (const auto& c : casos) {
        const QString pfx = QString::fromLatin1(c.pfx);
        // Loading reads the file into DadosPFX, which then stands for ArquivoPFX.
        if (pfx != atual) {
            ssl.SetArquivoPFX(Arquivo(pfx));
            atual = pfx;
        }
        // empresa.pfx and empresa-legacy.pfx hold the same key, so both are checked against
        // empresa.key. A row with a certificate of another key needs its own case here.
        const QString chave = Arquivo(pfx.startsWith(QStringLiteral("icp-")) ? QStringLiteral("icp-empresa.key") : QStringLiteral("empresa.key"));
        const Saida s = Executar(QStringLiteral("openssl"), {QStringLiteral("dgst"), QString::fromLatin1(c.opcao), QStringLiteral("-sign"), chave},
                                 entrada);
        ASSERT_EQ(s.rc, 0) << s.err.toStdString();
        EXPECT_EQ(ssl.CalcHash(entrada, c.digest, outBinary, true), s.out) << c.pfx << " " << c.opcao;
    }
    // An unloaded certificate takes its key along: the next signature loads the configured one again.
    ssl.DescarregarCertificado();
    // The path and the password are both given again after the unload, and the signature below
    // loads the certificate by itself, with no call to CarregarCertificado.
    ssl.SetArquivoPFX(Arquivo(QStringLiteral("empresa.pfx")));
    ssl.SetSenha(SENHA);
    const Saida s = Executar(QStringLiteral("openssl"), {QStringLiteral("dgst"), QStringLiteral("-sha512"), QStringLiteral("-sign"),
                                                          Arquivo(QStringLiteral("empresa.key"))},
                             entrada);
    EXPECT_EQ(ssl.CalcHash(entrada, dgstSHA512, outBinary, true), s.out);
}

TEST(VOZaDFeOpenSSL, CadeiaConferidaAParteContraAsRaizesDadas)
{
    TDFeSSL ssl;
    Configurar(ssl);
    // Loading does not judge the chain; that happens only in VerificarCadeiaCertificado, so the
    // roots can be set and changed after the load, as below.
    ssl.CarregarCertificado();
    QString msg;
    ssl.SetArquivoCertificadosRaiz(Arquivo(QStringLiteral("ca.pem")));
    EXPECT_TRUE(ssl.VerificarCadeiaCertificado(msg)) << msg.toStdString();
    EXPECT_TRUE(msg.isEmpty());
    ssl.SetArquivoCertificadosRaiz(Arquivo(QStringLiteral("outra-ca.pem")));
    EXPECT_FALSE(ssl.VerificarCadeiaCertificado(msg));
    EXPECT_TRUE(msg.startsWith(QStringLiteral("Cadeia do Certificado não confere: "))) << msg.toStdString();
    // A roots file that does not exist makes the check answer false: it neither throws nor accepts
    // the chain for lack of roots.
    ssl.SetArquivoCertificadosRaiz(QStringLiteral("/nao/existe.pem"));
    EXPECT_FALSE(ssl.VerificarCadeiaCertificado(msg));
}

// Each operation loads the certificate again from the same file: what was read before serves only
// while the file and the password are the same, and the key read back still signs.
TEST(VOZaDFeOpenSSL, CertificadoRelidoSoQuandoOArquivoMuda)
{
    QTemporaryDir dir;
    const QString arquivo = dir.filePath(QStringLiteral("loja.pfx"));
    // QFile::copy does not overwrite an existing file, so the old one is removed first. The lambda
    // must return void because ASSERT_TRUE leaves it with a plain return.
    auto copiar = [&](const char* origem) {
        QFile::remove(arquivo);
        ASSERT_TRUE(QFile::copy(Arquivo(QString::fromLatin1(origem)), arquivo));
    };
    copiar("empresa.pfx");
    const QByteArray entrada = QByteArrayLiteral("<SignedInfo/>");
    QByteArray primeira;
    for (int vez = 0; vez < 2; ++vez) {
        TDFeSSL ssl;
        Configurar(ssl);
        ssl.SetArquivoPFX(arquivo);
        ssl.CarregarCertificado();
        // Tells this certificate from vencido.pfx, which ended in 1999 and takes over the same
        // path further down.
        EXPECT_GT(ssl.CertDataVenc().date().year(), 2020) << vez;
        const QByteArray assinatura = ssl.CalcHash(entrada, dgstSHA1, outBinary, true);
        EXPECT_FALSE(assinatura.isEmpty());
        if (vez == 0)
            primeira = assinatura;
        else
            EXPECT_EQ(assinatura, primeira);
    }
    {
        // The right password has already opened this file twice. Whatever was kept from those
        // loads must not serve a facade with another password.
        TDFeSSL ssl;
        Configurar(ssl);
        ssl.SetArquivoPFX(arquivo);
        ssl.SetSenha("outra");
        EXPECT_EQ(Mensagem([&] { ssl.CarregarCertificado(); }),
                  QStringLiteral("Erro ao ler informações do Certificado.\r\nProvavelmente a senha está errada"));
    }
    // Another certificate under the same name.
    copiar("vencido.pfx");
    // Path and password are those of the first loads and only the content differs, so the 1999 end
    // date proves that the file was read again. The different signature proves the same for the
    // key, as equal keys would give equal bytes.
    TDFeSSL ssl;
    Configurar(ssl);
    ssl.SetArquivoPFX(arquivo);
    ssl.CarregarCertificado();
    EXPECT_EQ(ssl.CertDataVenc().toUTC().date(), QDate(1999, 12, 31));
    EXPECT_NE(ssl.CalcHash(entrada, dgstSHA1, outBinary, true), primeira);
}
