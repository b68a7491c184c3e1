// The run's shared Integrador is the real exchange: a Ceará NFC-e component's status request goes
// through its folders with the set-up's folders and time-out, answered by the fake Integrador on the
// injected clock; a stand-in can be put in its place and the real one back.
#include <IntegradorAplicacao.h>
#include <NFCe.h>

#include <IntegradorFalsoTeste.h>
#include <VOZaIntegrador.h>
#include <VOZaIntegradorFalso.h>
#include <VOZaNFeWebServices.h>

#include <ConfigArquivo.h>
#include <PastaPrograma.h>
#include <Projeto.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Each test gets its own temporary program folder holding a fresh configuration and a schema stub,
// while the Integrador under test is shared by the whole run, so whatever a test changes in it has
// to be undone in TearDown.
class IntegradorDaAplicacao : public ::testing::Test {
public:
    void SetUp() override
    {
        ASSERT_TRUE(pasta.isValid());
        // The program folder is redirected before anything is written, so that paths derived from
        // it fall inside the temporary directory.
        plat::DefinirPastaPrograma(pasta.path());
        ZerarProjeto();
        TArquivoConfig::CriarPrincipal(config(), QStringLiteral("1.0.0.1"));
        GravarConfigTexto(QStringLiteral("CBNFCEUF"), QStringLiteral("CE"), config());
        GravarConfigInteiro(QStringLiteral("RGNFCETIPOAMB"), 0, config());
        GravarConfigInteiro(QStringLiteral("CBNFCEVERSAODF"), 3, config());  // 4.00
        // The service's version is looked up among the schema files; the status request is not validated.
        QDir().mkpath(pasta.filePath(QStringLiteral("NFCe/Schemas")));
        // Only a bare schema root is written, under a name that carries both the service and the
        // version. The QFile closes when SetUp returns, so the content is on disk before the test
        // body runs.
        QFile xsd(pasta.filePath(QStringLiteral("NFCe/Schemas/consStatServ_v4.00.xsd")));
        ASSERT_TRUE(xsd.open(QIODevice::WriteOnly));
        xsd.write("<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\"/>");
    }
    void TearDown() override
    {
        IntegradorAplicacao().Definir(nullptr);
        plat::DefinirPastaPrograma(QString());
    }
    QString config() const { return pasta.filePath(QStringLiteral("CONF/CONFIGURACAO.XML")); }

    QTemporaryDir pasta;
};

}  // namespace

TEST_F(IntegradorDaAplicacao, StatusDoCearaPelasPastas)
{
    TNFCe n;
    ASSERT_EQ(n.Integrador, IntegradorAplicacao().Integrador());
    TVOZaIntegrador* real = IntegradorAplicacao().Real();
    ASSERT_NE(real, nullptr);
    EXPECT_EQ(static_cast<TVOZaIntegradorBase*>(real), n.Integrador);
    EXPECT_EQ(real->PastaInput(), pasta.filePath(QStringLiteral("Integrador/Input/")));
    EXPECT_EQ(real->PastaOutput(), pasta.filePath(QStringLiteral("Integrador/Output/")));
    EXPECT_EQ(real->Timeout(), 30);

    // The fake works on the same two folders as the real exchange, so the request written to the
    // input folder is answered in the output folder.
    TIntegradorFalsoTeste falso(real->PastaInput(), real->PastaOutput());
    RelogioIntegradorTeste relogio(QDateTime(QDate(2026, 12, 17), QTime(10, 0, 0)), falso);
    const QString retorno = QStringLiteral(
        "<soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"><soap:Body><nfeResultMsg>"
        "<retConsStatServ versao=\"4.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\"><tpAmb>2</tpAmb>"
        "<verAplic>MFE</verAplic><cStat>107</cStat><xMotivo>Servi\u00e7o em Opera\u00e7\u00e3o</xMotivo><cUF>23</cUF>"
        "</retConsStatServ></nfeResultMsg></soap:Body></soap:Envelope>");
    // The reply is pipe-separated and the SOAP envelope is its seventh field, after "1", "1", "ok"
    // and three empty ones. Base64 contains no pipe, so the XML cannot split the fields, and
    // encoding from UTF-8 keeps the accents that the xMotivo check compares.
    falso.Padrao.texto = QStringLiteral("1|1|ok||||") + QString::fromLatin1(retorno.toUtf8().toBase64());
    QStringList log;
    n.OnGerarLog = [&](const QString& linha, bool&) { log << linha; };
    TNFeStatusServico& ws = n.WebServices().StatusServico();
    ASSERT_TRUE(ws.Executar()) << log.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(ws.xMotivo, QStringLiteral("Serviço em Operação"));

    // value(0) yields a default request when none was recorded, so the checks on its fields fail
    // instead of indexing past the end.
    const TPedidoIntegradorTeste p = falso.Pedidos().value(0);
    EXPECT_EQ(p.componente, QStringLiteral("NFCE"));
    EXPECT_EQ(p.metodo, QStringLiteral("NfeStatusServico2Soap12"));
    EXPECT_EQ(p.Nomes().first(), QStringLiteral("versaoDados"));
    EXPECT_FALSE(p.Nomes().contains(QStringLiteral("numeroSessao")));
    EXPECT_EQ(p.Parametro(QStringLiteral("cUF")), QStringLiteral("23"));
    EXPECT_EQ(p.identificador, real->NumeroSessao());
    // Neither the request nor the answer may remain in the folders once the exchange is over.
    EXPECT_TRUE(QDir(real->PastaInput()).isEmpty());
    EXPECT_TRUE(QDir(real->PastaOutput()).isEmpty());
}

TEST_F(IntegradorDaAplicacao, SubstitutoEVoltaAoReal)
{
    auto falso = std::make_unique<TVOZaIntegradorFalso>();
    // The raw pointer is taken before the move hands over ownership, because falso can't be used
    // for the comparison afterwards.
    TVOZaIntegradorFalso* f = falso.get();
    IntegradorAplicacao().Definir(std::move(falso));
    EXPECT_EQ(IntegradorAplicacao().Real(), nullptr);
    EXPECT_EQ(IntegradorAplicacao().Integrador(), f);
    IntegradorAplicacao().Definir(nullptr);
    ASSERT_NE(IntegradorAplicacao().Real(), nullptr);
    EXPECT_EQ(IntegradorAplicacao().Integrador(), static_cast<TVOZaIntegradorBase*>(IntegradorAplicacao().Real()));
}
