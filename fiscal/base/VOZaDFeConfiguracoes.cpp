/*
 * Keeps the settings of a fiscal document component in five sections, loads and saves them in an
 * INI file, and works out the folders where documents are stored. TConfiguracoes must run Criar
 * before anything else, since Assign, GravarIni and LerIni go straight to the sections it builds.
 * Many setters of the library, web service and certificate sections also hand the value to the
 * owner's TDFeSSL, so loading or copying settings configures the connection too; without an owner
 * the value is just stored. Common values live in fixed INI sections, while the rest go under
 * SessaoIni and are skipped when that name is empty. SessaoIni and ChaveCryptINI therefore have to
 * be set before LerIni.
 */
#include "VOZaDFeConfiguracoes.h"

#include "vovAuxiliar.h"

#include "VOZaDFe.h"
#include "VOZaDFeException.h"
#include "vovIni.h"

#include <PastaPrograma.h>
#include <Segredos.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTime>

namespace {

// Fixed sections, read and written even when SessaoIni is empty.
const QString kDFe = QStringLiteral("DFe");
const QString kProxy = QStringLiteral("Proxy");

// An ordinal read from the INI: outside the enumeration the current value stays.
template <typename E>
E LerOrdinal(const TMemIniFile& ini, const QString& secao, const QString& chave, E atual, E ultimo)
{
    // The current value doubles as the default, so a missing key passes the range check unchanged.
    // The check comes before the cast: with ultimo = 3, a stored 7 or -1 gives back atual and
    // never becomes an E.
    const int v = ini.ReadInteger(secao, chave, int(atual));
    return v >= 0 && v <= int(ultimo) ? E(v) : atual;
}

// Secrets are raw bytes, such as the content of a PFX, while the INI and the protection call work
// on text; Base64 bridges the two. Its alphabet is plain ASCII, so Latin-1 loses nothing either
// way.
QString ParaBase64(const QByteArray& b) { return QString::fromLatin1(b.toBase64()); }
QByteArray DeBase64(const QString& s) { return QByteArray::fromBase64(s.trimmed().toLatin1()); }

// A secret as the INI keeps it: protected under the machine key, nothing when empty.
void GravarSegredo(TMemIniFile& ini, const QString& secao, const QString& chave, const QByteArray& valor)
{
    // The key is removed rather than written empty, so clearing a secret also erases the value
    // saved earlier.
    if (valor.isEmpty())
        ini.DeleteKey(secao, chave);
    else
        ini.WriteString(secao, chave, plat::ProtegerSegredo(ParaBase64(valor)));
}

// A protected value, or the forms of older files: Base64 of the value scrambled with the INI key,
// or, without a key, Base64 of the value scrambled with `chaveAntiga` (empty: the plain value).
QByteArray LerSegredo(const TMemIniFile& ini, const QString& secao, const QString& chave,
                      const QByteArray& chaveCrypt, const QByteArray& chaveAntiga)
{
    const QString valor = ini.ReadString(secao, chave, QString());
    // A missing or empty key gives an empty value, not the current one as other settings do, so
    // loading such a file clears the secret in memory.
    if (valor.isEmpty())
        return {};
    // Must be tested before the older forms: protected text put through the Base64 and XOR path
    // below would come out as garbage.
    if (plat::EhSegredoProtegido(valor))
        return DeBase64(plat::DesprotegerSegredo(valor));
    // chaveCrypt wins when it is set and chaveAntiga counts only without it. For the proxy
    // password chaveAntiga is the proxy host; the certificate secrets pass an empty one and so are
    // plain Base64 when ChaveCryptINI is empty.
    return EmbaralharXor(DeBase64(valor), chaveCrypt.isEmpty() ? chaveAntiga : chaveCrypt);
}

}  // namespace

// Trims the path and makes it end in exactly the separator the callers append to: " /docs "
// becomes "/docs/", and "/docs/" stays as it is.
QString CaminhoComBarra(const QString& pasta)
{
    QString p = pasta.trimmed();
    // An empty path stays empty; adding the slash would turn "not set" into the root folder.
    if (!p.isEmpty() && !p.endsWith(QLatin1Char('/')))
        p += QLatin1Char('/');
    return p;
}

// ---------------------------------------------------------------------------------------------
// TGeralConf

TGeralConf::TGeralConf(TConfiguracoes* config) : m_config(config) {}

QString TGeralConf::FormatoAlertaPadrao() { return QStringLiteral("TAG:%TAGNIVEL% ID:%ID%/%TAG%(%DESCRICAO%) - %MSG%."); }

// The stored format is used only if it holds at least one of the placeholders. "Erro: %MSG%" is
// returned as it is, while "Erro" or an empty text gives the default, so an alert is not reduced
// to a fixed text.
QString TGeralConf::FormatoAlerta() const
{
    for (const char* marca : {"%TAGNIVEL%", "%TAG%", "%ID%", "%MSG%", "%DESCRICAO%"})
        if (m_formatoAlerta.contains(QLatin1String(marca)))
            return m_formatoAlerta;
    return FormatoAlertaPadrao();
}

// Goes through the text form of the enumeration, not its ordinal, which is what GravarIni stores;
// the two numbers must not be mixed.
int TGeralConf::FormaEmissaoCodigo() const { return TipoEmissaoToStr(m_formaEmissao).toInt(); }

