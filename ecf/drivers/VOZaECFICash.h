#pragma once
// The driver of the ICash printers, reached over a serial line only.
//
// One command: the text ("10", "21…", "67081") goes as STX, text, ETX and two check bytes (the sum of
// STX to ETX, high byte first). The printer acknowledges the frame with ACK within 1.5 s; NAK,
// silence or another byte is sent again twice, 100 ms apart, then the user is asked whether to try
// again. The reply is ST1 (the printer's state), ST2 (its error, blank for none) and, with data,
// STX, two bytes, the data, ETX and two check bytes; the driver answers ACK to a reply whose check
// is right and NAK to one whose check is wrong, which the printer then sends again, up to five bad
// replies of one command. A non-blank ST2 raises EVOZaECFSemResposta "Erro retornado pela
// Impressora: ICash" with the error's and the state's texts.
//
// Three units: the link, the state, activation and the registers ("67" + three digits: counters,
// totals, clock, identification) (VOZaECFICash.cpp); the receipt and the rate, payment and voucher
// tables (VOZaECFICashCupom.cpp); reports, linked and non-fiscal receipts, cash movements, the X and
// Z readings, the fiscal memory, summer time and the operator (VOZaECFICashDocumentos.cpp). The
// readings returned as text ("650", "660") come in the serial data layout: the data, form feed, ST1
// and ST2, with no check to answer.
#include <VOZaECFClass.h>

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

class TVOZaECFICash : public TVOZaECFClass {
public:
    explicit TVOZaECFICash(QObject* AOwner);

    // What the last exchange left: the byte after the frame (6, 21, 0 nothing), the status bytes.
    int ACK() const { return fsACK; }
    int ST1() const { return fsST1; }
    int ST2() const { return fsST2; }

    // --- the link ----------------------------------------------------------------------------------

    QByteArray EnviaComando_ECF(const QByteArray& cmd) override;
    bool VerificaFimLeitura(QByteArray& Retorno, QDateTime& TempoLimite) override;
    void Ativar() override;

    // --- state -------------------------------------------------------------------------------------

    TVOZaECFEstado GetEstado() override;
    bool GetGavetaAberta() override;
    bool GetPoucoPapel() override;
    bool GetHorarioVerao() override;
    QString GetNumVersao() override;

    // --- registers ---------------------------------------------------------------------------------

    QDateTime GetDataHora() override;
    QDateTime GetDataMovimento() override;
    QString GetNumCupom() override;
    QString GetNumCOOInicial() override;
    QString GetNumCRO() override;
    QString GetNumCRZ() override;
    QString GetNumECF() override;
    QString GetNumLoja() override;
    QString GetNumSerie() override;
    QString GetNumGNF() override;
    QString GetNumCCF() override;
    QString GetNumGRG() override;
    QString GetNumCDC() override;
    plat::Decimal GetGrandeTotal() override;
    plat::Decimal GetVendaBruta() override;
    plat::Decimal GetTotalCancelamentos() override;
    plat::Decimal GetTotalDescontos() override;
    plat::Decimal GetTotalAcrescimos() override;
    plat::Decimal GetTotalSubstituicaoTributaria() override;
    plat::Decimal GetTotalIsencao() override;
    plat::Decimal GetTotalNaoTributado() override;
    QString GetCNPJ() override;
    QString GetIE() override;
    bool GetArredonda() override;

    // --- the receipt -------------------------------------------------------------------------------

    void AbreCupom() override;
    void VendeItem(const QString& Codigo, const QString& Descricao, const QString& AliquotaECF,
                   const plat::Decimal& Qtd, const plat::Decimal& ValorUnitario,
                   const plat::Decimal& ValorDescontoAcrescimo, const QString& Unidade,
                   const QString& TipoDescontoAcrescimo, const QString& DescontoAcrescimo,
                   int CodDepartamento) override;
    void CancelaItemVendido(int NumItem) override;
    void SubtotalizaCupom(const plat::Decimal& DescontoAcrescimo, const QByteArray& MensagemRodape) override;
    void EfetuaPagamento(const QString& CodFormaPagto, const plat::Decimal& Valor, const QByteArray& Observacao,
                         bool ImprimeVinculado, int CodMeioPagamento) override;
    void FechaCupom(const QByteArray& Observacao, int IndiceBMP) override;
    void CancelaCupom(int NumCOOCancelar) override;
    plat::Decimal GetSubtotal() override;
    plat::Decimal GetTotalPago() override;

    // --- tables ------------------------------------------------------------------------------------

    void CarregaAliquotas() override;
    void LerTotaisAliquota() override;
    void ProgramaAliquota(const plat::Decimal& Aliquota, QChar Tipo, const QString& Posicao) override;
    using TVOZaECFClass::AchaICMSAliquota;
    TVOZaECFAliquota* AchaICMSAliquota(QString& AliquotaICMS) override;
    void CarregaFormasPagamento() override;
    void LerTotaisFormaPagamento() override;
    void ProgramaFormaPagamento(QString& Descricao, bool PermiteVinculado, const QString& Posicao) override;
    void CarregaComprovantesNaoFiscais() override;
    void LerTotaisComprovanteNaoFiscal() override;
    void ProgramaComprovanteNaoFiscal(QString& Descricao, const QString& Tipo, const QString& Posicao) override;

    // --- reports, linked and non-fiscal receipts, cash movements -----------------------------------

