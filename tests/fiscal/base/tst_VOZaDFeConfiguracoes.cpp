// The component configuration: INI round trip without secrets in the clear, older scrambled and
// plain secrets, ordinals out of range, the back-end presets, the setters' rules and the folders.
#include <VOZaDFe.h>
#include <VOZaDFeConfiguracoes.h>
#include <VOZaDFeException.h>
#include <vovIni.h>

#include <PastaPrograma.h>
#include <Segredos.h>

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A family with an INI section of its own, as the NF-e configuration is.
class TConfiguracoesTeste : public TConfiguracoes {
public:
    // The name set here becomes the section for the values of this family, such as FormaEmissao
    // and Ambiente, while the shared ones, such as the certificate and the libraries, stay in
    // [DFe].
    explicit TConfiguracoesTeste(TVOZaDFe* dono) : TConfiguracoes(dono) { m_sessaoIni = QStringLiteral("Teste"); }
};

// The smallest component with a model name and a configuration class of its own. The name also
// serves as the folder part when GetPath receives no description.
class TDFeTeste : public TVOZaDFe {
public:
    QString GetNomeModeloDFe() const override { return QStringLiteral("NFe"); }

protected:
    // The base calls this to build its configuration. A virtual call from the base constructor
    // would not reach this override, so the object has to be created later than that.
    std::unique_ptr<TConfiguracoes> CriarConfiguracoes() override { return std::make_unique<TConfiguracoesTeste>(this); }
};

// Points both the key file and the program folder into a temporary folder. Both are settings of
// the whole process, so each test has to put them back.
class Configuracoes : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_pasta.isValid());
        m_chaveAnterior = qgetenv("KESTRUNOVA_KEY_FILE");
        // Secrets written by a test are protected with a key from this file, so the real key of
        // the machine is neither used nor created.
        qputenv("KESTRUNOVA_KEY_FILE", QFile::encodeName(m_pasta.filePath(QStringLiteral("machine.key"))));
        plat::DefinirPastaPrograma(m_pasta.path() + QStringLiteral("/prog"));
    }
    void TearDown() override
    {
        plat::DefinirPastaPrograma(QString());
        // qgetenv gives an empty value both for an unset variable and for an empty one; either way
        // the variable ends up unset.
        if (m_chaveAnterior.isEmpty())
            qunsetenv("KESTRUNOVA_KEY_FILE");
        else
            qputenv("KESTRUNOVA_KEY_FILE", m_chaveAnterior);
    }
    QString Prog() const { return m_pasta.path() + QStringLiteral("/prog/"); }

    QTemporaryDir m_pasta;
    QByteArray m_chaveAnterior;
};

}  // namespace

