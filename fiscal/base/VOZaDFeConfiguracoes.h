#pragma once
// The configuration every fiscal component owns: general behaviour, web services, certificate,
// files and folders and the responsible technician. Values the security facade also holds are passed
// on to the owning component's SSL as they are set. A document family derives its own groups through
// the factory operations and names its INI section and its built-in service table.
#include <VOZaDFeSSL.h>
#include <vovAuxiliar.h>
#include <vovConversao.h>

#include <QDateTime>
#include <QStringList>
#include <memory>
#include <vector>

class TMemIniFile;
class TVOZaDFe;
class TConfiguracoes;

class TGeralConf {
public:
    explicit TGeralConf(TConfiguracoes* config);
    virtual ~TGeralConf() = default;

    virtual void Assign(const TGeralConf& de);
    virtual void GravarIni(TMemIniFile& ini) const;
    virtual void LerIni(const TMemIniFile& ini);

    TSSLLib SSLLib() const { return m_sslLib; }
    // Presets the three back-ends (libCustom leaves them as they are).
    void SetSSLLib(TSSLLib valor);
    TSSLCryptLib SSLCryptLib() const { return m_cryptLib; }
    void SetSSLCryptLib(TSSLCryptLib valor);
    TSSLHttpLib SSLHttpLib() const { return m_httpLib; }
    void SetSSLHttpLib(TSSLHttpLib valor);
    TSSLXmlSignLib SSLXmlSignLib() const { return m_xmlSignLib; }
    void SetSSLXmlSignLib(TSSLXmlSignLib valor);

    TvovTipoEmissao FormaEmissao() const { return m_formaEmissao; }
    void SetFormaEmissao(TvovTipoEmissao valor) { m_formaEmissao = valor; }
    int FormaEmissaoCodigo() const;

    bool Salvar = true;
    bool ExibirErroSchema = true;
    bool RetirarAcentos = true;
    bool RetirarEspacos = true;
    bool IdentarXML = false;
    bool ValidarDigest = true;

    static QString FormatoAlertaPadrao();
    // The stored format only when it holds one of the writer's placeholders.
    QString FormatoAlerta() const;
    void SetFormatoAlerta(const QString& valor) { m_formatoAlerta = valor; }

protected:
    TConfiguracoes* m_config;

private:
    void RecalcularSSLLib();

    TSSLLib m_sslLib = libNone;
    TSSLCryptLib m_cryptLib = cryNone;
    TSSLHttpLib m_httpLib = httpNone;
    TSSLXmlSignLib m_xmlSignLib = xsNone;
    bool m_calcSSLLib = true;
    TvovTipoEmissao m_formaEmissao = teNormal;
    QString m_formatoAlerta = FormatoAlertaPadrao();
};

class TWebServicesConf {
public:
    explicit TWebServicesConf(TConfiguracoes* config);
    virtual ~TWebServicesConf() = default;

    virtual void Assign(const TWebServicesConf& de);
    virtual void GravarIni(TMemIniFile& ini) const;
    virtual void LerIni(const TMemIniFile& ini);
    // Params from the file Arquivos.IniServicos when it exists and is not empty, else from the
    // built-in resource named ResourceName.
    virtual void LerParams();
    virtual void LerParamsArquivo(const QString& arquivo);
    // Throws EVOZaDFeException when the program has no such resource.
    virtual void LerParamsRecurso();

    const QString& UF() const { return m_uf; }
    // Only one of the 27 abbreviations, exactly; anything else keeps the current state.
    void SetUF(const QString& valor);
    int UFCodigo() const { return m_ufCodigo; }
    TvovTipoAmbiente Ambiente() const { return m_ambiente; }
    void SetAmbiente(TvovTipoAmbiente valor) { m_ambiente = valor; }
    int AmbienteCodigo() const;

    const QString& ProxyHost() const { return m_proxyHost; }
    void SetProxyHost(const QString& valor);
    const QString& ProxyPort() const { return m_proxyPort; }
    void SetProxyPort(const QString& valor);
    const QString& ProxyUser() const { return m_proxyUser; }
    void SetProxyUser(const QString& valor);
    const QString& ProxyPass() const { return m_proxyPass; }
    void SetProxyPass(const QString& valor);

    int Tentativas() const { return m_tentativas; }
    // Below 1 becomes 5.
    void SetTentativas(int valor) { m_tentativas = valor < 1 ? 5 : valor; }
    unsigned IntervaloTentativas() const { return m_intervalo; }
    // At least 1001 ms, else 1000.
    void SetIntervaloTentativas(unsigned valor) { m_intervalo = valor <= 1000 ? 1000 : valor; }

