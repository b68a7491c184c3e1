// The NF-e component's configuration and pure functions: the built-in service table against the
// authorities' published facts, the NF-e settings and folders, the status sets, the QR-code version
// and the NFC-e QR code checked against an independent SHA-1 and the layout's patterns.
#include <VOZaNFe.h>
#include <VOZaNFeConfiguracoes.h>
#include <VOZaDFeException.h>
#include <vovIni.h>

#include <PastaPrograma.h>

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Gives each test its own temporary folder and points the program folder at "prog" inside it, so
// default paths such as Docs and VOZaNFeServicos.ini resolve there and not beside the test
// program. The setting belongs to the process, not to a component, so a component that needs these
// paths must be created after SetUp has run.
class NFe : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_pasta.isValid());
        plat::DefinirPastaPrograma(m_pasta.path() + QStringLiteral("/prog"));
    }
    // An empty folder drops the override. Without it the next test would inherit a path whose
    // temporary folder is deleted along with this fixture.
    void TearDown() override { plat::DefinirPastaPrograma(QString()); }

    // versao goes in as the version wanted and is passed on by reference, so the caller can check
    // what the lookup left in it. A missing section raises EVOZaDFeException, which passes through
    // to the caller.
    QString Url(TVOZaNFe& nfe, const char* modelo, const char* uf, TvovTipoAmbiente amb, const char* servico, double& versao)
    {
        QString url;
        nfe.LerServicoDeParams(QString::fromLatin1(modelo), QString::fromLatin1(uf), amb, QString::fromLatin1(servico),
                               versao, url);
        return url;
    }

    QTemporaryDir m_pasta;
};

// SHA-1 by the openssl program, apart from the code under test.
QString Sha1Independente(const QByteArray& dados)
{
    QProcess p;
    // With -r openssl prints the digest first, then a blank and the input's name, which is why the
    // return line keeps the text before the first blank.
    p.start(QStringLiteral("openssl"), {QStringLiteral("dgst"), QStringLiteral("-sha1"), QStringLiteral("-r")});
    p.write(dados);
    // Closing the channel gives openssl its end of input. Without this it would go on waiting for
    // data and waitForFinished would run into its timeout.
    p.closeWriteChannel();
    p.waitForFinished();
    // openssl writes lower-case hex and the QR code carries its hash in upper case, hence the
    // conversion. If openssl can't be started the result is empty and the comparisons in
    // QRCodeDaNFCe fail.
    return QString::fromLatin1(p.readAllStandardOutput()).section(QLatin1Char(' '), 0, 0).toUpper();
}

// The qrCode patterns of leiauteNFe_v4.00.xsd (versions 1 and 2), anchored as XSD patterns are.
const QRegularExpression kQrV1(QStringLiteral(
    "^((HTTPS?|https?)://.*\\?chNFe=[0-9]{44}&nVersao=100&tpAmb=[1-2](&cDest=([A-Za-z0-9.:+-/)(]{0}|[A-Za-z0-9.:+-/)(]{5,20})?)?"
    "&dhEmi=[A-Fa-f0-9]{50}&vNF=(0|0\\.[0-9]{2}|[1-9]{1}[0-9]{0,12}(\\.[0-9]{2})?)&vICMS=(0|0\\.[0-9]{2}|[1-9]{1}[0-9]{0,12}"
    "(\\.[0-9]{2})?)&digVal=[A-Fa-f0-9]{56}&cIdToken=[0-9]{6}&cHashQRCode=[A-Fa-f0-9]{40})$"));
// The key is 34 digits, the emission type and 9 more digits, 44 in all. Types 1, 3 and 4 match
// here; type 9 has its own pattern below. The token id has no leading zeros, so "000001" must
// appear as "1".
const QRegularExpression kQrV2Online(QStringLiteral(
    "^((HTTPS?|https?)://.*\\?p=([0-9]{34}(1|3|4)[0-9]{9})\\|[2]\\|[1-2]\\|(0|[1-9]{1}([0-9]{1,5})?)\\|[A-Fa-f0-9]{40})$"));
