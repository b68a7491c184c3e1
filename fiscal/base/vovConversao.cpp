/*
 * Translates between the enum members of the fiscal-document models and the texts that stand for
 * them in the XML, and between state abbreviations and state codes. Most of the work is data:
 * constant tables pair a text with a member, and a macro turns each table into a writer and a
 * reader that search the same list. Where reading and writing differ there are two tables, and a
 * few texts are found by the member's ordinal instead. Readers report an unknown text through
 * their ok flag, except the schema reader, which throws. The one piece of changing state is the
 * registry of event-code parsers, which must be filled by RegistrarStrToTpEventoDFe before
 * StrToTpEventoPorDFe can find anything.
 */
#include "vovConversao.h"

#include <Abortar.h>

#include <cstring>
#include <iterator>

// Equality of a text and a table entry held as UTF-8, letter case aside. Cheap tests come first:
// length, then a plain ASCII walk, and only what these cannot settle is handed to Qt. An empty
// text equals only an empty entry, which is what lets tables carry a pair for "no code".
bool TextoDoParIgual(const QString& texto, const char* par)
{
    // Counted in bytes, not characters: "Cartão de Crédito" is 17 characters but 19 bytes, so for
    // an accented entry a matching text is shorter than n.
    const std::size_t n = std::strlen(par);
    // No character takes fewer UTF-16 units than UTF-8 bytes, and letter case changes no length.
    if (texto.size() > qsizetype(n))
        return false;
    // A code is read against every pair of its list: ASCII against ASCII is compared one by one
    // here, letter case aside; any other character as Qt compares it.
    if (texto.size() == qsizetype(n)) {
        // Folds A to Z alone, by the distance of 32 between the two cases ('A' 65, 'a' 97). Other
        // characters never get this far, since the loop leaves at the first one outside ASCII.
        const auto minuscula = [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; };
        const QChar* t = texto.constData();
        std::size_t i = 0;
        for (; i < n; ++i) {
            const char16_t a = t[i].unicode();
            const char16_t b = static_cast<unsigned char>(par[i]);
            // Leaving here is no verdict: i stays below n, so the test after the loop fails and
            // the comparison goes on to Qt's rules further down. A mismatch between two ASCII
            // characters, by contrast, is final.
            if (a >= 0x80 || b >= 0x80)
                break;
            if (minuscula(a) != minuscula(b))
                return false;
        }
        // Also true at once when both sides are empty, as the loop then never runs.
        if (i == n)
            return true;
    }
    // Reached by a text shorter than the entry's bytes, or by one of the same length with a
    // character outside ASCII on either side. What the entry holds decides which comparison
    // applies.
    bool ascii = true;
    // The cast matters where char is signed: a byte such as 0xC3 would be negative there, pass the
    // test below 0x80 and make an accented entry count as ASCII.
    for (std::size_t i = 0; ascii && i < n; ++i)
        ascii = static_cast<unsigned char>(par[i]) < 0x80;
    // Letter case aside, texts of ASCII are equal only when as long.
    if (ascii)
        return qsizetype(n) == texto.size()
               && QString::compare(texto, QLatin1String(par, qsizetype(n)), Qt::CaseInsensitive) == 0;
    // Only entries with accents are decoded, so ordinary codes cost no temporary string. "justiça
    // federal" has 15 characters against the 16 bytes of "JUSTIÇA FEDERAL", passes the length test
    // above and is found equal here.
    return QString::compare(texto, QString::fromUtf8(par, qsizetype(n)), Qt::CaseInsensitive) == 0;
}

