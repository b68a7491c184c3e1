// The certificate back-end on a store folder: where the folder is, what it lists and loads with the
// store's password (an entry too large left out), the PFX imports and their messages, the digest table
// and the selection through an installed window.
#include <CaminhosTeste.h>
#include "CertificadosTeste.h"

#include <PastaPrograma.h>
#include <VOZaDFeException.h>
#include <VOZaDFeSeletorCertificado.h>
#include <VOZaDFeWinCrypt.h>

#include <QBuffer>
#include <QFileInfo>
#include <QStandardPaths>

using namespace certteste;

namespace {

// Takes the expected serial from the openssl tool, independently of the code under test. The tool
// prints "serial=0A1B", and the section after the first "=" gives "0A1B".
QString Serie(const QString& pem)
{
    const Saida s = Executar(QStringLiteral("openssl"),
                             {QStringLiteral("x509"), QStringLiteral("-in"), Arquivo(pem), QStringLiteral("-noout"),
                              QStringLiteral("-serial")});
    return QString::fromLatin1(s.out).trimmed().section(QLatin1Char('='), 1);
}

// A program folder of its own whose machine store "My" holds the entries of dados/store.sh.
class VOZaDFeWinCryptStore : public ::testing::Test {
protected:
    // The program folder is set before anything else, because the machine store's path is built
    // from it. A failed ASSERT here keeps the test body from running on a half-made store.
    void SetUp() override
    {
        ASSERT_TRUE(programa.isValid());
        plat::DefinirPastaPrograma(programa.path());
        const Saida s = Executar(QStringLiteral("bash"), {CaminhoTeste("/dados/store.sh"), Pasta(),
                                                          programa.path() + QStringLiteral("/Certificados/My")});
        ASSERT_EQ(s.rc, 0) << s.err.toStdString();
        ssl.SetSSLCryptLib(cryWinCrypt);
        ssl.SetSSLXmlSignLib(xsLibXml2);
        // The store name is not set: the default "My" already matches the folder the script fills.
        ssl.SetStoreLocation(slLocalMachine);
        ssl.SetSenha(SENHA);
    }
    // The program folder is a process-wide setting, and the temporary one is deleted along with
    // the fixture, so it must not stay in force.
    void TearDown() override { plat::DefinirPastaPrograma(QString()); }

    // Declared before ssl, so the folder is still on disk while the facade is being destroyed.
    QTemporaryDir programa;
    TDFeSSL ssl;
};

// Stands in for the certificate window: the function given to it makes the choice, and the title
// and text received are kept for the test to read afterwards.
class SeletorFalso : public TDFeSeletorCertificado {
public:
    explicit SeletorFalso(std::function<int(const TListaCertificados&)> escolha) : m_escolha(std::move(escolha)) {}
    // The result is an index into lista, and the tests use -1 for a cancelled window.
    int Selecionar(const QString& t, const QString& x, const TListaCertificados& lista) override
    {
        titulo = t;
        texto = x;
        return m_escolha(lista);
    }
    QString titulo, texto;

private:
    std::function<int(const TListaCertificados&)> m_escolha;
};

}  // namespace

