#pragma once
// The card-payment component: it owns the clients of the payment managers it is given, selects the
// current one and forwards every operation to it, keeps the approved responses that still wait for
// their voucher and confirmation, and reaches the operator and the fiscal printer only through the
// events its host assigns. Everything runs on the caller's thread.
#include "VOZaTEFDClass.h"
#include "VOZaTEFDTipos.h"

#include <VOZaComponent.h>

#include <Decimal.h>

#include <QDateTime>
#include <QStringList>
#include <functional>
#include <memory>

// The identification of the point-of-sale application sent with the requests (lines 701, 738, 716).
class TVOZaTEFDIdentificacao {
public:
    QString NomeAplicacao() const { return m_nomeAplicacao; }
    void SetNomeAplicacao(const QString& v) { m_nomeAplicacao = v.trimmed(); }
    QString RazaoSocial() const { return m_razaoSocial; }
    void SetRazaoSocial(const QString& v) { m_razaoSocial = v.trimmed(); }
    // Cut to its first 8 characters.
    QString SoftwareHouse() const { return m_softwareHouse; }
    void SetSoftwareHouse(const QString& v) { m_softwareHouse = v.trimmed().left(8); }
    QString VersaoAplicacao() const { return m_versaoAplicacao; }
    void SetVersaoAplicacao(const QString& v) { m_versaoAplicacao = v.trimmed(); }
    QString RegistroCertificacao() const { return m_registroCertificacao; }
    void SetRegistroCertificacao(const QString& v) { m_registroCertificacao = v.trimmed(); }

private:
    QString m_nomeAplicacao, m_razaoSocial, m_softwareHouse, m_versaoAplicacao, m_registroCertificacao;
};

// The modal results of the host's answers (Yes is 6).
namespace VOZaTEFDModal {
constexpr int mrNone = 0;
constexpr int mrOk = 1;
constexpr int mrYes = 6;
constexpr int mrNo = 7;
}  // namespace VOZaTEFDModal

class TVOZaTEFDDial;
class TVOZaTEFDDisc;
class TVOZaTEFDHiper;
class TVOZaTEFDGpu;
class TVOZaTEFDAuttar;
class TVOZaTEFDGoodCard;
class TVOZaTEFDFoxWin;
class TVOZaTEFDPetroCard;
class TVOZaTEFDCrediShop;
class TVOZaTEFDConvCard;
class TVOZaTEFDCliSiTef;
class TVOZaTEFDCliDTEF;
class TVOZaTEFDCappta;
class TVOZaTEFDVeSPague;
class TVOZaTEFDBanese;
class TVOZaTEFDTicketCar;

// The pending responses of one payment form and payment order, with their total.
struct TVOZaTEFDGrupoRespostasPendentes {
    QString IndiceFPG_ECF;
    int OrdemPagamento = 0;
    plat::Decimal Total;
};
using TVOZaTEFDArrayGrupoRespostasPendentes = std::vector<TVOZaTEFDGrupoRespostasPendentes>;

class TVOZaTEFD : public TVOZaComponent {
    Q_OBJECT
public:
    explicit TVOZaTEFD(QObject* AOwner = nullptr);
    ~TVOZaTEFD() override;

