#pragma once
// The driver of the printers of the ESC/ECF protocol, which several makers build (Bematech, Daruma,
// Epson and others). Numbered commands travel in a binary frame (SOH, sequence, command, extension,
// parameter block, sum) and come back with a category (CAT) and a 4-byte return code (RET). The
// operations fill EscECFComando and call EnviaComando with an empty text; the transport (serial, or
// the Epson library on a library port) does the exchange and leaves the parsed reply in
// EscECFResposta. The printer names its maker in register "15|0"; a few rules follow the maker's.
//
// Five units: the protocol and the error table (VOZaECFEscECF.cpp), activation, state, registers
// and value lists (VOZaECFEscECFEstado.cpp), brands, the delegated exports, the library transport
// and the answer memory (VOZaECFEscECFMarca.cpp), the documents (VOZaECFEscECFCupom.cpp) and the Z
// data (VOZaECFEscECFReducaoZ.cpp).
#include <VOZaECFBibliotecaFabricante.h>
#include <VOZaECFClass.h>

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>

class TVOZaECFEscECF;

// --- protocol: the command, the reply, the transports ----------------------------------------------

// One command, reused for every command the driver sends. The parameters are kept in an escaped form
// (every byte below 32 or above 127, and the backslash itself, as "\x" and two upper-case hexadecimal
// digits) and turned back into bytes only when the frame is built, so a text holding the four
// characters "\x1B" still travels as those four characters.
class TVOZaECFEscECFComando {
public:
    TVOZaECFEscECFComando() = default;

    // A new command: the extension, the time-out and the parameters start empty.
    void SetCMD(quint8 Value);
    quint8 CMD() const { return fsCMD; }
    void SetEXT(quint8 Value) { fsEXT = Value; }
    quint8 EXT() const { return fsEXT; }
    quint8 SEQ() const { return fsSEQ; }
    void SetSEQ(quint8 Value) { fsSEQ = Value; }
    // Seconds: the least time-out of this command; 0 = the device's own.
    int TimeOut() const { return fsTimeOut; }
    void SetTimeOut(int Value) { fsTimeOut = Value; }

    // A text: trailing blanks dropped; a "|" inside it becomes "/" (the printer splits on it).
    void AddParamString(const QByteArray& AString);
    void AddParamInteger(qint64 AInteger);
    // The value times 10^Decimais, truncated after rounding to 9 places (1.15 with 2 gives 115).
    void AddParamDouble(const plat::Decimal& ADouble, int Decimais);
    // 'D': "ddMMyyyy"; 'H' or 'T': "hhmmss"; anything else both; then FlagHV.
    void AddParamDateTime(const QDateTime& ADateTime, char Tipo = 'D', const QByteArray& FlagHV = QByteArray());

    // The parameters in their escaped form.
    const QList<QByteArray>& Params() const { return fsParams; }
    // Parameter Indice with its escapes turned back into bytes.
    QByteArray Param(int Indice) const;

    // The frame: SOH SEQ CMD EXT TBC(2, low byte first) BRC CHK. CMD 255 without extension raises
    // EVOZaECFErro.
    QByteArray Comando() const;
    // The library's command line: CMD in two hexadecimal digits, "|", each parameter and "|"; NUL
    // written "[NULL]".
    QByteArray LinhaDLL() const;
    // A raw command text: byte 1 the command, byte 2 the extension, then one parameter per line;
    // replaces the command's contents. Bad text raises EVOZaECFErro.
    void SetComandoTexto(const QByteArray& ACmd);

    // The escaped form of a text and back.
    static QByteArray Escapar(const QByteArray& Texto);
    static QByteArray Desescapar(const QByteArray& Texto);

private:
    quint8 fsCMD = 0;
    quint8 fsEXT = 0;
    quint8 fsSEQ = 0;
    int fsTimeOut = 0;
    QList<QByteArray> fsParams;
};