// Picks a preset of three libraries at once. The three setters still forward their choice to the
// facade, and libCustom leaves the current three as they are.
void TGeralConf::SetSSLLib(TSSLLib valor)
{
    // Suspends RecalcularSSLLib while the trio is half changed; in between, the combination may
    // match no preset. The requested value is stored at the end, then single setters derive it
    // again.
    m_calcSSLLib = false;
    switch (valor) {
    case libNone: SetSSLCryptLib(cryNone); SetSSLHttpLib(httpNone); SetSSLXmlSignLib(xsNone); break;
    case libOpenSSL: SetSSLCryptLib(cryOpenSSL); SetSSLHttpLib(httpOpenSSL); SetSSLXmlSignLib(xsLibXml2); break;
    case libCapicom: SetSSLCryptLib(cryCapicom); SetSSLHttpLib(httpWinINet); SetSSLXmlSignLib(xsMsXmlCapicom); break;
    case libCapicomSoap: SetSSLCryptLib(cryCapicom); SetSSLHttpLib(httpIndy); SetSSLXmlSignLib(xsMsXmlCapicom); break;
    case libWinCrypt: SetSSLCryptLib(cryWinCrypt); SetSSLHttpLib(httpWinHttp); SetSSLXmlSignLib(xsLibXml2); break;
    case libCustom: break;
    }
    m_sslLib = valor;
    m_calcSSLLib = true;
}

// Forwards to the facade first, then stores, then finds which preset the new trio amounts to. The
// next two setters follow the same pattern.
void TGeralConf::SetSSLCryptLib(TSSLCryptLib valor)
{
    if (TDFeSSL* ssl = m_config->SSL())
        ssl->SetSSLCryptLib(valor);
    m_cryptLib = valor;
    if (m_calcSSLLib)
        RecalcularSSLLib();
}

void TGeralConf::SetSSLHttpLib(TSSLHttpLib valor)
{
    if (TDFeSSL* ssl = m_config->SSL())
        ssl->SetSSLHttpLib(valor);
    m_httpLib = valor;
    if (m_calcSSLLib)
        RecalcularSSLLib();
}

void TGeralConf::SetSSLXmlSignLib(TSSLXmlSignLib valor)
{
    if (TDFeSSL* ssl = m_config->SSL())
        ssl->SetSSLXmlSignLib(valor);
    m_xmlSignLib = valor;
    if (m_calcSSLLib)
        RecalcularSSLLib();
}

// The reverse of SetSSLLib: finds the preset whose three libraries are the current ones.
// cryOpenSSL with httpWinHttp and xsLibXml2 matches no row, so it becomes libCustom.
void TGeralConf::RecalcularSSLLib()
{
    struct Linha {
        TSSLLib lib;
        TSSLCryptLib cry;
        TSSLHttpLib http;
        TSSLXmlSignLib xs;
    };
    // These rows have to mirror the cases of SetSSLLib; a preset changed in one place only would
    // be reported as libCustom or as another preset after any single setter runs.
    static const Linha kLinhas[] = {
        {libOpenSSL, cryOpenSSL, httpOpenSSL, xsLibXml2},   {libNone, cryNone, httpNone, xsNone},
        {libCapicom, cryCapicom, httpWinINet, xsMsXmlCapicom}, {libCapicomSoap, cryCapicom, httpIndy, xsMsXmlCapicom},
        {libWinCrypt, cryWinCrypt, httpWinHttp, xsLibXml2},
    };
    for (const Linha& l : kLinhas)
        if (l.cry == m_cryptLib && l.http == m_httpLib && l.xs == m_xmlSignLib) {
            m_sslLib = l.lib;
            return;
        }
    m_sslLib = libCustom;
}

void TGeralConf::Assign(const TGeralConf& de)
{
    // The preset alone is not enough, since for libCustom it changes nothing. The three setters
    // after it copy the real trio and leave m_sslLib derived from it.
    SetSSLLib(de.m_sslLib);
    SetSSLCryptLib(de.m_cryptLib);
    SetSSLHttpLib(de.m_httpLib);
    SetSSLXmlSignLib(de.m_xmlSignLib);
    m_formaEmissao = de.m_formaEmissao;
    Salvar = de.Salvar;
    ExibirErroSchema = de.ExibirErroSchema;
    m_formatoAlerta = de.m_formatoAlerta;
    RetirarAcentos = de.RetirarAcentos;
    RetirarEspacos = de.RetirarEspacos;
    IdentarXML = de.IdentarXML;
    ValidarDigest = de.ValidarDigest;
}

void TGeralConf::GravarIni(TMemIniFile& ini) const
{
    // Only the three libraries are saved, not the preset, which LerIni gets back through the
    // setters. They go in the fixed section, ahead of the session check.
    ini.WriteInteger(kDFe, QStringLiteral("SSLCryptLib"), int(m_cryptLib));
    ini.WriteInteger(kDFe, QStringLiteral("SSLHttpLib"), int(m_httpLib));
    ini.WriteInteger(kDFe, QStringLiteral("SSLXmlSignLib"), int(m_xmlSignLib));
    const QString& s = m_config->SessaoIni();
    if (s.isEmpty())
        return;
    ini.WriteInteger(s, QStringLiteral("FormaEmissao"), int(m_formaEmissao));
    ini.WriteBool(s, QStringLiteral("SalvarGer"), Salvar);
    ini.WriteBool(s, QStringLiteral("ExibirErroSchema"), ExibirErroSchema);
    // Writes the effective format: if the stored one has no placeholder, the default is what
    // reaches the file, and the next LerIni makes it the stored one.
    ini.WriteString(s, QStringLiteral("FormatoAlerta"), FormatoAlerta());
    ini.WriteBool(s, QStringLiteral("RetirarAcentos"), RetirarAcentos);
    ini.WriteBool(s, QStringLiteral("RetirarEspacos"), RetirarEspacos);
    ini.WriteBool(s, QStringLiteral("IdentarXML"), IdentarXML);
    ini.WriteBool(s, QStringLiteral("ValidarDigest"), ValidarDigest);
}