    int TimeOut() const { return m_timeOut; }
    void SetTimeOut(int valor);
    bool TimeOutPorThread() const { return m_timeOutPorThread; }
    void SetTimeOutPorThread(bool valor);
    // Bytes; see TDFeSSL::TamanhoMaximoResposta.
    qint64 TamanhoMaximoResposta() const { return m_tamanhoMaximoResposta; }
    void SetTamanhoMaximoResposta(qint64 valor);
    TSSLType SSLType() const { return m_sslType; }
    void SetSSLType(TSSLType valor);
    // The authorities trusted for the services' servers (SSL.ArquivoCAServidor).
    const QString& ArquivoCA() const { return m_arquivoCA; }
    void SetArquivoCA(const QString& valor);

    const QStringList& Params() const { return m_params; }
    void SetParams(const QStringList& linhas) { m_params = linhas; }

    bool Visualizar = false;
    unsigned AguardarConsultaRet = 0;
    bool AjustaAguardaConsultaRet = false;
    bool Salvar = false;
    QString QuebradeLinha = QStringLiteral("|");
    TTimeZoneConf TimeZoneConf;
    QString ResourceName = QStringLiteral("VOZaServicos");

protected:
    TConfiguracoes* m_config;

private:
    QString m_uf = QStringLiteral("SP");
    int m_ufCodigo = 35;
    TvovTipoAmbiente m_ambiente = taHomologacao;
    QString m_proxyHost, m_proxyPort, m_proxyUser, m_proxyPass;
    int m_tentativas = 5;
    unsigned m_intervalo = 1000;
    int m_timeOut = 5000;
    bool m_timeOutPorThread = false;
    qint64 m_tamanhoMaximoResposta = TDFeSSL::kTamanhoMaximoRespostaPadrao;
    TSSLType m_sslType = LT_all;
    QString m_arquivoCA;
    QStringList m_params;
};

class TCertificadosConf {
public:
    explicit TCertificadosConf(TConfiguracoes* config);
    virtual ~TCertificadosConf() = default;

    virtual void Assign(const TCertificadosConf& de);
    virtual void GravarIni(TMemIniFile& ini) const;
    virtual void LerIni(const TMemIniFile& ini);

    const QString& ArquivoPFX() const { return m_arquivoPFX; }
    void SetArquivoPFX(const QString& valor);
    const QByteArray& DadosPFX() const { return m_dadosPFX; }
    void SetDadosPFX(const QByteArray& valor);
    const QString& NumeroSerie() const { return m_numeroSerie; }
    // Stored without any blank, upper case.
    void SetNumeroSerie(const QString& valor);
    // Kept masked with a key taken from the clock when it is set; the plain form only goes to SSL.
    QByteArray Senha() const;
    void SetSenha(const QByteArray& valor);

    bool VerificarValidade = true;

private:
    TConfiguracoes* m_config;
    QString m_arquivoPFX;
    QByteArray m_dadosPFX;
    QString m_numeroSerie;
    QByteArray m_senhaMascarada;
    QByteArray m_chaveMascara;
};

enum TTagOrdenacaoPath { opNenhum, opCNPJ, opModelo, opData, opLiteral, opIE };

struct TDownloadConf {
    QString PathDownload;
    bool SepararPorNome = false;
};

class TArquivosConf {
public:
    explicit TArquivosConf(TConfiguracoes* config);
    virtual ~TArquivosConf() = default;

    virtual void Assign(const TArquivosConf& de);
    virtual void GravarIni(TMemIniFile& ini) const;
    virtual void LerIni(const TMemIniFile& ini);
    // The folder for a file, made when missing, without a closing separator (folders end in "/"
    // where the Windows form ends in "\").
    virtual QString GetPath(const QString& APath, const QString& ALiteral, const QString& CNPJ = QString(),
                            const QString& IE = QString(), const QDateTime& Data = QDateTime(),
                            const QString& ModeloDescr = QString());
    QString GetPathDownload(const QString& xNome, const QString& CNPJ, const QString& IE, const QDateTime& Data);
    QString GetPathDownloadEvento(TvovTpEvento tipoEvento, const QString& xNome, const QString& CNPJ,
                                  const QString& IE, const QDateTime& Data);