namespace {

// One state: its abbreviation and its two-digit IBGE code.
struct EntradaUF {
    const char* sigla;
    int codigo;
};

// The 27 states only. Neither "EX" nor the national codes 90 and 91 are here, so both searches
// below treat them as unknown. The order has no meaning.
constexpr EntradaUF kEstados[] = {
    {"AC", 12}, {"AL", 27}, {"AP", 16}, {"AM", 13}, {"BA", 29}, {"CE", 23}, {"DF", 53}, {"ES", 32}, {"GO", 52},
    {"MA", 21}, {"MT", 51}, {"MS", 50}, {"MG", 31}, {"PA", 15}, {"PB", 25}, {"PR", 41}, {"PE", 26}, {"PI", 22},
    {"RJ", 33}, {"RN", 24}, {"RS", 43}, {"RO", 11}, {"RR", 14}, {"SC", 42}, {"SP", 35}, {"SE", 28}, {"TO", 17},
};

// As in the tables that follow, the text comes first and the member second. One table serves both
// directions, so changing a code here changes what is written and what is accepted together.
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
// The pair with the empty text gives "not informed" a member of its own, so a missing indicator
// can be told apart from the three real codes.
constexpr TvovParCodigo<TvovIndicadorPagamento> kIndicadorPagamento[] = {
    {"0", ipVista}, {"1", ipPrazo}, {"2", ipOutras}, {"", ipNenhum},
};
constexpr TvovParCodigo<TvovDestinoOperacao> kDestinoOperacao[] = {
    {"1", doInterna}, {"2", doInterestadual}, {"3", doExterior},
};
constexpr TvovParCodigo<TvovConsumidorFinal> kConsumidorFinal[] = {{"0", cfNao}, {"1", cfConsumidorFinal}};
// The codes jump from 5 to 9, so a member's ordinal cannot stand in for its code; the same holds
// for kIndIEDest, which goes from 2 to 9.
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
// These codes have no leading zero ("1", then "10"), unlike the two-digit ones of kFormaPagamento
// or kModalCTe. The texts are compared whole, so "01" is not the same code as "1".
constexpr TvovParCodigo<TvovTipoViaTransp> kTipoViaTransp[] = {
    {"1", tvMaritima},       {"2", tvFluvial},       {"3", tvLacustre},           {"4", tvAerea},
    {"5", tvPostal},         {"6", tvFerroviaria},   {"7", tvRodoviaria},         {"8", tvConduto},
    {"9", tvMeiosProprios},  {"10", tvEntradaSaidaFicta}, {"11", tvCourier},      {"12", tvHandcarry},
};
constexpr TvovParCodigo<TvovTipoIntermedio> kTipoIntermedio[] = {
    {"1", tiContaPropria}, {"2", tiContaOrdem}, {"3", tiEncomenda},
};
// Codes with a letter, and an empty text for no model. Since letter case is ignored by
// TextoDoParIgual, "2b" equals "2B" there.
constexpr TvovParCodigo<TvovECFModRef> kECFModRef[] = {
    {"", ECFModRefVazio}, {"2B", ECFModRef2B}, {"2C", ECFModRef2C}, {"2D", ECFModRef2D},
};

}  // namespace

// The abbreviation must match exactly, in upper case: "SP" gives 35, while "sp", "EX" and an empty
// text give -1. Note that UFToCodigoUF answers 0, not -1, for what it does not know, so the two
// are not interchangeable in a caller's test.
int SiglaUFToCodigoIBGE(const QString& sigla)
{
    for (const auto& e : kEstados) {
        if (sigla == QLatin1String(e.sigla))
            return e.codigo;
    }
    return -1;
}

// The reverse search: 35 gives "SP". An unknown code gives a null text, and that includes 90 and
// 91, which CodigoUFToUF takes as DF.
QString CodigoIBGEToSiglaUF(int codigo)
{
    for (const auto& e : kEstados) {
        if (e.codigo == codigo)
            return QString::fromLatin1(e.sigla);
    }
    return QString();
}

// Makes two public functions from one table: with Nome as CRT, CRTToStr and StrToCRT. Nome becomes
// part of the function names, so it must be spelled as callers use it, including its lower-case
// forms such as indISS. ok is handed through to StrToValorEnum.
#define VOV_CONVERSAO(Nome, Tipo, Lista)                                                       \
    QString Nome##ToStr(Tipo t) { return ValorEnumToStr(t, Lista); }                          \
    Tipo StrTo##Nome(bool& ok, const QString& s) { return StrToValorEnum(ok, s, Lista); }

// These lines stand outside the unnamed namespace because the functions they make are called from
// other units, while the tables stay private to this one.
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