    // ---- events (assigned by the host) ---------------------------------------------------------------
    // Every pass of every wait: the file waited for, the seconds left (acknowledgement), elapsed
    // (response) or -1 (wait over); setting Interromper ends the wait.
    std::function<void(const QString& Arquivo, int SegundosTimeOut, bool& Interromper)> OnAguardaResp;
    std::function<void(TVOZaTEFDOperacaoMensagem Operacao, const QString& Mensagem, int& AModalResult)> OnExibeMsg;
    std::function<void(bool Bloqueia, bool& Tratado)> OnBloqueiaMouseTeclado;
    std::function<void(bool& Tratado)> OnRestauraFocoAplicacao;
    std::function<void(bool& Tratado)> OnLimpaTeclado;
    std::function<void(TVOZaTEFDOperacaoECF Operacao, TVOZaTEFDResp* Resp, int& RetornoECF)> OnComandaECF;
    std::function<void(const plat::Decimal& DescAcre, int& RetornoECF)> OnComandaECFSubtotaliza;
    std::function<void(const QString& IndiceECF, const plat::Decimal& Valor, int& RetornoECF)> OnComandaECFPagamento;
    std::function<void(const QString& COO, const QString& IndiceECF, const plat::Decimal& Valor, int& RetornoECF)>
        OnComandaECFAbreVinculado;
    std::function<void(TVOZaTEFDTipoRelatorio TipoRelatorio, int Via, const QStringList& ImagemComprovante,
                       int& RetornoECF)>
        OnComandaECFImprimeVia;
    std::function<void(TVOZaTEFDInfoECF Operacao, QString& RetornoECF)> OnInfoECF;
    std::function<void(TVOZaTEFDReq* Req)> OnAntesFinalizarRequisicao;
    std::function<void(TVOZaTEFDRespostasPendentes* RespostasPendentes)> OnDepoisConfirmarTransacoes;
    std::function<void(TVOZaTEFDResp* RespostaPendente)> OnAntesCancelarTransacao;
    std::function<void(TVOZaTEFDRespostasPendentes* RespostasPendentes)> OnDepoisCancelarTransacoes;
    std::function<void(TVOZaTEFDReqEstado EstadoReq)> OnMudaEstadoReq;
    std::function<void(TVOZaTEFDRespEstado EstadoResp)> OnMudaEstadoResp;
    std::function<void(TVOZaTEFDTipo GP, const QString& ALogLine, bool& Tratado)> OnGravarLog;

    // ---- operations ----------------------------------------------------------------------------------
    // gpNenhum: every enabled client; a given one becomes current, is initialised and enabled.
    void Inicializar(TVOZaTEFDTipo GP = TVOZaTEFDTipo::gpNenhum);
    void DesInicializar(TVOZaTEFDTipo GP = TVOZaTEFDTipo::gpNenhum);
    bool Inicializado(TVOZaTEFDTipo GP = TVOZaTEFDTipo::gpNenhum);
    void AtivarGP(TVOZaTEFDTipo GP = TVOZaTEFDTipo::gpNenhum);
    void ATV(TVOZaTEFDTipo GP = TVOZaTEFDTipo::gpNenhum);
    bool ADM(TVOZaTEFDTipo GP = TVOZaTEFDTipo::gpNenhum);
    bool CRT(const plat::Decimal& Valor, const QString& IndiceFPG_ECF, const QString& DocumentoVinculado = QString(),
             int Moeda = 0);
    bool CHQ(const plat::Decimal& Valor, const QString& IndiceFPG_ECF, const QString& DocumentoVinculado = QString(),
             const QString& CMC7 = QString(), QChar TipoPessoa = QLatin1Char(' '),
             const QString& DocumentoPessoa = QString(), const QDate& DataCheque = QDate(),
             const QString& Banco = QString(), const QString& Agencia = QString(),
             const QString& AgenciaDC = QString(), const QString& Conta = QString(),
             const QString& ContaDC = QString(), const QString& Cheque = QString(),
             const QString& ChequeDC = QString(), const QString& Compensacao = QString());
    bool CNC(const QString& Rede, const QString& NSU, const QDateTime& DataHoraTransacao, const plat::Decimal& Valor);
    void CNF(const QString& Rede, const QString& NSU, const QString& Finalizacao,
             const QString& DocumentoVinculado = QString());
    void NCN(const QString& Rede, const QString& NSU, const QString& Finalizacao,
             const plat::Decimal& Valor = plat::Decimal(), const QString& DocumentoVinculado = QString());
    virtual bool PRE(const plat::Decimal& Valor, const QString& DocumentoVinculado = QString(), int Moeda = 0);
    bool CDP(const QString& EntidadeCliente, QString& Resposta);
    // Every enabled client undoes its pending transactions; then OnDepoisCancelarTransacoes; the
    // pending list is emptied in any case.
    void CancelarTransacoesPendentes();
    // CNF for every pending response not yet confirmed, through its own manager; with
    // ApagarRespostasPendentes their files go and the list is emptied.
    void ConfirmarTransacoesPendentes(bool ApagarRespostasPendentes = true);
    // The pending responses grouped by payment form and order, sorted by order (stable).
    void AgruparRespostasPendentes(TVOZaTEFDArrayGrupoRespostasPendentes& Grupo);
    // The vouchers of the pending responses, in linked receipts or one management report, then the
    // confirmation (or, when they cannot be printed, the receipt cancelled and the cards undone).
    void ImprimirTransacoesPendentes();
    // Subtotal with the card discounts, the card payments, the closing of the receipt.
    void FinalizarCupom(bool DesbloquearMouseTecladoNoTermino = true);

