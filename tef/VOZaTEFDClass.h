#pragma once
// The client of one payment manager ("gerenciador padrão", GP). The base class speaks the file
// exchange: the request is written to a temporary file, flushed, moved into the manager's inbox,
// acknowledged by a status file and answered by a response file, which is checked, backed up and
// confirmed (CNF) or undone (NCN) afterwards. The component TVOZaTEFD owns the clients and forwards
// every operation; clients reach the operator, the host and the timing settings through it.
#include "VOZaTEFDErros.h"
#include "VOZaTEFDReq.h"
#include "VOZaTEFDResp.h"
#include "VOZaTEFDTipos.h"

#include <VOZaComponent.h>

#include <Decimal.h>

#include <QDateTime>
#include <memory>
#include <vector>

class TVOZaTEFD;

class TVOZaTEFDClass : public TVOZaComponent {
    Q_OBJECT
public:
    // The owner must be a TVOZaTEFD ("TVOZaTEFDClass deve ser criado por TVOZaTEFD"); it takes the
    // client into its list and frees it.
    explicit TVOZaTEFDClass(QObject* AOwner, TVOZaTEFDTipo ATipo = TVOZaTEFDTipo::gpNenhum);
    ~TVOZaTEFDClass() override;

    // The virtual operations, in this order.
    virtual void SetNumVias(int AValue);
    virtual void IniciarRequisicao(const QString& AHeader, int AID = 0);
    virtual void AdicionarIdentificacao();
    virtual void FinalizarRequisicao();
    virtual bool ConferirResposta();
    virtual void LerRespostaRequisicao();
    virtual void FinalizarResposta(bool ApagarArqResp);
    virtual void CopiarResposta(QString& AArqBackup);
    virtual void ProcessarResposta();
    virtual bool ProcessarRespostaPagamento(const QString& AIndiceFPG_ECF, const plat::Decimal& AValor);
    virtual void VerificarRequisicaoIniciada();
    virtual void ImprimirRelatorio();
    virtual void ConfirmarEReimprimirTransacoesPendentes();
    virtual void VerificarTransacaoPagamento(const plat::Decimal& AValor);
    virtual void Inicializar();
    virtual void DesInicializar();
    virtual void AtivarGP();
    virtual void VerificaAtivo();
    virtual void VerificarTransacoesPendentesClass(bool AVerificarCupom);
    virtual void CancelarTransacoesPendentesClass();
    virtual void ConfirmarTransacoesAnteriores();
    virtual void ATV();
    virtual bool ADM();
    virtual bool CRT(const plat::Decimal& AValor, const QString& AIndiceFPG_ECF,
                     const QString& ADocumentoVinculado = QString(), int AMoeda = 0);
    virtual bool CDP(const QString& AEntidadeCliente, QString& AResposta);
    virtual bool CHQ(const plat::Decimal& AValor, const QString& AIndiceFPG_ECF,
                     const QString& ADocumentoVinculado = QString(), const QString& ACMC7 = QString(),
                     QChar ATipoPessoa = QLatin1Char(' '), const QString& ADocumentoPessoa = QString(),
                     const QDate& ADataCheque = QDate(), const QString& ABanco = QString(),
                     const QString& AAgencia = QString(), const QString& AAgenciaDC = QString(),
                     const QString& AConta = QString(), const QString& AContaDC = QString(),
                     const QString& ACheque = QString(), const QString& AChequeDC = QString(),
                     const QString& ACompensacao = QString());
    virtual void NCN();
    virtual void NCN(const QString& ARede, const QString& ANSU, const QString& AFinalizacao,
                     const plat::Decimal& AValor = plat::Decimal(), const QString& ADocumentoVinculado = QString());
    virtual void CNF();
    virtual void CNF(const QString& ARede, const QString& ANSU, const QString& AFinalizacao,
                     const QString& ADocumentoVinculado = QString());
    virtual bool CNC();
    virtual bool CNC(const QString& ARede, const QString& ANSU, const QDateTime& ADataHoraTransacao,
                     const plat::Decimal& AValor);
    virtual bool PRE(const plat::Decimal& AValor, const QString& ADocumentoVinculado = QString(), int AMoeda = 0);

    void VerificaInicializado() const;
    // One line of this client's log (see the file format in the source).
    void GravaLog(const QString& AString, bool ATraduz = false);
    // A response object of the class the manager's dialect reads back from backups.
    static std::unique_ptr<TVOZaTEFDResp> CriarResposta(TVOZaTEFDTipo ATipo);

    // Reads an answer, status or backup file into AResp. One refused for what it holds or where it
    // lies (EVOZaTEFDRecusado: a count beyond its field, a symbolic link in its place) is set aside
    // (PorDeLado), AResp is cleared, and the error goes on to the caller; a missing file or one above
    // the size limits raises as TVOZaTEFDArquivo::LeArquivo does.
    void LerArquivoResposta(TVOZaTEFDResp& AResp, const QString& AArquivo);
    // The file renamed in its own folder to its name + "." + the time + ".invalido" (a number added
    // when that name is taken), so that no later pass or start reads it again and support still finds
    // it; the move and the reason are logged. The new name, empty when it could not be moved.
    QString PorDeLado(const QString& AArquivo, const QString& AMotivo);

    TVOZaTEFD* Componente() const { return m_tefd; }
    // A deletion that raises EVOZaTEFDArquivo "Erro ao apagar o arquivo:" when the file stays.
    void ApagarArquivoEstrito(const QString& ANome) const;

