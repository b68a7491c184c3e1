/*
 * Turns a CF-e document held in memory into XML text. GerarXml resets the shared writer, Gerador,
 * opens the two outer groups, calls one method per section in output order and reports whether the
 * alert list ended up empty. The methods share that writer, so a group opened by name has to be
 * closed with the same name after a slash before the next sibling starts. A value that fails a
 * check adds an alert and the writing goes on. Completo() selects between the full document and a
 * reduced set of tags, and versaoDadosEnt selects the layout. The run also changes the document:
 * it sets each item's calculation rule and, when a signature is written, fields of the signature.
 */
#include "vovCFeW.h"

#include <vovAuxiliar.h>

#include <QVariant>

namespace vovCFeW {

using namespace vovCFe;

namespace {

// Decodes the literal as UTF-8, because the descriptions and alerts hold accented letters. A
// Latin-1 conversion would turn the "ú" of "Conteúdo" into two characters.
QString S(const char* texto) { return QString::fromUtf8(texto); }

// Shared by the checks on state, municipality and service codes, so that they report a bad value
// with the same words.
const QString kConteudoInvalido = S("Conteúdo inválido");

// Decimal is not a type QVariant knows by itself, so it has to be wrapped with fromValue before
// wCampo can receive it.
QVariant V(const plat::Decimal& d) { return QVariant::fromValue(d); }

// The layout decides where the observations and CEST go.
const plat::Decimal k007 = plat::Decimal::deTexto(u"0.07");
// Both limits are built from text, so they hold the exact decimals and not a binary approximation.
// Version 0.07 puts the observations inside infAdic, while 0.08 puts them directly under infCFe
// and adds CEST. The two tests, <= k007 and >= k008, cannot both hold, so the observations are
// never written twice.
const plat::Decimal k008 = plat::Decimal::deTexto(u"0.08");

// Zero and negative amounts both count as not filled in, so neither is enough to open an optional
// group.
bool Positivo(const plat::Decimal& d) { return d.sinal() > 0; }

// The two versions are written with a point whatever the system's setting.
QString Versao(const plat::Decimal& d)
{
    // Rounds to two places with halves going up, so 0.075 would come out as 0.08.
    return d.arredondado(2, plat::Decimal::Arredondamento::MeioParaCima).paraTexto();
}

// The number is appended directly, so the text passed in must end with a space: "Máximo " and 500
// give "Máximo 500".
QString Alerta(const char* texto, int maximo)
{
    return S(texto) + QString::number(maximo);
}

// Restores the writer's space option however the field's writing ends.
class TEspacosPreservados {
public:
    // The old setting is read in the initialiser list, before the body switches the option off.
    // Reading it afterwards would make the destructor restore false every time.
    explicit TEspacosPreservados(::TGeradorOpcoes& opcoes) : m_opcoes(opcoes), m_antes(opcoes.RetirarEspacos)
    {
        m_opcoes.RetirarEspacos = false;
    }
    // Puts back the saved value and not a fixed true, so a caller who already had the option off
    // keeps it off.
    ~TEspacosPreservados() { m_opcoes.RetirarEspacos = m_antes; }
    // A copy would have a destructor of its own and could restore the option while the first
    // object still needs it off.
    TEspacosPreservados(const TEspacosPreservados&) = delete;
    TEspacosPreservados& operator=(const TEspacosPreservados&) = delete;

private:
    ::TGeradorOpcoes& m_opcoes;
    bool m_antes;
};

}  // namespace

// Only a reference to the document is kept, so the TCFe must outlive this writer. GerarXml reads
// the document as it stands at the time of the call, not as it was at construction.
TCFeW::TCFeW(TCFe& AOwner) : m_cfe(AOwner)
{
    // Set once here, since the reset at the start of GerarXml does not touch it. The entries are
    // the beginnings of group texts that carry attributes; "infCFe versao" is also how the reduced
    // form, "infCFe versaoDadosEnt", begins.
    Gerador.IgnorarTagNivel = QStringLiteral("|?xml version|CFe xmlns|infCFe versao|obsCont|obsFisco|");
}

QString TCFeW::ObterNomeArquivo() const
{
    // Keeps just the digits of the ID, so "CFe3512" would give "3512-cfe.xml". An ID without
    // digits leaves the bare suffix "-cfe.xml", which is then the same for every such document.
    return SoDigitos(m_cfe.infCFe.ID) + QStringLiteral("-cfe.xml");
}

// Single path for Decimal amounts into wCampo. It does the wrapping, so that callers can pass the
// document's fields as they are.
void TCFeW::wValor(TvovTipoCampo Tipo, const QString& ID, const QString& TAG, int min, int max, int ocorrencias,
                   const plat::Decimal& valor, const QString& Descricao)
{
    Gerador.wCampo(Tipo, ID, TAG, min, max, ocorrencias, V(valor), Descricao);
}

bool TCFeW::GerarXml(bool ApenasTagsAplicacao)
{
    m_apenasTagsAplicacao = ApenasTagsAplicacao;
    // Drops what an earlier run left behind, so the same object can generate again from an empty
    // text and from indentation level zero.
    Gerador.ArquivoFormatoXML.clear();
    Gerador.ArquivoFormatoTXT.clear();
    Gerador.LayoutArquivoTXT.clear();
    Gerador.TagNivel.clear();
    Gerador.Opcoes.NivelIdentacao = 0;

    Gerador.wGrupo(QStringLiteral("CFe"));
    // The attributes are joined to the group name, because the writer takes the whole opening text
    // as one string. The closing call further down uses the bare name. With Completo() false,
    // versaoDadosEnt is the only attribute.
    QString infCFe = QStringLiteral("infCFe");
    if (Completo())
        infCFe += QStringLiteral(" versao=\"%1\"").arg(Versao(m_cfe.infCFe.versao));
    infCFe += QStringLiteral(" versaoDadosEnt=\"%1\"").arg(Versao(m_cfe.infCFe.versaoDadosEnt));
    if (Completo()) {
        // Padded with zeros on the left to six digits, so 10103 is written as 010103.
        infCFe += QStringLiteral(" versaoSB=\"%1\"").arg(IntToStrComZeros(m_cfe.infCFe.versaoSB, 6));
        // The ID is free text placed between quotes, so it is escaped; a quote or an ampersand in
        // it would otherwise break the tag.
        infCFe += QStringLiteral(" Id=\"%1\"").arg(EscaparXML(m_cfe.infCFe.ID));
    }
    Gerador.wGrupo(infCFe, QStringLiteral("A01"));

    // The order of these calls is the order of the elements in the output, so moving one changes
    // the layout of the document.
    GerarIdentificacao();
    GerarEmitente();
    GerarDestinatario();
    GerarEntrega();
    GerarItens();
    GerarTotal();
    GerarPagamento();
    GerarInformacoesAdicionais();
    // From 0.08 on, the observations are taken from m_cfe.obsFisco and written as direct children
    // of infCFe. Up to 0.07, GerarInformacoesAdicionais writes another list, InfAdic.obsFisco, so
    // the caller has to fill the list that belongs to its version.
    if (m_cfe.infCFe.versaoDadosEnt >= k008 && Completo())
        GerarObsFisco(m_cfe.obsFisco, QStringLiteral("ZA01"), QStringLiteral("ZA02"), QStringLiteral("ZA03"));

    // infCFe is closed before the signature is written, which makes the signature its sibling
    // under CFe and not part of its content.
    Gerador.wGrupo(QStringLiteral("/infCFe"));
    GerarAssinatura();
    Gerador.wGrupo(QStringLiteral("/CFe"));
    // False means that at least one alert is listed. The XML has been written to the end all the
    // same and can still be read from the writer.
    return Gerador.ListaDeAlertas.isEmpty();
}

void TCFeW::GerarIdentificacao()
{
    const Tide& ide = m_cfe.ide;
    Gerador.wGrupo(QStringLiteral("ide"), QStringLiteral("B01"));
    // With Completo() false, the group shrinks to the CNPJ, signAC and the till number.
    if (Completo()) {
        Gerador.wCampo(tcInt, QStringLiteral("B02"), QStringLiteral("cUF"), 2, 2, 0, ide.cUF, S("Código IBGE do UF"));
        // Checked after the field is written, so an unknown state code appears in the XML and
        // raises the alert as well.
        if (!ValidarCodigoUF(ide.cUF))
            Gerador.wAlerta(QStringLiteral("B02"), QStringLiteral("cUF"), S("Código IBGE do UF"), kConteudoInvalido);
        Gerador.wCampo(tcInt, QStringLiteral("B03"), QStringLiteral("cNF"), 6, 6, 0, ide.cNF, S("Código numérico"));
        Gerador.wCampo(tcInt, QStringLiteral("B04"), QStringLiteral("mod"), 2, 2, 0, ide.modelo, S("Modelo do documento"));
        Gerador.wCampo(tcInt, QStringLiteral("B05"), QStringLiteral("nserieSAT"), 9, 9, 0, ide.nserieSAT, S("Número de série do SAT"));
        Gerador.wCampo(tcInt, QStringLiteral("B06"), QStringLiteral("nCFe"), 6, 6, 0, ide.nCFe, S("Número do CF-e"));
        // The date is given a midnight time only because the value is handed over as a QDateTime.
        // The real time goes out separately in hEmi.
        Gerador.wCampo(tcDatCFe, QStringLiteral("B07"), QStringLiteral("dEmi"), 8, 8, 0, QDateTime(ide.dEmi(), QTime(0, 0)),
                       S("Data de emissão"));
        Gerador.wCampo(tcHorCFe, QStringLiteral("B08"), QStringLiteral("hEmi"), 6, 6, 0, ide.hEmi(), S("Hora de emissão"));
        Gerador.wCampo(tcInt, QStringLiteral("B09"), QStringLiteral("cDV"), 1, 1, 0, ide.cDV, S("Dígito verificador"));
        Gerador.wCampo(tcStr, QStringLiteral("B10"), QStringLiteral("tpAmb"), 1, 1, 0, TipoAmbienteToStr(ide.tpAmb),
                       S("Identificação do ambiente"));
    }
    Gerador.wCampoCNPJCPF(QStringLiteral("B11"), QStringLiteral("B11"), ide.CNPJ, true, true);
    Gerador.wCampo(tcStr, QStringLiteral("B12"), QStringLiteral("signAC"), 1, 344, 1, ide.signAC,
                   S("Assinatura do Aplicativo Comercial"));
    // Minimum and maximum are both 344, so this signature has one accepted length, whereas signAC
    // above may be anything from 1 to 344.
    if (Completo())
        Gerador.wCampo(tcStr, QStringLiteral("B13"), QStringLiteral("assinaturaQRCODE"), 344, 344, 0, ide.assinaturaQRCODE,
                       S("Assinatura digital para o QR Code"));
    Gerador.wCampo(tcInt, QStringLiteral("B14"), QStringLiteral("numeroCaixa"), 3, 3, 1, ide.numeroCaixa,
                   S("Número do caixa"));
    Gerador.wGrupo(QStringLiteral("/ide"));
}

void TCFeW::GerarEmitente()
{
    const TEmit& emitente = m_cfe.Emit;
    Gerador.wGrupo(QStringLiteral("emit"), QStringLiteral("C01"));
    Gerador.wCampoCNPJCPF(QStringLiteral("C02"), QStringLiteral("C02"), emitente.CNPJ, true, true);
    if (Completo()) {
        Gerador.wCampo(tcStr, QStringLiteral("C03"), QStringLiteral("xNome"), 1, 60, 0, emitente.xNome, S("Razão social do emitente"));
        Gerador.wCampo(tcStr, QStringLiteral("C04"), QStringLiteral("xFant"), 1, 60, 0, emitente.xFant, S("Nome fantasia"));
        // The address belongs to the full document only, and this is its single caller, which is
        // why GerarEnderecoEmitente has no Completo() test of its own.
        GerarEnderecoEmitente();
    }
    // The device takes the registration as twelve characters, blanks on the right.
    QString ie = SoDigitos(emitente.IE).trimmed();
    // Nine digits get three blanks, and an empty registration becomes twelve blanks. leftJustified
    // does not cut by default and the test skips longer values, so more than twelve digits pass
    // through whole.
    if (ie.size() < 12)
        ie = ie.leftJustified(12, QLatin1Char(' '));
    Gerador.wCampo(tcStrOrig, QStringLiteral("C12"), QStringLiteral("IE"), 2, 14, 1, ie, S("Inscrição estadual"), false);
    // Decides two fields: the municipal registration itself and, further down, the special ISSQN
    // regime. A registration made of blanks counts as missing.
    const bool temIM = !emitente.IM.trimmed().isEmpty();
    if (temIM)
        Gerador.wCampo(tcStr, QStringLiteral("C13"), QStringLiteral("IM"), 1, 15, 1, emitente.IM, S("Inscrição municipal"));
    // The tag depends on Completo(), but the value matters in both modes, because GerarICMS uses
    // the same cRegTrib to choose between CST and CSOSN.
    if (Completo())
        Gerador.wCampo(tcInt, QStringLiteral("C14"), QStringLiteral("cRegTrib"), 1, 1, 1, RegTribToStr(emitente.cRegTrib),
                       S("Regime tributário"));
    // The special regime needs a municipal registration as well. If IM is blank, it is left out
    // even when cRegTribISSQN is set.
    if (temIM && emitente.cRegTribISSQN != RTISSNenhum)
        Gerador.wCampo(tcInt, QStringLiteral("C15"), QStringLiteral("cRegTribISSQN"), 1, 1, 1,
                       RegTribISSQNToStr(emitente.cRegTribISSQN), S("Regime especial de tributação do ISSQN"));
    Gerador.wCampo(tcStr, QStringLiteral("C16"), QStringLiteral("indRatISSQN"), 1, 1, 1, indRatISSQNToStr(emitente.indRatISSQN),
                   S("Indicador de rateio do desconto sobre subtotal"));
    Gerador.wGrupo(QStringLiteral("/emit"));
}

void TCFeW::GerarEnderecoEmitente()
{
    const TenderEmit& e = m_cfe.Emit.EnderEmit;
    Gerador.wGrupo(QStringLiteral("enderEmit"), QStringLiteral("C05"));
    Gerador.wCampo(tcStr, QStringLiteral("C06"), QStringLiteral("xLgr"), 2, 60, 0, e.xLgr, S("Logradouro"));
    // The house number passes through AjustarNumeroEndereco under the AjustarTagNro option, as it
    // does in GerarEntrega, so that both addresses follow one rule.
    Gerador.wCampo(tcStr, QStringLiteral("C07"), QStringLiteral("nro"), 1, 60, 0, AjustarNumeroEndereco(Opcoes.AjustarTagNro, e.nro),
                   S("Número"));
    Gerador.wCampo(tcStr, QStringLiteral("C08"), QStringLiteral("xCpl"), 1, 60, 0, e.xCpl, S("Complemento"));
    Gerador.wCampo(tcStr, QStringLiteral("C09"), QStringLiteral("xBairro"), 2, 60, 0, e.xBairro, S("Bairro"));
    Gerador.wCampo(tcStr, QStringLiteral("C10"), QStringLiteral("xMun"), 2, 60, 0, e.xMun, S("Município"));
    Gerador.wCampo(tcInt, QStringLiteral("C11"), QStringLiteral("CEP"), 8, 8, 0, e.CEP, S("CEP"));
    Gerador.wGrupo(QStringLiteral("/enderEmit"));
}

// There is no early return here, unlike in GerarEntrega: the dest group is opened and closed even
// for a buyer who is not identified.
void TCFeW::GerarDestinatario()
{
    const TDest& dest = m_cfe.Dest;
    Gerador.wGrupo(QStringLiteral("dest"), QStringLiteral("E01"));
    // The two ids differ here, E02 and E03, while the issuer's calls repeat one id. The first flag
    // is false, where those calls pass true.
    Gerador.wCampoCNPJCPF(QStringLiteral("E02"), QStringLiteral("E03"), dest.CNPJCPF, false, true);
    Gerador.wCampo(tcStr, QStringLiteral("E04"), QStringLiteral("xNome"), 1, 60, 0, dest.xNome, S("Razão social ou nome do destinatário"));
    Gerador.wGrupo(QStringLiteral("/dest"));
}

void TCFeW::GerarEntrega()
{
    const TEntrega& e = m_cfe.Entrega;
    // An empty address must leave before the group opens. Otherwise a sale without delivery would
    // get an entrega group and the state check below would run on a blank UF.
    if (e.Vazia())
        return;
    Gerador.wGrupo(QStringLiteral("entrega"), QStringLiteral("G01"));
    Gerador.wCampo(tcStr, QStringLiteral("G02"), QStringLiteral("xLgr"), 2, 60, 1, e.xLgr, S("Logradouro"));
    Gerador.wCampo(tcStr, QStringLiteral("G03"), QStringLiteral("nro"), 1, 60, 1, AjustarNumeroEndereco(Opcoes.AjustarTagNro, e.nro),
                   S("Número"));
    Gerador.wCampo(tcStr, QStringLiteral("G04"), QStringLiteral("xCpl"), 1, 60, 0, e.xCpl, S("Complemento"));
    Gerador.wCampo(tcStr, QStringLiteral("G05"), QStringLiteral("xBairro"), 1, 60, 1, e.xBairro, S("Bairro"));
    Gerador.wCampo(tcStr, QStringLiteral("G06"), QStringLiteral("xMun"), 2, 60, 1, e.xMun, S("Município"));
    Gerador.wCampo(tcStr, QStringLiteral("G07"), QStringLiteral("UF"), 2, 2, 1, e.UF, S("Sigla da UF"));
    if (!ValidarUF(e.UF))
        Gerador.wAlerta(QStringLiteral("G07"), QStringLiteral("UF"), S("Sigla da UF"), kConteudoInvalido);
    Gerador.wGrupo(QStringLiteral("/entrega"));
}

void TCFeW::GerarItens()
{
    for (qsizetype i = 0; i < m_cfe.Det.Count(); ++i) {
        // A non-const reference is needed because GerarProduto stores the calculation rule in the
        // item.
        TDetCollectionItem& det = m_cfe.Det[i];
        // The number comes from the item and not from the loop index, so gaps or repeats in nItem
        // go out as they were filled in.
        Gerador.wGrupo(QStringLiteral("det nItem=\"%1\"").arg(det.nItem), QStringLiteral("H01"));
        GerarProduto(det.Prod);
        GerarImpostos(det.Imposto);
        Gerador.wCampo(tcStr, QStringLiteral("V01"), QStringLiteral("infAdProd"), 1, 500, 0, det.infAdProd,
                       S("Informações adicionais do produto"));
        Gerador.wGrupo(QStringLiteral("/det"));
    }
    // Checked once after the loop, and nothing is cut: 501 items give 501 det groups and a single
    // alert.
    if (m_cfe.Det.Count() > 500)
        Gerador.wAlerta(QStringLiteral("H02"), QStringLiteral("nItem"), S("Número do item"),
                        Alerta("Número de ocorrências maior que o máximo permitido - Máximo ", 500));
}

void TCFeW::GerarProduto(TProd& prod)
{
    // Replaces whatever rule the caller had set: truncation for fuel, rounding for the rest. It
    // has to run before indRegra is written below.
    prod.indRegra = prod.EhCombustivel ? irTruncamento : irArredondamento;
    Gerador.wGrupo(QStringLiteral("prod"), QStringLiteral("I01"));
    Gerador.wCampo(tcStr, QStringLiteral("I02"), QStringLiteral("cProd"), 1, 60, 1, prod.cProd, S("Código do produto"));
    Gerador.wCampo(tcStr, QStringLiteral("I03"), QStringLiteral("cEAN"), 8, 14, 0, prod.cEAN, S("GTIN"));
    Gerador.wCampo(tcStr, QStringLiteral("I04"), QStringLiteral("xProd"), 1, 120, 1, prod.xProd, S("Descrição do produto"));
    Gerador.wCampo(tcStr, QStringLiteral("I05"), QStringLiteral("NCM"), 2, 8, 0, prod.NCM, S("Código NCM"));
    // CEST exists from layout 0.08 on; for an older version a filled value is left out without an
    // alert.
    if (m_cfe.infCFe.versaoDadosEnt >= k008)
        Gerador.wCampo(tcStr, QStringLiteral("I05w"), QStringLiteral("CEST"), 7, 7, 0, prod.CEST, S("Código CEST"));
    Gerador.wCampo(tcEsp, QStringLiteral("I06"), QStringLiteral("CFOP"), 4, 4, 1, SoDigitos(prod.CFOP), S("CFOP"));
    Gerador.wCampo(tcStr, QStringLiteral("I07"), QStringLiteral("uCom"), 1, 6, 1, prod.uCom, S("Unidade comercial"));
    wValor(tcDe4, QStringLiteral("I08"), QStringLiteral("qCom"), 1, 15, 1, prod.qCom, S("Quantidade comercial"));
    // The type follows the same EhCombustivel flag as indRegra, so the precision of the unit price
    // and the calculation rule change together.
    Gerador.wCampo(prod.EhCombustivel ? tcDe3 : tcDe2, QStringLiteral("I09"), QStringLiteral("vUnCom"), 1, 15, 1, prod.vUnCom,
                   S("Valor unitário de comercialização"));
    if (Completo())
        wValor(tcDe2, QStringLiteral("I10"), QStringLiteral("vProd"), 1, 15, 1, prod.vProd, S("Valor bruto do produto"));
    Gerador.wCampo(tcStr, QStringLiteral("I11"), QStringLiteral("indRegra"), 1, 1, 1, indRegraToStr(prod.indRegra),
                   S("Regra de cálculo"));
    wValor(tcDe2, QStringLiteral("I12"), QStringLiteral("vDesc"), 1, 15, 0, prod.vDesc, S("Valor do desconto"));
    wValor(tcDe2, QStringLiteral("I13"), QStringLiteral("vOutro"), 1, 15, 0, prod.vOutro, S("Outras despesas acessórias"));
    // Together with vProd above, these are the item amounts that a reduced document leaves out.
    // Quantity, unit price, discount and other charges go out in both modes.
    if (Completo()) {
        wValor(tcDe2, QStringLiteral("I14"), QStringLiteral("vItem"), 1, 15, 1, prod.vItem, S("Valor líquido do item"));
        wValor(tcDe2, QStringLiteral("I15"), QStringLiteral("vRatDesc"), 1, 15, 0, prod.vRatDesc, S("Rateio do desconto sobre subtotal"));
        wValor(tcDe2, QStringLiteral("I16"), QStringLiteral("vRatAcr"), 1, 15, 0, prod.vRatAcr, S("Rateio do acréscimo sobre subtotal"));
    }
    for (qsizetype i = 0; i < prod.obsFiscoDet.Count(); ++i) {
        const TobsFiscoDetCollectionItem& obs = prod.obsFiscoDet[i];
        // The field name becomes an attribute inside the group text and is escaped here for that
        // reason. The observation's text goes through wCampo as an ordinary field.
        Gerador.wGrupo(QStringLiteral("obsFiscoDet xCampoDet=\"%1\"").arg(EscaparXML(obs.xCampoDet)), QStringLiteral("I18"));
        Gerador.wCampo(tcStr, QStringLiteral("I19"), QStringLiteral("xTextoDet"), 1, 60, 1, obs.xTextoDet, S("Texto da observação"));
        Gerador.wGrupo(QStringLiteral("/obsFiscoDet"));
    }
    Gerador.wGrupo(QStringLiteral("/prod"));
}

void TCFeW::GerarImpostos(const TImposto& imposto)
{
    Gerador.wGrupo(QStringLiteral("imposto"), QStringLiteral("M01"));
    wValor(tcDe2, QStringLiteral("M02"), QStringLiteral("vItem12741"), 1, 15, 0, imposto.vItem12741,
           S("Valor aproximado dos tributos do item"));
    // An item is taxed either by ICMS or by ISSQN, and cNatOp alone decides. Left at 0 it leads to
    // ICMS; a 1 leads to GerarISSQN, even if ICMS data is filled in too.
    if (imposto.ISSQN.cNatOp <= 0)
        GerarICMS(imposto.ICMS);
    else
        GerarISSQN(imposto.ISSQN);
    // PIS and COFINS open their groups for every item. The two ST methods decide for themselves
    // and write nothing when none of their amounts is positive.
    GerarPIS(imposto.PIS);
    GerarPISST(imposto.PISST);
    GerarCOFINS(imposto.COFINS);
    GerarCOFINSST(imposto.COFINSST);
    Gerador.wGrupo(QStringLiteral("/imposto"));
}

// First maps the situation code to the name of the inner group and to whether it carries rate and
// value, then writes everything in one pass. The two switches only set variables, so a new code
// needs just a case label there.
void TCFeW::GerarICMS(const TICMS& icms)
{
    QString variante;
    bool comValores = false;
    QString codigo;
    // The issuer's regime picks the code family for all items: CST under the normal regime, CSOSN
    // otherwise. The item's code from the other family is ignored.
    if (m_cfe.Emit.cRegTrib == RTRegimeNormal) {
        switch (icms.CST) {
        case cst00:
        case cst20:
        case cst90:
            variante = QStringLiteral("ICMS00");
            comValores = true;
            break;
        // These codes share a group that holds only origin and CST, so comValores stays false and
        // a filled rate is not written.
        case cst40:
        case cst41:
        case cst50:
        case cst60:
            variante = QStringLiteral("ICMS40");
            break;
        // A code outside the lists leaves variante empty, and the ICMS group is then written with
        // nothing inside.
        default:
            break;
        }
    } else {
        switch (icms.CSOSN) {
        case csosn102:
        case csosn300:
        case csosn400:
        case csosn500:
            variante = QStringLiteral("ICMSSN102");
            break;
        case csosn900:
            variante = QStringLiteral("ICMSSN900");
            comValores = true;
            break;
        default:
            break;
        }
    }

    Gerador.wGrupo(QStringLiteral("ICMS"), QStringLiteral("N01"));
    if (!variante.isEmpty()) {
        // The id follows the family: ICMSSN102 and ICMSSN900 get N05, ICMS00 and ICMS40 get N02.
        Gerador.wGrupo(variante, variante.startsWith(QLatin1String("ICMSSN")) ? QStringLiteral("N05") : QStringLiteral("N02"));
        Gerador.wCampo(tcStr, QStringLiteral("N06"), QStringLiteral("Orig"), 1, 1, 1, OrigemMercadoriaToStr(icms.orig),
                       S("Origem da mercadoria"));
        // This must stay the same regime test as the one above, because it pairs the code tag with
        // the variant chosen there.
        if (m_cfe.Emit.cRegTrib == RTRegimeNormal)
            Gerador.wCampo(tcStr, QStringLiteral("N07"), QStringLiteral("CST"), 2, 2, 1, CSTIcmsToStr(icms.CST),
                           S("Tributação do ICMS"));
        else
            Gerador.wCampo(tcStr, QStringLiteral("N10"), QStringLiteral("CSOSN"), 3, 3, 1, CSOSNIcmsToStr(icms.CSOSN),
                           S("Código de Situação da Operação - Simples Nacional"));
        // The rate goes out in both modes, while the resulting tax also needs Completo(). CST 20
        // in a reduced document therefore shows pICMS without vICMS.
        if (comValores) {
            wValor(tcDe2, QStringLiteral("N08"), QStringLiteral("pICMS"), 1, 5, 1, icms.pICMS, S("Alíquota efetiva do imposto"));
            if (Completo())
                wValor(tcDe2, QStringLiteral("N09"), QStringLiteral("vICMS"), 1, 15, 1, icms.vICMS, S("Valor do ICMS"));
        }
        Gerador.wGrupo(QLatin1Char('/') + variante);
    }
    Gerador.wGrupo(QStringLiteral("/ICMS"));
}

namespace {

// The PIS and COFINS variants share their CST sets.
enum class TVariante { Aliq, Qtde, NT, SN, Outr, Nenhuma };

// Works on the number and not on the text, so "01" and "1" are the same code. "02" gives Aliq,
// "03" Qtde, "06" NT, "49" SN and "75" Outr. An empty or non-numeric code fails the conversion and
// gives Nenhuma.
TVariante VariantePorCST(const QString& cst)
{
    bool ok = false;
    const int n = cst.toInt(&ok);
    if (!ok)
        return TVariante::Nenhuma;
    if (n == 1 || n == 2 || n == 5)
        return TVariante::Aliq;
    if (n == 3)
        return TVariante::Qtde;
    if (n == 4 || (n >= 6 && n <= 9))
        return TVariante::NT;
    if (n == 49)
        return TVariante::SN;
    if (n >= 50 && n <= 99)
        return TVariante::Outr;
    // Reached by numbers outside the ranges above, such as 0, 10 to 48, or 100 and up.
    return TVariante::Nenhuma;
}

}  // namespace

// One routine for both contributions: PIS (ids Q, rate pPIS, value vPIS) and COFINS (S, pCOFINS,
// vCOFINS).
namespace {

struct TContribuicao {
    QString grupo;        // "PIS" or "COFINS"
    QChar letra;          // 'Q' or 'S'
    QString taxa;         // "pPIS" or "pCOFINS"
    QString valor;        // "vPIS" or "vCOFINS"
    QString cst;
    // GerarPIS and GerarCOFINS fill this struct by position. These five amounts share a type, so a
    // changed order here would still compile and put values under the wrong tags.
    plat::Decimal vBC, pTaxa, vValor, qBCProd, vAliqProd;
};

}  // namespace

// The outer group is always written. The inner group, its id and its fields depend on the variant
// found for the CST, and the tag names that differ between the two contributions come from the
// struct.
static void GerarContribuicao(TGerador& g, bool completo, const TContribuicao& c)
{
    // Joins the letter and the number padded to two digits: with 'Q', 7 gives "Q07" and 10 gives
    // "Q10".
    const auto id = [&](int n) { return QString(c.letra) + QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); };
    const auto v = [&](TvovTipoCampo tipo, int n, const QString& tag, int min, int max, const plat::Decimal& d, const QString& descricao) {
        g.wCampo(tipo, id(n), tag, min, max, 1, V(d), descricao);
    };
    const QString nome = c.grupo;
    g.wGrupo(nome, id(1));
    const TVariante variante = VariantePorCST(c.cst);
    QString sufixo;
    int idVariante = 0;
    // Gives the end of the group name and its id number. For PIS, code "01" leads to PISAliq with
    // id Q02.
    switch (variante) {
    case TVariante::Aliq: sufixo = QStringLiteral("Aliq"); idVariante = 2; break;
    case TVariante::Qtde: sufixo = QStringLiteral("Qtde"); idVariante = 3; break;
    case TVariante::NT: sufixo = QStringLiteral("NT"); idVariante = 4; break;
    case TVariante::SN: sufixo = QStringLiteral("SN"); idVariante = 5; break;
    case TVariante::Outr: sufixo = QStringLiteral("Outr"); idVariante = 6; break;
    case TVariante::Nenhuma: break;
    }
    // Without a variant, the outer group stays empty and the CST is not written either.
    if (!sufixo.isEmpty()) {
        g.wGrupo(nome + sufixo, id(idVariante));
        g.wCampo(tcStr, id(7), QStringLiteral("CST"), 2, 2, 1, c.cst, S("Código de Situação Tributária"));
        const QString descBC = S("Valor da base de cálculo");
        const QString descTaxa = S("Alíquota em percentual");
        const QString descQtd = S("Quantidade vendida");
        const QString descAliq = S("Alíquota em reais");
        const QString descValor = S("Valor");
        // The contribution's amount closes three of the variants and belongs to the full document
        // only. Keeping it here gives them the same condition.
        const auto valores = [&] {
            if (completo)
                v(tcDe2, 10, c.valor, 1, 15, c.vValor, descValor);
        };
        // NT and SN fall into the default branch, since the CST already written is their whole
        // content.
        switch (variante) {
        case TVariante::Aliq:
            v(tcDe2, 8, QStringLiteral("vBC"), 1, 15, c.vBC, descBC);
            v(tcDe4, 9, c.taxa, 5, 5, c.pTaxa, descTaxa);
            valores();
            break;
        case TVariante::Qtde:
            v(tcDe4, 11, QStringLiteral("qBCProd"), 1, 16, c.qBCProd, descQtd);
            v(tcDe4, 12, QStringLiteral("vAliqProd"), 1, 15, c.vAliqProd, descAliq);
            valores();
            break;
        case TVariante::Outr: {
            // Adding the two values asks whether either is filled: a base of 100 with a rate of 0
            // still counts as taxed by value.
            const bool porValor = Positivo(c.vBC + c.pTaxa);
            const bool porQuantidade = Positivo(c.qBCProd + c.vAliqProd);
            // The alert does not stop the writing. With both pairs filled, the test below picks
            // quantity, and the base and rate are left out.
            if (porValor && porQuantidade)
                g.wAlerta(id(6), nome + QStringLiteral("Outr"), nome + QStringLiteral("Outr"),
                          QStringLiteral("As TAG <vBC> e <%1> não podem ser informadas em conjunto com as TAG <qBCProd> e <vAliqProd>")
                              .arg(c.taxa));
            // Value is also the fallback: when neither pair is filled, vBC and the rate go out as
            // zeros.
            if (!porQuantidade) {
                v(tcDe2, 8, QStringLiteral("vBC"), 1, 15, c.vBC, descBC);
                v(tcDe4, 9, c.taxa, 5, 5, c.pTaxa, descTaxa);
            } else {
                v(tcDe4, 11, QStringLiteral("qBCProd"), 1, 16, c.qBCProd, descQtd);
                v(tcDe4, 12, QStringLiteral("vAliqProd"), 1, 15, c.vAliqProd, descAliq);
            }
            valores();
            break;
        }
        default:
            break;
        }
        g.wGrupo(QLatin1Char('/') + nome + sufixo);
    }
    g.wGrupo(QLatin1Char('/') + nome);
}

