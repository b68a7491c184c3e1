#pragma once
// The driver of the Epson printers. They speak one framed protocol: STX, a sequence number, the
// command and its extension as two bytes each, the parameters after FS, ETX and a four-digit sum;
// every control byte inside a field goes behind ESC. The reply carries the same sequence, the
// printer's and the fiscal status words, a return code and the data fields. On a library port the
// same commands go, in their text form ("0A01|0000||"), through the maker's library.
//
// Four units: the protocol with activation, state, information and tables (VOZaECFEpson.cpp), the
// documents and readings (VOZaECFEpsonCupom.cpp), and the maker's library, cheques and detail-memory
// files (VOZaECFEpsonBiblioteca.cpp).
#include <VOZaECFBibliotecaFabricante.h>
#include <VOZaECFClass.h>

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class TVOZaECFEpson;

// --- protocol: the command and the reply ------------------------------------------------------------

// One command, reused for every command the driver sends. Each new command code advances the
// sequence (0x82, 0x83 … 0xFF, then 0x81 again: 0x80 is the printer's progress notice), also when
// the code is refused; a retransmission sends the same frame with the same sequence.
class TVOZaECFEpsonComando {
public:
    TVOZaECFEpsonComando();

    // Four hexadecimal digits ("0A01") or the two bytes themselves; anything else raises
    // EVOZaECFErro. A new command clears the parameters, the extension (0000) and the time-out.
    void SetComando(const QByteArray& Value);
    void SetExtensao(const QByteArray& Value);
    QByteArray Comando() const { return fsComando; }
    QByteArray Extensao() const { return fsExtensao; }

    void AddParamString(const QByteArray& AString);
    void AddParamInteger(qint64 AInteger);
    // The value times 10^CasasDecimais, rounded half to even, without separator.
    void AddParamDouble(const plat::Decimal& ADouble, int CasasDecimais);
    void AddParamBool(bool ABool);
    // 'H' or 'T': the time "hhnnss"; anything else: the date "ddmmyyyy".
    void AddParamDateTime(const QDateTime& ADateTime, char Tipo = 'D');

    // Seconds: the least time-out of this command; 0 = the driver's own.
    int TimeOut() const { return fsTimeOut; }
    void SetTimeOut(int Value) { fsTimeOut = Value; }

    // The serial frame, with its checksum.
    QByteArray FrameEnvio() const;
    // The library's text form: "CMD|EXT" and "|" + each parameter (a "|" inside one becomes "/").
    QByteArray FrameEnvioDLL() const;
    // The escaped parameters, as they go on the wire.
    const QList<QByteArray>& Params() const { return fsParams; }
    quint8 Seq() const { return fsSeq; }

private:
    QByteArray fsComando;
    QByteArray fsExtensao;
    QList<QByteArray> fsParams;
    quint8 fsSeq = 0x81;
    int fsTimeOut = 0;
};

// One reply, parsed when it is set: a serial frame (checked and unescaped) or the library's
// "status|:|data" text.
class TVOZaECFEpsonResposta {
public:
    explicit TVOZaECFEpsonResposta(TVOZaECFEpson* AOwner);

    // Clears every field, then parses; a damaged frame raises EVOZaECFErro with its reason. An
    // empty value leaves the reply cleared.
    void SetResposta(const QByteArray& Value);
    QByteArray Resposta() const { return fsResposta; }
    quint8 Seq() const { return fsSeq; }
    int StatusPrinter() const { return fsStatusPrinter; }
    int StatusFiscal() const { return fsStatusFiscal; }
    // Four upper-case hexadecimal digits, "0000" for success.
    QString Retorno() const { return fsRetorno; }
    // The text of the return code; empty for success and for a code the printer's table lacks.
    QString DescRetorno() const;
    // The data fields, unescaped.
    const QList<QByteArray>& Params() const { return fsParams; }
    QByteArray ChkSum() const { return fsChkSum; }

private:
    void Limpa();

    TVOZaECFEpson* fsOwner;
    QByteArray fsResposta;
    quint8 fsSeq = 0;
    int fsStatusPrinter = 0;
    int fsStatusFiscal = 0;
    QString fsRetorno;
    QList<QByteArray> fsParams;
    QByteArray fsChkSum;
};

class TVOZaECFEpson : public TVOZaECFClass {
public:
    explicit TVOZaECFEpson(QObject* AOwner);
    ~TVOZaECFEpson() override;

    // --- protocol ----------------------------------------------------------------------------------

