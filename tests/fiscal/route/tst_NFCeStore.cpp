// A closed sale made an NFC-e with the certificate taken by its serial number from the user's store
// folder: signed with it, and presented with it to the fake authority's TLS.
#include "FixtureNFCe.h"

#include <QProcess>
#include <QStandardPaths>

using namespace testsupport;

TEST_F(EmissaoNFCe, AssinadaComOCertificadoDaStore)
{
    const CertificadosHttps& c = CertificadosHttps::doProcesso();
    QTemporaryDir casa;
    ASSERT_TRUE(casa.isValid());
    // The user's store folder lies under the home folder (the tests' one, in test mode).
    const QByteArray casaAnterior = qgetenv("HOME");
    qputenv("HOME", casa.path().toUtf8());
    const QString store = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
                          + QStringLiteral("/kestrunova/certificados/My");
    ASSERT_TRUE(store.startsWith(casa.path()));
    ASSERT_TRUE(QDir().mkpath(store));
    ASSERT_TRUE(QFile::copy(c.arquivo(QStringLiteral("vencido.pfx")), store + QStringLiteral("/a-vencido.pfx")));
    ASSERT_TRUE(QFile::copy(c.arquivo(QStringLiteral("cliente.pfx")), store + QStringLiteral("/empresa.pfx")));
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"), {QStringLiteral("x509"), QStringLiteral("-in"), c.arquivo(QStringLiteral("cliente.pem")),
                                              QStringLiteral("-noout"), QStringLiteral("-serial")});
    ASSERT_TRUE(openssl.waitForFinished(30000));
    const QString serie = QString::fromLatin1(openssl.readAllStandardOutput()).trimmed().section(QLatin1Char('='), 1);
    ASSERT_FALSE(serie.isEmpty());

    texto("EDNFCECAMINHOCERTIFICADO", QString());
    inteiro("CBNFCECRYPTLIB", 3);
    // Typed as the shops copy it, lower case in pairs.
    QString digitada;
    for (int i = 0; i < serie.size(); i += 2)
        digitada += serie.mid(i, 2).toLower() + QLatin1Char(' ');
    texto("EDNFCENUMSERIECERTIFICADO", digitada);
    QString classe;
    ajusteExtra = [&classe](TNFCe& n) { classe = n.SSL().SSLCryptClass().NomeClasse(); };

    criarVenda(10, {{1, "2", "11.00"}}, {{1, "11.00"}});
    ASSERT_EQ(emitir(10).toStdString(), "true 100 Autorizado o uso da NF-e");
    EXPECT_EQ(classe, QStringLiteral("TDFeWinCrypt"));
    const QString xml = documentoArquivado(10);
    ASSERT_FALSE(xml.isEmpty());
    EXPECT_EQ(XmlSec(xml, "infNFe", ca).toStdString(), std::string());
    const QList<AutoridadeFalsa::Pedido> pedidos = autoridade.pedidos(S::Autorizacao);
    ASSERT_FALSE(pedidos.isEmpty());
    for (const AutoridadeFalsa::Pedido& p : pedidos)
        EXPECT_TRUE(p.certificadoCliente.contains(QStringLiteral("EMPRESA TESTE LTDA:11222333000181"))) << p.certificadoCliente.toStdString();
    qputenv("HOME", casaAnterior);
}