void TCFeW::GerarPIS(const TPIS& pis)
{
    // The values follow the field order of TContribuicao: base, rate, amount, then quantity and
    // rate in reais.
    GerarContribuicao(Gerador, Completo(),
                      {QStringLiteral("PIS"), QLatin1Char('Q'), QStringLiteral("pPIS"), QStringLiteral("vPIS"), CstPisToStr(pis.CST),
                       pis.vBC, pis.pPIS, pis.vPIS, pis.qBCProd, pis.vAliqProd});
}

void TCFeW::GerarCOFINS(const TCOFINS& cofins)
{
    GerarContribuicao(Gerador, Completo(),
                      {QStringLiteral("COFINS"), QLatin1Char('S'), QStringLiteral("pCOFINS"), QStringLiteral("vCOFINS"),
                       CstCofinsToStr(cofins.CST), cofins.vBC, cofins.pCOFINS, cofins.vCOFINS, cofins.qBCProd, cofins.vAliqProd});
}

void TCFeW::GerarPISST(const TPISST& st)
{
    // One positive amount is enough to open the group. If all are zero, the item has no PISST at
    // all, not an empty group.
    if (!(Positivo(st.vBc) || Positivo(st.pPis) || Positivo(st.qBCProd) || Positivo(st.vAliqProd) || Positivo(st.vPIS)))
        return;
    Gerador.wGrupo(QStringLiteral("PISST"), QStringLiteral("R01"));
    // Quantity takes precedence here as well: if either of its two fields is positive, base and
    // percentage are not written. If vPIS alone is filled, the base and percentage branch is used.
    if (!Positivo(st.qBCProd + st.vAliqProd)) {
        wValor(tcDe2, QStringLiteral("R02"), QStringLiteral("vBC"), 1, 15, 0, st.vBc, S("Valor da base de cálculo"));
        wValor(tcDe4, QStringLiteral("R03"), QStringLiteral("pPIS"), 5, 5, 0, st.pPis, S("Alíquota em percentual"));
    } else {
        wValor(tcDe4, QStringLiteral("R04"), QStringLiteral("qBCProd"), 1, 16, 0, st.qBCProd, S("Quantidade vendida"));
        wValor(tcDe4, QStringLiteral("R05"), QStringLiteral("vAliqProd"), 1, 15, 0, st.vAliqProd, S("Alíquota em reais"));
    }
    if (Completo())
        wValor(tcDe2, QStringLiteral("R06"), QStringLiteral("vPIS"), 1, 15, 1, st.vPIS, S("Valor do PIS"));
    Gerador.wGrupo(QStringLiteral("/PISST"));
}

