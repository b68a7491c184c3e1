#pragma once
// The driver of the Bematech printers, in both of their protocols: the old one (commands prefixed
// with ESC, replies with ST1 and ST2) and the one of the printers with a detail memory (prefixed with
// FS, replies with a third, 16-bit status). The driver decides which one a printer speaks at each
// activation.
//
// Four units: the protocol (frame, acknowledgement, reply and status, activation, information
// registers), the receipt, state and Z operations, the tables, reports, non-fiscal receipts and
// formatting, and the maker's library with the cheques (VOZaECFBematechBiblioteca.cpp).
#include <VOZaECFBibliotecaFabricante.h>
#include <VOZaECFClass.h>

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

class TVOZaCHQModelos;

class TVOZaECFBematech : public TVOZaECFClass {
public:
    explicit TVOZaECFBematech(QObject* AOwner);
    ~TVOZaECFBematech() override;

    // --- protocol ----------------------------------------------------------------------------------

    // The frame of one command: STX, length low and high, the prefixed command, its 16-bit sum low
    // byte first. A command beginning with ESC or FS is sent as given; an empty one gives nothing.
    QByteArray MontaPacote(const QByteArray& cmd) const;
    static bool ACKValido(int AByte);
    // One information register ("#" and its number); BCD registers come back as their digits.
    QByteArray RetornaInfoECF(const QString& Registrador) override;

    int ACK() const { return fsACK; }
    int ST1() const { return fsST1; }
    int ST2() const { return fsST2; }
    int ST3() const { return fsST3; }
    int BytesResp() const { return fsBytesResp; }
    void SetBytesResp(int v) { fsBytesResp = v; }
    QString Prop();
    bool ProtocoloMFD() const { return fs25MFD; }

    QByteArray EnviaComando_ECF(const QByteArray& cmd) override;
    bool VerificaFimLeitura(QByteArray& Retorno, QDateTime& TempoLimite) override;
    bool VerificaFimImpressao(QDateTime& TempoLimite) override;
    void Ativar() override;

    // --- receipt, state and Z ----------------------------------------------------------------------

    QDateTime GetDataHora() override;
    QString GetNumCupom() override;
    QString GetNumECF() override;
    QString GetNumLoja() override;
    QString GetNumSerie() override;
    QString GetNumSerieMFD() override;
    // Read once per activation; it also tells whether the printer keeps a detail memory (and then
    // speaks the FS protocol) and whether it is a thermal one.
    QString GetNumVersao() override;
    plat::Decimal GetSubtotal() override;
    plat::Decimal GetTotalPago() override;
    QString GetNumReducoesZRestantes() override;
    QString GetCNPJ() override;
    QString GetIE() override;
    QString GetIM() override;
    QByteArray GetCliche() override;
    QString GetUsuarioAtual() override;
    QDateTime GetDataHoraSB() override;
    QString GetSubModeloECF() override;
    QString GetPAF() override;
    QDateTime GetDataMovimento() override;
    QDateTime GetDataHoraUltimaReducaoZ() override;
    plat::Decimal GetGrandeTotal() override;
    QString GetNumCRO() override;
    QString GetNumCCF() override;
    QString GetNumGNF() override;
    QString GetNumGRG() override;
    QString GetNumCDC() override;
    QString GetNumCFC() override;
    QString GetNumGNFC() override;
    QString GetNumCRZ() override;
    QString GetNumCFD() override;
    QString GetNumNCN() override;
    QString GetNumCCDC() override;
    // The day's sales: the grand total less the one of the last Z (which also gives the day's first
    // COO).
    plat::Decimal GetVendaBruta() override;
    plat::Decimal GetTotalTroco() override;
    plat::Decimal GetTotalAcrescimos() override;
    plat::Decimal GetTotalCancelamentos() override;
    plat::Decimal GetTotalDescontos() override;
    plat::Decimal GetTotalSubstituicaoTributaria() override;
    plat::Decimal GetTotalNaoTributado() override;
    plat::Decimal GetTotalIsencao() override;
    plat::Decimal GetTotalAcrescimosISSQN() override;
    plat::Decimal GetTotalCancelamentosISSQN() override;
    plat::Decimal GetTotalDescontosISSQN() override;
    plat::Decimal GetTotalIsencaoISSQN() override;
    plat::Decimal GetTotalNaoTributadoISSQN() override;
    plat::Decimal GetTotalSubstituicaoTributariaISSQN() override;
    plat::Decimal GetTotalAcrescimosOPNF() override;
    plat::Decimal GetTotalCancelamentosOPNF() override;
    plat::Decimal GetTotalDescontosOPNF() override;
    QString GetNumCOOInicial() override;
    int GetNumUltItem() override;
    QString GetDadosUltimaReducaoZ() override;
    // Sale and payment before anything else; a day closed by its Z blocks; an open movement of an
    // earlier day asks for its Z only from 03:00, so a night that runs past midnight keeps selling.
    TVOZaECFEstado GetEstado() override;
    bool GetGavetaAberta() override;
    bool GetPoucoPapel() override;
    bool GetHorarioVerao() override;
    bool GetArredonda() override;
    bool GetParamDescontoISSQN() override;

