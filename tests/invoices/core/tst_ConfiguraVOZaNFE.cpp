// The NF-e component of the outgoing notes configured from the terminal's settings: the defaults, the
// time values, the library choices refused or accepted, the folders, and the certificate's expiry
// warnings on the clock seam, for a PFX file and for a certificate chosen by its serial number from
// the store folder.
#include <ConfigArquivo.h>
#include <ConfiguracaoNFeSaida.h>
#include <VOZaDFeSSL.h>
#include <VOZaNFe.h>
#include <VOZaNFeDANFeRLClass.h>

#include <PastaPrograma.h>
#include <Relogio.h>
#include <RespondedorTeste.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// One password both protects the exported PFX and is written to the settings, so the two must stay
// equal for the certificate to open.
const QString kSenha = QStringLiteral("Senha-Nota-1");

// Runs the openssl command-line tool, which must be on the path, and returns its standard output.
// The check is an EXPECT because gtest's ASSERT macros can be used only in functions that return
// void.
QByteArray executar(const QStringList& argumentos)
{
    QProcess p;
    p.start(QStringLiteral("openssl"), argumentos);
    p.waitForFinished(60000);
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return p.readAllStandardOutput();
}

// A certificate of the company in a PFX, made once for the run: its file and serial number.
struct TCertificado {
    QString pfx;
    // The serial as openssl prints it, in hexadecimal and without the "serial=" label.
    QString serie;
};
const TCertificado& Certificado()
{
    // The static folder lives until the program ends, so the PFX path stays valid for later
    // callers. An empty c.pfx marks the first call; afterwards the same certificate is returned
    // without generating a new key.
    static QTemporaryDir pasta;
    static TCertificado c;
    if (c.pfx.isEmpty()) {
        const QString chave = pasta.filePath(QStringLiteral("empresa.key"));
        const QString pem = pasta.filePath(QStringLiteral("empresa.pem"));
        c.pfx = pasta.filePath(QStringLiteral("empresa.pfx"));
        // A self-signed certificate with a 30-day life. -nodes leaves the key without a
        // passphrase, so neither this command nor the export below stops to ask for one. The 30
        // days leave room for a clock set 11 days before the expiry.
        executar({QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
                  QStringLiteral("-nodes"), QStringLiteral("-keyout"), chave, QStringLiteral("-out"), pem,
                  QStringLiteral("-days"), QStringLiteral("30"), QStringLiteral("-subj"),
                  QStringLiteral("/C=BR/O=EMPRESA TESTE/CN=EMPRESA TESTE:11222333000181")});
        executar({QStringLiteral("pkcs12"), QStringLiteral("-export"), QStringLiteral("-inkey"), chave, QStringLiteral("-in"),
                  pem, QStringLiteral("-passout"), QStringLiteral("pass:") + kSenha, QStringLiteral("-out"), c.pfx});
        // openssl prints a line such as "serial=0A1B"; trimming drops the line break and section 1
        // after '=' leaves "0A1B".
        c.serie = QString::fromLatin1(executar({QStringLiteral("x509"), QStringLiteral("-in"), pem, QStringLiteral("-noout"),
                                                QStringLiteral("-serial")}))
                      .trimmed()
                      .section(QLatin1Char('='), 1);
    }
    return c;
}

class ConfiguraNFe : public ::testing::Test {
public:
    // These two writers are public because the lambdas in the case table call them through a
    // ConfiguraNFe reference, which would not compile with protected members.
    void texto(const char* chave, const QString& valor) { GravarConfigTexto(QString::fromLatin1(chave), valor, config); }
    void numero(const char* chave, int valor) { GravarConfigInteiro(QString::fromLatin1(chave), valor, config); }

protected:
    void SetUp() override
    {
        ASSERT_TRUE(programa.isValid());
        // The program folder and the machine key file are moved into the temporary folder before
        // anything is read or written, so a test does not touch the real settings. The config path
        // is built afterwards because it depends on that folder.
        plat::DefinirPastaPrograma(programa.path());
        qputenv("KESTRUNOVA_KEY_FILE", programa.filePath(QStringLiteral("chave/machine.key")).toUtf8());
        config = plat::CaminhoPrograma(QStringLiteral("CONF/CONFIGURACAO.XML"));
    }
    void TearDown() override
    {
        // The clock, the program folder and the environment variable belong to the whole process,
        // so they are put back here; otherwise the next test would inherit them.
        plat::DefinirRelogio(nullptr);
        plat::DefinirPastaPrograma(QString());
        qunsetenv("KESTRUNOVA_KEY_FILE");
    }
    // gtest builds a new fixture for each test, so every test starts with an empty program folder
    // and no settings file.
    QTemporaryDir programa;
    QString config;
};

