#pragma once
// The driver of the Mecaf printers. A command is a short text framed STX, ESC, "$", text, ETX, with
// no sum and no sequence; the printer answers STX, the result, ETX once the command is done. The
// result begins "+" (done) or "-" (refused) and carries the two-digit code at 6-7; the readings
// (status "32", clock "33", registers "34M" + nn, rate table "30", reading "31") put their data
// there instead. The firmware family (VersaoNova) chooses the item and payment fields and the
// printing width.
#include <VOZaECFClass.h>

#include <QByteArray>
#include <QDateTime>
#include <QString>

class TVOZaECFMecaf : public TVOZaECFClass {
public:
    explicit TVOZaECFMecaf(QObject* AOwner);

    void Ativar() override;
    QByteArray EnviaComando_ECF(const QByteArray& cmd) override;
    bool VerificaFimLeitura(QByteArray& Retorno, QDateTime& TempoLimite) override;
    // The newer firmware family: its version holds "201", "301", "400" or "302".
    bool VersaoNova();
    // The refusal's text of a code (the printer's table; any other code by its number).
    static QString DescricaoErro(int Codigo);

    // --- state, counters and totals ---------------------------------------------------------------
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
    QString GetNumGNF() override;
    QString GetNumCRZ() override;
    plat::Decimal GetVendaBruta() override;
    plat::Decimal GetTotalAcrescimos() override;
    plat::Decimal GetTotalCancelamentos() override;
    plat::Decimal GetTotalDescontos() override;
    plat::Decimal GetTotalSubstituicaoTributaria() override;
    plat::Decimal GetTotalNaoTributado() override;
    plat::Decimal GetTotalIsencao() override;
    plat::Decimal GetTotalAcrescimosISSQN() override;
    plat::Decimal GetTotalCancelamentosISSQN() override;
    plat::Decimal GetTotalDescontosISSQN() override;
    QString GetNumCOOInicial() override;
    TVOZaECFEstado GetEstado() override;
    bool GetGavetaAberta() override;
    bool GetPoucoPapel() override;
    bool GetHorarioVerao() override;
    bool GetArredonda() override;
    bool GetChequePronto() override;

    // --- tables ------------------------------------------------------------------------------------
    void CarregaAliquotas() override;
    void LerTotaisAliquota() override;
    TVOZaECFAliquota* AchaICMSAliquota(QString& AliquotaICMS) override;
    using TVOZaECFClass::AchaICMSAliquota;
    void ProgramaAliquota(const plat::Decimal& Aliquota, QChar Tipo, const QString& Posicao) override;
    void CarregaFormasPagamento() override;
    void LerTotaisFormaPagamento() override;
    void ProgramaFormaPagamento(QString& Descricao, bool PermiteVinculado, const QString& Posicao) override;
    void CarregaComprovantesNaoFiscais() override;
    void LerTotaisComprovanteNaoFiscal() override;
    void ProgramaComprovanteNaoFiscal(QString& Descricao, const QString& Tipo, const QString& Posicao) override;

    // --- fiscal receipt ----------------------------------------------------------------------------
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

    // --- other documents, cheque and readings ------------------------------------------------------
    void AbreNaoFiscal(const QString& CPF_CNPJ, const QString& Nome, const QString& Endereco) override;
    void RegistraItemNaoFiscal(const QString& CodCNF, const plat::Decimal& Valor, const QByteArray& Obs) override;
    void SubtotalizaNaoFiscal(const plat::Decimal& DescontoAcrescimo, const QByteArray& MensagemRodape) override;
    void FechaNaoFiscal(const QByteArray& Observacao, int IndiceBMP) override;
    void CancelaNaoFiscal() override;
    void AbreCupomVinculado(const QString& COO, const QString& CodFormaPagto, const QString& CodComprovanteNaoFiscal,
                            const plat::Decimal& Valor) override;
    void LinhaCupomVinculado(const QByteArray& Linha) override;
    void AbreRelatorioGerencial(int Indice) override;
    void LinhaRelatorioGerencial(const QByteArray& Linha, int IndiceBMP) override;
    void LeituraX() override;
    void ReducaoZ(const QDateTime& DataHora) override;
    void AbreGaveta() override;
    void MudaHorarioVerao() override;
    void MudaHorarioVerao(bool EHorarioVerao) override;
    void MudaArredondamento(bool Arredondar) override;
    void ImprimeCheque(const QString& Banco, const plat::Decimal& Valor, const QString& Favorecido,
                       const QString& Cidade, const QDateTime& Data, const QString& Observacao) override;
    void CancelaImpressaoCheque() override;
    void LeituraMemoriaFiscal(const QDateTime& DataInicial, const QDateTime& DataFinal, bool Simplificada) override;
    void LeituraMemoriaFiscal(int ReducaoInicial, int ReducaoFinal, bool Simplificada) override;
    void LeituraMemoriaFiscalSerial(const QDateTime& DataInicial, const QDateTime& DataFinal, QStringList& Linhas,
                                    bool Simplificada) override;
    void LeituraMemoriaFiscalSerial(int ReducaoInicial, int ReducaoFinal, QStringList& Linhas,
                                    bool Simplificada) override;

    // A payment of the open receipt asked for its linked receipt (one per receipt).
    bool Vinculado() const { return fsVinculado; }

private:
    // A register's reply ("34M" + two digits).
    QByteArray Registro(int Numero);
    // A money register's field (integer cents), 0 when the reply was not accepted or not a number.
    plat::Decimal ValorRegistro(int Numero, int Inicio, int Largura);
    // A text register's field, empty when the reply was not accepted.
    QString TextoRegistro(int Numero, int Inicio, int Largura);
    // The status bytes A, F, B and C.
    struct Status {
        int A = 0, F = 0, B = 0, C = 0;
    };
    Status LerStatus();
    // A field in hexadecimal; one that does not read raises, naming it.
    int Hexa(const QByteArray& Campo);
    // The byte of register 84 (0 when it does not read, unless Exigir).
    int Registro84(bool Exigir);
    [[noreturn]] void RespostaInvalida(const QByteArray& Campo);
    // A reading returned as text: NUL bytes as blanks, lines split at CR LF or LF.
    void LinhasLeitura(const QByteArray& Resultado, QStringList& Linhas);

    QString fsNumVersao;
    QString fsNumCRO;
    QString fsCNPJ;
    QString fsIE;
    QString fsNumECF;
    QChar fsArredonda = QLatin1Char(' ');
    bool fsVinculado = false;
};