    void AbreCupom() override;
    void AbreBilhetePassagem(const QString& Origem, const QString& Destino, const QString& Linha,
                             const QString& Agencia, const QDateTime& DataHora, const QString& Poltrona,
                             const QString& Plataforma, TVOZaECFTipoBilhete Tipo, const QString& UFDestino,
                             const QString& PassageiroRG, const QString& PassageiroNome,
                             const QString& PassageiroEnd) override;
    // Three ways of selling: the rounding sale of the printers with a detail memory (when
    // ArredondaItemMFD is on; a printer that does not know it falls back), the sale with unit and
    // addition, and the old sale. Every field is built before anything is sent: a quantity above
    // 9999 or a value that does not fit its field sends nothing.
    void VendeItem(const QString& Codigo, const QString& Descricao, const QString& AliquotaECF,
                   const plat::Decimal& Qtd, const plat::Decimal& ValorUnitario,
                   const plat::Decimal& ValorDescontoAcrescimo, const QString& Unidade,
                   const QString& TipoDescontoAcrescimo, const QString& DescontoAcrescimo,
                   int CodDepartamento) override;
    void VendeItemEx(const TVOZaECFItemEx& Item) override;
    void DescontoAcrescimoItemAnterior(const plat::Decimal& ValorDescontoAcrescimo, const QString& DescontoAcrescimo,
                                       const QString& TipoDescontoAcrescimo, int NumItem) override;
    void SubtotalizaCupom(const plat::Decimal& DescontoAcrescimo, const QByteArray& MensagemRodape) override;
    void EfetuaPagamento(const QString& CodFormaPagto, const plat::Decimal& Valor, const QByteArray& Observacao,
                         bool ImprimeVinculado, int CodMeioPagamento) override;
    void FechaCupom(const QByteArray& Observacao, int IndiceBMP) override;
    // An old printer cancels no receipt without items: one of R$ 0,01 is sold first.
    void CancelaCupom(int NumCOOCancelar) override;
    void CancelaItemVendido(int NumItem) override;
    void CancelaDescontoAcrescimoItem(int NumItem, const QString& TipoAcrescimoDesconto) override;
    void AbreGaveta() override;
    void LeituraX() override;
    void LeituraXSerial(QStringList& Linhas) override;
    void ReducaoZ(const QDateTime& DataHora) override;
    void MudaHorarioVerao() override;
    void MudaHorarioVerao(bool EHorarioVerao) override;
    void MudaArredondamento(bool Arredondar) override;
    void CorrigeEstadoErro(bool Reducao) override;

    // The partial totalizers (kept until an operation changes the totals) and the value at one
    // 1-based byte position of them: 7 packed-BCD bytes, in cents.
    QByteArray TotalizadoresParciais();
    plat::Decimal TotalizadorParcial(int Posicao);

    // --- end of receipt, state and Z ---------------------------------------------------------------



    // --- tables, reports, non-fiscal receipts and formatting -----------------------------------------

    // The tables. A list whose reading fails is left unloaded, so the next use reads it again.
    void CarregaAliquotas() override;
    void LerTotaisAliquota() override;
    // The printer's own codes: "T1" is rate T01, and the non-taxed totalizers are FF, II, NN (ICMS)
    // and SF, SI, SN (ISSQN).
    TVOZaECFAliquota* AchaICMSAliquota(QString& AliquotaICMS) override;
    using TVOZaECFClass::AchaICMSAliquota;
    void ProgramaAliquota(const plat::Decimal& Aliquota, QChar Tipo, const QString& Posicao) override;
    void CarregaFormasPagamento() override;
    void LerTotaisFormaPagamento() override;
    // An old printer answers the index of a description it already has only to its programming.
    TVOZaECFFormaPagamento* AchaFPGDescricao(const QString& Descricao, bool BuscaExata, bool IgnorarCase,
                                             bool IgnorarAcentos) override;
    void ProgramaFormaPagamento(QString& Descricao, bool PermiteVinculado, const QString& Posicao) override;
    void CarregaRelatoriosGerenciais() override;
    void LerTotaisRelatoriosGerenciais() override;
    void ProgramaRelatorioGerencial(QString& Descricao, const QString& Posicao) override;
    // The printer's totalizers, behind "SA" (cash withdrawal) and "SU" (cash supply).
    void CarregaComprovantesNaoFiscais() override;
    void LerTotaisComprovanteNaoFiscal() override;
    void ProgramaComprovanteNaoFiscal(QString& Descricao, const QString& Tipo, const QString& Posicao) override;

