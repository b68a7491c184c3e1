#pragma once
// The driver of the Daruma printers. One serial line, three generations of commands:
//  - the printers with a detail memory (FS-600, FS-2100T, FS-600 USB, FS-700L/H/M, MACH1/2/3): commands
//    that begin with FS and end with an XOR check byte; replies ":" + error, extended error and warning
//    fields + the data + CR; the printer's values are numbered information registers (FS R 0xC8 + n);
//  - the FS-2000: ESC commands ended by CR;
//  - the FS-345 and FS-315 (and any legacy printer not recognised): another ESC set, ended by CR.
// The generation is learnt at activation (GetNumVersao) and decides every later command: an MFD
// printer is one whose MFD() is true, the FS-2000 the version "2000", the FS-345 family the rest.
//
// Three units: the protocol with activation (VOZaECFDaruma.cpp), state, counters, tables and Z data
// (VOZaECFDarumaEstado.cpp), documents and readings (VOZaECFDarumaCupom.cpp).
#include <VOZaECFBibliotecaFabricante.h>
#include <VOZaECFClass.h>

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <tuple>

// The models, in their fixed order: the operations compare them by it ("below fs600", "above
// fs700L"), and an MFD printer whose code is not known (fsIndefinido) counts as above all of them.
enum TVOZaModelosDaruma : int {
    fs315, fs345, fs2000, fs600, fs2100T, fs600USB, fs700L, fs700H, fs700M, fsMACH1, fsMACH2, fsMACH3, fsIndefinido
};

class TVOZaECFDaruma : public TVOZaECFClass {
public:
    explicit TVOZaECFDaruma(QObject* AOwner);
    ~TVOZaECFDaruma() override;

    // --- protocol ----------------------------------------------------------------------------------

    // A serial port only. Reads the state as a first contact, identifies the printer (an empty
    // version raises EVOZaECFNaoInicializado) and puts an MFD printer on line; any failure deactivates
    // the driver and is raised again.
    void Ativar() override;

    // Up to ten sends of one command: a busy printer (warning 40, errors 35 and 99) is asked again
    // 100 ms later; after the tenth busy answer its error is raised. Any other failure at once.
    QByteArray EnviaComando_ECF(const QByteArray& cmd) override;
    // Complete when nothing more is waiting and the bytes hold a reply (":" … CR), or, for a serial
    // reading, when 0xFF CR has come.
    bool VerificaFimLeitura(QByteArray& Retorno, QDateTime& TempoLimite) override;
    // Polls the printer's status byte of its generation; never raises (no answer: not yet).
    bool VerificaFimImpressao(QDateTime& TempoLimite) override;
    // Register 82 names an MFD printer (version from register 83, decimals from 139); without an
    // answer the legacy probe ESC 0xC3 names the older ones. Kept until the next activation.
    QString GetNumVersao() override;
    // An MFD information register 1..578 (trimmed, NULs as blanks); empty on a legacy printer. A
    // reply of another register three times raises EVOZaECFSemResposta.
    QByteArray RetornaInfoECF(const QString& Registrador) override;
    QByteArray TraduzirTag(const QByteArray& ATag) override;
    QByteArray TraduzirTagBloco(const QByteArray& ATag, const QByteArray& Conteudo) override;

    // The command with its check byte (FS commands and GS ACK; a check byte of 0x1B, 0x1C or 0x1D of
    // an FS command is followed by 0x00) or with CR (every other command); empty for empty.
    static QByteArray MontaFrame(const QByteArray& cmd);
    // From the last colon of the first run of colons to the end, when a CR comes after it; else empty.
    static QByteArray ExtraiResposta(const QByteArray& Bytes);
    // One send: frame, transmit, read, extract, then the error, extended-error and warning fields;
    // a printer's error raises EVOZaECFSemResposta "Erro retornado pela Impressora: " … (out of paper
    // goes to TrataErroSemPapel), the paper-low warning goes to AvisaPoucoPapel.
    QByteArray EnviaComandoDaruma(const QByteArray& cmd);
    // The extended error's text (1..301); any other code "Erro não documentado".
    static QString DescricaoErroEstendido(int Codigo);
    // The driver's text of an error code, or "Erro retornado pelo ECF: " + the code in 2 digits.
    static QString DescricaoErro(int Codigo);
    static QByteArray TrocaNulos(const QByteArray& Texto);
    // Character Posicao (from 1) of a reply as a hexadecimal digit; -1 when it is none or missing.
    static int DigitoHexa(const QByteArray& Resposta, int Posicao);
    // GS BS on an MFD printer; nothing on the others.
    void ComutaOnLine();
    // The print-control sequences removed from a serial reading, longest first.
    QByteArray RemoveComandosImpressao(const QByteArray& Texto) const;
    // A serial reading: sent awaiting 0xFF CR (lTimeOut seconds at least), its print-control
    // sequences removed, its lines into Linhas (emptied first).
    void LeituraSerial(const QByteArray& cmd, int lTimeOut, QStringList& Linhas);