void TGeralConf::LerIni(const TMemIniFile& ini)
{
    // The last argument is the highest ordinal accepted. An enumerator added after it would be
    // ignored on reading until this limit is raised.
    SetSSLCryptLib(LerOrdinal(ini, kDFe, QStringLiteral("SSLCryptLib"), m_cryptLib, cryWinCrypt));
    SetSSLHttpLib(LerOrdinal(ini, kDFe, QStringLiteral("SSLHttpLib"), m_httpLib, httpIndy));
    SetSSLXmlSignLib(LerOrdinal(ini, kDFe, QStringLiteral("SSLXmlSignLib"), m_xmlSignLib, xsLibXml2));
    const QString& s = m_config->SessaoIni();
    if (s.isEmpty())
        return;
    SetFormaEmissao(LerOrdinal(ini, s, QStringLiteral("FormaEmissao"), m_formaEmissao, teOffLine));
    Salvar = ini.ReadBool(s, QStringLiteral("SalvarGer"), Salvar);
    ExibirErroSchema = ini.ReadBool(s, QStringLiteral("ExibirErroSchema"), ExibirErroSchema);
    SetFormatoAlerta(ini.ReadString(s, QStringLiteral("FormatoAlerta"), FormatoAlerta()));
    RetirarAcentos = ini.ReadBool(s, QStringLiteral("RetirarAcentos"), RetirarAcentos);
    RetirarEspacos = ini.ReadBool(s, QStringLiteral("RetirarEspacos"), RetirarEspacos);
    IdentarXML = ini.ReadBool(s, QStringLiteral("IdentarXML"), IdentarXML);
    ValidarDigest = ini.ReadBool(s, QStringLiteral("ValidarDigest"), ValidarDigest);
}

// ---------------------------------------------------------------------------------------------
// TWebServicesConf

TWebServicesConf::TWebServicesConf(TConfiguracoes* config) : m_config(config) {}

// Accepts a state only if its code maps back to exactly the same text, so an unknown or
// differently spelled one is dropped without an error. m_uf and m_ufCodigo change together or not
// at all, and stay a matching pair.
void TWebServicesConf::SetUF(const QString& valor)
{
    const int codigo = UFToCodigoUF(valor);
    if (codigo <= 0 || CodigoUFToUF(codigo) != valor)
        return;
    m_uf = valor;
    m_ufCodigo = codigo;
}

int TWebServicesConf::AmbienteCodigo() const { return TipoAmbienteToStr(m_ambiente).toInt(); }

// Stores the value and forwards it when there is an owner. The setters down to SetArquivoCA do the
// same, so code that writes their fields directly would leave the facade with old values.
void TWebServicesConf::SetProxyHost(const QString& valor)
{
    m_proxyHost = valor;
    if (TDFeSSL* ssl = m_config->SSL())
        ssl->SetProxyHost(valor);
}

void TWebServicesConf::SetProxyPort(const QString& valor)
{
    m_proxyPort = valor;
    if (TDFeSSL* ssl = m_config->SSL())
        ssl->SetProxyPort(valor);
}

void TWebServicesConf::SetProxyUser(const QString& valor)
{
    m_proxyUser = valor;
    if (TDFeSSL* ssl = m_config->SSL())
        ssl->SetProxyUser(valor);
}

void TWebServicesConf::SetProxyPass(const QString& valor)
{
    m_proxyPass = valor;
    if (TDFeSSL* ssl = m_config->SSL())
        ssl->SetProxyPass(valor);
}

void TWebServicesConf::SetTimeOut(int valor)
{
    m_timeOut = valor;
    if (TDFeSSL* ssl = m_config->SSL())
        ssl->SetTimeOut(valor);
}

void TWebServicesConf::SetTimeOutPorThread(bool valor)
{
    m_timeOutPorThread = valor;
    if (TDFeSSL* ssl = m_config->SSL())
        ssl->SetTimeOutPorThread(valor);
}

void TWebServicesConf::SetTamanhoMaximoResposta(qint64 valor)
{
    m_tamanhoMaximoResposta = valor;
    if (TDFeSSL* ssl = m_config->SSL())
        ssl->SetTamanhoMaximoResposta(valor);
}

void TWebServicesConf::SetSSLType(TSSLType valor)
{
    m_sslType = valor;
    if (TDFeSSL* ssl = m_config->SSL())
        ssl->SetSSLType(valor);
}

void TWebServicesConf::SetArquivoCA(const QString& valor)
{
    m_arquivoCA = valor;
    if (TDFeSSL* ssl = m_config->SSL())
        ssl->SetArquivoCAServidor(valor);
}

// Uses the setters for whatever the facade also holds, so the copy takes effect on this object's
// own owner, not just in the fields. The source's facade is not touched.
void TWebServicesConf::Assign(const TWebServicesConf& de)
{
    SetUF(de.m_uf);
    m_ambiente = de.m_ambiente;
    Visualizar = de.Visualizar;
    SetProxyHost(de.m_proxyHost);
    SetProxyPort(de.m_proxyPort);
    SetProxyUser(de.m_proxyUser);
    SetProxyPass(de.m_proxyPass);
    AguardarConsultaRet = de.AguardarConsultaRet;
    SetTentativas(de.m_tentativas);
    SetIntervaloTentativas(de.m_intervalo);
    AjustaAguardaConsultaRet = de.AjustaAguardaConsultaRet;
    Salvar = de.Salvar;
    m_params = de.m_params;
    SetTimeOut(de.m_timeOut);
    SetTimeOutPorThread(de.m_timeOutPorThread);
    SetTamanhoMaximoResposta(de.m_tamanhoMaximoResposta);
    QuebradeLinha = de.QuebradeLinha;
    TimeZoneConf.Assign(de.TimeZoneConf);
    SetSSLType(de.m_sslType);
    SetArquivoCA(de.m_arquivoCA);
    ResourceName = de.ResourceName;
}