    // Non-fiscal receipts: with the detail memory's protocol a receipt of its own; an old printer
    // takes one item, in one command when the receipt is closed.
    void NaoFiscalCompleto(const QString& CodCNF, const plat::Decimal& Valor, const QString& CodFormaPagto,
                           const QByteArray& Obs, int IndiceBMP) override;
    void AbreNaoFiscal(const QString& CPF_CNPJ, const QString& Nome, const QString& Endereco) override;
    void RegistraItemNaoFiscal(const QString& CodCNF, const plat::Decimal& Valor, const QByteArray& Obs) override;
    void SubtotalizaNaoFiscal(const plat::Decimal& DescontoAcrescimo, const QByteArray& MensagemRodape) override;
    void EfetuaPagamentoNaoFiscal(const QString& CodFormaPagto, const plat::Decimal& Valor,
                                  const QByteArray& Observacao, bool ImprimeVinculado) override;
    void FechaNaoFiscal(const QByteArray& Observacao, int IndiceBMP) override;
    void CancelaNaoFiscal() override;

    // Reports and linked receipts; their text goes line by line on an impact printer, in blocks of
    // up to 620 characters on a thermal one.
    void AbreRelatorioGerencial(int Indice) override;
    void LinhaRelatorioGerencial(const QByteArray& Linha, int IndiceBMP) override;
    void AbreCupomVinculado(const QString& COO, const QString& CodFormaPagto, const QString& CodComprovanteNaoFiscal,
                            const plat::Decimal& Valor) override;
    void LinhaCupomVinculado(const QByteArray& Linha) override;
    void FechaRelatorio() override;
    void CortaPapel(bool CorteParcial) override;
    void ImpactoAgulhas(int NivelForca) override;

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

    void IdentificaPAF(const QString& NomeVersao, const QString& MD5) override;
    QByteArray TraduzirTag(const QByteArray& ATag) override;
    QByteArray TraduzirTagBloco(const QByteArray& ATag, const QByteArray& Conteudo) override;



    // --- end of tables, reports, non-fiscal receipts and formatting ----------------------------------

    // --- maker library and cheques -----------------------------------------------------------------

    // The detail memory's files come out of the maker's library (Bemafi32), which opens the printer's
    // port by itself: for each export the driver closes its port, writes the library's settings file,
    // hands the port over, calls the library and takes the port back, activating itself again exactly
    // when it was active before, also when the library fails.
    void EspelhoMFD_DLL(const QDateTime& DataInicial, const QDateTime& DataFinal, const QByteArray& NomeArquivo,
                        TVOZaECFTipoDocumentoSet Documentos) override;
    void EspelhoMFD_DLL(int COOInicial, int COOFinal, const QByteArray& NomeArquivo,
                        TVOZaECFTipoDocumentoSet Documentos) override;
    // Sintegra and SPED are refused before the port is handed over: the library would fill those
    // files with placeholder company data.
    void ArquivoMFD_DLL(const QDateTime& DataInicial, const QDateTime& DataFinal, const QByteArray& NomeArquivo,
                        TVOZaECFTipoDocumentoSet Documentos, TVOZaECFFinalizaArqMFD Finalidade) override;
    void ArquivoMFD_DLL(int ContInicial, int ContFinal, const QByteArray& NomeArquivo,
                        TVOZaECFTipoDocumentoSet Documentos, TVOZaECFFinalizaArqMFD Finalidade,
                        TVOZaECFTipoContador TipoContador) override;
    void ArquivoMF_Binario_DLL(const QByteArray& NomeArquivo) override;
    void ArquivoMFD_Binario_DLL(TVOZaECFTipoDownloadMFD Tipo, const QByteArray& NomeArquivo,
                                const QByteArray& StrInicial, const QByteArray& StrFinal) override;
    // The detail memory downloaded by dates into DirArquivos + "download.mfd", then the records of
    // each day from the first to the last, written where the library's "Path" points.
    void PafMF_GerarCAT52(const QDateTime& DataInicial, const QDateTime& DataFinal, const QString& DirArquivos,
                          const QString& NumeroSerie) override;

