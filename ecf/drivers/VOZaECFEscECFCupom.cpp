// The documents of the ESC/ECF driver: receipts, non-fiscal receipts, reports, readings.
#include "VOZaECFEscECF.h"

void TVOZaECFEscECF::AbreCupom()
{
    TVOZaECFClass::AbreCupom();
}

void TVOZaECFEscECF::VendeItem(const QString& Codigo, const QString& Descricao, const QString& AliquotaECF, const plat::Decimal& Qtd, const plat::Decimal& ValorUnitario, const plat::Decimal& ValorDescontoAcrescimo, const QString& Unidade, const QString& TipoDescontoAcrescimo, const QString& DescontoAcrescimo, int CodDepartamento)
{
    TVOZaECFClass::VendeItem(Codigo, Descricao, AliquotaECF, Qtd, ValorUnitario, ValorDescontoAcrescimo, Unidade, TipoDescontoAcrescimo, DescontoAcrescimo, CodDepartamento);
}

void TVOZaECFEscECF::DescontoAcrescimoItemAnterior(const plat::Decimal& ValorDescontoAcrescimo, const QString& DescontoAcrescimo, const QString& TipoDescontoAcrescimo, int NumItem)
{
    TVOZaECFClass::DescontoAcrescimoItemAnterior(ValorDescontoAcrescimo, DescontoAcrescimo, TipoDescontoAcrescimo, NumItem);
}

void TVOZaECFEscECF::SubtotalizaCupom(const plat::Decimal& DescontoAcrescimo, const QByteArray& MensagemRodape)
{
    TVOZaECFClass::SubtotalizaCupom(DescontoAcrescimo, MensagemRodape);
}

void TVOZaECFEscECF::CancelaDescontoAcrescimoSubTotal(QChar TipoAcrescimoDesconto)
{
    TVOZaECFClass::CancelaDescontoAcrescimoSubTotal(TipoAcrescimoDesconto);
}

void TVOZaECFEscECF::EfetuaPagamento(const QString& CodFormaPagto, const plat::Decimal& Valor, const QByteArray& Observacao, bool ImprimeVinculado, int CodMeioPagamento)
{
    TVOZaECFClass::EfetuaPagamento(CodFormaPagto, Valor, Observacao, ImprimeVinculado, CodMeioPagamento);
}

void TVOZaECFEscECF::EstornaPagamento(const QString& CodFormaPagtoEstornar, const QString& CodFormaPagtoEfetivar, const plat::Decimal& Valor, const QByteArray& Observacao)
{
    TVOZaECFClass::EstornaPagamento(CodFormaPagtoEstornar, CodFormaPagtoEfetivar, Valor, Observacao);
}

void TVOZaECFEscECF::FechaCupom(const QByteArray& Observacao, int IndiceBMP)
{
    TVOZaECFClass::FechaCupom(Observacao, IndiceBMP);
}

void TVOZaECFEscECF::CancelaCupom(int NumCOOCancelar)
{
    TVOZaECFClass::CancelaCupom(NumCOOCancelar);
}

void TVOZaECFEscECF::CancelaItemVendido(int NumItem)
{
    TVOZaECFClass::CancelaItemVendido(NumItem);
}

void TVOZaECFEscECF::CancelaItemVendidoParcial(int NumItem, const plat::Decimal& Quantidade)
{
    TVOZaECFClass::CancelaItemVendidoParcial(NumItem, Quantidade);
}

void TVOZaECFEscECF::CancelaDescontoAcrescimoItem(int NumItem, const QString& TipoAcrescimoDesconto)
{
    TVOZaECFClass::CancelaDescontoAcrescimoItem(NumItem, TipoAcrescimoDesconto);
}

void TVOZaECFEscECF::AbreNaoFiscal(const QString& CPF_CNPJ, const QString& Nome, const QString& Endereco)
{
    TVOZaECFClass::AbreNaoFiscal(CPF_CNPJ, Nome, Endereco);
}

void TVOZaECFEscECF::RegistraItemNaoFiscal(const QString& CodCNF, const plat::Decimal& Valor, const QByteArray& Obs)
{
    TVOZaECFClass::RegistraItemNaoFiscal(CodCNF, Valor, Obs);
}

void TVOZaECFEscECF::SubtotalizaNaoFiscal(const plat::Decimal& DescontoAcrescimo, const QByteArray& MensagemRodape)
{
    TVOZaECFClass::SubtotalizaNaoFiscal(DescontoAcrescimo, MensagemRodape);
}

void TVOZaECFEscECF::EfetuaPagamentoNaoFiscal(const QString& CodFormaPagto, const plat::Decimal& Valor, const QByteArray& Observacao, bool ImprimeVinculado)
{
    TVOZaECFClass::EfetuaPagamentoNaoFiscal(CodFormaPagto, Valor, Observacao, ImprimeVinculado);
}

void TVOZaECFEscECF::FechaNaoFiscal(const QByteArray& Observacao, int IndiceBMP)
{
    TVOZaECFClass::FechaNaoFiscal(Observacao, IndiceBMP);
}

void TVOZaECFEscECF::CancelaNaoFiscal()
{
    TVOZaECFClass::CancelaNaoFiscal();
}

void TVOZaECFEscECF::CancelaItemNaoFiscal(int AItem)
{
    TVOZaECFClass::CancelaItemNaoFiscal(AItem);
}

void TVOZaECFEscECF::Sangria(const plat::Decimal& Valor, const QByteArray& Obs, const QString& DescricaoCNF, const QString& DescricaoFPG, int IndiceBMP)
{
    TVOZaECFClass::Sangria(Valor, Obs, DescricaoCNF, DescricaoFPG, IndiceBMP);
}

