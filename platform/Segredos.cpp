/*
 * Encrypts secrets with AES-256-GCM under a key file kept per machine, and hashes and checks
 * passwords with PBKDF2. ProtegerSegredo fetches the key, creating it if needed, and encrypts;
 * DesprotegerSegredo decodes the value, fetches the key without ever creating one, and decrypts.
 * Password hashes need no key, since each carries its own salt and iteration count. Failures
 * travel as Erro, to which the public functions add what was being attempted.
 */
#include "Segredos.h"

#include "Abortar.h"
#include "Arquivos.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringList>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plat {

namespace {

// Marks a protected value; Base64 of nonce, ciphertext and tag follows. If this text changed,
// values already stored would no longer be recognised and would be returned as if they were plain
// text.
constexpr char kPrefixoProtegido[] = "KSP1:";
// Authenticated together with the text, so that a value cannot be passed off as another version.
constexpr unsigned char kDadosAssociados[] = {'K', 'S', 'P', '1'};
// Sizes in bytes: the AES-256 key, the usual 96-bit GCM nonce and the full 128-bit tag. The key
// file must be exactly kTamChave long.
constexpr int kTamChave = 32;
constexpr int kTamNonce = 12;
constexpr int kTamTag = 16;

constexpr char kEsquemaSenha[] = "pbkdf2-sha256";
// Used for new hashes only. VerificarSenha takes the count stored in each hash, so a change here
// leaves older hashes valid, as long as it stays within kMaxIteracoesSenha.
constexpr int kIteracoesSenha = 120000;
// Above this a stored value would hold the login for minutes; such a value is not ours.
constexpr int kMaxIteracoesSenha = 10000000;
constexpr int kTamSal = 16;
constexpr int kTamDigest = 32;

QString prefixoProtegido() { return QString::fromLatin1(kPrefixoProtegido); }

QString textoErrno(int e) { return TextoErrno(e); }

// Wipes the key on destruction, also when an exception unwinds the stack. Copying is deleted so
// that no second copy is made by accident. OPENSSL_cleanse is used because a compiler may drop a
// memset on memory about to die.
struct Chave {
    unsigned char bytes[kTamChave] = {};
    Chave() = default;
    Chave(const Chave&) = delete;
    Chave& operator=(const Chave&) = delete;
    ~Chave() { OPENSSL_cleanse(bytes, sizeof bytes); }
};

void aleatorio(unsigned char* destino, int tamanho)
{
    // RAND_bytes reports success with 1 only; going on after a failure would leave a predictable
    // key, nonce or salt.
    if (RAND_bytes(destino, tamanho) != 1)
        throw Erro(QStringLiteral("o gerador de números aleatórios do sistema falhou."));
}

// Sole owner of a file descriptor, closed on every way out of the scope.
class Descritor {
public:
    explicit Descritor(int fd) : m_fd(fd) {}
    Descritor(const Descritor&) = delete;
    Descritor& operator=(const Descritor&) = delete;
    ~Descritor() { fechar(); }
    int fd() const { return m_fd; }
    // Resets m_fd so that the destructor does not close the number again, which by then could
    // belong to a file opened by another thread. The result of close() is returned for the writer,
    // which has to check it.
    int fechar()
    {
        int r = 0;
        if (m_fd >= 0)
            r = ::close(m_fd);
        m_fd = -1;
        return r;
    }

private:
    int m_fd;
};

// Reads the key of an existing file. False when there is no file; throws when the file is there but
// must not or cannot be used.
bool lerChaveExistente(const QString& caminho, Chave& chave)
{
    const QByteArray local = QFile::encodeName(caminho);
    Descritor arquivo(::open(local.constData(), O_RDONLY | O_CLOEXEC));
    if (arquivo.fd() < 0) {
        // errno is copied at once, because building the message may change it.
        const int e = errno;
        // Only a missing file lets obterChave create a key; any other failure, such as EACCES,
        // throws.
        if (e == ENOENT)
            return false;
        throw Erro(QStringLiteral("o arquivo de chave \"%1\" não pôde ser aberto (%2).")
                       .arg(caminho, textoErrno(e)));
    }
    // Checked on the open file itself, so a swap of the file between the check and the read is harmless.
    struct stat st {};
    if (::fstat(arquivo.fd(), &st) != 0)
        throw Erro(QStringLiteral("o arquivo de chave \"%1\" não pôde ser examinado (%2).")
                       .arg(caminho, textoErrno(errno)));
    if (!S_ISREG(st.st_mode))
        throw Erro(QStringLiteral("o arquivo de chave \"%1\" não é um arquivo comum.").arg(caminho));
    // 077 covers the bits of group and others: modes 0600 and 0400 pass, while 0640 leaves 040 and
    // is refused.
    if ((st.st_mode & 077) != 0)
        throw Erro(QStringLiteral("o arquivo de chave \"%1\" pode ser acessado por outros usuários "
                                  "(permissões %2). Restrinja as permissões ao próprio usuário "
                                  "(chmod 600 \"%1\").")
                       .arg(caminho, QStringLiteral("%1").arg(st.st_mode & 07777, 4, 8, QLatin1Char('0'))));
    if (st.st_uid != ::geteuid())
        throw Erro(QStringLiteral("o arquivo de chave \"%1\" pertence a outro usuário.").arg(caminho));

    // One byte more than the key, to tell a longer file from a good one.
    unsigned char buffer[kTamChave + 1];
    size_t lidos = 0;
    // read() may deliver less than asked, so the loop runs until the buffer is full or the file
    // ends; a call interrupted by a signal is repeated.
    while (lidos < sizeof buffer) {
        const ssize_t n = ::read(arquivo.fd(), buffer + lidos, sizeof buffer - lidos);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            const int e = errno;
            OPENSSL_cleanse(buffer, sizeof buffer);
            throw Erro(QStringLiteral("o arquivo de chave \"%1\" não pôde ser lido (%2).")
                           .arg(caminho, textoErrno(e)));
        }
        if (n == 0)
            break;
        lidos += static_cast<size_t>(n);
    }
    // Both a short file and one that filled the extra byte, giving 33, end here. The buffer may
    // hold key material, so it is wiped before the throw.
    if (lidos != kTamChave) {
        OPENSSL_cleanse(buffer, sizeof buffer);
        throw Erro(QStringLiteral("o arquivo de chave \"%1\" está danificado (não tem %2 bytes).")
                       .arg(caminho)
                       .arg(kTamChave));
    }
    std::memcpy(chave.bytes, buffer, kTamChave);
    OPENSSL_cleanse(buffer, sizeof buffer);
    return true;
}

