#pragma once
// The MF-e Integrador: a separate program that watches an input folder for request files and writes
// answer files into an output folder. TVOZaIntegrador writes a request in the Integrador's XML
// envelope, hands it over as a file (written as ".tmp", then renamed to ".xml" so the Integrador
// never reads half a request), waits for the answer that carries the same identifier, and returns
// its content. It serves the MF-e driver of the SAT component, the VFP-e payment messages and the
// tax-authority requests of the web-service frame.
//
// The wait blocks the calling thread, polling every 100 ms for at least 25 seconds; the clock and
// the pauses are the platform's (plat::Agora, plat::Esperar), so tests run on an injected clock.
// Answer files already in the output folder when a request is first written are never taken nor
// read in that exchange, so a session number that comes round again never picks up an old answer.
// The values of secret parameters never reach the log nor the request backups.
#include <Abortar.h>
#include <VOZaComponent.h>
#include <VOZaDFe.h>
#include <vovConversao.h>

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QVariant>
#include <QStringList>
#include <functional>
#include <memory>

class TGerador;
class TVOZaIntegrador;

// The VFP-e payment messages (their requests, answers, writers and readers live in their own unit).
class TEnviarPagamento;
class TRespostaPagamento;
class TStatusPagamento;
class TRespostaStatusPagamento;
class TVerificarStatusValidador;
class TRespostaVerificarStatusValidador;
class TRespostaFiscal;
class TRetornoRespostaFiscal;

// Errors of the component (no method, an answer without content) and of the exchange itself (files,
// time-out). Each is logged first, prefixed with its class name and ": ".
class EIntegradorException : public plat::Erro {
public:
    using plat::Erro::Erro;
};

class EComandoIntegradorException : public plat::Erro {
public:
    using plat::Erro::Erro;
};

// The Integrador's own part of an answer: the identifier it answered and its code ("EE" marks an
// error) with its text.
class TIntegradorResposta {
public:
    int Identificador = 0;
    QString Codigo;
    QString Valor;

    void Clear();
    // Reads the Integrador group of an answer; what is missing reads 0 or empty.
    void LerResposta(const QString& XML);
};

// Writes the envelope's frame on a writer: Integrador, Identificador, Componente and Metodo, and the
// Parametros group when AdicionarParametros is on (the VFP-e requests put a Construtor before it).
class TMetodo {
public:
    explicit TMetodo(TGerador& gerador) : m_gerador(gerador) {}

    bool AdicionarParametros = true;

    void GerarMetodo(int Valor, const QString& Componente, const QString& Metodo);
    void FinalizarMetodo();

private:
    TGerador& m_gerador;
};

// One Parametro of the envelope: Nome, then Valor of the given field kind, escaped when
// ParseTextoXML (a value carrying its own CDATA is written as it is).
class TParametro {
public:
    explicit TParametro(TGerador& gerador) : m_gerador(gerador) {}

    void GerarParametro(const QString& Nome, const QVariant& Valor, TvovTipoCampo Tipo = tcStr,
                        bool ParseTextoXML = true);

private:
    TGerador& m_gerador;
};

// One exchange through the folders. Owned by its TVOZaIntegrador, whose log it writes to.
class TComandoIntegrador {
public:
    explicit TComandoIntegrador(TVOZaIntegrador& AOwner);
    ~TComandoIntegrador();

    // Writes Comando as the request of session numeroSessao (file: the lower-cased Nome, "-" and the
    // number), waits for its answer up to TimeOutComando seconds (0 or less: Timeout; never less than
    // 25) and returns the answer's content: the retorno (else Resposta) text, the whole answer when
    // the Integrador's code is "EE" or when it has neither text nor Erro group. Throws
    // EComandoIntegradorException "Sem Resposta do Integrador" (ErroTimeout set) when none came.
    QString EnviaComando(int numeroSessao, const QString& Nome, const QString& Comando, int TimeOutComando = 0);
    // Empties Erro, Resposta, ErroTimeout and IntegradorResposta.
    void Clear();

    // Both kept trimmed with exactly one closing "/"; an empty value keeps the default folder
    // ("Integrador/Input/" or "Integrador/Output/" under the program folder).
    QString PastaInput() const { return m_pastaInput; }
    void SetPastaInput(const QString& Value);
    QString PastaOutput() const { return m_pastaOutput; }
    void SetPastaOutput(const QString& Value);
    // Kept as given; empty keeps no copies.
    QString PastaBackup() const { return m_pastaBackup; }
    void SetPastaBackup(const QString& Value) { m_pastaBackup = Value; }
    int Timeout() const { return m_timeout; }
    void SetTimeout(int Value) { m_timeout = Value; }

    // The Erro group of the last answer, when it had one.
    QString Erro() const { return m_erro; }
    bool ErroTimeout() const { return m_erroTimeout; }
    // The whole text of the last answer file.
    QString Resposta() const { return m_resposta; }
    TIntegradorResposta& IntegradorResposta() { return m_integradorResposta; }
    const TIntegradorResposta& IntegradorResposta() const { return m_integradorResposta; }

    static QString PastaInputPadrao();
    static QString PastaOutputPadrao();

private:
    void CriarArquivo(const QString& base);
    bool ProcurarResposta(int numeroSessao, QString& resposta);
    QString PastaBackupDoDia() const;
    [[noreturn]] void GerarErro(const QString& msg);

    TVOZaIntegrador& FOwner;
    QString m_pastaInput;
    QString m_pastaOutput;
    QString m_pastaBackup;
    int m_timeout = 30;
    QString m_erro;
    bool m_erroTimeout = false;
    QString m_resposta;
    TIntegradorResposta m_integradorResposta;

