// The Daruma driver's documents per generation: the fiscal receipt, non-fiscal receipts and cash,
// managerial reports and linked receipts, readings, and the small commands (drawer, cut, summer
// time, rounding, cheque, operator and application identification).
#include "VOZaECFDaruma.h"

// Until each one is built, the base's behaviour.

void TVOZaECFDaruma::AbreCupom()
{
    TVOZaECFClass::AbreCupom();
}

void TVOZaECFDaruma::VendeItem(const QString& Codigo, const QString& Descricao, const QString& AliquotaECF, const plat::Decimal& Qtd, const plat::Decimal& ValorUnitario, const plat::Decimal& ValorDescontoAcrescimo, const QString& Unidade, const QString& TipoDescontoAcrescimo, const QString& DescontoAcrescimo, int CodDepartamento)
{
    TVOZaECFClass::VendeItem(Codigo, Descricao, AliquotaECF, Qtd, ValorUnitario, ValorDescontoAcrescimo, Unidade, TipoDescontoAcrescimo, DescontoAcrescimo, CodDepartamento);
}

void TVOZaECFDaruma::DescontoAcrescimoItemAnterior(const plat::Decimal& ValorDescontoAcrescimo, const QString& DescontoAcrescimo, const QString& TipoDescontoAcrescimo, int NumItem)
{
    TVOZaECFClass::DescontoAcrescimoItemAnterior(ValorDescontoAcrescimo, DescontoAcrescimo, TipoDescontoAcrescimo, NumItem);
}

void TVOZaECFDaruma::CancelaItemVendido(int NumItem)
{
    TVOZaECFClass::CancelaItemVendido(NumItem);
}

void TVOZaECFDaruma::CancelaItemVendidoParcial(int NumItem, const plat::Decimal& Quantidade)
{
    TVOZaECFClass::CancelaItemVendidoParcial(NumItem, Quantidade);
}

void TVOZaECFDaruma::CancelaDescontoAcrescimoItem(int NumItem, const QString& TipoAcrescimoDesconto)
{
    TVOZaECFClass::CancelaDescontoAcrescimoItem(NumItem, TipoAcrescimoDesconto);
}

void TVOZaECFDaruma::LegendaInmetroProximoItem()
{
    TVOZaECFClass::LegendaInmetroProximoItem();
}

void TVOZaECFDaruma::SubtotalizaCupom(const plat::Decimal& DescontoAcrescimo, const QByteArray& MensagemRodape)
{
    TVOZaECFClass::SubtotalizaCupom(DescontoAcrescimo, MensagemRodape);
}

void TVOZaECFDaruma::CancelaDescontoAcrescimoSubTotal(QChar TipoAcrescimoDesconto)
{
    TVOZaECFClass::CancelaDescontoAcrescimoSubTotal(TipoAcrescimoDesconto);
}

void TVOZaECFDaruma::EfetuaPagamento(const QString& CodFormaPagto, const plat::Decimal& Valor, const QByteArray& Observacao, bool ImprimeVinculado, int CodMeioPagamento)
{
    TVOZaECFClass::EfetuaPagamento(CodFormaPagto, Valor, Observacao, ImprimeVinculado, CodMeioPagamento);
}

void TVOZaECFDaruma::EstornaPagamento(const QString& CodFormaPagtoEstornar, const QString& CodFormaPagtoEfetivar, const plat::Decimal& Valor, const QByteArray& Observacao)
{
    TVOZaECFClass::EstornaPagamento(CodFormaPagtoEstornar, CodFormaPagtoEfetivar, Valor, Observacao);
}

void TVOZaECFDaruma::FechaCupom(const QByteArray& Observacao, int IndiceBMP)
{
    TVOZaECFClass::FechaCupom(Observacao, IndiceBMP);
}

void TVOZaECFDaruma::CancelaCupom(int NumCOOCancelar)
{
    TVOZaECFClass::CancelaCupom(NumCOOCancelar);
}

void TVOZaECFDaruma::NaoFiscalCompleto(const QString& CodCNF, const plat::Decimal& Valor, const QString& CodFormaPagto, const QByteArray& Obs, int IndiceBMP)
{
    TVOZaECFClass::NaoFiscalCompleto(CodCNF, Valor, CodFormaPagto, Obs, IndiceBMP);
}