// Creates the missing folders of the path, each reachable only by the program's user.
void criarPastas(const QString& pasta)
{
    // Made absolute and freed of ".." first, so that each prefix built below is a real step:
    // "/a/b/c" is tried as "/a", "/a/b" and "/a/b/c".
    const QString absoluta = QDir::cleanPath(QDir(pasta).absolutePath());
    const QStringList partes = absoluta.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString atual;
    for (const QString& parte : partes) {
        atual += QLatin1Char('/') + parte;
        const QByteArray local = QFile::encodeName(atual);
        struct stat st {};
        // A folder that already exists keeps its permissions; 0700 is applied only to those
        // created here.
        if (::stat(local.constData(), &st) == 0) {
            if (!S_ISDIR(st.st_mode))
                throw Erro(QStringLiteral("\"%1\" existe e não é uma pasta.").arg(atual));
            continue;
        }
        if (::mkdir(local.constData(), 0700) == 0) {
            // The umask may have taken more than group and others away.
            ::chmod(local.constData(), 0700);
            continue;
        }
        const int e = errno;
        if (e == EEXIST)  // made by another process in the meantime
            continue;
        throw Erro(QStringLiteral("não foi possível criar a pasta \"%1\" (%2).").arg(atual, textoErrno(e)));
    }
}

