/*
 * Computes digests and RSA signatures through OpenSSL, and handles the EAD line: "EAD" and a
 * hexadecimal signature of the content's MD5, placed at the end of a file. Calls for files, texts,
 * lists and streams are reduced to a stream and meet in Processar or in the stream forms of
 * VerificarAssinatura and VerificarEAD. An operation gets its key text from a callback or an
 * argument, parses it into the shared FKey, uses it, and TOperacao frees it at the end. Because
 * FKey is shared, one object can run only one operation at a time, and the callbacks must not
 * start another on it. Most failures raise EVOZaEADException through Falhar, while trouble opening
 * or reading files raises plat::Erro.
 */
#include "VOZaEAD.h"

#include "Arquivos.h"
#include "TextoAnsi.h"
#include "VOZaDFeProvedores.h"

#include <QBuffer>
#include <QFile>
#include <QFileDevice>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>

#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/param_build.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/rsa.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <memory>
#include <optional>

namespace {
namespace ead {

const char* const kNaoVerificou =
    "Não foi possível verificar a assinatura do arquivo:\r\n\r\n"
    "Verifique se a chave informada é mesmo a chave correta antes de continuar.\r\n\r\n"
    "Verifique também se o arquivo foi assinado com a DLL de algum fabricante de impressoras fiscais, "
    "os fabricantes de impressoras fiscais criptografam o MD5 do arquivo antes de efetuar a criptografia "
    "para a assinatura EAD o que torna possível a verificação da assinatura somente utilizando o aplicativo "
    "eECFc, somente este aplicativo possui as rotinas de descriptografia para cada fabricante.";

// A PAF XML key or a PKCS#12 file is a few KiB: a larger one is not read whole.
constexpr qint64 kTamanhoMaximoArquivoChave = 1024 * 1024;

// OpenSSL keeps its errors in a queue for each thread. It is emptied before the throw so that a
// later call does not find an error left over from this one.
[[noreturn]] void Falhar(const QString& mensagem)
{
    ERR_clear_error();
    throw EVOZaEADException(mensagem);
}

// These deleters let an exception from Falhar free the OpenSSL objects that the functions hold on
// its way out.
struct LiberaBio {
    void operator()(BIO* b) const { BIO_free_all(b); }
};
struct LiberaCtx {
    void operator()(EVP_PKEY_CTX* c) const { EVP_PKEY_CTX_free(c); }
};
struct LiberaMdCtx {
    void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
};
struct LiberaBn {
    void operator()(BIGNUM* b) const { BN_free(b); }
};
using Bio = std::unique_ptr<BIO, LiberaBio>;
using Ctx = std::unique_ptr<EVP_PKEY_CTX, LiberaCtx>;
using Bn = std::unique_ptr<BIGNUM, LiberaBn>;

// Key texts and the buffers they pass through are wiped when they go.
struct Apagar {
    // A reference, so the buffer is wiped in its final state. Apagar must be declared after the
    // buffer: it is then destroyed first, while the bytes still exist.
    QByteArray& b;
    ~Apagar()
    {
        if (!b.isEmpty())
            OPENSSL_cleanse(b.data(), size_t(b.size()));
    }
};

// An MD5 of 16 bytes gives 32 upper-case digits as outHexa, 24 characters as outBase64 and the 16
// bytes themselves as outBinary.
QByteArray Saida(const QByteArray& bytes, TVOZaEADDgstOutput tipo)
{
    switch (tipo) {
    case outHexa:
        return bytes.toHex().toUpper();
    case outBase64:
        return bytes.toBase64().trimmed();
    case outBinary:
        break;
    }
    return bytes;
}

// As a list saves itself: each line in the program's code page, then CR LF.
QByteArray BytesDaLista(const QStringList& linhas)
{
    // The last line gets its CR LF too: "A" and "B" give the 6 bytes A CR LF B CR LF. This matches
    // a signed file, where the EAD line starts after a line break.
    QByteArray r;
    for (const QString& linha : linhas) {
        r += plat::TextoParaAnsi(linha);
        r += "\r\n";
    }
    return r;
}

void ChecarArquivo(const QString& nome)
{
    if (nome.trimmed().isEmpty())
        Falhar(QStringLiteral("Nome do arquivo não informado!"));
    // isFile follows links and is false for a folder, so a folder is reported as not found.
    if (!QFileInfo(nome).isFile())
        Falhar(QStringLiteral("Arquivo: ") + nome + QStringLiteral(" não encontrado!"));
}

void Abrir(QFile& f, const QString& nome, QIODevice::OpenMode modo)
{
    f.setFileName(nome);
    if (!f.open(modo))
        throw plat::Erro(QStringLiteral("Não foi possível abrir o arquivo ") + nome + QStringLiteral(": ") + f.errorString());
}

// What a memory BIO holds. A secure-memory BIO wipes its own buffer when freed.
QByteArray DoBio(BIO* bio)
{
    // p points into the BIO's own memory; the QByteArray made from it is a copy, so the result
    // outlives the BIO.
    char* p = nullptr;
    const long n = BIO_get_mem_data(bio, &p);
    return n > 0 ? QByteArray(p, qsizetype(n)) : QByteArray();
}

// Hexadecimal as the library prints big numbers: upper case, no leading zeros.
QString Hexa(const BIGNUM* bn)
{
    // The digits can be odd in number: the exponent 65537 prints as "10001". Callers that need
    // whole bytes must pad the text first.
    Bio bio(BIO_new(BIO_s_mem()));
    if (!bio || BN_print(bio.get(), bn) != 1)
        return QString();
    return QString::fromLatin1(DoBio(bio.get()));
}

// An encrypted PEM asks for no password: it is simply unreadable.
int SemSenha(char*, int, int, void*) { return 0; }

// The text between the tag and its closing one, tags in any case; a missing closing tag takes the rest.
QByteArray Elemento(const QByteArray& texto, const QByteArray& minusculas, const char* tag)
{
    // The tag is searched in the lower-case copy and the text is cut from the original. Both have
    // the same length, so a position in one holds in the other; tag itself has to be given in
    // lower case.
    const QByteArray abre = QByteArray("<") + tag + ">";
    const qsizetype i = minusculas.indexOf(abre);
    if (i < 0)
        return QByteArray();
    const qsizetype inicio = i + abre.size();
    qsizetype fim = minusculas.indexOf(QByteArray("</") + tag + ">", inicio);
    if (fim < 0)
        fim = texto.size();
    return texto.mid(inicio, fim - inicio).trimmed();
}

// One 4-byte big-endian length and its bytes of an OpenSSH blob; false when the blob is too short.
bool LerCampo(const QByteArray& blob, qsizetype& pos, QByteArray& campo)
{
    // pos moves past what was read. The blob 00 00 00 07 "ssh-rsa" takes pos from 0 to 11 and
    // gives the 7 letters; a failure after the length was read leaves pos moved by 4.
    if (blob.size() - pos < 4)
        return false;
    const auto* p = reinterpret_cast<const unsigned char*>(blob.constData() + pos);
    const quint32 n = (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | quint32(p[3]);
    pos += 4;
    // Compared in 64 bits without sign, so a length such as FFFFFFFF cannot turn negative and pass
    // the test.
    if (quint64(n) > quint64(blob.size() - pos))
        return false;
    campo = blob.mid(pos, qsizetype(n));
    pos += qsizetype(n);
    return true;
}

// The counterpart of LerCampo: 7 bytes are written as 00 00 00 07 and then the bytes.
void GravarCampo(QByteArray& blob, const QByteArray& campo)
{
    const quint32 n = quint32(campo.size());
    blob += char(n >> 24);
    blob += char(n >> 16);
    blob += char(n >> 8);
    blob += char(n);
    blob += campo;
}

}  // namespace ead
}  // namespace

// Each operation starts on the process's set-up and frees the key it loaded when it ends, also on
// failure.
class TVOZaEAD::TOperacao {
public:
    // Created at the start of an operation, before the key is loaded, so its destructor also runs
    // when the loading itself raises.
    explicit TOperacao(TVOZaEAD& ead) : m_ead(ead) { CarregarProvedoresOpenSSL(); }
    ~TOperacao() { m_ead.LiberarChave(); }
    TOperacao(const TOperacao&) = delete;
    TOperacao& operator=(const TOperacao&) = delete;

private:
    TVOZaEAD& m_ead;
};

TVOZaEAD::TVOZaEAD(QObject* AOwner) : TVOZaComponent(AOwner) { CarregarProvedoresOpenSSL(); }

TVOZaEAD::~TVOZaEAD() { LiberarChave(); }

// The size is the block in which Digerir and AssinarArquivoComEAD read. With a block of zero bytes
// nothing would be read, so anything below 1024 becomes 1024.
void TVOZaEAD::SetBufferSize(int valor) { FBufferSize = valor < 1024 ? 1024 : valor; }

// Returns the second word of the library's version text, which is the number between the library's
// name and the date. A text without a blank is returned whole.
QString TVOZaEAD::OpenSSL_Version() const
{
    const QString texto = QString::fromLatin1(OpenSSL_version(OPENSSL_VERSION)).trimmed();
    const qsizetype primeiro = texto.indexOf(QLatin1Char(' '));
    if (primeiro < 0)
        return texto;
    const qsizetype segundo = texto.indexOf(QLatin1Char(' '), primeiro + 1);
    return texto.mid(primeiro + 1, segundo < 0 ? -1 : segundo - primeiro - 1).trimmed();
}

// May be called repeatedly, since EVP_PKEY_free accepts null. The pointer has to be reset:
// TOperacao frees again at the end, and the functions that create a key receive &FKey and expect
// it to be null.
void TVOZaEAD::LiberarChave()
{
    EVP_PKEY_free(FKey);
    FKey = nullptr;
}

void TVOZaEAD::Progresso(qint64 pos, qint64 total)
{
    if (OnProgress)
        OnProgress(pos, total);
}

// ---- keys -------------------------------------------------------------------------------------

void TVOZaEAD::LerChavePrivada()
{
    // With no callback, or one that leaves the text empty, the PEM reader fails with "Erro ao ler
    // a Chave". An XML text holds only the modulus and the public exponent, which is enough for
    // CalcularChavePublica but not for signing.
    QByteArray chave;
    ead::Apagar apagar{chave};
    if (OnGetChavePrivada)
        OnGetChavePrivada(chave);
    if (chave.contains("<modulo>"))
        LerChaveXML(chave);
    else
        LerChavePEM(chave, true);
}

void TVOZaEAD::LerChavePublica()
{
    // Same path as the private key, except that an empty text gets its own message naming the
    // event that should have supplied it.
    QByteArray chave;
    ead::Apagar apagar{chave};
    if (OnGetChavePublica)
        OnGetChavePublica(chave);
    if (chave.isEmpty())
        ead::Falhar(QStringLiteral("Chave RSA Publica não especificada no evento: \"OnGetChavePublica\""));
    if (chave.contains("<modulo>"))
        LerChaveXML(chave);
    else
        LerChavePEM(chave, false);
}

void TVOZaEAD::LerChavePEM(QByteArray& texto, bool privada)
{
    // Trimmed, CR LF made LF, into a buffer of our own that is wiped after the read.
    QByteArray limpo;
    ead::Apagar apagar{limpo};
    // Room for the whole text is reserved first: if the buffer grew while filling, the older block
    // would be released with part of the key still in it and Apagar would not reach it.
    limpo.reserve(texto.size() + 1);
    qsizetype inicio = 0;
    qsizetype fim = texto.size();
    // The cast to uchar keeps bytes from 80 hex upwards from counting as negative, and so as
    // blanks, where char is signed.
    while (inicio < fim && uchar(texto.at(inicio)) <= ' ')
        ++inicio;
    while (fim > inicio && uchar(texto.at(fim - 1)) <= ' ')
        --fim;
    for (qsizetype i = inicio; i < fim; ++i) {
        // Only a CR directly before an LF is dropped; a CR on its own is kept.
        if (texto.at(i) == '\r' && i + 1 < fim && texto.at(i + 1) == '\n')
            continue;
        limpo.append(texto.at(i));
    }
    LiberarChave();
    // The BIO reads from limpo without copying it, so limpo must live longer and stay unchanged.
    // Being declared first, it is destroyed after the BIO.
    ead::Bio bio(BIO_new_mem_buf(limpo.constData(), int(limpo.size())));
    if (bio)
        FKey = privada ? PEM_read_bio_PrivateKey(bio.get(), nullptr, ead::SemSenha, nullptr)
                       : PEM_read_bio_PUBKEY(bio.get(), nullptr, ead::SemSenha, nullptr);
    if (!FKey)
        ead::Falhar(QStringLiteral("Erro ao ler a Chave"));
}

void TVOZaEAD::LerChaveXML(const QByteArray& texto)
{
    // The copy serves only to find the tags; the values are cut from the original text.
    const QByteArray minusculas = texto.toLower();
    const QByteArray modulo = ead::Elemento(texto, minusculas, "modulo");
    const QByteArray expoente = ead::Elemento(texto, minusculas, "expoente_publico");
    if (modulo.isEmpty())
        ead::Falhar(QStringLiteral("Erro: Modulo não informada"));
    if (expoente.isEmpty())
        ead::Falhar(QStringLiteral("Erro: Expoente não informado"));
    CriarChaveRSA(modulo, expoente);
}

void TVOZaEAD::CriarChaveRSA(const QByteArray& modulo, const QByteArray& expoente)
{
    // Besides freeing the earlier key, this leaves FKey null, so that EVP_PKEY_fromdata allocates
    // a new key and does not write into an old one.
    LiberarChave();
    BIGNUM* e = nullptr;
    BIGNUM* n = nullptr;
    // BN_hex2bn allocates the number and returns how many hexadecimal digits it read; 0 means that
    // the text does not start with one.
    const int digitosE = BN_hex2bn(&e, expoente.constData());
    ead::Bn guardaE(e);
    if (digitosE == 0)
        ead::Falhar(QStringLiteral("Erro: Expoente inválido"));
    const int digitosN = BN_hex2bn(&n, modulo.constData());
    ead::Bn guardaN(n);
    if (digitosN == 0)
        ead::Falhar(QStringLiteral("Erro: Modulo inválido"));
    OSSL_PARAM_BLD* bld = OSSL_PARAM_BLD_new();
    OSSL_PARAM* params = nullptr;
    // The builder only refers to n and e until OSSL_PARAM_BLD_to_param copies them, so both must
    // still exist at that call; their guards hold them to the end of the function.
    if (bld && OSSL_PARAM_BLD_push_BN(bld, OSSL_PKEY_PARAM_RSA_N, n) == 1
        && OSSL_PARAM_BLD_push_BN(bld, OSSL_PKEY_PARAM_RSA_E, e) == 1)
        params = OSSL_PARAM_BLD_to_param(bld);
    OSSL_PARAM_BLD_free(bld);
    ead::Ctx ctx(EVP_PKEY_CTX_new_from_name(nullptr, "RSA", nullptr));
    if (!params || !ctx || EVP_PKEY_fromdata_init(ctx.get()) != 1
        || EVP_PKEY_fromdata(ctx.get(), &FKey, EVP_PKEY_PUBLIC_KEY, params) != 1) {
        OSSL_PARAM_free(params);
        // A failed import can leave a key object behind, so FKey is freed before the error is
        // raised.
        LiberarChave();
        ead::Falhar(QStringLiteral("Erro ao atribuir Chave lida"));
    }
    OSSL_PARAM_free(params);
}

QByteArray TVOZaEAD::PEMPublica()
{
    ead::Bio bio(BIO_new(BIO_s_mem()));
    // Failure gives an empty result and no exception, unlike the rest of the class. GerarChaves
    // tests for it; other callers hand the empty text on.
    if (!bio || !FKey || PEM_write_bio_PUBKEY(bio.get(), FKey) != 1) {
        ERR_clear_error();
        return QByteArray();
    }
    return ead::DoBio(bio.get());
}

QByteArray TVOZaEAD::PEMPrivada()
{
    // Secure memory: the library wipes the PEM's buffer when the BIO goes.
    ead::Bio bio(BIO_new(BIO_s_secmem()));
    // Writes the PKCS #1 form, headed "BEGIN RSA PRIVATE KEY" for an RSA key. The null cipher
    // means that the text is not encrypted, so its protection is up to the caller.
    if (!bio || !FKey || PEM_write_bio_PrivateKey_traditional(bio.get(), FKey, nullptr, nullptr, 0, nullptr, nullptr) != 1) {
        ERR_clear_error();
        return QByteArray();
    }
    return ead::DoBio(bio.get());
}

void TVOZaEAD::ModuloEExpoente(QString& Modulo, QString& Expoente)
{
    BIGNUM* n = nullptr;
    BIGNUM* e = nullptr;
    const bool ok = FKey && EVP_PKEY_is_a(FKey, "RSA") && EVP_PKEY_get_bn_param(FKey, OSSL_PKEY_PARAM_RSA_N, &n) == 1
                    && EVP_PKEY_get_bn_param(FKey, OSSL_PKEY_PARAM_RSA_E, &e) == 1;
    // The guards come before the test because n may already be allocated when reading e fails.
    ead::Bn guardaN(n);
    ead::Bn guardaE(e);
    if (!ok)
        ead::Falhar(QStringLiteral("Erro ao ler chave Publica RSA"));
    Modulo = ead::Hexa(n);
    Expoente = ead::Hexa(e);
}

// ---- digests and signatures -------------------------------------------------------------------

QByteArray TVOZaEAD::Digerir(QIODevice& stream, qint64 tamanho, const evp_md_st* md)
{
    // Digests the first tamanho bytes of the stream, wherever it was positioned before.
    // VerificarEAD passes less than the full size in order to leave the EAD line out. The stream
    // is left where the reading stopped.
    std::unique_ptr<EVP_MD_CTX, ead::LiberaMdCtx> ctx(EVP_MD_CTX_new());
    if (!ctx || EVP_DigestInit_ex(ctx.get(), md, nullptr) != 1)
        ead::Falhar(QStringLiteral("Erro ao calcular o Digest"));
    stream.seek(0);
    QByteArray bloco(FBufferSize, Qt::Uninitialized);
    Progresso(0, tamanho);
    qint64 lidos = 0;
    while (lidos < tamanho) {
        // The last read is cut to what is missing: with a block of 1024 and 1500 bytes to digest,
        // the reads ask for 1024 and then 476.
        const qint64 n = stream.read(bloco.data(), qMin<qint64>(bloco.size(), tamanho - lidos));
        if (n < 1)
            break;
        if (EVP_DigestUpdate(ctx.get(), bloco.constData(), size_t(n)) != 1)
            ead::Falhar(QStringLiteral("Erro ao calcular o Digest"));
        lidos += n;
        Progresso(lidos, tamanho);
    }
    unsigned char resumo[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    if (EVP_DigestFinal_ex(ctx.get(), resumo, &n) != 1)
        ead::Falhar(QStringLiteral("Erro ao calcular o Digest"));
    return QByteArray(reinterpret_cast<const char*>(resumo), qsizetype(n));
}

const evp_md_st* TVOZaEAD::BuscarDigest(TVOZaEADDgst digest)
{
    // A null result means that the library does not offer this digest; stopping here keeps the
    // null away from the digest and signature calls.
    const EVP_MD* md = BuscarDigestOpenSSL(digest);
    if (!md)
        ead::Falhar(QStringLiteral("Erro ao carregar Digest: ") + NomeDigestOpenSSL(digest));
    return md;
}

// PKCS #1 v1.5 over the digest's DigestInfo: the bytes EVP_SignFinal gives.
QByteArray TVOZaEAD::Assinar(const QByteArray& resumo, const evp_md_st* md)
{
    ead::Ctx ctx(EVP_PKEY_CTX_new(FKey, nullptr));
    size_t tamanho = 0;
    // Signs in two calls: the first, without an output buffer, only asks how much room is needed,
    // which is 128 bytes for a 1024-bit key. Setting the digest type makes the library put the
    // DigestInfo around the digest; without it the bare digest would be signed and Confere would
    // not match.
    if (!ctx || EVP_PKEY_sign_init(ctx.get()) != 1 || EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_PADDING) != 1
        || EVP_PKEY_CTX_set_signature_md(ctx.get(), md) != 1
        || EVP_PKEY_sign(ctx.get(), nullptr, &tamanho, reinterpret_cast<const unsigned char*>(resumo.constData()),
                         size_t(resumo.size())) != 1)
        ead::Falhar(QStringLiteral("Erro ao assinar com a Chave"));
    QByteArray r(qsizetype(tamanho), '\0');
    if (EVP_PKEY_sign(ctx.get(), reinterpret_cast<unsigned char*>(r.data()), &tamanho,
                      reinterpret_cast<const unsigned char*>(resumo.constData()), size_t(resumo.size())) != 1)
        ead::Falhar(QStringLiteral("Erro ao assinar com a Chave"));
    // The second call sets tamanho to the length really written, which may be less than the room
    // asked for.
    r.resize(qsizetype(tamanho));
    return r;
}

bool TVOZaEAD::Confere(const QByteArray& resumo, const QByteArray& assinatura, const evp_md_st* md)
{
    // The settings must mirror those of Assinar. Any failure counts as "does not match", be it a
    // signature of the wrong length or a key of another kind, and the error queue is emptied
    // because a mismatch is an ordinary answer here.
    ead::Ctx ctx(EVP_PKEY_CTX_new(FKey, nullptr));
    const bool ok = ctx && EVP_PKEY_verify_init(ctx.get()) == 1
                    && EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_PADDING) == 1
                    && EVP_PKEY_CTX_set_signature_md(ctx.get(), md) == 1
                    && EVP_PKEY_verify(ctx.get(), reinterpret_cast<const unsigned char*>(assinatura.constData()),
                                       size_t(assinatura.size()), reinterpret_cast<const unsigned char*>(resumo.constData()),
                                       size_t(resumo.size()))
                           == 1;
    ERR_clear_error();
    return ok;
}