void TCFeW::GerarCOFINSST(const TCOFINSST& st)
{
    // Same rule as in GerarPISST, with the COFINS fields: no positive amount means no group.
    if (!(Positivo(st.vBC) || Positivo(st.pCOFINS) || Positivo(st.qBCProd) || Positivo(st.vAliqProd) || Positivo(st.vCOFINS)))
        return;
    Gerador.wGrupo(QStringLiteral("COFINSST"), QStringLiteral("T01"));
    if (!Positivo(st.qBCProd + st.vAliqProd)) {
        wValor(tcDe2, QStringLiteral("T02"), QStringLiteral("vBC"), 1, 15, 0, st.vBC, S("Valor da base de cálculo"));
        wValor(tcDe4, QStringLiteral("T03"), QStringLiteral("pCOFINS"), 5, 5, 0, st.pCOFINS, S("Alíquota em percentual"));
    } else {
        wValor(tcDe4, QStringLiteral("T04"), QStringLiteral("qBCProd"), 1, 16, 0, st.qBCProd, S("Quantidade vendida"));
        wValor(tcDe4, QStringLiteral("T05"), QStringLiteral("vAliqProd"), 1, 15, 0, st.vAliqProd, S("Alíquota em reais"));
    }
    if (Completo())
        wValor(tcDe2, QStringLiteral("T06"), QStringLiteral("vCOFINS"), 1, 15, 0, st.vCOFINS, S("Valor da COFINS"));
    Gerador.wGrupo(QStringLiteral("/COFINSST"));
}