// The return code of a reply: the reason byte (ECF; in a reply without error, bit 0 marks the last
// block), the tax authority's, the status-request block (SPR) and the maker's flags.
class TVOZaECFEscECFRET {
public:
    // Four bytes; the same value again does nothing, a shorter one raises EVOZaECFErro.
    void SetRET(const QByteArray& Value);
    QByteArray RET() const { return fsRET; }
    quint8 ECF() const { return fsECF; }
    quint8 Fisco() const { return fsFisco; }
    quint8 SPR() const { return fsSPR; }
    quint8 Fabricante() const { return fsFabricante; }
    // The library transport gives the four bytes one by one.
    void SetBytes(quint8 AECF, quint8 AFisco, quint8 ASPR, quint8 AFabricante);
    void Clear();

private:
    QByteArray fsRET;
    quint8 fsECF = 0;
    quint8 fsFisco = 0;
    quint8 fsSPR = 0;
    quint8 fsFabricante = 0;
};

// One reply: a full reply (SOH … CHK) or a short status (DC1 or NAK, CAT, RET). Setting it parses it;
// the fields of every block of one command accumulate in Params.
class TVOZaECFEscECFResposta {
public:
    TVOZaECFEscECFResposta() = default;

    // Too short a reply or a wrong sum raise EVOZaECFSemResposta.
    void SetResposta(const QByteArray& Value);
    QByteArray Resposta() const { return fsResposta; }
    // ClearParams: the fields too.
    void Clear(bool ClearParams);

    QList<QByteArray>& Params() { return fsParams; }
    const QList<QByteArray>& Params() const { return fsParams; }
    quint8 SEQ() const { return fsSEQ; }
    quint8 CMD() const { return fsCMD; }
    quint8 EXT() const { return fsEXT; }
    quint8 CAT() const { return fsCAT; }
    void SetCAT(quint8 Value) { fsCAT = Value; }
    TVOZaECFEscECFRET& RET() { return fsRET; }
    const TVOZaECFEscECFRET& RET() const { return fsRET; }
    int TBR() const { return fsTBR; }
    QByteArray BRS() const { return fsBRS; }
    // The library transport's answer: the data and their length.
    void SetBRS(const QByteArray& Value);
    quint8 CHK() const { return fsCHK; }

    // Appends the fields of a BRS: each up to a "|", and what follows the last one.
    static void SepararCampos(const QByteArray& BRS, QList<QByteArray>& Campos);

private:
    QByteArray fsResposta;
    QList<QByteArray> fsParams;
    quint8 fsSEQ = 5;
    quint8 fsCMD = 0;
    quint8 fsEXT = 0;
    quint8 fsCAT = 0;
    TVOZaECFEscECFRET fsRET;
    int fsTBR = 0;
    QByteArray fsBRS;
    quint8 fsCHK = 0;
};

// The serial transport: synchronisation by SYN, the frame acknowledged by ACK, the reply fetched by
// ENQ and the block number, DC1 while the printer is busy, re-sends and re-synchronisation.
class TVOZaECFEscECFProtocolo {
public:
    explicit TVOZaECFEscECFProtocolo(TVOZaECFEscECF* AECFEscECF);
    virtual ~TVOZaECFEscECFProtocolo() = default;

    // A serial port only; opens the device, settles the handshake (DTR/DSR, then none, while the
    // printer stays off line) and synchronises.
    virtual void Ativar();
    virtual void Desativar();
    // One complete exchange of the driver's command (ACmd, when not empty, a raw command text);
    // the reply is in the driver's EscECFResposta.
    virtual QByteArray EnviaComando_ECF(const QByteArray& ACmd);
    virtual bool VerificaFimLeitura(QByteArray& Retorno, QDateTime& TempoLimite);

    bool Sincronizou() const { return fsSincronizou; }

protected:
    void Sincronizar();
    void PedirStatus(QByteArray& Retorno, QDateTime& TempoLimite);
    // The printer's error of the reply, with its text: CAT 12 to the out-of-paper handling, any
    // other raised as EVOZaECFSemResposta (both transports).
    void TrataErro(const QString& Erro);

