// Activation, state, the information registers and the value lists of the ESC/ECF driver.
#include "VOZaECFEscECF.h"

#include <VOZaDevice.h>

TVOZaECFEscECF::TVOZaECFEscECF(QObject* AOwner)
    : TVOZaECFClass(AOwner),
      fsEscECFComando(std::make_unique<TVOZaECFEscECFComando>()),
      fsEscECFResposta(std::make_unique<TVOZaECFEscECFResposta>()),
      fsEscECFProtocolo(std::make_unique<TVOZaECFEscECFProtocolo>(this))
{
    fpDevice->SetHandShake(hsDTR_DSR);
    fpModeloStr = QStringLiteral("EscECF");
    fpPaginaDeCodigo = 1252;
    fpColunas = 48;
    fpMFD = true;
    fpTermica = true;
    fpIdentificaConsumidorRodape = true;
}

TVOZaECFEscECF::~TVOZaECFEscECF() = default;

QString TVOZaECFEscECF::AjustaDescricao(const QString& Descricao) const
{
    return Descricao;
}

void TVOZaECFEscECF::Ativar()
{
    fsEscECFProtocolo->Ativar();
}

void TVOZaECFEscECF::Desativar()
{
    TVOZaECFClass::Desativar();
}

QDateTime TVOZaECFEscECF::GetDataHora()
{
    return TVOZaECFClass::GetDataHora();
}

QString TVOZaECFEscECF::GetNumCupom()
{
    return TVOZaECFClass::GetNumCupom();
}

QString TVOZaECFEscECF::GetNumCRZ()
{
    return TVOZaECFClass::GetNumCRZ();
}

QString TVOZaECFEscECF::GetNumCRO()
{
    return TVOZaECFClass::GetNumCRO();
}

QString TVOZaECFEscECF::GetNumGNF()
{
    return TVOZaECFClass::GetNumGNF();
}

QString TVOZaECFEscECF::GetNumCDC()
{
    return TVOZaECFClass::GetNumCDC();
}

QString TVOZaECFEscECF::GetNumGNFC()
{
    return TVOZaECFClass::GetNumGNFC();
}

QString TVOZaECFEscECF::GetNumGRG()
{
    return TVOZaECFClass::GetNumGRG();
}

QString TVOZaECFEscECF::GetNumCCF()
{
    return TVOZaECFClass::GetNumCCF();
}

QString TVOZaECFEscECF::GetNumCFC()
{
    return TVOZaECFClass::GetNumCFC();
}

QString TVOZaECFEscECF::GetNumCFD()
{
    return TVOZaECFClass::GetNumCFD();
}

QString TVOZaECFEscECF::GetNumNCN()
{
    return TVOZaECFClass::GetNumNCN();
}

QString TVOZaECFEscECF::GetNumLoja()
{
    return TVOZaECFClass::GetNumLoja();
}

QString TVOZaECFEscECF::GetNumECF()
{
    return TVOZaECFClass::GetNumECF();
}

QString TVOZaECFEscECF::GetCNPJ()
{
    return TVOZaECFClass::GetCNPJ();
}

QString TVOZaECFEscECF::GetIE()
{
    return TVOZaECFClass::GetIE();
}

QString TVOZaECFEscECF::GetIM()
{
    return TVOZaECFClass::GetIM();
}

QByteArray TVOZaECFEscECF::GetCliche()
{
    return TVOZaECFClass::GetCliche();
}

QString TVOZaECFEscECF::GetUsuarioAtual()
{
    return TVOZaECFClass::GetUsuarioAtual();
}

QString TVOZaECFEscECF::GetNumSerie()
{
    return TVOZaECFClass::GetNumSerie();
}

QString TVOZaECFEscECF::GetNumVersao()
{
    return TVOZaECFClass::GetNumVersao();
}

QString TVOZaECFEscECF::GetSubModeloECF()
{
    return TVOZaECFClass::GetSubModeloECF();
}