    // The host's fiscal-printer steps; a failure raises EVOZaTEFDECF, success returns the answer.
    int ComandarECF(TVOZaTEFDOperacaoECF Operacao);
    int ECFSubtotaliza(const plat::Decimal& DescAcres);
    int ECFPagamento(const QString& Indice, const plat::Decimal& Valor);
    int ECFAbreVinculado(const QString& COO, const QString& Indice, const plat::Decimal& Valor);
    int ECFImprimeVia(TVOZaTEFDTipoRelatorio TipoRelatorio, int Via, const QStringList& ImagemComprovante);

    // A message to the operator or the customer through OnExibeMsg; the keyboard is unlocked around
    // the questions, and a message kept for a minimum time delays the next one of its kind.
    int DoExibeMsg(TVOZaTEFDOperacaoMensagem Operacao, const QString& Mensagem, bool ManterTempoMinimo = false);
    void AguardarTempoMinimoDeExibicao(const QDateTime& Inicio);

    // The host's answers about the fiscal receipt.
    QString InfoECFAsString(TVOZaTEFDInfoECF Operacao);
    // The answer as an amount ("," or "." as the decimal separator), to the cent; ValorPadrao when
    // unreadable. With ValorPadraoErro an unreadable answer raises instead.
    plat::Decimal InfoECFAsDouble(TVOZaTEFDInfoECF Operacao, const plat::Decimal& ValorPadrao = plat::Decimal(),
                                  bool ValorPadraoErro = false);
    // The state letter, upper-cased; one of C G L N O P R V.
    QChar EstadoECF();

    void BloquearMouseTeclado(bool Bloqueia);
    void LimparTeclado();
    void RestaurarFocoAplicacao();

    // ---- properties ----------------------------------------------------------------------------------
    TVOZaTEFDIdentificacao& Identificacao() { return m_identificacao; }
    const TVOZaTEFDIdentificacao& Identificacao() const { return m_identificacao; }

