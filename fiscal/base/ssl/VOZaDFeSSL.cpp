/*
 * Holds the facade's settings and passes the work to three exchangeable back-ends for certificates
 * and hashes, HTTP, and XML signatures, beside the text and certificate-name helpers they need.
 * Setters drop the loaded certificate when its source or password changes, and the next use that
 * needs it loads it again. A send runs either in the caller's thread or in a TDFeSendThread, and
 * both take the same mutex, so a facade has one exchange at a time. Until a library is chosen,
 * base classes stand in and refuse the work by throwing.
 */
#include "VOZaDFeSSL.h"

#include "VOZaDFeCapicom.h"
#include "VOZaDFeException.h"
#include "VOZaDFeHttpOpenSSL.h"
#include "VOZaDFeOpenSSL.h"
#include "VOZaDFeXsLibXml2.h"
#include "VOZaDFeXsMsXmlCapicom.h"
#include "vovAuxiliar.h"

#include <Relogio.h>
#include <TextoAnsi.h>
#include <VOZaValidador.h>

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStringEncoder>

#include <openssl/crypto.h>

namespace {

// Held around each use of RegistroHttp, which has no lock of its own.
std::mutex g_registroHttp;
QHash<int, TDFeSSLHttpClassOf>& RegistroHttp()
{
    // Built at first use, so a registration made while another unit's statics are being
    // initialised already finds it.
    static QHash<int, TDFeSSLHttpClassOf> registro;
    return registro;
}

// The digest's own block, for HMAC.
int BlocoDoDigest(TSSLDgst digest)
{
    switch (digest) {
    case dgstMD2:
        return 16;
    case dgstSHA512:
        return 128;
    // 64 bytes holds for MD4, MD5, RIPEMD-160, SHA-1 and SHA-256.
    default:
        return 64;
    }
}

QByteArray BytesDasLinhas(const QStringList& linhas)
{
    // The program's single-byte code page, as the files these lists come from were written.
    QByteArray r;
    // The last line gets its break too: "a" and "b" give "a\r\nb\r\n", and a hash over them
    // depends on it. An empty list gives no bytes, which CalcHash and ValidarHash refuse as an
    // empty stream.
    for (const QString& linha : linhas) {
        r += plat::TextoParaAnsi(linha);
        r += "\r\n";
    }
    return r;
}

}  // namespace

QString SSLDgstToStr(TSSLDgst digest)
{
    switch (digest) {
    case dgstMD2:
        return QStringLiteral("dgstMD2");
    case dgstMD4:
        return QStringLiteral("dgstMD4");
    case dgstMD5:
        return QStringLiteral("dgstMD5");
    case dgstRMD160:
        return QStringLiteral("dgstRMD160");
    case dgstSHA:
        return QStringLiteral("dgstSHA");
    case dgstSHA1:
        return QStringLiteral("dgstSHA1");
    case dgstSHA256:
        return QStringLiteral("dgstSHA256");
    case dgstSHA512:
        return QStringLiteral("dgstSHA512");
    }
    return QString();
}

bool TemDeclaracaoUTF8(const QString& xml)
{
    // Just the start is examined, so the word in the body of a long text does not count. The usual
    // declaration with version 1.0 and UTF-8 takes 38 characters and fits in the 50.
    const QString inicio = xml.left(50).toLower();
    const qsizetype i = inicio.indexOf(QLatin1String("encoding"));
    return i >= 0 && inicio.indexOf(QLatin1String("utf-8"), i) >= 0;
}

namespace {

// Where the pair first stands at or after `de`, or -1: the search for its first character is the
// fast one, which matters on a whole note that has no declaration.
qsizetype PosicaoDoPar(const QString& xml, QChar primeiro, QChar segundo, qsizetype de = 0)
{
    for (qsizetype i = xml.indexOf(primeiro, de); i >= 0; i = xml.indexOf(primeiro, i + 1)) {
        // The bound covers a first character that ends the text, with nothing after it to compare.
        if (i + 1 < xml.size() && xml.at(i + 1) == segundo)
            return i;
    }
    return -1;
}

}  // namespace

QString ObterDeclaracaoXml(const QString& xml)
{
    // The first "<?" counts wherever it stands, even after other text; Assinar therefore checks
    // the start of the text separately.
    const qsizetype i = PosicaoDoPar(xml, QLatin1Char('<'), QLatin1Char('?'));
    if (i < 0)
        return QString();
    const qsizetype f = PosicaoDoPar(xml, QLatin1Char('?'), QLatin1Char('>'), i);
    if (f < 0)
        return QString();
    // The 2 takes in the closing "?>": a declaration starting at 0 with its "?" at 36 gives 38
    // characters.
    return xml.mid(i, f + 2 - i);
}

QString RemoverDeclaracaoXml(const QString& xml)
{
    const QString declaracao = ObterDeclaracaoXml(xml);
    if (declaracao.isEmpty())
        return xml;
    // One occurrence is removed, and a line break after it stays in the text.
    QString r = xml;
    return r.remove(r.indexOf(declaracao), declaracao.size());
}

