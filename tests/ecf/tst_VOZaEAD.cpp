// The EAD signature of the PAF files against the openssl program: the bytes of a signed file, what
// the readers accept, failures that leave the file as it was, the keys in their three text forms,
// the digests by name, and the fiscal documents' signature on the same process set-up.
#include <VOZaDFeSSL.h>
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
class VOZaEAD : public ::testing::Test {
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

TEST_F(VOZaEAD, AssinarArquivoEscreveConteudoQuebraEEADSemNadaDepois)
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

TEST_F(VOZaEAD, AssinarDeNovoComRemocaoDaOMesmoArquivo)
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

TEST_F(VOZaEAD, AssinarGuardaModoDoArquivoETrocaPeloNovoInteiro)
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

TEST_F(VOZaEAD, LeituraDoEADNoFim)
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

TEST_F(VOZaEAD, EADMalFormado)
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


QByteArray Sha256(const QString& caminho)
{
    return QCryptographicHash::hash(Ler(caminho), QCryptographicHash::Sha256);
}

// Writes beyond this size fail with EFBIG (the signal that would end the process ignored), as on a
// full disk; the limit goes back when the test's scope ends.
class LimiteDeGravacao {
public:
    explicit LimiteDeGravacao(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &m_antes);
        m_sinal = std::signal(SIGXFSZ, SIG_IGN);
        rlimit novo = m_antes;
        novo.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &novo);
    }
    ~LimiteDeGravacao()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_antes);
        std::signal(SIGXFSZ, m_sinal);
    }

private:
    rlimit m_antes{};
    void (*m_sinal)(int) = nullptr;
};

TEST_F(VOZaEAD, FalhaAoAssinarDeixaOArquivoComoEra)
{
    QByteArray danificada = privada;
    danificada[100] = danificada[100] == 'A' ? 'B' : 'A';
    danificada.remove(200, 40);
    const QByteArray cifrada = Openssl({"rsa", "-in", Caminho("chave.pem"), "-aes128", "-passout", "pass:x"}).texto;
    ASSERT_TRUE(cifrada.contains("ENCRYPTED"));
    const QString arquivo = Caminho("paf.txt");
    // A signed file without a final line feed before its EAD: both removal and the line break would
    // change it.
    Gravar(arquivo, "E2B123\r\nU1ABC");
    ead.AssinarArquivoComEAD(arquivo);
    Gravar(arquivo, Ler(arquivo) + "\r\nmais uma linha");
    const QByteArray original = Ler(arquivo);
    const QByteArray hashAntes = Sha256(arquivo);
    const bool root = ::geteuid() == 0;

    const struct {
        const char* nome;
        std::function<void()> preparar;
        QString mensagem;
    } casos[] = {
        {"sem chave", [&] { ead.OnGetChavePrivada = nullptr; }, QStringLiteral("Erro ao ler a Chave")},
        {"chave vazia", [&] { ead.OnGetChavePrivada = [](QByteArray& c) { c.clear(); }; },
         QStringLiteral("Erro ao ler a Chave")},
        {"PEM danificado", [&] { ead.OnGetChavePrivada = [&](QByteArray& c) { c = danificada; }; },
         QStringLiteral("Erro ao ler a Chave")},
        {"só a chave pública", [&] { ead.OnGetChavePrivada = [&](QByteArray& c) { c = publica; }; },
         QStringLiteral("Erro ao ler a Chave")},
        // No password is asked for (on no terminal either): the key is simply unreadable.
        {"PEM cifrado", [&] { ead.OnGetChavePrivada = [&](QByteArray& c) { c = cifrada; }; },
         QStringLiteral("Erro ao ler a Chave")},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        c.preparar();
        for (bool remover : {true, false}) {
            EXPECT_EQ(Mensagem([&] { ead.AssinarArquivoComEAD(arquivo, remover); }), c.mensagem);
            EXPECT_EQ(Sha256(arquivo), hashAntes);
        }
        EXPECT_EQ(Mensagem([&] { ead.CalcularEADArquivo(arquivo); }), c.mensagem);
    }
    ead.OnGetChavePrivada = [this](QByteArray& k) { k = privada; };

    // The disk refuses the new content halfway (as a full one would).
    {
        LimiteDeGravacao limite(rlim_t(original.size() / 2));
        const QString m = Mensagem([&] { ead.AssinarArquivoComEAD(arquivo, true); });
        EXPECT_TRUE(m.startsWith(QStringLiteral("Erro ao gravar o arquivo ") + arquivo)) << m.toStdString();
    }
    EXPECT_EQ(Sha256(arquivo), hashAntes);

    // A folder where no file can be made (the system's administrator writes anywhere).
    if (!root) {
        ASSERT_EQ(::chmod(QFile::encodeName(pasta.path()).constData(), 0555), 0);
        const QString m = Mensagem([&] { ead.AssinarArquivoComEAD(arquivo, true); });
        ::chmod(QFile::encodeName(pasta.path()).constData(), 0755);
        EXPECT_TRUE(m.startsWith(QStringLiteral("Erro ao gravar o arquivo "))) << m.toStdString();
        EXPECT_EQ(Sha256(arquivo), hashAntes);
        // A file its user may not change is not replaced by a signed one either.
        ASSERT_EQ(::chmod(QFile::encodeName(arquivo).constData(), 0444), 0);
        EXPECT_NE(Mensagem([&] { ead.AssinarArquivoComEAD(arquivo, true); }), QStringLiteral("(nenhuma exceção)"));
        ::chmod(QFile::encodeName(arquivo).constData(), 0644);
        EXPECT_EQ(Sha256(arquivo), hashAntes);
    }
    // Nothing of the failed attempts is left in the folder.
    EXPECT_FALSE(QDir(pasta.path()).entryList(QDir::Files | QDir::Hidden).join(' ').contains(QStringLiteral(".paf.txt.")));
    EXPECT_EQ(Ler(arquivo), original);
}