TEST_F(ConfiguraNFe, SemChavesHomologacaoOpenSSLLibXml2ETemposPadrao)
{
    testsupport::RespondedorTeste r;
    TVOZaNFe nfe;
    TVOZaNFeDANFeRL danfe;
    // The DANFE is attached before the configuration runs. ConfiguraVOZaNFE receives just the
    // component, so this link is how the print settings checked below reach danfe.
    danfe.SetVOZaNFe(&nfe);
    const TConfiguracaoNFeSaida c = ConfiguraVOZaNFE(nfe, config);
    ASSERT_TRUE(c.ok);
    TConfiguracoesNFe& conf = nfe.Configuracoes();
    // A terminal that never chose sends to homologation.
    EXPECT_EQ(conf.WebServices().Ambiente(), taHomologacao);
    // The stored number and the component's enumeration are checked apart: 1 stands for
    // homologation here, and 0 gives production in the table of the next test.
    EXPECT_EQ(c.iAmbiente, 1);
    EXPECT_EQ(c.iFormaEmissao, 0);
    EXPECT_EQ(conf.Geral().SSLCryptLib(), cryOpenSSL);
    EXPECT_EQ(conf.Geral().SSLHttpLib(), httpOpenSSL);
    EXPECT_EQ(conf.Geral().SSLXmlSignLib(), xsLibXml2);
    EXPECT_EQ(conf.Geral().ModeloDF(), moNFe);
    EXPECT_TRUE(conf.Geral().ExibirErroSchema);
    // Waits and time-outs are held in milliseconds, so the default time-out of 20000 is 20
    // seconds. Tentativas is a plain count.
    EXPECT_EQ(conf.WebServices().AguardarConsultaRet, 1000u);
    EXPECT_EQ(conf.WebServices().Tentativas(), 5);
    EXPECT_EQ(conf.WebServices().IntervaloTentativas(), 1000u);
    EXPECT_EQ(conf.WebServices().TimeOut(), 20000);
    EXPECT_TRUE(conf.Arquivos().SepararPorMes());
    EXPECT_TRUE(conf.Arquivos().EmissaoPathNFe);
    EXPECT_EQ(conf.Arquivos().PathNFe, programa.filePath(QStringLiteral("NFe/NFeVenda/")));
    EXPECT_EQ(c.path_cancelamento, programa.filePath(QStringLiteral("NFe/NFeCancelamento/")));
    EXPECT_EQ(c.path_correcao, programa.filePath(QStringLiteral("NFe/NFeCorrecao/")));
    // The program folder started empty, so these folders exist because the configuration created
    // them. Schemas is the exception: it must not be created.
    for (const char* p : {"NFeVenda", "NFeInutilizacao", "NFeEvento", "NFeLogs", "NFeCancelamento", "NFeCorrecao"})
        EXPECT_TRUE(QFileInfo(programa.filePath(QStringLiteral("NFe/") + QString::fromLatin1(p))).isDir()) << p;
    EXPECT_FALSE(QFileInfo::exists(programa.filePath(QStringLiteral("NFe/Schemas"))));
    // The DANFE: preview, no invoice field, no logo until the file is there.
    EXPECT_TRUE(danfe.MostraPreview);
    EXPECT_FALSE(danfe.ExibeCampoFatura);
    EXPECT_TRUE(danfe.Logo.isEmpty());
    ASSERT_TRUE(QDir().mkpath(programa.filePath(QStringLiteral("Imagens"))));
    // An empty file is enough, since the configuration looks for the logo's presence and passes on
    // its path. The second call on the same component shows that a logo added later is picked up
    // without building a new one.
    QFile logo(programa.filePath(QStringLiteral("Imagens/logodanfe.png")));
    ASSERT_TRUE(logo.open(QIODevice::WriteOnly));
    logo.close();
    ASSERT_TRUE(ConfiguraVOZaNFE(nfe, config).ok);
    EXPECT_EQ(danfe.Logo, logo.fileName());
}

