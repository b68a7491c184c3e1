#pragma once
// The tax-authority services of the NF-e component, one object per service, each run by Executar
// on the web-service base: the service's URL, namespace, action and message version come from the
// service table through the component; messages of layout 4.00 carry no SOAP header; an NFC-e may go
// through the MF-e Integrador, an NF-e never does; the component's Status shows the service while it
// runs: the status, batch, receipt, situation, voiding, register, event, CSC and distribution
// services, and a generic sender.
#include "vovAdmCSCNFCe.h"
#include "vovConsultasNFe.h"
#include "vovConversaoNFe.h"
#include "vovDistDFeInt.h"
#include "vovEnvEventoNFe.h"
#include "vovRetEnvEventoNFe.h"
#include "vovRetConsCad.h"
#include "vovRetConsReciDFe.h"
#include "vovRetConsSitNFe.h"

#include <VOZaDFeWebService.h>

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <memory>

class TVOZaNFe;
class TNotasFiscais;
class NotaFiscal;
class TConfiguracoesNFe;

class TNFeWebService : public TDFeWebService {
public:
    explicit TNFeWebService(TVOZaNFe& AOwner);
    QString NomeClasse() const override { return QStringLiteral("TNFeWebService"); }

    // Also the service's status back to stIdle and the certificate used in HTTPS.
    void Clear() override;
    TLayOut Layout() const { return FPLayout; }
    TStatusVOZaNFe Status() const { return FPStatus; }

protected:
    void InicializarServico() override;
    void DefinirURL() override;
    void DefinirParamsIntegrador() override;
    void EnviarDados() override;
    void FinalizarServico() override;
    QString GerarVersaoDadosSoap() override;
    // The TLS setting and the header element as they were before the call.
    void RestaurarTransporte();

    // The layout version the messages follow: the configured one unless the service knows better.
    virtual TvovVersaoDF VersaoLayout() const;
    // The service and action of the table kept at 4.00 (an empty one filled from the suffixes);
    // before 4.00 always the older ones.
    void DefinirServicoEAcaoPorVersao(const QString& servicoAntigo, const QString& acaoAntiga,
                                      const QString& servico4, const QString& sufixoAcao4);
    // The base lookup for a model prefix and a UF part of the table, with FPLayout's service name.
    void LerServico(const QString& prefixoModelo, const QString& UF, TvovTipoAmbiente ambiente, double versao);
    // FpRetWS from the first answer element found in the parsed reply (a namespace prefix allowed;
    // ConteudoDaResposta); none found raises "Erro ao obter resposta do webservice.", and so does a
    // reply that is not well-formed XML. The answer is then UTF-8 decoded, and decoded once more only
    // when it carries the document as escaped text: values are decoded once, by the readers.
    void ExtrairResposta(const QStringList& elementos);
    // The Integrador's method with the environment, and "versaoDados" = the configured layout version.
    void DefinirMetodoIntegrador(const QString& metodo, bool comVersaoDados = true);
    void DefinirParametroIntegrador(const QString& nome, const QString& valor);
    // The first note's version, key digits, emission date-time and total, when there is a note.
    void DefinirParamsIntegradorDaNota(const TNotasFiscais& notas);
    // The note with its protocol (already copied) as a processed note, and its files: the loaded
    // file overwritten when it exists, then the computed name unless it is the same.
    void GravarNotaProcessada(NotaFiscal& nota, const QString& xmlProt, const QString& versao);
    QString GerarMsgLogLinhas(const QStringList& linhas) const;
    static QString DataLog(const QDateTime& d, bool vazioSeNula = true);

    TVOZaNFe& FPVOZaNFe;
    TConfiguracoesNFe& FPConfiguracoesNFe;
    TStatusVOZaNFe FPStatus = stIdle;
    TLayOut FPLayout = LayNfeStatusServico;

private:
    TSSLType FOldSSLType = LT_all;
    QString FOldHeaderElement;
};

class TNFeStatusServico : public TNFeWebService {
public:
    explicit TNFeStatusServico(TVOZaNFe& AOwner);
    QString NomeClasse() const override { return QStringLiteral("TNFeStatusServico"); }
    void Clear() override;