namespace {

constexpr TvovParCodigo<TvovOrigemMercadoria> kOrigemMercadoria[] = {
    {"0", oeNacional}, {"1", oeEstrangeiraImportacaoDireta}, {"2", oeEstrangeiraAdquiridaBrasil},
    {"3", oeNacionalConteudoImportacaoSuperior40}, {"4", oeNacionalProcessosBasicos},
    {"5", oeNacionalConteudoImportacaoInferiorIgual40}, {"6", oeEstrangeiraImportacaoDiretaSemSimilar},
    {"7", oeEstrangeiraAdquiridaBrasilSemSimilar}, {"8", oeNacionalConteudoImportacaoSuperior70},
};
// The empty text belongs to dbiNenhum, for a group that states no method. The ST table below has
// no such pair, so an empty text there is an unknown code.
constexpr TvovParCodigo<TvovDeterminacaoBaseIcms> kDeterminacaoBaseIcms[] = {
    {"0", dbiMargemValorAgregado}, {"1", dbiPauta}, {"2", dbiPrecoTabelado}, {"3", dbiValorOperacao}, {"", dbiNenhum},
};
constexpr TvovParCodigo<TvovDeterminacaoBaseIcmsST> kDeterminacaoBaseIcmsST[] = {
    {"0", dbisPrecoTabelado}, {"1", dbisListaNegativa}, {"2", dbisListaPositiva}, {"3", dbisListaNeutra},
    {"4", dbisMargemValorAgregado}, {"5", dbisPauta}, {"6", dbisValordaOperacao},
};
// The codes have gaps, from 12 to 16 and then to 90, so a new reason needs its own pair and cannot
// be derived from its neighbours.
constexpr TvovParCodigo<TvovMotivoDesoneracaoICMS> kMotivoDesoneracaoICMS[] = {
    {"1", mdiTaxi}, {"2", mdiDeficienteFisico}, {"3", mdiProdutorAgropecuario}, {"4", mdiFrotistaLocadora},
    {"5", mdiDiplomaticoConsular}, {"6", mdiAmazoniaLivreComercio}, {"7", mdiSuframa},
    {"8", mdiVendaOrgaosPublicos}, {"9", mdiOutros}, {"10", mdiDeficienteCondutor},
    {"11", mdiDeficienteNaoCondutor}, {"12", mdiOrgaoFomento}, {"16", mdiOlimpiadaRio2016},
    {"90", mdiSolicitadoFisco},
};
// Written: each member its own code, the variants the plain code of their group.
constexpr TvovParCodigo<TvovCSTIcms> kCSTIcmsEscrita[] = {
    {"", cstVazio}, {"00", cst00}, {"10", cst10}, {"20", cst20}, {"30", cst30}, {"40", cst40}, {"41", cst41},
    {"45", cst45}, {"50", cst50}, {"51", cst51}, {"60", cst60}, {"70", cst70}, {"80", cst80}, {"81", cst81},
    {"90", cst90}, {"90", cstICMSOutraUF}, {"SN", cstICMSSN}, {"10", cstPart10}, {"90", cstPart90},
    {"41", cstRep41}, {"60", cstRep60},
};
// Read: a plain code is always the plain member; the variants only from their composite texts.
constexpr TvovParCodigo<TvovCSTIcms> kCSTIcmsLeitura[] = {
    {"00", cst00}, {"10", cst10}, {"20", cst20}, {"30", cst30}, {"40", cst40}, {"41", cst41}, {"45", cst45},
    {"50", cst50}, {"51", cst51}, {"60", cst60}, {"70", cst70}, {"80", cst80}, {"81", cst81}, {"90", cst90},
    {"91", cstICMSOutraUF}, {"SN", cstICMSSN}, {"10part", cstPart10}, {"90part", cstPart90},
    {"41rep", cstRep41}, {"60rep", cstRep60},
};
// By ordinal.
const char* const kCSTIcmsIDLayout[] = {
    "02", "03", "04", "05", "06", "06", "", "06", "07", "08", "09", "10", "11", "12", "10a", "10a", "10b", "", "", "", "10b",
};
// Differs from the reading list in one pair only: the empty member is written as "0" but read from
// an empty text. Any other code added here must be added there as well.
constexpr TvovParCodigo<TvovCSOSNIcms> kCSOSNIcmsEscrita[] = {
    {"0", csosnVazio}, {"101", csosn101}, {"102", csosn102}, {"103", csosn103}, {"201", csosn201},
    {"202", csosn202}, {"203", csosn203}, {"300", csosn300}, {"400", csosn400}, {"500", csosn500}, {"900", csosn900},
};
constexpr TvovParCodigo<TvovCSOSNIcms> kCSOSNIcmsLeitura[] = {
    {"", csosnVazio}, {"101", csosn101}, {"102", csosn102}, {"103", csosn103}, {"201", csosn201},
    {"202", csosn202}, {"203", csosn203}, {"300", csosn300}, {"400", csosn400}, {"500", csosn500}, {"900", csosn900},
};
// Indexed by the member's value through PorOrdinal, so the entries must follow the enum's order
// and a member inserted in the middle shifts every later one. Members may share a suffix: "102"
// stands at positions 2, 3, 7 and 8, because the layout puts those codes in one XML group.
const char* const kCSOSNIcmsSufixoTag[] = {"", "101", "102", "102", "201", "202", "202", "102", "102", "500", "900"};
// Runs parallel to the suffix table, position by position: wherever that has "102" this has "10d",
// and "202" goes with "10f". Both must be changed together.
const char* const kCSOSNIcmsIDLayout[] = {"", "10c", "10d", "10d", "10e", "10f", "10f", "10d", "10d", "10g", "10h"};
// Not in numeric order, which does no harm since each code is tied to its member by the pair and
// no code appears twice.
constexpr TvovParCodigo<TvovCstIpi> kCstIpi[] = {
    {"00", ipi00}, {"49", ipi49}, {"50", ipi50}, {"99", ipi99}, {"01", ipi01}, {"02", ipi02}, {"03", ipi03},
    {"04", ipi04}, {"05", ipi05}, {"51", ipi51}, {"52", ipi52}, {"53", ipi53}, {"54", ipi54}, {"55", ipi55},
};
// The codes come in blocks with gaps between them (09 to 49, 56 to 60, 67 to 70, 75 to 98). The
// COFINS table repeats the same 33 codes over its own enum, so a change to one set usually
// concerns the other.
constexpr TvovParCodigo<TvovCstPis> kCstPis[] = {
    {"01", pis01}, {"02", pis02}, {"03", pis03}, {"04", pis04}, {"05", pis05}, {"06", pis06}, {"07", pis07}, {"08", pis08},
    {"09", pis09}, {"49", pis49}, {"50", pis50}, {"51", pis51}, {"52", pis52}, {"53", pis53}, {"54", pis54}, {"55", pis55},
    {"56", pis56}, {"60", pis60}, {"61", pis61}, {"62", pis62}, {"63", pis63}, {"64", pis64}, {"65", pis65}, {"66", pis66},
    {"67", pis67}, {"70", pis70}, {"71", pis71}, {"72", pis72}, {"73", pis73}, {"74", pis74}, {"75", pis75}, {"98", pis98},
    {"99", pis99},
};
constexpr TvovParCodigo<TvovCstCofins> kCstCofins[] = {
    {"01", cof01}, {"02", cof02}, {"03", cof03}, {"04", cof04}, {"05", cof05}, {"06", cof06}, {"07", cof07}, {"08", cof08},
    {"09", cof09}, {"49", cof49}, {"50", cof50}, {"51", cof51}, {"52", cof52}, {"53", cof53}, {"54", cof54}, {"55", cof55},
    {"56", cof56}, {"60", cof60}, {"61", cof61}, {"62", cof62}, {"63", cof63}, {"64", cof64}, {"65", cof65}, {"66", cof66},
    {"67", cof67}, {"70", cof70}, {"71", cof71}, {"72", cof72}, {"73", cof73}, {"74", cof74}, {"75", cof75}, {"98", cof98},
    {"99", cof99},
};
constexpr TvovParCodigo<TvovISSQNcSitTrib> kISSQNcSitTrib[] = {
    {"", ISSQNcSitTribVazio}, {"N", ISSQNcSitTribNORMAL}, {"R", ISSQNcSitTribRETIDA},
    {"S", ISSQNcSitTribSUBSTITUTA}, {"I", ISSQNcSitTribISENTA},
};
constexpr TvovParCodigo<TvovindISS> kindISS[] = {
    {"1", iiExigivel}, {"2", iiNaoIncidencia}, {"3", iiIsencao}, {"4", iiExportacao}, {"5", iiImunidade},
    {"6", iiExigSuspDecisaoJudicial}, {"7", iiExigSuspProcessoAdm},
};
// Yes and no are "1" and "2" here, whereas kConsumidorFinal uses "1" and "0" and kindRatISSQN uses
// "S" and "N"; the code of one table must not be reused for another.
constexpr TvovParCodigo<TvovindIncentivo> kindIncentivo[] = {{"1", iiSim}, {"2", iiNao}};
constexpr TvovParCodigo<TvovIndicadorProcesso> kIndicadorProcesso[] = {
    {"0", ipSEFAZ}, {"1", ipJusticaFederal}, {"2", ipJusticaEstadual}, {"3", ipSecexRFB}, {"9", ipOutros},
};
// Texts for people, used only for writing. They hold accents as UTF-8 bytes, so this source must
// stay saved and compiled as UTF-8.
constexpr TvovParCodigo<TvovIndicadorProcesso> kIndicadorProcessoDescricao[] = {
    {"SEFAZ", ipSEFAZ}, {"JUSTIÇA FEDERAL", ipJusticaFederal}, {"JUSTIÇA ESTADUAL", ipJusticaEstadual},
    {"SECEX / RFB", ipSecexRFB}, {"OUTROS", ipOutros},
};

// A new means of payment needs a pair here and one in kFormaPagamentoDescricao, which is searched
// by member and not by position.
constexpr TvovParCodigo<TvovFormaPagamento> kFormaPagamento[] = {
    {"01", fpDinheiro}, {"02", fpCheque}, {"03", fpCartaoCredito}, {"04", fpCartaoDebito}, {"05", fpCreditoLoja},
    {"10", fpValeAlimentacao}, {"11", fpValeRefeicao}, {"12", fpValePresente}, {"13", fpValeCombustivel},
    {"14", fpDuplicataMercantil}, {"15", fpBoletoBancario}, {"90", fpSemPagamento}, {"99", fpOutro},
};
constexpr TvovParCodigo<TvovFormaPagamento> kFormaPagamentoDescricao[] = {
    {"Dinheiro", fpDinheiro}, {"Cheque", fpCheque}, {"Cartão de Crédito", fpCartaoCredito},
    {"Cartão de Débito", fpCartaoDebito}, {"Crédito Loja", fpCreditoLoja}, {"Vale Alimentação", fpValeAlimentacao},
    {"Vale Refeição", fpValeRefeicao}, {"Vale Presente", fpValePresente}, {"Vale Combustível", fpValeCombustivel},
    {"Duplicata Mercantil", fpDuplicataMercantil}, {"Boleto Bancário", fpBoletoBancario},
    {"Sem Pagamento", fpSemPagamento}, {"Outro", fpOutro},
};
constexpr TvovParCodigo<TvovBandeiraCartao> kBandeiraCartao[] = {
    {"01", bcVisa}, {"02", bcMasterCard}, {"03", bcAmericanExpress}, {"04", bcSorocred}, {"05", bcDinersClub},
    {"06", bcElo}, {"07", bcHipercard}, {"08", bcAura}, {"09", bcCabal}, {"99", bcOutros},
};
// By ordinal.
const char* const kBandeiraCartaoDescricao[] = {
    "Visa", "MasterCard", "AmericanExpress", "Sorocred", "Diners Club", "Elo", "Hipercard", "Aura", "Cabal", "Outros",
};
constexpr TvovParCodigo<TtpIntegra> ktpIntegra[] = {{"", tiNaoInformado}, {"1", tiPagIntegrado}, {"2", tiPagNaoIntegrado}};
// A separate and shorter list than kFormaPagamento: 14, 15 and 90 have no member here, and the
// text for 99 is "Outros" instead of "Outro".
constexpr TvovParCodigo<TvovCodigoMP> kCodigoMP[] = {
    {"01", mpDinheiro}, {"02", mpCheque}, {"03", mpCartaodeCredito}, {"04", mpCartaodeDebito},
    {"05", mpCreditoLoja}, {"10", mpValeAlimentacao}, {"11", mpValeRefeicao}, {"12", mpValePresente},
    {"13", mpValeCombustivel}, {"99", mpOutros},
};
constexpr TvovParCodigo<TvovCodigoMP> kCodigoMPDescricao[] = {
    {"Dinheiro", mpDinheiro}, {"Cheque", mpCheque}, {"Cartão de Crédito", mpCartaodeCredito},
    {"Cartão de Débito", mpCartaodeDebito}, {"Crédito Loja", mpCreditoLoja}, {"Vale Alimentação", mpValeAlimentacao},
    {"Vale Refeição", mpValeRefeicao}, {"Vale Presente", mpValePresente}, {"Vale Combustível", mpValeCombustivel},
    {"Outros", mpOutros},
};
// Emitters of the first CF-e layouts wrote "0" for the normal regime.
constexpr TvovParCodigo<TvovRegTrib> kRegTrib[] = {{"0", RTRegimeNormal}, {"1", RTSimplesNacional}, {"3", RTRegimeNormal}};
// "0" is a code of its own here, meaning no special regime, so it is not the same as an empty
// text, which has no pair.
constexpr TvovParCodigo<TvovRegTribISSQN> kRegTribISSQN[] = {
    {"0", RTISSNenhum}, {"1", RTISSMicroempresaMunicipal}, {"2", RTISSEstimativa}, {"3", RTISSSociedadeProfissionais},
    {"4", RTISSCooperativa}, {"5", RTISSMEI}, {"6", RTISSMEEPP},
};
constexpr TvovParCodigo<TvovindRatISSQN> kindRatISSQN[] = {{"S", irSim}, {"N", irNao}};
constexpr TvovParCodigo<TvovindRegra> kindRegra[] = {{"A", irArredondamento}, {"T", irTruncamento}};

// One code per member, by ordinal: shared codes cannot be read back from here.
const char* const kTpEventoCodigo[] = {
    "-99999", "110110", "110111", "210200", "210210", "210220", "210240", "110112", "110113", "110114",
    "110160", "310620", "510620", "110140", "610600", "610501", "610550", "610601", "610611", "990900",
    "111500", "111501", "111502", "111503", "411500", "411501", "411502", "411503", "610500", "990910",
    "000000", "610610", "610110", "110170", "310610", "110115", "310611", "610614", "610510", "610514",
    "610554", "610615", "790700", "240130", "240131", "240140", "240150", "240160", "240170", "440130",
    "440140", "440150", "440160", "110112", "110116", "110180", "110181", "110115",
};
// Stops the build when the number of codes and the last member disagree: 58 entries need
// teInclusaoDFe to be 57. It cannot notice two codes in swapped places, and it only guards the
// table while teInclusaoDFe stays the last member.
static_assert(std::size(kTpEventoCodigo) == teInclusaoDFe + 1);
// Names are tied to members by pairs, so unlike the codes above their order is free. They also
// tell apart members whose numeric code is shared.
constexpr TvovParCodigo<TvovTpEvento> kTpEventoNome[] = {
    {"NaoMapeado", teNaoMapeado}, {"CCe", teCCe}, {"Cancelamento", teCancelamento},
    {"ManifDestConfirmacao", teManifDestConfirmacao}, {"ManifDestCiencia", teManifDestCiencia},
    {"ManifDestDesconhecimento", teManifDestDesconhecimento}, {"ManifDestOperNaoRealizada", teManifDestOperNaoRealizada},
    {"Encerramento", teEncerramento}, {"EPEC", teEPEC}, {"InclusaoCondutor", teInclusaoCondutor},
    {"MultiModal", teMultiModal}, {"RegistroPassagem", teRegistroPassagem},
    {"RegistroPassagemBRId", teRegistroPassagemBRId}, {"EPECNFe", teEPECNFe}, {"RegistroCTe", teRegistroCTe},
    {"RegistroPassagemNFeCancelado", teRegistroPassagemNFeCancelado},
    {"RegistroPassagemNFeRFID", teRegistroPassagemNFeRFID}, {"CTeCancelado", teCTeCancelado},
    {"MDFeCancelado", teMDFeCancelado}, {"VistoriaSuframa", teVistoriaSuframa}, {"PedProrrog1", tePedProrrog1},
    {"PedProrrog2", tePedProrrog2}, {"CanPedProrrog1", teCanPedProrrog1}, {"CanPedProrrog2", teCanPedProrrog2},
    {"EventoFiscoPP1", teEventoFiscoPP1}, {"EventoFiscoPP2", teEventoFiscoPP2},
    {"EventoFiscoCPP1", teEventoFiscoCPP1}, {"EventoFiscoCPP2", teEventoFiscoCPP2},
    {"RegistroPassagemNFe", teRegistroPassagemNFe}, {"ConfInternalizacao", teConfInternalizacao},
    {"CTeAutorizado", teCTeAutorizado}, {"MDFeAutorizado", teMDFeAutorizado}, {"PrestDesacordo", tePrestDesacordo},
    {"GTV", teGTV}, {"MDFeAutorizado2", teMDFeAutorizado2}, {"NaoEmbarque", teNaoEmbarque},
    {"MDFeCancelado2", teMDFeCancelado2}, {"MDFeAutorizadoComCTe", teMDFeAutorizadoComCTe},
    {"RegPasNfeProMDFe", teRegPasNfeProMDFe}, {"RegPasNfeProMDFeCte", teRegPasNfeProMDFeCte},
    {"RegPasAutMDFeComCte", teRegPasAutMDFeComCte}, {"CancelamentoMDFeAutComCTe", teCancelamentoMDFeAutComCTe},
    {"AverbacaoExportacao", teAverbacaoExportacao}, {"AutCteComplementar", teAutCteComplementar},
    {"CancCteComplementar", teCancCteComplementar}, {"CTeSubstituicao", teCTeSubstituicao},
    {"CTeAnulacao", teCTeAnulacao}, {"LiberacaoEPEC", teLiberacaoEPEC}, {"LiberacaoPrazoCanc", teLiberacaoPrazoCanc},
    {"AutorizadoRedespacho", teAutorizadoRedespacho}, {"AutorizadoRedespIntermed", teautorizadoRedespIntermed},
    {"AutorizadoSubcontratacao", teAutorizadoSubcontratacao},
    {"AutorizadoServMultimodal", teautorizadoServMultimodal}, {"CancelamentoPorSubstituicao", teCancSubst},
    {"AlteracaoPoltrona", teAlteracaoPoltrona},
};

constexpr TvovParCodigo<TvovTipoAutor> kTipoAutor[] = {
    {"1", taEmpresaEmitente}, {"2", taEmpresaDestinataria}, {"3", taEmpresa}, {"5", taFisco}, {"6", taRFB}, {"9", taOutros},
};
constexpr TvovParCodigo<TvovIndOperacao> kIndOperacao[] = {{"1", ioConsultaCSC}, {"2", ioNovoCSC}, {"3", ioRevogaCSC}};
constexpr TvovParCodigo<TSituacaoDFe> kSituacaoDFe[] = {
    {"1", snAutorizado}, {"2", snDenegado}, {"3", snCancelado}, {"4", snEncerrado},
};
constexpr TvovParCodigo<TpcteModal> kModalCTe[] = {
    {"01", mdRodoviario}, {"02", mdAereo}, {"03", mdAquaviario}, {"04", mdFerroviario}, {"05", mdDutoviario},
    {"06", mdMultimodal},
};
// The names are the enumerators' own spelling, prefix included; StrToSchemaDFe brings its input to
// this form before searching.
constexpr TvovParCodigo<TSchemaDFe> kSchemaDFeNome[] = {
    {"schresNFe", schresNFe}, {"schresEvento", schresEvento}, {"schprocNFe", schprocNFe},
    {"schprocEventoNFe", schprocEventoNFe}, {"schresCTe", schresCTe}, {"schprocCTe", schprocCTe},
    {"schprocCTeOS", schprocCTeOS}, {"schprocEventoCTe", schprocEventoCTe}, {"schresMDFe", schresMDFe},
    {"schprocMDFe", schprocMDFe}, {"schprocEventoMDFe", schprocEventoMDFe}, {"schresBPe", schresBPe},
    {"schprocBPe", schprocBPe}, {"schprocEventoBPe", schprocEventoBPe},
};

// Bounds-checked access to the tables kept by ordinal: a value below zero or past the end gives a
// null text instead of reading outside the array. The caller passes the size, since the table
// arrives as a bare pointer.
QString PorOrdinal(int i, const char* const* textos, std::size_t n)
{
    return (i >= 0 && static_cast<std::size_t>(i) < n) ? QString::fromUtf8(textos[i]) : QString();
}

// The list lives inside the function so that it is built at the first call. A unit that registers
// its parser during static initialisation therefore finds it ready, whatever order the units start
// in. Registrations should be finished before several threads begin to look up, as nothing here
// locks the list.
QList<TStrToTpEventoDFe>& Registro()
{
    static QList<TStrToTpEventoDFe> registro;
    return registro;
}

}  // namespace