    TVOZaModelosDaruma ModeloDaruma() const { return fsModeloDaruma; }
    // The fields of the last reply.
    int Erro() const { return fsErro; }
    int ErroSTD() const { return fsErroSTD; }
    int CodAviso() const { return fsCodAviso; }
    bool EsperaFFCR() const { return fsEsperaFFCR; }
    void SetEsperaFFCR(bool v) { fsEsperaFFCR = v; }
    // The generation, as the operations test it.
    bool EhFS2000() const { return !fpMFD && fsNumVersao == QLatin1String("2000"); }
    bool EhFS345() const { return !fpMFD && fsNumVersao != QLatin1String("2000"); }
    // The version read as a number (0 when it is not one).
    int NumVersaoInt();

    // --- end of protocol ---------------------------------------------------------------------------



    // --- state, counters, tables and Z data --------------------------------------------------------

    TVOZaECFEstado GetEstado() override;
    bool GetGavetaAberta() override;
    bool GetPoucoPapel() override;
    bool GetHorarioVerao() override;
    bool GetArredonda() override;
    bool GetParamDescontoISSQN() override;

    QDateTime GetDataHora() override;
    QDateTime GetDataHoraSB() override;
    QDateTime GetDataMovimento() override;
    QDateTime GetDataHoraUltimaReducaoZ() override;
    QString GetNumCupom() override;
    QString GetNumCCF() override;
    QString GetNumECF() override;
    QString GetNumLoja() override;
    QString GetNumCRO() override;
    QString GetNumCRZ() override;
    QString GetNumGNF() override;
    QString GetNumCOOInicial() override;
    QString GetNumGRG() override;
    QString GetNumCDC() override;
    QString GetNumCFC() override;
    QString GetNumReducoesZRestantes() override;
    QString GetNumSerie() override;
    QString GetNumSerieMFD() override;
    QString GetSubModeloECF() override;
    QString GetPAF() override;
    QString GetCNPJ() override;
    QString GetIE() override;
    QString GetIM() override;
    QByteArray GetCliche() override;
    QString GetUsuarioAtual() override;
    int GetNumUltItem() override;

    plat::Decimal GetSubtotal() override;
    plat::Decimal GetTotalPago() override;
    plat::Decimal GetGrandeTotal() override;
    plat::Decimal GetVendaBruta() override;
    plat::Decimal GetTotalDescontos() override;
    plat::Decimal GetTotalCancelamentos() override;
    plat::Decimal GetTotalIsencao() override;
    plat::Decimal GetTotalNaoTributado() override;
    plat::Decimal GetTotalSubstituicaoTributaria() override;
    plat::Decimal GetTotalAcrescimos() override;
    plat::Decimal GetTotalTroco() override;
    plat::Decimal GetTotalDescontosISSQN() override;
    plat::Decimal GetTotalAcrescimosISSQN() override;
    plat::Decimal GetTotalCancelamentosISSQN() override;
    plat::Decimal GetTotalDescontosOPNF() override;
    plat::Decimal GetTotalAcrescimosOPNF() override;
    plat::Decimal GetTotalCancelamentosOPNF() override;
    plat::Decimal GetTotalSubstituicaoTributariaISSQN() override;
    plat::Decimal GetTotalIsencaoISSQN() override;
    plat::Decimal GetTotalNaoTributadoISSQN() override;
    plat::Decimal GetTotalNaoFiscal() override;

