#pragma once
// The fiscal-printer component: the one object through which the program talks to an ECF. It owns
// the port object, one driver chosen by model (the factory's table, filled by the driver libraries),
// the formatting-tag processor and the bar-code settings. Most of its properties are doors to the
// driver; the readings set the driver's log label before they ask, either always or only when no
// operation has set one (a reading made inside an operation keeps that operation's label).
//
// Changing the model replaces the driver; the settings a terminal configures (time-out, retrying,
// operator, decimals, log file, the messages, the footer's programmes) are carried to the new one,
// the rest starts from its defaults. The model changes only while inactive.
#include "VOZaECFBobina.h"
#include "VOZaECFClass.h"
#include "VOZaECFMemo.h"
#include "VOZaECFDono.h"
#include "VOZaECFModelo.h"
#include "VOZaECFRotinas.h"

#include <VOZaComponent.h>

#include <QColor>
#include <QFont>

#include <functional>
#include <memory>

class TVOZaTagProcessor;
class TVOZaEAD;
class TVOZaECF;
class TVOZaECFDAVs;
class TVOZaECFIdentificacaoPAF;
class TVOZaECFInfoPaf;

using TVOZaECFOnChangeEstado = std::function<void(TVOZaECFEstado EstadoAnterior, TVOZaECFEstado EstadoAtual)>;
// An error-event: Tratado starts false; set, the operation goes on as if the driver had succeeded.
using TVOZaECFOnErro = std::function<void(bool& Tratado)>;
using TVOZaECFOnDocumento = std::function<void(TVOZaECF* Sender)>;
using TVOZaECFOnConsumidor = std::function<void(const QString& CPF_CNPJ, const QString& Nome, const QString& Endereco)>;
using TVOZaECFOnItem = std::function<void(int NumItem)>;
using TVOZaECFOnSubtotaliza = std::function<void(const plat::Decimal& DescontoAcrescimo, const QString& MensagemRodape)>;
using TVOZaECFOnPagamento = std::function<void(const QString& CodFormaPagto, const plat::Decimal& Valor,
                                               const QString& Observacao, bool ImprimeVinculado)>;
using TVOZaECFOnFecha = std::function<void(const QString& Observacao, int IndiceBMP)>;
using TVOZaECFOnMovimentoCaixa = std::function<void(const plat::Decimal& Valor, const QString& Obs,
                                                    const QString& DescricaoCNF, const QString& DescricaoFPG)>;

class TVOZaECF : public TVOZaComponent, public IVOZaECFDono {
public:
    explicit TVOZaECF(QObject* AOwner = nullptr);
    ~TVOZaECF() override;

    // --- model and activation ----------------------------------------------------------------------

    TVOZaECFModelo Modelo() const { return fsModelo; }
    // Runs the factory. Outside 0..17 (a settings file of another version): EVOZaECFErro "Modelo de
    // ECF inválido: " + the number; while active "Não é possível mudar o Modelo com o ECF Ativo";
    // ecfECFVirtual "VOZaECF.ECFVirtual não foi atribuido". A failed change keeps driver and model.
    void SetModelo(TVOZaECFModelo AValue);

    bool Ativo() const { return fsAtivo; }
    void SetAtivo(bool AValue);
    TVOZaECFModelo ModeloComponente() const override { return fsModelo; }
    bool ComponenteAtivo() const override { return fsAtivo; }
    // Activates the driver on Porta ("Modelo não definido" for ecfNenhum), reads the state (a
    // receipt left open loads the journal's counters) and identifies the operator when pending; a
    // failing identification does not fail the activation.
    void Ativar();
    void Desativar();
    // The printer search, under the waiting window ("C" cancels). AcharECF tries every model in
    // turn (ProcuraModelo) and/or every serial port (ProcuraPorta); it leaves the printer inactive,
    // with Modelo back to ecfNenhum when a model search found nothing. AcharPorta probes the port set
    // (or, with none or "procurar", each serial port up to COM64) by activating the printer there:
    // found, the printer stays active on that port; not found or cancelled, Porta is put back. Both
    // put TimeOut and ReTentar back. A port of PortasExcluidas is never probed.
    bool AcharECF(bool ProcuraModelo = true, bool ProcuraPorta = true, int ATimeOut = 3);
    bool AcharPorta(int ATimeOut = 3);
    // Ports the search leaves alone (the terminal's scale, its POS printers): "COMn" or a device
    // path, matched without letter case and by the path a COMn name reaches.
    QStringList PortasExcluidas() const { return fsPortasExcluidas; }
    void SetPortasExcluidas(const QStringList& v) { fsPortasExcluidas = v; }

    // Activates when needed, shows the printer's identification and puts Ativo back; true when the
    // component was active at the end of the test.
    bool TestarDialog();
    bool EmLinha(int lTimeOut = 1);

    // --- the driver and the owned objects ----------------------------------------------------------

    TVOZaECFClass* ECF() const { return fsECF.get(); }
    TVOZaDevice* Device() const override { return fsDevice; }
    TVOZaECFConfigBarras* ConfigBarras() const override { return fsConfigBarras.get(); }
    TVOZaTagProcessor* TagProcessor() const { return fsTagProcessor.get(); }
    TVOZaECFRodape* InfoRodapeCupom() const { return fsECF->InfoRodapeCupom(); }
    TVOZaECFConsumidor* Consumidor() const { return fsECF->Consumidor(); }
    TVOZaECFDadosRZ* DadosReducaoZClass();

    QColor FormMsgColor() const override { return fsFormMsgColor; }
    void SetFormMsgColor(const QColor& c) { fsFormMsgColor = c; }
    QFont FormMsgFonte() const override { return fsFormMsgFont; }
    // Copies the font's attributes into the component's own font.
    void SetFormMsgFonte(const QFont& f) { fsFormMsgFont = f; }
    QColor FormMsgCorFonte() const override { return fsFormMsgCorFonte; }
    void SetFormMsgCorFonte(const QColor& c) { fsFormMsgCorFonte = c; }

    // --- settings ----------------------------------------------------------------------------------