    // The operations prepare EpsonComando and call EnviaComando with an empty text; a non-empty one
    // is a raw command "CMD FS EXT FS param …". The reply is in EpsonResposta (its bytes in
    // RespostaComando); the result is always empty. A return code with a text raises
    // EVOZaECFSemResposta "Erro retornado pela Impressora: Epson …" with the code in it.
    QByteArray EnviaComando_ECF(const QByteArray& cmd) override;
    // Acknowledges each complete reply (NAK for a damaged one, which the printer sends again), drops
    // the progress notice and a reply of another sequence.
    bool VerificaFimLeitura(QByteArray& Retorno, QDateTime& TempoLimite) override;

    bool VerificaChecksum() const { return fsVerificaChecksum; }
    void SetVerificaChecksum(bool v) { fsVerificaChecksum = v; }
    TVOZaECFEpsonComando* EpsonComando() const { return fsEpsonComando.get(); }
    TVOZaECFEpsonResposta* EpsonResposta() const { return fsEpsonResposta.get(); }
    // The port is a library port: every command goes through the maker's library.
    bool UsarDLL() const { return fsUsarDLL; }

    QByteArray TraduzirTag(const QByteArray& ATag) override;
    QByteArray TraduzirTagBloco(const QByteArray& ATag, const QByteArray& Conteudo) override;

    // --- end of protocol ---------------------------------------------------------------------------



    // --- activation, state and tables --------------------------------------------------------------

    // A serial port or a library port; the printer's configuration (columns, decimals, cheque and
    // CMC7) is read at the first activation of the object, trying the other of 38,400 and 115,200
    // baud when the printer stays silent.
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
    QString GetNumSerieMFD() override;
    QString GetNumVersao() override;
    QString GetSubModeloECF() override;
    QDateTime GetDataHoraSB() override;
    QString GetPAF() override;
    QDateTime GetDataMovimento() override;
    QDateTime GetDataHoraUltimaReducaoZ() override;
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
    // From the fiscal status word (0810), and 0A0A's payment phase for an open receipt.
    TVOZaECFEstado GetEstado() override;
    bool GetGavetaAberta() override;
    bool GetPoucoPapel() override;
    bool GetHorarioVerao() override;
    bool GetParamDescontoISSQN() override;
    TVOZaECFTipoDocumento GetTipoUltimoDocumento() override;
    QString GetDadosUltimaReducaoZ() override;

    // The raw replies of the totals (0906), counters (0907) and dates (080A), each sent once until
    // the next LimpaCache; Todos also empties the answer memory.
    QByteArray GetRet0906();
    QByteArray GetRet0907();
    QByteArray GetRet080A();
    void LimpaCache(bool Todos);

    void CarregaAliquotas() override;
    void LerTotaisAliquota() override;
    // "T18" is looked up as "TT18", "SF" as "FS"; a non-taxed code ends as its letter ("F"), or
    // its two letters for the service ones ("FS").
    TVOZaECFAliquota* AchaICMSAliquota(QString& AliquotaICMS) override;
    using TVOZaECFClass::AchaICMSAliquota;
    void ProgramaAliquota(const plat::Decimal& Aliquota, QChar Tipo, const QString& Posicao) override;
    void CarregaFormasPagamento() override;
    void LerTotaisFormaPagamento() override;
    void ProgramaFormaPagamento(QString& Descricao, bool PermiteVinculado, const QString& Posicao) override;
    void CarregaComprovantesNaoFiscais() override;
    void LerTotaisComprovanteNaoFiscal() override;
    void ProgramaComprovanteNaoFiscal(QString& Descricao, const QString& Tipo, const QString& Posicao) override;
    // The printer calls the cash supply "FUNDO DE TROCO".
    TVOZaECFComprovanteNaoFiscal* AchaCNFDescricao(const QString& Descricao, bool BuscaExata,
                                                   bool IgnorarCase) override;
    void CarregaRelatoriosGerenciais() override;
    void LerTotaisRelatoriosGerenciais() override;
    void ProgramaRelatorioGerencial(QString& Descricao, const QString& Posicao) override;
    // Kept for the lines printed at the end of each document; nothing is sent.
    void IdentificaPAF(const QString& NomeVersao, const QString& MD5) override;

    bool IsFBIII() const { return fsIsFBIII; }

    // --- end of activation, state and tables -------------------------------------------------------



    // --- documents and readings --------------------------------------------------------------------