    // The legacy counters block (ESC 0xF4), read once until a document drops it.
    QByteArray LeRet244();

    void CarregaAliquotas() override;
    void LerTotaisAliquota() override;
    TVOZaECFAliquota* AchaICMSAliquota(QString& AliquotaICMS) override;
    using TVOZaECFClass::AchaICMSAliquota;
    void ProgramaAliquota(const plat::Decimal& Aliquota, QChar Tipo, const QString& Posicao) override;
    void CarregaTotalizadoresNaoTributados() override;
    void LerTotaisTotalizadoresNaoTributados() override;
    void CarregaFormasPagamento() override;
    void LerTotaisFormaPagamento() override;
    void ProgramaFormaPagamento(QString& Descricao, bool PermiteVinculado, const QString& Posicao) override;
    void CarregaComprovantesNaoFiscais() override;
    void LerTotaisComprovanteNaoFiscal() override;
    void ProgramaComprovanteNaoFiscal(QString& Descricao, const QString& Tipo, const QString& Posicao) override;
    void CarregaRelatoriosGerenciais() override;
    void LerTotaisRelatoriosGerenciais() override;
    void ProgramaRelatorioGerencial(QString& Descricao, const QString& Posicao) override;

    // The linked-receipt vouchers of the legacy printers (loaded on first use), apart from the
    // component's voucher list.
    TVOZaECFComprovantesNaoFiscais* GetComprovantesNaoFiscaisVinculado();
    TVOZaECFComprovanteNaoFiscal* AchaCNFVincDescricao(const QString& Descricao);
    TVOZaECFComprovanteNaoFiscal* AchaCNFVincIndice(const QString& Indice);

    // The last Z from register 140 (MFD printers); empty on the legacy ones.
    QString GetDadosUltimaReducaoZ() override;

    // --- end of state, counters, tables and Z data -------------------------------------------------



    // --- documents ---------------------------------------------------------------------------------

    void AbreCupom() override;
    void VendeItem(const QString& Codigo, const QString& Descricao, const QString& AliquotaECF,
                   const plat::Decimal& Qtd, const plat::Decimal& ValorUnitario,
                   const plat::Decimal& ValorDescontoAcrescimo, const QString& Unidade,
                   const QString& TipoDescontoAcrescimo, const QString& DescontoAcrescimo,
                   int CodDepartamento) override;
    void DescontoAcrescimoItemAnterior(const plat::Decimal& ValorDescontoAcrescimo, const QString& DescontoAcrescimo,
                                       const QString& TipoDescontoAcrescimo, int NumItem) override;
    void CancelaItemVendido(int NumItem) override;
    void CancelaItemVendidoParcial(int NumItem, const plat::Decimal& Quantidade) override;
    void CancelaDescontoAcrescimoItem(int NumItem, const QString& TipoAcrescimoDesconto) override;
    void LegendaInmetroProximoItem() override;
    void SubtotalizaCupom(const plat::Decimal& DescontoAcrescimo, const QByteArray& MensagemRodape) override;
    void CancelaDescontoAcrescimoSubTotal(QChar TipoAcrescimoDesconto) override;
    void EfetuaPagamento(const QString& CodFormaPagto, const plat::Decimal& Valor, const QByteArray& Observacao,
                         bool ImprimeVinculado, int CodMeioPagamento) override;
    void EstornaPagamento(const QString& CodFormaPagtoEstornar, const QString& CodFormaPagtoEfetivar,
                          const plat::Decimal& Valor, const QByteArray& Observacao) override;
    void FechaCupom(const QByteArray& Observacao, int IndiceBMP) override;
    void CancelaCupom(int NumCOOCancelar) override;

