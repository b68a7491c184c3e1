/*
 * Converts between the NF-e enumerations and the codes, names and printed descriptions that stand
 * for them. Code tables pair a text with a value and are searched in both directions by the shared
 * helpers StrToValorEnum and ValorEnumToStr. Description tables are reached either by enum
 * position, through PorOrdinal, or by numeric code, through TextoDoValor. Service names lead to
 * layouts, layouts to schemas and schemas to names, which ServicoToSchema chains together. During
 * start-up the file also registers its event-code parser for the NF-e family.
 */
#include "vovConversaoNFe.h"

#include <iterator>

namespace {

// RecepcaoEvento stands for three layouts, so going to the name and back cannot tell them apart.
// When adding a layout, extend this table and kSchemaDoLayOut together.
constexpr TvovParCodigo<TLayOut> kServicos[] = {
    {"NfeRecepcao", LayNfeRecepcao},           {"NfeRetRecepcao", LayNfeRetRecepcao},
    {"NfeCancelamento", LayNfeCancelamento},   {"NfeInutilizacao", LayNfeInutilizacao},
    {"NfeConsultaProtocolo", LayNfeConsulta},  {"NfeStatusServico", LayNfeStatusServico},
    {"NfeConsultaCadastro", LayNfeCadastro},   {"RecepcaoEvento", LayNFeCCe},
    {"RecepcaoEvento", LayNFeEvento},          {"RecepcaoEvento", LayNFeEventoAN},
    {"NfeConsultaDest", LayNFeConsNFeDest},    {"NfeDownloadNF", LayNFeDownloadNFe},
    {"NfeAutorizacao", LayNfeAutorizacao},     {"NfeRetAutorizacao", LayNfeRetAutorizacao},
    {"AdministrarCSCNFCe", LayAdministrarCSCNFCe}, {"NFeDistribuicaoDFe", LayDistDFeInt},
    {"EventoEPEC", LayNFCeEPEC},
};

// By ordinal of TLayOut.
constexpr TSchemaNFe kSchemaDoLayOut[] = {
    schNfe, schconsReciNFe, schcancNFe, schInutNFe, schconsSitNFe, schconsStatServ, schconsCad, schenvEvento,
    schenvEvento, schenvEvento, schconsNFeDest, schdownloadNFe, schNfe, schretEnviNFe, schadmCscNFCe,
    schdistDFeInt, scheventoEPEC,
};
// Checks the count, not the order: 17 entries need LayNFCeEPEC to be the last layout, with ordinal
// 16. Two swapped entries would still compile and give wrong schemas.
static_assert(std::size(kSchemaDoLayOut) == LayNFCeEPEC + 1);

// The member names, by ordinal of TSchemaNFe.
const char* const kNomesSchemaNFe[] = {
    "schErro", "schNfe", "schcancNFe", "schInutNFe", "schEnvCCe", "schEnvEventoCancNFe", "schEnvConfRecebto",
    "schEnvEPEC", "schconsReciNFe", "schconsSitNFe", "schconsStatServ", "schconsCad", "schenvEvento",
    "schconsNFeDest", "schdownloadNFe", "schretEnviNFe", "schadmCscNFCe", "schdistDFeInt", "scheventoEPEC",
    "schCancSubst", "schPedProrrog1", "schPedProrrog2", "schCanPedProrrog1", "schCanPedProrrog2",
    "schManifDestConfirmacao", "schManifDestCiencia", "schManifDestDesconhecimento", "schManifDestOperNaoRealizada",
};
// Also a check of the count alone, 28 names for ordinals 0 to 27. A new schema after the last one
// needs its name at the end and this bound moved.
static_assert(std::size(kNomesSchemaNFe) == schManifDestOperNaoRealizada + 1);

// The keys are the letter e and the event code, with the same twelve codes from 110110 to 210240
// that kTpEventoNFe lists. The remaining event types there have no schema of their own here.
constexpr TvovParCodigo<TSchemaNFe> kSchemaEvento[] = {
    {"e110110", schEnvCCe},          {"e110111", schcancNFe},         {"e110112", schCancSubst},
    {"e110140", schEnvEPEC},         {"e111500", schPedProrrog1},     {"e111501", schPedProrrog2},
    {"e111502", schCanPedProrrog1},  {"e111503", schCanPedProrrog2},  {"e210200", schManifDestConfirmacao},
    {"e210210", schManifDestCiencia}, {"e210220", schManifDestDesconhecimento},
    {"e210240", schManifDestOperNaoRealizada},
};

constexpr TvovParCodigo<TvovModeloDF> kModeloDF[] = {{"55", moNFe}, {"65", moNFCe}};
constexpr TvovParCodigo<TvovVersaoDF> kVersaoDF[] = {{"2.00", ve200}, {"3.00", ve300}, {"3.10", ve310}, {"4.00", ve400}};
constexpr TvovParCodigo<TvovVersaoQrCode> kVersaoQrCode[] = {{"0", veqr000}, {"1", veqr100}, {"2", veqr200}};
constexpr TvovParCodigo<TvovFinalidadeNFe> kFinalidadeNFe[] = {
    {"1", fnNormal}, {"2", fnComplementar}, {"3", fnAjuste}, {"4", fnDevolucao},
};

constexpr TvovParCodigo<TvovTpEvento> kTpEventoNFe[] = {
    {"-99999", teNaoMapeado},          {"110110", teCCe},
    {"110111", teCancelamento},        {"110112", teCancSubst},
    {"110140", teEPECNFe},             {"111500", tePedProrrog1},
    {"111501", tePedProrrog2},         {"111502", teCanPedProrrog1},
    {"111503", teCanPedProrrog2},      {"210200", teManifDestConfirmacao},
    {"210210", teManifDestCiencia},    {"210220", teManifDestDesconhecimento},
    {"210240", teManifDestOperNaoRealizada}, {"610600", teRegistroCTe},
    {"610614", teMDFeAutorizadoComCTe}, {"790700", teAverbacaoExportacao},
};

// The code is not the position: toOutros has code 0 but comes last, as it does in
// kTipoOperacaoDescricao. Mixing up the two kinds of table would shift every description.
constexpr TvovParCodigo<TvovTipoOperacao> kTipoOperacao[] = {
    {"1", toVendaConcessionaria}, {"2", toFaturamentoDireto}, {"3", toVendaDireta}, {"0", toOutros},
};
constexpr TvovParCodigo<TvovCondicaoVeiculo> kCondicaoVeiculo[] = {{"1", cvAcabado}, {"2", cvInacabado}, {"3", cvSemiAcabado}};
constexpr TvovParCodigo<TvovTipoArma> kTipoArma[] = {{"0", taUsoPermitido}, {"1", taUsoRestrito}};
constexpr TvovParCodigo<TvovIndEscala> kIndEscala[] = {{"S", ieRelevante}, {"N", ieNaoRelevante}, {"", ieNenhum}};
constexpr TvovParCodigo<TvovModalidadeFrete> kModalidadeFrete[] = {
    {"0", mfContaEmitente}, {"1", mfContaDestinatario}, {"2", mfContaTerceiros},
    {"3", mfProprioRemetente}, {"4", mfProprioDestinatario}, {"9", mfSemFrete},
};

// By ordinal.
const char* const kTipoOperacaoDescricao[] = {"1-VENDA CONCESSIONÁRIA", "2-FAT. DIRETO CONS. FINAL", "3-VENDA DIRETA", "0-OUTROS"};
const char* const kCondicaoVeiculoDescricao[] = {"1-ACABADO", "2-INACABADO", "3-SEMI-ACABADO"};
const char* const kTipoArmaDescricao[] = {"0-USO PERMITIDO", "1-USO RESTRITO"};
// Used for layouts other than 4.00. Entries follow the enum's order, not the code printed in them:
// "9 - SEM FRETE" sits at position 5.
const char* const kFreteAte310[] = {
    "0 - EMITENTE", "1 - DEST/REM", "2 - TERCEIROS", "3 - PROP/REMT", "4 - PROP/DEST", "9 - SEM FRETE",
};
// Differs from the older table in its first two texts alone, where the parties are named
// differently.
const char* const kFrete400[] = {
    "0 - REMETENTE", "1 - DESTINATARIO", "2 - TERCEIROS", "3 - PROP/REMT", "4 - PROP/DEST", "9 - SEM FRETE",
};

// For codes that arrive as plain numbers rather than as an enum. Pairs allow gaps, as in
// kRestricoes, which goes from 4 straight to 9.
struct TextoPorValor {
    int valor;
    const char* texto;
};

constexpr TextoPorValor kRestricoes[] = {
    {0, "0-NÃO HÁ"}, {1, "1-ALIENAÇÃO FIDUCIÁRIA"}, {2, "2-RESERVA DE DOMICÍLIO"}, {3, "3-RESERVA DE DOMÍNIO"},
    {4, "4-PENHOR DE VEÍCULOS"}, {9, "9-OUTRAS"},
};
constexpr TextoPorValor kEspecies[] = {
    {1, "01-PASSAGEIRO"}, {2, "02-CARGA"}, {3, "03-MISTO"}, {4, "04-CORRIDA"}, {5, "05-TRAÇÃO"}, {6, "06-ESPECIAL"},
    {7, "07-COLEÇÃO"},
};
constexpr TextoPorValor kTiposVeiculo[] = {
    {1, "01-BICICLETA"}, {2, "02-CICLOMOTOR"}, {3, "03-MOTONETA"}, {4, "04-MOTOCICLETA"}, {5, "05-TRICICLO"},
    {6, "06-AUTOMÓVEL"}, {7, "07-MICROONIBUS"}, {8, "08-ONIBUS"}, {9, "09-BONDE"}, {10, "10-REBOQUE"},
    {11, "11-SEMI-REBOQUE"}, {12, "12-CHARRETE"}, {13, "13-CAMIONETA"}, {14, "14-CAMINHÃO"}, {15, "15-CARROÇA"},
    {16, "16-CARRO DE MÃO"}, {17, "17-CAMINHÃO TRATOR"}, {18, "18-TRATOR DE RODAS"}, {19, "19-TRATOR DE ESTEIRAS"},
    {20, "20-TRATOR MISTO"}, {21, "21-QUADRICICLO"}, {22, "22-CHASSI/PLATAFORMA"}, {23, "23-CAMINHONETE"},
    {24, "24-SIDE-CAR"}, {25, "25-UTILITÁRIO"}, {26, "26-MOTOR-CASA"},
};
constexpr TextoPorValor kCores[] = {
    {1, "01-AMARELO"}, {2, "02-AZUL"}, {3, "03-BEGE"}, {4, "04-BRANCA"}, {5, "05-CINZA"}, {6, "06-DOURADA"},
    {7, "07-GRENÁ"}, {8, "08-LARANJA"}, {9, "09-MARROM"}, {10, "10-PRATA"}, {11, "11-PRETA"}, {12, "12-ROSA"},
    {13, "13-ROXA"}, {14, "14-VERDE"}, {15, "15-VERMELHA"}, {16, "16-FANTASIA"},
};
constexpr TextoPorValor kCombustiveis[] = {
    {1, "01-ÁLCOOL"}, {2, "02-GASOLINA"}, {3, "03-DIESEL"}, {4, "04-GASOGÊNIO"}, {5, "05-GÁS METANO"},
    {6, "06-ELETRICO/F INTERNA"}, {7, "07-ELETRICO/F EXTERNA"}, {8, "08-GASOLINA/GNC"}, {9, "09-ÁLCOOL/GNC"},
    {10, "10-DIESEL / GNC"}, {11, "11-VIDE CAMPO OBSERVAÇÃO"}, {12, "12-ÁLCOOL/GNV"}, {13, "13-GASOLINA/GNV"},
    {14, "14-DIESEL/GNV"}, {15, "15-GÁS NATURAL VEICULAR"}, {16, "16-ÁLCOOL/GASOLINA"}, {17, "17-GASOLINA/ÁLCOOL/GNV"},
    {18, "18-GASOLINA/ELÉTRICO"},
};

// The array length is deduced, so the bound follows the table by itself. A value outside it, such
// as an integer cast to the enum, gives a null string instead of a read past the end.
template <std::size_t N>
QString PorOrdinal(int i, const char* const (&textos)[N])
{
    return (i >= 0 && static_cast<std::size_t>(i) < N) ? QString::fromUtf8(textos[i]) : QString();
}

// The table's text, or the value as given followed directly by the "not defined" word.
template <std::size_t N>
QString TextoDoValor(int valor, const TextoPorValor (&tabela)[N], const QString& dado, const char* naoDefinido)
{
    // Codes are matched by value, so the order of a table does not matter as long as no code
    // appears twice; the first match would win.
    for (const auto& e : tabela) {
        if (e.valor == valor)
            return QString::fromUtf8(e.texto);
    }
    // The original text is used rather than valor, because InteiroDoTexto turns unreadable input
    // into 0 and the user should still see what was given. Restriction 7 gives "7NÃO DEFINIDO".
    return dado + QString::fromUtf8(naoDefinido);
}

// Surrounding blanks and leading zeros are accepted, so " 04 " gives 4. Empty, non-numeric or
// overflowing text gives 0, which is not a key in the colour or fuel table and so ends as "not
// defined".
int InteiroDoTexto(const QString& texto)
{
    bool ok = false;
    const int n = texto.trimmed().toInt(&ok);
    return ok ? n : 0;
}

// The NF-e family's parser is in the registry before main() runs, wherever these conversions are linked.
[[maybe_unused]] const bool kRegistrado = [] {
    // The registered function reads just kTpEventoNFe, which is constexpr and therefore ready
    // before dynamic initialization, so it works even if called while other globals are still
    // being set up.
    RegistrarStrToTpEventoDFe(StrToTpEventoNFe, QStringLiteral("NFe"));
    return true;
}();

}  // namespace

