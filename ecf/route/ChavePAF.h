#pragma once
// The software house's key that signs the PAF files of the fiscal menu (the EAD line): a 1024-bit RSA
// private key as PEM text, kept in the terminal's protected setting EDPAFCHAVERSA (installed from the
// settings form's ECF tab, never by editing a file). It is read for each signing that asks for it and
// never logged, shown or put into a command label.
#include <QByteArray>
#include <QString>

class TVOZaECF;

// The protected terminal setting holding the key.
extern const QString kChavePAFECFConfig;

// Gives the component's OnPAFGetKeyRSA the terminal's key. Set before the first signing: the
// component hands the event to its signer when it makes one. An empty arquivoConfig reads the
// program's settings file at each signing.
void LigarChavePAF(TVOZaECF& ecf, const QString& arquivoConfig = QString());

// The check of a key before it is installed: empty when the PEM is an unencrypted RSA private key of
// 1024 bits whose signature its own public part verifies, otherwise the reason (never the key).
QString VerificarChavePAF(const QByteArray& pem);
