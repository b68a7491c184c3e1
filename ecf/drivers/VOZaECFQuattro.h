#pragma once
// The driver of the Quattro printers: an escape-framed text protocol on a serial line. A command
// goes as ESC "." + text + "}", with no length, check or sequence; the printer answers ".+" + data
// (accepted; counter pages ".+C", table pages ".+T", registers ".+" + their number), ".-P" + a
// status character at position 6 (the line and the paper) or ".-" + text + the error code in the
// three characters before the closing "}" (refused). A printing command answers before the paper
// has moved: the end of printing is polled with the status request ".23}".
//
// Every text a caller gives (a description, a footer line, a note, the consumer's document) goes
// with "}" as ")" and control bytes as blanks: the printer ends a frame at the first "}".
//
// Three units: the link, the printer's registers and its tables (VOZaECFQuattro.cpp), the receipt
// and the printer's state (VOZaECFQuattroCupom.cpp), the other documents, the settings, the
// fiscal-memory readings and the cheque (VOZaECFQuattroDocumentos.cpp).
#include <VOZaECFClass.h>

#include <Decimal.h>

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

class TVOZaECFQuattro : public TVOZaECFClass {
public:
    explicit TVOZaECFQuattro(QObject* AOwner);

    // --- link -------------------------------------------------------------------------------------

    // A serial port only (refused before any byte). Opens the line, purges it and reads the
    // firmware; none raises EVOZaECFNaoInicializado "Erro inicializando a impressora Quattro".
    // Any failure deactivates the driver and is raised again.
    void Ativar() override;
    // One framed exchange: a refusal raises EVOZaECFSemResposta "Erro retornado pela Impressora:
    // Quattro\r\n\r\n<text>", out of paper goes to TrataErroSemPapel, paper low to AvisaPoucoPapel;
    // a reply that is neither ".+" nor ".-" is refused as "Resposta inválida: …" (but for "++").
    QByteArray EnviaComando_ECF(const QByteArray& cmd) override;
    // Complete at a closing "}", three bytes at least.
    bool VerificaFimLeitura(QByteArray& Retorno, QDateTime& TempoLimite) override;
    // One status poll ".23}": printing is over when character 6 says the printer is idle.
    bool VerificaFimImpressao(QDateTime& TempoLimite) override;

    // ESC "." + cmd + "}".
    static QByteArray MontaQuadro(const QByteArray& cmd);
    // A caller's text as a field may carry it: "}" as ")", bytes below 32 as blanks.
    static QByteArray TextoSeguro(const QByteArray& Texto);
    // The same of a text in the printer's 8-bit letters.
    static QByteArray TextoSeguroAnsi(const QString& Texto);
    // Tamanho characters of a reply from Posicao (from 1); blanks where the reply is shorter.
    static QByteArray Trecho(const QByteArray& Resposta, int Posicao, int Tamanho);
    // The printer's text for an error code; empty for the codes that carry their own.
    static QString MensagemErro(int Codigo);
    // value × 10^casas, halves to the even neighbour, zero-filled to the width (a longer one goes
    // whole).
    static QByteArray DigitosDe(const plat::Decimal& v, int casas, int largura);

    // --- registers and readings -------------------------------------------------------------------

    QDateTime GetDataHora() override;
    QString GetNumCupom() override;
    QString GetNumECF() override;
    QString GetNumSerie() override;
    QString GetNumVersao() override;
    plat::Decimal GetSubtotal() override;
    plat::Decimal GetTotalPago() override;
    QString GetCNPJ() override;
    QString GetIE() override;
    QDateTime GetDataMovimento() override;
    plat::Decimal GetGrandeTotal() override;
    QString GetNumCRO() override;
    QString GetNumCCF() override;
    QString GetNumCRZ() override;
    plat::Decimal GetVendaBruta() override;
    plat::Decimal GetTotalAcrescimos() override;
    plat::Decimal GetTotalCancelamentos() override;
    plat::Decimal GetTotalDescontos() override;
    plat::Decimal GetTotalSubstituicaoTributaria() override;
    plat::Decimal GetTotalNaoTributado() override;
    plat::Decimal GetTotalIsencao() override;
    QString GetNumCOOInicial() override;
    int GetNumUltItem() override;
    bool GetGavetaAberta() override;
    bool GetPoucoPapel() override;
    bool GetHorarioVerao() override;
    bool GetArredonda() override;

