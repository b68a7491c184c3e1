#pragma once
// The fiscal-printer driver: the contract every printer model fills, and the machinery they share.
//
// The base class is itself the driver of "no model": every printer operation it does not implement
// raises EVOZaECFCMDInvalido "Procedure: <name> \r\n não implementada para a Impressora: <model>",
// so a component without a model prints nothing. A driver derives from it, sets its model name and
// its line settings in its constructor, and overrides EnviaComando_ECF (frame, TransmitirComando,
// LerResposta, check), VerificaFimLeitura (is the reply complete?) and, for a printer that answers
// before it has finished printing, VerificaFimImpressao, then the operations its printer knows.
//
// One command (EnviaComando): open the port when needed, log the label, refuse when inactive or
// busy, wait until the printer is on line, let the driver frame and send, read until the driver
// says the reply is complete (the deadline is TimeOut seconds after the last byte received, never
// a fixed time after the command), ask whether to retry when the printer stays silent, log the
// reply, close the port again when asked. While it waits the base processes the application's
// events, so a command started meanwhile is refused with EVOZaECFOcupado, never sent.
//
// Every moment and pause goes through the program's clock (plat::Agora, plat::Esperar); the 100 ms
// slices in which the reading waits for bytes block on the line itself.
//
// The driver borrows the port object of its owner, the fiscal-printer component (IVOZaECFDono);
// it owns its tables, the Z data, the consumer, the footer information and the reply fields.
// Money, quantities and rates are exact decimals. Light on purpose: no widget, port or socket
// header here.
#include "VOZaECFTipos.h"

#include <Decimal.h>

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QObject;
class TVOZaDevice;
class TVOZaInformacoes;
struct TVOZaECFConfigBarras;
class IVOZaECFDono;
class IVOZaECFJanelaMsg;
class TVOZaECFAliquota;
class TVOZaECFAliquotas;
class TVOZaECFTotalizadorNaoTributado;
class TVOZaECFTotalizadoresNaoTributados;
class TVOZaECFFormaPagamento;
class TVOZaECFFormasPagamento;
class TVOZaECFRelatorioGerencial;
class TVOZaECFRelatoriosGerenciais;
class TVOZaECFComprovanteNaoFiscal;
class TVOZaECFComprovantesNaoFiscais;
class TVOZaECFUnidadeMedida;
class TVOZaECFUnidadesMedida;
class TVOZaECFConsumidor;
class TVOZaECFDadosRZ;
class TVOZaECFRodape;

class TVOZaECFClass;

// An empty text says the waiting is over.
using TVOZaECFMsgAguarde = std::function<void(const QString& Mensagem)>;
using TVOZaECFNotificacao = std::function<void(TVOZaECFClass* Sender)>;
// Result in and out: true = try again.
using TVOZaECFMsgRetentar = std::function<void(const QString& Mensagem, const QString& Situacao, bool& Result)>;
using TVOZaECFOnChequeEstado = std::function<void(TVOZaECFCHQEstado EstadoAtual, bool& Continuar)>;
// Tratado true: the handler has dealt with the line, the file is not written.
using TVOZaGravarLog = std::function<void(const QString& ALogLine, bool& Tratado)>;

class TVOZaECFClass {
public:
    // AOwner must be the fiscal-printer component (an IVOZaECFDono): the driver takes its port object
    // and resets the line settings to the defaults. Any other owner raises EVOZaECFErro "Essa Classe
    // deve ser instanciada por TVOZaECF".
    explicit TVOZaECFClass(QObject* AOwner);
    TVOZaECFClass(const TVOZaECFClass&) = delete;
    TVOZaECFClass& operator=(const TVOZaECFClass&) = delete;
    virtual ~TVOZaECFClass();

    // --- settings ----------------------------------------------------------------------------------

