// The EAD signature of the PAF files against the openssl program: the bytes of a signed file, what
// the readers accept, failures that leave the file as it was, the keys in their three text forms,
// the digests by name, and the fiscal documents' signature on the same process set-up.
#include <VOZaEAD.h>

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>

namespace {

struct Saida {
    int codigo = -1;
    QByteArray texto;
};

Saida Openssl(const QStringList& argumentos, const QByteArray& entrada = QByteArray())
{
    QProcess p;
    p.setProcessChannelMode(QProcess::SeparateChannels);
    p.start(QStringLiteral("openssl"), argumentos);
    if (!p.waitForStarted())
        return {};
    p.write(entrada);
    p.closeWriteChannel();
    p.waitForFinished(-1);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput()};
}

QByteArray Ler(const QString& caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void Gravar(const QString& caminho, const QByteArray& dados)
{
    QFile f(caminho);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(dados), dados.size());
}

QString Mensagem(const std::function<void()>& acao)
{
    try {
        acao();
    } catch (const EVOZaEADException& e) {
        return e.mensagem();
    } catch (const std::exception& e) {
        return QStringLiteral("(outra exceção) ") + QString::fromUtf8(e.what());
    }
    return QStringLiteral("(nenhuma exceção)");
}

// A folder with a 1024-bit key pair made by openssl, and a component that signs and verifies with it.
class EAD : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(pasta.isValid());
        ASSERT_EQ(Openssl({"genrsa", "-traditional", "-out", Caminho("chave.pem"), "1024"}).codigo, 0);
        ASSERT_EQ(Openssl({"rsa", "-in", Caminho("chave.pem"), "-pubout", "-out", Caminho("pub.pem")}).codigo, 0);
        privada = Ler(Caminho("chave.pem"));
        publica = Ler(Caminho("pub.pem"));
        ead.OnGetChavePrivada = [this](QByteArray& c) { c = privada; };
        ead.OnGetChavePublica = [this](QByteArray& c) { c = publica; };
    }

    QString Caminho(const QString& nome) const { return pasta.filePath(nome); }

    // Content and signature of a signed file split apart, checked by openssl.
    bool OpensslVerifica(const QByteArray& conteudo, const QByteArray& digitos)
    {
        Gravar(Caminho("conteudo.bin"), conteudo);
        Gravar(Caminho("assinatura.bin"), QByteArray::fromHex(digitos));
        return Openssl({"dgst", "-md5", "-verify", Caminho("pub.pem"), "-signature", Caminho("assinatura.bin"),
                        Caminho("conteudo.bin")})
                   .codigo
               == 0;
    }

    QTemporaryDir pasta;
    QByteArray privada;
    QByteArray publica;
    TVOZaEAD ead;
};

bool SoDigitosMaiusculos(const QByteArray& s)
{
    for (char c : s)
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F')))
            return false;
    return true;
}