// Writes a new key to a private temporary file and moves it into place only if no key file exists,
// so that every process ends up with the one key that won.
// False when another process placed its key first; the caller reads that one.
bool criarChave(const QString& caminho, Chave& chave)
{
    const QFileInfo info(caminho);
    // The folder must exist before the temporary file, which is placed beside the final one
    // because link() and rename() work only within one file system.
    criarPastas(info.absolutePath());

    aleatorio(chave.bytes, kTamChave);

    // mkostemp overwrites the six X's in this buffer, so from then on modelo holds the real
    // temporary name.
    QByteArray modelo = QFile::encodeName(info.absolutePath() + QStringLiteral("/.") + info.fileName() +
                                          QStringLiteral(".XXXXXX"));
    const auto falhaGravar = [&caminho](int e) {
        return Erro(QStringLiteral("não foi possível gravar o arquivo de chave \"%1\" (%2).")
                        .arg(caminho, textoErrno(e)));
    };
    Descritor temp(::mkostemp(modelo.data(), O_CLOEXEC));
    if (temp.fd() < 0)
        throw falhaGravar(errno);
    // The temporary name must not stay behind, whatever happens below.
    struct Remover {
        // Points into modelo, which must not change while remover lives. After a successful link()
        // the unlink removes only the second name, and the key stays under its final one.
        const char* nome;
        ~Remover() { ::unlink(nome); }
    } remover{modelo.constData()};

    // Sets exactly the mode that lerChaveExistente accepts, whatever the umask left.
    if (::fchmod(temp.fd(), 0600) != 0)
        throw falhaGravar(errno);
    size_t gravados = 0;
    while (gravados < kTamChave) {
        const ssize_t n = ::write(temp.fd(), chave.bytes + gravados, kTamChave - gravados);
        if (n < 0 && errno == EINTR)
            continue;
        // A write of 0 bytes sets no errno, so EIO is reported in its place.
        if (n <= 0)
            throw falhaGravar(n < 0 ? errno : EIO);
        gravados += static_cast<size_t>(n);
    }
    // Contents are synced before the final name appears; in the other order a crash could leave a
    // key file that is empty or cut short.
    if (!SincronizarDescritor(temp.fd()))
        throw falhaGravar(errno);
    // Closed by hand because close() can report a late write error, which the destructor would
    // ignore.
    if (temp.fechar() != 0)
        throw falhaGravar(errno);

    const QByteArray destino = QFile::encodeName(caminho);
    // link() never replaces an existing file: of two processes creating the key, one gets EEXIST.
    if (::link(modelo.constData(), destino.constData()) == 0) {
        // The new name is stored in the folder, not in the file, so the folder needs a sync of its
        // own.
        SincronizarPasta(info.absolutePath());
        return true;
    }
    int e = errno;
    if (e == EPERM || e == ENOTSUP || e == EOPNOTSUPP || e == ENOSYS) {
        // File systems without hard links: the same promise from rename.
        e = RenomearSemSubstituir(QFile::decodeName(modelo), caminho);
        if (e == 0) {
            SincronizarPasta(info.absolutePath());
            return true;
        }
    }
    // Reached from link() and from the rename alike. chave still holds the losing key; the caller
    // must read the file again, which overwrites it.
    if (e == EEXIST)
        return false;
    throw falhaGravar(e);
}

void obterChave(Chave& chave, bool criarSeFaltar)
{
    const QString caminho = CaminhoChaveMaquina();
    if (caminho.isEmpty())
        throw Erro(QStringLiteral("não há pasta de configuração para o arquivo de chave desta máquina."));
    // A few rounds cover a key file removed right after another process created it.
    for (int tentativa = 0; tentativa < 5; ++tentativa) {
        if (lerChaveExistente(caminho, chave))
            return;
        // A new key could not decrypt a value made with another one, so reading reports the
        // missing file instead of creating it.
        if (!criarSeFaltar)
            throw Erro(QStringLiteral("o arquivo de chave desta máquina (\"%1\") não existe; o valor foi "
                                      "protegido em outro computador.")
                           .arg(caminho));
        // On false the next round reads the key that the other process placed.
        if (criarChave(caminho, chave))
            return;
    }
    throw Erro(QStringLiteral("o arquivo de chave \"%1\" não pôde ser criado.").arg(caminho));
}

using Contexto = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

// The unique_ptr frees the context on every path, including the throws in cifrar.
Contexto novoContexto()
{
    Contexto ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    if (!ctx)
        throw Erro(QStringLiteral("a biblioteca de criptografia não pôde ser iniciada."));
    return ctx;
}

