#pragma once
// The certificate back-end on a certificate store, which on this platform is a folder of PKCS#12
// files (.pfx, .p12): the certificate is taken by its serial number, listed or picked from the
// folder, or imported from PFX bytes or a file. The folder keeps no unlocked keys, so the facade's
// password opens every entry; the entries' keys are in software (A1). Digests and signatures are
// those of the OpenSSL back-end, under this back-end's table of digests and messages. Nothing is
// written: the PFX bytes and the password stay in memory.
#include "VOZaDFeOpenSSL.h"

class TDFeWinCrypt : public TDFeOpenSSL {
public:
    explicit TDFeWinCrypt(TDFeSSL& ssl);
    ~TDFeWinCrypt() override;

    QString NomeClasse() const override { return QStringLiteral("TDFeWinCrypt"); }
    // There is no CryptoAPI context here.
    void* CertContextWinApi() override { return nullptr; }
    QByteArray CertPFXData() override;
    QByteArray CalcHash(QIODevice& stream, TSSLDgst digest, bool assina) override;
    bool ValidarHash(QIODevice& stream, TSSLDgst digest, const QByteArray& hash, bool assinado) override;
    void CarregarCertificado() override;
    void DescarregarCertificado() override;
    QString SelecionarCertificado() override;
    void LerCertificadosStore() override;

    // The store's folder for the facade's StoreLocation and StoreName, made (owner only) when missing.
    // slLocalMachine: "Certificados/<StoreName>" in the program folder; slCurrentUser:
    // "kestrunova/certificados/<StoreName>" in the user's configuration folder.
    QString PastaStore() const;

    // Imports PFX bytes: the certificate that goes with the private key, both owned by the caller.
    static void PFXDataToCertContextWinApi(const QByteArray& dadosPFX, const QByteArray& senha, evp_pkey_st*& chave,
                                           x509_st*& cert);

private:
    // The digest this back-end's table gives the member, or raises.
    TSSLDgst DigestSuportado(TSSLDgst digest) const;
    // The store's PKCS#12 files, in name order.
    QStringList Entradas() const;

    // The bytes of the PFX the certificate came from, for the HTTPS transport.
    QByteArray FpPFXData;
};