// Common path of the digests and signatures. The key is read before the content, so a bad key
// fails before a long file is read; a plain digest does not ask for a key at all.
QByteArray TVOZaEAD::Processar(QIODevice& stream, TVOZaEADDgst digest, TVOZaEADDgstOutput saida, bool assina)
{
    TOperacao op(*this);
    if (assina)
        LerChavePrivada();
    const evp_md_st* md = BuscarDigest(digest);
    // The whole stream is taken from its start, not from its current position.
    const QByteArray resumo = Digerir(stream, stream.size(), md);
    return ead::Saida(assina ? Assinar(resumo, md) : resumo, saida);
}

QByteArray TVOZaEAD::ProcessarArquivo(const QString& arquivo, TVOZaEADDgst digest, TVOZaEADDgstOutput saida,
                                      bool assina)
{
    // Checked before opening, so that an empty name or a missing file is reported as
    // EVOZaEADException with its own text and not as a failure to open.
    ead::ChecarArquivo(arquivo);
    QFile f;
    ead::Abrir(f, arquivo, QIODevice::ReadOnly);
    return Processar(f, digest, saida, assina);
}

QByteArray TVOZaEAD::ProcessarTexto(const QByteArray& texto, TVOZaEADDgst digest, TVOZaEADDgstOutput saida,
                                    bool assina)
{
    // QBuffer needs an array that it may change, so it works on a copy object and leaves the
    // caller's text alone.
    QByteArray dados = texto;
    QBuffer b(&dados);
    b.open(QIODevice::ReadOnly);
    return Processar(b, digest, saida, assina);
}

