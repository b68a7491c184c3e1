// The item's tax group apart from ICMS: IPI, II, PIS and COFINS with their substitution groups,
// ISSQN, the ICMS of the destination state, and the returned tax.
#include "vovNFeW.h"

#include <vovAuxiliar.h>

#include <array>

namespace {

// Default-constructed and used as zero in the comparisons of this file, to tell whether an amount
// or a rate was filled in.
const plat::Decimal kZero;

// Shared by the two forms of the group in GerarPISST; GerarPISouCOFINS takes its text from kPIS
// instead.
const QString kDescricaoPIS = QStringLiteral("Valor do PIS");

}  // namespace

// Writes an item's `imposto` group. The item is taken either as a service, with ISSQN, or as
// goods, with ICMS and II, and PIS and COFINS follow in both cases. Most of the methods called
// here decide for themselves whether they have anything to write, so they are called without a
// test; the destination state's ICMS is the exception. The calls follow the order of the elements
// in the document and cannot be swapped freely.
void TNFeW::GerarImpostos(const TDetCollectionItem& det)
{
    const TImposto& imposto = det.Imposto;
    const double versao = VersaoDF();
    Gerador.wGrupo(QStringLiteral("imposto"), QStringLiteral("M01"));
    wValor(tcDe2, QStringLiteral("M02"), QStringLiteral("vTotTrib"), 1, 15, 0, imposto.vTotTrib, QStringLiteral("Valor Aproximado Total de Tributos"));
    // A service is recognised by its tax situation or, above layout 3.00, by a service list code.
    // With no situation set and the code 14.01, layout 3.10 takes the item as a service and layout
    // 2.00 takes it as goods.
    const bool servico = imposto.ISSQN.cSitTrib != ISSQNcSitTribVazio || (versao > 3.00 && !imposto.ISSQN.cListServ.isEmpty());
    if (servico) {
        // A service may carry IPI beside ISSQN from layout 3.00 on; before that the group is left
        // out even when it is filled.
        if (versao >= 3.00)
            GerarIPI(imposto.IPI);
        GerarISSQN(imposto.ISSQN);
    } else {
        GerarICMS(imposto.ICMS);
        GerarIPI(imposto.IPI);
        // Takes the whole item because the CFOP, which is outside the tax data, can also call for
        // the group.
        GerarII(det);
    }
    GerarPIS(imposto.PIS);
    GerarPISST(imposto.PISST);
    GerarCOFINS(imposto.COFINS);
    GerarCOFINSST(imposto.COFINSST);
    // GerarICMSUFDestino makes no test of its own, so the decision is here: without a positive
    // sharing percentage the group is left out, whatever its other fields hold.
    if (imposto.ICMSUFDest.pICMSInterPart > kZero)
        GerarICMSUFDestino(imposto.ICMSUFDest);
    Gerador.wGrupo(QStringLiteral("/imposto"));
}

