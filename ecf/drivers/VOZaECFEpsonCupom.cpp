// The documents and readings of the Epson driver: receipts, non-fiscal receipts, linked receipts,
// reports, X and Z, the fiscal-memory readings and the operator.
#include "VOZaECFEpson.h"

#include <VOZaECFTipos.h>

void TVOZaECFEpson::ImprimePAF()
{
}

void TVOZaECFEpson::AbreCupom()
{
    TVOZaECFClass::AbreCupom();
}

void TVOZaECFEpson::VendeItem(const QString& Codigo, const QString& Descricao, const QString& AliquotaECF, const plat::Decimal& Qtd, const plat::Decimal& ValorUnitario, const plat::Decimal& ValorDescontoAcrescimo, const QString& Unidade, const QString& TipoDescontoAcrescimo, const QString& DescontoAcrescimo, int CodDepartamento)
{
    TVOZaECFClass::VendeItem(Codigo, Descricao, AliquotaECF, Qtd, ValorUnitario, ValorDescontoAcrescimo, Unidade, TipoDescontoAcrescimo, DescontoAcrescimo, CodDepartamento);
}

void TVOZaECFEpson::DescontoAcrescimoItemAnterior(const plat::Decimal& ValorDescontoAcrescimo, const QString& DescontoAcrescimo, const QString& TipoDescontoAcrescimo, int NumItem)
{
    TVOZaECFClass::DescontoAcrescimoItemAnterior(ValorDescontoAcrescimo, DescontoAcrescimo, TipoDescontoAcrescimo, NumItem);
}

void TVOZaECFEpson::SubtotalizaCupom(const plat::Decimal& DescontoAcrescimo, const QByteArray& MensagemRodape)
{
    TVOZaECFClass::SubtotalizaCupom(DescontoAcrescimo, MensagemRodape);
}

void TVOZaECFEpson::EfetuaPagamento(const QString& CodFormaPagto, const plat::Decimal& Valor, const QByteArray& Observacao, bool ImprimeVinculado, int CodMeioPagamento)
{
    TVOZaECFClass::EfetuaPagamento(CodFormaPagto, Valor, Observacao, ImprimeVinculado, CodMeioPagamento);
}

void TVOZaECFEpson::FechaCupom(const QByteArray& Observacao, int IndiceBMP)
{
    TVOZaECFClass::FechaCupom(Observacao, IndiceBMP);
}

void TVOZaECFEpson::CancelaCupom(int NumCOOCancelar)
{
    TVOZaECFClass::CancelaCupom(NumCOOCancelar);
}

void TVOZaECFEpson::CancelaItemVendido(int NumItem)
{
    TVOZaECFClass::CancelaItemVendido(NumItem);
}

void TVOZaECFEpson::CancelaDescontoAcrescimoItem(int NumItem, const QString& TipoAcrescimoDesconto)
{
    TVOZaECFClass::CancelaDescontoAcrescimoItem(NumItem, TipoAcrescimoDesconto);
}

void TVOZaECFEpson::AbreNaoFiscal(const QString& CPF_CNPJ, const QString& Nome, const QString& Endereco)
{
    TVOZaECFClass::AbreNaoFiscal(CPF_CNPJ, Nome, Endereco);
}

void TVOZaECFEpson::RegistraItemNaoFiscal(const QString& CodCNF, const plat::Decimal& Valor, const QByteArray& Obs)
{
    TVOZaECFClass::RegistraItemNaoFiscal(CodCNF, Valor, Obs);
}

void TVOZaECFEpson::SubtotalizaNaoFiscal(const plat::Decimal& DescontoAcrescimo, const QByteArray& MensagemRodape)
{
    TVOZaECFClass::SubtotalizaNaoFiscal(DescontoAcrescimo, MensagemRodape);
}

void TVOZaECFEpson::EfetuaPagamentoNaoFiscal(const QString& CodFormaPagto, const plat::Decimal& Valor, const QByteArray& Observacao, bool ImprimeVinculado)
{
    TVOZaECFClass::EfetuaPagamentoNaoFiscal(CodFormaPagto, Valor, Observacao, ImprimeVinculado);
}

void TVOZaECFEpson::FechaNaoFiscal(const QByteArray& Observacao, int IndiceBMP)
{
    TVOZaECFClass::FechaNaoFiscal(Observacao, IndiceBMP);
}

void TVOZaECFEpson::CancelaNaoFiscal()
{
    TVOZaECFClass::CancelaNaoFiscal();
}

void TVOZaECFEpson::CancelaItemNaoFiscal(int AItem)
{
    TVOZaECFClass::CancelaItemNaoFiscal(AItem);
}