    void NaoFiscalCompleto(const QString& CodCNF, const plat::Decimal& Valor, const QString& CodFormaPagto,
                           const QByteArray& Obs, int IndiceBMP) override;
    void AbreNaoFiscal(const QString& CPF_CNPJ, const QString& Nome, const QString& Endereco) override;
    void RegistraItemNaoFiscal(const QString& CodCNF, const plat::Decimal& Valor, const QByteArray& Obs) override;
    void SubtotalizaNaoFiscal(const plat::Decimal& DescontoAcrescimo, const QByteArray& MensagemRodape) override;
    void EfetuaPagamentoNaoFiscal(const QString& CodFormaPagto, const plat::Decimal& Valor,
                                  const QByteArray& Observacao, bool ImprimeVinculado) override;
    void FechaNaoFiscal(const QByteArray& Observacao, int IndiceBMP) override;
    void CancelaNaoFiscal() override;
    void CancelaItemNaoFiscal(int AItem) override;
    void Sangria(const plat::Decimal& Valor, const QByteArray& Obs, const QString& DescricaoCNF,
                 const QString& DescricaoFPG, int IndiceBMP) override;
    void Suprimento(const plat::Decimal& Valor, const QByteArray& Obs, const QString& DescricaoCNF,
                    const QString& DescricaoFPG, int IndiceBMP) override;

    void AbreRelatorioGerencial(int Indice) override;
    void LinhaRelatorioGerencial(const QByteArray& Linha, int IndiceBMP) override;
    void AbreCupomVinculado(const QString& COO, const QString& CodFormaPagto, const QString& CodComprovanteNaoFiscal,
                            const plat::Decimal& Valor) override;
    void LinhaCupomVinculado(const QByteArray& Linha) override;
    void SegundaViaVinculado() override;
    void ReimpressaoVinculado() override;
    void FechaRelatorio() override;

    void LeituraX() override;
    void LeituraXSerial(QStringList& Linhas) override;
    void ReducaoZ(const QDateTime& DataHora) override;
    void LeituraMemoriaFiscal(const QDateTime& DataInicial, const QDateTime& DataFinal, bool Simplificada) override;
    void LeituraMemoriaFiscal(int ReducaoInicial, int ReducaoFinal, bool Simplificada) override;
    void LeituraMemoriaFiscalSerial(const QDateTime& DataInicial, const QDateTime& DataFinal, QStringList& Linhas,
                                    bool Simplificada) override;
    void LeituraMemoriaFiscalSerial(int ReducaoInicial, int ReducaoFinal, QStringList& Linhas,
                                    bool Simplificada) override;
    void LeituraMFDSerial(const QDateTime& DataInicial, const QDateTime& DataFinal, QStringList& Linhas,
                          TVOZaECFTipoDocumentoSet Documentos) override;
    void LeituraMFDSerial(int COOInicial, int COOFinal, QStringList& Linhas,
                          TVOZaECFTipoDocumentoSet Documentos) override;

    void AbreGaveta() override;
    void CortaPapel(bool CorteParcial) override;
    void MudaHorarioVerao() override;
    void MudaHorarioVerao(bool EHorarioVerao) override;
    void MudaArredondamento(bool Arredondar) override;
    void ImpactoAgulhas(int NivelForca) override;
    void ImprimeCheque(const QString& Banco, const plat::Decimal& Valor, const QString& Favorecido,
                       const QString& Cidade, const QDateTime& Data, const QString& Observacao) override;
    void CancelaImpressaoCheque() override;
    void IdentificaOperador(const QString& Nome) override;
    void IdentificaPAF(const QString& NomeVersao, const QString& MD5) override;
    bool DecodificaTexto(QChar Operacao, const QString& Texto, QString& Resposta) override;
    // The decimals are the printer's, read at identification: nothing to set.
    void SetDecimaisPreco(int Value) override;
    void SetDecimaisQtd(int Value) override;

    // The 31 document flags of the MFD readings.
    static QByteArray DocumentosToStr(TVOZaECFTipoDocumentoSet Documentos);
    // Pre-sale mode on a model after fs700M.
    bool PreVendaHabilitada() const;

    // --- end of documents --------------------------------------------------------------------------

protected:
    // --- protocol (own fields) ---

    QString fsNumVersao;
    TVOZaModelosDaruma fsModeloDaruma = fsIndefinido;
    QString fsSubModeloECF;
    int fsErro = 0;
    int fsErroSTD = 0;
    int fsCodAviso = 0;
    // The reply now awaited ends with 0xFF CR (serial readings); cleared after every send.
    bool fsEsperaFFCR = false;
    std::array<QByteArray, 23> fsComandosImpressao;



