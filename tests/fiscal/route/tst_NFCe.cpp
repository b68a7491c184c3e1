// The NFC-e component's set-up from the terminal's settings: the defaults of a fresh settings file,
// the folders, the waits, the contingency reason, the copies, the Integrador of Ceará, and each key.
#include <CaminhosTeste.h>
#include <IntegradorAplicacao.h>
#include <NFCe.h>

#include <ConfigArquivo.h>
#include <Projeto.h>

#include <Abortar.h>
#include <PastaPrograma.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

namespace {

// Checks how building a TNFCe turns the terminal's settings file into a configured component. Each
// test works in a temporary program folder whose settings file starts with only its version row,
// writes the keys it needs through the small helpers, and then builds a component. The settings
// take effect at construction, so a key must be saved before the object is created, and a change
// is checked on a new object. Projeto, the program folder and the Integrador are shared by the
// whole process, which is why the fixture resets the first two around each test.
class ConfiguracaoNFCe : public ::testing::Test {
public:
    void SetUp() override
    {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so nothing runs without a
        // folder of its own.
        ASSERT_TRUE(pasta.isValid());
        plat::DefinirPastaPrograma(pasta.path());
        ZerarProjeto();
        // A settings file that holds only its version row.
        TArquivoConfig::CriarPrincipal(config(), QStringLiteral("1.0.0.1"));
    }
    // Clears the program folder while the temporary one still exists; pasta is removed only later,
    // when the fixture is destroyed.
    void TearDown() override { plat::DefinirPastaPrograma(QString()); }

    // Derived from pasta, not from the program folder, so the path stays the same between TearDown
    // and a second SetUp.
    QString config() const { return pasta.filePath(QStringLiteral("CONF/CONFIGURACAO.XML")); }
    void texto(const char* chave, const QString& valor) { GravarConfigTexto(QString::fromLatin1(chave), valor, config()); }
    void inteiro(const char* chave, int valor) { GravarConfigInteiro(QString::fromLatin1(chave), valor, config()); }
    void logico(const char* chave, bool valor) { GravarConfigLogico(QString::fromLatin1(chave), valor, config()); }

    // Builds a component only to see whether it can be built. Gives the message of the plat::Erro,
    // or an empty text when construction succeeds; another kind of exception goes through to the
    // test.
    QString erro()
    {
        try {
            TNFCe n;
        } catch (const plat::Erro& e) {
            return e.mensagem();
        }
        return QString();
    }

    // Lives as long as the fixture, so calling SetUp again within a test reuses the same folder
    // along with whatever directories earlier components made in it.
    QTemporaryDir pasta;
};

}  // namespace

