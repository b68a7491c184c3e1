#pragma once
// The driver of the FiscNET printers: a text protocol of named commands with named parameters,
// spoken by printers of several makes (Elgin, Urano, ZPM, DataRegis, TermoPrinter …) over a serial
// line at 115200 baud, even parity, RTS/CTS.
//
// A command is "{" seq ";" name ";" parameters ";" L "}" (L the length of the text before its ";");
// the reply "{" seq ";" code ";" values ";" len "}". Every operation fills FiscNETComando (a new
// name starts a new command with the next sequence number, 1 to 250), calls EnviaComando with an
// empty text and reads its values from FiscNETResposta by name. A code above 0 is the printer's
// error, raised with its number, its name (NomeErro) and its circumstance; some operations recover
// from particular errors by looking for the number or the name in that text.
//
// Four units: the protocol, activation, state and registers (VOZaECFFiscNET.cpp), the fiscal
// receipt (VOZaECFFiscNETCupom.cpp), the programmable tables (VOZaECFFiscNETTabelas.cpp) and the
// other documents and device functions (VOZaECFFiscNETDocumentos.cpp).
#include <VOZaECFClass.h>

#include <Decimal.h>

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <memory>

// One command, reused for every command the driver sends.
class TVOZaECFFiscNETComando {
public:
    TVOZaECFFiscNETComando() = default;

    // A new command: the next sequence number (250 is followed by 1), the name trimmed, no
    // parameters, time-out 0.
    void SetNomeComando(const QString& Value);
    QString NomeComando() const { return fsNomeComando; }
    // Seconds: the least reply time-out of this command; 0 = the device's own.
    int TimeOut() const { return fsTimeOut; }
    void SetTimeOut(int Value) { fsTimeOut = Value; }
    int Cont() const { return fsCont; }

    // A text parameter, escaped: the backslash doubled, the quote with a backslash before it, a
    // caller's own "\x" + two hexadecimal digits kept, every byte below 0x20 or from 0x80 up as
    // "\x" + two upper-case hexadecimal digits, trailing blanks dropped. An empty value adds nothing.
    void AddParamString(const QString& ParamName, const QByteArray& AString);
    void AddParamInteger(const QString& ParamName, qint64 AInteger);
    // Rounded to 4 decimals, shortest form, decimal comma: 1,5 · 10 · -0,5.
    void AddParamDouble(const QString& ParamName, const plat::Decimal& ADouble);
    void AddParamBool(const QString& ParamName, bool ABool);
    // 'H' or 'T': the time "#hh:nn:ss#"; any other letter the date "#dd/mm/yyyy#".
    void AddParamDateTime(const QString& ParamName, const QDateTime& ADateTime, char Tipo = 'D');

    // The parameters as they travel ("Nome=valor"), in the order added.
    const QList<QByteArray>& Params() const { return fsParams; }
    // A raw parameter, taken as written.
    void AddParamRaw(const QByteArray& Param) { fsParams.append(Param); }

    // The frame.
    QByteArray Comando() const;

    static QByteArray Escapar(const QByteArray& Texto);
    static QByteArray Numero(const plat::Decimal& Valor);

private:
    QString fsNomeComando;
    QList<QByteArray> fsParams;
    quint8 fsCont = 0;
    int fsTimeOut = 0;
};

// One reply; setting it clears everything and parses the text. A sequence or return code that is
// no integer raises EVOZaECFErro "Num.Identificação inválido" / "Cod.Retorno inválido".
class TVOZaECFFiscNETResposta {
public:
    TVOZaECFFiscNETResposta() = default;

    void SetResposta(const QByteArray& Value);
    QByteArray Resposta() const { return fsResposta; }
    int Cont() const { return fsCont; }
    int CodRetorno() const { return fsCodRetorno; }
    int Tamanho() const { return fsTamanho; }
    // "Nome=valor", the values with their quotes and escapes taken off.
    const QList<QByteArray>& Params() const { return fsParams; }
    // A value by its name; empty when the reply did not carry it.
    QByteArray Valor(const QByteArray& Nome) const;

private:
    QList<QByteArray> fsParams;
    int fsCont = 0;
    int fsCodRetorno = 0;
    int fsTamanho = 0;
    QByteArray fsResposta;
};

class TVOZaECFFiscNET : public TVOZaECFClass {
public:
    explicit TVOZaECFFiscNET(QObject* AOwner);
    ~TVOZaECFFiscNET() override;

