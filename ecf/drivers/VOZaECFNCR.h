#pragma once
// The driver of the NCR 7167/7197 printers, reached over a serial line only.
//
// One command: the driver's command object gets a command number (which moves the sequence on) and
// its parameters; the base EnviaComando runs EnviaComando_ECF, which sends the object's packet until
// the printer acknowledges it, asks for the reply with ENQ until it comes, and keeps it in the reply
// object, whose fields the operation reads by index. The printer's refusals come back as
// EVOZaECFSemResposta "Erro retornado pela Impressora: NCR 7167/7197" with the error's group, code
// and text.
//
// Three units: the link, the error texts and activation (VOZaECFNCR.cpp); the receipt, the state, the
// counters and the rate and payment loaders (VOZaECFNCRCupom.cpp); the programming of the tables, their
// totals, the non-fiscal receipts, the reports and linked receipts, X and Z, the drawer, summer time,
// feed, cheque, CMC-7, the fiscal-memory readings and the recovery (VOZaECFNCRDocumentos.cpp).
#include <VOZaECFClass.h>

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>

// The command of the moment: its number, its parameters and its sequence.
class TVOZaECFNCRComando {
public:
    // Moves the sequence on (1 after 255, never 0), clears the parameters and the time-out, and
    // keeps the number ("12", "220"), sent as one byte.
    void SetComando(const QByteArray& AValue);
    QByteArray Comando() const { return fsComando; }
    const QList<QByteArray>& Params() const { return fsParams; }
    quint8 Seq() const { return fsSeq; }
    void SetSeq(quint8 AValue) { fsSeq = AValue; }
    // Seconds the command may take at least; 0 = the driver's.
    int TimeOut() const { return fsTimeOut; }
    void SetTimeOut(int AValue) { fsTimeOut = AValue; }
    // One parameter (empty is one too). "\" ends a parameter on the wire, so one inside a text
    // becomes "/", and control bytes become blanks: a description never shifts the fields after it.
    void AddParam(const QByteArray& AString);
    // SOH, sequence, command, length, the parameters each ended by "\", the check byte. A block of
    // 256 bytes or more does not fit its length byte: EVOZaECFCMDInvalido, nothing sent.
    QByteArray PacoteEnvio() const;

private:
    QByteArray fsComando;
    QList<QByteArray> fsParams;
    quint8 fsSeq = 1;
    int fsTimeOut = 0;
};

// The printer's last reply, in its fields.
class TVOZaECFNCRResposta {
public:
    // Clears the object and reads the reply: SOH, sequence, command, length (low byte first), the
    // data cut to the widths of its command's fields, the check byte; or CAN with the error's group
    // and code. A reply that starts otherwise, or whose check byte is wrong, raises EVOZaECFErro.
    void SetResposta(const QByteArray& AValue);
    QByteArray Resposta() const { return fsResposta; }
    quint8 Seq() const { return fsSeq; }
    quint8 Cmd() const { return fsCmd; }
    // Group and code of a refusal (two bytes), empty otherwise.
    QByteArray Retorno() const { return fsRetorno; }
    // The text of Retorno; empty for a pair the printer does not document.
    QString DescRetorno() const;
    const QList<QByteArray>& Params() const { return fsParams; }
    // Field i; past the reply's fields an empty text, never an error.
    QByteArray Campo(int i) const { return i >= 0 && i < fsParams.size() ? fsParams[i] : QByteArray(); }
    QByteArray ChkSum() const { return fsChkSum; }

private:
    QByteArray fsResposta;
    quint8 fsSeq = 0;
    quint8 fsCmd = 0;
    QByteArray fsRetorno;
    QList<QByteArray> fsParams;
    QByteArray fsChkSum;
};

class TVOZaECFNCR : public TVOZaECFClass {
public:
    explicit TVOZaECFNCR(QObject* AOwner);
    ~TVOZaECFNCR() override;

    TVOZaECFNCRComando& NCRComando() { return *fsNCRComando; }
    const TVOZaECFNCRResposta& NCRResposta() const { return *fsNCRResposta; }
    bool ImprimeCheque() const { return fsImprimeCheque; }
    bool LeituraCMC7Disponivel() const { return fsLeituraCMC7; }

    // --- the link ----------------------------------------------------------------------------------

    QByteArray EnviaComando_ECF(const QByteArray& cmd) override;
    bool VerificaFimLeitura(QByteArray& Retorno, QDateTime& TempoLimite) override;
    void Ativar() override;

    // --- state, counters and totals ----------------------------------------------------------------

