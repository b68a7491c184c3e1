#pragma once
// The closed code lists of the fiscal layouts as enumerations, and the conversions every code
// crosses to and from XML, INI or printed text. Member order is stored by the system (settings keep
// ordinals): members are only ever appended.
#include <QList>
#include <algorithm>
#include <cstddef>
#include <QString>
#include <QStringList>

// One list of (code text, member) pairs, read in both directions. A text or a member may stand in
// several pairs: in both directions the last matching pair wins.
template <typename E>
struct TvovParCodigo {
    const char* texto;
    E membro;
};

// The member of the last pair whose text equals `texto` ignoring letter case (no trimming); ok tells
// whether any pair matched. Unmatched, the member of the first pair, which is not always the
// enumeration's first member.
// Whether a pair's text equals `texto` ignoring letter case. A text of ASCII alone (nearly every
// code) is compared where it lies, with no string made of it: a document's reading converts many
// codes, each against a list of them.
bool TextoDoParIgual(const QString& texto, const char* par);

template <typename E, std::size_t N>
E StrToValorEnum(bool& ok, const QString& texto, const TvovParCodigo<E> (&pares)[N])
{
    ok = false;
    E resultado = pares[0].membro;
    for (const auto& par : pares) {
        if (TextoDoParIgual(texto, par.texto)) {
            resultado = par.membro;
            ok = true;
        }
    }
    return resultado;
}

// The text of the last pair holding the member; empty for a member in no pair.
template <typename E, std::size_t N>
QString ValorEnumToStr(E membro, const TvovParCodigo<E> (&pares)[N])
{
    QString resultado;
    for (const auto& par : pares) {
        if (par.membro == membro)
            resultado = QString::fromUtf8(par.texto);
    }
    return resultado;
}

// The same two walks over separate lists of texts and members of one length (lists built at run
// time). A longer list is read only as far as the shorter one goes.
template <typename E>
E StrToValorEnum(bool& ok, const QString& texto, const QStringList& textos, const QList<E>& membros)
{
    ok = false;
    const qsizetype n = std::min(textos.size(), membros.size());
    if (n == 0)
        return E{};
    E resultado = membros.first();
    for (qsizetype i = 0; i < n; ++i) {
        if (QString::compare(texto, textos.at(i), Qt::CaseInsensitive) == 0) {
            resultado = membros.at(i);
            ok = true;
        }
    }
    return resultado;
}

template <typename E>
QString ValorEnumToStr(E membro, const QStringList& textos, const QList<E>& membros)
{
    QString resultado;
    const qsizetype n = std::min(textos.size(), membros.size());
    for (qsizetype i = 0; i < n; ++i) {
        if (membros.at(i) == membro)
            resultado = textos.at(i);
    }
    return resultado;
}

// The text at the member's ordinal in a list holding one text per member; empty past its end.
template <typename E>
QString IndiceEnumToStr(E membro, const QStringList& textos)
{
    const int i = static_cast<int>(membro);
    return (i >= 0 && i < textos.size()) ? textos.at(i) : QString();
}

// The IBGE state table (27 states). The abbreviation is compared exactly: "sp" is no state.
int SiglaUFToCodigoIBGE(const QString& sigla);   // -1 when none
QString CodigoIBGEToSiglaUF(int codigo);         // empty when none

// Field kinds of the XML writer (the reader also knows tcDatHorCFe).
enum TvovTipoCampo {
    tcStr, tcInt, tcDat, tcDatHor, tcEsp, tcDe2, tcDe3, tcDe4, tcDe10, tcHor, tcDe6, tcDatCFe, tcHorCFe,
    tcDatVcto, tcDatHorCFe, tcBoolStr, tcStrOrig, tcNumStr
};
enum TvovFormatoGravacao { fgXML, fgTXT };

// When the NF-e writer writes the Signature element, and when it forces the rejection-938 tags.
enum TvovTagAssinatura { taSempre, taNunca, taSomenteSeAssinada, taSomenteParaNaoAssinada };
enum TForcarGeracaoTag { fgtNunca, fgtSomenteProducao, fgtSomenteHomologacao, fgtSempre };

