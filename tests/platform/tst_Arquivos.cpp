// The move that never replaces a file, the write renamed into place and the read that follows no
// link, the flushes, the file lock, and the read up to a cap.
#include <Arquivos.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>

#include <sys/stat.h>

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

// The new content replaces the old whole, owner-only, with no temporary name left; a link at the
// name is refused and what it points at stays as it was.
TEST(Arquivos, GravarAtomicamenteSubstituiENuncaEscrevePorUmLink)
{
    QTemporaryDir dir;
    const QString a = dir.filePath(QStringLiteral("a.tmp"));
    EXPECT_EQ(plat::GravarAtomicamente(a, "primeiro", false), 0);
    EXPECT_EQ(plat::GravarAtomicamente(a, "segundo", true), 0);
    EXPECT_EQ(ler(a), QByteArray("segundo"));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(a).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList({QStringLiteral("a.tmp")}));

    const QString alvo = dir.filePath(QStringLiteral("do_usuario"));
    const QString elo = dir.filePath(QStringLiteral("elo.tmp"));
    gravar(alvo, "meu");
    ASSERT_TRUE(QFile::link(alvo, elo));
    EXPECT_EQ(plat::GravarAtomicamente(elo, "requisicao", true), ELOOP);
    EXPECT_EQ(ler(alvo), QByteArray("meu"));
    EXPECT_TRUE(QFileInfo(elo).isSymLink());

    EXPECT_EQ(plat::GravarAtomicamente(dir.filePath(QStringLiteral("falta/x")), "x", false), ENOENT);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 3);
}

TEST(Arquivos, LerSemSeguirLinkSoArquivoComum)
{
    QTemporaryDir dir;
    const QString a = dir.filePath(QStringLiteral("resp.001"));
    gravar(a, "000-000 = CRT\r\n");
    QByteArray dados = "antes";
    EXPECT_EQ(plat::LerSemSeguirLink(a, 64, dados), 0);
    EXPECT_EQ(dados, QByteArray("000-000 = CRT\r\n"));
    EXPECT_EQ(plat::LerSemSeguirLink(a, 15, dados), 0);
    EXPECT_EQ(plat::LerSemSeguirLink(a, 14, dados), EFBIG);
    EXPECT_TRUE(dados.isEmpty());

    const QString elo = dir.filePath(QStringLiteral("elo.001"));
    ASSERT_TRUE(QFile::link(a, elo));
    EXPECT_EQ(plat::LerSemSeguirLink(elo, 64, dados), ELOOP);
    // A FIFO would keep an ordinary open waiting for a writer.
    const QString fifo = dir.filePath(QStringLiteral("fifo.001"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    EXPECT_EQ(plat::LerSemSeguirLink(fifo, 64, dados), EINVAL);
    EXPECT_EQ(plat::LerSemSeguirLink(dir.path(), 64, dados), EINVAL);
    EXPECT_EQ(plat::LerSemSeguirLink(dir.filePath(QStringLiteral("nada")), 64, dados), ENOENT);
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

// A file of the cap is read whole; one byte more is refused unread, naming the file and the cap; a
// file that is not there gives nothing and the system's words.
TEST(Arquivos, LerArquivoAteOLimite)
{
    QTemporaryDir dir;
    const QString caminho = dir.filePath(QStringLiteral("tabela.csv"));
    gravar(caminho, QByteArray(1024, 'x'));
    const std::optional<QByteArray> lido = plat::LerArquivoAte(caminho, 1024);
    ASSERT_TRUE(lido);
    EXPECT_EQ(*lido, QByteArray(1024, 'x'));

    gravar(caminho, QByteArray(1025, 'x'));
    try {
        plat::LerArquivoAte(caminho, 1024);
        ADD_FAILURE() << "read over the cap";
    } catch (const plat::EArquivoGrandeDemais& e) {
        EXPECT_EQ(e.mensagem(), QStringLiteral("O arquivo \"%1\" tem mais de 1 KiB.").arg(caminho));
    }
    // A file of 4 GiB is refused at once: sparse, it holds no data, and nothing of it is read.
    QFile grande(caminho);
    ASSERT_TRUE(grande.resize(4LL << 30));
    EXPECT_THROW(plat::LerArquivoAte(caminho, 10 << 20), plat::EArquivoGrandeDemais);

    QString erro;
    EXPECT_FALSE(plat::LerArquivoAte(dir.filePath(QStringLiteral("nao-existe")), 1024, &erro));
    EXPECT_FALSE(erro.isEmpty());

    EXPECT_EQ(plat::TextoTamanho(10 << 20), QStringLiteral("10 MiB"));
    EXPECT_EQ(plat::TextoTamanho(64 << 10), QStringLiteral("64 KiB"));
    EXPECT_EQ(plat::TextoTamanho(1536), QStringLiteral("1536 bytes"));
}

}  // namespace