    QString Porta() const;
    void SetPorta(const QString& AValue);
    int TimeOut() const;
    void SetTimeOut(int AValue);
    bool ReTentar() const { return fsECF->Retentar(); }
    void SetReTentar(bool v) { fsECF->SetRetentar(v); }
    bool ControlePorta() const { return fsECF->ControlePorta(); }
    void SetControlePorta(bool v) { fsECF->SetControlePorta(v); }
    int IntervaloAposComando() const { return fsECF->IntervaloAposComando(); }
    void SetIntervaloAposComando(int v) { fsECF->SetIntervaloAposComando(v); }
    bool DescricaoGrande() const { return fsECF->DescricaoGrande(); }
    void SetDescricaoGrande(bool v) { fsECF->SetDescricaoGrande(v); }
    bool GavetaSinalInvertido() const { return fsGavetaSinalInvertido; }
    void SetGavetaSinalInvertido(bool v) { fsGavetaSinalInvertido = v; }
    bool IgnorarTagsFormatacao() const { return fsECF->IgnorarTagsFormatacao(); }
    void SetIgnorarTagsFormatacao(bool v) { fsECF->SetIgnorarTagsFormatacao(v); }
    QString Operador() const { return fsECF->Operador(); }
    // A new operator is identified to the printer at the next activation or receipt.
    void SetOperador(const QString& AValue);
    QString MsgAguarde() const { return fsECF->MsgAguarde(); }
    void SetMsgAguarde(const QString& v) { fsECF->SetMsgAguarde(v); }
    QString MsgTrabalhando() const { return fsECF->MsgTrabalhando(); }
    void SetMsgTrabalhando(const QString& v) { fsECF->SetMsgTrabalhando(v); }
    bool ExibeMensagem() const { return fsECF->ExibeMensagem(); }
    void SetExibeMensagem(bool v) { fsECF->SetExibeMensagem(v); }
    int TempoInicioMsg() const { return fsECF->TempoInicioMsg(); }
    // Never later than the time-out: a larger value is cut to TimeOut.
    void SetTempoInicioMsg(int AValue);
    bool ArredondaPorQtd() const { return fsECF->ArredondaPorQtd(); }
    void SetArredondaPorQtd(bool v) { fsECF->SetArredondaPorQtd(v); }
    bool ArredondaItemMFD() const { return fsECF->ArredondaItemMFD(); }
    void SetArredondaItemMFD(bool v) { fsECF->SetArredondaItemMFD(v); }
    bool BloqueiaMouseTeclado() const { return fsECF->BloqueiaMouseTeclado(); }
    void SetBloqueiaMouseTeclado(bool v) { fsECF->SetBloqueiaMouseTeclado(v); }
    int MsgPoucoPapel() const { return fsECF->MsgPoucoPapel(); }
    void SetMsgPoucoPapel(int v) { fsECF->SetMsgPoucoPapel(v); }
    QString MsgRelatorio() const { return fsECF->MsgRelatorio(); }
    void SetMsgRelatorio(const QString& v) { fsECF->SetMsgRelatorio(v); }
    int PausaRelatorio() const { return fsECF->PausaRelatorio(); }
    void SetPausaRelatorio(int v) { fsECF->SetPausaRelatorio(v); }
    QString MsgPausaRelatorio() const { return fsECF->MsgPausaRelatorio(); }
    void SetMsgPausaRelatorio(const QString& v) { fsECF->SetMsgPausaRelatorio(v); }
    int LinhasEntreCupons() const { return fsECF->LinhasEntreCupons(); }
    void SetLinhasEntreCupons(int v) { fsECF->SetLinhasEntreCupons(v); }
    int MaxLinhasBuffer() const { return fsECF->MaxLinhasBuffer(); }
    void SetMaxLinhasBuffer(int v) { fsECF->SetMaxLinhasBuffer(v); }
    quint16 PaginaDeCodigo() const { return fsECF->PaginaDeCodigo(); }
    void SetPaginaDeCodigo(quint16 v) { fsECF->SetPaginaDeCodigo(v); }
    int DecimaisPreco() const { return fsECF->DecimaisPreco(); }
    // 0..3, else EVOZaECFErro "Valor de DecimaisPreco deve estar entre 0-3" and nothing changes.
    void SetDecimaisPreco(int AValue);
    int DecimaisQtd() const { return fsECF->DecimaisQtd(); }
    // 0..4, else EVOZaECFErro "Valor de DecimaisQtd deve estar entre 0-4" and nothing changes.
    void SetDecimaisQtd(int AValue);
    QString ArqLOG() const { return fsECF->ArqLOG(); }
    void SetArqLOG(const QString& v) { fsECF->SetArqLOG(v); }
    // The folder of the printer makers' libraries (empty: the program folder).
    QString PathDLL() const { return fsECF->PathDLL(); }
    void SetPathDLL(const QString& v) { fsECF->SetPathDLL(v); }
    // The keys of the maker's library (the terminal's protected settings), handed to every driver
    // the model makes; kept only in memory and wiped with the component.
    void SetChavesBiblioteca(const QString& Chave1, const QString& Chave2);
    bool QuebraLinhaRodape() const { return FQuebraLinhaRodape; }
    void SetQuebraLinhaRodape(bool v) { FQuebraLinhaRodape = v; }
    bool VerificarApenasNumeroSerieNoAAC() const { return FVerificarApenasNumeroSerieNoAAC; }
    void SetVerificarApenasNumeroSerieNoAAC(bool v) { FVerificarApenasNumeroSerieNoAAC = v; }

    // --- plain doors to the driver -----------------------------------------------------------------

    int Colunas() const { return fsECF->Colunas(); }
    bool AguardandoResposta() const { return fsECF->AguardandoResposta(); }
    QByteArray ComandoEnviado() const { return fsECF->ComandoEnviado(); }
    QByteArray RespostaComando() const { return fsECF->RespostaComando(); }
    TVOZaInformacoes* RespostasComando() const { return fsECF->RespostasComando(); }
    QString RFDID() const { return fsECF->RFDID(); }
    bool MFD() const { return fsECF->MFD(); }
    bool Termica() const { return fsECF->Termica(); }
    bool IdentificaConsumidorRodape() const { return fsECF->IdentificaConsumidorRodape(); }
    bool IgnorarErroSemPapel() const { return fsECF->IgnorarErroSemPapel(); }
    void SetIgnorarErroSemPapel(bool v) { fsECF->SetIgnorarErroSemPapel(v); }
    bool AguardaImpressao() const { return fsECF->AguardaImpressao(); }
    void SetAguardaImpressao(bool v) { fsECF->SetAguardaImpressao(v); }
    QByteArray ComandoLOG() const { return fsECF->ComandoLOG(); }
    // Also empties the driver's last command and reply, which belong to the label before.
    void SetComandoLOG(const QByteArray& AValue);
    int MemoItens() const { return fsMemoItens; }
    void SetMemoItens(int v) { fsMemoItens = v; }
    QString ModeloStr() const { return fsECF->ModeloStr(); }
    int NumMaxLinhasRodape() const { return fsECF->NumMaxLinhasRodape(); }
    bool IdentificarOperador() const { return fsIdentificarOperador; }

    // --- readings (each asks the driver) -----------------------------------------------------------