    TVOZaECFFiscNETComando* FiscNETComando() const { return fsFiscNETComando.get(); }
    TVOZaECFFiscNETResposta* FiscNETResposta() const { return fsFiscNETResposta.get(); }
    // The make (trimmed, lower case) and the model as the printer reported them at activation.
    QString MarcaECF() const { return fsMarcaECF; }
    QString ModeloECF() const { return fsModeloECF; }

    // --- the link ----------------------------------------------------------------------------------

    void Ativar() override;
    // One exchange of FiscNETComando (cmd, when not empty, a raw command: the name, ";", then one
    // parameter per line, taken as written). The result is always empty: the reply is in
    // FiscNETResposta.
    QByteArray EnviaComando_ECF(const QByteArray& cmd) override;
    // Complete at a "}" once more than two ";" have come.
    bool VerificaFimLeitura(QByteArray& Retorno, QDateTime& TempoLimite) override;
    void AtribuiComandoTexto(const QByteArray& ACmd);

    // The register readers: one exchange each.
    int LeRegistradorInteiro(const QString& Nome);
    plat::Decimal LeRegistradorMoeda(const QString& Nome);
    QString LeRegistradorTexto(const QString& Nome);

    // --- state, counters and registers -------------------------------------------------------------

    TVOZaECFEstado GetEstado() override;
    bool GetArredonda() override;
    bool GetParamDescontoISSQN() override;
    TVOZaECFTipoDocumento GetTipoUltimoDocumento() override;
    QDateTime GetDataHora() override;
    QDateTime GetDataMovimento() override;
    QDateTime GetDataHoraUltimaReducaoZ() override;
    bool GetGavetaAberta() override;
    bool GetPoucoPapel() override;
    bool GetHorarioVerao() override;
    bool GetChequePronto() override;
    void IdentificaPAF(const QString& NomeVersao, const QString& MD5) override;

    QString GetNumCupom() override;
    QString GetNumCCF() override;
    QString GetNumReducoesZRestantes() override;
    QString GetNumCRO() override;
    QString GetNumGRG() override;
    QString GetNumGNF() override;
    QString GetNumCDC() override;
    QString GetNumCFC() override;
    QString GetNumCRZ() override;
    QString GetNumCOOInicial() override;
    QString GetNumLoja() override;
    QString GetNumECF() override;
    QString GetUsuarioAtual() override;
    int GetNumUltItem() override;

    QString GetNumSerie() override;
    QString GetNumSerieMFD() override;
    QString GetNumVersao() override;
    QString GetCNPJ() override;
    QString GetIE() override;
    QString GetIM() override;
    QByteArray GetCliche() override;
    QString GetPAF() override;
    QString GetSubModeloECF() override;

    plat::Decimal GetTotalPago() override;
    plat::Decimal GetSubtotal() override;
    plat::Decimal GetGrandeTotal() override;
    plat::Decimal GetVendaBruta() override;
    plat::Decimal GetTotalAcrescimos() override;
    plat::Decimal GetTotalAcrescimosISSQN() override;
    plat::Decimal GetTotalCancelamentos() override;
    plat::Decimal GetTotalCancelamentosISSQN() override;
    plat::Decimal GetTotalDescontos() override;
    plat::Decimal GetTotalDescontosISSQN() override;
    plat::Decimal GetTotalTroco() override;
    plat::Decimal GetTotalSubstituicaoTributaria() override;
    plat::Decimal GetTotalSubstituicaoTributariaISSQN() override;
    plat::Decimal GetTotalIsencao() override;
    plat::Decimal GetTotalIsencaoISSQN() override;
    plat::Decimal GetTotalNaoTributado() override;
    plat::Decimal GetTotalNaoTributadoISSQN() override;
    plat::Decimal GetTotalAcrescimosOPNF() override;
    plat::Decimal GetTotalCancelamentosOPNF() override;
    plat::Decimal GetTotalDescontosOPNF() override;

    // --- the fiscal receipt ------------------------------------------------------------------------

    void AbreCupom() override;
    void VendeItem(const QString& Codigo, const QString& Descricao, const QString& AliquotaECF,
                   const plat::Decimal& Qtd, const plat::Decimal& ValorUnitario,
                   const plat::Decimal& ValorDescontoAcrescimo, const QString& Unidade,
                   const QString& TipoDescontoAcrescimo, const QString& DescontoAcrescimo,
                   int CodDepartamento) override;
    void DescontoAcrescimoItemAnterior(const plat::Decimal& ValorDescontoAcrescimo, const QString& DescontoAcrescimo,
                                       const QString& TipoDescontoAcrescimo, int NumItem) override;
    void CancelaDescontoAcrescimoItem(int NumItem, const QString& TipoAcrescimoDesconto) override;
    void CancelaItemVendido(int NumItem) override;
    void SubtotalizaCupom(const plat::Decimal& DescontoAcrescimo, const QByteArray& MensagemRodape) override;
    void EfetuaPagamento(const QString& CodFormaPagto, const plat::Decimal& Valor, const QByteArray& Observacao,
                         bool ImprimeVinculado, int CodMeioPagamento) override;
    void FechaCupom(const QByteArray& Observacao, int IndiceBMP) override;
    void CancelaCupom(int NumCOOCancelar) override;
    using TVOZaECFClass::AchaICMSAliquota;
    TVOZaECFAliquota* AchaICMSAliquota(QString& AliquotaICMS) override;
    void FechaRelatorio() override;