QDateTime TVOZaECFEscECF::GetDataHoraSB()
{
    return TVOZaECFClass::GetDataHoraSB();
}

QString TVOZaECFEscECF::GetPAF()
{
    return TVOZaECFClass::GetPAF();
}

QDateTime TVOZaECFEscECF::GetDataMovimento()
{
    return TVOZaECFClass::GetDataMovimento();
}

QString TVOZaECFEscECF::GetNumCOOInicial()
{
    return TVOZaECFClass::GetNumCOOInicial();
}

QString TVOZaECFEscECF::GetNumReducoesZRestantes()
{
    return TVOZaECFClass::GetNumReducoesZRestantes();
}

plat::Decimal TVOZaECFEscECF::GetGrandeTotal()
{
    return TVOZaECFClass::GetGrandeTotal();
}

plat::Decimal TVOZaECFEscECF::GetVendaBruta()
{
    return TVOZaECFClass::GetVendaBruta();
}

plat::Decimal TVOZaECFEscECF::GetTotalCancelamentos()
{
    return TVOZaECFClass::GetTotalCancelamentos();
}

plat::Decimal TVOZaECFEscECF::GetTotalDescontos()
{
    return TVOZaECFClass::GetTotalDescontos();
}

plat::Decimal TVOZaECFEscECF::GetTotalAcrescimos()
{
    return TVOZaECFClass::GetTotalAcrescimos();
}

plat::Decimal TVOZaECFEscECF::GetTotalTroco()
{
    return TVOZaECFClass::GetTotalTroco();
}

plat::Decimal TVOZaECFEscECF::GetTotalSubstituicaoTributaria()
{
    return TVOZaECFClass::GetTotalSubstituicaoTributaria();
}

plat::Decimal TVOZaECFEscECF::GetTotalIsencao()
{
    return TVOZaECFClass::GetTotalIsencao();
}

plat::Decimal TVOZaECFEscECF::GetTotalNaoTributado()
{
    return TVOZaECFClass::GetTotalNaoTributado();
}

plat::Decimal TVOZaECFEscECF::GetTotalCancelamentosISSQN()
{
    return TVOZaECFClass::GetTotalCancelamentosISSQN();
}

plat::Decimal TVOZaECFEscECF::GetTotalDescontosISSQN()
{
    return TVOZaECFClass::GetTotalDescontosISSQN();
}

plat::Decimal TVOZaECFEscECF::GetTotalAcrescimosISSQN()
{
    return TVOZaECFClass::GetTotalAcrescimosISSQN();
}

plat::Decimal TVOZaECFEscECF::GetTotalSubstituicaoTributariaISSQN()
{
    return TVOZaECFClass::GetTotalSubstituicaoTributariaISSQN();
}

plat::Decimal TVOZaECFEscECF::GetTotalIsencaoISSQN()
{
    return TVOZaECFClass::GetTotalIsencaoISSQN();
}

plat::Decimal TVOZaECFEscECF::GetTotalNaoTributadoISSQN()
{
    return TVOZaECFClass::GetTotalNaoTributadoISSQN();
}

plat::Decimal TVOZaECFEscECF::GetTotalCancelamentosOPNF()
{
    return TVOZaECFClass::GetTotalCancelamentosOPNF();
}

plat::Decimal TVOZaECFEscECF::GetTotalDescontosOPNF()
{
    return TVOZaECFClass::GetTotalDescontosOPNF();
}

plat::Decimal TVOZaECFEscECF::GetTotalAcrescimosOPNF()
{
    return TVOZaECFClass::GetTotalAcrescimosOPNF();
}

plat::Decimal TVOZaECFEscECF::GetSubtotal()
{
    return TVOZaECFClass::GetSubtotal();
}

plat::Decimal TVOZaECFEscECF::GetTotalPago()
{
    return TVOZaECFClass::GetTotalPago();
}

