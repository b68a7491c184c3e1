/*
 * Loads the certificate, then hashes, signs, verifies and checks chains with libcrypto on behalf
 * of the facade. A load turns the facade's path or bytes into a parsed certificate from the
 * process's cache, and Usar takes references to its key and certificate. Liberar gives back the
 * key, the certificate, the shared object and the signing context together, and every load or
 * unload passes through it. Signing and verifying load the certificate on demand, then feed the
 * stream to a context made for that one call. Failed digest and signing steps become exceptions,
 * while a failed comparison or chain comes back as false.
 */
#include "VOZaDFeOpenSSL.h"

#include "VOZaDFeException.h"
#include "VOZaDFeProvedores.h"

#include <QBuffer>
#include <QFile>
#include <QIODevice>

#include <openssl/bio.h>
#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/x509.h>

#include <memory>

namespace {

// Lets a unique_ptr own a context, so that it is freed on every way out, including the throws of
// ErroOpenSSL.
struct LiberaMdCtx {
    void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
};

const EVP_MD* BuscarDigest(TSSLDgst digest)
{
    // The digest belongs to the process's table and is not freed here. A null, as for md2 where
    // the library lacks it, becomes an exception naming the digest.
    const EVP_MD* md = BuscarDigestOpenSSL(digest);
    if (!md)
        throw EVOZaDFeException(QStringLiteral("Erro ao carregar Digest: ") + NomeDigestOpenSSL(digest));
    return md;
}

// The stream from its start, in blocks, into an update function. A buffer in memory (the facade's
// texts) is handed over as it lies.
template <typename F>
bool Alimentar(QIODevice& stream, F atualizar)
{
    // The whole buffer counts whatever its current position, which matches the seek to the start
    // made for other streams.
    if (auto* buffer = qobject_cast<QBuffer*>(&stream)) {
        const QByteArray& dados = buffer->data();
        // Empty data succeeds without calling the update function.
        return dados.isEmpty() || atualizar(dados.constData(), size_t(dados.size())) == 1;
    }
    stream.seek(0);
    char bloco[32768];
    qint64 lidos = 0;
    // A stream of 70000 bytes is handed over in blocks of 32768, 32768 and 4464 bytes.
    while (lidos < stream.size()) {
        const qint64 n = stream.read(bloco, sizeof bloco);
        if (n <= 0)
            break;
        if (atualizar(bloco, size_t(n)) != 1)
            return false;
        lidos += n;
    }
    return true;
}

[[noreturn]] void ErroOpenSSL(const QString& texto)
{
    // The oldest queued error goes into the message and the rest are dropped, so that a later
    // failure does not report a leftover of this one. With an empty queue the text stands alone.
    const unsigned long codigo = ERR_get_error();
    ERR_clear_error();
    QString detalhe;
    if (codigo) {
        char buf[256];
        ERR_error_string_n(codigo, buf, sizeof buf);
        detalhe = QStringLiteral(": ") + QString::fromLatin1(buf);
    }
    throw EVOZaDFeException(texto + detalhe);
}

}  // namespace

TDFeOpenSSL::TDFeOpenSSL(TDFeSSL& ssl) : TDFeSSLCryptClass(ssl)
{
    // Company files made by older tools are RC2/3DES-encrypted: those ciphers live in the legacy provider.
    CarregarProvedoresOpenSSL();
    Clear();
}

TDFeOpenSSL::~TDFeOpenSSL() { Liberar(); }

QString TDFeOpenSSL::NomeDigest(TSSLDgst digest) { return NomeDigestOpenSSL(digest); }

void TDFeOpenSSL::Liberar()
{
    // The free functions accept null and each pointer is nulled after its release, so this may run
    // again, as it does when the destructor follows an unload.
    EVP_MD_CTX_free(FAssinatura);
    FAssinatura = nullptr;
    EVP_PKEY_free(FPrivKey);
    FPrivKey = nullptr;
    X509_free(FCert);
    FCert = nullptr;
    m_carregado.reset();
}

