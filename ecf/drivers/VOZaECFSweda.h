#pragma once
// The driver of the older Sweda printers (the 7000 and 9000 families and the ST line): an
// escape-framed text protocol on a serial line. A command goes as ESC "." + text + "}", with no
// length, check or sequence; the printer answers ".+" (accepted; readings ".+C" counters, ".+T"
// tables, data from position 8), ".-P" + three status digits (the printer's own state) or ".-" +
// a four-digit code + its text + "}" (refused). A printing command answers before the paper has
// moved: the end of printing is polled with the status request of the generation.
//
// The model letter (reading "271") and the firmware (reading "27G", "27H" on the ST line) are read
// once at activation and give the protocol generation, TVOZaECFSwedaVersao, whose members keep
// their order: the commands compare generations ("below swdD", "swdB and later").
//
// Every text a caller gives (a description, a footer line, a consumer, a note) goes with "}" as ")"
// and control bytes as blanks: the printer ends a frame at the first "}", and would sell a cut item.
//
// Five units: the link and detection (VOZaECFSweda.cpp), the receipt and the printer's state
// (VOZaECFSwedaCupom.cpp), the tables (VOZaECFSwedaTabelas.cpp), the counters, reports, readings
// and devices (VOZaECFSwedaLeituras.cpp), the files of the maker's library CONVECF
// (VOZaECFSwedaBiblioteca.cpp).
#include <VOZaECFClass.h>

#include <Decimal.h>

#include <QByteArray>
#include <QDateTime>
#include <QFunctionPointer>
#include <QString>

#include <initializer_list>
#include <functional>
#include <memory>

class TVOZaECFBibliotecaFabricante;

// In their fixed order: the operations compare them.
enum TVOZaECFSwedaVersao : int { swdNenhum, swdA, swdB, swdC, swdD, swdST };

class TVOZaECFSweda : public TVOZaECFClass {
public:
    explicit TVOZaECFSweda(QObject* AOwner);

    // --- link and detection ------------------------------------------------------------------------

    // A serial port only (refused before any byte). Opens the line, purges it and detects the
    // printer; a second failed detection raises EVOZaECFNaoInicializado "Erro inicializando a
    // impressora Sweda". Any failure deactivates the driver and is raised again.
    void Ativar() override;
    // The generation, detected once per activation: the model letter and the firmware give it, the
    // model name, the rounding and the detail-memory and thermal flags.
    TVOZaECFSwedaVersao GetVersaoSweda();
    TVOZaECFSwedaVersao VersaoSweda() { return GetVersaoSweda(); }
    // The firmware ("0.3" for a printer that does not answer its reading); also reads the model
    // letter.
    QString GetNumVersao() override;
    QString GetSubModeloECF() override;
    QChar ModeloSweda() const { return QLatin1Char(fsModeloSweda); }

    // One framed exchange: a refusal raises EVOZaECFSemResposta "Erro retornado pela Impressora:
    // <model>\r\n\r\n<text>", out of paper goes to TrataErroSemPapel, paper low to AvisaPoucoPapel;
    // a reply that is neither ".+" nor ".-" is refused as "Resposta inválida: …" (but for "++").
    QByteArray EnviaComando_ECF(const QByteArray& cmd) override;
    // Complete at "}" CR LF, or with a "}" among the last two bytes (three bytes at least).
    bool VerificaFimLeitura(QByteArray& Retorno, QDateTime& TempoLimite) override;
    // One status poll of the generation. A printer that keeps answering "busy" moves the deadline
    // only during ten times the command's time-out after the send: past that the base's time-out
    // question runs, as for a silent printer.
    bool VerificaFimImpressao(QDateTime& TempoLimite) override;
    // Reads and drops what still comes (logged "  Purge <Local>: …"), then purges the line.
    void PurgeResposta(const QByteArray& Local);
    // Until GetEstado answers one of Estados, or Milissegundos pass (silently).
    void AguardaEstado(std::initializer_list<TVOZaECFEstado> Estados, int Milissegundos);
    bool GetArredonda() override;