TEST_F(VOZaEAD, NomesDeArquivoConferidosPrimeiro)
{
    const QString falta = Caminho("nao-existe.txt");
    const QString naoEncontrado = QStringLiteral("Arquivo: ") + falta + QStringLiteral(" não encontrado!");
    const QString semNome = QStringLiteral("Nome do arquivo não informado!");
    const std::function<void(const QString&)> operacoes[] = {
        [&](const QString& n) { ead.CalcularHashArquivo(n, dgstMD5, outHexa); },
        [&](const QString& n) { ead.CalcularAssinaturaArquivo(n, dgstMD5, outHexa); },
        [&](const QString& n) { ead.CalcularEADArquivo(n); },
        [&](const QString& n) { ead.LeEADArquivo(n); },
        [&](const QString& n) { ead.RemoveEADArquivo(n); },
        [&](const QString& n) { ead.VerificarEADArquivo(n); },
        [&](const QString& n) { ead.AssinarArquivoComEAD(n, true); },
        [&](const QString& n) { ead.ConverteXMLeECFcParaOpenSSL(n); },
        [&](const QString& n) {
            QByteArray pub, priv;
            ead.LerChavesArquivoPFX(n, "x", pub, priv);
        },
    };
    int i = 0;
    for (const auto& op : operacoes) {
        SCOPED_TRACE(i++);
        EXPECT_EQ(Mensagem([&] { op(QStringLiteral("  ")); }), semNome);
        EXPECT_EQ(Mensagem([&] { op(falta); }), naoEncontrado);
        EXPECT_FALSE(QFile::exists(falta));
    }
    ead.OnGetChavePublica = nullptr;
    EXPECT_EQ(Mensagem([&] { ead.VerificarEAD(QByteArray(300, 'x')); }),
              QStringLiteral("Registro EAD não informado ou não existe no final do Arquivo"));
    Gravar(Caminho("paf.txt"), "x");
    ead.AssinarArquivoComEAD(Caminho("paf.txt"));
    EXPECT_EQ(Mensagem([&] { ead.VerificarEADArquivo(Caminho("paf.txt")); }),
              QStringLiteral("Chave RSA Publica não especificada no evento: \"OnGetChavePublica\""));
}

