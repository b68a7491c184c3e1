#pragma once
// The certificate and digest back-end on OpenSSL 3's libcrypto: the company certificate from PKCS#12
// bytes or file (modern and legacy encryptions), its details, digests and RSA signatures. The PFX
// and its key stay in memory, parsed once per source for the process (VOZaDFeCertificadosCarregados.h). It has no certificate store: choosing by serial number, listing and the
// selection dialog are refused.
#include "VOZaDFeCertificadosCarregados.h"
#include "VOZaDFeSSL.h"

struct evp_md_ctx_st;
struct evp_pkey_st;
struct x509_st;

class TDFeOpenSSL : public TDFeSSLCryptClass {
public:
    explicit TDFeOpenSSL(TDFeSSL& ssl);
    ~TDFeOpenSSL() override;

    QString NomeClasse() const override { return QStringLiteral("TDFeOpenSSL"); }
    QByteArray CalcHash(QIODevice& stream, TSSLDgst digest, bool assina) override;
    bool ValidarHash(QIODevice& stream, TSSLDgst digest, const QByteArray& hash, bool assinado) override;
    void CarregarCertificado() override;
    void DescarregarCertificado() override;
    bool CarregarCertificadoPublico(const QString& dadosX509Base64) override;
    bool VerificarCadeia(const QString& arquivoRaizes, QString& msgErro) override;

    // The name OpenSSL looks the digest up by.
    static QString NomeDigest(TSSLDgst digest);

protected:
    // Takes the process's loaded certificate: its own references to the key and the certificate.
    void Usar(TCertificadoCarregadoPtr carregado);
    void LerDadosCertificado();
    // The details of one certificate, as the list of a store also needs them.
    static void PreencherDados(TDadosCertificado& d, x509_st* cert);
    void Liberar();

    evp_pkey_st* FPrivKey = nullptr;
    x509_st* FCert = nullptr;
    // The PFX loaded, shared with the process's cache; null for a key of another source.
    TCertificadoCarregadoPtr m_carregado;
    // The signing context of a key of another source, set up for FDigestAssinatura; it goes with the key.
    evp_md_ctx_st* FAssinatura = nullptr;
    TSSLDgst FDigestAssinatura = dgstSHA1;
};
