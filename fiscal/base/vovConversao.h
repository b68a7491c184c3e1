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
template <typename E, std::size_t N>
E StrToValorEnum(bool& ok, const QString& texto, const TvovParCodigo<E> (&pares)[N])
{
    ok = false;
    E resultado = pares[0].membro;
    for (const auto& par : pares) {
        if (QString::compare(texto, QString::fromUtf8(par.texto), Qt::CaseInsensitive) == 0) {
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
