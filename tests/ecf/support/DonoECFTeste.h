/*
 * Answers a driver in place of the component, partly from plain public fields and partly by
 * calling back into the driver itself. A test builds the owner, makes a driver, stores its address
 * in driver, sets the fields it cares about and then works through the IVOZaECFDono interface. The
 * fields are read at each query, so a change made by the test counts from the next question on.
 * Operations sent to the driver leave their names in chamadas; answers taken from fields leave no
 * trace there.
 */
#pragma once
// A small owner of a driver, standing for the fiscal-printer component: it owns the port object and
// the bar-code settings, and its table loading and document operations go straight to the driver
// (recorded in `chamadas`), as the component's do once their checks and events have run.
#include <VOZaDevice.h>
#include <VOZaECFClass.h>
#include <VOZaECFDono.h>
#include <VOZaPosPrinterTipos.h>

#include <QColor>
#include <QFont>
#include <QObject>
#include <QStringList>

namespace ecfteste {

// Being a QObject lets it be passed as the parent of the port object and wherever a driver's
// constructor asks for a QObject owner. It also makes the class impossible to copy, so tests pass
// it by pointer or reference.
class DonoECFTeste : public QObject, public IVOZaECFDono {
public:
    // The port object set to `porta` (the component's default "COM1" when empty).
    explicit DonoECFTeste(const QString& porta = QString());

    // The same pointer as Device(), reachable without going through the interface.
    TVOZaDevice* device() const { return m_device; }
    // The driver the operations reach; the test sets it after making the driver.
    TVOZaECFClass* driver = nullptr;
    // Grows by one name for each forwarded call, in call order. Nothing in this class empties it,
    // so a test that looks at one step alone clears it first.
    QStringList chamadas;
    TVOZaECFConfigBarras barras;
    // Red 51, green 153, blue 255, given out by FormMsgColor() until a test assigns another
    // colour.
    QColor cor = QColor(0x33, 0x99, 0xFF);
    QColor corFonte = QColor(Qt::white);
    QFont fonte;

    TVOZaDevice* Device() const override { return m_device; }
    // The component's model and activity as the driver reads them.
    TVOZaECFModelo modelo = ecfNenhum;
    // A plain flag for ComponenteAtivo(): setting it opens no port, and no method here changes it.
    bool ativo = false;
    TVOZaECFModelo ModeloComponente() const override { return modelo; }
    bool ComponenteAtivo() const override { return ativo; }
    // The interface asks for a writable pointer from a const method, hence the const_cast. Changes
    // made through the pointer land in barras itself, where the test can see them. Writing through
    // it is valid as long as the owner was not created as a const object.
    TVOZaECFConfigBarras* ConfigBarras() const override { return const_cast<TVOZaECFConfigBarras*>(&barras); }
    QColor FormMsgColor() const override { return cor; }
    QFont FormMsgFonte() const override { return fonte; }
    QColor FormMsgCorFonte() const override { return corFonte; }

    void CarregaAliquotas() override;
    void CarregaTotalizadoresNaoTributados() override;
    void CarregaFormasPagamento() override;
    void CarregaRelatoriosGerenciais() override;
    void CarregaComprovantesNaoFiscais() override;
    void CarregaUnidadesMedida() override;
    QString GetNumCRZ() override;
    QString GetNumCRO() override;
    QDateTime GetDataHoraUltimaReducaoZ() override;
    QByteArray RetornaInfoECF(const QString& Registrador) override;
    QDateTime DataHora() override;
    QDateTime DataMovimento() override;
    QString NumSerie() override;
    QString NumSerieMFD() override;
    QString NumECF() override;
    QString NumLoja() override;
    QString NumCOOInicial() override;
    QString NumCupom() override;
    QString NumGNF() override;
    QString NumCCF() override;
    QString NumCDC() override;
    QString NumCFC() override;
    QString NumGRG() override;
    QString NumGNFC() override;
    QString NumCFD() override;
    QString NumNCN() override;
    QString NumCCDC() override;
    plat::Decimal GrandeTotal() override;
    plat::Decimal VendaBruta() override;
    plat::Decimal TotalCancelamentos() override;
    plat::Decimal TotalCancelamentosEmAberto() override;
    plat::Decimal TotalDescontos() override;
    plat::Decimal TotalAcrescimos() override;
    plat::Decimal TotalCancelamentosISSQN() override;
    plat::Decimal TotalDescontosISSQN() override;
    plat::Decimal TotalAcrescimosISSQN() override;
    plat::Decimal TotalCancelamentosOPNF() override;
    plat::Decimal TotalDescontosOPNF() override;
    plat::Decimal TotalAcrescimosOPNF() override;
    plat::Decimal TotalSubstituicaoTributaria() override;
    plat::Decimal TotalIsencao() override;
    plat::Decimal TotalNaoTributado() override;
    plat::Decimal TotalSubstituicaoTributariaISSQN() override;
    plat::Decimal TotalIsencaoISSQN() override;
    plat::Decimal TotalNaoTributadoISSQN() override;
    plat::Decimal TotalNaoFiscal() override;
    void LerTotaisAliquota() override;
    void LerTotaisComprovanteNaoFiscal() override;
    void LerTotaisFormaPagamento() override;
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
    void PulaLinhas(int NumLinhas) override;
    void CortaPapel(bool CorteParcial) override;
    int EstornaCCD(bool Todos) override;
    // The driver's reading, its lines written to the file one a line.
    void LeituraMFDSerial(const QDateTime& DataInicial, const QDateTime& DataFinal, const QString& NomeArquivo,
                          TVOZaECFTipoDocumentoSet Documentos) override;
    // Overload for a range of COO numbers; the file is written in the same way as for dates.
    void LeituraMFDSerial(int COOInicial, int COOFinal, const QString& NomeArquivo,
                          TVOZaECFTipoDocumentoSet Documentos) override;

private:
    // Logs chamada and returns *driver, or throws std::logic_error while driver is null. New
    // forwarding methods should go through it to keep the log complete.
    TVOZaECFClass& d(const char* chamada);
    // Created in the constructor and not reassigned afterwards, so both accessors give the same
    // object for the owner's whole life.
    TVOZaDevice* m_device;
};

}  // namespace ecfteste