    bool Retentar() const { return fsRetentar; }
    void SetRetentar(bool v) { fsRetentar = v; }
    bool ControlePorta() const { return fsControlePorta; }
    void SetControlePorta(bool v) { fsControlePorta = v; }
    bool BloqueiaMouseTeclado() const { return fsBloqueiaMouseTeclado; }
    void SetBloqueiaMouseTeclado(bool v) { fsBloqueiaMouseTeclado = v; }
    bool ExibeMensagem() const { return fsExibeMensagem; }
    void SetExibeMensagem(bool v) { fsExibeMensagem = v; }
    int TempoInicioMsg() const { return fsTempoInicioMsg; }
    void SetTempoInicioMsg(int v) { fsTempoInicioMsg = v; }
    int IntervaloAposComando() const { return fsIntervaloAposComando; }
    void SetIntervaloAposComando(int v) { fsIntervaloAposComando = v; }
    QString MsgAguarde() const { return fsMsgAguarde; }
    void SetMsgAguarde(const QString& v) { fsMsgAguarde = v; }
    QString MsgTrabalhando() const { return fsMsgTrabalhando; }
    void SetMsgTrabalhando(const QString& v) { fsMsgTrabalhando = v; }
    QString MsgRelatorio() const { return fsMsgRelatorio; }
    void SetMsgRelatorio(const QString& v) { fsMsgRelatorio = v; }
    int PausaRelatorio() const { return fsPausaRelatorio; }
    void SetPausaRelatorio(int v) { fsPausaRelatorio = v; }
    int LinhasEntreCupons() const { return fsLinhasEntreCupons; }
    void SetLinhasEntreCupons(int v) { fsLinhasEntreCupons = v; }
    int MaxLinhasBuffer() const { return fsMaxLinhasBuffer; }
    void SetMaxLinhasBuffer(int v) { fsMaxLinhasBuffer = v; }
    QString MsgPausaRelatorio() const { return fsMsgPausaRelatorio; }
    void SetMsgPausaRelatorio(const QString& v) { fsMsgPausaRelatorio = v; }
    // Seconds between two paper-low warnings; negative: never warn.
    int MsgPoucoPapel() const { return fsMsgPoucoPapel; }
    void SetMsgPoucoPapel(int v) { fsMsgPoucoPapel = v; }
    bool DescricaoGrande() const { return fsDescricaoGrande; }
    void SetDescricaoGrande(bool v) { fsDescricaoGrande = v; }
    QString Operador() const { return fsOperador; }
    void SetOperador(const QString& v) { fsOperador = v; }
    quint16 PaginaDeCodigo() const { return fpPaginaDeCodigo; }
    void SetPaginaDeCodigo(quint16 v) { fpPaginaDeCodigo = v; }
    bool ArredondaPorQtd() const { return fpArredondaPorQtd; }
    void SetArredondaPorQtd(bool v) { fpArredondaPorQtd = v; }
    bool ArredondaItemMFD() const { return fpArredondaItemMFD; }
    void SetArredondaItemMFD(bool v) { fpArredondaItemMFD = v; }
    // Lasts for one command: EnviaComando clears it at the end of every command.
    bool IgnorarErroSemPapel() const { return fpIgnorarErroSemPapel; }
    void SetIgnorarErroSemPapel(bool v) { fpIgnorarErroSemPapel = v; }
    bool IgnorarTagsFormatacao() const { return fpIgnorarTagsFormatacao; }
    void SetIgnorarTagsFormatacao(bool v) { fpIgnorarTagsFormatacao = v; }
    bool ModoPreVenda() const { return fpModoPreVenda; }
    void SetModoPreVenda(bool v) { fpModoPreVenda = v; }
    // The log file; empty: no file. Created with mode 0600 (it holds customers' data).
    QString ArqLOG() const { return fpArqLOG; }
    void SetArqLOG(const QString& v) { fpArqLOG = v; }
    // Readable label of the next command for the log; cleared after every command. Labels carry no
    // keys or passwords.
    QByteArray ComandoLOG() const { return fpComandoLOG; }
    void SetComandoLOG(const QByteArray& v) { fpComandoLOG = v; }
    // Set by a driver before a command after which the printer keeps printing.
    bool AguardaImpressao() const { return fsAguardaImpressao; }
    void SetAguardaImpressao(bool v) { fsAguardaImpressao = v; }
    bool FormMsgControla() const { return fsFormMsgControla; }
    void SetFormMsgControla(bool v) { fsFormMsgControla = v; }
    QByteArray ComandoEnviado() const { return fpComandoEnviado; }
    void SetComandoEnviado(const QByteArray& v) { fpComandoEnviado = v; }
    QByteArray RespostaComando() const { return fpRespostaComando; }
    void SetRespostaComando(const QByteArray& v) { fpRespostaComando = v; }
    TVOZaInformacoes* RespostasComando() const { return fpRespostasComando.get(); }
    TVOZaECFRodape* InfoRodapeCupom() const { return fpInfoRodapeCupom.get(); }

    // Seconds: the port object's time-out (0 without one); setting it sets the port object's.
    int TimeOut() const;
    void SetTimeOut(int AValue);
    // A change stores the value, then fires OnAguardandoRespostaChange.
    bool AguardandoResposta() const { return fsAguardandoResposta; }
    void SetAguardandoResposta(bool AValue);
    int DecimaisPreco() const { return fpDecimaisPreco; }
    int DecimaisQtd() const { return fpDecimaisQtd; }
    // Trimmed, with a final "\" when not empty.
    QString PathDLL() const;
    void SetPathDLL(const QString& v) { fsPathDLL = v; }
    // The two keys some exports of a maker's library ask for (the Bematech library's), supplied at
    // installation and passed to the library unchanged. A driver whose library takes none ignores
    // them; none logs or shows them.
    virtual void SetChavesBiblioteca(const QString& Chave1, const QString& Chave2);

    // --- read-only state ---------------------------------------------------------------------------