// The same macro once more, for the tables of the second unnamed namespace. CST and CSOSN are left
// out because they read and write through different lists, and so are the tables that are used in
// one direction only.
#define VOV_CONVERSAO(Nome, Tipo, Lista)                                                       \
    QString Nome##ToStr(Tipo t) { return ValorEnumToStr(t, Lista); }                          \
    Tipo StrTo##Nome(bool& ok, const QString& s) { return StrToValorEnum(ok, s, Lista); }

VOV_CONVERSAO(OrigemMercadoria, TvovOrigemMercadoria, kOrigemMercadoria)
VOV_CONVERSAO(DeterminacaoBaseIcms, TvovDeterminacaoBaseIcms, kDeterminacaoBaseIcms)
VOV_CONVERSAO(DeterminacaoBaseIcmsST, TvovDeterminacaoBaseIcmsST, kDeterminacaoBaseIcmsST)
VOV_CONVERSAO(MotivoDesoneracaoICMS, TvovMotivoDesoneracaoICMS, kMotivoDesoneracaoICMS)
VOV_CONVERSAO(CstIpi, TvovCstIpi, kCstIpi)
VOV_CONVERSAO(CstPis, TvovCstPis, kCstPis)
VOV_CONVERSAO(CstCofins, TvovCstCofins, kCstCofins)
VOV_CONVERSAO(ISSQNcSitTrib, TvovISSQNcSitTrib, kISSQNcSitTrib)
VOV_CONVERSAO(indISS, TvovindISS, kindISS)
VOV_CONVERSAO(indIncentivo, TvovindIncentivo, kindIncentivo)
VOV_CONVERSAO(IndicadorProcesso, TvovIndicadorProcesso, kIndicadorProcesso)
VOV_CONVERSAO(FormaPagamento, TvovFormaPagamento, kFormaPagamento)
VOV_CONVERSAO(BandeiraCartao, TvovBandeiraCartao, kBandeiraCartao)
VOV_CONVERSAO(tpIntegra, TtpIntegra, ktpIntegra)
VOV_CONVERSAO(CodigoMP, TvovCodigoMP, kCodigoMP)
VOV_CONVERSAO(RegTrib, TvovRegTrib, kRegTrib)
VOV_CONVERSAO(RegTribISSQN, TvovRegTribISSQN, kRegTribISSQN)
VOV_CONVERSAO(indRatISSQN, TvovindRatISSQN, kindRatISSQN)
VOV_CONVERSAO(indRegra, TvovindRegra, kindRegra)
VOV_CONVERSAO(TipoAutor, TvovTipoAutor, kTipoAutor)
VOV_CONVERSAO(IndOperacao, TvovIndOperacao, kIndOperacao)

