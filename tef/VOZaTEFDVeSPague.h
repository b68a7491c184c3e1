/*
 * Declares a concrete TEF client that carries out the operations of TVOZaTEFDClass by exchanging
 * text frames with a manager process. The host sets the address, the transaction texts and the two
 * callbacks, then calls an operation such as CRT or CHQ. One request frame, one answer frame and
 * one socket serve the whole object, so what ReqVS() and RespVS() show is the current state of
 * those shared frames, not a record kept for each operation.
 */
#pragma once
// The client of the V&SPague manager: one TCP connection to the manager (plain text frames, see
// TVOZaTEFDVeSPagueCmd), the sessions "iniciar"/"finalizar", the collection dialogue through which
// the manager asks the operator for data step by step, and the TEF operations built on them.
#include "VOZaTEFDClass.h"
#include "VOZaTEFDRespVeSPague.h"
#include "VOZaTEFDVeSPagueCmd.h"
#include "VOZaTEFDVeSPagueSocket.h"

#include <QStringList>
#include <functional>
#include <memory>

using TVOZaTEFDVeSPagueExibeMenu =
    std::function<void(const QString& Titulo, const QStringList& Opcoes, const QStringList& Memo, int& ItemSelecionado)>;
using TVOZaTEFDVeSPagueObtemCampo = std::function<void(const QString& Titulo, const QString& Mascara, char Tipo,
                                                        QString& Resposta, bool& Digitado)>;

class TVOZaTEFDVeSPague : public TVOZaTEFDClass {
    Q_OBJECT
public:
    // The answer frames end with these 16 bytes; an answer may hold at most 1 MiB before them.
    static const QByteArray TerminadorPadrao;
    static constexpr qsizetype TamanhoMaximoResposta = 1024 * 1024;
    // "iniciar" and the "finalizar" of a finished transaction are tried at most this many times.
    static constexpr int TentativasMaximas = 5;

    explicit TVOZaTEFDVeSPague(QObject* AOwner);
    ~TVOZaTEFDVeSPague() override;

    void SetNumVias(int AValue) override;
    void FinalizarRequisicao() override;
    void ProcessarResposta() override;
    bool ProcessarRespostaPagamento(const QString& AIndiceFPG_ECF, const plat::Decimal& AValor) override;
    void Inicializar() override;
    void DesInicializar() override;
    void AtivarGP() override;
    void VerificaAtivo() override;
    void VerificarTransacoesPendentesClass(bool AVerificarCupom) override;
    void ATV() override;
    bool ADM() override;
    // A default argument comes from the static type at the call, not from the override that runs.
    // Keep these equal to the ones in TVOZaTEFDClass, or a call through a base pointer passes
    // other values.
    bool CRT(const plat::Decimal& AValor, const QString& AIndiceFPG_ECF, const QString& ADocumentoVinculado = QString(),
             int AMoeda = 0) override;
    bool CHQ(const plat::Decimal& AValor, const QString& AIndiceFPG_ECF, const QString& ADocumentoVinculado,
             const QString& ACMC7, QChar ATipoPessoa, const QString& ADocumentoPessoa, const QDate& ADataCheque,
             const QString& ABanco, const QString& AAgencia, const QString& AAgenciaDC, const QString& AConta,
             const QString& AContaDC, const QString& ACheque, const QString& AChequeDC,
             const QString& ACompensacao) override;
    using TVOZaTEFDClass::NCN;
    // This override alone would hide the other NCN overloads of the base from callers holding this
    // type; the using declaration above keeps them reachable. CNF and CNC need theirs for the same
    // reason.
    void NCN(const QString& ARede, const QString& ANSU, const QString& AFinalizacao,
             const plat::Decimal& AValor = plat::Decimal(), const QString& ADocumentoVinculado = QString()) override;
    using TVOZaTEFDClass::CNF;
    void CNF(const QString& ARede, const QString& ANSU, const QString& AFinalizacao,
             const QString& ADocumentoVinculado = QString()) override;
    using TVOZaTEFDClass::CNC;
    bool CNC(const QString& ARede, const QString& ANSU, const QDateTime& ADataHoraTransacao,
             const plat::Decimal& AValor) override;
    // Not offered by this manager.
    bool PRE(const plat::Decimal& AValor, const QString& ADocumentoVinculado = QString(), int AMoeda = 0) override;
    bool CDP(const QString& AEntidadeCliente, QString& AResposta) override;