// Emission type 9 adds three fields before the token id: the day of issue as 01 to 31, the note's
// total, and 56 hex digits, which are the 28 characters of the base64 digest written as two digits
// each.
const QRegularExpression kQrV2Offline(QStringLiteral(
    "^((HTTPS?|https?)://.*\\?p=([0-9]{34}9[0-9]{9})\\|[2]\\|[1-2]\\|([0]{1}[1-9]{1}|[1-2]{1}[0-9]{1}|[3]{1}[0-1]{1})\\|"
    "(0|0\\.[0-9]{2}|[1-9]{1}[0-9]{0,12}(\\.[0-9]{2})?)\\|[A-Fa-f0-9]{56}\\|(0|[1-9]{1}([0-9]{1,5})?)\\|[A-Fa-f0-9]{40})$"));

// Builds a 44-digit key: 2 digits of state, 32 fixed ones, the emission type in position 35, and 9
// fixed ones. The last digit is a constant, not computed from the others, so these keys suit
// checks of form and position. cUF must have two digits or the length changes.
QString Chave(int cUF, int tpEmis)
{
    return QString::number(cUF) + QStringLiteral("19031122233300018165001000000012") + QString::number(tpEmis)
           + QStringLiteral("123456780");
}

}  // namespace

TEST_F(NFe, TabelaEmbutidaSegueOsFatosPublicados)
{
    TVOZaNFe nfe;
    // A schema folder without the services' schemas: the versions come from the table alone.
    const QString schemas = m_pasta.filePath(QStringLiteral("schemas"));
    QDir().mkpath(schemas);
    QFile outro(schemas + QStringLiteral("/outro_v1.00.xsd"));
    ASSERT_TRUE(outro.open(QIODevice::WriteOnly));
    outro.close();
    nfe.Configuracoes().Arquivos().SetPathSchemas(schemas);
    const struct {
        const char* modelo;
        const char* uf;
        TvovTipoAmbiente amb;
        const char* servico;
        double versao;
        const char* url;
    } casos[] = {
        // A state's own section.
        {"NFe", "SP", taProducao, "NfeAutorizacao", 4.00, "https://nfe.fazenda.sp.gov.br/ws/nfeautorizacao4.asmx"},
        {"NFe", "BA", taHomologacao, "NfeStatusServico", 4.00,
         "https://hnfe.sefaz.ba.gov.br/webservices/NFeStatusServico4/NFeStatusServico4.asmx"},
        // SVRS and SVAN by redirection (CE is served by SVRS in the authorizers' map).
        {"NFe", "AC", taProducao, "NfeStatusServico", 4.00, "https://nfe.svrs.rs.gov.br/ws/NfeStatusServico/NfeStatusServico4.asmx"},
        {"NFe", "CE", taHomologacao, "NfeStatusServico", 4.00,
         "https://nfe-homologacao.svrs.rs.gov.br/ws/NfeStatusServico/NfeStatusServico4.asmx"},
        {"NFe", "MA", taProducao, "NfeStatusServico", 4.00, "https://www.sefazvirtual.fazenda.gov.br/NFeStatusServico4/NFeStatusServico4.asmx"},
        // The national contingency authorisers.
        {"NFe", "SVC-AN", taProducao, "NfeStatusServico", 4.00, "https://www.sefazvirtual.fazenda.gov.br/NFeStatusServico4/NFeStatusServico4.asmx"},
        {"NFe", "SVC-RS", taProducao, "NfeStatusServico", 4.00, "https://nfe.svrs.rs.gov.br/ws/NfeStatusServico/NfeStatusServico4.asmx"},
        // NFC-e: the state keeps its QR address while its services are SVRS's.
        {"NFCe", "AC", taProducao, "URL-QRCode", 2.00, "http://www.sefaznet.ac.gov.br/nfce/qrcode"},
        {"NFCe", "AC", taProducao, "URL-ConsultaNFCe", 2.00, "www.sefaznet.ac.gov.br/nfce/consulta"},
        {"NFCe", "SP", taHomologacao, "URL-QRCode", 1.00, "https://www.homologacao.nfce.fazenda.sp.gov.br/qrcode"},
        {"NFCe", "AC", taHomologacao, "NfeAutorizacao", 4.00, "https://nfce-homologacao.svrs.rs.gov.br/ws/NfeAutorizacao/NFeAutorizacao4.asmx"},
    };
    // v starts at the expected version and must still hold it after the lookup, so both the
    // address and the version found are checked for each row.
    for (const auto& c : casos) {
        double v = c.versao;
        EXPECT_EQ(Url(nfe, c.modelo, c.uf, c.amb, c.servico, v).toStdString(), c.url) << c.modelo << " " << c.uf << " " << c.servico;
        EXPECT_DOUBLE_EQ(v, c.versao) << c.uf << " " << c.servico;
    }
    double v = 4.00;
    try {
        // The section name joins model, state and environment: "NFe", "XY" and P for production
        // give NFe_XY_P. Homologation uses H, as in the replacement table of QRCodeDaNFCe. FAIL is
        // reached if the lookup returns without raising.
        Url(nfe, "NFe", "XY", taProducao, "NfeStatusServico", v);
        FAIL();
    } catch (const EVOZaDFeException& e) {
        EXPECT_EQ(e.mensagem(), QStringLiteral("Sessão \"NFe_XY_P\", não encontrada no arquivo \"VOZaNFeServicos\""));
    }
    // Bahia's NF-e services carry their SOAP actions.
    QString url, servico, acao;
    // v was handed by reference to the lookup that raised, so it is set again before being reused.
    v = 4.00;
    nfe.LerServicoDeParams(QStringLiteral("NFe"), QStringLiteral("BA"), taProducao, QStringLiteral("NfeAutorizacao"), v, url,
                           servico, acao);
    EXPECT_EQ(acao, QStringLiteral("http://www.portalfiscal.inf.br/nfe/wsdl/NFeAutorizacao4/nfeAutorizacaoLote"));
}