QByteArray cifrar(const Chave& chave, const QByteArray& claro)
{
    // Layout: 12 bytes of nonce, the ciphertext, as long as the text, and 16 of tag. A text of 3
    // bytes gives 31.
    QByteArray saida(kTamNonce + claro.size() + kTamTag, '\0');
    auto* nonce = reinterpret_cast<unsigned char*>(saida.data());
    auto* cifrado = nonce + kTamNonce;
    // Each value gets a fresh nonce, since repeating one under the same key breaks GCM. The same
    // text therefore encrypts differently each time.
    aleatorio(nonce, kTamNonce);

    const Contexto ctx = novoContexto();
    int n = 0;
    int fim = 0;
    // The order is fixed: cipher, nonce length, key with nonce, associated data (null output),
    // text, and the tag last, because it exists only after the final step. The && chain stops at
    // the first failure.
    const bool ok =
        EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kTamNonce, nullptr) == 1 &&
        EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, chave.bytes, nonce) == 1 &&
        EVP_EncryptUpdate(ctx.get(), nullptr, &n, kDadosAssociados, sizeof kDadosAssociados) == 1 &&
        EVP_EncryptUpdate(ctx.get(), cifrado, &n, reinterpret_cast<const unsigned char*>(claro.constData()),
                          static_cast<int>(claro.size())) == 1 &&
        EVP_EncryptFinal_ex(ctx.get(), cifrado + n, &fim) == 1 && n + fim == claro.size() &&
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTamTag, cifrado + claro.size()) == 1;
    if (!ok)
        throw Erro(QStringLiteral("a cifra falhou."));
    return saida;
}

// Empty optional when the tag does not match: another key or a changed value.
std::optional<QByteArray> decifrar(const Chave& chave, const QByteArray& dados)
{
    const auto* nonce = reinterpret_cast<const unsigned char*>(dados.constData());
    const auto* cifrado = nonce + kTamNonce;
    // Callers must pass at least 28 bytes, or this goes negative; DesprotegerSegredo checks that.
    // From 31 bytes, 3 are text.
    const int tamCifrado = static_cast<int>(dados.size()) - kTamNonce - kTamTag;
    QByteArray claro(tamCifrado, '\0');
    auto* saida = reinterpret_cast<unsigned char*>(claro.data());

    const Contexto ctx = novoContexto();
    int n = 0;
    int fim = 0;
    // Mirrors the calls in cifrar, associated data included. The tag must be set before
    // EVP_DecryptFinal_ex, which checks it; until then the bytes in claro are unverified.
    const bool ok =
        EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kTamNonce, nullptr) == 1 &&
        EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, chave.bytes, nonce) == 1 &&
        EVP_DecryptUpdate(ctx.get(), nullptr, &n, kDadosAssociados, sizeof kDadosAssociados) == 1 &&
        EVP_DecryptUpdate(ctx.get(), saida, &n, cifrado, tamCifrado) == 1 &&
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTamTag,
                            const_cast<unsigned char*>(cifrado + tamCifrado)) == 1 &&
        EVP_DecryptFinal_ex(ctx.get(), saida + n, &fim) == 1 && n + fim == tamCifrado;
    // Bytes that failed the check are wiped and not handed out.
    if (!ok) {
        ApagarSegredo(claro);
        return std::nullopt;
    }
    return claro;
}

// Base64 accepted only in the exact form that toBase64() writes.
std::optional<QByteArray> base64Canonico(QStringView texto)
{
    // Tested before toLatin1(), which replaces characters it cannot represent instead of failing.
    for (const QChar c : texto)
        if (c.unicode() > 0x7f)
            return std::nullopt;
    const QByteArray ascii = texto.toLatin1();
    auto r = QByteArray::fromBase64Encoding(ascii, QByteArray::Base64Encoding |
                                                       QByteArray::AbortOnBase64DecodingErrors);
    // Encoding again exposes other spellings of the same bytes: "QR==" stands for the same byte as
    // "QQ==", but only the second is what toBase64() writes.
    if (!r || r.decoded.toBase64() != ascii)
        return std::nullopt;
    return r.decoded;
}

struct HashSenha {
    int iteracoes = 0;
    QByteArray sal;
    QByteArray digest;
};

QString prefixoHash() { return QString::fromLatin1(kEsquemaSenha) + QLatin1Char('$'); }

std::optional<HashSenha> lerHash(const QString& valor)
{
    // Four fields: scheme, iterations, salt and digest. Base64 contains no "$", so a well-formed
    // value splits into exactly four.
    const QStringList partes = valor.split(QLatin1Char('$'));
    if (partes.size() != 4 || partes[0] != QLatin1String(kEsquemaSenha))
        return std::nullopt;
    const QString& it = partes[1];
    // Eight digits are enough for the maximum of 10000000 and cannot overflow an int. Refusing a
    // leading zero leaves one spelling for each count.
    if (it.isEmpty() || it.size() > 8 || it[0] == QLatin1Char('0'))
        return std::nullopt;
    // toInt() would also accept a sign, as in "+5", so digits are required first.
    for (const QChar c : it)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    HashSenha h;
    h.iteracoes = it.toInt();
    if (h.iteracoes < 1 || h.iteracoes > kMaxIteracoesSenha)
        return std::nullopt;
    auto sal = base64Canonico(partes[2]);
    auto digest = base64Canonico(partes[3]);
    // The digest length is enforced here because VerificarSenha compares kTamDigest bytes without
    // checking again.
    if (!sal || sal->isEmpty() || !digest || digest->size() != kTamDigest)
        return std::nullopt;
    h.sal = *sal;
    h.digest = *digest;
    return h;
}

