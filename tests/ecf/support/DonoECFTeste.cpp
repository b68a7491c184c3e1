/*
 * Passes the owner interface's table loading, counters, totals and document operations on to the
 * driver a test supplied, and turns the detail-memory readings into files. Each forwarding method
 * goes through d(), which logs the method's name in chamadas before it hands out the driver, so
 * the log keeps the order of the calls. The constructor prepares just the port object; driver
 * stays null until the test sets it, and a forwarding call made before that throws. The two
 * LeituraMFDSerial overloads collect the lines from the driver first and touch the file after the
 * reading has returned.
 */
#include "DonoECFTeste.h"

#include <QFile>

#include <stdexcept>

namespace ecfteste {

DonoECFTeste::DonoECFTeste(const QString& porta) : m_device(new TVOZaDevice(this))
{
    m_device->SetName(QStringLiteral("VOZaDevice"));
    // An empty porta, which is also the default argument, becomes COM1, so the device has a port
    // name as soon as the owner exists.
    m_device->SetPorta(porta.isEmpty() ? QStringLiteral("COM1") : porta);
}

// Logs the name before looking at the pointer, so a call made without a driver still shows up in
// chamadas although it ends in an exception. The reference is to the test's own object, which this
// class does not delete; it must outlive each call made through the owner.
TVOZaECFClass& DonoECFTeste::d(const char* chamada)
{
    chamadas << QString::fromLatin1(chamada);
    // A forgotten setup step ends as a logic_error with a clear text instead of a call through a
    // null pointer.
    if (!driver)
        throw std::logic_error("DonoECFTeste: no driver set");
    return *driver;
}

// The name appears twice here and in the methods below: the string feeds the log and the call does
// the work. The compiler checks just the call, so a renamed method needs its string changed by
// hand.
void DonoECFTeste::CarregaAliquotas()
{
    d("CarregaAliquotas").CarregaAliquotas();
}

void DonoECFTeste::CarregaTotalizadoresNaoTributados()
{
    d("CarregaTotalizadoresNaoTributados").CarregaTotalizadoresNaoTributados();
}

void DonoECFTeste::CarregaFormasPagamento()
{
    d("CarregaFormasPagamento").CarregaFormasPagamento();
}

void DonoECFTeste::CarregaRelatoriosGerenciais()
{
    d("CarregaRelatoriosGerenciais").CarregaRelatoriosGerenciais();
}

void DonoECFTeste::CarregaComprovantesNaoFiscais()
{
    d("CarregaComprovantesNaoFiscais").CarregaComprovantesNaoFiscais();
}

void DonoECFTeste::CarregaUnidadesMedida()
{
    d("CarregaUnidadesMedida").CarregaUnidadesMedida();
}

QString DonoECFTeste::GetNumCRZ()
{
    return d("GetNumCRZ").GetNumCRZ();
}

QString DonoECFTeste::GetNumCRO()
{
    return d("GetNumCRO").GetNumCRO();
}

QDateTime DonoECFTeste::GetDataHoraUltimaReducaoZ()
{
    return d("GetDataHoraUltimaReducaoZ").GetDataHoraUltimaReducaoZ();
}

// The log takes the method's name without its argument, so reading two different registers leaves
// two equal entries in chamadas.
QByteArray DonoECFTeste::RetornaInfoECF(const QString& Registrador)
{
    return d("RetornaInfoECF").RetornaInfoECF(Registrador);
}

// The owner's name and the driver's part here: the log gets "DataHora" while the driver runs
// GetDataHora. The counters and totals that follow do the same, up to TotalNaoFiscal.
QDateTime DonoECFTeste::DataHora()
{
    return d("DataHora").GetDataHora();
}

QDateTime DonoECFTeste::DataMovimento()
{
    return d("DataMovimento").GetDataMovimento();
}

QString DonoECFTeste::NumSerie()
{
    return d("NumSerie").GetNumSerie();
}

QString DonoECFTeste::NumSerieMFD()
{
    return d("NumSerieMFD").GetNumSerieMFD();
}

QString DonoECFTeste::NumECF()
{
    return d("NumECF").GetNumECF();
}

QString DonoECFTeste::NumLoja()
{
    return d("NumLoja").GetNumLoja();
}

QString DonoECFTeste::NumCOOInicial()
{
    return d("NumCOOInicial").GetNumCOOInicial();
}

QString DonoECFTeste::NumCupom()
{
    return d("NumCupom").GetNumCupom();
}

QString DonoECFTeste::NumGNF()
{
    return d("NumGNF").GetNumGNF();
}

QString DonoECFTeste::NumCCF()
{
    return d("NumCCF").GetNumCCF();
}

QString DonoECFTeste::NumCDC()
{
    return d("NumCDC").GetNumCDC();
}

QString DonoECFTeste::NumCFC()
{
    return d("NumCFC").GetNumCFC();
}

QString DonoECFTeste::NumGRG()
{
    return d("NumGRG").GetNumGRG();
}

QString DonoECFTeste::NumGNFC()
{
    return d("NumGNFC").GetNumGNFC();
}

QString DonoECFTeste::NumCFD()
{
    return d("NumCFD").GetNumCFD();
}

QString DonoECFTeste::NumNCN()
{
    return d("NumNCN").GetNumNCN();
}

QString DonoECFTeste::NumCCDC()
{
    return d("NumCCDC").GetNumCCDC();
}

// The amount goes back just as the driver gave it; neither this method nor the other totals round
// it or change its sign.
plat::Decimal DonoECFTeste::GrandeTotal()
{
    return d("GrandeTotal").GetGrandeTotal();
}

plat::Decimal DonoECFTeste::VendaBruta()
{
    return d("VendaBruta").GetVendaBruta();
}

plat::Decimal DonoECFTeste::TotalCancelamentos()
{
    return d("TotalCancelamentos").GetTotalCancelamentos();
}

plat::Decimal DonoECFTeste::TotalCancelamentosEmAberto()
{
    return d("TotalCancelamentosEmAberto").GetTotalCancelamentosEmAberto();
}

plat::Decimal DonoECFTeste::TotalDescontos()
{
    return d("TotalDescontos").GetTotalDescontos();
}

plat::Decimal DonoECFTeste::TotalAcrescimos()
{
    return d("TotalAcrescimos").GetTotalAcrescimos();
}

plat::Decimal DonoECFTeste::TotalCancelamentosISSQN()
{
    return d("TotalCancelamentosISSQN").GetTotalCancelamentosISSQN();
}

plat::Decimal DonoECFTeste::TotalDescontosISSQN()
{
    return d("TotalDescontosISSQN").GetTotalDescontosISSQN();
}

plat::Decimal DonoECFTeste::TotalAcrescimosISSQN()
{
    return d("TotalAcrescimosISSQN").GetTotalAcrescimosISSQN();
}

plat::Decimal DonoECFTeste::TotalCancelamentosOPNF()
{
    return d("TotalCancelamentosOPNF").GetTotalCancelamentosOPNF();
}

plat::Decimal DonoECFTeste::TotalDescontosOPNF()
{
    return d("TotalDescontosOPNF").GetTotalDescontosOPNF();
}

plat::Decimal DonoECFTeste::TotalAcrescimosOPNF()
{
    return d("TotalAcrescimosOPNF").GetTotalAcrescimosOPNF();
}

plat::Decimal DonoECFTeste::TotalSubstituicaoTributaria()
{
    return d("TotalSubstituicaoTributaria").GetTotalSubstituicaoTributaria();
}

plat::Decimal DonoECFTeste::TotalIsencao()
{
    return d("TotalIsencao").GetTotalIsencao();
}

plat::Decimal DonoECFTeste::TotalNaoTributado()
{
    return d("TotalNaoTributado").GetTotalNaoTributado();
}

plat::Decimal DonoECFTeste::TotalSubstituicaoTributariaISSQN()
{
    return d("TotalSubstituicaoTributariaISSQN").GetTotalSubstituicaoTributariaISSQN();
}

plat::Decimal DonoECFTeste::TotalIsencaoISSQN()
{
    return d("TotalIsencaoISSQN").GetTotalIsencaoISSQN();
}

plat::Decimal DonoECFTeste::TotalNaoTributadoISSQN()
{
    return d("TotalNaoTributadoISSQN").GetTotalNaoTributadoISSQN();
}

plat::Decimal DonoECFTeste::TotalNaoFiscal()
{
    return d("TotalNaoFiscal").GetTotalNaoFiscal();
}

void DonoECFTeste::LerTotaisAliquota()
{
    d("LerTotaisAliquota").LerTotaisAliquota();
}

void DonoECFTeste::LerTotaisComprovanteNaoFiscal()
{
    d("LerTotaisComprovanteNaoFiscal").LerTotaisComprovanteNaoFiscal();
}

void DonoECFTeste::LerTotaisFormaPagamento()
{
    d("LerTotaisFormaPagamento").LerTotaisFormaPagamento();
}

// No order of calls is enforced in the document operations. A payment before an opening reaches
// the driver as it stands, and accepting or refusing it is left to the driver.
void DonoECFTeste::AbreNaoFiscal(const QString& CPF_CNPJ, const QString& Nome, const QString& Endereco)
{
    d("AbreNaoFiscal").AbreNaoFiscal(CPF_CNPJ, Nome, Endereco);
}

void DonoECFTeste::RegistraItemNaoFiscal(const QString& CodCNF, const plat::Decimal& Valor, const QByteArray& Obs)
{
    d("RegistraItemNaoFiscal").RegistraItemNaoFiscal(CodCNF, Valor, Obs);
}

void DonoECFTeste::SubtotalizaNaoFiscal(const plat::Decimal& DescontoAcrescimo, const QByteArray& MensagemRodape)
{
    d("SubtotalizaNaoFiscal").SubtotalizaNaoFiscal(DescontoAcrescimo, MensagemRodape);
}

void DonoECFTeste::EfetuaPagamentoNaoFiscal(const QString& CodFormaPagto, const plat::Decimal& Valor,
                                            const QByteArray& Observacao, bool ImprimeVinculado)
{
    d("EfetuaPagamentoNaoFiscal").EfetuaPagamentoNaoFiscal(CodFormaPagto, Valor, Observacao, ImprimeVinculado);
}

void DonoECFTeste::FechaNaoFiscal(const QByteArray& Observacao, int IndiceBMP)
{
    d("FechaNaoFiscal").FechaNaoFiscal(Observacao, IndiceBMP);
}

void DonoECFTeste::CancelaNaoFiscal()
{
    d("CancelaNaoFiscal").CancelaNaoFiscal();
}

void DonoECFTeste::AbreRelatorioGerencial(int Indice)
{
    d("AbreRelatorioGerencial").AbreRelatorioGerencial(Indice);
}

void DonoECFTeste::LinhaRelatorioGerencial(const QByteArray& Linha, int IndiceBMP)
{
    d("LinhaRelatorioGerencial").LinhaRelatorioGerencial(Linha, IndiceBMP);
}

void DonoECFTeste::AbreCupomVinculado(const QString& COO, const QString& CodFormaPagto,
                                      const QString& CodComprovanteNaoFiscal, const plat::Decimal& Valor)
{
    d("AbreCupomVinculado").AbreCupomVinculado(COO, CodFormaPagto, CodComprovanteNaoFiscal, Valor);
}

void DonoECFTeste::LinhaCupomVinculado(const QByteArray& Linha)
{
    d("LinhaCupomVinculado").LinhaCupomVinculado(Linha);
}

void DonoECFTeste::FechaRelatorio()
{
    d("FechaRelatorio").FechaRelatorio();
}

void DonoECFTeste::PulaLinhas(int NumLinhas)
{
    d("PulaLinhas").PulaLinhas(NumLinhas);
}

void DonoECFTeste::CortaPapel(bool CorteParcial)
{
    d("CortaPapel").CortaPapel(CorteParcial);
}

// Hands back the driver's int without interpreting it, unlike the document operations above, which
// return nothing.
int DonoECFTeste::EstornaCCD(bool Todos)
{
    return d("EstornaCCD").EstornaCCD(Todos);
}

namespace {

// Replaces whatever the file held. Lines go out in UTF-8, each ended by a single LF, the last one
// too: "A" and "B" give four bytes. The file is not opened in text mode, so the LF is not widened
// to CR LF on Windows, and an empty list leaves an empty file. A file that cannot be opened throws
// runtime_error.
void gravarLinhasDoDono(const QStringList& linhas, const QString& arquivo)
{
    QFile f(arquivo);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error("DonoECFTeste: cannot write " + arquivo.toStdString());
    for (const QString& l : linhas)
        f.write(l.toUtf8() + '\n');
}

}  // namespace

void DonoECFTeste::LeituraMFDSerial(const QDateTime& DataInicial, const QDateTime& DataFinal, const QString& NomeArquivo,
                                    TVOZaECFTipoDocumentoSet Documentos)
{
    // The driver fills this list before the file is opened. If the reading throws, an existing
    // file of that name keeps its old contents.
    QStringList linhas;
    d("LeituraMFDSerial").LeituraMFDSerial(DataInicial, DataFinal, linhas, Documentos);
    gravarLinhasDoDono(linhas, NomeArquivo);
}

void DonoECFTeste::LeituraMFDSerial(int COOInicial, int COOFinal, const QString& NomeArquivo,
                                    TVOZaECFTipoDocumentoSet Documentos)
{
    QStringList linhas;
    // The int arguments select the driver's reading by COO. Both overloads log the same name, so
    // chamadas does not tell a reading by dates from one by COO.
    d("LeituraMFDSerial").LeituraMFDSerial(COOInicial, COOFinal, linhas, Documentos);
    gravarLinhasDoDono(linhas, NomeArquivo);
}

}  // namespace ecfteste