TEST_F(NFe, ConfiguracaoNFe)
{
    TVOZaNFe nfe;
    TConfiguracoesNFe& c = nfe.Configuracoes();
    EXPECT_EQ(c.SessaoIni(), QStringLiteral("NFe"));
    EXPECT_EQ(c.WebServices().ResourceName, QStringLiteral("VOZaNFeServicos"));
    EXPECT_EQ(c.Arquivos().IniServicos(), m_pasta.path() + QStringLiteral("/prog/VOZaNFeServicos.ini"));
    EXPECT_EQ(c.Geral().ModeloDFCodigo(), 55);
    c.Geral().SetModeloDF(moNFCe);
    EXPECT_EQ(c.Geral().ModeloDFCodigo(), 65);
    EXPECT_EQ(nfe.GetNomeModeloDFe(), QStringLiteral("NFCe"));
    // The id is trimmed and padded with zeros to six digits: " 42 " becomes "000042". Text that
    // isn't a number, such as "A1", gives "000000". The order matters, because the last row leaves
    // the 000042 that is expected after the INI is read back.
    const struct { const char* dado; const char* guardado; } ids[] = {{"1", "000001"}, {"A1", "000000"}, {"123456", "123456"}, {" 42 ", "000042"}};
    for (const auto& i : ids) {
        c.Geral().SetIdCSC(QString::fromLatin1(i.dado));
        EXPECT_EQ(c.Geral().IdCSC().toStdString(), i.guardado) << i.dado;
    }
    c.Geral().SetCSC(QStringLiteral("  CODIGO-CSC  "));
    EXPECT_EQ(c.Geral().CSC(), QStringLiteral("CODIGO-CSC"));
    c.Geral().VersaoQRCode = veqr200;
    c.Geral().ForcarGerarTagRejeicao938 = fgtSempre;
    c.Arquivos().PathNFe = QStringLiteral("/n");
    c.Arquivos().SalvarEvento = true;
    c.FragmentoHostSVRS = QStringLiteral("sefaz.exemplo.gov.br");

    TMemIniFile ini;
    c.GravarIni(ini);
    EXPECT_EQ(ini.ReadString(QStringLiteral("NFe"), QStringLiteral("FragmentoHostSVRS"), QString()),
              QStringLiteral("sefaz.exemplo.gov.br"));
    // The whole text is searched as well as the key, so the CSC may not turn up in the INI under
    // another name or section either.
    EXPECT_FALSE(ini.Texto().contains(QStringLiteral("CODIGO-CSC")));
    EXPECT_FALSE(ini.ValueExists(QStringLiteral("NFe"), QStringLiteral("CSC")));
    // The CSC is not written by GravarIni but is still accepted on reading, so a value placed in
    // the INI by hand must reach the component. This has to come after GravarIni and before
    // LerIni.
    ini.WriteString(QStringLiteral("NFe"), QStringLiteral("CSC"), QStringLiteral("lido-do-ini"));
    // A stored 7 must come back as ve400, which is checked below.
    ini.WriteInteger(QStringLiteral("NFe"), QStringLiteral("VersaoDF"), 7);
    // A second component does the reading, so values such as moNFCe or "/n" can't simply be left
    // over from the one that wrote them.
    TVOZaNFe outra;
    outra.Configuracoes().LerIni(ini);
    TConfiguracoesNFe& d = outra.Configuracoes();
    EXPECT_EQ(d.Geral().ModeloDF(), moNFCe);
    EXPECT_EQ(d.Geral().VersaoDF(), ve400);
    EXPECT_EQ(d.Geral().IdCSC(), QStringLiteral("000042"));
    EXPECT_EQ(d.Geral().CSC(), QStringLiteral("lido-do-ini"));
    EXPECT_EQ(d.Geral().VersaoQRCode, veqr200);
    EXPECT_EQ(d.Geral().ForcarGerarTagRejeicao938, fgtSempre);
    EXPECT_EQ(d.Arquivos().PathNFe, QStringLiteral("/n"));
    EXPECT_TRUE(d.Arquivos().SalvarEvento);
    EXPECT_EQ(d.FragmentoHostSVRS, QStringLiteral("sefaz.exemplo.gov.br"));
    // An older INI without the key keeps the built-in fragment; Assign carries it to a copy.
    TVOZaNFe semChave;
    semChave.Configuracoes().LerIni(TMemIniFile());
    EXPECT_EQ(semChave.Configuracoes().FragmentoHostSVRS, QStringLiteral("svrs.rs.gov.br"));
    semChave.Configuracoes().Assign(d);
    EXPECT_EQ(semChave.Configuracoes().FragmentoHostSVRS, QStringLiteral("sefaz.exemplo.gov.br"));
}