QByteArray TVOZaEAD::CalcularHashArquivo(const QString& NomeArquivo, TVOZaEADDgst Digest, TVOZaEADDgstOutput OutputType)
{
    return ProcessarArquivo(NomeArquivo, Digest, OutputType, false);
}

QByteArray TVOZaEAD::CalcularHash(const QByteArray& AString, TVOZaEADDgst Digest, TVOZaEADDgstOutput OutputType)
{
    return ProcessarTexto(AString, Digest, OutputType, false);
}

QByteArray TVOZaEAD::CalcularHash(const QStringList& AStringList, TVOZaEADDgst Digest, TVOZaEADDgstOutput OutputType)
{
    // The lines are digested with a CR LF after each, the last included, so the result differs
    // from that of the same lines joined without a final break.
    return CalcularHash(ead::BytesDaLista(AStringList), Digest, OutputType);
}

QByteArray TVOZaEAD::CalcularHash(QIODevice& AStream, TVOZaEADDgst Digest, TVOZaEADDgstOutput OutputType)
{
    return Processar(AStream, Digest, OutputType, false);
}

QString TVOZaEAD::MD5FromFile(const QString& APathArquivo)
{
    // The result has 32 upper-case hexadecimal digits, so a comparison with a lower-case MD5 has
    // to ignore case.
    return QString::fromLatin1(CalcularHashArquivo(APathArquivo, dgstMD5, outHexa));
}