TEST(VOZaDFeWinCrypt, PastaDaStorePorLocalECriadaSoParaODono)
{
    QTemporaryDir programa, casa;
    plat::DefinirPastaPrograma(programa.path());
    // The user's configuration folder lies under the home folder (the tests' one, in test mode).
    qputenv("HOME", casa.path().toUtf8());
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    // Stops the test if the configuration folder is not under the temporary home, so that nothing
    // is created in the real user's settings.
    ASSERT_TRUE(config.startsWith(casa.path()));
    TDFeSSL ssl;
    ssl.SetSSLCryptLib(cryWinCrypt);
    // PastaStore is asked of the concrete back-end. The cast to a reference throws if another
    // class is in place, and the reference stays usable because the library is not changed again
    // in this test.
    auto& wc = dynamic_cast<TDFeWinCrypt&>(ssl.SSLCryptClass());
    EXPECT_EQ(ssl.StoreLocation(), slCurrentUser);
    // Asking for the path also creates the folder, as the permission check that follows reads it
    // from disk before anything has been listed.
    const QString usuario = wc.PastaStore();
    EXPECT_EQ(usuario, config + QStringLiteral("/kestrunova/certificados/My"));
    // Both levels are checked, not just the last one. In Qt's permission flags the mask 0x7777
    // covers owner, user, group and others, so the equality also demands that group and others
    // have no access at all.
    for (const QString& p : {usuario, config + QStringLiteral("/kestrunova/certificados")})
        EXPECT_EQ(QFileInfo(p).permissions() & 0x7777, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                                            | QFile::ReadUser | QFile::WriteUser | QFile::ExeUser)
            << p.toStdString();
    // A folder that had nothing lists nothing.
    ssl.LerCertificadosStore();
    EXPECT_EQ(ssl.ListaCertificados().Count(), 0);

    ssl.SetStoreLocation(slLocalMachine);
    ssl.SetStoreName(QStringLiteral("Empresa"));
    // The temporary path is cleaned first, because the back-end returns a normalised path and the
    // texts are compared as they are.
    EXPECT_EQ(wc.PastaStore(), QDir::cleanPath(programa.path()) + QStringLiteral("/Certificados/Empresa"));

    // Memory and smart card have no folder here, so they are refused whatever the name. The number
    // after "Location:" is the numeric value of the location. An empty name is refused like "..",
    // since it would mean the parent folder of all stores and not one store.
    struct {
        TSSLStoreLocation local;
        const char* nome;
        const char* mensagem;
    } recusas[] = {
        {slMemory, "My", "TDFeWinCrypt. Erro ao abrir StoreName: My Location: 0"},
        {slSmartCard, "My", "TDFeWinCrypt. Erro ao abrir StoreName: My Location: 4"},
        // The name never leads out of the store's place.
        {slCurrentUser, "../fora", "TDFeWinCrypt. Erro ao abrir StoreName: ../fora Location: 2"},
        {slLocalMachine, "..", "TDFeWinCrypt. Erro ao abrir StoreName: .. Location: 1"},
        {slLocalMachine, "", "TDFeWinCrypt. Erro ao abrir StoreName:  Location: 1"},
    };
    for (const auto& r : recusas) {
        ssl.SetStoreLocation(r.local);
        ssl.SetStoreName(QString::fromUtf8(r.nome));
        EXPECT_EQ(MensagemErro([&] { ssl.LerCertificadosStore(); }).toStdString(), std::string(r.mensagem));
    }
    // This test does not use the fixture, so it has to reset the program folder by itself.
    plat::DefinirPastaPrograma(QString());
}

TEST_F(VOZaDFeWinCryptStore, ListaAsEntradasQueAbremComASenhaDaStore)
{
    ssl.LerCertificadosStore();
    TListaCertificados& lista = ssl.ListaCertificados();
    // Another password and the PEM file are left out; the file without a key is listed.
    ASSERT_EQ(lista.Count(), 3);
    // The expected expiry is fixed in UTC and converted, so the test holds in any time zone.
    const QDateTime fim = QDateTime(QDate(2035, 12, 31), QTime(23, 59, 59), Qt::UTC).toLocalTime();
    struct {
        const char* pem;
        const char* razao;
        const char* cnpj;
    } esperados[] = {
        {"icp-empresa.pem", "EMPRESA ICP LTDA", "11222333000181"},
        {"icp-pessoa.pem", "FULANO DE TAL", "52998224725"},
        {"empresa.pem", "EMPRESA TESTE LTDA", "11222333000181"},
    };
    // Entries are compared by position, so the order of the list is part of what is checked, and
    // not only its contents.
    for (int i = 0; i < 3; ++i) {
        const TDadosCertificado& d = *lista.GetObject(i);
        EXPECT_EQ(d.NumeroSerie, Serie(QString::fromLatin1(esperados[i].pem)));
        EXPECT_EQ(d.NumeroSerie, d.NumeroSerie.toUpper());
        EXPECT_EQ(d.RazaoSocial, QString::fromUtf8(esperados[i].razao));
        EXPECT_EQ(d.CNPJ, QString::fromLatin1(esperados[i].cnpj));
        EXPECT_EQ(d.DataVenc, fim);
        // Needed besides the comparison above, because two QDateTime values are equal when they
        // mean the same instant, even if one is in UTC and the other in local time.
        EXPECT_EQ(d.DataVenc.timeSpec(), Qt::LocalTime);
        EXPECT_EQ(d.Certificadora, QStringLiteral("AC TESTE"));
    }
    // The serial is the number's bytes, most significant first.
    const Saida s = Executar(QStringLiteral("openssl"), {QStringLiteral("x509"), QStringLiteral("-in"),
                                                          Arquivo(QStringLiteral("empresa.pem")), QStringLiteral("-noout"),
                                                          QStringLiteral("-serial")});
    EXPECT_TRUE(s.out.trimmed().endsWith(lista.GetObject(2)->NumeroSerie.toLatin1()));
    // Another password lists another set.
    ssl.SetSenha("Outra-Senha");
    // Reading again replaces the list: the count below is 1 and not 4. From here on the earlier
    // three entries are gone.
    ssl.LerCertificadosStore();
    ASSERT_EQ(ssl.ListaCertificados().Count(), 1);
    EXPECT_EQ(ssl.ListaCertificados().GetObject(0)->RazaoSocial, QStringLiteral("EMPRESA VENCIDA LTDA"));
}

