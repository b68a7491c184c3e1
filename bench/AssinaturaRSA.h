#pragma once
// What the issue benchmarks measure their sales against: one bare RSA-2048 signature with the
// company key, timed alone, and the percentiles of a series of figures.
#include <QByteArray>
#include <QString>

#include <vector>

struct evp_pkey_st;

// The company key read once from its PFX, to time one bare signature at a time: the emission
// benchmarks take a few beside each sale, so that the signature and the sale are measured on the
// same core at the same moment (a shared machine's cores and clock change from one second to the next).
class AssinadorRSA {
public:
    AssinadorRSA(const QString& pfx, const QByteArray& senha);
    ~AssinadorRSA();
    AssinadorRSA(const AssinadorRSA&) = delete;
    AssinadorRSA& operator=(const AssinadorRSA&) = delete;

    bool valido() const { return chave_ != nullptr; }
    // One RSA-2048 PKCS#1 v1.5 signature with SHA-1 of a SignedInfo-sized text, in milliseconds.
    double assinar();

private:
    struct evp_pkey_st* chave_ = nullptr;
};

// `vezes` RSA-2048 PKCS#1 v1.5 signatures with SHA-1 of a SignedInfo-sized text with the key of the
// PFX, each timed in milliseconds; none when the PFX cannot be read.
std::vector<double> AssinaturasRSA(const QString& pfx, const QByteArray& senha, int vezes);

// The value at fraction `p` (0 to 1) of the sorted series; 0 for an empty one.
double Percentil(std::vector<double> v, double p);