    // Within one exchange: the request file written last, and the answer files not to be read again
    // (those there before the request, and those found to be another session's), by name, each with
    // its modification time and size when it was passed over.
    struct Marca {
        qint64 modificado = 0;  // nanoseconds
        qint64 tamanho = 0;
        bool operator==(const Marca&) const = default;
    };
    QString m_arquivoPedido;
    QString m_textoPedido;
    QHash<QString, Marca> m_ignorados;
};

class TVOZaIntegrador : public TVOZaComponent, public TVOZaIntegradorBase {
    Q_OBJECT
public:
    explicit TVOZaIntegrador(QObject* AOwner = nullptr);
    ~TVOZaIntegrador() override;

    // --- the request ----------------------------------------------------------------------------

    // NumeroSessao 0, NomeMetodo and NomeComponente empty, Parametros cleared; the folders and the
    // time-out stay.
    void Clear() override;
    // One line per parameter: name, "=", value.
    QStringList& Parametros() override { return m_parametros; }
    QString NomeComponente() const { return m_nomeComponente; }
    void SetNomeComponente(const QString& Value) override { m_nomeComponente = Value; }
    QString NomeMetodo() const { return m_nomeMetodo; }
    void SetNomeMetodo(const QString& Value) { m_nomeMetodo = Value; }
    // "H" + the name in the homologation environment.
    void SetNomeMetodo(const QString& NomeMetodo, bool Homologacao);
    void SetMetodo(const QString& metodo, bool homologacao) override { SetNomeMetodo(metodo, homologacao); }

    // Sends the prepared request under a new session number and waits for its answer; with
    // AdicionarNumeroSessao the parameter "numeroSessao" goes first. Returns the answer's content
    // (also split at "|" into Respostas). Throws EIntegradorException "NomeMetodo não definido",
    // the answer's Erro group or "Sem resposta do Integrador" for an answer without content, and
    // the exchange's EComandoIntegradorException.
    QString Enviar(bool AdicionarNumeroSessao) override;
    const QStringList& Respostas() const override { return m_respostas; }
    // Asks the Integrador for the answer it keeps of a session.
    QString ConsultarNumeroSessaoIntegrador(int ANumeroSessao);

    // --- the VFP-e payment calls (one exchange each; the caller owns the answer) ------------------

    std::unique_ptr<TRespostaPagamento> EnviarPagamento(TEnviarPagamento& Pagamento);
    std::unique_ptr<TRespostaStatusPagamento> EnviarStatusPagamento(TStatusPagamento& StatusPagamento);
    std::unique_ptr<TRespostaVerificarStatusValidador> VerificarStatusValidador(
        TVerificarStatusValidador& AVerificarStatusValidador);
    std::unique_ptr<TRetornoRespostaFiscal> RespostaFiscal(TRespostaFiscal& ARespostaFiscal);

    // --- settings -------------------------------------------------------------------------------

    QString PastaInput() const { return FComandoIntegrador->PastaInput(); }
    void SetPastaInput(const QString& Value) { FComandoIntegrador->SetPastaInput(Value); }
    QString PastaOutput() const { return FComandoIntegrador->PastaOutput(); }
    void SetPastaOutput(const QString& Value) { FComandoIntegrador->SetPastaOutput(Value); }
    QString PastaBackup() const { return FComandoIntegrador->PastaBackup(); }
    void SetPastaBackup(const QString& Value) { FComandoIntegrador->SetPastaBackup(Value); }
    int Timeout() const { return FComandoIntegrador->Timeout(); }
    void SetTimeout(int Value) { FComandoIntegrador->SetTimeout(Value); }
    // Log file; empty writes none.
    QString ArqLOG;

    // Every log line; Tratado true stops the file write.
    std::function<void(const QString& ALogLine, bool& Tratado)> OnGravarLog;
    // May replace each new session number (0 or less keeps the drawn one).
    std::function<void(int& NumeroSessao)> OnGetNumeroSessao;

    // --- the last exchange ----------------------------------------------------------------------

    bool ErroTimeout() const { return FComandoIntegrador->ErroTimeout(); }
    int NumeroSessao() const { return m_numeroSessao; }
    QString UltimaResposta() const { return FComandoIntegrador->Resposta(); }
    QString ErroResposta() const { return FComandoIntegrador->Erro(); }
    TComandoIntegrador& ComandoIntegrador() { return *FComandoIntegrador; }

    // --- shared with the payment calls and the MF-e driver --------------------------------------

    // A number from 1 to 999998 never among the last ones this terminal used, which
    // OnGetNumeroSessao may replace.
    int GerarNumeroSessao();
    void DoLog(const QString& AString);
    // The request text with the values of its secret parameters (activation and new codes, the
    // validator's access key and request key, the application signature, the CNPJ signature) and of
    // the pass-phrase elements of network configuration data replaced by asterisks.
    static QString MascararSegredos(const QString& XML);
    // An answer for the log: Base64 documents are given by their length only (an authorised CF-e
    // carries the application signature).
    static QString ResumirParaLog(const QString& resposta);
    // Logs "EIntegradorException: " + the message and throws it.
    [[noreturn]] void GerarErro(const QString& msg);

private:
    std::unique_ptr<TComandoIntegrador> FComandoIntegrador;
    QString m_nomeComponente;
    QString m_nomeMetodo;
    QStringList m_parametros;
    QStringList m_respostas;
    int m_numeroSessao = 0;
};
