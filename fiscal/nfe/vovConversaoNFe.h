#pragma once
// The NF-e family's code lists: the services and their schemas, the document model, the layout and
// QR-code versions, the purpose of issue, the component's activity, the product-specific and freight
// lists with the texts the DANFE prints, and the family's reading of event-type codes. Members are
// only ever appended (settings keep ordinals).
#include <vovConversao.h>

#include <QString>

// The services, by the name the service table and the parameter files know them by.
enum TLayOut {
    LayNfeRecepcao, LayNfeRetRecepcao, LayNfeCancelamento, LayNfeInutilizacao, LayNfeConsulta, LayNfeStatusServico,
    LayNfeCadastro, LayNFeCCe, LayNFeEvento, LayNFeEventoAN, LayNFeConsNFeDest, LayNFeDownloadNFe, LayNfeAutorizacao,
    LayNfeRetAutorizacao, LayAdministrarCSCNFCe, LayDistDFeInt, LayNFCeEPEC
};
QString LayOutToServico(TLayOut t);
// The three event layouts share "RecepcaoEvento", which reads as the last of them (LayNFeEventoAN);
// unmatched: LayNfeRecepcao.
TLayOut ServicoToLayOut(bool& ok, const QString& s);

enum TSchemaNFe {
    schErro, schNfe, schcancNFe, schInutNFe, schEnvCCe, schEnvEventoCancNFe, schEnvConfRecebto, schEnvEPEC,
    schconsReciNFe, schconsSitNFe, schconsStatServ, schconsCad, schenvEvento, schconsNFeDest, schdownloadNFe,
    schretEnviNFe, schadmCscNFCe, schdistDFeInt, scheventoEPEC, schCancSubst, schPedProrrog1, schPedProrrog2,
    schCanPedProrrog1, schCanPedProrrog2, schManifDestConfirmacao, schManifDestCiencia, schManifDestDesconhecimento,
    schManifDestOperNaoRealizada
};
// schErro for a value outside TLayOut.
TSchemaNFe LayOutToSchema(TLayOut t);
// The base name of the schema file: the member name without "sch".
QString SchemaNFeToStr(TSchemaNFe t);
// "e" and the event code for the twelve event-detail schemas; empty for the others.
QString SchemaEventoToStr(TSchemaNFe t);
// The schema base name of a service given by name; empty for an unknown service.
QString ServicoToSchema(const QString& servico);

enum TvovModeloDF { moNFe, moNFCe };  // mod; unmatched: moNFe
QString ModeloDFToStr(TvovModeloDF t);
TvovModeloDF StrToModeloDF(bool& ok, const QString& s);
// "NFCe" for moNFCe, "NFe" for any other value.
QString ModeloDFToPrefixo(TvovModeloDF t);

enum TvovVersaoDF { ve200, ve300, ve310, ve400 };
QString VersaoDFToStr(TvovVersaoDF t);
double VersaoDFToDbl(TvovVersaoDF t);  // 0 outside the enumeration
// Every number maps to a version (ok is always true). A version read from the text "3.10" is ve310.
TvovVersaoDF DblToVersaoDF(bool& ok, double versao);

enum TvovVersaoQrCode { veqr000, veqr100, veqr200 };
QString VersaoQrCodeToStr(TvovVersaoQrCode t);
double VersaoQrCodeToDbl(TvovVersaoQrCode t);  // 0 outside the enumeration

enum TvovFinalidadeNFe { fnNormal, fnComplementar, fnAjuste, fnDevolucao };  // finNFe; unmatched: fnNormal
QString FinalidadeNFeToStr(TvovFinalidadeNFe t);
TvovFinalidadeNFe StrToFinalidadeNFe(bool& ok, const QString& s);

// What the NF-e component and its services are busy with.
enum TStatusVOZaNFe {
    stIdle, stNFeStatusServico, stNFeRecepcao, stNFeRetRecepcao, stNFeConsulta, stNFeCancelamento, stNFeInutilizacao,
    stNFeRecibo, stNFeCadastro, stNFeEmail, stNFeCCe, stNFeEvento, stConsNFeDest, stDownloadNFe, stAdmCSCNFCe,
    stDistDFeInt, stEnvioWebService
};

// The NF-e family's reading of event codes (a TStrToTpEvento), registered under "NFe" when the
// program starts. "110112" is teCancSubst here; unmatched: teNaoMapeado.
TvovTpEvento StrToTpEventoNFe(bool& ok, const QString& codigo);

// Vehicles, weapons, the production scale and the freight mode.
enum TvovTipoOperacao { toVendaConcessionaria, toFaturamentoDireto, toVendaDireta, toOutros };  // unmatched: toVendaConcessionaria
QString TipoOperacaoToStr(TvovTipoOperacao t);
TvovTipoOperacao StrToTipoOperacao(bool& ok, const QString& s);

enum TvovCondicaoVeiculo { cvAcabado, cvInacabado, cvSemiAcabado };  // unmatched: cvAcabado
QString CondicaoVeiculoToStr(TvovCondicaoVeiculo t);
TvovCondicaoVeiculo StrToCondicaoVeiculo(bool& ok, const QString& s);

enum TvovTipoArma { taUsoPermitido, taUsoRestrito };  // unmatched: taUsoPermitido
QString TipoArmaToStr(TvovTipoArma t);
TvovTipoArma StrToTipoArma(bool& ok, const QString& s);

// ieNenhum's code is the empty text; unmatched: ieRelevante.
enum TvovIndEscala { ieRelevante, ieNaoRelevante, ieNenhum };
QString IndEscalaToStr(TvovIndEscala t);
TvovIndEscala StrToIndEscala(bool& ok, const QString& s);

enum TvovModalidadeFrete {  // unmatched: mfContaEmitente
    mfContaEmitente, mfContaDestinatario, mfContaTerceiros, mfProprioRemetente, mfProprioDestinatario, mfSemFrete
};
QString ModalidadeFreteToStr(TvovModalidadeFrete t);
TvovModalidadeFrete StrToModalidadeFrete(bool& ok, const QString& s);

// The DANFE's texts. The integer and numeric-text fields give, for a value outside their table, the
// value (or the text as received) followed directly by the "not defined" word.
QString TipoOperacaoVeiculoToDescricao(TvovTipoOperacao t);
QString CondicaoVeiculoToDescricao(TvovCondicaoVeiculo t);
QString TipoArmaToDescricao(TvovTipoArma t);
// Layout 4.00 names the first two modes after the sender and the recipient.
QString ModalidadeFreteToDescricao(TvovModalidadeFrete t, TvovVersaoDF versao);
QString RestricaoVeiculoToDescricao(int restricao);
QString EspecieVeiculoToDescricao(int especie);
QString TipoVeiculoToDescricao(int tipo);
// The text's integer value chooses ("01" and "1" alike; 0 when it is no number).
QString CorVeiculoToDescricao(const QString& cor);
QString CombustivelVeiculoToDescricao(const QString& combustivel);
// "R" or "N" exactly.
QString VINVeiculoToDescricao(const QString& vin);