    QDateTime DataHora() override;
    QString NumCupom() override;
    QString NumCOO() { return NumCupom(); }
    QString NumECF() override;
    QString NumLoja() override;
    QString NumSerie() override;
    bool PoucoPapel();
    bool HorarioVerao();
    QString UsuarioAtual();
    QDateTime DataMovimento() override;
    QDateTime DataHoraUltimaReducaoZ();
    TVOZaECFTipoDocumento TipoUltimoDocumento();
    QString DadosReducaoZ();
    QString DadosUltimaReducaoZ();
    QString CNPJ();
    QString IE();
    QString IM();
    bool Arredonda();
    // The letter that ends the serial number of a printer with an additional fiscal memory; empty
    // when the serial ends otherwise.
    QString MFAdicional();
    // Read with the paper error ignored (a printer out of paper still tells its grand total).
    plat::Decimal GrandeTotal() override;
    QString NumCRO();
    QString NumCCF() override;
    QString NumGNFC() override;
    QString NumGNF() override;
    QString NumGRG() override;
    QString NumCDC() override;
    QString NumCFC() override;
    QString NumCFD() override;
    QString NumNCN() override;
    QString NumCCDC() override;
    QString NumSerieMFD() override;
    QString NumVersao();
    QString NumReducoesZRestantes();
    QDateTime DataHoraSB();
    QString SubModeloECF();
    QString PAF();
    QString NumCOOInicial() override;
    QString NumCRZ();
    bool ChequePronto();
    // The drawer's sensor as the shop wired it (GavetaSinalInvertido).
    bool GavetaAberta();
    plat::Decimal Subtotal();
    plat::Decimal TotalPago();
    int NumUltItem();
    bool ParamDescontoISSQN();
    TVOZaECFTotalizadoresNaoTributados* TotalizadoresNaoTributados();
    // Without NUL bytes, in the program's text.
    QString Cliche();
    plat::Decimal VendaBruta() override;
    plat::Decimal TotalAcrescimos() override;
    plat::Decimal TotalCancelamentos() override;
    plat::Decimal TotalCancelamentosEmAberto() override;
    plat::Decimal TotalDescontos() override;
    plat::Decimal TotalTroco();
    plat::Decimal TotalSubstituicaoTributaria() override;
    plat::Decimal TotalIsencao() override;
    plat::Decimal TotalNaoFiscal() override;
    plat::Decimal TotalNaoTributado() override;
    plat::Decimal TotalAcrescimosISSQN() override;
    plat::Decimal TotalCancelamentosISSQN() override;
    plat::Decimal TotalDescontosISSQN() override;
    plat::Decimal TotalAcrescimosOPNF() override;
    plat::Decimal TotalCancelamentosOPNF() override;
    plat::Decimal TotalDescontosOPNF() override;
    plat::Decimal TotalSubstituicaoTributariaISSQN() override;
    plat::Decimal TotalIsencaoISSQN() override;
    plat::Decimal TotalNaoTributadoISSQN() override;
    // The driver's state; OnChangeEstado fires once per change, and the state is logged also when
    // the reading fails.
    TVOZaECFEstado Estado();

    // --- operations --------------------------------------------------------------------------------

    QByteArray EnviaComando(const QByteArray& cmd);
    QByteArray EnviaComando(const QByteArray& cmd, int lTimeOut);
    void CorrigeEstadoErro(bool ReducaoZ = true);
    void AbreGaveta();
    void CortaPapel(bool CorteParcial = false) override;
    void ImpactoAgulhas(int NivelForca = 2);
    void CancelaImpressaoCheque();
    // The Z data's text, without asking the printer.
    QString MontaDadosReducaoZ();
    // Identifies the operator to the printer; afterwards the identification is no longer pending.
    // A failure changes nothing and travels on.
    void IdentificaOperador(const QString& Nome);
    QByteArray RetornaInfoECF(const QString& Registrador) override;
    // The item total as the printer will print it, with this component's rounding settings.
    plat::Decimal CalculaTotalItem(const plat::Decimal& AValorUnitario, const plat::Decimal& AQtd, int ADecimais = 2,
                                   QChar FlagAT = QChar());
    void ArredondarPorQtd(plat::Decimal& Qtd, const plat::Decimal& ValorUnitario, int Precisao = -2);

    // --- readings to the computer and the detail-memory files ---------------------------------------
    //
    // The lines come back in the program's text (decoded from the printer's code page). A file variant
    // reads into a list of its own and writes it in the ANSI page, each line ended by CR LF; a file
    // that cannot be written raises EVOZaECFErro. The detail-memory operations refuse a printer
    // without one ("ECF <model> não é MFD") before anything is sent.

    void LeituraXSerial(QStringList& Linhas);
    void LeituraXSerial(const QString& NomeArquivo);
    void LeituraMemoriaFiscal(int ReducaoInicial, int ReducaoFinal, bool Simplificada);
    void LeituraMemoriaFiscal(const QDateTime& DataInicial, const QDateTime& DataFinal, bool Simplificada);
    void LeituraMemoriaFiscalSerial(int ReducaoInicial, int ReducaoFinal, QStringList& Linhas, bool Simplificada);
    void LeituraMemoriaFiscalSerial(const QDateTime& DataInicial, const QDateTime& DataFinal, QStringList& Linhas,
                                    bool Simplificada);
    void LeituraMemoriaFiscalSerial(int ReducaoInicial, int ReducaoFinal, const QString& NomeArquivo,
                                    bool Simplificada);
    void LeituraMemoriaFiscalSerial(const QDateTime& DataInicial, const QDateTime& DataFinal,
                                    const QString& NomeArquivo, bool Simplificada);
    void LeituraMFDSerial(const QDateTime& DataInicial, const QDateTime& DataFinal, QStringList& Linhas,
                          TVOZaECFTipoDocumentoSet Documentos);
    void LeituraMFDSerial(int COOInicial, int COOFinal, QStringList& Linhas, TVOZaECFTipoDocumentoSet Documentos);
    void LeituraMFDSerial(const QDateTime& DataInicial, const QDateTime& DataFinal, const QString& NomeArquivo,
                          TVOZaECFTipoDocumentoSet Documentos) override;
    void LeituraMFDSerial(int COOInicial, int COOFinal, const QString& NomeArquivo,
                          TVOZaECFTipoDocumentoSet Documentos) override;
    void EspelhoMFD_DLL(const QDateTime& DataInicial, const QDateTime& DataFinal, const QByteArray& NomeArquivo,
                        TVOZaECFTipoDocumentoSet Documentos);
    void EspelhoMFD_DLL(int COOInicial, int COOFinal, const QByteArray& NomeArquivo,
                        TVOZaECFTipoDocumentoSet Documentos);
    void ArquivoMFD_DLL(const QDateTime& DataInicial, const QDateTime& DataFinal, const QByteArray& NomeArquivo,
                        TVOZaECFTipoDocumentoSet Documentos, TVOZaECFFinalizaArqMFD Finalidade);
    void ArquivoMFD_DLL(int ContInicial, int ContFinal, const QByteArray& NomeArquivo,
                        TVOZaECFTipoDocumentoSet Documentos, TVOZaECFFinalizaArqMFD Finalidade,
                        TVOZaECFTipoContador TipoContador);
    void ArquivoMF_Binario_DLL(const QByteArray& NomeArquivo);
    void ArquivoMFD_Binario_DLL(const QByteArray& NomeArquivo);
    // The period goes to the driver as "ddmmyyyy" dates, or as COOs of six digits.
    void ArquivoMFD_Binario_DLL(const QByteArray& NomeArquivo, const QDateTime& DataInicial,
                                const QDateTime& DataFinal);
    void ArquivoMFD_Binario_DLL(const QByteArray& NomeArquivo, int COOInicial, int COOFinal);

    // --- cheques, the printer's switches, formatting tags -------------------------------------------