TEST_F(EAD, AssinarArquivoEscreveConteudoQuebraEEADSemNadaDepois)
{
    const struct {
        const char* nome;
        QByteArray original;
        QByteArray assinado;  // the content the EAD line follows
    } casos[] = {
        {"sem quebra no fim", "E2B123\r\nU1ABC", "E2B123\r\nU1ABC\r\n"},
        {"termina em LF", "E2B123\nU1ABC\n", "E2B123\nU1ABC\n"},
        {"termina em CR LF", "E2B123\r\n", "E2B123\r\n"},
        {"vazio", "", "\r\n"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        const QString arquivo = Caminho("paf.txt");
        Gravar(arquivo, c.original);
        const QString linha = ead.AssinarArquivoComEAD(arquivo);
        const QByteArray depois = Ler(arquivo);
        ASSERT_EQ(depois.size(), c.assinado.size() + 259);
        EXPECT_EQ(depois.left(c.assinado.size()), c.assinado);
        const QByteArray eadLinha = depois.mid(c.assinado.size());
        EXPECT_EQ(eadLinha.left(3), "EAD");
        EXPECT_TRUE(SoDigitosMaiusculos(eadLinha.mid(3))) << eadLinha.constData();
        EXPECT_EQ(linha.toLatin1(), eadLinha);
        EXPECT_TRUE(OpensslVerifica(c.assinado, eadLinha.mid(3)));
        EXPECT_TRUE(ead.VerificarEADArquivo(arquivo));
        EXPECT_EQ(ead.FormaVerificada(), TVOZaEADFormaVerificada::PKCS1);
    }
}

TEST_F(EAD, AssinarDeNovoComRemocaoDaOMesmoArquivo)
{
    const QString arquivo = Caminho("paf.txt");
    Gravar(arquivo, "linha um\r\nlinha dois");
    ead.AssinarArquivoComEAD(arquivo, true);
    const QByteArray primeira = Ler(arquivo);
    ead.AssinarArquivoComEAD(arquivo, true);
    // PKCS #1 v1.5 is deterministic: the same content gives the same line.
    EXPECT_EQ(Ler(arquivo), primeira);
    // Without removal the old line becomes content.
    ead.AssinarArquivoComEAD(arquivo, false);
    const QByteArray dobrado = Ler(arquivo);
    EXPECT_EQ(dobrado.left(primeira.size()), primeira);
    EXPECT_EQ(dobrado.size(), primeira.size() + 2 + 259);
}

TEST_F(EAD, AssinarGuardaModoDoArquivoETrocaPeloNovoInteiro)
{
    const QString arquivo = Caminho("paf.txt");
    Gravar(arquivo, "conteudo\n");
    ASSERT_EQ(::chmod(QFile::encodeName(arquivo).constData(), 0640), 0);
    struct stat antes {};
    ASSERT_EQ(::stat(QFile::encodeName(arquivo).constData(), &antes), 0);
    ead.AssinarArquivoComEAD(arquivo, true);
    struct stat depois {};
    ASSERT_EQ(::stat(QFile::encodeName(arquivo).constData(), &depois), 0);
    EXPECT_EQ(depois.st_mode & 07777, 0640u);
    EXPECT_NE(depois.st_ino, antes.st_ino);
    // Nothing of the work is left in the folder.
    EXPECT_EQ(QDir(pasta.path()).entryList(QDir::Files | QDir::Hidden).size(), 3);
}

TEST_F(EAD, LeituraDoEADNoFim)
{
    Gravar(Caminho("paf.txt"), "dados do arquivo\r\n");
    const QString linha = ead.AssinarArquivoComEAD(Caminho("paf.txt"));
    const QByteArray assinado = Ler(Caminho("paf.txt"));
    const QByteArray conteudo = assinado.left(assinado.size() - 259);
    const QByteArray digitos = assinado.mid(conteudo.size() + 3);

    // Followed by CR LF: it still verifies, and removal takes the line breaks too.
    Gravar(Caminho("crlf.txt"), assinado + "\r\n");
    EXPECT_EQ(ead.LeEADArquivo(Caminho("crlf.txt")), linha + QStringLiteral("\r\n"));
    EXPECT_TRUE(ead.VerificarEADArquivo(Caminho("crlf.txt")));
    EXPECT_EQ(ead.RemoveEADArquivo(Caminho("crlf.txt")), linha + QStringLiteral("\r\n"));
    EXPECT_EQ(Ler(Caminho("crlf.txt")), conteudo);
    EXPECT_EQ(ead.RemoveEADArquivo(Caminho("crlf.txt")), QString());
    EXPECT_EQ(Ler(Caminho("crlf.txt")), conteudo);

    // Lower-case digits read back in upper case, and verify.
    Gravar(Caminho("minusculas.txt"), conteudo + "ead" + digitos.toLower());
    EXPECT_EQ(ead.LeEADArquivo(Caminho("minusculas.txt")), linha);
    EXPECT_TRUE(ead.VerificarEADArquivo(Caminho("minusculas.txt")));

    // A last line of the right length that is no EAD, and a file too short for one.
    Gravar(Caminho("outra.txt"), conteudo + "XYZ" + digitos);
    EXPECT_EQ(ead.LeEADArquivo(Caminho("outra.txt")), QString());
    Gravar(Caminho("curto.txt"), "EAD0123\r\n");
    EXPECT_EQ(ead.LeEADArquivo(Caminho("curto.txt")), QString());

    // The EAD handed apart, with or without its prefix, against the content alone.
    QByteArray semEAD = conteudo;
    QBuffer b(&semEAD);
    b.open(QIODevice::ReadOnly);
    EXPECT_TRUE(ead.VerificarEAD(b, linha));
    EXPECT_TRUE(ead.VerificarEAD(b, QString::fromLatin1(digitos)));

    // A list: the last line is the EAD and leaves the list.
    QStringList lista{QStringLiteral("dados do arquivo"), linha};
    EXPECT_TRUE(ead.VerificarEAD(lista));
    EXPECT_EQ(lista, QStringList{QStringLiteral("dados do arquivo")});
}

TEST_F(EAD, EADMalFormado)
{
    Gravar(Caminho("paf.txt"), "dados\r\n");
    ead.AssinarArquivoComEAD(Caminho("paf.txt"));
    const QByteArray assinado = Ler(Caminho("paf.txt"));
    const QByteArray conteudo = assinado.left(assinado.size() - 259);
    const QByteArray digitos = assinado.mid(conteudo.size() + 3);
    QByteArray outroDigito = digitos;
    outroDigito[10] = outroDigito[10] == '0' ? '1' : '0';
    QByteArray semEAD = conteudo;
    QBuffer b(&semEAD);
    b.open(QIODevice::ReadOnly);
    const struct {
        const char* nome;
        QString ead;
        QString mensagem;
    } casos[] = {
        {"255", QString::fromLatin1("EAD" + digitos.left(255)), QStringLiteral("EAD deve conter 256 caracteres")},
        {"257", QString::fromLatin1("EAD" + digitos + "0"), QStringLiteral("EAD deve conter 256 caracteres")},
        {"só o prefixo", QStringLiteral("EAD"), QStringLiteral("Registro EAD não informado ou não existe no final do Arquivo")},
        {"outra assinatura", QString::fromLatin1(outroDigito),
         QStringLiteral("Não foi possível verificar a assinatura do arquivo:\r\n\r\n"
                        "Verifique se a chave informada é mesmo a chave correta antes de continuar.\r\n\r\n"
                        "Verifique também se o arquivo foi assinado com a DLL de algum fabricante de impressoras fiscais, "
                        "os fabricantes de impressoras fiscais criptografam o MD5 do arquivo antes de efetuar a "
                        "criptografia para a assinatura EAD o que torna possível a verificação da assinatura somente "
                        "utilizando o aplicativo eECFc, somente este aplicativo possui as rotinas de descriptografia "
                        "para cada fabricante.")},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        EXPECT_EQ(Mensagem([&] { ead.VerificarEAD(b, c.ead); }), c.mensagem);
        EXPECT_EQ(ead.FormaVerificada(), TVOZaEADFormaVerificada::Nenhuma);
    }
    // No EAD at the end of a file.
    EXPECT_EQ(Mensagem([&] { ead.VerificarEAD(conteudo); }),
              QStringLiteral("Registro EAD não informado ou não existe no final do Arquivo"));
    QStringList vazia;
    EXPECT_EQ(Mensagem([&] { ead.VerificarEAD(vazia); }), QStringLiteral("Conteudo Informado é vazio"));
}

}  // namespace