    QObject* Owner() const { return fpOwner; }
    TVOZaDevice* Device() const { return fpDevice; }
    bool Ativo() const { return fpAtivo; }
    void SetAtivo(bool AValue);
    TVOZaFormMsgEstado FormMsgEstado() const { return fsFormMsgEstado; }
    int Colunas() const { return fpColunas; }
    QString RFDID() const { return fpRFDID; }
    bool Termica() const { return fpTermica; }
    bool MFD() const { return fpMFD; }
    bool IdentificaConsumidorRodape() const { return fpIdentificaConsumidorRodape; }
    TVOZaECFConsumidor* Consumidor() const { return fpConsumidor.get(); }
    TVOZaECFDadosRZ* DadosReducaoZClass() const { return fpDadosReducaoZClass.get(); }
    int NumMaxLinhasRodape() const { return fpNumMaxLinhasRodape; }
    // The owner's bar-code settings.
    TVOZaECFConfigBarras* ConfigBarras() const;

    // The tables; an absent one is first loaded through the owning component.
    TVOZaECFAliquotas* Aliquotas();
    TVOZaECFTotalizadoresNaoTributados* TotalizadoresNaoTributados();
    TVOZaECFFormasPagamento* FormasPagamento();
    TVOZaECFRelatoriosGerenciais* RelatoriosGerenciais();
    TVOZaECFComprovantesNaoFiscais* ComprovantesNaoFiscais();
    TVOZaECFUnidadesMedida* UnidadesMedida();

    QString ModeloStr() const { return GetModeloStr(); }
    TVOZaECFEstado Estado() { return GetEstado(); }

    // --- events ------------------------------------------------------------------------------------

    TVOZaECFMsgAguarde OnMsgAguarde;
    TVOZaECFNotificacao OnAguardandoRespostaChange;
    TVOZaECFNotificacao OnMsgPoucoPapel;
    TVOZaECFNotificacao OnErrorSemPapel;
    TVOZaECFMsgRetentar OnMsgRetentar;
    TVOZaECFOnChequeEstado OnChequeEstado;
    TVOZaGravarLog OnGravarLog;

    // --- the command exchange ----------------------------------------------------------------------

    // One command; the driver's reply. The second form raises the time-out to at least lTimeOut
    // seconds, the third also the delay of the waiting message, for this command only; both are
    // put back afterwards, also when the command fails.
    QByteArray EnviaComando(const QByteArray& cmd);
    QByteArray EnviaComando(const QByteArray& cmd, int lTimeOut);
    QByteArray EnviaComando(const QByteArray& cmd, int lTimeOut, int lTempoInicioMsg);
    // One log entry "-- dd/mm hh:nn:ss:zzz <text>" CR LF; Traduz spells control bytes as "[STX]" …
    void GravaLog(const QByteArray& AString, bool Traduz = false);
    // Runs AProcedure under the waiting window (TeclaParaFechar: the key that aborts, 0 = none).
    // A second one while a window is up raises "Erro. Chamada recurssiva de FormMsgDoProcedure"; an
    // exception inside the procedure comes out as EVOZaECFErro with its message.
    bool FormMsgDoProcedure(const std::function<void()>& AProcedure, quint16 TeclaParaFechar);
    // Hands the text to OnMsgAguarde and shows it on the window when there is one.
    void FormMsgPinta(const QString& Texto);

    // Managerial report Indice, or a linked receipt, with Relatorio printed Vias times: the paper
    // fed and cut between copies and a pause of PausaRelatorio seconds to tear each one off (Enter
    // on the window ends it). No retry questions while the copies print; Retentar is put back.
    void RelatorioGerencial(const QStringList& Relatorio, int Vias, int Indice);
    void CupomVinculado(const QString& COO, const QString& CodFormaPagto, const QString& CodComprovanteNaoFiscal,
                        const plat::Decimal& Valor, const QStringList& Relatorio, int Vias);

    // --- the contract, in its order ----------------------------------------------------------------