    bool MultiplosCartoes() const { return m_multiplosCartoes; }
    void SetMultiplosCartoes(bool v);
    int NumeroMaximoCartoes() const { return m_numeroMaximoCartoes; }
    void SetNumeroMaximoCartoes(int v) { m_numeroMaximoCartoes = qMax(0, v); }
    bool AutoAtivarGP() const { return m_autoAtivarGP; }
    void SetAutoAtivarGP(bool v) { m_autoAtivarGP = v; }
    bool ExibirMsgAutenticacao() const { return m_exibirMsgAutenticacao; }
    void SetExibirMsgAutenticacao(bool v) { m_exibirMsgAutenticacao = v; }
    bool AutoEfetuarPagamento() const { return m_autoEfetuarPagamento; }
    void SetAutoEfetuarPagamento(bool v);
    bool AutoFinalizarCupom() const { return m_autoFinalizarCupom; }
    void SetAutoFinalizarCupom(bool v);
    int NumVias() const { return m_numVias; }
    void SetNumVias(int v);
    bool ImprimirViaClienteReduzida() const { return m_imprimirViaClienteReduzida; }
    void SetImprimirViaClienteReduzida(bool v) { m_imprimirViaClienteReduzida = v; }
    int EsperaSTS() const { return m_esperaSTS; }
    void SetEsperaSTS(int v);
    int EsperaSleep() const { return m_esperaSleep; }
    void SetEsperaSleep(int v);
    int EsperaMinimaMensagemFinal() const { return m_esperaMinimaMensagemFinal; }
    void SetEsperaMinimaMensagemFinal(int v) { m_esperaMinimaMensagemFinal = v; }
    // Empty reads as the program folder + "TEF".
    QString PathBackup();
    void SetPathBackup(const QString& v);
    QString ArqLOG() const { return m_arqLOG; }
    void SetArqLOG(const QString& v);
    bool CHQEmGerencial() const { return m_chqEmGerencial; }
    void SetCHQEmGerencial(bool v) { m_chqEmGerencial = v; }
    plat::Decimal TrocoMaximo() const { return m_trocoMaximo; }
    void SetTrocoMaximo(const plat::Decimal& v) { m_trocoMaximo = v; }
    bool SuportaSaque() const { return m_suportaSaque; }
    void SetSuportaSaque(bool v) { m_suportaSaque = v; }
    bool SuportaDesconto() const { return m_suportaDesconto; }
    void SetSuportaDesconto(bool v) { m_suportaDesconto = v; }
    bool SuportaReajusteValor() const { return m_suportaReajusteValor; }
    void SetSuportaReajusteValor(bool v) { m_suportaReajusteValor = v; }
    bool SuportaNSUEstendido() const { return m_suportaNSUEstendido; }
    void SetSuportaNSUEstendido(bool v) { m_suportaNSUEstendido = v; }
    bool ConfirmarAntesDosComprovantes() const { return m_confirmarAntesDosComprovantes; }
    void SetConfirmarAntesDosComprovantes(bool v) { m_confirmarAntesDosComprovantes = v; }

    TVOZaTEFDTipo GPAtual() const { return m_gpAtual; }
    void SetGPAtual(TVOZaTEFDTipo v);
    bool TecladoBloqueado() const { return m_tecladoBloqueado; }
    // The current client; throws EVOZaTEFDErro when the component holds none.
    TVOZaTEFDClass* TEF() const;
    bool AguardandoResposta() const { return m_atual && m_atual->AguardandoResposta(); }
    TVOZaTEFDReq* Req() const { return TEF()->Req(); }
    TVOZaTEFDResp* Resp() const { return TEF()->Resp(); }
    TVOZaTEFDRespostasPendentes* RespostasPendentes() const { return m_respostasPendentes.get(); }
    QString ArqTemp() const;
    QString ArqReq() const;
    QString ArqSTS() const;
    QString ArqResp() const;
    QString GPExeName() const;
    TVOZaTEFDReqEstado EstadoReq() const { return m_estadoReq; }
    void SetEstadoReq(TVOZaTEFDReqEstado v);
    TVOZaTEFDRespEstado EstadoResp() const { return m_estadoResp; }
    void SetEstadoResp(TVOZaTEFDRespEstado v);

    // The clients of the sixteen managers, created with the component.
    TVOZaTEFDDial* TEFDial() const { return m_dial; }
    TVOZaTEFDDisc* TEFDisc() const { return m_disc; }
    TVOZaTEFDHiper* TEFHiper() const { return m_hiper; }
    TVOZaTEFDCliSiTef* TEFCliSiTef() const { return m_cliSiTef; }
    TVOZaTEFDVeSPague* TEFVeSPague() const { return m_veSPague; }
    TVOZaTEFDGpu* TEFGPU() const { return m_gpu; }
    TVOZaTEFDBanese* TEFBanese() const { return m_banese; }
    TVOZaTEFDAuttar* TEFAuttar() const { return m_auttar; }
    TVOZaTEFDGoodCard* TEFGood() const { return m_good; }
    TVOZaTEFDFoxWin* TEFFoxWin() const { return m_foxWin; }
    TVOZaTEFDCliDTEF* TEFCliDTEF() const { return m_cliDTEF; }
    TVOZaTEFDPetroCard* TEFPetrocard() const { return m_petrocard; }
    TVOZaTEFDCrediShop* TEFCrediShop() const { return m_crediShop; }
    TVOZaTEFDTicketCar* TEFTicketCar() const { return m_ticketCar; }
    TVOZaTEFDConvCard* TEFConvCard() const { return m_convCard; }
    TVOZaTEFDCappta* TEFCappta() const { return m_cappta; }