    // ESC "." + cmd + "}".
    static QByteArray MontaQuadro(const QByteArray& cmd);
    // A caller's text as a field may carry it: "}" as ")", bytes below 32 as blanks.
    static QByteArray TextoSeguro(const QByteArray& Texto);
    // The reply without its closing "}" (and CR LF): the data a reading is cut from.
    static QByteArray SemFecho(const QByteArray& Resposta);
    // Tamanho characters of a reply from Posicao (from 1); blanks where the reply is shorter.
    static QByteArray Trecho(const QByteArray& Resposta, int Posicao, int Tamanho);

    // --- receipt and state -------------------------------------------------------------------------

    void AbreCupom() override;
    void VendeItem(const QString& Codigo, const QString& Descricao, const QString& AliquotaECF,
                   const plat::Decimal& Qtd, const plat::Decimal& ValorUnitario,
                   const plat::Decimal& ValorDescontoAcrescimo, const QString& Unidade,
                   const QString& TipoDescontoAcrescimo, const QString& DescontoAcrescimo,
                   int CodDepartamento) override;
    void DescontoAcrescimoItemAnterior(const plat::Decimal& ValorDescontoAcrescimo, const QString& DescontoAcrescimo,
                                       const QString& TipoDescontoAcrescimo, int NumItem) override;
    void CancelaItemVendido(int NumItem) override;
    void SubtotalizaCupom(const plat::Decimal& DescontoAcrescimo, const QByteArray& MensagemRodape) override;
    void CancelaDescontoAcrescimoSubTotal(QChar TipoAcrescimoDesconto) override;
    void EfetuaPagamento(const QString& CodFormaPagto, const plat::Decimal& Valor, const QByteArray& Observacao,
                         bool ImprimeVinculado, int CodMeioPagamento) override;
    void FechaCupom(const QByteArray& Observacao, int IndiceBMP) override;
    // Cancels the open receipt or the last one; a receipt the printer will not cancel is paid and
    // closed first, then cancelled (on the ST line, its credit and debit documents reversed first).
    void CancelaCupom(int NumCOOCancelar) override;
    void FechaRelatorio() override;
    TVOZaECFEstado GetEstado() override;
    // The COO (the ST line's "27H", else "271") and the serial number, which the issuing route
    // marks a sale with before it opens the receipt.
    QString GetNumCupom() override;
    QString GetNumSerie() override;
    plat::Decimal GetTotalPago() override;
    plat::Decimal GetSubtotal() override;
    int GetNumUltItem() override;

    // The fields of a "28" reading: positions past its end read as blanks.
    struct Status28 {
        QByteArray r;
        int p = 0;  // the first "!", 0 when there is none
        bool Valido() const { return p > 0; }
        QByteArray Campo(int Posicao, int Tamanho) const;
        QChar Letra(TVOZaECFSwedaVersao Versao) const;
        QByteArray NomeDocumento(TVOZaECFSwedaVersao Versao) const;
        QByteArray CodigoDocumento(TVOZaECFSwedaVersao Versao) const;
        plat::Decimal Subtotal() const;
        plat::Decimal Restante() const;
        plat::Decimal NaoFiscal() const;
    };
    static Status28 LeStatus28(const QByteArray& Resposta);

    // The item total as this printer prints it: rounded (ABNT NBR 5891, halves to even) or cut
    // to the cent.
    static plat::Decimal TotalItem(const plat::Decimal& Qtd, const plat::Decimal& ValorUnitario, bool Arredonda);

    // --- tables ------------------------------------------------------------------------------------

    void CarregaAliquotas() override;
    void LerTotaisAliquota() override;
    void ProgramaAliquota(const plat::Decimal& Aliquota, QChar Tipo, const QString& Posicao) override;
    TVOZaECFAliquota* AchaICMSAliquota(QString& AliquotaICMS) override;
    using TVOZaECFClass::AchaICMSAliquota;
    void CarregaFormasPagamento() override;
    void LerTotaisFormaPagamento() override;
    void ProgramaFormaPagamento(QString& Descricao, bool PermiteVinculado, const QString& Posicao) override;
    void CarregaRelatoriosGerenciais() override;
    void LerTotaisRelatoriosGerenciais() override;
    void ProgramaRelatorioGerencial(QString& Descricao, const QString& Posicao) override;
    void CarregaComprovantesNaoFiscais() override;
    void LerTotaisComprovanteNaoFiscal() override;
    void ProgramaComprovanteNaoFiscal(QString& Descricao, const QString& Tipo, const QString& Posicao) override;
    TVOZaECFComprovanteNaoFiscal* AchaCNFDescricao(const QString& Descricao, bool BuscaExata,
                                                   bool IgnorarCase) override;
    // The withdrawal's and the supply's receipts are "A " and "B ": an index asked for without its
    // blank (as the component trims it) still finds them.
    TVOZaECFComprovanteNaoFiscal* AchaCNFIndice(const QString& Indice) override;