TEST_F(VOZaEAD, DigestsComoOsDoOpenssl)
{
    QByteArray entrada;
    for (int i = 0; i < 5000; ++i)
        entrada += char(i * 7);
    Gravar(Caminho("entrada.bin"), entrada);
    const struct {
        TVOZaEADDgst digest;
        QStringList opcoes;
    } casos[] = {
        {dgstMD4, {"-md4", "-provider", "legacy", "-provider", "default"}},
        {dgstMD5, {"-md5"}},
        {dgstRMD160, {"-rmd160", "-provider", "legacy", "-provider", "default"}},
        {dgstSHA1, {"-sha1"}},
        {dgstSHA256, {"-sha256"}},
        {dgstSHA512, {"-sha512"}},
    };
    ead.SetBufferSize(1024);
    for (const auto& c : casos) {
        SCOPED_TRACE(c.opcoes.first().toStdString());
        const Saida s = Openssl(QStringList{"dgst", "-binary"} + c.opcoes, entrada);
        ASSERT_EQ(s.codigo, 0);
        ASSERT_FALSE(s.texto.isEmpty());
        EXPECT_EQ(ead.CalcularHash(entrada, c.digest, outBinary), s.texto);
        EXPECT_EQ(ead.CalcularHash(entrada, c.digest, outHexa), s.texto.toHex().toUpper());
        EXPECT_EQ(ead.CalcularHash(entrada, c.digest, outBase64), s.texto.toBase64());
        EXPECT_EQ(ead.CalcularHashArquivo(Caminho("entrada.bin"), c.digest, outBinary), s.texto);
    }
    for (const auto& par : {std::pair{dgstMD2, "md2"}, std::pair{dgstSHA, "sha"}}) {
        const auto digest = par.first;
        const char* const nome = par.second;
        EXPECT_EQ(Mensagem([&] { ead.CalcularHash(entrada, digest, outHexa); }),
                  QStringLiteral("Erro ao carregar Digest: ") + QLatin1String(nome));
        EXPECT_EQ(Mensagem([&] { ead.CalcularAssinatura(entrada, digest, outHexa); }),
                  QStringLiteral("Erro ao carregar Digest: ") + QLatin1String(nome));
    }
    // A list as it saves itself: each line in the program's code page and CR LF.
    EXPECT_EQ(ead.CalcularHash(QStringList{QStringLiteral("ação"), QString()}, dgstMD5, outBinary),
              QCryptographicHash::hash(QByteArray("a\xe7\xe3o\r\n\r\n"), QCryptographicHash::Md5));
    EXPECT_EQ(ead.MD5FromString("abc"), QStringLiteral("900150983CD24FB0D6963F7D28E17F72"));
    EXPECT_EQ(ead.MD5FromFile(Caminho("entrada.bin")),
              QString::fromLatin1(QCryptographicHash::hash(entrada, QCryptographicHash::Md5).toHex().toUpper()));
}

TEST_F(VOZaEAD, AssinaturasComoAsDoOpensslEVerificadas)
{
    const QByteArray entrada = QByteArrayLiteral("Relatório PAF\r\nlinha 2\r\n");
    const struct {
        TVOZaEADDgst digest;
        const char* opcao;
    } casos[] = {{dgstMD5, "-md5"}, {dgstSHA1, "-sha1"}, {dgstSHA256, "-sha256"}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.opcao);
        const Saida s = Openssl({"dgst", c.opcao, "-sign", Caminho("chave.pem")}, entrada);
        ASSERT_EQ(s.codigo, 0);
        const QByteArray assinatura = ead.CalcularAssinatura(entrada, c.digest, outBinary);
        EXPECT_EQ(assinatura, s.texto);
        EXPECT_EQ(ead.CalcularAssinatura(entrada, c.digest, outHexa), s.texto.toHex().toUpper());
        EXPECT_TRUE(ead.VerificarAssinatura(entrada, assinatura, c.digest));
        QByteArray alterada = assinatura;
        alterada[5] = char(alterada.at(5) ^ 1);
        EXPECT_FALSE(ead.VerificarAssinatura(entrada, alterada, c.digest));
        EXPECT_FALSE(ead.VerificarAssinatura(entrada + " ", assinatura, c.digest));
    }
    EXPECT_EQ(ead.CalcularEAD(entrada), QString::fromLatin1(ead.CalcularAssinatura(entrada, dgstMD5, outHexa)));
    EXPECT_EQ(ead.CalcularEAD(entrada).size(), 256);
}