#undef VOV_CONVERSAO

QString CSTIcmsToStr(TvovCSTIcms t) { return ValorEnumToStr(t, kCSTIcmsEscrita); }
// Reading does not undo writing for the variants: cstPart10 is written as "10", and "10" reads
// back as cst10. To get the variant, a caller that knows it is inside that group must pass the
// composite text, "10part". Likewise cstICMSOutraUF is written as "90" but read from "91".
TvovCSTIcms StrToCSTIcms(bool& ok, const QString& s) { return StrToValorEnum(ok, s, kCSTIcmsLeitura); }
// Some members have an empty entry, so an empty result can come from a valid member as well as
// from a value outside the table.
QString CSTIcmsToIDLayout(TvovCSTIcms t) { return PorOrdinal(t, kCSTIcmsIDLayout, std::size(kCSTIcmsIDLayout)); }

QString CSOSNIcmsToStr(TvovCSOSNIcms t) { return ValorEnumToStr(t, kCSOSNIcmsEscrita); }
// An empty text gives csosnVazio, while the "0" written for that member has no pair in this list.
TvovCSOSNIcms StrToCSOSNIcms(bool& ok, const QString& s) { return StrToValorEnum(ok, s, kCSOSNIcmsLeitura); }
QString CSOSNIcmsToSufixoTag(TvovCSOSNIcms t)
{
    return PorOrdinal(t, kCSOSNIcmsSufixoTag, std::size(kCSOSNIcmsSufixoTag));
}
QString CSOSNIcmsToIDLayout(TvovCSOSNIcms t) { return PorOrdinal(t, kCSOSNIcmsIDLayout, std::size(kCSOSNIcmsIDLayout)); }