QByteArray derivar(const QString& senha, const QByteArray& sal, int iteracoes)
{
    // UTF-8 is part of the stored format: another encoding would give passwords with accents a
    // different digest.
    QByteArray texto = senha.toUtf8();
    QByteArray digest(kTamDigest, '\0');
    const int ok = PKCS5_PBKDF2_HMAC(texto.constData(), static_cast<int>(texto.size()),
                                     reinterpret_cast<const unsigned char*>(sal.constData()),
                                     static_cast<int>(sal.size()), iteracoes, EVP_sha256(), kTamDigest,
                                     reinterpret_cast<unsigned char*>(digest.data()));
    // Wiped before the result is tested, so the throw leaves no copy of the password behind.
    ApagarSegredo(texto);
    if (ok != 1)
        throw Erro(QStringLiteral("Não foi possível calcular o resumo da senha."));
    return digest;
}

// Equal bytes, in a time that depends only on the longer length, never on where they differ.
bool iguaisTempoConstante(const QByteArray& a, const QByteArray& b)
{
    // Both sides are padded with zeros to one length for CRYPTO_memcmp. Padding alone would make
    // "a" equal to "a" plus a zero byte, hence the size test at the end.
    const qsizetype n = std::max(a.size(), b.size());
    QByteArray pa(n, '\0');
    QByteArray pb(n, '\0');
    std::memcpy(pa.data(), a.constData(), static_cast<size_t>(a.size()));
    std::memcpy(pb.data(), b.constData(), static_cast<size_t>(b.size()));
    const int diferenca = CRYPTO_memcmp(pa.constData(), pb.constData(), static_cast<size_t>(n));
    ApagarSegredo(pa);
    ApagarSegredo(pb);
    // A plain & evaluates both tests, where && would skip the second one and so vary the time.
    return static_cast<int>(diferenca == 0) & static_cast<int>(a.size() == b.size());
}

}  // namespace

QString CaminhoChaveMaquina()
{
    // The variable replaces the default location; a relative path in it is resolved against the
    // current folder.
    const QString env = qEnvironmentVariable("KESTRUNOVA_KEY_FILE");
    if (!env.isEmpty())
        return QDir::cleanPath(QDir(env).absolutePath());
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (base.isEmpty())
        return QString();
    return base + QStringLiteral("/kestrunova/machine.key");
}

void ApagarSegredo(QByteArray& dados)
{
    // A buffer shared with another copy is not ours to wipe: detaching would wipe a fresh copy only.
    if (!dados.isEmpty() && !dados.isDetached())
        dados = QByteArray();
    // The text is unshared at this point, so data() does not detach and the wipe reaches the
    // original bytes.
    if (!dados.isEmpty())
        OPENSSL_cleanse(dados.data(), static_cast<size_t>(dados.size()));
    dados.clear();
}

void ApagarSegredo(QString& texto)
{
    if (!texto.isEmpty() && !texto.isDetached())
        texto = QString();
    // size() counts UTF-16 units of two bytes, hence the multiplication.
    if (!texto.isEmpty())
        OPENSSL_cleanse(texto.data(), static_cast<size_t>(texto.size()) * sizeof(QChar));
    texto.clear();
}

bool EhSegredoProtegido(const QString& valor)
{
    return valor.startsWith(prefixoProtegido());
}

QString ProtegerSegredo(const QString& claro)
{
    // Empty text stays empty, without touching the key file; DesprotegerSegredo returns it
    // unchanged.
    if (claro.isEmpty())
        return QString();
    try {
        Chave chave;
        obterChave(chave, true);
        QByteArray texto = claro.toUtf8();
        const QByteArray dados = cifrar(chave, texto);
        ApagarSegredo(texto);
        return prefixoProtegido() + QString::fromLatin1(dados.toBase64());
    } catch (const Erro& e) {
        throw Erro(QStringLiteral("Não foi possível proteger um valor: ") + e.mensagem());
    }
}

