// The move that never replaces a file, the flushes, and the file lock.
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

// One holder at a time, even within one process (each lock is an open file of its own); the next
// one takes it once the holder lets go, and a folder that is not there says so.
TEST(Arquivos, TravaDeArquivoUmDonoPorVez)
{
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath(QStringLiteral("x.lock"));
    {
        const plat::TravaArquivo dono(arquivo, true);
        ASSERT_TRUE(dono.travada());
        EXPECT_EQ(QFile::permissions(arquivo) & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());
        const plat::TravaArquivo outro(arquivo, false);
        EXPECT_FALSE(outro.travada());
        EXPECT_FALSE(outro.falhouAoAbrir());
        EXPECT_EQ(outro.erro(), EWOULDBLOCK);
    }
    EXPECT_TRUE(plat::TravaArquivo(arquivo, false).travada());
    EXPECT_TRUE(QFile::exists(arquivo));
    const plat::TravaArquivo semPasta(pasta.filePath(QStringLiteral("nao/existe.lock")), true);
    EXPECT_FALSE(semPasta.travada());
    EXPECT_TRUE(semPasta.falhouAoAbrir());
    EXPECT_EQ(semPasta.erro(), ENOENT);
}

}  // namespace