void TCFeW::GerarISSQN(const TISSQN& iss)
{
    // If all four amounts are zero nothing is written, and the item's imposto then holds neither
    // ICMS nor ISSQN, because GerarImpostos has already chosen this branch.
    if (!(Positivo(iss.vDeducISSQN) || Positivo(iss.vBC) || Positivo(iss.vAliq) || Positivo(iss.vISSQN)))
        return;
    Gerador.wGrupo(QStringLiteral("ISSQN"), QStringLiteral("U01"));
    wValor(tcDe2, QStringLiteral("U02"), QStringLiteral("vDeducISSQN"), 1, 15, 1, iss.vDeducISSQN, S("Valor das deduções para ISSQN"));
    // The base and, below, the tax itself are for the full document. Deductions and rate go out in
    // both modes.
    if (Completo())
        wValor(tcDe2, QStringLiteral("U03"), QStringLiteral("vBC"), 1, 15, 1, iss.vBC, S("Valor da base de cálculo do ISSQN"));
    wValor(tcDe2, QStringLiteral("U04"), QStringLiteral("vAliq"), 5, 5, 1, iss.vAliq, S("Alíquota do ISSQN"));
    if (Completo())
        wValor(tcDe2, QStringLiteral("U05"), QStringLiteral("vISSQN"), 1, 15, 1, iss.vISSQN, S("Valor do ISSQN"));
    Gerador.wCampo(tcInt, QStringLiteral("U06"), QStringLiteral("cMunFG"), 7, 7, 0, iss.cMunFG,
                   S("Município de ocorrência do fato gerador"));
    if (!ValidarCodigoMunicipio(iss.cMunFG))
        Gerador.wAlerta(QStringLiteral("U06"), QStringLiteral("cMunFG"), S("Município de ocorrência do fato gerador"),
                        kConteudoInvalido);
    Gerador.wCampo(tcStr, QStringLiteral("U07"), QStringLiteral("cListServ"), 5, 5, 0, iss.cListServ, S("Item da lista de serviços"));
    // A blank item is not checked, since the field is passed as optional. Otherwise only the
    // digits are looked up: "14.01" becomes 1401. Text without digits fails the conversion and
    // raises the alert without a lookup.
    if (Opcoes.ValidarListaServicos && !iss.cListServ.trimmed().isEmpty()) {
        bool ok = false;
        const int codigo = SoDigitos(iss.cListServ).toInt(&ok);
        if (!ok || !ValidarCodigoListaServico(codigo))
            Gerador.wAlerta(QStringLiteral("U07"), QStringLiteral("cListServ"), S("Item da lista de serviços"), kConteudoInvalido);
    }
    Gerador.wCampo(tcStr, QStringLiteral("U08"), QStringLiteral("cServTribMun"), 20, 20, 0, iss.cServTribMun,
                   S("Código de tributação pelo ISSQN do município"));
    // Greater than zero whenever this line is reached through GerarImpostos, which calls this
    // method on that condition.
    Gerador.wCampo(tcInt, QStringLiteral("U09"), QStringLiteral("cNatOp"), 2, 2, 1, iss.cNatOp, S("Natureza da operação de ISSQN"));
    Gerador.wCampo(tcStr, QStringLiteral("U10"), QStringLiteral("indIncFisc"), 1, 1, 1, indIncentivoToStr(iss.indIncFisc),
                   S("Indicador de incentivo fiscal do ISSQN"));
    Gerador.wGrupo(QStringLiteral("/ISSQN"));
}

