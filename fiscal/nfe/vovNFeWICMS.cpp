// The ICMS group of an item: the variant chosen by CST or CSOSN and its elements in layout order.
#include "vovNFeW.h"

#include <vovAuxiliar.h>

#include <cstring>

namespace {

// The replacement descriptions below hold accented letters, so they are decoded as UTF-8; the
// replacement ids are plain ASCII and go through fromLatin1.
QString S(const char* texto) { return QString::fromUtf8(texto); }

// The money and rate elements of the group: id, rate or not, description.
struct ElementoICMS {
    const char16_t* tag;
    // The id is used unless the call to campo passes its own. It is not a key: vBCFCPSTRet and
    // vICMSDeson both hold N27a.
    const char16_t* id;
    // Chooses the writer in campo: false goes to wValor as tcDe2 with size 1 to 15, true to wTaxa
    // unless the call asks for two decimals.
    bool taxa;
    const char16_t* descricao;
};

// An element's name of the table against a name asked for (both ASCII).
bool MesmoNome(const char16_t* a, const char* b)
{
    // The terminator of `b` differs from any character left in `a`, so the loop stops at the end
    // of the shorter name and reads past neither.
    while (*a && char16_t(*b) == *a) {
        ++a;
        ++b;
    }
    // Both names must have ended, or a prefix would match: vBC against vBCST stops after three
    // letters with the S still unread, which gives false.
    return *a == 0 && *b == 0;
}

// Searched by tag, so the order of the rows has no effect on the output; the order of the campo
// calls sets that. A tag has to stay unique, as the first match wins, and needs an entry of the
// same name in `valores` of GerarICMS, or it would be written with a default Decimal.
const ElementoICMS kElementos[] = {
    {u"pRedBC", u"N14", true, u"Percentual da Redução de BC"},
    {u"vBC", u"N15", false, u"Valor da BC do ICMS"},
    {u"pICMS", u"N16", true, u"Alíquota do imposto"},
    {u"vICMSOp", u"N16a", false, u"Valor do ICMS"},
    {u"pDif", u"N16b", true, u"Alíquota do imposto"},
    {u"vICMSDif", u"N16c", false, u"Valor do ICMS"},
    {u"vICMS", u"N17", false, u"Valor do ICMS"},
    {u"vBCFCP", u"N17a", false, u"Valor da Base de Cálculo do FCP"},
    {u"pFCP", u"N17b", true, u"Percentual do ICMS relativo ao Fundo de Combate à Pobreza (FCP)"},
    {u"vFCP", u"N17c", false, u"Valor do ICMS relativo ao Fundo de Combate à Pobreza (FCP)"},
    {u"pMVAST", u"N19", true, u"Percentual da margem de valor Adicionado do ICMS ST"},
    {u"pRedBCST", u"N20", true, u"Percentual da Redução de BC do ICMS ST"},
    {u"vBCST", u"N21", false, u"Valor da BC do ICMS ST"},
    {u"pICMSST", u"N22", true, u"Alíquota do imposto do ICMS ST"},
    {u"vICMSST", u"N23", false, u"Valor do ICMS Substituição Tributaria"},
    {u"vBCFCPST", u"N23a", false, u"Valor da Base de Cálculo do FCP por Substituição Tributária"},
    {u"pFCPST", u"N23b", true, u"Percentual do FCP retido por Substituição Tributária"},
    {u"vFCPST", u"N23d", false, u"Valor do FCP retido por Substituição Tributária"},
    {u"pBCOp", u"N25", true, u"Percentual da BC operação própria"},
    {u"vBCSTRet", u"N26", false, u"Valor da BC do ICMS ST Retido"},
    {u"pST", u"N26a", true, u"Alíquota suportada pelo Consumidor Final"},
    {u"vICMSSubstituto", u"N26b", false, u"Valor do ICMS Substituto"},
    {u"vICMSSTRet", u"N27", false, u"Valor do ICMS Substituição Tributaria Retido"},
    {u"vBCFCPSTRet", u"N27a", false, u"Valor da Base de Cálculo do FCP por Substituição Tributária"},
    {u"pFCPSTRet", u"N27b", true, u"Percentual do FCP retido anteriormente por Substituição Tributária"},
    {u"vFCPSTRet", u"N27d", false, u"Valor do FCP retido por Substituição Tributária"},
    {u"vICMSDeson", u"N27a", false, u"Valor do ICMS Desoneração"},
    {u"pCredSN", u"N29", true, u"Alíquota aplicável de cálculo do crédito (Simples Nacional)."},
    {u"vCredICMSSN", u"N30", false,
     u"Valor crédito do ICMS que pode ser aproveitado nos termos do art. 23 da LC 123 (Simples Nacional)"},
    {u"vBCSTDest", u"N31", false, u"BC do ICMS ST da UF de destino"},
    {u"vICMSSTDest", u"N32", false, u"Valor do ICMS Substituição Tributaria da UF de Destino"},
    {u"pRedBCEfet", u"N34", true, u"Percentual de redução da base de cálculo efetiva"},
    {u"vBCEfet", u"N35", false, u"Valor da base de cálculo efetiva"},
    {u"pICMSEfet", u"N36", true, u"Alíquota do ICMS efetiva"},
    {u"vICMSEfet", u"N37", false, u"Valor do ICMS efetivo"},
};

// Gives the ending of the inner group's tag. It does not identify the code, because groups are
// shared: 40, 41 and 50 all give ICMS40, and the CST element inside tells them apart. A code
// without a case gives an empty suffix.
QString SufixoGrupoICMS(TvovCSTIcms cst, double versao)
{
    switch (cst) {
    case cst00: return QStringLiteral("00");
    case cst10: return QStringLiteral("10");
    case cst20: return QStringLiteral("20");
    case cst30: return QStringLiteral("30");
    case cst40:
    case cst41:
    case cst50: return QStringLiteral("40");
    case cst51: return QStringLiteral("51");
    case cst60: return QStringLiteral("60");
    case cst70: return QStringLiteral("70");
    case cst80: return QStringLiteral("80");
    case cst81: return QStringLiteral("81");
    case cst90: return QStringLiteral("90");
    case cstPart10:
    case cstPart90: return QStringLiteral("Part");
    case cstRep41: return QStringLiteral("ST");
    // The group's name changes with the layout while its content does not come from the CST 60
    // branch: 3.10 gives ICMS60 and 4.00 gives ICMSST, both filled by the cstRep60 case of
    // GerarICMS.
    case cstRep60: return versao < 4.00 ? QStringLiteral("60") : QStringLiteral("ST");
    default: return QString();
    }
}

}  // namespace