    // The note goes on one line (trimmed on the right, without CR or LF), the value to the cent; the
    // payee and the city lose any control byte before they reach the printer.
    void ImprimeCheque(const QString& Banco, const plat::Decimal& Valor, const QString& Favorecido,
                       const QString& Cidade, const QDateTime& Data, const QString& Observacao);
    QByteArray LeituraCMC7();
    void MudaHorarioVerao();
    void MudaHorarioVerao(bool EHorarioVerao);
    void MudaArredondamento(bool Arredondar);
    void PreparaTEF();

    // The text's tags in the printer's own sequences, the text first encoded in its code page when
    // asked. The translations are the driver's; where it has none (or tags are ignored) the line
    // tags and the alignment blocks still print, drawn to Colunas.
    QByteArray DecodificarTagsFormatacao(const QString& AString, bool CodificarPaginaDeCodigo = true);
    void TraduzirTag(const QByteArray& ATag, QByteArray& TagTraduzida);
    void TraduzirTagBloco(const QByteArray& ATag, const QByteArray& ConteudoBloco, QByteArray& BlocoTraduzido);

    // --- the printer's tables ----------------------------------------------------------------------
    //
    // Each labels itself and hands the work to the driver; the lists stay the driver's and a search
    // gives one of their items or nullptr. A search labels itself only when no operation has set a
    // label, so a lookup made inside another operation is logged under that operation. Indexes are
    // trimmed, descriptions never. A driver keeps a description as the printer's bytes (one
    // character per byte); the loads below decode it to the program's text, and the programming
    // operations encode the caller's text into the printer's code page first (the variable keeps
    // the encoded text, which the driver may cut further), and then read the table again through
    // the load (the driver keeps what it programmed as bytes beside entries already decoded, so a
    // search for the new description would miss it). Table lists not loaded yet are loaded
    // through these same loads, so a first search reads the table from the printer.

    TVOZaECFAliquotas* Aliquotas();
    // The text may be rewritten by the driver to the rate as it normalises it; not found raises.
    TVOZaECFAliquota* AchaICMSAliquota(QString& AliquotaICMS);
    TVOZaECFAliquota* AchaICMSAliquota(const plat::Decimal& Aliquota, QChar Tipo);
    TVOZaECFAliquota* AchaICMSIndice(const QString& Indice);
    void ProgramaAliquota(const plat::Decimal& Aliquota, QChar Tipo, const QString& Posicao);
    void LerTotaisTotalizadoresNaoTributados();
    TVOZaECFTotalizadorNaoTributado* AchaTotalizadorNaoTributadoIndice(const QString& Indice);
    // No label: a sum of totals already read.
    plat::Decimal SomaTotalizadorNaoTributadoIndice(const QString& Indice);
    TVOZaECFFormasPagamento* FormasPagamento();
    TVOZaECFFormaPagamento* AchaFPGDescricao(const QString& Descricao, bool BuscaExata,
                                             bool IgnorarCase, bool IgnorarAcentos);
    TVOZaECFFormaPagamento* AchaFPGIndice(const QString& Indice);
    void ProgramaFormaPagamento(QString& Descricao, bool PermiteVinculado, const QString& Posicao);
    TVOZaECFRelatoriosGerenciais* RelatoriosGerenciais();
    void LerTotaisRelatoriosGerenciais();
    TVOZaECFRelatorioGerencial* AchaRGDescricao(const QString& Descricao, bool BuscaExata,
                                                bool IgnorarCase);
    TVOZaECFRelatorioGerencial* AchaRGIndice(const QString& Indice);
    void ProgramaRelatoriosGerenciais(QString& Descricao, const QString& Posicao);
    TVOZaECFComprovantesNaoFiscais* ComprovantesNaoFiscais();
    TVOZaECFComprovanteNaoFiscal* AchaCNFDescricao(const QString& Descricao, bool BuscaExata,
                                                   bool IgnorarCase);
    TVOZaECFComprovanteNaoFiscal* AchaCNFIndice(const QString& Indice);
    // The non-fiscal receipt kind tied to a payment form; always labelled.
    TVOZaECFComprovanteNaoFiscal* AchaCNFFormaPagamento(const QString& CodFPG);
    void ProgramaComprovanteNaoFiscal(QString& Descricao, const QString& Tipo,
                                      const QString& Posicao);
    TVOZaECFUnidadesMedida* UnidadesMedida();
    TVOZaECFUnidadeMedida* AchaUMDDescricao(const QString& Descricao);
    TVOZaECFUnidadeMedida* AchaUMDIndice(const QString& Indice);
    void ProgramaUnidadeMedida(QString& Descricao);

    // The printer's code page (PaginaDeCodigo) through the driver's conversions.
    QByteArray CodificarPaginaDeCodigoECF(const QString& ATexto) { return fsECF->CodificarPaginaDeCodigoECF(ATexto); }
    QString DecodificarPaginaDeCodigoECF(const QByteArray& ATexto) { return fsECF->DecodificarPaginaDeCodigoECF(ATexto); }

    // --- what the driver asks of its owner ---------------------------------------------------------

    void CarregaAliquotas() override;
    void CarregaTotalizadoresNaoTributados() override;
    void CarregaFormasPagamento() override;
    void CarregaRelatoriosGerenciais() override;
    void CarregaComprovantesNaoFiscais() override;
    void CarregaUnidadesMedida() override;
    void LerTotaisAliquota() override;
    void LerTotaisComprovanteNaoFiscal() override;
    void LerTotaisFormaPagamento() override;
    QString GetNumCRZ() override { return NumCRZ(); }
    QString GetNumCRO() override { return NumCRO(); }
    QDateTime GetDataHoraUltimaReducaoZ() override { return DataHoraUltimaReducaoZ(); }
    void AbreNaoFiscal(const QString& CPF_CNPJ, const QString& Nome, const QString& Endereco) override;
    void RegistraItemNaoFiscal(const QString& CodCNF, const plat::Decimal& Valor, const QByteArray& Obs) override;
    void SubtotalizaNaoFiscal(const plat::Decimal& DescontoAcrescimo, const QByteArray& MensagemRodape) override;
    void EfetuaPagamentoNaoFiscal(const QString& CodFormaPagto, const plat::Decimal& Valor,
                                  const QByteArray& Observacao, bool ImprimeVinculado) override;
    void FechaNaoFiscal(const QByteArray& Observacao, int IndiceBMP) override;
    void CancelaNaoFiscal() override;
    void AbreRelatorioGerencial(int Indice) override;
    void LinhaRelatorioGerencial(const QByteArray& Linha, int IndiceBMP) override;
    void AbreCupomVinculado(const QString& COO, const QString& CodFormaPagto, const QString& CodComprovanteNaoFiscal,
                            const plat::Decimal& Valor) override;
    void LinhaCupomVinculado(const QByteArray& Linha) override;
    void FechaRelatorio() override;
    void PulaLinhas(int NumLinhas) override;

    // --- non-fiscal receipts and cash movements ------------------------------------------------------
    //
    // The texts above (observations, footer message) are the program's text in UTF-8. A CNF or
    // payment code the printer does not have is refused before anything is sent. The consumer of
    // AbreNaoFiscal reaches the printer without control bytes. FechaNaoFiscal empties the footer
    // message, the consumer and the footer record; a non-fiscal receipt has no PAF footer.