TEST_F(Configuracoes, IdaEVoltaPeloIniSemSegredosEmClaro)
{
    TDFeTeste dfe;
    TConfiguracoes& c = dfe.Configuracoes();
    // The values set from here on mostly differ from the defaults, so a field that GravarIni or
    // LerIni forgets shows up as a difference in the second component.
    c.Geral().SetSSLLib(libOpenSSL);
    c.Geral().SetFormaEmissao(teOffLine);
    c.Geral().Salvar = false;
    c.Geral().IdentarXML = true;
    c.Geral().SetFormatoAlerta(QStringLiteral("%TAG% - %MSG%"));
    c.WebServices().SetUF(QStringLiteral("RS"));
    c.WebServices().SetAmbiente(taProducao);
    c.WebServices().SetProxyHost(QStringLiteral("proxy.local"));
    c.WebServices().SetProxyPort(QStringLiteral("3128"));
    c.WebServices().SetProxyUser(QStringLiteral("usuario"));
    c.WebServices().SetProxyPass(QStringLiteral("senhaDoProxy"));
    c.WebServices().SetTentativas(9);
    c.WebServices().SetIntervaloTentativas(2500);
    c.WebServices().SetTimeOut(15000);
    c.WebServices().SetSSLType(LT_TLSv1_2);
    c.WebServices().QuebradeLinha = QStringLiteral(";");
    c.Certificados().SetArquivoPFX(QStringLiteral("/certs/empresa.pfx"));
    // The length is explicit, 13 letters plus two control bytes, because a certificate is binary
    // data and must come back byte for byte.
    c.Certificados().SetDadosPFX(QByteArray("conteudoDoPFX\x01\x02", 15));
    c.Certificados().SetSenha("senhaDoCertificado");
    c.Certificados().SetNumeroSerie(QStringLiteral("ab 12"));
    c.Certificados().VerificarValidade = false;
    c.Arquivos().SetPathSalvar(QStringLiteral("/dados/xml"));
    // The month flag is not set here, yet it must be on after reading, since separating by day
    // includes it.
    c.Arquivos().SetSepararPorDia(true);
    c.Arquivos().SepararPorCNPJ = true;
    c.RespTec().IdCSRT = 7;
    c.RespTec().CSRT = QStringLiteral("codigoCSRT");

    TMemIniFile ini;
    c.GravarIni(ini);
    const QString texto = ini.Texto();
    // The whole text is searched, not just the keys where the secrets belong, so a copy written
    // under another key would be found too.
    for (const char* segredo : {"senhaDoProxy", "senhaDoCertificado", "conteudoDoPFX", "codigoCSRT"})
        EXPECT_FALSE(texto.contains(QLatin1String(segredo))) << segredo;
    // Plain Base64 would pass the search above and still be readable by anyone, so the encoded
    // form of the passwords must be absent as well.
    for (const QString& b64 : {QString::fromLatin1(QByteArray("senhaDoCertificado").toBase64()),
                              QString::fromLatin1(QByteArray("senhaDoProxy").toBase64())})
        EXPECT_FALSE(texto.contains(b64));
    EXPECT_TRUE(plat::EhSegredoProtegido(ini.ReadString(QStringLiteral("DFe"), QStringLiteral("Senha"), QString())));
    EXPECT_TRUE(texto.contains(QStringLiteral("[Teste]\r\n")));
    // The CSRT is not written at all, not even protected. The application has to supply it again
    // after loading, which is why it is empty at the end of this test while IdCSRT is kept.
    EXPECT_FALSE(ini.ValueExists(QStringLiteral("Teste"), QStringLiteral("CSRT")));

    // A second component starts from the defaults, so what it holds after LerIni must have come
    // from the text.
    TDFeTeste outro;
    TConfiguracoes& d = outro.Configuracoes();
    TMemIniFile lido;
    lido.SetTexto(texto);
    // Both components run under the key file set in SetUp. With another key the protected values
    // could not be opened.
    d.LerIni(lido);
    EXPECT_EQ(d.Geral().SSLLib(), libOpenSSL);
    // Reading must also reach the SSL object, which holds its own settings. The same goes for the
    // proxy password, the timeout and the certificate password checked below.
    EXPECT_EQ(outro.SSL().SSLHttpLib(), httpOpenSSL);
    EXPECT_EQ(d.Geral().FormaEmissao(), teOffLine);
    EXPECT_FALSE(d.Geral().Salvar);
    EXPECT_TRUE(d.Geral().IdentarXML);
    EXPECT_EQ(d.Geral().FormatoAlerta(), QStringLiteral("%TAG% - %MSG%"));
    EXPECT_EQ(d.WebServices().UF(), QStringLiteral("RS"));
    // The UF code is not set by the test: it follows from the UF, and RS is 43.
    EXPECT_EQ(d.WebServices().UFCodigo(), 43);
    EXPECT_EQ(d.WebServices().Ambiente(), taProducao);
    EXPECT_EQ(d.WebServices().ProxyPass(), QStringLiteral("senhaDoProxy"));
    EXPECT_EQ(outro.SSL().ProxyPass(), QStringLiteral("senhaDoProxy"));
    EXPECT_EQ(d.WebServices().ProxyPort(), QStringLiteral("3128"));
    EXPECT_EQ(d.WebServices().Tentativas(), 9);
    EXPECT_EQ(d.WebServices().IntervaloTentativas(), 2500u);
    EXPECT_EQ(outro.SSL().TimeOut(), 15000);
    EXPECT_EQ(d.WebServices().SSLType(), LT_TLSv1_2);
    EXPECT_EQ(d.WebServices().QuebradeLinha, QStringLiteral(";"));
    EXPECT_EQ(d.Certificados().DadosPFX(), QByteArray("conteudoDoPFX\x01\x02", 15));
    EXPECT_EQ(d.Certificados().Senha(), QByteArray("senhaDoCertificado"));
    EXPECT_EQ(outro.SSL().Senha(), QByteArray("senhaDoCertificado"));
    // The number was given as ab 12 and is kept without the space and in capitals.
    EXPECT_EQ(d.Certificados().NumeroSerie(), QStringLiteral("AB12"));
    EXPECT_FALSE(d.Certificados().VerificarValidade);
    // The path gains a final slash, so other parts can be appended directly.
    EXPECT_EQ(d.Arquivos().PathSalvar(), QStringLiteral("/dados/xml/"));
    EXPECT_TRUE(d.Arquivos().SepararPorDia());
    EXPECT_TRUE(d.Arquivos().SepararPorMes());
    EXPECT_TRUE(d.Arquivos().SepararPorCNPJ);
    EXPECT_EQ(d.RespTec().IdCSRT, 7);
    EXPECT_TRUE(d.RespTec().CSRT.isEmpty());
}