void TVOZaECFDaruma::AbreNaoFiscal(const QString& CPF_CNPJ, const QString& Nome, const QString& Endereco)
{
    TVOZaECFClass::AbreNaoFiscal(CPF_CNPJ, Nome, Endereco);
}

void TVOZaECFDaruma::RegistraItemNaoFiscal(const QString& CodCNF, const plat::Decimal& Valor, const QByteArray& Obs)
{
    TVOZaECFClass::RegistraItemNaoFiscal(CodCNF, Valor, Obs);
}

void TVOZaECFDaruma::SubtotalizaNaoFiscal(const plat::Decimal& DescontoAcrescimo, const QByteArray& MensagemRodape)
{
    TVOZaECFClass::SubtotalizaNaoFiscal(DescontoAcrescimo, MensagemRodape);
}

void TVOZaECFDaruma::EfetuaPagamentoNaoFiscal(const QString& CodFormaPagto, const plat::Decimal& Valor, const QByteArray& Observacao, bool ImprimeVinculado)
{
    TVOZaECFClass::EfetuaPagamentoNaoFiscal(CodFormaPagto, Valor, Observacao, ImprimeVinculado);
}

void TVOZaECFDaruma::FechaNaoFiscal(const QByteArray& Observacao, int IndiceBMP)
{
    TVOZaECFClass::FechaNaoFiscal(Observacao, IndiceBMP);
}

void TVOZaECFDaruma::CancelaNaoFiscal()
{
    TVOZaECFClass::CancelaNaoFiscal();
}

void TVOZaECFDaruma::CancelaItemNaoFiscal(int AItem)
{
    TVOZaECFClass::CancelaItemNaoFiscal(AItem);
}

void TVOZaECFDaruma::Sangria(const plat::Decimal& Valor, const QByteArray& Obs, const QString& DescricaoCNF, const QString& DescricaoFPG, int IndiceBMP)
{
    TVOZaECFClass::Sangria(Valor, Obs, DescricaoCNF, DescricaoFPG, IndiceBMP);
}

void TVOZaECFDaruma::Suprimento(const plat::Decimal& Valor, const QByteArray& Obs, const QString& DescricaoCNF, const QString& DescricaoFPG, int IndiceBMP)
{
    TVOZaECFClass::Suprimento(Valor, Obs, DescricaoCNF, DescricaoFPG, IndiceBMP);
}

void TVOZaECFDaruma::AbreRelatorioGerencial(int Indice)
{
    TVOZaECFClass::AbreRelatorioGerencial(Indice);
}

void TVOZaECFDaruma::LinhaRelatorioGerencial(const QByteArray& Linha, int IndiceBMP)
{
    TVOZaECFClass::LinhaRelatorioGerencial(Linha, IndiceBMP);
}

void TVOZaECFDaruma::AbreCupomVinculado(const QString& COO, const QString& CodFormaPagto, const QString& CodComprovanteNaoFiscal, const plat::Decimal& Valor)
{
    TVOZaECFClass::AbreCupomVinculado(COO, CodFormaPagto, CodComprovanteNaoFiscal, Valor);
}

void TVOZaECFDaruma::LinhaCupomVinculado(const QByteArray& Linha)
{
    TVOZaECFClass::LinhaCupomVinculado(Linha);
}

void TVOZaECFDaruma::SegundaViaVinculado()
{
    TVOZaECFClass::SegundaViaVinculado();
}

void TVOZaECFDaruma::ReimpressaoVinculado()
{
    TVOZaECFClass::ReimpressaoVinculado();
}

void TVOZaECFDaruma::FechaRelatorio()
{
    TVOZaECFClass::FechaRelatorio();
}

void TVOZaECFDaruma::LeituraX()
{
    TVOZaECFClass::LeituraX();
}

void TVOZaECFDaruma::LeituraXSerial(QStringList& Linhas)
{
    TVOZaECFClass::LeituraXSerial(Linhas);
}

void TVOZaECFDaruma::ReducaoZ(const QDateTime& DataHora)
{
    TVOZaECFClass::ReducaoZ(DataHora);
}

void TVOZaECFDaruma::LeituraMemoriaFiscal(const QDateTime& DataInicial, const QDateTime& DataFinal, bool Simplificada)
{
    TVOZaECFClass::LeituraMemoriaFiscal(DataInicial, DataFinal, Simplificada);
}

void TVOZaECFDaruma::LeituraMemoriaFiscal(int ReducaoInicial, int ReducaoFinal, bool Simplificada)
{
    TVOZaECFClass::LeituraMemoriaFiscal(ReducaoInicial, ReducaoFinal, Simplificada);
}

