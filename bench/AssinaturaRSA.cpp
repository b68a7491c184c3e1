/*
 * Loads a private key from a PKCS#12 file with OpenSSL and times signatures made with it; a series
 * of these timings can be collected and reduced to a percentile.
 */
#include "AssinaturaRSA.h"

#include <QElapsedTimer>
#include <QFile>

#include <openssl/evp.h>
#include <openssl/pkcs12.h>

#include <algorithm>

AssinadorRSA::AssinadorRSA(const QString& pfx, const QByteArray& senha)
{
    QFile f(pfx);
    if (!f.open(QIODevice::ReadOnly))
        return;
    const QByteArray dados = f.readAll();
    const unsigned char* p = reinterpret_cast<const unsigned char*>(dados.constData());
    PKCS12* p12 = d2i_PKCS12(nullptr, &p, long(dados.size()));
    EVP_PKEY* chave = nullptr;
    X509* cert = nullptr;
    // PKCS12_parse gives the caller ownership of both objects: the key is kept for the destructor
    // to free, the certificate is dropped here. With a wrong password chave_ stays null.
    if (p12 && PKCS12_parse(p12, senha.constData(), &chave, &cert, nullptr) == 1)
        chave_ = chave;
    X509_free(cert);
    PKCS12_free(p12);
}

AssinadorRSA::~AssinadorRSA()
{
    EVP_PKEY_free(chave_);
}

double AssinadorRSA::assinar()
{
    static const QByteArray texto(560, 'x');
    // An RSA-2048 signature takes 256 bytes of this buffer.
    unsigned char assinatura[512];
    QElapsedTimer r;
    r.start();
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    size_t tamanho = sizeof assinatura;
    EVP_DigestSignInit(ctx, nullptr, EVP_sha1(), nullptr, chave_);
    EVP_DigestSign(ctx, assinatura, &tamanho, reinterpret_cast<const unsigned char*>(texto.constData()),
                   size_t(texto.size()));
    EVP_MD_CTX_free(ctx);
    return r.nsecsElapsed() / 1e6;
}

std::vector<double> AssinaturasRSA(const QString& pfx, const QByteArray& senha, int vezes)
{
    std::vector<double> t;
    AssinadorRSA a(pfx, senha);
    if (!a.valido())
        return t;
    for (int i = 0; i < vezes; ++i)
        t.push_back(a.assinar());
    return t;
}

double Percentil(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    // Rounds to the nearest position: with 10 values, p = 0.5 gives 0.5 * 9 + 0.5 = 5, the sixth
    // smallest.
    const size_t i = std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5));
    return v[i];
}