TEST_F(VOZaEAD, BlocosEProgresso)
{
    ead.SetBufferSize(100);
    EXPECT_EQ(ead.BufferSize(), 1024);
    ead.SetBufferSize(4096);
    EXPECT_EQ(ead.BufferSize(), 4096);
    ead.SetBufferSize(1024);

    QList<std::pair<qint64, qint64>> passos;
    ead.OnProgress = [&](qint64 pos, qint64 total) { passos.append({pos, total}); };
    Gravar(Caminho("paf.txt"), QByteArray(2500, 'x'));
    ead.CalcularHashArquivo(Caminho("paf.txt"), dgstMD5, outHexa);
    const QList<std::pair<qint64, qint64>> blocos{{0, 2500}, {1024, 2500}, {2048, 2500}, {2500, 2500}};
    EXPECT_EQ(passos, blocos);
    // Signing reports the content that is signed: here the line break it adds.
    passos.clear();
    ead.AssinarArquivoComEAD(Caminho("paf.txt"));
    ASSERT_FALSE(passos.isEmpty());
    EXPECT_EQ(passos.first(), (std::pair<qint64, qint64>{0, 2502}));
    EXPECT_EQ(passos.last(), (std::pair<qint64, qint64>{2502, 2502}));
    // Verification digests the part before the EAD line.
    passos.clear();
    EXPECT_TRUE(ead.VerificarEADArquivo(Caminho("paf.txt")));
    EXPECT_EQ(passos.last(), (std::pair<qint64, qint64>{2502, 2502}));
}

TEST_F(VOZaEAD, GerarChavesComoOOpensslAsAceita)
{
    QByteArray pub;
    QByteArray priv;
    ead.GerarChaves(pub, priv);
    EXPECT_TRUE(priv.startsWith("-----BEGIN RSA PRIVATE KEY-----\n"));
    EXPECT_TRUE(pub.startsWith("-----BEGIN PUBLIC KEY-----\n"));
    EXPECT_FALSE(priv.contains('\r'));
    Gravar(Caminho("gerada.pem"), priv);
    const Saida check = Openssl({"rsa", "-in", Caminho("gerada.pem"), "-check", "-noout"});
    EXPECT_EQ(check.codigo, 0);
    const Saida texto = Openssl({"rsa", "-in", Caminho("gerada.pem"), "-text", "-noout"});
    EXPECT_TRUE(texto.texto.contains("Private-Key: (1024 bit"));
    EXPECT_TRUE(texto.texto.contains("publicExponent: 65537 (0x10001)"));
    EXPECT_EQ(Openssl({"rsa", "-in", Caminho("gerada.pem"), "-pubout"}).texto, pub);
    // Saved, the private key is its owner's alone, also over a file anyone could read.
    Gravar(Caminho("salva.pem"), "antiga");
    ASSERT_EQ(::chmod(QFile::encodeName(Caminho("salva.pem")).constData(), 0644), 0);
    TVOZaEAD::GravarChaveArquivo(Caminho("salva.pem"), priv);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(Caminho("salva.pem")).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_TRUE(Ler(Caminho("salva.pem")) == priv);
    // A second pair is another key.
    QByteArray pub2;
    QByteArray priv2;
    ead.GerarChaves(pub2, priv2);
    EXPECT_NE(pub2, pub);
    // And the pair signs and verifies an EAD.
    privada = priv;
    publica = pub;
    Gravar(Caminho("paf.txt"), "x\r\n");
    ead.AssinarArquivoComEAD(Caminho("paf.txt"));
    EXPECT_TRUE(ead.VerificarEADArquivo(Caminho("paf.txt")));
}