    void CancelaItemNaoFiscal(int AItem);
    // The driver carries the whole receipt out, as a rule through the operations above.
    void NaoFiscalCompleto(const QString& CodCNF, const plat::Decimal& Valor, const QString& CodFormaPagto,
                           const QByteArray& Obs = QByteArray(), int IndiceBMP = 0);
    // Empty descriptions: "SANGRIA" (or "SUPRIMENTO") and "DINHEIRO".
    void Sangria(const plat::Decimal& Valor, const QByteArray& Obs, const QString& DescricaoCNF = QString(),
                 const QString& DescricaoFPG = QString(), int IndiceBMP = 0);
    void Suprimento(const plat::Decimal& Valor, const QByteArray& Obs, const QString& DescricaoCNF = QString(),
                    const QString& DescricaoFPG = QString(), int IndiceBMP = 0);
    // Reverses linked receipts (the driver decides how many from Todos) under the events of the
    // non-fiscal cancellation; the number reversed, 0 when a handled error stopped it.
    int EstornaCCD(bool Todos = false) override;

    // --- readings, Z, managerial reports and linked receipts ---------------------------------------
    //
    // Each labels itself, calls its before-event, the driver, the error-event on a failure (which
    // goes on only when handled) and the after-event, and tells the journal its document's steps.
    // The report and linked-receipt lines (the driver's doors above) are the program's text in
    // UTF-8: put in the printer's code page, their tags translated, and with MaxLinhasBuffer above 0
    // wrapped to Colunas and sent in blocks of that many lines. A report line the printer refuses
    // because it closed the report on its own (its time limit) is printed after the report is
    // reopened under the last index opened; any other failure raises EVOZaECFErro with the
    // driver's message. The four-argument AbreCupomVinculado, which the driver's whole voucher goes
    // through, has no events.

    using TVOZaECFOnRelatorio = std::function<void(int Indice)>;
    using TVOZaECFOnErroRelatorio = std::function<void(bool& Tratado, int Indice)>;

    void LeituraX();
    // DataHora goes to the driver as given; a null one sends none with the command. The journal
    // shows the Z when the printer's state changed, even after a failure, once the before-event ran.
    void ReducaoZ(const QDateTime& DataHora = QDateTime());
    void RelatorioGerencial(const QStringList& Relatorio, int Vias = 1, int Indice = 0);
    void AbreCupomVinculado(const QString& COO, const QString& CodFormaPagto, const plat::Decimal& Valor);
    void CupomVinculado(const QString& COO, const QString& CodFormaPagto, const plat::Decimal& Valor,
                        const QStringList& Relatorio, int Vias = 1);
    void CupomVinculado(const QString& COO, const QString& CodFormaPagto, const QString& CodComprovanteNaoFiscal,
                        const plat::Decimal& Valor, const QStringList& Relatorio, int Vias = 1);
    void SegundaViaVinculado();
    void ReimpressaoVinculado();

    TVOZaECFOnDocumento OnAntesLeituraX, OnDepoisLeituraX;
    TVOZaECFOnErro OnErrorLeituraX;
    TVOZaECFOnDocumento OnAntesReducaoZ, OnDepoisReducaoZ;
    TVOZaECFOnErro OnErrorReducaoZ;
    TVOZaECFOnRelatorio OnAntesAbreRelatorioGerencial, OnDepoisAbreRelatorioGerencial;
    TVOZaECFOnErroRelatorio OnErrorAbreRelatorioGerencial;
    TVOZaECFOnDocumento OnAntesAbreCupomVinculado, OnDepoisAbreCupomVinculado;
    TVOZaECFOnErro OnErrorAbreCupomVinculado;

    // --- the receipt footer ---------------------------------------------------------------------------

    // The text put in front of a fiscal receipt's observation (LF-separated lines, none blank at
    // either end), from the footer record; the fuel dispenses print once (a failure keeps them).
    // The printer is asked only what a section needs; a tax text (Imposto.Texto) the footer cannot
    // fill raises EVOZaECFErro before anything is asked.
    QString GetRodapePaf();

    // The Cupom Mania programme's fixed texts, as the shop sets them: the SMS number the consumer
    // writes to, and two lines (the state's consumer-protection office and its legislature, each
    // with address and telephone). Empty by default; a blank one leaves its line out of the footer.
    QString CupomManiaSMS() const { return fsCupomManiaSMS; }
    void SetCupomManiaSMS(const QString& v) { fsCupomManiaSMS = v; }
    QString CupomManiaLinha1() const { return fsCupomManiaLinha1; }
    void SetCupomManiaLinha1(const QString& v) { fsCupomManiaLinha1 = v; }
    QString CupomManiaLinha2() const { return fsCupomManiaLinha2; }
    void SetCupomManiaLinha2(const QString& v) { fsCupomManiaLinha2 = v; }

private:
    QString fsCupomManiaSMS, fsCupomManiaLinha1, fsCupomManiaLinha2;

public:

    // --- the journal copy ---------------------------------------------------------------------------

    // The journal the document operations report their steps to: the component's own (the memo
    // and the event below) unless another is set (not owned; nullptr puts the own one back).
    IVOZaECFBobina* Bobina() const { return fsBobina; }
    void SetBobina(IVOZaECFBobina* ABobina) { fsBobina = ABobina ? ABobina : fsMemo.get(); }
    bool BobinaEmUso() const { return fsBobina && fsBobina->EmUso(); }

    // The own journal is in use while a memo is attached or the event is assigned. The memo is not
    // owned: freed, the component forgets it.
    TVOZaECFMemoBobina* MemoBobina() const { return fsMemo->Memo(); }
    void SetMemoBobina(TVOZaECFMemoBobina* AMemo) { fsMemo->SetMemo(AMemo); }
    TVOZaECFOnBobinaAdicionaLinhas OnBobinaAdicionaLinhas;
    // The journal's layout in INI form (MemoParamsPadrao() at the start); setting it copies the lines.
    QStringList MemoParams() const { return fsMemo->Params(); }
    void SetMemoParams(const QStringList& AParams) { fsMemo->SetParams(AParams); }
    // Reads the layout from MemoParams; also done by Ativar and at every start of a receipt.
    void MemoLeParams() { fsMemo->LeParams(); }
    TVOZaECFMemo* Memo() const { return fsMemo.get(); }

    // --- events ------------------------------------------------------------------------------------

    TVOZaECFOnChangeEstado OnChangeEstado;