void TDFeOpenSSL::CarregarCertificado()
{
    // The old certificate goes first: if any step below throws, nothing of it remains in use.
    DescarregarCertificado();
    if (FpDFeSSL.ArquivoPFX().isEmpty() && FpDFeSSL.DadosPFX().isEmpty()) {
        if (FpDFeSSL.NumeroSerie().isEmpty())
            throw EVOZaDFeException(QStringLiteral("Certificado não informado.\r\nUtilize \"ArquivoPFX\" ou \"DadosPFX\""));
        throw EVOZaDFeException(QStringLiteral("TDFeOpenSSL não suporta carga de Certificado pelo número de série.\r\n"
                                               "Utilize \"ArquivoPFX\" ou \"DadosPFX\""));
    }
    // A copy, because SetDadosPFX below clears the facade's path while the cache call and the
    // messages still need it.
    const QString arquivo = FpDFeSSL.ArquivoPFX();
    // The file's state before its bytes are read: a change after this is seen at the next load.
    const plat::EstadoArquivo marca = plat::EstadoDe(arquivo);
    // A path that is not a regular file is no error while the facade has bytes: those are then
    // used.
    const bool existe = marca.regular();
    if (!existe && FpDFeSSL.DadosPFX().isEmpty())
        throw EVOZaDFeException(QStringLiteral("Arquivo: ") + arquivo + QStringLiteral(" não encontrado, e DadosPFX não informado"));
    TCacheCertificados& cache = TCacheCertificados::Processo();
    QByteArray senha = FpDFeSSL.Senha();
    // The destructor runs on every way out, so the password is overwritten without a call before
    // each throw.
    struct Apagar {
        QByteArray& s;
        ~Apagar()
        {
            if (!s.isEmpty())
                OPENSSL_cleanse(s.data(), size_t(s.size()));
        }
    } apagar{senha};
    TCertificadoCarregadoPtr carregado;
    if (existe) {
        // A hit on path, file state and password spares reading the file.
        carregado = cache.ProcurarArquivo(arquivo, marca, senha);
        if (!carregado) {
            const std::optional<QByteArray> pfx = plat::LerArquivoAte(arquivo, TDFeSSL::kTamanhoMaximoPFX);
            if (!pfx)
                throw EVOZaDFeException(QStringLiteral("Arquivo: ") + arquivo + QStringLiteral(" não encontrado, e DadosPFX não informado"));
            // From now on the facade holds the certificate as bytes.
            FpDFeSSL.SetDadosPFX(*pfx);
            // An empty file passes the read above but leaves the facade without bytes, and stops
            // here.
            if (FpDFeSSL.DadosPFX().isEmpty())
                throw EVOZaDFeException(QStringLiteral("Erro ao Carregar Certificado"));
            carregado = cache.CarregarArquivo(arquivo, marca, FpDFeSSL.DadosPFX(), senha);
        }
        // The cache's own buffer: the next load of these bytes finds them without a digest.
        if (carregado)
            FpDFeSSL.SetDadosPFX(carregado->BytesPFX());
    } else {
        if (FpDFeSSL.DadosPFX().isEmpty())
            throw EVOZaDFeException(QStringLiteral("Erro ao Carregar Certificado"));
        carregado = cache.Carregar(FpDFeSSL.DadosPFX(), senha);
    }
    // Both ways in, file and bytes, report a null from the cache here, with the password as the
    // likely cause.
    if (!carregado)
        throw EVOZaDFeException(QStringLiteral("Erro ao ler informações do Certificado.\r\nProvavelmente a senha está errada"));
    // Handing the bytes to the facade unloaded what this object held: the certificate goes in now.
    Usar(std::move(carregado));
    // Set last: SetDadosPFX above can reach DescarregarCertificado, which clears this flag. After
    // a throw it stays false, and CarregarCertificadoSeNecessario tries again.
    FpCertificadoLido = true;
}

void TDFeOpenSSL::Usar(TCertificadoCarregadoPtr carregado)
{
    // The parameter is held by value, so the shared certificate outlives this release even when it
    // is the one m_carregado already points to.
    Liberar();
    if (EVP_PKEY* chave = carregado->Chave()) {
        // The extra reference is this object's own and is given back by EVP_PKEY_free in Liberar;
        // the certificate's below pairs with X509_free. A certificate without a key leaves
        // FPrivKey null.
        EVP_PKEY_up_ref(chave);
        FPrivKey = chave;
    }
    X509_up_ref(carregado->Cert());
    FCert = carregado->Cert();
    FpDadosCertificado = carregado->Dados();
    m_carregado = std::move(carregado);
}

