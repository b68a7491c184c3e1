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
// Two units: the link, the state and activation (VOZaECFICash.cpp); the receipt and the rate,
// payment and voucher tables (VOZaECFICashCupom.cpp). Reports, readings and the other registers keep
// the base's behaviour for now, but for the serial number and the receipt number, which the issuing
// route reads around every sale.
#include <VOZaECFClass.h>

#include <QByteArray>
#include <QString>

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
    QString GetNumSerie() override;
    QString GetNumCupom() override;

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

protected:
    // A command through the base exchange, with the seconds it may take at least (0: the driver's).
    QByteArray Comando(const QByteArray& cmd, int TimeOutMinimo = 0);
    // The consumer's identification ("2C"), once per receipt and only when there is a document.
    void EnviaConsumidor();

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
}  // namespace icash