TEST_F(Configuracoes, SegredosDeArquivosAntigosAindaSaoLidos)
{
    // Scrambled with the INI key, and, without a key, the plain Base64 and the proxy password
    // scrambled with the proxy host.
    const QByteArray chave("chave-antiga");
    TMemIniFile comChave;
    // The older form is an XOR with the key, then Base64 to make it fit in a text file.
    comChave.WriteString(QStringLiteral("DFe"), QStringLiteral("Senha"),
                         QString::fromLatin1(EmbaralharXor("s3nha", chave).toBase64()));
    // The host is present as well, to show that the key takes precedence: the proxy password here
    // is scrambled with the key, not with px.
    comChave.WriteString(QStringLiteral("Proxy"), QStringLiteral("Servidor"), QStringLiteral("px"));
    comChave.WriteString(QStringLiteral("Proxy"), QStringLiteral("Senha"),
                         QString::fromLatin1(EmbaralharXor("pp", chave).toBase64()));
    TDFeTeste a;
    // The key has to be set before LerIni, which decodes the secrets while it reads.
    a.Configuracoes().ChaveCryptINI = chave;
    a.Configuracoes().LerIni(comChave);
    EXPECT_EQ(a.Configuracoes().Certificados().Senha(), QByteArray("s3nha"));
    EXPECT_EQ(a.Configuracoes().WebServices().ProxyPass(), QStringLiteral("pp"));

    TMemIniFile semChave;
    semChave.WriteString(QStringLiteral("DFe"), QStringLiteral("Senha"), QString::fromLatin1(QByteArray("claro").toBase64()));
    semChave.WriteString(QStringLiteral("DFe"), QStringLiteral("DadosPFX"), QString::fromLatin1(QByteArray("pfx").toBase64()));
    semChave.WriteString(QStringLiteral("Proxy"), QStringLiteral("Servidor"), QStringLiteral("host"));
    // With no key, the host name itself unscrambles the proxy password, so the Servidor value is
    // needed to read Senha.
    semChave.WriteString(QStringLiteral("Proxy"), QStringLiteral("Senha"),
                         QString::fromLatin1(EmbaralharXor("px-senha", "host").toBase64()));
    // Though GravarIni leaves the CSRT out, a value typed into the file by hand is still read, as
    // plain text.
    semChave.WriteString(QStringLiteral("Teste"), QStringLiteral("CSRT"), QStringLiteral("lido"));
    TDFeTeste b;
    b.Configuracoes().LerIni(semChave);
    EXPECT_EQ(b.Configuracoes().Certificados().Senha(), QByteArray("claro"));
    EXPECT_EQ(b.Configuracoes().Certificados().DadosPFX(), QByteArray("pfx"));
    EXPECT_EQ(b.Configuracoes().WebServices().ProxyPass(), QStringLiteral("px-senha"));
    EXPECT_EQ(b.Configuracoes().RespTec().CSRT, QStringLiteral("lido"));
}

