// The terminal's PAF key: the check the settings form runs before installing one, as a table of keys
// made by openssl; and the route's fiscal printer signing a fiscal-memory reading with the key kept
// protected in the terminal's settings, its EAD accepted by openssl, the key nowhere in the ECF log
// or the command labels, and no key installed leaving the file unsigned.
#include "FixtureECF.h"

#include <ChavePAF.h>

#include <QDir>
#include <QFile>
#include <QProcess>

namespace {

QByteArray lerArquivo(const QString& caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void gravarArquivo(const QString& caminho, const QByteArray& dados)
{
    QFile f(caminho);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(dados);
}

// The command-line openssl; its standard output, or a failure with its error output.
QByteArray openssl(const QStringList& argumentos)
{
    QProcess p;
    p.start(QStringLiteral("openssl"), argumentos);
    EXPECT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << argumentos.join(QLatin1Char(' ')).toStdString() << ": "
                               << p.readAllStandardError().toStdString();
    return p.readAllStandardOutput();
}

// A private key made by openssl in the folder; its PEM text.
QByteArray chave(const QDir& pasta, const QString& nome, const QStringList& argumentos)
{
    const QString arquivo = pasta.filePath(nome);
    openssl(argumentos + QStringList{QStringLiteral("-out"), arquivo});
    return lerArquivo(arquivo);
}

// Pieces of the PEM's body: none of them may turn up where the key must not be.
QList<QByteArray> pedacos(const QByteArray& pem)
{
    QList<QByteArray> r;
    for (const QByteArray& linha : pem.split('\n'))
        if (!linha.isEmpty() && !linha.startsWith("-----"))
            for (int i = 0; i + 16 <= linha.size(); i += 16)
                r << linha.mid(i, 16);
    return r;
}

TEST(ChavePAF, VerificacaoAntesDeInstalar)
{
    QTemporaryDir dir;
    const QDir d(dir.path());
    const QByteArray rsa1024 = chave(d, QStringLiteral("rsa1024.pem"),
                                     {QStringLiteral("genrsa"), QStringLiteral("-traditional"), QStringLiteral("1024")});
    gravarArquivo(d.filePath(QStringLiteral("base.pem")), rsa1024);
    const auto de1024 = [&](const QStringList& a) {
        return chave(d, QStringLiteral("derivada.pem"),
                     QStringList{QStringLiteral("pkey"), QStringLiteral("-in"), d.filePath(QStringLiteral("base.pem"))} + a);
    };
    const struct {
        const char* caso;
        QByteArray pem;
        QString recusa;
    } casos[] = {
        {"RSA 1024, PKCS#1", rsa1024, QString()},
        {"RSA 1024, PKCS#8, CR LF", de1024({}).replace("\n", "\r\n"), QString()},
        {"RSA 2048",
         chave(d, QStringLiteral("rsa2048.pem"), {QStringLiteral("genrsa"), QStringLiteral("2048")}),
         QStringLiteral("A chave do PAF-ECF deve ter 1024 bits; a chave do arquivo tem 2048 bits.")},
        {"RSA 512",
         chave(d, QStringLiteral("rsa512.pem"), {QStringLiteral("genrsa"), QStringLiteral("512")}),
         QStringLiteral("A chave do PAF-ECF deve ter 1024 bits; a chave do arquivo tem 512 bits.")},
        {"EC P-256",
         chave(d, QStringLiteral("ec.pem"),
               {QStringLiteral("genpkey"), QStringLiteral("-algorithm"), QStringLiteral("EC"), QStringLiteral("-pkeyopt"),
                QStringLiteral("ec_paramgen_curve:P-256")}),
         QStringLiteral("A chave do PAF-ECF deve ser RSA; a chave do arquivo é de outro tipo.")},
        {"chave com senha", de1024({QStringLiteral("-aes128"), QStringLiteral("-passout"), QStringLiteral("pass:segredo")}),
         QStringLiteral("A chave está protegida por senha: grave-a sem senha e importe-a de novo.")},
        {"só a chave pública", de1024({QStringLiteral("-pubout")}),
         QStringLiteral("O arquivo não contém uma chave privada PEM.")},
        {"PEM cortado", rsa1024.left(rsa1024.size() / 2), QStringLiteral("O arquivo não contém uma chave privada PEM.")},
        // bytes of the modulus zeroed: the key still reads
        {"módulo danificado", QByteArray(rsa1024).replace(100, 40, QByteArray(40, 'A')),
         QStringLiteral("A chave do arquivo está danificada: a assinatura feita com ela não confere.")},
        {"arquivo vazio", QByteArray(), QStringLiteral("O arquivo não contém uma chave privada PEM.")},
    };
    for (const auto& c : casos) {
        const QString recusa = VerificarChavePAF(c.pem);
        EXPECT_EQ(recusa, c.recusa) << c.caso;
        for (const QByteArray& p : pedacos(c.pem))
            EXPECT_FALSE(recusa.toLatin1().contains(p)) << c.caso;
    }
}

class ChavePAFRota : public testsupport::EmissaoECF {};

TEST_F(ChavePAFRota, LeituraAssinadaComAChaveDoTerminal)
{
    const QDir d(pasta.path());
    const QByteArray pem = chave(d, QStringLiteral("paf.pem"),
                                 {QStringLiteral("genrsa"), QStringLiteral("-traditional"), QStringLiteral("1024")});
    openssl({QStringLiteral("rsa"), QStringLiteral("-in"), d.filePath(QStringLiteral("paf.pem")), QStringLiteral("-pubout"),
             QStringLiteral("-out"), d.filePath(QStringLiteral("pub.pem"))});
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

    // The key installed afterwards is read at the next signing: the event reads the setting each time.
    GravarConfigSegredo(kChavePAFECFConfig, QString::fromLatin1(pem), config());
    ecf.PafMF_LMFC_Espelho(inicio, fim, arquivo);
    const QByteArray assinado = lerArquivo(arquivo);
    ASSERT_GT(assinado.size(), 259);
    const QByteArray conteudo = assinado.left(assinado.size() - 259);
    const QByteArray ead = assinado.right(259);
    ASSERT_TRUE(ead.startsWith("EAD")) << ead.toStdString();
    EXPECT_TRUE(conteudo.endsWith('\n'));
    gravarArquivo(d.filePath(QStringLiteral("conteudo.bin")), conteudo);
    gravarArquivo(d.filePath(QStringLiteral("assinatura.bin")), QByteArray::fromHex(ead.mid(3)));
    EXPECT_EQ(openssl({QStringLiteral("dgst"), QStringLiteral("-md5"), QStringLiteral("-verify"), d.filePath(QStringLiteral("pub.pem")),
                       QStringLiteral("-signature"), d.filePath(QStringLiteral("assinatura.bin")),
                       d.filePath(QStringLiteral("conteudo.bin"))}),
              QByteArray("Verified OK\n"));

    // Neither the ECF log, nor the last command label, nor the settings file holds the key's text.
    const QByteArray log = lerArquivo(ecf.ArqLOG());
    EXPECT_FALSE(log.isEmpty());
    const QByteArray configuracao = lerArquivo(config());
    for (const QByteArray& p : pedacos(pem)) {
        EXPECT_FALSE(log.contains(p));
        EXPECT_FALSE(ecf.ComandoLOG().contains(p));
        EXPECT_FALSE(configuracao.contains(p));
    }
}

}  // namespace