    QString versao;
    TvovTipoAmbiente tpAmb = taProducao;
    QString verAplic;
    int cStat = 0;
    QString xMotivo;
    int cUF = 0;
    QDateTime dhRecbto;
    int TMed = 0;
    QDateTime dhRetorno;
    QString xObs;

protected:
    void DefinirServicoEAction() override;
    void DefinirDadosMsg() override;
    void DefinirParamsIntegrador() override;
    bool TratarResposta() override;
    QString GerarMsgLog() override;
    QString GerarMsgErro(const std::exception& e) override;
};

// The batch send: one or more signed notes, synchronous or not, plain or zipped.
class TNFeRecepcao : public TNFeWebService {
public:
    TNFeRecepcao(TVOZaNFe& AOwner, TNotasFiscais& ANotasFiscais);
    QString NomeClasse() const override { return QStringLiteral("TNFeRecepcao"); }
    void Clear() override;

    QString Lote() const { return FLote.trimmed(); }
    void SetLote(const QString& v) { FLote = v; }
    QString Recibo() const { return FRecibo.trimmed(); }
    bool Sincrono = false;
    bool Zipado = false;

    QString versao;
    TvovTipoAmbiente TpAmb = taProducao;
    QString verAplic;
    int cStat = 0;
    int cUF = 0;
    QString xMotivo;
    QDateTime dhRecbto;
    int TMed = 0;
    TvovVersaoDF VersaoDF = ve400;
    TRetConsSitNFe& NFeRetornoSincrono() const { return *FNFeRetornoSincrono; }
    TretEnvNFe& NFeRetorno() const { return *FNFeRetorno; }
    // The key of the protocol of a synchronous answer.
    QString ChaveProtocolo;

protected:
    void InicializarServico() override;
    void DefinirURL() override;
    void DefinirServicoEAction() override;
    void DefinirDadosMsg() override;
    void DefinirParamsIntegrador() override;
    bool TratarResposta() override;
    void SalvarArquivosResposta() override;
    QString GerarPrefixoArquivo() override;
    QString GerarMsgLog() override;
    TvovVersaoDF VersaoLayout() const override { return VersaoDF; }

private:
    bool RespostaSincrona() const;

    TNotasFiscais& FNotasFiscais;
    QString FLote;
    QString FRecibo;
    bool FRespondendo = false;
    std::unique_ptr<TRetConsSitNFe> FNFeRetornoSincrono;
    std::unique_ptr<TretEnvNFe> FNFeRetorno;
};

// What the receipt polling and the stand-alone receipt query share.
class TNFeConsultaRecibo : public TNFeWebService {
public:
    TNFeConsultaRecibo(TVOZaNFe& AOwner, TNotasFiscais& ANotasFiscais);

    QString Recibo;
    QString versao;
    TvovTipoAmbiente TpAmb = taProducao;
    QString verAplic;
    int cStat = 0;
    int cUF = 0;
    QString xMotivo;
    int cMsg = 0;
    QString xMsg;
    TvovVersaoDF VersaoDF = ve400;
    TRetConsReciDFe& NFeRetorno() const { return *FNFeRetorno; }

protected:
    void InicializarServico() override;
    void DefinirURL() override;
    void DefinirServicoEAction() override;
    void DefinirDadosMsg() override;
    void DefinirParamsIntegrador() override;
    QString GerarPrefixoArquivo() override { return SoDigitosRecibo(); }
    TvovVersaoDF VersaoLayout() const override { return VersaoDF; }
    // Reads the answer and copies its fields.
    void LerResposta();
    QString SoDigitosRecibo() const;

    TNotasFiscais& FNotasFiscais;
    std::unique_ptr<TRetConsReciDFe> FNFeRetorno;
};

// The polling of a batch's receipt until it is processed or the attempts run out.
class TNFeRetRecepcao : public TNFeConsultaRecibo {
public:
    TNFeRetRecepcao(TVOZaNFe& AOwner, TNotasFiscais& ANotasFiscais);
    QString NomeClasse() const override { return QStringLiteral("TNFeRetRecepcao"); }
    void Clear() override;
    bool Executar() override;