    // --- the tables --------------------------------------------------------------------------------

    void CarregaAliquotas() override;
    void LerTotaisAliquota() override;
    void ProgramaAliquota(const plat::Decimal& Aliquota, QChar Tipo, const QString& Posicao) override;
    void CarregaFormasPagamento() override;
    void LerTotaisFormaPagamento() override;
    void ProgramaFormaPagamento(QString& Descricao, bool PermiteVinculado, const QString& Posicao) override;
    void CarregaComprovantesNaoFiscais() override;
    void LerTotaisComprovanteNaoFiscal() override;
    void ProgramaComprovanteNaoFiscal(QString& Descricao, const QString& Tipo, const QString& Posicao) override;
    void CarregaRelatoriosGerenciais() override;
    void LerTotaisRelatoriosGerenciais() override;
    void ProgramaRelatorioGerencial(QString& Descricao, const QString& Posicao) override;

    // --- other documents and device functions -------------------------------------------------------

    void AbreNaoFiscal(const QString& CPF_CNPJ, const QString& Nome, const QString& Endereco) override;
    void RegistraItemNaoFiscal(const QString& CodCNF, const plat::Decimal& Valor, const QByteArray& Obs) override;
    void NaoFiscalCompleto(const QString& CodCNF, const plat::Decimal& Valor, const QString& CodFormaPagto,
                           const QByteArray& Obs, int IndiceBMP) override;
    void AbreCupomVinculado(const QString& COO, const QString& CodFormaPagto, const QString& CodComprovanteNaoFiscal,
                            const plat::Decimal& Valor) override;
    void LinhaCupomVinculado(const QByteArray& Linha) override;
    // Reversals of the last linked receipts, newest first: one, or (Todos) until the printer refuses
    // a COO, at most 20 and never below COO 1. The number reversed.
    int EstornaCCD(bool Todos) override;
    void AbreRelatorioGerencial(int Indice) override;
    // In blocks of at most 492 characters ending at a line feed, each with a time-out of a second
    // for every four lines.
    void LinhaRelatorioGerencial(const QByteArray& Linha, int IndiceBMP) override;
    void LeituraX() override;
    // A refusal 8092 of a Z sent with the time is sent once more without it.
    void ReducaoZ(const QDateTime& DataHora) override;
    void AbreGaveta() override;
    void PulaLinhas(int NumLinhas) override;
    void CortaPapel(bool CorteParcial) override;
    using TVOZaECFClass::MudaHorarioVerao;
    void MudaHorarioVerao() override;
    void MudaHorarioVerao(bool EHorarioVerao) override;
    // No cheque printing: ImprimeCheque keeps the base's refusal.
    void CancelaImpressaoCheque() override;
    QByteArray LeituraCMC7() override;
    void CorrigeEstadoErro(bool Reducao) override;
    QByteArray TraduzirTag(const QByteArray& ATag) override;
    QByteArray TraduzirTagBloco(const QByteArray& ATag, const QByteArray& Conteudo) override;

    // --- readings sent over the line and the last Z (unit VOZaECFFiscNETLeituras.cpp) ------------