QString TVOZaEAD::MD5FromString(const QByteArray& AString)
{
    return QString::fromLatin1(CalcularHash(AString, dgstMD5, outHexa));
}

QByteArray TVOZaEAD::CalcularAssinaturaArquivo(const QString& NomeArquivo, TVOZaEADDgst Digest,
                                               TVOZaEADDgstOutput OutputType)
{
    return ProcessarArquivo(NomeArquivo, Digest, OutputType, true);
}

QByteArray TVOZaEAD::CalcularAssinatura(const QByteArray& AString, TVOZaEADDgst Digest, TVOZaEADDgstOutput OutputType)
{
    return ProcessarTexto(AString, Digest, OutputType, true);
}

QByteArray TVOZaEAD::CalcularAssinatura(const QStringList& AStringList, TVOZaEADDgst Digest,
                                        TVOZaEADDgstOutput OutputType)
{
    return CalcularAssinatura(ead::BytesDaLista(AStringList), Digest, OutputType);
}

QByteArray TVOZaEAD::CalcularAssinatura(QIODevice& AStream, TVOZaEADDgst Digest, TVOZaEADDgstOutput OutputType)
{
    return Processar(AStream, Digest, OutputType, true);
}

bool TVOZaEAD::VerificarAssinatura(const QByteArray& AString, const QByteArray& Assinatura, TVOZaEADDgst Digest)
{
    QByteArray dados = AString;
    QBuffer b(&dados);
    b.open(QIODevice::ReadOnly);
    return VerificarAssinatura(b, Assinatura, Digest);
}