TEST_F(ConfiguracaoNFCe, ArquivoSemChavesDaNFCe)
{
    // Set before the component is built, because its receipt must show these two values as Site
    // and Sistema.
    Projeto.sSiteDevSistema = QStringLiteral("www.exemplo.com.br");
    Projeto.sInfoDevSistema1 = QStringLiteral("Kestrunova 1.0");
    TNFCe n;
    // Building the component is what makes these directories; nothing in the test creates them.
    for (const char* p : {"NFCe/NFCeVenda", "NFCe/NFCeInutilizacao", "NFCe/NFCeEvento", "NFCe/NFCeLogs", "NFCe/NFCeCancelamento",
                          "NFCe/NFCeContingencia"})
        EXPECT_TRUE(QFileInfo(pasta.filePath(QString::fromLatin1(p))).isDir()) << p;
    // The schemas folder is only pointed at by PathSchemas and is not created.
    EXPECT_FALSE(QFileInfo::exists(pasta.filePath(QStringLiteral("NFCe/Schemas"))));
    TConfiguracoesNFe& c = n.Configuracoes();
    // A terminal that never chose sends to homologation.
    EXPECT_EQ(n.iAmbiente, 1);
    EXPECT_EQ(c.WebServices().Ambiente(), taHomologacao);
    EXPECT_EQ(n.numero_vias_impressao, 1);
    EXPECT_EQ(n.justificativa_contingencia, QStringLiteral("Problemas com a conexão de internet"));
    EXPECT_EQ(c.WebServices().AguardarConsultaRet, 1000u);
    EXPECT_EQ(c.WebServices().Tentativas(), 5);
    EXPECT_EQ(c.WebServices().IntervaloTentativas(), 1000u);
    // The time-out has its own default of 20 seconds, while the other two waits default to 1
    // second.
    EXPECT_EQ(c.WebServices().TimeOut(), 20000);
    // The signing library defaults to the one the signing base has.
    EXPECT_EQ(c.Geral().SSLXmlSignLib(), xsLibXml2);
    EXPECT_EQ(c.Geral().SSLCryptLib(), cryOpenSSL);
    EXPECT_EQ(c.Geral().SSLHttpLib(), httpOpenSSL);
    EXPECT_EQ(c.Geral().ModeloDF(), moNFCe);
    EXPECT_EQ(c.Geral().VersaoQRCode, veqr200);
    // The layout the authorities take, not the first of the list.
    EXPECT_EQ(c.Geral().VersaoDF(), ve400);
    EXPECT_EQ(c.Geral().FormaEmissao(), teNormal);
    EXPECT_EQ(n.Integrador, nullptr);
    // The folders of the table, each document filed by its emission month.
    const QString base = QDir(pasta.path()).filePath(QStringLiteral("NFCe/"));
    EXPECT_EQ(c.Arquivos().PathSchemas(), base + QStringLiteral("Schemas/"));
    EXPECT_EQ(c.Arquivos().PathSalvar(), base + QStringLiteral("NFCeLogs/"));
    // The last second of January must still be filed under 202401, so the month comes from the
    // date passed in and not from the day the test runs.
    EXPECT_EQ(c.Arquivos().GetPathNFe(QDateTime(QDate(2024, 1, 31), QTime(23, 59, 59))).toStdString(),
              (base + QStringLiteral("NFCeVenda/202401")).toStdString());
    EXPECT_EQ(n.path_cancelamento, base + QStringLiteral("NFCeCancelamento/"));
    EXPECT_EQ(n.path_contingencia, base + QStringLiteral("NFCeContingencia/"));
    EXPECT_TRUE(c.Arquivos().Salvar);
    EXPECT_TRUE(c.Arquivos().SalvarEvento);
    EXPECT_TRUE(c.Arquivos().EmissaoPathNFe);
    EXPECT_FALSE(c.Arquivos().SepararPorCNPJ);
    EXPECT_FALSE(c.Arquivos().SepararPorModelo);
    // The receipt, linked and owned.
    EXPECT_EQ(n.DANFE(), &n.Recibo());
    // The NFC-e's own receipt (the document's tpImp 4), not "no printout".
    EXPECT_EQ(n.Recibo().TipoDANFE, tiNFCe);
    EXPECT_FALSE(n.Recibo().MostraPreview);
    EXPECT_EQ(n.Recibo().Site, QStringLiteral("www.exemplo.com.br"));
    EXPECT_EQ(n.Recibo().Sistema, QStringLiteral("Kestrunova 1.0"));
}

// The waits are milliseconds from 1000 on, seconds below; blank takes the default.
TEST_F(ConfiguracaoNFCe, Esperas)
{
    // The text saved in the file and the wait in milliseconds it must give.
    struct Caso {
        const char* valor;
        unsigned aguardar;
    };
    // The values sit on both sides of the limit: 999 is still seconds and becomes 999000, while
    // 1000 is already milliseconds and stays as it is.
    for (const Caso& c : {Caso{"3", 3000}, Caso{"2500", 2500}, Caso{"999", 999000}, Caso{"1000", 1000}, Caso{"  ", 1000}}) {
        texto("EDNFCEAGUARDAR", QString::fromLatin1(c.valor));
        texto("EDNFCEINTERVALO", QString::fromLatin1(c.valor));
        texto("EDNFCETIMEOUT", QString::fromLatin1(c.valor));
        TNFCe n;
        EXPECT_EQ(n.Configuracoes().WebServices().AguardarConsultaRet, c.aguardar) << c.valor;
        EXPECT_EQ(n.Configuracoes().WebServices().IntervaloTentativas(), c.aguardar) << c.valor;
        // The blank case is handled apart because only the time-out falls back to 20000; for the
        // other values the three keys follow the same rule.
        EXPECT_EQ(n.Configuracoes().WebServices().TimeOut(), QByteArray(c.valor).trimmed().isEmpty() ? 20000 : int(c.aguardar))
            << c.valor;
    }
    texto("EDNFCETENTATIVAS", QStringLiteral("8"));
    EXPECT_EQ(TNFCe().Configuracoes().WebServices().Tentativas(), 8);
    // Anything but digits stops the set-up.
    for (const char* chave : {"EDNFCEAGUARDAR", "EDNFCETENTATIVAS", "EDNFCEINTERVALO"}) {
        // The file is made anew for each key, otherwise the "1s" left in the previous key would
        // stop the set-up first and the message would name the wrong one.
        QFile::remove(config());
        TArquivoConfig::CriarPrincipal(config(), QStringLiteral("1.0.0.1"));
        texto(chave, QStringLiteral("1s"));
        EXPECT_EQ(erro().toStdString(), QStringLiteral("\"1s\" não é um número válido em %1.").arg(QString::fromLatin1(chave)).toStdString());
    }
}