    TVOZaECFOnConsumidor OnAntesAbreNaoFiscal, OnDepoisAbreNaoFiscal;
    TVOZaECFOnErro OnErrorAbreNaoFiscal;
    TVOZaECFOnItem OnAntesCancelaItemNaoFiscal, OnDepoisCancelaItemNaoFiscal;
    TVOZaECFOnErro OnErrorCancelaItemNaoFiscal;
    TVOZaECFOnSubtotaliza OnAntesSubtotalizaNaoFiscal, OnDepoisSubtotalizaNaoFiscal;
    TVOZaECFOnErro OnErrorSubtotalizaNaoFiscal;
    TVOZaECFOnPagamento OnAntesEfetuaPagamentoNaoFiscal, OnDepoisEfetuaPagamentoNaoFiscal;
    TVOZaECFOnErro OnErrorEfetuaPagamentoNaoFiscal;
    TVOZaECFOnFecha OnAntesFechaNaoFiscal, OnDepoisFechaNaoFiscal;
    TVOZaECFOnErro OnErrorFechaNaoFiscal;
    TVOZaECFOnDocumento OnAntesCancelaNaoFiscal, OnDepoisCancelaNaoFiscal;
    TVOZaECFOnErro OnErrorCancelaNaoFiscal;
    TVOZaECFOnMovimentoCaixa OnAntesSangria, OnDepoisSangria, OnAntesSuprimento, OnDepoisSuprimento;
    TVOZaECFOnErro OnErrorSangria, OnErrorSuprimento;
    TVOZaECFOnDocumento OnAntesFechaRelatorio, OnDepoisFechaRelatorio;
    TVOZaECFOnErro OnErrorFechaRelatorio;

    // --- the fiscal receipt ---------------------------------------------------------------------------
    //
    // From the check before opening to the closing or the cancellation. Each operation labels itself,
    // normalises and checks its arguments before anything is sent (EVOZaECFCMDInvalido for an item's
    // values, EVOZaECFErro for a payment form), then runs the before-event, the driver, the
    // error-event on a failure (which travels on unless handled), the journal's step and the
    // after-event; events are called only when set. Codes, descriptions, units, the consumer's data
    // and the observations reach the printer without control bytes (an item's additional
    // information keeps its LF). The consumer, the footer message and the footer record live until
    // FechaCupom or CancelaCupom went through or had its error handled; a failure that travels on
    // keeps them for the retry. Texts are the program's text; the subtotal's adjustment and the
    // payments go to the cent, ties to even.
    //
    // The journal's own readings (subtotal, paid total, state, receipt number) are made only while
    // a journal is in use; while it is, the component counts the items and payments the journal
    // numbers (MemoItens), from 0 again after the subtotal.

    using TVOZaECFItemEx = TVOZaECFClass::TVOZaECFItemEx;
    using TVOZaECFOnVendeItem = std::function<void(
        const QString& Codigo, const QString& Descricao, const QString& AliquotaICMS, const plat::Decimal& Qtd,
        const plat::Decimal& ValorUnitario, const plat::Decimal& ValorDescontoAcrescimo, const QString& Unidade,
        const QString& TipoDescontoAcrescimo, const QString& DescontoAcrescimo)>;
    using TVOZaECFOnBilhetePassagem = std::function<void(
        const QString& Origem, const QString& Destino, const QString& Linha, const QString& Agencia,
        const QDateTime& DataHora, const QString& Poltrona, const QString& Plataforma, TVOZaECFTipoBilhete Tipo,
        const QString& UFDestino, const QString& PassageiroRG, const QString& PassageiroNome,
        const QString& PassageiroEnd)>;

    // The driver's verdict on the printer's state; it raises when no receipt may be opened.
    bool TestaPodeAbrirCupom();
    // A document not blank identifies the consumer first; a pending operator is identified (a
    // printer that refuses the name still sells). ModoPreVenda goes to the driver before it opens.
    void AbreCupom(const QString& CPF_CNPJ = QString(), const QString& Nome = QString(),
                   const QString& Endereco = QString(), bool ModoPreVenda = false);
    // Stores the consumer in the driver's object, the name and address in the printer's code page
    // (one character per byte); the consumer's rules refuse an address without a name.
    void IdentificaConsumidor(const QString& CPF_CNPJ, const QString& Nome = QString(),
                              const QString& Endereco = QString());
    void AbreBilhetePassagem(const QString& Origem, const QString& Destino, const QString& Linha,
                             const QString& Agencia, const QDateTime& DataHora, const QString& Poltrona,
                             const QString& Plataforma, TVOZaECFTipoBilhete Tipo, const QString& UFDestino,
                             const QString& PassageiroRG, const QString& PassageiroNome,
                             const QString& PassageiroEnd);
    void LegendaInmetroProximoItem();
    // AliquotaICMS trimmed and upper-cased, then resolved to the printer's index (which the driver
    // and the before-event get; the after-event and the journal get the caller's code);
    // DescontoAcrescimo "D" and TipoDescontoAcrescimo "%" when empty, Unidade "UN" when blank; Qtd to
    // DecimaisQtd and ValorUnitario to DecimaisPreco decimals. Refused, in this order: a quantity or
    // unit price not above 0, a negative discount, an empty rate, a DescontoAcrescimo not "A"/"D", a
    // TipoDescontoAcrescimo not "%"/"$". With ArredondaPorQtd on a printer that truncates, the
    // quantity is raised until the truncated total prints the rounded one. CodDepartamento -1: none.
    void VendeItem(const QString& Codigo, const QString& Descricao, const QString& AliquotaICMS,
                   const plat::Decimal& Qtd, const plat::Decimal& ValorUnitario,
                   const plat::Decimal& ValorDescontoAcrescimo = plat::Decimal(), const QString& Unidade = QString(),
                   const QString& TipoDescontoAcrescimo = QString(), const QString& DescontoAcrescimo = QString(),
                   int CodDepartamento = -1);
    // As VendeItem, with the item's tax details; decimals 0 take DecimaisQtd and DecimaisPreco, and an
    // ArredondaTrunca other than "A" or "T" follows the printer ("A" when it rounds).
    void VendeItemEx(const TVOZaECFItemEx& Item);
    // A discount or surcharge on an item already sold: the value must be above 0.
    void DescontoAcrescimoItemAnterior(const plat::Decimal& ValorDescontoAcrescimo,
                                       const QString& DescontoAcrescimo = QString(),
                                       const QString& TipoDescontoAcrescimo = QString(), int NumItem = 0);
    void CancelaDescontoAcrescimoItem(int NumItem, const QString& TipoAcrescimoDesconto);
    void CancelaItemVendido(int NumItem);
    void CancelaItemVendidoParcial(int NumItem, const plat::Decimal& Quantidade);
    // DescontoAcrescimo: negative a discount, positive a surcharge. The message (CR LF and "|" as
    // LF) is kept for the closing.
    void SubtotalizaCupom(const plat::Decimal& DescontoAcrescimo = plat::Decimal(),
                          const QString& MensagemRodape = QString());
    void CancelaDescontoAcrescimoSubTotal(QChar TipoAcrescimoDesconto);
    // The observation on one line. A payment form the printer lacks, or one without linked receipts
    // asked for one, is refused before anything is sent.
    void EfetuaPagamento(const QString& CodFormaPagto, const plat::Decimal& Valor,
                         const QString& Observacao = QString(), bool ImprimeVinculado = false,
                         int CodMeioPagamento = 0);
    void EstornaPagamento(const QString& CodFormaPagtoEstornar, const QString& CodFormaPagtoEfetivar,
                          const plat::Decimal& Valor, const QString& Observacao = QString());
    // The observation (the footer message when empty) with the consumer's lines when the driver
    // neither sent the consumer nor prints it in its own footer, line breaks as LF, after the PAF
    // footer, wrapped to Colunas within NumMaxLinhasRodape lines; sent in the printer's code page
    // with its tags translated. A footer that cannot be made stops it before anything is sent.
    void FechaCupom(const QString& Observacao = QString(), int IndiceBMP = 0);
    // The open receipt, or the last one; NumCOOCancelar goes to the driver as given.
    void CancelaCupom(int NumCOOCancelar = 0);