void TCFeW::GerarTotal()
{
    const TTotal& t = m_cfe.Total;
    Gerador.wGrupo(QStringLiteral("total"), QStringLiteral("W01"));
    // The ICMS totals, the document total and the ISSQN totals are for the full document. The
    // discount or surcharge on the subtotal and the approximate taxes, further down, go out in
    // both modes.
    if (Completo()) {
        const TICMSTot& i = t.ICMSTot;
        // The test covers the group as a whole. Once one total is positive, all eight are written,
        // those at zero included.
        if (Positivo(i.vICMS) || Positivo(i.vProd) || Positivo(i.vDesc) || Positivo(i.vPIS) || Positivo(i.vCOFINS)
            || Positivo(i.vPISST) || Positivo(i.vCOFINSST) || Positivo(i.vOutro)) {
            Gerador.wGrupo(QStringLiteral("ICMSTot"), QStringLiteral("W02"));
            wValor(tcDe2, QStringLiteral("W03"), QStringLiteral("vICMS"), 1, 15, 1, i.vICMS, S("Valor total do ICMS"));
            wValor(tcDe2, QStringLiteral("W04"), QStringLiteral("vProd"), 1, 15, 1, i.vProd, S("Valor total dos produtos"));
            wValor(tcDe2, QStringLiteral("W05"), QStringLiteral("vDesc"), 1, 15, 1, i.vDesc, S("Valor total dos descontos"));
            wValor(tcDe2, QStringLiteral("W06"), QStringLiteral("vPIS"), 1, 15, 1, i.vPIS, S("Valor total do PIS"));
            wValor(tcDe2, QStringLiteral("W07"), QStringLiteral("vCOFINS"), 1, 15, 1, i.vCOFINS, S("Valor total da COFINS"));
            wValor(tcDe2, QStringLiteral("W08"), QStringLiteral("vPISST"), 1, 15, 1, i.vPISST, S("Valor total do PIS ST"));
            wValor(tcDe2, QStringLiteral("W09"), QStringLiteral("vCOFINSST"), 1, 15, 1, i.vCOFINSST, S("Valor total da COFINS ST"));
            wValor(tcDe2, QStringLiteral("W10"), QStringLiteral("vOutro"), 1, 15, 1, i.vOutro, S("Outras despesas acessórias"));
            Gerador.wGrupo(QStringLiteral("/ICMSTot"));
        }
        // Stands between the two groups because its place in the layout is there. It is written
        // even when both groups are left out.
        wValor(tcDe2, QStringLiteral("W11"), QStringLiteral("vCFe"), 1, 15, 1, t.vCFe, S("Valor total do CF-e"));
        const TISSQNtot& s = t.ISSQNtot;
        // Same approach as for ICMSTot: a sale without services has no ISSQNtot group, and one
        // positive total brings in all six fields.
        if (Positivo(s.vBC) || Positivo(s.vISS) || Positivo(s.vPIS) || Positivo(s.vCOFINS) || Positivo(s.vPISST)
            || Positivo(s.vCOFINSST)) {
            Gerador.wGrupo(QStringLiteral("ISSQNtot"), QStringLiteral("W12"));
            wValor(tcDe2, QStringLiteral("W13"), QStringLiteral("vBC"), 1, 15, 1, s.vBC, S("Base de cálculo do ISSQN"));
            wValor(tcDe2, QStringLiteral("W14"), QStringLiteral("vISS"), 1, 15, 1, s.vISS, S("Valor total do ISSQN"));
            wValor(tcDe2, QStringLiteral("W15"), QStringLiteral("vPIS"), 1, 15, 1, s.vPIS, S("Valor total do PIS sobre serviços"));
            wValor(tcDe2, QStringLiteral("W16"), QStringLiteral("vCOFINS"), 1, 15, 1, s.vCOFINS,
                   S("Valor total da COFINS sobre serviços"));
            wValor(tcDe2, QStringLiteral("W17"), QStringLiteral("vPISST"), 1, 15, 1, s.vPISST, S("Valor total do PIS ST sobre serviços"));
            wValor(tcDe2, QStringLiteral("W18"), QStringLiteral("vCOFINSST"), 1, 15, 1, s.vCOFINSST,
                   S("Valor total da COFINS ST sobre serviços"));
            Gerador.wGrupo(QStringLiteral("/ISSQNtot"));
        }
    }
    const TDescAcrEntr& d = t.DescAcrEntr;
    // Both fields are passed as optional inside the group, unlike the totals above, as normally
    // only one of discount and surcharge applies.
    if (Positivo(d.vDescSubtot) || Positivo(d.vAcresSubtot)) {
        Gerador.wGrupo(QStringLiteral("DescAcrEntr"), QStringLiteral("W19"));
        wValor(tcDe2, QStringLiteral("W20"), QStringLiteral("vDescSubtot"), 1, 15, 0, d.vDescSubtot, S("Desconto sobre subtotal"));
        wValor(tcDe2, QStringLiteral("W21"), QStringLiteral("vAcresSubtot"), 1, 15, 0, d.vAcresSubtot, S("Acréscimo sobre subtotal"));
        Gerador.wGrupo(QStringLiteral("/DescAcrEntr"));
    }
    wValor(tcDe2, QStringLiteral("W22"), QStringLiteral("vCFeLei12741"), 1, 15, 1, t.vCFeLei12741,
           S("Valor aproximado dos tributos do CF-e"));
    Gerador.wGrupo(QStringLiteral("/total"));
}