TEST_F(ConfiguracaoNFCe, JustificativaEVias)
{
    // Fifteen characters is the shortest reason accepted. With fourteen, below, the saved text is
    // dropped for the default one and no error is raised.
    texto("EDNFCEJUSTIFICATIVACONTINGENCIA", QStringLiteral("123456789012345"));
    EXPECT_EQ(TNFCe().justificativa_contingencia, QStringLiteral("123456789012345"));
    texto("EDNFCEJUSTIFICATIVACONTINGENCIA", QStringLiteral("12345678901234"));
    EXPECT_EQ(TNFCe().justificativa_contingencia, QStringLiteral("Problemas com a conexão de internet"));
    // Zero and negative counts are raised to one copy.
    for (int vias : {0, -3})  {
        inteiro("EDNFCENUMEROVIAS", vias);
        EXPECT_EQ(TNFCe().numero_vias_impressao, 1) << vias;
    }
    inteiro("EDNFCENUMEROVIAS", 3);
    EXPECT_EQ(TNFCe().numero_vias_impressao, 3);
}

// Ceará's documents go through the run's one Integrador, whose folders are settings under the program
// folder; no other state links it.
TEST_F(ConfiguracaoNFCe, IntegradorDoCeara)
{
    texto("CBNFCEUF", QStringLiteral("RS"));
    EXPECT_EQ(TNFCe().Integrador, nullptr);
    texto("CBNFCEUF", QStringLiteral("CE"));
    {
        // The component lives only in this block, so the check after it looks at the Integrador
        // once nothing is linked to it.
        TNFCe n;
        EXPECT_EQ(n.Integrador, IntegradorAplicacao().Integrador());
        EXPECT_NE(n.Integrador, nullptr);
        // With no folder saved, the defaults are taken relative to the program folder and end in a
        // slash.
        EXPECT_EQ(IntegradorAplicacao().PastaInput, QDir(pasta.path()).filePath(QStringLiteral("Integrador/Input/")));
        EXPECT_EQ(IntegradorAplicacao().PastaOutput, QDir(pasta.path()).filePath(QStringLiteral("Integrador/Output/")));
        EXPECT_EQ(IntegradorAplicacao().TimeOutSegundos, 30);
    }
    // It outlives every component linked to it.
    EXPECT_NE(IntegradorAplicacao().Integrador(), nullptr);
    // An absolute folder is kept where it is and only gains the final slash. The relative one on
    // the next line goes under the program folder, with its backslash turned into a slash.
    texto("EDMFEINPUT", QStringLiteral("/srv/integrador/entrada"));
    texto("EDMFEOUTPUT", QStringLiteral("MFe\\Saida"));
    // Building another component is what moves the shared Integrador to the folders just saved.
    TNFCe n;
    EXPECT_EQ(IntegradorAplicacao().PastaInput, QStringLiteral("/srv/integrador/entrada/"));
    EXPECT_EQ(IntegradorAplicacao().PastaOutput, QDir(pasta.path()).filePath(QStringLiteral("MFe/Saida/")));
}