void TVOZaECFEpson::NaoFiscalCompleto(const QString& CodCNF, const plat::Decimal& Valor, const QString& CodFormaPagto, const QByteArray& Obs, int IndiceBMP)
{
    TVOZaECFClass::NaoFiscalCompleto(CodCNF, Valor, CodFormaPagto, Obs, IndiceBMP);
}

void TVOZaECFEpson::Suprimento(const plat::Decimal& Valor, const QByteArray& Obs, const QString& DescricaoCNF, const QString& DescricaoFPG, int IndiceBMP)
{
    TVOZaECFClass::Suprimento(Valor, Obs, DescricaoCNF, DescricaoFPG, IndiceBMP);
}

int TVOZaECFEpson::EstornaCCD(bool Todos)
{
    return TVOZaECFClass::EstornaCCD(Todos);
}

void TVOZaECFEpson::AbreGaveta()
{
    TVOZaECFClass::AbreGaveta();
}

void TVOZaECFEpson::LeituraX()
{
    TVOZaECFClass::LeituraX();
}

void TVOZaECFEpson::LeituraXSerial(QStringList& Linhas)
{
    TVOZaECFClass::LeituraXSerial(Linhas);
}

void TVOZaECFEpson::ReducaoZ(const QDateTime& DataHora)
{
    TVOZaECFClass::ReducaoZ(DataHora);
}

void TVOZaECFEpson::AbreRelatorioGerencial(int Indice)
{
    TVOZaECFClass::AbreRelatorioGerencial(Indice);
}

void TVOZaECFEpson::LinhaRelatorioGerencial(const QByteArray& Linha, int IndiceBMP)
{
    TVOZaECFClass::LinhaRelatorioGerencial(Linha, IndiceBMP);
}

void TVOZaECFEpson::AbreCupomVinculado(const QString& COO, const QString& CodFormaPagto, const QString& CodComprovanteNaoFiscal, const plat::Decimal& Valor)
{
    TVOZaECFClass::AbreCupomVinculado(COO, CodFormaPagto, CodComprovanteNaoFiscal, Valor);
}

void TVOZaECFEpson::LinhaCupomVinculado(const QByteArray& Linha)
{
    TVOZaECFClass::LinhaCupomVinculado(Linha);
}

void TVOZaECFEpson::FechaRelatorio()
{
    TVOZaECFClass::FechaRelatorio();
}

void TVOZaECFEpson::PulaLinhas(int NumLinhas)
{
    TVOZaECFClass::PulaLinhas(NumLinhas);
}

void TVOZaECFEpson::CortaPapel(bool CorteParcial)
{
    TVOZaECFClass::CortaPapel(CorteParcial);
}

void TVOZaECFEpson::MudaHorarioVerao()
{
    TVOZaECFClass::MudaHorarioVerao();
}

void TVOZaECFEpson::MudaHorarioVerao(bool EHorarioVerao)
{
    TVOZaECFClass::MudaHorarioVerao(EHorarioVerao);
}

void TVOZaECFEpson::CorrigeEstadoErro(bool Reducao)
{
    TVOZaECFClass::CorrigeEstadoErro(Reducao);
}

void TVOZaECFEpson::LeituraMemoriaFiscal(const QDateTime& DataInicial, const QDateTime& DataFinal, bool Simplificada)
{
    TVOZaECFClass::LeituraMemoriaFiscal(DataInicial, DataFinal, Simplificada);
}

void TVOZaECFEpson::LeituraMemoriaFiscal(int ReducaoInicial, int ReducaoFinal, bool Simplificada)
{
    TVOZaECFClass::LeituraMemoriaFiscal(ReducaoInicial, ReducaoFinal, Simplificada);
}

void TVOZaECFEpson::LeituraMemoriaFiscalSerial(const QDateTime& DataInicial, const QDateTime& DataFinal, QStringList& Linhas, bool Simplificada)
{
    TVOZaECFClass::LeituraMemoriaFiscalSerial(DataInicial, DataFinal, Linhas, Simplificada);
}

void TVOZaECFEpson::LeituraMemoriaFiscalSerial(int ReducaoInicial, int ReducaoFinal, QStringList& Linhas, bool Simplificada)
{
    TVOZaECFClass::LeituraMemoriaFiscalSerial(ReducaoInicial, ReducaoFinal, Linhas, Simplificada);
}

void TVOZaECFEpson::IdentificaOperador(const QString& Nome)
{
    TVOZaECFClass::IdentificaOperador(Nome);
}