    // The journal's expected subtotal and paid total of the receipt in course.
    plat::Decimal SubTotalPagto() const { return fsSubTotalPagto; }
    plat::Decimal TotalPagoBobina() const { return fsTotalPago; }

    TVOZaECFOnConsumidor OnAntesAbreCupom, OnDepoisAbreCupom;
    TVOZaECFOnErro OnErrorAbreCupom;
    TVOZaECFOnBilhetePassagem OnAntesAbreBilhetePassagem;
    TVOZaECFOnVendeItem OnAntesVendeItem, OnDepoisVendeItem;
    TVOZaECFOnErro OnErrorVendeItem;
    TVOZaECFOnItem OnAntesCancelaItemVendido, OnDepoisCancelaItemVendido;
    TVOZaECFOnErro OnErrorCancelaItemVendido;
    TVOZaECFOnSubtotaliza OnAntesSubtotalizaCupom, OnDepoisSubtotalizaCupom;
    TVOZaECFOnErro OnErrorSubtotalizaCupom;
    TVOZaECFOnPagamento OnAntesEfetuaPagamento, OnDepoisEfetuaPagamento;
    TVOZaECFOnErro OnErrorEfetuaPagamento;
    TVOZaECFOnFecha OnAntesFechaCupom, OnDepoisFechaCupom;
    TVOZaECFOnErro OnErrorFechaCupom;
    TVOZaECFOnDocumento OnAntesCancelaCupom, OnDepoisCancelaCupom;
    TVOZaECFOnErro OnErrorCancelaCupom;

private:
    // VendeItem and VendeItemEx: the item normalised, checked, its rate resolved and its quantity
    // adjusted, the before-event, then the driver's call, the journal and the after-event.
    void VenderItem(TVOZaECFItemEx Item, bool Ex);
    // What a closing or a cancellation that went through leaves: no message, consumer or footer.
    void LimparCupom();

    // The label of a reading: always, or only when no operation has set one.
    void Rotulo(const QByteArray& r) { fsECF->SetComandoLOG(r); }
    void RotuloSeVazio(const QByteArray& r);
    // Each description of a table just loaded, from the printer's bytes to the program's text.
    template <class Lista>
    void DecodificarDescricoes(Lista* lista);
    // The caller's description in the printer's code page, one character per byte.
    void CodificarDescricao(QString& Descricao);
    // Lines read from the printer, from its code page to the program's text.
    void DecodificarLinhas(QStringList& Linhas);
    // Refuses, before anything is sent, an operation of the detail memory on a printer without one.
    void ExigeMFD();
    // A reading labelled always.
    template <class T>
    T Ler(const QByteArray& rotulo, T (TVOZaECFClass::*leitura)())
    {
        Rotulo(rotulo);
        return (fsECF.get()->*leitura)();
    }
    std::unique_ptr<TVOZaECFClass> CriarDriver(TVOZaECFModelo modelo);
    // The search's procedure, run under the waiting window: Porta ends as the port found, empty, or
    // "abortado" when the user cancelled.
    void ProcurarPorta();
    bool PortaExcluida(const QString& APorta) const;
    // The driver's part of an operation: a failure goes to the error-event, and on unless handled.
    static void ChamarDriver(const std::function<void()>& driver, const TVOZaECFOnErro& erro);
    void MovimentoCaixa(bool sangria, const plat::Decimal& Valor, const QByteArray& Obs, QString DescricaoCNF,
                        QString DescricaoFPG, int IndiceBMP);

    // What a cancellation cancels, read for the journal only (nothing is read without one): the
    // state (the open receipt, or the last one), its subtotal and its number.
    struct CanceladoBobina {
        TVOZaECFEstado Estado = estDesconhecido;
        plat::Decimal Subtotal;
        QString COO;
    };
    CanceladoBobina LerCanceladoBobina(bool bobina);
    // A receipt of the journal's own starts: its item count and its two totals start again.
    void ReiniciarContadoresBobina()
    {
        fsMemoItens = 0;
        fsSubTotalPagto = plat::Decimal();
        fsTotalPago = plat::Decimal();
    }

    friend class TVOZaECFMemo;
    TVOZaDevice* fsDevice = nullptr;
    std::unique_ptr<TVOZaECFMemo> fsMemo;
    IVOZaECFBobina* fsBobina = nullptr;
    std::unique_ptr<TVOZaECFConfigBarras> fsConfigBarras;
    std::unique_ptr<TVOZaTagProcessor> fsTagProcessor;
    std::unique_ptr<TVOZaECFClass> fsECF;
    bool fsAtivo = false;
    bool fsProcurandoECF = false;
    bool fsProcurandoPorta = false;
    QStringList fsPortasExcluidas;
    TVOZaECFModelo fsModelo = ecfNenhum;
    QString fsChaveBiblioteca1, fsChaveBiblioteca2;
    QString fsMensagemRodape;
    // The journal copy's running subtotal and paid total, and its item count.
    plat::Decimal fsSubTotalPagto;
    plat::Decimal fsTotalPago;
    int fsMemoItens = 0;
    int fsIndiceGerencial = 0;
    QColor fsFormMsgColor;
    QFont fsFormMsgFont;
    QColor fsFormMsgCorFonte;
    bool fsGavetaSinalInvertido = false;
    bool fsIdentificarOperador = true;
    bool FQuebraLinhaRodape = false;
    bool FVerificarApenasNumeroSerieNoAAC = false;
    TVOZaECFEstado fpUltimoEstadoObtido = estNaoInicializada;

    // PAF menu, EAD and DAV ------------------------------------------------------------------------
public:
    // The caller signs a PAF file itself (the component then never makes a signing component).
    using TVOZaECFOnPAFCalcEAD = std::function<void(const QString& Arquivo)>;
    // The PEM text of the software house's private key, for the one signing that asked for it.
    using TVOZaECFOnPAFGetKeyRSA = std::function<void(QByteArray& Chave)>;

    TVOZaECFOnPAFCalcEAD OnPAFCalcEAD;
    // Read when the component makes its own signing component, on the first file it signs; a later
    // change does not reach a signing component already made.
    TVOZaECFOnPAFGetKeyRSA OnPAFGetKeyRSA;

    // A signing component supplied from outside (not owned; nullptr: the component's own). The
    // component watches it: when it is freed, EAD becomes nullptr. Setting one frees the
    // component's own signing component, if it made one.
    TVOZaEAD* EAD() const { return fsEAD; }
    void SetEAD(TVOZaEAD* AValue);