TEST_F(NFe, PastasDeNotasEEventos)
{
    TVOZaNFe nfe;
    TArquivosConfNFe& a = nfe.Configuracoes().Arquivos();
    a.SetSepararPorMes(true);
    a.AdicionarLiteral = true;
    const QDateTime marco2019(QDate(2019, 3, 7), QTime(9, 0));
    // The last argument is the model code and picks the final folder: 65 gives NFCe and 55 gives
    // NFe. The month folder comes from the date passed in, so 7 March 2019 gives 201903 whatever
    // today's date is.
    EXPECT_EQ(a.GetPathNFe(marco2019, QString(), QString(), 65), m_pasta.path() + QStringLiteral("/prog/Docs/201903/NFCe"));
    EXPECT_EQ(a.GetPathNFe(marco2019, QString(), QString(), 55), m_pasta.path() + QStringLiteral("/prog/Docs/201903/NFe"));
    const QString evento = a.GetPathEvento(teCancelamento, QString(), QString(), marco2019);
    EXPECT_TRUE(evento.endsWith(QStringLiteral("/Evento/Cancelamento"))) << evento.toStdString();
    // Nothing in this test creates the folder, so its existence shows that GetPathEvento makes it
    // as well as naming it.
    EXPECT_TRUE(QDir(evento).exists());
}

TEST_F(NFe, ConjuntosDeStatusEAutorizacao)
{
    // Going through all codes from 0 to 999 also proves the negative side: a code added to one of
    // the sets by mistake fails here. CstatConfirmada and CstatProcessado are expected to accept
    // the same six codes.
    for (int c = 0; c < 1000; ++c) {
        const bool confirmada = c == 100 || c == 110 || c == 150 || c == 301 || c == 302 || c == 303;
        EXPECT_EQ(TVOZaNFe::CstatConfirmada(c), confirmada) << c;
        EXPECT_EQ(TVOZaNFe::CstatProcessado(c), confirmada) << c;
        EXPECT_EQ(TVOZaNFe::CstatCancelada(c), c == 101 || c == 135 || c == 151 || c == 155) << c;
    }
    // Versions 2.00 and 3.00 are expected to give false and 4.00 true. At 3.10 the answer depends
    // on model and state: NFC-e in state 13 gives false, while NF-e there and NFC-e in state 35
    // give true.
    const struct { TvovVersaoDF v; TvovModeloDF m; int uf; bool esperado; } casos[] = {
        {ve310, moNFCe, 13, false}, {ve310, moNFCe, 35, true}, {ve310, moNFe, 13, true}, {ve400, moNFCe, 13, true},
        {ve300, moNFe, 35, false},  {ve300, moNFCe, 13, false}, {ve200, moNFe, 35, false},
    };
    for (const auto& c : casos)
        EXPECT_EQ(TVOZaNFe::EhAutorizacao(c.v, c.m, c.uf), c.esperado) << c.v << " " << c.m << " " << c.uf;
    // The layout version limits the QR version: with 3.10 a requested veqr200 falls back to
    // veqr000, and with 4.00 veqr000 is raised to veqr100. The "v1 com ? SP" case of QRCodeDaNFCe
    // relies on that second rule.
    const struct { TvovVersaoQrCode qr; TvovVersaoDF v; TvovVersaoQrCode esperado; } qrs[] = {
        {veqr200, ve310, veqr000}, {veqr000, ve400, veqr100}, {veqr100, ve400, veqr100}, {veqr200, ve400, veqr200},
    };
    for (const auto& q : qrs)
        EXPECT_EQ(TVOZaNFe::AjustarVersaoQRCode(q.qr, q.v), q.esperado);
    TVOZaNFe nfe;
    EXPECT_EQ(nfe.SchemaDoServico(QStringLiteral("NfeStatusServico")), QStringLiteral("consStatServ"));
    EXPECT_EQ(nfe.SchemaDoServico(QStringLiteral("Desconhecido")), QString());
    EXPECT_EQ(nfe.GetNameSpaceURI(), QStringLiteral("http://www.portalfiscal.inf.br/nfe"));
    EXPECT_EQ(nfe.SSL().NameSpaceURI(), QStringLiteral("http://www.portalfiscal.inf.br/nfe"));
}