// Printout options, without conversions.
enum TDetFormato { tdetInteger, tdetMascara };
enum TvovPercentualTributos { ptValorProdutos, ptValorNF, ptPersonalizado };
enum TPosRecibo { prCabecalho, prRodape, prEsquerda };
enum TPosReciboLayout { prlPadrao, prlBarra };
enum TvovImprimeDescAcrescItem { idaiSempre, idaiNunca, idaiComValor };
enum TImprimirUnidQtdeValor { iuComercial, iuTributavel, iuComercialETributavel };

// Document-level lists. Each from-text routine gives, for a text that matches no pair, the member
// named beside it, with ok false.
enum TvovTipoAmbiente { taProducao, taHomologacao };  // tpAmb; unmatched: taProducao
QString TipoAmbienteToStr(TvovTipoAmbiente t);
TvovTipoAmbiente StrToTipoAmbiente(bool& ok, const QString& s);

enum TvovTipoEmissao { teNormal, teContingencia, teSCAN, teDPEC, teFSDA, teSVCAN, teSVCRS, teSVCSP, teOffLine };
QString TipoEmissaoToStr(TvovTipoEmissao t);
TvovTipoEmissao StrToTipoEmissao(bool& ok, const QString& s);

enum TvovTipoImpressao { tiSemGeracao, tiRetrato, tiPaisagem, tiSimplificado, tiNFCe, tiMsgEletronica };
QString TipoImpressaoToStr(TvovTipoImpressao t);
TvovTipoImpressao StrToTipoImpressao(bool& ok, const QString& s);

enum TvovProcessoEmissao {
    peAplicativoContribuinte, peAvulsaFisco, peAvulsaContribuinte, peContribuinteAplicativoFisco
};
QString ProcessoEmissaoToStr(TvovProcessoEmissao t);
TvovProcessoEmissao StrToProcessoEmissao(bool& ok, const QString& s);

enum TvovTipoNFe { tnEntrada, tnSaida };
QString TipoNFeToStr(TvovTipoNFe t);
TvovTipoNFe StrToTipoNFe(bool& ok, const QString& s);

// ipNenhum's code is the empty text, which reads back with ok true.
enum TvovIndicadorPagamento { ipVista, ipPrazo, ipOutras, ipNenhum };
QString IndicadorPagamentoToStr(TvovIndicadorPagamento t);
TvovIndicadorPagamento StrToIndicadorPagamento(bool& ok, const QString& s);

enum TvovDestinoOperacao { doInterna, doInterestadual, doExterior };
QString DestinoOperacaoToStr(TvovDestinoOperacao t);
TvovDestinoOperacao StrToDestinoOperacao(bool& ok, const QString& s);

enum TvovConsumidorFinal { cfNao, cfConsumidorFinal };
QString ConsumidorFinalToStr(TvovConsumidorFinal t);
TvovConsumidorFinal StrToConsumidorFinal(bool& ok, const QString& s);

enum TvovPresencaComprador {
    pcNao, pcPresencial, pcInternet, pcTeleatendimento, pcEntregaDomicilio, pcPresencialForaEstabelecimento, pcOutros
};
QString PresencaCompradorToStr(TvovPresencaComprador t);
TvovPresencaComprador StrToPresencaComprador(bool& ok, const QString& s);

// The empty text reads as crtRegimeNormal too (ok true), which writes "3".
enum TvovCRT { crtSimplesNacional, crtSimplesExcessoReceita, crtRegimeNormal };
QString CRTToStr(TvovCRT t);
TvovCRT StrToCRT(bool& ok, const QString& s);

enum TvovindIEDest { inContribuinte, inIsento, inNaoContribuinte };
QString indIEDestToStr(TvovindIEDest t);
TvovindIEDest StrToindIEDest(bool& ok, const QString& s);

// Listed "0" first, so an unmatched text gives itNaoSomaTotalNFe.
enum TvovIndicadorTotal { itSomaTotalNFe, itNaoSomaTotalNFe };
QString IndicadorTotalToStr(TvovIndicadorTotal t);
TvovIndicadorTotal StrToIndicadorTotal(bool& ok, const QString& s);