void TWebServicesConf::GravarIni(TMemIniFile& ini) const
{
    ini.WriteString(kDFe, QStringLiteral("UF"), m_uf);
    ini.WriteInteger(kDFe, QStringLiteral("TimeZone.Modo"), int(TimeZoneConf.ModoDeteccao()));
    ini.WriteString(kDFe, QStringLiteral("TimeZone.Str"), TimeZoneConf.TimeZoneStr());
    ini.WriteString(kProxy, QStringLiteral("Servidor"), m_proxyHost);
    ini.WriteString(kProxy, QStringLiteral("Porta"), m_proxyPort);
    ini.WriteString(kProxy, QStringLiteral("Usuario"), m_proxyUser);
    // The password goes out as UTF-8 so that accented characters survive; LerIni decodes it the
    // same way.
    GravarSegredo(ini, kProxy, QStringLiteral("Senha"), m_proxyPass.toUtf8());
    const QString& s = m_config->SessaoIni();
    if (s.isEmpty())
        return;
    ini.WriteInteger(s, QStringLiteral("Ambiente"), int(m_ambiente));
    ini.WriteBool(s, QStringLiteral("SalvarWS"), Salvar);
    ini.WriteInteger(s, QStringLiteral("Timeout"), m_timeOut);
    ini.WriteBool(s, QStringLiteral("TimeoutPorThread"), m_timeOutPorThread);
    ini.WriteBool(s, QStringLiteral("Visualizar"), Visualizar);
    ini.WriteBool(s, QStringLiteral("AjustaAguardaConsultaRet"), AjustaAguardaConsultaRet);
    ini.WriteInteger(s, QStringLiteral("AguardarConsultaRet"), int(AguardarConsultaRet));
    ini.WriteInteger(s, QStringLiteral("IntervaloTentativas"), int(m_intervalo));
    ini.WriteInteger(s, QStringLiteral("Tentativas"), m_tentativas);
    ini.WriteInteger(s, QStringLiteral("SSLType"), int(m_sslType));
    ini.WriteString(s, QStringLiteral("ArquivoCA"), m_arquivoCA);
    ini.WriteString(s, QStringLiteral("QuebradeLinha"), QuebradeLinha);
}

void TWebServicesConf::LerIni(const TMemIniFile& ini)
{
    SetUF(ini.ReadString(kDFe, QStringLiteral("UF"), m_uf));
    TimeZoneConf.SetModoDeteccao(LerOrdinal(ini, kDFe, QStringLiteral("TimeZone.Modo"), TimeZoneConf.ModoDeteccao(), tzManual));
    try {
        TimeZoneConf.SetTimeZoneStr(ini.ReadString(kDFe, QStringLiteral("TimeZone.Str"), TimeZoneConf.TimeZoneStr()));
    } catch (const plat::Erro&) {
        // A malformed offset keeps the current one, like any value that does not read.
    }
    // The host has to be set before the password is read: in older files without an INI key, the
    // host just loaded is what unscrambles it.
    SetProxyHost(ini.ReadString(kProxy, QStringLiteral("Servidor"), m_proxyHost));
    SetProxyPort(ini.ReadString(kProxy, QStringLiteral("Porta"), m_proxyPort));
    SetProxyUser(ini.ReadString(kProxy, QStringLiteral("Usuario"), m_proxyUser));
    SetProxyPass(QString::fromUtf8(LerSegredo(ini, kProxy, QStringLiteral("Senha"), m_config->ChaveCryptINI,
                                              m_proxyHost.toUtf8())));
    const QString& s = m_config->SessaoIni();
    if (s.isEmpty())
        return;
    SetAmbiente(LerOrdinal(ini, s, QStringLiteral("Ambiente"), m_ambiente, taHomologacao));
    Salvar = ini.ReadBool(s, QStringLiteral("SalvarWS"), Salvar);
    SetTimeOut(ini.ReadInteger(s, QStringLiteral("Timeout"), m_timeOut));
    SetTimeOutPorThread(ini.ReadBool(s, QStringLiteral("TimeoutPorThread"), m_timeOutPorThread));
    Visualizar = ini.ReadBool(s, QStringLiteral("Visualizar"), Visualizar);
    AjustaAguardaConsultaRet = ini.ReadBool(s, QStringLiteral("AjustaAguardaConsultaRet"), AjustaAguardaConsultaRet);
    // Read as signed and checked before the conversion: a stored -1 turned into a 32-bit unsigned
    // would be a wait of 4294967295. Negative values keep the current setting, here and for the
    // interval below.
    const int aguardar = ini.ReadInteger(s, QStringLiteral("AguardarConsultaRet"), int(AguardarConsultaRet));
    if (aguardar >= 0)
        AguardarConsultaRet = unsigned(aguardar);
    const int intervalo = ini.ReadInteger(s, QStringLiteral("IntervaloTentativas"), int(m_intervalo));
    if (intervalo >= 0)
        SetIntervaloTentativas(unsigned(intervalo));
    SetTentativas(ini.ReadInteger(s, QStringLiteral("Tentativas"), m_tentativas));
    SetSSLType(LerOrdinal(ini, s, QStringLiteral("SSLType"), m_sslType, LT_SSHv2));
    SetArquivoCA(ini.ReadString(s, QStringLiteral("ArquivoCA"), m_arquivoCA));
    QuebradeLinha = ini.ReadString(s, QStringLiteral("QuebradeLinha"), QuebradeLinha);
}

// The service table comes from the external file if it exists and has content, otherwise from the
// resource built into the program. A file that is missing, cannot be opened or holds only blanks
// falls through to the resource.
void TWebServicesConf::LerParams()
{
    const QString arquivo = m_config->Arquivos().IniServicos();
    if (!arquivo.isEmpty() && QFileInfo(arquivo).isFile()) {
        LerParamsArquivo(arquivo);
        if (!m_params.isEmpty())
            return;
    }
    LerParamsRecurso();
}

