// The emulator's rate, payment-form and non-fiscal-receipt tables. Until they are built every
// operation keeps the base's behaviour.
#include "VOZaECFNaoFiscal.h"

void TVOZaECFNaoFiscal::CarregaAliquotas() { TVOZaECFClass::CarregaAliquotas(); }
void TVOZaECFNaoFiscal::LerTotaisAliquota() { TVOZaECFClass::LerTotaisAliquota(); }
TVOZaECFAliquota* TVOZaECFNaoFiscal::AchaICMSAliquota(QString& AliquotaICMS)
{
    return TVOZaECFClass::AchaICMSAliquota(AliquotaICMS);
}
void TVOZaECFNaoFiscal::ProgramaAliquota(const plat::Decimal& Aliquota, QChar Tipo, const QString& Posicao)
{
    TVOZaECFClass::ProgramaAliquota(Aliquota, Tipo, Posicao);
}
void TVOZaECFNaoFiscal::CarregaFormasPagamento() { TVOZaECFClass::CarregaFormasPagamento(); }
void TVOZaECFNaoFiscal::LerTotaisFormaPagamento() { TVOZaECFClass::LerTotaisFormaPagamento(); }
TVOZaECFFormaPagamento* TVOZaECFNaoFiscal::AchaFPGDescricao(const QString& Descricao, bool BuscaExata,
                                                            bool IgnorarCase, bool IgnorarAcentos)
{
    return TVOZaECFClass::AchaFPGDescricao(Descricao, BuscaExata, IgnorarCase, IgnorarAcentos);
}
void TVOZaECFNaoFiscal::ProgramaFormaPagamento(QString& Descricao, bool PermiteVinculado, const QString& Posicao)
{
    TVOZaECFClass::ProgramaFormaPagamento(Descricao, PermiteVinculado, Posicao);
}
void TVOZaECFNaoFiscal::CarregaComprovantesNaoFiscais() { TVOZaECFClass::CarregaComprovantesNaoFiscais(); }
void TVOZaECFNaoFiscal::LerTotaisComprovanteNaoFiscal() { TVOZaECFClass::LerTotaisComprovanteNaoFiscal(); }
TVOZaECFComprovanteNaoFiscal* TVOZaECFNaoFiscal::AchaCNFDescricao(const QString& Descricao, bool BuscaExata,
                                                                  bool IgnorarCase)
{
    return TVOZaECFClass::AchaCNFDescricao(Descricao, BuscaExata, IgnorarCase);
}
void TVOZaECFNaoFiscal::ProgramaComprovanteNaoFiscal(QString& Descricao, const QString& Tipo, const QString& Posicao)
{
    TVOZaECFClass::ProgramaComprovanteNaoFiscal(Descricao, Tipo, Posicao);
}

int TVOZaECFNaoFiscal::PosicaoFormaPagamento(const QString&) const { return -1; }
int TVOZaECFNaoFiscal::PosicaoComprovanteNaoFiscal(const QString&) const { return -1; }