// Writes the IPI group in one of two forms: IPINT, with the CST alone, or IPITrib, with base and
// rate or quantity and unit value. Three tests can end it before anything is opened, so no empty
// group is left behind.
void TNFeW::GerarIPI(const TIPI& ipi)
{
    // Other models get no IPI group at all, whatever the item holds.
    if (m_nfe.Ide.modelo != 55)
        return;
    // Relies on the order of the enumeration: the taxed codes up to ipi99 come first and the
    // untaxed ones after it. A new enumerator in the wrong place would change the form written.
    const bool naoTributado = ipi.CST > ipi99;
    if (naoTributado && !Opcoes.GerarTagIPIparaNaoTributado)
        return;
    // Data left at its defaults means no IPI. The test reads the framing code as given, before 999
    // takes the place of an empty one, and a filled code alone is enough to write the group.
    if (ipi.cEnq.isEmpty() && ipi.CST == ipi00 && ipi.vBC.ehZero() && ipi.qUnid.ehZero() && ipi.vUnid.ehZero()
        && ipi.pIPI.ehZero() && ipi.vIPI.ehZero())
        return;
    Gerador.wGrupo(QStringLiteral("IPI"), QStringLiteral("O01"));
    if (VersaoDF() < 4.00)
        Gerador.wCampo(tcStr, QStringLiteral("O02"), QStringLiteral("clEnq"), 1, 5, 0, ipi.clEnq,
                       QStringLiteral("Classe de enquadramento do IPI para Cigarros e Bebidas"));
    Gerador.wCampo(tcStr, QStringLiteral("O03"), QStringLiteral("CNPJProd"), 14, 14, 0, ipi.CNPJProd,
                   QStringLiteral("CNPJ do produtor da mercadoria, quando diferente do emitente"));
    Gerador.wCampo(tcStr, QStringLiteral("O04"), QStringLiteral("cSelo"), 1, 60, 0, ipi.cSelo, QStringLiteral("Código do selo"));
    Gerador.wCampo(tcInt, QStringLiteral("O05"), QStringLiteral("qSelo"), 1, 12, 0, ipi.qSelo, QStringLiteral("Quantidade de selo de controle"));
    // An empty framing code goes out as the layout's "other" (999); the note itself is left as given,
    // as the writer changes nothing in it but the key.
    const QString cEnq = ipi.cEnq.isEmpty() ? QStringLiteral("999") : ipi.cEnq;
    Gerador.wCampo(tcStr, QStringLiteral("O06"), QStringLiteral("cEnq"), 3, 3, 1, cEnq, QStringLiteral("Código de Enquadramento Legal do IPI"));
    // The same element opens both forms, so it is shared by them.
    const auto cst = [&] {
        Gerador.wCampo(tcStr, QStringLiteral("O09"), QStringLiteral("CST"), 2, 2, 1, CstIpiToStr(ipi.CST), QStringLiteral("Código da situação tributária"));
    };
    // Untaxed codes carry no amounts; any that are filled in are not written.
    if (naoTributado) {
        Gerador.wGrupo(QStringLiteral("IPINT"), QStringLiteral("O08"));
        cst();
        Gerador.wGrupo(QStringLiteral("/IPINT"));
    } else {
        // The sums serve only as tests for either part being filled in; they are never written.
        const plat::Decimal valor = ipi.pIPI + ipi.vBC;
        const plat::Decimal quantidade = ipi.vUnid + ipi.qUnid;
        // The alert reports the conflict and does not stop the writing. With vBC 100, pIPI 5 and
        // qUnid 10 the alert is given, and then the quantity form is written.
        if (valor > kZero && quantidade > kZero)
            Gerador.wAlerta(QStringLiteral("O07"), QStringLiteral("IPITrib"), QStringLiteral("IPI Tributável"),
                            QStringLiteral("As TAG <vBC> e <pIPI> não podem ser informadas em conjunto com as TAG <qUnid> e <vUnid>"));
        Gerador.wGrupo(QStringLiteral("IPITrib"), QStringLiteral("O07"));
        cst();
        // The quantity decides when both are filled, and when neither is, the value form goes out
        // with its zeros.
        if (quantidade <= kZero) {
            wValor(tcDe2, QStringLiteral("O10"), QStringLiteral("vBC"), 1, 15, 1, ipi.vBC, QStringLiteral("Valor da BC do ICMS"));
            wTaxa(QStringLiteral("O13"), QStringLiteral("pIPI"), 1, ipi.pIPI, QStringLiteral("Alíquota do IPI"));
        } else {
            // Quantity and unit value are written with tcDe4, where the base of the other form
            // uses tcDe2.
            wValor(tcDe4, QStringLiteral("O11"), QStringLiteral("qUnid"), 1, 16, 1, ipi.qUnid,
                   QStringLiteral("Quantidade total na unidade padrão para tributação (somente para os produtos tributados por unidade)"));
            wValor(tcDe4, QStringLiteral("O12"), QStringLiteral("vUnid"), 1, 15, 1, ipi.vUnid, QStringLiteral("Valor por Unidade Tributável"));
        }
        // Common to both forms, and last in the group.
        wValor(tcDe2, QStringLiteral("O14"), QStringLiteral("vIPI"), 1, 15, 1, ipi.vIPI,
               QStringLiteral("Valor do Imposto sobre Produtos Industrializados"));
        Gerador.wGrupo(QStringLiteral("/IPITrib"));
    }
    Gerador.wGrupo(QStringLiteral("/IPI"));
}