TEST_F(NFe, QRCodeDaNFCe)
{
    // 28 characters of base64. The QR code carries the hex of these characters, not of the decoded
    // bytes, which gives the 56 digits the patterns ask for.
    const QString digest = QStringLiteral("pZkS0vWq2h0nq3H5aC8XqkYpdT8=");
    const plat::Decimal vNF = plat::Decimal::deTexto(u"125.5");
    const plat::Decimal vICMS = plat::Decimal::deTexto(u"0");
    const QDateTime emissao(QDate(2019, 3, 7), QTime(10, 20, 30));
    struct Caso {
        const char* nome;
        int cUF;
        int tpEmis;
        TvovVersaoQrCode versaoQR;
        const char* tabelaQR;  // the state's URL-QRCode in a replacement table; empty: the built-in one
        const char* dest;
        // Null skips the pattern check; the comparison with the expected text still runs.
        const QRegularExpression* padrao;
    };
    const Caso casos[] = {
        {"v2 online SP", 35, 1, veqr200, "", "", &kQrV2Online},
        {"v2 offline PR", 41, 9, veqr200, "", "", &kQrV2Offline},
        {"v2 com ?p= MS", 50, 1, veqr200, "https://ms.example/qr?p=", "", &kQrV2Online},
        {"v1 online RS", 43, 1, veqr100, "", "12345678000195", &kQrV1},
        // The layout's pattern wants "?chNFe=": an address with its own query only follows the "&" rule.
        {"v1 com ? SP", 35, 1, veqr000, "https://sp.example/qr?x=1", "", nullptr},
    };
    for (const Caso& k : casos) {
        TVOZaNFe nfe;
        TGeralConfNFe& g = nfe.Configuracoes().Geral();
        g.SetModeloDF(moNFCe);
        g.VersaoQRCode = k.versaoQR;
        g.SetIdCSC(QStringLiteral("1"));
        g.SetCSC(QStringLiteral("0123456789ABCDEF0123456789ABCDEF0123"));
        const QString uf = CodigoUFToUF(k.cUF);
        // The table is set before the QR code is built and before base is read, so both use the
        // same address. The section ends in H because the calls below ask for homologation.
        if (*k.tabelaQR)
            nfe.Configuracoes().WebServices().SetParams(
                {QStringLiteral("[NFCe_%1_H]").arg(uf), QStringLiteral("URL-QRCode=") + QString::fromLatin1(k.tabelaQR)});
        const QString chave = Chave(k.cUF, k.tpEmis);
        const QString qr = nfe.GetURLQRCode(k.cUF, taHomologacao, chave, QString::fromLatin1(k.dest), emissao, vNF, vICMS,
                                            digest, 4.00);
        const QString base = nfe.LerURLDeParams(QStringLiteral("NFCe"), uf, taHomologacao, QStringLiteral("URL-QRCode"), 2);
        if (k.padrao) {
            EXPECT_TRUE(k.padrao->match(qr).hasMatch()) << k.nome << ": " << qr.toStdString();
        }

        // The expected text by the rule, with the hash from openssl.
        QString dataHexa = QString::fromLatin1((DataHoraToXML(emissao) + ObterFusoHorarioUF(uf, emissao)).toLatin1().toHex().toUpper());
        QString digestHexa = QString::fromLatin1(digest.toLatin1().toHex().toUpper());
        // For these three states the date and digest are expected in lower-case hex. The case
        // matters beyond looks: both are part of the hashed text, so the wrong case would change
        // the SHA-1 too.
        if (k.cUF == 35 || k.cUF == 41 || k.cUF == 50) {
            dataHexa = dataHexa.toLower();
            digestHexa = digestHexa.toLower();
        }
        QString esperado;
        if (k.versaoQR == veqr200) {
            // After the key come the QR version and the environment, both 2 here: version 2,
            // homologation.
            QString p = chave + QStringLiteral("|2|2|");
            if (k.tpEmis == 9)
                p += QStringLiteral("07|125.50|") + digestHexa + QLatin1Char('|');
            // The CSC follows the token id with no bar between them and goes into the hash alone;
            // it must not appear in the address. Version 2 uses the id as "1", while version 1
            // below keeps the padded "000001".
            const QString hash = Sha1Independente((p + QStringLiteral("1") + g.CSC()).toLatin1());
            // An address that already ends in "?p=", as in the MS case, must not get a second one.
            esperado = base + (base.contains(QStringLiteral("?p=")) ? QString() : QStringLiteral("?p=")) + p + QStringLiteral("1|") + hash;
            EXPECT_EQ(qr.count(QStringLiteral("?p=")), 1) << k.nome;
            // Online the text is key|2|2|1|hash, with 4 bars. Offline it is
            // key|2|2|07|125.50|digest|1|hash, with 7.
            EXPECT_EQ(qr.section(QLatin1Char('?'), 1).count(QLatin1Char('|')), k.tpEmis == 9 ? 7 : 4) << k.nome;
        } else {
            QString p = QStringLiteral("chNFe=") + chave + QStringLiteral("&nVersao=100&tpAmb=2");
            // Without a recipient the whole cDest parameter is left out, not sent empty.
            if (*k.dest)
                p += QStringLiteral("&cDest=") + QString::fromLatin1(k.dest);
            p += QStringLiteral("&dhEmi=") + dataHexa + QStringLiteral("&vNF=125.50&vICMS=0.00&digVal=") + digestHexa
                 + QStringLiteral("&cIdToken=");
            // The hash covers the parameters from chNFe up to the token id, then the CSC. The
            // address before them is not part of it, so a replacement table changes the link but
            // not the hash.
            const QString hash = Sha1Independente((p + QStringLiteral("000001") + g.CSC()).toLatin1());
            esperado = base + (base.contains(QLatin1Char('?')) ? QStringLiteral("&") : QStringLiteral("?")) + p
                       + QStringLiteral("000001&cHashQRCode=") + hash;
        }
        EXPECT_EQ(qr.toStdString(), esperado.toStdString()) << k.nome;
        // The hash stays in upper case even for the states whose date and digest are in lower
        // case.
        EXPECT_EQ(qr.right(40), qr.right(40).toUpper()) << k.nome;
    }
}