    QString ArqLOG() const { return m_arqLOG; }
    void SetArqLOG(const QString& v) { m_arqLOG = v.trimmed(); }
    QString ArqReq() const { return m_arqReq; }
    QString ArqTmp() const { return m_arqTmp; }
    QString ArqResp() const { return m_arqResp; }
    QString ArqSTS() const { return m_arqSTS; }
    QString GPExeName() const { return m_gpExeName; }
    bool AutoAtivarGP() const { return m_autoAtivarGP; }
    void SetAutoAtivarGP(bool v) { m_autoAtivarGP = v; }
    int EsperaSTS() const { return m_esperaSTS; }
    void SetEsperaSTS(int v) { m_esperaSTS = v; }
    bool Habilitado() const { return m_habilitado; }
    void SetHabilitado(bool v) { m_habilitado = v; }
    bool LogDebug() const { return m_logDebug; }
    void SetLogDebug(bool v) { m_logDebug = v; }
    bool Inicializado() const { return m_inicializado; }
    // True runs Inicializar, false DesInicializar.
    void SetInicializado(bool v);
    TVOZaTEFDReq* Req() const { return m_req.get(); }
    TVOZaTEFDResp* Resp() const { return m_resp.get(); }
    TVOZaTEFDTipo Tipo() const { return m_tipo; }
    int IDSeq() const { return m_idSeq; }
    int NumVias() const { return m_numVias; }
    bool AguardandoResposta() const { return m_aguardandoResposta; }
    bool SalvarArquivoBackup() const { return m_salvarArquivoBackup; }
    void SetSalvarArquivoBackup(bool v) { m_salvarArquivoBackup = v; }

    // A file-exchange client (TVOZaTEFDClassTXT and its heirs).
    virtual bool EhTrocaArquivos() const { return false; }

protected:
    void SetTipo(TVOZaTEFDTipo t) { m_tipo = t; }
    // For the library clients, whose initialisation is their own.
    void MarcarInicializado(bool v) { m_inicializado = v; }
    int ProximoIDSeq() { return ++m_idSeq; }
    void SetResp(std::unique_ptr<TVOZaTEFDResp> r) { m_resp = std::move(r); }
    void SetAguardandoResposta(bool v) { m_aguardandoResposta = v; }
    // A voucher's copy printed and settled with the earlier pending cards set aside meanwhile; the
    // list is left as it was.
    void ImprimirRespostaSozinha(std::unique_ptr<TVOZaTEFDResp> ACopia);
    // "Registro de log" text of a request or response, with card data written as "***".
    static QString TextoParaLog(const TVOZaTEFDArquivo& AArquivo);

    QString m_arqReq, m_arqTmp, m_arqResp, m_arqSTS, m_gpExeName;

private:
    // Polls for the file: pauses of EsperaSleep with the host's events processed, OnAguardaResp on
    // every pass with the seconds left before APrazo, or, with a null deadline (no limit), the
    // seconds since AInicio. True when the file is there.
    bool AguardarArquivo(const QString& AArquivo, const QDateTime& APrazo, const QDateTime& AInicio,
                         bool& AInterromper);
    // The end of a wait: AguardandoResposta off and OnAguardaResp told with -1.
    void TerminarEspera(const QString& AArquivo);
    // The request of a CNF or NCN, closed (no response comes).
    void EnviarConfirmacao(const QString& AHeader, const QString& ARede, const QString& ANSU,
                           const QString& AFinalizacao, const QString& ADocumentoVinculado);
    // ADM, PRE and CNC: the closed request's response read, processed and finished.
    bool LerProcessarFinalizar();

    TVOZaTEFD* m_tefd = nullptr;
    QString m_arqLOG;
    bool m_autoAtivarGP = true;
    int m_esperaSTS = 7;
    bool m_habilitado = false;
    bool m_logDebug = false;
    bool m_inicializado = false;
    std::unique_ptr<TVOZaTEFDReq> m_req;
    std::unique_ptr<TVOZaTEFDResp> m_resp;
    TVOZaTEFDTipo m_tipo = TVOZaTEFDTipo::gpNenhum;
    int m_idSeq = 0;
    int m_numVias = 2;
    bool m_aguardandoResposta = false;
    bool m_salvarArquivoBackup = true;
};

// The base of the managers of the plain file dialect: its file names are published (and trimmed)
// and its answers are TVOZaTEFDRespTXT.
class TVOZaTEFDClassTXT : public TVOZaTEFDClass {
    Q_OBJECT
public:
    explicit TVOZaTEFDClassTXT(QObject* AOwner, TVOZaTEFDTipo ATipo = TVOZaTEFDTipo::gpNenhum);

    bool EhTrocaArquivos() const override { return true; }

    QString ArqTemp() const { return m_arqTmp; }
    void SetArqTemp(const QString& v) { m_arqTmp = v.trimmed(); }
    void SetArqReq(const QString& v) { m_arqReq = v.trimmed(); }
    void SetArqSTS(const QString& v) { m_arqSTS = v.trimmed(); }
    void SetArqResp(const QString& v) { m_arqResp = v.trimmed(); }
    void SetGPExeName(const QString& v) { m_gpExeName = v.trimmed(); }
};

// The component's clients; it does not own them (the component does, as their QObject owner).
using TVOZaTEFDClassList = std::vector<TVOZaTEFDClass*>;