    void AbreCupom() override;
    void VendeItem(const QString& Codigo, const QString& Descricao, const QString& AliquotaECF,
                   const plat::Decimal& Qtd, const plat::Decimal& ValorUnitario,
                   const plat::Decimal& ValorDescontoAcrescimo, const QString& Unidade,
                   const QString& TipoDescontoAcrescimo, const QString& DescontoAcrescimo,
                   int CodDepartamento) override;
    void DescontoAcrescimoItemAnterior(const plat::Decimal& ValorDescontoAcrescimo, const QString& DescontoAcrescimo,
                                       const QString& TipoDescontoAcrescimo, int NumItem) override;
    void SubtotalizaCupom(const plat::Decimal& DescontoAcrescimo, const QByteArray& MensagemRodape) override;
    void EfetuaPagamento(const QString& CodFormaPagto, const plat::Decimal& Valor, const QByteArray& Observacao,
                         bool ImprimeVinculado, int CodMeioPagamento) override;
    void FechaCupom(const QByteArray& Observacao, int IndiceBMP) override;
    void CancelaCupom(int NumCOOCancelar) override;
    void CancelaItemVendido(int NumItem) override;
    void CancelaDescontoAcrescimoItem(int NumItem, const QString& TipoAcrescimoDesconto) override;
    void AbreNaoFiscal(const QString& CPF_CNPJ, const QString& Nome, const QString& Endereco) override;
    void RegistraItemNaoFiscal(const QString& CodCNF, const plat::Decimal& Valor, const QByteArray& Obs) override;
    void SubtotalizaNaoFiscal(const plat::Decimal& DescontoAcrescimo, const QByteArray& MensagemRodape) override;
    void EfetuaPagamentoNaoFiscal(const QString& CodFormaPagto, const plat::Decimal& Valor,
                                  const QByteArray& Observacao, bool ImprimeVinculado) override;
    void FechaNaoFiscal(const QByteArray& Observacao, int IndiceBMP) override;
    void CancelaNaoFiscal() override;
    void CancelaItemNaoFiscal(int AItem) override;
    void NaoFiscalCompleto(const QString& CodCNF, const plat::Decimal& Valor, const QString& CodFormaPagto,
                           const QByteArray& Obs, int IndiceBMP) override;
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
    void FechaRelatorio() override;
    void PulaLinhas(int NumLinhas) override;
    void CortaPapel(bool CorteParcial) override;
    void MudaHorarioVerao() override;
    void MudaHorarioVerao(bool EHorarioVerao) override;
    void CorrigeEstadoErro(bool Reducao) override;
    void LeituraMemoriaFiscal(const QDateTime& DataInicial, const QDateTime& DataFinal, bool Simplificada) override;
    void LeituraMemoriaFiscal(int ReducaoInicial, int ReducaoFinal, bool Simplificada) override;
    void LeituraMemoriaFiscalSerial(const QDateTime& DataInicial, const QDateTime& DataFinal, QStringList& Linhas,
                                    bool Simplificada) override;
    void LeituraMemoriaFiscalSerial(int ReducaoInicial, int ReducaoFinal, QStringList& Linhas,
                                    bool Simplificada) override;
    void IdentificaOperador(const QString& Nome) override;

    // --- end of documents and readings -------------------------------------------------------------



    // --- maker library, cheques and files ----------------------------------------------------------

    // Binds the library's eight entry points (those not bound yet).
    void CarregaFuncoesDLL();
    // Opens the printer through the library (a serial-port driver is deactivated first).
    void AbrePortaDLL();
    // Closes it; ReAtivar: activate the driver again afterwards.
    void FechaPortaDLL(bool ReAtivar);

    bool GetChequePronto() override;
    void ImprimeCheque(const QString& Banco, const plat::Decimal& Valor, const QString& Favorecido,
                       const QString& Cidade, const QDateTime& Data, const QString& Observacao) override;
    void CancelaImpressaoCheque() override;
    QByteArray LeituraCMC7() override;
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

    // The cheque positions per bank; a relative name is taken from the program's folder.
    QString ArquivoPosCheque() const { return fsArquivoPosCheque; }
    void SetArquivoPosCheque(const QString& v) { fsArquivoPosCheque = v; }
    // Seconds the printer may take to print a cheque or read its CMC7 line before the driver gives
    // up with EVOZaECFTimeOut "Tempo esgotado aguardando o cheque." (a cheque is then cancelled).
    int TempoLimiteCheque() const { return fsTempoLimiteCheque; }
    void SetTempoLimiteCheque(int v) { fsTempoLimiteCheque = v; }