QString LayOutToServico(TLayOut t) { return ValorEnumToStr(t, kServicos); }
TLayOut ServicoToLayOut(bool& ok, const QString& s) { return StrToValorEnum(ok, s, kServicos); }

// The range test covers values cast from outside the enum; they give schErro.
TSchemaNFe LayOutToSchema(TLayOut t)
{
    const int i = static_cast<int>(t);
    return (i >= 0 && i < static_cast<int>(std::size(kSchemaDoLayOut))) ? kSchemaDoLayOut[i] : schErro;
}

// Cuts the "sch" prefix: schconsStatServ becomes "consStatServ" and schErro becomes "Erro". Names
// in the table must keep that three-letter prefix. An out-of-range value stays an empty string.
QString SchemaNFeToStr(TSchemaNFe t) { return PorOrdinal(t, kNomesSchemaNFe).mid(3); }
QString SchemaEventoToStr(TSchemaNFe t) { return ValorEnumToStr(t, kSchemaEvento); }

QString ServicoToSchema(const QString& servico)
{
    // The flag has to be tested because the lookup returns a layout even when the name is unknown.
    // "NfeStatusServico" goes through LayNfeStatusServico and schconsStatServ to "consStatServ";
    // an unknown name gives an empty string, not "Erro".
    bool ok = false;
    const TLayOut layout = ServicoToLayOut(ok, servico);
    return ok ? SchemaNFeToStr(LayOutToSchema(layout)) : QString();
}