QString AjustarQuebrasDeLinha(const QString& texto, const QString& substituto)
{
    // Text of blanks and line breaks alone comes back as it is, with its breaks not replaced.
    if (texto.trimmed().isEmpty())
        return texto;
    QString r = texto;
    // The pair goes first, so that it counts as one break and not two. With "|" as the substitute,
    // "a\r\nb\rc" becomes "a|b|c".
    r.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    r.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    r.replace(QLatin1Char('\n'), substituto);
    return r;
}

QByteArray EmbaralharXor(const QByteArray& dados, const QByteArray& chave)
{
    // An empty key would also make the remainder below a division by zero.
    if (dados.isEmpty() || chave.isEmpty())
        return dados;
    QByteArray r = dados;
    // For data without zero bytes, a second pass with the same key restores the first: 0x41 with
    // key byte 0x31 gives 0x70, and 0x70 gives 0x41 again. A byte equal to its key byte stays
    // unchanged both times.
    for (qsizetype i = 0; i < r.size(); ++i) {
        const char k = chave.at(i % chave.size());
        // A byte equal to its key byte would become zero and end the text for C callers.
        if (r.at(i) != k)
            r[i] = char(r.at(i) ^ k);
    }
    return r;
}

// ---- TDadosCertificado ----

void TDadosCertificado::Clear()
{
    NumeroSerie.clear();
    Certificadora.clear();
    DataVenc = QDateTime();
    RazaoSocial.clear();
    CNPJ.clear();
    Tipo = tpcDesconhecido;
    DERBase64.clear();
    ThumbPrint.clear();
    // The setters skip a value equal to the stored name. A name left here would make a reload of
    // the same certificate leave Certificadora, RazaoSocial and CNPJ empty.
    m_issuerName.clear();
    m_subjectName.clear();
}

void TDadosCertificado::SetIssuerName(const QString& valor)
{
    if (valor == m_issuerName)
        return;
    m_issuerName = valor;
    Certificadora = GetCertificadoraFromIssuerName(valor);
}

void TDadosCertificado::SetSubjectName(const QString& valor)
{
    if (valor == m_subjectName)
        return;
    m_subjectName = valor;
    RazaoSocial = GetRazaoSocialFromSubjectName(valor);
    CNPJ = GetCNPJFromSubjectName(valor);
}

QString TDadosCertificado::GetCNPJFromSubjectName(const QString& subjectName)
{
    const qsizetype cn = subjectName.indexOf(QLatin1String("CN="));
    if (cn < 0)
        return QString();
    const qsizetype doisPontos = subjectName.indexOf(QLatin1Char(':'), cn + 3);
    if (doisPontos < 0)
        return QString();
    // Up to 14 characters after the colon are taken, the length of a CNPJ. For a CPF of 11 digits
    // the slice may also hold ",OU", which is dropped with the other non-digits. A number that
    // fails both validations gives an empty result.
    const QString digitos = SoDigitos(subjectName.mid(doisPontos + 1, 14));
    return CNPJEhValido(digitos) || CPFEhValido(digitos) ? digitos : QString();
}

QString TDadosCertificado::GetRazaoSocialFromSubjectName(const QString& subjectName)
{
    const qsizetype cn = subjectName.indexOf(QLatin1String("CN="));
    if (cn < 0)
        return QString();
    const qsizetype inicio = cn + 3;
    // The colon before the number ends the name; without one the comma does, and without either
    // the rest of the text is taken. "CN=LOJA:123,OU=X" and "CN=LOJA,OU=X" both give "LOJA".
    qsizetype fim = subjectName.indexOf(QLatin1Char(':'), inicio);
    if (fim < 0)
        fim = subjectName.indexOf(QLatin1Char(','), inicio);
    return fim < 0 ? subjectName.mid(inicio) : subjectName.mid(inicio, fim - inicio);
}

QString TDadosCertificado::GetCertificadoraFromIssuerName(const QString& issuerName)
{
    const qsizetype cn = issuerName.indexOf(QLatin1String("CN="));
    if (cn < 0)
        return QString();
    const qsizetype inicio = cn + 3;
    // "CN=AC TESTE RFB G5,O=X" gives "AC TESTE": the name stops at "RFB", or at the comma when
    // that is absent, and the blank before it is trimmed.
    qsizetype fim = issuerName.indexOf(QLatin1String("RFB"), inicio);
    if (fim < 0)
        fim = issuerName.indexOf(QLatin1Char(','), inicio);
    return (fim < 0 ? issuerName.mid(inicio) : issuerName.mid(inicio, fim - inicio)).trimmed();
}

TDadosCertificado* TListaCertificados::New()
{
    m_itens.push_back(std::make_unique<TDadosCertificado>());
    // The list keeps ownership. Each item has its own allocation, so the pointer stays valid while
    // the list grows, until the item is removed.
    return m_itens.back().get();
}

int TListaCertificados::Add(std::unique_ptr<TDadosCertificado> item)
{
    m_itens.push_back(std::move(item));
    return int(m_itens.size()) - 1;
}

// ---- TDFeSSLCryptClass ----

TDFeSSLCryptClass::TDFeSSLCryptClass(TDFeSSL& ssl) : FpDFeSSL(ssl) {}

TDFeSSLCryptClass::~TDFeSSLCryptClass() = default;