    QString EnderecoIP() const { return m_enderecoIP; }
    void SetEnderecoIP(const QString& v) { m_enderecoIP = v.trimmed(); }
    QString Porta() const { return m_porta; }
    void SetPorta(const QString& v) { m_porta = v.trimmed(); }
    int TimeOut() const { return m_timeOut; }
    void SetTimeOut(int v);
    QString Aplicacao, AplicacaoVersao, GPExeParams;
    void SetGPExeName(const QString& v) { m_gpExeName = v.trimmed(); }
    bool TemPendencias = false;
    QString TransacaoADM;
    QString TransacaoCRT = QStringLiteral("Cartao Vender");
    QString TransacaoCHQ = QStringLiteral("Cheque Consultar");
    QString TransacaoCNC = QStringLiteral("Administracao Cancelar");
    QString TransacaoPendente = QStringLiteral("Administracao Pendente");
    QString TransacaoOpcao;
    QByteArray Terminador = TerminadorPadrao;
    // Empty until the host sets it, and calling an empty std::function throws
    // std::bad_function_call, so test it first. The same holds for OnObtemCampo, whose handler
    // returns nothing and answers through Resposta and Digitado.
    TVOZaTEFDVeSPagueExibeMenu OnExibeMenu;
    TVOZaTEFDVeSPagueObtemCampo OnObtemCampo;

    // Ownership stays with this object: the caller must not delete the pointer, nor use it after
    // the client is gone.
    IVOZaTEFDSocketVS* Socket() const { return m_socket.get(); }
    TVOZaTEFDVeSPagueCmd* ReqVS() { return &m_reqVS; }
    TVOZaTEFDVeSPagueCmd* RespVS() { return &m_respVS; }

private:
    int ConectarVS();
    int DesconectarVS();
    void TransmitirVS();
    void IniciarSessaoVS();
    void FinalizarSessaoVS();
    void ColetarDadosVS();
    int ExecutarTransacaoVS(const QString& ATransacao, const QString& AHeader, const plat::Decimal& AValor,
                            QString ADocumento, const QString& AExtra);
    int ColetarRespostaVS();
    // CRT and CHQ: the transaction, its collection and the approved payment.
    bool PagamentoVS(const QString& ATransacao, const QString& AHeader, const plat::Decimal& AValor,
                     const QString& AIndiceFPG_ECF, const QString& ADocumentoVinculado);
    void DesfazerPendenteVS(const QString& ANSU, const plat::Decimal& AValor);
    void FinalizarComMensagemVS();
    // The "executar" of a CNF (0) or NCN (9) of the finishing key "transaction|sequence".
    void ConfirmarVS(const QString& AFinalizacao, int ARetorno);
    QString MensagemResposta() const;
    void Enviar();
    // Must leave by throwing or by ending the program, since returning from a noreturn function is
    // undefined behaviour. A caller with a result may end in this call without a return statement.
    [[noreturn]] void ErroConexao(const QString& ATitulo);
    void ReceberPorEtapas(const QByteArray& AFrame, const char* ASeta);

    QString m_enderecoIP = QStringLiteral("127.0.0.1");
    QString m_porta = QStringLiteral("60906");
    int m_timeOut = 1000;
    bool m_cancelandoTransacao = false;
    std::unique_ptr<IVOZaTEFDSocketVS> m_socket;
    // The request object carries the sequence counter between commands: SetServico adds 1 to the
    // number it holds. A fresh object in its place would start again at 1.
    TVOZaTEFDVeSPagueCmd m_reqVS, m_respVS;
};