bool TVOZaEAD::VerificarAssinatura(const QStringList& AStringList, const QByteArray& Assinatura, TVOZaEADDgst Digest)
{
    return VerificarAssinatura(ead::BytesDaLista(AStringList), Assinatura, Digest);
}

// Assinatura holds the raw bytes of the signature, as CalcularAssinatura gives them with
// outBinary; hexadecimal or base64 text does not match. Digest must be the one used for signing. A
// mismatch returns false, while a missing key or digest raises.
bool TVOZaEAD::VerificarAssinatura(QIODevice& AStream, const QByteArray& Assinatura, TVOZaEADDgst Digest)
{
    TOperacao op(*this);
    LerChavePublica();
    const evp_md_st* md = BuscarDigest(Digest);
    return Confere(Digerir(AStream, AStream.size(), md), Assinatura, md);
}

// ---- the EAD line -----------------------------------------------------------------------------

QString TVOZaEAD::CalcularEADArquivo(const QString& NomeArquivo)
{
    // Gives only the signature digits, without the "EAD" prefix that AssinarArquivoComEAD writes;
    // VerificarEAD accepts either form.
    return QString::fromLatin1(CalcularAssinaturaArquivo(NomeArquivo, dgstMD5, outHexa));
}

QString TVOZaEAD::CalcularEAD(const QByteArray& AString)
{
    return QString::fromLatin1(CalcularAssinatura(AString, dgstMD5, outHexa));
}

QString TVOZaEAD::CalcularEAD(const QStringList& AStringList)
{
    return QString::fromLatin1(CalcularAssinatura(AStringList, dgstMD5, outHexa));
}

QString TVOZaEAD::CalcularEAD(QIODevice& AStream)
{
    return QString::fromLatin1(CalcularAssinatura(AStream, dgstMD5, outHexa));
}

QString TVOZaEAD::LeEAD(QIODevice& AStream)
{
    // Steps back over the line breaks at the end, keeping them in order, then reads the 259 bytes
    // before them. A stream of 1000 bytes that ends in an EAD line and CR LF has pos at 998 and is
    // read from 739 to 997.
    qint64 pos = AStream.size();
    QString quebras;
    char c = 0;
    while (pos > 0 && AStream.seek(pos - 1) && AStream.getChar(&c) && (c == '\r' || c == '\n')) {
        quebras.prepend(QLatin1Char(c));
        --pos;
    }
    // 3 characters of "EAD" and 256 hexadecimal digits, the signature of a 1024-bit key. Content
    // shorter than that has no EAD line.
    constexpr qint64 kLinha = 259;
    if (pos < kLinha || !AStream.seek(pos - kLinha))
        return QString();
    const QByteArray bytes = AStream.read(kLinha);
    const qsizetype zero = bytes.indexOf('\0');
    // The line breaks are put back after the trimming, because RemoveEAD, AssinarArquivoComEAD and
    // VerificarEAD subtract the length of this result from the content: 259 and CR LF make 261.
    const QString linha = QString::fromLatin1(zero < 0 ? bytes : bytes.left(zero)).trimmed().toUpper() + quebras;
    return linha.startsWith(QLatin1String("EAD")) ? linha : QString();
}

QString TVOZaEAD::LeEADArquivo(const QString& NomeArquivo)
{
    ead::ChecarArquivo(NomeArquivo);
    QFile f;
    ead::Abrir(f, NomeArquivo, QIODevice::ReadOnly);
    return LeEAD(f);
}

QString TVOZaEAD::RemoveEAD(QIODevice& AStream)
{
    const QString achado = LeEAD(AStream);
    if (achado.isEmpty())
        return achado;
    // Only the EAD line and the breaks after it are removed; the line break before it belongs to
    // the signed content and stays.
    const qint64 novo = AStream.size() - achado.size();
    if (auto* arquivo = qobject_cast<QFileDevice*>(&AStream)) {
        if (!arquivo->resize(novo))
            throw plat::Erro(QStringLiteral("Não foi possível encurtar o arquivo ") + arquivo->fileName()
                             + QStringLiteral(": ") + arquivo->errorString());
    } else if (auto* buffer = qobject_cast<QBuffer*>(&AStream)) {
        // QBuffer has no resize of its own, so its array is shortened directly, and the position
        // is then pulled back if it lay beyond the new end.
        buffer->buffer().truncate(novo);
        buffer->seek(qMin(buffer->pos(), novo));
    } else {
        ead::Falhar(QStringLiteral("Não é possível remover o EAD deste conteúdo"));
    }
    return achado;
}

QString TVOZaEAD::RemoveEADArquivo(const QString& NomeArquivo)
{
    ead::ChecarArquivo(NomeArquivo);
    QFile f;
    // Opened for writing too, because RemoveEAD shortens the file in place.
    ead::Abrir(f, NomeArquivo, QIODevice::ReadWrite);
    return RemoveEAD(f);
}