QString IndicadorProcessoToDescricao(TvovIndicadorProcesso t) { return ValorEnumToStr(t, kIndicadorProcessoDescricao); }
QString FormaPagamentoToDescricao(TvovFormaPagamento t) { return ValorEnumToStr(t, kFormaPagamentoDescricao); }
QString CodigoMPToDescricao(TvovCodigoMP t) { return ValorEnumToStr(t, kCodigoMPDescricao); }
// Found by position, unlike the card's code, which is found by pair: a brand added to the enum
// needs its description at the same position in the table.
QString BandeiraCartaoToDescricao(TvovBandeiraCartao t)
{
    return PorOrdinal(t, kBandeiraCartaoDescricao, std::size(kBandeiraCartaoDescricao));
}

QString TpEventoToStr(TvovTpEvento t)
{
    // Built once, at the first call, and kept, so writing an event does not convert the whole
    // table each time.
    static const QStringList codigos = [] {
        QStringList l;
        for (const char* c : kTpEventoCodigo)
            l << QString::fromLatin1(c);
        return l;
    }();
    return IndiceEnumToStr(t, codigos);
}

QString TpEventoToNome(TvovTpEvento t) { return ValorEnumToStr(t, kTpEventoNome); }

// Adds the event-code parser of one document kind. The first registration of a name wins and later
// ones are ignored, so repeating it does no harm, but a parser cannot be replaced this way.
void RegistrarStrToTpEventoDFe(TStrToTpEvento parser, const QString& nomeDFe)
{
    // Names are kept in upper case and looked up the same way, so "NFe" and "nfe" are one kind.
    const QString nome = nomeDFe.toUpper();
    auto& registro = Registro();
    for (const auto& entrada : registro) {
        if (entrada.NomeDFe == nome)
            return;
    }
    registro.append(TStrToTpEventoDFe{parser, nome});
}