    // The fiscal-memory reading printed: a reply time-out of 30 s plus a second for every reduction
    // or every whole day of the range.
    void LeituraMemoriaFiscal(const QDateTime& DataInicial, const QDateTime& DataFinal, bool Simplificada) override;
    void LeituraMemoriaFiscal(int ReducaoInicial, int ReducaoFinal, bool Simplificada) override;
    // The readings sent over the line: the reading command with "Destino" S, then the text gathered
    // by "LeImpressao" until an empty block, cleaned and one entry a line. A refusal or a failure on
    // the way leaves Linhas as it was.
    void LeituraXSerial(QStringList& Linhas) override;
    void LeituraMemoriaFiscalSerial(const QDateTime& DataInicial, const QDateTime& DataFinal, QStringList& Linhas,
                                    bool Simplificada) override;
    void LeituraMemoriaFiscalSerial(int ReducaoInicial, int ReducaoFinal, QStringList& Linhas,
                                    bool Simplificada) override;
    void LeituraMFDSerial(const QDateTime& DataInicial, const QDateTime& DataFinal, QStringList& Linhas,
                          TVOZaECFTipoDocumentoSet Documentos) override;
    void LeituraMFDSerial(int COOInicial, int COOFinal, QStringList& Linhas, TVOZaECFTipoDocumentoSet Documentos) override;
    // The Z data from the printer's fixed-position summary of its last Z, in either of its layouts.
    QString GetDadosUltimaReducaoZ() override;
    // The printer's document codes of a set ("3,12,13,14"); empty for docTodos (every document).
    static QByteArray DocumentosToStr(TVOZaECFTipoDocumentoSet Documentos);
    // A downloaded reading without the printer's formatting codes, in lines of the width its first
    // rule of 40 dashes or more gives (else the paper's columns), each ending with a line feed.
    QByteArray AjustaTextoImpressao(const QByteArray& Texto) const;
    // The reading command as FiscNETComando holds it, a pause of PausaMs, then the text it sends.
    void LeituraSerial(QStringList& Linhas, int PausaMs);

protected:
    // The linked receipts reversed in one go (before a cancellation, or all of them): a printer that
    // never refuses still ends the loop.
    static constexpr int MaxRodadasEstorno = 20;

    // The exchange of the command as it stands in FiscNETComando.
    void Enviar();
    // A date "dd/mm/yyyy" and a time "hh:nn:ss" of the printer; either unreadable raises
    // EVOZaECFSemResposta "... Data/Hora inválida: <text>".
    QDate LerData(const QString& Registro);
    QTime LerHora(const QString& Registro);
    [[noreturn]] void ErroDataHora(const QByteArray& Texto) const;
    // Counters as text, zero-filled to `Digitos` (a longer value is kept whole).
    QString Contador(const QString& Registro, int Digitos);
    bool Indicador(const QString& Nome, const char* Valor);
    // The first index of an indexed day-total register ("TotalDiaMeioPagamento"), probed while
    // the printer answers 11017 for an index it does not hold, up to index 99.
    int ProcuraBase(const QString& Registro);

    QString fsNumVersao;
    QString fsNumECF;
    QString fsNumLoja;
    QString fsPAF;
    int fsBaseTotalDiaMeioPagamento = 99;
    int fsBaseTotalDiaNaoFiscal = 99;
    int fsArredonda = -1;
    std::unique_ptr<TVOZaECFFiscNETComando> fsFiscNETComando;
    std::unique_ptr<TVOZaECFFiscNETResposta> fsFiscNETResposta;
    QString fsComandoVendeItem;
    QList<QByteArray> fsComandosImpressao;
    bool fsEmPagamento = false;
    QString fsMarcaECF;
    QString fsModeloECF;

private:
    // The sale, repeated at most once after each of the two errors it recovers from.
    void Vender(const QString& Codigo, const QString& Descricao, const QString& AliquotaECF, const plat::Decimal& Qtd,
                const plat::Decimal& ValorUnitario, const plat::Decimal& ValorDescontoAcrescimo, const QString& Unidade,
                const QString& TipoDescontoAcrescimo, const QString& DescontoAcrescimo, int CodDepartamento,
                bool Repetiu8031, bool RepetiuInexistente);
    void AddConsumidor();

    // --- memory files through the makers' libraries (VOZaECFFiscNETBiblioteca.cpp) -----------------
public:
    // The libraries of the printer's make: the G2 generator of DataRegis and TermoPrinter, Elgin's
    // own, or Leitura with ATO17 for every other make.
    enum TGrupoBiblioteca { gbG2, gbElgin, gbLeitura };
    TGrupoBiblioteca GrupoBiblioteca() const;

    // The mirror of the detail memory: Elgin's library, or the component's serial reading into
    // the file for every other make.
    void EspelhoMFD_DLL(const QDateTime& DataInicial, const QDateTime& DataFinal, const QByteArray& NomeArquivo,
                        TVOZaECFTipoDocumentoSet Documentos) override;
    void EspelhoMFD_DLL(int COOInicial, int COOFinal, const QByteArray& NomeArquivo,
                        TVOZaECFTipoDocumentoSet Documentos) override;
    // The legal MF, MFD or TDM file by dates or by a COO range (TipoContador is not used).
    void ArquivoMFD_DLL(const QDateTime& DataInicial, const QDateTime& DataFinal, const QByteArray& NomeArquivo,
                        TVOZaECFTipoDocumentoSet Documentos, TVOZaECFFinalizaArqMFD Finalidade) override;
    void ArquivoMFD_DLL(int ContInicial, int ContFinal, const QByteArray& NomeArquivo,
                        TVOZaECFTipoDocumentoSet Documentos, TVOZaECFFinalizaArqMFD Finalidade,
                        TVOZaECFTipoContador TipoContador) override;
    // The binary copies of the fiscal memory and of the detail memory (Tipo is not used).
    void ArquivoMF_Binario_DLL(const QByteArray& NomeArquivo) override;
    void ArquivoMFD_Binario_DLL(TVOZaECFTipoDownloadMFD Tipo, const QByteArray& NomeArquivo,
                                const QByteArray& StrInicial, const QByteArray& StrFinal) override;