void TWebServicesConf::LerParamsArquivo(const QString& arquivo)
{
    QFile f(arquivo);
    // Cleared before the open, so a failure leaves an empty list instead of the previous table;
    // LerParams relies on that to know it must fall back.
    m_params.clear();
    if (!f.open(QIODevice::ReadOnly))
        return;
    const QString texto = QString::fromLatin1(f.readAll());
    // Splitting an empty text would give a list with one empty line, which is not an empty list
    // and would stop the fallback in LerParams.
    if (!texto.trimmed().isEmpty())
        m_params = texto.split(QLatin1Char('\n'));
}

void TWebServicesConf::LerParamsRecurso()
{
    // Resource names match without case, as the Part's resources do.
    QDir recursos(QStringLiteral(":/"));
    // Looks only at the top level of the resources and accepts the name with or without its
    // extension: for a ResourceName of "Servicos", both "servicos" and "SERVICOS.ini" match. A
    // match that does not open is passed over, and the exception comes when none is left.
    for (const QString& nome : recursos.entryList(QDir::Files))
        if (nome.compare(ResourceName, Qt::CaseInsensitive) == 0
            || QFileInfo(nome).completeBaseName().compare(ResourceName, Qt::CaseInsensitive) == 0) {
            QFile f(QStringLiteral(":/") + nome);
            if (f.open(QIODevice::ReadOnly)) {
                m_params = QString::fromLatin1(f.readAll()).split(QLatin1Char('\n'));
                return;
            }
        }
    throw EVOZaDFeException(QStringLiteral("Recurso não encontrado: ") + ResourceName);
}

// ---------------------------------------------------------------------------------------------
// TCertificadosConf

TCertificadosConf::TCertificadosConf(TConfiguracoes* config) : m_config(config) {}

// Like SetDadosPFX and SetNumeroSerie, this names a certificate source. The facade keeps the last
// source it was given, so the order of these calls matters, not just their values.
void TCertificadosConf::SetArquivoPFX(const QString& valor)
{
    m_arquivoPFX = valor;
    if (TDFeSSL* ssl = m_config->SSL())
        ssl->SetArquivoPFX(valor);
}

void TCertificadosConf::SetDadosPFX(const QByteArray& valor)
{
    m_dadosPFX = valor;
    if (TDFeSSL* ssl = m_config->SSL())
        ssl->SetDadosPFX(valor);
}

// Stores the serial without blanks and in upper case: "1a 2b 3c" becomes "1A2B3C". The facade gets
// this cleaned form, and is not called when the value given is already the stored one.
void TCertificadosConf::SetNumeroSerie(const QString& valor)
{
    if (valor == m_numeroSerie)
        return;
    QString limpo;
    for (QChar c : valor)
        if (!c.isSpace())
            limpo += c;
    m_numeroSerie = limpo.toUpper().trimmed();
    if (TDFeSSL* ssl = m_config->SSL())
        ssl->SetNumeroSerie(m_numeroSerie);
}

// The password is kept XORed with m_chaveMascara, and applying the same key again restores it.
// Both fields must therefore always be changed together.
QByteArray TCertificadosConf::Senha() const { return EmbaralharXor(m_senhaMascarada, m_chaveMascara); }

void TCertificadosConf::SetSenha(const QByteArray& valor)
{
    // Masks the new value with the current key and compares the results; an unchanged password
    // keeps its key and does not reach the facade again. With no key yet, as before the first
    // call, the value is always stored.
    if (!m_chaveMascara.isEmpty() && EmbaralharXor(valor, m_chaveMascara) == m_senhaMascarada)
        return;
    // The key is the time of day as nine digits, 14:05:09.123 giving "140509123". It must be
    // replaced before the next line masks the password with it.
    m_chaveMascara = QTime::currentTime().toString(QStringLiteral("hhmmsszzz")).toLatin1();
    m_senhaMascarada = EmbaralharXor(valor, m_chaveMascara);
    if (TDFeSSL* ssl = m_config->SSL())
        ssl->SetSenha(valor);
}

void TCertificadosConf::Assign(const TCertificadosConf& de)
{
    SetArquivoPFX(de.m_arquivoPFX);
    SetDadosPFX(de.m_dadosPFX);
    SetNumeroSerie(de.m_numeroSerie);
    // Takes the readable password from the source, because its masked bytes mean nothing without
    // its key; SetSenha masks it again with a key of this object.
    SetSenha(de.Senha());
    VerificarValidade = de.VerificarValidade;
}

void TCertificadosConf::GravarIni(TMemIniFile& ini) const
{
    ini.WriteString(kDFe, QStringLiteral("ArquivoPFX"), m_arquivoPFX);
    GravarSegredo(ini, kDFe, QStringLiteral("DadosPFX"), m_dadosPFX);
    GravarSegredo(ini, kDFe, QStringLiteral("Senha"), Senha());
    ini.WriteString(kDFe, QStringLiteral("NumeroSerie"), m_numeroSerie);
    ini.WriteBool(kDFe, QStringLiteral("VerificarValidade"), VerificarValidade);
}

void TCertificadosConf::LerIni(const TMemIniFile& ini)
{
    // File, bytes and serial are forwarded in this order and the facade keeps the last one it
    // receives, so moving these lines can change which certificate gets loaded. Assign follows the
    // same order.
    SetArquivoPFX(ini.ReadString(kDFe, QStringLiteral("ArquivoPFX"), m_arquivoPFX));
    SetDadosPFX(LerSegredo(ini, kDFe, QStringLiteral("DadosPFX"), m_config->ChaveCryptINI, {}));
    SetSenha(LerSegredo(ini, kDFe, QStringLiteral("Senha"), m_config->ChaveCryptINI, {}));
    SetNumeroSerie(ini.ReadString(kDFe, QStringLiteral("NumeroSerie"), m_numeroSerie));
    VerificarValidade = ini.ReadBool(kDFe, QStringLiteral("VerificarValidade"), VerificarValidade);
}

