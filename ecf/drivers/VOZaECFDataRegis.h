#pragma once
// The driver of the DataRegis printers, over the serial line only (no maker's library).
//
// A command goes as FE, a sequence number (1 to 250, then 1 again), the command character, the
// number of parameter bytes, the parameters and a check byte (the sum of the command character, the
// count and the parameters). The first byte of the reply says what follows: 04 done with no data,
// 08 data records (the driver asks for each further one with an EOT), 06 a condition the printer
// reports in the record of a status request "R", which the driver sends at once into the same
// reply. Any other first byte is a reply the driver cannot read, and raises.
//
// Most commands depend on the firmware's family, read once per activation from its last two
// characters: 03, 04, 05/06, or a later one (as 05/06 without units of measure).
//
// The open receipt is kept here as well as in the printer: its items, what was paid, the subtotal's
// pending discount or surcharge, in the state file "VOZaECFDataRegis" + printer number + ".ini"
// beside the program (or NomeArqINI), written after each step, so a sale interrupted by a restart
// goes on where it stopped.
//
// Three units: the link, status, identification, counters and tables (VOZaECFDataRegis.cpp), the
// receipt with the state file (VOZaECFDataRegisCupom.cpp), and the other documents, summer time,
// the operator, the fiscal-memory readings and cheques (VOZaECFDataRegisDocumentos.cpp).
#include <VOZaECFClass.h>

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>

class TVOZaECFArquivoIni;

class TVOZaECFDataRegis : public TVOZaECFClass {
public:
    explicit TVOZaECFDataRegis(QObject* AOwner);
    ~TVOZaECFDataRegis() override;

    // --- link --------------------------------------------------------------------------------------

    // The frame of a command (its first character the command, the rest its parameters); takes the
    // next sequence number. Empty for an empty command, with no number taken. A command with more
    // than 255 parameter bytes raises EVOZaECFCMDInvalido and takes none.
    QByteArray PreparaComando(const QByteArray& cmd);
    // The data of a reply: every record's data bytes joined, without header, check, SUB or CR.
    static QByteArray ExtraiRetorno(const QByteArray& Retorno);
    int ACK() const { return fsACK; }
    int SEQ() const { return fsSEQ; }

    QByteArray EnviaComando_ECF(const QByteArray& cmd) override;
    bool VerificaFimLeitura(QByteArray& Retorno, QDateTime& TempoLimite) override;
    bool VerificaFimImpressao(QDateTime& TempoLimite) override;
    void Ativar() override;

    // The bank table, one line a bank: its number (3), name (24) and cheque model (20); loaded
    // first when empty, from ArqPrgBcoTXT, else "prgbco.txt" in the program's folder, else the
    // built-in rows.
    const QStringList& ModelosCheque();
    QString ArqPrgBcoTXT() const { return fsArqPrgBcoTXT; }
    // Reloads the table at once: a file that does not exist raises and is forgotten.
    void SetArqPrgBcoTXT(const QString& v);
    QString NomeArqINI() const { return fsNomeArqINI; }
    void SetNomeArqINI(const QString& v) { fsNomeArqINI = v; }
    // The state file in use (set by Ativar).
    QString ArqINI() const { return fsArqINI; }

    // --- status, identification, counters ----------------------------------------------------------

    TVOZaECFEstado GetEstado() override;
    bool GetPoucoPapel() override;
    bool GetGavetaAberta() override;
    QString GetNumVersao() override;
    QDateTime GetDataHora() override;
    QDateTime GetDataMovimento() override;
    QString GetNumCupom() override;
    QString GetNumECF() override;
    QString GetNumSerie() override;
    QString GetNumCRO() override;
    QString GetNumCCF() override;
    QString GetNumCRZ() override;
    QString GetNumCOOInicial() override;
    plat::Decimal GetGrandeTotal() override;
    plat::Decimal GetVendaBruta() override;
    plat::Decimal GetTotalAcrescimos() override;
    plat::Decimal GetTotalCancelamentos() override;
    plat::Decimal GetTotalDescontos() override;
    QString GetCNPJ() override;
    QString GetIE() override;
    bool GetArredonda() override;

    // --- tables ------------------------------------------------------------------------------------

    void CarregaAliquotas() override;
    void LerTotaisAliquota() override;
    void ProgramaAliquota(const plat::Decimal& Aliquota, QChar Tipo, const QString& Posicao) override;
    TVOZaECFAliquota* AchaICMSAliquota(QString& AliquotaICMS) override;
    using TVOZaECFClass::AchaICMSAliquota;
    plat::Decimal GetTotalIsencao() override;
    plat::Decimal GetTotalNaoTributado() override;
    plat::Decimal GetTotalSubstituicaoTributaria() override;
    void CarregaFormasPagamento() override;
    void LerTotaisFormaPagamento() override;
    void ProgramaFormaPagamento(QString& Descricao, bool PermiteVinculado, const QString& Posicao) override;
    void CarregaComprovantesNaoFiscais() override;
    void LerTotaisComprovanteNaoFiscal() override;
    void ProgramaComprovanteNaoFiscal(QString& Descricao, const QString& Tipo, const QString& Posicao) override;
    // Each voucher is listed twice: by name ("q", 01 on) and as the totalizer a non-fiscal receipt
    // registers on ("W", 90 on); a search by description gives the totalizer when there is one.
    TVOZaECFComprovanteNaoFiscal* AchaCNFDescricao(const QString& Descricao, bool BuscaExata,
                                                   bool IgnorarCase) override;
    void CarregaUnidadesMedida() override;
    void ProgramaUnidadeMedida(QString& Descricao) override;
    QString IndFF() const { return fsIndFF; }
    QString IndII() const { return fsIndII; }
    QString IndNN() const { return fsIndNN; }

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
    int GetNumUltItem() override;

