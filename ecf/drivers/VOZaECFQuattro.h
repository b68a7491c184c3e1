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
// Two units: the link, the printer's registers and its tables (VOZaECFQuattro.cpp), the receipt and
// the printer's state (VOZaECFQuattroCupom.cpp). The documents, the fiscal-memory readings and the
// cheque keep the base's behaviour for now.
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
    // Tamanho characters of a reply from Posicao (from 1); blanks where the reply is shorter.
    static QByteArray Trecho(const QByteArray& Resposta, int Posicao, int Tamanho);
    // The printer's text for an error code; empty for the codes that carry their own.
    static QString MensagemErro(int Codigo);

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

    // The item total as this printer prints it: rounded (ABNT NBR 5891, halves to even) or cut.
    static plat::Decimal TotalItem(const plat::Decimal& Qtd, const plat::Decimal& ValorUnitario, bool Arredonda);

protected:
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