    // --- tables -----------------------------------------------------------------------------------

    void CarregaAliquotas() override;
    void LerTotaisAliquota() override;
    void ProgramaAliquota(const plat::Decimal& Aliquota, QChar Tipo, const QString& Posicao) override;
    TVOZaECFAliquota* AchaICMSAliquota(QString& AliquotaICMS) override;
    using TVOZaECFClass::AchaICMSAliquota;
    void CarregaFormasPagamento() override;
    void LerTotaisFormaPagamento() override;
    // Programs the method, then reloads the list: the printer chooses the slot.
    void ProgramaFormaPagamento(QString& Descricao, bool PermiteVinculado, const QString& Posicao) override;
    void CarregaComprovantesNaoFiscais() override;
    void LerTotaisComprovanteNaoFiscal() override;
    // Programs the voucher, then reloads the list: the printer chooses the slot.
    void ProgramaComprovanteNaoFiscal(QString& Descricao, const QString& Tipo, const QString& Posicao) override;

    // --- receipt and state ------------------------------------------------------------------------

    void AbreCupom() override;
    void VendeItem(const QString& Codigo, const QString& Descricao, const QString& AliquotaECF,
                   const plat::Decimal& Qtd, const plat::Decimal& ValorUnitario,
                   const plat::Decimal& ValorDescontoAcrescimo, const QString& Unidade,
                   const QString& TipoDescontoAcrescimo, const QString& DescontoAcrescimo,
                   int CodDepartamento) override;
    void SubtotalizaCupom(const plat::Decimal& DescontoAcrescimo, const QByteArray& MensagemRodape) override;
    void EfetuaPagamento(const QString& CodFormaPagto, const plat::Decimal& Valor, const QByteArray& Observacao,
                         bool ImprimeVinculado, int CodMeioPagamento) override;
    void FechaCupom(const QByteArray& Observacao, int IndiceBMP) override;
    // Cancels the open receipt or the last one; a receipt stuck in its payment is paid with method
    // "01", closed and cancelled again. A report or receipt still open is closed in every case.
    void CancelaCupom(int NumCOOCancelar) override;
    void CancelaItemVendido(int NumItem) override;
    // Closes a managerial report ("08") or a receipt left open ("12").
    void FechaRelatorio() override;
    TVOZaECFEstado GetEstado() override;

    // --- documents and settings ---------------------------------------------------------------------

    // "13N", at least 45 s, waiting for the end of printing.
    void LeituraX() override;
    // "14N" (at least 50 s); then, with a date-time, the clock "35" + hhnnssddmmyy, whose refusal
    // never fails the reduction.
    void ReducaoZ(const QDateTime& DataHora) override;
    void AbreGaveta() override;
    void MudaHorarioVerao() override;
    void MudaHorarioVerao(bool EHorarioVerao) override;
    // The rounding letter is asked of the printer again afterwards.
    void MudaArredondamento(bool Arredondar) override;
    void AbreNaoFiscal(const QString& CPF_CNPJ, const QString& Nome, const QString& Endereco) override;
    void RegistraItemNaoFiscal(const QString& CodCNF, const plat::Decimal& Valor, const QByteArray& Obs) override;
    void EfetuaPagamentoNaoFiscal(const QString& CodFormaPagto, const plat::Decimal& Valor, const QByteArray& Observacao,
                                  bool ImprimeVinculado) override;
    void FechaNaoFiscal(const QByteArray& Observacao, int IndiceBMP) override;
    void AbreRelatorioGerencial(int Indice) override;
    // "080" + each line of 40 columns.
    void LinhaRelatorioGerencial(const QByteArray& Linha, int IndiceBMP) override;
    // "1900" + the COO in 4 digits + the payment index; a COO that is not a number is refused
    // before anything is sent (EVOZaECFCMDInvalido "COO inválido: " + the text).
    void AbreCupomVinculado(const QString& COO, const QString& CodFormaPagto, const QString& CodComprovanteNaoFiscal,
                            const plat::Decimal& Valor) override;
    void LinhaCupomVinculado(const QByteArray& Linha) override;
    // "089" + one digit: 0 takes LinhasEntreCupons, more than 9 goes as 9.
    void PulaLinhas(int NumLinhas) override;