void TDFeSSLCryptClass::NaoSuportado(const QString& operacao) const
{
    // The refusing methods below have no return value of their own and rely on this throw.
    // NomeClasse is virtual, so the message names the back-end in use.
    throw EVOZaDFeException(QStringLiteral("\"%1\" não suportado em: %2").arg(operacao, NomeClasse()));
}

QByteArray TDFeSSLCryptClass::CertPFXData() { return FpDFeSSL.DadosPFX(); }

void TDFeSSLCryptClass::Clear()
{
    FpDadosCertificado.Clear();
    FpListaCertificados.Clear();
}

QByteArray TDFeSSLCryptClass::CalcHash(QIODevice&, TSSLDgst, bool) { NaoSuportado(QStringLiteral("CalcHash")); }

bool TDFeSSLCryptClass::ValidarHash(QIODevice&, TSSLDgst, const QByteArray&, bool)
{
    NaoSuportado(QStringLiteral("ValidarHash"));
}

// With nothing to load, the flag alone is set, so CarregarCertificadoSeNecessario does not call
// again until an unload.
void TDFeSSLCryptClass::CarregarCertificado() { FpCertificadoLido = true; }

void TDFeSSLCryptClass::DescarregarCertificado()
{
    Clear();
    FpCertificadoLido = false;
}

QString TDFeSSLCryptClass::SelecionarCertificado() { NaoSuportado(QStringLiteral("SelecionarCertificado")); }

void TDFeSSLCryptClass::LerCertificadosStore() { NaoSuportado(QStringLiteral("LerCertificadosStore")); }

bool TDFeSSLCryptClass::CarregarCertificadoPublico(const QString&)
{
    NaoSuportado(QStringLiteral("CarregarCertificadoPublico"));
}

bool TDFeSSLCryptClass::VerificarCadeia(const QString&, QString&) { NaoSuportado(QStringLiteral("VerificarCadeia")); }

void TDFeSSLCryptClass::CarregarCertificadoSeNecessario()
{
    if (!FpCertificadoLido)
        CarregarCertificado();
}

TDadosCertificado& TDFeSSLCryptClass::DadosCarregados()
{
    // An empty serial number stands for details not yet read. A certificate put in by
    // CarregarCertificadoPublico has its details without the flag, and is served without loading
    // another over it.
    if (FpDadosCertificado.NumeroSerie.isEmpty())
        CarregarCertificadoSeNecessario();
    return FpDadosCertificado;
}

QString TDFeSSLCryptClass::CertNumeroSerie() { return DadosCarregados().NumeroSerie; }
QString TDFeSSLCryptClass::CertIssuerName() { return DadosCarregados().IssuerName(); }
QString TDFeSSLCryptClass::CertCertificadora() { return DadosCarregados().Certificadora; }
QDateTime TDFeSSLCryptClass::CertDataVenc() { return DadosCarregados().DataVenc; }
QString TDFeSSLCryptClass::CertSubjectName() { return DadosCarregados().SubjectName(); }
QString TDFeSSLCryptClass::CertRazaoSocial() { return DadosCarregados().RazaoSocial; }
QString TDFeSSLCryptClass::CertCNPJ() { return DadosCarregados().CNPJ; }
TSSLTipoCertificado TDFeSSLCryptClass::CertTipo() { return DadosCarregados().Tipo; }

// ---- TDFeSSLHttpClass and TDFeSSLXmlSignClass ----

void TDFeSSLHttpClass::ConfigurarHTTP(const QString&, const QString&, const QString&)
{
    throw EVOZaDFeException(QStringLiteral("Método \"ConfigurarHTTP\" não implementado em: ") + NomeClasse());
}

QString TDFeSSLHttpClass::Enviar(const QString&, const QString&, const QString&, const QString&)
{
    throw EVOZaDFeException(QStringLiteral("Método \"Enviar\" não implementado em: ") + NomeClasse());
}

QString TDFeSSLXmlSignClass::Assinar(const QString&, const QString&, const QString&, const QString&, const QString&,
                                     const QString&, const QString&)
{
    throw EVOZaDFeException(NomeClasse() + QStringLiteral(".Assinar, não implementado"));
}

bool TDFeSSLXmlSignClass::Validar(const QString&, const QString&, QString& msgErro)
{
    msgErro.clear();
    throw EVOZaDFeException(QStringLiteral("\"Validar\" não suportado em: ") + NomeClasse());
}

bool TDFeSSLXmlSignClass::VerificarAssinatura(const QString&, QString& msgErro, const QString&, const QString&,
                                              const QString&, const QString&, const QString&)
{
    msgErro.clear();
    throw EVOZaDFeException(QStringLiteral("\"ValidarAssinatura\" não suportado em: ") + NomeClasse());
}

// ---- TDFeSSL ----

TDFeSSL::TDFeSSL() : m_secaoEnvio(std::make_shared<std::mutex>()) { Clear(); }

TDFeSSL::~TDFeSSL()
{
    // The threads go first: their HTTP objects were built with a reference to this facade, so it
    // must still be whole while they end.
    RecolherThreads(true);
    // The back-end is unloaded while the facade it refers to still has its members.
    if (m_crypt)
        m_crypt->DescarregarCertificado();
    m_crypt.reset();
    m_http.reset();
    m_xmlSign.reset();
    if (!m_senhaMascarada.isEmpty())
        OPENSSL_cleanse(m_senhaMascarada.data(), size_t(m_senhaMascarada.size()));
}