    // --- the other documents ------------------------------------------------------------------------

    void LeituraX() override;
    void LeituraXSerial(QStringList& Linhas) override;
    void ReducaoZ(const QDateTime& DataHora) override;
    void AbreGaveta() override;
    void AbreRelatorioGerencial(int Indice) override;
    void LinhaRelatorioGerencial(const QByteArray& Linha, int IndiceBMP) override;
    void AbreCupomVinculado(const QString& COO, const QString& CodFormaPagto, const QString& CodComprovanteNaoFiscal,
                            const plat::Decimal& Valor) override;
    void LinhaCupomVinculado(const QByteArray& Linha) override;
    // Only on a report or linked receipt left open: "k", or "K" when the printer refuses it.
    void FechaRelatorio() override;
    void AbreNaoFiscal(const QString& CPF_CNPJ, const QString& Nome, const QString& Endereco) override;
    void RegistraItemNaoFiscal(const QString& CodCNF, const plat::Decimal& Valor, const QByteArray& Obs) override;
    void SubtotalizaNaoFiscal(const plat::Decimal& DescontoAcrescimo, const QByteArray& MensagemRodape) override;
    void EfetuaPagamentoNaoFiscal(const QString& CodFormaPagto, const plat::Decimal& Valor,
                                  const QByteArray& Observacao, bool ImprimeVinculado) override;
    void FechaNaoFiscal(const QByteArray& Observacao, int IndiceBMP) override;
    void CancelaNaoFiscal() override;
    void NaoFiscalCompleto(const QString& CodCNF, const plat::Decimal& Valor, const QString& CodFormaPagto,
                           const QByteArray& Obs, int IndiceBMP) override;

    bool GetHorarioVerao() override;
    // Refused (EVOZaECFErro) from 00:00 to 01:00 into summer time and before 23:00 out of it.
    void MudaHorarioVerao() override;
    void MudaHorarioVerao(bool EHorarioVerao) override;

    // The operator code the printer keeps.
    qint64 GetOperador();
    void SetOperador(qint64 Codigo);
    // The digits of Nome as the operator code; a name without digits changes nothing.
    void IdentificaOperador(const QString& Nome) override;

    void LeituraMemoriaFiscal(const QDateTime& DataInicial, const QDateTime& DataFinal, bool Simplificada) override;
    void LeituraMemoriaFiscal(int ReducaoInicial, int ReducaoFinal, bool Simplificada) override;
    void LeituraMemoriaFiscalSerial(const QDateTime& DataInicial, const QDateTime& DataFinal, QStringList& Linhas,
                                    bool Simplificada) override;
    void LeituraMemoriaFiscalSerial(int ReducaoInicial, int ReducaoFinal, QStringList& Linhas,
                                    bool Simplificada) override;

    void ImprimeCheque(const QString& Banco, const plat::Decimal& Valor, const QString& Favorecido,
                       const QString& Cidade, const QDateTime& Data, const QString& Observacao) override;
    void CancelaImpressaoCheque() override;
    bool GetChequePronto() override;
    // The cheque model of a bank, empty when the table has none.
    QString AchaModeloBanco(const QString& Banco);

    // The open receipt as kept here.
    const QStringList& ItensCupom() const { return fsItensCupom; }
    plat::Decimal DescontoAcrescimoPendente() const { return fsDescontoAcrescimo; }
    plat::Decimal TotalAcumulado() const { return fsTotalAcumulado; }

private:
    enum class Familia { V03, V04, V0506, Outra };
    Familia familia() const;
    bool antiga() const { return familia() == Familia::V03 || familia() == Familia::V04; }
    // The identification command of the family: "PS", "PA" or "l".
    QByteArray comandoIdentificacao() const;
    // Characters a..b (from 1) of the reply to `cmd`.
    QString fatia(const QByteArray& cmd, int a, int b);
    plat::Decimal valor(const QByteArray& cmd, int a, int b);
    void ImprimeMensagemRodape(const QString& Mensagem);
    void GravaArqINI();
    // Items, what was paid and the pending adjustment gone, and the state file written.
    void LimpaEstadoCupom();
    void CarregaModelosCheque();
    void LeArqINI();

    QString fsNumVersao;
    QString fsNumSerie;
    QString fsNumECF;
    QString fsEXEName;
    int fsSEQ = 0;
    int fsACK = 0;
    // How much of the reply being read was already answered (an EOT sent, or the status asked): a
    // read that brings nothing new answers nothing again.
    qsizetype fsRespondido = 0;
    QStringList fsModelosCheque;
    plat::Decimal fsDescontoAcrescimo;
    plat::Decimal fsTotalPago;
    // The receipt was totalled: the printer has no step of its own for it and still reports a sale
    // until the first payment, yet what comes next is the payments.
    bool fsSubtotalizado = false;
    QStringList fsItensCupom;
    QString fsIndFF, fsIndNN, fsIndII;
    QString fsArqPrgBcoTXT;
    QString fsNomeArqINI;
    QString fsArqINI;
    plat::Decimal fsTotalAcumulado;
    std::unique_ptr<TVOZaECFArquivoIni> fsIni;
};