void TVOZaECFEscECF::Suprimento(const plat::Decimal& Valor, const QByteArray& Obs, const QString& DescricaoCNF, const QString& DescricaoFPG, int IndiceBMP)
{
    TVOZaECFClass::Suprimento(Valor, Obs, DescricaoCNF, DescricaoFPG, IndiceBMP);
}

int TVOZaECFEscECF::EstornaCCD(bool Todos)
{
    return TVOZaECFClass::EstornaCCD(Todos);
}

void TVOZaECFEscECF::AbreGaveta()
{
    TVOZaECFClass::AbreGaveta();
}

void TVOZaECFEscECF::LeituraX()
{
    TVOZaECFClass::LeituraX();
}

void TVOZaECFEscECF::LeituraXSerial(QStringList& Linhas)
{
    TVOZaECFClass::LeituraXSerial(Linhas);
}

void TVOZaECFEscECF::ReducaoZ(const QDateTime& DataHora)
{
    TVOZaECFClass::ReducaoZ(DataHora);
}

void TVOZaECFEscECF::AbreRelatorioGerencial(int Indice)
{
    TVOZaECFClass::AbreRelatorioGerencial(Indice);
}

void TVOZaECFEscECF::LinhaRelatorioGerencial(const QByteArray& Linha, int IndiceBMP)
{
    TVOZaECFClass::LinhaRelatorioGerencial(Linha, IndiceBMP);
}

void TVOZaECFEscECF::AbreCupomVinculado(const QString& COO, const QString& CodFormaPagto, const QString& CodComprovanteNaoFiscal, const plat::Decimal& Valor)
{
    TVOZaECFClass::AbreCupomVinculado(COO, CodFormaPagto, CodComprovanteNaoFiscal, Valor);
}

void TVOZaECFEscECF::LinhaCupomVinculado(const QByteArray& Linha)
{
    TVOZaECFClass::LinhaCupomVinculado(Linha);
}

void TVOZaECFEscECF::SegundaViaVinculado()
{
    TVOZaECFClass::SegundaViaVinculado();
}

void TVOZaECFEscECF::ReimpressaoVinculado()
{
    TVOZaECFClass::ReimpressaoVinculado();
}

void TVOZaECFEscECF::FechaRelatorio()
{
    TVOZaECFClass::FechaRelatorio();
}

void TVOZaECFEscECF::PulaLinhas(int NumLinhas)
{
    TVOZaECFClass::PulaLinhas(NumLinhas);
}

void TVOZaECFEscECF::CortaPapel(bool CorteParcial)
{
    TVOZaECFClass::CortaPapel(CorteParcial);
}

void TVOZaECFEscECF::MudaHorarioVerao()
{
    TVOZaECFClass::MudaHorarioVerao();
}

void TVOZaECFEscECF::MudaHorarioVerao(bool EHorarioVerao)
{
    TVOZaECFClass::MudaHorarioVerao(EHorarioVerao);
}

void TVOZaECFEscECF::MudaArredondamento(bool Arredondar)
{
    TVOZaECFClass::MudaArredondamento(Arredondar);
}

void TVOZaECFEscECF::LeituraMemoriaFiscal(const QDateTime& DataInicial, const QDateTime& DataFinal, bool Simplificada)
{
    TVOZaECFClass::LeituraMemoriaFiscal(DataInicial, DataFinal, Simplificada);
}

void TVOZaECFEscECF::LeituraMemoriaFiscal(int ReducaoInicial, int ReducaoFinal, bool Simplificada)
{
    TVOZaECFClass::LeituraMemoriaFiscal(ReducaoInicial, ReducaoFinal, Simplificada);
}

void TVOZaECFEscECF::LeituraMemoriaFiscalSerial(const QDateTime& DataInicial, const QDateTime& DataFinal, QStringList& Linhas, bool Simplificada)
{
    TVOZaECFClass::LeituraMemoriaFiscalSerial(DataInicial, DataFinal, Linhas, Simplificada);
}

void TVOZaECFEscECF::LeituraMemoriaFiscalSerial(int ReducaoInicial, int ReducaoFinal, QStringList& Linhas, bool Simplificada)
{
    TVOZaECFClass::LeituraMemoriaFiscalSerial(ReducaoInicial, ReducaoFinal, Linhas, Simplificada);
}

void TVOZaECFEscECF::LeituraMFDSerial(const QDateTime& DataInicial, const QDateTime& DataFinal, QStringList& Linhas, TVOZaECFTipoDocumentoSet Documentos)
{
    TVOZaECFClass::LeituraMFDSerial(DataInicial, DataFinal, Linhas, Documentos);
}

void TVOZaECFEscECF::LeituraMFDSerial(int COOInicial, int COOFinal, QStringList& Linhas, TVOZaECFTipoDocumentoSet Documentos)
{
    TVOZaECFClass::LeituraMFDSerial(COOInicial, COOFinal, Linhas, Documentos);
}

void TVOZaECFEscECF::IdentificaOperador(const QString& Nome)
{
    TVOZaECFClass::IdentificaOperador(Nome);
}

void TVOZaECFEscECF::IdentificaPAF(const QString& NomeVersao, const QString& MD5)
{
    TVOZaECFClass::IdentificaPAF(NomeVersao, MD5);
}

bool TVOZaECFEscECF::TestaPodeAbrirCupom()
{
    return TVOZaECFClass::TestaPodeAbrirCupom();
}