QString TVOZaEAD::AssinarArquivoComEAD(const QString& NomeArquivo, bool RemoveEADSeExistir)
{
    TOperacao op(*this);
    ead::ChecarArquivo(NomeArquivo);
    // The key before anything else: without one the file is not touched.
    LerChavePrivada();
    const evp_md_st* md5 = BuscarDigest(dgstMD5);

    // The file itself, when the name is a link: the link stays as it is.
    const QString destino = QFileInfo(NomeArquivo).canonicalFilePath();
    // Opened for writing as well, though only read: a file its user may not change is not signed.
    QFile original;
    ead::Abrir(original, destino, QIODevice::ReadWrite);
    struct stat st {};
    if (fstat(original.handle(), &st) != 0)
        throw plat::Erro(QStringLiteral("Não foi possível abrir o arquivo ") + NomeArquivo + QStringLiteral(": ")
                         + plat::TextoErrno(errno));
    // conteudo is the number of leading bytes that are kept and signed. A file of 1000 bytes with
    // a 261-byte EAD tail keeps 739; when RemoveEADSeExistir is false, an old line stays and is
    // signed as part of the content.
    qint64 conteudo = original.size();
    if (RemoveEADSeExistir)
        conteudo -= LeEAD(original).size();
    char ultimo = 0;
    // The EAD line must start on a line of its own. Empty content is tested first, so there is no
    // seek to -1, and it gets a line break as well.
    const bool quebra = conteudo == 0 || !original.seek(conteudo - 1) || !original.getChar(&ultimo) || ultimo != '\n';

    // The new content goes to a file of the same folder with the original's mode, owner and group,
    // which then replaces it whole.
    const QFileInfo info(destino);
    // rename can replace a file in one step only within the same file system, hence the same
    // folder. Until the rename succeeds, an exception leaves it to QTemporaryFile's destructor to
    // delete the new file.
    QTemporaryFile novo(info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".XXXXXX"));
    const auto erroGravar = [&](const QString& detalhe) {
        ead::Falhar(QStringLiteral("Erro ao gravar o arquivo ") + NomeArquivo + QStringLiteral(": ") + detalhe);
    };
    if (!novo.open())
        erroGravar(novo.errorString());
    // QTemporaryFile creates its file for the owner alone; without this the signed file would lose
    // the access that others had to the original.
    if (fchmod(novo.handle(), st.st_mode & 07777) != 0)
        erroGravar(plat::TextoErrno(errno));
    if (fchown(novo.handle(), st.st_uid, st.st_gid) != 0) {
        // Only the owner's own files, or a privileged program, can keep another owner: the mode stays.
    }

    // The digest is fed with the same blocks that are written, so the signature covers what is in
    // the new file even if the original changes meanwhile.
    std::unique_ptr<EVP_MD_CTX, ead::LiberaMdCtx> ctx(EVP_MD_CTX_new());
    if (!ctx || EVP_DigestInit_ex(ctx.get(), md5, nullptr) != 1)
        ead::Falhar(QStringLiteral("Erro ao calcular o Digest"));
    const qint64 total = conteudo + (quebra ? 2 : 0);
    QByteArray bloco(FBufferSize, Qt::Uninitialized);
    // The search for the EAD line and the look at the last byte have moved the position.
    original.seek(0);
    Progresso(0, total);
    qint64 lidos = 0;
    while (lidos < conteudo) {
        const qint64 n = original.read(bloco.data(), qMin<qint64>(bloco.size(), conteudo - lidos));
        // Running out before conteudo bytes is an error here: going on would replace the original
        // with a shortened copy.
        if (n < 1)
            throw plat::Erro(QStringLiteral("Não foi possível ler o arquivo ") + NomeArquivo + QStringLiteral(": ")
                             + original.errorString());
        if (novo.write(bloco.constData(), n) != n)
            erroGravar(novo.errorString());
        EVP_DigestUpdate(ctx.get(), bloco.constData(), size_t(n));
        lidos += n;
        Progresso(lidos, total);
    }
    if (quebra) {
        if (novo.write("\r\n", 2) != 2)
            ead::Falhar(QStringLiteral("Erro ao gravar LineBreak"));
        // The added break is part of the signed content, as VerificarEAD digests everything before
        // the EAD line.
        EVP_DigestUpdate(ctx.get(), "\r\n", 2);
        Progresso(total, total);
    }
    unsigned char resumo[EVP_MAX_MD_SIZE];
    unsigned int tamanho = 0;
    if (EVP_DigestFinal_ex(ctx.get(), resumo, &tamanho) != 1)
        ead::Falhar(QStringLiteral("Erro ao calcular o Digest"));
    // With a 1024-bit key the line has 3 + 256 = 259 characters, the length LeEAD looks for. No
    // line break is written after it.
    const QString linha = QStringLiteral("EAD")
                          + QString::fromLatin1(
                              ead::Saida(Assinar(QByteArray(reinterpret_cast<const char*>(resumo), qsizetype(tamanho)), md5), outHexa));
    const QByteArray bytes = linha.toLatin1();
    if (novo.write(bytes) != bytes.size() || !novo.flush())
        erroGravar(novo.errorString());
    // The data goes to disk before the rename, so that a crash cannot leave the final name on a
    // file whose content was not yet written. The flush above is needed first, since Qt's own
    // buffer is not covered.
    if (!plat::SincronizarDescritor(novo.handle()))
        erroGravar(plat::TextoErrno(errno));
    novo.close();
    if (::rename(QFile::encodeName(novo.fileName()).constData(), QFile::encodeName(destino).constData()) != 0)
        erroGravar(plat::TextoErrno(errno));
    // The temporary name no longer exists after the rename, so there is nothing left for the
    // destructor to delete.
    novo.setAutoRemove(false);
    // Puts the rename itself on disk, which is recorded in the folder and not in the file.
    plat::SincronizarPasta(info.absolutePath());
    return linha;
}

bool TVOZaEAD::VerificarEAD(QIODevice& AStream, const QString& EAD)
{
    // Reset first, so that a call that raises does not leave the form found by an earlier one.
    FFormaVerificada = TVOZaEADFormaVerificada::Nenhuma;
    TOperacao op(*this);
    // A line given by the caller means that the whole stream is content. Without one the line is
    // taken from the end of the stream, and parte leaves it and its breaks out of the digest.
    QString texto = EAD.trimmed();
    qint64 parte = AStream.size();
    if (texto.isEmpty()) {
        const QString achado = LeEAD(AStream);
        parte -= achado.size();
        texto = achado.trimmed();
    }
    if (texto.startsWith(QLatin1String("EAD"), Qt::CaseInsensitive))
        texto.remove(0, 3);
    if (texto.isEmpty())
        ead::Falhar(QStringLiteral("Registro EAD não informado ou não existe no final do Arquivo"));
    // 256 digits are 128 bytes, the signature size of a 1024-bit RSA key; other key sizes cannot
    // be used for an EAD.
    if (texto.size() != 256)
        ead::Falhar(QStringLiteral("EAD deve conter 256 caracteres"));
    const QByteArray assinatura = QByteArray::fromHex(texto.toLatin1());
    LerChavePublica();
    const evp_md_st* md5 = BuscarDigest(dgstMD5);
    const QByteArray resumo = Digerir(AStream, parte, md5);
    if (Confere(resumo, assinatura, md5)) {
        FFormaVerificada = TVOZaEADFormaVerificada::PKCS1;
        return true;
    }
    // The makers' libraries encrypt the MD5 their own way before signing: the digest is found somewhere
    // in the raw RSA of the signature.
    if (resumo.size() != 16)
        ead::Falhar(QStringLiteral("Erro ao calcular MD5 do arquivo sem EAD"));
    ead::Ctx ctx(EVP_PKEY_CTX_new(FKey, nullptr));
    size_t tamanho = 0;
    QByteArray claro;
    // Without padding, verify_recover returns the full block that the public key yields, with
    // nothing checked or removed by the library. As in Assinar, the first call asks for the size
    // and the second fills the buffer.
    if (ctx && EVP_PKEY_verify_recover_init(ctx.get()) == 1
        && EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_NO_PADDING) == 1
        && EVP_PKEY_verify_recover(ctx.get(), nullptr, &tamanho, reinterpret_cast<const unsigned char*>(assinatura.constData()),
                                   size_t(assinatura.size()))
               == 1) {
        claro.resize(qsizetype(tamanho));
        if (EVP_PKEY_verify_recover(ctx.get(), reinterpret_cast<unsigned char*>(claro.data()), &tamanho,
                                    reinterpret_cast<const unsigned char*>(assinatura.constData()), size_t(assinatura.size()))
            != 1)
            claro.clear();
        else
            claro.resize(qsizetype(tamanho));
    }
    // A 1024-bit key yields 128 bytes; an empty claro stands for a failed call.
    if (claro.size() != 128)
        ead::Falhar(QStringLiteral("Erro ao descriptografar EAD"));
    ERR_clear_error();
    if (claro.contains(resumo)) {
        FFormaVerificada = TVOZaEADFormaVerificada::Fabricante;
        return true;
    }
    // This method either returns true or raises: a signature that does not match does not come
    // back as false, so callers must handle the exception.
    ead::Falhar(QString::fromUtf8(ead::kNaoVerificou));
}