// Writes the import tax when one of its four amounts is positive or the operation is an import.
// Once the group is opened the four elements are all passed with occurrence 1, zeros included.
void TNFeW::GerarII(const TDetCollectionItem& det)
{
    const TII& ii = det.Imposto.II;
    // CFOP codes starting with 3 are entries from abroad. For those, such as 3102, the group is
    // written even if all its amounts are zero.
    const bool importacao = det.Prod.CFOP.trimmed().startsWith(QLatin1Char('3'));
    if (!(ii.vBc > kZero || ii.vDespAdu > kZero || ii.vII > kZero || ii.vIOF > kZero || importacao))
        return;
    Gerador.wGrupo(QStringLiteral("II"), QStringLiteral("P01"));
    wValor(tcDe2, QStringLiteral("P02"), QStringLiteral("vBC"), 1, 15, 1, ii.vBc, QStringLiteral("Valor da BC do ICMS"));
    wValor(tcDe2, QStringLiteral("P03"), QStringLiteral("vDespAdu"), 1, 15, 1, ii.vDespAdu, QStringLiteral("Valor das despesas aduaneiras"));
    wValor(tcDe2, QStringLiteral("P04"), QStringLiteral("vII"), 1, 15, 1, ii.vII, QStringLiteral("Valor do Imposto de Importação"));
    wValor(tcDe2, QStringLiteral("P05"), QStringLiteral("vIOF"), 1, 15, 1, ii.vIOF, QStringLiteral("Valor do Imposto sobre operações Financeiras"));
    Gerador.wGrupo(QStringLiteral("/II"));
}

namespace {

// PIS and COFINS share their shape; these are the names that differ.
struct Contribuicao {
    // The stem of the tags: Tags adds the suffix of each form to it.
    const char16_t* grupo;
    // The first character of the layout ids, put before two digits by IdContribuicao.
    QChar letra;
    // Besides naming the element, this fills the %1 of the alert text, so the message cites pPIS
    // or pCOFINS.
    const char16_t* taxa;
    const char16_t* valor;
    const char16_t* descricaoTaxa;
    const char16_t* descricaoValor;
    // Used by the alert of the Outr form; the groups themselves are opened without a description.
    const char16_t* descricaoOutr;
};

const Contribuicao kPIS = {u"PIS", QLatin1Char('Q'), u"pPIS", u"vPIS", u"Alíquota do PIS (em percentual)", u"Valor do PIS",
                           u"Grupo PIS outras operações"};
const Contribuicao kCOFINS = {u"COFINS", QLatin1Char('S'), u"pCOFINS", u"vCOFINS", u"Alíquota da COFINS (em percentual)",
                              u"Valor do COFINS", u"Grupo COFINS outras operações"};

// The layout ids of a contribution's elements, its letter and two digits, made once.
const QString& IdContribuicao(bool cofins, int n)
{
    // Built on the first call and kept until the program ends, which is why a reference into it
    // can be returned. The language makes this initialisation happen once, even with several
    // threads.
    static const auto tabela = [] {
        std::array<std::array<QString, 12>, 2> t;
        // Index 0 is PIS and 1 is COFINS, the same choice made by the flag in the return below.
        for (int k = 0; k < 2; ++k) {
            // The numbers are padded to two digits: 7 gives Q07 for PIS and S07 for COFINS.
            for (int i = 0; i < 12; ++i)
                t[k][i] = (k ? kCOFINS : kPIS).letra + QString::number(i).rightJustified(2, QLatin1Char('0'));
        }
        return t;
    }();
    // There is no range check: `n` has to be from 0 to 11, and 11 is the highest asked for here.
    return tabela[cofins ? 1 : 0][n];
}

// A contribution's group tags, opening and closing, made once: the group itself and its four forms.
struct TagsContribuicao {
    // The values are indexes into both arrays and have to keep the order of `sufixos` in Tags.
    enum Forma { Grupo, Aliq, Qtde, NT, Outr };
    QString abre[5];
    // Each entry is the opening tag of the same index with a slash before it, the form that wGrupo
    // is given to close a group.
    QString fecha[5];
};

// Returns the ready-made tags of one contribution, so that an item does not have to join them
// again. The reference stays valid, as the table is a local static.
const TagsContribuicao& Tags(bool cofins)
{
    static const auto tabela = [] {
        std::array<TagsContribuicao, 2> t;
        // In the order of Forma; the empty first suffix gives the outer group its plain name.
        const char16_t* const sufixos[] = {u"", u"Aliq", u"Qtde", u"NT", u"Outr"};
        for (int k = 0; k < 2; ++k) {
            for (int f = 0; f < 5; ++f) {
                // For COFINS and the second suffix this gives COFINSAliq, and the next line turns
                // it into /COFINSAliq.
                t[k].abre[f] = Literal((k ? kCOFINS : kPIS).grupo) + Literal(sufixos[f]);
                t[k].fecha[f] = QLatin1Char('/') + t[k].abre[f];
            }
        }
        return t;
    }();
    return tabela[cofins ? 1 : 0];
}

}  // namespace