    TVOZaECFEscECF* fpECFEscECF;
    bool fsSincronizou = false;
    quint8 fsFalhas = 0;
    int fsTentativasSincronizacao = 0;
    bool fsACK = false;
    quint8 fsSPR = 0;
    int fsWAKCounter = 0;
    QDateTime fsTimeOutStatus;
};

class TVOZaECFEscECF : public TVOZaECFClass {
public:
    explicit TVOZaECFEscECF(QObject* AOwner);
    ~TVOZaECFEscECF() override;

    // --- protocol ----------------------------------------------------------------------------------

    // Both forward to the current transport; an empty cmd sends EscECFComando as it stands.
    QByteArray EnviaComando_ECF(const QByteArray& cmd) override;
    bool VerificaFimLeitura(QByteArray& Retorno, QDateTime& TempoLimite) override;
    // MarcaECF when known, else "EscECF".
    QString GetModeloStr() const override;

    TVOZaECFEscECFComando* EscECFComando() const { return fsEscECFComando.get(); }
    TVOZaECFEscECFResposta* EscECFResposta() const { return fsEscECFResposta.get(); }
    TVOZaECFEscECFProtocolo* EscECFProtocolo() const { return fsEscECFProtocolo.get(); }
    // Activation swaps the transport for the port's kind.
    void SetEscECFProtocolo(std::unique_ptr<TVOZaECFEscECFProtocolo> AProtocolo);

    // The text of the reply's CAT and reason ("Categoria: 5-Erro em Cupom Fiscal" CR LF "Motivo: 1-…");
    // CAT 16 by brand.
    QString DescricaoErro() const;
    static QString DescricaoErro(quint8 CAT, quint8 Motivo, quint8 SPR, bool Epson, bool Daruma);

    // The base's activation and deactivation, for the transports.
    void AtivarBase() { TVOZaECFClass::Ativar(); }
    void DesativarBase() { TVOZaECFClass::Desativar(); }
    // The base's out-of-paper handling, for the transports.
    void TrataSemPapel() { TrataErroSemPapel(); }

    // --- end of protocol ---------------------------------------------------------------------------



    // --- activation, state and tables --------------------------------------------------------------

    void Ativar() override;
    void Desativar() override;

    QDateTime GetDataHora() override;
    QString GetNumCupom() override;
    QString GetNumCRZ() override;
    QString GetNumCRO() override;
    QString GetNumGNF() override;
    QString GetNumCDC() override;
    QString GetNumGNFC() override;
    QString GetNumGRG() override;
    QString GetNumCCF() override;
    QString GetNumCFC() override;
    QString GetNumCFD() override;
    QString GetNumNCN() override;
    QString GetNumLoja() override;
    QString GetNumECF() override;
    QString GetCNPJ() override;
    QString GetIE() override;
    QString GetIM() override;
    QByteArray GetCliche() override;
    QString GetUsuarioAtual() override;
    QString GetNumSerie() override;
    QString GetNumVersao() override;
    QString GetSubModeloECF() override;
    QDateTime GetDataHoraSB() override;
    QString GetPAF() override;
    QDateTime GetDataMovimento() override;
    QString GetNumCOOInicial() override;
    QString GetNumReducoesZRestantes() override;
    plat::Decimal GetGrandeTotal() override;
    plat::Decimal GetVendaBruta() override;
    plat::Decimal GetTotalCancelamentos() override;
    plat::Decimal GetTotalDescontos() override;
    plat::Decimal GetTotalAcrescimos() override;
    plat::Decimal GetTotalTroco() override;
    plat::Decimal GetTotalSubstituicaoTributaria() override;
    plat::Decimal GetTotalIsencao() override;
    plat::Decimal GetTotalNaoTributado() override;
    plat::Decimal GetTotalCancelamentosISSQN() override;
    plat::Decimal GetTotalDescontosISSQN() override;
    plat::Decimal GetTotalAcrescimosISSQN() override;
    plat::Decimal GetTotalSubstituicaoTributariaISSQN() override;
    plat::Decimal GetTotalIsencaoISSQN() override;
    plat::Decimal GetTotalNaoTributadoISSQN() override;
    plat::Decimal GetTotalCancelamentosOPNF() override;
    plat::Decimal GetTotalDescontosOPNF() override;
    plat::Decimal GetTotalAcrescimosOPNF() override;
    plat::Decimal GetSubtotal() override;
    plat::Decimal GetTotalPago() override;
    int GetNumUltItem() override;
    TVOZaECFEstado GetEstado() override;
    bool GetGavetaAberta() override;
    bool GetPoucoPapel() override;
    bool GetHorarioVerao() override;
    bool GetParamDescontoISSQN() override;
    TVOZaECFTipoDocumento GetTipoUltimoDocumento() override;