TEST_F(ConfiguraNFe, TemposEEscolhasDeBiblioteca)
{
    const QString erro = QStringLiteral("Erro ao carregar parâmetros da NFE! Verifique as configurações! Detalhes do erro:\r\n");
    const struct {
        const char* descricao;
        // Writes the case's settings; keys it leaves out keep their defaults.
        std::function<void(ConfiguraNFe&)> preparar;
        bool ok;
        const char* detalhe;  // the start of the error text after the heading
        // Left null in the refused cases. The loop calls it just when ok is true, because calling
        // an empty std::function throws.
        std::function<void(TConfiguracoesNFe&, const TConfiguracaoNFeSaida&)> conferir;
    } casos[] = {
        {"time-out in seconds", [](ConfiguraNFe& t) { t.texto("EDNFCETIMEOUT", QStringLiteral("30")); }, true, nullptr,
         [](TConfiguracoesNFe& c, const TConfiguracaoNFeSaida&) {
             // The setting is in seconds: 30 becomes 30000 ms. The interval has no key in this
             // case and keeps its default.
             EXPECT_EQ(c.WebServices().TimeOut(), 30000);
             EXPECT_EQ(c.WebServices().IntervaloTentativas(), 1000u);
         }},
        {"no attempts", [](ConfiguraNFe& t) { t.texto("EDNFCETENTATIVAS", QStringLiteral("0")); }, true, nullptr,
         [](TConfiguracoesNFe& c, const TConfiguracaoNFeSaida&) { EXPECT_EQ(c.WebServices().Tentativas(), 5); }},
        {"waits in milliseconds and production chosen",
         [](ConfiguraNFe& t) {
             // The units differ by key: EDNFCEAGUARDAR is already in milliseconds, so " 2500 "
             // stays 2500 once its blanks are ignored, while EDNFCEINTERVALO is in seconds, so 3
             // becomes 3000.
             t.texto("EDNFCEAGUARDAR", QStringLiteral(" 2500 "));
             t.texto("EDNFCEINTERVALO", QStringLiteral("3"));
             t.numero("RGNFCETIPOAMB", 0);
         },
         true, nullptr,
         [](TConfiguracoesNFe& c, const TConfiguracaoNFeSaida& r) {
             EXPECT_EQ(c.WebServices().AguardarConsultaRet, 2500u);
             EXPECT_EQ(c.WebServices().IntervaloTentativas(), 3000u);
             EXPECT_EQ(c.WebServices().Ambiente(), taProducao);
             EXPECT_EQ(r.iAmbiente, 0);
         }},
        {"a time that is no number", [](ConfiguraNFe& t) { t.texto("EDNFCETIMEOUT", QStringLiteral("20s")); }, false,
         "\"20s\"", nullptr},
        {"xmlsec", [](ConfiguraNFe& t) { t.numero("CBNFCEXMLSIGNLIB", xsXmlSec); }, false, "Suporte a \"xsXmlSec\"", nullptr},
        {"signing library outside its enumeration", [](ConfiguraNFe& t) { t.numero("CBNFCEXMLSIGNLIB", 9); }, false,
         "Valor 9 inválido para CBNFCEXMLSIGNLIB", nullptr},
        {"crypto library outside its enumeration", [](ConfiguraNFe& t) { t.numero("CBNFCECRYPTLIB", -1); }, false,
         "Valor -1 inválido para CBNFCECRYPTLIB", nullptr},
        {"environment outside 0 and 1", [](ConfiguraNFe& t) { t.numero("RGNFCETIPOAMB", 2); }, false, "Ambiente inválido",
         nullptr},
        // The COM choices configure; they refuse when the component signs.
        {"COM crypto library", [](ConfiguraNFe& t) { t.numero("CBNFCECRYPTLIB", cryCapicom); }, true, nullptr,
         [](TConfiguracoesNFe& c, const TConfiguracaoNFeSaida&) { EXPECT_EQ(c.Geral().SSLCryptLib(), cryCapicom); }},
        {"COM signing library", [](ConfiguraNFe& t) { t.numero("CBNFCEXMLSIGNLIB", xsMsXml); }, true, nullptr,
         [](TConfiguracoesNFe& c, const TConfiguracaoNFeSaida&) { EXPECT_EQ(c.Geral().SSLXmlSignLib(), xsMsXml); }},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.descricao);
        // Removing the file first keeps one case's keys from leaking into the next; the component
        // is also new in each round.
        QFile::remove(config);
        c.preparar(*this);
        // The responder has to exist, and be told to expect a message, before the configuration
        // runs and shows it.
        testsupport::RespondedorTeste r;
        if (!c.ok)
            r.esperar();
        TVOZaNFe nfe;
        const TConfiguracaoNFeSaida res = ConfiguraVOZaNFE(nfe, config);
        EXPECT_EQ(res.ok, c.ok);
        if (c.ok) {
            c.conferir(nfe.Configuracoes(), res);
            continue;
        }
        // An ASSERT, because first() on an empty list below would be invalid.
        ASSERT_EQ(r.mensagens().size(), 1);
        EXPECT_EQ(r.mensagens().first().legenda, QStringLiteral("Atenção"));
        EXPECT_EQ(r.mensagens().first().icone, plat::Icone::Aviso);
        // Just the start is compared: the fixed heading followed by the case's detail. Text after
        // the detail may change without breaking the test.
        EXPECT_TRUE(r.mensagens().first().texto.startsWith(erro + QString::fromUtf8(c.detalhe)))
            << r.mensagens().first().texto.toStdString();
    }
}