    void AbreRelatorioGerencial(int Indice) override;
    void LinhaRelatorioGerencial(const QByteArray& Linha, int IndiceBMP) override;
    void AbreCupomVinculado(const QString& COO, const QString& CodFormaPagto, const QString& CodComprovanteNaoFiscal,
                            const plat::Decimal& Valor) override;
    void LinhaCupomVinculado(const QByteArray& Linha) override;
    void FechaRelatorio() override;
    void AbreNaoFiscal(const QString& CPF_CNPJ, const QString& Nome, const QString& Endereco) override;
    void RegistraItemNaoFiscal(const QString& CodCNF, const plat::Decimal& Valor, const QByteArray& Obs) override;
    void SubtotalizaNaoFiscal(const plat::Decimal& DescontoAcrescimo, const QByteArray& MensagemRodape) override;
    void EfetuaPagamentoNaoFiscal(const QString& CodFormaPagto, const plat::Decimal& Valor,
                                  const QByteArray& Observacao, bool ImprimeVinculado) override;
    void FechaNaoFiscal(const QByteArray& Observacao, int IndiceBMP) override;
    void CancelaNaoFiscal() override;
    void Sangria(const plat::Decimal& Valor, const QByteArray& Obs, const QString& DescricaoCNF,
                 const QString& DescricaoFPG, int IndiceBMP) override;
    void Suprimento(const plat::Decimal& Valor, const QByteArray& Obs, const QString& DescricaoCNF,
                    const QString& DescricaoFPG, int IndiceBMP) override;
    void AbreGaveta() override;
    void PulaLinhas(int NumLinhas) override;

    // --- readings, summer time, operator ------------------------------------------------------------

    void LeituraX() override;
    void LeituraXSerial(QStringList& Linhas) override;
    void ReducaoZ(const QDateTime& DataHora) override;
    void LeituraMemoriaFiscal(int ReducaoInicial, int ReducaoFinal, bool Simplificada) override;
    void LeituraMemoriaFiscal(const QDateTime& DataInicial, const QDateTime& DataFinal, bool Simplificada) override;
    void LeituraMemoriaFiscalSerial(const QDateTime& DataInicial, const QDateTime& DataFinal, QStringList& Linhas,
                                    bool Simplificada) override;
    void LeituraMemoriaFiscalSerial(int ReducaoInicial, int ReducaoFinal, QStringList& Linhas,
                                    bool Simplificada) override;
    void MudaHorarioVerao() override;
    void MudaHorarioVerao(bool EHorarioVerao) override;
    void IdentificaOperador(const QString& Nome) override;

protected:
    // A command through the base exchange, with the seconds it may take at least (0: the driver's).
    QByteArray Comando(const QByteArray& cmd, int TimeOutMinimo = 0);
    // The consumer's identification ("2C"), once per receipt and only when there is a document.
    void EnviaConsumidor();
    // The observation word-wrapped to the columns, at most eight lines, as blocks of four fields ("0"
    // and the line, or a blank, in 48 characters); `blocos` of them at most.
    QList<QByteArray> BlocosObservacao(const QByteArray& Observacao, int blocos = 2) const;
    // A register ("67" + its number) as the printer answers it.
    QByteArray Registrador(int numero);
    // The amounts of characters 8-20 of a register and the next one, added.
    plat::Decimal SomaDoisRegistradores(int primeiro);
    // A reading returned as text: the command in the serial data layout, every NUL as a blank, in lines.
    QStringList LeituraSerial(const QByteArray& cmd, int TimeOutMinimo);
    // "660", the whole fiscal memory as text, with a log line that the range asked for was not sent.
    QStringList LeituraMemoriaSemIntervalo(const QByteArray& intervalo);
    // The day, month and year (campos 3), then the hour, minutes and seconds (6) of a clock register,
    // each field all digits; a field that does not read, or digits that make no moment, raise.
    QList<int> CamposRelogio(const QByteArray& dados, int campos) const;
    [[noreturn]] void ErroCampoRelogio(const QByteArray& Campo) const;

    int fsACK = 0;
    int fsST1 = 0;
    int fsST2 = 0;
    QString fsNumVersao;
    QString fsNumCRO;
    QString fsNumECF;
    QString fsNumLoja;
    // The next reply is a serial data reading, whose status bytes come last; reset after every command.
    bool fsLeDadosSerial = false;

private:
    // Bad replies of the command being read.
    int fsRespostasRuins = 0;
    // The open receipt was subtotalled: the printer says nothing of a subtotal without adjustment
    // (no command goes), and a receipt still "in sale" after it would be subtotalled for ever by
    // whoever waits for the payment state (the TEF closing does).
    bool fsSubtotalizado = false;
};

namespace icash {
// STX, text, ETX and the two check bytes; empty for an empty text.
QByteArray Quadro(const QByteArray& cmd);
// The texts of the status and error bytes ("" for no text / no error).
QString TextoST1(int st1, const QString& modelo);
QString TextoST2(int st2, const QString& modelo);
TVOZaECFEstado EstadoST1(int st1);
// Every NUL of a serial data reading as a blank.
QByteArray LimpaDadosSerial(QByteArray dados);
// The wire's fields: a text left-aligned, blank-filled and cut to its width; a value scaled by
// 10^escala to an integer (halves to even) and zero-filled to its width (a longer one whole); an
// integer zero-filled; a field of cents as a value (0 when it does not read).
QByteArray Texto(const QString& t, int largura);
QByteArray Inteiro(const plat::Decimal& v, int escala, int largura);
QByteArray Zeros(int n, int largura);
plat::Decimal Centavos(const QByteArray& campo);
}  // namespace icash
