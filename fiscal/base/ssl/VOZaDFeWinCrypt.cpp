/*
 * Loads, lists and picks certificates kept as PKCS#12 files, and limits which digests reach the
 * base class. A load drops what was held, resolves its source to PFX bytes, imports them into a
 * key and a certificate, and only then fills the inherited fields. Listing and the search by
 * serial number both walk the store folder and pass over entries that do not open, while the
 * import itself raises a message for each kind of failure. Picking lists the store, asks the
 * installed dialog and loads by the serial number chosen.
 */
#include "VOZaDFeWinCrypt.h"

#include "VOZaDFeException.h"
#include "VOZaDFeSeletorCertificado.h"

#include <PastaPrograma.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <openssl/bio.h>
#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pkcs12.h>
#include <openssl/x509.h>

#include <sys/stat.h>

#include <memory>
#include <mutex>

namespace {

// Frees the container on each way out of a scope, the raises and the loops' `continue` included.
struct LiberaP12 {
    void operator()(PKCS12* p) const { PKCS12_free(p); }
};

// The password's plain copy lives only while it is used.
class SenhaEmUso {
public:
    explicit SenhaEmUso(QByteArray senha) : m_senha(std::move(senha)) {}
    ~SenhaEmUso()
    {
        if (!m_senha.isEmpty())
            OPENSSL_cleanse(m_senha.data(), size_t(m_senha.size()));
    }
    SenhaEmUso(const SenhaEmUso&) = delete;
    SenhaEmUso& operator=(const SenhaEmUso&) = delete;
    const QByteArray& bytes() const { return m_senha; }

private:
    QByteArray m_senha;
};

// Takes the oldest queued error and then empties the queue, so it must run before anything else
// clears it. The code is padded to eight hexadecimal digits: 0x1F gives "0000001F".
QString CodigoErroOpenSSL()
{
    const unsigned long codigo = ERR_get_error();
    ERR_clear_error();
    return QStringLiteral("%1").arg(quint32(codigo), 8, 16, QLatin1Char('0')).toUpper();
}

PKCS12* LerPKCS12(const QByteArray& dados)
{
    // d2i_PKCS12 advances the pointer it is given, so it works on this local one. Empty input
    // gives null just as malformed input does; the caller owns the result.
    const unsigned char* p = reinterpret_cast<const unsigned char*>(dados.constData());
    PKCS12* p12 = dados.isEmpty() ? nullptr : d2i_PKCS12(nullptr, &p, long(dados.size()));
    if (!p12)
        ERR_clear_error();
    return p12;
}

// The key (when there is one) and the certificate of a PFX. A file holding certificates only gives
// the first of them.
bool AbrirPFX(PKCS12* p12, const QByteArray& senha, EVP_PKEY*& chave, X509*& cert)
{
    chave = nullptr;
    cert = nullptr;
    STACK_OF(X509)* outros = nullptr;
    if (PKCS12_parse(p12, senha.constData(), &chave, &cert, &outros) != 1) {
        ERR_clear_error();
        return false;
    }
    // PKCS12_parse sets `cert` only for the certificate that matches a key; the others land in
    // `outros`, which may be null, and then the count is not positive.
    if (!cert && sk_X509_num(outros) > 0) {
        cert = sk_X509_value(outros, 0);
        // The stack's release below drops one reference of each certificate, so the one handed out
        // needs its own.
        X509_up_ref(cert);
    }
    sk_X509_pop_free(outros, X509_free);
    return cert != nullptr;
}

bool SenhaConfere(PKCS12* p12, const QByteArray& senha)
{
    // Without a MAC there is nothing to check the password against; a wrong one then shows up only
    // when the contents are parsed.
    if (!PKCS12_mac_present(p12))
        return true;
    if (PKCS12_verify_mac(p12, senha.constData(), int(senha.size())) == 1)
        return true;
    // Files made with no password at all carry a MAC of an absent one.
    const bool vazia = senha.isEmpty() && PKCS12_verify_mac(p12, nullptr, 0) == 1;
    // Failed checks leave entries in the error queue, and CodigoErroOpenSSL would report those
    // instead of a later parse failure.
    ERR_clear_error();
    return vazia;
}

// An entry of the store that cannot be read, or holds more than a certificate's file, is no
// certificate: the store is listed and searched without it, and a size refused is logged for the user
// who misses a certificate there.
QByteArray LerEntrada(const QString& caminho)
{
    try {
        // An absent result becomes empty bytes, which LerPKCS12 turns into null, so the loops over
        // the store skip the entry.
        return plat::LerArquivoAte(caminho, TDFeSSL::kTamanhoMaximoPFX).value_or(QByteArray());
    } catch (const plat::EArquivoGrandeDemais& e) {
        plat::RegistrarErro(QStringLiteral("Repositório de certificados"), e.mensagem());
        return QByteArray();
    }
}

// Missing folders are made one by one, each readable by its owner only.
void CriarPasta(const QString& pasta)
{
    const QStringList partes = QDir::cleanPath(pasta).split(QLatin1Char('/'));
    QString caminho;
    for (const QString& parte : partes) {
        // The empty first part of an absolute path stands for the root: "/a/b" splits into "", "a"
        // and "b", and `caminho` grows as "/", "/a/", "/a/b/".
        caminho += parte.isEmpty() && caminho.isEmpty() ? QStringLiteral("/") : parte + QLatin1Char('/');
        if (!parte.isEmpty() && !QFileInfo::exists(caminho))
            ::mkdir(QFile::encodeName(caminho).constData(), 0700);
    }
}

}  // namespace