int TVOZaECFEscECF::GetNumUltItem()
{
    return TVOZaECFClass::GetNumUltItem();
}

TVOZaECFEstado TVOZaECFEscECF::GetEstado()
{
    return TVOZaECFClass::GetEstado();
}

bool TVOZaECFEscECF::GetGavetaAberta()
{
    return TVOZaECFClass::GetGavetaAberta();
}

bool TVOZaECFEscECF::GetPoucoPapel()
{
    return TVOZaECFClass::GetPoucoPapel();
}

bool TVOZaECFEscECF::GetHorarioVerao()
{
    return TVOZaECFClass::GetHorarioVerao();
}

bool TVOZaECFEscECF::GetParamDescontoISSQN()
{
    return TVOZaECFClass::GetParamDescontoISSQN();
}

TVOZaECFTipoDocumento TVOZaECFEscECF::GetTipoUltimoDocumento()
{
    return TVOZaECFClass::GetTipoUltimoDocumento();
}

void TVOZaECFEscECF::CarregaAliquotas()
{
    TVOZaECFClass::CarregaAliquotas();
}

void TVOZaECFEscECF::LerTotaisAliquota()
{
    TVOZaECFClass::LerTotaisAliquota();
}

TVOZaECFAliquota* TVOZaECFEscECF::AchaICMSAliquota(QString& AliquotaICMS)
{
    return TVOZaECFClass::AchaICMSAliquota(AliquotaICMS);
}

void TVOZaECFEscECF::ProgramaAliquota(const plat::Decimal& Aliquota, QChar Tipo, const QString& Posicao)
{
    TVOZaECFClass::ProgramaAliquota(Aliquota, Tipo, Posicao);
}

void TVOZaECFEscECF::CarregaTotalizadoresNaoTributados()
{
    TVOZaECFClass::CarregaTotalizadoresNaoTributados();
}

void TVOZaECFEscECF::LerTotaisTotalizadoresNaoTributados()
{
    TVOZaECFClass::LerTotaisTotalizadoresNaoTributados();
}

void TVOZaECFEscECF::CarregaFormasPagamento()
{
    TVOZaECFClass::CarregaFormasPagamento();
}

void TVOZaECFEscECF::LerTotaisFormaPagamento()
{
    TVOZaECFClass::LerTotaisFormaPagamento();
}

void TVOZaECFEscECF::ProgramaFormaPagamento(QString& Descricao, bool PermiteVinculado, const QString& Posicao)
{
    TVOZaECFClass::ProgramaFormaPagamento(Descricao, PermiteVinculado, Posicao);
}

void TVOZaECFEscECF::CarregaComprovantesNaoFiscais()
{
    TVOZaECFClass::CarregaComprovantesNaoFiscais();
}

void TVOZaECFEscECF::LerTotaisComprovanteNaoFiscal()
{
    TVOZaECFClass::LerTotaisComprovanteNaoFiscal();
}

void TVOZaECFEscECF::ProgramaComprovanteNaoFiscal(QString& Descricao, const QString& Tipo, const QString& Posicao)
{
    TVOZaECFClass::ProgramaComprovanteNaoFiscal(Descricao, Tipo, Posicao);
}

void TVOZaECFEscECF::CarregaRelatoriosGerenciais()
{
    TVOZaECFClass::CarregaRelatoriosGerenciais();
}

void TVOZaECFEscECF::LerTotaisRelatoriosGerenciais()
{
    TVOZaECFClass::LerTotaisRelatoriosGerenciais();
}

void TVOZaECFEscECF::ProgramaRelatorioGerencial(QString& Descricao, const QString& Posicao)
{
    TVOZaECFClass::ProgramaRelatorioGerencial(Descricao, Posicao);
}

QByteArray TVOZaECFEscECF::RetornaInfoECF(const QString& Registrador)
{
    return TVOZaECFClass::RetornaInfoECF(Registrador);
}

