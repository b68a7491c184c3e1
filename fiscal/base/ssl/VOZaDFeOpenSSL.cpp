#include "VOZaDFeOpenSSL.h"

#include "VOZaDFeException.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QHash>
#include <QFileInfo>
#include <QIODevice>
#include <QTimeZone>

#include <openssl/bio.h>
#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pkcs12.h>
#include <openssl/provider.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <ctime>
#include <memory>
#include <mutex>

namespace {

// Every fiscal operation makes its own component, which would read and decrypt the company's PFX
// again each time: the parsed key and certificate are kept per file, for as long as the file keeps its
// modification time, size and bytes and the password given is the same (only a digest of it is kept).
struct CertificadoGuardado {
    QDateTime modificado;
    qint64 tamanho = 0;
    QByteArray resumoSenha;
    QByteArray dados;
    EVP_PKEY* chave = nullptr;
    X509* cert = nullptr;
};

std::mutex g_certificados;

QHash<QString, CertificadoGuardado>& CertificadosGuardados()
{
    static QHash<QString, CertificadoGuardado> c;
    return c;
}

QByteArray ResumoSenha(const QByteArray& senha)
{
    return QCryptographicHash::hash(QByteArrayLiteral("kestrunova-pfx:") + senha, QCryptographicHash::Sha256);
}

// Company files made by older tools are RC2/3DES-encrypted: those ciphers live in the legacy
// provider, which must sit beside the default one (loading any provider unloads the implicit default).
void CarregarProvedores()
{
    static std::once_flag uma;
    std::call_once(uma, [] {
        OSSL_PROVIDER_load(nullptr, "default");
        // A build without the legacy module still opens the modern files.
        if (!OSSL_PROVIDER_load(nullptr, "legacy"))
            ERR_clear_error();
    });
}

struct LiberaBio {
    void operator()(BIO* b) const { BIO_free(b); }
};
struct LiberaP12 {
    void operator()(PKCS12* p) const { PKCS12_free(p); }
};
struct LiberaMd {
    void operator()(EVP_MD* m) const { EVP_MD_free(m); }
};
struct LiberaMdCtx {
    void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
};
struct LiberaNomes {
    void operator()(GENERAL_NAMES* n) const { GENERAL_NAMES_free(n); }
};

QString TextoDoNome(const X509_NAME* nome)
{
    std::unique_ptr<BIO, LiberaBio> bio(BIO_new(BIO_s_mem()));
    // UTF-8 so that holders' names with accents come out as written.
    X509_NAME_print_ex(bio.get(), nome, 0, XN_FLAG_SEP_CPLUS_SPC | ASN1_STRFLGS_UTF8_CONVERT);
    char* dados = nullptr;
    const long n = BIO_get_mem_data(bio.get(), &dados);
    return QString::fromUtf8(dados, qsizetype(n));
}

QString Hexa(const unsigned char* dados, size_t n)
{
    return QByteArray(reinterpret_cast<const char*>(dados), qsizetype(n)).toHex().toUpper();
}

// Blanks and control characters off both ends.
QString Aparar(const QByteArray& bytes)
{
    qsizetype i = 0;
    qsizetype f = bytes.size();
    while (i < f && static_cast<unsigned char>(bytes.at(i)) <= 0x20)
        ++i;
    while (f > i && static_cast<unsigned char>(bytes.at(f - 1)) <= 0x20)
        --f;
    return QString::fromLatin1(bytes.mid(i, f - i));
}

// The value of an ICP-Brasil otherName of the subject's alternative names (company: 2.16.76.1.3.3,
// holder: 2.16.76.1.3.1), whatever string type the authority encoded it in.
QByteArray ValorOtherName(X509* cert, const char* oid)
{
    std::unique_ptr<GENERAL_NAMES, LiberaNomes> nomes(
        static_cast<GENERAL_NAMES*>(X509_get_ext_d2i(cert, NID_subject_alt_name, nullptr, nullptr)));
    if (!nomes)
        return QByteArray();
    for (int i = 0; i < sk_GENERAL_NAME_num(nomes.get()); ++i) {
        const GENERAL_NAME* g = sk_GENERAL_NAME_value(nomes.get(), i);
        if (g->type != GEN_OTHERNAME)
            continue;
        char texto[64];
        OBJ_obj2txt(texto, sizeof texto, g->d.otherName->type_id, 1);
        if (qstrcmp(texto, oid) != 0)
            continue;
        const ASN1_TYPE* valor = g->d.otherName->value;
        if (!valor || valor->type == V_ASN1_BOOLEAN || valor->type == V_ASN1_NULL || valor->type == V_ASN1_OBJECT
            || !valor->value.asn1_string)
            return QByteArray();
        const ASN1_STRING* s = valor->value.asn1_string;
        QByteArray bytes(reinterpret_cast<const char*>(ASN1_STRING_get0_data(s)), ASN1_STRING_length(s));
        // The bytes up to the first zero, as the authorities' readers take them.
        const qsizetype zero = bytes.indexOf('\0');
        return zero >= 0 ? bytes.left(zero) : bytes;
    }
    return QByteArray();
}

// RFC 5280's two-digit years (50 to 99 are 19yy) and generalized times, in local time.
QDateTime DataDoAsn1(const ASN1_TIME* t)
{
    struct tm tm {};
    if (!t || ASN1_TIME_to_tm(t, &tm) != 1)
        return QDateTime();
    const QDate data(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
    const QTime hora(tm.tm_hour, tm.tm_min, tm.tm_sec);
    if (!data.isValid() || !hora.isValid())
        return QDateTime();
    return QDateTime(data, hora, Qt::UTC).toLocalTime();
}

// A fetch searches the providers' tables under a lock: each digest is fetched once for the process
// (a fetched digest is shared by every thread) and kept until the end.
const EVP_MD* BuscarDigest(TSSLDgst digest)
{
    CarregarProvedores();
    static std::mutex guarda;
    static std::unique_ptr<EVP_MD, LiberaMd> buscados[dgstSHA512 + 1];
    const QByteArray nome = TDFeOpenSSL::NomeDigest(digest).toLatin1();
    if (nome.isEmpty())
        throw EVOZaDFeException(QStringLiteral("Erro ao carregar Digest: ") + QString::fromLatin1(nome));
    std::lock_guard<std::mutex> g(guarda);
    std::unique_ptr<EVP_MD, LiberaMd>& md = buscados[digest];
    if (!md) {
        md.reset(EVP_MD_fetch(nullptr, nome.constData(), nullptr));
        if (!md) {
            ERR_clear_error();
            throw EVOZaDFeException(QStringLiteral("Erro ao carregar Digest: ") + QString::fromLatin1(nome));
        }
    }
    return md.get();
}

// The stream from its start, in blocks, into an update function. A buffer in memory (the facade's
// texts) is handed over as it lies.
template <typename F>
bool Alimentar(QIODevice& stream, F atualizar)
{
    if (auto* buffer = qobject_cast<QBuffer*>(&stream)) {
        const QByteArray& dados = buffer->data();
        return dados.isEmpty() || atualizar(dados.constData(), size_t(dados.size())) == 1;
    }
    stream.seek(0);
    char bloco[32768];
    qint64 lidos = 0;
    while (lidos < stream.size()) {
        const qint64 n = stream.read(bloco, sizeof bloco);
        if (n <= 0)
            break;
        if (atualizar(bloco, size_t(n)) != 1)
            return false;
        lidos += n;
    }
    return true;
}

[[noreturn]] void ErroOpenSSL(const QString& texto)
{
    const unsigned long codigo = ERR_get_error();
    ERR_clear_error();
    QString detalhe;
    if (codigo) {
        char buf[256];
        ERR_error_string_n(codigo, buf, sizeof buf);
        detalhe = QStringLiteral(": ") + QString::fromLatin1(buf);
    }
    throw EVOZaDFeException(texto + detalhe);
}

}  // namespace

TDFeOpenSSL::TDFeOpenSSL(TDFeSSL& ssl) : TDFeSSLCryptClass(ssl)
{
    CarregarProvedores();
    Clear();
}

TDFeOpenSSL::~TDFeOpenSSL() { Liberar(); }

QString TDFeOpenSSL::NomeDigest(TSSLDgst digest)
{
    switch (digest) {
    case dgstMD2:
        return QStringLiteral("md2");
    case dgstMD4:
        return QStringLiteral("md4");
    case dgstMD5:
        return QStringLiteral("md5");
    case dgstRMD160:
        return QStringLiteral("rmd160");
    case dgstSHA:
        return QStringLiteral("sha");
    case dgstSHA1:
        return QStringLiteral("sha1");
    case dgstSHA256:
        return QStringLiteral("sha256");
    case dgstSHA512:
        return QStringLiteral("sha512");
    }
    return QString();
}

void TDFeOpenSSL::Liberar()
{
    EVP_MD_CTX_free(FAssinatura);
    FAssinatura = nullptr;
    EVP_PKEY_free(FPrivKey);
    FPrivKey = nullptr;
    X509_free(FCert);
    FCert = nullptr;
}

void TDFeOpenSSL::CarregarCertificado()
{
    DescarregarCertificado();
    if (FpDFeSSL.ArquivoPFX().isEmpty() && FpDFeSSL.DadosPFX().isEmpty()) {
        if (FpDFeSSL.NumeroSerie().isEmpty())
            throw EVOZaDFeException(QStringLiteral("Certificado não informado.\r\nUtilize \"ArquivoPFX\" ou \"DadosPFX\""));
        throw EVOZaDFeException(QStringLiteral("TDFeOpenSSL não suporta carga de Certificado pelo número de série.\r\n"
                                               "Utilize \"ArquivoPFX\" ou \"DadosPFX\""));
    }
    const QString arquivo = FpDFeSSL.ArquivoPFX();
    const bool existe = !arquivo.isEmpty() && QFileInfo(arquivo).isFile();
    if (!existe && FpDFeSSL.DadosPFX().isEmpty())
        throw EVOZaDFeException(QStringLiteral("Arquivo: ") + arquivo + QStringLiteral(" não encontrado, e DadosPFX não informado"));
    QFileInfo info(arquivo);
    const QString chaveCache = existe ? info.absoluteFilePath() : QString();
    if (existe) {
        QByteArray senha = FpDFeSSL.Senha();
        const QByteArray resumo = ResumoSenha(senha);
        if (!senha.isEmpty())
            OPENSSL_cleanse(senha.data(), size_t(senha.size()));
        std::lock_guard<std::mutex> g(g_certificados);
        auto it = CertificadosGuardados().constFind(chaveCache);
        QFile f(arquivo);
        if (it != CertificadosGuardados().constEnd() && it->modificado == info.lastModified() && it->tamanho == info.size()
            && it->resumoSenha == resumo && f.open(QIODevice::ReadOnly) && f.readAll() == it->dados) {
            // The bytes first: handing them to the facade unloads what this object held.
            FpDFeSSL.SetDadosPFX(it->dados);
            Liberar();
            EVP_PKEY_up_ref(it->chave);
            X509_up_ref(it->cert);
            FPrivKey = it->chave;
            FCert = it->cert;
            LerDadosCertificado();
            FpCertificadoLido = true;
            return;
        }
    }
    if (existe) {
        QFile f(arquivo);
        if (!f.open(QIODevice::ReadOnly))
            throw EVOZaDFeException(QStringLiteral("Arquivo: ") + arquivo + QStringLiteral(" não encontrado, e DadosPFX não informado"));
        // From now on the facade holds the certificate as bytes.
        FpDFeSSL.SetDadosPFX(f.readAll());
    }
    if (FpDFeSSL.DadosPFX().isEmpty())
        throw EVOZaDFeException(QStringLiteral("Erro ao Carregar Certificado"));
    if (!LerPFX(FpDFeSSL.DadosPFX()))
        throw EVOZaDFeException(QStringLiteral("Erro ao ler informações do Certificado.\r\nProvavelmente a senha está errada"));
    FpCertificadoLido = true;
    if (existe && FPrivKey && FCert) {
        QByteArray senha = FpDFeSSL.Senha();
        CertificadoGuardado c{info.lastModified(), info.size(), ResumoSenha(senha), FpDFeSSL.DadosPFX(), FPrivKey, FCert};
        if (!senha.isEmpty())
            OPENSSL_cleanse(senha.data(), size_t(senha.size()));
        EVP_PKEY_up_ref(FPrivKey);
        X509_up_ref(FCert);
        std::lock_guard<std::mutex> g(g_certificados);
        auto it = CertificadosGuardados().find(chaveCache);
        if (it != CertificadosGuardados().end()) {
            EVP_PKEY_free(it->chave);
            X509_free(it->cert);
        }
        CertificadosGuardados().insert(chaveCache, c);
    }
}

bool TDFeOpenSSL::LerPFX(const QByteArray& dados)
{
    Liberar();
    std::unique_ptr<BIO, LiberaBio> bio(BIO_new_mem_buf(dados.constData(), int(dados.size())));
    std::unique_ptr<PKCS12, LiberaP12> p12(d2i_PKCS12_bio(bio.get(), nullptr));
    if (!p12) {
        ERR_clear_error();
        return false;
    }
    QByteArray senha = FpDFeSSL.Senha();
    const int ok = PKCS12_parse(p12.get(), senha.constData(), &FPrivKey, &FCert, nullptr);
    // The plain copy lives only for the parse.
    if (!senha.isEmpty())
        OPENSSL_cleanse(senha.data(), size_t(senha.size()));
    if (ok != 1 || !FCert) {
        ERR_clear_error();
        Liberar();
        return false;
    }
    LerDadosCertificado();
    return true;
}

void TDFeOpenSSL::LerDadosCertificado() { PreencherDados(FpDadosCertificado, FCert); }

void TDFeOpenSSL::PreencherDados(TDadosCertificado& d, X509* cert)
{
    d.Clear();
    const ASN1_INTEGER* serie = X509_get0_serialNumber(cert);
    d.NumeroSerie = Hexa(ASN1_STRING_get0_data(serie), size_t(ASN1_STRING_length(serie)));
    unsigned char sha1[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    if (X509_digest(cert, EVP_sha1(), sha1, &n) == 1)
        d.ThumbPrint = Hexa(sha1, n);
    d.SetSubjectName(TextoDoNome(X509_get_subject_name(cert)));
    if (d.CNPJ.isEmpty()) {
        d.CNPJ = Aparar(ValorOtherName(cert, "2.16.76.1.3.3")).left(14);
        // The holder's data: an 8-digit birth date, then the CPF.
        if (d.CNPJ.isEmpty())
            d.CNPJ = Aparar(ValorOtherName(cert, "2.16.76.1.3.1")).mid(8, 11);
    }
    d.DataVenc = DataDoAsn1(X509_get0_notAfter(cert));
    d.SetIssuerName(TextoDoNome(X509_get_issuer_name(cert)));
    unsigned char* der = nullptr;
    const int tamanho = i2d_X509(cert, &der);
    if (tamanho > 0) {
        d.DERBase64 = QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(der), tamanho).toBase64());
        OPENSSL_free(der);
    }
}

