#pragma once
// The command-line openssl for the tests of the PAF key and of the signed PAF files: keys made by it,
// an EAD line checked by it, and the pieces of a PEM that must turn up nowhere else.
#include <QByteArray>
#include <QDir>
#include <QList>
#include <QStringList>

namespace testsupport {

// Runs openssl; its standard output. A failure fails the test with openssl's own error output.
QByteArray Openssl(const QStringList& argumentos);

// A key made by openssl in the folder: the command and its options, the output file's name, and what
// comes after the output (genrsa's number of bits); the file's PEM text.
QByteArray ChaveOpenssl(const QDir& pasta, const QString& nome, const QStringList& comando,
                        const QStringList& depois = {});

// Whether openssl accepts the file's EAD line (the last 259 bytes: "EAD" and 256 hexadecimal digits)
// as the MD5 signature of everything before it, with the public key of that PEM file.
bool EADConfereOpenssl(const QString& arquivo, const QString& chavePublica);

// The PEM's body in pieces of 16 characters.
QList<QByteArray> PedacosPEM(const QByteArray& pem);

}  // namespace testsupport