// PIS and COFINS: `indice` is the CST's position in its list (01-09, 49 ... 99), the same for both.
void TNFeW::GerarPISouCOFINS(bool cofins, int indice, const QString& cst, const plat::Decimal& vBC, const plat::Decimal& taxa,
                             const plat::Decimal& valor, const plat::Decimal& qBCProd, const plat::Decimal& vAliqProd)
{
    // Holds the names that differ; from here on the code is the same for both contributions.
    const Contribuicao& c = cofins ? kCOFINS : kPIS;
    // 01 .. 09 are 0 .. 8, 49 is 9 and 99 the last (32).
    const bool naoTributado = indice >= 3 && indice <= 8;
    // From 49 on the code does not fix the form, so the amounts choose it further down.
    const bool outras = indice >= 9;
    // Also covers the quantity fields, so a contribution charged by unit is not taken for an empty
    // one.
    const bool todosZero = vBC.ehZero() && taxa.ehZero() && valor.ehZero() && qBCProd.ehZero() && vAliqProd.ehZero();
    // Model 55 is never cut short here. In other models a contribution with nothing filled in is
    // dropped, except for 04 to 09, 49 and 99: with all zeros, CST 01 writes nothing and CST 49
    // still writes its group.
    if (m_nfe.Ide.modelo != 55 && todosZero && !naoTributado && indice != 9 && indice != 32)
        return;
    const TagsContribuicao& tags = Tags(cofins);
    // The return type is spelled out so that the reference into the static table is passed on;
    // without it the lambda would return a copy.
    const auto id = [cofins](int n) -> const QString& { return IdContribuicao(cofins, n); };
    const auto campoCST = [&] {
        Gerador.wCampo(tcStr, id(6), QStringLiteral("CST"), 2, 2, 1, cst, QStringLiteral("Código da situação tributária"));
    };
    const auto formaValor = [&] {
        campoCST();
        wValor(tcDe2, id(7), QStringLiteral("vBC"), 1, 15, 1, vBC, QStringLiteral("Valor da BC do ICMS"));
        wTaxa(id(8), Literal(c.taxa), 1, taxa, Literal(c.descricaoTaxa));
        wValor(tcDe2, id(9), Literal(c.valor), 1, 15, 1, valor, Literal(c.descricaoValor));
    };
    // The value has the lower id 9 but is written after 10 and 11: the sequence of calls follows
    // the document, not the numbers.
    const auto formaQuantidade = [&] {
        campoCST();
        wValor(tcDe4, id(10), QStringLiteral("qBCProd"), 1, 16, 1, qBCProd, QStringLiteral("BC da CIDE"));
        wValor(tcDe4, id(11), QStringLiteral("vAliqProd"), 1, 15, 1, vAliqProd, QStringLiteral("Valor da alíquota (em reais)"));
        wValor(tcDe2, id(9), Literal(c.valor), 1, 15, 1, valor, Literal(c.descricaoValor));
    };
    Gerador.wGrupo(tags.abre[TagsContribuicao::Grupo], id(1));
    // Remembers which inner group was opened, so that the end of the method can close the matching
    // one.
    int forma = TagsContribuicao::Grupo;
    // Codes 01 and 02, charged by a percentage on the base.
    if (indice <= 1) {
        forma = TagsContribuicao::Aliq;
        Gerador.wGrupo(tags.abre[forma], id(2));
        formaValor();
    } else if (indice == 2) {
        // Code 03, charged by quantity.
        forma = TagsContribuicao::Qtde;
        Gerador.wGrupo(tags.abre[forma], id(3));
        formaQuantidade();
    } else if (naoTributado) {
        // Codes 04 to 09 carry the CST and no amounts.
        forma = TagsContribuicao::NT;
        Gerador.wGrupo(tags.abre[forma], id(4));
        campoCST();
    } else if (outras) {
        forma = TagsContribuicao::Outr;
        const QString& sub = tags.abre[forma];
        // A sum used as a test for either field being filled in.
        const plat::Decimal quantidade = vAliqProd + qBCProd;
        // As in the IPI, the conflict is reported and the writing goes on. With vBC 100, a rate of
        // 1.65 and qBCProd 5 the alert is given and the quantity form follows, so the base and the
        // rate do not appear.
        if (taxa + vBC > kZero && quantidade > kZero)
            Gerador.wAlerta(id(5), sub, Literal(c.descricaoOutr),
                            QStringLiteral("As TAG <vBC> e <%1> não podem ser informadas em conjunto com as TAG <qBCProd> e <vAliqProd>")
                                .arg(Literal(c.taxa)));
        Gerador.wGrupo(sub, id(5));
        // With everything at zero the value form is written.
        if (quantidade <= kZero)
            formaValor();
        else
            formaQuantidade();
    }
    // The inner group has to be closed before the outer one.
    if (forma != TagsContribuicao::Grupo)
        Gerador.wGrupo(tags.fecha[forma]);
    Gerador.wGrupo(tags.fecha[TagsContribuicao::Grupo]);
}

