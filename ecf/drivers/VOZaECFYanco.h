#pragma once
// The driver of the Yanco printers, reached over a serial line with RTS/CTS handshake.
//
// One command: a short text ("130", "34001") that EnviaComando_ECF frames as STX, a four-digit
// sequence (0001 to 9999, then 0001 again), the text, ETX and the 16-bit sum of those bytes, high
// byte first. The printer takes it with DC4 (NAK: not understood); its reply carries the same
// sequence, two bytes the driver does not read, the data, ETX and the sum. A data part of exactly two
// characters is a status code: "00" passes, any other is the printer's refusal, raised as
// EVOZaECFSemResposta "Erro retornado pela Impressora: Yanco" LF LF + its text ("10", out of paper,
// goes to the paper handling instead).
//
// The printer does not keep what was paid in the open receipt, so the driver keeps it in
// "VOZaECFYanco.ini" in the program folder (section "Variaveis", key "TotalPago"), written at once
// on every change: the amount paid survives a restart of the program.
//
// Three units: the link, the status texts and activation (VOZaECFYanco.cpp); the receipt, the
// state, the readings and the rate and payment tables (VOZaECFYancoCupom.cpp); the managerial
// report, the linked receipt, the X and Z, drawer, summer time, operator and the fiscal-memory
// readings (VOZaECFYancoDocumentos.cpp).
#include <VOZaECFClass.h>

#include <Decimal.h>

#include <QByteArray>
#include <QString>

class TVOZaECFYanco : public TVOZaECFClass {
public:
    explicit TVOZaECFYanco(QObject* AOwner);
    ~TVOZaECFYanco() override;

    // The sequence of the last framed command (0 before the first).
    int SEQ() const { return fsSEQ; }
    void SetSEQ(int AValue) { fsSEQ = AValue; }
    QString ININame() const { return fsININame; }
    bool EmVenda() const { return fsEmVenda; }
    bool EmPagamento() const { return fsEmPagamento; }
    int NumItem() const { return fsNumItem; }

    // The frame of a command text, moving the sequence on; empty for an empty text.
    QByteArray PreparaCmd(const QByteArray& cmd);
    // The text of a status code: empty for "00", "Erro Código (<code>)" for one the printer does not
    // document.
    static QString DescricaoErro(const QByteArray& Codigo);

    // --- the link ----------------------------------------------------------------------------------

    QByteArray EnviaComando_ECF(const QByteArray& cmd) override;
    bool VerificaFimLeitura(QByteArray& Retorno, QDateTime& TempoLimite) override;
    void Ativar() override;

    // --- state, clock, counters and totals ---------------------------------------------------------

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
    QString GetNumCRZ() override;
    plat::Decimal GetVendaBruta() override;
    plat::Decimal GetTotalAcrescimos() override;
    plat::Decimal GetTotalCancelamentos() override;
    plat::Decimal GetTotalDescontos() override;
    plat::Decimal GetTotalSubstituicaoTributaria() override;
    plat::Decimal GetTotalNaoTributado() override;
    plat::Decimal GetTotalIsencao() override;
    TVOZaECFEstado GetEstado() override;
    bool GetGavetaAberta() override;
    bool GetPoucoPapel() override;
    bool GetHorarioVerao() override;
    bool GetChequePronto() override;

    // --- tables ------------------------------------------------------------------------------------

    void CarregaAliquotas() override;
    void LerTotaisAliquota() override;
    // "F…" becomes "14", "I…" "15", "N…" "16", "T" + index the index in two digits; any other
    // text goes to the base's search by rate. No entry is returned for the first four.
    TVOZaECFAliquota* AchaICMSAliquota(QString& AliquotaICMS) override;
    using TVOZaECFClass::AchaICMSAliquota;
    void CarregaFormasPagamento() override;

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

    // --- documents and readings --------------------------------------------------------------------

    void AbreGaveta() override;
    void LeituraX() override;
    void ReducaoZ(const QDateTime& DataHora) override;
    void AbreRelatorioGerencial(int Indice) override;
    // The printer takes one line of 46 characters a command: the text is split at its line breaks
    // and each line wrapped to 46, every piece its own "2A0" (report) or "2B0" (linked receipt), so a
    // whole slip handed over at once prints whole.
    void LinhaRelatorioGerencial(const QByteArray& Linha, int IndiceBMP) override;
    void AbreCupomVinculado(const QString& COO, const QString& CodFormaPagto, const QString& CodComprovanteNaoFiscal,
                            const plat::Decimal& Valor) override;
    void LinhaCupomVinculado(const QByteArray& Linha) override;
    void FechaRelatorio() override;
    void CancelaImpressaoCheque() override;
    void MudaHorarioVerao() override;
    void MudaHorarioVerao(bool EHorarioVerao) override;
    void IdentificaOperador(const QString& Nome) override;
    void LeituraMemoriaFiscal(const QDateTime& DataInicial, const QDateTime& DataFinal, bool Simplificada) override;
    void LeituraMemoriaFiscal(int ReducaoInicial, int ReducaoFinal, bool Simplificada) override;
    // "2F" reads the whole fiscal memory: the printer takes no range, so the one asked is only
    // logged as not sent.
    void LeituraMemoriaFiscalSerial(int ReducaoInicial, int ReducaoFinal, QStringList& Linhas,
                                    bool Simplificada) override;
    using TVOZaECFClass::LeituraMemoriaFiscalSerial;

private:
    // The data part of the status reply "25".
    QByteArray Status();
    // A money register in cents.
    plat::Decimal Centavos(const QByteArray& cmd);
    // The amount paid, kept and written to the state file at once.
    void GravaTotalPago(const plat::Decimal& Valor);
    // Each line of a report or linked-receipt text as `Codigo` + the line in 46 characters.
    void EnviaLinhas(const QByteArray& Codigo, const QByteArray& Linha);
    // The operator as the X and Z carry it, 13 characters.
    QByteArray OperadorYanco() const;

    QString fsNumVersao, fsNumECF, fsNumCRO, fsNumCRZ;
    bool fsEmPagamento = false;
    int fsSEQ = 0;
    int fsNumItem = 0;
    bool fsEmVenda = false;
    QString fsEXEName;
    QString fsININame;
    plat::Decimal fsTotalPago;
};

namespace yanco {
// The 16-bit byte sum of a text, as the frames carry it.
quint16 Soma(const QByteArray& Texto);
// A value scaled by 10^Casas, rounded halves to even, zero-filled on the left to Largura digits (a
// longer one is written whole).
QByteArray Numero(const plat::Decimal& Valor, int Casas, int Largura);
// A text left-aligned to Largura: blank-filled, or cut.
QByteArray Texto(const QByteArray& Valor, int Largura);
// A money register's data in cents as a value (0 when it is not a number).
plat::Decimal DeCentavos(const QByteArray& Dados);
// A report text in the printer's lines: split at LF (CR LF and a lone CR count as one), each line
// cut in pieces of Colunas; a line left empty stays one blank line, the LF that ends the text opens
// none.
QList<QByteArray> Linhas(QByteArray Texto, int Colunas);
}  // namespace yanco