// An entry over a certificate's size is not read: the store lists and loads its other entries, and
// the refusal, naming the file and the cap, is in the error log for the user who misses it.
TEST_F(VOZaDFeWinCryptStore, EntradaGrandeDemaisFicaDeFora)
{
    const QString grande = programa.path() + QStringLiteral("/Certificados/My/0-grande.pfx");
    QFile f(grande);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // One byte over the cap is the smallest size that has to be refused. Resizing gives the file
    // that length without the test building a buffer for it.
    ASSERT_TRUE(f.resize(TDFeSSL::kTamanhoMaximoPFX + 1));
    f.close();
    ssl.LerCertificadosStore();
    EXPECT_EQ(ssl.ListaCertificados().Count(), 3);
    // Loading by serial also has to get past the large entry, so it is tried as well as listing.
    ssl.SetNumeroSerie(Serie(QStringLiteral("icp-pessoa.pem")));
    ssl.CarregarCertificado();
    EXPECT_EQ(ssl.CertCNPJ(), QStringLiteral("52998224725"));
    // The log lies under the program folder, which here is the fixture's own, so the entry found
    // can only come from this test.
    const QString log = QString::fromUtf8(Ler(programa.path() + QStringLiteral("/Log/erros.log")));
    EXPECT_TRUE(log.contains(QStringLiteral("Repositório de certificados: O arquivo \"%1\" tem mais de 1 MiB.").arg(grande)))
        << log.toStdString();
}

TEST_F(VOZaDFeWinCryptStore, CarregaPeloNumeroDeSerieEDaOsBytesDaEntrada)
{
    const QString serie = Serie(QStringLiteral("icp-pessoa.pem"));
    // Rebuilds the serial as a user might type it, in lower case and in pairs: "0A1B" becomes "0a
    // 1b ", and a leading blank is added below.
    QString digitada;
    for (int i = 0; i < serie.size(); i += 2)
        digitada += serie.mid(i, 2).toLower() + QLatin1Char(' ');
    ssl.SetNumeroSerie(QLatin1Char(' ') + digitada);
    ssl.CarregarCertificado();
    ASSERT_TRUE(ssl.CertificadoLido());
    EXPECT_EQ(ssl.CertNumeroSerie(), serie);
    EXPECT_EQ(ssl.CertCNPJ(), QStringLiteral("52998224725"));
    EXPECT_EQ(ssl.CertTipo(), tpcA1);
    // The facade keeps the normalised serial and not the typed one, which is why it can equal the
    // tool's output.
    EXPECT_EQ(ssl.NumeroSerie(), serie);
    // The back-end hands out the entry's file byte for byte. The name also shows that an
    // upper-case extension is accepted.
    EXPECT_EQ(ssl.SSLCryptClass().CertPFXData(), Ler(programa.path() + QStringLiteral("/Certificados/My/b-pessoa.P12")));
    // This back-end reads files and has no Windows certificate context to offer, so the pointer
    // stays null.
    EXPECT_EQ(ssl.CertContextWinApi(), nullptr);
    // It signs, and the signature checks with the certificate's key.
    const QByteArray dados = QByteArrayLiteral("Cantina da Praça");
    // The last argument turns the digest into a signature made with the certificate's private key.
    // Its 256 bytes are the length of a 2048-bit RSA signature.
    const QByteArray assinatura = ssl.CalcHash(dados, dgstSHA256, outBinary, true);
    EXPECT_EQ(assinatura.size(), 256);
    EXPECT_TRUE(ssl.ValidarHash(dados, dgstSHA256, assinatura, true));
    // Other data gives a plain false. Exceptions are kept for calls that cannot be carried out.
    EXPECT_FALSE(ssl.ValidarHash(QByteArrayLiteral("outro"), dgstSHA256, assinatura, true));

    // A new serial drops the loaded certificate, and since the search then fails, nothing is
    // loaded afterwards.
    ssl.SetNumeroSerie(QStringLiteral("0A1B2C"));
    EXPECT_EQ(MensagemErro([&] { ssl.CarregarCertificado(); }), QStringLiteral("Certificado \"0A1B2C\" não encontrado!"));
    EXPECT_FALSE(ssl.CertificadoLido());
    // This is the entry without a private key. The list shows it, but loading needs the key, so it
    // ends in a different message from a serial that is not there.
    ssl.SetNumeroSerie(Serie(QStringLiteral("empresa.pem")));
    EXPECT_EQ(MensagemErro([&] { ssl.CarregarCertificado(); }),
              QStringLiteral("PFXDataToCertContextWinApi: Falha ao localizar o Certificado com a Chave Privada."));
    // The serial of an entry of another password is not found with this one.
    ssl.SetNumeroSerie(Serie(QStringLiteral("vencido.pem")));
    EXPECT_EQ(MensagemErro([&] { ssl.CarregarCertificado(); }),
              QStringLiteral("Certificado \"%1\" não encontrado!").arg(Serie(QStringLiteral("vencido.pem"))));
}

