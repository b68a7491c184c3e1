/*
 * Runs the openssl command as a child process, with key making and signature checking built on
 * that one runner. A crash or a non-zero exit is recorded as a test failure, but the caller still
 * goes on with whatever output came.
 */
#include "OpensslTeste.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace testsupport {

QByteArray Openssl(const QStringList& argumentos)
{
    QProcess p;
    p.start(QStringLiteral("openssl"), argumentos);
    p.waitForFinished(-1);
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0) << argumentos.join(QLatin1Char(' ')).toStdString() << ": "
                               << p.readAllStandardError().toStdString();
    return p.readAllStandardOutput();
}

QByteArray ChaveOpenssl(const QDir& pasta, const QString& nome, const QStringList& comando, const QStringList& depois)
{
    const QString arquivo = pasta.filePath(nome);
    Openssl(comando + QStringList{QStringLiteral("-out"), arquivo} + depois);
    QFile f(arquivo);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool EADConfereOpenssl(const QString& arquivo, const QString& chavePublica)
{
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray assinado = f.readAll();
    // 259 is 3 for "EAD" plus 256 digits. A file of exactly that size is refused, as nothing would
    // be left to verify.
    if (assinado.size() <= 259 || !assinado.right(259).startsWith("EAD"))
        return false;
    QTemporaryDir dir;
    const auto gravar = [&dir](const char* nome, const QByteArray& dados) {
        QFile s(dir.filePath(QString::fromLatin1(nome)));
        return s.open(QIODevice::WriteOnly) && s.write(dados) == dados.size();
    };
    // The 256 digits become the 128 raw bytes that -signature reads. A file of 1000 bytes leaves
    // 741 of content, including any line break just before "EAD".
    if (!gravar("conteudo", assinado.left(assinado.size() - 259)) ||
        !gravar("assinatura", QByteArray::fromHex(assinado.right(256))))
        return false;
    // A signature that does not match makes openssl exit non-zero, so the runner also fails the
    // test besides the false returned here.
    return Openssl({QStringLiteral("dgst"), QStringLiteral("-md5"), QStringLiteral("-verify"), chavePublica,
                    QStringLiteral("-signature"), dir.filePath(QStringLiteral("assinatura")),
                    dir.filePath(QStringLiteral("conteudo"))}) == "Verified OK\n";
}

QList<QByteArray> PedacosPEM(const QByteArray& pem)
{
    // Pieces do not cross lines and a shorter tail is dropped: 64 characters give four pieces, 40
    // give two.
    QList<QByteArray> r;
    for (const QByteArray& linha : pem.split('\n'))
        if (!linha.trimmed().isEmpty() && !linha.startsWith("-----"))
            for (int i = 0; i + 16 <= linha.size(); i += 16)
                r << linha.mid(i, 16);
    return r;
}

}  // namespace testsupport