TEST_F(Configuracoes, OrdinalForaDaEnumeracaoMantemOValor)
{
    TDFeTeste dfe;
    TConfiguracoes& c = dfe.Configuracoes();
    // Sets known values first, because the point of the test is that a bad number leaves the
    // current value and does not reset it.
    c.Geral().SetSSLLib(libOpenSSL);
    c.WebServices().SetSSLType(LT_TLSv1_2);
    TMemIniFile ini;
    // Mixes numbers past the end of the enumeration, a negative one and text that is not a number.
    // Converting them without a check would store a value that no enumerator has.
    ini.SetTexto(QStringLiteral("[DFe]\nSSLCryptLib=9\nSSLHttpLib=-1\nSSLXmlSignLib=x\nTimeZone.Modo=3\n"
                                "[Teste]\nFormaEmissao=99\nAmbiente=2\nSSLType=7\nTentativas=abc\n"));
    c.LerIni(ini);
    EXPECT_EQ(c.Geral().SSLCryptLib(), cryOpenSSL);
    EXPECT_EQ(c.Geral().SSLHttpLib(), httpOpenSSL);
    EXPECT_EQ(c.Geral().SSLXmlSignLib(), xsLibXml2);
    EXPECT_EQ(c.Geral().FormaEmissao(), teNormal);
    EXPECT_EQ(c.WebServices().Ambiente(), taHomologacao);
    EXPECT_EQ(c.WebServices().SSLType(), LT_TLSv1_2);
    EXPECT_EQ(c.WebServices().TimeZoneConf.ModoDeteccao(), tzSistema);
    // Text that is not a number leaves the default of five attempts.
    EXPECT_EQ(c.WebServices().Tentativas(), 5);
}

TEST_F(Configuracoes, PresetsDeBibliotecasERecalculo)
{
    TDFeTeste dfe;
    TGeralConf& g = dfe.Configuracoes().Geral();
    // Each preset stands for one choice of cryptography, HTTP and signature libraries. libCapicom
    // and libCapicomSoap differ in HTTP alone, so that field is needed to tell them apart.
    const struct {
        TSSLLib lib;
        TSSLCryptLib cry;
        TSSLHttpLib http;
        TSSLXmlSignLib xs;
        const char* classeCrypt;
        const char* classeXmlSign;
    } casos[] = {
        {libOpenSSL, cryOpenSSL, httpOpenSSL, xsLibXml2, "TDFeOpenSSL", "TDFeSSLXmlSignLibXml2"},
        {libCapicom, cryCapicom, httpWinINet, xsMsXmlCapicom, "TDFeCapicom", "TDFeSSLXmlSignMsXmlCapicom"},
        {libCapicomSoap, cryCapicom, httpIndy, xsMsXmlCapicom, "TDFeCapicom", "TDFeSSLXmlSignMsXmlCapicom"},
        {libWinCrypt, cryWinCrypt, httpWinHttp, xsLibXml2, "TDFeWinCrypt", "TDFeSSLXmlSignLibXml2"},
        {libNone, cryNone, httpNone, xsNone, "TDFeSSLCryptClass", "TDFeSSLXmlSignClass"},
    };
    for (const auto& c : casos) {
        // The same component goes through all the presets, so each one must replace whatever the
        // previous one left.
        g.SetSSLLib(c.lib);
        EXPECT_EQ(g.SSLLib(), c.lib);
        EXPECT_EQ(g.SSLCryptLib(), c.cry);
        EXPECT_EQ(g.SSLHttpLib(), c.http);
        EXPECT_EQ(g.SSLXmlSignLib(), c.xs);
        EXPECT_EQ(dfe.SSL().SSLHttpLib(), c.http);
        // The back-end objects must change with the settings. With libNone they are the base
        // classes, so there is always an object to call.
        EXPECT_EQ(dfe.SSL().SSLCryptClass().NomeClasse(), QString::fromLatin1(c.classeCrypt));
        EXPECT_EQ(dfe.SSL().SSLXmlSignClass().NomeClasse(), QString::fromLatin1(c.classeXmlSign));
    }
    g.SetSSLLib(libOpenSSL);
    // OpenSSL cryptography with WinINet matches no preset, so SSLLib is worked out again and
    // becomes libCustom.
    g.SetSSLHttpLib(httpWinINet);
    EXPECT_EQ(g.SSLLib(), libCustom);
    EXPECT_EQ(dfe.SSL().SSLHttpLib(), httpWinINet);
    // Choosing libCustom changes no library: it keeps the three already in place.
    g.SetSSLLib(libCustom);
    EXPECT_EQ(g.SSLHttpLib(), httpWinINet);
    // Putting the HTTP library back restores the three values of libOpenSSL, and the preset is
    // recognized again without being set.
    g.SetSSLHttpLib(httpOpenSSL);
    EXPECT_EQ(g.SSLLib(), libOpenSSL);
}