    // Ends the file with an EAD line (an EAD line it already has is replaced), through OnPAFCalcEAD
    // when set. A file that could not be signed is left as it was; the failure travels on.
    bool AssinaArquivoComEAD(const QString& Arquivo);
    // True when the file's EAD verifies (any other outcome raises); the ECF log tells which form it
    // verified in. The public key is the private key's, unless an EAD from outside says otherwise.
    bool VerificarEADArquivo(const QString& Arquivo);
    // Tells the printer the PAF's name and version and its MD-5, labelled "MD-5:" once. Where the
    // printer cannot take it (or the footer prints the Nota Legal DF), the MD-5 goes to the
    // receipt footer instead and nothing fails.
    void IdentificaPAF(const QString& NomeVersao, const QString& MD5);
    // A driver's own text conversion (Operacao as the driver knows it).
    bool DecodificaTexto(QChar Operacao, const QString& Texto, QString& Resposta);

    // The PAF-ECF menu: the printed readings, the readings written to a file and the legal files
    // (each file signed with an EAD line once written), CAT52 and the binary memory images. Paths
    // are the program's text; the makers' libraries get them in the system's 8-bit encoding. Any
    // failure of the reading travels on and then nothing is signed.
    void PafMF_LX_Impressao();
    void PafMF_LMFC_Impressao(int CRZInicial, int CRZFinal);
    void PafMF_LMFC_Impressao(const QDateTime& DataInicial, const QDateTime& DataFinal);
    void PafMF_LMFC_Espelho(int CRZInicial, int CRZFinal, const QString& PathArquivo);
    void PafMF_LMFC_Espelho(const QDateTime& DataInicial, const QDateTime& DataFinal, const QString& PathArquivo);
    void PafMF_LMFC_Cotepe1704(int CRZInicial, int CRZFinal, const QString& PathArquivo);
    void PafMF_LMFC_Cotepe1704(const QDateTime& DataInicial, const QDateTime& DataFinal, const QString& PathArquivo);
    void PafMF_LMFS_Impressao(int CRZInicial, int CRZFinal);
    void PafMF_LMFS_Impressao(const QDateTime& DataInicial, const QDateTime& DataFinal);
    void PafMF_LMFS_Espelho(int CRZInicial, int CRZFinal, const QString& PathArquivo);
    void PafMF_LMFS_Espelho(const QDateTime& DataInicial, const QDateTime& DataFinal, const QString& PathArquivo);
    void PafMF_MFD_Espelho(int COOInicial, int COOFinal, const QString& PathArquivo);
    void PafMF_MFD_Espelho(const QDateTime& DataInicial, const QDateTime& DataFinal, const QString& PathArquivo);
    void PafMF_MFD_Cotepe1704(int COOInicial, int COOFinal, const QString& PathArquivo);
    void PafMF_MFD_Cotepe1704(const QDateTime& DataInicial, const QDateTime& DataFinal, const QString& PathArquivo);
    // The Nota Gaucha's file (the TDM layout), signed.
    void GerarNotaGaucha(const QDateTime& DataInicial, const QDateTime& DataFinal, const QString& PathArquivo);
    // The CAT52 files of the period into the folder (the printer's own serial number); not signed.
    void PafMF_GerarCAT52(const QDateTime& DataInicial, const QDateTime& DataFinal, const QString& DirArquivos);
    // The binary images of the fiscal memory and of the detail memory (the whole memory unless both
    // dates are given). Refused on an inactive component before anything is sent; no file afterwards
    // raises EVOZaEADException. Assinar writes the EAD of the image to the side file of the same
    // name with the extension ".TXT"; the image itself is never touched.
    void PafMF_ArqMF_Binario(const QString& APathArquivo, bool Assinar = true);
    void PafMF_ArqMFD_Binario(const QString& APathArquivo, const QDateTime& DataInicial = QDateTime(),
                              const QDateTime& DataFinal = QDateTime(), bool Assinar = true);

    void ProgramarBitmapPromocional(int AIndice, const QByteArray& APathArquivo,
                                    TVOZaAlinhamento AAlinhamento = alCentro);

    // A DAV (pre-sale document) printed inside a managerial report: the header opens the report,
    // each item needs it open ("Efetue a abertura do DAV antes de continuar." otherwise), the closing
    // prints the totals and closes it. The item count and total live here until the next opening or
    // a closing that went through.
    void DAV_Abrir(const QDateTime& AEmissao, const QString& ADescrDocumento, const QString& ANumero,
                   const QString& ASituacao, const QString& AVendedor, const QString& AObservacao,
                   const QString& ACNPJCPF, const QString& ANomeCliente, const QString& AEndereco,
                   const QString& ANumFabricacao, const QString& AMarca, const QString& AModelo, const QString& AAno,
                   const QString& APlaca, const QString& ARenavam, int AIndice = 0);
    void DAV_RegistrarItem(const QString& ACodigo, const QString& ADescricao, const QString& AUnid,
                           const plat::Decimal& AQuantidade, const plat::Decimal& AVlrUnitario,
                           const plat::Decimal& AVlrDesconto, const plat::Decimal& AVlrAcrescimo, bool ACancelado);
    void DAV_Fechar(const QString& AObservacao, const plat::Decimal& AVlrDesconto = plat::Decimal(),
                    const plat::Decimal& AVlrAcrescimo = plat::Decimal());
    int DAVItemCount() const { return FDAVItemCount; }
    plat::Decimal DAVTotal() const { return FDAVTotal; }

    // The PAF-ECF menu's reports composed here, each printed as one managerial report of index
    // Indice, one copy. The payment methods and the DAVs sort the caller's list in place; those two
    // and the identification print their title block only for an index of 0 or less. A missing
    // identification ("IdentificacaoPaf não informado") or program record ("Parâmetros de
    // configuração do Paf-ECF não informados") stops its report before anything is sent.
    void PafMF_RelMeiosPagamento(TVOZaECFFormasPagamento* AFormasPagamento, const QString& ATituloRelatorio,
                                 int AIndiceRelatorio = 0);
    void PafMF_RelDAVEmitidos(TVOZaECFDAVs* DAVsEmitidos, const QString& TituloRelatorio, int IndiceRelatorio = 0);
    void PafMF_RelIdentificacaoPafECF(TVOZaECFIdentificacaoPAF* IdentificacaoPaf, int IndiceRelatorio = 0);
    void PafMF_RelParametrosConfiguracao(const QString& APerfilRequisitos, int AIndiceRelatorio = 0);
    void PafMF_RelParametrosConfiguracao(TVOZaECFInfoPaf* AInfoPafECF, int AIndiceRelatorio = 0);

private:
    // The signing component in use: EAD, or the component's own, made on first need.
    TVOZaEAD* EADEmUso();
    // The signed-file readings: the reading, then the signature of its file.
    void LeituraAssinada(const QString& PathArquivo, const std::function<void()>& leitura);
    void ExigeAtivo();
    void GravarEADAoLado(const QString& Imagem);
    void EnviarLinhasDAV(const QStringList& Linhas);

    TVOZaEAD* fsEAD = nullptr;
    TVOZaEAD* fsEADInterno = nullptr;
    QMetaObject::Connection fsVigiaEAD;
    int FDAVItemCount = 0;
    plat::Decimal FDAVTotal;
};

// The component that owns a driver; nullptr for a driver of any other owner.
TVOZaECF* ComponenteDonoECF(const TVOZaECFClass* AECF);