    void CarregaAliquotas() override;
    void LerTotaisAliquota() override;
    TVOZaECFAliquota* AchaICMSAliquota(QString& AliquotaICMS) override;
    using TVOZaECFClass::AchaICMSAliquota;
    void ProgramaAliquota(const plat::Decimal& Aliquota, QChar Tipo, const QString& Posicao) override;
    void CarregaTotalizadoresNaoTributados() override;
    void LerTotaisTotalizadoresNaoTributados() override;
    void CarregaFormasPagamento() override;
    void LerTotaisFormaPagamento() override;
    // The three searches compare the description as the printer keeps it (AjustaDescricao).
    TVOZaECFFormaPagamento* AchaFPGDescricao(const QString& Descricao, bool BuscaExata, bool IgnorarCase,
                                             bool IgnorarAcentos) override;
    TVOZaECFRelatorioGerencial* AchaRGDescricao(const QString& Descricao, bool BuscaExata, bool IgnorarCase) override;
    TVOZaECFComprovanteNaoFiscal* AchaCNFDescricao(const QString& Descricao, bool BuscaExata,
                                                   bool IgnorarCase) override;
    void ProgramaFormaPagamento(QString& Descricao, bool PermiteVinculado, const QString& Posicao) override;
    void CarregaComprovantesNaoFiscais() override;
    void LerTotaisComprovanteNaoFiscal() override;
    void ProgramaComprovanteNaoFiscal(QString& Descricao, const QString& Tipo, const QString& Posicao) override;
    void CarregaRelatoriosGerenciais() override;
    void LerTotaisRelatoriosGerenciais() override;
    void ProgramaRelatorioGerencial(QString& Descricao, const QString& Posicao) override;
    // Information register Registrador ("15|0", "99|5" …): the reply's fields joined by "|".
    QByteArray RetornaInfoECF(const QString& Registrador) override;

    // A description for a table: accents removed, cut to the printer's width.
    QString AjustaDescricao(const QString& Descricao) const;

    // --- end of activation, state and tables -------------------------------------------------------



    // --- brands, exports and answer memory ---------------------------------------------------------

    // The maker named by the printer (register "15|0", field 1); empty before activation.
    QString MarcaECF() const { return fsMarcaECF; }
    bool IsBematech() const;
    bool IsDaruma() const;
    bool IsEpson() const;

    // Texts for the printer with the brand's line feeds (CR LF; ESC LF kept or made LF).
    QByteArray AjustarQuebrasLinha(const QByteArray& Texto) const;
    QByteArray TraduzirTag(const QByteArray& ATag) override;
    QByteArray TraduzirTagBloco(const QByteArray& ATag, const QByteArray& Conteudo) override;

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
    void PafMF_GerarCAT52(const QDateTime& DataInicial, const QDateTime& DataFinal, const QString& DirArquivos,
                          const QString& NumeroSerie) override;

    // The answer-memory file chosen by the application; empty = the default name.
    QString NomeArqMemoria() const { return fsNomeArqMemoria; }
    void SetNomeArqMemoria(const QString& v) { fsNomeArqMemoria = v; }
    // The file in use, fixed at each activation.
    QString ArqMemoria() const { return fsArqMemoria; }
    void SalvarArqMemoria(bool ForcarVendaBruta = false);
    void CarregarArqMemoria();

    // --- end of brands, exports and answer memory --------------------------------------------------