    // Binds the still-unbound functions of the make's libraries; a missing one raises.
    void LoadDLLFunctions();
    // Elgin's library opens the port itself; refused with -4 or -5 it is told the port and the
    // folder in ELGIN.ini and asked once more. Nothing for the other makes.
    void AbrePortaSerialDLL(const QString& Porta, const QString& Pasta);
    // The meaning of a G2 or ATO17 status code; empty for any other code.
    static QString DescricaoErroDLL(int Codigo);

    using FuncaoG2 = int (*)(const char*, const char*, const char*, const char*, const char*);
    using FuncaoReadLeMemorias = int (*)(const char*, const char*, const char*, const char*);
    using FuncaoATO17 = int (*)(const char*, const char*, const char*, const char*, const char*, const char*,
                                const char*);
    using FuncaoElginPorta = int (*)();
    using FuncaoElginDownloadMFD = int (*)(const char*, const char*, const char*, const char*, const char*);
    using FuncaoElginFormatoDadosMFD = int (*)(const char*, const char*, const char*, const char*, const char*,
                                               const char*, const char*);
    using FuncaoElginLeMemorias = int (*)(const char*, const char*, int);
    using FuncaoElginATO17 = int (*)(const char*, const char*, const char*, const char*, const char*, const char*,
                                     const char*);

protected:
    FuncaoG2 xGera_PAF = nullptr;
    FuncaoG2 xGera_AtoCotepe1704_Periodo_MFD = nullptr;
    FuncaoG2 xGera_AtoCotepe1704_Periodo_MF = nullptr;
    FuncaoReadLeMemorias xDLLReadLeMemorias = nullptr;
    FuncaoATO17 xDLLATO17GeraArquivo = nullptr;
    FuncaoElginPorta xElgin_AbrePortaSerial = nullptr;
    FuncaoElginPorta XElgin_FechaPortaSerial = nullptr;
    FuncaoElginDownloadMFD xElgin_DownloadMFD = nullptr;
    FuncaoElginFormatoDadosMFD xElgin_FormatoDadosMFD = nullptr;
    FuncaoElginLeMemorias xElgin_LeMemoriasBinario = nullptr;
    FuncaoElginATO17 xElgin_GeraArquivoATO17Binario = nullptr;

private:
    // The values the libraries are given, read while the printer is still the driver's.
    struct TValoresDLL;
    TValoresDLL ValoresDLL();
    // The calls with the driver inactive, and active again afterwards (after a failure too)
    // exactly when it was before.
    void ExecutaNaBiblioteca(const std::function<void()>& Chamadas);
    // Elgin's mirror: the download (Tipo "1" dates, "2" COO) and its formatting into NomeArquivo.
    void EspelhoElgin(const char* Tipo, const QByteArray& Inicial, const QByteArray& Final, const QByteArray& Usuario,
                      const QByteArray& NomeArquivo);
    // The legal file of either range; the dates are used only with PorData.
    void GeraArquivoDLL(bool PorData, const QDateTime& DataInicial, const QDateTime& DataFinal, int ContInicial,
                        int ContFinal, const QByteArray& NomeArquivo, TVOZaECFFinalizaArqMFD Finalidade);
    // The binary copy of either memory into NomeArquivo through the working file NomeTrabalho.
    void CopiaBinariaDLL(const QString& NomeTrabalho, const QByteArray& NomeArquivo, const QByteArray& Inicial,
                         const QByteArray& Final);
    // One maker's library, made on first use and kept for the life of the driver.
    using TBiblioteca = std::shared_ptr<class TVOZaECFBibliotecaFabricante>;
    TVOZaECFBibliotecaFabricante& Biblioteca(TBiblioteca& Slot, const char* Nome);
    TBiblioteca fsBibliotecaG2, fsBibliotecaElgin, fsBibliotecaLeitura, fsBibliotecaATO17;
};