TEST_F(VOZaEAD, ChavesDeUmPFX)
{
    ASSERT_EQ(Openssl({"req", "-x509", "-new", "-key", Caminho("chave.pem"), "-subj", "/CN=Software House Teste", "-days",
                       "2", "-out", Caminho("cert.pem")})
                  .codigo,
              0);
    for (bool legado : {false, true}) {
        SCOPED_TRACE(legado ? "cifras antigas" : "cifras atuais");
        QStringList args{"pkcs12", "-export", "-inkey", Caminho("chave.pem"), "-in", Caminho("cert.pem"), "-passout",
                         "pass:Senha-1", "-out", Caminho("chave.pfx")};
        if (legado)
            args << "-legacy";
        ASSERT_EQ(Openssl(args).codigo, 0);
        QByteArray pub;
        QByteArray priv;
        ead.LerChavesArquivoPFX(Caminho("chave.pfx"), "Senha-1", pub, priv);
        // Compared without printing: a key never reaches the test's output.
        EXPECT_TRUE(priv == privada);
        EXPECT_EQ(pub, publica);
        QFile f(Caminho("chave.pfx"));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        ead.LerChavesPFX(f, "Senha-1", pub, priv);
        EXPECT_EQ(pub, publica);
        EXPECT_EQ(Mensagem([&] { ead.LerChavesArquivoPFX(Caminho("chave.pfx"), "errada", pub, priv); }),
                  QStringLiteral("Erro ao interpretar PFX"));
        EXPECT_TRUE(pub.isEmpty());
        EXPECT_TRUE(priv.isEmpty());
    }
    QByteArray pub;
    QByteArray priv;
    EXPECT_EQ(Mensagem([&] { ead.LerChavesPFX(QByteArray("isto não é um PFX"), "Senha-1", pub, priv); }),
              QStringLiteral("Erro ao ler PFX"));
}

TEST_F(VOZaEAD, FormaXMLDaChavePublica)
{
    const QByteArray modulo = Openssl({"rsa", "-pubin", "-in", Caminho("pub.pem"), "-modulus", "-noout"}).texto.trimmed();
    ASSERT_TRUE(modulo.startsWith("Modulus="));
    const QString esperado = QStringLiteral("<?xml version=\"1.0\"?>\r\n\r\n<empresa_desenvolvedora>\r\n"
                                            "  <nome>Soft Ação</nome>\r\n  <chave>\r\n    <modulo>")
                             + QString::fromLatin1(modulo.mid(8))
                             + QStringLiteral("</modulo>\r\n    <expoente_publico>10001</expoente_publico>\r\n"
                                              "  </chave>\r\n</empresa_desenvolvedora>\r\n");
    EXPECT_EQ(ead.GerarXMLeECFc(QStringLiteral("Soft Ação")), esperado);
    QString m;
    QString e;
    ead.CalcularModuloeExpoente(m, e);
    EXPECT_EQ(m.toLatin1(), modulo.mid(8));
    EXPECT_EQ(e, QStringLiteral("10001"));

    // The file form: one more CR LF, the name in the program's code page; an old file replaced.
    Gravar(Caminho("Soft Ação.xml"), "antigo");
    EXPECT_TRUE(ead.GerarXMLeECFc(QStringLiteral("Soft Ação"), pasta.path()));
    const QByteArray arquivo = Ler(Caminho("Soft Ação.xml"));
    EXPECT_EQ(arquivo, (esperado + QStringLiteral("\r\n")).toLatin1());
    // Read back into the same public key, from the file and as the public key's text.
    EXPECT_EQ(ead.ConverteXMLeECFcParaOpenSSL(Caminho("Soft Ação.xml")), publica);
    ead.OnGetChavePublica = [&](QByteArray& c) { c = arquivo; };
    Gravar(Caminho("paf.txt"), "x\r\n");
    ead.AssinarArquivoComEAD(Caminho("paf.txt"));
    EXPECT_TRUE(ead.VerificarEADArquivo(Caminho("paf.txt")));

    // Names that would lead out of the folder, or nowhere.
    for (const QString& nome : {QStringLiteral("../fora"), QStringLiteral("a/b"), QStringLiteral("a\\b"),
                                QStringLiteral(".."), QString(), QStringLiteral("  "), QStringLiteral("a") + QChar(0) + "b"}) {
        SCOPED_TRACE(nome.toStdString());
        // A message is a C string: the name is told up to its NUL.
        EXPECT_EQ(Mensagem([&] { ead.GerarXMLeECFc(nome, pasta.path()); }),
                  QStringLiteral("Nome da software house inválido para nome de arquivo: ") + nome.section(QChar(0), 0, 0));
    }
    EXPECT_FALSE(QFile::exists(QDir(pasta.path()).filePath(QStringLiteral("../fora.xml"))));
}

