/*
 * Reuses password hashes by looking first in the process's memory, then in a folder named by an
 * environment variable, and generating one only when neither has it.
 */
#include "ArquivosDaExecucao.h"

#include <Segredos.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QMutex>
#include <QSaveFile>

namespace testsupport {

QString PastaDaExecucao()
{
    const QString pasta = qEnvironmentVariable("KESTRUNOVA_TEST_ARQUIVOS_EXECUCAO");
    // Unset variable and missing folder both give an empty string, which turns the disk copy off.
    return !pasta.isEmpty() && QDir(pasta).exists() ? pasta : QString();
}

QString HashSenhaTeste(const QString& senha)
{
    static QMutex mutex;
    static QHash<QString, QString> feitos;
    // Held until return, even while hashing, so threads asking for the same password generate it
    // once.
    QMutexLocker trava(&mutex);
    if (const auto it = feitos.constFind(senha); it != feitos.cend())
        return *it;
    QString arquivo;
    if (const QString pasta = PastaDaExecucao(); !pasta.isEmpty()) {
        const QString hashes = pasta + QStringLiteral("/hashes");
        QDir().mkpath(hashes);
        // By a digest of the password, which may hold any character.
        arquivo = hashes + QLatin1Char('/')
                  + QString::fromLatin1(QCryptographicHash::hash(senha.toUtf8(), QCryptographicHash::Sha256).toHex());
        QFile f(arquivo);
        if (f.open(QIODevice::ReadOnly)) {
            const QString guardado = QString::fromLatin1(f.readAll());
            // Content that fails this check is ignored, and the file is rewritten below.
            if (plat::EhHashSenha(guardado))
                return feitos[senha] = guardado;
        }
    }
    const QString hash = plat::GerarHashSenha(senha);
    if (!arquivo.isEmpty()) {
        // Whole or not at all: another test program may read it at the same moment.
        QSaveFile f(arquivo);
        // A failed write is ignored, since the hash is still returned from memory.
        if (f.open(QIODevice::WriteOnly)) {
            f.write(hash.toLatin1());
            f.commit();
        }
    }
    return feitos[senha] = hash;
}

}  // namespace testsupport