QString ModeloDFToStr(TvovModeloDF t) { return ValorEnumToStr(t, kModeloDF); }
TvovModeloDF StrToModeloDF(bool& ok, const QString& s) { return StrToValorEnum(ok, s, kModeloDF); }
// Whatever is not moNFCe takes the NFe prefix, so a new model would need its own case.
QString ModeloDFToPrefixo(TvovModeloDF t) { return t == moNFCe ? QStringLiteral("NFCe") : QStringLiteral("NFe"); }

QString VersaoDFToStr(TvovVersaoDF t) { return ValorEnumToStr(t, kVersaoDF); }

double VersaoDFToDbl(TvovVersaoDF t)
{
    // No default branch, so a compiler can warn when a new version is not handled; the return
    // after the switch serves values outside the enum.
    switch (t) {
    case ve200: return 2.0;
    case ve300: return 3.0;
    case ve310: return 3.1;
    case ve400: return 4.0;
    }
    return 0;
}

TvovVersaoDF DblToVersaoDF(bool& ok, double versao)
{
    ok = true;
    // The 3.10 boundary in extended precision lies just below the double nearest to 3.1, so a
    // version read from "3.10" is not taken for 3.00.
    const long double v = versao;
    if (v < 3.0L)
        return ve200;
    // Where long double is no wider than double, 3.1L equals the double 3.1, and the strict
    // comparison still sends it on to ve310. Using <= would break that case.
    if (v < 3.1L)
        return ve300;
    if (v < 4.0L)
        return ve310;
    return ve400;
}