    virtual QString GetModeloStr() const;
    virtual QDateTime GetDataHora();
    virtual QString GetNumCupom();
    virtual QString GetNumECF();
    virtual QString GetNumLoja();
    virtual QString GetNumSerie();
    virtual QString GetNumSerieMFD();
    virtual QString GetNumVersao();
    virtual plat::Decimal GetSubtotal();
    virtual plat::Decimal GetTotalPago();
    virtual QString GetNumReducoesZRestantes();
    virtual QString GetCNPJ();
    virtual QString GetIE();
    virtual QString GetIM();
    virtual QByteArray GetCliche();
    virtual QString GetUsuarioAtual();
    virtual QDateTime GetDataHoraSB();
    virtual QString GetSubModeloECF();
    virtual QString GetPAF();
    virtual QDateTime GetDataMovimento();
    virtual QDateTime GetDataHoraUltimaReducaoZ();
    virtual plat::Decimal GetGrandeTotal();
    virtual QString GetNumCRO();
    virtual QString GetNumCCF();
    virtual QString GetNumGNF();
    virtual QString GetNumGRG();
    virtual QString GetNumCDC();
    virtual QString GetNumCFC();
    virtual QString GetNumGNFC();
    virtual QString GetNumCRZ();
    virtual QString GetNumCFD();
    virtual QString GetNumNCN();
    virtual QString GetNumCCDC();
    virtual plat::Decimal GetVendaBruta();
    virtual plat::Decimal GetTotalTroco();
    virtual plat::Decimal GetTotalAcrescimos();
    virtual plat::Decimal GetTotalCancelamentos();
    virtual plat::Decimal GetTotalCancelamentosEmAberto();
    virtual plat::Decimal GetTotalDescontos();
    virtual plat::Decimal GetTotalSubstituicaoTributaria();
    virtual plat::Decimal GetTotalNaoTributado();
    virtual plat::Decimal GetTotalIsencao();
    virtual plat::Decimal GetTotalNaoFiscal();
    virtual plat::Decimal GetTotalAcrescimosISSQN();
    virtual plat::Decimal GetTotalCancelamentosISSQN();
    virtual plat::Decimal GetTotalCancelamentosEmAbertoISSQN();
    virtual plat::Decimal GetTotalDescontosISSQN();
    virtual plat::Decimal GetTotalIsencaoISSQN();
    virtual plat::Decimal GetTotalNaoTributadoISSQN();
    virtual plat::Decimal GetTotalSubstituicaoTributariaISSQN();
    virtual plat::Decimal GetTotalAcrescimosOPNF();
    virtual plat::Decimal GetTotalCancelamentosOPNF();
    virtual plat::Decimal GetTotalDescontosOPNF();
    virtual QString GetNumCOOInicial();
    virtual int GetNumUltItem();
    virtual QString GetDadosUltimaReducaoZ();
    virtual QString GetDadosReducaoZ();
    virtual TVOZaECFEstado GetEstado();
    virtual bool GetGavetaAberta();
    virtual bool GetPoucoPapel();
    virtual bool GetHorarioVerao();
    virtual bool GetArredonda();
    virtual bool GetChequePronto();
    virtual bool GetParamDescontoISSQN();
    virtual TVOZaECFTipoDocumento GetTipoUltimoDocumento();
    virtual void SetDecimaisPreco(int Value);
    virtual void SetDecimaisQtd(int Value);
    virtual QByteArray EnviaComando_ECF(const QByteArray& cmd);
    virtual void LerResposta();
    virtual bool TransmitirComando(const QByteArray& cmd);
    virtual bool VerificaFimLeitura(QByteArray& Retorno, QDateTime& TempoLimite);
    virtual bool VerificaFimImpressao(QDateTime& TempoLimite);
    virtual void VerEmLinha(int lTimeOut);
    virtual void ImprimeViasRelatorioGerencial(const QStringList& Relatorio, int Vias, int Indice);
    virtual void ImprimeViasCupomVinculado(const QStringList& Relatorio, int Vias);
    virtual void Ativar();
    virtual void Desativar();
    virtual void CarregaAliquotas();
    virtual void LerTotaisAliquota();
    virtual TVOZaECFAliquota* AchaICMSAliquota(const plat::Decimal& Aliquota, QChar Tipo);
    virtual TVOZaECFAliquota* AchaICMSAliquota(QString& AliquotaICMS);
    virtual TVOZaECFAliquota* AchaICMSIndice(const QString& Indice);
    virtual void ProgramaAliquota(const plat::Decimal& Aliquota, QChar Tipo, const QString& Posicao);
    virtual void CarregaTotalizadoresNaoTributados();
    virtual void LerTotaisTotalizadoresNaoTributados();
    virtual TVOZaECFTotalizadorNaoTributado* AchaTotalizadorNaoTributadoIndice(const QString& Indice);
    // The totals of the totalizers "<Indice>1", "<Indice>2" …, to the cent: "F" adds F1 and F2, not FS1.
    plat::Decimal SomaTotalizadorNaoTributadoIndice(const QString& Indice);
    virtual void CarregaFormasPagamento();
    virtual void LerTotaisFormaPagamento();
    virtual TVOZaECFFormaPagamento* AchaFPGDescricao(const QString& Descricao, bool BuscaExata, bool IgnorarCase,
                                                     bool IgnorarAcentos);
    virtual TVOZaECFFormaPagamento* AchaFPGIndice(const QString& Indice);
    virtual void ProgramaFormaPagamento(QString& Descricao, bool PermiteVinculado, const QString& Posicao);
    virtual void CarregaRelatoriosGerenciais();
    virtual void LerTotaisRelatoriosGerenciais();
    virtual TVOZaECFRelatorioGerencial* AchaRGDescricao(const QString& Descricao, bool BuscaExata, bool IgnorarCase);
    virtual TVOZaECFRelatorioGerencial* AchaRGIndice(const QString& Indice);
    virtual void ProgramaRelatorioGerencial(QString& Descricao, const QString& Posicao);
    virtual void CarregaComprovantesNaoFiscais();
    virtual void LerTotaisComprovanteNaoFiscal();
    virtual TVOZaECFComprovanteNaoFiscal* AchaCNFDescricao(const QString& Descricao, bool BuscaExata, bool IgnorarCase);
    virtual TVOZaECFComprovanteNaoFiscal* AchaCNFIndice(const QString& Indice);
    virtual TVOZaECFComprovanteNaoFiscal* AchaCNFFormaPagamento(const QString& CodFPG);
    virtual void ProgramaComprovanteNaoFiscal(QString& Descricao, const QString& Tipo, const QString& Posicao);
    virtual void CarregaUnidadesMedida();
    virtual TVOZaECFUnidadeMedida* AchaUMDDescricao(const QString& Descricao);
    virtual TVOZaECFUnidadeMedida* AchaUMDIndice(const QString& Indice);
    virtual void ProgramaUnidadeMedida(QString& Descricao);
    virtual bool EmLinha(int lTimeOut);
    virtual void AbreCupom();
    virtual void AbreBilhetePassagem(const QString& Origem, const QString& Destino, const QString& Linha,
                                     const QString& Agencia, const QDateTime& DataHora, const QString& Poltrona,
                                     const QString& Plataforma, TVOZaECFTipoBilhete Tipo, const QString& UFDestino,
                                     const QString& PassageiroRG, const QString& PassageiroNome,
                                     const QString& PassageiroEnd);
    virtual void LegendaInmetroProximoItem();
    virtual void VendeItem(const QString& Codigo, const QString& Descricao, const QString& AliquotaECF,
                           const plat::Decimal& Qtd, const plat::Decimal& ValorUnitario,
                           const plat::Decimal& ValorDescontoAcrescimo, const QString& Unidade,
                           const QString& TipoDescontoAcrescimo, const QString& DescontoAcrescimo,
                           int CodDepartamento);
    // The 56 arguments of an item with its tax details.
    struct TVOZaECFItemEx {
        QString Codigo, Descricao, AliquotaICMS;
        plat::Decimal Qtd, ValorUnitario, ValorDescontoAcrescimo;
        QString Unidade, TipoDescontoAcrescimo, DescontoAcrescimo;
        int CodDepartamento = 0;
        QString EAN13;
        int CasasDecimaisQtde = 0, CasasDecimaisValor = 0;
        QChar ArredondaTrunca;
        QString NCM, CFOP, InformacaoAdicional;
        plat::Decimal TotalDosTributos;
        int OrigemProduto = 0;
        QString CST_ICMS;
        int ModalidadeBCICMS = 0;
        plat::Decimal PercentualReducaoBCICMS;
        QString CSOSN;
        plat::Decimal ValorBaseCalculoSN, ValorICMSRetidoSN, AliquotaCalculoCreditoSN, ValorCreditoICMSSN;
        QString ItemListaServico, CodigoISS, NaturezaOperacaoISS;
        int IndicadorIncentivoFiscalISS = 0;
        QString CodigoIBGE;
        int ModalidadeBCICMSST = 0;
        plat::Decimal PercentualMargemICMSST, PercentualReducaoBCICMSST, ValorReducaoBCICMSST, AliquotaICMSST,
            ValorICMSST, ValorICMSDesonerado;
        int MotivoDesoneracaoICMS = 0;
        QString CST_PIS;
        plat::Decimal BaseCalculoPIS, AliquotaPIS, ValorPIS, QuantidadeVendidaPIS, ValorAliquotaPIS;
        QString CST_COFINS;
        plat::Decimal BaseCalculoCOFINS, AliquotaCOFINS, ValorCOFINS, QuantidadeVendidaCOFINS, ValorAliquotaCOFINS;
        QString CEST;
    };
    virtual void VendeItemEx(const TVOZaECFItemEx& Item);
    virtual void DescontoAcrescimoItemAnterior(const plat::Decimal& ValorDescontoAcrescimo,
                                               const QString& DescontoAcrescimo, const QString& TipoDescontoAcrescimo,
                                               int NumItem);
    virtual void SubtotalizaCupom(const plat::Decimal& DescontoAcrescimo, const QByteArray& MensagemRodape);
    virtual void CancelaDescontoAcrescimoSubTotal(QChar TipoAcrescimoDesconto);
    virtual void EfetuaPagamento(const QString& CodFormaPagto, const plat::Decimal& Valor,
                                 const QByteArray& Observacao, bool ImprimeVinculado, int CodMeioPagamento);
    virtual void EstornaPagamento(const QString& CodFormaPagtoEstornar, const QString& CodFormaPagtoEfetivar,
                                  const plat::Decimal& Valor, const QByteArray& Observacao);
    virtual void FechaCupom(const QByteArray& Observacao, int IndiceBMP);
    virtual void CancelaCupom(int NumCOOCancelar);
    virtual void CancelaItemVendido(int NumItem);
    virtual void CancelaItemVendidoParcial(int NumItem, const plat::Decimal& Quantidade);
    virtual void CancelaDescontoAcrescimoItem(int NumItem, const QString& TipoAcrescimoDesconto);
    virtual void NaoFiscalCompleto(const QString& CodCNF, const plat::Decimal& Valor, const QString& CodFormaPagto,
                                   const QByteArray& Obs, int IndiceBMP);
    virtual void AbreNaoFiscal(const QString& CPF_CNPJ, const QString& Nome, const QString& Endereco);
    virtual void RegistraItemNaoFiscal(const QString& CodCNF, const plat::Decimal& Valor, const QByteArray& Obs);
    virtual void SubtotalizaNaoFiscal(const plat::Decimal& DescontoAcrescimo, const QByteArray& MensagemRodape);
    virtual void EfetuaPagamentoNaoFiscal(const QString& CodFormaPagto, const plat::Decimal& Valor,
                                          const QByteArray& Observacao, bool ImprimeVinculado);
    virtual void FechaNaoFiscal(const QByteArray& Observacao, int IndiceBMP);
    virtual void CancelaNaoFiscal();
    virtual void CancelaItemNaoFiscal(int AItem);
    virtual void Sangria(const plat::Decimal& Valor, const QByteArray& Obs, const QString& DescricaoCNF,
                         const QString& DescricaoFPG, int IndiceBMP);
    virtual void Suprimento(const plat::Decimal& Valor, const QByteArray& Obs, const QString& DescricaoCNF,
                            const QString& DescricaoFPG, int IndiceBMP);
    virtual int EstornaCCD(bool Todos);
    virtual void AbreGaveta();
    virtual void LeituraX();
    virtual void LeituraXSerial(QStringList& Linhas);
    virtual void ReducaoZ(const QDateTime& DataHora);
    virtual void AbreRelatorioGerencial(int Indice);
    virtual void LinhaRelatorioGerencial(const QByteArray& Linha, int IndiceBMP);
    virtual void AbreCupomVinculado(const QString& COO, const QString& CodFormaPagto,
                                    const QString& CodComprovanteNaoFiscal, const plat::Decimal& Valor);
    virtual void LinhaCupomVinculado(const QByteArray& Linha);
    virtual void SegundaViaVinculado();
    virtual void ReimpressaoVinculado();
    virtual void FechaRelatorio();
    virtual void PulaLinhas(int NumLinhas);
    virtual void CortaPapel(bool CorteParcial);
    virtual void ImprimeCheque(const QString& Banco, const plat::Decimal& Valor, const QString& Favorecido,
                               const QString& Cidade, const QDateTime& Data, const QString& Observacao);
    virtual void CancelaImpressaoCheque();
    virtual QByteArray LeituraCMC7();
    virtual void MudaHorarioVerao();
    virtual void MudaHorarioVerao(bool EHorarioVerao);
    virtual void MudaArredondamento(bool Arredondar);
    virtual void PreparaTEF();
    virtual void CorrigeEstadoErro(bool Reducao);
    virtual void ImpactoAgulhas(int NivelForca);
    virtual void LeituraMemoriaFiscal(const QDateTime& DataInicial, const QDateTime& DataFinal, bool Simplificada);
    virtual void LeituraMemoriaFiscal(int ReducaoInicial, int ReducaoFinal, bool Simplificada);
    virtual void LeituraMemoriaFiscalSerial(const QDateTime& DataInicial, const QDateTime& DataFinal,
                                            QStringList& Linhas, bool Simplificada);
    virtual void LeituraMemoriaFiscalSerial(int ReducaoInicial, int ReducaoFinal, QStringList& Linhas,
                                            bool Simplificada);
    virtual void LeituraMFDSerial(const QDateTime& DataInicial, const QDateTime& DataFinal, QStringList& Linhas,
                                  TVOZaECFTipoDocumentoSet Documentos);
    virtual void LeituraMFDSerial(int COOInicial, int COOFinal, QStringList& Linhas,
                                  TVOZaECFTipoDocumentoSet Documentos);
    virtual void EspelhoMFD_DLL(const QDateTime& DataInicial, const QDateTime& DataFinal, const QByteArray& NomeArquivo,
                                TVOZaECFTipoDocumentoSet Documentos);
    virtual void EspelhoMFD_DLL(int COOInicial, int COOFinal, const QByteArray& NomeArquivo,
                                TVOZaECFTipoDocumentoSet Documentos);
    virtual void ArquivoMFD_DLL(const QDateTime& DataInicial, const QDateTime& DataFinal, const QByteArray& NomeArquivo,
                                TVOZaECFTipoDocumentoSet Documentos, TVOZaECFFinalizaArqMFD Finalidade);
    virtual void ArquivoMFD_DLL(int ContInicial, int ContFinal, const QByteArray& NomeArquivo,
                                TVOZaECFTipoDocumentoSet Documentos, TVOZaECFFinalizaArqMFD Finalidade,
                                TVOZaECFTipoContador TipoContador);
    virtual void ArquivoMF_Binario_DLL(const QByteArray& NomeArquivo);
    virtual void ArquivoMFD_Binario_DLL(TVOZaECFTipoDownloadMFD Tipo, const QByteArray& NomeArquivo,
                                        const QByteArray& StrInicial, const QByteArray& StrFinal);
    virtual void PafMF_GerarCAT52(const QDateTime& DataInicial, const QDateTime& DataFinal, const QString& DirArquivos,
                                  const QString& NumeroSerie);
    virtual void IdentificaOperador(const QString& Nome);
    virtual void IdentificaPAF(const QString& NomeVersao, const QString& MD5);
    virtual QByteArray RetornaInfoECF(const QString& Registrador);
    virtual bool TestaPodeAbrirCupom();
    virtual bool DecodificaTexto(QChar Operacao, const QString& Texto, QString& Resposta);
    virtual void ProgramarBitmapPromocional(int AIndice, const QByteArray& APathArquivo, TVOZaAlinhamento AAlinhamento);
    virtual QByteArray TraduzirTag(const QByteArray& ATag);
    virtual QByteArray TraduzirTagBloco(const QByteArray& ATag, const QByteArray& Conteudo);
    virtual bool PossuiTagCodBarra(const QString& ATexto);
    virtual QByteArray CodificarPaginaDeCodigoECF(const QString& ATexto);
    virtual QString DecodificarPaginaDeCodigoECF(const QByteArray& ATexto);

protected:
    // A reply field the driver cannot read: "Erro retornado pela Impressora: " + the model, a blank
    // line and "Resposta inválida: " + the field as it came.
    [[noreturn]] void ErroRespostaInvalida(const QByteArray& Campo) const;