// Each key reaches its setting.
TEST_F(ConfiguracaoNFCe, ChavesDasConfiguracoes)
{
    // A key, the way to save it, and a check that must be false before it is saved and true
    // afterwards.
    struct Caso {
        const char* chave;
        std::function<void(ConfiguracaoNFCe&)> gravar;
        std::function<bool(TNFCe&)> confere;
    };
    // These three make the saving step for a text, a number or a switch. They capture the pointers
    // by value, which is enough because the rows pass string literals.
    auto T = [](const char* k, const char* v) { return [k, v](ConfiguracaoNFCe& t) { t.texto(k, QString::fromUtf8(v)); }; };
    auto I = [](const char* k, int v) { return [k, v](ConfiguracaoNFCe& t) { t.inteiro(k, v); }; };
    auto L = [](const char* k) { return [k](ConfiguracaoNFCe& t) { t.logico(k, true); }; };
    // Some rows check a conversion and not just a copy: the token id "12" is padded to "000012",
    // the layout is chosen by its position in a list, so 2 gives ve310, and environment 0 must
    // change both iAmbiente and the web service setting. The switches are all saved as true
    // because their default is false.
    const QList<Caso> casos = {
        {"CBNFCETIPODANFE", I("CBNFCETIPODANFE", 5), [](TNFCe& n) { return n.Recibo().TipoDANFE == tiMsgEletronica; }},
        {"CAMIMPCAIXA", T("CAMIMPCAIXA", "caixa-1"), [](TNFCe& n) { return n.Recibo().Impressora == QLatin1String("caixa-1"); }},
        {"EDNFCECAMINHOCERTIFICADO", T("EDNFCECAMINHOCERTIFICADO", "/tmp/empresa.pfx"),
         [](TNFCe& n) { return n.Configuracoes().Certificados().ArquivoPFX() == QLatin1String("/tmp/empresa.pfx"); }},
        {"EDNFCESENHACERTIFICADO", T("EDNFCESENHACERTIFICADO", "s3nh@"),
         [](TNFCe& n) { return n.Configuracoes().Certificados().Senha() == QByteArrayLiteral("s3nh@"); }},
        {"EDNFCENUMSERIECERTIFICADO", T("EDNFCENUMSERIECERTIFICADO", "0A1B"),
         [](TNFCe& n) { return n.Configuracoes().Certificados().NumeroSerie() == QLatin1String("0A1B"); }},
        {"CBNFCEUF", T("CBNFCEUF", "RS"), [](TNFCe& n) { return n.Configuracoes().WebServices().UF() == QLatin1String("RS"); }},
        {"CKNFCEEXIBIRERROSCHEMA", L("CKNFCEEXIBIRERROSCHEMA"), [](TNFCe& n) { return n.Configuracoes().Geral().ExibirErroSchema; }},
        {"CKNFCERETIRARACENTOS", L("CKNFCERETIRARACENTOS"), [](TNFCe& n) { return n.Configuracoes().Geral().RetirarAcentos; }},
        {"EDNFCEFORMATOALERTA", T("EDNFCEFORMATOALERTA", "%MSG% em %TAG%"),
         [](TNFCe& n) { return n.Configuracoes().Geral().FormatoAlerta() == QLatin1String("%MSG% em %TAG%"); }},
        {"CBNFCEVERSAODF", I("CBNFCEVERSAODF", 2), [](TNFCe& n) { return n.Configuracoes().Geral().VersaoDF() == ve310; }},
        {"EDNFCEIDTOKEN", T("EDNFCEIDTOKEN", "12"), [](TNFCe& n) { return n.Configuracoes().Geral().IdCSC() == QLatin1String("000012"); }},
        {"EDNFCETOKEN", T("EDNFCETOKEN", "CSC-1"), [](TNFCe& n) { return n.Configuracoes().Geral().CSC() == QLatin1String("CSC-1"); }},
        {"CKNFCESALVAR", L("CKNFCESALVAR"), [](TNFCe& n) { return n.Configuracoes().Geral().Salvar; }},
        {"CBNFCEHTTPLIB", I("CBNFCEHTTPLIB", 4), [](TNFCe& n) { return n.Configuracoes().Geral().SSLHttpLib() == httpIndy; }},
        {"RGNFCETIPOAMB", I("RGNFCETIPOAMB", 0),
         [](TNFCe& n) { return n.iAmbiente == 0 && n.Configuracoes().WebServices().Ambiente() == taProducao; }},
        {"CKNCFEVISUALIZAR", L("CKNCFEVISUALIZAR"), [](TNFCe& n) { return n.Configuracoes().WebServices().Visualizar; }},
        {"CKNCFESALVARSOAP", L("CKNCFESALVARSOAP"), [](TNFCe& n) { return n.Configuracoes().WebServices().Salvar; }},
        {"CKNCFEAJUSTARAUT", L("CKNCFEAJUSTARAUT"),
         [](TNFCe& n) { return n.Configuracoes().WebServices().AjustaAguardaConsultaRet; }},
        {"EDNFCEPROXYHOST", T("EDNFCEPROXYHOST", "proxy.local"),
         [](TNFCe& n) { return n.Configuracoes().WebServices().ProxyHost() == QLatin1String("proxy.local"); }},
        {"EDNFCEPROXYPORTA", T("EDNFCEPROXYPORTA", "3128"),
         [](TNFCe& n) { return n.Configuracoes().WebServices().ProxyPort() == QLatin1String("3128"); }},
        {"EDNFCEPROXYUSER", T("EDNFCEPROXYUSER", "loja"),
         [](TNFCe& n) { return n.Configuracoes().WebServices().ProxyUser() == QLatin1String("loja"); }},
        {"EDNFCEPROXYSENHA", T("EDNFCEPROXYSENHA", "segredo"),
         [](TNFCe& n) { return n.Configuracoes().WebServices().ProxyPass() == QLatin1String("segredo"); }},
    };
    for (const Caso& c : casos) {
        // Starts over for each row, so that a key saved by one row cannot satisfy or disturb the
        // next. The calls are made by hand because GoogleTest runs them only once per test.
        ConfiguracaoNFCe::TearDown();
        ConfiguracaoNFCe::SetUp();
        {
            TNFCe antes;
            // A setting that already holds by default would prove nothing about its key, so such a
            // row is reported. The component is gone before the key is saved.
            EXPECT_FALSE(c.confere(antes)) << c.chave << " já vale sem a chave";
        }
        c.gravar(*this);
        TNFCe n;
        EXPECT_TRUE(c.confere(n)) << c.chave;
    }
}