void TNFeW::GerarPIS(const TPIS& pis)
{
    // The cast is what makes the CST an index, so the enumeration has to keep the order of the
    // list that GerarPISouCOFINS counts on: 01 is 0, 49 is 9, 99 is 32.
    GerarPISouCOFINS(false, static_cast<int>(pis.CST), CstPisToStr(pis.CST), pis.vBC, pis.pPIS, pis.vPIS, pis.qBCProd, pis.vAliqProd);
}

void TNFeW::GerarCOFINS(const TCOFINS& cofins)
{
    // The index ranges are shared with PIS, so both enumerations have to stay in step.
    GerarPISouCOFINS(true, static_cast<int>(cofins.CST), CstCofinsToStr(cofins.CST), cofins.vBC, cofins.pCOFINS, cofins.vCOFINS,
                     cofins.qBCProd, cofins.vAliqProd);
}

// Writes PIS by substitution. Unlike the ordinary PIS it has no CST, so the filled fields alone
// choose between base with rate and quantity with unit value.
void TNFeW::GerarPISST(const TPISST& st)
{
    if (st.vBc <= kZero && st.pPis <= kZero && st.qBCProd <= kZero && st.vAliqProd <= kZero && st.vPIS <= kZero)
        return;
    // The base or the rate is enough: a base of 100 with the rate still at zero counts as charged
    // by value.
    const bool porValor = st.pPis + st.vBc > kZero;
    const bool porQuantidade = st.vAliqProd + st.qBCProd > kZero;
    if (porValor && porQuantidade)
        Gerador.wAlerta(QStringLiteral("R01"), QStringLiteral("PISST"), QStringLiteral("Grupo de PIS Substituição Tributária"),
                        QStringLiteral("As TAG <vBC> e <pPIS> não podem ser informadas em conjunto com as TAG <qBCProd> e <vAliqProd>"));
    if (porValor) {
        Gerador.wGrupo(QStringLiteral("PISST"), QStringLiteral("R01"));
        wValor(tcDe2, QStringLiteral("R02"), QStringLiteral("vBC"), 1, 15, 1, st.vBc, QStringLiteral("Valor da BC do ICMS"));
        wTaxa(QStringLiteral("R03"), QStringLiteral("pPIS"), 1, st.pPis, QStringLiteral("Alíquota do PIS (em percentual)"));
        wValor(tcDe2, QStringLiteral("R06"), QStringLiteral("vPIS"), 1, 15, 1, st.vPIS, kDescricaoPIS);
        Gerador.wGrupo(QStringLiteral("/PISST"));
    }
    if (porQuantidade) {
        Gerador.wGrupo(QStringLiteral("PISST"), QStringLiteral("R01"));
        // Quantity and unit value go out with tcDe4, while the tax itself keeps tcDe2 as in the
        // other form.
        wValor(tcDe4, QStringLiteral("R04"), QStringLiteral("qBCProd"), 1, 16, 1, st.qBCProd, QStringLiteral("BC da CIDE"));
        wValor(tcDe4, QStringLiteral("R05"), QStringLiteral("vAliqProd"), 1, 15, 1, st.vAliqProd, QStringLiteral("Valor da alíquota (em reais)"));
        wValor(tcDe2, QStringLiteral("R06"), QStringLiteral("vPIS"), 1, 15, 1, st.vPIS, kDescricaoPIS);
        Gerador.wGrupo(QStringLiteral("/PISST"));
    }
}