// Reads an event code by the rules of one document kind. The kind is needed because a code alone
// can be ambiguous: "110112" stands for two members in kTpEventoCodigo, at positions 7 and 53, and
// "110115" at 35 and 57.
TvovTpEvento StrToTpEventoPorDFe(bool& ok, const QString& codigo, const QString& nomeDFe)
{
    const QString nome = nomeDFe.toUpper();
    // Set before the search because no parser may run: for an unregistered kind the caller gets
    // false and teNaoMapeado.
    ok = false;
    TvovTpEvento resultado = teNaoMapeado;
    // The loop has no early exit, yet at most one parser runs, since registration keeps each name
    // once. An entry with a null parser is passed over.
    for (const auto& entrada : Registro()) {
        if (entrada.NomeDFe == nome && entrada.StrToTpEventoMethod)
            resultado = entrada.StrToTpEventoMethod(ok, codigo);
    }
    return resultado;
}

// Returns a copy, so a caller can walk or change it without touching the registry, and will not
// see later registrations in it.
QList<TStrToTpEventoDFe> RegistroStrToTpEventoDFe() { return Registro(); }

TSituacaoDFe StrToSituacaoDFe(bool& ok, const QString& s) { return StrToValorEnum(ok, s, kSituacaoDFe); }
TpcteModal StrToModalCTe(bool& ok, const QString& s) { return StrToValorEnum(ok, s, kModalCTe); }

// Finds the schema from a schema file's name or from the bare name. "resNFe_v1.01.xsd" is cut at
// the first underscore to "resNFe", gets the prefix and is searched as "schresNFe"; "schresNFe" is
// searched as it is.
TSchemaDFe StrToSchemaDFe(const QString& s)
{
    // Only an underscore ends the name. Without one the whole text is kept, so "resNFe.xsd"
    // becomes "schresNFe.xsd", which no entry matches.
    const qsizetype sublinhado = s.indexOf(QLatin1Char('_'));
    QString nome = sublinhado >= 0 ? s.left(sublinhado) : s;
    // The prefix test minds letter case, so a name starting with "SCH" gets a second prefix and is
    // not found.
    if (!nome.startsWith(QLatin1String("sch")))
        nome.prepend(QLatin1String("sch"));
    bool ok = false;
    const TSchemaDFe schema = StrToValorEnum(ok, nome, kSchemaDFeNome);
    // There is no ok flag in this reader, so callers must expect the exception. The message shows
    // the name after cutting and prefixing, not the text received; an empty input is reported as
    // "sch".
    if (!ok)
        throw plat::Erro(QStringLiteral("\"%1\" não é um valor TSchemaDFe válido.").arg(nome));
    return schema;
}