void TDFeSSL::RegistrarSSLHttpLib(TSSLHttpLib lib, TDFeSSLHttpClassOf fabrica)
{
    std::lock_guard<std::mutex> g(g_registroHttp);
    // An empty factory withdraws the registration, and FabricaHttp falls back to the built-in
    // class.
    if (fabrica)
        RegistroHttp().insert(int(lib), std::move(fabrica));
    else
        RegistroHttp().remove(int(lib));
}

TDFeSSLHttpClassOf TDFeSSL::FabricaHttp(TSSLHttpLib lib) const
{
    {
        std::lock_guard<std::mutex> g(g_registroHttp);
        // WinINet and WinHTTP are one class that reads the choice.
        const int chave = lib == httpWinINet ? int(httpWinHttp) : int(lib);
        // The factory is returned as a copy, so the caller runs it after the lock is released. A
        // registration under httpNone is not consulted.
        if (lib != httpNone && RegistroHttp().contains(chave))
            return RegistroHttp().value(chave);
    }
    if (lib == httpNone)
        return [](TDFeSSL& ssl) { return std::make_unique<TDFeSSLHttpClass>(ssl); };
    // The Windows stacks' choices mean the same HTTPS exchange, which libcurl does here.
    return [](TDFeSSL& ssl) { return std::make_unique<TDFeHttpOpenSSL>(ssl); };
}

void TDFeSSL::Clear()
{
    // The fields are emptied directly, without the setters and their unload on each change;
    // TrocarCrypt below unloads once.
    m_arquivoPFX.clear();
    m_dadosPFX.clear();
    m_numeroSerie.clear();
    m_proxyHost.clear();
    m_proxyPort.clear();
    m_proxyUser.clear();
    m_proxyPass.clear();
    if (!m_senhaMascarada.isEmpty())
        OPENSSL_cleanse(m_senhaMascarada.data(), size_t(m_senhaMascarada.size()));
    m_senhaMascarada.clear();
    m_chaveSenha.clear();
    m_nameSpaceURI.clear();
    // The three choices go back to none together with the base back-ends created below. If they
    // differed, a setter could take the wanted library for the current one and return early.
    m_cryptLib = cryNone;
    m_httpLib = httpNone;
    m_xmlSignLib = xsNone;
    m_timeOut = 5000;
    m_timeOutPorThread = false;
    m_sslType = LT_all;
    m_sslDgst = dgstSHA1;
    m_storeLocation = slCurrentUser;
    m_storeName = QStringLiteral("My");
    m_useCertificateHTTP = true;
    TrocarCrypt(std::make_unique<TDFeSSLCryptClass>(*this));
    m_http = std::make_unique<TDFeSSLHttpClass>(*this);
    m_xmlSign = std::make_unique<TDFeSSLXmlSignClass>(*this);
}

void TDFeSSL::TrocarCrypt(std::unique_ptr<TDFeSSLCryptClass> novo)
{
    // There is no back-end yet when the constructor calls this through Clear.
    if (m_crypt)
        m_crypt->DescarregarCertificado();
    m_crypt = std::move(novo);
}

void TDFeSSL::SetSSLCryptLib(TSSLCryptLib valor)
{
    // Choosing the current library again keeps the back-end and the certificate it has loaded.
    if (valor == m_cryptLib)
        return;
    // The store is a folder here; CAPICOM keeps its class, which refuses what needs COM.
    if (valor == cryOpenSSL)
        TrocarCrypt(std::make_unique<TDFeOpenSSL>(*this));
    else if (valor == cryWinCrypt)
        TrocarCrypt(std::make_unique<TDFeWinCrypt>(*this));
    else if (valor == cryCapicom)
        TrocarCrypt(std::make_unique<TDFeCapicom>(*this));
    else
        TrocarCrypt(std::make_unique<TDFeSSLCryptClass>(*this));
    // Stored after the change, so a constructor that throws leaves the old choice with the old
    // back-end. The certificate's source stays in the facade, and the new back-end loads from it
    // when needed.
    m_cryptLib = valor;
}

void TDFeSSL::SetSSLHttpLib(TSSLHttpLib valor)
{
    if (valor == m_httpLib)
        return;
    // The WinHTTP class reads the choice to pick WinINet or WinHTTP: it is stored first.
    m_httpLib = valor;
    m_http = FabricaHttp(valor)(*this);
}

void TDFeSSL::SetSSLXmlSignLib(TSSLXmlSignLib valor)
{
    if (valor == m_xmlSignLib)
        return;
    // Refused before anything changes, so the current signer stays in place.
    if (valor == xsXmlSec)
        throw EVOZaDFeException(QStringLiteral("Suporte a \"xsXmlSec\" foi desativado por compilação.\r\n"
                                               "Utilize \"xsLibXml2\""));
    if (valor == xsLibXml2)
        m_xmlSign = std::make_unique<TDFeSSLXmlSignLibXml2>(*this);
    else if (valor == xsMsXml)
        m_xmlSign = std::make_unique<TDFeSSLXmlSignMsXml>(*this);
    else if (valor == xsMsXmlCapicom)
        m_xmlSign = std::make_unique<TDFeSSLXmlSignMsXmlCapicom>(*this);
    else
        m_xmlSign = std::make_unique<TDFeSSLXmlSignClass>(*this);
    m_xmlSignLib = valor;
}