enum TvovTipoViaTransp {
    tvMaritima, tvFluvial, tvLacustre, tvAerea, tvPostal, tvFerroviaria, tvRodoviaria, tvConduto, tvMeiosProprios,
    tvEntradaSaidaFicta, tvCourier, tvHandcarry
};
QString TipoViaTranspToStr(TvovTipoViaTransp t);
TvovTipoViaTransp StrToTipoViaTransp(bool& ok, const QString& s);

enum TvovTipoIntermedio { tiContaPropria, tiContaOrdem, tiEncomenda };
QString TipoIntermedioToStr(TvovTipoIntermedio t);
TvovTipoIntermedio StrToTipoIntermedio(bool& ok, const QString& s);

// The model of a referenced ECF receipt; ECFModRefVazio's code is the empty text.
enum TvovECFModRef { ECFModRefVazio, ECFModRef2B, ECFModRef2C, ECFModRef2D };
QString ECFModRefToStr(TvovECFModRef t);
TvovECFModRef StrToECFModRef(bool& ok, const QString& s);

// Item taxes. Each from-text routine gives, for a text that matches no pair, the member named beside
// it, with ok false.
enum TvovOrigemMercadoria {  // orig; unmatched: oeNacional
    oeNacional, oeEstrangeiraImportacaoDireta, oeEstrangeiraAdquiridaBrasil, oeNacionalConteudoImportacaoSuperior40,
    oeNacionalProcessosBasicos, oeNacionalConteudoImportacaoInferiorIgual40, oeEstrangeiraImportacaoDiretaSemSimilar,
    oeEstrangeiraAdquiridaBrasilSemSimilar, oeNacionalConteudoImportacaoSuperior70
};
QString OrigemMercadoriaToStr(TvovOrigemMercadoria t);
TvovOrigemMercadoria StrToOrigemMercadoria(bool& ok, const QString& s);

// dbiNenhum's code is the empty text.
enum TvovDeterminacaoBaseIcms { dbiMargemValorAgregado, dbiPauta, dbiPrecoTabelado, dbiValorOperacao, dbiNenhum };
QString DeterminacaoBaseIcmsToStr(TvovDeterminacaoBaseIcms t);
TvovDeterminacaoBaseIcms StrToDeterminacaoBaseIcms(bool& ok, const QString& s);

enum TvovDeterminacaoBaseIcmsST {  // unmatched: dbisPrecoTabelado
    dbisPrecoTabelado, dbisListaNegativa, dbisListaPositiva, dbisListaNeutra, dbisMargemValorAgregado, dbisPauta,
    dbisValordaOperacao
};
QString DeterminacaoBaseIcmsSTToStr(TvovDeterminacaoBaseIcmsST t);
TvovDeterminacaoBaseIcmsST StrToDeterminacaoBaseIcmsST(bool& ok, const QString& s);

enum TvovMotivoDesoneracaoICMS {  // unmatched: mdiTaxi
    mdiTaxi, mdiDeficienteFisico, mdiProdutorAgropecuario, mdiFrotistaLocadora, mdiDiplomaticoConsular,
    mdiAmazoniaLivreComercio, mdiSuframa, mdiVendaOrgaosPublicos, mdiOutros, mdiDeficienteCondutor,
    mdiDeficienteNaoCondutor, mdiOrgaoFomento, mdiOlimpiadaRio2016, mdiSolicitadoFisco
};
QString MotivoDesoneracaoICMSToStr(TvovMotivoDesoneracaoICMS t);
TvovMotivoDesoneracaoICMS StrToMotivoDesoneracaoICMS(bool& ok, const QString& s);

// The ICMS situation. The plain two-digit codes read as the plain members; the partition, repass and
// other-state members write a plain code but are read only from their composite texts ("10part",
// "90part", "41rep", "60rep", "91"). No text reads as cstVazio; unmatched: cst00.
enum TvovCSTIcms {
    cst00, cst10, cst20, cst30, cst40, cst41, cst45, cst50, cst51, cst60, cst70, cst80, cst81, cst90,
    cstPart10, cstPart90, cstRep41, cstVazio, cstICMSOutraUF, cstICMSSN, cstRep60
};
QString CSTIcmsToStr(TvovCSTIcms t);
TvovCSTIcms StrToCSTIcms(bool& ok, const QString& s);
// The layout position of the member's ICMS group ("02" for cst00: the writer's field id is "N02").
QString CSTIcmsToIDLayout(TvovCSTIcms t);