    // The detail-memory mirror's document mask (65535 for every document) and the library's two
    // kinds of a file's purpose.
    static int MascaraDocumentos(TVOZaECFTipoDocumentoSet Documentos);
    static int TipoCotepe(TVOZaECFFinalizaArqMFD Finalidade);
    static int TipoSintegraSPED(TVOZaECFFinalizaArqMFD Finalidade);

    // --- end of maker library, cheques and files ---------------------------------------------------

protected:
    // --- protocol (own fields) ---

    // Raises the printer's error for a return code with a text (0304 goes to the out-of-paper
    // handling instead).
    void AvaliaRetorno();
    // One command: EpsonComando set to the code, the extension and the parameters (escaped there),
    // sent under the log label Log; the reply.
    TVOZaECFEpsonResposta* EnviaComandoEpson(const QByteArray& Log, const QByteArray& Comando,
                                      const QByteArray& Extensao = "0000", const QList<QByteArray>& Params = {});
    // Data field Indice of the reply; a reply with fewer raises EVOZaECFErro.
    QByteArray Param(int Indice) const;

    bool fsUsarDLL = false;
    quint8 fsByteACK = 0;
    int fsBytesIn = 0;
    bool fsVerificaChecksum = true;
    std::unique_ptr<TVOZaECFEpsonComando> fsEpsonComando;
    std::unique_ptr<TVOZaECFEpsonResposta> fsEpsonResposta;

    // --- activation, state and tables (own fields) ---

    // The configuration read of the activation (0905, 0585, 090A once; the sub-model every time).
    void LeConfiguracao();
    // The identification cache of 0507.
    void LeIdentificacao();
    // One field of a cached reply, as text, money or a date-time ("ddmmyyyy" + "hhnnss").
    QByteArray CampoCache(const QByteArray& Cache, int Indice);
    plat::Decimal ValorCache0906(int Indice);
    QDateTime DataHoraCache080A(int IndiceData);
    // 0402: serial numbers, sub-model (P3) and version (P5).
    void Le0402();

    bool fsTentaDetectarVelocidade = true;
    QString fsNumVersao;
    bool fsIsFBIII = false;
    QString fsNumECF, fsNumLoja, fsCNPJ, fsIE, fsIM;
    QByteArray fsCliche;
    QString fsUsuarioAtual;
    QDateTime fsDataHoraSB;
    QString fsSubModeloECF;
    QByteArray fsRet0906, fsRet0907, fsRet080A;
    bool fsImprimeCheque = false;
    bool fsLeituraCMC7 = false;
    QString fsPAF1, fsPAF2;
    bool fsEmPagamento = false;
    plat::Decimal fsTotalPago;

    // --- documents and readings (own fields) ---

    // The PAF lines at the end of a document (0A23); a failure is ignored.
    void ImprimePAF();
    // A new command in EpsonComando, with its extension when one is given.
    void PreparaComando(const QString& Comando, const QString& Extensao = QString());
    // Data field Indice of the last reply; empty when the reply has fewer.
    QByteArray CampoResposta(int Indice) const;
    // The answer memory's entry Nome := data field Indice, when the reply has it.
    void GuardaResposta(const QString& Nome, int Indice);
    // The consumer (0A20, extension 0001 at the opening, 0002 at the closing) in four parameters:
    // document, name, the address's two halves.
    void EnviaConsumidor(const QString& Extensao);
    // The closing text (0A22): the observation in lines of Colunas, exactly eight parameters.
    void EnviaTextoFechamento(const QByteArray& Observacao);
    // A discount (negative) or surcharge on the subtotal (0A04 or 0E16), storing the subtotal.
    void EnviaDescontoAcrescimoSubtotal(const QString& Comando, const plat::Decimal& DescontoAcrescimo);
    // A payment (0A05 or 0E1A): the method, the value, the observation in two lines of 40; storing
    // what is left to pay and the change.
    void EnviaPagamento(const QString& Comando, const QString& CodFormaPagto, const plat::Decimal& Valor,
                        const QByteArray& Observacao);
    // A cancellation (0A18 in the receipt, 0E18 in the non-fiscal one) of the item or document
    // Numero, storing the subtotal and the value cancelled.
    void EnviaCancelamento(const QString& Comando, const QString& Extensao, int Numero);
    // 0A18/0008, storing the subtotal and the value cancelled.
    void EnviaCancelamentoCupom();
    // 0801, with the moment (extension 0001) or without (an invalid DataHora).
    void EnviaReducaoZ(const QDateTime& DataHora);
    // A fiscal-memory reading through the port: the first block's extension, then the next ones'
    // while the printer says more is coming.
    void LeituraSerialEmBlocos(const QString& Primeiro, const QString& Proximo, const QList<QByteArray>& Parametros,
                               QStringList& Linhas);