    // Command 57 with the layout of the bank (ModelosCheque); a bank code that is not a number is
    // refused before anything is sent, a bank without a layout (nor one for "000") too.
    void ImprimeCheque(const QString& Banco, const plat::Decimal& Valor, const QString& Favorecido,
                       const QString& Cidade, const QDateTime& Data, const QString& Observacao) override;
    void CancelaImpressaoCheque() override;
    bool GetChequePronto() override;

    TVOZaCHQModelos* ModelosCheque() const { return fsModelosCheque.get(); }
    // The two keys (256 hexadecimal digits each) the library asks for the mirror and the detail
    // memory's file, passed to it unchanged and in this order. They come from the terminal's
    // protected settings; nothing logs or shows them.
    void SetChavesBiblioteca(const QString& Chave1, const QString& Chave2) override;

    // The library's error text: "Cod.: " + code, then " - " + its meaning when the code is known.
    static QString MensagemErroDLL(int Codigo);
    // The purpose's code in the detail memory's file: MF 0, MFD 1, TDM 2, RZ 3, RFD 4, else 2.
    static int CodigoFinalidade(TVOZaECFFinalizaArqMFD Finalidade);
    // Versions compared part by part, numerically ("6.1.1.10" is above "6.1.1.6"): <0, 0 or >0.
    static int ComparaVersao(const QString& A, const QString& B);
    // BemaFi32.ini, beside the library: in its PathDLL folder, else in the program folder.
    QString ArquivoIniDLL() const;

    // --- end of maker library and cheques ----------------------------------------------------------

protected:
    // --- protocol ---
    int fsACK = 0;
    int fsST1 = 0;
    int fsST2 = 0;
    int fsST3 = 0;
    bool fs25MFD = false;
    // Data bytes of the current command's reply before the status bytes; negative: a text reply
    // ended by ETX. Set before each command, back to 0 when it ends.
    int fsBytesResp = 0;
    int fsFalhasFimImpressao = 0;
    QByteArray fsProp;
    QString fsPAF;
    // Answers kept until the next activation.
    QString fsNumVersao, fsNumECF, fsNumLoja, fsNumCRO, fsSubModeloECF, fsNumCOOInicial;
    QChar fsArredonda = QLatin1Char(' ');
    plat::Decimal fsTotalPago;
    QByteArray fsTotalizadoresParciais;
    // The one non-fiscal item an old printer holds until the payment.
    QString fsNFCodCNF, fsNFCodFPG;
    plat::Decimal fsNFValor;

    // --- receipt, state and Z (own fields) ---

    // One command with the data bytes its reply carries, at least lTimeOut seconds; with
    // Aguardar the reading also waits for the end of printing.
    QByteArray EnviaComandoBematech(const QByteArray& cmd, int BytesResp = 0, int lTimeOut = 0,
                                    bool Aguardar = false);
    // A register read as a whole number (0 when it is not one) and as money in cents.
    qint64 InfoNumero(int Registrador);
    plat::Decimal InfoCentavos(int Registrador);
    // The fiscal flags (register 17) and the document flags of a printer with a detail memory
    // (register 65), one byte each.
    int FlagsFiscais();
    int FlagsDocumento();
    int VersaoNumero();



    // --- tables, reports, non-fiscal receipts and formatting (own fields) ---

    // The text of a report (command 20) or of a linked receipt (67), as the printer takes it.
    void EnviaTextoBematech(char Comando, const QByteArray& Texto, bool Relatorio);
    // A serial reading: the text reply, in lines.
    void LeituraSerialBematech(const QByteArray& cmd, int lTimeOut, QStringList& Linhas);

    // --- maker library and cheques (own fields) ---

    // Loads the entry points not yet bound, the version first (at least 6.1.1.6); LiberaFuncoesDLL
    // unloads the library and forgets them all.
    void CarregaFuncoesDLL();
    void LiberaFuncoesDLL();
    // The settings file's "Sistema" keys: the port, the library controlling it, the folder it writes
    // in (APath, when given) and the single protocol of a printer reached through ESC/ECF. Written
    // whole and readable by its owner only; the other keys of the file stay.
    void GravaIniDLL(const QString& APorta, const QString& APath);
    // Closes the driver's port and hands the printer to the library (APath: where it is to write).
    void AbrePortaDLL(const QString& APath);
    // Takes the port back from the library and unloads it; activates the driver when ReAtivar.
    void FechaPortaDLL(bool ReAtivar);
    // One export: the port handed over with APath, Chamada, and whatever happens the port taken
    // back; a failure taking it back is logged, the export's own error is the one that leaves.
    void ExportaBematech(const QString& APath, const std::function<void()>& Chamada);
    // A result other than 1 raises Erro + CRLF + its error text.
    void VerificaRetornoDLL(int Retorno, const QString& Erro);
    // The user number the library is given: read while the driver still has its port.
    QByteArray UsuarioDLL();