// Simples Nacional operation codes. csosnVazio writes "0" but reads from the empty text only;
// unmatched: csosnVazio.
enum TvovCSOSNIcms {
    csosnVazio, csosn101, csosn102, csosn103, csosn201, csosn202, csosn203, csosn300, csosn400, csosn500, csosn900
};
QString CSOSNIcmsToStr(TvovCSOSNIcms t);
TvovCSOSNIcms StrToCSOSNIcms(bool& ok, const QString& s);
// The suffix of the group's tag after "ICMSSN" (several codes share one group) and its position.
QString CSOSNIcmsToSufixoTag(TvovCSOSNIcms t);
QString CSOSNIcmsToIDLayout(TvovCSOSNIcms t);

enum TvovCstIpi {  // unmatched: ipi00
    ipi00, ipi49, ipi50, ipi99, ipi01, ipi02, ipi03, ipi04, ipi05, ipi51, ipi52, ipi53, ipi54, ipi55
};
QString CstIpiToStr(TvovCstIpi t);
TvovCstIpi StrToCstIpi(bool& ok, const QString& s);

// PIS and COFINS share the 33 codes; each member writes the two digits of its name. Unmatched: the first.
enum TvovCstPis {
    pis01, pis02, pis03, pis04, pis05, pis06, pis07, pis08, pis09, pis49, pis50, pis51, pis52, pis53, pis54,
    pis55, pis56, pis60, pis61, pis62, pis63, pis64, pis65, pis66, pis67, pis70, pis71, pis72, pis73, pis74,
    pis75, pis98, pis99
};
QString CstPisToStr(TvovCstPis t);
TvovCstPis StrToCstPis(bool& ok, const QString& s);

enum TvovCstCofins {
    cof01, cof02, cof03, cof04, cof05, cof06, cof07, cof08, cof09, cof49, cof50, cof51, cof52, cof53, cof54,
    cof55, cof56, cof60, cof61, cof62, cof63, cof64, cof65, cof66, cof67, cof70, cof71, cof72, cof73, cof74,
    cof75, cof98, cof99
};
QString CstCofinsToStr(TvovCstCofins t);
TvovCstCofins StrToCstCofins(bool& ok, const QString& s);

// ISSQNcSitTribVazio's code is the empty text, which is also the fallback.
enum TvovISSQNcSitTrib {
    ISSQNcSitTribVazio, ISSQNcSitTribNORMAL, ISSQNcSitTribRETIDA, ISSQNcSitTribSUBSTITUTA, ISSQNcSitTribISENTA
};
QString ISSQNcSitTribToStr(TvovISSQNcSitTrib t);
TvovISSQNcSitTrib StrToISSQNcSitTrib(bool& ok, const QString& s);

enum TvovindISS {  // unmatched: iiExigivel
    iiExigivel, iiNaoIncidencia, iiIsencao, iiExportacao, iiImunidade, iiExigSuspDecisaoJudicial,
    iiExigSuspProcessoAdm
};
QString indISSToStr(TvovindISS t);
TvovindISS StrToindISS(bool& ok, const QString& s);

// indIncentivo of the NF-e, indIncFisc of the CF-e; unmatched: iiSim.
enum TvovindIncentivo { iiSim, iiNao };
QString indIncentivoToStr(TvovindIncentivo t);
TvovindIncentivo StrToindIncentivo(bool& ok, const QString& s);

enum TvovindISSRet { iirSim, iirNao };

enum TvovIndicadorProcesso { ipSEFAZ, ipJusticaFederal, ipJusticaEstadual, ipSecexRFB, ipOutros };  // unmatched: ipSEFAZ
QString IndicadorProcessoToStr(TvovIndicadorProcesso t);
TvovIndicadorProcesso StrToIndicadorProcesso(bool& ok, const QString& s);
QString IndicadorProcessoToDescricao(TvovIndicadorProcesso t);

