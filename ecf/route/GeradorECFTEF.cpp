#include "GeradorECF.h"

TTEF::TTEF(const QString& arquivoConfig, QObject* AOwner) : TVOZaTEFD(AOwner)
{
    Q_UNUSED(arquivoConfig);
}

void GerarECF::LigarEventosTEF() {}

void GerarECF::VOZaTEFDComandaECF(TVOZaTEFDOperacaoECF, TVOZaTEFDResp*, int& RetornoECF)
{
    RetornoECF = 0;
}

void GerarECF::VOZaTEFDComandaECFSubtotaliza(const plat::Decimal&, int& RetornoECF)
{
    RetornoECF = 0;
}

void GerarECF::VOZaTEFDComandaECFPagamento(const QString&, const plat::Decimal&, int& RetornoECF)
{
    RetornoECF = 0;
}

void GerarECF::VOZaTEFDComandaECFAbreVinculado(const QString&, const QString&, const plat::Decimal&, int& RetornoECF)
{
    RetornoECF = 0;
}

void GerarECF::VOZaTEFDComandaECFImprimeVia(TVOZaTEFDTipoRelatorio, int, const QStringList&, int& RetornoECF)
{
    RetornoECF = 0;
}

void GerarECF::VOZaTEFDInfoECF(TVOZaTEFDInfoECF, QString& RetornoECF)
{
    RetornoECF.clear();
}

void GerarECF::VOZaTEFDExibeMsg(TVOZaTEFDOperacaoMensagem, const QString&, int&) {}

void GerarECF::VOZaTEFDDepoisConfirmarTransacoes(TVOZaTEFDRespostasPendentes*) {}

void GerarECF::VOZaTEFDAguardaResp(const QString&, int, bool& Interromper)
{
    Interromper = false;
}

void GerarECF::VOZaTEFDAntesCancelarTransacao(TVOZaTEFDResp*) {}

void GerarECF::VOZaTEFDAntesFinalizarRequisicao(TVOZaTEFDReq*) {}

void GerarECF::VOZaTEFDBloqueiaMouseTeclado(bool, bool& Tratado)
{
    Tratado = false;
}

void GerarECF::VOZaTEFDMudaEstadoReq(TVOZaTEFDReqEstado) {}

void GerarECF::VOZaTEFDMudaEstadoResp(TVOZaTEFDRespEstado) {}

void GerarECF::VOZaTEFDRestauraFocoAplicacao(bool& Tratado)
{
    Tratado = false;
}