// ---------------------------------------------------------------------------------------------
// TArquivosConf

TArquivosConf::TArquivosConf(TConfiguracoes* config) : m_config(config) {}

// Settles the default on first use and keeps it, so this const getter may change the field.
// Without an owner there is no default and an unset path stays empty. PathSchemas works the same
// way.
QString TArquivosConf::PathSalvar() const
{
    if (m_pathSalvar.isEmpty() && m_config->Owner())
        m_pathSalvar = plat::PastaPrograma() + QStringLiteral("Docs/");
    m_pathSalvar = CaminhoComBarra(m_pathSalvar);
    return m_pathSalvar;
}

QString TArquivosConf::PathSchemas() const
{
    if (m_pathSchemas.isEmpty() && m_config->Owner())
        m_pathSchemas = plat::PastaPrograma() + QStringLiteral("Schemas/");
    m_pathSchemas = CaminhoComBarra(m_pathSchemas);
    return m_pathSchemas;
}

// The default name is built from ResourceName on the first call and then kept, so ResourceName has
// to be final by then. GravarIni and LerIni call this too whenever there is a session.
QString TArquivosConf::IniServicos() const
{
    if (m_iniServicos.isEmpty() && m_config->Owner())
        m_iniServicos = plat::PastaPrograma() + m_config->WebServices().ResourceName + QStringLiteral(".ini");
    return m_iniServicos;
}

// Together with SetSepararPorDia, keeps the rule that day folders exist only inside month folders:
// switching the month off switches the day off, and switching the day on switches the month on.
// GetPath depends on it, since it looks at the day only within the month.
void TArquivosConf::SetSepararPorMes(bool valor)
{
    m_porMes = valor;
    if (!valor)
        m_porDia = false;
}

void TArquivosConf::SetSepararPorDia(bool valor)
{
    m_porDia = valor;
    if (valor)
        m_porMes = true;
}

// Builds a folder by adding one level for each entry of OrdenacaoPath to the base, creates it and
// returns it. An empty APath means PathSalvar. The result normally has no final slash, but has one
// when the last part turned out empty or nothing was added to a base ending in one.
QString TArquivosConf::GetPath(const QString& APath, const QString& ALiteral, const QString& CNPJ, const QString& IE,
                               const QDateTime& Data, const QString& ModeloDescr)
{
    QString dir = APath.isEmpty() ? PathSalvar() : APath;
    // An order set by the caller is respected. Otherwise the flags give the order CNPJ, IE, model,
    // date, literal, and that list is kept for later calls.
    if (OrdenacaoPath.empty()) {
        if (SepararPorCNPJ)
            OrdenacaoPath.push_back(opCNPJ);
        if (SepararPorIE)
            OrdenacaoPath.push_back(opIE);
        if (SepararPorModelo)
            OrdenacaoPath.push_back(opModelo);
        if (SepararPorAno || m_porMes || m_porDia)
            OrdenacaoPath.push_back(opData);
        if (AdicionarLiteral)
            OrdenacaoPath.push_back(opLiteral);
    }
    TVOZaDFe* dono = m_config->Owner();
    for (TTagOrdenacaoPath parte : OrdenacaoPath) {
        const QString antes = dir;
        // Adds a slash only where one is missing, so a part that came out empty does not leave a
        // double slash before the next one.
        dir = CaminhoComBarra(dir);
        switch (parte) {
        case opCNPJ: {
            QString digitos = SoDigitos(CNPJ);
            // The certificate is consulted only when the caller gave no digits, since reading it
            // can fail.
            if (digitos.isEmpty() && dono) {
                try {
                    digitos = SoDigitos(dono->SSL().CertCNPJ());
                } catch (const plat::Erro&) {
                    // No certificate at hand: the folder goes without the CNPJ part.
                }
            }
            dir += digitos;
            break;
        }
        case opIE:
            dir += SoDigitos(IE);
            break;
        case opModelo:
            // The caller's description wins; otherwise the owner's model name is used, and without
            // an owner the part is empty.
            dir += !ModeloDescr.isEmpty() || !dono ? ModeloDescr : dono->GetNomeModeloDFe();
            break;
        case opData: {
            // An invalid or missing date files the document under today.
            const QDate d = Data.isValid() ? Data.date() : QDate::currentDate();
            const QString ano = QString::number(d.year()).rightJustified(4, QLatin1Char('0'));
            const QString mes = QString::number(d.month()).rightJustified(2, QLatin1Char('0'));
            if (SepararPorAno)
                dir += ano;
            if (m_porMes) {
                // For day 5 of month 3 of 2024, year, month and day give "2024/03/05". Without
                // SepararPorAno the year joins the month, "202403/05", so that the same month of
                // different years does not share a folder.
                dir = SepararPorAno ? CaminhoComBarra(dir) + mes : dir + ano + mes;
                if (m_porDia)
                    dir = CaminhoComBarra(dir) + QString::number(d.day()).rightJustified(2, QLatin1Char('0'));
            }
            break;
        }
        case opLiteral:
            // Looked at before the separator was added: "…/NFe" gets no second NFe, "…/NFe/" does.
            if (!ALiteral.isEmpty() && !antes.endsWith(ALiteral))
                dir += ALiteral;
            break;
        case opNenhum:
            break;
        }
    }
    // Creates every missing level at once. The path is returned whether or not the creation
    // worked.
    if (!QDir(dir).exists())
        QDir().mkpath(dir);
    return dir;
}