bool TVOZaEAD::VerificarEADArquivo(const QString& NomeArquivo)
{
    ead::ChecarArquivo(NomeArquivo);
    QFile f;
    ead::Abrir(f, NomeArquivo, QIODevice::ReadOnly);
    return VerificarEAD(f);
}

bool TVOZaEAD::VerificarEAD(const QByteArray& AString)
{
    QByteArray dados = AString;
    QBuffer b(&dados);
    b.open(QIODevice::ReadOnly);
    return VerificarEAD(b);
}

bool TVOZaEAD::VerificarEAD(QStringList& AStringList)
{
    if (AStringList.isEmpty())
        ead::Falhar(QStringLiteral("Conteudo Informado é vazio"));
    // Takes the last line out of the caller's own list, which stays shorter afterwards. The lines
    // left are digested with a CR LF after each. If the line taken is blank, VerificarEAD looks
    // for the EAD line at the end of the remaining ones.
    const QString linhaEAD = AStringList.takeLast();
    QByteArray dados = ead::BytesDaLista(AStringList);
    QBuffer b(&dados);
    b.open(QIODevice::ReadOnly);
    return VerificarEAD(b, linhaEAD);
}

// ---- key pairs and conversions ----------------------------------------------------------------

void TVOZaEAD::GerarChaves(QByteArray& AChavePublica, QByteArray& AChavePrivada)
{
    TOperacao op(*this);
    LiberarChave();
    ead::Ctx ctx(EVP_PKEY_CTX_new_from_name(nullptr, "RSA", nullptr));
    ead::Bn e(BN_new());
    // The 1024 bits are tied to the EAD format: they give the 128-byte signature whose 256 digits
    // LeEAD and VerificarEAD require. RSA_F4 is the public exponent 65537.
    if (!ctx || !e || BN_set_word(e.get(), RSA_F4) != 1 || EVP_PKEY_keygen_init(ctx.get()) != 1
        || EVP_PKEY_CTX_set_rsa_keygen_bits(ctx.get(), 1024) != 1
        || EVP_PKEY_CTX_set1_rsa_keygen_pubexp(ctx.get(), e.get()) != 1 || EVP_PKEY_generate(ctx.get(), &FKey) != 1
        || !FKey)
        ead::Falhar(QStringLiteral("Erro ao gerar par de Chaves RSA"));
    AChavePrivada = PEMPrivada();
    AChavePublica = PEMPublica();
    // The PEM writers report failure with an empty text, so both results are tested here.
    if (AChavePrivada.isEmpty() || AChavePublica.isEmpty())
        ead::Falhar(QStringLiteral("Erro ao gerar par de Chaves RSA"));
}

void TVOZaEAD::GravarChaveArquivo(const QString& Arquivo, const QByteArray& Chave)
{
    if (Arquivo.trimmed().isEmpty())
        ead::Falhar(QStringLiteral("Nome do arquivo não informado!"));
    // GravarAtomicamente returns 0 on success and otherwise an error number, which TextoErrno
    // turns into the message.
    if (const int e = plat::GravarAtomicamente(Arquivo, Chave, true))
        ead::Falhar(QStringLiteral("Erro ao gravar o arquivo ") + Arquivo + QStringLiteral(": ") + plat::TextoErrno(e));
}

void TVOZaEAD::LerChavesPFX(const QByteArray& ADadosPFX, const QByteArray& Senha, QByteArray& AChavePublica,
                            QByteArray& AChavePrivada)
{
    // Emptied at the start, so that a failure does not leave the caller with keys from an earlier
    // call.
    AChavePublica.clear();
    AChavePrivada.clear();
    TOperacao op(*this);
    LiberarChave();
    ead::Bio bio(BIO_new_mem_buf(ADadosPFX.constData(), int(ADadosPFX.size())));
    PKCS12* p12 = bio ? d2i_PKCS12_bio(bio.get(), nullptr) : nullptr;
    if (!p12)
        ead::Falhar(QStringLiteral("Erro ao ler PFX"));
    // PKCS12_parse also hands over the certificate, which is not used: the public key is derived
    // from the private one. Both objects are freed before the result is tested, so the raise below
    // does not leak them.
    X509* cert = nullptr;
    const bool aberto = PKCS12_parse(p12, Senha.constData(), &FKey, &cert, nullptr) == 1 && FKey;
    X509_free(cert);
    PKCS12_free(p12);
    if (!aberto)
        ead::Falhar(QStringLiteral("Erro ao interpretar PFX"));
    AChavePrivada = PEMPrivada();
    AChavePublica = PEMPublica();
}

void TVOZaEAD::LerChavesPFX(QIODevice& AStreamPFX, const QByteArray& Senha, QByteArray& AChavePublica,
                            QByteArray& AChavePrivada)
{
    AStreamPFX.seek(0);
    // Reads from the start of the stream, up to 1 MiB; the bytes hold a private key, so they are
    // wiped on return.
    QByteArray dados = AStreamPFX.read(ead::kTamanhoMaximoArquivoChave);
    ead::Apagar apagar{dados};
    LerChavesPFX(dados, Senha, AChavePublica, AChavePrivada);
}

void TVOZaEAD::LerChavesArquivoPFX(const QString& AArquivoPFX, const QByteArray& Senha, QByteArray& AChavePublica,
                                   QByteArray& AChavePrivada)
{
    ead::ChecarArquivo(AArquivoPFX);
    QString erro;
    std::optional<QByteArray> dados = plat::LerArquivoAte(AArquivoPFX, ead::kTamanhoMaximoArquivoChave, &erro);
    if (!dados)
        throw plat::Erro(QStringLiteral("Não foi possível abrir o arquivo ") + AArquivoPFX + QStringLiteral(": ") + erro);
    // Declared after dados, so the wipe runs before the optional destroys its content, also when
    // LerChavesPFX raises.
    ead::Apagar apagar{*dados};
    LerChavesPFX(*dados, Senha, AChavePublica, AChavePrivada);
}