void TDFeSSL::SetArquivoPFX(const QString& valor)
{
    if (valor == m_arquivoPFX)
        return;
    // Path, bytes and serial number exclude one another: setting one clears the other two, so the
    // source set last is the one loaded.
    m_arquivoPFX = valor;
    m_numeroSerie.clear();
    m_dadosPFX.clear();
    DescarregarCertificado();
}

void TDFeSSL::SetDadosPFX(const QByteArray& valor)
{
    if (valor == m_dadosPFX)
        return;
    // TDFeOpenSSL::CarregarCertificado calls this too, in the middle of a load. The unload below
    // then falls on that same back-end, which is why it takes the certificate up afterwards.
    m_dadosPFX = valor;
    m_arquivoPFX.clear();
    m_numeroSerie.clear();
    DescarregarCertificado();
}

void TDFeSSL::SetNumeroSerie(const QString& valor)
{
    // " 0a 1b" becomes "0A1B". The comparison comes after this, so the same number written with
    // blanks or small letters does not unload the certificate.
    QString limpo = valor;
    limpo.remove(QLatin1Char(' '));
    limpo = limpo.toUpper().trimmed();
    if (limpo == m_numeroSerie)
        return;
    m_numeroSerie = limpo;
    m_arquivoPFX.clear();
    m_dadosPFX.clear();
    DescarregarCertificado();
}

// The plain password is rebuilt on each call, and the copy is the caller's to wipe. Before the
// first SetSenha both parts are empty, and so is the result.
QByteArray TDFeSSL::Senha() const { return EmbaralharXor(m_senhaMascarada, m_chaveSenha); }

void TDFeSSL::SetSenha(const QByteArray& valor)
{
    // The new value is masked for the comparison, so the stored password need not be unmasked. An
    // equal password keeps the loaded certificate.
    if (!m_chaveSenha.isEmpty() && EmbaralharXor(valor, m_chaveSenha) == m_senhaMascarada)
        return;
    // A key of the moment: the masked value is no constant to look for in a memory dump.
    m_chaveSenha = plat::Agora().time().toString(QStringLiteral("HHmmsszzz")).toLatin1();
    if (!m_senhaMascarada.isEmpty())
        OPENSSL_cleanse(m_senhaMascarada.data(), size_t(m_senhaMascarada.size()));
    m_senhaMascarada = EmbaralharXor(valor, m_chaveSenha);
    DescarregarCertificado();
}

void TDFeSSL::CarregarCertificado() { m_crypt->CarregarCertificado(); }

void TDFeSSL::DescarregarCertificado()
{
    if (m_crypt)
        m_crypt->DescarregarCertificado();
}

void TDFeSSL::CarregarCertificadoSeNecessario() { m_crypt->CarregarCertificadoSeNecessario(); }

void TDFeSSL::LerCertificadosStore() { m_crypt->LerCertificadosStore(); }

QString TDFeSSL::SelecionarCertificado()
{
    const QString serie = m_crypt->SelecionarCertificado();
    // An empty serial number means nothing was chosen, and no load follows.
    if (!serie.isEmpty())
        m_crypt->CarregarCertificado();
    return serie;
}

bool TDFeSSL::CarregarCertificadoPublico(const QString& dadosX509Base64)
{
    // The unload comes before the test, so an empty argument also drops the certificate in use.
    DescarregarCertificado();
    if (dadosX509Base64.isEmpty())
        return false;
    return m_crypt->CarregarCertificadoPublico(dadosX509Base64);
}

void* TDFeSSL::CertContextWinApi()
{
    // The context comes from the loaded certificate, so the load has to come first.
    m_crypt->CarregarCertificadoSeNecessario();
    return m_crypt->CertContextWinApi();
}

void TDFeSSL::ValidarCNPJCertificado(const QString& CNPJDocumento)
{
    const QString documento = SoDigitos(CNPJDocumento);
    // A document number that does not have 14 digits, such as a CPF of 11, is not compared with
    // the certificate.
    if (documento.size() != 14)
        return;
    // Reading the certificate's number may load it, and a failed load throws from here.
    const QString certificado = SoDigitos(CertCNPJ());
    if (certificado.size() != 14)
        return;
    const QString erro = ValidarCNPJ(documento);
    if (!erro.isEmpty())
        throw EVOZaDFeException(QStringLiteral("Erro CNPJ Documento: ") + erro);
    // The first 8 digits name the company and the next 4 the branch, so the certificate of branch
    // 0001 may sign for branch 0002.
    if (documento.left(8) != certificado.left(8))
        throw EVOZaDFeException(QStringLiteral("O CNPJ do Documento é diferente do CNPJ do Certificado Digital"));
}

bool TDFeSSL::VerificarCadeiaCertificado(QString& msgErro)
{
    msgErro.clear();
    // The path is tested here so that a missing file gets its own message, before the back-end
    // tries to read it.
    if (m_arquivoRaizes.isEmpty() || !QFileInfo(m_arquivoRaizes).isFile()) {
        msgErro = QStringLiteral("Arquivo de certificados raiz não encontrado: ") + m_arquivoRaizes;
        return false;
    }
    return m_crypt->VerificarCadeia(m_arquivoRaizes, msgErro);
}