void TDFeOpenSSL::LerDadosCertificado() { PreencherDados(FpDadosCertificado, FCert); }

void TDFeOpenSSL::PreencherDados(TDadosCertificado& d, X509* cert) { TCertificadoCarregado::PreencherDados(d, cert); }

void TDFeOpenSSL::DescarregarCertificado()
{
    Liberar();
    TDFeSSLCryptClass::DescarregarCertificado();
}

bool TDFeOpenSSL::CarregarCertificadoPublico(const QString& dadosX509Base64)
{
    DescarregarCertificado();
    const QByteArray der = QByteArray::fromBase64(dadosX509Base64.toLatin1());
    // d2i_X509 moves the pointer it is given past what it parsed, so it gets one of its own and
    // not the array's.
    const unsigned char* p = reinterpret_cast<const unsigned char*>(der.constData());
    FCert = d2i_X509(nullptr, &p, long(der.size()));
    if (!FCert) {
        ERR_clear_error();
        return false;
    }
    // FpCertificadoLido stays false here. The details are still served, because DadosCarregados
    // asks for a load when NumeroSerie is empty.
    LerDadosCertificado();
    return true;
}

QByteArray TDFeOpenSSL::CalcHash(QIODevice& stream, TSSLDgst digest, bool assina)
{
    // After CarregarCertificadoPublico there is a certificate but no key, so a signature then
    // loads the facade's own certificate in its place.
    if (assina && !FPrivKey)
        CarregarCertificado();
    const EVP_MD* md = BuscarDigest(digest);
    std::unique_ptr<EVP_MD_CTX, LiberaMdCtx> ctx(EVP_MD_CTX_new());
    if (assina) {
        // The loaded certificate's context, made once per key and digest for the process; a key of
        // another source (a store's) keeps its own.
        if (m_carregado && m_carregado->Chave() == FPrivKey) {
            if (!m_carregado->IniciarAssinatura(ctx.get(), digest, md))
                ErroOpenSSL(QStringLiteral("Erro ao assinar com a chave do Certificado"));
        } else {
            if (!FAssinatura || FDigestAssinatura != digest) {
                // The new context is set up aside: if that fails, FAssinatura and
                // FDigestAssinatura still belong together.
                std::unique_ptr<EVP_MD_CTX, LiberaMdCtx> novo(EVP_MD_CTX_new());
                if (!novo || EVP_DigestSignInit(novo.get(), nullptr, md, nullptr, FPrivKey) != 1)
                    ErroOpenSSL(QStringLiteral("Erro ao assinar com a chave do Certificado"));
                EVP_MD_CTX_free(FAssinatura);
                FAssinatura = novo.release();
                FDigestAssinatura = digest;
            }
            // Signing works on a copy, so the prepared context can start the next signature with
            // the same key and digest.
            if (EVP_MD_CTX_copy_ex(ctx.get(), FAssinatura) != 1)
                ErroOpenSSL(QStringLiteral("Erro ao assinar com a chave do Certificado"));
        }
        if (!Alimentar(stream, [&](const char* b, size_t n) { return EVP_DigestSignUpdate(ctx.get(), b, n); }))
            ErroOpenSSL(QStringLiteral("Erro ao calcular o Digest"));
        // The first call, with a null output, gives the room needed; the second writes the
        // signature and its true length, to which the array is cut. A 2048-bit RSA key gives 256
        // bytes.
        size_t tamanho = 0;
        if (EVP_DigestSignFinal(ctx.get(), nullptr, &tamanho) != 1)
            ErroOpenSSL(QStringLiteral("Erro ao assinar com a chave do Certificado"));
        QByteArray r(qsizetype(tamanho), '\0');
        if (EVP_DigestSignFinal(ctx.get(), reinterpret_cast<unsigned char*>(r.data()), &tamanho) != 1)
            ErroOpenSSL(QStringLiteral("Erro ao assinar com a chave do Certificado"));
        r.resize(qsizetype(tamanho));
        return r;
    }
    if (EVP_DigestInit_ex(ctx.get(), md, nullptr) != 1)
        ErroOpenSSL(QStringLiteral("Erro ao calcular o Digest"));
    if (!Alimentar(stream, [&](const char* b, size_t n) { return EVP_DigestUpdate(ctx.get(), b, n); }))
        ErroOpenSSL(QStringLiteral("Erro ao calcular o Digest"));
    // Room for the longest digest; n receives the real length, such as 32 for SHA-256.
    unsigned char resumo[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    if (EVP_DigestFinal_ex(ctx.get(), resumo, &n) != 1)
        ErroOpenSSL(QStringLiteral("Erro ao calcular o Digest"));
    return QByteArray(reinterpret_cast<const char*>(resumo), qsizetype(n));
}

bool TDFeOpenSSL::ValidarHash(QIODevice& stream, TSSLDgst digest, const QByteArray& hash, bool assinado)
{
    // The digest is looked up before the certificate, so an unknown one fails without a load.
    const EVP_MD* md = BuscarDigest(digest);
    if (assinado && !FCert)
        CarregarCertificado();
    std::unique_ptr<EVP_MD_CTX, LiberaMdCtx> ctx(EVP_MD_CTX_new());
    if (assinado) {
        // The public key is borrowed from FCert and must not be freed here. No private key is
        // needed, so a certificate from CarregarCertificadoPublico will do.
        if (EVP_DigestVerifyInit(ctx.get(), nullptr, md, nullptr, X509_get0_pubkey(FCert)) != 1)
            ErroOpenSSL(QStringLiteral("Erro ao ler a chave pública do Certificado"));
        if (!Alimentar(stream, [&](const char* b, size_t n) { return EVP_DigestVerifyUpdate(ctx.get(), b, n); }))
            ErroOpenSSL(QStringLiteral("Erro ao calcular o Digest"));
        // The result is 1 for a match, 0 for a mismatch and may be negative for an error. Anything
        // but 1 counts as false, and the queue is emptied of what the failure left there.
        const int ok = EVP_DigestVerifyFinal(ctx.get(), reinterpret_cast<const unsigned char*>(hash.constData()),
                                             size_t(hash.size()));
        ERR_clear_error();
        return ok == 1;
    }
    if (EVP_DigestInit_ex(ctx.get(), md, nullptr) != 1)
        ErroOpenSSL(QStringLiteral("Erro ao calcular o Digest"));
    if (!Alimentar(stream, [&](const char* b, size_t n) { return EVP_DigestUpdate(ctx.get(), b, n); }))
        ErroOpenSSL(QStringLiteral("Erro ao calcular o Digest"));
    unsigned char resumo[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    if (EVP_DigestFinal_ex(ctx.get(), resumo, &n) != 1)
        ErroOpenSSL(QStringLiteral("Erro ao calcular o Digest"));
    // The digest itself, not one that merely occurs inside a longer value.
    return hash.size() == qsizetype(n) && CRYPTO_memcmp(hash.constData(), resumo, n) == 0;
}

bool TDFeOpenSSL::VerificarCadeia(const QString& arquivoRaizes, QString& msgErro)
{
    msgErro.clear();
    // No load is attempted here: the caller must have put a certificate in place.
    if (!FCert) {
        msgErro = QStringLiteral("Nenhum Certificado carregado");
        return false;
    }
    X509_STORE* store = X509_STORE_new();
    const QByteArray caminho = QFile::encodeName(arquivoRaizes);
    if (X509_STORE_load_file(store, caminho.constData()) != 1) {
        X509_STORE_free(store);
        ERR_clear_error();
        msgErro = QStringLiteral("Não foi possível ler os certificados raiz de ") + arquivoRaizes;
        return false;
    }
    X509_STORE_CTX* ctx = X509_STORE_CTX_new();
    // No intermediate certificates are passed, so the issuers have to be found in the given file.
    X509_STORE_CTX_init(ctx, store, FCert, nullptr);
    const bool ok = X509_verify_cert(ctx) == 1;
    if (!ok)
        msgErro = QStringLiteral("Cadeia do Certificado não confere: ")
                  + QString::fromUtf8(X509_verify_cert_error_string(X509_STORE_CTX_get_error(ctx)));
    // The error text was read above, while the context still existed. The context refers to the
    // store and goes before it.
    X509_STORE_CTX_free(ctx);
    X509_STORE_free(store);
    ERR_clear_error();
    return ok;
}