TEST_F(VOZaEAD, ChaveXMLMalFormada)
{
    const struct {
        const char* xml;
        const char* mensagem;
    } casos[] = {
        {"<modulo></modulo><expoente_publico>10001</expoente_publico>", "Erro: Modulo não informada"},
        {"<modulo>C0FFEE</modulo>", "Erro: Expoente não informado"},
        {"<modulo>C0FFEE</modulo><expoente_publico>ZZ</expoente_publico>", "Erro: Expoente inválido"},
        {"<modulo>XYZ</modulo><EXPOENTE_PUBLICO>10001</EXPOENTE_PUBLICO>", "Erro: Modulo inválido"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.xml);
        ead.OnGetChavePublica = [&](QByteArray& k) { k = c.xml; };
        QString m;
        QString e;
        EXPECT_EQ(Mensagem([&] { ead.CalcularModuloeExpoente(m, e); }), QString::fromUtf8(c.mensagem));
    }
    // Tags in any case, a missing closing tag taking the rest of the text.
    ead.OnGetChavePublica = [&](QByteArray& k) { k = "<modulo> C0FFEE </MODULO><Expoente_Publico>3"; };
    QString m;
    QString e;
    ead.CalcularModuloeExpoente(m, e);
    EXPECT_EQ(m, QStringLiteral("C0FFEE"));
    EXPECT_EQ(e, QStringLiteral("3"));
}

TEST_F(VOZaEAD, FormaOpenSSHDaChavePublica)
{
    const QString ssh = ead.ConverteChavePublicaParaOpenSSH();
    ASSERT_TRUE(ssh.startsWith(QStringLiteral("ssh-rsa ")));
    const QByteArray blob = QByteArray::fromBase64(ssh.mid(8).toLatin1());
    // "ssh-rsa", the exponent 65537 as three bytes, the modulus with one leading zero byte.
    EXPECT_EQ(blob.left(18), QByteArray("\0\0\0\x07ssh-rsa\0\0\0\x03\x01\x00\x01", 18));
    EXPECT_EQ(blob.mid(18, 5), QByteArray("\0\0\0\x81\0", 5));
    EXPECT_EQ(blob.size(), 18 + 4 + 129);
    const QByteArray modulo = Openssl({"rsa", "-pubin", "-in", Caminho("pub.pem"), "-modulus", "-noout"}).texto.trimmed();
    EXPECT_EQ(blob.mid(22).toHex().toUpper(), "00" + modulo.mid(8));
    EXPECT_EQ(ead.ConverterChavePublicaDeOpenSSH(ssh), publica);
    EXPECT_EQ(ead.ConverterChavePublicaDeOpenSSH(ssh + QStringLiteral(" comentario@maquina")), publica);
    for (const QString& ruim : {QStringLiteral("ssh-dss AAAAB3NzaC1kc3MAAAA="), QStringLiteral("ssh-rsa"),
                                QStringLiteral("ssh-rsa ") + QString::fromLatin1(blob.left(30).toBase64())}) {
        SCOPED_TRACE(ruim.toStdString());
        EXPECT_EQ(Mensagem([&] { ead.ConverterChavePublicaDeOpenSSH(ruim); }),
                  QStringLiteral("Conteudo de chave Publica de OpenSSH inválido"));
    }
}