QString DesprotegerSegredo(const QString& valor)
{
    // A value without the prefix is returned as it is, so settings still stored as plain text can
    // be read.
    if (!EhSegredoProtegido(valor))
        return valor;
    const QString prefixoErro = QStringLiteral("Não foi possível ler um valor protegido: ");
    const auto dados = base64Canonico(QStringView(valor).mid(prefixoProtegido().size()));
    // 28 bytes, a nonce and a tag around an empty text, is the least that decifrar can take.
    if (!dados || dados->size() < kTamNonce + kTamTag)
        throw Erro(prefixoErro + QStringLiteral("o valor está danificado."));
    std::optional<QByteArray> claro;
    try {
        Chave chave;
        obterChave(chave, false);
        claro = decifrar(chave, *dados);
    } catch (const Erro& e) {
        throw Erro(prefixoErro + e.mensagem());
    }
    // GCM cannot tell a wrong key from altered data, so the message names both causes.
    if (!claro)
        throw Erro(prefixoErro + QStringLiteral("o valor está danificado ou foi protegido em outro computador."));
    const QString resultado = QString::fromUtf8(*claro);
    ApagarSegredo(*claro);
    return resultado;
}

QString GerarHashSenha(const QString& senha)
{
    // A new salt per call gives two users with the same password different hashes.
    QByteArray sal(kTamSal, '\0');
    try {
        aleatorio(reinterpret_cast<unsigned char*>(sal.data()), kTamSal);
    } catch (const Erro& e) {
        throw Erro(QStringLiteral("Não foi possível gerar o resumo da senha: ") + e.mensagem());
    }
    const QByteArray digest = derivar(senha, sal, kIteracoesSenha);
    // The result is "pbkdf2-sha256$120000$", 24 characters of salt, "$" and 44 of digest: 90 in
    // all, in the form lerHash reads back.
    return prefixoHash() + QString::number(kIteracoesSenha) + QLatin1Char('$') +
           QString::fromLatin1(sal.toBase64()) + QLatin1Char('$') + QString::fromLatin1(digest.toBase64());
}

bool EhHashSenha(const QString& valor)
{
    return lerHash(valor).has_value();
}

bool VerificarSenha(const QString& digitada, const QString& armazenada)
{
    // Without this, an empty typed password would match an empty stored one in the comparison at
    // the end.
    if (armazenada.isEmpty())
        return false;
    if (const auto hash = lerHash(armazenada)) {
        const QByteArray calculado = derivar(digitada, hash->sal, hash->iteracoes);
        // Both sides are kTamDigest long, by derivar and by lerHash; the comparison takes the same
        // time wherever they differ.
        return CRYPTO_memcmp(calculado.constData(), hash->digest.constData(), kTamDigest) == 0;
    }
    // A damaged hash is nobody's password, least of all its own text.
    if (armazenada.startsWith(prefixoHash()))
        return false;
    // A stored value without the hash prefix is compared as plain text.
    QByteArray a = digitada.toUtf8();
    QByteArray b = armazenada.toUtf8();
    const bool iguais = iguaisTempoConstante(a, b);
    ApagarSegredo(a);
    ApagarSegredo(b);
    return iguais;
}

QString GerarSenhaAleatoria(int tamanho)
{
    static constexpr char kAlfabeto[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    // sizeof counts the closing null character, so the subtraction leaves 36.
    constexpr int kTamAlfabeto = sizeof kAlfabeto - 1;
    // Bytes from this limit up are dropped: 256 is not a multiple of 36, and keeping them would make
    // the first letters more likely.
    constexpr int kLimite = 256 - 256 % kTamAlfabeto;
    QString senha;
    if (tamanho <= 0)
        return senha;
    senha.reserve(tamanho);
    unsigned char bytes[64];
    while (senha.size() < tamanho) {
        try {
            aleatorio(bytes, sizeof bytes);
        } catch (const Erro& e) {
            throw Erro(QStringLiteral("Não foi possível gerar uma senha: ") + e.mensagem());
        }
        for (const unsigned char b : bytes) {
            // The limit is 252, or 7 times 36, so each character comes from exactly seven byte
            // values; 252 to 255 are skipped.
            if (b >= kLimite)
                continue;
            senha += QLatin1Char(kAlfabeto[b % kTamAlfabeto]);
            if (senha.size() == tamanho)
                break;
        }
    }
    // The password can be worked out from these bytes, so they are wiped as well.
    OPENSSL_cleanse(bytes, sizeof bytes);
    return senha;
}

}  // namespace plat