    // --- state, counters, tables and Z data (own fields) ---

    QString fsNumECF;
    QString fsNumLoja;
    QString fsUsuarioAtual;
    QString fsNumCRO;
    // 'S' rounds, 'N' truncates, ' ' not read yet.
    QChar fsArredonda = QLatin1Char(' ');
    QByteArray fsRet244;
    std::unique_ptr<TVOZaECFComprovantesNaoFiscais> fsCNFVinc;



    // --- documents (own fields) ---

    // Amount still to pay and payment phase, back to "not set" at every sale, close and cancel;
    // the register cache (fsRet244) dropped with them.
    void ZeraControleCupom();
    // An index above 5 raises; one above 0 becomes 0 when the text holds a bar-code tag.
    void ValidaIndiceBMP(int& IndiceBMP, const QByteArray& Texto);
    // Document (20) FF name (30) FF address (79) FF, as an MFD document opens with it.
    QByteArray BlocoConsumidor();
    // The reply fields after an MFD command: cleared, then each (name, position, length, trimmed).
    void GuardaCampos(const QByteArray& Resposta, std::initializer_list<std::tuple<const char*, int, int, bool>> Campos);
    QString CampoGuardado(const char* Nome) const;
    // The consumer at the closing, in the form of the printer.
    void EnviaConsumidorRodape();
    // The linked receipts printed after the last receipt, reversed before it is cancelled (MFD).
    void EstornaVinculadosAposCupom();
    // Withdrawal (0xE3) or supply (0xEC) on an MFD printer.
    void MovimentoDeCaixa(quint8 Codigo, const plat::Decimal& Valor, const QByteArray& Obs, int IndiceBMP);
    // The fiscal-memory reading's command and kind, printed or serial.
    QByteArray ComandoLeituraMF(bool Simplificada, bool Serial) const;

    // COO and CCF of the receipt opened by this driver.
    QString fsNumCupom;
    QString fsNumCCF;
    int fsNumUltimoItem = 0;
    // Net total of the last subtotal or close (MFD).
    plat::Decimal fsSubTotal;
    // Empty: not set.
    std::optional<plat::Decimal> fsTotalAPagar;
    bool fsEmPagamento = false;
    // The open report on an MFD printer: 'G' managerial, 'V' linked receipt, ' ' none or unknown.
    QChar fsTipoRel = QLatin1Char(' ');



    // --- end of own fields ---



    // --- maker library and files (VOZaECFDarumaBiblioteca.cpp) ---------------------------------------
    // DarumaFrameWork is loaded for one operation and let go at its end; while it works the driver's
    // port is closed, and the driver's activity is given back as it was, whatever happens. The
    // library writes in a private folder of its own (mode 0700): only the file asked for is
    // replaced in the user's folder.
public:
    void EspelhoMFD_DLL(const QDateTime& DataInicial, const QDateTime& DataFinal, const QByteArray& NomeArquivo,
                        TVOZaECFTipoDocumentoSet Documentos) override;
    void EspelhoMFD_DLL(int COOInicial, int COOFinal, const QByteArray& NomeArquivo,
                        TVOZaECFTipoDocumentoSet Documentos) override;
    void ArquivoMFD_DLL(const QDateTime& DataInicial, const QDateTime& DataFinal, const QByteArray& NomeArquivo,
                        TVOZaECFTipoDocumentoSet Documentos, TVOZaECFFinalizaArqMFD Finalidade) override;
    void ArquivoMFD_DLL(int ContInicial, int ContFinal, const QByteArray& NomeArquivo,
                        TVOZaECFTipoDocumentoSet Documentos, TVOZaECFFinalizaArqMFD Finalidade,
                        TVOZaECFTipoContador TipoContador) override;
    void ArquivoMF_Binario_DLL(const QByteArray& NomeArquivo) override;
    void ArquivoMFD_Binario_DLL(TVOZaECFTipoDownloadMFD Tipo, const QByteArray& NomeArquivo,
                                const QByteArray& StrInicial, const QByteArray& StrFinal) override;
    // The library's CAT52 files of the period, in DirArquivos.
    void PafMF_GerarCAT52(const QDateTime& DataInicial, const QDateTime& DataFinal, const QString& DirArquivos,
                          const QString& NumeroSerie) override;
    void ProgramarBitmapPromocional(int AIndice, const QByteArray& APathArquivo,
                                    TVOZaAlinhamento AAlinhamento) override;
    // The library's part of IdentificaPAF: both texts into its settings; every failure only logged.
    void IdentificaPAFDLL(const QString& NomeVersao, const QString& MD5);