    QString Protocolo;
    QString ChaveNFe;

protected:
    bool TratarResposta() override;
    void FinalizarServico() override;
    QString GerarMsgLog() override;

private:
    bool TratarRespostaFinal();
};

// One query of a receipt; the notes are never touched.
class TNFeRecibo : public TNFeConsultaRecibo {
public:
    TNFeRecibo(TVOZaNFe& AOwner, TNotasFiscais& ANotasFiscais);
    QString NomeClasse() const override { return QStringLiteral("TNFeRecibo"); }
    void Clear() override;

protected:
    bool TratarResposta() override;
    QString GerarMsgLog() override;
};

class TNFeConsulta : public TNFeWebService {
public:
    TNFeConsulta(TVOZaNFe& AOwner, TNotasFiscais& ANotasFiscais);
    QString NomeClasse() const override { return QStringLiteral("TNFeConsulta"); }
    void Clear() override;

    const QString& NFeChave() const { return FNFeChave; }
    // An invalid key raises 'Chave "<value>" inválida.'; the same value again is not checked.
    void SetNFeChave(const QString& valor);

    QString Protocolo;
    QDateTime DhRecbto;
    QString XMotivo;
    QString versao;
    TvovTipoAmbiente TpAmb = taProducao;
    QString verAplic;
    int cStat = 0;
    int cUF = 0;
    QString RetNFeDFe;
    TProcNFe& protNFe() const { return *FProtNFe; }
    TRetCancNFe& retCancNFe() const { return *FRetCancNFe; }
    TRetEventoNFeCollection& procEventoNFe() const { return FRetorno->procEventoNFe(); }

protected:
    void DefinirURL() override;
    void DefinirServicoEAction() override;
    void DefinirDadosMsg() override;
    void DefinirParamsIntegrador() override;
    QString GerarUFSoap() override;
    QString GerarPrefixoArquivo() override { return FNFeChave; }
    bool TratarResposta() override;
    QString GerarMsgLog() override;

private:
    TNotasFiscais& FNotasFiscais;
    QString FNFeChave;
    std::unique_ptr<TProcNFe> FProtNFe;
    std::unique_ptr<TRetCancNFe> FRetCancNFe;
    std::unique_ptr<TRetConsSitNFe> FRetorno;
};

class TNFeInutilizacao : public TNFeWebService {
public:
    explicit TNFeInutilizacao(TVOZaNFe& AOwner);
    QString NomeClasse() const override { return QStringLiteral("TNFeInutilizacao"); }
    void Clear() override;

    QString ID;
    QString Protocolo;
    int Modelo = 55;
    int Serie = 0;
    QString CNPJ;
    int Ano = 0;
    int NumeroInicial = 0;
    int NumeroFinal = 0;
    const QString& Justificativa() const { return FJustificativa; }
    // Trimmed; empty or shorter than 15 characters raises.
    void SetJustificativa(const QString& valor);
    QString versao;
    TvovTipoAmbiente TpAmb = taProducao;
    QString verAplic;
    int cStat = 0;
    QString xMotivo;
    int cUF = 0;
    QDateTime dhRecbto;
    QString NomeArquivo;
    QString XML_ProcInutNFe;

protected:
    void DefinirURL() override;
    void DefinirServicoEAction() override;
    void DefinirDadosMsg() override;
    void DefinirParamsIntegrador() override;
    void SalvarArquivosEnvio() override;
    void SalvarArquivosResposta() override;
    QString GerarPrefixoArquivo() override;
    bool TratarResposta() override;
    QString GerarMsgLog() override;

private:
    QString PastaInutilizacao();

    QString FJustificativa;
};

class TNFeConsultaCadastro : public TNFeWebService {
public:
    explicit TNFeConsultaCadastro(TVOZaNFe& AOwner);
    QString NomeClasse() const override { return QStringLiteral("TNFeConsultaCadastro"); }
    void Clear() override;

