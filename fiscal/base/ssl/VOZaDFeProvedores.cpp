/*
 * Sets up the OpenSSL providers once and keeps a process-wide table of fetched digests, indexed by
 * digest and guarded by a mutex. A digest lookup loads the providers first, so callers need no
 * order of their own.
 */
#include "VOZaDFeProvedores.h"

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/provider.h>

#include <memory>
#include <mutex>

void CarregarProvedoresOpenSSL()
{
    static std::once_flag uma;
    std::call_once(uma, [] {
        OSSL_PROVIDER_load(nullptr, "default");
        // A missing legacy provider is tolerated, and its error is removed so that a later failure
        // does not report it.
        if (!OSSL_PROVIDER_load(nullptr, "legacy"))
            ERR_clear_error();
    });
}

QString NomeDigestOpenSSL(TSSLDgst digest)
{
    switch (digest) {
    case dgstMD2:
        return QStringLiteral("md2");
    case dgstMD4:
        return QStringLiteral("md4");
    case dgstMD5:
        return QStringLiteral("md5");
    case dgstRMD160:
        return QStringLiteral("rmd160");
    case dgstSHA:
        return QStringLiteral("sha");
    case dgstSHA1:
        return QStringLiteral("sha1");
    case dgstSHA256:
        return QStringLiteral("sha256");
    case dgstSHA512:
        return QStringLiteral("sha512");
    }
    return QString();
}

namespace {

struct LiberaMdProcesso {
    void operator()(EVP_MD* m) const { EVP_MD_free(m); }
};

}  // namespace

// A fetch searches the providers' tables under a lock: each digest is fetched once and kept.
const evp_md_st* BuscarDigestOpenSSL(TSSLDgst digest)
{
    CarregarProvedoresOpenSSL();
    const QByteArray nome = NomeDigestOpenSSL(digest).toLatin1();
    // This also keeps an unlisted value from indexing the table below.
    if (nome.isEmpty())
        return nullptr;
    static std::mutex guarda;
    static std::unique_ptr<EVP_MD, LiberaMdProcesso> buscados[dgstSHA512 + 1];
    std::lock_guard<std::mutex> g(guarda);
    std::unique_ptr<EVP_MD, LiberaMdProcesso>& md = buscados[digest];
    if (!md) {
        // A failed fetch leaves the slot null, so the next call tries again.
        md.reset(EVP_MD_fetch(nullptr, nome.constData(), nullptr));
        if (!md)
            ERR_clear_error();
    }
    return md.get();
}