// Gives the base folder for downloads. An unset PathDownload takes PathSalvar and keeps it, so it
// is later saved as an explicit setting.
QString TArquivosConf::BaseDownload(const QString& xNome)
{
    if (DownloadDFe.PathDownload.isEmpty())
        DownloadDFe.PathDownload = PathSalvar();
    if (!DownloadDFe.SepararPorNome || xNome.isEmpty())
        return DownloadDFe.PathDownload;
    // Only letters and digits of the name go into the folder, which leaves out separators and
    // other characters a file system may refuse: "Loja 12 / Centro" becomes "Loja12Centro".
    // Accented letters stay.
    QString alfa;
    for (QChar c : xNome)
        if (c.isLetterOrNumber())
            alfa += c;
    return CaminhoComBarra(DownloadDFe.PathDownload) + alfa;
}

QString TArquivosConf::GetPathDownload(const QString& xNome, const QString& CNPJ, const QString& IE, const QDateTime& Data)
{
    // The empty model description makes GetPath use the owner's model name where the order has a
    // model level.
    return GetPath(BaseDownload(xNome), QStringLiteral("Down"), CNPJ, IE, Data, QString());
}

QString TArquivosConf::GetPathDownloadEvento(TvovTpEvento tipoEvento, const QString& xNome, const QString& CNPJ,
                                             const QString& IE, const QDateTime& Data)
{
    QString dir = GetPath(BaseDownload(xNome), QStringLiteral("Evento"), CNPJ, IE, Data, QString());
    // The event name is a level below what GetPath already created, hence the second check and
    // mkpath. Without AdicionarLiteral the events of every type share one folder.
    if (AdicionarLiteral)
        dir = CaminhoComBarra(dir) + TpEventoToNome(tipoEvento);
    if (!QDir(dir).exists())
        QDir().mkpath(dir);
    return dir;
}

void TArquivosConf::Assign(const TArquivosConf& de)
{
    // Copies the raw fields, not the getters, so a path still unset in the source stays unset here
    // and gets its default on first use.
    m_pathSalvar = de.m_pathSalvar;
    m_pathSchemas = de.m_pathSchemas;
    m_iniServicos = de.m_iniServicos;
    Salvar = de.Salvar;
    AdicionarLiteral = de.AdicionarLiteral;
    SepararPorCNPJ = de.SepararPorCNPJ;
    SepararPorIE = de.SepararPorIE;
    SepararPorModelo = de.SepararPorModelo;
    SepararPorAno = de.SepararPorAno;
    SetSepararPorMes(de.m_porMes);
    SetSepararPorDia(de.m_porDia);
    OrdenacaoPath = de.OrdenacaoPath;
    DownloadDFe = de.DownloadDFe;
}

void TArquivosConf::GravarIni(TMemIniFile& ini) const
{
    const QString& s = m_config->SessaoIni();
    if (s.isEmpty())
        return;
    // The three getters write the effective paths, so defaults become explicit in the file and are
    // read back as if they had been chosen.
    ini.WriteString(s, QStringLiteral("PathSalvar"), PathSalvar());
    ini.WriteString(s, QStringLiteral("PathSchemas"), PathSchemas());
    ini.WriteString(s, QStringLiteral("IniServicos"), IniServicos());
    ini.WriteBool(s, QStringLiteral("SalvarArq"), Salvar);
    ini.WriteBool(s, QStringLiteral("AdicionarLiteral"), AdicionarLiteral);
    ini.WriteBool(s, QStringLiteral("SepararPorCNPJ"), SepararPorCNPJ);
    ini.WriteBool(s, QStringLiteral("SepararPorIE"), SepararPorIE);
    ini.WriteBool(s, QStringLiteral("SepararPorModelo"), SepararPorModelo);
    ini.WriteBool(s, QStringLiteral("SepararPorAno"), SepararPorAno);
    ini.WriteBool(s, QStringLiteral("SepararPorMes"), m_porMes);
    ini.WriteBool(s, QStringLiteral("SepararPorDia"), m_porDia);
    ini.WriteString(s, QStringLiteral("Download.PathDownload"), DownloadDFe.PathDownload);
    ini.WriteBool(s, QStringLiteral("Download.SepararPorNome"), DownloadDFe.SepararPorNome);
}

void TArquivosConf::LerIni(const TMemIniFile& ini)
{
    const QString& s = m_config->SessaoIni();
    if (s.isEmpty())
        return;
    SetPathSalvar(ini.ReadString(s, QStringLiteral("PathSalvar"), PathSalvar()));
    SetPathSchemas(ini.ReadString(s, QStringLiteral("PathSchemas"), PathSchemas()));
    SetIniServicos(ini.ReadString(s, QStringLiteral("IniServicos"), IniServicos()));
    Salvar = ini.ReadBool(s, QStringLiteral("SalvarArq"), Salvar);
    AdicionarLiteral = ini.ReadBool(s, QStringLiteral("AdicionarLiteral"), AdicionarLiteral);
    SepararPorCNPJ = ini.ReadBool(s, QStringLiteral("SepararPorCNPJ"), SepararPorCNPJ);
    SepararPorIE = ini.ReadBool(s, QStringLiteral("SepararPorIE"), SepararPorIE);
    SepararPorModelo = ini.ReadBool(s, QStringLiteral("SepararPorModelo"), SepararPorModelo);
    SepararPorAno = ini.ReadBool(s, QStringLiteral("SepararPorAno"), SepararPorAno);
    // Month before day: a file with month off and day on ends with both on, because
    // SetSepararPorDia turns the month back on. In the opposite order the month would clear the
    // day.
    SetSepararPorMes(ini.ReadBool(s, QStringLiteral("SepararPorMes"), m_porMes));
    SetSepararPorDia(ini.ReadBool(s, QStringLiteral("SepararPorDia"), m_porDia));
    DownloadDFe.PathDownload = ini.ReadString(s, QStringLiteral("Download.PathDownload"), DownloadDFe.PathDownload);
    DownloadDFe.SepararPorNome = ini.ReadBool(s, QStringLiteral("Download.SepararPorNome"), DownloadDFe.SepararPorNome);
}