// Payments.
enum TvovFormaPagamento {  // tPag; unmatched: fpDinheiro
    fpDinheiro, fpCheque, fpCartaoCredito, fpCartaoDebito, fpCreditoLoja, fpValeAlimentacao, fpValeRefeicao,
    fpValePresente, fpValeCombustivel, fpDuplicataMercantil, fpBoletoBancario, fpSemPagamento, fpOutro
};
QString FormaPagamentoToStr(TvovFormaPagamento t);
TvovFormaPagamento StrToFormaPagamento(bool& ok, const QString& s);
QString FormaPagamentoToDescricao(TvovFormaPagamento t);

enum TvovBandeiraCartao {  // tBand; unmatched: bcVisa
    bcVisa, bcMasterCard, bcAmericanExpress, bcSorocred, bcDinersClub, bcElo, bcHipercard, bcAura, bcCabal, bcOutros
};
QString BandeiraCartaoToStr(TvovBandeiraCartao t);
TvovBandeiraCartao StrToBandeiraCartao(bool& ok, const QString& s);
QString BandeiraCartaoToDescricao(TvovBandeiraCartao t);

// tiNaoInformado's code is the empty text.
enum TtpIntegra { tiNaoInformado, tiPagIntegrado, tiPagNaoIntegrado };
QString tpIntegraToStr(TtpIntegra t);
TtpIntegra StrTotpIntegra(bool& ok, const QString& s);

// The CF-e's own lists.
enum TvovCodigoMP {  // cMP; unmatched: mpDinheiro
    mpDinheiro, mpCheque, mpCartaodeCredito, mpCartaodeDebito, mpCreditoLoja, mpValeAlimentacao, mpValeRefeicao,
    mpValePresente, mpValeCombustivel, mpOutros
};
QString CodigoMPToStr(TvovCodigoMP t);
TvovCodigoMP StrToCodigoMP(bool& ok, const QString& s);
QString CodigoMPToDescricao(TvovCodigoMP t);

// "0" and "3" both read as the normal regime, which writes "3"; unmatched: RTRegimeNormal.
enum TvovRegTrib { RTSimplesNacional, RTRegimeNormal };
QString RegTribToStr(TvovRegTrib t);
TvovRegTrib StrToRegTrib(bool& ok, const QString& s);

// RTISSNenhum ("0") is listed first, so it is the fallback although it is the last member.
enum TvovRegTribISSQN {
    RTISSMicroempresaMunicipal, RTISSEstimativa, RTISSSociedadeProfissionais, RTISSCooperativa, RTISSMEI,
    RTISSMEEPP, RTISSNenhum
};
QString RegTribISSQNToStr(TvovRegTribISSQN t);
TvovRegTribISSQN StrToRegTribISSQN(bool& ok, const QString& s);

enum TvovindRatISSQN { irSim, irNao };  // unmatched: irSim
QString indRatISSQNToStr(TvovindRatISSQN t);
TvovindRatISSQN StrToindRatISSQN(bool& ok, const QString& s);

enum TvovindRegra { irArredondamento, irTruncamento };  // unmatched: irArredondamento
QString indRegraToStr(TvovindRegra t);
TvovindRegra StrToindRegra(bool& ok, const QString& s);