void TDFeOpenSSL::DescarregarCertificado()
{
    Liberar();
    TDFeSSLCryptClass::DescarregarCertificado();
}

bool TDFeOpenSSL::CarregarCertificadoPublico(const QString& dadosX509Base64)
{
    DescarregarCertificado();
    const QByteArray der = QByteArray::fromBase64(dadosX509Base64.toLatin1());
    const unsigned char* p = reinterpret_cast<const unsigned char*>(der.constData());
    FCert = d2i_X509(nullptr, &p, long(der.size()));
    if (!FCert) {
        ERR_clear_error();
        return false;
    }
    LerDadosCertificado();
    return true;
}

QByteArray TDFeOpenSSL::CalcHash(QIODevice& stream, TSSLDgst digest, bool assina)
{
    if (assina && !FPrivKey)
        CarregarCertificado();
    const EVP_MD* md = BuscarDigest(digest);
    std::unique_ptr<EVP_MD_CTX, LiberaMdCtx> ctx(EVP_MD_CTX_new());
    if (assina) {
        // Setting a context up for the key costs a fair part of a signature: the key's context is
        // made once per digest and copied for each signature.
        if (!FAssinatura || FDigestAssinatura != digest) {
            std::unique_ptr<EVP_MD_CTX, LiberaMdCtx> novo(EVP_MD_CTX_new());
            if (!novo || EVP_DigestSignInit(novo.get(), nullptr, md, nullptr, FPrivKey) != 1)
                ErroOpenSSL(QStringLiteral("Erro ao assinar com a chave do Certificado"));
            EVP_MD_CTX_free(FAssinatura);
            FAssinatura = novo.release();
            FDigestAssinatura = digest;
        }
        if (EVP_MD_CTX_copy_ex(ctx.get(), FAssinatura) != 1)
            ErroOpenSSL(QStringLiteral("Erro ao assinar com a chave do Certificado"));
        if (!Alimentar(stream, [&](const char* b, size_t n) { return EVP_DigestSignUpdate(ctx.get(), b, n); }))
            ErroOpenSSL(QStringLiteral("Erro ao calcular o Digest"));
        size_t tamanho = 0;
        if (EVP_DigestSignFinal(ctx.get(), nullptr, &tamanho) != 1)
            ErroOpenSSL(QStringLiteral("Erro ao assinar com a chave do Certificado"));
        QByteArray r(qsizetype(tamanho), '\0');
        if (EVP_DigestSignFinal(ctx.get(), reinterpret_cast<unsigned char*>(r.data()), &tamanho) != 1)
            ErroOpenSSL(QStringLiteral("Erro ao assinar com a chave do Certificado"));
        r.resize(qsizetype(tamanho));
        return r;
    }
    if (EVP_DigestInit_ex(ctx.get(), md, nullptr) != 1)
        ErroOpenSSL(QStringLiteral("Erro ao calcular o Digest"));
    if (!Alimentar(stream, [&](const char* b, size_t n) { return EVP_DigestUpdate(ctx.get(), b, n); }))
        ErroOpenSSL(QStringLiteral("Erro ao calcular o Digest"));
    unsigned char resumo[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    if (EVP_DigestFinal_ex(ctx.get(), resumo, &n) != 1)
        ErroOpenSSL(QStringLiteral("Erro ao calcular o Digest"));
    return QByteArray(reinterpret_cast<const char*>(resumo), qsizetype(n));
}

bool TDFeOpenSSL::ValidarHash(QIODevice& stream, TSSLDgst digest, const QByteArray& hash, bool assinado)
{
    const EVP_MD* md = BuscarDigest(digest);
    if (assinado && !FCert)
        CarregarCertificado();
    std::unique_ptr<EVP_MD_CTX, LiberaMdCtx> ctx(EVP_MD_CTX_new());
    if (assinado) {
        if (EVP_DigestVerifyInit(ctx.get(), nullptr, md, nullptr, X509_get0_pubkey(FCert)) != 1)
            ErroOpenSSL(QStringLiteral("Erro ao ler a chave pública do Certificado"));
        if (!Alimentar(stream, [&](const char* b, size_t n) { return EVP_DigestVerifyUpdate(ctx.get(), b, n); }))
            ErroOpenSSL(QStringLiteral("Erro ao calcular o Digest"));
        const int ok = EVP_DigestVerifyFinal(ctx.get(), reinterpret_cast<const unsigned char*>(hash.constData()),
                                             size_t(hash.size()));
        ERR_clear_error();
        return ok == 1;
    }
    if (EVP_DigestInit_ex(ctx.get(), md, nullptr) != 1)
        ErroOpenSSL(QStringLiteral("Erro ao calcular o Digest"));
    if (!Alimentar(stream, [&](const char* b, size_t n) { return EVP_DigestUpdate(ctx.get(), b, n); }))
        ErroOpenSSL(QStringLiteral("Erro ao calcular o Digest"));
    unsigned char resumo[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    if (EVP_DigestFinal_ex(ctx.get(), resumo, &n) != 1)
        ErroOpenSSL(QStringLiteral("Erro ao calcular o Digest"));
    // The digest itself, not one that merely occurs inside a longer value.
    return hash.size() == qsizetype(n) && CRYPTO_memcmp(hash.constData(), resumo, n) == 0;
}

bool TDFeOpenSSL::VerificarCadeia(const QString& arquivoRaizes, QString& msgErro)
{
    msgErro.clear();
    if (!FCert) {
        msgErro = QStringLiteral("Nenhum Certificado carregado");
        return false;
    }
    X509_STORE* store = X509_STORE_new();
    const QByteArray caminho = QFile::encodeName(arquivoRaizes);
    if (X509_STORE_load_file(store, caminho.constData()) != 1) {
        X509_STORE_free(store);
        ERR_clear_error();
        msgErro = QStringLiteral("Não foi possível ler os certificados raiz de ") + arquivoRaizes;
        return false;
    }
    X509_STORE_CTX* ctx = X509_STORE_CTX_new();
    X509_STORE_CTX_init(ctx, store, FCert, nullptr);
    const bool ok = X509_verify_cert(ctx) == 1;
    if (!ok)
        msgErro = QStringLiteral("Cadeia do Certificado não confere: ")
                  + QString::fromUtf8(X509_verify_cert_error_string(X509_STORE_CTX_get_error(ctx)));
    X509_STORE_CTX_free(ctx);
    X509_STORE_free(store);
    ERR_clear_error();
    return ok;
}