bool TDFeSSL::VerificarCadeiaCertificado(const QString& dadosX509Base64, QString& msgErro)
{
    msgErro.clear();
    if (!CarregarCertificadoPublico(dadosX509Base64)) {
        msgErro = QStringLiteral("Erro: Falha ao ler o certificado");
        DescarregarCertificado();
        return false;
    }
    // The other overload checks whatever certificate the back-end has, which is now the one just
    // given.
    const bool ok = VerificarCadeiaCertificado(msgErro);
    // The given certificate is dropped whatever the outcome. The facade's own source remains set,
    // and the next use that needs it loads it again.
    DescarregarCertificado();
    return ok;
}

QString TDFeSSL::Assinar(const QString& conteudoXML, const QString& docElement, const QString& infElement,
                         const QString& signatureNode, const QString& selectionNamespaces,
                         const QString& idSignature, const QString& idAttr)
{
    // Kept aside because the signer may return the text without it or with another. A declaration
    // that does not name UTF-8 is not restored.
    const QString declaracao = TemDeclaracaoUTF8(conteudoXML) ? ObterDeclaracaoXml(conteudoXML) : QString();

    if (m_antesDeAssinar) {
        // The hook works on a copy, and the comparison afterwards tells whether it took over the
        // signature. An unchanged copy goes on to the normal signer.
        QString copia = conteudoXML;
        m_antesDeAssinar(copia, docElement, infElement, signatureNode, selectionNamespaces, idSignature);
        if (copia != conteudoXML) {
            // A hook that changes the text signs it itself; an unsigned text must not pass as signed.
            if (!XmlEstaAssinado(copia))
                throw EVOZaDFeException(QStringLiteral("Documento não assinado pelo evento AntesDeAssinar"));
            return copia;
        }
    }

    QString assinado = m_xmlSign->Assinar(conteudoXML, docElement, infElement, signatureNode, selectionNamespaces,
                                          idSignature, idAttr);
    if (!declaracao.isEmpty()) {
        const QString propria = ObterDeclaracaoXml(assinado);
        // Three cases: no declaration at the start puts the original one in front, a different one
        // is replaced where it stands, and an equal one is left alone. The test of the start tells
        // a declaration from a "<?" further inside.
        if (propria.isEmpty() || !assinado.trimmed().startsWith(QLatin1String("<?")))
            assinado.prepend(declaracao);
        else if (propria != declaracao)
            assinado.replace(assinado.indexOf(propria), propria.size(), declaracao);
    }
    return assinado;
}

void TDFeSSL::RecolherThreads(bool esperarTodas)
{
    for (auto it = m_threads.begin(); it != m_threads.end();) {
        // At the facade's end, each thread still running is told to stop and then waited for,
        // however long it takes to return.
        if (esperarTodas) {
            (*it)->Abort();
            (*it)->Aguardar();
        }
        // The other mode leaves running threads alone. A finished one has already set its flag, so
        // joining it takes no noticeable time.
        if (esperarTodas || (*it)->Terminada()) {
            (*it)->Aguardar();
            // The call returns the next element, so the iterator is advanced in the other branch
            // alone.
            it = m_threads.erase(it);
        } else {
            ++it;
        }
    }
}

QString TDFeSSL::Enviar(const QString& conteudoXML, const QString& url, const QString& soapAction,
                        const QString& mimeType)
{
    QString resposta;
    // The load happens in the caller's thread, where its exceptions arrive unchanged, and before
    // the wait for a reply is timed.
    if (m_useCertificateHTTP)
        CarregarCertificadoSeNecessario();
    const QString tipo = mimeType.isEmpty() ? QStringLiteral("application/soap+xml; charset=utf-8") : mimeType;

    if (!m_timeOutPorThread) {
        // Worker threads take the same mutex, so a direct send waits for one still running.
        std::lock_guard<std::mutex> g(*m_secaoEnvio);
        return m_http->Enviar(conteudoXML, url, soapAction, tipo);
    }

    RecolherThreads(false);
    // The limit also covers the time the thread spends waiting for an earlier send to release the
    // mutex. With 5000 ms and a look every 50 ms, that is about 100 looks.
    const QDateTime limite = plat::Agora().addMSecs(m_timeOut);
    // The thread gets an HTTP object of its own, separate from m_http, so it can outlive this call
    // after a timeout.
    auto thread = TDFeSendThread::Create(*this, FabricaHttp(m_httpLib), m_secaoEnvio, conteudoXML, url, soapAction, tipo);
    while (!thread->Done()) {
        if (plat::Agora() > limite)
            break;
        plat::Esperar(50);
    }
    resposta = thread->Response();
    const QString erro = thread->ExceptMessage();
    // Abort makes Done true at once, but the thread may still be running; it counts as finished
    // when Terminada says so.
    if (!thread->Done())
        thread->Abort();
    // A thread left running ends on its own; the facade collects it on a later send or at its end.
    m_threads.push_back(thread);
    RecolherThreads(false);
    // An error from the exchange takes precedence over the timeout message.
    if (!erro.isEmpty())
        throw EVOZaDFeException(QStringLiteral("Erro na thread de envio: ") + erro);
    // An empty reply without an error is reported as a timeout, whether the limit passed or the
    // thread ended with nothing.
    if (resposta.isEmpty())
        throw EVOZaDFeException(QStringLiteral("Timeout - Não foi possível obter a resposta do servidor"));
    return resposta;
}