    // --- for the drivers ---------------------------------------------------------------------------

    // A whole non-fiscal receipt through the component, so its events and its journal copy see every
    // step; a receipt half made is cancelled, and the first error is the one that tells.
    // PagamentoOpcional: the printer closes the receipt even when it refused the subtotal or the
    // payment. Fecha closes the receipt.
    void NaoFiscalCompletoPeloDono(const QString& CodCNF, const plat::Decimal& Valor, const QString& CodFormaPagto,
                                   bool PagamentoOpcional, const std::function<void()>& Fecha);
    // Opens the port object when it is closed (logged "   Ativando a porta: …").
    void AtivarPorta();
    // Closes it (logged "   Desativando a porta: …").
    void DesativarPorta();
    // The reading loop behind LerResposta.
    void AguardarResposta();
    // The retry question, or OnMsgRetentar's answer; true = try again.
    bool PerguntaRetentar(const QString& Mensagem, const QString& Situacao);
    // Raises the error as it is (the program sets no handler that would take it instead).
    template <class E>
    [[noreturn]] void DisparaMsgErro(const E& e)
    {
        throw e;
    }
    // "Procedure: <name> \r\n não implementada para a Impressora: <model>", raised at once.
    [[noreturn]] void ErroNaoImplementado(const QString& NomeProcedure);
    // The paper-low warning, at most once every MsgPoucoPapel seconds.
    void AvisaPoucoPapel(const QString& Mensagem = QString());
    // Out of paper: OnErrorSemPapel, else EVOZaECFSemPapel "FIM DE PAPEL"; nothing under
    // IgnorarErroSemPapel.
    void TrataErroSemPapel();
    void DisparaChequeEstado(TVOZaECFCHQEstado EstadoAtual, bool& Continuar);
    // No system-wide input lock here: keeps the flag and, with LimparTeclado, drops the keys the
    // application has waiting.
    void BloquearEntrada(bool Bloqueia, bool LimparTeclado);
    // The modem outputs of a serial line (a printer's handshake around a send): a line without modem
    // control (a pseudo-terminal, some adapters) is logged and ignored. Nothing on other ports.
    void SetDTR(bool Ligada);
    void SetRTS(bool Ligada);
    // The serial line's own operations as the printers' protocols use them, over the port object;
    // nothing (or nothing read) without one. A read never raises for want of bytes: it gives what
    // came in time, fewer than asked or none.
    void SerialPurge();
    void SerialSendByte(quint8 AByte);
    int SerialWaitingData();
    QByteArray SerialRecvBufferStr(int Length, int TimeoutMs);
    bool SerialRecvByte(int TimeoutMs, quint8& AByte);
    QByteArray SerialRecvPacket(int TimeoutMs);
    // How long one write may block the line, in milliseconds (the reply's TimeOut stays).
    void SetDeadlockTimeout(int Milissegundos);
    // For printers that print one line per command: the text in lines of Colunas characters (cut at
    // the column, not wrapped), each sent padded with blanks after PrefixoCMD; an empty text is one
    // blank line.
    void ImprimeTextoEmLinhas(const QByteArray& Texto, const QByteArray& PrefixoCMD);
    // The pause after copy Via, counting down on the waiting window; Enter ends it.
    void PausaEntreVias(int Via);
    // Clears the Z data and fills its head through the component (date, serial numbers, ECF and
    // store numbers), a failing reading leaving only its field unset. A driver's own
    // GetDadosReducaoZ starts here, fills the rest, then CalculaValoresVirtuais and
    // MontaDadosReducaoZ.
    void PreencheCabecalhoDadosRZ();