// "Selecionar Certificado" keeps the serial of the certificate chosen in the store: the OpenSSL
// library the settings propose then reads it from the store (the serial, set after the file, is what
// is loaded), and signs with it. A certificate given by its file alone, or another library chosen,
// is left as configured.
TEST_F(ConfiguracaoNFCe, CertificadoEscolhidoNoStoreAssina)
{
    // One folder receives the certificates made by the script, the other stands in for the user's
    // home.
    QTemporaryDir feitos;
    QTemporaryDir casa;
    ASSERT_TRUE(feitos.isValid() && casa.isValid());
    QProcess p;
    p.start(QStringLiteral("bash"), {CaminhoTeste("/dados/certificados_seletor.sh"), feitos.path()});
    // Also false when bash cannot be started, in which case the exit code below would mean
    // nothing. Two minutes leave room for slow key generation.
    ASSERT_TRUE(p.waitForFinished(120000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    const QByteArray casaAnterior = qgetenv("HOME");
    // Puts HOME back in its destructor, so it is restored even when one of the ASSERTs below
    // leaves the test early.
    const struct Volta {
        QByteArray casa;
        ~Volta() { qputenv("HOME", casa); }
    } volta{casaAnterior};
    // Has to come before the store's path is asked for, since on Linux that path is worked out
    // from the home folder.
    qputenv("HOME", casa.path().toUtf8());
    const QString store = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
                          + QStringLiteral("/kestrunova/certificados/My");
    // If XDG_CONFIG_HOME is set, the configuration folder does not follow HOME. Stopping here
    // keeps the test from writing into the user's real store.
    ASSERT_TRUE(store.startsWith(casa.path()));
    ASSERT_TRUE(QDir().mkpath(store));
    const QString pfx = feitos.filePath(QStringLiteral("d-empresa.pfx"));
    // The same certificate is now in the store and in a file, so the rows differ only in which
    // settings point to it.
    ASSERT_TRUE(QFile::copy(pfx, store + QStringLiteral("/d-empresa.pfx")));
    // With a serial, the store library is expected whether OpenSSL is merely proposed or was saved
    // as the choice, and also when a file is given too. Without a serial, OpenSSL stays. Capicom,
    // chosen explicitly, is not replaced.
    const struct {
        const char* caso;
        bool arquivo;
        bool serie;
        int biblioteca;  // CBNFCECRYPTLIB, -1 for none saved
        TSSLCryptLib esperada;
    } casos[] = {
        {"só a série, bibliotecas propostas", false, true, -1, cryWinCrypt},
        {"só a série, OpenSSL escolhido", false, true, cryOpenSSL, cryWinCrypt},
        {"série e arquivo", true, true, -1, cryWinCrypt},
        {"só o arquivo", true, false, -1, cryOpenSSL},
        {"série, store escolhido", false, true, cryWinCrypt, cryWinCrypt},
        {"série, Capicom escolhido", false, true, cryCapicom, cryCapicom},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        QFile::remove(config());
        TArquivoConfig::CriarPrincipal(config(), QStringLiteral("1.0.0.1"));
        // Saved in each row, as the password is needed to open the certificate both from the file
        // and from the store.
        texto("EDNFCESENHACERTIFICADO", QStringLiteral("Senha-Seletor-1"));
        if (c.arquivo)
            texto("EDNFCECAMINHOCERTIFICADO", pfx);
        if (c.serie)
            texto("EDNFCENUMSERIECERTIFICADO", QStringLiteral("7A1B2C3D4E5F6071829A"));
        if (c.biblioteca >= 0)
            inteiro("CBNFCECRYPTLIB", c.biblioteca);
        TNFCe n;
        EXPECT_EQ(n.Configuracoes().Geral().SSLCryptLib(), c.esperada);
        // For Capicom only the choice of library is checked; loading is left out.
        if (c.esperada == cryCapicom)
            continue;
        try {
            n.SSL().CarregarCertificado();
            // The library alone does not show that it works: the CNPJ is read from the certificate
            // actually loaded.
            EXPECT_EQ(n.SSL().CertCNPJ(), QStringLiteral("33000167000101"));
        } catch (const std::exception& e) {
            // Caught here so that a row that cannot load its certificate is reported under its
            // name and the remaining rows still run.
            ADD_FAILURE() << e.what();
        }
    }
}

// The three secrets as the settings form writes them (protected) reach the component in clear; a
// clear value of an older file still works, and one protected elsewhere reads as empty.
TEST_F(ConfiguracaoNFCe, SegredosProtegidosChegamEmClaro)
{
    // The component holds the password as bytes, so it is decoded before comparing. The secret
    // used below has accented letters to show that this step loses nothing.
    auto senha = [](TNFCe& n) { return QString::fromLocal8Bit(n.Configuracoes().Certificados().Senha()); };
    auto csc = [](TNFCe& n) { return n.Configuracoes().Geral().CSC(); };
    auto proxy = [](TNFCe& n) { return n.Configuracoes().WebServices().ProxyPass(); };
    const struct {
        const char* chave;
        std::function<QString(TNFCe&)> lido;
    } casos[] = {{"EDNFCESENHACERTIFICADO", senha}, {"EDNFCETOKEN", csc}, {"EDNFCEPROXYSENHA", proxy}};
    for (const auto& c : casos) {
        const QString chave = QString::fromLatin1(c.chave);
        GravarConfigSegredo(chave, QStringLiteral("s3gr3d0 çé"), config());
        // Reads the raw setting: the prefix shows that the file holds the protected form, so the
        // clear text seen next must come from the component's own reading.
        EXPECT_TRUE(LerConfigTexto(chave, config()).startsWith(QLatin1String("KSP1:"))) << c.chave;
        {
            TNFCe n;
            EXPECT_EQ(c.lido(n), QStringLiteral("s3gr3d0 çé")) << c.chave;
        }
        // Without the prefix the value is taken literally, which is how older files keep working.
        texto(c.chave, QStringLiteral("em-claro"));
        {
            TNFCe n;
            EXPECT_EQ(c.lido(n), QStringLiteral("em-claro")) << c.chave;
        }
        // It has the prefix but cannot be opened. The result is an empty secret and not an error,
        // so the component is still built.
        texto(c.chave, QStringLiteral("KSP1:AAAA"));
        {
            TNFCe n;
            EXPECT_EQ(c.lido(n), QString()) << c.chave;
        }
    }
}

TEST_F(ConfiguracaoNFCe, ValoresQueImpedemOComponente)
{
    // Only 0 and 1 are valid. The set-up stops with the key and the value in the message instead
    // of choosing an environment by itself.
    inteiro("RGNFCETIPOAMB", 2);
    EXPECT_EQ(erro(), QStringLiteral("Ambiente da NFC-e inválido (RGNFCETIPOAMB = 2): use 0 (produção) ou 1 (homologação)."));
    // Back to a valid value first, so that the next error can only come from the signing library.
    inteiro("RGNFCETIPOAMB", 0);
    // xmlsec is not built in.
    inteiro("CBNFCEXMLSIGNLIB", 1);
    // Only the library's name is looked for, since the rest of the message is not fixed by this
    // test.
    EXPECT_TRUE(erro().contains(QLatin1String("xsXmlSec"))) << erro().toStdString();
    // An accepted library again. The empty result also shows that no earlier setting is still in
    // the way before the folder is tested.
    inteiro("CBNFCEXMLSIGNLIB", 4);
    EXPECT_EQ(erro(), QString());
    // A file where a folder must be.
    QDir(pasta.filePath(QStringLiteral("NFCe/NFCeLogs"))).removeRecursively();
    // The earlier components already made this directory, hence its removal first. Opening for
    // writing creates an empty file under the same name, which prevents the folder from being made
    // again.
    QFile f(pasta.filePath(QStringLiteral("NFCe/NFCeLogs")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    // The message gives the path with its final slash, the form in which the component keeps its
    // folders.
    EXPECT_EQ(erro().toStdString(),
              QStringLiteral("Diretório \"%1\" não encontrado.").arg(QDir(pasta.path()).filePath(QStringLiteral("NFCe/NFCeLogs/"))).toStdString());
}

// Once the settings file and the folders are older than the file clock's tick, a component takes the
// settings and the folders as the one before it saw them: a setting saved meanwhile is still read by
// the next component, and a folder removed meanwhile is made again before anything is written.
TEST_F(ConfiguracaoNFCe, ConfiguracaoEPastasVistasDeNovoQuandoMudam)
{
    texto("EDNFCEJUSTIFICATIVACONTINGENCIA", QStringLiteral("Sem rede na loja desde cedo"));
    inteiro("EDNFCENUMEROVIAS", 2);
    { TNFCe primeiro; }
    // A little over two seconds, so that the file and the folders count as old enough for the next
    // components to reuse what was already seen.
    std::this_thread::sleep_for(std::chrono::milliseconds(2100));
    // Two rounds, because reusing the settings must give the same values each time and not just
    // the first.
    for (int vez = 0; vez < 2; ++vez) {
        TNFCe n;
        EXPECT_EQ(n.justificativa_contingencia, QStringLiteral("Sem rede na loja desde cedo")) << vez;
        EXPECT_EQ(n.numero_vias_impressao, 2) << vez;
    }
    // Saved after the settings were last taken. The next component must notice the change to the
    // file and not repeat the earlier reason.
    texto("EDNFCEJUSTIFICATIVACONTINGENCIA", QStringLiteral("Queda de energia no bairro"));
    EXPECT_EQ(TNFCe().justificativa_contingencia, QStringLiteral("Queda de energia no bairro"));
    // The key that was not touched must keep its value when the file is read again.
    EXPECT_EQ(TNFCe().numero_vias_impressao, 2);

    const QString contingencia = pasta.filePath(QStringLiteral("NFCe/NFCeContingencia"));
    // Removes a folder that earlier components have already seen. The next one must not trust that
    // and has to make it again.
    ASSERT_TRUE(QDir(contingencia).removeRecursively());
    { TNFCe n; }
    EXPECT_TRUE(QFileInfo(contingencia).isDir());
    // Takes away the parent as well, so the whole tree has to be rebuilt and not just one missing
    // leaf.
    ASSERT_TRUE(QDir(pasta.filePath(QStringLiteral("NFCe"))).removeRecursively());
    { TNFCe n; }
    for (const char* p : {"NFCe/NFCeVenda", "NFCe/NFCeInutilizacao", "NFCe/NFCeEvento", "NFCe/NFCeLogs", "NFCe/NFCeCancelamento",
                          "NFCe/NFCeContingencia"})
        EXPECT_TRUE(QFileInfo(pasta.filePath(QString::fromLatin1(p))).isDir()) << p;
}
