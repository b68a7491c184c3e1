#pragma once
// What the issue benchmarks measure their sales against: one bare RSA-2048 signature with the
// company key, timed alone, and the percentiles of a series of figures.
#include <QByteArray>
#include <QString>

#include <vector>

// `vezes` RSA-2048 PKCS#1 v1.5 signatures with SHA-1 of a SignedInfo-sized text with the key of the
// PFX, each timed in milliseconds; none when the PFX cannot be read.
std::vector<double> AssinaturasRSA(const QString& pfx, const QByteArray& senha, int vezes);

// The value at fraction `p` (0 to 1) of the sorted series; 0 for an empty one.
double Percentil(std::vector<double> v, double p);