    using TBematech_FI_VersaoDll = int (*)(char* Versao);
    using TBematech_FI_SemArgumentos = int (*)();
    using TBematech_FI_EspelhoMFD = int (*)(const char* Arquivo, const char* Inicial, const char* Final,
                                            const char* Tipo, const char* Usuario, const char* Chave1,
                                            const char* Chave2);
    using TBematech_FI_ArquivoMFDPath = int (*)(const char* Origem, const char* Arquivo, const char* Inicial,
                                                const char* Final, const char* Tipo, const char* Usuario,
                                                int Finalidade, const char* Chave1, const char* Chave2, int Unico);
    using TBematech_FI_GeraRegistrosCAT52MFD = int (*)(const char* Arquivo, const char* Data);
    using TBematech_FI_DownloadMFD = int (*)(const char* Arquivo, const char* Tipo, const char* Inicial,
                                             const char* Final, const char* Usuario);
    using TBematech_FI_DownloadMF = int (*)(const char* Arquivo);
    // The two calls whose texts go as UTF-16 (the Sintegra and SPED records); bound with the
    // others, called by nothing while those files are refused.
    using TBematech_FI_RelatorioSintegraMFD = int (*)(int Registros, const char16_t* Arquivo, const char16_t* Mes,
                                                      const char16_t* Ano, const char16_t* RazaoSocial,
                                                      const char16_t* Endereco, const char16_t* Numero,
                                                      const char16_t* Complemento, const char16_t* Bairro,
                                                      const char16_t* Cidade, const char16_t* CEP,
                                                      const char16_t* Telefone, const char16_t* Fax,
                                                      const char16_t* Contato);
    using TBematech_FI_GeraRegistrosSpedCompleto = int (*)(const char16_t* Origem, const char16_t* Arquivo,
                                                           const char16_t* Inicial, const char16_t* Final,
                                                           const char16_t* Perfil, const char16_t* CFOP,
                                                           const char16_t* CodigoObs, const char16_t* PIS,
                                                           const char16_t* COFINS, const char16_t* Empresa,
                                                           const char16_t* Codigo);

    TVOZaECFBibliotecaFabricante fsBibliotecaBematech{this, QStringLiteral("Bemafi32.dll")};
    TBematech_FI_VersaoDll xBematech_FI_VersaoDll = nullptr;
    TBematech_FI_SemArgumentos xBematech_FI_ReloadINIFile = nullptr;
    TBematech_FI_SemArgumentos xBematech_FI_AbrePortaSerial = nullptr;
    TBematech_FI_SemArgumentos xBematech_FI_FechaPortaSerial = nullptr;
    TBematech_FI_ArquivoMFDPath xBematech_FI_ArquivoMFDPath = nullptr;
    TBematech_FI_EspelhoMFD xBematech_FI_EspelhoMFD = nullptr;
    TBematech_FI_GeraRegistrosCAT52MFD xBematech_FI_GeraRegistrosCAT52MFD = nullptr;
    TBematech_FI_DownloadMFD xBematech_FI_DownloadMFD = nullptr;
    TBematech_FI_DownloadMF xBematech_FI_DownloadMF = nullptr;
    TBematech_FI_RelatorioSintegraMFD xBematech_FI_RelatorioSintegraMFD = nullptr;
    TBematech_FI_GeraRegistrosSpedCompleto xBematech_FI_GeraRegistrosSpedCompleto = nullptr;

    QByteArray fsChaveBematech1, fsChaveBematech2;
    std::unique_ptr<TVOZaCHQModelos> fsModelosCheque;


    // --- end of own fields ---
};

// --- unit routines of formatting (tags, bar codes) ---

// The control bytes of a character tag ("<n>", "</e>" …) on a Bematech printer; nothing for a tag
// it has none for.
QByteArray TraduzirTagBematech(const QByteArray& ATag);
// A bar-code block as a Bematech printer draws it, with ECF's bar-code settings; any other block's
// content unchanged. ECF is the driver that asks: the ESC/ECF driver, which speaks to the printer in
// a protocol of its own, sends code 39 and Codabar as given; for any other, a printer whose version
// is below 10001 draws neither of them. The content is data behind its length byte, never commands.
QByteArray TraduzirTagBlocoBematech(const QByteArray& ATag, const QByteArray& Conteudo, TVOZaECFClass* ECF);


// --- end of unit routines ---