// The expiry of the configured certificate, with the clock set from it: ten days warn, eleven do not,
// a day after it the expiry message; a PFX and the same certificate by its serial from the store.
TEST_F(ConfiguraNFe, AvisosDeValidadeDoCertificado)
{
    const TCertificado& cert = Certificado();
    // The expiry is read from the PFX itself, so the cases follow whatever date the generated
    // certificate got. Library, file and password must be set before the date is asked for.
    TDFeSSL ssl;
    ssl.SetSSLCryptLib(cryOpenSSL);
    ssl.SetArquivoPFX(cert.pfx);
    ssl.SetSenha(kSenha.toUtf8());
    const QDateTime vencimento = ssl.CertDataVenc();
    ASSERT_TRUE(vencimento.isValid());

    // The machine store of the user: a folder of PFX files opened with the same password.
    QTemporaryDir casa;
    // HOME is kept to be restored at the end. It must be redirected before the store path is
    // built, since on Unix the configuration location is derived from it unless XDG_CONFIG_HOME is
    // set.
    const QByteArray homeAnterior = qgetenv("HOME");
    qputenv("HOME", casa.path().toUtf8());
    const QString store = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
                          + QStringLiteral("/kestrunova/certificados/My");
    ASSERT_TRUE(QDir().mkpath(store));
    ASSERT_TRUE(QFile::copy(cert.pfx, store + QStringLiteral("/empresa.pfx")));

    const struct {
        const char* descricao;
        bool porSerie;
    } modos[] = {{"PFX file", false}, {"serial from the store", true}};
    const struct {
        // Positive values put the clock before the expiry and negative ones after it.
        qint64 dias;  // from the clock to the expiry
        // Null means that no message may appear.
        const char* aviso;
    } casos[] = {{10, "O certificado expira em 10 dia(s)!"}, {11, nullptr}, {-1, "O certificado da empresa expirou!"}};
    for (const auto& m : modos) {
        QFile::remove(config);
        // Both modes need the password, and it is written again because the settings file was just
        // removed.
        GravarConfigSegredo(QStringLiteral("EDNFCESENHACERTIFICADO"), kSenha, config);
        if (m.porSerie) {
            texto("EDNFCENUMSERIECERTIFICADO", cert.serie);
            // The search by serial needs this crypto choice; with the default library the serial
            // is not looked up, as the last block shows.
            numero("CBNFCECRYPTLIB", cryWinCrypt);
        } else {
            texto("EDNFCECAMINHOCERTIFICADO", cert.pfx);
        }
        for (const auto& c : casos) {
            SCOPED_TRACE(std::string(m.descricao) + " " + std::to_string(c.dias));
            // For 10 the clock stands ten days before the expiry and the message says 10 days; for
            // -1 it stands one day after and the expired message comes instead.
            plat::RelogioManual relogio(vencimento.addDays(-c.dias));
            plat::DefinirRelogio(&relogio);
            testsupport::RespondedorTeste r;
            if (c.aviso)
                r.esperar();
            TVOZaNFe nfe;
            // The result is true even for an expired certificate: the expiry is a warning and does
            // not stop the configuration.
            EXPECT_TRUE(ConfiguraVOZaNFE(nfe, config).ok);
            // The seam holds a pointer to a local object, so it must be cleared before this round
            // ends and relogio is destroyed.
            plat::DefinirRelogio(nullptr);
            if (c.aviso) {
                ASSERT_EQ(r.mensagens().size(), 1);
                EXPECT_EQ(r.mensagens().first().texto, QString::fromUtf8(c.aviso));
                EXPECT_EQ(r.mensagens().first().icone, plat::Icone::Aviso);
            } else {
                EXPECT_TRUE(r.mensagens().isEmpty());
            }
        }
    }
    // The OpenSSL back-end takes no serial: that is left to the signing, and the result stays true.
    QFile::remove(config);
    // No crypto library is written, so the default OpenSSL applies, and no password or PFX path is
    // set either.
    texto("EDNFCENUMSERIECERTIFICADO", cert.serie);
    testsupport::RespondedorTeste r;
    TVOZaNFe nfe;
    EXPECT_TRUE(ConfiguraVOZaNFE(nfe, config).ok);
    EXPECT_TRUE(r.mensagens().isEmpty());
    qputenv("HOME", homeAnterior);
}

}  // namespace