    // --- counters, totals and identity ---------------------------------------------------------------

    QString GetNumCCF() override;
    QString GetNumGNF() override;
    QString GetNumGRG() override;
    QString GetNumCDC() override;
    QString GetNumCRO() override;
    QString GetNumECF() override;
    QString GetNumCRZ() override;
    QString GetNumCOOInicial() override;
    QString GetNumReducoesZRestantes() override;
    plat::Decimal GetGrandeTotal() override;
    plat::Decimal GetVendaBruta() override;
    plat::Decimal GetTotalCancelamentos() override;
    plat::Decimal GetTotalDescontos() override;
    plat::Decimal GetTotalCancelamentosISSQN() override;
    plat::Decimal GetTotalDescontosISSQN() override;
    plat::Decimal GetTotalIsencao() override;
    plat::Decimal GetTotalNaoTributado() override;
    plat::Decimal GetTotalSubstituicaoTributaria() override;
    plat::Decimal GetTotalTroco() override;
    plat::Decimal GetTotalAcrescimos() override;
    plat::Decimal GetTotalAcrescimosISSQN() override;
    plat::Decimal GetTotalSubstituicaoTributariaISSQN() override;
    plat::Decimal GetTotalNaoTributadoISSQN() override;
    plat::Decimal GetTotalIsencaoISSQN() override;
    QString GetCNPJ() override;
    QString GetIE() override;
    QString GetIM() override;
    QString GetUsuarioAtual() override;
    QByteArray GetCliche() override;
    QDateTime GetDataHora() override;
    QDateTime GetDataMovimento() override;
    QDateTime GetDataHoraSB() override;
    bool GetGavetaAberta() override;
    bool GetPoucoPapel() override;
    bool GetChequePronto() override;
    bool GetHorarioVerao() override;

    // --- reports, linked and non-fiscal receipts, X and Z, devices -----------------------------------

    void LeituraX() override;
    void ReducaoZ(const QDateTime& DataHora) override;
    void AbreRelatorioGerencial(int Indice) override;
    void LinhaRelatorioGerencial(const QByteArray& Linha, int IndiceBMP) override;
    void AbreCupomVinculado(const QString& COO, const QString& CodFormaPagto, const QString& CodComprovanteNaoFiscal,
                            const plat::Decimal& Valor) override;
    void LinhaCupomVinculado(const QByteArray& Linha) override;
    void ImprimeViasRelatorioGerencial(const QStringList& Relatorio, int Vias, int Indice) override;
    void ImprimeViasCupomVinculado(const QStringList& Relatorio, int Vias) override;
    void PulaLinhas(int NumLinhas) override;
    void CortaPapel(bool CorteParcial) override;
    void AbreNaoFiscal(const QString& CPF_CNPJ, const QString& Nome, const QString& Endereco) override;
    void RegistraItemNaoFiscal(const QString& CodCNF, const plat::Decimal& Valor, const QByteArray& Obs) override;
    void NaoFiscalCompleto(const QString& CodCNF, const plat::Decimal& Valor, const QString& CodFormaPagto,
                           const QByteArray& Obs, int IndiceBMP) override;
    void AbreGaveta() override;
    void MudaHorarioVerao() override;
    void MudaHorarioVerao(bool EHorarioVerao) override;
    void CorrigeEstadoErro(bool Reducao) override;
    void ImprimeCheque(const QString& Banco, const plat::Decimal& Valor, const QString& Favorecido,
                       const QString& Cidade, const QDateTime& Data, const QString& Observacao) override;
    void CancelaImpressaoCheque() override;
    // Only the ST line with a detail memory reads it ("492"); empty otherwise.
    QByteArray LeituraCMC7() override;
    void IdentificaPAF(const QString& NomeVersao, const QString& MD5) override;

    // --- memory readings --------------------------------------------------------------------------