    // The nine entry points (each left alone when bound): "Erro ao carregar a função: " + name +
    // " de: DarumaFrameWork.dll" for a missing library or entry point.
    void CarregaFuncoesDLL();
    // Lets the library go (every entry point cleared) and gives it 300 ms to free the port.
    void LiberaDLL();
    // The library's settings for this printer and APasta (the program folder when empty), in their
    // order; a result other than 1 raises the call's text.
    void ConfiguraDLL(const QString& APasta);
    static QString DescricaoRetornoDLL(int Codigo);

protected:
    using TDarumaFuncao1 = int (*)(const char*);
    using TDarumaFuncao2 = int (*)(const char*, const char*);
    using TDarumaFuncao3 = int (*)(const char*, const char*, const char*);
    using TDarumaFuncao4 = int (*)(const char*, const char*, const char*, const char*);
    using TDarumaFuncao7 = int (*)(const char*, const char*, const char*, const char*, const char*, const char*,
                                   const char*);
    TDarumaFuncao3 xeCarregarBitmapPromocional_ECF_Daruma = nullptr;
    TDarumaFuncao1 xeDefinirModoRegistro_Daruma = nullptr;
    int (*xeDefinirProduto)() = nullptr;
    TDarumaFuncao2 xregAlterarValor_Daruma = nullptr;
    TDarumaFuncao3 xrGerarEspelhoMFD_ECF_Daruma = nullptr;
    TDarumaFuncao4 xrGerarRelatorio_ECF_Daruma = nullptr;
    TDarumaFuncao7 xrGerarRelatorioOffline_ECF_Daruma = nullptr;
    TDarumaFuncao1 xrEfetuarDownloadMF_ECF_Daruma = nullptr;
    TDarumaFuncao4 xrEfetuarDownloadMFD_ECF_Daruma = nullptr;
    TVOZaECFBibliotecaFabricante fsBiblioteca{this, QStringLiteral("DarumaFrameWork.dll"),
                                              QStringLiteral("Erro ao carregar a função: ")};

private:
    struct TArquivoDLL;
    // Load, configure for the working folder, close the port, call, place the file; then always
    // unload and give the driver its activity back.
    // AFuncao is the entry point (logged), ANome the name the error messages give it.
    void ExecutaDLL(const QString& APasta, const char* AFuncao, const char* ANome, const std::function<int()>& AChamada,
                    const std::function<void()>& AColoca = {});
    void ArquivoTextoDLL(TArquivoDLL& AArquivo);
    // A legal file by the library's report: read from the printer when the driver or the ESC/ECF
    // component holds it, else from the printer's binaries.
    void RelatorioTextoDLL(TArquivoDLL& AArquivo);
    void ArquivoBinarioDLL(const QByteArray& NomeArquivo, const char* ANome,
                           const std::function<int(const QByteArray&)>& AChamada);

    // --- end of maker library and files ---------------------------------------------------------------
};

// --- unit routines (the ESC/ECF driver uses them for its Daruma printers) ---------------------------

// "<e>", "<n>", "<s>", "<c>" and their closings as ESC sequences; any other tag, nothing.
QByteArray TraduzirTagDaruma(const QByteArray& ATag);
// A bar-code block with ECF's bar-code settings; any other block's content unchanged.
QByteArray TraduzirTagBlocoDaruma(const QByteArray& ATag, const QByteArray& Conteudo, TVOZaECFClass* ECF);
// The bar-code command of type Tipo (1..11) in the form of the calling driver (this one or ESC/ECF).
QByteArray ComandoCodBarrasDaruma(int Tipo, const QByteArray& Conteudo, TVOZaECFClass* ECF);
// The text of a detail-memory or device error code; any other "Erro não catalogado!".
QString DescricaoErroMFDDaruma(quint8 Codigo);

// --- end of unit routines ---