// The counterpart of GerarPISST for COFINS, with ids under T and its own field names. The two are
// separate code, so a change of rule in one has to be repeated in the other.
void TNFeW::GerarCOFINSST(const TCOFINSST& st)
{
    if (st.vBC <= kZero && st.pCOFINS <= kZero && st.qBCProd <= kZero && st.vAliqProd <= kZero && st.vCOFINS <= kZero)
        return;
    // The same tests by sum as in GerarPISST, here on pCOFINS and vBC.
    const bool porValor = st.pCOFINS + st.vBC > kZero;
    const bool porQuantidade = st.vAliqProd + st.qBCProd > kZero;
    if (porValor && porQuantidade)
        Gerador.wAlerta(QStringLiteral("T01"), QStringLiteral("COFINSST"), QStringLiteral("Grupo de COFINS Substituição Tributária"),
                        QStringLiteral("As TAG <vBC> e <pCOFINS> não podem ser informadas em conjunto com as TAG <qBCProd> e <vAliqProd>"));
    if (porValor) {
        Gerador.wGrupo(QStringLiteral("COFINSST"), QStringLiteral("T01"));
        wValor(tcDe2, QStringLiteral("T02"), QStringLiteral("vBC"), 1, 15, 1, st.vBC, QStringLiteral("Valor da BC do ICMS"));
        wTaxa(QStringLiteral("T03"), QStringLiteral("pCOFINS"), 1, st.pCOFINS, QStringLiteral("Alíquota da COFINS (em percentual)"));
        wValor(tcDe2, QStringLiteral("T06"), QStringLiteral("vCOFINS"), 1, 15, 1, st.vCOFINS, QStringLiteral("Valor do COFINS"));
        Gerador.wGrupo(QStringLiteral("/COFINSST"));
    }
    if (porQuantidade) {
        Gerador.wGrupo(QStringLiteral("COFINSST"), QStringLiteral("T01"));
        wValor(tcDe4, QStringLiteral("T04"), QStringLiteral("qBCProd"), 1, 16, 1, st.qBCProd, QStringLiteral("BC da CIDE"));
        wValor(tcDe4, QStringLiteral("T05"), QStringLiteral("vAliqProd"), 1, 15, 1, st.vAliqProd, QStringLiteral("Valor da alíquota (em reais)"));
        wValor(tcDe2, QStringLiteral("T06"), QStringLiteral("vCOFINS"), 1, 15, 1, st.vCOFINS, QStringLiteral("Valor do COFINS"));
        Gerador.wGrupo(QStringLiteral("/COFINSST"));
    }
}