    // Setting one of IE, CNPJ and CPF to a value empties the other two.
    const QString& UF() const { return FUF; }
    void SetUF(const QString& v) { FUF = v; }
    const QString& IE() const { return FIE; }
    void SetIE(const QString& v);
    const QString& CNPJ() const { return FCNPJ; }
    void SetCNPJ(const QString& v);
    const QString& CPF() const { return FCPF; }
    void SetCPF(const QString& v);

    QString versao;
    QString verAplic;
    int cStat = 0;
    QString xMotivo;
    int cUF = 0;
    QDateTime dhCons;
    TRetConsCad& RetConsCad() const { return *FRetConsCad; }

protected:
    void InicializarServico() override;
    void DefinirURL() override;
    void DefinirServicoEAction() override;
    void DefinirDadosMsg() override;
    void DefinirParamsIntegrador() override;
    QString GerarUFSoap() override;
    bool TratarResposta() override;
    void FinalizarServico() override;
    QString GerarMsgLog() override;

private:
    bool EhMT40() const;

    QString FOldBodyElement;
    QString FUF;
    QString FIE;
    QString FCNPJ;
    QString FCPF;
    std::unique_ptr<TRetConsCad> FRetConsCad;
};

// The event batch: each event signed on its own, the batch and each event's detail checked against
// their schemas before anything is sent, and each registered event saved with its registration.
class TNFeEnvEvento : public TNFeWebService {
public:
    TNFeEnvEvento(TVOZaNFe& AOwner, TEventoNFe& AEvento);
    QString NomeClasse() const override { return QStringLiteral("TNFeEnvEvento"); }
    void Clear() override;

    int idLote = 0;
    TEventoNFe& Evento() const { return FEvento; }
    int cStat = 0;
    QString xMotivo;
    TvovTipoAmbiente TpAmb = taProducao;
    QString CNPJ;
    QString IE;
    TRetEventoNFe& EventoRetorno() const { return *FEventoRetorno; }

protected:
    void DefinirURL() override;
    void DefinirServicoEAction() override;
    void DefinirDadosMsg() override;
    void DefinirParamsIntegrador() override;
    void SalvarArquivosEnvio() override;
    void SalvarArquivosResposta() override;
    QString GerarPrefixoArquivo() override { return QString::number(idLote); }
    bool TratarResposta() override;
    QString GerarMsgLog() override;

private:
    QString PastaEvento(const QString& cnpj, const QString& ie);

    TEventoNFe& FEvento;
    std::unique_ptr<TRetEventoNFe> FEventoRetorno;
};

// The issuer's NFC-e security codes: query the active ones, ask for a new one, revoke one. The codes
// are secrets: the request and answer files hold them masked, and no log line or message names them.
class TAdministrarCSCNFCe : public TNFeWebService {
public:
    explicit TAdministrarCSCNFCe(TVOZaNFe& AOwner);
    QString NomeClasse() const override { return QStringLiteral("TAdministrarCSCNFCe"); }
    void Clear() override;

    QString RaizCNPJ;
    TvovIndOperacao indOp = ioConsultaCSC;
    int IdCSC = 0;
    QString CodigoCSC;
    TRetAdmCSCNFCe& retAdmCSCNFCe() const { return *FretAdmCSCNFCe; }

protected:
    void DefinirServicoEAction() override;
    void DefinirDadosMsg() override;
    bool TratarResposta() override;
    QString GerarMsgLog() override;
    QString GerarMsgErro(const std::exception& e) override;
    QString MascararArquivo(const QString& conteudo) const override;

private:
    std::unique_ptr<TRetAdmCSCNFCe> FretAdmCSCNFCe;
};

// The documents of interest to a CNPJ or CPF at the national environment, each saved under a name
// made of its key or event id. A name the answer's data cannot make safely (a key that is not 44
// digits, an event name that is not 52) is neither listed nor saved, and Msg names the document, as
// it names each document that could not be read.
class TDistribuicaoDFe : public TNFeWebService {
public:
    explicit TDistribuicaoDFe(TVOZaNFe& AOwner);
    QString NomeClasse() const override { return QStringLiteral("TDistribuicaoDFe"); }
    void Clear() override;