void TCFeW::GerarPagamento()
{
    const TMPCollection& pagto = m_cfe.Pagto;
    Gerador.wGrupo(QStringLiteral("pgto"), QStringLiteral("WA01"));
    // Only warns: the loop below still writes every payment, so eleven payments give eleven MP
    // groups and one alert.
    if (pagto.Count() > 10)
        Gerador.wAlerta(QStringLiteral("WA02"), QStringLiteral("MP"), S("Meio de pagamento"),
                        Alerta("Número de ocorrências maior que o máximo permitido - Máximo ", 10));
    for (qsizetype i = 0; i < pagto.Count(); ++i) {
        const TMPCollectionItem& mp = pagto[i];
        Gerador.wGrupo(QStringLiteral("MP"), QStringLiteral("WA02"));
        Gerador.wCampo(tcStr, QStringLiteral("WA03"), QStringLiteral("cMP"), 2, 2, 0, CodigoMPToStr(mp.cMP), S("Código do meio de pagamento"));
        wValor(tcDe2, QStringLiteral("WA04"), QStringLiteral("vMP"), 1, 15, 1, mp.vMP, S("Valor do meio de pagamento"));
        Gerador.wCampo(tcInt, QStringLiteral("WA05"), QStringLiteral("cAdmC"), 3, 3, 0, mp.cAdmC, S("Credenciadora de cartão"));
        Gerador.wGrupo(QStringLiteral("/MP"));
    }
    // The change belongs to the collection and not to a single payment, so it is written once,
    // after the loop.
    if (Completo())
        wValor(tcDe2, QStringLiteral("WA06"), QStringLiteral("vTroco"), 1, 15, 1, pagto.vTroco, S("Valor do troco"));
    Gerador.wGrupo(QStringLiteral("/pgto"));
}