bool TDFeSSL::Validar(const QString& conteudoXML, const QString& arqSchema, QString& msgErro)
{
    msgErro.clear();
    if (arqSchema.isEmpty())
        throw EVOZaDFeException(QStringLiteral("Arquivo de Schema não especificado"));
    if (!QFileInfo::exists(arqSchema))
        throw EVOZaDFeException(QStringLiteral("Arquivo \r\n") + arqSchema + QStringLiteral("\r\nNão encontrado"));
    return m_xmlSign->Validar(conteudoXML, arqSchema, msgErro);
}

bool TDFeSSL::VerificarAssinatura(const QString& conteudoXML, QString& msgErro, const QString& infElement,
                                  const QString& signatureNode, const QString& selectionNamespaces,
                                  const QString& idSignature, const QString& idAttr)
{
    msgErro.clear();
    return m_xmlSign->VerificarAssinatura(conteudoXML, msgErro, infElement, signatureNode, selectionNamespaces,
                                          idSignature, idAttr);
}

QByteArray TDFeSSL::CalcHash(QIODevice* stream, TSSLDgst digest, TSSLHashOutput modoSaida, bool assina)
{
    if (!stream)
        throw EVOZaDFeException(QStringLiteral("Stream inválido"));
    // Empty input is refused for digests and signatures alike, so Alimentar's case for an empty
    // buffer is not reached from here.
    if (stream->size() == 0)
        throw EVOZaDFeException(QStringLiteral("Stream vazio"));
    const QByteArray bruto = m_crypt->CalcHash(*stream, digest, assina);
    // The back-end returns raw bytes, and the output form is applied here: the bytes 0A and FF
    // become "0AFF" in hexadecimal.
    switch (modoSaida) {
    case outHexa:
        return bruto.toHex().toUpper();
    case outBase64:
        return bruto.toBase64().trimmed();
    case outBinary:
        break;
    }
    return bruto;
}

QByteArray TDFeSSL::CalcHash(const QByteArray& dados, TSSLDgst digest, TSSLHashOutput modoSaida, bool assina)
{
    QBuffer buffer;
    // The data goes in before the buffer is opened, because setData has no effect on an open
    // QBuffer.
    buffer.setData(dados);
    buffer.open(QIODevice::ReadOnly);
    return CalcHash(&buffer, digest, modoSaida, assina);
}

QByteArray TDFeSSL::CalcHash(const QStringList& linhas, TSSLDgst digest, TSSLHashOutput modoSaida, bool assina)
{
    return CalcHash(BytesDasLinhas(linhas), digest, modoSaida, assina);
}

QByteArray TDFeSSL::CalcHashArquivo(const QString& nomeArquivo, TSSLDgst digest, TSSLHashOutput modoSaida, bool assina)
{
    QFile f(nomeArquivo);
    if (!f.open(QIODevice::ReadOnly))
        throw EVOZaDFeException(QStringLiteral("Arquivo: ") + nomeArquivo + QStringLiteral(" não encontrado"));
    // A file is not a QBuffer, so the OpenSSL back-end reads it in blocks and does not hold it
    // whole in memory.
    return CalcHash(&f, digest, modoSaida, assina);
}

bool TDFeSSL::ValidarHash(QIODevice* stream, TSSLDgst digest, const QByteArray& hash, bool assinado)
{
    if (!stream)
        throw EVOZaDFeException(QStringLiteral("Stream inválido"));
    if (stream->size() == 0)
        throw EVOZaDFeException(QStringLiteral("Stream vazio"));
    // An empty hash is an exception and not a false result, so a missing value is told apart from
    // a mismatch.
    if (hash.isEmpty())
        throw EVOZaDFeException(QStringLiteral("Hash vazio"));
    return m_crypt->ValidarHash(*stream, digest, hash, assinado);
}

bool TDFeSSL::ValidarHash(const QByteArray& dados, TSSLDgst digest, const QByteArray& hash, bool assinado)
{
    QBuffer buffer;
    buffer.setData(dados);
    buffer.open(QIODevice::ReadOnly);
    return ValidarHash(&buffer, digest, hash, assinado);
}

bool TDFeSSL::ValidarHash(const QStringList& linhas, TSSLDgst digest, const QByteArray& hash, bool assinado)
{
    return ValidarHash(BytesDasLinhas(linhas), digest, hash, assinado);
}