    // The clients, in the order they were created (TVOZaTEFDClassList).
    const TVOZaTEFDClassList& Clientes() const { return m_clientes; }
    TVOZaTEFDClass* Cliente(TVOZaTEFDTipo GP) const;

private:
    friend class TVOZaTEFDClass;
    void RegistrarCliente(TVOZaTEFDClass* c);
    void RemoverCliente(TVOZaTEFDClass* c);
    void GravaLog(const QString& linha);
    void SelecionarGP(TVOZaTEFDTipo GP);
    // The state letter freed of a linked receipt or a report; N, P and V are left to the caller.
    void LiberarECF(QChar& Estado);
    void DestravarSemFalha();
    void FinalizarCupomPassos(bool DesbloquearMouseTecladoNoTermino, bool& feito);
    // One pending response's vouchers (ImprimirTransacoesPendentes); Abrir opens the report or the
    // linked receipt before the first copy.
    void ImprimirResposta(TVOZaTEFDResp* Resp, TVOZaTEFDTipoRelatorio Tipo, const std::function<void()>& Abrir,
                          int& ViasRestantes, QString& Autenticacao);

    TVOZaTEFDIdentificacao m_identificacao;
    bool m_multiplosCartoes = false;
    int m_numeroMaximoCartoes = 0;
    bool m_autoAtivarGP = true;
    bool m_exibirMsgAutenticacao = true;
    bool m_autoEfetuarPagamento = false;
    bool m_autoFinalizarCupom = true;
    int m_numVias = 2;
    bool m_imprimirViaClienteReduzida = false;
    int m_esperaSTS = 7;
    int m_esperaSleep = 250;
    int m_esperaMinimaMensagemFinal = 5;
    QString m_pathBackup;
    QString m_arqLOG;
    bool m_chqEmGerencial = false;
    plat::Decimal m_trocoMaximo;
    bool m_suportaSaque = true, m_suportaDesconto = true, m_suportaReajusteValor = false,
         m_suportaNSUEstendido = false;
    bool m_confirmarAntesDosComprovantes = false;

    TVOZaTEFDTipo m_gpAtual = TVOZaTEFDTipo::gpTefDial;
    TVOZaTEFDClassList m_clientes;
    TVOZaTEFDClass* m_atual = nullptr;
    bool m_tecladoBloqueado = false;
    QDateTime m_tempoMsgOperador, m_tempoMsgCliente;
    TVOZaTEFDReqEstado m_estadoReq = TVOZaTEFDReqEstado::reqNenhum;
    TVOZaTEFDRespEstado m_estadoResp = TVOZaTEFDRespEstado::respNenhum;
    std::unique_ptr<TVOZaTEFDRespostasPendentes> m_respostasPendentes;
    bool m_destruindo = false;
    TVOZaTEFDDial* m_dial = nullptr;
    TVOZaTEFDDisc* m_disc = nullptr;
    TVOZaTEFDHiper* m_hiper = nullptr;
    TVOZaTEFDCliSiTef* m_cliSiTef = nullptr;
    TVOZaTEFDVeSPague* m_veSPague = nullptr;
    TVOZaTEFDGpu* m_gpu = nullptr;
    TVOZaTEFDBanese* m_banese = nullptr;
    TVOZaTEFDAuttar* m_auttar = nullptr;
    TVOZaTEFDGoodCard* m_good = nullptr;
    TVOZaTEFDFoxWin* m_foxWin = nullptr;
    TVOZaTEFDCliDTEF* m_cliDTEF = nullptr;
    TVOZaTEFDPetroCard* m_petrocard = nullptr;
    TVOZaTEFDCrediShop* m_crediShop = nullptr;
    TVOZaTEFDTicketCar* m_ticketCar = nullptr;
    TVOZaTEFDConvCard* m_convCard = nullptr;
    TVOZaTEFDCappta* m_cappta = nullptr;
};