// Event types of every document family. One six-digit code can mean different events in different
// families (teEncerramento and teCancSubst both write "110112"), so codes are read back by the
// parser of the document's family, from the registry below.
enum TvovTpEvento {
    teNaoMapeado, teCCe, teCancelamento, teManifDestConfirmacao, teManifDestCiencia, teManifDestDesconhecimento,
    teManifDestOperNaoRealizada, teEncerramento, teEPEC, teInclusaoCondutor, teMultiModal, teRegistroPassagem,
    teRegistroPassagemBRId, teEPECNFe, teRegistroCTe, teRegistroPassagemNFeCancelado, teRegistroPassagemNFeRFID,
    teCTeCancelado, teMDFeCancelado, teVistoriaSuframa, tePedProrrog1, tePedProrrog2, teCanPedProrrog1,
    teCanPedProrrog2, teEventoFiscoPP1, teEventoFiscoPP2, teEventoFiscoCPP1, teEventoFiscoCPP2,
    teRegistroPassagemNFe, teConfInternalizacao, teCTeAutorizado, teMDFeAutorizado, tePrestDesacordo, teGTV,
    teMDFeAutorizado2, teNaoEmbarque, teMDFeCancelado2, teMDFeAutorizadoComCTe, teRegPasNfeProMDFe,
    teRegPasNfeProMDFeCte, teRegPasAutMDFeComCte, teCancelamentoMDFeAutComCTe, teAverbacaoExportacao,
    teAutCteComplementar, teCancCteComplementar, teCTeSubstituicao, teCTeAnulacao, teLiberacaoEPEC,
    teLiberacaoPrazoCanc, teAutorizadoRedespacho, teautorizadoRedespIntermed, teAutorizadoSubcontratacao,
    teautorizadoServMultimodal, teCancSubst, teAlteracaoPoltrona, teComprEntrega, teCancComprEntrega, teInclusaoDFe
};
// The six-digit code; every member has one.
QString TpEventoToStr(TvovTpEvento t);
// The short name used for folder names; empty for the last three members.
QString TpEventoToNome(TvovTpEvento t);

// A family's parser of event-type codes, and its registry entry (the name stored upper-cased).
using TStrToTpEvento = TvovTpEvento (*)(bool& ok, const QString& codigo);
struct TStrToTpEventoDFe {
    TStrToTpEvento StrToTpEventoMethod = nullptr;
    QString NomeDFe;
};
// Filled while the program's libraries start (before any document is read) and only read afterwards,
// so no lock. A family already registered, in any letter case, keeps its first parser.
void RegistrarStrToTpEventoDFe(TStrToTpEvento parser, const QString& nomeDFe);
// The code read by the named family's parser; teNaoMapeado with ok false for a family never registered.
TvovTpEvento StrToTpEventoPorDFe(bool& ok, const QString& codigo, const QString& nomeDFe);
// The registry as it stands.
QList<TStrToTpEventoDFe> RegistroStrToTpEventoDFe();

// Service messages.
enum TvovTipoAutor { taEmpresaEmitente, taEmpresaDestinataria, taEmpresa, taFisco, taRFB, taOutros };  // unmatched: taEmpresaEmitente
QString TipoAutorToStr(TvovTipoAutor t);
TvovTipoAutor StrToTipoAutor(bool& ok, const QString& s);

enum TvovIndOperacao { ioConsultaCSC, ioNovoCSC, ioRevogaCSC };  // unmatched: ioConsultaCSC
QString IndOperacaoToStr(TvovIndOperacao t);
TvovIndOperacao StrToIndOperacao(bool& ok, const QString& s);

// Read only, from the distribution service's documents.
enum TSituacaoDFe { snAutorizado, snDenegado, snCancelado, snEncerrado };  // unmatched: snAutorizado
TSituacaoDFe StrToSituacaoDFe(bool& ok, const QString& s);

enum TpcteModal { mdRodoviario, mdAereo, mdAquaviario, mdFerroviario, mdDutoviario, mdMultimodal };  // unmatched: mdRodoviario
TpcteModal StrToModalCTe(bool& ok, const QString& s);

enum TSchemaDFe {
    schresNFe, schresEvento, schprocNFe, schprocEventoNFe, schresCTe, schprocCTe, schprocCTeOS, schprocEventoCTe,
    schresMDFe, schprocMDFe, schprocEventoMDFe, schresBPe, schprocBPe, schprocEventoBPe,
    // A distributed document that could not be read (unknown schema, bad Base64, damaged or oversized
    // block); no name reads as it.
    schNaoLido
};
// A distributed document's schema attribute ("resNFe_v1.01") by member name, "sch" put in front when
// the name does not begin with it. Throws plat::Erro, not the fiscal exception, for a name that is no
// member.
TSchemaDFe StrToSchemaDFe(const QString& s);