// Weighs the option against the environment the note is issued in. GerarICMS turns the answer into
// the occurrence argument of vICMSSubstituto and, in the cstRep variants, of pST.
bool TNFeW::ForcarTagRejeicao938() const
{
    switch (Opcoes.ForcarGerarTagRejeicao938) {
    case fgtSempre: return true;
    case fgtSomenteProducao: return m_nfe.Ide.tpAmb == taProducao;
    case fgtSomenteHomologacao: return m_nfe.Ide.tpAmb == taHomologacao;
    case fgtNunca: return false;
    }
    // Reached when the option holds a value outside the four cases; nothing is forced then.
    return false;
}

// Opens the ICMS group and one inner group, chosen by the issuer's CRT: by CST for the normal
// regimes, by CSOSN for Simples Nacional. The lambdas are the building blocks, and each switch
// case strings them together. Gerador receives the elements in the order of the calls, so moving a
// call moves the element in the document. No amount is calculated here; the values go out as
// `icms` holds them.
void TNFeW::GerarICMS(const TICMS& icms)
{
    const double versao = VersaoDF();
    // The values by their element's name (a table looked through: one is asked for each element).
    const struct {
        const char* tag;
        // Points into `icms` and copies nothing, so the table is good for the length of this call.
        const plat::Decimal* valor;
    } valores[] = {
        {"pRedBC", &icms.pRedBC},       {"vBC", &icms.vBC},
        {"pICMS", &icms.pICMS},         {"vICMSOp", &icms.vICMSOp},
        {"pDif", &icms.pDif},           {"vICMSDif", &icms.vICMSDif},
        {"vICMS", &icms.vICMS},         {"vBCFCP", &icms.vBCFCP},
        {"pFCP", &icms.pFCP},           {"vFCP", &icms.vFCP},
        {"pMVAST", &icms.pMVAST},       {"pRedBCST", &icms.pRedBCST},
        {"vBCST", &icms.vBCST},         {"pICMSST", &icms.pICMSST},
        {"vICMSST", &icms.vICMSST},     {"vBCFCPST", &icms.vBCFCPST},
        {"pFCPST", &icms.pFCPST},       {"vFCPST", &icms.vFCPST},
        {"pBCOp", &icms.pBCOp},         {"vBCSTRet", &icms.vBCSTRet},
        {"pST", &icms.pST},             {"vICMSSubstituto", &icms.vICMSSubstituto},
        {"vICMSSTRet", &icms.vICMSSTRet}, {"vBCFCPSTRet", &icms.vBCFCPSTRet},
        {"pFCPSTRet", &icms.pFCPSTRet}, {"vFCPSTRet", &icms.vFCPSTRet},
        {"vICMSDeson", &icms.vICMSDeson}, {"pCredSN", &icms.pCredSN},
        {"vCredICMSSN", &icms.vCredICMSSN}, {"vBCSTDest", &icms.vBCSTDest},
        {"vICMSSTDest", &icms.vICMSSTDest}, {"pRedBCEfet", &icms.pRedBCEfet},
        {"vBCEfet", &icms.vBCEfet},     {"pICMSEfet", &icms.pICMSEfet},
        {"vICMSEfet", &icms.vICMSEfet},
    };
    // A name that is not in the table gives a default Decimal, so a misspelt tag counts as not
    // positive in `positivo` instead of failing.
    const auto valor = [&valores](const char* tag) {
        for (const auto& v : valores) {
            if (std::strcmp(v.tag, tag) == 0)
                return *v.valor;
        }
        return plat::Decimal();
    };
    // One value above zero is enough; zero and negative values do not count.
    const auto positivo = [&valor](std::initializer_list<const char*> tags) {
        for (const char* t : tags) {
            if (valor(t) > plat::Decimal())
                return true;
        }
        return false;
    };
    // One element of the table; `id` and `descricao` replace the table's where a variant names its own,
    // and `duasCasas` writes a rate as tcDe2 1-5 whatever the layout.
    const auto campo = [&](const char* tag, int ocorrencias, const char* id = nullptr, const char* descricao = nullptr,
                           bool duasCasas = false) {
        // A tag missing from kElementos falls out of the loop and writes nothing, with no warning,
        // so a new element needs its row there first.
        for (const ElementoICMS& e : kElementos) {
            if (!MesmoNome(e.tag, tag))
                continue;
            const QString t = Literal(e.tag);
            const QString i = id ? QString::fromLatin1(id) : Literal(e.id);
            const QString d = descricao ? S(descricao) : Literal(e.descricao);
            const plat::Decimal v = valor(tag);
            // The kind is tested before `duasCasas`, which therefore has no effect on a money
            // element.
            if (!e.taxa)
                wValor(tcDe2, i, t, 1, 15, ocorrencias, v, d);
            else if (duasCasas)
                wValor(tcDe2, i, t, 1, 5, ocorrencias, v, d);
            else
                wTaxa(i, t, ocorrencias, v, d);
            return;
        }
    };
    // Written directly and not through `campo`, because it is a code converted to text and has no
    // Decimal in the table.
    const auto modBC = [&] {
        Gerador.wCampo(tcStr, QStringLiteral("N13"), QStringLiteral("modBC"), 1, 1, 1, DeterminacaoBaseIcmsToStr(icms.modBC),
                       QStringLiteral("Modalidade de determinação da BC do ICMS"));
    };
    // The id and the maximum size are arguments because they vary: N28 with one character in CST
    // 40 before 3.10, N13b with two from 3.10 on, N28 with two in blocoDesoneracao.
    const auto motDesICMS = [&](const char* id, int max, int ocorrencias) {
        Gerador.wCampo(tcStr, QString::fromLatin1(id), QStringLiteral("motDesICMS"), 1, max, ocorrencias,
                       MotivoDesoneracaoICMSToStr(icms.motDesICMS), QStringLiteral("Motivo da desoneração do ICMS"));
    };
    // The margin and the reduction pass 0 as their occurrence argument, the base, rate and value
    // pass 1. The flag reaches the margin alone; pRedBCST and pICMSST still go through wTaxa.
    const auto blocoST = [&](bool mvaDuasCasas) {
        Gerador.wCampo(tcStr, QStringLiteral("N18"), QStringLiteral("modBCST"), 1, 1, 1, DeterminacaoBaseIcmsSTToStr(icms.modBCST),
                       QStringLiteral("Modalidade de determinação da BC do ICMS ST"));
        campo("pMVAST", 0, nullptr, nullptr, mvaDuasCasas);
        campo("pRedBCST", 0);
        campo("vBCST", 1);
        campo("pICMSST", 1);
        campo("vICMSST", 1);
    };
    // One positive value brings all three elements. With a base of 100, a rate of 2 and a value of
    // 2, layout 4.00 gets the three and layout 3.10 gets none.
    const auto blocoFCP = [&](int ocorrencias) {
        if (versao >= 4.00 && positivo({"vBCFCP", "pFCP", "vFCP"})) {
            campo("vBCFCP", ocorrencias);
            campo("pFCP", ocorrencias);
            campo("vFCP", ocorrencias);
        }
    };
    // Tested apart from blocoST, so a variant can leave out the ST block and still write these.
    // CST 90 and CSOSN 201 pass 0 as the occurrence argument, the other callers 1.
    const auto blocoFCPST = [&](int ocorrencias) {
        if (versao >= 4.00 && positivo({"vBCFCPST", "pFCPST", "vFCPST"})) {
            campo("vBCFCPST", ocorrencias);
            campo("pFCPST", ocorrencias);
            campo("vFCPST", ocorrencias);
        }
    };
    // The amount alone decides; a reason without an amount writes nothing. The layout test is left
    // to the callers because it differs: 3.10 for CST 20, 30 and 90, 3.00 for CST 70.
    const auto blocoDesoneracao = [&] {
        if (icms.vICMSDeson > plat::Decimal()) {
            campo("vICMSDeson", 1);
            motDesICMS("N28", 2, 1);
        }
    };
    // A null id keeps the one in the table, and the rate keeps N27b in each variant. CST 60 thus
    // writes N23a, N27b, N27d, and the cstRep codes write N27a, N27b, N27c. There is no layout
    // test inside.
    const auto blocoFCPSTRet = [&](int ocorrencias, const char* idBase, const char* idValor, bool descricoesST) {
        if (positivo({"vBCFCPSTRet", "pFCPSTRet", "vFCPSTRet"})) {
            campo("vBCFCPSTRet", ocorrencias, idBase, descricoesST ? "Valor da Base de Cálculo do FCP" : nullptr);
            campo("pFCPSTRet", ocorrencias, nullptr,
                  descricoesST ? "Percentual do ICMS relativo ao Fundo de Combate à Pobreza (FCP)" : nullptr);
            campo("vFCPSTRet", ocorrencias, idValor,
                  descricoesST ? "Valor do ICMS relativo ao Fundo de Combate à Pobreza (FCP)" : nullptr);
        }
    };
    // The four go together: a positive vBCEfet alone also writes the other three, zero or not.
    const auto blocoEfetivo = [&] {
        if (positivo({"pRedBCEfet", "vBCEfet", "pICMSEfet", "vICMSEfet"})) {
            campo("pRedBCEfet", 1);
            campo("vBCEfet", 1);
            campo("pICMSEfet", 1);
            campo("vICMSEfet", 1);
        }
    };
    // A state of blanks only does not count, while a negative pBCOp does, since the test is for
    // not being zero.
    const auto caudaPartilha = [&](bool cstPartilha) {
        return !icms.UFST.trimmed().isEmpty() || !icms.pBCOp.ehZero() || cstPartilha;
    };
    const auto blocoPartilha = [&] {
        campo("pBCOp", 1);
        Gerador.wCampo(tcStr, QStringLiteral("N24"), QStringLiteral("UFST"), 2, 2, 1, icms.UFST, QStringLiteral("UF para qual é devido o ICMS ST"));
    };
    // The retained tax an issuer passes on is declared only to a business buying on an NF-e.
    const bool retencaoDeclarada = m_nfe.Ide.modelo == 55 && m_nfe.Ide.indFinal != cfConsumidorFinal;
    // Becomes the occurrence argument of the elements that the option can force.
    const int forcado = ForcarTagRejeicao938() ? 1 : 0;
    const auto origem = [&] {
        Gerador.wCampo(tcStr, QStringLiteral("N11"), QStringLiteral("orig"), 1, 1, 1, OrigemMercadoriaToStr(icms.orig),
                       QStringLiteral("Origem da mercadoria"));
    };

    Gerador.wGrupo(QStringLiteral("ICMS"), QStringLiteral("N01"));
    // Any CRT other than crtSimplesNacional takes the CST branch, so `icms.CSOSN` is read in the
    // other branch alone.
    if (m_nfe.Emit.CRT != crtSimplesNacional) {
        // Kept for the closing tag below, which has to repeat the same suffix.
        const QString sufixo = SufixoGrupoICMS(icms.CST, versao);
        Gerador.wGrupo(QStringLiteral("ICMS") + sufixo, QStringLiteral("N") + CSTIcmsToIDLayout(icms.CST));
        origem();
        Gerador.wCampo(tcStr, QStringLiteral("N12"), QStringLiteral("CST"), 2, 2, 1, CSTIcmsToStr(icms.CST),
                       QStringLiteral("Código da situação tributária"));
        switch (icms.CST) {
        case cst00:
            modBC();
            campo("vBC", 1);
            campo("pICMS", 1);
            campo("vICMS", 1);
            // blocoFCP does not fit here: this variant has no vBCFCP, and a positive base alone
            // must not bring in the rate and the value.
            if (versao >= 4.00 && positivo({"pFCP", "vFCP"})) {
                campo("pFCP", 1);
                campo("vFCP", 1);
            }
            break;
        case cst10:
        case cstPart10: {
            // Worked out once because it steers two places, the reduction before the rate and the
            // pair at the end of the group.
            const bool partilha = caudaPartilha(icms.CST == cstPart10);
            modBC();
            campo("vBC", 1);
            if (partilha)
                campo("pRedBC", 0, nullptr, nullptr, true);
            campo("pICMS", 1);
            campo("vICMS", 1);
            blocoFCP(1);
            blocoST(false);
            blocoFCPST(1);
            if (partilha)
                blocoPartilha();
            break;
        }
        case cst20:
            modBC();
            // The reduction comes before the base here and in CST 51 and 70, but after it in the
            // sharing form of CST 10 and in CST 90.
            campo("pRedBC", 1);
            campo("vBC", 1);
            campo("pICMS", 1);
            campo("vICMS", 1);
            blocoFCP(1);
            if (versao >= 3.10)
                blocoDesoneracao();
            break;
        case cst30:
            blocoST(false);
            blocoFCPST(1);
            if (versao >= 3.10)
                blocoDesoneracao();
            break;
        case cst40:
        case cst41:
        case cst50:
            // Before 3.10 the relieved amount travels in vICMS, with the reason added when it is
            // positive. From 3.10 it travels in vICMSDeson: an amount of 18 there gives vICMSDeson
            // and motDesICMS, and a zero leaves just the origin and the CST.
            if (versao < 3.10) {
                campo("vICMS", 0);
                if (icms.vICMS > plat::Decimal())
                    motDesICMS("N28", 1, 0);
            } else if (icms.vICMSDeson > plat::Decimal()) {
                // The pair sits at another place of the layout in this group, so N13a and N13b
                // replace the N27a and N28 used elsewhere.
                campo("vICMSDeson", 1, "N13a");
                motDesICMS("N13b", 2, 1);
            }
            break;
        case cst51:
            // Deferral may come without a base mode, so it is skipped when none is set; the other
            // variants with a base do not make this test.
            if (icms.modBC != dbiNenhum)
                modBC();
            campo("pRedBC", 1);
            campo("vBC", 1);
            campo("pICMS", 1);
            campo("vICMSOp", 1);
            campo("pDif", 1);
            campo("vICMSDif", 1);
            campo("vICMS", 1);
            blocoFCP(1);
            break;
        case cst60:
            // Before 2.00 the retained tax goes out under the ordinary ST names, vBCST and
            // vICMSST.
            if (versao >= 2.00) {
                if (retencaoDeclarada) {
                    campo("vBCSTRet", 1);
                    // Nested between the retained base and the retained value because these two
                    // elements belong between them in the output.
                    if (versao >= 4.00) {
                        campo("pST", 1);
                        campo("vICMSSubstituto", forcado);
                    }
                    campo("vICMSSTRet", 1);
                }
                // Outside the retention test on purpose of order and content: a final consumer's
                // note still gets the retained FCP and the effective tax.
                if (versao >= 4.00) {
                    blocoFCPSTRet(1, "N23a", nullptr, false);
                    blocoEfetivo();
                }
            } else {
                campo("vBCST", 1);
                campo("vICMSST", 1);
            }
            break;
        case cst70:
            modBC();
            campo("pRedBC", 1);
            campo("vBC", 1);
            campo("pICMS", 1);
            campo("vICMS", 1);
            blocoFCP(1);
            blocoST(false);
            blocoFCPST(1);
            if (versao >= 3.00)
                blocoDesoneracao();
            break;
        case cst90:
        case cstPart90:
            // The rate does not count: a pICMS of 18 with base and value at zero leaves the whole
            // own-tax part out.
            if (positivo({"vBC", "vICMS"})) {
                modBC();
                campo("vBC", 1);
                campo("pRedBC", 0);
                campo("pICMS", 1);
                campo("vICMS", 1);
            }
            blocoFCP(0);
            if (positivo({"vBCST", "vICMSST"}))
                blocoST(true);
            blocoFCPST(0);
            // The sharing form cstPart90 is excluded even when it has a relieved amount.
            if (icms.CST == cst90 && versao >= 3.10)
                blocoDesoneracao();
            if (caudaPartilha(icms.CST == cstPart90))
                blocoPartilha();
            break;
        case cstRep41:
        case cstRep60:
            campo("vBCSTRet", 1, nullptr, "BC do ICMS ST retido");
            if (versao >= 4.00) {
                // Here the forcing option governs pST as well; in CST 60 and CSOSN 500 pST passes
                // 1 and only vICMSSubstituto depends on it.
                campo("pST", forcado);
                campo("vICMSSubstituto", forcado);
            }
            campo("vICMSSTRet", 1);
            blocoFCPSTRet(0, "N27a", "N27c", true);
            campo("vBCSTDest", 1);
            campo("vICMSSTDest", 1);
            blocoEfetivo();
            break;
        // Codes without a case keep a group with just the origin and the CST.
        default:
            break;
        }
        Gerador.wGrupo(QStringLiteral("/ICMS") + sufixo);
    } else {
        const QString sufixo = CSOSNIcmsToSufixoTag(icms.CSOSN);
        Gerador.wGrupo(QStringLiteral("ICMSSN") + sufixo, QStringLiteral("N") + CSOSNIcmsToIDLayout(icms.CSOSN));
        origem();
        Gerador.wCampo(tcStr, QStringLiteral("N12a"), QStringLiteral("CSOSN"), 3, 3, 1, CSOSNIcmsToStr(icms.CSOSN),
                       QStringLiteral("Código de Situação da Operação – Simples Nacional"));
        switch (icms.CSOSN) {
        case csosn101:
            campo("pCredSN", 1);
            campo("vCredICMSSN", 1);
            break;
        case csosn201:
            // The credit pair follows the ST blocks here, while CSOSN 101 has the pair alone.
            blocoST(false);
            blocoFCPST(0);
            campo("pCredSN", 1);
            campo("vCredICMSSN", 1);
            break;
        case csosn202:
        case csosn203:
            blocoST(false);
            blocoFCPST(1);
            break;
        case csosn500:
            if (retencaoDeclarada) {
                campo("vBCSTRet", 1);
                if (versao >= 4.00) {
                    // This variant names its own id, N26.1, in place of the table's N26a.
                    campo("pST", 1, "N26.1");
                    campo("vICMSSubstituto", forcado);
                }
                campo("vICMSSTRet", 1);
            }
            if (versao >= 4.00) {
                blocoFCPSTRet(1, "N27a", "N27d", false);
                blocoEfetivo();
            }
            break;
        case csosn900:
            if (positivo({"vBC", "vICMS"})) {
                modBC();
                campo("vBC", 1);
                campo("pRedBC", 0);
                campo("pICMS", 1);
                campo("vICMS", 1);
            }
            // Own tax, ST, FCP ST and credit are four separate tests, so any of them may be
            // present without the others.
            if (positivo({"vBCST", "vICMSST"}))
                blocoST(false);
            blocoFCPST(1);
            // The rate decides for both: a vCredICMSSN without a positive pCredSN is not written.
            if (icms.pCredSN > plat::Decimal()) {
                campo("pCredSN", 1);
                campo("vCredICMSSN", 1);
            }
            break;
        // As in the CST branch, codes without a case write just the origin and the code.
        default:
            break;
        }
        Gerador.wGrupo(QStringLiteral("/ICMSSN") + sufixo);
    }
    Gerador.wGrupo(QStringLiteral("/ICMS"));
}
