// The emulator's document frame, day rules and sale receipt. Until they are built every operation
// keeps the base's behaviour.
#include "VOZaECFNaoFiscal.h"

// --- document frame and day rules -------------------------------------------------------------------

void TVOZaECFNaoFiscal::GeraCabecalho(QStringList&) {}
void TVOZaECFNaoFiscal::GeraRodape() {}
void TVOZaECFNaoFiscal::IniciaDocumento(bool) {}

TVOZaECFEstado TVOZaECFNaoFiscal::GetEstado() { return TVOZaECFClass::GetEstado(); }
bool TVOZaECFNaoFiscal::GetHorarioVerao() { return TVOZaECFClass::GetHorarioVerao(); }
void TVOZaECFNaoFiscal::MudaHorarioVerao() { TVOZaECFClass::MudaHorarioVerao(); }
void TVOZaECFNaoFiscal::MudaHorarioVerao(bool EHorarioVerao) { TVOZaECFClass::MudaHorarioVerao(EHorarioVerao); }
bool TVOZaECFNaoFiscal::GetArredonda() { return TVOZaECFClass::GetArredonda(); }
QDateTime TVOZaECFNaoFiscal::GetDataMovimento() { return TVOZaECFClass::GetDataMovimento(); }
QString TVOZaECFNaoFiscal::GetNumCupom() { return TVOZaECFClass::GetNumCupom(); }
QString TVOZaECFNaoFiscal::GetNumGNF() { return TVOZaECFClass::GetNumGNF(); }
QString TVOZaECFNaoFiscal::GetNumGRG() { return TVOZaECFClass::GetNumGRG(); }
QString TVOZaECFNaoFiscal::GetNumCDC() { return TVOZaECFClass::GetNumCDC(); }
QString TVOZaECFNaoFiscal::GetNumCCF() { return TVOZaECFClass::GetNumCCF(); }
QString TVOZaECFNaoFiscal::GetNumCRO() { return TVOZaECFClass::GetNumCRO(); }
QString TVOZaECFNaoFiscal::GetNumECF() { return TVOZaECFClass::GetNumECF(); }
QString TVOZaECFNaoFiscal::GetNumSerie() { return TVOZaECFClass::GetNumSerie(); }
QString TVOZaECFNaoFiscal::GetIE() { return TVOZaECFClass::GetIE(); }
QString TVOZaECFNaoFiscal::GetCNPJ() { return TVOZaECFClass::GetCNPJ(); }
QString TVOZaECFNaoFiscal::GetIM() { return TVOZaECFClass::GetIM(); }
QString TVOZaECFNaoFiscal::GetPAF() { return TVOZaECFClass::GetPAF(); }
QString TVOZaECFNaoFiscal::GetUsuarioAtual() { return TVOZaECFClass::GetUsuarioAtual(); }
QString TVOZaECFNaoFiscal::GetSubModeloECF() { return TVOZaECFClass::GetSubModeloECF(); }
QString TVOZaECFNaoFiscal::GetNumVersao() { return TVOZaECFClass::GetNumVersao(); }
QDateTime TVOZaECFNaoFiscal::GetDataHoraSB() { return TVOZaECFClass::GetDataHoraSB(); }
QByteArray TVOZaECFNaoFiscal::GetCliche() { return TVOZaECFClass::GetCliche(); }
plat::Decimal TVOZaECFNaoFiscal::GetGrandeTotal() { return TVOZaECFClass::GetGrandeTotal(); }
plat::Decimal TVOZaECFNaoFiscal::GetVendaBruta() { return TVOZaECFClass::GetVendaBruta(); }
plat::Decimal TVOZaECFNaoFiscal::GetSubtotal() { return TVOZaECFClass::GetSubtotal(); }
plat::Decimal TVOZaECFNaoFiscal::GetTotalPago() { return TVOZaECFClass::GetTotalPago(); }
plat::Decimal TVOZaECFNaoFiscal::GetTotalSubstituicaoTributaria() { return TVOZaECFClass::GetTotalSubstituicaoTributaria(); }
plat::Decimal TVOZaECFNaoFiscal::GetTotalNaoTributado() { return TVOZaECFClass::GetTotalNaoTributado(); }
plat::Decimal TVOZaECFNaoFiscal::GetTotalIsencao() { return TVOZaECFClass::GetTotalIsencao(); }
int TVOZaECFNaoFiscal::GetNumUltItem() { return TVOZaECFClass::GetNumUltItem(); }

// --- sale receipt -------------------------------------------------------------------------------------

void TVOZaECFNaoFiscal::GeraTituloCupom() {}

plat::Decimal TVOZaECFNaoFiscal::CalculaTotalItem(const plat::Decimal& Qtd, const plat::Decimal& ValorUnitario) const
{
    return Qtd * ValorUnitario;
}

void TVOZaECFNaoFiscal::AbreCupom() { TVOZaECFClass::AbreCupom(); }

void TVOZaECFNaoFiscal::VendeItem(const QString& Codigo, const QString& Descricao, const QString& AliquotaECF,
                                  const plat::Decimal& Qtd, const plat::Decimal& ValorUnitario,
                                  const plat::Decimal& ValorDescontoAcrescimo, const QString& Unidade,
                                  const QString& TipoDescontoAcrescimo, const QString& DescontoAcrescimo,
                                  int CodDepartamento)
{
    TVOZaECFClass::VendeItem(Codigo, Descricao, AliquotaECF, Qtd, ValorUnitario, ValorDescontoAcrescimo, Unidade,
                             TipoDescontoAcrescimo, DescontoAcrescimo, CodDepartamento);
}

void TVOZaECFNaoFiscal::SubtotalizaCupom(const plat::Decimal& DescontoAcrescimo, const QByteArray& MensagemRodape)
{
    TVOZaECFClass::SubtotalizaCupom(DescontoAcrescimo, MensagemRodape);
}

void TVOZaECFNaoFiscal::EfetuaPagamento(const QString& CodFormaPagto, const plat::Decimal& Valor,
                                        const QByteArray& Observacao, bool ImprimeVinculado, int CodMeioPagamento)
{
    TVOZaECFClass::EfetuaPagamento(CodFormaPagto, Valor, Observacao, ImprimeVinculado, CodMeioPagamento);
}

void TVOZaECFNaoFiscal::FechaCupom(const QByteArray& Observacao, int IndiceBMP)
{
    TVOZaECFClass::FechaCupom(Observacao, IndiceBMP);
}

void TVOZaECFNaoFiscal::CancelaItemVendido(int NumItem) { TVOZaECFClass::CancelaItemVendido(NumItem); }
void TVOZaECFNaoFiscal::CancelaCupom(int NumCOOCancelar) { TVOZaECFClass::CancelaCupom(NumCOOCancelar); }