void TCFeW::GerarInformacoesAdicionais()
{
    const TInfAdic& inf = m_cfe.InfAdic;
    // Leaves only when the text is blank and InfAdic.obsFisco is empty. The list used from 0.08
    // on, m_cfe.obsFisco, has no part in this test, as it is written outside this group.
    if (inf.infCpl.trimmed().isEmpty() && inf.obsFisco.Count() == 0)
        return;
    Gerador.wGrupo(QStringLiteral("infAdic"), QStringLiteral("Z01"));
    {
        // The taxpayer's text keeps its runs of spaces.
        TEspacosPreservados espacos(Gerador.Opcoes);
        // The enclosing block limits the changed option to this field; the observations below are
        // written with the writer's own setting again.
        Gerador.wCampo(tcStr, QStringLiteral("Z02"), QStringLiteral("infCpl"), 1, 5000, 0, inf.infCpl,
                       S("Informações complementares de interesse do contribuinte"));
    }
    // Counterpart of the test in GerarXml: up to 0.07 the observations stay inside infAdic, with
    // ids Z03 to Z05.
    if (m_cfe.infCFe.versaoDadosEnt <= k007 && Completo())
        GerarObsFisco(inf.obsFisco, QStringLiteral("Z03"), QStringLiteral("Z04"), QStringLiteral("Z05"));
    Gerador.wGrupo(QStringLiteral("/infAdic"));
}

