#pragma once
// The driver of the Schalter printers. A command is ESC "f", the command byte, its fields and a check
// byte that brings the frame's byte sum to a multiple of 256; a text line is ESC "n", the text and
// CR. The printer answers with one status byte, or with a data reply framed like a command whose
// length the operation says beforehand (fsBytesResp), or with free text ended by EOT. Two firmware
// generations: a version above 3 has the newer item, payment and consumer commands.
//
// The sale-data, identification, user-data and X-reading replies carry the state, counters and day
// totals; the user data and the X reading are kept until an operation changes them.
#include <VOZaECFClass.h>

#include <QByteArray>
#include <QDateTime>
#include <QString>

class TVOZaECFSchalter : public TVOZaECFClass {
public:
    explicit TVOZaECFSchalter(QObject* AOwner);

    int BytesResp() const { return fsBytesResp; }
    void SetBytesResp(int v) { fsBytesResp = v; }
    QString CNPJ() { return GetCNPJ(); }
    QString IE() { return GetIE(); }

    // The frame of a command: empty for none, ESC + text + CR for a text line (its bytes below 32
    // made blanks), else ESC "f" + command + check byte.
    static QByteArray MontaComando(const QByteArray& cmd);
    // The message of a status byte; empty when it is no error (0, a framed reply with a good check
    // byte). `Retorno` is the whole reply, for status 27.
    QString DescricaoErro(quint8 Status, const QByteArray& Retorno) const;

    // --- state, counters and totals --------------------------------------------------------------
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
    TVOZaECFEstado GetEstado() override;
    bool GetGavetaAberta() override;
    bool GetPoucoPapel() override;
    bool GetHorarioVerao() override;
    bool GetArredonda() override;

    // --- the link --------------------------------------------------------------------------------
    QByteArray EnviaComando_ECF(const QByteArray& cmd) override;
    bool VerificaFimLeitura(QByteArray& Retorno, QDateTime& TempoLimite) override;
    bool VerificaFimImpressao(QDateTime& TempoLimite) override;
    void Ativar() override;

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

    // --- the fiscal receipt ----------------------------------------------------------------------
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
    // Brought forward from the documents, for the close and the cancellations call them.
    void FechaRelatorio() override;
    void PulaLinhas(int NumLinhas) override;

    // --- other documents, readings and small operations ----------------------------------------
    void AbreNaoFiscal(const QString& CPF_CNPJ, const QString& Nome, const QString& Endereco) override;
    void RegistraItemNaoFiscal(const QString& CodCNF, const plat::Decimal& Valor, const QByteArray& Obs) override;
    void SubtotalizaNaoFiscal(const plat::Decimal& DescontoAcrescimo, const QByteArray& MensagemRodape) override;
    void AbreCupomVinculado(const QString& COO, const QString& CodFormaPagto, const QString& CodComprovanteNaoFiscal,
                            const plat::Decimal& Valor) override;
    void LinhaCupomVinculado(const QByteArray& Linha) override;
    void AbreRelatorioGerencial(int Indice) override;
    void LinhaRelatorioGerencial(const QByteArray& Linha, int IndiceBMP) override;
    void LeituraX() override;
    void LeituraXSerial(QStringList& Linhas) override;
    void ReducaoZ(const QDateTime& DataHora) override;
    void LeituraMemoriaFiscal(const QDateTime& DataInicial, const QDateTime& DataFinal, bool Simplificada) override;
    void LeituraMemoriaFiscal(int ReducaoInicial, int ReducaoFinal, bool Simplificada) override;
    void LeituraMemoriaFiscalSerial(const QDateTime& DataInicial, const QDateTime& DataFinal, QStringList& Linhas,
                                    bool Simplificada) override;
    void LeituraMemoriaFiscalSerial(int ReducaoInicial, int ReducaoFinal, QStringList& Linhas,
                                    bool Simplificada) override;
    void CorrigeEstadoErro(bool Reducao) override;
    void AbreGaveta() override;
    void MudaHorarioVerao() override;
    void MudaHorarioVerao(bool EHorarioVerao) override;
    // After a Z on the newer firmware: each pending linked receipt printed with one line and cancelled.
    void CancelaVinculadosPendentes();

    // What the driver keeps, for the tests.
    QByteArray DadosLeituraX() const { return fsDadosLeituraX; }
    bool EmPagamento() const { return fsEmPagamento; }

private:
    QByteArray LeDadosUsuario();
    QByteArray LeDadosLeituraX();
    QByteArray DadosVenda();
    QByteArray Status();
    // The firmware's version as a number, whatever separator it came with.
    plat::Decimal Versao();
    bool FirmwareNovo() { return Versao() > plat::Decimal(3); }
    // Raised for a field of a reply that does not read.
    int Inteiro(const QByteArray& Campo) const;
    QDate Data(const QByteArray& Campo) const;
    QByteArray OperadorCampo() const;
    // The end of a fixed-length reply, without the pause of an unfinished text.
    bool VerificaFimLeituraSemPausa(const QByteArray& Retorno) const;
    // A fiscal-memory reading: `tipo` the kind byte, `faixa` the range fields.
    void LeituraMF(char tipo, const QByteArray& faixa, int lTimeOut);
    QStringList LeituraMFSerial(char tipo, const QByteArray& faixa, int lTimeOut);
    // Value x 10^casas rounded halves to even, zero-filled to `largura` (a longer one whole).
    static QByteArray Digitos(const plat::Decimal& Valor, int casas, int largura);

    int fsBytesResp = 1;
    QString fsNumVersao;
    QString fsNumECF;
    plat::Decimal fsTotalPago;
    bool fsEmPagamento = false;
    QByteArray fsDadosUsuario;
    QByteArray fsDadosLeituraX;
};