void TVOZaECFDaruma::LeituraMemoriaFiscalSerial(const QDateTime& DataInicial, const QDateTime& DataFinal, QStringList& Linhas, bool Simplificada)
{
    TVOZaECFClass::LeituraMemoriaFiscalSerial(DataInicial, DataFinal, Linhas, Simplificada);
}

void TVOZaECFDaruma::LeituraMemoriaFiscalSerial(int ReducaoInicial, int ReducaoFinal, QStringList& Linhas, bool Simplificada)
{
    TVOZaECFClass::LeituraMemoriaFiscalSerial(ReducaoInicial, ReducaoFinal, Linhas, Simplificada);
}

void TVOZaECFDaruma::LeituraMFDSerial(const QDateTime& DataInicial, const QDateTime& DataFinal, QStringList& Linhas, TVOZaECFTipoDocumentoSet Documentos)
{
    TVOZaECFClass::LeituraMFDSerial(DataInicial, DataFinal, Linhas, Documentos);
}

void TVOZaECFDaruma::LeituraMFDSerial(int COOInicial, int COOFinal, QStringList& Linhas, TVOZaECFTipoDocumentoSet Documentos)
{
    TVOZaECFClass::LeituraMFDSerial(COOInicial, COOFinal, Linhas, Documentos);
}

void TVOZaECFDaruma::AbreGaveta()
{
    TVOZaECFClass::AbreGaveta();
}

void TVOZaECFDaruma::CortaPapel(bool CorteParcial)
{
    TVOZaECFClass::CortaPapel(CorteParcial);
}

void TVOZaECFDaruma::MudaHorarioVerao()
{
    TVOZaECFClass::MudaHorarioVerao();
}

void TVOZaECFDaruma::MudaHorarioVerao(bool EHorarioVerao)
{
    TVOZaECFClass::MudaHorarioVerao(EHorarioVerao);
}

void TVOZaECFDaruma::MudaArredondamento(bool Arredondar)
{
    TVOZaECFClass::MudaArredondamento(Arredondar);
}

void TVOZaECFDaruma::ImpactoAgulhas(int NivelForca)
{
    TVOZaECFClass::ImpactoAgulhas(NivelForca);
}

void TVOZaECFDaruma::ImprimeCheque(const QString& Banco, const plat::Decimal& Valor, const QString& Favorecido, const QString& Cidade, const QDateTime& Data, const QString& Observacao)
{
    TVOZaECFClass::ImprimeCheque(Banco, Valor, Favorecido, Cidade, Data, Observacao);
}

void TVOZaECFDaruma::CancelaImpressaoCheque()
{
    TVOZaECFClass::CancelaImpressaoCheque();
}

void TVOZaECFDaruma::IdentificaOperador(const QString& Nome)
{
    TVOZaECFClass::IdentificaOperador(Nome);
}

void TVOZaECFDaruma::IdentificaPAF(const QString& NomeVersao, const QString& MD5)
{
    TVOZaECFClass::IdentificaPAF(NomeVersao, MD5);
}

bool TVOZaECFDaruma::DecodificaTexto(QChar Operacao, const QString& Texto, QString& Resposta)
{
    return TVOZaECFClass::DecodificaTexto(Operacao, Texto, Resposta);
}

void TVOZaECFDaruma::SetDecimaisPreco(int Value)
{
    TVOZaECFClass::SetDecimaisPreco(Value);
}

void TVOZaECFDaruma::SetDecimaisQtd(int Value)
{
    TVOZaECFClass::SetDecimaisQtd(Value);
}

QByteArray TVOZaECFDaruma::DocumentosToStr(TVOZaECFTipoDocumentoSet Documentos)
{
    Q_UNUSED(Documentos);
    return QByteArray(31, '1');
}

bool TVOZaECFDaruma::PreVendaHabilitada() const
{
    return fpModoPreVenda && fsModeloDaruma > fs700M;
}

void TVOZaECFDaruma::ZeraControleCupom()
{
    fsTotalAPagar.reset();
    fsEmPagamento = false;
    fsRet244.clear();
}

void TVOZaECFDaruma::ValidaIndiceBMP(int& IndiceBMP, const QByteArray& Texto)
{
    Q_UNUSED(IndiceBMP);
    Q_UNUSED(Texto);
}