// The ids are parameters because the same structure is written in two places, under Z03 to Z05 or
// under ZA01 to ZA03. idLista serves only the alert about the count.
void TCFeW::GerarObsFisco(const TobsFiscoCollection& lista, const QString& idLista, const QString& idEntrada,
                          const QString& idTexto)
{
    if (lista.Count() > 10)
        Gerador.wAlerta(idLista, QStringLiteral("obsFisco"), S("Observação do fisco"),
                        Alerta("Número de ocorrências maior que o máximo permitido - Máximo ", 10));
    for (qsizetype i = 0; i < lista.Count(); ++i) {
        const TobsFiscoCollectionItem& obs = lista[i];
        // Trimmed first, so a name made of blanks is reported as empty and outer spaces do not
        // count towards the limit of 20.
        const QString campo = obs.xCampo.trimmed();
        Gerador.wGrupo(QStringLiteral("obsFisco xCampo=\"%1\"").arg(EscaparXML(campo)), idEntrada);
        // Measures the name before escaping, so an ampersand counts as one character although it
        // takes more in the XML. A name that is too long is still written whole.
        if (campo.size() > 20)
            Gerador.wAlerta(idEntrada, QStringLiteral("xCampo"), S("Identificação do campo"), S("Tamanho maior que o máximo permitido"));
        // The group has already been opened with xCampo="" at this point; the alert is what marks
        // the name as missing.
        if (campo.isEmpty())
            Gerador.wAlerta(idEntrada, QStringLiteral("xCampo"), S("Identificação do campo"), S("Nenhum valor informado"));
        Gerador.wCampo(tcStr, idTexto, QStringLiteral("xTexto"), 1, 60, 1, obs.xTexto, S("Conteúdo do campo"));
        Gerador.wGrupo(QStringLiteral("/obsFisco"));
    }
}

void TCFeW::GerarAssinatura()
{
    const TSignature& s = m_cfe.signature;
    // Signed means that digest, signature value and certificate are all present; unsigned means
    // that all three are missing. A half-filled signature is neither, so both conditional options
    // leave it out and only taSempre writes it.
    const bool assinada = !s.DigestValue.isEmpty() && !s.SignatureValue.isEmpty() && !s.X509Certificate.isEmpty();
    const bool semAssinatura = s.DigestValue.isEmpty() && s.SignatureValue.isEmpty() && s.X509Certificate.isEmpty();
    bool escrever = false;
    switch (Opcoes.GerarTagAssinatura) {
    case taNunca: escrever = false; break;
    case taSempre: escrever = true; break;
    case taSomenteSeAssinada: escrever = assinada; break;
    case taSomenteParaNaoAssinada: escrever = semAssinatura; break;
    }
    if (!escrever)
        return;
    // Changes the document itself, so m_cfe keeps this URI after the call. This has to come before
    // GerarXML, which builds the signature's text.
    m_cfe.signature.URI = SoDigitos(m_cfe.infCFe.ID);
    // The signature has a writer of its own. Copying the indentation setting makes the inserted
    // block look like the rest of the document.
    m_cfe.signature.Gerador.Opcoes.IdentarXML = Gerador.Opcoes.IdentarXML;
    m_cfe.signature.GerarXML();
    // The signature's text is already finished XML, so it is passed on as one block and not as a
    // field.
    Gerador.wTexto(m_cfe.signature.Gerador.ArquivoFormatoXML);
}

}  // namespace vovCFeW
