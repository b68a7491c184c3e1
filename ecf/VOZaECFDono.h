#pragma once
// What a driver needs of the component that owns it: the port object it borrows, the bar-code
// settings, the look of the waiting window, the loading of the printer's tables, and the component's
// own operations that the base's generic routines go through (they log, fire the component's events
// and keep its journal copy before they reach the driver). The fiscal-printer component implements
// it; a driver refuses any other owner.
#include <Decimal.h>
#include <VOZaECFModelo.h>

#include <QByteArray>
#include <QDateTime>
#include <QString>

class QColor;
class QFont;
class TVOZaDevice;
class TVOZaECFTipoDocumentoSet;
struct TVOZaECFConfigBarras;

class IVOZaECFDono {
public:
    virtual ~IVOZaECFDono() = default;

    // The component's port object; the driver borrows it and never frees it.
    virtual TVOZaDevice* Device() const = 0;
    // The model the component was set to and whether it is active: a driver borrowed by the
    // ESC/ECF driver works as that printer (the Daruma library's set-up and its readings on line).
    virtual TVOZaECFModelo ModeloComponente() const { return ecfNenhum; }
    virtual bool ComponenteAtivo() const { return false; }
    virtual TVOZaECFConfigBarras* ConfigBarras() const = 0;
    // The waiting window's colour, its font and the font's colour (text and border).
    virtual QColor FormMsgColor() const = 0;
    virtual QFont FormMsgFonte() const = 0;
    virtual QColor FormMsgCorFonte() const = 0;

    // The component's loading of each table, which calls the driver's own.
    virtual void CarregaAliquotas() = 0;
    virtual void CarregaTotalizadoresNaoTributados() = 0;
    virtual void CarregaFormasPagamento() = 0;
    virtual void CarregaRelatoriosGerenciais() = 0;
    virtual void CarregaComprovantesNaoFiscais() = 0;
    virtual void CarregaUnidadesMedida() = 0;

    // Readings of the component.
    virtual QString GetNumCRZ() = 0;
    virtual QString GetNumCRO() = 0;
    virtual QDateTime GetDataHoraUltimaReducaoZ() = 0;
    virtual QByteArray RetornaInfoECF(const QString& Registrador) = 0;

    // The readings of the component that the base's Z data goes through, each under its own log
    // label, and the reading of the tables' totals.
    virtual QDateTime DataHora() = 0;
    virtual QDateTime DataMovimento() = 0;
    virtual QString NumSerie() = 0;
    virtual QString NumSerieMFD() = 0;
    virtual QString NumECF() = 0;
    virtual QString NumLoja() = 0;
    virtual QString NumCOOInicial() = 0;
    virtual QString NumCupom() = 0;
    virtual QString NumGNF() = 0;
    virtual QString NumCCF() = 0;
    virtual QString NumCDC() = 0;
    virtual QString NumCFC() = 0;
    virtual QString NumGRG() = 0;
    virtual QString NumGNFC() = 0;
    virtual QString NumCFD() = 0;
    virtual QString NumNCN() = 0;
    virtual QString NumCCDC() = 0;
    virtual plat::Decimal GrandeTotal() = 0;
    virtual plat::Decimal VendaBruta() = 0;
    virtual plat::Decimal TotalCancelamentos() = 0;
    virtual plat::Decimal TotalCancelamentosEmAberto() = 0;
    virtual plat::Decimal TotalDescontos() = 0;
    virtual plat::Decimal TotalAcrescimos() = 0;
    virtual plat::Decimal TotalCancelamentosISSQN() = 0;
    virtual plat::Decimal TotalDescontosISSQN() = 0;
    virtual plat::Decimal TotalAcrescimosISSQN() = 0;
    virtual plat::Decimal TotalCancelamentosOPNF() = 0;
    virtual plat::Decimal TotalDescontosOPNF() = 0;
    virtual plat::Decimal TotalAcrescimosOPNF() = 0;
    virtual plat::Decimal TotalSubstituicaoTributaria() = 0;
    virtual plat::Decimal TotalIsencao() = 0;
    virtual plat::Decimal TotalNaoTributado() = 0;
    virtual plat::Decimal TotalSubstituicaoTributariaISSQN() = 0;
    virtual plat::Decimal TotalIsencaoISSQN() = 0;
    virtual plat::Decimal TotalNaoTributadoISSQN() = 0;
    virtual plat::Decimal TotalNaoFiscal() = 0;
    virtual void LerTotaisAliquota() = 0;
    virtual void LerTotaisComprovanteNaoFiscal() = 0;
    virtual void LerTotaisFormaPagamento() = 0;

    // Document operations of the component.
    virtual void AbreNaoFiscal(const QString& CPF_CNPJ, const QString& Nome, const QString& Endereco) = 0;
    virtual void RegistraItemNaoFiscal(const QString& CodCNF, const plat::Decimal& Valor, const QByteArray& Obs) = 0;
    virtual void SubtotalizaNaoFiscal(const plat::Decimal& DescontoAcrescimo, const QByteArray& MensagemRodape) = 0;
    virtual void EfetuaPagamentoNaoFiscal(const QString& CodFormaPagto, const plat::Decimal& Valor,
                                          const QByteArray& Observacao, bool ImprimeVinculado) = 0;
    virtual void FechaNaoFiscal(const QByteArray& Observacao, int IndiceBMP) = 0;
    virtual void CancelaNaoFiscal() = 0;
    virtual void AbreRelatorioGerencial(int Indice) = 0;
    virtual void LinhaRelatorioGerencial(const QByteArray& Linha, int IndiceBMP) = 0;
    virtual void AbreCupomVinculado(const QString& COO, const QString& CodFormaPagto,
                                    const QString& CodComprovanteNaoFiscal, const plat::Decimal& Valor) = 0;
    virtual void LinhaCupomVinculado(const QByteArray& Linha) = 0;
    virtual void FechaRelatorio() = 0;
    virtual void PulaLinhas(int NumLinhas) = 0;
    virtual void CortaPapel(bool CorteParcial) = 0;
    // The reversal of the last linked receipts (all of them with Todos); how many were reversed.
    virtual int EstornaCCD(bool Todos) = 0;

    // The component's reading of the detail memory into a file, for a driver whose printer has no
    // library that writes its mirror.
    virtual void LeituraMFDSerial(const QDateTime& DataInicial, const QDateTime& DataFinal, const QString& NomeArquivo,
                                  TVOZaECFTipoDocumentoSet Documentos) = 0;
    virtual void LeituraMFDSerial(int COOInicial, int COOFinal, const QString& NomeArquivo,
                                  TVOZaECFTipoDocumentoSet Documentos) = 0;
};