    // --- fields (the drivers read and set them) ----------------------------------------------------

    bool fsRetentar = true;
    bool fsControlePorta = false;
    bool fsBloqueiaMouseTeclado = true;
    bool fsExibeMensagem = true;
    int fsTempoInicioMsg = 3;
    int fsIntervaloAposComando = 100;  // milliseconds; each driver pauses it after a command
    QString fsMsgAguarde;
    QString fsMsgTrabalhando;
    QString fsMsgRelatorio;
    int fsPausaRelatorio = 5;
    int fsLinhasEntreCupons = 7;
    int fsMaxLinhasBuffer = 0;
    QString fsMsgPausaRelatorio;
    int fsMsgPoucoPapel = 30;
    bool fsDescricaoGrande = false;
    bool fsAguardandoResposta = false;
    QString fsOperador;
    int fsBytesRec = 0;
    bool fsAguardaImpressao = false;
    quint16 fsFormMsgTeclaParaFechar = 0;
    TVOZaFormMsgEstado fsFormMsgEstado = fmsNenhum;
    bool fsFormMsgControla = true;
    QString fsFormMsgException;
    bool fsUsandoBlockInput = false;
    QStringList fsRelatorio;
    quint16 fsVias = 0;
    int fsIndiceRG = 0;
    QString fsPathDLL;