TEST_F(VOZaDFeWinCryptStore, ImportaPFXComAsMensagensDaImportacao)
{
    struct {
        std::function<void(TDFeSSL&)> configurar;
        QString mensagem;
    } casos[] = {
        {[](TDFeSSL& s) { s.SetDadosPFX(QByteArrayLiteral("não é um PFX")); },
         QStringLiteral("PFXDataToCertContextWinApi: DadosPFX informado não são válidos")},
        {[](TDFeSSL& s) { s.SetDadosPFX(Ler(Arquivo(QStringLiteral("danificado.pfx")))); },
         QStringLiteral("PFXDataToCertContextWinApi: DadosPFX informado não são válidos")},
        {[](TDFeSSL& s) {
             // The file itself is good and only the password is wrong, so this row shows that the
             // two causes get different messages.
             s.SetDadosPFX(Ler(Arquivo(QStringLiteral("empresa.pfx"))));
             s.SetSenha("errada");
         },
         QStringLiteral("PFXDataToCertContextWinApi: Senha informada está errada")},
        {[](TDFeSSL& s) { s.SetArquivoPFX(QStringLiteral("/nao/existe.pfx")); },
         QStringLiteral("Arquivo: /nao/existe.pfx não encontrado")},
        {[](TDFeSSL& s) { s.SetArquivoPFX(QString()); },
         QStringLiteral("DadosPFX, ArquivoPFX ou NumeroSerie não especificados !")},
    };
    // Each row has its own facade with the right password already set; configurar runs after that,
    // so a row can override it.
    for (const auto& c : casos) {
        TDFeSSL outro;
        outro.SetSSLCryptLib(cryWinCrypt);
        outro.SetSenha(SENHA);
        c.configurar(outro);
        EXPECT_EQ(MensagemErro([&] { outro.CarregarCertificado(); }), c.mensagem);
        EXPECT_FALSE(outro.CertificadoLido());
    }
    // A file is read whole and handed to the facade as bytes; the legacy encryption opens too.
    for (const char* nome : {"empresa.pfx", "empresa-legacy.pfx"}) {
        ssl.SetArquivoPFX(Arquivo(QString::fromLatin1(nome)));
        ssl.CarregarCertificado();
        EXPECT_EQ(ssl.CertRazaoSocial(), QStringLiteral("EMPRESA TESTE LTDA"));
        // Loading from a file moves the source: the name is emptied and the bytes take its place,
        // so the two checks after this one compare against DadosPFX.
        EXPECT_TRUE(ssl.ArquivoPFX().isEmpty());
        EXPECT_EQ(ssl.DadosPFX(), Ler(Arquivo(QString::fromLatin1(nome))));
        EXPECT_EQ(ssl.SSLCryptClass().CertPFXData(), ssl.DadosPFX());
    }
    // A public certificate is read but not loaded.
    const QString der = ssl.DadosCertificado().DERBase64;
    EXPECT_TRUE(ssl.CarregarCertificadoPublico(der));
    // The data of the public certificate can be read, yet CertificadoLido is false, because
    // without a private key it does not count as loaded.
    EXPECT_FALSE(ssl.CertificadoLido());
    EXPECT_EQ(ssl.DadosCertificado().RazaoSocial, QStringLiteral("EMPRESA TESTE LTDA"));
}