TEST_F(Configuracoes, RegrasDosSetters)
{
    TDFeTeste dfe;
    TConfiguracoes& c = dfe.Configuracoes();
    // An unknown UF, a lower-case one, an empty one and EX are all refused without an error, and
    // SP with its code 35 remains. They run before a valid UF is set, so the loop does not tell a
    // kept value from a return to SP.
    for (const char* uf : {"XX", "rs", "", "EX"}) {
        c.WebServices().SetUF(QString::fromLatin1(uf));
        EXPECT_EQ(c.WebServices().UF(), QStringLiteral("SP")) << uf;
        EXPECT_EQ(c.WebServices().UFCodigo(), 35);
    }
    c.WebServices().SetUF(QStringLiteral("MG"));
    EXPECT_EQ(c.WebServices().UFCodigo(), 31);
    // Zero and negative numbers give the default of 5, while 1 and 12 are taken as they are.
    const struct { int dado, esperado; } tentativas[] = {{0, 5}, {-3, 5}, {1, 1}, {12, 12}};
    for (const auto& t : tentativas) {
        c.WebServices().SetTentativas(t.dado);
        EXPECT_EQ(c.WebServices().Tentativas(), t.esperado);
    }
    // 1000 is the floor: 500 is raised to it and 1001 is kept.
    const struct { unsigned dado, esperado; } intervalos[] = {{0, 1000}, {500, 1000}, {1000, 1000}, {1001, 1001}};
    for (const auto& t : intervalos) {
        c.WebServices().SetIntervaloTentativas(t.dado);
        EXPECT_EQ(c.WebServices().IntervaloTentativas(), t.esperado);
    }
    // Serial numbers are often pasted from a certificate window, so blanks and tabs are removed at
    // the ends and in between, and the letters become capitals. The SSL object gets the cleaned
    // form.
    c.Certificados().SetNumeroSerie(QStringLiteral("  0a 1b\t2c  "));
    EXPECT_EQ(c.Certificados().NumeroSerie(), QStringLiteral("0A1B2C"));
    EXPECT_EQ(dfe.SSL().NumeroSerie(), QStringLiteral("0A1B2C"));
    // A format with no mark in it would hide the tag and the message from every alert, so the
    // default is used instead.
    c.Geral().SetFormatoAlerta(QStringLiteral("sem marcas"));
    EXPECT_EQ(c.Geral().FormatoAlerta(), TGeralConf::FormatoAlertaPadrao());
    // Day folders sit inside month folders, so the two flags move together: turning the day on
    // turns the month on, and turning the month off turns the day off.
    c.Arquivos().SetSepararPorDia(true);
    EXPECT_TRUE(c.Arquivos().SepararPorMes());
    c.Arquivos().SetSepararPorMes(false);
    EXPECT_FALSE(c.Arquivos().SepararPorDia());
    // Nothing was set for these two paths, so they come from the program folder defined in SetUp.
    EXPECT_EQ(c.Arquivos().PathSchemas(), Prog() + QStringLiteral("Schemas/"));
    EXPECT_EQ(c.Arquivos().IniServicos(), Prog() + QStringLiteral("VOZaServicos.ini"));
    EXPECT_EQ(c.Geral().FormaEmissaoCodigo(), 1);
    EXPECT_EQ(c.WebServices().AmbienteCodigo(), 2);
}

TEST_F(Configuracoes, LerParamsDeArquivoInexistente)
{
    TDFeTeste dfe;
    try {
        // A missing file must be reported, since going on with defaults would look like a
        // successful load. The message carries the path so the user can see which file was meant.
        dfe.Configuracoes().LerParams(QStringLiteral("/nao/existe.ini"));
        FAIL();
    } catch (const EVOZaDFeException& e) {
        EXPECT_EQ(e.mensagem(), QStringLiteral("Arquivo de Parâmetro não encontrado: /nao/existe.ini"));
    }
}