TDFeWinCrypt::TDFeWinCrypt(TDFeSSL& ssl) : TDFeOpenSSL(ssl) {}

TDFeWinCrypt::~TDFeWinCrypt()
{
    if (!FpPFXData.isEmpty())
        OPENSSL_cleanse(FpPFXData.data(), size_t(FpPFXData.size()));
}

QString TDFeWinCrypt::PastaStore() const
{
    const QString nome = FpDFeSSL.StoreName();
    // The name is one folder of the store's place, never a way out of it.
    const bool nomeValido = !nome.trimmed().isEmpty() && !nome.contains(QLatin1Char('/'))
                            && !nome.contains(QLatin1Char('\\')) && nome != QLatin1String(".")
                            && nome != QLatin1String("..");
    // Stays empty for a location other than the two below, or when no configuration folder is
    // known; both raise the same error as a bad name, before any folder is made.
    QString base;
    if (FpDFeSSL.StoreLocation() == slLocalMachine) {
        base = plat::CaminhoPrograma(QStringLiteral("Certificados"));
    } else if (FpDFeSSL.StoreLocation() == slCurrentUser) {
        const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
        if (!config.isEmpty())
            base = config + QStringLiteral("/kestrunova/certificados");
    }
    if (!nomeValido || base.isEmpty())
        throw EVOZaDFeException(QStringLiteral("TDFeWinCrypt. Erro ao abrir StoreName: ") + nome
                                + QStringLiteral(" Location: ") + QString::number(int(FpDFeSSL.StoreLocation())));
    const QString pasta = base + QLatin1Char('/') + nome;
    CriarPasta(pasta);
    return pasta;
}

QStringList TDFeWinCrypt::Entradas() const
{
    const QDir pasta(PastaStore());
    QStringList r;
    // The name order matters to CarregarCertificado: when two files hold the same serial number,
    // the first by name wins.
    const QStringList nomes = pasta.entryList({QStringLiteral("*.pfx"), QStringLiteral("*.p12")}, QDir::Files, QDir::Name);
    for (const QString& nome : nomes)
        r << pasta.filePath(nome);
    return r;
}

// Stricter than AbrirPFX: both key and certificate must be present. The outputs are nulled first,
// so a raise before the parse leaves the caller nothing to free.
void TDFeWinCrypt::PFXDataToCertContextWinApi(const QByteArray& dadosPFX, const QByteArray& senha, EVP_PKEY*& chave,
                                              X509*& cert)
{
    chave = nullptr;
    cert = nullptr;
    std::unique_ptr<PKCS12, LiberaP12> p12(LerPKCS12(dadosPFX));
    if (!p12)
        throw EVOZaDFeException(QStringLiteral("PFXDataToCertContextWinApi: DadosPFX informado não são válidos"));
    // Checked ahead of the parse so that a wrong password gets its own message rather than a
    // general import failure.
    if (!SenhaConfere(p12.get(), senha))
        throw EVOZaDFeException(QStringLiteral("PFXDataToCertContextWinApi: Senha informada está errada"));
    STACK_OF(X509)* outros = nullptr;
    if (PKCS12_parse(p12.get(), senha.constData(), &chave, &cert, &outros) != 1)
        throw EVOZaDFeException(QStringLiteral("PFXDataToCertContextWinApi: Falha em \"PFXImportCertStore\" Erro: ")
                                + CodigoErroOpenSSL());
    sk_X509_pop_free(outros, X509_free);
    if (!chave || !cert) {
        // Either half may be the missing one; both free functions accept null.
        EVP_PKEY_free(chave);
        X509_free(cert);
        chave = nullptr;
        cert = nullptr;
        throw EVOZaDFeException(
            QStringLiteral("PFXDataToCertContextWinApi: Falha ao localizar o Certificado com a Chave Privada."));
    }
}

