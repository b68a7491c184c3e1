// The Daruma driver's state, flags, identity, counters and totals per generation, the printer's
// tables (rates, non-taxed totalizers, payment methods, vouchers, managerial reports) and their
// programming, and the Z data of register 140.
#include "VOZaECFDaruma.h"

#include <VOZaECFTabelas.h>

// Until each one is built, the base's behaviour.

TVOZaECFEstado TVOZaECFDaruma::GetEstado()
{
    return TVOZaECFClass::GetEstado();
}

bool TVOZaECFDaruma::GetGavetaAberta()
{
    return TVOZaECFClass::GetGavetaAberta();
}

bool TVOZaECFDaruma::GetPoucoPapel()
{
    return TVOZaECFClass::GetPoucoPapel();
}

bool TVOZaECFDaruma::GetHorarioVerao()
{
    return TVOZaECFClass::GetHorarioVerao();
}

bool TVOZaECFDaruma::GetArredonda()
{
    return TVOZaECFClass::GetArredonda();
}

bool TVOZaECFDaruma::GetParamDescontoISSQN()
{
    return TVOZaECFClass::GetParamDescontoISSQN();
}

QDateTime TVOZaECFDaruma::GetDataHora()
{
    return TVOZaECFClass::GetDataHora();
}

QDateTime TVOZaECFDaruma::GetDataHoraSB()
{
    return TVOZaECFClass::GetDataHoraSB();
}

QDateTime TVOZaECFDaruma::GetDataMovimento()
{
    return TVOZaECFClass::GetDataMovimento();
}

QDateTime TVOZaECFDaruma::GetDataHoraUltimaReducaoZ()
{
    return TVOZaECFClass::GetDataHoraUltimaReducaoZ();
}

QString TVOZaECFDaruma::GetNumCupom()
{
    return TVOZaECFClass::GetNumCupom();
}

QString TVOZaECFDaruma::GetNumCCF()
{
    return TVOZaECFClass::GetNumCCF();
}

QString TVOZaECFDaruma::GetNumECF()
{
    return TVOZaECFClass::GetNumECF();
}

QString TVOZaECFDaruma::GetNumLoja()
{
    return TVOZaECFClass::GetNumLoja();
}

QString TVOZaECFDaruma::GetNumCRO()
{
    return TVOZaECFClass::GetNumCRO();
}

QString TVOZaECFDaruma::GetNumCRZ()
{
    return TVOZaECFClass::GetNumCRZ();
}

QString TVOZaECFDaruma::GetNumGNF()
{
    return TVOZaECFClass::GetNumGNF();
}

QString TVOZaECFDaruma::GetNumCOOInicial()
{
    return TVOZaECFClass::GetNumCOOInicial();
}

QString TVOZaECFDaruma::GetNumGRG()
{
    return TVOZaECFClass::GetNumGRG();
}

QString TVOZaECFDaruma::GetNumCDC()
{
    return TVOZaECFClass::GetNumCDC();
}

QString TVOZaECFDaruma::GetNumCFC()
{
    return TVOZaECFClass::GetNumCFC();
}

QString TVOZaECFDaruma::GetNumReducoesZRestantes()
{
    return TVOZaECFClass::GetNumReducoesZRestantes();
}

QString TVOZaECFDaruma::GetNumSerie()
{
    return TVOZaECFClass::GetNumSerie();
}

QString TVOZaECFDaruma::GetNumSerieMFD()
{
    return TVOZaECFClass::GetNumSerieMFD();
}

QString TVOZaECFDaruma::GetSubModeloECF()
{
    return TVOZaECFClass::GetSubModeloECF();
}

QString TVOZaECFDaruma::GetPAF()
{
    return TVOZaECFClass::GetPAF();
}

QString TVOZaECFDaruma::GetCNPJ()
{
    return TVOZaECFClass::GetCNPJ();
}

QString TVOZaECFDaruma::GetIE()
{
    return TVOZaECFClass::GetIE();
}

QString TVOZaECFDaruma::GetIM()
{
    return TVOZaECFClass::GetIM();
}

QByteArray TVOZaECFDaruma::GetCliche()
{
    return TVOZaECFClass::GetCliche();
}

QString TVOZaECFDaruma::GetUsuarioAtual()
{
    return TVOZaECFClass::GetUsuarioAtual();
}

int TVOZaECFDaruma::GetNumUltItem()
{
    return TVOZaECFClass::GetNumUltItem();
}

plat::Decimal TVOZaECFDaruma::GetSubtotal()
{
    return TVOZaECFClass::GetSubtotal();
}

plat::Decimal TVOZaECFDaruma::GetTotalPago()
{
    return TVOZaECFClass::GetTotalPago();
}

plat::Decimal TVOZaECFDaruma::GetGrandeTotal()
{
    return TVOZaECFClass::GetGrandeTotal();
}

plat::Decimal TVOZaECFDaruma::GetVendaBruta()
{
    return TVOZaECFClass::GetVendaBruta();
}

plat::Decimal TVOZaECFDaruma::GetTotalDescontos()
{
    return TVOZaECFClass::GetTotalDescontos();
}

plat::Decimal TVOZaECFDaruma::GetTotalCancelamentos()
{
    return TVOZaECFClass::GetTotalCancelamentos();
}

plat::Decimal TVOZaECFDaruma::GetTotalIsencao()
{
    return TVOZaECFClass::GetTotalIsencao();
}

plat::Decimal TVOZaECFDaruma::GetTotalNaoTributado()
{
    return TVOZaECFClass::GetTotalNaoTributado();
}

plat::Decimal TVOZaECFDaruma::GetTotalSubstituicaoTributaria()
{
    return TVOZaECFClass::GetTotalSubstituicaoTributaria();
}

