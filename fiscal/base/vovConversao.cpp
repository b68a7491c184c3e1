#include "vovConversao.h"

namespace {

struct EntradaUF {
    const char* sigla;
    int codigo;
};

constexpr EntradaUF kEstados[] = {
    {"AC", 12}, {"AL", 27}, {"AP", 16}, {"AM", 13}, {"BA", 29}, {"CE", 23}, {"DF", 53}, {"ES", 32}, {"GO", 52},
    {"MA", 21}, {"MT", 51}, {"MS", 50}, {"MG", 31}, {"PA", 15}, {"PB", 25}, {"PR", 41}, {"PE", 26}, {"PI", 22},
    {"RJ", 33}, {"RN", 24}, {"RS", 43}, {"RO", 11}, {"RR", 14}, {"SC", 42}, {"SP", 35}, {"SE", 28}, {"TO", 17},
};

constexpr TvovParCodigo<TvovTipoAmbiente> kTipoAmbiente[] = {{"1", taProducao}, {"2", taHomologacao}};
constexpr TvovParCodigo<TvovTipoEmissao> kTipoEmissao[] = {
    {"1", teNormal}, {"2", teContingencia}, {"3", teSCAN}, {"4", teDPEC}, {"5", teFSDA},
    {"6", teSVCAN},  {"7", teSVCRS},        {"8", teSVCSP}, {"9", teOffLine},
};
constexpr TvovParCodigo<TvovTipoImpressao> kTipoImpressao[] = {
    {"0", tiSemGeracao}, {"1", tiRetrato}, {"2", tiPaisagem}, {"3", tiSimplificado}, {"4", tiNFCe}, {"5", tiMsgEletronica},
};
constexpr TvovParCodigo<TvovProcessoEmissao> kProcessoEmissao[] = {
    {"0", peAplicativoContribuinte}, {"1", peAvulsaFisco}, {"2", peAvulsaContribuinte}, {"3", peContribuinteAplicativoFisco},
};
constexpr TvovParCodigo<TvovTipoNFe> kTipoNFe[] = {{"0", tnEntrada}, {"1", tnSaida}};
constexpr TvovParCodigo<TvovIndicadorPagamento> kIndicadorPagamento[] = {
    {"0", ipVista}, {"1", ipPrazo}, {"2", ipOutras}, {"", ipNenhum},
};
constexpr TvovParCodigo<TvovDestinoOperacao> kDestinoOperacao[] = {
    {"1", doInterna}, {"2", doInterestadual}, {"3", doExterior},
};
constexpr TvovParCodigo<TvovConsumidorFinal> kConsumidorFinal[] = {{"0", cfNao}, {"1", cfConsumidorFinal}};
constexpr TvovParCodigo<TvovPresencaComprador> kPresencaComprador[] = {
    {"0", pcNao}, {"1", pcPresencial}, {"2", pcInternet}, {"3", pcTeleatendimento},
    {"4", pcEntregaDomicilio}, {"5", pcPresencialForaEstabelecimento}, {"9", pcOutros},
};
// Documents written before the tax regime was mandatory carry no CRT: they read as the normal regime.
constexpr TvovParCodigo<TvovCRT> kCRT[] = {
    {"", crtRegimeNormal}, {"1", crtSimplesNacional}, {"2", crtSimplesExcessoReceita}, {"3", crtRegimeNormal},
};
constexpr TvovParCodigo<TvovindIEDest> kIndIEDest[] = {
    {"1", inContribuinte}, {"2", inIsento}, {"9", inNaoContribuinte},
};
constexpr TvovParCodigo<TvovIndicadorTotal> kIndicadorTotal[] = {{"0", itNaoSomaTotalNFe}, {"1", itSomaTotalNFe}};
constexpr TvovParCodigo<TvovTipoViaTransp> kTipoViaTransp[] = {
    {"1", tvMaritima},       {"2", tvFluvial},       {"3", tvLacustre},           {"4", tvAerea},
    {"5", tvPostal},         {"6", tvFerroviaria},   {"7", tvRodoviaria},         {"8", tvConduto},
    {"9", tvMeiosProprios},  {"10", tvEntradaSaidaFicta}, {"11", tvCourier},      {"12", tvHandcarry},
};
constexpr TvovParCodigo<TvovTipoIntermedio> kTipoIntermedio[] = {
    {"1", tiContaPropria}, {"2", tiContaOrdem}, {"3", tiEncomenda},
};
constexpr TvovParCodigo<TvovECFModRef> kECFModRef[] = {
    {"", ECFModRefVazio}, {"2B", ECFModRef2B}, {"2C", ECFModRef2C}, {"2D", ECFModRef2D},
};

}  // namespace

int SiglaUFToCodigoIBGE(const QString& sigla)
{
    for (const auto& e : kEstados) {
        if (sigla == QLatin1String(e.sigla))
            return e.codigo;
    }
    return -1;
}

QString CodigoIBGEToSiglaUF(int codigo)
{
    for (const auto& e : kEstados) {
        if (e.codigo == codigo)
            return QString::fromLatin1(e.sigla);
    }
    return QString();
}

#define VOV_CONVERSAO(Nome, Tipo, Lista)                                                       \
    QString Nome##ToStr(Tipo t) { return ValorEnumToStr(t, Lista); }                          \
    Tipo StrTo##Nome(bool& ok, const QString& s) { return StrToValorEnum(ok, s, Lista); }

VOV_CONVERSAO(TipoAmbiente, TvovTipoAmbiente, kTipoAmbiente)
VOV_CONVERSAO(TipoEmissao, TvovTipoEmissao, kTipoEmissao)
VOV_CONVERSAO(TipoImpressao, TvovTipoImpressao, kTipoImpressao)
VOV_CONVERSAO(ProcessoEmissao, TvovProcessoEmissao, kProcessoEmissao)
VOV_CONVERSAO(TipoNFe, TvovTipoNFe, kTipoNFe)
VOV_CONVERSAO(IndicadorPagamento, TvovIndicadorPagamento, kIndicadorPagamento)
VOV_CONVERSAO(DestinoOperacao, TvovDestinoOperacao, kDestinoOperacao)
VOV_CONVERSAO(ConsumidorFinal, TvovConsumidorFinal, kConsumidorFinal)
VOV_CONVERSAO(PresencaComprador, TvovPresencaComprador, kPresencaComprador)
VOV_CONVERSAO(CRT, TvovCRT, kCRT)
VOV_CONVERSAO(indIEDest, TvovindIEDest, kIndIEDest)
VOV_CONVERSAO(IndicadorTotal, TvovIndicadorTotal, kIndicadorTotal)
VOV_CONVERSAO(TipoViaTransp, TvovTipoViaTransp, kTipoViaTransp)
VOV_CONVERSAO(TipoIntermedio, TvovTipoIntermedio, kTipoIntermedio)
VOV_CONVERSAO(ECFModRef, TvovECFModRef, kECFModRef)

#undef VOV_CONVERSAO