QByteArray TVOZaEAD::CalcularChavePublica()
{
    TOperacao op(*this);
    // A private key contains the public numbers, so PEMPublica can write the public half of
    // whatever key is loaded.
    LerChavePrivada();
    return PEMPublica();
}

void TVOZaEAD::CalcularModuloeExpoente(QString& Modulo, QString& Expoente)
{
    TOperacao op(*this);
    LerChavePublica();
    ModuloEExpoente(Modulo, Expoente);
}

QString TVOZaEAD::GerarXMLeECFc(const QString& NomeSwHouse)
{
    QString modulo;
    QString expoente;
    CalcularModuloeExpoente(modulo, expoente);
    const QString fim = QStringLiteral("\r\n");
    // The tags modulo and expoente_publico are the ones LerChaveXML looks for, so this text can be
    // turned back into a PEM key by ConverteXMLeECFcParaOpenSSL.
    return QStringLiteral("<?xml version=\"1.0\"?>") + fim + fim + QStringLiteral("<empresa_desenvolvedora>") + fim
           + QStringLiteral("  <nome>") + NomeSwHouse + QStringLiteral("</nome>") + fim + QStringLiteral("  <chave>") + fim
           + QStringLiteral("    <modulo>") + modulo + QStringLiteral("</modulo>") + fim
           + QStringLiteral("    <expoente_publico>") + expoente + QStringLiteral("</expoente_publico>") + fim
           + QStringLiteral("  </chave>") + fim + QStringLiteral("</empresa_desenvolvedora>") + fim;
}

bool TVOZaEAD::GerarXMLeECFc(const QString& NomeSwHouse, const QString& Diretorio)
{
    // The name becomes a file name in the folder: nothing in it may lead elsewhere.
    if (NomeSwHouse.trimmed().isEmpty() || NomeSwHouse.contains(QLatin1Char('/')) || NomeSwHouse.contains(QLatin1Char('\\'))
        || NomeSwHouse.contains(QLatin1String("..")) || NomeSwHouse.contains(QChar(0)))
        ead::Falhar(QStringLiteral("Nome da software house inválido para nome de arquivo: ") + NomeSwHouse);
    const QString xml = GerarXMLeECFc(NomeSwHouse) + QStringLiteral("\r\n");
    // An empty folder leaves a bare file name, which is then relative to the current directory.
    QString pasta = Diretorio;
    if (!pasta.isEmpty() && !pasta.endsWith(QLatin1Char('/')))
        pasta += QLatin1Char('/');
    const QString caminho = pasta + NomeSwHouse + QStringLiteral(".xml");
    QSaveFile f(caminho);
    const QByteArray bytes = plat::TextoParaAnsi(xml);
    // QSaveFile writes to a temporary file and replaces the target only at commit, so a failed
    // write leaves an earlier XML as it was. The function returns true or raises.
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
        ead::Falhar(QStringLiteral("Erro ao gravar o arquivo ") + caminho + QStringLiteral(": ") + f.errorString());
    return true;
}

QByteArray TVOZaEAD::ConverteXMLeECFcParaOpenSSL(const QString& ArquivoXML)
{
    ead::ChecarArquivo(ArquivoXML);
    QString erro;
    const std::optional<QByteArray> texto = plat::LerArquivoAte(ArquivoXML, ead::kTamanhoMaximoArquivoChave, &erro);
    if (!texto)
        throw plat::Erro(QStringLiteral("Não foi possível abrir o arquivo ") + ArquivoXML + QStringLiteral(": ") + erro);
    TOperacao op(*this);
    // Only the public numbers are read from the XML, without calling the key callbacks.
    LerChaveXML(*texto);
    return PEMPublica();
}

QString TVOZaEAD::ConverteChavePublicaParaOpenSSH()
{
    QString modulo;
    QString expoente;
    CalcularModuloeExpoente(modulo, expoente);
    // A leading zero byte keeps the modulus positive; each number whole bytes.
    modulo.prepend(QStringLiteral("00"));
    // A modulus of 256 digits becomes 258 with the zero byte, that is 129 bytes. One with an odd
    // number of digits gets one more zero, because fromHex needs pairs.
    if (modulo.size() % 2)
        modulo.prepend(QLatin1Char('0'));
    // The usual exponent shows the need: "10001" becomes "010001", the bytes 01 00 01.
    if (expoente.size() % 2)
        expoente.prepend(QLatin1Char('0'));
    QByteArray blob;
    // The format fixes the order: type, exponent, modulus. ConverterChavePublicaDeOpenSSH reads
    // the fields back in the same order.
    ead::GravarCampo(blob, QByteArrayLiteral("ssh-rsa"));
    ead::GravarCampo(blob, QByteArray::fromHex(expoente.toLatin1()));
    ead::GravarCampo(blob, QByteArray::fromHex(modulo.toLatin1()));
    return QStringLiteral("ssh-rsa ") + QString::fromLatin1(blob.toBase64());
}

QByteArray TVOZaEAD::ConverterChavePublicaDeOpenSSH(const QString& AChavePublicaOpenSSH)
{
    const qsizetype primeiro = AChavePublicaOpenSSH.indexOf(QLatin1Char(' '));
    QString base64;
    if (primeiro >= 0) {
        const qsizetype segundo = AChavePublicaOpenSSH.indexOf(QLatin1Char(' '), primeiro + 1);
        // Takes the second word, so a comment after the key is ignored. A text without a blank
        // leaves base64 empty, and the first LerCampo below then fails.
        base64 = AChavePublicaOpenSSH.mid(primeiro + 1, segundo < 0 ? -1 : segundo - primeiro - 1);
    }
    const QByteArray blob = QByteArray::fromBase64(base64.toLatin1());
    qsizetype pos = 0;
    QByteArray tipo;
    QByteArray expoente;
    QByteArray modulo;
    if (!ead::LerCampo(blob, pos, tipo) || tipo != "ssh-rsa" || !ead::LerCampo(blob, pos, expoente)
        || !ead::LerCampo(blob, pos, modulo))
        ead::Falhar(QStringLiteral("Conteudo de chave Publica de OpenSSH inválido"));
    TOperacao op(*this);
    // The zero byte that may lead the modulus does not change its value, so it needs no removal
    // before the number is read again.
    CriarChaveRSA(modulo.toHex().toUpper(), expoente.toHex().toUpper());
    return PEMPublica();
}