    QDateTime GetDataHora() override;
    QString GetNumCupom() override;
    QString GetNumECF() override;
    QString GetNumLoja() override;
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
    TVOZaECFEstado GetEstado() override;
    bool GetGavetaAberta() override;
    bool GetPoucoPapel() override;
    bool GetHorarioVerao() override;
    bool GetChequePronto() override;

    // --- tables ------------------------------------------------------------------------------------

    void CarregaAliquotas() override;
    void LerTotaisAliquota() override;
    void CarregaFormasPagamento() override;
    void LerTotaisFormaPagamento() override;
    void CarregaComprovantesNaoFiscais() override;
    void LerTotaisComprovanteNaoFiscal() override;
    void ProgramaAliquota(const plat::Decimal& Aliquota, QChar Tipo, const QString& Posicao) override;
    void ProgramaFormaPagamento(QString& Descricao, bool PermiteVinculado, const QString& Posicao) override;
    void ProgramaComprovanteNaoFiscal(QString& Descricao, const QString& Tipo, const QString& Posicao) override;

    // --- the receipt -------------------------------------------------------------------------------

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
    void CancelaCupom(int NumCOOCancelar) override;
    void CancelaItemVendido(int NumItem) override;

    // --- non-fiscal receipts, reports and the rest ---------------------------------------------------

    void NaoFiscalCompleto(const QString& CodCNF, const plat::Decimal& Valor, const QString& CodFormaPagto,
                           const QByteArray& Obs, int IndiceBMP) override;
    void AbreNaoFiscal(const QString& CPF_CNPJ, const QString& Nome, const QString& Endereco) override;
    void RegistraItemNaoFiscal(const QString& CodCNF, const plat::Decimal& Valor, const QByteArray& Obs) override;
    void SubtotalizaNaoFiscal(const plat::Decimal& DescontoAcrescimo, const QByteArray& MensagemRodape) override;
    void EfetuaPagamentoNaoFiscal(const QString& CodFormaPagto, const plat::Decimal& Valor,
                                  const QByteArray& Observacao, bool ImprimeVinculado) override;
    void FechaNaoFiscal(const QByteArray& Observacao, int IndiceBMP) override;
    void CancelaNaoFiscal() override;
    void AbreRelatorioGerencial(int Indice) override;
    void LinhaRelatorioGerencial(const QByteArray& Linha, int IndiceBMP) override;
    void AbreCupomVinculado(const QString& COO, const QString& CodFormaPagto, const QString& CodComprovanteNaoFiscal,
                            const plat::Decimal& Valor) override;
    void LinhaCupomVinculado(const QByteArray& Linha) override;
    void FechaRelatorio() override;
    void LeituraX() override;
    void ReducaoZ(const QDateTime& DataHora) override;
    void AbreGaveta() override;
    void MudaHorarioVerao() override;
    void MudaHorarioVerao(bool EHorarioVerao) override;
    void PulaLinhas(int NumLinhas) override;
    void ImprimeCheque(const QString& Banco, const plat::Decimal& Valor, const QString& Favorecido,
                       const QString& Cidade, const QDateTime& Data, const QString& Observacao) override;
    QByteArray LeituraCMC7() override;
    void LeituraMemoriaFiscal(const QDateTime& DataInicial, const QDateTime& DataFinal, bool Simplificada) override;
    void LeituraMemoriaFiscal(int ReducaoInicial, int ReducaoFinal, bool Simplificada) override;
    void CorrigeEstadoErro(bool Reducao) override;

protected:
    // One command: its number, its parameters, the seconds it may take at least; the reply in
    // fsNCRResposta.
    void Comando(int Numero, const QList<QByteArray>& Parametros = {}, int TimeOutMinimo = 0);
    // The printer's sequence number of a payment of the current or last document: the first one of
    // that method, or without a method the first one whose linked receipt was issued; empty when none.
    QByteArray AchaSeqPagamento(const QString& CodFormaPagto);

    QString fsNumLoja, fsCNPJ, fsIE;
    QString fsHorarioVerao;
    std::unique_ptr<TVOZaECFNCRComando> fsNCRComando;
    std::unique_ptr<TVOZaECFNCRResposta> fsNCRResposta;
    bool fsImprimeCheque = false;
    bool fsLeituraCMC7 = false;

private:
    void Sincronizar();
    // A refusal whose message says nothing is open ("012/015").
    static bool NadaAberto(const std::exception& e);
};

namespace ncr {
// A number as the printer's parameters take it: its shortest form, "," before the decimals.
QByteArray Numero(const plat::Decimal& v);
// A money field in cents (0 when it is not a number) as a value.
plat::Decimal Centavos(const QByteArray& campo);
}  // namespace ncr
