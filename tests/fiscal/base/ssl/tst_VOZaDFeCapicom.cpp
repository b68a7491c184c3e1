// The COM back-ends: chosen by the facade's setters like the others, each step that needs COM
// refused with the message of a COM start that fails, and the MSXML signers' defaults.
#include "CertificadosTeste.h"

#include <VOZaDFeCapicom.h>
#include <VOZaDFeException.h>
#include <VOZaDFeXsMsXmlCapicom.h>

using namespace certteste;

namespace {

// Shared by the loading, selecting, signing, validating and verifying checks, which must all stop
// at the same COM start.
const QString kErroCOM = QStringLiteral("Erro ao inicializar biblioteca COM");

}  // namespace

// One facade goes through every choice in turn, so each setter must replace the class left by the
// previous one. The "none" rows expect a base class name, so the accessors can be used even with
// no library chosen.
TEST(VOZaDFeCapicom, EscolhasDaFachada)
{
    TDFeSSL ssl;
    const struct {
        TSSLCryptLib lib;
        const char* classe;
    } crypt[] = {{cryNone, "TDFeSSLCryptClass"}, {cryOpenSSL, "TDFeOpenSSL"}, {cryCapicom, "TDFeCapicom"}, {cryWinCrypt, "TDFeWinCrypt"}};
    for (const auto& c : crypt) {
        ssl.SetSSLCryptLib(c.lib);
        EXPECT_EQ(ssl.SSLCryptClass().NomeClasse(), QString::fromLatin1(c.classe));
    }
    const struct {
        TSSLXmlSignLib lib;
        const char* classe;
    } xs[] = {{xsNone, "TDFeSSLXmlSignClass"}, {xsMsXml, "TDFeSSLXmlSignMsXml"},
              {xsMsXmlCapicom, "TDFeSSLXmlSignMsXmlCapicom"}, {xsLibXml2, "TDFeSSLXmlSignLibXml2"}};
    for (const auto& c : xs) {
        ssl.SetSSLXmlSignLib(c.lib);
        EXPECT_EQ(ssl.SSLXmlSignClass().NomeClasse(), QString::fromLatin1(c.classe));
    }
}

// The steps share one facade and depend on their order: the back-end, certificate path and signer
// left by one step are the starting point of the next.
TEST(VOZaDFeCapicom, CadaPassoComCOMRecusado)
{
    const QString xml = Fixture("nfe.xml");
    TDFeSSL ssl;
    ssl.SetSSLCryptLib(cryCapicom);
    ssl.SetArquivoPFX(Arquivo(QStringLiteral("empresa.pfx")));
    ssl.SetSenha(SENHA);
    // The store load runs and succeeds; the CAPICOM step after it does not, and nothing stays loaded.
    EXPECT_EQ(MensagemErro([&] { ssl.CarregarCertificado(); }), kErroCOM);
    // A load that fails halfway must not leave the facade reporting a certificate as read.
    EXPECT_FALSE(ssl.CertificadoLido());
    EXPECT_EQ(MensagemErro([&] { ssl.SelecionarCertificado(); }), kErroCOM);
    // The store's own failures come first.
    ssl.SetArquivoPFX(QStringLiteral("/nao/existe.pfx"));
    EXPECT_EQ(MensagemErro([&] { ssl.CarregarCertificado(); }), QStringLiteral("Arquivo: /nao/existe.pfx não encontrado"));

    // The certificate path still names the missing file here, yet the COM message is expected:
    // signing has to reach the COM start before it tries to read the certificate.
    for (TSSLXmlSignLib lib : {xsMsXml, xsMsXmlCapicom}) {
        ssl.SetSSLXmlSignLib(lib);
        EXPECT_EQ(MensagemErro([&] { ssl.Assinar(xml, QStringLiteral("NFe"), QStringLiteral("infNFe")); }), kErroCOM);
        if (lib == xsMsXml) {
            QString erro;
            // Nothing here creates x.xsd; the COM failure must come before the schema matters. It
            // must also arrive as an exception, not as a false result with text in erro.
            EXPECT_EQ(MensagemErro([&] { ssl.SSLXmlSignClass().Validar(xml, QStringLiteral("x.xsd"), erro); }), kErroCOM);
            EXPECT_EQ(MensagemErro([&] { ssl.VerificarAssinatura(xml, erro); }), kErroCOM);
        }
    }
    // The CAPICOM signer needs the CAPICOM back-end beside it.
    ssl.SetSSLCryptLib(cryOpenSSL);
    // A readable certificate is put back so that the only thing wrong is the pairing. The signer
    // is still xsMsXmlCapicom, the last value of the loop, so reordering that list would change
    // what is checked here.
    ssl.SetArquivoPFX(Arquivo(QStringLiteral("empresa.pfx")));
    EXPECT_EQ(MensagemErro([&] { ssl.Assinar(xml, QStringLiteral("NFe"), QStringLiteral("infNFe")); }),
              QStringLiteral("Erro de configuração. SSLCryptClass não é TDFeCapicom"));
}

// An empty node path becomes .//ds:Signature, while a given one is kept. The ds namespace is put
// in front of the given namespaces unless already there: nfe alone becomes ds, a space, then nfe,
// but ds with nfe stays as it is, without a second ds.
TEST(VOZaDFeCapicom, AjustarParametrosMsXml)
{
    const QString ds = QStringLiteral("xmlns:ds=\"http://www.w3.org/2000/09/xmldsig#\"");
    const QString nfe = QStringLiteral("xmlns:nfe=\"http://www.portalfiscal.inf.br/nfe\"");
    const struct {
        QString no, ns, noEsperado, nsEsperado;
    } casos[] = {
        {QString(), QString(), QStringLiteral(".//ds:Signature"), ds},
        {QStringLiteral(".//nfe:Signature"), nfe, QStringLiteral(".//nfe:Signature"), ds + QLatin1Char(' ') + nfe},
        {QString(), ds + QLatin1Char(' ') + nfe, QStringLiteral(".//ds:Signature"), ds + QLatin1Char(' ') + nfe},
        {QString(), ds, QStringLiteral(".//ds:Signature"), ds},
    };
    for (const auto& c : casos) {
        // The call rewrites both arguments in place, so it works on copies and the constant table
        // keeps its inputs.
        QString no = c.no;
        QString ns = c.ns;
        TDFeSSLXmlSignMsXml::AjustarParametrosMsXml(no, ns);
        EXPECT_EQ(no, c.noEsperado);
        EXPECT_EQ(ns, c.nsEsperado);
    }
}