// The sources have a fixed precedence: PFX bytes, then the file, then the serial number, which is
// looked at only when the other two are empty.
void TDFeWinCrypt::CarregarCertificado()
{
    DescarregarCertificado();
    QByteArray pfx;
    if (!FpDFeSSL.DadosPFX().isEmpty()) {
        pfx = FpDFeSSL.DadosPFX();
    } else if (FpDFeSSL.ArquivoPFX().isEmpty()) {
        const QString serie = FpDFeSSL.NumeroSerie();
        if (serie.isEmpty())
            throw EVOZaDFeException(QStringLiteral("DadosPFX, ArquivoPFX ou NumeroSerie não especificados !"));
        const SenhaEmUso senha(FpDFeSSL.Senha());
        for (const QString& entrada : Entradas()) {
            const QByteArray dados = LerEntrada(entrada);
            std::unique_ptr<PKCS12, LiberaP12> p12(LerPKCS12(dados));
            EVP_PKEY* chave = nullptr;
            X509* cert = nullptr;
            if (!p12 || !AbrirPFX(p12.get(), senha.bytes(), chave, cert))
                continue;
            TDadosCertificado d;
            PreencherDados(d, cert);
            EVP_PKEY_free(chave);
            X509_free(cert);
            // The serial is compared as text, so it must be written the way PreencherDados writes
            // it. A match without a private key ends the search too, and the import below then
            // raises.
            if (d.NumeroSerie == serie) {
                pfx = dados;
                break;
            }
        }
        if (pfx.isEmpty())
            throw EVOZaDFeException(QStringLiteral("Certificado \"") + serie + QStringLiteral("\" não encontrado!"));
    } else {
        const QString arquivo = FpDFeSSL.ArquivoPFX();
        // A folder or a missing path counts as not found. The exception for an oversized file is
        // not caught here, unlike in LerEntrada, so it reaches the caller.
        const std::optional<QByteArray> dados = QFileInfo(arquivo).isFile()
                                                    ? plat::LerArquivoAte(arquivo, TDFeSSL::kTamanhoMaximoPFX)
                                                    : std::nullopt;
        if (!dados)
            throw EVOZaDFeException(QStringLiteral("Arquivo: ") + arquivo + QStringLiteral(" não encontrado"));
        pfx = *dados;
        // From now on the facade holds the certificate as bytes.
        FpDFeSSL.SetDadosPFX(pfx);
    }
    EVP_PKEY* chave = nullptr;
    X509* cert = nullptr;
    {
        const SenhaEmUso senha(FpDFeSSL.Senha());
        PFXDataToCertContextWinApi(pfx, senha.bytes(), chave, cert);
    }
    // The inherited fields take over ownership of both objects, and are set before
    // LerDadosCertificado runs.
    FPrivKey = chave;
    FCert = cert;
    LerDadosCertificado();
    FpDadosCertificado.Tipo = tpcA1;
    FpPFXData = pfx;
    // Raised last: a failure in any earlier step leaves this line unreached.
    FpCertificadoLido = true;
}

void TDFeWinCrypt::DescarregarCertificado()
{
    if (!FpPFXData.isEmpty())
        OPENSSL_cleanse(FpPFXData.data(), size_t(FpPFXData.size()));
    FpPFXData.clear();
    TDFeOpenSSL::DescarregarCertificado();
}

QByteArray TDFeWinCrypt::CertPFXData()
{
    // Empty bytes mean that no PFX has been loaded since the last unload, so the inherited
    // on-demand load gets its chance first.
    if (FpPFXData.isEmpty())
        CarregarCertificadoSeNecessario();
    return FpPFXData;
}