    // Program folder + "Docs/" when empty, then always with a closing separator.
    QString PathSalvar() const;
    void SetPathSalvar(const QString& valor) { m_pathSalvar = valor; }
    QString PathSchemas() const;
    void SetPathSchemas(const QString& valor) { m_pathSchemas = valor; }
    // Program folder + ResourceName + ".ini" when empty, else as given.
    QString IniServicos() const;
    void SetIniServicos(const QString& valor) { m_iniServicos = valor; }

    bool SepararPorMes() const { return m_porMes; }
    // Off also turns the day folder off.
    void SetSepararPorMes(bool valor);
    bool SepararPorDia() const { return m_porDia; }
    // On also turns the month folder on.
    void SetSepararPorDia(bool valor);

    bool Salvar = true;
    bool AdicionarLiteral = false;
    bool SepararPorCNPJ = false;
    bool SepararPorIE = false;
    bool SepararPorModelo = false;
    bool SepararPorAno = false;
    // Filled from the flags on the first GetPath and kept from then on.
    std::vector<TTagOrdenacaoPath> OrdenacaoPath;
    TDownloadConf DownloadDFe;

protected:
    TConfiguracoes* m_config;

private:
    QString BaseDownload(const QString& xNome);

    mutable QString m_pathSalvar, m_pathSchemas, m_iniServicos;
    bool m_porMes = false;
    bool m_porDia = false;
};

class TRespTecConf {
public:
    explicit TRespTecConf(TConfiguracoes* config) : m_config(config) {}
    virtual ~TRespTecConf() = default;

    virtual void Assign(const TRespTecConf& de);
    // CSRT is read only: it is never written, logged or shown.
    virtual void GravarIni(TMemIniFile& ini) const;
    virtual void LerIni(const TMemIniFile& ini);

    int IdCSRT = 0;
    QString CSRT;

private:
    TConfiguracoes* m_config;
};

class TConfiguracoes {
public:
    // The component is the owner (or none, for a configuration kept apart); call Criar() once
    // after construction so a family's factories make its groups.
    explicit TConfiguracoes(TVOZaDFe* AOwner = nullptr);
    virtual ~TConfiguracoes();
    TConfiguracoes(const TConfiguracoes&) = delete;
    TConfiguracoes& operator=(const TConfiguracoes&) = delete;

    void Criar();

    TVOZaDFe* Owner() const { return m_owner; }
    // The owner's facade, or null without an owner.
    TDFeSSL* SSL() const;

    TGeralConf& Geral() const { return *m_geral; }
    TWebServicesConf& WebServices() const { return *m_webServices; }
    TCertificadosConf& Certificados() const { return *m_certificados; }
    TArquivosConf& Arquivos() const { return *m_arquivos; }
    TRespTecConf& RespTec() const { return *m_respTec; }

    const QString& SessaoIni() const { return m_sessaoIni; }
    // Only the key of older files' scrambled secrets: new files keep secrets protected (ProtegerSegredo).
    QByteArray ChaveCryptINI;

    virtual void Assign(const TConfiguracoes& de);
    virtual void GravarIni(TMemIniFile& ini) const;
    virtual void LerIni(const TMemIniFile& ini);
    // Throws EVOZaDFeException "Arquivo de Parâmetro não encontrado: " + name when it does not exist.
    void LerParams(const QString& nomeArqParams);
    // A certificate named by its serial number (as "Selecionar Certificado" names it, from the
    // certificate store) is read through the store: the plain OpenSSL back-end only loads a PFX file
    // or its bytes, the store back-end is the same with the store's certificates. Any other choice,
    // and a certificate given by its file or bytes, stay as configured.
    void AjustarCryptLibAoCertificado();

protected:
    virtual std::unique_ptr<TGeralConf> CriarGeralConf();
    virtual std::unique_ptr<TWebServicesConf> CriarWebServicesConf();
    virtual std::unique_ptr<TCertificadosConf> CriarCertificadosConf();
    virtual std::unique_ptr<TArquivosConf> CriarArquivosConf();
    virtual std::unique_ptr<TRespTecConf> CriarRespTecConf();

    QString m_sessaoIni;

private:
    TVOZaDFe* m_owner;
    std::unique_ptr<TGeralConf> m_geral;
    std::unique_ptr<TWebServicesConf> m_webServices;
    std::unique_ptr<TCertificadosConf> m_certificados;
    std::unique_ptr<TArquivosConf> m_arquivos;
    std::unique_ptr<TRespTecConf> m_respTec;
};

// Folder helpers of the configuration and the component.
// The trimmed folder with a closing "/" when not empty.
QString CaminhoComBarra(const QString& pasta);