    int cUFAutor = 0;
    QString CNPJCPF;
    QString ultNSU;
    QString NSU;
    QString chNFe;
    // The name of the last document's file; the names of all the answer's document files.
    QString NomeArq;
    QStringList listaArqs;
    TRetDistDFeInt& retDistDFeInt() const { return *FretDistDFeInt; }

protected:
    void DefinirURL() override;
    void DefinirServicoEAction() override;
    void DefinirDadosMsg() override;
    bool TratarResposta() override;
    QString GerarMsgLog() override;
    QString GerarMsgErro(const std::exception& e) override;

private:
    std::unique_ptr<TRetDistDFeInt> FretDistDFeInt;
};

// A caller's own XML to a URL and SOAP action of its choosing; RetWS is the answer's SOAP body.
// Nothing is saved.
class TNFeEnvioWebService : public TNFeWebService {
public:
    explicit TNFeEnvioWebService(TVOZaNFe& AOwner);
    QString NomeClasse() const override { return QStringLiteral("TNFeEnvioWebService"); }
    void Clear() override;

    QString XMLEnvio;
    QString URLEnvio;
    QString SoapActionEnvio;
    // The versao attribute of the text sent.
    const QString& Versao() const { return FVersao; }

protected:
    void DefinirURL() override;
    void DefinirServicoEAction() override;
    void DefinirDadosMsg() override;
    QString GerarVersaoDadosSoap() override;
    bool TratarResposta() override;
    QString GerarMsgErro(const std::exception& e) override;

private:
    QString FVersao;
};

class TWebServices {
public:
    explicit TWebServices(TVOZaNFe& AOwner);
    ~TWebServices();
    TWebServices(const TWebServices&) = delete;
    TWebServices& operator=(const TWebServices&) = delete;

    // Each service is made the first time it is asked for: a sale uses one or two of them, and its
    // component is made and freed with it.
    TNFeStatusServico& StatusServico() const;
    TNFeRecepcao& Enviar() const;
    TNFeRetRecepcao& Retorno() const;
    TNFeRecibo& Recibo() const;
    TNFeConsulta& Consulta() const;
    TNFeInutilizacao& Inutilizacao() const;
    TNFeConsultaCadastro& ConsultaCadastro() const;
    TNFeEnvEvento& EnvEvento() const;
    TAdministrarCSCNFCe& AdministrarCSCNFCe() const;
    TDistribuicaoDFe& DistribuicaoDFe() const;
    TNFeEnvioWebService& EnvioWebService() const;

    // The batch, then (asynchronous, or synchronous answered with a receipt to query) the polling
    // of its receipt. True or raises the refusing service's Msg.
    bool Envia(const QString& ALote, bool ASincrono = false, bool AZipado = false);
    bool Envia(int ALote, bool ASincrono = false, bool AZipado = false);
    // Checks the CNPJ, voids the numbers, raises the authority's reason when they were not voided.
    void Inutiliza(const QString& ACNPJ, const QString& AJustificativa, int Ano, int Modelo, int Serie, int NumeroInicial,
                   int NumeroFinal);

private:
    TVOZaNFe& FVOZaNFe;
    mutable std::unique_ptr<TNFeStatusServico> FStatusServico;
    mutable std::unique_ptr<TNFeRecepcao> FEnviar;
    mutable std::unique_ptr<TNFeRetRecepcao> FRetorno;
    mutable std::unique_ptr<TNFeRecibo> FRecibo;
    mutable std::unique_ptr<TNFeConsulta> FConsulta;
    mutable std::unique_ptr<TNFeInutilizacao> FInutilizacao;
    mutable std::unique_ptr<TNFeConsultaCadastro> FConsultaCadastro;
    mutable std::unique_ptr<TNFeEnvEvento> FEnvEvento;
    mutable std::unique_ptr<TAdministrarCSCNFCe> FAdministrarCSCNFCe;
    mutable std::unique_ptr<TDistribuicaoDFe> FDistribuicaoDFe;
    mutable std::unique_ptr<TNFeEnvioWebService> FEnvioWebService;
};