    // --- documents ---------------------------------------------------------------------------------

    void AbreCupom() override;
    void VendeItem(const QString& Codigo, const QString& Descricao, const QString& AliquotaECF,
                   const plat::Decimal& Qtd, const plat::Decimal& ValorUnitario,
                   const plat::Decimal& ValorDescontoAcrescimo, const QString& Unidade,
                   const QString& TipoDescontoAcrescimo, const QString& DescontoAcrescimo,
                   int CodDepartamento) override;
    void DescontoAcrescimoItemAnterior(const plat::Decimal& ValorDescontoAcrescimo, const QString& DescontoAcrescimo,
                                       const QString& TipoDescontoAcrescimo, int NumItem) override;
    void SubtotalizaCupom(const plat::Decimal& DescontoAcrescimo, const QByteArray& MensagemRodape) override;
    void CancelaDescontoAcrescimoSubTotal(QChar TipoAcrescimoDesconto) override;
    void EfetuaPagamento(const QString& CodFormaPagto, const plat::Decimal& Valor, const QByteArray& Observacao,
                         bool ImprimeVinculado, int CodMeioPagamento) override;
    void EstornaPagamento(const QString& CodFormaPagtoEstornar, const QString& CodFormaPagtoEfetivar,
                          const plat::Decimal& Valor, const QByteArray& Observacao) override;
    void FechaCupom(const QByteArray& Observacao, int IndiceBMP) override;
    void CancelaCupom(int NumCOOCancelar) override;
    void CancelaItemVendido(int NumItem) override;
    void CancelaItemVendidoParcial(int NumItem, const plat::Decimal& Quantidade) override;
    void CancelaDescontoAcrescimoItem(int NumItem, const QString& TipoAcrescimoDesconto) override;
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
    int EstornaCCD(bool Todos) override;
    void AbreGaveta() override;
    void LeituraX() override;
    void LeituraXSerial(QStringList& Linhas) override;
    void ReducaoZ(const QDateTime& DataHora) override;
    void AbreRelatorioGerencial(int Indice) override;
    void LinhaRelatorioGerencial(const QByteArray& Linha, int IndiceBMP) override;
    void AbreCupomVinculado(const QString& COO, const QString& CodFormaPagto, const QString& CodComprovanteNaoFiscal,
                            const plat::Decimal& Valor) override;
    void LinhaCupomVinculado(const QByteArray& Linha) override;
    void SegundaViaVinculado() override;
    void ReimpressaoVinculado() override;
    void FechaRelatorio() override;
    void PulaLinhas(int NumLinhas) override;
    void CortaPapel(bool CorteParcial) override;
    void MudaHorarioVerao() override;
    void MudaHorarioVerao(bool EHorarioVerao) override;
    void MudaArredondamento(bool Arredondar) override;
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
    void IdentificaOperador(const QString& Nome) override;
    void IdentificaPAF(const QString& NomeVersao, const QString& MD5) override;
    bool TestaPodeAbrirCupom() override;

    // Reverses linked receipts from NumCupomFiscal on, forwards or backwards, until the printer
    // refuses one: the number reversed. A refusal of the first is raised.
    int EstornaCCD(int NumCupomFiscal, bool ADiante);
    // The printer's XML of the documents Inicial to Final, all its fields joined.
    QByteArray CapturaXMLCupom(const QString& Inicial, const QString& Final, int Tipo);

    // --- end of documents --------------------------------------------------------------------------



    // --- Z data ------------------------------------------------------------------------------------

    QString GetDadosUltimaReducaoZ() override;

    // --- end of Z data -----------------------------------------------------------------------------

protected:
    friend class TVOZaECFEscECFProtocolo;
    friend class TVOZaECFEscECFProtocoloEpsonDLL;

    // --- protocol (own fields) ---

    std::unique_ptr<TVOZaECFEscECFComando> fsEscECFComando;
    std::unique_ptr<TVOZaECFEscECFResposta> fsEscECFResposta;
    std::unique_ptr<TVOZaECFEscECFProtocolo> fsEscECFProtocolo;

