#pragma once
// The process's one OpenSSL set-up: the providers and the digests fetched by name. The fiscal
// documents' certificate back-end and the ECF's EAD signature both go through it, because loading
// any provider unloads the implicit default one: a second set-up elsewhere would leave one of them
// without the algorithms it expects.
#include "VOZaDFeUtil.h"

#include <QString>

struct evp_md_st;

// Loads the default and legacy providers once per process (the legacy one holds the ciphers of old
// PKCS#12 files and the md4 and rmd160 digests; a build without it still has the modern ones).
void CarregarProvedoresOpenSSL();

// The name OpenSSL looks the digest up by: "md2", "md4", "md5", "rmd160", "sha", "sha1", "sha256",
// "sha512".
QString NomeDigestOpenSSL(TSSLDgst digest);

// The digest fetched once for the process (a fetched digest is shared by every thread) and kept until
// its end; null when the library does not know it (md2 and "sha" in OpenSSL 3), the library's error
// queue left clean. Each caller words the failure in its own exception.
const evp_md_st* BuscarDigestOpenSSL(TSSLDgst digest);