TEST_F(NFe, QRCodeSemCSCEConsulta)
{
    TVOZaNFe nfe;
    nfe.Configuracoes().Geral().SetModeloDF(moNFCe);
    // One round sets just the CSC and the other just its id. Either one alone must give the same
    // error, and a new component per round keeps the first setting out of the second.
    for (const bool comId : {false, true}) {
        TVOZaNFe outra;
        if (comId)
            outra.Configuracoes().Geral().SetIdCSC(QStringLiteral("1"));
        else
            outra.Configuracoes().Geral().SetCSC(QStringLiteral("CSC"));
        try {
            outra.GetURLQRCode(35, taProducao, Chave(35, 1), QString(), QDateTime::currentDateTime(), plat::Decimal(),
                               plat::Decimal(), QStringLiteral("x"), 4.00);
            FAIL();
        } catch (const EVOZaDFeException& e) {
            EXPECT_EQ(e.mensagem(), QStringLiteral("CSC/IdCSC não informado"));
        }
    }
    EXPECT_EQ(nfe.GetURLConsultaNFCe(35, taProducao, 4.00), QStringLiteral("https://www.nfce.fazenda.sp.gov.br/NFCeConsultaPublica"));
    // The address comes back without a scheme, as the table holds it for this state.
    EXPECT_EQ(nfe.GetURLConsultaNFCe(12, taHomologacao, 3.10), QStringLiteral("www.sefaznet.ac.gov.br/nfce/consulta"));
}
