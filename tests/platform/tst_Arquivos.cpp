// The move that never replaces a file, and the flushes.
#include <Arquivos.h>

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>

namespace {

void gravar(const QString& caminho, const QByteArray& b)
{
    QFile f(caminho);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(b);
}

QByteArray ler(const QString& caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(Arquivos, RenomearSemSubstituirRecusaDestinoExistente)
{
    QTemporaryDir dir;
    const QString a = dir.filePath(QStringLiteral("a")), b = dir.filePath(QStringLiteral("b"));
    gravar(a, "novo");
    gravar(b, "antigo");
    EXPECT_EQ(plat::RenomearSemSubstituir(a, b), EEXIST);
    EXPECT_EQ(ler(b), QByteArray("antigo"));
    EXPECT_EQ(ler(a), QByteArray("novo"));

    QFile::remove(b);
    EXPECT_EQ(plat::RenomearSemSubstituir(a, b), 0);
    EXPECT_EQ(ler(b), QByteArray("novo"));
    EXPECT_FALSE(QFile::exists(a));
    EXPECT_EQ(plat::RenomearSemSubstituir(a, b), ENOENT);

    // Flushes of what exists, or not, never fail the caller.
    plat::SincronizarArquivo(b);
    plat::SincronizarArquivo(a);
    plat::SincronizarPasta(dir.path());
}

}  // namespace