QString VersaoQrCodeToStr(TvovVersaoQrCode t) { return ValorEnumToStr(t, kVersaoQrCode); }

double VersaoQrCodeToDbl(TvovVersaoQrCode t)
{
    switch (t) {
    case veqr000: return 0;
    case veqr100: return 1;
    case veqr200: return 2;
    }
    // The fallback equals the result for veqr000, so a caller cannot tell an out-of-range value
    // from version 0.
    return 0;
}

QString FinalidadeNFeToStr(TvovFinalidadeNFe t) { return ValorEnumToStr(t, kFinalidadeNFe); }
TvovFinalidadeNFe StrToFinalidadeNFe(bool& ok, const QString& s) { return StrToValorEnum(ok, s, kFinalidadeNFe); }

// Handed to the registry by kRegistrado, so its signature has to stay the one
// RegistrarStrToTpEventoDFe accepts.
TvovTpEvento StrToTpEventoNFe(bool& ok, const QString& codigo)
{
    return StrToValorEnum(ok, codigo, kTpEventoNFe);
}

QString TipoOperacaoToStr(TvovTipoOperacao t) { return ValorEnumToStr(t, kTipoOperacao); }
TvovTipoOperacao StrToTipoOperacao(bool& ok, const QString& s) { return StrToValorEnum(ok, s, kTipoOperacao); }
QString CondicaoVeiculoToStr(TvovCondicaoVeiculo t) { return ValorEnumToStr(t, kCondicaoVeiculo); }
TvovCondicaoVeiculo StrToCondicaoVeiculo(bool& ok, const QString& s) { return StrToValorEnum(ok, s, kCondicaoVeiculo); }
QString TipoArmaToStr(TvovTipoArma t) { return ValorEnumToStr(t, kTipoArma); }
TvovTipoArma StrToTipoArma(bool& ok, const QString& s) { return StrToValorEnum(ok, s, kTipoArma); }
QString IndEscalaToStr(TvovIndEscala t) { return ValorEnumToStr(t, kIndEscala); }
TvovIndEscala StrToIndEscala(bool& ok, const QString& s) { return StrToValorEnum(ok, s, kIndEscala); }
QString ModalidadeFreteToStr(TvovModalidadeFrete t) { return ValorEnumToStr(t, kModalidadeFrete); }
TvovModalidadeFrete StrToModalidadeFrete(bool& ok, const QString& s) { return StrToValorEnum(ok, s, kModalidadeFrete); }