QByteArray TDFeSSL::CalcHMAC(const QByteArray& dados, const QByteArray& chave, TSSLDgst digest)
{
    const int bloco = BlocoDoDigest(digest);
    QByteArray k = chave;
    // With SHA-256 and its 64-byte block, a key of 100 bytes becomes its 32-byte digest and then
    // gets 32 zeros. A key of 20 bytes is kept and gets 44.
    if (k.size() > bloco)
        k = CalcHash(k, digest, outBinary);
    k.append(QByteArray(bloco - k.size(), '\0'));
    QByteArray interna(bloco, '\0');
    QByteArray externa(bloco, '\0');
    for (int i = 0; i < bloco; ++i) {
        // These are the two fixed pad bytes of HMAC. A key byte 0x41 becomes 0x77 in the inner pad
        // and 0x1D in the outer one.
        interna[i] = char(k.at(i) ^ 0x36);
        externa[i] = char(k.at(i) ^ 0x5C);
    }
    // The inner hash has to be raw, as its bytes enter the outer one. The pad in front also means
    // that empty data does not meet the refusal of empty streams.
    const QByteArray r = CalcHash(externa + CalcHash(interna + dados, digest, outBinary), digest, outBinary);
    // The padded key and both pads reveal the key, so they are overwritten before their memory is
    // given back.
    OPENSSL_cleanse(k.data(), size_t(k.size()));
    OPENSSL_cleanse(interna.data(), size_t(interna.size()));
    OPENSSL_cleanse(externa.data(), size_t(externa.size()));
    return r;
}

// ---- TDFeSendThread ----

std::shared_ptr<TDFeSendThread> TDFeSendThread::Create(TDFeSSL& ssl, const TDFeSSLHttpClassOf& fabrica,
                                                       std::shared_ptr<std::mutex> secao, const QString& conteudoXML,
                                                       const QString& url, const QString& soapAction,
                                                       const QString& mimeType)
{
    // Checked before anything is created, so a refused send leaves no thread behind.
    if (conteudoXML.isEmpty() || url.isEmpty() || !fabrica)
        throw EVOZaDFeException(QStringLiteral("TDFeSendThread, parâmetros inválidos"));
    std::shared_ptr<TDFeSendThread> t(new TDFeSendThread());
    t->FHttpSendCriticalSection = std::move(secao);
    // Built in the caller's thread, so a factory that throws does so to the caller.
    t->FSSLHttp = fabrica(ssl);
    t->FConteudoXML = conteudoXML;
    t->FURL = url;
    t->FSoapAction = soapAction;
    t->FMimeType = mimeType;
    t->FHttpDone = false;
    // Started last: the worker reads the fields set above without a lock, and this order makes
    // them visible to it. The plain pointer is enough because the destructor joins the thread
    // before the object goes.
    t->m_thread = std::make_unique<std::thread>([p = t.get()] { p->Executar(); });
    return t;
}

// Releasing the last reference to a running send therefore blocks until its exchange returns.
TDFeSendThread::~TDFeSendThread() { Aguardar(); }

void TDFeSendThread::Aguardar()
{
    // The test makes a repeated call do nothing, which matters because RecolherThreads may wait
    // for a thread before the destructor does.
    if (m_thread && m_thread->joinable())
        m_thread->join();
}

void TDFeSendThread::Executar()
{
    // The reply is stored before the section is released: the next send of the facade finds it done.
    std::lock_guard<std::mutex> secao(*FHttpSendCriticalSection);
    QString resposta;
    QString erro;
    // An exception that left the thread's function would end the process, so it becomes text, and
    // TDFeSSL::Enviar throws it again in the caller's thread.
    try {
        resposta = FSSLHttp->Enviar(FConteudoXML, FURL, FSoapAction, FMimeType);
    } catch (const std::exception& e) {
        erro = QString::fromUtf8(e.what());
    } catch (...) {
        erro = QStringLiteral("Erro desconhecido");
    }
    // This lock is taken after the exchange, so Done and Abort do not wait for the network. It is
    // released before the section, in reverse order of declaration.
    std::lock_guard<std::mutex> g(m_estado);
    FResponse = resposta;
    FExceptMessage = erro;
    FHttpDone = true;
    // Nothing else sets this flag, so it tells that the exchange has returned, which FHttpDone
    // does not after an Abort.
    m_terminada = true;
}

void TDFeSendThread::Abort()
{
    bool abortar = false;
    {
        std::lock_guard<std::mutex> g(m_estado);
        // The test and the change share one lock, so a single caller gets to stop the exchange,
        // and none does once it is done.
        if (!FHttpDone) {
            FHttpDone = true;
            abortar = true;
        }
    }
    // Called after the lock is released: the worker needs that lock to store its result when the
    // exchange breaks off.
    if (abortar)
        FSSLHttp->Abortar();
}

bool TDFeSendThread::Done() const
{
    std::lock_guard<std::mutex> g(m_estado);
    // True for a reply, an error, an ended thread or an abort. It tells Enviar to stop waiting,
    // while Terminada tells RecolherThreads when to collect.
    return m_terminada || FHttpDone || !FResponse.isEmpty() || !FExceptMessage.isEmpty();
}

bool TDFeSendThread::Terminada() const
{
    std::lock_guard<std::mutex> g(m_estado);
    return m_terminada;
}

QString TDFeSendThread::Response() const
{
    // The text is copied under the lock, so the caller does not read it while Executar stores it.
    // It is empty until the exchange has ended.
    std::lock_guard<std::mutex> g(m_estado);
    return FResponse;
}

QString TDFeSendThread::ExceptMessage() const
{
    std::lock_guard<std::mutex> g(m_estado);
    return FExceptMessage;
}
