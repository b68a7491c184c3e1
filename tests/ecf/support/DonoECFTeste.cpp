#include "DonoECFTeste.h"

#include <stdexcept>

namespace ecfteste {

DonoECFTeste::DonoECFTeste(const QString& porta) : m_device(new TVOZaDevice(this))
{
    m_device->SetName(QStringLiteral("VOZaDevice"));
    m_device->SetPorta(porta.isEmpty() ? QStringLiteral("COM1") : porta);
}

TVOZaECFClass& DonoECFTeste::d(const char* chamada)
{
    chamadas << QString::fromLatin1(chamada);
    if (!driver)
        throw std::logic_error("DonoECFTeste: no driver set");
    return *driver;
}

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

QByteArray DonoECFTeste::RetornaInfoECF(const QString& Registrador)
{
    return d("RetornaInfoECF").RetornaInfoECF(Registrador);
}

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

}  // namespace ecfteste
