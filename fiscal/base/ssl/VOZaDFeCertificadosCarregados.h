#pragma once
// The company certificates this process has loaded. Every fiscal operation makes its own component,
// and a sale would otherwise read, decrypt and parse the same PKCS#12 again and set its key up for
// signing again: what was parsed once is handed to every later component for the same source, as a
// signer keeps its loaded key in memory between signatures. Nothing of it is ever written anywhere.
//
// A PFX file is known by its absolute path and the file's identity and state (device, inode, size,
// modification and change times to the nanosecond); one changed in the same clock tick as the state
// that was read is caught by comparing its bytes while it is younger than two seconds. PFX bytes
// given as such are known by their SHA-256. The password is known only by a digest salted per
// process. A load that fails (wrong password, damaged or foreign file) leaves nothing behind, so it
// fails again, with the same message, at the next try.
#include "VOZaDFeSSL.h"

#include <Arquivos.h>

#include <QByteArray>
#include <QHash>
#include <QString>

#include <array>
#include <memory>
#include <mutex>

struct evp_md_ctx_st;
struct evp_md_st;
struct evp_pkey_st;
struct x509_st;
struct stack_st_X509;

// One parsed PFX: its key, certificate and chain, the details read from the certificate, and the
// key's signing context per digest. Shared by every component that uses it; each takes its own
// reference to the key and the certificate.
class TCertificadoCarregado {
public:
    ~TCertificadoCarregado();
    TCertificadoCarregado(const TCertificadoCarregado&) = delete;
    TCertificadoCarregado& operator=(const TCertificadoCarregado&) = delete;

    // Null when the PFX holds no private key.
    evp_pkey_st* Chave() const { return m_chave; }
    x509_st* Cert() const { return m_cert; }
    // The other certificates of the PFX (the issuers'), possibly none.
    stack_st_X509* Cadeia() const { return m_cadeia; }
    const TDadosCertificado& Dados() const { return m_dados; }
    // The PFX as it was read (still encrypted), for the HTTPS transport.
    const QByteArray& BytesPFX() const { return m_pfx; }

    // Puts into `destino` a copy of the key's context set up for signing with `md`, which is made once
    // per digest. False when OpenSSL refuses the key or the digest (its error left queued).
    bool IniciarAssinatura(evp_md_ctx_st* destino, TSSLDgst digest, const evp_md_st* md) const;

    // The details of a certificate as the facade reports them.
    static void PreencherDados(TDadosCertificado& d, x509_st* cert);

private:
    friend class TCacheCertificados;
    TCertificadoCarregado() = default;

    evp_pkey_st* m_chave = nullptr;
    x509_st* m_cert = nullptr;
    stack_st_X509* m_cadeia = nullptr;
    TDadosCertificado m_dados;
    QByteArray m_pfx;
    mutable std::mutex m_mutex;
    mutable std::array<evp_md_ctx_st*, dgstSHA512 + 1> m_assinatura{};
};

using TCertificadoCarregadoPtr = std::shared_ptr<const TCertificadoCarregado>;

class TCacheCertificados {
public:
    static TCacheCertificados& Processo();

    // The certificate already loaded from that file with that password while the file is the same;
    // null when it must be loaded (read the file after `marca` was taken, then Carregar).
    TCertificadoCarregadoPtr ProcurarArquivo(const QString& arquivo, const plat::EstadoArquivo& marca, const QByteArray& senha);
    // Parses the bytes read from the file: kept for the file and for the bytes themselves. Null when
    // they do not open with the password (nothing kept).
    TCertificadoCarregadoPtr CarregarArquivo(const QString& arquivo, const plat::EstadoArquivo& marca, const QByteArray& pfx,
                                             const QByteArray& senha);
    // The certificate of PFX bytes given as such: loaded once per bytes and password. Null when they
    // do not open with the password (nothing kept).
    TCertificadoCarregadoPtr Carregar(const QByteArray& pfx, const QByteArray& senha);

    // Forgets every certificate (those held by components stay theirs until they let them go).
    void Limpar();
    // For the tests: the entries kept, and the PFX parses this process did.
    int Quantidade() const;
    quint64 Interpretacoes() const;

    // The most certificates kept at once: a terminal uses one, a test run a handful.
    static constexpr int kMaximo = 16;

private:
    TCacheCertificados();
    struct Entrada;
    // Parses outside the lock; null on failure.
    TCertificadoCarregadoPtr Interpretar(const QByteArray& pfx, const QByteArray& senha);
    QByteArray ResumoSenha(const QByteArray& senha) const;
    void Inserir(const QByteArray& chave, Entrada entrada);

    mutable std::mutex m_mutex;
    QByteArray m_sal;
    QHash<QByteArray, std::shared_ptr<Entrada>> m_entradas;
    quint64 m_ordem = 0;
    quint64 m_interpretacoes = 0;
};