    // --- fiscal-memory readings -------------------------------------------------------------------

    // Printed: "15" + the reductions in 4 digits each, at least a second a reduction plus 20.
    void LeituraMemoriaFiscal(int ReducaoInicial, int ReducaoFinal, bool Simplificada) override;
    // Printed: "16" + the dates ddmmyy, at least a second a day plus 20.
    void LeituraMemoriaFiscal(const QDateTime& DataInicial, const QDateTime& DataFinal, bool Simplificada) override;
    // The same readings and the X reading ("13|") transferred over the line into Linhas.
    void LeituraMemoriaFiscalSerial(int ReducaoInicial, int ReducaoFinal, QStringList& Linhas,
                                    bool Simplificada) override;
    void LeituraMemoriaFiscalSerial(const QDateTime& DataInicial, const QDateTime& DataFinal, QStringList& Linhas,
                                    bool Simplificada) override;
    void LeituraXSerial(QStringList& Linhas) override;

    // --- cheques ----------------------------------------------------------------------------------

    // Payee, city, date, amount, two observation lines and the currency's names, then "5909" + the
    // bank (a text that is not a number is bank 001) + "S" + its layout digits.
    void ImprimeCheque(const QString& Banco, const plat::Decimal& Valor, const QString& Favorecido, const QString& Cidade,
                       const QDateTime& Data, const QString& Observacao) override;
    // The printer has no command for it: always raises.
    void CancelaImpressaoCheque() override;
    // The printer is never asked.
    bool GetChequePronto() override;
    // The layout rows, loaded on first use.
    const QStringList& ModelosCheque();
    QString ArqFormato_ChequeTXT() const { return fsArqFormato_ChequeTXT; }
    // Stores the name and loads the rows at once; a file that does not exist raises, and the name
    // is forgotten so that the defaults serve.
    void SetArqFormato_ChequeTXT(const QString& Arquivo);
    // The layout digits of a bank (trimmed, made 3 characters); empty when it has no row.
    QString AchaModeloBanco(const QString& Banco);

    // The item total as this printer prints it: rounded (ABNT NBR 5891, halves to even) or cut.
    static plat::Decimal TotalItem(const plat::Decimal& Qtd, const plat::Decimal& ValorUnitario, bool Arredonda);

protected:
    // A reading transferred over the line, block by block, into Linhas.
    void LeituraSerial(const QByteArray& Comando, QStringList& Linhas);
    // The rows of the layout file, or the built-in ones when there is no file.
    void CarregaModelosCheque();

    // The data of a reading accepted with its prefix: characters De..Ate (from 1, blanks where the
    // reply is shorter); empty, with Aceita false, when refused by its prefix.
    QByteArray Leitura(const QByteArray& cmd, const QByteArray& Prefixo, int De, int Ate, bool& Aceita);
    // The reply without its closing "}": the data the readings cut their fields from.
    QByteArray Pede(const QByteArray& cmd, int lTimeOut = 0);
    // An amount in cents at De..De+Tamanho-1 of a counter page; 0 when the page is refused by its
    // prefix or the field is not a number.
    plat::Decimal ValorDaPagina(const QByteArray& cmd, int De, int Tamanho);
    // The reply's status decoded, raising what it says. False when out of paper was dealt with
    // without an error.
    bool TrataResposta(QByteArray& Resposta, bool ComandoContinuacao);
    // A field that must read and does not: the printer's answer is not to be trusted.
    [[noreturn]] void RespostaInvalida(const QByteArray& Campo) const;
    // ddmmyy from position De of the reply: a date that does not exist is RespostaInvalida.
    QDate LeData(const QByteArray& Resposta, int De) const;

    char fsArredonda = ' ';
    QString fsNumVersao;
    QString fsNumCRO;
    QString fsNumECF;
    QByteArray fsOldSeq;
    bool fsFechando = false;
    QStringList fsModelosCheque;
    QString fsArqFormato_ChequeTXT;
    // The line refused a modem output once: no more toggles until the next activation.
    bool fsLinhaSemControle = false;
};