TEST_F(VOZaDFeWinCryptStore, DigestsDaTabelaDaStore)
{
    const QByteArray dados = QByteArrayLiteral("abc");
    // Refused by the back-end's own table, with a message that names the class. MD2 below gets
    // past the table and fails later, hence its other text.
    EXPECT_EQ(MensagemErro([&] { ssl.CalcHash(dados, dgstRMD160); }), QStringLiteral("Digest dgstRMD160 não suportado em TDFeWinCrypt"));
    EXPECT_EQ(MensagemErro([&] { ssl.ValidarHash(dados, dgstRMD160, QByteArrayLiteral("x")); }),
              QStringLiteral("Digest dgstRMD160 não suportado em TDFeWinCrypt"));
    // libcrypto has no MD2.
    EXPECT_EQ(MensagemErro([&] { ssl.CalcHash(dados, dgstMD2); }),
              QStringLiteral("O Provedor de Criptografia não suporta o algoritmo: dgstMD2"));
    // dgstSHA is SHA-1 here: the value is the well-known SHA-1 digest of "abc".
    EXPECT_EQ(ssl.CalcHash(dados, dgstSHA), QByteArrayLiteral("A9993E364706816ABA3E25717850C26C9CD0D89D"));
    EXPECT_EQ(ssl.CalcHash(dados, dgstMD5), QByteArrayLiteral("900150983CD24FB0D6963F7D28E17F72"));
    EXPECT_EQ(ssl.CalcHash(dados, dgstMD4), QByteArrayLiteral("A448017AAF21D8525FC10AE87AA6729D"));
    // Asked for in binary because ValidarHash compares raw bytes, while the default output is
    // hexadecimal text.
    const QByteArray sha256 = ssl.CalcHash(dados, dgstSHA256, outBinary);
    EXPECT_TRUE(ssl.ValidarHash(dados, dgstSHA256, sha256));
    // The digest itself, not a value that holds it.
    EXPECT_FALSE(ssl.ValidarHash(dados, dgstSHA256, QByteArrayLiteral("x") + sha256));
}

TEST_F(VOZaDFeWinCryptStore, SelecaoPelaJanelaInstalada)
{
    const QString serie = Serie(QStringLiteral("icp-empresa.pem"));
    // Held by a shared pointer so that the test can still read the title and text after the window
    // has been used. The count is checked inside the callback, at the moment the list is offered.
    auto escolhe = std::make_shared<SeletorFalso>([](const TListaCertificados& lista) {
        EXPECT_EQ(lista.Count(), 3);
        return 0;
    });
    TDFeSeletorCertificado::Instalar(escolhe);
    // Index 0 is the first entry of the list, so the serial returned has to be that of
    // icp-empresa.pem.
    EXPECT_EQ(ssl.SelecionarCertificado(), serie);
    EXPECT_EQ(escolhe->titulo, QStringLiteral("Selecione um Certificado"));
    EXPECT_EQ(escolhe->texto, QStringLiteral("Selecione o Certificado que deseja utilizar:"));
    EXPECT_TRUE(ssl.CertificadoLido());
    EXPECT_EQ(ssl.NumeroSerie(), serie);
    EXPECT_EQ(ssl.CertRazaoSocial(), QStringLiteral("EMPRESA ICP LTDA"));

    // Cancelling returns an empty serial and also leaves no certificate loaded, even though the
    // previous choice had loaded one.
    TDFeSeletorCertificado::Instalar(std::make_shared<SeletorFalso>([](const TListaCertificados&) { return -1; }));
    EXPECT_EQ(ssl.SelecionarCertificado(), QString());
    EXPECT_FALSE(ssl.CertificadoLido());
    // Removes the window, which is shared by the whole process, and so also cleans up for other
    // tests. Without one, the selection returns an empty text and raises no error.
    TDFeSeletorCertificado::Instalar(nullptr);
    EXPECT_EQ(ssl.SelecionarCertificado(), QString());
}