TEST_F(Configuracoes, ComposicaoDePastas)
{
    // A fixed date makes the expected folders constant: 201903 for the month and 07 for the day.
    const QDateTime marco2019(QDate(2019, 3, 7), QTime(10, 0));
    const QString base = m_pasta.path() + QStringLiteral("/xml");
    // The flag literal switches the literal part on, and literal_ is its text. The first row gives
    // a text with the flag off, and the text must not appear.
    struct Caso {
        const char* nome;
        bool cnpj, ie, modelo, ano, mes, dia, literal;
        QString aPath, literal_, cnpjTexto, ieTexto, descr;
        QString esperado;  // under the temporary folder
    };
    // The CNPJ and IE lose their punctuation: 12.345.678/0001-95 becomes 12345678000195. The month
    // part is 201903 alone but 03 under a year folder. An empty path means the Docs folder. The
    // literal is not repeated when the path already ends with it, but after a final slash it is
    // added again, which gives NFe/NFe.
    const Caso casos[] = {
        {"cnpj e mes", true, false, false, false, true, false, false, QString(), QStringLiteral("NFe"),
         QStringLiteral("12.345.678/0001-95"), QString(), QString(), QStringLiteral("/prog/Docs/12345678000195/201903")},
        {"ie, ano, mes e dia", false, true, false, true, true, true, false, base, QString(), QString(),
         QStringLiteral("123.456"), QString(), QStringLiteral("/xml/123456/2019/03/07")},
        {"anomes e dia", false, false, false, false, true, true, false, base, QString(), QString(), QString(), QString(),
         QStringLiteral("/xml/201903/07")},
        {"so ano", false, false, false, true, false, false, false, base, QString(), QString(), QString(), QString(),
         QStringLiteral("/xml/2019")},
        {"modelo do dono", false, false, true, false, false, false, false, base, QString(), QString(), QString(),
         QString(), QStringLiteral("/xml/NFe")},
        {"modelo dado", false, false, true, false, false, false, false, base, QString(), QString(), QString(),
         QStringLiteral("NFCe"), QStringLiteral("/xml/NFCe")},
        {"literal ja no fim", false, false, false, false, false, false, true, base + QStringLiteral("/NFe"),
         QStringLiteral("NFe"), QString(), QString(), QString(), QStringLiteral("/xml/NFe/")},
        {"literal apos a barra", false, false, false, false, false, false, true, base + QStringLiteral("/NFe/"),
         QStringLiteral("NFe"), QString(), QString(), QString(), QStringLiteral("/xml/NFe/NFe")},
        {"data antes do literal", false, false, false, false, true, false, true, base, QStringLiteral("Evento"),
         QString(), QString(), QString(), QStringLiteral("/xml/201903/Evento")},
    };
    for (const Caso& k : casos) {
        // A new component for each row, because the order of the parts is fixed on the first call
        // of GetPath and a shared one would keep the first row's layout.
        TDFeTeste dfe;
        TArquivosConf& a = dfe.Configuracoes().Arquivos();
        a.SepararPorCNPJ = k.cnpj;
        a.SepararPorIE = k.ie;
        a.SepararPorModelo = k.modelo;
        a.SepararPorAno = k.ano;
        // The month goes before the day because turning it off also turns the day off. In the
        // other order a day flag just set could be lost.
        a.SetSepararPorMes(k.mes);
        a.SetSepararPorDia(k.dia);
        a.AdicionarLiteral = k.literal;
        const QString r = a.GetPath(k.aPath, k.literal_, k.cnpjTexto, k.ieTexto, marco2019, k.descr);
        // A part left out still leaves the separator it was given.
        EXPECT_EQ(r.toStdString(), (m_pasta.path() + k.esperado).toStdString()) << k.nome;
        // GetPath also creates the folder, so the caller can write there at once.
        EXPECT_TRUE(QDir(r).exists()) << k.nome;
    }

    // The order is fixed on the first call: a later change of the flags keeps the CNPJ part.
    TDFeTeste dfe;
    TArquivosConf& a = dfe.Configuracoes().Arquivos();
    a.SepararPorCNPJ = true;
    a.SetSepararPorMes(true);
    a.GetPath(base, QString(), QStringLiteral("11222333000181"), QString(), marco2019);
    // The flags now ask for the IE instead of the CNPJ, but the order saved by the first call
    // still decides, so 99 does not appear in the path.
    a.SepararPorCNPJ = false;
    a.SepararPorIE = true;
    EXPECT_EQ(a.GetPath(base, QString(), QStringLiteral("11222333000181"), QStringLiteral("99"), marco2019),
              base + QStringLiteral("/11222333000181/201903"));
    // The two entries are the CNPJ and the month. The second call must not have added the IE to
    // them.
    ASSERT_EQ(a.OrdenacaoPath.size(), 2u);
}