// The description is picked by position, so reordering the enum means reordering the text array as
// well; unlike the schema tables, no static_assert guards these arrays.
QString TipoOperacaoVeiculoToDescricao(TvovTipoOperacao t) { return PorOrdinal(t, kTipoOperacaoDescricao); }
QString CondicaoVeiculoToDescricao(TvovCondicaoVeiculo t) { return PorOrdinal(t, kCondicaoVeiculoDescricao); }
QString TipoArmaToDescricao(TvovTipoArma t) { return PorOrdinal(t, kTipoArmaDescricao); }

QString ModalidadeFreteToDescricao(TvovModalidadeFrete t, TvovVersaoDF versao)
{
    // Only 4.00 gets the newer wording: mfContaEmitente prints "0 - REMETENTE" there and "0 -
    // EMITENTE" for the other versions.
    return versao == ve400 ? PorOrdinal(t, kFrete400) : PorOrdinal(t, kFreteAte310);
}

QString RestricaoVeiculoToDescricao(int restricao)
{
    // The number is also passed as text for the fallback. Code 9 gives "9-OUTRAS".
    return TextoDoValor(restricao, kRestricoes, QString::number(restricao), "NÃO DEFINIDO");
}

QString EspecieVeiculoToDescricao(int especie)
{
    return TextoDoValor(especie, kEspecies, QString::number(especie), "NÃO DEFINIDA");
}

QString TipoVeiculoToDescricao(int tipo)
{
    return TextoDoValor(tipo, kTiposVeiculo, QString::number(tipo), "NÃO DEFINIDO");
}

QString CorVeiculoToDescricao(const QString& cor)
{
    // The text is parsed for the search but kept for the fallback: "4" and "04" both give
    // "04-BRANCA", while "99" gives "99NÃO DEFINIDA".
    return TextoDoValor(InteiroDoTexto(cor), kCores, cor, "NÃO DEFINIDA");
}

QString CombustivelVeiculoToDescricao(const QString& combustivel)
{
    return TextoDoValor(InteiroDoTexto(combustivel), kCombustiveis, combustivel, "NÃO DEFINIDO");
}

QString VINVeiculoToDescricao(const QString& vin)
{
    // The comparison is exact, so "r" or "R " counts as not defined. Unlike the descriptions
    // above, the fallback text does not repeat the value given.
    if (vin == QLatin1String("R"))
        return QStringLiteral("R-REMARCADO");
    if (vin == QLatin1String("N"))
        return QStringLiteral("N-NORMAL");
    return QStringLiteral("NÃO DEFINIDA");
}
