// The terminal's PAF key: the check the settings form runs before installing one, as a table of keys
// made by openssl; and the route's fiscal printer signing a fiscal-memory reading with the key kept
// protected in the terminal's settings, its EAD accepted by openssl, the key nowhere in the ECF log
// or the command labels, and no key installed leaving the file unsigned.
#include "FixtureECF.h"

#include <ChavePAF.h>
#include <OpensslTeste.h>

#include <QDir>
#include <QFile>

namespace {

using testsupport::ChaveOpenssl;
using testsupport::PedacosPEM;

QByteArray lerArquivo(const QString& caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QByteArray rsa(const QDir& d, const QString& nome, int bits)
{
    return ChaveOpenssl(d, nome, {QStringLiteral("genrsa"), QStringLiteral("-traditional")}, {QString::number(bits)});
}

TEST(ChavePAF, VerificacaoAntesDeInstalar)
{
    QTemporaryDir dir;
    const QDir d(dir.path());
    const QByteArray rsa1024 = rsa(d, QStringLiteral("rsa1024.pem"), 1024);
    const auto de1024 = [&](const QStringList& opcoes) {
        return ChaveOpenssl(d, QStringLiteral("derivada.pem"),
                            QStringList{QStringLiteral("pkey"), QStringLiteral("-in"), d.filePath(QStringLiteral("rsa1024.pem"))} +
                                opcoes);
    };
    const QString semChave = QStringLiteral("O arquivo não contém uma chave privada PEM.");
    const struct {
        const char* caso;
        QByteArray pem;
        QString recusa;
    } casos[] = {
        {"RSA 1024, PKCS#1", rsa1024, QString()},
        {"RSA 1024, PKCS#8, CR LF", de1024({}).replace("\n", "\r\n"), QString()},
        {"RSA 2048", rsa(d, QStringLiteral("rsa2048.pem"), 2048),
         QStringLiteral("A chave do PAF-ECF deve ter 1024 bits; a chave do arquivo tem 2048 bits.")},
        {"RSA 512", rsa(d, QStringLiteral("rsa512.pem"), 512),
         QStringLiteral("A chave do PAF-ECF deve ter 1024 bits; a chave do arquivo tem 512 bits.")},
        {"EC P-256",
         ChaveOpenssl(d, QStringLiteral("ec.pem"),
                      {QStringLiteral("genpkey"), QStringLiteral("-algorithm"), QStringLiteral("EC"), QStringLiteral("-pkeyopt"),
                       QStringLiteral("ec_paramgen_curve:P-256")}),
         QStringLiteral("A chave do PAF-ECF deve ser RSA; a chave do arquivo é de outro tipo.")},
        {"chave com senha", de1024({QStringLiteral("-aes128"), QStringLiteral("-passout"), QStringLiteral("pass:segredo")}),
         QStringLiteral("A chave está protegida por senha: grave-a sem senha e importe-a de novo.")},
        {"só a chave pública", de1024({QStringLiteral("-pubout")}), semChave},
        {"PEM cortado", rsa1024.left(rsa1024.size() / 2), semChave},
        // bytes of the modulus zeroed: the key still reads
        {"módulo danificado", QByteArray(rsa1024).replace(100, 40, QByteArray(40, 'A')),
         QStringLiteral("A chave do arquivo está danificada: a assinatura feita com ela não confere.")},
        {"arquivo vazio", QByteArray(), semChave},
    };
    for (const auto& c : casos) {
        const QString recusa = VerificarChavePAF(c.pem);
        EXPECT_EQ(recusa, c.recusa) << c.caso;
        for (const QByteArray& p : PedacosPEM(c.pem))
            EXPECT_FALSE(recusa.toLatin1().contains(p)) << c.caso;
    }
}

class ChavePAFRota : public testsupport::EmissaoECF {};

TEST_F(ChavePAFRota, LeituraAssinadaComAChaveDoTerminal)
{
    const QDir d(pasta.path());
    const QByteArray pem = rsa(d, QStringLiteral("paf.pem"), 1024);
    testsupport::Openssl({QStringLiteral("rsa"), QStringLiteral("-in"), d.filePath(QStringLiteral("paf.pem")),
                          QStringLiteral("-pubout"), QStringLiteral("-out"), d.filePath(QStringLiteral("pub.pem"))});
    QFile::remove(d.filePath(QStringLiteral("paf.pem")));
    const QString arquivo = d.filePath(QStringLiteral("LMFC.txt"));
    const QDateTime inicio(QDate(2026, 12, 1), QTime(0, 0)), fim(QDate(2026, 12, 31), QTime(0, 0));

    TECF ecf(config());
    ecf.SetArqLOG(d.filePath(QStringLiteral("ECF.log")));
    // No key installed: the reading is written, not signed, and the signer says why.
    try {
        ecf.PafMF_LMFC_Espelho(inicio, fim, arquivo);
        ADD_FAILURE() << "signed without a key";
    } catch (const std::exception& e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("Erro ao ler a Chave"));
    }
    const QByteArray semAssinatura = lerArquivo(arquivo);
    ASSERT_FALSE(semAssinatura.isEmpty());
    EXPECT_FALSE(semAssinatura.contains("EAD"));

    // A key installed afterwards signs the next file: the event reads the setting at each signing.
    GravarConfigSegredo(kChavePAFECFConfig, QString::fromLatin1(pem), config());
    ecf.PafMF_LMFC_Espelho(inicio, fim, arquivo);
    EXPECT_TRUE(lerArquivo(arquivo).startsWith(semAssinatura));
    EXPECT_TRUE(testsupport::EADConfereOpenssl(arquivo, d.filePath(QStringLiteral("pub.pem"))));

    // Neither the ECF log, nor the last command label, nor the settings file holds the key's text.
    const QByteArray log = lerArquivo(ecf.ArqLOG());
    EXPECT_FALSE(log.isEmpty());
    const QByteArray configuracao = lerArquivo(config());
    for (const QByteArray& p : PedacosPEM(pem)) {
        EXPECT_FALSE(log.contains(p));
        EXPECT_FALSE(ecf.ComandoLOG().contains(p));
        EXPECT_FALSE(configuracao.contains(p));
    }
}

}  // namespace