plat::Decimal TVOZaECFDaruma::GetTotalAcrescimos()
{
    return TVOZaECFClass::GetTotalAcrescimos();
}

plat::Decimal TVOZaECFDaruma::GetTotalTroco()
{
    return TVOZaECFClass::GetTotalTroco();
}

plat::Decimal TVOZaECFDaruma::GetTotalDescontosISSQN()
{
    return TVOZaECFClass::GetTotalDescontosISSQN();
}

plat::Decimal TVOZaECFDaruma::GetTotalAcrescimosISSQN()
{
    return TVOZaECFClass::GetTotalAcrescimosISSQN();
}

plat::Decimal TVOZaECFDaruma::GetTotalCancelamentosISSQN()
{
    return TVOZaECFClass::GetTotalCancelamentosISSQN();
}

plat::Decimal TVOZaECFDaruma::GetTotalDescontosOPNF()
{
    return TVOZaECFClass::GetTotalDescontosOPNF();
}

plat::Decimal TVOZaECFDaruma::GetTotalAcrescimosOPNF()
{
    return TVOZaECFClass::GetTotalAcrescimosOPNF();
}

plat::Decimal TVOZaECFDaruma::GetTotalCancelamentosOPNF()
{
    return TVOZaECFClass::GetTotalCancelamentosOPNF();
}

plat::Decimal TVOZaECFDaruma::GetTotalSubstituicaoTributariaISSQN()
{
    return TVOZaECFClass::GetTotalSubstituicaoTributariaISSQN();
}

plat::Decimal TVOZaECFDaruma::GetTotalIsencaoISSQN()
{
    return TVOZaECFClass::GetTotalIsencaoISSQN();
}

plat::Decimal TVOZaECFDaruma::GetTotalNaoTributadoISSQN()
{
    return TVOZaECFClass::GetTotalNaoTributadoISSQN();
}

plat::Decimal TVOZaECFDaruma::GetTotalNaoFiscal()
{
    return TVOZaECFClass::GetTotalNaoFiscal();
}

void TVOZaECFDaruma::CarregaAliquotas()
{
    TVOZaECFClass::CarregaAliquotas();
}

void TVOZaECFDaruma::LerTotaisAliquota()
{
    TVOZaECFClass::LerTotaisAliquota();
}

TVOZaECFAliquota* TVOZaECFDaruma::AchaICMSAliquota(QString& AliquotaICMS)
{
    return TVOZaECFClass::AchaICMSAliquota(AliquotaICMS);
}

void TVOZaECFDaruma::ProgramaAliquota(const plat::Decimal& Aliquota, QChar Tipo, const QString& Posicao)
{
    TVOZaECFClass::ProgramaAliquota(Aliquota, Tipo, Posicao);
}

void TVOZaECFDaruma::CarregaTotalizadoresNaoTributados()
{
    TVOZaECFClass::CarregaTotalizadoresNaoTributados();
}

void TVOZaECFDaruma::LerTotaisTotalizadoresNaoTributados()
{
    TVOZaECFClass::LerTotaisTotalizadoresNaoTributados();
}

void TVOZaECFDaruma::CarregaFormasPagamento()
{
    TVOZaECFClass::CarregaFormasPagamento();
}

void TVOZaECFDaruma::LerTotaisFormaPagamento()
{
    TVOZaECFClass::LerTotaisFormaPagamento();
}

void TVOZaECFDaruma::ProgramaFormaPagamento(QString& Descricao, bool PermiteVinculado, const QString& Posicao)
{
    TVOZaECFClass::ProgramaFormaPagamento(Descricao, PermiteVinculado, Posicao);
}

void TVOZaECFDaruma::CarregaComprovantesNaoFiscais()
{
    TVOZaECFClass::CarregaComprovantesNaoFiscais();
}

void TVOZaECFDaruma::LerTotaisComprovanteNaoFiscal()
{
    TVOZaECFClass::LerTotaisComprovanteNaoFiscal();
}

void TVOZaECFDaruma::ProgramaComprovanteNaoFiscal(QString& Descricao, const QString& Tipo, const QString& Posicao)
{
    TVOZaECFClass::ProgramaComprovanteNaoFiscal(Descricao, Tipo, Posicao);
}

void TVOZaECFDaruma::CarregaRelatoriosGerenciais()
{
    TVOZaECFClass::CarregaRelatoriosGerenciais();
}

void TVOZaECFDaruma::LerTotaisRelatoriosGerenciais()
{
    TVOZaECFClass::LerTotaisRelatoriosGerenciais();
}

void TVOZaECFDaruma::ProgramaRelatorioGerencial(QString& Descricao, const QString& Posicao)
{
    TVOZaECFClass::ProgramaRelatorioGerencial(Descricao, Posicao);
}

QString TVOZaECFDaruma::GetDadosUltimaReducaoZ()
{
    return TVOZaECFClass::GetDadosUltimaReducaoZ();
}

QByteArray TVOZaECFDaruma::LeRet244()
{
    return fsRet244;
}

TVOZaECFComprovantesNaoFiscais* TVOZaECFDaruma::GetComprovantesNaoFiscaisVinculado()
{
    return fsCNFVinc.get();
}

TVOZaECFComprovanteNaoFiscal* TVOZaECFDaruma::AchaCNFVincDescricao(const QString& Descricao)
{
    Q_UNUSED(Descricao);
    return nullptr;
}

TVOZaECFComprovanteNaoFiscal* TVOZaECFDaruma::AchaCNFVincIndice(const QString& Indice)
{
    Q_UNUSED(Indice);
    return nullptr;
}