// Writes the service tax. The elements vary with the layout: cSitTrib exists from 2.00 to below
// 3.00, and the deductions, discounts and indicators from 3.10. Bad codes raise alerts after their
// element has been written, and the group is still completed.
void TNFeW::GerarISSQN(const TISSQN& iss)
{
    // A municipality code or a service code is enough, so a service without any amount still gets
    // its group.
    if (!(iss.vBC > kZero || iss.vAliq > kZero || iss.vISSQN > kZero || iss.cMunFG >= 1 || !iss.cListServ.isEmpty()))
        return;
    const double versao = VersaoDF();
    Gerador.wGrupo(QStringLiteral("ISSQN"), QStringLiteral("U01"));
    wValor(tcDe2, QStringLiteral("U02"), QStringLiteral("vBC"), 1, 15, 1, iss.vBC, QStringLiteral("Valor da Base de Cálculo do ISSQN"));
    wTaxa(QStringLiteral("U03"), QStringLiteral("vAliq"), 1, iss.vAliq, QStringLiteral("Alíquota"));
    wValor(tcDe2, QStringLiteral("U04"), QStringLiteral("vISSQN"), 1, 15, 1, iss.vISSQN,
           QStringLiteral("Valor do Imposto sobre Serviço de Qualquer Natureza"));
    Gerador.wCampo(tcInt, QStringLiteral("U05"), QStringLiteral("cMunFG"), 7, 7, 1, iss.cMunFG, QStringLiteral("Código do Município FG"));
    // The writer checks the size of the code, and this checks the code itself.
    if (!ValidarCodigoMunicipio(iss.cMunFG))
        Gerador.wAlerta(QStringLiteral("U05"), QStringLiteral("cMunFG"), QStringLiteral("Código do Município FG"), QStringLiteral("Conteúdo inválido"));
    // The list code changed its shape: three or four characters before 3.10, exactly five from
    // then on.
    if (versao < 3.10)
        Gerador.wCampo(tcStr, QStringLiteral("U06"), QStringLiteral("cListServ"), 3, 4, 1, iss.cListServ, QStringLiteral("Lista Prestação de Serviços"));
    else
        Gerador.wCampo(tcStr, QStringLiteral("U06"), QStringLiteral("cListServ"), 5, 5, 1, iss.cListServ, QStringLiteral("Lista Prestação de Serviços"));
    // An empty code is left to the element above and is not looked up in the list.
    if (Opcoes.ValidarListaServicos && !iss.cListServ.isEmpty()) {
        // The list is searched by a number without the separator. From 3.10 on, 14.01 gives 14 and
        // 01, joined to 1401; the character at index 2 is dropped without being looked at. Older
        // layouts use the code as it stands.
        const QString codigo = versao >= 3.10 ? iss.cListServ.left(2) + iss.cListServ.mid(3, 2) : iss.cListServ;
        bool ok = false;
        int n = codigo.toInt(&ok);
        // A code that is not a number is looked up as 0.
        if (!ok)
            n = 0;
        if (!ValidarCodigoListaServico(n))
            Gerador.wAlerta(QStringLiteral("U06"), QStringLiteral("cListServ"), QStringLiteral("Lista Prestação de Serviços"), QStringLiteral("Conteúdo inválido"));
    }
    // U07 is used here and again for vDeducao below; the two layout ranges do not overlap, so one
    // document never has both.
    if (versao >= 2.00 && versao < 3.00)
        Gerador.wCampo(tcStr, QStringLiteral("U07"), QStringLiteral("cSitTrib"), 1, 1, 1, ISSQNcSitTribToStr(iss.cSitTrib),
                       QStringLiteral("Código de Tributação do ISSQN"));
    if (versao >= 3.10) {
        wValor(tcDe2, QStringLiteral("U07"), QStringLiteral("vDeducao"), 1, 15, 0, iss.vDeducao, QStringLiteral("Valor da Dedução"));
        wValor(tcDe2, QStringLiteral("U08"), QStringLiteral("vOutro"), 1, 15, 0, iss.vOutro, QStringLiteral("Valor Outras Deduções"));
        wValor(tcDe2, QStringLiteral("U09"), QStringLiteral("vDescIncond"), 1, 15, 0, iss.vDescIncond, QStringLiteral("Valor Desconto Incondicionado"));
        wValor(tcDe2, QStringLiteral("U10"), QStringLiteral("vDescCond"), 1, 15, 0, iss.vDescCond, QStringLiteral("Valor Desconto Condicionado"));
        wValor(tcDe2, QStringLiteral("U12"), QStringLiteral("vISSRet"), 1, 15, 0, iss.vISSRet, QStringLiteral("Valor Retenção ISS"));
        // indISS and indIncentivo are passed with occurrence 1, the other elements of this part
        // with 0.
        Gerador.wCampo(tcStr, QStringLiteral("U13"), QStringLiteral("indISS"), 1, 1, 1, indISSToStr(iss.indISS),
                       QStringLiteral("Indicador da Exigibilidade do ISS"));
        Gerador.wCampo(tcStr, QStringLiteral("U14"), QStringLiteral("cServico"), 1, 20, 0, iss.cServico, QStringLiteral("Código do Serviço"));
        Gerador.wCampo(tcInt, QStringLiteral("U15"), QStringLiteral("cMun"), 1, 7, 0, iss.cMun, QStringLiteral("Código do Município"));
        Gerador.wCampo(tcInt, QStringLiteral("U16"), QStringLiteral("cPais"), 1, 4, 0, iss.cPais, QStringLiteral("Código do País"));
        Gerador.wCampo(tcStr, QStringLiteral("U17"), QStringLiteral("nProcesso"), 1, 30, 0, iss.nProcesso, QStringLiteral("Número do Processo"));
        Gerador.wCampo(tcStr, QStringLiteral("U18"), QStringLiteral("indIncentivo"), 1, 1, 1, indIncentivoToStr(iss.indIncentivo),
                       QStringLiteral("Indicador de Incentivo Fiscal"));
    }
    Gerador.wGrupo(QStringLiteral("/ISSQN"));
}