    // --- maker library, cheques and files (own fields) ---

    // One command through the maker's library: EpsonComando's text form sent, the library's status
    // and data joined as the reply ("status|:|data"), which EnviaComando_ECF then evaluates.
    void EnviaComandoDLL();

    // Sends EpsonComando, already prepared, and reads the reply.
    void EnviaEpson(const QByteArray& Comando, const QByteArray& Extensao = QByteArray(),
                    const QList<QByteArray>& Params = {});
    // One export through the library: the port handed to it, Chamada, and whatever happens the
    // port handed back (a driver that was active is activated again).
    void ExportaDLL(const std::function<void()>& Chamada);
    // Logs the library call, makes it and raises for a result other than 0.
    void ExecutaDLL(const char* Nome, const std::function<int()>& Chamada);
    // A text export (mirror or COTEPE file) through the library's prefix in a private folder, the
    // file produced (Sufixo "_ESP.txt" or "_CTP.txt") copied over NomeArquivo.
    void ExportaTextoDLL(const QByteArray& Inicio, const QByteArray& Fim, int TipoFaixa, int Mascara, int Cotepe,
                         int SintegraSPED, const QByteArray& NomeArquivo, const char* Sufixo, bool NomeEntreAspas);
    // A binary export: the file removed, produced by the library's Nome (Chamada) and checked; Memoria
    // ("MF" or "MFD") names the image in the message of a file not produced.
    void ExportaBinarioDLL(const char* Nome, const char* Memoria, const QByteArray& NomeArquivo,
                           const std::function<int()>& Chamada);

    using TEPSON_Serial_Abrir_Porta = int (*)(int Velocidade, int Porta);
    using TEPSON_Serial_Fechar_Porta = int (*)();
    using TEPSON_Obter_Dados_MF_MFD = int (*)(const char* Inicio, const char* Fim, int TipoFaixa, int Mascara,
                                              int TipoCotepe, int TipoSintegraSPED, const char* Prefixo);
    using TEPSON_Send_From_FileEXX = int (*)(const char* Comando, char* Status, char* Dados);
    using TEPSON_Obter_Arquivos_Binarios = int (*)(const char* Inicio, const char* Fim, int TipoFaixa,
                                                   const char* ArquivoMF, const char* ArquivoMFD);
    using TEPSON_Obter_Arquivo_Binario = int (*)(const char* Arquivo);
    using TEPSON_Config_Habilita_EAD = int (*)(int Habilita);

    TVOZaECFBibliotecaFabricante fsBiblioteca{this, QStringLiteral("InterfaceEpson.dll")};
    TEPSON_Serial_Abrir_Porta xEPSON_Serial_Abrir_Porta = nullptr;
    TEPSON_Serial_Fechar_Porta xEPSON_Serial_Fechar_Porta = nullptr;
    TEPSON_Obter_Dados_MF_MFD xEPSON_Obter_Dados_MF_MFD = nullptr;
    TEPSON_Send_From_FileEXX xEPSON_Send_From_FileEXX = nullptr;
    TEPSON_Obter_Arquivos_Binarios xEPSON_Obter_Arquivos_Binarios = nullptr;
    TEPSON_Obter_Arquivo_Binario xEPSON_Obter_Arquivo_Binario_MF = nullptr;
    TEPSON_Obter_Arquivo_Binario xEPSON_Obter_Arquivo_Binario_MFD = nullptr;
    TEPSON_Config_Habilita_EAD xEPSON_Config_Habilita_EAD = nullptr;

    QString fsArquivoPosCheque = QStringLiteral("poscheque.dat");
    int fsTempoLimiteCheque = 60;



    // --- end of own fields ---
};

// --- unit routines (the ESC/ECF driver uses them for its Epson printers) -------------------------

// The return code's text (group, code); empty for success and for a pair the table lacks.
QString DescricaoErroEpson(quint8 Grupo, quint8 Codigo);
// "<e>", "<n>", "<s>" and their closings: ESC and the attribute byte of the three process-wide
// flags (0x20 instead of 0 when ECF's port is a library port); any other tag, nothing.
QByteArray TraduzirTagEpson(const QByteArray& ATag, TVOZaECFClass* ECF);
// A bar-code block with ECF's bar-code settings; any other block's content unchanged.
QByteArray TraduzirTagBlocoEpson(const QByteArray& ATag, const QByteArray& Conteudo, TVOZaECFClass* ECF);

// --- end of unit routines ---