TEST_F(VOZaEAD, FormaDosFabricantesVerificada)
{
    // The makers' libraries sign a block of their own that holds the MD5 somewhere: a raw private
    // operation over it (openssl's decrypt without padding is the bare private-key power).
    const QByteArray conteudo = QByteArrayLiteral("E2B123\r\nU1ABC\r\n");
    const QByteArray md5 = QCryptographicHash::hash(conteudo, QCryptographicHash::Md5);
    const auto assinar = [&](const QByteArray& bloco) {
        Gravar(Caminho("bloco.bin"), bloco);
        const Saida s = Openssl({"pkeyutl", "-decrypt", "-inkey", Caminho("chave.pem"), "-pkeyopt", "rsa_padding_mode:none",
                                 "-in", Caminho("bloco.bin")});
        EXPECT_EQ(s.codigo, 0);
        EXPECT_EQ(s.texto.size(), 128);
        return s.texto.toHex().toUpper();
    };
    QByteArray bloco(128, '\x5a');
    bloco[0] = '\0';
    bloco.replace(40, 16, md5);
    EXPECT_TRUE(ead.VerificarEAD(conteudo + "EAD" + assinar(bloco)));
    EXPECT_EQ(ead.FormaVerificada(), TVOZaEADFormaVerificada::Fabricante);

    QByteArray semMD5(128, '\x5a');
    semMD5[0] = '\0';
    EXPECT_TRUE(Mensagem([&] { ead.VerificarEAD(conteudo + "EAD" + assinar(semMD5)); })
                    .startsWith(QStringLiteral("Não foi possível verificar a assinatura do arquivo:")));
    EXPECT_EQ(ead.FormaVerificada(), TVOZaEADFormaVerificada::Nenhuma);
    // A value the key's modulus cannot hold is no signature of it.
    EXPECT_EQ(Mensagem([&] { ead.VerificarEAD(conteudo + "EAD" + QByteArray(256, 'F')); }),
              QStringLiteral("Erro ao descriptografar EAD"));
}

// The fiscal documents and the EAD share the process's providers: signing an EAD first leaves the
// documents' certificate (a PFX of the old ciphers, which only the legacy provider opens) and their
// digests working.
TEST_F(VOZaEAD, DocumentosFiscaisAssinamDepoisDeUmEAD)
{
    Gravar(Caminho("paf.txt"), "E2B123\r\n");
    ead.AssinarArquivoComEAD(Caminho("paf.txt"));
    EXPECT_TRUE(ead.VerificarEADArquivo(Caminho("paf.txt")));
    EXPECT_FALSE(ead.CalcularHash(QByteArray("x"), dgstRMD160, outHexa).isEmpty());

    ASSERT_EQ(Openssl({"req", "-x509", "-new", "-key", Caminho("chave.pem"), "-subj", "/CN=EMPRESA TESTE:11222333000181",
                       "-days", "2", "-out", Caminho("cert.pem")})
                  .codigo,
              0);
    ASSERT_EQ(Openssl({"pkcs12", "-export", "-legacy", "-inkey", Caminho("chave.pem"), "-in", Caminho("cert.pem"),
                       "-passout", "pass:Senha-1", "-out", Caminho("empresa.pfx")})
                  .codigo,
              0);
    TDFeSSL ssl;
    ssl.SetSSLCryptLib(cryOpenSSL);
    ssl.SetArquivoPFX(Caminho("empresa.pfx"));
    ssl.SetSenha("Senha-1");
    const QByteArray entrada = QByteArrayLiteral("<SignedInfo>nota</SignedInfo>");
    const Saida s = Openssl({"dgst", "-sha256", "-sign", Caminho("chave.pem")}, entrada);
    ASSERT_EQ(s.codigo, 0);
    EXPECT_EQ(ssl.CalcHash(entrada, dgstSHA256, outBinary, true), s.texto);
    EXPECT_EQ(ssl.CalcHash(entrada, dgstMD4, outHexa), ead.CalcularHash(entrada, dgstMD4, outHexa));
    // And the EAD once more after the documents.
    EXPECT_TRUE(ead.VerificarEADArquivo(Caminho("paf.txt")));
}

TEST_F(VOZaEAD, VersaoDaBiblioteca)
{
    const QList<QByteArray> palavras = Openssl({"version"}).texto.split(' ');
    ASSERT_GE(palavras.size(), 2);
    EXPECT_EQ(ead.OpenSSL_Version().toLatin1(), palavras.at(1));
}

}  // namespace