    // --- activation, state and tables (own fields) ---

    QString fsVersaoEscECF;
    QString fsNumVersao;
    QString fsNumCRO;
    QString fsNumECF;
    QString fsNumLoja;
    QDateTime fsDataHoraSB;
    QString fsPAF;
    bool fsEmPagamento = false;

    // --- brands, exports and answer memory (own fields) ---

    QString fsMarcaECF;
    QString fsModeloECF;
    // The device's port and parameter string while a maker driver holds it.
    QString fsDevicePorta;
    QString fsDeviceParams;
    QString fsNomeArqMemoria;
    QString fsArqMemoria;

    // The maker's own driver for one delegated export, and its end: the device given back and this
    // driver active again, also when the export failed.
    std::unique_ptr<TVOZaECFClass> CriarECFClassPorMarca();
    void DestruirECFClassPorMarca(std::unique_ptr<TVOZaECFClass> AECF);
    void ExportarPorMarca(const std::function<void(TVOZaECFClass*)>& Exportar, const std::function<void()>& Base);

    // --- documents (own fields) ---

    // The command as it stands, with its own least time-out (seconds) when given.
    void EnviarEscECF(int TimeOutComando = 0);
    // The reply's fields into the answer memory under these names, only when there are that many.
    void GuardarCampos(std::initializer_list<const char*> Nomes);
    QByteArray CampoResposta(int Indice) const;
    void AddParamTexto(const QString& Texto, int MaxCaracteres);
    void AddParamsConsumidor();
    // The consumer of the receipt, when it was not sent at the opening; a refusal is not the
    // receipt's failure.
    void EnviarConsumidor();
    // The operator the printer reports, by its maker's register (Bematech "99|05" field 3, Epson
    // "99|17", Daruma "130"); empty when the reading fails; none for the other makers, which have no
    // such register.
    std::optional<QString> OperadorDaImpressora();
    QStringList LinhasResposta();
    // Withdrawal (2) or supply (1).
    void MovimentoCaixa(int Tipo, const plat::Decimal& Valor, const QByteArray& Obs);
    // The fiscal-memory reading by dates (both given) or by Z counters.
    void LeituraMF(bool Serial, bool Simplificada, const QDateTime* DataInicial, const QDateTime* DataFinal,
                   int ReducaoInicial, int ReducaoFinal);



    // --- Z data (own fields) ---



    // --- end of own fields ---
};

// --- brands, exports and answer memory: the library transport ---------------------------------------

// The same exchange through the maker's library InterfaceEpson.dll, on a library port ("USB", "DLL"):
// the command line in, "CAT|ECF|Fisco|SPR|Fabricante|fields…" out.
class TVOZaECFEscECFProtocoloEpsonDLL : public TVOZaECFEscECFProtocolo {
public:
    // Binds the three entry points; a missing one raises EVOZaECFErro.
    explicit TVOZaECFEscECFProtocoloEpsonDLL(TVOZaECFEscECF* AECFEscECF);

    void Ativar() override;
    void Desativar() override;
    QByteArray EnviaComando_ECF(const QByteArray& ACmd) override;
    bool VerificaFimLeitura(QByteArray& Retorno, QDateTime& TempoLimite) override;

protected:
    using TEPSON_Serial_Abrir_Porta = int (*)(int Velocidade, int Porta);
    using TEPSON_Serial_Fechar_Porta = int (*)();
    using TEPSON_Send_From_FileEX = int (*)(const char* Comando, char* Resposta);

    std::unique_ptr<TVOZaECFBibliotecaFabricante> fsBiblioteca;
    TEPSON_Serial_Abrir_Porta xEPSON_Serial_Abrir_Porta = nullptr;
    TEPSON_Serial_Fechar_Porta xEPSON_Serial_Fechar_Porta = nullptr;
    TEPSON_Send_From_FileEX xEPSON_Send_From_FileEX = nullptr;
    QByteArray BufferOut;
};

// --- end of brands, exports and answer memory: the library transport --------------------------------