    void LeituraMemoriaFiscal(int ReducaoInicial, int ReducaoFinal, bool Simplificada) override;
    void LeituraMemoriaFiscal(const QDateTime& DataInicial, const QDateTime& DataFinal, bool Simplificada) override;
    void LeituraMemoriaFiscalSerial(int ReducaoInicial, int ReducaoFinal, QStringList& Linhas,
                                    bool Simplificada) override;
    void LeituraMemoriaFiscalSerial(const QDateTime& DataInicial, const QDateTime& DataFinal, QStringList& Linhas,
                                    bool Simplificada) override;
    void LeituraMFDSerial(int COOInicial, int COOFinal, QStringList& Linhas,
                          TVOZaECFTipoDocumentoSet Documentos) override;
    void LeituraMFDSerial(const QDateTime& DataInicial, const QDateTime& DataFinal, QStringList& Linhas,
                          TVOZaECFTipoDocumentoSet Documentos) override;
    void LeituraXSerial(QStringList& Linhas) override;
    // A reading the printer sends in ".+" blocks, asked for with "++" until one carries ".]}": one
    // line per block, without its header. A failed block ends the reading with "41" and raises
    // "Leitura serial interrompida: " + the failure; Linhas keeps the lines read so far.
    void CapturaLeituraSerial(const QByteArray& Comando, QStringList& Linhas);
    // The text the blocks make, cut into lines (".]}" removed, each block's ".+" and four
    // characters dropped).
    static QStringList LinhasDaLeitura(const QByteArray& Buffer);

    // --- files of the maker's library ---------------------------------------------------------------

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

    // Every digit as "*" (the CMC-7 line as the log keeps it).
    static QByteArray MascaraDigitos(const QByteArray& Texto);

protected:
    // The library's file and its companion checked, "SWC.INI" removed from its folder, the five
    // entry points bound.
    void CarregaFuncoesDLL();
    void AbrePortaSerialDLL();
    // The driver switched off, the library's port opened, Chamadas run, the library's port closed
    // and the driver put back as it was, also when a call fails (with IgnoraErroAoVoltar, a failure
    // of that putting back is only logged).
    void ExecutaNaBiblioteca(const std::function<void()>& Chamadas, bool IgnoraErroAoVoltar = false);
    // ECF_DownloadMF into a private folder, then ECF_ReproduzirMemoriaFiscalMFD over the range.
    void ArquivoMFD(const QByteArray& Inicio, const QByteArray& Fim, const QByteArray& NomeArquivo);

    // The data of a reading accepted with its prefix: characters De..Ate (from 1, blanks where the
    // reply is shorter); empty, with Aceita false, when refused by its prefix.
    QByteArray Leitura(const QByteArray& cmd, const QByteArray& Prefixo, int De, int Ate, bool& Aceita);
    // DTR or RTS, as the handshake has it, before and after a send.
    void LinhaDeControle(bool Ligada);
    // The reply's status decoded (the table of replies), raising what it says; an empty reply is
    // the printer's time-out ".-0001^TIMEOUT". False when out of paper was dealt with without error.
    bool TrataResposta(QByteArray& Resposta, bool ComandoContinuacao);

    QString fsNumVersao;
    QString fsNumCRO;
    QString fsSubModeloECF;
    QString fsNumECF;
    char fsModeloSweda = ' ';
    bool fsArredonda = false;
    int fsVinculado = 0;
    QByteArray fsOldSeq;
    plat::Decimal fsTotalPago = plat::Decimal(-1);
    QByteArray fsCMDVinculado;
    TVOZaECFSwedaVersao fsVersaoSweda = swdNenhum;
    QDateTime fsEsperaMinima;
    bool fsEmVinculado = false;
    // The maker's library, bound on first use by the memory-file readings.
    QFunctionPointer xECF_AbrePortaSerial = nullptr;
    QFunctionPointer xECF_DownloadMFD = nullptr;
    QFunctionPointer xECF_ReproduzirMemoriaFiscalMFD = nullptr;
    QFunctionPointer xECF_FechaPortaSerial = nullptr;
    QFunctionPointer xECF_DownloadMF = nullptr;
    std::shared_ptr<TVOZaECFBibliotecaFabricante> fsBiblioteca;
    // When the command in progress was sent: the end-of-printing wait moves its deadline for ten
    // times the time-out from here, no longer.
    QDateTime fsEnviadoEm;
    // The line refused a modem output once: no more toggles until the next activation.
    bool fsLinhaSemControle = false;
};
