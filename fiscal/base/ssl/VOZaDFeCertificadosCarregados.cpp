#include "VOZaDFeCertificadosCarregados.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QFileInfo>
#include <QTimeZone>

#include <openssl/bio.h>
#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pkcs12.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <ctime>

namespace {

struct LiberaBio {
    void operator()(BIO* b) const { BIO_free(b); }
};
struct LiberaP12 {
    void operator()(PKCS12* p) const { PKCS12_free(p); }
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

QByteArray LerArquivo(const QString& arquivo, bool& lido)
{
    std::optional<QByteArray> dados;
    try {
        dados = plat::LerArquivoAte(arquivo, TDFeSSL::kTamanhoMaximoPFX);
    } catch (const plat::EArquivoGrandeDemais&) {
        // Grown past a certificate's size, it is not the file kept here: loading it again refuses it.
    }
    lido = dados.has_value();
    return dados.value_or(QByteArray());
}

// The two kinds of entry: a file by its absolute path, and PFX bytes by their digest, each with the
// password's salted digest.
QByteArray ChaveArquivo(const QByteArray& resumoSenha, const QString& arquivo)
{
    return QByteArrayLiteral("A") + resumoSenha + QFileInfo(arquivo).absoluteFilePath().toUtf8();
}

QByteArray ChaveBytes(const QByteArray& resumoSenha, const QByteArray& pfx)
{
    return QByteArrayLiteral("D") + resumoSenha + QCryptographicHash::hash(pfx, QCryptographicHash::Sha256);
}

}  // namespace

// ---- TCertificadoCarregado ----

TCertificadoCarregado::~TCertificadoCarregado()
{
    for (EVP_MD_CTX*& c : m_assinatura) {
        EVP_MD_CTX_free(c);
        c = nullptr;
    }
    EVP_PKEY_free(m_chave);
    X509_free(m_cert);
    sk_X509_pop_free(m_cadeia, X509_free);
}

bool TCertificadoCarregado::IniciarAssinatura(EVP_MD_CTX* destino, TSSLDgst digest, const EVP_MD* md) const
{
    if (!m_chave || size_t(digest) >= m_assinatura.size())
        return false;
    // Setting a context up for the key costs a fair part of a signature: it is made once per digest
    // and copied for each signature (copying reads it only, under the lock all the same).
    std::lock_guard<std::mutex> g(m_mutex);
    EVP_MD_CTX*& preparado = m_assinatura[size_t(digest)];
    if (!preparado) {
        EVP_MD_CTX* novo = EVP_MD_CTX_new();
        if (!novo || EVP_DigestSignInit(novo, nullptr, md, nullptr, m_chave) != 1) {
            EVP_MD_CTX_free(novo);
            return false;
        }
        preparado = novo;
    }
    return EVP_MD_CTX_copy_ex(destino, preparado) == 1;
}

void TCertificadoCarregado::PreencherDados(TDadosCertificado& d, X509* cert)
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

// ---- TCacheCertificados ----

struct TCacheCertificados::Entrada {
    TCertificadoCarregadoPtr certificado;
    QByteArray resumoSenha;
    // A file's: its state when read, and whether its bytes are known to go with that state.
    plat::EstadoArquivo marca;
    bool conferido = true;
    quint64 ordem = 0;
};

TCacheCertificados::TCacheCertificados() : m_sal(32, '\0')
{
    // The password's digest is no constant to look for from one run to the next.
    if (RAND_bytes(reinterpret_cast<unsigned char*>(m_sal.data()), int(m_sal.size())) != 1) {
        ERR_clear_error();
        m_sal = QByteArray::number(plat::AgoraNs()) + QByteArray::number(qint64(reinterpret_cast<quintptr>(this)));
    }
}

TCacheCertificados& TCacheCertificados::Processo()
{
    static TCacheCertificados c;
    return c;
}

QByteArray TCacheCertificados::ResumoSenha(const QByteArray& senha) const
{
    QCryptographicHash h(QCryptographicHash::Sha256);
    h.addData(m_sal);
    h.addData(senha);
    return h.result();
}

TCertificadoCarregadoPtr TCacheCertificados::Interpretar(const QByteArray& pfx, const QByteArray& senha)
{
    {
        std::lock_guard<std::mutex> g(m_mutex);
        ++m_interpretacoes;
    }
    std::unique_ptr<BIO, LiberaBio> bio(BIO_new_mem_buf(pfx.constData(), int(pfx.size())));
    std::unique_ptr<PKCS12, LiberaP12> p12(bio ? d2i_PKCS12_bio(bio.get(), nullptr) : nullptr);
    if (!p12) {
        ERR_clear_error();
        return nullptr;
    }
    std::shared_ptr<TCertificadoCarregado> c(new TCertificadoCarregado());
    if (PKCS12_parse(p12.get(), senha.constData(), &c->m_chave, &c->m_cert, &c->m_cadeia) != 1 || !c->m_cert) {
        ERR_clear_error();
        return nullptr;
    }
    TCertificadoCarregado::PreencherDados(c->m_dados, c->m_cert);
    // A buffer of its own: no caller's buffer (nor raw data it lent) is kept.
    c->m_pfx = QByteArray(pfx.constData(), pfx.size());
    return c;
}

void TCacheCertificados::Inserir(const QByteArray& chave, Entrada entrada)
{
    entrada.ordem = ++m_ordem;
    m_entradas.insert(chave, std::make_shared<Entrada>(std::move(entrada)));
    while (m_entradas.size() > kMaximo) {
        auto velha = m_entradas.begin();
        for (auto it = m_entradas.begin(); it != m_entradas.end(); ++it)
            if ((*it)->ordem < (*velha)->ordem)
                velha = it;
        m_entradas.erase(velha);
    }
}

TCertificadoCarregadoPtr TCacheCertificados::ProcurarArquivo(const QString& arquivo, const plat::EstadoArquivo& marca,
                                                             const QByteArray& senha)
{
    if (!marca.regular())
        return nullptr;
    const QByteArray resumo = ResumoSenha(senha);
    const QByteArray chave = ChaveArquivo(resumo, arquivo);
    std::shared_ptr<Entrada> e;
    {
        std::lock_guard<std::mutex> g(m_mutex);
        const auto it = m_entradas.constFind(chave);
        if (it == m_entradas.constEnd() || !((*it)->marca == marca))
            return nullptr;
        e = *it;
        if (e->conferido)
            return e->certificado;
    }
    // Read while young: the bytes decide.
    bool lido = false;
    const QByteArray bytes = LerArquivo(arquivo, lido);
    if (!lido || bytes != e->certificado->BytesPFX())
        return nullptr;
    if (marca.confiavel(plat::AgoraNs())) {
        std::lock_guard<std::mutex> g(m_mutex);
        e->conferido = true;
    }
    return e->certificado;
}

TCertificadoCarregadoPtr TCacheCertificados::CarregarArquivo(const QString& arquivo, const plat::EstadoArquivo& marca,
                                                             const QByteArray& pfx, const QByteArray& senha)
{
    TCertificadoCarregadoPtr c = Interpretar(pfx, senha);
    if (!c || !c->Chave() || !marca.regular())
        return c;
    const QByteArray resumo = ResumoSenha(senha);
    const QByteArray chave = ChaveArquivo(resumo, arquivo);
    const QByteArray chaveBytes = ChaveBytes(resumo, c->BytesPFX());
    const bool conferido = marca.confiavel(plat::AgoraNs());
    std::lock_guard<std::mutex> g(m_mutex);
    Inserir(chave, Entrada{c, resumo, marca, conferido, 0});
    Inserir(chaveBytes, Entrada{c, resumo, plat::EstadoArquivo{}, true, 0});
    return c;
}

TCertificadoCarregadoPtr TCacheCertificados::Carregar(const QByteArray& pfx, const QByteArray& senha)
{
    const QByteArray resumo = ResumoSenha(senha);
    {
        // The bytes this cache handed out (the facade keeps them after a load from a file) are
        // known by their buffer, without a digest of them.
        std::lock_guard<std::mutex> g(m_mutex);
        for (const std::shared_ptr<Entrada>& e : std::as_const(m_entradas)) {
            const QByteArray& guardados = e->certificado->BytesPFX();
            if (guardados.constData() == pfx.constData() && guardados.size() == pfx.size() && e->resumoSenha == resumo)
                return e->certificado;
        }
    }
    const QByteArray chave = ChaveBytes(resumo, pfx);
    {
        std::lock_guard<std::mutex> g(m_mutex);
        const auto it = m_entradas.constFind(chave);
        if (it != m_entradas.constEnd())
            return (*it)->certificado;
    }
    TCertificadoCarregadoPtr c = Interpretar(pfx, senha);
    if (c && c->Chave()) {
        std::lock_guard<std::mutex> g(m_mutex);
        Inserir(chave, Entrada{c, resumo, plat::EstadoArquivo{}, true, 0});
    }
    return c;
}

void TCacheCertificados::Limpar()
{
    std::lock_guard<std::mutex> g(m_mutex);
    m_entradas.clear();
}

int TCacheCertificados::Quantidade() const
{
    std::lock_guard<std::mutex> g(m_mutex);
    return int(m_entradas.size());
}

quint64 TCacheCertificados::Interpretacoes() const
{
    std::lock_guard<std::mutex> g(m_mutex);
    return m_interpretacoes;
}