// ---------------------------------------------------------------------------------------------
// TRespTecConf

void TRespTecConf::Assign(const TRespTecConf& de)
{
    IdCSRT = de.IdCSRT;
    CSRT = de.CSRT;
}

void TRespTecConf::GravarIni(TMemIniFile& ini) const
{
    const QString& s = m_config->SessaoIni();
    if (!s.isEmpty())
        ini.WriteInteger(s, QStringLiteral("IdCSRT"), IdCSRT);
}

void TRespTecConf::LerIni(const TMemIniFile& ini)
{
    const QString& s = m_config->SessaoIni();
    if (s.isEmpty())
        return;
    IdCSRT = ini.ReadInteger(s, QStringLiteral("IdCSRT"), IdCSRT);
    // GravarIni writes only IdCSRT, so a CSRT key found here was not put in the file by this
    // class. Without the key the value in memory stays.
    CSRT = ini.ReadString(s, QStringLiteral("CSRT"), CSRT);
}

// ---------------------------------------------------------------------------------------------
// TConfiguracoes

TConfiguracoes::TConfiguracoes(TVOZaDFe* AOwner) : m_owner(AOwner) {}

TConfiguracoes::~TConfiguracoes() = default;

// Builds the sections through the factory methods, apart from the constructor, which only keeps
// the owner. Calling it again replaces them with new ones, and references taken earlier no longer
// hold.
void TConfiguracoes::Criar()
{
    m_geral = CriarGeralConf();
    m_webServices = CriarWebServicesConf();
    m_certificados = CriarCertificadosConf();
    m_arquivos = CriarArquivosConf();
    m_respTec = CriarRespTecConf();
}

// Null without an owner, which is why the setters test it before forwarding.
TDFeSSL* TConfiguracoes::SSL() const { return m_owner ? &m_owner->SSL() : nullptr; }

// Swaps OpenSSL for WinCrypt when the certificate is known by serial number alone: there is then
// no file or bytes to open, and it has to be looked up in a certificate store.
void TConfiguracoes::AjustarCryptLibAoCertificado()
{
    if (Geral().SSLCryptLib() != cryOpenSSL)
        return;
    // What will be loaded: the facade keeps the last of file, bytes and serial it was given.
    const TDFeSSL* ssl = SSL();
    const TCertificadosConf& c = Certificados();
    // With an owner the facade decides, since it may have been given a source directly; the stored
    // settings count only without one.
    const bool soSerie = ssl ? ssl->ArquivoPFX().isEmpty() && ssl->DadosPFX().isEmpty() && !ssl->NumeroSerie().isEmpty()
                             : c.ArquivoPFX().isEmpty() && c.DadosPFX().isEmpty() && !c.NumeroSerie().isEmpty();
    // Only the crypt library changes. Coming from the OpenSSL preset, the trio becomes
    // cryWinCrypt, httpOpenSSL and xsLibXml2, which is no preset, so SSLLib turns into libCustom.
    if (soSerie)
        Geral().SetSSLCryptLib(cryWinCrypt);
}

std::unique_ptr<TGeralConf> TConfiguracoes::CriarGeralConf() { return std::make_unique<TGeralConf>(this); }
std::unique_ptr<TWebServicesConf> TConfiguracoes::CriarWebServicesConf() { return std::make_unique<TWebServicesConf>(this); }
std::unique_ptr<TCertificadosConf> TConfiguracoes::CriarCertificadosConf() { return std::make_unique<TCertificadosConf>(this); }
std::unique_ptr<TArquivosConf> TConfiguracoes::CriarArquivosConf() { return std::make_unique<TArquivosConf>(this); }
std::unique_ptr<TRespTecConf> TConfiguracoes::CriarRespTecConf() { return std::make_unique<TRespTecConf>(this); }

// Copies the contents of the five sections and nothing else: the owner, SessaoIni and
// ChaveCryptINI stay those of this object. Both sides must have been through Criar.
void TConfiguracoes::Assign(const TConfiguracoes& de)
{
    m_geral->Assign(*de.m_geral);
    m_webServices->Assign(*de.m_webServices);
    m_certificados->Assign(*de.m_certificados);
    m_arquivos->Assign(*de.m_arquivos);
    m_respTec->Assign(*de.m_respTec);
}

void TConfiguracoes::GravarIni(TMemIniFile& ini) const
{
    m_geral->GravarIni(ini);
    m_webServices->GravarIni(ini);
    m_certificados->GravarIni(ini);
    m_arquivos->GravarIni(ini);
    m_respTec->GravarIni(ini);
}

void TConfiguracoes::LerIni(const TMemIniFile& ini)
{
    m_geral->LerIni(ini);
    m_webServices->LerIni(ini);
    m_certificados->LerIni(ini);
    m_arquivos->LerIni(ini);
    m_respTec->LerIni(ini);
}

// Loads the service table from a file named by the caller. Unlike TWebServicesConf::LerParams
// there is no fallback to the resource: a missing file throws, and a blank one leaves the table
// empty.
void TConfiguracoes::LerParams(const QString& nomeArqParams)
{
    if (!QFileInfo(nomeArqParams).isFile())
        throw EVOZaDFeException(QStringLiteral("Arquivo de Parâmetro não encontrado: ") + nomeArqParams);
    m_webServices->LerParamsArquivo(nomeArqParams);
}