// Writes the share of ICMS owed to the buyer's state. GerarImpostos has already checked that
// pICMSInterPart is positive, so the elements are written without further tests, apart from the
// one for the layout.
void TNFeW::GerarICMSUFDestino(const TICMSUFDest& uf)
{
    // Opened as the TXT's record NA.
    Gerador.wGrupo(QStringLiteral("ICMSUFDest"), QStringLiteral("NA"));
    wValor(tcDe2, QStringLiteral("NA03"), QStringLiteral("vBCUFDest"), 1, 15, 1, uf.vBCUFDest, QStringLiteral("Valor da BC do ICMS na UF do destinatário"));
    // The separate FCP base came with layout 4.00; older ones go straight from the ICMS base to
    // the rates.
    if (VersaoDF() >= 4.00)
        wValor(tcDe2, QStringLiteral("NA04"), QStringLiteral("vBCFCPUFDest"), 1, 15, 1, uf.vBCFCPUFDest,
               QStringLiteral("Valor da BC do ICMS na UF do destinatário"));
    wTaxa(QStringLiteral("NA05"), QStringLiteral("pFCPUFDest"), 1, uf.pFCPUFDest, QStringLiteral("Alíquota do ICMS realtivo ao Fundo de Combate à Pobreza"));
    wTaxa(QStringLiteral("NA07"), QStringLiteral("pICMSUFDest"), 1, uf.pICMSUFDest, QStringLiteral("Alíquota interna da UF do destinatário"));
    // Written with two fixed decimals in a size of 1 to 5, unlike the three rates around it, which
    // go through wTaxa.
    wValor(tcDe2, QStringLiteral("NA09"), QStringLiteral("pICMSInter"), 1, 5, 1, uf.pICMSInter, QStringLiteral("Alíquota interestadual das UF envolvidas"));
    wTaxa(QStringLiteral("NA11"), QStringLiteral("pICMSInterPart"), 1, uf.pICMSInterPart, QStringLiteral("Percentual provisório de partilha entre os Estados"));
    // The amounts come after all the rates, in the order FCP, destination state, state of origin.
    wValor(tcDe2, QStringLiteral("NA13"), QStringLiteral("vFCPUFDest"), 1, 15, 1, uf.vFCPUFDest,
           QStringLiteral("Valor do ICMS realtivo ao Fundo de Combate à Pobreza"));
    wValor(tcDe2, QStringLiteral("NA15"), QStringLiteral("vICMSUFDest"), 1, 15, 1, uf.vICMSUFDest,
           QStringLiteral("Valor do ICMS de partilha para a UF do destinatário"));
    wValor(tcDe2, QStringLiteral("NA17"), QStringLiteral("vICMSUFRemet"), 1, 15, 1, uf.vICMSUFRemet,
           QStringLiteral("Valor do ICMS de partilha para a UF do remetente"));
    Gerador.wGrupo(QStringLiteral("/ICMSUFDest"));
}

// Writes the returned tax as a group of its own; GerarImpostos does not call it. Nothing is tested
// here, so calling it is what decides that the group appears, zeros included.
void TNFeW::GerarImpostoDevolvido(const TDetCollectionItem& det)
{
    Gerador.wGrupo(QStringLiteral("impostoDevol"), QStringLiteral("U50"));
    wValor(tcDe2, QStringLiteral("U51"), QStringLiteral("pDevol"), 1, 5, 1, det.pDevol, QStringLiteral("Percentual da Mercadoria Devolvida"));
    // Has the same tag as the group of GerarIPI but another id and content; its place inside
    // impostoDevol tells them apart, so it has to be closed before that one.
    Gerador.wGrupo(QStringLiteral("IPI"), QStringLiteral("U60"));
    wValor(tcDe2, QStringLiteral("U61"), QStringLiteral("vIPIDevol"), 1, 15, 1, det.vIPIDevol, QStringLiteral("Valor do IPI Devolvido"));
    Gerador.wGrupo(QStringLiteral("/IPI"));
    Gerador.wGrupo(QStringLiteral("/impostoDevol"));
}