void TDFeWinCrypt::LerCertificadosStore()
{
    // Cleared first, so that a repeated call does not list entries twice.
    FpListaCertificados.Clear();
    const SenhaEmUso senha(FpDFeSSL.Senha());
    for (const QString& entrada : Entradas()) {
        std::unique_ptr<PKCS12, LiberaP12> p12(LerPKCS12(LerEntrada(entrada)));
        EVP_PKEY* chave = nullptr;
        X509* cert = nullptr;
        // An entry that does not open with the store's password is not listed.
        if (!p12 || !AbrirPFX(p12.get(), senha.bytes(), chave, cert))
            continue;
        // Only the descriptive data enters the list, so key and certificate are freed at once.
        // Skipped files leave no gap: if the second of three does not open, the third has index 1.
        PreencherDados(*FpListaCertificados.New(), cert);
        EVP_PKEY_free(chave);
        X509_free(cert);
    }
}

// Returns the serial number picked, or an empty string when no dialog is installed, the user
// cancels or the index is out of range. The certificate held before is unloaded in those cases
// too, while the facade's serial number is not touched.
QString TDFeWinCrypt::SelecionarCertificado()
{
    DescarregarCertificado();
    LerCertificadosStore();
    QString serie;
    if (const auto seletor = TDFeSeletorCertificado::Instalado()) {
        const int i = seletor->Selecionar(QStringLiteral("Selecione um Certificado"),
                                          QStringLiteral("Selecione o Certificado que deseja utilizar:"),
                                          FpListaCertificados);
        // With three certificates listed, 0 to 2 are accepted; -1, the cancel value, fails the
        // first test.
        if (i >= 0 && i < FpListaCertificados.Count())
            serie = FpListaCertificados.GetObject(i)->NumeroSerie;
    }
    DescarregarCertificado();
    if (!serie.isEmpty()) {
        FpDFeSSL.SetNumeroSerie(serie);
        CarregarCertificado();
    }
    return serie;
}

// Maps the digest and asks OpenSSL once per process whether it can be fetched. Both answers are
// remembered, so a provider loaded after a refusal does not change it.
TSSLDgst TDFeWinCrypt::DigestSuportado(TSSLDgst digest) const
{
    if (digest == dgstRMD160)
        throw EVOZaDFeException(QStringLiteral("Digest ") + SSLDgstToStr(digest) + QStringLiteral(" não suportado em ")
                                + NomeClasse());
    // The store's provider knows SHA only as SHA-1.
    const TSSLDgst efetivo = digest == dgstSHA ? dgstSHA1 : digest;
    static std::mutex guarda;
    // Indexed by digest: 0 is not asked yet, 1 available, -1 unavailable. The size relies on
    // dgstSHA512 being the highest value looked up; dgstSHA shares the slot of dgstSHA1.
    static int conhecido[dgstSHA512 + 1] = {};
    std::lock_guard<std::mutex> g(guarda);
    int& estado = conhecido[efetivo];
    if (estado == 0) {
        EVP_MD* md = EVP_MD_fetch(nullptr, NomeDigest(efetivo).toLatin1().constData(), nullptr);
        estado = md ? 1 : -1;
        EVP_MD_free(md);
        ERR_clear_error();
    }
    // The message names the digest asked for, not the one it was mapped to.
    if (estado < 0)
        throw EVOZaDFeException(QStringLiteral("O Provedor de Criptografia não suporta o algoritmo: ") + SSLDgstToStr(digest));
    return efetivo;
}

QByteArray TDFeWinCrypt::CalcHash(QIODevice& stream, TSSLDgst digest, bool assina)
{
    // The digest is resolved before the base class is entered, so an unsupported one raises with
    // the stream still unread.
    return TDFeOpenSSL::CalcHash(stream, DigestSuportado(digest), assina);
}

bool TDFeWinCrypt::ValidarHash(QIODevice& stream, TSSLDgst digest, const QByteArray& hash, bool assinado)
{
    // Uses the same mapping as CalcHash, so a hash made under dgstSHA is checked as SHA-1 as well.
    return TDFeOpenSSL::ValidarHash(stream, DigestSuportado(digest), hash, assinado);
}
