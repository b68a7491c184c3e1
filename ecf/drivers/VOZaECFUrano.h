#pragma once
// The driver of the Urano printers. A command is ESC "f" and its text, with no terminator and no
// sum; the printer answers with one status byte ("!" accepted), followed for a register reading by
// 21 data bytes. There is no end mark either way: the driver knows how many bytes a reply carries
// (BytesResp) and waits a fixed 300 ms before it reads. The state query "23XXXXX" and the paper
// query "27…" are answered raw, without a status byte. Counters, totals and tables are numbered
// registers read one per command ("24" + register + "XXXXX"). The documents besides the sale (X and
// Z, reports, linked and non-fiscal receipts, the fiscal-memory readings) are in
// VOZaECFUranoDocumentos.cpp; a reading returned as text has no end mark either, and ends once the
// line has been quiet for a second.
#include <VOZaECFClass.h>

#include <QByteArray>
#include <QString>

class TVOZaECFUrano : public TVOZaECFClass {
public:
    explicit TVOZaECFUrano(QObject* AOwner);

    // ESC "f" + the command; an empty command gives an empty frame.
    static QByteArray MontaComando(const QByteArray& cmd);
    // The text of a status byte ("!" none; 0 when nothing came).
    static QString DescricaoStatus(quint8 Status);
    // The data bytes the next reply carries after its status byte: 0 the status alone, 21 a
    // register, -1 a text of no known length, whole once the line has been quiet for a second after
    // it began (before its first byte the TimeOut counts). Back to 0 after every exchange.
    int BytesResp() const { return fsBytesResp; }
    void SetBytesResp(int Valor) { fsBytesResp = Valor; }

    // --- the link ----------------------------------------------------------------------------------
    void Ativar() override;
    QByteArray EnviaComando_ECF(const QByteArray& cmd) override;
    bool VerificaFimLeitura(QByteArray& Retorno, QDateTime& TempoLimite) override;
    // "24" + register + "XXXXX": the data after the status byte, trimmed.
    QByteArray RetornaInfoECF(const QString& Registrador) override;

    // --- registers ---------------------------------------------------------------------------------
    QDateTime GetDataHora() override;
    QString GetNumCupom() override;
    QString GetNumECF() override;
    QString GetNumSerie() override;
    QString GetNumVersao() override;
    plat::Decimal GetSubtotal() override;
    plat::Decimal GetTotalPago() override;
    QString GetCNPJ() override;
    QString GetIE() override;
    plat::Decimal GetGrandeTotal() override;
    QString GetNumCRO() override;
    QString GetNumGNF() override;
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
    bool GetArredonda() override;

    // --- tables ------------------------------------------------------------------------------------
    void CarregaAliquotas() override;
    void LerTotaisAliquota() override;
    TVOZaECFAliquota* AchaICMSAliquota(QString& AliquotaICMS) override;
    using TVOZaECFClass::AchaICMSAliquota;
    void CarregaFormasPagamento() override;
    void LerTotaisFormaPagamento() override;
    void CarregaComprovantesNaoFiscais() override;

    // --- the fiscal receipt ------------------------------------------------------------------------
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
    void FechaRelatorio() override;

    // --- the other documents -----------------------------------------------------------------------
    // The printer has no summer-time or rounding command and gives the fiscal memory as text by
    // dates only: MudaHorarioVerao, MudaArredondamento and LeituraMemoriaFiscalSerial by reductions
    // keep the base's "não implementada" (the caller's lines untouched), as ProgramaAliquota does.
    void NaoFiscalCompleto(const QString& CodCNF, const plat::Decimal& Valor, const QString& CodFormaPagto,
                           const QByteArray& Obs, int IndiceBMP) override;
    // Sends nothing: the first voucher item opens the receipt.
    void AbreNaoFiscal(const QString& CPF_CNPJ, const QString& Nome, const QString& Endereco) override;
    void RegistraItemNaoFiscal(const QString& CodCNF, const plat::Decimal& Valor, const QByteArray& Obs) override;
    void AbreGaveta() override;
    void LeituraX() override;
    void ReducaoZ(const QDateTime& DataHora) override;
    // Sends nothing: the first block of lines opens the report.
    void AbreRelatorioGerencial(int Indice) override;
    // The text word-wrapped to the columns, ten lines to a block of 480 characters.
    void LinhaRelatorioGerencial(const QByteArray& Linha, int IndiceBMP) override;
    void AbreCupomVinculado(const QString& COO, const QString& CodFormaPagto, const QString& CodComprovanteNaoFiscal,
                            const plat::Decimal& Valor) override;
    void LinhaCupomVinculado(const QByteArray& Linha) override;
    void PulaLinhas(int NumLinhas) override;
    void LeituraMemoriaFiscal(const QDateTime& DataInicial, const QDateTime& DataFinal, bool Simplificada) override;
    void LeituraMemoriaFiscal(int ReducaoInicial, int ReducaoFinal, bool Simplificada) override;
    using TVOZaECFClass::LeituraMemoriaFiscalSerial;
    void LeituraMemoriaFiscalSerial(const QDateTime& DataInicial, const QDateTime& DataFinal, QStringList& Linhas,
                                    bool Simplificada) override;

private:
    // A register's 21 bytes after the status byte, untrimmed.
    QByteArray LeRegistro(const QString& Registrador);
    // A numeric register ("." decimals) to the cent; blanks are 0, anything else that does not read
    // raises.
    plat::Decimal RetornaValorECF(const QString& Registrador);
    // The operator's field: left-aligned, cut or blank-filled to 8.
    QByteArray Operador8() const;

    int fsBytesResp = 0;
    QString fsNumVersao;
    QString fsNumECF;
    QString fsNumCRO;
    QChar fsArredonda = QLatin1Char(' ');
    plat::Decimal fsTotalPago;
    // The receipt was totalled: without a discount or a surcharge nothing goes to the printer, which
    // then still reports a sale, yet what comes next is the payments.
    bool fsSubtotalizado = false;
};