    QObject* fpOwner = nullptr;
    IVOZaECFDono* fpDono = nullptr;
    TVOZaDevice* fpDevice = nullptr;
    bool fpAtivo = false;
    int fpColunas = 48;
    int fpNumMaxLinhasRodape = 8;
    quint16 fpPaginaDeCodigo = 0;
    QString fpRFDID;
    QString fpModeloStr;
    QByteArray fpComandoEnviado;
    QByteArray fpRespostaComando;
    QDateTime fpUltimaMsgPoucoPapel;
    TVOZaECFEstado fpEstado = estNaoInicializada;
    bool fpArredondaPorQtd = false;
    bool fpArredondaItemMFD = false;
    bool fpIgnorarErroSemPapel = false;
    bool fpIgnorarTagsFormatacao = false;
    int fpDecimaisPreco = 3;
    int fpDecimaisQtd = 3;
    QString fpArqLOG;
    QByteArray fpComandoLOG;
    bool fpMFD = false;
    bool fpTermica = false;
    bool fpIdentificaConsumidorRodape = false;
    bool fpModoPreVenda = false;

    std::unique_ptr<TVOZaECFRodape> fpInfoRodapeCupom;
    std::unique_ptr<TVOZaInformacoes> fpRespostasComando;
    std::unique_ptr<TVOZaECFAliquotas> fpAliquotas;
    std::unique_ptr<TVOZaECFTotalizadoresNaoTributados> fpTotalizadoresNaoTributados;
    std::unique_ptr<TVOZaECFFormasPagamento> fpFormasPagamentos;
    std::unique_ptr<TVOZaECFRelatoriosGerenciais> fpRelatoriosGerenciais;
    std::unique_ptr<TVOZaECFComprovantesNaoFiscais> fpComprovantesNaoFiscais;
    std::unique_ptr<TVOZaECFUnidadesMedida> fpUnidadesMedida;
    std::unique_ptr<TVOZaECFConsumidor> fpConsumidor;
    std::unique_ptr<TVOZaECFDadosRZ> fpDadosReducaoZClass;

private:
    bool FormMsgDeveExibir() const;
    void FormMsgExecuta();
    void FormMsgKeyPress(quint16 Key);
    bool FormMsgCloseQuery() const;
    void mudarLinhaModem(bool rts, bool ligada);
    // Prints the kept copies (fsRelatorio, fsVias, fsIndiceRG) without retry questions, under the
    // waiting window when messages are shown.
    void ImprimeViasGuardadas(const QStringList& Relatorio, int Vias, int Indice, const std::function<void()>& imprimir);
    void ImprimeVias(const QString& Documento, const QStringList& Relatorio, int Vias,
                     const std::function<void(const QByteArray&)>& linha);

    std::unique_ptr<IVOZaECFJanelaMsg> fsFormMsg;
    // A procedure runs under the waiting window (also when no screen is installed and there is no
    // window to show).
    bool fsFormMsgAtiva = false;
    // The procedure has run (once), and it raised: its message is in fsFormMsgException, which an
    // exception without a message would leave empty.
    bool fsFormMsgExecutou = false;
    bool fsFormMsgFalhou = false;
    std::function<void()> fsFormMsgProcedureAExecutar;
};
